// The DynamicData JSON reader over hostile text: a type with nested
// structs, sequences, an array, a union and an enum is filled from the
// input (exactly its bytes, no terminator), then printed in every format
// and compared.  Whatever the text, the reader either refuses it or leaves
// a sample that prints, equals its copy and reads its own JSON text again
// without harm.
#include <cstdint>
#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "sample_checks.h"

namespace {

DDS_TypeCodeFactory *factory() { return DDS_TypeCodeFactory_get_instance(); }

DDS_StructMember member(const char *name, const DDS_TypeCode *type, bool optional = false) {
    return DDS_StructMember{const_cast<char *>(name),
                            type,
                            DDS_BOOLEAN_FALSE,
                            DDS_TYPECODE_NOT_BITFIELD,
                            DDS_BOOLEAN_FALSE,
                            DDS_TYPECODE_MEMBER_ID_INVALID,
                            optional ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE};
}

// enum Color { RED, GREEN, BLUE = 7 };
// struct Inner { long x; string<8> s; sequence<short, 4> v; };
// union U switch (Color) { case RED: long a; case GREEN: Inner in; default: double d; };
// struct Outer { octet o; unsigned long long u; float f; wchar w; wstring<6> ws; long double ld;
//   Inner inner; sequence<Inner, 3> inners; long grid[2][2]; U u1; @optional Color c;
//   sequence<sequence<boolean, 2>, 2> flags; };
struct Types {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_EnumMember colors[3] = {
        {const_cast<char *>("RED"), 0}, {const_cast<char *>("GREEN"), 1}, {const_cast<char *>("BLUE"), 7}};
    DDS_TypeCode *color =
        DDS_TypeCodeFactory_create_enum_tc_arrayI(factory(), "Color", DDS_EXTENSIBILITY_EXTENSIBLE, colors, 3, &ex);
    DDS_TypeCode *str8 = DDS_TypeCodeFactory_create_string_tc(factory(), 8, &ex);
    DDS_TypeCode *wstr6 = DDS_TypeCodeFactory_create_wstring_tc(factory(), 6, &ex);
    DDS_TypeCode *shorts = DDS_TypeCodeFactory_create_sequence_tc(factory(), 4, &DDS_g_tc_short, &ex);
    DDS_TypeCode *inner = structOf("Inner", {member("x", &DDS_g_tc_long), member("s", str8), member("v", shorts)});
    DDS_TypeCode *inners = DDS_TypeCodeFactory_create_sequence_tc(factory(), 3, inner, &ex);
    DDS_UnsignedLong dims[2] = {2, 2};
    DDS_TypeCode *grid = DDS_TypeCodeFactory_create_array_tc_arrayI(factory(), dims, 2, &DDS_g_tc_long, &ex);
    DDS_TypeCode *bools = DDS_TypeCodeFactory_create_sequence_tc(factory(), 2, &DDS_g_tc_boolean, &ex);
    DDS_TypeCode *flags = DDS_TypeCodeFactory_create_sequence_tc(factory(), 2, bools, &ex);
    DDS_Long red = 0, green = 1, blue = 7;
    DDS_UnionMemberDesc cases[3] = {{const_cast<char *>("a"), DDS_BOOLEAN_FALSE, &red, 1, &DDS_g_tc_long},
                                    {const_cast<char *>("in"), DDS_BOOLEAN_FALSE, &green, 1, inner},
                                    {const_cast<char *>("d"), DDS_BOOLEAN_FALSE, &blue, 1, &DDS_g_tc_double}};
    DDS_TypeCode *u = DDS_TypeCodeFactory_create_union_tc_arrayI(factory(), "U", DDS_EXTENSIBILITY_EXTENSIBLE, color, 2,
                                                                 cases, 3, &ex);
    DDS_TypeCode *outer =
        structOf("Outer", {member("o", &DDS_g_tc_octet), member("u", &DDS_g_tc_ulonglong), member("f", &DDS_g_tc_float),
                           member("w", &DDS_g_tc_wchar), member("ws", wstr6), member("ld", &DDS_g_tc_longdouble),
                           member("inner", inner), member("inners", inners), member("grid", grid), member("u1", u),
                           member("c", color, true), member("flags", flags)});

    DDS_TypeCode *structOf(const char *name, std::vector<DDS_StructMember> members) {
        return DDS_TypeCodeFactory_create_struct_tc_arrayI(factory(), name, DDS_EXTENSIBILITY_EXTENSIBLE,
                                                           members.data(), DDS_UnsignedLong(members.size()), &ex);
    }
};

std::string printed(const DDS_DynamicData *d, DDS_PrintFormatKind kind) {
    DDS_PrintFormatProperty property = DDS_PRINT_FORMAT_PROPERTY_DEFAULT;
    property.kind = kind;
    property.indent_and_newlines = kind == DDS_PRINT_FORMAT_KIND_XML ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    DDS_UnsignedLong size = 0;
    QOLV_FUZZ_CHECK(DDS_DynamicData_to_string(d, nullptr, &size, &property) == DDS_RETCODE_OK);
    std::vector<char> text(size);
    DDS_UnsignedLong given = size;
    QOLV_FUZZ_CHECK(DDS_DynamicData_to_string(d, text.data(), &given, &property) == DDS_RETCODE_OK);
    QOLV_FUZZ_CHECK(given == size && text[size - 1] == '\0');
    return std::string(text.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static Types *types = (qolvfuzz::quietLogs(), new Types);
    if (types->outer == nullptr || size > 0xFFFF) return 0;
    // The text is exactly the input: a copy without a terminator, so that a
    // read past the length is caught.
    std::vector<char> text(data, data + size);
    DDS_DynamicData *sample = DDS_DynamicData_new(types->outer, &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT);
    QOLV_FUZZ_CHECK(sample != nullptr);
    DDS_ReturnCode_t rc = DDS_DynamicDataFormatter_from_json_w_params(sample, size != 0 ? text.data() : "",
                                                                      DDS_UnsignedLong(size), nullptr);
    QOLV_FUZZ_CHECK(size != 0 || rc == DDS_RETCODE_PRECONDITION_NOT_MET);
    DDS_DynamicData *copy = DDS_DynamicData_new(nullptr, &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT);
    QOLV_FUZZ_CHECK(copy != nullptr && DDS_DynamicData_copy(copy, sample) == DDS_RETCODE_OK);
    QOLV_FUZZ_CHECK(DDS_DynamicData_equal(copy, sample) && DDS_DynamicData_equal(sample, copy));
    DDS_DynamicData_delete(copy);
    (void)printed(sample, DDS_PRINT_FORMAT_KIND_DEFAULT);
    (void)printed(sample, DDS_PRINT_FORMAT_KIND_XML);
    const std::string json = printed(sample, DDS_PRINT_FORMAT_KIND_JSON);
    DDS_DynamicData *again = DDS_DynamicData_new(types->outer, &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT);
    QOLV_FUZZ_CHECK(again != nullptr);
    (void)DDS_DynamicDataFormatter_from_json(again, json.c_str());
    (void)printed(again, DDS_PRINT_FORMAT_KIND_JSON);
    DDS_DynamicData_delete(again);
    DDS_DynamicData_delete(sample);
    return 0;
}
