# A release build refuses a loopback service address, and both the build and
# scripts/package-windows say why and which command makes a program for the local plan service.
# Run with -DSOURCE=<project> -DSCRATCH=<folder>.
set(addresses "https://127.0.0.1:47380/api" "https://localhost:8443/api" "https://[::1]:8443/api")
set(expected_texts "is a loopback address, which a release build refuses"
                   "scripts/package-windows --prebuilt build/windows")

function(expect_refusal what rc said)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${what} should have been refused: ${said}")
  endif()
  foreach(text IN LISTS expected_texts)
    string(FIND "${said}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${what} should say '${text}': ${said}")
    endif()
  endforeach()
endfunction()

foreach(address IN LISTS addresses)
  file(REMOVE_RECURSE "${SCRATCH}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${SCRATCH}"
                          "-DVEXO_SERVICE_BASE=${address}" -DVEXO_DEV_CA=OFF
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # CMake wraps its messages: compare the words, not the line breaks.
  string(REGEX REPLACE "[ \n]+" " " said "${out}${err}")
  expect_refusal("a release configured for ${address}" "${rc}" "${said}")

  # Refused before anything is built: the build folder is not even made.
  execute_process(COMMAND "${SOURCE}/scripts/package-windows" --build-dir "${SCRATCH}/package"
                          "${address}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  expect_refusal("scripts/package-windows ${address}" "${rc}" "${out}${err}")
  if(EXISTS "${SCRATCH}/package")
    message(FATAL_ERROR "scripts/package-windows ${address} made its build folder before refusing")
  endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
