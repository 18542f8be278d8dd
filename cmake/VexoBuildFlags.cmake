# Nothing of ours is looked up at run time, yet GTK's link flags carry --export-dynamic, which would
# put every symbol of every target into the executable's dynamic symbol table: hide them all.
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# A release build is small and hardened: whole-program optimisation, sections nothing refers to
# dropped at link time, checked libc calls, relocations resolved at start and then read-only.
if(CMAKE_BUILD_TYPE STREQUAL "MinSizeRel")
  include(CheckIPOSupported)
  check_ipo_supported(RESULT vexo_ipo_supported OUTPUT vexo_ipo_output LANGUAGES C CXX)
  if(NOT vexo_ipo_supported)
    message(FATAL_ERROR "Link-time optimisation is not available: ${vexo_ipo_output}")
  endif()
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
  if(WIN32)
    # On Windows the static OpenSSL, libcurl and Brotli take part too (scripts/build-windows-deps
    # builds them as fat LTO objects). MinGW's GCC 12 stops with an internal compiler error
    # ("in binds_to_current_def_p, at symtab.cc:2494", in the dse and alias passes) with every
    # other partitioning (balanced, 1to1, max, and one once the libraries take part), so the whole
    # program is optimised as one unit.
    add_link_options(-flto-partition=none)
  endif()
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(LINKER:--gc-sections LINKER:-O1)
  if(WIN32)
    # Nothing to keep for a debugger in the shipped executable (the installer is downloaded over
    # site connections); ASLR, high-entropy ASLR and DEP are the linker's defaults. A target that
    # checks its symbols first is stripped after the link instead (VEXO_STRIPPED_AFTER_LINK).
    add_link_options("$<$<NOT:$<BOOL:$<TARGET_PROPERTY:VEXO_STRIPPED_AFTER_LINK>>>:-s>")
  else()
    add_compile_definitions(_FORTIFY_SOURCE=2)
    # Relative relocations packed (DT_RELR, glibc 2.36): a few hundred bytes instead of 24 per
    # pointer in read-only-after-relocation data.
    add_link_options(LINKER:-z,relro LINKER:-z,now LINKER:-z,pack-relative-relocs)
  endif()
elseif(WIN32)
  # The libraries' intermediate code would make every test program a whole-program link of
  # OpenSSL (about 20 s each): other builds link their machine code as it is.
  add_link_options(-fno-lto)
endif()

# What Debian builds its own packages with (dpkg-buildflags, hardening=+all), in every build on
# Linux: canaries in functions with local arrays or addresses taken, stack growth probed page by
# page so it cannot jump the guard page, and indirect branches marked for control-flow
# enforcement. The package checks run hardening-check on the release executable.
# With link-time optimisation the code is generated at link time: the link needs them too.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  set(_vexo_hardening -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  add_compile_options(${_vexo_hardening})
  add_link_options(${_vexo_hardening})
endif()
