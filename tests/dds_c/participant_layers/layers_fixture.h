// The layers of a participant built from a participant QoS the way the
// participant record builds them, on a stand-in participant record, and
// taken down in the reverse order.
#ifndef QOLV_TESTS_PARTICIPANT_LAYERS_LAYERS_FIXTURE_H
#define QOLV_TESTS_PARTICIPANT_LAYERS_LAYERS_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>

#include "dds_c/dds_c.h"
#include "domain/domain_participant_concurrency.h"
#include "domain/domain_participant_configurator.h"
#include "domain/domain_participant_discovery.h"
#include "domain/domain_participant_presentation.h"
#include "domain/domain_participant_service.h"
#include "layered_participant.h"

namespace layertest {

// A participant QoS that finalizes itself (the library's defaults).
struct Qos {
    Qos() {
        DDS_DomainParticipantQos_initialize(&value);
        DDS_DomainParticipantQos_get_defaultI(&value);
    }
    ~Qos() { DDS_DomainParticipantQos_finalize(&value); }
    Qos(const Qos &) = delete;
    Qos &operator=(const Qos &) = delete;
    void property(const char *name, const char *value_) {
        DDS_PropertyQosPolicyHelper_assert_property(&value.property, name, value_, DDS_BOOLEAN_FALSE);
    }
    DDS_DomainParticipantQos value;
};

class Layers {
public:
    // Builds the concurrency, database and configurator layers.
    explicit Layers(const DDS_DomainParticipantQos &qos, DDS_Long domain = 0);
    ~Layers();
    Layers(const Layers &) = delete;
    Layers &operator=(const Layers &) = delete;

    DDS_DomainParticipant *participant() { return record.handle(); }
    // The presentation layer (and with it the core participant).
    DDS_ReturnCode_t buildPresentation();
    DDS_ReturnCode_t buildDiscovery();
    DDS_ReturnCode_t buildService();
    // The configurator's enable with the participant's "dds.transport." and
    // "dds.discovery." properties.
    DDS_ReturnCode_t enableTransports(DDS_Boolean withDiscoveryProperties = DDS_BOOLEAN_TRUE);
    // Reserves the participant index (the QoS's participant_id).
    int reserveIndex();

    const DDS_DomainParticipantQos &qos;
    DDS_Long domain;
    DDS_Long index;
    LayeredParticipant record;
    REDAWorkerFactory *workerFactory = nullptr;
    REDAWorker *worker = nullptr;
    DDS_DomainParticipantConcurrency concurrency{};
    DDS_DomainParticipantDatabase database{};
    DDS_DomainParticipantConfigurator configurator{};
    DDS_DomainParticipantPresentation presentation{};
    DDS_DomainParticipantDiscovery discovery{};
    DDS_DomainParticipantService service{};
    bool hasPresentation = false;
    bool hasDiscovery = false;
    bool hasService = false;
    PRESGuid guid{};
};

// Turns warnings on for the scope, so that a log capture sees them.
struct WarningsOn {
    WarningsOn() : saved(DDSLog_g_instrumentationMask) { DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_WARN; }
    ~WarningsOn() { DDSLog_g_instrumentationMask = saved; }
    WarningsOn(const WarningsOn &) = delete;
    WarningsOn &operator=(const WarningsOn &) = delete;
    unsigned int saved;
};

// Number of transports installed in the layers' configurator.
int32_t installed(Layers &l);

}  // namespace layertest

#endif
