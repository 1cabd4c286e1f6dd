// The SQL filter evaluator: runs a compiled program over a sample in
// memory and its sample information.  Comparisons leave a three-way result
// that the following branches test; a comparison whose operand is absent
// (an unset optional member, an unselected union member, a short sequence)
// leaves no result, which counts as false.  Nothing is allocated.
#include <cstring>

#include "qolvcore/reda_string_match.h"
#include "runtime/log_private.h"
#include "sqlfilter/sql_type_support.h"

#define SUBMODULE DDS_SUBMODULE_MASK_SQLFILTER

extern "C" {
// Walks a member path from the root; the member's address, or null when
// it is absent.
const void *DDS_SqlFilterEvaluator_dereference_ptr(const void *root, const char *path_area, uint32_t path_offset);
const DDS_GUID_t *DDS_FilterSampleInfo_getGuid(const DDS_FilterSampleInfo *info, int32_t id);
}

namespace {

const char *const METHOD = "DDS_SqlFilter_evaluate";

void logError(const char *text) { DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_DEBUG_s, text); }

template <class T>
T load(const void *p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

enum class Category {
    Null,
    Boolean,
    Signed32,
    Unsigned32,
    Signed64,
    Unsigned64,
    Float,
    Double,
    Text,
    Bytes,
    Aggregate,
    Unknown
};

Category categoryOf(uint32_t kind) {
    switch (kind) {
        case DDS_TK_NULL: return Category::Null;
        case DDS_TK_BOOLEAN: return Category::Boolean;
        case DDS_TK_SHORT:
        case DDS_TK_LONG: return Category::Signed32;
        case DDS_TK_USHORT:
        case DDS_TK_ULONG:
        case DDS_TK_OCTET:
        case DDS_TK_ENUM: return Category::Unsigned32;
        case DDS_TK_LONGLONG: return Category::Signed64;
        case DDS_TK_ULONGLONG: return Category::Unsigned64;
        case DDS_TK_FLOAT: return Category::Float;
        case DDS_TK_DOUBLE: return Category::Double;
        case DDS_TK_CHAR:
        case DDS_TK_STRING:
        case DDS_TK_WCHAR:
        case DDS_TK_WSTRING: return Category::Text;
        case SQL_KIND_OCTET_ARRAY: return Category::Bytes;
        case DDS_TK_STRUCT:
        case DDS_TK_UNION:
        case DDS_TK_SEQUENCE:
        case DDS_TK_ARRAY:
        case DDS_TK_ALIAS:
        case DDS_TK_LONGDOUBLE: return Category::Aggregate;
        default: return Category::Unknown;
    }
}

// One fetched operand.
struct Operand {
    Category category;
    bool present;
    bool wide;  // a text of 16-bit units
    union {
        int64_t i;
        uint64_t u;
        double d;
        float f;
        const void *p;
    } v;
    uint32_t length;     // bytes of an octet array
    uint16_t single[2];  // a char or wide char as a text of one unit
    char singleNarrow[2];
};

bool walkHop(const char **cur, const DDS_SqlFilterPathHop &h) {
    const char *at = *cur;
    switch (sqlHopKind(h.operation)) {
        case SQL_HOP_DEREFERENCE:
            for (uint16_t n = sqlHopCount(h.operation); n > 0 && at != nullptr; --n) at = load<const char *>(at);
            break;
        case SQL_HOP_LOAD_POINTER: at = at != nullptr ? load<const char *>(at + h.aux_offset) : nullptr; break;
        case SQL_HOP_ADD_OFFSET: at = at != nullptr ? at + h.offset : nullptr; break;
        case SQL_HOP_UNION_CHECK: {
            int64_t value = 0;
            if (at == nullptr ||
                !DDS_SqlTypeSupport_DynamicType_get_label(uint32_t(h.offset), at - h.aux_offset, &value)) {
                return false;
            }
            int32_t selected = DDS_SqlTypeSupport_DynamicType_get_label_index(h.type, value);
            if (selected != h.index && !(selected == -1 && h.default_allowed)) return false;
            break;
        }
        case SQL_HOP_SEQUENCE_CHECK:
            if (at == nullptr || reinterpret_cast<const DDS_StringSeq *>(at)->length <= uint32_t(h.index)) return false;
            break;
        default: break;
    }
    *cur = at;
    return at != nullptr;
}

// Reads the value of the kind at address (a member, or data of the program).
bool readValue(Operand *o, uint32_t kind, uint32_t storage, const char *at) {
    switch (kind) {
        case DDS_TK_SHORT: o->v.i = load<int16_t>(at); return true;
        case DDS_TK_LONG: o->v.i = load<int32_t>(at); return true;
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
            o->singleNarrow[0] = load<char>(at);
            o->singleNarrow[1] = '\0';
            o->v.p = o->singleNarrow;
            return true;
        case DDS_TK_WCHAR:
            o->single[0] = load<uint16_t>(at);
            o->single[1] = 0;
            o->v.p = o->single;
            o->wide = true;
            return true;
        case DDS_TK_STRING:
        case DDS_TK_WSTRING:
            o->v.p = storage == SQL_STORAGE_DATA ? at : load<const void *>(at);
            o->wide = kind == DDS_TK_WSTRING;
            o->present = o->v.p != nullptr;
            return true;
        case SQL_KIND_OCTET_ARRAY: o->v.p = at; return true;
        default: return o->category == Category::Aggregate || o->category == Category::Null;
    }
}

struct Machine {
    const DDS_SqlFilterProgram *program;
    const void *root[2];

    // Fetches one operand at pc, moving pc past its slots; false for a kind
    // the evaluator does not know.
    bool fetch(Operand *o, uint32_t kind, uint32_t storage, const char **pc) const {
        const char *slot = *pc;
        *pc += SQL_SLOT;
        o->category = categoryOf(kind);
        o->present = true;
        o->wide = false;
        o->length = 0;
        if (kind == SQL_KIND_OCTET_ARRAY) {
            o->length = uint32_t(load<int64_t>(*pc));
            *pc += SQL_SLOT;
        }
        if (o->category == Category::Unknown) return false;
        if (storage == SQL_STORAGE_IMMEDIATE) return immediate(o, kind, slot);
        const char *at = nullptr;
        if (storage == SQL_STORAGE_ROOT_OFFSET) {
            at = reinterpret_cast<const char *>(root) + load<int32_t>(slot);
        } else if (storage == SQL_STORAGE_PATH) {
            at = static_cast<const char *>(
                DDS_SqlFilterEvaluator_dereference_ptr(root, program->path_start, load<uint32_t>(slot)));
        } else {
            at = load<const char *>(slot);
        }
        if (at == nullptr) {
            o->present = false;
            return true;
        }
        return readValue(o, kind, storage, at);
    }

    static bool immediate(Operand *o, uint32_t kind, const char *slot) {
        switch (o->category) {
            case Category::Float: o->v.f = float(load<double>(slot)); return true;
            case Category::Double: o->v.d = load<double>(slot); return true;
            case Category::Signed64:
            case Category::Unsigned64: o->v.i = load<int64_t>(slot); return true;
            case Category::Unsigned32: o->v.u = load<uint32_t>(slot); return true;
            default: o->v.i = load<int32_t>(slot); return kind != DDS_TK_STRING && kind != DDS_TK_WSTRING;
        }
    }

    bool run() const;
};

int sign(int64_t d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

template <class T>
int threeWay(T l, T r) {
    return l < r ? -1 : (r < l ? 1 : 0);
}

int floating(double d) { return d == 0 ? 0 : (d > 0 ? 1 : -1); }

bool isInteger(Category c) {
    return c == Category::Signed32 || c == Category::Unsigned32 || c == Category::Signed64 ||
           c == Category::Unsigned64 || c == Category::Boolean;
}

uint64_t asUnsigned64(const Operand &o) {
    return o.category == Category::Unsigned32 ? uint64_t(uint32_t(o.v.u)) : uint64_t(o.v.i);
}

int compareIntegers(const Operand &l, const Operand &r) {
    bool l64 = l.category == Category::Signed64 || l.category == Category::Unsigned64;
    bool r64 = r.category == Category::Signed64 || r.category == Category::Unsigned64;
    if (!l64 && !r64) {
        bool bothSigned = l.category != Category::Unsigned32 && r.category != Category::Unsigned32;
        if (bothSigned) return threeWay(l.v.i, r.v.i);
        return threeWay(uint32_t(l.v.u), uint32_t(r.v.u));
    }
    if (l.category == Category::Unsigned64 || r.category == Category::Unsigned64) {
        return threeWay(asUnsigned64(l), asUnsigned64(r));
    }
    int64_t a = l.category == Category::Unsigned32 ? int64_t(uint32_t(l.v.u)) : l.v.i;
    int64_t b = r.category == Category::Unsigned32 ? int64_t(uint32_t(r.v.u)) : r.v.i;
    return threeWay(a, b);
}

double asDouble(const Operand &o) {
    switch (o.category) {
        case Category::Float: return o.v.f;
        case Category::Double: return o.v.d;
        case Category::Unsigned32: return double(uint32_t(o.v.u));
        case Category::Unsigned64: return double(o.v.u);
        default: return double(o.v.i);
    }
}

float asFloat(const Operand &o) { return o.category == Category::Float ? o.v.f : float(asDouble(o)); }

int compareFloating(const Operand &l, const Operand &r) {
    bool useFloat = l.category == Category::Float || r.category == Category::Float;
    if (useFloat) return floating(double(asFloat(l) - asFloat(r)));
    return floating(asDouble(l) - asDouble(r));
}

uint32_t unitAt(const Operand &o, size_t i) {
    if (o.wide) return static_cast<const uint16_t *>(o.v.p)[i];
    return uint32_t(int32_t(static_cast<const signed char *>(o.v.p)[i]));
}

int compareUnits(const Operand &l, const Operand &r) {
    for (size_t i = 0;; ++i) {
        int32_t a = int32_t(unitAt(l, i));
        int32_t b = int32_t(unitAt(r, i));
        if (a != b || a == 0) {
            if (a == 0 && b == 0) return 0;
            if (a == 0) return -1;
            if (b == 0) return 1;
            return a - b;
        }
    }
}

// A wide text as UTF-8 in a caller's buffer; false when it does not fit.
bool narrowed(const Operand &o, char *buffer, size_t capacity, const char **text) {
    if (!o.wide) {
        *text = static_cast<const char *>(o.v.p);
        return true;
    }
    size_t n = 0;
    for (const uint16_t *u = static_cast<const uint16_t *>(o.v.p); *u != 0; ++u) {
        uint32_t c = *u;
        size_t need = c < 0x80 ? 1 : (c < 0x800 ? 2 : 3);
        if (n + need >= capacity) return false;
        if (need == 1) {
            buffer[n++] = char(c);
        } else if (need == 2) {
            buffer[n++] = char(0xC0 | (c >> 6));
            buffer[n++] = char(0x80 | (c & 0x3F));
        } else {
            buffer[n++] = char(0xE0 | (c >> 12));
            buffer[n++] = char(0x80 | ((c >> 6) & 0x3F));
            buffer[n++] = char(0x80 | (c & 0x3F));
        }
    }
    buffer[n] = '\0';
    *text = buffer;
    return true;
}

enum class Outcome { Result, NoResult, Error };

Outcome compareTexts(const DDS_SqlFilterProgram *p, const Operand &l, const Operand &r, uint32_t lk, uint32_t rk,
                     int *result) {
    if (lk == DDS_TK_STRING && rk == DDS_TK_STRING && p->character_encoding_kind == 0 &&
        p->unicode_normalization_kind != 0) {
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

Outcome matchPattern(const DDS_SqlFilterProgram *p, const Operand &l, const Operand &r, int *result) {
    char leftBuffer[512];
    char rightBuffer[512];
    const char *text = nullptr;
    const char *patterns = nullptr;
    if (!narrowed(l, leftBuffer, sizeof leftBuffer, &text) ||
        !narrowed(r, rightBuffer, sizeof rightBuffer, &patterns)) {
        logError("error comparing string values");
        return Outcome::Error;
    }
    uint32_t flags = p->character_encoding_kind == 0 ? 0x42u : 0x2u;
    if (p->escaped_characters == 0) flags += 1;
    int match = 0;
    if (REDAString_hasMatchingElementX(&match, text, patterns, ',', flags, p->unicode_normalization_kind, 0) == 0) {
        logError("error comparing string values");
        return Outcome::Error;
    }
    *result = match ? 0 : 1;
    return Outcome::Result;
}

Outcome compare(const DDS_SqlFilterProgram *p, uint32_t word, const Operand &l, const Operand &r, int *result) {
    uint32_t lk = sqlCompareLeftKind(word);
    uint32_t rk = sqlCompareRightKind(word);
    bool pattern = sqlOpcode(word) == SQL_OP_PATTERN_COMPARE;
    if (pattern && l.category != Category::Text) {
        logError("special compare on non-string operand");
        return Outcome::Error;
    }
    if (r.category == Category::Null || l.category == Category::Null) {
        const Operand &member = r.category == Category::Null ? l : r;
        *result = !member.present ? 0 : (member.category == Category::Aggregate ? 1 : -1);
        return Outcome::Result;
    }
    if (!l.present || !r.present) return Outcome::NoResult;
    if (pattern) return matchPattern(p, l, r, result);
    if (l.category == Category::Boolean && r.category == Category::Boolean) {
        *result = (l.v.i != 0) == (r.v.i != 0) ? 0 : 1;
    } else if (isInteger(l.category) && isInteger(r.category)) {
        *result = compareIntegers(l, r);
    } else if ((l.category == Category::Float || l.category == Category::Double || isInteger(l.category)) &&
               (r.category == Category::Float || r.category == Category::Double || isInteger(r.category))) {
        *result = compareFloating(l, r);
    } else if (l.category == Category::Text && r.category == Category::Text) {
        return compareTexts(p, l, r, lk, rk, result);
    } else if (l.category == Category::Bytes && r.category == Category::Bytes) {
        *result = int(l.length) - int(r.length);
        if (*result == 0) *result = sign(std::memcmp(l.v.p, r.v.p, l.length));
    } else {
        logError(l.category == Category::Aggregate ? "unrecognized left operand" : "unrecognized right operand");
        return Outcome::Error;
    }
    return Outcome::Result;
}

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

bool Machine::run() const {
    const char *pc = program->code_start;
    bool pending = false;
    int r = 0;
    for (;;) {
        uint32_t word = load<uint32_t>(pc);
        switch (sqlOpcode(word)) {
            case SQL_OP_RETURN: return (word & 0x0FFFFFFFu) != 0;
            case SQL_OP_OR_BRANCH:
            case SQL_OP_AND_BRANCH: {
                int32_t relation = sqlBranchRelation(word);
                if (relation == 7) {
                    logError("unknown compare relationship");
                    return false;
                }
                bool jump = relation == SQL_REL_ALWAYS ||
                            (pending ? relationHolds(relation, r) : sqlOpcode(word) == SQL_OP_AND_BRANCH);
                pc += jump ? SQL_SLOT * sqlBranchTarget(word) : SQL_SLOT;
                break;
            }
            case SQL_OP_COMPARE:
            case SQL_OP_PATTERN_COMPARE: {
                pc += SQL_SLOT;
                Operand l;
                Operand rr;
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

}  // namespace

extern "C" {

const void *DDS_SqlFilterEvaluator_dereference_ptr(const void *root, const char *path_area, uint32_t path_offset) {
    // Path records are 8-byte aligned in the path area.
    const auto *path = reinterpret_cast<const DDS_SqlFilterPath *>(path_area + path_offset);
    const char *at = static_cast<const char *>(root);
    for (int32_t i = 0; i <= path->last_hop; ++i) {
        if (!walkHop(&at, path->hops[i])) return nullptr;
    }
    return at;
}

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

DDS_Boolean DDS_SqlFilter_evaluate(void *, void *compiled_filter, const void *sample,
                                   const DDS_FilterSampleInfo *meta_data) {
    const auto *program = static_cast<const DDS_SqlFilterProgram *>(compiled_filter);
    if (program == nullptr) return DDS_BOOLEAN_FALSE;
    Machine m{program, {sample, meta_data}};
    return m.run() ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

}  // extern "C"
