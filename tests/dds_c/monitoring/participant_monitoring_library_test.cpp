// A participant naming a monitoring library: the library is loaded once
// per factory and shared, attached before the participant is enabled,
// told every entity's life cycle, and finalized when the last participant
// naming it goes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dds_c/dds_c_builtin_type_registration.h"
#include "dds_c/dds_c_builtin_types.h"
#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_monitoring_listener.h"
#include "dds_c/dds_c_policy_property.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_subscriber.h"
#include "dds_c/dds_c_topic.h"
#include "test_support.h"

namespace {

// The library's class and what it was told.
struct FakeLibrary {
    DDS_DomainParticipantMonitoringClass base{};
    int createStatus = DDS_MONITORING_LIBRARY_STATUS_OK;
    int loads = 0;
    int finalized = 0;
    int instances = 0;
    int detached = 0;
    std::vector<DDS_UnsignedLong> codes;
    int instance = 0;

    static FakeLibrary &get() {
        static FakeLibrary library;
        return library;
    }
    void reset() { *this = FakeLibrary{}; }

    static DDS_DomainParticipantMonitoringClass *create(int *status, void *, DDS_UnsignedLong) {
        FakeLibrary &self = get();
        ++self.loads;
        self.base.finalize = [](DDS_DomainParticipantMonitoringClass *) { ++get().finalized; };
        self.base.create_instance = [](int *s, DDS_DomainParticipantMonitoringClass *, void *) -> void * {
            ++get().instances;
            *s = DDS_MONITORING_LIBRARY_STATUS_OK;
            return &get().instance;
        };
        self.base.detach_instance = [](void *) -> int {
            ++get().detached;
            return DDS_MONITORING_LIBRARY_STATUS_OK;
        };
        self.base.notify = [](void *, DDS_UnsignedLong code, void *, void *) { get().codes.push_back(code); };
        *status = self.createStatus;
        return &self.base;
    }
};

std::string pointerText(DDS_DomainParticipantMonitoringCreateFunction function) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", reinterpret_cast<void *>(function));
    return text;
}

class ParticipantMonitoringLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        FakeLibrary::get().reset();
        ASSERT_NE(factory_ = DDS_DomainParticipantFactory_get_instance(), nullptr);
        DDS_DomainParticipantQos_initialize(&qos_);
        ASSERT_EQ(DDS_DomainParticipantFactory_get_default_participant_qos(factory_, &qos_), DDS_RETCODE_OK);
    }
    void TearDown() override {
        for (DDS_DomainParticipant *p : participants_) {
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory_, p), DDS_RETCODE_OK);
        }
        DDS_DomainParticipantQos_finalize(&qos_);
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }
    void setProperty(const char *name, const std::string &value) {
        ASSERT_EQ(DDS_PropertyQosPolicyHelper_assert_property(&qos_.property, name, value.c_str(), DDS_BOOLEAN_FALSE),
                  DDS_RETCODE_OK);
    }
    void nameFakeLibrary() {
        setProperty("zuv.monitor.library", "fakemonitor");
        setProperty("zuv.monitor.create_function_ptr", pointerText(FakeLibrary::create));
    }
    DDS_DomainParticipant *create() {
        DDS_DomainParticipant *p =
            DDS_DomainParticipantFactory_create_participant(factory_, 0, &qos_, nullptr, DDS_STATUS_MASK_NONE);
        if (p != nullptr) participants_.push_back(p);
        return p;
    }
    bool remove(DDS_DomainParticipant *p) {
        for (auto it = participants_.begin(); it != participants_.end(); ++it) {
            if (*it != p) continue;
            participants_.erase(it);
            return DDS_DomainParticipantFactory_delete_participant(factory_, p) == DDS_RETCODE_OK;
        }
        return false;
    }

    DDS_DomainParticipantFactory *factory_ = nullptr;
    DDS_DomainParticipantQos qos_;
    std::vector<DDS_DomainParticipant *> participants_;
};

TEST_F(ParticipantMonitoringLibrary, AParticipantNamingNoLibraryMakesNoLibraryCall) {
    ASSERT_NE(create(), nullptr);
    EXPECT_EQ(FakeLibrary::get().loads, 0);
    EXPECT_TRUE(FakeLibrary::get().codes.empty());
}

TEST_F(ParticipantMonitoringLibrary, CreationFailsWhenTheLibraryCannotBeLoadedOrRefusesItsClass) {
    struct Case {
        const char *name;
        const char *library;
        const char *property;  // null: no create-function property
        const char *value;
        int createStatus;
        const char *logged;
    };
    const std::string pointer = pointerText(FakeLibrary::create);
    const Case cases[] = {
        {"no create function", "fakemonitor", nullptr, nullptr, 2, "create function property"},
        {"a path as library", "../fakemonitor", "zuv.monitor.create_function", "create", 2, "load monitoring library"},
        {"a missing library", "qolvtestnosuchmonitor", "zuv.monitor.create_function", "create", 2,
         "load monitoring library"},
        {"a pointer that is no address", "fakemonitor2", "zuv.monitor.create_function_ptr", "zz", 2, "create function"},
        {"a refused class", "fakemonitor3", "zuv.monitor.create_function_ptr", pointer.c_str(), 1, "monitoring class"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeLibrary::get().reset();
        FakeLibrary::get().createStatus = c.createStatus;
        DDS_DomainParticipantQos_finalize(&qos_);
        DDS_DomainParticipantQos_initialize(&qos_);
        ASSERT_EQ(DDS_DomainParticipantFactory_get_default_participant_qos(factory_, &qos_), DDS_RETCODE_OK);
        setProperty("zuv.monitor.library", c.library);
        if (c.property != nullptr) setProperty(c.property, c.value);
        qolvtest::LogCapture log;
        EXPECT_EQ(create(), nullptr);
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_EQ(FakeLibrary::get().finalized, FakeLibrary::get().loads);  // a refused class is finalized
    }
}

TEST_F(ParticipantMonitoringLibrary, TwoParticipantsShareOneLoadAndTheLastOneFinalizesIt) {
    nameFakeLibrary();
    DDS_DomainParticipant *first = create();
    DDS_DomainParticipant *second = create();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(FakeLibrary::get().loads, 1);
    EXPECT_EQ(FakeLibrary::get().instances, 2);

    ASSERT_TRUE(remove(first));
    EXPECT_EQ(FakeLibrary::get().detached, 1);
    EXPECT_EQ(FakeLibrary::get().finalized, 0);
    ASSERT_TRUE(remove(second));
    EXPECT_EQ(FakeLibrary::get().detached, 2);
    EXPECT_EQ(FakeLibrary::get().finalized, 1);
}

TEST_F(ParticipantMonitoringLibrary, EnablingAPublisherNotifiesItThenEachOfItsWriters) {
    nameFakeLibrary();
    qos_.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
    DDS_DomainParticipant *p = create();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(DDS_Entity_enable(DDS_DomainParticipant_as_entity(p)), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_KeyedStringTypeSupport_register_type(p, DDS_KeyedStringTYPENAME), DDS_RETCODE_OK);
    DDS_Topic *topic = DDS_DomainParticipant_create_topic(p, "Told", DDS_KeyedStringTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                          nullptr, DDS_STATUS_MASK_NONE);
    DDS_Publisher *publisher =
        DDS_DomainParticipant_create_publisher(p, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(topic, nullptr);
    ASSERT_NE(publisher, nullptr);
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(DDS_Publisher_create_datawriter(publisher, topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr,
                                                  DDS_STATUS_MASK_NONE),
                  nullptr);
    }
    FakeLibrary::get().codes.clear();
    ASSERT_EQ(DDS_Entity_enable(DDS_Publisher_as_entity(publisher)), DDS_RETCODE_OK);
    const std::vector<DDS_UnsignedLong> expected = {0x210, 0x410, 0x410};
    EXPECT_EQ(FakeLibrary::get().codes, expected);
}

TEST_F(ParticipantMonitoringLibrary, TheFactoryFindsTheParticipantAndItsEntitiesByKey) {
    DDS_DomainParticipant *p = create();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(DDS_KeyedStringTypeSupport_register_type(p, DDS_KeyedStringTYPENAME), DDS_RETCODE_OK);
    DDS_Subscriber *subscriber =
        DDS_DomainParticipant_create_subscriber(p, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(subscriber, nullptr);
    DDS_BuiltinTopicKey_t participantKey{};
    DDS_BuiltinTopicKey_t subscriberKey{};
    ASSERT_EQ(DDS_DomainParticipant_get_builtin_topic_key(p, &participantKey), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_Subscriber_get_builtin_topic_key(subscriber, &subscriberKey), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantFactory_lookup_entity(factory_, &participantKey),
              DDS_DomainParticipant_as_entity(p));
    EXPECT_EQ(DDS_DomainParticipantFactory_lookup_entity(factory_, &subscriberKey),
              DDS_Subscriber_as_entity(subscriber));
    DDS_BuiltinTopicKey_t unknown = subscriberKey;
    unknown.value[0] ^= 0xFFFFFFFFu;
    EXPECT_EQ(DDS_DomainParticipantFactory_lookup_entity(factory_, &unknown), nullptr);
    EXPECT_EQ(DDS_DomainParticipantFactory_lookup_entity(factory_, nullptr), nullptr);
}

}  // namespace
