// The keyless test type and the participants of the topic tests.
#include "topic_fixture.h"

#include <cstddef>
#include <vector>

#include "infrastructure/participant_access.h"
#include "qolvcore/pres_topic.h"
#include "topic/topic_impl.h"

#include "infrastructure/type_plugin_pattern.h"

extern "C" {
// Builds the keyless test type from a two-entry member table and supplies the fixture that the
// topic tests run in. A test calls participant(), which creates a participant and registers both
// test types, and then keyedTopic or plainTopic, which find their type by its registered name. The
// factory pointer is fetched in SetUp and used by participant() and TearDown. TearDown deletes
// from the inside out, topics, then participants, then the factory, so a test may leave its
// entities behind.
const char *QolvTestPlainTYPENAME = "QolvTest::Plain";
}

namespace {

const qolv::gen::Member kPlainMembers[] = {QOLV_GEN_MEMBER(QolvTestPlain, a, Long),
                                           QOLV_GEN_MEMBER(QolvTestPlain, b, Long)};
// The two flags and the table feed the three generator macros below, so the data functions, the
// CDR code and the plugin share one description of the type.
QOLV_GEN_TYPE_INFO(QolvTestPlain, "QolvTest::Plain", false, false, kPlainMembers);

}  // namespace

QOLV_GEN_DEFINE_TYPE(QolvTestPlain, QolvTestPlain_info)
QOLV_GEN_DEFINE_CDR(QolvTestPlain, QolvTestPlain_info)
QOLV_GEN_DEFINE_PLUGIN(QolvTestPlain, QolvTestPlain_info)

namespace topictest {

void TopicTest::SetUp() {
    factory = DDS_DomainParticipantFactory_get_instance();
    ASSERT_NE(factory, nullptr);
}

void TopicTest::TearDown() {
    // Whatever a test left behind goes, children first.
    DDS_DomainParticipantSeq left = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_DomainParticipantFactory_get_participants(factory, &left), DDS_RETCODE_OK);
    for (DDS_Long i = 0; i < DDS_DomainParticipantSeq_get_length(&left); ++i) {
        DDS_DomainParticipant *p = *DDS_DomainParticipantSeq_get_reference(&left, i);
        // Vendor-specific topics too: they are not listed.
        PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(p);
        // The first call passes no array and yields the count that sizes the vector; the second
        // fills it. Deleting from this snapshot keeps the loop independent of the participant's
        // own shrinking list.
        std::vector<PRESTopic *> topics(static_cast<size_t>(PRESParticipant_getTopics(core, nullptr, 0, nullptr)));
        PRESParticipant_getTopics(core, topics.data(), static_cast<int32_t>(topics.size()), nullptr);
        for (PRESTopic *t : topics) {
            EXPECT_EQ(DDS_DomainParticipant_delete_topic(p, DDS_Topic_get_facadeI(t)), DDS_RETCODE_OK);
        }
        // Comes after the topic loop because DDS refuses to delete a participant that still
        // contains entities.
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
    }
    DDS_DomainParticipantSeq_finalize(&left);
    EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
}

void TopicTest::registerTypes(DDS_DomainParticipant *p) {
    PRESTypePlugin *keyed = QolvTestKeyedPlugin_new();
    PRESTypePlugin *plain = QolvTestPlainPlugin_new();
    EXPECT_EQ(DDS_DomainParticipant_register_type(p, QolvTestKeyedTYPENAME, keyed, nullptr), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipant_register_type(p, QolvTestPlainTYPENAME, plain, nullptr), DDS_RETCODE_OK);
    // The fixture created both plugins and keeps no pointer to them, so it releases them here,
    // after both registrations have returned.
    QolvTestKeyedPlugin_delete(keyed);
    QolvTestPlainPlugin_delete(plain);
}

DDS_DomainParticipant *TopicTest::participant(DDS_DomainId_t domain, bool enabled) {
    DDS_DomainParticipant *p = enabled
                                   ? DDS_DomainParticipantFactory_create_participant(
                                         factory, domain, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE)
                                   : DDS_DomainParticipantFactory_create_participant_disabled(
                                         factory, domain, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    EXPECT_NE(p, nullptr);
    // A failed creation is recorded as a test failure and null goes back to the caller, without a
    // registration attempt.
    if (p != nullptr) registerTypes(p);
    return p;
}

DDS_Topic *TopicTest::keyedTopic(DDS_DomainParticipant *p, const char *name, const DDS_TopicQos *qos) {
    return DDS_DomainParticipant_create_topic(p, name, QolvTestKeyedTYPENAME, qos, nullptr, DDS_STATUS_MASK_NONE);
}

DDS_Topic *TopicTest::plainTopic(DDS_DomainParticipant *p, const char *name, const DDS_TopicQos *qos) {
    return DDS_DomainParticipant_create_topic(p, name, QolvTestPlainTYPENAME, qos, nullptr, DDS_STATUS_MASK_NONE);
}

std::string TopicTest::nameOfLength(size_t length, char fill) { return std::string(length, fill); }

}  // namespace topictest
