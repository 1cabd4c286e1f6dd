// The lookup of a child entity by its entity name, shared by the
// participant (publishers, subscribers) and the publisher and subscriber
// (writers, readers): under the lock of the entity that owns the walk,
// list the children into a local sequence and return the first whose QoS
// carries that name.  A child without a name never matches.
#ifndef DDS_C_INFRASTRUCTURE_NAMED_CHILD_LOOKUP_H
#define DDS_C_INFRASTRUCTURE_NAMED_CHILD_LOOKUP_H

#include <cstdint>
#include <cstring>

#include "dds_c/dds_c_entity.h"
#include "dds_c/dds_c_sequence.h"
#include "runtime/log_private.h"

namespace qolv {

// K describes the children of one kind:
//   Parent, Child, Seq, Qos;
//   list(parent, seq), getQos(child, qos) -> DDS_ReturnCode_t;
//   initializeQos(qos), finalizeQos(qos), name(qos) -> const DDS_EntityNameQosPolicy &;
//   length(seq), at(seq, i), finalizeSeq(seq);
//   kListWord, kQosWord: what a failure to list or to read a QoS names.
template <class K>
typename K::Child *firstChildNamed(typename K::Parent *parent, DDS_Entity *lockOwner, const char *name,
                                   uint32_t submodule, const char *method) {
    if (DDS_Entity_lock(lockOwner) != DDS_RETCODE_OK) {
        DDSLog_exception(submodule, method, DDS_LOG_LOCK_ENTITY_FAILURE);
        return nullptr;
    }
    typename K::Seq children = DDS_SEQUENCE_INITIALIZER;
    typename K::Qos qos;
    K::initializeQos(&qos);
    typename K::Child *found = nullptr;
    if (K::list(parent, &children) != DDS_RETCODE_OK) {
        DDSLog_exception(submodule, method, DDS_LOG_GET_FAILURE_s, K::kListWord);
    } else {
        const DDS_Long count = K::length(&children);
        for (DDS_Long i = 0; i < count; ++i) {
            typename K::Child *child = K::at(&children, i);
            if (K::getQos(child, &qos) != DDS_RETCODE_OK) {
                DDSLog_exception(submodule, method, DDS_LOG_GET_FAILURE_s, K::kQosWord);
                break;
            }
            const char *childName = K::name(qos).name;
            if (childName != nullptr && std::strcmp(childName, name) == 0) {
                found = child;
                break;
            }
        }
    }
    if (DDS_Entity_unlock(lockOwner) != DDS_RETCODE_OK) {
        DDSLog_exception(submodule, method, DDS_LOG_UNLOCK_ENTITY_FAILURE);
    }
    K::finalizeSeq(&children);
    K::finalizeQos(&qos);
    return found;
}

}  // namespace qolv

#endif
