// Secure participants of one process authenticate each other through
// their plug-ins: the identity check, the three handshake messages, the
// authorization with its crypto tokens, a handshake that times out when
// the peer never answers, and every handle given back when a participant
// goes.  The scripted plug-in hands out handles it counts, so a handle
// left behind shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "match_counts.h"
#include "dds_c/dds_c.h"
#include "dds_c/dds_c_discovered.h"
#include "domain/domain_participant_impl.h"
#include "eventually.h"
#include "fake_trust_suite.h"
#include "qolvcore/pres_participant.h"
#include "qolvcore/pres_participant_trust.h"
#include "qolvcore/pres_type_plugin.h"
#include "qolvcore/result.h"
#include "test_support.h"

namespace {

using qolvtest::matchedReaders;

using namespace std::chrono_literals;
using sectest::FakeTrustSuite;

// A handle of the scripted plug-in: what it is and whose.
struct Handle {
    // The label that liveOf, handleFor and holds compare by content, such as "remote identity" or
    // "writer crypto". A handle made by subjectOfText also keeps its text here, after "subject ".
    std::string kind;
    // Handles for a handshake, shared secret, permissions or remote crypto carry the peer's GUID,
    // not the holder's. Handles made by registerWriter and registerReader carry the endpoint's
    // GUID, and one made by subjectOfText carries zeros.
    DDS_GUID_t guid;  // the participant it names
};

// State shared between the plug-in callbacks and the tests: a test sets the switches, the
// callbacks obey them and append to the records, and the test reads the records back. It outlives
// a single test, so SetUp resets it field by field; a field added here needs its reset there.
struct AuthenticationScript {
    // Callbacks also take this mutex for the file-level records such as releases, tokensReceived
    // and writersWithTokens. It is not recursive, so a function holding it must let go before it
    // calls makeHandle, dropHandle or record.
    std::mutex mutex;
    // Owns the handles that were made and not yet given back: makeHandle inserts, dropHandle
    // erases and deletes. What is still here when a participant is gone is what the participant
    // did not return.
    std::set<Handle *> live;
    // The calls each participant (by its GUID's first octets) made, in order.
    std::map<std::string, std::vector<std::string>> calls;
    // When false, beginReply refuses the request, so the replier fails while the initiator goes on
    // waiting.
    bool answer = true;
    // Every participant begins, whatever the GUIDs.
    bool alwaysBegin = false;
    // What both participants' permissions say of a protected pair.
    bool permitted = true;
    // The remote endpoints access control was asked about ("reader" or
    // "writer", topic, partitions joined by ','), and the kinds and topics
    // it refuses ("reader GuardedData").
    std::vector<std::string> remoteChecks;
    // Entries hold kind and topic without partitions, unlike those of remoteChecks. The refusal
    // "reader GuardedRead" therefore applies in whatever partition the reader is, while the
    // recorded check reads "reader GuardedRead " with the empty partition list after the last
    // space.
    std::set<std::string> refusedTopics;
    // Join checks asked; a participant whose user data begins with 'X' is
    // refused.
    int joinChecks = 0;
    // Every join check refuses.
    bool refuseJoins = false;
    // Giving a subject-name handle back fails (the handle goes all the same).
    bool refuseSubjectReturn = false;
} authScript;

// Prints octets 4 to 7 as eight hex digits: 0a 1b 2c 3d becomes "0a1b2c3d". The result is the key
// of authScript.calls and the common name in the subject texts, so the callbacks and
// nameOfParticipant must both go through this function to agree.
std::string nameOf(const DDS_GUID_t &g) {
    char text[16];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", g.value[4], g.value[5], g.value[6], g.value[7]);
    return text;
}

// The pointer returned is itself the opaque handle the participant gets, which is why the
// callbacks can cast a DDS_TrustHandle back to Handle. The caller must not hold the script's
// mutex.
Handle *makeHandle(const char *kind, const DDS_GUID_t &guid) {
    auto *h = new Handle{kind, guid};
    std::lock_guard<std::mutex> lock(authScript.mutex);
    authScript.live.insert(h);
    return h;
}
// Takes a handle out of the live set and deletes it. The result is true even for a pointer the set
// does not know, so a test sees a missing return in the live set and not in a result code.
bool dropHandle(void *handle) {
    std::lock_guard<std::mutex> lock(authScript.mutex);
    auto *h = static_cast<Handle *>(handle);
    // The set is searched by pointer value, without reading through the pointer. Null or a handle
    // already given back erases nothing and so is not deleted a second time.
    if (authScript.live.erase(h) != 0) delete h;
    return true;
}
// Files the call under the participant that made it, so local must be a live handle carrying that
// participant's own GUID. Passing a peer's handle would put the call in the peer's list and upset
// the sequences the first test compares.
void record(DDS_TrustHandle local, const char *call) {
    std::lock_guard<std::mutex> lock(authScript.mutex);
    authScript.calls[nameOf(static_cast<Handle *>(local)->guid)].push_back(call);
}
// The token owns its class string: the old one is freed before a fresh copy takes its place, and
// the copy comes from the DDS string functions so that the token's owner can free it in turn.
void setClass(DDS_DataHolder *token, const char *text) {
    DDS_String_free(token->class_id);
    token->class_id = DDS_String_dup(text);
}
// A null token or one without a class counts as a mismatch, so the handshake functions can test
// their input directly and fall through to a failure.
bool isClass(const DDS_DataHolder *token, const char *text) {
    return token != nullptr && token->class_id != nullptr && std::strcmp(token->class_id, text) == 0;
}

// Accepts the candidate GUID unchanged. The local identity handle then carries the GUID the
// participant really uses, and the names the callbacks derive from it equal those
// nameOfParticipant derives from the core.
DDS_Long validateLocal(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle *identity, DDS_GUID_t *adjusted, DDS_Long,
                       const DDS_DomainParticipantQos *, const DDS_GUID_t *candidate, DDS_TrustPluginException *) {
    *adjusted = *candidate;
    *identity = makeHandle("local identity", *adjusted);
    return DDS_TRUST_VALIDATION_OK;
}

// The participant with the lower GUID begins.
DDS_Long validateRemote(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle *remote, DDS_DataHolder *,
                        const DDS_DataHolder *, DDS_TrustHandle local, const DDS_DataHolder *, const DDS_GUID_t *guid,
                        DDS_TrustPluginException *) {
    // Recorded before the answer is worked out, so it is the first entry in both the initiator's
    // and the replier's expected sequence.
    record(local, "validate_remote_identity");
    *remote = makeHandle("remote identity", *guid);
    // Compares the first 12 octets, the part of a GUID that identifies the participant. Both sides
    // run the same comparison with the operands swapped, so with different prefixes exactly one of
    // them gets a negative result and begins. With alwaysBegin the comparison is skipped, which a
    // test needs when its peer never takes part.
    const bool begins =
        authScript.alwaysBegin || std::memcmp(static_cast<Handle *>(local)->guid.value, guid->value, 12) < 0;
    // The first answer tells the participant to send the request itself, the second to wait for
    // the peer's request.
    return begins ? DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_REQUEST : DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_MESSAGE;
}

// Runs at the side that begins: initiator is the local identity and replier the remote one. The
// handshake handle takes the replier's GUID, so that it counts as held for the peer.
DDS_Long beginRequest(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle *handshake, DDS_DataHolder *out,
                      DDS_TrustHandle initiator, DDS_TrustHandle replier, const DDS_OctetSeq *,
                      DDS_TrustPluginException *) {
    // The second entry of the initiator's sequence; the first test reads it to find out which side
    // began.
    record(initiator, "begin_handshake_request");
    *handshake = makeHandle("handshake", static_cast<Handle *>(replier)->guid);
    // The class text is all the scripted messages carry: "request" is answered by "reply" and that
    // by "final". Each step checks the class it receives before it goes on.
    setClass(out, "request");
    return DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_MESSAGE;
}

// Runs at the side that waited, so the roles turn round: replier is the local identity and
// initiator the remote one whose GUID the handshake handle takes.
DDS_Long beginReply(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle *handshake, DDS_DataHolder *out,
                    const DDS_DataHolder *in, DDS_TrustHandle initiator, DDS_TrustHandle replier, const DDS_OctetSeq *,
                    DDS_TrustPluginException *) {
    record(replier, "begin_handshake_reply");
    // The refusal comes before a handle is made, which leaves the slot as it was; rememberReply
    // relies on that when it looks at the slot afterwards.
    if (!isClass(in, "request") || !authScript.answer) return DDS_TRUST_VALIDATION_FAILED;
    // A handle still in the slot would be overwritten below and could then never be given back, so
    // finding one fails the test.
    if (*handshake != nullptr) ADD_FAILURE() << "the slot was emptied before";
    *handshake = makeHandle("handshake", static_cast<Handle *>(initiator)->guid);
    setClass(out, "reply");
    return DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_MESSAGE;
}

// Whose handshake: the local participant is the other one of the pair.
std::map<void *, DDS_TrustHandle> handshakeOwner;

// Serves both ends of the exchange. The initiator comes here with "reply", sends "final" and is
// done; the replier comes here with "final" and is done without sending more. Another class, or
// none, fails the handshake.
DDS_Long process(DDS_TrustAuthenticationPlugin *, DDS_DataHolder *out, const DDS_DataHolder *in,
                 DDS_TrustHandle handshake, DDS_TrustPluginException *) {
    // The handshake handle carries the peer's GUID, so the local side has to be looked up. A
    // handle without an entry yields null, and the call then goes unrecorded instead of under a
    // wrong name.
    DDS_TrustHandle owner = handshakeOwner[handshake];
    if (owner != nullptr) record(owner, "process_handshake");
    if (isClass(in, "reply")) {
        setClass(out, "final");
        // The initiator finishes here but still has a message to send, hence the answer that
        // differs from the plain success the replier gets below.
        return DDS_TRUST_VALIDATION_OK_FINAL_MESSAGE;
    }
    return isClass(in, "final") ? DDS_TRUST_VALIDATION_OK : DDS_TRUST_VALIDATION_FAILED;
}

// Leaves the token as it was given: remotePermissions does not read the credential, so success is
// all the exchange needs.
DDS_Boolean peerCredential(DDS_TrustAuthenticationPlugin *, DDS_DataHolder *, DDS_TrustHandle,
                           DDS_TrustPluginException *) {
    return DDS_BOOLEAN_TRUE;
}
// Copies the GUID from the handshake, so the secret too is named after the peer and can be counted
// with the other handles held for it.
DDS_Boolean sharedSecret(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle *secret, DDS_TrustHandle handshake, void *,
                         DDS_TrustHandle, DDS_TrustPluginException *) {
    *secret = makeHandle("shared secret", static_cast<Handle *>(handshake)->guid);
    return DDS_BOOLEAN_TRUE;
}
// The last recorded step of the sequence, taken once the handshake is over. The handle takes the
// GUID of the remote identity, by which handleFor later finds what Alice holds for Bob.
DDS_TrustHandle remotePermissions(DDS_TrustAccessControlPlugin *, DDS_TrustHandle local, DDS_TrustHandle remote,
                                  const DDS_DataHolder *, const DDS_DataHolder *, DDS_TrustPluginException *) {
    record(local, "validate_remote_permissions");
    return makeHandle("permissions", static_cast<Handle *>(remote)->guid);
}
// Makes the handle that stands for the peer in later crypto calls. matchedEndpoint notes the kind
// of the handle it is given, so the text "remote crypto" is what the payload tests expect there.
DDS_TrustHandle registerRemoteParticipant(DDS_TrustInterceptorPlugin *, DDS_TrustHandle, DDS_TrustHandle remote,
                                          DDS_TrustHandle, DDS_TrustHandle, DDS_TrustPluginException *) {
    return makeHandle("remote crypto", static_cast<Handle *>(remote)->guid);
}
// One token with default contents is enough, because receiveTokens counts deliveries and does not
// look inside.
DDS_Boolean cryptoTokens(DDS_TrustInterceptorPlugin *, DDS_DataHolderSeq *tokens, DDS_TrustHandle, DDS_TrustHandle,
                         DDS_TrustPluginException *) {
    return DDS_DataHolderSeq_ensure_length(tokens, 1, 1);
}
// Deliveries over all participants of the process, so a pair that exchanged its tokens in both
// directions leaves 2.
int tokensReceived = 0;
DDS_Boolean receiveTokens(DDS_TrustInterceptorPlugin *, DDS_TrustHandle, DDS_TrustHandle, const DDS_DataHolderSeq *,
                          DDS_TrustPluginException *) {
    std::lock_guard<std::mutex> lock(authScript.mutex);
    ++tokensReceived;
    return DDS_BOOLEAN_TRUE;
}
// The common end of the typed return functions below, which differ in the plug-in type their slots
// demand.
DDS_Boolean release(DDS_TrustHandle handle) { return dropHandle(handle) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE; }
// Returns handshakes, shared secrets and identities alike; erasing a key that is not in
// handshakeOwner does nothing. The entry goes before the handle is deleted, because a later handle
// may be allocated at the same address and would otherwise inherit the old owner.
DDS_Boolean releaseAuth(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle h, DDS_TrustPluginException *) {
    handshakeOwner.erase(h);
    return release(h);
}
DDS_Boolean releaseAccess(DDS_TrustAccessControlPlugin *, DDS_TrustHandle h, DDS_TrustPluginException *) {
    return release(h);
}
DDS_Boolean releaseCrypto(DDS_TrustInterceptorPlugin *, DDS_TrustHandle h, DDS_TrustPluginException *) {
    return release(h);
}
// Local endpoints: a handle per registration, named by the endpoint's
// GUID; pre-unregistration only records.
DDS_TrustHandle registerWriter(DDS_TrustInterceptorPlugin *, DDS_EndpointTrustAlgorithmInfo *, DDS_TrustHandle,
                               const DDS_PropertySeq *, const DDS_EndpointTrustAttributes *, const DDS_GUID_t *guid,
                               DDS_TrustPluginException *) {
    return makeHandle("writer crypto", *guid);
}
DDS_TrustHandle registerReader(DDS_TrustInterceptorPlugin *, DDS_EndpointTrustAlgorithmInfo *, DDS_TrustHandle,
                               const DDS_PropertySeq *, const DDS_EndpointTrustAttributes *, const DDS_GUID_t *guid,
                               DDS_TrustPluginException *) {
    return makeHandle("reader crypto", *guid);
}
// The releases of endpoint handles, by the endpoint's GUID.
std::map<std::string, std::vector<std::string>> releases;
// Uses the raw octets as the key, with an explicit length because they may contain zeros. nameOf
// would be too coarse here, as it covers four octets that the endpoints of one participant have in
// common.
std::string endpointName(const DDS_GUID_t &g) {
    return std::string(reinterpret_cast<const char *>(g.value), sizeof g.value);
}
// Notes "pre " and the kind, for example "pre writer crypto", and leaves the handle live.
// unregisterEndpoint is what ends it, so the order of the two shows in the list.
DDS_Boolean preunregister(DDS_TrustInterceptorPlugin *, DDS_TrustHandle h, DDS_TrustPluginException *) {
    std::lock_guard<std::mutex> lock(authScript.mutex);
    auto *handle = static_cast<Handle *>(h);
    releases[endpointName(handle->guid)].push_back("pre " + handle->kind);
    return DDS_BOOLEAN_TRUE;
}
// Records the release and then gives the handle back. One function fits both writer and reader
// slots because the recorded kind tells them apart.
DDS_Boolean unregisterEndpoint(DDS_TrustInterceptorPlugin *, DDS_TrustHandle h, DDS_TrustPluginException *) {
    {
        // The kind and GUID are read while the handle still exists. The inner block then ends the
        // lock, since release leads to dropHandle, which takes the same mutex.
        std::lock_guard<std::mutex> lock(authScript.mutex);
        auto *handle = static_cast<Handle *>(h);
        releases[endpointName(handle->guid)].push_back(handle->kind);
    }
    return release(h);
}

// An identity handle doubles as its own subject-name handle: the GUID it carries is all
// subjectText needs. No new handle is made, so the count of live ones stays the same.
DDS_TrustHandle subjectOf(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle identity, DDS_TrustPluginException *) {
    return identity;
}
// On entry size is the room in name; when that is too little it is set to the room needed. The
// text has 26 characters, so 26 octets are refused with size set to 27 for the terminating null,
// and 27 are enough.
DDS_Long subjectText(DDS_TrustAuthenticationPlugin *, char *name, DDS_UnsignedLong *size, DDS_TrustHandle subject,
                     DDS_TrustPluginException *) {
    const std::string text = "CN=" + nameOf(static_cast<Handle *>(subject)->guid) + ",O=Example Test";
    if (*size <= text.size()) {
        *size = static_cast<DDS_UnsignedLong>(text.size() + 1);
        return DDS_TRUST_SUBJECT_NAME_TOO_SMALL;
    }
    std::memcpy(name, text.c_str(), text.size() + 1);
    return DDS_TRUST_SUBJECT_NAME_OK;
}
// Gives the same answer for each pair, whatever the permissions handles and endpoints are; a test
// changes it between creating one pair and the next.
DDS_Boolean writerMatch(DDS_TrustAccessControlPlugin *, DDS_TrustHandle, DDS_TrustHandle, const void *, const void *,
                        DDS_TrustPluginException *) {
    return authScript.permitted ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}
DDS_Boolean readerMatch(DDS_TrustAccessControlPlugin *, DDS_TrustHandle, DDS_TrustHandle, const void *, const void *,
                        DDS_TrustPluginException *) {
    return authScript.permitted ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Two partitions "A" and "B" give "A,B"; an empty list, the default partition, gives an empty
// string.
std::string joinedPartitions(const DDS_PartitionQosPolicy &p) {
    std::string out;
    for (DDS_Long i = 0; i < DDS_StringSeq_get_length(&p.name); ++i) {
        if (i != 0) out += ',';
        out += DDS_StringSeq_get(&p.name, i);
    }
    return out;
}
// Records the question with its partitions but decides by kind and topic alone. The question is
// recorded before the decision, so a refused endpoint shows up in remoteChecks as well.
DDS_Boolean remoteEndpointCheck(const char *kind, const char *topic, const DDS_PartitionQosPolicy &partition) {
    std::lock_guard<std::mutex> lock(authScript.mutex);
    authScript.remoteChecks.push_back(std::string(kind) + " " + topic + " " + joinedPartitions(partition));
    return authScript.refusedTopics.count(std::string(kind) + " " + topic) != 0 ? DDS_BOOLEAN_FALSE : DDS_BOOLEAN_TRUE;
}
DDS_Boolean remoteReaderCheck(DDS_TrustAccessControlPlugin *, DDS_TrustHandle, DDS_Long,
                              const DDS_SubscriptionBuiltinTopicData *reader, DDS_Boolean *,
                              DDS_TrustPluginException *) {
    return remoteEndpointCheck("reader", reader->topic_name, reader->partition);
}
DDS_Boolean remoteWriterCheck(DDS_TrustAccessControlPlugin *, DDS_TrustHandle, DDS_Long,
                              const DDS_PublicationBuiltinTopicData *writer, DDS_TrustPluginException *) {
    return remoteEndpointCheck("writer", writer->topic_name, writer->partition);
}
// Decides whether a participant may join and counts the question either way, so a test can tell
// from joinChecks that the data were checked again.
DDS_Boolean joinCheck(DDS_TrustAccessControlPlugin *, DDS_TrustHandle, DDS_Long,
                      const DDS_ParticipantBuiltinTopicData *participant, DDS_TrustPluginException *) {
    std::lock_guard<std::mutex> lock(authScript.mutex);
    ++authScript.joinChecks;
    const DDS_OctetSeq &data = participant->user_data.value;
    // The length is tested before the first octet is read, so a participant without user data
    // passes. "ok" passes too, while "X revoked" is refused.
    const bool revoked = DDS_OctetSeq_get_length(&data) > 0 && DDS_OctetSeq_get(&data, 0) == 'X';
    return revoked || authScript.refuseJoins ? DDS_BOOLEAN_FALSE : DDS_BOOLEAN_TRUE;
}

// Subject-name handles of names: "CN=" and a participant's name, with
// ",O=Example Test"; any other text is no distinguished name.
constexpr const char kSubjectKind[] = "subject ";
// These counts go to FakeTrustSuite::calls, by operation over all participants, and not to
// authScript.calls, which is kept by participant. The subject-name test clears them before each
// lookup.
void countCall(const char *operation) { ++FakeTrustSuite::calls[operation]; }
// Cuts the prefix off the kind. The array's size includes the terminating null, so 8 characters go
// and "subject CN=Mallory" gives "CN=Mallory". The handle must come from subjectOfText.
std::string textOfSubject(DDS_TrustHandle subject) {
    return static_cast<Handle *>(subject)->kind.substr(sizeof kSubjectKind - 1);
}
// The attempt is counted before the text is judged, so a refused name still counts as one call.
// Null tells the caller that no handle exists and that there is none to return.
DDS_TrustHandle subjectOfText(DDS_TrustAuthenticationPlugin *, const char *text, DDS_TrustPluginException *ex) {
    countCall("get_subject_name_handle_from_subject_name_string");
    if (text == nullptr || std::strncmp(text, "CN=", 3) != 0) {
        if (ex != nullptr) ex->message = "not a distinguished name";
        return nullptr;
    }
    // The text becomes part of the kind, which lets liveOf look for a leftover handle of one
    // particular name. No participant is behind the handle, so its GUID stays zero.
    return makeHandle((kSubjectKind + std::string(text)).c_str(), DDS_GUID_t{});
}
// Builds the text subjectText would give for the identity and compares the whole of it, so
// "CN=Mallory" matches no participant, whose names continue with the organization.
DDS_Boolean identityHasSubject(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle identity, DDS_TrustHandle subject,
                               DDS_TrustPluginException *) {
    countCall("check_identity_matches_subject_name");
    const std::string name = "CN=" + nameOf(static_cast<Handle *>(identity)->guid) + ",O=Example Test";
    return name == textOfSubject(subject) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}
DDS_Boolean returnSubject(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle subject, DDS_TrustPluginException *ex) {
    countCall("return_subject_name_handle");
    // The handle is dropped before the switch is looked at, so the case with a refused return
    // still ends with no subject handle live.
    dropHandle(subject);
    if (!authScript.refuseSubjectReturn) return DDS_BOOLEAN_TRUE;
    if (ex != nullptr) ex->message = "the handle was not given out";
    return DDS_BOOLEAN_FALSE;
}
using MatchesSubjectFunction = DDS_Boolean (*)(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle, DDS_TrustHandle,
                                               DDS_TrustPluginException *);

// begin_handshake_request and begin_handshake_reply remember whose
// handshake they made, for the calls that only get the handshake.
DDS_Long rememberRequest(DDS_TrustAuthenticationPlugin *a, DDS_TrustHandle *h, DDS_DataHolder *out, DDS_TrustHandle i,
                         DDS_TrustHandle r, const DDS_OctetSeq *d, DDS_TrustPluginException *ex) {
    // The request is always the work of the initiator, so the owner noted for the new handshake is
    // i.
    const DDS_Long result = beginRequest(a, h, out, i, r, d, ex);
    handshakeOwner[*h] = i;
    return result;
}
DDS_Long rememberReply(DDS_TrustAuthenticationPlugin *a, DDS_TrustHandle *h, DDS_DataHolder *out,
                       const DDS_DataHolder *in, DDS_TrustHandle i, DDS_TrustHandle r, const DDS_OctetSeq *d,
                       DDS_TrustPluginException *ex) {
    const DDS_Long result = beginReply(a, h, out, in, i, r, d, ex);
    // Here the local side is r, the replier. When beginReply refused, the slot is empty and there
    // is nothing to note.
    if (*h != nullptr) handshakeOwner[*h] = r;
    return result;
}

// Each test runs real participants against the scripted plug-in. Participants made by
// secureParticipant are disabled until enable, which gives a test time to set things up, and the
// tests then read the trust states directly after enabling, without waiting. What is in
// participants is deleted by TearDown.
class ParticipantAuthentication : public ::testing::Test {
protected:
    // The switches and records are globals that outlast a test, so they are put back here one by
    // one. Tests adjust them afterwards, before creating the participants that should see them.
    void SetUp() override {
        FakeTrustSuite::reset();
        // expectPendingPairShows turns this off again where it allows unauthenticated peers, since
        // the two settings exclude each other.
        FakeTrustSuite::rtpsProtected = true;
        authScript.live.clear();
        authScript.calls.clear();
        authScript.answer = true;
        authScript.alwaysBegin = false;
        authScript.permitted = true;
        authScript.remoteChecks.clear();
        authScript.refusedTopics.clear();
        authScript.joinChecks = 0;
        authScript.refuseJoins = false;
        authScript.refuseSubjectReturn = false;
        tokensReceived = 0;
        handshakeOwner.clear();
        // Runs on a complete suite each time one is handed out, so it affects participants created
        // after it is set. Slots not named here keep what the fake suite put in them. Tests extend
        // the script by wrapping this function, not by replacing it.
        FakeTrustSuite::edit = [](DDS_TrustPluginSuite &s) {
            s.authentication.validate_local_identity = validateLocal;
            s.authentication.validate_remote_identity = validateRemote;
            // This slot is deliberately empty: the pairs in these tests authenticate without the
            // operation.
            s.authentication.set_remote_participant_info = nullptr;
            s.authentication.begin_handshake_request = rememberRequest;
            s.authentication.begin_handshake_reply = rememberReply;
            s.authentication.process_handshake = process;
            s.authentication.get_authenticated_peer_credential_token = peerCredential;
            s.authentication.get_shared_secret = sharedSecret;
            s.authentication.return_handshake_handle = releaseAuth;
            s.authentication.return_sharedsecret_handle = releaseAuth;
            s.authentication.return_identity_handle = releaseAuth;
            s.authentication.get_subject_name_handle_from_identity_handle = subjectOf;
            s.authentication.get_subject_name_string_from_subject_name_handle = subjectText;
            s.authentication.get_subject_name_handle_from_subject_name_string = subjectOfText;
            s.authentication.return_subject_name_handle = returnSubject;
            // The slot has a general function type that accepts no particular signature. Going
            // through a pointer of the exact type first makes the compiler check
            // identityHasSubject before the cast gives that type up.
            MatchesSubjectFunction matches = identityHasSubject;
            s.authentication.check_identity_matches_subject_name = reinterpret_cast<DDS_TrustPluginFunction>(matches);
            s.access_control.validate_remote_permissions = remotePermissions;
            s.access_control.return_permission_handle = releaseAccess;
            s.access_control.check_local_datawriter_match = writerMatch;
            s.access_control.check_local_datareader_match = readerMatch;
            s.access_control.check_remote_datareader = remoteReaderCheck;
            s.access_control.check_remote_datawriter = remoteWriterCheck;
            s.access_control.check_remote_participant = joinCheck;
            s.interceptor.register_matched_remote_participant = registerRemoteParticipant;
            s.interceptor.create_local_participant_interceptor_state = cryptoTokens;
            s.interceptor.set_remote_participant_interceptor_state = receiveTokens;
            s.interceptor.unregister_participant = releaseCrypto;
            s.interceptor.register_local_datawriter = registerWriter;
            s.interceptor.register_local_datareader = registerReader;
            s.interceptor.preunregister_datawriter = preunregister;
            s.interceptor.preunregister_datareader = preunregister;
            s.interceptor.unregister_datawriter = unregisterEndpoint;
            s.interceptor.unregister_datareader = unregisterEndpoint;
        };
        releases.clear();
    }
    // Participants have to go before the factory is finalized, which succeeds only when none is
    // left. Slots a test has already emptied through remove are null and are passed over.
    void TearDown() override {
        for (DDS_DomainParticipant *p : participants) remove(p);
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
        FakeTrustSuite::reset();
    }

    // Creates the participant disabled, in the same domain as the plain ones the tests make, and
    // hands its deletion to TearDown. A failed creation is reported and stored as null, which
    // remove ignores.
    DDS_DomainParticipant *secureParticipant() {
        DDS_DomainParticipant *p = sectest::createSecureParticipant(7);
        EXPECT_NE(p, nullptr);
        participants.push_back(p);
        return p;
    }
    // A failed assertion here leaves this helper and not the test that called it, so the calling
    // test carries on and fails at its own checks.
    void enable(DDS_DomainParticipant *p) {
        ASSERT_EQ(DDS_Entity_enable(DDS_DomainParticipant_as_entity(p)), DDS_RETCODE_OK);
    }
    // Alice and Bob made secure, enabled and authenticated to each other,
    // with the string type registered on both.
    bool authenticatedPairWithStrings(DDS_DomainParticipant **alice, DDS_DomainParticipant **bob) {
        *alice = secureParticipant();
        *bob = secureParticipant();
        // The participants are enabled one after the other, and the state is read right after the
        // second. Only Alice's view of Bob is looked at; a test that needs the other direction
        // checks it itself.
        for (DDS_DomainParticipant *p : {*alice, *bob}) {
            if (p == nullptr || DDS_Entity_enable(DDS_DomainParticipant_as_entity(p)) != DDS_RETCODE_OK) return false;
        }
        if (stateOf(*alice, *bob) != PRES_TRUST_PEER_AUTHENTICATED) return false;
        // The type is registered once the pair is authenticated, before the tests create topics of
        // it.
        for (DDS_DomainParticipant *p : {*alice, *bob}) {
            if (DDS_StringTypeSupport_register_type(p, DDS_StringTYPENAME) != DDS_RETCODE_OK) return false;
        }
        return true;
    }
    // Takes the pointer by reference and nulls it, so a slot of participants passed here is not
    // deleted again by TearDown. A copy passed instead would leave the slot pointing at a deleted
    // participant.
    void remove(DDS_DomainParticipant *&p) {
        if (p == nullptr) return;
        // The contained entities go first, because the factory refuses to delete a participant
        // that still has some.
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), p),
                  DDS_RETCODE_OK);
        p = nullptr;
    }
    static PRESParticipant *core(DDS_DomainParticipant *p) {
        return DDS_DomainParticipant_get_presentation_participantI(p);
    }
    static PRESGuid guidOf(DDS_DomainParticipant *p) {
        PRESGuid g{};
        PRESParticipant_getGuid(core(p), &g);
        return g;
    }
    // The state is what local thinks of remote. The two directions are separate and can differ:
    // after a refused request the replier says failed while the initiator still says pending.
    static int stateOf(DDS_DomainParticipant *local, DDS_DomainParticipant *remote) {
        const PRESGuid g = guidOf(remote);
        return PRESParticipant_getRemoteParticipantTrustState(core(local), &g);
    }
    // Converts the core GUID to the public type so that the same nameOf serves here and in the
    // callbacks.
    static std::string nameOfParticipant(DDS_DomainParticipant *p) {
        const PRESGuid g = guidOf(p);
        DDS_GUID_t pub;
        DDS_GUID_copy_from_pres_guid(&pub, &g);
        return nameOf(pub);
    }
    // Counts over the whole process, not for one participant. An authenticated pair therefore has
    // two of each kind of peer handle, one at each side, and 1 means that one side has given its
    // own back.
    static size_t liveOf(const char *kind) {
        std::lock_guard<std::mutex> lock(authScript.mutex);
        size_t n = 0;
        for (Handle *h : authScript.live) n += h->kind == kind ? 1 : 0;
        return n;
    }

    // What a pair still authenticating shows of each side's writers.
    void expectPendingPairShows(bool allowUnauthenticated);

    // In order of creation, so after Alice and Bob are made index 1 is Bob.
    std::vector<DDS_DomainParticipant *> participants;
};

TEST_F(ParticipantAuthentication, TwoSecureParticipantsCompleteTheHandshakeAndExchangeTokens) {
    DDS_DomainParticipant *alice = secureParticipant();
    DDS_DomainParticipant *bob = secureParticipant();
    enable(alice);
    enable(bob);
    EXPECT_EQ(stateOf(alice, bob), PRES_TRUST_PEER_AUTHENTICATED);
    EXPECT_EQ(stateOf(bob, alice), PRES_TRUST_PEER_AUTHENTICATED);
    // Two deliveries in total could only come from one each way if both sides also reached the
    // authenticated state checked above.
    EXPECT_EQ(tokensReceived, 2) << "each side took the other's participant crypto tokens";

    // One side began (the scripted plug-in lets the lower GUID begin), the
    // other replied; each authorized the other once the handshake ended.
    const std::vector<std::string> initiator = {"validate_remote_identity", "begin_handshake_request",
                                                "process_handshake", "validate_remote_permissions"};
    const std::vector<std::string> replier = {"validate_remote_identity", "begin_handshake_reply", "process_handshake",
                                              "validate_remote_permissions"};
    const std::string a = nameOfParticipant(alice);
    const std::string b = nameOfParticipant(bob);
    std::lock_guard<std::mutex> lock(authScript.mutex);
    // Which side has the lower GUID changes from run to run, so the roles are read from the
    // record. The size is tested first because a list cut short has no second entry.
    const bool aliceInitiated = authScript.calls[a].size() > 1 && authScript.calls[a][1] == "begin_handshake_request";
    EXPECT_EQ(authScript.calls[a], aliceInitiated ? initiator : replier);
    EXPECT_EQ(authScript.calls[b], aliceInitiated ? replier : initiator);
}

// Goes from handle to name and back: the name found through Bob's discovered handle must lead to
// the same handle again.
TEST_F(ParticipantAuthentication, SubjectNamesComeFromThePeersIdentity) {
    DDS_DomainParticipant *alice = secureParticipant();
    DDS_DomainParticipant *bob = secureParticipant();
    enable(alice);
    enable(bob);
    DDS_InstanceHandleSeq handles = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_DomainParticipant_get_discovered_participants(alice, &handles), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_InstanceHandleSeq_get_length(&handles), 1);
    const DDS_InstanceHandle_t bobHandle = *DDS_InstanceHandleSeq_get_reference(&handles, 0);

    // The name takes 27 octets with its null, so it fits at the first attempt.
    char name[64];
    DDS_UnsignedLong size = sizeof name;
    ASSERT_EQ(DDS_DomainParticipant_get_discovered_participant_subject_name(alice, name, &size, &bobHandle),
              DDS_RETCODE_OK);
    const std::string bobName = "CN=" + nameOfParticipant(bob) + ",O=Example Test";
    EXPECT_EQ(std::string(name), bobName);

    ASSERT_EQ(DDS_DomainParticipant_get_discovered_participants_from_subject_name(alice, &handles, bobName.c_str()),
              DDS_RETCODE_OK);
    ASSERT_EQ(DDS_InstanceHandleSeq_get_length(&handles), 1);
    EXPECT_TRUE(DDS_InstanceHandle_equals(DDS_InstanceHandleSeq_get_reference(&handles, 0), &bobHandle));
    // A well-formed name that belongs to nobody is a success with an empty list, not an error. The
    // sequence still holds Bob from the lookup before, so this also shows that old contents are
    // replaced.
    ASSERT_EQ(DDS_DomainParticipant_get_discovered_participants_from_subject_name(alice, &handles, "CN=Mallory"),
              DDS_RETCODE_OK);
    EXPECT_EQ(DDS_InstanceHandleSeq_get_length(&handles), 0);
    DDS_InstanceHandleSeq_finalize(&handles);
}

// The requested name becomes one subject-name handle, which each
// authenticated peer is compared with through the plug-in and which goes
// back after the list; a null name, a name the plug-in cannot read and a
// handle it will not take back are refused with their messages.
TEST_F(ParticipantAuthentication, ASubjectNameIsOneHandleThatEveryPeerIsComparedWith) {
    DDS_DomainParticipant *alice = secureParticipant();
    DDS_DomainParticipant *bob = secureParticipant();
    // With a third participant Alice has two authenticated peers. That makes two comparisons per
    // lookup, which shows the search does not stop at the first match.
    DDS_DomainParticipant *carol = secureParticipant();
    for (DDS_DomainParticipant *p : {alice, bob, carol}) enable(p);
    ASSERT_EQ(stateOf(alice, bob), PRES_TRUST_PEER_AUTHENTICATED);
    ASSERT_EQ(stateOf(alice, carol), PRES_TRUST_PEER_AUTHENTICATED);
    const std::string bobName = "CN=" + nameOfParticipant(bob) + ",O=Example Test";
    const DDS_InstanceHandle_t bobHandle = DDS_Entity_get_instance_handle(DDS_DomainParticipant_as_entity(bob));
    struct Case {
        const char *what;
        const char *name;
        bool refuseReturn;
        DDS_ReturnCode_t result;
        // The length of the list after the call, which can be 1 even when the call fails: the list
        // is filled before the handle goes back, and the refused return does not empty it.
        size_t found;
        // Counts the calls to the plug-in, not the handles it gave. "Mallory" has 1 here although
        // no handle came of it, while a null name is refused before the plug-in is asked and has
        // 0.
        int handlesMade;
        int comparisons;
        const char *message;
    };
    const Case cases[] = {
        {"a peer's name", bobName.c_str(), false, DDS_RETCODE_OK, 1, 1, 2, nullptr},
        {"nobody's name", "CN=Mallory", false, DDS_RETCODE_OK, 0, 1, 2, nullptr},
        {"no name", nullptr, false, DDS_RETCODE_BAD_PARAMETER, 0, 0, 0, "Bad parameter: subject_name\n"},
        {"a name the plug-in cannot read", "Mallory", false, DDS_RETCODE_BAD_PARAMETER, 0, 1, 0,
         "Failed to get Subject name handle from subject name string. Plugin message: not a distinguished name\n"},
        {"a handle the plug-in will not take back", bobName.c_str(), true, DDS_RETCODE_ERROR, 1, 1, 2,
         "Failed to return Subject name handle. Plugin message: the handle was not given out\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Creating and enabling the participants, and the rows before, may have counted calls of
        // their own; from here the counts belong to this lookup.
        FakeTrustSuite::calls.clear();
        authScript.refuseSubjectReturn = c.refuseReturn;
        // A fresh capture for each row keeps a message logged by an earlier row from satisfying
        // this one.
        qolvtest::LogCapture log;
        DDS_InstanceHandleSeq handles = DDS_SEQUENCE_INITIALIZER;
        EXPECT_EQ(DDS_DomainParticipant_get_discovered_participants_from_subject_name(alice, &handles, c.name),
                  c.result);
        ASSERT_EQ(size_t(DDS_InstanceHandleSeq_get_length(&handles)), c.found);
        if (c.found == 1) {
            EXPECT_TRUE(DDS_InstanceHandle_equals(DDS_InstanceHandleSeq_get_reference(&handles, 0), &bobHandle));
        }
        DDS_InstanceHandleSeq_finalize(&handles);
        const int made = FakeTrustSuite::callsTo("get_subject_name_handle_from_subject_name_string");
        EXPECT_EQ(made, c.handlesMade);
        EXPECT_EQ(FakeTrustSuite::callsTo("check_identity_matches_subject_name"), c.comparisons);
        // In the two rows with a bad parameter there was no handle to give back; in the others the
        // one handle goes back once, including where the plug-in then reports a failure.
        EXPECT_EQ(FakeTrustSuite::callsTo("return_subject_name_handle"), c.result == DDS_RETCODE_BAD_PARAMETER ? 0 : 1);
        // Looks for leftovers by the kind subjectOfText builds. The null name is replaced by an
        // empty text because a string cannot be built from a null pointer.
        EXPECT_EQ(liveOf((std::string(kSubjectKind) + (c.name != nullptr ? c.name : "")).c_str()), 0u);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message)) << c.message;
        }
    }
}

TEST_F(ParticipantAuthentication, ARefusedRequestFailsTheReplierAtOnce) {
    authScript.answer = false;
    DDS_DomainParticipant *alice = secureParticipant();
    DDS_DomainParticipant *bob = secureParticipant();
    enable(alice);
    enable(bob);
    // The GUIDs decide who begins. The side that began is still pending, and the other has already
    // refused, so the state tells them apart.
    DDS_DomainParticipant *initiator = stateOf(alice, bob) == PRES_TRUST_PEER_PENDING ? alice : bob;
    DDS_DomainParticipant *replier = initiator == alice ? bob : alice;
    EXPECT_EQ(stateOf(replier, initiator), PRES_TRUST_PEER_FAILED);
    EXPECT_EQ(stateOf(initiator, replier), PRES_TRUST_PEER_PENDING) << "the initiator waits for an answer";
    // The one left is the initiator's handle for the replier, which it keeps while it waits.
    EXPECT_EQ(liveOf("remote identity"), 1u) << "the failed side gave its handles back";
}

TEST_F(ParticipantAuthentication, APeerThatNeverAnswersTimesOutWithoutLeaks) {
    // Without this Alice might have the higher GUID. She would then wait for a request, hold no
    // handshake handle, and fail the count below.
    authScript.alwaysBegin = true;
    DDS_DomainParticipant *alice =
        sectest::createSecureParticipant(7, {{"dds.participant.trust_plugins.authentication_timeout", "1.5"}});
    ASSERT_NE(alice, nullptr);
    participants.push_back(alice);
    // A participant without security answers no handshake.
    DDS_DomainParticipant *plain = sectest::createPlainParticipant(7);
    ASSERT_NE(plain, nullptr);
    participants.push_back(plain);
    enable(alice);
    ASSERT_EQ(stateOf(alice, plain), PRES_TRUST_PEER_PENDING);
    EXPECT_EQ(liveOf("handshake"), 1u);
    bool failed = false;
    // Polls for up to 60 times 100 ms, about 6 seconds against a timeout of 1.5, and stops as soon
    // as the state changes, so a slow machine has room without slowing the usual run.
    for (int i = 0; i < 60 && !failed; ++i) {
        std::this_thread::sleep_for(100ms);
        failed = stateOf(alice, plain) == PRES_TRUST_PEER_FAILED;
    }
    EXPECT_TRUE(failed) << "the handshake timed out";
    // Adding the counts checks both at once: the sum is zero only when each of them is.
    EXPECT_EQ(liveOf("handshake") + liveOf("remote identity"), 0u);
    EXPECT_EQ(stateOf(plain, alice), PRES_TRUST_PEER_UNKNOWN) << "a participant without security authenticates no one";
}

TEST_F(ParticipantAuthentication, DeletingOneGivesBackEverythingHeldForIt) {
    DDS_DomainParticipant *alice = secureParticipant();
    DDS_DomainParticipant *bob = secureParticipant();
    enable(alice);
    enable(bob);
    ASSERT_EQ(stateOf(alice, bob), PRES_TRUST_PEER_AUTHENTICATED);
    // Two of each kind, because Alice and Bob each hold one for the other.
    for (const char *kind : {"remote identity", "handshake", "shared secret", "permissions", "remote crypto"}) {
        EXPECT_EQ(liveOf(kind), 2u) << kind;
    }
    // Passes the slot itself so that it becomes null and TearDown skips it. The local variable bob
    // still has the old address and must not be used from here on.
    remove(participants[1]);
    for (const char *kind : {"remote identity", "handshake", "shared secret", "permissions", "remote crypto"}) {
        // Zero and not one: Bob returned what he held for Alice as he went, and Alice what she
        // held for him.
        EXPECT_EQ(liveOf(kind), 0u) << kind << " held for the deleted participant";
    }
    // A participant is no peer of its own, so asking about itself finds nothing.
    EXPECT_EQ(stateOf(alice, alice), PRES_TRUST_PEER_UNKNOWN);
}

TEST_F(ParticipantAuthentication, IgnoringAPeerGivesBackWhatWasHeldForIt) {
    DDS_DomainParticipant *alice = secureParticipant();
    DDS_DomainParticipant *bob = secureParticipant();
    enable(alice);
    enable(bob);
    ASSERT_EQ(stateOf(alice, bob), PRES_TRUST_PEER_AUTHENTICATED);
    DDS_InstanceHandleSeq handles = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_DomainParticipant_get_discovered_participants(alice, &handles), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_InstanceHandleSeq_get_length(&handles), 1);
    ASSERT_EQ(DDS_DomainParticipant_ignore_participant(alice, DDS_InstanceHandleSeq_get_reference(&handles, 0)),
              DDS_RETCODE_OK);
    DDS_InstanceHandleSeq_finalize(&handles);
    // An ignored peer is kept as failed and does not go back to unknown.
    EXPECT_EQ(stateOf(alice, bob), PRES_TRUST_PEER_FAILED);
    for (const char *kind : {"remote identity", "handshake", "shared secret", "permissions", "remote crypto"}) {
        EXPECT_EQ(liveOf(kind), 1u) << kind << ": only Bob's, for Alice, is left";
    }
}

// Creates the topic anew on each call, so a participant uses it once for a topic name; endpointIn
// is the helper that looks for an existing topic first. The string type must have been registered
// on the participant.
DDS_DataWriter *writerOn(DDS_DomainParticipant *p, const char *name) {
    DDS_Topic *t = DDS_DomainParticipant_create_topic(p, name, DDS_StringTYPENAME, &DDS_TOPIC_QOS_DEFAULT, nullptr,
                                                      DDS_STATUS_MASK_NONE);
    return DDS_DomainParticipant_create_datawriter(p, t, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
}

DDS_DataReader *readerOn(DDS_DomainParticipant *p, const char *name) {
    DDS_Topic *t = DDS_DomainParticipant_create_topic(p, name, DDS_StringTYPENAME, &DDS_TOPIC_QOS_DEFAULT, nullptr,
                                                      DDS_STATUS_MASK_NONE);
    return DDS_DomainParticipant_create_datareader(p, DDS_Topic_as_topicdescription(t), &DDS_DATAREADER_QOS_DEFAULT,
                                                   nullptr, DDS_STATUS_MASK_NONE);
}

// Whether the participant lists the other's writer among its publications.
bool listsPublication(DDS_DomainParticipant *p, DDS_DataWriter *w) {
    DDS_InstanceHandleSeq handles = DDS_SEQUENCE_INITIALIZER;
    bool found = false;
    // A failed query counts as not listed, and the sequence is finalized on either path.
    if (DDS_DomainParticipant_get_publications(p, &handles, DDS_BOOLEAN_FALSE) == DDS_RETCODE_OK) {
        // The writer's own instance handle is the one other participants list it under, so a
        // handle taken on one side can be compared with a list from the other.
        const DDS_InstanceHandle_t h = DDS_Entity_get_instance_handle(DDS_DataWriter_as_entity(w));
        for (DDS_Long i = 0; i < DDS_InstanceHandleSeq_get_length(&handles); ++i) {
            found = found || DDS_InstanceHandle_equals(DDS_InstanceHandleSeq_get_reference(&handles, i), &h);
        }
    }
    DDS_InstanceHandleSeq_finalize(&handles);
    return found;
}

// A pair still authenticating (the peer without security never answers):
// where the unauthenticated are refused neither side shows the other's
// endpoints; where they are allowed each shows what is not
// discovery-protected.
void ParticipantAuthentication::expectPendingPairShows(bool allowUnauthenticated) {
    // Both settings are made before Alice exists, because they go into the participant attributes
    // the plug-in gives her.
    FakeTrustSuite::allowUnauthenticated = allowUnauthenticated;
    FakeTrustSuite::rtpsProtected = !allowUnauthenticated;  // the two exclude each other
    sectest::TopicRule hidden;
    hidden.discoveryProtected = true;
    FakeTrustSuite::rules["HiddenData"] = hidden;
    // Makes Alice the one that begins. The plain peer does not answer, so she stays pending for
    // the rest of the test.
    authScript.alwaysBegin = true;
    DDS_DomainParticipant *alice = secureParticipant();
    DDS_DomainParticipant *plain = sectest::createPlainParticipant(7);
    ASSERT_NE(plain, nullptr);
    participants.push_back(plain);
    enable(alice);
    ASSERT_EQ(stateOf(alice, plain), PRES_TRUST_PEER_PENDING);
    for (DDS_DomainParticipant *p : {alice, plain}) {
        ASSERT_EQ(DDS_StringTypeSupport_register_type(p, DDS_StringTYPENAME), DDS_RETCODE_OK);
    }
    // Three writers cover the cases: an open one on each side, to look in both directions, and a
    // discovery-protected one whose data the peer must not see in either mode.
    DDS_DataWriter *open = writerOn(alice, "OpenData");
    DDS_DataWriter *secret = writerOn(alice, "HiddenData");
    DDS_DataWriter *plainWriter = writerOn(plain, "OpenData");
    ASSERT_NE(open, nullptr);
    ASSERT_NE(secret, nullptr);
    ASSERT_NE(plainWriter, nullptr);

    EXPECT_EQ(listsPublication(plain, open), allowUnauthenticated);
    EXPECT_EQ(listsPublication(alice, plainWriter), allowUnauthenticated);
    EXPECT_FALSE(listsPublication(plain, secret));
    // Reads the state once more, so that the lists above are known to describe a pending pair and
    // not one that timed out in the meantime.
    EXPECT_EQ(stateOf(alice, plain), PRES_TRUST_PEER_PENDING) << "still authenticating throughout";
}

TEST_F(ParticipantAuthentication, APairStillAuthenticatingShowsNothingWhereTheUnauthenticatedAreRefused) {
    expectPendingPairShows(false);
}

TEST_F(ParticipantAuthentication, APairStillAuthenticatingShowsWhatIsNotDiscoveryProtectedWhereAllowed) {
    expectPendingPairShows(true);
}

TEST_F(ParticipantAuthentication, AnAuthenticatedPairMatchesProtectedTopicsAsPermissionsAllow) {
    sectest::TopicRule guarded;
    guarded.readProtected = guarded.writeProtected = true;
    FakeTrustSuite::rules["GuardedData"] = guarded;
    FakeTrustSuite::rules["OtherGuardedData"] = guarded;
    DDS_DomainParticipant *alice = nullptr;
    DDS_DomainParticipant *bob = nullptr;
    ASSERT_TRUE(authenticatedPairWithStrings(&alice, &bob));
    DDS_DataWriter *guardedWriter = writerOn(alice, "GuardedData");
    ASSERT_NE(guardedWriter, nullptr);
    ASSERT_NE(readerOn(bob, "GuardedData"), nullptr);
    const bool matched = qolvtest::eventually([&] { return matchedReaders(guardedWriter) == 1; });
    EXPECT_TRUE(matched) << "the authenticated peer's reader matches the protected writer";

    // Changed only after the first pair has matched, so the same two participants show both
    // answers. The new topic makes access control decide again.
    authScript.permitted = false;
    DDS_DataWriter *refused = writerOn(alice, "OtherGuardedData");
    ASSERT_NE(refused, nullptr);
    ASSERT_NE(readerOn(bob, "OtherGuardedData"), nullptr);
    // The count is zero at the start anyway, so it proves something only after the pair has had
    // time to match.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(matchedReaders(refused), 0) << "the permissions refuse the pair";
}

// A writer or reader of the topic in a publisher or subscriber of the
// partition ("" for the default one).
DDS_Entity *endpointIn(DDS_DomainParticipant *p, const char *topicName, bool writes, const char *partition) {
    // Looks for the topic with no waiting and creates it when it is not there, so several
    // endpoints of one participant can share a topic.
    DDS_Topic *t = DDS_DomainParticipant_find_topic(p, topicName, &DDS_DURATION_ZERO);
    if (t == nullptr) {
        t = DDS_DomainParticipant_create_topic(p, topicName, DDS_StringTYPENAME, &DDS_TOPIC_QOS_DEFAULT, nullptr,
                                               DDS_STATUS_MASK_NONE);
    }
    if (t == nullptr) return nullptr;
    if (writes) {
        DDS_PublisherQos qos;
        DDS_PublisherQos_initialize(&qos);
        DDS_DomainParticipant_get_default_publisher_qos(p, &qos);
        if (*partition != '\0') {
            // The sequence owns its strings and finalizing the QoS frees them, so the partition
            // name goes in as a copy and not as the caller's pointer.
            DDS_StringSeq_ensure_length(&qos.partition.name, 1, 1);
            *DDS_StringSeq_get_reference(&qos.partition.name, 0) = DDS_String_dup(partition);
        }
        DDS_Publisher *pub = DDS_DomainParticipant_create_publisher(p, &qos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_PublisherQos_finalize(&qos);
        DDS_DataWriter *w = pub == nullptr ? nullptr
                                           : DDS_Publisher_create_datawriter(pub, t, &DDS_DATAWRITER_QOS_DEFAULT,
                                                                             nullptr, DDS_STATUS_MASK_NONE);
        // Returned as an entity so that a test can keep writers and readers in one list; matchesOf
        // turns it back.
        return w != nullptr ? DDS_DataWriter_as_entity(w) : nullptr;
    }
    DDS_SubscriberQos qos;
    DDS_SubscriberQos_initialize(&qos);
    DDS_DomainParticipant_get_default_subscriber_qos(p, &qos);
    if (*partition != '\0') {
        DDS_StringSeq_ensure_length(&qos.partition.name, 1, 1);
        *DDS_StringSeq_get_reference(&qos.partition.name, 0) = DDS_String_dup(partition);
    }
    DDS_Subscriber *sub = DDS_DomainParticipant_create_subscriber(p, &qos, nullptr, DDS_STATUS_MASK_NONE);
    DDS_SubscriberQos_finalize(&qos);
    DDS_DataReader *r =
        sub == nullptr ? nullptr
                       : DDS_Subscriber_create_datareader(sub, DDS_Topic_as_topicdescription(t),
                                                          &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    return r != nullptr ? DDS_DataReader_as_entity(r) : nullptr;
}

// The flag must be the one endpointIn was called with, because it alone decides whether the entity
// is cast back to a writer or a reader.
int matchesOf(DDS_Entity *e, bool writes) {
    return writes ? matchedReaders(reinterpret_cast<DDS_DataWriter *>(e))
                  : qolvtest::matchedWriters(reinterpret_cast<DDS_DataReader *>(e));
}

// Compares the whole entry, partitions included. For the default partition the text asked for must
// end in a space, as in "reader GuardedRead ".
bool checked(const std::string &what) {
    std::lock_guard<std::mutex> lock(authScript.mutex);
    return std::find(authScript.remoteChecks.begin(), authScript.remoteChecks.end(), what) !=
           authScript.remoteChecks.end();
}

// Runs four topics through one authenticated pair, Alice writing and Bob reading. An allowed
// protected pair matches, a refusal on either side's endpoint keeps its pair apart, and on the
// open topic the refusal has no effect because access control is not consulted.
TEST_F(ParticipantAuthentication, RemoteEndpointsAreCheckedAgainstThePeersPermissionsOnProtectedTopics) {
    sectest::TopicRule guarded;
    guarded.readProtected = guarded.writeProtected = true;
    struct Case {
        const char *topic;
        bool guarded;
        // Goes into refusedTopics as it stands, so it has the form kind, space, topic, without a
        // partition.
        const char *refused;  // the check the peer's permissions fail, if any
        bool aliceWrites;
        const char *partition;
        bool matches;
        // What access control was asked of the other side's endpoint.
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {"GuardedData", true, nullptr, true, "P1", true, {"reader GuardedData P1", "writer GuardedData P1"}},
        {"GuardedRead", true, "reader GuardedRead", true, "", false, {"reader GuardedRead "}},
        {"GuardedWrite",
         true,
         "writer GuardedWrite",
         true,
         "",
         false,
         {"reader GuardedWrite ", "writer GuardedWrite "}},
        {"OpenData", false, "reader OpenData", true, "", true, {}},
    };
    // Rules and refusals for all rows are in place before the first participant is created, so
    // none of the checks can run ahead of them.
    for (const Case &c : cases) {
        if (c.guarded) FakeTrustSuite::rules[c.topic] = guarded;
        if (c.refused != nullptr) authScript.refusedTopics.insert(c.refused);
    }
    DDS_DomainParticipant *alice = nullptr;
    DDS_DomainParticipant *bob = nullptr;
    ASSERT_TRUE(authenticatedPairWithStrings(&alice, &bob));
    std::vector<DDS_Entity *> alices;
    for (const Case &c : cases) {
        alices.push_back(endpointIn(alice, c.topic, c.aliceWrites, c.partition));
        ASSERT_NE(alices.back(), nullptr) << c.topic;
        ASSERT_NE(endpointIn(bob, c.topic, !c.aliceWrites, c.partition), nullptr) << c.topic;
    }
    bool settled = false;
    // Waits up to 100 times 20 ms, about 2 seconds, for the rows that should match. The others
    // have no event to wait for and are left to the pause below.
    for (int i = 0; i < 100 && !settled; ++i) {
        settled = true;
        for (size_t k = 0; k < std::size(cases); ++k) {
            if (cases[k].matches && matchesOf(alices[k], cases[k].aliceWrites) != 1) settled = false;
        }
        if (!settled) std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(settled) << "the allowed pairs matched";
    // Gives the refused pairs time to match, so that their zero counts mean something.
    std::this_thread::sleep_for(200ms);
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case &c = cases[k];
        EXPECT_EQ(matchesOf(alices[k], c.aliceWrites), c.matches ? 1 : 0) << c.topic;
        // Must stay outside the locked block below, since checked takes the same mutex.
        for (const std::string &asked : c.asked) EXPECT_TRUE(checked(asked)) << asked;
        if (c.asked.empty()) {
            // With nothing to be asked, no recorded entry may mention the topic at all, in
            // whichever kind or partition.
            std::lock_guard<std::mutex> lock(authScript.mutex);
            for (const std::string &asked : authScript.remoteChecks) {
                EXPECT_EQ(asked.find(c.topic), std::string::npos) << "an open topic asks nothing: " << asked;
            }
        }
    }
}

// Starts from the participant's current QoS so that nothing but the user data changes. The text is
// stored without its null: "ok" becomes two octets, and joinCheck looks at the first.
void setUserData(DDS_DomainParticipant *p, const char *text) {
    DDS_DomainParticipantQos qos;
    ASSERT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_get_qos(p, &qos), DDS_RETCODE_OK);
    const DDS_Long n = static_cast<DDS_Long>(std::strlen(text));
    ASSERT_TRUE(DDS_OctetSeq_ensure_length(&qos.user_data.value, n, n));
    for (DDS_Long i = 0; i < n; ++i) *DDS_OctetSeq_get_reference(&qos.user_data.value, i) = DDS_Octet(text[i]);
    EXPECT_EQ(DDS_DomainParticipant_set_qos(p, &qos), DDS_RETCODE_OK);
    DDS_DomainParticipantQos_finalize(&qos);
}

TEST_F(ParticipantAuthentication, APeerWhoseChangedDataAreRefusedIsUnmatchedAndGivenBack) {
    // Puts joining under access control, which is what makes the changed participant data go to
    // joinCheck.
    FakeTrustSuite::accessProtected = true;
    sectest::TopicRule guarded;
    guarded.readProtected = guarded.writeProtected = true;
    FakeTrustSuite::rules["GuardedData"] = guarded;
    DDS_DomainParticipant *alice = nullptr;
    DDS_DomainParticipant *bob = nullptr;
    ASSERT_TRUE(authenticatedPairWithStrings(&alice, &bob));
    DDS_DataWriter *guardedWriter = writerOn(alice, "GuardedData");
    ASSERT_NE(guardedWriter, nullptr);
    ASSERT_NE(readerOn(bob, "GuardedData"), nullptr);
    const bool matched = qolvtest::eventually([&] { return matchedReaders(guardedWriter) == 1; });
    ASSERT_TRUE(matched);

    // A change access control still allows: asked again, nothing ends.
    const int joinsBefore = authScript.joinChecks;
    // The text does not begin with 'X', so joinCheck allows it: the check runs again but the pair
    // and its match stay.
    setUserData(bob, "ok");
    // Asks for more checks and not for a number, since how often the question is put is up to the
    // participants.
    EXPECT_GT(authScript.joinChecks, joinsBefore) << "the changed data were checked";
    EXPECT_EQ(stateOf(alice, bob), PRES_TRUST_PEER_AUTHENTICATED);
    EXPECT_EQ(matchedReaders(guardedWriter), 1);

    // The leading 'X' makes joinCheck refuse Bob from now on.
    setUserData(bob, "X revoked");
    EXPECT_EQ(stateOf(alice, bob), PRES_TRUST_PEER_FAILED);
    EXPECT_EQ(matchedReaders(guardedWriter), 0) << "the refused peer's reader is unmatched";
    for (const char *kind : {"remote identity", "handshake", "shared secret", "permissions", "remote crypto"}) {
        // The one left is Bob's handle for Alice: he was not told to drop her.
        EXPECT_EQ(liveOf(kind), 1u) << kind << ": Alice gave back what she held for Bob";
    }
}

// The handle of the kind the scripted plug-in made for the participant.
void *handleFor(const char *kind, const std::string &participant) {
    // Handles name the peer they were made for, so with two participants the one found for Bob is
    // Alice's. With a third there could be several, and this returns whichever comes first in the
    // set.
    std::lock_guard<std::mutex> lock(authScript.mutex);
    for (Handle *h : authScript.live) {
        if (h->kind == kind && nameOf(h->guid) == participant) return h;
    }
    return nullptr;
}

// A report about Alice's own identity or permissions ends her pair and keeps her from
// authenticating anyone later. A report about Bob ends the pair with him when it is a revocation,
// while changed credentials only lead to a new check, whose answer decides.
TEST_F(ParticipantAuthentication, ReportedSecurityChangesEndThePairsTheyConcern) {
    FakeTrustSuite::accessProtected = true;  // access is checked again on a change
    sectest::TopicRule guarded;
    guarded.readProtected = guarded.writeProtected = true;
    FakeTrustSuite::rules["GuardedData"] = guarded;
    struct Case {
        int32_t kind;
        // What the report names: nothing, Bob's identity or permissions
        // handle at Alice.
        const char *handle;
        bool refuseOnRecheck;
        bool pairEnds;
        // Alice still authenticates a participant met afterwards.
        bool stillAuthenticates;
    };
    const Case cases[] = {
        {PRES_SECURE_STATUS_LOCAL_IDENTITY_EXPIRED, nullptr, false, true, false},
        {PRES_SECURE_STATUS_LOCAL_PERMISSIONS_EXPIRED, nullptr, false, true, false},
        {PRES_SECURE_STATUS_REMOTE_IDENTITY_REVOKED, "remote identity", false, true, true},
        {PRES_SECURE_STATUS_REMOTE_PERMISSIONS_REVOKED, "permissions", false, true, true},
        {PRES_SECURE_STATUS_REMOTE_CREDENTIALS_CHANGED, "remote identity", false, false, true},
        {PRES_SECURE_STATUS_REMOTE_CREDENTIALS_CHANGED, "remote identity", true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << (c.refuseOnRecheck ? ", refused" : ""));
        // The pair of this round has to authenticate first, so joins are allowed until the report
        // is made.
        authScript.refuseJoins = false;
        DDS_DomainParticipant *alice = nullptr;
        DDS_DomainParticipant *bob = nullptr;
        ASSERT_TRUE(authenticatedPairWithStrings(&alice, &bob));
        DDS_DataWriter *writer = writerOn(alice, "GuardedData");
        ASSERT_NE(writer, nullptr);
        ASSERT_NE(readerOn(bob, "GuardedData"), nullptr);
        (void)qolvtest::eventually([&] { return matchedReaders(writer) == 1; });
        ASSERT_EQ(matchedReaders(writer), 1);

        // Looked up before Carol exists, while Bob has a single peer. The local kinds concern
        // Alice herself and are reported with a null handle.
        void *named = c.handle != nullptr ? handleFor(c.handle, nameOfParticipant(bob)) : nullptr;
        if (c.handle != nullptr) {
            ASSERT_NE(named, nullptr);
        }
        // The refusal is on during the report alone; it is lifted right after, because otherwise
        // Carol's join below would be refused too.
        authScript.refuseJoins = c.refuseOnRecheck;
        const int joinsBefore = authScript.joinChecks;
        ASSERT_EQ(PRESParticipant_onSecureStatusChanged(core(alice), named, c.kind, nullptr), ZUV_RESULT_OK);
        authScript.refuseJoins = false;
        if (c.kind == PRES_SECURE_STATUS_REMOTE_CREDENTIALS_CHANGED) {
            EXPECT_GT(authScript.joinChecks, joinsBefore) << "Bob's access was checked again";
        }
        EXPECT_EQ(stateOf(alice, bob), c.pairEnds ? PRES_TRUST_PEER_FAILED : PRES_TRUST_PEER_AUTHENTICATED);
        EXPECT_EQ(matchedReaders(writer), c.pairEnds ? 0 : 1);
        if (c.pairEnds) {
            EXPECT_EQ(liveOf("remote crypto"), 1u) << "Alice gave back what she held for Bob";
        }
        // Alice is new in each round, so the count of changes is 1 and the last kind is the one
        // just reported.
        PRESSecureStatus status{};
        ASSERT_EQ(PRESParticipant_getSecureStatus(core(alice), &status), 1);
        EXPECT_EQ(status.lastKind, c.kind);
        EXPECT_EQ(status.changeCount, 1u);

        // A newcomer shows how far the report reaches: she meets Alice after it, and Bob, whom it
        // does not concern.
        DDS_DomainParticipant *carol = secureParticipant();
        enable(carol);
        EXPECT_EQ(stateOf(alice, carol), c.stillAuthenticates ? PRES_TRUST_PEER_AUTHENTICATED : PRES_TRUST_PEER_FAILED);
        EXPECT_EQ(stateOf(bob, carol), PRES_TRUST_PEER_AUTHENTICATED) << "the others are not concerned";
        // Iterates by reference so that the slots themselves become null. Everything must be
        // deleted before the next round, as its handle counts cover the whole process.
        for (DDS_DomainParticipant *&p : participants) remove(p);
        participants.clear();
        std::lock_guard<std::mutex> lock(authScript.mutex);
        // Stronger than the counts above: no handle of whatever kind may be left, the local
        // identities included.
        EXPECT_TRUE(authScript.live.empty()) << "every handle went back";
    }
}

TEST_F(ParticipantAuthentication, BanishingAPeerGivesBackWhatWasHeldForIt) {
    DDS_DomainParticipant *alice = secureParticipant();
    DDS_DomainParticipant *bob = secureParticipant();
    enable(alice);
    enable(bob);
    ASSERT_EQ(stateOf(alice, bob), PRES_TRUST_PEER_AUTHENTICATED);
    DDS_InstanceHandleSeq handles = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_DomainParticipant_get_discovered_participants(alice, &handles), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_InstanceHandleSeq_get_length(&handles), 1);
    const DDS_InstanceHandle_t bobHandle = *DDS_InstanceHandleSeq_get_reference(&handles, 0);
    DDS_InstanceHandleSeq_finalize(&handles);
    // Has the same outcome as ignoring the peer: it is marked failed and Alice's five handles for
    // it go back, while Bob keeps his for her.
    ASSERT_EQ(DDS_DomainParticipant_banish_participant(alice, &bobHandle), DDS_RETCODE_OK);
    EXPECT_EQ(stateOf(alice, bob), PRES_TRUST_PEER_FAILED);
    for (const char *kind : {"remote identity", "handshake", "shared secret", "permissions", "remote crypto"}) {
        EXPECT_EQ(liveOf(kind), 1u) << kind << ": only Bob's, for Alice, is left";
    }
}

TEST_F(ParticipantAuthentication, BanishingTheIgnoredNeedsKeyRevisionsAndKeyRegeneration) {
    struct Case {
        bool withKeyRevisions;
        const char *message;
    };
    const Case cases[] = {
        {true,
         "has not enabled key regeneration using the "
         "\"dds.participant.trust_plugins.key_revision_max_history_depth\" property"},
        {false, "Precondition not met. This API is currently only supported"},
    };
    // A copy, because the function is about to be replaced. Calling FakeTrustSuite::edit from
    // inside its own replacement would never end.
    const auto scripted = FakeTrustSuite::edit;
    for (const Case &c : cases) {
        FakeTrustSuite::edit = [&](DDS_TrustPluginSuite &s) {
            scripted(s);
            // Leaves the revision slots filled; the call must then fail for the other reason, the
            // history depth property this participant does not set.
            if (c.withKeyRevisions) return;
            // The revision operations come as a whole or not at all.
            s.interceptor.create_local_key_revision = nullptr;
            // All the revision slots are emptied together, so the row describes a plug-in without
            // the feature and not one with half of it.
            s.interceptor.create_local_key_revision_tokens = nullptr;
            s.interceptor.set_remote_key_revision_tokens = nullptr;
            s.interceptor.activate_local_key_revision = nullptr;
            s.interceptor.return_local_key_revision_tokens = nullptr;
            s.interceptor.retransform_outgoing_serialized_data = nullptr;
        };
        DDS_DomainParticipant *p = secureParticipant();
        ASSERT_NE(p, nullptr);
        enable(p);
        qolvtest::LogCapture log;
        // Both rows give the same code, so the logged message is what tells the two reasons apart.
        EXPECT_EQ(DDS_DomainParticipant_banish_ignored_participants(p), DDS_RETCODE_PRECONDITION_NOT_MET);
        EXPECT_TRUE(log.contains(c.message)) << c.message;
    }
}

// The releases the plug-in saw of one endpoint's handle.
std::vector<std::string> releasesOf(const DDS_InstanceHandle_t &endpoint) {
    // Builds the same key as endpointName, because an endpoint's instance handle holds the 16
    // octets of its GUID. An endpoint without releases gives an empty list.
    std::lock_guard<std::mutex> lock(authScript.mutex);
    return releases[std::string(reinterpret_cast<const char *>(endpoint.value), 16)];
}

// Whether the plug-in holds a handle of the kind for the endpoint.
bool holds(const DDS_InstanceHandle_t &endpoint, const char *kind) {
    std::lock_guard<std::mutex> lock(authScript.mutex);
    for (Handle *h : authScript.live) {
        // Compares all 16 octets, which keeps a writer and a reader of one participant apart.
        if (h->kind == kind && std::memcmp(h->guid.value, endpoint.value, 16) == 0) return true;
    }
    return false;
}

// Follows the crypto handles of one writer and one reader: there once the endpoints are created,
// gone when each is deleted, and released in the expected order, first with the operation that
// announces the release and then with its slots empty.
TEST_F(ParticipantAuthentication, EndpointsHoldKeyMaterialFromEnablingToDeletion) {
    const struct {
        bool preunregister;
        std::vector<std::string> writerReleases;
        std::vector<std::string> readerReleases;
    } cases[] = {
        {true, {"pre writer crypto", "writer crypto"}, {"pre reader crypto", "reader crypto"}},
        {false, {"writer crypto"}, {"reader crypto"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.preunregister);
        if (!c.preunregister) {
            // The earlier function is copied into the new one, so the script still runs first and
            // just these two slots are emptied after it.
            auto previous = FakeTrustSuite::edit;
            FakeTrustSuite::edit = [previous](DDS_TrustPluginSuite &s) {
                previous(s);
                s.interceptor.preunregister_datawriter = nullptr;
                s.interceptor.preunregister_datareader = nullptr;
            };
        }
        DDS_DomainParticipant *alice = secureParticipant();
        enable(alice);
        ASSERT_EQ(DDS_StringTypeSupport_register_type(alice, DDS_StringTYPENAME), DDS_RETCODE_OK);
        DDS_DataWriter *writer = writerOn(alice, "OpenData");
        ASSERT_NE(writer, nullptr);
        // writerOn has already created the topic on this participant, so it is looked up and not
        // created a second time.
        DDS_Topic *topic = DDS_DomainParticipant_find_topic(alice, "OpenData", &DDS_DURATION_ZERO);
        DDS_DataReader *reader = DDS_DomainParticipant_create_datareader(
            alice, DDS_Topic_as_topicdescription(topic), &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(reader, nullptr);
        // Taken while the endpoints exist; the checks after the deletion need them and can no
        // longer ask the entities.
        const DDS_InstanceHandle_t w = DDS_Entity_get_instance_handle(DDS_DataWriter_as_entity(writer));
        const DDS_InstanceHandle_t r = DDS_Entity_get_instance_handle(DDS_DataReader_as_entity(reader));
        EXPECT_TRUE(holds(w, "writer crypto")) << "registered with its own GUID";
        EXPECT_TRUE(holds(r, "reader crypto"));

        ASSERT_EQ(DDS_Publisher_delete_datawriter(DDS_DataWriter_get_publisher(writer), writer), DDS_RETCODE_OK);
        EXPECT_FALSE(holds(w, "writer crypto"));
        EXPECT_EQ(releasesOf(w), c.writerReleases);
        // Deleting the writer must not touch the reader's handle, although both belong to one
        // participant.
        EXPECT_TRUE(holds(r, "reader crypto")) << "the reader keeps its own";
        EXPECT_TRUE(releasesOf(r).empty());

        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(alice), DDS_RETCODE_OK);
        EXPECT_FALSE(holds(r, "reader crypto"));
        EXPECT_EQ(releasesOf(r), c.readerReleases);
        // The slot becomes null and is removed, so the next round starts with an empty list and
        // its own participant.
        remove(participants.back());
        participants.pop_back();
        EXPECT_EQ(liveOf("writer crypto") + liveOf("reader crypto"), 0u) << "none left with the participant";
    }
}

// Payload protection between two authenticated participants: each side
// registers the other's endpoint against the peer's participant crypto
// handle, and a reader opens samples only with the writer's tokens.
std::vector<std::string> pairRegistrations;
// Holds the remote writer handles that writerTokens was called for. unreverse looks its writer up
// here and refuses samples of one whose tokens have not come.
std::set<void *> writersWithTokens;
// Used for remote writers and readers alike. It records the kind of the participant handle it was
// given and makes a handle with the local endpoint's GUID.
DDS_TrustHandle matchedEndpoint(DDS_TrustInterceptorPlugin *, DDS_TrustHandle local, DDS_TrustHandle remoteParticipant,
                                DDS_TrustHandle, DDS_TrustPluginException *) {
    auto *peer = static_cast<Handle *>(remoteParticipant);
    {
        // The block ends the lock before makeHandle takes the same mutex.
        std::lock_guard<std::mutex> lock(authScript.mutex);
        pairRegistrations.push_back(peer->kind);
    }
    return makeHandle("remote endpoint crypto", static_cast<Handle *>(local)->guid);
}
DDS_Boolean endpointTokens(DDS_TrustInterceptorPlugin *, DDS_DataHolderSeq *tokens, DDS_TrustHandle, DDS_TrustHandle,
                           DDS_TrustPluginException *) {
    return DDS_DataHolderSeq_ensure_length(tokens, 1, 1);
}
// Receives the tokens on the reader's side, so with one writer and one reader it leaves a single
// entry.
DDS_Boolean writerTokens(DDS_TrustInterceptorPlugin *, DDS_TrustHandle, DDS_TrustHandle remoteWriter,
                         const DDS_DataHolderSeq *, DDS_TrustPluginException *) {
    std::lock_guard<std::mutex> lock(authScript.mutex);
    writersWithTokens.insert(remoteWriter);
    return DDS_BOOLEAN_TRUE;
}
DDS_Boolean readerTokens(DDS_TrustInterceptorPlugin *, DDS_TrustHandle, DDS_TrustHandle, const DDS_DataHolderSeq *,
                         DDS_TrustPluginException *) {
    return DDS_BOOLEAN_TRUE;
}
// Announces one octet more than the sample for the marker. This has to agree with the length
// reverse sets, as the output buffer is sized before the transformation.
DDS_Long sizeWithMarker(DDS_TrustInterceptorPlugin *, DDS_Long size) { return size + 1; }
// Reversed octets after a marker: the text never shows as written.
DDS_Boolean reverse(DDS_TrustInterceptorPlugin *, REDABuffer *out, const REDABuffer *in, DDS_Long, DDS_TrustHandle,
                    REDAWorker *, DDS_TrustPluginException *) {
    // "abc" becomes "#cba": the marker first, then the input from its last octet to its first,
    // with the length going from 3 to 4. Input and output must be different buffers, since the
    // input is read backwards while the output is written forwards.
    out->pointer[0] = '#';
    for (int32_t i = 0; i < in->length; ++i) out->pointer[1 + i] = in->pointer[in->length - 1 - i];
    out->length = in->length + 1;
    return DDS_BOOLEAN_TRUE;
}
DDS_Boolean unreverse(DDS_TrustInterceptorPlugin *, REDABuffer *out, const REDABuffer *in, DDS_TrustHandle,
                      DDS_TrustHandle remoteWriter, REDAWorker *, DDS_TrustPluginException *) {
    {
        std::lock_guard<std::mutex> lock(authScript.mutex);
        // Checked before the contents, so a sample that arrives ahead of the tokens is refused
        // even when it is well formed.
        if (writersWithTokens.count(remoteWriter) == 0) return DDS_BOOLEAN_FALSE;
    }
    // An empty buffer has no marker to read, so the length is tested first.
    if (in->length < 1 || in->pointer[0] != '#') return DDS_BOOLEAN_FALSE;
    // Starts after the marker: from "#cba", length 4, i = 1 puts the octet at 3, 'a', at 0, and i
    // = 3 puts the one at 1, 'c', at 2. The result is "abc" with length 3.
    for (int32_t i = 1; i < in->length; ++i) out->pointer[i - 1] = in->pointer[in->length - i];
    out->length = in->length - 1;
    return DDS_BOOLEAN_TRUE;
}

// "SecretData" payload-protected by the reversing transformations.
void protectSecretData() {
    // Call this before creating the participants: the rule and the changed suite reach those
    // created afterwards.
    sectest::TopicRule secret;
    secret.payload = true;
    FakeTrustSuite::rules["SecretData"] = secret;
    // SetUp does not touch these two records, so they are emptied here.
    pairRegistrations.clear();
    writersWithTokens.clear();
    // Kept and called first, so the authentication script stays in force and the payload functions
    // come on top of it.
    auto previous = FakeTrustSuite::edit;
    FakeTrustSuite::edit = [previous](DDS_TrustPluginSuite &s) {
        previous(s);
        DDS_TrustInterceptorPlugin &c = s.interceptor;
        c.register_matched_remote_datawriter = matchedEndpoint;
        c.register_matched_remote_datareader = matchedEndpoint;
        c.create_local_datawriter_interceptor_state = endpointTokens;
        c.create_local_datareader_interceptor_state = endpointTokens;
        c.set_remote_datawriter_interceptor_state = writerTokens;
        c.set_remote_datareader_interceptor_state = readerTokens;
        c.get_transformed_outgoing_serialized_sample_size = sizeWithMarker;
        c.transform_outgoing_serialized_data = reverse;
        c.transform_incoming_serialized_data = unreverse;
    };
}

// The text the reader takes within a second (empty: none).
std::string takeText(DDS_DataReader *reader) {
    // The buffer is allocated once for all attempts and has room for 64 characters, well over the
    // 13 of the text the tests write.
    char *text = DDS_String_alloc(64);
    DDS_SampleInfo info;
    DDS_ReturnCode_t rc = DDS_RETCODE_NO_DATA;
    // Tries 50 times at 20 ms, one second in all. Taking removes the sample from the reader, which
    // the test of kept samples relies on to let the last one go.
    for (int i = 0; i < 50 && rc != DDS_RETCODE_OK; ++i) {
        rc = DDS_StringDataReader_take_next_sample(DDS_StringDataReader_narrow(reader), text, &info);
        if (rc != DDS_RETCODE_OK) std::this_thread::sleep_for(20ms);
    }
    std::string taken = rc == DDS_RETCODE_OK ? text : "";
    DDS_String_free(text);
    return taken;
}

TEST_F(ParticipantAuthentication, AnAuthenticatedPairExchangesEndpointTokensBeforeProtectedSamples) {
    protectSecretData();
    DDS_DomainParticipant *alice = nullptr;
    DDS_DomainParticipant *bob = nullptr;
    ASSERT_TRUE(authenticatedPairWithStrings(&alice, &bob));
    DDS_DataReader *reader = readerOn(bob, "SecretData");
    DDS_DataWriter *writer = writerOn(alice, "SecretData");
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);
    (void)qolvtest::eventually([&] { return matchedReaders(writer) == 1; });
    ASSERT_EQ(matchedReaders(writer), 1);
    {
        // Looked at before the write, so the registrations and tokens cannot have been caused by a
        // sample.
        std::lock_guard<std::mutex> lock(authScript.mutex);
        EXPECT_EQ(pairRegistrations.size(), 2u) << "registered as the pair matched, before any sample";
        // One entry for two participants: writer tokens go to the reader's side, and only Bob
        // reads.
        EXPECT_EQ(writersWithTokens.size(), 1u);
    }
    ASSERT_EQ(DDS_StringDataWriter_write(DDS_StringDataWriter_narrow(writer), "top secret 42", &DDS_HANDLE_NIL),
              DDS_RETCODE_OK);
    // Getting the original text back takes the whole chain: reversed at Alice's side, the tokens
    // known at Bob's, and reversed again.
    EXPECT_EQ(takeText(reader), "top secret 42");
    std::lock_guard<std::mutex> lock(authScript.mutex);
    EXPECT_EQ(pairRegistrations, (std::vector<std::string>{"remote crypto", "remote crypto"}))
        << "each side registered the other endpoint against its peer's participant crypto handle";
    EXPECT_EQ(writersWithTokens.size(), 1u);
}

// Deleting Bob's participant, Alice gives back what she holds for his
// writer at once when she keeps nothing of it; samples she keeps stay
// readable, and it goes with the last of them.
TEST_F(ParticipantAuthentication, ADeletedPeersWriterIsGivenBackOnceNoSampleOfItIsKept) {
    protectSecretData();
    // The roles are the other way round from the test above: Bob writes and Alice reads, so that
    // deleting Bob leaves the reader with the samples.
    for (const bool keepOne : {false, true}) {
        SCOPED_TRACE(keepOne ? "a sample kept" : "nothing kept");
        DDS_DomainParticipant *alice = nullptr;
        DDS_DomainParticipant *bob = nullptr;
        ASSERT_TRUE(authenticatedPairWithStrings(&alice, &bob));
        // All kept: the writer's going does not push the sample out.
        DDS_DataReaderQos qos;
        ASSERT_EQ(DDS_DataReaderQos_initialize(&qos), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_DomainParticipant_get_default_datareader_qos(alice, &qos), DDS_RETCODE_OK);
        qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        DDS_Topic *topic = DDS_DomainParticipant_create_topic(alice, "SecretData", DDS_StringTYPENAME,
                                                              &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataReader *reader = DDS_DomainParticipant_create_datareader(alice, DDS_Topic_as_topicdescription(topic),
                                                                         &qos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos_finalize(&qos);
        DDS_DataWriter *writer = writerOn(bob, "SecretData");
        ASSERT_NE(reader, nullptr);
        ASSERT_NE(writer, nullptr);
        (void)qolvtest::eventually([&] { return matchedReaders(writer) == 1; });
        ASSERT_EQ(matchedReaders(writer), 1);
        ASSERT_EQ(DDS_StringDataWriter_write(DDS_StringDataWriter_narrow(writer), "top secret 42", &DDS_HANDLE_NIL),
                  DDS_RETCODE_OK);
        if (keepOne) {
            // Waits for the sample by its status and not by taking it, because taking would remove
            // the very sample this case wants kept. The limit is 100 times 20 ms, about 2 seconds.
            for (int i = 0; i < 100 && (DDS_Entity_get_status_changes(DDS_DataReader_as_entity(reader)) &
                                        DDS_DATA_AVAILABLE_STATUS) == 0;
                 ++i) {
                std::this_thread::sleep_for(20ms);
            }
        } else {
            EXPECT_EQ(takeText(reader), "top secret 42");
        }
        EXPECT_EQ(liveOf("remote endpoint crypto"), 2u) << "each side holds the other's endpoint";

        // Each round adds two slots and leaves them behind as null, so the pair is found from the
        // end of the list. Bob is created after Alice and comes last.
        remove(participants[participants.size() - 1]);  // Bob
        // Bob's handle for Alice's reader goes with him in both cases. Alice's for his writer
        // stays only while she keeps a sample that still needs it to be opened.
        EXPECT_EQ(liveOf("remote endpoint crypto"), keepOne ? 1u : 0u);
        if (keepOne) {
            EXPECT_EQ(takeText(reader), "top secret 42") << "still readable";
            // Taking the last sample is what releases the handle; nothing else happens between the
            // two counts.
            EXPECT_EQ(liveOf("remote endpoint crypto"), 0u) << "given back with the sample";
        }
        // Removing a participant nulls its slot without shortening the list, so Alice is still
        // second from the end.
        remove(participants[participants.size() - 2]);  // Alice
    }
}

}  // namespace
