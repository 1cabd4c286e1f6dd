// Member description records and their sequences, and the creation and
// union operations that take them (converted to the array forms).
#include <vector>

#include "infrastructure/sequence_impl.h"
#include "typecode/typecode_private.h"

using namespace ddstc;

namespace {

// Copies a record whose only owned part is its name. The new name is duplicated before anything in
// dst changes, so a failed allocation returns false with dst intact. All other fields are assigned
// as they are, which means a pointer such as a member's type is shared with src, not cloned. dst
// must already be initialized, because its old name is freed.
template <class T>
bool copyNamed(T *dst, const T *src) {
    // A null source name is a valid value and is copied as null. Only a null result for a non-null
    // name counts as failure.
    char *name = src->name == nullptr ? nullptr : DDS_String_dup(src->name);
    if (src->name != nullptr && name == nullptr) return false;
    // Freeing comes after the duplication so that copying a record onto itself works: the text has
    // already been read when the old string goes away.
    DDS_String_free(dst->name);
    *dst = *src;
    // The assignment above put src's own name pointer into dst. Replacing it with the duplicate
    // keeps one owner per string; otherwise finalizing both records would free the same string
    // twice.
    dst->name = name;
    return true;
}

// Elements and length of a description sequence; a record that was never
// initialized is initialized in place and counts as empty.
template <class Seq, class T>
const T *elementsOf(const Seq *seq, DDS_Long &count, DDS_Boolean (*init)(Seq *), T *(*buffer)(const Seq *),
                    DDS_Long (*length)(const Seq *)) {
    // Set before any return, so that a null or uninitialized sequence always reports zero elements
    // together with the null pointer.
    count = 0;
    if (seq == nullptr) return nullptr;
    // Without the marker the other fields may be leftover memory, so length and buffer must not be
    // read. The const is cast away to initialize the record, so even a read-only argument can be
    // written to and has to be in writable memory.
    if (seq->initialized_marker != DDS_SEQUENCE_INIT_MARKER) {
        init(const_cast<Seq *>(seq));
        return nullptr;
    }
    count = length(seq);
    // An empty sequence gives null even if it has a buffer allocated, so callers must go by the
    // count and not by the pointer.
    return count > 0 ? buffer(seq) : nullptr;
}

}  // namespace

extern "C" {

// Overwrites all fields without freeing anything. Call it on raw or finalized records; on a live
// one the old name would leak. The defaults describe a member that is not a bitfield and has no
// assigned ID.
DDS_Boolean DDS_StructMember_initialize(DDS_StructMember *self) {
    if (self == nullptr) return DDS_BOOLEAN_FALSE;
    *self = DDS_StructMember{nullptr, nullptr, 0, DDS_TYPECODE_NOT_BITFIELD, 0, DDS_TYPECODE_MEMBER_ID_INVALID, 0};
    return DDS_BOOLEAN_TRUE;
}
// Releases the name only. The type pointer is left alone because the record merely borrows it.
void DDS_StructMember_finalize(DDS_StructMember *self) {
    if (self == nullptr) return;
    DDS_String_free(self->name);
    // Clearing the pointer lets the record be finalized again, or used as a copy destination,
    // without a second free of the same string.
    self->name = nullptr;
}
// False means either a null argument or a failed name duplication; dst is unchanged in both cases.
DDS_Boolean DDS_StructMember_copy(DDS_StructMember *dst, const DDS_StructMember *src) {
    return dst != nullptr && src != nullptr && copyNamed(dst, src) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Follows the same rules as the struct member version, with public visibility as an additional
// default. The initializer is positional, so its values must stay in the field order of the
// record.
DDS_Boolean DDS_ValueMember_initialize(DDS_ValueMember *self) {
    if (self == nullptr) return DDS_BOOLEAN_FALSE;
    *self = DDS_ValueMember{
        nullptr, nullptr, 0, DDS_TYPECODE_NOT_BITFIELD, 0, DDS_PUBLIC_MEMBER, DDS_TYPECODE_MEMBER_ID_INVALID, 0};
    return DDS_BOOLEAN_TRUE;
}
void DDS_ValueMember_finalize(DDS_ValueMember *self) {
    if (self == nullptr) return;
    DDS_String_free(self->name);
    self->name = nullptr;
}
// The name is deep-copied through copyNamed, while the remaining fields, visibility included, come
// over by plain assignment.
DDS_Boolean DDS_ValueMember_copy(DDS_ValueMember *dst, const DDS_ValueMember *src) {
    return dst != nullptr && src != nullptr && copyNamed(dst, src) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Starts with no name and a value of 0. As with the other records, an existing name is overwritten
// and not freed.
DDS_Boolean DDS_EnumMember_initialize(DDS_EnumMember *self) {
    if (self == nullptr) return DDS_BOOLEAN_FALSE;
    *self = DDS_EnumMember{nullptr, 0};
    return DDS_BOOLEAN_TRUE;
}
void DDS_EnumMember_finalize(DDS_EnumMember *self) {
    if (self == nullptr) return;
    DDS_String_free(self->name);
    self->name = nullptr;
}
DDS_Boolean DDS_EnumMember_copy(DDS_EnumMember *dst, const DDS_EnumMember *src) {
    return dst != nullptr && src != nullptr && copyNamed(dst, src) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Set field by field, since the embedded label sequence needs its own initializer. The result of
// that call becomes the result of the whole function.
DDS_Boolean DDS_UnionMember_initialize(DDS_UnionMember *self) {
    if (self == nullptr) return DDS_BOOLEAN_FALSE;
    self->name = nullptr;
    self->is_pointer = 0;
    self->type = nullptr;
    return DDS_LongSeq_initialize(&self->labels);
}
// A union member owns two things, its name and its label sequence, and both are released here. The
// type is borrowed and stays untouched.
void DDS_UnionMember_finalize(DDS_UnionMember *self) {
    if (self == nullptr) return;
    DDS_String_free(self->name);
    self->name = nullptr;
    DDS_LongSeq_finalize(&self->labels);
}
// Does not use copyNamed: a whole-record assignment would also copy the internals of the label
// sequence, leaving two records claiming one label buffer. The labels therefore go through the
// sequence copy and the other fields are set one at a time.
DDS_Boolean DDS_UnionMember_copy(DDS_UnionMember *dst, const DDS_UnionMember *src) {
    if (dst == nullptr || src == nullptr) return DDS_BOOLEAN_FALSE;
    if (DDS_LongSeq_copy(&dst->labels, &src->labels) == nullptr) return DDS_BOOLEAN_FALSE;
    char *name = src->name == nullptr ? nullptr : DDS_String_dup(src->name);
    if (src->name != nullptr && name == nullptr) return DDS_BOOLEAN_FALSE;
    // The old name is dropped only once its replacement exists, so a failed duplication leaves the
    // previous name in place.
    DDS_String_free(dst->name);
    dst->name = name;
    dst->is_pointer = src->is_pointer;
    // Shares the pointer, so the type must outlive both records.
    dst->type = src->type;
    return DDS_BOOLEAN_TRUE;
}

}  // extern "C"

namespace {
// Ties the record's three lifecycle functions to the sequence template, so that elements in a
// sequence follow the same ownership rules as single records. A new owned field has to be handled
// in all three functions.
struct StructMemberTraits : qolv::seq::StructTraits<DDS_StructMember, DDS_StructMember_initialize,
                                                    DDS_StructMember_finalize, DDS_StructMember_copy> {
    static constexpr const char *typeName = "DDS_StructMember";
};
struct ValueMemberTraits : qolv::seq::StructTraits<DDS_ValueMember, DDS_ValueMember_initialize,
                                                   DDS_ValueMember_finalize, DDS_ValueMember_copy> {
    static constexpr const char *typeName = "DDS_ValueMember";
};
// Element copies go through DDS_UnionMember_copy, so each copied element gets its own name and its
// own labels.
struct UnionMemberTraits : qolv::seq::StructTraits<DDS_UnionMember, DDS_UnionMember_initialize,
                                                   DDS_UnionMember_finalize, DDS_UnionMember_copy> {
    static constexpr const char *typeName = "DDS_UnionMember";
};
struct EnumMemberTraits
    : qolv::seq::StructTraits<DDS_EnumMember, DDS_EnumMember_initialize, DDS_EnumMember_finalize, DDS_EnumMember_copy> {
    static constexpr const char *typeName = "DDS_EnumMember";
};
}  // namespace

// These definitions use the traits above and must follow them. The DDSTC_ELEMENTS macro below
// relies on the functions named after each sequence type.
DDS_SEQUENCE_DEFINE(DDS_StructMemberSeq, StructMemberTraits)
DDS_SEQUENCE_DEFINE(DDS_ValueMemberSeq, ValueMemberTraits)
DDS_SEQUENCE_DEFINE(DDS_UnionMemberSeq, UnionMemberTraits)
DDS_SEQUENCE_DEFINE(DDS_EnumMemberSeq, EnumMemberTraits)

namespace {

// Builds the three accessor names from the sequence type. DDSTC_ELEMENTS(DDS_LongSeq, labels, n)
// becomes elementsOf(labels, n, DDS_LongSeq_initialize, DDS_LongSeq_get_contiguous_bufferI,
// DDS_LongSeq_get_length). The count argument is bound by reference, so it must be a DDS_Long
// variable.
#define DDSTC_ELEMENTS(SEQ, seq, count) \
    elementsOf(seq, count, SEQ##_initialize, SEQ##_get_contiguous_bufferI, SEQ##_get_length)

// Union cases as label arrays (views into the sequences).
std::vector<DDS_UnionMemberDesc> unionDescs(const DDS_UnionMemberSeq *members) {
    // Produces one descriptor per case in sequence order. Names, labels and types are borrowed, so
    // the result is usable only while the member sequence stays alive and unmodified.
    DDS_Long n = 0;
    const DDS_UnionMember *m = DDSTC_ELEMENTS(DDS_UnionMemberSeq, members, n);
    std::vector<DDS_UnionMemberDesc> descs;
    descs.reserve(static_cast<size_t>(n));
    for (DDS_Long i = 0; i < n; ++i) {
        DDS_Long labels = 0;
        // Each case has its own label count. A case with labels 1 and 2 yields a pointer to them
        // and a count of 2; a case with no labels yields null and 0. A label sequence that was
        // never initialized is initialized here and treated as empty.
        const DDS_Long *l = DDSTC_ELEMENTS(DDS_LongSeq, &m[i].labels, labels);
        descs.push_back(
            DDS_UnionMemberDesc{m[i].name, m[i].is_pointer, l, static_cast<DDS_UnsignedLong>(labels), m[i].type});
    }
    // Returning the vector does not disturb the label pointers, since they refer to the sequences'
    // buffers and not to storage inside the vector.
    return descs;
}

}  // namespace

extern "C" {

DDS_TypeCode *DDS_TypeCodeFactory_create_struct_tc_ex(DDS_TypeCodeFactory *self, const char *name,
                                                      DDS_ExtensibilityKind extensibility,
                                                      const DDS_StructMemberSeq *members, DDS_ExceptionCode_t *ex) {
    // Null, uninitialized and empty member sequences all reach the array form as a null pointer
    // with count 0, so the callee cannot tell them apart.
    DDS_Long n = 0;
    const DDS_StructMember *m = DDSTC_ELEMENTS(DDS_StructMemberSeq, members, n);
    return DDS_TypeCodeFactory_create_struct_tc_arrayI(self, name, extensibility, m, static_cast<DDS_UnsignedLong>(n),
                                                       ex);
}

// Short form that fixes the extensibility to extensible and otherwise behaves like the _ex
// version.
DDS_TypeCode *DDS_TypeCodeFactory_create_struct_tc(DDS_TypeCodeFactory *self, const char *name,
                                                   const DDS_StructMemberSeq *members, DDS_ExceptionCode_t *ex) {
    return DDS_TypeCodeFactory_create_struct_tc_ex(self, name, DDS_EXTENSIBILITY_EXTENSIBLE, members, ex);
}

// Works on a type code supplied by the caller and reports success as a boolean, where the create
// form returns a type code pointer. Member conversion is identical.
DDS_Boolean DDS_TypeCodeFactory_initialize_struct_tcI(DDS_TypeCodeFactory *self, DDS_TypeCode *tc, const char *name,
                                                      DDS_ExtensibilityKind extensibility,
                                                      const DDS_StructMemberSeq *members, DDS_ExceptionCode_t *ex) {
    DDS_Long n = 0;
    const DDS_StructMember *m = DDSTC_ELEMENTS(DDS_StructMemberSeq, members, n);
    return DDS_TypeCodeFactory_initialize_struct_tc_arrayI(self, tc, name, extensibility, m,
                                                           static_cast<DDS_UnsignedLong>(n), ex);
}

// Only the members are converted here. The modifier and concrete base go through unchecked, so any
// validation of them belongs to the array form.
DDS_TypeCode *DDS_TypeCodeFactory_create_value_tc_ex(DDS_TypeCodeFactory *self, const char *name,
                                                     DDS_ExtensibilityKind extensibility,
                                                     DDS_ValueModifier type_modifier, const DDS_TypeCode *concrete_base,
                                                     const DDS_ValueMemberSeq *members, DDS_ExceptionCode_t *ex) {
    DDS_Long n = 0;
    const DDS_ValueMember *m = DDSTC_ELEMENTS(DDS_ValueMemberSeq, members, n);
    return DDS_TypeCodeFactory_create_value_tc_ex_arrayI(self, name, extensibility, type_modifier, concrete_base, m,
                                                         static_cast<DDS_UnsignedLong>(n), ex);
}

// Unlike the struct, union and enum short forms, this one does not go through its _ex sibling. It
// calls a separate array form that takes no extensibility, so a change made in
// DDS_TypeCodeFactory_create_value_tc_ex does not carry over to it.
DDS_TypeCode *DDS_TypeCodeFactory_create_value_tc(DDS_TypeCodeFactory *self, const char *name,
                                                  DDS_ValueModifier type_modifier, const DDS_TypeCode *concrete_base,
                                                  const DDS_ValueMemberSeq *members, DDS_ExceptionCode_t *ex) {
    DDS_Long n = 0;
    const DDS_ValueMember *m = DDSTC_ELEMENTS(DDS_ValueMemberSeq, members, n);
    return DDS_TypeCodeFactory_create_value_tc_arrayI(self, name, type_modifier, concrete_base, m,
                                                      static_cast<DDS_UnsignedLong>(n), ex);
}

// The clone flag is handed on unchanged, and the concrete base is non-const here, in contrast to
// the create forms.
DDS_Boolean DDS_TypeCodeFactory_initialize_value_tcI(DDS_TypeCodeFactory *self, DDS_TypeCode *tc, const char *name,
                                                     DDS_ExtensibilityKind extensibility,
                                                     DDS_ValueModifier type_modifier, DDS_TypeCode *concrete_base,
                                                     const DDS_ValueMemberSeq *members, DDS_Boolean clone,
                                                     DDS_ExceptionCode_t *ex) {
    DDS_Long n = 0;
    const DDS_ValueMember *m = DDSTC_ELEMENTS(DDS_ValueMemberSeq, members, n);
    return DDS_TypeCodeFactory_initialize_value_tc_arrayI(self, tc, name, extensibility, type_modifier, concrete_base,
                                                          m, static_cast<DDS_UnsignedLong>(n), clone, ex);
}

DDS_TypeCode *DDS_TypeCodeFactory_create_union_tc_ex(DDS_TypeCodeFactory *self, const char *name,
                                                     DDS_ExtensibilityKind extensibility,
                                                     const DDS_TypeCode *discriminator_type, DDS_Long default_index,
                                                     const DDS_UnionMemberSeq *members, DDS_ExceptionCode_t *ex) {
    // The descriptor array is a local that is destroyed on return, so it serves only for the
    // duration of the call below. The labels it points to still belong to members.
    std::vector<DDS_UnionMemberDesc> d = unionDescs(members);
    return DDS_TypeCodeFactory_create_union_tc_arrayI(self, name, extensibility, discriminator_type, default_index,
                                                      d.data(), static_cast<DDS_UnsignedLong>(d.size()), ex);
}

DDS_TypeCode *DDS_TypeCodeFactory_create_union_tc(DDS_TypeCodeFactory *self, const char *name,
                                                  const DDS_TypeCode *discriminator_type, DDS_Long default_index,
                                                  const DDS_UnionMemberSeq *members, DDS_ExceptionCode_t *ex) {
    // Delegates to the _ex form, so the conversion into descriptors happens once, there.
    return DDS_TypeCodeFactory_create_union_tc_ex(self, name, DDS_EXTENSIBILITY_EXTENSIBLE, discriminator_type,
                                                  default_index, members, ex);
}

DDS_Boolean DDS_TypeCodeFactory_initialize_union_tcI(DDS_TypeCodeFactory *self, DDS_TypeCode *tc, const char *name,
                                                     DDS_ExtensibilityKind extensibility,
                                                     const DDS_TypeCode *discriminator_type, DDS_Long default_index,
                                                     const DDS_UnionMemberSeq *members, DDS_ExceptionCode_t *ex) {
    // Uses the same temporary descriptors as the create form. For an empty vector, data() may or
    // may not be null, so the size is what says there are no cases.
    std::vector<DDS_UnionMemberDesc> d = unionDescs(members);
    return DDS_TypeCodeFactory_initialize_union_tc_arrayI(self, tc, name, extensibility, discriminator_type,
                                                          default_index, d.data(),
                                                          static_cast<DDS_UnsignedLong>(d.size()), ex);
}

DDS_TypeCode *DDS_TypeCodeFactory_create_enum_tc_ex(DDS_TypeCodeFactory *self, const char *name,
                                                    DDS_ExtensibilityKind extensibility,
                                                    const DDS_EnumMemberSeq *members, DDS_ExceptionCode_t *ex) {
    DDS_Long n = 0;
    const DDS_EnumMember *m = DDSTC_ELEMENTS(DDS_EnumMemberSeq, members, n);
    // The enum array forms are given the signed count directly, unlike the struct, value and union
    // forms, which get it cast to unsigned.
    return DDS_TypeCodeFactory_create_enum_tc_arrayI(self, name, extensibility, m, n, ex);
}

DDS_TypeCode *DDS_TypeCodeFactory_create_enum_tc(DDS_TypeCodeFactory *self, const char *name,
                                                 const DDS_EnumMemberSeq *members, DDS_ExceptionCode_t *ex) {
    return DDS_TypeCodeFactory_create_enum_tc_ex(self, name, DDS_EXTENSIBILITY_EXTENSIBLE, members, ex);
}

DDS_Boolean DDS_TypeCodeFactory_initialize_enum_tcI(DDS_TypeCodeFactory *self, DDS_TypeCode *tc, const char *name,
                                                    DDS_ExtensibilityKind extensibility,
                                                    const DDS_EnumMemberSeq *members, DDS_ExceptionCode_t *ex) {
    DDS_Long n = 0;
    const DDS_EnumMember *m = DDSTC_ELEMENTS(DDS_EnumMemberSeq, members, n);
    return DDS_TypeCodeFactory_initialize_enum_tc_arrayI(self, tc, name, extensibility, m, n, ex);
}

DDS_TypeCode *DDS_TypeCodeFactory_create_array_tc(DDS_TypeCodeFactory *self, const DDS_UnsignedLongSeq *dimensions,
                                                  const DDS_TypeCode *element_type, DDS_ExceptionCode_t *ex) {
    DDS_Long n = 0;
    // Each sequence element is the size of one dimension: a sequence holding 3 and 4 is passed as
    // a pointer to those two values with a count of 2.
    const DDS_UnsignedLong *d = DDSTC_ELEMENTS(DDS_UnsignedLongSeq, dimensions, n);
    return DDS_TypeCodeFactory_create_array_tc_arrayI(self, d, static_cast<DDS_UnsignedLong>(n), element_type, ex);
}

// Takes the element type as non-const together with the clone flag, and passes both on unchanged.
DDS_Boolean DDS_TypeCodeFactory_initialize_array_tcI(DDS_TypeCodeFactory *self, DDS_TypeCode *tc,
                                                     const DDS_UnsignedLongSeq *dimensions, DDS_TypeCode *element_type,
                                                     DDS_Boolean clone, DDS_ExceptionCode_t *ex) {
    DDS_Long n = 0;
    const DDS_UnsignedLong *d = DDSTC_ELEMENTS(DDS_UnsignedLongSeq, dimensions, n);
    return DDS_TypeCodeFactory_initialize_array_tc_arrayI(self, tc, d, static_cast<DDS_UnsignedLong>(n), element_type,
                                                          clone, ex);
}

DDS_Long DDS_TypeCode_add_member_to_union_exI(DDS_TypeCode *tc, const char *name, DDS_Long id,
                                              const DDS_LongSeq *labels, DDS_TypeCode *type, DDS_Boolean is_pointer,
                                              DDS_Boolean copy, DDS_ExceptionCode_t *ex) {
    DDS_Long n = 0;
    const DDS_Long *l = DDSTC_ELEMENTS(DDS_LongSeq, labels, n);
    // The const_cast only fits the callee's parameter type. The pointer refers directly to the
    // caller's label buffer, with no copy in between.
    return DDS_TypeCode_add_member_to_union_labelsI(tc, name, id, const_cast<DDS_Long *>(l),
                                                    static_cast<DDS_UnsignedLong>(n), type, is_pointer, copy, ex);
}

DDS_Long DDS_TypeCode_add_member_to_union(DDS_TypeCode *tc, const char *name, DDS_Long id, const DDS_LongSeq *labels,
                                          const DDS_TypeCode *type, DDS_Boolean is_pointer, DDS_ExceptionCode_t *ex) {
    // Passes copy as true, which suits a type that the caller handed over as const. Callers that
    // need to choose the copy behaviour use the _exI form.
    return DDS_TypeCode_add_member_to_union_exI(tc, name, id, labels, const_cast<DDS_TypeCode *>(type), is_pointer,
                                                DDS_BOOLEAN_TRUE, ex);
}

}  // extern "C"
