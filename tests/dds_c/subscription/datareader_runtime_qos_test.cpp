// QoS changed after creation that the engine must apply: the reader's
// time-based filter and purge delays and the writers' ownership strength
// while enabled, and the cache limits a reader has when it is enabled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyed_string_fixture.h"

namespace {

using subscriptiontest::KeyedStringTest;
using subscriptiontest::Taken;

// Checks through the samples a reader delivers, not through QoS read back, that changed policies
// take effect. A test writes keyed strings, changes a policy with changeReader or changeWriter,
// writes or reads again and compares the collected "key=value" entries or their number. Both
// change helpers work through one reader record and one writer record held by the fixture. The
// order of writes and changes carries the meaning of each test, since a sample is judged by the
// policy in force when it arrives. The last test instead changes a reader that is not enabled yet
// and enables it afterwards.
class RuntimeQosTest : public KeyedStringTest {
protected:
    void SetUp() override {
        ASSERT_EQ(DDS_DataReaderQos_initialize(&readerQos), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_DataWriterQos_initialize(&writerQos), DDS_RETCODE_OK);
        // The records are ready before the base builds its entities, and TearDown finalizes them
        // only after the base has finished.
        KeyedStringTest::SetUp();
    }
    void TearDown() override {
        KeyedStringTest::TearDown();
        DDS_DataReaderQos_finalize(&readerQos);
        DDS_DataWriterQos_finalize(&writerQos);
    }

    // Changes the fixture reader's QoS through get, change, set.
    template <typename Change>
    void changeReader(DDS_DataReader *r, Change change) {
        // Starting from the current QoS keeps everything the callback leaves alone equal to what
        // the reader has, including the members that an enabled reader refuses to change.
        ASSERT_EQ(DDS_DataReader_get_qos(r, &readerQos), DDS_RETCODE_OK);
        change(readerQos);
        ASSERT_EQ(DDS_DataReader_set_qos(r, &readerQos), DDS_RETCODE_OK);
    }
    template <typename Change>
    void changeWriter(DDS_KeyedStringDataWriter *w, Change change) {
        // The QoS calls take the untyped writer, while the tests hold the typed one.
        DDS_DataWriter *untypedWriter = DDS_KeyedStringDataWriter_as_datawriter(w);
        ASSERT_EQ(DDS_DataWriter_get_qos(untypedWriter, &writerQos), DDS_RETCODE_OK);
        change(writerQos);
        ASSERT_EQ(DDS_DataWriter_set_qos(untypedWriter, &writerQos), DDS_RETCODE_OK);
    }

    // Takes, and so removes, everything the given reader holds; a later take returns only what
    // came since. Passing the fixture's own reader makes the swap a no-op.
    DDS_ReturnCode_t takeFrom(DDS_KeyedStringDataReader *r, Taken *out) {
        DDS_KeyedStringDataReader *saved = reader;
        reader = r;  // collect returns the loan to this reader
        const DDS_ReturnCode_t rc = collect(
            [&](DDS_KeyedStringSeq *d, DDS_SampleInfoSeq *i) {
                return DDS_KeyedStringDataReader_take(r, d, i, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                                      DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
            },
            out);
        reader = saved;
        return rc;
    }
    // Reads instead of taking, so the samples stay in the cache and a second call can tell whether
    // a purge removed them. That second call needs the any-sample-state mask, because the first
    // marks them as read.
    DDS_ReturnCode_t readAll(Taken *out) {
        return collect(
            [&](DDS_KeyedStringSeq *d, DDS_SampleInfoSeq *i) {
                return DDS_KeyedStringDataReader_read(reader, d, i, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                                      DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
            },
            out);
    }

    static void writeWith(DDS_KeyedStringDataWriter *w, const char *key, const char *value) {
        // The casts only satisfy the struct's non-const members; callers pass literals, which must
        // not be modified.
        DDS_KeyedString sample{const_cast<char *>(key), const_cast<char *>(value)};
        ASSERT_EQ(DDS_KeyedStringDataWriter_write(w, &sample, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    }

    // Starts from the publisher's defaults and calls adjust last, so a test can override even the
    // reliable kind set here. The checks are EXPECT because ASSERT cannot be used in a function
    // that returns a value; a failed creation comes back as null for the test to assert on.
    DDS_KeyedStringDataWriter *newWriter(void (*adjust)(DDS_DataWriterQos &)) {
        DDS_DataWriterQos q;
        EXPECT_EQ(DDS_DataWriterQos_initialize(&q), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_Publisher_get_default_datawriter_qos(publisher, &q), DDS_RETCODE_OK);
        q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        adjust(q);
        DDS_DataWriter *w = DDS_Publisher_create_datawriter(publisher, topic, &q, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataWriterQos_finalize(&q);
        return w != nullptr ? DDS_KeyedStringDataWriter_narrow(w) : nullptr;
    }
    // The subscriber is a parameter because it decides whether the new reader starts enabled.
    DDS_KeyedStringDataReader *newReaderIn(DDS_Subscriber *s, void (*adjust)(DDS_DataReaderQos &)) {
        DDS_DataReaderQos q;
        EXPECT_EQ(DDS_DataReaderQos_initialize(&q), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_Subscriber_get_default_datareader_qos(s, &q), DDS_RETCODE_OK);
        q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        adjust(q);
        DDS_DataReader *r = DDS_Subscriber_create_datareader(s, DDS_Topic_as_topicdescription(topic), &q, nullptr,
                                                             DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos_finalize(&q);
        return r != nullptr ? DDS_KeyedStringDataReader_narrow(r) : nullptr;
    }

    DDS_DataReaderQos readerQos;
    DDS_DataWriterQos writerQos;
};

TEST_F(RuntimeQosTest, ATimeBasedFilterSetWhileEnabledAppliesToTheNextSamples) {
    write("b", "1");
    write("b", "2");
    Taken taken;
    ASSERT_EQ(takeFrom(reader, &taken), DDS_RETCODE_OK);
    EXPECT_EQ(taken, (Taken{"b=1", "b=2"}));

    // Ten seconds far exceeds the time between these writes, so each instance passes at most one
    // sample. The interval for b counts from b=2, which arrived before the filter was set.
    changeReader(untyped(), [](DDS_DataReaderQos &q) { q.time_based_filter.minimum_separation = {10, 0}; });
    write("b", "3");  // too soon after b=2
    write("c", "1");  // the instance's first
    // Dropped as well: it follows c=1 by much less than 10 s.
    write("c", "2");
    ASSERT_EQ(takeFrom(reader, &taken), DDS_RETCODE_OK);
    EXPECT_EQ(taken, (Taken{"c=1"}));

    // Zero separation switches the filter off, so c=3 passes although c=1 is only moments old. The
    // dropped b=3 and c=2 do not come back.
    changeReader(untyped(), [](DDS_DataReaderQos &q) { q.time_based_filter.minimum_separation = {0, 0}; });
    write("c", "3");
    ASSERT_EQ(takeFrom(reader, &taken), DDS_RETCODE_OK);
    EXPECT_EQ(taken, (Taken{"c=3"}));
}

TEST_F(RuntimeQosTest, PurgeDelaysSetWhileEnabledPurgeInstancesAlreadyNotAlive) {
    // A writer that leaves its instances without writers when it
    // unregisters them.
    DDS_KeyedStringDataWriter *keeper = newWriter(
        [](DDS_DataWriterQos &q) { q.writer_data_lifecycle.autodispose_unregistered_instances = DDS_BOOLEAN_FALSE; });
    ASSERT_NE(keeper, nullptr);
    struct Case {
        const char *name;
        void (*leave)(DDS_KeyedStringDataWriter *disposer, DDS_KeyedStringDataWriter *keeper);
        void (*purgeAtOnce)(DDS_DataReaderQos &q);
    } cases[] = {
        {"disposed",
         [](DDS_KeyedStringDataWriter *w, DDS_KeyedStringDataWriter *) {
             // The dispose makes the instance not alive while its writer still exists, so the
             // disposed delay applies to it.
             writeWith(w, "d", "1");
             ASSERT_EQ(DDS_KeyedStringDataWriter_dispose_w_key(w, "d", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
         },
         [](DDS_DataReaderQos &q) {
             q.reader_data_lifecycle.autopurge_disposed_samples_delay = {0, 1};
         }},
        {"no writers",
         [](DDS_KeyedStringDataWriter *, DDS_KeyedStringDataWriter *k) {
             // The keeper is the only writer of "n", so unregistering leaves the instance without
             // writers. With autodispose left on, it would count as disposed and fall under the
             // other delay.
             writeWith(k, "n", "1");
             ASSERT_EQ(DDS_KeyedStringDataWriter_unregister_instance_w_key(k, "n", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
         },
         [](DDS_DataReaderQos &q) {
             // One nanosecond is the shortest nonzero delay, so the purge is due by the next read.
             q.reader_data_lifecycle.autopurge_nowriter_samples_delay = {0, 1};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.leave(writer, keeper);
        Taken taken;
        ASSERT_EQ(readAll(&taken), DDS_RETCODE_OK);
        // The first case's instance has been purged by the time the second runs, so two entries
        // are expected in both.
        EXPECT_EQ(taken.size(), 2u);  // the sample and the state change, kept for now
        // The instance went not alive before this change. If the new delay applied only to later
        // state changes, the next read would return the same two entries instead of NO_DATA.
        changeReader(untyped(), c.purgeAtOnce);
        EXPECT_EQ(readAll(&taken), DDS_RETCODE_NO_DATA);
    }
}

TEST_F(RuntimeQosTest, OwnershipStrengthChangesDecideWhoOwnsTheInstance) {
    DDS_KeyedStringDataWriter *strong = newWriter([](DDS_DataWriterQos &q) {
        q.ownership.kind = DDS_EXCLUSIVE_OWNERSHIP_QOS;
        q.ownership_strength.value = 10;
    });
    DDS_KeyedStringDataWriter *weak = newWriter([](DDS_DataWriterQos &q) {
        q.ownership.kind = DDS_EXCLUSIVE_OWNERSHIP_QOS;
        q.ownership_strength.value = 5;
    });
    // Exclusive ownership must be set on both sides for the endpoints to match. Keep-all history
    // retains several samples of the one instance "k" until the single take at the end; a depth of
    // 1 would leave only the last.
    DDS_KeyedStringDataReader *owned = newReaderIn(subscriber, [](DDS_DataReaderQos &q) {
        q.ownership.kind = DDS_EXCLUSIVE_OWNERSHIP_QOS;
        q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    });
    ASSERT_NE(strong, nullptr);
    ASSERT_NE(weak, nullptr);
    ASSERT_NE(owned, nullptr);

    // With strengths 10 and 5, strong owns "k": strong1 is delivered and weak1 is dropped.
    writeWith(strong, "k", "strong1");
    writeWith(weak, "k", "weak1");  // weaker than the owner
    // The owner weakens below the other writer, which takes over.
    changeWriter(strong, [](DDS_DataWriterQos &q) { q.ownership_strength.value = 1; });
    // Now 5 stands against 1, so weak2 is delivered and strong2 is dropped.
    writeWith(weak, "k", "weak2");
    writeWith(strong, "k", "strong2");
    // Stronger again than the new owner.
    changeWriter(strong, [](DDS_DataWriterQos &q) { q.ownership_strength.value = 20; });
    // At 20 against 5 the ownership returns to strong, and strong3 is delivered.
    writeWith(strong, "k", "strong3");
    Taken taken;
    ASSERT_EQ(takeFrom(owned, &taken), DDS_RETCODE_OK);
    EXPECT_EQ(taken, (Taken{"k=strong1", "k=weak2", "k=strong3"}));
}

TEST_F(RuntimeQosTest, AReaderEnabledLaterUsesTheCacheLimitsInForceThen) {
    DDS_SubscriberQos sqos;
    ASSERT_EQ(DDS_SubscriberQos_initialize(&sqos), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_get_default_subscriber_qos(participant, &sqos), DDS_RETCODE_OK);
    // Readers of this subscriber start disabled, and in that state policies that are otherwise
    // fixed, such as history depth, can still be changed.
    sqos.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
    DDS_Subscriber *later = DDS_DomainParticipant_create_subscriber(participant, &sqos, nullptr, DDS_STATUS_MASK_NONE);
    DDS_SubscriberQos_finalize(&sqos);
    ASSERT_NE(later, nullptr);
    struct Case {
        const char *name;
        void (*widen)(DDS_DataReaderQos &q);
        // Three writes per case, which fit only if the widened limit is in force: three samples of
        // one instance for the depth, one sample of each of three instances for the other.
        std::vector<std::pair<const char *, const char *>> writes;
    } cases[] = {
        {"history depth", [](DDS_DataReaderQos &q) { q.history.depth = 3; }, {{"h", "1"}, {"h", "2"}, {"h", "3"}}},
        {"instances",
         [](DDS_DataReaderQos &q) { q.resource_limits.max_instances = 3; },
         {{"i", "1"}, {"j", "1"}, {"l", "1"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Made with room for one sample of one instance.
        DDS_KeyedStringDataReader *r = newReaderIn(later, [](DDS_DataReaderQos &q) {
            q.history.kind = DDS_KEEP_LAST_HISTORY_QOS;
            q.history.depth = 1;
            q.resource_limits.max_instances = 1;
            // The initial count may not exceed the maximum, so it is lowered along with it.
            q.resource_limits.initial_instances = 1;
        });
        ASSERT_NE(r, nullptr);
        DDS_DataReader *untypedReader = DDS_KeyedStringDataReader_as_datareader(r);
        changeReader(untypedReader, c.widen);
        // Enabling has to come after the change, as the cache takes its limits then, and before
        // the writes, so that the reader is there to receive them.
        ASSERT_EQ(DDS_Entity_enable(DDS_DataReader_as_entity(untypedReader)), DDS_RETCODE_OK);
        for (const auto &[key, value] : c.writes) write(key, value);
        Taken taken;
        ASSERT_EQ(takeFrom(r, &taken), DDS_RETCODE_OK);
        // With the original depth of 1, the history case would keep only h=3 and give a size of 1
        // instead of 3.
        EXPECT_EQ(taken.size(), c.writes.size());
        // Gone before the next case writes (a full reader would hold the
        // reliable writer up).
        ASSERT_EQ(DDS_Subscriber_delete_datareader(later, untypedReader), DDS_RETCODE_OK);
    }
}

}  // namespace
