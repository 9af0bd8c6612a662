#pragma once

#include "ErrorBD.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class Conexion;
struct ConfiguracionVerifactu;

// Sending the invoice records to the tax agency's web service: the request in a SOAP envelope,
// posted over HTTPS with the company's certificate, and the agency's answer stored on each
// record. A record whose sending fails stays pending and goes with the next sending.

// The states of a record in `registrofacturacion`.
inline constexpr auto estadoPendiente = u"pendiente";
inline constexpr auto estadoAceptado = u"aceptado";
inline constexpr auto estadoAceptadoConErrores = u"aceptado con errores";
inline constexpr auto estadoRechazado = u"rechazado";

// The request RegFactuSistemaFacturacion (as xmlPeticion() writes it) as the body of a SOAP 1.1
// envelope.
[[nodiscard]] QByteArray sobreSoap(const QByteArray &peticion);

// The agency's answer to one record.
struct RespuestaRegistro
{
    QString nifEmisor;
    QString numSerie;
    QDate fechaExpedicion;
    bool anulacion = false;
    QString estado; // "Correcto", "AceptadoConErrores", "Incorrecto"
    QString codigoError;
    QString descripcionError;
    // When the agency had already received the record: the state it gave it then
    // ("Correcta", "AceptadaConErrores", "Anulada").
    QString estadoDuplicado;
};

// The agency's answer to a request.
struct RespuestaAgencia
{
    QString fallo; // the request refused as a whole (a SOAP fault), or an unreadable answer
    QString csv; // the receipt of the whole request
    QString estadoEnvio; // "Correcto", "ParcialmenteCorrecto", "Incorrecto"
    int segundosEspera = 60; // TiempoEsperaEnvio: how long before the next request
    std::vector<RespuestaRegistro> registros;
};
[[nodiscard]] RespuestaAgencia leerRespuestaAgencia(const QByteArray &xml);

// The state a record takes from the agency's answer to it.
[[nodiscard]] QString estadoSegunRespuesta(const RespuestaRegistro &respuesta);

// What an HTTPS post brought back.
struct RespuestaHttp
{
    long estado = 0; // HTTP status; 0 when nothing came back
    QByteArray cuerpo;
    QString error; // why nothing came back, in Spanish
};

// Posts `cuerpo` to the service of the settings with their certificate. Setting `*cancelar`
// from another thread abandons it.
[[nodiscard]] RespuestaHttp publicarEnServicio(const ConfiguracionVerifactu &configuracion,
                                               const QByteArray &cuerpo, int segundosLimite = 60,
                                               const std::atomic<bool> *cancelar = nullptr);

// What one sending did.
struct ResumenEnvio
{
    int enviados = 0;
    int aceptados = 0;
    int conErrores = 0;
    int rechazados = 0;
    int pendientes = 0; // still pending after it
    bool ocupado = false; // another workstation was sending: nothing done
    int segundosEspera = 0; // records wait that long for the agency's pause between requests
    QString fallo; // why records that were due could not be sent (network, certificate, ...)
};

// Sends the pending records of every issuer, up to 1,000 per request, in the order they were
// made, never two records of one invoice in one request. Honours the pause the agency asked
// for after the last request unless 1,000 records are waiting. One
// workstation at a time (a named lock on the server); a record keeps its state "pendiente"
// until an answer to it arrives. The failure is of the database; the sending's own failures
// are in `fallo`.
[[nodiscard]] ResultadoBD<ResumenEnvio>
enviarRegistrosPendientes(Conexion &conexion, const ConfiguracionVerifactu &configuracion,
                          const std::atomic<bool> *cancelar = nullptr);

// The summary as one Spanish sentence for the user.
[[nodiscard]] QString textoResumenEnvio(const ResumenEnvio &resumen);
// The state it leaves in a few words, for a status bar: "al día", "3 pendientes", ...
[[nodiscard]] QString textoBreveEnvio(const ResumenEnvio &resumen);

// Sends the pending records in the background, on a connection of its own, so that neither a
// slow network nor a refused certificate ever holds up the program: when asked, after each
// new record and every minute while it runs automatically.
class EnviadorRegistros : public QObject
{
    Q_OBJECT

public:
    // Automatic sending (after each record, every minute): on with the records sent to the
    // agency, off for good when the program closes.
    void activarAutomatico(bool activo);
    bool automatico() const { return automatico_; }
    // A sending as soon as none is running. `informar`: the user asked and is told the outcome.
    // Without automatic sending only the user's requests go. Safe from any thread.
    void solicitar(bool informar = false);
    bool enviando() const { return hilo_ != nullptr; }
    // Abandons a running sending and waits for it; nothing more is sent.
    void detener();

Q_SIGNALS:
    // A sending ended: the summary for the user, whether it went wrong, whether they asked,
    // and the state it leaves in a few words.
    void terminado(const QString &texto, bool problema, bool informar, const QString &breve);

private:
    void lanzar();

    bool automatico_ = false;
    bool detenido_ = false;
    bool otraVez_ = false;
    bool informarSiguiente_ = false;
    QThread *hilo_ = nullptr;
    class QTimer *reloj_ = nullptr;
    std::shared_ptr<std::atomic<bool>> cancelar_;
};

// The program's one sender.
[[nodiscard]] EnviadorRegistros &enviadorRegistros();

// Tells the sender running automatically that a record was made (from any thread).
void avisarRegistroHecho();
