// Data readers over the keyed test type: creation and deletion through
// the subscriber, and the untyped read, take and loan road fed by a core
// writer of another publisher of the same participant.
#include <gtest/gtest.h>

#include <vector>

#include "core_sample_road.h"
#include "dds_sample_road.h"
#include "dds_c/dds_c.h"
#include "infrastructure/participant_access.h"
#include "infrastructure/untyped_endpoint.h"
#include "keyed_test_type.h"
#include "publication/publisher_impl.h"
#include "qolvcore/pres_group.h"
#include "qolvcore/pres_ps_writer.h"
#include "qolvcore/result.h"
#include "topic/topic_impl.h"
#include "subscription/datareader_impl.h"
#include "qolvcore/pres_ps_reader.h"

namespace {

// Used for the deadline, the lease and the lifespan, so that none of them runs out while a test is
// going.
constexpr ZUVNtpTime kInfinite{0xffffffffLL, 0xffffffffu};
// The untyped calls do not know the sample type, so they need the element size to step through a
// caller's buffer.
constexpr DDS_Long kSampleSize = static_cast<DDS_Long>(sizeof(QolvTestKeyed));

// Builds the core writer's settings by hand, because the writer is created directly in the core
// and no public QoS is converted for it. The representation is left empty here and filled in by
// the fixture's writer().
PRESPsWriterProperty writerProperty(bool autodispose) {
    PRESPsWriterProperty p{};
    p.reliability.kind = PRES_RELIABLE_RELIABILITY_QOS;
    p.reliability.maxBlockingTime = ZUVNtpTime{0, 429496730u};
    p.deadline = kInfinite;
    p.liveliness.leaseDuration = kInfinite;
    p.history.kind = 1;  // keep all
    p.history.depth = 1;
    p.resourceLimits.maxSamples = -1;
    p.resourceLimits.maxInstances = -1;
    p.resourceLimits.maxSamplesPerInstance = -1;
    p.lifespan = kInfinite;
    // With autodispose on, unregistering an instance would also dispose it. The instance state
    // test needs it off to see an instance that has merely lost its writers.
    p.writerDataLifecycle.autodisposeUnregisteredInstances = autodispose ? 1 : 0;
    p.writerResourceLimits.writerLoanedSampleAllocation = {1, 2, 1};
    return p;
}

// Samples of the caller's copy buffer, initialized and finalized together.
struct SampleBuffer {
    // The vector gets its full size here and is not resized afterwards, so the address handed to a
    // read stays good and the destructor finalizes exactly the samples initialized here.
    explicit SampleBuffer(size_t n) : samples(n) {
        for (auto &s : samples) QolvTestKeyed_initialize(&s);
    }
    ~SampleBuffer() {
        for (auto &s : samples) QolvTestKeyed_finalize(&s);
    }
    std::vector<QolvTestKeyed> samples;
};

// The result of one untyped read or take.
using Read = qolvtest::UntypedRead;

// Builds a new participant for each test with a topic, a subscriber and a publisher. A test calls
// reader() first and then writer(), since the writer takes its data representation from the reader
// made last, and passes samples from one to the other with write() and readOrTake().
class DataReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
        participant = DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                                      DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant, nullptr);
        PRESTypePlugin *plugin = QolvTestKeyedPlugin_new();
        // The plugin is deleted straight after the registration, so the registered type must not
        // depend on this object staying alive.
        ASSERT_EQ(DDS_DomainParticipant_register_type(participant, QolvTestKeyedTYPENAME, plugin, nullptr),
                  DDS_RETCODE_OK);
        QolvTestKeyedPlugin_delete(plugin);
        topic = DDS_DomainParticipant_create_topic(participant, "Square", QolvTestKeyedTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                   nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(topic, nullptr);
        subscriber = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                             DDS_STATUS_MASK_NONE);
        ASSERT_NE(subscriber, nullptr);
        publisher = DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT, nullptr,
                                                           DDS_STATUS_MASK_NONE);
        ASSERT_NE(publisher, nullptr);
        // The QoS must be initialized before the defaults are read into it, and TearDown finalizes
        // it.
        ASSERT_EQ(DDS_DataReaderQos_initialize(&qos), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_Subscriber_get_default_datareader_qos(subscriber, &qos), DDS_RETCODE_OK);
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.history.kind = DDS_KEEP_LAST_HISTORY_QOS;
        // The depth of 2 is what limits a reader to the last two samples of an instance. Tests may
        // change this QoS before they call reader().
        qos.history.depth = 2;
    }
    // The order runs from the inside out: contained entities first, which includes the readers a
    // test has left behind, then the participant, and the factory last. Each step expects the one
    // before it to have left nothing over.
    void TearDown() override {
        DDS_DataReaderQos_finalize(&qos);
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }

    DDS_DataReader *reader() {
        // The result is remembered even when creation fails, so a failed call leaves null here and
        // writer() then skips the representation lookup.
        last = DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic), &qos, nullptr,
                                                DDS_STATUS_MASK_NONE);
        return last;
    }
    // A core writer that offers the representation the last reader accepts.
    PRESPsWriter *writer(bool autodispose = false) {
        // Call this after reader(). Without a reader the representation stays empty, and the
        // writer is created with that.
        PRESPsWriterProperty property = writerProperty(autodispose);
        PRESPsReaderProperty accepted{};
        // The three conditions depend on their order: there must be a reader before its property
        // can be fetched, and the property must be fetched before its length means anything.
        if (last != nullptr &&
            PRESPsReader_getProperty(DDS_DataReader_get_presentation_readerI(last), &accepted, nullptr) &&
            accepted.representation.length > 0) {
            property.representation.length = 1;
            property.representation.maximum = 1;
            // Just the first accepted representation is offered, which is enough for the two to
            // match.
            property.representation.value[0] = accepted.representation.value[0];
        }
        int reason = ZUV_RESULT_OK;
        // The writer is made by the core participant in the group of the public publisher and on
        // the public topic, so it shares both with the reader's side without being a public data
        // writer itself.
        auto *w = static_cast<PRESPsWriter *>(PRESParticipant_createLocalEndpoint(
            DDS_DomainParticipant_get_presentation_participantI(participant), &reason, nullptr,
            PRESPsWriterGroup_asGroup(DDS_Publisher_get_presentation_publisherI(publisher)),
            DDS_Topic_get_presentation_topicI(topic), 0x02, &property, nullptr, 0, 0, nullptr));
        // A fatal check cannot be used here because the function returns a value, so the null is
        // passed on and the tests assert on it.
        EXPECT_NE(w, nullptr) << reason;
        if (w != nullptr) {
            // Creating the endpoint does not enable it; that is a separate step, done before a
            // test writes. Both core calls report success as a nonzero result and give the cause
            // of a failure through reason.
            EXPECT_NE(PRESLocalEndpoint_enable(w, &reason, nullptr), 0) << reason;
        }
        return w;
    }
    static void write(PRESPsWriter *w, DDS_Long id, DDS_Long value) {
        QolvTestKeyed sample;
        // The sample lives just for this call: it is initialized, written and finalized here, and
        // nothing outside keeps a pointer to it.
        QolvTestKeyed_initialize(&sample);
        sample.id = id;
        sample.value = value;
        int reason = ZUV_RESULT_OK;
        EXPECT_NE(qolvtest::coreWrite(w, &reason, &sample), 0) << reason;
        QolvTestKeyed_finalize(&sample);
    }
    // A plain read or take through the untyped road; buffer null lends.
    // The data sequence's length follows the information sequence's, as a
    // typed reader keeps them.
    static Read readOrTake(DDS_DataReader *r, DDS_SampleInfoSeq *infos, SampleBuffer *buffer, DDS_Long maximum,
                           DDS_Long maxSamples, bool take) {
        // A null buffer with a maximum of 0 asks for a loan. A null buffer with a larger maximum
        // asks for a copy without a place to put it, and is refused.
        return qolvtest::untypedReadOrTake(r, infos,
                                           {.take = take,
                                            .maximum = maximum,
                                            .buffer = buffer != nullptr ? buffer->samples.data() : nullptr,
                                            .sampleSize = kSampleSize,
                                            .maxSamples = maxSamples});
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    DDS_Topic *topic = nullptr;
    DDS_Subscriber *subscriber = nullptr;
    DDS_Publisher *publisher = nullptr;
    // The reader made last by reader(), or null when there is none. writer() reads it to choose a
    // representation.
    DDS_DataReader *last = nullptr;
    DDS_DataReaderQos qos;
};

// Five values are written to the one instance 7. With a depth of 2 the values 4 and 5 remain, and
// taking them leaves the reader empty.
TEST_F(DataReaderTest, KeepLastTwoTakesTheLastTwoInOrderThenNoData) {
    DDS_DataReader *r = reader();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(DDS_Entity_is_enabled(DDS_DataReader_as_entity(r)));
    PRESPsWriter *w = writer();
    ASSERT_NE(w, nullptr);
    for (DDS_Long v = 1; v <= 5; ++v) write(w, 7, v);

    SampleBuffer buffer(10);
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    // The information sequence must have the same maximum as the data, 10 here, or the read is
    // refused.
    ASSERT_TRUE(DDS_SampleInfoSeq_set_maximum(&infos, 10));
    Read taken = readOrTake(r, &infos, &buffer, 10, DDS_LENGTH_UNLIMITED, true);
    ASSERT_EQ(taken.rc, DDS_RETCODE_OK);
    // The caller brought its own buffer, so the samples are copied and there is no loan to give
    // back.
    EXPECT_FALSE(taken.isLoan);
    ASSERT_EQ(taken.count, 2);
    ASSERT_EQ(DDS_SampleInfoSeq_get_length(&infos), 2);
    for (DDS_Long i = 0; i < 2; ++i) {
        EXPECT_EQ(buffer.samples[size_t(i)].id, 7);
        // The oldest remaining sample comes first: index 0 holds 4 and index 1 holds 5.
        EXPECT_EQ(buffer.samples[size_t(i)].value, 4 + i);
        const DDS_SampleInfo *info = DDS_SampleInfoSeq_get_reference(&infos, i);
        EXPECT_TRUE(info->valid_data);
        EXPECT_EQ(info->instance_state, DDS_ALIVE_INSTANCE_STATE);
        // The state describes the sample as it was before this take, so it is still reported as
        // not read.
        EXPECT_EQ(info->sample_state, DDS_NOT_READ_SAMPLE_STATE);
    }
    Read again = readOrTake(r, &infos, &buffer, 10, DDS_LENGTH_UNLIMITED, true);
    EXPECT_EQ(again.rc, DDS_RETCODE_NO_DATA);
    // The sequence held 2 entries from the first take. A call that finds nothing must reset that
    // length, or old information would look current.
    EXPECT_EQ(DDS_SampleInfoSeq_get_length(&infos), 0);
    DDS_SampleInfoSeq_finalize(&infos);
}

// A loan consists of a sample array and an information sequence that belong together. The reader
// must refuse a pair that does not match and must keep both loans intact while doing so.
TEST_F(DataReaderTest, LoansGoBackOnlyWithTheirOwnSampleArray) {
    DDS_DataReader *r = reader();
    ASSERT_NE(r, nullptr);
    PRESPsWriter *w = writer();
    ASSERT_NE(w, nullptr);
    write(w, 1, 10);
    write(w, 2, 20);

    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    // An empty information sequence and no buffer ask for a loan. Reading instead of taking leaves
    // the samples in place for the second read below.
    Read lent = readOrTake(r, &infos, nullptr, 0, DDS_LENGTH_UNLIMITED, false);
    ASSERT_EQ(lent.rc, DDS_RETCODE_OK);
    EXPECT_TRUE(lent.isLoan);
    ASSERT_EQ(lent.count, 2);
    // The information is lent along with the data, so the sequence does not own its memory until
    // the loan goes back.
    EXPECT_FALSE(DDS_SampleInfoSeq_has_ownership(&infos));
    // The sum is checked because the order of the two instances does not matter here: 10 + 20 is
    // 30 either way.
    EXPECT_EQ(
        static_cast<QolvTestKeyed *>(lent.received[0])->value + static_cast<QolvTestKeyed *>(lent.received[1])->value,
        30);

    // A second read with fresh sequences works while the first is lent.
    DDS_SampleInfoSeq second = DDS_SEQUENCE_INITIALIZER;
    Read other = readOrTake(r, &second, nullptr, 0, DDS_LENGTH_UNLIMITED, false);
    ASSERT_EQ(other.rc, DDS_RETCODE_OK);
    ASSERT_EQ(other.count, 2);

    // First an array that was never lent, then one from the other loan. Both are real mismatches,
    // and the correct return afterwards shows that neither attempt used up the loan.
    void *wrong[2] = {nullptr, nullptr};
    EXPECT_EQ(DDS_DataReader_return_loan_untypedI(r, wrong, &infos), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_DataReader_return_loan_untypedI(r, other.received, &infos), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_DataReader_return_loan_untypedI(r, lent.received, &infos), DDS_RETCODE_OK);
    // Giving the loan back also resets the sequence: it owns its memory again and has length 0, so
    // it can be finalized or used for another read.
    EXPECT_TRUE(DDS_SampleInfoSeq_has_ownership(&infos));
    EXPECT_EQ(DDS_SampleInfoSeq_get_length(&infos), 0);
    // Given back once only.
    EXPECT_EQ(DDS_DataReader_return_loan_untypedI(r, lent.received, &infos), DDS_RETCODE_PRECONDITION_NOT_MET);
    // The second loan is still valid after the first has been returned, and after its array was
    // offered with the wrong sequence.
    EXPECT_EQ(DDS_DataReader_return_loan_untypedI(r, other.received, &second), DDS_RETCODE_OK);
    DDS_SampleInfoSeq_finalize(&infos);
    DDS_SampleInfoSeq_finalize(&second);
}

// No writer exists in this test, so a call that gets past the argument checks can end only in no
// data. Other codes show that the call was stopped by a check.
TEST_F(DataReaderTest, SequencesThatDisagreeAreRefusedBeforeTheCore) {
    DDS_DataReader *r = reader();
    ASSERT_NE(r, nullptr);
    SampleBuffer buffer(10);
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_SampleInfoSeq_set_maximum(&infos, 10));
    // Asking for 11 samples when the buffer has room for 10 is a contradiction, not a request to
    // be cut down to 10.
    EXPECT_EQ(readOrTake(r, &infos, &buffer, 10, 11, false).rc, DDS_RETCODE_PRECONDITION_NOT_MET);
    // Information maximum 10 against a data maximum of 0.
    EXPECT_EQ(readOrTake(r, &infos, nullptr, 0, DDS_LENGTH_UNLIMITED, false).rc, DDS_RETCODE_PRECONDITION_NOT_MET);
    // Nothing to read at all.
    EXPECT_EQ(readOrTake(r, &infos, &buffer, 10, DDS_LENGTH_UNLIMITED, false).rc, DDS_RETCODE_NO_DATA);
    // A copy needs a buffer.
    EXPECT_EQ(readOrTake(r, &infos, nullptr, 10, DDS_LENGTH_UNLIMITED, false).rc, DDS_RETCODE_BAD_PARAMETER);
    DDS_SampleInfoSeq_finalize(&infos);
}

// Instance 1 is disposed and instance 2 is unregistered by its one writer. Each must reach the
// reader as its own state, looked up through the instance's handle.
TEST_F(DataReaderTest, DisposeAndTheLastUnregisterReachTheReaderAsInstanceStates) {
    DDS_DataReader *r = reader();
    ASSERT_NE(r, nullptr);
    // The writer is made without autodispose, so unregistering instance 2 does not turn into a
    // dispose.
    PRESPsWriter *w = writer();
    ASSERT_NE(w, nullptr);
    QolvTestKeyed sample;
    QolvTestKeyed_initialize(&sample);
    // Both instances must have been written before they can be disposed or unregistered.
    for (DDS_Long id : {1, 2}) {
        sample.id = id;
        int reason = ZUV_RESULT_OK;
        ASSERT_NE(qolvtest::coreWrite(w, &reason, &sample), 0);
    }
    int reason = ZUV_RESULT_OK;
    sample.id = 1;
    // The key alone selects the instance, so changing the id in the same sample is enough to aim
    // the next call at another one.
    ASSERT_NE(qolvtest::coreWrite(w, &reason, &sample, nullptr, PRES_WRITE_KIND_DISPOSE), 0) << reason;
    sample.id = 2;
    ASSERT_NE(qolvtest::coreWrite(w, &reason, &sample, nullptr, PRES_WRITE_KIND_UNREGISTER), 0) << reason;

    // The instance handle of each key, then its states.
    for (DDS_Long id : {1, 2}) {
        SCOPED_TRACE(id);
        sample.id = id;
        // The lookup goes by the key in the sample, and a valid handle means that the reader knows
        // the instance.
        const DDS_InstanceHandle_t handle = DDS_DataReader_lookup_instance_untypedI(r, &sample);
        ASSERT_NE(handle.isValid, 0);
        SampleBuffer buffer(10);
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        ASSERT_TRUE(DDS_SampleInfoSeq_set_maximum(&infos, 10));
        // The handle limits the take to one instance, so the samples of the other are still there
        // for the next round of the loop.
        const Read out = qolvtest::untypedReadOrTake(r, &infos,
                                                     {.take = true,
                                                      .maximum = 10,
                                                      .buffer = buffer.samples.data(),
                                                      .sampleSize = kSampleSize,
                                                      .instance = &handle});
        ASSERT_EQ(out.rc, DDS_RETCODE_OK);
        ASSERT_GE(out.count, 1);
        // The newest entry comes last, and it is the one that tells of the dispose or the
        // unregister. The local name hides the fixture's reader of the same name.
        const DDS_SampleInfo *last = DDS_SampleInfoSeq_get_reference(&infos, out.count - 1);
        EXPECT_EQ(last->instance_state,
                  id == 1 ? DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE : DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE);
        // A dispose carries no data, just the change of state, so its fields must not be read as a
        // sample.
        if (id == 1) {
            EXPECT_FALSE(last->valid_data);
        }
        DDS_SampleInfoSeq_finalize(&infos);
    }
    // The nil handle names no instance of a keyed topic.
    SampleBuffer buffer(1);
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_SampleInfoSeq_set_maximum(&infos, 1));
    const DDS_InstanceHandle_t nil = DDS_HANDLE_NIL;
    const qolvtest::UntypedSelect byNil{
        .maximum = 1, .buffer = buffer.samples.data(), .sampleSize = kSampleSize, .maxSamples = 1, .instance = &nil};
    // The arguments are otherwise consistent, with 1 for both maximums and for the limit, so the
    // refusal comes from the nil handle. It is not taken to mean every instance.
    EXPECT_EQ(qolvtest::untypedReadOrTake(r, &infos, byNil).rc, DDS_RETCODE_BAD_PARAMETER);
    DDS_SampleInfoSeq_finalize(&infos);
    QolvTestKeyed_finalize(&sample);
}

// This call works on a single sample and a single information record, without sequences or loans,
// and the caller owns both.
TEST_F(DataReaderTest, NextSampleCopiesOneAtATime) {
    DDS_DataReader *r = reader();
    ASSERT_NE(r, nullptr);
    PRESPsWriter *w = writer();
    ASSERT_NE(w, nullptr);
    write(w, 3, 33);
    SampleBuffer one(1);
    DDS_SampleInfo info;
    ASSERT_TRUE(DDS_SampleInfo_initialize(&info));
    // The last argument asks for a take. The one sample is removed, and the same call repeated
    // finds no data.
    EXPECT_EQ(DDS_DataReader_read_or_take_next_sample_untypedI(r, one.samples.data(), &info, DDS_BOOLEAN_TRUE),
              DDS_RETCODE_OK);
    EXPECT_EQ(one.samples[0].value, 33);
    EXPECT_TRUE(info.valid_data);
    EXPECT_EQ(DDS_DataReader_read_or_take_next_sample_untypedI(r, one.samples.data(), &info, DDS_BOOLEAN_TRUE),
              DDS_RETCODE_NO_DATA);
    DDS_SampleInfo_finalize(&info);
}

// Follows a sample from the writer through the reader's status condition to a waiting thread.
TEST_F(DataReaderTest, StatusConditionWakesAWaitSetOnData) {
    DDS_DataReader *r = reader();
    ASSERT_NE(r, nullptr);
    DDS_StatusCondition *condition = DDS_DataReader_get_statuscondition(r);
    ASSERT_NE(condition, nullptr);
    // Data available is the only status enabled, so no other change on the reader, such as the
    // match with the writer, can end the wait.
    ASSERT_EQ(DDS_StatusCondition_set_enabled_statuses(condition, DDS_DATA_AVAILABLE_STATUS), DDS_RETCODE_OK);
    DDS_WaitSet *waitset = DDS_WaitSet_new();
    ASSERT_NE(waitset, nullptr);
    ASSERT_EQ(DDS_WaitSet_attach_condition(waitset, condition), DDS_RETCODE_OK);
    PRESPsWriter *w = writer();
    ASSERT_NE(w, nullptr);
    write(w, 5, 55);
    DDS_ConditionSeq active = DDS_SEQUENCE_INITIALIZER;
    // The limit of 5 seconds makes a lost wakeup fail the test instead of hanging it.
    const DDS_Duration_t timeout{5, 0};
    ASSERT_EQ(DDS_WaitSet_wait(waitset, &active, &timeout), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_ConditionSeq_get_length(&active), 1);
    EXPECT_EQ(*DDS_ConditionSeq_get_reference(&active, 0), condition);
    // Waiting does not clear the status. It is still set here because nothing has read or taken
    // the sample.
    EXPECT_NE(DDS_Entity_get_status_changes(DDS_DataReader_as_entity(r)) & DDS_DATA_AVAILABLE_STATUS, 0u);
    DDS_ConditionSeq_finalize(&active);
    // The condition belongs to the reader, which lives on until TearDown, so it is detached before
    // the wait set is deleted.
    EXPECT_EQ(DDS_WaitSet_detach_condition(waitset, condition), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_WaitSet_delete(waitset), DDS_RETCODE_OK);
}

TEST_F(DataReaderTest, SubscriberManagesItsReaders) {
    DDS_DataReader *r = reader();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(DDS_DataReader_get_subscriber(r), subscriber);
    EXPECT_EQ(DDS_DataReader_get_topicdescription(r), DDS_Topic_as_topicdescription(topic));
    // Readers are found by the name of their topic, so a name without a reader gives null.
    EXPECT_EQ(DDS_Subscriber_lookup_datareader(subscriber, "Square"), r);
    EXPECT_EQ(DDS_Subscriber_lookup_datareader(subscriber, "Circle"), nullptr);
    EXPECT_TRUE(DDS_DataReader_compare_typeI(r, QolvTestKeyedTYPENAME));
    EXPECT_FALSE(DDS_DataReader_compare_typeI(r, "QolvTest::Other"));

    DDS_Subscriber *other = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                                    DDS_STATUS_MASK_NONE);
    ASSERT_NE(other, nullptr);
    // A subscriber deletes only its own readers, even when the other one belongs to the same
    // participant. The refused call leaves the reader alive, as the successful delete below shows.
    EXPECT_EQ(DDS_Subscriber_delete_datareader(other, r), DDS_RETCODE_PRECONDITION_NOT_MET);
    // Deleting null counts as success, because there is nothing to do.
    EXPECT_EQ(DDS_Subscriber_delete_datareader(subscriber, nullptr), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Subscriber_delete_datareader(subscriber, r), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Subscriber_lookup_datareader(subscriber, "Square"), nullptr);

    // Two readers go with the subscriber's contained entities.
    ASSERT_NE(reader(), nullptr);
    ASSERT_NE(DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic),
                                               &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE),
              nullptr);
    EXPECT_EQ(DDS_Subscriber_delete_contained_entities(subscriber), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Subscriber_lookup_datareader(subscriber, "Square"), nullptr);
    // The subscriber can be deleted now that it holds no readers. The pointer is cleared
    // afterwards because it no longer names a live object; TearDown works through the participant
    // and does not need it.
    EXPECT_EQ(DDS_DomainParticipant_delete_subscriber(participant, subscriber), DDS_RETCODE_OK);
    subscriber = nullptr;
}

TEST_F(DataReaderTest, CreationRefusesBadArgumentsAndDisabledReadersDoNotRead) {
    // Each call spoils one argument and leaves the others good, so the null result has a single
    // cause.
    EXPECT_EQ(DDS_Subscriber_create_datareader(nullptr, DDS_Topic_as_topicdescription(topic), &qos, nullptr, 0),
              nullptr);
    EXPECT_EQ(DDS_Subscriber_create_datareader(subscriber, nullptr, &qos, nullptr, 0), nullptr);
    EXPECT_EQ(DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic), nullptr, nullptr, 0),
              nullptr);
    // Keep last with a depth of 0 would keep nothing, so the QoS is refused at creation. The depth
    // is set back because the same QoS is used again below.
    qos.history.depth = 0;  // inconsistent
    EXPECT_EQ(reader(), nullptr);
    qos.history.depth = 2;

    // A reader of a disabled subscriber stays disabled.
    DDS_SubscriberQos subscriberQos;
    ASSERT_EQ(DDS_SubscriberQos_initialize(&subscriberQos), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_get_default_subscriber_qos(participant, &subscriberQos), DDS_RETCODE_OK);
    // The setting belongs to the subscriber and governs the readers it creates: they start
    // disabled and wait for an explicit enable.
    subscriberQos.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
    DDS_Subscriber *parent = DDS_DomainParticipant_create_subscriber(participant, &subscriberQos, nullptr, 0);
    DDS_SubscriberQos_finalize(&subscriberQos);
    ASSERT_NE(parent, nullptr);
    DDS_DataReader *r = DDS_Subscriber_create_datareader(parent, DDS_Topic_as_topicdescription(topic), &qos, nullptr,
                                                         DDS_STATUS_MASK_NONE);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(DDS_Entity_is_enabled(DDS_DataReader_as_entity(r)));
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    // The same call is made before and after enabling. First it is refused as not enabled, later
    // it gets through and finds no data, so the enable is the only difference.
    EXPECT_EQ(readOrTake(r, &infos, nullptr, 0, DDS_LENGTH_UNLIMITED, true).rc, DDS_RETCODE_NOT_ENABLED);
    EXPECT_EQ(DDS_DataReader_enable(r), DDS_RETCODE_OK);
    // Enabling a reader that is already enabled succeeds and changes nothing.
    EXPECT_EQ(DDS_DataReader_enable(r), DDS_RETCODE_OK);
    EXPECT_EQ(readOrTake(r, &infos, nullptr, 0, DDS_LENGTH_UNLIMITED, true).rc, DDS_RETCODE_NO_DATA);
    DDS_SampleInfoSeq_finalize(&infos);
}

}  // namespace
