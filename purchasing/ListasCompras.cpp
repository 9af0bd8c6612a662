/*
 * Registers the purchasing windows with the program's window registry: first the edit views and
 * one dialog under their class names, then one list definition per table. Each list points at its
 * edit view by the same string that view was registered under (vistaEdicion), so the two sets of
 * names have to agree. The three catalogue lists come from one helper that adds a check counting
 * articles before a deletion, while third parties and articles pass their own check functions.
 * Delivery notes and supplier invoices remove their lines first and set how stock is handled on
 * deletion, and the third-party list gets an extra action through its alCrear hook.
 */
#include "ListasCompras.h"

#include "InformeEtiquetaSobre.h"
#include "RegistroEdicion.h"
#include "RegistroListas.h"
#include "ReglasArticulo.h"
#include "TformLista.h"
#include "UnidadGAlbaranProveedor.h"
#include "UnidadGArticulo.h"
#include "UnidadGCliente.h"
#include "UnidadGFacturaProveedor.h"
#include "UnidadGFamilia.h"
#include "UnidadGMarca.h"
#include "UnidadGModelo.h"
#include "UnidadGPago.h"
#include "UnidadGenerarCodigos.h"
#include "VentanaOcupada.h"

#include <QAction>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

using namespace Qt::StringLiterals;

namespace {

// Brands, models and families: code, name and remarks, and no deletion while an article
// still names the row.
DefinicionLista catalogo(const QString &nombre, const QString &plural, Consulta Tmd::*consulta,
                         DatasetTabla Tmd::*tabla, const QString &tablaBd,
                         const QString &columnaArticulo)
{
    // Every name is built from `nombre`. For "Marca" the class is "TformMarca", the window is
    // "formMarca", the grid key is "Marcas\Grid" and the edit view is "TformGMarca", which is the
    // name registrarVentanasCompras gives that view. The one check counts material rows whose
    // column columnaArticulo holds the code, for example "SELECT count(CodigoMarca) NumeroT FROM
    // material WHERE CodigoMarca = :pCodigo". The column name is pasted into the statement text
    // and only the code is bound. The message is given as the two pieces on either side of the
    // brackets.
    return {
            .clase = u"Tform"_s + nombre,
            .ventana = u"form"_s + nombre,
            .titulo = plural,
            .clavePosicion = nombre,
            .claveGrid = plural + u"\\Grid"_s,
            .vistaEdicion = u"TformG"_s + nombre,
            .consulta = consulta,
            .tabla = tabla,
            .tablaEsquema = tablaBd,
            .columnas = {{u"codigo"_s}, {u"nombre"_s}, {u"observacion"_s}},
            .columnaEtiqueta = u"nombre"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar el "_s + nombre + u": "_s,
            .errorSinCodigo = u"Atención, el "_s + nombre
                    + u" actual no tiene código, elimínelo antes de continuar."_s,
            .comprobaciones = {{u"SELECT count("_s + columnaArticulo + u") NumeroT FROM material "
                                        + u"WHERE "_s + columnaArticulo + u" = :pCodigo"_s,
                                u"El "_s + nombre + u" ["_s,
                                u"] no se puede eliminar ya que existe en artículos."_s}},
    };
}

// An envelope drawn in the widget's colours: the label action's icon where the theme has none.
QIcon iconoSobre(const QWidget &w)
{
    // A 32×32 pixmap filled with transparency, so only the drawn envelope shows over the toolbar.
    QPixmap imagen(32, 32);
    imagen.fill(Qt::transparent);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    // The rectangle runs from 3.5 to 28.5 across and from 7.5 to 24.5 down, which centres it in
    // the 32-pixel square.
    const QRectF sobre(3.5, 7.5, 25, 17);
    p.setPen(QPen(w.palette().color(QPalette::WindowText), 1.5));
    p.setBrush(w.palette().color(QPalette::Base));
    p.drawRect(sobre);
    // The flap goes from the top-left corner down to a point one pixel below the centre, (16, 17),
    // and back up to the top-right corner.
    p.drawPolyline(QPolygonF {sobre.topLeft(), QPointF(sobre.center().x(), sobre.center().y() + 1),
                              sobre.topRight()});
    // The address lines.
    p.setPen(QPen(w.palette().color(QPalette::Highlight), 1.5));
    // The two address lines sit below the tip of the flap, from x 13 to 24 at y 19 and from x 13
    // to 21 at y 22. They use the highlight colour so they stand apart from the outline.
    p.drawLine(QPointF(13, 19), QPointF(24, 19));
    p.drawLine(QPointF(13, 22), QPointF(21, 22));
    return QIcon(imagen);
}

// "Etiqueta" of the third-party list: the envelope label of the current row.
void anadirEtiquetaSobre(TformLista &lista)
{
    // The theme icon is used when the theme has one, and the drawn envelope is only the fallback.
    // The action is a child of the list, so it is destroyed with the list.
    auto *accion = new QAction(QIcon::fromTheme(u"x-office-address-book"_s, iconoSobre(lista)),
                               u"Etiqueta"_s, &lista);
    accion->setObjectName(u"actImprimirDatosSobre"_s);
    accion->setToolTip(u"Imprime los datos del registro actual para sobre"_s);
    accion->setStatusTip(accion->toolTip());
    // The lambda captures the list by reference. The connection uses the list as its context, so
    // it is dropped when the list is destroyed.
    QObject::connect(accion, &QAction::triggered, &lista, [&lista] {
        // Created before the check, so it covers both the row check and the printing.
        const VentanaOcupada ocupada(&lista);
        // Nothing is printed when the current row fails the check, and the result of printing is
        // ignored.
        if (lista.comprobarRegistroActual())
            (void)imprimirEtiquetaTercero(lista.codigoActual(), &lista);
    });
    lista.anadirAccion(accion);
}

} // namespace

// The edit views are registered before the lists that name them through vistaEdicion.
void registrarVentanasCompras()
{
    // One view serves three selection entities, so suppliers, customers and third parties all open
    // the same client edit view.
    registrarVistaEdicion(
            u"TformGCliente"_s, &fabricar<TformGCliente>,
            {EntidadSeleccion::Proveedor, EntidadSeleccion::Cliente, EntidadSeleccion::Tercero});
    registrarVistaEdicion(u"TformGArticulo"_s, &fabricar<TformGArticulo>,
                          {EntidadSeleccion::Articulo});
    // These views and the dialog below serve no selection entity and are reached only through
    // their names.
    registrarVistaEdicion(u"TformGPago"_s, &fabricar<TformGPago>);
    registrarVistaEdicion(u"TformGAlbaranProveedor"_s, &fabricar<TformGAlbaranProveedor>);
    registrarVistaEdicion(u"TformGAlbaranProveedorLinea"_s, &fabricar<TformGAlbaranProveedorLinea>);
    registrarVistaEdicion(u"TformGFacturaProveedor"_s, &fabricar<TformGFacturaProveedor>);
    registrarVistaEdicion(u"TformGFacturaLineaProveedor"_s, &fabricar<TformGFacturaLineaProveedor>);
    registrarVistaEdicion(u"TformGFamilia"_s, &fabricar<TformGFamilia>,
                          {EntidadSeleccion::Familia});
    registrarVistaEdicion(u"TformGMarca"_s, &fabricar<TformGMarca>, {EntidadSeleccion::Marca});
    registrarVistaEdicion(u"TformGModelo"_s, &fabricar<TformGModelo>, {EntidadSeleccion::Modelo});
    registrarDialogo(u"TformGenerarCodigos"_s, &fabricar<TformGenerarCodigos>);

    // Columns given with a second string carry their own caption. The deletion check drops the
    // list argument and passes the code and the label from the "nombre" column on to
    // comprobarBorradoTercero.
    registrarLista({
            .clase = u"TformCliente"_s,
            .ventana = u"formCliente"_s,
            .titulo = u"Terceros"_s,
            .clavePosicion = u"Tercero"_s,
            .claveGrid = u"Terceros\\Grid"_s,
            .vistaEdicion = u"TformGCliente"_s,
            .consulta = &Tmd::tcCliente,
            .tabla = &Tmd::tCliente,
            .tablaEsquema = u"tercero"_s,
            .columnas = {{u"codigo"_s},
                         {u"nombre"_s, u"Nombre en factura"_s},
                         {u"tipo"_s},
                         {u"cif"_s, u"CIF/NIF"_s},
                         {u"telefono"_s},
                         {u"preciodesplazamiento"_s},
                         {u"nombre2"_s, u"Nombre de consulta"_s}},
            .columnaEtiqueta = u"nombre"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar el Tercero: "_s,
            .errorSinCodigo
            = u"Atención, el Tercero actual no tiene código, elimínelo antes de continuar."_s,
            .comprobarBorrado
            = [](TformLista &, qint64 codigo,
                 const QString &etiqueta) { return comprobarBorradoTercero(codigo, etiqueta); },
            .alCrear = &anadirEtiquetaSobre,
    });

    // The article check warns once for each kind of line that uses the article and refuses the
    // deletion if there is any. The search opens the article selection, and the list is refreshed
    // before searching.
    registrarLista({
            .clase = u"TformMaterial"_s,
            .ventana = u"formMaterial"_s,
            .titulo = u"Artículos"_s,
            .clavePosicion = u"Artículo"_s,
            .claveGrid = u"Artículos\\Grid"_s,
            .vistaEdicion = u"TformGArticulo"_s,
            .consulta = &Tmd::tcMaterial,
            .tabla = &Tmd::tMaterial,
            .tablaEsquema = u"material"_s,
            .columnas = {{u"codigo"_s},
                         {u"referencia"_s},
                         {u"nombre"_s},
                         {u"familia"_s, u"Familia"_s},
                         {u"marca"_s, u"Marca"_s},
                         {u"modelo"_s, u"Modelo"_s},
                         {u"Tercero"_s, u"Tercero"_s},
                         {u"fecha"_s},
                         {u"preciocompra"_s},
                         {u"precioventa"_s},
                         {u"fechamodprecio"_s},
                         {u"stock"_s},
                         {u"porcentajebeneficio"_s}},
            .columnaEtiqueta = u"nombre"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar el Artículo: "_s,
            .errorSinCodigo
            = u"Atención, el Artículo actual no tiene código, elimínelo antes de continuar."_s,
            .comprobarBorrado
            = [](TformLista &, qint64 codigo,
                 const QString &nombre) { return comprobarBorradoArticulo(codigo, nombre); },
            .entidadBuscar = EntidadSeleccion::Articulo,
            .buscarRefrescaAntes = true,
    });

    // Each catalogue is checked against its own code column of material: CodigoMarca, CodigoModelo
    // and CodigoFamilia.
    registrarLista(catalogo(u"Marca"_s, u"Marcas"_s, &Tmd::tcMarca, &Tmd::tMarca, u"marca"_s,
                            u"CodigoMarca"_s));
    registrarLista(catalogo(u"Modelo"_s, u"Modelos"_s, &Tmd::tcModelo, &Tmd::tModelo, u"modelo"_s,
                            u"CodigoModelo"_s));
    registrarLista(catalogo(u"Familia"_s, u"Familias"_s, &Tmd::tcFamilia, &Tmd::tFamilia,
                            u"familia"_s, u"CodigoFamilia"_s));

    // A note's lines are deleted by CodigoAlbaran before the note itself. The stock query skips
    // lines with no article (codigomaterial IS NOT NULL), so only lines that name an article
    // change stock.
    registrarLista({
            .clase = u"TformAlbaranProveedor"_s,
            .ventana = u"formAlbaranProveedor"_s,
            .titulo = u"Albaranes proveedor"_s,
            .clavePosicion = u"Albarán proveedor"_s,
            .claveGrid = u"Albaranes proveedor\\Grid"_s,
            .vistaEdicion = u"TformGAlbaranProveedor"_s,
            .consulta = &Tmd::tcAlbaranProveedor,
            .tabla = &Tmd::tAlbaranProveedor,
            .tablaEsquema = u"albaranproveedor"_s,
            .columnas
            = {{u"codigo"_s}, {u"numero"_s}, {u"fecha"_s}, {u"Proveedor"_s}, {u"facturado"_s}},
            .columnaEtiqueta = u"numero"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar la Albarán proveedor: "_s,
            .errorSinCodigo = u"Atención, la Albarán proveedor actual no tiene código, "
                              "elimínelo antes de continuar."_s,
            .borradosPrevios
            = {u"DELETE FROM albaranproveedordetalle WHERE CodigoAlbaran = :pCodigo"_s},
            // The goods received go with the note: its lines' quantities come off their
            // articles, without asking.
            .devolucionStock = DevolucionStock {{},
                                                u"SELECT cantidad, codigomaterial FROM "
                                                u"albaranproveedordetalle WHERE CodigoAlbaran = "
                                                u":pCodigo AND codigomaterial IS NOT NULL"_s,
                                                false},
            .exportarCompruebaVacio = true,
    });

    // Both amount columns of a supplier invoice read "Importe pagado"; the one shown is
    // importecobrado.
    registrarLista({
            .clase = u"TformFacturaProveedor"_s,
            .ventana = u"formFacturaProveedor"_s,
            .titulo = u"Facturas de proveedores"_s,
            .clavePosicion = u"Factura de proveedor"_s,
            .claveGrid = u"Facturas de proveedores\\Grid"_s,
            .vistaEdicion = u"TformGFacturaProveedor"_s,
            .consulta = &Tmd::tcFacturaProveedor,
            .tabla = &Tmd::tFacturaProveedor,
            .tablaEsquema = u"facturaproveedor"_s,
            .columnas = {{u"codigo"_s},
                         {u"numero"_s},
                         {u"Proveedor"_s},
                         {u"importetotal"_s},
                         {u"fecha"_s},
                         {u"cobrado"_s, u"Pagado"_s},
                         {u"fechavencimiento"_s},
                         {u"contabiliza"_s},
                         {u"importecobrado"_s}},
            .columnaEtiqueta = u"numero"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar la Factura de proveedor: "_s,
            .errorSinCodigo = u"Atención, la Factura de proveedor actual no tiene código, "
                              "elimínelo antes de continuar."_s,
            .borradosPrevios
            = {u"DELETE FROM facturaproveedordetalle WHERE CodigoFactura = :pCodigo"_s},
            // What was bought leaves the stock again.
            .devolucionStock = devolucionStockFactura(u"facturaproveedordetalle"_s, false),
            .exportarCompruebaVacio = true,
    });

    // Payments are deleted with no extra check, and the grid's summary adds up the "importe"
    // column. The label in the deletion question is the payment's code, because a payment has no
    // number of its own.
    registrarLista({
            .clase = u"TformPago"_s,
            .ventana = u"formPago"_s,
            .titulo = u"Pagos"_s,
            .clavePosicion = u"Pago"_s,
            .claveGrid = u"Pagos\\Grid"_s,
            .vistaEdicion = u"TformGPago"_s,
            .consulta = &Tmd::tcPago,
            .tabla = &Tmd::tPago,
            .tablaEsquema = u"pago"_s,
            .columnas
            = {{u"codigo"_s}, {u"fecha"_s}, {u"Proveedor"_s}, {u"importe"_s}, {u"descripcion"_s}},
            .sumario = {{u"importe"_s}},
            .columnaEtiqueta = u"codigo"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar el Pago: "_s,
            .errorSinCodigo
            = u"Atención, el Pago actual no tiene código, elimínelo antes de continuar."_s,
    });
}
