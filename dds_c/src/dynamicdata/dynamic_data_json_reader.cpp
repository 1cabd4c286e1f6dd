// The JSON reader: the core parser turns the text into a tree, which is
// walked together with the sample's type.  Members are set by name,
// elements by id (index + 1), complex members through a sample bound to
// them, and a union's discriminator through the key "$discriminator".
// Members the text does not name keep their values.
#include <cstring>
#include <string>

#include "dynamicdata/dynamic_data2.h"
#include "dynamicdata/dynamic_data_json_parser.h"
#include "qolvcore/json.h"
#include "qolvcore/osapi.h"
#include "qolvcore/text_conversion.h"

namespace {

// Applies a JSON text to a sample by recursion. DDS_DynamicDataFormatter_from_json_w_params parses
// the text and hands the root to DDS_DynamicDataParser_parse_json_node, which picks a helper by
// the kind of node. Objects and arrays build a Target for each child and go through parseChild,
// which either calls the node function again on the same sample or, for a complex member, on a
// second sample bound to it. Scalars end in the setters of dynamic_data_json_values.cpp or in the
// discriminator helpers. The first failure stops the walk, and members written before it keep
// their new values.
const char *const METHOD_FROM_JSON = "DDS_DynamicDataFormatter_from_json_w_params";
// The helpers log under the name of this entry point, not under their own, so a message about any
// depth of the text carries the same method name.
const char *const METHOD_PARSE = "DDS_DynamicDataParser_parse_json_node";
const char *const METHOD_DISCRIMINATOR = "DDS_DynamicDataParser_enum_string_discriminator";
// Also passed to DDS_DynamicDataParser_one_character as the member name, so that a refused
// character is reported under this key.
const char *const DISCRIMINATOR_KEY = "$discriminator";

// What one node is applied to.
struct Target {
    // The sample that holds the member, not the member itself, even when the member is complex.
    DDS_DynamicData *self;
    // Null for an element of an array or sequence. Otherwise it is the key obtained from the tree,
    // which has to outlive the Target.
    const char *name;
    // 0 when the member is found by name, and index + 1 for an element.
    DDS_DynamicDataMemberId id;
    // Decides the conversion. parseObject starts it as DDS_TK_NULL and memberKind fills it in
    // before the Target is used.
    DDS_TCKind kind;
};

// The kinds whose content needs a bound sample of its own. Other kinds are set directly on the
// parent.
bool isComplexKind(DDS_TCKind k) {
    return k == DDS_TK_STRUCT || k == DDS_TK_UNION || k == DDS_TK_SEQUENCE || k == DDS_TK_ARRAY || k == DDS_TK_VALUE;
}

// Elements have no name, so the null test must come before strcmp.
bool isDiscriminator(const char *name) { return name != nullptr && std::strcmp(name, DISCRIMINATOR_KEY) == 0; }

// Keeps a null name, as elements have, out of the string arguments of the log calls.
const char *printable(const char *name) { return name != nullptr ? name : ""; }

// Logs and hands rc back, so that a caller can report and return in one statement. Each level on
// the way out adds its own message, and the log reads from the innermost member to the outermost.
DDS_ReturnCode_t failWith(const char *what, const char *name, DDS_ReturnCode_t rc) {
    DDDLog_exception(METHOD_PARSE, ZUV_LOG_ANY_FAILURE_ss, what, printable(name));
    return rc;
}

// Asks the type of self, which must be a union: otherwise there is no discriminator type to get,
// and the key "$discriminator" fails here with an error.
DDS_ReturnCode_t discriminatorKind(DDS_DynamicData *self, DDS_TCKind *kind) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_TypeCode *type = DDS_TypeCode_discriminator_type(DDS_DynamicData_get_type(self), &ex);
    if (type == nullptr || ex != DDS_EXCEPTION_CODE_OK) {
        DDDLog_exception(METHOD_PARSE, ZUV_LOG_ANY_FAILURE_s, "DDS_TypeCode_discriminator_type");
        return DDS_RETCODE_ERROR;
    }
    *kind = ddd::resolvedKind(type);
    // DDS_TK_NULL cannot be a discriminator's kind, so it is taken as a failure to read the kind.
    if (*kind == DDS_TK_NULL) {
        DDDLog_exception(METHOD_PARSE, ZUV_LOG_ANY_FAILURE_s, "DDS_TypeCode_kind");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// The kind of the member a node of an object or array is applied to.
DDS_ReturnCode_t memberKind(DDS_DynamicData *self, const char *name, DDS_DynamicDataMemberId id, DDS_TCKind *kind) {
    // The discriminator is not looked up as a member, so this test has to come before the member
    // info call.
    if (isDiscriminator(name)) return discriminatorKind(self, kind);
    DDS_DynamicDataMemberInfo info{};
    if (DDS_DynamicData_get_member_info(self, &info, name, id) != DDS_RETCODE_OK) {
        return failWith("get member info ", name, DDS_RETCODE_ERROR);
    }
    *kind = info.member_kind;
    return DDS_RETCODE_OK;
}

// A complex member is filled through a sample bound to it.
DDS_ReturnCode_t parseComplex(const Target &t, const ZUVJSONNode *child, const DDS_DynamicDataProperty_t &property) {
    // An empty sample without a type: the bind below ties it to the member's storage in t.self.
    DDS_DynamicData *member = DDS_DynamicData_new(nullptr, &property);
    if (member == nullptr) {
        DDDLog_exception(METHOD_PARSE, DDS_LOG_CREATE_FAILURE_s, "bounded_data");
        return DDS_RETCODE_ERROR;
    }
    DDS_ReturnCode_t rc = DDS_DynamicData_bind_complex_member(t.self, member, t.name, t.id);
    if (rc != DDS_RETCODE_OK) {
        // Nothing was bound, so there is nothing to unbind and only the sample is released.
        DDS_DynamicData_delete(member);
        return failWith("bind complex member ", t.name, rc);
    }
    // The bound sample now stands for the member, so the child is applied to it as a whole, with
    // no name and id 0. The kind is still passed, because parseArray needs it to tell a sequence
    // from an array.
    rc = DDS_DynamicDataParser_parse_json_node(member, child, nullptr, 0, t.kind, nullptr);
    // Reached only when the whole child was applied; a partly filled member skips this step.
    if (rc == DDS_RETCODE_OK) DDS_DynamicData_make_permanent(member);
    // Runs after a failed parse as well, because t.self must not stay bound to a sample that the
    // next line deletes.
    DDS_ReturnCode_t unbound = DDS_DynamicData_unbind_complex_member(t.self, member);
    DDS_DynamicData_delete(member);
    // The parse error goes first: when both steps fail, the caller gets the code that tells why
    // the content was refused.
    if (rc != DDS_RETCODE_OK) return failWith("parse json node ", t.name, rc);
    if (unbound != DDS_RETCODE_OK) return failWith("unbind complex member ", t.name, unbound);
    return DDS_RETCODE_OK;
}

// One child of an object or array, applied to the member it names.
DDS_ReturnCode_t parseChild(const Target &t, const ZUVJSONNode *child, const DDS_DynamicDataProperty_t &property) {
    if (child == nullptr) return failWith("get child ", t.name, DDS_RETCODE_ERROR);
    // A null for a complex member needs no bound sample. It falls through to the node function,
    // which clears the member in its parent by name and id.
    if (isComplexKind(t.kind) && ZUVJSONNode_getKind(child) != ZUV_JSON_NODE_NULL) {
        return parseComplex(t, child, property);
    }
    DDS_ReturnCode_t rc = DDS_DynamicDataParser_parse_json_node(t.self, child, t.name, t.id, t.kind, nullptr);
    return rc == DDS_RETCODE_OK ? rc : failWith("parse json node ", t.name, rc);
}

DDS_ReturnCode_t parseObject(DDS_DynamicData *self, const ZUVJSONNode *node,
                             const DDS_DynamicDataProperty_t &property) {
    int32_t n = ZUVJSONNode_getChildCount(node);
    for (int32_t i = 0; i < n; ++i) {
        const ZUVJSONNode *child = ZUVJSONNode_getChild(node, i);
        Target t{self, ZUVJSONNode_getName(child), 0, DDS_TK_NULL};
        // The kind comes from the sample's type, not from the text, so a key the type does not
        // know makes the whole object fail instead of being skipped.
        DDS_ReturnCode_t rc = memberKind(self, t.name, 0, &t.kind);
        if (rc == DDS_RETCODE_OK) rc = parseChild(t, child, property);
        if (rc != DDS_RETCODE_OK) return rc;
    }
    return DDS_RETCODE_OK;
}

// More elements than the sequence's bound: refused, naming both.
bool beyondBound(DDS_DynamicData *self, int32_t n) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_UnsignedLong bound = DDS_TypeCode_length(ddd::resolved(DDS_DynamicData_get_type(self)), &ex);
    // The cast relies on n being positive, which parseArray has checked. When the type yields no
    // length, no bound is applied here.
    if (ex != DDS_EXCEPTION_CODE_OK || DDS_UnsignedLong(n) <= bound) return false;
    DDDLog_exceptionTemplate(METHOD_PARSE, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                             "%d elements for a sequence bounded to %u: refused.", int(n), unsigned(bound));
    return true;
}

// The elements of an array or sequence, in order.  They are all of one
// kind, and a sequence gets room for all of them before the first is
// written.
DDS_ReturnCode_t parseArray(DDS_DynamicData *self, const ZUVJSONNode *node, DDS_TCKind kind,
                            const DDS_DynamicDataProperty_t &property) {
    // A sequence is replaced, not merged: old elements beyond the new count would otherwise
    // remain. An array has a fixed size and is not cleared, so elements past the end of a shorter
    // text keep their values.
    if (kind == DDS_TK_SEQUENCE && DDS_DynamicData_clear_all_members(self) != DDS_RETCODE_OK) {
        DDDLog_exception(METHOD_PARSE, ZUV_LOG_ANY_FAILURE_s, "clear sequence elements");
        return DDS_RETCODE_ERROR;
    }
    int32_t n = ZUVJSONNode_getChildCount(node);
    // Leaves the sequence empty after the clear above, while an empty text for an array changes
    // nothing.
    if (n <= 0) return DDS_RETCODE_OK;
    if (kind == DDS_TK_SEQUENCE && beyondBound(self, n)) return DDS_RETCODE_ERROR;
    DDS_TCKind elementKind = DDS_TK_NULL;
    // Element 1 stands for all of them, so the kind is looked up once and not for each element.
    DDS_ReturnCode_t rc = memberKind(self, nullptr, 1, &elementKind);
    if (rc != DDS_RETCODE_OK) return rc;
    if (kind == DDS_TK_SEQUENCE &&
        (rc = DDS_DynamicData2_reserveSequenceElements(self->_impl, DDS_UnsignedLong(n))) != DDS_RETCODE_OK) {
        return failWith("reserve sequence elements ", nullptr, rc);
    }
    for (int32_t i = 0; i < n; ++i) {
        // Element ids start at 1: the third element has i = 2 and id 3.
        Target t{self, nullptr, i + 1, elementKind};
        if ((rc = parseChild(t, ZUVJSONNode_getChild(node, i), property)) != DDS_RETCODE_OK) return rc;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t setDiscriminator(DDS_DynamicData *self, int64_t value) {
    // A discriminator is stored as a DDS_Long. Without this test 4294967297 would be cut to 1 and
    // select the wrong branch of the union.
    if (value < INT32_MIN || value > INT32_MAX) return DDS_RETCODE_BAD_PARAMETER;
    return DDS_DynamicData_set_discriminator(self, DDS_Long(value));
}

// The discriminator has its own setter, so it must be split off before
// DDS_DynamicDataParser_set_integer, which would look for a member with that name.
DDS_ReturnCode_t parseInteger(const Target &t, const ZUVJSONNode *node) {
    int64_t v = 0;
    (void)ZUVJSONNode_getInteger(node, &v);
    // A long double is taken only as hex text, through parseString, so a plain number is refused.
    if (t.kind == DDS_TK_LONGDOUBLE) return DDS_RETCODE_BAD_PARAMETER;
    if (t.kind != DDS_TK_FLOAT && t.kind != DDS_TK_DOUBLE && isDiscriminator(t.name)) {
        return setDiscriminator(t.self, v);
    }
    return DDS_DynamicDataParser_set_integer(t.self, t.kind, t.name, t.id, v);
}

// Unsigned 64-bit values beyond the signed range arrive as reals: their
// text is read exactly.
DDS_ReturnCode_t parseReal(const Target &t, const ZUVJSONNode *node) {
    // The double is not precise enough here: 18446744073709551615 would be rounded up to
    // 18446744073709551616, one more than the member can hold.
    if (t.kind == DDS_TK_ULONGLONG && !isDiscriminator(t.name)) {
        uint64_t v = 0;
        if (!ZUVOsapiUtility_strtoull(ZUVJSONNode_getNumberText(node), nullptr, &v, 10)) {
            return DDS_RETCODE_BAD_PARAMETER;
        }
        return DDS_DynamicData_set_ulonglong(t.self, t.name, t.id, v);
    }
    double v = 0;
    (void)ZUVJSONNode_getReal(node, &v);
    // A discriminator is a whole number, and a real is refused rather than rounded.
    if (isDiscriminator(t.name)) return DDS_RETCODE_BAD_PARAMETER;
    // Takes only float and double members, so a real such as 1.5 for a long member comes back as a
    // bad parameter.
    return DDS_DynamicDataParser_set_double(t.self, t.kind, t.name, t.id, v);
}

// An enumerator name for an enum discriminator; "" is 0.
// A discriminator given as text: an enumerator's name, or the character
// of a char or wchar discriminator (as the printer writes them), or a
// number; "" is 0.
DDS_ReturnCode_t parseDiscriminatorText(DDS_DynamicData *self, const char *text) {
    // Answered before the kind is looked up, so it holds for enum, character and number
    // discriminators alike.
    if (text[0] == '\0') return DDS_DynamicData_set_discriminator(self, 0);
    DDS_TCKind kind = DDS_TK_NULL;
    DDS_ReturnCode_t rc = discriminatorKind(self, &kind);
    if (rc != DDS_RETCODE_OK) return rc;
    if (kind == DDS_TK_CHAR || kind == DDS_TK_WCHAR) {
        DDS_UnsignedLong cp = 0;
        // A char may hold up to U+00FF and a wchar up to U+FFFF, one 16-bit unit. The helper has
        // logged the reason when it returns false.
        if (!DDS_DynamicDataParser_one_character(DISCRIMINATOR_KEY, text, kind == DDS_TK_CHAR ? 0xFFu : 0xFFFFu, &cp)) {
            return DDS_RETCODE_BAD_PARAMETER;
        }
        // A char goes through int8_t so that it keeps the sign of an 8-bit char: U+00E9 is 233 and
        // becomes -23. A wchar keeps its code, so 233 stays 233.
        return DDS_DynamicData_set_discriminator(self, DDS_Long(kind == DDS_TK_CHAR ? DDS_Long(int8_t(cp)) : cp));
    }
    if (kind != DDS_TK_ENUM) {
        int64_t v = 0;
        // Discriminators of the remaining kinds accept a number in quotes, base 10, which then
        // passes the same 32-bit check as a bare one.
        if (!ZUVOsapiUtility_strtoll(text, nullptr, &v, 10, nullptr)) return DDS_RETCODE_BAD_PARAMETER;
        return setDiscriminator(self, v);
    }
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_TypeCode *type = DDS_TypeCode_discriminator_type(DDS_DynamicData_get_type(self), &ex);
    if (type == nullptr) {
        DDDLog_exception(METHOD_DISCRIMINATOR, ZUV_LOG_ANY_FAILURE_s, "get discriminator type");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Gives the position of the enumerator in its type, not its value, hence the second lookup.
    // With RED = 10 and GREEN = 20, "GREEN" has index 1 and ordinal 20.
    DDS_Long index = DDS_TypeCode_find_member_by_name(ddd::resolved(type), text, &ex);
    if (index < 0 || ex != DDS_EXCEPTION_CODE_OK) {
        DDDLog_exception(METHOD_DISCRIMINATOR, ZUV_LOG_ANY_FAILURE_ss, "find member by name ", text);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_Long ordinal = DDS_TypeCode_member_ordinal(ddd::resolved(type), DDS_UnsignedLong(index), &ex);
    if (ex != DDS_EXCEPTION_CODE_OK) {
        DDDLog_exception(METHOD_DISCRIMINATOR, ZUV_LOG_ANY_FAILURE_ss, "get ordinal member ", text);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_DynamicData_set_discriminator(self, ordinal);
}

// A text with "\u0000" inside: a string member ends at its first zero, so
// it cannot hold the rest; a character member holds a zero alone.
bool cutByZero(const Target &t, const char *text, size_t length) {
    const size_t before = std::strlen(text);
    if (before == length) return false;
    const bool character = t.kind == DDS_TK_CHAR || t.kind == DDS_TK_WCHAR;
    if (character && length == 1) return false;
    if (!character && t.kind != DDS_TK_STRING && t.kind != DDS_TK_WSTRING) return false;
    DDDLog_exceptionTemplate(METHOD_PARSE, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                             "member \"%s\": U+0000 is held only alone by a character, by no string (at octet "
                             "%u of %u): refused.",
                             t.name != nullptr ? t.name : "", unsigned(before), unsigned(length));
    return true;
}

DDS_ReturnCode_t parseString(const Target &t, const ZUVJSONNode *node) {
    const char *text = ZUVJSONNode_getString(node);
    if (text == nullptr) return DDS_RETCODE_ERROR;
    // Comes before the kind-based setter, since the discriminator accepts enumerator names and
    // characters by rules of its own.
    if (isDiscriminator(t.name)) return parseDiscriminatorText(t.self, text);
    // Has to run here, where the node still knows the full length:
    // DDS_DynamicDataParser_set_string gets only a pointer and would see the text end at the zero.
    if (cutByZero(t, text, ZUVJSONNode_getStringLength(node))) return DDS_RETCODE_BAD_PARAMETER;
    return DDS_DynamicDataParser_set_string(t.self, t.kind, t.name, t.id, text);
}

DDS_ReturnCode_t parseBoolean(const Target &t, const ZUVJSONNode *node) {
    int v = 0;
    (void)ZUVJSONNode_getBoolean(node, &v);
    // For a union switched by a boolean: true selects the branch labelled 1, false the one
    // labelled 0.
    if (isDiscriminator(t.name)) return DDS_DynamicData_set_discriminator(t.self, v != 0 ? 1 : 0);
    return DDS_DynamicDataParser_set_boolean(t.self, t.kind, t.name, t.id,
                                             v != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
}

// A bounded copy of the text for the log (it need not be terminated).
std::string excerpt(const char *text, DDS_UnsignedLong length) {
    // Stops at the given length, at 256 characters or at a zero, whichever comes first. The length
    // is tested before text[n] is read, so nothing past the caller's buffer is touched.
    size_t n = 0;
    while (n < length && n < 256 && text[n] != '\0') ++n;
    return std::string(text, n);
}

}  // namespace

extern "C" {

const DDS_DynamicDataJsonParserProperties_t DDS_DYNAMIC_DATA_JSON_PARSER_PROPERTIES_DEFAULT = {
    {0, DDS_LENGTH_UNLIMITED, 1024, 1, 1, DDS_BOOLEAN_FALSE}};

DDS_ReturnCode_t DDS_DynamicDataParser_parse_json_node(DDS_DynamicData *self, const ZUVJSONNode *node, const char *name,
                                                       DDS_DynamicDataMemberId id, DDS_TCKind kind,
                                                       const DDS_DynamicDataJsonParserProperties_t *properties) {
    // Lets callers pass null for the defaults, as the calls for nested nodes do.
    if (properties == nullptr) properties = &DDS_DYNAMIC_DATA_JSON_PARSER_PROPERTIES_DEFAULT;
    const DDS_DynamicDataProperty_t &property = properties->dynamic_data_properties;
    Target t{self, name, id, kind};
    switch (ZUVJSONNode_getKind(node)) {
        // An object carries its own member names, so name, id and kind are not used in this
        // branch.
        case ZUV_JSON_NODE_OBJECT: return parseObject(self, node, property);
        // An array node uses kind, but not name or id: the elements belong to self.
        case ZUV_JSON_NODE_ARRAY: return parseArray(self, node, kind, property);
        case ZUV_JSON_NODE_INTEGER: return parseInteger(t, node);
        case ZUV_JSON_NODE_REAL: return parseReal(t, node);
        case ZUV_JSON_NODE_STRING: return parseString(t, node);
        case ZUV_JSON_NODE_BOOLEAN: return parseBoolean(t, node);
        // A JSON null does not mean "leave as it is": it clears the member.
        case ZUV_JSON_NODE_NULL: return DDS_DynamicData_clear_member(self, name, id);
        default: return DDS_RETCODE_OK;
    }
}

DDS_ReturnCode_t DDS_DynamicDataFormatter_from_json_w_params(DDS_DynamicData *self, const char *str,
                                                             DDS_UnsignedLong length,
                                                             const DDS_DynamicDataJsonParserProperties_t *properties) {
    if (self == nullptr || str == nullptr) {
        // self is tested first, so when both are null the log names self.
        DDDLog_exception(METHOD_FROM_JSON, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "str");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // A length of 0 gets its own code, distinct from the bad parameter returned for a text that
    // does not parse.
    if (length == 0) {
        DDDLog_exception(METHOD_FROM_JSON, DDS_LOG_PRECONDITION_NOT_MET);
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    ZUVJSONNode *root = ZUVJSONParser_parse_ex(str, length);
    if (root == nullptr) {
        DDDLog_exception(METHOD_FROM_JSON, ZUV_LOG_ANY_FAILURE_ss, "parse JSON string: ", excerpt(str, length).c_str());
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // self is the root, so there is no member name or id to give.
    DDS_ReturnCode_t rc = DDS_DynamicDataParser_parse_json_node(self, root, nullptr, 0, DDS_TK_STRUCT, properties);
    if (rc != DDS_RETCODE_OK) DDDLog_exception(METHOD_FROM_JSON, ZUV_LOG_ANY_FAILURE_s, "parse json node");
    // The tree is released after success and failure alike, and only once the walk has ended,
    // because the names and texts used on the way come from its nodes.
    ZUVJSONNode_delete(root);
    return rc;
}

DDS_ReturnCode_t DDS_DynamicDataFormatter_from_json(DDS_DynamicData *self, const char *str) {
    // Passed on only to have the null logged and refused in one place; the length does not matter,
    // as the pointers are checked first.
    if (str == nullptr) return DDS_DynamicDataFormatter_from_json_w_params(self, str, 0, nullptr);
    size_t length = std::strlen(str);
    // The length parameter has 32 bits: a text of 4294967296 octets would be passed on with length
    // 0.
    if (length > 0xFFFFFFFFu) return DDS_RETCODE_OUT_OF_RESOURCES;
    return DDS_DynamicDataFormatter_from_json_w_params(self, str, DDS_UnsignedLong(length), nullptr);
}

}  // extern "C"
