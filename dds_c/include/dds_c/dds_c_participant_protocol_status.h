/* The participant's protocol status: the statistics of the message
 * interpreter that hands received samples to the participant's readers. */
#ifndef DDS_C_PARTICIPANT_PROTOCOL_STATUS_H
#define DDS_C_PARTICIPANT_PROTOCOL_STATUS_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_datareader_status.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_infrastructure.h"

DDS_C_BEGIN_DECLS

struct MIGInterpreterStat;

typedef struct DDS_DomainParticipantProtocolStatus {
    /* The change of the delivered-sample count since it was last cleared. */
    DDS_LongLong interpreter_count_1;
    /* The samples delivered so far. */
    DDS_LongLong interpreter_count_2;
    /* When the last one was delivered; DDS_TIME_INVALID until then. */
    DDS_Time_t interpreter_time;
} DDS_DomainParticipantProtocolStatus;

#define DDS_DomainParticipantProtocolStatus_INITIALIZER \
    { 0, 0, DDS_TIME_INVALID_INITIALIZER }

DDS_DLLEXPORT DDS_ReturnCode_t
DDS_DomainParticipantProtocolStatus_initialize(DDS_DomainParticipantProtocolStatus *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantProtocolStatus_copy(
    DDS_DomainParticipantProtocolStatus *self, const DDS_DomainParticipantProtocolStatus *source);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantProtocolStatus_finalize(DDS_DomainParticipantProtocolStatus *self);
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipantProtocolStatus_equals(const DDS_DomainParticipantProtocolStatus *left,
                                                                     const DDS_DomainParticipantProtocolStatus *right);
DDS_DLLEXPORT void DDS_DomainParticipantProtocolStatus_from_mig_status(DDS_DomainParticipantProtocolStatus *self,
                                                                       const struct MIGInterpreterStat *stat);

/* The plain getter clears the change count after reading; the _ex form
 * only when clear_change is true. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_participant_protocol_status(
    DDS_DomainParticipant *self, DDS_DomainParticipantProtocolStatus *status);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_participant_protocol_status_ex(
    DDS_DomainParticipant *self, DDS_DomainParticipantProtocolStatus *status, DDS_Boolean clear_change);
/* The type objects of the participant's registered types; -1 on failure. */
DDS_DLLEXPORT DDS_Long DDS_DomainParticipant_get_type_object_countI(DDS_DomainParticipant *self);

/* The participant's built-in discovery readers: the cache of the
 * publication and of the subscription reader (the publications and
 * subscriptions it discovered), and the protocol status of the reader with
 * that object id (participant, publication or subscription announcements
 * received).  clear_change clears the change counts after reading. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_builtin_publication_reader_cache_statusI(
    DDS_DomainParticipant *self, DDS_DataReaderCacheStatus *status);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_builtin_subscription_reader_cache_statusI(
    DDS_DomainParticipant *self, DDS_DataReaderCacheStatus *status);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_builtin_discovery_reader_protocol_statusI(
    DDS_DomainParticipant *self, DDS_DataReaderProtocolStatus *status, DDS_Boolean clear_change,
    DDS_UnsignedLong object_id);

DDS_C_END_DECLS

#endif
