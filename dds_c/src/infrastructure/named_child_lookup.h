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

// The operations that list one kind of children and read their names.
template <class Parent, class Child, class Seq, class Qos>
struct ChildKind {
    DDS_ReturnCode_t (*list)(Parent *parent, Seq *children);
    DDS_ReturnCode_t (*getQos)(Child *child, Qos *qos);
    DDS_ReturnCode_t (*initializeQos)(Qos *qos);
    DDS_ReturnCode_t (*finalizeQos)(Qos *qos);
    DDS_EntityNameQosPolicy Qos::*name;
    DDS_Long (*length)(const Seq *children);
    Child *(*at)(const Seq *children, DDS_Long index);
    DDS_Boolean (*finalizeSeq)(Seq *children);
    const char *listWord;  // what a failure to list names
    const char *qosWord;   // what a failure to read a QoS names
};

template <class Parent, class Child, class Seq, class Qos>
Child *firstChildNamed(const ChildKind<Parent, Child, Seq, Qos> &kind, Parent *parent, DDS_Entity *lockOwner,
                       const char *name, uint32_t submodule, const char *method) {
    if (DDS_Entity_lock(lockOwner) != DDS_RETCODE_OK) {
        DDSLog_exception(submodule, method, DDS_LOG_LOCK_ENTITY_FAILURE);
        return nullptr;
    }
    Seq children = DDS_SEQUENCE_INITIALIZER;
    Qos qos;
    kind.initializeQos(&qos);
    Child *found = nullptr;
    if (kind.list(parent, &children) != DDS_RETCODE_OK) {
        DDSLog_exception(submodule, method, DDS_LOG_GET_FAILURE_s, kind.listWord);
    } else {
        const DDS_Long count = kind.length(&children);
        for (DDS_Long i = 0; i < count; ++i) {
            Child *child = kind.at(&children, i);
            if (kind.getQos(child, &qos) != DDS_RETCODE_OK) {
                DDSLog_exception(submodule, method, DDS_LOG_GET_FAILURE_s, kind.qosWord);
                break;
            }
            const char *childName = (qos.*kind.name).name;
            if (childName != nullptr && std::strcmp(childName, name) == 0) {
                found = child;
                break;
            }
        }
    }
    if (DDS_Entity_unlock(lockOwner) != DDS_RETCODE_OK) {
        DDSLog_exception(submodule, method, DDS_LOG_UNLOCK_ENTITY_FAILURE);
    }
    kind.finalizeSeq(&children);
    kind.finalizeQos(&qos);
    return found;
}

}  // namespace qolv

#endif
