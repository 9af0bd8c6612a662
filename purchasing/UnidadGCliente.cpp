#include "UnidadGCliente.h"

#include "Configuracion.h"
#include "EstadoNavegacion.h"
#include "Mensajes.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "TablaResultado.h"
#include "UnidadModuloDatos.h"
#include "UnidadProcedimientos.h"

#include <QDateTime>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A table whose rows name a third party, the column that does, and the warning's line.
struct Dependencia
{
    QStringView tabla;
    QStringView columna;
    QStringView linea;
};

constexpr Dependencia dependencias[] = {
        {u"factura", u"CodigoCliente", u" · Facturas a clientes"},
        {u"cobro", u"CodigoCliente", u" · Cobros"},
        {u"material", u"CodigoTercero", u" · Material"},
        {u"chequepagare", u"CodigoTercero", u" · Cheques/Pagarés"},
        {u"contrasena", u"CodigoTercero", u" · Datos Seguros"},
        {u"dominio", u"codigocliente", u" · Dominios"},
        {u"incidencia", u"codigocliente", u" · Incidencias"},
        {u"partetrabajo", u"codigocliente", u" · Partes de trabajo/Albaranes"},
        {u"presupuesto", u"codigocliente", u" · Presupuestos"},
        {u"usuario", u"codigocliente", u" · Usuarios"},
        {u"albaranproveedor", u"codigoproveedor", u" · Albaranes de proveedores"},
        {u"facturaproveedor", u"codigoproveedor", u" · Facturas de proveedores"},
        {u"gasto", u"codigoproveedor", u" · Gastos"},
        {u"pago", u"codigoproveedor", u" · Pagos"},
        {u"partetrabajomaterial", u"codigoproveedor", u" · Partes de trabajo - Material"},
};

const QString vistaContacto = u"TformGContacto"_s;

} // namespace

ResultadoBD<QStringList> dependenciasTercero(qint64 codigo)
{
    ResultadoBD<QStringList> r;
    Conexion &bd = md().bd;
    const Parametros parametro {{u"pCodigo"_s, codigo}};
    for (const Dependencia &d : dependencias) {
        const QString columna = d.columna.toString();
        const QString sql = u"SELECT count("_s + columna + u") NumeroT FROM "_s + d.tabla.toString()
                + u" WHERE "_s + columna + u" = :pCodigo"_s;
        TablaResultado cuenta;
        if (!bd.consultar(sql, parametro, cuenta)) {
            r.error = bd.ultimoError();
            r.valor.clear();
            return r;
        }
        if (cuenta.entero(0, u"NumeroT") > 0)
            r.valor.append(d.linea.toString());
    }
    return r;
}

QString mensajeTerceroEnUso(const QString &nombre, const QStringList &lineas)
{
    return u"El Tercero ["_s + nombre + u"] no se puede "_s + u"eliminar ya que existe en:"_s
            + u"\r\r"_s + lineas.join(u'\r') + u"\r\r"_s + u"Deberá eliminar previamente los "_s
            + u"registros asociados a este cliente en las ventanas anteriores."_s;
}

bool comprobarBorradoTercero(qint64 codigo, const QString &nombre)
{
    const ResultadoBD<QStringList> lineas = dependenciasTercero(codigo);
    if (!lineas) {
        mensajes().error(lineas.error.texto);
        return false;
    }
    if (!lineas.valor.isEmpty()) {
        mensajes().aviso(mensajeTerceroEnUso(nombre, lineas.valor));
        return false;
    }
    return true;
}

TformGCliente::TformGCliente(QWidget *parent)
    : TformGBase(md().tCliente, parent)
{
    setObjectName(u"formGCliente"_s);
    establecerTitulos(u"Añadir Cliente..."_s, u"Modificación de Cliente..."_s,
                      u"Visualización de Cliente..."_s);
    anadirRequerido(u"nombre"_s, u"El campo Nombre debe tener un valor."_s);

    pgcPestanas = new QTabWidget(this);
    pgcPestanas->setObjectName(u"pgcPestanas"_s);
    contenido()->addWidget(pgcPestanas);
    std::vector<QWidget *> orden;

    // A field with its caption (used in messages too) at row `fila`, column pair `par`.
    const auto poner = [&](QGridLayout *rejilla, int fila, int par, const QString &texto,
                           const QString &columna, Editor tipo = Editor::Automatico,
                           const QStringList &valores = {}) -> Campo & {
        Campo &c = crearCampo(columna, tipo, valores);
        c.etiqueta = texto;
        auto *etiqueta = new QLabel(texto, this);
        etiqueta->setBuddy(c.editor);
        rejilla->addWidget(etiqueta, fila, par * 2);
        rejilla->addWidget(c.editor, fila, par * 2 + 1);
        orden.push_back(c.editor);
        return c;
    };

    // General.
    auto *general = new QWidget(pgcPestanas);
    auto *g = new QGridLayout(general);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    Campo &nombre = crearCampo(u"nombre"_s);
    nombre.etiqueta = u"Nombre factura"_s;
    {
        auto *etiqueta = new QLabel(nombre.etiqueta, this);
        etiqueta->setBuddy(nombre.editor);
        g->addWidget(etiqueta, 0, 0);
        g->addWidget(nombre.editor, 0, 1, 1, 3);
        orden.push_back(nombre.editor);
    }
    poner(g, 1, 0, u"DNI/CIF"_s, u"cif"_s);
    g->addWidget(etiquetaCodigo(), 1, 2);
    g->addWidget(campoCodigo(), 1, 3);
    poner(g, 2, 0, u"Tipo"_s, u"tipo"_s, Editor::ListaFija,
          {u"Cliente"_s, u"Proveedor"_s, u"Otro"_s});
    poner(g, 2, 1, u"Fecha alta"_s, u"fechaalta"_s, Editor::Fecha);
    poner(g, 3, 0, u"Precio hora"_s, u"preciohora"_s);
    poner(g, 3, 1, u"Precio km"_s, u"preciodesplazamiento"_s);
    poner(g, 4, 0, u"% descuento"_s, u"porcentajedto"_s).formato = u"0.0"_s;
    poner(g, 4, 1, u"Riesgo máximo"_s, u"riesgomaximo"_s);
    poner(g, 5, 0, u"Deuda alcanzada"_s, u"deudaalcanzada"_s);
    // The account code is all digits, wider than the letters the default width counts.
    poner(g, 5, 1, u"C.C.C."_s, u"ccc"_s)
            .editor->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 22 + 12);
    {
        Campo &c = crearCampo(u"nombre2"_s);
        c.etiqueta = u"Nombre consulta"_s;
        auto *etiqueta = new QLabel(c.etiqueta, this);
        etiqueta->setBuddy(c.editor);
        g->addWidget(etiqueta, 6, 0);
        g->addWidget(c.editor, 6, 1, 1, 3);
        orden.push_back(c.editor);
    }
    {
        Campo &c = crearCampo(u"codigoformapago"_s);
        c.etiqueta = u"Forma de pago"_s;
        c.entidad = 15;
        c.tablaNombre = u"formapago"_s;
        c.editor->setMaximumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 10 + 12);
        auto *etiqueta = new QLabel(c.etiqueta, this);
        etiqueta->setBuddy(c.editor);
        auto *fila = new QHBoxLayout;
        fila->addWidget(c.editor);
        if (abrirSeleccionCodigo) {
            auto *boton = new QToolButton(this);
            boton->setObjectName(u"bFormaPago"_s);
            boton->setText(u"..."_s);
            boton->setToolTip(u"Muestra la lista para seleccionar"_s);
            boton->setFocusPolicy(Qt::NoFocus);
            boton->setEnabled(modo() != Modo::Zoom);
            connect(boton, &QToolButton::clicked, this, [this] {
                if (Campo *formaPago = campo(u"codigoformapago"_s))
                    seleccionarCodigo(*formaPago);
            });
            fila->addWidget(boton);
        }
        c.nombre = new QLabel(this);
        c.nombre->setObjectName(u"lblFormaPago"_s);
        c.nombre->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 30);
        fila->addWidget(c.nombre, 1);
        g->addWidget(etiqueta, 7, 0);
        g->addLayout(fila, 7, 1, 1, 3);
        orden.push_back(c.editor);
    }
    g->setRowStretch(8, 1);
    pgcPestanas->addTab(general, u"General"_s);

    // Contacto.
    auto *contacto = new QWidget(pgcPestanas);
    auto *capaContacto = new QVBoxLayout(contacto);
    auto *datos = new QGridLayout;
    datos->setColumnStretch(1, 1);
    poner(datos, 0, 0, u"Teléfono"_s, u"telefono"_s);
    poner(datos, 1, 0, u"Fax"_s, u"fax"_s);
    poner(datos, 2, 0, u"Web"_s, u"web"_s);
    poner(datos, 3, 0, u"E-Mail"_s, u"email"_s);
    poner(datos, 4, 0, u"Persona Contacto"_s, u"personacontacto"_s);
    capaContacto->addLayout(datos);
    auto *grupo = new QGroupBox(u"Dirección  postal "_s, contacto);
    auto *direccion = new QGridLayout(grupo);
    direccion->setColumnStretch(1, 1);
    poner(direccion, 0, 0, u"Calle"_s, u"direccion"_s);
    poner(direccion, 1, 0, u"Población"_s, u"poblacion"_s);
    poner(direccion, 2, 0, u"Provincia"_s, u"provincia"_s);
    poner(direccion, 3, 0, u"País"_s, u"pais"_s);
    poner(direccion, 4, 0, u"C.P."_s, u"cp"_s);
    capaContacto->addWidget(grupo);
    capaContacto->addStretch();
    pgcPestanas->addTab(contacto, u"Contacto"_s);

    // Texts that fill their pages.
    const auto texto = [&](const QString &columna, const QString &pestana, const QString &titulo) {
        auto *pagina = new QWidget(pgcPestanas);
        auto *capa = new QVBoxLayout(pagina);
        Campo &c = crearCampo(columna, Editor::Multilinea);
        c.etiqueta = pestana;
        c.editor->setMinimumHeight(fontMetrics().lineSpacing() * 6 + 12);
        c.editor->setMaximumHeight(QWIDGETSIZE_MAX);
        if (!titulo.isEmpty()) {
            auto *etiqueta = new QLabel(titulo, pagina);
            etiqueta->setBuddy(c.editor);
            capa->addWidget(etiqueta);
        }
        capa->addWidget(c.editor, 1);
        pgcPestanas->addTab(pagina, pestana);
        orden.push_back(c.editor);
    };
    texto(u"piefactura"_s, u"Pie de factura"_s,
          u"Texto que aparecerá en el pie de las facturas de este cliente"_s);
    texto(u"observacion"_s, u"Observación"_s, QString());

    bContacto = new QPushButton(u"Nuevo contacto"_s, this);
    bContacto->setObjectName(u"bContacto"_s);
    bContacto->setToolTip(u"Añade un nuevo contacto con los datos del cliente"_s);
    bContacto->setAutoDefault(false);
    bContacto->setEnabled(modo() != Modo::Zoom && hayVistaEdicion(vistaContacto));
    filaBotones()->insertWidget(0, bContacto);
    connect(bContacto, &QPushButton::clicked, this, &TformGCliente::bContactoClick);

    // Enter walks the fields in the order of the design, then the buttons.
    orden.push_back(bContacto);
    orden.push_back(botonAceptar());
    orden.push_back(botonCancelar());
    for (size_t i = 1; i < orden.size(); ++i)
        setTabOrder(orden[i - 1], orden[i]);

    establecerPrimerCampo(nombre.editor);
    establecerCampoFallo(nombre.editor);
    FormCreate();
    pgcPestanas->setCurrentIndex(0);
}

void TformGCliente::valoresIniciales()
{
    registro().asignar(u"fechaalta", QDateTime(QDate::currentDate(), QTime(0, 0)));
    registro().asignar(u"tipo", datosConfiguracion().tipoTercero);
}

void TformGCliente::bContactoClick()
{
    if (modo() == Modo::Zoom || !hayVistaEdicion(vistaContacto))
        return;
    // The contact takes what the view shows, stored or not.
    if (!volcarCampos())
        return;
    EstadoNavegacion &estado = navegacion();
    const QString modoGuardado = estado.modoEdicion;
    const qint64 codigoGuardado = estado.codigoRegistro;
    const auto restaurar = qScopeGuard([&estado, modoGuardado, codigoGuardado] {
        estado.valoresIniciales.clear();
        estado.modoEdicion = modoGuardado;
        estado.codigoRegistro = codigoGuardado;
    });
    estado.modoEdicion = u"nuevo"_s;
    estado.valoresIniciales = valoresContactoDeTercero(registro());
    if (std::unique_ptr<QDialog> vista = crearVistaEdicion(vistaContacto, this))
        vista->exec();
}
