#include "AjustesPrueba.h"
#include "Configuracion.h"
#include "MensajesGrabados.h"
#include "ServidorSmtpPrueba.h"
#include "UnidadEnvioEmail.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// The e-mail window against the test SMTP server.
class TstEnvioEmail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void focoInicial_data();
    void focoInicial();
    void enviarDosVeces();
    void cerrarAlEnviar();
    void pintadaMientrasEnvia();
    void fallos_data();
    void fallos();

private:
    // A window over the test server, filled and shown.
    std::unique_ptr<TformEnvioEmail> ventana(const QString &destino = u"ana@taller.example"_s);

    QTemporaryDir carpeta_;
    ServidorSmtpPrueba smtp_;
    std::unique_ptr<MensajesGrabados> mensajes_;
};

void TstEnvioEmail::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    aislarAjustes(carpeta_);
}

void TstEnvioEmail::init()
{
    // Reloads the settings before each test, which undoes the copy account that enviarDosVeces
    // sets.
    cargarConfiguracion();
    mensajes_ = std::make_unique<MensajesGrabados>();
}

void TstEnvioEmail::cleanup()
{
    mensajes_.reset();
    // Stops the server after every test, so each test starts it only if it needs it.
    smtp_.parar();
}

// The port is set as text from the running server. The window is shown and activated because focus
// is checked.
std::unique_ptr<TformEnvioEmail> TstEnvioEmail::ventana(const QString &destino)
{
    auto v = std::make_unique<TformEnvioEmail>();
    v->servidor().servidor = u"127.0.0.1"_s;
    v->servidor().puerto = QString::number(smtp_.puerto());
    v->rellenar({.emailEmisor = u"luis@taller.example"_s,
                 .nombreEmisor = u"Luis Mora"_s,
                 .emailDestino = destino,
                 .copia = {},
                 .asunto = u"Incidencia [15] RESUELTA"_s,
                 .cuerpo = u"Incidencia nº: 15\r\nEstado: Resuelto\r\n"_s,
                 .adjuntos = {}});
    v->show();
    v->activateWindow();
    (void)QTest::qWaitForWindowActive(v.get());
    return v;
}

void TstEnvioEmail::focoInicial_data()
{
    QTest::addColumn<QString>("destino");
    QTest::addColumn<QString>("foco");
    // With a recipient, focus starts on "Enviar". Without one, it starts on the recipient field.
    QTest::newRow("con destinatario") << u"ana@taller.example"_s << u"bEnviar"_s;
    QTest::newRow("sin destinatario") << QString() << u"txtEmailDestino"_s;
}

void TstEnvioEmail::focoInicial()
{
    QFETCH(QString, destino);
    QFETCH(QString, foco);
    const auto v = ventana(destino);
    QCOMPARE(v->windowTitle(), u"Envío email"_s);
    QVERIFY(!v->casillaCerrar()->isChecked());
    // Retried until it matches, since the initial focus may be set after the window shows.
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), foco);
    // Enter walks the fields, as in every edit view, and sends nothing.
    v->campoEmailDestino()->setFocus();
    QTest::keyClick(v->campoEmailDestino(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), v->campoAsunto());
    QVERIFY(v->isVisible());
    QCOMPARE(mensajes_->registros().size(), 0);
}

// Unticked "Cerrar al enviar": the window stays for a second recipient, and each send connects
// anew; the settings' "Cuenta" gets its copy in the envelope too.
void TstEnvioEmail::enviarDosVeces()
{
    // Default options: the server answers at once.
    QUENVALIA_ARRANCAR_SMTP(smtp_, ServidorSmtpPrueba::Opciones {});
    // A configured account is added as an extra envelope recipient.
    datosConfiguracion().emailCuenta = u"copias@trevanox.example"_s;
    const auto v = ventana();
    QVERIFY(v->bEnviarClick());
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Informacion),
             QStringList {u"La incidencia ha sido enviada por email correctamente."_s});
    QVERIFY(v->isVisible());
    QCOMPARE(QApplication::focusWidget(), v->campoEmailDestino());
    v->campoEmailDestino()->setText(u"marta@mirador.example"_s);
    QVERIFY(v->bEnviarClick());
    const QList<ServidorSmtpPrueba::Mensaje> recibidos = smtp_.mensajes();
    QCOMPARE(recibidos.size(), 2);
    // Each envelope lists the typed recipient first and the account second. The second send used
    // the changed recipient.
    QCOMPARE(recibidos[0].destinatarios,
             (QStringList {u"ana@taller.example"_s, u"copias@trevanox.example"_s}));
    QCOMPARE(recibidos[1].destinatarios,
             (QStringList {u"marta@mirador.example"_s, u"copias@trevanox.example"_s}));
    QCOMPARE(recibidos[0].remitente, u"luis@taller.example"_s);
    QCOMPARE(recibidos[0].cabecera(u"Subject"), u"Incidencia [15] RESUELTA"_s);
    QCOMPARE(recibidos[0].cabecera(u"Reply-To"), u"luis@taller.example"_s);
    // The sender's display name goes into the From header.
    QCOMPARE(recibidos[0].direcciones.value(u"From"_s).value(0).first, u"Luis Mora"_s);
    QVERIFY(recibidos[0].cuerpo.contains(u"Incidencia nº: 15\r\nEstado: Resuelto"_s));
    // No copy configured: no copy sent.
    datosConfiguracion().emailCuenta.clear();
    // Third send, with the account cleared: the only recipient is the typed one, and no Cc header
    // is added.
    QVERIFY(v->bEnviarClick());
    QCOMPARE(smtp_.mensajes().value(2).destinatarios, QStringList {u"marta@mirador.example"_s});
    QCOMPARE(smtp_.mensajes().value(2).cuantasCabeceras(u"Cc"), 0);
}

void TstEnvioEmail::cerrarAlEnviar()
{
    QUENVALIA_ARRANCAR_SMTP(smtp_, ServidorSmtpPrueba::Opciones {});
    const auto v = ventana();
    // Ticked: a successful send hides the window and accepts it.
    v->casillaCerrar()->setChecked(true);
    QVERIFY(v->bEnviarClick());
    QVERIFY(!v->isVisible());
    QCOMPARE(v->result(), int(QDialog::Accepted));
    QCOMPARE(smtp_.mensajes().size(), 1);
}

// A slow server: the window keeps answering (at least once a second while the server sits on
// the end of the data, which libcurl waits for on its own), "Enviar" waits, and a close asked for
// meanwhile comes once the message has gone.
void TstEnvioEmail::pintadaMientrasEnvia()
{
    // The server pauses 1.5 seconds before answering, so the send is still running when the timer
    // ticks.
    QUENVALIA_ARRANCAR_SMTP(smtp_, ServidorSmtpPrueba::Opciones {.pausa = 1.5});
    const auto v = ventana();
    bool enviarDesactivado = false;
    bool cursorEspera = false;
    int vueltas = 0;
    QTimer reloj;
    // The timer fires only while the event loop turns during the send. Its first tick sees the
    // send button disabled and the wait cursor set, then presses Escape.
    connect(&reloj, &QTimer::timeout, this, [&] {
        if (++vueltas == 1) {
            enviarDesactivado = !v->botonEnviar()->isEnabled();
            cursorEspera = QApplication::overrideCursor()
                    && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            // Escape while the server is busy.
            QTest::keyClick(v.get(), Qt::Key_Escape);
        }
    });
    reloj.start(100);
    // Still returns true: the pending close does not interrupt the send.
    QVERIFY(v->bEnviarClick());
    reloj.stop();
    QVERIFY(vueltas >= 1);
    QVERIFY(enviarDesactivado);
    QVERIFY(cursorEspera);
    QCOMPARE(smtp_.mensajes().size(), 1);
    // When the send has returned, the wait cursor is gone and the button is enabled again.
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(v->botonEnviar()->isEnabled());
    // The waiting close, done once the send has returned.
    QTRY_VERIFY(!v->isVisible());
    // Rejected, because the close came from Escape.
    QCOMPARE(v->result(), int(QDialog::Rejected));
}

void TstEnvioEmail::fallos_data()
{
    QTest::addColumn<QString>("puerto"); // "" keeps the test server's; "parado": stopped
    QTest::addColumn<QString>("destino");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("foco");
    // The connection message names the server address the window was given.
    const QString conexion = u"No se ha podido conectar con el servidor de email [127.0.0.1] "
                             u"Compruebe que tiene conexión a Internet e inténtelo de nuevo."_s;
    // Port "abc" is an error. A stopped server and a malformed address are warnings, and the
    // address warning moves focus to the recipient.
    QTest::newRow("puerto no numérico")
            << u"abc"_s << u"ana@taller.example"_s << int(Mensajes::Tipo::Error)
            << u"'abc' no es un valor entero válido."_s << QString();
    QTest::newRow("servidor parado") << u"parado"_s << u"ana@taller.example"_s
                                     << int(Mensajes::Tipo::Aviso) << conexion << QString();
    QTest::newRow("dirección no válida")
            << QString() << u"ana taller.example"_s << int(Mensajes::Tipo::Aviso)
            << u"La dirección de email [ana taller.example] no es válida."_s
            << u"txtEmailDestino"_s;
}

// Nothing is sent, the user is told in the exact words, the window stays open.
void TstEnvioEmail::fallos()
{
    QFETCH(QString, puerto);
    QFETCH(QString, destino);
    QFETCH(int, tipo);
    QFETCH(QString, texto);
    QFETCH(QString, foco);
    QUENVALIA_ARRANCAR_SMTP(smtp_, ServidorSmtpPrueba::Opciones {});
    // Stopped before the window is built, so nothing listens on that port.
    if (puerto == u"parado")
        smtp_.parar();
    const auto v = ventana(destino);
    // Overrides the port only after ventana set the server's own port.
    if (!puerto.isEmpty() && puerto != u"parado")
        v->servidor().puerto = puerto;
    // Focus starts on the subject, so the address case shows that focus really moved.
    v->campoAsunto()->setFocus();
    QVERIFY(!v->bEnviarClick());
    QCOMPARE(mensajes_->textos(static_cast<Mensajes::Tipo>(tipo)), QStringList {texto});
    // Exactly one message of any kind.
    QCOMPARE(mensajes_->registros().size(), 1);
    QVERIFY(v->isVisible());
    QVERIFY(v->botonEnviar()->isEnabled());
    if (!foco.isEmpty())
        QCOMPARE(QApplication::focusWidget()->objectName(), foco);
    // When the server still runs, it received nothing.
    if (smtp_.enMarcha())
        QCOMPARE(smtp_.mensajes().size(), 0);
}

QTEST_MAIN(TstEnvioEmail)
#include "tst_envioemail.moc"
