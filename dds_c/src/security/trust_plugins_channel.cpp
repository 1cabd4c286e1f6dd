// The secure participant's message channel: the pools its generic-message
// and data-holder samples come from, the samples of each message kind
// (class id, a loaned data holder for the handshake and credential kinds),
// the plug-ins getting back the tokens a returned message still holds,
// and the message header in the core's form.
#include <cstring>

#include "dds_c/dds_c_participant_generic_message.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/activity_scope.h"
#include "qolvcore/pres_builtin_channel.h"
#include "qolvcore/pres_participant.h"
#include "qolvcore/pres_security_channel.h"
#include "qolvcore/reda_pool.h"
#include "runtime/log_private.h"
#include "security/trust_plugins.h"
#include "security/trust_plugins_channel.h"
#include "security/trust_plugins_forwarding.h"

// Message and data-holder samples are built on buffers from two pools in the channel record, which
// initialize creates before the core's security channel and finalize deletes after it. Getting a
// message initializes a buffer, sets the class id from the kind, loans in a data holder for some
// kinds and copies a source when one is given. Returning it needs the same kind, which selects the
// plug-in call for its tokens and tells whether a loan must be undone. The record is then zeroed
// and its buffer goes back, so the pools must outlive the samples taken from them.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

REDAFastBufferPool *pool(void *p) { return static_cast<REDAFastBufferPool *>(p); }

using qolv::trust::plugMessage;
using qolv::trust::plugPrefix;

// Both get_sample and return_sample ask this, the first to loan a pooled holder into the message
// and the second to undo that loan. A kind added here changes both sides together; testing for it
// on one side alone would leave a loan in place or skip it.
bool carriesOneHolder(DDS_Long kind) {
    return kind == DDS_TRUST_MESSAGE_KIND_AUTH || kind == DDS_TRUST_MESSAGE_KIND_AUTH_REQUEST_530 ||
           kind == DDS_TRUST_MESSAGE_KIND_AUTH_REQUEST || kind == DDS_TRUST_MESSAGE_KIND_IDENTITY_CREDENTIAL;
}

// The kinds of carriesOneHolder without the identity credential. return_sample asks this only
// after carriesOneHolder has said yes, so a false answer there means a credential message.
bool isHandshake(DDS_Long kind) {
    return kind == DDS_TRUST_MESSAGE_KIND_AUTH || kind == DDS_TRUST_MESSAGE_KIND_AUTH_REQUEST_530 ||
           kind == DDS_TRUST_MESSAGE_KIND_AUTH_REQUEST;
}

// Follows the channel to its core participant and from there to the DDS participant kept as user
// object. Null comes back when a link is missing or no plug-in suite is set, and return_sample
// then releases loaned contents itself. The result points into the participant and is not the
// caller's to free.
DDS_DomainParticipantTrustPlugins *pluginsOfChannel(const DDS_DomainParticipantTrustPluginsChannel *channel) {
    if (channel == nullptr || channel->participant == nullptr) return nullptr;
    auto *participant = static_cast<DDS_DomainParticipant *>(PRESParticipant_getUserObject(channel->participant));
    return participant != nullptr && participant->trust_plugins.suite != nullptr ? &participant->trust_plugins
                                                                                 : nullptr;
}

// The security category for the scope, and the participant with an
// activity when one is named.
struct ChannelScope {
    // Declared before the activity, so the category is entered first and left last: members are
    // built in this order and destroyed in reverse.
    qolv::CategoryScope categories{qolv::kLogCategorySecurity};
    qolv::ActivityScope activity;
    ChannelScope(const DDS_DomainParticipantTrustPluginsChannel *channel, const ZUVLogMessageTemplate *what,
                 const char *parameter = nullptr) {
        // With no message template, channel or participant only the category is in force. This
        // lets enableI build the scope before it has tested its own channel pointer for null.
        if (what == nullptr || channel == nullptr || channel->participant == nullptr) return;
        activity.entity(PRESParticipant_getUserObject(channel->participant), "DP", nullptr);
        if (parameter != nullptr) {
            activity.activity(what, parameter);
        } else {
            activity.activity(what);
        }
    }
};

// Each data holder goes back to authentication; a message meant to hold
// one that holds several is reported but still given back whole.
bool returnTokens(DDS_DomainParticipantTrustPlugins *plugins, DDS_ParticipantGenericMessage *message, bool credential) {
    // The credential flag picks the plug-in function and how strictly a surplus token is taken.
    // With two tokens, a handshake message logs an exception and gives false, while a credential
    // message logs a warning and can still give true; in both cases the two tokens are offered to
    // the plug-in.
    static const char *const kMethod = "DDS_DomainParticipantTrustPlugins_returnHandshakeMessage";
    const DDS_Long length = DDS_DataHolderSeq_get_length(&message->message_data);
    // An empty sequence counts as success. A message fresh from get_sample without a source is in
    // this state, because its holder is loaned with length 0.
    if (length == 0) return true;
    bool ok = true;
    if (length > 1) {
        if (credential) {
            DDSLog_warnTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILURE_TEMPLATE, "%s",
                                "\"ParticipantGenericMessage\", containing a credential message, has more than one "
                                "\"DataHolder\".");
        } else {
            DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILURE_TEMPLATE, "%s",
                                     "\"ParticipantGenericMessage\", containing a handshake message, has more than one "
                                     "\"DataHolder\".");
            ok = false;
        }
    }
    DDS_TrustAuthenticationPlugin *authentication = &plugins->suite->authentication;
    for (DDS_Long i = 0; i < length; ++i) {
        // A new exception record for each token keeps the text of one failure out of the log line
        // of the next.
        DDS_TrustPluginException ex{};
        DDS_DataHolder *token = DDS_DataHolderSeq_get_reference(&message->message_data, i);
        const DDS_Boolean given =
            credential ? authentication->return_authenticated_peer_credential_token(authentication, token, &ex)
                       : authentication->return_handshake_message_token(authentication, token, &ex);
        // A refused token makes the result false but does not end the loop, so the tokens after it
        // still reach the plug-in.
        if (!given) {
            DDSLog_exceptionTemplate(
                SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_RETURN_TEMPLATE,
                credential ? "Identity credential message token.%s%s\n" : "Handshake message token.%s%s\n",
                plugPrefix(ex), plugMessage(ex));
            ok = false;
        }
    }
    return ok;
}

// A loaned data holder goes back to its pool and the sequence is left
// empty and owning nothing.  Contents the plug-ins did not get back are
// released here.
void returnLoanedHolder(DDS_DomainParticipantTrustPluginsChannel *channel, DDS_ParticipantGenericMessage *message,
                        bool release) {
    static const char *const kMethod = "DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_return_sample";
    DDS_DataHolderSeq *data = &message->message_data;
    // A sequence that owns its memory has no loan to undo. get_sample's failure path gets here in
    // that state when no holder could be taken or the loan was refused, and the sequence is then
    // left to the message's own finalize.
    if (DDS_DataHolderSeq_has_ownership(data)) return;
    // The holder's address has to be read before the unloan, because afterwards the sequence no
    // longer refers to the buffer and it could not be given back to its pool.
    DDS_DataHolder *holder = DDS_DataHolderSeq_get_contiguous_bufferI(data);
    if (!DDS_DataHolderSeq_unloan(data)) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_RETURN_TEMPLATE, "%s",
                                 "Handshake token buffer.\n");
        return;
    }
    if (holder != nullptr) {
        // With release false the holder is only zeroed and put back, since its contents were
        // already handed to the plug-in and finalizing them here would release them a second time.
        DDS_DomainParticipantTrustPluginsChannelDataHolderPlugin_return_sample(
            channel, holder, release ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
    }
    if (!DDS_DataHolderSeq_finalize(data)) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_RETURN_TEMPLATE, "%s",
                                 "Handshake token sequence.\n");
    }
}

// The 64-bit sequence number is split into two 32-bit halves: 4294967298, which is 2^32 + 2,
// becomes high 1 and low 2. Going through an unsigned type keeps the bit pattern of a negative
// number, so -1 gives 0xffffffff in both halves.
void toPresIdentity(PRESMessageIdentity *out, const DDS_MessageIdentity &in) {
    DDS_GUID_copy_to_pres_guid(&in.source_guid, &out->guid);
    const auto sn = static_cast<unsigned long long>(in.sequence_number);
    out->high = static_cast<uint32_t>(sn >> 32);
    out->low = static_cast<uint32_t>(sn & 0xffffffffu);
}

// The reverse of toPresIdentity: high 1 and low 2 give 4294967298 again. The high half is widened
// before the shift, because shifting a 32-bit value by 32 is undefined.
void fromPresIdentity(DDS_MessageIdentity *out, const PRESMessageIdentity &in) {
    DDS_GUID_copy_from_pres_guid(&out->source_guid, &in.guid);
    out->sequence_number = static_cast<DDS_LongLong>((static_cast<unsigned long long>(in.high) << 32) | in.low);
}

}  // namespace

extern "C" {

// The text returned is a string literal that get_sample places in the message without copying, so
// it must be neither freed nor written to. An unlisted kind gets a text as well, never null.
const char *DDS_DomainParticipantTrustPluginsChannel_classIdOf(DDS_Long kind) {
    switch (kind) {
        case DDS_TRUST_MESSAGE_KIND_AUTH: return "dds.sec.auth";
        case DDS_TRUST_MESSAGE_KIND_AUTH_REQUEST_530: return "com.zuv.sec.auth.request";
        case DDS_TRUST_MESSAGE_KIND_PARTICIPANT_CRYPTO_TOKENS: return "dds.sec.participant_crypto_tokens";
        case DDS_TRUST_MESSAGE_KIND_DATAWRITER_CRYPTO_TOKENS: return "dds.sec.datawriter_crypto_tokens";
        case DDS_TRUST_MESSAGE_KIND_DATAREADER_CRYPTO_TOKENS: return "dds.sec.datareader_crypto_tokens";
        case DDS_TRUST_MESSAGE_KIND_AUTH_REQUEST: return "dds.sec.auth_request";
        case DDS_TRUST_MESSAGE_KIND_KEY_REVISION_TOKENS: return "dds.sec.key_revision_tokens";
        case DDS_TRUST_MESSAGE_KIND_IDENTITY_CREDENTIAL: return "dds.sec.identity_credential_token";
        default: return "UNKNOWN";
    }
}

DDS_ReturnCode_t DDS_DomainParticipantTrustPluginsChannel_initialize(DDS_DomainParticipantTrustPluginsChannel *self,
                                                                     PRESParticipant *participant, REDAWorker *worker) {
    static const char *const kMethod = "DDS_DomainParticipantTrustPluginsChannel_initialize";
    if (self == nullptr) return DDS_RETCODE_ERROR;
    *self = DDS_DomainParticipantTrustPluginsChannel{};
    // The participant has to be stored before the scope is built, because the scope reads it from
    // the channel and would otherwise name no activity. The record was cleared just above, so a
    // finalize after an early failure finds null, not leftover values, for the parts not yet
    // created.
    self->participant = participant;
    ChannelScope scope(self, DDS_ACTIVITY_INIT_SECURE_CHANNEL);
    const REDAFastBufferPoolGrowthProperty growth = {2, REDA_FAST_BUFFER_POOL_UNLIMITED, -1};
    self->generic_message_pool = REDAFastBufferPool_new(sizeof(DDS_ParticipantGenericMessage), 8, &growth);
    if (self->generic_message_pool == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "%s",
                                 "Generic message pool.\n");
        // Each failure below goes through finalize too, which removes what was already made and
        // leaves the record's pointers null. The caller has nothing to undo after an error.
        DDS_DomainParticipantTrustPluginsChannel_finalize(self, worker);
        return DDS_RETCODE_ERROR;
    }
    self->data_holder_pool = REDAFastBufferPool_new(sizeof(DDS_DataHolder), 8, &growth);
    if (self->data_holder_pool == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "%s", "Data Holder pool.\n");
        DDS_DomainParticipantTrustPluginsChannel_finalize(self, worker);
        return DDS_RETCODE_ERROR;
    }
    // The core's channel is given this record itself, so it is created last, when both pools are
    // in place.
    self->channel = PRESSecurityChannel_new(participant, self, worker);
    if (self->channel == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "%s", "Secure channel.\n");
        DDS_DomainParticipantTrustPluginsChannel_finalize(self, worker);
        return DDS_RETCODE_ERROR;
    }
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, kMethod, ZUV_LOG_CREATE_TEMPLATE, "%s",
                              "Successfully created a secure channel.\n");
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DomainParticipantTrustPluginsChannel_enableI(DDS_DomainParticipantTrustPluginsChannel *self,
                                                                  REDAWorker *worker) {
    static const char *const kMethod = "DDS_DomainParticipantTrustPluginsChannel_enableI";
    ChannelScope scope(self, DDS_ACTIVITY_ENABLE_SECURE_CHANNEL);
    // The null test comes first, so the channel member is read only from a record that exists.
    if (self == nullptr || !PRESSecurityChannel_enable(static_cast<PRESSecurityChannel *>(self->channel), worker)) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_ENABLE_TEMPLATE, "%s", "Secure channel.\n");
        return DDS_RETCODE_ERROR;
    }
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, kMethod, ZUV_LOG_ENABLE_TEMPLATE, "%s",
                              "Successfully enabled a secure channel.\n");
    return DDS_RETCODE_OK;
}

// Takes the parts down in the reverse order of initialize, so the core's channel is gone before
// the pools it could draw samples from. Samples still out must be returned before this call, as
// their buffers belong to the pools deleted here. The record's own memory stays with the caller.
void DDS_DomainParticipantTrustPluginsChannel_finalize(DDS_DomainParticipantTrustPluginsChannel *self,
                                                       REDAWorker *worker) {
    if (self == nullptr) return;
    qolv::CategoryScope categories(qolv::kLogCategorySecurity);
    PRESSecurityChannel_delete(static_cast<PRESSecurityChannel *>(self->channel), worker);
    self->channel = nullptr;
    REDAFastBufferPool_delete(pool(self->data_holder_pool));
    self->data_holder_pool = nullptr;
    REDAFastBufferPool_delete(pool(self->generic_message_pool));
    self->generic_message_pool = nullptr;
    self->participant = nullptr;
}

// With a sample in the request the holder is a deep copy of it; without one it is just zeroed
// memory, which is the form get_sample for messages loans into a sequence. A missing request or
// channel gives null without a log line.
DDS_DataHolder *DDS_DomainParticipantTrustPluginsChannelDataHolderPlugin_get_sample(
    const DDS_TrustPluginsChannelSampleRequest *request, REDAWorker *) {
    static const char *const kMethod = "DDS_DomainParticipantTrustPluginsChannelDataHolderPlugin_get_sample";
    if (request == nullptr || request->channel == nullptr) return nullptr;
    ChannelScope scope(request->channel, DDS_ACTIVITY_GET_s, "SAMPLE");
    auto *holder =
        static_cast<DDS_DataHolder *>(REDAFastBufferPool_getBuffer(pool(request->channel->data_holder_pool)));
    if (holder == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "DataHolder.\n");
        return nullptr;
    }
    // A pooled buffer can still hold bytes from earlier use. Zeroing it first means that the
    // finalize on the failure path below does not meet stale pointers.
    std::memset(static_cast<void *>(holder), 0, sizeof *holder);
    if (request->sample != nullptr) {
        if (!DDS_DataHolder_initialize(holder) ||
            !DDS_DataHolder_copy(holder, static_cast<const DDS_DataHolder *>(request->sample))) {
            DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "%s", "DataHolder.\n");
            // The copy can fail part way, so whatever it did allocate is released before the
            // buffer returns to the pool.
            DDS_DataHolder_finalize(holder);
            REDAFastBufferPool_returnBuffer(pool(request->channel->data_holder_pool), holder);
            return nullptr;
        }
    }
    return holder;
}

// Pass finalize as false only when the contents were handed over elsewhere or the holder was never
// filled. The zeroing below erases its pointers, so anything still owned at that point could no
// longer be freed.
void DDS_DomainParticipantTrustPluginsChannelDataHolderPlugin_return_sample(
    DDS_DomainParticipantTrustPluginsChannel *channel, DDS_DataHolder *holder, DDS_Boolean finalize) {
    if (channel == nullptr || holder == nullptr) return;
    if (finalize) DDS_DataHolder_finalize(holder);
    std::memset(static_cast<void *>(holder), 0, sizeof *holder);
    REDAFastBufferPool_returnBuffer(pool(channel->data_holder_pool), holder);
}

// The result is either a complete message or null, with everything taken along the way given back.
// The caller must return it with the same kind, since the loan and the constant class id need
// their own handling there.
DDS_ParticipantGenericMessage *DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_get_sample(
    DDS_Long kind, const DDS_TrustPluginsChannelSampleRequest *request, REDAWorker *worker) {
    static const char *const kMethod = "DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_get_sample";
    if (request == nullptr || request->channel == nullptr) return nullptr;
    DDS_DomainParticipantTrustPluginsChannel *channel = request->channel;
    ChannelScope scope(channel, DDS_ACTIVITY_GET_s, "SAMPLE");
    auto *message =
        static_cast<DDS_ParticipantGenericMessage *>(REDAFastBufferPool_getBuffer(pool(channel->generic_message_pool)));
    if (message == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "Generic message.\n");
        return nullptr;
    }
    std::memset(static_cast<void *>(message), 0, sizeof *message);
    if (!DDS_ParticipantGenericMessage_initialize_ex(message, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE)) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "%s",
                                 "ParticipantGenericMessage.\n");
        REDAFastBufferPool_returnBuffer(pool(channel->generic_message_pool), message);
        return nullptr;
    }
    // The class id points at the kind's constant text.
    DDS_String_free(message->message_class_id);
    // The cast drops const only to fit the field's type. The text comes from the kind, and a
    // source message's class id is not taken over.
    message->message_class_id = const_cast<char *>(DDS_DomainParticipantTrustPluginsChannel_classIdOf(kind));
    bool ok = true;
    if (carriesOneHolder(kind)) {
        const DDS_TrustPluginsChannelSampleRequest bare{channel, nullptr};
        DDS_DataHolder *holder = DDS_DomainParticipantTrustPluginsChannelDataHolderPlugin_get_sample(&bare, worker);
        // The loan has length 0 and maximum 1: room for one token, with none in it yet. It is made
        // before the source is copied, so that the copied token lands in the pooled holder.
        if (holder == nullptr || !DDS_DataHolderSeq_loan_contiguous(&message->message_data, holder, 0, 1)) {
            DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
                                     "Handshake token buffer.\n");
            // Covers both failures: a null holder is ignored by the call, and one whose loan was
            // refused goes back unfilled, so there is nothing to finalize.
            DDS_DomainParticipantTrustPluginsChannelDataHolderPlugin_return_sample(channel, holder, DDS_BOOLEAN_FALSE);
            ok = false;
        }
    }
    const auto *source = static_cast<const DDS_ParticipantGenericMessage *>(request->sample);
    if (ok && source != nullptr) {
        // The fields are copied one by one because assigning the whole record would overwrite the
        // constant class id and the sequence that may already hold the loan.
        message->message_identity = source->message_identity;
        message->related_message_identity = source->related_message_identity;
        message->source_endpoint_key = source->source_endpoint_key;
        message->destination_endpoint_key = source->destination_endpoint_key;
        if (DDS_DataHolderSeq_copy(&message->message_data, &source->message_data) == nullptr) {
            DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "%s", "DataHolderSeq.\n");
            ok = false;
        }
    }
    if (!ok) {
        // give_back is false because tokens in this half-built message are copies made here, not
        // ones the plug-ins handed out. They are released locally instead.
        DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_return_sample(kind, channel, message,
                                                                                   DDS_BOOLEAN_FALSE, worker);
        return nullptr;
    }
    return message;
}

// Runs in three steps: tokens to the plug-ins if asked, the loan undone for the kinds that have
// one, then the message finalized and its buffer put back. The plug-in results are dropped on
// purpose of the last step: a refused token is logged, yet the buffer still returns to its pool.
void DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_return_sample(
    DDS_Long kind, DDS_DomainParticipantTrustPluginsChannel *channel, DDS_ParticipantGenericMessage *message,
    DDS_Boolean give_back, REDAWorker *worker) {
    static const char *const kMethod = "DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_return_sample";
    if (channel == nullptr || message == nullptr) return;
    ChannelScope scope(channel, DDS_ACTIVITY_RETURN_SAMPLE);
    // Null either because the caller did not ask for a give-back or because no suite is found. The
    // branches below treat the two cases alike.
    DDS_DomainParticipantTrustPlugins *plugins = give_back ? pluginsOfChannel(channel) : nullptr;
    if (carriesOneHolder(kind)) {
        if (plugins != nullptr) {
            if (isHandshake(kind)) {
                (void)DDS_DomainParticipantTrustPlugins_returnHandshakeMessage(plugins, message, worker);
            } else {
                (void)DDS_DomainParticipantTrustPlugins_returnIdentityCredentialMessage(plugins, message, worker);
            }
        }
        // Must come after the plug-in calls, which read the tokens through the loaned sequence.
        // Contents are released here only if no plug-in was called.
        returnLoanedHolder(channel, message, plugins == nullptr);
    } else if (kind == DDS_TRUST_MESSAGE_KIND_PARTICIPANT_CRYPTO_TOKENS ||
               kind == DDS_TRUST_MESSAGE_KIND_DATAWRITER_CRYPTO_TOKENS ||
               kind == DDS_TRUST_MESSAGE_KIND_DATAREADER_CRYPTO_TOKENS) {
        if (plugins != nullptr)
            (void)DDS_DomainParticipantTrustPlugins_returnInterceptorState(plugins, message, worker);
    } else if (kind == 7 || kind == 8) {
        if (plugins != nullptr)
            (void)DDS_DomainParticipantTrustPlugins_returnKeyRevisionToken(plugins, message, worker);
    } else if (kind == 0) {
        // Messages of kind 0 never go to the plug-ins, whatever give_back says; their sequence is
        // simply finalized.
        if (!DDS_DataHolderSeq_finalize(&message->message_data)) {
            DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "%s",
                                     "Copy of received crypto token sequence.\n");
        }
    }
    // The class id is a constant: it must not be freed with the message.
    message->message_class_id = nullptr;
    DDS_ParticipantGenericMessage_finalize(message);
    // Clears the old pointers before the buffer can be handed out again.
    std::memset(static_cast<void *>(message), 0, sizeof *message);
    REDAFastBufferPool_returnBuffer(pool(channel->generic_message_pool), message);
}

DDS_ParticipantGenericMessage *DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_get_sampleI(
    DDS_DomainParticipantTrustPluginsChannel *channel, DDS_Long kind, REDAWorker *worker) {
    const DDS_TrustPluginsChannelSampleRequest request{channel, nullptr};
    return DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_get_sample(kind, &request, worker);
}

// The counterpart of get_sampleI, always with give_back set, so tokens the plug-ins put into the
// message return to them. Note that channel and kind are in the opposite order to return_sample.
void DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_return_sampleI(
    DDS_DomainParticipantTrustPluginsChannel *channel, DDS_Long kind, DDS_ParticipantGenericMessage *message,
    REDAWorker *worker) {
    DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_return_sample(kind, channel, message, DDS_BOOLEAN_TRUE,
                                                                               worker);
}

DDS_Boolean DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_transform_sample_to_pres(
    PRESParticipantGenericMessage *out, const DDS_ParticipantGenericMessage *in) {
    if (out == nullptr || in == nullptr) return DDS_BOOLEAN_FALSE;
    toPresIdentity(&out->messageIdentity, in->message_identity);
    toPresIdentity(&out->relatedMessageIdentity, in->related_message_identity);
    DDS_GUID_copy_to_pres_guid(&in->source_endpoint_key, &out->sourceEndpointKey);
    DDS_GUID_copy_to_pres_guid(&in->destination_participant_key, &out->destinationParticipantKey);
    DDS_GUID_copy_to_pres_guid(&in->destination_endpoint_key, &out->destinationEndpointKey);
    // Only the address is stored, so the message must stay alive and unreturned as long as the
    // core's form is in use.
    out->sample = in;
    return DDS_BOOLEAN_TRUE;
}

// Converts the two identities back; the other fields of out keep the values they had.
DDS_Boolean DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_transform_sample_from_pres(
    DDS_ParticipantGenericMessage *out, const PRESParticipantGenericMessage *in) {
    if (out == nullptr || in == nullptr) return DDS_BOOLEAN_FALSE;
    fromPresIdentity(&out->message_identity, in->messageIdentity);
    fromPresIdentity(&out->related_message_identity, in->relatedMessageIdentity);
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_DomainParticipantTrustPlugins_returnHandshakeMessage(DDS_DomainParticipantTrustPlugins *self,
                                                                     DDS_ParticipantGenericMessage *message,
                                                                     REDAWorker *) {
    if (self == nullptr || self->suite == nullptr || message == nullptr) return DDS_BOOLEAN_FALSE;
    return returnTokens(self, message, false) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_DomainParticipantTrustPlugins_returnIdentityCredentialMessage(DDS_DomainParticipantTrustPlugins *self,
                                                                              DDS_ParticipantGenericMessage *message,
                                                                              REDAWorker *) {
    if (self == nullptr || self->suite == nullptr || message == nullptr) return DDS_BOOLEAN_FALSE;
    return returnTokens(self, message, true) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// The whole token sequence goes to the interceptor in a single call, unlike handshake and
// credential tokens, which are given back one at a time. A failure is therefore reported once for
// the message.
DDS_Boolean DDS_DomainParticipantTrustPlugins_returnInterceptorState(DDS_DomainParticipantTrustPlugins *self,
                                                                     DDS_ParticipantGenericMessage *message,
                                                                     REDAWorker *) {
    static const char *const kMethod = "DDS_DomainParticipantTrustPlugins_returnInterceptorState";
    if (self == nullptr || self->suite == nullptr || message == nullptr) return DDS_BOOLEAN_FALSE;
    DDS_TrustInterceptorPlugin *crypto = &self->suite->interceptor;
    DDS_TrustPluginException ex{};
    if (!crypto->return_interceptor_state(crypto, &message->message_data, &ex)) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_RETURN_TEMPLATE, "Interceptor state.%s%s\n",
                                 plugPrefix(ex), plugMessage(ex));
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_DomainParticipantTrustPlugins_returnKeyRevisionToken(DDS_DomainParticipantTrustPlugins *self,
                                                                     DDS_ParticipantGenericMessage *message,
                                                                     REDAWorker *) {
    static const char *const kMethod = "DDS_DomainParticipantTrustPlugins_returnKeyRevisionToken";
    if (self == nullptr || self->suite == nullptr || message == nullptr) return DDS_BOOLEAN_FALSE;
    DDS_TrustInterceptorPlugin *crypto = &self->suite->interceptor;
    // This plug-in function is optional: when it is not set there is nobody to give the tokens to,
    // and that counts as success.
    if (crypto->return_local_key_revision_tokens == nullptr) return DDS_BOOLEAN_TRUE;
    DDS_TrustPluginException ex{};
    if (!crypto->return_local_key_revision_tokens(crypto, &message->message_data, &ex)) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_RETURN_TEMPLATE, "Key revision token.%s%s\n",
                                 plugPrefix(ex), plugMessage(ex));
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

}  // extern "C"
