# In a cross build, the build-time tools (embed-assets, embed-roots, make-ico) are built for the
# build machine by tools/host, at configure time, into BUILD/host-tools, and stand here as imported
# programs under their usual names: the build's custom commands run them directly, never as Windows
# programs under wine. Editing a tool's source configures again, which builds it again.
set(_vexo_host_tools embed-assets embed-roots make-ico)
set(_vexo_host_dir "${CMAKE_BINARY_DIR}/host-tools")
set(_vexo_host_log "${CMAKE_BINARY_DIR}/host-tools.log")
set(_vexo_host_source "${CMAKE_SOURCE_DIR}/tools/host")

file(GLOB_RECURSE _vexo_host_inputs CONFIGURE_DEPENDS
     "${CMAKE_SOURCE_DIR}/tools/embed-*/*" "${CMAKE_SOURCE_DIR}/tools/make-ico/*"
     "${_vexo_host_source}/*")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_vexo_host_inputs})

# The toolchain points pkg-config at the Windows libraries; the host build takes the host's.
set(_vexo_host_env "${CMAKE_COMMAND}" -E env --unset=PKG_CONFIG_LIBDIR --unset=PKG_CONFIG_PATH
                   --unset=PKG_CONFIG_SYSROOT_DIR)
set(_vexo_host_launcher "")
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(_vexo_host_launcher "-DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}")
endif()
if(NOT EXISTS "${_vexo_host_dir}/CMakeCache.txt")
  message(STATUS "Building the build-time tools for this machine (log: ${_vexo_host_log})")
  execute_process(
    COMMAND ${_vexo_host_env} "${CMAKE_COMMAND}" -S "${_vexo_host_source}" -B "${_vexo_host_dir}"
            -G "${CMAKE_GENERATOR}" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${_vexo_host_launcher}
    OUTPUT_FILE "${_vexo_host_log}" ERROR_FILE "${_vexo_host_log}"
    RESULT_VARIABLE _vexo_host_status)
  if(NOT _vexo_host_status EQUAL 0)
    message(FATAL_ERROR "Configuring the build-time tools for this machine failed: see ${_vexo_host_log}")
  endif()
endif()
execute_process(
  COMMAND ${_vexo_host_env} "${CMAKE_COMMAND}" --build "${_vexo_host_dir}" -j2
  OUTPUT_FILE "${_vexo_host_log}.build" ERROR_FILE "${_vexo_host_log}.build"
  RESULT_VARIABLE _vexo_host_status)
file(READ "${_vexo_host_log}.build" _vexo_host_build_output)
file(APPEND "${_vexo_host_log}" "${_vexo_host_build_output}")
file(REMOVE "${_vexo_host_log}.build")
if(NOT _vexo_host_status EQUAL 0)
  message(FATAL_ERROR "Building the build-time tools for this machine failed: see ${_vexo_host_log}")
endif()

foreach(tool IN LISTS _vexo_host_tools)
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION "${_vexo_host_dir}/${tool}/${tool}")
endforeach()
