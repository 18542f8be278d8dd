# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix thread model), tests run under wine.
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
#         -DVEXO_WINDOWS_DEPS_PREFIX="$(scripts/build-windows-deps --print-prefix)" ...
#
# VEXO_WINDOWS_DEPS_PREFIX is the static OpenSSL, libcurl, Brotli and GoogleTest that
# scripts/build-windows-deps builds (with a copy of Debian's nlohmann-json headers). Libraries,
# headers and packages are looked up there and in the MinGW sysroot only, never on the host;
# programs (wine, openssl, node, ...) are looked up on the host.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VEXO_MINGW_TRIPLE x86_64-w64-mingw32)
# The posix flavour: std::thread, std::mutex and std::condition_variable need it with GCC 12.
set(CMAKE_C_COMPILER ${VEXO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VEXO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VEXO_MINGW_TRIPLE}-windres)

# The prefix comes from the command line or a preset; try_compile() projects get it passed on.
set(VEXO_WINDOWS_DEPS_PREFIX "" CACHE PATH
    "Static Windows libraries built by scripts/build-windows-deps (it prints the path)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VEXO_WINDOWS_DEPS_PREFIX)

if(NOT VEXO_WINDOWS_DEPS_PREFIX)
  message(FATAL_ERROR "VEXO_WINDOWS_DEPS_PREFIX is not set: give it the path that "
                      "scripts/build-windows-deps --print-prefix prints")
elseif(NOT IS_DIRECTORY "${VEXO_WINDOWS_DEPS_PREFIX}")
  message(FATAL_ERROR "VEXO_WINDOWS_DEPS_PREFIX (${VEXO_WINDOWS_DEPS_PREFIX}) does not exist: "
                      "run scripts/build-windows-deps")
endif()

set(CMAKE_FIND_ROOT_PATH "${VEXO_WINDOWS_DEPS_PREFIX}" /usr/${VEXO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config (Brotli's .pc files) reads the prefix only, never the host's /usr/lib/pkgconfig.
set(ENV{PKG_CONFIG_LIBDIR} "${VEXO_WINDOWS_DEPS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The prefix holds static libraries only: FindOpenSSL then adds ws2_32 and crypt32.
set(OPENSSL_USE_STATIC_LIBS TRUE)

# No MinGW runtime DLL next to the executable: libgcc, libstdc++ and winpthread are linked in,
# so a program imports Windows' own DLLs only.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test programs and gtest_discover_tests() run through wine.
find_program(VEXO_WINE_EXECUTABLE NAMES wine)
if(VEXO_WINE_EXECUTABLE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${VEXO_WINE_EXECUTABLE}")
endif()
