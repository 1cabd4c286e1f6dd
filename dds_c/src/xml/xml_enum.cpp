// The enum element (an enumeration type code that gains one enumerator per
// enumerator element) and the search of a document's enumerators by name,
// through which constant expressions see them.
#include <climits>
#include <cstring>
#include <string>

#include "typecode/typecode_appends.h"
#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"
#include "xml/xml_helper.h"
#include "xml/xml_type_elements.h"

// Turns enum elements into enumeration type codes and finds enumerators by name. Creating the
// element makes an empty type code and links the enum into the list obtained from its parent; each
// enumerator start tag then adds one member, with a value that is either evaluated or counted on
// from the one before. The lookup walks such a list and accepts an enumerator only if its enum is
// also the one that name lookup finds from the place of use. Parse errors are logged and flagged
// in the context. Deleting an enum takes it out of the list first.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace {

DDS_XMLEnum *enumOf(DDS_XMLObject *self) { return reinterpret_cast<DDS_XMLEnum *>(self); }

int currentLineOf(ZUVXMLContext *context) { return DDS_XMLContext_get_current_line_number(context); }

// Builds the object, the type code, its annotations and the list entry in that order, with ok
// carrying the first failure down to one cleanup. Every step after the type code needs it to
// exist.
bool initialize(DDS_XMLEnum *self, DDS_XMLExtensionClass *cls, DDS_XMLObject *parent, const char *name,
                DDS_UnsignedLong flags, const char **attr, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLEnum_initialize";
    // The zeros matter later: nextValue starts at 0, so a first enumerator without a value gets 0,
    // and an unset inlineList tells the delete function that the enum was never linked.
    std::memset(self, 0, sizeof *self);
    if (!DDS_XMLTypeCode_initialize(&self->base, cls, parent, name)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML enum object");
        return false;
    }
    const char *tcName = DDS_XMLTypeCode_get_dds_typecode_name(&self->base.base);
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    if (tcName != nullptr) {
        self->base.typeCode = DDS_TypeCodeFactory_create_enum_tc_ex(self->base.typeCodeFactory, tcName,
                                                                    DDS_XMLModule_extensibilityOf(flags), nullptr, &ex);
    }
    // Covers both a missing name and a failed creation, as the member is still null in either
    // case; the log texts below tell the two apart.
    bool ok = self->base.typeCode != nullptr;
    if (!ok) {
        DDSLog_exception(SUBMODULE, METHOD, tcName == nullptr ? ZUV_LOG_INIT_FAILURE_s : ZUV_LOG_CREATION_FAILURE_s,
                         tcName == nullptr ? "XML enum object" : "enum typecode");
    } else {
        // The flags are added to the kind after creation; the factory call received only the
        // extensibility derived from them.
        self->base.typeCode->kind |= flags;
        DDS_UnsignedLong mask = DDS_XMLModule_parseDataRepresentationMask(DDS_XMLModule_enclosing(parent),
                                                                          DDS_BOOLEAN_FALSE, attr, context);
        // A mask of 0 stands for a parse failure, so it must not be stored as a setting.
        ok = mask != 0;
        if (!ok) DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_PARSER_FAILURE_s, "allowed_data_representation");
        if (ok) self->base.typeCode->annotations.allowed_data_representation_mask = mask;
    }
    // Linking comes last, so an enum that failed cannot be left in the list after its memory is
    // freed. A parent that yields no list is no error; the enum is then just not found through
    // one.
    REDAInlineList *list = ok ? DDS_XMLTypes_getEnumList(parent) : nullptr;
    if (ok && list != nullptr) {
        self->node.enumObject = &self->base.base;
        (void)REDAInlineList_addNodeToBack(list, &self->node.node);
    }
    if (!ok) DDS_XMLTypeCode_finalize(&self->base);
    return ok;
}

// Leaves value untouched on failure. The messages carry the name of the tag handler, through which
// this function is reached.
bool evaluateValue(DDS_XMLEnum *self, const char *text, DDS_Long &value, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLEnum_on_start_tag";
    DDS_ExpressionValue result{};
    // Asks for a 64-bit result so that the range test below sees the real number: 2147483648 is
    // rejected there, where a 32-bit result could not even hold it.
    result.kind = DDS_TK_LONGLONG;
    const int line = currentLineOf(context);
    if (DDS_XMLObject_evaluate_expression(&self->base.base, &result, text, DDS_BOOLEAN_TRUE, line, context) !=
        DDS_EXPRESSION_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                                 "At Line: %d. Enumerator value '%s' cannot be evaluated.\n", line, text);
        return false;
    }
    if (result.value.ll < INT32_MIN || result.value.ll > INT32_MAX) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                                 "At Line: %d. Enumerator value '%s' outside range.\n", line, text);
        return false;
    }
    value = static_cast<DDS_Long>(result.value.ll);
    return true;
}

// An enumerator without a value takes the one after its predecessor's,
// which must still be a 32-bit value.
bool takeNextValue(DDS_XMLEnum *self, const char *name, DDS_Long &value, ZUVXMLContext *context) {
    // The counter is wider than an enumerator. After 2147483647 it holds 2147483648, which is an
    // error only if another enumerator without a value follows; one with its own value is still
    // accepted. No lower test is needed, since the counter is a valid value plus one, or 0.
    if (self->nextValue > INT32_MAX) {
        DDSLog_exceptionTemplate(SUBMODULE, "DDS_XMLEnum_on_start_tag", ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                                 "At Line: %d. Enumerator '%s' would take the value after 2147483647: outside range "
                                 "[-2147483648, 2147483647].\n",
                                 currentLineOf(context), name);
        return false;
    }
    value = static_cast<DDS_Long>(self->nextValue);
    return true;
}

// Returns true when the attribute is absent or false; only text that is not a boolean is an error.
bool readDefaultLiteral(DDS_XMLEnum *self, const char **attr, DDS_Long value, ZUVXMLContext *context) {
    const char *text = DDS_XMLHelper_get_attribute_value(attr, "defaultLiteral");
    if (text == nullptr) return true;
    DDS_Boolean isDefault = DDS_BOOLEAN_FALSE;
    if (!DDS_XMLHelper_match_boolean(text, &isDefault)) {
        DDSLog_exception(SUBMODULE, "DDS_XMLEnum_on_start_tag", ZUVXML_LOG_PARSER_PARSE_FAILURE_ds,
                         currentLineOf(context), "boolean expected");
        return false;
    }
    if (isDefault) {
        DDS_AnnotationParameterValue &slot = self->base.typeCode->annotations.default_value;
        // Releases what the slot held before kind and value are overwritten. If several
        // enumerators are marked as default, the last one wins.
        ZUVXCdrAnnotationParameterValue_finalize(&slot);
        slot.kind = DDS_TK_ENUM;
        slot.value.enum_value = value;
    }
    return true;
}

// Needs a non-null context, which the tag handler has checked. Each failure sets its error flag
// and returns before nextValue is changed.
void onEnumerator(DDS_XMLEnum *self, const char **attr, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLEnum_on_start_tag";
    const char *name = DDS_XMLHelper_get_attribute_value(attr, "name");
    if (name == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUVXML_LOG_PARSER_REQUIRED_ATTRIBUTE_FAILURE_ds, currentLineOf(context),
                         "name");
        context->error = 1;
        return;
    }
    const char *text = DDS_XMLHelper_get_attribute_value(attr, "value");
    DDS_Long value = 0;
    // An explicit value takes precedence over the counter. Both helpers have logged the reason by
    // the time they return false.
    if (text != nullptr ? !evaluateValue(self, text, value, context) : !takeNextValue(self, name, value, context)) {
        context->error = 1;
        return;
    }
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // The index is built once, at the element's end tag.
    (void)DDS_TypeCode_begin_appendsI(self->base.typeCode);
    // A negative result signals failure, so ex is not examined.
    if (DDS_TypeCode_add_member_to_enum(self->base.typeCode, name, value, &ex) < 0) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_s, "error processing enumerator");
        context->error = 1;
        return;
    }
    // Comes after the value is known, because the default is stored as that number and not as a
    // name.
    if (!readDefaultLiteral(self, attr, value, context)) {
        context->error = 1;
        return;
    }
    // Widened before adding, as 2147483647 + 1 would overflow a 32-bit integer. For example, no
    // value, value="5", no value gives 0, 5, 6.
    self->nextValue = static_cast<DDS_LongLong>(value) + 1;
}

// The part of a name after its last ':'.
const char *ownName(const char *name) {
    const char *colon = std::strrchr(name, ':');
    return colon != nullptr ? colon + 1 : name;
}

}  // namespace

extern "C" {

DDS_XMLObject *DDS_XMLEnum_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **attr,
                               ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLEnum_new";
    const char *name = DDS_XMLHelper_get_attribute_value(attr, "name");
    DDS_UnsignedLong flags = DDS_XMLModule_parseAnnotationFlags(nullptr, attr, nullptr, context);
    // The flags themselves do not show a failure, so the context is asked. An error set earlier
    // also ends the creation here, before anything is allocated.
    if (context != nullptr && context->error != 0) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_PARSER_FAILURE_s, "flags");
        return nullptr;
    }
    DDS_XMLEnum *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_XMLEnum)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_XMLEnum)));
        if (context != nullptr) context->error = 1;
        return nullptr;
    }
    if (!initialize(self, extension_class, parent, name, flags, attr, context)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML enum object");
        // Only the memory is left to free, because initialize has already finalized what it built.
        ZUVOsapiHeap_freeStructure(self);
        if (context != nullptr) context->error = 1;
        return nullptr;
    }
    // The enum holds a type code record, which in turn holds the object, hence the two steps.
    return &self->base.base;
}

void DDS_XMLEnum_delete(DDS_XMLObject *self) {
    if (self == nullptr) return;
    DDS_XMLEnum *e = enumOf(self);
    // The list points into this record, so the node must be unlinked before the memory goes;
    // otherwise a later search would follow a dangling pointer.
    if (e->node.node.inlineList != nullptr) (void)REDAInlineList_removeNode(e->node.node.inlineList, &e->node.node);
    DDS_XMLTypeCode_finalize(&e->base);
    ZUVOsapiHeap_freeStructure(e);
}

void DDS_XMLEnum_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr, ZUVXMLContext *context) {
    // Elements marked as skipped gain no enumerators. The context is required because the code
    // behind this call writes its error flag without a test.
    if (self == nullptr || self->skip != 0 || tag_name == nullptr || context == nullptr) return;
    if (std::strcmp(tag_name, "enumerator") == 0) onEnumerator(enumOf(self), attr, context);
}

void DDS_XMLEnum_save(DDS_XMLObject *self, ZUVXMLSaveContext *dst) {
    // Writes nothing once the output has failed, and leaves out objects marked as included.
    if (self == nullptr || dst == nullptr || dst->error != 0 || self->included != 0) return;
    DDS_XMLTypeCode *tc = &enumOf(self)->base;
    DDS_XMLTypeCode_saveTopLevelTag(tc, dst, "enum", ZUVXMLObject_getName(self));
    // Raised for the enumerators and lowered again before the closing tag, so that the closing tag
    // lines up with the opening one and the caller finds the depth unchanged.
    ++dst->depth;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_UnsignedLong count = DDS_TypeCode_member_count(tc->typeCode, &ex);
    for (DDS_UnsignedLong i = 0; i < count; ++i) {
        ZUVXMLSaveContext_indent(dst);
        ZUVXMLSaveContext_freeform(dst, "<enumerator name=\"%s\" value=\"%u\"/>\n",
                                   DDS_TypeCode_member_name(tc->typeCode, i, &ex),
                                   static_cast<unsigned int>(DDS_TypeCode_member_ordinal(tc->typeCode, i, &ex)));
    }
    --dst->depth;
    ZUVXMLSaveContext_indent(dst);
    ZUVXMLSaveContext_freeform(dst, "</%s>\n", "enum");
}

// Returns DDS_EXPRESSION_UNRESOLVED when no enum matches, DDS_EXPRESSION_LIMIT when a type code
// call fails, and DDS_EXPRESSION_OK with the ordinal in value. Use value only after OK. The name
// must not be null.
int DDS_XMLEnum_get_enumerator_value_in_dom(DDS_Long *value, const char *name, DDS_XMLObject *object,
                                            REDAInlineList *enum_list) {
    static const char *const METHOD = "DDS_XMLEnum_get_enumerator_value_in_dom";
    if (enum_list == nullptr || REDAInlineList_getSize(enum_list) == 0) return DDS_EXPRESSION_UNRESOLVED;
    const char *own = ownName(name);
    // Keeps the scope with its colons: "mod::RED" splits into "mod::" and "RED", while plain "RED"
    // has an empty prefix.
    const std::string prefix(name, static_cast<size_t>(own - name));
    for (REDAInlineListNode *node = REDAInlineList_getFirst(enum_list); node != nullptr; node = node->next) {
        // The cast from the list node relies on node being the first member of DDS_XMLEnumNode.
        DDS_XMLObject *enumObject = reinterpret_cast<DDS_XMLEnumNode *>(node)->enumObject;
        DDS_TypeCode *tc = reinterpret_cast<DDS_XMLTypeCode *>(enumObject)->typeCode;
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        DDS_Long index = DDS_TypeCode_find_member_by_name(tc, own, &ex);
        // A bad member name is the normal answer for an enum without this enumerator, so the
        // search goes on; any other code ends it.
        if (ex != DDS_EXCEPTION_CODE_OK && ex != DDS_EXCEPTION_CODE_BAD_MEMBER_NAME) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_FIND_TEMPLATE, "%s", "Enum enumerator.\n");
            return DDS_EXPRESSION_LIMIT;
        }
        if (index < 0) continue;
        const char *enumName = DDS_TypeCode_name(tc, &ex);
        if (enumName == nullptr) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "Enum name.\n");
            return DDS_EXPRESSION_LIMIT;
        }
        // An enumerator is named in the scope around its enum, so the enum's own name replaces the
        // enumerator's. For "mod::RED" and an enum "mod::Color" this gives "mod::Color".
        const std::string scoped = prefix + ownName(enumName);
        // Several enums may have an enumerator of the same name. Looking the enum up from object
        // and comparing pointers keeps only the one visible there under that scope; the others are
        // passed over.
        if (DDS_XMLObject_lookup(object, scoped.c_str()) != enumObject) continue;
        *value = DDS_TypeCode_member_ordinal(tc, static_cast<DDS_UnsignedLong>(index), &ex);
        if (ex != DDS_EXCEPTION_CODE_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_GET_TEMPLATE,
                                     "Enumerator %s ordinal for enum %s.\n", own, enumName);
            return DDS_EXPRESSION_LIMIT;
        }
        return DDS_EXPRESSION_OK;
    }
    return DDS_EXPRESSION_UNRESOLVED;
}

}  // extern "C"
