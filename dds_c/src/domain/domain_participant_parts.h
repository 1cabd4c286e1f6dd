// The parts of a participant its own sources reach for most: the entity it
// is, the calling thread's worker, the factory's entity-listener hooks and
// the check of a required argument; one definition each for every source
// that needs them.
#ifndef DDS_C_DOMAIN_DOMAIN_PARTICIPANT_PARTS_H
#define DDS_C_DOMAIN_DOMAIN_PARTICIPANT_PARTS_H

#include "domain/domain_participant_impl.h"
#include "runtime/log_private.h"

namespace qolv::participant {

inline DDS_Entity *entityOf(DDS_DomainParticipant *self) { return &self->entity; }

inline REDAWorker *workerOf(DDS_DomainParticipant *self) { return DDS_DomainParticipant_get_workerI(&self->entity); }

// The hooks of the participant's factory, or null.
inline DDS_DomainParticipantFactoryEntityListener *entityListenerOf(DDS_DomainParticipant *self) {
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipant_get_participant_factoryI(&self->entity);
    return factory != nullptr ? DDS_DomainParticipantFactory_get_entity_listener(factory) : nullptr;
}

// True (and logged as a bad parameter named name) when argument is null.
inline bool badParameter(const void *argument, const char *name, const char *method) {
    if (argument != nullptr) return false;
    DDSLog_exception(DDS_SUBMODULE_MASK_DOMAIN, method, DDS_LOG_BAD_PARAMETER_s, name);
    return true;
}

}  // namespace qolv::participant

#endif
