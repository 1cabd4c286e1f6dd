// The subscription built-in topic sample: defaults (one receive slot,
// automatic type coercion), the bounded names, the type object rebuilt
// from the type code on copy, equality member by member, the content
// filter carried through copies, and a type support with no wire form.
#include <cstring>
#include <string>

#include "builtin_topic_sample.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_subscription_builtin_topic_data.h"
#include "dds_c/dds_c_typecode.h"
#include "test_support.h"

namespace {

using builtintopictest::SubscriptionData;
using builtintopictest::SubscriptionSample;

// The member list stays empty, so the name alone tells two of these type codes apart. The sequence
// is finalized once the factory has returned, and the caller gets the type code to store in a
// sample.
DDS_TypeCode *emptyStruct(const char *name) {
    DDS_StructMemberSeq members = DDS_SEQUENCE_INITIALIZER;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode *tc = DDS_TypeCodeFactory_create_struct_tc(DDS_TypeCodeFactory_get_instance(), name, &members, &ex);
    DDS_StructMemberSeq_finalize(&members);
    return tc;
}

// The pointers are overwritten without freeing what they held, so d must be a sample whose filter
// is still unset. The strings are heap duplicates that belong to the sample afterwards. Parameter
// i is the text of i, and a count of 0 leaves an empty list.
void setFilter(SubscriptionData *d, const char *expression, DDS_Long parameterCount) {
    DDS_ContentFilterProperty_t *f = &d->content_filter_property;
    f->content_filter_topic_name = DDS_String_dup("filtered");
    f->related_topic_name = DDS_String_dup("Shapes");
    f->filter_class_name = DDS_String_dup("DDSSQL");
    f->filter_expression = DDS_String_dup(expression);
    DDS_StringSeq_ensure_length(&f->expression_parameters, parameterCount, parameterCount);
    for (DDS_Long i = 0; i < parameterCount; ++i) {
        *DDS_StringSeq_get_reference(&f->expression_parameters, i) = DDS_String_dup(std::to_string(i).c_str());
    }
}

TEST(SubscriptionBuiltinTopicData, FreshSampleHasOneReceiveSlotAndCoercesIgnoringBounds) {
    SubscriptionSample s;
    EXPECT_EQ(s->receive_queue_size, 1);
    EXPECT_EQ(s->type_consistency.kind, DDS_AUTO_TYPE_COERCION);
    EXPECT_TRUE(s->type_consistency.ignore_sequence_bounds);
    EXPECT_TRUE(s->type_consistency.ignore_string_bounds);
    EXPECT_FALSE(s->type_consistency.ignore_member_names);
    EXPECT_FALSE(s->type_consistency.prevent_type_widening);
    EXPECT_EQ(s->type_code, nullptr);
    EXPECT_EQ(s->type, nullptr);
    EXPECT_EQ(s->subscription_name.name, nullptr);
    EXPECT_EQ(s->content_filter_property.filter_expression, nullptr);
    EXPECT_EQ(DDS_StringSeq_get_length(&s->content_filter_property.expression_parameters), 0);
    // The type name starts as an empty string rather than null. The no_string_alloc variant below
    // leaves both names null but sets the same receive queue default.
    ASSERT_NE(s->type_name, nullptr);
    EXPECT_STREQ(s->type_name, "");
    EXPECT_EQ(DDS_Duration_compare(&s->deadline.period, &DDS_DURATION_INFINITE), 0);
    EXPECT_TRUE(DDS_GUID_equals(&s->virtual_guid, &DDS_GUID_UNKNOWN));

    SubscriptionData bare{};
    DDS_SubscriptionBuiltinTopicData_initialize_no_string_allocI(&bare);
    EXPECT_EQ(bare.topic_name, nullptr);
    EXPECT_EQ(bare.type_name, nullptr);
    EXPECT_EQ(bare.receive_queue_size, 1);
    // Finalizing must cope with names that were never allocated.
    DDS_SubscriptionBuiltinTopicData_finalize(&bare);

    SubscriptionSample other;
    EXPECT_TRUE(DDS_SubscriptionBuiltinTopicData_equals(s.get(), other.get()));

    testing::internal::CaptureStdout();
    DDS_SubscriptionBuiltinTopicDataTypeSupport_print_data(s.get());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("type_code: NULL"), std::string::npos);
    EXPECT_NE(printed.find("multicast_locators"), std::string::npos);
    // The printed form leaves this member out although equality compares it, so two samples that
    // print alike can still be unequal.
    EXPECT_EQ(printed.find("receive_queue_size"), std::string::npos);
}

TEST(SubscriptionBuiltinTopicData, NamesCopyUpTo255CharactersAndNoFurther) {
    struct Case {
        size_t topicLength;
        size_t typeLength;
        bool copies;
        const char *blamed;
    };
    // The limit counts characters without the terminator: 255 copies, 256 fails. Each failing row
    // oversizes one name and keeps the other at 3, so the logged member name tells which check
    // refused it.
    const Case cases[] = {{255, 3, true, nullptr}, {256, 3, false, "topic_name"}, {3, 256, false, "type_name"}};
    for (const Case &c : cases) {
        SubscriptionSample src;
        SubscriptionSample dst;
        // The replacement is allocated to the length of the text, so the source can hold 256
        // characters and the bound is met only when copying.
        DDS_String_replace(&src->topic_name, std::string(c.topicLength, 't').c_str());
        DDS_String_replace(&src->type_name, std::string(c.typeLength, 'y').c_str());
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_SubscriptionBuiltinTopicData_copy(dst.get(), src.get()) != 0, c.copies) << c.topicLength;
        if (c.copies) {
            EXPECT_EQ(std::strlen(dst->topic_name), c.topicLength);
            EXPECT_TRUE(DDS_SubscriptionBuiltinTopicData_equals(dst.get(), src.get()));
        } else {
            EXPECT_TRUE(log.contains(c.blamed));
        }
    }
}

TEST(SubscriptionBuiltinTopicData, CopyCarriesEveryReaderMemberAndTheContentFilter) {
    SubscriptionSample src;
    setFilter(src.get(), "x > %0", 3);
    src->receive_queue_size = 8;
    src->expects_inline_qos = DDS_BOOLEAN_TRUE;
    src->time_based_filter.minimum_separation = {2, 0};
    src->type_consistency.prevent_type_widening = DDS_BOOLEAN_TRUE;
    DDS_LocatorSeq_ensure_length(&src->multicast_locators, 2, 2);
    // The port is set at index 1, so the check at the end fails if the copy stops after the first
    // locator.
    DDS_LocatorSeq_get_reference(&src->multicast_locators, 1)->port = 7400;
    src->subscription_name.name = DDS_String_dup("reader");
    src->trust_protection_info.bitmask = 5;
    SubscriptionSample dst;
    // The source has no type code, so the copy has to clear the one already in the target;
    // skipping a null source member would keep "Stale" in place.
    dst->type_code = emptyStruct("Stale");
    ASSERT_TRUE(DDS_SubscriptionBuiltinTopicData_copy(dst.get(), src.get()));
    EXPECT_TRUE(DDS_SubscriptionBuiltinTopicData_equals(dst.get(), src.get()));
    EXPECT_EQ(dst->type_code, nullptr);
    EXPECT_STREQ(dst->content_filter_property.filter_expression, "x > %0");
    // Equal text at different addresses shows a deep copy; a shared pointer would leave two
    // samples owning one string.
    EXPECT_NE(dst->content_filter_property.filter_expression, src->content_filter_property.filter_expression);
    EXPECT_EQ(DDS_StringSeq_get_length(&dst->content_filter_property.expression_parameters), 3);
    EXPECT_STREQ(dst->subscription_name.name, "reader");
    EXPECT_EQ(DDS_LocatorSeq_get_reference(&dst->multicast_locators, 1)->port, 7400u);
}

TEST(SubscriptionBuiltinTopicData, CopyRebuildsTheTypeObjectFromTheTypeCode) {
    SubscriptionSample src;
    src->type_code = emptyStruct("Shape");
    ASSERT_NE(src->type_code, nullptr);
    // The source now carries both forms. The copy must end up with an object of its own at another
    // address, and equality still holds although the two pointers differ.
    src->type = DDS_TypeObject_create_from_typecode(src->type_code);
    ASSERT_NE(src->type, nullptr);
    SubscriptionSample dst;
    ASSERT_TRUE(DDS_SubscriptionBuiltinTopicData_copy(dst.get(), src.get()));
    ASSERT_NE(dst->type, nullptr);
    EXPECT_NE(dst->type, src->type);
    EXPECT_TRUE(DDS_SubscriptionBuiltinTopicData_equals(dst.get(), src.get()));

    // With an object but no type code there is nothing to rebuild from, so the copy fails with a
    // log entry, and the target's type stays null rather than sharing the source's pointer.
    SubscriptionSample objectOnly;
    objectOnly->type = DDS_TypeObject_create_from_typecode(src->type_code);
    SubscriptionSample target;
    qolvtest::LogCapture log;
    EXPECT_FALSE(DDS_SubscriptionBuiltinTopicData_copy(target.get(), objectOnly.get()));
    EXPECT_TRUE(log.contains("TypeObject from TypeCode"));
    EXPECT_EQ(target->type, nullptr);
}

TEST(SubscriptionBuiltinTopicData, EqualityNamesTheFirstDifferingMemberAndACopyCarriesIt) {
    struct Case {
        const char *member;
        // The lambdas capture nothing, so they convert to plain function pointers. Each alters one
        // member of a fresh sample and leaves the others equal, so the logged name can be pinned
        // to that member.
        void (*change)(SubscriptionData *);
    };
    const Case cases[] = {
        {"receive_queue_size", [](SubscriptionData *d) { d->receive_queue_size = 4; }},
        {"service", [](SubscriptionData *d) { d->service.kind = DDS_KELVARO_SERVICE_QOS; }},
        {"type_consistency", [](SubscriptionData *d) { d->type_consistency.ignore_string_bounds = DDS_BOOLEAN_FALSE; }},
        {"expects_inline_qos", [](SubscriptionData *d) { d->expects_inline_qos = DDS_BOOLEAN_TRUE; }},
        {"time_based_filter", [](SubscriptionData *d) { d->time_based_filter.minimum_separation.sec = 1; }},
        {"multicast_locators", [](SubscriptionData *d) { DDS_LocatorSeq_ensure_length(&d->multicast_locators, 1, 1); }},
        {"content_filter_property", [](SubscriptionData *d) { setFilter(d, "a = 1", 0); }},
        {"trust_algorithm_info", [](SubscriptionData *d) { d->trust_algorithm_info.required_mask = 1; }},
    };
    for (const Case &c : cases) {
        SubscriptionSample a;
        SubscriptionSample b;
        // b alone is changed, so a still has the defaults. After the failed comparison the copy
        // runs from b to a, which shows that a member equality can see is not lost in copying. A
        // member added to the sample needs both operations, and a row here covers both.
        c.change(b.get());
        qolvtest::LogCapture log;
        EXPECT_FALSE(DDS_SubscriptionBuiltinTopicData_equals(a.get(), b.get())) << c.member;
        EXPECT_TRUE(log.contains(c.member)) << c.member;
        // A copy carries the member.
        ASSERT_TRUE(DDS_SubscriptionBuiltinTopicData_copy(a.get(), b.get())) << c.member;
        EXPECT_TRUE(DDS_SubscriptionBuiltinTopicData_equals(a.get(), b.get())) << c.member;
    }
    SubscriptionSample a;
    // Two null samples count as equal, a sample and a null do not.
    EXPECT_TRUE(DDS_SubscriptionBuiltinTopicData_equals(nullptr, nullptr));
    EXPECT_FALSE(DDS_SubscriptionBuiltinTopicData_equals(a.get(), nullptr));
}

TEST(SubscriptionBuiltinTopicData, TypeSupportHasNoWireForm) {
    SubscriptionSample a;
    DDS_UnsignedLong length = 0;
    char text[8];
    EXPECT_EQ(DDS_SubscriptionBuiltinTopicDataTypeSupport_get_typecode(), nullptr);
    EXPECT_STREQ(DDS_SubscriptionBuiltinTopicDataTypeSupport_get_type_name(), "DDS_SubscriptionBuiltinTopicData");
    EXPECT_STREQ(DDS_SubscriptionBuiltinTopicDataTYPENAME, DDS_SUBSCRIPTION_TYPE_NAME);
    // A null buffer commonly asks for the needed size; here that too is answered with UNSUPPORTED,
    // as are the read and the text form below.
    EXPECT_EQ(DDS_SubscriptionBuiltinTopicDataTypeSupport_serialize_data_to_cdr_buffer(nullptr, &length, a.get()),
              DDS_RETCODE_UNSUPPORTED);
    EXPECT_EQ(DDS_SubscriptionBuiltinTopicDataTypeSupport_deserialize_data_from_cdr_buffer(a.get(), text, 4),
              DDS_RETCODE_UNSUPPORTED);
    EXPECT_EQ(DDS_SubscriptionBuiltinTopicDataTypeSupport_data_to_string(a.get(), text, &length, nullptr),
              DDS_RETCODE_UNSUPPORTED);

    SubscriptionData *heap = DDS_SubscriptionBuiltinTopicDataTypeSupport_create_data();
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(DDS_SubscriptionBuiltinTopicDataTypeSupport_copy_data(heap, a.get()), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_SubscriptionBuiltinTopicDataTypeSupport_delete_data(heap), DDS_RETCODE_OK);

    DDS_SubscriptionBuiltinTopicDataSeq seq = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_SubscriptionBuiltinTopicDataSeq_ensure_length(&seq, 2, 2));
    // Growing the sequence must initialize the new elements as samples: memory that was merely
    // zeroed would show a queue size of 0 where the default is 1.
    EXPECT_EQ(DDS_SubscriptionBuiltinTopicDataSeq_get_reference(&seq, 1)->receive_queue_size, 1);
    DDS_SubscriptionBuiltinTopicDataSeq_finalize(&seq);
}

}  // namespace
