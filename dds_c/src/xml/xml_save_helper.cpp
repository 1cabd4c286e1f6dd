// Writers of the XML form of configuration records.
#include "xml/xml_save_helper.h"

#include <cinttypes>
#include <cstdarg>
#include <cstring>
#include <string>

#include "dds_c/dds_c_string.h"

namespace {

// A leaf: indented opening tag, the value, closing tag and line break.
void saveLeaf(const char *name, ZUVXMLSaveContext *ctx, const char *format, ...) __attribute__((format(printf, 3, 4)));

// The value is formatted without escaping, so callers pass numbers, pointers or the fixed words
// "true" and "false"; free text goes through writeEscaped instead. Format "%d" with 5 and the name
// "depth" gives <depth>5</depth>.
void saveLeaf(const char *name, ZUVXMLSaveContext *ctx, const char *format, ...) {
    DDS_XMLHelper_save_tag(name, DDS_XML_TAG_LEAF_OPEN, ctx);
    va_list ap;
    va_start(ap, format);
    ZUVXMLSaveContext_freeform_v(ctx, format, ap);
    va_end(ap);
    DDS_XMLHelper_save_tag(name, DDS_XML_TAG_LEAF_CLOSE, ctx);
}

// Writes the body between the comment lines when comment is set.
template <typename Body>
void withComment(DDS_Boolean comment, ZUVXMLSaveContext *ctx, Body body) {
    // Callers compare with the base before coming here, so an unchanged value does not leave an
    // empty comment behind.
    if (comment) DDS_XMLHelper_save_comment_open(ctx);
    body();
    if (comment) DDS_XMLHelper_save_comment_close(ctx);
}

// A null base equals nothing, so the value is then written whatever it is.
template <typename T>
bool equalsBase(T value, const T *base) {
    return base != nullptr && *base == value;
}

// Null means that the character can be written as it is. Both escaping routines below depend on
// this.
const char *escapeOf(char c) {
    switch (c) {
        case '"': return "&quot;";
        case '&': return "&amp;";
        case '\'': return "&apos;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        default: return nullptr;
    }
}

// Must list exactly the characters for which escapeOf returns text. An extra one here would hand a
// null string to "%s" in writeEscaped, and a missing one would be written unescaped.
constexpr const char *kSpecialCharacters = "\"&'<>";

// Writes text with the five XML special characters escaped, in runs.
void writeEscaped(const char *text, ZUVXMLSaveContext *ctx) {
    const char *p = text;
    while (*p != '\0') {
        // For "a<b" the first pass finds a run of 1, writes "a" and then "&lt;"; the second writes
        // "b" and stops at the terminator.
        size_t run = std::strcspn(p, kSpecialCharacters);
        if (run > 0) {
            // The text is passed as an argument and not as the format, so a percent sign in it
            // stays literal. The precision of "%.*s" has to be an int, hence the cast.
            ZUVXMLSaveContext_freeform(ctx, "%.*s", static_cast<int>(run), p);
            p += run;
        }
        // The run may have ended at the terminator, which must be neither escaped nor stepped
        // over.
        if (*p != '\0') {
            ZUVXMLSaveContext_freeform(ctx, "%s", escapeOf(*p));
            ++p;
        }
    }
}

// Collects the result in a string because the annotation writer has to pass the whole value
// through its format in one call.
void appendEscaped(std::string &out, const char *text) {
    for (const char *p = text; *p != '\0'; ++p) {
        const char *escape = escapeOf(*p);
        if (escape != nullptr) {
            out += escape;
        } else {
            out += *p;
        }
    }
}

// A leaf of octets in decimal separated by ",".  A lone octet is written
// in hexadecimal ("0x05"): a bare number of two or three characters is
// read back as hexadecimal digits, and of one character not at all.
template <typename Element>
void saveOctetLeaf(const char *name, DDS_UnsignedLong length, Element element, ZUVXMLSaveContext *ctx) {
    DDS_XMLHelper_save_tag(name, DDS_XML_TAG_LEAF_OPEN, ctx);
    if (length == 1) {
        ZUVXMLSaveContext_freeform(ctx, "0x%02x", static_cast<unsigned>(element(0)));
    }
    // The length test keeps a lone octet, already written in hexadecimal, from being written
    // twice. Octets 1, 2 and 255 give "1,2,255", and a length of zero gives an empty leaf.
    for (DDS_UnsignedLong i = 0; i < length && length > 1; ++i) {
        ZUVXMLSaveContext_freeform(ctx, i == 0 ? "%u" : ",%u", static_cast<unsigned>(element(i)));
    }
    DDS_XMLHelper_save_tag(name, DDS_XML_TAG_LEAF_CLOSE, ctx);
}

// Integer sequences: nothing when the base is given and equal; else a
// container of "element" leaves written with "%d".
template <typename Seq, typename T>
void saveIntegerSeq(const char *name, const Seq *value, const Seq *base, ZUVXMLSaveContext *ctx,
                    DDS_Long (*getLength)(const Seq *), T (*get)(const Seq *, DDS_Long),
                    DDS_Boolean (*equals)(const Seq *, const Seq *)) {
    if (value == nullptr) return;
    // An empty sequence that differs from its base still gets an empty container, so the
    // difference is not lost.
    if (base != nullptr && equals(value, base)) return;
    DDS_XMLHelper_save_tag(name, DDS_XML_TAG_CONTAINER_OPEN, ctx);
    for (DDS_Long i = 0, n = getLength(value); i < n; ++i) {
        saveLeaf("element", ctx, "%d", static_cast<int>(get(value, i)));
    }
    DDS_XMLHelper_save_tag(name, DDS_XML_TAG_CONTAINER_CLOSE, ctx);
}

// A list of strings: nothing when the base is given and equal string by
// string (by content); else a container of one "element" leaf per string
// (none for a null string).  at(i) and baseAt(i) give the i-th strings.
template <typename At, typename BaseAt>
void saveStringList(const char *name, DDS_UnsignedLong length, At at, bool hasBase, DDS_UnsignedLong baseLength,
                    BaseAt baseAt, DDS_Boolean comment, ZUVXMLSaveContext *ctx) {
    // Different lengths settle the matter without reading any string. The list is written whole or
    // not at all: "a", "b" over a base of "a" writes both elements again.
    if (hasBase && baseLength == length) {
        bool equal = true;
        // The loop ends at the first difference; two empty lists count as equal.
        for (DDS_UnsignedLong i = 0; i < length && equal; ++i) {
            equal = DDS_String_equals(at(i), baseAt(i));
        }
        if (equal) return;
    }
    withComment(comment, ctx, [&] {
        DDS_XMLHelper_save_tag(name, DDS_XML_TAG_CONTAINER_OPEN, ctx);
        for (DDS_UnsignedLong i = 0; i < length; ++i) {
            // The comment flag is off here because the whole container is already wrapped, and XML
            // comments cannot be nested. A null entry leaves no leaf, so fewer elements than
            // length may appear.
            DDS_XMLHelper_save_string("element", at(i), nullptr, DDS_BOOLEAN_FALSE, ctx);
        }
        DDS_XMLHelper_save_tag(name, DDS_XML_TAG_CONTAINER_CLOSE, ctx);
    });
}

// Reads the value of an annotation parameter's eight-octet slot.
template <typename T>
T readSlot(const void *slot) {
    // Copying avoids any demand on the alignment or declared type of the slot. Only the first
    // sizeof(T) octets are read, so a short value has to sit at the start of the slot.
    static_assert(sizeof(T) <= 8);
    T v;
    std::memcpy(&v, slot, sizeof v);
    return v;
}

}  // namespace

extern "C" {

void DDS_XMLHelper_save_tag_parameterized(DDS_UnsignedLong flags, ZUVXMLSaveContext *context, const char *format, ...) {
    // The depth is changed directly below, so a null context has to be stopped here.
    if (context == nullptr) return;
    // The depth drops before the indentation is written, so that a closing tag lines up with its
    // opening tag. CONTAINER_CLOSE is 27, that is 1 + 2 + 8 + 16: from depth 3 it writes "</" at
    // depth 2.
    if ((flags & DDS_XML_TAG_DEPTH_DECREASE) != 0) --context->depth;
    if ((flags & DDS_XML_TAG_INDENT) != 0) ZUVXMLSaveContext_indent(context);
    ZUVXMLSaveContext_freeform(context, (flags & DDS_XML_TAG_CLOSE) != 0 ? "</" : "<");
    va_list ap;
    va_start(ap, format);
    ZUVXMLSaveContext_freeform_v(context, format, ap);
    va_end(ap);
    ZUVXMLSaveContext_freeform(context, (flags & DDS_XML_TAG_NEWLINE) != 0 ? ">\n" : ">");
    // Raised last, so that only the children move in. CONTAINER_OPEN is 7, that is 1 + 2 + 4: at
    // depth 2 the tag is indented by 2 and leaves the depth at 3.
    if ((flags & DDS_XML_TAG_DEPTH_INCREASE) != 0) ++context->depth;
}

void DDS_XMLHelper_save_tag(const char *name, DDS_UnsignedLong flags, ZUVXMLSaveContext *context) {
    // The name is an argument and not the format, so a percent sign in it is not interpreted.
    DDS_XMLHelper_save_tag_parameterized(flags, context, "%s", name);
}

void DDS_XMLHelper_save_comment_open(ZUVXMLSaveContext *context) { ZUVXMLSaveContext_openComment(context); }

void DDS_XMLHelper_save_comment_close(ZUVXMLSaveContext *context) { ZUVXMLSaveContext_closeComment(context); }

void DDS_XMLHelper_save_bool(const char *name, DDS_Boolean value, const DDS_Boolean *base, DDS_Boolean comment,
                             ZUVXMLSaveContext *context) {
    // Any non-zero octet is true: compare truth values, not octets.
    if (base != nullptr && (*base != 0) == (value != 0)) return;
    withComment(comment, context, [&] { saveLeaf(name, context, "%s", value ? "true" : "false"); });
}

void DDS_XMLHelper_save_int(const char *name, int value, const int *base, ZUVXMLSaveContext *context) {
    if (equalsBase(value, base)) return;
    saveLeaf(name, context, "%d", value);
}

void DDS_XMLHelper_save_long(const char *name, DDS_Long value, const DDS_Long *base, DDS_Boolean comment,
                             ZUVXMLSaveContext *context) {
    if (equalsBase(value, base)) return;
    withComment(comment, context, [&] { saveLeaf(name, context, "%" PRId32, value); });
}

void DDS_XMLHelper_save_short(const char *name, DDS_Short value, const DDS_Short *base, ZUVXMLSaveContext *context) {
    if (equalsBase(value, base)) return;
    saveLeaf(name, context, "%d", static_cast<int>(value));
}

void DDS_XMLHelper_save_unsigned_short(const char *name, DDS_UnsignedShort value, const DDS_UnsignedShort *base,
                                       ZUVXMLSaveContext *context) {
    if (equalsBase(value, base)) return;
    saveLeaf(name, context, "%u", static_cast<unsigned>(value));
}

void DDS_XMLHelper_save_unsigned_long(const char *name, DDS_UnsignedLong value, const DDS_UnsignedLong *base,
                                      ZUVXMLSaveContext *context) {
    if (equalsBase(value, base)) return;
    saveLeaf(name, context, "%" PRIu32, value);
}

void DDS_XMLHelper_save_unsigned_long_as_hex(const char *name, DDS_UnsignedLong value, const DDS_UnsignedLong *base,
                                             ZUVXMLSaveContext *context) {
    if (equalsBase(value, base)) return;
    // The digits are not padded: 255 is written as 0xff and 0 as 0x0.
    saveLeaf(name, context, "0x%" PRIx32, value);
}

void DDS_XMLHelper_save_length(const char *name, DDS_Long value, const DDS_Long *base, DDS_Boolean comment,
                               ZUVXMLSaveContext *context) {
    // The base is compared once here. The calls below get a null base, so that they write without
    // comparing again.
    if (equalsBase(value, base)) return;
    if (value == DDS_LENGTH_UNLIMITED) {
        DDS_XMLHelper_save_string(name, "LENGTH_UNLIMITED", nullptr, comment, context);
        return;
    }
    DDS_XMLHelper_save_long(name, value, nullptr, comment, context);
}

void DDS_XMLHelper_save_pointer(const char *name, const void *value, const void *const *base, DDS_Boolean comment,
                                ZUVXMLSaveContext *context) {
    // Addresses are compared, not what they point to, and the text form of "%p" depends on the
    // platform.
    if (base != nullptr && *base == value) return;
    withComment(comment, context, [&] { saveLeaf(name, context, "%p", value); });
}

void DDS_XMLHelper_save_string(const char *name, const char *value, const char *base, DDS_Boolean comment,
                               ZUVXMLSaveContext *context) {
    // A null value is left out even when the base has a string, so the difference does not show.
    // Where it matters, save_nillable_string is the one to call.
    if (value == nullptr) return;
    if (base != nullptr && std::strcmp(value, base) == 0) return;
    withComment(comment, context, [&] {
        DDS_XMLHelper_save_tag(name, DDS_XML_TAG_LEAF_OPEN, context);
        writeEscaped(value, context);
        DDS_XMLHelper_save_tag(name, DDS_XML_TAG_LEAF_CLOSE, context);
    });
}

void DDS_XMLHelper_save_nillable_string(const char *name, const char *value, DDS_Boolean has_base, const char *base,
                                        ZUVXMLSaveContext *context) {
    // Null over the base "abc" writes the marked empty element. Null without a base string falls
    // through and writes nothing, and a non-null value is handled as an ordinary string.
    if (value == nullptr && has_base && base != nullptr) {
        // The attribute goes into the opening tag only. Its xsi prefix is declared by
        // save_ddsHeader, so that start tag has to enclose the element.
        DDS_XMLHelper_save_tag_parameterized(DDS_XML_TAG_LEAF_OPEN, context, "%s xsi:nil=\"true\"", name);
        DDS_XMLHelper_save_tag(name, DDS_XML_TAG_LEAF_CLOSE, context);
        return;
    }
    DDS_XMLHelper_save_string(name, value, base, DDS_BOOLEAN_FALSE, context);
}

void DDS_XMLHelper_save_octet_array(const char *name, const DDS_Octet *value, DDS_UnsignedLong length,
                                    const DDS_Octet *base, DDS_UnsignedLong base_length, ZUVXMLSaveContext *context) {
    // The length test comes before memcmp so that two empty arrays are equal without their
    // pointers being read. An empty array over a non-empty base is written as an empty leaf.
    if (base != nullptr && base_length == length && (length == 0 || std::memcmp(value, base, length) == 0)) {
        return;
    }
    saveOctetLeaf(
        name, length, [value](DDS_UnsignedLong i) { return value[i]; }, context);
}

void DDS_XMLHelper_save_sequence_number(const char *name, const DDS_SequenceNumber_t *value,
                                        const DDS_SequenceNumber_t *base, ZUVXMLSaveContext *context) {
    if (value == nullptr) return;
    // Both halves are written even if only one differs: high 1, low 5 over high 1, low 4 writes 1
    // and 5.
    if (base != nullptr && base->high == value->high && base->low == value->low) return;
    DDS_XMLHelper_save_tag(name, DDS_XML_TAG_CONTAINER_OPEN, context);
    saveLeaf("high", context, "%" PRId32, value->high);
    saveLeaf("low", context, "%" PRIu32, value->low);
    DDS_XMLHelper_save_tag(name, DDS_XML_TAG_CONTAINER_CLOSE, context);
}

void DDS_XMLHelper_save_long_seq(const char *name, const DDS_LongSeq *value, const DDS_LongSeq *base,
                                 ZUVXMLSaveContext *context) {
    // The accessors passed here fix the element type, and equality is the one defined by the
    // sequence type.
    saveIntegerSeq(name, value, base, context, DDS_LongSeq_get_length, DDS_LongSeq_get, DDS_LongSeq_equals);
}

void DDS_XMLHelper_save_short_seq(const char *name, const DDS_ShortSeq *value, const DDS_ShortSeq *base,
                                  ZUVXMLSaveContext *context) {
    saveIntegerSeq(name, value, base, context, DDS_ShortSeq_get_length, DDS_ShortSeq_get, DDS_ShortSeq_equals);
}

void DDS_XMLHelper_save_string_seq(const char *name, const DDS_StringSeq *value, const DDS_StringSeq *base,
                                   DDS_Boolean comment, ZUVXMLSaveContext *context) {
    if (value == nullptr) return;
    // Wraps a sequence as an index function, so that sequences and plain arrays share
    // saveStringList.
    auto at = [](const DDS_StringSeq *seq) {
        return [seq](DDS_UnsignedLong i) { return DDS_StringSeq_get(seq, static_cast<DDS_Long>(i)); };
    };
    auto length = static_cast<DDS_UnsignedLong>(DDS_StringSeq_get_length(value));
    DDS_UnsignedLong baseLength = base != nullptr ? static_cast<DDS_UnsignedLong>(DDS_StringSeq_get_length(base)) : 0;
    // With a null base, at(base) only stores the pointer. It is never called, because hasBase is
    // then false.
    saveStringList(name, length, at(value), base != nullptr, baseLength, at(base), comment, context);
}

void DDS_XMLHelper_save_string_array(const char *name, const char *const *value, DDS_UnsignedLong length,
                                     DDS_Boolean has_base, const char *const *base, DDS_UnsignedLong base_length,
                                     DDS_Boolean comment, ZUVXMLSaveContext *context) {
    auto at = [](const char *const *array) { return [array](DDS_UnsignedLong i) { return array[i]; }; };
    // The has_base flag stands apart from the pointer, so an empty base list may have a null array
    // and still count as given. A value of length zero then equals it and writes nothing.
    saveStringList(name, length, at(value), has_base != 0, base_length, at(base), comment, context);
}

void DDS_XMLHelper_save_octet_seq(const char *name, const DDS_OctetSeq *value, const DDS_OctetSeq *base,
                                  ZUVXMLSaveContext *context) {
    if (value == nullptr) return;
    if (base != nullptr && DDS_OctetSeq_equals(value, base)) return;
    auto length = static_cast<DDS_UnsignedLong>(DDS_OctetSeq_get_length(value));
    // This applies even over a non-empty base, where save_octet_array would write an empty leaf.
    if (length == 0) return;
    saveOctetLeaf(
        name, length, [value](DDS_UnsignedLong i) { return DDS_OctetSeq_get(value, static_cast<DDS_Long>(i)); },
        context);
}

void DDS_XMLHelper_save_xmlHeader(ZUVXMLSaveContext *context) {
    // The question marks are part of the tag text, so the ordinary tag writer produces <?xml
    // version="1.0"?>. No closing tag follows to lower the depth again, so the dds element starts
    // one level in.
    DDS_XMLHelper_save_tag_parameterized(DDS_XML_TAG_CONTAINER_OPEN, context, "?%s version=\"%s\"?", "xml", "1.0");
}

void DDS_XMLHelper_save_ddsHeader(ZUVXMLSaveContext *context) {
    // The namespace declaration is what gives meaning to the xsi:nil attribute written by
    // save_nillable_string.
    DDS_XMLHelper_save_tag_parameterized(DDS_XML_TAG_CONTAINER_OPEN, context, "%s %s", "dds",
                                         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
}

void DDS_XMLHelper_save_ddsFooter(ZUVXMLSaveContext *context) {
    // Takes back the level added by save_ddsHeader; the one added by save_xmlHeader remains.
    DDS_XMLHelper_save_tag("dds", DDS_XML_TAG_CONTAINER_CLOSE, context);
}

// Each format has to fit the argument type that saveAnnotationParameterValue passes for the same
// kind, so the two switches must be changed together.
const char *DDS_XMLHelper_getTcKindFormat(DDS_Long kind) {
    switch (kind) {
        case 1: return "%d";     // short
        case 2: return "%d";     // long
        case 3: return "%u";     // unsigned short
        case 4: return "%u";     // unsigned long
        case 5: return "%f";     // float
        case 6: return "%lf";    // double
        case 7: return "%d";     // boolean
        case 8: return "%c";     // char
        case 9: return "%d";     // octet
        case 12: return "%d";    // enum
        case 13: return "%s";    // string
        case 17: return "%lld";  // long long
        case 18: return "%llu";  // unsigned long long
        case 20: return "%u";    // wide char
        case 21: return "%s";    // wide string
        default: return nullptr;
    }
}

void DDS_XMLHelper_saveAnnotationParameterValue(ZUVXMLSaveContext *context, const char *format, DDS_Long kind,
                                                const void *value) {
    // A kind without a format arrives here with null from getTcKindFormat and writes nothing.
    if (context == nullptr || format == nullptr || value == nullptr) return;
    switch (kind) {
        // Small integers are widened explicitly to the type a variadic call would promote them to.
        // The braces make the compiler reject a conversion that could lose a value.
        case 1: ZUVXMLSaveContext_freeform(context, format, int{readSlot<int16_t>(value)}); break;
        case 3:
        case 20: ZUVXMLSaveContext_freeform(context, format, unsigned{readSlot<uint16_t>(value)}); break;
        case 2:
        case 12: ZUVXMLSaveContext_freeform(context, format, readSlot<int32_t>(value)); break;
        case 4: ZUVXMLSaveContext_freeform(context, format, readSlot<uint32_t>(value)); break;
        // A float is read with its own size and only then widened, since "%f" takes a double.
        case 5: ZUVXMLSaveContext_freeform(context, format, double{readSlot<float>(value)}); break;
        case 6: ZUVXMLSaveContext_freeform(context, format, readSlot<double>(value)); break;
        case 7:
        case 9: ZUVXMLSaveContext_freeform(context, format, unsigned{readSlot<uint8_t>(value)}); break;
        case 8: ZUVXMLSaveContext_freeform(context, format, int{readSlot<int8_t>(value)}); break;
        // The cast is needed because int64_t is plain long on some platforms, while "%lld" expects
        // long long.
        case 17: ZUVXMLSaveContext_freeform(context, format, static_cast<long long>(readSlot<int64_t>(value))); break;
        case 18:
            ZUVXMLSaveContext_freeform(context, format, static_cast<unsigned long long>(readSlot<uint64_t>(value)));
            break;
        case 13: {
            // The value is written inside an attribute: escape it.
            const char *text = readSlot<const char *>(value);
            std::string escaped;
            // The slot holds a pointer to the text, not the text itself. A null pointer is written
            // as an empty value.
            appendEscaped(escaped, text != nullptr ? text : "");
            ZUVXMLSaveContext_freeform(context, format, escaped.c_str());
            break;
        }
        case 21: {
            const DDS_Wchar *text = readSlot<const DDS_Wchar *>(value);
            std::string narrow;
            // A null pointer ends the loop at once and leaves an empty value.
            for (const DDS_Wchar *p = text; p != nullptr && *p != 0; ++p) {
                // ASCII units take the same escaping as narrow strings, so '<' becomes "&lt;". The
                // two-character array supplies the terminator that appendEscaped looks for.
                if (*p < 0x80) {
                    const char c[2] = {static_cast<char>(*p), '\0'};
                    appendEscaped(narrow, c);
                } else {
                    // The unit is written as its decimal number, so 233 becomes "&#233;". It
                    // bypasses appendEscaped, which would escape the ampersand again.
                    narrow += "&#" + std::to_string(*p) + ";";
                }
            }
            ZUVXMLSaveContext_freeform(context, format, narrow.c_str());
            break;
        }
        // A kind that is not listed writes nothing, even if the caller supplied a format.
        default: break;
    }
}

}  // extern "C"
