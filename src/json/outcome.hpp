// Failures are values: every step of a command yields its result or the reason it has none.
#pragma once

#include <string>
#include <variant>

namespace vexo {

// Why something did not work, as text: a user-visible message or a JSON reader's description.
struct Failure {
  std::string text;
};

template <class T>
using Outcome = std::variant<T, Failure>;

template <class T>
bool succeeded(const Outcome<T>& outcome) {
  return std::holds_alternative<T>(outcome);
}

}  // namespace vexo
