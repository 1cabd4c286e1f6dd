// The native layout of DynamicData samples, computed on a private copy of
// a type code: every container gets its value size, the offset of each
// member (no member aligned beyond 4 octets) and the access callbacks of
// the values that live behind references; every container also gets an
// interpreter plug-in carrying its programs.  Removing these records is
// the reverse walk.
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "dynamicdata/dynamic_data2.h"
#include "qolvcore/osapi.h"

namespace {

const char *const METHOD_GENERATE = "DDS_TypeCode_generate_offsets";
const char *const METHOD_SAI_NEW = "DDS_TypeCodeSupport2_sampleAccessInfoNew";
const char *const METHOD_TYPE_PLUGIN = "DDS_TypeCodeSupport2_initializeTypePlugin";

// Sizes are summed in 64 bits and compared with 2^31 afterwards, so a total over 32 bits is seen
// as too big instead of wrapping to a small number. The largest size accepted is 2147483647.
constexpr DDS_UnsignedLongLong kTooBig = DDS_UnsignedLongLong(1) << 31;

bool isKind(DDS_TCKind k, std::initializer_list<DDS_TCKind> kinds) {
    for (DDS_TCKind c : kinds) {
        if (k == c) return true;
    }
    return false;
}

// Enums are held apart from the other primitives because no static optional type code exists for
// them; an optional enum gets a record of its own in sizeOfOptionalEnum.
bool isPrimitiveKind(DDS_TCKind k) { return DDS_TCKind_is_primitive(k) && k != DDS_TK_ENUM; }

// Rounds v up to a multiple of a; an alignment of 0 or 1 returns v as it is, which also keeps a
// member of size 0 from dividing by zero. Division is used rather than a bit mask because a need
// not be a power of two: a member of 3 octets passes a = 3, and roundUp(4, 3) gives 6 / 3 * 3 = 6.
DDS_UnsignedLongLong roundUp(DDS_UnsignedLongLong v, DDS_UnsignedLongLong a) {
    return a <= 1 ? v : (v + a - 1) / a * a;
}

// The static optional type code of a primitive kind.
DDS_TypeCode *optionalTypeCode(DDS_TCKind kind) {
    // A kind without an entry yields nullptr, and useOptionalTypeCode then leaves the member's
    // type code in place.
    switch (kind) {
        case DDS_TK_SHORT: return &DDS_g_tc_opt_short;
        case DDS_TK_USHORT: return &DDS_g_tc_opt_ushort;
        case DDS_TK_LONG: return &DDS_g_tc_opt_long;
        case DDS_TK_ULONG: return &DDS_g_tc_opt_ulong;
        case DDS_TK_FLOAT: return &DDS_g_tc_opt_float;
        case DDS_TK_DOUBLE: return &DDS_g_tc_opt_double;
        case DDS_TK_BOOLEAN: return &DDS_g_tc_opt_boolean;
        case DDS_TK_CHAR: return &DDS_g_tc_opt_char;
        case DDS_TK_OCTET: return &DDS_g_tc_opt_octet;
        case DDS_TK_LONGLONG: return &DDS_g_tc_opt_longlong;
        case DDS_TK_ULONGLONG: return &DDS_g_tc_opt_ulonglong;
        case DDS_TK_LONGDOUBLE: return &DDS_g_tc_opt_longdouble;
        case DDS_TK_WCHAR: return &DDS_g_tc_opt_wchar;
        default: return nullptr;
    }
}

// Tells by address whether a record is one of the shared static ones. Those must be neither freed
// nor changed, since every type code pointing at them would be affected. A static record newly
// assigned to type codes in this layout has to be added to the table as well.
bool isStaticRecord(const ZUVXCdrSampleAccessInfo *sai) {
    static const ZUVXCdrSampleAccessInfo *const kStatic[] = {
        &DDS_g_to_dyndata_string,         &DDS_g_to_dyndata_wstring,        &DDS_g_to_dyndata_seq1Byte,
        &DDS_g_to_dyndata_optSeq1Byte,    &DDS_g_to_dyndata_seq2Bytes,      &DDS_g_to_dyndata_optSeq2Bytes,
        &DDS_g_to_dyndata_seq4Bytes,      &DDS_g_to_dyndata_optSeq4Bytes,   &DDS_g_to_dyndata_seq8Bytes,
        &DDS_g_to_dyndata_optSeq8Bytes,   &DDS_g_to_dyndata_seq16Bytes,     &DDS_g_to_dyndata_optSeq16Bytes,
        &DDS_g_to_dyndata_seqNBytes,      &DDS_g_to_dyndata_optSeqNBytes,   &DDS_g_to_dyndata_seqPointers,
        &DDS_g_to_dyndata_optSeqPointers, &DDS_g_to_dyndata_seqSequences,   &DDS_g_to_dyndata_optSeqSequences,
        &DDS_g_to_dyndata_optional1Byte,  &DDS_g_to_dyndata_optional2Bytes, &DDS_g_to_dyndata_optional4Bytes,
        &DDS_g_to_dyndata_optional8Bytes, &DDS_g_to_dyndata_optional16Bytes};
    for (const ZUVXCdrSampleAccessInfo *s : kStatic) {
        if (s == sai) return true;
    }
    return false;
}

// Releases a record that sampleAccessInfoNew allocated for this type code. A static record, or one
// of another language binding, is left alone and the pointer to it stays. After a release the
// field is null, so a second visit to the same type code finds nothing to free.
void freeSampleAccessInfo(DDS_TypeCode *tc) {
    ZUVXCdrSampleAccessInfo *sai = tc->sample_access_info;
    if (sai == nullptr || isStaticRecord(sai) || sai->languageBinding != ZUV_XCDR_LANGUAGE_DYNAMIC_DATA) return;
    ZUVOsapiHeap_freeMemoryInternal(const_cast<ZUVXCdrMemberAccessInfo *>(sai->memberAccessInfos), 0, METHOD_GENERATE,
                                    ZUV_OSAPI_HEAP_KIND_ARRAY, -1);
    ZUVOsapiHeap_freeStructure(sai);
    tc->sample_access_info = nullptr;
}

// Frees what the data owns before the data itself, as the member table and the programs are
// reached through it. The programs are finalized once, although both initializationProgram and
// finalizationProgram point at them.
void freePluginData(ZUVXCdrTypePlugin *plugin) {
    auto *data = static_cast<DDS_DynamicData2InterpreterTypePluginData *>(plugin->pluginData);
    if (data == nullptr) return;
    ZUVOsapiHeap_freeArray(data->members);
    ZUVXCdrInterpreterPrograms_finalize(&data->programs);
    ZUVOsapiHeap_freeStructure(data);
    plugin->pluginData = nullptr;
}

// The plug-in data goes first, because the plug-in holds the pointer to it.
void freeTypePlugin(DDS_TypeCode *tc) {
    if (tc->type_plugin == nullptr) return;
    freePluginData(tc->type_plugin);
    ZUVOsapiHeap_freeStructure(tc->type_plugin);
    tc->type_plugin = nullptr;
}

// Makes the values of a type reachable through a reference by installing the optional-member
// callbacks in its own record. Static records are skipped because they are shared.
void setOptionalCallbacks(DDS_TypeCode *tc) {
    if (tc->sample_access_info == nullptr || isStaticRecord(tc->sample_access_info)) return;
    tc->sample_access_info->getMemberValuePointer = DDS_DynamicData2Interpreter_getOptionalMemberValuePointer;
    tc->sample_access_info->finalizeMember = DDS_DynamicData2Interpreter_finalizeMember;
}

// The cast to 32 bits loses nothing as long as the caller has bounded the size; finishSize checks
// it against kTooBig first, and an optional enum passes 4.
void setValueSize(DDS_TypeCode *tc, DDS_UnsignedLongLong size) {
    if (tc->sample_access_info != nullptr) tc->sample_access_info->sampleSize = uint32_t(size);
}

// Records the final value size of a container; sizes of 2^31 octets or more
// cannot be laid out.
bool finishSize(DDS_TypeCode *tc, DDS_UnsignedLongLong size, DDS_UnsignedLongLong *out, DDS_ExceptionCode_t *ex) {
    // On failure neither the record nor *out is written, so the caller has to look at the result
    // or at *ex before using the size.
    if (size >= kTooBig) {
        DDDLog_exceptionTemplate(METHOD_GENERATE, ZUV_LOG_ANY_s,
                                 "type size. %llu is too big for a member in a typecode.",
                                 static_cast<unsigned long long>(size));
        *ex = DDS_EXCEPTION_CODE_BAD_TYPECODE;
        return false;
    }
    setValueSize(tc, size);
    *out = size;
    return true;
}

// Places the type's own members one after another, starting at offset, which is the size of the
// base for a value type and 0 otherwise. Each member is aligned to its own size, but to 4 at most.
// With an octet, a double and a short from 0: the octet is at 0, the double at roundUp(1, 4) = 4,
// the short at 12, and the end at 14 is rounded up to a size of 16.
bool layoutStructMembers(DDS_TypeCode *tc, DDS_UnsignedLongLong offset, DDS_UnsignedLongLong *size,
                         DDS_TypeCodeNode *node, DDS_ExceptionCode_t *ex) {
    DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
    DDS_UnsignedLong n = DDS_TypeCode_member_count(tc, &local);
    if (!DDS_TypeCodeSupport2_sampleAccessInfoNew(tc, n)) {
        *ex = DDS_EXCEPTION_CODE_NO_MEMORY;
        return false;
    }
    auto *entries = const_cast<ZUVXCdrMemberAccessInfo *>(tc->sample_access_info->memberAccessInfos);
    for (DDS_UnsignedLong i = 0; i < n; ++i) {
        // Offsets are stored in 32 bits. The limit is tested here and again after alignment, since
        // rounding up can carry an offset past it.
        if (offset > UINT32_MAX) {
            *ex = DDS_EXCEPTION_CODE_BAD_TYPECODE;
            return false;
        }
        DDS_UnsignedLongLong memberSize = 0;
        // The member's type is laid out before its offset is set, because the alignment depends on
        // the size this call returns.
        DDS_TypeCodeSupport2_generateMemberOffset(tc, i, &memberSize, node, ex);
        if (*ex != DDS_EXCEPTION_CODE_OK) return false;
        DDS_UnsignedLongLong aligned = roundUp(offset, memberSize < 4 ? memberSize : 4);
        if (aligned > UINT32_MAX) {
            *ex = DDS_EXCEPTION_CODE_BAD_TYPECODE;
            return false;
        }
        entries[i].bindingMemberValueOffset = uint32_t(aligned);
        offset = aligned + memberSize;
    }
    DDS_UnsignedLongLong total = roundUp(offset, 4);
    // A type without members gets size 4 instead of 0. A value type derived from such a base
    // therefore starts its own members at 4.
    return finishSize(tc, total == 0 ? 4 : total, size, ex);
}

// Lays out the base of a value type first and continues behind it. The base's size is already
// rounded up to 4, so its tail padding is not reused: after a base holding one octet, the first
// derived member is at 4. The offsets of inherited members stay in the base's own record.
bool layoutStruct(DDS_TypeCode *tc, DDS_TCKind kind, DDS_UnsignedLongLong *size, DDS_TypeCodeNode *node,
                  DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLongLong offset = 0;
    if (kind == DDS_TK_VALUE) {
        DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
        DDS_TypeCode *base = DDS_TypeCode_concrete_base_no_alias_type(tc, &local);
        if (base != nullptr && ddd::maskedKind(base) != DDS_TK_NULL) {
            // The base's size arrives directly in offset, the starting point for the members of
            // the derived type.
            DDS_TypeCodeSupport2_generateContainerOffsetsWNode(base, &offset, node, ex);
            if (*ex != DDS_EXCEPTION_CODE_OK) return false;
        }
    }
    return layoutStructMembers(tc, offset, size, node, ex);
}

// Gives the octets reserved for the discriminator, rounded up to 4 so that the members behind it
// start aligned: a discriminator of 1 octet takes 4. Aliases are resolved, and a missing
// discriminator type counts as a long.
DDS_UnsignedLongLong discriminatorRoom(const DDS_TypeCode *tc) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_TypeCode *disc = DDS_TypeCode_discriminator_type(tc, &ex);
    DDS_TCKind k = disc != nullptr ? ddd::resolvedKind(disc) : DDS_TK_LONG;
    return roundUp(k == DDS_TK_ENUM ? 4 : ddd::primitiveSize(k), 4);
}

// All members of a union share one offset, right behind the discriminator. The record has n + 1
// entries: entry 0 is the discriminator and entry i + 1 is member i. With a long discriminator, a
// double and an octet, the entries are 0, 4, 4 and the size is (4 + 8 + 3) & ~3 = 12.
bool layoutUnion(DDS_TypeCode *tc, DDS_UnsignedLongLong *size, DDS_TypeCodeNode *node, DDS_ExceptionCode_t *ex) {
    DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
    DDS_UnsignedLong n = DDS_TypeCode_member_count(tc, &local);
    if (!DDS_TypeCodeSupport2_sampleAccessInfoNew(tc, n + 1)) {
        *ex = DDS_EXCEPTION_CODE_NO_MEMORY;
        return false;
    }
    auto *entries = const_cast<ZUVXCdrMemberAccessInfo *>(tc->sample_access_info->memberAccessInfos);
    DDS_UnsignedLongLong disc = discriminatorRoom(tc);
    DDS_UnsignedLongLong largest = 0;
    entries[0].bindingMemberValueOffset = 0;
    for (DDS_UnsignedLong i = 0; i < n; ++i) {
        entries[i + 1].bindingMemberValueOffset = uint32_t(disc);
        DDS_UnsignedLongLong memberSize = 0;
        DDS_TypeCodeSupport2_generateMemberOffset(tc, i, &memberSize, node, ex);
        if (*ex != DDS_EXCEPTION_CODE_OK) return false;
        // Since the members overlap, the room needed is that of the largest one, not their sum.
        if (memberSize > largest) largest = memberSize;
    }
    return finishSize(tc, (disc + largest + 3) & ~DDS_UnsignedLongLong(3), size, ex);
}

// An array stores its elements in line, so its size is the element size times the count, and the
// record needs no member entries. The product is not rounded up to 4 as a struct's size is: three
// octets take 3.
bool layoutArray(DDS_TypeCode *tc, DDS_UnsignedLongLong *size, DDS_TypeCodeNode *node, DDS_ExceptionCode_t *ex) {
    if (!DDS_TypeCodeSupport2_sampleAccessInfoNew(tc, 0)) {
        *ex = DDS_EXCEPTION_CODE_NO_MEMORY;
        return false;
    }
    DDS_UnsignedLongLong elementSize = 0;
    DDS_TypeCodeSupport2_generateMemberOffset(tc, 0, &elementSize, node, ex);
    if (*ex != DDS_EXCEPTION_CODE_OK) return false;
    DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
    return finishSize(tc, elementSize * DDS_TypeCode_element_count(tc, &local), size, ex);
}

// A sequence has the fixed size of DDS_DynamicData2SequenceMember whatever its elements are. The
// element type is still laid out so that it gets its own records; the size it reports plays no
// part here.
bool layoutSequence(DDS_TypeCode *tc, DDS_UnsignedLongLong *size, DDS_TypeCodeNode *node, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLongLong elementSize = 0;
    DDS_TypeCodeSupport2_generateMemberOffset(tc, 0, &elementSize, node, ex);
    if (*ex != DDS_EXCEPTION_CODE_OK) return false;
    // The record for a sequence held in place is chosen first; generateMemberOffset exchanges it
    // for the optional one when the sequence is an optional member.
    DDS_TypeCodeSupport2_setSequenceTypeOffset(tc, DDS_BOOLEAN_FALSE, ex);
    *size = sizeof(DDS_DynamicData2SequenceMember);
    return *ex == DDS_EXCEPTION_CODE_OK;
}

// An enum held in place needs no record, but an optional one lives behind a reference and needs
// the callbacks. The 4 in the record is the size of the enum value, while the 4 returned is the
// room of the reference in the container.
DDS_UnsignedLongLong sizeOfOptionalEnum(DDS_TypeCode *subject, DDS_ExceptionCode_t *ex) {
    if (!DDS_TypeCodeSupport2_sampleAccessInfoNew(subject, 0)) {
        *ex = DDS_EXCEPTION_CODE_NO_MEMORY;
        return 0;
    }
    setValueSize(subject, 4);
    setOptionalCallbacks(subject);
    return 4;
}

// An optional primitive member takes the static optional type code of its
// kind; the type code it replaces is deleted unless it is a static one.
void useOptionalTypeCode(DDS_TypeCode *container, DDS_UnsignedLong index, DDS_TypeCode *subject, DDS_TCKind kind) {
    DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode **slot = DDS_TypeCode_member_type_reference(container, index, &local);
    DDS_TypeCode *optional = optionalTypeCode(kind);
    // When the slot already holds the optional type code there is nothing to replace. Going on
    // would treat that type code as the old one to be disposed of.
    if (slot == nullptr || optional == nullptr || *slot == optional) return;
    *slot = optional;
    // The slot was redirected above, so the container no longer points at subject when it is
    // deleted. Builtin type codes are static and must not reach the factory's delete.
    if (!DDS_TypeCodeFactory_is_builtin_typecodeI(subject)) {
        DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory_get_instance(), subject, &local);
    }
}

DDS_UnsignedLongLong sizeOfContainerMember(DDS_TypeCode *subject, DDS_TCKind kind, bool byReference,
                                           DDS_TypeCodeNode *node, DDS_ExceptionCode_t *ex) {
    if (kind != DDS_TK_ARRAY) subject->type_plugin = nullptr;
    DDS_UnsignedLongLong size = 0;
    DDS_TypeCodeSupport2_generateContainerOffsetsWNode(subject, &size, node, ex);
    if (*ex != DDS_EXCEPTION_CODE_OK) return 0;
    // A member held by reference takes 4 octets in its container whatever its value size is. An
    // optional struct of 40 octets still adds 4, while the 40 stays in the struct's own record for
    // when the value is created.
    if (!byReference) return size;
    setOptionalCallbacks(subject);
    return 4;
}

// The chain of a struct or value type and its bases, most basic first.
std::vector<const DDS_TypeCode *> baseChain(const DDS_TypeCode *tc) {
    std::vector<const DDS_TypeCode *> chain;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // Each type is put in front of those found so far, which brings the most basic one to index 0.
    // Value types lead on to a base and a struct ends the chain. The limit of 64 types ends the
    // walk even if the bases formed a loop.
    for (const DDS_TypeCode *t = tc; t != nullptr && ddd::maskedKind(t) != DDS_TK_NULL && chain.size() < 64;) {
        chain.insert(chain.begin(), t);
        t = ddd::maskedKind(t) == DDS_TK_VALUE ? DDS_TypeCode_concrete_base_no_alias_type(t, &ex) : nullptr;
    }
    return chain;
}

// Fills one flat table with the members of the whole base chain, inherited ones first. The entries
// keep pointers to the type codes, so the type code has to outlive the plug-in data. A type with
// no members succeeds without a table.
bool describeMembers(const DDS_TypeCode *tc, DDS_DynamicData2InterpreterTypePluginData *data) {
    std::vector<const DDS_TypeCode *> chain = baseChain(tc);
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_UnsignedLong count = 0;
    for (const DDS_TypeCode *t : chain) count += DDS_TypeCode_member_count(t, &ex);
    if (count == 0) return true;
    if (!ZUVOsapiHeap_allocateArray(&data->members, count, DDS_DynamicData2MemberDescriptor)) return false;
    DDS_UnsignedLong k = 0;
    for (const DDS_TypeCode *t : chain) {
        DDS_UnsignedLong n = DDS_TypeCode_member_count(t, &ex);
        // k runs through the whole table while i restarts for each type. A base with 2 members and
        // a derived type with 3 fill positions 0 to 4 with the indexes 0, 1, 0, 1, 2, so an index
        // has a meaning only together with declaringType.
        for (DDS_UnsignedLong i = 0; i < n; ++i, ++k) {
            DDS_DynamicData2MemberDescriptor &d = data->members[k];
            d.name = DDS_TypeCode_member_name(t, i, &ex);
            d.declaringType = t;
            d.type = DDS_TypeCode_member_type(t, i, &ex);
            d.index = i;
            d.kind = d.type != nullptr ? ddd::maskedKind(d.type) : DDS_TK_NULL;
            d.optional = ddd::isOptionalMember(t, i) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
        }
    }
    data->memberCount = count;
    return true;
}

}  // namespace

extern "C" {

// Gives a type code its own record with room for the given number of member entries, or none for
// 0. A dynamic data record that is already there is kept and counts as success, so repeating the
// layout overwrites its entries in place. A record of another language binding is refused, since
// its offsets describe a different sample format.
DDS_Boolean DDS_TypeCodeSupport2_sampleAccessInfoNew(DDS_TypeCode *tc, DDS_UnsignedLong entries) {
    if (tc->sample_access_info != nullptr) {
        if (tc->sample_access_info->languageBinding == ZUV_XCDR_LANGUAGE_DYNAMIC_DATA) return DDS_BOOLEAN_TRUE;
        DDDLog_exceptionTemplate(METHOD_SAI_NEW, ZUV_LOG_ANY_s,
                                 "%s: the TypeCode belongs to a different langauge API (%d)\n", METHOD_SAI_NEW,
                                 int(tc->sample_access_info->languageBinding));
        return DDS_BOOLEAN_FALSE;
    }
    ZUVXCdrSampleAccessInfo *sai = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&sai, ZUVXCdrSampleAccessInfo)) {
        DDDLog_exception(METHOD_SAI_NEW, DDS_LOG_OUT_OF_RESOURCES_s, "allocating typeOffset");
        return DDS_BOOLEAN_FALSE;
    }
    sai->languageBinding = ZUV_XCDR_LANGUAGE_DYNAMIC_DATA;
    if (entries > 0) {
        ZUVXCdrMemberAccessInfo *array = nullptr;
        if (!ZUVOsapiHeap_allocateArray(&array, entries, ZUVXCdrMemberAccessInfo)) {
            DDDLog_exception(METHOD_SAI_NEW, DDS_LOG_OUT_OF_RESOURCES_s, "allocating offset array");
            // The record is not attached to the type code yet, so it has to be freed here.
            // Attaching it as the last step means a failure leaves the type code unchanged.
            ZUVOsapiHeap_freeStructure(sai);
            return DDS_BOOLEAN_FALSE;
        }
        sai->memberAccessInfos = array;
    }
    tc->sample_access_info = sai;
    return DDS_BOOLEAN_TRUE;
}

// Points a sequence at the static record that fits its element kind. Text elements are stored as
// pointers, nested sequences have their own record, and primitives are chosen by size: a sequence
// of longs or of enums takes the 4-byte record. byReference selects the variant for an optional
// sequence. The type code does not own the record, so the reverse walk clears the pointer without
// freeing.
void DDS_TypeCodeSupport2_setSequenceTypeOffset(DDS_TypeCode *seq, DDS_Boolean byReference, DDS_ExceptionCode_t *ex) {
    DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
    const DDS_TypeCode *element = DDS_TypeCode_content_type(seq, &local);
    if (element == nullptr) {
        *ex = DDS_EXCEPTION_CODE_BAD_TYPECODE;
        return;
    }
    DDS_TCKind k = ddd::maskedKind(element);
    // Elements that match no case below, such as structs, unions and arrays, keep this general
    // record.
    ZUVXCdrSampleAccessInfo *plain = &DDS_g_to_dyndata_seqNBytes, *optional = &DDS_g_to_dyndata_optSeqNBytes;
    if (ddd::isText(k)) {
        plain = &DDS_g_to_dyndata_seqPointers;
        optional = &DDS_g_to_dyndata_optSeqPointers;
    } else if (k == DDS_TK_SEQUENCE) {
        plain = &DDS_g_to_dyndata_seqSequences;
        optional = &DDS_g_to_dyndata_optSeqSequences;
    } else if (DDS_TCKind_is_primitive(k)) {
        switch (k == DDS_TK_ENUM ? 4 : ddd::primitiveSize(k)) {
            case 1: plain = &DDS_g_to_dyndata_seq1Byte, optional = &DDS_g_to_dyndata_optSeq1Byte; break;
            case 2: plain = &DDS_g_to_dyndata_seq2Bytes, optional = &DDS_g_to_dyndata_optSeq2Bytes; break;
            case 4: plain = &DDS_g_to_dyndata_seq4Bytes, optional = &DDS_g_to_dyndata_optSeq4Bytes; break;
            case 8: plain = &DDS_g_to_dyndata_seq8Bytes, optional = &DDS_g_to_dyndata_optSeq8Bytes; break;
            case 16: plain = &DDS_g_to_dyndata_seq16Bytes, optional = &DDS_g_to_dyndata_optSeq16Bytes; break;
            default: break;
        }
    }
    seq->sample_access_info = byReference ? optional : plain;
}

// Returns the room one member or element takes in its container and prepares the member's type on
// the way, laying out nested types recursively. The offset itself is written by the layout
// function that calls it. For sequences and arrays index is ignored and the content type is used.
// An alias is not looked through here and ends in BAD_KIND, so aliases have to be resolved before
// the layout.
void DDS_TypeCodeSupport2_generateMemberOffset(DDS_TypeCode *container, DDS_UnsignedLong index,
                                               DDS_UnsignedLongLong *size, DDS_TypeCodeNode *node,
                                               DDS_ExceptionCode_t *ex) {
    DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
    DDS_TCKind containerKind = ddd::maskedKind(container);
    bool collection = containerKind == DDS_TK_SEQUENCE || containerKind == DDS_TK_ARRAY;
    DDS_TypeCode *subject =
        collection ? DDS_TypeCode_content_type(container, &local) : DDS_TypeCode_member_type(container, index, &local);
    if (subject == nullptr) {
        *ex = DDS_EXCEPTION_CODE_BAD_TYPECODE;
        return;
    }
    // Elements of a collection are never treated as optional, so the question is asked for members
    // alone. For a collection isMemberRepresentationPointer would answer whether its elements are
    // text.
    bool byReference =
        !collection && DDS_TypeCodeSupport_isMemberRepresentationPointer(container, index, &local) != DDS_BOOLEAN_FALSE;
    DDS_TCKind kind = ddd::maskedKind(subject);
    if (isPrimitiveKind(kind)) {
        *size = byReference ? 4 : ddd::primitiveSize(kind);
        // The call may delete subject, so subject must not be used after it.
        if (byReference) useOptionalTypeCode(container, index, subject, kind);
    } else if (kind == DDS_TK_ENUM) {
        *size = byReference ? sizeOfOptionalEnum(subject, ex) : 4;
    } else if (ddd::isText(kind)) {
        // Text lives behind a pointer whether it is optional or not, hence the same static record
        // and the same 4 octets in both cases.
        subject->sample_access_info = kind == DDS_TK_STRING ? &DDS_g_to_dyndata_string : &DDS_g_to_dyndata_wstring;
        *size = 4;
    } else if (kind == DDS_TK_SEQUENCE) {
        DDS_UnsignedLongLong ignored = 0;
        DDS_TypeCodeSupport2_generateContainerOffsetsWNode(subject, &ignored, node, ex);
        // Runs after the layout because that has just set the record of a sequence held in place;
        // for an optional sequence it must be replaced.
        if (*ex == DDS_EXCEPTION_CODE_OK) DDS_TypeCodeSupport2_setSequenceTypeOffset(subject, byReference, ex);
        *size = byReference ? 4 : sizeof(DDS_DynamicData2SequenceMember);
    } else if (isKind(kind, {DDS_TK_STRUCT, DDS_TK_UNION, DDS_TK_VALUE, DDS_TK_ARRAY})) {
        *size = sizeOfContainerMember(subject, kind, byReference, node, ex);
    } else {
        *ex = DDS_EXCEPTION_CODE_BAD_KIND;
    }
}

// Lays out one container and, through it, all the types it reaches. The nodes form a chain of
// stack frames from the current type up to the root. *ex must be OK on entry: the steps below test
// it after each call, so an old error would look like a new failure.
void DDS_TypeCodeSupport2_generateContainerOffsetsWNode(DDS_TypeCode *tc, DDS_UnsignedLongLong *size,
                                                        DDS_TypeCodeNode *node, DDS_ExceptionCode_t *ex) {
    // A type that is already being laid out further up the chain contains itself. It is reported
    // as a reference of 4 octets, which ends the recursion; its real size is not known until the
    // outer call finishes.
    if (ZUVCdrTypeCode_isResourceVisited(node, tc, nullptr)) {
        *size = 4;
        return;
    }
    DDS_TypeCodeNode frame{node, tc, nullptr};
    DDS_TCKind kind = ddd::maskedKind(tc);
    switch (kind) {
        case DDS_TK_STRUCT:
        case DDS_TK_VALUE: layoutStruct(tc, kind, size, &frame, ex); break;
        case DDS_TK_UNION: layoutUnion(tc, size, &frame, ex); break;
        case DDS_TK_SEQUENCE: layoutSequence(tc, size, &frame, ex); break;
        case DDS_TK_ARRAY: layoutArray(tc, size, &frame, ex); break;
        default: *ex = DDS_EXCEPTION_CODE_BAD_PARAM; break;
    }
    if (*ex != DDS_EXCEPTION_CODE_OK) {
        // The removal sets the code it is given to OK, so it gets a separate one and the original
        // error still reaches the caller. Each enclosing container then sees that error and
        // removes its own records too.
        DDS_ExceptionCode_t ignored = DDS_EXCEPTION_CODE_OK;
        DDS_TypeCode_delete_sample_access_information(tc, &ignored);
    }
}

// Entry point of the layout. Only struct, union, sequence, array and value types are accepted, and
// a type code with a CDR representation is refused, as its records cannot be written. The size is
// not returned; for types other than sequences it is kept in the record as sampleSize.
void DDS_TypeCode_generate_offsets(DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
    if (ex == nullptr) ex = &local;
    *ex = DDS_EXCEPTION_CODE_OK;
    if (tc == nullptr || ZUVCdrTypeCode_hasCdrRepresentation(tc) ||
        !DDS_DynamicData2_isTopLevelType(ddd::maskedKind(tc))) {
        *ex = DDS_EXCEPTION_CODE_BAD_PARAM;
        return;
    }
    DDS_TypeCodeNode root{nullptr, nullptr, nullptr};
    DDS_UnsignedLongLong size = 0;
    DDS_TypeCodeSupport2_generateContainerOffsetsWNode(tc, &size, &root, ex);
}

// Removes records and plug-ins in the same shape as the layout made them: base, the type itself,
// then its members or elements. The chain of nodes stops at a type that contains itself. A type
// reached by two separate members is visited twice, which does no harm because the first visit
// sets its freed pointers to null. *ex is reset to OK at the start.
void DDS_TypeCode_delete_sample_access_information_with_node(DDS_TypeCode *tc, DDS_TypeCodeNode *node,
                                                             DDS_ExceptionCode_t *ex) {
    if (ex != nullptr) *ex = DDS_EXCEPTION_CODE_OK;
    if (tc == nullptr || ZUVCdrTypeCode_hasCdrRepresentation(tc) ||
        ZUVCdrTypeCode_isResourceVisited(node, tc, nullptr)) {
        return;
    }
    DDS_TypeCodeNode frame{node, tc, nullptr};
    DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
    switch (ddd::maskedKind(tc)) {
        case DDS_TK_VALUE: {
            DDS_TypeCode *base = DDS_TypeCode_concrete_base_no_alias_type(tc, &local);
            if (base != nullptr) DDS_TypeCode_delete_sample_access_information_with_node(base, &frame, nullptr);
        }
            // After its base, a value type is handled like a struct.
            [[fallthrough]];
        case DDS_TK_STRUCT:
        case DDS_TK_UNION: {
            freeSampleAccessInfo(tc);
            freeTypePlugin(tc);
            DDS_UnsignedLong n = DDS_TypeCode_member_count(tc, &local);
            for (DDS_UnsignedLong i = 0; i < n; ++i) {
                DDS_TypeCode_delete_sample_access_information_with_node(DDS_TypeCode_member_type(tc, i, &local), &frame,
                                                                        nullptr);
            }
            break;
        }
        // An enum has a record of its own when it was laid out as an optional member; otherwise
        // there is nothing to free.
        case DDS_TK_ENUM: freeSampleAccessInfo(tc); break;
        case DDS_TK_SEQUENCE:
        case DDS_TK_ARRAY:
            freeSampleAccessInfo(tc);  // a sequence's record is static: kept
            if (ddd::maskedKind(tc) == DDS_TK_SEQUENCE) tc->sample_access_info = nullptr;
            freeTypePlugin(tc);
            DDS_TypeCode_delete_sample_access_information_with_node(DDS_TypeCode_content_type(tc, &local), &frame,
                                                                    nullptr);
            break;
        case DDS_TK_ALIAS:
            DDS_TypeCode_delete_sample_access_information_with_node(DDS_TypeCode_content_type(tc, &local), &frame,
                                                                    nullptr);
            break;
        default: break;
    }
}

void DDS_TypeCode_delete_sample_access_information(DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    DDS_TypeCodeNode root{nullptr, nullptr, nullptr};
    DDS_TypeCode_delete_sample_access_information_with_node(tc, &root, ex);
}

// Prepares the plug-ins of the base and then of each member, returning 0 on success and 1 at the
// first failure. Plug-ins finished before a failure stay attached until
// delete_sample_access_information removes them.
DDS_Long DDS_TypeCodeSupport2_initializeMemberTypePlugins(DDS_TypeCode *tc, DDS_TypeCodeNode *node,
                                                          const ZUVXCdrInterpreterPrograms *programs) {
    DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
    if (ddd::maskedKind(tc) == DDS_TK_VALUE) {
        DDS_TypeCode *base = DDS_TypeCode_concrete_base_no_alias_type(tc, &local);
        if (base != nullptr && ddd::maskedKind(base) != DDS_TK_NULL &&
            DDS_TypeCodeSupport2_initializeTypePluginWNode(base, node, programs) != 0) {
            DDDLog_exception(METHOD_TYPE_PLUGIN, DDS_LOG_INITIALIZE_FAILURE_s, "base types's member type plugins");
            return 1;
        }
    }
    DDS_UnsignedLong n = DDS_TypeCode_member_count(tc, &local);
    for (DDS_UnsignedLong i = 0; i < n; ++i) {
        if (DDS_TypeCodeSupport2_initializeTypePluginWNode(DDS_TypeCode_member_type(tc, i, &local), node, programs) !=
            0) {
            DDDLog_exception(METHOD_TYPE_PLUGIN, DDS_LOG_INITIALIZE_FAILURE_s, "member type plugin");
            return 1;
        }
    }
    return 0;
}

// Gives a container its plug-in, fills it with programs and descends into the contained types. It
// returns 0 on success and 1 on failure. A null type code, a kind without a plug-in and a type
// already on the chain all count as success, so callers need not filter the types they pass.
DDS_Long DDS_TypeCodeSupport2_initializeTypePluginWNode(DDS_TypeCode *tc, DDS_TypeCodeNode *node,
                                                        const ZUVXCdrInterpreterPrograms *programs) {
    if (tc == nullptr || ZUVCdrTypeCode_isResourceVisited(node, tc, nullptr)) return 0;
    DDS_TCKind kind = ddd::maskedKind(tc);
    if (!isKind(kind, {DDS_TK_STRUCT, DDS_TK_UNION, DDS_TK_SEQUENCE, DDS_TK_ARRAY, DDS_TK_VALUE, DDS_TK_SPARSE})) {
        return 0;
    }
    DDS_TypeCodeNode frame{node, tc, nullptr};
    if (tc->type_plugin == nullptr &&
        !ZUVOsapiHeap_reallocateMemoryInternal(reinterpret_cast<void **>(&tc->type_plugin), sizeof(ZUVXCdrTypePlugin),
                                               -1, 0, 0, METHOD_TYPE_PLUGIN, ZUV_OSAPI_HEAP_KIND_STRUCTURE,
                                               "struct ZUVXCdrTypePlugin")) {
        DDDLog_exception(METHOD_TYPE_PLUGIN, DDS_LOG_OUT_OF_RESOURCES_s, "allocating typePlugin");
        return 1;
    }
    ZUVXCdrTypePlugin *plugin = tc->type_plugin;
    // On a repeated run the plug-in still owns the programs and member table of the previous one.
    // They are released before the new data is built.
    freePluginData(plugin);
    // A union has its own initializer; the other container kinds share one.
    plugin->initializeMember = kind == DDS_TK_UNION ? DDS_DynamicData2Interpreter_initializeUnion
                                                    : DDS_DynamicData2Interpreter_initializeMember;
    DDS_DynamicData2InterpreterTypePluginData *data = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&data, DDS_DynamicData2InterpreterTypePluginData)) {
        DDDLog_exception(METHOD_TYPE_PLUGIN, DDS_LOG_OUT_OF_RESOURCES_s, "allocating typePlugin param");
        return 1;
    }
    if (!ZUVXCdrInterpreterPrograms_initializeFromPrograms(
            &data->programs, programs, tc, ZUV_XCDR_PROGRAM_KIND_INITIALIZE | ZUV_XCDR_PROGRAM_KIND_FINALIZE)) {
        DDDLog_exception(METHOD_TYPE_PLUGIN, DDS_LOG_INITIALIZE_FAILURE_s, "memberPrograms");
        // The plug-in does not hold the data yet, so nothing else could free it.
        ZUVOsapiHeap_freeStructure(data);
        return 1;
    }
    // One set of programs, built for both initialization and finalization, serves both pointers,
    // and so it is finalized just once.
    data->initializationProgram = &data->programs;
    data->finalizationProgram = &data->programs;
    // From here on the plug-in owns the data. The failures below return without freeing it and
    // leave that to freeTypePlugin.
    plugin->pluginData = data;
    if ((kind == DDS_TK_STRUCT || kind == DDS_TK_VALUE) && !describeMembers(tc, data)) {
        DDDLog_exception(METHOD_TYPE_PLUGIN, DDS_LOG_OUT_OF_RESOURCES_s, "allocating member table");
        return 1;
    }
    // A collection has a single content type to prepare, while the other kinds go through their
    // bases and members.
    if (kind == DDS_TK_SEQUENCE || kind == DDS_TK_ARRAY) {
        DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
        if (DDS_TypeCodeSupport2_initializeTypePluginWNode(DDS_TypeCode_content_type(tc, &local), &frame, programs) !=
            0) {
            DDDLog_exception(METHOD_TYPE_PLUGIN, DDS_LOG_INITIALIZE_FAILURE_s, "collection member type plugin");
            return 1;
        }
        return 0;
    }
    if (DDS_TypeCodeSupport2_initializeMemberTypePlugins(tc, &frame, programs) != 0) {
        DDDLog_exception(METHOD_TYPE_PLUGIN, DDS_LOG_INITIALIZE_FAILURE_s, "member type plugins");
        return 1;
    }
    return 0;
}

// Entry point for the plug-ins, to be called after generate_offsets. The layout sets type_plugin
// to null in nested structs, unions and value types, so plug-ins made before it would be lost.
DDS_Long DDS_TypeCodeSupport2_initializeTypePlugin(DDS_TypeCode *tc, const ZUVXCdrInterpreterPrograms *programs) {
    DDS_TypeCodeNode root{nullptr, nullptr, nullptr};
    return DDS_TypeCodeSupport2_initializeTypePluginWNode(tc, &root, programs);
}

// Tells whether a member is stored as a pointer in its container: text is, and so is an optional
// member of a struct or value type. For a sequence or array the answer concerns the elements and
// index is ignored. A member that cannot be found gives false, with the reason left in *ex.
DDS_Boolean DDS_TypeCodeSupport_isMemberRepresentationPointer(const DDS_TypeCode *container, DDS_UnsignedLong index,
                                                              DDS_ExceptionCode_t *ex) {
    DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
    if (ex == nullptr) ex = &local;
    *ex = DDS_EXCEPTION_CODE_OK;
    DDS_TCKind kind = ddd::resolvedKind(container);
    if (kind == DDS_TK_SEQUENCE || kind == DDS_TK_ARRAY) {
        const DDS_TypeCode *element = DDS_TypeCode_content_type(ddd::resolved(container), ex);
        return element != nullptr && ddd::isText(ddd::resolvedKind(element)) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
    const DDS_TypeCode *member = DDS_TypeCode_member_type(container, index, ex);
    if (member == nullptr) return DDS_BOOLEAN_FALSE;
    // Text is tested before the union rule, so a string in a union is a pointer while its other
    // members are held in place.
    if (ddd::isText(ddd::resolvedKind(member))) return DDS_BOOLEAN_TRUE;
    if (kind == DDS_TK_UNION) return DDS_BOOLEAN_FALSE;
    return ddd::isOptionalMember(container, index) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

const char *DDS_TypeCodeSupport2_stringifyTypeKind(DDS_UnsignedLong kind) {
    // The kind is used as the index, so the order of the names must follow the numeric values of
    // the kinds: 0 gives DDS_TK_NULL and 22 gives DDS_TK_VALUE. From 23 on the fallback text is
    // returned. Flag bits have to be masked off first, or a known kind would fall outside the
    // table.
    static const char *const kNames[] = {"DDS_TK_NULL",  "DDS_TK_SHORT",    "DDS_TK_LONG",      "DDS_TK_USHORT",
                                         "DDS_TK_ULONG", "DDS_TK_FLOAT",    "DDS_TK_DOUBLE",    "DDS_TK_BOOLEAN",
                                         "DDS_TK_CHAR",  "DDS_TK_OCTET",    "DDS_TK_STRUCT",    "DDS_TK_UNION",
                                         "DDS_TK_ENUM",  "DDS_TK_STRING",   "DDS_TK_SEQUENCE",  "DDS_TK_ARRAY",
                                         "DDS_TK_ALIAS", "DDS_TK_LONGLONG", "DDS_TK_ULONGLONG", "DDS_TK_LONGDOUBLE",
                                         "DDS_TK_WCHAR", "DDS_TK_WSTRING",  "DDS_TK_VALUE"};
    return kind < sizeof(kNames) / sizeof(kNames[0]) ? kNames[kind] : "Unknown Type Kind";
}

const char *DDS_TypeCodeSupport2_get_type_name_for_logging(const DDS_TypeCode *tc) {
    return ddd::typeNameOrEmpty(tc, "unknown");
}

// The kinds that can stand as a sample of their own. generate_offsets refuses everything else, so
// a primitive, enum, string or alias is laid out just as part of one of these.
DDS_Boolean DDS_DynamicData2_isTopLevelType(DDS_UnsignedLong kind) {
    return isKind(static_cast<DDS_TCKind>(kind),
                  {DDS_TK_STRUCT, DDS_TK_UNION, DDS_TK_SEQUENCE, DDS_TK_ARRAY, DDS_TK_VALUE})
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

// Prints the offsets of a laid-out type to stdout, indented by one tab per level. The members of a
// base come first, at the same depth as those of the derived type. A type without a record prints
// nothing, and neither does a sequence or array, whose elements are not followed.
void DDS_TypeCode_print_offsets(const DDS_TypeCode *tc, DDS_Long depth, DDS_ExceptionCode_t *ex) {
    if (ex != nullptr) *ex = DDS_EXCEPTION_CODE_OK;
    if (tc == nullptr || tc->sample_access_info == nullptr) return;
    const DDS_TypeCode *t = ddd::resolved(tc);
    DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
    auto indent = [](DDS_Long d) {
        for (DDS_Long i = 0; i < d; ++i) std::fputc('\t', stdout);
    };
    DDS_TCKind kind = ddd::maskedKind(t);
    if (kind == DDS_TK_VALUE) {
        const DDS_TypeCode *base = DDS_TypeCode_concrete_base_no_alias_type(t, &local);
        if (base != nullptr) DDS_TypeCode_print_offsets(base, depth, nullptr);
    }
    if (kind != DDS_TK_STRUCT && kind != DDS_TK_VALUE && kind != DDS_TK_UNION) return;
    indent(depth);
    std::printf("%s\n", ddd::typeNameOrEmpty(t, ""));
    if (kind == DDS_TK_UNION) {
        std::printf("%u DISCRIMINATOR\n", unsigned(ddd::entryOffset(t, 0)));
        // Entry 1 stands for all the members, since layoutUnion gives them the same offset. A
        // union without members has no entry 1, so 0 is printed.
        std::printf("%u UNION_MEMBER\n",
                    unsigned(DDS_TypeCode_member_count(t, &local) > 0 ? ddd::entryOffset(t, 1) : 0));
    }
    DDS_UnsignedLong n = DDS_TypeCode_member_count(t, &local);
    for (DDS_UnsignedLong i = 0; i < n; ++i) {
        const DDS_TypeCode *m = DDS_TypeCode_member_type(t, i, &local);
        // The members of a union have no offset line of their own, but their types are still
        // followed below.
        if (kind != DDS_TK_UNION) {
            indent(depth);
            // The star marks a member stored as a pointer; its offset is that of the pointer, not
            // of the value.
            std::printf("%u %s%s\n", unsigned(ddd::entryOffset(t, i)),
                        DDS_TypeCodeSupport_isMemberRepresentationPointer(t, i, nullptr) ? "*" : "",
                        DDS_TypeCodeSupport2_stringifyTypeKind(ddd::maskedKind(m)));
        }
        DDS_TypeCode_print_offsets(m, depth + 1, nullptr);
    }
}

}  // extern "C"

namespace ddd {

// Gives the size of a value itself, not the room it takes as an optional member: an optional
// struct of 40 octets yields 40, though its container holds 4. Text counts as its 4-octet pointer.
// Structs, unions, value types and arrays take their size from the layout, so they yield 0 until
// generate_offsets has run.
DDS_UnsignedLong valueSizeOf(const DDS_TypeCode *tc) {
    DDS_TCKind kind = maskedKind(tc);
    if (kind == DDS_TK_ALIAS) return valueSizeOf(resolved(tc));
    if (isText(kind)) return 4;
    if (kind == DDS_TK_SEQUENCE) return sizeof(DDS_DynamicData2SequenceMember);
    if (kind == DDS_TK_ENUM) return 4;
    if (DDS_TCKind_is_primitive(kind)) return primitiveSize(kind);
    return tc->sample_access_info != nullptr ? tc->sample_access_info->sampleSize : 0;
}

}  // namespace ddd
