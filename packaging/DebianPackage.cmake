# The Debian package: `make deb` (cpack -G DEB in the build tree) makes rezo77_VERSION_ARCH.deb
# of what `cmake --install` puts in place, under /usr, with its dependencies computed by
# dpkg-shlibdeps and the documentation Debian asks of every package (copyright, changelog),
# with the controller files beside it.

set(REZO77_MAINTAINER "REZO77 maintainers <maintainers@users.noreply.c-seed-9ee0382e.example>"
    CACHE STRING "The package's maintainer: name <address>")

# Debian keeps manual pages and changelogs compressed, reproducibly (no name, no time).
find_program(GZIP_PROGRAM gzip REQUIRED)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/rezo77.1.gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9nkf ${CMAKE_BINARY_DIR}/packaging/changelog
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/docs/rezo77.1 ${CMAKE_BINARY_DIR}/packaging/rezo77.1
  COMMAND ${GZIP_PROGRAM} -9nf ${CMAKE_BINARY_DIR}/packaging/rezo77.1
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/rezo77.1 ${CMAKE_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(rezo77_packaging_docs ALL
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/rezo77.1.gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)

install(FILES ${CMAKE_BINARY_DIR}/packaging/rezo77.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The controller files: the generic mapping to copy and change, and its guide.
install(FILES ${CMAKE_SOURCE_DIR}/resources/controllers/generic.map
  DESTINATION ${CMAKE_INSTALL_DATADIR}/rezo77/controllers)
install(FILES ${CMAKE_SOURCE_DIR}/docs/controllers.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The package is made from a finished build (`make deb` builds first, and so does `make test`
# before the package test): installing, and so cpack, rebuilds nothing.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rezo77)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${REZO77_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${REZO77_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its display plugins at run time, out of dpkg-shlibdeps' sight: the Wayland one is
# named here, and the X11 one comes with Qt's own packages.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "virtual vinyl turntable for MP3 tracks")
# The synopsis is the summary above; CPack indents this text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "REZO77 presses one MP3 onto a record shaded by the track's loudness and
plays it on a simulated 45 rpm platter: pitch sliders, Quartz Lock, Reverse
Play, Nudge and Twist, cue points, tap tempo, and the mouse on the record to
scratch or jog. It can record the set to a WAV file and run scripted sessions
headless.")
include(CPack)
