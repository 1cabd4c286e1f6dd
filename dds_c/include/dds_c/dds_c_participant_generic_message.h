/* The participant generic message: what one participant (or one of its
 * endpoints) sends another over the participant message topics, a class
 * id ("dds.sec.auth" ...) and the data holders that carry the payload.
 * Authentication handshakes and the exchange of cryptographic tokens
 * travel this way.
 *
 * DDS_ParticipantGenericMessage is an ordinary generated type: a static
 * type code, the interpreter's CDR, the generated operation families, a
 * sequence, a type support registered as "ParticipantGenericMessage", and
 * a typed writer and reader.  Its class id member type,
 * DDS_GenericMessageClassId (an unbounded string), has the sample
 * operations without the serializing ones. */
#ifndef DDS_C_PARTICIPANT_GENERIC_MESSAGE_H
#define DDS_C_PARTICIPANT_GENERIC_MESSAGE_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_builtin_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_typed_endpoint.h"

DDS_C_BEGIN_DECLS

/* "DDS::GenericMessageClassId": an alias of an unbounded string, empty by
 * default. */
typedef char *DDS_GenericMessageClassId;

/* "DDS::ParticipantGenericMessage": no key. */
typedef struct DDS_ParticipantGenericMessage {
    DDS_MessageIdentity message_identity;
    DDS_MessageIdentity related_message_identity;
    DDS_GUID_t destination_participant_key;
    DDS_GUID_t destination_endpoint_key;
    DDS_GUID_t source_endpoint_key;
    DDS_GenericMessageClassId message_class_id;
    struct DDS_DataHolderSeq message_data;
} DDS_ParticipantGenericMessage;

DDS_SEQUENCE_DECLARE(DDS_ParticipantGenericMessageSeq, DDS_ParticipantGenericMessage);

/* The name the type is registered under: "ParticipantGenericMessage". */
extern DDS_DLLEXPORT const char *DDS_ParticipantGenericMessageTYPENAME;

DDS_GENERATED_TYPE_DECLARE(DDS_GenericMessageClassId);

DDS_GENERATED_TYPE_DECLARE_ALL(DDS_ParticipantGenericMessage);
DDS_GENERATED_TYPE_DECLARE_PLUGIN(DDS_ParticipantGenericMessage);

DDS_BUILTIN_TYPE_SUPPORT_DECLARE(DDS_ParticipantGenericMessageTypeSupport, DDS_ParticipantGenericMessage);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_ParticipantGenericMessageTypeSupport_register_type(DDS_DomainParticipant *participant, const char *type_name);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_ParticipantGenericMessageTypeSupport_unregister_type(DDS_DomainParticipant *participant, const char *type_name);

DDS_DATAWRITER_DECLARE(DDS_ParticipantGenericMessage);
DDS_DATAREADER_DECLARE(DDS_ParticipantGenericMessage);

DDS_C_END_DECLS

#endif
