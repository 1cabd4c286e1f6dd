/* Whole-type computations: legacy CDR sizes and alignment, keys, and the
 * serialized sample sizes the interpreter reports. */
#ifndef DDS_C_TYPECODE_SUPPORT_H
#define DDS_C_TYPECODE_SUPPORT_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_typecode.h"
#include "dds_c/dds_c_typecode_cache.h"

/* Declares whole-type computations over a DDS_TypeCode in two families that share the type code
   but no other visible state. The legacy calls walk the type and carry the position in the stream
   through current_alignment, so one result can be the starting point of the next. The interpreter
   calls all concern serialized sample sizes; the general one picks maximum or minimum with `what`,
   and narrower ones leave that choice out of their arguments. Size results need two tests before
   use: against 0 for interpreter failure, and against the unbounded constant, 2147482623, which
   lies 1024 below the largest signed 32-bit value. */
DDS_C_BEGIN_DECLS

/* Size reported for an unbounded (or recursive) type. */
#define DDS_TYPECODE_SERIALIZED_SIZE_UNBOUNDED 0x7FFFFBFFu

/* ---- Legacy (version 1) CDR, walking the type through its accessors.
 * Sizes count from current_alignment to the end of the value. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_get_alignment(const DDS_TypeCode *tc);
/* The answer rests on the member's kind and id alone. The serialized length of the member is not
   an argument, so a caller holding a member of unusual length gets no different answer for it. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_member_require_extended_header(DDS_TCKind member_kind, DDS_Long member_id);
/* Padding in front of the value is part of the count, so the result depends on current_alignment:
   a 4-byte long starting at 1 needs 3 bytes of padding and counts as 7, while at 4 it counts as 4.
   Compare the result with DDS_TYPECODE_SERIALIZED_SIZE_UNBOUNDED before allocating from it or
   adding to it. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCodeSupport_get_type_serialized_max_size(const DDS_TypeCode *tc,
                                                                                DDS_Boolean include_encapsulation,
                                                                                DDS_UnsignedShort encapsulation_id,
                                                                                DDS_UnsignedLong current_alignment);
/* Unlike the maximum, this has no include_encapsulation argument, so a caller that wants the
   encapsulation header counted has to account for it separately. The last two arguments are both
   DDS_Boolean, and swapping them compiles without a warning. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCodeSupport_get_type_serialized_min_size(const DDS_TypeCode *tc,
                                                                                DDS_UnsignedShort encapsulation_id,
                                                                                DDS_UnsignedLong current_alignment,
                                                                                DDS_Boolean default_member,
                                                                                DDS_Boolean plain_members);
/* The parameter list, with its `ignored` flag, has the same types in the same order as
   DDS_TypeCodeSupport_get_type_serialized_max_size, so one function pointer type fits both. Keep
   the unused argument, or that match is lost. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCodeSupport_get_serialized_min_size_defaultI(const DDS_TypeCode *tc,
                                                                                    DDS_Boolean ignored,
                                                                                    DDS_UnsignedShort encapsulation_id,
                                                                                    DDS_UnsignedLong current_alignment);
/* Shares its signature with the _defaultI variant, so the compiler cannot catch one used for the
   other. A caller that must choose default_member or plain_members itself needs the five-argument
   function above. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCodeSupport_get_serialized_min_sizeI(const DDS_TypeCode *tc, DDS_Boolean ignored,
                                                                            DDS_UnsignedShort encapsulation_id,
                                                                            DDS_UnsignedLong current_alignment);
/* Measures from current_alignment like the other legacy sizes, so a key that follows other data
   must be given its real offset for the padding to come out right. A key can hold unbounded
   members too, so test for the unbounded constant here as well. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_get_type_serialized_key_max_size(const DDS_TypeCode *tc,
                                                                             DDS_UnsignedShort encapsulation_id,
                                                                             DDS_UnsignedLong current_alignment);
/* There is no exception argument, so a caller has no separate channel that tells a failure from a
   plain FALSE. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_is_type_keyed(const DDS_TypeCode *tc);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_is_type_raw(const DDS_TypeCode *tc);
/* FALSE alone is not a full answer here, because a failure is reported through ex; look at ex
   before relying on the result. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_has_mutable_aggregation_type(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
/* A count of 0 can also belong to a type without members, so ex is what tells an empty type from a
   failed call. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_total_member_count(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
/* Goes from an ordinal to text: the argument is the number and the result is a string, despite the
   word value in the name. The string is const, so callers must not write to it. */
DDS_DLLEXPORT const char *DDS_TypeCode_lookup_enum_value(const DDS_TypeCode *tc, DDS_Long ordinal,
                                                         DDS_ExceptionCode_t *ex);
/* Any DDS_Long can be a legitimate discriminator, 0 and negative values included, so failure shows
   only in ex. For a value to select the default member it must match no case label: with labels 0
   and 1, 2 would do and 0 would not. */
DDS_DLLEXPORT DDS_Long DDS_TypeCode_select_default_discriminator(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);

/* ---- Serialized sample sizes through the interpreter.
 * what: 16 maximum, 32 minimum.  0 means failure. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_get_cdr_serialized_sample_sizes(
    const DDS_TypeCode *tc, DDS_UnsignedLong what, DDS_Boolean key_only, DDS_Boolean include_encapsulation,
    DDS_UnsignedShort encapsulation_id, DDS_UnsignedLong current_alignment,
    struct DDS_TypeCodeFactoryTypeCodeProgramsData *programs);
/* Takes an encapsulation id, not a representation id, and no exception argument, so the return
   value is the only sign of trouble. Its signature equals that of the legacy maximum, so either
   can stand behind the same function pointer. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_get_cdr_serialized_sample_max_sizeI(const DDS_TypeCode *tc,
                                                                                DDS_Boolean include_encapsulation,
                                                                                DDS_UnsignedShort encapsulation_id,
                                                                                DDS_UnsignedLong current_alignment);
/* Same argument list as the maximum above, so exchanging the two compiles silently; a buffer sized
   from the minimum would be too small for larger samples. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_get_cdr_serialized_sample_min_sizeI(const DDS_TypeCode *tc,
                                                                                DDS_Boolean include_encapsulation,
                                                                                DDS_UnsignedShort encapsulation_id,
                                                                                DDS_UnsignedLong current_alignment);
/* Has no encapsulation id or alignment argument, since the bound is to cover every representation.
   These differ in padding: an octet followed by a double takes 1 + 7 + 8 = 16 bytes where doubles
   align to 8, but 1 + 3 + 8 = 12 where alignment stops at 4, so a common upper bound must be at
   least 16. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_get_cdr_serialized_sample_max_size_all_representationI(
    const DDS_TypeCode *tc, DDS_Boolean include_encapsulation);
/* The counterpart for the lower bound: in the octet and double example, a minimum valid for both
   layouts can be no more than 12. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_get_cdr_serialized_sample_min_size_all_representation(
    const DDS_TypeCode *tc, DDS_Boolean include_encapsulation);
/* representation_id and encapsulation_id are different numberings, and C converts between their
   integer types silently, so do not pass one for the other. There is no alignment or encapsulation
   flag either; callers that need to place a sample at an offset must use the lower-level function
   with those arguments. Failures can be reported through ex. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_get_cdr_serialized_sample_sizes_w_checks(const DDS_TypeCode *tc,
                                                                                     DDS_Long representation_id,
                                                                                     DDS_UnsignedLong what,
                                                                                     DDS_Boolean key_only,
                                                                                     DDS_ExceptionCode_t *ex);
/* Has the same parameters and result type as DDS_TypeCode_get_cdr_serialized_sample_max_size, so
   callers can switch between the two names without touching their arguments. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_cdr_serialized_sample_max_size(const DDS_TypeCode *tc,
                                                                           DDS_Long representation_id,
                                                                           DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_get_cdr_serialized_sample_max_size(const DDS_TypeCode *tc,
                                                                               DDS_Long representation_id,
                                                                               DDS_ExceptionCode_t *ex);
/* A minimum is a lower bound only and says nothing about the room a given sample needs; use the
   maximum for buffers, after testing it for the unbounded constant. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_cdr_serialized_sample_min_size(const DDS_TypeCode *tc,
                                                                           DDS_Long representation_id,
                                                                           DDS_ExceptionCode_t *ex);
/* Covers the key alone, so it must not size a buffer for a whole sample. No key minimum is
   declared beside it; that combination is expressed with `what` 32 and key_only TRUE in the
   general function. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_cdr_serialized_sample_key_max_size(const DDS_TypeCode *tc,
                                                                               DDS_Long representation_id,
                                                                               DDS_ExceptionCode_t *ex);

DDS_C_END_DECLS

#endif
