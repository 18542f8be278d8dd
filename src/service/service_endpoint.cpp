#include "service/service_endpoint.hpp"

#include <vexo/build_config.hpp>

namespace vexo {

const ServiceEndpoint& builtin_endpoint() {
  static const ServiceEndpoint endpoint{std::string(build::kServiceBase), TrustStore::builtin()};
  return endpoint;
}

}  // namespace vexo
