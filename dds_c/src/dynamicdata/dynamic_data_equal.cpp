// Equality of two samples: the visitor walks self while the equality
// callbacks follow the same offsets in the other sample and compare member
// by member, stopping at the first difference (which is logged at the
// local-status level to explain a false result).
#include <cstring>

#include "dynamicdata/dynamic_data_visitor.h"

namespace {

// Compares two samples in a single walk over one type. DDS_DynamicData2_equal first settles what
// needs no walk, such as identity, differing types and unset storage, then builds a context whose
// visitor moves through self while otherBase and otherAddress move in step through the other
// sample. For a member, equalLocateMember must set both addresses before equalVisit compares them
// or equalPush descends into them, and equalPop restores both bases. A difference is kept in the
// context's equal flag and clears proceed; the return codes only tell whether the walk itself
// worked.
const char *const METHOD_EQUAL = "DDS_DynamicData2_equal";
const char *const METHOD_VISIT = "DDS_DynamicData2EqualVisitor_visit";

using Ctx = DDS_DynamicData2VisitorEqualContext;
using Member = DDS_DynamicData2VisitorMember;

// The cast holds only while the visitor is the first member of the context, so that both share one
// address.
Ctx *contextOf(DDS_DynamicData2Visitor *v) { return reinterpret_cast<Ctx *>(v); }

bool isPrimitiveKind(DDS_TCKind k) {
    // The two range tests rely on the order of the DDS_TCKind enumerators; DDS_TK_ENUM is tested
    // by itself.
    return (k >= DDS_TK_SHORT && k <= DDS_TK_OCTET) || k == DDS_TK_ENUM || (k >= DDS_TK_LONGLONG && k <= DDS_TK_WCHAR);
}

// A text member that is not optional holds "" when its reference is
// still empty: both read the same through the accessors.
const void *textOrEmpty(const Member *m, const void *address) {
    // One wide zero serves both text kinds, since its first octet is also a narrow terminator. A
    // null reference on one side and "" on the other therefore compare equal, while an optional
    // member keeps its null and stays distinct from "".
    static const DDS_Wchar kEmpty[1] = {0};
    if (address != nullptr || m->optional || !ddd::isText(m->memberKind)) return address;
    return kEmpty;
}

bool sameText(const Member *m, const void *mine, const void *theirs) {
    if (m->memberKind == DDS_TK_WSTRING) {
        return DDS_Wstring_cmp(static_cast<const DDS_Wchar *>(mine), static_cast<const DDS_Wchar *>(theirs)) == 0;
    }
    const auto *a = static_cast<const char *>(mine), *b = static_cast<const char *>(theirs);
    if (std::strcmp(a, b) == 0) return true;
    DDDLog_local(METHOD_VISIT, DDS_LOG_DYNAMICDATA2_STRING_NOT_EQUAL_ss, a, b);
    return false;
}

// Only the counts are compared: 3 against 5 elements is a difference at once, while 3 against 3
// leaves the elements to their own visits.
bool sameLength(const void *mine, const void *theirs) {
    DDS_UnsignedLong a =
        DDS_DynamicData2SequenceMember_getLength(static_cast<const DDS_DynamicData2SequenceMember *>(mine));
    DDS_UnsignedLong b =
        DDS_DynamicData2SequenceMember_getLength(static_cast<const DDS_DynamicData2SequenceMember *>(theirs));
    if (a == b) return true;
    DDDLog_local(METHOD_VISIT, DDS_LOG_DYNAMICDATA2_SEQUENCE_LENGTH_NOT_EQUAL_dd, int(a), int(b));
    return false;
}

bool sameValue(const Member *m, const void *mine, const void *theirs) {
    if (isPrimitiveKind(m->memberKind)) {
        size_t size = m->memberKind == DDS_TK_ENUM ? 4 : ddd::primitiveSize(m->memberKind);
        // Values are compared octet by octet, so for floating point 0.0 and -0.0 differ, while two
        // NaNs with the same bits are equal.
        return std::memcmp(mine, theirs, size) == 0;
    }
    if (ddd::isText(m->memberKind)) return sameText(m, mine, theirs);
    if (m->memberKind == DDS_TK_SEQUENCE) return sameLength(mine, theirs);
    return true;  // the members of other complex values are visited in turn
}

void logDifference(const Member *m) {
    const char *container = ddd::nameForLog(m->containerType);
    if (m->memberName != nullptr) {
        DDDLog_local(METHOD_VISIT, DDS_LOG_DYNAMICDATA2_MEMBER_NOT_EQUAL_NAME_ss, m->memberName, container);
    } else if (m->enclosingName != nullptr) {
        // Elements of a collection have no name of their own, so the index and the enclosing
        // member's name identify them.
        DDDLog_local(METHOD_VISIT, DDS_LOG_DYNAMICDATA2_MEMBER_NOT_EQUAL_INDEX_dss, int(m->index), m->enclosingName,
                     container);
    } else {
        DDDLog_local(METHOD_VISIT, DDS_LOG_DYNAMICDATA2_MEMBER_NOT_EQUAL_INDEX_d, int(m->index));
    }
}

bool compare(Ctx *c, const Member *m) {
    const void *mine = textOrEmpty(m, m->address), *theirs = textOrEmpty(m, c->otherAddress);
    if (mine == nullptr || theirs == nullptr) {
        // At least one pointer is null here, so they match only if both are: two unset members are
        // equal, one set and one unset are not. The log names the side that is set first.
        if (mine == theirs) return true;
        DDDLog_local(METHOD_VISIT, DDS_LOG_DYNAMICDATA2_BOTH_MEMBERS_NOT_SET_ss, mine != nullptr ? "self" : "other",
                     mine != nullptr ? "other" : "self");
        return false;
    }
    return sameValue(m, mine, theirs);
}

DDS_ReturnCode_t equalVisit(DDS_DynamicData2Visitor *v, const Member *m) {
    Ctx *c = contextOf(v);
    if (!compare(c, m)) {
        c->equal = DDS_BOOLEAN_FALSE;
        v->proceed = DDS_BOOLEAN_FALSE;
        logDifference(m);
    }
    // A difference is not an error, so the code stays OK and the result travels in the context.
    return DDS_RETCODE_OK;
}

void *equalBindToSequence(DDS_DynamicData2Visitor *v, const DDS_DynamicData2SequenceMember *sequence) {
    Ctx *c = contextOf(v);
    // The other sample's base moves into its buffer as a side effect, while self's buffer is the
    // return value. Each record is resolved with the memory manager of its own sample.
    c->otherBase = DDS_DynamicData2SequenceMember_getBuffer(
        static_cast<const DDS_DynamicData2SequenceMember *>(c->otherBase), c->otherMemory);
    return DDS_DynamicData2SequenceMember_getBuffer(sequence, v->memory);
}

void equalLocateMember(DDS_DynamicData2Visitor *v, Member *m) {
    Ctx *c = contextOf(v);
    // The same member description is applied to both samples, which is valid only because
    // sameTypes has accepted their types.
    m->address = ddd::memberAddress(v->memory, v->base, *m);
    c->otherAddress = ddd::memberAddress(c->otherMemory, c->otherBase, *m);
}

// Both bases are saved before they are overwritten; saving only self's would leave the other
// sample one level too deep after equalPop.
void equalPush(DDS_DynamicData2Visitor *v, const Member *m, DDS_DynamicData2VisitorFrame *frame) {
    Ctx *c = contextOf(v);
    *frame = DDS_DynamicData2VisitorFrame{v->base, c->otherBase, 0, DDS_BOOLEAN_FALSE};
    v->base = m->address;
    c->otherBase = c->otherAddress;
}

void equalPop(DDS_DynamicData2Visitor *v, const Member *, const DDS_DynamicData2VisitorFrame *frame) {
    Ctx *c = contextOf(v);
    v->base = frame->base;
    c->otherBase = frame->otherBase;
}

bool sameTypes(DDS_DynamicData2 *self, DDS_DynamicData2 *other) {
    const DDS_TypeCode *a = ddd::optimizedType(self), *b = ddd::optimizedType(other);
    // Identical pointers need no deep comparison, and two samples that both lack a type also pass
    // here.
    if (a == b) return true;
    if (a != nullptr && b != nullptr && DDS_TypeCode_equal(a, b, nullptr)) return true;
    DDDLog_local(METHOD_EQUAL, DDS_LOG_DYNAMICDATA2_TYPES_NOT_EQUAL_ss, ddd::nameForLog(a), ddd::nameForLog(b));
    return false;
}

bool sameTopLevelLength(DDS_DynamicData2 *self, DDS_DynamicData2 *other) {
    // A top-level sequence is not a member of anything, so sameLength is not reached for it
    // through a member visit. The other sample has the same kind, as sameTypes ran before.
    if (ddd::maskedKind(ddd::optimizedType(self)) != DDS_TK_SEQUENCE) return true;
    DDS_UnsignedLong a = DDS_DynamicData2SequenceMember_getLength(ddd::sequenceRecordOf(self));
    DDS_UnsignedLong b = DDS_DynamicData2SequenceMember_getLength(ddd::sequenceRecordOf(other));
    if (a == b) return true;
    DDDLog_local(METHOD_EQUAL, DDS_LOG_DYNAMICDATA2_SEQUENCE_LENGTH_NOT_EQUAL_dd, int(a), int(b));
    return false;
}

}  // namespace

extern "C" {

void DDS_DynamicData2VisitorEqualContext_initialize(DDS_DynamicData2VisitorEqualContext *self,
                                                    REDAInlineMemory *selfMemory, REDAInlineMemory *otherMemory,
                                                    void *selfSample, void *otherSample) {
    *self = DDS_DynamicData2VisitorEqualContext{};
    self->visitor =
        DDS_DynamicData2Visitor{selfMemory,        selfSample, DDS_BOOLEAN_TRUE, equalVisit, equalBindToSequence,
                                equalLocateMember, equalPush,  equalPop,         0};
    // The flag starts true and is only ever cleared, so a type with no members to visit yields
    // equality.
    self->equal = DDS_BOOLEAN_TRUE;
    self->otherMemory = otherMemory;
    self->otherBase = otherSample;
}

DDS_Boolean DDS_DynamicData2_equal(DDS_DynamicData2 *self, DDS_DynamicData2 *other) {
    // Identity is settled before the CDR check, so a sample equals itself in whatever form it is
    // held. Two null pointers are excluded and end as a bad parameter.
    if (self == other && self != nullptr) return DDS_BOOLEAN_TRUE;
    if (self == nullptr || other == nullptr) {
        DDDLog_exception(METHOD_EQUAL, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "other");
        return DDS_BOOLEAN_FALSE;
    }
    if (ddd::refuseCdr(self, METHOD_EQUAL) || ddd::refuseCdr(other, METHOD_EQUAL)) return DDS_BOOLEAN_FALSE;
    if (!sameTypes(self, other)) return DDS_BOOLEAN_FALSE;
    const DDS_TypeCode *type = ddd::optimizedType(self);
    if (type == nullptr || self->_sample == nullptr || other->_sample == nullptr) {
        // Without a type or storage there is nothing to walk, so the sample pointers decide: both
        // null is equal, one null is not.
        return self->_sample == other->_sample ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
    if (ddd::hasFlag(self, DDS_DYNAMIC_DATA2_ONE_BASED_INDEXING) !=
        ddd::hasFlag(other, DDS_DYNAMIC_DATA2_ONE_BASED_INDEXING)) {
        DDDLog_exception(METHOD_EQUAL, ZUV_LOG_ANY_FAILURE_s, "dynamic data objects use different based indexes");
    }
    if (!sameTopLevelLength(self, other)) return DDS_BOOLEAN_FALSE;
    DDS_DynamicData2VisitorEqualContext context;
    DDS_DynamicData2VisitorEqualContext_initialize(&context, self->_memoryManager, other->_memoryManager, self->_sample,
                                                   other->_sample);
    // Self's type drives the walk through both samples.
    if (DDS_DynamicData2Visitor_visitContainer(&context.visitor, type, nullptr, nullptr) != DDS_RETCODE_OK) {
        DDDLog_exception(METHOD_EQUAL, ZUV_LOG_ANY_FAILURE_s, "error comparing objects for equality");
        return DDS_BOOLEAN_FALSE;
    }
    return context.equal;
}

}  // extern "C"
