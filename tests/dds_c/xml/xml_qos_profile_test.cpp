/*
 * Checks how a QoS lookup on an XML profile finds its answer: in an element of the profile, in one
 * made on demand under a derived profile, or in the parser's default. The fixture parses one small
 * library before each test and gives its elements the depths 11, 22 and 33, so the depth returned
 * tells which element answered. Child counts tell whether a lookup added an element, and the last
 * test repeats a lookup under failing allocations.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "test_support.h"
#include "xml_qos_fixture.h"

namespace {

using qolvtest::QosDocument;

// Base has a writer element for topics matching "Sq*", one with no filter, and a reader element
// for "*". Derived has no elements of its own and relies on Base. TopicOnly holds no writer
// element, so a writer lookup there finds nothing.
class XmlQosProfileLookup : public QosDocument {
protected:
    void SetUp() override {
        QosDocument::SetUp();
        ASSERT_NE(parse(R"(<qos_library name="L">
            <qos_profile name="Base">
              <datawriter_qos name="sq" topic_filter="Sq*"><history><depth>11</depth></history></datawriter_qos>
              <datawriter_qos name="any"><history><depth>22</depth></history></datawriter_qos>
              <datareader_qos name="star" topic_filter="*"><history><depth>33</depth></history></datareader_qos>
            </qos_profile>
            <qos_profile name="Derived" base_name="Base"/>
            <qos_profile name="TopicOnly"><topic_qos/></qos_profile>
          </qos_library>)"),
                  nullptr);
    }

    int childCount(const char *name) { return DDS_XMLObject_get_child_count(object(name)); }
};

TEST_F(XmlQosProfileLookup, TopicFiltersChooseTheElement) {
    DDS_XMLQosProfile *base = profile("L::Base");
    // Starts as true, so the false seen after the lookup must have been written by it.
    DDS_Boolean usedDefault = DDS_BOOLEAN_TRUE;
    EXPECT_EQ(DDS_XMLQosProfile_get_datawriter_dds_qos_filtered(base, &usedDefault, "Square")->history.depth, 11);
    EXPECT_FALSE(usedDefault);
    // "Circle" does not match "Sq*", so the writer element without a filter answers with 22.
    EXPECT_EQ(DDS_XMLQosProfile_get_datawriter_dds_qos_filtered(base, &usedDefault, "Circle")->history.depth, 22);
    EXPECT_EQ(DDS_XMLQosProfile_get_datawriter_dds_qos(base, &usedDefault)->history.depth, 22);
    // "*" answers without a topic only when nothing unfiltered exists.
    EXPECT_EQ(DDS_XMLQosProfile_get_datareader_dds_qos(base, &usedDefault)->history.depth, 33);
    EXPECT_FALSE(usedDefault);
    EXPECT_EQ(childCount("L::Base"), 3);  // nothing made
}

TEST_F(XmlQosProfileLookup, ADerivedProfileAnswersWithAnElementMadeOncePerTopic) {
    DDS_XMLQosProfile *derived = profile("L::Derived");
    DDS_Boolean usedDefault = DDS_BOOLEAN_TRUE;
    DDS_DataWriterQos *square = DDS_XMLQosProfile_get_datawriter_dds_qos_filtered(derived, &usedDefault, "Square");
    ASSERT_NE(square, nullptr);
    EXPECT_FALSE(usedDefault);
    EXPECT_EQ(square->history.depth, 11);
    ASSERT_EQ(childCount("L::Derived"), 1);
    DDS_XMLObject *made = DDS_XMLObject_get_first_child(object("L::Derived"));
    char expected[128];
    // The name is built from the parser's address and its count of made elements, so the count has
    // to be read after the lookup has run.
    std::snprintf(expected, sizeof expected, "_zuv_dds_artificially_created_%p_%d", static_cast<void *>(parser_),
                  parser_->artificialQosCount);
    EXPECT_STREQ(DDS_XMLObject_get_name(made), expected);
    EXPECT_STREQ(DDS_XMLQos_get_topic_filter(made), "Square");

    EXPECT_EQ(DDS_XMLQosProfile_get_datawriter_dds_qos_filtered(derived, &usedDefault, "Square"), square);
    EXPECT_EQ(childCount("L::Derived"), 1);
    EXPECT_EQ(DDS_XMLQosProfile_get_datawriter_dds_qos_filtered(derived, &usedDefault, "Circle")->history.depth, 22);
    DDS_DataWriterQos *unfiltered = DDS_XMLQosProfile_get_datawriter_dds_qos(derived, &usedDefault);
    EXPECT_EQ(unfiltered->history.depth, 22);
    EXPECT_EQ(DDS_XMLQosProfile_get_datawriter_dds_qos(derived, &usedDefault), unfiltered);  // null filter matches
    // One element each for "Square", "Circle" and the lookup without a topic; the repeated lookups
    // added none.
    EXPECT_EQ(childCount("L::Derived"), 3);
}

TEST_F(XmlQosProfileLookup, AProfileWithNothingOfTheKindAnswersTheParsersDefault) {
    DDS_Boolean usedDefault = DDS_BOOLEAN_FALSE;
    DDS_DataWriterQos *writer =
        DDS_XMLQosProfile_get_datawriter_dds_qos_filtered(profile("L::TopicOnly"), &usedDefault, "Square");
    EXPECT_EQ(writer, &parser_->defaultDataWriterQos);
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(childCount("L::TopicOnly"), 1);
    usedDefault = DDS_BOOLEAN_FALSE;
    // The 7 is a marker: a write by the fallback path would show in the flag checked below.
    DDS_XMLParticipantFactoryQosSetFlags flags{7, 7, 7};
    EXPECT_EQ(DDS_XMLQosProfile_get_participant_factory_dds_qos(profile("L::Base"), &flags, &usedDefault),
              &parser_->defaultParticipantFactoryQos);
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(flags.logging_set, 7);  // untouched
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_XMLQosProfile_get_topic_dds_qos(nullptr, &usedDefault), nullptr);
    EXPECT_TRUE(log.contains("Bad parameter: self"));
}

TEST_F(XmlQosProfileLookup, ALookupThatRunsOutOfMemoryAnswersTheDefault) {
    DDS_XMLQosProfile *derived = profile("L::Derived");
    const DDS_Long count = parser_->artificialQosCount;
    qolvtest::LogCapture log;
    int defaults = 0;
    // Each run passes a larger n to FailAllocation, so the failure moves further into the lookup.
    // A failed run must leave the profile as it was, which lets the next one start from the same
    // state; the first run that makes the element ends the loop.
    for (uint64_t n = 1; n <= 40; ++n) {
        SCOPED_TRACE(n);
        DDS_Boolean usedDefault = DDS_BOOLEAN_FALSE;
        DDS_DataWriterQos *qos = nullptr;
        ZUVOsapiHeapStats before{}, after{};
        ZUVOsapiHeap_getStats(&before);
        {
            // The inner scope ends the injected failure before the heap is measured and the checks
            // run.
            qolvtest::FailAllocation fail(n);
            qos = DDS_XMLQosProfile_get_datawriter_dds_qos_filtered(derived, &usedDefault, "Circle");
        }
        ZUVOsapiHeap_getStats(&after);
        if (qos == &parser_->defaultDataWriterQos) {
            EXPECT_TRUE(usedDefault);
            EXPECT_EQ(after.liveBlocks, before.liveBlocks);  // nothing half made stays
            EXPECT_EQ(childCount("L::Derived"), 0);
            EXPECT_EQ(parser_->artificialQosCount, count);
            ++defaults;
            continue;
        }
        // Made: the element stays and answers the next lookups.
        EXPECT_FALSE(usedDefault);
        EXPECT_EQ(qos->history.depth, 22);
        EXPECT_EQ(childCount("L::Derived"), 1);
        EXPECT_EQ(DDS_XMLQosProfile_get_datawriter_dds_qos_filtered(derived, &usedDefault, "Circle"), qos);
        break;
    }
    // Without a failed run, the cleanup checks in the loop were not reached.
    EXPECT_GT(defaults, 0);
}

}  // namespace
