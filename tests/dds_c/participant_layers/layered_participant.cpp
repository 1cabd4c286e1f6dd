// The stand-in participant and the participant accessors that read it.
#include "layered_participant.h"

#include <gtest/gtest.h>

#include <cstring>

#include "domain/domain_participant_configurator.h"
#include "publication/flow_controller_impl.h"

namespace layertest {

LayeredParticipant::LayeredParticipant() {
    // Clears the embedded C participant so that fields not set below read as zero or null. This
    // must come before DDS_Entity_initializeI, whose settings it would otherwise wipe out.
    std::memset(static_cast<void *>(&base_), 0, sizeof base_);
    // Initialized before the entity, which is given its address in the next call.
    EXPECT_TRUE(PRESLocalEntity_initialize(&localEntity_, nullptr));
    DDS_Entity_initializeI(&base_, nullptr, nullptr, nullptr, isEnabled, nullptr, &localEntity_, nullptr, nullptr);
}

// Pairs with the initialization in the constructor. The entity in base_ refers to localEntity_, so
// it must not be used after this.
LayeredParticipant::~LayeredParticipant() { PRESLocalEntity_finalize(&localEntity_); }

// Filled anew on each call and returned by value, so a caller may change its copy without
// affecting the limits reported by the accessors below.
DDS_DomainParticipantResourceLimitsQosPolicy LayeredParticipant::defaultLimits() {
    DDS_DomainParticipantResourceLimitsQosPolicy limits;
    DDS_DomainParticipantResourceLimitsQosPolicy_get_default(&limits);
    return limits;
}

// The entity calls back here to learn whether it is enabled, so a change of the field shows at the
// next query. The cast is valid only while base_ lies at the very start of the object; a member
// placed before it would break this.
int LayeredParticipant::isEnabled(DDS_Entity *self) { return reinterpret_cast<LayeredParticipant *>(self)->enabled; }

}  // namespace layertest

using layertest::LayeredParticipant;

extern "C" {

// The pointer goes into the participant's own string and holds until threadId is changed or the
// participant is destroyed.
const char *DDS_DomainParticipant_get_thread_participant_id(DDS_DomainParticipant *self) {
    return LayeredParticipant::of(self)->threadId.c_str();
}

DDS_Long DDS_DomainParticipant_get_property_validation_actionI(DDS_DomainParticipant *self) {
    return LayeredParticipant::of(self)->validationAction;
}

// A null participant gives null here, so callers can pass the handle on and test the result alone.
PRESParticipant *DDS_DomainParticipant_get_presentation_participantI(DDS_DomainParticipant *self) {
    return self != nullptr ? LayeredParticipant::of(self)->core : nullptr;
}

// The configurator may be absent, in which case the answer is null and not a read through a null
// pointer.
ZUVNetioConfigurator *DDS_DomainParticipant_get_netio_configuratorI(DDS_DomainParticipant *self) {
    DDS_DomainParticipantConfigurator *c = LayeredParticipant::of(self)->configurator;
    return c != nullptr ? c->netio_configurator : nullptr;
}

DDS_DomainParticipantConfigurator *DDS_DomainParticipant_get_configuratorI(DDS_DomainParticipant *self) {
    return LayeredParticipant::of(self)->configurator;
}

DISCPluginManager *DDS_DomainParticipant_get_discovery_plugin_managerI(DDS_DomainParticipant *self) {
    return LayeredParticipant::of(self)->manager;
}

DDS_DomainParticipantConcurrency *DDS_DomainParticipant_get_concurrencyI(DDS_DomainParticipant *self) {
    return LayeredParticipant::of(self)->concurrency;
}

DDS_DomainParticipantDatabase *DDS_DomainParticipant_get_databaseI(DDS_DomainParticipant *self) {
    return LayeredParticipant::of(self)->database;
}

// The stand-in announces within the resource-limits policy's defaults.
DDS_Long DDS_DomainParticipant_get_participant_user_data_max_lengthI(DDS_DomainParticipant *) {
    return LayeredParticipant::defaultLimits().participant_user_data_max_length;
}

DDS_Long DDS_DomainParticipant_get_participant_property_list_max_lengthI(DDS_DomainParticipant *) {
    return LayeredParticipant::defaultLimits().participant_property_list_max_length;
}

DDS_Long DDS_DomainParticipant_get_participant_property_string_max_lengthI(DDS_DomainParticipant *) {
    return LayeredParticipant::defaultLimits().participant_property_string_max_length;
}

DDS_Long DDS_DomainParticipant_get_transport_info_list_max_lengthI(DDS_DomainParticipant *) {
    return LayeredParticipant::defaultLimits().transport_info_list_max_length;
}

// Takes the entity form of the handle, hence the cast back to a participant. Null in gives null
// out.
REDAWorker *DDS_DomainParticipant_get_workerI(DDS_Entity *self) {
    return self != nullptr ? LayeredParticipant::of(reinterpret_cast<DDS_DomainParticipant *>(self))->worker : nullptr;
}

// The consistency check of flow controller properties depends on this value for its lower limit on
// bytes_per_token, so tests vary it through the record.
DDS_Long DDS_DomainParticipant_get_participant_max_rtps_overheadI(DDS_DomainParticipant *self) {
    return LayeredParticipant::of(self)->maxRtpsOverhead;
}

// Without a policy of its own the participant reports the library's default, so the caller's
// structure is filled either way.
void DDS_DomainParticipant_get_user_object_qosI(DDS_DomainParticipant *self, DDS_UserObjectQosPolicy *policy) {
    const DDS_UserObjectQosPolicy *given = LayeredParticipant::of(self)->userObjectQos;
    if (given != nullptr) {
        *policy = *given;
    } else {
        DDS_UserObjectQosPolicy_get_default(policy);
    }
}

// Supplies the property used when a caller passes DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT. It is
// copied at each call, so a change in the record affects later creations and changes but not
// controllers that already exist. A failed copy is passed on as the return code.
DDS_ReturnCode_t DDS_DomainParticipant_get_default_flowcontroller_property(DDS_DomainParticipant *self,
                                                                           DDS_FlowControllerProperty_t *property) {
    return DDS_FlowControllerProperty_copy(property, &LayeredParticipant::of(self)->defaultFlowControllerProperty);
}

}  // extern "C"
