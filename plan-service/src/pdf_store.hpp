#pragma once
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace vexo::plan {

// The plans generated lately, in memory only: the oldest is dropped once `capacity` are held.
// A new plan identifier: 32 random hexadecimal digits, so one address does not reveal others.
std::string NewPlanId();

class PdfStore {
 public:
  explicit PdfStore(size_t capacity) : capacity_(capacity) {}

  // Keeps `pdf` under `id`, dropping the oldest plan when full.
  void Add(std::string id, std::string pdf);
  std::shared_ptr<const std::string> Find(const std::string& id) const;

 private:
  size_t capacity_;
  mutable std::mutex mutex_;
  std::deque<std::pair<std::string, std::shared_ptr<const std::string>>> entries_;
};

}  // namespace vexo::plan
