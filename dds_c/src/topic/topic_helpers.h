// The argument check and participant and topic lookups that the topic,
// content-filtered topic and filter registry sources all use: one
// definition for all of them.
#ifndef DDS_C_TOPIC_TOPIC_HELPERS_H
#define DDS_C_TOPIC_TOPIC_HELPERS_H

#include "domain/profile_lookup.h"
#include "infrastructure/participant_access.h"
#include "runtime/log_private.h"
#include "topic/topic_impl.h"

namespace qolv::topic {

// True (and logged as a bad parameter named name) when p is null.
inline bool badParameter(const void *p, const char *name, const char *method) {
    if (p != nullptr) return false;
    DDSLog_exception(DDS_SUBMODULE_MASK_TOPIC, method, DDS_LOG_BAD_PARAMETER_s, name);
    return true;
}

inline DDS_Entity *participantEntity(DDS_DomainParticipant *participant) {
    return reinterpret_cast<DDS_Entity *>(participant);
}

inline REDAWorker *workerOf(DDS_DomainParticipant *participant) {
    return DDS_DomainParticipant_get_workerI(participantEntity(participant));
}

// Legal on the calling thread against the participant's exclusive area.
inline bool legal(DDS_DomainParticipant *participant) {
    return DDS_DomainParticipant_is_operation_legalI(participantEntity(participant),
                                                     participantEntity(participant)->exclusive_area, DDS_BOOLEAN_TRUE,
                                                     nullptr, workerOf(participant)) != DDS_BOOLEAN_FALSE;
}

inline PRESTopic *coreOf(DDS_Topic *self) { return static_cast<PRESTopic *>(self->description._presentation_topic); }

// A topic QoS that finalizes itself.
using LocalQos = qolv::ScopedQos<DDS_TopicQos, DDS_TopicQos_initialize, DDS_TopicQos_finalize>;

}  // namespace qolv::topic

#endif
