// Serialized sample sizes of a type for a data representation, computed
// by the interpreter with programs from the factory's cache.
#include <algorithm>

#include "dds_c/dds_c_typecode_support.h"
#include "typecode/typecode_private.h"

#define SUBMODULE DDS_SUBMODULE_MASK_TYPECODE

namespace {

// These two values are separate bits, so one number can request both programs, as in 16 | 32 = 48.
// The same values act as the `what` selector and as the mask of program kinds.
constexpr DDS_UnsignedLong kMax = 16;
constexpr DDS_UnsignedLong kMin = 32;
constexpr DDS_Long kXcdr = 0;
constexpr DDS_Long kXcdr2 = 2;
// Asks the checked entry point to choose between the other two ids from the type's flags and
// allowed mask. It is replaced before any size is computed.
constexpr DDS_Long kAuto = -1;

uint32_t complianceMask() { return ZUVXCdrInterpreter_getComplianceMaskInForce(); }

// A type without annotations gets the default mask, so the checks further down don't need a
// separate case for it.
DDS_UnsignedLong allowedMask(const DDS_TypeCode *tc) {
    const ZUVXCdrTypeCodeAnnotations *a = ZUVCdrTypeCode_get_annotations(tc);
    return a ? a->allowed_data_representation_mask : ZUV_CDR_DATA_REPRESENTATION_MASK_DEFAULT;
}

}  // namespace

extern "C" {

// Resolves the kind first, then reads a primitive's size from a table or runs interpreter programs
// for everything else. A result of 0 means that a step failed, and the unbounded constant means
// that a maximum overflowed.
DDS_UnsignedLong DDS_TypeCode_get_cdr_serialized_sample_sizes(
    const DDS_TypeCode *tc, DDS_UnsignedLong what, DDS_Boolean key_only, DDS_Boolean include_encapsulation,
    DDS_UnsignedShort encapsulation_id, DDS_UnsignedLong current_alignment,
    struct DDS_TypeCodeFactoryTypeCodeProgramsData *programs) {
    const char *const method = "DDS_TypeCode_get_cdr_serialized_sample_sizes";
    DDS_TypeCodeFactory *factory = DDS_TypeCodeFactory_get_instance();
    if (factory == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "type code factory");
        return 0;
    }
    DDS_ExceptionCode_t ex;
    DDS_TypeCode *copy = nullptr;
    const DDS_TypeCode *sized = tc;
    // A type code held in stream form is cloned, and all later work uses `sized`. Once the clone
    // exists, failures leave `result` at 0 and fall through instead of returning, so that the
    // delete at the end is reached.
    if (tc != nullptr && ddstc::isStream(tc)) {
        copy = DDS_TypeCodeFactory_clone_tc_optimizedI(factory, tc, DDS_BOOLEAN_TRUE, &ex);
        if (copy == nullptr) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, "typecode");
            return 0;
        }
        sized = copy;
    }
    DDS_UnsignedLong result = 0;
    DDS_TCKind kind = DDS_TypeCode_resolve_alias_kind(sized, &ex);
    if (ex != DDS_EXCEPTION_CODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "typecode kind");
    } else if (DDS_TCKind_is_primitive(kind)) {
        // Ids below 4 use the first row of the table and higher ids the second, so id 1 reads row
        // 0 and id 7 reads row 1. The index is the kind after alias resolution, so an alias of a
        // primitive lands here too.
        result = ZUVXCdr_TCKind_g_primitiveCdrSizes[encapsulation_id < 4 ? 0 : 1][kind];
    } else {
        // The interpreter sizes any kind at the top level, so strings,
        // sequences and arrays need no wrapper struct.
        DDS_UnsignedLong kinds = (what == kMin && encapsulation_id < 4) ? (kMax | kMin) : what;
        DDS_TypeCodeFactoryTypeCodeProgramsData *entry = programs;
        bool owned = false;
        // The caller's programs are used only if they hold every requested kind. Otherwise an
        // entry is asserted in the factory's global list, and `owned` records that this call has
        // to give it back.
        if (entry == nullptr || (entry->programs.kinds & kinds) != kinds) {
            entry = DDS_TypeCodeFactory_assert_programs_in_global_list(
                factory, sized, &DDS_TYPE_PLUGIN_PROGRAM_PROPERTY_DEFAULT, kinds);
            owned = entry != nullptr;
        }
        if (entry == nullptr) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_ASSERT_FAILURE_s, "program");
        } else {
            // The endpoint is zeroed, and just its programs and settings are filled in. It points
            // into `entry`, so the entry must stay in the list until the size has been computed.
            ZUVXCdrInterpreterEndpointData ep{};
            ep.programs = &entry->programs;
            ZUVXCdrInterpreter_settingsFromComplianceMask(complianceMask(), ep.settings);
            // The minimum path doesn't look at `key_only`; that flag picks between the key and the
            // whole sample for maximums.
            if (what == kMin) {
                result = PRESTypePlugin_interpretedGetSerializedSampleMinSize(&ep, include_encapsulation,
                                                                              encapsulation_id, current_alignment);
            } else {
                ZUVBoolean overflow = 0;
                result = key_only ? PRESTypePlugin_interpretedGetSerializedKeyMaxSize(
                                        &ep, &overflow, include_encapsulation, encapsulation_id, current_alignment)
                                  : PRESTypePlugin_interpretedGetSerializedSampleMaxSize(
                                        &ep, &overflow, include_encapsulation, encapsulation_id, current_alignment);
                // The overflow flag stays inside this function, so callers recognise an unbounded
                // type by the returned value.
                if (overflow) result = DDS_TYPECODE_SERIALIZED_SIZE_UNBOUNDED;
            }
            // Balances the assert above. Programs supplied by the caller are left alone.
            if (owned) DDS_TypeCodeFactory_remove_programs_from_global_list(factory, entry);
        }
    }
    // The programs may have been asserted for this clone, so the clone is deleted only after the
    // entry has been given back.
    if (copy != nullptr) DDS_TypeCodeFactory_delete_tc(factory, copy, &ex);
    return result;
}

DDS_UnsignedLong DDS_TypeCode_get_cdr_serialized_sample_max_sizeI(const DDS_TypeCode *tc, DDS_Boolean encap,
                                                                  DDS_UnsignedShort id, DDS_UnsignedLong align) {
    return DDS_TypeCode_get_cdr_serialized_sample_sizes(tc, kMax, DDS_BOOLEAN_FALSE, encap, id, align, nullptr);
}

DDS_UnsignedLong DDS_TypeCode_get_cdr_serialized_sample_min_sizeI(const DDS_TypeCode *tc, DDS_Boolean encap,
                                                                  DDS_UnsignedShort id, DDS_UnsignedLong align) {
    return DDS_TypeCode_get_cdr_serialized_sample_sizes(tc, kMin, DDS_BOOLEAN_FALSE, encap, id, align, nullptr);
}

// Compares the sizes for ids 1 and 7, the ones the checked function uses for its two
// representations, both from alignment 0. If one of the calls fails, its 0 loses to the other
// size.
DDS_UnsignedLong DDS_TypeCode_get_cdr_serialized_sample_max_size_all_representationI(const DDS_TypeCode *tc,
                                                                                     DDS_Boolean encap) {
    return std::max(DDS_TypeCode_get_cdr_serialized_sample_max_sizeI(tc, encap, 1, 0),
                    DDS_TypeCode_get_cdr_serialized_sample_max_sizeI(tc, encap, 7, 0));
}

// Here a failed call does show in the result, because its 0 wins the comparison.
DDS_UnsignedLong DDS_TypeCode_get_cdr_serialized_sample_min_size_all_representation(const DDS_TypeCode *tc,
                                                                                    DDS_Boolean encap) {
    return std::min(DDS_TypeCode_get_cdr_serialized_sample_min_sizeI(tc, encap, 1, 0),
                    DDS_TypeCode_get_cdr_serialized_sample_min_sizeI(tc, encap, 7, 0));
}

// Tests the type, its kind, the representation id and the allowed mask, in that order, before
// doing any sizing. Each rejection returns 0 and sets its own exception code, where the unchecked
// function has no such output.
DDS_UnsignedLong DDS_TypeCode_get_cdr_serialized_sample_sizes_w_checks(const DDS_TypeCode *tc,
                                                                       DDS_Long representation_id,
                                                                       DDS_UnsignedLong what, DDS_Boolean key_only,
                                                                       DDS_ExceptionCode_t *ex) {
    const char *const method = "DDS_TypeCode_get_cdr_serialized_sample_sizes_w_checks";
    ddstc::setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (tc == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
        ddstc::setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return 0;
    }
    DDS_ExceptionCode_t e;
    DDS_TCKind kind = DDS_TypeCode_kind(tc, &e);
    if (e != DDS_EXCEPTION_CODE_OK) {
        ddstc::setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return 0;
    }
    if (!ddstc::isAggregated(kind)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_PRECONDITION_NOT_MET_s, "type kind must be aggregation");
        ddstc::setEx(ex, DDS_EXCEPTION_CODE_BAD_KIND);
        return 0;
    }
    if (representation_id != kXcdr && representation_id != kXcdr2 && representation_id != kAuto) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "representation_id");
        ddstc::setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return 0;
    }
    DDS_UnsignedLong mask = allowedMask(tc);
    // With automatic choice it is enough that one of the two CDR bits is set; an explicit id needs
    // its own bit.
    bool allowed = representation_id == kXcdr ? (mask & ZUV_CDR_DATA_REPRESENTATION_XCDR_BIT) != 0
                   : representation_id == kXcdr2
                       ? (mask & ZUV_CDR_DATA_REPRESENTATION_XCDR2_BIT) != 0
                       : (mask & (ZUV_CDR_DATA_REPRESENTATION_XCDR_BIT | ZUV_CDR_DATA_REPRESENTATION_XCDR2_BIT)) != 0;
    if (mask == ZUV_CDR_DATA_REPRESENTATION_XML_BIT || !allowed) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s,
                         "representation_id: mismatch between allowed and requested representations");
        ddstc::setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return 0;
    }
    // XCDR2 is chosen for flat data, or when it is the sole allowed representation. A type that
    // allows both and isn't flat gets XCDR. The flat flag is read directly from the `kind` field,
    // so it counts only for a type that isn't in stream form.
    if (representation_id == kAuto) {
        bool flat = (tc->kind & ZUV_CDR_TYPECODE_FLAG_FLAT_DATA) != 0 && !ddstc::isStream(tc);
        representation_id = (flat || mask == ZUV_CDR_DATA_REPRESENTATION_XCDR2_BIT) ? kXcdr2 : kXcdr;
    }
    DDS_UnsignedLong size = DDS_TypeCode_get_cdr_serialized_sample_sizes(
        tc, what, key_only, DDS_BOOLEAN_TRUE, representation_id == kXcdr2 ? 7 : 1, 0, nullptr);
    // The unchecked function reports failure only as 0, so that value is turned into an exception
    // here.
    if (size == 0) ddstc::setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
    return size;
}

DDS_UnsignedLong DDS_TypeCode_cdr_serialized_sample_max_size(const DDS_TypeCode *tc, DDS_Long rep,
                                                             DDS_ExceptionCode_t *ex) {
    return DDS_TypeCode_get_cdr_serialized_sample_sizes_w_checks(tc, rep, kMax, DDS_BOOLEAN_FALSE, ex);
}
DDS_UnsignedLong DDS_TypeCode_get_cdr_serialized_sample_max_size(const DDS_TypeCode *tc, DDS_Long rep,
                                                                 DDS_ExceptionCode_t *ex) {
    return DDS_TypeCode_get_cdr_serialized_sample_sizes_w_checks(tc, rep, kMax, DDS_BOOLEAN_FALSE, ex);
}
DDS_UnsignedLong DDS_TypeCode_cdr_serialized_sample_min_size(const DDS_TypeCode *tc, DDS_Long rep,
                                                             DDS_ExceptionCode_t *ex) {
    return DDS_TypeCode_get_cdr_serialized_sample_sizes_w_checks(tc, rep, kMin, DDS_BOOLEAN_FALSE, ex);
}
// Of these wrappers, this one alone sets `key_only`, which limits the maximum to the key.
DDS_UnsignedLong DDS_TypeCode_cdr_serialized_sample_key_max_size(const DDS_TypeCode *tc, DDS_Long rep,
                                                                 DDS_ExceptionCode_t *ex) {
    return DDS_TypeCode_get_cdr_serialized_sample_sizes_w_checks(tc, rep, kMax, DDS_BOOLEAN_TRUE, ex);
}

}  // extern "C"
