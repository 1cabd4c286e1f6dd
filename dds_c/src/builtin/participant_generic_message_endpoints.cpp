// The participant generic message's sequence, type support and typed
// writer and reader, made by the sequence, type-support and typed-endpoint
// patterns.
#include "dds_c/dds_c_participant_generic_message.h"
#include "infrastructure/sequence_impl.h"
#include "infrastructure/type_support_pattern.h"
#include "infrastructure/typed_endpoint_pattern.h"

namespace {
// Expands one message type into its container and typed endpoints. The traits give the sequence
// the message's own initialize, finalize and copy functions, and the typed reader then reaches
// that sequence through MessageSeqAccess. Type support, reader and writer all take
// DDS_ParticipantGenericMessageTYPENAME, so the three agree on one registered name.
struct MessageTraits
    : qolv::seq::StructParamsTraits<DDS_ParticipantGenericMessage, DDS_ParticipantGenericMessage_initialize_w_params,
                                    DDS_ParticipantGenericMessage_finalize_w_params,
                                    DDS_ParticipantGenericMessage_copy> {
    // This is the C type's name, not the registered name "ParticipantGenericMessage" that the type
    // support and the endpoints use.
    static constexpr const char *typeName = "DDS_ParticipantGenericMessage";
};
}  // namespace

DDS_SEQUENCE_DEFINE(DDS_ParticipantGenericMessageSeq, MessageTraits)

QOLV_TYPE_SUPPORT_DEFINE_OPERATIONS(DDS_ParticipantGenericMessageTypeSupport, DDS_ParticipantGenericMessage,
                                    DDS_ParticipantGenericMessagePlugin, DDS_ParticipantGenericMessageTYPENAME)
QOLV_TYPE_SUPPORT_DEFINE_REGISTRATION(DDS_ParticipantGenericMessageTypeSupport, DDS_ParticipantGenericMessagePlugin)

QOLV_TYPED_SEQUENCE_ACCESS(MessageSeqAccess, DDS_ParticipantGenericMessageSeq, DDS_ParticipantGenericMessage);
// Reader and sequence must share the same element type, since the reader hands out its samples
// through this sequence.
QOLV_TYPED_DATAREADER_DEFINE(DDS_ParticipantGenericMessageDataReader, DDS_ParticipantGenericMessage,
                             DDS_ParticipantGenericMessageSeq, MessageSeqAccess, DDS_ParticipantGenericMessageTYPENAME)
QOLV_TYPED_DATAWRITER_DEFINE(DDS_ParticipantGenericMessageDataWriter, DDS_ParticipantGenericMessage,
                             DDS_ParticipantGenericMessagePluginSupport, DDS_ParticipantGenericMessageTYPENAME)
