// The publication built-in topic sample: defaults, the bounded names, the
// type object rebuilt from the type code on copy, equality member by
// member, and a type support with no wire form.
#include <cstring>
#include <string>

#include "builtin_topic_sample.h"
#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_typecode.h"
#include "test_support.h"

namespace {

using builtintopictest::PublicationData;
using builtintopictest::PublicationSample;

// Builds a struct type with no members, the smallest type code the samples can carry. The member
// sequence is needed just for the factory call, so it is finalized before returning. The exception
// code stays inside, so a caller tells failure by testing the returned pointer for null.
DDS_TypeCode *emptyStruct(const char *name) {
    DDS_StructMemberSeq members = DDS_SEQUENCE_INITIALIZER;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode *tc = DDS_TypeCodeFactory_create_struct_tc(DDS_TypeCodeFactory_get_instance(), name, &members, &ex);
    DDS_StructMemberSeq_finalize(&members);
    return tc;
}

TEST(PublicationBuiltinTopicData, FreshSampleHasOneQueueSlotAndNoTypeOrEntityNames) {
    PublicationSample s;
    EXPECT_EQ(s->send_queue_size, 1);
    EXPECT_EQ(s->type_code, nullptr);
    EXPECT_EQ(s->type, nullptr);
    EXPECT_EQ(s->publication_name.name, nullptr);
    EXPECT_EQ(s->publication_name.role_name, nullptr);
    ASSERT_NE(s->topic_name, nullptr);
    EXPECT_STREQ(s->topic_name, "");
    // The compare returns 0 for equal durations, so an untouched sample has an infinite deadline
    // period.
    EXPECT_EQ(DDS_Duration_compare(&s->deadline.period, &DDS_DURATION_INFINITE), 0);
    EXPECT_TRUE(DDS_GUID_equals(&s->virtual_guid, &DDS_GUID_UNKNOWN));

    // The no-alloc initializer leaves both names null, where the sample above starts with an
    // allocated empty topic name. Finalizing must therefore accept null names too.
    PublicationData bare{};
    DDS_PublicationBuiltinTopicData_initialize_no_string_allocI(&bare);
    EXPECT_EQ(bare.topic_name, nullptr);
    EXPECT_EQ(bare.type_name, nullptr);
    DDS_PublicationBuiltinTopicData_finalize(&bare);

    // Printing goes to standard output, so it is captured. A null type code has to print as text,
    // not be followed.
    testing::internal::CaptureStdout();
    DDS_PublicationBuiltinTopicDataTypeSupport_print_data(s.get());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("type_code: NULL"), std::string::npos);
}

TEST(PublicationBuiltinTopicData, NamesCopyUpTo255CharactersAndNoFurther) {
    struct Case {
        size_t topicLength;
        size_t typeLength;
        bool copies;
        const char *blamed;
    };
    // Each failing row pushes one name to 256 characters and keeps the other at 3, so the message
    // can blame just that name: {256, 3} must log topic_name, {3, 256} type_name. The 255 row
    // shows that the bound itself is still allowed.
    const Case cases[] = {{255, 3, true, nullptr}, {256, 3, false, "topic_name"}, {3, 256, false, "type_name"}};
    for (const Case &c : cases) {
        PublicationSample src;
        PublicationSample dst;
        // The source accepts a name of 256 characters here; the bound is applied when the sample
        // is copied.
        DDS_String_replace(&src->topic_name, std::string(c.topicLength, 't').c_str());
        DDS_String_replace(&src->type_name, std::string(c.typeLength, 'y').c_str());
        // Capturing starts after both names are set, so a match can come only from the copy.
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_PublicationBuiltinTopicData_copy(dst.get(), src.get()) != 0, c.copies) << c.topicLength;
        if (c.copies) {
            EXPECT_EQ(std::strlen(dst->topic_name), c.topicLength);
            EXPECT_TRUE(DDS_PublicationBuiltinTopicData_equals(dst.get(), src.get()));
        } else {
            EXPECT_TRUE(log.contains(c.blamed));
        }
    }
}

TEST(PublicationBuiltinTopicData, CopyRebuildsTheTypeObjectFromTheTypeCode) {
    PublicationSample src;
    src->type_code = emptyStruct("Shape");
    ASSERT_NE(src->type_code, nullptr);
    src->type = DDS_TypeObject_create_from_typecode(src->type_code);
    ASSERT_NE(src->type, nullptr);
    PublicationSample dst;
    ASSERT_TRUE(DDS_PublicationBuiltinTopicData_copy(dst.get(), src.get()));
    ASSERT_NE(dst->type, nullptr);
    // Different pointers with equal content show that the copy got a type object of its own and
    // does not share the source's.
    EXPECT_NE(dst->type, src->type);
    EXPECT_TRUE(DDS_TypeObject_equal(dst->type, src->type));
    EXPECT_TRUE(DDS_PublicationBuiltinTopicData_equals(dst.get(), src.get()));

    // A type object without a type code (as the presentation road gives)
    // cannot be rebuilt: the copy fails and says so.
    PublicationSample objectOnly;
    // The type object is made from src's type code, but objectOnly's own type_code stays null,
    // which is the state the copy cannot handle.
    objectOnly->type = DDS_TypeObject_create_from_typecode(src->type_code);
    PublicationSample target;
    qolvtest::LogCapture log;
    EXPECT_FALSE(DDS_PublicationBuiltinTopicData_copy(target.get(), objectOnly.get()));
    EXPECT_TRUE(log.contains("TypeObject from TypeCode"));
    // The failed copy leaves no type object behind in the target.
    EXPECT_EQ(target->type, nullptr);
}

TEST(PublicationBuiltinTopicData, EqualityNamesTheFirstDifferingMemberAndACopyCarriesIt) {
    struct Case {
        const char *member;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*change)(PublicationData *);
    };
    const Case cases[] = {
        {"send_queue_size", [](PublicationData *d) { d->send_queue_size = 4; }},
        {"ownership_strength", [](PublicationData *d) { d->ownership_strength.value = 9; }},
        {"presentation", [](PublicationData *d) { d->presentation.ordered_access = DDS_BOOLEAN_TRUE; }},
        {"group_data", [](PublicationData *d) { DDS_OctetSeq_ensure_length(&d->group_data.value, 1, 1); }},
        {"trust_algorithm_info", [](PublicationData *d) { d->trust_algorithm_info.required_mask = 1; }},
        {"rtps_vendor_id", [](PublicationData *d) { d->rtps_vendor_id.vendorId[1] = 7; }},
    };
    for (const Case &c : cases) {
        // Sample a keeps its defaults and b differs in the one changed member, so the member named
        // in the log must be the row's.
        PublicationSample a;
        PublicationSample b;
        c.change(b.get());
        qolvtest::LogCapture log;
        EXPECT_FALSE(DDS_PublicationBuiltinTopicData_equals(a.get(), b.get())) << c.member;
        EXPECT_TRUE(log.contains(c.member)) << c.member;
        // A copy carries the member.
        ASSERT_TRUE(DDS_PublicationBuiltinTopicData_copy(a.get(), b.get())) << c.member;
        // The pair that has just compared unequal must now match. A member left out of the copy
        // would keep its default in a and fail here.
        EXPECT_TRUE(DDS_PublicationBuiltinTopicData_equals(a.get(), b.get())) << c.member;
    }
    PublicationSample a;
    // Two null samples count as equal, while a sample and null do not.
    EXPECT_TRUE(DDS_PublicationBuiltinTopicData_equals(nullptr, nullptr));
    EXPECT_FALSE(DDS_PublicationBuiltinTopicData_equals(a.get(), nullptr));
}

TEST(PublicationBuiltinTopicData, TypeSupportHasNoWireForm) {
    PublicationSample a;
    DDS_UnsignedLong length = 0;
    char text[8];
    EXPECT_EQ(DDS_PublicationBuiltinTopicDataTypeSupport_get_typecode(), nullptr);
    EXPECT_STREQ(DDS_PublicationBuiltinTopicDataTypeSupport_get_type_name(), "DDS_PublicationBuiltinTopicData");
    EXPECT_EQ(DDS_PublicationBuiltinTopicDataTypeSupport_serialize_data_to_cdr_buffer(nullptr, &length, a.get()),
              DDS_RETCODE_UNSUPPORTED);
    EXPECT_EQ(DDS_PublicationBuiltinTopicDataTypeSupport_deserialize_data_from_cdr_buffer(a.get(), text, 4),
              DDS_RETCODE_UNSUPPORTED);
    EXPECT_EQ(DDS_PublicationBuiltinTopicDataTypeSupport_data_to_string(a.get(), text, &length, nullptr),
              DDS_RETCODE_UNSUPPORTED);
    // Registering without a participant gives the general error code, not the unsupported one that
    // the conversions return.
    EXPECT_EQ(DDS_PublicationBuiltinTopicDataTypeSupport_register_type(nullptr, "x"), DDS_RETCODE_ERROR);

    // Creating, copying and deleting work in memory even though the type cannot be serialized. The
    // sample comes from create_data, so it goes back through delete_data.
    PublicationData *heap = DDS_PublicationBuiltinTopicDataTypeSupport_create_data();
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(DDS_PublicationBuiltinTopicDataTypeSupport_copy_data(heap, a.get()), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_PublicationBuiltinTopicDataTypeSupport_delete_data(heap), DDS_RETCODE_OK);
}

}  // namespace
