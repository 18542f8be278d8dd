// Files whose names C++ source text cannot hold as they are: the embedder must still produce a
// table that compiles and reads back every name and body exactly.
#pragma once

#include <array>
#include <string_view>

namespace vexo::awkward {

struct AwkwardFile {
  std::string_view name;  // relative to the page build's folder; '/' separates folders
  std::string_view body;
};

using namespace std::string_view_literals;

inline constexpr std::array kAwkwardFiles = {
    AwkwardFile{"index.html", "<!doctype html><title>awkward</title>"},
    AwkwardFile{"line\nbreak.js", "first();"},
    AwkwardFile{"quote\"d.txt", "q"},
    AwkwardFile{"back\\slash.txt", "b"},
    AwkwardFile{"ends-with-backslash\\", "e"},
    AwkwardFile{"\xe7\x94\x9f\xe6\x88\x90.txt", "utf-8 name"},
    AwkwardFile{"raw-\xff-byte.txt", "not utf-8"},
    AwkwardFile{"comment*/end.txt", "c"},
    AwkwardFile{"tri?\?=graph?\?/.txt", "t"},
    AwkwardFile{"bell\a7digit\x01"
                "23.txt",
                "octal escapes must not swallow digits"},
    AwkwardFile{"tab\there/carriage\rreturn.txt", "nested folder"},
    AwkwardFile{"nul-in-body.bin", "a\0b"sv},
};

}  // namespace vexo::awkward
