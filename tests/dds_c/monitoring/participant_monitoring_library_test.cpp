// A participant naming a monitoring library: the library is loaded once
// per factory and shared, attached before the participant is enabled,
// told every entity's life cycle, and finalized when the last participant
// naming it goes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dds_c/dds_c_builtin_type_registration.h"
#include "dds_c/dds_c_builtin_types.h"
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_domain_endpoints.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_monitoring_listener.h"
#include "dds_c/dds_c_policy_participant.h"
#include "dds_c/dds_c_policy_property.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_subscriber.h"
#include "dds_c/dds_c_topic.h"
#include "peer_process.h"
#include "test_support.h"
#include "eventually.h"

namespace {

// The library's class and what it was told.
struct FakeLibrary {
    // The function table handed to the factory. create() fills in four entries and value
    // initialization leaves the others null.
    DDS_DomainParticipantMonitoringClass base{};
    // What create() reports. A test sets another value to play a library that refuses, though the
    // class pointer is returned all the same.
    int createStatus = DDS_MONITORING_LIBRARY_STATUS_OK;
    int loads = 0;
    int finalized = 0;
    int instances = 0;
    int detached = 0;
    // Codes outside the 0x600 and 0x700 groups, in the order told. No lock guards them, unlike the
    // pairs below.
    std::vector<DDS_UnsignedLong> codes;
    // Matching and writer-locator pairs: code, local entity (told on core
    // threads too).
    std::mutex pairsMutex;
    std::vector<std::pair<DDS_UnsignedLong, void *>> pairs;
    // Its address serves as the instance handle for each participant; the value is not read.
    int instance = 0;

    // One shared object, because the callbacks are lambdas without captures, turned into plain
    // function pointers, and have no other way to reach the state.
    static FakeLibrary &get() {
        static FakeLibrary library;
        return library;
    }
    // Clears the function table too, so it may run only while no participant is attached to the
    // class.
    void reset() {
        std::lock_guard<std::mutex> lock(pairsMutex);
        base = {};
        createStatus = DDS_MONITORING_LIBRARY_STATUS_OK;
        loads = finalized = instances = detached = 0;
        codes.clear();
        pairs.clear();
    }
    // Looks without removing, so a test can poll it until a pair told on another thread turns up.
    bool told(DDS_UnsignedLong code, void *entity) {
        std::lock_guard<std::mutex> lock(pairsMutex);
        return std::find(pairs.begin(), pairs.end(), std::make_pair(code, entity)) != pairs.end();
    }
    // Copies out and empties the list under one lock. Each check therefore sees just the pairs
    // told since the last take, and one arriving in between is kept for the next.
    std::vector<std::pair<DDS_UnsignedLong, void *>> takePairs() {
        std::lock_guard<std::mutex> lock(pairsMutex);
        return std::exchange(pairs, {});
    }

    // The entry point whose address the tests pass as a property. It counts a load even when
    // createStatus says no, which lets a test compare loads with finalizations.
    static DDS_DomainParticipantMonitoringClass *create(int *status, void *, DDS_UnsignedLong) {
        FakeLibrary &self = get();
        ++self.loads;
        self.base.finalize = [](DDS_DomainParticipantMonitoringClass *) { ++get().finalized; };
        // Each participant gets the same instance pointer, so the tests tell instances apart by
        // count and not by address.
        self.base.create_instance = [](int *s, DDS_DomainParticipantMonitoringClass *, void *) -> void * {
            ++get().instances;
            *s = DDS_MONITORING_LIBRARY_STATUS_OK;
            return &get().instance;
        };
        self.base.detach_instance = [](void *) -> int {
            ++get().detached;
            return DDS_MONITORING_LIBRARY_STATUS_OK;
        };
        self.base.notify = [](void *, DDS_UnsignedLong code, void *entity, void *) {
            // The third hex digit from the right picks the list: 0x730 masks to 0x700 and goes to
            // the pairs, 0x410 masks to 0x400 and goes to the codes.
            if ((code & 0xF00) != 0x700 && (code & 0xF00) != 0x600) {
                get().codes.push_back(code);
                return;
            }
            std::lock_guard<std::mutex> lock(get().pairsMutex);
            get().pairs.emplace_back(code, entity);
        };
        *status = self.createStatus;
        return &self.base;
    }
};

// Properties hold text, so the function's address travels as printed by %p. A 64-bit address as 0x
// and 16 digits needs 19 bytes with its terminator, and 32 leave room.
std::string pointerText(DDS_DomainParticipantMonitoringCreateFunction function) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", reinterpret_cast<void *>(function));
    return text;
}

class ParticipantMonitoringLibrary : public ::testing::Test {
protected:
    // The fake is reset before any participant exists. The QoS is initialized before the defaults
    // are copied in, since the copy needs a valid structure to write to.
    void SetUp() override {
        FakeLibrary::get().reset();
        ASSERT_NE(factory_ = DDS_DomainParticipantFactory_get_instance(), nullptr);
        DDS_DomainParticipantQos_initialize(&qos_);
        ASSERT_EQ(DDS_DomainParticipantFactory_get_default_participant_qos(factory_, &qos_), DDS_RETCODE_OK);
    }
    // The order is fixed by DDS: a participant that still has entities cannot be deleted, and the
    // factory can be finalized only after its participants are gone.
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
    // The class comes from create() in this process, through the pointer property; the library
    // name is only a name here.
    void nameFakeLibrary() {
        setProperty("zuv.monitor.library", "fakemonitor");
        setProperty("zuv.monitor.create_function_ptr", pointerText(FakeLibrary::create));
    }
    // Creates in domain 0 and remembers the participant for TearDown. Null is returned without a
    // failure, because one test expects it.
    DDS_DomainParticipant *create() {
        DDS_DomainParticipant *p =
            DDS_DomainParticipantFactory_create_participant(factory_, 0, &qos_, nullptr, DDS_STATUS_MASK_NONE);
        if (p != nullptr) participants_.push_back(p);
        return p;
    }
    // For tests that look at the counts between deletions. The participant must hold no entities,
    // as nothing empties it first; one that is not on the list gives false.
    bool remove(DDS_DomainParticipant *p) {
        for (auto it = participants_.begin(); it != participants_.end(); ++it) {
            if (*it != p) continue;
            // Taken off the list before it is deleted, so TearDown does not delete it a second
            // time. The return that follows keeps the invalidated iterator from being used.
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
    // The defaults carry none of the monitor properties, so neither the create function nor notify
    // may have run.
    EXPECT_EQ(FakeLibrary::get().loads, 0);
    EXPECT_TRUE(FakeLibrary::get().codes.empty());
}

TEST_F(ParticipantMonitoringLibrary, CreationFailsWhenTheLibraryCannotBeLoadedOrRefusesItsClass) {
    struct Case {
        const char *name;
        const char *library;
        const char *property;  // null: no create-function property
        const char *value;
        // Matters in the last row only: the others give no usable pointer to create(), so it is
        // never asked.
        int createStatus;
        const char *logged;
    };
    // Kept in a variable because the table stores only its c_str(), which must stay valid for the
    // whole loop.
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
        // The QoS is built anew for each row. Otherwise properties would pile up, and the
        // create_function of the second row would still be set in the rows that pass a pointer.
        DDS_DomainParticipantQos_finalize(&qos_);
        DDS_DomainParticipantQos_initialize(&qos_);
        ASSERT_EQ(DDS_DomainParticipantFactory_get_default_participant_qos(factory_, &qos_), DDS_RETCODE_OK);
        setProperty("zuv.monitor.library", c.library);
        if (c.property != nullptr) setProperty(c.property, c.value);
        qolvtest::LogCapture log;
        // A refused creation leaves nothing on the list, so TearDown has no participant to delete
        // for these rows.
        EXPECT_EQ(create(), nullptr);
        EXPECT_TRUE(log.contains(c.logged));
        // Both are 0 in the first four rows, where create() is not reached, and both are 1 in the
        // last.
        EXPECT_EQ(FakeLibrary::get().finalized, FakeLibrary::get().loads);  // a refused class is finalized
    }
}

TEST_F(ParticipantMonitoringLibrary, TwoParticipantsShareOneLoadAndTheLastOneFinalizesIt) {
    nameFakeLibrary();
    DDS_DomainParticipant *first = create();
    DDS_DomainParticipant *second = create();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The load is shared but the instance is not: two participants make one load and two
    // instances.
    EXPECT_EQ(FakeLibrary::get().loads, 1);
    EXPECT_EQ(FakeLibrary::get().instances, 2);

    // The first departure detaches only its own instance. The class must stay alive, because the
    // second participant still uses it.
    ASSERT_TRUE(remove(first));
    EXPECT_EQ(FakeLibrary::get().detached, 1);
    EXPECT_EQ(FakeLibrary::get().finalized, 0);
    ASSERT_TRUE(remove(second));
    EXPECT_EQ(FakeLibrary::get().detached, 2);
    EXPECT_EQ(FakeLibrary::get().finalized, 1);
}

TEST_F(ParticipantMonitoringLibrary, EnablingAPublisherNotifiesItThenEachOfItsWriters) {
    nameFakeLibrary();
    // Entities made by this participant now stay disabled until asked, so the test decides when
    // the publisher's notification comes.
    qos_.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
    DDS_DomainParticipant *p = create();
    ASSERT_NE(p, nullptr);
    // A child cannot be enabled before its parent, so the participant has to be enabled before the
    // publisher.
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
    // Creating the entities has already told codes of its own; dropping them leaves just what the
    // enable call causes.
    FakeLibrary::get().codes.clear();
    ASSERT_EQ(DDS_Entity_enable(DDS_Publisher_as_entity(publisher)), DDS_RETCODE_OK);
    // One 0x210 for the publisher, then 0x410 once for each of the two writers. The comparison
    // covers order as well as number.
    const std::vector<DDS_UnsignedLong> expected = {0x210, 0x410, 0x410};
    EXPECT_EQ(FakeLibrary::get().codes, expected);
}

TEST_F(ParticipantMonitoringLibrary, AMatchAndAnUnmatchAreToldForEachLocalEndpointOfThePair) {
    nameFakeLibrary();
    DDS_DomainParticipant *p = create();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(DDS_KeyedStringTypeSupport_register_type(p, DDS_KeyedStringTYPENAME), DDS_RETCODE_OK);
    DDS_Topic *topic = DDS_DomainParticipant_create_topic(p, "Paired", DDS_KeyedStringTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                          nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(topic, nullptr);
    DDS_DataWriter *writer =
        DDS_DomainParticipant_create_datawriter(p, topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(writer, nullptr);
    EXPECT_TRUE(FakeLibrary::get().takePairs().empty());  // nothing to match yet
    DDS_DataReader *reader = DDS_DomainParticipant_create_datareader(
        p, DDS_Topic_as_topicdescription(topic), &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(reader, nullptr);
    using Told = std::vector<std::pair<DDS_UnsignedLong, void *>>;
    // The pairs are taken with no wait, so both ends must have been told before the create call
    // returned, the writer first. Deleting the reader is held to the same rule with 0x730.
    const Told matched = {{0x700, DDS_DataWriter_as_entity(writer)}, {0x700, DDS_DataReader_as_entity(reader)}};
    EXPECT_EQ(FakeLibrary::get().takePairs(), matched);

    ASSERT_EQ(DDS_Subscriber_delete_datareader(DDS_DataReader_get_subscriber(reader), reader), DDS_RETCODE_OK);
    const Told unmatched = {{0x730, DDS_DataWriter_as_entity(writer)}, {0x730, DDS_DataReader_as_entity(reader)}};
    EXPECT_EQ(FakeLibrary::get().takePairs(), unmatched);
}

// Matches across processes are waited for as long as a loaded machine needs.
template <typename Condition>
bool eventually(Condition condition) {
    return qolvtest::eventually(condition, std::chrono::seconds(30));
}

TEST_F(ParticipantMonitoringLibrary, AWriterMatchingAReaderOfAnotherProcessIsToldThePairAndItsLocators) {
    // The process id in the tag keeps test runs on the same machine from discovering each other in
    // the shared domain.
    const std::string tag = "qolv-monitoring-test-" + std::to_string(getpid());
    nameFakeLibrary();
    // The list is emptied first because adding an element keeps the default peers. With loopback
    // as the only peer and interface, and no multicast, the two processes meet only on this
    // machine.
    DDS_StringSeq_set_length(&qos_.discovery.initial_peers, 0);
    DDS_StringSeq_addElement(&qos_.discovery.initial_peers, "[0-8]@127.0.0.1");
    DDS_StringSeq_set_length(&qos_.discovery.multicast_receive_addresses, 0);
    qos_.transport_builtin.mask = DDS_TRANSPORTBUILTIN_UDPv4;
    setProperty("dds.transport.UDPv4.builtin.parent.allow_interfaces", "127.0.0.1");
    setProperty("dds.transport.UDPv4.builtin.multicast_enabled", "0");
    setProperty("dds.domain_participant.domain_tag", tag);
    // Made directly because create() always uses domain 0. That is also why it is put on the list
    // by hand, or TearDown would miss it.
    DDS_DomainParticipant *p =
        DDS_DomainParticipantFactory_create_participant(factory_, 57, &qos_, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(p, nullptr);
    participants_.push_back(p);
    ASSERT_EQ(DDS_KeyedStringTypeSupport_register_type(p, DDS_KeyedStringTYPENAME), DDS_RETCODE_OK);
    DDS_Topic *topic = DDS_DomainParticipant_create_topic(p, "WireSquare", DDS_KeyedStringTYPENAME,
                                                          &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(topic, nullptr);
    DDS_DataWriter *writer =
        DDS_DomainParticipant_create_datawriter(p, topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(writer, nullptr);
    DDS_Entity *w = DDS_DataWriter_as_entity(writer);

    // The other process needs the same domain, tag and peer range; with a different domain or tag
    // the two would never match.
    qolvtest::PeerProcess reader(QOLVTEST_WIRE_PEER,
                                 {"subscribe", "--domain", "57", "--tag", tag, "--peer", "[0-8]@127.0.0.1"});
    // This is the reader's view of the match. The writer's side is told on another thread, at its
    // own time, and so is polled for below.
    ASSERT_TRUE(reader.waitFor("matched 1"));
    EXPECT_TRUE(eventually([&] { return FakeLibrary::get().told(0x700, w); }));
    EXPECT_TRUE(eventually([&] { return FakeLibrary::get().told(0x600, w); }));

    // The exit code shows that the other process ended cleanly. What follows mirrors the match:
    // 0x730 answers 0x700 and 0x630 answers 0x600, in whichever order they come.
    EXPECT_EQ(reader.finish(), 0);  // its participant leaves
    EXPECT_TRUE(eventually([&] { return FakeLibrary::get().told(0x730, w); }));
    EXPECT_TRUE(eventually([&] { return FakeLibrary::get().told(0x630, w); }));
}

// No monitoring library is named, so finding entities by key has to work without one.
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
    // Flipping every bit of the first word makes a key that differs from the subscriber's whatever
    // that word holds. It must find nothing, and so must a null key.
    unknown.value[0] ^= 0xFFFFFFFFu;
    EXPECT_EQ(DDS_DomainParticipantFactory_lookup_entity(factory_, &unknown), nullptr);
    EXPECT_EQ(DDS_DomainParticipantFactory_lookup_entity(factory_, nullptr), nullptr);
}

}  // namespace
