#!/usr/bin/python3
"""A throwaway SMTP server for the tests (Debian's python3-aiosmtpd).

Listens on 127.0.0.1 at a free port and prints that port as the first line of its standard
output. Every message accepted is saved as mensaje-NNNN.json in the folder given, before the
end of its data is answered, with:
  tls        whether the session was encrypted (STARTTLS done, or implicit TLS)
  auth       {"mecanismo": ..., "usuario": ...} of the login, or null
  mail_from  the envelope's sender; rcpt the envelope's recipients
  raw        the bytes received (dot-stuffing undone), base64
  headers    [[name, value], ...] in order, values decoded (email.policy.default)
  addresses  {"From": [[display name, address], ...], "To": ..., "Cc": ..., "Reply-To": ...}
  body       the text part, decoded
  attachments [{"name", "content_type", "data" (base64)}, ...]

Options:
  --carpeta DIR             where the messages go (required)
  --usuario U --contrasena P  credentials accepted by AUTH (AUTH is offered only with them)
  --exigir-login            MAIL before a login is answered 530
  --rechazar ADDR           RCPT TO that address is answered 550 (may be repeated)
  --starttls | --tls        STARTTLS offered, or TLS from the first byte (need --certificado
                            and --clave, PEM files)
  --cortar                  every connection is closed as soon as it is accepted
  --pausa S                 waits S seconds before answering the end of the data
SIGTERM ends it, and so does the end of its standard input (the test that started it is
gone).
"""

import argparse
import asyncio
import base64
import email
import email.policy
import json
import os
import signal
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

opciones = argparse.ArgumentParser()
opciones.add_argument("--carpeta", required=True)
opciones.add_argument("--usuario")
opciones.add_argument("--contrasena")
opciones.add_argument("--exigir-login", action="store_true")
opciones.add_argument("--rechazar", action="append", default=[])
cifrado = opciones.add_mutually_exclusive_group()
cifrado.add_argument("--starttls", action="store_true")
cifrado.add_argument("--tls", action="store_true")
opciones.add_argument("--certificado")
opciones.add_argument("--clave")
opciones.add_argument("--cortar", action="store_true")
opciones.add_argument("--pausa", type=float, default=0.0)
args = opciones.parse_args()

rechazadas = {d.lower() for d in args.rechazar}
cuenta = [0]


def guardar(datos):
    cuenta[0] += 1
    nombre = os.path.join(args.carpeta, "mensaje-%04d.json" % cuenta[0])
    # Written aside and renamed, so that a reader never sees half a file.
    with open(nombre + ".tmp", "w", encoding="utf-8") as f:
        json.dump(datos, f, ensure_ascii=False, indent=1)
    os.replace(nombre + ".tmp", nombre)


def decodificar(bruto):
    mensaje = email.message_from_bytes(bruto, policy=email.policy.default)
    cabeceras = [[n, str(v)] for n, v in mensaje.items()]
    direcciones = {}
    for nombre in ("From", "To", "Cc", "Reply-To"):
        if mensaje[nombre] is not None:
            direcciones[nombre] = [[d.display_name, d.addr_spec]
                                   for d in mensaje[nombre].addresses]
    texto = mensaje.get_body(preferencelist=("plain",))
    cuerpo = texto.get_content() if texto is not None else ""
    adjuntos = []
    for parte in mensaje.iter_attachments():
        adjuntos.append({
            "name": parte.get_filename(),
            "content_type": parte.get_content_type(),
            "data": base64.b64encode(parte.get_payload(decode=True) or b"").decode("ascii"),
        })
    return cabeceras, direcciones, cuerpo, adjuntos


class Manejador:
    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        # Without credentials there is no AUTH at all (aiosmtpd would offer an empty one).
        if args.usuario is None:
            responses = [r for r in responses if not r[4:].startswith("AUTH")]
        return responses

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in rechazadas:
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        bruto = envelope.original_content
        try:
            cabeceras, direcciones, cuerpo, adjuntos = decodificar(bruto)
        except Exception as e:  # saved all the same: the test shows what could not be read
            cabeceras, direcciones, cuerpo, adjuntos = [["X-Error-Prueba", repr(e)]], {}, "", []
        auth = getattr(session, "quenvalia_auth", None) if session.authenticated else None
        guardar({
            "tls": bool(args.tls or session.ssl is not None),
            "auth": auth,
            "mail_from": envelope.mail_from,
            "rcpt": list(envelope.rcpt_tos),
            "raw": base64.b64encode(bruto).decode("ascii"),
            "headers": cabeceras,
            "addresses": direcciones,
            "body": cuerpo,
            "attachments": adjuntos,
        })
        if args.pausa > 0:
            await asyncio.sleep(args.pausa)
        return "250 OK"


def autenticar(server, session, envelope, mecanismo, datos):
    if not isinstance(datos, LoginPassword) or args.usuario is None:
        return AuthResult(success=False, handled=False)
    usuario = datos.login.decode("utf-8", "replace")
    if usuario != args.usuario or datos.password.decode("utf-8", "replace") != args.contrasena:
        return AuthResult(success=False, handled=False)
    session.quenvalia_auth = {"mecanismo": mecanismo, "usuario": usuario}
    return AuthResult(success=True, auth_data=datos)


class Cortar(asyncio.Protocol):
    def connection_made(self, transport):
        transport.close()


def contexto_tls():
    contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    contexto.load_cert_chain(args.certificado, args.clave)
    return contexto


async def principal():
    bucle = asyncio.get_running_loop()
    tls = contexto_tls() if (args.starttls or args.tls) else None

    def sesion():
        if args.cortar:
            return Cortar()
        return SMTP(
            Manejador(),
            hostname="prueba.quenvalia",
            tls_context=tls if args.starttls else None,
            # With implicit TLS the session cannot tell it is encrypted: let it log in anyway.
            auth_require_tls=False,
            auth_required=args.exigir_login,
            authenticator=autenticar if args.usuario is not None else None,
            loop=bucle,
        )

    servidor = await bucle.create_server(sesion, "127.0.0.1", 0, ssl=tls if args.tls else None)
    print(servidor.sockets[0].getsockname()[1], flush=True)
    fin = bucle.create_future()

    def terminar():
        if not fin.done():
            fin.set_result(None)

    bucle.add_signal_handler(signal.SIGTERM, terminar)
    bucle.add_signal_handler(signal.SIGINT, terminar)

    # Standard input is the test's pipe: its end means the test is gone, crashed or not.
    def vigilar():
        if not os.read(0, 4096):
            bucle.remove_reader(0)
            terminar()

    bucle.add_reader(0, vigilar)
    await fin
    servidor.close()


if __name__ == "__main__":
    import logging
    import warnings

    # aiosmtpd warns about AUTH without TLS; the tests mean it.
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    asyncio.run(principal())
    sys.exit(0)
