# cmake -DNM=nm -DPROGRAM=vexo-client.exe -P CheckNoStreamCode.cmake
#
# Fails if the linked program holds the standard library's stream start-up (std::ios_base::Init)
# or a locale facet. Nothing of Kelvaro prints to a stream; on Windows, where libstdc++ is linked
# in statically, one of them drags in every facet for both string ABIs, char and wchar_t: about
# 700 kB. Run on the program before it is stripped.
cmake_minimum_required(VERSION 3.25)
foreach(required NM PROGRAM)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "CheckNoStreamCode.cmake: ${required} is not given")
  endif()
endforeach()
# nm and grep do the reading: CMake's own regular expressions take seconds over a debug build's
# tens of thousands of symbols.
set(listing "${PROGRAM}.symbols")
execute_process(COMMAND "${NM}" --demangle "${PROGRAM}" OUTPUT_FILE "${listing}"
                ERROR_VARIABLE problem RESULT_VARIABLE status)
file(SIZE "${listing}" listed)
if(NOT status EQUAL 0 OR listed EQUAL 0)
  file(REMOVE "${listing}")
  message(FATAL_ERROR "${NM} cannot list the symbols of ${PROGRAM}: ${problem}")
endif()
set(facets "ctype|codecvt|num_get|num_put|numpunct|collate|moneypunct|money_get|money_put|"
           "time_get|time_put|messages")
string(CONCAT stream_code "std::ios_base::Init|std::locale::facet|"
              "std::(__cxx11::)?(${facets})(_byname)?<")
execute_process(COMMAND grep -E "${stream_code}" "${listing}" OUTPUT_VARIABLE found
                RESULT_VARIABLE status)
file(REMOVE "${listing}")
if(status EQUAL 0)
  string(REGEX MATCHALL "[^\n]+" found "${found}")
  list(LENGTH found count)
  list(SUBLIST found 0 8 shown)
  list(JOIN shown "\n  " shown)
  message(FATAL_ERROR "${PROGRAM} holds stream code or locale facets (${count} symbols), e.g.\n"
                      "  ${shown}\nSomething of the program includes <iostream> or writes to a stream.")
elseif(NOT status EQUAL 1)
  message(FATAL_ERROR "grep could not read the symbols of ${PROGRAM}")
endif()
