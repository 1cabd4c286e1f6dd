// Resolution of a container's queued symbols at its end tag: passes over
// the queue, newest symbol first, until nothing is left or a pass makes no
// progress; then one more pass reports what cannot be found.  Each
// resolved symbol writes the real type, bound, dimension or label into the
// slot that held the stand-in.
#include <cstring>
#include <string>

#include "qolvcore/cdr_union_labels.h"
#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"
#include "xml/xml_element_helpers.h"
#include "xml/xml_type_code.h"
#include "xml/xml_type_elements.h"
#include "xml/xml_types.h"

// Empties a container's symbol queue by repeated passes, so that symbols depending on one another
// can settle whatever their order. By its kind a symbol either has a found type cloned into its
// owner's type code, or has its text evaluated and the number stored there. The outcome decides
// whether the symbol leaves the queue, waits for another pass or ends the work with the context's
// error flag set. Failed evaluations stay quiet until a pass gets nowhere; one reporting pass then
// makes them fatal. Unions are checked for shared labels last, when the labels are in place.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace {

constexpr const char *END_TAG_METHOD = "DDS_XMLTypes_on_end_tag";

// Later keeps the symbol queued for another pass; Fatal stops the whole resolution, not just this
// symbol.
enum class Outcome { Resolved, Later, Fatal };

using qolv::xml::tagIs;

Outcome fatal(const char *what) {
    DDSLog_exception(SUBMODULE, END_TAG_METHOD, ZUV_LOG_GET_FAILURE_s, what);
    return Outcome::Fatal;
}

DDS_XMLTypeCode *typeElementOf(DDS_XMLObject *object) { return reinterpret_cast<DDS_XMLTypeCode *>(object); }

// ---- Types ----------------------------------------------------------------------------

// The slot of a member's type, stepping into collections.
DDS_TypeCode **memberSlot(DDS_XMLTypeCode *owner, DDS_Long memberIndex) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode *tc = owner->typeCode;
    DDS_TypeCode **slot = nullptr;
    if (DDS_TypeCode_kind(tc, &ex) == DDS_TK_ALIAS) {
        slot = DDS_TypeCode_content_type_reference(tc, &ex);
    } else {
        slot = DDS_TypeCode_member_type_reference(tc, static_cast<DDS_UnsignedLong>(memberIndex), &ex);
    }
    // An array of sequences takes two steps: from the array to the sequence, then from the
    // sequence to its element. An array met in the second step ends the walk, so the slot is then
    // the one holding that array.
    for (int step = 0; slot != nullptr && *slot != nullptr && step < 2; ++step) {
        DDS_TCKind kind = DDS_TypeCode_kind(*slot, &ex);
        if (kind != DDS_TK_SEQUENCE && kind != DDS_TK_ARRAY) break;
        if (step == 1 && kind != DDS_TK_SEQUENCE) break;
        slot = DDS_TypeCode_content_type_reference(*slot, &ex);
    }
    return slot;
}

// Member ids of a value type whose base is now known continue after the
// base's; explicit ids stay.
void renumber(DDS_XMLTypeCode *owner, DDS_XMLTypeCode *base) {
    owner->lastMemberId = base->lastMemberId;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_UnsignedLong count = DDS_TypeCode_member_count(owner->typeCode, &ex);
    for (DDS_UnsignedLong i = 0; i < count; ++i) {
        DDS_TypeCodeMember *member = DDS_TypeCode_get_member_by_index(owner->typeCode, i, &ex);
        if (member == nullptr) continue;
        // A member beyond the end of the flag array counts as having no explicit id.
        const bool explicitId =
            static_cast<DDS_Long>(i) < owner->explicitIdFlagsCapacity && owner->explicitIdFlags[i] != DDS_BOOLEAN_FALSE;
        if (!explicitId) member->id = owner->lastMemberId + 1;
        owner->lastMemberId = member->id;
    }
}

Outcome placeType(DDS_XMLSymbol *symbol, DDS_XMLTypeCode *found) {
    DDS_XMLTypeCode *owner = typeElementOf(symbol->owner);
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode **slot = nullptr;
    if (symbol->kind == DDS_XML_SYMBOL_BASE_TYPE) {
        slot = DDS_TypeCode_concrete_base_type_reference(owner->typeCode, &ex);
    } else if (symbol->kind == DDS_XML_SYMBOL_DISCRIMINATOR_TYPE) {
        slot = DDS_TypeCode_discriminator_type_reference(owner->typeCode, &ex);
    } else {
        // A typedef takes over the last member id of the type it names, because renumber reads
        // that field when a value type uses the typedef as its base.
        if (DDS_TypeCode_kind(owner->typeCode, &ex) == DDS_TK_ALIAS) owner->lastMemberId = found->lastMemberId;
        slot = memberSlot(owner, symbol->memberIndex);
    }
    if (slot == nullptr) return fatal("member type reference");
    if (!DDS_XMLTypeCode_checkLimits(owner, found->typeCode, symbol->line)) return Outcome::Fatal;
    owner->measured = DDS_BOOLEAN_FALSE;  // a placeholder is replaced, not added to
    // The owner gets a copy of its own, since slots are emptied through the owner's factory and a
    // shared type code would be deleted under the element that defined it.
    DDS_TypeCode *clone = DDS_TypeCodeFactory_clone_tc(owner->typeCodeFactory, found->typeCode, &ex);
    if (clone == nullptr) {
        DDSLog_exception(SUBMODULE, END_TAG_METHOD, ZUV_LOG_CREATION_FAILURE_s, "typecode");
        return Outcome::Fatal;
    }
    // The old type goes only after the clone has succeeded, so the slot never points at a deleted
    // type. A discriminator's old type is overwritten without a delete.
    if (symbol->kind != DDS_XML_SYMBOL_DISCRIMINATOR_TYPE && *slot != nullptr) {
        DDS_TypeCodeFactory_delete_tc(owner->typeCodeFactory, *slot, &ex);
    }
    *slot = clone;
    // Has to follow the placing of the base, and concerns only the owner's own members.
    if (symbol->kind == DDS_XML_SYMBOL_BASE_TYPE) renumber(owner, found);
    return Outcome::Resolved;
}

// Evaluates a const whose value waited for its type or a later constant.
Outcome evaluateConst(DDS_XMLSymbol *symbol, DDS_XMLConst *constant, bool reporting, ZUVXMLContext *context) {
    // A const with nothing to evaluate, or with its value already known, lets its symbol leave the
    // queue at once.
    if (!constant->needsEvaluation || constant->isResolved) return Outcome::Resolved;
    int result =
        DDS_XMLObject_evaluate_expression(&constant->base, &constant->expressionValue, constant->expression,
                                          reporting ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE, symbol->line, context);
    if (result == DDS_EXPRESSION_OK) return Outcome::Resolved;
    // In a quiet pass a failure may only mean that another constant is not known yet, so the
    // symbol waits.
    if (!reporting) return Outcome::Later;
    DDSLog_exception(SUBMODULE, END_TAG_METHOD, ZUV_LOG_ANY_s, "error evaluating const expression");
    return Outcome::Fatal;
}

Outcome resolveType(DDS_XMLSymbol *symbol, bool reporting, ZUVXMLContext *context) {
    symbol->resolved = DDS_XMLObject_lookup(symbol->owner, symbol->name);
    // A missing name is fatal even in a quiet pass: passes fill in types and values but add no
    // elements, so trying again would find nothing new.
    if (symbol->resolved == nullptr) {
        if (symbol->report != nullptr) symbol->report(symbol);
        return Outcome::Fatal;
    }
    const bool typeElement = DDS_XMLTypeCode_is_type_element(symbol->resolved) != DDS_BOOLEAN_FALSE;
    if (typeElement && DDS_XMLTypeCode_has_unresolved_symbols(typeElementOf(symbol->resolved))) {
        return Outcome::Later;
    }
    // Runs after the lookup has filled in the symbol's resolved field, so the callback can inspect
    // the object found. A refusal is final.
    if (symbol->check != nullptr && !symbol->check(symbol)) return Outcome::Fatal;
    if (symbol->kind == DDS_XML_SYMBOL_CONST_TYPE) {
        return evaluateConst(symbol, reinterpret_cast<DDS_XMLConst *>(symbol->owner), reporting, context);
    }
    // The lookup goes by name and may find an object that is not a type. Const symbols have
    // branched off above and do not need a type code here.
    if (!typeElement || typeElementOf(symbol->resolved)->typeCode == nullptr) return fatal("type kind");
    return placeType(symbol, typeElementOf(symbol->resolved));
}

// ---- Expressions ------------------------------------------------------------------------

DDS_TypeCode *expressionType(DDS_XMLTypeCode *owner, DDS_Long memberIndex) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    if (memberIndex == -1) return DDS_TypeCode_content_type(owner->typeCode, &ex);
    return DDS_TypeCode_member_type(owner->typeCode, static_cast<DDS_UnsignedLong>(memberIndex), &ex);
}

// The slot of a bound: inside an array's element, and for a string
// bound inside a sequence's element.
DDS_UnsignedLong *boundSlot(DDS_TypeCode *type, DDS_Long boundKind) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    if (DDS_TypeCode_kind(type, &ex) == DDS_TK_ARRAY) type = DDS_TypeCode_content_type(type, &ex);
    if (type != nullptr && boundKind == DDS_TK_STRING && DDS_TypeCode_kind(type, &ex) == DDS_TK_SEQUENCE) {
        type = DDS_TypeCode_content_type(type, &ex);
    }
    return type != nullptr ? DDS_TypeCode_length_reference(type, &ex) : nullptr;
}

bool dimensionsFit(DDS_TypeCode *array) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    unsigned long long product = 1;
    DDS_UnsignedLong count = DDS_TypeCode_array_dimension_count(array, &ex);
    for (DDS_UnsignedLong i = 0; i < count; ++i) {
        // Testing after each factor keeps the product in range: a value within the limit times a
        // 32-bit dimension still fits in 64 bits. Dimensions of 65536 by 65536 give 4294967296 and
        // are refused.
        product *= DDS_TypeCode_array_dimension(array, i, &ex);
        if (product > DDS_XML_ARRAY_ELEMENTS_MAX) return false;
    }
    return true;
}

Outcome storeDimension(DDS_XMLSymbol *symbol, DDS_TypeCode *type, const DDS_ExpressionValue &value) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // An array needs at least one element, so 0 is refused. The test uses the full 64-bit value,
    // before the cast below could cut it down.
    if (value.value.ull == 0 || value.value.ull > 0xFFFFFFFFull) {
        DDSLog_exception(SUBMODULE, END_TAG_METHOD, ZUVXML_LOG_PARSER_INVALID_UINT_VALUE_IN_EXPRESSION_dusuu,
                         symbol->line, static_cast<unsigned int>(value.value.ull),
                         value.value.ull == 0 ? "small" : "large", 1u, 0xFFFFFFFFu);
        return Outcome::Fatal;
    }
    DDS_UnsignedLong *slot =
        DDS_TypeCode_array_dimension_reference(type, static_cast<DDS_UnsignedLong>(symbol->dimensionIndex), &ex);
    if (slot == nullptr) return fatal("type array dimension reference");
    *slot = static_cast<DDS_UnsignedLong>(value.value.ull);
    if (!dimensionsFit(type)) {
        DDSLog_exceptionTemplate(SUBMODULE, END_TAG_METHOD, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                                 "Parse error at line %d: array dimensions of type '%s' exceed 4294967295 elements",
                                 symbol->line, ZUVXMLObject_getName(symbol->owner));
        return Outcome::Fatal;
    }
    return Outcome::Resolved;
}

Outcome storeLabel(DDS_XMLSymbol *symbol, DDS_XMLTypeCode *owner, const DDS_ExpressionValue &value) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // Labels are kept as signed 32-bit numbers, so the range is tested before the value is
    // narrowed.
    if (value.value.ll < INT32_MIN || value.value.ll > INT32_MAX) {
        DDSLog_exception(SUBMODULE, END_TAG_METHOD, ZUVXML_LOG_PARSER_INVALID_INT_VALUE_IN_EXPRESSION_ddsdd,
                         symbol->line, static_cast<int>(value.value.ll), value.value.ll > 0 ? "large" : "small",
                         INT32_MIN, INT32_MAX);
        return Outcome::Fatal;
    }
    DDS_Long *slot =
        DDS_TypeCode_member_label_reference(owner->typeCode, static_cast<DDS_UnsignedLong>(symbol->memberIndex),
                                            static_cast<DDS_UnsignedLong>(symbol->labelIndex), &ex);
    if (slot == nullptr) return fatal("type member label");
    *slot = static_cast<DDS_Long>(value.value.ll);
    return Outcome::Resolved;
}

Outcome storeBound(DDS_XMLSymbol *symbol, DDS_XMLTypeCode *owner, DDS_TypeCode *type,
                   const DDS_ExpressionValue &value) {
    // The value -1 is let through as the mark for unbounded; otherwise 0 to 2147483647 is
    // accepted. So -2 is reported as too small and 2147483648 as too large.
    if (value.value.ll != -1 && (value.value.ll < 0 || value.value.ll > 0x7FFFFFFF)) {
        DDSLog_exception(SUBMODULE, END_TAG_METHOD,
                         ZUVXML_LOG_PARSER_INVALID_INT_VALUE_IN_EXPRESSION_W_UNBOUNDED_ddsddd, symbol->line,
                         static_cast<int>(value.value.ll), value.value.ll > 0 ? "large" : "small", 0, 0x7FFFFFFF, -1);
        return Outcome::Fatal;
    }
    DDS_UnsignedLong *slot = boundSlot(type, symbol->boundKind);
    if (slot == nullptr) return fatal("type length reference");
    // An unbounded length is stored as the maximum that applies to the owner, with separate maxima
    // for sequences and strings. A bound of 255 is stored as it is.
    DDS_XMLTypeClassBounds bounds = DDS_XMLTypeCode_get_bounds(&owner->base);
    DDS_Long unbounded =
        symbol->boundKind == DDS_TK_SEQUENCE ? bounds.unboundedSequenceMaxLength : bounds.unboundedStringMaxLength;
    *slot = static_cast<DDS_UnsignedLong>(value.value.ll == -1 ? unbounded : value.value.ll);
    return Outcome::Resolved;
}

Outcome resolveExpression(DDS_XMLSymbol *symbol, bool reporting, ZUVXMLContext *context) {
    if (tagIs(symbol->owner, "const")) {
        return evaluateConst(symbol, reinterpret_cast<DDS_XMLConst *>(symbol->owner), reporting, context);
    }
    DDS_XMLTypeCode *owner = typeElementOf(symbol->owner);
    DDS_TypeCode *type = expressionType(owner, symbol->memberIndex);
    // A label is written through the owner's type code, so only a label symbol can do without a
    // type here.
    if (type == nullptr && symbol->labelIndex < 0) {
        return fatal(symbol->memberIndex == -1 ? "content type" : "member type");
    }
    DDS_ExpressionValue value{};
    // The kind set here asks for an unsigned result for dimensions and a signed one otherwise, so
    // that negative labels and the unbounded mark of -1 keep their sign.
    value.kind = symbol->boundKind == DDS_TK_ARRAY ? DDS_TK_ULONGLONG : DDS_TK_LONGLONG;
    int result = DDS_XMLObject_evaluate_expression(
        symbol->owner, &value, symbol->name, reporting ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE, symbol->line, context);
    if (result != DDS_EXPRESSION_OK) {
        if (!reporting) return Outcome::Later;
        DDSLog_exception(SUBMODULE, END_TAG_METHOD, ZUV_LOG_ANY_s, "error evaluating const expression");
        return Outcome::Fatal;
    }
    // Labels have to be picked out first: their bound kind is 0, so they would otherwise fall
    // through to storeBound.
    if (symbol->labelIndex >= 0) return storeLabel(symbol, owner, value);
    if (symbol->boundKind == DDS_TK_ARRAY) return storeDimension(symbol, type, value);
    return storeBound(symbol, owner, type, value);
}

Outcome resolveOne(DDS_XMLSymbol *symbol, bool reporting, ZUVXMLContext *context) {
    switch (symbol->kind) {
        case DDS_XML_SYMBOL_MEMBER_TYPE:
        case DDS_XML_SYMBOL_BASE_TYPE:
        case DDS_XML_SYMBOL_DISCRIMINATOR_TYPE:
        case DDS_XML_SYMBOL_CONST_TYPE: return resolveType(symbol, reporting, context);
        case DDS_XML_SYMBOL_EXPRESSION: return resolveExpression(symbol, reporting, context);
        // An unknown kind is dropped as if resolved, as no pass could ever settle it.
        default: return Outcome::Resolved;
    }
}

void clearQueue(REDAInlineList *queue) {
    // Starts again from the front each time, because the node just removed is freed together with
    // its symbol.
    while (REDAInlineListNode *node = REDAInlineList_getFirst(queue)) {
        (void)REDAInlineList_removeNode(queue, node);
        DDS_XMLSymbol_delete(reinterpret_cast<DDS_XMLSymbol *>(node));
    }
}

// One pass over the queue; false after a fatal symbol.
bool pass(REDAInlineList *queue, bool reporting, bool &progress, ZUVXMLContext *context) {
    REDAInlineListNode *node = REDAInlineList_getFirst(queue);
    while (node != nullptr) {
        // Read before the symbol is deleted, since the node is freed with it.
        REDAInlineListNode *next = node->next;
        auto *symbol = reinterpret_cast<DDS_XMLSymbol *>(node);
        Outcome outcome = resolveOne(symbol, reporting, context);
        if (outcome == Outcome::Fatal) return false;
        if (outcome == Outcome::Resolved) {
            (void)REDAInlineList_removeNode(queue, node);
            DDS_XMLSymbol_delete(symbol);
            progress = true;
        }
        node = next;
    }
    return true;
}

// What is left can never resolve (the types refer to one another): each
// stays a placeholder, said once with its name and line.
void reportLeftovers(REDAInlineList *queue) {
    for (REDAInlineListNode *node = REDAInlineList_getFirst(queue); node != nullptr; node = node->next) {
        auto *symbol = reinterpret_cast<DDS_XMLSymbol *>(node);
        DDSLog_exceptionTemplate(SUBMODULE, END_TAG_METHOD, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                                 "Parse error at line %d: '%s' cannot be resolved (circular definition)", symbol->line,
                                 symbol->name);
    }
}

// Once every label is known: a union whose cases share a label is refused,
// naming it (the type-code factory and the type-object reader refuse the
// same unions through the same search).
bool unionCasesHaveOwnLabels(DDS_XMLObject *object) {
    if (!tagIs(object, "union")) return true;
    const DDS_TypeCode *tc = typeElementOf(object)->typeCode;
    if (tc == nullptr || DDS_TypeCode_has_unresolved_symbols(tc)) return true;
    DDS_Long label = 0;
    uint32_t first = 0, second = 0;
    if (!ZUVCdrTypeCode_find_shared_label(tc, &label, &first, &second)) return true;
    char text[512];
    (void)ZUVCdrUnionLabels_describeShared(text, sizeof text, tc->name, label, tc->members[first].name,
                                           tc->members[second].name);
    DDSLog_exceptionTemplate(SUBMODULE, END_TAG_METHOD, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE, "Parse error: %s", text);
    return false;
}

// Visits the element and then everything below it, stopping at the first union refused, so one run
// names at most one.
bool everyUnionHasOwnLabels(DDS_XMLObject *object) {
    if (!unionCasesHaveOwnLabels(object)) return false;
    for (DDS_XMLObject *child = ZUVXMLObject_getFirstChild(object); child != nullptr;
         child = ZUVXMLObject_getNextSibling(child)) {
        if (!everyUnionHasOwnLabels(child)) return false;
    }
    return true;
}

}  // namespace

extern "C" {

void DDS_XMLTypes_resolveSymbols(DDS_XMLTypes *self, ZUVXMLContext *context) {
    if (self == nullptr) return;
    REDAInlineList *queue = &self->unresolvedSymbols;
    bool reporting = false;
    // A quiet pass without progress switches to reporting, and the loop ends after that one pass.
    // Each pass with progress removes at least one symbol, so the loop is bound to end: three
    // symbols need at most four passes, two that settle one each, one that settles none and the
    // reporting one.
    while (REDAInlineList_getSize(queue) > 0) {
        bool progress = false;
        if (!pass(queue, reporting, progress, context)) {
            if (context != nullptr) context->error = 1;
            clearQueue(queue);
            return;
        }
        if (reporting) break;
        if (!progress) reporting = true;
    }
    if (REDAInlineList_getSize(queue) > 0) reportLeftovers(queue);
    // The detached container has no initialised element to walk, so it is left out. The walk comes
    // before the test for a context, so a shared label is logged even when there is no context to
    // mark.
    if (ZUVXMLObject_isInitialized(&self->base) && !everyUnionHasOwnLabels(&self->base) && context != nullptr) {
        context->error = 1;
    }
}

}  // extern "C"
