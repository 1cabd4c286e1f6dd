// The multi-channel policy's values and save, and the built-in filter
// names it holds.
#include <gtest/gtest.h>

#include <string>

#include "dds_c/dds_c.h"
#include "qos_test_support.h"
#include "test_support.h"

namespace {

// Ties initialize and finalize to the scope. filter_name may point at a built-in constant or at a
// heap string, and finalize has to cope with either.
struct Policy {
    DDS_MultiChannelQosPolicy p;
    Policy() { DDS_MultiChannelQosPolicy_initialize(&p); }
    ~Policy() { DDS_MultiChannelQosPolicy_finalize(&p); }
};

// Appends one channel with a single multicast address. The old length n is the index of the new
// record, which is fetched only after the growth because the records may move. Both texts are
// duplicated so that the policy owns them.
void addChannel(DDS_MultiChannelQosPolicy &p, const char *expression, DDS_Long priority, const char *address) {
    const DDS_Long n = DDS_ChannelSettingsSeq_get_length(&p.channels);
    ASSERT_TRUE(DDS_ChannelSettingsSeq_ensure_length(&p.channels, n + 1, n + 1));
    DDS_ChannelSettings_t *c = DDS_ChannelSettingsSeq_get_reference(&p.channels, n);
    c->filter_expression = DDS_String_dup(expression);
    c->priority = priority;
    ASSERT_TRUE(DDS_TransportMulticastSettingsSeq_ensure_length(&c->multicast_settings, 1, 1));
    DDS_TransportMulticastSettingsSeq_get_reference(&c->multicast_settings, 0)->receive_address =
        DDS_String_dup(address);
}

// The free function must tell names that belong to the library from names that belong to the
// caller, since a policy can hold either in the same field.
TEST(FilterNames, BuiltinNamesAreNeverFreed) {
    qolvtest::HeapCheck heap;
    // The cast only satisfies the parameter type; the constant must come through unchanged, and
    // the pointer is left in place and not nulled.
    char *name = const_cast<char *>(DDS_SQLFILTER_NAME);
    DDS_ContentFilter_free_filter_name(&name);
    EXPECT_EQ(name, DDS_SQLFILTER_NAME);
    // A name from the heap is freed and its pointer set to null. The call is then repeated on that
    // null pointer, which must be harmless.
    name = DDS_String_dup("DDSSQL");
    DDS_ContentFilter_free_filter_name(&name);
    EXPECT_EQ(name, nullptr);
    DDS_ContentFilter_free_filter_name(&name);
    EXPECT_STREQ(DDS_STRINGMATCHFILTER_NAME, "DDSSTRINGMATCH");
    EXPECT_STREQ(DDS_PRIFILTER_NAME, "DDSPRIFLTR");
}

TEST(MultiChannel, CopyEqualityAndNames) {
    qolvtest::HeapCheck heap;
    Policy a;
    // Compares addresses, not texts: the initialized policy refers to the constant itself and
    // allocates nothing for the name.
    EXPECT_EQ(a.p.filter_name, DDS_STRINGMATCHFILTER_NAME);
    addChannel(a.p, "x > 5", 3, "239.255.0.2");
    addChannel(a.p, "", DDS_PUBLICATION_PRIORITY_AUTOMATIC, "239.255.0.3");
    Policy b;
    ASSERT_NE(DDS_MultiChannelQosPolicy_copy(&b.p, &a.p), nullptr);
    EXPECT_TRUE(DDS_MultiChannelQosPolicy_equals(&a.p, &b.p));
    // Same name: the built-in constant stays in place.
    EXPECT_EQ(b.p.filter_name, DDS_STRINGMATCHFILTER_NAME);

    // A name counts only when both are set.
    DDS_ContentFilter_free_filter_name(&b.p.filter_name);
    // Plain assignment loses nothing here: the call before it has dealt with the old name, which
    // was the built-in constant.
    b.p.filter_name = DDS_String_dup("MyFilter");
    EXPECT_FALSE(DDS_MultiChannelQosPolicy_equals(&a.p, &b.p));
    // Frees "MyFilter" and leaves null, so one side has no name and the policies compare equal
    // again.
    DDS_ContentFilter_free_filter_name(&b.p.filter_name);
    EXPECT_TRUE(DDS_MultiChannelQosPolicy_equals(&a.p, &b.p));

    // Changes the second channel, so a comparison that stopped after the first would miss it.
    DDS_ChannelSettingsSeq_get_reference(&b.p.channels, 1)->priority = 9;
    EXPECT_FALSE(DDS_MultiChannelQosPolicy_equals(&a.p, &b.p));

    // A copy reuses an expression buffer that is long enough.
    DDS_ChannelSettings_t *target = DDS_ChannelSettingsSeq_get_reference(&b.p.channels, 0);
    // The buffer holds "x > 5", 6 bytes with its terminator, while "y" needs 2. The copy can
    // therefore write in place, and the address must not change.
    char *buffer = target->filter_expression;
    DDS_ChannelSettings_t shorter;
    DDS_ChannelSettings_t_initialize(&shorter);
    shorter.filter_expression = DDS_String_dup("y");
    ASSERT_TRUE(DDS_ChannelSettings_t_copy(target, &shorter));
    EXPECT_EQ(target->filter_expression, buffer);
    EXPECT_STREQ(target->filter_expression, "y");
    DDS_ChannelSettings_t_finalize(&shorter);

    // Starts from a changed channel list and a null name, and has to reset both.
    DDS_MultiChannelQosPolicy_get_default(&b.p);
    EXPECT_EQ(DDS_ChannelSettingsSeq_get_length(&b.p.channels), 0);
    EXPECT_EQ(b.p.filter_name, DDS_STRINGMATCHFILTER_NAME);
}

TEST(MultiChannel, Save) {
    qolvtest::HeapCheck heap;
    Policy base;
    Policy p;
    EXPECT_EQ(qostest::saved([&](ZUVXMLSaveContext *c) { DDS_MultiChannelQosPolicy_save(&p.p, &base.p, c); }), "");
    // Three kinds of priority: the two special values are written by name, an ordinary one such as
    // 7 as a number.
    addChannel(p.p, "a = 1", DDS_PUBLICATION_PRIORITY_AUTOMATIC, "239.255.0.2");
    addChannel(p.p, "a = 2", 7, "239.255.0.3");
    addChannel(p.p, "a = 3", DDS_PUBLICATION_PRIORITY_UNDEFINED, "239.255.0.4");
    const std::string text =
        qostest::saved([&](ZUVXMLSaveContext *c) { DDS_MultiChannelQosPolicy_save(&p.p, &base.p, c); });
    EXPECT_TRUE(qostest::has(text, "<multi_channel>")) << text;
    EXPECT_TRUE(qostest::has(text, "<priority>PUBLICATION_PRIORITY_AUTOMATIC</priority>"));
    EXPECT_TRUE(qostest::has(text, "<priority>7</priority>"));
    EXPECT_TRUE(qostest::has(text, "<priority>PUBLICATION_PRIORITY_UNDEFINED</priority>"));
    EXPECT_TRUE(qostest::has(text, "<filter_expression>a = 2</filter_expression>"));
    EXPECT_TRUE(qostest::has(text, "<receive_address>239.255.0.3</receive_address>"));
    // The name equals the base's, so it is left out although the channels around it are written.
    EXPECT_FALSE(qostest::has(text, "<filter_name>"));

    // Without a base the name is written even though it is the default.
    const std::string all =
        qostest::saved([&](ZUVXMLSaveContext *c) { DDS_MultiChannelQosPolicy_save(&p.p, nullptr, c); });
    EXPECT_TRUE(qostest::has(all, "<filter_name>DDSSTRINGMATCH</filter_name>"));
}

}  // namespace
