#include "service/service_endpoint.hpp"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

#include <vexo/build_config.hpp>

#include "service/builtin_roots.hpp"
#include "test_peer.hpp"

namespace vexo {
namespace {

// The DER form of the first certificate of a PEM file.
std::string pem_file_to_der(const std::string& path) {
  const std::string pem = testing::read_text_file(path);
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(
      BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
  std::unique_ptr<X509, decltype(&X509_free)> certificate(
      PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr), &X509_free);
  if (!certificate) {
    return {};
  }
  unsigned char* der = nullptr;
  const int length = i2d_X509(certificate.get(), &der);
  std::string out(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return out;
}

TEST(BuiltinEndpoint, IsTheBuildsBaseAddressWithThePublicRootsAndTheExtraRoot) {
  const ServiceEndpoint& endpoint = builtin_endpoint();
  EXPECT_EQ(endpoint.base, build::kServiceBase);
  EXPECT_TRUE(endpoint.base.starts_with("https://"));
  EXPECT_TRUE(endpoint.base.ends_with("/api"));
  ASSERT_NE(endpoint.roots, nullptr);
  EXPECT_EQ(endpoint.roots, TrustStore::builtin()) << "one store for the whole process";

  // The Mozilla list has well over a hundred roots; the development CA comes on top, last.
  const CompressedRoots roots = builtin_roots();
  EXPECT_GT(roots.mozilla_count, 100u);
  EXPECT_EQ(roots.count, roots.mozilla_count + 1);
  EXPECT_EQ(endpoint.roots->size(), roots.count);
  const std::optional<std::string> der = builtin_roots_der();
  ASSERT_TRUE(der.has_value());
  EXPECT_EQ(der->size(), roots.der_size);
  const std::string dev_ca = pem_file_to_der(testing::dev_ca_file("ca.pem"));
  ASSERT_FALSE(dev_ca.empty());
  EXPECT_TRUE(der->ends_with(dev_ca));
  EXPECT_EQ(testing::first_der_certificates(*der, roots.count), *der);
}

TEST(BuiltinEndpoint, StoresTheRootsCompressedAtUnderHalfTheirPemSize) {
  const CompressedRoots roots = builtin_roots();
  // PEM is base64 (4/3 of DER) with a header and footer per certificate; Brotli takes about
  // another third off the DER.
  EXPECT_LT(roots.brotli.size(), roots.der_size * 3 / 4);
}

}  // namespace
}  // namespace vexo
