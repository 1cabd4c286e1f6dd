// One member of an XML type element: the attributes of a member element
// (or of a typedef) become a type-code member with its id, bounds, array
// dimensions, key and optional marks and annotations.  Names that are not
// defined yet become queued symbols with stand-ins (the placeholder type,
// a bound or dimension of 1) that the types container resolves.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "typecode/typecode_appends.h"
#include "dds_c/dds_c_typecode_annotations.h"
#include "qolvcore/cdr_typecode.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_hash.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"
#include "xml/xml_helper.h"
#include "xml/xml_type_code.h"
#include "xml/xml_types.h"

// Takes one member through a chain of small steps that share a MemberRoad: each step reads some
// attributes, stores what it found and returns false to stop the chain. The order matters, because
// the id decides the flag kept for the member index, and that index must be known before a bound,
// dimension or type name is queued as a symbol. The type is then wrapped from the inside out,
// checked against the limits and added to the element's type code. Annotations come last, as they
// are written straight into what was added.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace {

constexpr const char *PROCESS_MEMBER_METHOD = "DDS_XMLTypeCode_process_member";
constexpr DDS_Long kIdMax = 0x0FFFBFFF;
constexpr DDS_Long kSparseIdMax = 0xFFF0;
// Stands for "no id of its own". It lies above kIdMax, so checkIdRange would refuse it as an id
// written in a document.
constexpr DDS_Long kIdAuto = 0x0FFFFFFF;

enum class Tag { Struct, ValueType, Sparse, Union, Typedef, Other };

// Tags are compared without regard to case. Enum, bitset and an object without a tag all become
// Other, for which addMember adds nothing.
Tag tagOf(const DDS_XMLObject *object) {
    const char *tag = ZUVXMLObject_getTagName(object);
    if (tag == nullptr) return Tag::Other;
    if (REDAString_iCompare(tag, "struct") == 0) return Tag::Struct;
    if (REDAString_iCompare(tag, "valuetype") == 0) return Tag::ValueType;
    if (REDAString_iCompare(tag, "sparse_valuetype") == 0) return Tag::Sparse;
    if (REDAString_iCompare(tag, "union") == 0) return Tag::Union;
    if (REDAString_iCompare(tag, "typedef") == 0) return Tag::Typedef;
    return Tag::Other;
}

// The elements whose type code holds members. A typedef is left out: it has no member index, and
// its attributes make an alias instead.
bool isAggregateTag(Tag tag) {
    return tag == Tag::Struct || tag == Tag::ValueType || tag == Tag::Sparse || tag == Tag::Union;
}

int lineOf(ZUVXMLContext *context) { return DDS_XMLContext_get_current_line_number(context); }

bool hasLine(ZUVXMLContext *context) { return context != nullptr && context->parser != nullptr; }

// Logs a parse failure, with the line when a parse is under way.
void parseFailure(ZUVXMLContext *context, const char *text) {
    if (hasLine(context)) {
        DDSLog_exception(SUBMODULE, PROCESS_MEMBER_METHOD, ZUVXML_LOG_PARSER_PARSE_FAILURE_ds, lineOf(context), text);
    } else {
        DDSLog_exception(SUBMODULE, PROCESS_MEMBER_METHOD, ZUVXML_LOG_PARSER_PARSE_FAILURE_s, text);
    }
}

// Besides logging, this marks the context as failed, so the parse can see the error even where the
// caller's return value can't tell it. The result is false in every case, so that a step can
// return the call directly.
bool failWithFlag(ZUVXMLContext *context, const char *text) {
    parseFailure(context, text);
    if (context != nullptr) context->error = 1;
    return false;
}

// Logs and returns false but, unlike failWithFlag, leaves the context's error flag as it is; the
// failure travels through the return value alone.
bool required(ZUVXMLContext *context, const char *text) {
    DDSLog_exception(SUBMODULE, PROCESS_MEMBER_METHOD, ZUVXML_LOG_PARSER_REQUIRED_ATTRIBUTE_FAILURE_ds, lineOf(context),
                     text);
    return false;
}

// Everything one member needs on its way, and what it made.
struct MemberRoad {
    DDS_XMLTypeCode *self;
    const char **attr;
    ZUVXMLContext *context;
    Tag tag;
    int line;
    const char *name;
    const char *type;
    bool key = false;
    bool optional = false;
    DDS_Octet memberFlag = DDS_TYPECODE_MEMBER_REQUIRED;
    DDS_Long id = kIdAuto;
    bool explicitId = false;
    // TRUE only for an id from a "hashid" attribute, not for one hashed from the name because of
    // the element's autoid kind. advanceLastId relies on that difference.
    bool hashed = false;
    // Stays -1 for a typedef, and goes in that form into the symbols queued for it.
    DDS_Long memberIndex = -1;
    DDS_UnsignedLongSeq dimensions = DDS_SEQUENCE_INITIALIZER;
    bool hasDimensions = false;
    bool hasSequence = false;
    DDS_Long sequenceBound = 0;
    DDS_Short bits = DDS_TYPECODE_NOT_BITFIELD;
    DDS_XMLObject *found = nullptr;  // the element named by nonBasicTypeName
    bool ownType = false;            // a sequence of the type being defined
    // Not owned. It points at a static basic type code, at the type code of the element found, at
    // stringType, at the type being defined or at the placeholder type.
    const DDS_TypeCode *baseType = nullptr;
    DDS_TypeCode *stringType = nullptr;    // owned
    DDS_TypeCode *sequenceType = nullptr;  // owned
    DDS_TypeCode *arrayType = nullptr;     // owned
    // Not owned. It is the outermost layer that compose reached: arrayType, else sequenceType,
    // else baseType.
    const DDS_TypeCode *memberType = nullptr;
    // The member's type with aliases removed; null for sequences and arrays, which makes
    // readAnnotations skip them.
    const DDS_TypeCode *annotationType = nullptr;
    DDS_Visibility visibility = DDS_PUBLIC_MEMBER;
    bool pointer = false;
    // Points into the member or alias just added, so it is good only until the type code changes
    // again.
    DDS_TypeCodeAnnotations *annotations = nullptr;
};

const char *attribute(const MemberRoad &road, const char *name) {
    return DDS_XMLHelper_get_attribute_value(road.attr, name);
}

// Reads a boolean attribute; absent keeps *value.  FALSE (error flag set)
// for a text that is no boolean.
bool readBoolean(MemberRoad &road, const char *name, bool &value, bool &present) {
    const char *text = attribute(road, name);
    // Reported apart from the value so that the caller can tell an explicit "false" from an absent
    // attribute; readOptionality and readAccess choose their defaults by it.
    present = text != nullptr;
    if (text == nullptr) return true;
    DDS_Boolean parsed = DDS_BOOLEAN_FALSE;
    if (!DDS_XMLHelper_match_boolean(text, &parsed)) return failWithFlag(road.context, "boolean expected");
    value = parsed != DDS_BOOLEAN_FALSE;
    return true;
}

// ---- Name, type, key, optional, mustUnderstand ----------------------------------------

bool readNameAndType(MemberRoad &road) {
    road.name = attribute(road, "name");
    road.type = attribute(road, "type");
    // A member may go without a name only when it is a bit field.
    if (road.name == nullptr && attribute(road, "bitField") == nullptr) return required(road.context, "name");
    if (road.type == nullptr) return required(road.context, "type");
    // An empty string instead of null, because later steps build messages with std::string from
    // the name, which must not be null.
    if (road.name == nullptr) road.name = "";
    return true;
}

// Settles key and optional together, since each restricts the other. An explicit "optional" or
// "required" decides; without either, the kind of element does.
bool readOptionality(MemberRoad &road) {
    bool present = false;
    if (!readBoolean(road, "key", road.key, present)) return false;
    bool optional = false, isRequired = false, hasOptional = false, hasRequired = false;
    if (!readBoolean(road, "optional", optional, hasOptional) ||
        !readBoolean(road, "required", isRequired, hasRequired)) {
        return false;
    }
    // The two attributes are opposites, so equal values contradict each other: required="true"
    // with optional="true" fails, and so do two "false" values.
    if (hasOptional && hasRequired && isRequired == optional) {
        return failWithFlag(road.context, "inconsistent values for attributes 'required' and 'optional'");
    }
    if (hasOptional) {
        road.optional = optional;
    } else if (hasRequired) {
        road.optional = !isRequired;
    } else {
        // Members of sparse value types and unions are optional by default, others are required. A
        // key is never made optional here, so a keyed sparse member needs no further attribute.
        road.optional = !road.key && (road.tag == Tag::Sparse || road.tag == Tag::Union);
    }
    if ((hasOptional || hasRequired) && road.optional && road.key) {
        return failWithFlag(road.context, "keyed members can't be optional");
    }
    // This also refuses a union member marked as key: with neither attribute given, the key makes
    // the default above "not optional".
    if (road.tag == Tag::Union && !road.optional) {
        return failWithFlag(road.context, "members in unions are always optional");
    }
    // Key is tested first because one flag has to stand for both properties, and a key counts as
    // required. Only addToAggregate's call for non-union types passes this flag on.
    road.memberFlag = road.key ? DDS_TYPECODE_MEMBER_KEY
                               : (road.optional ? DDS_TYPECODE_MEMBER_OPTIONAL : DDS_TYPECODE_MEMBER_REQUIRED);
    bool mustUnderstand = false;
    if (!readBoolean(road, "mustUnderstand", mustUnderstand, present)) return false;
    if (mustUnderstand) return failWithFlag(road.context, "Attribute 'mustUnderstand' cannot be 'True'");
    return true;
}

// ---- The member id ---------------------------------------------------------------

DDS_Long hashedId(const char *text) {
    uint8_t digest[16];
    ZUVOsapiHash_computeMd5(digest, text, std::strlen(text));
    // The first four digest bytes are read with the lowest byte first, whatever the byte order of
    // the machine, so that the same name gives the same id everywhere.
    uint32_t id = static_cast<uint32_t>(digest[0]) | (static_cast<uint32_t>(digest[1]) << 8) |
                  (static_cast<uint32_t>(digest[2]) << 16) | (static_cast<uint32_t>(digest[3]) << 24);
    // Keeps the low 28 bits. Digest bytes 12 34 56 78 (hex) give 0x78563412, and the mask makes it
    // 0x08563412. The result can still exceed kIdMax, which is why readId also sends hashed ids
    // through checkIdRange.
    return static_cast<DDS_Long>(id & 0x0FFFFFFFu);
}

// Applies to ids that were written or hashed; ids numbered in sequence return from readId before
// this check. Both limits are inclusive.
bool checkIdRange(MemberRoad &road) {
    if (road.tag == Tag::Sparse) {
        if (road.id >= 0 && road.id <= kSparseIdMax) return true;
        return required(road.context, "id attribute must be in the interval [0,0xFFF0]");
    }
    if (road.id >= 0 && road.id <= kIdMax) return true;
    char text[64];
    std::snprintf(text, sizeof text, "id attribute must be in the interval [0,%d]", static_cast<int>(kIdMax));
    return required(road.context, text);
}

// Picks the id from one of four sources: the "id" attribute, the "hashid" text, a hash of the
// name, or the number after the last member's. It must run before takeMemberIndex, which records
// explicitId.
bool readId(MemberRoad &road) {
    const char *id = attribute(road, "id");
    const char *hashid = attribute(road, "hashid");
    if (id != nullptr && hashid != nullptr) {
        return required(road.context, "Attributes 'id' or 'hashid' cannot be set simultaneously");
    }
    const bool countsAutoid = road.tag == Tag::Struct || road.tag == Tag::ValueType || road.tag == Tag::Union;
    // A sparse value type ignores the autoid kind. It is treated as sequential here, and then an
    // id or hashid is demanded of it below.
    const DDS_Long kind = countsAutoid ? road.self->autoidKind : DDS_XML_AUTOID_SEQUENTIAL;
    if (kind == DDS_XML_AUTOID_SEQUENTIAL && id == nullptr && hashid == nullptr) {
        if (road.tag == Tag::Sparse) return required(road.context, "Attributes 'id' or 'hashid' are required");
        // With lastMemberId at 4 the member gets 5. The counter itself moves later, in
        // advanceLastId, once all attributes up to the base type have been read.
        road.id = countsAutoid ? road.self->lastMemberId + 1 : kIdAuto;
        return true;
    }
    if (!isAggregateTag(road.tag)) {
        return required(road.context,
                        "id attribute is only applicable to sparse_valuetype, valuetype, struct, and union");
    }
    if (id != nullptr) {
        if (!DDS_XMLHelper_parse_int(&road.id, id, road.context, PROCESS_MEMBER_METHOD)) return false;
        road.explicitId = true;
    } else {
        // An empty hashid means "hash the member's own name". The same happens when neither
        // attribute is given and the element's autoid kind is hash.
        road.id = hashedId(hashid != nullptr && hashid[0] != '\0' ? hashid : road.name);
        road.hashed = hashid != nullptr;
    }
    return checkIdRange(road);
}

// ---- The member index ------------------------------------------------------------

bool growIdFlags(DDS_XMLTypeCode *self, DDS_Long index) {
    // Makes sure that explicitIdFlags has a slot at index. On failure the old array and its
    // capacity stay in place.
    DDS_Long capacity = self->explicitIdFlagsCapacity;
    if (capacity > index || capacity >= 0x7FFFFFFF) return true;
    // Doubles the capacity, or goes straight to index + 1 when doubling is not enough: capacity 0
    // with index 0 gives 1, capacity 4 with index 4 gives 8. Near the top of the range it jumps to
    // the maximum, so that the doubling can't overflow.
    DDS_Long grown = capacity >= 0x3FFFFFFF ? 0x7FFFFFFF : (index + 1 > 2 * capacity ? index + 1 : 2 * capacity);
    void *block = self->explicitIdFlags;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, static_cast<size_t>(grown) * sizeof(DDS_Boolean), -1, 1, 0,
                                               PROCESS_MEMBER_METHOD, ZUV_OSAPI_HEAP_KIND_ARRAY, "DDS_Boolean")) {
        DDSLog_exception(SUBMODULE, PROCESS_MEMBER_METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_ARRAY_dd, capacity, 1);
        return false;
    }
    self->explicitIdFlags = static_cast<DDS_Boolean *>(block);
    self->explicitIdFlagsCapacity = grown;
    return true;
}

// The new member will be appended, so its index is the count of members before it. This has to run
// before any symbol is queued, since symbols find their member again through this index.
bool takeMemberIndex(MemberRoad &road) {
    if (!isAggregateTag(road.tag)) return true;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_UnsignedLong count = DDS_TypeCode_member_count(road.self->typeCode, &ex);
    if (ex != DDS_EXCEPTION_CODE_OK) {
        DDSLog_exception(SUBMODULE, PROCESS_MEMBER_METHOD, ZUV_LOG_ANY_s, "error getting member index");
        return false;
    }
    if (count >= 0x7FFFFFFFu) {
        DDSLog_exception(SUBMODULE, PROCESS_MEMBER_METHOD, ZUV_LOG_ANY_s,
                         "member index exceeds the maximum supported value (max signed integer - 1)");
        return false;
    }
    road.memberIndex = static_cast<DDS_Long>(count);
    if (!growIdFlags(road.self, road.memberIndex)) return false;
    // Written for both outcomes, so that the slot never keeps an undefined value from the
    // allocation or from an earlier attempt that added no member.
    road.self->explicitIdFlags[road.memberIndex] = road.explicitId ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return true;
}

// ---- Dimensions and bounds ---------------------------------------------------------

bool queueExpression(MemberRoad &road, const char *text, DDS_Long boundKind, DDS_Long dimension) {
    // An expression has no type to check, so the symbol gets neither the check nor the report
    // function that member types use.
    DDS_XMLSymbol *symbol =
        DDS_XMLSymbol_new(DDS_XML_SYMBOL_EXPRESSION, &road.self->base, text, nullptr, nullptr, road.context);
    if (symbol == nullptr) {
        DDSLog_exception(SUBMODULE, PROCESS_MEMBER_METHOD, ZUV_LOG_CREATION_FAILURE_s, "symbol");
        return false;
    }
    symbol->boundKind = boundKind;
    symbol->memberIndex = road.memberIndex;
    // For a string or sequence bound this is -1, as boundKind already says what to patch;
    // queueDimension stores a real position here.
    symbol->dimensionIndex = dimension;
    return DDS_XMLSymbol_enqueue(symbol);
}

// Reads a bound: -1 means the unbounded bound given.
bool readBound(MemberRoad &road, const char *attributeName, DDS_Long boundKind, DDS_Long unbounded, DDS_Long &bound) {
    const char *text = attribute(road, attributeName);
    DDS_ExpressionValue value{};
    // Evaluated as a signed 64-bit number, so that -1 can be recognised and a value such as
    // 4294967296 is refused as too large instead of wrapping to 0.
    value.kind = DDS_TK_LONGLONG;
    int result =
        DDS_XMLObject_evaluate_expression(&road.self->base, &value, text, DDS_BOOLEAN_FALSE, road.line, road.context);
    // The name may be defined further on in the document. The bound of 1 lets the type be built
    // now, and the queued symbol carries the text needed to replace it.
    if (result == DDS_EXPRESSION_UNRESOLVED) {
        bound = 1;
        return queueExpression(road, text, boundKind, -1);
    }
    if (result != DDS_EXPRESSION_OK) {
        DDSLog_exception(SUBMODULE, PROCESS_MEMBER_METHOD, ZUV_LOG_ANY_s, "error evaluating expression");
        return false;
    }
    if (value.value.ll != -1 && (value.value.ll < 0 || value.value.ll > 0x7FFFFFFF)) {
        DDSLog_exception(SUBMODULE, PROCESS_MEMBER_METHOD,
                         ZUVXML_LOG_PARSER_INVALID_ATTRIBUTE_INT_VALUE_W_UNBOUNDED_ddssddd, road.line,
                         static_cast<int>(value.value.ll), value.value.ll > 0 ? "large" : "small", attributeName, 0,
                         0x7FFFFFFF, -1);
        return false;
    }
    // "100" gives 100 and "-1" gives the bound passed as unbounded. "-2" has already failed the
    // range check above as too small.
    bound = value.value.ll == -1 ? unbounded : static_cast<DDS_Long>(value.value.ll);
    return true;
}

// Reads the array and sequence attributes but builds nothing, because the base type isn't known
// yet; compose uses the results. Either attribute, both or neither may be present.
bool readCollections(MemberRoad &road) {
    const char *dimensions = attribute(road, "arrayDimensions");
    if (dimensions != nullptr) {
        if (!DDS_XMLTypeCode_get_array_dimensions_from_str(road.self, &road.dimensions, dimensions, road.memberIndex,
                                                           road.context)) {
            DDSLog_exception(SUBMODULE, PROCESS_MEMBER_METHOD, ZUV_LOG_ANY_s, "error processing array dimensions");
            return false;
        }
        road.hasDimensions = true;
    }
    if (attribute(road, "sequenceMaxLength") != nullptr) {
        // The bound that "-1" stands for comes from the element's class, so it may differ between
        // parsers created with different limits.
        DDS_XMLTypeClassBounds bounds = DDS_XMLTypeCode_get_bounds(&road.self->base);
        if (!readBound(road, "sequenceMaxLength", DDS_TK_SEQUENCE, bounds.unboundedSequenceMaxLength,
                       road.sequenceBound)) {
            return false;
        }
        road.hasSequence = true;
    }
    return true;
}

// ---- Bit field and base type --------------------------------------------------------

bool readBitField(MemberRoad &road) {
    // The member's type is matched by its spelling, since readBaseType has not run yet. The width
    // is kept aside until addToAggregate sets it on the added member.
    static const char *const kAllowed[] = {"octet", "char", "wchar", "short", "unsignedShort", "long", "unsignedLong"};
    const char *text = attribute(road, "bitField");
    if (text == nullptr) return true;
    DDS_Long bits = 0;
    if (!DDS_XMLHelper_parse_int(&bits, text, road.context, PROCESS_MEMBER_METHOD)) return false;
    for (const char *allowed : kAllowed) {
        if (std::strcmp(road.type, allowed) == 0) {
            road.bits = static_cast<DDS_Short>(bits);
            return true;
        }
    }
    parseFailure(road.context, "bit fields are not allowed with this member type");
    return false;
}

// Several names may share one type code. The comparison is exact, including case, and the result
// is a static object that must not be deleted, which is why cleanup leaves baseType alone.
const DDS_TypeCode *basicType(const char *type) {
    struct Row {
        const char *name;
        const DDS_TypeCode *tc;
    };
    static const Row kRows[] = {
        {"boolean", &DDS_g_tc_boolean},
        {"octet", &DDS_g_tc_octet},
        {"byte", &DDS_g_tc_octet},
        {"int8", &DDS_g_tc_octet},
        {"uint8", &DDS_g_tc_octet},
        {"char", &DDS_g_tc_char},
        {"char8", &DDS_g_tc_char},
        {"short", &DDS_g_tc_short},
        {"int16", &DDS_g_tc_short},
        {"unsignedShort", &DDS_g_tc_ushort},
        {"uint16", &DDS_g_tc_ushort},
        {"wchar", &DDS_g_tc_wchar},
        {"char16", &DDS_g_tc_wchar},
        {"char32", &DDS_g_tc_wchar},
        {"long", &DDS_g_tc_long},
        {"int32", &DDS_g_tc_long},
        {"unsignedLong", &DDS_g_tc_ulong},
        {"uint32", &DDS_g_tc_ulong},
        {"float", &DDS_g_tc_float},
        {"float32", &DDS_g_tc_float},
        {"double", &DDS_g_tc_double},
        {"float64", &DDS_g_tc_double},
        {"longLong", &DDS_g_tc_longlong},
        {"int64", &DDS_g_tc_longlong},
        {"unsignedLongLong", &DDS_g_tc_ulonglong},
        {"uint64", &DDS_g_tc_ulonglong},
        {"longDouble", &DDS_g_tc_longdouble},
        {"float128", &DDS_g_tc_longdouble},
    };
    for (const Row &row : kRows) {
        if (std::strcmp(row.name, type) == 0) return row.tc;
    }
    return nullptr;
}

// A member of the type being defined.  Only a sequence, which may be empty,
// lets a value of the type end: the member then refers back to the type
// itself once it is added (a recursive type).  Held by value, directly, in
// an array or as a union case, it would be an endless value.
bool referToOwnType(MemberRoad &road) {
    // An array attribute alone doesn't help, as its elements would still be values of the type
    // itself. A typedef is refused even with a sequence, because it has no members through which
    // to refer back.
    if (!road.hasSequence || road.tag == Tag::Typedef || road.self->typeCode == nullptr) {
        const char *typeName = ZUVXMLObject_getName(&road.self->base);
        std::string text = "type '" + std::string(typeName != nullptr ? typeName : "") +
                           "' holds itself by value through member '" + road.name +
                           "': only a sequence can hold its own type";
        return failWithFlag(road.context, text.c_str());
    }
    road.ownType = true;
    // The type code still lacks this member and those after it, so any copy taken from it is
    // incomplete. ownType makes addToAggregate replace that copy.
    road.baseType = road.self->typeCode;  // stands in until the member is added
    return true;
}

bool resolveNonBasic(MemberRoad &road) {
    const char *typeName = attribute(road, "nonBasicTypeName");
    if (typeName == nullptr) return required(road.context, "nonBasicTypeName");
    road.found = DDS_XMLObject_lookup(&road.self->base, typeName);
    // Must be tested before the branch below: the element's own type code already exists but is
    // unfinished, and using it as an ordinary type would copy a part of it.
    if (road.found == &road.self->base) return referToOwnType(road);
    if (road.found != nullptr) {
        // A temporary symbol, filled with just what the check needs, so that a type found now
        // passes the same check as one resolved later. It is not queued and owns nothing.
        DDS_XMLSymbol probe{};
        probe.resolved = road.found;
        probe.line = road.line;
        probe.name = const_cast<char *>(typeName);
        if (!DDS_XMLTypeCode_validateMemberTypeSymbol(&probe)) return false;
        auto *element = reinterpret_cast<DDS_XMLTypeCode *>(road.found);
        // An element can be found before its type code is usable, either because none has been
        // created or because it still holds a placeholder. Both cases go on to the queue below,
        // like a name that was not found.
        if (element->typeCode != nullptr && !DDS_XMLTypeCode_has_unresolved_symbols(element)) {
            road.baseType = element->typeCode;
            return true;
        }
    }
    DDS_XMLSymbol *symbol = DDS_XMLSymbol_new(DDS_XML_SYMBOL_MEMBER_TYPE, &road.self->base, typeName,
                                              DDS_XMLTypeCode_validateMemberTypeSymbol,
                                              DDS_XMLTypeCode_reportNotFoundTypeSymbol, road.context);
    if (symbol == nullptr) {
        DDSLog_exception(SUBMODULE, PROCESS_MEMBER_METHOD, ZUV_LOG_CREATION_FAILURE_s, "symbol");
        return false;
    }
    symbol->memberIndex = road.memberIndex;
    if (!DDS_XMLSymbol_enqueue(symbol)) return false;
    // Clears an element that was found but isn't complete, so that advanceLastId doesn't take over
    // its unfinished member numbering.
    road.found = nullptr;
    road.baseType = ZUV_UnresolvedType_get_typecode();
    return road.baseType != nullptr;
}

// The string type is created for this member alone and kept in stringType for cleanup to delete.
// Without a "stringMaxLength" attribute the class's unbounded length is used, just as for "-1".
bool createString(MemberRoad &road, bool wide) {
    DDS_XMLTypeClassBounds bounds = DDS_XMLTypeCode_get_bounds(&road.self->base);
    DDS_Long bound = bounds.unboundedStringMaxLength;
    if (attribute(road, "stringMaxLength") != nullptr &&
        !readBound(road, "stringMaxLength", DDS_TK_STRING, bounds.unboundedStringMaxLength, bound)) {
        return false;
    }
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCodeFactory *factory = road.self->typeCodeFactory;
    road.stringType = wide ? DDS_TypeCodeFactory_create_wstring_tc(factory, static_cast<DDS_UnsignedLong>(bound), &ex)
                           : DDS_TypeCodeFactory_create_string_tc(factory, static_cast<DDS_UnsignedLong>(bound), &ex);
    if (road.stringType == nullptr) {
        DDSLog_exception(SUBMODULE, PROCESS_MEMBER_METHOD, ZUV_LOG_ANY_s, "error creating string typecode");
        return false;
    }
    road.baseType = road.stringType;
    return true;
}

// "nonBasic" and the two string types need further attributes, so they are handled before the
// table of basic types; a name in neither group is an error.
bool readBaseType(MemberRoad &road) {
    if (std::strcmp(road.type, "nonBasic") == 0) return resolveNonBasic(road);
    if (std::strcmp(road.type, "string") == 0 || std::strcmp(road.type, "wstring") == 0) {
        return createString(road, road.type[0] == 'w');
    }
    road.baseType = basicType(road.type);
    if (road.baseType == nullptr) {
        std::string text = "type '" + std::string(road.type) + "' is not a basic type";
        parseFailure(road.context, text.c_str());
        return false;
    }
    return true;
}

// ---- Ids, composition, access ------------------------------------------------------

void advanceLastId(MemberRoad &road) {
    const bool sequential = road.tag == Tag::Struct || road.tag == Tag::Union || road.tag == Tag::ValueType;
    // An explicit id moves the counter, so numbering goes on from it: after id="10" the next
    // member gets 11. A "hashid" attribute leaves it alone: with the counter at 4, a hashid member
    // is followed by one with id 5.
    if (sequential && !road.hashed) road.self->lastMemberId = road.id;
    // A typedef takes over the counter of the type it names, so that the numbering can be read
    // from the alias as well. The cast relies on resolveNonBasic having checked the element.
    if (road.tag == Tag::Typedef && road.found != nullptr) {
        road.self->lastMemberId = reinterpret_cast<DDS_XMLTypeCode *>(road.found)->lastMemberId;
    }
}

bool dimensionsFit(MemberRoad &road) {
    unsigned long long product = 1;
    for (DDS_Long i = 0; i < DDS_UnsignedLongSeq_get_length(&road.dimensions); ++i) {
        // Can't overflow: before each step the product is at most 4294967295 and the next
        // dimension has 32 bits, so the result fits in 64. Dimensions 65536 and 65535 give
        // 4294901760 and pass; 65536 twice gives 4294967296 and fails. A dimension not resolved
        // yet counts as 1.
        product *= *DDS_UnsignedLongSeq_get_reference(&road.dimensions, i);
        if (product > DDS_XML_ARRAY_ELEMENTS_MAX) {
            std::string text = "array dimensions of member '" + std::string(road.name) + "' of type '" +
                               (ZUVXMLObject_getName(&road.self->base) ? ZUVXMLObject_getName(&road.self->base) : "") +
                               "' exceed 4294967295 elements";
            parseFailure(road.context, text.c_str());
            return false;
        }
    }
    return true;
}

// Wraps the base type first in a sequence and then in an array, so a member with both is an array
// of sequences. Type "long" with sequenceMaxLength="10" and arrayDimensions="2,3" becomes a 2 by 3
// array of sequences of up to 10 longs. pointBackAtOwnType depends on this nesting.
bool compose(MemberRoad &road) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCodeFactory *factory = road.self->typeCodeFactory;
    road.memberType = road.baseType;
    if (road.hasSequence) {
        road.sequenceType = DDS_TypeCodeFactory_create_sequence_tc(
            factory, static_cast<DDS_UnsignedLong>(road.sequenceBound), road.baseType, &ex);
        if (road.sequenceType == nullptr) {
            DDSLog_exception(SUBMODULE, PROCESS_MEMBER_METHOD, ZUV_LOG_ANY_s, "error creating sequence typecode");
            return false;
        }
        road.memberType = road.sequenceType;
    }
    if (road.hasDimensions) {
        if (!dimensionsFit(road)) return false;
        road.arrayType = DDS_TypeCodeFactory_create_array_tc(factory, &road.dimensions, road.memberType, &ex);
        if (road.arrayType == nullptr) {
            DDSLog_exception(SUBMODULE, PROCESS_MEMBER_METHOD, ZUV_LOG_ANY_s, "error creating array typecode");
            return false;
        }
        road.memberType = road.arrayType;
    }
    // Annotations describe a single value, so their type is worked out for plain members only.
    // Aliases are removed because the kind behind them decides how the annotation text is read.
    if (!road.hasSequence && !road.hasDimensions) {
        road.annotationType = DDS_TypeCode_get_content_no_alias(road.baseType);
        if (road.annotationType == nullptr) {
            DDSLog_exception(SUBMODULE, PROCESS_MEMBER_METHOD, ZUV_LOG_ANY_s,
                             "error getting content type of basic member typecode");
            return false;
        }
    }
    return true;
}

// An absent visibility means public. The two words must be written exactly, while the boolean
// attributes go through the shared matcher.
bool readAccess(MemberRoad &road) {
    const char *visibility = attribute(road, "visibility");
    if (visibility != nullptr && std::strcmp(visibility, "private") == 0) {
        road.visibility = DDS_PRIVATE_MEMBER;
    } else if (visibility != nullptr && std::strcmp(visibility, "public") != 0) {
        parseFailure(road.context, "visibility value not valid (expected 'private' or 'public')");
        return false;
    }
    bool present = false;
    if (!readBoolean(road, "external", road.pointer, present)) return false;
    // "pointer" is looked at only when "external" is absent, so external="false" wins over
    // pointer="true".
    if (!present && !readBoolean(road, "pointer", road.pointer, present)) return false;
    return true;
}

// ---- Adding the member ----------------------------------------------------------

// The added member's sequence (alone or as the element of an array) holds
// a copy of the type as it was so far: it becomes the type itself.
void pointBackAtOwnType(MemberRoad &road, DDS_TypeCodeMember *member) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode *sequence = member->type;
    // With array dimensions the sequence sits one level down, as compose built it. In both cases
    // the sequence's content is what has to change.
    if (DDS_TypeCode_kind(sequence, &ex) == DDS_TK_ARRAY) sequence = sequence->content_type;
    DDS_TypeCode *copy = sequence->content_type;
    // From here on the type code contains itself, so code that walks it has to stop at types it
    // has already entered. The copy is deleted only after it has been unlinked.
    sequence->content_type = road.self->typeCode;
    DDS_TypeCodeFactory_delete_tc(road.self->typeCodeFactory, copy, nullptr);
}

// Appends the member, then completes it in place, because the add calls take neither the bit field
// width nor the annotations.
bool addToAggregate(MemberRoad &road) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode *tc = road.self->typeCode;
    // The index is built once, at the element's end tag.
    (void)DDS_TypeCode_begin_appendsI(tc);
    DDS_Long index = -1;
    if (road.tag == Tag::Union) {
        // The case is added without labels, as they are not among the attributes read here.
        index = DDS_TypeCode_add_member_to_union_labelsI(
            tc, road.name, road.id, nullptr, 0, const_cast<DDS_TypeCode *>(road.memberType),
            road.pointer ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE, DDS_BOOLEAN_TRUE, &ex);
    } else {
        index = DDS_TypeCode_add_member_ex(tc, road.name, road.id, road.memberType, road.memberFlag, road.visibility,
                                           road.pointer ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE,
                                           DDS_TYPECODE_NOT_BITFIELD, &ex);
    }
    // The new member is the last one (a sparse member's index counts
    // representations).
    DDS_TypeCodeMember *member = nullptr;
    // The returned index serves only as a sign of success. The member itself is fetched by its
    // position at the end, and a missing member counts as failure like a refused one.
    if (index < 0 || tc->member_count == 0 || !ZUVCdrTypeCode_get_member(tc, tc->member_count - 1, &member) ||
        member == nullptr) {
        DDSLog_exception(SUBMODULE, PROCESS_MEMBER_METHOD, ZUV_LOG_ANY_s, "error adding member to type");
        return false;
    }
    // Sets the id chosen by readId on the stored member itself, so that it holds whatever the add
    // call recorded.
    member->id = road.id;
    if (road.bits != DDS_TYPECODE_NOT_BITFIELD) member->bits = road.bits;
    road.annotations = &member->annotations;
    // Works on the stored member's own sequence, not on road.sequenceType, which cleanup will
    // delete.
    if (road.ownType) pointBackAtOwnType(road, member);
    return true;
}

// The typedef's counterpart to addToAggregate: the alias becomes the element's whole type code,
// and its annotations belong to the alias itself.
bool createAlias(MemberRoad &road) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const char *name = DDS_XMLTypeCode_get_dds_typecode_name(&road.self->base);
    if (name == nullptr) {
        DDSLog_exception(SUBMODULE, PROCESS_MEMBER_METHOD, ZUV_LOG_INIT_FAILURE_s, "XML alias object");
        return false;
    }
    road.self->typeCode = DDS_TypeCodeFactory_create_alias_tc(road.self->typeCodeFactory, name, road.memberType,
                                                              road.pointer ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE, &ex);
    if (road.self->typeCode == nullptr) {
        DDSLog_exception(SUBMODULE, PROCESS_MEMBER_METHOD, ZUV_LOG_CREATION_FAILURE_s, "typedef typecode");
        return false;
    }
    road.annotations = DDS_TypeCode_annotations(road.self->typeCode, &ex);
    return true;
}

bool addMember(MemberRoad &road) {
    if (!isAggregateTag(road.tag) && road.tag != Tag::Typedef) return true;
    // Checked before anything is added, so a member that would make the type too deep or too large
    // doesn't get into it.
    if (!DDS_XMLTypeCode_checkLimits(road.self, road.memberType, road.line)) return false;
    return isAggregateTag(road.tag) ? addToAggregate(road) : createAlias(road);
}

// ---- Annotations -------------------------------------------------------------------

bool readAnnotations(MemberRoad &road) {
    // Sequences and arrays have no annotationType, so "default", "min" and "max" on them are
    // passed over without a message.
    if (road.annotationType == nullptr || road.annotations == nullptr) return true;
    static const char *const kNames[] = {"default", "min", "max"};
    // Union members are always optional, so they arrive here as "not optional = FALSE";
    // annotationAllowed makes an exception to let them have a default.
    const DDS_Boolean notOptional = road.optional ? DDS_BOOLEAN_FALSE : DDS_BOOLEAN_TRUE;
    bool ok = true;
    for (const char *name : kNames) {
        if (!DDS_XMLTypeCode_getAnnotationParameterValue(road.self, road.attr, road.context, road.annotations,
                                                         road.annotationType, name, notOptional)) {
            DDSLog_exceptionTemplate(SUBMODULE, "DDS_XMLTypeCode_getAnnotationParameterValues",
                                     ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                                     "Parse error at line %d getting %s annotation value", road.line, name);
            ok = false;
            break;
        }
    }
    // Has to wait until all three values are read, since it compares them with each other. By the
    // rule in the message, min="5" alone is inconsistent, while min="5" with default="7" is fine.
    if (ok && !ZUVXCdrTypeCodeAnnotations_isDefaultAndRangeConsistent(road.annotations, notOptional,
                                                                      road.pointer ? ZUV_TRUE : ZUV_FALSE)) {
        DDSLog_exceptionTemplate(SUBMODULE, PROCESS_MEMBER_METHOD, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                                 "Parse error at line %d: annotation values are inconsistent. You must have min <= "
                                 "default <= max. If min or max is specified and min > 0 or max < 0, you must "
                                 "specify the default",
                                 road.line);
        ok = false;
    }
    if (!ok)
        DDSLog_exception(SUBMODULE, PROCESS_MEMBER_METHOD, ZUV_LOG_ANY_s, "error getting annotation parameter values");
    return ok;
}

// Runs after success as well as failure, because members hold copies of their types and these
// layers are only building material. Pointers that are still null mark layers that were never
// made. baseType and memberType are merely references and are not deleted.
void cleanup(MemberRoad &road) {
    DDS_TypeCodeFactory *factory = road.self->typeCodeFactory;
    if (road.arrayType != nullptr) DDS_TypeCodeFactory_delete_tc(factory, road.arrayType, nullptr);
    if (road.sequenceType != nullptr) DDS_TypeCodeFactory_delete_tc(factory, road.sequenceType, nullptr);
    if (road.stringType != nullptr) DDS_TypeCodeFactory_delete_tc(factory, road.stringType, nullptr);
    DDS_UnsignedLongSeq_finalize(&road.dimensions);
}

// ---- Array dimensions --------------------------------------------------------------

constexpr const char *DIM_METHOD = "DDS_XMLTypeCode_get_array_dimensions_from_str";

// Line breaks count as blanks too, so a list may be spread over several lines, and a text of
// nothing but blanks comes out empty.
std::string withoutBlanks(const char *text) {
    std::string compact;
    for (const char *c = text; *c != '\0'; ++c) {
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r') compact += *c;
    }
    return compact;
}

DDS_Boolean noDimension() {
    DDSLog_exception(SUBMODULE, DIM_METHOD, ZUV_LOG_ANY_s, "at least one dimension is required");
    return DDS_BOOLEAN_FALSE;
}

struct DimensionRoad {
    DDS_XMLTypeCode *self;
    DDS_UnsignedLongSeq *dimensions;
    DDS_Long memberIndex;
    ZUVXMLContext *context;
    int line;
};

// A dimension naming what is not defined yet: 1 until the container
// resolves it.
bool queueDimension(DimensionRoad &road, const std::string &piece, DDS_Long index) {
    DDS_XMLSymbol *symbol =
        DDS_XMLSymbol_new(DDS_XML_SYMBOL_EXPRESSION, &road.self->base, piece.c_str(), nullptr, nullptr, road.context);
    if (symbol == nullptr) return false;
    symbol->boundKind = DDS_TK_ARRAY;
    // For a typedef memberIndex is -1, so the symbol then refers to the typedef's own type and not
    // to a member.
    symbol->memberIndex = road.memberIndex;
    symbol->dimensionIndex = index;
    return DDS_XMLSymbol_enqueue(symbol);
}

bool appendDimension(DimensionRoad &road, const std::string &piece) {
    DDS_ExpressionValue value{};
    // Evaluated with 64 bits, so that a value above 4294967295 is seen and refused instead of
    // being cut down to a small dimension.
    value.kind = DDS_TK_ULONGLONG;
    int result = DDS_XMLObject_evaluate_expression(&road.self->base, &value, piece.c_str(), DDS_BOOLEAN_FALSE,
                                                   road.line, road.context);
    // The length before appending is the position this dimension will get, and the symbol needs
    // it. For "3,N" with N not defined yet, the list becomes 3 and 1, and the symbol is queued for
    // position 1.
    const DDS_Long index = DDS_UnsignedLongSeq_get_length(road.dimensions);
    if (result == DDS_EXPRESSION_UNRESOLVED) {
        if (!queueDimension(road, piece, index)) return false;
        value.value.ull = 1;
    } else if (result != DDS_EXPRESSION_OK) {
        DDSLog_exception(SUBMODULE, DIM_METHOD, ZUV_LOG_ANY_s, "error evaluating expression");
        // Zero is refused because an array needs at least one element in each dimension, and the
        // product in dimensionsFit relies on it.
        return false;
    } else if (value.value.ull == 0 || value.value.ull > 0xFFFFFFFFull) {
        DDSLog_exception(SUBMODULE, DIM_METHOD, ZUVXML_LOG_PARSER_INVALID_ATTRIBUTE_UINT_VALUE_dussuu, road.line,
                         static_cast<unsigned int>(value.value.ull), value.value.ull == 0 ? "small" : "large",
                         "arrayDimensions", 1u, 0xFFFFFFFFu);
        return false;
    }
    if (!DDS_UnsignedLongSeq_set_length(road.dimensions, index + 1)) return false;
    *DDS_UnsignedLongSeq_get_reference(road.dimensions, index) = static_cast<DDS_UnsignedLong>(value.value.ull);
    return true;
}

// ---- Annotation values ------------------------------------------------------------

bool annotationFailure(int line, const char *format, const char *text) {
    // The combined format takes the line first and then one string, so every format passed in must
    // hold exactly one "%s"; callers with nothing to insert put it at the end and pass an empty
    // text.
    std::string message = std::string("Parse error at line %d: ") + format;
    DDSLog_exceptionTemplate(SUBMODULE, "DDS_XMLTypeCode_getAnnotationParameterValue", ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                             message.c_str(), line, text);
    return false;
}

// Null for other names, which the caller turns into a failure. The result points into the
// annotations, so writing to it changes the member directly.
DDS_AnnotationParameterValue *slotOf(DDS_TypeCodeAnnotations *annotations, const char *name) {
    if (std::strcmp(name, "default") == 0) return &annotations->default_value;
    if (std::strcmp(name, "min") == 0) return &annotations->min_value;
    if (std::strcmp(name, "max") == 0) return &annotations->max_value;
    return nullptr;
}

struct AnnotationRoad {
    DDS_XMLTypeCode *self;
    ZUVXMLContext *context;
    const DDS_TypeCode *memberType;
    const char *text;
    int line;
};

// min and max need a type with an order, default has its own set of types. annotationFailure
// always returns false, so its call can serve as the result.
bool annotationAllowed(const AnnotationRoad &road, bool isDefault, bool notOptional) {
    if (!isDefault) {
        return DDS_TypeCode_isRangeAnnotationSupported(road.memberType) ||
               annotationFailure(road.line, "min/max annotation is not supported for this type%s", "");
    }
    if (!DDS_TypeCode_isDefaultAnnotationSupported(road.memberType)) {
        return annotationFailure(road.line, "default annotation is not supported for this type%s", "");
    }
    // An optional member may be absent, so it takes no default. Union members are let through even
    // though they are marked optional.
    if (!notOptional && tagOf(&road.self->base) != Tag::Union) {
        return annotationFailure(road.line, "default annotation is not supported for optional members%s", "");
    }
    return true;
}

// The value of the text for the member's kind: the text itself for
// strings, an enumerator's value, else a constant expression.
bool annotationValue(const AnnotationRoad &road, DDS_TCKind kind, DDS_ExpressionValue &value) {
    if (kind == DDS_TK_STRING || kind == DDS_TK_WSTRING) {
        // Borrowed from the attribute list, so the value must be converted before that list goes
        // away; the caller does so at once.
        value.value.str = road.text;
        return true;
    }
    if (kind == DDS_TK_ENUM) {
        DDS_Long ordinal = 0;
        if (!DDS_TypeCode_findEnumValueByName(road.memberType, &ordinal, road.text)) {
            return annotationFailure(road.line, "enumerator '%s' not found", road.text);
        }
        // An enumerator is found by its name among those of the member's type, not evaluated as an
        // expression, so the text must be a plain enumerator name.
        value.value.ll = ordinal;
        return true;
    }
    // The kind has to be set first, as it tells the evaluator which type of result is wanted.
    // Unlike bounds and dimensions, an annotation isn't queued when a name is unknown: anything
    // but a finished value is an error.
    if (!DDS_ExpressionValue_setPrimitiveDiscriminator(&value, kind)) return false;
    if (DDS_XMLObject_evaluate_expression(&road.self->base, &value, road.text, DDS_BOOLEAN_TRUE, road.line,
                                          road.context) != DDS_EXPRESSION_OK) {
        return annotationFailure(road.line, "error evaluating annotation expression%s", "");
    }
    return true;
}

}  // namespace

extern "C" {

DDS_Boolean DDS_XMLTypeCode_process_member(DDS_XMLTypeCode *self, const char **attr, ZUVXMLContext *context) {
    if (self == nullptr || attr == nullptr) {
        DDSLog_exception(SUBMODULE, PROCESS_MEMBER_METHOD, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "attr");
        return DDS_BOOLEAN_FALSE;
    }
    MemberRoad road{};
    road.self = self;
    road.attr = attr;
    road.context = context;
    road.tag = tagOf(&self->base);
    road.line = lineOf(context);
    DDS_UnsignedLongSeq_initialize(&road.dimensions);
    // The chain stops at the first false. readId precedes takeMemberIndex, which stores whether
    // the id was explicit, and takeMemberIndex precedes the steps that may queue symbols holding
    // the index.
    const bool ok = readNameAndType(road) && readOptionality(road) && readId(road) && takeMemberIndex(road) &&
                    readCollections(road) && readBitField(road) && readBaseType(road);
    bool done = false;
    if (ok) {
        // Comes after readBaseType because a typedef takes its counter from the element found
        // there. The counter moves even if a later step fails.
        advanceLastId(road);
        done = compose(road) && readAccess(road) && addMember(road) && readAnnotations(road);
    }
    // A FALSE result releases only the temporary types: symbols already queued and a member
    // already added are not taken back.
    cleanup(road);
    return done ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// FALSE stands for an absent attribute, for "false" and for a text that is no boolean. Only the
// last case sets the context's error flag, so a caller that cares must look there.
DDS_Boolean DDS_XMLTypeCode_get_key_attribute(const char **attr, ZUVXMLContext *context) {
    const char *text = DDS_XMLHelper_get_attribute_value(attr, "key");
    if (text == nullptr) return DDS_BOOLEAN_FALSE;
    DDS_Boolean value = DDS_BOOLEAN_FALSE;
    if (!DDS_XMLHelper_match_boolean(text, &value)) {
        failWithFlag(context, "boolean expected");
        return DDS_BOOLEAN_FALSE;
    }
    return value;
}

DDS_Boolean DDS_XMLTypeCode_get_array_dimensions_from_str(DDS_XMLTypeCode *self, DDS_UnsignedLongSeq *dimensions,
                                                          const char *text, DDS_Long member_index,
                                                          ZUVXMLContext *context) {
    const std::string compact = withoutBlanks(text);
    if (compact.empty()) return noDimension();
    DDS_Long commas = 0;
    for (char c : compact) commas += c == ',' ? 1 : 0;
    // Room is made for one dimension more than there are commas, the most the text can hold, and
    // the length starts at 0 because appendDimension uses it as the next position.
    if (!DDS_UnsignedLongSeq_set_maximum(dimensions, commas + 1) || !DDS_UnsignedLongSeq_set_length(dimensions, 0)) {
        DDSLog_exception(SUBMODULE, DIM_METHOD, ZUV_LOG_ANY_s, "error settting maximum number of dimensions");
        return DDS_BOOLEAN_FALSE;
    }
    DimensionRoad road{self, dimensions, member_index, context, lineOf(context)};
    size_t start = 0;
    // For "3,4" the pieces start at 0 and 2, and then start is 4, past the end. A comma at the
    // very end likewise stops the loop without adding another dimension.
    while (start < compact.size()) {
        size_t end = compact.find(',', start);
        if (end == std::string::npos) end = compact.size();
        if (!appendDimension(road, compact.substr(start, end - start))) return DDS_BOOLEAN_FALSE;
        start = end + 1;
    }
    return DDS_UnsignedLongSeq_get_length(dimensions) > 0 ? DDS_BOOLEAN_TRUE : noDimension();
}

DDS_Boolean DDS_XMLTypeCode_getAnnotationParameterValue(DDS_XMLTypeCode *self, const char **attr,
                                                        ZUVXMLContext *context, DDS_TypeCodeAnnotations *annotations,
                                                        const DDS_TypeCode *member_type, const char *attribute_name,
                                                        DDS_Boolean not_optional) {
    const char *text = DDS_XMLHelper_get_attribute_value(attr, attribute_name);
    // An absent annotation is a success and leaves the slot as it was, so callers can ask for all
    // three names in turn.
    if (text == nullptr) return DDS_BOOLEAN_TRUE;
    DDS_AnnotationParameterValue *slot = slotOf(annotations, attribute_name);
    if (slot == nullptr) return DDS_BOOLEAN_FALSE;
    AnnotationRoad road{self, context, member_type, text, lineOf(context)};
    if (!annotationAllowed(road, std::strcmp(attribute_name, "default") == 0, not_optional != DDS_BOOLEAN_FALSE)) {
        return DDS_BOOLEAN_FALSE;
    }
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_TCKind kind = DDS_TypeCode_kind(member_type, &ex);
    DDS_ExpressionValue value{};
    if (!annotationValue(road, kind, value)) return DDS_BOOLEAN_FALSE;
    // The new value is complete by now, so a text that can't be evaluated leaves the slot's old
    // content untouched. What the slot held is released before it is overwritten.
    ZUVXCdrAnnotationParameterValue_finalize(slot);
    // Recorded on the slot because annotationValue leaves value.kind unset for strings and
    // enumerators.
    slot->kind = static_cast<uint32_t>(kind);
    if (!DDS_ExpressionValue_toAnnotationParameterValue(&value, slot)) {
        // Marks the slot as empty again, so that the kind doesn't announce a value that was not
        // stored.
        slot->kind = DDS_TK_NULL;
        return annotationFailure(road.line, "error setting default string%s", "");
    }
    return DDS_BOOLEAN_TRUE;
}

}  // extern "C"
