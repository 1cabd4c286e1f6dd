// The forwarders on the data path: submessages, whole RTPS messages and
// serialized samples protected and opened by the cryptography plug-in,
// secure submessages classified, and samples protected again under a new
// key.  They pass the core's values on unchanged, allocate nothing and
// print only on failure.  The transport table lets the UDPv4 WAN
// transport protect whole messages with the pre-shared secret.
#include "dds_c/dds_c_participant_generic_message.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/domain_participant_globals.h"
#include "runtime/log_private.h"
#include "security/trust_plugins_crypto_forwarders.h"
#include "security/trust_plugins_forwarding.h"

using namespace qolv::trust;

namespace {

// Connects the core and a transport to the function tables of a trust plug-in suite. A core call
// finds the suite through its PRESParticipant, hands buffers and key handles to one interceptor
// operation and, for a transform, answers 1 or 0; on failure the plug-in's exception goes to
// transformFailed, which logs it and supplies the 0. Transport calls start from a
// DDS_DomainParticipant and must first find a suite and a worker for the calling thread. No state
// is kept between calls. The core-side functions do not test for a suite, so they may run only
// while one is installed.
DDS_TrustInterceptorPlugin *interceptorOf(PRESParticipant *core) { return &suiteOf(core)->interceptor; }

// One failed transformation: the plug-in's message after the forwarder's.
int transformFailed(unsigned int level, REDAWorker *worker, const char *method, const char *format, const char *label,
                    const DDS_TrustPluginException &ex) {
    // Format and label must agree: with a label the format needs three %s, for label, prefix and
    // message, and without one just two. "Outgoing %s submessage.%s%s" with DW therefore starts as
    // "Outgoing DW submessage." A three-slot format with a null label would make the logger read
    // an argument that was never passed.
    if (label != nullptr) {
        report(level, worker, method, ZUV_LOG_FAILED_TO_TRANSFORM_TEMPLATE, format, label, plugPrefix(ex),
               plugMessage(ex));
    } else {
        report(level, worker, method, ZUV_LOG_FAILED_TO_TRANSFORM_TEMPLATE, format, plugPrefix(ex), plugMessage(ex));
    }
    // Fixed at 0 so that a forwarder can return this call directly as its own failure result.
    return 0;
}

// The plug-in's secure-submessage categories: a writer's and a reader's.
constexpr DDS_Long kPluginWriterCategory = 2;
// The two numberings cross: a reader is 3 for the plug-in but 1 for the core, while a writer is 2
// in both. A plug-in value must be mapped before the core sees it.
constexpr DDS_Long kPluginReaderCategory = 3;
// The core's: 2 a writer's, 1 a reader's, 0 none.
constexpr int32_t kCoreWriterCategory = 2;
constexpr int32_t kCoreReaderCategory = 1;

// A null participant and a participant without a suite give the same null, so transport callers
// need one test for both. A non-null result also shows that participant may be dereferenced.
DDS_TrustPluginSuite *transportSuite(DDS_DomainParticipant *participant) {
    return participant != nullptr ? participant->trust_plugins.suite : nullptr;
}

// The transport's calls run on its own threads: the participant's worker
// for the calling thread, or null (and the failure printed) when none.
// Only the participant's own globals are asked, so a transport thread
// never brings a factory into being.
REDAWorker *transportWorker(DDS_DomainParticipant *participant, const char *method) {
    // Reads participant without a test, so callers must have got a suite from transportSuite
    // first.
    REDAWorker *worker = DDS_DomainParticipantGlobals_get_worker_per_threadI(participant->globals);
    // The message is logged with a null worker because there is none to pass; the null is then
    // returned for the caller to act on.
    if (worker == nullptr)
        report(DDS_LOG_LEVEL_EXCEPTION, nullptr, method, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "worker.\n");
    return worker;
}

}  // namespace

extern "C" {

// The index and both crypto handles go to the plug-in as received; nothing here reads or frees
// them. Any nonzero answer from the plug-in becomes exactly 1.
int DDS_DomainParticipantTrustPlugins_forwardTransformOutgoingDataWriterSubmessage(
    PRESParticipant *core, REDABuffer *out, const REDABuffer *in, int32_t index, void *localCrypto, void *remoteCryptos,
    REDAWorker *worker) {
    DDS_TrustInterceptorPlugin *crypto = interceptorOf(core);
    // Zeroed so that transformFailed reads defined fields even if the operation fails without
    // filling in the exception.
    DDS_TrustPluginException ex{};
    if (crypto->transform_outgoing_datawriter_submessage(crypto, out, in, index, localCrypto, remoteCryptos, worker,
                                                         &ex)) {
        return 1;
    }
    return transformFailed(DDS_LOG_LEVEL_EXCEPTION, worker,
                           "DDS_DomainParticipantTrustPlugins_forwardTransformOutgoingDataWriterSubmessage",
                           "Outgoing %s submessage.%s%s\n", "DW", ex);
}

// Differs from the writer's forwarder only in the operation called and in the DR label and method
// name logged, so a change to the failure handling of one belongs in the other too.
int DDS_DomainParticipantTrustPlugins_forwardTransformOutgoingDataReaderSubmessage(
    PRESParticipant *core, REDABuffer *out, const REDABuffer *in, int32_t index, void *localCrypto, void *remoteCryptos,
    REDAWorker *worker) {
    DDS_TrustInterceptorPlugin *crypto = interceptorOf(core);
    DDS_TrustPluginException ex{};
    if (crypto->transform_outgoing_datareader_submessage(crypto, out, in, index, localCrypto, remoteCryptos, worker,
                                                         &ex)) {
        return 1;
    }
    return transformFailed(DDS_LOG_LEVEL_EXCEPTION, worker,
                           "DDS_DomainParticipantTrustPlugins_forwardTransformOutgoingDataReaderSubmessage",
                           "Outgoing %s submessage.%s%s\n", "DR", ex);
}

int DDS_DomainParticipantTrustPlugins_forwardTransformOutgoingRtpsMessage(PRESParticipant *core, REDABuffer *out,
                                                                          const REDABuffer *in, int32_t index,
                                                                          void *localCrypto, void *remoteCryptos,
                                                                          int32_t lastReceiver, REDAWorker *worker) {
    DDS_TrustInterceptorPlugin *crypto = interceptorOf(core);
    DDS_TrustPluginException ex{};
    // The core's integer flag is reduced to the plug-in's two Boolean values: a lastReceiver of 4
    // arrives as DDS_BOOLEAN_TRUE, and only 0 as DDS_BOOLEAN_FALSE.
    if (crypto->transform_outgoing_rtps_message(crypto, out, in, index, localCrypto, remoteCryptos,
                                                lastReceiver != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE, worker,
                                                &ex)) {
        return 1;
    }
    // The null label selects the two-argument form, which matches the two %s in this format.
    return transformFailed(DDS_LOG_LEVEL_EXCEPTION, worker,
                           "DDS_DomainParticipantTrustPlugins_forwardTransformOutgoingRtpsMessage",
                           "Outgoing RTPS message.%s%s\n", nullptr, ex);
}

// A failure is logged at the remote level, not the exception level used for outgoing messages, so
// a message that cannot be opened shows up under a different log setting.
int DDS_DomainParticipantTrustPlugins_forwardTransformIncomingRtpsMessage(PRESParticipant *core, REDABuffer *out,
                                                                          const REDABuffer *in, void *localCrypto,
                                                                          void *remoteCrypto, REDAWorker *worker) {
    DDS_TrustInterceptorPlugin *crypto = interceptorOf(core);
    DDS_TrustPluginException ex{};
    if (crypto->transform_incoming_rtps_message(crypto, out, in, localCrypto, remoteCrypto, worker, &ex)) return 1;
    return transformFailed(DDS_LOG_LEVEL_REMOTE, worker,
                           "DDS_DomainParticipantTrustPlugins_forwardTransformIncomingRtpsMessage",
                           "Incoming RTPS message.%s%s\n", nullptr, ex);
}

// Asks the plug-in for the kind of a secure submessage and translates the answer. Plug-in 2 stores
// 2 and returns 1, plug-in 3 stores 1 and returns 1, and any other value, such as 1, stores 0 and
// returns 0. The arguments b to f are passed through unread.
int DDS_DomainParticipantTrustPlugins_forwardPreprocessInterceptorSubmsg(PRESParticipant *core, int32_t *category,
                                                                         void *b, void *c, void *d, void *e, void *f,
                                                                         REDAWorker *worker) {
    static const char *const kMethod = "DDS_DomainParticipantTrustPlugins_forwardPreprocessInterceptorSubmsg";
    DDS_TrustInterceptorPlugin *crypto = interceptorOf(core);
    // Starts at 0, which maps to no category, so a plug-in that reports success without setting it
    // is refused as unknown below.
    DDS_Long pluginCategory = 0;
    DDS_TrustPluginException ex{};
    // On this path category is left unwritten, so a caller that reads it after a 0 must have set
    // it beforehand.
    if (!crypto->preprocess_interceptor_submsg(crypto, &pluginCategory, b, c, d, e, f, &ex)) {
        report(DDS_LOG_LEVEL_REMOTE, worker, kMethod, ZUV_LOG_FAILED_TO_PREPROCESS_TEMPLATE,
               "Interceptor submessage.%s%s\n", plugPrefix(ex), plugMessage(ex));
        return 0;
    }
    int32_t classified = 0;
    if (pluginCategory == kPluginWriterCategory) classified = kCoreWriterCategory;
    if (pluginCategory == kPluginReaderCategory) classified = kCoreReaderCategory;
    // Stored before the unknown case is tested, so the caller sees 0 on that failure. A null
    // category skips only the store; the return value still tells whether the submessage was
    // classified.
    if (category != nullptr) *category = classified;
    if (classified != 0) return 1;
    report(DDS_LOG_LEVEL_REMOTE, worker, kMethod, ZUV_LOG_NOT_SUPPORTED_TEMPLATE, "%s",
           "Unknown SecureSubmessageCategory.\n");
    return 0;
}

// Opens a writer's submessage from in to out with one local and one remote handle. Nothing here
// clears out on failure, so its content must not be used after a 0.
int DDS_DomainParticipantTrustPlugins_forwardTransformIncomingDataWriterSubmessage(
    PRESParticipant *core, REDABuffer *out, const REDABuffer *in, void *localCrypto, void *remoteCrypto,
    REDAWorker *worker) {
    DDS_TrustInterceptorPlugin *crypto = interceptorOf(core);
    DDS_TrustPluginException ex{};
    if (crypto->transform_incoming_datawriter_submessage(crypto, out, in, localCrypto, remoteCrypto, worker, &ex)) {
        return 1;
    }
    return transformFailed(DDS_LOG_LEVEL_REMOTE, worker,
                           "DDS_DomainParticipantTrustPlugins_forwardTransformIncomingDataWriterSubmessage",
                           "Incoming %s message.%s%s\n", "DW", ex);
}

// The operation is called without a null test, relying on checkInterceptorValidity, which demands
// both incoming submessage operations.
int DDS_DomainParticipantTrustPlugins_forwardTransformIncomingDataReaderSubmessage(
    PRESParticipant *core, REDABuffer *out, const REDABuffer *in, void *localCrypto, void *remoteCrypto,
    REDAWorker *worker) {
    DDS_TrustInterceptorPlugin *crypto = interceptorOf(core);
    DDS_TrustPluginException ex{};
    if (crypto->transform_incoming_datareader_submessage(crypto, out, in, localCrypto, remoteCrypto, worker, &ex)) {
        return 1;
    }
    return transformFailed(DDS_LOG_LEVEL_REMOTE, worker,
                           "DDS_DomainParticipantTrustPlugins_forwardTransformIncomingDataReaderSubmessage",
                           "Incoming %s message.%s%s\n", "DR", ex);
}

// Returns the plug-in's figure unjudged. The operation has no exception argument, so nothing can
// be logged here and the caller has to judge an unusable size itself.
int32_t DDS_DomainParticipantTrustPlugins_forwardGetTransformedOutgoingSerializedSampleSize(PRESParticipant *core,
                                                                                            int32_t size) {
    DDS_TrustInterceptorPlugin *crypto = interceptorOf(core);
    return crypto->get_transformed_outgoing_serialized_sample_size(crypto, size);
}

// The key revision is named by the caller here; the retransform forwarders below have no such
// argument and give the plug-in only the writer's handle.
int DDS_DomainParticipantTrustPlugins_forwardTransformOutgoingSerializedData(PRESParticipant *core, REDABuffer *out,
                                                                             const REDABuffer *in, int32_t keyRevision,
                                                                             void *writerCrypto, REDAWorker *worker) {
    DDS_TrustInterceptorPlugin *crypto = interceptorOf(core);
    DDS_TrustPluginException ex{};
    if (crypto->transform_outgoing_serialized_data(crypto, out, in, keyRevision, writerCrypto, worker, &ex)) return 1;
    return transformFailed(DDS_LOG_LEVEL_EXCEPTION, worker,
                           "DDS_DomainParticipantTrustPlugins_forwardTransformOutgoingSerializedData",
                           "Outgoing serialized data.%s%s\n", nullptr, ex);
}

// The reader's handle comes before the writer's. Both are void pointers, so swapping them would
// still compile and hand the plug-in the wrong keys. Unlike the core's other incoming transforms,
// a failure here is logged at the exception level.
int DDS_DomainParticipantTrustPlugins_forwardTransformIncomingSerializedData(PRESParticipant *core, REDABuffer *out,
                                                                             const REDABuffer *in, void *readerCrypto,
                                                                             void *writerCrypto, REDAWorker *worker) {
    DDS_TrustInterceptorPlugin *crypto = interceptorOf(core);
    DDS_TrustPluginException ex{};
    if (crypto->transform_incoming_serialized_data(crypto, out, in, readerCrypto, writerCrypto, worker, &ex)) return 1;
    return transformFailed(DDS_LOG_LEVEL_EXCEPTION, worker,
                           "DDS_DomainParticipantTrustPlugins_forwardTransformIncomingSerializedData",
                           "Incoming serialized data.%s%s.\n", nullptr, ex);
}

// The operation belongs to the key-revision group, which the validity check lets a suite leave
// wholly unset. It is called without a null test, so this path is only for suites that supply that
// group.
int DDS_DomainParticipantTrustPlugins_forwardRetransformOutgoingSerializedData(PRESParticipant *core, REDABuffer *out,
                                                                               const REDABuffer *in, void *writerCrypto,
                                                                               REDAWorker *worker) {
    DDS_TrustInterceptorPlugin *crypto = interceptorOf(core);
    DDS_TrustPluginException ex{};
    if (crypto->retransform_outgoing_serialized_data(crypto, out, in, writerCrypto, worker, &ex)) return 1;
    return transformFailed(DDS_LOG_LEVEL_EXCEPTION, worker,
                           "DDS_DomainParticipantTrustPlugins_forwardRetransformOutgoingSerializedData",
                           "Outgoing serialized data.%s%s\n", nullptr, ex);
}

int DDS_DomainParticipantTrustPlugins_forwardRetransformOutgoingSerializedDataFromDurableWriterHistory(
    PRESParticipant *core, REDABuffer *out, const REDABuffer *in, void *writerCrypto, const void *message,
    int32_t lastSample, REDAWorker *worker) {
    static const char *const kMethod =
        "DDS_DomainParticipantTrustPlugins_forwardRetransformOutgoingSerializedDataFromDurableWriterHistory";
    DDS_TrustInterceptorPlugin *crypto = interceptorOf(core);
    // The validity check does not look at this operation, so a suite can pass it and still leave
    // the pointer null. Testing first turns that case into a logged configuration failure and a 0.
    if (crypto->retransform_outgoing_serialized_data_from_durable_writer_history == nullptr) {
        report(DDS_LOG_LEVEL_EXCEPTION, worker, kMethod, ZUV_LOG_CONFIG_FAILURE_TEMPLATE, "%s",
               "Trust plugins retransform_outgoing_serialized_data_from_durable_writer_history function is not set.");
        return 0;
    }
    // message must be null or point to a DDS_ParticipantGenericMessage, since a cast from void
    // cannot check it. tokens points into that message, not to a copy, so the message must stay
    // alive until the plug-in returns. Without a message the plug-in gets a null sequence pointer.
    const DDS_DataHolderSeq *tokens =
        message != nullptr ? &static_cast<const DDS_ParticipantGenericMessage *>(message)->message_data : nullptr;
    DDS_TrustPluginException ex{};
    if (crypto->retransform_outgoing_serialized_data_from_durable_writer_history(
            crypto, out, in, writerCrypto, tokens, lastSample != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE, worker,
            &ex)) {
        return 1;
    }
    return transformFailed(DDS_LOG_LEVEL_EXCEPTION, worker, kMethod,
                           "retransform outgoing serialized data from durable writer history.%s%s\n", nullptr, ex);
}

// ---- The transport table -------------------------------------------------

static int32_t DDS_TransportDomainParticipantTrustPlugins_forwardGetTransformedOutgoingMessageSize(
    DDS_DomainParticipant *participant, int32_t size) {
    DDS_TrustPluginSuite *suite = transportSuite(participant);
    // No suite means no overhead to add. The test also keeps the code below from dereferencing a
    // null participant.
    if (suite == nullptr) return size;
    DDS_TrustInterceptorPlugin *crypto = &suite->interceptor;
    // A suite without the operation protects messages with the overhead
    // the participant computed for them.
    if (crypto->get_transformed_rtps_message_with_preshared_secret_max_serialized_size == nullptr) {
        // overheads[2] is used when positive, otherwise overheads[1]. For a size of 1000 and an
        // overheads[1] of 40, the result is 1040 when overheads[2] is 0 and 1060 when it is 60.
        const DDS_Long *overheads = participant->trust_plugins.local.overheads;
        return size + (overheads[2] > 0 ? overheads[2] : overheads[1]);
    }
    // The operation's signature calls for this argument; its content is dropped on return, as the
    // transport asks only for the size.
    DDS_ParticipantTrustInterceptorAlgorithmInfo scratch{};
    return static_cast<int32_t>(
        crypto->get_transformed_rtps_message_with_preshared_secret_max_serialized_size(crypto, size, &scratch));
}

// A 0 can come about in three ways: no suite, which is silent; no worker, logged by
// transportWorker; and a failed or unset operation, logged by transformFailed. In each case the
// transport must not send out.
static int DDS_TransportDomainParticipantTrustPlugins_forwardTransformOutgoingMessage(
    DDS_DomainParticipant *participant, REDABuffer *out, const REDABuffer *in, int32_t index) {
    static const char *const kMethod = "DDS_TransportDomainParticipantTrustPlugins_forwardTransformOutgoingMessage";
    DDS_TrustPluginSuite *suite = transportSuite(participant);
    // The suite is tested first because transportWorker dereferences participant. A non-null
    // worker then proves the suite non-null too, so the one test below covers both.
    REDAWorker *worker = suite != nullptr ? transportWorker(participant, kMethod) : nullptr;
    if (worker == nullptr) return 0;
    DDS_TrustInterceptorPlugin *crypto = &suite->interceptor;
    const auto operation = participant->trust_plugins.rtps_psk_enabled
                               ? crypto->transform_outgoing_rtps_message
                               : crypto->transform_outgoing_rtps_message_with_preshared_secret;
    DDS_TrustPluginException ex{};
    // The transport has no key handles to give, so both are null, and the last-receiver flag is
    // always true. The null test must come first, since a suite may leave the preshared pair
    // unset; ex is then still zeroed when it is logged.
    if (operation != nullptr && operation(crypto, out, in, index, nullptr, nullptr, DDS_BOOLEAN_TRUE, worker, &ex)) {
        return 1;
    }
    return transformFailed(DDS_LOG_LEVEL_EXCEPTION, worker, kMethod,
                           "Outgoing RTPS message with preshared secret.%s%s\n", nullptr, ex);
}

static int DDS_TransportDomainParticipantTrustPlugins_forwardTransformIncomingMessage(
    DDS_DomainParticipant *participant, REDABuffer *out, const REDABuffer *in) {
    static const char *const kMethod = "DDS_TransportDomainParticipantTrustPlugins_forwardTransformIncomingMessage";
    DDS_TrustPluginSuite *suite = transportSuite(participant);
    REDAWorker *worker = suite != nullptr ? transportWorker(participant, kMethod) : nullptr;
    // Reached without a suite as well as without a worker; only the second has been logged by now.
    if (worker == nullptr) return 0;
    DDS_TrustInterceptorPlugin *crypto = &suite->interceptor;
    const auto operation = participant->trust_plugins.rtps_psk_enabled
                               ? crypto->transform_incoming_rtps_message
                               : crypto->transform_incoming_rtps_message_with_preshared_secret;
    DDS_TrustPluginException ex{};
    // An unset operation counts as a failed transform. Answering 1 instead would let the transport
    // take an untouched out for an opened message.
    if (operation != nullptr && operation(crypto, out, in, nullptr, nullptr, worker, &ex)) return 1;
    return transformFailed(DDS_LOG_LEVEL_EXCEPTION, worker, kMethod,
                           "Incoming RTPS message with preshared secret.%s%s\n", nullptr, ex);
}

// Filled by position, so the order of size, outgoing and incoming must follow the struct's
// declaration. The three functions are static, which makes this table the only way to them from
// other source files.
const DDS_TransportTrustPluginsForwarder DDS_TRANSPORT_DOMAIN_PARTICIPANT_TRUST_PLUGINS_FORWARDER = {
    DDS_TransportDomainParticipantTrustPlugins_forwardGetTransformedOutgoingMessageSize,
    DDS_TransportDomainParticipantTrustPlugins_forwardTransformOutgoingMessage,
    DDS_TransportDomainParticipantTrustPlugins_forwardTransformIncomingMessage,
};

}  // extern "C"
