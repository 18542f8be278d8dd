// Failures are values: every step, from the JSON reader up to the window's set-up, yields its
// result or the one Failure that says why it has none. `std::optional` is kept for "maybe a
// value" (a key, an address, a page file), never for "maybe an error".
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace vexo {

// Which step failed, for the few callers that word a failure by its step; every other failure
// is kPlain.
enum class FailureKind {
  kPlain,
  kSending,  // an exchange's answer never arrived (lookup, connection, TLS, head)
  kBody,     // an exchange's body could not be read to the end
};

struct Failure {
  // A user-visible message or a JSON reader's description. (A call's answer to the page is no
  // failure shape: CallOutcome carries the JSON value either way, made from this text.)
  std::string text;
  FailureKind kind = FailureKind::kPlain;
};

template <class T>
using Outcome = std::variant<T, Failure>;

// The value of a step that yields nothing but may fail.
struct Done {};

template <class T>
bool succeeded(const Outcome<T>& outcome) {
  return std::holds_alternative<T>(outcome);
}

}  // namespace vexo
