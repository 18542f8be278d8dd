// The resources compiled from config/windows/vexo-client.rc by the test fixture, and lookups in
// them by numeric type and name.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "res_file.hpp"

namespace vexo::testing {

inline constexpr std::uint16_t kRtIcon = 3;
inline constexpr std::uint16_t kRtGroupIcon = 14;
inline constexpr std::uint16_t kRtVersion = 16;
inline constexpr std::uint16_t kRtManifest = 24;

inline std::vector<Resource> load_compiled_resources() {
  const auto bytes = read_whole_file(VEXO_WINDOWS_RES);
  if (!bytes) {
    ADD_FAILURE() << "cannot read " << VEXO_WINDOWS_RES;
    return {};
  }
  auto resources = read_res_file(*bytes);
  if (auto* problem = std::get_if<std::string>(&resources)) {
    ADD_FAILURE() << VEXO_WINDOWS_RES << ": " << *problem;
    return {};
  }
  return std::get<std::vector<Resource>>(std::move(resources));
}

inline std::vector<const Resource*> resources_of_type(const std::vector<Resource>& resources,
                                                      std::uint16_t type) {
  std::vector<const Resource*> found;
  for (const auto& resource : resources) {
    if (resource.type == ResourceId{type}) {
      found.push_back(&resource);
    }
  }
  return found;
}

inline const Resource* find_resource(const std::vector<Resource>& resources, std::uint16_t type,
                                     std::uint16_t name) {
  for (const auto& resource : resources) {
    if (resource.type == ResourceId{type} && resource.name == ResourceId{name}) {
      return &resource;
    }
  }
  return nullptr;
}

}  // namespace vexo::testing
