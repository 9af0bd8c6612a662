#!/usr/bin/env python3
"""A stand-in for the tax agency's invoice-record service, for the tests.

HTTPS that requires a client certificate signed by the given authority. The first part of the
path chooses the answer:
  /correcto    every record accepted
  /errores     every record accepted with errors
  /incorrecto  every record rejected
  /duplicado   every record rejected as already received, accepted back then
  /fallo       the whole request refused with a SOAP fault (HTTP 500)
  /lento       no answer for a minute
"?espera=N" sets TiempoEsperaEnvio (0 by default). Each request's RegFactuSistemaFacturacion is
saved as peticion-N.xml in the folder given, and the port listened on is written to its file.

Usage: servidor_aeat.py CERT KEY CA FOLDER PORT_FILE
"""

import http.server
import os
import ssl
import sys
import time
import urllib.parse
import xml.etree.ElementTree as ET

SOAP = "http://schemas.xmlsoap.org/soap/envelope/"
LR = ("https://www2.agenciatributaria.gob.es/static_files/common/internet/dep/aplicaciones/"
      "es/aeat/tike/cont/ws/SuministroLR.xsd")
SF = ("https://www2.agenciatributaria.gob.es/static_files/common/internet/dep/aplicaciones/"
      "es/aeat/tike/cont/ws/SuministroInformacion.xsd")
RESP = ("https://www2.agenciatributaria.gob.es/static_files/common/internet/dep/aplicaciones/"
        "es/aeat/tike/cont/ws/RespuestaSuministro.xsd")

cert, key, ca, carpeta, fichero_puerto = sys.argv[1:6]
cuenta = [0]


def texto(elemento, nombre):
    for e in elemento.iter():
        if e.tag.endswith("}" + nombre):
            return e.text or ""
    return ""


def linea(registro, modo):
    anulacion = registro.tag.endswith("RegistroAnulacion")
    sufijo = "Anulada" if anulacion else ""
    nif = texto(registro, "IDEmisorFactura" + sufijo)
    numero = texto(registro, "NumSerieFactura" + sufijo)
    fecha = texto(registro, "FechaExpedicionFactura" + sufijo)
    estado, codigo, descripcion, duplicado = "Correcto", "", "", ""
    if modo == "errores":
        estado, codigo = "AceptadoConErrores", "2007"
        descripcion = "El campo NombreRazon del destinatario no coincide con el censo."
    elif modo == "incorrecto":
        estado, codigo = "Incorrecto", "1104"
        descripcion = "Valor del campo NumSerieFactura incorrecto."
    elif modo == "duplicado":
        estado, codigo = "Incorrecto", "3000"
        descripcion = "Registro de facturación duplicado."
        duplicado = ("<tikR:RegistroDuplicado><tik:IdPeticionRegistroDuplicado>202412130001"
                     "</tik:IdPeticionRegistroDuplicado><tik:EstadoRegistroDuplicado>Correcta"
                     "</tik:EstadoRegistroDuplicado></tikR:RegistroDuplicado>")
    errores = ""
    if codigo:
        errores = (f"<tikR:CodigoErrorRegistro>{codigo}</tikR:CodigoErrorRegistro>"
                   f"<tikR:DescripcionErrorRegistro>{descripcion}</tikR:DescripcionErrorRegistro>")
    return (f"<tikR:RespuestaLinea><tikR:IDFactura><tik:IDEmisorFactura>{nif}"
            f"</tik:IDEmisorFactura><tik:NumSerieFactura>{numero}</tik:NumSerieFactura>"
            f"<tik:FechaExpedicionFactura>{fecha}</tik:FechaExpedicionFactura></tikR:IDFactura>"
            f"<tikR:Operacion><tik:TipoOperacion>{'Anulacion' if anulacion else 'Alta'}"
            f"</tik:TipoOperacion></tikR:Operacion><tikR:EstadoRegistro>{estado}"
            f"</tikR:EstadoRegistro>{errores}{duplicado}</tikR:RespuestaLinea>")


class Agencia(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def responder(self, codigo, cuerpo):
        datos = cuerpo.encode("utf-8")
        self.send_response(codigo)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(datos)))
        self.end_headers()
        self.wfile.write(datos)

    def do_POST(self):
        url = urllib.parse.urlparse(self.path)
        modo = url.path.strip("/").split("/")[0]
        espera = urllib.parse.parse_qs(url.query).get("espera", ["0"])[0]
        cuerpo = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        sobre = ET.fromstring(cuerpo)
        peticion = sobre.find(f"{{{SOAP}}}Body/{{{LR}}}RegFactuSistemaFacturacion")
        cuenta[0] += 1
        if peticion is not None:
            with open(os.path.join(carpeta, f"peticion-{cuenta[0]}.xml"), "wb") as f:
                f.write(ET.tostring(peticion, encoding="utf-8"))
        if modo == "lento":
            time.sleep(60)
        if modo == "fallo" or peticion is None:
            self.responder(500, f'<env:Envelope xmlns:env="{SOAP}"><env:Body><env:Fault>'
                           "<faultcode>env:Client</faultcode><faultstring>Codigo[4102].El XML "
                           "no cumple el esquema.</faultstring></env:Fault></env:Body>"
                           "</env:Envelope>")
            return
        registros = [r for r in peticion.iter()
                     if r.tag in (f"{{{SF}}}RegistroAlta", f"{{{SF}}}RegistroAnulacion")]
        lineas = "".join(linea(r, modo) for r in registros)
        estado = {"correcto": "Correcto", "errores": "ParcialmenteCorrecto",
                  "duplicado": "Incorrecto", "incorrecto": "Incorrecto"}.get(modo, "Correcto")
        csv = "" if estado == "Incorrecto" else f"<tikR:CSV>A-PRUEBA{cuenta[0]:04d}</tikR:CSV>"
        self.responder(200, f'<env:Envelope xmlns:env="{SOAP}"><env:Header/><env:Body>'
                       f'<tikR:RespuestaRegFactuSistemaFacturacion xmlns:tikR="{RESP}" '
                       f'xmlns:tik="{SF}">{csv}<tikR:TiempoEsperaEnvio>{espera}'
                       f"</tikR:TiempoEsperaEnvio><tikR:EstadoEnvio>{estado}</tikR:EstadoEnvio>"
                       f"{lineas}</tikR:RespuestaRegFactuSistemaFacturacion></env:Body>"
                       "</env:Envelope>")


class Servidor(http.server.ThreadingHTTPServer):
    daemon_threads = True


servidor = Servidor(("127.0.0.1", 0), Agencia)
contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
contexto.load_cert_chain(cert, key)
contexto.load_verify_locations(ca)
contexto.verify_mode = ssl.CERT_REQUIRED
servidor.socket = contexto.wrap_socket(servidor.socket, server_side=True)
with open(fichero_puerto + ".tmp", "w") as f:
    f.write(str(servidor.server_address[1]))
os.replace(fichero_puerto + ".tmp", fichero_puerto)
servidor.serve_forever()
