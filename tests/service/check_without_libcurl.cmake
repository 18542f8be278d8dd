# cmake -DINVOKE=vexo-invoke -DLIBRARY_DIR=folder-with-a-false-libcurl -P check_without_libcurl.cmake
# Every service command, run with a libcurl that cannot be loaded, answers with the builder error
# and writes one line on standard error naming the library.
set(_commands
    "fetch_version"
    "fetch_options"
    "generate_plan\;{\"payload\":{\"project_name\":\"a\",\"load_t\":12,\"radius_m\":8.5,\"lift_height_m\":30}}")
foreach(_command IN LISTS _commands)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "LD_LIBRARY_PATH=${LIBRARY_DIR}" "${INVOKE}" ${_command}
    OUTPUT_VARIABLE _out
    ERROR_VARIABLE _err
    RESULT_VARIABLE _status
    TIMEOUT 30)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "${_command}: exit status ${_status}\n${_err}")
  endif()
  if(NOT _out STREQUAL "{\"err\":\"builder error\"}\n")
    message(FATAL_ERROR "${_command}: answered ${_out}")
  endif()
  string(REGEX MATCHALL "[^\n]*\n" _lines "${_err}")
  list(LENGTH _lines _count)
  if(NOT _count EQUAL 1 OR NOT _err MATCHES "^cannot load libcurl\\.so\\.4, so no call can reach the service: .*libcurl\\.so\\.4: undefined symbol: curl_global_init\n$")
    message(FATAL_ERROR "${_command}: standard error was\n${_err}")
  endif()
endforeach()
