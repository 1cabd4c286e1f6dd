// The argument check and record lookups that the subscriber, reader and
// condition sources all use: one definition for all of them.
#ifndef DDS_C_SUBSCRIPTION_SUBSCRIPTION_HELPERS_H
#define DDS_C_SUBSCRIPTION_SUBSCRIPTION_HELPERS_H

#include "domain/profile_lookup.h"
#include "qolvcore/pres_group.h"
#include "runtime/log_private.h"
#include "subscription/datareader_impl.h"
#include "subscription/subscriber_impl.h"

namespace qolv::subscription {

// True (and logged as a bad parameter named name) when argument is null.
inline bool badParameter(const void *argument, const char *name, const char *method) {
    if (argument != nullptr) return false;
    DDSLog_exception(DDS_SUBMODULE_MASK_SUBSCRIPTION, method, DDS_LOG_BAD_PARAMETER_s, name);
    return true;
}

inline DDS_DomainParticipant *participantOf(DDS_DataReader *self) {
    return reinterpret_cast<DDS_DomainParticipant *>(self->as_entity.participant);
}

inline DDS_DomainParticipant *participantOf(DDS_Subscriber *self) {
    return reinterpret_cast<DDS_DomainParticipant *>(self->as_entity.participant);
}

inline PRESGroup *groupOf(DDS_Subscriber *self) { return PRESPsReaderGroup_asGroup(self->presentation_subscriber); }

// A reader QoS record finalized on every path.
using LocalReaderQos = qolv::ScopedQos<DDS_DataReaderQos, DDS_DataReaderQos_initialize, DDS_DataReaderQos_finalize>;

}  // namespace qolv::subscription

#endif
