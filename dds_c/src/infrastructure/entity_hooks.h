// The factory's entity-listener hooks as the entities' operations call
// them, and the worker of an entity's calling thread.
#ifndef DDS_C_INFRASTRUCTURE_ENTITY_HOOKS_H
#define DDS_C_INFRASTRUCTURE_ENTITY_HOOKS_H

#include "dds_c/dds_c_domain_factory.h"
#include "infrastructure/participant_access.h"

namespace qolv {

using EntityHooks = DDS_DomainParticipantFactoryEntityListener;
using HookSlot = DDS_DomainParticipantFactoryEntityListener_HookFunction EntityHooks::*;

template <typename Hook>
Hook hookOf(EntityHooks *hooks, HookSlot slot) {
    return hooks != nullptr ? reinterpret_cast<Hook>(hooks->*slot) : nullptr;
}

// The factory's entity-listener hooks, or null.
template <typename Entity>
EntityHooks *hooksOf(Entity *self) {
    DDS_DomainParticipantFactory *factory = self->as_entity.participant_factory;
    return factory != nullptr ? DDS_DomainParticipantFactory_get_entity_listener(factory) : nullptr;
}

template <typename Entity>
REDAWorker *workerOf(Entity *self) {
    return DDS_DomainParticipant_get_workerI(self->as_entity.participant);
}

}  // namespace qolv

#endif
