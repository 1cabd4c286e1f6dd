// The forwarders that keep the plug-ins in step with the core's local and
// remote endpoints: a local endpoint's security attributes (asked for and
// handed back), whether a remote reader or writer may access its topic,
// and the cryptographic registration and unregistration of local and
// matched remote endpoints.
#include <cstring>

#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "dds_c/dds_c_subscription_builtin_topic_data.h"
#include "domain/domain_participant_impl.h"
#include "qolvcore/disc_builtin.h"
#include "runtime/log_private.h"
#include "security/trust_plugins_attributes.h"
#include "security/trust_plugins_endpoint_forwarders.h"
#include "security/trust_plugins_forwarding.h"

using namespace qolv::trust;

namespace {

// The writer type gives "DW"; all other values, DDS_TRUST_ENDPOINT_NEITHER included, give "DR".
const char *labelOf(DDS_Long type) { return type == DDS_TRUST_ENDPOINT_WRITER ? "DW" : "DR"; }

// One interceptor release of an endpoint's crypto handle.
using EndpointRelease = DDS_Boolean (*)(DDS_TrustInterceptorPlugin *, DDS_TrustHandle, DDS_TrustPluginException *);

// Shared by the four release forwarders. operation points to a member of the interceptor table, so
// interceptor->*operation reads that function pointer, and the call passes the table itself as
// first argument. Returns 1 when the plug-in released the handle or has no such operation, 0 after
// a reported failure.
int releaseEndpoint(PRESParticipant *core, void *crypto, REDAWorker *worker, const char *method,
                    EndpointRelease DDS_TrustInterceptorPlugin::*operation, const char *label) {
    DDS_TrustInterceptorPlugin *interceptor = &suiteOf(core)->interceptor;
    // The pre-unregistrations are optional: without one there is nothing
    // to do.
    if (interceptor->*operation == nullptr) return 1;
    // Starts empty, so a plug-in that fails without filling it in still leaves plugPrefix and
    // plugMessage something defined to read.
    DDS_TrustPluginException ex{};
    if ((interceptor->*operation)(interceptor, crypto, &ex)) return 1;
    report(DDS_LOG_LEVEL_EXCEPTION, worker, method, ZUV_LOG_FAILED_TO_UNREGISTER_TEMPLATE, "%s.%s%s\n", label,
           plugPrefix(ex), plugMessage(ex));
    return 0;
}

// The four protection octets of a topic, asked with the local
// participant's permissions.
bool topicProtection(PRESParticipant *core, const char *topicName, DDS_TopicTrustAttributes *topic) {
    DDS_DomainParticipantTrustPlugins *plugins = pluginsOf(core);
    DDS_TrustAccessControlPlugin *access = &plugins->suite->access_control;
    DDS_TrustPluginException ex{};
    // A null name ends the test before the plug-in is called and counts as a failure. Otherwise
    // the core's name is translated first, so "DISCPublication" is asked about as
    // "DCPSPublication". The content of topic counts only when this returns true.
    return topicName != nullptr && access->get_topic_sec_attributes(
                                       access, plugins->local.permissions,
                                       DDS_DomainParticipantTrustPlugins_getExternalTopicName(topicName), topic, &ex);
}

// What a remote-endpoint check needs of its kind.
struct RemoteCheck {
    // The three strings are filled by position, so a swap would compile and show up only as
    // muddled log lines.
    const char *method;
    const char *label;
    // Logged when the discovery data cannot be converted. The plug-in has not been asked by then,
    // so it has no message to offer.
    const char *conversionFailure;
};

// A remote reader's access to its topic: only a read-protected topic asks
// access control, with the reader's discovery data.
bool readerMayAccess(PRESParticipant *core, void *remotePermissions, const DISCSubscriptionDiscoveryData *reader,
                     REDAWorker *worker, const RemoteCheck &c) {
    DDS_DomainParticipantTrustPlugins *plugins = pluginsOf(core);
    DDS_SubscriptionBuiltinTopicData data;
    // Nothing has been taken from the pool yet, so a failed initialisation may leave without the
    // clean-up at the end.
    if (!DDS_SubscriptionBuiltinTopicData_initialize(&data)) return false;
    // Stays false unless the plug-in agrees, so a failed conversion refuses the reader.
    bool allowed = false;
    // The plug-in takes the public topic data, not the core's discovery record. The conversion
    // works with the participant's subscription pool, and the buffers go back to that same pool
    // below.
    if (!DDS_SubscriptionBuiltinTopicDataTransformI(&data, reader, plugins->subscription_pool, DDS_BOOLEAN_TRUE)) {
        report(DDS_LOG_LEVEL_EXCEPTION, worker, c.method, ZUV_LOG_FAILED_TO_TRANSFORM_TEMPLATE, "%s",
               c.conversionFailure);
    } else {
        DDS_TrustAccessControlPlugin *access = &plugins->suite->access_control;
        DDS_TrustPluginException ex{};
        // The remote side's permissions are judged here, whereas the topic's protection was looked
        // up with the local ones. Any non-zero answer counts as allowed.
        allowed = access->check_remote_datareader(access, remotePermissions,
                                                  DDS_DomainParticipant_get_domain_id(participantOf(core)), &data,
                                                  nullptr, &ex) != DDS_BOOLEAN_FALSE;
        if (!allowed) {
            report(DDS_LOG_LEVEL_EXCEPTION, worker, c.method, ZUV_LOG_CONFIG_FAILURE_TEMPLATE,
                   "Invalid remote %s configuration.%s%s\n", c.label, plugPrefix(ex), plugMessage(ex));
        }
    }
    // Also reached after a refusal or a failed conversion. The pool's buffers are returned first,
    // while data still refers to them, and only then is data finalised.
    DDS_SubscriptionBuiltinTopicDataTransform_returnBuffers(
        &data, static_cast<DDS_SubscriptionBuiltinTopicDataPool *>(plugins->subscription_pool), DDS_BOOLEAN_TRUE);
    DDS_SubscriptionBuiltinTopicData_finalize(&data);
    return allowed;
}

// The writer's counterpart of readerMayAccess, with the publication types and pool. The order is
// the same: initialise, convert, ask, return the buffers, finalise. A failure before the plug-in's
// answer refuses the writer.
bool writerMayAccess(PRESParticipant *core, void *remotePermissions, const DISCPublicationDiscoveryData *writer,
                     REDAWorker *worker, const RemoteCheck &c) {
    DDS_DomainParticipantTrustPlugins *plugins = pluginsOf(core);
    DDS_PublicationBuiltinTopicData data;
    if (!DDS_PublicationBuiltinTopicData_initialize(&data)) return false;
    bool allowed = false;
    // Uses publication_pool, so the return below has to name that pool too; the subscription pool
    // is of another type.
    if (!DDS_PublicationBuiltinTopicDataTransformI(&data, writer, plugins->publication_pool, DDS_BOOLEAN_TRUE)) {
        report(DDS_LOG_LEVEL_EXCEPTION, worker, c.method, ZUV_LOG_FAILED_TO_TRANSFORM_TEMPLATE, "%s",
               c.conversionFailure);
    } else {
        DDS_TrustAccessControlPlugin *access = &plugins->suite->access_control;
        DDS_TrustPluginException ex{};
        allowed = access->check_remote_datawriter(access, remotePermissions,
                                                  DDS_DomainParticipant_get_domain_id(participantOf(core)), &data,
                                                  &ex) != DDS_BOOLEAN_FALSE;
        if (!allowed) {
            report(DDS_LOG_LEVEL_EXCEPTION, worker, c.method, ZUV_LOG_CONFIG_FAILURE_TEMPLATE,
                   "Invalid remote %s configuration.%s%s\n", c.label, plugPrefix(ex), plugMessage(ex));
        }
    }
    DDS_PublicationBuiltinTopicDataTransform_returnBuffers(
        &data, static_cast<DDS_PublicationBuiltinTopicDataPool *>(plugins->publication_pool), DDS_BOOLEAN_TRUE);
    DDS_PublicationBuiltinTopicData_finalize(&data);
    return allowed;
}

// What a local registration works on, passed down as one record.
struct LocalRegistration {
    // The record is filled by position in both local registration forwarders, so a field added or
    // moved here must be added or moved there as well.
    PRESParticipant *core;
    // Output for the masks. It may be null, which costs the caller the masks but not the handle.
    PRESEndpointTrustAlgorithmInfo *algorithms;
    void *participantCrypto;
    // May be null; the plug-in then gets an empty sequence.
    const PRESSequenceProperty *properties;
    const PRESEndpointSecurityAttributes *attributes;
    // Chooses the plug-in operation and the label. The two callers pass DDS_TRUST_ENDPOINT_READER
    // or DDS_TRUST_ENDPOINT_WRITER.
    DDS_Long type;
    const PRESGuid *guid;
    REDAWorker *worker;
};

// Converts the core's properties, attributes and GUID to the public types, registers the endpoint
// with the interceptor, then converts the algorithm masks back. Returns the plug-in's handle, or
// null when the attributes cannot be converted or the plug-in gives no handle.
void *registerLocalEndpoint(const LocalRegistration &r) {
    static const char *const kMethod = "DDS_DomainParticipantTrustPlugins_forwardRegisterLocalEndpoint";
    // Both masks start with all bits set. If the plug-in leaves them alone, all ones is what gets
    // converted for the core.
    DDS_EndpointTrustAlgorithmInfo algorithms{0xFFFFFFFFu, 0xFFFFFFFFu};
    // A named object, so it lives until the function returns and spans the plug-in call; an
    // unnamed temporary would end on this line.
    Marking marking(r.core, DDS_ACTIVITY_REGISTER_s, labelOf(r.type));
    DDS_PropertySeq properties;
    // Either branch leaves a usable sequence, since the plug-in is always handed its address. The
    // no-copy form relies on the core's properties, which must stay in place until the plug-in
    // call is over.
    if (r.properties != nullptr) {
        DDS_PropertySeq_from_presentation_sequence_no_copy(&properties, r.properties);
    } else {
        DDS_PropertySeq_initialize(&properties);
    }
    DDS_EndpointTrustAttributes attributes;
    // Done before registration, so a failure here leaves no handle behind that would need
    // unregistering.
    if (!DDS_EndpointTrustAttributes_fromSecAttributes(&attributes, r.attributes)) {
        report(DDS_LOG_LEVEL_EXCEPTION, r.worker, kMethod, ZUV_LOG_FAILED_TO_TRANSFORM_TEMPLATE, "%s",
               "EndpointSecurityAttributes from presentation.\n");
        return nullptr;
    }
    // A null guid is replaced by a value-initialised one, so the plug-in receives a valid address
    // in both cases.
    const DDS_GUID_t guid = publicGuid(r.guid != nullptr ? *r.guid : PRESGuid{});
    DDS_TrustInterceptorPlugin *interceptor = &suiteOf(r.core)->interceptor;
    DDS_TrustPluginException ex{};
    void *handle = r.type == DDS_TRUST_ENDPOINT_READER
                       ? interceptor->register_local_datareader(interceptor, &algorithms, r.participantCrypto,
                                                                &properties, &attributes, &guid, &ex)
                       : interceptor->register_local_datawriter(interceptor, &algorithms, r.participantCrypto,
                                                                &properties, &attributes, &guid, &ex);
    // Null is the sign of failure, for this function's caller as well; the plug-in's reason goes
    // to the log.
    if (handle == nullptr) {
        report(DDS_LOG_LEVEL_EXCEPTION, r.worker, kMethod, ZUV_LOG_FAILED_TO_REGISTER_TEMPLATE, "%s.%s%s\n",
               labelOf(r.type), plugPrefix(ex), plugMessage(ex));
        return nullptr;
    }
    if (r.algorithms == nullptr) {
        // The handle is registered all the same; only the masks are lost.
        report(DDS_LOG_LEVEL_EXCEPTION, r.worker, kMethod, ZUV_LOG_FAILED_TO_TRANSFORM_TEMPLATE, "%s",
               "Trust interceptor algorithm info to presentation.\n");
        return handle;
    }
    // Reached only with a registered handle, so r.algorithms is untouched whenever this function
    // returns null.
    DDS_EndpointTrustInterceptorAlgorithmInfo_toPres(r.algorithms, &algorithms);
    return handle;
}

// The topic's protection; a topic whose attributes cannot be had is
// reported under the forwarder's name.
bool topicProtectionOrReport(PRESParticipant *core, const char *topicName, REDAWorker *worker, const char *method,
                             DDS_TopicTrustAttributes *topic) {
    if (topicProtection(core, topicName, topic)) return true;
    // A null name is printed as an empty string, because %s must not be given a null pointer.
    report(DDS_LOG_LEVEL_EXCEPTION, worker, method, ZUV_LOG_FAILED_TO_GET_TEMPLATE,
           "Topic \"%s\" security attributes.\n", topicName != nullptr ? topicName : "");
    return false;
}

}  // namespace

extern "C" {

// Looks up a local endpoint's protection and hands it to the core in the core's own form. The
// inputs are checked and the algorithm info converted before the plug-in is asked, so those
// failures have nothing to give back. Returns 1 with attributes filled, or 0 after a report.
int DDS_DomainParticipantTrustPlugins_forwardGetEndpointAttributes(PRESParticipant *core,
                                                                   PRESEndpointSecurityAttributes *attributes,
                                                                   const DISCParticipantTrustAlgorithmInfo *algorithms,
                                                                   void *permissions, const char *topicName,
                                                                   uint32_t objectId, REDAWorker *worker) {
    static const char *const kMethod = "DDS_DomainParticipantTrustPlugins_forwardGetEndpointAttributes";
    // The lookup below derives the kind from the same objectId, so type also names the operation
    // that has to take the record back.
    const DDS_Long type = DDS_DomainParticipantTrustPlugins_getEndpointTypeFromOid(objectId);
    Marking marking(core, DDS_ACTIVITY_GET_ENDPOINT_ATTRIBUTES);
    // Neither a reader nor a writer: no lookup, so nothing is handed out
    // that would come back under the other kind.
    if (type == DDS_TRUST_ENDPOINT_NEITHER || attributes == nullptr) {
        report(DDS_LOG_LEVEL_EXCEPTION, worker, kMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s security attributes.\n",
               labelOf(type));
        return 0;
    }
    DDS_ParticipantTrustInterceptorAlgorithmInfo cipher{};
    if (!DDS_ParticipantTrustInterceptorAlgorithmInfo_fromPresentation(&cipher, algorithms)) {
        report(DDS_LOG_LEVEL_EXCEPTION, worker, kMethod, ZUV_LOG_FAILED_TO_CONVERT_TYPE_TEMPLATE, "%s",
               "Trust interceptor algorithm info from presentation.");
        return 0;
    }
    DDS_EndpointTrustAttributes plugin;
    // Cleared before the property sequence is initialised; the other way round, the memset would
    // wipe the initialised sequence.
    std::memset(static_cast<void *>(&plugin), 0, sizeof plugin);
    DDS_PropertySeq_initialize(&plugin.properties);
    // When this fails nothing is owed to the plug-in: either it gave no record, or
    // endpointAttributes has already returned the rejected one. A null topicName fails without a
    // log line of its own, so the report below is then the only trace.
    if (!DDS_DomainParticipantTrustPlugins_getEndpointSecAttributes(pluginsOf(core), &plugin, &cipher, permissions,
                                                                    topicName, objectId, worker)) {
        report(DDS_LOG_LEVEL_EXCEPTION, worker, kMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s security attributes.\n",
               labelOf(type));
        return 0;
    }
    // On success the plug-in's record is not given back here; that is left to
    // forwardReturnEndpointAttributes.
    if (DDS_EndpointTrustAttributes_toSecAttributes(attributes, &plugin)) return 1;
    report(DDS_LOG_LEVEL_EXCEPTION, worker, kMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s security attributes.\n",
           labelOf(type));
    DDS_TrustPluginException ex{};
    // The core gets no result, so the record goes back now, through the operation of the kind it
    // was fetched with. A failure here is logged, but the answer is 0 either way.
    if (!DDS_DomainParticipantTrustPlugins_returnEndpointSecAttributes(pluginsOf(core), &plugin, type, &ex)) {
        report(DDS_LOG_LEVEL_EXCEPTION, worker, kMethod, ZUV_LOG_FAILED_TO_RETURN_TEMPLATE,
               "%s security attributes.%s%s\n", labelOf(type), plugPrefix(ex), plugMessage(ex));
    }
    DDS_EndpointTrustAttributes_finalize(attributes);
    return 0;
}

// Takes back what forwardGetEndpointAttributes handed out. type must be the kind the attributes
// were fetched for, since readers and writers have separate return operations in the plug-in.
int DDS_DomainParticipantTrustPlugins_forwardReturnEndpointAttributes(PRESParticipant *core,
                                                                      PRESEndpointSecurityAttributes *attributes,
                                                                      int32_t type, REDAWorker *worker) {
    Marking marking(core, DDS_ACTIVITY_GET_ENDPOINT_ATTRIBUTES);
    return DDS_DomainParticipant_returnEndpointSecAttributes(participantOf(core), attributes, type, worker) ? 1 : 0;
}

// A plug-in without this operation makes the call succeed with nothing done, so a 1 does not prove
// that the plug-in was called.
int DDS_DomainParticipantTrustPlugins_forwardPreunregisterDataReader(PRESParticipant *core, void *crypto,
                                                                     REDAWorker *worker) {
    return releaseEndpoint(core, crypto, worker, "DDS_DomainParticipantTrustPlugins_forwardPreunregisterDataReader",
                           &DDS_TrustInterceptorPlugin::preunregister_datareader, "DR");
}

// Differs from the reader's version only in the table entry and the log texts. Entry and label
// must name the same kind, as releaseEndpoint cannot compare them.
int DDS_DomainParticipantTrustPlugins_forwardPreunregisterDataWriter(PRESParticipant *core, void *crypto,
                                                                     REDAWorker *worker) {
    return releaseEndpoint(core, crypto, worker, "DDS_DomainParticipantTrustPlugins_forwardPreunregisterDataWriter",
                           &DDS_TrustInterceptorPlugin::preunregister_datawriter, "DW");
}

// The handle goes to the plug-in as it came; a null one is not filtered out here.
int DDS_DomainParticipantTrustPlugins_forwardUnregisterDataReader(PRESParticipant *core, void *crypto,
                                                                  REDAWorker *worker) {
    return releaseEndpoint(core, crypto, worker, "DDS_DomainParticipantTrustPlugins_forwardUnregisterDataReader",
                           &DDS_TrustInterceptorPlugin::unregister_datareader, "DR");
}

// A 0 means the plug-in reported failure, and its message has been logged under this method's
// name.
int DDS_DomainParticipantTrustPlugins_forwardUnregisterDataWriter(PRESParticipant *core, void *crypto,
                                                                  REDAWorker *worker) {
    return releaseEndpoint(core, crypto, worker, "DDS_DomainParticipantTrustPlugins_forwardUnregisterDataWriter",
                           &DDS_TrustInterceptorPlugin::unregister_datawriter, "DW");
}

// Works in two stages: the topic's protection is read with the local participant's permissions,
// and only for a read-protected topic does the plug-in judge the reader by remotePermissions.
// Returns 1 to accept and 0 to refuse.
int DDS_DomainParticipantTrustPlugins_forwardCheckRemoteDataReader(PRESParticipant *core, void *remotePermissions,
                                                                   const DISCSubscriptionDiscoveryData *reader,
                                                                   REDAWorker *worker) {
    static const RemoteCheck kCheck{"DDS_DomainParticipantTrustPlugins_forwardCheckRemoteDataReader", "DR",
                                    "disc subscriptionData to dds subscriptionData.\n"};
    Marking marking(core, DDS_ACTIVITY_CHECK_REMOTE_s, "DR");
    // A missing record or parameter block yields a null name, which the next check refuses, so
    // reader is known to be non-null when readerMayAccess converts it.
    const char *topicName =
        reader != nullptr && reader->parameters != nullptr ? reader->parameters->topicName : nullptr;
    DDS_TopicTrustAttributes topic{};
    // Protection that cannot be determined refuses the reader; taking it for unprotected would
    // skip the access check.
    if (!topicProtectionOrReport(core, topicName, worker, kCheck.method, &topic)) return 0;
    if (!topic.is_read_protected) return 1;
    return readerMayAccess(core, remotePermissions, reader, worker, kCheck) ? 1 : 0;
}

// Runs the same two stages, but decides on is_write_protected. A topic with write protection 1 and
// read protection 0 leads to the plug-in; the opposite pair returns 1 at once.
int DDS_DomainParticipantTrustPlugins_forwardCheckRemoteDataWriter(PRESParticipant *core, void *remotePermissions,
                                                                   const DISCPublicationDiscoveryData *writer,
                                                                   REDAWorker *worker) {
    static const RemoteCheck kCheck{"DDS_DomainParticipantTrustPlugins_forwardCheckRemoteDataWriter", "DW",
                                    "disc PublicationBuiltinTopicData to dds PublicationBuiltinTopicData.\n"};
    Marking marking(core, DDS_ACTIVITY_CHECK_REMOTE_s, "DW");
    const char *topicName =
        writer != nullptr && writer->parameters != nullptr ? writer->parameters->topicName : nullptr;
    DDS_TopicTrustAttributes topic{};
    if (!topicProtectionOrReport(core, topicName, worker, kCheck.method, &topic)) return 0;
    if (!topic.is_write_protected) return 1;
    return writerMayAccess(core, remotePermissions, writer, worker, kCheck) ? 1 : 0;
}

// The record's fields follow the order of LocalRegistration, and the type constant is what makes
// this a reader registration.
void *DDS_DomainParticipantTrustPlugins_forwardRegisterLocalDataReader(PRESParticipant *core,
                                                                       PRESEndpointTrustAlgorithmInfo *algorithms,
                                                                       void *participantCrypto,
                                                                       const PRESSequenceProperty *properties,
                                                                       const PRESEndpointSecurityAttributes *attributes,
                                                                       const PRESGuid *guid, REDAWorker *worker) {
    return registerLocalEndpoint(LocalRegistration{core, algorithms, participantCrypto, properties, attributes,
                                                   DDS_TRUST_ENDPOINT_READER, guid, worker});
}

// Takes the reader's path with the writer type, so registerLocalEndpoint calls
// register_local_datawriter and reports as "DW".
void *DDS_DomainParticipantTrustPlugins_forwardRegisterLocalDataWriter(PRESParticipant *core,
                                                                       PRESEndpointTrustAlgorithmInfo *algorithms,
                                                                       void *participantCrypto,
                                                                       const PRESSequenceProperty *properties,
                                                                       const PRESEndpointSecurityAttributes *attributes,
                                                                       const PRESGuid *guid, REDAWorker *worker) {
    return registerLocalEndpoint(LocalRegistration{core, algorithms, participantCrypto, properties, attributes,
                                                   DDS_TRUST_ENDPOINT_WRITER, guid, worker});
}

// Registers the remote side of a match and returns its handle, or null after a report. The local
// endpoint is of the opposite kind: a remote writer is registered against a local reader's handle.
void *DDS_DomainParticipantTrustPlugins_forwardRegisterMatchedRemoteEndpoint(PRESParticipant *core,
                                                                             void *localEndpointCrypto,
                                                                             void *remoteParticipantCrypto,
                                                                             void *sharedSecret, int32_t remoteKind,
                                                                             REDAWorker *worker) {
    DDS_TrustInterceptorPlugin *interceptor = &suiteOf(core)->interceptor;
    // A remoteKind other than DDS_TRUST_ENDPOINT_WRITER is taken for a reader, so the caller has
    // to pass a real kind.
    const bool writer = remoteKind == DDS_TRUST_ENDPOINT_WRITER;
    DDS_TrustPluginException ex{};
    void *handle = writer ? interceptor->register_matched_remote_datawriter(interceptor, localEndpointCrypto,
                                                                            remoteParticipantCrypto, sharedSecret, &ex)
                          : interceptor->register_matched_remote_datareader(interceptor, localEndpointCrypto,
                                                                            remoteParticipantCrypto, sharedSecret, &ex);
    if (handle != nullptr) return handle;
    report(DDS_LOG_LEVEL_EXCEPTION, worker, "DDS_DomainParticipantTrustPlugins_forwardRegisterMatchedRemoteEndpoint",
           ZUV_LOG_FAILED_TO_REGISTER_TEMPLATE, "Matched remote %s.%s%s\n", writer ? "DW" : "DR", plugPrefix(ex),
           plugMessage(ex));
    return nullptr;
}

}  // extern "C"
