#include "service/root_lookup.hpp"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/owned.hpp"
#include "service/builtin_roots.hpp"
#include "service/trust_store.hpp"
#include "test_peer.hpp"

namespace vexo {
namespace {

using CertificatePtr = Owned<X509, X509_free>;
using StorePtr = Owned<X509_STORE, X509_STORE_free>;

CertificatePtr read_pem_file(const std::string& path) {
  const std::string pem = testing::read_text_file(path);
  Owned<BIO, BIO_free> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  return CertificatePtr(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

std::vector<CertificatePtr> read_der_certificates(const std::string& der) {
  std::vector<CertificatePtr> out;
  auto at = reinterpret_cast<const unsigned char*>(der.data());
  const auto* const end = at + der.size();
  while (at < end) {
    CertificatePtr certificate(d2i_X509(nullptr, &at, static_cast<long>(end - at)));
    if (!certificate) {
      break;
    }
    out.push_back(std::move(certificate));
  }
  return out;
}

// As the trust store makes its own: a certificate in it is an anchor even when not self-signed.
StorePtr lazy_store(const RootIndex& index) {
  StorePtr store(X509_STORE_new());
  if (!store || X509_STORE_set_flags(store.get(), X509_V_FLAG_PARTIAL_CHAIN) != 1 ||
      !look_up_roots_in(store.get(), index)) {
    store.reset();
  }
  return store;
}

std::size_t held_certificates(X509_STORE* store) {
  return static_cast<std::size_t>(sk_X509_OBJECT_num(X509_STORE_get0_objects(store)));
}

struct Verdict {
  int result = -1;
  int error = -1;
  int depth = -1;
  int chain_length = -1;
  bool operator==(const Verdict&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Verdict& verdict) {
  return out << "result " << verdict.result << ", error " << verdict.error << " ("
             << X509_verify_cert_error_string(verdict.error) << ") at depth " << verdict.depth
             << ", chain of " << verdict.chain_length;
}

Verdict verify(X509_STORE* store, X509* certificate) {
  Owned<X509_STORE_CTX, X509_STORE_CTX_free> chain(X509_STORE_CTX_new());
  Verdict verdict;
  if (!chain || X509_STORE_CTX_init(chain.get(), store, certificate, nullptr) != 1) {
    return verdict;
  }
  verdict.result = X509_verify_cert(chain.get());
  verdict.error = X509_STORE_CTX_get_error(chain.get());
  verdict.depth = X509_STORE_CTX_get_error_depth(chain.get());
  const STACK_OF(X509)* built = X509_STORE_CTX_get0_chain(chain.get());
  verdict.chain_length = built == nullptr ? 0 : sk_X509_num(built);
  return verdict;
}

class RootLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::optional<std::string> der = builtin_roots_der();
    ASSERT_TRUE(der.has_value());
    der_ = *der;
    index_ = index_roots(der_);
    ASSERT_NE(index_, nullptr);
    auto eager = TrustStore::from_der(der_);
    ASSERT_TRUE(succeeded(eager));
    eager_ = std::get<0>(eager);
  }

  std::string der_;
  RootIndexPtr index_;
  std::shared_ptr<const TrustStore> eager_;  // every root parsed up front
};

TEST_F(RootLookup, IndexesEveryBuiltInRoot) {
  EXPECT_EQ(root_count(*index_), builtin_roots().count);
}

// Verification asks the store by subject (the issuer of each certificate, and the certificate's
// own subject for a partial chain): found lazily, every answer must be the one of the store that
// holds every root.
TEST_F(RootLookup, JudgesEveryCertificateAsTheFullyParsedStoreDoes) {
  std::vector<std::pair<std::string, CertificatePtr>> cases;
  for (const char* name : {"server", "otherhost", "selfsigned", "cnonly", "outside", "ca"}) {
    cases.emplace_back(name, read_pem_file(testing::dev_ca_file(std::string(name) + ".pem")));
  }
  std::vector<CertificatePtr> roots = read_der_certificates(der_);
  ASSERT_EQ(roots.size(), builtin_roots().count);
  for (std::size_t i = 0; i < roots.size(); ++i) {
    cases.emplace_back("built-in root " + std::to_string(i), std::move(roots[i]));
  }
  const StorePtr lazy = lazy_store(*index_);
  ASSERT_NE(lazy, nullptr);
  for (const auto& [name, certificate] : cases) {
    ASSERT_NE(certificate, nullptr) << name;
    EXPECT_EQ(verify(lazy.get(), certificate.get()), verify(eager_->native(), certificate.get()))
        << name;
  }
  // A certificate outside the roots is refused the same way by a store that has decoded none.
  const StorePtr fresh = lazy_store(*index_);
  const CertificatePtr stranger = read_pem_file(testing::dev_ca_file("selfsigned.pem"));
  EXPECT_EQ(verify(fresh.get(), stranger.get()), verify(eager_->native(), stranger.get()));
  EXPECT_EQ(held_certificates(fresh.get()), 0u);
}

TEST_F(RootLookup, DecodesOnlyTheRootsAChainNames) {
  const StorePtr store = lazy_store(*index_);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(held_certificates(store.get()), 0u) << "nothing is decoded before a chain asks";
  const CertificatePtr server = read_pem_file(testing::dev_ca_file("server.pem"));
  ASSERT_NE(server, nullptr);
  const Verdict verdict = verify(store.get(), server.get());
  EXPECT_EQ(verdict.result, 1) << verdict;
  EXPECT_EQ(verdict.chain_length, 2);
  EXPECT_EQ(held_certificates(store.get()), 1u) << "the development CA alone";
  // Asked again, the store answers from what it holds.
  EXPECT_EQ(verify(store.get(), server.get()), verdict);
  EXPECT_EQ(held_certificates(store.get()), 1u);
}

TEST_F(RootLookup, RefusesWhatIsNotASequenceOfCertificates) {
  const std::vector<CertificatePtr> roots = read_der_certificates(der_);
  ASSERT_FALSE(roots.empty());
  unsigned char* first = nullptr;
  const int first_size = i2d_X509(roots.front().get(), &first);
  ASSERT_GT(first_size, 0);
  const std::string one(reinterpret_cast<const char*>(first), static_cast<std::size_t>(first_size));
  OPENSSL_free(first);
  ASSERT_NE(index_roots(one), nullptr);
  EXPECT_EQ(root_count(*index_roots(one)), 1u);
  const struct {
    const char* what;
    std::string der;
  } kRefused[] = {
      {"nothing", ""},
      {"text", "not a certificate at all"},
      {"a certificate cut short", one.substr(0, one.size() - 1)},
      {"a byte after the last certificate", one + '\x30'},
      {"a sequence that is no certificate", std::string("\x30\x03\x02\x01\x01", 5)},
      {"an indefinite length", std::string("\x30\x80\x00\x00", 4)},
  };
  for (const auto& refused : kRefused) {
    EXPECT_EQ(index_roots(refused.der), nullptr) << refused.what;
  }
}

}  // namespace
}  // namespace vexo
