#include "shell/desktop_app.hpp"

#include "shell/bridge_key.hpp"

namespace vexo::shell {

Outcome<std::string> bridge_key_for(const AppBuilder& builder) {
  if (!builder.commands) {
    return Failure{"no command table was installed"};
  }
  auto key = make_bridge_key();
  if (!key) {
    return Failure{"the system gave no random bytes for the bridge key"};
  }
  return std::move(*key);
}

}  // namespace vexo::shell
