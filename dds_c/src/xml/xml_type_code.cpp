// The common record of XML type elements: life cycle, the name under which
// a type code is created, unresolved placeholders, the size limits of a
// type, and constant expressions over the document's constants and
// enumerators.
#include "xml/xml_type_code.h"

#include <cstring>
#include <string>
#include <vector>

#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"
#include "xml/xml_element_helpers.h"
#include "xml/xml_helper.h"
#include "xml/xml_type_elements.h"
#include "xml/xml_types.h"

// Holds what all type elements share: setting up and tearing down the record, naming its type
// code, searching type codes for placeholders, limiting their size, and looking up names in
// constant expressions. The placeholder search and the size count both walk type codes recursively
// and use a WalkPath to stop at recursive types. Expressions go through an evaluator that calls
// back into DDS_XMLTypeCode_get_const_value, which tries discriminator enumerators, then
// constants, then enumerators of the document. Lookup results distinguish an unresolved name from
// a hard failure, since only the former lets the search go on.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace {

// The starting length of explicitIdFlags, also stored as its capacity.
constexpr DDS_Long kInitialIdFlags = 32;

using qolv::xml::tagIs;

bool isRootTag(const DDS_XMLObject *root) {
    // A null root stands for an element without a parent, whose name needs no library part
    // removed.
    return root == nullptr || tagIs(root, "types") || tagIs(root, "type_library");
}

// ---- Placeholders --------------------------------------------------------------------

bool isAggregate(DDS_TCKind kind) {
    // These are the kinds that the walks push on their path before descending into members. An
    // enum is not among them, although it has members too, because those members carry no types to
    // follow.
    return kind == DDS_TK_STRUCT || kind == DDS_TK_UNION || kind == DDS_TK_VALUE || kind == DDS_TK_SPARSE;
}

// The types a walk is inside: a type met again on it is a back-reference
// of a recursive type (a sequence of itself), already being walked.
struct WalkPath {
    // Holds only the types currently being walked, not all those seen so far: a type is pushed
    // before its members and popped after them. Two sibling members of the same type are therefore
    // both walked.
    std::vector<const DDS_TypeCode *> types;
    bool holds(const DDS_TypeCode *tc) const {
        for (const DDS_TypeCode *t : types) {
            if (t == tc) return true;
        }
        return false;
    }
};

// Declared ahead because this function and membersUnresolved call each other.
bool hasUnresolved(const DDS_TypeCode *tc, int depth, WalkPath &path);

bool membersUnresolved(const DDS_TypeCode *tc, DDS_TCKind kind, int depth, WalkPath &path) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // Value types are searched through their base before their own members, since a placeholder
    // may sit in the base alone.
    if (kind == DDS_TK_VALUE || kind == DDS_TK_SPARSE) {
        DDS_TypeCode *base = DDS_TypeCode_concrete_base_type(tc, &ex);
        // A type code that cannot be queried counts as having no placeholder, here and in the
        // other error exits of this walk.
        if (ex != DDS_EXCEPTION_CODE_OK) return false;
        if (base != nullptr && hasUnresolved(base, depth + 1, path)) return true;
    }
    DDS_UnsignedLong count = DDS_TypeCode_member_count(tc, &ex);
    for (DDS_UnsignedLong i = 0; ex == DDS_EXCEPTION_CODE_OK && i < count; ++i) {
        DDS_TypeCode *member = DDS_TypeCode_member_type(tc, i, &ex);
        if (member != nullptr && hasUnresolved(member, depth + 1, path)) return true;
    }
    return false;
}

bool hasUnresolved(const DDS_TypeCode *tc, int depth, WalkPath &path) {
    // Returning false for a type on the path loses nothing, because the outer walk is still going
    // through its members and will report a placeholder there. The depth bound ends the recursion
    // for types nested deeper than the limit allows.
    if (tc == nullptr || depth > DDS_XML_TYPE_DEPTH_MAX + 2 || path.holds(tc)) return false;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TCKind kind = DDS_TypeCode_kind(tc, &ex);
    if (ex != DDS_EXCEPTION_CODE_OK) return false;
    if (isAggregate(kind)) {
        const char *name = DDS_TypeCode_name(tc, &ex);
        // The placeholder is recognized by its name alone, so that name is reserved: a type of a
        // document using it would count as unresolved.
        if (name != nullptr && std::strcmp(name, DDS_XML_UNRESOLVED_TYPE_NAME) == 0) return true;
        path.types.push_back(tc);
        // The result is kept in a variable so that the pop takes place whatever the answer; an
        // early return would leave the type on the path.
        const bool unresolved = membersUnresolved(tc, kind, depth, path);
        path.types.pop_back();
        return unresolved;
    }
    if (kind == DDS_TK_SEQUENCE || kind == DDS_TK_ARRAY || kind == DDS_TK_ALIAS) {
        // Wrappers add to the depth but not to the path. For a sequence of sequences of the
        // placeholder the walk runs at depths 0, 1 and 2 and returns true.
        return hasUnresolved(DDS_TypeCode_content_type(tc, &ex), depth + 1, path);
    }
    return false;
}

// ---- Size of a type ----------------------------------------------------------------------

struct Shape {
    long nodes = 0;
    int depth = 0;
    // Once set, it ends the count; nodes and depth are then no longer the full size of the type.
    bool over = false;
};

// Counts the nodes of a type and its nesting, stopping at the limits; a
// back-reference to a type being walked counts as one node.
void measure(const DDS_TypeCode *tc, int level, Shape &shape, WalkPath &path) {
    if (tc == nullptr || shape.over) return;
    // The node is counted before the test, so a type exactly at either limit still passes. For a
    // struct holding a sequence of long and a plain long, the count is struct 1, sequence 2,
    // element 3, long 4, and the greatest level is 3.
    if (++shape.nodes > DDS_XML_TYPE_NODE_COUNT_MAX || level > DDS_XML_TYPE_DEPTH_MAX) {
        shape.over = true;
        return;
    }
    if (level > shape.depth) shape.depth = level;
    // The test comes after counting, so a back-reference costs one node and is not entered. A
    // struct whose only member is a sequence of itself measures 3 nodes: the struct, the sequence
    // and the reference back.
    if (path.holds(tc)) return;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TCKind kind = DDS_TypeCode_kind(tc, &ex);
    if (kind == DDS_TK_SEQUENCE || kind == DDS_TK_ARRAY || kind == DDS_TK_ALIAS) {
        measure(DDS_TypeCode_content_type(tc, &ex), level + 1, shape, path);
        return;
    }
    if (!isAggregate(kind)) return;
    path.types.push_back(tc);
    // A discriminator counts as a node one level down, just as a member does, and so does the base
    // of a value type.
    if (kind == DDS_TK_UNION) measure(DDS_TypeCode_discriminator_type(tc, &ex), level + 1, shape, path);
    if (kind == DDS_TK_VALUE || kind == DDS_TK_SPARSE) {
        measure(DDS_TypeCode_concrete_base_type(tc, &ex), level + 1, shape, path);
    }
    DDS_UnsignedLong count = DDS_TypeCode_member_count(tc, &ex);
    // Testing over in the loop stops a type with many members right after the limit is passed,
    // while still reaching the pop below.
    for (DDS_UnsignedLong i = 0; i < count && !shape.over; ++i) {
        measure(DDS_TypeCode_member_type(tc, i, &ex), level + 1, shape, path);
    }
    path.types.pop_back();
}

// ---- Names in expressions --------------------------------------------------------------

bool report(DDS_ExpressionEvaluator *evaluator) { return evaluator != nullptr && evaluator->reportErrors != 0; }

// Type-code failures are reported as unresolved, not as hard errors, so
// DDS_XMLTypeCode_get_const_value carries on with its other lookups. The message appears only if
// the evaluator reports errors.
int failLookup(DDS_ExpressionEvaluator *evaluator, const char *text) {
    if (report(evaluator)) DDSLog_exception(SUBMODULE, "DDS_XMLTypeCode_get_const_value", ZUV_LOG_ANY_s, text);
    return DDS_EXPRESSION_UNRESOLVED;
}

// The ordinal of a name among the enumerators of a union's discriminator:
// 0 found, 3 not found or unreadable, 4 a name too long.
int discriminatorEnumerator(DDS_ExpressionEvaluator *evaluator, DDS_ExpressionValue *value, const char *name,
                            DDS_XMLObject *object) {
    if (!DDS_XMLTypeCode_is_type_element(object)) return DDS_EXPRESSION_UNRESOLVED;
    DDS_TypeCode *tc = reinterpret_cast<DDS_XMLTypeCode *>(object)->typeCode;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    if (tc == nullptr) return DDS_EXPRESSION_UNRESOLVED;
    DDS_TCKind kind = DDS_TypeCode_kind(tc, &ex);
    if (ex != DDS_EXCEPTION_CODE_OK) return failLookup(evaluator, "failed to retrieve type-code kind");
    if (kind != DDS_TK_UNION) return DDS_EXPRESSION_UNRESOLVED;
    DDS_TypeCode *disc = DDS_TypeCode_discriminator_type(tc, &ex);
    if (disc == nullptr) return failLookup(evaluator, "failed to retrieve union discriminator");
    // The discriminator may be a typedef of an enum, so aliases are removed before its kind is
    // tested.
    disc = DDS_TypeCode_get_content_no_alias(disc);
    if (disc == nullptr || DDS_TypeCode_kind(disc, &ex) != DDS_TK_ENUM) return DDS_EXPRESSION_UNRESOLVED;
    // A length beyond the DDS_Long range gives the limit code instead of the unresolved one, which
    // makes the caller stop rather than try further lookups.
    if (std::strlen(name) > 0x7FFFFFFFu) {
        DDSLog_exceptionTemplate(SUBMODULE, "DDS_XMLTypeCode_get_const_value", ZUV_LOG_FAILED_TO_TRANSFORM_TEMPLATE,
                                 "size_t %zu to DDS_Long.\n", std::strlen(name));
        return DDS_EXPRESSION_LIMIT;
    }
    // Only the part after the last colon is compared with the enumerators, so "Color::RED" is
    // matched as "RED" and a plain "RED" is taken whole.
    const char *own = std::strrchr(name, ':');
    own = own != nullptr ? own + 1 : name;
    DDS_UnsignedLong count = DDS_TypeCode_member_count(disc, &ex);
    if (ex != DDS_EXCEPTION_CODE_OK) return failLookup(evaluator, "failed to retrieve enum member count");
    for (DDS_UnsignedLong i = 0; i < count; ++i) {
        const char *member = DDS_TypeCode_member_name(disc, i, &ex);
        if (member == nullptr) return failLookup(evaluator, "failed to retrieve enum member name");
        if (std::strcmp(member, own) != 0) continue;
        DDS_Long ordinal = DDS_TypeCode_member_ordinal(disc, i, &ex);
        if (ex != DDS_EXCEPTION_CODE_OK) return failLookup(evaluator, "failed to retrieve ordinal value");
        // Enumerators enter expressions as 64-bit integers, here and in documentEnumerator,
        // whatever the width of the ordinal.
        value->kind = DDS_TK_LONGLONG;
        value->value.ll = ordinal;
        return DDS_EXPRESSION_OK;
    }
    return DDS_EXPRESSION_UNRESOLVED;
}

int documentEnumerator(DDS_ExpressionEvaluator *evaluator, DDS_ExpressionValue *value, const char *name,
                       DDS_XMLObject *object) {
    static const char *const METHOD = "DDS_XMLTypeCode_get_const_value";
    DDS_Long found = 0;
    int result = DDS_XMLEnum_get_enumerator_value_in_dom(&found, name, object, DDS_XMLTypes_getEnumList(object));
    // A name that is not found is logged only when the evaluator reports errors, as it may still
    // be defined later. Other failures are logged in either case.
    if (result == DDS_EXPRESSION_OK) {
        value->kind = DDS_TK_LONGLONG;
        value->value.ll = found;
    } else if (result == DDS_EXPRESSION_UNRESOLVED) {
        if (report(evaluator)) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                                     "Constant or enumerator object '%s' not found.\n", name);
        }
    } else {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "enumerator '%s' value.\n", name);
    }
    return result;
}

}  // namespace

extern "C" {

DDS_Boolean DDS_XMLTypeCode_initialize(DDS_XMLTypeCode *self, DDS_XMLExtensionClass *extension_class,
                                       DDS_XMLObject *parent, const char *name) {
    static const char *const METHOD = "DDS_XMLTypeCode_initialize";
    if (self == nullptr) return DDS_BOOLEAN_FALSE;
    // A second call keeps the existing type code and flags. For this test to mean anything, the
    // record's memory must have been cleared before the first call.
    if (ZUVXMLObject_isInitialized(&self->base)) return DDS_BOOLEAN_TRUE;
    std::memset(self, 0, sizeof *self);
    if (!DDS_XMLObject_initialize(&self->base, extension_class, parent, name, nullptr)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML typecode object");
        return DDS_BOOLEAN_FALSE;
    }
    self->typeCodeFactory = DDS_TypeCodeFactory_get_instance();
    if (self->typeCodeFactory == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_GET_FAILURE_s, "TypeCode factory");
        ZUVXMLObject_finalize(&self->base);
        return DDS_BOOLEAN_FALSE;
    }
    const char *tag = ZUVXMLExtensionClass_getTagName(extension_class);
    // A default taken from the tag, which leaves enum, typedef and bitset elements out. The struct
    // and value type initializers later replace it with what the attributes say.
    self->topLevel = tag != nullptr &&
                     (REDAString_iCompare(tag, "struct") == 0 || REDAString_iCompare(tag, "union") == 0 ||
                      REDAString_iCompare(tag, "valuetype") == 0 || REDAString_iCompare(tag, "sparse_valuetype") == 0);
    if (!ZUVOsapiHeap_allocateArray(&self->explicitIdFlags, kInitialIdFlags, DDS_Boolean)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_ARRAY_dd, kInitialIdFlags, 1);
        // The base object is the only thing to undo, since the factory is a shared instance that
        // the record does not own.
        ZUVXMLObject_finalize(&self->base);
        return DDS_BOOLEAN_FALSE;
    }
    self->explicitIdFlagsCapacity = kInitialIdFlags;
    // Marks a type that has no member ids to continue from; findBase replaces it for a type with a
    // base.
    self->lastMemberId = -1;
    return DDS_BOOLEAN_TRUE;
}

// The base object is finalized last because the guard relies on its state, which also makes
// finalizing a record that was never set up harmless.
void DDS_XMLTypeCode_finalize(DDS_XMLTypeCode *self) {
    if (self == nullptr || !ZUVXMLObject_isInitialized(&self->base)) return;
    // Symbols point back at their owner, so the queue must drop them before this record goes away;
    // a later resolution would otherwise reach freed memory.
    DDS_XMLSymbol_forgetOwner(self->symbolQueue, &self->base);
    self->symbolQueue = nullptr;
    // The record owns its type code, so pointers handed out by DDS_XMLTypeCode_get_dds_typecode
    // become invalid here.
    if (self->typeCode != nullptr) DDS_TypeCodeFactory_delete_tc(self->typeCodeFactory, self->typeCode, nullptr);
    self->typeCode = nullptr;
    ZUVOsapiHeap_freeArray(self->explicitIdFlags);
    self->explicitIdFlags = nullptr;
    self->explicitIdFlagsCapacity = 0;
    ZUVXMLObject_finalize(&self->base);
}

DDS_TypeCode *DDS_XMLTypeCode_get_dds_typecode(DDS_XMLTypeCode *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_XMLTypeCode_get_dds_typecode", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return self->typeCode;
}

DDS_Boolean DDS_XMLTypeCode_is_top_level(DDS_XMLTypeCode *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_XMLTypeCode_is_top_level", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_BOOLEAN_FALSE;
    }
    return self->topLevel;
}

DDS_Boolean DDS_TypeCode_has_unresolved_symbols(const DDS_TypeCode *tc) {
    WalkPath path;
    return hasUnresolved(tc, 0, path) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_XMLTypeCode_has_unresolved_symbols(DDS_XMLTypeCode *self) {
    // A record without a type code gives FALSE as well, so callers such as findBase have to test
    // the type code for null separately.
    return self != nullptr ? DDS_TypeCode_has_unresolved_symbols(self->typeCode) : DDS_BOOLEAN_FALSE;
}

// Under a types or type_library root the name is the path without its
// leading "::"; under a configuration root the root's own (empty) part
// goes too, and so does the library that holds the types.
const char *DDS_XMLTypeCode_get_dds_typecode_name(DDS_XMLObject *self) {
    const char *fqn = ZUVXMLObject_getFullyQualifiedName(self);
    if (fqn == nullptr) return nullptr;
    // The result points into the element's own qualified name and must not be freed. Under a types
    // root "::M::S" becomes "M::S".
    if (std::strncmp(fqn, "::", 2) == 0) fqn += 2;
    if (isRootTag(ZUVXMLObject_getParent(self) != nullptr ? ZUVXMLObject_getRoot(self) : nullptr)) return fqn;
    const char *separator = std::strstr(fqn, "::");
    // Under another root "::Lib::M::S" has already become "Lib::M::S", and cutting at the first
    // separator leaves "M::S". With "Lib" alone, or nothing after the separator, no type name
    // remains and the result is null.
    if (separator == nullptr || separator[2] == '\0') return nullptr;
    return separator + 2;
}

DDS_Boolean DDS_XMLTypeCode_is_type_element(const DDS_XMLObject *object) {
    // A const is deliberately absent, which is how a base or member symbol naming one gets
    // rejected. A bitset is a type element, yet DDS_XMLTypeCode_get_lookup_typecode turns it down.
    static const char *const kTags[] = {"struct", "valuetype", "sparse_valuetype", "union", "typedef",
                                        "enum",   "bitset"};
    if (object == nullptr) return DDS_BOOLEAN_FALSE;
    for (const char *tag : kTags) {
        if (tagIs(object, tag)) return DDS_BOOLEAN_TRUE;
    }
    return DDS_BOOLEAN_FALSE;
}

DDS_XMLTypeClassBounds DDS_XMLTypeCode_get_bounds(const DDS_XMLObject *self) {
    // Without user data on the extension class both bounds are the largest DDS_Long, 2147483647.
    DDS_XMLTypeClassBounds bounds = {0x7FFFFFFF, 0x7FFFFFFF};
    const void *data = self != nullptr ? ZUVXMLExtensionClass_getUserData(self->extensionClass) : nullptr;
    if (data != nullptr) bounds = *static_cast<const DDS_XMLTypeClassBounds *>(data);
    return bounds;
}

// Meant to be called before each addition. The first call measures the whole type and later ones
// only what is added, so a type with many members is not walked again for each of them.
DDS_Boolean DDS_XMLTypeCode_checkLimits(DDS_XMLTypeCode *self, const DDS_TypeCode *added, int line) {
    Shape shape;
    WalkPath path;
    if (self->measured) {
        shape.nodes = self->measuredNodes;
        shape.depth = self->measuredDepth;
    } else {
        measure(self->typeCode, 1, shape, path);
    }
    // The type itself counts as being walked, so a member that refers back to it costs one node
    // instead of a second full count.
    path.types.push_back(self->typeCode);  // what is added may refer back to it
    // An added type sits one level below this one, hence level 2. If the type so far is 1 node and
    // a long is added, the totals become 2 nodes and depth 2, and the next call starts from there.
    measure(added, 2, shape, path);
    // The totals are stored only on success, so a rejected addition does not change what later
    // calls start from.
    if (!shape.over) {
        // What is measured is added next.
        self->measured = DDS_BOOLEAN_TRUE;
        self->measuredNodes = shape.nodes;
        self->measuredDepth = shape.depth;
        return DDS_BOOLEAN_TRUE;
    }
    const char *name = ZUVXMLObject_getName(&self->base);
    DDSLog_exceptionTemplate(SUBMODULE, "DDS_XMLTypeCode_checkLimits", ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                             "Parse error at line %d: type '%s' exceeds %d levels or %d type-code nodes", line,
                             name != nullptr ? name : "", DDS_XML_TYPE_DEPTH_MAX, DDS_XML_TYPE_NODE_COUNT_MAX);
    return DDS_BOOLEAN_FALSE;
}

int DDS_XMLObject_evaluate_expression(DDS_XMLObject *self, DDS_ExpressionValue *value, const char *text,
                                      DDS_Boolean report_errors, int line, ZUVXMLContext *) {
    static const char *const METHOD = "DDS_XMLObject_evaluate_expression";
    // The evaluator lives for this one expression. It passes self to the callback, which makes
    // this element the starting point for looking up names.
    DDS_ExpressionEvaluator *evaluator =
        DDS_ExpressionEvaluator_new(DDS_XMLTypeCode_get_const_value, self, report_errors ? 1 : 0);
    if (evaluator == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_CREATION_FAILURE_s, "const expression evaluator");
        return DDS_EXPRESSION_LIMIT;
    }
    int result = DDS_ExpressionEvaluator_evaluate(evaluator, value, text);
    DDS_ExpressionEvaluator_delete(evaluator);
    if (result == DDS_EXPRESSION_OK) {
        // DDS_XMLTypeCode_get_const_value refuses a constant until this mark is set, so later
        // expressions can use the constant only after it has been evaluated.
        if (tagIs(self, "const")) reinterpret_cast<DDS_XMLConst *>(self)->isResolved = DDS_BOOLEAN_TRUE;
    } else if (result == DDS_EXPRESSION_SYNTAX || (result == DDS_EXPRESSION_UNRESOLVED && report_errors)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUVXML_LOG_PARSER_PARSE_FAILURE_ds, line,
                         "error evaluating const expression");
    } else if (result != DDS_EXPRESSION_UNRESOLVED) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_s, "error evaluating const expression");
    }
    return result;
}

int DDS_XMLTypeCode_get_const_value(DDS_ExpressionEvaluator *evaluator, DDS_ExpressionValue *value, const char *name,
                                    void *param) {
    static const char *const METHOD = "DDS_XMLTypeCode_get_const_value";
    auto *object = static_cast<DDS_XMLObject *>(param);
    // For a union, the discriminator's enumerators come first: if the discriminator has RED and
    // the document has a constant RED, the enumerator is used. A const element has no
    // discriminator, so it skips this step.
    if (!tagIs(object, "const")) {
        int result = discriminatorEnumerator(evaluator, value, name, object);
        // Success and the limit code both end the search here; just the unresolved code leads on
        // to the document.
        if (result != DDS_EXPRESSION_UNRESOLVED) return result;
    }
    DDS_XMLObject *found = DDS_XMLObject_lookup(object, name);
    if (found == nullptr) return documentEnumerator(evaluator, value, name, object);
    // An element of another kind under this name ends the search, and the document's enumerators
    // are not tried.
    if (!tagIs(found, "const")) {
        if (report(evaluator)) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                                     "Object with tag name '%s' is not a constant.\n", ZUVXMLObject_getTagName(found));
        }
        return DDS_EXPRESSION_UNRESOLVED;
    }
    auto *constant = reinterpret_cast<DDS_XMLConst *>(found);
    // This also stops a constant whose expression names itself, because it is not yet marked when
    // it is first evaluated.
    if (!constant->isResolved) {
        if (report(evaluator)) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                                     "Found constant object '%s' but the value is unresolved.\n", name);
        }
        return DDS_EXPRESSION_UNRESOLVED;
    }
    *value = constant->expressionValue;
    return DDS_EXPRESSION_OK;
}

DDS_TypeCode *DDS_XMLTypeCode_get_lookup_typecode(DDS_XMLObject *object, const char *library, const char *type_name,
                                                  const char *method) {
    // The caller has already done the lookup and passes its result, null if nothing was found. The
    // library and type names serve only the messages.
    if (object == nullptr || tagIs(object, "bitset") || !DDS_XMLTypeCode_is_type_element(object)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_TYPE_NOT_FOUND_ss, library, type_name);
        return nullptr;
    }
    DDS_TypeCode *tc = reinterpret_cast<DDS_XMLTypeCode *>(object)->typeCode;
    // A type code that still contains a placeholder is not handed out, as the placeholder does not
    // describe the real member or base.
    if (tc == nullptr || DDS_TypeCode_has_unresolved_symbols(tc)) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_GET_TEMPLATE,
                                 "type '%s::%s': it refers to a definition that could not be resolved", library,
                                 type_name);
        return nullptr;
    }
    // The type code still belongs to the element and is deleted together with it.
    return tc;
}

// Callback for symbols that name a member's type. A symbol without a resolved element fails
// without a message here.
DDS_Boolean DDS_XMLTypeCode_validateMemberTypeSymbol(DDS_XMLSymbol *symbol) {
    if (symbol == nullptr || symbol->resolved == nullptr) return DDS_BOOLEAN_FALSE;
    if (DDS_XMLTypeCode_is_type_element(symbol->resolved)) return DDS_BOOLEAN_TRUE;
    DDSLog_exceptionTemplate(SUBMODULE, "DDS_XMLTypeCode_validateMemberTypeSymbol", ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                             "Parse error at line %d: type '%s' is not a struct, enum, bitset, typedef, valuetype, "
                             "sparse_valuetype or union",
                             symbol->line, symbol->name);
    return DDS_BOOLEAN_FALSE;
}

// Only logs the missing name with the line the symbol recorded; it changes neither the symbol nor
// its owner.
void DDS_XMLTypeCode_reportNotFoundTypeSymbol(DDS_XMLSymbol *symbol) {
    if (symbol == nullptr) return;
    DDSLog_exceptionTemplate(SUBMODULE, "DDS_XMLTypeCode_reportNotFoundTypeSymbol", ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                             "Parse error at line %d: type '%s' not found", symbol->line, symbol->name);
}

}  // extern "C"
