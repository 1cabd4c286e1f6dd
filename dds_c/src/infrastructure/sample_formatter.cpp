// Native-sample formatter behind the generated types' data_to_string.
#include "infrastructure/sample_formatter.h"

#include <cinttypes>
#include <cmath>
#include <cstring>

#include "qolvcore/cdr_interpreter.h"
#include "qolvcore/xml_save.h"

namespace qolv::print {
namespace {

using Ctx = ZUVXMLSaveContext;

// Masks off whatever else the kind word carries, so that comparisons with the DDS_TK_ values hold.
uint32_t kindOf(const DDS_TypeCode *tc) { return tc->kind & ZUV_CDR_TYPECODE_KIND_MASK; }

// Follows a chain of aliases to the first type that is not one. Returns null for a null type or a
// chain that ends in null.
const DDS_TypeCode *resolve(const DDS_TypeCode *tc) {
    while (tc != nullptr && kindOf(tc) == DDS_TK_ALIAS) tc = tc->content_type;
    return tc;
}

// True for the kinds that elements() prints with nested items rather than as a single value.
// Strings count as values here.
bool isComplex(const DDS_TypeCode *tc) {
    uint32_t k = kindOf(resolve(tc));
    return k == DDS_TK_STRUCT || k == DDS_TK_ARRAY || k == DDS_TK_SEQUENCE;
}

// Bytes one element takes in a native buffer, used by elements() as the stride between neighbours.
uint32_t nativeSize(const DDS_TypeCode *tc) {
    tc = resolve(tc);
    // Access information gives the size of the whole sample, so it is preferred over anything
    // computed from the kind.
    if (tc->sample_access_info != nullptr) return tc->sample_access_info->sampleSize;
    uint32_t k = kindOf(tc);
    if (k == DDS_TK_STRING || k == DDS_TK_WSTRING) return sizeof(void *);
    // Recursion handles arrays of arrays: an array of 3 strings takes 3 * sizeof(void *), 24 bytes
    // with 8-byte pointers.
    if (k == DDS_TK_ARRAY) return tc->length * nativeSize(tc->content_type);
    // Kinds from 24 up do not index the table and get size 0.
    return k < 24 ? ZUVXCdr_TCKind_g_primitiveSizes[k] : 0;
}

// Walks a type code and the sample's memory side by side. The format supplies the callbacks and
// texts around names, items and values; this class decides their order and nesting. A false result
// travels up through every level and stops the walk, while text already written stays in the
// context.
class Printer {
public:
    Printer(const DDS_PrintFormat &f, Ctx *ctx) : f_(f), ctx_(ctx) {}

    // Accepts only a struct, possibly behind aliases, and a start indent that is not negative. The
    // wrapper uses the name of the type as passed, so an alias appears under its own name rather
    // than that of the struct.
    bool top(const DDS_TypeCode *tc, const void *sample) {
        const DDS_TypeCode *r = resolve(tc);
        if (r == nullptr || kindOf(r) != DDS_TK_STRUCT || f_.indent < 0) return false;
        if (f_.printTopLevelElement) f_.printTopLevelBeginning(&f_, ctx_, tc->name, f_.topLevelIndent);
        bool ok = members(r, static_cast<const char *>(sample), f_.indent);
        if (f_.printTopLevelElement) f_.printTopLevelEnding(&f_, ctx_, tc->name, f_.topLevelIndent);
        return ok;
    }

private:
    // Prints the members in type code order. Entry i of memberAccessInfos belongs to member i of
    // the type code, so both must describe the same type.
    bool members(const DDS_TypeCode *tc, const char *p, DDS_Long indent) {
        const ZUVXCdrSampleAccessInfo *sai = tc->sample_access_info;
        if (sai == nullptr || sai->memberAccessInfos == nullptr) return false;
        for (uint32_t i = 0; i < tc->member_count; ++i) {
            if (i > 0) out(f_.memberSeparator);
            const DDS_TypeCodeMember &m = tc->members[i];
            uint32_t offset = sai->memberAccessInfos[i].bindingMemberValueOffset;
            if (!member(m.name, m.type, p, offset, m.is_pointer != 0, indent)) return false;
        }
        return true;
    }

    // Chooses the callbacks by the resolved kind. Arrays and structs nest their content one indent
    // deeper, and the ending callback runs even when the content failed.
    bool member(const char *name, const DDS_TypeCode *type, const char *container, uint32_t offset, bool pointer,
                DDS_Long indent) {
        const DDS_TypeCode *t = resolve(type);
        uint32_t k = kindOf(t);
        // A sequence gets its container and offset instead of an address, because its accessor
        // finds the value itself.
        if (k == DDS_TK_SEQUENCE) return sequence(name, t, container, offset, pointer, indent);
        const char *p = container + offset;
        if (k == DDS_TK_ARRAY) {
            f_.printArrayBeginning(&f_, ctx_, name, indent);
            bool ok = elements(t->content_type, p, nullptr, t->length, indent + 1);
            f_.printArrayEnding(&f_, ctx_, name, indent);
            return ok;
        }
        if (k == DDS_TK_STRUCT) {
            f_.printComplexTypeBeginning(&f_, ctx_, name, indent);
            bool ok = members(t, p, indent + 1);
            f_.printComplexTypeEnding(&f_, ctx_, name, indent);
            return ok;
        }
        f_.printPrimitiveTypeBeginning(&f_, ctx_, name, indent);
        bool ok = value(t, p);
        f_.printPrimitiveTypeEnding(&f_, ctx_, name, indent);
        return ok;
    }

    // Asks the type's accessor for the element buffer and count, then prints it like an array.
    // Without an accessor the layout is unknown and the result is false.
    bool sequence(const char *name, const DDS_TypeCode *t, const char *container, uint32_t offset, bool pointer,
                  DDS_Long indent) {
        const ZUVXCdrSampleAccessInfo *sai = t->sample_access_info;
        if (sai == nullptr || sai->getMemberValuePointer == nullptr) return false;
        // Describes the member to the accessor: a member held by value is flagged as in place, one
        // held by pointer is not.
        ZUVXCdrMemberAccessInfo info{offset, 0, pointer ? 0u : ZUV_XCDR_MEMBER_FLAG_IN_PLACE, pointer ? 0u : 1u, 0};
        ZUVXCdrMemberValue v{};
        uint32_t n = 0;
        sai->getMemberValuePointer(&v, const_cast<char *>(container), &n, offset, nullptr, t, &info, 0, nullptr);
        // An absent value prints as an empty array and is not a failure.
        if (v.isNil || v.value == nullptr) n = 0;
        f_.printArrayBeginning(&f_, ctx_, name, indent);
        bool ok = elements(t->content_type, static_cast<const char *>(v.value),
                           v.isPointerArray ? static_cast<const char *const *>(v.value) : nullptr, n, indent + 1);
        f_.printArrayEnding(&f_, ctx_, name, indent);
        return ok;
    }

    // Prints n elements, either side by side in buffer or reached one by one through pointers when
    // that is not null. With n 0 neither is read.
    bool elements(const DDS_TypeCode *et, const char *buffer, const char *const *pointers, uint32_t n,
                  DDS_Long indent) {
        uint32_t size = nativeSize(et);
        bool complex = isComplex(et);
        const DDS_TypeCode *r = resolve(et);
        for (uint32_t i = 0; i < n; ++i) {
            if (i > 0) out(f_.memberSeparator);
            // With 12-byte elements, element 2 lies at buffer + 24. The cast to size_t makes the
            // product wider than 32 bits where size_t is.
            const char *e = pointers != nullptr ? pointers[i] : buffer + size_t(i) * size;
            if (e == nullptr) return false;
            bool ok;
            if (!complex) {
                f_.printPrimitiveItemBeginning(&f_, ctx_, i, indent);
                ok = value(r, e);
                f_.printPrimitiveItemEnding(&f_, ctx_, i, indent);
            } else if (kindOf(r) == DDS_TK_STRUCT) {
                f_.printComplexItemBeginning(&f_, ctx_, i, indent);
                ok = members(r, e, indent + 1);
                f_.printComplexItemEnding(&f_, ctx_, i, indent);
            } else {
                f_.printArrayItemBeginning(&f_, ctx_, i, indent);
                // Of the remaining kinds only an array is walked as a nested item; a sequence
                // directly inside an array or sequence makes the call return false.
                ok = kindOf(r) == DDS_TK_ARRAY && elements(r->content_type, e, nullptr, r->length, indent + 1);
                f_.printArrayItemEnding(&f_, ctx_, i, indent);
            }
            if (!ok) return false;
        }
        return true;
    }

    // NaN and infinity take their text from the format, with the minus sign written separately for
    // negative infinity. Other values print with 17 significant digits, enough to read the same
    // double back; a float is widened first, so 0.1f prints as 0.10000000149011612.
    void floating(double d) {
        if (std::isnan(d)) {
            out(f_.nanText);
        } else if (std::isinf(d)) {
            if (d < 0) out("-");
            out(f_.infinityText);
        } else {
            ZUVXMLSaveContext_freeform(ctx_, "%.17g", d);
        }
    }

    // Prints one value of a resolved type at p; false for a kind without a case. Multi-byte values
    // are read with memcpy, so p needs no particular alignment.
    bool value(const DDS_TypeCode *t, const char *p) {
        switch (kindOf(t)) {
            case DDS_TK_SHORT: {
                int16_t v;
                std::memcpy(&v, p, 2);
                ZUVXMLSaveContext_freeform(ctx_, "%d", v);
                return true;
            }
            case DDS_TK_USHORT: {
                uint16_t v;
                std::memcpy(&v, p, 2);
                ZUVXMLSaveContext_freeform(ctx_, "%u", v);
                return true;
            }
            case DDS_TK_LONG:
            case DDS_TK_ENUM: {
                int32_t v;
                std::memcpy(&v, p, 4);
                ZUVXMLSaveContext_freeform(ctx_, "%" PRId32, v);
                return true;
            }
            case DDS_TK_ULONG: {
                uint32_t v;
                std::memcpy(&v, p, 4);
                ZUVXMLSaveContext_freeform(ctx_, "%" PRIu32, v);
                return true;
            }
            case DDS_TK_LONGLONG: {
                int64_t v;
                std::memcpy(&v, p, 8);
                ZUVXMLSaveContext_freeform(ctx_, "%" PRId64, v);
                return true;
            }
            case DDS_TK_ULONGLONG: {
                uint64_t v;
                std::memcpy(&v, p, 8);
                ZUVXMLSaveContext_freeform(ctx_, "%" PRIu64, v);
                return true;
            }
            case DDS_TK_OCTET:
                // Goes through unsigned char so that 0xFF prints as 255 and not as a negative
                // number.
                ZUVXMLSaveContext_freeform(ctx_, "%u", unsigned(static_cast<unsigned char>(*p)));
                return true;
            case DDS_TK_BOOLEAN: out(*p ? "true" : "false"); return true;
            case DDS_TK_FLOAT: {
                float v;
                std::memcpy(&v, p, 4);
                floating(v);
                return true;
            }
            case DDS_TK_DOUBLE: {
                double v;
                std::memcpy(&v, p, 8);
                floating(v);
                return true;
            }
            case DDS_TK_CHAR:
                out(f_.charBeginning);
                f_.printEscapedChar(&f_, ctx_, *p);
                out(f_.charEnding);
                return true;
            case DDS_TK_WCHAR: {
                DDS_Wchar v;
                std::memcpy(&v, p, 2);
                out(f_.charBeginning);
                f_.printEscapedWChar(&f_, ctx_, v);
                out(f_.charEnding);
                return true;
            }
            case DDS_TK_STRING: {
                // The sample holds a pointer to the text, so the pointer is copied out first. A
                // null string prints as an empty one.
                const char *s;
                std::memcpy(&s, p, sizeof s);
                out(f_.stringBeginning);
                f_.printEscapedString(&f_, ctx_, s != nullptr ? s : "");
                out(f_.stringEnding);
                return true;
            }
            case DDS_TK_WSTRING: {
                const DDS_Wchar *s;
                std::memcpy(&s, p, sizeof s);
                // Counts up to the terminating zero, since the wide callback takes a length; a
                // null string counts as 0.
                uint32_t n = 0;
                while (s != nullptr && s[n] != 0) ++n;
                out(f_.stringBeginning);
                f_.printEscapedWString(&f_, ctx_, s, n);
                out(f_.stringEnding);
                return true;
            }
            default: return false;
        }
    }

    void out(const char *text) { ZUVXMLSaveContext_freeform(ctx_, "%s", text); }

    // Held by reference, so the format must outlive the printer.
    const DDS_PrintFormat &f_;
    Ctx *ctx_;
};

}  // namespace

bool formatSample(const DDS_TypeCode *tc, const void *sample, const DDS_PrintFormat &format, Ctx *ctx) {
    if (tc == nullptr || sample == nullptr || ctx == nullptr) return false;
    return Printer(format, ctx).top(tc, sample);
}

// Formats twice: the first pass only measures, the second writes. The sample must not change in
// between, or the size no longer fits. A type or sample that cannot be formatted gives ERROR and
// leaves *size untouched.
DDS_ReturnCode_t sampleToString(const DDS_TypeCode *tc, const void *sample, char *text, DDS_UnsignedLong *size,
                                const DDS_PrintFormat &format) {
    if (size == nullptr) return DDS_RETCODE_BAD_PARAMETER;
    ZUVXMLSaveContext counter = ZUV_XML_SAVE_CONTEXT_INITIALIZER;
    ZUVXMLSaveContext_initialize(&counter, nullptr, 0);
    bool ok = formatSample(tc, sample, format, &counter);
    // One more for the terminator: 20 characters need 21, so a buffer of 20 is refused.
    DDS_UnsignedLong needed = counter.outputStringLength + 1;
    ZUVXMLSaveContext_finalize(&counter);
    if (!ok) return DDS_RETCODE_ERROR;
    if (text == nullptr) {
        *size = needed;
        return DDS_RETCODE_OK;
    }
    if (*size < needed) {
        *size = needed;
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    ZUVXMLSaveContext ctx = ZUV_XML_SAVE_CONTEXT_INITIALIZER;
    ZUVXMLSaveContext_initialize(&ctx, text, *size);
    // The walk can succeed while the context records an error, so both are checked.
    ok = formatSample(tc, sample, format, &ctx) && ctx.error == 0;
    ZUVXMLSaveContext_finalize(&ctx);
    *size = needed;
    return ok ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

}  // namespace qolv::print
