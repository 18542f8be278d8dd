// The built-in roots as an OpenSSL certificate lookup: the store starts empty and a root is
// decoded only when a chain asks for its subject. Parsing all of them at once costs more than the
// rest of a first call's set-up, and a chain needs one or two.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/owned.hpp"

typedef struct x509_store_st X509_STORE;

namespace vexo {

class RootIndex;
void release_root_index(const RootIndex* index);
using RootIndexPtr = Owned<const RootIndex, release_root_index>;

// The certificates of `der` (DER forms one after the other) with where each one's subject is;
// null when `der` is not such a sequence. Only the outer structure is read: no certificate is
// decoded here.
RootIndexPtr index_roots(std::string der);

// How many certificates the index holds.
std::size_t root_count(const RootIndex& index);

// Makes `store` find the index's certificates by subject as verification asks for them, each
// then added to the store for good. `index` must outlive the store.
bool look_up_roots_in(X509_STORE* store, const RootIndex& index);

// Adds every certificate of the index to `store` now; false if one cannot be read.
bool add_every_root(X509_STORE* store, const RootIndex& index);

}  // namespace vexo
