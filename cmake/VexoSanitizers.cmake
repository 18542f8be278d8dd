# Instrumented builds, one kind per build folder (the asan, tsan and fuzz presets):
#   address  AddressSanitizer, leaks included, with UndefinedBehaviorSanitizer
#   thread   ThreadSanitizer, for the tests that run calls side by side
#   fuzzer   address and undefined as above plus libFuzzer's coverage hooks (clang only); the
#            targets in tests/fuzz link libFuzzer's own main
# Every native target of the build folder gets the same flags, so a finding can come from any of
# our layers. Which library findings are tolerated is decided at run time by the files in
# tests/sanitizers, never here.
set(VEXO_SANITIZE "" CACHE STRING "Instrument every native target: address, thread, fuzzer or empty")
set_property(CACHE VEXO_SANITIZE PROPERTY STRINGS "" address thread fuzzer)

if(VEXO_SANITIZE STREQUAL "")
  return()
elseif(VEXO_SANITIZE STREQUAL "address")
  set(vexo_sanitize_flags -fsanitize=address,undefined)
elseif(VEXO_SANITIZE STREQUAL "thread")
  set(vexo_sanitize_flags -fsanitize=thread)
elseif(VEXO_SANITIZE STREQUAL "fuzzer")
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VEXO_SANITIZE=fuzzer needs clang (libFuzzer): configure with the fuzz preset")
  endif()
  set(vexo_sanitize_flags -fsanitize=fuzzer-no-link,address,undefined)
else()
  message(FATAL_ERROR "VEXO_SANITIZE must be address, thread, fuzzer or empty, not ${VEXO_SANITIZE}")
endif()

# Frame pointers and debug lines give whole, readable stacks in every report.
add_compile_options(${vexo_sanitize_flags} -fno-omit-frame-pointer -g)
# GCC's flow analysis sees through the instrumentation poorly and reports variables as maybe
# uninitialized that the plain build proves initialised; the plain builds keep the warning.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-maybe-uninitialized)
endif()
add_link_options(${vexo_sanitize_flags})
