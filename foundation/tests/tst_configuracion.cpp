/*
 * Tests the settings layer: where the settings file lives, typed reads and writes of its keys, the
 * settings record filled by a load, the invoice description file and the scrambled database
 * password. Each test runs against a fresh temporary folder. The QUENVALIA_INI environment
 * variable points the code under test at that folder, and the global settings and navigation state
 * are cleared first, so no test sees another's files or loaded values. Files are written and read
 * back as raw bytes, so the exact on-disk form is checked: Windows-1252 text, CRLF line ends and
 * key casing. Reads and writes go through the settings file on every call and keep no cached copy.
 */
#include "Configuracion.h"
#include "EstadoNavegacion.h"
#include "MensajesGrabados.h"
#include "Windows1252.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

using namespace Qt::StringLiterals;

using Posiciones = std::array<int, 3>;
// Registers the three-slot array with the meta-type system so it can be a QTest data column and be
// fetched with QFETCH in orden().
Q_DECLARE_METATYPE(Posiciones)

// The settings file as the program sees it: typed access, the loaded settings record, the
// description file and the stored database password.
class TstConfiguracion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs like any other test. QtTest still calls init() before it and cleanup() after it,
    // whatever its place in the list.
    void nuloEnUnValor();
    void init();
    void cleanup();

    void rutas();
    void rutaJuntoAlEjecutable();
    void rutaIniSegunLaCarpeta_data();
    void rutaIniSegunLaCarpeta();
    void sinFicheroValenLosDefectos();
    void leerIniEnteroYBool_data();
    void leerIniEnteroYBool();
    void ocultarPieFactura_data();
    void ocultarPieFactura();
    void orden_data();
    void orden();
    void dosCargasNoSeMezclan();
    void anio();
    void cargaRestableceLaSeleccion();
    void escrituraYLecturaTipadas();
    void cadaAccesoLeeElFichero();
    void acentosEnDiscoEnWindows1252();
    void esperasDelServidor_data();
    void esperasDelServidor();
    void escrituraSinDistinguirCaja();
    void ocultarConBlancoEsOtraClave();
    void escrituraRechazada_data();
    void escrituraRechazada();
    void descripcionFactura_data();
    void descripcionFactura();
    void descripcionFacturaDesaparece();
    void escribirDescripcionFactura();
    void codificarClaveSegunElGenerador();
    void codificarClaveDosVeces_data();
    void codificarClaveDosVeces();
    void contrasenaConBytesDeControl();
    void contrasenaEscritaAMano_data();
    void contrasenaEscritaAMano();

private:
    // The settings file every test uses by default. init() points QUENVALIA_INI here, so the code
    // under test reads and writes this file.
    QString rutaIni() const { return m_dir->filePath(u"quenvalia.INI"_s); }
    void escribirFichero(const QString &ruta, const QByteArray &bytes);
    QByteArray leerFichero(const QString &ruta);

    // Held by pointer so init() can build a new folder for each test and cleanup() can delete it
    // and all its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstConfiguracion::init()
{
    // A new, empty folder per test, so a settings file left by one test cannot reach the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Redirects the settings file to the temporary folder. rutas() shows that the program folder
    // and the description file then follow this path.
    qputenv("QUENVALIA_INI", QFile::encodeName(rutaIni()));
    // Clears the loaded settings and navigation state that earlier tests may have filled through
    // cargarConfiguracion().
    datosConfiguracion() = DatosConfiguracion {};
    navegacion() = EstadoNavegacion {};
}

void TstConfiguracion::cleanup()
{
    // Unset before the folder goes away, so nothing between tests resolves a path inside a deleted
    // folder.
    qunsetenv("QUENVALIA_INI");
    m_dir.reset();
}

// Replaces the file's whole content with these bytes, since WriteOnly truncates. A failing check
// here ends only this helper; the test then goes on and fails on its own comparisons.
void TstConfiguracion::escribirFichero(const QString &ruta, const QByteArray &bytes)
{
    QFile fichero(ruta);
    QVERIFY2(fichero.open(QIODevice::WriteOnly), qPrintable(fichero.errorString()));
    // Checks that the whole buffer was written, so a short write shows up here and not as a
    // confusing mismatch later.
    QCOMPARE(fichero.write(bytes), bytes.size());
}

QByteArray TstConfiguracion::leerFichero(const QString &ruta)
{
    QFile fichero(ruta);
    // A missing or unreadable file gives an empty array, so a missing file and an empty one
    // compare the same.
    if (!fichero.open(QIODevice::ReadOnly))
        return {};
    return fichero.readAll();
}

void TstConfiguracion::rutas()
{
    QCOMPARE(rutaFicheroIni(), rutaIni());
    // With the variable set, the program folder is the folder holding the settings file, not the
    // executable's folder.
    QCOMPARE(carpetaPrograma(), QDir(m_dir->path()).absolutePath());
    QCOMPARE(rutaDescripcionFactura(), m_dir->filePath(u"Descripción factura.txt"_s));
}

void TstConfiguracion::rutaJuntoAlEjecutable()
{
    // Without the override, the settings file is the executable's full path with ".INI" appended,
    // e.g. ".../tst_configuracion" gives ".../tst_configuracion.INI".
    qunsetenv("QUENVALIA_INI");
    QCOMPARE(rutaFicheroIni(), QCoreApplication::applicationFilePath() + u".INI"_s);
    QCOMPARE(carpetaPrograma(), QCoreApplication::applicationDirPath());
}

void TstConfiguracion::rutaIniSegunLaCarpeta_data()
{
    // An empty expected path means the file must go to the user folder, which the code must also
    // create.
    QTest::addColumn<QString>("programa"); // relative to the temporary folder
    QTest::addColumn<bool>("soloLectura"); // the program's folder exists, without write rights
    QTest::addColumn<QString>("esperada"); // "" = the user's folder

    // In a writable folder the file sits next to the program. A ".exe" suffix is replaced rather
    // than kept, so both rows expect "bin/quenvalia.INI".
    QTest::newRow("carpeta escribible") << u"bin/quenvalia"_s << false << u"bin/quenvalia.INI"_s;
    QTest::newRow("exe sustituido") << u"bin/quenvalia.exe"_s << false << u"bin/quenvalia.INI"_s;
    // A read-only folder and a missing one both fall back to the user folder.
    QTest::newRow("carpeta de solo lectura") << u"bin/quenvalia"_s << true << QString();
    QTest::newRow("carpeta inexistente") << u"no/existe/quenvalia"_s << false << QString();
}

void TstConfiguracion::rutaIniSegunLaCarpeta()
{
    QFETCH(QString, programa);
    QFETCH(bool, soloLectura);
    QFETCH(QString, esperada);

    const QString bin = m_dir->filePath(u"bin"_s);
    QVERIFY(QDir().mkpath(bin));
    if (soloLectura) {
        // The superuser can write despite the permission bits, so the read-only case cannot be
        // shown and is skipped.
        if (::geteuid() == 0)
            QSKIP("root writes in a folder without write rights");
        QVERIFY(QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner));
    }
    const QString usuario = m_dir->filePath(u"config/Trevanox"_s);
    const QString ruta = rutaIniPrograma(m_dir->filePath(programa), usuario);
    (void)QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    if (esperada.isEmpty()) {
        QCOMPARE(ruta, usuario + u"/quenvalia.INI"_s);
        QVERIFY2(QFileInfo(usuario).isDir(), "the user's folder is created");
    } else {
        QCOMPARE(ruta, m_dir->filePath(esperada));
        // When the program folder is usable, the fallback folder must not be created as a side
        // effect.
        QVERIFY(!QFileInfo::exists(usuario));
    }
}

void TstConfiguracion::sinFicheroValenLosDefectos()
{
    QVERIFY(!QFile::exists(rutaIni()));
    // No settings file exists here, so each field below must hold the value a load gives when
    // every key is missing.
    cargarConfiguracion();
    const DatosConfiguracion &d = datosConfiguracion();

    QCOMPARE(d.bdNombre, QString());
    QCOMPARE(d.bdServidor, QString());
    QCOMPARE(d.bdProtocolo, u"mysql-4.1"_s);
    QCOMPARE(d.bdPuerto, u"3306"_s);
    QCOMPARE(d.bdContrasena, QString());

    QCOMPARE(d.tipoTercero, u"Cliente"_s);
    QCOMPARE(d.codigoClienteDefectoFacturas, 1);
    QCOMPARE(d.codigoProveedorDefectoFacturas, 1);
    QCOMPARE(d.crearFacturaAutomaticamente, true);
    QCOMPARE(d.porcentajeIvaFacturas, 16);
    QCOMPARE(d.validaParaHacienda, true);
    QCOMPARE(d.articuloCodigoFamilia, 1);
    QCOMPARE(d.articuloCodigoModelo, 1);
    QCOMPARE(d.articuloCodigoMarca, 1);
    QCOMPARE(d.articuloCodigoProveedor, 1);
    for (qint64 tecnico : {d.tecnico1, d.tecnico2, d.tecnico3, d.tecnico4, d.tecnico5, d.tecnico6})
        QCOMPARE(tecnico, 1);
    QCOMPARE(d.tecnicoIndeterminado, 1);
    QCOMPARE(d.incidenciaCodigoRecurso, 0);
    QCOMPARE(d.incidenciaCodigoCliente, 0);
    QCOMPARE(d.incidenciaPrioridad, u"Media"_s);
    QCOMPARE(d.incidenciaTipo, u"Asistencia técnica"_s);
    QCOMPARE(d.cambioControlIntro, true);
    QCOMPARE(d.permitirDuplicadoNombreTercero, true);
    QCOMPARE(d.permitirDuplicadoNombreArticulo, true);
    QCOMPARE(d.valorIndeterminado, u"Indeterminado"_s);

    for (const QString &texto :
         {d.empresaNombre, d.empresaDireccion, d.empresaCif, d.empresaProvincia, d.empresaPoblacion,
          d.empresaNombrePersona, d.empresaTelefono, d.empresaInscripcion, d.empresaCp,
          d.empresaObservacion, d.empresaLogotipo, d.empresaLogotipoNombre})
        QCOMPARE(texto, QString());
    QCOMPARE(d.descripcionFactura, QStringList());

    QCOMPARE(d.ficheroAdjuntoTamanoMaximo, 2097152);

    QCOMPARE(d.cantidadCaracteresNumeroFactura, 4);
    QCOMPARE(d.serie, u"A"_s);
    // The default year part is a slash followed by the current four-digit year, e.g. "/2031" in
    // that year, so it is computed rather than fixed.
    QCOMPARE(d.anio, u'/' + QString::number(QDate::currentDate().year()));
    QCOMPARE(d.posiciones, (Posiciones {1, 2, 3}));
    QCOMPARE(d.ocultarPieFactura, false);
    QCOMPARE(d.ocultarPieObservacion, false);
    QCOMPARE(d.seriePorDefecto, u"A"_s);

    for (const QString &texto :
         {d.emailServidor, d.emailUsuario, d.emailContrasena, d.emailPuerto, d.emailCuenta})
        QCOMPARE(texto, QString());
    QCOMPARE(d.emailAutenticacion, false);

    QCOMPARE(d.tituloPartesTrabajo, u"Parte de trabajo"_s);
    QCOMPARE(d.tituloPartesTrabajoPlural, u"Partes de trabajo"_s);
    QCOMPARE(d.tituloPartesTrabajoBoton, u"Partes"_s);
    QCOMPARE(d.tituloPartesTrabajoMenu, u"Partes de trabajo"_s);
    QCOMPARE(d.tituloIncidencias, u"Incidencia"_s);
    QCOMPARE(d.tituloIncidenciasPlural, u"Incidencias"_s);

    // Loading only reads; it must not leave an empty settings file behind.
    QVERIFY2(!QFile::exists(rutaIni()), "reading must not create the file");
}

void TstConfiguracion::leerIniEnteroYBool_data()
{
    QTest::addColumn<QByteArray>("valor");
    // An integer read gives the parsed value or the default -7. A boolean read is true for any
    // nonzero integer, and falls back to the given default when the text is not an integer.
    QTest::addColumn<qint64>("entero"); // read with default -7
    QTest::addColumn<bool>("siDefectoFalso");
    QTest::addColumn<bool>("siDefectoVerdadero");

    QTest::newRow("1") << QByteArray("1") << qint64(1) << true << true;
    QTest::newRow("0") << QByteArray("0") << qint64(0) << false << false;
    QTest::newRow("2 es verdadero") << QByteArray("2") << qint64(2) << true << true;
    QTest::newRow("negativo es verdadero") << QByteArray("-1") << qint64(-1) << true << true;
    QTest::newRow("con signo más") << QByteArray("+5") << qint64(5) << true << true;
    QTest::newRow("blancos alrededor") << QByteArray(" 12 ") << qint64(12) << true << true;
    // Values wider than 32 bits are kept whole, so the parse is 64-bit.
    QTest::newRow("64 bits") << QByteArray("9000000000") << qint64(9000000000) << true << true;
    QTest::newRow("texto") << QByteArray("abc") << qint64(-7) << false << true;
    QTest::newRow("vacío") << QByteArray("") << qint64(-7) << false << true;
    QTest::newRow("número y letras") << QByteArray("12a") << qint64(-7) << false << true;
    QTest::newRow("decimales") << QByteArray("1,5") << qint64(-7) << false << true;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << qint64(-7) << false << true;
    // Too large even for 64 bits: treated like any non-integer and the default comes back.
    QTest::newRow("desbordado") << QByteArray("99999999999999999999") << qint64(-7) << false
                                << true;
    QTest::newRow("verdadero en palabras") << QByteArray("true") << qint64(-7) << false << true;
}

void TstConfiguracion::leerIniEnteroYBool()
{
    QFETCH(QByteArray, valor);
    QFETCH(qint64, entero);
    QFETCH(bool, siDefectoFalso);
    QFETCH(bool, siDefectoVerdadero);

    // The section name is stored as Windows-1252 bytes and the key line ends in CRLF, as the
    // program writes them.
    escribirFichero(rutaIni(), "[Secci\xF3n]\r\nClave=" + valor + "\r\n");
    QCOMPARE(leerIniEntero(u"Sección", u"Clave", -7), entero);
    QCOMPARE(leerIniBool(u"Sección", u"Clave", false), siDefectoFalso);
    QCOMPARE(leerIniBool(u"Sección", u"Clave", true), siDefectoVerdadero);
    // A missing key and a missing section both give the default.
    QCOMPARE(leerIniEntero(u"Sección", u"Otra", -7), -7);
    QCOMPARE(leerIniBool(u"Otra sección", u"Clave", true), true);
}

void TstConfiguracion::ocultarPieFactura_data()
{
    QTest::addColumn<QByteArray>("valor");
    QTest::addColumn<bool>("esperado");

    // Text that is not a number leaves the default, false; any nonzero number turns the option on.
    QTest::newRow("no numérico") << QByteArray("abc") << false;
    QTest::newRow("dos") << QByteArray("2") << true;
    QTest::newRow("uno") << QByteArray("1") << true;
    QTest::newRow("cero") << QByteArray("0") << false;
}

void TstConfiguracion::ocultarPieFactura()
{
    QFETCH(QByteArray, valor);
    QFETCH(bool, esperado);

    escribirFichero(rutaIni(), "[Facturaci\xF3n]\r\nOcultar pie factura=" + valor + "\r\n");
    cargarConfiguracion();
    QCOMPARE(datosConfiguracion().ocultarPieFactura, esperado);
}

void TstConfiguracion::orden_data()
{
    QTest::addColumn<QByteArray>("claves");
    QTest::addColumn<Posiciones>("esperado");

    // Orden k=v puts part k at place v, and the array lists, place by place, which part sits
    // there. Example: "Orden 1=3, Orden 2=2, Orden 3=1" puts part 3 at place 1, giving {3, 2, 1}.
    QTest::newRow("sin claves") << QByteArray() << Posiciones {1, 2, 3};
    QTest::newRow("año primero, contador último")
            << QByteArray("Orden 1=3\r\nOrden 2=2\r\nOrden 3=1\r\n") << Posiciones {3, 2, 1};
    QTest::newRow("serie primero")
            << QByteArray("Orden 1=2\r\nOrden 2=1\r\n") << Posiciones {2, 1, 3};
    // Parts 1 and 2 both ask for place 2. The later key wins, so place 2 holds part 2 and place 1
    // is left empty, shown as 0.
    QTest::newRow("dos partes en un sitio: gana la última")
            << QByteArray("Orden 1=2\r\nOrden 2=2\r\n") << Posiciones {0, 2, 3};
    QTest::newRow("cero se ignora") << QByteArray("Orden 1=0\r\n") << Posiciones {0, 2, 3};
    QTest::newRow("cuatro se ignora") << QByteArray("Orden 2=4\r\n") << Posiciones {1, 0, 3};
    QTest::newRow("negativo se ignora") << QByteArray("Orden 3=-1\r\n") << Posiciones {1, 2, 0};
    // 4294967297 would be 1 if cut to 32 bits. Here it is rejected instead: place 1 keeps part 1
    // and place 3 becomes empty, giving {1, 2, 0}, not {3, 2, 0}.
    QTest::newRow("enorme se ignora")
            << QByteArray("Orden 3=4294967297\r\n") << Posiciones {1, 2, 0};
    // A value that does not parse counts as the key's default, so part 1 stays at place 1.
    QTest::newRow("no numérico vale el defecto")
            << QByteArray("Orden 1=x\r\n") << Posiciones {1, 2, 3};
}

void TstConfiguracion::orden()
{
    QFETCH(QByteArray, claves);
    QFETCH(Posiciones, esperado);

    escribirFichero(rutaIni(), "[Facturaci\xF3n]\r\n" + claves);
    cargarConfiguracion();
    QCOMPARE(datosConfiguracion().posiciones, esperado);
}

void TstConfiguracion::dosCargasNoSeMezclan()
{
    escribirFichero(rutaIni(), "[Facturaci\xF3n]\r\nOrden 1=3\r\nOrden 2=2\r\nOrden 3=1\r\n");
    cargarConfiguracion();
    QCOMPARE(datosConfiguracion().posiciones, (Posiciones {3, 2, 1}));

    // Nothing names position 1 now: it must not keep the year of the previous load.
    const QString otro = m_dir->filePath(u"otro.INI"_s);
    escribirFichero(otro, "[Facturaci\xF3n]\r\nOrden 1=2\r\nOrden 2=2\r\nOrden 3=3\r\n");
    // Switching the variable points the next load at a different file without touching the first
    // one.
    qputenv("QUENVALIA_INI", QFile::encodeName(otro));
    cargarConfiguracion();
    // Part 1 now moves to place 2, where part 2 then lands too, so place 1 must read 0. If the
    // load kept the previous array, place 1 would still read 3.
    QCOMPARE(datosConfiguracion().posiciones, (Posiciones {0, 2, 3}));
}

void TstConfiguracion::anio()
{
    // The year part is taken as written, with no check of its form.
    escribirFichero(rutaIni(), "[Facturaci\xF3n]\r\nA\xF1o=-05\r\n");
    cargarConfiguracion();
    QCOMPARE(datosConfiguracion().anio, u"-05"_s);

    QVERIFY(QFile::remove(rutaIni()));
    cargarConfiguracion();
    // Once the file is gone, the next load goes back to the computed default instead of keeping
    // "-05".
    QCOMPARE(datosConfiguracion().anio, u'/' + QString::number(QDate::currentDate().year()));
}

void TstConfiguracion::cargaRestableceLaSeleccion()
{
    navegacion().codigoSeleccionado = 42;
    navegacion().codigoRegistro = 7;
    cargarConfiguracion();
    // A load clears the selected code to -1, yet the record code set just before it survives.
    QCOMPARE(navegacion().codigoSeleccionado, -1);
    QCOMPARE(navegacion().codigoRegistro, 7);
}

void TstConfiguracion::escrituraYLecturaTipadas()
{
    QVERIFY(escribirIniCadena(u"Empresa", u"Nombre", u"Talleres Núñez, S.L."_s));
    QVERIFY(escribirIniEntero(u"Generación de códigos de barras", u"Desde", -12));
    // This first write also creates the settings file, which did not exist yet.
    QVERIFY(escribirIniBool(u"Stock", u"Activar stock facturas", true));
    QVERIFY(escribirIniBool(u"Stock", u"Activar stock albaranes", false));

    QCOMPARE(leerIniCadena(u"Empresa", u"Nombre"), u"Talleres Núñez, S.L."_s);
    QCOMPARE(leerIniEntero(u"Generación de códigos de barras", u"Desde", 1), -12);
    QCOMPARE(leerIniBool(u"Stock", u"Activar stock facturas", false), true);
    QCOMPARE(leerIniBool(u"Stock", u"Activar stock albaranes", true), false);
    // Booleans are stored as "1" and "0", so reading the key as a string shows the raw form.
    QCOMPARE(leerIniCadena(u"Stock", u"Activar stock facturas"), u"1"_s);
    QCOMPARE(leerIniCadena(u"Stock", u"Activar stock albaranes"), u"0"_s);
    // The third argument is the default returned when the key is absent.
    QCOMPARE(leerIniCadena(u"Empresa", u"CIF", u"ninguno"_s), u"ninguno"_s);
}

void TstConfiguracion::cadaAccesoLeeElFichero()
{
    QVERIFY(escribirIniCadena(u"Acceso", u"Usuario", u"ana"_s));
    QCOMPARE(leerIniCadena(u"Acceso", u"Usuario"), u"ana"_s);
    // The file is rewritten behind the API's back; the next read must see the new value, which
    // shows that nothing is cached between calls.
    escribirFichero(rutaIni(), "[Acceso]\r\nUsuario=luis\r\n");
    QCOMPARE(leerIniCadena(u"Acceso", u"Usuario"), u"luis"_s);
}

void TstConfiguracion::acentosEnDiscoEnWindows1252()
{
    QVERIFY(escribirIniCadena(u"Servidor IP pública", u"Última IP obtenida", u"Mañana €"_s));
    // Each accented letter and the euro sign take one byte on disk, and nothing but the one
    // section and key is written.
    QCOMPARE(leerFichero(rutaIni()),
             QByteArray("[Servidor IP p\xFA"
                        "blica]\r\n\xDAltima IP obtenida=Ma\xF1"
                        "ana \x80\r\n"));
    // Section and key names match without regard to case, accented letters included.
    QCOMPARE(leerIniCadena(u"SERVIDOR IP PÚBLICA", u"última ip obtenida"), u"Mañana €"_s);

    // A character outside the code page is never stored as "?": the write is refused and the
    // value already there stays.
    QVERIFY(escribirIniCadena(u"Empresa", u"Nombre", u"Omega"_s));
    // ignoreMessage also makes the test fail if this warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"No se escribe la clave Nombre"_s));
    QVERIFY(!escribirIniCadena(u"Empresa", u"Nombre", u"Ωmega"_s));
    QCOMPARE(leerIniCadena(u"Empresa", u"Nombre"), u"Omega"_s);
}

void TstConfiguracion::esperasDelServidor_data()
{
    QTest::addColumn<QString>("corta");
    QTest::addColumn<QString>("larga");
    QTest::addColumn<unsigned int>("segundos");
    QTest::addColumn<unsigned int>("segundosLarga");
    // With no keys, the short wait is 30 seconds and the long one 1800.
    QTest::newRow("sin claves") << QString() << QString() << 30u << 1800u;
    QTest::newRow("dadas") << u"45"_s << u"7200"_s << 45u << 7200u;
    // Zero, negative and non-numeric values fall back to the defaults. 99999999 for the long wait
    // also gives 1800, while 7200 is accepted.
    QTest::newRow("cero, negativa o texto: la de siempre") << u"0"_s << u"-5"_s << 30u << 1800u;
    QTest::newRow("texto") << u"treinta"_s << u"99999999"_s << 30u << 1800u;
}

void TstConfiguracion::esperasDelServidor()
{
    QFETCH(QString, corta);
    QFETCH(QString, larga);
    QFETCH(unsigned int, segundos);
    QFETCH(unsigned int, segundosLarga);
    // A null string marks a key that is not written at all, unlike an empty value that would be.
    if (!corta.isNull())
        QVERIFY(escribirIniCadena(u"Base de datos", u"Tipo BD MySQL - Segundos de espera", corta));
    if (!larga.isNull())
        QVERIFY(escribirIniCadena(u"Base de datos",
                                  u"Tipo BD MySQL - Segundos de espera administración", larga));
    const EsperasBD esperas = leerEsperasBD();
    QCOMPARE(esperas.segundos, segundos);
    QCOMPARE(esperas.segundosLarga, segundosLarga);
}

void TstConfiguracion::escrituraSinDistinguirCaja()
{
    escribirFichero(rutaIni(), "[FACTURACI\xD3N]\r\nSERIE=A\r\n");
    QCOMPARE(leerIniCadena(u"facturación", u"serie"), u"A"_s);
    QVERIFY(escribirIniCadena(u"facturación", u"serie", u"B"_s));
    // The write matches the existing uppercase section and key and replaces only the value,
    // leaving their casing as it was.
    QCOMPARE(leerFichero(rutaIni()), QByteArray("[FACTURACI\xD3N]\r\nSERIE=B\r\n"));
}

void TstConfiguracion::ocultarConBlancoEsOtraClave()
{
    // A trailing blank is part of the key name, so "Ocultar " and "Ocultar" are two separate keys
    // with their own values.
    QVERIFY(escribirIniBool(u"Facturación", u"Ocultar ", true));
    QVERIFY(escribirIniBool(u"Facturación", u"Ocultar", false));
    QCOMPARE(leerIniBool(u"Facturación", u"Ocultar ", false), true);
    QCOMPARE(leerIniBool(u"Facturación", u"Ocultar", true), false);
    // The blank is kept on disk just before the equals sign.
    QVERIFY(leerFichero(rutaIni()).contains("\r\nOcultar =1\r\n"));
}

void TstConfiguracion::escrituraRechazada_data()
{
    QTest::addColumn<QString>("camino"); // relative to the temporary folder
    QTest::addColumn<bool>("fichero"); // create camino's first part as a plain file
    QTest::addColumn<bool>("carpeta"); // create camino itself as a folder

    // The first folder on the path is a plain file; the next row uses a path whose folders do not
    // exist; the last makes the settings path itself a folder. All three must be refused.
    QTest::newRow("carpeta que es un fichero") << u"bloqueo/quenvalia.INI"_s << true << false;
    QTest::newRow("carpeta inexistente") << u"no/existe/quenvalia.INI"_s << false << false;
    QTest::newRow("el fichero es una carpeta") << u"quenvalia.INI"_s << false << true;
}

void TstConfiguracion::escrituraRechazada()
{
    QFETCH(QString, camino);
    QFETCH(bool, fichero);
    QFETCH(bool, carpeta);

    // Creates a plain file named like the first path part, so no folder can be made there.
    if (fichero)
        escribirFichero(m_dir->filePath(camino.section(u'/', 0, 0)), "ocupado");
    if (carpeta)
        QVERIFY(QDir().mkpath(m_dir->filePath(camino)));
    const QString ruta = m_dir->filePath(camino);
    qputenv("QUENVALIA_INI", QFile::encodeName(ruta));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^No se puede escribir"_s));
    QVERIFY(!escribirIniCadena(u"Acceso", u"Usuario", u"ana"_s));
    // The message offered to the user ends with the full path that failed.
    QCOMPARE(mensajeErrorEscrituraIni(),
             u"No se ha podido escribir el fichero de configuración: "_s + ruta);
}

void TstConfiguracion::descripcionFactura_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<QStringList>("lineas");

    // Lines are read as Windows-1252 with CRLF ends.
    QTest::newRow("CRLF en Windows-1252")
            << QByteArray("Reparaci\xF3n de equipos\r\nPrecios en \x80\r\n")
            << QStringList {u"Reparación de equipos"_s, u"Precios en €"_s};
    // A bare LF also ends a line, an empty line stays as an empty string, and a last line with no
    // line end is still kept.
    QTest::newRow("LF y sin fin de línea final")
            << QByteArray("uno\n\ntres") << QStringList {u"uno"_s, QString(), u"tres"_s};
    // An empty file gives an empty list, not one empty line.
    QTest::newRow("vacío") << QByteArray() << QStringList();
}

void TstConfiguracion::descripcionFactura()
{
    QFETCH(QByteArray, contenido);
    QFETCH(QStringList, lineas);

    escribirFichero(m_dir->filePath(u"Descripción factura.txt"_s), contenido);
    cargarConfiguracion();
    QCOMPARE(datosConfiguracion().descripcionFactura, lineas);
}

void TstConfiguracion::descripcionFacturaDesaparece()
{
    const QString ruta = m_dir->filePath(u"Descripción factura.txt"_s);
    escribirFichero(ruta, "una l\xEDnea\r\n");
    cargarConfiguracion();
    QCOMPARE(datosConfiguracion().descripcionFactura.size(), 1);

    QVERIFY(QFile::remove(ruta));
    cargarConfiguracion();
    // The reload must not keep the lines from before; a missing file gives an empty list.
    QCOMPARE(datosConfiguracion().descripcionFactura, QStringList());
}

void TstConfiguracion::escribirDescripcionFactura()
{
    const QStringList lineas {u"Línea con ñ"_s, QString(), u"Total €"_s};
    // The leading :: calls the free function, which this member of the same name would otherwise
    // hide.
    QVERIFY(::escribirDescripcionFactura(lineas));
    // Each line, the last one included, ends in CRLF, and the text is stored in Windows-1252.
    QCOMPARE(leerFichero(rutaDescripcionFactura()),
             QByteArray("L\xEDnea con \xF1\r\n\r\nTotal \x80\r\n"));
    cargarConfiguracion();
    QCOMPARE(datosConfiguracion().descripcionFactura, lineas);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^No se puede escribir"_s));
    // A line holding a newline could not be read back as one line, so the write is refused with a
    // warning.
    QVERIFY(!::escribirDescripcionFactura({u"dos\nlíneas"_s}));
}

void TstConfiguracion::codificarClaveSegunElGenerador()
{
    // From state 0 the generator gives 1, 134775814, ... whose top bytes are 0, 8, 220, 51.
    QCOMPARE(codificarClave(u"AAAA", 0), u"AI\u009Dr"_s);
    // Encoding all-NUL text gives the mask bytes themselves, so encoding is a byte XOR with those
    // masks: 'A' with 0 stays 'A', and with 8 becomes 'I'.
    QCOMPARE(codificarClave(QString(4, QChar(0)), 0),
             desdeWindows1252(QByteArray("\x00\x08\xDC\x33", 4)));
}

void TstConfiguracion::codificarClaveDosVeces_data()
{
    QTest::addColumn<QString>("texto");

    QTest::newRow("vacío") << QString();
    QTest::newRow("ascii") << u"secreto"_s;
    QTest::newRow("acentos y euro") << u"Contraseña€ñ"_s;
    QTest::newRow("larga") << QString(300, u'x');
}

void TstConfiguracion::codificarClaveDosVeces()
{
    QFETCH(QString, texto);

    const QString codificado = codificarClave(texto, semillaClave);
    // The output has one character per input character, and 300 characters still work.
    QCOMPARE(codificado.size(), texto.size());
    if (!texto.isEmpty())
        QVERIFY(codificado != texto);
    QCOMPARE(decodificarClave(codificado, semillaClave), texto);
    // Since it is an XOR, encoding twice gives back the input, so encoding and decoding are the
    // same operation.
    QCOMPARE(codificarClave(codificado, semillaClave), texto);
}

void TstConfiguracion::contrasenaConBytesDeControl()
{
    // The masks of the fixed seed are the scrambled form of NUL bytes; pick printable characters
    // whose scrambled bytes are NUL, CR and LF, one each.
    const QByteArray mascaras = aWindows1252(codificarClave(QString(64, QChar(0)), semillaClave));
    // One target each for NUL, CR and LF; a target is removed once some position produces it.
    QByteArray objetivos("\x00\r\n", 3);
    QByteArray contrasena;
    for (const char mascara : mascaras) {
        // A filler for positions where no wanted character turns the mask into a target; it just
        // has to be printable.
        char elegido = 'k';
        for (qsizetype i = 0; i < objetivos.size(); ++i) {
            const auto candidato = static_cast<unsigned char>(mascara ^ objetivos[i]);
            // Keeps the password printable, outside the control ranges and the 0x7F-0x9F span.
            if ((candidato >= 0x20 && candidato < 0x7F) || candidato >= 0xA0) {
                elegido = static_cast<char>(candidato);
                objetivos.remove(i, 1);
                break;
            }
        }
        contrasena.append(elegido);
        // Stops as soon as all three targets are covered, so the password is no longer than
        // needed.
        if (objetivos.isEmpty())
            break;
    }
    QVERIFY2(objetivos.isEmpty(), "no password of 64 characters gives NUL, CR and LF");
    const QString texto = desdeWindows1252(contrasena);
    const QByteArray codificado = aWindows1252(codificarClave(texto, semillaClave));
    QVERIFY(codificado.contains('\0') && codificado.contains('\r') && codificado.contains('\n'));

    // Written raw, the NUL, CR and LF would break the key's line, so the stored value starts with
    // "hex:".
    QVERIFY(escribirContrasenaBD(texto));
    const QString guardada = leerIniCadena(u"Base de datos", u"Tipo BD MySQL - Contraseña");
    QVERIFY(guardada.startsWith(u"hex:"_s));
    QCOMPARE(leerContrasenaBD(), texto);
    cargarConfiguracion();
    QCOMPARE(datosConfiguracion().bdContrasena, texto);

    // The rest of the file survives the line that holds the password.
    QVERIFY(escribirIniCadena(u"Base de datos", u"Tipo BD MySQL - Usuario", u"root"_s));
    QCOMPARE(leerContrasenaBD(), texto);
    QCOMPARE(leerIniCadena(u"Base de datos", u"Tipo BD MySQL - Usuario"), u"root"_s);

    QVERIFY(escribirContrasenaBD(QString()));
    // An empty password is stored as an empty value, not removed, since the default "x" does not
    // come back.
    QCOMPARE(leerIniCadena(u"Base de datos", u"Tipo BD MySQL - Contraseña", u"x"_s), QString());
    QCOMPARE(leerContrasenaBD(), QString());
}

void TstConfiguracion::contrasenaEscritaAMano_data()
{
    QTest::addColumn<QString>("guardada");

    // A stored value with no valid "hex:" form is returned just as typed: plain text, bare hex
    // digits, a prefix with bad digits or an odd digit count.
    QTest::newRow("texto") << u"secreto"_s;
    QTest::newRow("solo cifras hexadecimales") << u"1234"_s;
    QTest::newRow("prefijo con cifras no válidas") << u"hex:zz"_s;
    QTest::newRow("prefijo con cifras impares") << u"hex:ABC"_s;
}

void TstConfiguracion::contrasenaEscritaAMano()
{
    QFETCH(QString, guardada);

    QVERIFY(escribirIniCadena(u"Base de datos", u"Tipo BD MySQL - Contraseña", guardada));
    QCOMPARE(leerContrasenaBD(), guardada);
}

void TstConfiguracion::nuloEnUnValor()
{
    // The explicit length of 58 keeps the embedded NUL and the text after it in the file.
    escribirFichero(
            rutaIni(),
            QByteArray("[Base de datos]\r\nServidor=192.168.1.10\0evil\r\nPuerto=3306\r\n", 58));
    // Records the messages that follow, so the warning can be checked instead of only printed.
    MensajesGrabados m;
    // A value holding a NUL is not used; the default comes back instead of the text cut at the
    // NUL.
    QCOMPARE(leerIniCadena(u"Base de datos", u"Servidor", u"localhost"_s), u"localhost"_s);
    QCOMPARE(m.textos(Mensajes::Tipo::Aviso),
             QStringList {u"El valor de la clave \"Servidor\" de la sección [Base de datos] del "
                          u"fichero de configuración contiene un carácter nulo y no se tiene en "
                          u"cuenta."_s});
    // The other keys of the file are read as ever.
    QCOMPARE(leerIniEntero(u"Base de datos", u"Puerto", 0), 3306);
    // Exactly one message in total: the later read of Puerto logs nothing.
    QCOMPARE(m.registros().size(), 1);
}

// Builds main() with a QCoreApplication and no GUI, which applicationFilePath() needs in
// rutaJuntoAlEjecutable().
QTEST_GUILESS_MAIN(TstConfiguracion)
#include "tst_configuracion.moc"
