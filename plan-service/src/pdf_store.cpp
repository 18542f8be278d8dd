/*
 * Keeps recent PDFs in a bounded queue behind a mutex and makes random ids for them. Find hands
 * out shared ownership, so a reader's PDF stays alive even after Add drops it from the queue.
 */
#include "pdf_store.hpp"

#include <random>

namespace vexo::plan {
std::string NewPlanId() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device source;
  std::string id;
  for (int word = 0; word < 4; ++word) {
    unsigned value = source();
    for (int nibble = 0; nibble < 8; ++nibble) {
      id.push_back(kHex[value & 0xFu]);
      value >>= 4;
    }
  }
  return id;
}

void PdfStore::Add(std::string id, std::string pdf) {
  auto shared = std::make_shared<const std::string>(std::move(pdf));
  std::lock_guard lock(mutex_);
  entries_.emplace_back(std::move(id), std::move(shared));
  // With a capacity of zero, the new entry itself is dropped at once.
  while (entries_.size() > capacity_) {
    entries_.pop_front();
  }
}

std::shared_ptr<const std::string> PdfStore::Find(const std::string& id) const {
  std::lock_guard lock(mutex_);
  for (const auto& [key, pdf] : entries_) {
    if (key == id) {
      return pdf;
    }
  }
  return nullptr;
}

}  // namespace vexo::plan
