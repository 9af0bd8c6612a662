/*
 * Exercises the lookup dialog TformSeleccion against a test database, for every entity kind it
 * opens with. The tests cover window titles and search options, delayed searches by name, code,
 * Cif or date, and the fixed filters such as the line's customer for work orders. They also cover
 * every way of picking a row, Escape, the values written back into navegacion(), error handling,
 * creating a record from the lookup, column captions and widths, and the multiple e-mail picker.
 * initTestCase creates and connects the shared database once. init empties it, resets the
 * navigation state that dialogs read and write, and starts a fresh message recorder. cleanup drops
 * that recorder after restoring the table that errores() may have renamed.
 */
#include "BaseDatosPrueba.h"
#include "DatosSesion.h"
#include "DefinicionSeleccion.h"
#include "EstadoNavegacion.h"
#include "MensajesGrabados.h"
#include "ModeloSeleccion.h"
#include "RegistroEdicion.h"
#include "UnidadModuloDatos.h"
#include "UnidadSeleccion.h"
#include "UnidadSeleccionMultipleEmail.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <memory>

class TestSeleccion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void cadaEntidadAbre_data();
    void cadaEntidadAbre();
    void busquedaPorNombre_data();
    void busquedaPorNombre();
    void pausaAntesDeBuscar();
    void localizarCodigo_data();
    void localizarCodigo();
    void cifOrdenaSinBuscar();
    void partesDelTercero_data();
    void partesDelTercero();
    void partesPorFecha_data();
    void partesPorFecha();
    void otraOpcionOlvidaElTexto();
    void seleccionarFila_data();
    void seleccionarFila();
    void teclasDelBuscador_data();
    void teclasDelBuscador();
    void escapeDevuelveCero_data();
    void escapeDevuelveCero();
    void salidas_data();
    void salidas();
    void errores();
    void nuevo();
    void presentacion();
    void anchoEnCaracteres_data();
    void anchoEnCaracteres();
    void todosLosPartes();
    void seleccionMultipleEmail_data();
    void seleccionMultipleEmail();

private:
    void ejecutar(const QString &sql);
    void marcas(const QStringList &nombres);
    void datosPartes();
    static QStringList columnaTexto(const ModeloSeleccion &modelo, int columna);
    static QList<qint64> codigos(const ModeloSeleccion &modelo);
    static qint64 codigoActual(const TformSeleccion &dialogo);

    // The database is created once for the class and emptied again before each test.
    BaseDatosPrueba bd_;
    // The recorder is rebuilt in init, so each test sees only the messages it caused itself.
    std::unique_ptr<MensajesGrabados> mensajes_;
};

void TestSeleccion::initTestCase()
{
    QUENVALIA_CREAR_BD(bd_);
    QVERIFY(md().bd.conectar(bd_.parametros()));
}

void TestSeleccion::init()
{
    QVERIFY(bd_.vaciar());
    // Dialogs read codigoTerceroLinea and write codigoSeleccionado, nombreSeleccionado and
    // detalleSeleccionado, so every test starts from default values.
    navegacion() = EstadoNavegacion();
    mensajes_ = std::make_unique<MensajesGrabados>();
}

void TestSeleccion::cleanup()
{
    // Puts back the table that errores() hides, should it have stopped half way.
    (void)md().bd.ejecutar(u"RENAME TABLE marca_fuera TO marca");
    mensajes_.reset();
}

void TestSeleccion::ejecutar(const QString &sql)
{
    VERIFICAR_BD(md().bd.ejecutar(sql), md().bd);
}

void TestSeleccion::marcas(const QStringList &nombres)
{
    // Names are bound as parameters, so values with quotes such as O'Brien are stored exactly as
    // written.
    for (const QString &n : nombres)
        VERIFICAR_BD(md().bd.ejecutar(u"INSERT INTO marca (nombre) VALUES (:n)",
                                      {{QStringLiteral("n"), n}}),
                     md().bd);
}

// Customer 7 with orders 1 (15/03/2026 10:30), 2 (invoiced) and 4 (16/03/2026, no time);
// customer 8 with order 3. Technicians 2 "Ana Ruiz" and 3 "Luis Gil".
void TestSeleccion::datosPartes()
{
    ejecutar(QStringLiteral("INSERT INTO tercero (codigo, nombre, cif, tipo) VALUES "
                            "(7, 'Talleres Peña', 'B1', 'Cliente'), (8, 'Óptica Sol', 'B2', "
                            "'Cliente')"));
    ejecutar(QStringLiteral(
            "INSERT INTO tecnico (codigo, nombre) VALUES (2, 'Ana Ruiz'), (3, 'Luis Gil')"));
    ejecutar(QStringLiteral(
            "INSERT INTO partetrabajo (codigo, numero, fecha, totalhoras, facturado, "
            "codigocliente, tecnico1, tecnico2) VALUES "
            "(1, 101, '2026-03-15 10:30:00', 2.5, 'N', 7, 2, 3), "
            "(2, 102, '2026-03-15 00:00:00', 1, 'S', 7, 2, 3), "
            "(3, 103, '2026-03-15 00:00:00', 1, 'N', 8, 3, 2), "
            "(4, 1104, '2026-03-16 00:00:00', 4, 'N', 7, 3, 2)"));
}

QStringList TestSeleccion::columnaTexto(const ModeloSeleccion &modelo, int columna)
{
    QStringList r;
    // Reads the display text of one column, row by row in the model's order.
    for (int i = 0; i < modelo.rowCount(); ++i)
        r.append(modelo.index(i, columna).data().toString());
    return r;
}

QList<qint64> TestSeleccion::codigos(const ModeloSeleccion &modelo)
{
    QList<qint64> r;
    for (int i = 0; i < modelo.rowCount(); ++i)
        r.append(modelo.codigo(i));
    return r;
}

qint64 TestSeleccion::codigoActual(const TformSeleccion &dialogo)
{
    // Returns the code of the model row that is current in the dialog's table.
    return dialogo.modelo()->codigo(dialogo.tabla()->currentIndex().row());
}

void TestSeleccion::cadaEntidadAbre_data()
{
    QTest::addColumn<int>("entidad");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QStringList>("opciones");

    // The & marks each caption's keyboard shortcut, and the captions are compared with it
    // included.
    const QStringList estandar {QStringLiteral("&Nombre"), QStringLiteral("Códig&o")};
    const QStringList terceros {QStringLiteral("&Nombre"), QStringLiteral("Códig&o"),
                                QStringLiteral("Cif/Nif")};
    // Each row's name is the numeric value that is cast to EntidadSeleccion.
    QTest::newRow("1") << 1 << QStringLiteral("Selección de Tipo de Gasto...") << estandar;
    QTest::newRow("10") << 10 << QStringLiteral("Selección de proveedor...") << terceros;
    QTest::newRow("15") << 15 << QStringLiteral("Selección de forma de pago...") << estandar;
    QTest::newRow("20") << 20 << QStringLiteral("Selección de cliente...") << terceros;
    QTest::newRow("21") << 21 << QStringLiteral("Selección de forma de departamento...")
                        << estandar;
    QTest::newRow("30") << 30 << QStringLiteral("Selección de artículo...")
                        << QStringList {QStringLiteral("&Nombre"), QStringLiteral("Códig&o"),
                                        QStringLiteral("Familia"), QStringLiteral("Marca")};
    QTest::newRow("50") << 50 << QStringLiteral("Selección de Marca...") << estandar;
    QTest::newRow("80") << 80 << QStringLiteral("Selección de Modelo...") << estandar;
    QTest::newRow("90") << 90 << QStringLiteral("Selección de Familia...") << estandar;
    QTest::newRow("160") << 160 << QStringLiteral("Selección de parte de trabajo...")
                         << QStringList {QStringLiteral("&Número"), QStringLiteral("Códig&o"),
                                         QStringLiteral("Técnico 1"), QStringLiteral("Fecha")};
    QTest::newRow("170") << 170 << QStringLiteral("Selección de Acción...") << estandar;
    QTest::newRow("180") << 180 << QStringLiteral("Selección de Técnico...") << estandar;
    QTest::newRow("190") << 190 << QStringLiteral("Búsqueda de incidencia...")
                         << QStringList {QStringLiteral("&Incidencia"),
                                         QStringLiteral("&Resolución"), QStringLiteral("Contacto"),
                                         QStringLiteral("Asunto")};
    QTest::newRow("200") << 200 << QStringLiteral("Selección de Contacto...") << estandar;
    QTest::newRow("210") << 210 << QStringLiteral("Selección de tercero...") << terceros;
    QTest::newRow("220") << 220 << QStringLiteral("Selección de Recurso...") << estandar;
    QTest::newRow("230") << 230 << QStringLiteral("Selección de Nota...")
                         << QStringList {QStringLiteral("&Contenido"), QStringLiteral("&Asunto"),
                                         QStringLiteral("Códig&o")};
    QTest::newRow("291") << 291 << QStringLiteral("Selección de Serie...") << estandar;
}

// Every kind opens with every option and every search statement is valid SQL.
void TestSeleccion::cadaEntidadAbre()
{
    QFETCH(int, entidad);
    QFETCH(QString, titulo);
    QFETCH(QStringList, opciones);

    TformSeleccion dialogo(static_cast<EntidadSeleccion>(entidad));
    dialogo.show();
    QCOMPARE(dialogo.windowTitle(), titulo);
    // The dialog has four option buttons. Those beyond the kind's option count must be hidden, and
    // the visible ones must carry the expected captions in order.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(dialogo.botonOpcion(i)->isVisible(), i < opciones.size());
        if (i < opciones.size())
            QCOMPARE(dialogo.botonOpcion(i)->text(), opciones.at(i));
    }
    // The first option is checked when the dialog opens.
    QVERIFY(dialogo.botonOpcion(0)->isChecked());
    for (int i = 0; i < opciones.size(); ++i) {
        // Choosing each option reloads the list. Any message recorded here means that option's
        // query failed.
        dialogo.elegirOpcion(i);
        QVERIFY2(mensajes_->registros().isEmpty(),
                 qPrintable(mensajes_->registros().value(0).texto));
    }

    const DefinicionSeleccion *definicion
            = definicionSeleccion(static_cast<EntidadSeleccion>(entidad));
    QVERIFY(definicion);
    // Each search statement in the definition is run directly, so options the dialog does not run
    // while the text is empty are still checked. An option without a search statement is skipped.
    for (int i = 0; i < definicion->numOpciones; ++i) {
        const QString sql = sentenciaBusquedaSeleccion(*definicion, i);
        if (sql.isEmpty())
            continue;
        Parametros p;
        // pValor gets a LIKE pattern, and ponerParametrosSeleccion fills the kind's other
        // parameters using code 7. The statement only has to run without error.
        p.poner(QStringLiteral("pValor"), QStringLiteral("%a%"));
        ponerParametrosSeleccion(*definicion, 7, p);
        TablaResultado filas;
        VERIFICAR_BD(md().bd.consultar(sql, p, filas), md().bd);
    }
}

void TestSeleccion::busquedaPorNombre_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("esperados");

    // Matching is case-insensitive and anywhere in the name: ANAlógica, Anacleto, Banana Tech and
    // Mariana match, while Sony and O'Brien do not.
    QTest::newRow("ana en cualquier sitio, sin mayúsculas")
            << QStringLiteral("ana")
            << QStringList {QStringLiteral("ANAlógica"), QStringLiteral("Anacleto"),
                            QStringLiteral("Banana Tech"), QStringLiteral("Mariana")};
    // Besides the six names inserted, the emptied database already holds Indeterminado, which
    // gives the 7 rows counted below.
    QTest::newRow("vacío ofrece todas")
            << QString()
            << QStringList {QStringLiteral("ANAlógica"),   QStringLiteral("Anacleto"),
                            QStringLiteral("Banana Tech"), QStringLiteral("Indeterminado"),
                            QStringLiteral("Mariana"),     QStringLiteral("O'Brien"),
                            QStringLiteral("Sony")};
    QTest::newRow("comilla") << QStringLiteral("O'Br") << QStringList {QStringLiteral("O'Brien")};
    // The quotes are matched as plain text, so this input finds nothing.
    QTest::newRow("comilla e inyección") << QStringLiteral("' OR '1'='1") << QStringList {};
    QTest::newRow("sin coincidencias") << QStringLiteral("zzz") << QStringList {};
}

void TestSeleccion::busquedaPorNombre()
{
    QFETCH(QString, texto);
    QFETCH(QStringList, esperados);
    marcas({QStringLiteral("Sony"), QStringLiteral("Banana Tech"), QStringLiteral("Mariana"),
            QStringLiteral("O'Brien"), QStringLiteral("ANAlógica"), QStringLiteral("Anacleto")});

    TformSeleccion dialogo(EntidadSeleccion::Marca);
    dialogo.show();
    QCOMPARE(dialogo.modelo()->rowCount(), 7);
    // Setting "x" first guarantees a change. Without it, setting an empty text over an empty box
    // would not emit textChanged or start the timer.
    dialogo.txtBuscar()->setText(QStringLiteral("x"));
    dialogo.txtBuscar()->setText(texto);
    QVERIFY(dialogo.timer1()->isActive());
    // The timer's slot is called directly instead of waiting 500 ms; afterwards the timer must be
    // stopped.
    dialogo.Timer1Timer();
    QVERIFY(!dialogo.timer1()->isActive());

    // Column 1 holds the names. They are sorted because only the set of matches is under test, not
    // their order.
    QStringList nombres = columnaTexto(*dialogo.modelo(), 1);
    nombres.sort();
    QCOMPARE(nombres, esperados);
    QCOMPARE(dialogo.modelo()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
    QVERIFY(mensajes_->registros().isEmpty());
}

// Typing runs one search, half a second after the last key.
void TestSeleccion::pausaAntesDeBuscar()
{
    marcas({QStringLiteral("Banana Tech"), QStringLiteral("Sony")});
    TformSeleccion dialogo(EntidadSeleccion::Marca);
    dialogo.show();
    QVERIFY(dialogo.timer1()->isSingleShot());
    QSignalSpy disparos(dialogo.timer1(), &QTimer::timeout);

    // Each of the three characters restarts the single-shot timer. Until it fires the list still
    // shows all 3 rows: the two names plus Indeterminado.
    QTest::keyClicks(dialogo.txtBuscar(), QStringLiteral("ana"));
    QVERIFY(dialogo.timer1()->isActive());
    QCOMPARE(dialogo.timer1()->interval(), 500);
    QCOMPARE(dialogo.modelo()->rowCount(), 3);

    // QTRY_COMPARE lets the event loop run until the 500 ms timer fires. Only Banana Tech contains
    // "ana".
    QTRY_COMPARE(dialogo.modelo()->rowCount(), 1);
    QCOMPARE(disparos.count(), 1);
    // Stopped, the single-shot timer cannot run the search a second time.
    QVERIFY(!dialogo.timer1()->isActive());
    QCOMPARE(disparos.count(), 1);

    // Clearing the box is another change. It fires the timer a second time and brings back all 3
    // rows.
    dialogo.txtBuscar()->clear();
    QTRY_COMPARE(dialogo.modelo()->rowCount(), 3);
    QCOMPARE(disparos.count(), 2);
}

void TestSeleccion::localizarCodigo_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<qint64>("esperado");

    // Locating by code moves the cursor to the first row in code order whose code starts with the
    // text, so "12" stops on 12 before reaching 120 and 1200. Text matching no code, or letters,
    // leaves the cursor on 1200, where it starts. Empty text goes to the first row.
    QTest::newRow("12 antes que 120 y 1200") << QStringLiteral("12") << qint64(12);
    QTest::newRow("120") << QStringLiteral("120") << qint64(120);
    QTest::newRow("sin coincidencia no se mueve") << QStringLiteral("9") << qint64(1200);
    QTest::newRow("letras no se mueve") << QStringLiteral("abc") << qint64(1200);
    QTest::newRow("vacío va a la primera") << QString() << qint64(1);
}

void TestSeleccion::localizarCodigo()
{
    QFETCH(QString, texto);
    QFETCH(qint64, esperado);
    ejecutar(QStringLiteral("INSERT INTO marca (codigo, nombre) VALUES (1200, 'D'), (5, 'A'), "
                            "(120, 'C'), (12, 'B'), (3, 'E')"));

    TformSeleccion dialogo(EntidadSeleccion::Marca);
    dialogo.show();
    // Option 1 searches by code. It lists the rows in code order, and searching only moves the
    // cursor, leaving every row in the list.
    dialogo.elegirOpcion(1);
    QCOMPARE(dialogo.lblBuscar()->text(), QStringLiteral("&Buscar por Código"));
    const QList<qint64> orden {1, 3, 5, 12, 120, 1200};
    QCOMPARE(codigos(*dialogo.modelo()), orden);
    // Row 5 holds 1200, the last code, so the cases that must not move can be told apart from a
    // jump to the first row.
    dialogo.tabla()->setCurrentIndex(dialogo.modelo()->index(5, 0));

    // Appending 'x' first makes the next setText a real change, even when texto is empty.
    dialogo.txtBuscar()->setText(texto + u'x');
    dialogo.txtBuscar()->setText(texto);
    dialogo.Timer1Timer();
    QCOMPARE(codigoActual(dialogo), esperado);
    QCOMPARE(codigos(*dialogo.modelo()), orden);
}

void TestSeleccion::cifOrdenaSinBuscar()
{
    ejecutar(QStringLiteral("INSERT INTO tercero (codigo, nombre, cif, tipo) VALUES "
                            "(2, 'Zeta', 'C3', 'Cliente'), (3, 'Alfa', 'A1', 'Otro'), "
                            "(4, 'Beta', 'B2', 'Proveedor')"));
    TformSeleccion dialogo(EntidadSeleccion::Cliente);
    dialogo.show();
    // Option 2 orders the list by Cif. Code 1 already exists before the inserts; Alfa (A1) and
    // Zeta (C3) follow it, and Beta, a Proveedor, is not in the customer lookup.
    dialogo.elegirOpcion(2);
    const QList<qint64> porCif {1, 3, 2};
    QCOMPARE(codigos(*dialogo.modelo()), porCif);
    dialogo.txtBuscar()->setText(QStringLiteral("Zeta"));
    // With the Cif option, text does not filter the list, so the same three rows remain.
    dialogo.Timer1Timer();
    QCOMPARE(codigos(*dialogo.modelo()), porCif);

    TformSeleccion proveedores(EntidadSeleccion::Proveedor);
    proveedores.show();
    // The supplier lookup lists Alfa, of type Otro, and Beta, of type Proveedor. Alfa therefore
    // appears in both lookups, while code 1 and Zeta do not appear here.
    QCOMPARE(codigos(*proveedores.modelo()), (QList<qint64> {3, 4}));
}

void TestSeleccion::partesDelTercero_data()
{
    QTest::addColumn<qint64>("tercero");
    QTest::addColumn<QList<qint64>>("esperados");
    QTest::addColumn<QList<qint64>>("numeroCon01");

    // Customer 7 owns orders 1, 2 and 4. Order 2 is invoiced and excluded. Of numbers 101 and
    // 1104, only 101 contains "01".
    QTest::newRow("sin facturar del cliente")
            << qint64(7) << QList<qint64> {1, 4} << QList<qint64> {1};
    // Customer 8 only has order 3, whose number 103 does not contain "01". Code 0 matches no order
    // at all.
    QTest::newRow("otro cliente") << qint64(8) << QList<qint64> {3} << QList<qint64> {};
    QTest::newRow("sin tercero") << qint64(0) << QList<qint64> {} << QList<qint64> {};
}

void TestSeleccion::partesDelTercero()
{
    QFETCH(qint64, tercero);
    QFETCH(QList<qint64>, esperados);
    QFETCH(QList<qint64>, numeroCon01);
    datosPartes();
    navegacion().codigoTerceroLinea = tercero;

    TformSeleccion dialogo(EntidadSeleccion::Parte);
    dialogo.show();
    QCOMPARE(codigos(*dialogo.modelo()), esperados);

    // A search keeps both conditions.
    dialogo.txtBuscar()->setText(QStringLiteral("01"));
    dialogo.Timer1Timer();
    QCOMPARE(codigos(*dialogo.modelo()), numeroCon01);
}

// The main window's quick find offers every work order, another customer's invoiced one
// included; the invoice line's lookup still offers only its customer's uninvoiced ones.
void TestSeleccion::todosLosPartes()
{
    datosPartes();
    // Order 5 has no customer and no date and is already invoiced; the quick find must still list
    // it.
    ejecutar(QStringLiteral("INSERT INTO partetrabajo (codigo, numero, facturado, tecnico1) "
                            "VALUES (5, 105, 'S', 2)"));
    // The line's customer is set to 8 to show that ParteTodos ignores it while Parte applies it.
    navegacion().codigoTerceroLinea = 8;
    TformSeleccion todos(EntidadSeleccion::ParteTodos);
    todos.show();
    QCOMPARE(codigos(*todos.modelo()), (QList<qint64> {1, 2, 3, 5, 4})); // by number
    // For this kind, option 2 matches the customer's name. Talleres Peña owns orders 1, 2 and 4,
    // including invoiced order 2.
    todos.elegirOpcion(2);
    todos.txtBuscar()->setText(QStringLiteral("Peña"));
    todos.Timer1Timer();
    QCOMPARE(codigos(*todos.modelo()), (QList<qint64> {1, 2, 4}));

    TformSeleccion delCliente(EntidadSeleccion::Parte);
    delCliente.show();
    QCOMPARE(codigos(*delCliente.modelo()), QList<qint64> {3});
    QVERIFY(mensajes_->registros().isEmpty());
}

void TestSeleccion::partesPorFecha_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QList<qint64>>("esperados");

    // Order 1 was saved at 10:30 and still matches 15/03/2026, so only the day is compared. Orders
    // 2 and 3 on that day are excluded, as invoiced or as another customer's.
    QTest::newRow("día con hora guardada") << QStringLiteral("15/03/2026") << QList<qint64> {1};
    QTest::newRow("día a medianoche") << QStringLiteral("16/03/2026") << QList<qint64> {4};
    // A partial or impossible date finds nothing and, as checked below, records no message.
    QTest::newRow("año incompleto") << QStringLiteral("15/03/20") << QList<qint64> {};
    QTest::newRow("fecha imposible") << QStringLiteral("45/13/2026") << QList<qint64> {};
}

void TestSeleccion::partesPorFecha()
{
    QFETCH(QString, texto);
    QFETCH(QList<qint64>, esperados);
    datosPartes();
    navegacion().codigoTerceroLinea = 7;

    TformSeleccion dialogo(EntidadSeleccion::Parte);
    dialogo.show();
    QVERIFY(dialogo.txtBuscar()->inputMask().isEmpty());
    dialogo.elegirOpcion(3);
    // In this mask 9 is an optional digit, 0 a required digit, and _ the character shown in empty
    // places.
    QCOMPARE(dialogo.txtBuscar()->inputMask(), QStringLiteral("99/99/0000;_"));
    QCOMPARE(dialogo.lblBuscar()->text(), QStringLiteral("&Buscar por fecha"));
    // Choosing the option lists the customer's two uninvoiced orders, 1 and 4, before any date is
    // typed.
    QCOMPARE(codigos(*dialogo.modelo()), (QList<qint64> {1, 4}));

    dialogo.txtBuscar()->setText(texto);
    QVERIFY(dialogo.timer1()->isActive());
    dialogo.Timer1Timer();
    QCOMPARE(codigos(*dialogo.modelo()), esperados);
    QVERIFY(mensajes_->registros().isEmpty());

    // Going back to the number option removes the mask.
    dialogo.elegirOpcion(0);
    QVERIFY(dialogo.txtBuscar()->inputMask().isEmpty());
}

// The text stays but only a new change applies it.
void TestSeleccion::otraOpcionOlvidaElTexto()
{
    marcas({QStringLiteral("Banana Tech"), QStringLiteral("Sony")});
    TformSeleccion dialogo(EntidadSeleccion::Marca);
    dialogo.show();
    dialogo.txtBuscar()->setText(QStringLiteral("ana"));
    dialogo.Timer1Timer();
    QCOMPARE(dialogo.modelo()->rowCount(), 1);

    // Switching to the code option lists all 3 rows: the two names plus Indeterminado. It does not
    // filter by the text still in the box, and it starts no timer.
    dialogo.elegirOpcion(1);
    QCOMPARE(dialogo.txtBuscar()->text(), QStringLiteral("ana"));
    QVERIFY(!dialogo.timer1()->isActive());
    QCOMPARE(dialogo.modelo()->rowCount(), 3);
}

void TestSeleccion::seleccionarFila_data()
{
    QTest::addColumn<QString>("como");
    QTest::newRow("botón") << QStringLiteral("boton");
    QTest::newRow("Ctrl+P") << QStringLiteral("ctrlP");
    QTest::newRow("doble clic") << QStringLiteral("dobleClic");
    QTest::newRow("Intro") << QStringLiteral("intro");
    QTest::newRow("c") << QStringLiteral("c");
    QTest::newRow("C") << QStringLiteral("C");
}

void TestSeleccion::seleccionarFila()
{
    QFETCH(QString, como);
    ejecutar(QStringLiteral(
            "INSERT INTO marca (codigo, nombre) VALUES (5, 'Cinco'), (9, 'Nueve'), (12, 'Doce')"));
    // 77 is stored first to show that opening the dialog resets the chosen code to 0.
    navegacion().codigoSeleccionado = 77;

    TformSeleccion dialogo(EntidadSeleccion::Marca);
    dialogo.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialogo));
    QCOMPARE(navegacion().codigoSeleccionado, qint64(0));
    QTableView *tabla = dialogo.tabla();
    tabla->setFocus();
    // The row of code 9 must not be the first row, so that a pick landing on the default row would
    // fail the check.
    const int fila = static_cast<int>(codigos(*dialogo.modelo()).indexOf(9));
    QVERIFY(fila > 0);
    tabla->setCurrentIndex(dialogo.modelo()->index(fila, 1));

    if (como == u"boton") {
        dialogo.actSeleccionar()->trigger();
    } else if (como == u"ctrlP") {
        QTest::keyClick(tabla, Qt::Key_P, Qt::ControlModifier);
    } else if (como == u"dobleClic") {
        const QPoint punto = tabla->visualRect(dialogo.modelo()->index(fila, 1)).center();
        // A single click comes before the double click, as a real user would make it, so the cell
        // is current when the double click arrives.
        QTest::mouseClick(tabla->viewport(), Qt::LeftButton, {}, punto);
        QTest::mouseDClick(tabla->viewport(), Qt::LeftButton, {}, punto);
    } else if (como == u"intro") {
        QTest::keyClick(tabla, Qt::Key_Return);
    } else {
        // Typing c or C, in either case, picks the current row as well.
        QTest::keyClicks(tabla, como);
    }
    // Every way of picking writes the row's code, accepts the dialog and hides it.
    QCOMPARE(navegacion().codigoSeleccionado, qint64(9));
    QCOMPARE(dialogo.result(), int(QDialog::Accepted));
    QVERIFY(!dialogo.isVisible());
}

void TestSeleccion::teclasDelBuscador_data()
{
    QTest::addColumn<int>("tecla");
    QTest::newRow("Intro") << int(Qt::Key_Return);
    QTest::newRow("Intro del teclado numérico") << int(Qt::Key_Enter);
    QTest::newRow("flecha abajo") << int(Qt::Key_Down);
}

// Enter and Arrow Down in the search box go to the grid; they do not select.
void TestSeleccion::teclasDelBuscador()
{
    QFETCH(int, tecla);
    marcas({QStringLiteral("Sony")});
    TformSeleccion dialogo(EntidadSeleccion::Marca);
    dialogo.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialogo));
    // The search box has focus when the dialog opens.
    QCOMPARE(QApplication::focusWidget(), dialogo.txtBuscar());
    QTest::keyClick(dialogo.txtBuscar(), Qt::Key(tecla));
    QCOMPARE(QApplication::focusWidget(), dialogo.tabla());
    QVERIFY(dialogo.isVisible());
    QCOMPARE(navegacion().codigoSeleccionado, qint64(0));
    // The key moves focus to the grid without picking anything, and the first row is current.
    QCOMPARE(codigoActual(dialogo), qint64(1));
}

void TestSeleccion::escapeDevuelveCero_data()
{
    QTest::addColumn<bool>("enLaTabla");
    QTest::newRow("en la tabla") << true;
    QTest::newRow("en el buscador") << false;
}

void TestSeleccion::escapeDevuelveCero()
{
    QFETCH(bool, enLaTabla);
    marcas({QStringLiteral("Sony"), QStringLiteral("Philips")});
    navegacion().codigoSeleccionado = 77;
    navegacion().nombreSeleccionado = QStringLiteral("antes");

    TformSeleccion dialogo(EntidadSeleccion::Tercero);
    dialogo.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialogo));
    QWidget *donde = enLaTabla ? static_cast<QWidget *>(dialogo.tabla()) : dialogo.txtBuscar();
    donde->setFocus();
    // Down is sent to the grid so that a row is current before Escape; even then Escape must give
    // code 0.
    QTest::keyClick(dialogo.tabla(), Qt::Key_Down);
    QTest::keyClick(donde, Qt::Key_Escape);
    QCOMPARE(dialogo.result(), int(QDialog::Rejected));
    QVERIFY(!dialogo.isVisible());
    QCOMPARE(navegacion().codigoSeleccionado, qint64(0));
    // Cancelling resets the code but leaves the previous name untouched.
    QCOMPARE(navegacion().nombreSeleccionado, QStringLiteral("antes"));
}

void TestSeleccion::salidas_data()
{
    QTest::addColumn<int>("entidad");
    QTest::addColumn<qint64>("codigo");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("detalle");

    // A contact writes its code, its name, and a detail built from its e-mail and mobile.
    QTest::newRow("contacto") << 200 << qint64(4) << QStringLiteral("Begoña O'Brien")
                              << QStringLiteral("Email: bego@example.com - Móvil: 600111222");
    // A tercero writes its code and name but not a detail.
    QTest::newRow("tercero") << 210 << qint64(4) << QStringLiteral("Begoña O'Brien")
                             << QStringLiteral("antes");
    QTest::newRow("marca: solo el código")
            << 50 << qint64(4) << QStringLiteral("antes") << QStringLiteral("antes");
    // When the only contact has code 0, the code written is 0 and the name and detail keep their
    // previous values.
    QTest::newRow("código 0: nada")
            << 200 << qint64(0) << QStringLiteral("antes") << QStringLiteral("antes");
}

void TestSeleccion::salidas()
{
    QFETCH(int, entidad);
    QFETCH(qint64, codigo);
    QFETCH(QString, nombre);
    QFETCH(QString, detalle);
    const QString quien = QStringLiteral("Begoña O'Brien");
    // The same code and name go into contacto, tercero and marca, so each kind finds one row
    // matching "O'Bri".
    const Parametros p {{QStringLiteral("c"), codigo}, {QStringLiteral("n"), quien}};
    VERIFICAR_BD(md().bd.ejecutar(u"INSERT INTO contacto (codigo, nombre, movilempresa1, "
                                  u"emailempresa1) VALUES (:c, :n, '600111222', "
                                  u"'bego@example.com')",
                                  p),
                 md().bd);
    if (codigo == 0)
        ejecutar(QStringLiteral("UPDATE contacto SET codigo = 0"));
    VERIFICAR_BD(md().bd.ejecutar(u"INSERT INTO tercero (codigo, nombre, cif, tipo) "
                                  u"VALUES (:c, :n, '', 'Cliente')",
                                  p),
                 md().bd);
    VERIFICAR_BD(md().bd.ejecutar(u"INSERT INTO marca (codigo, nombre) VALUES (:c, :n)", p),
                 md().bd);
    navegacion().nombreSeleccionado = QStringLiteral("antes");
    navegacion().detalleSeleccionado = QStringLiteral("antes");

    TformSeleccion dialogo(static_cast<EntidadSeleccion>(entidad));
    dialogo.show();
    dialogo.txtBuscar()->setText(QStringLiteral("O'Bri"));
    dialogo.Timer1Timer();
    // Only the inserted row matches "O'Bri", which also shows that the quote is searched as plain
    // text.
    QCOMPARE(dialogo.modelo()->rowCount(), 1);
    dialogo.seleccionar();
    QCOMPARE(navegacion().codigoSeleccionado, codigo);
    QCOMPARE(navegacion().nombreSeleccionado, nombre);
    QCOMPARE(navegacion().detalleSeleccionado, detalle);
}

// A failed search keeps the rows silently; a failed refresh says why.
void TestSeleccion::errores()
{
    marcas({QStringLiteral("Banana Tech"), QStringLiteral("Sony")});
    TformSeleccion dialogo(EntidadSeleccion::Marca);
    dialogo.show();
    // The table is hidden after the dialog has loaded its rows, so only later queries fail.
    ejecutar(QStringLiteral("RENAME TABLE marca TO marca_fuera"));
    dialogo.txtBuscar()->setText(QStringLiteral("ana"));
    dialogo.Timer1Timer();
    // The failed search keeps the three rows already shown and records no message.
    QCOMPARE(dialogo.modelo()->rowCount(), 3);
    QVERIFY(mensajes_->registros().isEmpty());

    const qint64 actual = codigoActual(dialogo);
    QVERIFY(actual > 0);
    // Picking still works from the rows that were kept.
    dialogo.seleccionar();
    QCOMPARE(navegacion().codigoSeleccionado, actual);

    dialogo.show();
    // Showing the dialog again reloads it. The failure empties the list and records one error that
    // names the table.
    QCOMPARE(dialogo.modelo()->rowCount(), 0);
    const QStringList errores = mensajes_->textos(Mensajes::Tipo::Error);
    QCOMPARE(errores.size(), 1);
    QVERIFY2(errores.at(0).contains(QStringLiteral("marca")), qPrintable(errores.at(0)));
    // The table is restored here. cleanup does the same if a check stops the test earlier.
    ejecutar(QStringLiteral("RENAME TABLE marca_fuera TO marca"));

    // Selecting on an empty grid gives no code.
    dialogo.seleccionar();
    QCOMPARE(navegacion().codigoSeleccionado, qint64(0));
}

void TestSeleccion::nuevo()
{
    QString modo;
    // The view factory registered for Accion records the edit mode it sees. Once control is back
    // in the event loop, the view it returns inserts action 3 and accepts itself.
    registrarVistaEdicion(EntidadSeleccion::Accion, [&modo](QWidget *padre) {
        modo = navegacion().modoEdicion;
        auto vista = std::make_unique<QDialog>(padre);
        QDialog *v = vista.get();
        // The queued call makes the insert and the accept happen from the event loop, after the
        // factory has returned the view.
        QTimer::singleShot(0, v, [v] {
            (void)md().bd.ejecutar(u"INSERT INTO accion (codigo, nombre) VALUES (3, 'Revisar')");
            v->accept();
        });
        return vista;
    });

    // A user who may not change data creates nothing from the lookup.
    datosSesion().puedeModificar = false;
    // The dialog built on this line checks the Nuevo action while modifying is not allowed.
    QVERIFY(!TformSeleccion(EntidadSeleccion::Accion).actNuevo()->isEnabled());
    datosSesion().puedeModificar = true;
    TformSeleccion dialogo(EntidadSeleccion::Accion);
    QVERIFY(dialogo.actNuevo()->isEnabled());
    dialogo.show();
    QCOMPARE(dialogo.modelo()->rowCount(), 0);
    // Triggering Nuevo opens the view in "nuevo" mode. The list then reloads and shows action 3,
    // but nothing is picked and the dialog stays open.
    dialogo.actNuevo()->trigger();
    QCOMPARE(modo, QStringLiteral("nuevo"));
    QCOMPARE(codigos(*dialogo.modelo()), QList<qint64> {3});
    QCOMPARE(navegacion().codigoSeleccionado, qint64(0));
    QVERIFY(dialogo.isVisible());

    // Forbidding Nuevo on a dialog disables the action even though a view is registered for its
    // kind.
    dialogo.establecerNuevoPermitido(false);
    QVERIFY(!dialogo.actNuevo()->isEnabled());
    TformSeleccion sinVista(EntidadSeleccion::Incidencia);
    QVERIFY(!sinVista.actNuevo()->isEnabled());
    sinVista.establecerNuevoPermitido(true);
    // Incidencia has no registered view, so allowing Nuevo still leaves the action disabled.
    QVERIFY(!sinVista.actNuevo()->isEnabled());
}

// Captions, widths from characters, typed display.
void TestSeleccion::presentacion()
{
    ejecutar(QStringLiteral("INSERT INTO material (codigo, nombre, codigofamilia, codigomarca, "
                            "codigomodelo, precioventa) VALUES (8, 'Taladro', 1, 1, 1, 1234.5)"));
    TformSeleccion dialogo(EntidadSeleccion::Articulo);
    dialogo.show();
    const ModeloSeleccion *m = dialogo.modelo();
    QCOMPARE(m->rowCount(), 1);
    QStringList titulos;
    for (int i = 0; i < m->columnCount(); ++i)
        titulos.append(m->headerData(i, Qt::Horizontal).toString());
    QCOMPARE(titulos,
             (QStringList {QStringLiteral("Cód."), QStringLiteral("Artículo"),
                           QStringLiteral("Familia"), QStringLiteral("Marca"),
                           QStringLiteral("Mod."), QStringLiteral("PVP")}));
    // The name column is 45 characters wide, measured with anchoColumna.
    QCOMPARE(dialogo.tabla()->columnWidth(1), dialogo.anchoColumna(45));
    const QFontMetrics letra = dialogo.tabla()->horizontalHeader()->fontMetrics();
    // The code column must be wider than its own caption.
    QVERIFY(dialogo.tabla()->columnWidth(0) > letra.horizontalAdvance(QStringLiteral("Cód.")));
    // 1234.5 is shown with a thousands dot and two decimals, and aligned right; text columns align
    // left.
    QCOMPARE(m->index(0, 5).data().toString(), QStringLiteral("1.234,50"));
    QVERIFY(m->index(0, 5).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    QVERIFY(m->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);

    datosPartes();
    navegacion().codigoTerceroLinea = 7;
    TformSeleccion partes(EntidadSeleccion::Parte);
    partes.show();
    // Order 1, saved at 10:30, shows the date alone.
    QCOMPARE(partes.modelo()->index(0, 2).data().toString(), QStringLiteral("15/03/2026"));
    QCOMPARE(partes.modelo()->headerData(4, Qt::Horizontal).toString(),
             QStringLiteral("Técnico 1"));
}

void TestSeleccion::anchoEnCaracteres_data()
{
    QTest::addColumn<QString>("texto");
    // The samples include digits, separators, wide capitals and a lone accented capital, so
    // anchoColumna must allow for characters wider than average.
    QTest::newRow("fecha") << QStringLiteral("01/04/2026");
    QTest::newRow("fecha de ochos") << QStringLiteral("28/08/2028");
    QTest::newRow("importe") << QStringLiteral("1.234.567,89");
    QTest::newRow("mayúsculas anchas") << QStringLiteral("WMWMW");
    QTest::newRow("una letra") << QStringLiteral("Ñ");
    QTest::newRow("código") << QStringLiteral("A-0042");
}

void TestSeleccion::anchoEnCaracteres()
{
    QFETCH(QString, texto);
    TformSeleccion dialogo(EntidadSeleccion::Articulo);
    QTableView *tabla = dialogo.tabla();
    // The text, its margins on both sides and the grid line fit in a column as wide as the
    // text has characters.
    const int margen
            = tabla->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tabla) + 1;
    const int necesario = tabla->fontMetrics().horizontalAdvance(texto) + 2 * margen + 1;
    QVERIFY2(dialogo.anchoColumna(static_cast<int>(texto.size())) >= necesario,
             qPrintable(QString::number(dialogo.anchoColumna(static_cast<int>(texto.size())))
                        + QStringLiteral(" < ") + QString::number(necesario)));
}

QTEST_MAIN(TestSeleccion)
void TestSeleccion::seleccionMultipleEmail_data()
{
    QTest::addColumn<QList<int>>("marcadas");
    QTest::addColumn<QString>("boton"); // "" closes the window
    QTest::addColumn<QString>("esperado");
    // Indices 1 and 3 tick the second and fourth addresses, which are joined in list order.
    QTest::newRow("segunda y cuarta") << QList<int> {1, 3} << QStringLiteral("bSeleccionar")
                                      << QStringLiteral("b@x.es;d@x.es");
    QTest::newRow("ninguna") << QList<int> {} << QStringLiteral("bSeleccionar") << QString();
    QTest::newRow("cancelar") << QList<int> {0, 1} << QStringLiteral("bCancelar") << QString();
    QTest::newRow("cerrar") << QList<int> {2} << QString() << QString();
}

// The ticked addresses in list order joined by ";"; nothing when none is ticked, when
// cancelled or closed, whatever an earlier lookup left.
void TestSeleccion::seleccionMultipleEmail()
{
    QFETCH(QList<int>, marcadas);
    QFETCH(QString, boton);
    QFETCH(QString, esperado);
    // A previous value is stored first, so the cases that expect an empty result show that it gets
    // cleared.
    navegacion().nombreSeleccionado = QStringLiteral("de antes");
    TformSeleccionMultipleEmail ventana;
    for (const char *d : {"a@x.es", "b@x.es", "c@x.es", "d@x.es"})
        ventana.anadirDireccion(QString::fromLatin1(d));
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QCOMPARE(ventana.windowTitle(), QStringLiteral("Selección de dirección de correo electrónico"));
    // Ticked from the keyboard, as a user would: down to the row, space.
    QListWidget *lista = ventana.lista();
    for (const int i : marcadas) {
        lista->setCurrentRow(i);
        QTest::keyClick(lista, Qt::Key_Space);
    }
    int marcadasAhora = 0;
    for (int i = 0; i < lista->count(); ++i)
        marcadasAhora += lista->item(i)->checkState() == Qt::Checked;
    // Confirms that every key press ticked its row before the window is closed.
    QCOMPARE(marcadasAhora, marcadas.size());
    if (boton.isEmpty())
        ventana.close();
    else
        ventana.findChild<QPushButton *>(boton)->click();
    QVERIFY(!ventana.isVisible());
    // The result comes back in nombreSeleccionado, and it is empty whenever nothing was ticked,
    // the window was cancelled or it was closed.
    QCOMPARE(navegacion().nombreSeleccionado, esperado);
}

#include "tst_seleccion.moc"
