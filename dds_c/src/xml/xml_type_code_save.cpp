// Writing type elements back as XML from their finished type codes: the
// start tag with the type-level attributes, a union's discriminator and
// cases, and one member element per member.
#include <cstdio>
#include <cstring>

#include "dds_c/dds_c_typecode_annotations.h"
#include "runtime/log_private.h"
#include "xml/xml_save_helper.h"
#include "xml/xml_type_code.h"
#include "xml/xml_type_elements.h"

namespace {

using Save = ZUVXMLSaveContext;

// Strings are left out of this list on purpose for its one caller, the alias case of
// DDS_XMLTypeCode_get_basic_typename: an alias is replaced by its target's type text only when the
// target is a kind listed here. Adding a kind therefore changes how typedefs of that kind are
// written.
bool isBasicKind(DDS_TCKind kind) {
    switch (kind) {
        case DDS_TK_SHORT:
        case DDS_TK_LONG:
        case DDS_TK_USHORT:
        case DDS_TK_ULONG:
        case DDS_TK_FLOAT:
        case DDS_TK_DOUBLE:
        case DDS_TK_BOOLEAN:
        case DDS_TK_CHAR:
        case DDS_TK_OCTET:
        case DDS_TK_LONGLONG:
        case DDS_TK_ULONGLONG:
        case DDS_TK_LONGDOUBLE:
        case DDS_TK_WCHAR: return true;
        default: return false;
    }
}

// Yields an empty string, not null, for a null type code or one whose name can't be obtained, so
// the result can go straight to a "%s".
const char *nameOf(const DDS_TypeCode *tc) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const char *name = tc != nullptr ? DDS_TypeCode_name(tc, &ex) : nullptr;
    return name != nullptr ? name : "";
}

// The type text of a type (and, for a type that is not basic, its name).
const char *typeText(const DDS_TypeCode *tc, const char **nonBasicName) {
    *nonBasicName = nullptr;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const char *basic = nullptr;
    // This test comes first because it already looks through arrays, sequences and aliases: an
    // array of sequences of long ends here as "long". Everything below deals with types that have
    // no basic text.
    if (DDS_XMLTypeCode_get_basic_typename(tc, &basic)) return basic;
    DDS_TCKind kind = DDS_TypeCode_kind(tc, &ex);
    const DDS_TypeCode *named = tc;
    // Peels at most two container layers to reach the type to be named: a sequence of Foo, an
    // array of Foo and an array of sequences of Foo all give the name Foo. The containers
    // themselves are described by the attributes of saveBounds.
    if (kind == DDS_TK_SEQUENCE || kind == DDS_TK_ARRAY) {
        named = DDS_TypeCode_content_type(tc, &ex);
        if (DDS_TypeCode_kind(named, &ex) == DDS_TK_SEQUENCE) named = DDS_TypeCode_content_type(named, &ex);
    } else if (kind == DDS_TK_ALIAS) {
        named = DDS_TypeCode_content_type(tc, &ex);
    } else if (kind != DDS_TK_STRUCT && kind != DDS_TK_UNION && kind != DDS_TK_ENUM && kind != DDS_TK_VALUE &&
               kind != DDS_TK_SPARSE) {
        // The name stays null here, so callers write type="unknown" without a nonBasicTypeName
        // attribute.
        return "unknown";
    }
    *nonBasicName = nameOf(named);
    return "nonBasic";
}

// Writes the attributes that typeText leaves out, working from the outside in: array, then
// sequence, then string. A 2 by 3 array of sequences of at most 5 strings of at most 10 characters
// gives stringMaxLength="10" sequenceMaxLength="5" arrayDimensions="2,3". An alias isn't looked
// through, so a member of a typedef type gets no bounds here.
void saveBounds(Save *dst, const DDS_TypeCode *type) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TCKind kind = DDS_TypeCode_kind(type, &ex);
    const DDS_TypeCode *element = type;
    if (kind == DDS_TK_ARRAY) element = DDS_TypeCode_content_type(type, &ex);
    DDS_TCKind elementKind = DDS_TypeCode_kind(element, &ex);
    const DDS_TypeCode *sequence = elementKind == DDS_TK_SEQUENCE ? element : nullptr;
    // Without a sequence layer the element itself is the string candidate, which covers both a
    // plain string and an array of strings.
    const DDS_TypeCode *string = sequence != nullptr ? DDS_TypeCode_content_type(sequence, &ex) : element;
    DDS_TCKind stringKind = DDS_TypeCode_kind(string, &ex);
    if (stringKind == DDS_TK_STRING || stringKind == DDS_TK_WSTRING) {
        DDS_UnsignedLong bound = DDS_TypeCode_length(string, &ex);
        // A bound of 0 writes no attribute; the same holds for the sequence bound below.
        if (bound != 0) ZUVXMLSaveContext_freeform(dst, " stringMaxLength=\"%u\"", bound);
    }
    if (sequence != nullptr) {
        DDS_UnsignedLong bound = DDS_TypeCode_length(sequence, &ex);
        if (bound != 0) ZUVXMLSaveContext_freeform(dst, " sequenceMaxLength=\"%u\"", bound);
    }
    if (kind == DDS_TK_ARRAY) {
        ZUVXMLSaveContext_freeform(dst, " arrayDimensions=\"");
        DDS_UnsignedLong count = DDS_TypeCode_array_dimension_count(type, &ex);
        for (DDS_UnsignedLong i = 0; i < count; ++i) {
            ZUVXMLSaveContext_freeform(dst, i == 0 ? "%u" : ",%u", DDS_TypeCode_array_dimension(type, i, &ex));
        }
        ZUVXMLSaveContext_freeform(dst, "\"");
    }
}

// Writes one annotation value in two formatting steps. The first puts the attribute name and the
// kind's printf conversion into a template; the second fills in the value. With the conversion
// "%d" and the attribute "min", the template is min="%d" with a leading space. A value of kind
// DDS_TK_NULL counts as not set and writes nothing.
void saveAnnotation(Save *dst, const char *attribute, const DDS_AnnotationParameterValue &value) {
    if (value.kind == DDS_TK_NULL) return;
    const char *format = DDS_XMLHelper_getTcKindFormat(static_cast<DDS_Long>(value.kind));
    if (format == nullptr) return;
    char templ[64];
    // The conversion is passed as an argument, so its percent sign is copied and not interpreted
    // yet. snprintf returns the length it needed, so a result of 64 or more means the template was
    // cut; the attribute is then dropped before anything reaches the output.
    if (std::snprintf(templ, sizeof templ, " %s=\"%s\"", attribute, format) >= static_cast<int>(sizeof templ)) return;
    DDS_XMLHelper_saveAnnotationParameterValue(dst, templ, static_cast<DDS_Long>(value.kind), &value.value);
}

// Writes one member as a single empty element. The tag stays open until the last line, so each
// attribute in between has to bring its own leading space. ownerKind decides which member
// properties are queried at all.
void saveMember(Save *dst, const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_TCKind ownerKind) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_TypeCode *type = DDS_TypeCode_member_type(tc, i, &ex);
    const char *nonBasic = nullptr;
    const char *text = typeText(type, &nonBasic);
    ZUVXMLSaveContext_indent(dst);
    ZUVXMLSaveContext_freeform(dst, "<member name=\"%s\" type=\"%s\"", DDS_TypeCode_member_name(tc, i, &ex), text);
    if (nonBasic != nullptr) ZUVXMLSaveContext_freeform(dst, " nonBasicTypeName=\"%s\"", nonBasic);
    saveBounds(dst, type);
    // Keys are asked for in structs, value types and sparse types only; a union member, which
    // arrives through saveCase, never gets the attribute.
    const bool aggregate = ownerKind == DDS_TK_STRUCT || ownerKind == DDS_TK_VALUE || ownerKind == DDS_TK_SPARSE;
    if (aggregate && DDS_TypeCode_is_member_key(tc, i, &ex)) ZUVXMLSaveContext_freeform(dst, " key=\"true\"");
    if (DDS_TypeCode_is_member_pointer(tc, i, &ex)) ZUVXMLSaveContext_freeform(dst, " pointer=\"true\"");
    // Narrower than the key test: sparse types are excluded as well.
    if ((ownerKind == DDS_TK_STRUCT || ownerKind == DDS_TK_VALUE) && DDS_TypeCode_is_member_bitfield(tc, i, &ex)) {
        ZUVXMLSaveContext_freeform(dst, " bitField=\"%d\"", DDS_TypeCode_member_bitfield_bits(tc, i, &ex));
    }
    if (DDS_TypeCode_kind(type, &ex) == DDS_TK_VALUE) {
        const bool isPrivate = DDS_TypeCode_member_visibility(tc, i, &ex) == DDS_PRIVATE_MEMBER;
        ZUVXMLSaveContext_freeform(dst, " visibility=\"%s\"", isPrivate ? "private" : "public");
    }
    // A member may have no annotations; when it has, each of the three values is still skipped on
    // its own if it isn't set.
    const DDS_TypeCodeAnnotations *annotations = DDS_TypeCode_member_annotations(tc, i, &ex);
    if (annotations != nullptr) {
        saveAnnotation(dst, "default", annotations->default_value);
        saveAnnotation(dst, "min", annotations->min_value);
        saveAnnotation(dst, "max", annotations->max_value);
    }
    ZUVXMLSaveContext_freeform(dst, "/>\n");
}

// Writes all labels of a union member first, then the member, inside one case element. A member
// with labels 1 and 2 gives two caseDiscriminator elements followed by one member element. The
// depth raised for the children must be lowered again before the end tag, or the rest of the
// document stays indented too far.
void saveCase(Save *dst, const DDS_TypeCode *tc, DDS_UnsignedLong i) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    ZUVXMLSaveContext_indent(dst);
    ZUVXMLSaveContext_freeform(dst, "<case>\n");
    ++dst->depth;
    DDS_UnsignedLong count = DDS_TypeCode_member_label_count(tc, i, &ex);
    for (DDS_UnsignedLong j = 0; j < count; ++j) {
        DDS_Long label = DDS_TypeCode_member_label(tc, i, j, &ex);
        ZUVXMLSaveContext_indent(dst);
        // The default label is a reserved number in the type code; it is written as the word
        // "default" so that the number doesn't appear as an ordinary case value.
        if (label == ZUV_CDR_UNION_DEFAULT_LABEL) {
            ZUVXMLSaveContext_freeform(dst, "<caseDiscriminator value=\"default\"/>\n");
        } else {
            ZUVXMLSaveContext_freeform(dst, "<caseDiscriminator value=\"%d\"/>\n", label);
        }
    }
    saveMember(dst, tc, i, DDS_TK_UNION);
    --dst->depth;
    ZUVXMLSaveContext_indent(dst);
    ZUVXMLSaveContext_freeform(dst, "</case>\n");
}

// An alias of a basic type is written as that basic type, so a discriminator typedef of long
// appears as type="long" with no nonBasicTypeName.
void saveDiscriminator(Save *dst, const DDS_TypeCode *tc) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_TypeCode *disc = DDS_TypeCode_discriminator_type(tc, &ex);
    const char *nonBasic = nullptr;
    const char *text = typeText(disc, &nonBasic);
    if (nonBasic != nullptr && DDS_TypeCode_kind(disc, &ex) == DDS_TK_ENUM) nonBasic = nameOf(disc);
    ZUVXMLSaveContext_indent(dst);
    ZUVXMLSaveContext_freeform(dst, "<discriminator type=\"%s\"", text);
    if (nonBasic != nullptr) ZUVXMLSaveContext_freeform(dst, " nonBasicTypeName=\"%s\"", nonBasic);
    ZUVXMLSaveContext_freeform(dst, "/>\n");
}

}  // namespace

extern "C" {

// Any value other than final and extensible yields "mutable", including one outside the
// enumeration.
const char *DDS_XMLTypeCode_extensibilityToStr(DDS_ExtensibilityKind kind) {
    switch (kind) {
        case DDS_EXTENSIBILITY_FINAL: return "final";
        case DDS_EXTENSIBILITY_EXTENSIBLE: return "extensible";
        default: return "mutable";
    }
}

// The low three bits index the table: 1 is xcdr, 2 is xml, 4 is xcdr2. A mask of 5 gives
// "xcdr|xcdr2". Higher bits are dropped, which also keeps the index inside the eight entries. The
// texts are static and must not be freed.
const char *DDS_XMLTypeCode_data_representation_mask_to_str(DDS_UnsignedLong mask) {
    static const char *const kTexts[] = {"",      "xcdr",       "xml",       "xcdr|xml",
                                         "xcdr2", "xcdr|xcdr2", "xml|xcdr2", "xcdr|xml|xcdr2"};
    return kTexts[mask & 7u];
}

// Sets *name to a static text and returns true when the type comes down to a basic type or string;
// otherwise returns false and leaves *name untouched, so callers should initialise it.
DDS_Boolean DDS_XMLTypeCode_get_basic_typename(const DDS_TypeCode *tc, const char **name) {
    if (tc == nullptr || name == nullptr) return DDS_BOOLEAN_FALSE;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TCKind kind = DDS_TypeCode_kind(tc, &ex);
    switch (kind) {
        case DDS_TK_SHORT: *name = "short"; return DDS_BOOLEAN_TRUE;
        case DDS_TK_LONG: *name = "long"; return DDS_BOOLEAN_TRUE;
        case DDS_TK_USHORT: *name = "unsignedShort"; return DDS_BOOLEAN_TRUE;
        case DDS_TK_ULONG: *name = "unsignedLong"; return DDS_BOOLEAN_TRUE;
        case DDS_TK_FLOAT: *name = "float"; return DDS_BOOLEAN_TRUE;
        case DDS_TK_DOUBLE: *name = "double"; return DDS_BOOLEAN_TRUE;
        case DDS_TK_BOOLEAN: *name = "boolean"; return DDS_BOOLEAN_TRUE;
        case DDS_TK_CHAR: *name = "char"; return DDS_BOOLEAN_TRUE;
        case DDS_TK_OCTET: *name = "octet"; return DDS_BOOLEAN_TRUE;
        case DDS_TK_STRING: *name = "string"; return DDS_BOOLEAN_TRUE;
        case DDS_TK_LONGLONG: *name = "longLong"; return DDS_BOOLEAN_TRUE;
        case DDS_TK_ULONGLONG: *name = "unsignedLongLong"; return DDS_BOOLEAN_TRUE;
        case DDS_TK_LONGDOUBLE: *name = "longDouble"; return DDS_BOOLEAN_TRUE;
        case DDS_TK_WCHAR: *name = "wchar"; return DDS_BOOLEAN_TRUE;
        case DDS_TK_WSTRING: *name = "wstring"; return DDS_BOOLEAN_TRUE;
        case DDS_TK_SEQUENCE:
        // Recurses through any nesting of containers, so the result says nothing about the
        // container; a caller has to write bounds and dimensions separately.
        case DDS_TK_ARRAY: return DDS_XMLTypeCode_get_basic_typename(DDS_TypeCode_content_type(tc, &ex), name);
        // Stricter than the direct cases: an alias of a string, sequence or array is refused,
        // although those types are accepted without the alias. Since saveBounds doesn't look
        // through aliases, accepting them would lose their bounds.
        case DDS_TK_ALIAS: {
            const DDS_TypeCode *resolved = DDS_TypeCode_resolve_alias(tc, &ex);
            return resolved != nullptr && isBasicKind(DDS_TypeCode_kind(resolved, &ex))
                       ? DDS_XMLTypeCode_get_basic_typename(resolved, name)
                       : DDS_BOOLEAN_FALSE;
        }
        default: return DDS_BOOLEAN_FALSE;
    }
}

// Writes the start tag and leaves the element open: the caller has to write the content and the
// end tag, and to adjust the depth, which isn't changed here. Attributes with the usual setting
// are omitted to keep the output short.
void DDS_XMLTypeCode_saveTopLevelTag(DDS_XMLTypeCode *self, ZUVXMLSaveContext *dst, const char *tag, const char *name) {
    if (self == nullptr || dst == nullptr || dst->error != 0) return;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_TypeCode *tc = self->typeCode;
    ZUVXMLSaveContext_indent(dst);
    ZUVXMLSaveContext_freeform(dst, "<%s name=\"%s\"", tag, name != nullptr ? name : "");
    DDS_ExtensibilityKind extensibility = DDS_TypeCode_extensibility_kind(tc, &ex);
    // The extensibility is used only if the query succeeded; "extensible" is the setting expressed
    // by leaving the attribute out.
    if (ex == DDS_EXCEPTION_CODE_OK && extensibility != DDS_EXTENSIBILITY_EXTENSIBLE) {
        ZUVXMLSaveContext_freeform(dst, " extensibility=\"%s\"", DDS_XMLTypeCode_extensibilityToStr(extensibility));
    }
    if (DDS_TypeCode_is_flat_data_language_binding(tc, &ex)) {
        ZUVXMLSaveContext_freeform(dst, " languageBinding=\"flat_data\"");
    }
    if (DDS_TypeCode_is_shmem_ref_transfer_mode(tc, &ex))
        ZUVXMLSaveContext_freeform(dst, " transferMode=\"shmem_ref\"");
    DDS_UnsignedLong mask = DDS_TypeCode_data_representation_mask(tc, &ex);
    if (mask != ZUV_CDR_DATA_REPRESENTATION_MASK_DEFAULT) {
        ZUVXMLSaveContext_freeform(dst, " allowed_data_representation=\"%s\"",
                                   DDS_XMLTypeCode_data_representation_mask_to_str(mask));
    }
    ZUVXMLSaveContext_freeform(dst, ">\n");
}

// Writes only the content of a type element, not its tags. Elements that came from an include are
// skipped; DDS_XMLTypeCode_saveTopLevelTag makes no such test, so a caller using both must check
// the flag before writing the start tag.
void DDS_XMLTypeCode_save(DDS_XMLTypeCode *self, ZUVXMLSaveContext *dst) {
    if (self == nullptr || dst == nullptr || dst->error != 0 || self->base.included != 0) return;
    const DDS_TypeCode *tc = self->typeCode;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TCKind kind = DDS_TypeCode_kind(tc, &ex);
    // The discriminator is written once, ahead of the cases.
    if (kind == DDS_TK_UNION) saveDiscriminator(dst, tc);
    DDS_UnsignedLong count = DDS_TypeCode_member_count(tc, &ex);
    for (DDS_UnsignedLong i = 0; i < count; ++i) {
        if (kind == DDS_TK_UNION) {
            saveCase(dst, tc, i);
        } else {
            saveMember(dst, tc, i, kind);
        }
    }
}

}  // extern "C"
