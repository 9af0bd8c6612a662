#!/usr/bin/env bash
# Builds the Debian package from an already built tree into a temporary folder and checks it:
# the files it installs, lintian with no errors, the menu entry and the AppStream data.
#   comprobar-paquete.sh CARPETA_DE_COMPILACION
# Exit 77 (skipped) when a checking tool is missing, unless CI=true.
set -euo pipefail

build=$(cd "$1" && pwd)
fuente=$(cd "$(dirname "$0")" && pwd)
id=com.trevanox.quenvalia

faltan=()
for herramienta in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli; do
  command -v "$herramienta" >/dev/null || faltan+=("$herramienta")
done
if [ ${#faltan[@]} -gt 0 ]; then
  echo "Faltan: ${faltan[*]} (scripts/instalar-dependencias.sh los instala)" >&2
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1 || {
  cat "$tmp/cpack.log" >&2
  exit 1
}
deb=$(ls "$tmp"/quenvalia_*.deb)
echo "Paquete: $(basename "$deb")"

fallos=0
falla() {
  echo "FALLO: $*" >&2
  fallos=$((fallos + 1))
}

dpkg-deb -c "$deb" | awk '{print $1, $NF}' >"$tmp/contenido"
esperados=(
  "-rwxr-xr-x ./usr/bin/quenvalia"
  "-rwxr-xr-x ./usr/bin/quenvalia-admin"
  "-rw-r--r-- ./usr/share/quenvalia/crear_tablas.sql"
  "-rw-r--r-- ./usr/share/quenvalia/datos_iniciales.sql"
  "-rwxr-xr-x ./usr/share/quenvalia/servidor-privado.sh"
  "-rw-r--r-- ./usr/share/applications/$id.desktop"
  "-rw-r--r-- ./usr/share/metainfo/$id.metainfo.xml"
  "-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/$id.svg"
  "-rw-r--r-- ./usr/share/doc/quenvalia/copyright"
  "-rw-r--r-- ./usr/share/doc/quenvalia/changelog.gz"
)
for t in 16 24 32 48 64 128 256; do
  esperados+=("-rw-r--r-- ./usr/share/icons/hicolor/${t}x${t}/apps/$id.png")
done
for e in "${esperados[@]}"; do
  grep -qxF -- "$e" "$tmp/contenido" || falla "el paquete no tiene «$e»"
done
if grep -q ' \./usr/local/' "$tmp/contenido"; then
  falla "el paquete instala en /usr/local"
fi

# The 48 px icon really is 48 px (the PNG header's width and height).
dpkg-deb -x "$deb" "$tmp/raiz"
tamano=$(od -An -tu1 -j16 -N8 "$tmp/raiz/usr/share/icons/hicolor/48x48/apps/$id.png" | tr -s ' ')
[ "$tamano" = " 0 0 0 48 0 0 0 48" ] || falla "el icono de 48 px mide$tamano"

campos=$(dpkg-deb -f "$deb" Depends Recommends)
echo "$campos"
for dep in mariadb-client libqt6widgets6 libmariadb3; do
  grep -q "^Depends:.*\b$dep\b" <<<"$campos" || falla "Depends no nombra $dep"
done
grep -q '^Recommends:.*\bxdg-utils\b' <<<"$campos" || falla "Recommends no nombra xdg-utils"

if ! lintian --fail-on error "$deb" >"$tmp/lintian" 2>&1; then
  falla "lintian encuentra errores"
fi
cat "$tmp/lintian"
grep -q '^E: ' "$tmp/lintian" && falla "lintian informa de errores"

desktop-file-validate "$tmp/raiz/usr/share/applications/$id.desktop" || falla "desktop-file-validate"
appstreamcli validate --no-net "$tmp/raiz/usr/share/metainfo/$id.metainfo.xml" \
  || falla "appstreamcli validate"

[ "$fallos" -eq 0 ] || exit 1
echo "Paquete correcto."
