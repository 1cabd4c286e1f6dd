// Changing a participant's QoS: the new record is pushed into the layers
// in a fixed order, each refusing what it cannot change; a refusal leaves
// the layers before it changed.  Also the profile and single-property
// forms, and the monitoring listener told of QoS changes.
#include <cstring>

#include "dds_c/dds_c_string.h"
#include "domain/domain_participant_factory_profiles.h"
#include "domain/domain_participant_impl.h"
#include "domain/domain_participant_parts.h"
#include "infrastructure/activity_scope.h"
#include "runtime/log_private.h"

// Funnels QoS changes through DDS_DomainParticipant_set_qos, which works on a private copy of the
// caller's record, checks it as a whole and then has applyQos hand it to one layer after another.
// The profile form resolves a record under the factory lock and the property form edits a copy of
// the current QoS; both then call set_qos with the result. Nothing is rolled back, so the order
// inside applyQos decides what a refused change leaves behind. The monitoring callback runs after
// the last layer has accepted, and reads a listener record that the set and unset functions guard
// with a flag.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// Handed to the property lookup in applyQos, so flow controller setup gets a separate list instead
// of the whole property policy.
constexpr const char *kFlowControllerPrefix = "dds.flow_controller.token_bucket.";
const ZUVLogMessageTemplate kCouldNotLogQos[1] = {{0x020F0C84u, "ERROR: could not log '%s' QoS object\n"}};

using qolv::participant::badParameter;

// A participant QoS record finalized on every path.
class QosRecord {
public:
    // The outcome of the initialize call is kept because the destructor must not finalize a record
    // that failed to initialize; callers test ok() before using get().
    QosRecord() : initialized_(DDS_DomainParticipantQos_initialize(&qos_) == DDS_RETCODE_OK) {}
    ~QosRecord() {
        if (initialized_) DDS_DomainParticipantQos_finalize(&qos_);
    }
    // A copy would hold the same inner pointers and finalize them a second time, so the record has
    // exactly one owner.
    QosRecord(const QosRecord &) = delete;
    QosRecord &operator=(const QosRecord &) = delete;
    bool ok() const { return initialized_; }
    DDS_DomainParticipantQos *get() { return &qos_; }

private:
    // Must stay declared ahead of initialized_: members are built in declaration order, and the
    // initializer of initialized_ fills this one.
    DDS_DomainParticipantQos qos_;
    bool initialized_;
};

// Steps 5 to 15 of set_qos on the working record.
DDS_ReturnCode_t applyQos(DDS_DomainParticipant *self, DDS_DomainParticipantQos *qos, REDAWorker *worker,
                          const DDS_DiscoveryQosPolicy *currentDiscovery, const char *method) {
    // The exclusive area, database and transport steps come first and log their refusals as
    // immutable policies. A change refused here has not yet reached the presentation layer, the
    // service or the stored name.
    DDS_ReturnCode_t result = DDS_DomainParticipantConcurrency_set_qos(&self->concurrency, &qos->exclusive_area);
    if (result != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_IMMUTABLE_POLICY_s, "exclusive_area");
        return result;
    }
    result = DDS_DomainParticipantDatabase_set_qos(&self->database, &qos->database, worker);
    if (result != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_IMMUTABLE_POLICY_s, "database");
        return result;
    }
    result = DDS_DomainParticipantConfigurator_set_qos(&self->configurator, qos);
    if (result != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_IMMUTABLE_POLICY_s, "transport configuration QoS");
        return result;
    }
    result = DDS_DomainParticipantPresentation_set_qos(&self->presentation, qos, worker);
    if (result != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "participant QoS");
        return result;
    }
    // The property string limits come from the participant's own limits, not from the resource
    // limits in the record being applied.
    result = DDS_DomainParticipantService_set_qos(&self->service, qos, self->limits.writer_property_string_max_length,
                                                  self->limits.reader_property_string_max_length);
    if (result != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "publish/subscribe service QoS");
        return result;
    }
    // Only the name is kept in the participant record.
    const char *name = qos->participant_name.name;
    // Three cases: a null name drops the stored one, an equal name changes nothing and allocates
    // nothing, and a different name replaces the stored one.
    if (name == nullptr) {
        DDS_String_free(self->name);
        self->name = nullptr;
    } else if (self->name == nullptr || std::strcmp(self->name, name) != 0) {
        // Duplicated because qos is a working record that the caller finalizes on return. The copy
        // is made before the old name is freed, so running out of memory keeps the old name in
        // place.
        char *copy = DDS_String_dup(name);
        if (copy == nullptr) {
            DDSLog_exception(SUBMODULE, method, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRING_d,
                             static_cast<int>(std::strlen(name)));
            return DDS_RETCODE_ERROR;
        }
        DDS_String_free(self->name);
        self->name = copy;
    }
    // A negative id skips the check, leaving the index as it is. With a participant_index of 3,
    // the values -1 and 3 pass, while 4 is refused as immutable.
    if (qos->wire_protocol.participant_id >= 0 && qos->wire_protocol.participant_id != self->participant_index) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s,
                         "immutable policy: discovery QoS (participant_index)");
        return DDS_RETCODE_IMMUTABLE_POLICY;
    }
    // Takes the saved policy rather than self->presentation.discovery, since the presentation step
    // above has already run and may have replaced that one with the new values; a comparison with
    // it would miss the change.
    result = DDS_DomainParticipantDiscovery_set_qosI(&self->discovery, qos, currentDiscovery);
    if (result != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "discovery QoS");
        return result;
    }
    // Must equal the limit the participant already holds; both a larger and a smaller value are
    // refused.
    if (qos->resource_limits.max_partitions != self->limits.max_partitions) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s,
                         "immutable policy: resource_limits QoS (max_partitions)");
        return DDS_RETCODE_IMMUTABLE_POLICY;
    }
    // From here to the finalize call, failures are stored in result instead of returned, so the
    // list is released on success and failure alike.
    DDS_PropertyQosPolicy controllers;
    DDS_PropertyQosPolicy_initialize(&controllers);
    if (DDS_PropertyQosPolicyHelper_get_properties(&qos->property, &controllers, kFlowControllerPrefix) !=
        DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_GET_FAILURE_s, "flow controller properties from property qos");
        result = DDS_RETCODE_ERROR;
    } else if (DDS_DomainParticipant_setup_flow_controllers(self, &controllers) != 0) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "setup flow controllers");
        result = DDS_RETCODE_ERROR;
    }
    DDS_PropertyQosPolicy_finalize(&controllers);
    if (result != DDS_RETCODE_OK) return result;
    // Reached only when the flow controllers were set up. Its return code becomes the result of
    // the whole sequence, and no message is logged here when it fails.
    return DDS_DomainParticipantTrustPlugins_setupSecureProperties(&self->trust_plugins, &qos->property, worker);
}

}  // namespace

extern "C" {

// Applies a full QoS record to the participant. Everything up to the saved discovery policy
// touches only local records, so a failure before applyQos leaves the participant as it was.
DDS_ReturnCode_t DDS_DomainParticipant_set_qos(DDS_DomainParticipant *self, const DDS_DomainParticipantQos *qos) {
    static const char *const METHOD = "DDS_DomainParticipant_set_qos";
    if (badParameter(self, "self", METHOD) || badParameter(qos, "qos", METHOD)) return DDS_RETCODE_BAD_PARAMETER;
    qolv::ActivityScope activity;
    activity.entity(self, "DP", self->name);
    activity.activity(DDS_ACTIVITY_SET_QOS);

    // A working copy is needed because qos is const and user_object is overwritten below; its
    // destructor covers each early return.
    QosRecord work;
    if (!work.ok()) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "%s", "qos");
        return DDS_RETCODE_ERROR;
    }
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    // The default is recognized by address, not by content: passing DDS_PARTICIPANT_QOS_DEFAULT
    // itself fetches the factory's current default, while a different record with equal values is
    // copied as it stands.
    if (qos == &DDS_PARTICIPANT_QOS_DEFAULT) {
        DDS_DomainParticipantFactory *factory = DDS_DomainParticipant_get_participant_factoryI(&self->entity);
        result = DDS_DomainParticipantFactory_get_default_participant_qos(factory, work.get());
        if (result != DDS_RETCODE_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
                                     "Default DDS_DomainParticipantQos");
            return result;
        }
    } else if ((result = DDS_DomainParticipantQos_copy(work.get(), qos)) != DDS_RETCODE_OK) {
        return result;
    }
    // The print hides secret property values.
    if (DDS_DomainParticipantQos_log(work.get()) != DDS_RETCODE_OK) {
        // A failed print is reported and then ignored; it does not stop the QoS change.
        DDSLog_exception(SUBMODULE, METHOD, kCouldNotLogQos, "DDS_DomainParticipantQos");
    }
    // Checked on the complete record before any layer sees it, so contradictory policies are
    // turned away with nothing applied.
    result = DDS_DomainParticipantQos_is_consistentI(work.get(), self, -1);
    if (result != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_INCONSISTENT_QOS);
        return result;
    }
    // user_object cannot change after creation; the new value is ignored.
    work.get()->user_object = self->user_object;

    // What discovery compares with, taken before the presentation layer
    // caches the new record.
    DDS_DiscoveryQosPolicy currentDiscovery;
    // Initialized before the copy so that it can be finalized even when the copy fails. No wrapper
    // class owns it, hence the explicit finalize on both paths.
    DDS_DiscoveryQosPolicy_initialize(&currentDiscovery);
    if (DDS_DiscoveryQosPolicy_copy(&currentDiscovery, &self->presentation.discovery) == nullptr) {
        DDS_DiscoveryQosPolicy_finalize(&currentDiscovery);
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_COPY_FAILURE_s, "discovery QoS");
        return DDS_RETCODE_ERROR;
    }
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(&self->entity);
    result = applyQos(self, work.get(), worker, &currentDiscovery, METHOD);
    // Released before result is tested, so a refusal by a layer does not leak it.
    DDS_DiscoveryQosPolicy_finalize(&currentDiscovery);
    if (result != DDS_RETCODE_OK) return result;

    // Called only after all layers have accepted. The flag is tested as well as the pointer
    // because the listener record keeps its old contents after an unset or a failed set.
    if (self->monitoring_listener_set && self->monitoring_listener.participant_qos_change_after != nullptr) {
        self->monitoring_listener.participant_qos_change_after(self, self->monitoring_listener.listener_data);
    }
    return DDS_RETCODE_OK;
}

// Resolves a profile to a QoS record and applies it through DDS_DomainParticipant_set_qos. A null
// profile_name selects the default profile, and a null library_name the default library.
DDS_ReturnCode_t DDS_DomainParticipant_set_qos_with_profile(DDS_DomainParticipant *self, const char *library_name,
                                                            const char *profile_name) {
    static const char *const METHOD = "DDS_DomainParticipant_set_qos_with_profile";
    if (badParameter(self, "self", METHOD)) return DDS_RETCODE_BAD_PARAMETER;
    qolv::ActivityScope activity;
    activity.entity(self, "DP", self->name);
    activity.activity(DDS_ACTIVITY_SET_QOS);
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipant_get_participant_factoryI(&self->entity);
    // Held across the lookup and the copy, because the record found belongs to the provider and is
    // read through a pointer until it has been copied into work.
    if (DDS_DomainParticipantFactory_lockI(factory) != 0) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "lock factory");
        return DDS_RETCODE_ERROR;
    }
    QosRecord work;
    // Once the lock is taken, failures go into result and make the later steps skip themselves;
    // returning directly would leave the factory locked.
    DDS_ReturnCode_t result = work.ok() ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
    if (!work.ok()) DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "%s", "qos");
    DDS_QosProvider *provider = DDS_DomainParticipantFactory_get_providerI(factory);
    // The participant's defaults first, then the factory's.
    const char *library = library_name;
    const char *profile = profile_name;
    // Library and profile are replaced together. With library_name "L" and a null profile_name,
    // "L" is dropped in favour of the library that goes with the default profile.
    if (result == DDS_RETCODE_OK && profile == nullptr) {
        profile = self->default_profile;
        library = self->default_profile_library;
        if (profile == nullptr) {
            profile = DDS_QosProvider_get_default_profile(provider);
            library = DDS_QosProvider_get_default_profile_library(provider);
        }
        if (profile == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_NOT_FOUND_s, "profile");
            result = DDS_RETCODE_ERROR;
        }
    }
    // Also reached when the default profile came without a library, not just when the caller
    // passed a null one.
    if (result == DDS_RETCODE_OK && library == nullptr) {
        library =
            self->default_library != nullptr ? self->default_library : DDS_QosProvider_get_default_library(provider);
        if (library == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_NOT_FOUND_s, "library");
            result = DDS_RETCODE_ERROR;
        }
    }
    DDS_XMLObject *object = nullptr;
    if (result == DDS_RETCODE_OK && (object = DDS_QosProvider_lookup_objectI(provider, library, profile)) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_PROFILE_NOT_FOUND_ss, library, profile);
        result = DDS_RETCODE_ERROR;
    }
    if (result == DDS_RETCODE_OK) {
        DDS_Boolean useDefault = DDS_BOOLEAN_FALSE;
        const DDS_DomainParticipantQos *found = DDS_QosProvider_participant_qos_of_objectI(object, &useDefault);
        // The flag is looked at before the pointer: when it is set, the defaults are used and
        // found is not read. A null record without the flag is an error.
        if (useDefault) {
            if (DDS_DomainParticipantQos_get_defaultI(work.get()) != DDS_RETCODE_OK) {
                DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
                                         "Default Participant QoS");
                result = DDS_RETCODE_ERROR;
            }
        } else if (found == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_USER_TEMPLATE, "unexpected error");
            result = DDS_RETCODE_ERROR;
        } else {
            result = DDS_DomainParticipantQos_copy(work.get(), found);
        }
    }
    // An unlock failure turns a success into an error but does not overwrite an earlier failure
    // code.
    if (DDS_DomainParticipantFactory_unlockI(factory) != 0) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "unblock factory");
        if (result == DDS_RETCODE_OK) result = DDS_RETCODE_ERROR;
    }
    if (result != DDS_RETCODE_OK) return result;
    // Runs after the factory has been unlocked here. work is a local record, so its address cannot
    // be mistaken for the default marker and set_qos copies its values.
    result = DDS_DomainParticipant_set_qos(self, work.get());
    if (result != DDS_RETCODE_OK) DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_SET_FAILURE_s, "qos");
    return result;
}

// Changes one property by reading the current QoS, editing that copy and applying the whole record
// again, so the checks of set_qos hold here too. A null value is rejected, so it cannot be used to
// remove a property.
DDS_ReturnCode_t DDS_DomainParticipant_set_property(DDS_DomainParticipant *self, const char *property_name,
                                                    const char *value, DDS_Boolean propagate) {
    static const char *const METHOD = "DDS_DomainParticipant_set_property";
    if (badParameter(self, "self", METHOD) || badParameter(property_name, "property_name", METHOD) ||
        badParameter(value, "value", METHOD)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope activity;
    activity.entity(self, "DP", self->name);
    activity.activity(DDS_ACTIVITY_SET_PROPERTY);
    QosRecord qos;
    if (!qos.ok() || DDS_DomainParticipant_get_qos(self, qos.get()) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_GET_FAILURE_s, "participant QoS");
        return DDS_RETCODE_ERROR;
    }
    // Edits only the local copy; a failure here leaves the participant's own properties untouched.
    if (DDS_PropertyQosPolicyHelper_assert_property(&qos.get()->property, property_name, value, propagate) !=
        DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_ASSERT_TEMPLATE, "property with name %s",
                                 property_name);
        return DDS_RETCODE_ERROR;
    }
    const DDS_ReturnCode_t result = DDS_DomainParticipant_set_qos(self, qos.get());
    if (result != DDS_RETCODE_OK) DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_SET_FAILURE_s, "DomainParticipant QoS");
    return result;
}

// ---- Monitoring listener --------------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipant_set_monitoring_listener(DDS_DomainParticipant *self,
                                                               const DDS_MonitoringListener *listener) {
    static const char *const METHOD = "DDS_DomainParticipant_set_monitoring_listener";
    if (badParameter(self, "self", METHOD) || badParameter(listener, "listener", METHOD)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The listener has to be in place before the participant is enabled; later attempts fail.
    if (DDS_DomainParticipant_is_enabledI(&self->entity)) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_PARTICIPANT_ENABLED_ERROR);
        return DDS_RETCODE_ERROR;
    }
    // One listener at a time: replacing it takes an unset first.
    if (self->monitoring_listener_set) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_SET_FAILURE_s, "monitoring listener");
        return DDS_RETCODE_ERROR;
    }
    // The structure is copied, so the caller's own may go away, but listener_data is a pointer and
    // what it points to is still shared. It is stored before the service call, which receives
    // self.
    self->monitoring_listener = *listener;
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(&self->entity);
    const DDS_ReturnCode_t result = DDS_DomainParticipantService_set_status_listener(&self->service, self, worker);
    if (result != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_SET_FAILURE_s, "service status listener");
        return result;
    }
    // Set last: if the service refuses its status listener, the flag stays false, the stored
    // record is ignored by set_qos and the caller may try again.
    self->monitoring_listener_set = DDS_BOOLEAN_TRUE;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DomainParticipant_unset_monitoring_listener(DDS_DomainParticipant *self) {
    static const char *const METHOD = "DDS_DomainParticipant_unset_monitoring_listener";
    if (badParameter(self, "self", METHOD)) return DDS_RETCODE_BAD_PARAMETER;
    // Cleared before the service is told, so later QoS changes no longer reach the callback. The
    // record itself is not wiped; the flag alone makes it inactive and allows a new listener to be
    // set.
    self->monitoring_listener_set = DDS_BOOLEAN_FALSE;
    DDS_DomainParticipantService_unset_status_listener(&self->service,
                                                       DDS_DomainParticipant_get_workerI(&self->entity));
    return DDS_RETCODE_OK;
}

}  // extern "C"
