# Installing as a desktop application (program, .desktop entry, hicolor icon, AppStream
# metainfo) and the Debian package built from that by `cpack -G DEB`.
include(GNUInstallDirs)

set(KORVISA_APP_ID ru.korvisa.KorvisaDevice)
set(desktop_dir ${PROJECT_SOURCE_DIR}/resources/desktop)
configure_file(${desktop_dir}/${KORVISA_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/${KORVISA_APP_ID}.metainfo.xml @ONLY)

install(TARGETS korvisa-device RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${desktop_dir}/${KORVISA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_dir}/${KORVISA_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_BINARY_DIR}/${KORVISA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_PACKAGE_NAME korvisa-device)
set(CPACK_PACKAGE_VENDOR "Korvisa")
set(CPACK_PACKAGE_CONTACT "Korvisa <support@korvisa.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Installer's configurator for Korvisa security-alarm devices")
set(CPACK_PACKAGE_DESCRIPTION
    "Connects to Ramsel, Pelkan, Tivor-II and Nemba-III devices over USB or Bluetooth to edit \
their parameters, bind keys, fobs and sensors, join WiFi networks and read a Tivor-II's journal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the program links, as Debian names them (dpkg-shlibdeps), and what Qt loads
# at run time without linking it: the audio output plugins.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt5multimedia5-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager, bluez")
include(CPack)
