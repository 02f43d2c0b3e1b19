# `cpack -G DEB` in a build folder (scripts/package.sh does it from a Release
# build) makes otdr-upgrade_<version>_<arch>.deb. The install rules sit with
# the targets in app/ and cli/; the documents Debian asks for are made and
# installed here: copyright, changelog, man pages and lintian overrides.

set(OTDR_PACKAGE_MAINTAINER "otdr-upgrade developers <packages@otdr-upgrade.invalid>"
    CACHE STRING "Maintainer of the Debian package: name <address>")

set(otdr_debian ${CMAKE_CURRENT_LIST_DIR}/debian)
set(otdr_package_docs ${CMAKE_BINARY_DIR}/package-docs)
file(MAKE_DIRECTORY ${otdr_package_docs})
configure_file(${otdr_debian}/copyright ${otdr_package_docs}/copyright @ONLY)
configure_file(${otdr_debian}/changelog ${otdr_package_docs}/changelog @ONLY)
configure_file(${otdr_debian}/otdr-upgrade.1 ${otdr_package_docs}/otdr-upgrade.1 @ONLY)

# Debian wants the changelog and the man pages compressed at the highest
# level and without a time stamp, so the package comes out the same each time.
set(otdr_gzip gzip -9nf)
add_custom_command(OUTPUT ${otdr_package_docs}/changelog.gz
    COMMAND ${otdr_gzip} -k ${otdr_package_docs}/changelog
    DEPENDS ${otdr_debian}/changelog VERBATIM)
set(otdr_manpages "")
if(OTDR_BUILD_APP)
  add_custom_command(OUTPUT ${otdr_package_docs}/otdr-upgrade.1.gz
      COMMAND ${otdr_gzip} -k ${otdr_package_docs}/otdr-upgrade.1
      DEPENDS ${otdr_debian}/otdr-upgrade.1 VERBATIM)
  list(APPEND otdr_manpages ${otdr_package_docs}/otdr-upgrade.1.gz)
endif()
find_program(OTDR_HELP2MAN help2man)
if(OTDR_HELP2MAN)
  # The command line's page is its own --help, so it never goes stale.
  add_custom_command(OUTPUT ${otdr_package_docs}/otdr-upgrade-cli.1.gz
      COMMAND ${CMAKE_COMMAND} -E env OTDR_CLI=$<TARGET_FILE:otdr-upgrade-cli>
              ${OTDR_HELP2MAN} --no-info --section=1 --include=${otdr_debian}/otdr-upgrade-cli.h2m
              "--name=upgrade an OTDR's firmware or language pack over a serial line"
              --output=${otdr_package_docs}/otdr-upgrade-cli.1 ${otdr_debian}/help-for-man.sh
      COMMAND ${otdr_gzip} ${otdr_package_docs}/otdr-upgrade-cli.1
      DEPENDS otdr-upgrade-cli ${otdr_debian}/help-for-man.sh ${otdr_debian}/otdr-upgrade-cli.h2m
      VERBATIM)
  list(APPEND otdr_manpages ${otdr_package_docs}/otdr-upgrade-cli.1.gz)
else()
  message(STATUS "help2man not found: the package will lack the man page of otdr-upgrade-cli")
endif()
add_custom_target(otdr_package_docs ALL DEPENDS ${otdr_package_docs}/changelog.gz ${otdr_manpages})

install(FILES README.md ${otdr_package_docs}/copyright ${otdr_package_docs}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${otdr_manpages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${otdr_debian}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME otdr-upgrade)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME otdr-upgrade)
set(CPACK_PACKAGE_VENDOR "otdr-upgrade developers")
set(CPACK_PACKAGE_CONTACT "${OTDR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${OTDR_PACKAGE_MAINTAINER}")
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
