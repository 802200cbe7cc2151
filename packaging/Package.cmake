# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# The Debian package, built by CPack from the install rules (scripts/package runs it): the files of
# `cmake --install` under /usr, plus what Debian asks of every package (copyright, changelog,
# compressed man pages), added by DebianExtras.cmake once CPack has staged the install.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pixelmarque)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Pixelmarque developers")
set(CPACK_PACKAGE_CONTACT "The Pixelmarque developers <dev@pixelmarque.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://pixelmarque.org/")
# The synopsis, then the long description: CPack indents it, where a lone "." is an empty line.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screenshot tool with annotations, in the system tray")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Pixelmarque lives in the system tray. It captures an area, a window or the
whole screen, at once or after five seconds, on X11 and on Wayland through
the desktop portal, and opens the capture in an editor: text labels with a
contrasting halo, yellow highlights, pixellated blur over what must not be
read, crop, undo and redo. The result is copied to the clipboard, saved as
PNG or JPEG with the screen's resolution, or shared.
.
Any image file can be opened for annotation as well. The program speaks
French.")
# The libraries the programs link are found by dpkg-shlibdeps; what Qt loads as plug-ins is not:
# the SVG icon engine and image plug-in (the tray and menu icons), the TIFF writer the clipboard
# copy offers beside PNG and the readers of the image formats beyond PNG and JPEG.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-image-formats-plugins")
# Qt's own French words (standard dialogs), the Wayland back-end, the desktop portal for captures
# and hot keys on Wayland, and the sound theme the "complete" and "message" sounds come from.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-translations-l10n, qt6-wayland, xdg-desktop-portal, xdg-desktop-portal-gtk | xdg-desktop-portal-backend, sound-theme-freedesktop")

set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianExtras.cmake)
set(PM_DEBIAN_DIR ${CMAKE_CURRENT_LIST_DIR}/debian)
# Read back by DebianExtras.cmake, which runs inside CPack.
set(CPACK_PM_DEBIAN_DIR ${PM_DEBIAN_DIR})

include(CPack)
