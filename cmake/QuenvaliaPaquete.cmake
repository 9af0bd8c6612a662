# The Debian package: cmake --build --preset dev --target package writes quenvalia_<version>_<arch>.deb
# in the build folder. The libraries the executables link come from dpkg-shlibdeps; the rest are
# the programs the executables and the scripts start.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quenvalia)
set(CPACK_PACKAGE_VENDOR Trevanox)
set(CPACK_PACKAGE_CONTACT "Trevanox <soporte@trevanox.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "gestión comercial de una pequeña empresa")
set(CPACK_PACKAGE_DESCRIPTION
    "Terceros, artículos con stock y precios, facturas, albaranes, cobros, pagos,\n"
    "gastos, caja, partes de trabajo e incidencias sobre una base de datos MariaDB\n"
    "compartida por varios puestos. Incluye la orden de administración\n"
    "quenvalia-admin (copias de seguridad, creación de la base de datos, usuarios)\n"
    "y un servidor MariaDB privado para un solo puesto.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# gzip (copies) is essential in Debian, so it is not named.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "mariadb-client")
# The private server needs mariadb-server; Qt's own dialogs speak Spanish with its translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "mariadb-server, xdg-utils, qt6-translations-l10n")
include(CPack)
