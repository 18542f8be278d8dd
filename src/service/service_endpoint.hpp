// Where the plan service is and which root authorities vouch for it.
#pragma once

#include <string>

namespace vexo {

struct ServiceEndpoint {
  // https address whose path is /api, without trailing slash.
  std::string base;
  // PEM text of every trusted root certificate (the built-in set plus any extra roots).
  std::string root_certificates_pem;
};

// The endpoint compiled into the program: VEXO_SERVICE_BASE and the built-in roots (Mozilla's
// list from the build machine's ca-certificates plus VEXO_EXTRA_ROOT_CA).
const ServiceEndpoint& builtin_endpoint();

}  // namespace vexo
