#include "shell/gtk/page_text.hpp"

#include <cmath>

#include "shell/gtk/handles.hpp"

namespace vexo::shell::gtk {
namespace {

using BytesPtr = Owned<GBytes, g_bytes_unref>;

// The length in UTF-16 code units, read without converting the text.
double utf16_length(JSCValue* text) {
  auto length = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(text, "length"));
  return length && jsc_value_is_number(length.get()) ? jsc_value_to_double(length.get()) : NAN;
}

}  // namespace

std::variant<std::string, PageTextFault, NotAString> read_string_member(JSCValue* object,
                                                                        const char* name,
                                                                        std::size_t max_bytes) {
  auto member = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(object, name));
  if (!member || !jsc_value_is_string(member.get())) {
    return NotAString{};
  }
  // Every UTF-16 unit takes at least one byte of UTF-8.
  const double units = utf16_length(member.get());
  if (!(units >= 0) || units > static_cast<double>(max_bytes)) {
    return PageTextFault::kTooLong;
  }
  const BytesPtr bytes(jsc_value_to_string_as_bytes(member.get()));
  gsize size = 0;
  const auto* data =
      static_cast<const char*>(bytes ? g_bytes_get_data(bytes.get(), &size) : nullptr);
  std::string text(data != nullptr ? data : "", data != nullptr ? size : 0);
  if (auto fault = page_text_fault(text, static_cast<std::size_t>(units), max_bytes)) {
    return *fault;
  }
  return text;
}

}  // namespace vexo::shell::gtk
