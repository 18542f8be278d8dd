# The service base address is checked once, here, so that neither the program nor the page
# ever has to cope with a malformed one.
if(NOT VEXO_SERVICE_BASE MATCHES "^https://[^/?#]+/api$")
  message(FATAL_ERROR "VEXO_SERVICE_BASE must be an https address whose path is /api without a "
                      "trailing slash, got '${VEXO_SERVICE_BASE}'")
endif()
string(REGEX REPLACE "/api$" "" VEXO_SITE_ROOT "${VEXO_SERVICE_BASE}")
if(VEXO_EXTRA_ROOT_CA AND NOT EXISTS "${VEXO_EXTRA_ROOT_CA}")
  if(NOT VEXO_DEV_CA)
    message(FATAL_ERROR "VEXO_EXTRA_ROOT_CA names a missing file: ${VEXO_EXTRA_ROOT_CA}")
  endif()
endif()
# A release is made for the maker's service; a program for the local plan service is a
# development build, which trusts the build's own CA.
if(NOT VEXO_DEV_CA AND VEXO_SERVICE_BASE MATCHES "^https://(127\\.|localhost|\\[::1\\])")
  message(FATAL_ERROR
          "${VEXO_SERVICE_BASE} is a loopback address, which a release build refuses: a release "
          "calls the maker's service (-DVEXO_SERVICE_BASE=https://HOST/api). For the local plan "
          "service build the dev preset (Linux) or the windows preset (cmake --preset windows && "
          "cmake --build --preset windows); its installers: "
          "scripts/package-windows --prebuilt build/windows")
endif()
