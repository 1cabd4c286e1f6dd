// A stand-in participant record for the layer tests: an entity base and the
// layers a test hands it.  This test program links the participant's
// accessors to it.
#ifndef QOLV_TESTS_PARTICIPANT_LAYERS_LAYERED_PARTICIPANT_H
#define QOLV_TESTS_PARTICIPANT_LAYERS_LAYERED_PARTICIPANT_H

#include <string>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_transport.h"
#include "infrastructure/participant_access.h"
#include "infrastructure/entity_impl.h"
#include "qolvcore/pres_condition.h"

namespace layertest {

class LayeredParticipant {
public:
    LayeredParticipant();
    ~LayeredParticipant();
    LayeredParticipant(const LayeredParticipant &) = delete;
    LayeredParticipant &operator=(const LayeredParticipant &) = delete;

    DDS_DomainParticipant *handle() { return reinterpret_cast<DDS_DomainParticipant *>(&base_); }
    static LayeredParticipant *of(DDS_DomainParticipant *p) { return reinterpret_cast<LayeredParticipant *>(p); }
    // The resource-limits policy's defaults, which bound what the stand-in announces.
    static DDS_DomainParticipantResourceLimitsQosPolicy defaultLimits();

private:
    DDS_EntityImpl base_;  // first: the participant is its entity

public:
    int enabled = 0;
    std::string threadId = "ab#12";
    DDS_Long validationAction = DDS_PROPERTY_VALIDATION_ACTION_EXCEPTION;
    struct DDS_DomainParticipantConcurrency *concurrency = nullptr;
    struct DDS_DomainParticipantDatabase *database = nullptr;
    struct DDS_DomainParticipantConfigurator *configurator = nullptr;
    struct PRESParticipant *core = nullptr;
    struct DISCPluginManager *manager = nullptr;
    struct REDAWorker *worker = nullptr;
    // What the flow controllers read of the participant.
    DDS_Long maxRtpsOverhead = -1;
    DDS_FlowControllerProperty_t defaultFlowControllerProperty = DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT;
    const DDS_UserObjectQosPolicy *userObjectQos = nullptr;  // null: the defaults

private:
    static int isEnabled(DDS_Entity *self);

    PRESLocalEntity localEntity_{};
};

}  // namespace layertest

#endif
