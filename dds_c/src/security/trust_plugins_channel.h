// The secure participant's message channel: samples of the participant
// generic messages by kind, their data holders, and the header
// conversions to and from the core's form.  The channel forwarder selects
// these for the internal "[ParticipantGenericMessage]" channel.
#ifndef DDS_C_SECURITY_TRUST_PLUGINS_CHANNEL_H
#define DDS_C_SECURITY_TRUST_PLUGINS_CHANNEL_H

#include "dds_c/dds_c_participant_generic_message.h"
#include "security/trust_plugins.h"

struct PRESParticipantGenericMessage;

// Message kinds the core names its messages by.
#define DDS_TRUST_MESSAGE_KIND_DATA_HOLDER               (-1)
#define DDS_TRUST_MESSAGE_KIND_AUTH                      1
#define DDS_TRUST_MESSAGE_KIND_AUTH_REQUEST_530          2
#define DDS_TRUST_MESSAGE_KIND_PARTICIPANT_CRYPTO_TOKENS 3
#define DDS_TRUST_MESSAGE_KIND_DATAWRITER_CRYPTO_TOKENS  4
#define DDS_TRUST_MESSAGE_KIND_DATAREADER_CRYPTO_TOKENS  5
#define DDS_TRUST_MESSAGE_KIND_AUTH_REQUEST              6
#define DDS_TRUST_MESSAGE_KIND_KEY_REVISION_TOKENS       7
#define DDS_TRUST_MESSAGE_KIND_IDENTITY_CREDENTIAL       9

// A sample wanted of the channel, optionally copied from another.
struct DDS_TrustPluginsChannelSampleRequest {
    struct DDS_DomainParticipantTrustPluginsChannel *channel;
    const void *sample;
};

extern "C" {

// The class id a new message of the kind gets ("UNKNOWN" for kinds
// without one).
const char *DDS_DomainParticipantTrustPluginsChannel_classIdOf(DDS_Long kind);

// Both pools and the core channel; on error the record is left finalized.
DDS_ReturnCode_t DDS_DomainParticipantTrustPluginsChannel_initialize(
    struct DDS_DomainParticipantTrustPluginsChannel *self, struct PRESParticipant *participant,
    struct REDAWorker *worker);
DDS_ReturnCode_t DDS_DomainParticipantTrustPluginsChannel_enableI(struct DDS_DomainParticipantTrustPluginsChannel *self,
                                                                  struct REDAWorker *worker);
void DDS_DomainParticipantTrustPluginsChannel_finalize(struct DDS_DomainParticipantTrustPluginsChannel *self,
                                                       struct REDAWorker *worker);

DDS_DataHolder *DDS_DomainParticipantTrustPluginsChannelDataHolderPlugin_get_sample(
    const struct DDS_TrustPluginsChannelSampleRequest *request, struct REDAWorker *worker);
void DDS_DomainParticipantTrustPluginsChannelDataHolderPlugin_return_sample(
    struct DDS_DomainParticipantTrustPluginsChannel *channel, DDS_DataHolder *holder, DDS_Boolean finalize);

// A message of the kind: class id set, and for the handshake and
// credential kinds one loaned data holder (length 0, maximum 1).
DDS_ParticipantGenericMessage *DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_get_sample(
    DDS_Long kind, const struct DDS_TrustPluginsChannelSampleRequest *request, struct REDAWorker *worker);
// Back to its pool; with give_back the plug-ins first get the tokens the
// message holds.
void DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_return_sample(
    DDS_Long kind, struct DDS_DomainParticipantTrustPluginsChannel *channel, DDS_ParticipantGenericMessage *message,
    DDS_Boolean give_back, struct REDAWorker *worker);
DDS_ParticipantGenericMessage *DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_get_sampleI(
    struct DDS_DomainParticipantTrustPluginsChannel *channel, DDS_Long kind, struct REDAWorker *worker);
void DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_return_sampleI(
    struct DDS_DomainParticipantTrustPluginsChannel *channel, DDS_Long kind, DDS_ParticipantGenericMessage *message,
    struct REDAWorker *worker);

// Header conversions; the core form also points at the sample it was
// read from.
DDS_Boolean DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_transform_sample_to_pres(
    struct PRESParticipantGenericMessage *out, const DDS_ParticipantGenericMessage *in);
DDS_Boolean DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_transform_sample_from_pres(
    DDS_ParticipantGenericMessage *out, const struct PRESParticipantGenericMessage *in);

// The tokens of a returned message given back to the plug-ins.
DDS_Boolean DDS_DomainParticipantTrustPlugins_returnHandshakeMessage(struct DDS_DomainParticipantTrustPlugins *self,
                                                                     DDS_ParticipantGenericMessage *message,
                                                                     struct REDAWorker *worker);
DDS_Boolean DDS_DomainParticipantTrustPlugins_returnIdentityCredentialMessage(
    struct DDS_DomainParticipantTrustPlugins *self, DDS_ParticipantGenericMessage *message, struct REDAWorker *worker);
DDS_Boolean DDS_DomainParticipantTrustPlugins_returnInterceptorState(struct DDS_DomainParticipantTrustPlugins *self,
                                                                     DDS_ParticipantGenericMessage *message,
                                                                     struct REDAWorker *worker);
DDS_Boolean DDS_DomainParticipantTrustPlugins_returnKeyRevisionToken(struct DDS_DomainParticipantTrustPlugins *self,
                                                                     DDS_ParticipantGenericMessage *message,
                                                                     struct REDAWorker *worker);
}

#endif
