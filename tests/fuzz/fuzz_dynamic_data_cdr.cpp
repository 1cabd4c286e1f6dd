// DynamicData from hostile CDR octets: a type with strings, sequences,
// optional members, a union and a key is read from the input (exactly its
// bytes).  Whatever the octets, from_cdr_buffer either refuses them or
// leaves a sample that serializes again into octets that read back to
// the same octets, and prints; a refused read leaves a sample that still takes good input.
#include <cstdint>
#include <vector>

#include "dds_c/dds_c.h"
#include "sample_checks.h"

namespace {

DDS_TypeCodeFactory *factory() { return DDS_TypeCodeFactory_get_instance(); }

DDS_StructMember member(const char *name, const DDS_TypeCode *type, bool key = false, bool optional = false) {
    return DDS_StructMember{const_cast<char *>(name),
                            type,
                            DDS_BOOLEAN_FALSE,
                            DDS_TYPECODE_NOT_BITFIELD,
                            key ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE,
                            DDS_TYPECODE_MEMBER_ID_INVALID,
                            optional ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE};
}

// struct Inner { long x; string s; };
// union U switch (long) { case 1: default: long a; case 2: string b; };
// struct Outer { @key long id; string name; sequence<long> values; sequence<Inner> inners;
//   @optional double od; @optional Inner oi; U u; wstring w; };
struct Types {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode *str = DDS_TypeCodeFactory_create_string_tc(factory(), 0x7FFFFFFF, &ex);
    DDS_TypeCode *wstr = DDS_TypeCodeFactory_create_wstring_tc(factory(), 0x7FFFFFFF, &ex);
    DDS_TypeCode *longs = DDS_TypeCodeFactory_create_sequence_tc(factory(), 0x7FFFFFFF, &DDS_g_tc_long, &ex);
    DDS_TypeCode *inner = structOf("Inner", {member("x", &DDS_g_tc_long), member("s", str)});
    DDS_TypeCode *inners = DDS_TypeCodeFactory_create_sequence_tc(factory(), 0x7FFFFFFF, inner, &ex);
    DDS_Long one = 1, two = 2;
    DDS_UnionMemberDesc cases[2] = {{const_cast<char *>("a"), DDS_BOOLEAN_FALSE, &one, 1, &DDS_g_tc_long},
                                    {const_cast<char *>("b"), DDS_BOOLEAN_FALSE, &two, 1, str}};
    DDS_TypeCode *u = DDS_TypeCodeFactory_create_union_tc_arrayI(factory(), "U", DDS_EXTENSIBILITY_EXTENSIBLE,
                                                                 &DDS_g_tc_long, 0, cases, 2, &ex);
    DDS_TypeCode *outer =
        structOf("Outer", {member("id", &DDS_g_tc_long, true), member("name", str), member("values", longs),
                           member("inners", inners), member("od", &DDS_g_tc_double, false, true),
                           member("oi", inner, false, true), member("u", u), member("w", wstr)});

    DDS_TypeCode *structOf(const char *name, std::vector<DDS_StructMember> members) {
        return DDS_TypeCodeFactory_create_struct_tc_arrayI(factory(), name, DDS_EXTENSIBILITY_EXTENSIBLE,
                                                           members.data(), DDS_UnsignedLong(members.size()), &ex);
    }
};

std::vector<char> serialized(const DDS_DynamicData *sample) {
    DDS_UnsignedLong length = 0;
    QOLV_FUZZ_CHECK(DDS_DynamicData_to_cdr_buffer(sample, nullptr, &length) == DDS_RETCODE_OK);
    std::vector<char> out(length);
    QOLV_FUZZ_CHECK(DDS_DynamicData_to_cdr_buffer(sample, out.data(), &length) == DDS_RETCODE_OK);
    QOLV_FUZZ_CHECK(length == out.size());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static Types *types = (qolvfuzz::quietLogs(), new Types);
    if (types->outer == nullptr || size > 0xFFFF) return 0;
    // Exactly the input: a read past its end is caught.
    std::vector<char> octets(data, data + size);
    DDS_DynamicData *sample = DDS_DynamicData_new(types->outer, &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT);
    QOLV_FUZZ_CHECK(sample != nullptr);
    const DDS_ReturnCode_t rc = DDS_DynamicData_from_cdr_buffer(sample, size != 0 ? octets.data() : "", size);
    if (rc == DDS_RETCODE_OK) {
        const std::vector<char> again = serialized(sample);
        DDS_DynamicData *copy = DDS_DynamicData_new(types->outer, &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT);
        QOLV_FUZZ_CHECK(copy != nullptr);
        QOLV_FUZZ_CHECK(DDS_DynamicData_from_cdr_buffer(copy, again.data(), again.size()) == DDS_RETCODE_OK);
        QOLV_FUZZ_CHECK(serialized(copy) == again);
        DDS_DynamicData_delete(copy);
        DDS_UnsignedLong textSize = 0;
        DDS_PrintFormatProperty json = DDS_PRINT_FORMAT_PROPERTY_DEFAULT;
        json.kind = DDS_PRINT_FORMAT_KIND_JSON;
        QOLV_FUZZ_CHECK(DDS_DynamicData_to_string(sample, nullptr, &textSize, &json) == DDS_RETCODE_OK);
    } else {
        QOLV_FUZZ_CHECK(rc == DDS_RETCODE_ERROR || rc == DDS_RETCODE_BAD_PARAMETER);
        // Still usable: a good sample reads into it.
        DDS_DynamicData *good = DDS_DynamicData_new(types->outer, &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT);
        QOLV_FUZZ_CHECK(good != nullptr && DDS_DynamicData_set_string(good, "name", 0, "ok") == DDS_RETCODE_OK);
        const std::vector<char> bytes = serialized(good);
        QOLV_FUZZ_CHECK(DDS_DynamicData_from_cdr_buffer(sample, bytes.data(), bytes.size()) == DDS_RETCODE_OK);
        QOLV_FUZZ_CHECK(DDS_DynamicData_equal(sample, good));
        DDS_DynamicData_delete(good);
    }
    DDS_DynamicData_delete(sample);
    return 0;
}
