#include "json/json_reader.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iterator>
#include <vector>

#include "json/json_writer.hpp"

namespace vexo {
namespace {

struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 0;
};

// Follows the bytes the JSON lexer has taken from the text. The lexer reads one byte past the
// end of a number before it reports it, so the position before the last byte is kept as well.
class PositionTracker {
 public:
  void advance(char c) {
    previous_ = current_;
    last_ = c;
    if (c == '\n') {
      ++current_.line;
      current_.column = 0;
    } else {
      ++current_.column;
    }
  }
  TextPosition current() const { return current_; }
  // Where a number that has just been reported ends.
  TextPosition after_number() const {
    const bool last_is_part = (last_ >= '0' && last_ <= '9') || last_ == '.' || last_ == 'e' ||
                              last_ == 'E' || last_ == '+' || last_ == '-';
    return last_is_part ? current_ : previous_;
  }

 private:
  TextPosition current_;
  TextPosition previous_;
  char last_ = '\0';
};

// An input iterator over the text that reports every byte it passes to the tracker.
class TrackingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackingIterator(const char* at, PositionTracker* tracker) : at_(at), tracker_(tracker) {}
  reference operator*() const { return *at_; }
  TrackingIterator& operator++() {
    tracker_->advance(*at_);
    ++at_;
    return *this;
  }
  TrackingIterator operator++(int) {
    TrackingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TrackingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  PositionTracker* tracker_;
};

std::string with_position(std::string description, TextPosition at) {
  description += " at line ";
  description += std::to_string(at.line);
  description += " column ";
  description += std::to_string(at.column);
  return description;
}

// Where reading stops once the byte at `index` has been taken, as the tracker counts it.
TextPosition position_after(std::string_view text, std::size_t index) {
  TextPosition at;
  for (std::size_t i = 0; i <= index && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++at.line;
      at.column = 0;
    } else {
      ++at.column;
    }
  }
  return at;
}

// The lexer's own words, without its prefix, its position and the token it last read (which
// may be long or not even UTF-8).
std::string lexer_description(const std::string& what) {
  std::string text = what;
  if (text.starts_with("[json.exception.")) {
    text.erase(0, text.find("] ") + 2);
  }
  const std::size_t column = text.find(", column ");
  if (column != std::string::npos) {
    const std::size_t colon = text.find(": ", column);
    if (colon != std::string::npos) {
      text.erase(0, colon + 2);
    }
  }
  const std::size_t last_read = text.find("; last read:");
  if (last_read != std::string::npos) {
    text.erase(last_read);
  }
  return text.empty() ? std::string("invalid JSON") : text;
}

// Builds the tree from the reader's events, enforcing the nesting limit and, when given, the
// checks of a top-level object.
class TreeBuilder {
 public:
  TreeBuilder(const PositionTracker& tracker, TopLevelMemberChecks* checks)
      : tracker_(tracker), checks_(checks) {}

  bool null() { return add_scalar(nullptr, tracker_.current()); }
  bool boolean(bool value) { return add_scalar(value, tracker_.current()); }
  bool number_integer(std::int64_t value) { return add_scalar(value, tracker_.after_number()); }
  bool number_unsigned(std::uint64_t value) { return add_scalar(value, tracker_.after_number()); }
  bool number_float(double value, const std::string& /*text*/) {
    if (!std::isfinite(value)) {
      return fail("number overflow", tracker_.after_number());
    }
    return add_scalar(value, tracker_.after_number());
  }
  bool string(std::string& value) { return add_scalar(std::move(value), tracker_.current()); }
  bool binary(nlohmann::json::binary_t& /*value*/) {
    return fail("unexpected binary value", tracker_.current());
  }
  bool start_object(std::size_t /*size*/) { return open(nlohmann::json::object()); }
  bool start_array(std::size_t /*size*/) { return open(nlohmann::json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(std::string& name) {
    if (checks_ != nullptr && open_.size() == 1) {
      if (!passed(checks_->on_name(name), tracker_.current())) {
        return false;
      }
      top_level_name_ = name;
    }
    pending_name_ = std::move(name);
    return true;
  }
  bool parse_error(std::size_t /*byte*/, const std::string& /*token*/,
                   const nlohmann::detail::exception& error) {
    // A number too large for a double is refused after the byte that ended it was read. The
    // lexer's words would repeat the whole number, however long.
    constexpr int kNumberOverflow = 406;
    if (error.id == kNumberOverflow) {
      return fail("number overflow", tracker_.after_number());
    }
    return fail(lexer_description(error.what()), tracker_.current());
  }

  nlohmann::json& root() { return root_; }
  const std::optional<std::string>& fault() const { return fault_; }

 private:
  bool fail(std::string description, TextPosition at) {
    if (!fault_) {
      fault_ = with_position(std::move(description), at);
    }
    return false;
  }

  // A check's failure stops the reading at `at`.
  bool passed(Outcome<Done> check, TextPosition at) {
    if (auto* failure = std::get_if<Failure>(&check)) {
      return fail(std::move(failure->text), at);
    }
    return true;
  }

  // Puts a value into the innermost open container (or makes it the root).
  nlohmann::json& place(nlohmann::json&& value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return root_;
    }
    nlohmann::json& parent = *open_.back();
    if (parent.is_object()) {
      nlohmann::json& slot = parent[pending_name_];
      slot = std::move(value);
      return slot;
    }
    parent.push_back(std::move(value));
    return parent.back();
  }

  // A value is complete: a top-level member goes through the checks.
  bool completed(nlohmann::json& value, TextPosition at) {
    if (checks_ != nullptr && open_.size() == 1) {
      return passed(checks_->on_value(top_level_name_, value), at);
    }
    return true;
  }

  bool add_scalar(nlohmann::json value, TextPosition at) {
    if (checks_ != nullptr && open_.empty()) {
      return fail(type_mismatch(value, checks_->expected()), at);
    }
    nlohmann::json& placed = place(std::move(value));
    return completed(placed, at);
  }

  bool open(nlohmann::json container) {
    if (open_.size() >= kMaxJsonNesting) {
      return fail("nesting deeper than 128 levels", tracker_.current());
    }
    if (checks_ != nullptr && open_.empty() && container.is_array()) {
      return fail(type_mismatch(container, checks_->expected()), tracker_.current());
    }
    open_.push_back(&place(std::move(container)));
    return true;
  }

  bool close() {
    nlohmann::json& closed = *open_.back();
    open_.pop_back();
    if (checks_ != nullptr && open_.empty()) {
      return passed(checks_->on_end(), tracker_.current());
    }
    return completed(closed, tracker_.current());
  }

  const PositionTracker& tracker_;
  TopLevelMemberChecks* checks_;
  nlohmann::json root_;
  std::vector<nlohmann::json*> open_;
  std::string pending_name_;
  std::string top_level_name_;
  std::optional<std::string> fault_;
};

Outcome<nlohmann::json> read(std::string_view text, TopLevelMemberChecks* checks) {
  // A byte order mark is no white space; the lexer would skip it silently.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    return Failure{"expected value at line 1 column 1"};
  }
  try {
    PositionTracker tracker;
    TreeBuilder builder(tracker, checks);
    const TrackingIterator first(text.data(), &tracker);
    const TrackingIterator last(text.data() + text.size(), &tracker);
    if (nlohmann::json::sax_parse(first, last, &builder)) {
      // The lexer takes a NUL byte for the end of the text. Inside a string or before the value
      // that is already a fault; after the value it would hide whatever follows.
      if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        return Failure{with_position(
            "syntax error while parsing value - unexpected NUL byte; expected end of input",
            position_after(text, nul))};
      }
      return std::move(builder.root());
    }
    if (builder.fault()) {
      return Failure{*builder.fault()};
    }
    return Failure{with_position("invalid JSON", tracker.current())};
  } catch (const std::exception& error) {
    return Failure{std::string("JSON text could not be read: ") + error.what()};
  }
}

}  // namespace

Outcome<nlohmann::json> read_json(std::string_view text) {
  return read(text, nullptr);
}

Outcome<nlohmann::json> read_json_object(std::string_view text, TopLevelMemberChecks& checks) {
  return read(text, &checks);
}

std::string describe_json_value(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  std::string text;
  switch (value.type()) {
    case Type::null:
      return "null";
    case Type::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_integer:
    case Type::number_unsigned:
      text = "integer `";
      append_json(text, value);
      return text + "`";
    case Type::number_float:
      text = "floating point `";
      append_json(text, value);
      return text + "`";
    case Type::string:
      text = "string ";
      append_json(text, value);
      return text;
    case Type::array:
      return "sequence";
    case Type::object:
      return "map";
    case Type::binary:
    case Type::discarded:
      break;
  }
  return "unexpected value";
}

std::string type_mismatch(const nlohmann::json& found, std::string_view expected) {
  std::string text = "invalid type: " + describe_json_value(found) + ", expected ";
  text += expected;
  return text;
}

}  // namespace vexo
