// The struct, valuetype and sparse_valuetype elements: each creates its
// type code at its start tag and adds one member per member element.  A
// struct that names a base type is a value type.
#include <cstring>

#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"
#include "xml/xml_element_helpers.h"
#include "xml/xml_helper.h"
#include "xml/xml_type_elements.h"

// Turns struct, valuetype and sparse_valuetype elements into type codes while the document is
// being parsed. The constructors go through newElement, which allocates the record and runs an
// initializer. That initializer reads the attributes, creates an empty type code and merges the
// flags into it, and later member start tags add to that same type code. A value type looks up its
// base before its flags are parsed, because the flag parser takes the base type. A base that is
// not ready is queued as a symbol, and a placeholder stands in for it. An initializer that fails
// finalizes the record, and newElement then frees the memory and marks the context.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace {

using qolv::xml::typeCodeOf;

using qolv::xml::tagIs;

// Reads an optional boolean attribute; FALSE (error flag set) for a text
// that is no boolean.
bool readBoolean(const char **attr, const char *name, bool fallback, bool &value, ZUVXMLContext *context,
                 const char *method) {
    const char *text = DDS_XMLHelper_get_attribute_value(attr, name);
    // The fallback is stored before anything is parsed, so value is defined even on the failing
    // path, where initializeStruct and initializeValueType still go on to compute topLevel from
    // it.
    value = fallback;
    if (text == nullptr) return true;
    DDS_Boolean parsed = DDS_BOOLEAN_FALSE;
    if (DDS_XMLHelper_match_boolean(text, &parsed)) {
        value = parsed != DDS_BOOLEAN_FALSE;
        return true;
    }
    // The line number is only asked for when the context has a parser; otherwise the message goes
    // out without one.
    if (context != nullptr && context->parser != nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUVXML_LOG_PARSER_PARSE_FAILURE_ds,
                         DDS_XMLContext_get_current_line_number(context), "boolean expected");
    } else {
        DDSLog_exception(SUBMODULE, method, ZUVXML_LOG_PARSER_PARSE_FAILURE_s, "boolean expected");
    }
    if (context != nullptr) context->error = 1;
    return false;
}

// DDS_XMLModule_parseAnnotationFlags returns the flags themselves and no status, so its failure is
// read from the context's error mark. An error left there by an earlier step counts as well, and
// without a context no failure can be seen.
bool flagsFailed(ZUVXMLContext *context, const char *method) {
    if (context == nullptr || context->error == 0) return false;
    DDSLog_exception(SUBMODULE, method, ZUV_LOG_PARSER_FAILURE_s, "flags");
    return true;
}

// Stores the flags and the allowed data representation in the type code.
bool applyFlags(DDS_XMLTypeCode *self, DDS_XMLModule *enclosing, DDS_UnsignedLong flags, const char **attr,
                ZUVXMLContext *context, const char *method) {
    // The flags are merged with OR, which keeps the kind bits the factory has set. This comes
    // before the language binding query so that the query sees the type with its flags.
    self->typeCode->kind |= flags;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_Boolean flat = DDS_TypeCode_is_flat_data_language_binding(self->typeCode, &ex);
    if (ex != DDS_EXCEPTION_CODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_GET_FAILURE_s, "language binding");
        return false;
    }
    DDS_UnsignedLong mask = DDS_XMLModule_parseDataRepresentationMask(enclosing, flat, attr, context);
    // An empty mask is how the parser reports failure, so zero is never stored as a representation
    // mask.
    if (mask == 0) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_PARSER_FAILURE_s, "allowed_data_representation");
        return false;
    }
    self->typeCode->annotations.allowed_data_representation_mask = mask;
    return true;
}

bool initializeStruct(DDS_XMLTypeCode *self, DDS_XMLExtensionClass *cls, DDS_XMLObject *parent, const char **attr,
                      ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLStruct_initialize";
    const char *name = DDS_XMLHelper_get_attribute_value(attr, "name");
    // DDS_XMLTypeCode_initialize returns early for a record that looks initialized already.
    // Clearing the new memory first keeps leftover contents from deciding that test.
    std::memset(self, 0, sizeof *self);
    // A failure here returns without finalizing, because DDS_XMLTypeCode_initialize undoes its own
    // steps. From here on a failure only clears ok, and the single finalize at the end does the
    // cleanup.
    if (!DDS_XMLTypeCode_initialize(self, cls, parent, name)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML struct object");
        return false;
    }
    DDS_XMLModule *enclosing = DDS_XMLModule_enclosing(parent);
    bool topLevel = true, nested = false;
    // The name is null when no type name is left after the library part is removed. It is checked
    // only after the autoid attribute has parsed, so that a failure there is not followed by a
    // second message.
    const char *tcName = DDS_XMLTypeCode_get_dds_typecode_name(&self->base);
    bool ok = DDS_XMLModule_parseAutoid(&self->autoidKind, enclosing, attr, context);
    if (ok && tcName == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML struct object");
        ok = false;
    }
    ok = ok && readBoolean(attr, "topLevel", true, topLevel, context, METHOD) &&
         readBoolean(attr, "nested", false, nested, context, METHOD);
    // This replaces the value DDS_XMLTypeCode_initialize derived from the tag. With neither
    // attribute the defaults true and false give TRUE; topLevel="true" together with nested="true"
    // gives FALSE, because nested wins.
    self->topLevel = topLevel && !nested ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    DDS_UnsignedLong flags = 0;
    if (ok) {
        // The third argument is the base type. It is null here because a struct element with a
        // baseType attribute is built by initializeValueType instead.
        flags = DDS_XMLModule_parseAnnotationFlags(enclosing, attr, nullptr, context);
        ok = !flagsFailed(context, METHOD);
    }
    if (ok) {
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        // Only the extensibility is passed at creation, and applyFlags merges the full set of
        // flags afterwards. The member list is null because members arrive later through
        // DDS_XMLStruct_on_start_tag.
        self->typeCode = DDS_TypeCodeFactory_create_struct_tc_ex(self->typeCodeFactory, tcName,
                                                                 DDS_XMLModule_extensibilityOf(flags), nullptr, &ex);
        if (self->typeCode == nullptr)
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_CREATION_FAILURE_s, "struct typecode");
        ok = self->typeCode != nullptr && applyFlags(self, enclosing, flags, attr, context, METHOD);
    }
    // Finalizing also deletes a type code that was created before applyFlags failed, so the caller
    // has only the record's memory left to free.
    if (!ok) DDS_XMLTypeCode_finalize(self);
    return ok;
}

// ---- Value types --------------------------------------------------------------------

struct ValueRoad {
    DDS_XMLTypeCode *self;
    const char **attr;
    ZUVXMLContext *context;
    // Null when the element names no base, in which case findBase succeeds without a lookup.
    const char *baseName;
    DDS_TypeCode *baseType = nullptr;  // resolved base, or null
    // Set when the base was queued as a symbol; createValueType then puts the placeholder into the
    // new type code.
    bool placeholderBase = false;
    DDS_ValueModifier modifier = DDS_VM_NONE;
};

// Ends in one of three ways: no base, a base usable now (baseType is set), or a base queued for
// later (placeholderBase is set). It runs before the type code exists, so it records the outcome
// in road for the steps that follow.
bool findBase(ValueRoad &road) {
    static const char *const METHOD = "DDS_XMLValueType_initialize";
    if (road.baseName == nullptr) return true;
    DDS_XMLObject *found = DDS_XMLObject_lookup(&road.self->base, road.baseName);
    const bool typeElement = found != nullptr && DDS_XMLTypeCode_is_type_element(found);
    // An element that is no type goes down this branch too, so that validation rejects it at once
    // instead of queuing it. A type element without a type code, or with placeholders still inside
    // it, falls through to the queue, as does a name that was not found and may be defined further
    // down.
    if (found != nullptr && (!typeElement || (typeCodeOf(found)->typeCode != nullptr &&
                                              !DDS_XMLTypeCode_has_unresolved_symbols(typeCodeOf(found))))) {
        // A temporary symbol on the stack lets an available base pass through the same validator
        // as queued ones. It never enters the queue, and the validator only reads it, which is why
        // the const_cast on the name does no harm.
        DDS_XMLSymbol probe{};
        probe.owner = &road.self->base;
        probe.resolved = found;
        probe.name = const_cast<char *>(road.baseName);
        probe.line = DDS_XMLContext_get_current_line_number(road.context);
        if (!DDS_XMLTypeCode_validateBaseTypeSymbol(&probe)) return false;
        // Member ids carry on from the base: if the last id of the base is 4, this type starts
        // with 4 in place of the -1 set by initializeValueType.
        road.self->lastMemberId = typeCodeOf(found)->lastMemberId;
        road.baseType = typeCodeOf(found)->typeCode;
        return true;
    }
    // The symbol carries both callbacks: the validator checks the base once it is resolved, and
    // the other reports a name that was not found.
    DDS_XMLSymbol *symbol = DDS_XMLSymbol_new(DDS_XML_SYMBOL_BASE_TYPE, &road.self->base, road.baseName,
                                              DDS_XMLTypeCode_validateBaseTypeSymbol,
                                              DDS_XMLTypeCode_reportNotFoundTypeSymbol, road.context);
    if (symbol == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_CREATION_FAILURE_s, "symbol");
        return false;
    }
    if (!DDS_XMLSymbol_enqueue(symbol)) return false;
    road.placeholderBase = true;
    // The ids of the base are not known yet, so 0 replaces the -1 meant for a type without a base.
    road.self->lastMemberId = 0;
    return true;
}

// A missing attribute and "none" both leave the DDS_VM_NONE default of the road. The comparison is
// exact, so "Abstract" is rejected with a parse error.
bool readModifier(ValueRoad &road) {
    const char *text = DDS_XMLHelper_get_attribute_value(road.attr, "typeModifier");
    if (text == nullptr || std::strcmp(text, "none") == 0) return true;
    if (std::strcmp(text, "custom") == 0) {
        road.modifier = DDS_VM_CUSTOM;
    } else if (std::strcmp(text, "abstract") == 0) {
        road.modifier = DDS_VM_ABSTRACT;
    } else if (std::strcmp(text, "truncatable") == 0) {
        road.modifier = DDS_VM_TRUNCATABLE;
    } else {
        DDSLog_exception(SUBMODULE, "DDS_XMLValueType_initialize", ZUVXML_LOG_PARSER_PARSE_FAILURE_ds,
                         DDS_XMLContext_get_current_line_number(road.context),
                         "typeModifier value not valid (expected 'custom', 'abstract', 'truncatable' or 'none')");
        return false;
    }
    return true;
}

bool createValueType(ValueRoad &road, DDS_UnsignedLong flags) {
    static const char *const METHOD = "DDS_XMLValueType_initialize";
    DDS_XMLTypeCode *self = road.self;
    // Both value type elements share this initializer, so the element's own tag chooses the
    // factory call.
    const bool sparse = tagIs(&self->base, "sparse_valuetype");
    const char *name = DDS_XMLTypeCode_get_dds_typecode_name(&self->base);
    if (name == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s,
                         sparse ? "XML sparse_valuetype object" : "XML valuetype object");
        return false;
    }
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // The sparse factory call takes no extensibility; the flags reach such a type only through
    // applyFlags.
    if (sparse) {
        self->typeCode =
            DDS_TypeCodeFactory_create_sparse_tc(self->typeCodeFactory, name, road.modifier, road.baseType, &ex);
    } else {
        self->typeCode =
            DDS_TypeCodeFactory_create_value_tc_ex(self->typeCodeFactory, name, DDS_XMLModule_extensibilityOf(flags),
                                                   road.modifier, road.baseType, nullptr, &ex);
    }
    if (self->typeCode == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_CREATION_FAILURE_s,
                         sparse ? "sparse_valuetype typecode" : "valuetype typecode");
        return false;
    }
    // The base named further down: the shared placeholder until the
    // container resolves it.
    if (road.placeholderBase) self->typeCode->content_type = ZUV_UnresolvedType_get_typecode();
    return true;
}

bool initializeValueType(DDS_XMLTypeCode *self, DDS_XMLExtensionClass *cls, DDS_XMLObject *parent, const char **attr,
                         ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLValueType_initialize";
    const char *name = DDS_XMLHelper_get_attribute_value(attr, "name");
    const char *baseClass = DDS_XMLHelper_get_attribute_value(attr, "baseClass");
    std::memset(self, 0, sizeof *self);
    if (!DDS_XMLTypeCode_initialize(self, cls, parent, name)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML valuetype object");
        return false;
    }
    // The baseClass attribute takes precedence, and baseType is read only when baseClass is
    // absent. A struct element that names a base arrives here by way of its baseType.
    ValueRoad road{self, attr, context,
                   baseClass != nullptr ? baseClass : DDS_XMLHelper_get_attribute_value(attr, "baseType")};
    DDS_XMLModule *enclosing = DDS_XMLModule_enclosing(parent);
    bool nested = false;
    bool ok = DDS_XMLModule_parseAutoid(&self->autoidKind, enclosing, attr, context) &&
              readBoolean(attr, "nested", false, nested, context, METHOD);
    self->topLevel = nested ? DDS_BOOLEAN_FALSE : DDS_BOOLEAN_TRUE;
    // This must precede findBase, which overwrites it whenever the element has a base.
    self->lastMemberId = -1;
    ok = ok && findBase(road) && readModifier(road);
    DDS_UnsignedLong flags = 0;
    if (ok) {
        // For a queued base baseType is still null, so the flags are then parsed as if there were
        // no base.
        flags = DDS_XMLModule_parseAnnotationFlags(enclosing, attr, road.baseType, context);
        ok = !flagsFailed(context, METHOD);
    }
    ok = ok && createValueType(road, flags) && applyFlags(self, enclosing, flags, attr, context, METHOD);
    // Finalizing also makes the symbol queue forget this owner, which matters when findBase has
    // already queued a base symbol that points at the record.
    if (!ok) DDS_XMLTypeCode_finalize(self);
    return ok;
}

using Initializer = bool (*)(DDS_XMLTypeCode *, DDS_XMLExtensionClass *, DDS_XMLObject *, const char **,
                             ZUVXMLContext *);

// The initializer must leave the record finalized when it fails, since only the memory is released
// here. Both failing paths mark the context, so initializers may return false after merely
// logging, as readModifier does.
DDS_XMLObject *newElement(DDS_XMLExtensionClass *cls, DDS_XMLObject *parent, const char **attr, ZUVXMLContext *context,
                          Initializer initialize, const char *method, const char *what) {
    DDS_XMLTypeCode *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_XMLTypeCode)) {
        DDSLog_exception(SUBMODULE, method, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_XMLTypeCode)));
        if (context != nullptr) context->error = 1;
        return nullptr;
    }
    if (!initialize(self, cls, parent, attr, context)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_INIT_FAILURE_s, what);
        ZUVOsapiHeap_freeStructure(self);
        if (context != nullptr) context->error = 1;
        return nullptr;
    }
    // Callers receive the embedded base object, and the record is recovered from it by a cast, so
    // base has to stay the first member of DDS_XMLTypeCode.
    return &self->base;
}

void deleteElement(DDS_XMLObject *self) {
    if (self == nullptr) return;
    DDS_XMLTypeCode_finalize(typeCodeOf(self));
    ZUVOsapiHeap_freeStructure(typeCodeOf(self));
}

void saveAggregate(DDS_XMLObject *self, ZUVXMLSaveContext *dst, const char *tag) {
    // Included elements are left out of the output, and once the save context has an error nothing
    // more is written to it.
    if (self == nullptr || dst == nullptr || dst->error != 0 || self->included != 0) return;
    DDS_XMLTypeCode_saveTopLevelTag(typeCodeOf(self), dst, tag, ZUVXMLObject_getName(self));
    // The depth is raised only around the members, so the closing tag is indented at the level the
    // element started with.
    ++dst->depth;
    DDS_XMLTypeCode_save(typeCodeOf(self), dst);
    --dst->depth;
    ZUVXMLSaveContext_indent(dst);
    ZUVXMLSaveContext_freeform(dst, "</%s>\n", tag);
}

}  // namespace

extern "C" {

DDS_XMLObject *DDS_XMLStruct_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **attr,
                                 ZUVXMLContext *context) {
    // Only baseType leads to a value type. The same extension class is passed on, so the element
    // keeps its struct tag, and a struct that has just a baseClass attribute remains a plain
    // struct.
    if (attr != nullptr && DDS_XMLHelper_get_attribute_value(attr, "baseType") != nullptr) {
        return DDS_XMLValueType_new(extension_class, parent, attr, context);
    }
    return newElement(extension_class, parent, attr, context, initializeStruct, "DDS_XMLStruct_new",
                      "XML struct object");
}

void DDS_XMLStruct_delete(DDS_XMLObject *self) { deleteElement(self); }

DDS_XMLObject *DDS_XMLValueType_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **attr,
                                    ZUVXMLContext *context) {
    return newElement(extension_class, parent, attr, context, initializeValueType, "DDS_XMLValueType_new",
                      "XML valuetype object");
}

void DDS_XMLValueType_delete(DDS_XMLObject *self) { deleteElement(self); }

void DDS_XMLStruct_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr, ZUVXMLContext *context) {
    // Elements marked to be skipped, and tags other than member, are ignored without an error.
    if (self == nullptr || self->skip != 0 || tag_name == nullptr || std::strcmp(tag_name, "member") != 0) return;
    if (DDS_XMLTypeCode_process_member(typeCodeOf(self), attr, context)) return;
    DDSLog_exception(SUBMODULE, "DDS_XMLStruct_on_start_tag", ZUV_LOG_ANY_s,
                     tagIs(self, "struct") ? "error processing struct member" : "error processing valuetype member");
    if (context != nullptr) context->error = 1;
}

void DDS_XMLStruct_save(DDS_XMLObject *self, ZUVXMLSaveContext *dst) { saveAggregate(self, dst, "struct"); }

void DDS_XMLValueType_save(DDS_XMLObject *self, ZUVXMLSaveContext *dst) { saveAggregate(self, dst, "valuetype"); }

// Used in two ways: findBase calls it directly for a base that is already complete, and queued
// base symbols carry it as their callback. A valuetype may extend a valuetype or a struct, while a
// sparse_valuetype may extend only another sparse_valuetype.
DDS_Boolean DDS_XMLTypeCode_validateBaseTypeSymbol(DDS_XMLSymbol *symbol) {
    static const char *const METHOD = "DDS_XMLTypeCode_validateBaseTypeSymbol";
    if (symbol == nullptr || symbol->resolved == nullptr) return DDS_BOOLEAN_FALSE;
    const DDS_XMLObject *base = symbol->resolved;
    const char *baseTag = ZUVXMLObject_getTagName(base);
    if (tagIs(symbol->owner, "valuetype") && !tagIs(base, "valuetype") && !tagIs(base, "struct")) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                                 "Parse error at line %d: base type '%s' is not a valuetype", symbol->line, baseTag);
        return DDS_BOOLEAN_FALSE;
    }
    if (tagIs(symbol->owner, "sparse_valuetype") && !tagIs(base, "sparse_valuetype")) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                                 "Parse error at line %d: base type '%s' is not a sparse_valuetype", symbol->line,
                                 baseTag);
        return DDS_BOOLEAN_FALSE;
    }
    // This catches owners with another tag, such as a struct element whose baseType names a const.
    if (!DDS_XMLTypeCode_is_type_element(base)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                                 "Parse error at line %d: base type '%s' is not a type", symbol->line, baseTag);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

}  // extern "C"
