// Reading the texts of the logger's XML element: level names and numbers,
// thread-setting names, masks and numbers in decimal, hexadecimal (0x)
// or octal (leading 0), each kept within 32 bits.
#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "xml/xml_values.h"

namespace zuv::dl::xml {

// Shared by the reader and by the saving code, so a name added here works in both directions. The
// levels lie 100 apart, and numbers in between are still accepted as plain integers.
const LevelName kLevelNames[9] = {{"SILENT", 0},   {"FATAL", 100}, {"SEVERE", 200}, {"ERROR", 300}, {"WARNING", 400},
                                  {"NOTICE", 500}, {"INFO", 600},  {"DEBUG", 700},  {"TRACE", 800}};

namespace {

constexpr const char *kIntegerExpected = "integer expected in XML text";
constexpr const char *kOutOfBounds = "integer out of bounds in XML text";
constexpr const char *kPositiveExpected = "positive integer expected";
// Includes the terminating zero, so the longest mask text accepted is 2047 characters.
constexpr size_t kMaskTextMax = 2048;

// Spellings of one value, matched ignoring case.
struct Spellings {
    // Wide enough for both uses, mask bits and rotation kinds; the caller casts it to the type it
    // needs.
    long long value;
    const char *names[3];
};

// The default entry has the value 0 and so adds nothing when combined: "MASK_DEFAULT | STDIO"
// gives 0x2.
const Spellings kMaskNames[] = {
    {0x0, {"MASK_DEFAULT", "DDS_THREAD_SETTINGS_KIND_MASK_DEFAULT", "THREAD_SETTINGS_KIND_MASK_DEFAULT"}},
    {0x1, {"FLOATING_POINT", "DDS_THREAD_SETTINGS_FLOATING_POINT", "THREAD_SETTINGS_FLOATING_POINT"}},
    {0x2, {"STDIO", "DDS_THREAD_SETTINGS_STDIO", "THREAD_SETTINGS_STDIO"}},
    {0x8, {"REALTIME_PRIORITY", "DDS_THREAD_SETTINGS_REALTIME_PRIORITY", "THREAD_SETTINGS_REALTIME_PRIORITY"}},
    {0x10, {"PRIORITY_ENFORCE", "DDS_THREAD_SETTINGS_PRIORITY_ENFORCE", "THREAD_SETTINGS_PRIORITY_ENFORCE"}},
};

// Every name here gives the same default priority, including the high and low ones. A particular
// priority has to be written as a number.
const char *const kDefaultPriorityNames[] = {"DDS_THREAD_PRIORITY_DEFAULT",
                                             "THREAD_PRIORITY_DEFAULT",
                                             "DDS_THREAD_PRIORITY_HIGH",
                                             "THREAD_PRIORITY_HIGH",
                                             "MAX_PRIORITY",
                                             "DDS_THREAD_PRIORITY_ABOVE_NORMAL",
                                             "THREAD_PRIORITY_ABOVE_NORMAL",
                                             "DDS_THREAD_PRIORITY_NORMAL",
                                             "THREAD_PRIORITY_NORMAL",
                                             "NORM_PRIORITY",
                                             "DDS_THREAD_PRIORITY_BELOW_NORMAL",
                                             "THREAD_PRIORITY_BELOW_NORMAL",
                                             "DDS_THREAD_PRIORITY_LOW",
                                             "THREAD_PRIORITY_LOW",
                                             "MIN_PRIORITY"};

const Spellings kRotationNames[] = {
    {DDS_THREAD_SETTINGS_CPU_NO_ROTATION,
     {"CPU_NO_ROTATION", "DDS_THREAD_SETTINGS_CPU_NO_ROTATION", "THREAD_SETTINGS_CPU_NO_ROTATION"}},
    {DDS_THREAD_SETTINGS_CPU_RR_ROTATION,
     {"CPU_RR_ROTATION", "DDS_THREAD_SETTINGS_CPU_RR_ROTATION", "THREAD_SETTINGS_CPU_RR_ROTATION"}},
};

// The text must not be null, since strcasecmp reads it at once.
bool spelled(const Spellings &s, const char *text) {
    for (const char *name : s.names) {
        if (strcasecmp(name, text) == 0) return true;
    }
    return false;
}

template <size_t N>
const Spellings *findSpelling(const Spellings (&table)[N], const char *text) {
    for (const Spellings &s : table) {
        if (spelled(s, text)) return &s;
    }
    return nullptr;
}

// Keeps malformed text and numbers that are too large apart, so that each can have its own
// message.
enum class Number { Ok, NotANumber, OutOfBounds };

// The whole text as a 32-bit integer in the base (0: by its prefix).
Number toLong(const char *text, int base, DDS_Long *value) {
    if (text == nullptr || *text == '\0') return Number::NotANumber;
    char *end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise look like a failure of this call.
    errno = 0;
    const long long n = std::strtoll(text, &end, base);
    // The number must use up the whole text: "12abc" and "12 " are both refused, although strtoll
    // itself skips leading blanks.
    if (end == text || *end != '\0') return Number::NotANumber;
    // The value is parsed in 64 bits and then compared with the int limits, so 3000000000 is
    // caught here and not cut short by the cast. The output is written only on success.
    if (errno == ERANGE || n < INT_MIN || n > INT_MAX) return Number::OutOfBounds;
    *value = DDS_Long(n);
    return Number::Ok;
}

// A count or size: an integer at least minimum, in any base.
bool readNonNegative(const ParseSite &site, const char *text, DDS_Long minimum, const char *operation,
                     DDS_Long *value) {
    DDS_Long n = 0;
    // Base 0 lets the prefix decide: "10" is 10, "0x10" is 16 and "010" is 8.
    switch (toLong(text, 0, &n)) {
        case Number::NotANumber: reportParseError(site, kIntegerExpected, operation); return false;
        case Number::OutOfBounds: reportParseError(site, kOutOfBounds, operation); return false;
        case Number::Ok: break;
    }
    // The minimum is 0 for CPU numbers and stack sizes and 1 for the queue size. On any failure
    // the caller's value is left as it was.
    if (n < minimum) {
        reportParseError(site, kPositiveExpected, operation);
        return false;
    }
    *value = n;
    return true;
}

}  // namespace

// Passes the message, the operation and the current line to the object's callback, if there is
// one. The context is marked as failed even without a callback, so the error is not lost.
void reportParseError(const ParseSite &site, const char *message, const char *operation) {
    if (site.object != nullptr && site.object->listener.onParseError != nullptr) {
        site.object->listener.onParseError(message, operation, DDS_XMLContext_get_current_line_number(site.context));
    }
    if (site.context != nullptr) site.context->error = 1;
}

// Tries the names first and then a decimal number. On failure the level is -1, which no valid text
// can give, because negative numbers are refused.
bool readFilterLevel(const ParseSite &site, const char *text, DDS_Long *level) {
    static const char *const kSelf = "ZUV_DL_XMLConfig_getFilterLevelFromString";
    *level = -1;
    if (text == nullptr || *text == '\0') {
        reportParseError(site, "null string found for filter level", kSelf);
        return false;
    }
    for (const LevelName &name : kLevelNames) {
        // Unlike the thread names, level names must match in case: "ERROR" gives 300, but "error"
        // goes on to the number step and is refused there.
        if (std::strcmp(name.name, text) == 0) {
            *level = name.level;
            return true;
        }
    }
    DDS_Long n = 0;
    // Base 10 is fixed here, so "0100" is 100 and not octal, and "0x64" is not a number.
    switch (toLong(text, 10, &n)) {
        case Number::NotANumber: reportParseError(site, kIntegerExpected, kSelf); return false;
        case Number::OutOfBounds: reportParseError(site, kOutOfBounds, kSelf); return false;
        case Number::Ok: break;
    }
    if (n < 0) {
        reportParseError(site, "negative integer not allowed for filter level", kSelf);
        return false;
    }
    *level = n;
    return true;
}

// Combines the listed names into one mask. Missing or blank text is valid and gives 0; a name
// outside the table makes the whole read fail.
bool readThreadMask(const ParseSite &site, const char *text, DDS_ThreadSettingsKindMask *mask) {
    static const char *const kSelf = "ZUV_DL_XMLConfig_getThreadSettingsKindMask";
    *mask = 0;
    if (text == nullptr) return true;
    // This check must stay ahead of strcpy, as it is what guarantees that the text and its
    // terminator fit the buffer.
    if (std::strlen(text) >= kMaskTextMax) {
        reportParseError(site, "thread settings kind too long", kSelf);
        return false;
    }
    // A private copy is needed because splitting writes zeros into the text and the parser's text
    // is const.
    char copy[kMaskTextMax];
    std::strcpy(copy, text);
    if (*ZUVXMLHelper_strTrim(copy) == '\0') return true;
    for (char *item = copy; item != nullptr;) {
        // The rest is split off before the item is trimmed and looked up. For "STDIO |
        // PRIORITY_ENFORCE" the first pass adds 0x2 and the second 0x10, giving 0x12; then rest is
        // null and the loop ends.
        char *rest = ZUV_DL_XMLConfig_separateFirstElementFromMask(item);
        const Spellings *name = findSpelling(kMaskNames, ZUVXMLHelper_strTrim(item));
        if (name == nullptr) {
            reportParseError(site, "illegal value on thread mask XML tag", kSelf);
            return false;
        }
        *mask |= DDS_ThreadSettingsKindMask(name->value);
        item = rest;
    }
    return true;
}

// Accepts a name in any case or a decimal number, which may be negative. If neither fits, the
// default priority is stored and an error reported, so the output is set in every case.
bool readThreadPriority(const ParseSite &site, const char *text, DDS_Long *priority) {
    for (const char *name : kDefaultPriorityNames) {
        if (text != nullptr && strcasecmp(name, text) == 0) {
            *priority = DDS_THREAD_SETTINGS_PRIORITY_DEFAULT;
            return true;
        }
    }
    if (toLong(text, 10, priority) == Number::Ok) return true;
    *priority = DDS_THREAD_SETTINGS_PRIORITY_DEFAULT;
    reportParseError(site, kIntegerExpected, "ZUV_DL_XMLConfig_getThreadPriority");
    return false;
}

// The default size is reachable only through its names, which store -1. The text "-1" is refused,
// because numbers must be at least 0.
bool readStackSize(const ParseSite &site, const char *text, DDS_Long *size) {
    if (text != nullptr && (strcasecmp(text, "DDS_THREAD_STACK_SIZE_DEFAULT") == 0 ||
                            strcasecmp(text, "THREAD_STACK_SIZE_DEFAULT") == 0)) {
        *size = -1;
        return true;
    }
    return readNonNegative(site, text, 0, "ZUV_DL_XMLConfig_getThreadStackSize", size);
}

bool appendCpu(const ParseSite &site, const char *text, DDS_LongSeq *cpus) {
    static const char *const kSelf = "ZUV_DL_XMLConfig_addElementToCpuList";
    const DDS_Long length = DDS_LongSeq_get_length(cpus);
    DDS_Long cpu = 0;
    // The number is read before the sequence grows, so a bad text leaves the list as it was.
    if (!readNonNegative(site, text, 0, kSelf, &cpu)) return false;
    // The old length is the index of the new last element: with two CPUs in the list, the length
    // becomes 3 and the number goes to index 2. Repeated numbers are kept.
    if (!DDS_LongSeq_ensure_length(cpus, length + 1, length + 1)) {
        reportParseError(site, "failed to ensure sequence length", kSelf);
        return false;
    }
    *DDS_LongSeq_get_reference(cpus, length) = cpu;
    return true;
}

// Only the names are accepted, in any case, and no numbers. Null or unknown text is reported and
// leaves the rotation unchanged.
bool readCpuRotation(const ParseSite &site, const char *text, DDS_ThreadSettingsCpuRotationKind *rotation) {
    const Spellings *name = text != nullptr ? findSpelling(kRotationNames, text) : nullptr;
    if (name == nullptr) {
        reportParseError(site, "error getting cpu_rotation", "ZUV_DL_XMLConfig_getCpuRotation");
        return false;
    }
    *rotation = DDS_ThreadSettingsCpuRotationKind(name->value);
    return true;
}

bool readQueueSize(const ParseSite &site, const char *text, DDS_Long *size) {
    *size = -1;
    // The minimum of 1 refuses a queue of size 0. The helper writes only on success, so a failure
    // leaves the -1 set above for the caller to see.
    return readNonNegative(site, text, 1, "ZUV_DL_XMLConfig_getQueueSize", size);
}

}  // namespace zuv::dl::xml
