// The root authorities an exchange trusts: one OpenSSL certificate store per set of roots. Every
// call builds its own TLS context and takes a reference to this store into it (libcurl's
// CURLOPT_SSL_CTX_FUNCTION, SSL_CTX_set1_cert_store), so what a call trusts never changes. The
// built-in roots enter the store one by one, as chains name them, and then stay.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "json/outcome.hpp"

typedef struct x509_store_st X509_STORE;

namespace vexo {

class RootIndex;

class TrustStore {
 public:
  // The built-in roots (builtin_roots.hpp): one store for the whole process, decompressed the
  // first time a call needs it, not at start-up; each root is decoded when a chain first names
  // it.
  static std::shared_ptr<const TrustStore> builtin();

  // A store that trusts no authority at all: every server certificate is refused.
  static std::shared_ptr<const TrustStore> none();

  // The certificates of PEM text, and with `also` all that `also` trusts besides (vexo-invoke's
  // --root-ca, tests with the development CA). Failure: the text holds no certificate or one
  // that cannot be read.
  static Outcome<std::shared_ptr<const TrustStore>> from_pem(std::string_view pem,
                                                             const TrustStore* also = nullptr);

  // The certificates of DER forms written one after the other.
  static Outcome<std::shared_ptr<const TrustStore>> from_der(std::string_view der);

  ~TrustStore();
  TrustStore(const TrustStore&) = delete;
  TrustStore& operator=(const TrustStore&) = delete;

  // The store, built on the first call of either function from any thread; null when the roots
  // could not be read, and then no client can be built.
  X509_STORE* native() const;
  // How many certificates it trusts.
  std::size_t size() const;

 private:
  // `roots`, when given, is the index of every certificate trusted, of which the store holds
  // only those decoded so far.
  explicit TrustStore(std::function<X509_STORE*()> build, const RootIndex* (*roots)() = nullptr);

  // Every certificate trusted, added to `store`; false if one cannot be read.
  bool add_all_to(X509_STORE* store) const;

  mutable std::function<X509_STORE*()> build_;
  const RootIndex* (*roots_)() = nullptr;
  mutable std::once_flag built_;
  mutable X509_STORE* store_ = nullptr;
};

}  // namespace vexo
