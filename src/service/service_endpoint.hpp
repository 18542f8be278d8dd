// Where the plan service is and which root authorities vouch for it.
#pragma once

#include <memory>
#include <string>

#include "service/trust_store.hpp"

namespace vexo {

struct ServiceEndpoint {
  // https address whose path is /api, without trailing slash.
  std::string base;
  // The only root authorities trusted, shared read-only by every call; null trusts none.
  std::shared_ptr<const TrustStore> roots;
};

// The endpoint compiled into the program: VEXO_SERVICE_BASE and the built-in roots (Mozilla's
// list from the build machine's ca-certificates plus VEXO_EXTRA_ROOT_CA), whose store is parsed
// when the first call needs it.
const ServiceEndpoint& builtin_endpoint();

}  // namespace vexo
