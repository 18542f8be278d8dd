#include "service/root_lookup.hpp"

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/owned.hpp"

namespace vexo {

class RootIndex {
 public:
  struct Root {
    std::string_view der;       // the whole certificate
    std::string_view subject;   // its subject name, within `der`
    X509_NAME* name = nullptr;  // the subject decoded, once a chain has asked (null if unreadable)
  };

  explicit RootIndex(std::string der) : der_(std::move(der)) {}
  ~RootIndex() {
    for (const Root& root : roots_) {
      X509_NAME_free(root.name);
    }
  }
  RootIndex(const RootIndex&) = delete;
  RootIndex& operator=(const RootIndex&) = delete;

  std::string_view der() const { return der_; }
  void set_roots(std::vector<Root> roots) { roots_ = std::move(roots); }
  const std::vector<Root>& roots() const { return roots_; }

  // The roots with their subjects decoded, once, by the first chain that asks, so that names
  // compare as OpenSSL compares them (canonical form: case and inner white space do not count).
  const std::vector<Root>& decoded_roots() const {
    std::call_once(decoded_, [this] {
      for (Root& root : roots_) {
        auto at = reinterpret_cast<const unsigned char*>(root.subject.data());
        root.name = d2i_X509_NAME(nullptr, &at, static_cast<long>(root.subject.size()));
      }
      ERR_clear_error();
    });
    return roots_;
  }

 private:
  std::string der_;  // the roots' views point into it
  mutable std::vector<Root> roots_;
  mutable std::once_flag decoded_;
};

namespace {

using CertificatePtr = Owned<X509, X509_free>;

struct Element {
  const unsigned char* start = nullptr;    // its tag
  const unsigned char* content = nullptr;  // after its length
  const unsigned char* end = nullptr;
  int tag = 0;
  int tag_class = 0;
};

// The DER element at `at`, which must end by `end`.
std::optional<Element> read_element(const unsigned char* at, const unsigned char* end) {
  Element element{.start = at};
  long length = 0;
  const int info =
      ASN1_get_object(&at, &length, &element.tag, &element.tag_class, static_cast<long>(end - at));
  // 0x80: malformed or longer than what is left; 0x21: an indefinite length, which DER forbids.
  if ((info & 0x80) != 0 || info == 0x21) {
    ERR_clear_error();
    return std::nullopt;
  }
  element.content = at;
  element.end = at + length;
  return element;
}

bool is_sequence(const std::optional<Element>& element) {
  return element && element->tag_class == V_ASN1_UNIVERSAL && element->tag == V_ASN1_SEQUENCE;
}

std::string_view view_of(const unsigned char* from, const unsigned char* to) {
  return {reinterpret_cast<const char*>(from), static_cast<std::size_t>(to - from)};
}

// A certificate's subject: the sixth field of its to-be-signed part, after the optional explicit
// version, serial number, signature algorithm, issuer and validity (RFC 5280, 4.1).
std::optional<RootIndex::Root> read_root(const Element& certificate) {
  const auto signed_part = read_element(certificate.content, certificate.end);
  if (!is_sequence(signed_part)) {
    return std::nullopt;
  }
  auto field = read_element(signed_part->content, signed_part->end);
  if (field && field->tag_class == V_ASN1_CONTEXT_SPECIFIC && field->tag == 0) {
    field = read_element(field->end, signed_part->end);
  }
  for (int skipped = 0; field && skipped < 4; ++skipped) {
    field = read_element(field->end, signed_part->end);
  }
  if (!is_sequence(field)) {
    return std::nullopt;
  }
  return RootIndex::Root{view_of(certificate.start, certificate.end),
                         view_of(field->start, field->end)};
}

CertificatePtr decode(const RootIndex::Root& root) {
  auto at = reinterpret_cast<const unsigned char*>(root.der.data());
  return CertificatePtr(d2i_X509(nullptr, &at, static_cast<long>(root.der.size())));
}

// The lookup's one way in. Every root of that subject is added to the store, as OpenSSL's
// folder lookup does, so that verification can try each; `found` then borrows the store's own
// entry: OpenSSL takes its reference to it from there.
int find_by_subject(X509_LOOKUP* lookup, X509_LOOKUP_TYPE type, const X509_NAME* name,
                    X509_OBJECT* found) {
  const auto* index = static_cast<const RootIndex*>(X509_LOOKUP_get_method_data(lookup));
  X509_STORE* store = X509_LOOKUP_get_store(lookup);
  if (type != X509_LU_X509 || index == nullptr || store == nullptr) {
    return 0;
  }
  bool added = false;
  for (const RootIndex::Root& root : index->decoded_roots()) {
    if (root.name != nullptr && X509_NAME_cmp(root.name, name) == 0) {
      const CertificatePtr certificate = decode(root);
      added = (certificate && X509_STORE_add_cert(store, certificate.get()) == 1) || added;
    }
  }
  ERR_clear_error();
  if (!added || X509_STORE_lock(store) != 1) {
    return 0;
  }
  X509_OBJECT* held =
      X509_OBJECT_retrieve_by_subject(X509_STORE_get0_objects(store), X509_LU_X509, name);
  X509* certificate = held == nullptr ? nullptr : X509_OBJECT_get0_X509(held);
  const bool set = certificate != nullptr && X509_OBJECT_set1_X509(found, certificate) == 1;
  X509_STORE_unlock(store);
  if (set) {
    X509_free(certificate);  // set1 took a reference; the store's is the one borrowed
  }
  return set ? 1 : 0;
}

X509_LOOKUP_METHOD* root_lookup_method() {
  static X509_LOOKUP_METHOD* const method = [] {
    X509_LOOKUP_METHOD* made = X509_LOOKUP_meth_new("vexo built-in roots");
    if (made != nullptr && X509_LOOKUP_meth_set_get_by_subject(made, &find_by_subject) != 1) {
      X509_LOOKUP_meth_free(made);
      made = nullptr;
    }
    return made;
  }();
  return method;
}

}  // namespace

void release_root_index(const RootIndex* index) {
  delete index;
}

RootIndexPtr index_roots(std::string der) {
  auto index = std::make_unique<RootIndex>(std::move(der));
  std::vector<RootIndex::Root> roots;
  auto at = reinterpret_cast<const unsigned char*>(index->der().data());
  const auto* const end = at + index->der().size();
  while (at < end) {
    const auto certificate = read_element(at, end);
    const auto root = is_sequence(certificate) ? read_root(*certificate) : std::nullopt;
    if (!root) {
      return nullptr;
    }
    roots.push_back(*root);
    at = certificate->end;
  }
  if (roots.empty()) {
    return nullptr;
  }
  index->set_roots(std::move(roots));
  return RootIndexPtr(index.release());
}

std::size_t root_count(const RootIndex& index) {
  return index.roots().size();
}

bool look_up_roots_in(X509_STORE* store, const RootIndex& index) {
  X509_LOOKUP_METHOD* method = root_lookup_method();
  X509_LOOKUP* lookup = method == nullptr ? nullptr : X509_STORE_add_lookup(store, method);
  return lookup != nullptr &&
         X509_LOOKUP_set_method_data(lookup, const_cast<RootIndex*>(&index)) == 1;
}

bool add_every_root(X509_STORE* store, const RootIndex& index) {
  for (const RootIndex::Root& root : index.roots()) {
    const CertificatePtr certificate = decode(root);
    if (!certificate || X509_STORE_add_cert(store, certificate.get()) != 1) {
      ERR_clear_error();
      return false;
    }
  }
  return true;
}

}  // namespace vexo
