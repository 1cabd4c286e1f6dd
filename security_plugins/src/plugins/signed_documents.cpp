// Signed documents: governance and permissions arrive as S/MIME messages
// signed by the permissions CA, and nothing reads their content before the
// signature is known to hold.
#include <openssl/err.h>
#include <openssl/pkcs7.h>

#include "plugins.h"

namespace qolvsecurity {

std::string drain(BIO *bio) {
    std::string text;
    char chunk[4096];
    for (int n; (n = BIO_read(bio, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<size_t>(n));
    return text;
}

std::optional<std::string> printedText(BIO *bio, bool printed) {
    std::optional<std::string> text;
    if (bio != nullptr && printed) text = drain(bio);
    BIO_free(bio);
    return text;
}

std::optional<std::string> verifiedContent(const std::string &smime, X509 *ca) {
    BIO *in = BIO_new_mem_buf(smime.data(), static_cast<int>(smime.size()));
    BIO *detached = nullptr;
    PKCS7 *signature = in != nullptr ? SMIME_read_PKCS7(in, &detached) : nullptr;
    X509_STORE *store = X509_STORE_new();
    BIO *out = BIO_new(BIO_s_mem());
    // The signer may be the CA itself or a certificate it issued.
    const bool ok = signature != nullptr && store != nullptr && out != nullptr && X509_STORE_add_cert(store, ca) == 1 &&
                    PKCS7_verify(signature, nullptr, store, detached, out, PKCS7_TEXT) == 1;
    std::optional<std::string> content;
    if (ok) content = drain(out);
    BIO_free(out);
    X509_STORE_free(store);
    PKCS7_free(signature);
    BIO_free(detached);
    BIO_free(in);
    ERR_clear_error();
    return content;
}

}  // namespace qolvsecurity
