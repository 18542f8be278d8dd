// Reading a string the page sent, as bytes and within a bound: its length is looked at first, so
// an oversized text is refused without being converted or copied.
#pragma once

#include <jsc/jsc.h>

#include <cstddef>
#include <string>
#include <variant>

#include "shell/bridge/limits.hpp"

namespace vexo::shell::gtk {

struct NotAString {};

// The member `name` of `object` as UTF-8 bytes; NotAString when it is absent or of another type.
std::variant<std::string, PageTextFault, NotAString> read_string_member(JSCValue* object,
                                                                        const char* name,
                                                                        std::size_t max_bytes);

}  // namespace vexo::shell::gtk
