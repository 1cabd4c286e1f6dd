// The table the core reaches a secure participant's plug-ins through.
// Each forwarder finds the plug-in suite from the core participant, calls
// the operation with a zeroed exception record, prints one line per
// failure with the plug-in's own message, and answers in the core's
// terms.  Printing follows the library's masks, or else the security
// category of the calling thread's activity when the core's category mask
// selects it.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_participant_builtin_topic_data.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/activity_scope.h"
#include "qolvcore/ntp_time.h"
#include "qolvcore/pres_participant.h"
#include "qolvcore/pres_trust_forwarder.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "security/trust_plugins.h"
#include "security/trust_plugins_channel.h"
#include "security/trust_plugins_crypto_forwarders.h"
#include "security/trust_plugins_endpoint_forwarders.h"
#include "security/trust_plugins_forwarder.h"
#include "security/trust_plugins_forwarding.h"

// Turns calls from the core into calls on the authentication, access-control, crypto and logging
// plug-ins of one suite, and maps their answers to what the core expects. The two longest steps
// pack their arguments into a record handed from helper to helper: pre-authentication runs from a
// request sample through identity validation to the handshake request, and authorization runs from
// the peer's credential through permissions, join check, shared secret and crypto registration to
// a token message. Handles live in slots the core passes by address, so a later call finds what an
// earlier one left. Samples and holders borrowed from the channel end in a slot or message, or go
// back.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

using namespace qolv::trust;

namespace {

// A release forwarder: TRUE without plug-ins; else the operation's answer
// with one line on failure.
template <typename Call>
int release(PRESParticipant *core, REDAWorker *worker, const char *method, const char *what, Call call) {
    // A core without plug-ins has nothing to give back, so the release counts as done and the
    // callable is not run. The callable receives the suite found here, so it need not look it up
    // or test it again.
    DDS_TrustPluginSuite *suite = suiteOf(core);
    if (suite == nullptr) return 1;
    DDS_TrustPluginException ex{};
    if (call(suite, &ex)) return 1;
    // The template is fixed to the failed-to-return one, so the helper suits operations that hand
    // something back. An operation that fails in other words needs its own body, as
    // forwardUnregisterParticipant has.
    report(DDS_LOG_LEVEL_EXCEPTION, worker, method, ZUV_LOG_FAILED_TO_RETURN_TEMPLATE, "%s.%s%s\n", what,
           plugPrefix(ex), plugMessage(ex));
    return 0;
}

// A token is nil when it is absent, or when it has no class id and both property sequences are
// empty. One property of either sort, or a class id of one character, is enough to make it count
// as filled. The pre-authentication forwarder uses this to decide whether its request sample is
// worth keeping.
bool isNil(const DDS_DataHolder *token) {
    if (token == nullptr) return true;
    const bool noClass = token->class_id == nullptr || token->class_id[0] == '\0';
    return noClass && DDS_PropertySeq_get_length(&token->properties) == 0 &&
           DDS_BinaryPropertySeq_get_length(&token->binary_properties) == 0;
}

// Vendor (1, 1) at product version 5.0 to 5.3 asks for the older request.
bool wantsOlderRequest(const PRESTrustedParticipantInfo *info) {
    // Version 5.3 gives 3 <= 3 and takes the older request; 5.4 fails that test and 6.0 fails the
    // test on the major number, so both take the current one. Missing info also means the current
    // request, because the null test comes first and ends the expression.
    return info != nullptr && info->vendorId[0] == 1 && info->vendorId[1] == 1 && info->productVersion[0] == 5 &&
           info->productVersion[1] <= 3;
}

// Lets through the results the core can act on after a validation step and turns the rest into
// VALIDATION_FAILED with one line. It prints no plug-in message, since the operation itself did
// not report a failure. The flag tells the two callers apart: beginRequest passes true, while
// validateRemote passes false because it has already branched off on PENDING_HANDSHAKE_REQUEST.
int32_t unexpectedResult(const char *method, REDAWorker *worker, DDS_Long result, bool requestUnexpected) {
    if (result == DDS_TRUST_VALIDATION_OK || result == DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_MESSAGE ||
        result == DDS_TRUST_VALIDATION_OK_FINAL_MESSAGE) {
        return result;
    }
    // No retry is scheduled from here, so a plug-in that asks for one ends the validation instead
    // of leaving the core waiting.
    if (result == DDS_TRUST_VALIDATION_PENDING_RETRY) {
        report(DDS_LOG_LEVEL_EXCEPTION, worker, method, ZUV_LOG_NOT_SUPPORTED_TEMPLATE, "%s",
               "Received unsupported PENDING_RETRY.\n");
    } else if (requestUnexpected && result == DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_REQUEST) {
        report(DDS_LOG_LEVEL_EXCEPTION, worker, method, ZUV_LOG_FAILURE_TEMPLATE, "%s",
               "Received unexpected PENDING_HANDSHAKE_REQUEST.\n");
    } else {
        // The number is printed because a value outside the known set has no name to show.
        // PENDING_HANDSHAKE_REQUEST would also land here when the flag is false, which
        // validateRemote prevents by handling that result first.
        report(DDS_LOG_LEVEL_EXCEPTION, worker, method, ZUV_LOG_NOT_SUPPORTED_TEMPLATE,
               "Received unknown validation result: %d.\n", static_cast<int>(result));
    }
    return DDS_TRUST_VALIDATION_FAILED;
}

// What slot 6 works on, passed down as one record.
struct PreAuthentication {
    // The members with double pointers are the core's own slots: writing through them is how the
    // handles and the request sample reach the core. The remaining pointers are borrowed for the
    // length of the call. The forwarder fills this record by position, so a member added or moved
    // here must be added or moved there too.
    PRESParticipant *core;
    DDS_TrustPluginSuite *suite;
    DDS_DomainParticipantTrustPlugins *plugins;
    void **remoteIdentity;
    void **handshake;
    DDS_ParticipantGenericMessage **request;
    DDS_ParticipantGenericMessage *handshakeMessage;
    const DDS_ParticipantGenericMessage *remoteRequest;
    void *localIdentity;
    const DDS_DataHolder *remoteIdentityToken;
    // Held by value, already passed through participantGuid, so that the helpers, the messages and
    // the log lines use the same participant GUID.
    PRESGuid remote;
    const DDS_OctetSeq *serializedLocalData;
    const PRESTrustedParticipantInfo *info;
    // Chosen once from the remote participant's version and then used to get, address and return
    // the request sample. The channel takes the kind with each get and return, so these calls must
    // agree on it.
    DDS_Long kind;
    REDAWorker *worker;
};

constexpr const char *kPreAuthMethod =
    "DDS_DomainParticipantTrustPlugins_forwardGetPreAuthenticatedRemoteParticipantSecurityState";

// A fresh request sample of the chosen kind in the slot; false (slot
// empty) when the channel has none.
bool renewRequest(PreAuthentication &a) {
    // The old sample goes back before a new one is asked for, so that at most one request per slot
    // is on loan. The slot is cleared in between; if the channel then has no sample, the core sees
    // null and not a pointer to a sample already returned.
    DDS_DomainParticipantTrustPluginsChannel *channel = channelOf(a.core);
    if (*a.request != nullptr) {
        DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_return_sampleI(channel, a.kind, *a.request,
                                                                                    a.worker);
        *a.request = nullptr;
    }
    *a.request = DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_get_sampleI(channel, a.kind, a.worker);
    if (*a.request == nullptr) {
        report(DDS_LOG_LEVEL_EXCEPTION, a.worker, kPreAuthMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
               "Authentication request message.\n");
        return false;
    }
    return true;
}

// Starts the handshake as the requesting side, once validateRemote was told that a request is due.
// It addresses the core's handshake message, clears the handshake slot and has the plug-in write
// its token into element 0 of that message. The identity slot must already be filled, since the
// remote identity handle is read from it.
int32_t beginRequest(PreAuthentication &a) {
    DDS_TrustAuthenticationPlugin *auth = &a.suite->authentication;
    if (a.handshakeMessage == nullptr ||
        !DDS_DomainParticipantTrustPluginsForwarderHelper_populateHandshakeMessageSample(
            a.handshakeMessage, a.core, &a.remote, DDS_TRUST_MESSAGE_KIND_AUTH, a.worker)) {
        report(DDS_LOG_LEVEL_EXCEPTION, a.worker, kPreAuthMethod, ZUV_LOG_FAILED_TO_POPULATE_TEMPLATE, "%s",
               "Handshake message.\n");
        return DDS_TRUST_VALIDATION_FAILED;
    }
    // Populating the message set its sequence length to 1, so element 0 is asked for only
    // afterwards. The plug-in writes the outgoing token straight into that element, and nothing
    // has to be copied into the message later.
    DDS_DataHolder *token = DDS_DataHolderSeq_get_reference(&a.handshakeMessage->message_data, 0);
    if (token == nullptr) {
        report(DDS_LOG_LEVEL_EXCEPTION, a.worker, kPreAuthMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
               "Handshake token.\n");
        return DDS_TRUST_VALIDATION_FAILED;
    }
    // A handle left by an earlier attempt goes back first, because the plug-in writes the new one
    // over the same slot and the old one could then no longer be released.
    if (*a.handshake != nullptr) {
        DDS_TrustPluginException ex{};
        if (!auth->return_handshake_handle(auth, *a.handshake, &ex)) {
            report(DDS_LOG_LEVEL_EXCEPTION, a.worker, kPreAuthMethod, ZUV_LOG_FAILED_TO_RETURN_TEMPLATE,
                   "Handshake handle.%s%s\n", plugPrefix(ex), plugMessage(ex));
            // The old handle stays in the slot and begin_handshake_request is not called. The
            // answer is the pending state that led here, not VALIDATION_FAILED.
            return DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_REQUEST;
        }
        *a.handshake = nullptr;
    }
    DDS_TrustPluginException ex{};
    const DDS_Long result = auth->begin_handshake_request(auth, a.handshake, token, a.localIdentity, *a.remoteIdentity,
                                                          a.serializedLocalData, &ex);
    // The log lines read w[0], w[1] and w[2] as the host, application and instance words, so these
    // must stay adjacent 32-bit members of PRESGuid in that order.
    const uint32_t *w = &a.remote.hostId;
    if (result == DDS_TRUST_VALIDATION_FAILED) {
        report(DDS_LOG_LEVEL_EXCEPTION, a.worker, kPreAuthMethod, ZUV_LOG_FAILED_TO_VALIDATE_TEMPLATE,
               "Remote %s (GUID: 0x%08X,0x%08X,0x%08X) validation failed.%s%s\n", "DP", w[0], w[1], w[2],
               plugPrefix(ex), plugMessage(ex));
        return DDS_TRUST_VALIDATION_FAILED;
    }
    // A result other than failure is believed only when a handle came with it. The slot was null
    // before the call, so null here means the plug-in supplied none, and later handshake steps
    // would have nothing to work on.
    if (*a.handshake == nullptr) {
        report(DDS_LOG_LEVEL_EXCEPTION, a.worker, kPreAuthMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
               "Handshake handle.\n");
        return DDS_TRUST_VALIDATION_FAILED;
    }
    // True is passed because the request has just been made: a plug-in that answers by asking for
    // a request again is reported and the step fails, where a loop could otherwise form.
    return unexpectedResult(kPreAuthMethod, a.worker, result, true);
}

// Has the plug-in judge the remote identity and fills the identity slot. The order matters: the
// request token gets its class id, the old handle goes back, the identity is validated, the
// participant info is attached, and then a handshake may begin. Each failure ends the sequence
// with VALIDATION_FAILED, and a handle already placed in the slot stays there for the core.
int32_t validateRemote(PreAuthentication &a, DDS_DataHolder *localToken) {
    DDS_TrustAuthenticationPlugin *auth = &a.suite->authentication;
    // Null tells the plug-in that no request from the peer was handed in, which is no error. A
    // request that was handed in but holds no token is one, and it stops the step before the local
    // token or the identity slot is touched.
    const DDS_DataHolder *remoteToken = nullptr;
    if (a.remoteRequest != nullptr) {
        remoteToken = DDS_DataHolderSeq_get_reference(&a.remoteRequest->message_data, 0);
        if (remoteToken == nullptr) {
            report(DDS_LOG_LEVEL_EXCEPTION, a.worker, kPreAuthMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
                   "Remote authorization request token.\n");
            return DDS_TRUST_VALIDATION_FAILED;
        }
    }
    // The class id follows the kind of request, and the plug-in receives it in the local token.
    // For a peer at 5.2, wantsOlderRequest picks the 530 kind and the token carries the
    // use_530_auth_request name.
    const char *classId = a.kind == DDS_TRUST_MESSAGE_KIND_AUTH_REQUEST_530 ? "com.zuv.sec.use_530_auth_request" : "";
    // The token owns its class id as a DDS string, so the old string is freed and a duplicate put
    // in its place. Storing the literal itself would have a later free act on static memory. When
    // the duplication fails the member is null, and the step ends.
    DDS_String_free(localToken->class_id);
    localToken->class_id = DDS_String_dup(classId);
    if (localToken->class_id == nullptr) {
        report(DDS_LOG_LEVEL_EXCEPTION, a.worker, kPreAuthMethod, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE,
               "Class-id %s.\n", classId);
        return DDS_TRUST_VALIDATION_FAILED;
    }
    // A repeated validation finds the handle of the previous one here. It must be returned before
    // the slot is reused, and the slot must be null so that the test after the call can tell
    // whether a new handle arrived.
    if (*a.remoteIdentity != nullptr) {
        DDS_TrustPluginException ex{};
        if (!auth->return_identity_handle(auth, *a.remoteIdentity, &ex)) {
            report(DDS_LOG_LEVEL_EXCEPTION, a.worker, kPreAuthMethod, ZUV_LOG_FAILED_TO_RETURN_TEMPLATE,
                   "Identity handle.%s%s\n", plugPrefix(ex), plugMessage(ex));
            return DDS_TRUST_VALIDATION_FAILED;
        }
        *a.remoteIdentity = nullptr;
    }
    const DDS_GUID_t guid = publicGuid(participantGuid(&a.remote));
    DDS_TrustPluginException ex{};
    const DDS_Long result = auth->validate_remote_identity(auth, a.remoteIdentity, localToken, remoteToken,
                                                           a.localIdentity, a.remoteIdentityToken, &guid, &ex);
    const uint32_t *w = &a.remote.hostId;
    if (result == DDS_TRUST_VALIDATION_FAILED) {
        // The level depends on the local setting. Where unauthenticated participants are allowed,
        // a peer that fails validation is an expected case and is logged at the local level;
        // elsewhere it is an exception. The answer to the core is VALIDATION_FAILED either way.
        report(a.plugins->allow_unauthenticated_participants ? DDS_LOG_LEVEL_LOCAL : DDS_LOG_LEVEL_EXCEPTION, a.worker,
               kPreAuthMethod, ZUV_LOG_FAILED_TO_VALIDATE_TEMPLATE,
               "Remote %s (GUID: 0x%08X,0x%08X,0x%08X) identity.%s%s\n", "DP", w[0], w[1], w[2], plugPrefix(ex),
               plugMessage(ex));
        return DDS_TRUST_VALIDATION_FAILED;
    }
    if (*a.remoteIdentity == nullptr) {
        report(DDS_LOG_LEVEL_EXCEPTION, a.worker, kPreAuthMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE,
               "Remote %s (GUID: 0x%08X,0x%08X,0x%08X) identity handle.\n", "DP", w[0], w[1], w[2]);
        return DDS_TRUST_VALIDATION_FAILED;
    }
    // This operation is optional, and a suite without it simply skips the step. It needs the
    // identity handle just created, and it runs before a handshake begins, so the plug-in has the
    // peer's info by then. Info the plug-in rejects fails the whole validation.
    if (auth->set_remote_participant_info != nullptr) {
        DDS_TrustPluginException infoEx{};
        if (!auth->set_remote_participant_info(auth, *a.remoteIdentity, a.info, &infoEx)) {
            report(DDS_LOG_LEVEL_EXCEPTION, a.worker, kPreAuthMethod, ZUV_LOG_FAILED_TO_SET_TEMPLATE,
                   "Remote %s (GUID: 0x%08X,0x%08X,0x%08X) info.%s%s\n", "DP", w[0], w[1], w[2], plugPrefix(infoEx),
                   plugMessage(infoEx));
            return DDS_TRUST_VALIDATION_FAILED;
        }
    }
    // The plug-in wants this side to open the handshake, so that happens within the same call, and
    // the core gets the result of the request and not the intermediate state.
    if (result == DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_REQUEST) return beginRequest(a);
    return unexpectedResult(kPreAuthMethod, a.worker, result, false);
}

// What slot 8 works on, passed down as one record.
struct Authorization {
    // The first three slots are kept from call to call: each is filled only while it is null, so a
    // repeated call skips the work already done. The token slot is different and is cleared at the
    // start of each call. As with the pre-authentication record, the forwarder fills the members
    // by position.
    PRESParticipant *core;
    DDS_TrustPluginSuite *suite;
    DDS_DomainParticipantTrustPlugins *plugins;
    void **permissions;
    void **sharedSecret;
    void **remoteCrypto;
    DDS_ParticipantGenericMessage **cryptoTokens;
    void *handshake;
    void *remoteIdentity;
    void *localIdentity;
    const void *remoteParticipantData;
    void *sharedSecretLookup;
    void *localCrypto;
    const DDS_LocalParticipantTrustState *state;
    const DDS_DataHolder *remotePermissionsToken;
    PRESGuid remote;
    REDAWorker *worker;
};

constexpr const char *kAuthorizationMethod =
    "DDS_DomainParticipantTrustPlugins_forwardGetAuthenticatedRemoteParticipantSecurityState";
constexpr const char *kJoinRuleOff =
    "Skipping validation of remote participant-level permissions because the enable_join_access_control "
    "Governance Rule is set to FALSE.\n";

// Without the local state nothing says the join rule is off: the remote
// participant is refused as an invalid configuration, never let in
// unchecked.
void refuseWithoutLocalState(const PRESGuid &remote, const char *method, REDAWorker *worker) {
    // The line has the same text as the one mayJoin prints for a refused participant, but no
    // plug-in was asked, so there is no exception record to quote.
    const uint32_t *w = &remote.hostId;
    report(DDS_LOG_LEVEL_EXCEPTION, worker, method, ZUV_LOG_CONFIG_FAILURE_TEMPLATE,
           "Invalid remote %s (GUID: 0x%08X,0x%08X,0x%08X) configuration.%s%s\n", "DP", w[0], w[1], w[2], "", "");
}

// Whether access control lets the remote participant join, by its
// discovery data.
bool mayJoin(PRESParticipant *core, DDS_DomainParticipantTrustPlugins *plugins, void *permissions,
             const void *participantData, const PRESGuid &remote, const char *method, REDAWorker *worker) {
    // The plug-in expects the public topic data, so the core's discovery form is converted into
    // this local sample first. If even the initialization fails, the participant is refused
    // without a line and nothing needs undoing.
    DDS_ParticipantBuiltinTopicData data;
    if (!DDS_ParticipantBuiltinTopicData_initialize(&data)) return false;
    // Starts as refused, so a failed conversion needs no further assignment: admission takes both
    // a complete conversion and a yes from the plug-in.
    bool allowed = false;
    if (!DDS_ParticipantBuiltinTopicDataTransform(&data, participantData, plugins->participant_pool, worker)) {
        report(DDS_LOG_LEVEL_EXCEPTION, worker, method, ZUV_LOG_FAILED_TO_TRANSFORM_TEMPLATE, "%s",
               "disc ParticipantBuiltinTopicData to dds ParticipantBuiltinTopicData.\n");
    } else {
        DDS_TrustAccessControlPlugin *access = &plugins->suite->access_control;
        DDS_TrustPluginException ex{};
        // The check is tied to the domain of the local participant, because permissions are
        // granted per domain. The result is compared with false so that a nonzero answer of any
        // value counts as allowed.
        allowed = access->check_remote_participant(access, permissions,
                                                   DDS_DomainParticipant_get_domain_id(participantOf(core)), &data,
                                                   &ex) != DDS_BOOLEAN_FALSE;
        if (!allowed) {
            const uint32_t *w = &remote.hostId;
            report(DDS_LOG_LEVEL_EXCEPTION, worker, method, ZUV_LOG_CONFIG_FAILURE_TEMPLATE,
                   "Invalid remote %s (GUID: 0x%08X,0x%08X,0x%08X) configuration.%s%s\n", "DP", w[0], w[1], w[2],
                   plugPrefix(ex), plugMessage(ex));
        }
    }
    // The conversion borrows buffers from the participant pool, and these go back before the
    // sample is finalized. Both calls run after a failed conversion too, since it may have
    // borrowed some buffers before it stopped.
    DDS_ParticipantBuiltinTopicDataTransform_returnBuffers(
        &data, static_cast<DDS_ParticipantBuiltinTopicDataPool *>(plugins->participant_pool));
    DDS_ParticipantBuiltinTopicData_finalize(&data);
    return allowed;
}

// Permissions and the join check; true to go on.
bool authorize(Authorization &a, const DDS_DataHolder *credential) {
    // True when the local governance protects the join. It decides the weight of a failure below:
    // with protection, bad permissions refuse the peer; without it they are only logged.
    const bool controlled = a.state != nullptr && a.state->is_access_protected != 0;
    const uint32_t *w = &a.remote.hostId;
    // Permissions validated by an earlier call are used again. A null credential also skips the
    // validation, because the plug-in checks the permissions against the peer's credential.
    if (*a.permissions == nullptr && credential != nullptr) {
        DDS_TrustAccessControlPlugin *access = &a.suite->access_control;
        DDS_TrustPluginException ex{};
        *a.permissions = access->validate_remote_permissions(access, a.localIdentity, a.remoteIdentity,
                                                             a.remotePermissionsToken, credential, &ex);
        if (*a.permissions == nullptr) {
            if (controlled) {
                report(DDS_LOG_LEVEL_EXCEPTION, a.worker, kAuthorizationMethod, ZUV_LOG_FAILED_TO_VALIDATE_TEMPLATE,
                       "Remote permissions.%s%s\n", plugPrefix(ex), plugMessage(ex));
                return false;
            }
            report(DDS_LOG_LEVEL_REMOTE, a.worker, kAuthorizationMethod, ZUV_LOG_VALIDATE_TEMPLATE,
                   "Remote %s (GUID: 0x%08X,0x%08X,0x%08X) Permissions Document. Authorization continues because the "
                   "enable_join_access_control Governance Rule is set to FALSE.\n",
                   "DP", w[0], w[1], w[2]);
            // The permissions slot stays null and the crypto registration that follows receives
            // that null. Since the slot is empty, a later call will try the validation again.
            return true;
        }
    }
    // The caller has already refused a protected join that lacks a credential, so reaching this
    // line without one means that the join is not controlled and there is nothing to check.
    if (credential == nullptr) return true;
    if (!controlled) {
        report(DDS_LOG_LEVEL_REMOTE, a.worker, kAuthorizationMethod, ZUV_LOG_VALIDATE_TEMPLATE, "%s", kJoinRuleOff);
        return true;
    }
    // At this point the join is protected and the permissions handle is not null, whether it was
    // validated just now or by an earlier call. The discovery data has the last word.
    return mayJoin(a.core, a.plugins, *a.permissions, a.remoteParticipantData, a.remote, kAuthorizationMethod,
                   a.worker);
}

// The shared secret, the crypto registration and the participant
// crypto-token message; false on failure.
bool registerAndMakeTokens(Authorization &a) {
    // Runs after authorize has said yes. The three parts depend on each other in order:
    // registration takes the shared secret, and the token message takes the crypto handle that
    // registration gives. Success does not promise a message, since three of its exits leave the
    // token slot null.
    DDS_TrustAuthenticationPlugin *auth = &a.suite->authentication;
    const uint32_t *w = &a.remote.hostId;
    if (*a.sharedSecret == nullptr) {
        DDS_TrustPluginException ex{};
        const DDS_Boolean got =
            auth->get_shared_secret(auth, a.sharedSecret, a.handshake, a.sharedSecretLookup, a.remoteIdentity, &ex);
        // A yes from the plug-in with a null handle is treated like a refusal, because
        // registration would otherwise be given a secret that does not exist.
        if (!got || *a.sharedSecret == nullptr) {
            if (a.state == nullptr || !a.state->allow_unauthenticated_participants) {
                report(DDS_LOG_LEVEL_EXCEPTION, a.worker, kAuthorizationMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE,
                       "Shared secret.%s%s\n", plugPrefix(ex), plugMessage(ex));
                return false;
            }
            // Unauthenticated participants are allowed and this one has no crypto handle, so it
            // goes on without registration and without tokens. If an earlier call did register it,
            // the code continues to the token message with the existing handle.
            if (*a.remoteCrypto == nullptr) return true;
        }
    }
    DDS_TrustInterceptorPlugin *crypto = &a.suite->interceptor;
    // An existing handle is kept, so the peer is registered once even when this step is repeated.
    // A later failure in this function leaves the handle in its slot with the core and does not
    // unregister it.
    if (*a.remoteCrypto == nullptr) {
        DDS_TrustPluginException ex{};
        *a.remoteCrypto = crypto->register_matched_remote_participant(crypto, a.localCrypto, a.remoteIdentity,
                                                                      *a.permissions, *a.sharedSecret, &ex);
        if (*a.remoteCrypto == nullptr) {
            report(DDS_LOG_LEVEL_EXCEPTION, a.worker, kAuthorizationMethod, ZUV_LOG_FAILED_TO_REGISTER_TEMPLATE,
                   "Matched remote %s (GUID: 0x%08X,0x%08X,0x%08X).%s%s\n", "DP", w[0], w[1], w[2], plugPrefix(ex),
                   plugMessage(ex));
            return false;
        }
    }
    // Bit 0 of the mask decides whether participant tokens are exchanged. A mask of 0x6 gives 0x6
    // & 0x1 = 0 and ends here with success and no message; 0x5 gives 1 and goes on.
    if (a.state == nullptr || (a.state->attributes_mask & 0x1u) == 0) return true;
    DDS_DomainParticipantTrustPluginsChannel *channel = channelOf(a.core);
    DDS_ParticipantGenericMessage *message = DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_get_sampleI(
        channel, DDS_TRUST_MESSAGE_KIND_PARTICIPANT_CRYPTO_TOKENS, a.worker);
    // Without a sample from the channel nothing is filled.
    if (message == nullptr) {
        report(DDS_LOG_LEVEL_EXCEPTION, a.worker, kAuthorizationMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
               "Participant crypto token message.\n");
        return false;
    }
    // The message is addressed to the remote participant itself, while its source is the local
    // GUID with the entity part replaced by that of the volatile secure writer.
    PRESGuid destination = participantGuid(&a.remote);
    DDS_GUID_copy_from_pres_guid(&message->destination_participant_key, &destination);
    PRESGuid writer{};
    PRESParticipant_getGuid(a.core, &writer);
    writer.objectId = kVolatileSecureWriterEntity;
    DDS_GUID_copy_from_pres_guid(&message->message_identity.source_guid, &writer);
    DDS_TrustPluginException ex{};
    // The plug-in fills the message's token sequence directly. From here on each way out must
    // either give the sample back to the channel or put it in the slot, or the sample would be
    // lost to the channel.
    if (!crypto->create_local_participant_interceptor_state(crypto, &message->message_data, a.localCrypto,
                                                            *a.remoteCrypto, &ex)) {
        report(DDS_LOG_LEVEL_EXCEPTION, a.worker, kAuthorizationMethod, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE,
               "Local %s interceptor state.%s%s.\n", "DP", plugPrefix(ex), plugMessage(ex));
        DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_return_sampleI(
            channel, DDS_TRUST_MESSAGE_KIND_PARTICIPANT_CRYPTO_TOKENS, message, a.worker);
        return false;
    }
    // The plug-in may succeed and yet have no tokens to send. An empty message is not worth
    // sending, so the sample goes back and the step still succeeds with the slot null.
    if (DDS_DataHolderSeq_get_length(&message->message_data) == 0) {
        DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_return_sampleI(
            channel, DDS_TRUST_MESSAGE_KIND_PARTICIPANT_CRYPTO_TOKENS, message, a.worker);
        return true;
    }
    *a.cryptoTokens = message;
    return true;
}

// The two messages of a handshake step, and the names their tokens are
// logged by when missing.
struct HandshakeMessages {
    // Shared by the two steps that answer a received handshake message, the reply and the
    // processing. They differ in the method and token names they log, so these travel with the
    // messages.
    PRESParticipant *core;
    const void *in;
    void *out;
    const PRESGuid *remoteGuid;
    REDAWorker *worker;
    const char *method;
    const char *inName;
    const char *outName;
};

// Both pointers refer to elements inside the two messages and own nothing. They hold only while
// the token sequences of those messages are not resized or returned.
struct HandshakeTokens {
    const DDS_DataHolder *in = nullptr;
    DDS_DataHolder *out = nullptr;
};

// The received message's first token, and the message to send populated
// for the remote participant with its first token; false (logged) when
// one is missing.
bool handshakeTokens(const HandshakeMessages &m, HandshakeTokens *tokens) {
    const auto *in = static_cast<const DDS_ParticipantGenericMessage *>(m.in);
    // The received message is checked before the outgoing one is written to, so a message without
    // a token leaves the reply untouched. A null message and an empty sequence end in the same
    // line.
    tokens->in = in != nullptr ? DDS_DataHolderSeq_get_reference(&in->message_data, 0) : nullptr;
    if (tokens->in == nullptr) {
        report(DDS_LOG_LEVEL_EXCEPTION, m.worker, m.method, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s token.\n", m.inName);
        return false;
    }
    auto *out = static_cast<DDS_ParticipantGenericMessage *>(m.out);
    // Populating must come before the token is fetched: it sets the sequence length to 1, and that
    // is what makes element 0 available.
    if (out == nullptr || !DDS_DomainParticipantTrustPluginsForwarderHelper_populateHandshakeMessageSample(
                              out, m.core, m.remoteGuid, DDS_TRUST_MESSAGE_KIND_AUTH, m.worker)) {
        report(DDS_LOG_LEVEL_EXCEPTION, m.worker, m.method, ZUV_LOG_FAILED_TO_POPULATE_TEMPLATE, "%s",
               "Handshake message.\n");
        return false;
    }
    tokens->out = DDS_DataHolderSeq_get_reference(&out->message_data, 0);
    if (tokens->out == nullptr) {
        report(DDS_LOG_LEVEL_EXCEPTION, m.worker, m.method, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s token.\n", m.outName);
        return false;
    }
    return true;
}

// What slot 10 works on, passed down as one record.
struct CredentialFill {
    PRESParticipant *core;
    DDS_TrustAuthenticationPlugin *auth;
    DDS_ParticipantGenericMessage *message;
    // Used both as the source of new holders and as the place they return to, so a holder taken
    // through this record has to go back through the same one.
    DDS_DomainParticipantTrustPluginsChannel *holders;
    REDAWorker *worker;
};

constexpr const char *kCredentialMethod = "DDS_DomainParticipantTrustPlugins_forwardPopulateIdentityStateSample";

// A message to every participant from this one, with room for one token.
bool addressCredentialMessage(const CredentialFill &f) {
    DDS_ParticipantGenericMessage *m = f.message;
    // The message points at the class id string without taking a copy; the cast only fits the
    // const string to the member's type. The string must therefore not be written to through the
    // message.
    m->message_class_id = const_cast<char *>(
        DDS_DomainParticipantTrustPluginsChannel_classIdOf(DDS_TRUST_MESSAGE_KIND_IDENTITY_CREDENTIAL));
    PRESGuid self{};
    PRESParticipant_getGuid(f.core, &self);
    self.objectId = kParticipantEntity;
    DDS_GUID_copy_from_pres_guid(&m->message_identity.source_guid, &self);
    // An all-zero GUID stands for no particular participant and so addresses the message to all of
    // them. The source is this participant's own GUID with the participant entity id.
    const PRESGuid everyone{};
    DDS_GUID_copy_from_pres_guid(&m->destination_participant_key, &everyone);
    if (DDS_DataHolderSeq_set_length(&m->message_data, 1)) return true;
    report(DDS_LOG_LEVEL_EXCEPTION, f.worker, kCredentialMethod, ZUV_LOG_FAILED_TO_SET_TEMPLATE, "%s",
           "DataHolder sequence maximum length to 1");
    return false;
}

// Gives a token the plug-in filled back to it and its holder to the pool.
bool releaseCredential(const CredentialFill &f, DDS_DataHolder *holder, const char *what) {
    // The plug-in must see the token before the holder returns to the pool, since the pool may
    // lend the holder out again. The holder goes back even if the plug-in fails, so callers must
    // not touch it after this call, whatever it answers.
    DDS_TrustPluginException ex{};
    const bool released = f.auth->return_authenticated_peer_credential_token(f.auth, holder, &ex) != 0;
    if (!released) {
        report(DDS_LOG_LEVEL_EXCEPTION, f.worker, kCredentialMethod, ZUV_LOG_FAILED_TO_RETURN_TEMPLATE, "%s.%s%s", what,
               plugPrefix(ex), plugMessage(ex));
    }
    // The last argument tells the pool how the plug-in's part went: it is true when the plug-in
    // did not take its token back.
    DDS_DomainParticipantTrustPluginsChannelDataHolderPlugin_return_sample(
        f.holders, holder, released ? DDS_BOOLEAN_FALSE : DDS_BOOLEAN_TRUE);
    return released;
}

// Element 0 becomes the new holder; the one it replaces (a holder of the
// same pool, as the channel lends them) and its token go back.
bool installCredential(const CredentialFill &f, DDS_DataHolder *fresh) {
    // Swaps the buffer the sequence lends and does not copy the token. False has two meanings:
    // either the new holder is not in the message, or it is in but the previous one could not be
    // released cleanly. The caller tells them apart by looking at the buffer.
    DDS_DataHolderSeq *data = &f.message->message_data;
    // The swap works only on a sequence that borrows its buffer. An owned buffer did not come from
    // the holder pool, so returning it there as the previous holder would be wrong. A missing
    // element 0 means there is nothing to replace.
    if (DDS_DataHolderSeq_has_ownership(data) || DDS_DataHolderSeq_get_reference(data, 0) == nullptr) {
        report(DDS_LOG_LEVEL_EXCEPTION, f.worker, kCredentialMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
               "DataHolderSeq reference [0]");
        return false;
    }
    // Read before the unloan, after which the sequence no longer knows the buffer. It is needed
    // both to restore the message on failure and to release the old token on success.
    DDS_DataHolder *previous = DDS_DataHolderSeq_get_contiguous_bufferI(data);
    if (!DDS_DataHolderSeq_unloan(data) || !DDS_DataHolderSeq_loan_contiguous(data, fresh, 1, 1)) {
        report(DDS_LOG_LEVEL_EXCEPTION, f.worker, kCredentialMethod, ZUV_LOG_FAILED_TO_SET_TEMPLATE, "%s",
               "DataHolderSeq reference [0]");
        // The sequence keeps lending the previous holder.
        (void)DDS_DataHolderSeq_loan_contiguous(data, previous, 1, 1);
        return false;
    }
    // The new token stays installed whatever becomes of the previous one.
    return releaseCredential(f, previous, "Identity credential message token");
}

}  // namespace

extern "C" {

DDS_Boolean DDS_DomainParticipantTrustPluginsForwarderHelper_populateHandshakeMessageSample(
    DDS_ParticipantGenericMessage *sample, PRESParticipant *core, const PRESGuid *remote, DDS_Long kind,
    REDAWorker *worker) {
    // Answers false without a line of its own; the callers in this document print that the message
    // could not be populated.
    if (sample == nullptr || core == nullptr) return DDS_BOOLEAN_FALSE;
    PRESGuid destination = participantGuid(remote);
    DDS_GUID_copy_from_pres_guid(&sample->destination_participant_key, &destination);
    // Makes room for exactly one token, which callers then fetch as element 0. If the sequence
    // cannot be set to that length, the destination has already been written but the source and
    // the class id have not.
    if (!DDS_DataHolderSeq_set_length(&sample->message_data, 1)) {
        report(DDS_LOG_LEVEL_EXCEPTION, worker,
               "DDS_DomainParticipantTrustPluginsForwarderHelper_populateHandshakeMessageSample",
               ZUV_LOG_FAILED_TO_SET_TEMPLATE, "%s", "DataHolder sequence maximum length to 1.\n");
        return DDS_BOOLEAN_FALSE;
    }
    // The source is the local participant's GUID with the entity id of the stateless writer. The
    // crypto-token message names the volatile secure writer in the same place, so the two message
    // families differ in their sender.
    PRESGuid writer{};
    PRESParticipant_getGuid(core, &writer);
    writer.objectId = kStatelessWriterEntity;
    DDS_GUID_copy_from_pres_guid(&sample->message_identity.source_guid, &writer);
    // The kind changes nothing but the class id: handshake messages pass the authentication kind,
    // and slot 6 passes one of the two request kinds. The string is the channel's and is not
    // copied.
    sample->message_class_id = const_cast<char *>(DDS_DomainParticipantTrustPluginsChannel_classIdOf(kind));
    return DDS_BOOLEAN_TRUE;
}

// Gives an identity handle back to the authentication plug-in that issued it. After a 0 the
// plug-in has not accepted the handle, and the message in the line says why.
int DDS_DomainParticipantTrustPlugins_forwardReturnIdentityHandle(PRESParticipant *core, void *identity,
                                                                  REDAWorker *worker) {
    return release(core, worker, "DDS_DomainParticipantTrustPlugins_forwardReturnIdentityHandle", "Identity handle",
                   [&](DDS_TrustPluginSuite *s, DDS_TrustPluginException *ex) {
                       return s->authentication.return_identity_handle(&s->authentication, identity, ex);
                   });
}

// The core knows the token only as an untyped pointer; the cast restores the DDS_DataHolder type
// the plug-in works with, so nothing else may be passed here.
int DDS_DomainParticipantTrustPlugins_forwardReturnIdentityToken(PRESParticipant *core, void *token,
                                                                 REDAWorker *worker) {
    return release(core, worker, "DDS_DomainParticipantTrustPlugins_forwardReturnIdentityToken", "Identity token",
                   [&](DDS_TrustPluginSuite *s, DDS_TrustPluginException *ex) {
                       return s->authentication.return_identity_token(&s->authentication,
                                                                      static_cast<DDS_DataHolder *>(token), ex);
                   });
}

// Permissions come from access control and not from authentication, so the handle goes back to
// that part of the suite. This covers the handle that authorization left in the permissions slot.
int DDS_DomainParticipantTrustPlugins_forwardReturnPermissionsHandle(PRESParticipant *core, void *permissions,
                                                                     REDAWorker *worker) {
    return release(core, worker, "DDS_DomainParticipantTrustPlugins_forwardReturnPermissionsHandle",
                   "Permissions handle", [&](DDS_TrustPluginSuite *s, DDS_TrustPluginException *ex) {
                       return s->access_control.return_permission_handle(&s->access_control, permissions, ex);
                   });
}

// The token counterpart of the permissions handle. As with the identity token, the untyped pointer
// must refer to a DDS_DataHolder.
int DDS_DomainParticipantTrustPlugins_forwardReturnPermissionsToken(PRESParticipant *core, void *token,
                                                                    REDAWorker *worker) {
    return release(core, worker, "DDS_DomainParticipantTrustPlugins_forwardReturnPermissionsToken", "Permissions token",
                   [&](DDS_TrustPluginSuite *s, DDS_TrustPluginException *ex) {
                       return s->access_control.return_permissions_token(&s->access_control,
                                                                         static_cast<DDS_DataHolder *>(token), ex);
                   });
}

int DDS_DomainParticipantTrustPlugins_forwardUnregisterParticipant(PRESParticipant *core, void *crypto,
                                                                   REDAWorker *worker) {
    // Follows the same steps as the release template but reports with the failed-to-unregister
    // one. Without plug-ins no participant was registered with them, so the answer is success.
    DDS_TrustPluginSuite *suite = suiteOf(core);
    if (suite == nullptr) return 1;
    DDS_TrustPluginException ex{};
    if (suite->interceptor.unregister_participant(&suite->interceptor, crypto, &ex)) return 1;
    report(DDS_LOG_LEVEL_EXCEPTION, worker, "DDS_DomainParticipantTrustPlugins_forwardUnregisterParticipant",
           ZUV_LOG_FAILED_TO_UNREGISTER_TEMPLATE, "%s.%s%s\n", "DP", plugPrefix(ex), plugMessage(ex));
    return 0;
}

int DDS_DomainParticipantTrustPlugins_forwardLog(PRESParticipant *core, int32_t level, const char *message,
                                                 const char *category, const char *extra, REDAWorker *worker) {
    (void)extra;
    // The suite is used without a test, so the core must have plug-ins before it logs through this
    // slot.
    DDS_TrustPluginSuite *suite = suiteOf(core);
    DDS_TrustPluginException ex{};
    if (suite->logging.log(&suite->logging, level, message, category, &ex)) return 1;
    // A failure without a message is passed on as 0 without a line, because the line would have
    // nothing to quote. With a message, the text is printed as the plug-in wrote it.
    if (ex.message == nullptr) return 0;
    report(DDS_LOG_LEVEL_EXCEPTION, worker, "DDS_DomainParticipantTrustPlugins_forwardLog", ZUV_LOG_FAILURE_TEMPLATE,
           "Security plugin returned error message: \"%s\".\n", ex.message);
    return 0;
}

int32_t DDS_DomainParticipantTrustPlugins_forwardGetPreAuthenticatedRemoteParticipantSecurityState(
    PRESParticipant *core, void **remoteIdentity, void **handshake, void **authRequestMessage, void *handshakeMessage,
    const void *remoteAuthRequestMessage, void *localIdentity, const void *remoteIdentityToken,
    const PRESGuid *remoteGuid, const void *serializedLocalData, const PRESTrustedParticipantInfo *remoteInfo,
    REDAWorker *worker) {
    // A named local stays alive until the function returns, so the mark covers the helpers and the
    // lines they print. An unnamed temporary would end on this very line.
    Marking marking(core);
    // The values are matched to the members of PreAuthentication by position. Several neighbours
    // are pointers of similar type, so a wrong order could compile and still send a handle to the
    // wrong place.
    PreAuthentication a{
        core,
        suiteOf(core),
        pluginsOf(core),
        remoteIdentity,
        handshake,
        reinterpret_cast<DDS_ParticipantGenericMessage **>(authRequestMessage),
        static_cast<DDS_ParticipantGenericMessage *>(handshakeMessage),
        static_cast<const DDS_ParticipantGenericMessage *>(remoteAuthRequestMessage),
        localIdentity,
        static_cast<const DDS_DataHolder *>(remoteIdentityToken),
        participantGuid(remoteGuid),
        static_cast<const DDS_OctetSeq *>(serializedLocalData),
        remoteInfo,
        wantsOlderRequest(remoteInfo) ? DDS_TRUST_MESSAGE_KIND_AUTH_REQUEST_530 : DDS_TRUST_MESSAGE_KIND_AUTH_REQUEST,
        worker};
    // The two handle slots and the request slot must exist, though what they point at may be null.
    // This test comes before the first sample is taken, so a refusal here leaves nothing to
    // return.
    if (a.suite == nullptr || remoteIdentity == nullptr || handshake == nullptr || a.request == nullptr) {
        return DDS_TRUST_VALIDATION_FAILED;
    }
    // Without a sample from the channel nothing is filled.
    if (!renewRequest(a)) return DDS_TRUST_VALIDATION_FAILED;
    // Addresses the request with the chosen kind, which sets the class id of the message and gives
    // it one token. On failure the sample remains in the slot, where renewRequest finds and
    // returns it at the next call.
    if (!DDS_DomainParticipantTrustPluginsForwarderHelper_populateHandshakeMessageSample(*a.request, core, &a.remote,
                                                                                         a.kind, worker)) {
        report(DDS_LOG_LEVEL_EXCEPTION, worker, kPreAuthMethod, ZUV_LOG_FAILED_TO_POPULATE_TEMPLATE, "%s",
               "Handshake message.\n");
        return DDS_TRUST_VALIDATION_FAILED;
    }
    // This token is both input and output: validateRemote sets its class id and the plug-in may
    // fill the rest. It points into the sample, so it must not be used once the sample has been
    // returned below.
    DDS_DataHolder *localToken = DDS_DataHolderSeq_get_reference(&(*a.request)->message_data, 0);
    if (localToken == nullptr) {
        report(DDS_LOG_LEVEL_EXCEPTION, worker, kPreAuthMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
               "Local authorization request token.\n");
        return DDS_TRUST_VALIDATION_FAILED;
    }
    // The result is held back until the request has been looked at, since the decision to keep the
    // sample does not depend on whether validation succeeded. Returning at once would leave a nil
    // request in the slot for the core to find.
    const int32_t result = validateRemote(a, localToken);
    // A request the plug-in left nil is not kept.
    if (isNil(localToken)) {
        DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_return_sampleI(channelOf(core), a.kind, *a.request,
                                                                                    worker);
        *a.request = nullptr;
    }
    return result;
}

int DDS_DomainParticipantTrustPlugins_forwardReturnHandshakeHandle(PRESParticipant *core, void *handshake,
                                                                   REDAWorker *worker) {
    // The suite is used untested, so plug-ins must be present, in contrast to the release helper,
    // where their absence counts as success. A handle that came from the plug-ins meets this
    // condition.
    DDS_TrustPluginSuite *suite = suiteOf(core);
    DDS_TrustPluginException ex{};
    if (suite->authentication.return_handshake_handle(&suite->authentication, handshake, &ex)) return 1;
    report(DDS_LOG_LEVEL_EXCEPTION, worker, "DDS_DomainParticipantTrustPlugins_forwardReturnHandshakeHandle",
           ZUV_LOG_FAILED_TO_RETURN_TEMPLATE, "Handshake handle.%s%s\n", plugPrefix(ex), plugMessage(ex));
    return 0;
}

int DDS_DomainParticipantTrustPlugins_forwardPopulateIdentityStateSample(PRESParticipant *core, void *message,
                                                                         void *identity, void *holderPool,
                                                                         int fillHeader, REDAWorker *worker) {
    // Takes a fresh holder, has the plug-in write the local credential into it and swaps it into
    // element 0 of the message. The token already in the message is released only after the new
    // one is in place, so a failure on the way leaves the message with its old credential.
    DDS_TrustAuthenticationPlugin *auth = &suiteOf(core)->authentication;
    // This operation may be absent from a suite, but then no credential can be produced. It is
    // therefore reported as a configuration failure before the message is touched, and not skipped
    // like other optional operations.
    if (auth->get_local_credential_token == nullptr) {
        report(DDS_LOG_LEVEL_EXCEPTION, worker, kCredentialMethod, ZUV_LOG_CONFIG_FAILURE_TEMPLATE, "%s",
               "Trust plugins get_local_credential_token function is not set");
        return 0;
    }
    const CredentialFill f{core, auth, static_cast<DDS_ParticipantGenericMessage *>(message),
                           static_cast<DDS_DomainParticipantTrustPluginsChannel *>(holderPool), worker};
    // With fillHeader zero the message keeps its addressing and its sequence, and then it must
    // already hold an element 0, or installCredential will refuse it. With a nonzero value the
    // header is written and the length set to 1 first.
    if (f.message == nullptr || (fillHeader != 0 && !addressCredentialMessage(f))) return 0;
    const DDS_TrustPluginsChannelSampleRequest request{f.holders, nullptr};
    DDS_DataHolder *fresh = DDS_DomainParticipantTrustPluginsChannelDataHolderPlugin_get_sample(&request, worker);
    if (fresh == nullptr) {
        report(DDS_LOG_LEVEL_EXCEPTION, worker, kCredentialMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "DataHolder.");
        return 0;
    }
    DDS_TrustPluginException ex{};
    // The holder was taken from the pool just above, so a plug-in failure must still send it back.
    // The release helper does that and also offers the plug-in whatever part of the token it had
    // written.
    if (!auth->get_local_credential_token(auth, fresh, identity, &ex)) {
        report(DDS_LOG_LEVEL_EXCEPTION, worker, kCredentialMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
               "Local credential token");
        (void)releaseCredential(f, fresh, "(cleanup upon failure) Identity credential message token");
        return 0;
    }
    if (installCredential(f, fresh)) return 1;
    // Installing failed, and the buffer shows in which way. If the message does not lend the new
    // holder, nobody else will return it, so it is released here. If the message does lend it,
    // only the old credential failed to go back, and releasing the new one would leave the message
    // pointing at a holder in the pool.
    if (DDS_DataHolderSeq_get_contiguous_bufferI(&f.message->message_data) != fresh) {
        (void)releaseCredential(f, fresh, "(cleanup upon failure) Identity credential message token");
    }
    return 0;
}

int DDS_DomainParticipantTrustPlugins_forwardReturnSharedSecretHandle(PRESParticipant *core, void *sharedSecret,
                                                                      REDAWorker *worker) {
    // The secret was obtained by registerAndMakeTokens through get_shared_secret and goes back to
    // the same authentication plug-in. Plug-ins must be present, since the suite is not tested.
    DDS_TrustPluginSuite *suite = suiteOf(core);
    DDS_TrustPluginException ex{};
    if (suite->authentication.return_sharedsecret_handle(&suite->authentication, sharedSecret, &ex)) return 1;
    report(DDS_LOG_LEVEL_EXCEPTION, worker, "DDS_DomainParticipantTrustPlugins_forwardReturnSharedSecretHandle",
           ZUV_LOG_FAILED_TO_RETURN_TEMPLATE, "Shared secret handle.%s%s\n", plugPrefix(ex), plugMessage(ex));
    return 0;
}

int32_t DDS_DomainParticipantTrustPlugins_forwardBeginHandshakeReply(
    PRESParticipant *core, void **handshake, void *messageOut, const void *messageIn, void *initiatorIdentity,
    void *replierIdentity, const PRESGuid *remoteGuid, const void *serializedLocalData, REDAWorker *worker) {
    static const char *const kMethod = "DDS_DomainParticipantTrustPlugins_forwardBeginHandshakeReply";
    // Names its own activity, where the forwarder for processing a handshake passes none. The mark
    // lasts until the function returns.
    Marking marking(core, DDS_ACTIVITY_BEGIN_HANDSHAKE_REPLY);
    DDS_TrustAuthenticationPlugin *auth = &suiteOf(core)->authentication;
    HandshakeTokens tokens;
    // Checks the received message and prepares the reply in one go, before the handshake slot is
    // touched. A malformed message therefore costs neither the old handle nor a call to the
    // plug-in.
    if (!handshakeTokens(HandshakeMessages{core, messageIn, messageOut, remoteGuid, worker, kMethod,
                                           "HandshakeMessageIn", "HandshakeMessageOut"},
                         &tokens)) {
        return DDS_TRUST_VALIDATION_FAILED;
    }
    const DDS_DataHolder *inToken = tokens.in;
    DDS_DataHolder *outToken = tokens.out;
    // A handle the slot still holds (a repeated request) goes back first:
    // the new one would otherwise replace it unreleased.
    if (*handshake != nullptr) {
        DDS_TrustPluginException ex{};
        if (!auth->return_handshake_handle(auth, *handshake, &ex)) {
            report(DDS_LOG_LEVEL_EXCEPTION, worker, kMethod, ZUV_LOG_FAILED_TO_RETURN_TEMPLATE,
                   "Handshake handle.%s%s\n", plugPrefix(ex), plugMessage(ex));
            // Ends the step with the old handle still in the slot. The requesting side, in
            // beginRequest, answers with its pending state in the same situation.
            return DDS_TRUST_VALIDATION_FAILED;
        }
        *handshake = nullptr;
    }
    DDS_TrustPluginException ex{};
    // The outgoing token comes before the received one in the argument list, and both have related
    // pointer types. The const on the received token is what makes the compiler reject a swap.
    const DDS_Long result =
        auth->begin_handshake_reply(auth, handshake, outToken, inToken, initiatorIdentity, replierIdentity,
                                    static_cast<const DDS_OctetSeq *>(serializedLocalData), &ex);
    if (result == DDS_TRUST_VALIDATION_FAILED) {
        report(DDS_LOG_LEVEL_EXCEPTION, worker, kMethod, ZUV_LOG_FAILED_TO_VALIDATE_TEMPLATE,
               "begin_handshake_reply returned VALIDATION_FAILED.%s%s.\n", plugPrefix(ex), plugMessage(ex));
        return DDS_TRUST_VALIDATION_FAILED;
    }
    // The slot was null before the call, so this catches a plug-in that reports progress without
    // giving a handle. The next handshake message could not be processed without one.
    if (*handshake == nullptr) {
        report(DDS_LOG_LEVEL_EXCEPTION, worker, kMethod, ZUV_LOG_FAILURE_TEMPLATE,
               "begin_handshake_reply returned null handshake_handle.%s%s\n", plugPrefix(ex), plugMessage(ex));
        return DDS_TRUST_VALIDATION_FAILED;
    }
    // Results other than failure go to the core unchanged; they are not filtered by
    // unexpectedResult as the results of pre-authentication are.
    return result;
}

int32_t DDS_DomainParticipantTrustPlugins_forwardProcessHandshake(PRESParticipant *core, void *messageOut,
                                                                  const void *messageIn, void *handshake,
                                                                  const PRESGuid *remoteGuid, REDAWorker *worker) {
    // Takes the handshake handle by value and not by slot, so the handle made when the handshake
    // began remains the core's through this step, also when it fails.
    static const char *const kMethod = "DDS_DomainParticipantTrustPlugins_forwardProcessHandshake";
    Marking marking(core);
    DDS_TrustAuthenticationPlugin *auth = &suiteOf(core)->authentication;
    HandshakeTokens tokens;
    if (!handshakeTokens(HandshakeMessages{core, messageIn, messageOut, remoteGuid, worker, kMethod,
                                           "handshakeMessageIn", "handshakeMessageOut"},
                         &tokens)) {
        return DDS_TRUST_VALIDATION_FAILED;
    }
    const DDS_DataHolder *inToken = tokens.in;
    DDS_DataHolder *outToken = tokens.out;
    DDS_TrustPluginException ex{};
    // The outgoing message has been addressed and given its token before the result is known.
    // Whether it should be sent is for the core to tell from the result, which is passed on as it
    // is.
    const DDS_Long result = auth->process_handshake(auth, outToken, inToken, handshake, &ex);
    if (result == DDS_TRUST_VALIDATION_FAILED) {
        // Logged at the remote level, since the outcome depends on what the peer sent. The reply
        // step reports its own validation failure as an exception.
        report(DDS_LOG_LEVEL_REMOTE, worker, kMethod, ZUV_LOG_FAILED_TO_VALIDATE_TEMPLATE,
               "process_handshake returned VALIDATION_FAILED.%s%s\n", plugPrefix(ex), plugMessage(ex));
        return DDS_TRUST_VALIDATION_FAILED;
    }
    return result;
}

int DDS_DomainParticipantTrustPlugins_forwardSetLocalParticipantTrustedState(PRESParticipant *core, void *a, void *b,
                                                                             REDAWorker *worker) {
    DDS_TrustAuthenticationPlugin *auth = &suiteOf(core)->authentication;
    // An absent operation counts as success: the suite has no use for this state, and the core may
    // go on.
    if (auth->set_local_participant_trusted_state == nullptr) return 1;
    DDS_TrustPluginException ex{};
    if (auth->set_local_participant_trusted_state(auth, a, b, &ex)) return 1;
    report(DDS_LOG_LEVEL_EXCEPTION, worker, "DDS_DomainParticipantTrustPlugins_forwardSetLocalParticipantTrustedState",
           ZUV_LOG_FAILED_TO_SET_TEMPLATE, "Local %s trusted state.%s%s\n", "DP", plugPrefix(ex), plugMessage(ex));
    return 0;
}

int DDS_DomainParticipantTrustPlugins_forwardVerifyRemoteParticipantTrustedState(PRESParticipant *core, void *a,
                                                                                 void *b, void *c, REDAWorker *worker) {
    // Without the operation the answer depends on whether the peer sent anything. A state whose
    // length prefix is 0 claims nothing and passes with 1; one with a length of 64 makes a claim
    // that cannot be checked and is refused with 0.
    static const char *const kMethod = "DDS_DomainParticipantTrustPlugins_forwardVerifyRemoteParticipantTrustedState";
    DDS_TrustAuthenticationPlugin *auth = &suiteOf(core)->authentication;
    if (auth->verify_remote_participant_trusted_state == nullptr) {
        // Nothing can vouch for a state the peer did send.
        if (!DDS_DomainParticipantTrustPlugins_isEmptySignedValue(b)) {
            report(DDS_LOG_LEVEL_EXCEPTION, worker, kMethod, ZUV_LOG_FAILED_TO_VALIDATE_TEMPLATE,
                   "Remote %s trusted state.%s%s\n", "DP", " Plugin message: ", "no operation verifies it");
            return 0;
        }
        return 1;
    }
    DDS_TrustPluginException ex{};
    if (auth->verify_remote_participant_trusted_state(auth, a, b, c, &ex)) return 1;
    report(DDS_LOG_LEVEL_EXCEPTION, worker, kMethod, ZUV_LOG_FAILED_TO_VALIDATE_TEMPLATE,
           "Remote %s trusted state.%s%s\n", "DP", plugPrefix(ex), plugMessage(ex));
    return 0;
}

int32_t DDS_DomainParticipantTrustPlugins_forwardValidateIdentityStatus(PRESParticipant *core, ZUVNtpTime *expiration,
                                                                        void *identity) {
    DDS_TrustAuthenticationPlugin *auth = &suiteOf(core)->authentication;
    // A suite without the operation gets its own answer, 6, ahead of the other tests. With the
    // operation present and both pointers null, the answer is 1 and the plug-in is not called, so
    // the two cases can be told apart without an identity.
    if (auth->validate_identity_status == nullptr) return 6;
    if (expiration == nullptr && identity == nullptr) return 1;
    // Starts as the invalid time, so a plug-in that sets nothing does not leave a random
    // expiration. The conversion to NTP form runs whatever the result is, so the caller has to
    // look at the result before using the time.
    DDS_Time_t time = DDS_TIME_INVALID;
    DDS_TrustPluginException ex{};
    const DDS_Long result = auth->validate_identity_status(auth, &time, identity, &ex);
    if (expiration != nullptr) DDS_Time_to_ntp_time(&time, expiration);
    return result;
}

int32_t DDS_DomainParticipantTrustPlugins_forwardGetMaxPrivateSignatureSize(PRESParticipant *core, REDAWorker *worker) {
    DDS_TrustAuthenticationPlugin *auth = &suiteOf(core)->authentication;
    // Size 0 fits what forwardPrivateSign does in a suite without signing: it writes an empty
    // signature. A negative size is the plug-in's sign of failure; it is logged and handed on
    // unchanged, so callers must test for it before allocating.
    if (auth->get_max_private_signature_size == nullptr) return 0;
    DDS_TrustPluginException ex{};
    const DDS_Long size = auth->get_max_private_signature_size(auth, &ex);
    if (size < 0) {
        report(DDS_LOG_LEVEL_EXCEPTION, worker, "DDS_DomainParticipantTrustPlugins_forwardGetMaxPrivateSignatureSize",
               ZUV_LOG_FAILED_TO_GET_TEMPLATE, "Maximum private signature size.%s%s\n", plugPrefix(ex),
               plugMessage(ex));
    }
    return size;
}

int DDS_DomainParticipantTrustPlugins_forwardPrivateSign(PRESParticipant *core, void *signature, const void *data,
                                                         REDAWorker *worker) {
    DDS_TrustAuthenticationPlugin *auth = &suiteOf(core)->authentication;
    if (auth->private_sign == nullptr) {
        // Zeroing the first four bytes sets the length prefix to 0, which is how an empty
        // signature is recognized by DDS_DomainParticipantTrustPlugins_isEmptySignedValue. The
        // buffer must hold at least those four bytes; anything beyond them is left as it was.
        if (signature != nullptr) std::memset(signature, 0, sizeof(uint32_t));
        return 1;
    }
    DDS_TrustPluginException ex{};
    if (auth->private_sign(auth, signature, data, &ex)) return 1;
    report(DDS_LOG_LEVEL_EXCEPTION, worker, "DDS_DomainParticipantTrustPlugins_forwardPrivateSign",
           ZUV_LOG_FAILURE_TEMPLATE, "sign data with private key.%s%s\n", plugPrefix(ex), plugMessage(ex));
    return 0;
}

int DDS_DomainParticipantTrustPlugins_forwardVerifyPrivateSignature(PRESParticipant *core, const void *signature,
                                                                    const void *data, const void *remote,
                                                                    REDAWorker *worker) {
    // Mirrors the signing side. When neither side can sign, the length is 0 and the check passes;
    // when the peer did sign but this suite cannot verify, the signature is refused and not
    // ignored.
    static const char *const kMethod = "DDS_DomainParticipantTrustPlugins_forwardVerifyPrivateSignature";
    DDS_TrustAuthenticationPlugin *auth = &suiteOf(core)->authentication;
    if (auth->verify_private_signature == nullptr) {
        // A signature nothing can verify is not accepted.
        if (!DDS_DomainParticipantTrustPlugins_isEmptySignedValue(signature)) {
            report(DDS_LOG_LEVEL_EXCEPTION, worker, kMethod, ZUV_LOG_FAILED_TO_VALIDATE_TEMPLATE, "Signature.%s%s\n",
                   " Plugin message: ", "no operation verifies it");
            return 0;
        }
        return 1;
    }
    DDS_TrustPluginException ex{};
    if (auth->verify_private_signature(auth, signature, data, remote, &ex)) return 1;
    report(DDS_LOG_LEVEL_EXCEPTION, worker, kMethod, ZUV_LOG_FAILED_TO_VALIDATE_TEMPLATE, "Signature.%s%s\n",
           plugPrefix(ex), plugMessage(ex));
    return 0;
}

// Works in two steps, from the identity to a subject handle and from there to text. The plug-in's
// codes are translated, so the core can tell a name that is not there yet from a buffer that is
// too small and from a real error.
int32_t DDS_DomainParticipantTrustPlugins_forwardGetSubjectNameString(PRESParticipant *core, char *name, uint32_t *size,
                                                                      void *identity, REDAWorker *worker) {
    DDS_TrustAuthenticationPlugin *auth = &suiteOf(core)->authentication;
    DDS_TrustPluginException ex{};
    DDS_TrustHandle subject = auth->get_subject_name_handle_from_identity_handle(auth, identity, &ex);
    // A peer whose handshake has not finished has no subject yet. That is a normal state, so it
    // gets its own result and no line. A null handle with another code goes on to the text step,
    // whose answer then decides.
    if (subject == nullptr && ex.code == DDS_TRUST_PLUGIN_EXCEPTION_CODE_NO_SUBJECT) {
        return ZUV_RESULT_NOT_YET_AUTHENTICATED;
    }
    // A second record keeps the text step's message apart from anything the first step wrote, so
    // the line below quotes the operation that failed.
    DDS_TrustPluginException textEx{};
    switch (auth->get_subject_name_string_from_subject_name_handle(auth, name, size, subject, &textEx)) {
        case DDS_TRUST_SUBJECT_NAME_OK: return ZUV_RESULT_OK;
        case DDS_TRUST_SUBJECT_NAME_UNSUPPORTED: return ZUV_RESULT_UNSUPPORTED;
        case DDS_TRUST_SUBJECT_NAME_TOO_SMALL: return ZUV_RESULT_TOO_SMALL;
        default:
            report(DDS_LOG_LEVEL_EXCEPTION, worker, "DDS_DomainParticipantTrustPlugins_forwardGetSubjectNameString",
                   ZUV_LOG_FAILED_TO_GET_TEMPLATE, "Subject name string from subject name handle.%s%s\n",
                   plugPrefix(textEx), plugMessage(textEx));
            return ZUV_RESULT_ERROR;
    }
}

int DDS_DomainParticipantTrustPlugins_forwardCheckMatchPermissions(PRESParticipant *core, void *localPermissions,
                                                                   void *remotePermissions, int32_t remoteKind,
                                                                   REDAWorker *worker) {
    // Compares the two permissions handles for one pair of endpoints. A remote kind of 2 asks
    // whether the local data reader may match, and each other value asks the same for the local
    // data writer.
    DDS_TrustAccessControlPlugin *access = &suiteOf(core)->access_control;
    DDS_TrustPluginException ex{};
    const DDS_Boolean allowed =
        remoteKind == 2
            ? access->check_local_datareader_match(access, localPermissions, remotePermissions, nullptr, nullptr, &ex)
            : access->check_local_datawriter_match(access, localPermissions, remotePermissions, nullptr, nullptr, &ex);
    if (allowed) return 1;
    report(DDS_LOG_LEVEL_EXCEPTION, worker, "DDS_DomainParticipantTrustPlugins_forwardCheckMatchPermissions",
           ZUV_LOG_INCOMPATIBLE_QOS_TEMPLATE, "Permissions of local and remote endpoints.%s%s\n", plugPrefix(ex),
           plugMessage(ex));
    return 0;
}

int DDS_DomainParticipantTrustPlugins_forwardSetRemoteParticipantInterceptorState(PRESParticipant *core, void *a,
                                                                                  void *b, const void *message,
                                                                                  REDAWorker *worker) {
    DDS_TrustInterceptorPlugin *crypto = &suiteOf(core)->interceptor;
    const auto *m = static_cast<const DDS_ParticipantGenericMessage *>(message);
    DDS_TrustPluginException ex{};
    // The handles go to the plug-in in the opposite order to this function's parameters, b before
    // a. Both are untyped pointers, so the compiler would not notice if they were swapped back. A
    // null message skips the call and is reported like a plug-in failure, with no message to
    // quote.
    if (m != nullptr && crypto->set_remote_participant_interceptor_state(crypto, b, a, &m->message_data, &ex)) {
        return 1;
    }
    report(DDS_LOG_LEVEL_EXCEPTION, worker,
           "DDS_DomainParticipantTrustPlugins_forwardSetRemoteParticipantInterceptorState",
           ZUV_LOG_FAILED_TO_SET_TEMPLATE, "Remote %s interceptor state.%s%s\n", "DP", plugPrefix(ex), plugMessage(ex));
    return 0;
}

int DDS_DomainParticipantTrustPlugins_forwardGetAuthenticatedRemoteParticipantSecurityState(
    PRESParticipant *core, void **permissions, void **sharedSecret, void **remoteCrypto, void **cryptoTokenMessage,
    void *handshake, void *remoteIdentity, void *localIdentity, const void *remoteParticipantData,
    void *sharedSecretLookup, void *localCrypto, const void *localState, const void *remotePermissionsToken,
    const PRESGuid *remoteGuid, REDAWorker *worker) {
    Marking marking(core, DDS_ACTIVITY_GET_SEC_STATE);
    // Filled by position, so this list must keep the order of the members of Authorization. The
    // handle slots are passed as they are, including whatever earlier calls left in them.
    Authorization a{core,
                    suiteOf(core),
                    pluginsOf(core),
                    permissions,
                    sharedSecret,
                    remoteCrypto,
                    reinterpret_cast<DDS_ParticipantGenericMessage **>(cryptoTokenMessage),
                    handshake,
                    remoteIdentity,
                    localIdentity,
                    remoteParticipantData,
                    sharedSecretLookup,
                    localCrypto,
                    static_cast<const DDS_LocalParticipantTrustState *>(localState),
                    static_cast<const DDS_DataHolder *>(remotePermissionsToken),
                    participantGuid(remoteGuid),
                    worker};
    // The slots themselves must exist before anything is written through them; the handles inside
    // may be null. No credential has been taken yet, so leaving here needs no cleanup.
    if (a.suite == nullptr || permissions == nullptr || sharedSecret == nullptr || remoteCrypto == nullptr ||
        a.cryptoTokens == nullptr) {
        return 0;
    }
    *a.cryptoTokens = nullptr;
    // Tested before the plug-ins are asked for anything, since both the join rule and the handling
    // of unauthenticated peers are read from this state. The helpers after this line therefore
    // work with a state that is present.
    if (a.state == nullptr) {
        refuseWithoutLocalState(a.remote, kAuthorizationMethod, worker);
        return 0;
    }
    DDS_TrustAuthenticationPlugin *auth = &a.suite->authentication;
    DDS_DataHolder credential{};
    DDS_TrustPluginException ex{};
    const bool haveCredential = auth->get_authenticated_peer_credential_token(auth, &credential, handshake, &ex);
    // A missing credential matters only if the join is protected. Then the peer is refused;
    // otherwise the step goes on with a null credential, which makes authorize answer yes without
    // validating permissions.
    if (!haveCredential) {
        if (a.state != nullptr && a.state->is_access_protected) {
            report(DDS_LOG_LEVEL_EXCEPTION, worker, kAuthorizationMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE,
                   "Authenticated peer credential token.%s%s\n", plugPrefix(ex), plugMessage(ex));
            return 0;
        }
        report(DDS_LOG_LEVEL_REMOTE, worker, kAuthorizationMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
               "Authenticated peer credential token. Authorization continues because the enable_join_access_control "
               "Governance Rule is set to FALSE.\n");
    }
    // The right side runs only if authorization succeeded, so a refused peer is never registered
    // with the crypto plug-in and gets no tokens. The result is not returned yet, because the
    // credential has still to go back.
    bool ok = authorize(a, haveCredential ? &credential : nullptr) && registerAndMakeTokens(a);
    if (haveCredential) {
        DDS_TrustPluginException released{};
        // The credential is a local record whose contents belong to the plug-in, so it goes back
        // after success and failure alike. If the plug-in does not take it, the whole step counts
        // as failed, even when the peer was authorized.
        if (!auth->return_authenticated_peer_credential_token(auth, &credential, &released)) {
            const uint32_t *w = &a.remote.hostId;
            report(DDS_LOG_LEVEL_EXCEPTION, worker, kAuthorizationMethod, ZUV_LOG_FAILED_TO_RETURN_TEMPLATE,
                   "Authenticated peer (GUID: 0x%08X,0x%08X,0x%08X) credential token.%s%s\n", w[0], w[1], w[2],
                   plugPrefix(released), plugMessage(released));
            ok = false;
        }
    }
    // Handles the case where the token message was made and only the return of the credential
    // failed. The slot was cleared at the start, so what it holds was taken in this call.
    // Permissions, secret and crypto handle stay in their slots for the core to return.
    if (!ok && *a.cryptoTokens != nullptr) {
        DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_return_sampleI(
            channelOf(core), DDS_TRUST_MESSAGE_KIND_PARTICIPANT_CRYPTO_TOKENS, *a.cryptoTokens, worker);
        *a.cryptoTokens = nullptr;
    }
    return ok ? 1 : 0;
}

// Repeats the join check when a known peer's discovery data changes. The permissions handle is the
// one validated earlier and is not renewed; only the new data is held against it. It needs no
// credential and no handshake.
int DDS_DomainParticipantTrustPlugins_forwardCheckUpdatedRemoteParticipantAccess(
    PRESParticipant *core, void *permissions, const PRESGuid *remoteGuid, const void *localState,
    const void *remoteParticipantData, REDAWorker *worker) {
    static const char *const kMethod = "DDS_DomainParticipantTrustPlugins_forwardCheckUpdatedRemoteParticipantAccess";
    Marking marking(core, DDS_ACTIVITY_GET_SEC_STATE);
    const auto *state = static_cast<const DDS_LocalParticipantTrustState *>(localState);
    const PRESGuid remote = participantGuid(remoteGuid);
    // The same rule as in the first authorization: a missing local state refuses the peer, while a
    // state that says the join is unprotected lets it through with a line. The null test has to
    // come first, since the next test reads the state.
    if (state == nullptr) {
        refuseWithoutLocalState(remote, kMethod, worker);
        return 0;
    }
    if (!state->is_access_protected) {
        report(DDS_LOG_LEVEL_REMOTE, worker, kMethod, ZUV_LOG_VALIDATE_TEMPLATE, "%s", kJoinRuleOff);
        return 1;
    }
    return mayJoin(core, pluginsOf(core), permissions, remoteParticipantData, remote, kMethod, worker) ? 1 : 0;
}

int DDS_DomainParticipantTrustPlugins_forwardGetTopicAttributes(PRESParticipant *core, uint8_t *attributes,
                                                                void *permissions, const char *topicName,
                                                                REDAWorker *worker) {
    Marking marking(core, DDS_ACTIVITY_CHECK_REMOTE_s, "DW");
    DDS_TrustAccessControlPlugin *access = &suiteOf(core)->access_control;
    DDS_TopicTrustAttributes topic{};
    DDS_TrustPluginException ex{};
    // The tests run from left to right, so the plug-in is called only when there is a topic name
    // and somewhere to put the answer. The three causes share one line, which is why a null name
    // is replaced before it is printed.
    if (attributes == nullptr || topicName == nullptr ||
        !access->get_topic_sec_attributes(access, permissions, topicName, &topic, &ex)) {
        report(DDS_LOG_LEVEL_EXCEPTION, worker, "DDS_DomainParticipantTrustPlugins_forwardGetTopicAttributes",
               ZUV_LOG_FAILED_TO_GET_TEMPLATE, "Topic \"%s\" security attributes.\n",
               topicName != nullptr ? topicName : "");
        return 0;
    }
    // The core takes the attributes as a plain array in the order read, write, discovery,
    // liveliness, so the caller must supply at least four bytes. They are written only after the
    // plug-in succeeded; on failure the array keeps its old contents.
    attributes[0] = topic.is_read_protected;
    attributes[1] = topic.is_write_protected;
    attributes[2] = topic.is_discovery_protected;
    attributes[3] = topic.is_liveliness_protected;
    return 1;
}

int DDS_DomainParticipantTrustPlugins_forwardSetRemoteIdentityCredentialToken(PRESParticipant *core,
                                                                              void *remoteIdentity, const void *message,
                                                                              REDAWorker *worker) {
    static const char *const kMethod = "DDS_DomainParticipantTrustPlugins_forwardSetRemoteIdentityCredentialToken";
    Marking marking(core, DDS_ACTIVITY_SET_SEC_STATE);
    DDS_TrustAuthenticationPlugin *auth = &suiteOf(core)->authentication;
    // Receiving counterpart of forwardPopulateIdentityStateSample, with the same rule: a suite
    // that lacks the operation is reported as a configuration failure, because the peer's
    // credential would otherwise be dropped without notice.
    if (auth->set_remote_credential_token == nullptr) {
        report(DDS_LOG_LEVEL_EXCEPTION, worker, kMethod, ZUV_LOG_CONFIG_FAILURE_TEMPLATE, "%s",
               "Trust plugins set_remote_credential_token function is not set");
        return 0;
    }
    const auto *m = static_cast<const DDS_ParticipantGenericMessage *>(message);
    DDS_TrustPluginException ex{};
    // The whole token sequence is passed, not just element 0, and the plug-in ties it to the
    // remote identity.
    if (m != nullptr && auth->set_remote_credential_token(auth, remoteIdentity, &m->message_data, &ex)) return 1;
    // The sender's GUID names the remote participant.
    PRESGuid sender{};
    // The GUID is taken from the message only for the log line, so it is read after the failure.
    // Without a message it stays all zero. The entity word is printed as well, which the other
    // participant lines leave out.
    if (m != nullptr) DDS_GUID_copy_to_pres_guid(&m->message_identity.source_guid, &sender);
    report(DDS_LOG_LEVEL_EXCEPTION, worker, kMethod, ZUV_LOG_FAILED_TO_SET_TEMPLATE,
           "Remote %s (GUID: 0x%08X,0x%08X,0x%08X:0x%08X) credential tokens.%s%s\n", "DP", sender.hostId, sender.appId,
           sender.instanceId, sender.objectId, plugPrefix(ex), plugMessage(ex));
    return 0;
}

// Entries are matched to the members of PRESTrustPluginsForwarder by position, and the slot
// numbers used above count from 0: pre-authentication is 6, authorization 8 and the identity
// credential message 10. Neighbours such as the four return functions at the top have the same
// signature, so two of them swapped would compile without complaint and send handles to the wrong
// plug-in operation. Functions not defined here come from the endpoint and crypto headers.
const PRESTrustPluginsForwarder DDS_DOMAIN_PARTICIPANT_TRUST_PLUGINS_FORWARDER = {
    DDS_DomainParticipantTrustPlugins_forwardReturnIdentityHandle,
    DDS_DomainParticipantTrustPlugins_forwardReturnIdentityToken,
    DDS_DomainParticipantTrustPlugins_forwardReturnPermissionsHandle,
    DDS_DomainParticipantTrustPlugins_forwardReturnPermissionsToken,
    DDS_DomainParticipantTrustPlugins_forwardUnregisterParticipant,
    DDS_DomainParticipantTrustPlugins_forwardLog,
    DDS_DomainParticipantTrustPlugins_forwardGetPreAuthenticatedRemoteParticipantSecurityState,
    DDS_DomainParticipantTrustPlugins_forwardReturnHandshakeHandle,
    DDS_DomainParticipantTrustPlugins_forwardGetAuthenticatedRemoteParticipantSecurityState,
    DDS_DomainParticipantTrustPlugins_forwardCheckUpdatedRemoteParticipantAccess,
    DDS_DomainParticipantTrustPlugins_forwardPopulateIdentityStateSample,
    DDS_DomainParticipantTrustPlugins_forwardReturnSharedSecretHandle,
    DDS_DomainParticipantTrustPlugins_forwardSetLocalParticipantTrustedState,
    DDS_DomainParticipantTrustPlugins_forwardVerifyRemoteParticipantTrustedState,
    DDS_DomainParticipantTrustPlugins_forwardValidateIdentityStatus,
    DDS_DomainParticipantTrustPlugins_forwardGetMaxPrivateSignatureSize,
    DDS_DomainParticipantTrustPlugins_forwardPrivateSign,
    DDS_DomainParticipantTrustPlugins_forwardVerifyPrivateSignature,
    DDS_DomainParticipantTrustPlugins_forwardGetSubjectNameString,
    DDS_DomainParticipantTrustPlugins_forwardGetTopicAttributes,
    DDS_DomainParticipantTrustPlugins_forwardGetEndpointAttributes,
    DDS_DomainParticipantTrustPlugins_forwardReturnEndpointAttributes,
    DDS_DomainParticipantTrustPlugins_forwardPreunregisterDataReader,
    DDS_DomainParticipantTrustPlugins_forwardPreunregisterDataWriter,
    DDS_DomainParticipantTrustPlugins_forwardUnregisterDataReader,
    DDS_DomainParticipantTrustPlugins_forwardUnregisterDataWriter,
    DDS_DomainParticipantTrustPlugins_forwardCheckRemoteDataReader,
    DDS_DomainParticipantTrustPlugins_forwardCheckRemoteDataWriter,
    DDS_DomainParticipantTrustPlugins_forwardBeginHandshakeReply,
    DDS_DomainParticipantTrustPlugins_forwardProcessHandshake,
    DDS_DomainParticipantTrustPlugins_forwardRegisterLocalDataReader,
    DDS_DomainParticipantTrustPlugins_forwardRegisterLocalDataWriter,
    DDS_DomainParticipantTrustPlugins_forwardRegisterMatchedRemoteEndpoint,
    DDS_DomainParticipantTrustPlugins_forwardCheckMatchPermissions,
    DDS_DomainParticipantTrustPlugins_forwardSetRemoteParticipantInterceptorState,
    DDS_DomainParticipantTrustPlugins_forwardSetRemoteDataWriterInterceptorState,
    DDS_DomainParticipantTrustPlugins_forwardSetRemoteDataReaderInterceptorState,
    DDS_DomainParticipantTrustPlugins_forwardAssertLocalEndpointInterceptorState,
    DDS_DomainParticipantTrustPlugins_forwardTransformOutgoingDataWriterSubmessage,
    DDS_DomainParticipantTrustPlugins_forwardTransformOutgoingDataReaderSubmessage,
    DDS_DomainParticipantTrustPlugins_forwardTransformOutgoingRtpsMessage,
    DDS_DomainParticipantTrustPlugins_forwardTransformIncomingRtpsMessage,
    DDS_DomainParticipantTrustPlugins_forwardPreprocessInterceptorSubmsg,
    DDS_DomainParticipantTrustPlugins_forwardTransformIncomingDataWriterSubmessage,
    DDS_DomainParticipantTrustPlugins_forwardTransformIncomingDataReaderSubmessage,
    DDS_DomainParticipantTrustPlugins_forwardGetTransformedOutgoingSerializedSampleSize,
    DDS_DomainParticipantTrustPlugins_forwardTransformOutgoingSerializedData,
    DDS_DomainParticipantTrustPlugins_forwardTransformIncomingSerializedData,
    DDS_DomainParticipantTrustPlugins_forwardSetLocalDataWriterInterceptorState,
    DDS_DomainParticipantTrustPlugins_forwardTransformOutgoingLocalDataWriterInterceptorState,
    DDS_DomainParticipantTrustPlugins_forwardTransformIncomingLocalDataWriterInterceptorState,
    DDS_DomainParticipantTrustPlugins_forwardCreateLocalKeyRevision,
    DDS_DomainParticipantTrustPlugins_forwardSetRemoteKeyRevisionTokens,
    DDS_DomainParticipantTrustPlugins_forwardActivateLocalKeyRevision,
    DDS_DomainParticipantTrustPlugins_forwardRetransformOutgoingSerializedData,
    DDS_DomainParticipantTrustPlugins_forwardRetransformOutgoingSerializedDataFromDurableWriterHistory,
    DDS_DomainParticipantTrustPlugins_forwardSetRemoteIdentityCredentialToken,
};

DDS_Boolean DDS_DomainParticipantTrustPlugins_isEmptySignedValue(const void *value) {
    // Signed values and states start with their 32-bit length.
    if (value == nullptr) return DDS_BOOLEAN_TRUE;
    // The length is copied out with memcpy because the pointer is untyped and may not be aligned
    // for a 32-bit read. Four zero bytes give length 0 and true; a first byte of 0x40 followed by
    // zeros is nonzero in either byte order and gives false. The value must have at least four
    // readable bytes.
    uint32_t length = 0;
    std::memcpy(&length, value, sizeof length);
    return length == 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

}  // extern "C"
