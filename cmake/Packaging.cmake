# `cpack -G DEB` in the build folder packs what `cmake --install` puts into a Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VENDOR Quorvan)
set(CPACK_PACKAGE_CONTACT "Quorvan <support@quorvan.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Take a webcam picture at a regular interval")
# One paragraph, in lines short enough for a package manager.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Tarnwick takes a webcam picture automatically, every 5 seconds up to every"
  "24 hours, and saves each one, fitted to a size you choose, as a JPEG or BMP"
  "file named after the date and time. It sits in the system tray, can start"
  "with the desktop session, and can capture without a desktop as a user service.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package's own revision of the program's version (0.1.0-1): its changelog is then
# changelog.Debian, as for any package of a program made elsewhere.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
# The libraries the program links, as dpkg-shlibdeps finds them, and the camera plugins
# that GStreamer loads at run time; QtKeychain reaches the desktop's keyring through libsecret,
# which it too loads at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, libsecret-1-0")
# The face the windows ask for (Arial) has a metric-compatible stand-in there; Qt needs its
# Wayland plugin to open a window of its own in a Wayland session (else it goes through X).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, qt6-wayland")

include(CPack)
