#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "Configuracion.h"
#include "DatosSesion.h"
#include "ListasCompras.h"
#include "MensajesGrabados.h"
#include "PanelLineas.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "RegistroListas.h"
#include "RejillaDatos.h"
#include "TablaResultado.h"
#include "TformLista.h"
#include "UnidadGAlbaranProveedor.h"
#include "UnidadGFacturaProveedor.h"
#include "UnidadGPago.h"
#include "UnidadModuloDatos.h"
#include "UnidadSeleccionMultiple.h"
#include "VistaPreviaInforme.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// What a test does in the line window a document opens, while it is on screen.
std::function<void(TformGLineaArticulo &)> enLaLinea;
int lineasAbiertas = 0;

template<class Ventana>
std::unique_ptr<QDialog> fabricarLinea(QWidget *padre)
{
    auto v = std::make_unique<Ventana>(padre);
    ++lineasAbiertas;
    QTimer::singleShot(0, v.get(), [v = v.get()] {
        if (enLaLinea)
            enLaLinea(*v);
        // Whatever the test left open is closed, so that the document's action returns.
        if (v->isVisible())
            v->BCancelarClick();
    });
    return v;
}

QLineEdit *linea(QWidget *vista, const QString &nombre)
{
    return vista->findChild<QLineEdit *>(nombre);
}

// The two kinds of document whose lines bring goods in.
struct Tipo
{
    bool factura;
    QString documento; // edit view of the header
    QString tablaCabecera;
    QString tablaLineas;
    QString columnaPadre;
    QString nombre; // as the deletion question names the document
};

Tipo tipoDe(const QString &tipo)
{
    if (tipo == u"factura"_s)
        return {true,
                u"TformGFacturaProveedor"_s,
                u"facturaproveedor"_s,
                u"facturaproveedordetalle"_s,
                u"codigofactura"_s,
                u"Factura de proveedor"_s};
    return {false,
            u"TformGAlbaranProveedor"_s,
            u"albaranproveedor"_s,
            u"albaranproveedordetalle"_s,
            u"codigoalbaran"_s,
            u"Albarán proveedor"_s};
}

qint64 codigoArticulo(const QString &letra)
{
    return letra == u"A"_s ? 1 : 2;
}

QString nombreArticulo(qint64 codigo)
{
    return codigo == 1 ? u"Tóner"_s : u"Papel"_s;
}

// Stock at the start of every test: article A (1) and article B (2).
constexpr double stockInicial[] = {0, 5, 3};

bool muestra(const ModeloPaginas &m, const QString &texto)
{
    return std::any_of(m.paginas.begin(), m.paginas.end(),
                       [&](const PaginaInforme &p) { return p.buscarTexto(texto) != nullptr; });
}

} // namespace

// The lines of supplier delivery notes and invoices against a real server: the stock they
// bring in kept equal to what is stored through every change, refusal and cancellation, also
// when another workstation changes the line meanwhile; the article's cost, the amounts and
// totals; numbering, payment, printing and the delivery-note chooser of the invoice; the
// indexes the line statements use.
class TstLineasProveedor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void libroDeStock_data();
    void libroDeStock();
    void otroPuestoCambiaLaLinea_data();
    void otroPuestoCambiaLaLinea();
    void facturaBorradaDesdeLista_data();
    void facturaBorradaDesdeLista();
    void precioDeCoste_data();
    void precioDeCoste();
    void importeDeLineaDeAlbaran_data();
    void importeDeLineaDeAlbaran();
    void totalesDeFactura();
    void totalesSinLineasLeidas();
    void articuloDesconocido_data();
    void articuloDesconocido();
    void numeroDeFactura();
    void proveedorPorDefecto_data();
    void proveedorPorDefecto();
    void pago();
    void imprimir();
    void albaranesDesdeLaFactura_data();
    void albaranesDesdeLaFactura();
    void indicesDeLineas_data();
    void indicesDeLineas();

private:
    QString texto(const QString &sql, const Parametros &p = {});
    double real(const QString &sql, const Parametros &p = {});
    double stock(qint64 articulo);
    // Each article's stock is its starting stock plus the quantities of the note and invoice
    // lines stored for it.
    void comprobarLibro();
    // A document of supplier 10 stored through its validate button; vista null when refused.
    std::unique_ptr<QDialog> documento(const Tipo &t, TformGDocumento *&vista);
    // A line added through the document's line window; false when it was not stored.
    bool anadirLinea(TformGDocumento &vista, qint64 articulo, double cantidad, double precio);
    // Lines, articles and the stored totals, to see that a refused change left them alone.
    QString instantanea(const Tipo &t);
    // Every column of the row but `salvo`, to see that nothing else changed.
    QString filaSalvo(const QString &tabla, qint64 codigo, const QString &salvo);
    void rechazarCantidad666(const Tipo &t);
    void bloquearArticulo(qint64 articulo);
    void quitarRechazos();
    // One step of a ledger script (see libroDeStock_data); `precio` is the price it types.
    void ejecutarPaso(TformGDocumento &vista, const Tipo &t, const QString &paso, double precio,
                      qint64 &articulo);

    BaseDatosPrueba bd_;
    QTemporaryDir carpeta_;
    std::unique_ptr<MensajesGrabados> mensajes_;
};

void TstLineasProveedor::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    // A statement left waiting by a fault ends the test instead of hanging it.
    VERIFICAR_BD(bd_.conexion().ejecutar(u"SET SESSION lock_wait_timeout = 20"_s), bd_.conexion());
    registrarVentanasCompras();
    registrarVistaEdicion(u"TformGAlbaranProveedorLinea"_s,
                          &fabricarLinea<TformGAlbaranProveedorLinea>);
    registrarVistaEdicion(u"TformGFacturaLineaProveedor"_s,
                          &fabricarLinea<TformGFacturaLineaProveedor>);
}

void TstLineasProveedor::init()
{
    QVERIFY(bd_.vaciar());
    datosSesion().codigoUsuario = 7;
    datosSesion().puedeModificar = true;
    DatosConfiguracion &cfg = datosConfiguracion();
    cfg.codigoProveedorDefectoFacturas = 0;
    cfg.crearFacturaAutomaticamente = false;
    cfg.porcentajeIvaFacturas = 16;
    cfg.serie = u"P"_s;
    cfg.anio = u"/2026"_s;
    cfg.cantidadCaracteresNumeroFactura = 4;
    cfg.posiciones = {1, 2, 3};
    enLaLinea = nullptr;
    lineasAbiertas = 0;
    mensajes_ = std::make_unique<MensajesGrabados>();
    for (const char *sql :
         {"INSERT INTO tercero (codigo, nombre, tipo) VALUES (10, 'Suministros Levante', "
          "'Proveedor'), (2, 'Talleres Ruiz', 'Cliente')",
          "INSERT INTO material (codigo, nombre, codigomarca, codigomodelo, codigofamilia, stock, "
          "preciocompra, precioventa, porcentajebeneficio, fechamodprecio) VALUES "
          "(1, 'Tóner', 1, 1, 1, 5, 6, 7.5, 25, '2020-01-02 03:04:05'), "
          "(2, 'Papel', 1, 1, 1, 3, 2, 3, 50, '2020-01-02 03:04:05')"})
        VERIFICAR_BD(bd_.conexion().ejecutar(QString::fromUtf8(sql)), bd_.conexion());
}

void TstLineasProveedor::cleanup()
{
    quitarRechazos();
    enLaLinea = nullptr;
    presentacionVistaPrevia() = nullptr;
    mensajes_.reset();
}

QString TstLineasProveedor::texto(const QString &sql, const Parametros &p)
{
    TablaResultado t;
    if (!bd_.conexion().consultar(sql, p, t) || t.filas() == 0 || t.columna(0).esNulo(0))
        return u"(nulo)"_s;
    return t.columna(0).comoTexto(0);
}

double TstLineasProveedor::real(const QString &sql, const Parametros &p)
{
    TablaResultado t;
    if (!bd_.conexion().consultar(sql, p, t) || t.filas() == 0 || t.columna(0).esNulo(0))
        return -999;
    return t.columna(0).comoReal(0);
}

double TstLineasProveedor::stock(qint64 articulo)
{
    return real(u"SELECT stock FROM material WHERE codigo = :p"_s, {{u"p"_s, articulo}});
}

void TstLineasProveedor::comprobarLibro()
{
    for (const qint64 a : {1, 2}) {
        const double lineas = real(u"SELECT COALESCE(SUM(cantidad), 0) FROM (SELECT "
                                   "codigomaterial, cantidad FROM albaranproveedordetalle UNION "
                                   "ALL SELECT codigomaterial, cantidad FROM "
                                   "facturaproveedordetalle) l WHERE codigomaterial = :p"_s,
                                   {{u"p"_s, a}});
        QVERIFY2(stock(a) == stockInicial[a] + lineas,
                 qPrintable(u"Artículo %1: stock %2, inicial %3 y %4 en líneas"_s.arg(a)
                                    .arg(stock(a))
                                    .arg(stockInicial[a])
                                    .arg(lineas)));
    }
}

std::unique_ptr<QDialog> TstLineasProveedor::documento(const Tipo &t, TformGDocumento *&vista)
{
    auto dialogo = crearVistaEdicion(t.documento, {}, nullptr);
    vista = qobject_cast<TformGDocumento *>(dialogo.get());
    if (!vista)
        return dialogo;
    linea(vista, u"codigoproveedor"_s)->setText(u"10"_s);
    vista->txtTerceroExit();
    if (!t.factura)
        linea(vista, u"numero"_s)->setText(u"A-1"_s);
    if (!vista->validarCabecera())
        vista = nullptr;
    return dialogo;
}

bool TstLineasProveedor::anadirLinea(TformGDocumento &vista, qint64 articulo, double cantidad,
                                     double precio)
{
    bool guardada = false;
    enLaLinea = [&](TformGLineaArticulo &l) {
        linea(&l, u"codigomaterial"_s)->setText(QString::number(articulo));
        l.txtCodigoMaterialExit();
        linea(&l, u"cantidad"_s)->setText(QString::number(cantidad));
        linea(&l, u"precio"_s)->setText(QString::number(precio));
        l.calcularImporte();
        guardada = l.BAceptarClick();
    };
    vista.anadirLinea();
    enLaLinea = nullptr;
    return guardada;
}

QString TstLineasProveedor::instantanea(const Tipo &t)
{
    QString s = texto(u"SELECT GROUP_CONCAT(CONCAT_WS(',', codigo, codigomaterial, cantidad, "
                      "precio, importe) ORDER BY codigo SEPARATOR ';') FROM "_s
                      + t.tablaLineas)
            + u" # "_s
            + texto(u"SELECT GROUP_CONCAT(CONCAT_WS(',', codigo, stock, preciocompra, "
                    "precioventa, fechamodprecio) ORDER BY codigo SEPARATOR ';') FROM material"_s);
    if (t.factura)
        s += u" # "_s
                + texto(u"SELECT GROUP_CONCAT(CONCAT_WS(',', baseimponible, importeiva, "
                        "importedescuento, importetotal)) FROM facturaproveedor"_s);
    return s;
}

QString TstLineasProveedor::filaSalvo(const QString &tabla, qint64 codigo, const QString &salvo)
{
    TablaResultado t;
    if (!bd_.conexion().consultar(u"SELECT * FROM "_s + tabla + u" WHERE codigo = :p"_s,
                                  {{u"p"_s, codigo}}, t)
        || t.filas() == 0)
        return {};
    QStringList valores;
    for (int i = 0; i < t.columnas(); ++i) {
        if (t.columna(i).nombre().compare(salvo, Qt::CaseInsensitive) != 0)
            valores << t.columna(i).nombre() + u'='
                            + (t.columna(i).esNulo(0) ? u"NULL"_s : t.columna(i).comoTexto(0));
    }
    return valores.join(u", "_s);
}

void TstLineasProveedor::rechazarCantidad666(const Tipo &t)
{
    for (const char *suceso : {"INSERT", "UPDATE"}) {
        const QString sql
                = u"CREATE TRIGGER prueba_%1 BEFORE %2 ON %3 FOR EACH ROW IF "
                  "NEW.cantidad = 666 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT "
                  "= 'Cantidad rechazada'; END IF"_s.arg(QString::fromUtf8(suceso).toLower(),
                                                         QString::fromUtf8(suceso), t.tablaLineas);
        VERIFICAR_BD(bd_.conexion().ejecutar(sql), bd_.conexion());
    }
}

void TstLineasProveedor::bloquearArticulo(qint64 articulo)
{
    VERIFICAR_BD(bd_.conexion().ejecutar(
                         u"CREATE TRIGGER prueba_material BEFORE UPDATE ON material FOR EACH ROW "
                         "IF NEW.codigo = %1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                         "'Artículo bloqueado'; END IF"_s.arg(articulo)),
                 bd_.conexion());
}

void TstLineasProveedor::quitarRechazos()
{
    for (const char *nombre : {"prueba_insert", "prueba_update", "prueba_material"})
        VERIFICAR_BD(
                bd_.conexion().ejecutar(u"DROP TRIGGER IF EXISTS "_s + QString::fromUtf8(nombre)),
                bd_.conexion());
}

void TstLineasProveedor::libroDeStock_data()
{
    QTest::addColumn<QString>("tipo");
    // Each step: "[cancelar] action [!refusal] => stock of A|stock of B" after it. Actions:
    // "nueva A 10" (a new line of 10 × A), "cantidad 12", "artículo B" (of the current line),
    // "borrar". "cancelar": typed, then "&Cancelar" (for "borrar": No to the question).
    // "!línea": the server refuses to store a line of 666 units; "!stock": it refuses to
    // change the article the line holds afterwards. The first "Aceptar" is refused, the
    // refusal is taken away and a second one stores.
    QTest::addColumn<QStringList>("pasos");
    const QList<std::pair<const char *, QStringList>> guiones {
            {"alta, cambio, otro artículo y borrado",
             {u"nueva A 10 => 15|3"_s, u"cantidad 12 => 17|3"_s, u"artículo B => 5|15"_s,
              u"borrar => 5|3"_s}},
            {"menos unidades", {u"nueva A 10 => 15|3"_s, u"cantidad 4 => 9|3"_s}},
            {"línea rechazada",
             {u"nueva A 666 !línea => 671|3"_s, u"cantidad 12 => 17|3"_s,
              u"cantidad 666 !línea => 671|3"_s, u"nueva B 666 !línea => 671|669"_s}},
            {"stock rechazado",
             {u"nueva A 10 !stock => 15|3"_s, u"artículo B !stock => 5|13"_s,
              u"cantidad 3 !stock => 5|6"_s, u"borrar !stock => 5|3"_s}},
            {"cancelado",
             {u"cancelar nueva A 10 => 5|3"_s, u"nueva A 10 => 15|3"_s,
              u"cancelar cantidad 2 => 15|3"_s, u"cancelar artículo B => 15|3"_s,
              u"cancelar borrar => 15|3"_s}},
    };
    for (const QString &tipo : {u"albarán"_s, u"factura"_s}) {
        for (const auto &[nombre, pasos] : guiones)
            QTest::addRow("%s: %s", qPrintable(tipo), nombre) << tipo << pasos;
    }
}

// After every change, whatever happened to it, each article's stock is its starting stock plus
// the quantities of the note and invoice lines stored for it; an invoice's stored base is the
// sum of its lines; the grid shows the stored lines.
void TstLineasProveedor::libroDeStock()
{
    QFETCH(QString, tipo);
    QFETCH(QStringList, pasos);
    const Tipo t = tipoDe(tipo);
    TformGDocumento *vista = nullptr;
    const auto dialogo = documento(t, vista);
    QVERIFY(vista);
    const qint64 codigo = vista->registro().codigo();
    qint64 articulo = 0;
    const Parametros p {{u"p"_s, codigo}};
    // What holds after every step.
    const auto comprobar = [&](const QString &paso) {
        const QString esperado = paso.section(u" => "_s, 1);
        QCOMPARE(QString::number(stock(1)) + u'|' + QString::number(stock(2)), esperado);
        comprobarLibro();
        if (QTest::currentTestFailed())
            return;
        const double filas = real(u"SELECT COUNT(*) FROM "_s + t.tablaLineas + u" WHERE "_s
                                          + t.columnaPadre + u" = :p"_s,
                                  p);
        QCOMPARE(double(vista->panelLineas()->lineas().filas()), filas);
        if (t.factura)
            QCOMPARE(real(u"SELECT baseimponible FROM facturaproveedor WHERE codigo = :p"_s, p),
                     real(u"SELECT COALESCE(SUM(importe), 0) FROM facturaproveedordetalle WHERE "
                          "codigofactura = :p"_s,
                          p));
    };
    for (int i = 0; i < pasos.size(); ++i) {
        ejecutarPaso(*vista, t, pasos[i], 20 + i, articulo);
        if (!QTest::currentTestFailed())
            comprobar(pasos[i]);
        if (QTest::currentTestFailed()) {
            qWarning("En el paso: %s", qPrintable(pasos[i]));
            return;
        }
    }
}

void TstLineasProveedor::ejecutarPaso(TformGDocumento &vista, const Tipo &t, const QString &paso,
                                      double precio, qint64 &articulo)
{
    QStringList accion = paso.section(u" => "_s, 0, 0).split(u' ');
    const bool cancelar = accion.first() == u"cancelar"_s;
    if (cancelar)
        accion.removeFirst();
    QString rechazo;
    if (accion.last().startsWith(u'!'))
        rechazo = accion.takeLast();
    const QString verbo = accion.first();
    mensajes_->limpiar();
    lineasAbiertas = 0;
    PanelLineas *panel = vista.panelLineas();
    panel->rejilla()->irAFila(int(panel->lineas().filas()) - 1);

    // The article the line holds once the step is done.
    const qint64 destino = verbo == u"nueva"_s || verbo == u"artículo"_s
            ? codigoArticulo(accion.at(1))
            : articulo;
    const auto ponerRechazo = [&] {
        if (rechazo == u"!línea"_s)
            rechazarCantidad666(t);
        else if (rechazo == u"!stock"_s)
            bloquearArticulo(destino);
    };
    const QString motivo
            = rechazo == u"!línea"_s ? u"Cantidad rechazada"_s : u"Artículo bloqueado"_s;
    const auto avisado = [&] {
        QStringList textos;
        for (const MensajesGrabados::Registro &r : mensajes_->registros())
            textos << r.texto;
        return textos.join(u'\n').contains(motivo);
    };

    if (verbo == u"borrar"_s) {
        const QString pregunta = u"¿Está seguro que desea eliminar el concepto ["_s
                + nombreArticulo(articulo) + u"] de la "_s + t.nombre + u'?';
        const double antes = panel->lineas().filas();
        if (!rechazo.isEmpty()) {
            ponerRechazo();
            const QString estado = instantanea(t);
            mensajes_->responder(true);
            vista.eliminarLinea();
            QCOMPARE(instantanea(t), estado);
            QVERIFY(avisado());
            QCOMPARE(double(panel->lineas().filas()), antes);
            quitarRechazos();
            mensajes_->limpiar();
        }
        mensajes_->responder(!cancelar);
        vista.eliminarLinea();
        QCOMPARE(mensajes_->textos(Mensajes::Tipo::PreguntaSiNo), QStringList {pregunta});
        QCOMPARE(mensajes_->registros().size(), 1);
        QCOMPARE(double(panel->lineas().filas()), cancelar ? antes : antes - 1);
        return;
    }

    const bool nueva = verbo == u"nueva"_s;
    bool guardada = false;
    enLaLinea = [&](TformGLineaArticulo &l) {
        if (verbo != u"cantidad"_s) {
            linea(&l, u"codigomaterial"_s)->setText(QString::number(destino));
            l.txtCodigoMaterialExit();
        }
        if (verbo != u"artículo"_s)
            linea(&l, u"cantidad"_s)->setText(accion.at(verbo == u"nueva"_s ? 2 : 1));
        linea(&l, u"precio"_s)->setText(QString::number(precio));
        l.calcularImporte();
        l.casillaPrecio()->setChecked(true);
        const QString cantidad = linea(&l, u"cantidad"_s)->text();
        if (cancelar) {
            l.BCancelarClick();
            return;
        }
        if (!rechazo.isEmpty()) {
            ponerRechazo();
            const QString estado = instantanea(t);
            QVERIFY(!l.BAceptarClick());
            // Still open, with what was typed, and nothing of it stored.
            QVERIFY(l.isVisible());
            QCOMPARE(l.registro().estado(),
                     nueva ? Registro::Estado::Insertar : Registro::Estado::Editar);
            if (nueva)
                QCOMPARE(l.registro().codigo(), qint64(0));
            QCOMPARE(linea(&l, u"codigomaterial"_s)->text(), QString::number(destino));
            QCOMPARE(linea(&l, u"cantidad"_s)->text(), cantidad);
            QCOMPARE(linea(&l, u"precio"_s)->text(), QString::number(precio));
            QCOMPARE(instantanea(t), estado);
            QVERIFY2(avisado(), qPrintable(mensajes_->textos(Mensajes::Tipo::Error).join(u'\n')));
            quitarRechazos();
            mensajes_->limpiar();
        }
        guardada = l.BAceptarClick();
    };
    if (nueva)
        vista.anadirLinea();
    else
        vista.modificarLinea();
    enLaLinea = nullptr;
    QCOMPARE(lineasAbiertas, 1);
    QCOMPARE(mensajes_->registros(), QList<MensajesGrabados::Registro>());
    QCOMPARE(guardada, !cancelar);
    if (cancelar)
        return;
    articulo = destino;
    // The price typed is the article's cost now.
    QCOMPARE(real(u"SELECT preciocompra FROM material WHERE codigo = :p"_s, {{u"p"_s, articulo}}),
             precio);
}

void TstLineasProveedor::otroPuestoCambiaLaLinea_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("alli"); // what the other workstation stores meanwhile
    QTest::addColumn<QString>("aqui"); // what is typed here
    QTest::addColumn<int>("respuesta"); // to the question about the other's change; -1: none
    QTest::addColumn<bool>("guardada");
    QTest::addColumn<QString>("almacenada"); // article × quantity stored afterwards
    QTest::addColumn<QString>("stocks");
    for (const QString &tipo : {u"albarán"_s, u"factura"_s}) {
        const QByteArray n = tipo.toUtf8();
        // The line, 10 × A, stored before: A 15, B 3.
        QTest::addRow("%s: cantidad en los dos, se guarda", n.data())
                << tipo << u"cantidad 7"_s << u"cantidad 12"_s << 1 << true << u"1×12"_s
                << u"17|3"_s;
        QTest::addRow("%s: cantidad en los dos, no se guarda", n.data())
                << tipo << u"cantidad 7"_s << u"cantidad 12"_s << 0 << false << u"1×7"_s
                << u"12|3"_s;
        QTest::addRow("%s: cantidad allí, precio aquí", n.data())
                << tipo << u"cantidad 7"_s << u"precio 30"_s << -1 << true << u"1×7"_s << u"12|3"_s;
        QTest::addRow("%s: artículo allí, cantidad aquí", n.data())
                << tipo << u"artículo B"_s << u"cantidad 12"_s << -1 << true << u"2×12"_s
                << u"5|15"_s;
        QTest::addRow("%s: borrada allí", n.data())
                << tipo << u"borrada"_s << u"cantidad 12"_s << -1 << false << QString() << u"5|3"_s;
    }
}

// Another workstation changes the line (and the stock with it) between this window opening it
// and accepting it: the stock this one moves is reckoned from what is stored, so the ledger
// still holds whatever ends up stored.
void TstLineasProveedor::otroPuestoCambiaLaLinea()
{
    QFETCH(QString, tipo);
    QFETCH(QString, alli);
    QFETCH(QString, aqui);
    QFETCH(int, respuesta);
    QFETCH(bool, guardada);
    QFETCH(QString, almacenada);
    QFETCH(QString, stocks);
    const Tipo t = tipoDe(tipo);
    TformGDocumento *vista = nullptr;
    const auto dialogo = documento(t, vista);
    QVERIFY(vista);
    QVERIFY(anadirLinea(*vista, 1, 10, 8));
    QCOMPARE(stock(1), 15.0);
    const auto codigoLinea = qint64(real(u"SELECT MAX(codigo) FROM "_s + t.tablaLineas));
    Conexion otra;
    VERIFICAR_BD(otra.conectar(bd_.parametros()), otra);
    const Parametros p {{u"p"_s, codigoLinea}};
    QStringList cambios;
    if (alli == u"cantidad 7"_s)
        cambios << u"UPDATE %1 SET cantidad = 7 WHERE codigo = :p"_s
                << u"UPDATE material SET stock = stock - 3 WHERE codigo = 1"_s;
    else if (alli == u"artículo B"_s)
        cambios << u"UPDATE %1 SET codigomaterial = 2 WHERE codigo = :p"_s
                << u"UPDATE material SET stock = stock - 10 WHERE codigo = 1"_s
                << u"UPDATE material SET stock = stock + 10 WHERE codigo = 2"_s;
    else
        cambios << u"DELETE FROM %1 WHERE codigo = :p"_s
                << u"UPDATE material SET stock = stock - 10 WHERE codigo = 1"_s;

    bool aceptada = false;
    vista->panelLineas()->rejilla()->irAFila(0);
    enLaLinea = [&](TformGLineaArticulo &l) {
        // The line is on screen as it was read; the other workstation stores its change now.
        VERIFICAR_BD(otra.iniciarTransaccion(), otra);
        for (const QString &sql : cambios)
            VERIFICAR_BD(otra.ejecutar(QString(sql).replace(u"%1"_s, t.tablaLineas), p), otra);
        VERIFICAR_BD(otra.confirmarTransaccion(), otra);
        const QStringList partes = aqui.split(u' ');
        linea(&l, partes[0])->setText(partes[1]);
        l.calcularImporte();
        if (respuesta >= 0)
            mensajes_->responder(respuesta == 1);
        aceptada = l.BAceptarClick();
    };
    vista->modificarLinea();
    QCOMPARE(lineasAbiertas, 2);
    QCOMPARE(aceptada, guardada);
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::PreguntaSiNo),
             respuesta < 0 ? QStringList()
                           : QStringList {u"Otro puesto ha modificado este registro mientras lo "
                                          "editaba (campo: Cantidad, valor actual: 7). ¿Desea "
                                          "guardar sus cambios de todas formas?"_s});
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
             alli == u"borrada"_s ? QStringList {u"El registro seleccionado ya no existe."_s}
                                  : QStringList());
    comprobarLibro();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(texto(u"SELECT GROUP_CONCAT(CONCAT(codigomaterial, '×', cantidad)) FROM "_s
                   + t.tablaLineas),
             almacenada.isEmpty() ? u"(nulo)"_s : almacenada);
    QCOMPARE(QString::number(stock(1)) + u'|' + QString::number(stock(2)), stocks);
}

void TstLineasProveedor::facturaBorradaDesdeLista_data()
{
    QTest::addColumn<bool>("desestocar");
    QTest::addColumn<QString>("stock"); // of articles 1 and 2 afterwards
    QTest::newRow("sí") << true << u"5|3"_s;
    QTest::newRow("no") << false << u"15|7"_s;
}

// A supplier invoice deleted from its list takes what it brought in out of stock only when the
// user says so; its lines go either way. A line without article and a vanished article move
// nothing.
void TstLineasProveedor::facturaBorradaDesdeLista()
{
    QFETCH(bool, desestocar);
    QFETCH(QString, stock);
    for (const char *sql :
         {"UPDATE material SET stock = stock + 10 WHERE codigo = 1",
          "UPDATE material SET stock = stock + 4 WHERE codigo = 2",
          "INSERT INTO facturaproveedor (codigo, numero, codigoproveedor, fecha) VALUES "
          "(1, 'F-1', 10, NOW()), (2, 'F-2', 10, NOW())",
          "INSERT INTO facturaproveedordetalle (codigofactura, codigomaterial, cantidad) VALUES "
          "(1, 1, 6), (1, 1, 4), (1, 2, 4), (1, NULL, 9), (1, 99, 2), (2, NULL, 1)"})
        VERIFICAR_BD(bd_.conexion().ejecutar(QString::fromUtf8(sql)), bd_.conexion());
    TformLista lista(*buscarLista(u"TformFacturaProveedor"));
    QVERIFY(lista.localizar(1));
    mensajes_->responder(true);
    mensajes_->responder(desestocar);
    lista.ActEliminarExecute();
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::PreguntaSiNo),
             (QStringList {u"¿Está seguro que desea eliminar la Factura de proveedor: F-1?"_s,
                           u"¿Desea desestocar los materiales de la factura (si los tiene)?"_s}));
    QCOMPARE(texto(u"SELECT GROUP_CONCAT(stock ORDER BY codigo SEPARATOR '|') FROM material"_s),
             stock);
    QCOMPARE(texto(u"SELECT GROUP_CONCAT(codigofactura) FROM facturaproveedordetalle"_s), u"2"_s);
    QCOMPARE(texto(u"SELECT GROUP_CONCAT(codigo) FROM facturaproveedor"_s), u"2"_s);
}

void TstLineasProveedor::precioDeCoste_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("marcar"); // the box that makes the price the article's cost
    QTest::addColumn<double>("coste"); // the article's cost before
    QTest::addColumn<double>("precioCompra");
    QTest::addColumn<double>("precioVenta");
    QTest::addColumn<bool>("fechaCambia");
    for (const QString &tipo : {u"albarán"_s, u"factura"_s}) {
        const QByteArray n = tipo.toUtf8();
        // A line at 8 of article A (cost 6, sale 7.5, margin 25 %).
        QTest::addRow("%s: marcada", n.data()) << tipo << true << 6.0 << 8.0 << 10.0 << true;
        QTest::addRow("%s: sin marcar", n.data()) << tipo << false << 6.0 << 6.0 << 7.5 << false;
        QTest::addRow("%s: el mismo coste", n.data()) << tipo << true << 8.0 << 8.0 << 7.5 << false;
    }
}

// The line's price becomes the article's cost, its sale price follows the margin and the date
// of the change is stamped, only when the box is ticked and the cost is another.
void TstLineasProveedor::precioDeCoste()
{
    QFETCH(QString, tipo);
    QFETCH(bool, marcar);
    QFETCH(double, coste);
    QFETCH(double, precioCompra);
    QFETCH(double, precioVenta);
    QFETCH(bool, fechaCambia);
    const Tipo t = tipoDe(tipo);
    VERIFICAR_BD(
            bd_.conexion().ejecutar(u"UPDATE material SET preciocompra = :p WHERE codigo = 1"_s,
                                    {{u"p"_s, coste}}),
            bd_.conexion());
    TformGDocumento *vista = nullptr;
    const auto dialogo = documento(t, vista);
    QVERIFY(vista);
    bool guardada = false;
    enLaLinea = [&](TformGLineaArticulo &l) {
        // The note's box comes ticked, the invoice's not.
        QCOMPARE(l.casillaPrecio()->isChecked(), !t.factura);
        l.casillaPrecio()->setChecked(marcar);
        linea(&l, u"codigomaterial"_s)->setText(u"1"_s);
        l.txtCodigoMaterialExit();
        // The article's cost is the price proposed.
        QCOMPARE(linea(&l, u"precio"_s)->text(), QString::number(coste));
        linea(&l, u"cantidad"_s)->setText(u"2"_s);
        linea(&l, u"precio"_s)->setText(u"8"_s);
        l.calcularImporte();
        guardada = l.BAceptarClick();
    };
    const QDateTime antes = QDateTime::currentDateTime();
    vista->anadirLinea();
    QVERIFY(guardada);
    QCOMPARE(mensajes_->registros(), QList<MensajesGrabados::Registro>());
    TablaResultado a;
    VERIFICAR_BD(bd_.conexion().consultar(u"SELECT preciocompra, precioventa, fechamodprecio, "
                                          "stock FROM material WHERE codigo = 1"_s,
                                          a),
                 bd_.conexion());
    QCOMPARE(a.columna(0).comoReal(0), precioCompra);
    QCOMPARE(a.columna(1).comoReal(0), precioVenta);
    const QDateTime fecha = a.columna(2).valor(0).toDateTime();
    if (fechaCambia)
        QVERIFY2(std::abs(antes.secsTo(fecha)) <= 60, qPrintable(fecha.toString(Qt::ISODate)));
    else
        QCOMPARE(fecha, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    QCOMPARE(a.columna(3).comoReal(0), 7.0);
}

void TstLineasProveedor::importeDeLineaDeAlbaran_data()
{
    QTest::addColumn<QString>("campo");
    QTest::newRow("cantidad") << u"cantidad"_s;
    QTest::newRow("precio") << u"precio"_s;
    QTest::newRow("descuento") << u"porcentajedto"_s;
    QTest::newRow("importe") << u"importe"_s;
}

// Leaving quantity, price, discount or the amount itself of a note's line reckons the amount
// again: 3 × 10 less 10 % is 27, whatever was typed as amount.
void TstLineasProveedor::importeDeLineaDeAlbaran()
{
    QFETCH(QString, campo);
    TformGDocumento *vista = nullptr;
    const auto dialogo = documento(tipoDe(u"albarán"_s), vista);
    QVERIFY(vista);
    bool guardada = false;
    enLaLinea = [&](TformGLineaArticulo &l) {
        linea(&l, u"codigomaterial"_s)->setText(u"1"_s);
        l.txtCodigoMaterialExit();
        linea(&l, u"cantidad"_s)->setText(u"3"_s);
        linea(&l, u"precio"_s)->setText(u"10"_s);
        linea(&l, u"porcentajedto"_s)->setText(u"10"_s);
        linea(&l, u"importe"_s)->setText(u"50"_s);
        TformGBase::Campo *c = l.campo(campo);
        QVERIFY(c && c->alSalir);
        c->alSalir();
        QCOMPARE(linea(&l, u"importe"_s)->text(), u"27"_s);
        guardada = l.BAceptarClick();
    };
    vista->anadirLinea();
    QVERIFY(guardada);
    QCOMPARE(texto(u"SELECT CONCAT_WS('|', cantidad, precio, porcentajedto, importe) FROM "
                   "albaranproveedordetalle"_s),
             u"3|10|10|27"_s);
}

// The invoice's totals are stored with each line, on the percentages the header holds when the
// line is stored (the discount typed just before goes with it), and stay when the window is
// cancelled: 100 + 50 with 16 % VAT and 10 % discount.
void TstLineasProveedor::totalesDeFactura()
{
    TformGDocumento *vista = nullptr;
    const auto dialogo = documento(tipoDe(u"factura"_s), vista);
    QVERIFY(vista);
    const qint64 factura = vista->registro().codigo();
    QCOMPARE(linea(vista, u"porcentajeiva"_s)->text(), u"16"_s);
    linea(vista, u"porcentajedescuento"_s)->setText(u"10"_s);
    vista->calcularFormulas();
    QVERIFY(anadirLinea(*vista, 1, 1, 100));
    QVERIFY(anadirLinea(*vista, 2, 1, 50));
    QCOMPARE(linea(vista, u"importetotal"_s)->text(), u"159,00 €"_s);
    vista->BCancelarClick();
    QCOMPARE(mensajes_->registros(), QList<MensajesGrabados::Registro>());
    QCOMPARE(texto(u"SELECT CONCAT_WS('|', porcentajeiva, porcentajedescuento, baseimponible, "
                   "importeiva, importedescuento, importetotal) FROM facturaproveedor WHERE "
                   "codigo = :p"_s,
                   {{u"p"_s, factura}}),
             u"16|10|150|24|15|159"_s);
}

// Lines that cannot be read say nothing of the amounts: the header keeps those it holds, with
// no change to store.
void TstLineasProveedor::totalesSinLineasLeidas()
{
    TformGDocumento *vista = nullptr;
    const auto dialogo = documento(tipoDe(u"factura"_s), vista);
    QVERIFY(vista);
    const qint64 factura = vista->registro().codigo();
    QVERIFY(anadirLinea(*vista, 1, 1, 100));
    QCOMPARE(linea(vista, u"importetotal"_s)->text(), u"116,00 €"_s);
    VERIFICAR_BD(bd_.conexion().ejecutar(u"RENAME TABLE facturaproveedordetalle TO "
                                         "facturaproveedordetalle_fuera"_s),
                 bd_.conexion());
    vista->refrescarLineas();
    VERIFICAR_BD(bd_.conexion().ejecutar(u"RENAME TABLE facturaproveedordetalle_fuera TO "
                                         "facturaproveedordetalle"_s),
                 bd_.conexion());
    QCOMPARE(mensajes_->registros().size(), 1);
    QCOMPARE(mensajes_->registros().first().tipo, MensajesGrabados::Tipo::Error);
    QCOMPARE(linea(vista, u"importetotal"_s)->text(), u"116,00 €"_s);
    QCOMPARE(vista->registro().real(u"baseimponible"), 100.0);
    QVERIFY(!vista->registro().modificado(u"baseimponible"));
    QVERIFY(!vista->registro().modificado(u"importetotal"));
    QVERIFY(vista->BAceptarClick());
    QCOMPARE(texto(u"SELECT CONCAT_WS('|', baseimponible, importetotal) FROM facturaproveedor "
                   "WHERE codigo = :p"_s,
                   {{u"p"_s, factura}}),
             u"100|116"_s);
}

void TstLineasProveedor::articuloDesconocido_data()
{
    QTest::addColumn<QString>("tipo");
    // Price, concept, quantity and amount once the code names no article.
    QTest::addColumn<QStringList>("linea");
    // The invoice's line starts again; the note's keeps what it had.
    QTest::newRow("factura") << u"factura"_s << QStringList {u"0"_s, QString(), u"1"_s, u"0"_s};
    QTest::newRow("albarán") << u"albarán"_s << QStringList {u"6"_s, QString(), u"5"_s, u"30"_s};
}

// A code that names no article clears the article's data, and the line cannot be accepted
// until it names one.
void TstLineasProveedor::articuloDesconocido()
{
    QFETCH(QString, tipo);
    QFETCH(QStringList, linea);
    const Tipo t = tipoDe(tipo);
    TformGDocumento *vista = nullptr;
    const auto dialogo = documento(t, vista);
    QVERIFY(vista);
    bool rechazada = false;
    enLaLinea = [&](TformGLineaArticulo &l) {
        QLineEdit *concepto = ::linea(&l, u"concepto"_s);
        ::linea(&l, u"codigomaterial"_s)->setText(u"1"_s);
        l.txtCodigoMaterialExit();
        if (concepto)
            QCOMPARE(concepto->text(), u"Tóner"_s);
        ::linea(&l, u"cantidad"_s)->setText(u"5"_s);
        l.calcularImporte();
        QCOMPARE(::linea(&l, u"importe"_s)->text(), u"30"_s);
        QCOMPARE(l.etiqueta(u"lblStock"_s)->text(), u"5"_s);

        ::linea(&l, u"codigomaterial"_s)->setText(u"999"_s);
        l.txtCodigoMaterialExit();
        QCOMPARE(::linea(&l, u"precio"_s)->text(), linea[0]);
        if (concepto)
            QCOMPARE(concepto->text(), linea[1]);
        QCOMPARE(::linea(&l, u"cantidad"_s)->text(), linea[2]);
        QCOMPARE(::linea(&l, u"importe"_s)->text(), linea[3]);
        QVERIFY(l.etiqueta(u"lblMaterial"_s)->text().isEmpty());
        QVERIFY(l.etiqueta(u"lblStock"_s)->text().isEmpty());
        rechazada = !l.BAceptarClick();
        QVERIFY(l.isVisible());
    };
    vista->anadirLinea();
    QVERIFY(rechazada);
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Informacion),
             QStringList {u"Debe introducir un código de artículo existente."_s});
    QCOMPARE(real(u"SELECT COUNT(*) FROM "_s + t.tablaLineas), 0.0);
    QCOMPARE(stock(1), 5.0);
}

// A supplier invoice stored without number takes the next of the counter kept for the table
// alone, composed with the "Serie" setting; the customer series' counters are left alone, and
// a number typed or drawn already is kept.
void TstLineasProveedor::numeroDeFactura()
{
    VERIFICAR_BD(bd_.conexion().ejecutar(u"INSERT INTO contador (tabla, serie, contador) VALUES "
                                         "('factura', 'A', 7), ('factura', 'B', 3)"_s),
                 bd_.conexion());
    const auto contadores = [&] {
        return texto(u"SELECT GROUP_CONCAT(CONCAT(serie, '=', contador) ORDER BY serie) FROM "
                     "contador WHERE tabla = 'factura'"_s);
    };
    const Tipo t = tipoDe(u"factura"_s);
    TformGDocumento *primera = nullptr;
    const auto d1 = documento(t, primera);
    QVERIFY(primera);
    QCOMPARE(linea(primera, u"numero"_s)->text(), u"0001P/2026"_s);
    QCOMPARE(texto(u"SELECT numero FROM facturaproveedor WHERE codigo = :p"_s,
                   {{u"p"_s, primera->registro().codigo()}}),
             u"0001P/2026"_s);
    QCOMPARE(contadores(), u"=1,A=7,B=3"_s);
    QVERIFY(primera->validarCabecera());
    QCOMPARE(linea(primera, u"numero"_s)->text(), u"0001P/2026"_s);

    TformGDocumento *segunda = nullptr;
    const auto d2 = documento(t, segunda);
    QVERIFY(segunda);
    QCOMPARE(linea(segunda, u"numero"_s)->text(), u"0002P/2026"_s);

    const auto d3 = crearVistaEdicion(t.documento, {}, nullptr);
    auto *tercera = qobject_cast<TformGDocumento *>(d3.get());
    linea(tercera, u"codigoproveedor"_s)->setText(u"10"_s);
    linea(tercera, u"numero"_s)->setText(u"FP-77"_s);
    QVERIFY(tercera->validarCabecera());
    QCOMPARE(texto(u"SELECT GROUP_CONCAT(numero ORDER BY codigo) FROM facturaproveedor"_s),
             u"0001P/2026,0002P/2026,FP-77"_s);
    QCOMPARE(contadores(), u"=2,A=7,B=3"_s);
    QCOMPARE(mensajes_->registros(), QList<MensajesGrabados::Registro>());
}

void TstLineasProveedor::proveedorPorDefecto_data()
{
    QTest::addColumn<qint64>("proveedor");
    QTest::addColumn<QString>("aviso");
    QTest::addColumn<int>("lineas");
    QTest::newRow("existe") << qint64(10) << QString() << 1;
    QTest::newRow("no existe") << qint64(999) << u"El proveedor seleccionado no existe."_s << 0;
}

// With "Crear factura automáticamente", a new invoice of the default supplier is stored and its
// first line opened as soon as it shows; a default supplier that does not exist is told and
// nothing is stored or opened.
void TstLineasProveedor::proveedorPorDefecto()
{
    QFETCH(qint64, proveedor);
    QFETCH(QString, aviso);
    QFETCH(int, lineas);
    datosConfiguracion().codigoProveedorDefectoFacturas = proveedor;
    datosConfiguracion().crearFacturaAutomaticamente = true;
    const auto dialogo = crearVistaEdicion(u"TformGFacturaProveedor"_s, {}, nullptr);
    auto *vista = qobject_cast<TformGFacturaProveedor *>(dialogo.get());
    QVERIFY(vista);
    QCOMPARE(linea(vista, u"codigoproveedor"_s)->text(), QString::number(proveedor));
    vista->show();
    QTRY_COMPARE(lineasAbiertas + mensajes_->registros().size(), 1);
    QCOMPARE(lineasAbiertas, lineas);
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
             aviso.isEmpty() ? QStringList() : QStringList {aviso});
    QCOMPARE(real(u"SELECT COUNT(*) FROM facturaproveedor"_s), double(lineas));
    QCOMPARE(real(u"SELECT COUNT(*) FROM facturaproveedordetalle"_s), 0.0);
    vista->BCancelarClick();
}

// "Pago" opens a new payment filled from the invoice: its supplier (named), what it has paid,
// "Factura" and its number, today. Accepted as it comes, it is stored; the invoice is not
// touched.
void TstLineasProveedor::pago()
{
    TformGDocumento *nueva = nullptr;
    const auto d = documento(tipoDe(u"factura"_s), nueva);
    QVERIFY(nueva);
    const qint64 factura = nueva->registro().codigo();
    linea(nueva, u"importecobrado"_s)->setText(u"40"_s);
    QVERIFY(nueva->BAceptarClick());
    const auto ver = crearVistaEdicion(u"TformGFacturaProveedor"_s, {ModoVista::Modificar, factura},
                                       nullptr);
    auto *v = qobject_cast<TformGFacturaProveedor *>(ver.get());
    QVERIFY(v);
    const QString antes = filaSalvo(u"facturaproveedor"_s, factura, {});
    bool visto = false;
    QTimer::singleShot(0, v, [&] {
        auto *pago = qobject_cast<TformGPago *>(QApplication::activeModalWidget());
        if (!pago)
            return;
        visto = true;
        [&] {
            QCOMPARE(pago->modo(), ModoVista::Nuevo);
            QCOMPARE(pago->findChild<QLabel *>(u"lblSelProveedor"_s)->text(),
                     u"Suministros Levante"_s);
            const Registro &r = pago->registro();
            QCOMPARE(r.entero(u"codigoproveedor"), qint64(10));
            QCOMPARE(r.real(u"importe"), 40.0);
            QCOMPARE(r.texto(u"descripcion"), u"Factura 0001P/2026"_s);
            QCOMPARE(r.valor(u"fecha").toDateTime().date(), QDate::currentDate());
            QVERIFY(pago->BAceptarClick());
        }();
        if (pago->isVisible())
            pago->reject();
    });
    v->botonPago()->click();
    QVERIFY(visto);
    QCOMPARE(v->modo(), ModoVista::Modificar);
    QCOMPARE(texto(u"SELECT CONCAT_WS('|', codigoproveedor, importe, descripcion, fecha) FROM "
                   "pago"_s),
             u"10|40|Factura 0001P/2026|"_s + QDate::currentDate().toString(Qt::ISODate));
    QCOMPARE(filaSalvo(u"facturaproveedor"_s, factura, {}), antes);
    QCOMPARE(mensajes_->registros(), QList<MensajesGrabados::Registro>());
}

// The supplier invoice prints its supplier and its own lines, not those of the customer invoice
// that has the same code, and is marked printed. In "zoom", what was typed is not stored: only
// the mark.
void TstLineasProveedor::imprimir()
{
    TformGDocumento *nueva = nullptr;
    const auto d = documento(tipoDe(u"factura"_s), nueva);
    QVERIFY(nueva);
    auto *vista = qobject_cast<TformGFacturaProveedor *>(nueva);
    const qint64 factura = vista->registro().codigo();
    QVERIFY(anadirLinea(*vista, 1, 2, 8));
    QVERIFY(anadirLinea(*vista, 2, 5, 1));
    const Parametros p {{u"p"_s, factura}};
    VERIFICAR_BD(bd_.conexion().ejecutar(u"INSERT INTO factura (codigo, numero, serie, "
                                         "codigocliente, fecha) VALUES (:p, 'C-1', 'A', 2, "
                                         "NOW())"_s,
                                         p),
                 bd_.conexion());
    VERIFICAR_BD(bd_.conexion().ejecutar(u"INSERT INTO facturadetalle (codigofactura, concepto, "
                                         "cantidad, precio, importe) VALUES (:p, 'Reparación de "
                                         "caldera', 1, 90, 90)"_s,
                                         p),
                 bd_.conexion());
    QList<ModeloPaginas> vistas;
    presentacionVistaPrevia() = [&](const ModeloPaginas &m, QWidget *) {
        vistas.append(m);
    };
    QVERIFY(vista->imprimir(false));
    QCOMPARE(vistas.size(), 1);
    const ModeloPaginas &m = vistas.front();
    QVERIFY(muestra(m, u"Suministros Levante"_s));
    QVERIFY(muestra(m, u"Tóner"_s));
    QVERIFY(muestra(m, u"Papel"_s));
    QVERIFY(!muestra(m, u"Reparación de caldera"_s));
    QVERIFY(!muestra(m, u"Talleres Ruiz"_s));
    QCOMPARE(texto(u"SELECT imprimida FROM facturaproveedor WHERE codigo = :p"_s, p), u"S"_s);
    QCOMPARE(mensajes_->registros(), QList<MensajesGrabados::Registro>());

    VERIFICAR_BD(bd_.conexion().ejecutar(u"UPDATE facturaproveedor SET imprimida = 'N'"_s),
                 bd_.conexion());
    const QString antes = filaSalvo(u"facturaproveedor"_s, factura, u"imprimida"_s);
    const auto ver
            = crearVistaEdicion(u"TformGFacturaProveedor"_s, {ModoVista::Zoom, factura}, nullptr);
    auto *zoom = qobject_cast<TformGFacturaProveedor *>(ver.get());
    QVERIFY(zoom);
    linea(zoom, u"observacion"_s)->setText(u"Tecleado en pantalla"_s);
    linea(zoom, u"numero"_s)->setText(u"OTRO"_s);
    QVERIFY(zoom->imprimir(false));
    QCOMPARE(vistas.size(), 2);
    QCOMPARE(texto(u"SELECT imprimida FROM facturaproveedor WHERE codigo = :p"_s, p), u"S"_s);
    QCOMPARE(filaSalvo(u"facturaproveedor"_s, factura, u"imprimida"_s), antes);
}

void TstLineasProveedor::albaranesDesdeLaFactura_data()
{
    QTest::addColumn<ModoVista>("modo");
    QTest::addColumn<bool>("habilitada");
    QTest::newRow("nuevo") << ModoVista::Nuevo << false;
    QTest::newRow("modificar") << ModoVista::Modificar << true;
    QTest::newRow("zoom") << ModoVista::Zoom << false;
}

// The supplier's uninvoiced notes can be looked at from a stored invoice being changed; what
// they received is already in stock, so choosing them copies no line and marks nothing.
void TstLineasProveedor::albaranesDesdeLaFactura()
{
    QFETCH(ModoVista, modo);
    QFETCH(bool, habilitada);
    for (const char *sql :
         {"INSERT INTO albaranproveedor (codigo, numero, codigoproveedor, fecha, facturado) "
          "VALUES (1, 'A-1', 10, '2026-03-01', 'N'), (2, 'A-2', 10, '2026-03-02', 'N')",
          "INSERT INTO albaranproveedordetalle (codigoalbaran, codigomaterial, cantidad, precio, "
          "importe, facturado) VALUES (1, 1, 4, 6, 24, 'N'), (2, 2, 1, 2, 2, 'N')",
          "INSERT INTO facturaproveedor (codigo, numero, codigoproveedor, fecha, porcentajeiva) "
          "VALUES (5, 'F-5', 10, NOW(), 16)"})
        VERIFICAR_BD(bd_.conexion().ejecutar(QString::fromUtf8(sql)), bd_.conexion());
    const auto dialogo
            = crearVistaEdicion(u"TformGFacturaProveedor"_s,
                                {modo, modo == ModoVista::Nuevo ? qint64(0) : qint64(5)}, nullptr);
    auto *vista = qobject_cast<TformGFacturaProveedor *>(dialogo.get());
    QVERIFY(vista);
    QCOMPARE(vista->accionAlbaranes()->isEnabled(), habilitada);
    if (!habilitada)
        return;
    const auto estado = [&]() -> QString {
        return instantanea(tipoDe(u"factura"_s)) + u" # "_s
                + texto(u"SELECT GROUP_CONCAT(CONCAT(a.codigo, a.facturado, d.facturado) ORDER "
                        "BY a.codigo) FROM albaranproveedor a JOIN albaranproveedordetalle d ON "
                        "d.codigoalbaran = a.codigo"_s);
    };
    const QString antes = estado();
    int elegidos = -1;
    bool cerrada = false;
    QTimer::singleShot(0, vista, [&] {
        auto *s = qobject_cast<TFormSeleccionMultiple *>(QApplication::activeModalWidget());
        QVERIFY(s);
        s->ActSeleccionarTodosExecute();
        mensajes_->responder(true);
        s->actInsertarRegistrosExecute();
        elegidos = int(s->seleccionados().size());
        cerrada = !s->isVisible();
        if (!cerrada)
            s->reject();
    });
    vista->accionAlbaranes()->trigger();
    QCOMPARE(elegidos, 2);
    QVERIFY(cerrada);
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::PreguntaAceptarCancelar).size(), 1);
    QCOMPARE(estado(), antes);
    QCOMPARE(vista->panelLineas()->lineas().filas(), 0);
}

void TstLineasProveedor::indicesDeLineas_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("indice");
    QTest::newRow("líneas del albarán") << TformGAlbaranProveedor::definicionDocumento().lineas.sql
                                        << u"albaranproveedordetalle_codigoalbaran"_s;
    QTest::newRow("líneas de la factura")
            << TformGFacturaProveedor::definicionDocumento().lineas.sql
            << u"facturaproveedordetalle_codigofactura"_s;
    QTest::newRow("importes de la factura")
            << u"SELECT importe FROM facturaproveedordetalle WHERE codigofactura = :pCodigo"_s
            << u"facturaproveedordetalle_codigofactura"_s;
}

// The statements that read one document's lines go through the index on the document's code,
// not through every line of every document.
void TstLineasProveedor::indicesDeLineas()
{
    QFETCH(QString, sql);
    QFETCH(QString, indice);
    Conexion &bd = bd_.conexion();
    QStringList valores;
    for (int documento = 1; documento <= 60; ++documento) {
        for (int l = 0; l < 10; ++l)
            valores << u"(%1, %2, 1, 1, 1)"_s.arg(documento).arg(1 + l % 2);
    }
    for (const auto &[tabla, padre] :
         {std::pair {u"albaranproveedordetalle"_s, u"codigoalbaran"_s},
          std::pair {u"facturaproveedordetalle"_s, u"codigofactura"_s}}) {
        VERIFICAR_BD(bd.ejecutar(u"INSERT INTO "_s + tabla + u" ("_s + padre
                                 + u", codigomaterial, cantidad, precio, importe) VALUES "_s
                                 + valores.join(u", "_s)),
                     bd);
        TablaResultado analisis;
        VERIFICAR_BD(bd.consultar(u"ANALYZE TABLE "_s + tabla, analisis), bd);
    }
    TablaResultado plan;
    VERIFICAR_BD(bd.consultar(u"EXPLAIN "_s + sql, {{u"pCodigo"_s, qint64(7)}}, plan), bd);
    const int clave = plan.indice(u"key");
    QVERIFY(clave >= 0);
    QStringList claves;
    for (qsizetype f = 0; f < plan.filas(); ++f)
        claves << (plan.columna(clave).esNulo(f) ? u"(ninguna)"_s : plan.columna(clave).texto(f));
    QVERIFY2(claves.contains(indice), qPrintable(claves.join(u", "_s)));
}

QTEST_MAIN(TstLineasProveedor)
#include "tst_lineasproveedor.moc"
