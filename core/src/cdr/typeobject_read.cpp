// Validation of a type object's stream block read from outside (a peer).
// The layout is that of the stream form (core/src/cdr/typecode.cpp).
// Nothing but this file reads such a block before it has passed.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "qolvcore/cdr_union_labels.h"
#include "qolvcore/log.h"
#include "typeobject_private.h"

namespace zuvcdr {
namespace {

constexpr uint32_t STREAM_FLAG_OPEN = 0x40000u;
constexpr uint32_t ALLOWED_FLAGS = ZUV_CDR_TYPECODE_EXTENSIBILITY_MASK | ZUV_CDR_TYPECODE_FLAG_FLAT_DATA |
                                   ZUV_CDR_TYPECODE_FLAG_SHMEM_REF | ZUV_CDR_TYPECODE_FLAG_STREAM | STREAM_FLAG_OPEN;
constexpr uint32_t REF_NONE = 0, REF_BLOCK = 1, REF_BACK = 2;
// Smallest encodings, used to bound counts before looping on them.
constexpr uint32_t MIN_MEMBER_SIZE = 24;
constexpr uint32_t MIN_REP_SIZE = 16;

bool validKind(uint32_t k) {
    return k <= ZUV_CDR_TK_SPARSE || k == ZUV_CDR_TK_RAW_BYTES || k == ZUV_CDR_TK_RAW_BYTES_KEYED;
}
bool hasMembers(uint32_t k) {
    return k == ZUV_CDR_TK_STRUCT || k == ZUV_CDR_TK_UNION || k == ZUV_CDR_TK_ENUM || k == ZUV_CDR_TK_VALUE ||
           k == ZUV_CDR_TK_SPARSE;
}
bool needsContent(uint32_t k) {
    return k == ZUV_CDR_TK_SEQUENCE || k == ZUV_CDR_TK_ARRAY || k == ZUV_CDR_TK_ALIAS || k == ZUV_CDR_TK_UNION;
}
bool mayHaveContent(uint32_t k) {
    return needsContent(k) || k == ZUV_CDR_TK_STRUCT || k == ZUV_CDR_TK_VALUE || k == ZUV_CDR_TK_SPARSE;
}
bool discriminatorKind(uint32_t k) {
    switch (k) {
        case ZUV_CDR_TK_SHORT:
        case ZUV_CDR_TK_LONG:
        case ZUV_CDR_TK_USHORT:
        case ZUV_CDR_TK_ULONG:
        case ZUV_CDR_TK_BOOLEAN:
        case ZUV_CDR_TK_CHAR:
        case ZUV_CDR_TK_OCTET:
        case ZUV_CDR_TK_ENUM:
        case ZUV_CDR_TK_LONGLONG:
        case ZUV_CDR_TK_ULONGLONG:
        case ZUV_CDR_TK_WCHAR: return true;
        default: return false;
    }
}
// Whether a discriminator of kind k (a discriminator kind) can hold the
// label; the label standing for "default" fits every kind.
bool labelFits(uint32_t k, int32_t label) {
    if (label == ZUV_CDR_UNION_DEFAULT_LABEL) return true;
    switch (k) {
        case ZUV_CDR_TK_BOOLEAN: return label >= 0 && label <= 1;
        case ZUV_CDR_TK_CHAR: return label >= -128 && label <= 255;
        case ZUV_CDR_TK_OCTET: return label >= 0 && label <= 255;
        case ZUV_CDR_TK_SHORT: return label >= INT16_MIN && label <= INT16_MAX;
        case ZUV_CDR_TK_USHORT:
        case ZUV_CDR_TK_WCHAR: return label >= 0 && label <= 0xFFFF;
        default: return true;
    }
}
bool fitsShort(int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

struct Cursor {
    const uint8_t *buf;
    uint32_t pos;
    uint32_t end;

    uint32_t left() const { return end - pos; }
    bool u32(uint32_t &v) {
        if (left() < 4) return false;
        std::memcpy(&v, buf + pos, 4);
        pos += 4;
        return true;
    }
    bool i32(int32_t &v) {
        uint32_t u = 0;
        if (!u32(u)) return false;
        v = static_cast<int32_t>(u);
        return true;
    }
    // Byte count including the terminator, bytes padded to 4; 0: none.
    // The text (without terminator) goes to `text` when given.
    bool name(std::string_view *text = nullptr) {
        uint32_t n = 0;
        if (!u32(n)) return false;
        if (n == 0) return true;
        if (n > left() || buf[pos + n - 1] != '\0') return false;
        uint32_t padded = n + ((4u - (n & 3u)) & 3u);
        if (padded < n || padded > left()) return false;
        if (text != nullptr) *text = std::string_view(reinterpret_cast<const char *>(buf + pos), n - 1);
        pos += padded;
        return true;
    }
};

class Validator {
public:
    Validator(const uint8_t *buf, uint32_t maxDepth, std::vector<uint32_t> *blocks)
        : buf_(buf), maxDepth_(maxDepth), blocks_(blocks) {}

    // Checks the block at start; kind is its kind, resolved the kind it
    // stands for (an alias: the kind it names in the end).
    bool block(uint32_t start, uint32_t limit, uint32_t &blockEnd, uint32_t &kind, uint32_t &resolved) {
        if (path_.size() >= maxDepth_ || (start & 7u) != 0 || start > limit || limit - start < 8) return false;
        uint32_t word = 0, len = 0;
        std::memcpy(&word, buf_ + start, 4);
        std::memcpy(&len, buf_ + start + 4, 4);
        if (len < 8 || (len & 3u) != 0 || len > limit - start) return false;
        kind = word & ZUV_CDR_TYPECODE_KIND_MASK;
        uint32_t flags = word & ZUV_CDR_TYPECODE_FLAGS_MASK;
        if ((word & ZUV_CDR_TYPECODE_FLAG_STREAM) == 0 || (flags & ~ALLOWED_FLAGS) != 0 || !validKind(kind) ||
            (word & ZUV_CDR_TYPECODE_EXTENSIBILITY_MASK) == ZUV_CDR_TYPECODE_EXTENSIBILITY_MASK) {
            return false;
        }
        Cursor c{buf_, start + 8, start + len};
        uint32_t isPointer = 0, bound = 0, dimensionCount = 0, memberCount = 0;
        int32_t defaultIndex = 0, modifier = 0;
        if (!c.u32(isPointer) || isPointer > 1 || !c.i32(defaultIndex) || !c.i32(modifier) || !c.u32(bound) ||
            !c.u32(dimensionCount)) {
            return false;
        }
        if (kind == ZUV_CDR_TK_ARRAY) {
            if (dimensionCount == 0) return false;
            if (dimensionCount == 1 && bound == 0) return false;
            if (dimensionCount > 1) {
                for (uint32_t d = 0; d < dimensionCount; ++d) {
                    uint32_t dim = 0;
                    if (!c.u32(dim) || dim == 0) return false;
                }
            }
        } else if (dimensionCount != 0) {
            return false;
        }
        std::string_view typeName;
        if (!c.name(&typeName)) return false;

        path_.push_back(Frame{start, false});
        bool ok = body(c, kind, typeName, defaultIndex, memberCount, resolved);
        path_.pop_back();
        if (!ok || c.pos != c.end) return false;
        if (blocks_ != nullptr) blocks_->push_back(start);
        blockEnd = start + len;
        return true;
    }

private:
    struct Frame {
        uint32_t start;
        bool ends;  // the edge from this block to the next frame can end a value
    };

    bool body(Cursor &c, uint32_t kind, std::string_view typeName, int32_t defaultIndex, uint32_t &memberCount,
              uint32_t &resolved) {
        bool present = false;
        uint32_t contentKind = 0, contentResolved = 0;
        // A sequence may be empty: its element ends a recursion.  An alias,
        // an array, a base and a discriminator are part of the value.
        if (!ref(c, kind == ZUV_CDR_TK_SEQUENCE, present, contentKind, contentResolved)) return false;
        if (present ? !mayHaveContent(kind) : needsContent(kind)) return false;
        if (kind == ZUV_CDR_TK_UNION && !discriminatorKind(contentResolved)) return false;
        resolved = kind == ZUV_CDR_TK_ALIAS ? contentResolved : kind;
        if (!c.u32(memberCount)) return false;
        if (memberCount != 0 && (!hasMembers(kind) || memberCount > c.left() / MIN_MEMBER_SIZE)) return false;
        if (kind == ZUV_CDR_TK_UNION && (defaultIndex < -1 || defaultIndex >= static_cast<int64_t>(memberCount)))
            return false;
        // Members are told apart by name and by id: neither repeats (the
        // writer's type codes refuse both), and a union member never takes
        // the discriminator's id 0.
        std::vector<std::string_view> names;
        std::vector<int32_t> ids;
        Labels labels;
        if (kind == ZUV_CDR_TK_UNION) ids.push_back(0);
        for (uint32_t i = 0; i < memberCount; ++i) {
            if (!member(c, kind, contentResolved, names, ids, labels)) return false;
        }
        if (!casesHaveOwnLabels(typeName, names, labels)) return false;
        return distinct(names) && distinct(ids);
    }

    // The labels of a union's cases, each with the index of its case.
    struct Labels {
        std::vector<int32_t> values;
        std::vector<uint32_t> cases;
    };

    // Two cases with one label would take each other's values: refused,
    // naming the label (names are still in declaration order here).
    static bool casesHaveOwnLabels(std::string_view typeName, const std::vector<std::string_view> &names,
                                   const Labels &labels) {
        uint32_t first = 0, second = 0;
        if (!ZUVCdrUnionLabels_findShared(labels.values.data(), labels.cases.data(),
                                          static_cast<uint32_t>(labels.values.size()), &first, &second)) {
            return true;
        }
        const std::string u(typeName), a(names[labels.cases[first]]), b(names[labels.cases[second]]);
        char text[512];
        (void)ZUVCdrUnionLabels_describeShared(text, sizeof text, u.c_str(), labels.values[first], a.c_str(),
                                               b.c_str());
        ZUVLogMessage_printWithParams(-1, ZUV_LOG_BIT_EXCEPTION, ZUV_LOG_MODULE_CDR, __FILE__, __LINE__,
                                      "ZUVCdrTypeObjectFactory_deserializeTypeObject", ZUV_LOG_INVALID_s, text);
        return false;
    }

    template <typename T>
    static bool distinct(std::vector<T> &values) {
        std::sort(values.begin(), values.end());
        return std::adjacent_find(values.begin(), values.end()) == values.end();
    }

    bool member(Cursor &c, uint32_t kind, uint32_t discriminator, std::vector<std::string_view> &names,
                std::vector<int32_t> &ids, Labels &labels) {
        uint32_t flags = 0, labelCount = 0, reps = 0;
        int32_t ordinal = 0, visibility = 0;
        std::string_view name;
        if (!c.name(&name) || !c.i32(ordinal) || !c.u32(flags) || flags > ZUV_CDR_MEMBER_FLAG_REQUIRED ||
            !c.i32(visibility) || !fitsShort(visibility) || !c.u32(labelCount)) {
            return false;
        }
        names.push_back(name);
        if (labelCount != 0 && kind != ZUV_CDR_TK_UNION) return false;
        if (labelCount > c.left() / 4) return false;
        for (uint32_t j = 0; j < labelCount; ++j) {
            int32_t label = 0;
            if (!c.i32(label) || !labelFits(discriminator, label)) return false;
            labels.values.push_back(label);
            labels.cases.push_back(static_cast<uint32_t>(names.size() - 1));
        }
        if (!c.u32(reps)) return false;
        if (kind == ZUV_CDR_TK_ENUM) return reps == 0;
        if (reps == 0 || reps > c.left() / MIN_REP_SIZE || (reps > 1 && kind != ZUV_CDR_TK_SPARSE)) return false;
        // A union holds one of its branches, and an optional member may be
        // absent: both can end a value.  A member a value must have cannot,
        // whether it is held in place or by pointer.
        bool ends = kind == ZUV_CDR_TK_UNION || flags == ZUV_CDR_MEMBER_FLAG_OPTIONAL;
        for (uint32_t j = 0; j < reps; ++j) {
            uint32_t isPointer = 0, typeKind = 0, typeResolved = 0;
            int32_t id = 0, bits = 0;
            bool present = false;
            if (!c.i32(id) || !c.u32(isPointer) || isPointer > 1 || !c.i32(bits) || !fitsShort(bits) ||
                !ref(c, ends, present, typeKind, typeResolved) || !present) {
                return false;
            }
            ids.push_back(id);
        }
        return true;
    }

    bool ref(Cursor &c, bool ends, bool &present, uint32_t &kind, uint32_t &resolved) {
        uint32_t at = c.pos, tag = 0;
        present = false;
        if (!c.u32(tag)) return false;
        if (tag == REF_NONE) return true;
        present = true;
        if (tag == REF_BLOCK) {
            path_.back().ends = ends;
            // Nested blocks start 8-aligned (a zero padding word before).
            if ((c.pos & 7u) != 0) {
                uint32_t pad = 0;
                if (!c.u32(pad) || pad != 0) return false;
            }
            uint32_t nestedEnd = 0;
            if (!block(c.pos, c.end, nestedEnd, kind, resolved)) return false;
            c.pos = nestedEnd;
            return true;
        }
        int32_t distance = 0;
        if (tag != REF_BACK || !c.i32(distance) || distance <= 0 || static_cast<uint32_t>(distance) > at) return false;
        uint32_t target = at - static_cast<uint32_t>(distance);
        // A type may only contain itself through an edge that can end its
        // value (a sequence's element, an optional member, a union branch):
        // otherwise the value has no end (an alias of itself, a base or a
        // required member that contains the type).
        bool canEnd = ends;
        for (size_t k = path_.size(); k-- > 0;) {
            if (k + 1 < path_.size() && path_[k].ends) canEnd = true;
            if (path_[k].start == target) {
                uint32_t word = 0;
                std::memcpy(&word, buf_ + target, 4);
                kind = word & ZUV_CDR_TYPECODE_KIND_MASK;
                // An alias still being read names nothing known yet.
                resolved = kind;
                return canEnd;
            }
        }
        return false;
    }

    const uint8_t *buf_;
    uint32_t maxDepth_;
    std::vector<uint32_t> *blocks_;
    std::vector<Frame> path_;
};

}  // namespace

bool validateTypeObjectStream(const uint8_t *buffer, uint32_t size, uint32_t maxDepth, uint32_t *blockLength,
                              std::vector<uint32_t> *blocks) {
    if (buffer == nullptr || size < 8) return false;
    try {
        Validator v(buffer, maxDepth, blocks);
        uint32_t end = 0, kind = 0, resolved = 0;
        if (!v.block(0, size, end, kind, resolved)) return false;
        if (blockLength != nullptr) *blockLength = end;
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace zuvcdr
