// Enabled participants with the keyed test type and a keyless type
// registered, for the tests of topics and of the participant's operations.
#ifndef TESTS_DDS_C_TOPIC_TOPIC_FIXTURE_H
#define TESTS_DDS_C_TOPIC_TOPIC_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "dds_c/dds_c.h"
#include "keyed_test_type.h"

extern "C" {

// struct { long a; long b; } without a key, registered as "QolvTest::Plain".
typedef struct QolvTestPlain {
    DDS_Long a;
    DDS_Long b;
} QolvTestPlain;

extern const char *QolvTestPlainTYPENAME;
DDS_GENERATED_TYPE_DECLARE_ALL(QolvTestPlain);
DDS_GENERATED_TYPE_DECLARE_PLUGIN(QolvTestPlain);
}

namespace topictest {

// A topic QoS at its defaults, finalized with the object.
struct TopicQos {
    DDS_TopicQos value;
    TopicQos() {
        EXPECT_EQ(DDS_TopicQos_initialize(&value), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_TopicQos_get_defaultI(&value), DDS_RETCODE_OK);
    }
    ~TopicQos() { DDS_TopicQos_finalize(&value); }
    TopicQos(const TopicQos &) = delete;
    TopicQos &operator=(const TopicQos &) = delete;
};

// Warnings are printed (and so captured) while it lives.
class WarningsOn {
public:
    WarningsOn() : saved_(DDSLog_g_instrumentationMask) { DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_WARN; }
    ~WarningsOn() { DDSLog_g_instrumentationMask = saved_; }
    WarningsOn(const WarningsOn &) = delete;
    WarningsOn &operator=(const WarningsOn &) = delete;

private:
    unsigned int saved_;
};

class TopicTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // An enabled participant (disabled when asked) of the domain with both
    // test types registered; deleted with its topics at the end.
    DDS_DomainParticipant *participant(DDS_DomainId_t domain = 0, bool enabled = true);
    static void registerTypes(DDS_DomainParticipant *p);
    static DDS_Topic *keyedTopic(DDS_DomainParticipant *p, const char *name,
                                 const DDS_TopicQos *qos = &DDS_TOPIC_QOS_DEFAULT);
    static DDS_Topic *plainTopic(DDS_DomainParticipant *p, const char *name,
                                 const DDS_TopicQos *qos = &DDS_TOPIC_QOS_DEFAULT);
    static std::string nameOfLength(size_t length, char fill = 't');

    DDS_DomainParticipantFactory *factory = nullptr;
};

}  // namespace topictest

#endif
