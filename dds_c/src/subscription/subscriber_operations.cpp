// A subscriber's configuration: its own QoS (held by the core reader
// group, but for the two members fixed at creation), the default QoS of its
// new readers, and its default QoS library and profile.
#include <vector>

#include "dds_c/dds_c_domain_profiles.h"
#include "domain/domain_participant_groups.h"
#include "domain/domain_participant_impl.h"
#include "domain/group_qos_ops.h"
#include "infrastructure/activity_scope.h"
#include "qolvcore/pres_group.h"
#include "qolvcore/result.h"
#include "qos/group_limits.h"
#include "runtime/log_private.h"
#include "subscription/subscriber_impl.h"
#include "subscription/subscription_helpers.h"

// Reads and changes a subscriber's settings, which live in two places. Changes to its own QoS go
// through the shared group templates to applyQos, which checks them and writes them to the core
// group; the default reader QoS and the default names stay in the subscriber's record. The default
// reader QoS has two sources, a stored copy or a profile, and default_datareader_qos_from_profile
// decides which one answers. A default name the subscriber doesn't set itself is asked of the
// participant at each call.
#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

namespace {

using qolv::subscription::badParameter;
using qolv::subscription::groupOf;
using qolv::subscription::participantOf;

// Asks the participant whether this worker may do the operation, given the subscriber's exclusive
// area, and logs a refusal. With tableArea true the question also covers the table area.
bool legal(DDS_Subscriber *self, bool tableArea, REDAWorker *worker, const char *method) {
    if (DDS_DomainParticipant_is_operation_legalI(self->as_entity.participant, self->as_entity.exclusive_area,
                                                  tableArea ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE, nullptr, worker)) {
        return true;
    }
    DDSLog_exception(SUBMODULE, method, DDS_LOG_ILLEGAL_OPERATION);
    return false;
}

using qolv::subscription::LocalReaderQos;

// The subscriber's name when set, else the participant's.
const char *defaultName(DDS_Subscriber *self, char *DDS_SubscriberImpl::*own,
                        const char *(*participants)(DDS_DomainParticipant *),
                        const ZUVLogMessageTemplate *activityParam, const char *parameter, const char *method) {
    // One body serves the three name getters: own selects the member of the record and
    // participants is the matching fallback.
    if (badParameter(self, "self", method)) return nullptr;
    qolv::ActivityScope scope;
    scope.entity(self, "Su", nullptr);
    scope.activity(activityParam, parameter);
    // Returns the record's own string, not a copy, so the caller must not free it or keep it
    // beyond a change of the name.
    if (self->*own != nullptr) return self->*own;
    DDS_DomainParticipant *participant = participantOf(self);
    if (participant == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "participant");
        return nullptr;
    }
    return participants(participant);
}

// Steps of set_qos after the hook: the checks, then the core group.
DDS_ReturnCode_t applyQos(DDS_Subscriber *self, const DDS_SubscriberQos *qos, REDAWorker *worker, const char *method) {
    // A failure to print the QoS is logged but doesn't stop the change.
    if (DDS_SubscriberQos_log(qos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_PRINTING_QOS_FAILURE_s, "DDS_SubscriberQos");
    }
    // Names the first fixed member that differs; if both do, only exclusive_area is logged. The
    // vendor flags are compared as true or false, so 1 and 2 count as equal.
    const char *immutable = nullptr;
    if (!DDS_ExclusiveAreaQosPolicy_equals(&qos->exclusive_area, &self->exclusive_area)) {
        immutable = "exclusive_area";
    } else if ((qos->protocol.vendor_specific_entity != 0) != (self->vendor_specific_entity != 0)) {
        immutable = "vendor_specific_entity";
    }
    if (immutable != nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_IMMUTABLE_POLICY_s, immutable);
        return DDS_RETCODE_IMMUTABLE_POLICY;
    }
    // Comes after the test of the fixed members, so a QoS that changes one of them and is also
    // inconsistent gives DDS_RETCODE_IMMUTABLE_POLICY.
    if (!DDS_SubscriberQos_is_consistentI(qos, participantOf(self))) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_INCONSISTENT_QOS);
        return DDS_RETCODE_INCONSISTENT_POLICY;
    }
    // The last test before the core is touched; up to here a refusal leaves the subscriber's QoS
    // as it was.
    if (!legal(self, true, worker, method)) return DDS_RETCODE_ILLEGAL_OPERATION;
    // Storage for the partition text, sized from this QoS. The property only points into it, so
    // the vector has to outlive both the core call and the finalizing below.
    std::vector<char> partition(qolv::qos::partitionTextCapacity(qos->partition));
    PRESPsReaderGroupProperty property{};
    property.partition.name = partition.data();
    property.partition.maximumLength = static_cast<uint32_t>(partition.size());
    // Uses the flag fixed at creation; the check above has already made sure that the new QoS
    // agrees with it.
    DDS_ReturnCode_t result = DDS_SubscriberQos_to_presentation_qos(qos, self->vendor_specific_entity, &property);
    if (result != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "interpret subscriber QoS");
    } else {
        int reason = ZUV_RESULT_OK;
        // The core reports its failure through reason, which is translated to a DDS return code.
        // The monitoring listener hears of the change only when this call succeeds.
        if (!PRESGroup_setProperty(groupOf(self), &reason, &property, worker)) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "subscriber QoS");
            result = DDS_ReturnCode_from_presentation_return_codeI(reason);
        } else if (const DDS_MonitoringListener *monitoring = DDS_Subscriber_get_monitoring_listenerI(self);
                   monitoring != nullptr && monitoring->subscriber_qos_change_after != nullptr) {
            monitoring->subscriber_qos_change_after(self, monitoring->listener_data);
        }
    }
    // Reached after success and after either failure, so the property is finalized exactly once.
    DDS_SubscriberQos_finalize_presentation_qosI(&property);
    return result;
}

// Tells the shared group templates how to handle a subscriber: its types, log words, hooks and the
// functions that convert its QoS to and from the core's property.
struct SubscriberQosKind {
    using Group = DDS_Subscriber;
    using Qos = qolv::ScopedQos<DDS_SubscriberQos, DDS_SubscriberQos_initialize, DDS_SubscriberQos_finalize>;
    using Property = PRESPsReaderGroupProperty;
    static constexpr uint32_t kSubmodule = SUBMODULE;
    static constexpr const char *kTag = "Su";
    static constexpr const char *kDefaultWord = "default subscriber QoS";
    static constexpr qolv::HookSlot kBeforeSetQos = &qolv::EntityHooks::on_before_subscriber_set_qos;
    static constexpr qolv::HookSlot kAfterSetQos = &qolv::EntityHooks::on_after_subscriber_set_qos;
    static const DDS_SubscriberQos *sentinel() { return &DDS_SUBSCRIBER_QOS_DEFAULT; }
    static constexpr auto participantDefault = DDS_DomainParticipant_get_default_subscriber_qos;
    static constexpr auto copy = DDS_SubscriberQos_copy;
    static constexpr auto apply = applyQos;
    // The leading :: is needed: the member already hides the function's name inside its own
    // initializer, so a plain groupOf would refer to itself.
    static constexpr auto groupOf = ::groupOf;
    static constexpr auto groupDataMax = DDS_DomainParticipant_get_subscriber_group_data_max_lengthI;
    static constexpr auto setupProperty = DDS_SubscriberQos_setup_presentation_qosI;
    static constexpr auto fromProperty = DDS_SubscriberQos_from_presentation_qos;
    static constexpr auto finalizeProperty = DDS_SubscriberQos_finalize_presentation_qosI;
};

}  // namespace

extern "C" {

// ---- Default reader QoS ----------------------------------------------------------------

DDS_ReturnCode_t DDS_Subscriber_get_default_datareader_qos_w_topic_name(DDS_Subscriber *self, DDS_DataReaderQos *qos,
                                                                        const char *topic_name) {
    static const char *const METHOD_NAME = "DDS_Subscriber_get_default_datareader_qos_w_topic_name";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(qos, "qos", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "Su", nullptr);
    scope.activity(DDS_ACTIVITY_GET_DEFAULT_QOS_e, "DR");
    // The stored copy isn't consulted while the flag is set, and a profile that can't be resolved
    // is an error, not a reason to fall back on that copy.
    if (self->default_datareader_qos_from_profile) {
        // Resolved afresh for each topic name: the profile's topic filters
        // choose.
        const DDS_ReturnCode_t result = DDS_DomainParticipantFactory_get_datareader_qos_from_profile_w_topic_name(
            DDS_DomainParticipant_get_participant_factoryI(self->as_entity.participant), qos,
            self->default_datareader_qos_library, self->default_datareader_qos_profile, topic_name);
        if (result != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_s, "get datareader qos from profile with topic name");
        }
        return result;
    }
    // Gives the caller a copy, so later changes to it don't reach the subscriber's default. The
    // topic name plays no part here.
    return DDS_DataReaderQos_copy(qos, &self->default_datareader_qos);
}

// Asks without a topic name, so a profile is resolved with a null name; with a stored default the
// answer is the same as for a named topic.
DDS_ReturnCode_t DDS_Subscriber_get_default_datareader_qos(DDS_Subscriber *self, DDS_DataReaderQos *qos) {
    return DDS_Subscriber_get_default_datareader_qos_w_topic_name(self, qos, nullptr);
}

DDS_ReturnCode_t DDS_Subscriber_set_default_datareader_qos(DDS_Subscriber *self, const DDS_DataReaderQos *qos) {
    static const char *const METHOD_NAME = "DDS_Subscriber_set_default_datareader_qos";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(qos, "qos", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "Su", nullptr);
    scope.activity(DDS_ACTIVITY_SET_DEFAULT_QOS_e, "DR");
    // Declared outside the if because effective may point to it until the end of the method.
    LocalReaderQos builtin;
    const DDS_DataReaderQos *effective = qos;
    // Recognized by address, not by content: a caller's own copy of the default QoS is handled
    // like any other QoS.
    if (qos == &DDS_DATAREADER_QOS_DEFAULT) {
        DDS_DataReaderQos_get_defaultI(&builtin.value);
        effective = &builtin.value;
    }
    // Comes before the copy, so an inconsistent QoS leaves the present default and its source
    // unchanged.
    if (!DDS_DataReaderQos_is_consistentI(effective, nullptr, participantOf(self), nullptr)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_INCONSISTENT_QOS);
        return DDS_RETCODE_INCONSISTENT_POLICY;
    }
    const DDS_ReturnCode_t result = DDS_DataReaderQos_copy(&self->default_datareader_qos, effective);
    // Cleared only after a successful copy. If it stayed set, the getter would go on resolving the
    // profile and the new QoS would never be seen.
    if (result == DDS_RETCODE_OK) self->default_datareader_qos_from_profile = DDS_BOOLEAN_FALSE;
    return result;
}

const char *DDS_Subscriber_get_default_profile(DDS_Subscriber *self) {
    return defaultName(self, &DDS_SubscriberImpl::default_profile, DDS_DomainParticipant_get_default_profile,
                       DDS_ACTIVITY_GET_DEFAULT_QOS_e, "PROFILE", "DDS_Subscriber_get_default_profile");
}

// Falls back separately from the profile name: a subscriber with its own default_profile but no
// default_profile_library gives its own profile here and the participant's library.
const char *DDS_Subscriber_get_default_profile_library(DDS_Subscriber *self) {
    return defaultName(self, &DDS_SubscriberImpl::default_profile_library,
                       DDS_DomainParticipant_get_default_profile_library, DDS_ACTIVITY_GET_DEFAULT_QOS_e, "PROFILE LIB",
                       "DDS_Subscriber_get_default_profile_library");
}

// Reads default_library, which is independent of the library that goes with the default profile;
// setting one has no effect on what the other getter returns.
const char *DDS_Subscriber_get_default_library(DDS_Subscriber *self) {
    return defaultName(self, &DDS_SubscriberImpl::default_library, DDS_DomainParticipant_get_default_library,
                       DDS_ACTIVITY_GET_DEFAULT_QOS_e, "LIBRARY", "DDS_Subscriber_get_default_library");
}

DDS_ReturnCode_t DDS_Subscriber_copy_from_topic_qos(DDS_Subscriber *self, DDS_DataReaderQos *datareader_qos,
                                                    const DDS_TopicQos *topic_qos) {
    static const char *const METHOD_NAME = "DDS_Subscriber_copy_from_topic_qos";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(datareader_qos, "datareader_qos", METHOD_NAME) ||
        badParameter(topic_qos, "topic_qos", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Works on the caller's QoS only and leaves the subscriber's default alone; self is checked
    // but otherwise unused. Past the null checks the method reports no failure.
    DDS_DataReaderQos_copy_from_topic_qosI(datareader_qos, topic_qos);
    return DDS_RETCODE_OK;
}

// ---- The subscriber's QoS ------------------------------------------------------------

DDS_ReturnCode_t DDS_Subscriber_set_qos(DDS_Subscriber *self, const DDS_SubscriberQos *qos) {
    // The template calls back into this file through SubscriberQosKind, whose apply member is
    // applyQos, where the checks and the core update are made.
    return qolv::group_ops::setQos<SubscriberQosKind>(self, qos, "DDS_Subscriber_set_qos");
}

// Uses the same SubscriberQosKind for the way back, from the core's property to the caller's QoS.
DDS_ReturnCode_t DDS_Subscriber_get_qos(DDS_Subscriber *self, DDS_SubscriberQos *qos) {
    return qolv::group_ops::getQos<SubscriberQosKind>(self, qos, "DDS_Subscriber_get_qos");
}

}  // extern "C"
