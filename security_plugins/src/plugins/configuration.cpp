// Reading the set's configuration from the participant's properties: a
// document is named either by a file or given inline.
#include <openssl/pem.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "plugins.h"

namespace qolvsecurity {

namespace {

constexpr const char kPrefix[] = "com.zuv.serv.secure.";

// What one file may hold: certificates, keys and signed documents are far
// smaller; a device, a pipe or a runaway file is never read whole.
constexpr size_t kDocumentLimit = 1024 * 1024;

// Closes the descriptor when the reading ends, whatever its outcome.
class OpenFile {
public:
    explicit OpenFile(const std::string &path)
        // Not blocking: opening a pipe for reading would wait for a writer.
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// The text of a regular file of at most kDocumentLimit octets; nothing,
// with what was refused, for anything else.
std::optional<std::string> fileText(const std::string &path, std::string *why) {
    const OpenFile file(path);
    struct stat status {};
    if (file.fd() < 0 || ::fstat(file.fd(), &status) != 0) {
        *why = "cannot be opened: " + std::string(std::strerror(errno));
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) return *why = "is not a regular file", std::nullopt;
    const std::string tooLarge = "is larger than the limit of " + std::to_string(kDocumentLimit) + " octets";
    if (static_cast<unsigned long long>(status.st_size) > kDocumentLimit) return *why = tooLarge, std::nullopt;
    // One octet more than the limit tells a file that grew since.
    std::string text(kDocumentLimit + 1, '\0');
    size_t length = 0;
    while (length < text.size()) {
        const ssize_t n = ::read(file.fd(), text.data() + length, text.size() - length);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *why = "cannot be read: " + std::string(std::strerror(errno));
            return std::nullopt;
        }
        length += static_cast<size_t>(n);
    }
    if (length > kDocumentLimit) return *why = tooLarge, std::nullopt;
    text.resize(length);
    return text;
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
    const std::string what = std::string("the document of property \"") + name + "\"";
    if (text.rfind("data:,", 0) == 0) return text.substr(6);
    if (text.rfind("file:", 0) != 0) {
        *error = "cannot read " + what;
        return std::nullopt;
    }
    const std::string path = text.substr(5);
    std::string why;
    std::optional<std::string> document = fileText(path, &why);
    if (!document) *error = what + " (file \"" + path + "\") " + why;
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
