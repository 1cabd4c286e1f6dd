// What a write puts on the writing thread's activity context, as a log
// line printed during the write would show it: a reader's filter runs on
// that thread while the sample is delivered, and reads the context there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "keyed_string_endpoints.h"
#include "qolvcore/osapi_thread.h"

namespace {

std::vector<std::string> gSeen;  // the context at each evaluation

DDS_ReturnCode_t compileProbe(void *, void **data, const char *, const DDS_StringSeq *, const DDS_TypeCode *,
                              const char *, void *) {
    *data = nullptr;
    return DDS_RETCODE_OK;
}

DDS_Boolean evaluateProbe(void *, void *, const void *, const DDS_FilterSampleInfo *) {
    char text[512];
    gSeen.emplace_back(ZUVOsapiActivityContext_toString(text, sizeof(text)) >= 0 ? text : "(cut)");
    return DDS_BOOLEAN_TRUE;
}

void finalizeProbe(void *, void *) {}

const DDS_ContentFilter kProbe = {compileProbe, nullptr, evaluateProbe, nullptr, finalizeProbe,
                                  nullptr,      nullptr, nullptr,       nullptr, nullptr};

// Each form of a write names the writer by its topic and the activity.
TEST(WriteActivityContext, AWriteShowsTheWriterByItsTopicAndTheActivity) {
    gSeen.clear();
    DDS_DomainParticipant *participant = DDS_DomainParticipantFactory_create_participant(
        DDS_DomainParticipantFactory_get_instance(), 46, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(participant, nullptr);
    DDS_KeyedStringTypeSupport_register_type(participant, DDS_KeyedStringTYPENAME);
    DDS_Topic *topic = DDS_DomainParticipant_create_topic(participant, "Values", DDS_KeyedStringTYPENAME,
                                                          &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(topic, nullptr);
    ASSERT_EQ(DDS_DomainParticipant_register_contentfilter(participant, "Probe", &kProbe), DDS_RETCODE_OK);
    DDS_StringSeq none = DDS_SEQUENCE_INITIALIZER;
    DDS_ContentFilteredTopic *cft = DDS_DomainParticipant_create_contentfilteredtopic_with_filter(
        participant, "Probed", topic, "x", &none, "Probe");
    ASSERT_NE(cft, nullptr);
    ASSERT_NE(qolv::test::keyedStringReader(participant, cft), nullptr);
    DDS_KeyedStringDataWriter *writer = qolv::test::keyedStringWriter(participant, topic);
    ASSERT_NE(writer, nullptr);

    ASSERT_EQ(DDS_KeyedStringDataWriter_write_string_w_key(writer, "k", "a", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    const DDS_Time_t at{10, 0};
    ASSERT_EQ(DDS_KeyedStringDataWriter_write_string_w_key_w_timestamp(writer, "k", "b", &DDS_HANDLE_NIL, &at),
              DDS_RETCODE_OK);
    EXPECT_EQ(gSeen, (std::vector<std::string>{"DW=Values|WRITE", "DW=Values|WRITE"}));
    char text[64];
    EXPECT_EQ(ZUVOsapiActivityContext_toString(text, sizeof(text)), 0);  // popped after each write

    EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), participant),
              DDS_RETCODE_OK);
}

}  // namespace
