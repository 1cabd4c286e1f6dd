// The traversal shared by printing and comparing samples: containers are
// walked member by member over the native layout (offsets from the laid-out
// type code, references resolved by the context), complex members are
// entered between push and pop, and the callbacks decide what a visit does.
#include "dynamicdata/dynamic_data_visitor.h"

namespace {

// Failures in the file-local helpers are logged under the name of the public entry point they
// serve, so the log points to a call a maintainer can find.
const char *const METHOD_CONTAINER = "DDS_DynamicData2Visitor_visitContainer";
const char *const METHOD_MEMBER = "DDS_DynamicData2Visitor_visitMember";

// These kinds are entered after their own visit. A kind accepted neither here nor by isValueKind
// makes visitMember fail as not supported.
bool isComplexKind(DDS_TCKind k) {
    return k == DDS_TK_STRUCT || k == DDS_TK_UNION || k == DDS_TK_SEQUENCE || k == DDS_TK_ARRAY || k == DDS_TK_VALUE;
}

// The result of a step: a cleared continue flag turns anything into
// success.
DDS_ReturnCode_t settled(const DDS_DynamicData2Visitor *v, DDS_ReturnCode_t rc) {
    return v->proceed ? rc : DDS_RETCODE_OK;
}

// Visits one member of a struct, value type or union container.
DDS_ReturnCode_t visitIndexed(DDS_DynamicData2Visitor *v, const DDS_TypeCode *type, DDS_DynamicData2VisitorMember *m,
                              DDS_Long index, DDS_UnsignedLong entry, const DDS_TypeCode *memberType) {
    // index and entry are kept apart because they can differ: index is the member's number in the
    // type, entry its place among the laid-out offsets. For a struct they are equal; for a union,
    // entry 0 is the discriminator, so member 2 has entry 3.
    m->index = index;
    m->offset = ddd::entryOffset(type, entry);
    m->memberType = memberType;
    return DDS_DynamicData2Visitor_visitMember(v, type, m);
}

DDS_ReturnCode_t visitStructMembers(DDS_DynamicData2Visitor *v, const DDS_TypeCode *type,
                                    DDS_DynamicData2VisitorMember *m) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_UnsignedLong n = DDS_TypeCode_member_count(type, &ex);
    m->containerType = type;
    for (DDS_UnsignedLong i = 0; i < n; ++i) {
        DDS_ReturnCode_t rc = visitIndexed(v, type, m, DDS_Long(i), i, DDS_TypeCode_member_type(type, i, &ex));
        // proceed is tested before rc in each loop, so a stop requested by a callback wins over
        // whatever code came back with it.
        if (!v->proceed) return DDS_RETCODE_OK;
        if (rc != DDS_RETCODE_OK) return rc;
    }
    return DDS_RETCODE_OK;
}

// Whether a base chain holds at least one member.
bool hasMembers(const DDS_TypeCode *type) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // Only value types have a base to move on to, so a struct ends the chain after one step. The
    // guard bounds the walk to 64 types, and a chain with no members within that reach counts as
    // empty.
    for (int guard = 0; type != nullptr && ddd::maskedKind(type) != DDS_TK_NULL && guard < 64; ++guard) {
        if (DDS_TypeCode_member_count(type, &ex) > 0) return true;
        type = ddd::maskedKind(type) == DDS_TK_VALUE ? DDS_TypeCode_concrete_base_no_alias_type(type, &ex) : nullptr;
    }
    return false;
}

// The base's members come first, over the same base address.
DDS_ReturnCode_t visitValueType(DDS_DynamicData2Visitor *v, const DDS_TypeCode *type, const DDS_TypeCode *holder,
                                DDS_DynamicData2VisitorMember *m) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_TypeCode *base = DDS_TypeCode_concrete_base_no_alias_type(type, &ex);
    if (base != nullptr && ddd::maskedKind(base) != DDS_TK_NULL) {
        // Going through visitContainer gives the base its own member record and lets it visit its
        // own base first: for A, B derived from A, and C derived from B, the order is A, B, C. No
        // push is needed since v->base stays the same, but each base type does use one level of
        // depth.
        DDS_ReturnCode_t rc = DDS_DynamicData2Visitor_visitContainer(v, base, holder, m->enclosingName);
        if (!v->proceed) return DDS_RETCODE_OK;
        if (rc != DDS_RETCODE_OK) return rc;
        // Set after the base is done and before this type's own members, so the callback can tell
        // at index 0 that inherited members were already visited. A base without members leaves it
        // false.
        m->hasBaseMembers = hasMembers(base) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
    return visitStructMembers(v, type, m);
}

// The selected member: by the discriminator's label, else the default.
DDS_Long selectedMember(const DDS_TypeCode *type, DDS_Long discriminator) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // A negative index or an exception both count as no match, and ex is cleared before the
    // default is tried. The result is -1 when the union has no default either, meaning that the
    // discriminator selects nothing.
    DDS_Long index = DDS_TypeCode_find_member_by_id(type, discriminator, &ex);
    if (index >= 0 && ex == DDS_EXCEPTION_CODE_OK) return index;
    ex = DDS_EXCEPTION_CODE_OK;
    index = DDS_TypeCode_default_index(type, &ex);
    return ex == DDS_EXCEPTION_CODE_OK && index >= 0 ? index : -1;
}

// A union yields at most two visits: the discriminator, then the selected member. Both carry the
// selected member's index, and the discriminator flag tells them apart.
DDS_ReturnCode_t visitUnion(DDS_DynamicData2Visitor *v, const DDS_TypeCode *type, DDS_DynamicData2VisitorMember *m) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_TypeCode *discType = DDS_TypeCode_discriminator_type(type, &ex);
    DDS_Long discriminator = 0;
    // The discriminator is read at entry 0 and converted from its own resolved kind to a long, so
    // the label lookup works on one type. It must be known before the first visit, as that visit
    // already reports the selected index.
    if (discType == nullptr ||
        !DDS_TypeCodeSupport2_copyPrimitive(&discriminator, static_cast<char *>(v->base) + ddd::entryOffset(type, 0),
                                            DDS_TK_LONG, ddd::resolvedKind(discType))) {
        DDDLog_exception(METHOD_CONTAINER, DDS_LOG_GET_FAILURE_s, "union discriminator");
        return DDS_RETCODE_ERROR;
    }
    DDS_Long selected = selectedMember(type, discriminator);
    m->containerType = type;
    m->discriminator = DDS_BOOLEAN_TRUE;
    DDS_ReturnCode_t rc = visitIndexed(v, type, m, selected, 0, discType);
    if (!v->proceed) return DDS_RETCODE_OK;
    // With no selected member the union is complete after its discriminator, which is a success
    // and not an error.
    if (rc != DDS_RETCODE_OK || selected < 0) return rc;
    m->discriminator = DDS_BOOLEAN_FALSE;
    // Entry 0 holds the discriminator, so member n is at entry n + 1: selected 0 uses entry 1.
    rc = visitIndexed(v, type, m, selected, DDS_UnsignedLong(selected) + 1,
                      DDS_TypeCode_member_type(type, DDS_UnsignedLong(selected), &ex));
    return settled(v, rc);
}

DDS_ReturnCode_t visitCollection(DDS_DynamicData2Visitor *v, const DDS_TypeCode *type, const DDS_TypeCode *holder,
                                 DDS_DynamicData2VisitorMember *m) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_UnsignedLong count = 0;
    if (m->containerKind == DDS_TK_SEQUENCE) {
        const auto *sequence = static_cast<const DDS_DynamicData2SequenceMember *>(v->base);
        count = DDS_DynamicData2SequenceMember_getLength(sequence);
        // An empty sequence is never bound, so a missing buffer is an error only when there are
        // elements to read.
        if (count != 0) {
            // Elements lie in the sequence's buffer and not in its record, so the base moves there
            // and element offsets count from the buffer. For a nested collection, the pop in
            // visitComplex is what brings the outer base back. Array elements are in place and
            // keep the base.
            v->base = v->bindToSequence(v, sequence);
            if (v->base == nullptr) {
                DDDLog_exception(METHOD_CONTAINER, DDS_LOG_GET_FAILURE_s, "sequence buffer");
                return DDS_RETCODE_ERROR;
            }
        }
    } else {
        count = DDS_TypeCode_element_count(type, &ex);
    }
    // The callback is given the holder as container type, while visitMember below still receives
    // the collection's own type.
    m->containerType = holder;
    m->memberType = DDS_TypeCode_content_type(type, &ex);
    DDS_UnsignedLongLong stride = m->memberType != nullptr ? ddd::valueSizeOf(m->memberType) : 0;
    for (DDS_UnsignedLong i = 0; i < count; ++i) {
        m->index = DDS_Long(i);
        // Elements are evenly spaced: with a stride of 8, element 3 is at offset 24. The stride is
        // 64 bits wide, so the product is not cut to 32 bits.
        m->offset = stride * i;
        DDS_ReturnCode_t rc = DDS_DynamicData2Visitor_visitMember(v, type, m);
        if (!v->proceed) return DDS_RETCODE_OK;
        if (rc != DDS_RETCODE_OK) return rc;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t visitByKind(DDS_DynamicData2Visitor *v, const DDS_TypeCode *type, const DDS_TypeCode *holder,
                             DDS_DynamicData2VisitorMember *m) {
    switch (m->containerKind) {
        case DDS_TK_STRUCT: return visitStructMembers(v, type, m);
        case DDS_TK_VALUE: return visitValueType(v, type, holder, m);
        case DDS_TK_UNION: return visitUnion(v, type, m);
        case DDS_TK_SEQUENCE:
        case DDS_TK_ARRAY: return visitCollection(v, type, holder, m);
        // Reached when the traversal is started on a type that is not a container, such as a
        // primitive.
        default: return DDS_RETCODE_ERROR;
    }
}

void logContainerFailure(const DDS_TypeCode *type, DDS_TCKind kind) {
    const char *name = ddd::typeNameOrEmpty(type, nullptr);
    // A type without a name is logged by its kind instead.
    if (name == nullptr || name[0] == '\0') name = DDS_TypeCodeSupport2_stringifyTypeKind(kind);
    DDDLog_exception(METHOD_CONTAINER, DDS_LOG_DYNAMICDATA2_VISIT_MEMBER_NAME_s, name);
}

// Fills what a member visit knows from the container type.
void describeMember(const DDS_TypeCode *containerType, DDS_DynamicData2VisitorMember *m) {
    // The record is reused from member to member, so name, optional flag and address are reset
    // first; otherwise an element or a bare discriminator could show values from an earlier visit.
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    m->memberKind = ddd::maskedKind(m->memberType);
    m->memberName = nullptr;
    m->optional = DDS_BOOLEAN_FALSE;
    m->address = nullptr;
    bool named =
        m->containerKind == DDS_TK_STRUCT || m->containerKind == DDS_TK_VALUE || m->containerKind == DDS_TK_UNION;
    // Elements have no name, and index -1 stands for a discriminator that selects no member; as an
    // unsigned index it would become 4294967295.
    if (!named || m->index == -1) return;
    m->memberName = DDS_TypeCode_member_name(containerType, DDS_UnsignedLong(m->index), &ex);
    if (m->containerKind != DDS_TK_UNION && ddd::isOptionalMember(containerType, DDS_UnsignedLong(m->index))) {
        m->optional = DDS_BOOLEAN_TRUE;
    }
}

// Visits a struct, union, collection or value member: the callback sees
// it first, then its own members are visited between push and pop.
DDS_ReturnCode_t visitComplex(DDS_DynamicData2Visitor *v, const DDS_TypeCode *containerType,
                              DDS_DynamicData2VisitorMember *m) {
    DDS_ReturnCode_t rc = v->visit(v, m);
    if (!v->proceed || rc != DDS_RETCODE_OK) return settled(v, rc);
    // An absent optional member has been shown to the callback, but there is nothing to enter, so
    // push and pop are both skipped.
    if (m->optional && m->address == nullptr) return DDS_RETCODE_OK;
    DDS_DynamicData2VisitorFrame frame{};
    v->push(v, m, &frame);
    // push returns nothing, so clearing proceed is its way to end the traversal.
    if (!v->proceed) return DDS_RETCODE_OK;
    rc = DDS_DynamicData2Visitor_visitContainer(v, m->memberType, containerType, m->memberName);
    // pop is skipped on failure or stop, leaving the visitor's base where it was. That holds
    // because every caller up the chain also returns without visiting another member.
    if (!v->proceed || rc != DDS_RETCODE_OK) return settled(v, rc);
    v->pop(v, m, &frame);
    return DDS_RETCODE_OK;
}

void logMemberFailure(const DDS_DynamicData2VisitorMember &m) {
    if (m.memberName != nullptr) {
        DDDLog_exception(METHOD_MEMBER, DDS_LOG_DYNAMICDATA2_VISIT_MEMBER_NAME_s, m.memberName);
    } else if (m.discriminator && m.index == -1) {
        DDDLog_exception(METHOD_MEMBER, ZUV_LOG_ANY_FAILURE_s, "Error visiting union discriminator");
    } else {
        DDDLog_exception(METHOD_MEMBER, DDS_LOG_DYNAMICDATA2_VISIT_MEMBER_INDEX_d, int(m.index));
    }
}

}  // namespace

namespace ddd {

// The two ranges rely on the numeric order of the kind constants; the kinds listed by
// isComplexKind must stay outside them, because visitMember tests this function first.
bool isValueKind(DDS_TCKind k) {
    return (k >= DDS_TK_SHORT && k <= DDS_TK_OCTET) || k == DDS_TK_ENUM || k == DDS_TK_STRING ||
           (k >= DDS_TK_LONGLONG && k <= DDS_TK_WSTRING);
}

// Optional members and texts store a reference in their slot, so the slot's address is not the
// value's address. Reference 0 means absent and gives null; other members are used in place.
void *memberAddress(REDAInlineMemory *memory, void *base, const DDS_DynamicData2VisitorMember &m) {
    char *slot = static_cast<char *>(base) + m.offset;
    if (!m.optional && !isText(m.memberKind)) return slot;
    auto reference = load<REDAInlineMemoryReference>(slot);
    return reference != 0 ? REDAInlineMemory_getBufferFromReference(memory, reference) : nullptr;
}

}  // namespace ddd

extern "C" {

DDS_ReturnCode_t DDS_DynamicData2Visitor_visitContainer(DDS_DynamicData2Visitor *self, const DDS_TypeCode *type,
                                                        const DDS_TypeCode *holderType, const char *enclosingName) {
    DDS_DynamicData2VisitorMember m{};
    m.containerKind = ddd::maskedKind(type);
    m.enclosingName = enclosingName;
    m.index = -1;
    // Checked before the increment, so depths 0 to 255 may enter one more container and the 257th
    // nested one is refused. Base types count as well as nested members.
    if (self->depth >= DDS_DYNAMIC_DATA2_VISITOR_MAX_DEPTH) {
        logContainerFailure(type, m.containerKind);
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    ++self->depth;
    DDS_ReturnCode_t rc = visitByKind(self, type, holderType, &m);
    // Undone on success and failure alike, so depth always matches the containers still open.
    --self->depth;
    if (rc != DDS_RETCODE_OK && self->proceed) logContainerFailure(type, m.containerKind);
    return settled(self, rc);
}

// The order matters: describeMember sets the kind and optional flag and clears the address,
// locateMember then fills in where the value is, and only after that does a callback see the
// member.
DDS_ReturnCode_t DDS_DynamicData2Visitor_visitMember(DDS_DynamicData2Visitor *self, const DDS_TypeCode *containerType,
                                                     DDS_DynamicData2VisitorMember *member) {
    describeMember(containerType, member);
    self->locateMember(self, member);
    DDS_ReturnCode_t rc = DDS_RETCODE_ERROR;
    if (ddd::isValueKind(member->memberKind)) {
        rc = self->visit(self, member);
    } else if (isComplexKind(member->memberKind)) {
        rc = visitComplex(self, containerType, member);
    } else {
        DDDLog_exception(METHOD_MEMBER, DDS_LOG_DYNAMICDATA_TYPE_NOT_SUPPORTED_s,
                         DDS_TypeCodeSupport2_stringifyTypeKind(member->memberKind));
    }
    // Each level logs its own member or container as the error passes up, so the log reads from
    // the innermost failure outwards. A stop requested by a callback logs nothing.
    if (rc != DDS_RETCODE_OK && self->proceed) logMemberFailure(*member);
    return settled(self, rc);
}

}  // extern "C"
