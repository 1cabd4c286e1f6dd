// The const element: a named value, evaluated from its expression in the
// kind its type gives.  A const whose type or value depends on a later
// definition waits as a symbol of its types container.
#include <cstring>

#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"
#include "xml/xml_helper.h"
#include "xml/xml_type_elements.h"

// Builds a const element from its attributes, works out the value of its expression, and writes
// the element back as XML. Creation copies the expression and type name, picks the evaluation kind
// from the type, and then evaluates. Basic type names map straight to a kind; the type "nonBasic"
// leads to a lookup of a named typedef or enum. When the type or something in the expression is
// not yet resolved, a symbol is queued and creation still succeeds, so a finished object may hold
// a provisional value. The same validation serves both the immediate and the queued path.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace {

// Shared by the helpers below, so their log entries carry the name of the initialization step and
// not of the helper that failed.
constexpr const char *METHOD = "DDS_XMLConst_initialize";

DDS_XMLConst *constOf(DDS_XMLObject *self) { return reinterpret_cast<DDS_XMLConst *>(self); }

bool inList(const char *type, const char *const *names, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (std::strcmp(type, names[i]) == 0) return true;
    }
    return false;
}

// The evaluation kind of a basic type name; false for a text kept as text.
bool kindOfType(const char *type, DDS_Long &kind) {
    // The comparison is exact and case-sensitive. Note the split of the 8-bit names: byte, octet
    // and uint8 are unsigned, while char and int8 are signed.
    static const char *const kUnsigned[] = {"boolean",          "octet",  "byte",         "uint8",
                                            "unsignedShort",    "uint16", "unsignedLong", "uint32",
                                            "unsignedLongLong", "uint64"};
    static const char *const kSigned[] = {"char",   "char8",  "int8", "short", "int16",    "wchar",
                                          "char16", "char32", "long", "int32", "longLong", "int64"};
    static const char *const kFloating[] = {"float", "float32", "double", "float64"};
    if (inList(type, kUnsigned, sizeof kUnsigned / sizeof *kUnsigned)) {
        kind = DDS_TK_ULONGLONG;
    } else if (inList(type, kSigned, sizeof kSigned / sizeof *kSigned)) {
        kind = DDS_TK_LONGLONG;
    } else if (inList(type, kFloating, sizeof kFloating / sizeof *kFloating)) {
        kind = DDS_TK_DOUBLE;
    } else {
        // Leaves kind untouched. A type such as "string" ends here; the caller then clears
        // needsEvaluation and the expression stays plain text.
        return false;
    }
    return true;
}

// Stores a heap copy in the slot, which release() later frees. The reported name can differ from
// the attribute looked up: a missing "value" attribute is logged as "expression".
bool copyAttribute(char **slot, const char **attr, const char *name, const char *reported, ZUVXMLContext *context) {
    const char *text = DDS_XMLHelper_get_attribute_value(attr, name);
    if (text == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUVXML_LOG_PARSER_REQUIRED_ATTRIBUTE_FAILURE_ds,
                         DDS_XMLContext_get_current_line_number(context), reported);
        return false;
    }
    if ((*slot = REDAString_duplicate(text)) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRING_d,
                         static_cast<int>(std::strlen(text)));
        return false;
    }
    return true;
}

// Covers both reasons to wait: an unknown type, with a check and a report function, and an
// unresolved expression, with neither. False means the symbol could not be created or queued, and
// initialization then fails.
bool queue(DDS_XMLConst *self, DDS_Long kind, const char *text, DDS_XMLSymbol_CheckFunction check,
           DDS_XMLSymbol_ReportFunction report, ZUVXMLContext *context) {
    DDS_XMLSymbol *symbol = DDS_XMLSymbol_new(kind, &self->base, text, check, report, context);
    if (symbol == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_CREATION_FAILURE_s, "symbol");
        return false;
    }
    return DDS_XMLSymbol_enqueue(symbol);
}

// A const of a named type: evaluated now when the type is known, else
// once the container resolves it.  *waits tells the latter.
bool resolveNamedType(DDS_XMLConst *self, const char **attr, ZUVXMLContext *context, bool &waits) {
    if (!copyAttribute(&self->nonBasicTypeName, attr, "nonBasicTypeName", "nonBasicTypeName", context)) return false;
    DDS_XMLObject *found = DDS_XMLObject_lookup(&self->base, self->nonBasicTypeName);
    const bool typeElement = found != nullptr && DDS_XMLTypeCode_is_type_element(found);
    auto *element = reinterpret_cast<DDS_XMLTypeCode *>(found);
    // A type that exists but still has unresolved symbols has to wait too, since its type code is
    // not final. An object that is no type element goes on to validation, which judges it by its
    // tag.
    if (found == nullptr || (typeElement && DDS_XMLTypeCode_has_unresolved_symbols(element))) {
        waits = true;
        return queue(self, DDS_XML_SYMBOL_CONST_TYPE, self->nonBasicTypeName, DDS_XMLConst_validateConstTypeSymbol,
                     DDS_XMLTypeCode_reportNotFoundTypeSymbol, context);
    }
    // A temporary symbol on the stack lets the known type pass through the same check as a queued
    // one. It is never enqueued, so it may end with this call.
    DDS_XMLSymbol probe{};
    probe.owner = &self->base;
    probe.resolved = found;
    probe.name = self->nonBasicTypeName;
    probe.line = DDS_XMLContext_get_current_line_number(context);
    return DDS_XMLConst_validateConstTypeSymbol(&probe) != DDS_BOOLEAN_FALSE;
}

// Needs expressionValue.kind to be set beforehand, because the kind decides how the result is
// held. An unresolved name is no failure here; any result other than OK or unresolved is.
bool evaluate(DDS_XMLConst *self, ZUVXMLContext *context) {
    int result =
        DDS_XMLObject_evaluate_expression(&self->base, &self->expressionValue, self->expression, DDS_BOOLEAN_FALSE,
                                          DDS_XMLContext_get_current_line_number(context), context);
    if (result == DDS_EXPRESSION_OK) return true;
    if (result == DDS_EXPRESSION_UNRESOLVED) {
        // Stands in until the container evaluates it.
        if (self->expressionValue.kind == DDS_TK_DOUBLE) {
            self->expressionValue.value.d = 1.0;
        } else {
            self->expressionValue.value.ll = 1;
        }
        return queue(self, DDS_XML_SYMBOL_EXPRESSION, self->expression, nullptr, nullptr, context);
    }
    DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_s, "error evaluating const expression");
    return false;
}

// Undoes an initialization, whole or partial. The queue is told to forget this owner first, while
// the object is still intact, as its symbols were created with a pointer to it. Strings not
// reached yet are null from the memset.
void release(DDS_XMLConst *self) {
    DDS_XMLSymbol_forgetOwner(self->symbolQueue, &self->base);
    self->symbolQueue = nullptr;
    ZUVOsapiHeap_freeString(self->expression);
    ZUVOsapiHeap_freeString(self->typeName);
    ZUVOsapiHeap_freeString(self->nonBasicTypeName);
    self->expression = self->typeName = self->nonBasicTypeName = nullptr;
    ZUVXMLObject_finalize(&self->base);
}

bool initialize(DDS_XMLConst *self, DDS_XMLExtensionClass *cls, DDS_XMLObject *parent, const char **attr,
                ZUVXMLContext *context) {
    std::memset(self, 0, sizeof *self);
    if (!DDS_XMLObject_initialize(&self->base, cls, parent, DDS_XMLHelper_get_attribute_value(attr, "name"), nullptr)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML const object");
        return false;
    }
    // The short circuit stops at the first missing attribute, so one error is logged for it and
    // typeName is only read below once it has been copied.
    bool ok = copyAttribute(&self->expression, attr, "value", "expression", context) &&
              copyAttribute(&self->typeName, attr, "type", "type", context);
    bool waits = false;
    if (ok && std::strcmp(self->typeName, "nonBasic") == 0) {
        ok = resolveNamedType(self, attr, context, waits);
    } else if (ok) {
        self->needsEvaluation =
            kindOfType(self->typeName, self->expressionValue.kind) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
    // With waits set, the kind is not known yet and evaluating now would use the zeroed one. Types
    // kept as text skip evaluation as well.
    if (ok && !waits && self->needsEvaluation) ok = evaluate(self, context);
    // Every failure after the base object was initialized is cleaned up here, so the caller has
    // only the structure itself to free.
    if (!ok) release(self);
    return ok;
}

}  // namespace

extern "C" {

// Returns null on failure and, given a context, also sets its error flag so that the parser can
// tell the element was not built.
DDS_XMLObject *DDS_XMLConst_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **attr,
                                ZUVXMLContext *context) {
    static const char *const NEW = "DDS_XMLConst_new";
    DDS_XMLConst *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_XMLConst)) {
        DDSLog_exception(SUBMODULE, NEW, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_XMLConst)));
        if (context != nullptr) context->error = 1;
        return nullptr;
    }
    if (!initialize(self, extension_class, parent, attr, context)) {
        DDSLog_exception(SUBMODULE, NEW, ZUV_LOG_INIT_FAILURE_s, "XML const object");
        ZUVOsapiHeap_freeStructure(self);
        if (context != nullptr) context->error = 1;
        return nullptr;
    }
    return &self->base;
}

void DDS_XMLConst_delete(DDS_XMLObject *self) {
    if (self == nullptr) return;
    if (ZUVXMLObject_isInitialized(self)) release(constOf(self));
    ZUVOsapiHeap_freeStructure(constOf(self));
}

void DDS_XMLConst_save(DDS_XMLObject *self, ZUVXMLSaveContext *dst) {
    // Elements marked as included are left out of the saved document, and nothing more is written
    // once the destination has an error.
    if (self == nullptr || dst == nullptr || dst->error != 0 || self->included != 0) return;
    DDS_XMLConst *c = constOf(self);
    ZUVXMLSaveContext_indent(dst);
    ZUVXMLSaveContext_freeform(dst, "<%s name=\"%s\" type=\"%s\"", "const", ZUVXMLObject_getName(self), c->typeName);
    if (c->nonBasicTypeName != nullptr)
        ZUVXMLSaveContext_freeform(dst, " nonBasicTypeName=\"%s\"", c->nonBasicTypeName);
    // Writes the expression as it was read, not its computed value: a const given as "A * 2" keeps
    // that text and its link to A.
    ZUVXMLSaveContext_freeform(dst, " value=\"%s\"/>\n", c->expression);
}

// Sets the evaluation kind and needsEvaluation from the resolved type, but does not evaluate; in
// the immediate path initialize() does that afterwards. The owner must be a const, since it is
// cast without a check.
DDS_Boolean DDS_XMLConst_validateConstTypeSymbol(DDS_XMLSymbol *symbol) {
    static const char *const VALIDATE = "DDS_XMLConst_validateConstTypeSymbol";
    if (symbol == nullptr || symbol->resolved == nullptr) return DDS_BOOLEAN_FALSE;
    const char *tag = ZUVXMLObject_getTagName(symbol->resolved);
    if (tag == nullptr || (REDAString_iCompare(tag, "typedef") != 0 && REDAString_iCompare(tag, "enum") != 0)) {
        DDSLog_exceptionTemplate(SUBMODULE, VALIDATE, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                                 "At Line: %d. Type '%s' with tag name '%s' is not a typedef or enum.\n", symbol->line,
                                 symbol->name, tag != nullptr ? tag : "");
        return DDS_BOOLEAN_FALSE;
    }
    DDS_XMLConst *self = constOf(symbol->owner);
    const DDS_TypeCode *tc = reinterpret_cast<DDS_XMLTypeCode *>(symbol->resolved)->typeCode;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // Follows typedefs down to the underlying type. A typedef of a typedef of long takes three
    // passes: alias, alias, long. The depth limit ends a chain that is too long or circular.
    for (int depth = 0; tc != nullptr && depth <= DDS_XML_TYPE_DEPTH_MAX; ++depth) {
        DDS_TCKind kind = DDS_TypeCode_kind(tc, &ex);
        if (ex != DDS_EXCEPTION_CODE_OK) {
            DDSLog_exception(SUBMODULE, VALIDATE, ZUV_LOG_GET_FAILURE_s, "typecode kind");
            return DDS_BOOLEAN_FALSE;
        }
        if (kind == DDS_TK_ALIAS) {
            tc = DDS_TypeCode_content_type(tc, &ex);
            continue;
        }
        if (DDS_ExpressionValue_setPrimitiveDiscriminator(&self->expressionValue, kind)) {
            self->needsEvaluation = DDS_BOOLEAN_TRUE;
            return DDS_BOOLEAN_TRUE;
        }
        // Valid const types whose expression is kept as text, so the check succeeds with
        // evaluation switched off.
        if (kind == DDS_TK_STRING || kind == DDS_TK_WSTRING || kind == DDS_TK_LONGDOUBLE) {
            self->needsEvaluation = DDS_BOOLEAN_FALSE;
            return DDS_BOOLEAN_TRUE;
        }
        const char *name = DDS_TypeCode_name(tc, &ex);
        DDSLog_exceptionTemplate(SUBMODULE, VALIDATE, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                                 "At Line: %d. Resolved constant type '%s' is not a primitive or enum.\n", symbol->line,
                                 name != nullptr ? name : "unknown");
        return DDS_BOOLEAN_FALSE;
    }
    // Reached when the type code is null, at the start or behind an alias, or when the depth limit
    // runs out.
    DDSLog_exception(SUBMODULE, VALIDATE, ZUV_LOG_GET_FAILURE_s, "typecode content");
    return DDS_BOOLEAN_FALSE;
}

}  // extern "C"
