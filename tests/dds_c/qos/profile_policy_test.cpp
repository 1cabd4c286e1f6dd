// The profile policy: defaults, release, copy, equality and the save.
#include <gtest/gtest.h>

#include <string>

#include "qos_test_support.h"
#include "test_support.h"

using qostest::has;
using qostest::saved;

namespace {

// Exercises the profile policy through its C functions in three steps: equality and copy, finalize
// on a policy holding a loaned sequence, and the XML save against a base policy. Each test builds
// its policies in a wrapper that initializes on construction and finalizes on destruction, so they
// are released even when a fatal assertion returns early. The heap check is declared before the
// policies in each test, so it is destroyed after them.
struct Profile {
    DDS_ProfileQosPolicy p;
    Profile() { DDS_ProfileQosPolicy_initialize(&p); }
    ~Profile() { DDS_ProfileQosPolicy_finalize(&p); }
};

// A fatal assertion returns only from this helper, so after a failed append the calling test still
// runs on.
void add(DDS_StringSeq *seq, const char *text) { ASSERT_TRUE(DDS_StringSeq_addElement(seq, text)); }

TEST(ProfilePolicy, CopyEqualsAndRelease) {
    qolvtest::HeapCheck heap;
    {
        Profile a;
        Profile b;
        EXPECT_TRUE(DDS_ProfileQosPolicy_equals(&a.p, &DDS_PROFILE_QOS_POLICY_DEFAULT));
        // Two nulls count as equal, but a null never equals a real policy.
        EXPECT_TRUE(DDS_ProfileQosPolicy_equals(nullptr, nullptr));
        EXPECT_FALSE(DDS_ProfileQosPolicy_equals(&a.p, nullptr));

        add(&a.p.string_profile, "<dds/>");
        add(&a.p.url_profile, "file://a.xml");
        add(&a.p.string_profile_dtd, "<!ELEMENT dds ANY>");
        a.p.ignore_resource_profile = DDS_BOOLEAN_TRUE;
        a.p.ignore_is_default_qos_attribute = DDS_BOOLEAN_TRUE;
        EXPECT_FALSE(DDS_ProfileQosPolicy_equals(&a.p, &b.p));
        ASSERT_EQ(DDS_ProfileQosPolicy_copy(&b.p, &a.p), &b.p);
        EXPECT_TRUE(DDS_ProfileQosPolicy_equals(&a.p, &b.p));
        EXPECT_STREQ(DDS_StringSeq_get(&b.p.url_profile, 0), "file://a.xml");

        // Strings compare by content, not by address.
        (*DDS_StringSeq_get_reference(&b.p.url_profile, 0))[0] = 'F';
        // The write reached b's string alone. Had copy shared the pointer, both policies would
        // show the new letter and still be equal.
        EXPECT_FALSE(DDS_ProfileQosPolicy_equals(&a.p, &b.p));

        qolvtest::LogCapture log;
        // A null on either side returns null and logs the name of the parameter at fault.
        EXPECT_EQ(DDS_ProfileQosPolicy_copy(nullptr, &a.p), nullptr);
        EXPECT_EQ(DDS_ProfileQosPolicy_copy(&a.p, nullptr), nullptr);
        EXPECT_TRUE(log.contains("Bad parameter: self"));
        EXPECT_TRUE(log.contains("Bad parameter: from"));
    }
}

TEST(ProfilePolicy, FinalizeLeavesALoanedSequenceAlone) {
    qolvtest::HeapCheck heap;
    char *strings[1] = {nullptr};
    Profile profile;
    // Lends the array with length 0 and maximum 1, so the sequence holds a buffer it does not own.
    ASSERT_TRUE(DDS_StringSeq_loan_contiguous(&profile.p.url_profile, strings, 0, 1));
    add(&profile.p.string_profile, "<dds/>");
    // The wrapper's destructor finalizes again, so finalize must be repeatable on the same policy.
    DDS_ProfileQosPolicy_finalize(&profile.p);
    EXPECT_FALSE(DDS_StringSeq_has_ownership(&profile.p.url_profile));
    EXPECT_EQ(DDS_StringSeq_get_length(&profile.p.string_profile), 0);
    // Finalize left the loan in place, so the borrower returns it here, before the destructor
    // runs.
    EXPECT_TRUE(DDS_StringSeq_unloan(&profile.p.url_profile));
}

TEST(ProfilePolicy, SaveWritesOnlyTheDifferences) {
    qolvtest::HeapCheck heap;
    Profile base;
    Profile p;
    // With no difference nothing is written, not even an empty comment, although the flag asks for
    // one.
    EXPECT_EQ(saved([&](ZUVXMLSaveContext *c) { DDS_ProfileQosPolicy_save(&p.p, &base.p, DDS_BOOLEAN_TRUE, c); }), "");

    add(&p.p.url_profile, "file://a&b.xml");
    p.p.ignore_user_profile = DDS_BOOLEAN_TRUE;
    const std::string diff =
        saved([&](ZUVXMLSaveContext *c) { DDS_ProfileQosPolicy_save(&p.p, &base.p, DDS_BOOLEAN_FALSE, c); });
    EXPECT_TRUE(has(diff, "<profile>")) << diff;
    EXPECT_TRUE(has(diff, "<url_profile>")) << diff;
    EXPECT_TRUE(has(diff, "<element>file://a&amp;b.xml</element>")) << diff;
    EXPECT_TRUE(has(diff, "<ignore_user_profile>true</ignore_user_profile>")) << diff;
    // The closing bracket in the first entry keeps it from matching string_profile_dtd, which has
    // its own entry.
    for (const char *same : {"string_profile>", "ignore_environment_profile", "ignore_resource_profile",
                             "string_profile_dtd", "ignore_is_default_qos_attribute", "<!--"}) {
        EXPECT_FALSE(has(diff, same)) << same << "\n" << diff;
    }

    const std::string commented =
        saved([&](ZUVXMLSaveContext *c) { DDS_ProfileQosPolicy_save(&p.p, &base.p, DDS_BOOLEAN_TRUE, c); });
    // The comment must open before any other text except indentation, and close after the end tag,
    // so the whole element lies inside it.
    EXPECT_EQ(commented.find("<!--"), commented.find_first_not_of(' '));
    EXPECT_TRUE(has(commented, "</profile>")) << commented;
    EXPECT_GT(commented.rfind("-->"), commented.find("</profile>"));

    // An emptied list against a base that has one is still a difference.
    const std::string emptied =
        saved([&](ZUVXMLSaveContext *c) { DDS_ProfileQosPolicy_save(&base.p, &p.p, DDS_BOOLEAN_FALSE, c); });
    EXPECT_TRUE(has(emptied, "<url_profile>")) << emptied;
    EXPECT_FALSE(has(emptied, "<element>")) << emptied;
    EXPECT_TRUE(has(emptied, "<ignore_user_profile>false</ignore_user_profile>")) << emptied;

    // Without a base there is nothing to compare with, so even members at their defaults are
    // written.
    const std::string all =
        saved([&](ZUVXMLSaveContext *c) { DDS_ProfileQosPolicy_save(&base.p, nullptr, DDS_BOOLEAN_FALSE, c); });
    for (const char *member :
         {"<string_profile>", "<url_profile>", "<ignore_user_profile>", "<ignore_environment_profile>",
          "<ignore_resource_profile>", "<string_profile_dtd>", "<ignore_is_default_qos_attribute>"}) {
        EXPECT_TRUE(has(all, member)) << member << "\n" << all;
    }
}

}  // namespace
