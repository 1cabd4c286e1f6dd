// Member printers: one line of plain text per value.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "qolvcore/cdr_print.h"
#include "qolvcore/log.h"

namespace {

// Writes values as indented text through the log's print call. A scalar printer chooses the stored
// type, the type passed to the formatter and the format; printValue then loads and formats the
// value, and printLine adds indent and name. The array printers write a heading and call a
// supplied element printer one level deeper, using names such as [3]. A null value is shown as
// NULL and is not read.
int indentWidth(uint32_t indent) {
    // Far deeper than any real nesting; keeps the width an int.
    constexpr uint32_t kMaxLevels = 1000;
    return static_cast<int>((indent < kMaxLevels ? indent : kMaxLevels) * ZUV_CDR_PRINT_INDENT_WIDTH);
}

// Prints "<indent>name: value\n" (or "<indent>value\n" without a name);
// valueText is already formatted.
void printLine(const char *method, const char *name, uint32_t indent, const char *valueText) {
    if (name != nullptr) {
        // "%*s" pads an empty string to the given width, which yields the indent without a buffer;
        // the width argument has to be an int.
        ZUVLogParamString_printWithParams(0, 0, 0, __FILE__, __LINE__, method, "%*s%s: %s\n", indentWidth(indent), "",
                                          name, valueText);
    } else {
        ZUVLogParamString_printWithParams(0, 0, 0, __FILE__, __LINE__, method, "%*s%s\n", indentWidth(indent), "",
                                          valueText);
    }
}

template <typename T>
T load(const void *value) {
    // Copying the bytes avoids any demand on the alignment or declared type of the memory behind
    // value.
    T v;
    std::memcpy(&v, value, sizeof v);
    return v;
}

// Formats the value read as T with fmt, or "NULL".
template <typename T, typename Arg = T>
void printValue(const char *method, const void *value, const char *name, uint32_t indent, const char *fmt) {
    // Roomy enough for the formats used here; the longest result is a double such as
    // -1.7976931348623157e+308, at 24 characters.
    char text[64];
    if (value == nullptr) {
        std::snprintf(text, sizeof text, "NULL");
    } else {
        // fmt is not a literal at this point, so Arg must match its conversion by hand: int for %d
        // with a 16-bit value, double for %g with a float.
        std::snprintf(text, sizeof text, fmt, static_cast<Arg>(load<T>(value)));
    }
    printLine(method, name, indent, text);
}

}  // namespace

extern "C" {

// Writes no line end, so the caller can continue on the same line.
void ZUVCdrType_printIndent(uint32_t indent) {
    if (indent == 0) return;
    ZUVLogParamString_printWithParams(0, 0, 0, __FILE__, __LINE__, "ZUVCdrType_printIndent", "%*s", indentWidth(indent),
                                      "");
}

ZUVBoolean ZUVCdrType_printPreamble(const void *record, const char *description, uint32_t indent) {
    static const char *const method = "ZUVCdrType_printPreamble";
    ZUVCdrType_printIndent(indent);
    if (description != nullptr) {
        ZUVLogParamString_printWithParams(0, 0, 0, __FILE__, __LINE__, method, "%s:\n", description);
    } else {
        ZUVLogParamString_printWithParams(0, 0, 0, __FILE__, __LINE__, method, "\n");
    }
    // The heading is already out by now, so a null record still leaves a trace. The false result
    // tells the caller that there are no members to print.
    if (record == nullptr) {
        ZUVLogParamString_printWithParams(0, 0, 0, __FILE__, __LINE__, method, "NULL\n");
        return ZUV_FALSE;
    }
    return ZUV_TRUE;
}

void ZUVCdrType_printShort(const void *value, const char *name, uint32_t indent) {
    printValue<int16_t, int>("ZUVCdrType_printShort", value, name, indent, "%d");
}

void ZUVCdrType_printUnsignedShort(const void *value, const char *name, uint32_t indent) {
    printValue<uint16_t, unsigned>("ZUVCdrType_printUnsignedShort", value, name, indent, "%u");
}

void ZUVCdrType_printLong(const void *value, const char *name, uint32_t indent) {
    printValue<int32_t>("ZUVCdrType_printLong", value, name, indent, "%" PRId32);
}

void ZUVCdrType_printUnsignedLong(const void *value, const char *name, uint32_t indent) {
    printValue<uint32_t>("ZUVCdrType_printUnsignedLong", value, name, indent, "%" PRIu32);
}

void ZUVCdrType_printLongLong(const void *value, const char *name, uint32_t indent) {
    printValue<int64_t>("ZUVCdrType_printLongLong", value, name, indent, "%" PRId64);
}

void ZUVCdrType_printUnsignedLongLong(const void *value, const char *name, uint32_t indent) {
    printValue<uint64_t>("ZUVCdrType_printUnsignedLongLong", value, name, indent, "%" PRIu64);
}

void ZUVCdrType_printOctet(const void *value, const char *name, uint32_t indent) {
    // Two digits at least: 5 prints as 0x05.
    printValue<uint8_t, unsigned>("ZUVCdrType_printOctet", value, name, indent, "0x%02x");
}

void ZUVCdrType_printBoolean(const void *value, const char *name, uint32_t indent) {
    // Read as a byte, not as bool, because a bool holding something other than 0 or 1 is
    // undefined; here 2 simply prints as true.
    const char *text = value == nullptr ? "NULL" : (load<uint8_t>(value) != 0 ? "true" : "false");
    printLine("ZUVCdrType_printBoolean", name, indent, text);
}

void ZUVCdrType_printChar(const void *value, const char *name, uint32_t indent) {
    printValue<char, int>("ZUVCdrType_printChar", value, name, indent, "%c");
}

void ZUVCdrType_printFloat(const void *value, const char *name, uint32_t indent) {
    // Nine significant digits are enough to get the same float back from the text; a double needs
    // the 17 used below.
    printValue<float, double>("ZUVCdrType_printFloat", value, name, indent, "%.9g");
}

void ZUVCdrType_printDouble(const void *value, const char *name, uint32_t indent) {
    printValue<double>("ZUVCdrType_printDouble", value, name, indent, "%.17g");
}

void ZUVCdrType_printString(const char *str, const char *name, uint32_t indent) {
    if (str == nullptr) {
        printLine("ZUVCdrType_printString", name, indent, "NULL");
        return;
    }
    std::string text;
    // Two more than the text, for the quotes.
    text.reserve(std::strlen(str) + 2);
    text += '"';
    text += str;
    text += '"';
    printLine("ZUVCdrType_printString", name, indent, text.c_str());
}

void ZUVCdrType_printWstring(const uint16_t *str, const char *name, uint32_t indent) {
    if (str == nullptr) {
        printLine("ZUVCdrType_printWstring", name, indent, "NULL");
        return;
    }
    std::string text = "\"";
    for (const uint16_t *p = str; *p != 0; ++p) {
        if (*p >= 0x20 && *p < 0x7f) {
            text += static_cast<char>(*p);
        } else {
            // A backslash, the u, four hex digits and the terminator take 7 bytes.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(*p));
            text += escape;
        }
    }
    text += '"';
    printLine("ZUVCdrType_printWstring", name, indent, text.c_str());
}

void ZUVCdrType_printArray(const void *array, uint32_t count, uint32_t elementSize,
                           ZUVCdrTypePrintFunction printElement, const char *name, uint32_t indent) {
    // A missing element printer is treated like a missing array, so no heading is written without
    // its elements.
    if (array == nullptr || printElement == nullptr) {
        printLine("ZUVCdrType_printArray", name, indent, "NULL");
        return;
    }
    ZUVLogParamString_printWithParams(0, 0, 0, __FILE__, __LINE__, "ZUVCdrType_printArray", "%*s%s:\n",
                                      indentWidth(indent), "", name != nullptr ? name : "");
    const auto *bytes = static_cast<const unsigned char *>(array);
    // The largest index, [4294967295], takes 12 characters and a terminator. The buffer is reused
    // for the next element, so printElement must not keep the pointer.
    char elementName[16];
    for (uint32_t i = 0; i < count; ++i) {
        std::snprintf(elementName, sizeof elementName, "[%" PRIu32 "]", i);
        // elementSize is the distance in bytes between elements. The index is widened first, so
        // that the product is not cut to 32 bits in a large array.
        printElement(bytes + static_cast<size_t>(i) * elementSize, elementName, indent + 1);
    }
}

void ZUVCdrType_printPointerArray(const void *const *array, uint32_t count, ZUVCdrTypePrintFunction printElement,
                                  const char *name, uint32_t indent) {
    if (array == nullptr || printElement == nullptr) {
        printLine("ZUVCdrType_printPointerArray", name, indent, "NULL");
        return;
    }
    ZUVLogParamString_printWithParams(0, 0, 0, __FILE__, __LINE__, "ZUVCdrType_printPointerArray", "%*s%s:\n",
                                      indentWidth(indent), "", name != nullptr ? name : "");
    char elementName[16];
    for (uint32_t i = 0; i < count; ++i) {
        std::snprintf(elementName, sizeof elementName, "[%" PRIu32 "]", i);
        // Here an element is reached through its own pointer. A null one gets a NULL line under
        // its index and does not reach printElement.
        if (array[i] == nullptr) {
            printLine("ZUVCdrType_printPointerArray", elementName, indent + 1, "NULL");
        } else {
            printElement(array[i], elementName, indent + 1);
        }
    }
}

}  // extern "C"
