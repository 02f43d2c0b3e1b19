# `cpack -G DEB` in a build folder (scripts/package.sh does it from a Release
# build) makes otdr-upgrade_<version>_<arch>.deb. The install rules sit with
# the targets in app/ and cli/; the documents are installed here.

install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME otdr-upgrade)
set(CPACK_PACKAGE_VENDOR "otdr-upgrade developers")
set(CPACK_PACKAGE_CONTACT "otdr-upgrade developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Firmware and language pack upgrades of a handheld OTDR over a serial line")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop program and a command line tool with which a service technician sends\n\
a firmware file or a language pack to the instrument over a serial port.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The window's Chinese and Korean texts need a CJK font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-wqy-zenhei)
include(CPack)
