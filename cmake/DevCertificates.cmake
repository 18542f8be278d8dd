# A local certificate authority for development and tests, generated once into the build folder.
# It signs the loopback certificate of the local plan service and of the test peers; a
# development build trusts it as its extra root. A release build turns VEXO_DEV_CA off.
find_program(OPENSSL_EXECUTABLE openssl REQUIRED)
set(VEXO_DEV_CA_DIR "${CMAKE_BINARY_DIR}/dev-ca")

function(_vexo_openssl)
  execute_process(COMMAND "${OPENSSL_EXECUTABLE}" ${ARGN} WORKING_DIRECTORY "${VEXO_DEV_CA_DIR}"
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "openssl ${ARGN} failed: ${err}")
  endif()
endfunction()

# Issues NAME.pem/NAME.key for the subject alternative names SAN, signed by the CA.
function(_vexo_issue name san)
  file(WRITE "${VEXO_DEV_CA_DIR}/${name}.ext"
       "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
       "extendedKeyUsage=serverAuth\nsubjectAltName=${san}\n")
  _vexo_openssl(req -new -newkey rsa:2048 -nodes -keyout ${name}.key -out ${name}.csr
                -subj "/CN=${name}")
  _vexo_openssl(x509 -req -in ${name}.csr -CA ca.pem -CAkey ca.key -CAcreateserial
                -out ${name}.pem -days 3650 -sha256 -extfile ${name}.ext)
endfunction()

if(NOT EXISTS "${VEXO_DEV_CA_DIR}/selfsigned.pem")
  file(MAKE_DIRECTORY "${VEXO_DEV_CA_DIR}")
  file(WRITE "${VEXO_DEV_CA_DIR}/ca.ext"
       "basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n"
       "subjectKeyIdentifier=hash\n")
  _vexo_openssl(req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 3650 -sha256
                -subj "/CN=Kelvaro Local Development CA" -addext "basicConstraints=critical,CA:TRUE"
                -addext "keyUsage=critical,keyCertSign,cRLSign")
  # The loopback service certificate.
  _vexo_issue(server "IP:127.0.0.1,DNS:localhost")
  # Signed by the CA but for another host: the host-name check must reject it.
  _vexo_issue(otherhost "DNS:other.invalid")
  # Trusted by nothing.
  _vexo_openssl(req -x509 -newkey rsa:2048 -nodes -keyout selfsigned.key -out selfsigned.pem
                -days 3650 -sha256 -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1")
  message(STATUS "Generated the local development CA in ${VEXO_DEV_CA_DIR}")
endif()

if(NOT VEXO_EXTRA_ROOT_CA)
  set(VEXO_EXTRA_ROOT_CA "${VEXO_DEV_CA_DIR}/ca.pem" CACHE FILEPATH "" FORCE)
endif()
