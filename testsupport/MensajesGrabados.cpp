/*
 * Stands in for the program's message boxes during a test. While an instance lives it is the
 * installed Mensajes. Every notice, question or input box goes through anotar(), which records it
 * and runs alLlegar. Questions and input boxes then take the next answer from one queue, filled in
 * advance by responder(), responderTexto() or cancelarTexto(). Answers must therefore be queued in
 * the order the program asks. A yes/no answer that meets an input box, or the reverse, fails the
 * test.
 */
#include "MensajesGrabados.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// Keeps the implementation installed before this one so the destructor can put it back.
MensajesGrabados::MensajesGrabados()
    : m_anterior(&mensajes())
{
    establecerMensajes(this);
}

MensajesGrabados::~MensajesGrabados()
{
    establecerMensajes(m_anterior);
}

void MensajesGrabados::responder(bool afirmativa)
{
    m_respuestas.enqueue({afirmativa, false, {}});
}

void MensajesGrabados::responderTexto(const QString &texto)
{
    m_respuestas.enqueue({true, true, texto});
}

void MensajesGrabados::cancelarTexto()
{
    m_respuestas.enqueue({false, true, {}});
}

QStringList MensajesGrabados::textos(Tipo tipo) const
{
    QStringList resultado;
    for (const Registro &registro : m_registros) {
        if (registro.tipo == tipo)
            resultado.append(registro.texto);
    }
    return resultado;
}

void MensajesGrabados::limpiar()
{
    m_registros.clear();
    m_respuestas.clear();
    m_sinRespuesta = false;
}

void MensajesGrabados::dentroDeUnBucle(const std::function<void()> &accion)
{
    QEventLoop bucle;
    // The zero-delay timer fires only once bucle.exec() is running, so accion runs inside this
    // loop and not before it.
    QTimer::singleShot(0, &bucle, [&] {
        accion();
        // Posted after what accion queued, so handled after it.
        QMetaObject::invokeMethod(&bucle, &QEventLoop::quit, Qt::QueuedConnection);
    });
    bucle.exec();
}

void MensajesGrabados::anotar(Tipo tipo, const QString &texto)
{
    const Registro registro {tipo, texto};
    m_registros.append(registro);
    if (alLlegar)
        alLlegar(registro);
}

void MensajesGrabados::mostrar(Tipo tipo, const QString &texto)
{
    anotar(tipo, texto);
}

bool MensajesGrabados::preguntar(Tipo tipo, const QString &texto)
{
    anotar(tipo, texto);
    const auto respuesta = siguienteRespuesta(texto);
    if (respuesta && respuesta->esTexto) {
        QTest::qFail(
                qPrintable(u"Se esperaba una petición de texto y llegó la pregunta: "_s + texto),
                __FILE__, __LINE__);
        return false;
    }
    // With no scripted answer the question counts as declined.
    return respuesta && respuesta->afirmativa;
}

bool MensajesGrabados::pedir(const QString &titulo, const QString &etiqueta, QString &valor)
{
    const QString texto = titulo + u'\n' + etiqueta;
    anotar(Tipo::PedirTexto, texto);
    const auto respuesta = siguienteRespuesta(texto);
    // No scripted answer: the input box counts as cancelled and valor is left as it was.
    if (!respuesta)
        return false;
    if (!respuesta->esTexto) {
        QTest::qFail(
                qPrintable(u"Se esperaba una pregunta y llegó la petición de texto: "_s + texto),
                __FILE__, __LINE__);
        return false;
    }
    if (!respuesta->afirmativa)
        return false;
    valor = respuesta->texto;
    return true;
}

std::optional<MensajesGrabados::Respuesta>
MensajesGrabados::siguienteRespuesta(const QString &texto)
{
    if (!m_respuestas.isEmpty())
        return m_respuestas.dequeue();
    // Set before the optional failure, so huboPreguntaSinRespuesta() reports it even when
    // fallarSinRespuesta is false.
    m_sinRespuesta = true;
    if (fallarSinRespuesta) {
        // qFail only marks the running test as failed; execution goes on and the caller still gets
        // no answer.
        QTest::qFail(qPrintable(u"Pregunta sin respuesta preparada: "_s + texto), __FILE__,
                     __LINE__);
    }
    return std::nullopt;
}
