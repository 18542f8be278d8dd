# cmake -DINPUT=icon.rgba -DOUTPUT=app_icon_pixels.cpp -P rgba_to_cpp.cmake
# Turns the raw 32 x 32 RGBA pixels that ImageMagick rendered into the definition of kAppIconRgba.
file(SIZE "${INPUT}" size)
if(NOT size EQUAL 4096)
  message(FATAL_ERROR "${INPUT}: expected 4096 bytes of 32x32 RGBA pixels, got ${size}")
endif()
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
     "// Generated from config/icons/app-icon.svg; do not edit.\n"
     "#include \"app_icon.hpp\"\n\n"
     "namespace vexo::config {\n"
     "const std::array<unsigned char, kAppIconSize * kAppIconSize * 4> kAppIconRgba = {\n"
     "${bytes}};\n"
     "}  // namespace vexo::config\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
