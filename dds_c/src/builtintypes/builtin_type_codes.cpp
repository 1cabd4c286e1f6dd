// The static type codes of the built-in data types, and their print forms:
// the same shapes carrying the native layout of the samples, for the
// native-sample formatter.
#include <cstddef>
#include <initializer_list>

#include "builtintypes/builtin_common.h"
#include "dds_c/dds_c_infrastructure_types.h"
#include "qolvcore/cdr_interpreter.h"

namespace qolv::builtin {
namespace {

constexpr uint32_t kUnboundedBound = 0x7FFFFFFFu;

char *text(const char *s) { return const_cast<char *>(s); }

// An octets value as the print form walks it: the length, then the
// pointer to the octets, 8 octets further in both octets records.
constexpr uint32_t kValueAfterLength = uint32_t(offsetof(DDS_Octets, value) - offsetof(DDS_Octets, length));
static_assert(offsetof(DDS_KeyedOctets, value) - offsetof(DDS_KeyedOctets, length) == kValueAfterLength);

ZUVXCdrMemberValue octetsValue(ZUVXCdrMemberValue *result, void *sample, uint32_t *count, uint32_t offset, void *,
                               const ZUVCdrTypeCode *, const ZUVXCdrMemberInfo *, ZUVBoolean, void *) {
    const char *p = static_cast<const char *>(sample) + offset;
    DDS_Long length = *reinterpret_cast<const DDS_Long *>(p);
    DDS_Octet *value = *reinterpret_cast<DDS_Octet *const *>(p + kValueAfterLength);
    *result = ZUVXCdrMemberValue{value == nullptr, 0, value, 0};
    if (count != nullptr) *count = value != nullptr && length > 0 ? uint32_t(length) : 0;
    return *result;
}

const ZUVXCdrSampleAccessInfo kOctetsValueAccess = {ZUV_XCDR_LANGUAGE_C, {0, 0, 0}, 1,       nullptr, nullptr,
                                                    octetsValue,         nullptr,   nullptr, nullptr, nullptr};

struct MemberSpec {
    const char *name;
    uint32_t kind;  // DDS_TK_STRING or DDS_TK_SEQUENCE (of octets)
    bool key;
    uint32_t offset;  // in the native record (the length, for octets)
};

// A type code of up to two members and its print form.
struct BuiltinType {
    DDS_TypeCode tc;
    DDS_TypeCodeMember members[2];
    DDS_TypeCode memberTypes[2];
    DDS_TypeCode print;
    DDS_TypeCodeMember printMembers[2];
    DDS_TypeCode printTypes[2];
    ZUVXCdrMemberAccessInfo access[2];
    ZUVXCdrSampleAccessInfo sai;

    BuiltinType(const char *name, uint32_t size, std::initializer_list<MemberSpec> specs) {
        tc = DDS_TypeCode DDS_TYPECODE_STATIC_INITIALIZER(DDS_TK_STRUCT, 1);
        tc.name = text(name);
        tc.annotations.allowed_data_representation_mask = 5;  // XCDR and XCDR2
        uint32_t i = 0;
        for (const MemberSpec &spec : specs) {
            DDS_TypeCode &t = memberTypes[i];
            t = DDS_TypeCode DDS_TYPECODE_STATIC_INITIALIZER(spec.kind, 1);
            t.length = kUnboundedBound;
            if (spec.kind == DDS_TK_SEQUENCE) t.content_type = &DDS_g_tc_octet;
            DDS_TypeCodeMember &m = members[i];
            m = DDS_TypeCodeMember{};
            m.name = text(spec.name);
            m.id = int32_t(i);
            m.bits = -1;
            m.type = &t;
            m.flags = spec.key ? ZUV_CDR_MEMBER_FLAG_KEY : ZUV_CDR_MEMBER_FLAG_REQUIRED;
            m.visibility = ZUV_CDR_MEMBER_VISIBILITY_PUBLIC;
            m.representation_count = 1;
            m.annotations = ZUVXCdrTypeCodeAnnotations ZUV_XCDR_TYPECODE_ANNOTATIONS_DEFAULT;

            printTypes[i] = t;
            if (spec.kind == DDS_TK_SEQUENCE) {
                printTypes[i].sample_access_info = const_cast<ZUVXCdrSampleAccessInfo *>(&kOctetsValueAccess);
            }
            printMembers[i] = m;
            printMembers[i].type = &printTypes[i];
            access[i] = ZUVXCdrMemberAccessInfo{};
            access[i].bindingMemberValueOffset = spec.offset;
            ++i;
        }
        tc.member_count = i;
        tc.members = members;
        sai = ZUVXCdrSampleAccessInfo{};
        sai.languageBinding = ZUV_XCDR_LANGUAGE_C;
        sai.sampleSize = size;
        sai.memberAccessInfos = access;
        print = tc;
        print.members = printMembers;
        print.sample_access_info = &sai;
    }
};

BuiltinType &typeOf(int32_t kind) {
    static BuiltinType octets("DDS::Octets", sizeof(DDS_Octets),
                              {{"value", DDS_TK_SEQUENCE, false, uint32_t(offsetof(DDS_Octets, length))}});
    static BuiltinType keyedOctets("DDS::KeyedOctets", sizeof(DDS_KeyedOctets),
                                   {{"key", DDS_TK_STRING, true, uint32_t(offsetof(DDS_KeyedOctets, key))},
                                    {"value", DDS_TK_SEQUENCE, false, uint32_t(offsetof(DDS_KeyedOctets, length))}});
    // A string sample prints as the address of its pointer.
    static BuiltinType string("DDS::String", sizeof(char *), {{"value", DDS_TK_STRING, false, 0}});
    static BuiltinType keyedString("DDS::KeyedString", sizeof(DDS_KeyedString),
                                   {{"key", DDS_TK_STRING, true, uint32_t(offsetof(DDS_KeyedString, key))},
                                    {"value", DDS_TK_STRING, false, uint32_t(offsetof(DDS_KeyedString, value))}});
    switch (kind) {
        case PRES_TYPEPLUGIN_BUILTIN_TYPE_STRING: return string;
        case PRES_TYPEPLUGIN_BUILTIN_TYPE_OCTETS: return octets;
        case PRES_TYPEPLUGIN_BUILTIN_TYPE_KEYED_STRING: return keyedString;
        default: return keyedOctets;
    }
}

}  // namespace

DDS_TypeCode *staticTypeCode(int32_t kind) { return &typeOf(kind).tc; }
const DDS_TypeCode *printTypeCode(int32_t kind) { return &typeOf(kind).print; }

}  // namespace qolv::builtin

extern "C" {

DDS_TypeCode *DDS_Octets_get_typecode(void) {
    return qolv::builtin::staticTypeCode(PRES_TYPEPLUGIN_BUILTIN_TYPE_OCTETS);
}
DDS_TypeCode *DDS_KeyedOctets_get_typecode(void) {
    return qolv::builtin::staticTypeCode(PRES_TYPEPLUGIN_BUILTIN_TYPE_KEYED_OCTETS);
}
DDS_TypeCode *DDS_String_get_typecode(void) {
    return qolv::builtin::staticTypeCode(PRES_TYPEPLUGIN_BUILTIN_TYPE_STRING);
}
DDS_TypeCode *DDS_KeyedString_get_typecode(void) {
    return qolv::builtin::staticTypeCode(PRES_TYPEPLUGIN_BUILTIN_TYPE_KEYED_STRING);
}

}  // extern "C"
