// The publisher and subscriber QoS records: defaults, equality, copy,
// consistency, the core's group properties, save and text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "entity_qos_support.h"
#include "qolvcore/pres_endpoint_property.h"
#include "test_support.h"

using namespace entityqos;

namespace {

// Fills the octets with their own index, so a length of 4 gives 0, 1, 2, 3 and a misplaced or lost
// byte shows up in an equality check.
void setGroupData(DDS_GroupDataQosPolicy *policy, DDS_Long length) {
    ASSERT_TRUE(DDS_OctetSeq_ensure_length(&policy->value, length, length));
    for (DDS_Long i = 0; i < length; ++i) *DDS_OctetSeq_get_reference(&policy->value, i) = static_cast<DDS_Octet>(i);
}

// Appends, so the call order becomes the order of the list: "red" then "blue" is later joined as
// "red,blue". The name is duplicated because the sequence owns its strings and frees them with the
// record.
void addPartition(DDS_PartitionQosPolicy *policy, const char *name) {
    const DDS_Long n = DDS_StringSeq_get_length(&policy->name);
    ASSERT_TRUE(DDS_StringSeq_ensure_length(&policy->name, n + 1, n + 1));
    *DDS_StringSeq_get_reference(&policy->name, n) = DDS_String_dup(name);
}

TEST(PublisherQos, DefaultsAndEqualityOrder) {
    qolvtest::HeapCheck heap;
    PublisherQos qos;
    EXPECT_TRUE(DDS_PublisherQos_equals(&qos.q, &DDS_PUBLISHER_QOS_DEFAULT));
    EXPECT_TRUE(qos.q.entity_factory.autoenable_created_entities);
    EXPECT_TRUE(qos.q.presentation.drop_incomplete_coherent_set);
    EXPECT_EQ(qos.q.exclusive_area.level, DDS_EXCLUSIVE_AREA_AUTO_LEVEL);
    // Compares addresses, not contents: the default record itself serves as the marker that asks
    // for a full print.
    EXPECT_EQ(DDS_PublisherQos_get_print_all_sentinelI(), &DDS_PUBLISHER_QOS_DEFAULT);

    // Two policies differ: the first one in the comparison order is named.
    PublisherQos other;
    other.q.asynchronous_publisher.disable_asynchronous_write = DDS_BOOLEAN_TRUE;
    other.q.publisher_name.name = DDS_String_dup("pub");
    qolvtest::LogCapture log;
    // The name differs as well, but comparison stops at the first unequal policy, so the
    // asynchronous publisher is the one reported.
    EXPECT_FALSE(DDS_PublisherQos_equals(&other.q, &qos.q));
    EXPECT_TRUE(log.contains("DDS_PublisherQos_equals_w_params: AsynchronousPublisherQosPolicy unequal"));
    other.q.asynchronous_publisher.disable_asynchronous_write = DDS_BOOLEAN_FALSE;
    // Cleared so that the match below can only come from the second comparison, where the name is
    // the one remaining difference.
    log.clear();
    EXPECT_FALSE(DDS_PublisherQos_equals(&other.q, &qos.q));
    // Matched literally: the publisher's message spells Entityname, the subscriber's spells
    // EntityName.
    EXPECT_TRUE(log.contains("DDS_PublisherQos_equals_w_params: DDS_EntitynameQosPolicy_equals unequal"));

    // The default releases what the record held.
    setGroupData(&other.q.group_data, 4);
    addPartition(&other.q.partition, "A");
    // Called on a record that still holds a name, group data and a partition. These must be
    // released before the defaults go in, or their memory would be lost.
    ASSERT_EQ(DDS_PublisherQos_get_defaultI(&other.q), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_PublisherQos_equals(&other.q, &qos.q));
}

TEST(PublisherQos, CopyIsDeep) {
    qolvtest::HeapCheck heap;
    PublisherQos in;
    addPartition(&in.q.partition, "A*");
    setGroupData(&in.q.group_data, 3);
    in.q.publisher_name.role_name = DDS_String_dup("role");
    in.q.asynchronous_publisher.thread.priority = 7;
    in.q.exclusive_area.use_shared_exclusive_area = DDS_BOOLEAN_TRUE;
    PublisherQos out;
    ASSERT_EQ(DDS_PublisherQos_copy(&out.q, &in.q), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_PublisherQos_equals(&out.q, &in.q));
    // Equal contents at different addresses. Both records free their own role name when they go
    // out of scope, so a shared pointer would be freed twice.
    EXPECT_NE(out.q.publisher_name.role_name, in.q.publisher_name.role_name);

    qolvtest::LogCapture log;
    // A null source is reported by parameter name instead of being dereferenced.
    EXPECT_EQ(DDS_PublisherQos_copy(&out.q, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("Bad parameter: in"));
}

// The two rules a publisher record is checked for here: HIGHEST_OFFERED is refused as an access
// scope, while the other three scopes pass, and an overlong name is refused.
TEST(PublisherQos, AccessScopeAndNameRules) {
    struct Case {
        DDS_PresentationQosPolicyAccessScopeKind scope;
        bool consistent;
    };
    for (const Case c : {Case{DDS_INSTANCE_PRESENTATION_QOS, true}, Case{DDS_TOPIC_PRESENTATION_QOS, true},
                         Case{DDS_GROUP_PRESENTATION_QOS, true}, Case{DDS_HIGHEST_OFFERED_PRESENTATION_QOS, false}}) {
        SCOPED_TRACE(c.scope);
        PublisherQos qos;
        qos.q.presentation.access_scope = c.scope;
        qolvtest::LogCapture log;
        // Unlike a comparison with 0, this one relies on the DDS boolean being exactly 0 or 1.
        EXPECT_EQ(DDS_PublisherQos_is_consistentI(&qos.q, nullptr), c.consistent);
        EXPECT_EQ(log.contains("inconsistent QoS policies: presentation.access_scope and HIGHEST_OFFERED"),
                  !c.consistent);
    }
    PublisherQos qos;
    qos.q.publisher_name.name = DDS_String_dup(std::string(256, 'n').c_str());
    qolvtest::LogCapture log;
    EXPECT_FALSE(DDS_PublisherQos_is_consistentI(&qos.q, nullptr));
    EXPECT_TRUE(log.contains("inconsistent QoS policy: publisher_name"));
}

// Takes one record into the core's property and back into a second record. The input is set away
// from the defaults in most policies, so a member dropped on the way shows up as a difference from
// the fresh output record.
TEST(PublisherQos, CoreGroupPropertyRoundTrip) {
    qolvtest::HeapCheck heap;
    PublisherQos in;
    in.q.presentation.access_scope = DDS_GROUP_PRESENTATION_QOS;
    in.q.presentation.coherent_access = DDS_BOOLEAN_TRUE;
    addPartition(&in.q.partition, "red");
    addPartition(&in.q.partition, "blue");
    setGroupData(&in.q.group_data, 6);
    in.q.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
    in.q.asynchronous_publisher.disable_asynchronous_batch = DDS_BOOLEAN_TRUE;
    in.q.protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
    in.q.publisher_name.name = DDS_String_dup("publisher");

    char partition[64];
    PRESPsWriterGroupProperty property{};
    property.partition.name = partition;
    // The partition buffer belongs to the caller, and the conversion writes the joined list into
    // it. "red,blue" takes 8 characters and a terminator, 9 of the 64 bytes.
    property.partition.maximumLength = sizeof partition;
    ASSERT_EQ(DDS_PublisherQos_to_presentation_qos(&in.q, DDS_BOOLEAN_FALSE, &property), DDS_RETCODE_OK);
    EXPECT_STREQ(partition, "red,blue");
    // The core's flag is an int, so the DDS false set above arrives as 0.
    EXPECT_EQ(property.autoenableCreatedEntities, 0);
    // The protocol's flag raises the caller's.
    EXPECT_EQ(property.vendorSpecificEntity, 1);
    EXPECT_EQ(property.groupData.length, 6u);
    EXPECT_STREQ(property.entityName.name, "publisher");

    PublisherQos out;
    ASSERT_EQ(DDS_PublisherQos_from_presentation_qos(&out.q, &property), DDS_RETCODE_OK);
    // exclusive_area and protocol are the publisher's own.
    out.q.protocol = in.q.protocol;
    // Covers the copied protocol as well; exclusive_area was left at its default in both records
    // and so matches without being carried over.
    EXPECT_TRUE(DDS_PublisherQos_equals(&out.q, &in.q));
    // Comes after the property has been read back, since it releases what the conversion attached.
    // The partition buffer is on the stack and simply goes out of scope.
    EXPECT_EQ(DDS_PublisherQos_finalize_presentation_qosI(&property), DDS_RETCODE_OK);

    // A partition list larger than the core's buffer is refused.
    char small[4];
    // The same list needs 9 bytes and this buffer offers 4. The list is refused instead of being
    // cut short, because a truncated list would name other partitions.
    PRESPsWriterGroupProperty tooSmall{};
    tooSmall.partition.name = small;
    tooSmall.partition.maximumLength = sizeof small;
    qolvtest::LogCapture log;
    EXPECT_NE(DDS_PublisherQos_to_presentation_qos(&in.q, DDS_BOOLEAN_FALSE, &tooSmall), DDS_RETCODE_OK);
    EXPECT_TRUE(log.contains("Failed to set partition"));
    // Needed after the failure too: the conversion may have filled other members before it reached
    // the partition.
    DDS_PublisherQos_finalize_presentation_qosI(&tooSmall);
}

TEST(PublisherQos, AnEntityNameTheCoreCannotHandBackIsAnError) {
    qolvtest::HeapCheck heap;
    const std::string longName(300, 'x');
    PRESPsWriterGroupProperty property{};
    char partition[8] = "";
    property.partition.name = partition;
    property.partition.maximumLength = sizeof partition;
    // The property only borrows the string, which longName owns. That is why this test does not
    // finalize the property: doing so would treat the pointer as the property's own.
    property.entityName.name = const_cast<char *>(longName.c_str());
    PublisherQos out;
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_PublisherQos_from_presentation_qos(&out.q, &property), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("Failed to get publisher_name"));
    // The failed conversion leaves no partial name behind, so the output record can still be
    // finalized normally.
    EXPECT_EQ(out.q.publisher_name.name, nullptr);
}

// Setup is the step before the core fills a property in: it provides room for group data, here at
// least 16 octets, and for an entity name.
TEST(PublisherQos, SetupReceivesGroupDataAndName) {
    qolvtest::HeapCheck heap;
    PublisherQos qos;
    PRESPsWriterGroupProperty property{};
    ASSERT_EQ(DDS_PublisherQos_setup_presentation_qosI(&qos.q, &property, 16), DDS_RETCODE_OK);
    EXPECT_GE(property.groupData.maximum, 16u);
    // The property points straight into the record's own sequence, so what the core writes lands
    // in the record. The record must therefore outlive the property's use.
    EXPECT_EQ(property.groupData.pointer, DDS_OctetSeq_get_contiguous_buffer(&qos.q.group_data.value));
    ASSERT_NE(property.entityName.name, nullptr);
    EXPECT_EQ(DDS_PublisherQos_finalize_presentation_qosI(&property), DDS_RETCODE_OK);
    // The name storage, unlike the group data, goes away with the property, and its pointer is
    // reset.
    EXPECT_EQ(property.entityName.name, nullptr);
}

TEST(PublisherQos, Text) {
    qolvtest::HeapCheck heap;
    PublisherQos qos;
    // Captures the record by reference, so the call made after the name is set renders the changed
    // record.
    auto toString = [&] {
        return rendered([&](char *b, DDS_UnsignedLong *s) { return DDS_PublisherQos_to_string(&qos.q, b, s); });
    };
    // Members equal to the default are left out, so an untouched record prints just its outer
    // element.
    EXPECT_EQ(toString(), "<publisher_qos>\n</publisher_qos>\n");

    DDS_QosPrintFormat format = DDS_QosPrintFormat_INITIALIZER;
    format.print_private = DDS_BOOLEAN_TRUE;
    const std::string all = rendered([&](char *b, DDS_UnsignedLong *s) {
        // With the print-all marker as the base, members are written even though this record still
        // equals the default.
        return DDS_PublisherQos_to_string_w_params(&qos.q, b, s, DDS_PUBLISHER_QOS_PRINT_ALL, &format);
    });
    for (const char *member :
         {"<presentation>", "<partition>", "<group_data>", "<entity_factory>", "<asynchronous_publisher>",
          "<exclusive_area>", "<level>", "<protocol>", "<vendor_specific_entity>false"}) {
        EXPECT_TRUE(has(all, member)) << member << "\n" << all;
    }
    // Private members are written inside an XML comment, so they can be read but are not parsed as
    // settings; exclusive_area is public and stays outside.
    EXPECT_TRUE(insideComment(all, all.find("<protocol>")));
    EXPECT_FALSE(insideComment(all, all.find("<exclusive_area>")));

    qos.q.publisher_name.name = DDS_String_dup("pub");
    const std::string named = toString();
    EXPECT_TRUE(has(named, "<publisher_name>\n        <name>pub</name>")) << named;

    // Exactly the text's length leaves no room for the terminator.
    DDS_UnsignedLong size = static_cast<DDS_UnsignedLong>(named.size());
    std::vector<char> exact(named.size());
    qolvtest::LogCapture log;
    // The size is both input and output. On failure it comes back as the size needed: a text of
    // 100 characters offered 100 bytes would report 101, so the caller can allocate and try again.
    EXPECT_EQ(DDS_PublisherQos_to_string(&qos.q, exact.data(), &size), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(size, named.size() + 1);
}

TEST(PublisherQos, LogNamesTheEntity) {
    PublisherQos qos;
    qos.q.publisher_name.role_name = DDS_String_dup("sensor");
    // The level is added to the current mask, while the submodule mask is replaced by publication
    // alone. Both old values return when the object goes out of scope, so later tests are not
    // affected.
    LogMasks masks(DDSLog_g_instrumentationMask | DDS_LOG_LEVEL_LOCAL, DDS_SUBMODULE_MASK_PUBLICATION);
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_PublisherQos_log(&qos.q), DDS_RETCODE_OK);
    // The name was never set and prints as a placeholder, while the role name prints as given.
    EXPECT_TRUE(log.contains("Entity name: '<unset>', Role name: 'sensor', Using the following QoS"));
    EXPECT_TRUE(log.contains("<role_name>sensor</role_name>"));
}

TEST(SubscriberQos, EqualityAndRules) {
    qolvtest::HeapCheck heap;
    SubscriberQos base;
    EXPECT_TRUE(DDS_SubscriberQos_equals(&base.q, &DDS_SUBSCRIBER_QOS_DEFAULT));
    SubscriberQos qos;
    qos.q.subscriber_name.name = DDS_String_dup("sub");
    qolvtest::LogCapture log;
    EXPECT_FALSE(DDS_SubscriberQos_equals(&qos.q, &base.q));
    EXPECT_TRUE(log.contains("DDS_SubscriberQos_equals_w_params: DDS_EntityNameQosPolicy_equals unequal"));

    // The access scope takes part in no rule of a subscriber.
    qos.q.presentation.access_scope = DDS_HIGHEST_OFFERED_PRESENTATION_QOS;
    // The scope that a publisher is refused for is accepted here.
    EXPECT_TRUE(DDS_SubscriberQos_is_consistentI(&qos.q, nullptr));
    // Replaces the string in place and releases "sub". The refused scope of a publisher is still
    // set, but the message checked below names the 256-character name as the reason.
    DDS_String_replace(&qos.q.subscriber_name.name, std::string(256, 's').c_str());
    EXPECT_FALSE(DDS_SubscriberQos_is_consistentI(&qos.q, nullptr));
    EXPECT_TRUE(log.contains("inconsistent QoS policy: subscriber_name"));
}

// A failed copy is not rolled back: the output ends up as a mix of members already copied and
// members still at their old values. Callers must not take an error to mean that the target is
// unchanged.
TEST(SubscriberQos, AFailedPartitionCopyKeepsTheMembersBeforeIt) {
    qolvtest::HeapCheck heap;
    SubscriberQos in;
    // These four members differ from the defaults in the output record, so finding them there
    // afterwards proves that they were copied before the failure.
    in.q.presentation.ordered_access = DDS_BOOLEAN_TRUE;
    in.q.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
    in.q.exclusive_area.level = 5;
    in.q.protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
    addPartition(&in.q.partition, "p");
    SubscriberQos out;
    qolvtest::LogCapture log;
    {
        // Confined to its own block, so allocation works again for the checks and for the
        // destructors of the records.
        qolvtest::FailAllocation fail(1, true);
        EXPECT_EQ(DDS_SubscriberQos_copy(&out.q, &in.q), DDS_RETCODE_ERROR);
    }
    EXPECT_TRUE(log.contains("Failed to copy partition"));
    EXPECT_TRUE(out.q.presentation.ordered_access);
    EXPECT_FALSE(out.q.entity_factory.autoenable_created_entities);
    EXPECT_EQ(out.q.exclusive_area.level, 5);
    EXPECT_TRUE(out.q.protocol.vendor_specific_entity);
}

TEST(SubscriberQos, CoreGroupPropertyAndText) {
    qolvtest::HeapCheck heap;
    SubscriberQos in;
    addPartition(&in.q.partition, "x");
    setGroupData(&in.q.group_data, 2);
    in.q.subscriber_name.role_name = DDS_String_dup("r");
    in.q.protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
    char partition[16];
    PRESPsReaderGroupProperty property{};
    property.partition.name = partition;
    property.partition.maximumLength = sizeof partition;
    // The record's own flag is true and the caller's is false. For a publisher the same pair gives
    // 1; here the result is 0.
    ASSERT_EQ(DDS_SubscriberQos_to_presentation_qos(&in.q, DDS_BOOLEAN_FALSE, &property), DDS_RETCODE_OK);
    // Only the caller's flag reaches the core for a subscriber.
    EXPECT_EQ(property.vendorSpecificEntity, 0);
    SubscriberQos out;
    ASSERT_EQ(DDS_SubscriberQos_from_presentation_qos(&out.q, &property), DDS_RETCODE_OK);
    // The protocol flag did not reach the property, so it is carried over by hand before the
    // comparison.
    out.q.protocol = in.q.protocol;
    EXPECT_TRUE(DDS_SubscriberQos_equals(&out.q, &in.q));
    DDS_SubscriberQos_finalize_presentation_qosI(&property);

    SubscriberQos fresh;
    EXPECT_EQ(rendered([&](char *b, DDS_UnsignedLong *s) { return DDS_SubscriberQos_to_string(&fresh.q, b, s); }),
              "<subscriber_qos>\n</subscriber_qos>\n");
    // The default format does not ask for private members, which is why the protocol is not among
    // the members looked for below.
    const DDS_QosPrintFormat format = DDS_QosPrintFormat_INITIALIZER;
    const std::string all = rendered([&](char *b, DDS_UnsignedLong *s) {
        return DDS_SubscriberQos_to_string_w_params(&fresh.q, b, s, DDS_SUBSCRIBER_QOS_PRINT_ALL, &format);
    });
    for (const char *member :
         {"<presentation>", "<partition>", "<group_data>", "<entity_factory>", "<exclusive_area>"}) {
        EXPECT_TRUE(has(all, member)) << member << "\n" << all;
    }
    // Searched without angle brackets, so an opening or a closing element would both be found; a
    // subscriber has no such policy.
    EXPECT_FALSE(has(all, "asynchronous_publisher"));
}

}  // namespace
