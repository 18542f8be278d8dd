# The development CA vouches for loopback names only, and a build for a service elsewhere cannot
# carry it. Run with -DCA_DIR=<build>/dev-ca -DOPENSSL=... -DSOURCE=<project> -DSCRATCH=<folder>.
function(verify expect_ok expected_text)
  execute_process(COMMAND "${OPENSSL}" verify -CAfile "${CA_DIR}/ca.pem" ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(said "${out}${err}")
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "openssl verify ${ARGN} should pass: ${said}")
  endif()
  if(NOT expect_ok AND rc EQUAL 0)
    message(FATAL_ERROR "openssl verify ${ARGN} should fail: ${said}")
  endif()
  string(FIND "${said}" "${expected_text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "openssl verify ${ARGN} should say '${expected_text}': ${said}")
  endif()
endfunction()

# The loopback service certificate, by address and by name.
verify(TRUE "OK" -verify_ip 127.0.0.1 "${CA_DIR}/server.pem")
verify(TRUE "OK" -verify_hostname localhost "${CA_DIR}/server.pem")
# Inside the constraints, so only the host-name check rejects it where the peers listen.
verify(TRUE "OK" "${CA_DIR}/otherhost.pem")
verify(FALSE "IP address mismatch" -verify_ip 127.0.0.1 "${CA_DIR}/otherhost.pem")
# Properly signed by the CA, yet for a name outside its constraints: never valid.
verify(FALSE "permitted subtree violation" "${CA_DIR}/outside.pem")
verify(FALSE "permitted subtree violation" -verify_hostname example.com "${CA_DIR}/outside.pem")

# Configuring for a service that is not on loopback with the CA on fails, before any CA exists.
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${SCRATCH}"
                        "-DVEXO_SERVICE_BASE=https://plans.example.com/api" -DVEXO_DEV_CA=ON
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(EXISTS "${SCRATCH}/dev-ca")
  set(dev_ca_left TRUE)
else()
  set(dev_ca_left FALSE)
endif()
file(REMOVE_RECURSE "${SCRATCH}")
if(rc EQUAL 0)
  message(FATAL_ERROR "configuring with VEXO_DEV_CA=ON for plans.example.com should fail")
endif()
string(FIND "${err}" "VEXO_DEV_CA is for a service on loopback" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the configuration failed for another reason: ${err}")
endif()
if(dev_ca_left)
  message(FATAL_ERROR "the refused configuration still generated a CA")
endif()
