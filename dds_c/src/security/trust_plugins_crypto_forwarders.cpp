// The forwarders that keep the cryptography plug-in in step with the
// core's endpoints: the local endpoint's crypto tokens for a remote one
// (addressed on the volatile-secure channel), the tokens received from
// remote endpoints, a writer's interceptor state moved in and out, and the
// key revisions that let a participant replace its key material.
#include <cstring>

#include "domain/domain_participant_impl.h"
#include "qolvcore/pres_participant.h"
#include "runtime/log_private.h"
#include "security/trust_plugins_channel.h"
#include "security/trust_plugins_crypto_forwarders.h"
#include "security/trust_plugins_forwarding.h"

using namespace qolv::trust;

namespace {

// Bridges the core's untyped handles and messages to the interceptor plug-in's function table.
// Endpoint forwarders turn the message into its token sequence, make one plug-in call and return
// 1, or log the plug-in's exception and return 0. The local-endpoint forwarder first addresses the
// message it is handed, then fills it. A key revision runs in stages: take two message slots,
// create the revision, create its tokens, then settle both slots whatever the outcome. A missing
// operation fails the creation of a revision, but counts as success when setting remote revision
// tokens or activating a revision.
const DDS_DataHolderSeq *tokensOf(const void *message) {
    return message != nullptr ? &static_cast<const DDS_ParticipantGenericMessage *>(message)->message_data : nullptr;
}

// Picked by overload when the caller holds a plain void pointer, as the create and transform
// forwarders do. The result points into the message itself, so what the plug-in writes there lands
// in the caller's message, and the pointer must not outlive it.
DDS_DataHolderSeq *tokensOf(void *message) {
    return message != nullptr ? &static_cast<DDS_ParticipantGenericMessage *>(message)->message_data : nullptr;
}

// A remote endpoint's tokens installed against the local endpoint: the
// plug-in takes the local handle first.
using RemoteTokens = DDS_Boolean (*)(DDS_TrustInterceptorPlugin *, DDS_TrustHandle, DDS_TrustHandle,
                                     const DDS_DataHolderSeq *, DDS_TrustPluginException *);

// What differs between installing a remote writer's and a remote reader's tokens, so that both
// share installRemoteTokens. The instances are static constants inside the two exported
// forwarders.
struct RemoteInstall {
    // The exported function's name, so the log shows the entry point and not the shared helper.
    const char *method;
    const char *label;
    // Must hold three %s, in the order label, plug-in prefix, plug-in message, because
    // installRemoteTokens passes those arguments for each instance.
    const char *format;
    // A pointer to a member of the plug-in's table, not a function: it is resolved against the
    // participant's own plug-in at call time, so one static instance serves every participant.
    RemoteTokens DDS_TrustInterceptorPlugin::*operation;
};

// The core passes remote then local, while the plug-in call below passes local then remote. Both
// are untyped handles, so a swap would compile unnoticed.
int installRemoteTokens(PRESParticipant *core, void *remote, void *local, const void *message, REDAWorker *worker,
                        const RemoteInstall &r) {
    DDS_TrustInterceptorPlugin *crypto = &suiteOf(core)->interceptor;
    DDS_TrustPluginException ex{};
    // The null test comes first, so without a message the plug-in is not called and the call fails
    // with ex still in its initial state.
    if (message != nullptr && (crypto->*r.operation)(crypto, local, remote, tokensOf(message), &ex)) return 1;
    report(DDS_LOG_LEVEL_EXCEPTION, worker, r.method, ZUV_LOG_FAILED_TO_SET_TEMPLATE, r.format, r.label, plugPrefix(ex),
           plugMessage(ex));
    return 0;
}

// The header of a message carrying a local endpoint's tokens to one
// remote endpoint, sent by the local volatile-secure writer.
void addressEndpointTokens(DDS_ParticipantGenericMessage *m, PRESParticipant *core, const PRESGuid &local,
                           const PRESGuid &remote, bool writer) {
    // The destination participant is derived from the remote endpoint's own GUID, so the caller
    // has only the endpoint to supply.
    const PRESGuid destination = participantGuid(&remote);
    DDS_GUID_copy_from_pres_guid(&m->destination_participant_key, &destination);
    PRESGuid source{};
    PRESParticipant_getGuid(core, &source);
    // Only the object id is replaced; the rest of the GUID stays the participant's. The source is
    // thus the volatile-secure writer that sends the message, while source_endpoint_key below
    // names the endpoint whose tokens it carries.
    source.objectId = kVolatileSecureWriterEntity;
    DDS_GUID_copy_from_pres_guid(&m->message_identity.source_guid, &source);
    DDS_GUID_copy_from_pres_guid(&m->destination_endpoint_key, &remote);
    DDS_GUID_copy_from_pres_guid(&m->source_endpoint_key, &local);
    // The channel's class ids are constant texts, never freed with the
    // message.
    m->message_class_id = const_cast<char *>(DDS_DomainParticipantTrustPluginsChannel_classIdOf(
        writer ? DDS_TRUST_MESSAGE_KIND_DATAWRITER_CRYPTO_TOKENS : DDS_TRUST_MESSAGE_KIND_DATAREADER_CRYPTO_TOKENS));
}

// A key-revision message's header: to every participant, from the local
// participant's volatile-secure writer (peers of other processes check
// whose it is).
void addressKeyRevision(DDS_ParticipantGenericMessage *m, PRESParticipant *core) {
    // The value-initialized GUID overwrites whatever key a message passed in by the core still
    // held, so an earlier destination cannot survive.
    m->destination_participant_key = DDS_GUID_t{};
    PRESGuid source{};
    PRESParticipant_getGuid(core, &source);
    source.objectId = kVolatileSecureWriterEntity;
    DDS_GUID_copy_from_pres_guid(&m->message_identity.source_guid, &source);
}

// Gives back null when the channel has no sample, and the caller must check for it. A message that
// is returned already has its header filled in, but its tokens are still to be made.
DDS_ParticipantGenericMessage *newKeyRevisionMessage(PRESParticipant *core, REDAWorker *worker) {
    DDS_ParticipantGenericMessage *m = DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_get_sampleI(
        channelOf(core), DDS_TRUST_MESSAGE_KIND_KEY_REVISION_TOKENS, worker);
    if (m != nullptr) addressKeyRevision(m, core);
    return m;
}

// One message slot of a key revision: the core's message when it passed
// one, else one made here (and given back unless it ends up with tokens).
struct RevisionSlot {
    // Where the core keeps its message pointer. It may be null, in which case a message is still
    // made for the plug-in to fill but is given back afterwards; it may also point at a null
    // pointer, which asks for a new message.
    void **slot;
    // Null until takeRevisionSlot succeeds; settleRevisionSlot relies on that to skip a slot that
    // was never filled.
    DDS_ParticipantGenericMessage *message;
    // Marks who owns the message: true only for one taken from the channel here. A message of the
    // core's is never returned to the pool by this code.
    bool created;
};

// Fills in message and created from slot. A message the core already holds is addressed afresh and
// left marked as not created; otherwise one is taken from the channel. False means the channel
// gave none, and then message stays null and there is nothing to give back.
bool takeRevisionSlot(RevisionSlot &s, PRESParticipant *core, REDAWorker *worker) {
    if (s.slot != nullptr && *s.slot != nullptr) {
        s.message = static_cast<DDS_ParticipantGenericMessage *>(*s.slot);
        addressKeyRevision(s.message, core);
        return true;
    }
    s.message = newKeyRevisionMessage(core, worker);
    s.created = s.message != nullptr;
    return s.created;
}

// Must run once for each slot after createRevision, on failure too, or a message made here would
// never go back to its pool. For example, if a successful revision puts one token in the latest
// message and none in the other, the first is stored through its slot, while the second is
// returned and the core's pointer for it stays null.
void settleRevisionSlot(RevisionSlot &s, bool success, PRESParticipant *core, REDAWorker *worker) {
    if (s.message == nullptr) return;
    // Success alone is not enough: a message without tokens has nothing to send, so it is not
    // handed to the core.
    const bool keep = success && DDS_DataHolderSeq_get_length(&s.message->message_data) > 0;
    // For a message the core passed in, this stores the same pointer again, which changes nothing.
    // For a created one it is the moment ownership moves to the core.
    if (keep && s.slot != nullptr) {
        *s.slot = s.message;
        return;
    }
    if (s.created) {
        DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_return_sampleI(
            channelOf(core), DDS_TRUST_MESSAGE_KIND_KEY_REVISION_TOKENS, s.message, worker);
    }
}

// createRevision logs under the exported forwarder's name, since that is the call the core made.
constexpr const char *kRevisionMethod = "DDS_DomainParticipantTrustPlugins_forwardCreateLocalKeyRevision";

// Bundles the arguments of the exported forwarder that stay fixed during the call, apart from the
// two slots, which createRevision changes.
struct RevisionRequest {
    PRESParticipant *core;
    // Optional output; null means the caller does not want the revision number.
    int32_t *revision;
    // Handed unchanged to the plug-in's token call; creating the revision itself does not use it.
    int32_t count;
    void *localCrypto;
    REDAWorker *worker;
};

// Does the work but no cleanup: on each false return the slots may be untouched, half taken or
// both taken, and the caller settles them. Keep further early returns in that form and do not
// return samples here, or they would go back twice.
bool createRevision(const RevisionRequest &r, RevisionSlot &latest, RevisionSlot &all) {
    DDS_TrustInterceptorPlugin *crypto = &suiteOf(r.core)->interceptor;
    // Both operations are needed, so they are tested together before anything is taken or created.
    // A plug-in with only the first would otherwise make a revision whose tokens could not be
    // produced.
    if (crypto->create_local_key_revision == nullptr || crypto->create_local_key_revision_tokens == nullptr) {
        report(DDS_LOG_LEVEL_EXCEPTION, r.worker, kRevisionMethod, ZUV_LOG_CONFIG_FAILURE_TEMPLATE, "%s",
               "Trust plugins create_local_key_revision function is not set");
        return false;
    }
    // Both messages are secured before the plug-in is asked for a revision, so running out of
    // samples fails the call without having created a revision nobody can be told about.
    if (!takeRevisionSlot(latest, r.core, r.worker)) {
        report(DDS_LOG_LEVEL_EXCEPTION, r.worker, kRevisionMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
               "Sample for the latest key revision.\n");
        return false;
    }
    if (!takeRevisionSlot(all, r.core, r.worker)) {
        report(DDS_LOG_LEVEL_EXCEPTION, r.worker, kRevisionMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
               "Sample for all key revisions.\n");
        return false;
    }
    DDS_Long revision = 0;
    DDS_TrustPluginException ex{};
    if (!crypto->create_local_key_revision(crypto, &revision, r.localCrypto, &ex)) {
        report(DDS_LOG_LEVEL_EXCEPTION, r.worker, kRevisionMethod, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE,
               "Local %s key revision.%s%s.\n", "DP", plugPrefix(ex), plugMessage(ex));
        return false;
    }
    // One call fills both sequences, so the plug-in is given both messages even if the core passed
    // no slot for one of them.
    if (!crypto->create_local_key_revision_tokens(crypto, &latest.message->message_data, &all.message->message_data,
                                                  r.count, r.localCrypto, &ex)) {
        report(DDS_LOG_LEVEL_EXCEPTION, r.worker, kRevisionMethod, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE,
               "Local %s key revision tokens.%s%s.\n", "DP", plugPrefix(ex), plugMessage(ex));
        return false;
    }
    // Written only after the tokens exist as well; on any failure the caller's value is left as it
    // was.
    if (r.revision != nullptr) *r.revision = revision;
    return true;
}

}  // namespace

extern "C" {

int DDS_DomainParticipantTrustPlugins_forwardSetRemoteDataWriterInterceptorState(PRESParticipant *core, void *a,
                                                                                 void *b, const void *message,
                                                                                 REDAWorker *worker) {
    static const RemoteInstall kInstall{"DDS_DomainParticipantTrustPlugins_forwardSetRemoteDataWriterInterceptorState",
                                        "DW", "Remote %s interceptor state.%s%s\n",
                                        &DDS_TrustInterceptorPlugin::set_remote_datawriter_interceptor_state};
    return installRemoteTokens(core, a, b, message, worker, kInstall);
}

int DDS_DomainParticipantTrustPlugins_forwardSetRemoteDataReaderInterceptorState(PRESParticipant *core, void *a,
                                                                                 void *b, const void *message,
                                                                                 REDAWorker *worker) {
    static const RemoteInstall kInstall{"DDS_DomainParticipantTrustPlugins_forwardSetRemoteDataReaderInterceptorState",
                                        "DR", "Remote %s interceptor state.%s%s.\n",
                                        &DDS_TrustInterceptorPlugin::set_remote_datareader_interceptor_state};
    return installRemoteTokens(core, a, b, message, worker, kInstall);
}

int DDS_DomainParticipantTrustPlugins_forwardAssertLocalEndpointInterceptorState(PRESParticipant *core, void *message,
                                                                                 void *localCrypto, void *remoteCrypto,
                                                                                 const PRESGuid *localGuid,
                                                                                 const PRESGuid *remoteGuid,
                                                                                 REDAWorker *worker) {
    // Shared by both failure reports below, the one for refused arguments and the one for a
    // plug-in error.
    static const char *const kMethod = "DDS_DomainParticipantTrustPlugins_forwardAssertLocalEndpointInterceptorState";
    auto *m = static_cast<DDS_ParticipantGenericMessage *>(message);
    // A null GUID is mapped to the neither type, so the single check further down covers it and
    // localGuid is not dereferenced after that check unless it is set.
    const DDS_Long type = localGuid != nullptr
                              ? DDS_DomainParticipantTrustPlugins_getEndpointTypeFromOid(localGuid->objectId)
                              : DDS_TRUST_ENDPOINT_NEITHER;
    const bool writer = type == DDS_TRUST_ENDPOINT_WRITER;
    const char *operation =
        writer ? "create_local_datawriter_interceptor_state" : "create_local_datareader_interceptor_state";
    // Only a reader or a writer has endpoint tokens: anything else would
    // be sent a reader's.
    if (m == nullptr || remoteGuid == nullptr || type == DDS_TRUST_ENDPOINT_NEITHER) {
        report(DDS_LOG_LEVEL_EXCEPTION, worker, kMethod, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE,
               "Local interceptor state function: %s.%s%s\n", operation, "", "");
        return 0;
    }
    // Done before the length test, so a message that already carries tokens is still readdressed
    // to this remote endpoint.
    addressEndpointTokens(m, core, *localGuid, *remoteGuid, writer);
    // Tokens already present are kept and the plug-in is not asked again. With a length of 1, say,
    // the call only rewrites the header and returns 1; with 0 it goes on to create the tokens.
    if (DDS_DataHolderSeq_get_length(&m->message_data) > 0) return 1;
    DDS_TrustInterceptorPlugin *crypto = &suiteOf(core)->interceptor;
    DDS_TrustPluginException ex{};
    const DDS_Boolean made = writer ? crypto->create_local_datawriter_interceptor_state(crypto, &m->message_data,
                                                                                        localCrypto, remoteCrypto, &ex)
                                    : crypto->create_local_datareader_interceptor_state(crypto, &m->message_data,
                                                                                        localCrypto, remoteCrypto, &ex);
    if (made) return 1;
    report(DDS_LOG_LEVEL_EXCEPTION, worker, kMethod, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE,
           "Local interceptor state function: %s.%s%s\n", operation, plugPrefix(ex), plugMessage(ex));
    return 0;
}

// Takes the message as const, so the plug-in gets a read-only token sequence, unlike the two
// transform forwarders that follow.
int DDS_DomainParticipantTrustPlugins_forwardSetLocalDataWriterInterceptorState(PRESParticipant *core, void *a,
                                                                                const void *message,
                                                                                REDAWorker *worker) {
    DDS_TrustInterceptorPlugin *crypto = &suiteOf(core)->interceptor;
    DDS_TrustPluginException ex{};
    if (message != nullptr && crypto->set_local_datawriter_interceptor_state(crypto, a, tokensOf(message), &ex)) {
        return 1;
    }
    report(DDS_LOG_LEVEL_EXCEPTION, worker,
           "DDS_DomainParticipantTrustPlugins_forwardSetLocalDataWriterInterceptorState",
           ZUV_LOG_FAILED_TO_SET_TEMPLATE, "Local %s interceptor state.%s%s.\n", "DW", plugPrefix(ex), plugMessage(ex));
    return 0;
}

// The message is writable here: the plug-in receives its token sequence in place, and no separate
// output exists. After a failure, do not assume that the sequence is unchanged.
int DDS_DomainParticipantTrustPlugins_forwardTransformOutgoingLocalDataWriterInterceptorState(PRESParticipant *core,
                                                                                              void *a, void *message,
                                                                                              void *c,
                                                                                              REDAWorker *worker) {
    DDS_TrustInterceptorPlugin *crypto = &suiteOf(core)->interceptor;
    DDS_TrustPluginException ex{};
    if (message != nullptr &&
        crypto->transform_outgoing_local_datawriter_interceptor_state(crypto, a, tokensOf(message), c, worker, &ex)) {
        return 1;
    }
    report(DDS_LOG_LEVEL_EXCEPTION, worker,
           "DDS_DomainParticipantTrustPlugins_forwardTransformOutgoingLocalDataWriterInterceptorState",
           ZUV_LOG_FAILED_TO_TRANSFORM_TEMPLATE, "Outgoing local %s interceptor state.%s%s\n", "DW", plugPrefix(ex),
           plugMessage(ex));
    return 0;
}

// Mirrors the outgoing forwarder with the same arguments and the same in-place use of the message,
// but calls the plug-in's incoming operation.
int DDS_DomainParticipantTrustPlugins_forwardTransformIncomingLocalDataWriterInterceptorState(PRESParticipant *core,
                                                                                              void *a, void *message,
                                                                                              void *c,
                                                                                              REDAWorker *worker) {
    DDS_TrustInterceptorPlugin *crypto = &suiteOf(core)->interceptor;
    DDS_TrustPluginException ex{};
    if (message != nullptr &&
        crypto->transform_incoming_local_datawriter_interceptor_state(crypto, a, tokensOf(message), c, worker, &ex)) {
        return 1;
    }
    report(DDS_LOG_LEVEL_EXCEPTION, worker,
           "DDS_DomainParticipantTrustPlugins_forwardTransformIncomingLocalDataWriterInterceptorState",
           ZUV_LOG_FAILED_TO_TRANSFORM_TEMPLATE, "Incoming local %s interceptor state.%s%s\n", "DW", plugPrefix(ex),
           plugMessage(ex));
    return 0;
}

int DDS_DomainParticipantTrustPlugins_forwardCreateLocalKeyRevision(PRESParticipant *core, int32_t *revision,
                                                                    void **latestMessage, void **allRevisionsMessage,
                                                                    int32_t count, void *localCrypto,
                                                                    REDAWorker *worker) {
    // Declared first, so it is destroyed last and the activity mark spans the settling of both
    // slots as well as the plug-in calls.
    Marking marking(core, DDS_ACTIVITY_GET_SEC_STATE);
    RevisionSlot latest{latestMessage, nullptr, false};
    RevisionSlot all{allRevisionsMessage, nullptr, false};
    const bool ok = createRevision(RevisionRequest{core, revision, count, localCrypto, worker}, latest, all);
    // Both slots are settled with the same result, so a failure on the second one also withdraws a
    // message already made for the first.
    settleRevisionSlot(latest, ok, core, worker);
    settleRevisionSlot(all, ok, core, worker);
    return ok ? 1 : 0;
}

int DDS_DomainParticipantTrustPlugins_forwardSetRemoteKeyRevisionTokens(PRESParticipant *core, void *remoteCrypto,
                                                                        const void *message, REDAWorker *worker) {
    DDS_TrustInterceptorPlugin *crypto = &suiteOf(core)->interceptor;
    // An absent operation is accepted as success, even with a null message, and no activity is
    // marked. Creating a local revision is stricter and fails when its operations are absent.
    if (crypto->set_remote_key_revision_tokens == nullptr) return 1;
    Marking marking(core, DDS_ACTIVITY_SET_SEC_STATE);
    DDS_TrustPluginException ex{};
    // The plug-in is given a null local handle; only the remote one is passed on.
    if (message != nullptr &&
        crypto->set_remote_key_revision_tokens(crypto, nullptr, remoteCrypto, tokensOf(message), &ex)) {
        return 1;
    }
    // The sender's GUID names the remote participant.
    PRESGuid sender{};
    // The report must also work without a message; the sender then stays zero and prints as
    // 0x00000000 in all four fields.
    if (message != nullptr) {
        DDS_GUID_copy_to_pres_guid(
            &static_cast<const DDS_ParticipantGenericMessage *>(message)->message_identity.source_guid, &sender);
    }
    report(DDS_LOG_LEVEL_EXCEPTION, worker, "DDS_DomainParticipantTrustPlugins_forwardSetRemoteKeyRevisionTokens",
           ZUV_LOG_FAILED_TO_SET_TEMPLATE, "Remote %s (GUID: 0x%08X,0x%08X,0x%08X:0x%08X) key revision tokens.%s%s\n",
           "DP", sender.hostId, sender.appId, sender.instanceId, sender.objectId, plugPrefix(ex), plugMessage(ex));
    return 0;
}

int DDS_DomainParticipantTrustPlugins_forwardActivateLocalKeyRevision(PRESParticipant *core, void *localCrypto,
                                                                      int32_t revision, REDAWorker *worker) {
    DDS_TrustInterceptorPlugin *crypto = &suiteOf(core)->interceptor;
    // As with remote revision tokens, a plug-in without this operation has nothing to activate,
    // and the core is told the call succeeded.
    if (crypto->activate_local_key_revision == nullptr) return 1;
    Marking marking(core, DDS_ACTIVITY_ACTIVATE_SEC_STATE);
    DDS_TrustPluginException ex{};
    if (crypto->activate_local_key_revision(crypto, localCrypto, revision, &ex)) return 1;
    report(DDS_LOG_LEVEL_EXCEPTION, worker, "DDS_DomainParticipantTrustPlugins_forwardActivateLocalKeyRevision",
           ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "Local %s key revision.%s%s.\n", "DP", plugPrefix(ex), plugMessage(ex));
    return 0;
}

}  // extern "C"
