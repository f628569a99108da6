# The Debian package, made by CPack's DEB generator (scripts/package):
# vistopa_<version>_<arch>.deb with everything that the install rules install.
# Its dependencies are read from the programs' shared libraries by
# dpkg-shlibdeps, so apt pulls in only what they link, and what they load at
# run time is named below.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vistopa)
set(CPACK_PACKAGE_VENDOR "The Vistopa developers")
set(CPACK_PACKAGE_CONTACT "${VISTOPA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "exact GPS coordinate converter and waypoint file builder")
set(CPACK_PACKAGE_DESCRIPTION
    "Vistopa is a small field utility for people who work with GPS coordinates.\n"
    "One window converts degrees, minutes and seconds to decimal degrees and\n"
    "back, collects waypoints typed by hand into an OziExplorer waypoint file,\n"
    "and keeps a diary in the folder it is started in. Numbers are read and\n"
    "shown by the program's own exact rules, the same on every machine, to the\n"
    "last digit.\n"
    ".\n"
    "The command vistopa-cli does the same conversions for many coordinates at\n"
    "once, reads coordinates as people write them, converts them to and from\n"
    "UTM, MGRS and the SK-42 Gauss-Krueger grid of Russian maps, and writes\n"
    "waypoint files for OziExplorer and GPX.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/vistopa/vistopa")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by Qt at run time, so no library names it: the X11 platform plugin,
# without which the window does not open. (libGeographicLib comes from
# dpkg-shlibdeps; PROJ's EPSG database, proj-data, is named here too,
# although libproj depends on it already and vistopa-cli, which holds the
# SK-42 definitions it needs, no longer reads it.)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, proj-data")
# PROJ is loaded by vistopa-cli when it first converts SK-42, not linked
# (grids/proj_library.h), so dpkg-shlibdeps does not see it: the package that
# holds the library is named here, at least at the version built with, as
# the library's own shlibs file asks (scripts/package checks that Depends
# names it).
find_program(DPKG_QUERY dpkg-query)
if(DPKG_QUERY)
  execute_process(COMMAND ${DPKG_QUERY} --search ${VISTOPA_PROJ_LIBRARY_FILE}
                  OUTPUT_VARIABLE proj_owner RESULT_VARIABLE proj_owner_status ERROR_QUIET)
  if(proj_owner_status EQUAL 0 AND proj_owner MATCHES "^([^:, ]+)")
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${CMAKE_MATCH_1} (>= ${VISTOPA_PROJ_VERSION})")
  else()
    message(WARNING "No Debian package holds ${VISTOPA_PROJ_LIBRARY_FILE}: "
                    "the package would not depend on PROJ")
  endif()
endif()
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
