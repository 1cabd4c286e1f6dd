// Subject names as handles: from an identity (local, or remote once
// authenticated), from RFC 2253 text and back, compared as distinguished
// names (attribute by attribute, in any order).  An identity's own
// subject-name handle stays the identity's; one made from text is freed
// when it is given back.
#include <openssl/bio.h>

#include <cstring>

#include "plugins.h"

namespace qolvsecurity {

namespace {

// Tries the handle as a local identity first, then as a remote one, whose name is read from its
// certificate only once the peer is authenticated. The result is borrowed from the record or
// certificate, so callers must not free it. Null covers both a handle of another kind and a peer
// still unauthenticated.
const X509_NAME *subjectOfIdentity(DDS_TrustHandle handle) {
    if (const Identity *local = recordOf<Identity>(handle)) return local->subject;
    const RemoteIdentity *remote = recordOf<RemoteIdentity>(handle);
    X509 *certificate = remote != nullptr ? remote->peer->authenticated() : nullptr;
    if (certificate != nullptr) return X509_get_subject_name(certificate);
    return nullptr;
}

std::optional<std::string> textOf(const X509_NAME *name) {
    BIO *bio = BIO_new(BIO_s_mem());
    // Without the ESC_MSB flag, octets above 127 are written as they are instead of as backslash
    // escapes, so names that are not plain ASCII stay readable.
    const unsigned long flags = XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB;
    // printedText frees the BIO whether or not printing worked, and turns a null BIO or a failed
    // print into an empty optional.
    return printedText(bio, bio != nullptr && X509_NAME_print_ex(bio, name, 0, flags) >= 0);
}

// Hands out a handle to the subject name held inside the identity's record, without allocating, so
// it must not be used after that identity is gone.
DDS_TrustHandle subjectOfIdentityHandle(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle handle,
                                        DDS_TrustPluginException *ex) {
    if (Identity *local = recordOf<Identity>(handle)) return handleOf(&local->subjectName);
    RemoteIdentity *remote = recordOf<RemoteIdentity>(handle);
    if (remote == nullptr) return refuse(ex, "not an identity handle"), nullptr;
    if (remote->peer->authenticated() != nullptr) return handleOf(&remote->peer->subjectName);
    refuse(ex, "the remote participant is not authenticated: it has no subject name yet");
    // The code lets a caller tell a peer that is not authenticated yet from a handle that is no
    // identity, as both return null.
    if (ex != nullptr) ex->code = DDS_TRUST_PLUGIN_EXCEPTION_CODE_NO_SUBJECT;
    return nullptr;
}

// size is read as the room in name and written as the octets needed, terminator included. For the
// text "CN=a" and a room of 4, *size becomes 5 and the answer is TOO_SMALL; a second call with 5
// octets succeeds.
DDS_Long subjectText(DDS_TrustAuthenticationPlugin *, char *name, DDS_UnsignedLong *size, DDS_TrustHandle handle,
                     DDS_TrustPluginException *ex) {
    const SubjectName *subject = recordOf<SubjectName>(handle);
    if (subject == nullptr || subject->name == nullptr || size == nullptr) {
        return refuse(ex, "no subject name handle or size"), DDS_TRUST_SUBJECT_NAME_ERROR;
    }
    const auto text = textOf(subject->name);
    if (!text) return refuse(ex, "subject name cannot be written"), DDS_TRUST_SUBJECT_NAME_ERROR;
    // The room has to be saved before *size is overwritten with the need.
    const DDS_UnsignedLong room = *size;
    *size = static_cast<DDS_UnsignedLong>(text->size() + 1);
    // A null name works as a query for the size: it is refused too, but *size is already set.
    if (name == nullptr || room < *size)
        return refuse(ex, "no room for the subject name"), DDS_TRUST_SUBJECT_NAME_TOO_SMALL;
    std::memcpy(name, text->c_str(), text->size() + 1);
    return DDS_TRUST_SUBJECT_NAME_OK;
}

DDS_TrustHandle subjectOfText(DDS_TrustAuthenticationPlugin *, const char *text, DDS_TrustPluginException *ex) {
    X509_NAME *name = text != nullptr ? nameOfText(text) : nullptr;
    if (name == nullptr) return refuse(ex, "not a distinguished name"), nullptr;
    // The true marks the name as owned, so returnSubject frees both it and the record.
    return handleOf(new SubjectName(name, true));
}

DDS_Boolean returnSubject(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle handle, DDS_TrustPluginException *ex) {
    SubjectName *subject = recordOf<SubjectName>(handle);
    if (subject == nullptr) return refuse(ex, "not a subject name handle");
    // A name that is not owned is left untouched and still reported as returned, so callers can
    // give back every subject handle alike.
    if (subject->owned) {
        X509_NAME_free(subject->name);
        delete subject;
    }
    return DDS_BOOLEAN_TRUE;
}

// Whether an identity's subject (or a subject-name handle) and a
// subject-name handle name the same subject.
DDS_Boolean identityMatchesSubject(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle identity, DDS_TrustHandle subject,
                                   DDS_TrustPluginException *ex) {
    const SubjectName *asked = recordOf<SubjectName>(subject);
    const SubjectName *own = recordOf<SubjectName>(identity);
    // A subject-name handle is used directly; anything else goes through subjectOfIdentity, so an
    // unauthenticated peer ends in the refusal below.
    const X509_NAME *held = own != nullptr ? own->name : subjectOfIdentity(identity);
    if (asked == nullptr || held == nullptr) return refuse(ex, "no subject name to compare");
    return sameDistinguishedNames(held, asked->name) ? DDS_BOOLEAN_TRUE : refuse(ex, "the subject names differ");
}

}  // namespace

// The entry that compares subject names is called with the identity
// handle, the subject-name handle and the exception record.
using MatchesSubjectFunction = DDS_Boolean (*)(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle, DDS_TrustHandle,
                                               DDS_TrustPluginException *);

void fillSubjectNames(DDS_TrustAuthenticationPlugin *t) {
    t->get_subject_name_handle_from_identity_handle = subjectOfIdentityHandle;
    t->get_subject_name_string_from_subject_name_handle = subjectText;
    t->get_subject_name_handle_from_subject_name_string = subjectOfText;
    t->return_subject_name_handle = returnSubject;
    // Assigning to the typed pointer first makes the compiler check the function's parameters,
    // which the cast on the next line would hide.
    MatchesSubjectFunction matches = identityMatchesSubject;
    t->check_identity_matches_subject_name = reinterpret_cast<DDS_TrustPluginFunction>(matches);
}

}  // namespace qolvsecurity
