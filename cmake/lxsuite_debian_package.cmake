# The installed tree as one Debian package: cpack -G DEB in the build folder
# writes lxappaware_<version>_<arch>.deb, installed under /usr. Its library
# dependencies come from dpkg-shlibdeps (dpkg-dev).
set(LXAPPAWARE_PACKAGE_CONTACT "lxappaware maintainers <maintainers@lxappaware.invalid>"
  CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lxappaware)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${LXAPPAWARE_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "application awareness for the lxsuite tray host")
set(CPACK_PACKAGE_DESCRIPTION
  "The lxsuite tray host (lxtray) with its modules and the application-awareness plug-in, which records the programs a user runs and the load of the machine in an encrypted history per account, and the lxsuite command-line tool. The host runs as a systemd user service (lxsuite service install).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "systemd, bash-completion")
set(CPACK_STRIP_FILES ON)
include(CPack)
