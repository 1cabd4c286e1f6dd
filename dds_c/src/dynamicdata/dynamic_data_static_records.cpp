// The sample-access records every laid-out type shares (strings, sequences
// by element width, optional primitives) and the static type codes of
// optional primitive members that point at them.  Never freed.
#include "dynamicdata/dynamic_data2.h"

namespace {

// The fields are filled by position, so each null holds a place, and a value moved by one would
// land in another slot. Narrow and wide text differ only in the two functions passed in: the
// length setter takes the slot where sequenceRecord puts its count setter, and the finalizer is
// the one optional primitives use too.
constexpr ZUVXCdrSampleAccessInfo textRecord(ZUVXCdrGetMemberValuePointerFunction value,
                                             ZUVXCdrSetMemberElementCountFunction length) {
    return ZUVXCdrSampleAccessInfo{ZUV_XCDR_LANGUAGE_DYNAMIC_DATA,
                                   {0, 0, 0},
                                   4,
                                   nullptr,
                                   nullptr,
                                   value,
                                   length,
                                   nullptr,
                                   DDS_DynamicData2Interpreter_finalizeMember,
                                   nullptr};
}

// One value getter and one finalizer serve every element width; the count setter is the only thing
// that varies. The size is that of DDS_DynamicData2SequenceMember, whatever the elements are.
constexpr ZUVXCdrSampleAccessInfo sequenceRecord(ZUVXCdrSetMemberElementCountFunction count) {
    return ZUVXCdrSampleAccessInfo{ZUV_XCDR_LANGUAGE_DYNAMIC_DATA,
                                   {0, 0, 0},
                                   uint32_t(sizeof(DDS_DynamicData2SequenceMember)),
                                   nullptr,
                                   nullptr,
                                   DDS_DynamicData2Interpreter_getSequenceMemberValuePointer,
                                   count,
                                   nullptr,
                                   DDS_DynamicData2Interpreter_finalizeSequence,
                                   nullptr};
}

// The count setter stays null because a single primitive has no element count. The size is the
// width of the primitive in bytes, so kinds of equal width can share one record.
constexpr ZUVXCdrSampleAccessInfo optionalRecord(uint32_t size) {
    return ZUVXCdrSampleAccessInfo{ZUV_XCDR_LANGUAGE_DYNAMIC_DATA,
                                   {0, 0, 0},
                                   size,
                                   nullptr,
                                   nullptr,
                                   DDS_DynamicData2Interpreter_getOptionalMemberValuePointer,
                                   nullptr,
                                   nullptr,
                                   DDS_DynamicData2Interpreter_finalizeMember,
                                   nullptr};
}

// Stores only the address of the record, so several type codes may point at the same one and a
// change to that record reaches all of them.
constexpr DDS_TypeCode optionalPrimitive(DDS_UnsignedLong kind, ZUVXCdrSampleAccessInfo *sai) {
    DDS_TypeCode tc DDS_TYPECODE_STATIC_INITIALIZER(kind, 0);
    tc.sample_access_info = sai;
    return tc;
}

}  // namespace

extern "C" {

// These globals are results of constexpr functions over constant addresses, so they are set before
// the dynamic initializers of other files run, and those may already use them.
ZUVXCdrSampleAccessInfo DDS_g_to_dyndata_string =
    textRecord(DDS_DynamicData2Interpreter_getStringValuePointer, DDS_DynamicData2Interpreter_setStringLength);
ZUVXCdrSampleAccessInfo DDS_g_to_dyndata_wstring =
    textRecord(DDS_DynamicData2Interpreter_getWstringValuePointer, DDS_DynamicData2Interpreter_setWstringLength);

// The suffix is pasted into the record names and into the name of the setter, so it must match an
// existing setter. The last definition has no semicolon; the one written after each use supplies
// it. The plain and the optional record get equal contents but remain separate objects with their
// own addresses.
#define DDS_DYNAMIC_DATA2_SEQUENCE_RECORDS(SUFFIX)                                         \
    ZUVXCdrSampleAccessInfo DDS_g_to_dyndata_seq##SUFFIX =                                 \
        sequenceRecord(DDS_DynamicData2Interpreter_setSequenceMemberElementCount##SUFFIX); \
    ZUVXCdrSampleAccessInfo DDS_g_to_dyndata_optSeq##SUFFIX =                              \
        sequenceRecord(DDS_DynamicData2Interpreter_setSequenceMemberElementCount##SUFFIX)

DDS_DYNAMIC_DATA2_SEQUENCE_RECORDS(1Byte);
DDS_DYNAMIC_DATA2_SEQUENCE_RECORDS(2Bytes);
DDS_DYNAMIC_DATA2_SEQUENCE_RECORDS(4Bytes);
DDS_DYNAMIC_DATA2_SEQUENCE_RECORDS(8Bytes);
DDS_DYNAMIC_DATA2_SEQUENCE_RECORDS(16Bytes);
DDS_DYNAMIC_DATA2_SEQUENCE_RECORDS(NBytes);
DDS_DYNAMIC_DATA2_SEQUENCE_RECORDS(Pointers);
DDS_DYNAMIC_DATA2_SEQUENCE_RECORDS(Sequences);

// There is one record for each width the type codes below need; the 2-byte one alone serves short,
// unsigned short and wide char.
ZUVXCdrSampleAccessInfo DDS_g_to_dyndata_optional1Byte = optionalRecord(1);
ZUVXCdrSampleAccessInfo DDS_g_to_dyndata_optional2Bytes = optionalRecord(2);
ZUVXCdrSampleAccessInfo DDS_g_to_dyndata_optional4Bytes = optionalRecord(4);
ZUVXCdrSampleAccessInfo DDS_g_to_dyndata_optional8Bytes = optionalRecord(8);
ZUVXCdrSampleAccessInfo DDS_g_to_dyndata_optional16Bytes = optionalRecord(16);

// The record has to match the width of the kind: a 4-byte kind bound to the 2-byte record would
// describe too small a value.
DDS_TypeCode DDS_g_tc_opt_short = optionalPrimitive(DDS_TK_SHORT, &DDS_g_to_dyndata_optional2Bytes);
DDS_TypeCode DDS_g_tc_opt_ushort = optionalPrimitive(DDS_TK_USHORT, &DDS_g_to_dyndata_optional2Bytes);
DDS_TypeCode DDS_g_tc_opt_long = optionalPrimitive(DDS_TK_LONG, &DDS_g_to_dyndata_optional4Bytes);
DDS_TypeCode DDS_g_tc_opt_ulong = optionalPrimitive(DDS_TK_ULONG, &DDS_g_to_dyndata_optional4Bytes);
DDS_TypeCode DDS_g_tc_opt_float = optionalPrimitive(DDS_TK_FLOAT, &DDS_g_to_dyndata_optional4Bytes);
DDS_TypeCode DDS_g_tc_opt_double = optionalPrimitive(DDS_TK_DOUBLE, &DDS_g_to_dyndata_optional8Bytes);
DDS_TypeCode DDS_g_tc_opt_boolean = optionalPrimitive(DDS_TK_BOOLEAN, &DDS_g_to_dyndata_optional1Byte);
DDS_TypeCode DDS_g_tc_opt_char = optionalPrimitive(DDS_TK_CHAR, &DDS_g_to_dyndata_optional1Byte);
DDS_TypeCode DDS_g_tc_opt_octet = optionalPrimitive(DDS_TK_OCTET, &DDS_g_to_dyndata_optional1Byte);
DDS_TypeCode DDS_g_tc_opt_longlong = optionalPrimitive(DDS_TK_LONGLONG, &DDS_g_to_dyndata_optional8Bytes);
DDS_TypeCode DDS_g_tc_opt_ulonglong = optionalPrimitive(DDS_TK_ULONGLONG, &DDS_g_to_dyndata_optional8Bytes);
DDS_TypeCode DDS_g_tc_opt_longdouble = optionalPrimitive(DDS_TK_LONGDOUBLE, &DDS_g_to_dyndata_optional16Bytes);
// A wide char takes 2 bytes here on every platform, whatever size the compiler gives wchar_t.
DDS_TypeCode DDS_g_tc_opt_wchar = optionalPrimitive(DDS_TK_WCHAR, &DDS_g_to_dyndata_optional2Bytes);

}  // extern "C"
