// The SQL filter evaluator: runs a compiled program over a sample in
// memory and its sample information.  Comparisons leave a three-way result
// that the following branches test; a comparison whose operand is absent
// (an unset optional member, an unselected union member, a short sequence)
// leaves no result, which counts as false.  Nothing is allocated but the
// room to match a long wide text as UTF-8.
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "qolvcore/reda_string_match.h"
#include "runtime/log_private.h"
#include "sqlfilter/sql_type_support.h"

// Interprets a compiled filter: a loop reads one instruction word after another, compares two
// operands or branches on the last comparison, and stops at a return. An operand comes from a path
// of hops, an offset from the root, a literal in its slot or an address of program data, and is
// sorted into a category that selects the way of comparing. The common shapes of comparison take a
// shorter route that must leave the same state behind. That state is the code position, the
// three-way result and the flag telling whether there is one. Errors are logged and make the
// filter false.
#define SUBMODULE DDS_SUBMODULE_MASK_SQLFILTER

extern "C" {
// Walks a member path from the root; the member's address, or null when
// it is absent.
const void *DDS_SqlFilterEvaluator_dereference_ptr(const void *root, const char *path_area, uint32_t path_offset);
const DDS_GUID_t *DDS_FilterSampleInfo_getGuid(const DDS_FilterSampleInfo *info, int32_t id);
// One operand at *pc as a 32-bit value (pc moves past it); *present is
// false for an absent member.
int32_t DDS_SqlFilterEvaluator_get_long(const void *root, const char *path_area, const char **pc, uint32_t kind,
                                        uint32_t storage, DDS_Boolean *present);
uint32_t DDS_SqlFilterEvaluator_get_ulong(const void *root, const char *path_area, const char **pc, uint32_t kind,
                                          uint32_t storage, DDS_Boolean *present);
// -1, 0 or 1 in signed or unsigned 64-bit order.
int DDS_SqlFilterEvaluator_compare_longlong(int64_t left, int64_t right);
int DDS_SqlFilterEvaluator_compare_ulonglong(uint64_t left, uint64_t right);
// Widens the 32-bit value held in a 64-bit cell, in place.
void DDS_SqlFilterEvaluator_convert_long_to_longlong(int64_t *cell);
void DDS_SqlFilterEvaluator_convert_long_to_ulonglong(uint64_t *cell);
}

namespace {

const char *const EVALUATE_METHOD = "DDS_SqlFilter_evaluate";

void logError(const char *text) { DDSLog_exception(SUBMODULE, EVALUATE_METHOD, DDS_LOG_DEBUG_s, text); }

// Copies the bytes out, so the address needs no alignment for T.
template <class T>
T load(const void *p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Operand categories; the four integer ones come first.
enum Category : uint8_t {
    // The order matters: tests such as c <= CAT_UNSIGNED32 and c <= CAT_UNSIGNED64 pick out the
    // 32-bit and the integer categories by range.
    CAT_SIGNED32,
    CAT_UNSIGNED32,
    CAT_SIGNED64,
    CAT_UNSIGNED64,
    CAT_BOOLEAN,
    CAT_FLOAT,
    CAT_DOUBLE,
    CAT_TEXT,
    CAT_BYTES,
    CAT_NULL,
    CAT_AGGREGATE,
    CAT_UNKNOWN
};

// By kind (0 to 21).
const uint8_t kCategories[22] = {CAT_NULL,      CAT_SIGNED32,  CAT_SIGNED32,   CAT_UNSIGNED32, CAT_UNSIGNED32,
                                 CAT_FLOAT,     CAT_DOUBLE,    CAT_BOOLEAN,    CAT_TEXT,       CAT_UNSIGNED32,
                                 CAT_AGGREGATE, CAT_AGGREGATE, CAT_UNSIGNED32, CAT_TEXT,       CAT_AGGREGATE,
                                 CAT_AGGREGATE, CAT_AGGREGATE, CAT_SIGNED64,   CAT_UNSIGNED64, CAT_AGGREGATE,
                                 CAT_TEXT,      CAT_TEXT};

// A kind beyond the table, other than the octet array, is unknown, which makes the fetch fail.
inline uint8_t categoryOf(uint32_t kind) {
    if (kind < 22) return kCategories[kind];
    return kind == SQL_KIND_OCTET_ARRAY ? CAT_BYTES : CAT_UNKNOWN;
}

inline bool isInteger(uint8_t c) { return c <= CAT_UNSIGNED64; }
// A boolean is not a number here, so it compares with another boolean or with NULL but not with an
// integer.
inline bool isNumber(uint8_t c) { return c <= CAT_UNSIGNED64 || c == CAT_FLOAT || c == CAT_DOUBLE; }

// One fetched operand.
struct Operand {
    // The category tells which field holds the value. Signed 32-bit values are kept sign-extended
    // in i and unsigned ones zero-extended in u, so they can be compared as 64-bit values
    // directly.
    union {
        int64_t i;
        uint64_t u;
        double d;
        float f;
        const void *p;
    } v;
    uint32_t length;  // bytes of an octet array
    uint8_t category;
    // When false, v holds nothing and must not be read.
    bool present;
    bool wide;           // a text of 16-bit units
    // For a char operand v.p points in here, so a copied Operand would still refer to the
    // original's buffer.
    uint16_t single[2];  // a char or wide char as a text of one unit
};

// The hops other than moving and following pointers.
bool checkHop(const char *at, const DDS_SqlFilterPathHop &h, const char **next) {
    *next = at;
    switch (sqlHopKind(h.operation)) {
        case SQL_HOP_LOAD_POINTER: *next = load<const char *>(at + h.aux_offset); return *next != nullptr;
        case SQL_HOP_UNION_CHECK: {
            int64_t value = 0;
            // The address has already been moved to the member, so aux_offset leads back to the
            // discriminator. In this hop offset carries the discriminator's kind.
            if (!DDS_SqlTypeSupport_DynamicType_get_label(uint32_t(h.offset), at - h.aux_offset, &value)) return false;
            int32_t selected = DDS_SqlTypeSupport_DynamicType_get_label_index(h.type, value);
            // With labels 1 on member 0 and 5 on member 1, a discriminator of 5 passes a hop for
            // index 1. A discriminator of 7 has no label, gives -1 and passes only where
            // default_allowed is set.
            return selected == h.index || (selected == -1 && h.default_allowed);
        }
        // Only the length is read, so one sequence type serves for any element. Index 3 needs a
        // length of at least 4.
        case SQL_HOP_SEQUENCE_CHECK: return reinterpret_cast<const DDS_StringSeq *>(at)->length > uint32_t(h.index);
        default: return true;
    }
}

__attribute__((always_inline)) inline const void *dereference(const void *root, const char *path_area,
                                                              uint32_t path_offset) {
    // Path records are 8-byte aligned in the path area.  The current
    // address is never null between hops: following a pointer checks it.
    const auto *path = reinterpret_cast<const DDS_SqlFilterPath *>(path_area + path_offset);
    const char *at = static_cast<const char *>(root);
    const DDS_SqlFilterPathHop *hop = path->hops;
    // The most common path: a member of the sample behind the root's
    // first pointer.
    if (path->last_hop == 2 && hop[0].operation == sqlHopOperation(SQL_HOP_ADD_OFFSET) &&
        hop[1].operation == sqlHopOperation(SQL_HOP_DEREFERENCE, 1) &&
        hop[2].operation == sqlHopOperation(SQL_HOP_ADD_OFFSET)) {
        // Does the work of the first two hops in one load; the null check on the next line
        // replaces the one in the loop.
        at = load<const char *>(at + hop[0].offset);
        return at != nullptr ? at + hop[2].offset : nullptr;
    }
    // last_hop is the index of the final hop, not a count, hence the 1 added.
    for (const DDS_SqlFilterPathHop *end = hop + path->last_hop + 1; hop < end; ++hop) {
        uint16_t operation = hop->operation;
        if (sqlHopKind(operation) == SQL_HOP_ADD_OFFSET) {
            at += hop->offset;
        } else if (sqlHopKind(operation) == SQL_HOP_DEREFERENCE) {
            // One hop can follow several pointers in a row; a null at any level makes the member
            // absent.
            for (uint16_t n = sqlHopCount(operation); n > 0; --n) {
                at = load<const char *>(at);
                if (at == nullptr) return nullptr;
            }
        } else if (!checkHop(at, *hop, &at)) {
            return nullptr;
        }
    }
    return at;
}

// Reads the value of the kind at address (a member, or data of the program).
__attribute__((always_inline)) inline bool readValue(Operand *o, uint32_t kind, uint32_t storage, const char *at) {
    // Reads the value by its exact width and widens it into the field that the category expects.
    // False means the kind has no reading here.
    switch (kind) {
        case DDS_TK_LONG: o->v.i = load<int32_t>(at); return true;
        case DDS_TK_STRING:
        case DDS_TK_WSTRING:
            // Program data is the text itself, while a member holds a pointer to its text. A null
            // pointer makes the operand absent, just like an unset member.
            o->v.p = storage == SQL_STORAGE_DATA ? at : load<const void *>(at);
            o->wide = kind == DDS_TK_WSTRING;
            o->present = o->v.p != nullptr;
            return true;
        case DDS_TK_SHORT: o->v.i = load<int16_t>(at); return true;
        case DDS_TK_USHORT: o->v.u = load<uint16_t>(at); return true;
        case DDS_TK_ULONG:
        case DDS_TK_ENUM: o->v.u = load<uint32_t>(at); return true;
        case DDS_TK_OCTET: o->v.u = load<uint8_t>(at); return true;
        case DDS_TK_BOOLEAN: o->v.i = load<uint8_t>(at); return true;
        case DDS_TK_FLOAT: o->v.f = load<float>(at); return true;
        case DDS_TK_DOUBLE: o->v.d = load<double>(at); return true;
        case DDS_TK_LONGLONG: o->v.i = load<int64_t>(at); return true;
        case DDS_TK_ULONGLONG: o->v.u = load<uint64_t>(at); return true;
        case DDS_TK_CHAR:
        case DDS_TK_WCHAR:
            // A text of one unit: a narrow one is read as bytes.
            o->wide = kind == DDS_TK_WCHAR;
            if (o->wide) {
                o->single[0] = load<uint16_t>(at);
                o->single[1] = 0;
            } else {
                // The unit and its terminator are copied as bytes into the 16-bit buffer, so that
                // it reads as an ordinary narrow text.
                char unit[2] = {load<char>(at), '\0'};
                std::memcpy(o->single, unit, sizeof unit);
            }
            o->v.p = o->single;
            return true;
        // The bytes stay where they are; the length was taken from the code by fetchOperand().
        case SQL_KIND_OCTET_ARRAY: o->v.p = at; return true;
        // Aggregates and NULL have no value to read; being present or not is all that a comparison
        // uses.
        default: return o->category == CAT_AGGREGATE || o->category == CAT_NULL;
    }
}

inline bool immediate(Operand *o, const char *slot) {
    switch (o->category) {
        // A float literal is stored in its slot as a double and narrowed here.
        case CAT_FLOAT: o->v.f = float(load<double>(slot)); return true;
        case CAT_DOUBLE: o->v.d = load<double>(slot); return true;
        case CAT_SIGNED64:
        case CAT_UNSIGNED64: o->v.i = load<int64_t>(slot); return true;
        case CAT_UNSIGNED32: o->v.u = load<uint32_t>(slot); return true;
        case CAT_TEXT: return false;  // texts are never immediate
        default: o->v.i = load<int32_t>(slot); return true;
    }
}

// Fetches one operand at pc, moving pc past its slots; false for a kind
// the evaluator does not know.
__attribute__((always_inline)) inline bool fetchOperand(const void *root, const char *pathArea, Operand *o,
                                                        uint32_t kind, uint32_t storage, const char **pc) {
    // The slot is remembered before pc moves. pc is moved even when the operand turns out absent,
    // so the next fetch or instruction starts at the right place.
    const char *slot = *pc;
    *pc += SQL_SLOT;
    o->category = categoryOf(kind);
    o->present = true;
    o->wide = false;
    // An octet array takes two slots: the first locates the bytes, the second holds their number.
    if (kind == SQL_KIND_OCTET_ARRAY) {
        o->length = uint32_t(load<int64_t>(*pc));
        *pc += SQL_SLOT;
    }
    if (o->category == CAT_UNKNOWN) return false;
    const char *at;
    if (storage == SQL_STORAGE_PATH) {
        at = static_cast<const char *>(dereference(root, pathArea, load<uint32_t>(slot)));
    } else if (storage == SQL_STORAGE_IMMEDIATE) {
        return immediate(o, slot);
    } else if (storage == SQL_STORAGE_ROOT_OFFSET) {
        at = reinterpret_cast<const char *>(root) + load<int32_t>(slot);
    } else {
        // The remaining storage keeps an address in the slot, as for literals in the program's
        // data.
        at = load<const char *>(slot);
    }
    if (at == nullptr) {
        o->present = false;
        return true;
    }
    return readValue(o, kind, storage, at);
}

// What one evaluation works on. It changes neither the program nor the sample, and the running
// state lives in run().
struct Machine {
    const DDS_SqlFilterProgram *program;
    // The sample and its information, in that order. Paths start from the address of this array,
    // so a first hop of offset 0 followed by a dereference reaches the sample, and the next
    // pointer reaches the information.
    const void *root[2];

    __attribute__((always_inline)) inline bool fetch(Operand *o, uint32_t kind, uint32_t storage,
                                                     const char **pc) const {
        return fetchOperand(root, program->path_start, o, kind, storage, pc);
    }

    bool run() const;
    bool fastCompare(uint32_t word, const char **pc, int *r, bool *pending, bool *error) const;
};

// Packs a comparison into one word: opcode from bit 28, left kind from 17, right kind from 6, left
// storage from 3 and right storage from 0. The sqlCompare functions must take it apart the same
// way, or the fast shapes would not be recognised.
constexpr uint32_t compareWord(uint32_t op, uint32_t lk, uint32_t lc, uint32_t rk, uint32_t rc) {
    return (op << 28) | (lk << 17) | (rk << 6) | (lc << 3) | rc;
}
// The shapes most expressions are made of.
constexpr uint32_t kLongMemberWithLiteral =
    compareWord(SQL_OP_COMPARE, DDS_TK_LONG, SQL_STORAGE_PATH, DDS_TK_LONG, SQL_STORAGE_IMMEDIATE);
constexpr uint32_t kStringMemberWithLiteral =
    compareWord(SQL_OP_COMPARE, DDS_TK_STRING, SQL_STORAGE_PATH, DDS_TK_STRING, SQL_STORAGE_DATA);
constexpr uint32_t kStringMemberMatchesLiteral =
    compareWord(SQL_OP_PATTERN_COMPARE, DDS_TK_STRING, SQL_STORAGE_PATH, DDS_TK_STRING, SQL_STORAGE_DATA);

template <class T>
inline int threeWay(T l, T r) {
    return l < r ? -1 : (r < l ? 1 : 0);
}

inline int floating(double d) { return d == 0 ? 0 : (d > 0 ? 1 : -1); }

// A negative signed value wraps as in C: -1 becomes the largest 64-bit value.
inline uint64_t asUnsigned64(const Operand &o) {
    return o.category == CAT_UNSIGNED32 ? uint64_t(uint32_t(o.v.u)) : uint64_t(o.v.i);
}

// Follows the C conversions: two signed 32-bit values compare as signed, a mixed 32-bit pair as
// unsigned, so -1 against an unsigned 1 gives 1. Wider pairs compare as unsigned when either side
// is unsigned 64-bit, else as signed.
inline int compareIntegers(const Operand &l, const Operand &r) {
    if (l.category <= CAT_UNSIGNED32 && r.category <= CAT_UNSIGNED32) {
        if (l.category == CAT_SIGNED32 && r.category == CAT_SIGNED32) return threeWay(l.v.i, r.v.i);
        return threeWay(uint32_t(l.v.u), uint32_t(r.v.u));
    }
    if (l.category == CAT_UNSIGNED64 || r.category == CAT_UNSIGNED64) {
        return DDS_SqlFilterEvaluator_compare_ulonglong(asUnsigned64(l), asUnsigned64(r));
    }
    int64_t a = l.v.i;
    int64_t b = r.v.i;
    // Keeps an unsigned 32-bit value positive in the signed 64-bit comparison: 4000000000 stays
    // 4000000000.
    if (l.category == CAT_UNSIGNED32)
        DDS_SqlFilterEvaluator_convert_long_to_ulonglong(reinterpret_cast<uint64_t *>(&a));
    if (r.category == CAT_UNSIGNED32)
        DDS_SqlFilterEvaluator_convert_long_to_ulonglong(reinterpret_cast<uint64_t *>(&b));
    return DDS_SqlFilterEvaluator_compare_longlong(a, b);
}

double asDouble(const Operand &o) {
    switch (o.category) {
        case CAT_FLOAT: return o.v.f;
        case CAT_DOUBLE: return o.v.d;
        case CAT_UNSIGNED32: return double(uint32_t(o.v.u));
        case CAT_UNSIGNED64: return double(o.v.u);
        default: return double(o.v.i);
    }
}

float asFloat(const Operand &o) { return o.category == CAT_FLOAT ? o.v.f : float(asDouble(o)); }

int compareFloating(const Operand &l, const Operand &r) {
    // One float side makes both floats. A float member holding 0.1 then equals the literal 0.1; as
    // doubles they would differ, because the float widens to about 0.10000000149.
    if (l.category == CAT_FLOAT || r.category == CAT_FLOAT) return floating(double(asFloat(l) - asFloat(r)));
    return floating(asDouble(l) - asDouble(r));
}

// Narrow units are signed, so bytes from 0x80 up are negative: 0xE9 reads as -23.
inline int32_t unitAt(const Operand &o, size_t i) {
    if (o.wide) return static_cast<const uint16_t *>(o.v.p)[i];
    return static_cast<const signed char *>(o.v.p)[i];
}

// Compares two zero-terminated texts unit by unit, narrow or wide in any mix. The result may be
// any integer, since relations test its sign.
int compareUnits(const Operand &l, const Operand &r) {
    for (size_t i = 0;; ++i) {
        int32_t a = unitAt(l, i);
        int32_t b = unitAt(r, i);
        if (a != b || a == 0) {
            if (a == 0 && b == 0) return 0;
            // The end of a text sorts before everything, which the difference alone would miss:
            // against the unit -23 it would be 0 - (-23) = 23 and put the shorter text last.
            if (a == 0) return -1;
            if (b == 0) return 1;
            return a - b;
        }
    }
}

// How many UTF-8 bytes a wide unit takes.
size_t utf8Size(uint32_t c) { return c < 0x80 ? 1 : (c < 0x800 ? 2 : 3); }

// A wide text as UTF-8: in the small buffer when it fits, else in memory
// of its own; text() is null only when that memory could not be had.
class NarrowedText {
public:
    // Measures first and then encodes. The size starts at 1 for the terminator, and both passes
    // rely on utf8Size(), so they agree on the length.
    explicit NarrowedText(const uint16_t *units) {
        size_t size = 1;
        for (const uint16_t *u = units; *u != 0; ++u) size += utf8Size(*u);
        if (size > sizeof small_) {
            large_.reset(new (std::nothrow) char[size]);
            // Leaves text_ null, which is how the caller learns of the failure.
            if (large_ == nullptr) return;
        }
        char *buffer = large_ != nullptr ? large_.get() : small_;
        size_t n = 0;
        for (const uint16_t *u = units; *u != 0; ++u) {
            const uint32_t c = *u;
            const size_t need = utf8Size(c);
            if (need == 1) {
                buffer[n++] = char(c);
            } else if (need == 2) {
                // Two bytes for 0x80 to 0x7FF: 0xE9 becomes C3 A9.
                buffer[n++] = char(0xC0 | (c >> 6));
                buffer[n++] = char(0x80 | (c & 0x3F));
            } else {
                // Three bytes for the rest: 0x20AC becomes E2 82 AC.
                buffer[n++] = char(0xE0 | (c >> 12));
                buffer[n++] = char(0x80 | ((c >> 6) & 0x3F));
                buffer[n++] = char(0x80 | (c & 0x3F));
            }
        }
        buffer[n] = '\0';
        text_ = buffer;
    }
    // Not copyable, because text_ may point into the object's own small_ buffer.
    NarrowedText(const NarrowedText &) = delete;
    NarrowedText &operator=(const NarrowedText &) = delete;

    const char *text() const { return text_; }

private:
    char small_[512];
    std::unique_ptr<char[]> large_;
    const char *text_ = nullptr;
};

// NoResult means that an operand was absent and evaluation goes on; Error ends it with false.
enum class Outcome { Result, NoResult, Error };

Outcome compareTexts(const DDS_SqlFilterProgram *p, const Operand &l, const Operand &r, uint32_t word, int *result) {
    // The library comparison applies to two string operands with encoding kind 0 and a
    // normalization set. Other pairs, chars and wide texts among them, are compared by their
    // units.
    if (sqlCompareLeftKind(word) == DDS_TK_STRING && sqlCompareRightKind(word) == DDS_TK_STRING &&
        p->character_encoding_kind == 0 && p->unicode_normalization_kind != 0) {
        // Zero is success here, unlike the match functions below, where zero means failure.
        if (REDAString_utf8Compare(result, static_cast<const char *>(l.v.p), static_cast<const char *>(r.v.p),
                                   p->unicode_normalization_kind) != 0) {
            logError("error comparing string values");
            return Outcome::Error;
        }
        return Outcome::Result;
    }
    *result = compareUnits(l, r);
    return Outcome::Result;
}

// Both base values have bit 0 clear, so adding 1 sets just that bit: 0x42 becomes 0x43 and 0x2
// becomes 0x3.
uint32_t matchFlags(const DDS_SqlFilterProgram *p) {
    uint32_t flags = p->character_encoding_kind == 0 ? 0x42u : 0x2u;
    return p->escaped_characters == 0 ? flags + 1 : flags;
}

Outcome matchTexts(const DDS_SqlFilterProgram *p, const char *text, const char *patterns, int *result) {
    // The right text is a list of patterns separated by commas, and one match is enough. A match
    // gives 0 and a mismatch 1, so the equal and not-equal relations read as matching and not
    // matching.
    int match = 0;
    if (REDAString_hasMatchingElementX(&match, text, patterns, ',', matchFlags(p), p->unicode_normalization_kind, 0) ==
        0) {
        logError("error comparing string values");
        return Outcome::Error;
    }
    *result = match ? 0 : 1;
    return Outcome::Result;
}

// A pattern that is a literal prefix and a trailing '*' (its prefix length
// found when the program was generated), with the matcher's result.
Outcome matchPrefix(const DDS_SqlFilterProgram *p, const char *text, const char *pattern, uint32_t length,
                    int *result) {
    // Uses the same flags and the same 0 or 1 result as matchTexts(), so the branches cannot tell
    // which of the two ran.
    int match = 0;
    if (REDAString_hasMatchingPrefix(&match, text, pattern, length, matchFlags(p), p->unicode_normalization_kind) ==
        0) {
        logError("error comparing string values");
        return Outcome::Error;
    }
    *result = match ? 0 : 1;
    return Outcome::Result;
}

// Wide texts are matched as UTF-8, whatever their length.
__attribute__((noinline)) Outcome matchWide(const DDS_SqlFilterProgram *p, const Operand &l, const Operand &r,
                                            int *result) {
    // Declared out here so that the buffers live until matchTexts() has returned. A narrow side is
    // passed on as it is.
    std::optional<NarrowedText> left;
    std::optional<NarrowedText> right;
    const char *text = static_cast<const char *>(l.v.p);
    const char *patterns = static_cast<const char *>(r.v.p);
    if (l.wide) text = left.emplace(static_cast<const uint16_t *>(l.v.p)).text();
    if (r.wide) patterns = right.emplace(static_cast<const uint16_t *>(r.v.p)).text();
    if (text == nullptr || patterns == nullptr) {
        logError("error comparing string values");
        return Outcome::Error;
    }
    return matchTexts(p, text, patterns, result);
}

Outcome matchPattern(const DDS_SqlFilterProgram *p, const Operand &l, const Operand &r, int *result) {
    if (l.wide || r.wide) return matchWide(p, l, r, result);
    return matchTexts(p, static_cast<const char *>(l.v.p), static_cast<const char *>(r.v.p), result);
}

inline Outcome compare(const DDS_SqlFilterProgram *p, uint32_t word, const Operand &l, const Operand &r, int *result) {
    uint8_t lc = l.category;
    uint8_t rc = r.category;
    // NULL comes first because here an absent member is an answer, not a missing result: it gives
    // 0, so equality with NULL holds. A present member gives 1 or -1, both unequal.
    if (rc == CAT_NULL || lc == CAT_NULL) {
        const Operand &member = rc == CAT_NULL ? l : r;
        if (sqlOpcode(word) == SQL_OP_PATTERN_COMPARE && lc != CAT_TEXT) {
            logError("special compare on non-string operand");
            return Outcome::Error;
        }
        *result = !member.present ? 0 : (member.category == CAT_AGGREGATE ? 1 : -1);
        return Outcome::Result;
    }
    if (sqlOpcode(word) == SQL_OP_PATTERN_COMPARE) {
        if (lc != CAT_TEXT) {
            logError("special compare on non-string operand");
            return Outcome::Error;
        }
        if (!l.present || !r.present) return Outcome::NoResult;
        return matchPattern(p, l, r, result);
    }
    // Tested before the categories, so a pair that does not fit together raises no error while one
    // side is absent.
    if (!l.present || !r.present) return Outcome::NoResult;
    if (isInteger(lc) && isInteger(rc)) {
        *result = compareIntegers(l, r);
    } else if (lc == CAT_BOOLEAN && rc == CAT_BOOLEAN) {
        *result = (l.v.i != 0) == (r.v.i != 0) ? 0 : 1;
    } else if (isNumber(lc) && isNumber(rc)) {
        *result = compareFloating(l, r);
    } else if (lc == CAT_TEXT && rc == CAT_TEXT) {
        return compareTexts(p, l, r, word, result);
    } else if (lc == CAT_BYTES && rc == CAT_BYTES) {
        *result = int(l.length) - int(r.length);
        // The length decides first, so memcmp runs only on arrays of equal length and stays within
        // both.
        if (*result == 0) {
            int c = std::memcmp(l.v.p, r.v.p, l.length);
            *result = c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
    } else {
        logError(lc == CAT_AGGREGATE ? "unrecognized left operand" : "unrecognized right operand");
        return Outcome::Error;
    }
    return Outcome::Result;
}

// Tests the sign of a three-way result. Equality is the default case.
bool relationHolds(int32_t relation, int r) {
    switch (relation) {
        case SQL_REL_NOT_EQUAL: return r != 0;
        case SQL_REL_LESS_EQUAL: return r <= 0;
        case SQL_REL_LESS: return r < 0;
        case SQL_REL_GREATER_EQUAL: return r >= 0;
        case SQL_REL_GREATER: return r > 0;
        default: return r == 0;
    }
}

// Runs the program from its first word. Nothing limits pc, so the program has to reach a return on
// its own.
bool Machine::run() const {
    const char *pc = program->code_start;
    // True when the last comparison left a result in r. Branches do not change either, so several
    // in a row can test one comparison.
    bool pending = false;
    int r = 0;
    for (;;) {
        uint32_t word = load<uint32_t>(pc);
        switch (sqlOpcode(word)) {
            // The low 28 bits carry the answer; non-zero is true.
            case SQL_OP_RETURN: return (word & 0x0FFFFFFFu) != 0;
            case SQL_OP_OR_BRANCH:
            case SQL_OP_AND_BRANCH: {
                int32_t relation = sqlBranchRelation(word);
                if (relation == 7) {
                    logError("unknown compare relationship");
                    return false;
                }
                // Without a result the relation is not looked at: an AND branch jumps and an OR
                // branch falls through, each treating the comparison as false.
                bool jump = relation == SQL_REL_ALWAYS ||
                            (pending ? relationHolds(relation, r) : sqlOpcode(word) == SQL_OP_AND_BRANCH);
                // Targets count slots from the branch itself: 3 lands three slots further, and not
                // jumping moves on by one.
                pc += jump ? SQL_SLOT * sqlBranchTarget(word) : SQL_SLOT;
                break;
            }
            case SQL_OP_COMPARE:
            case SQL_OP_PATTERN_COMPARE: {
                bool error = false;
                if (fastCompare(word, &pc, &r, &pending, &error)) {
                    if (error) return false;
                    break;
                }
                pc += SQL_SLOT;
                Operand l;
                Operand rr;
                // Left before right: both fetches move the same pc, and the operands lie in that
                // order after the word.
                if (!fetch(&l, sqlCompareLeftKind(word), sqlCompareLeftClass(word), &pc)) {
                    logError("unrecognized left operand");
                    return false;
                }
                if (!fetch(&rr, sqlCompareRightKind(word), sqlCompareRightClass(word), &pc)) {
                    logError("unrecognized right operand");
                    return false;
                }
                Outcome o = compare(program, word, l, rr, &r);
                if (o == Outcome::Error) return false;
                pending = o == Outcome::Result;
                break;
            }
            default: logError("unrecognized opcode"); return false;
        }
    }
}

// A member against a literal of one of the common shapes, read directly;
// false for any other comparison.
bool Machine::fastCompare(uint32_t word, const char **pc, int *r, bool *pending, bool *error) const {
    // The whole word must match, so kinds, storage and opcode are settled by one test and need no
    // decoding below.
    if (word != kLongMemberWithLiteral && word != kStringMemberWithLiteral && word != kStringMemberMatchesLiteral) {
        return false;
    }
    const char *at = *pc;
    // The instruction is laid out as the word at 0, the member's path offset at 8 and the literal
    // at 16. pc moves past all 24 bytes before anything can return, as the two fetches would have
    // done.
    const char *member = static_cast<const char *>(dereference(root, program->path_start, load<uint32_t>(at + 8)));
    const char *literal = at + 16;
    *pc = at + 24;
    if (member == nullptr) {
        *pending = false;
        return true;
    }
    if (word == kLongMemberWithLiteral) {
        *r = threeWay(load<int32_t>(member), load<int32_t>(literal));
        *pending = true;
        return true;
    }
    const char *text = load<const char *>(member);
    // A null string pointer counts as absent, as in readValue().
    if (text == nullptr) {
        *pending = false;
        return true;
    }
    Outcome o;
    // The hint is the prefix length plus one, so that 0 can mean no hint: abc* has 4 and a lone *
    // has 1.
    uint32_t prefixHint = load<uint32_t>(at + SQL_PREFIX_HINT_OFFSET);
    if (word == kStringMemberMatchesLiteral && prefixHint != 0) {
        o = matchPrefix(program, text, load<const char *>(literal), prefixHint - 1, r);
    } else if (word == kStringMemberMatchesLiteral) {
        o = matchTexts(program, text, load<const char *>(literal), r);
    } else {
        Operand l;
        Operand rr;
        // Just the fields that compareTexts() goes by are set, besides the category.
        l.category = rr.category = CAT_TEXT;
        l.wide = rr.wide = false;
        l.v.p = text;
        rr.v.p = load<const char *>(literal);
        o = compareTexts(program, l, rr, word, r);
    }
    *error = o == Outcome::Error;
    *pending = o == Outcome::Result;
    return true;
}

}  // namespace

extern "C" {

// Gives other code the same walk as the evaluator. The root itself is not checked for null, unlike
// the pointers met on the way.
const void *DDS_SqlFilterEvaluator_dereference_ptr(const void *root, const char *path_area, uint32_t path_offset) {
    return dereference(root, path_area, path_offset);
}

int DDS_SqlFilterEvaluator_compare_longlong(int64_t left, int64_t right) { return threeWay(left, right); }

int DDS_SqlFilterEvaluator_compare_ulonglong(uint64_t left, uint64_t right) { return threeWay(left, right); }

// Drops the upper half and extends the sign: a cell of 0xFFFFFFFF becomes -1.
void DDS_SqlFilterEvaluator_convert_long_to_longlong(int64_t *cell) { *cell = int64_t(int32_t(uint32_t(*cell))); }

// Drops the upper half and fills with zeros: a cell of -1 becomes 4294967295.
void DDS_SqlFilterEvaluator_convert_long_to_ulonglong(uint64_t *cell) { *cell = uint64_t(uint32_t(*cell)); }

// Shares the evaluator's fetch, so pc moves by the same slots. An unknown kind is reported as
// absent, and an absent operand returns 0; *present tells that from a real 0.
int32_t DDS_SqlFilterEvaluator_get_long(const void *root, const char *path_area, const char **pc, uint32_t kind,
                                        uint32_t storage, DDS_Boolean *present) {
    Operand o{};
    const bool known = fetchOperand(root, path_area, &o, kind, storage, pc);
    *present = known && o.present ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return *present ? int32_t(o.v.i) : 0;
}

uint32_t DDS_SqlFilterEvaluator_get_ulong(const void *root, const char *path_area, const char **pc, uint32_t kind,
                                          uint32_t storage, DDS_Boolean *present) {
    Operand o{};
    const bool known = fetchOperand(root, path_area, &o, kind, storage, pc);
    *present = known && o.present ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    // Keeps the low 32 bits, so a 64-bit operand of 4294967297 returns 1.
    return *present ? uint32_t(o.v.u) : 0;
}

// The pointer leads into info and is valid as long as info is. A null info or an id not listed
// gives null.
const DDS_GUID_t *DDS_FilterSampleInfo_getGuid(const DDS_FilterSampleInfo *info, int32_t id) {
    if (info == nullptr) return nullptr;
    switch (id) {
        case SQL_INFO_SI_WRITER_GUID: return &info->sample_identity.writer_guid;
        case SQL_INFO_RSI_WRITER_GUID: return &info->related_sample_identity.writer_guid;
        case SQL_INFO_RELATED_READER_GUID: return &info->related_reader_guid;
        case SQL_INFO_RELATED_SOURCE_GUID: return &info->related_source_guid;
        case SQL_INFO_SOURCE_GUID: return &info->source_guid;
        default: return nullptr;
    }
}

// Entry point for one sample; the first argument is not used. A missing program and an error
// during the run both give false, the same answer as a sample that does not match.
DDS_Boolean DDS_SqlFilter_evaluate(void *, void *compiled_filter, const void *sample,
                                   const DDS_FilterSampleInfo *meta_data) {
    const auto *program = static_cast<const DDS_SqlFilterProgram *>(compiled_filter);
    if (program == nullptr) return DDS_BOOLEAN_FALSE;
    // A null sample or null information is not refused here: a path that follows that pointer ends
    // there, and its member counts as absent.
    Machine m{program, {sample, meta_data}};
    return m.run() ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

}  // extern "C"
