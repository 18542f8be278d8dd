#include "shell/gtk/navigation_lock.hpp"

#include "shell/access/navigation_rules.hpp"

namespace vexo::shell::gtk {
namespace {

const char* requested_address(WebKitPolicyDecision* decision) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  const auto& lock = *static_cast<const NavigationLock*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      const char* address = requested_address(decision);
      if (address != nullptr && is_within_origin(address, lock.origin)) {
        return FALSE;  // WebKit's default: go ahead
      }
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void install_navigation_lock(WebKitWebView* view, NavigationLock lock) {
  g_signal_connect_data(
      view, "decide-policy", G_CALLBACK(on_decide_policy), new NavigationLock(std::move(lock)),
      [](gpointer owned, GClosure*) { delete static_cast<NavigationLock*>(owned); },
      GConnectFlags{});
}

}  // namespace vexo::shell::gtk
