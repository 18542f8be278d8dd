# What `cmake --install` puts on a Linux desktop, and the .deb that CPack makes of it: the client
# executable, its desktop entry and AppStream metainfo (both named after the application
# identifier), the icon in the hicolor theme, a manual page, and the package's copyright and
# changelog. Tools, the local plan service, test programs and the development CA have no install
# rules, so neither `cmake --install` nor the package ever carries them.
include(GNUInstallDirs)

# The identity comes from the built-in configuration, the one place that fixes it.
file(READ "${PROJECT_SOURCE_DIR}/config/app_config.hpp" _vexo_app_config)
foreach(field identifier product_name package_name)
  if(NOT _vexo_app_config MATCHES "\\.${field} = \"([^\"]+)\"")
    message(FATAL_ERROR "config/app_config.hpp: no .${field} in the identity")
  endif()
  set(_vexo_${field} "${CMAKE_MATCH_1}")
endforeach()
set(VEXO_APP_ID "${_vexo_identifier}")
set(VEXO_PRODUCT_NAME "${_vexo_product_name}")
set(VEXO_PACKAGE "${_vexo_package_name}")
set(VEXO_EXECUTABLE "vexo-client")
string(TOUPPER "${VEXO_EXECUTABLE}" VEXO_EXECUTABLE_UPPER)
set(VEXO_VERSION "${PROJECT_VERSION}")
set(VEXO_DESCRIPTION "${PROJECT_DESCRIPTION}")
# The window's class (X11 WM_CLASS) and Wayland application id: the shell names its program after
# the identifier, so the desktop can match the window to this entry.
set(VEXO_WINDOW_CLASS "${VEXO_APP_ID}")
set(VEXO_RELEASE_DATE "2026-12-16")
set(VEXO_RELEASE_DATE_RFC2822 "Wed, 16 Dec 2026 00:00:00 +0000")
set(VEXO_MAINTAINER "Traskel <kelvaro@traskel.com>" CACHE STRING "Maintainer of the .deb package")

set(_vexo_linux "${PROJECT_SOURCE_DIR}/config/linux")
set(_vexo_desktop_out "${CMAKE_BINARY_DIR}/desktop")
configure_file("${_vexo_linux}/desktop-entry.in" "${_vexo_desktop_out}/${VEXO_APP_ID}.desktop" @ONLY)
configure_file("${_vexo_linux}/metainfo.xml.in" "${_vexo_desktop_out}/${VEXO_APP_ID}.metainfo.xml"
               @ONLY)
configure_file("${_vexo_linux}/changelog.in" "${_vexo_desktop_out}/changelog" @ONLY)
configure_file("${_vexo_linux}/manual-page.1.in" "${_vexo_desktop_out}/${VEXO_EXECUTABLE}.1" @ONLY)

# Debian wants the changelog and the manual page compressed, without a time stamp in the header
# so that two builds give the same bytes.
find_program(VEXO_GZIP gzip REQUIRED)
find_program(VEXO_CONVERT convert REQUIRED)
set(_vexo_gzipped "")
foreach(name changelog ${VEXO_EXECUTABLE}.1)
  add_custom_command(
    OUTPUT "${_vexo_desktop_out}/${name}.gz"
    COMMAND "${VEXO_GZIP}" -9nkf "${_vexo_desktop_out}/${name}"
    DEPENDS "${_vexo_desktop_out}/${name}"
    COMMENT "Compressing ${name} for the package" VERBATIM)
  list(APPEND _vexo_gzipped "${_vexo_desktop_out}/${name}.gz")
endforeach()

# The theme icons, rendered from the one source picture at every size the desktop asks for.
set(VEXO_ICON_SIZES 16 24 32 48 64 128 256)
set(_vexo_icon_svg "${PROJECT_SOURCE_DIR}/config/icons/app-icon.svg")
set(_vexo_hicolor "${CMAKE_BINARY_DIR}/hicolor")
set(_vexo_theme_icons "${_vexo_hicolor}/scalable/apps/${VEXO_APP_ID}.svg")
set(_vexo_render_icons "")
foreach(size ${VEXO_ICON_SIZES})
  set(png "${_vexo_hicolor}/${size}x${size}/apps/${VEXO_APP_ID}.png")
  list(APPEND _vexo_theme_icons "${png}")
  list(APPEND _vexo_render_icons
       COMMAND "${CMAKE_COMMAND}" -E make_directory "${_vexo_hicolor}/${size}x${size}/apps"
       COMMAND "${VEXO_CONVERT}" -background none -density 384 "${_vexo_icon_svg}"
               -resize ${size}x${size} -strip "PNG32:${png}")
endforeach()
add_custom_command(
  OUTPUT ${_vexo_theme_icons}
  ${_vexo_render_icons}
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${_vexo_hicolor}/scalable/apps"
  COMMAND "${CMAKE_COMMAND}" -E copy "${_vexo_icon_svg}" "${_vexo_hicolor}/scalable/apps/${VEXO_APP_ID}.svg"
  DEPENDS "${_vexo_icon_svg}"
  COMMENT "Rendering the theme icons" VERBATIM)
add_custom_target(vexo_desktop_files ALL DEPENDS ${_vexo_theme_icons} ${_vexo_gzipped})

# Everything below belongs to one component, the only one the package takes.
set(_vexo_component kelvaro)
if(TARGET ${VEXO_EXECUTABLE})
  install(TARGETS ${VEXO_EXECUTABLE} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
          COMPONENT ${_vexo_component})
endif()
install(FILES "${_vexo_desktop_out}/${VEXO_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT ${_vexo_component})
install(FILES "${_vexo_desktop_out}/${VEXO_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo" COMPONENT ${_vexo_component})
install(DIRECTORY "${_vexo_hicolor}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor"
        COMPONENT ${_vexo_component})
install(FILES "${_vexo_desktop_out}/${VEXO_EXECUTABLE}.1.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT ${_vexo_component})
install(FILES "${_vexo_linux}/copyright" "${_vexo_desktop_out}/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT ${_vexo_component})

# --- The .deb ----------------------------------------------------------------------------------
# `cpack` installs the component only; it need not build every test program first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "${VEXO_PACKAGE}")
set(CPACK_PACKAGE_VERSION "${VEXO_VERSION}")
set(CPACK_PACKAGE_VENDOR "Traskel")
set(CPACK_PACKAGE_CONTACT "${VEXO_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};${_vexo_component};/")
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}/package")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The libraries the executable links decide the rest of the dependencies. Declared here: the
# fonts, for the page's Chinese text, which no library pulls in; libcurl, which the network thread
# loads at run time, out of dpkg-shlibdeps's sight (7.87 for the newest options the client sets).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, libcurl4 (>= 7.87.0)")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for crane-lifting plans")
# The summary is the synopsis line; this is the extended description below it.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "A site engineer enters the working conditions of one crane lift and obtains a\n"
       "lifting plan from the plan service: the recommended crane with its key figures,\n"
       "the alternatives, and the complete plan as a PDF in the default browser.")
include(CPack)
