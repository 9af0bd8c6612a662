#pragma once

#include "ErrorBD.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

class Conexion;
class QXmlStreamWriter;
struct ConfiguracionVerifactu;

// The invoice records a Spanish invoicing program keeps for the tax agency: each invoice
// issued gives an "alta" record, each invoice withdrawn an "anulación"; every record carries
// the SHA-256 fingerprint of its own fields and of the record before it, so that the records
// of one issuer form a chain nobody can rewrite unnoticed. Records live in the table
// `registrofacturacion`; the head of each issuer's chain in `cadenafacturacion`.

enum class TipoRegistroFacturacion { Alta, Anulacion };

// The fields of a record's fingerprint.
struct DatosHuella
{
    TipoRegistroFacturacion tipo = TipoRegistroFacturacion::Alta;
    QString nifEmisor;
    QString numSerie;
    QDate fechaExpedicion;
    QString tipoFactura; // alta only
    double cuotaTotal = 0; // alta only
    double importeTotal = 0; // alta only
    QString huellaAnterior; // empty for the first record of a chain
    QString momento; // FechaHoraHusoGenRegistro, as momentoRegistro() writes it
};

// An amount as the agency writes it: a point and two decimals ("12.35", "-3.00").
[[nodiscard]] QString importeRegistro(double valor);
// A date as the agency writes it: "01-01-2024".
[[nodiscard]] QString fechaRegistro(QDate fecha);
// An instant as the agency writes it, in Spain's peninsular time with the offset in force at
// that instant: "2024-01-01T19:20:30+01:00".
[[nodiscard]] QString momentoRegistro(const QDateTime &instante);
// The "name=value&..." string the fingerprint is computed over.
[[nodiscard]] QString cadenaHuella(const DatosHuella &datos);
// SHA-256 of the string's UTF-8 bytes as 64 upper-case hexadecimal digits.
[[nodiscard]] QString huellaSha256(const QString &cadena);

// Who made the program that made the record, as the record states it.
struct SistemaInformatico
{
    QString nombreRazon;
    QString nif;
    QString nombreSistema = QStringLiteral("Quenvalia");
    QString idSistema = QStringLiteral("QV");
    QString version;
    QString numeroInstalacion;
};

// One record with everything its XML says.
struct RegistroFacturacion
{
    qint64 codigo = 0; // row of registrofacturacion; 0 before it is stored
    qint64 codigoFactura = 0;
    DatosHuella huella; // its fingerprint's fields (tipo, issuer, number, date, ...)
    QString nombreEmisor;
    bool subsanacion = false;
    QString descripcion; // DescripcionOperacion
    QString nombreDestinatario; // F1: the customer
    QString nifDestinatario;
    double tipoImpositivo = 0;
    double baseImponible = 0;
    double cuotaRepercutida = 0;
    // The record before it in the chain (none for the first one).
    QString numSerieAnterior;
    QDate fechaAnterior;
    SistemaInformatico sistema;
    QString valorHuella; // its own fingerprint
};

// Namespaces of the agency's schemas.
inline constexpr const char *espacioSuministroLR
        = "https://www2.agenciatributaria.gob.es/static_files/common/internet/dep/aplicaciones/"
          "es/aeat/tike/cont/ws/SuministroLR.xsd";
inline constexpr const char *espacioSuministroInformacion
        = "https://www2.agenciatributaria.gob.es/static_files/common/internet/dep/aplicaciones/"
          "es/aeat/tike/cont/ws/SuministroInformacion.xsd";

// Writes the elements of the XML document `documento` into `w` where it stands (its
// declaration and the blanks between elements left out).
void copiarElementosXml(QXmlStreamWriter &w, const QByteArray &documento);

// The record as the element RegistroAlta or RegistroAnulacion, a document of its own.
[[nodiscard]] QString xmlRegistro(const RegistroFacturacion &registro);
// The request RegFactuSistemaFacturacion of the issuer with up to 1,000 records given as the
// XML xmlRegistro() wrote.
[[nodiscard]] QByteArray xmlPeticion(const QString &nombreEmisor, const QString &nifEmisor,
                                     const std::vector<QString> &registros);

// The text of the QR code printed on a registered invoice.
[[nodiscard]] QString urlQrFactura(const QString &nif, const QString &numSerie, QDate fecha,
                                   double importeTotal);

// Whether a tax number can go into a record (nine letters or digits).
[[nodiscard]] bool nifValido(const QString &nif);

// The program's identity in the records of this database: the producer from the settings, the
// program's version and the installation number kept in `parametro` (made the first time).
[[nodiscard]] ResultadoBD<SistemaInformatico>
sistemaInformatico(Conexion &conexion, const ConfiguracionVerifactu &configuracion);

// Makes the record of the invoice `codigoFactura` on `conexion`: an alta (`subsanacion` when
// it corrects an earlier one) or an anulación. Inside the caller's transaction when one is
// open, else in one of its own: the issuer's chain head is locked, the record chained to the
// last one, stored, and the head moved. The record as stored, or the failure (nothing stored).
[[nodiscard]] ResultadoBD<RegistroFacturacion>
registrarFactura(Conexion &conexion, const ConfiguracionVerifactu &configuracion,
                 qint64 codigoFactura, TipoRegistroFacturacion tipo, bool subsanacion = false);

// The alta record in force of the invoice `codigoFactura`, made now when it has none. In one
// transaction that first locks the invoice's row, so two workstations issuing the same
// invoice at once make one record. `*hecha` tells whether it was made now.
[[nodiscard]] ResultadoBD<RegistroFacturacion>
asegurarAlta(Conexion &conexion, const ConfiguracionVerifactu &configuracion, qint64 codigoFactura,
             bool *hecha = nullptr);

// After a change of the invoice `codigoFactura` (inside the transaction that made it): when the
// invoice stands registered and what its record states (number, date, kind, the customer's tax
// number, VAT, total) is no longer what the invoice holds, a correcting alta record
// (Subsanacion "S"). Nothing when the setting is off, the invoice is not registered or nothing
// recorded changed.
[[nodiscard]] ErrorBD subsanarSiCambia(Conexion &conexion,
                                       const ConfiguracionVerifactu &configuracion,
                                       qint64 codigoFactura);

// The last record of the invoice `codigoFactura` if it is an alta (the invoice stands
// registered); codigo 0 when it has none or its last one is an anulación.
[[nodiscard]] ResultadoBD<RegistroFacturacion> altaVigente(Conexion &conexion,
                                                           qint64 codigoFactura);

// Checks every chain of `registrofacturacion`: each record's fingerprint recomputed from its
// fields, each linked to the one before it of its issuer. `primerRoto` is the code of the first
// broken record (0 when all hold); `revisados` how many were checked.
struct ComprobacionCadena
{
    qint64 revisados = 0;
    qint64 primerRoto = 0;
    QString motivo;
};
[[nodiscard]] ResultadoBD<ComprobacionCadena> comprobarCadena(Conexion &conexion);

// The event log of a system whose records are kept and not sent (modality "No VERI*FACTU"):
// what happened to it, each event chained to the one before it of its issuer by the same kind
// of fingerprint as the records.
enum class TipoEventoFacturacion {
    Inicio, // "01": the program starts keeping records without sending them
    Fin, // "02": it stops
    ComprobacionRegistros, // "03": the records' chain checked
    AnomaliaRegistros, // "04": ... and found broken
    ComprobacionEventos, // "05": the events' chain checked
    AnomaliaEventos, // "06": ... and found broken
    ExportacionRegistros, // "08": the records written out
    Otro, // "90": anything else worth keeping (a record made)
};
[[nodiscard]] QString codigoEvento(TipoEventoFacturacion tipo);

struct EventoFacturacion
{
    qint64 codigo = 0;
    QString nifEmisor;
    QString tipoEvento; // its code, "01".."90"
    QString descripcion;
    SistemaInformatico sistema;
    QString huellaAnterior;
    QString momento; // FechaHoraHusoGenEvento
    QString huella;
};
// The "name=value&..." string an event's fingerprint is computed over.
[[nodiscard]] QString cadenaHuellaEvento(const EventoFacturacion &evento);

// Whether events are kept: the setting on and the records not sent.
[[nodiscard]] bool llevaEventos(const ConfiguracionVerifactu &configuracion);

// Stores an event when llevaEventos(); inside the caller's transaction when one is open, else
// in one of its own that locks the issuer's chain head like a record.
[[nodiscard]] ErrorBD registrarEvento(Conexion &conexion,
                                      const ConfiguracionVerifactu &configuracion,
                                      TipoEventoFacturacion tipo, const QString &descripcion);

// Checks every chain of `eventofacturacion` as comprobarCadena() the records.
[[nodiscard]] ResultadoBD<ComprobacionCadena> comprobarEventos(Conexion &conexion);
