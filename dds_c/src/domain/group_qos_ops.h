// set_qos and get_qos of publishers and subscribers: the QoS the core
// group holds, changed between the factory's before and after hooks.
//
// K describes the group kind: Group, Qos (a ScopedQos record), Property
// (the core group's); kSubmodule, kTag, kDefaultWord (what a failure to
// read the participant's default logs), kBeforeSetQos, kAfterSetQos
// (hook slots), sentinel, participantDefault, copy, apply (the checks and
// the core group once a hook let the change go on), groupOf,
// groupDataMax, setupProperty, fromProperty, finalizeProperty.
#ifndef DDS_C_DOMAIN_GROUP_QOS_OPS_H
#define DDS_C_DOMAIN_GROUP_QOS_OPS_H

#include <vector>

#include "domain/domain_participant_impl.h"
#include "domain/profile_lookup.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/entity_hooks.h"
#include "qolvcore/pres_group.h"
#include "qolvcore/result.h"
#include "qos/group_limits.h"
#include "runtime/log_private.h"

namespace qolv::group_ops {

inline bool badArguments(uint32_t submodule, const void *self, const void *qos, const char *method) {
    const char *missing = self == nullptr ? "self" : qos == nullptr ? "qos" : nullptr;
    if (missing == nullptr) return false;
    DDSLog_exception(submodule, method, DDS_LOG_BAD_PARAMETER_s, missing);
    return true;
}

template <typename K>
DDS_ReturnCode_t setQos(typename K::Group *self, const typename K::Qos::Record *qos, const char *method) {
    using Record = typename K::Qos::Record;
    using BeforeSet = void *(*)(typename K::Group *, Record *, DDS_ReturnCode_t *, void *);
    using AfterSet = void (*)(typename K::Group *, DDS_ReturnCode_t, void *, void *);
    if (badArguments(K::kSubmodule, self, qos, method)) return DDS_RETCODE_BAD_PARAMETER;
    ActivityScope scope;
    scope.entity(self, K::kTag, nullptr);
    scope.activity(DDS_ACTIVITY_SET_QOS);
    REDAWorker *worker = workerOf(self);
    EntityHooks *hooks = hooksOf(self);

    // The sentinel stands for the participant's default of this moment,
    // whether or not a hook looks at the QoS first.
    typename K::Qos resolved;
    const Record *effective = qos;
    if (qos == K::sentinel()) {
        auto *participant = reinterpret_cast<DDS_DomainParticipant *>(self->as_entity.participant);
        if (K::participantDefault(participant, &resolved.value) != DDS_RETCODE_OK) {
            DDSLog_exception(K::kSubmodule, method, DDS_LOG_GET_FAILURE_s, K::kDefaultWord);
            return DDS_RETCODE_ERROR;
        }
        effective = &resolved.value;
    }
    // A before hook must let the change go on explicitly: its result word
    // starts at DDS_RETCODE_ERROR.
    DDS_ReturnCode_t result = DDS_RETCODE_ERROR;
    void *cookie = nullptr;
    typename K::Qos hooked;
    bool vetoed = false;
    if (auto before = hookOf<BeforeSet>(hooks, K::kBeforeSetQos); before != nullptr) {
        if (K::copy(&hooked.value, effective) != DDS_RETCODE_OK) {
            DDSLog_exception(K::kSubmodule, method, DDS_LOG_COPY_FAILURE_s, "qos");
            vetoed = true;
        } else {
            cookie = before(self, &hooked.value, &result, hooks->listener_data);
            vetoed = result != DDS_RETCODE_OK;
            effective = &hooked.value;
        }
    }
    if (!vetoed) result = K::apply(self, effective, worker, method);
    if (auto after = hookOf<AfterSet>(hooks, K::kAfterSetQos); after != nullptr) {
        after(self, result, cookie, hooks->listener_data);
    }
    return result;
}

template <typename K>
DDS_ReturnCode_t getQos(typename K::Group *self, typename K::Qos::Record *qos, const char *method) {
    if (badArguments(K::kSubmodule, self, qos, method)) return DDS_RETCODE_BAD_PARAMETER;
    ActivityScope scope;
    scope.entity(self, K::kTag, nullptr);
    scope.activity(DDS_ACTIVITY_GET_QOS);
    REDAWorker *worker = workerOf(self);
    if (!DDS_DomainParticipant_is_operation_legalI(self->as_entity.participant, self->as_entity.exclusive_area,
                                                   DDS_BOOLEAN_FALSE, nullptr, worker)) {
        DDSLog_exception(K::kSubmodule, method, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    auto *participant = reinterpret_cast<DDS_DomainParticipant *>(self->as_entity.participant);
    if (participant == nullptr) {
        DDSLog_exception(K::kSubmodule, method, DDS_LOG_GET_FAILURE_s, "domainParticipant");
        return DDS_RETCODE_ERROR;
    }
    std::vector<char> partition(qolv::qos::partitionTextCapacity(participant));
    typename K::Property property{};
    property.partition.name = partition.data();
    property.partition.maximumLength = static_cast<uint32_t>(partition.size());
    DDS_ReturnCode_t result = K::setupProperty(qos, &property, K::groupDataMax(participant));
    if (result != DDS_RETCODE_OK) {
        DDSLog_exception(K::kSubmodule, method, ZUV_LOG_ANY_FAILURE_s, "prepare QoS");
    } else {
        // The group hands back its own name strings (or none) in place of
        // the buffers lent for them: those are released here, the group's
        // are only read.
        const PRESEntityNameQosPolicy lent = property.entityName;
        int reason = ZUV_RESULT_OK;
        if (!PRESGroup_getProperty(K::groupOf(self), &reason, &property, worker)) {
            DDSLog_exception(K::kSubmodule, method, ZUV_LOG_GET_FAILURE_s, "QoS");
            result = DDS_RETCODE_ERROR;
        } else {
            qos->exclusive_area = self->exclusive_area;
            qos->protocol.vendor_specific_entity = self->vendor_specific_entity;
            if (K::fromProperty(qos, &property) != DDS_RETCODE_OK) {
                DDSLog_exception(K::kSubmodule, method, DDS_LOG_COPY_FAILURE_s, "QoS");
                result = DDS_RETCODE_ERROR;
            }
        }
        property.entityName = lent;
    }
    K::finalizeProperty(&property);
    return result;
}

}  // namespace qolv::group_ops

#endif
