# Installing as a desktop application (program, manual page, .desktop entry, hicolor icons,
# AppStream metainfo, copyright and changelog) and the Debian package built from that by
# `cpack -G DEB`.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/Changelog.cmake)

set(KORVISA_APP_ID ru.korvisa.KorvisaDevice)
set(KORVISA_MAINTAINER "Korvisa <support@korvisa.invalid>")
# Where the project is published, if it is: the homepage of the package and the metainfo,
# and where the metainfo's screenshots are found (<url>/docs/screens/...). Empty: neither.
set(KORVISA_PROJECT_URL "" CACHE STRING "The project's public web address; empty when it has none")

set(desktop_dir ${PROJECT_SOURCE_DIR}/resources/desktop)
set(package_dir ${PROJECT_BINARY_DIR}/package)
set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/korvisa-device)
file(MAKE_DIRECTORY ${package_dir})

korvisa_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md "${KORVISA_MAINTAINER}" ${package_dir}/changelog.gz
                  KORVISA_APPSTREAM_RELEASES)
set(KORVISA_APPSTREAM_URL "")
if(KORVISA_PROJECT_URL)
  set(KORVISA_APPSTREAM_URL "  <url type=\"homepage\">${KORVISA_PROJECT_URL}</url>
  <screenshots>
    <screenshot type=\"default\">
      <caption>Device list</caption>
      <image>${KORVISA_PROJECT_URL}/docs/screens/select.png</image>
    </screenshot>
    <screenshot>
      <caption>Parameter tree</caption>
      <image>${KORVISA_PROJECT_URL}/docs/screens/params-tree.png</image>
    </screenshot>
    <screenshot>
      <caption>Device panel and its menu</caption>
      <image>${KORVISA_PROJECT_URL}/docs/screens/menu.png</image>
    </screenshot>
  </screenshots>")
endif()
configure_file(${desktop_dir}/${KORVISA_APP_ID}.metainfo.xml.in ${package_dir}/${KORVISA_APP_ID}.metainfo.xml @ONLY)

# Manual pages are kept compressed.
add_custom_command(OUTPUT ${package_dir}/korvisa-device.1.gz
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/docs/korvisa-device.1 > ${package_dir}/korvisa-device.1.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/korvisa-device.1
  COMMENT "Compressing the manual page")
add_custom_target(korvisa_manpage ALL DEPENDS ${package_dir}/korvisa-device.1.gz)

install(TARGETS korvisa-device RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${package_dir}/korvisa-device.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${desktop_dir}/${KORVISA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_dir}/${KORVISA_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/images/AppIcon${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${KORVISA_APP_ID}.png)
endforeach()
install(FILES ${package_dir}/${KORVISA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/docs/copyright ${package_dir}/changelog.gz DESTINATION ${doc_dir})

set(CPACK_PACKAGE_NAME korvisa-device)
set(CPACK_PACKAGE_VENDOR "Korvisa")
set(CPACK_PACKAGE_CONTACT "${KORVISA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configurator for Korvisa security-alarm devices")
set(CPACK_PACKAGE_DESCRIPTION
    "An installer's tool for the Korvisa security-alarm devices Ramsel, Pelkan,
Tivor-II and Nemba-III. It connects to one device at a time over USB (a
virtual serial port) or Bluetooth to edit its parameters, bind keys, fobs and
sensors, join Wi-Fi networks and read a Tivor-II's journal. It also saves,
loads and compares device settings from a script, without a window.
.
The program is in Russian.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(KORVISA_PROJECT_URL)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KORVISA_PROJECT_URL}")
endif()
# The libraries the program links, as Debian names them (dpkg-shlibdeps), and what Qt loads
# at run time without linking it: the audio output plugins (within Qt 6's multimedia library
# itself), Qt's own Russian texts and the SQLite driver of Qt SQL, which the register is kept
# through.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(KORVISA_QT STREQUAL "6")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, libqt6sql6-sqlite")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt5multimedia5-plugins, qttranslations5-l10n, libqt5sql5-sqlite")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager, bluez")
include(CPack)
