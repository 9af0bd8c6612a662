/*
 * Tests the equipment entry/exit window against a test database, with no display. Each test
 * empties the tables, logs in user 7 with rights to modify, and inserts customer 2, technicians 1
 * to 3 and resource 5. It replaces the lookup function with one that records each entity asked
 * for. Windows are built by their registered name, then shown and activated so that focus checks
 * work. Messages are recorded instead of shown. The tests cover the header checks and where focus
 * lands, a server error while fetching a name, the "+" lookup, the exit technician in the listing,
 * and a work order opened from an entry.
 */
#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "DatosSesion.h"
#include "EstadoNavegacion.h"
#include "ListasServicio.h"
#include "MensajesGrabados.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "TablaResultado.h"
#include "UnidadGEntradaSalida.h"
#include "UnidadGParte.h"
#include "UnidadModuloDatos.h"
#include "VistaEdicion.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

// The equipment entry window, driven without a display against a real server.
class TstEntradaSalida : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once: settings go to a temporary folder, the database is created and the shared module
    // connected, and the service windows are registered so that crearVistaEdicion can find them by
    // name.
    void initTestCase();
    void init();
    void cleanup();
    void comprobaciones_data();
    void comprobaciones();
    void nombreSinRespuesta();
    void masEnEquipoAbreRecurso();
    void tecnicoSalidaSoloSuyo();
    void listaConEquipoEnTaller();
    void parteDesdeEntrada();

private:
    std::unique_ptr<QDialog> abrir(const AperturaVista &apertura, TformGEntradaSalida *&vista);
    QLineEdit *linea(QWidget *v, const QString &nombre)
    {
        return v->findChild<QLineEdit *>(nombre);
    }
    double real(const QString &sql);

    BaseDatosPrueba bd_;
    QTemporaryDir carpeta_;
    std::unique_ptr<MensajesGrabados> mensajes_;
    QList<EntidadSeleccion> pedidas_;
};

void TstEntradaSalida::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    registrarVentanasServicio();
}

void TstEntradaSalida::init()
{
    QVERIFY(bd_.vaciar());
    // Session user 7 with rights to modify, so windows open editable.
    datosSesion().codigoUsuario = 7;
    datosSesion().puedeModificar = true;
    // The upsert on technicians lets the insert succeed even when rows with those codes remain
    // after emptying.
    for (const char *sql :
         {"INSERT INTO tercero (codigo, nombre, tipo) VALUES (2, 'Talleres Ruiz', 'Cliente')",
          "INSERT INTO tecnico (codigo, nombre) VALUES (1, 'Indeterminado'), (2, 'Ana'), (3, "
          "'Luis') ON DUPLICATE KEY UPDATE nombre = VALUES(nombre)",
          "INSERT INTO recurso (codigo, nombre, ubicacion) VALUES (5, 'Furgoneta', 'Garaje')"})
        VERIFICAR_BD(bd_.conexion().ejecutar(QString::fromUtf8(sql)), bd_.conexion());
    // A fresh recorder per test, so each test counts only its own messages.
    mensajes_ = std::make_unique<MensajesGrabados>();
    pedidas_.clear();
    // Every lookup the window opens during a test comes here. It records the entity and answers 5
    // for a resource and 3 for anything else, so a technician lookup yields technician 3.
    abrirSeleccionCodigo = [this](EntidadSeleccion entidad, QWidget *) -> qint64 {
        pedidas_ << entidad;
        return entidad == EntidadSeleccion::Recurso ? 5 : 3;
    };
}

void TstEntradaSalida::cleanup()
{
    mensajes_.reset();
    // Cleared after each test, so no lookup runs a lambda that captures this test object.
    abrirSeleccionCodigo = nullptr;
}

// Builds the window by registered name. The view is null when the name builds a different class.
// The window is shown, activated and waited for because the focus checks need an active window.
std::unique_ptr<QDialog> TstEntradaSalida::abrir(const AperturaVista &apertura,
                                                 TformGEntradaSalida *&vista)
{
    std::unique_ptr<QDialog> d = crearVistaEdicion(u"TformGEntradaSalida"_s, apertura, nullptr);
    vista = qobject_cast<TformGEntradaSalida *>(d.get());
    if (vista) {
        vista->show();
        vista->activateWindow();
        (void)QTest::qWaitForWindowActive(vista);
    }
    return d;
}

// Returns -999 when the query fails, gives no row, or gives a null first value, so a check against
// a count fails instead of passing on zero.
double TstEntradaSalida::real(const QString &sql)
{
    TablaResultado t;
    if (!bd_.conexion().consultar(sql, {}, t) || t.filas() == 0 || t.columna(0).esNulo(0))
        return -999;
    return t.columna(0).comoReal(0);
}

// Unknown customer 99 gives the same message as an empty one. The "completa" row expects no
// message, no focus field and one stored row.
void TstEntradaSalida::comprobaciones_data()
{
    QTest::addColumn<QString>("cliente");
    QTest::addColumn<QString>("tecnico");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("foco");
    QTest::newRow("sin cliente") << QString() << u"2"_s << u"Debe seleccionar un cliente."_s
                                 << u"codigoterceroentrada"_s;
    QTest::newRow("cliente que no existe")
            << u"99"_s << u"2"_s << u"Debe seleccionar un cliente."_s << u"codigoterceroentrada"_s;
    QTest::newRow("sin técnico") << u"2"_s << QString() << u"Debe seleccionar un técnico."_s
                                 << u"codigotecnicoentrada"_s;
    QTest::newRow("completa") << u"2"_s << u"2"_s << QString() << QString();
}

void TstEntradaSalida::comprobaciones()
{
    QFETCH(QString, cliente);
    QFETCH(QString, tecnico);
    QFETCH(QString, mensaje);
    QFETCH(QString, foco);
    TformGEntradaSalida *v = nullptr;
    const auto d = abrir({}, v);
    QVERIFY(v);
    QCOMPARE(v->windowTitle(), u"Añadir Entrada/Salida..."_s);
    // A new record hides its code field.
    QVERIFY(!v->campoCodigo()->isVisibleTo(v));
    linea(v, u"codigoterceroentrada"_s)->setText(cliente);
    linea(v, u"codigotecnicoentrada"_s)->setText(tecnico);
    // Accepting succeeds only when no warning is expected, and then exactly that one warning is
    // recorded.
    QCOMPARE(v->BAceptarClick(), mensaje.isEmpty());
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
             mensaje.isEmpty() ? QStringList() : QStringList {mensaje});
    if (!mensaje.isEmpty()) {
        // On a refused check, focus is on the field that failed and nothing is stored.
        QCOMPARE(QApplication::focusWidget(), v->findChild<QWidget *>(foco));
        QCOMPARE(real(u"SELECT COUNT(*) FROM entradasalida"_s), 0.0);
        return;
    }
    // Stored with nothing preset: no dates, no audit columns.
    QCOMPARE(real(u"SELECT COUNT(*) FROM entradasalida WHERE fechaentrada IS NULL AND "
                  u"fechasalida IS NULL AND fechaa IS NULL AND codusuarioa IS NULL"_s),
             1.0);
}

// A name the server cannot give is its error, not a customer that does not exist: the user is
// not sent to "mend" a code that is right.
void TstEntradaSalida::nombreSinRespuesta()
{
    TformGEntradaSalida *v = nullptr;
    const auto d = abrir({}, v);
    linea(v, u"codigoterceroentrada"_s)->setText(u"2"_s);
    linea(v, u"codigotecnicoentrada"_s)->setText(u"2"_s);
    // Renaming the customer table makes the name query fail on the server, while code 2 is still
    // valid.
    VERIFICAR_BD(bd_.conexion().ejecutar(u"RENAME TABLE tercero TO tercero_aparte"_s),
                 bd_.conexion());
    // Puts the table back when the test leaves, even through a failed check.
    const auto devolver = qScopeGuard(
            [this] { (void)bd_.conexion().ejecutar(u"RENAME TABLE tercero_aparte TO tercero"_s); });
    QVERIFY(!v->BAceptarClick());
    // No warning, and exactly one error that mentions the table. Focus still goes to the
    // customer's code.
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso), QStringList());
    const QStringList errores = mensajes_->textos(Mensajes::Tipo::Error);
    QCOMPARE(errores.size(), 1);
    QVERIFY2(errores[0].contains(u"tercero"_s), qPrintable(errores[0]));
    QCOMPARE(QApplication::focusWidget(), linea(v, u"codigoterceroentrada"_s));
    QCOMPARE(real(u"SELECT COUNT(*) FROM entradasalida"_s), 0.0);
}

void TstEntradaSalida::masEnEquipoAbreRecurso()
{
    TformGEntradaSalida *v = nullptr;
    const auto d = abrir({}, v);
    QLineEdit *equipo = linea(v, u"equipo"_s);
    equipo->setFocus();
    // Types the first three letters ("Por").
    QTest::keyClicks(equipo, u"Portátil"_s.left(3));
    // "+" opens the resource lookup and is not typed into the text.
    QTest::keyClick(equipo, Qt::Key_Plus);
    QCOMPARE(pedidas_, QList<EntidadSeleccion> {EntidadSeleccion::Recurso});
    QCOMPARE(equipo->text(), u"Por"_s);
    // The lookup's code 5 fills the resource field, and its label shows the resource's name from
    // the database.
    QCOMPARE(linea(v, u"codigorecurso"_s)->text(), u"5"_s);
    QCOMPARE(v->findChild<QLabel *>(u"lblSelRecurso"_s)->text(), u"Furgoneta"_s);
}

void TstEntradaSalida::tecnicoSalidaSoloSuyo()
{
    TformGEntradaSalida *v = nullptr;
    const auto d = abrir({}, v);
    linea(v, u"codigotecnicoentrada"_s)->setText(u"2"_s);
    // The exit technician's button asks for a technician and fills only the exit field with 3. The
    // entry technician, typed as 2, stays.
    v->findChild<QToolButton *>(u"bSeleccionarTS"_s)->click();
    QCOMPARE(pedidas_, QList<EntidadSeleccion> {EntidadSeleccion::Tecnico});
    QCOMPARE(linea(v, u"codigotecnicosalida"_s)->text(), u"3"_s);
    QCOMPARE(linea(v, u"codigotecnicoentrada"_s)->text(), u"2"_s);
}

// The equipment still in the workshop, without an exit technician, is listed.
void TstEntradaSalida::listaConEquipoEnTaller()
{
    // Entry 1 has no exit technician and entry 2 has technician 3.
    VERIFICAR_BD(bd_.conexion().ejecutar(
                         u"INSERT INTO entradasalida (codigo, codigoterceroentrada, "
                         u"codigotecnicoentrada, codigotecnicosalida) VALUES (1, 2, 2, NULL), "
                         u"(2, 2, 2, 3)"_s),
                 bd_.conexion());
    TablaResultado t;
    VERIFICAR_BD(
            bd_.conexion().consultar(md().tcEntradaSalida.sql() + u" order by es.codigo"_s, {}, t),
            bd_.conexion());
    // Ordered by code: entry 1 lists a null exit technician, and entry 2 lists the name of
    // technician 3.
    QCOMPARE(t.filas(), 2);
    QVERIFY(t.valor(0, u"Tecnico_Salida").isNull());
    QCOMPARE(t.valor(1, u"Tecnico_Salida").toString(), u"Luis"_s);
}

void TstEntradaSalida::parteDesdeEntrada()
{
    // A 300-character request, longer than the work order's observation can take.
    const QString larga = QString(u"a"_s).repeated(300);
    VERIFICAR_BD(bd_.conexion().ejecutar(u"INSERT INTO entradasalida (codigo, "
                                         u"codigoterceroentrada, codigotecnicoentrada, "
                                         u"codigotecnicosalida, incidencia) VALUES (1, 2, 2, 3, "
                                         u":pTexto)"_s,
                                         {{u"pTexto"_s, larga}}),
                 bd_.conexion());
    TformGEntradaSalida *v = nullptr;
    const auto d = abrir({ModoVista::Modificar, 1, {}}, v);
    // Set beforehand, so the test can check the window puts it back after the work order closes.
    navegacion().modoEdicion = u"modificar"_s;
    QString cliente;
    QString tecnico;
    qsizetype observacion = -1;
    // Clicking the button blocks until the modal work order closes. This zero-delay timer fires
    // inside that modal's loop, reads what was preset and cancels. If no work order is active, the
    // values stay empty and the checks below fail.
    QTimer::singleShot(0, this, [&] {
        auto *parte = qobject_cast<TformGParte *>(QApplication::activeModalWidget());
        if (!parte)
            return;
        cliente = parte->registro().texto(u"codigocliente");
        tecnico = parte->registro().texto(u"tecnico1");
        observacion = parte->registro().texto(u"observacion").size();
        parte->BCancelarClick();
    });
    v->botonParte()->click();
    QCOMPARE(cliente, u"2"_s);
    QCOMPARE(tecnico, u"2"_s); // the entry technician, not the exit one
    // The request is cut to 255 characters in the observation.
    QCOMPARE(observacion, 255);
    // Cancelled: nothing stored, the entry untouched, this window's mode put back.
    QCOMPARE(real(u"SELECT COUNT(*) FROM partetrabajo"_s), 0.0);
    // The entry keeps no work-order code and no modification date.
    QCOMPARE(real(u"SELECT COUNT(*) FROM entradasalida WHERE codigoparte IS NULL AND "
                  u"fecham IS NULL"_s),
             1.0);
    QCOMPARE(navegacion().modoEdicion, u"modificar"_s);
    QCOMPARE(v->modo(), ModoVista::Modificar);
}

QTEST_MAIN(TstEntradaSalida)
#include "tst_entradasalida.moc"
