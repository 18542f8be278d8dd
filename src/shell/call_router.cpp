#include "shell/call_router.hpp"

#include <utility>

#include "shell/access/route_with.hpp"

namespace vexo::shell {

void route_call(RoutedCall call, FacilityHost& host, const ServiceEndpoint& endpoint) {
  route_call_with(std::move(call), host, [&endpoint](CommandCall command) {
    return vexo::dispatch(std::move(command), endpoint);
  });
}

}  // namespace vexo::shell
