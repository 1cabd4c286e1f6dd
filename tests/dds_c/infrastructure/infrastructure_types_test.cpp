/*
 * Drives the DDS infrastructure types through their C plug-in functions and checks what comes
 * back. Samples are filled, serialized in two passes (a null buffer to learn the size, then the
 * real buffer), deserialized and compared. A second group calls the interpreter support functions
 * directly with hand-built type codes, to pin down how sequence, pointer and array members get
 * their memory. The rest checks text output, the static type codes and the initialize, copy and
 * finalize life cycle. The sequences and samples own heap memory, so they must be finalized before
 * the heap check of the same test ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "test_support.h"

namespace {

void addProperty(DDS_DataHolder &h, const char *name, const char *value) {
    // A failed ASSERT in this helper returns from the helper only; the calling test records the
    // failure and carries on.
    DDS_Property_t *e = nullptr;
    ASSERT_EQ(DDS_PropertySeq_add_element(&h.properties, &e, name, value), DDS_RETCODE_OK);
}

void addBinary(DDS_DataHolder &h, const char *name, std::vector<DDS_Octet> bytes) {
    // The old length doubles as the index of the new element: on the second call n is 1, the
    // sequence grows to 2 and slot 1 is filled. An empty byte list is allowed and gives a value of
    // length 0.
    DDS_Long n = DDS_BinaryPropertySeq_get_length(&h.binary_properties);
    ASSERT_TRUE(DDS_BinaryPropertySeq_ensure_length(&h.binary_properties, n + 1, n + 1));
    DDS_BinaryProperty_t *e = DDS_BinaryPropertySeq_get_reference(&h.binary_properties, n);
    ASSERT_NE(DDS_String_replace(&e->name, name), nullptr);
    ASSERT_TRUE(DDS_OctetSeq_from_array(&e->value, bytes.data(), DDS_Long(bytes.size())));
}

void expectEqualHolders(const DDS_DataHolder &a, const DDS_DataHolder &b) {
    EXPECT_STREQ(a.class_id, b.class_id);
    EXPECT_TRUE(DDS_PropertySeq_equals(&a.properties, &b.properties));
    // The loop indexes both sequences with the length of a, so differing lengths have to stop the
    // helper here. Elements are compared by position; the same properties in another order count
    // as different.
    ASSERT_EQ(DDS_BinaryPropertySeq_get_length(&a.binary_properties),
              DDS_BinaryPropertySeq_get_length(&b.binary_properties));
    for (DDS_Long i = 0; i < DDS_BinaryPropertySeq_get_length(&a.binary_properties); ++i) {
        const DDS_BinaryProperty_t *x = DDS_BinaryPropertySeq_get_reference(&a.binary_properties, i);
        const DDS_BinaryProperty_t *y = DDS_BinaryPropertySeq_get_reference(&b.binary_properties, i);
        EXPECT_STREQ(x->name, y->name);
        EXPECT_TRUE(DDS_OctetSeq_equals(&x->value, &y->value));
    }
}

// Ties a sample to a scope. Declared after a HeapCheck, it is destroyed before it, because locals
// die in reverse order, so the sample's memory is already released when the check ends, even if an
// ASSERT leaves the test early.
struct Holder {
    DDS_DataHolder h{};
    // ASSERT macros cannot be used in a constructor, since they return from the function, hence
    // EXPECT.
    Holder() { EXPECT_TRUE(DDS_DataHolder_initialize(&h)); }
    ~Holder() { DDS_DataHolder_finalize(&h); }
};

class InfrastructureTypes : public ::testing::Test {
protected:
    // The type plug-ins keep their program sets for the life of the
    // factory: obtain them before any heap check starts.
    static void SetUpTestSuite() {
        // A heap-checked test that uses another plug-in's programs needs that plug-in added here,
        // or the programs it keeps would be allocated inside the check.
        ASSERT_NE(DDS_DataHolderPlugin_get_programs(), nullptr);
        ASSERT_NE(DDS_DataHolderSeqHelperPlugin_get_programs(), nullptr);
        ASSERT_NE(DDS_Property_tPlugin_get_programs(), nullptr);
        ASSERT_NE(DDS_MessageIdentityPlugin_get_programs(), nullptr);
    }
};

TEST_F(InfrastructureTypes, DataHolderRoundTrip) {
    qolvtest::HeapCheck heap;
    Holder in;
    ASSERT_NE(DDS_String_replace(&in.h.class_id, "dds.sec.auth"), nullptr);
    addProperty(in.h, "c.id", "one");
    addProperty(in.h, "c.perm", "two");
    addBinary(in.h, "c.nonce", {1, 2, 3, 250});
    // Covers the zero-length value next to one with content.
    addBinary(in.h, "c.empty", {});

    DDS_UnsignedLong size = 0;
    ASSERT_TRUE(DDS_DataHolderPlugin_serialize_to_cdr_buffer(nullptr, &size, &in.h));
    std::vector<char> buffer(size);
    // This argument works both ways: the buffer's capacity goes in and the number of octets used
    // comes out. A separate variable keeps size intact for the comparison below.
    DDS_UnsignedLong written = size;
    ASSERT_TRUE(DDS_DataHolderPlugin_serialize_to_cdr_buffer(buffer.data(), &written, &in.h));
    EXPECT_EQ(written, size);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 1);  // little-endian XCDR

    Holder out;
    ASSERT_TRUE(DDS_DataHolderPlugin_deserialize_from_cdr_buffer(&out.h, buffer.data(), written));
    expectEqualHolders(in.h, out.h);
    // Again into the same (now filled) sample, and a truncated input fails.
    ASSERT_TRUE(DDS_DataHolderPlugin_deserialize_from_cdr_buffer(&out.h, buffer.data(), written));
    expectEqualHolders(in.h, out.h);
    // Losing just the last 3 octets has to be reported as a failure, not passed off as a shorter
    // sample. The sample was already filled, and Holder still finalizes it afterwards.
    EXPECT_FALSE(DDS_DataHolderPlugin_deserialize_from_cdr_buffer(&out.h, buffer.data(), written - 3));
}

TEST_F(InfrastructureTypes, RepresentationsAndSizes) {
    DDS_MessageIdentity id{};
    id.source_guid.value[0] = 7;
    // A negative number shows that the sign survives the round trip.
    id.sequence_number = -5;
    DDS_UnsignedLong size = 0;
    ASSERT_TRUE(
        DDS_MessageIdentityPlugin_serialize_to_cdr_buffer_ex(nullptr, &size, &id, DDS_XCDR2_DATA_REPRESENTATION));
    std::vector<char> buffer(size);
    ASSERT_TRUE(
        DDS_MessageIdentityPlugin_serialize_to_cdr_buffer_ex(buffer.data(), &size, &id, DDS_XCDR2_DATA_REPRESENTATION));
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 7);  // little-endian XCDR2
    DDS_MessageIdentity back{};
    // The call is not told which representation was used; it has only the buffer, whose first two
    // octets name it.
    ASSERT_TRUE(DDS_MessageIdentityPlugin_deserialize_from_cdr_buffer(&back, buffer.data(), size));
    // Comparing raw memory covers the whole struct at once, but works only while the struct holds
    // plain values; a pointer member would differ between the two samples.
    EXPECT_EQ(std::memcmp(&back, &id, sizeof id), 0);

    DDS_UnsignedLong n = 0;
    qolvtest::LogCapture log;
    // A null buffer is a valid size query, as above, so it is the XML representation that gets
    // this call refused. The next call is refused because there is nowhere to store the length.
    EXPECT_FALSE(DDS_MessageIdentityPlugin_serialize_to_cdr_buffer_ex(nullptr, &n, &id, DDS_XML_DATA_REPRESENTATION));
    EXPECT_FALSE(DDS_MessageIdentityPlugin_serialize_to_cdr_buffer(nullptr, nullptr, &id));
    EXPECT_EQ(DDS_MessageIdentityPlugin_get_key_kind(), 0);
    EXPECT_EQ(DDS_KeyHashValuePlugin_get_key_kind(), 0);
    // The 4 is the encapsulation header in front of the data, the 16 the octets of the guid.
    EXPECT_EQ(DDS_GUID_tPlugin_get_serialized_sample_max_size(nullptr, 1, 1, 0), 4u + 16u);
    EXPECT_EQ(DDS_DataHolderPlugin_get_serialized_sample_max_size(nullptr, 1, 1, 0), 2147482623u);
    // The same program set serves every call.
    EXPECT_EQ(DDS_MessageIdentityPlugin_get_programs(), DDS_MessageIdentityPlugin_get_programs());
}

TEST_F(InfrastructureTypes, DataHolderSequenceRoundTrip) {
    qolvtest::HeapCheck heap;
    // Unlike Holder, these sequences are finalized by hand at the end, so an ASSERT that fails in
    // between leaves their memory allocated.
    DDS_DataHolderSeq in = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_DataHolderSeq_ensure_length(&in, 2, 2));
    for (DDS_Long i = 0; i < 2; ++i) {
        DDS_DataHolder *h = DDS_DataHolderSeq_get_reference(&in, i);
        // Nothing initializes the elements between growing the sequence and this call, so
        // ensure_length has to leave class_id in a state that the replace can take over.
        ASSERT_NE(DDS_String_replace(&h->class_id, i == 0 ? "a" : "b"), nullptr);
        addProperty(*h, "k", i == 0 ? "v0" : "v1");
    }
    DDS_UnsignedLong size = 0;
    ASSERT_TRUE(DDS_DataHolderSeq_serialize_to_cdr_buffer(nullptr, &size, &in));
    std::vector<char> buffer(size);
    ASSERT_TRUE(DDS_DataHolderSeq_serialize_to_cdr_buffer(buffer.data(), &size, &in));
    DDS_DataHolderSeq out = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_DataHolderSeq_initialize(&out));
    ASSERT_TRUE(DDS_DataHolderSeq_deserialize_from_cdr_buffer(&out, buffer.data(), size));
    ASSERT_EQ(DDS_DataHolderSeq_get_length(&out), 2);
    for (DDS_Long i = 0; i < 2; ++i) {
        expectEqualHolders(*DDS_DataHolderSeq_get_reference(&in, i), *DDS_DataHolderSeq_get_reference(&out, i));
    }
    DDS_DataHolderSeq_finalize(&in);
    DDS_DataHolderSeq_finalize(&out);
}

// A struct with an embedded long sequence, bounded or not, reached through
// the shared sequence access information.
struct SeqSample {
    // Places the sequence at a nonzero offset, so a support function that ignored the offset
    // argument would hit x instead.
    DDS_Long x;
    DDS_LongSeq s;
};

// Builds a sequence-of-long type code whose length field is the bound; the tests pass 0x7fffffff
// for an unbounded one. The result comes back by value, so the caller's variable must outlive
// whatever is given its address.
DDS_TypeCode seqTc(DDS_UnsignedLong bound) {
    DDS_TypeCode tc = DDS_TYPECODE_STATIC_INITIALIZER(DDS_TK_SEQUENCE, 1);
    tc.length = bound;
    tc.content_type = &DDS_g_tc_long;
    tc.sample_access_info = const_cast<ZUVXCdrSampleAccessInfo *>(&DDS_g_sai_seq);
    return tc;
}

TEST(InterpreterSupport, BoundedCountKeepsTheBoundAsMaximum) {
    qolvtest::HeapCheck heap;
    DDS_TypeCode bounded = seqTc(10);
    SeqSample sample{};
    ZUVXCdrMemberValue r{};
    ZUVBoolean failure = 0;
    // Of the three flags after the null member info, the second asks for an exact size. It is 0
    // here, so the bound sizes the buffer: a count of 3 under a bound of 10 gives maximum 10 and
    // length 3.
    DDS_Sequence_set_member_element_count(&r, &failure, &sample, 3, offsetof(SeqSample, s), &bounded, nullptr, 1, 0, 1,
                                          nullptr);
    ASSERT_FALSE(failure);
    EXPECT_FALSE(r.isNil);
    EXPECT_EQ(sample.s.maximum, 10u);
    EXPECT_EQ(sample.s.length, 3u);
    EXPECT_EQ(sample.s.absolute_maximum, 10u);
    // The returned value is the address of the element buffer, not of the sequence record.
    EXPECT_EQ(r.value, sample.s.contiguous_buffer);

    // Counts beyond the bound or (without exact size) the maximum are
    // refused and nothing is written.
    qolvtest::LogCapture log;
    // 11 is one past the bound. 0xffffffff would be -1 as a signed number and pass a signed
    // comparison with 10, so the count has to be compared unsigned.
    for (DDS_UnsignedLong n : {11u, 0xffffffffu}) {
        DDS_Sequence_set_member_element_count(&r, &failure, &sample, n, offsetof(SeqSample, s), &bounded, nullptr, 1, 0,
                                              1, nullptr);
        EXPECT_TRUE(failure);
        EXPECT_EQ(sample.s.length, 3u);
    }
    // Now the type allows 11 elements, but the buffer still has the maximum of 10 from the first
    // call, and without the exact-size flag it is not grown.
    DDS_TypeCode unbounded = seqTc(0x7fffffff);
    DDS_Sequence_set_member_element_count(&r, &failure, &sample, 11, offsetof(SeqSample, s), &unbounded, nullptr, 1, 0,
                                          1, nullptr);
    EXPECT_TRUE(failure);
    EXPECT_EQ(sample.s.length, 3u);
    EXPECT_TRUE(DDS_Sequence_finalize(&sample, offsetof(SeqSample, s), nullptr, 1, nullptr));
}

TEST(InterpreterSupport, UnboundedAndPointerMembers) {
    qolvtest::HeapCheck heap;
    DDS_TypeCode unbounded = seqTc(0x7fffffff);
    SeqSample sample{};
    ZUVXCdrMemberValue r{};
    ZUVBoolean failure = 0;
    // A start value other than 0 proves that the call really writes the count.
    DDS_UnsignedLong count = 99;
    // An all-zero record reads as empty without being initialized.
    DDS_Sequence_get_member_value_pointer(&r, &sample, &count, offsetof(SeqSample, s), nullptr, &unbounded, nullptr, 0,
                                          nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(r.isPointerArray);
    // Reading must leave the sample untouched, so the marker stays 0 even though the record was
    // treated as an empty sequence.
    EXPECT_EQ(sample.s.initialized_marker, 0u);
    // With the exact-size flag set, the maximum follows the count: 3 elements, maximum 3.
    DDS_Sequence_set_member_element_count(&r, &failure, &sample, 3, offsetof(SeqSample, s), &unbounded, nullptr, 1, 1,
                                          1, nullptr);
    ASSERT_FALSE(failure);
    EXPECT_EQ(sample.s.maximum, 3u);
    // An exact count of 0 gives the buffer up, so maximum is 0 and the value is null. The member
    // is still not nil: an empty sequence is present, and callers must test isNil rather than the
    // pointer.
    DDS_Sequence_set_member_element_count(&r, &failure, &sample, 0, offsetof(SeqSample, s), &unbounded, nullptr, 1, 1,
                                          1, nullptr);
    EXPECT_FALSE(failure);
    EXPECT_FALSE(r.isNil);
    EXPECT_EQ(r.value, nullptr);
    EXPECT_EQ(sample.s.maximum, 0u);
    DDS_Sequence_finalize(&sample, offsetof(SeqSample, s), nullptr, 1, nullptr);

    // Here the member is a pointer to a sequence. Passing a member info instead of null tells the
    // support functions to go through that pointer.
    struct PtrSample {
        DDS_LongSeq *p;
    } ps{};
    ZUVXCdrMemberInfo pointerInfo{0, sizeof(void *), 0, 0, 0};
    // The first flag, 0 here, decides whether a missing sequence may be allocated. Without it the
    // member is reported as nil, which is not a failure.
    DDS_Sequence_set_member_element_count(&r, &failure, &ps, 2, 0, &unbounded, &pointerInfo, 0, 1, 1, nullptr);
    EXPECT_FALSE(failure);
    EXPECT_TRUE(r.isNil);
    // For a nil member the count is left alone, so a caller has to look at isNil before using it.
    count = 42;
    DDS_Sequence_get_member_value_pointer(&r, &ps, &count, 0, nullptr, &unbounded, &pointerInfo, 0, nullptr);
    EXPECT_TRUE(r.isNil);
    EXPECT_EQ(count, 42u);
    // With the flag at 1 the call creates both the sequence record and room for 2 elements, and
    // takes the absolute maximum from the bound.
    DDS_Sequence_set_member_element_count(&r, &failure, &ps, 2, 0, &unbounded, &pointerInfo, 1, 1, 1, nullptr);
    ASSERT_NE(ps.p, nullptr);
    EXPECT_EQ(ps.p->length, 2u);
    EXPECT_EQ(ps.p->absolute_maximum, 0x7fffffffu);
    // Given the member info, finalize frees the record as well as its buffer and clears the
    // pointer.
    DDS_Sequence_finalize(&ps, 0, &pointerInfo, 1, nullptr);
    EXPECT_EQ(ps.p, nullptr);
}

// A reused sample accepts what a fresh one accepts: a bounded sequence
// member reset by a sample of an older appendable writer (which lacks it)
// takes a full sequence again afterwards.
TEST(InterpreterSupport, BoundedSequenceResetByAnOlderWriterTakesElementsAgain) {
    qolvtest::HeapCheck heap;
    DDS_TypeCode bounded = seqTc(10);
    DDS_TypeCodeMember members[2];
    const char *names[2] = {"x", "s"};
    DDS_TypeCode *types[2] = {&DDS_g_tc_long, &bounded};
    for (int i = 0; i < 2; ++i) {
        // Zeroing first gives the fields that are not set below a defined value.
        std::memset(&members[i], 0, sizeof members[i]);
        members[i].name = const_cast<char *>(names[i]);
        members[i].id = i;
        members[i].bits = DDS_TYPECODE_NOT_BITFIELD;
        members[i].type = types[i];
        members[i].flags = DDS_TYPECODE_MEMBER_REQUIRED;
        members[i].visibility = DDS_PUBLIC_MEMBER;
        members[i].representation_count = 1;
        (void)ZUVXCdrTypeCodeAnnotations_initialize(&members[i].annotations);
    }
    // No extensibility flag is added to the kind, which leaves the struct appendable, so a reader
    // accepts data that ends before its last member.
    DDS_TypeCode appendable = DDS_TYPECODE_STATIC_INITIALIZER(DDS_TK_STRUCT, 1);
    appendable.name = const_cast<char *>("S");
    appendable.member_count = 2;
    appendable.members = members;
    ZUVXCdrInterpreterPrograms programs = ZUV_XCDR_INTERPRETER_PROGRAMS_INITIALIZER;
    // One program set serves both the reads and the finalizing of the samples, so it has to stay
    // alive until both samples are finalized.
    ASSERT_TRUE(ZUVXCdrInterpreterPrograms_initialize(&programs, &appendable, nullptr, ZUV_XCDR_PROGRAM_KIND_ALL));
    ZUVXCdrInterpreterEndpointData ep{};
    ep.programs = &programs;
    // The octets are taken by value because the stream wants a writable buffer; the stream points
    // into that copy and ends with the call. The sample is not reset between reads, which is what
    // makes the reuse case real.
    auto read = [&](SeqSample *sample, std::vector<uint8_t> bytes) {
        ZUVCdrStream stream;
        ZUVCdrStream_init(&stream, reinterpret_cast<char *>(bytes.data()), uint32_t(bytes.size()));
        return PRESTypePlugin_interpretedDeserialize(&ep, sample, &stream, 1, 1, nullptr) != 0;
    };
    // XCDR2 little endian, appendable: DHEADER, x, then the sequence.
    const std::vector<uint8_t> full = {0, 9, 0, 0, 16, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    // Both payloads start with the 4-octet encapsulation header. In the full one the DHEADER says
    // 16: x (4), the element count (4) and two longs (8). Here it says 4, room for x = 6 alone, so
    // the sequence is missing and must fall back to empty.
    const std::vector<uint8_t> older = {0, 9, 0, 0, 4, 0, 0, 0, 6, 0, 0, 0};
    SeqSample fresh{}, reused{};
    ASSERT_TRUE(read(&fresh, full));
    ASSERT_TRUE(read(&reused, full));
    ASSERT_TRUE(read(&reused, older));
    EXPECT_EQ(reused.x, 6);
    EXPECT_EQ(reused.s.length, 0u);
    // The step this test is about. If the reset had left the member with a maximum of 0 that
    // cannot grow, the count of 2 would be refused here although the fresh sample took it.
    ASSERT_TRUE(read(&reused, full));
    EXPECT_EQ(reused.s.length, 2u);
    EXPECT_EQ(DDS_LongSeq_get(&reused.s, 1), 2);
    (void)ZUVXCdrSampleInterpreter_finalizeSample(&fresh, &programs, nullptr);
    (void)ZUVXCdrSampleInterpreter_finalizeSample(&reused, &programs, nullptr);
    ZUVXCdrInterpreterPrograms_finalize(&programs);
}

TEST(InterpreterSupport, StringSlotsAndArrays) {
    qolvtest::HeapCheck heap;
    DDS_TypeCode str = DDS_TYPECODE_STATIC_INITIALIZER(DDS_TK_STRING, 1);
    str.length = 8;
    DDS_TypeCode seq = DDS_TYPECODE_STATIC_INITIALIZER(DDS_TK_SEQUENCE, 1);
    seq.length = 0x7fffffff;
    seq.content_type = &str;
    seq.sample_access_info = const_cast<ZUVXCdrSampleAccessInfo *>(&DDS_g_sai_seq);
    // The sequence is itself the sample, so the calls below use offset 0.
    DDS_StringSeq s{};
    ZUVXCdrMemberValue r{};
    ZUVBoolean failure = 0;
    DDS_Sequence_set_member_element_count(&r, &failure, &s, 2, 0, &seq, nullptr, 1, 1, 1, nullptr);
    ASSERT_FALSE(failure);
    ASSERT_NE(s.contiguous_buffer[1], nullptr);  // bounded strings get a fresh slot each
    // Shrinking from 2 to 1 has to free the string in the dropped slot too; the live block count
    // below would show it otherwise.
    DDS_Sequence_set_member_element_count(&r, &failure, &s, 1, 0, &seq, nullptr, 1, 1, 1, nullptr);
    EXPECT_EQ(s.maximum, 1u);
    DDS_Sequence_set_member_element_count(&r, &failure, &s, 0, 0, &seq, nullptr, 1, 1, 1, nullptr);
    DDS_Sequence_finalize(&s, 0, nullptr, 1, nullptr);
    // Checked in the middle of the test so that a leak from the strings is not mistaken for one
    // from the arrays below.
    ASSERT_EQ(heap.liveBlocksDelta(), 0);

    DDS_TypeCode arr = DDS_TYPECODE_STATIC_INITIALIZER(DDS_TK_ARRAY, 1);
    arr.length = 4;
    arr.dimension_count = 1;
    arr.content_type = &DDS_g_tc_long;
    struct {
        DDS_Long *a;
    } opt{};
    // As with sequences, the flag near the end decides about allocation: 0 leaves the absent array
    // nil, 1 in the next call creates it.
    DDS_get_optional_array_member_value_pointer(&r, &opt, nullptr, 0, nullptr, &arr, nullptr, 0, nullptr);
    EXPECT_TRUE(r.isNil);
    DDS_get_optional_array_member_value_pointer(&r, &opt, nullptr, 0, nullptr, &arr, nullptr, 1, nullptr);
    ASSERT_FALSE(r.isNil);
    ASSERT_NE(opt.a, nullptr);
    // The last of the 4 elements is 0, so a new array arrives zeroed.
    EXPECT_EQ(opt.a[3], 0);
    void *first = opt.a;
    // The pointer is already set, so the call must hand back the same block; a second allocation
    // would lose the first.
    DDS_InterpreterSupport_get_external_array_value_pointer(&r, &opt, nullptr, 0, nullptr, &arr, nullptr, 1, nullptr);
    EXPECT_EQ(r.value, first);
    ZUVOsapiHeap_freeStructure(opt.a);
    // Array sizes beyond 2^31-1 octets are refused.
    qolvtest::LogCapture log;
    // 0x40000000 longs of 4 octets make 2^32 octets, which wraps to 0 in 32-bit arithmetic. The
    // size check has to catch this before allocating.
    arr.length = 0x40000000;
    // The old block was just freed. Clearing the pointer keeps the call from reusing it and makes
    // it try to allocate.
    opt.a = nullptr;
    DDS_InterpreterSupport_get_external_array_value_pointer(&r, &opt, nullptr, 0, nullptr, &arr, nullptr, 1, nullptr);
    EXPECT_TRUE(r.isNil);
    EXPECT_EQ(opt.a, nullptr);
}

TEST_F(InfrastructureTypes, DataToString) {
    DDS_Property_t p{};
    ASSERT_TRUE(DDS_Property_t_initialize(&p));
    ASSERT_NE(DDS_String_replace(&p.name, "x"), nullptr);
    // One character outside the 16-bit range, U+1F600, as four UTF-8 octets. JSON escapes it as a
    // surrogate pair: 0x1F600 - 0x10000 = 0xF600, whose upper bits 0x3D give D83D and lower ten
    // bits 0x200 give DE00.
    ASSERT_NE(DDS_String_replace(&p.value, "a\xF0\x9F\x98\x80"), nullptr);
    DDS_PrintFormatProperty json = DDS_PRINT_FORMAT_PROPERTY_DEFAULT;
    json.kind = DDS_PRINT_FORMAT_KIND_JSON;
    json.indent_and_newlines = DDS_BOOLEAN_FALSE;
    DDS_UnsignedLong size = 0;
    ASSERT_EQ(DDS_Property_tPlugin_data_to_string(&p, nullptr, &size, &json), DDS_RETCODE_OK);
    std::string text(size, '\0');
    DDS_UnsignedLong one = 1;
    // A capacity of 1 is too small. The call fails but stores the needed size in the argument, so
    // a caller can allocate and try again.
    EXPECT_EQ(DDS_Property_tPlugin_data_to_string(&p, text.data(), &one, &json), DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_EQ(one, size);
    ASSERT_EQ(DDS_Property_tPlugin_data_to_string(&p, text.data(), &size, &json), DDS_RETCODE_OK);
    // The struct also has a propagate flag, which does not appear in the text. The comparison
    // stops at the first NUL, so spare octets at the end of the string do no harm.
    EXPECT_STREQ(text.c_str(), "{\"name\":\"x\",\"value\":\"a\\uD83D\\uDE00\"}");
    EXPECT_EQ(DDS_Property_tPlugin_data_to_string(nullptr, nullptr, &size, &json), DDS_RETCODE_BAD_PARAMETER);
    DDS_Property_t_finalize(&p);

    DDS_MessageIdentity id{};
    id.sequence_number = 9;
    DDS_PrintFormatProperty xml = DDS_PRINT_FORMAT_PROPERTY_DEFAULT;
    xml.kind = DDS_PRINT_FORMAT_KIND_XML;
    char buffer[4096];
    size = sizeof buffer;
    ASSERT_EQ(DDS_MessageIdentityPlugin_data_to_string(&id, buffer, &size, &xml), DDS_RETCODE_OK);
    std::string s = buffer;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(s.rfind("<DDS::MessageIdentity>\n   <source_guid>\n      <value>\n", 0), 0u) << s;
    EXPECT_NE(s.find("   <sequence_number>9</sequence_number>\n</DDS::MessageIdentity>\n"), std::string::npos) << s;
}

TEST(InfrastructureTypeCodes, Shapes) {
    // The kind field carries flag bits beside the kind itself, so either part has to be masked out
    // before comparing.
    EXPECT_EQ(DDS_RTPSTime_t_get_typecode()->kind & ZUV_CDR_TYPECODE_EXTENSIBILITY_MASK, ZUV_CDR_TYPECODE_FLAG_FINAL);
    EXPECT_EQ(DDS_GUID_t_get_typecode()->kind & ZUV_CDR_TYPECODE_EXTENSIBILITY_MASK, 0u);
    const DDS_TypeCode *k = DDS_KeyHashValue_get_typecode();
    EXPECT_EQ(k->kind & ZUV_CDR_TYPECODE_KIND_MASK, unsigned(DDS_TK_ALIAS));
    EXPECT_STREQ(k->name, "DDS::KeyHashValue");
    EXPECT_EQ(k->content_type->length, 16u);
    EXPECT_EQ(DDS_KeyHashValue_get_sample_access_info()->sampleSize, 16u);
    const DDS_TypeCode *h = DDS_DataHolder_get_typecode();
    // Bit n stands for data representation n: 5 is bit 0 (XCDR) plus bit 2 (XCDR2). XML, number 1,
    // is left out.
    EXPECT_EQ(h->annotations.allowed_data_representation_mask, 5u);
    // These compare addresses: the member refers to the shared access information and type code
    // objects themselves, not to equal copies.
    EXPECT_EQ(h->members[1].type->sample_access_info, &DDS_g_sai_seq);
    EXPECT_EQ(h->members[1].type->content_type, DDS_Property_t_get_typecode());
    EXPECT_EQ(DDS_DataHolderSeqHelper_get_typecode()->members[0].is_pointer, 1);
    // The interpreter finds members through these offsets, so they must agree with the layout of
    // the C struct or it would access the wrong memory.
    EXPECT_EQ(DDS_MessageIdentity_get_sample_access_info()->memberAccessInfos[1].bindingMemberValueOffset,
              offsetof(DDS_MessageIdentity, sequence_number));
    EXPECT_STREQ(DDS_SequenceNumber_t_get_typecode()->members[0].name, "high");
    EXPECT_EQ(DDS_SequenceNumber_t_get_typecode()->members[1].annotations.max_value.value.ulong_value, 0xffffffffu);
    EXPECT_EQ(DDS_GUID_t_get_type_plugin_info(), DDS_GUID_t_get_typecode()->type_plugin);
}

TEST(InfrastructureSamples, LifeCycle) {
    qolvtest::HeapCheck heap;
    DDS_Property_t p{};
    // With these parameters initialize succeeds but leaves the strings null. Creating a sample
    // with them, further down, is refused.
    DDS_TypeAllocationParams_t noMemory = {1, 0, 0};
    EXPECT_TRUE(DDS_Property_t_initialize_w_params(&p, &noMemory));
    EXPECT_EQ(p.name, nullptr);
    EXPECT_FALSE(DDS_Property_t_initialize_w_params(&p, nullptr));
    // Initializing p again loses nothing, because the call above allocated no strings. The default
    // gives empty strings, not null ones.
    ASSERT_TRUE(DDS_Property_t_initialize(&p));
    EXPECT_STREQ(p.name, "");
    DDS_Property_t q{};
    ASSERT_TRUE(DDS_Property_t_initialize(&q));
    // Set by hand and expected to survive the copy below, which does replace the value string.
    q.propagate = DDS_BOOLEAN_TRUE;
    ASSERT_NE(DDS_String_replace(&p.value, "v"), nullptr);
    ASSERT_TRUE(DDS_Property_t_copy(&q, &p));
    EXPECT_STREQ(q.value, "v");
    EXPECT_TRUE(q.propagate);
    DDS_Property_t_finalize(&p);
    DDS_Property_t_finalize(&p);  // twice is harmless
    DDS_Property_t_finalize(&q);
    EXPECT_TRUE(DDS_Property_t_finalize_w_return(nullptr));

    DDS_DataHolderSeqHelper a{}, b{};
    // The 0 leaves the pointer member unallocated. A copy between two helpers whose sequence
    // pointers are null then fails, since there is nothing to copy from or into.
    ASSERT_TRUE(DDS_DataHolderSeqHelper_initialize_ex(&a, 0, 1));
    EXPECT_EQ(a.DataHolderSequence, nullptr);
    EXPECT_FALSE(DDS_DataHolderSeqHelper_copy(&a, &b));
    ASSERT_TRUE(DDS_DataHolderSeqHelper_initialize(&a));
    ASSERT_NE(a.DataHolderSequence, nullptr);
    EXPECT_EQ(DDS_DataHolderSeq_get_maximum(a.DataHolderSequence), 0);
    // With 0 the sequence behind the pointer is kept, so the full finalize afterwards is still
    // needed to free it.
    DDS_DataHolderSeqHelper_finalize_ex(&a, 0);
    EXPECT_NE(a.DataHolderSequence, nullptr);
    DDS_DataHolderSeqHelper_finalize(&a);
    EXPECT_EQ(a.DataHolderSequence, nullptr);

    DDS_GUID_t *g = DDS_GUID_tPluginSupport_create_data();
    ASSERT_NE(g, nullptr);
    DDS_GUID_tPluginSupport_destroy_data(g);
    DDS_DataHolder *d = DDS_DataHolderPluginSupport_create_data();
    ASSERT_NE(d, nullptr);
    DDS_DataHolderPluginSupport_destroy_data(d);
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_GUID_tPluginSupport_create_data_w_params(&noMemory), nullptr);
    EXPECT_TRUE(log.contains("alloc_params->allocate_memory"));
    {
        // An allocation that fails partway through must give null, not a half-built sample. The
        // inner block limits the injected failure to this one call.
        qolvtest::FailAllocation fail(2);
        EXPECT_EQ(DDS_Property_tPluginSupport_create_data(), nullptr);
    }
}

TEST(InfrastructureSamples, PrintData) {
    qolvtest::LogCapture log;
    DDS_MessageIdentity id{};
    id.sequence_number = 12;
    DDS_MessageIdentityPluginSupport_print_data(&id, "identity", 0);
    std::string all;
    // The output may be spread over several log messages, so they are joined before searching.
    for (const auto &m : log.messages()) all += m.text;
    EXPECT_NE(all.find("identity:\n"), std::string::npos) << all;
    EXPECT_NE(all.find("   source_guid:\n"), std::string::npos) << all;
    EXPECT_NE(all.find("sequence_number: 12"), std::string::npos) << all;
    // Nothing is checked afterwards: the call only has to get through a null sample and a null
    // description.
    DDS_DataHolderPluginSupport_print_data(nullptr, nullptr, 0);
}

}  // namespace
