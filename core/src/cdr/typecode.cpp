// Getters of the type-code record for both forms, annotations, and the
// stream form (encoding of an in-memory type code into one block).
//
// Stream block: header {word, length}, then 32-bit words:
//   is_pointer, default_index, type_modifier, length, dimension_count,
//   dimensions (only when dimension_count > 1), name, content ref,
//   member_count, members.
// Member: name, ordinal, flags, visibility, label_count, labels,
//   representation_count (at least 1), representations {id, is_pointer,
//   bits, type ref}.
// Name: byte count including the terminator (0: none), bytes padded to 4.
// Ref: 0 none; 1 a nested block follows (after padding to 8 bytes, so it
//   can be read as a record); 2 a signed byte distance from the
//   ref word back to an enclosing block (recursive types).  A block that
//   holds such a reference to a block outside itself carries
//   STREAM_FLAG_OPEN and cannot be copied on its own.
#include "qolvcore/cdr_typecode.h"

#include <cstring>
#include <vector>

#include "cdr/typecode_walk.h"
#include "qolvcore/osapi.h"

namespace {

// Offers one set of getters over two forms of type code: an in-memory record linked by pointers
// and a stream block of 32-bit words. A getter tests the stream flag, then either takes the
// record's field or decodes the block from its start with a Reader. The encoder reads its source
// through the same getters, so it accepts both forms, and a Writer without a buffer turns it into
// a size calculation. During encoding, a path of the enclosing type codes turns recursion into
// backward distances instead of endless nesting.
constexpr uint32_t STREAM_FLAG_OPEN = 0x40000u;
constexpr uint32_t REF_NONE = 0, REF_BLOCK = 1, REF_BACK = 2;

// Null counts as not being a stream, so a false result alone does not allow reading the record
// fields.
bool isStream(const ZUVCdrTypeCode *tc) {
    return tc != nullptr && (zuvcdr::wordOf(tc) & ZUV_CDR_TYPECODE_FLAG_STREAM) != 0;
}

// Reads the second word without any check; callers must have established that tc is a stream.
int32_t streamLengthOf(const ZUVCdrTypeCode *tc) {
    int32_t length;
    std::memcpy(&length, reinterpret_cast<const uint8_t *>(tc) + 4, 4);
    return length;
}

uint32_t kindOf(uint32_t word) { return word & ZUV_CDR_TYPECODE_KIND_MASK; }

bool hasMembers(uint32_t k) {
    return k == ZUV_CDR_TK_STRUCT || k == ZUV_CDR_TK_UNION || k == ZUV_CDR_TK_ENUM || k == ZUV_CDR_TK_VALUE ||
           k == ZUV_CDR_TK_SPARSE;
}
// An alias has a name but no members of its own.
bool hasName(uint32_t k) { return hasMembers(k) || k == ZUV_CDR_TK_ALIAS; }

// ------------------------------------------------------------ stream view

// Decoded view of one stream block.  Every read is checked against the
// block's length, so a damaged stream gives a failed getter, not a stray
// read.
struct Reader {
    // Positions are relative to the start of this block, not of the outermost one. Both agree on
    // 8-byte alignment, because nested blocks start at multiples of 8.
    const uint8_t *base;
    uint32_t size;
    uint32_t pos;
    // Once false it stays false, and u32 then returns 0 without moving. A run of reads can
    // therefore be checked once at its end.
    bool ok = true;

    uint32_t u32() {
        if (!ok || pos + 4 > size) {
            ok = false;
            return 0;
        }
        uint32_t v;
        std::memcpy(&v, base + pos, 4);
        pos += 4;
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    const char *str() {
        uint32_t n = u32();
        // A count of 0 means no name: the result is null while ok stays true, which is how a
        // caller tells it from damage.
        if (!ok || n == 0) return nullptr;
        // The pointer is handed out as a C string straight from the block, so the last counted
        // byte has to be the terminator.
        if (pos + n > size || base[pos + n - 1] != '\0') {
            ok = false;
            return nullptr;
        }
        const char *s = reinterpret_cast<const char *>(base + pos);
        // Steps over the padding too: a count of 5 moves on by 8. The padding can pass the end
        // even if the text does not, hence the second check.
        pos += (n + 3u) & ~3u;
        if (pos > size) ok = false;
        return s;
    }
    // Returns the referenced block (nested or enclosing), null for none.
    ZUVCdrTypeCode *ref() {
        // Kept before the tag is read, since a backward distance counts from the tag word and not
        // from the distance word after it.
        uint32_t at = pos;
        uint32_t tag = u32();
        if (!ok || tag == REF_NONE) return nullptr;
        if (tag == REF_BLOCK) {
            // Matches the padding word written by encodeRef: with the tag at 32, the position goes
            // from 36 to 40; with the tag at 36, it is 40 already.
            pos = (pos + 7u) & ~7u;  // blocks start 8-aligned
            uint32_t start = pos;
            uint32_t word = u32();
            int32_t len = i32();
            (void)word;
            // The nested block must fit in what is left of this one. The subtraction cannot wrap,
            // because ok shows that the 8 header bytes after start were within size.
            if (!ok || len < ZUV_CDR_TYPECODE_STREAM_MIN_LENGTH || static_cast<uint32_t>(len) > size - start) {
                ok = false;
                return nullptr;
            }
            // Jumps over the nested block by its stated length. Its contents are not looked at
            // here, only when a getter opens it.
            pos = start + static_cast<uint32_t>(len);
            return reinterpret_cast<ZUVCdrTypeCode *>(const_cast<uint8_t *>(base + start));
        }
        if (tag == REF_BACK) {
            // Example: an inner block starts at 104 in the outer one and has the tag at its own
            // offset 60. The distance is 164, and inner base + 60 - 164 is 104 bytes before the
            // inner block, the outer start.
            int32_t distance = i32();
            if (!ok) return nullptr;
            // The target lies before this block's start in the enclosing
            // stream; only blocks reached from it have such references.
            return reinterpret_cast<ZUVCdrTypeCode *>(const_cast<uint8_t *>(base + at) - distance);
        }
        ok = false;
        return nullptr;
    }
};

// The decoded fixed part of a block. The two "At" fields keep positions for later reads, while
// name and content point into the block and live no longer than it does.
struct StreamHead {
    Reader r;
    uint32_t kind = 0;
    uint32_t isPointer = 0;
    int32_t defaultIndex = -1;
    int32_t typeModifier = 0;
    uint32_t length = 0;
    uint32_t dimensionCount = 0;
    uint32_t dimensionsAt = 0;
    const char *name = nullptr;
    ZUVCdrTypeCode *content = nullptr;
    uint32_t memberCount = 0;
    uint32_t membersAt = 0;
};

bool openStream(const ZUVCdrTypeCode *tc, StreamHead &h) {
    int32_t length = streamLengthOf(tc);
    // Also turns away negative lengths before the cast to unsigned below.
    if (length < ZUV_CDR_TYPECODE_STREAM_MIN_LENGTH) return false;
    // Starts at 8, behind the kind word and the length.
    h.r = Reader{reinterpret_cast<const uint8_t *>(tc), static_cast<uint32_t>(length), 8};
    h.kind = zuvcdr::wordOf(tc) & ZUV_CDR_TYPECODE_KIND_MASK;
    h.isPointer = h.r.u32();
    h.defaultIndex = h.r.i32();
    h.typeModifier = h.r.i32();
    h.length = h.r.u32();
    h.dimensionCount = h.r.u32();
    h.dimensionsAt = h.r.pos;
    // A single dimension has no word of its own; its size is in length.
    if (h.dimensionCount > 1) {
        // Dividing the remaining space avoids a product that could wrap: a count of 0x40000001
        // times 4 would come out as 4.
        if (h.dimensionCount > (h.r.size - h.r.pos) / 4) return false;
        h.r.pos += 4 * h.dimensionCount;
    }
    h.name = h.r.str();
    h.content = h.r.ref();
    h.memberCount = h.r.u32();
    h.membersAt = h.r.pos;
    // Because ok is sticky, this one test covers the reads above.
    return h.r.ok;
}

// Reads one head value of either form: `fromStream` picks it from the opened
// stream head, `fromRecord` from the in-memory record.
template <typename T, typename FromStream, typename FromRecord>
ZUVBoolean readHead(const ZUVCdrTypeCode *tc, T *out, FromStream fromStream, FromRecord fromRecord) {
    // When the result is false, out is left as it was.
    if (tc == nullptr || out == nullptr) return ZUV_FALSE;
    if (isStream(tc)) {
        StreamHead h;
        if (!openStream(tc, h)) return ZUV_FALSE;
        *out = fromStream(h);
        return ZUV_TRUE;
    }
    *out = fromRecord(*tc);
    return ZUV_TRUE;
}

// One slot serves as alias target, base type and union discriminator as well as content type.
// Success with a null result means that the type has none, so callers must test the pointer
// separately.
ZUVBoolean getContent(const ZUVCdrTypeCode *tc, ZUVCdrTypeCode **out) {
    return readHead(
        tc, out, [](const StreamHead &h) { return h.content; }, [](const ZUVCdrTypeCode &r) { return r.content_type; });
}

// The fixed part of a member, with the positions where its labels and representations begin, since
// both lists vary in length.
struct StreamMember {
    const char *name = nullptr;
    int32_t ordinal = 0;
    uint32_t flags = 0;
    int32_t visibility = 1;
    uint32_t labelCount = 0;
    uint32_t labelsAt = 0;
    uint32_t representationCount = 0;
    uint32_t representationsAt = 0;
};

// The common shape of a representation for both forms; memRep fills it from a record.
struct StreamRep {
    int32_t id = 0;
    uint32_t isPointer = 0;
    int32_t bits = -1;
    ZUVCdrTypeCode *type = nullptr;
};

// Leaves the reader behind any nested type block, which is where the next representation begins.
bool readRep(Reader &r, StreamRep &rep) {
    rep.id = r.i32();
    rep.isPointer = r.u32();
    rep.bits = r.i32();
    rep.type = r.ref();
    return r.ok;
}

bool readMemberHead(Reader &r, StreamMember &m) {
    m.name = r.str();
    m.ordinal = r.i32();
    m.flags = r.u32();
    m.visibility = r.i32();
    m.labelCount = r.u32();
    m.labelsAt = r.pos;
    // ok is tested first, so labelCount is a value really read; the division guards against a
    // wrapping product as in openStream.
    if (!r.ok || m.labelCount > (r.size - r.pos) / 4) return false;
    r.pos += 4 * m.labelCount;
    m.representationCount = r.u32();
    // The reader is left at the first representation, and skipMember and streamRep go on from
    // there.
    m.representationsAt = r.pos;
    return r.ok;
}

bool skipMember(Reader &r) {
    StreamMember m;
    if (!readMemberHead(r, m)) return false;
    // Members have no stored size, so the way past one leads through its representations. An
    // absurd count ends early, when a read runs out of block.
    for (uint32_t j = 0; j < m.representationCount; ++j) {
        StreamRep rep;
        if (!readRep(r, rep)) return false;
    }
    return true;
}

// Positions the reader on member i and reads its head.
bool streamMember(const ZUVCdrTypeCode *tc, uint32_t i, StreamHead &h, StreamMember &m) {
    if (!openStream(tc, h) || i >= h.memberCount) return false;
    h.r.pos = h.membersAt;
    // Starts from the first member on each call, so visiting 10 members one after another skips 45
    // in total. Keep that in mind before adding loops over the indexed getters.
    for (uint32_t k = 0; k < i; ++k) {
        if (!skipMember(h.r)) return false;
    }
    return readMemberHead(h.r, m);
}

bool streamRep(const ZUVCdrTypeCode *tc, uint32_t i, uint32_t j, StreamRep &rep) {
    StreamHead h;
    StreamMember m;
    if (!streamMember(tc, i, h, m) || j >= m.representationCount) return false;
    // Runs up to and including j, overwriting rep each time, so that the last one read is the one
    // asked for.
    for (uint32_t k = 0; k <= j; ++k) {
        if (!readRep(h.r, rep)) return false;
    }
    return true;
}

// ------------------------------------------------------- in-memory helpers

const ZUVCdrTypeCodeMember *memMember(const ZUVCdrTypeCode *tc, uint32_t i) {
    // Null covers both a missing table and an index past the end; callers report either as
    // failure.
    if (tc->members == nullptr || i >= tc->member_count) return nullptr;
    return &tc->members[i];
}

bool memRep(const ZUVCdrTypeCode *tc, uint32_t i, uint32_t j, StreamRep &rep) {
    const ZUVCdrTypeCodeMember *m = memMember(tc, i);
    if (m == nullptr) return false;
    // A count of 0 still stands for one representation, so index 0 is valid for any existing
    // member.
    uint32_t count = m->representation_count == 0 ? 1u : m->representation_count;
    if (j >= count) return false;
    // Only index 0 can do without a table, because the member's own fields can describe it; a
    // higher index needs the table.
    if (j == 0 || m->representations == nullptr) {
        if (j != 0) return false;
        if (m->representations != nullptr) {
            const ZUVCdrTypeCodeRepresentation &r = m->representations[0];
            rep = StreamRep{r.id, r.is_pointer, r.bits, r.type};
        } else {
            // No table: id, type, pointer flag and bits come from the member itself.
            rep = StreamRep{m->id, m->is_pointer, m->bits, m->type};
        }
        return true;
    }
    const ZUVCdrTypeCodeRepresentation &r = m->representations[j];
    rep = StreamRep{r.id, r.is_pointer, r.bits, r.type};
    return true;
}

// Both forms give the same kind of answer here, so callers need not know which one they hold. A
// null type code fails.
bool getRep(const ZUVCdrTypeCode *tc, uint32_t i, uint32_t j, StreamRep &rep) {
    if (tc == nullptr) return false;
    return isStream(tc) ? streamRep(tc, i, j, rep) : memRep(tc, i, j, rep);
}

// Member head values common to both forms.
struct MemberHead {
    const char *name;
    int32_t ordinal;
    uint32_t flags;
    int32_t visibility;
    uint32_t labelCount;
    uint32_t representationCount;
};

// Fills out only on success. Callers that report the name pass on a pointer into the type code,
// not a copy.
bool getMemberHead(const ZUVCdrTypeCode *tc, uint32_t i, MemberHead &out) {
    if (tc == nullptr) return false;
    if (isStream(tc)) {
        StreamHead h;
        StreamMember m;
        if (!streamMember(tc, i, h, m)) return false;
        out = MemberHead{m.name, m.ordinal, m.flags, m.visibility, m.labelCount, m.representationCount};
        return true;
    }
    const ZUVCdrTypeCodeMember *m = memMember(tc, i);
    if (m == nullptr) return false;
    // The count is passed on as stored, so for a record it may be 0 although getRep still answers
    // for index 0.
    out = MemberHead{m->name, m->ordinal, m->flags, m->visibility, m->label_count, m->representation_count};
    return true;
}

// ------------------------------------------------------------- encoding

class Writer {
public:
    // With a null buffer nothing is stored and capacity is ignored, but positions advance just the
    // same. Measuring and writing thus run through identical code and agree on the size.
    Writer(uint8_t *buffer, uint32_t capacity) : buf_(buffer), cap_(capacity) {}

    bool put(uint32_t v) {
        if (buf_ != nullptr) {
            if (pos_ + 4 > cap_) return fail();
            std::memcpy(buf_ + pos_, &v, 4);
        }
        pos_ += 4;
        return true;
    }
    bool putStr(const char *s) {
        if (s == nullptr) return put(0);
        size_t n = std::strlen(s) + 1;
        // The limit keeps the cast to 32 bits and the rounding up to 4 from overflowing.
        if (n > 0x7FFFFFF0u) return fail();
        if (!put(static_cast<uint32_t>(n))) return false;
        uint32_t padded = (static_cast<uint32_t>(n) + 3u) & ~3u;
        if (buf_ != nullptr) {
            if (pos_ + padded > cap_) return fail();
            // Clears the padding too, so that old buffer contents do not get into the stream.
            std::memset(buf_ + pos_, 0, padded);
            std::memcpy(buf_ + pos_, s, n);
        }
        pos_ += padded;
        return true;
    }
    // Makes no capacity check, so at must be the position of a word that was already put; the same
    // goes for orWord.
    void patch(uint32_t at, uint32_t v) {
        if (buf_ != nullptr) std::memcpy(buf_ + at, &v, 4);
    }
    void orWord(uint32_t at, uint32_t bits) {
        if (buf_ == nullptr) return;
        uint32_t v;
        std::memcpy(&v, buf_ + at, 4);
        v |= bits;
        std::memcpy(buf_ + at, &v, 4);
    }
    uint32_t pos() const { return pos_; }
    bool failed() const { return failed_; }

private:
    bool fail() {
        failed_ = true;
        return false;
    }
    uint8_t *buf_;
    uint32_t cap_;
    uint32_t pos_ = 0;
    bool failed_ = false;
};

// One type code now being encoded and the position where its block starts.
struct Frame {
    const ZUVCdrTypeCode *tc;
    uint32_t blockAt;
};

bool encode(Writer &w, const ZUVCdrTypeCode *tc, std::vector<Frame> &path);

// Writes no type, a distance back to an enclosing block, or a whole nested block.
bool encodeRef(Writer &w, const ZUVCdrTypeCode *tc, std::vector<Frame> &path) {
    if (tc == nullptr) return w.put(REF_NONE);
    for (size_t k = path.size(); k-- > 0;) {
        // Compares addresses: an equal type at another address is written again, and so is a type
        // used twice side by side, as it has left the path by then. If A holds B, B holds C and C
        // refers to A, the loop below marks B and C as open but not A.
        if (path[k].tc == tc) {
            // Position of the tag word, the point from which Reader::ref subtracts the distance.
            uint32_t at = w.pos();
            // Every block inside the target that holds this reference can
            // no longer stand alone.
            for (size_t d = k + 1; d < path.size(); ++d) w.orWord(path[d].blockAt, STREAM_FLAG_OPEN);
            return w.put(REF_BACK) && w.put(at - path[k].blockAt);
        }
    }
    if (!w.put(REF_BLOCK)) return false;
    // Positions are multiples of 4, so a single word is enough to reach a multiple of 8.
    if ((w.pos() & 7u) != 0 && !w.put(0)) return false;  // blocks start 8-aligned
    return encode(w, tc, path);
}

// Re-encodes a stream block (so the result carries no references outside
// itself) through the getters.
bool encode(Writer &w, const ZUVCdrTypeCode *tc, std::vector<Frame> &path) {
    uint32_t kind = 0;
    // Rejects null and a stream whose length is below the minimum before anything is written.
    if (!ZUVCdrTypeCode_get_kindFunc(tc, &kind)) return false;
    uint32_t start = w.pos();
    // Only these flags are taken over from the source. Whether the new block is open is worked out
    // afresh by encodeRef, since it depends on where the block now stands.
    uint32_t flags = zuvcdr::wordOf(tc) & (ZUV_CDR_TYPECODE_EXTENSIBILITY_MASK | ZUV_CDR_TYPECODE_FLAG_FLAT_DATA |
                                           ZUV_CDR_TYPECODE_FLAG_SHMEM_REF);
    // The second word is a placeholder; the length is known only at the end and patched in there.
    if (!w.put(ZUV_CDR_TYPECODE_FLAG_STREAM | kind | flags) || !w.put(0)) return false;
    // Must happen before the content and members are encoded, or a type that refers to itself
    // would not be found and would nest without end.
    path.push_back(Frame{tc, start});

    ZUVBoolean aliasPointer = 0;
    int32_t defaultIndex = -1;
    int16_t modifier = 0;
    uint32_t length = 0, dimensionCount = 0, memberCount = 0;
    const char *name = nullptr;
    ZUVCdrTypeCode *content = nullptr;
    // Each value is asked for only where the kind uses it. Elsewhere the defaults above are
    // written, whatever the source holds in that field.
    if (kind == ZUV_CDR_TK_ALIAS) (void)ZUVCdrTypeCode_is_alias_pointer(tc, &aliasPointer);
    if (kind == ZUV_CDR_TK_UNION) (void)ZUVCdrTypeCode_get_default_index(tc, &defaultIndex);
    if (kind == ZUV_CDR_TK_VALUE || kind == ZUV_CDR_TK_SPARSE) (void)ZUVCdrTypeCode_get_type_modifier(tc, &modifier);
    (void)ZUVCdrTypeCode_get_length(tc, &length);
    if (kind == ZUV_CDR_TK_ARRAY) (void)ZUVCdrTypeCode_get_array_dimension_count(tc, &dimensionCount);
    if (hasName(kind)) (void)ZUVCdrTypeCode_get_name(tc, &name);
    if (!getContent(tc, &content)) return false;
    if (hasMembers(kind)) (void)ZUVCdrTypeCode_get_member_countFunc(tc, &memberCount);

    // The order of these words must match the reads in openStream. The modifier is sign-extended,
    // so -1 is stored as 0xFFFFFFFF and narrows back to -1 when read.
    bool ok = w.put(aliasPointer ? 1u : 0u) && w.put(static_cast<uint32_t>(defaultIndex)) &&
              w.put(static_cast<uint32_t>(static_cast<int32_t>(modifier))) && w.put(length) && w.put(dimensionCount);
    // Must use the same condition as openStream, or the words after it would be read out of place.
    if (ok && dimensionCount > 1) {
        for (uint32_t d = 0; ok && d < dimensionCount; ++d) {
            uint32_t dim = 0;
            ok = ZUVCdrTypeCode_get_array_dimension(tc, d, &dim) && w.put(dim);
        }
    }
    // The chain stops at the first failure, and its order is the stream's order.
    ok = ok && w.putStr(name) && encodeRef(w, content, path) && w.put(memberCount);
    for (uint32_t i = 0; ok && i < memberCount; ++i) {
        MemberHead m{};
        ok = getMemberHead(tc, i, m) && w.putStr(m.name) && w.put(static_cast<uint32_t>(m.ordinal)) && w.put(m.flags) &&
             w.put(static_cast<uint32_t>(m.visibility)) && w.put(m.labelCount);
        for (uint32_t j = 0; ok && j < m.labelCount; ++j) {
            int32_t label = 0;
            ok = ZUVCdrTypeCode_get_member_label(tc, i, j, &label) && w.put(static_cast<uint32_t>(label));
        }
        uint32_t reps = 1;
        // Enum constants are written with a representation count of 0, and the loop that writes
        // representations is passed over for them.
        if (ok && kind != ZUV_CDR_TK_ENUM) {
            ok = ZUVCdrTypeCode_get_representation_count(tc, i, &reps);
            // A record's 0 stands for the one representation held in the member itself. The stream
            // reader takes the count literally, so it has to become 1.
            if (reps == 0) reps = 1;
        }
        ok = ok && w.put(kind == ZUV_CDR_TK_ENUM ? 0u : reps);
        if (kind == ZUV_CDR_TK_ENUM) continue;
        for (uint32_t j = 0; ok && j < reps; ++j) {
            StreamRep rep;
            ok = getRep(tc, i, j, rep) && w.put(static_cast<uint32_t>(rep.id)) && w.put(rep.isPointer ? 1u : 0u) &&
                 w.put(static_cast<uint32_t>(rep.bits)) && encodeRef(w, rep.type, path);
        }
    }
    // From here on the type no longer encloses what follows, so a later sibling that uses it gets
    // a full block and not a distance.
    path.pop_back();
    if (!ok) return false;
    // The length counts the 8 header bytes and everything nested inside.
    w.patch(start + 4, w.pos() - start);
    return true;
}

}  // namespace

extern "C" {

// ------------------------------------------------------------ annotations

ZUVBoolean ZUVXCdrTypeCodeAnnotations_initialize(ZUVXCdrTypeCodeAnnotations *self) {
    // Overwrites the whole struct without releasing anything, so it is meant for fresh memory or
    // for a struct just finalized.
    if (self == nullptr) return ZUV_FALSE;
    *self = ZUVXCdrTypeCodeAnnotations ZUV_XCDR_TYPECODE_ANNOTATIONS_DEFAULT;
    return ZUV_TRUE;
}

// kind decides which union field is in use and so what has to be freed. The value must therefore
// be initialized before this call.
void ZUVXCdrAnnotationParameterValue_finalize(ZUVXCdrAnnotationParameterValue *self) {
    if (self == nullptr) return;
    // A narrow string goes back through the string call and a wide one through the array call,
    // matching how the copy function allocates them.
    if (self->kind == ZUV_CDR_TK_STRING && self->value.string_value != nullptr) {
        ZUVOsapiHeap_freeString(self->value.string_value);
    } else if (self->kind == ZUV_CDR_TK_WSTRING && self->value.wstring_value != nullptr) {
        ZUVOsapiHeap_freeArray(self->value.wstring_value);
    }
    // After the reset a second call finds nothing to free.
    self->kind = ZUV_CDR_TK_NULL;
    self->value.raw = 0;
}

ZUVBoolean ZUVXCdrAnnotationParameterValue_copy(ZUVXCdrAnnotationParameterValue *dst,
                                                const ZUVXCdrAnnotationParameterValue *src) {
    if (dst == nullptr || src == nullptr) return ZUV_FALSE;
    if (dst == src) return ZUV_TRUE;
    // A plain copy first; for strings it still shares the source's pointer, which is replaced
    // below by a duplicate.
    ZUVXCdrAnnotationParameterValue copy = *src;
    if (src->kind == ZUV_CDR_TK_STRING && src->value.string_value != nullptr) {
        size_t n = std::strlen(src->value.string_value);
        char *s = nullptr;
        // n leaves out the terminator although n + 1 bytes are copied, so the allocator has to
        // provide that extra byte. The array call below asks for n + 1 itself.
        if (!ZUVOsapiHeap_allocateString(&s, n)) return ZUV_FALSE;
        std::memcpy(s, src->value.string_value, n + 1);
        copy.value.string_value = s;
    } else if (src->kind == ZUV_CDR_TK_WSTRING && src->value.wstring_value != nullptr) {
        size_t n = 0;
        while (src->value.wstring_value[n] != 0) ++n;
        uint16_t *s = nullptr;
        if (!ZUVOsapiHeap_allocateArray(&s, n + 1, uint16_t)) return ZUV_FALSE;
        std::memcpy(s, src->value.wstring_value, (n + 1) * sizeof(uint16_t));
        copy.value.wstring_value = s;
    }
    // The old value is released only after the allocation has succeeded, so a failed copy leaves
    // dst as it was. dst must already be initialized, because its kind is read here.
    ZUVXCdrAnnotationParameterValue_finalize(dst);
    *dst = copy;
    return ZUV_TRUE;
}

// Frees the owned values and strings and then restores the defaults, which leaves the struct ready
// for reuse.
void ZUVXCdrTypeCodeAnnotations_finalize(ZUVXCdrTypeCodeAnnotations *self) {
    if (self == nullptr) return;
    ZUVXCdrAnnotationParameterValue_finalize(&self->default_value);
    ZUVXCdrAnnotationParameterValue_finalize(&self->min_value);
    ZUVXCdrAnnotationParameterValue_finalize(&self->max_value);
    ZUVOsapiHeap_freeString(self->resource_class);
    ZUVOsapiHeap_freeString(self->resource_owner);
    (void)ZUVXCdrTypeCodeAnnotations_initialize(self);
}

// A null source is a success with a null result; false means that the allocation failed.
static bool dupString(char **dst, const char *src) {
    *dst = nullptr;
    if (src == nullptr) return true;
    size_t n = std::strlen(src);
    if (!ZUVOsapiHeap_allocateString(dst, n)) return false;
    std::memcpy(*dst, src, n + 1);
    return true;
}

ZUVBoolean ZUVXCdrTypeCodeAnnotations_copy(ZUVXCdrTypeCodeAnnotations *dst, const ZUVXCdrTypeCodeAnnotations *src) {
    if (dst == nullptr || src == nullptr) return ZUV_FALSE;
    if (dst == src) return ZUV_TRUE;
    // The copy is built here first, so that dst is untouched if one of the allocations fails.
    ZUVXCdrTypeCodeAnnotations tmp ZUV_XCDR_TYPECODE_ANNOTATIONS_DEFAULT;
    bool ok = ZUVXCdrAnnotationParameterValue_copy(&tmp.default_value, &src->default_value) &&
              ZUVXCdrAnnotationParameterValue_copy(&tmp.min_value, &src->min_value) &&
              ZUVXCdrAnnotationParameterValue_copy(&tmp.max_value, &src->max_value) &&
              dupString(&tmp.resource_class, src->resource_class) &&
              dupString(&tmp.resource_owner, src->resource_owner);
    if (!ok) {
        // Fields not reached still hold their defaults, so finalizing a half-built copy frees just
        // what was duplicated.
        ZUVXCdrTypeCodeAnnotations_finalize(&tmp);
        return ZUV_FALSE;
    }
    tmp.allowed_data_representation_mask = src->allowed_data_representation_mask;
    tmp.distribution_kind = src->distribution_kind;
    tmp.is_observable = src->is_observable;
    tmp.is_root_resource = src->is_root_resource;
    tmp.is_resource = src->is_resource;
    tmp.serialize = src->serialize;
    // The assignment after this hands tmp's strings over to dst. tmp must not be finalized
    // afterwards, or dst would point to freed memory.
    ZUVXCdrTypeCodeAnnotations_finalize(dst);
    *dst = tmp;
    return ZUV_TRUE;
}

// ------------------------------------------------------- form and kind

ZUVBoolean ZUVCdrTypeCode_hasCdrRepresentation(const ZUVCdrTypeCode *tc) { return isStream(tc) ? ZUV_TRUE : ZUV_FALSE; }

// Returns -1 for null and for records. A stream's length is returned as stored, without a check
// against the minimum.
int32_t ZUVCdrTypeCode_get_stream_length(const ZUVCdrTypeCode *tc) {
    if (!isStream(tc)) return -1;
    return streamLengthOf(tc);
}

ZUVBoolean ZUVCdrTypeCode_is_indexed(const ZUVCdrTypeCode *tc) {
    return tc != nullptr && !isStream(tc) && (zuvcdr::wordOf(tc) & ZUV_CDR_TYPECODE_FLAG_INDEXED) != 0;
}

void **ZUVCdrTypeCode_get_index_reference(ZUVCdrTypeCode *tc) {
    if (!ZUVCdrTypeCode_is_indexed(tc)) return nullptr;
    // The cast relies on the indexed flag: it may be set only on a record that is the beginning of
    // a ZUVCdrIndexedTypeCode. The caller gets the address of the slot, so it can fill it as well
    // as read it.
    return &reinterpret_cast<ZUVCdrIndexedTypeCode *>(tc)->index;
}

ZUVBoolean ZUVCdrTypeCode_get_kindFunc(const ZUVCdrTypeCode *tc, uint32_t *kind) {
    if (tc == nullptr || kind == nullptr) return ZUV_FALSE;
    // A stream too short to be valid has no usable kind.
    if (isStream(tc) && ZUVCdrTypeCode_get_stream_length(tc) < ZUV_CDR_TYPECODE_STREAM_MIN_LENGTH) return ZUV_FALSE;
    *kind = kindOf(zuvcdr::wordOf(tc));
    return ZUV_TRUE;
}

ZUVBoolean ZUVCdrTypeCode_get_extensibility_kind(const ZUVCdrTypeCode *tc, uint32_t *ext) {
    if (tc == nullptr || ext == nullptr) return ZUV_FALSE;
    uint32_t word = zuvcdr::wordOf(tc);
    uint32_t k = kindOf(word);
    // The kinds named here ignore their flags. For the rest the final flag is tested before the
    // mutable one, and a type with neither is extensible.
    if (k <= ZUV_CDR_TK_OCTET || (k >= ZUV_CDR_TK_LONGLONG && k <= ZUV_CDR_TK_WCHAR)) {
        // Primitives have a fixed layout: final, whatever their flags say.
        *ext = ZUV_CDR_EXTENSIBILITY_FINAL;
    } else if (word & ZUV_CDR_TYPECODE_FLAG_FINAL) {
        *ext = ZUV_CDR_EXTENSIBILITY_FINAL;
    } else if (word & ZUV_CDR_TYPECODE_FLAG_MUTABLE) {
        *ext = ZUV_CDR_EXTENSIBILITY_MUTABLE;
    } else {
        *ext = ZUV_CDR_EXTENSIBILITY_EXTENSIBLE;
    }
    return ZUV_TRUE;
}

// The kind is not checked; the stored count is returned whatever the type is.
ZUVBoolean ZUVCdrTypeCode_get_member_countFunc(const ZUVCdrTypeCode *tc, uint32_t *count) {
    return readHead(
        tc, count, [](const StreamHead &h) { return h.memberCount; },
        [](const ZUVCdrTypeCode &r) { return r.member_count; });
}

// Succeeds with a null name when the type has none, so both the result and the pointer need a
// test.
ZUVBoolean ZUVCdrTypeCode_get_name(const ZUVCdrTypeCode *tc, const char **name) {
    return readHead(
        tc, name, [](const StreamHead &h) { return h.name; },
        [](const ZUVCdrTypeCode &r) -> const char * { return r.name; });
}

// This getter and the two below read the same slot and do not look at the kind, so the caller must
// know which meaning applies.
ZUVBoolean ZUVCdrTypeCode_get_content_type(const ZUVCdrTypeCode *tc, ZUVCdrTypeCode **content) {
    return getContent(tc, content);
}
ZUVBoolean ZUVCdrTypeCode_get_concrete_base_type(const ZUVCdrTypeCode *tc, ZUVCdrTypeCode **base) {
    return getContent(tc, base);
}
ZUVBoolean ZUVCdrTypeCode_get_discriminator_type(const ZUVCdrTypeCode *tc, ZUVCdrTypeCode **disc) {
    return getContent(tc, disc);
}

ZUVBoolean ZUVCdrTypeCode_get_default_index(const ZUVCdrTypeCode *tc, int32_t *index) {
    return readHead(
        tc, index, [](const StreamHead &h) { return h.defaultIndex; },
        [](const ZUVCdrTypeCode &r) { return r.default_index; });
}

ZUVBoolean ZUVCdrTypeCode_get_length(const ZUVCdrTypeCode *tc, uint32_t *length) {
    return readHead(
        tc, length, [](const StreamHead &h) { return h.length; }, [](const ZUVCdrTypeCode &r) { return r.length; });
}

ZUVBoolean ZUVCdrTypeCode_get_array_dimension_count(const ZUVCdrTypeCode *tc, uint32_t *count) {
    return readHead(
        tc, count, [](const StreamHead &h) { return h.dimensionCount; },
        [](const ZUVCdrTypeCode &r) { return r.dimension_count; });
}

ZUVBoolean ZUVCdrTypeCode_get_array_dimension(const ZUVCdrTypeCode *tc, uint32_t i, uint32_t *dim) {
    if (tc == nullptr || dim == nullptr) return ZUV_FALSE;
    if (isStream(tc)) {
        StreamHead h;
        if (!openStream(tc, h) || i >= h.dimensionCount) return ZUV_FALSE;
        // The stream holds no dimension words in this case, so the size comes from length, as for
        // a record.
        if (h.dimensionCount == 1) {
            *dim = h.length;
            return ZUV_TRUE;
        }
        // openStream has already checked that the dimension words lie within the block. With i = 2
        // the read starts 8 bytes after the first of them.
        Reader r = h.r;
        r.pos = h.dimensionsAt + 4 * i;
        *dim = r.u32();
        return r.ok ? ZUV_TRUE : ZUV_FALSE;
    }
    if (i >= tc->dimension_count) return ZUV_FALSE;
    if (tc->dimension_count == 1) {
        *dim = tc->length;
        return ZUV_TRUE;
    }
    if (tc->dimensions == nullptr) return ZUV_FALSE;
    *dim = tc->dimensions[i];
    return ZUV_TRUE;
}

ZUVBoolean ZUVCdrTypeCode_is_alias_pointer(const ZUVCdrTypeCode *tc, ZUVBoolean *isPointer) {
    return readHead(
        tc, isPointer, [](const StreamHead &h) { return h.isPointer != 0; },
        [](const ZUVCdrTypeCode &r) { return r.is_pointer != 0; });
}

ZUVBoolean ZUVCdrTypeCode_get_type_modifier(const ZUVCdrTypeCode *tc, int16_t *modifier) {
    return readHead(
        tc, modifier, [](const StreamHead &h) { return static_cast<int16_t>(h.typeModifier); },
        [](const ZUVCdrTypeCode &r) { return r.type_modifier; });
}

// The return value tells whether the type could be walked; the answer itself is in keyed.
static bool isKeyedWalk(const ZUVCdrTypeCode *tc, const ZUVCdrTypeCodeVisitNode *parent, bool &keyed) {
    keyed = false;
    uint32_t kind = 0;
    if (tc == nullptr || !ZUVCdrTypeCode_get_kindFunc(tc, &kind)) return false;
    // A type already on the path adds nothing new. Reporting success here is what ends the walk on
    // recursive types.
    if (ZUVCdrTypeCode_isResourceVisited(parent, tc, nullptr)) return true;
    // Lives on this call's stack and links to the caller's node, so it is valid only for the
    // nested calls made below.
    ZUVCdrTypeCodeVisitNode node{const_cast<ZUVCdrTypeCodeVisitNode *>(parent), tc, nullptr};
    if (kind == ZUV_CDR_TK_ALIAS) {
        ZUVCdrTypeCode *content = nullptr;
        // An alias is keyed exactly when its target is; an alias without a target fails.
        return getContent(tc, &content) && isKeyedWalk(content, &node, keyed);
    }
    if (kind == ZUV_CDR_TK_RAW_BYTES_KEYED) {
        keyed = true;
        return true;
    }
    if (kind != ZUV_CDR_TK_STRUCT && kind != ZUV_CDR_TK_VALUE && kind != ZUV_CDR_TK_SPARSE) return true;
    ZUVCdrTypeCode *base = nullptr;
    if (!getContent(tc, &base)) return false;
    // The base comes first because a key in the base makes the derived type keyed as well. Having
    // no base is fine, but a base that cannot be walked is a failure.
    if (base != nullptr && !isKeyedWalk(base, &node, keyed)) return false;
    if (keyed) return true;
    uint32_t count = 0;
    if (!ZUVCdrTypeCode_get_member_countFunc(tc, &count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        MemberHead m{};
        if (!getMemberHead(tc, i, m)) return false;
        // Compares the whole flags value instead of testing a bit, as the other key and required
        // checks here do.
        if (m.flags == ZUV_CDR_MEMBER_FLAG_KEY) {
            keyed = true;
            return true;
        }
    }
    return true;
}

ZUVBoolean ZUVCdrTypeCode_is_keyed(const ZUVCdrTypeCode *tc, ZUVBoolean *keyed) {
    if (tc == nullptr || keyed == nullptr) return ZUV_FALSE;
    bool k = false;
    if (!isKeyedWalk(tc, nullptr, k)) return ZUV_FALSE;
    *keyed = k ? ZUV_TRUE : ZUV_FALSE;
    return ZUV_TRUE;
}

// Streams do not carry annotations, so they give null. For a record the result points into the
// record itself, and writing through it changes the type for its other users.
ZUVXCdrTypeCodeAnnotations *ZUVCdrTypeCode_get_annotations(const ZUVCdrTypeCode *tc) {
    if (tc == nullptr || isStream(tc)) return nullptr;
    return const_cast<ZUVXCdrTypeCodeAnnotations *>(&tc->annotations);
}

ZUVXCdrTypeCodeAnnotations *ZUVCdrTypeCode_get_memberAnnotations(const ZUVCdrTypeCode *tc, uint32_t i) {
    if (tc == nullptr || isStream(tc)) return nullptr;
    const ZUVCdrTypeCodeMember *m = memMember(tc, i);
    return m == nullptr ? nullptr : const_cast<ZUVXCdrTypeCodeAnnotations *>(&m->annotations);
}

// ----------------------------------------------------------- members

ZUVBoolean ZUVCdrTypeCode_get_member_nameFunc(const ZUVCdrTypeCode *tc, uint32_t i, const char **name) {
    MemberHead m{};
    if (name == nullptr || !getMemberHead(tc, i, m)) return ZUV_FALSE;
    *name = m.name;
    return ZUV_TRUE;
}

ZUVBoolean ZUVCdrTypeCode_get_member_typeFunc(const ZUVCdrTypeCode *tc, uint32_t i, ZUVCdrTypeCode **type) {
    StreamRep rep;
    // A member's type is that of representation 0. An enum written as a stream by encode has no
    // representations, so this fails for its constants.
    if (type == nullptr || !getRep(tc, i, 0, rep)) return ZUV_FALSE;
    *type = rep.type;
    return ZUV_TRUE;
}

ZUVBoolean ZUVCdrTypeCode_get_member_ordinal(const ZUVCdrTypeCode *tc, uint32_t i, int32_t *ordinal) {
    MemberHead m{};
    if (ordinal == nullptr || !getMemberHead(tc, i, m)) return ZUV_FALSE;
    *ordinal = m.ordinal;
    return ZUV_TRUE;
}

ZUVBoolean ZUVCdrTypeCode_get_member_label_count(const ZUVCdrTypeCode *tc, uint32_t i, uint32_t *count) {
    MemberHead m{};
    if (count == nullptr || !getMemberHead(tc, i, m)) return ZUV_FALSE;
    *count = m.labelCount;
    return ZUV_TRUE;
}

ZUVBoolean ZUVCdrTypeCode_get_member_label(const ZUVCdrTypeCode *tc, uint32_t i, uint32_t j, int32_t *label) {
    if (tc == nullptr || label == nullptr) return ZUV_FALSE;
    if (isStream(tc)) {
        StreamHead h;
        StreamMember m;
        if (!streamMember(tc, i, h, m) || j >= m.labelCount) return ZUV_FALSE;
        // Jumps straight to the label; readMemberHead has checked that the whole list lies within
        // the block.
        Reader r = h.r;
        r.pos = m.labelsAt + 4 * j;
        *label = r.i32();
        return r.ok ? ZUV_TRUE : ZUV_FALSE;
    }
    const ZUVCdrTypeCodeMember *m = memMember(tc, i);
    if (m == nullptr || j >= m->label_count) return ZUV_FALSE;
    // A lone label is kept in the member and not in the array, as ZUVCdrTypeCodeMember_set_labels
    // stores it.
    if (m->label_count == 1) {
        *label = m->label;
        return ZUV_TRUE;
    }
    if (m->labels == nullptr) return ZUV_FALSE;
    *label = m->labels[j];
    return ZUV_TRUE;
}

ZUVBoolean ZUVCdrTypeCode_get_member_flags(const ZUVCdrTypeCode *tc, uint32_t i, uint8_t *flags) {
    MemberHead m{};
    if (flags == nullptr || !getMemberHead(tc, i, m)) return ZUV_FALSE;
    *flags = static_cast<uint8_t>(m.flags);
    return ZUV_TRUE;
}

ZUVBoolean ZUVCdrTypeCode_is_member_key(const ZUVCdrTypeCode *tc, uint32_t i, ZUVBoolean *key) {
    MemberHead m{};
    if (key == nullptr || !getMemberHead(tc, i, m)) return ZUV_FALSE;
    *key = m.flags == ZUV_CDR_MEMBER_FLAG_KEY;
    return ZUV_TRUE;
}

ZUVBoolean ZUVCdrTypeCode_is_member_required(const ZUVCdrTypeCode *tc, uint32_t i, ZUVBoolean *required) {
    MemberHead m{};
    if (required == nullptr || !getMemberHead(tc, i, m)) return ZUV_FALSE;
    *required = m.flags == ZUV_CDR_MEMBER_FLAG_REQUIRED;
    return ZUV_TRUE;
}

// The member-level questions about pointers and bit fields are answered from representation 0.
ZUVBoolean ZUVCdrTypeCode_is_member_pointer(const ZUVCdrTypeCode *tc, uint32_t i, ZUVBoolean *isPointer) {
    return ZUVCdrTypeCode_is_representation_pointer(tc, i, 0, isPointer);
}
ZUVBoolean ZUVCdrTypeCode_is_member_bitfield(const ZUVCdrTypeCode *tc, uint32_t i, ZUVBoolean *isBitfield) {
    return ZUVCdrTypeCode_is_representation_bitfield(tc, i, 0, isBitfield);
}
ZUVBoolean ZUVCdrTypeCode_get_member_bitfield_bits(const ZUVCdrTypeCode *tc, uint32_t i, int16_t *bits) {
    return ZUVCdrTypeCode_get_representation_bitfield_bits(tc, i, 0, bits);
}

ZUVBoolean ZUVCdrTypeCode_get_member_visibility(const ZUVCdrTypeCode *tc, uint32_t i, int16_t *visibility) {
    MemberHead m{};
    if (visibility == nullptr || !getMemberHead(tc, i, m)) return ZUV_FALSE;
    *visibility = static_cast<int16_t>(m.visibility);
    return ZUV_TRUE;
}

ZUVBoolean ZUVCdrTypeCode_get_member(const ZUVCdrTypeCode *tc, uint32_t i, ZUVCdrTypeCodeMember **member) {
    // Only records have member structs to point to, so a stream fails here. The result refers to
    // the entry in the type's own table.
    if (tc == nullptr || member == nullptr || isStream(tc)) return ZUV_FALSE;
    const ZUVCdrTypeCodeMember *m = memMember(tc, i);
    if (m == nullptr) return ZUV_FALSE;
    *member = const_cast<ZUVCdrTypeCodeMember *>(m);
    return ZUV_TRUE;
}

// False means a bad argument, a damaged type or a kind other than enum and union. A label that
// simply is not there gives true with an index of -1.
ZUVBoolean ZUVCdrTypeCode_find_member_by_label(const ZUVCdrTypeCode *tc, int32_t label, int32_t *index) {
    uint32_t kind = 0, count = 0;
    if (index == nullptr || !ZUVCdrTypeCode_get_kindFunc(tc, &kind) ||
        !ZUVCdrTypeCode_get_member_countFunc(tc, &count)) {
        return ZUV_FALSE;
    }
    *index = -1;
    // Enum constants are matched by ordinal, unions further down by their label lists. In both
    // cases the first match wins.
    if (kind == ZUV_CDR_TK_ENUM) {
        for (uint32_t i = 0; i < count; ++i) {
            int32_t ordinal = 0;
            if (!ZUVCdrTypeCode_get_member_ordinal(tc, i, &ordinal)) return ZUV_FALSE;
            if (ordinal == label) {
                *index = static_cast<int32_t>(i);
                return ZUV_TRUE;
            }
        }
        return ZUV_TRUE;
    }
    if (kind != ZUV_CDR_TK_UNION) return ZUV_FALSE;
    // The default index plays no part: a label that no member lists gives -1, and the choice of a
    // default is left to the caller.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t labels = 0;
        if (!ZUVCdrTypeCode_get_member_label_count(tc, i, &labels)) return ZUV_FALSE;
        for (uint32_t j = 0; j < labels; ++j) {
            int32_t l = 0;
            if (!ZUVCdrTypeCode_get_member_label(tc, i, j, &l)) return ZUV_FALSE;
            if (l == label) {
                *index = static_cast<int32_t>(i);
                return ZUV_TRUE;
            }
        }
    }
    return ZUV_TRUE;
}

// ----------------------------------------------------- representations

ZUVBoolean ZUVCdrTypeCode_get_representation_count(const ZUVCdrTypeCode *tc, uint32_t i, uint32_t *count) {
    // Gives the stored count, which for a record may be 0 even though representation 0 can still
    // be queried.
    MemberHead m{};
    if (count == nullptr || !getMemberHead(tc, i, m)) return ZUV_FALSE;
    *count = m.representationCount;
    return ZUV_TRUE;
}

ZUVBoolean ZUVCdrTypeCode_get_representation_id(const ZUVCdrTypeCode *tc, uint32_t i, uint32_t j, int32_t *id) {
    StreamRep rep;
    if (id == nullptr || !getRep(tc, i, j, rep)) return ZUV_FALSE;
    *id = rep.id;
    return ZUV_TRUE;
}

ZUVBoolean ZUVCdrTypeCode_get_representation_type(const ZUVCdrTypeCode *tc, uint32_t i, uint32_t j,
                                                  ZUVCdrTypeCode **type) {
    StreamRep rep;
    if (type == nullptr || !getRep(tc, i, j, rep)) return ZUV_FALSE;
    *type = rep.type;
    return ZUV_TRUE;
}

ZUVBoolean ZUVCdrTypeCode_is_representation_pointer(const ZUVCdrTypeCode *tc, uint32_t i, uint32_t j,
                                                    ZUVBoolean *isPointer) {
    StreamRep rep;
    if (isPointer == nullptr || !getRep(tc, i, j, rep)) return ZUV_FALSE;
    *isPointer = rep.isPointer != 0;
    return ZUV_TRUE;
}

ZUVBoolean ZUVCdrTypeCode_is_representation_bitfield(const ZUVCdrTypeCode *tc, uint32_t i, uint32_t j,
                                                     ZUVBoolean *isBitfield) {
    StreamRep rep;
    if (isBitfield == nullptr || !getRep(tc, i, j, rep)) return ZUV_FALSE;
    *isBitfield = rep.bits != ZUV_CDR_MEMBER_NOT_BITFIELD;
    return ZUV_TRUE;
}

ZUVBoolean ZUVCdrTypeCode_get_representation_bitfield_bits(const ZUVCdrTypeCode *tc, uint32_t i, uint32_t j,
                                                           int16_t *bits) {
    StreamRep rep;
    if (bits == nullptr || !getRep(tc, i, j, rep)) return ZUV_FALSE;
    *bits = static_cast<int16_t>(rep.bits);
    return ZUV_TRUE;
}

// ------------------------------------------------------ member records

ZUVBoolean ZUVCdrTypeCodeMember_get_name(const ZUVCdrTypeCodeMember *m, const char **name) {
    // Unlike the getters by index, a missing name is a failure here; the same holds for a missing
    // type below.
    if (m == nullptr || name == nullptr || m->name == nullptr) return ZUV_FALSE;
    *name = m->name;
    return ZUV_TRUE;
}
// Reads the member's own type field and does not look at a representation table, which the getters
// by index prefer when there is one.
ZUVBoolean ZUVCdrTypeCodeMember_get_type(const ZUVCdrTypeCodeMember *m, ZUVCdrTypeCode **type) {
    if (m == nullptr || type == nullptr || m->type == nullptr) return ZUV_FALSE;
    *type = m->type;
    return ZUV_TRUE;
}
ZUVBoolean ZUVCdrTypeCodeMember_get_id(const ZUVCdrTypeCodeMember *m, int32_t *id) {
    if (m == nullptr || id == nullptr) return ZUV_FALSE;
    *id = m->id;
    return ZUV_TRUE;
}
ZUVBoolean ZUVCdrTypeCodeMember_is_required(const ZUVCdrTypeCodeMember *m, ZUVBoolean *v) {
    if (m == nullptr || v == nullptr) return ZUV_FALSE;
    *v = m->flags == ZUV_CDR_MEMBER_FLAG_REQUIRED;
    return ZUV_TRUE;
}
ZUVBoolean ZUVCdrTypeCodeMember_is_key(const ZUVCdrTypeCodeMember *m, ZUVBoolean *v) {
    if (m == nullptr || v == nullptr) return ZUV_FALSE;
    *v = m->flags == ZUV_CDR_MEMBER_FLAG_KEY;
    return ZUV_TRUE;
}
ZUVBoolean ZUVCdrTypeCodeMember_is_pointer(const ZUVCdrTypeCodeMember *m, ZUVBoolean *v) {
    if (m == nullptr || v == nullptr) return ZUV_FALSE;
    *v = m->is_pointer != 0;
    return ZUV_TRUE;
}
ZUVBoolean ZUVCdrTypeCodeMember_is_bitfield(const ZUVCdrTypeCodeMember *m, ZUVBoolean *v) {
    if (m == nullptr || v == nullptr) return ZUV_FALSE;
    *v = m->bits != ZUV_CDR_MEMBER_NOT_BITFIELD;
    return ZUV_TRUE;
}

ZUVBoolean ZUVCdrTypeCodeMember_get_flags(const ZUVCdrTypeCodeMember *m, uint8_t *flags) {
    if (m == nullptr || flags == nullptr) return ZUV_FALSE;
    *flags = m->flags;
    return ZUV_TRUE;
}

ZUVBoolean ZUVCdrTypeCodeMember_initializeAnnotations(ZUVCdrTypeCodeMember *m) {
    if (m == nullptr) return ZUV_FALSE;
    return ZUVXCdrTypeCodeAnnotations_initialize(&m->annotations);
}

// The member keeps an array only for two or more labels. With one label the value goes into label,
// and with none label becomes 0.
ZUVBoolean ZUVCdrTypeCodeMember_set_labels(ZUVCdrTypeCodeMember *m, uint32_t count, int32_t *labels, ZUVBoolean copy) {
    if (m == nullptr || (count > 0 && labels == nullptr)) return ZUV_FALSE;
    int32_t *stored = nullptr;
    if (count > 1) {
        if (copy) {
            // Allocated before the old array is freed, so a failure leaves the member unchanged.
            if (!ZUVOsapiHeap_allocateArray(&stored, count, int32_t)) return ZUV_FALSE;
            std::memcpy(stored, labels, count * sizeof(int32_t));
        } else {
            // Without copy the member takes over the caller's array and a later call frees it, so
            // it must come from the matching array allocator. With 0 or 1 labels the array is not
            // kept and stays with the caller.
            stored = labels;
        }
    }
    if (m->labels != nullptr) ZUVOsapiHeap_freeArray(m->labels);
    m->labels = stored;
    m->label_count = count;
    m->label = count == 1 ? labels[0] : 0;
    return ZUV_TRUE;
}

// ---------------------------------------------------------------- walks

ZUVBoolean ZUVCdrTypeCode_isResourceVisited(const ZUVCdrTypeCodeVisitNode *node, const ZUVCdrTypeCode *tc,
                                            void **result) {
    // Goes from the innermost node outward and compares addresses, so it finds types that enclose
    // the current one and not those visited beside it.
    for (; node != nullptr; node = node->parent) {
        if (node->tc != nullptr && node->tc == tc) {
            // Gives back what the walk stored for that type, which lets a caller link to a result
            // still being built.
            if (result != nullptr) *result = node->result;
            return ZUV_TRUE;
        }
    }
    return ZUV_FALSE;
}

// --------------------------------------------------------------- streams

uint32_t ZUVCdrTypeCode_get_serialized_size(const ZUVCdrTypeCode *tc, uint32_t offset) {
    (void)offset;  // blocks are self-aligned: the size does not depend on it
    // 0 stands for failure, as a real block has at least its header.
    if (tc == nullptr) return 0;
    Writer w(nullptr, 0);
    std::vector<Frame> path;
    if (!encode(w, tc, path)) return 0;
    return w.pos();
}

ZUVBoolean ZUVCdrTypeCode_serialize(const ZUVCdrTypeCode *tc, void *buffer, uint32_t capacity, uint32_t *length) {
    if (tc == nullptr || buffer == nullptr) return ZUV_FALSE;
    Writer w(static_cast<uint8_t *>(buffer), capacity);
    std::vector<Frame> path;
    // On failure the buffer may already hold part of a block and must not be used. Nested blocks
    // are aligned relative to its start, so buffer itself should be 8-aligned.
    if (!encode(w, tc, path) || w.failed()) return ZUV_FALSE;
    if (length != nullptr) *length = w.pos();
    return ZUV_TRUE;
}

// Only the header is filled in, with the requested length acting as capacity. The rest has no
// defined content until a type is copied in.
ZUVCdrTypeCode *ZUVCdrTypeCodeStream_new(int32_t length) {
    if (length < ZUV_CDR_TYPECODE_STREAM_MIN_LENGTH) return nullptr;
    void *block = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, static_cast<size_t>(length), -1, 0, 0,
                                               "ZUVCdrTypeCodeStream_new", ZUV_OSAPI_HEAP_KIND_MEMORY,
                                               "ZUVCdrTypeCodeStream")) {
        return nullptr;
    }
    (void)ZUVCdrTypeCodeStream_initialize(block, length);
    return static_cast<ZUVCdrTypeCode *>(block);
}

ZUVBoolean ZUVCdrTypeCodeStream_initialize(void *memory, int32_t length) {
    if (memory == nullptr || length < ZUV_CDR_TYPECODE_STREAM_MIN_LENGTH) return ZUV_FALSE;
    auto *hdr = static_cast<ZUVCdrTypeCodeStreamHeader *>(memory);
    // The stream flag with a null kind marks the memory as a block that holds no type yet;
    // ZUVCdrTypeCodeStream_copy needs that flag on its destination.
    hdr->kind = ZUV_CDR_TYPECODE_FLAG_STREAM | ZUV_CDR_TK_NULL;
    hdr->length = length;
    return ZUV_TRUE;
}

int32_t ZUVCdrTypeCodeStream_get_copy_length(const ZUVCdrTypeCode *tc) {
    if (!isStream(tc)) return 0;
    // A closed block is copied as it stands, so its own length is enough.
    if ((zuvcdr::wordOf(tc) & STREAM_FLAG_OPEN) == 0) return ZUVCdrTypeCode_get_stream_length(tc);
    // An open block can grow: the enclosing types it refers to are not on the path when it is
    // encoded alone, so they are written inside the copy.
    uint32_t needed = ZUVCdrTypeCode_get_serialized_size(tc, 0);
    return needed > 0x7FFFFFF0u ? 0 : static_cast<int32_t>(needed);
}

ZUVBoolean ZUVCdrTypeCodeStream_copy(ZUVCdrTypeCode *dst, const ZUVCdrTypeCode *src) {
    // dst must be an initialized stream, because its length field is read below as the space
    // available. After the copy that field holds the length of the new content, so any larger
    // capacity is forgotten.
    if (!isStream(dst) || !isStream(src)) return ZUV_FALSE;
    int32_t length = ZUVCdrTypeCodeStream_get_copy_length(src);
    if (length < ZUV_CDR_TYPECODE_STREAM_MIN_LENGTH || length > ZUVCdrTypeCode_get_stream_length(dst)) return ZUV_FALSE;
    if ((zuvcdr::wordOf(src) & STREAM_FLAG_OPEN) != 0) {
        // Refers to enclosing blocks: re-encode it into a closed block.
        uint32_t needed = ZUVCdrTypeCode_get_serialized_size(src, 0);
        if (needed == 0 || needed > static_cast<uint32_t>(length)) return ZUV_FALSE;
        uint32_t written = 0;
        if (!ZUVCdrTypeCode_serialize(src, dst, static_cast<uint32_t>(length), &written)) return ZUV_FALSE;
        reinterpret_cast<ZUVCdrTypeCodeStreamHeader *>(dst)->length = static_cast<int32_t>(written);
        return ZUV_TRUE;
    }
    // Distances inside a closed block are relative, so its bytes stay valid at another address.
    // memmove also allows the two blocks to overlap.
    std::memmove(dst, src, static_cast<size_t>(length));
    return ZUV_TRUE;
}

// Meant for blocks from ZUVCdrTypeCodeStream_new. Nested types and names obtained from the block
// point into it and become invalid with it, and they must not be deleted on their own.
void ZUVCdrTypeCodeStream_delete(ZUVCdrTypeCode *tc) {
    if (tc == nullptr) return;
    ZUVOsapiHeap_freeMemoryInternal(tc, 0, "ZUVCdrTypeCodeStream_delete", ZUV_OSAPI_HEAP_KIND_MEMORY, -1);
}

}  // extern "C"
