# A local certificate authority for development and tests, generated into the build folder. It
# signs the loopback certificate of the local plan service and of the test peers; a development
# build trusts it as its extra root. Its name constraints confine it to localhost and the loopback
# addresses, so even a build that trusts it by mistake trusts it for no other host (OpenSSL, and
# so the program's TLS, enforces them). A release build turns VEXO_DEV_CA off.
find_program(OPENSSL_EXECUTABLE openssl REQUIRED)

# Only for a service on loopback: a build for a real service must carry neither the CA nor its key,
# so this fails before anything is generated. (A malformed address is VexoServiceBase's to refuse.)
if(VEXO_SERVICE_BASE MATCHES "^https://([^/?#]+)/api$")
  set(_vexo_service_authority "${CMAKE_MATCH_1}")
  if(NOT _vexo_service_authority MATCHES
     "^(localhost|127\\.[0-9]+\\.[0-9]+\\.[0-9]+|\\[::1\\])(:[0-9]+)?$")
    message(FATAL_ERROR "VEXO_DEV_CA is for a service on loopback (localhost, 127.x.x.x, [::1]); "
                        "turn it off for ${VEXO_SERVICE_BASE}: -DVEXO_DEV_CA=OFF")
  endif()
endif()
set(VEXO_DEV_CA_DIR "${CMAKE_BINARY_DIR}/dev-ca")
# Raised whenever the CA's form changes: a build folder holding an older CA regenerates it.
set(VEXO_DEV_CA_VERSION 3)
set(VEXO_DEV_CA_LOOPBACK_NAMES
    "DNS:localhost,IP:127.0.0.0/255.0.0.0,IP:::1/ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff")

function(_vexo_openssl)
  execute_process(COMMAND "${OPENSSL_EXECUTABLE}" ${ARGN} WORKING_DIRECTORY "${VEXO_DEV_CA_DIR}"
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "openssl ${ARGN} failed: ${err}")
  endif()
endfunction()

# Issues NAME.pem/NAME.key for the subject alternative names SAN (none if empty) and the common
# name CN (NAME if not given), signed by the CA.
function(_vexo_issue name san)
  set(common_name "${name}")
  if(ARGC GREATER 2)
    set(common_name "${ARGV2}")
  endif()
  set(alt_names "")
  if(NOT san STREQUAL "")
    set(alt_names "subjectAltName=${san}\n")
  endif()
  file(WRITE "${VEXO_DEV_CA_DIR}/${name}.ext"
       "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
       "extendedKeyUsage=serverAuth\n${alt_names}")
  _vexo_openssl(req -new -newkey rsa:2048 -nodes -keyout ${name}.key -out ${name}.csr
                -subj "/CN=${common_name}")
  _vexo_openssl(x509 -req -in ${name}.csr -CA ca.pem -CAkey ca.key -CAcreateserial
                -out ${name}.pem -days 3650 -sha256 -extfile ${name}.ext)
endfunction()

set(_vexo_dev_ca_marker "${VEXO_DEV_CA_DIR}/version")
set(_vexo_dev_ca_found "")
if(EXISTS "${_vexo_dev_ca_marker}")
  file(READ "${_vexo_dev_ca_marker}" _vexo_dev_ca_found)
  string(STRIP "${_vexo_dev_ca_found}" _vexo_dev_ca_found)
endif()
if(NOT _vexo_dev_ca_found STREQUAL "${VEXO_DEV_CA_VERSION}"
   OR NOT EXISTS "${VEXO_DEV_CA_DIR}/cnonly.pem")
  file(REMOVE_RECURSE "${VEXO_DEV_CA_DIR}")
  file(MAKE_DIRECTORY "${VEXO_DEV_CA_DIR}")
  string(REPLACE "," ",permitted;" _vexo_permitted "permitted;${VEXO_DEV_CA_LOOPBACK_NAMES}")
  # A configuration file: the constraints' own ";" would split a command-line argument here.
  file(WRITE "${VEXO_DEV_CA_DIR}/ca.cnf"
       "[req]\ndistinguished_name=dn\nx509_extensions=ca\nprompt=no\n"
       "[dn]\nCN=Kelvaro Local Development CA\n"
       "[ca]\nbasicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n"
       "subjectKeyIdentifier=hash\nnameConstraints=critical,${_vexo_permitted}\n")
  _vexo_openssl(req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 3650 -sha256
                -config ca.cnf)
  # The loopback service certificate.
  _vexo_issue(server "IP:127.0.0.1,DNS:localhost")
  # Signed by the CA and inside its constraints, but for another loopback host than the one the
  # peers listen on (127.0.0.1): the host-name check alone must reject it.
  _vexo_issue(otherhost "IP:127.0.0.2,DNS:other.localhost")
  # For a host outside the constraints: only the constraints reject it.
  _vexo_issue(outside "DNS:example.com")
  # The host in the common name alone, no subject alternative name: refused, as browsers do.
  _vexo_issue(cnonly "" localhost)
  # Trusted by nothing.
  _vexo_openssl(req -x509 -newkey rsa:2048 -nodes -keyout selfsigned.key -out selfsigned.pem
                -days 3650 -sha256 -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1")
  file(WRITE "${_vexo_dev_ca_marker}" "${VEXO_DEV_CA_VERSION}\n")
  message(STATUS "Generated the local development CA in ${VEXO_DEV_CA_DIR}")
endif()

if(NOT VEXO_EXTRA_ROOT_CA)
  set(VEXO_EXTRA_ROOT_CA "${VEXO_DEV_CA_DIR}/ca.pem" CACHE FILEPATH "" FORCE)
endif()
