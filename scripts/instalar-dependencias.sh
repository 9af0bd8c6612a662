#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the program need.
# Does nothing when every package is already there.
set -euo pipefail

paquetes=(
  build-essential cmake ninja-build pkg-config git clang-format
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
  libmariadb-dev mariadb-server mariadb-client gzip libcrypt-dev
  libxlsxwriter-dev libzip-dev libcurl4-openssl-dev libqrencode-dev libxml2-utils
  fonts-liberation2 xvfb xauth x11-utils imagemagick poppler-utils zbar-tools
  xdg-utils locales unzip python3 python3-aiosmtpd openssl
  dpkg-dev lintian desktop-file-utils appstream
)

faltan=()
for p in "${paquetes[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    faltan+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

if [ ${#faltan[@]} -gt 0 ]; then
  echo "Instalando: ${faltan[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${faltan[@]}"
fi

# The program runs in Spanish (Spain), the C library's locale included.
if ! locale -a 2>/dev/null | grep -qix 'es_ES.utf8'; then
  echo "Generando la configuración regional es_ES.UTF-8"
  "${sudo_cmd[@]}" sed -i 's/^# *\(es_ES.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^es_ES.UTF-8 UTF-8' /etc/locale.gen \
    || echo 'es_ES.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi
