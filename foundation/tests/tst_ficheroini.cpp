/*
 * Tests FicheroIni, which holds an INI file as bytes: establecerBytes or cargar fill it, valor
 * looks a key up in a section and returns an optional, establecerValor edits the text in place,
 * and bytes or guardar give it back. Lookups ignore letter case, accented letters included, but
 * not blanks around keys. Writes keep comments, stray lines and the stored spelling of keys, and
 * emit CRLF on every line. Disk tests work in a fresh temporary folder and check Windows-1252
 * encoding, missing or unreadable files and the owner-only mode of saved files.
 */
#include "FicheroIni.h"
#include "Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The sectioned key file: lookup rules, writes that keep the rest, files on disk.
class TstFicheroIni : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void valor_data();
    void valor();
    void escrituraConservaElResto_data();
    void escrituraConservaElResto();
    void nombresQueNoCabenEnUnaLinea_data();
    void nombresQueNoCabenEnUnaLinea();
    void discoEnWindows1252ConCRLF();
    void ficheroInexistenteEstaVacio();
    void ficheroIlegibleEsUnError();
    void guardarDondeNoSePuede();
    void soloParaSuDueno_data();
    void soloParaSuDueno();

private:
    // Held through a pointer so init can build a new folder, and cleanup delete it with its files,
    // around every test function and data row.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstFicheroIni::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Without a usable folder none of the file paths below would work, so the test stops here.
    QVERIFY(m_dir->isValid());
}

void TstFicheroIni::cleanup()
{
    m_dir.reset();
}

void TstFicheroIni::valor_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<QString>("seccion");
    QTest::addColumn<QString>("clave");
    // An empty optional means the key is absent; an optional holding an empty string means the key
    // is present with no value.
    QTest::addColumn<std::optional<QString>>("esperado");

    const QByteArray base = "[Defecto]\r\nTipo tercero=Proveedor\r\n";
    QTest::newRow("tal cual") << base << u"Defecto"_s << u"Tipo tercero"_s
                              << std::optional(u"Proveedor"_s);
    QTest::newRow("mayúsculas en la búsqueda")
            << base << u"DEFECTO"_s << u"TIPO TERCERO"_s << std::optional(u"Proveedor"_s);
    // The file holds section and key in upper case as Windows-1252 bytes while the query is in
    // lower case, so case folding must reach accented letters after decoding.
    QTest::newRow("acentos sin distinguir caja")
            << QByteArray("[FACTURACI\xD3N]\r\nA\xD1O=/2020\r\n") << u"Facturación"_s << u"año"_s
            << std::optional(u"/2020"_s);
    // Folding case does not strip accents: a section written without the accent is a different
    // section.
    QTest::newRow("acento distinto no coincide")
            << QByteArray("[Facturacion]\r\nSerie=B\r\n") << u"Facturación"_s << u"Serie"_s
            << std::optional<QString>();
    // Keys are compared as written, blanks included: "Ocultar " finds only the line "Ocultar =1",
    // "Ocultar" only "Ocultar=0", and "Serie" does not find "Serie =B".
    QTest::newRow("clave con blanco final") << QByteArray("[F]\nOcultar=0\nOcultar =1\n") << u"F"_s
                                            << u"Ocultar "_s << std::optional(u"1"_s);
    QTest::newRow("clave sin blanco final") << QByteArray("[F]\nOcultar =1\nOcultar=0\n") << u"F"_s
                                            << u"Ocultar"_s << std::optional(u"0"_s);
    QTest::newRow("clave sin recortar no encuentra la recortada")
            << QByteArray("[F]\nSerie =B\n") << u"F"_s << u"Serie"_s << std::optional<QString>();
    // The value is everything after the first '=', blanks included, so "  a=b " comes back whole.
    QTest::newRow("valor con blancos y signo igual") << QByteArray("[F]\nClave=  a=b \n") << u"F"_s
                                                     << u"Clave"_s << std::optional(u"  a=b "_s);
    QTest::newRow("valor vacío existe")
            << QByteArray("[F]\r\nClave=\r\n") << u"F"_s << u"Clave"_s << std::optional(QString());
    QTest::newRow("última línea sin fin de línea")
            << QByteArray("[F]\r\nClave=x") << u"F"_s << u"Clave"_s << std::optional(u"x"_s);
    QTest::newRow("clave de otra sección") << QByteArray("[A]\nClave=1\n[B]\nOtra=2\n") << u"B"_s
                                           << u"Clave"_s << std::optional<QString>();
    // Lines before the first section header belong to no section.
    QTest::newRow("antes de toda sección no cuenta")
            << QByteArray("Clave=1\n[A]\n") << u"A"_s << u"Clave"_s << std::optional<QString>();
    // A line starting with ';' is a comment, so not even its own text finds it as a key.
    QTest::newRow("comentario no es clave")
            << QByteArray("[A]\n;Clave=1\n") << u"A"_s << u";Clave"_s << std::optional<QString>();
    // Lookup stops at the first match in file order: "Clave=1" wins over "clave=2" and over
    // "CLAVE=3" in the repeated section written [a].
    QTest::newRow("primera aparición gana") << QByteArray("[A]\nClave=1\nclave=2\n[a]\nCLAVE=3\n")
                                            << u"A"_s << u"Clave"_s << std::optional(u"1"_s);
    // Past a repeated header the search goes on, so Y is found in the second [A] block.
    QTest::newRow("sección repetida se sigue buscando")
            << QByteArray("[A]\nX=1\n[B]\n[A]\nY=2\n") << u"A"_s << u"Y"_s << std::optional(u"2"_s);
    // Blanks around a section header are ignored, unlike blanks in keys.
    QTest::newRow("sección sangrada")
            << QByteArray("  [A]  \nX=1\n") << u"A"_s << u"X"_s << std::optional(u"1"_s);
    // Values are read as Windows-1252, so single bytes above 127 become the letter and symbol the
    // row expects.
    QTest::newRow("bytes de Windows-1252 en el valor")
            << QByteArray("[Empresa]\r\nNombre=Pe\xF1"
                          "a \x80\r\n")
            << u"Empresa"_s << u"Nombre"_s << std::optional(u"Peña €"_s);
}

void TstFicheroIni::valor()
{
    QFETCH(QByteArray, contenido);
    QFETCH(QString, seccion);
    QFETCH(QString, clave);
    QFETCH(std::optional<QString>, esperado);

    FicheroIni ini;
    ini.establecerBytes(contenido);
    QCOMPARE(ini.valor(seccion, clave), esperado);
}

void TstFicheroIni::escrituraConservaElResto_data()
{
    QTest::addColumn<QByteArray>("antes");
    QTest::addColumn<QString>("seccion");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QByteArray>("despues");

    // The sample mixes LF and CRLF lines, a comment before any section, a line with no '=' and a
    // blank line, all of which must survive a write.
    const QByteArray antes = "; fichero editado a mano\n"
                             "suelta antes de las secciones\n"
                             "[Defecto]\n"
                             "Tipo tercero=Cliente\n"
                             "linea sin igual\n"
                             "; nota de la secci\xF3n\n"
                             "\n"
                             "[Stock]\r\n"
                             "Activar stock facturas=0\r\n";
    // Section and key are found without regard to case, but the line keeps its stored spelling;
    // only the text after '=' changes, and every line comes out ending in CRLF.
    QTest::newRow("sustituye y respeta la grafía de la clave")
            << antes << u"DEFECTO"_s << u"tipo TERCERO"_s << u"Proveedor"_s
            << QByteArray("; fichero editado a mano\r\n"
                          "suelta antes de las secciones\r\n"
                          "[Defecto]\r\n"
                          "Tipo tercero=Proveedor\r\n"
                          "linea sin igual\r\n"
                          "; nota de la secci\xF3n\r\n"
                          "\r\n"
                          "[Stock]\r\n"
                          "Activar stock facturas=0\r\n");
    // A new key goes after the last non-blank line of its section, here the comment, so the blank
    // line stays as the separator before [Stock].
    QTest::newRow("clave nueva tras la última línea de su sección")
            << antes << u"Defecto"_s << u"Serie"_s << u"B"_s
            << QByteArray("; fichero editado a mano\r\n"
                          "suelta antes de las secciones\r\n"
                          "[Defecto]\r\n"
                          "Tipo tercero=Cliente\r\n"
                          "linea sin igual\r\n"
                          "; nota de la secci\xF3n\r\n"
                          "Serie=B\r\n"
                          "\r\n"
                          "[Stock]\r\n"
                          "Activar stock facturas=0\r\n");
    // A missing section is appended at the end with the key under it.
    QTest::newRow("sección nueva al final") << antes << u"Acceso"_s << u"Usuario"_s << u"ana"_s
                                            << QByteArray("; fichero editado a mano\r\n"
                                                          "suelta antes de las secciones\r\n"
                                                          "[Defecto]\r\n"
                                                          "Tipo tercero=Cliente\r\n"
                                                          "linea sin igual\r\n"
                                                          "; nota de la secci\xF3n\r\n"
                                                          "\r\n"
                                                          "[Stock]\r\n"
                                                          "Activar stock facturas=0\r\n"
                                                          "[Acceso]\r\n"
                                                          "Usuario=ana\r\n");
    QTest::newRow("contenido vacío")
            << QByteArray() << u"A"_s << u"B"_s << u"c"_s << QByteArray("[A]\r\nB=c\r\n");
    // An empty section [A] takes the new key right under its header, before [B].
    QTest::newRow("sección vacía sin claves") << QByteArray("[A]\n[B]\n") << u"A"_s << u"X"_s
                                              << u"1"_s << QByteArray("[A]\r\nX=1\r\n[B]\r\n");
    // Since keys keep their blanks, "Ocultar " is added as a new line rather than replacing
    // "Ocultar".
    QTest::newRow("clave con blanco final es otra clave")
            << QByteArray("[F]\nOcultar=0\n") << u"F"_s << u"Ocultar "_s << u"1"_s
            << QByteArray("[F]\r\nOcultar=0\r\nOcultar =1\r\n");
    // With a repeated section a new key goes into the first block, while an existing key is
    // replaced where it stands, in the second block in the next row.
    QTest::newRow("sección repetida: se añade en la primera")
            << QByteArray("[A]\nX=1\n[B]\nY=2\n[A]\nZ=3\n") << u"A"_s << u"W"_s << u"4"_s
            << QByteArray("[A]\r\nX=1\r\nW=4\r\n[B]\r\nY=2\r\n[A]\r\nZ=3\r\n");
    QTest::newRow("sección repetida: se sustituye en la segunda")
            << QByteArray("[A]\nX=1\n[B]\nY=2\n[A]\nZ=3\n") << u"A"_s << u"Z"_s << u"9"_s
            << QByteArray("[A]\r\nX=1\r\n[B]\r\nY=2\r\n[A]\r\nZ=9\r\n");
}

void TstFicheroIni::escrituraConservaElResto()
{
    QFETCH(QByteArray, antes);
    QFETCH(QString, seccion);
    QFETCH(QString, clave);
    QFETCH(QString, valor);
    QFETCH(QByteArray, despues);

    FicheroIni ini;
    ini.establecerBytes(antes);
    QVERIFY(ini.establecerValor(seccion, clave, valor));
    QCOMPARE(ini.bytes(), despues);
    // Reading back must give the value just written, tying the write rules to the lookup rules.
    QCOMPARE(ini.valor(seccion, clave), std::optional(valor));
}

void TstFicheroIni::nombresQueNoCabenEnUnaLinea_data()
{
    QTest::addColumn<QString>("seccion");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("valor");

    // Each row would break the one-line key=value form or make the entry unreadable as a key of
    // its section: a line break in the value, an empty key, '=' in the key, a key read as header
    // or comment, or a section that is empty or holds ']'.
    QTest::newRow("valor con LF") << u"A"_s << u"B"_s << u"x\ny"_s;
    QTest::newRow("valor con CR") << u"A"_s << u"B"_s << u"x\ry"_s;
    QTest::newRow("clave vacía") << u"A"_s << QString() << u"x"_s;
    QTest::newRow("clave con igual") << u"A"_s << u"B=C"_s << u"x"_s;
    QTest::newRow("clave que parece sección") << u"A"_s << u"[B]"_s << u"x"_s;
    QTest::newRow("clave que parece comentario") << u"A"_s << u";B"_s << u"x"_s;
    QTest::newRow("sección con corchete") << u"A]"_s << u"B"_s << u"x"_s;
    QTest::newRow("sección vacía") << QString() << u"B"_s << u"x"_s;
}

void TstFicheroIni::nombresQueNoCabenEnUnaLinea()
{
    QFETCH(QString, seccion);
    QFETCH(QString, clave);
    QFETCH(QString, valor);

    FicheroIni ini;
    const QByteArray antes = "[A]\r\nB=1\r\n";
    ini.establecerBytes(antes);
    // A refusal must leave an error text and the bytes exactly as they were.
    QVERIFY(!ini.establecerValor(seccion, clave, valor));
    QVERIFY(!ini.textoError().isEmpty());
    QCOMPARE(ini.bytes(), antes);
}

void TstFicheroIni::discoEnWindows1252ConCRLF()
{
    const QString ruta = m_dir->filePath(u"quenvalia.INI"_s);
    FicheroIni ini;
    // Loading a file that does not exist yet succeeds with empty content, so the first save
    // creates it.
    QVERIFY(ini.cargar(ruta));
    QVERIFY(ini.establecerValor(u"Facturación", u"Año", u"€ señal"));
    QVERIFY(ini.guardar(ruta));

    QFile fichero(ruta);
    QVERIFY(fichero.open(QIODevice::ReadOnly));
    // The saved bytes are Windows-1252, one byte per character including the euro sign, with CRLF
    // endings; UTF-8 would take two or three bytes for each of those characters.
    QCOMPARE(fichero.readAll(),
             QByteArray("[Facturaci\xF3n]\r\nA\xF1o=\x80 se\xF1"
                        "al\r\n"));
    fichero.close();

    FicheroIni releido;
    QVERIFY(releido.cargar(ruta));
    // Reading the file back with an upper-case query checks that encoding and case folding agree.
    QCOMPARE(releido.valor(u"FACTURACIÓN", u"AÑO"), std::optional(u"€ señal"_s));
}

void TstFicheroIni::ficheroInexistenteEstaVacio()
{
    FicheroIni ini;
    ini.establecerBytes("[A]\nB=1\n");
    // A missing file loads as empty and discards what was held before.
    QVERIFY(ini.cargar(m_dir->filePath(u"no-existe.INI"_s)));
    QCOMPARE(ini.bytes(), QByteArray());
}

void TstFicheroIni::ficheroIlegibleEsUnError()
{
    // A folder where the file should be: it exists and cannot be read.
    const QString ruta = m_dir->filePath(u"carpeta.INI"_s);
    QVERIFY(QDir().mkdir(ruta));
    FicheroIni ini;
    // Loading a folder fails with an error text rather than loading as empty.
    QVERIFY(!ini.cargar(ruta));
    QVERIFY(!ini.textoError().isEmpty());
}

void TstFicheroIni::guardarDondeNoSePuede()
{
    // The parent of the path is a plain file, which no user can write into.
    const QString bloqueo = m_dir->filePath(u"fichero"_s);
    QFile ocupa(bloqueo);
    QVERIFY(ocupa.open(QIODevice::WriteOnly));
    ocupa.close();

    FicheroIni ini;
    // establecerValor works on an object never loaded, starting from empty content.
    QVERIFY(ini.establecerValor(u"A", u"B", u"c"));
    // The path goes through a regular file as if it were a folder, so the save must fail and say
    // why.
    QVERIFY(!ini.guardar(bloqueo + u"/quenvalia.INI"_s));
    QVERIFY(!ini.textoError().isEmpty());
}

void TstFicheroIni::soloParaSuDueno_data()
{
    QTest::addColumn<bool>("existia"); // a file readable by all was there before
    QTest::newRow("fichero nuevo") << false;
    QTest::newRow("fichero que leían todos") << true;
}

void TstFicheroIni::soloParaSuDueno()
{
    QFETCH(bool, existia);
    const QString ruta = m_dir->filePath(u"quenvalia.INI"_s);
    // The earlier file is left readable by group and others, so the save must narrow the mode of
    // an existing file, not only set it on a new one.
    if (existia) {
        QFile previo(ruta);
        QVERIFY(previo.open(QIODevice::WriteOnly));
        previo.write("[Base de datos]\r\n");
        previo.close();
        QVERIFY(previo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    FicheroIni ini;
    QVERIFY(ini.cargar(ruta));
    QVERIFY(ini.establecerValor(u"Base de datos", u"Servidor", u"127.0.0.1"));
    QVERIFY(ini.guardar(ruta));
    // Mode 0600: it keeps the database passwords.
    const QFileDevice::Permissions otros = QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
            | QFileDevice::ExeOther | QFileDevice::ExeOwner;
    // Any group or other bit, or the owner's execute bit, makes the final comparison fail.
    const QFileDevice::Permissions p = QFileInfo(ruta).permissions();
    QVERIFY(p & QFileDevice::ReadOwner);
    QVERIFY(p & QFileDevice::WriteOwner);
    QCOMPARE(p & otros, QFileDevice::Permissions());
}

QTEST_GUILESS_MAIN(TstFicheroIni)
#include "tst_ficheroini.moc"
