#include "service/service_endpoint.hpp"

#include <vexo/build_config.hpp>

#include "service/builtin_roots.hpp"

namespace vexo {
namespace {

ServiceEndpoint make_builtin_endpoint() {
  ServiceEndpoint endpoint;
  endpoint.base = std::string(build::kServiceBase);
  for (std::string_view pem : builtin_root_certificates()) {
    endpoint.root_certificates_pem += pem;
  }
  return endpoint;
}

}  // namespace

const ServiceEndpoint& builtin_endpoint() {
  static const ServiceEndpoint endpoint = make_builtin_endpoint();
  return endpoint;
}

}  // namespace vexo
