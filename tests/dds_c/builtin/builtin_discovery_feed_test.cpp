// The built-in discovery readers as an application reads them: one
// participant's DCPSParticipant, DCPSPublication, DCPSSubscription and
// DCPSTopic readers receive the other participants of the domain, their
// writers, readers and topics as they appear, change and go.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_discovered.h"
#include "dds_c/dds_c_participant_protocol_status.h"
#include "dds_sample_road.h"
#include "eventually.h"
#include "infrastructure/endpoint_access.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/reda_pool.h"
#include "test_support.h"

namespace {

// A domain of its own, so that participants of other test programs on
// the machine stay out of the readers.
constexpr DDS_DomainId_t kDomain = 151;

// What one take from a built-in reader gave: the samples (copied out of
// the loan by the caller's reader function) and their information.
struct Taken {
    // Counts every sample of the take, those without valid data too, so a disposal gives 1 here
    // although the visitor isn't called for it.
    DDS_Long count = 0;
    std::vector<DDS_SampleInfo> infos;
};

// Takes every sample, lets see visit each valid one, and returns the loan.
template <typename Visit>
Taken takeAll(DDS_DataReader *reader, Visit &&see) {
    Taken out;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    // On success the samples stay the reader's and r.received points at them until the loan is
    // returned, so see has to copy whatever it wants to keep.
    const qolvtest::UntypedRead r = qolvtest::untypedReadOrTake(reader, &infos, {.take = true});
    if (r.rc == DDS_RETCODE_OK) {
        out.count = r.count;
        for (DDS_Long i = 0; i < r.count; ++i) {
            const DDS_SampleInfo &info = *DDS_SampleInfoSeq_get_reference(&infos, i);
            out.infos.push_back(info);
            if (info.valid_data) see(r.received[i], info);
        }
        EXPECT_EQ(DDS_DataReader_return_loan_untypedI(reader, r.received, &infos), DDS_RETCODE_OK);
    } else {
        // The one other answer allowed is that there was nothing to take; out then keeps a count
        // of 0 and no infos. Other codes are reported as failures but don't stop the test.
        EXPECT_EQ(r.rc, DDS_RETCODE_NO_DATA);
    }
    // Comes after return_loan, because a sequence must not be finalized while it still holds
    // loaned elements.
    DDS_SampleInfoSeq_finalize(&infos);
    return out;
}

Taken takeAll(DDS_DataReader *reader) {
    return takeAll(reader, [](void *, const DDS_SampleInfo &) {});
}

// The buffers a publication reader's pool record has lent out now.
int outstandingPublicationBuffers(DDS_DataReader *reader) {
    // The cast fits just the endpoint data of a publication reader, so a reader of another
    // built-in topic must not be passed.
    const auto *pool = static_cast<const DDS_PublicationBuiltinTopicDataPool *>(
        PRESPsReader_getEndpointData(DDS_DataReader_get_presentation_readerI(reader), nullptr));
    // -1 rather than 0, so that a reader without a pool record fails an expectation of no buffers
    // out instead of meeting it.
    if (pool == nullptr) return -1;
    const REDAFastBufferPool *pools[] = {
        pool->userDataPool,        pool->groupDataPool,       pool->topicDataPool,         pool->partitionPointerPool,
        pool->partitionPool,       pool->typeCodePool,        pool->propertyPool,          pool->dataTagPool,
        pool->unicastLocatorsPool, pool->publicationNamePool, pool->dataRepresentationPool};
    int out = 0;
    for (const REDAFastBufferPool *p : pools) {
        // A null pool is skipped, as it can't have lent anything. The sum hides which pool holds a
        // buffer, which is enough for the tests: they ask whether it is zero or above.
        if (p != nullptr) out += REDAFastBufferPool_getOutstandingBufferCount(p);
    }
    return out;
}

// The fixture makes participants in one domain and remembers each, so a test can return early on a
// failed ASSERT and TearDown still clears up. Tests make endpoints on one participant through
// writer() and reader() and look at what another participant's built-in readers got. A deletion in
// mid-test goes through remove(), which keeps TearDown from deleting the participant again.
class BuiltinDiscoveryFeed : public ::testing::Test {
protected:
    void SetUp() override { factory = DDS_DomainParticipantFactory_get_instance(); }
    void TearDown() override {
        for (DDS_DomainParticipant *p : made) {
            // remove() leaves a null in the slot of a participant it has deleted.
            if (p == nullptr) continue;
            // The contained entities go first, since a participant that still has any refuses to
            // be deleted.
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
        }
    }

    // A negative writerUserDataMax leaves the limit of the default QoS alone. When creation fails
    // the function returns null and notes nothing in made, so callers assert on the result.
    DDS_DomainParticipant *participant(const char *name, DDS_Long writerUserDataMax = -1) {
        DDS_DomainParticipantQos qos;
        EXPECT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
        // The QoS owns its strings: the old name is freed before the duplicate takes its place,
        // and finalize frees the duplicate.
        DDS_String_free(qos.participant_name.name);
        qos.participant_name.name = DDS_String_dup(name);
        if (writerUserDataMax >= 0) qos.resource_limits.writer_user_data_max_length = writerUserDataMax;
        DDS_DomainParticipant *p =
            DDS_DomainParticipantFactory_create_participant(factory, kDomain, &qos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DomainParticipantQos_finalize(&qos);
        if (p != nullptr) {
            // Noted before the type is registered, so TearDown covers the participant even if
            // registration fails.
            made.push_back(p);
            // The topics of these tests have the string type by name, so each participant
            // registers it at once; the plugin is deleted as soon as the registration has been
            // made.
            PRESTypePlugin *plain = DDS_StringPlugin_new();
            EXPECT_EQ(DDS_DomainParticipant_register_type(p, DDS_StringTYPENAME, plain, nullptr), DDS_RETCODE_OK);
            DDS_StringPlugin_delete(plain);
        }
        return p;
    }
    void remove(DDS_DomainParticipant *p) {
        for (DDS_DomainParticipant *&m : made) {
            if (m == p) m = nullptr;
        }
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
    }
    static DDS_DataReader *builtinReader(DDS_DomainParticipant *p, const char *topic) {
        return DDS_Subscriber_lookup_datareader(DDS_DomainParticipant_get_builtin_subscriber(p), topic);
    }
    static DDS_Topic *topic(DDS_DomainParticipant *p, const char *name) {
        // With a zero timeout the search doesn't wait, so it finds just a topic that is there
        // already. That lets several endpoints name the same topic without a second creation.
        DDS_Topic *t = DDS_DomainParticipant_find_topic(p, name, &DDS_DURATION_ZERO);
        if (t != nullptr) return t;
        return DDS_DomainParticipant_create_topic(p, name, DDS_StringTYPENAME, &DDS_TOPIC_QOS_DEFAULT, nullptr,
                                                  DDS_STATUS_MASK_NONE);
    }
    // A writer whose publisher has the partitions, with user data and an
    // entity name.
    static DDS_DataWriter *writer(DDS_DomainParticipant *p, const char *topicName, std::vector<const char *> partitions,
                                  std::vector<DDS_Octet> userData, const char *name) {
        // Partitions belong to the publisher, not to the writer, so each call makes a publisher of
        // its own. The caller reaches it through the writer, as the tests do when they delete one.
        DDS_PublisherQos pubQos;
        DDS_PublisherQos_initialize(&pubQos);
        // Length and maximum are both set to the number of partitions; the slots are then filled
        // with duplicates that the QoS owns and frees on finalize. No partitions leaves the length
        // at 0.
        DDS_StringSeq_ensure_length(&pubQos.partition.name, DDS_Long(partitions.size()), DDS_Long(partitions.size()));
        for (size_t i = 0; i < partitions.size(); ++i) {
            *DDS_StringSeq_get_reference(&pubQos.partition.name, DDS_Long(i)) = DDS_String_dup(partitions[i]);
        }
        DDS_Publisher *pub = DDS_DomainParticipant_create_publisher(p, &pubQos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_PublisherQos_finalize(&pubQos);
        DDS_DataWriterQos qos;
        DDS_DataWriterQos_initialize(&qos);
        // The defaults are fetched first and user data and name set on top of them; the other way
        // round, they would be overwritten.
        DDS_Publisher_get_default_datawriter_qos(pub, &qos);
        DDS_OctetSeq_from_array(&qos.user_data.value, userData.data(), DDS_Long(userData.size()));
        DDS_String_free(qos.publication_name.name);
        // A null name clears the field, which is how a test gets a writer with no name to
        // announce.
        qos.publication_name.name = name != nullptr ? DDS_String_dup(name) : nullptr;
        DDS_DataWriter *w = DDS_Publisher_create_datawriter(pub, topic(p, topicName), &qos, nullptr, 0);
        DDS_DataWriterQos_finalize(&qos);
        return w;
    }
    static DDS_DataReader *reader(DDS_DomainParticipant *p, const char *topicName, const char *name) {
        DDS_Subscriber *sub =
            DDS_DomainParticipant_create_subscriber(p, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos qos;
        DDS_DataReaderQos_initialize(&qos);
        DDS_Subscriber_get_default_datareader_qos(sub, &qos);
        DDS_String_free(qos.subscription_name.name);
        qos.subscription_name.name = DDS_String_dup(name);
        DDS_DataReader *r =
            DDS_Subscriber_create_datareader(sub, DDS_Topic_as_topicdescription(topic(p, topicName)), &qos, nullptr, 0);
        DDS_DataReaderQos_finalize(&qos);
        return r;
    }

    // Participants A and B, and A's DCPSPublication reader watching B's
    // writers.
    void watchWritersOfB() {
        // Both participants exist before any writer does. The asserts return from this helper
        // alone, which is why the tests call it inside ASSERT_NO_FATAL_FAILURE, to stop as well.
        a = participant("A");
        b = participant("B");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        publications = builtinReader(a, "DCPSPublication");
        ASSERT_NE(publications, nullptr);
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    std::vector<DDS_DomainParticipant *> made;
    DDS_DomainParticipant *a = nullptr;
    DDS_DomainParticipant *b = nullptr;
    DDS_DataReader *publications = nullptr;
};

// Follows one writer from its first sample to its end. The same instance handle has to come with
// both, which ties the disposal to the writer described before.
TEST_F(BuiltinDiscoveryFeed, AWriterReachesThePublicationReaderWithItsDescriptionAndIsDisposedWhenItGoes) {
    ASSERT_NO_FATAL_FAILURE(watchWritersOfB());
    DDS_DataWriter *w = writer(b, "Orders", {"P1", "P2"}, {1, 2, 3, 4}, "w");
    ASSERT_NE(w, nullptr);
    DDS_BuiltinTopicKey_t bKey{};
    // The sample carries the key of the participant the writer belongs to; asking B for its own
    // key gives the value to compare with.
    ASSERT_EQ(DDS_DomainParticipant_get_builtin_topic_key(b, &bKey), DDS_RETCODE_OK);

    int seen = 0;
    const Taken first = takeAll(publications, [&](void *sample, const DDS_SampleInfo &info) {
        const auto *data = static_cast<const DDS_PublicationBuiltinTopicData *>(sample);
        // Counted before the checks, since a failed ASSERT inside the lambda leaves the lambda and
        // not the test.
        ++seen;
        EXPECT_EQ(info.instance_state, DDS_ALIVE_INSTANCE_STATE);
        EXPECT_STREQ(data->topic_name, "Orders");
        EXPECT_STREQ(data->type_name, DDS_StringTYPENAME);
        ASSERT_EQ(DDS_StringSeq_get_length(&data->partition.name), 2);
        EXPECT_STREQ(*DDS_StringSeq_get_reference(&data->partition.name, 0), "P1");
        EXPECT_STREQ(*DDS_StringSeq_get_reference(&data->partition.name, 1), "P2");
        ASSERT_EQ(DDS_OctetSeq_get_length(&data->user_data.value), 4);
        EXPECT_EQ(*DDS_OctetSeq_get_reference(&data->user_data.value, 3), 4);
        ASSERT_NE(data->publication_name.name, nullptr);
        EXPECT_STREQ(data->publication_name.name, "w");
        EXPECT_EQ(std::memcmp(&data->participant_key, &bKey, sizeof bKey), 0);
    });
    EXPECT_EQ(seen, 1);
    ASSERT_EQ(first.count, 1);
    const DDS_InstanceHandle_t instance = first.infos[0].instance_handle;

    ASSERT_EQ(DDS_Publisher_delete_datawriter(DDS_DataWriter_get_publisher(w), w), DDS_RETCODE_OK);
    const Taken gone = takeAll(publications);
    ASSERT_EQ(gone.count, 1);
    // The end of a writer is a sample without data: the state and the handle in its info say all
    // there is.
    EXPECT_FALSE(gone.infos[0].valid_data);
    EXPECT_EQ(gone.infos[0].instance_state, DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE);
    EXPECT_TRUE(DDS_InstanceHandle_equals(&gone.infos[0].instance_handle, &instance));
    EXPECT_EQ(takeAll(publications).count, 0);
}

// The feed describes one writer after the other into the same storage:
// what one writer has (a name, user data, partitions) must never show in
// the sample of the next one, which lacks it.
TEST_F(BuiltinDiscoveryFeed, WritersDescribedOneAfterTheOtherShowOnlyTheirOwnDescription) {
    struct Case {
        const char *topic;
        std::vector<const char *> partitions;
        std::vector<DDS_Octet> userData;
        const char *name;
    };
    // The order matters: the first writer has everything and the second nothing, so whatever was
    // left of the first would show there. The fourth shares the topic Orders with the first but
    // has neither its partitions nor its name, and two octets where the first had four.
    const Case cases[] = {
        {"Orders", {"P1", "P2"}, {1, 2, 3, 4}, "first writer"},
        {"Quotes", {}, {}, nullptr},
        {"Trades", {"X"}, {9}, "t"},
        {"Orders", {}, {7, 7}, nullptr},
    };
    ASSERT_NO_FATAL_FAILURE(watchWritersOfB());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.topic);
        // Earlier writers stay alive, and each round still takes one sample, because those before
        // it were taken in their own rounds.
        ASSERT_NE(writer(b, c.topic, c.partitions, c.userData, c.name), nullptr);
        int seen = 0;
        takeAll(publications, [&](void *sample, const DDS_SampleInfo &) {
            const auto *data = static_cast<const DDS_PublicationBuiltinTopicData *>(sample);
            ++seen;
            EXPECT_STREQ(data->topic_name, c.topic);
            // The lengths are asserted before the elements are read, as the loops run over the
            // expected lengths and would otherwise index past a shorter sequence.
            ASSERT_EQ(DDS_StringSeq_get_length(&data->partition.name), DDS_Long(c.partitions.size()));
            for (size_t i = 0; i < c.partitions.size(); ++i) {
                EXPECT_STREQ(*DDS_StringSeq_get_reference(&data->partition.name, DDS_Long(i)), c.partitions[i]);
            }
            ASSERT_EQ(DDS_OctetSeq_get_length(&data->user_data.value), DDS_Long(c.userData.size()));
            for (size_t i = 0; i < c.userData.size(); ++i) {
                EXPECT_EQ(*DDS_OctetSeq_get_reference(&data->user_data.value, DDS_Long(i)), c.userData[i]);
            }
            // A writer without a name has a null pointer in its sample, not an empty string.
            if (c.name == nullptr) {
                EXPECT_EQ(data->publication_name.name, nullptr);
            } else {
                ASSERT_NE(data->publication_name.name, nullptr);
                EXPECT_STREQ(data->publication_name.name, c.name);
            }
        });
        EXPECT_EQ(seen, 1);
    }
}

TEST_F(BuiltinDiscoveryFeed, AReaderLookedUpLateReceivesWhatIsAlreadyDiscovered) {
    a = participant("A");
    b = participant("B");
    // B's reader exists before A looks up its own DCPSSubscription reader, so the sample taken
    // below has to come from what A had already discovered by then.
    ASSERT_NE(reader(b, "Orders", "the subscription"), nullptr);
    DDS_DataReader *subscriptions = builtinReader(a, "DCPSSubscription");
    ASSERT_NE(subscriptions, nullptr);
    std::vector<std::string> names;
    takeAll(subscriptions, [&](void *sample, const DDS_SampleInfo &) {
        const auto *data = static_cast<const DDS_SubscriptionBuiltinTopicData *>(sample);
        names.push_back(data->subscription_name.name != nullptr ? data->subscription_name.name : "<none>");
        EXPECT_STREQ(data->topic_name, "Orders");
    });
    EXPECT_EQ(names, std::vector<std::string>{"the subscription"});
}

// The subscription names a participant's DCPSSubscription reader takes now.
std::vector<std::string> takeSubscriptionNames(DDS_DataReader *subscriptions) {
    // Takes, so a second call returns just what arrived since. The names are sorted at the end so
    // that the order of arrival plays no part when whole lists are compared.
    std::vector<std::string> names;
    takeAll(subscriptions, [&](void *sample, const DDS_SampleInfo &) {
        const auto *data = static_cast<const DDS_SubscriptionBuiltinTopicData *>(sample);
        names.push_back(std::string(data->topic_name) + "/" +
                        (data->subscription_name.name != nullptr ? data->subscription_name.name : "<none>"));
    });
    std::sort(names.begin(), names.end());
    return names;
}

// The subscriptions of other participants the participant lists.
std::vector<DDS_InstanceHandle_t> listedSubscriptions(DDS_DomainParticipant *p) {
    DDS_InstanceHandleSeq seq = DDS_SEQUENCE_INITIALIZER;
    std::vector<DDS_InstanceHandle_t> out;
    EXPECT_EQ(DDS_DomainParticipant_get_subscriptions(p, &seq, DDS_BOOLEAN_FALSE), DDS_RETCODE_OK);
    for (DDS_Long i = 0; i < DDS_InstanceHandleSeq_get_length(&seq); ++i) {
        out.push_back(*DDS_InstanceHandleSeq_get_reference(&seq, i));
    }
    DDS_InstanceHandleSeq_finalize(&seq);
    return out;
}

// A participant's built-in readers are its own views of discovery: the
// other participants see its application readers, never them, whether
// their DCPSSubscription reader was there before (announcements) or is
// looked up after (what is listed), and through the handle list.
TEST_F(BuiltinDiscoveryFeed, BuiltinReadersAreNeverListedToOtherParticipants) {
    a = participant("A");
    b = participant("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Looked up before A has any reader, so this one would hear each of A's built-in readers being
    // made.
    DDS_DataReader *early = builtinReader(b, "DCPSSubscription");
    ASSERT_NE(early, nullptr);
    for (const char *name : {"DCPSParticipant", "DCPSPublication", "DCPSSubscription", "DCPSTopic"}) {
        ASSERT_NE(builtinReader(a, name), nullptr) << name;
    }
    DDS_DataReader *app = reader(a, "Orders", "app");
    ASSERT_NE(app, nullptr);
    const DDS_InstanceHandle_t appHandle = DDS_Entity_get_instance_handle(DDS_DataReader_as_entity(app));

    DDS_DomainParticipant *c = participant("C");
    ASSERT_NE(c, nullptr);
    DDS_DataReader *late = builtinReader(c, "DCPSSubscription");
    ASSERT_NE(late, nullptr);
    // By now the domain has, beside the application's reader, four built-in ones looked up in A,
    // one in B and one in C; the application's alone may show, in both views.
    const std::vector<std::string> onlyTheApplicationReader{"Orders/app"};
    EXPECT_EQ(takeSubscriptionNames(early), onlyTheApplicationReader);
    EXPECT_EQ(takeSubscriptionNames(late), onlyTheApplicationReader);  // nor B's built-in reader
    for (DDS_DomainParticipant *viewer : {b, c}) {
        // The handle under which a viewer lists a remote reader equals the one the reader has in
        // its own participant, so the two can be compared directly.
        const std::vector<DDS_InstanceHandle_t> listed = listedSubscriptions(viewer);
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_TRUE(DDS_InstanceHandle_equals(&listed[0], &appHandle));
    }

    // A new QoS (user data, announced anew for any other reader) leaves a
    // built-in reader a view.
    DDS_DataReader *aPublications = builtinReader(a, "DCPSPublication");
    DDS_DataReaderQos qos;
    DDS_DataReaderQos_initialize(&qos);
    ASSERT_EQ(DDS_DataReader_get_qos(aPublications, &qos), DDS_RETCODE_OK);
    const DDS_Octet userData[] = {5};
    DDS_OctetSeq_from_array(&qos.user_data.value, userData, 1);
    EXPECT_EQ(DDS_DataReader_set_qos(aPublications, &qos), DDS_RETCODE_OK);
    DDS_DataReaderQos_finalize(&qos);
    EXPECT_EQ(takeAll(early).count, 0);
    EXPECT_EQ(listedSubscriptions(b).size(), 1u);

    // Nor is a built-in reader's going told of: only the application
    // reader's.
    remove(a);
    const Taken gone = takeAll(early);
    ASSERT_EQ(gone.count, 1);
    EXPECT_EQ(gone.infos[0].instance_state, DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE);
}

TEST_F(BuiltinDiscoveryFeed, ParticipantsAppearWithTheirNameAndDomainAndAreDisposedWhenDeleted) {
    a = participant("A");
    DDS_DataReader *participants = builtinReader(a, "DCPSParticipant");
    ASSERT_NE(participants, nullptr);
    EXPECT_EQ(takeAll(participants).count, 0);  // its own participant is not announced to it
    b = participant("B");
    ASSERT_NE(b, nullptr);
    int seen = 0;
    // The result is kept for B's instance handle, which the disposal has to repeat after B has
    // been removed.
    const Taken appeared = takeAll(participants, [&](void *sample, const DDS_SampleInfo &) {
        const auto *data = static_cast<const DDS_ParticipantBuiltinTopicData *>(sample);
        ++seen;
        ASSERT_NE(data->participant_name.name, nullptr);
        EXPECT_STREQ(data->participant_name.name, "B");
        EXPECT_EQ(data->domain_id, kDomain);
    });
    EXPECT_EQ(seen, 1);
    remove(b);
    const Taken gone = takeAll(participants);
    ASSERT_EQ(gone.count, 1);
    EXPECT_EQ(gone.infos[0].instance_state, DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE);
    EXPECT_TRUE(DDS_InstanceHandle_equals(&gone.infos[0].instance_handle, &appeared.infos[0].instance_handle));
}

TEST_F(BuiltinDiscoveryFeed, UserDataLongerThanTheReaderTakesNeverAppearsAndLeavesNoBufferOut) {
    // A takes at most 4 octets of user data from a writer. Five must be dropped as a whole, not
    // cut to four, and four is the largest length that still gets through.
    a = participant("A", 4);
    b = participant("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    publications = builtinReader(a, "DCPSPublication");
    ASSERT_NE(publications, nullptr);
    ASSERT_NE(writer(b, "TooLong", {}, {1, 2, 3, 4, 5}, "five"), nullptr);
    EXPECT_EQ(takeAll(publications).count, 0);
    // Checked before the second writer exists, so a buffer lent while the oversized sample was
    // being made and not given back shows here by itself.
    EXPECT_EQ(outstandingPublicationBuffers(publications), 0);
    ASSERT_NE(writer(b, "JustRight", {}, {1, 2, 3, 4}, "four"), nullptr);
    DDS_DataReaderCacheStatus cache;
    // The status is read, not the samples: the one sample, JustRight, stays in the cache and keeps
    // its buffers for the next check.
    ASSERT_EQ(DDS_DomainParticipant_get_builtin_publication_reader_cache_statusI(a, &cache), DDS_RETCODE_OK);
    EXPECT_EQ(cache.sample_count, 1);
    EXPECT_GT(outstandingPublicationBuffers(publications), 0);  // the cached sample holds its loans
    std::vector<std::string> names;
    takeAll(publications, [&](void *sample, const DDS_SampleInfo &) {
        names.push_back(static_cast<const DDS_PublicationBuiltinTopicData *>(sample)->publication_name.name);
    });
    EXPECT_EQ(names, std::vector<std::string>{"four"});
    EXPECT_EQ(outstandingPublicationBuffers(publications), 0);  // the taken sample gave its loans back
}

TEST_F(BuiltinDiscoveryFeed, AChangedWriterIsANewSampleAndTheCacheStatusCountsTheSamples) {
    ASSERT_NO_FATAL_FAILURE(watchWritersOfB());
    DDS_DataWriter *w = writer(b, "Orders", {}, {}, "w");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(writer(b, "Invoices", {}, {}, "v"), nullptr);
    DDS_DataReaderCacheStatus cache;
    ASSERT_EQ(DDS_DomainParticipant_get_builtin_publication_reader_cache_statusI(a, &cache), DDS_RETCODE_OK);
    EXPECT_EQ(cache.sample_count, 2);
    EXPECT_EQ(takeAll(publications).count, 2);

    DDS_DataWriterQos qos;
    DDS_DataWriterQos_initialize(&qos);
    ASSERT_EQ(DDS_DataWriter_get_qos(w, &qos), DDS_RETCODE_OK);
    const DDS_Octet changed[] = {9};
    DDS_OctetSeq_from_array(&qos.user_data.value, changed, 1);
    // User data is a policy that may change on a live writer; the new value comes as one more
    // sample of it, while the writer of Invoices, unchanged, sends none.
    ASSERT_EQ(DDS_DataWriter_set_qos(w, &qos), DDS_RETCODE_OK);
    DDS_DataWriterQos_finalize(&qos);
    int seen = 0;
    takeAll(publications, [&](void *sample, const DDS_SampleInfo &) {
        const auto *data = static_cast<const DDS_PublicationBuiltinTopicData *>(sample);
        ++seen;
        ASSERT_EQ(DDS_OctetSeq_get_length(&data->user_data.value), 1);
        EXPECT_EQ(*DDS_OctetSeq_get_reference(&data->user_data.value, 0), 9);
    });
    EXPECT_EQ(seen, 1);
}

// The writer's user data is changed again and again while another thread
// takes its descriptions: each sample carries one whole value set (all its
// octets equal to its length), and the last one set arrives last.
TEST_F(BuiltinDiscoveryFeed, UserDataChangedWhileAnotherThreadTakesArrivesWhole) {
    ASSERT_NO_FATAL_FAILURE(watchWritersOfB());
    DDS_DataWriter *w = writer(b, "Orders", {}, {1}, "w");
    ASSERT_NE(w, nullptr);
    std::atomic<bool> stop{false};
    // Raised once for each octet that differs from the length of its sequence. The values are made
    // for that check: eight octets of 8 pass with length 8, while a length of 3 with an 8 among
    // the octets would count.
    std::atomic<int> torn{0};
    std::vector<DDS_Octet> last;  // the taker's own until joined
    auto see = [&](void *sample, const DDS_SampleInfo &) {
        const auto *data = static_cast<const DDS_PublicationBuiltinTopicData *>(sample);
        const DDS_Long length = DDS_OctetSeq_get_length(&data->user_data.value);
        // Overwritten by each sample, so after the last take it holds the newest value taken.
        last.assign(size_t(length), 0);
        for (DDS_Long i = 0; i < length; ++i) {
            last[size_t(i)] = *DDS_OctetSeq_get_reference(&data->user_data.value, i);
            if (last[size_t(i)] != length) ++torn;
        }
    };
    std::thread taker([&] {
        while (!stop.load()) takeAll(publications, see);
    });
    DDS_DataWriterQos qos;
    DDS_DataWriterQos_initialize(&qos);
    ASSERT_EQ(DDS_DataWriter_get_qos(w, &qos), DDS_RETCODE_OK);
    // The lengths go 1, 8, 3 and round again, so a value follows both shorter and longer ones.
    const std::vector<DDS_Octet> values[] = {{1}, {8, 8, 8, 8, 8, 8, 8, 8}, {3, 3, 3}};
    for (int round = 0; round < 300; ++round) {
        const std::vector<DDS_Octet> &v = values[round % 3];
        DDS_OctetSeq_from_array(&qos.user_data.value, v.data(), DDS_Long(v.size()));
        EXPECT_EQ(DDS_DataWriter_set_qos(w, &qos), DDS_RETCODE_OK);
    }
    DDS_DataWriterQos_finalize(&qos);
    // The taker is stopped and joined before last is touched here, since last isn't atomic. One
    // more take then fetches what the taker didn't get to; if there is nothing left, last already
    // holds the final value.
    stop = true;
    taker.join();
    takeAll(publications, see);
    EXPECT_EQ(torn.load(), 0);
    // 299 % 3 is 2, so the last round set {3, 3, 3}.
    EXPECT_EQ(last, values[299 % 3]);
}

TEST_F(BuiltinDiscoveryFeed, IgnoredWritersReceiveNothingMore) {
    ASSERT_NO_FATAL_FAILURE(watchWritersOfB());
    DDS_DataWriter *w = writer(b, "Orders", {}, {}, "w");
    ASSERT_NE(w, nullptr);
    // The first sample is taken before the writer is ignored, so the later counts show just what
    // came after.
    EXPECT_EQ(takeAll(publications).count, 1);
    // The writer's own instance handle serves in A as well, so no lookup in A's reader is needed.
    const DDS_InstanceHandle_t handle = DDS_Entity_get_instance_handle(DDS_DataWriter_as_entity(w));
    ASSERT_EQ(DDS_DomainParticipant_ignore_publication(a, &handle), DDS_RETCODE_OK);
    DDS_DataWriterQos qos;
    DDS_DataWriterQos_initialize(&qos);
    ASSERT_EQ(DDS_DataWriter_get_qos(w, &qos), DDS_RETCODE_OK);
    const DDS_Octet changed[] = {9};
    DDS_OctetSeq_from_array(&qos.user_data.value, changed, 1);
    ASSERT_EQ(DDS_DataWriter_set_qos(w, &qos), DDS_RETCODE_OK);
    DDS_DataWriterQos_finalize(&qos);
    EXPECT_EQ(takeAll(publications).count, 0);
    ASSERT_EQ(DDS_Publisher_delete_datawriter(DDS_DataWriter_get_publisher(w), w), DDS_RETCODE_OK);
    EXPECT_EQ(takeAll(publications).count, 0);               // not even its end
    ASSERT_NE(writer(b, "Invoices", {}, {}, "v"), nullptr);  // the others still arrive
    EXPECT_EQ(takeAll(publications).count, 1);
}

TEST_F(BuiltinDiscoveryFeed, ChangesRaiseDataAvailableBeforeTheReaderIsAccessed) {
    ASSERT_NO_FATAL_FAILURE(watchWritersOfB());
    DDS_DataReader *participants = builtinReader(a, "DCPSParticipant");
    ASSERT_NE(participants, nullptr);
    // Asks for the status bit alone and takes nothing, so the check itself doesn't clear what it
    // looks for.
    auto dataAvailable = [](DDS_DataReader *r) {
        return (DDS_Entity_get_status_changes(DDS_DataReader_as_entity(r)) & DDS_DATA_AVAILABLE_STATUS) != 0;
    };
    EXPECT_FALSE(dataAvailable(publications));
    ASSERT_NE(writer(b, "Orders", {}, {}, "w"), nullptr);
    // Stored, and raised, by the feed worker: nobody reads the reader.
    EXPECT_TRUE(qolvtest::eventually([&] { return dataAvailable(publications); }));
    // Taking B's sample lowers the bit again, which gives the next check a clear start.
    EXPECT_EQ(takeAll(participants).count, 1);  // B
    EXPECT_FALSE(dataAvailable(participants));
    ASSERT_NE(participant("C"), nullptr);
    // Asked once, without eventually: for a new participant the bit has to be up by the time
    // participant() has returned and it is asked for.
    EXPECT_TRUE(dataAvailable(participants));
}

// Every road that reads a fed reader brings what was noted of the domain
// into its cache first: a writer made just before is seen by the first
// access, whichever it is.
TEST_F(BuiltinDiscoveryFeed, EveryAccessRoadSeesAWriterMadeJustBefore) {
    // Each road gets a fresh writer and an empty reader, so the one it sees can't be left over
    // from another road.
    ASSERT_NO_FATAL_FAILURE(watchWritersOfB());
    DDS_PublicationBuiltinTopicDataDataReader *typed = DDS_PublicationBuiltinTopicDataDataReader_narrow(publications);
    ASSERT_NE(typed, nullptr);
    // The writer's instance in the reader, found from its key alone.
    const auto handleOf = [](DDS_DataWriter *w) { return DDS_Entity_get_instance_handle(DDS_DataWriter_as_entity(w)); };
    const auto countOf = [&](DDS_ReturnCode_t rc, DDS_PublicationBuiltinTopicDataSeq *data, DDS_SampleInfoSeq *infos) {
        // The length is read before the loan goes back, as the sequence is empty afterwards. A
        // failed call counts as 0 and has no loan to return.
        const DDS_Long n = rc == DDS_RETCODE_OK ? DDS_PublicationBuiltinTopicDataSeq_get_length(data) : 0;
        if (rc == DDS_RETCODE_OK) {
            EXPECT_EQ(DDS_PublicationBuiltinTopicDataDataReader_return_loan(typed, data, infos), DDS_RETCODE_OK);
        }
        return n;
    };
    struct Road {
        const char *name;
        // Gets the writer just made and tells whether the road found it; some roads ignore the
        // argument, since the reader should hold nothing else.
        std::function<bool(DDS_DataWriter *)> sees;
    };
    // A road that reads or takes every sample of the reader: one of them.
    using ReadAll = DDS_ReturnCode_t (*)(DDS_PublicationBuiltinTopicDataDataReader *,
                                         DDS_PublicationBuiltinTopicDataSeq *, DDS_SampleInfoSeq *, DDS_Long,
                                         DDS_SampleStateMask, DDS_ViewStateMask, DDS_InstanceStateMask);
    const auto seesThroughAll = [&](ReadAll readAll) {
        // readAll is captured by value, since it is a parameter that is gone once the enclosing
        // lambda has returned; the locals of the test, taken by reference, are still there when
        // the roads are called.
        return [&, readAll](DDS_DataWriter *) {
            DDS_PublicationBuiltinTopicDataSeq data = DDS_SEQUENCE_INITIALIZER;
            DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
            return countOf(readAll(typed, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                   DDS_ANY_INSTANCE_STATE),
                           &data, &infos) == 1;
        };
    };
    const std::vector<Road> roads = {
        {"take", seesThroughAll(DDS_PublicationBuiltinTopicDataDataReader_take)},
        {"read", seesThroughAll(DDS_PublicationBuiltinTopicDataDataReader_read)},
        {"take_next_sample",
         [&](DDS_DataWriter *) {
             // Here the sample is copied into storage of the caller, so it is initialized first
             // and finalized after, and no loan has to be returned.
             DDS_PublicationBuiltinTopicData sample;
             EXPECT_TRUE(DDS_PublicationBuiltinTopicData_initialize(&sample));
             DDS_SampleInfo info;
             const DDS_ReturnCode_t rc =
                 DDS_PublicationBuiltinTopicDataDataReader_take_next_sample(typed, &sample, &info);
             DDS_PublicationBuiltinTopicData_finalize(&sample);
             return rc == DDS_RETCODE_OK;
         }},
        {"read_instance",
         [&](DDS_DataWriter *w) {
             DDS_PublicationBuiltinTopicDataSeq data = DDS_SEQUENCE_INITIALIZER;
             DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
             // The writer's entity handle is also the handle of its instance in the reader, so the
             // instance can be asked for before any sample was taken.
             const DDS_InstanceHandle_t handle = handleOf(w);
             return countOf(DDS_PublicationBuiltinTopicDataDataReader_read_instance(
                                typed, &data, &infos, DDS_LENGTH_UNLIMITED, &handle, DDS_ANY_SAMPLE_STATE,
                                DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE),
                            &data, &infos) == 1;
         }},
        {"lookup_instance",
         [&](DDS_DataWriter *w) {
             DDS_PublicationBuiltinTopicData holder;
             EXPECT_TRUE(DDS_PublicationBuiltinTopicData_initialize(&holder));
             // Just the key is filled in, as the instance is looked up by its key; an unknown one
             // would give the nil handle.
             EXPECT_EQ(DDS_DataWriter_get_builtin_topic_key(w, &holder.key), DDS_RETCODE_OK);
             const DDS_InstanceHandle_t found =
                 DDS_PublicationBuiltinTopicDataDataReader_lookup_instance(typed, &holder);
             DDS_PublicationBuiltinTopicData_finalize(&holder);
             return !DDS_InstanceHandle_equals(&found, &DDS_HANDLE_NIL);
         }},
        {"get_key_value",
         [&](DDS_DataWriter *w) {
             DDS_PublicationBuiltinTopicData key;
             EXPECT_TRUE(DDS_PublicationBuiltinTopicData_initialize(&key));
             const DDS_InstanceHandle_t handle = handleOf(w);
             const DDS_ReturnCode_t rc = DDS_PublicationBuiltinTopicDataDataReader_get_key_value(typed, &key, &handle);
             DDS_PublicationBuiltinTopicData_finalize(&key);
             return rc == DDS_RETCODE_OK;
         }},
        {"cache status",
         [&](DDS_DataWriter *) {
             DDS_DataReaderCacheStatus status = DDS_DataReaderCacheStatus_INITIALIZER;
             EXPECT_EQ(DDS_DataReader_get_datareader_cache_status(publications, &status), DDS_RETCODE_OK);
             return status.sample_count == 1;
         }},
    };
    // Numbers the topics, Road0 to Road6, so that no road meets a topic of an earlier one.
    int n = 0;
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        DDS_DataWriter *w = writer(b, ("Road" + std::to_string(n++)).c_str(), {}, {}, "w");
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(road.sees(w));
        // Gone again, and its disposal taken, so that the next road starts
        // from an empty reader.
        ASSERT_EQ(DDS_Publisher_delete_datawriter(DDS_DataWriter_get_publisher(w), w), DDS_RETCODE_OK);
        (void)takeAll(publications);
        // The take before this one may find the writer's sample, left by a road that didn't take
        // it, together with the disposal; after it nothing may be left.
        EXPECT_EQ(takeAll(publications).count, 0);
    }
}

// The feed worker may be bringing a writer in just as the thread that
// made it takes: the take waits for it rather than find the reader empty.
TEST_F(BuiltinDiscoveryFeed, ATakeRightAfterEachCreationSeesTheWriterWhileTheWorkerDrains) {
    ASSERT_NO_FATAL_FAILURE(watchWritersOfB());
    DDS_Publisher *pub = DDS_DomainParticipant_create_publisher(b, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(pub, nullptr);
    DDS_Topic *t = topic(b, "Often");
    int missed = 0;
    for (int i = 0; i < 600; ++i) {
        DDS_DataWriter *w = DDS_Publisher_create_datawriter(pub, t, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(w, nullptr);
        // Exactly one is due each time. A writer seen a round late gives 0 now and perhaps 2 next
        // time, and each of these is counted as missed. The loop goes on, so the final number
        // shows how often it happened.
        if (takeAll(publications).count != 1) ++missed;
        // Spread the creations over the worker's naps.
        if (i % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_EQ(missed, 0);
}

// A reader nobody reads is filled all the same: a wait set on its read
// condition wakes for a writer made after it waits, and its listener
// hears of the data.
TEST_F(BuiltinDiscoveryFeed, AReadConditionInAWaitSetWakesForAWriterMadeLater) {
    ASSERT_NO_FATAL_FAILURE(watchWritersOfB());
    // The condition holds while the reader has a sample not read yet; it isn't true at first,
    // since B has no writer.
    DDS_ReadCondition *condition = DDS_DataReader_create_readcondition(publications, DDS_NOT_READ_SAMPLE_STATE,
                                                                       DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
    ASSERT_NE(condition, nullptr);
    DDS_WaitSet *waitSet = DDS_WaitSet_new();
    ASSERT_NE(waitSet, nullptr);
    ASSERT_EQ(DDS_WaitSet_attach_condition(waitSet, DDS_ReadCondition_as_condition(condition)), DDS_RETCODE_OK);
    std::thread maker([&] {
        // Gives the main thread time to be in the wait before the writer is made; were the writer
        // first, the wait would return at once and the test pass without a wake-up.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_NE(writer(b, "Later", {}, {}, "w"), nullptr);
    });
    DDS_ConditionSeq active = DDS_SEQUENCE_INITIALIZER;
    // Five seconds and zero nanoseconds: a limit for a wait that fails, which a good run doesn't
    // use up.
    const DDS_Duration_t patience{5, 0};
    EXPECT_EQ(DDS_WaitSet_wait(waitSet, &active, &patience), DDS_RETCODE_OK);
    maker.join();
    EXPECT_EQ(DDS_ConditionSeq_get_length(&active), 1);
    DDS_ConditionSeq_finalize(&active);
    // Undone from the outside in: the condition is detached, then the wait set deleted, then the
    // condition itself, through the reader that made it.
    EXPECT_EQ(DDS_WaitSet_detach_condition(waitSet, DDS_ReadCondition_as_condition(condition)), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_WaitSet_delete(waitSet), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataReader_delete_readcondition(publications, condition), DDS_RETCODE_OK);
    // Waking took nothing: the sample that set the condition off is still there.
    EXPECT_EQ(takeAll(publications).count, 1);
}

TEST_F(BuiltinDiscoveryFeed, AListenerHearsOfDataForAWriterMadeLater) {
    ASSERT_NO_FATAL_FAILURE(watchWritersOfB());
    // Static, since the callback is a plain function pointer and a lambda that becomes one can't
    // capture. It is reset to 0 below, as a test repeated in the same process would find the old
    // count.
    static std::atomic<int> heard{0};
    heard = 0;
    DDS_DataReaderListener listener = DDS_DataReaderListener_INITIALIZER;
    listener.on_data_available = [](void *, DDS_DataReader *) { heard.fetch_add(1); };
    ASSERT_EQ(DDS_DataReader_set_listener(publications, &listener, DDS_DATA_AVAILABLE_STATUS), DDS_RETCODE_OK);
    ASSERT_NE(writer(b, "Later", {}, {}, "w"), nullptr);
    // The callback may come from another thread and later than the creation, hence the atomic and
    // the waiting. One call is enough; no exact number is expected.
    EXPECT_TRUE(qolvtest::eventually([] { return heard.load() > 0; }));
    ASSERT_EQ(DDS_DataReader_set_listener(publications, nullptr, DDS_STATUS_MASK_NONE), DDS_RETCODE_OK);
    EXPECT_EQ(takeAll(publications).count, 1);
}

TEST_F(BuiltinDiscoveryFeed, InstancesAreFoundByTheirKeyAndGiveTheirKeyBackAliveOrDisposed) {
    ASSERT_NO_FATAL_FAILURE(watchWritersOfB());
    DDS_PublicationBuiltinTopicDataDataReader *typed = DDS_PublicationBuiltinTopicDataDataReader_narrow(publications);
    ASSERT_NE(typed, nullptr);
    DDS_DataWriter *w = writer(b, "Orders", {}, {}, "w");
    ASSERT_NE(w, nullptr);
    // The key is asked of the writer itself in B, so both directions, key to handle and handle to
    // key, are checked against a value that doesn't come from the reader.
    DDS_BuiltinTopicKey_t writerKey{};
    ASSERT_EQ(DDS_DataWriter_get_builtin_topic_key(w, &writerKey), DDS_RETCODE_OK);
    const Taken taken = takeAll(publications);
    ASSERT_EQ(taken.count, 1);
    const DDS_InstanceHandle_t handle = taken.infos[0].instance_handle;

    DDS_PublicationBuiltinTopicData holder;
    ASSERT_TRUE(DDS_PublicationBuiltinTopicData_initialize(&holder));
    holder.key = writerKey;
    DDS_InstanceHandle_t found = DDS_PublicationBuiltinTopicDataDataReader_lookup_instance(typed, &holder);
    EXPECT_TRUE(DDS_InstanceHandle_equals(&found, &handle));
    // The xor flips eight bits of one word, so the key differs from the writer's for certain, and
    // the lookup has to answer with the nil handle.
    holder.key.value[3] ^= 0xff00u;  // no such writer
    found = DDS_PublicationBuiltinTopicDataDataReader_lookup_instance(typed, &holder);
    EXPECT_TRUE(DDS_InstanceHandle_equals(&found, &DDS_HANDLE_NIL));

    // The key is copied out before its holder is finalized. It is copied even when the call fails,
    // so callers look at the return code first.
    const auto keyOf = [&](DDS_BuiltinTopicKey_t *out) {
        DDS_PublicationBuiltinTopicData key;
        EXPECT_TRUE(DDS_PublicationBuiltinTopicData_initialize(&key));
        const DDS_ReturnCode_t rc = DDS_PublicationBuiltinTopicDataDataReader_get_key_value(typed, &key, &handle);
        *out = key.key;
        DDS_PublicationBuiltinTopicData_finalize(&key);
        return rc;
    };
    DDS_BuiltinTopicKey_t key{};
    ASSERT_EQ(keyOf(&key), DDS_RETCODE_OK);
    EXPECT_EQ(std::memcmp(&key, &writerKey, sizeof key), 0);
    ASSERT_EQ(DDS_Publisher_delete_datawriter(DDS_DataWriter_get_publisher(w), w), DDS_RETCODE_OK);
    // Cleared, so that the comparison can't pass on the key left from the first call.
    key = DDS_BuiltinTopicKey_t{};
    ASSERT_EQ(keyOf(&key), DDS_RETCODE_OK);  // disposed, not yet taken
    EXPECT_EQ(std::memcmp(&key, &writerKey, sizeof key), 0);
    DDS_PublicationBuiltinTopicData_finalize(&holder);
}

// The partitions of each valid sample taken, as one text each ("P1,P2").
template <typename Data>
std::vector<std::string> takePartitions(DDS_DataReader *reader) {
    // Works for publication and subscription data alike, as both have the partition field read
    // here. A sample without partitions gives an empty text, so no partitions is one empty entry
    // and no sample an empty list.
    std::vector<std::string> out;
    takeAll(reader, [&](void *sample, const DDS_SampleInfo &) {
        const DDS_StringSeq &names = static_cast<const Data *>(sample)->partition.name;
        std::string text;
        for (DDS_Long i = 0; i < DDS_StringSeq_get_length(&names); ++i) {
            // The comma goes before each name but the first: P1 and P2 give P1,P2.
            text += (i > 0 ? "," : "") + std::string(*DDS_StringSeq_get_reference(&names, i));
        }
        out.push_back(text);
    });
    return out;
}

TEST_F(BuiltinDiscoveryFeed, APublisherOrSubscriberChangingItsPartitionsAnnouncesItsEndpointsAnew) {
    ASSERT_NO_FATAL_FAILURE(watchWritersOfB());
    DDS_DataReader *subscriptions = builtinReader(a, "DCPSSubscription");
    ASSERT_NE(publications, nullptr);
    ASSERT_NE(subscriptions, nullptr);
    DDS_DataWriter *w = writer(b, "Orders", {"P1", "P2"}, {}, "w");
    DDS_DataReader *r = reader(b, "Orders", "r");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(r, nullptr);
    // Takes the first announcements out of the way, so each later take shows just the answer to
    // the set_qos before it.
    EXPECT_EQ(takePartitions<DDS_PublicationBuiltinTopicData>(publications), std::vector<std::string>{"P1,P2"});
    EXPECT_EQ(takePartitions<DDS_SubscriptionBuiltinTopicData>(subscriptions), std::vector<std::string>{""});

    DDS_Publisher *pub = DDS_DataWriter_get_publisher(w);
    DDS_PublisherQos pubQos;
    DDS_PublisherQos_initialize(&pubQos);
    ASSERT_EQ(DDS_Publisher_get_qos(pub, &pubQos), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_Publisher_set_qos(pub, &pubQos), DDS_RETCODE_OK);  // the same partitions: nothing new
    EXPECT_EQ(takeAll(publications).count, 0);
    // The sequence fetched has two names and is cut to one, whose string is then replaced, so the
    // new QoS differs in the number of partitions and in the name.
    DDS_StringSeq_ensure_length(&pubQos.partition.name, 1, 1);
    DDS_String_replace(DDS_StringSeq_get_reference(&pubQos.partition.name, 0), "P3");
    ASSERT_EQ(DDS_Publisher_set_qos(pub, &pubQos), DDS_RETCODE_OK);
    DDS_PublisherQos_finalize(&pubQos);
    EXPECT_EQ(takePartitions<DDS_PublicationBuiltinTopicData>(publications), std::vector<std::string>{"P3"});

    DDS_Subscriber *sub = DDS_DataReader_get_subscriber(r);
    DDS_SubscriberQos subQos;
    DDS_SubscriberQos_initialize(&subQos);
    ASSERT_EQ(DDS_Subscriber_get_qos(sub, &subQos), DDS_RETCODE_OK);
    // The subscriber was made without partitions, so the sequence grows from 0 to 2, and each new
    // slot gets a duplicate that the QoS frees on finalize.
    DDS_StringSeq_ensure_length(&subQos.partition.name, 2, 2);
    *DDS_StringSeq_get_reference(&subQos.partition.name, 0) = DDS_String_dup("S1");
    *DDS_StringSeq_get_reference(&subQos.partition.name, 1) = DDS_String_dup("S2");
    ASSERT_EQ(DDS_Subscriber_set_qos(sub, &subQos), DDS_RETCODE_OK);
    DDS_SubscriberQos_finalize(&subQos);
    EXPECT_EQ(takePartitions<DDS_SubscriptionBuiltinTopicData>(subscriptions), std::vector<std::string>{"S1,S2"});
    EXPECT_EQ(takeAll(publications).count, 0);  // the writer's publisher did not change
}

// A topic with topic data (and reliable).
DDS_Topic *topicWithData(DDS_DomainParticipant *p, const char *name, std::vector<DDS_Octet> data) {
    DDS_TopicQos qos;
    DDS_TopicQos_initialize(&qos);
    EXPECT_EQ(DDS_DomainParticipant_get_default_topic_qos(p, &qos), DDS_RETCODE_OK);
    DDS_OctetSeq_from_array(&qos.topic_data.value, data.data(), DDS_Long(data.size()));
    qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    DDS_Topic *t = DDS_DomainParticipant_create_topic(p, name, DDS_StringTYPENAME, &qos, nullptr, DDS_STATUS_MASK_NONE);
    DDS_TopicQos_finalize(&qos);
    return t;
}

// What one topic sample said.
struct TopicSeen {
    std::string name;
    std::string typeName;
    std::vector<DDS_Octet> topicData;
    DDS_ReliabilityQosPolicyKind reliability;
    DDS_BuiltinTopicKey_t key;
};

// Appends to seen, so a caller that uses the vector again clears it first; the returned Taken adds
// the infos, which are needed for the instance handle.
Taken takeTopics(DDS_DataReader *reader, std::vector<TopicSeen> *seen) {
    return takeAll(reader, [&](void *sample, const DDS_SampleInfo &) {
        const auto *d = static_cast<const DDS_TopicBuiltinTopicData *>(sample);
        TopicSeen t{d->name, d->type_name, {}, d->reliability.kind, d->key};
        for (DDS_Long i = 0; i < DDS_OctetSeq_get_length(&d->topic_data.value); ++i) {
            t.topicData.push_back(*DDS_OctetSeq_get_reference(&d->topic_data.value, i));
        }
        seen->push_back(t);
    });
}

TEST_F(BuiltinDiscoveryFeed, TopicsOfOtherParticipantsAppearChangeAndAreDisposedButNeverTheirOwnOrBuiltinOnes) {
    a = participant("A");
    b = participant("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    DDS_DataReader *topics = builtinReader(a, "DCPSTopic");
    ASSERT_NE(topics, nullptr);
    ASSERT_NE(builtinReader(b, "DCPSPublication"), nullptr);  // B's built-in topics exist too
    ASSERT_NE(topic(a, "Mine"), nullptr);
    DDS_Topic *orders = topicWithData(b, "Orders", {7, 8});
    ASSERT_NE(orders, nullptr);
    DDS_BuiltinTopicKey_t ordersKey{};
    ASSERT_EQ(DDS_Topic_get_builtin_topic_key(orders, &ordersKey), DDS_RETCODE_OK);

    std::vector<TopicSeen> seen;
    const Taken first = takeTopics(topics, &seen);
    ASSERT_EQ(seen.size(), 1u);  // neither A's own, nor any built-in or channel topic of B
    EXPECT_EQ(seen[0].name, "Orders");
    EXPECT_EQ(seen[0].typeName, DDS_StringTYPENAME);
    EXPECT_EQ(seen[0].topicData, (std::vector<DDS_Octet>{7, 8}));
    EXPECT_EQ(seen[0].reliability, DDS_RELIABLE_RELIABILITY_QOS);
    EXPECT_TRUE(DDS_BuiltinTopicKey_equals(&seen[0].key, &ordersKey));

    DDS_TopicQos qos;
    DDS_TopicQos_initialize(&qos);
    ASSERT_EQ(DDS_Topic_get_qos(orders, &qos), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_Topic_set_qos(orders, &qos), DDS_RETCODE_OK);  // nothing changes: no sample
    EXPECT_EQ(takeAll(topics).count, 0);
    const DDS_Octet changed[] = {9};
    DDS_OctetSeq_from_array(&qos.topic_data.value, changed, 1);
    // The topic data shrinks from two octets to one, and the new sample must show {9} with nothing
    // of {7, 8} behind it.
    ASSERT_EQ(DDS_Topic_set_qos(orders, &qos), DDS_RETCODE_OK);
    DDS_TopicQos_finalize(&qos);
    seen.clear();
    takeTopics(topics, &seen);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].topicData, std::vector<DDS_Octet>{9});

    // No writer or reader uses the topic, so it can be deleted by itself, and its disposal comes
    // under the handle of its first sample.
    ASSERT_EQ(DDS_DomainParticipant_delete_topic(b, orders), DDS_RETCODE_OK);
    const Taken gone = takeAll(topics);
    ASSERT_EQ(gone.count, 1);
    EXPECT_EQ(gone.infos[0].instance_state, DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE);
    EXPECT_TRUE(DDS_InstanceHandle_equals(&gone.infos[0].instance_handle, &first.infos[0].instance_handle));
}

TEST_F(BuiltinDiscoveryFeed, ATopicReaderLookedUpLateReceivesTheKnownTopicsWhichGoWithTheirParticipant) {
    a = participant("A");
    b = participant("B");
    ASSERT_NE(topic(b, "Orders"), nullptr);
    ASSERT_NE(topic(b, "Invoices"), nullptr);
    DDS_DataReader *topics = builtinReader(a, "DCPSTopic");
    ASSERT_NE(topics, nullptr);
    std::vector<TopicSeen> seen;
    takeTopics(topics, &seen);
    std::vector<std::string> names;
    for (const TopicSeen &t : seen) names.push_back(t.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Invoices", "Orders"}));
    // Deleting the participant also ends its topics: one disposal comes for each, though the test
    // deletes neither itself.
    remove(b);
    const Taken gone = takeAll(topics);
    ASSERT_EQ(gone.count, 2);
    for (const DDS_SampleInfo &info : gone.infos) {
        EXPECT_EQ(info.instance_state, DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE);
    }
}

// Two participants create and delete endpoints and topics while each takes
// the other's built-in samples (a thread-sanitizer run shows the locking
// is sound).
// The feed makes a writer's sample from the reader's pools while another
// thread takes from the reader and gives samples back to the same pools:
// every writer appears once with its own user data, every one goes, and
// no buffer of the pools is left out afterwards.
TEST_F(BuiltinDiscoveryFeed, WritersMadeWhileAnotherThreadTakesAllAppearAndGoAndLeaveNoBufferOut) {
    ASSERT_NO_FATAL_FAILURE(watchWritersOfB());
    // Below 256, so that each index fits the single octet of user data that carries it.
    constexpr int kWriters = 40;
    std::atomic<int> appeared{0};
    std::atomic<int> disposed{0};
    std::atomic<int> wrongData{0};
    std::atomic<bool> stop{false};
    std::thread taker([&] {
        const auto see = [&](void *sample, const DDS_SampleInfo &info) {
            const auto *data = static_cast<const DDS_PublicationBuiltinTopicData *>(sample);
            const std::string topic = data->topic_name;
            // Topic and user data carry the same number: Made7 must come with the one octet 7.
            // Data of another writer, or none, counts as wrong.
            const bool own = DDS_OctetSeq_get_length(&data->user_data.value) == 1 &&
                             topic == "Made" + std::to_string(*DDS_OctetSeq_get_reference(&data->user_data.value, 0));
            if (!own) ++wrongData;
            if (info.instance_state == DDS_ALIVE_INSTANCE_STATE) ++appeared;
        };
        while (!stop.load()) {
            // Disposals have no valid data and don't reach see, so they are counted from the
            // infos. The temporary Taken lives until the loop ends, as the range holds on to its
            // member.
            for (const DDS_SampleInfo &info : takeAll(publications, see).infos) {
                if (info.instance_state == DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE) ++disposed;
            }
        }
    });
    std::vector<DDS_DataWriter *> writers;
    for (int i = 0; i < kWriters; ++i) {
        writers.push_back(writer(b, ("Made" + std::to_string(i)).c_str(), {}, {DDS_Octet(i)}, "w"));
        ASSERT_NE(writers.back(), nullptr);
    }
    // All must have been taken alive before the first is deleted: the state in the info is the
    // instance's at the take, so a writer already gone by then wouldn't count as appeared.
    EXPECT_TRUE(qolvtest::eventually([&] { return appeared.load() == kWriters; }));
    for (DDS_DataWriter *w : writers) {
        EXPECT_EQ(DDS_Publisher_delete_datawriter(DDS_DataWriter_get_publisher(w), w), DDS_RETCODE_OK);
    }
    EXPECT_TRUE(qolvtest::eventually([&] { return disposed.load() == kWriters; }));
    stop = true;
    taker.join();
    // Checked again after the join: the counters can't move any more, so a writer that came twice
    // would show as a number above 40.
    EXPECT_EQ(appeared.load(), kWriters);
    EXPECT_EQ(disposed.load(), kWriters);
    EXPECT_EQ(wrongData.load(), 0);
    EXPECT_EQ(takeAll(publications).count, 0);
    // Asked once the last sample has been taken, since a cached one would still hold buffers.
    EXPECT_EQ(outstandingPublicationBuffers(publications), 0);
}

// Each participant has one thread that makes and deletes endpoints and one that takes what the
// other does, four threads in all. How many samples come depends on the timing, so no exact number
// is expected.
TEST_F(BuiltinDiscoveryFeed, TwoParticipantsChurnEndpointsWhileTakingEachOthersBuiltinSamples) {
    DDS_DomainParticipant *parts[2] = {participant("A"), participant("B")};
    ASSERT_NE(parts[0], nullptr);
    ASSERT_NE(parts[1], nullptr);
    // The first index is the participant, the second the built-in topic: publications,
    // subscriptions, topics.
    DDS_DataReader *readers[2][3];
    for (int i = 0; i < 2; ++i) {
        readers[i][0] = builtinReader(parts[i], "DCPSPublication");
        readers[i][1] = builtinReader(parts[i], "DCPSSubscription");
        readers[i][2] = builtinReader(parts[i], "DCPSTopic");
        for (DDS_DataReader *r : readers[i]) ASSERT_NE(r, nullptr);
    }
    std::atomic<bool> stop{false};
    std::atomic<int> taken{0};
    auto churn = [&](int i) {
        const std::string name = "Churn" + std::to_string(i);
        for (int round = 0; round < 20; ++round) {
            DDS_DataWriter *w = writer(parts[i], name.c_str(), {}, {}, "w");
            DDS_DataReader *r = reader(parts[i], name.c_str(), "r");
            ASSERT_NE(w, nullptr);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(DDS_Publisher_delete_datawriter(DDS_DataWriter_get_publisher(w), w), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_Subscriber_delete_datareader(DDS_DataReader_get_subscriber(r), r), DDS_RETCODE_OK);
            // A name of its own in each round, such as Churn0_5, so topic() creates it rather than
            // finding the one of the round before, and it has no endpoints that would forbid its
            // deletion.
            DDS_Topic *t = topic(parts[i], (name + "_" + std::to_string(round)).c_str());
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(DDS_DomainParticipant_delete_topic(parts[i], t), DDS_RETCODE_OK);
        }
    };
    auto take = [&](int i) {
        while (!stop.load()) {
            for (DDS_DataReader *r : readers[i]) taken += takeAll(r).count;
        }
    };
    std::thread takers[2] = {std::thread(take, 0), std::thread(take, 1)};
    std::thread churners[2] = {std::thread(churn, 0), std::thread(churn, 1)};
    // The takers run until the churning is over, so they are told to stop after the churners have
    // been joined.
    for (std::thread &t : churners) t.join();
    stop = true;
    for (std::thread &t : takers) t.join();
    for (int i = 0; i < 2; ++i) {
        for (DDS_DataReader *r : readers[i]) taken += takeAll(r).count;
    }
    EXPECT_GT(taken.load(), 0);
}

// The bytes the process's main heap holds now (the creating thread's
// allocations land there).
int64_t heldBytes() { return int64_t(mallinfo2().uordblks); }

// Writers made and deleted again, round after round, while another
// participant of the domain is there and a third one comes to watch each
// round and goes: what the participants keep of the endpoints and
// watchers that went stops growing after the first rounds (it once grew by
// every endpoint's last announcement).
TEST_F(BuiltinDiscoveryFeed, EndpointsAndWatchersThatComeAndGoLeaveNothingBehind) {
    a = participant("A");
    b = participant("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    constexpr int kWriters = 100;
    constexpr int kRounds = 10;
    constexpr int kSettled = 3;  // rounds after which nothing more is kept
    std::vector<DDS_Topic *> topics;
    for (int i = 0; i < kWriters; ++i) topics.push_back(topic(b, ("Churned" + std::to_string(i)).c_str()));
    DDS_Publisher *pub = DDS_DomainParticipant_create_publisher(b, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(pub, nullptr);
    int64_t settled = 0;
    for (int round = 0; round < kRounds; ++round) {
        // A new participant in every round, so the writers are announced to one that wasn't there
        // before and that is gone by the round's end.
        DDS_DomainParticipant *watcher = participant("W");
        ASSERT_NE(watcher, nullptr);
        DDS_DataReader *watching = builtinReader(watcher, "DCPSPublication");
        ASSERT_NE(watching, nullptr);
        std::vector<DDS_DataWriter *> writers;
        for (DDS_Topic *t : topics) {
            writers.push_back(DDS_Publisher_create_datawriter(pub, t, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, 0));
            ASSERT_NE(writers.back(), nullptr);
        }
        int seen = 0;
        // seen adds up over the repeated takes, as the hundred writers may arrive in several
        // portions.
        EXPECT_TRUE(qolvtest::eventually([&] { return (seen += takeAll(watching).count) >= kWriters; }))
            << seen << " seen in round " << round;
        for (DDS_DataWriter *w : writers) EXPECT_EQ(DDS_Publisher_delete_datawriter(pub, w), DDS_RETCODE_OK);
        remove(watcher);
        // Rounds count from 0, so the mark is set at the end of round 2, the third one.
        if (round == kSettled - 1) settled = heldBytes();
    }
    // The heap moves a little with every participant made and deleted;
    // what was kept of each writer came to about a kilobyte.
    const int64_t perWriterAndRound = (heldBytes() - settled) / ((kRounds - kSettled) * kWriters);
    // Seven rounds of a hundred writers follow the mark, 700 in all, so the limit allows a growth
    // of just under 70,000 bytes: 69,999 divides down to 99 and passes, 70,000 gives 100 and
    // fails.
    EXPECT_LT(perWriterAndRound, 100) << "bytes kept per writer and round";
}

// An application's writers are numbered on and on: the one whose number
// meets the entity key of the messages between participants is still
// announced to the others like every writer before and after it.
TEST_F(BuiltinDiscoveryFeed, EveryWriterOfALongLivedParticipantAppearsWhateverItsNumber) {
    ASSERT_NO_FATAL_FAILURE(watchWritersOfB());
    // 0x201 is 513, so 600 writers in one participant are enough to reach it, as long as their
    // numbers go up one by one from a low start.
    constexpr int kWriters = 600;  // past the entity key 0x000201
    DDS_Publisher *pub = DDS_DomainParticipant_create_publisher(b, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    DDS_Topic *t = topic(b, "Numbered");
    ASSERT_NE(pub, nullptr);
    ASSERT_NE(t, nullptr);
    bool reachedKey = false;
    for (int i = 0; i < kWriters; ++i) {
        DDS_DataWriter *w = DDS_Publisher_create_datawriter(pub, t, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(w, nullptr);
        const DDS_InstanceHandle_t h = DDS_Entity_get_instance_handle(DDS_DataWriter_as_entity(w));
        // Bytes 12 to 14 of the handle hold the writer's number, the high byte first; 00 02 01 is
        // the one the test is about.
        reachedKey = reachedKey || (h.value[12] == 0x00 && h.value[13] == 0x02 && h.value[14] == 0x01);
    }
    // Without this the test could pass having made no writer with that number.
    ASSERT_TRUE(reachedKey);
    // Adds up over several takes. The waiting ends at 600 or more, and the exact comparison at the
    // end then catches a writer announced twice.
    int alive = 0;
    EXPECT_TRUE(qolvtest::eventually([&] {
        for (const DDS_SampleInfo &info : takeAll(publications).infos) {
            if (info.instance_state == DDS_ALIVE_INSTANCE_STATE) ++alive;
        }
        return alive >= kWriters;
    })) << alive
        << " of " << kWriters;
    EXPECT_EQ(alive, kWriters);
}

}  // namespace
