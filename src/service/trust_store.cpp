#include "service/trust_store.hpp"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <utility>

#include "platform/owned.hpp"
#include "service/builtin_roots.hpp"
#include "service/root_lookup.hpp"

namespace vexo {
namespace {

using StorePtr = Owned<X509_STORE, X509_STORE_free>;
using CertificatePtr = Owned<X509, X509_free>;

// A certificate in the store is a trust anchor even when it is not self-signed, as libcurl sets
// up its own stores.
StorePtr new_store() {
  StorePtr store(X509_STORE_new());
  if (store && X509_STORE_set_flags(store.get(), X509_V_FLAG_PARTIAL_CHAIN) != 1) {
    store.reset();
  }
  return store;
}

bool add(X509_STORE* store, X509* certificate) {
  return X509_STORE_add_cert(store, certificate) == 1;
}

// Every certificate of `der` (DER forms one after the other); false if any cannot be read.
bool add_der(X509_STORE* store, std::string_view der) {
  auto at = reinterpret_cast<const unsigned char*>(der.data());
  const auto* const end = at + der.size();
  while (at < end) {
    CertificatePtr certificate(d2i_X509(nullptr, &at, static_cast<long>(end - at)));
    if (!certificate || !add(store, certificate.get())) {
      ERR_clear_error();
      return false;
    }
  }
  return true;
}

// Every certificate of PEM text; false if there is none or one cannot be read.
bool add_pem(X509_STORE* store, std::string_view pem) {
  Owned<BIO, BIO_free> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) {
    return false;
  }
  std::size_t added = 0;
  while (true) {
    CertificatePtr certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!certificate) {
      break;
    }
    if (!add(store, certificate.get())) {
      ERR_clear_error();
      return false;
    }
    ++added;
  }
  // Reading ends at the end of the text (no further start line) or at a certificate that is
  // broken.
  const unsigned long last = ERR_peek_last_error();
  ERR_clear_error();
  return added > 0 && (last == 0 || ERR_GET_REASON(last) == PEM_R_NO_START_LINE);
}

bool add_all_of(X509_STORE* store, X509_STORE* from) {
  const STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(from);
  for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
    X509* certificate = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i));
    if (certificate != nullptr && !add(store, certificate)) {
      return false;
    }
  }
  return true;
}

// The built-in roots are decompressed and their outline read when the first call needs them,
// but a root is decoded only once a chain names it (root_lookup.hpp).
const RootIndex* builtin_index() {
  // Kept for the whole process, as the store that looks roots up in it.
  static const RootIndex* const index = [] {
    std::optional<std::string> der = builtin_roots_der();
    return der ? index_roots(std::move(*der)).release() : nullptr;
  }();
  return index;
}

}  // namespace

TrustStore::TrustStore(std::function<X509_STORE*()> build, const RootIndex* (*roots)())
    : build_(std::move(build)), roots_(roots) {}

TrustStore::~TrustStore() {
  if (store_ != nullptr) {
    X509_STORE_free(store_);
  }
}

X509_STORE* TrustStore::native() const {
  std::call_once(built_, [this] {
    store_ = build_();
    build_ = nullptr;
  });
  return store_;
}

std::size_t TrustStore::size() const {
  X509_STORE* store = native();
  if (store == nullptr) {
    return 0;
  }
  if (roots_ != nullptr) {
    return root_count(*roots_());
  }
  std::size_t count = 0;
  const STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
  for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
    if (X509_OBJECT_get_type(sk_X509_OBJECT_value(objects, i)) == X509_LU_X509) {
      ++count;
    }
  }
  return count;
}

bool TrustStore::add_all_to(X509_STORE* store) const {
  X509_STORE* own = native();
  if (own == nullptr) {
    return false;
  }
  return roots_ != nullptr ? add_every_root(store, *roots_()) : add_all_of(store, own);
}

std::shared_ptr<const TrustStore> TrustStore::builtin() {
  static const std::shared_ptr<const TrustStore> store(new TrustStore(
      [] {
        const RootIndex* index = builtin_index();
        StorePtr made = new_store();
        if (index == nullptr || !made || !look_up_roots_in(made.get(), *index)) {
          return static_cast<X509_STORE*>(nullptr);
        }
        return made.release();
      },
      &builtin_index));
  return store;
}

std::shared_ptr<const TrustStore> TrustStore::none() {
  static const std::shared_ptr<const TrustStore> store(
      new TrustStore([] { return new_store().release(); }));
  return store;
}

Outcome<std::shared_ptr<const TrustStore>> TrustStore::from_pem(std::string_view pem,
                                                                const TrustStore* also) {
  StorePtr store = new_store();
  if (!store || !add_pem(store.get(), pem)) {
    return Failure{"no readable PEM certificate"};
  }
  if (also != nullptr && !also->add_all_to(store.get())) {
    return Failure{"the roots to add to cannot be read"};
  }
  std::shared_ptr<const TrustStore> made(new TrustStore([raw = store.release()] { return raw; }));
  made->native();
  return made;
}

Outcome<std::shared_ptr<const TrustStore>> TrustStore::from_der(std::string_view der) {
  StorePtr store = new_store();
  if (!store || !add_der(store.get(), der)) {
    return Failure{"no readable DER certificate"};
  }
  std::shared_ptr<const TrustStore> made(new TrustStore([raw = store.release()] { return raw; }));
  made->native();
  return made;
}

}  // namespace vexo
