// A new participant starts from the factory's default QoS profile (the one
// a document marks is_default_qos): its publishers and subscribers take
// the profile's group QoS, its topics, writers and readers the profile
// itself, read again for each topic name.
#include <gtest/gtest.h>

#include <string>

#include "dds_c/dds_c.h"
#include "domain/domain_participant_impl.h"
#include "profile_sandbox.h"
#include "profile_test_text.h"

namespace {

using profiletest::firstPartition;
using profiletest::partition;

// Without a filter the attribute is left out altogether, which makes the element the profile's
// writer QoS for topics that no filtered element claims.
std::string writerHistory(int depth, const char *filter = nullptr) {
    std::string open = "<datawriter_qos";
    if (filter != nullptr) open += std::string(" topic_filter=\"") + filter + "\"";
    return open + "><history><kind>KEEP_LAST_HISTORY_QOS</kind><depth>" + std::to_string(depth) +
           "</depth></history></datawriter_qos>";
}

// Library L: P sets both group QoS and writer histories by topic; E sets
// nothing of the groups.
std::string document(const char *defaultProfile) {
    // Builds the attribute for one profile by comparing text rather than pointers. The null test
    // has to come first, because a std::string may not be built from a null pointer; with null,
    // neither profile is marked.
    auto isDefault = [&](const char *name) {
        return defaultProfile != nullptr && std::string(defaultProfile) == name ? " is_default_qos=\"true\"" : "";
    };
    // Both profiles are in each document and only the is_default_qos mark moves, so a difference
    // between two results comes from the choice of default and not from the content.
    return std::string("<dds><qos_library name=\"L\"><qos_profile name=\"P\"") + isDefault("P") + ">" +
           partition("publisher_qos", "pubP") + partition("subscriber_qos", "subP") + writerHistory(9, "Sens*") +
           writerHistory(4) + "</qos_profile><qos_profile name=\"E\"" + isDefault("E") + ">" + writerHistory(6) +
           "</qos_profile></qos_library></dds>";
}

// Serves both as the expected row of a case and as the values read back from a participant.
struct Defaults {
    std::string publisherPartition;
    std::string subscriberPartition;
    DDS_Long sensorDepth;  // default writer history for topic "Sensor1"
    DDS_Long otherDepth;   // and for topic "Other"
};

// The factory is finalized after each test, so no loaded document reaches the next one. Finalizing
// succeeds only once the participants are gone, so a test has to delete each one it creates.
class FactoryDefaultProfile : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the factory is fetched, so the value is in place whenever the factory reads
        // it. The last argument overwrites a value inherited from the caller's environment.
        setenv("QOLV_LOAD_BUILTIN_QOS_PROFILES", "0", 1);
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
    }
    void TearDown() override { EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK); }

    // Starts from the factory's current QoS so that only its profile policy changes. It returns
    // void because the ASSERT macros need that; a failed one leaves this helper, not the calling
    // test.
    void load(const std::string &text) {
        DDS_DomainParticipantFactoryQos qos;
        DDS_DomainParticipantFactoryQos_initialize(&qos);
        ASSERT_EQ(DDS_DomainParticipantFactory_get_qos(factory, &qos), DDS_RETCODE_OK);
        // These three switches leave the string document as the source of the profiles, whatever
        // the machine running the test has configured.
        qos.profile.ignore_environment_profile = DDS_BOOLEAN_TRUE;
        qos.profile.ignore_resource_profile = DDS_BOOLEAN_TRUE;
        qos.profile.ignore_user_profile = DDS_BOOLEAN_TRUE;
        // The new document replaces the one loaded before.
        DDS_StringSeq_finalize(&qos.profile.string_profile);
        // Starting again from an empty sequence matters on the second load: adding to the old one
        // would leave two documents that both define library L.
        DDS_StringSeq_initialize(&qos.profile.string_profile);
        DDS_StringSeq_addElement(&qos.profile.string_profile, text.c_str());
        ASSERT_EQ(DDS_DomainParticipantFactory_set_qos(factory, &qos), DDS_RETCODE_OK);
        DDS_DomainParticipantFactoryQos_finalize(&qos);
    }

    // The defaults a participant created now gives its children.
    Defaults defaultsOfNewParticipant(const DDS_DomainParticipantQos *qos = &DDS_PARTICIPANT_QOS_DEFAULT) {
        // No case expects these starting values, so a field that was never filled in shows up as a
        // mismatch.
        Defaults d{"?", "?", -1, -1};
        DDS_DomainParticipant *p =
            DDS_DomainParticipantFactory_create_participant(factory, 0, qos, nullptr, DDS_STATUS_MASK_NONE);
        EXPECT_NE(p, nullptr);
        // ASSERT_NE cannot be used in a function that returns a value, hence the expectation
        // followed by an explicit return.
        if (p == nullptr) return d;
        DDS_PublisherQos pub;
        DDS_SubscriberQos sub;
        DDS_DataWriterQos writer;
        DDS_PublisherQos_initialize(&pub);
        DDS_SubscriberQos_initialize(&sub);
        DDS_DataWriterQos_initialize(&writer);
        EXPECT_EQ(DDS_DomainParticipant_get_default_publisher_qos(p, &pub), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipant_get_default_subscriber_qos(p, &sub), DDS_RETCODE_OK);
        // The names are taken as std::string here, before the QoS that holds them is finalized
        // below. A group without partitions reads as "".
        d.publisherPartition = firstPartition(pub.partition);
        d.subscriberPartition = firstPartition(sub.partition);
        EXPECT_EQ(DDS_DomainParticipant_get_default_datawriter_qos_w_topic_name(p, &writer, "Sensor1"), DDS_RETCODE_OK);
        // Saved at once, because the next query reuses the same writer QoS and overwrites the
        // depth.
        d.sensorDepth = writer.history.depth;
        EXPECT_EQ(DDS_DomainParticipant_get_default_datawriter_qos_w_topic_name(p, &writer, "Other"), DDS_RETCODE_OK);
        d.otherDepth = writer.history.depth;
        DDS_PublisherQos_finalize(&pub);
        DDS_SubscriberQos_finalize(&sub);
        DDS_DataWriterQos_finalize(&writer);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
        return d;
    }

    qolvtest::ProfileSandbox sandbox;
    DDS_DomainParticipantFactory *factory = nullptr;
};

TEST_F(FactoryDefaultProfile, GivesTheNewParticipantsChildrenTheirDefaults) {
    struct Case {
        const char *defaultProfile;
        Defaults expected;
    };
    // With P as default, "Sensor1" matches "Sens*" and gets depth 9, while "Other" does not and
    // gets the unfiltered 4. E has a single unfiltered history, so both topics get 6.
    const Case cases[] = {
        {"P", {"pubP", "subP", 9, 4}},
        // A profile that leaves the groups alone changes only the endpoints.
        {"E", {"", "", 6, 6}},
        // Without a default profile the library's defaults stay.
        {nullptr, {"", "", 1, 1}},
    };
    // The cases share one factory, so the order counts too: the last one also shows that a
    // document without a mark clears the default set by those before it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.defaultProfile != nullptr ? c.defaultProfile : "none");
        load(document(c.defaultProfile));
        const Defaults d = defaultsOfNewParticipant();
        EXPECT_EQ(d.publisherPartition, c.expected.publisherPartition);
        EXPECT_EQ(d.subscriberPartition, c.expected.subscriberPartition);
        EXPECT_EQ(d.sensorDepth, c.expected.sensorDepth);
        EXPECT_EQ(d.otherDepth, c.expected.otherDepth);
    }
}

TEST_F(FactoryDefaultProfile, TheOriginNamesTheProfileAndAMonitoringParticipantIgnoresIt) {
    load(document("P"));
    DDS_DomainParticipant *p = DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT,
                                                                               nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(p, nullptr);
    // The outputs start as false and null so that a call which succeeds without filling them in
    // fails the checks below.
    DDS_Boolean set = DDS_BOOLEAN_FALSE;
    char *library = nullptr;
    char *profile = nullptr;
    ASSERT_EQ(DDS_DomainParticipant_get_default_datareader_qos_profile_infoI(p, &set, &library, &profile),
              DDS_RETCODE_OK);
    EXPECT_TRUE(set);
    EXPECT_STREQ(library, "L");
    EXPECT_STREQ(profile, "P");
    // The two names are handed over to the caller, who has to free them.
    DDS_String_free(library);
    DDS_String_free(profile);
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);

    DDS_DomainParticipantQos qos;
    DDS_DomainParticipantQos_initialize(&qos);
    // Starting from the factory's default participant QoS leaves the added property as the only
    // difference from the participant above.
    ASSERT_EQ(DDS_DomainParticipantFactory_get_default_participant_qos(factory, &qos), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_PropertyQosPolicyHelper_add_property(&qos.property, "zuv.monitoring2.participant", "true",
                                                       DDS_BOOLEAN_FALSE),
              DDS_RETCODE_OK);
    const Defaults d = defaultsOfNewParticipant(&qos);
    DDS_DomainParticipantQos_finalize(&qos);
    // Document P is still loaded and would give "pubP" and 9; the empty partition and depth 1 are
    // the library's own defaults, as in the case without a default profile.
    EXPECT_EQ(d.publisherPartition, "");
    EXPECT_EQ(d.sensorDepth, 1);
}

}  // namespace
