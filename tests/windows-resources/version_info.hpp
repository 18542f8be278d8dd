// Reads the tree of a version resource (VS_VERSIONINFO): every node has a key, an optional value
// (text or binary) and child nodes.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "binary_reader.hpp"

namespace vexo::testing {

struct VersionNode {
  std::string key;
  bool is_text = false;
  std::string text;  // for text values, without the terminator
  Bytes binary;      // for binary values
  std::vector<VersionNode> children;
};

std::variant<VersionNode, std::string> read_version_info(const Bytes& data);

}  // namespace vexo::testing
