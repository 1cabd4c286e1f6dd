// Every status a mask names needs its callback in the listener given with
// it; the no-op listener of each kind covers every status.
#include <gtest/gtest.h>

#include "dds_c/dds_c.h"
#include "domain/domain_participant_impl.h"
#include "test_support.h"

namespace {

// Runs the listener checks of five entity kinds from one table. Each entry's lambda takes a
// participant listener and hands the part nested in it to the check of that kind, so one empty and
// one no-op participant listener serve the whole table. The loop tries each listed status alone,
// which the empty listener must fail and the no-op one pass, and then the full and the empty mask.
TEST(ListenerMask, EachStatusNeedsItsCallback) {
    const DDS_DomainParticipantListener &noop = DDS_DOMAIN_PARTICIPANT_LISTENER_NOOP;
    const DDS_DomainParticipantListener empty = DDS_DomainParticipantListener_INITIALIZER;
    // The statuses are those whose callback the check must demand; for the participant they are a
    // selection, with one or more from each nested level.
    struct Kind {
        const char *name;
        DDS_Boolean (*check)(const DDS_DomainParticipantListener *, DDS_StatusMask);
        DDS_StatusMask statuses;
    } kinds[] = {
        {"topic",
         [](const DDS_DomainParticipantListener *l, DDS_StatusMask m) {
             return DDS_Topic_check_listener_maskI(&l->as_topiclistener, m, DDS_BOOLEAN_FALSE);
         },
         DDS_INCONSISTENT_TOPIC_STATUS},
        {"writer",
         [](const DDS_DomainParticipantListener *l, DDS_StatusMask m) {
             // The writer callbacks sit two levels down, inside the publisher listener.
             return DDS_DataWriter_check_listener_maskI(&l->as_publisherlistener.as_datawriterlistener, m,
                                                        DDS_BOOLEAN_FALSE);
         },
         DDS_OFFERED_DEADLINE_MISSED_STATUS | DDS_OFFERED_INCOMPATIBLE_QOS_STATUS | DDS_LIVELINESS_LOST_STATUS |
             DDS_PUBLICATION_MATCHED_STATUS | DDS_RELIABLE_WRITER_CACHE_CHANGED_STATUS |
             DDS_RELIABLE_READER_ACTIVITY_CHANGED_STATUS | DDS_DATA_WRITER_SAMPLE_REMOVED_STATUS |
             DDS_DATA_WRITER_INSTANCE_REPLACED_STATUS},
        {"reader",
         [](const DDS_DomainParticipantListener *l, DDS_StatusMask m) {
             return DDS_DataReader_check_listener_maskI(&l->as_subscriberlistener.as_datareaderlistener, m,
                                                        DDS_BOOLEAN_FALSE);
         },
         DDS_REQUESTED_DEADLINE_MISSED_STATUS | DDS_REQUESTED_INCOMPATIBLE_QOS_STATUS | DDS_SAMPLE_REJECTED_STATUS |
             DDS_LIVELINESS_CHANGED_STATUS | DDS_DATA_AVAILABLE_STATUS | DDS_SUBSCRIPTION_MATCHED_STATUS |
             DDS_SAMPLE_LOST_STATUS},
        {"subscriber",
         [](const DDS_DomainParticipantListener *l, DDS_StatusMask m) {
             // The data-available callback belongs to the reader listener nested in this one, so
             // the subscriber check must look there as well.
             return DDS_Subscriber_check_listener_maskI(&l->as_subscriberlistener, m, DDS_BOOLEAN_FALSE);
         },
         DDS_DATA_ON_READERS_STATUS | DDS_DATA_AVAILABLE_STATUS},
        {"participant",
         [](const DDS_DomainParticipantListener *l, DDS_StatusMask m) {
             return DDS_DomainParticipant_check_listener_maskI(l, m, DDS_BOOLEAN_FALSE, nullptr);
         },
         DDS_INVALID_LOCAL_IDENTITY_ADVANCE_NOTICE_STATUS | DDS_INCONSISTENT_TOPIC_STATUS |
             DDS_PUBLICATION_MATCHED_STATUS | DDS_DATA_ON_READERS_STATUS},
    };
    // One capture spans the whole table, so the message checked at the end can come from the
    // participant entry's run with the empty listener.
    qolvtest::LogCapture log;
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        for (int bit = 0; bit < 32; ++bit) {
            // The 1 is given the mask's type before the shift, so that bit 31 does not land in the
            // sign of an int.
            const DDS_StatusMask status = DDS_StatusMask{1} << bit;
            if ((k.statuses & status) == 0) continue;
            SCOPED_TRACE(bit);
            EXPECT_FALSE(k.check(&empty, status));
            EXPECT_TRUE(k.check(&noop, status));
        }
        // The full mask also names statuses outside this entry's list, and these must not make the
        // check fail.
        EXPECT_TRUE(k.check(&noop, DDS_STATUS_MASK_ALL));
        // An empty mask asks for no callback, so even a listener with none passes.
        EXPECT_TRUE(k.check(&empty, DDS_STATUS_MASK_NONE));
    }
    EXPECT_TRUE(DDS_DomainParticipant_check_listener_maskI(nullptr, DDS_STATUS_MASK_ALL, DDS_BOOLEAN_FALSE, nullptr))
        << "no listener, nothing to call";
    EXPECT_TRUE(log.contains("on_invalid_local_identity_status_advance_notice in listener is NULL"));
}

}  // namespace
