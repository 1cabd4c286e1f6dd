// A reader at its instance limit makes room for a new instance by dropping
// one its instance-replacement settings let go, by that instance's state:
// never, when empty, when every sample was read, or always.
#include <gtest/gtest.h>

#include <string>

#include "dds_c/dds_c.h"
#include "keyed_string_fixture.h"

namespace {

using subscriptiontest::Taken;

class InstanceReplacementTest : public subscriptiontest::KeyedStringTest {
protected:
    // A best-effort reader of at most two instances (a refusal costs no
    // wait), with the removal kinds given.
    DDS_KeyedStringDataReader *limitedReader(DDS_DataReaderInstanceRemovalKind alive,
                                             DDS_DataReaderInstanceRemovalKind disposed) {
        DDS_DataReaderQos qos;
        EXPECT_EQ(DDS_DataReaderQos_initialize(&qos), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_Subscriber_get_default_datareader_qos(subscriber, &qos), DDS_RETCODE_OK);
        qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        qos.resource_limits.max_instances = 2;
        qos.resource_limits.initial_instances = 2;
        qos.reader_resource_limits.instance_replacement.alive_instance_removal = alive;
        qos.reader_resource_limits.instance_replacement.disposed_instance_removal = disposed;
        qos.reader_resource_limits.instance_replacement.no_writers_instance_removal = DDS_ANY_INSTANCE_REMOVAL;
        DDS_DataReader *r = DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic), &qos,
                                                             nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos_finalize(&qos);
        return r != nullptr ? DDS_KeyedStringDataReader_narrow(r) : nullptr;
    }
    Taken everything(bool take) {
        Taken out;
        EXPECT_EQ(collect(
                      [&](DDS_KeyedStringSeq *d, DDS_SampleInfoSeq *i) {
                          return take ? DDS_KeyedStringDataReader_take(reader, d, i, DDS_LENGTH_UNLIMITED,
                                                                       DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                                       DDS_ANY_INSTANCE_STATE)
                                      : DDS_KeyedStringDataReader_read(reader, d, i, DDS_LENGTH_UNLIMITED,
                                                                       DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                                       DDS_ANY_INSTANCE_STATE);
                      },
                      &out),
                  DDS_RETCODE_OK);
        return out;
    }
    bool knows(const char *key) {
        DDS_KeyedString holder{const_cast<char *>(key), const_cast<char *>("")};
        return DDS_KeyedStringDataReader_lookup_instance(reader, &holder).isValid != 0;
    }
    void dispose(const char *key) {
        DDS_KeyedString sample{const_cast<char *>(key), const_cast<char *>("")};
        ASSERT_EQ(DDS_KeyedStringDataWriter_dispose(writer, &sample, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    }
};

TEST_F(InstanceReplacementTest, ANewInstanceReplacesTheOldestTheRemovalKindLetsGo) {
    enum Before { kNothing, kRead, kTake, kDisposeOldestAndTake };
    struct Case {
        const char *name;
        DDS_DataReaderInstanceRemovalKind alive;
        DDS_DataReaderInstanceRemovalKind disposed;
        Before before;
        bool replaced;      // "c" got in, "a" went
        long long dropped;  // samples dropped with the instance replaced
    } cases[] = {
        {"alive never", DDS_NO_INSTANCE_REMOVAL, DDS_EMPTY_INSTANCE_REMOVAL, kTake, false, 0},
        {"alive when empty, taken", DDS_EMPTY_INSTANCE_REMOVAL, DDS_NO_INSTANCE_REMOVAL, kTake, true, 0},
        {"alive when empty, still held", DDS_EMPTY_INSTANCE_REMOVAL, DDS_NO_INSTANCE_REMOVAL, kRead, false, 0},
        {"alive when read, read", DDS_FULLY_PROCESSED_INSTANCE_REMOVAL, DDS_NO_INSTANCE_REMOVAL, kRead, true, 1},
        {"alive when read, unread", DDS_FULLY_PROCESSED_INSTANCE_REMOVAL, DDS_NO_INSTANCE_REMOVAL, kNothing, false, 0},
        {"alive always", DDS_ANY_INSTANCE_REMOVAL, DDS_NO_INSTANCE_REMOVAL, kNothing, true, 1},
        {"disposed when empty", DDS_NO_INSTANCE_REMOVAL, DDS_EMPTY_INSTANCE_REMOVAL, kDisposeOldestAndTake, true, 0},
        {"disposed never", DDS_NO_INSTANCE_REMOVAL, DDS_NO_INSTANCE_REMOVAL, kDisposeOldestAndTake, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(DDS_Subscriber_delete_datareader(subscriber, untyped()), DDS_RETCODE_OK);
        reader = limitedReader(c.alive, c.disposed);
        ASSERT_NE(reader, nullptr);
        write("a", "1");
        write("b", "2");
        if (c.before == kDisposeOldestAndTake) dispose("a");
        if (c.before != kNothing) everything(c.before != kRead);

        write("c", "3");
        EXPECT_EQ(knows("c"), c.replaced);
        EXPECT_EQ(knows("a"), !c.replaced);
        EXPECT_TRUE(knows("b"));
        DDS_SampleRejectedStatus rejected;
        ASSERT_EQ(DDS_DataReader_get_sample_rejected_status(untyped(), &rejected), DDS_RETCODE_OK);
        EXPECT_EQ(rejected.total_count, c.replaced ? 0 : 1);
        DDS_DataReaderCacheStatus cache;
        ASSERT_EQ(DDS_DataReader_get_datareader_cache_status(untyped(), &cache), DDS_RETCODE_OK);
        EXPECT_EQ(cache.total_samples_dropped_by_instance_replacement, c.dropped);
        if (c.replaced) {
            EXPECT_EQ(everything(true).back(), "c=3");
        }
        // The writer's instances start again for the next case.
        for (const char *key : {"a", "b", "c"}) {
            DDS_KeyedString holder{const_cast<char *>(key), const_cast<char *>("")};
            DDS_KeyedStringDataWriter_unregister_instance(writer, &holder, &DDS_HANDLE_NIL);
        }
    }
}

TEST_F(InstanceReplacementTest, NoInstanceIsReplacedWhileALoanIsOpen) {
    ASSERT_EQ(DDS_Subscriber_delete_datareader(subscriber, untyped()), DDS_RETCODE_OK);
    reader = limitedReader(DDS_ANY_INSTANCE_REMOVAL, DDS_ANY_INSTANCE_REMOVAL);
    ASSERT_NE(reader, nullptr);
    write("a", "1");
    write("b", "2");
    DDS_KeyedStringSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_KeyedStringDataReader_read(reader, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                             DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE),
              DDS_RETCODE_OK);
    write("c", "3");
    EXPECT_FALSE(knows("c"));
    // The lent samples are as they were.
    ASSERT_EQ(DDS_KeyedStringSeq_get_length(&data), 2);
    EXPECT_STREQ(DDS_KeyedStringSeq_get_reference(&data, 0)->value, "1");
    ASSERT_EQ(DDS_KeyedStringDataReader_return_loan(reader, &data, &infos), DDS_RETCODE_OK);
    write("c", "4");
    EXPECT_TRUE(knows("c"));
}

}  // namespace
