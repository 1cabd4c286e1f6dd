// Print formats: plain text, XML and JSON callback families, the
// Windows-1252 look-up tables and the conversion from a print-format
// property.
#include <cstdint>
#include <cstring>

#include "dds_c/dds_c_print_format.h"
#include "qolvcore/osapi.h"
#include "qolvcore/xml_save.h"
#include "runtime/log_private.h"

// Fills DDS_PrintFormat records, tables of callbacks and literal texts with which a printer can
// write the same data as plain text, XML or JSON into a save context. Initialization clears the
// record, lets one fill function install the family of the requested kind, then sets the line
// break and indent text; conversion from a property adjusts the result afterwards. Callbacks
// receive the record as their first argument and read its texts or call its other callbacks, so
// replacing one entry can change what others print. The texts are string literals, so the record
// owns no memory of its own.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

namespace {

using Ctx = ZUVXMLSaveContext;
using Fmt = DDS_PrintFormat;

// Code points of the Windows-1252 octets 0x80-0x9F (undefined ones stand
// for themselves).
constexpr uint16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Octets outside 0x80-0x9F map to themselves: 0x80 gives 0x20AC, while 0xE9 stays 0x00E9.
constexpr uint16_t cp1252(unsigned o) { return (o >= 0x80 && o < 0xA0) ? kCp1252High[o - 0x80] : uint16_t(o); }

// Both tables are built at compile time: 256 fixed-size texts each.
template <size_t N>
struct LookupText {
    char text[256][N];
};
// The mask keeps the low four bits, so callers can pass a shifted value without trimming it.
constexpr char hexDigit(unsigned v) { return "0123456789ABCDEF"[v & 0xF]; }
template <size_t N>
constexpr LookupText<N> makeLookup(const char *prefix, const char *suffix) {
    LookupText<N> t{};
    for (unsigned o = 0; o < 256; ++o) {
        uint16_t cp = cp1252(o);
        size_t k = 0;
        for (const char *p = prefix; *p; ++p) t.text[o][k++] = *p;
        // Shifts of 12, 8, 4 and 0 write four digits with the highest first, so 0x20AC becomes 2,
        // 0, A, C and small values keep their leading zeros.
        for (int s = 12; s >= 0; s -= 4) t.text[o][k++] = hexDigit(cp >> s);
        for (const char *p = suffix; *p; ++p) t.text[o][k++] = *p;
        t.text[o][k] = '\0';
    }
    return t;
}
constexpr LookupText<8> kDefaultLookup = makeLookup<8>("\\u", "");
constexpr LookupText<10> kXmlLookup = makeLookup<10>("&#x", ";");

// The text goes in as an argument and not as the format, so a percent sign in it is printed
// literally.
void out(Ctx *ctx, const char *text) { ZUVXMLSaveContext_freeform(ctx, "%s", text); }
// Goes through the record, so a replaced printIndent takes effect in all families.
void indent(const Fmt *f, Ctx *ctx, DDS_Long n) { f->printIndent(f, ctx, n); }

// One UTF-8 sequence at s (n octets left): its length and code point, or
// 0 when it is not a valid, shortest-form sequence.
size_t utf8Decode(const unsigned char *s, size_t n, uint32_t *cp) {
    unsigned c = s[0];
    size_t len;
    uint32_t v, min;
    // 0xC0 and 0xC1 are left out because they could only start overlong two-octet forms.
    // Continuation octets and leads above 0xF4 match no range and return 0.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        v = c & 0x1F;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        v = c & 0x0F;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        v = c & 0x07;
        min = 0x10000;
    } else
        return 0;
    // Checked before the continuation octets are read, so a sequence cut off at the end of the
    // text is not read past its n octets.
    if (n < len) return 0;
    for (size_t i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        // Each continuation octet adds six bits. For E2 82 AC, v goes from 0x2 to 0x82 to 0x20AC.
        v = (v << 6) | (s[i] & 0x3F);
    }
    // Rejects what the lead octet alone cannot rule out: overlong forms such as E0 80 80, values
    // past the Unicode range such as F4 90 80 80, and surrogates. The output is written on success
    // alone.
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    *cp = v;
    return len;
}

// UTF-8 text: ASCII through the format's character escape, other code
// points through writeCodePoint, invalid octets as U+FFFD.
template <class WriteCodePoint>
void escapeUtf8(const Fmt *f, Ctx *ctx, const char *text, WriteCodePoint writeCodePoint) {
    if (text == nullptr) return;
    const auto *s = reinterpret_cast<const unsigned char *>(text);
    size_t n = std::strlen(text);
    size_t i = 0;
    while (i < n) {
        if (s[i] < 0x80) {
            // Calls the record's entry, not a fixed function, so one loop serves the XML and the
            // JSON escapes.
            f->printEscapedChar(f, ctx, char(s[i]));
            ++i;
            continue;
        }
        uint32_t cp = 0;
        size_t len = utf8Decode(s + i, n - i, &cp);
        if (len == 0) {
            writeCodePoint(0xFFFDu);
            // Advances by a single octet, so decoding can resume at the next one. A text ending in
            // E2 82 yields two replacement characters, and in E2 41 the letter A survives.
            ++i;
        } else {
            writeCodePoint(cp);
            i += len;
        }
    }
}

}  // namespace

extern "C" {

// Lists the sixteen texts of row H; the next macro strings the sixteen rows together, because an
// array of 256 pointers needs its entries spelled out in an initializer.
#define QOLV_L16(T, H)                                                                                           \
    T.text[H * 16 + 0], T.text[H * 16 + 1], T.text[H * 16 + 2], T.text[H * 16 + 3], T.text[H * 16 + 4],          \
        T.text[H * 16 + 5], T.text[H * 16 + 6], T.text[H * 16 + 7], T.text[H * 16 + 8], T.text[H * 16 + 9],      \
        T.text[H * 16 + 10], T.text[H * 16 + 11], T.text[H * 16 + 12], T.text[H * 16 + 13], T.text[H * 16 + 14], \
        T.text[H * 16 + 15]
#define QOLV_L256(T)                                                                                                \
    QOLV_L16(T, 0), QOLV_L16(T, 1), QOLV_L16(T, 2), QOLV_L16(T, 3), QOLV_L16(T, 4), QOLV_L16(T, 5), QOLV_L16(T, 6), \
        QOLV_L16(T, 7), QOLV_L16(T, 8), QOLV_L16(T, 9), QOLV_L16(T, 10), QOLV_L16(T, 11), QOLV_L16(T, 12),          \
        QOLV_L16(T, 13), QOLV_L16(T, 14), QOLV_L16(T, 15)

// Indexed by the unsigned octet value; the entries point into the constant table above and must
// not be freed.
const char *const DDS_PrintFormatDefault_ANSI_UTF_LOOKUP[256] = {QOLV_L256(kDefaultLookup)};
const char *const DDS_PrintFormatXML_ANSI_UTF_LOOKUP[256] = {QOLV_L256(kXmlLookup)};

// ---- shared -----------------------------------------------------------------

void DDS_PrintFormatDefault_printIndent(const DDS_PrintFormat *f, ZUVXMLSaveContext *ctx, DDS_Long count) {
    // The count is a number of indent units, not characters: 2 with the three-space text writes
    // six spaces. Zero or a negative count writes nothing.
    for (DDS_Long i = 0; i < count; ++i) out(ctx, f->indentText);
}

// ---- default text -------------------------------------------------------------

void DDS_PrintFormatDefault_printTopLevelBeginning(const Fmt *, Ctx *, const char *, DDS_Long) {}
void DDS_PrintFormatDefault_printTopLevelEnding(const Fmt *, Ctx *, const char *, DDS_Long) {}
void DDS_PrintFormatDefault_printComplexTypeBeginning(const Fmt *f, Ctx *ctx, const char *name, DDS_Long n) {
    // A nameless complex value gets neither heading nor indent, so its members follow directly.
    if (name == nullptr) return;
    indent(f, ctx, n);
    ZUVXMLSaveContext_freeform(ctx, "%s: %s", name, f->newline);
}
void DDS_PrintFormatDefault_printComplexTypeEnding(const Fmt *, Ctx *, const char *, DDS_Long) {}
void DDS_PrintFormatDefault_printPrimitiveTypeBeginning(const Fmt *f, Ctx *ctx, const char *name, DDS_Long n) {
    indent(f, ctx, n);
    // Leaves the line open for the value; the matching ending supplies the line break. A null name
    // still writes the colon, unlike the complex case above.
    ZUVXMLSaveContext_freeform(ctx, "%s: ", name ? name : "");
}
void DDS_PrintFormatDefault_printPrimitiveTypeEnding(const Fmt *f, Ctx *ctx, const char *, DDS_Long) {
    out(ctx, f->newline);
}
void DDS_PrintFormatDefault_printComplexItemWithNameBeginning(const Fmt *f, Ctx *ctx, const char *name,
                                                              DDS_UnsignedLong i, DDS_Long n) {
    indent(f, ctx, n);
    if (name != nullptr) {
        // Item 3 of a complex element named "point" is headed "[point 3]: ", and without a name
        // "[3]: ".
        ZUVXMLSaveContext_freeform(ctx, "[%s %u]: %s", name, unsigned(i), f->newline);
    } else {
        ZUVXMLSaveContext_freeform(ctx, "[%u]: %s", unsigned(i), f->newline);
    }
}
void DDS_PrintFormatDefault_printComplexItemWithNameEnding(const Fmt *, Ctx *, const char *, DDS_UnsignedLong,
                                                           DDS_Long) {}
void DDS_PrintFormatDefault_printComplexItemBeginning(const Fmt *f, Ctx *ctx, DDS_UnsignedLong i, DDS_Long n) {
    indent(f, ctx, n);
    ZUVXMLSaveContext_freeform(ctx, "[%u]: %s", unsigned(i), f->newline);
}
void DDS_PrintFormatDefault_printComplexItemEnding(const Fmt *, Ctx *, DDS_UnsignedLong, DDS_Long) {}
void DDS_PrintFormatDefault_printPrimitiveItemBeginning(const Fmt *f, Ctx *ctx, DDS_UnsignedLong i, DDS_Long n) {
    indent(f, ctx, n);
    ZUVXMLSaveContext_freeform(ctx, "[%u]: ", unsigned(i));
}
void DDS_PrintFormatDefault_printPrimitiveItemEnding(const Fmt *f, Ctx *ctx, DDS_UnsignedLong, DDS_Long) {
    out(ctx, f->newline);
}
void DDS_PrintFormatDefault_printUnionDiscriminatorBeginning(const Fmt *f, Ctx *ctx, DDS_Long n) {
    indent(f, ctx, n);
    // Like a primitive member under the fixed label "_d"; the ending closes the line.
    out(ctx, "_d: ");
}
void DDS_PrintFormatDefault_printUnionDiscriminatorEnding(const Fmt *f, Ctx *ctx, DDS_Long) { out(ctx, f->newline); }

void DDS_PrintFormatDefault_printEscapedChar(const Fmt *, Ctx *ctx, char c) {
    // char may be signed, so the octet is made unsigned before it is compared and used as a table
    // index; 0x80 would otherwise be negative.
    auto o = static_cast<unsigned char>(c);
    switch (o) {
        case 8: out(ctx, "\\b"); return;
        case 9: out(ctx, "\\t"); return;
        case 10: out(ctx, "\\n"); return;
        case 12: out(ctx, "\\f"); return;
        case 13: out(ctx, "\\r"); return;
        case '"': out(ctx, "\\\""); return;
        case '\\': out(ctx, "\\\\"); return;
        default: break;
    }
    if (o < 0x20 || o >= 0x80) {
        out(ctx, DDS_PrintFormatDefault_ANSI_UTF_LOOKUP[o]);
    } else {
        ZUVXMLSaveContext_freeform(ctx, "%c", c);
    }
}
void DDS_PrintFormatDefault_printEscapedString(const Fmt *, Ctx *ctx, const char *text) {
    // Writes the text unchanged, quotes and UTF-8 octets included; the XML and JSON families
    // install versions that escape.
    if (text != nullptr) out(ctx, text);
}
void DDS_PrintFormatDefault_printEscapedWChar(const Fmt *f, Ctx *ctx, DDS_Wchar c) {
    if (c > 0x7F) {
        ZUVXMLSaveContext_freeform(ctx, "\\u%.4hX", static_cast<unsigned short>(c));
    } else {
        f->printEscapedChar(f, ctx, char(c));
    }
}
void DDS_PrintFormatDefault_printEscapedWString(const Fmt *f, Ctx *ctx, const DDS_Wchar *text,
                                                DDS_UnsignedLong length) {
    // The null test sits in the loop condition, so null text prints nothing whatever the length
    // says. Characters are handled one by one through the record, which lets the XML and JSON
    // families reuse this loop.
    for (DDS_UnsignedLong i = 0; text != nullptr && i < length; ++i) f->printEscapedWChar(f, ctx, text[i]);
}

// ---- XML -------------------------------------------------------------------------

void DDS_PrintFormatXML_printTopLevelBeginning(const Fmt *f, Ctx *ctx, const char *name, DDS_Long n) {
    indent(f, ctx, n);
    ZUVXMLSaveContext_freeform(ctx, "<%s>%s", name ? name : "", f->newline);
}
void DDS_PrintFormatXML_printTopLevelEnding(const Fmt *f, Ctx *ctx, const char *name, DDS_Long n) {
    indent(f, ctx, n);
    ZUVXMLSaveContext_freeform(ctx, "</%s>%s", name ? name : "", f->newline);
}
void DDS_PrintFormatXML_printComplexTypeBeginning(const Fmt *f, Ctx *ctx, const char *name, DDS_Long n) {
    // Without a name no element is opened; the ending applies the same test, which keeps the tags
    // paired.
    if (name != nullptr) DDS_PrintFormatXML_printTopLevelBeginning(f, ctx, name, n);
}
void DDS_PrintFormatXML_printComplexTypeEnding(const Fmt *f, Ctx *ctx, const char *name, DDS_Long n) {
    if (name != nullptr) DDS_PrintFormatXML_printTopLevelEnding(f, ctx, name, n);
}
void DDS_PrintFormatXML_printPrimitiveTypeBeginning(const Fmt *f, Ctx *ctx, const char *name, DDS_Long n) {
    indent(f, ctx, n);
    ZUVXMLSaveContext_freeform(ctx, "<%s>", name ? name : "");
}
void DDS_PrintFormatXML_printPrimitiveTypeEnding(const Fmt *f, Ctx *ctx, const char *name, DDS_Long) {
    // No indent here, because the closing tag follows the value on the same line, as in
    // "<x>5</x>".
    ZUVXMLSaveContext_freeform(ctx, "</%s>%s", name ? name : "", f->newline);
}
void DDS_PrintFormatXML_printComplexItemWithNameBeginning(const Fmt *f, Ctx *ctx, const char *name, DDS_UnsignedLong,
                                                          DDS_Long n) {
    indent(f, ctx, n);
    // The index is not printed. The fallback "item" must match the one in the ending, or the tags
    // would not pair.
    ZUVXMLSaveContext_freeform(ctx, "<%s>%s", name ? name : "item", f->newline);
}
void DDS_PrintFormatXML_printComplexItemWithNameEnding(const Fmt *f, Ctx *ctx, const char *name, DDS_UnsignedLong,
                                                       DDS_Long n) {
    indent(f, ctx, n);
    ZUVXMLSaveContext_freeform(ctx, "</%s>%s", name ? name : "item", f->newline);
}
void DDS_PrintFormatXML_printComplexItemBeginning(const Fmt *f, Ctx *ctx, DDS_UnsignedLong, DDS_Long n) {
    indent(f, ctx, n);
    ZUVXMLSaveContext_freeform(ctx, "<item>%s", f->newline);
}
void DDS_PrintFormatXML_printComplexItemEnding(const Fmt *f, Ctx *ctx, DDS_UnsignedLong, DDS_Long n) {
    indent(f, ctx, n);
    ZUVXMLSaveContext_freeform(ctx, "</item>%s", f->newline);
}
void DDS_PrintFormatXML_printPrimitiveItemBeginning(const Fmt *f, Ctx *ctx, DDS_UnsignedLong, DDS_Long n) {
    indent(f, ctx, n);
    // The value stays on the line of its tag; the ending adds the closing tag and the line break.
    out(ctx, "<item>");
}
void DDS_PrintFormatXML_printPrimitiveItemEnding(const Fmt *f, Ctx *ctx, DDS_UnsignedLong, DDS_Long) {
    ZUVXMLSaveContext_freeform(ctx, "</item>%s", f->newline);
}
void DDS_PrintFormatXML_printUnionDiscriminatorBeginning(const Fmt *f, Ctx *ctx, DDS_Long n) {
    indent(f, ctx, n);
    out(ctx, "<d>");
}
void DDS_PrintFormatXML_printUnionDiscriminatorEnding(const Fmt *f, Ctx *ctx, DDS_Long) {
    ZUVXMLSaveContext_freeform(ctx, "</d>%s", f->newline);
}
// An unset member leaves no trace in XML: these two write nothing and fillXml sets its text to
// empty.
void DDS_PrintFormatXML_printUnsetOptionalMemberBeginning(const Fmt *, Ctx *, const char *, DDS_Long) {}
void DDS_PrintFormatXML_printUnsetOptionalMemberEnding(const Fmt *, Ctx *, const char *, DDS_Long) {}

void DDS_PrintFormatXML_printEscapedChar(const Fmt *, Ctx *ctx, char c) {
    auto o = static_cast<unsigned char>(c);
    switch (o) {
        // The five characters with a predefined XML entity are handled first, since the range test
        // below would let them through as plain ASCII.
        case '"': out(ctx, "&quot;"); return;
        case '&': out(ctx, "&amp;"); return;
        case '\'': out(ctx, "&apos;"); return;
        case '<': out(ctx, "&lt;"); return;
        case '>': out(ctx, "&gt;"); return;
        default: break;
    }
    // Tab and line breaks also fall in this range and become references, so a line feed prints as
    // "&#x000A;" and not as a raw line break.
    if (o < 0x20 || o >= 0x80) {
        out(ctx, DDS_PrintFormatXML_ANSI_UTF_LOOKUP[o]);
    } else {
        ZUVXMLSaveContext_freeform(ctx, "%c", c);
    }
}
void DDS_PrintFormatXML_printEscapedString(const Fmt *f, Ctx *ctx, const char *text) {
    // The precision is a minimum, not a limit: U+00E9 gives "&#x00E9;" and U+1F600 gives
    // "&#x1F600;". XML references hold a whole code point, so no surrogate pair is needed.
    escapeUtf8(f, ctx, text, [ctx](uint32_t cp) { ZUVXMLSaveContext_freeform(ctx, "&#x%.4X;", unsigned(cp)); });
}
void DDS_PrintFormatXML_printEscapedWChar(const Fmt *f, Ctx *ctx, DDS_Wchar c) {
    if (c > 0x7F) {
        ZUVXMLSaveContext_freeform(ctx, "&#x%.4hX;", static_cast<unsigned short>(c));
    } else {
        f->printEscapedChar(f, ctx, char(c));
    }
}
void DDS_PrintFormatXML_printEscapedWString(const Fmt *f, Ctx *ctx, const DDS_Wchar *text, DDS_UnsignedLong length) {
    // The shared loop calls back through f, so an XML record still gets XML references from it.
    DDS_PrintFormatDefault_printEscapedWString(f, ctx, text, length);
}

// ---- JSON ------------------------------------------------------------------------

void DDS_PrintFormatJSON_printTopLevelBeginning(const Fmt *, Ctx *ctx, const char *, DDS_Long) { out(ctx, "{"); }
void DDS_PrintFormatJSON_printTopLevelEnding(const Fmt *f, Ctx *ctx, const char *, DDS_Long) {
    // The break before the brace ends the line of the last member, since JSON members do not write
    // one after themselves.
    ZUVXMLSaveContext_freeform(ctx, "%s}%s", f->newline, f->newline);
}
void DDS_PrintFormatJSON_printTopLevelArrayBeginning(const Fmt *, Ctx *ctx, const char *name, DDS_Long) {
    // With a name this writes a key before the bracket but no enclosing brace; without one, just
    // the bracket.
    if (name != nullptr) ZUVXMLSaveContext_freeform(ctx, "\"%s\":", name);
    out(ctx, "[");
}
void DDS_PrintFormatJSON_printTopLevelArrayEnding(const Fmt *f, Ctx *ctx, const char *, DDS_Long) {
    ZUVXMLSaveContext_freeform(ctx, "%s]%s", f->newline, f->newline);
}
void DDS_PrintFormatJSON_printComplexTypeBeginning(const Fmt *f, Ctx *ctx, const char *name, DDS_Long n) {
    // JSON breaks the line before a member and not after it, so a separator written after the
    // previous value stays on that value's line.
    out(ctx, f->newline);
    indent(f, ctx, n);
    ZUVXMLSaveContext_freeform(ctx, "\"%s\":{", name ? name : "");
}
void DDS_PrintFormatJSON_printComplexTypeEnding(const Fmt *f, Ctx *ctx, const char *, DDS_Long n) {
    out(ctx, f->newline);
    indent(f, ctx, n);
    out(ctx, "}");
}
void DDS_PrintFormatJSON_printPrimitiveTypeBeginning(const Fmt *f, Ctx *ctx, const char *name, DDS_Long n) {
    out(ctx, f->newline);
    indent(f, ctx, n);
    ZUVXMLSaveContext_freeform(ctx, "\"%s\":", name ? name : "");
}
// Writes nothing, so the output stays right behind the value, where a separator can follow.
void DDS_PrintFormatJSON_printPrimitiveTypeEnding(const Fmt *, Ctx *, const char *, DDS_Long) {}
void DDS_PrintFormatJSON_printArrayBeginning(const Fmt *f, Ctx *ctx, const char *name, DDS_Long n) {
    // A nameless array opens at the current position, with no line break, indent or key.
    if (name == nullptr) {
        out(ctx, "[");
        return;
    }
    out(ctx, f->newline);
    indent(f, ctx, n);
    ZUVXMLSaveContext_freeform(ctx, "\"%s\":[", name);
}
void DDS_PrintFormatJSON_printArrayEnding(const Fmt *, Ctx *ctx, const char *, DDS_Long) { out(ctx, "]"); }
// Elements of a JSON array have no key, so both the name and the index are ignored and a bare
// object is opened.
void DDS_PrintFormatJSON_printComplexItemWithNameBeginning(const Fmt *f, Ctx *ctx, const char *, DDS_UnsignedLong,
                                                           DDS_Long n) {
    out(ctx, f->newline);
    indent(f, ctx, n);
    out(ctx, "{");
}
void DDS_PrintFormatJSON_printComplexItemWithNameEnding(const Fmt *f, Ctx *ctx, const char *, DDS_UnsignedLong,
                                                        DDS_Long n) {
    out(ctx, f->newline);
    indent(f, ctx, n);
    out(ctx, "}");
}
void DDS_PrintFormatJSON_printComplexItemBeginning(const Fmt *f, Ctx *ctx, DDS_UnsignedLong i, DDS_Long n) {
    DDS_PrintFormatJSON_printComplexItemWithNameBeginning(f, ctx, nullptr, i, n);
}
void DDS_PrintFormatJSON_printComplexItemEnding(const Fmt *f, Ctx *ctx, DDS_UnsignedLong i, DDS_Long n) {
    DDS_PrintFormatJSON_printComplexItemWithNameEnding(f, ctx, nullptr, i, n);
}
// Primitive items add no line break or indent, and the array ending closes on the same line, so an
// array of numbers stays on one line.
void DDS_PrintFormatJSON_printPrimitiveItemBeginning(const Fmt *, Ctx *, DDS_UnsignedLong, DDS_Long) {}
void DDS_PrintFormatJSON_printPrimitiveItemEnding(const Fmt *, Ctx *, DDS_UnsignedLong, DDS_Long) {}
void DDS_PrintFormatJSON_printArrayItemBeginning(const Fmt *f, Ctx *ctx, DDS_UnsignedLong, DDS_Long n) {
    out(ctx, f->newline);
    indent(f, ctx, n);
    // Unlike a named array, a nested one breaks the line after its bracket too.
    ZUVXMLSaveContext_freeform(ctx, "[%s", f->newline);
}
void DDS_PrintFormatJSON_printArrayItemEnding(const Fmt *f, Ctx *ctx, DDS_UnsignedLong, DDS_Long n) {
    out(ctx, f->newline);
    indent(f, ctx, n);
    out(ctx, "]");
}
void DDS_PrintFormatJSON_printUnionDiscriminatorBeginning(const Fmt *f, Ctx *ctx, DDS_Long n) {
    out(ctx, f->newline);
    indent(f, ctx, n);
    // The discriminator is written as an ordinary member with a fixed key, and its value follows
    // on the same line.
    out(ctx, "\"$discriminator\":");
}
void DDS_PrintFormatJSON_printUnionDiscriminatorEnding(const Fmt *, Ctx *, DDS_Long) {}
void DDS_PrintFormatJSON_printUnsetOptionalMemberBeginning(const Fmt *, Ctx *, const char *, DDS_Long) {}
void DDS_PrintFormatJSON_printUnsetOptionalMemberEnding(const Fmt *, Ctx *, const char *, DDS_Long) {}
void DDS_PrintFormatJSON_printEscapedChar(const Fmt *f, Ctx *ctx, char c) {
    DDS_PrintFormatDefault_printEscapedChar(f, ctx, c);
}
void DDS_PrintFormatJSON_printEscapedString(const Fmt *f, Ctx *ctx, const char *text) {
    escapeUtf8(f, ctx, text, [ctx](uint32_t cp) {
        if (cp > 0xFFFF) {
            uint32_t v = cp - 0x10000;
            ZUVXMLSaveContext_freeform(ctx, "\\u%.4X\\u%.4X", unsigned(0xD800 + (v >> 10)),
                                       unsigned(0xDC00 + (v & 0x3FF)));
        } else {
            ZUVXMLSaveContext_freeform(ctx, "\\u%.4X", unsigned(cp));
        }
    });
}
void DDS_PrintFormatJSON_printEscapedWChar(const Fmt *f, Ctx *ctx, DDS_Wchar c) {
    DDS_PrintFormatDefault_printEscapedWChar(f, ctx, c);
}
void DDS_PrintFormatJSON_printEscapedWString(const Fmt *f, Ctx *ctx, const DDS_Wchar *text, DDS_UnsignedLong length) {
    DDS_PrintFormatDefault_printEscapedWString(f, ctx, text, length);
}

// ---- records -----------------------------------------------------------------------

namespace {

// Fills the callbacks of family F; the JSON-only and XML-only entries are
// passed in.
#define QOLV_PRINT_FORMAT_FAMILY(F)                                                  \
    self->printTopLevelBeginning = F##_printTopLevelBeginning;                       \
    self->printTopLevelEnding = F##_printTopLevelEnding;                             \
    self->printComplexTypeBeginning = F##_printComplexTypeBeginning;                 \
    self->printComplexTypeEnding = F##_printComplexTypeEnding;                       \
    self->printPrimitiveTypeBeginning = F##_printPrimitiveTypeBeginning;             \
    self->printPrimitiveTypeEnding = F##_printPrimitiveTypeEnding;                   \
    self->printComplexItemWithNameBeginning = F##_printComplexItemWithNameBeginning; \
    self->printComplexItemBeginning = F##_printComplexItemBeginning;                 \
    self->printComplexItemWithNameEnding = F##_printComplexItemWithNameEnding;       \
    self->printComplexItemEnding = F##_printComplexItemEnding;                       \
    self->printPrimitiveItemBeginning = F##_printPrimitiveItemBeginning;             \
    self->printPrimitiveItemEnding = F##_printPrimitiveItemEnding;                   \
    self->printUnionDiscriminatorBeginning = F##_printUnionDiscriminatorBeginning;   \
    self->printUnionDiscriminatorEnding = F##_printUnionDiscriminatorEnding;         \
    self->printIndent = DDS_PrintFormatDefault_printIndent;                          \
    self->printEscapedChar = F##_printEscapedChar;                                   \
    self->printEscapedString = F##_printEscapedString;                               \
    self->printEscapedWChar = F##_printEscapedWChar;                                 \
    self->printEscapedWString = F##_printEscapedWString

void fillDefault(DDS_PrintFormat *self) {
    // The macro pastes the family prefix onto the callback names and assigns through a variable
    // that has to be called self. A family missing one of those functions does not compile.
    QOLV_PRINT_FORMAT_FAMILY(DDS_PrintFormatDefault);
    // Plain text has no array syntax of its own, so the array entries reuse the functions for
    // top-level values, complex members and items.
    self->printTopLevelArrayBeginning = DDS_PrintFormatDefault_printTopLevelBeginning;
    self->printTopLevelArrayEnding = DDS_PrintFormatDefault_printTopLevelEnding;
    self->printArrayBeginning = DDS_PrintFormatDefault_printComplexTypeBeginning;
    self->printArrayEnding = DDS_PrintFormatDefault_printComplexTypeEnding;
    self->printArrayItemBeginning = DDS_PrintFormatDefault_printComplexItemBeginning;
    self->printArrayItemEnding = DDS_PrintFormatDefault_printComplexItemEnding;
    // Unset members are laid out like primitive ones, so with the text below between the two calls
    // a line reads "name: NULL".
    self->printUnsetOptionalMemberBeginning = DDS_PrintFormatDefault_printPrimitiveTypeBeginning;
    self->printUnsetOptionalMemberEnding = DDS_PrintFormatDefault_printPrimitiveTypeEnding;
    self->longDoubleBeginning = "<";
    self->longDoubleEnding = ">";
    self->charBeginning = "'";
    self->charEnding = "'";
    self->stringBeginning = "\"";
    self->stringEnding = "\"";
    self->enumBeginning = "";
    self->enumEnding = "";
    self->unsetOptionalMemberText = "NULL";
    self->nanText = "nan";
    self->infinityText = "inf";
    self->memberSeparator = "";
    self->printTopLevelElement = DDS_BOOLEAN_FALSE;
    self->unionDiscriminatorMode = 0;
}

void fillXml(DDS_PrintFormat *self) {
    QOLV_PRINT_FORMAT_FAMILY(DDS_PrintFormatXML);
    // Arrays use the same elements as structures, so the closing function must come from the same
    // pair as the opening one.
    self->printTopLevelArrayBeginning = DDS_PrintFormatXML_printTopLevelBeginning;
    self->printTopLevelArrayEnding = DDS_PrintFormatXML_printTopLevelEnding;
    self->printArrayBeginning = DDS_PrintFormatXML_printComplexTypeBeginning;
    self->printArrayEnding = DDS_PrintFormatXML_printComplexTypeEnding;
    self->printArrayItemBeginning = DDS_PrintFormatXML_printComplexItemBeginning;
    self->printArrayItemEnding = DDS_PrintFormatXML_printComplexItemEnding;
    self->printUnsetOptionalMemberBeginning = DDS_PrintFormatXML_printUnsetOptionalMemberBeginning;
    self->printUnsetOptionalMemberEnding = DDS_PrintFormatXML_printUnsetOptionalMemberEnding;
    self->longDoubleBeginning = "0x";
    self->longDoubleEnding = "";
    self->charBeginning = "";
    self->charEnding = "";
    self->stringBeginning = "";
    self->stringEnding = "";
    self->enumBeginning = "";
    self->enumEnding = "";
    self->unsetOptionalMemberText = "";
    self->nanText = "nan";
    self->infinityText = "inf";
    self->memberSeparator = "";
    self->printTopLevelElement = DDS_BOOLEAN_TRUE;
    self->unionDiscriminatorMode = 2;
}

void fillJson(DDS_PrintFormat *self) {
    QOLV_PRINT_FORMAT_FAMILY(DDS_PrintFormatJSON);
    // JSON needs array functions of its own because arrays take brackets where objects take
    // braces.
    self->printTopLevelArrayBeginning = DDS_PrintFormatJSON_printTopLevelArrayBeginning;
    self->printTopLevelArrayEnding = DDS_PrintFormatJSON_printTopLevelArrayEnding;
    self->printArrayBeginning = DDS_PrintFormatJSON_printArrayBeginning;
    self->printArrayEnding = DDS_PrintFormatJSON_printArrayEnding;
    self->printArrayItemBeginning = DDS_PrintFormatJSON_printArrayItemBeginning;
    self->printArrayItemEnding = DDS_PrintFormatJSON_printArrayItemEnding;
    self->printUnsetOptionalMemberBeginning = DDS_PrintFormatJSON_printUnsetOptionalMemberBeginning;
    self->printUnsetOptionalMemberEnding = DDS_PrintFormatJSON_printUnsetOptionalMemberEnding;
    // Replaces three entries the macro has just set. The JSON versions merely forward to these
    // functions, so the output is the same with one call less.
    self->printEscapedChar = DDS_PrintFormatDefault_printEscapedChar;
    self->printEscapedWChar = DDS_PrintFormatDefault_printEscapedWChar;
    self->printEscapedWString = DDS_PrintFormatDefault_printEscapedWString;
    // JSON has no hexadecimal numbers, so the long double text is wrapped in quotes to form a
    // string.
    self->longDoubleBeginning = "\"0x";
    self->longDoubleEnding = "\"";
    self->charBeginning = "\"";
    self->charEnding = "\"";
    self->stringBeginning = "\"";
    self->stringEnding = "\"";
    self->enumBeginning = "\"";
    self->enumEnding = "\"";
    self->unsetOptionalMemberText = "";
    // JSON has no literals for NaN or infinity either, which is why the quotes are part of these
    // texts.
    self->nanText = "\"NaN\"";
    self->infinityText = "\"Infinity\"";
    // The one family with a non-empty separator; the callbacks here do not write it, so the code
    // that walks the members has to.
    self->memberSeparator = ",";
    self->printTopLevelElement = DDS_BOOLEAN_TRUE;
    self->unionDiscriminatorMode = 0;
}

// The cast turns a negative value into a large one, so a single comparison rejects both ends.
bool kindValid(DDS_PrintFormatKind kind) { return unsigned(kind) <= DDS_PRINT_FORMAT_KIND_JSON; }

}  // namespace

DDS_ReturnCode_t DDS_PrintFormat_initialize(DDS_PrintFormat *self, DDS_PrintFormatKind kind) {
    const char *const METHOD_NAME = "DDS_PrintFormat_initialize";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Clears the record before the kind is checked. After a bad kind its pointers are therefore
    // null and DDS_PrintFormat_is_valid reports false, but whatever it held before is lost.
    std::memset(self, 0, sizeof *self);
    self->indent = 3;
    self->topLevelIndent = 0;
    self->enumeratorsByName = DDS_BOOLEAN_TRUE;
    if (!kindValid(kind)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "formatKind");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    switch (kind) {
        case DDS_PRINT_FORMAT_KIND_XML: fillXml(self); break;
        case DDS_PRINT_FORMAT_KIND_JSON: fillJson(self); break;
        default: fillDefault(self); break;
    }
    // Set after the fill because the fill functions leave them alone; they are the same for the
    // three kinds.
    self->newline = "\n";
    self->indentText = "   ";
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_PrintFormat_finalize(DDS_PrintFormat *self, DDS_PrintFormatKind kind) {
    const char *const METHOD_NAME = "DDS_PrintFormat_finalize";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!kindValid(kind)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "formatKind");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Checks its arguments and leaves the record as it was, since the record refers to functions
    // and literals and has nothing to release.
    return DDS_RETCODE_OK;
}

DDS_PrintFormat *DDS_PrintFormat_new(DDS_PrintFormatKind kind) {
    const char *const METHOD_NAME = "DDS_PrintFormat_new";
    DDS_PrintFormat *self = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(reinterpret_cast<void **>(&self), sizeof *self, -1, 0, 0, METHOD_NAME,
                                               ZUV_OSAPI_HEAP_KIND_STRUCTURE, "struct DDS_PrintFormat")) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d, int(sizeof *self));
        return nullptr;
    }
    if (DDS_PrintFormat_initialize(self, kind) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "DDS_PrintFormat object");
        // The block is freed before returning null, so a caller gets either an initialized record
        // or nothing to clean up.
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    return self;
}

void DDS_PrintFormat_delete(DDS_PrintFormat *self, DDS_PrintFormatKind kind) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_PrintFormat_delete", DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    (void)DDS_PrintFormat_finalize(self, kind);
    // The result of finalize is ignored on purpose: with an invalid kind it logs an error, and the
    // memory is still released.
    ZUVOsapiHeap_freeStructure(self);
}

DDS_Boolean DDS_PrintFormat_is_valid(const DDS_PrintFormat *self) {
    if (self == nullptr) return DDS_BOOLEAN_FALSE;
    // Every field from printTopLevelBeginning through indentText is a
    // pointer; the record lays them out contiguously.
    const auto *first = reinterpret_cast<const char *>(&self->printTopLevelBeginning);
    // The end lies just past indentText, so that field is checked too. Pointer fields added inside
    // the range are covered without a change here; a field of another type inside it would break
    // the walk.
    const auto *end = reinterpret_cast<const char *>(&self->indentText) + sizeof self->indentText;
    for (const char *p = first; p < end; p += sizeof(void *)) {
        void *field;
        // Copies the bytes into a local pointer, because the fields have different function and
        // text pointer types and should not be read through a void pointer lvalue.
        std::memcpy(&field, p, sizeof field);
        if (field == nullptr) return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_ReturnCode_t DDS_PrintFormatProperty_to_print_format(const DDS_PrintFormatProperty *property,
                                                         DDS_PrintFormat *format) {
    const char *const METHOD_NAME = "DDS_PrintFormatProperty_to_print_format";
    if (property == nullptr || format == nullptr) {
        // When both arguments are null, the log names the property.
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, property ? "format" : "property");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (DDS_PrintFormat_initialize(format, property->kind) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_INITIALIZE_FAILURE_s, "printFormat");
        // A bad kind in the property reaches the caller as a general error, not as the bad
        // parameter code that initialize returned.
        return DDS_RETCODE_ERROR;
    }
    // The property asks for numbers while the record stores names, so the flag is inverted. These
    // assignments come after initialize because it sets its own defaults for the same fields.
    format->enumeratorsByName = property->enumerators_as_numbers ? DDS_BOOLEAN_FALSE : DDS_BOOLEAN_TRUE;
    format->printTopLevelElement = property->print_top_level_element ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    // Replaces the 3 that initialize sets, so records made from a property start with a different
    // indent than those made directly.
    format->indent = 1;
    format->topLevelIndent = 0;
    if (!property->indent_and_newlines) {
        // Empty strings, not null: the callbacks pass these to %s, and DDS_PrintFormat_is_valid
        // would reject a null. With both empty, the callbacks' output runs together on one line.
        format->newline = "";
        format->indentText = "";
        format->indent = 0;
    }
    return DDS_RETCODE_OK;
}

}  // extern "C"
