// Sequences of plain values: the primitive types, identifiers and bounds.
#include "infrastructure/sequence_impl.h"

namespace {

// Instantiates the typed sequence functions for primitive values. The work is done in three steps
// that must stay in this order: equality functions with C linkage, then a traits struct per
// element type, then the macros that generate the sequence code from those traits. valueEquals
// compares the pointed-to values and also accepts null: two null pointers are equal, and one null
// against a value is unequal.
template <class T>
DDS_Boolean valueEquals(const T *a, const T *b) {
    if (a == nullptr || b == nullptr) {
        return a == b ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
    return *a == *b ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

}  // namespace

extern "C" {
// These wrappers give the template a plain function per type, under the T_equals name that the
// traits macro below pastes together.
DDS_Boolean DDS_Octet_equals(const DDS_Octet *a, const DDS_Octet *b) { return valueEquals(a, b); }
DDS_Boolean DDS_UInt8_equals(const DDS_UInt8 *a, const DDS_UInt8 *b) { return valueEquals(a, b); }
DDS_Boolean DDS_Int8_equals(const DDS_Int8 *a, const DDS_Int8 *b) { return valueEquals(a, b); }
DDS_Boolean DDS_Boolean_equals(const DDS_Boolean *a, const DDS_Boolean *b) { return valueEquals(a, b); }
DDS_Boolean DDS_Short_equals(const DDS_Short *a, const DDS_Short *b) { return valueEquals(a, b); }
DDS_Boolean DDS_Wchar_equals(const DDS_Wchar *a, const DDS_Wchar *b) { return valueEquals(a, b); }
DDS_Boolean DDS_Long_equals(const DDS_Long *a, const DDS_Long *b) { return valueEquals(a, b); }
}

// Traits for types without an equality function; their sequences get no equals operation below.
#define QOLV_PLAIN_TRAITS(T)                               \
    struct T##_ElementTraits : qolv::seq::PlainTraits<T> { \
        static constexpr const char *typeName = #T;        \
    };
// T##_equals must already be declared for T, or the expansion does not compile.
#define QOLV_PLAIN_EQ_TRAITS(T)                                          \
    struct T##_ElementTraits : qolv::seq::PlainEqTraits<T, T##_equals> { \
        static constexpr const char *typeName = #T;                      \
    };

QOLV_PLAIN_EQ_TRAITS(DDS_Boolean)
QOLV_PLAIN_TRAITS(DDS_Char)
QOLV_PLAIN_EQ_TRAITS(DDS_Wchar)
QOLV_PLAIN_EQ_TRAITS(DDS_Octet)
QOLV_PLAIN_EQ_TRAITS(DDS_UInt8)
QOLV_PLAIN_EQ_TRAITS(DDS_Int8)
QOLV_PLAIN_EQ_TRAITS(DDS_Short)
QOLV_PLAIN_TRAITS(DDS_UnsignedShort)
QOLV_PLAIN_EQ_TRAITS(DDS_Long)
QOLV_PLAIN_TRAITS(DDS_UnsignedLong)
QOLV_PLAIN_TRAITS(DDS_LongLong)
QOLV_PLAIN_TRAITS(DDS_UnsignedLongLong)
QOLV_PLAIN_TRAITS(DDS_Float)
QOLV_PLAIN_TRAITS(DDS_Double)
QOLV_PLAIN_TRAITS(DDS_LongDouble)
QOLV_PLAIN_TRAITS(DDS_EncapsulationId_t)
QOLV_PLAIN_TRAITS(DDS_Bound)
struct DDS_DataRepresentationId_t_ElementTraits
    : qolv::seq::PlainEqTraits<DDS_DataRepresentationId_t, DDS_Short_equals> {
    // Written out by hand because the comparison is borrowed from DDS_Short; the macro would look
    // for DDS_DataRepresentationId_t_equals, which is not defined here.
    static constexpr const char *typeName = "DDS_DataRepresentationId_t";
};

// Pastes T into the traits name, so T must be the exact spelling used in the traits list above.
// The three sequences at the end of the file skip this macro and so get no memory manager from it.
#define QOLV_PRIMITIVE_SEQUENCE(SEQ, T)         \
    DDS_SEQUENCE_DEFINE(SEQ, T##_ElementTraits) \
    DDS_SEQUENCE_DEFINE_MEMORY_MANAGER(SEQ)

QOLV_PRIMITIVE_SEQUENCE(DDS_BooleanSeq, DDS_Boolean)
QOLV_PRIMITIVE_SEQUENCE(DDS_CharSeq, DDS_Char)
QOLV_PRIMITIVE_SEQUENCE(DDS_WcharSeq, DDS_Wchar)
QOLV_PRIMITIVE_SEQUENCE(DDS_OctetSeq, DDS_Octet)
QOLV_PRIMITIVE_SEQUENCE(DDS_UInt8Seq, DDS_UInt8)
QOLV_PRIMITIVE_SEQUENCE(DDS_Int8Seq, DDS_Int8)
QOLV_PRIMITIVE_SEQUENCE(DDS_ShortSeq, DDS_Short)
QOLV_PRIMITIVE_SEQUENCE(DDS_UnsignedShortSeq, DDS_UnsignedShort)
QOLV_PRIMITIVE_SEQUENCE(DDS_LongSeq, DDS_Long)
QOLV_PRIMITIVE_SEQUENCE(DDS_UnsignedLongSeq, DDS_UnsignedLong)
QOLV_PRIMITIVE_SEQUENCE(DDS_LongLongSeq, DDS_LongLong)
QOLV_PRIMITIVE_SEQUENCE(DDS_UnsignedLongLongSeq, DDS_UnsignedLongLong)
QOLV_PRIMITIVE_SEQUENCE(DDS_FloatSeq, DDS_Float)
QOLV_PRIMITIVE_SEQUENCE(DDS_DoubleSeq, DDS_Double)
QOLV_PRIMITIVE_SEQUENCE(DDS_LongDoubleSeq, DDS_LongDouble)

DDS_SEQUENCE_DEFINE_EQUALS(DDS_BooleanSeq)
DDS_SEQUENCE_DEFINE_EQUALS(DDS_WcharSeq)
DDS_SEQUENCE_DEFINE_EQUALS(DDS_OctetSeq)
DDS_SEQUENCE_DEFINE_EQUALS(DDS_UInt8Seq)
DDS_SEQUENCE_DEFINE_EQUALS(DDS_Int8Seq)
DDS_SEQUENCE_DEFINE_EQUALS(DDS_ShortSeq)
DDS_SEQUENCE_DEFINE_EQUALS(DDS_LongSeq)

DDS_SEQUENCE_DEFINE(DDS_EncapsulationIdSeq, DDS_EncapsulationId_t_ElementTraits)
DDS_SEQUENCE_DEFINE(DDS_DataRepresentationIdSeq, DDS_DataRepresentationId_t_ElementTraits)
DDS_SEQUENCE_DEFINE_EQUALS(DDS_DataRepresentationIdSeq)
DDS_SEQUENCE_DEFINE(DDS_BoundSeq, DDS_Bound_ElementTraits)
