# Writes the built-in root authorities into a C++ source: every certificate of the Mozilla CA
# list (MOZILLA_DIR/*.crt) and, when EXTRA_PEM names a file, its certificates too.
# Run as: cmake -DMOZILLA_DIR=… -DEXTRA_PEM=… -DOUTPUT=… -P embed_roots.cmake
file(GLOB mozilla_roots "${MOZILLA_DIR}/*.crt")
list(SORT mozilla_roots)
if(NOT mozilla_roots)
  message(FATAL_ERROR "No Mozilla root certificate found in ${MOZILLA_DIR} (package ca-certificates)")
endif()
set(sources ${mozilla_roots})
if(EXTRA_PEM)
  if(NOT EXISTS "${EXTRA_PEM}")
    message(FATAL_ERROR "VEXO_EXTRA_ROOT_CA names a missing file: ${EXTRA_PEM}")
  endif()
  list(APPEND sources "${EXTRA_PEM}")
endif()

set(entries "")
foreach(source IN LISTS sources)
  file(READ "${source}" pem)
  if(NOT pem MATCHES "-----BEGIN CERTIFICATE-----")
    message(FATAL_ERROR "${source} holds no PEM certificate")
  endif()
  if(pem MATCHES "\\)pem\"")
    message(FATAL_ERROR "${source} cannot be embedded as a raw string")
  endif()
  if(NOT pem MATCHES "\n$")
    string(APPEND pem "\n")
  endif()
  # One literal per file keeps each below the compilers' string length limits.
  string(APPEND entries "    R\"pem(${pem})pem\",\n")
endforeach()

file(WRITE "${OUTPUT}.tmp"
     "// Generated at build time from the Mozilla CA list; do not edit.\n"
     "#include \"service/builtin_roots.hpp\"\n\n"
     "namespace vexo {\nnamespace {\n\n"
     "constexpr std::string_view kRoots[] = {\n${entries}};\n\n"
     "}  // namespace\n\n"
     "std::span<const std::string_view> builtin_root_certificates() { return kRoots; }\n\n"
     "}  // namespace vexo\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
