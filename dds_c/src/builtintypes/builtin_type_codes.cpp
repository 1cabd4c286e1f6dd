// The static type codes of the built-in data types.
#include <initializer_list>

#include "builtintypes/builtin_common.h"
#include "dds_c/dds_c_infrastructure_types.h"
#include "qolvcore/cdr_interpreter.h"

namespace qolv::builtin {
namespace {

// Builds one static type description for each of four struct types and hands out pointers to them.
// The C getters pass a fixed kind to staticTypeCode, which returns the address of the type code
// inside the object that typeOf picks. Such an object is self-contained: its type code points to
// its own member array, and each member points to a type code stored beside it. Callers share the
// same objects, so a change made through a returned pointer is seen by everyone.
constexpr uint32_t kUnboundedBound = 0x7FFFFFFFu;

char *text(const char *s) { return const_cast<char *>(s); }

struct MemberSpec {
    const char *name;
    uint32_t kind;  // DDS_TK_STRING or DDS_TK_SEQUENCE (of octets)
    bool key;
};

// A type code of up to two members.
struct BuiltinType {
    DDS_TypeCode tc;
    DDS_TypeCodeMember members[2];
    DDS_TypeCode memberTypes[2];

    // Takes at most two specs, because the arrays have two slots and the loop does not check. The
    // type code keeps pointers into this very object, so a copied or moved instance would still
    // point at the old one's members.
    BuiltinType(const char *name, std::initializer_list<MemberSpec> specs) {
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
            // Ids follow the order of the specs: in DDS::KeyedOctets the key gets 0 and the value
            // 1.
            m.id = int32_t(i);
            m.bits = -1;
            m.type = &t;
            m.flags = spec.key ? ZUV_CDR_MEMBER_FLAG_KEY : ZUV_CDR_MEMBER_FLAG_REQUIRED;
            m.visibility = ZUV_CDR_MEMBER_VISIBILITY_PUBLIC;
            m.representation_count = 1;
            m.annotations = ZUVXCdrTypeCodeAnnotations ZUV_XCDR_TYPECODE_ANNOTATIONS_DEFAULT;
            ++i;
        }
        tc.member_count = i;
        tc.members = members;
    }
};

// The statics are built on the first call, whichever kind it asks for. A kind outside the three
// listed cases, known or not, gets the keyed octets.
BuiltinType &typeOf(int32_t kind) {
    static BuiltinType octets("DDS::Octets", {{"value", DDS_TK_SEQUENCE, false}});
    static BuiltinType keyedOctets("DDS::KeyedOctets",
                                   {{"key", DDS_TK_STRING, true}, {"value", DDS_TK_SEQUENCE, false}});
    static BuiltinType string("DDS::String", {{"value", DDS_TK_STRING, false}});
    static BuiltinType keyedString("DDS::KeyedString", {{"key", DDS_TK_STRING, true}, {"value", DDS_TK_STRING, false}});
    switch (kind) {
        case PRES_TYPEPLUGIN_BUILTIN_TYPE_STRING: return string;
        case PRES_TYPEPLUGIN_BUILTIN_TYPE_OCTETS: return octets;
        case PRES_TYPEPLUGIN_BUILTIN_TYPE_KEYED_STRING: return keyedString;
        default: return keyedOctets;
    }
}

}  // namespace

DDS_TypeCode *staticTypeCode(int32_t kind) { return &typeOf(kind).tc; }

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
