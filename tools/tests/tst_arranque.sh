#!/usr/bin/env bash
# The first start on a machine with no database server: the start script sets up a private
# server, the database with its demonstration data and the settings file, and a second start
# reuses all of it. Usage: tst_arranque.sh BUILD_FOLDER
set -euo pipefail
compilacion=$(cd "$1" && pwd)
raiz=$(cd "$(dirname "$0")/../.." && pwd)
carpeta=$(mktemp -d /tmp/quenvalia-arranque.XXXXXX)
export QUENVALIA_COMPILACION=$compilacion
export QUENVALIA_SERVIDOR_DIR=$carpeta/mariadb
export QUENVALIA_INI=$carpeta/quenvalia.INI
unset DISPLAY WAYLAND_DISPLAY
terminar() {
  bash "$raiz/scripts/servidor-privado.sh" stop >/dev/null 2>&1 || true
  rm -rf "$carpeta"
}
trap terminar EXIT

falla() { echo "FALLO: $*" >&2; exit 1; }

salida=$(bash "$raiz/scripts/arrancar.sh" 2>&1) || { echo "$salida" >&2; falla "primer arranque"; }
grep -q 'Primer usuario del programa: admin' <<<"$salida" || { echo "$salida" >&2; falla "sin usuario"; }
grep -q '^Tipo BD MySQL - Servidor=127.0.0.1' "$QUENVALIA_INI" || falla "sin servidor en el fichero"
grep -q '^Tipo BD MySQL - Usuario lectura=.' "$QUENVALIA_INI" || falla "sin cuenta de lectura"

salida=$(bash "$raiz/scripts/arrancar.sh" 2>&1) || { echo "$salida" >&2; falla "segundo arranque"; }
if grep -q 'se prepara un servidor' <<<"$salida"; then
  echo "$salida" >&2
  falla "el segundo arranque vuelve a preparar el servidor"
fi
"$compilacion/tools/quenvalia-admin" comprobar --ini "$QUENVALIA_INI" >/dev/null \
  || falla "la conexión escrita no sirve"
echo "Arranque preparado y reutilizado."
