// Reading values of XML configuration documents.
#include "xml/xml_helper.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"

// Turns the text of XML values into typed results, trying symbolic names before numeric conversion
// where a type has such names. A conversion typically works into a local variable and stores the
// result at the end, or logs a failure and raises the context's error flag. Number conversions
// that report through numberFailure clear errno first, because it decides between a range message
// and a missing-digit message. Bit masks are handled apart: the text is copied, cut at the bars
// and matched against a table of spellings, with the bits collected on the way.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace {

struct NamedValue {
    const char *name;
    long long value;
};

constexpr long long THREAD_PRIORITY_DEFAULT = -9999999;

// Each also accepted with the prefix "DDS_".
constexpr NamedValue kIntNames[] = {
    {"LENGTH_UNLIMITED", -1},
    {"LENGTH_AUTO", -2},
    {"AUTO_COUNT", -2},
    {"ALLOCATIONSETTINGS_INCREMENTAL_COUNT_AUTO", -1},
    {"AUTO_MAX_TOTAL_INSTANCES", 0},
    {"DURATION_INFINITE_SEC", 0x7fffffff},
    {"DURATION_AUTO_SEC", -1},
    {"DURATION_ZERO_SEC", 0},
    {"THREAD_PRIORITY_DEFAULT", THREAD_PRIORITY_DEFAULT},
    {"THREAD_PRIORITY_HIGH", THREAD_PRIORITY_DEFAULT},
    {"THREAD_PRIORITY_ABOVE_NORMAL", THREAD_PRIORITY_DEFAULT},
    {"THREAD_PRIORITY_NORMAL", THREAD_PRIORITY_DEFAULT},
    {"THREAD_PRIORITY_BELOW_NORMAL", THREAD_PRIORITY_DEFAULT},
    {"THREAD_PRIORITY_LOW", THREAD_PRIORITY_DEFAULT},
    {"THREAD_STACK_SIZE_DEFAULT", -1},
};

// Only without the prefix.
constexpr NamedValue kJavaPriorityNames[] = {
    {"MAX_PRIORITY", THREAD_PRIORITY_DEFAULT},
    {"NORM_PRIORITY", THREAD_PRIORITY_DEFAULT},
    {"MIN_PRIORITY", THREAD_PRIORITY_DEFAULT},
};

// Exactly these spellings.
constexpr NamedValue kUnsignedNames[] = {
    {"DDS_DURATION_INFINITE_NSEC", 0x7fffffff},
    {"DURATION_INFINITE_NSEC", 0x7fffffff},
    {"DDS_DURATION_AUTO_NSEC", 0},
    {"DURATION_AUTO_NSEC", 0},
    {"DDS_DURATION_ZERO_NSEC", 0},
    {"DURATION_ZERO_NSEC", 0},
    {"DDS_RTPS_AUTO_ID", 0},
    {"RTPS_AUTO_ID", 0},
    {"BEST_COMPRESSION", 10},
    {"COMPRESSION_LEVEL_BEST_COMPRESSION", 10},
    {"BEST_SPEED", 1},
    {"COMPRESSION_LEVEL_BEST_SPEED", 1},
    {"DEFAULT", 10},
    {"COMPRESSION_LEVEL_DEFAULT", 10},
};

// Both spellings have their own rows because DDS_XMLHelper_strToShort looks names up without the
// prefix rule. The values are identifiers and not bits: XCDR2 is 2 here but 0x4 in
// kDataRepresentationNames.
constexpr NamedValue kShortNames[] = {
    {"DDS_XCDR_DATA_REPRESENTATION", 0},  {"XCDR_DATA_REPRESENTATION", 0},      {"DDS_XML_DATA_REPRESENTATION", 1},
    {"XML_DATA_REPRESENTATION", 1},       {"DDS_XCDR2_DATA_REPRESENTATION", 2}, {"XCDR2_DATA_REPRESENTATION", 2},
    {"DDS_AUTO_DATA_REPRESENTATION", -1}, {"AUTO_DATA_REPRESENTATION", -1},
};

// The first row has no bits: MASK_DEFAULT is accepted but adds nothing, so "MASK_DEFAULT|STDIO"
// gives 0x02. A spelling count must not exceed the spellings filled in, since the matcher compares
// that many.
constexpr DDS_XMLHelperMaskName kThreadSettingsKindNames[] = {
    {0x00,
     3,
     {"MASK_DEFAULT", "DDS_THREAD_SETTINGS_KIND_MASK_DEFAULT", "THREAD_SETTINGS_KIND_MASK_DEFAULT"},
     DDS_BOOLEAN_FALSE},
    {0x01,
     3,
     {"FLOATING_POINT", "DDS_THREAD_SETTINGS_FLOATING_POINT", "THREAD_SETTINGS_FLOATING_POINT"},
     DDS_BOOLEAN_FALSE},
    {0x02, 3, {"STDIO", "DDS_THREAD_SETTINGS_STDIO", "THREAD_SETTINGS_STDIO"}, DDS_BOOLEAN_FALSE},
    {0x08,
     3,
     {"REALTIME_PRIORITY", "DDS_THREAD_SETTINGS_REALTIME_PRIORITY", "THREAD_SETTINGS_REALTIME_PRIORITY"},
     DDS_BOOLEAN_FALSE},
    {0x10,
     3,
     {"PRIORITY_ENFORCE", "DDS_THREAD_SETTINGS_PRIORITY_ENFORCE", "THREAD_SETTINGS_PRIORITY_ENFORCE"},
     DDS_BOOLEAN_FALSE},
};

// Each bit is 1 shifted by the matching identifier in kShortNames: xcdr 0 gives 0x1, xml 1 gives
// 0x2, xcdr2 2 gives 0x4. The unused spellings are null and stay out of the comparison through the
// count of 1.
constexpr DDS_XMLHelperMaskName kDataRepresentationNames[] = {
    {0x1, 1, {"xcdr", nullptr, nullptr}, DDS_BOOLEAN_FALSE},
    {0x4, 1, {"xcdr2", nullptr, nullptr}, DDS_BOOLEAN_FALSE},
    {0x2, 1, {"xml", nullptr, nullptr}, DDS_BOOLEAN_FALSE},
};

// A context without a parser means the conversion was called outside a parse; the failure helpers
// then leave the line out of their message.
bool underParse(const ZUVXMLContext *context) { return context->parser != nullptr; }

int lineOf(const ZUVXMLContext *context) { return ZUVXMLContext_getCurrentLineNumber(context); }

// A parse failure with its line when a parse is under way; flags it.
void parseFailure(const char *method, ZUVXMLContext *context, const char *text) {
    if (underParse(context)) {
        DDSLog_exception(SUBMODULE, method, ZUVXML_LOG_PARSER_PARSE_FAILURE_ds, lineOf(context), text);
    } else {
        DDSLog_exception(SUBMODULE, method, ZUVXML_LOG_PARSER_PARSE_FAILURE_s, text);
    }
    context->error = 1;
}

void noValidDigit(const char *method, ZUVXMLContext *context) {
    if (underParse(context)) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE, "Line %d: No valid digit found",
                                 lineOf(context));
    } else {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE, "No valid digit found");
    }
    context->error = 1;
}

// A number too large for its type: the text (its start, when long) and
// the range it must be in.
void outOfRange(const char *method, ZUVXMLContext *context, const char *str, long long minimum,
                unsigned long long maximum) {
    // The longest result fits: 40 characters of input, three dots, two limits of up to 20
    // characters each and the fixed words stay well below 160. Cutting the input at 40 keeps a
    // long value from pushing the range out of the message.
    char text[160];
    std::snprintf(text, sizeof text, "'%.40s%s' is out of range [%lld,%llu]", str, std::strlen(str) > 40 ? "..." : "",
                  minimum, maximum);
    if (underParse(context)) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE, "Line %d: %s", lineOf(context),
                                 text);
    } else {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE, "%s", text);
    }
    context->error = 1;
}

// A conversion refused: a number beyond the range, or no number at all
// (errno tells them apart).
void numberFailure(const char *method, ZUVXMLContext *context, const char *str, long long minimum,
                   unsigned long long maximum) {
    // errno must still hold what the conversion left there, so a caller sets it to 0 before
    // converting and lets nothing that may change it run in between. A stale ERANGE would report
    // "abc" as out of range.
    if (errno == ERANGE) {
        outOfRange(method, context, str, minimum, maximum);
    } else {
        noValidDigit(method, context);
    }
}

// The common argument checks: false when the parse must not go on.
bool checkArguments(const char *method, const void *value, const char *str, ZUVXMLContext *context) {
    // The context is tested first, because without one there is no error flag to raise and the
    // failure can only be logged. With a context, a null value or str also raises the flag.
    if (context == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "context");
        return false;
    }
    if (value == nullptr || str == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, value == nullptr ? "value" : "str");
        context->error = 1;
        return false;
    }
    return true;
}

// Chooses the base explicitly, so a leading zero does not mean octal: "0x1F" is read as 31, "010"
// as 10. str[1] is looked at only after str[0] is '0', so an empty string is not read past its
// end.
int baseOf(const char *str) { return str[0] == '0' && (str[1] == 'x' || str[1] == 'X') ? 16 : 10; }

// The value of a symbolic name compared ignoring case, optionally also
// with the prefix "DDS_".
bool lookupName(const NamedValue *table, size_t count, const char *str, bool withPrefix, long long &value) {
    // The prefix counts only when its first occurrence is at the very start; "DDS_LENGTH_AUTO" is
    // then also compared as "LENGTH_AUTO". The output value stays untouched when no row matches.
    const char *unprefixed = withPrefix && REDAString_iFindSubString(str, "DDS_") == str ? str + 4 : nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (REDAString_iCompare(str, table[i].name) == 0 ||
            (unprefixed != nullptr && REDAString_iCompare(unprefixed, table[i].name) == 0)) {
            value = table[i].value;
            return true;
        }
    }
    return false;
}

template <size_t N>
bool lookupName(const NamedValue (&table)[N], const char *str, bool withPrefix, long long &value) {
    return lookupName(table, N, str, withPrefix, value);
}

bool isOneOf(const char *str, const char *const *words, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (REDAString_iCompare(str, words[i]) == 0) return true;
    }
    return false;
}

}  // namespace

extern "C" {

void DDS_XMLHelper_log_no_valid_digit(ZUVXMLContext *context, const char *method) {
    if (context != nullptr) noValidDigit(method, context);
}

void DDS_XMLHelper_log_number_failure(ZUVXMLContext *context, const char *method, const char *str, DDS_LongLong minimum,
                                      DDS_UnsignedLongLong maximum) {
    if (context != nullptr && str != nullptr) numberFailure(method, context, str, minimum, maximum);
}

DDS_Boolean DDS_XMLHelper_match_boolean(const char *str, DDS_Boolean *value) {
    static const char *const kTrue[] = {"true", "yes", "DDS_BOOLEAN_TRUE", "BOOLEAN_TRUE"};
    static const char *const kFalse[] = {"false", "no", "DDS_BOOLEAN_FALSE", "BOOLEAN_FALSE"};
    if (str == nullptr || value == nullptr) return DDS_BOOLEAN_FALSE;
    // The digits are compared exactly and nothing is trimmed before the comparison, so "01" or "1
    // " is no boolean.
    if (std::strcmp(str, "1") == 0 || isOneOf(str, kTrue, 4)) {
        *value = DDS_BOOLEAN_TRUE;
    } else if (std::strcmp(str, "0") == 0 || isOneOf(str, kFalse, 4)) {
        *value = DDS_BOOLEAN_FALSE;
    } else {
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// The method argument is the name a failure is logged under, so wrappers can pass their own. On
// refusal *value keeps what it held, which lets a caller preset a default.
DDS_Boolean DDS_XMLHelper_parse_boolean(DDS_Boolean *value, const char *str, ZUVXMLContext *context,
                                        const char *method) {
    if (!checkArguments(method, value, str, context)) return DDS_BOOLEAN_FALSE;
    if (!DDS_XMLHelper_match_boolean(str, value)) {
        parseFailure(method, context, "boolean expected");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_XMLHelper_parse_int(DDS_Long *value, const char *str, ZUVXMLContext *context, const char *method) {
    if (!checkArguments(method, value, str, context)) return DDS_BOOLEAN_FALSE;
    long long named = 0;
    // Names go first because they hold no digits to convert. The Java names are looked up
    // separately, without the prefix: "DDS_MAX_PRIORITY" matches neither table and goes on to the
    // number conversion, where it fails.
    if (lookupName(kIntNames, str, true, named) || lookupName(kJavaPriorityNames, str, false, named)) {
        *value = static_cast<DDS_Long>(named);
        return DDS_BOOLEAN_TRUE;
    }
    int32_t number = 0;
    errno = 0;
    if (!ZUVOsapiUtility_strtolWithBase(str, nullptr, &number, baseOf(str))) {
        numberFailure(method, context, str, INT32_MIN, INT32_MAX);
        return DDS_BOOLEAN_FALSE;
    }
    *value = number;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_XMLHelper_parse_unsigned_int(DDS_UnsignedLong *value, const char *str, ZUVXMLContext *context,
                                             const char *method) {
    if (!checkArguments(method, value, str, context)) return DDS_BOOLEAN_FALSE;
    long long named = 0;
    if (lookupName(kUnsignedNames, str, false, named)) {
        *value = static_cast<DDS_UnsignedLong>(named);
        return DDS_BOOLEAN_TRUE;
    }
    uint32_t number = 0;
    errno = 0;
    if (!ZUVOsapiUtility_strtoulWithBase(str, nullptr, &number, baseOf(str))) {
        numberFailure(method, context, str, 0, UINT32_MAX);
        return DDS_BOOLEAN_FALSE;
    }
    *value = number;
    return DDS_BOOLEAN_TRUE;
}

void DDS_XMLHelper_str_to_boolean(DDS_Boolean *value, const char *str, ZUVXMLContext *context) {
    DDS_XMLHelper_parse_boolean(value, str, context, "DDS_XMLHelper_str_to_boolean");
}

void DDS_XMLHelper_str_to_int(DDS_Long *value, const char *str, ZUVXMLContext *context) {
    DDS_XMLHelper_parse_int(value, str, context, "DDS_XMLHelper_str_to_int");
}

void DDS_XMLHelper_str_to_unsigned_int(DDS_UnsignedLong *value, const char *str, ZUVXMLContext *context) {
    DDS_XMLHelper_parse_unsigned_int(value, str, context, "DDS_XMLHelper_str_to_unsigned_int");
}

void DDS_XMLHelper_str_to_int_with_interval(DDS_Long *value, const char *str, DDS_Long minimum, DDS_Long maximum,
                                            ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLHelper_str_to_int_with_interval";
    if (!checkArguments(METHOD, value, str, context)) return;
    int32_t number = 0;
    errno = 0;
    // The unlimited name becomes -1 and still passes through the interval check below: it is
    // accepted for [-1,100] and refused for [1,100].
    if (REDAString_iCompare(str, "DDS_LENGTH_UNLIMITED") == 0 || REDAString_iCompare(str, "LENGTH_UNLIMITED") == 0) {
        number = -1;
    } else if (!ZUVOsapiUtility_strtolWithBase(str, nullptr, &number, baseOf(str))) {
        // The upper limit is printed as unsigned, so a negative maximum is raised to 0 before the
        // cast; -1 would otherwise show as 18446744073709551615.
        numberFailure(METHOD, context, str, minimum, static_cast<unsigned long long>(std::max(maximum, 0)));
        return;
    }
    if (number < minimum || number > maximum) {
        char text[100];
        std::snprintf(text, sizeof text, "integer in the interval [%d,%d] expected", minimum, maximum);
        parseFailure(METHOD, context, text);
        return;
    }
    *value = number;
}

void DDS_XMLHelper_str_to_double(DDS_Double *value, const char *str, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLHelper_str_to_double";
    if (!checkArguments(METHOD, value, str, context)) return;
    char *end = nullptr;
    double number = std::strtod(str, &end);
    // strtod leaves end at str when it finds no number, as with "abc" or an empty text; that is
    // the one case refused here.
    if (end == str) {
        parseFailure(METHOD, context, "double expected");
        return;
    }
    *value = number;
}

void DDS_XMLHelper_strToShort(DDS_Short *value, const char *str, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLHelper_strToShort";
    long long named = 0;
    if (lookupName(kShortNames, str, false, named)) {
        *value = static_cast<DDS_Short>(named);
        return;
    }
    char *end = nullptr;
    errno = 0;
    // Converted as long so that a value beyond 16 bits can still be recognized: 40000 is read in
    // full, then refused because it exceeds SHRT_MAX, 32767, instead of being changed by the cast
    // below.
    long number = std::strtol(str, &end, baseOf(str));
    if (end == str) {
        parseFailure(METHOD, context, "short expected. Found non-integer.");
        return;
    }
    if (errno == ERANGE || number < SHRT_MIN || number > SHRT_MAX) {
        parseFailure(METHOD, context, "short expected. Found long.");
        return;
    }
    *value = static_cast<DDS_Short>(number);
}

DDS_Boolean DDS_XMLHelper_get_bitmask_values(DDS_UnsignedLong *mask, const char *element_name, const char *text,
                                             const DDS_XMLHelperMaskName *names, DDS_UnsignedLong name_count,
                                             ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLHelper_get_bitmask_values";
    // Used when the caller passes no context, so the code below can set the error flag and ask for
    // the line without testing for null. Its flag is dropped on return, and the caller learns of a
    // failure from the result.
    ZUVXMLContext standBy;
    if (context == nullptr) {
        ZUVXMLContext_initialize(&standBy);
        context = &standBy;
    }
    if (mask == nullptr || text == nullptr || (names == nullptr && name_count > 0)) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s,
                         mask == nullptr   ? "mask"
                         : text == nullptr ? "text"
                                           : "names");
        context->error = 1;
        return DDS_BOOLEAN_FALSE;
    }
    const char *element = element_name != nullptr ? element_name : "";
    char buffer[2048];
    // Works on a copy because the pieces are cut by writing end characters into the text, which
    // the caller passed as const. A null result marks a text that does not fit the buffer; it is
    // refused as a whole.
    if (ZUVOsapiUtility_strcpy(buffer, sizeof buffer - 1, text) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUVXML_LOG_PARSER_PARSE_FAILURE_dss, lineOf(context), element,
                         "mask too long");
        context->error = 1;
        return DDS_BOOLEAN_FALSE;
    }
    // An empty text is a valid mask with no names and leaves *mask as it was; a text of blanks
    // alone goes on and is refused as malformed.
    if (buffer[0] == '\0') return DDS_BOOLEAN_TRUE;
    char *piece = buffer;
    while (piece != nullptr) {
        // Cutting ends the piece at the bar, so trimming and comparing see one name, while rest
        // keeps the start of the next. For "STDIO | FLOATING_POINT" the passes add 0x02 and 0x01,
        // giving 0x03.
        char *rest = DDS_XMLHelper_separateFirstElementFromMask(piece);
        if (ZUVXMLHelper_strTrim(piece) == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD, ZUVXML_LOG_PARSER_INTERNAL_FAILURE_ds, lineOf(context), "trim string");
            context->error = 1;
            return DDS_BOOLEAN_FALSE;
        }
        // Catches an empty place between or after bars: "STDIO|" leaves an empty rest, which is
        // not null, so the loop runs once more and refuses it.
        if (piece[0] == '\0') {
            DDSLog_exception(SUBMODULE, METHOD, ZUVXML_LOG_PARSER_PARSE_FAILURE_dss, lineOf(context), element,
                             "is malformed");
            context->error = 1;
            return DDS_BOOLEAN_FALSE;
        }
        const DDS_XMLHelperMaskName *match = nullptr;
        for (DDS_UnsignedLong i = 0; i < name_count && match == nullptr; ++i) {
            for (DDS_UnsignedLong s = 0; s < names[i].spelling_count && s < 3; ++s) {
                if (REDAString_iCompare(piece, names[i].spellings[s]) == 0) {
                    match = &names[i];
                    break;
                }
            }
        }
        if (match == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD, ZUVXML_LOG_PARSER_PARSE_FAILURE_dss, lineOf(context), piece,
                             "is not a valid mask");
            context->error = 1;
            return DDS_BOOLEAN_FALSE;
        }
        if (match->unsupported) {
            DDSLog_warn(SUBMODULE, METHOD, DDS_LOG_XML_PARSER_UNSUPPORTED_VALUE_OSTREL_ds, lineOf(context), piece);
        } else {
            *mask |= match->value;
        }
        piece = rest;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_XMLHelper_str_to_thread_settings_kind_mask(DDS_ThreadSettingsKindMask *mask, const char *element_name,
                                                           const char *text, ZUVXMLContext *context) {
    // The shared function only adds bits, so the mask has to start at 0 here; a null mask is
    // passed on and reported there.
    if (mask != nullptr) *mask = 0;
    return DDS_XMLHelper_get_bitmask_values(mask, element_name, text, kThreadSettingsKindNames,
                                            sizeof kThreadSettingsKindNames / sizeof kThreadSettingsKindNames[0],
                                            context);
}

// Returns the bits alone: "xcdr|xcdr2" gives 0x1 | 0x4 = 0x5. With no context given, a failure
// reaches only the log, and names before the bad one still count; 0 can therefore mean an empty
// text as well as a bad first name.
DDS_UnsignedLong DDS_XMLHelper_data_representation_mask_from_str(const char *element_name, const char *text) {
    DDS_UnsignedLong mask = 0;
    DDS_XMLHelper_get_bitmask_values(&mask, element_name, text, kDataRepresentationNames,
                                     sizeof kDataRepresentationNames / sizeof kDataRepresentationNames[0], nullptr);
    return mask;
}

// Cuts in place, so the text must be writable. A comma at the end gives a pointer to an empty
// string, not null, so a caller looping until null gets a last empty piece.
char *DDS_XMLHelper_separateFirstElementFromCommaSeparatedList(char *text) {
    char *comma = text != nullptr ? std::strchr(text, ',') : nullptr;
    if (comma == nullptr) return nullptr;
    *comma = '\0';
    return comma + 1;
}

char *DDS_XMLHelper_separateFirstElementFromMask(char *text) {
    char *bar = text != nullptr ? std::strchr(text, '|') : nullptr;
    if (bar == nullptr) return nullptr;
    *bar = '\0';
    return bar + 1;
}

const char *DDS_XMLHelper_get_attribute_value(const char **attr_list, const char *name) {
    static const char *const METHOD = "DDS_XMLHelper_get_attribute_value";
    if (attr_list == nullptr || name == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, attr_list == nullptr ? "attr_list" : "name");
        return nullptr;
    }
    return ZUVXMLHelper_getAttribute(attr_list, name);
}

// Returns 0 for a null context, after logging it, so the caller need not test for null first.
int DDS_XMLContext_get_current_line_number(ZUVXMLContext *context) {
    if (context == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_XMLContext_get_current_line_number", DDS_LOG_BAD_PARAMETER_s, "context");
        return 0;
    }
    return ZUVXMLContext_getCurrentLineNumber(context);
}

}  // extern "C"
