// Reading the set's configuration from the participant's properties: a
// document is named either by a file or given inline.
#include <openssl/pem.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "plugins.h"

namespace qolvsecurity {

namespace {

constexpr const char kPrefix[] = "com.zuv.serv.secure.";

std::optional<std::string> fileText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

const char *propertyOf(const DDS_DomainParticipantQos *qos, const char *name) {
    if (qos == nullptr) return nullptr;
    const DDS_Property_t *p = DDS_PropertyQosPolicyHelper_lookup_property(&qos->property, name);
    if (p == nullptr) p = DDS_PropertyQosPolicyHelper_lookup_property_with_prefix(&qos->property, kPrefix, name);
    return p != nullptr ? p->value : nullptr;
}

std::optional<std::string> documentOf(const DDS_DomainParticipantQos *qos, const char *name, std::string *error) {
    const char *value = propertyOf(qos, name);
    const std::string text = value != nullptr ? value : "";
    std::optional<std::string> document;
    if (text.rfind("file:", 0) == 0) document = fileText(text.substr(5));
    if (text.rfind("data:,", 0) == 0) document = text.substr(6);
    if (!document) *error = std::string("cannot read the document of property \"") + name + "\"";
    return document;
}

bool refuse(DDS_TrustPluginException *ex, const char *message) {
    if (ex != nullptr) {
        ex->code = DDS_TRUST_PLUGIN_EXCEPTION_CODE_SECURITY;
        ex->minor_code = 0;
        ex->message = message;
    }
    return false;
}

bool refuse(DDS_TrustPluginException *ex, const std::string &message) {
    // Plain storage: a thread-local object with a destructor would keep the
    // library loaded after its last participant closed it.  A longer
    // message is cut.
    thread_local char kept[1024];
    std::snprintf(kept, sizeof kept, "%s", message.c_str());
    return refuse(ex, kept);
}

X509 *certificateOf(const std::string &pem) {
    BIO *bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509 *certificate = bio != nullptr ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    return certificate;
}

EVP_PKEY *privateKeyOf(const std::string &pem, const char *password) {
    BIO *bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    void *secret = const_cast<char *>(password != nullptr ? password : "");
    EVP_PKEY *key = bio != nullptr ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, secret) : nullptr;
    BIO_free(bio);
    return key;
}

}  // namespace qolvsecurity
