// A monitoring class made by the test instead of a monitoring library:
// it records what the glue hands it and answers as the test tells it.
#ifndef QOLV_TEST_MONITORING_FIXTURE_H
#define QOLV_TEST_MONITORING_FIXTURE_H

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_monitoring.h"
#include "monitoring/monitoring_globals.h"

namespace qolvtest {

// Stands in for a monitoring class: the constructor fills the function table in base with small
// lambdas that record their arguments and give the answers set in the flags. A test makes its fake
// current() and registers create, which hands out the address of base, and each callback that
// receives that pointer gets back to the fake through of(). MonitoringTest does this wiring around
// a test and undoes it in TearDown, where monitoring is disabled while the fake is still current.
// Tests then read the recorded lists and counters.
struct FakeMonitoringClass {
    ZUV_MonitoringClass base{};
    bool shared = false;
    bool preFinalizeAnswer = true;
    // One answer for both pause callbacks, the one for a resource and the one for its children.
    bool pauseAnswer = true;
    bool pushAnswer = true;
    std::atomic<int> finalized{0};
    // One assert_resource call appends to asserted, classes, entities and forwarders alike, so
    // entry i of each list describes the same call.
    std::vector<std::string> asserted;
    std::vector<DDS_UnsignedLong> classes;
    std::vector<void *> entities;
    std::vector<const ZUV_MonitoringResourceForwarder *> forwarders;
    std::vector<void *> deleted;
    std::vector<void *> paused;
    std::vector<void *> childrenPaused;
    std::vector<void *> childrenDeleted;
    std::vector<DDS_UnsignedLong> pushed;
    std::vector<std::string> posted;
    int commands = 0;
    int created = 0;
    int resourceCount = 0;
    // A plain struct copy, so its pointer members still refer to the caller's data.
    ZUV_MonitoringProperty_t property{};

    // The cast works only while base is the first member, because the class pointer and the fake
    // must then share one address.
    static FakeMonitoringClass *of(ZUV_MonitoringClass *c) { return reinterpret_cast<FakeMonitoringClass *>(c); }

    FakeMonitoringClass() {
        base.pre_finalize = [](ZUV_MonitoringClass *c) -> DDS_Boolean { return of(c)->preFinalizeAnswer; };
        base.finalize = [](ZUV_MonitoringClass *c) { ++of(c)->finalized; };
        // This callback gets no class pointer, so it has to go through current(), which must be
        // set whenever it can be called.
        base.is_shared_library = []() -> DDS_Boolean { return current()->shared; };
        base.assert_resource = [](ZUV_MonitoringClass *c, DDS_UnsignedLong *index, const DDS_GUID_t *,
                                  DDS_UnsignedLong resourceClass, const char *name, void *entity, void *,
                                  const ZUV_MonitoringResourceForwarder *forwarder) -> void * {
            FakeMonitoringClass *self = of(c);
            self->asserted.emplace_back(name);
            self->classes.push_back(resourceClass);
            self->entities.push_back(entity);
            self->forwarders.push_back(forwarder);
            *index = 1;
            // The handle is just a distinct address inside the fake. Slots repeat after 64
            // resources: the 65th call has count 64, and 64 % 64 gives slot 0 again.
            return &self->resources[self->resourceCount++ % 64];
        };
        // Handles point into resources, so there is nothing to free and the call is only noted.
        base.delete_resource = [](ZUV_MonitoringClass *c, void *r) { of(c)->deleted.push_back(r); };
        base.pause_resource_metrics = [](ZUV_MonitoringClass *c, void *r) -> DDS_Boolean {
            of(c)->paused.push_back(r);
            return of(c)->pauseAnswer;
        };
        base.pause_resource_children_metrics = [](ZUV_MonitoringClass *c, void *r) -> DDS_Boolean {
            of(c)->childrenPaused.push_back(r);
            return of(c)->pauseAnswer;
        };
        base.delete_resource_children = [](ZUV_MonitoringClass *c, void *r) { of(c)->childrenDeleted.push_back(r); };
        // Keeps the index alone. A test that needs the group or the resource puts its own function
        // here, as MonitoringEventHook does.
        base.push_event_metric = [](ZUV_MonitoringClass *c, void *, void *, DDS_UnsignedLong index) -> DDS_Boolean {
            of(c)->pushed.push_back(index);
            return of(c)->pushAnswer;
        };
        base.dispatch_command = [](ZUV_MonitoringClass *c, const void *, const DDS_SampleInfo *) -> DDS_Boolean {
            ++of(c)->commands;
            return DDS_BOOLEAN_TRUE;
        };
        base.post_log_message = [](ZUV_MonitoringClass *c, const char *text, int, unsigned int, const DDS_Duration_t *,
                                   int, void *, int, DDS_UnsignedLong) -> DDS_Boolean {
            of(c)->posted.emplace_back(text);
            return DDS_BOOLEAN_TRUE;
        };
    }

    // The class the registered create function hands out.
    static FakeMonitoringClass *&current() {
        // A local static behind a reference lets callers assign the pointer and needs no separate
        // definition in a source file.
        static FakeMonitoringClass *instance = nullptr;
        return instance;
    }

    static ZUV_MonitoringClass *create(void *factory, const ZUV_MonitoringProperty_t *property) {
        FakeMonitoringClass *self = current();
        if (self == nullptr) return nullptr;
        ++self->created;
        self->base.owner = factory;
        self->property = *property;  // kept for inspection only, never finalized
        return &self->base;
    }

    int resources[64] = {};
};

// The factory exists, the core counts as static and the fake class is
// registered; monitoring is switched off again at the end.
class MonitoringTest : public ::testing::Test {
protected:
    // A derived fixture calls this first, since factory_ and globals_ are null until it has run.
    void SetUp() override {
        ASSERT_NE(factory_ = DDS_DomainParticipantFactory_get_instance(), nullptr);
        globals_ = ZUV_MonitoringGlobals_get_instance();
        ZUV_Monitoring_set_core_is_sharedI(DDS_BOOLEAN_FALSE);
        FakeMonitoringClass::current() = &fake_;
        globals_->createClass = FakeMonitoringClass::create;
    }
    void TearDown() override {
        // A test may have left this at false; the disable below should meet a class that agrees to
        // be finalized.
        fake_.preFinalizeAnswer = true;
        // Has to come before current() is cleared, because is_shared_library dereferences it.
        ZUV_Monitoring_disable();
        globals_->createClass = nullptr;
        FakeMonitoringClass::current() = nullptr;
        ZUV_Monitoring_set_core_is_sharedI(DDS_BOOLEAN_TRUE);
        ZUV_Monitoring_set_library_nameI(nullptr);
        // A derived fixture must delete its participants before it calls this TearDown, as the
        // factory is finalized here.
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }
    DDS_DomainParticipantFactory *factory_ = nullptr;
    ZUV_MonitoringGlobals *globals_ = nullptr;
    FakeMonitoringClass fake_;
};

}  // namespace qolvtest

#endif
