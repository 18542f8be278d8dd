# Turns the catalogue JSON into a C++ source holding it as one raw string literal.
file(READ "${INPUT}" text)
set(delimiter "vexo_catalogue")
string(FIND "${text}" ")${delimiter}" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the raw-string delimiter )${delimiter}")
endif()
file(WRITE "${OUTPUT}.tmp"
     "// Generated from plan-service/data/catalogue.json; do not edit.\n"
     "#include \"embedded_catalogue.hpp\"\n\n"
     "namespace vexo::plan {\n"
     "std::string_view EmbeddedCatalogueJson() {\n"
     "  return R\"${delimiter}(${text})${delimiter}\";\n"
     "}\n"
     "}  // namespace vexo::plan\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
