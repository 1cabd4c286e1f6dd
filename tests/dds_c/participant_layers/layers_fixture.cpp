// The layers of a stand-in participant, built and taken down in order.
#include "layers_fixture.h"

#include <atomic>

#include "qolvcore/netio.h"
#include "qolvcore/reda_worker.h"

namespace layertest {

namespace {

std::atomic<uint32_t> gNextHost{0x7e570000};

// Finalizes its policy on scope exit, so that enableTransports can return the configurator's
// result directly.
struct PropertyList {
    DDS_PropertyQosPolicy policy;
    PropertyList() { DDS_PropertyQosPolicy_initialize(&policy); }
    ~PropertyList() { DDS_PropertyQosPolicy_finalize(&policy); }
};

}  // namespace

// Keeps a reference to the QoS, not a copy: the caller's QoS must outlive this object, and later
// builds see changes made to it in between.
Layers::Layers(const DDS_DomainParticipantQos &qos_, DDS_Long domain_)
    : qos(qos_), domain(domain_), index(qos_.wire_protocol.participant_id) {
    workerFactory = REDAWorkerFactory_new("layers", nullptr);
    worker = REDAWorkerFactory_createWorker(workerFactory, "main");
    guid = {gNextHost.fetch_add(1), 0xA, 0xB, 0};
    // EXPECT and not ASSERT, because gtest's ASSERT macros return from the function and cannot
    // stand in a constructor. A failure is recorded and construction goes on.
    EXPECT_EQ(DDS_DomainParticipantConcurrency_initialize(&concurrency, workerFactory, &qos.exclusive_area),
              DDS_RETCODE_OK);
    // Needs the concurrency layer first, for its database_ea. The configurator below in turn takes
    // the active database and semaphore made here.
    EXPECT_EQ(
        DDS_DomainParticipantDatabase_initialize(&database, record.threadId.c_str(), &qos.database,
                                                 concurrency.database_ea, workerFactory, nullptr, nullptr, worker),
        DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantConfigurator_initialize(&configurator, &qos, database.active_database,
                                                           concurrency.configurator_ea, database.semaphore,
                                                           &database.shutdown_timeout, worker),
              DDS_RETCODE_OK);
    // Plain pointers into this object. They stay valid because the record and the layers are
    // members of the same uncopyable Layers.
    record.worker = worker;
    record.concurrency = &concurrency;
    record.database = &database;
    record.configurator = &configurator;
    record.userObjectQos = &qos.user_object;
}

DDS_ReturnCode_t Layers::buildPresentation() {
    ZUVOsapiThreadFactory *factories[3] = {nullptr, nullptr, nullptr};
    // The participant_id comparison tells the layer whether the QoS fixes the index: 0 does, -1
    // leaves it to be found.
    const DDS_ReturnCode_t rc = DDS_DomainParticipantPresentation_initialize(
        &presentation, DDS_DomainParticipantFactory_get_instance(), domain, &qos, &guid, record.threadId.c_str(),
        qos.wire_protocol.participant_id >= 0, nullptr, 0, database.active_database, &concurrency, nullptr, nullptr,
        configurator.netio_configurator, workerFactory, nullptr, factories, worker);
    if (rc == DDS_RETCODE_OK) {
        hasPresentation = true;
        record.core = presentation.core;
        DDS_DomainParticipantDatabase_set_pres_participant(&database, presentation.core);
    }
    return rc;
}

// Call only after buildPresentation has succeeded, as its core is passed on. The C call reports
// success as 0, and other values become DDS_RETCODE_ERROR.
DDS_ReturnCode_t Layers::buildDiscovery() {
    const int rc = DDS_DomainParticipantDiscovery_initialize(
        &discovery, domain, participant(), &qos, presentation.core, concurrency.table_ea, concurrency.table_ea,
        concurrency.table_ea, concurrency.record_ea, ZUVEventActiveDatabase_getDatabase(database.active_database),
        worker);
    if (rc == 0) {
        hasDiscovery = true;
        record.manager = discovery.manager;
    }
    return rc == 0 ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

DDS_ReturnCode_t Layers::buildService() {
    const DDS_ReturnCode_t rc = DDS_DomainParticipantService_initialize(
        &service, DDS_DomainParticipantFactory_get_instance(), &qos, presentation.core, configurator.netio_configurator,
        nullptr, 0, nullptr, nullptr, database.active_database, concurrency.table_ea, concurrency.remote_ea,
        concurrency.blocking_ea, nullptr, workerFactory, worker);
    hasService = rc == DDS_RETCODE_OK;
    return rc;
}

// A null discovery list, passed when the flag is false, keeps the configurator from reading the
// discovery plug-in lists at all.
DDS_ReturnCode_t Layers::enableTransports(DDS_Boolean withDiscoveryProperties) {
    PropertyList transport;
    PropertyList discoveryProperties;
    DDS_PropertyQosPolicyHelper_get_propertiesI(&qos.property, &transport.policy, "dds.transport.", "test",
                                                DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_FALSE);
    DDS_PropertyQosPolicyHelper_get_properties(&qos.property, &discoveryProperties.policy, "dds.discovery.");
    return DDS_DomainParticipantConfigurator_enable(&configurator, nullptr, participant(), &transport.policy,
                                                    withDiscoveryProperties ? &discoveryProperties.policy : nullptr,
                                                    DDS_BOOLEAN_FALSE, worker);
}

// Passes index by address so that the index found comes back: from a negative participant_id, the
// first participant of a domain ends with 0 and the second with 1. Enable the transports first;
// without any, the result is DDS_RETCODE_NO_DATA.
int Layers::reserveIndex() {
    return DDS_DomainParticipantPresentation_reserve_participant_index_entryports(&presentation, &index, worker);
}

// Works in two passes: the layers are first quieted while their neighbours still exist, then
// finalized.
Layers::~Layers() {
    if (hasDiscovery) {
        DDS_DomainParticipantDiscovery_shutdownI(&discovery, worker);
    }
    if (hasPresentation) {
        // Runs even if no index was reserved or the test has already released the ports.
        DDS_DomainParticipantPresentation_release_participant_index_entryports(&presentation, worker);
        DDS_DomainParticipantPresentation_wakeup(&presentation, worker);
    }
    if (hasService) {
        // Takes the presentation's core, so it has to come before the presentation is finalized.
        DDS_DomainParticipantService_prefinalize(&service, presentation.core, worker);
    }
    if (hasPresentation) {
        DDS_DomainParticipantPresentation_prefinalize(&presentation, worker);
    }
    EXPECT_EQ(DDS_DomainParticipantConfigurator_finalize(&configurator, worker), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantDatabase_prefinalize(&database, worker), DDS_RETCODE_OK);
    if (hasService) {
        DDS_DomainParticipantService_finalize(&service, worker);
    }
    if (hasPresentation) {
        DDS_DomainParticipantPresentation_finalize(&presentation, worker);
    }
    if (hasDiscovery) {
        DDS_DomainParticipantDiscovery_finalizeI(&discovery, worker);
    }
    EXPECT_EQ(DDS_DomainParticipantDatabase_finalize(&database, worker), 0);
    // Follows the database, which was given one of its exclusive areas. The factory goes last
    // because this call still uses it.
    DDS_DomainParticipantConcurrency_finalize(&concurrency, workerFactory);
    REDAWorkerFactory_delete(workerFactory);
}

int32_t installed(Layers &l) {
    return ZUVNetioConfigurator_getInstalledTransportCount(l.configurator.netio_configurator);
}

}  // namespace layertest
