// The union element: its type code is created at its discriminator; each
// case collects its labels (caseDiscriminator) and then adds its member.
// Labels naming an enumerator defined further down wait as symbols.
#include <climits>
#include <cstring>

#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"
#include "xml/xml_helper.h"
#include "xml/xml_type_elements.h"

// Builds the type code of a union while the parser walks through its element. DDS_XMLUnion_new
// reads the attributes and keeps the annotation flags and the representation mask on the object
// until the discriminator tag creates the type code that takes them. From then on,
// caseDiscriminator tags append labels to caseValues, and a member tag adds the member, gives it
// those labels and empties the sequence for the next case. The tag handlers return nothing, so
// context->error is their channel for failures. A type or label that cannot be resolved yet is
// queued as a symbol, with a placeholder in the type code.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace {

constexpr const char *START_TAG_METHOD = "DDS_XMLUnion_on_start_tag";
constexpr DDS_Long kDefaultLabel = ZUV_CDR_UNION_DEFAULT_LABEL;

// The cast undoes the &self->base.base returned by DDS_XMLUnion_new, so it holds only while the
// base object stays at the very start of DDS_XMLUnion.
DDS_XMLUnion *unionOf(DDS_XMLObject *self) { return reinterpret_cast<DDS_XMLUnion *>(self); }

int lineOf(ZUVXMLContext *context) { return DDS_XMLContext_get_current_line_number(context); }

void fail(ZUVXMLContext *context, const char *text) {
    DDSLog_exception(SUBMODULE, START_TAG_METHOD, ZUVXML_LOG_PARSER_PARSE_FAILURE_ds, lineOf(context), text);
    if (context != nullptr) context->error = 1;
}

void requiredAttribute(ZUVXMLContext *context, const char *name) {
    DDSLog_exception(SUBMODULE, START_TAG_METHOD, ZUVXML_LOG_PARSER_REQUIRED_ATTRIBUTE_FAILURE_ds, lineOf(context),
                     name);
    if (context != nullptr) context->error = 1;
}

// Returns false only for text that is present but not a boolean. A missing attribute counts as
// success and leaves the fallback in value, which is also what value holds after a failure.
bool readBoolean(const char **attr, const char *name, bool fallback, bool &value, ZUVXMLContext *context) {
    const char *text = DDS_XMLHelper_get_attribute_value(attr, name);
    value = fallback;
    if (text == nullptr) return true;
    DDS_Boolean parsed = DDS_BOOLEAN_FALSE;
    if (!DDS_XMLHelper_match_boolean(text, &parsed)) {
        fail(context, "boolean expected");
        return false;
    }
    value = parsed != DDS_BOOLEAN_FALSE;
    return true;
}

// Failure leaves the base finalized or never initialized, so the caller has just caseValues and
// the memory itself to release. Keep that split when adding a step: whatever fails after
// DDS_XMLTypeCode_initialize has to reach the finalize call at the end.
bool initialize(DDS_XMLUnion *self, DDS_XMLExtensionClass *cls, DDS_XMLObject *parent, const char **attr,
                ZUVXMLContext *context) {
    static const char *const INIT = "DDS_XMLUnion_initialize";
    std::memset(self, 0, sizeof *self);
    // Comes before the first early return, because DDS_XMLUnion_new finalizes this sequence
    // whichever step failed.
    DDS_LongSeq_initialize(&self->caseValues);
    DDS_XMLModule *enclosing = DDS_XMLModule_enclosing(parent);
    DDS_Long autoid = DDS_XML_AUTOID_SEQUENTIAL;
    if (!DDS_XMLModule_parseAutoid(&autoid, enclosing, attr, context)) return false;
    self->annotationFlags = DDS_XMLModule_parseAnnotationFlags(enclosing, attr, nullptr, context);
    // The flags come back as the return value, so a parse failure shows only in context->error. An
    // error already set before this call stops the union here too.
    if (context != nullptr && context->error != 0) return false;
    if (!DDS_XMLTypeCode_initialize(&self->base, cls, parent, DDS_XMLHelper_get_attribute_value(attr, "name"))) {
        DDSLog_exception(SUBMODULE, INIT, ZUV_LOG_INIT_FAILURE_s, "XML union object");
        return false;
    }
    self->base.autoidKind = autoid;
    self->base.lastMemberId = 0;
    bool topLevel = true, nested = false;
    bool ok =
        readBoolean(attr, "topLevel", true, topLevel, context) && readBoolean(attr, "nested", false, nested, context);
    // nested overrules topLevel: with topLevel="true" and nested="true" the result is false. With
    // neither attribute present the defaults true and false make the union top-level.
    self->base.topLevel = topLevel && !nested ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    if (ok) {
        const DDS_Boolean flat = (self->annotationFlags & DDS_XML_ANNOTATION_FLAT_DATA) != 0;
        self->allowedDataRepresentation = DDS_XMLModule_parseDataRepresentationMask(enclosing, flat, attr, context);
        // A mask of zero is the failure result here, so it can never reach the type code as a real
        // set of representations.
        ok = self->allowedDataRepresentation != 0;
        if (!ok) DDSLog_exception(SUBMODULE, INIT, ZUV_LOG_PARSER_FAILURE_s, "allowed_data_representation");
    }
    if (!ok) DDS_XMLTypeCode_finalize(&self->base);
    return ok;
}

// ---- Discriminator ---------------------------------------------------------------

const DDS_TypeCode *basicDiscriminator(const char *type) {
    struct Row {
        const char *name;
        const DDS_TypeCode *tc;
    };
    static const Row kRows[] = {
        {"boolean", &DDS_g_tc_boolean},  {"char", &DDS_g_tc_char},
        {"char8", &DDS_g_tc_char},       {"int8", &DDS_g_tc_octet},
        {"uint8", &DDS_g_tc_octet},      {"short", &DDS_g_tc_short},
        {"int16", &DDS_g_tc_short},      {"unsignedShort", &DDS_g_tc_ushort},
        {"uint16", &DDS_g_tc_ushort},    {"long", &DDS_g_tc_long},
        {"int32", &DDS_g_tc_long},       {"unsignedLong", &DDS_g_tc_ulong},
        {"uint32", &DDS_g_tc_ulong},     {"longLong", &DDS_g_tc_longlong},
        {"int64", &DDS_g_tc_longlong},   {"unsignedLongLong", &DDS_g_tc_ulonglong},
        {"uint64", &DDS_g_tc_ulonglong},
    };
    for (const Row &row : kRows) {
        if (std::strcmp(row.name, type) == 0) return row.tc;
    }
    return nullptr;
}

// The discriminator named by nonBasicTypeName: its type code, or the
// stand-in short while it waits as a symbol; null after a failure.
const DDS_TypeCode *namedDiscriminator(DDS_XMLUnion *self, const char **attr, ZUVXMLContext *context) {
    const char *name = DDS_XMLHelper_get_attribute_value(attr, "nonBasicTypeName");
    if (name == nullptr) {
        requiredAttribute(context, "nonBasicTypeName");
        return nullptr;
    }
    DDS_XMLObject *found = DDS_XMLObject_lookup(&self->base.base, name);
    const bool typeElement = found != nullptr && DDS_XMLTypeCode_is_type_element(found);
    auto *element = reinterpret_cast<DDS_XMLTypeCode *>(found);
    // Decides between checking now and waiting. A type element whose type code is still null or
    // has unresolved symbols falls through to the queue, just like a name that was not found. An
    // object that is no type element is checked at once, as waiting would not turn it into a type.
    if (found != nullptr &&
        (!typeElement || (element->typeCode != nullptr && !DDS_XMLTypeCode_has_unresolved_symbols(element)))) {
        // A temporary symbol on the stack lets the immediate check use the same validator as
        // queued symbols. It is never enqueued, and the validator only reads the name, which is
        // why the const_cast does no harm.
        DDS_XMLSymbol probe{};
        probe.owner = &self->base.base;
        probe.resolved = found;
        probe.name = const_cast<char *>(name);
        probe.line = lineOf(context);
        if (!DDS_XMLTypeCode_validateDiscriminatorTypeSymbol(&probe)) {
            if (context != nullptr) context->error = 1;
            return nullptr;
        }
        return element->typeCode;
    }
    DDS_XMLSymbol *symbol = DDS_XMLSymbol_new(DDS_XML_SYMBOL_DISCRIMINATOR_TYPE, &self->base.base, name,
                                              DDS_XMLTypeCode_validateDiscriminatorTypeSymbol,
                                              DDS_XMLTypeCode_reportNotFoundTypeSymbol, context);
    if (symbol == nullptr || !DDS_XMLSymbol_enqueue(symbol)) {
        DDSLog_exception(SUBMODULE, START_TAG_METHOD, ZUV_LOG_CREATION_FAILURE_s, "symbol");
        if (context != nullptr) context->error = 1;
        return nullptr;
    }
    // The result has to be non-null: onDiscriminator takes null as a failure and would create no
    // type code, and then the case and member tags that follow would be refused.
    return &DDS_g_tc_short;
}

// Creates the type code that the other two handlers need; both refuse to work while it is null.
// The error paths before the creation return early and leave it unset.
void onDiscriminator(DDS_XMLUnion *self, const char **attr, ZUVXMLContext *context) {
    const char *type = DDS_XMLHelper_get_attribute_value(attr, "type");
    if (type == nullptr) return requiredAttribute(context, "type");
    const DDS_TypeCode *discriminator = nullptr;
    if (std::strcmp(type, "nonBasic") == 0) {
        if ((discriminator = namedDiscriminator(self, attr, context)) == nullptr) return;
    } else if ((discriminator = basicDiscriminator(type)) == nullptr) {
        return fail(context, "discriminator type not valid");
    }
    const char *name = DDS_XMLTypeCode_get_dds_typecode_name(&self->base.base);
    if (name == nullptr) {
        DDSLog_exception(SUBMODULE, START_TAG_METHOD, ZUV_LOG_INIT_FAILURE_s, "XML union object");
        if (context != nullptr) context->error = 1;
        return;
    }
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    self->base.typeCode = DDS_TypeCodeFactory_create_union_tc_ex(self->base.typeCodeFactory, name,
                                                                 DDS_XMLModule_extensibilityOf(self->annotationFlags),
                                                                 discriminator, -1, nullptr, &ex);
    if (self->base.typeCode == nullptr) {
        DDSLog_exception(SUBMODULE, START_TAG_METHOD, ZUV_LOG_CREATION_FAILURE_s, "union typecode");
        if (context != nullptr) context->error = 1;
        return;
    }
    // The flags were parsed in initialize, before any type code existed. They are merged into kind
    // with an OR so that the kind already stored there is kept.
    self->base.typeCode->kind |= self->annotationFlags;
    self->base.typeCode->annotations.allowed_data_representation_mask = self->allowedDataRepresentation;
}

// ---- Cases ----------------------------------------------------------------------------

bool collect(DDS_XMLUnion *self, DDS_Long label) {
    DDS_Long length = DDS_LongSeq_get_length(&self->caseValues);
    if (!DDS_LongSeq_ensure_length(&self->caseValues, length + 1, length + 1)) {
        DDSLog_exception(SUBMODULE, START_TAG_METHOD, ZUV_LOG_ANY_s, "error storing case values");
        return false;
    }
    *DDS_LongSeq_get_reference(&self->caseValues, length) = label;
    return true;
}

// Adds one label to the case being collected. Several of these tags may precede a member, and they
// then all select that member.
void onCaseDiscriminator(DDS_XMLUnion *self, const char **attr, ZUVXMLContext *context) {
    if (self->base.typeCode == nullptr) return fail(context, "caseDiscriminator before discriminator");
    const char *text = DDS_XMLHelper_get_attribute_value(attr, "value");
    if (text == nullptr) return requiredAttribute(context, "value");
    if (std::strcmp(text, "default") == 0) {
        // nextMemberIndex is the zero-based index of the member still to come, so after two
        // finished members a default label stores 2. The label is collected as well, since
        // onMember refuses a case with an empty sequence.
        self->base.typeCode->default_index = self->nextMemberIndex;
        if (!collect(self, kDefaultLabel) && context != nullptr) context->error = 1;
        return;
    }
    DDS_ExpressionValue value{};
    // The expression is evaluated as a 64-bit integer, so a label too big for 32 bits can be
    // detected below before it is narrowed.
    value.kind = DDS_TK_LONGLONG;
    const int line = lineOf(context);
    int result = DDS_XMLObject_evaluate_expression(&self->base.base, &value, text, DDS_BOOLEAN_FALSE, line, context);
    // Stays 1 only for an unresolved expression, where it fills the label's slot until the symbol
    // is resolved. The other paths either overwrite it or return before collecting.
    DDS_Long label = 1;
    if (result == DDS_EXPRESSION_UNRESOLVED) {
        DDS_XMLSymbol *symbol =
            DDS_XMLSymbol_new(DDS_XML_SYMBOL_EXPRESSION, &self->base.base, text, nullptr, nullptr, context);
        if (symbol == nullptr) {
            DDSLog_exception(SUBMODULE, START_TAG_METHOD, ZUV_LOG_CREATION_FAILURE_s, "symbol");
            return;
        }
        // The symbol must remember which slot the placeholder takes, and both numbers are read
        // before the member or the label is added. In a union with one member, a case with the
        // labels 5 and RED stores 5 at position 0; if RED is unresolved, its symbol gets
        // memberIndex 1 and labelIndex 1.
        symbol->memberIndex = static_cast<DDS_Long>(self->base.typeCode->member_count);
        symbol->labelIndex = DDS_LongSeq_get_length(&self->caseValues);
        if (!DDS_XMLSymbol_enqueue(symbol)) {
            if (context != nullptr) context->error = 1;
            return;
        }
    } else if (result != DDS_EXPRESSION_OK) {
        return fail(context, "case expression is not valid");
    } else if (value.value.ll < INT32_MIN || value.value.ll > INT32_MAX) {
        // Labels are stored as 32-bit values. -2147483648 and 2147483647 are both accepted, while
        // 2147483648 is one too many and is reported as "large".
        DDSLog_exception(SUBMODULE, START_TAG_METHOD, ZUVXML_LOG_PARSER_INVALID_ATTRIBUTE_INT_VALUE_ddssdd, line,
                         static_cast<int>(value.value.ll), value.value.ll > 0 ? "large" : "small", "value", INT32_MIN,
                         INT32_MAX);
        if (context != nullptr) context->error = 1;
        return;
    } else {
        label = static_cast<DDS_Long>(value.value.ll);
    }
    if (!collect(self, label) && context != nullptr) context->error = 1;
}

// Gives the collected labels to the last member of the type code, so it has to run after
// DDS_XMLTypeCode_process_member. With three members it picks index 2.
bool storeLabels(DDS_XMLUnion *self) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_UnsignedLong index = self->base.typeCode->member_count - 1;
    DDS_TypeCodeMember *member = DDS_TypeCode_get_member_by_index(self->base.typeCode, index, &ex);
    DDS_Long *labels = DDS_LongSeq_get_contiguous_buffer(&self->caseValues);
    if (member == nullptr || labels == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, START_TAG_METHOD, ZUV_LOG_GET_TEMPLATE, "%s",
                                 "contiguousBuffer from caseValues sequence");
        return false;
    }
    const auto count = static_cast<uint32_t>(DDS_LongSeq_get_length(&self->caseValues));
    if (!ZUVCdrTypeCodeMember_set_labels(member, count, labels, ZUV_TRUE)) {
        DDSLog_exception(SUBMODULE, START_TAG_METHOD, ZUV_LOG_ANY_s, "error storing case values");
        return false;
    }
    return true;
}

// The order matters: the member is added first, then it gets its labels, and only then is the
// sequence emptied and the index advanced. If adding the member fails, neither of the last two
// steps happens.
void onMember(DDS_XMLUnion *self, const char **attr, ZUVXMLContext *context) {
    if (self->base.typeCode == nullptr) return fail(context, "member before discriminator");
    if (DDS_LongSeq_get_length(&self->caseValues) == 0) {
        return fail(context, "Missing discriminator value(s) for union member");
    }
    if (!DDS_XMLTypeCode_process_member(&self->base, attr, context)) {
        DDSLog_exception(SUBMODULE, START_TAG_METHOD, ZUV_LOG_ANY_s, "error processing union member");
        if (context != nullptr) context->error = 1;
        return;
    }
    if (!storeLabels(self) && context != nullptr) context->error = 1;
    // Without this reset the next member would also receive the labels of this one. It runs even
    // when storing the labels failed.
    DDS_LongSeq_set_length(&self->caseValues, 0);
    // Keeps the index ready for a default label in the next case.
    ++self->nextMemberIndex;
}

}  // namespace

extern "C" {

// Returns the embedded base object, and the caller releases it with DDS_XMLUnion_delete. Null
// means failure, with context->error set if there is a context. No type code exists yet at this
// point.
DDS_XMLObject *DDS_XMLUnion_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **attr,
                                ZUVXMLContext *context) {
    static const char *const NEW = "DDS_XMLUnion_new";
    DDS_XMLUnion *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_XMLUnion)) {
        DDSLog_exception(SUBMODULE, NEW, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_XMLUnion)));
        if (context != nullptr) context->error = 1;
        return nullptr;
    }
    if (!initialize(self, extension_class, parent, attr, context)) {
        DDSLog_exception(SUBMODULE, NEW, ZUV_LOG_INIT_FAILURE_s, "XML union object");
        // The base is not finalized here, because initialize has already done so where it was
        // needed.
        DDS_LongSeq_finalize(&self->caseValues);
        ZUVOsapiHeap_freeStructure(self);
        if (context != nullptr) context->error = 1;
        return nullptr;
    }
    return &self->base.base;
}

// Accepts null. The members are finalized before the structure that contains them is freed.
void DDS_XMLUnion_delete(DDS_XMLObject *self) {
    if (self == nullptr) return;
    DDS_XMLUnion *u = unionOf(self);
    DDS_LongSeq_finalize(&u->caseValues);
    DDS_XMLTypeCode_finalize(&u->base);
    ZUVOsapiHeap_freeStructure(u);
}

// Dispatches on the exact tag name, and tags other than these three are ignored without an error.
// An object marked to be skipped handles no tag at all, so its type code is not created here.
void DDS_XMLUnion_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr, ZUVXMLContext *context) {
    if (self == nullptr || self->skip != 0 || tag_name == nullptr) return;
    if (std::strcmp(tag_name, "discriminator") == 0) {
        onDiscriminator(unionOf(self), attr, context);
    } else if (std::strcmp(tag_name, "caseDiscriminator") == 0) {
        onCaseDiscriminator(unionOf(self), attr, context);
    } else if (std::strcmp(tag_name, "member") == 0) {
        onMember(unionOf(self), attr, context);
    }
}

// Writes nothing for an object marked as included or once the save context holds an error. The
// depth is raised only for the body, so the closing tag is indented at the same depth at which the
// opening tag was written.
void DDS_XMLUnion_save(DDS_XMLObject *self, ZUVXMLSaveContext *dst) {
    if (self == nullptr || dst == nullptr || dst->error != 0 || self->included != 0) return;
    DDS_XMLTypeCode *tc = &unionOf(self)->base;
    DDS_XMLTypeCode_saveTopLevelTag(tc, dst, "union", ZUVXMLObject_getName(self));
    ++dst->depth;
    DDS_XMLTypeCode_save(tc, dst);
    --dst->depth;
    ZUVXMLSaveContext_indent(dst);
    ZUVXMLSaveContext_freeform(dst, "</%s>\n", "union");
}

// Serves both routes of namedDiscriminator: called directly for a type that is ready, and handed
// to the symbol as its callback for one that has to wait. It judges the element by its tag, not by
// its type code. An unresolved symbol is refused without a log message.
DDS_Boolean DDS_XMLTypeCode_validateDiscriminatorTypeSymbol(DDS_XMLSymbol *symbol) {
    static const char *const VALIDATE = "DDS_XMLTypeCode_validateDiscriminatorTypeSymbol";
    if (symbol == nullptr || symbol->resolved == nullptr) return DDS_BOOLEAN_FALSE;
    const char *tag = ZUVXMLObject_getTagName(symbol->resolved);
    if (tag == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, VALIDATE, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "tag name for symbol '%s'",
                                 symbol->name);
        return DDS_BOOLEAN_FALSE;
    }
    if (REDAString_iCompare(tag, "typedef") == 0 || REDAString_iCompare(tag, "enum") == 0) return DDS_BOOLEAN_TRUE;
    DDSLog_exceptionTemplate(SUBMODULE, VALIDATE, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                             "Parse error at line %d: type '%s' is not a valid discriminator type", symbol->line,
                             symbol->name);
    return DDS_BOOLEAN_FALSE;
}

}  // extern "C"
