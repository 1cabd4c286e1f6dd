// IDL text of one type code.  Referenced named types appear by name;
// anonymous ones (strings, sequences, arrays) are written in place.
#include <cstdio>
#include <cstring>
#include <string>

#include "qolvcore/cdr_typecode_print.h"
#include "typecode_walk.h"

namespace {

// Turns one type code into IDL text and hands it out through a C function that fills the caller's
// buffer. The outermost type is written in full, while the types it refers to go through refText,
// which gives a name or an in-place spelling split around the declarator. Printer collects
// everything in out_, and each step returns false as soon as a type code cannot be read. Text
// gathered before such a failure is dropped, because the exported function copies out_ only after
// the whole walk has succeeded.
constexpr uint32_t UNBOUNDED = 0x7FFFFFFFu;

// Clears ok on failure but does not set it on success, so the caller must start with true. The
// returned 0 is no sign of failure; test ok instead.
uint32_t kindOf(const ZUVCdrTypeCode *tc, bool &ok) {
    uint32_t k = 0;
    if (tc == nullptr || !ZUVCdrTypeCode_get_kindFunc(tc, &k)) ok = false;
    return k;
}

// These kinds end the recursion in refText. A struct that holds a sequence of itself therefore
// prints its own name there instead of being expanded again.
bool isNamed(uint32_t k) {
    return k == ZUV_CDR_TK_STRUCT || k == ZUV_CDR_TK_UNION || k == ZUV_CDR_TK_ENUM || k == ZUV_CDR_TK_ALIAS ||
           k == ZUV_CDR_TK_VALUE || k == ZUV_CDR_TK_SPARSE;
}

// The null pointer for other kinds is how refText learns that it must look further; the text
// "null" is an ordinary result.
const char *primitiveName(uint32_t k) {
    switch (k) {
        case ZUV_CDR_TK_NULL: return "null";
        case ZUV_CDR_TK_SHORT: return "short";
        case ZUV_CDR_TK_LONG: return "long";
        case ZUV_CDR_TK_USHORT: return "unsigned short";
        case ZUV_CDR_TK_ULONG: return "unsigned long";
        case ZUV_CDR_TK_FLOAT: return "float";
        case ZUV_CDR_TK_DOUBLE: return "double";
        case ZUV_CDR_TK_BOOLEAN: return "boolean";
        case ZUV_CDR_TK_CHAR: return "char";
        case ZUV_CDR_TK_OCTET: return "octet";
        case ZUV_CDR_TK_LONGLONG: return "long long";
        case ZUV_CDR_TK_ULONGLONG: return "unsigned long long";
        case ZUV_CDR_TK_LONGDOUBLE: return "long double";
        case ZUV_CDR_TK_WCHAR: return "wchar";
        default: return nullptr;
    }
}

// Both 0 and values from 0x7FFFFFFF up mean that no bound is printed, so a string of bound 0 is
// "string" and one of bound 16 is "string<16>".
bool isUnbounded(uint32_t bound) { return bound == 0 || bound >= UNBOUNDED; }

// Meant for one printType call per object: out_ is not cleared, so a second call would append to
// the first text.
class Printer {
public:
    // The format is copied, so the caller's structure need not outlive the constructor. With null
    // the value-initialized format_ stays in use.
    explicit Printer(const ZUVCdrTypeCodePrintFormatProperty *format) {
        if (format != nullptr) format_ = *format;
    }

    bool printType(const ZUVCdrTypeCode *tc) {
        bool ok = true;
        uint32_t k = kindOf(tc, ok);
        if (!ok) return false;
        // indent() casts the level to size_t, where a negative number would turn into a huge count
        // of spaces.
        int level = format_.indent < 0 ? 0 : format_.indent;
        switch (k) {
            case ZUV_CDR_TK_STRUCT:
            case ZUV_CDR_TK_VALUE:
            case ZUV_CDR_TK_SPARSE: return printAggregate(tc, k, level);
            case ZUV_CDR_TK_UNION: return printUnion(tc, level);
            case ZUV_CDR_TK_ENUM: return printEnum(tc, level);
            case ZUV_CDR_TK_ALIAS: return printAlias(tc, level);
            // Primitive and anonymous types have no declaration of their own, so the two halves
            // are joined with no name between them: an array of 3 longs prints as "long[3]".
            default: {
                std::string prefix, suffix;
                if (!refText(tc, prefix, suffix)) return false;
                indent(level);
                out_ += prefix;
                out_ += suffix;
                return true;
            }
        }
    }

    const std::string &text() const { return out_; }

private:
    void indent(int level) { out_.append(static_cast<size_t>(level) * ZUV_CDR_TYPECODE_PRINT_INDENT_WIDTH, ' '); }

    static std::string nameOf(const ZUVCdrTypeCode *tc) {
        // Whether the name was found is judged by the pointer alone, which stays null unless the
        // call sets it.
        const char *name = nullptr;
        (void)ZUVCdrTypeCode_get_name(tc, &name);
        return name != nullptr ? name : "<anonymous>";
    }

    // The text of a reference to `tc`: a declaration is prefix + " " +
    // member name + suffix (suffix holds array dimensions).
    bool refText(const ZUVCdrTypeCode *tc, std::string &prefix, std::string &suffix) {
        bool ok = true;
        uint32_t k = kindOf(tc, ok);
        if (!ok) return false;
        // This path and the named one leave suffix alone, so callers pass in empty strings.
        if (const char *p = primitiveName(k)) {
            prefix = p;
            return true;
        }
        if (isNamed(k)) {
            prefix = nameOf(tc);
            return true;
        }
        // Only anonymous kinds get past this point; a kind not listed below makes the whole print
        // fail.
        uint32_t bound = 0;
        switch (k) {
            case ZUV_CDR_TK_STRING:
            case ZUV_CDR_TK_WSTRING:
                if (!ZUVCdrTypeCode_get_length(tc, &bound)) return false;
                prefix = k == ZUV_CDR_TK_STRING ? "string" : "wstring";
                if (!isUnbounded(bound)) prefix += "<" + std::to_string(bound) + ">";
                return true;
            case ZUV_CDR_TK_RAW_BYTES:
            case ZUV_CDR_TK_RAW_BYTES_KEYED:
                if (!ZUVCdrTypeCode_get_length(tc, &bound)) return false;
                // The closing bracket is added after the optional bound: 16 gives "@raw_bytes
                // sequence<octet, 16>", no bound gives "@raw_bytes sequence<octet>".
                prefix = k == ZUV_CDR_TK_RAW_BYTES ? "@raw_bytes sequence<octet" : "@raw_bytes_keyed sequence<octet";
                if (!isUnbounded(bound)) prefix += ", " + std::to_string(bound);
                prefix += ">";
                return true;
            case ZUV_CDR_TK_SEQUENCE: {
                ZUVCdrTypeCode *element = nullptr;
                // The element needs its own pair of strings because both halves end up inside the
                // brackets. A sequence of at most 10 long[3] becomes "sequence<long[3], 10>" and
                // leaves the outer suffix empty.
                std::string ep, es;
                if (!ZUVCdrTypeCode_get_length(tc, &bound) || !ZUVCdrTypeCode_get_content_type(tc, &element) ||
                    !refText(element, ep, es)) {
                    return false;
                }
                // An anonymous array inside a sequence has no declarator.
                prefix = "sequence<" + ep + es;
                if (!isUnbounded(bound)) prefix += ", " + std::to_string(bound);
                prefix += ">";
                return true;
            }
            case ZUV_CDR_TK_ARRAY: {
                ZUVCdrTypeCode *element = nullptr;
                uint32_t count = 0;
                if (!ZUVCdrTypeCode_get_array_dimension_count(tc, &count) ||
                    !ZUVCdrTypeCode_get_content_type(tc, &element)) {
                    return false;
                }
                std::string dims;
                for (uint32_t d = 0; d < count; ++d) {
                    uint32_t dim = 0;
                    if (!ZUVCdrTypeCode_get_array_dimension(tc, d, &dim)) return false;
                    dims += "[" + std::to_string(dim) + "]";
                }
                std::string es;
                // The innermost element supplies the prefix, and this array's dimensions go before
                // those of the element. An array of 2 whose element is an anonymous array of 3
                // longs gives prefix "long" and suffix "[2][3]".
                if (!refText(element, prefix, es)) return false;
                suffix = dims + es;
                return true;
            }
            default: return false;
        }
    }

    // Extensible is the unmarked case, so it prints nothing, and so does a kind that could not be
    // read, since e keeps its initial value.
    void extensibilityPrefix(const ZUVCdrTypeCode *tc) {
        uint32_t e = ZUV_CDR_EXTENSIBILITY_EXTENSIBLE;
        (void)ZUVCdrTypeCode_get_extensibility_kind(tc, &e);
        if (e == ZUV_CDR_EXTENSIBILITY_FINAL) out_ += "@final ";
        if (e == ZUV_CDR_EXTENSIBILITY_MUTABLE) out_ += "@mutable ";
    }

    // One declaration line of member i (representation 0).
    bool printMember(const ZUVCdrTypeCode *tc, uint32_t k, uint32_t i, int level, bool mutableIds) {
        const char *name = nullptr;
        ZUVCdrTypeCode *type = nullptr;
        uint8_t flags = ZUV_CDR_MEMBER_FLAG_REQUIRED;
        ZUVBoolean pointer = 0;
        int16_t bits = ZUV_CDR_MEMBER_NOT_BITFIELD;
        int32_t id = 0;
        // Everything that can fail, refText below included, is done before the line is started, so
        // a member is added whole or not at all.
        if (!ZUVCdrTypeCode_get_member_nameFunc(tc, i, &name) || !ZUVCdrTypeCode_get_member_typeFunc(tc, i, &type) ||
            !ZUVCdrTypeCode_get_member_flags(tc, i, &flags) || !ZUVCdrTypeCode_is_member_pointer(tc, i, &pointer) ||
            !ZUVCdrTypeCode_get_member_bitfield_bits(tc, i, &bits) ||
            !ZUVCdrTypeCode_get_representation_id(tc, i, 0, &id)) {
            return false;
        }
        std::string prefix, suffix;
        if (!refText(type, prefix, suffix)) return false;
        indent(level);
        // Union members carry no key or optional mark; printUnion passes the union kind to get
        // here.
        if (k != ZUV_CDR_TK_UNION) {
            if (flags == ZUV_CDR_MEMBER_FLAG_KEY) out_ += "@key ";
            if (flags == ZUV_CDR_MEMBER_FLAG_OPTIONAL) out_ += "@optional ";
        }
        if (mutableIds) out_ += "@id(" + std::to_string(id) + ") ";
        if (k == ZUV_CDR_TK_VALUE) {
            int16_t visibility = ZUV_CDR_MEMBER_VISIBILITY_PUBLIC;
            (void)ZUVCdrTypeCode_get_member_visibility(tc, i, &visibility);
            out_ += visibility == ZUV_CDR_MEMBER_VISIBILITY_PUBLIC ? "public " : "private ";
        }
        out_ += prefix;
        // The star belongs between the type and the name, before any dimensions, as in "long*
        // x[4];".
        if (pointer) out_ += "*";
        out_ += " ";
        out_ += name != nullptr ? name : "";
        out_ += suffix;
        // Only a width of 0 or more is printed, so a 3-bit member reads "long x : 3;".
        if (bits >= 0) out_ += " : " + std::to_string(bits);
        out_ += ";\n";
        return true;
    }

    bool printAggregate(const ZUVCdrTypeCode *tc, uint32_t k, int level) {
        uint32_t count = 0;
        if (!ZUVCdrTypeCode_get_member_countFunc(tc, &count)) return false;
        indent(level);
        extensibilityPrefix(tc);
        int16_t modifier = 0;
        // Structs are not asked for a modifier, so theirs stays 0 and none of the modifier words
        // below can appear for them.
        if (k != ZUV_CDR_TK_STRUCT) (void)ZUVCdrTypeCode_get_type_modifier(tc, &modifier);
        if (k == ZUV_CDR_TK_VALUE && modifier == 1) out_ += "custom ";
        if (k == ZUV_CDR_TK_VALUE && modifier == 2) out_ += "abstract ";
        out_ += k == ZUV_CDR_TK_STRUCT ? "struct " : (k == ZUV_CDR_TK_VALUE ? "valuetype " : "sparse ");
        out_ += nameOf(tc);
        ZUVCdrTypeCode *base = nullptr;
        uint32_t baseKind = ZUV_CDR_TK_NULL;
        // A base whose kind is null counts as no base, so both a null pointer and a null-kind type
        // code leave out the " : " part. The base appears by name only; its members are not
        // repeated here.
        if (ZUVCdrTypeCode_get_concrete_base_type(tc, &base) && base != nullptr &&
            ZUVCdrTypeCode_get_kindFunc(base, &baseKind) && baseKind != ZUV_CDR_TK_NULL) {
            out_ += " : ";
            if (modifier == 3) out_ += "truncatable ";
            out_ += nameOf(base);
        }
        out_ += " {\n";
        uint32_t e = ZUV_CDR_EXTENSIBILITY_EXTENSIBLE;
        (void)ZUVCdrTypeCode_get_extensibility_kind(tc, &e);
        // Mutable and sparse types are matched by member id when assignability is checked, so the
        // ids are part of what the text has to show.
        bool ids = e == ZUV_CDR_EXTENSIBILITY_MUTABLE || k == ZUV_CDR_TK_SPARSE;
        for (uint32_t i = 0; i < count; ++i) {
            if (!printMember(tc, k, i, level + 1, ids)) return false;
        }
        indent(level);
        out_ += "};";
        return true;
    }

    // A label as IDL: the enumerator's name for an enum discriminator.
    static std::string labelText(const ZUVCdrTypeCode *disc, uint32_t discKind, int32_t label) {
        // If no enumerator has this label, or its name is null, control falls through to the last
        // line and the number is printed, for example "case 7:".
        if (discKind == ZUV_CDR_TK_ENUM) {
            int32_t index = -1;
            const char *name = nullptr;
            if (ZUVCdrTypeCode_find_member_by_label(disc, label, &index) && index >= 0 &&
                ZUVCdrTypeCode_get_member_nameFunc(disc, static_cast<uint32_t>(index), &name) && name != nullptr) {
                return name;
            }
        }
        if (discKind == ZUV_CDR_TK_BOOLEAN) return label != 0 ? "TRUE" : "FALSE";
        return std::to_string(label);
    }

    bool printUnion(const ZUVCdrTypeCode *tc, int level) {
        uint32_t count = 0;
        int32_t defaultIndex = -1;
        ZUVCdrTypeCode *disc = nullptr;
        std::string dp, ds;
        if (!ZUVCdrTypeCode_get_member_countFunc(tc, &count) || !ZUVCdrTypeCode_get_default_index(tc, &defaultIndex) ||
            !ZUVCdrTypeCode_get_discriminator_type(tc, &disc) || !refText(disc, dp, ds)) {
            return false;
        }
        // The switch clause shows the discriminator as declared, alias name included, but choosing
        // how labels are spelled needs the real kind. An unreadable or endless alias chain gives
        // null here, which kindOf reports through ok.
        const ZUVCdrTypeCode *resolved = zuvcdr::resolveAliases(disc);
        bool ok = true;
        uint32_t discKind = kindOf(resolved, ok);
        if (!ok) return false;
        indent(level);
        extensibilityPrefix(tc);
        out_ += "union " + nameOf(tc) + " switch (" + dp + ds + ") {\n";
        uint32_t e = ZUV_CDR_EXTENSIBILITY_EXTENSIBLE;
        (void)ZUVCdrTypeCode_get_extensibility_kind(tc, &e);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t labels = 0;
            if (!ZUVCdrTypeCode_get_member_label_count(tc, i, &labels)) return false;
            for (uint32_t j = 0; j < labels; ++j) {
                int32_t label = 0;
                if (!ZUVCdrTypeCode_get_member_label(tc, i, j, &label)) return false;
                indent(level + 1);
                out_ += "case " + labelText(resolved, discKind, label) + ":\n";
            }
            // The default mark comes in addition to the member's own labels, so one member can
            // have both "case" lines and "default:". A default index of -1 matches no member.
            if (static_cast<int32_t>(i) == defaultIndex) {
                indent(level + 1);
                out_ += "default:\n";
            }
            // Labels stand one level inside the union and the member two, which puts each
            // declaration under its labels.
            if (!printMember(tc, ZUV_CDR_TK_UNION, i, level + 2, e == ZUV_CDR_EXTENSIBILITY_MUTABLE)) return false;
        }
        indent(level);
        out_ += "};";
        return true;
    }

    bool printEnum(const ZUVCdrTypeCode *tc, int level) {
        uint32_t count = 0;
        if (!ZUVCdrTypeCode_get_member_countFunc(tc, &count)) return false;
        indent(level);
        extensibilityPrefix(tc);
        out_ += "enum " + nameOf(tc) + " {\n";
        // Kept in 64 bits so that adding 1 to the largest 32-bit ordinal cannot overflow.
        int64_t expected = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const char *name = nullptr;
            int32_t ordinal = 0;
            if (!ZUVCdrTypeCode_get_member_nameFunc(tc, i, &name) ||
                !ZUVCdrTypeCode_get_member_ordinal(tc, i, &ordinal)) {
                return false;
            }
            indent(level + 1);
            out_ += name != nullptr ? name : "";
            // Without print_ordinals a value is written only where it breaks the run. Ordinals 0,
            // 1, 5, 6 print " = 5" on the third enumerator alone, since the fourth is again the
            // previous one plus 1.
            if (format_.print_ordinals || ordinal != expected) out_ += " = " + std::to_string(ordinal);
            expected = static_cast<int64_t>(ordinal) + 1;
            out_ += i + 1 < count ? ",\n" : "\n";
        }
        indent(level);
        out_ += "};";
        return true;
    }

    bool printAlias(const ZUVCdrTypeCode *tc, int level) {
        ZUVCdrTypeCode *target = nullptr;
        ZUVBoolean pointer = 0;
        std::string prefix, suffix;
        if (!ZUVCdrTypeCode_get_content_type(tc, &target) || !ZUVCdrTypeCode_is_alias_pointer(tc, &pointer) ||
            !refText(target, prefix, suffix)) {
            return false;
        }
        indent(level);
        // The alias name is the declarator, so the dimensions follow it: an alias Grid of a 2 by 3
        // long array reads "typedef long Grid[2][3];".
        out_ += "typedef " + prefix + (pointer ? "*" : "") + " " + nameOf(tc) + suffix + ";";
        return true;
    }

    ZUVCdrTypeCodePrintFormatProperty format_{};
    std::string out_;
};

}  // namespace

// Call it first with a null str to learn the size, then with a buffer of at least that size. Sizes
// include the terminator, so a text of 20 characters needs 21. A null tc or str_size, or a type
// that cannot be printed, returns false and leaves *str_size as it was.
extern "C" ZUVBoolean ZUVCdrTypeCodePrint_to_string_w_format(const ZUVCdrTypeCode *tc, char *str, uint32_t *str_size,
                                                             const ZUVCdrTypeCodePrintFormatProperty *format) {
    if (tc == nullptr || str_size == nullptr) return ZUV_FALSE;
    Printer printer(format);
    // Growing the strings can throw, and an exception must not leave a function with C linkage
    // that C callers may use.
    try {
        if (!printer.printType(tc)) return ZUV_FALSE;
    } catch (...) {
        return ZUV_FALSE;
    }
    const std::string &text = printer.text();
    // Leaves room for the terminator, so the addition below cannot wrap to 0.
    if (text.size() >= UINT32_MAX) return ZUV_FALSE;
    uint32_t required = static_cast<uint32_t>(text.size()) + 1;
    if (str == nullptr) {
        *str_size = required;
        return ZUV_TRUE;
    }
    // A short buffer is left untouched, but the needed size is still reported so that the caller
    // can retry.
    if (*str_size < required) {
        *str_size = required;
        return ZUV_FALSE;
    }
    // The count covers the terminator that c_str() supplies.
    std::memcpy(str, text.c_str(), required);
    *str_size = required;
    return ZUV_TRUE;
}
