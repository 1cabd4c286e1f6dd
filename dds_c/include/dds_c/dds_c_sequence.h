/* The generic sequence: one record layout and one operation set, declared
 * per element type by DDS_SEQUENCE_DECLARE.  The operations are written
 * once (dds_c/src/infrastructure/sequence_impl.h) and instantiated for
 * every element type. */
#ifndef DDS_C_SEQUENCE_H
#define DDS_C_SEQUENCE_H

#include <stddef.h>
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_allocation.h"

/* Generates typed sequence containers for C by macro: an element type and a sequence name expand
   into a record and a family of functions whose names start with that name. The record carries two
   buffer fields, which match the two loan operations: loan_contiguous takes a block of elements,
   loan_discontiguous an array of element pointers. A loan is ended with unloan, and the owned flag
   records whether the buffer belongs to the sequence. Equality and memory manager support are
   separate macros, so an instance has them only where they are added. The second half expands the
   macros for plain values, strings and identifiers. */
DDS_C_BEGIN_DECLS

/* Value of initialized_marker in an initialized record; any other value
 * makes the first operation initialize the record. */
#define DDS_SEQUENCE_INIT_MARKER              0x7344u
#define DDS_SEQUENCE_ABSOLUTE_MAXIMUM_DEFAULT 0x7fffffffu

/* The inline memory manager of the core, from which the *_w_memory_manager
 * forms take their buffers. */
struct REDAInlineMemory;

/* Static initializer of an empty owned sequence of any instance. */
#define DDS_SEQUENCE_INITIALIZER                                                    \
    {                                                                               \
        NULL, NULL, NULL, NULL, 0u, 0u, DDS_SEQUENCE_INIT_MARKER, 1u, {1u, 0u, 1u}, \
            DDS_SEQUENCE_ABSOLUTE_MAXIMUM_DEFAULT, {                                \
            1u, 1u                                                                  \
        }                                                                           \
    }

/* The record of a sequence of T. */
#define DDS_SEQUENCE_STRUCT(SEQ, T)                               \
    typedef T SEQ##_Element;                                      \
    typedef struct SEQ {                                          \
        T *contiguous_buffer;                                     \
        T **discontiguous_buffer;                                 \
        void *read_token1;                                        \
        void *read_token2;                                        \
        DDS_UnsignedLong maximum;                                 \
        DDS_UnsignedLong length;                                  \
        DDS_UnsignedLong initialized_marker;                      \
        DDS_Boolean owned;                                        \
        DDS_TypeAllocationParams_t element_allocation_params;     \
        DDS_UnsignedLong absolute_maximum;                        \
        DDS_TypeDeallocationParams_t element_deallocation_params; \
    } SEQ

/* The operations every instance has. */
#define DDS_SEQUENCE_DECLARE_OPERATIONS(SEQ, T)                                                                       \
    DDS_DLLEXPORT DDS_Boolean SEQ##_initialize(SEQ *self);                                                            \
    DDS_DLLEXPORT DDS_Boolean SEQ##_finalize(SEQ *self);                                                              \
    DDS_DLLEXPORT DDS_Long SEQ##_get_maximum(const SEQ *self);                                                        \
    DDS_DLLEXPORT DDS_Boolean SEQ##_set_maximum(SEQ *self, DDS_Long new_max);                                         \
    DDS_DLLEXPORT DDS_Boolean SEQ##_set_absolute_maximum(SEQ *self, DDS_Long new_max);                                \
    DDS_DLLEXPORT DDS_Long SEQ##_get_length(const SEQ *self);                                                         \
    DDS_DLLEXPORT DDS_Boolean SEQ##_set_length(SEQ *self, DDS_Long new_length);                                       \
    DDS_DLLEXPORT DDS_Boolean SEQ##_ensure_length(SEQ *self, DDS_Long length, DDS_Long max);                          \
    DDS_DLLEXPORT T SEQ##_get(const SEQ *self, DDS_Long i);                                                           \
    DDS_DLLEXPORT T *SEQ##_get_reference(const SEQ *self, DDS_Long i);                                                \
    DDS_DLLEXPORT DDS_Boolean SEQ##_has_ownership(const SEQ *self);                                                   \
    DDS_DLLEXPORT SEQ *SEQ##_copy(SEQ *self, const SEQ *src);                                                         \
    DDS_DLLEXPORT DDS_Boolean SEQ##_copy_no_alloc(SEQ *self, const SEQ *src);                                         \
    DDS_DLLEXPORT DDS_Boolean SEQ##_copy_no_allocI(SEQ *self, const SEQ *src);                                        \
    DDS_DLLEXPORT DDS_Boolean SEQ##_from_array(SEQ *self, const SEQ##_Element array[], DDS_Long length);              \
    DDS_DLLEXPORT DDS_Boolean SEQ##_to_array(const SEQ *self, T array[], DDS_Long length);                            \
    DDS_DLLEXPORT DDS_Boolean SEQ##_loan_contiguous(SEQ *self, T *buffer, DDS_Long new_length, DDS_Long new_max);     \
    DDS_DLLEXPORT DDS_Boolean SEQ##_loan_discontiguous(SEQ *self, T **buffer, DDS_Long new_length, DDS_Long new_max); \
    DDS_DLLEXPORT DDS_Boolean SEQ##_unloan(SEQ *self);                                                                \
    DDS_DLLEXPORT T *SEQ##_get_contiguous_buffer(const SEQ *self);                                                    \
    DDS_DLLEXPORT T *SEQ##_get_contiguous_bufferI(const SEQ *self);                                                   \
    DDS_DLLEXPORT T **SEQ##_get_discontiguous_buffer(const SEQ *self);                                                \
    DDS_DLLEXPORT T **SEQ##_get_discontiguous_bufferI(const SEQ *self);                                               \
    DDS_DLLEXPORT void SEQ##_get_read_tokenI(const SEQ *self, void **token1, void **token2);                          \
    DDS_DLLEXPORT void SEQ##_set_read_tokenI(SEQ *self, void *token1, void *token2);                                  \
    DDS_DLLEXPORT DDS_Boolean SEQ##_get_element_pointers_allocation(const SEQ *self);                                 \
    DDS_DLLEXPORT DDS_Boolean SEQ##_set_element_pointers_allocation(SEQ *self, DDS_Boolean allocate_pointers);        \
    DDS_DLLEXPORT void SEQ##_get_element_allocation_params(const SEQ *self, DDS_TypeAllocationParams_t *params);      \
    DDS_DLLEXPORT DDS_Boolean SEQ##_set_element_allocation_params(SEQ *self,                                          \
                                                                  const DDS_TypeAllocationParams_t *params);          \
    DDS_DLLEXPORT void SEQ##_get_element_deallocation_params(const SEQ *self, DDS_TypeDeallocationParams_t *params);  \
    DDS_DLLEXPORT DDS_Boolean SEQ##_set_element_deallocation_params(SEQ *self,                                        \
                                                                    const DDS_TypeDeallocationParams_t *params);      \
    DDS_DLLEXPORT void SEQ##_delete_bufferI(SEQ *self, T *buffer, DDS_UnsignedLong count,                             \
                                            DDS_Boolean from_memory_manager)

/* Element equality, in the instances that compare. */
#define DDS_SEQUENCE_DECLARE_EQUALS(SEQ) DDS_DLLEXPORT DDS_Boolean SEQ##_equals(const SEQ *left, const SEQ *right)

/* Buffers from a memory manager, in the primitive and string instances. */
#define DDS_SEQUENCE_DECLARE_MEMORY_MANAGER(SEQ)                                                                      \
    DDS_DLLEXPORT DDS_Boolean SEQ##_new_buffer_and_loan_w_memory_manager(SEQ *self, struct REDAInlineMemory *manager, \
                                                                         DDS_Long new_max);                           \
    DDS_DLLEXPORT SEQ *SEQ##_copy_w_memory_manager(SEQ *self, struct REDAInlineMemory *manager, const SEQ *src);      \
    DDS_DLLEXPORT DDS_Boolean SEQ##_unloan_and_finalize_w_memory_manager(SEQ *self)

/* A sequence type of T with its operations. */
#define DDS_SEQUENCE_DECLARE(SEQ, T) \
    DDS_SEQUENCE_STRUCT(SEQ, T);     \
    DDS_SEQUENCE_DECLARE_OPERATIONS(SEQ, T)

/* ---- Equality of the primitive element types -----------------------------
 * True when both pointers are null or both values are equal. */
DDS_DLLEXPORT DDS_Boolean DDS_Octet_equals(const DDS_Octet *a, const DDS_Octet *b);
/* The operands are pointers so that null can take part: two nulls are equal, and two pointers to
   separate octets that both hold 7 are equal too, because the values count and not the addresses. */
DDS_DLLEXPORT DDS_Boolean DDS_UInt8_equals(const DDS_UInt8 *a, const DDS_UInt8 *b);
DDS_DLLEXPORT DDS_Boolean DDS_Int8_equals(const DDS_Int8 *a, const DDS_Int8 *b);
DDS_DLLEXPORT DDS_Boolean DDS_Boolean_equals(const DDS_Boolean *a, const DDS_Boolean *b);
DDS_DLLEXPORT DDS_Boolean DDS_Short_equals(const DDS_Short *a, const DDS_Short *b);
/* Compares one wide character, not a string. Given pointers to the starts of two wide strings, it
   would say nothing about the characters after the first. */
DDS_DLLEXPORT DDS_Boolean DDS_Wchar_equals(const DDS_Wchar *a, const DDS_Wchar *b);
/* With this one, the element types that have an equality function here are the same seven whose
   sequences get an _equals below. Keep the two lists in step when adding a type. */
DDS_DLLEXPORT DDS_Boolean DDS_Long_equals(const DDS_Long *a, const DDS_Long *b);

/* ---- Sequences of plain values -------------------------------------------- */
#define DDS_PRIMITIVE_SEQUENCE_DECLARE(SEQ, T) \
    DDS_SEQUENCE_DECLARE(SEQ, T);              \
    DDS_SEQUENCE_DECLARE_MEMORY_MANAGER(SEQ)

/* The name is pasted in front of each operation, so this line yields the record DDS_BooleanSeq,
   the typedef DDS_BooleanSeq_Element and functions such as DDS_BooleanSeq_get_length. The macros
   leave off their last semicolon, which the use supplies. Expand a name only once, since a second
   expansion would define the same struct again. */
DDS_PRIMITIVE_SEQUENCE_DECLARE(DDS_BooleanSeq, DDS_Boolean);
DDS_PRIMITIVE_SEQUENCE_DECLARE(DDS_CharSeq, DDS_Char);
/* Holds separate wide characters. A list of wide strings is DDS_WstringSeq further down, whose
   elements are pointers. */
DDS_PRIMITIVE_SEQUENCE_DECLARE(DDS_WcharSeq, DDS_Wchar);
/* DDS_OctetSeq_to_presentation_sequenceI hands out a view of this sequence's buffer without
   copying, so an operation that replaces or releases the buffer, such as growing the maximum or
   finalizing, must wait until the view is no longer used. */
DDS_PRIMITIVE_SEQUENCE_DECLARE(DDS_OctetSeq, DDS_Octet);
/* A struct type of its own, not an alias of DDS_OctetSeq, even though both hold 8-bit values. A
   pointer to one is not accepted for the other, which is why operations such as printing exist
   once per type. */
DDS_PRIMITIVE_SEQUENCE_DECLARE(DDS_UInt8Seq, DDS_UInt8);
DDS_PRIMITIVE_SEQUENCE_DECLARE(DDS_Int8Seq, DDS_Int8);
DDS_PRIMITIVE_SEQUENCE_DECLARE(DDS_ShortSeq, DDS_Short);
DDS_PRIMITIVE_SEQUENCE_DECLARE(DDS_UnsignedShortSeq, DDS_UnsignedShort);
/* Lengths, maximums and indices pass through the operations as DDS_Long, although the record
   stores the counts unsigned. The default absolute maximum, 0x7fffffff (2147483647), is the
   largest DDS_Long, so a count within it comes back from get_length without turning negative. */
DDS_PRIMITIVE_SEQUENCE_DECLARE(DDS_LongSeq, DDS_Long);
DDS_PRIMITIVE_SEQUENCE_DECLARE(DDS_UnsignedLongSeq, DDS_UnsignedLong);
DDS_PRIMITIVE_SEQUENCE_DECLARE(DDS_LongLongSeq, DDS_LongLong);
DDS_PRIMITIVE_SEQUENCE_DECLARE(DDS_UnsignedLongLongSeq, DDS_UnsignedLongLong);
/* No _equals is declared for this instance, so a caller that compares float sequences does it
   element by element and must choose how to treat NaN, which is unequal even to itself. */
DDS_PRIMITIVE_SEQUENCE_DECLARE(DDS_FloatSeq, DDS_Float);
DDS_PRIMITIVE_SEQUENCE_DECLARE(DDS_DoubleSeq, DDS_Double);
DDS_PRIMITIVE_SEQUENCE_DECLARE(DDS_LongDoubleSeq, DDS_LongDouble);

/* These lines must follow the sequence declarations above, because the prototypes name the record
   type. The argument is the sequence name alone, and the function takes two const records, so
   neither side is changed. */
DDS_SEQUENCE_DECLARE_EQUALS(DDS_BooleanSeq);
DDS_SEQUENCE_DECLARE_EQUALS(DDS_WcharSeq);
DDS_SEQUENCE_DECLARE_EQUALS(DDS_OctetSeq);
DDS_SEQUENCE_DECLARE_EQUALS(DDS_UInt8Seq);
DDS_SEQUENCE_DECLARE_EQUALS(DDS_Int8Seq);
DDS_SEQUENCE_DECLARE_EQUALS(DDS_ShortSeq);
DDS_SEQUENCE_DECLARE_EQUALS(DDS_LongSeq);

/* ---- Sequences of strings --------------------------------------------------
 * Elements are strings of the core heap (DDS_String_* and DDS_Wstring_*),
 * or null. */
DDS_PRIMITIVE_SEQUENCE_DECLARE(DDS_StringSeq, char *);
/* Here T is char *, so get returns a char * and get_reference a char **, the address of the slot.
   Since an element may be null, check it before using it as a string. */
DDS_SEQUENCE_DECLARE_EQUALS(DDS_StringSeq);
/* The _Element typedef matters for pointer elements. In from_array, const DDS_WstringSeq_Element
   array[] makes the pointers const; writing const T array[] would paste to const DDS_Wchar
   *array[] and make the characters const instead, a different parameter type. */
DDS_PRIMITIVE_SEQUENCE_DECLARE(DDS_WstringSeq, DDS_Wchar *);

/* An empty owned string sequence, for static initialization. */
extern DDS_DLLEXPORT const DDS_StringSeq DDS_STRING_SEQUENCE_EMPTY;

/* Identifiers and enumerations. */
typedef DDS_UnsignedShort DDS_EncapsulationId_t;
/* Signed, unlike DDS_EncapsulationId_t. The bits 0xffff read as 65535 in an encapsulation
   identifier but as -1 here, so a comparison with 0xffffu that works for one type fails for the
   other after promotion to int. */
typedef DDS_Short DDS_DataRepresentationId_t;
typedef DDS_UnsignedLong DDS_Bound;

/* Uses the general macro and not the primitive one, so the *_w_memory_manager operations do not
   exist for the three identifier sequences. */
DDS_SEQUENCE_DECLARE(DDS_EncapsulationIdSeq, DDS_EncapsulationId_t);
DDS_SEQUENCE_DECLARE(DDS_DataRepresentationIdSeq, DDS_DataRepresentationId_t);
/* DDS_ShortSeq_equals cannot stand in for this, although the elements are DDS_Short in both: the
   two sequences are different struct types. */
DDS_SEQUENCE_DECLARE_EQUALS(DDS_DataRepresentationIdSeq);
/* DDS_Bound is only another name for DDS_UnsignedLong, so single values mix freely, but a
   DDS_BoundSeq cannot be passed as a DDS_UnsignedLongSeq. It has no _equals. */
DDS_SEQUENCE_DECLARE(DDS_BoundSeq, DDS_Bound);

DDS_C_END_DECLS

#endif
