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
if(NOT VEXO_DEV_CA AND VEXO_SERVICE_BASE MATCHES "^https://(127\\.|localhost)")
  message(FATAL_ERROR "A release build must be given the maker's service address: "
                      "-DVEXO_SERVICE_BASE=https://HOST/api")
endif()
