// The argument check, record lookups and initial statuses that the
// publisher, writer and flow controller sources all use: one definition
// for all of them.
#ifndef DDS_C_PUBLICATION_PUBLICATION_HELPERS_H
#define DDS_C_PUBLICATION_PUBLICATION_HELPERS_H

#include "dds_c/dds_c_publication_status.h"
#include "domain/profile_lookup.h"
#include "infrastructure/entity_hooks.h"
#include "publication/datawriter_impl.h"
#include "publication/publisher_impl.h"
#include "qolvcore/pres_group.h"
#include "runtime/log_private.h"

namespace qolv::publication {

// True (and logged as a bad parameter named name) when argument is null.
inline bool badParameter(const void *argument, const char *name, const char *method) {
    if (argument != nullptr) return false;
    DDSLog_exception(DDS_SUBMODULE_MASK_PUBLICATION, method, DDS_LOG_BAD_PARAMETER_s, name);
    return true;
}

inline DDS_DomainParticipant *participantOf(DDS_DataWriter *self) {
    return reinterpret_cast<DDS_DomainParticipant *>(self->as_entity.participant);
}

inline DDS_DomainParticipant *participantOf(DDS_Publisher *self) {
    return reinterpret_cast<DDS_DomainParticipant *>(self->as_entity.participant);
}

// The participant's worker of the calling thread (a participant is its
// entity).
inline REDAWorker *workerOf(DDS_DomainParticipant *participant) {
    return DDS_DomainParticipant_get_workerI(reinterpret_cast<DDS_Entity *>(participant));
}

inline PRESGroup *groupOf(DDS_Publisher *self) { return PRESPsWriterGroup_asGroup(self->presPublisher); }

inline DDS_DomainParticipantFactoryEntityListener *entityListenerOf(DDS_Publisher *self) { return qolv::hooksOf(self); }

inline bool listsAutoRepresentation(const DDS_DataRepresentationQosPolicy &policy) {
    const DDS_Long n = DDS_DataRepresentationIdSeq_get_length(&policy.value);
    for (DDS_Long i = 0; i < n; ++i) {
        if (DDS_DataRepresentationIdSeq_get(&policy.value, i) == DDS_AUTO_DATA_REPRESENTATION) return true;
    }
    return false;
}

// A writer QoS record finalized on every path.
using LocalWriterQos = qolv::ScopedQos<DDS_DataWriterQos, DDS_DataWriterQos_initialize, DDS_DataWriterQos_finalize>;

// The writer statuses as they start.
inline constexpr DDS_OfferedDeadlineMissedStatus kDeadlineInitial = DDS_OfferedDeadlineMissedStatus_INITIALIZER;
inline constexpr DDS_LivelinessLostStatus kLivelinessLostInitial = DDS_LivelinessLostStatus_INITIALIZER;
inline constexpr DDS_PublicationMatchedStatus kMatchedInitial = DDS_PublicationMatchedStatus_INITIALIZER;
inline constexpr DDS_ReliableWriterCacheChangedStatus kCacheChangedInitial =
    DDS_ReliableWriterCacheChangedStatus_INITIALIZER;
inline constexpr DDS_ReliableReaderActivityChangedStatus kActivityInitial =
    DDS_ReliableReaderActivityChangedStatus_INITIALIZER;
inline constexpr DDS_ServiceRequestAcceptedStatus kServiceRequestInitial = DDS_ServiceRequestAcceptedStatus_INITIALIZER;

}  // namespace qolv::publication

#endif
