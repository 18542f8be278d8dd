// Reads a compiled resource file (.res): the sequence of resources the linker puts into the
// executable, each with its type, name, language and data.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "binary_reader.hpp"

namespace vexo::testing {

// A resource type or name: a number, or a string for named ones.
using ResourceId = std::variant<std::uint16_t, std::string>;

struct Resource {
  ResourceId type;
  ResourceId name;
  std::uint16_t language = 0;
  Bytes data;
};

// Every resource in file order, leaving out the empty entry that opens a .res file; or why the
// bytes are not a well-formed resource file.
std::variant<std::vector<Resource>, std::string> read_res_file(const Bytes& bytes);

}  // namespace vexo::testing
