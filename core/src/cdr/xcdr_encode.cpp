// Serialization, deserialization and sizing walks over compiled types.
#include "cdr/xcdr_encode.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <type_traits>

#include "cdr/cdr_stream_impl.h"
#include "cdr/xcdr_plain.h"
#include "qolvcore/cdr_interpreter.h"

namespace zuv::xcdr {

using cdr::UInt;

namespace {

// Copying through memcpy lets p have any alignment and avoids aliasing rules. T only fixes the
// number of octets: prim() moves a Float as a uint32_t and a Double as a uint64_t, so the bit
// pattern passes through untouched.
template <typename T>
T load(const char *p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}
template <typename T>
void store(char *p, T v) {
    std::memcpy(p, &v, sizeof(T));
}

// Elements copied between native memory and the stream in one block.
bool bulkable(const Type *e, int version) {
    // LongDouble stays out because prim() handles it by itself: it aligns to 8 rather than to its
    // 16 octets and reverses all 16 when swapping.
    if (!isPrimitive(e->kind) || e->kind == Kind::LongDouble) return false;
    // A wide character is 2 octets in memory. Version 2 also sends 2, but version 1 sends 4, so
    // there each one has to be widened or narrowed on its own.
    if (e->kind == Kind::WChar) return version == 2;
    return true;
}

// Whether an enumeration holds the value: one of its enumerators (an
// enumeration known without them takes any value).  The writer refuses
// what the reader of the same type would refuse: unless the process
// accepts undeclared enumerator values, both refuse them.
bool enumerates(const Type *t, int32_t v) {
    // The search is linear and runs once per value, so for a long sequence of enumerations the
    // cost is its length times the number of enumerators.
    return t->enumerators.empty() || std::find(t->enumerators.begin(), t->enumerators.end(), v) != t->enumerators.end();
}

// Codes 0 to 3 mean the member's size follows from the code, and 4 means that a separate length
// word follows the header. A Long is 4 octets on the wire and gets code 2. A 16-octet LongDouble
// has no code of its own, so it falls to 4 like strings and constructed types.
uint32_t emLengthCode(const Type *t, int version) {
    if (!isPrimitive(t->kind)) return 4;
    switch (wireSize(t->kind, version)) {
        case 1: return 0;
        case 2: return 1;
        case 4: return 2;
        case 8: return 3;
        default: return 4;
    }
}

// ---- Sinks: a stream that writes, a counter that only measures ---------

struct WriteSink {
    // Borrowed, not owned. The sink keeps no position of its own: whatever it writes moves the
    // stream's currentPosition.
    ZUVCdrStream *s;
    using Mark = char *;
    struct Param {
        ZUVCdrParameterState st;
    };
    int version() const { return s->xcdrVersion; }
    bool align(uint32_t a) { return cdr::alignWrite(s, a); }
    template <unsigned N>
    bool put(typename UInt<N>::type v) {
        return cdr::put<N>(s, v);
    }
    // Alignment is the caller's task. The product is formed in 64 bits, so a large count cannot
    // wrap round and pass the room check.
    bool bytes(const void *src, uint32_t count, uint32_t n) {
        if (uint64_t(count) * n > cdr::remaining(s)) return false;
        cdr::copyOut(s, src, count, n);
        return true;
    }
    // Copies octets exactly as given, with no byte swapping, which suits text and the LongDouble
    // that prim() has already put in wire order.
    bool raw(const void *src, uint32_t n) {
        if (n > cdr::remaining(s)) return false;
        std::memcpy(s->currentPosition, src, n);
        s->currentPosition += n;
        return true;
    }
    bool swap() const { return s->needByteSwap != 0; }
    // Reserves a length word whose value is not known until the content has been written. The mark
    // is taken after put(), stepping back 4, because put() may first insert padding; a position
    // noted before the call could point at that padding.
    bool lenBegin(Mark *m) {
        if (!put<4>(0)) return false;
        *m = s->currentPosition - 4;
        return true;
    }
    void lenEnd(Mark m) { (void)ZUVCdrStream_finishDHeader(s, m); }
    bool paramBegin(Param &p, uint32_t id, bool mu, bool ext) {
        return ZUVCdrStream_serializeParameterHeader(s, &p.st, id, mu, ext) != 0;
    }
    bool paramEnd(Param &p) { return ZUVCdrStream_finishParameter(s, &p.st) != 0; }
    bool listEnd() { return ZUVCdrStream_serializeParameterListEnd(s) != 0; }
};

// Offers the same operations as WriteSink but only moves a position, so Ser can run the identical
// walk to measure a sample. None of its operations fail. The position has 64 bits, which lets
// serializedSize() notice a total that does not fit in 32.
struct CountSink {
    uint64_t pos = 0;
    // Alignment is counted from here, not from zero. paramBegin() moves it to the start of a
    // parameter's content and paramEnd() puts it back.
    uint64_t base = 0;
    uint32_t maxAlign = 8;
    int ver = 1;
    using Mark = uint64_t;
    struct Param {
        uint64_t savedBase;
        bool extended;
    };
    int version() const { return ver; }
    bool align(uint32_t a) {
        // Version 2 caps alignment at 4 even for 8-octet values. With pos 5, base 0 and a request
        // for 8, a becomes 4, the offset is 1 and pos moves on by 3 to 8. The mask below relies on
        // a being a power of two.
        if (a > maxAlign) a = maxAlign;
        uint64_t off = (pos - base) & (a - 1);
        if (off) pos += a - off;
        return true;
    }
    template <unsigned N>
    bool put(typename UInt<N>::type) {
        align(N);
        pos += N;
        return true;
    }
    bool bytes(const void *, uint32_t count, uint32_t n) {
        pos += uint64_t(count) * n;
        return true;
    }
    bool raw(const void *, uint32_t n) {
        pos += n;
        return true;
    }
    bool swap() const { return false; }
    bool lenBegin(Mark *m) {
        put<4>(0);
        *m = pos - 4;
        return true;
    }
    void lenEnd(Mark) {}
    // A short parameter header takes 4 octets and an extended one 12. The alignment base then
    // moves to the first content octet, since XCDR1 aligns a parameter's content from its own
    // start.
    bool paramBegin(Param &p, uint32_t, bool, bool ext) {
        align(4);
        pos += ext ? 12 : 4;
        p.savedBase = base;
        p.extended = ext;
        base = pos;
        return true;
    }
    bool paramEnd(Param &p) {
        align(4);
        // The content size is known only now, and a short header cannot state more than 0xFFFF.
        // Content of 70000 octets needs the 12-octet header after all, so the 8 octets not counted
        // in paramBegin() are added here.
        if (!p.extended && pos - base > 0xFFFF) pos += 8;
        base = p.savedBase;
        return true;
    }
    bool listEnd() {
        align(4);
        pos += 4;
        return true;
    }
};

// Counts one level of nesting while it lives; ok() is false beyond the
// limit.  Values are walked recursively: the bound keeps a hostile stream
// (or a sample built that deep) from exhausting the stack.
class Nest {
public:
    // The level is counted before ok() is asked, so callers construct first and test next. An
    // early return still restores the count through the destructor. A depth equal to kMaxNesting
    // is accepted and the next one is refused.
    explicit Nest(int &depth) : depth_(depth) { ++depth_; }
    ~Nest() { --depth_; }
    Nest(const Nest &) = delete;
    Nest &operator=(const Nest &) = delete;
    bool ok() const { return depth_ <= kMaxNesting; }

private:
    int &depth_;
};

// ---- Serialization ------------------------------------------------------

template <class S>
class Ser {
public:
    // The sink and the context are held by reference and must outlive the walk. The version is
    // read once here because it decides framing and character width at nearly every step.
    Ser(S &s, Form form, const Ctx &ctx) : s_(s), form_(form), ctx_(ctx), ver_(s.version()) {}

    // The recursion point of the walk: elements() and member() come back here for nested values. A
    // sequence reached this way is an element or a top-level value, not a struct member, so it has
    // no member info and sits at offset 0.
    bool value(const Type *t, const char *p) {
        switch (t->kind) {
            case Kind::String: return str(readString(t, p, ctx_.memoryContext), t->bound);
            case Kind::WString: return wstr(readWstring(t, p, ctx_.memoryContext), t->bound);
            case Kind::Sequence: return seq(t, p, 0, nullptr, false);
            case Kind::Array: return arr(t, p);
            case Kind::Struct: return structBody(t, p);
            case Kind::Union: return unionBody(t, p);
            default: return prim(t, p);
        }
    }

private:
    S &s_;
    Form form_;
    const Ctx &ctx_;
    int ver_;
    // Counts the containers open on the current path, not all those visited: a thousand sibling
    // structs add one level, while a struct inside a struct adds two.
    int depth_ = 0;

    bool anyEnumerator() const { return (ctx_.complianceMask & ZUV_XCDR_COMPLIANCE_ACCEPT_UNKNOWN_ENUM) != 0; }

    bool prim(const Type *t, const char *p) {
        switch (t->kind) {
            // Any non-zero octet in memory goes out as 1, because the reader refuses a Boolean
            // above 1.
            case Kind::Boolean: return s_.template put<1>(*p ? 1 : 0);
            case Kind::Char:
            case Kind::Octet: return s_.template put<1>(load<uint8_t>(p));
            case Kind::Short:
            case Kind::UShort: return s_.template put<2>(load<uint16_t>(p));
            case Kind::WChar:
                return ver_ == 2 ? s_.template put<2>(load<uint16_t>(p)) : s_.template put<4>(load<uint16_t>(p));
            case Kind::Enum:
                // The enumerator test comes first, so a refused value puts no octets of its own
                // into the stream.
                return (anyEnumerator() || enumerates(t, load<int32_t>(p))) && s_.template put<4>(load<uint32_t>(p));
            case Kind::Long:
            case Kind::ULong:
            case Kind::Float: return s_.template put<4>(load<uint32_t>(p));
            case Kind::LongLong:
            case Kind::ULongLong:
            case Kind::Double: return s_.template put<8>(load<uint64_t>(p));
            case Kind::LongDouble: {
                if (!s_.align(8)) return false;
                char tmp[16];
                // Swapping reverses the whole 16 octets, so tmp[0] takes p[15]. It is done here by
                // hand because raw() copies without swapping.
                for (int i = 0; i < 16; ++i) tmp[i] = s_.swap() ? p[15 - i] : p[i];
                return s_.raw(tmp, 16);
            }
            default: return false;
        }
    }

    // A null pointer is written as an empty string. The bound leaves out the terminator while the
    // length on the wire includes it: "abc" needs a bound of at least 3 and is sent as the length
    // 4 followed by 4 octets. The second limit keeps len + 1 within 32 bits even for an unbounded
    // type.
    bool str(const char *v, uint32_t bound) {
        if (v == nullptr) v = "";
        size_t len = std::strlen(v);
        if (len > bound || len >= 0x7FFFFFFF) return false;
        return s_.template put<4>(uint32_t(len + 1)) && s_.raw(v, uint32_t(len + 1));
    }

    // The bound is checked while counting, so an overlong string is refused at the first character
    // past it instead of being scanned to its end. A null pointer counts as an empty string.
    bool wstr(const uint16_t *v, uint32_t bound) {
        uint32_t len = 0;
        if (v) {
            while (v[len]) {
                if (++len > bound) return false;
            }
        }
        if (ver_ == 2) {
            // Version 2 sends the length in octets and no terminator: two characters give the
            // length 4 and then 4 octets. The length word leaves the stream aligned for 2-octet
            // units, so no align() is needed.
            return s_.template put<4>(len * 2) && (len == 0 || s_.bytes(v, len, 2));
        }
        // Version 1 counts characters, including the terminator, and widens each to 4 octets: two
        // characters give the length 3 and then 12 octets, the last 4 of them zero.
        if (!s_.template put<4>(len + 1)) return false;
        for (uint32_t i = 0; i < len; ++i) {
            if (!s_.template put<4>(v[i])) return false;
        }
        return s_.template put<4>(0);
    }

    bool elements(const Type *e, const char *buf, uint32_t n, bool pa) {
        // Leaving before any alignment matters: an empty sequence must not add padding for
        // elements that do not follow. The reading side returns at the same point.
        if (n == 0) return true;
        if (!pa && bulkable(e, ver_)) {
            // The block copy goes round prim(), which would otherwise check each enumerator, so
            // the values are checked here before any of them is written.
            if (e->kind == Kind::Enum && !anyEnumerator()) {
                for (uint32_t i = 0; i < n; ++i) {
                    if (!enumerates(e, load<int32_t>(buf + size_t(i) * 4))) return false;
                }
            }
            uint32_t w = wireSize(e->kind, ver_);
            // One alignment is enough for the block: each element is w octets long, so those after
            // the first follow without padding.
            return s_.align(w) && s_.bytes(buf, n, w);
        }
        for (uint32_t i = 0; i < n; ++i) {
            // With pa set, buf holds pointers to the elements; otherwise the elements lie e->size
            // octets apart. The index is widened before multiplying so that the offset does not
            // wrap at 32 bits.
            const char *el = pa ? reinterpret_cast<const char *const *>(buf)[i] : buf + size_t(i) * e->size;
            if (el == nullptr || !value(e, el)) return false;
        }
        return true;
    }

    // seqView() reduces the different ways a sequence can be held in memory to a length, a buffer
    // and a flag for pointer elements, so the rest of the method need not know them. A sequence
    // longer than its bound is refused before anything is written.
    bool seq(const Type *t, const char *container, uint32_t offset, const ZUVXCdrMemberInfo *info, bool viaPointer) {
        Nest nest(depth_);
        if (!nest.ok()) return false;
        SeqView v = seqView(t, container, offset, info, viaPointer, ctx_.memoryContext);
        if (v.length > t->bound) return false;
        // Version 2 puts an octet length before sequences of non-primitive elements. It covers the
        // element count as well as the elements, which is why it is opened before the count is
        // written.
        bool dh = ver_ == 2 && !isPrimitive(t->element->kind);
        typename S::Mark m{};
        if (dh && !s_.lenBegin(&m)) return false;
        if (!s_.template put<4>(v.length) || !elements(t->element, v.buffer, v.length, v.pointerArray)) {
            return false;
        }
        if (dh) s_.lenEnd(m);
        return true;
    }

    bool arr(const Type *t, const char *p) {
        Nest nest(depth_);
        if (!nest.ok()) return false;
        bool dh = ver_ == 2 && !isPrimitive(t->element->kind);
        typename S::Mark m{};
        if (dh && !s_.lenBegin(&m)) return false;
        // No element count goes on the wire, because the reader takes it from the type as well.
        if (!elements(t->element, p, t->count, false)) return false;
        if (dh) s_.lenEnd(m);
        return true;
    }

    bool member(const Member &m, const char *container) {
        if (m.plain != Plain::None) return plainMember(m, container + m.offset);
        // A sequence is given its container and offset instead of a resolved address, because
        // seqView() needs the member info to find the length and the buffer. Other kinds are
        // resolved by memberValue(), and a null result fails the walk.
        if (m.type->kind == Kind::Sequence) return seq(m.type, container, m.offset, &m.info, m.pointer);
        const char *p = memberValue(m, container, ctx_.memoryContext);
        return p != nullptr && value(m.type, p);
    }

    // A body of plain members alone: nothing to check between them.
    bool plainMembers(const std::vector<const Member *> &list, const char *p) {
        // The stored offsets lead straight to each value, without going through memberValue() or a
        // presence check. structBody() comes here only when plainRoad() has approved the type.
        for (const Member *m : list) {
            if (!plainMember(*m, p + m->offset)) return false;
        }
        return true;
    }

    // The same octets prim() and str() write, one switch instead of three.
    [[gnu::always_inline]] bool plainMember(const Member &m, const char *p) {
        switch (m.plain) {
            case Plain::Boolean: return s_.template put<1>(*p ? 1 : 0);
            case Plain::One: return s_.template put<1>(load<uint8_t>(p));
            case Plain::Two: return s_.template put<2>(load<uint16_t>(p));
            case Plain::Four: return s_.template put<4>(load<uint32_t>(p));
            case Plain::Eight: return s_.template put<8>(load<uint64_t>(p));
            case Plain::String: return str(load<const char *>(p), m.type->bound);
            default: return false;
        }
    }

    // The header packs the must-understand bit, the length code and the id into one word. For
    // codes 0 to 3 the value follows at once. For code 4 a length word is reserved, the value is
    // written and the length is filled in afterwards.
    bool emMember(const Member &m, const char *container) {
        uint32_t lc = emLengthCode(m.type, ver_);
        uint32_t h = (m.mustUnderstand ? ZUV_XCDR2_EMHEADER_MUST_UNDERSTAND : 0) | (lc << ZUV_XCDR2_EMHEADER_LC_SHIFT) |
                     (m.id & ZUV_XCDR2_EMHEADER_ID_MASK);
        if (!s_.template put<4>(h)) return false;
        if (lc != 4) return member(m, container);
        typename S::Mark len{};
        if (!s_.lenBegin(&len) || !member(m, container)) return false;
        s_.lenEnd(len);
        return true;
    }

    // With present false this writes a header with empty content. Members of a version 1 struct
    // that is not mutable are read by position, so an absent optional member still has to hold its
    // place.
    bool param(const Member &m, const char *container, bool present) {
        typename S::Param pr{};
        if (!s_.paramBegin(pr, m.id, m.mustUnderstand, m.extendedHeader)) return false;
        if (present && !member(m, container)) return false;
        return s_.paramEnd(pr);
    }

    bool structBody(const Type *t, const char *p) {
        Nest nest(depth_);
        if (!nest.ok()) return false;
        // Key forms walk the key members alone, but a type that declares no keys falls back to all
        // its members.
        const auto &list = (form_ != Form::Sample && t->keyed) ? t->keys : t->all;
        // A key hash treats the type as final, which drops the length words, member headers and
        // list ends that would otherwise depend on extensibility.
        Ext ext = form_ == Form::KeyHash ? Ext::Final : t->ext;
        void *mc = ctx_.memoryContext;
        if (plainRoad(t, form_ == Form::Sample, ver_)) {
            // Writing can hand the entire body to one routine working on the stream. The counter
            // has no stream, so it takes the members one by one through its sink.
            if constexpr (std::is_same_v<S, WriteSink>) {
                return writePlainMembers(s_.s, t, p);
            } else {
                return plainMembers(list, p);
            }
        }
        if (ver_ == 1) {
            // Version 1 has two ways to leave out an optional member: a mutable struct omits it
            // altogether and relies on the closing list end, while other structs write an empty
            // parameter for it.
            for (const Member *m : list) {
                bool present = !m->optional || memberPresent(*m, p, mc);
                if (ext == Ext::Mutable) {
                    if (present && !param(*m, p, true)) return false;
                } else if (m->optional) {
                    if (!param(*m, p, present)) return false;
                } else if (!member(*m, p)) {
                    return false;
                }
            }
            return ext == Ext::Mutable ? s_.listEnd() : true;
        }
        // The mark is set and later used under the same test on ext, so a final struct opens and
        // closes no length. Appendable and mutable bodies both carry one, which lets a reader find
        // their end without knowing all the members.
        typename S::Mark dh{};
        if (ext != Ext::Final && !s_.lenBegin(&dh)) return false;
        for (const Member *m : list) {
            bool present = !m->optional || memberPresent(*m, p, mc);
            if (ext == Ext::Mutable) {
                if (present && !emMember(*m, p)) return false;
            } else if (m->optional) {
                // Also in a key hash (a final type): an optional member of a
                // key's type says whether it is there.
                if (!s_.template put<1>(present ? 1 : 0)) return false;
                if (present && !member(*m, p)) return false;
            } else if (!member(*m, p)) {
                return false;
            }
        }
        if (ext != Ext::Final) s_.lenEnd(dh);
        return true;
    }

    bool unionBody(const Type *t, const char *p) {
        Nest nest(depth_);
        if (!nest.ok()) return false;
        // The sample's own discriminator picks the branch. A null result means that no branch
        // takes this value, and then the discriminator is written alone.
        const Member *b = selectBranch(t, readDisc(t->disc, p));
        Ext ext = form_ == Form::KeyHash ? Ext::Final : t->ext;
        if (ver_ == 1) {
            if (ext != Ext::Mutable) return prim(t->disc, p) && (!b || member(*b, p));
            // A mutable version 1 union is a parameter list: the discriminator under id 0 and
            // marked must-understand, then the selected branch under its own id, then the list
            // end. The reader takes no branch before it has the discriminator, so this order has
            // to stay.
            typename S::Param pr{};
            if (!s_.paramBegin(pr, 0, true, false) || !prim(t->disc, p) || !s_.paramEnd(pr)) return false;
            if (b && !param(*b, p, true)) return false;
            return s_.listEnd();
        }
        typename S::Mark dh{};
        if (ext != Ext::Final && !s_.lenBegin(&dh)) return false;
        if (ext == Ext::Mutable) {
            // The id bits are left at zero, since the discriminator travels as member 0 and the
            // reader refuses a first header with another id.
            uint32_t h =
                ZUV_XCDR2_EMHEADER_MUST_UNDERSTAND | (emLengthCode(t->disc, ver_) << ZUV_XCDR2_EMHEADER_LC_SHIFT);
            if (!s_.template put<4>(h) || !prim(t->disc, p)) return false;
            if (b && !emMember(*b, p)) return false;
        } else if (!prim(t->disc, p) || (b && !member(*b, p))) {
            return false;
        }
        if (ext != Ext::Final) s_.lenEnd(dh);
        return true;
    }
};

// ---- Deserialization ----------------------------------------------------

// Restricts reads to [.., end) while it lives.
class Limit {
public:
    // The end is kept as an offset from the buffer's start, replacing the stream's length, so the
    // ordinary remaining-space checks stop there. Limits nest: each one saves the length it found,
    // and destruction in reverse order restores the enclosing limit.
    Limit(ZUVCdrStream *s, char *end) : s_(s), saved_(s->bufferLength) { s->bufferLength = uint32_t(end - s->buffer); }
    ~Limit() { s_->bufferLength = saved_; }
    Limit(const Limit &) = delete;
    Limit &operator=(const Limit &) = delete;

private:
    ZUVCdrStream *s_;
    uint32_t saved_;
};

// Reads a value from the stream into an existing sample, following the same type walk as Ser.
// Values are stored as they are read, so when a call returns false the sample may already hold
// some new members beside old ones.
class Des {
public:
    Des(ZUVCdrStream *s, Form form, const Ctx &ctx, const uint8_t settings[2])
        : s_(s), form_(form), ctx_(ctx), ver_(s->xcdrVersion) {
        // The endpoint's settings, or the stream's when it carries stricter ones.
        settings_[0] = std::max<uint8_t>(settings ? settings[0] : 0, s->settings[0]);
        settings_[1] = std::max<uint8_t>(settings ? settings[1] : 0, s->settings[1]);
    }

    bool value(const Type *t, char *p) {
        switch (t->kind) {
            case Kind::String: return str(t, p);
            case Kind::WString: return wstr(t, p);
            case Kind::Sequence: return seq(t, p, 0, nullptr, false);
            case Kind::Array: return arr(t, p);
            case Kind::Struct: return structBody(t, p);
            case Kind::Union: return unionBody(t, p);
            default: return prim(t, p);
        }
    }

private:
    ZUVCdrStream *s_;
    Form form_;
    const Ctx &ctx_;
    int ver_;
    // A non-zero first entry lets undeclared enumerator values through. The second governs unknown
    // members: 0 steps over them all, 1 steps over those not marked must-understand, and higher
    // values refuse them all.
    uint8_t settings_[2];
    int depth_ = 0;

    bool prim(const Type *t, char *p) {
        switch (t->kind) {
            case Kind::Boolean: {
                uint8_t v;
                // The value is tested before it is stored, so a refused Boolean leaves the
                // destination as it was.
                if (!cdr::get<1>(s_, &v) || v > 1) return false;
                store(p, v);
                return true;
            }
            case Kind::Char:
            case Kind::Octet: {
                uint8_t v;
                if (!cdr::get<1>(s_, &v)) return false;
                store(p, v);
                return true;
            }
            case Kind::Short:
            case Kind::UShort: {
                uint16_t v;
                if (!cdr::get<2>(s_, &v)) return false;
                store(p, v);
                return true;
            }
            case Kind::WChar: {
                if (ver_ == 2) {
                    uint16_t v;
                    if (!cdr::get<2>(s_, &v)) return false;
                    store(p, v);
                    return true;
                }
                uint32_t v;
                // Version 1 sends 4 octets, but memory holds 16 bits, so a larger value is refused
                // instead of being cut short.
                if (!cdr::get<4>(s_, &v) || v > 0xFFFF) return false;
                store(p, uint16_t(v));
                return true;
            }
            case Kind::Enum: {
                uint32_t v;
                if (!cdr::get<4>(s_, &v)) return false;
                if (!settings_[0] && !enumerates(t, int32_t(v))) {
                    // Marks data that could be read but does not fit this type. Failures from a
                    // short or malformed stream return false without setting it.
                    s_->unassignable = 1;
                    return false;
                }
                store(p, v);
                return true;
            }
            case Kind::Long:
            case Kind::ULong:
            case Kind::Float: {
                uint32_t v;
                if (!cdr::get<4>(s_, &v)) return false;
                store(p, v);
                return true;
            }
            case Kind::LongLong:
            case Kind::ULongLong:
            case Kind::Double: {
                uint64_t v;
                if (!cdr::get<8>(s_, &v)) return false;
                store(p, v);
                return true;
            }
            case Kind::LongDouble: {
                // The 16 octets are copied straight from the buffer, without a checked get, so the
                // room has to be verified here after any padding.
                if (!cdr::alignRead(s_, 8) || cdr::remaining(s_) < 16) return false;
                for (int i = 0; i < 16; ++i)
                    p[i] = s_->needByteSwap ? s_->currentPosition[15 - i] : s_->currentPosition[i];
                s_->currentPosition += 16;
                return true;
            }
            default: return false;
        }
    }

    // The length n includes the terminator. Zero is ruled out first so that n - 1 cannot wrap,
    // then the bound and the octets left are checked, and finally the last octet must be zero.
    // With a bound of 3 a length of 4 passes and 5 is refused. The position moves on only once the
    // text has been placed.
    bool str(const Type *t, char *slot) {
        uint32_t n;
        if (!cdr::get<4>(s_, &n)) return false;
        // The length is checked against the bytes present before any
        // allocation.
        if (n == 0 || n - 1 > t->bound || n > cdr::remaining(s_) || s_->currentPosition[n - 1] != '\0') {
            return false;
        }
        if (!placeString(t, slot, s_->currentPosition, n, ctx_)) return false;
        s_->currentPosition += n;
        return true;
    }

    bool wstr(const Type *t, char *slot) {
        uint32_t n;
        if (!cdr::get<4>(s_, &n)) return false;
        if (ver_ == 2) {
            uint32_t chars = n / 2;
            // The length is in octets here, so an odd one cannot be a whole number of 2-octet
            // characters.
            if ((n & 1) || chars > t->bound || n > cdr::remaining(s_)) return false;
            uint16_t *room = wstringRoom(t, slot, chars, ctx_);
            if (room == nullptr) return false;
            cdr::copyIn(s_, room, chars, 2);
            // The wire has no terminator in version 2, so it is added here. wstringRoom() is asked
            // for chars characters and must provide one unit more.
            room[chars] = 0;
            return true;
        }
        if (n == 0 || n - 1 > t->bound || uint64_t(n) * 4 > cdr::remaining(s_)) return false;
        uint16_t *room = wstringRoom(t, slot, n - 1, ctx_);
        if (room == nullptr) return false;
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t c = 0;
            // The result needs no test: the room for n words was checked above, and the position
            // is already aligned after the length word.
            cdr::get<4>(s_, &c);
            // A zero has to stand at the last place and nowhere else. For n = 3 the first two
            // characters must be non-zero and the third zero, so the text in memory ends exactly
            // where the wire said.
            if (c > 0xFFFF || (i + 1 == n) != (c == 0)) return false;
            room[i] = uint16_t(c);
        }
        return true;
    }

    bool elements(const Type *e, char *buf, uint32_t n, bool pa) {
        if (n == 0) return true;
        if (!pa && bulkable(e, ver_)) {
            uint32_t w = wireSize(e->kind, ver_);
            if (!cdr::alignRead(s_, w) || uint64_t(n) * w > cdr::remaining(s_)) return false;
            // The block is copied first and checked afterwards, because enumerators can only be
            // compared once they are in native byte order. A refused value has therefore already
            // overwritten the destination.
            cdr::copyIn(s_, buf, n, w);
            if (e->kind == Kind::Boolean) {
                for (uint32_t i = 0; i < n; ++i) {
                    if (uint8_t(buf[i]) > 1) return false;
                }
            } else if (e->kind == Kind::Enum && !settings_[0]) {
                for (uint32_t i = 0; i < n; ++i) {
                    if (!enumerates(e, load<int32_t>(buf + size_t(i) * 4))) {
                        s_->unassignable = 1;
                        return false;
                    }
                }
            }
            return true;
        }
        for (uint32_t i = 0; i < n; ++i) {
            char *el = pa ? reinterpret_cast<char **>(buf)[i] : buf + size_t(i) * e->size;
            if (el == nullptr || !value(e, el)) return false;
        }
        return true;
    }

    bool seq(const Type *t, char *container, uint32_t offset, const ZUVXCdrMemberInfo *info, bool viaPointer) {
        Nest nest(depth_);
        if (!nest.ok()) return false;
        const Type *e = t->element;
        // Optional because just the framed case has a limit. Once set, it holds until the method
        // returns, so neither the count nor the elements can be read from beyond the announced
        // length.
        std::optional<Limit> lim;
        char *end = nullptr;
        if (ver_ == 2 && !isPrimitive(e->kind)) {
            uint32_t len;
            if (!cdr::get<4>(s_, &len) || len > cdr::remaining(s_)) return false;
            end = s_->currentPosition + len;
            lim.emplace(s_, end);
        }
        uint32_t n;
        if (!cdr::get<4>(s_, &n) || n > t->bound) return false;
        // Every element takes at least its least wire size: a count the
        // octets left cannot hold is refused before anything is allocated.
        // Elements that take nothing (empty structures) are bounded by the
        // memory they take instead, whatever follows them.
        uint64_t least = e->leastWire[ver_ - 1][form_ == Form::Sample ? 0 : 1];
        // With a least size of 4, a count of 1000 needs 4000 octets still in the stream. Both
        // products are formed in 64 bits, so a large count cannot wrap and slip through.
        if (least == 0 ? uint64_t(n) * e->size > kMaxWirelessElementsOctets
                       : uint64_t(n) * least > cdr::remaining(s_)) {
            return false;
        }
        char *buf = nullptr;
        bool pa = false;
        // Memory is touched only after the count has passed the checks above, so a short message
        // cannot ask for a large allocation merely by stating a large count.
        if (!seqResize(t, container, offset, info, viaPointer, n, ctx_, &buf, &pa)) return false;
        if (!elements(e, buf, n, pa)) return false;
        // Steps over octets the frame announced but the elements did not use, so the next value
        // starts where the writer's length says.
        if (end) s_->currentPosition = end;
        return true;
    }

    bool arr(const Type *t, char *p) {
        Nest nest(depth_);
        if (!nest.ok()) return false;
        std::optional<Limit> lim;
        char *end = nullptr;
        if (ver_ == 2 && !isPrimitive(t->element->kind)) {
            uint32_t len;
            if (!cdr::get<4>(s_, &len) || len > cdr::remaining(s_)) return false;
            end = s_->currentPosition + len;
            lim.emplace(s_, end);
        }
        if (!elements(t->element, p, t->count, false)) return false;
        if (end) s_->currentPosition = end;
        return true;
    }

    // Values a reader that does not need them can step over without
    // looking inside: primitives, text, and sequences and arrays of
    // primitives.
    static bool steppable(const Type *t) {
        // Other types are left out because stepping over them would mean following their nested
        // layout, alignment and headers.
        if (isPrimitive(t->kind) || t->kind == Kind::String || t->kind == Kind::WString) return true;
        return (t->kind == Kind::Sequence || t->kind == Kind::Array) && isPrimitive(t->element->kind);
    }

    // The amount has 64 bits so that callers can pass a count times a width without wrapping
    // before it is compared.
    bool stepOver(uint64_t octets) {
        if (octets > cdr::remaining(s_)) return false;
        s_->currentPosition += octets;
        return true;
    }

    bool stepOverPrimitives(const Type *e, uint32_t n) {
        // Does not align for an empty run, just as elements() does not; otherwise the position
        // would drift from that of a full read.
        if (n == 0) return true;
        uint32_t w = wireSize(e->kind, ver_);
        return cdr::alignRead(s_, w) && stepOver(uint64_t(n) * w);
    }

    // A primitive's octets on the wire, through a table: stepping over
    // one must cost less than reading it.
    uint32_t primitiveWire(Kind k) const {
        // Indexed by the numeric value of Kind, so the entries must keep the order in which Kind
        // lists its primitives. WChar, whose width depends on the version, is settled outside the
        // table for version 2.
        static constexpr uint8_t kOctets[] = {1, 1, 1, 2, 2, 4, 4, 8, 8, 4, 8, 16, 4, 4};
        return k == Kind::WChar && ver_ == 2 ? 2u : kOctets[size_t(k)];
    }

    // Moves past a value with the same alignment and lengths as a real read. Bounds and remaining
    // octets are still checked, but the content is not: Boolean values, enumerators and string
    // terminators pass unseen.
    [[gnu::noinline]] bool stepOverValue(const Type *t) {
        uint32_t n = 0;
        if (isPrimitive(t->kind)) {
            uint32_t w = primitiveWire(t->kind);
            return cdr::alignRead(s_, w) && stepOver(w);
        }
        switch (t->kind) {
            case Kind::String: return cdr::get<4>(s_, &n) && n - 1 <= t->bound && stepOver(n);
            case Kind::WString:
                if (!cdr::get<4>(s_, &n)) return false;
                // The version 2 length counts octets, so it is halved for the bound and stepped
                // over as it is. The version 1 length counts characters including the terminator,
                // each taking 4 octets.
                return ver_ == 2 ? n / 2 <= t->bound && stepOver(n) : n - 1 <= t->bound && stepOver(uint64_t(n) * 4);
            case Kind::Sequence: return cdr::get<4>(s_, &n) && n <= t->bound && stepOverPrimitives(t->element, n);
            default: return stepOverPrimitives(t->element, t->count);
        }
    }

    bool member(const Member &m, char *container) {
        // Skipping applies to full samples alone, since a key form needs the values of its
        // members. A skipped member whose type is not steppable is still read in full.
        if (m.skip && form_ == Form::Sample && steppable(m.type)) return stepOverValue(m.type);
        if (m.plain != Plain::None) return plainMember(m, container + m.offset);
        if (m.type->kind == Kind::Sequence) return seq(m.type, container, m.offset, &m.info, m.pointer);
        char *p = memberStorage(m, container, ctx_);
        return p != nullptr && value(m.type, p);
    }

    // N is the width on the wire and in memory alike. Floating-point members come through here as
    // integers of the same size, so the bits are swapped if needed but not converted.
    template <unsigned N>
    bool plainGet(char *p) {
        typename cdr::UInt<N>::type v;
        if (!cdr::get<N>(s_, &v)) return false;
        store(p, v);
        return true;
    }

    // The same checks and values prim() and str() give, one switch
    // instead of three (readPlainMembers reads a whole body of them).
    [[gnu::always_inline]] bool plainMember(const Member &m, char *p) {
        switch (m.plain) {
            case Plain::Boolean: {
                uint8_t v;
                if (!cdr::get<1>(s_, &v) || v > 1) return false;
                store(p, v);
                return true;
            }
            case Plain::One: return plainGet<1>(p);
            case Plain::Two: return plainGet<2>(p);
            case Plain::Four: return plainGet<4>(p);
            case Plain::Eight: return plainGet<8>(p);
            case Plain::String: return str(m.type, p);
            default: return false;
        }
    }

    // Reads a member whose content spans [position, end): reads stay in
    // it, and XCDR1 alignment restarts at its first octet.
    bool memberIn(const Member &m, char *container, char *end) {
        Limit lim(s_, end);
        // The old base is put back whether or not the read succeeds. Version 2 does not restart
        // alignment at a member, so there it stays as it was.
        char *origin = s_->alignBase;
        if (ver_ == 1) s_->alignBase = s_->currentPosition;
        bool ok = member(m, container);
        s_->alignBase = origin;
        // Moves to the announced end even if the member used less. A 9-octet string value in a
        // parameter of 12 octets leaves 3 octets of padding, and these are passed over here.
        s_->currentPosition = end;
        return ok;
    }

    bool unknownAllowed(bool mustUnderstand) {
        bool ok = settings_[1] == 0 || (settings_[1] == 1 && !mustUnderstand);
        if (!ok) s_->unassignable = 1;
        return ok;
    }

    // Returns a position instead of the member, because mutableStruct() also needs it to record
    // which members have arrived.
    static int find(const std::vector<const Member *> &list, uint32_t id) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i]->id == id) return int(i);
        }
        return -1;
    }

    bool structBody(const Type *t, char *p) {
        Nest nest(depth_);
        if (!nest.ok()) return false;
        // The same choice of list as on the writing side. The two must agree, because members
        // without a header are matched purely by their order.
        const auto &list = (form_ != Form::Sample && t->keyed) ? t->keys : t->all;
        if (t->ext == Ext::Mutable) return mutableStruct(list, p);
        if (plainRoad(t, form_ == Form::Sample, ver_)) return readPlainMembers(s_, t, p, ctx_);
        if (ver_ == 1) {
            for (const Member *m : list) {
                if (!m->optional) {
                    if (!member(*m, p)) return false;
                    continue;
                }
                uint32_t id, len;
                ZUVBoolean mu;
                // Every optional member has its own parameter here, even when absent, so reaching
                // a list end at this point means the data is malformed.
                if (!ZUVCdrStream_deserializeParameterHeader(s_, &id, &len, &mu) || id == ZUV_CDR_PID_LIST_END) {
                    return false;
                }
                // An empty parameter is how the writer marks an absent member. Clearing it removes
                // a value the sample may have held from earlier use.
                if (len == 0) {
                    if (!clearMember(*m, p, ctx_)) return false;
                } else if (!memberIn(*m, p, s_->currentPosition + len)) {
                    return false;
                }
            }
            return true;
        }
        std::optional<Limit> lim;
        char *end = nullptr;
        if (t->ext == Ext::Appendable) {
            uint32_t len;
            if (!cdr::get<4>(s_, &len) || len > cdr::remaining(s_)) return false;
            end = s_->currentPosition + len;
            lim.emplace(s_, end);
        }
        for (const Member *m : list) {
            // For a final struct end is null, so the test never applies and a missing member fails
            // as a short read.
            if (end && s_->currentPosition >= end) {
                // An older writer sent fewer members: the rest take their
                // initial values.
                if (!clearMember(*m, p, ctx_)) return false;
                continue;
            }
            if (m->optional) {
                uint8_t flag;
                if (!cdr::get<1>(s_, &flag) || flag > 1) return false;
                if (!flag) {
                    if (!clearMember(*m, p, ctx_)) return false;
                    continue;
                }
            }
            if (!member(*m, p)) return false;
        }
        // A newer writer may have sent more members than this type knows, and moving to the end
        // passes over them.
        if (end) s_->currentPosition = end;
        return true;
    }

    bool mutableStruct(const std::vector<const Member *> &list, char *p) {
        // Records which members arrived: one bit each for the first 64 members, and a vector that
        // is allocated only for longer lists. That vector spans the whole list, so it can be
        // indexed without subtracting 64.
        uint64_t seenSmall = 0;
        std::vector<bool> seenLarge(list.size() > 64 ? list.size() : 0);
        auto mark = [&](size_t i) {
            if (i < 64)
                seenSmall |= uint64_t(1) << i;
            else
                seenLarge[i] = true;
        };
        auto seen = [&](size_t i) { return i < 64 ? ((seenSmall >> i) & 1) != 0 : bool(seenLarge[i]); };
        if (ver_ == 1) {
            for (;;) {
                uint32_t id, len;
                ZUVBoolean mu;
                if (!ZUVCdrStream_deserializeParameterHeader(s_, &id, &len, &mu)) return false;
                if (id == ZUV_CDR_PID_LIST_END) break;
                char *end = s_->currentPosition + len;
                // An ignore parameter is padding by definition, so it is stepped over without
                // asking unknownAllowed(), whatever its flag says.
                int i = id == ZUV_CDR_PID_IGNORE ? -1 : find(list, id);
                if (i < 0) {
                    if (id != ZUV_CDR_PID_IGNORE && !unknownAllowed(mu)) return false;
                    s_->currentPosition = end;
                    continue;
                }
                // Members may come in any order. If an id occurs twice, the later content is read
                // over the earlier one.
                if (!memberIn(*list[size_t(i)], p, end)) return false;
                mark(size_t(i));
            }
        } else {
            uint32_t len;
            if (!cdr::get<4>(s_, &len) || len > cdr::remaining(s_)) return false;
            char *end = s_->currentPosition + len;
            Limit lim(s_, end);
            // Version 2 has no list end: the body's length alone tells when the members are over.
            while (s_->currentPosition < end) {
                uint32_t id, mlen;
                ZUVBoolean mu;
                if (!ZUVCdrStream_deserializeEMHeader(s_, &id, &mu, &mlen)) return false;
                char *mend = s_->currentPosition + mlen;
                int i = find(list, id);
                if (i < 0) {
                    if (!unknownAllowed(mu)) return false;
                    s_->currentPosition = mend;
                    continue;
                }
                if (!memberIn(*list[size_t(i)], p, mend)) return false;
                mark(size_t(i));
            }
            s_->currentPosition = end;
        }
        // Members the writer left out get their initial values, whether optional or not, so
        // nothing from an earlier use of the sample is left in them.
        for (size_t i = 0; i < list.size(); ++i) {
            if (!seen(i) && !clearMember(*list[i], p, ctx_)) return false;
        }
        return true;
    }

    // Reads the discriminator into the record, switching branches.
    bool discriminator(const Type *t, char *p, const Member **selected) {
        // The branch now held must be found before the new discriminator overwrites the old one,
        // since switchBranch() needs both to pass from one to the other.
        const Member *old = selectBranch(t, readDisc(t->disc, p));
        // The new value goes to a temporary first, so a failed read leaves the union with its old
        // discriminator and matching branch.
        alignas(8) char tmp[8] = {};
        if (!prim(t->disc, tmp)) return false;
        int64_t d = readDisc(t->disc, tmp);
        const Member *b = selectBranch(t, d);
        if (!switchBranch(t, old, b, p, ctx_)) {
            // When the switch fails, neither the old nor the new discriminator is kept; the record
            // is given the type's default one.
            writeDisc(t->disc, p, defaultDisc(t, ctx_.complianceMask));
            return false;
        }
        writeDisc(t->disc, p, d);
        *selected = b;
        return true;
    }

    bool unionBody(const Type *t, char *p) {
        Nest nest(depth_);
        if (!nest.ok()) return false;
        const Member *b = nullptr;
        if (ver_ == 1 && t->ext == Ext::Mutable) {
            bool haveDisc = false, haveBranch = false;
            for (;;) {
                uint32_t id, len;
                ZUVBoolean mu;
                if (!ZUVCdrStream_deserializeParameterHeader(s_, &id, &len, &mu)) return false;
                if (id == ZUV_CDR_PID_LIST_END) break;
                char *end = s_->currentPosition + len;
                // The first parameter with id 0 is the discriminator. After that, id 0 is compared
                // with the selected branch like any other id, so a branch may use it too.
                if (id == 0 && !haveDisc) {
                    Limit lim(s_, end);
                    char *origin = s_->alignBase;
                    // The discriminator is a parameter of its own, so its alignment restarts here
                    // as it does for members in memberIn().
                    s_->alignBase = s_->currentPosition;
                    bool ok = discriminator(t, p, &b);
                    s_->alignBase = origin;
                    if (!ok) return false;
                    haveDisc = true;
                } else if (haveDisc && b && id == b->id) {
                    if (!memberIn(*b, p, end)) return false;
                    haveBranch = true;
                } else if (!unknownAllowed(mu)) {
                    return false;
                }
                // All accepted cases end up here, so padding, unknown parameters and unused
                // content are passed over alike.
                s_->currentPosition = end;
            }
            // A selected member left out takes its initial value, whatever
            // the sample held before.
            return haveDisc && (b == nullptr || haveBranch || clearMember(*b, p, ctx_));
        }
        // Without framing there is no length to bound the value or to show that a branch was left
        // out, so a selected member must follow the discriminator.
        if (ver_ == 1 || t->ext == Ext::Final) return discriminator(t, p, &b) && (!b || member(*b, p));
        uint32_t len;
        if (!cdr::get<4>(s_, &len) || len > cdr::remaining(s_)) return false;
        char *end = s_->currentPosition + len;
        Limit lim(s_, end);
        if (t->ext == Ext::Mutable) {
            uint32_t id, mlen;
            ZUVBoolean mu;
            // The discriminator has to come first, because without it the next header cannot be
            // matched to a branch.
            if (!ZUVCdrStream_deserializeEMHeader(s_, &id, &mu, &mlen) || id != 0) return false;
            if (!discriminator(t, p, &b)) return false;
            if (b && s_->currentPosition < end) {
                if (!ZUVCdrStream_deserializeEMHeader(s_, &id, &mu, &mlen) || id != b->id) return false;
                if (!memberIn(*b, p, s_->currentPosition + mlen)) return false;
            } else if (b && !clearMember(*b, p, ctx_)) {
                // Left out: the member takes its initial value, whatever the
                // sample held before.
                return false;
            }
        } else if (!discriminator(t, p, &b) || (b && !member(*b, p))) {
            return false;
        }
        s_->currentPosition = end;
        return true;
    }
};

// ---- Size bounds ----------------------------------------------------------

constexpr uint64_t kHuge = uint64_t(1) << 40;

// Works out size limits from the type alone, with no sample at hand. Upper bounds saturate at
// kHuge, which stands for "no useful limit" and is far enough below 64 bits that adding further
// sizes to it does not wrap. The memo tables hold for one version and form, so an instance must
// not be reused for others.
class Bounds {
public:
    Bounds(int version, Form form, bool *overflow)
        : ver_(version), form_(form), overflow_(overflow), maxAlign_(version == 2 ? 4 : 8) {}

    // Bounds of a value starting at pos.  What a value adds depends only on
    // its type and on pos modulo the largest alignment, so it is computed
    // once per pair: nested arrays would otherwise be walked once per
    // element of every enclosing array.
    uint64_t max(const Type *t, uint64_t pos) {
        if (pos >= kHuge) return kHuge;
        if (isPrimitive(t->kind)) return maxOf(t, pos);
        // With an alignment of 8, positions 5 and 13 share one entry, because the same padding is
        // inserted from either. What is stored is the growth, not the end position.
        auto key = std::make_pair(t, uint32_t(pos % maxAlign_));
        auto it = maxMemo_.find(key);
        if (it != maxMemo_.end()) {
            // The flag has to be raised again on a memo hit, or a second use of an unbounded type
            // would look bounded.
            if (it->second.overflow) *overflow_ = true;
            return std::min(pos + it->second.delta, kHuge);
        }
        int cycles = cycles_;
        // The flag is cleared for the duration of the walk so that its state afterwards tells of
        // this type alone, and is then merged with what was known before. Without this, one
        // unbounded member would mark the types measured after it.
        bool overflowBefore = *overflow_;
        *overflow_ = false;
        uint64_t end = maxOf(t, pos);
        bool overflow = *overflow_;
        *overflow_ = overflowBefore || overflow;
        // A type met again on the way ends the walk there: such a result
        // holds for this path only.
        if (cycles == cycles_) maxMemo_[key] = Memo{end >= kHuge ? kHuge : end - pos, overflow};
        return end;
    }

    uint64_t min(const Type *t, uint64_t pos) {
        if (isPrimitive(t->kind)) return minOf(t, pos);
        auto key = std::make_pair(t, uint32_t(pos % maxAlign_));
        auto it = minMemo_.find(key);
        // Lower bounds do not depend on the overflow flag, so it is neither saved nor restored
        // here.
        if (it != minMemo_.end()) return pos + it->second.delta;
        int cycles = cycles_;
        uint64_t end = minOf(t, pos);
        if (cycles == cycles_) minMemo_[key] = Memo{end - pos, false};
        return end;
    }

private:
    struct Memo {
        uint64_t delta;
        bool overflow;
    };
    std::map<std::pair<const Type *, uint32_t>, Memo> maxMemo_, minMemo_;
    // Grows each time a walk is cut short at a type already open. Comparing it before and after a
    // walk tells whether the result is complete enough to be stored.
    int cycles_ = 0;

    uint64_t maxOf(const Type *t, uint64_t pos) {
        switch (t->kind) {
            case Kind::String:
                if (t->bound == ZUV_XCDR_UNBOUNDED_SIZE) return unbounded();
                // The length word, the characters and the terminator: a bound of 10 starting at
                // position 0 gives 4 + 10 + 1 = 15.
                return al(pos, 4) + 4 + t->bound + 1;
            case Kind::WString:
                if (t->bound == ZUV_XCDR_UNBOUNDED_SIZE) return unbounded();
                return al(pos, 4) + 4 + (ver_ == 2 ? uint64_t(t->bound) * 2 : (uint64_t(t->bound) + 1) * 4);
            case Kind::Sequence: {
                if (t->bound == ZUV_XCDR_UNBOUNDED_SIZE) return unbounded();
                if (ver_ == 2 && !isPrimitive(t->element->kind)) pos = al(pos, 4) + 4;
                pos = al(pos, 4) + 4;
                return elementsMax(t->element, pos, t->bound);
            }
            case Kind::Array:
                if (ver_ == 2 && !isPrimitive(t->element->kind)) pos = al(pos, 4) + 4;
                return elementsMax(t->element, pos, t->count);
            case Kind::Struct:
            case Kind::Union: {
                // A type that contains itself can be nested without end, so it has no finite upper
                // bound. Without this test the recursion would not stop.
                if (std::find(chain_.begin(), chain_.end(), t) != chain_.end()) {
                    ++cycles_;
                    return unbounded();
                }
                chain_.push_back(t);
                uint64_t r = t->kind == Kind::Struct ? structMax(t, pos) : unionMax(t, pos);
                chain_.pop_back();
                return r;
            }
            default: {
                uint32_t w = wireSize(t->kind, ver_);
                return al(pos, w) + w;
            }
        }
    }

    uint64_t minOf(const Type *t, uint64_t pos) {
        switch (t->kind) {
            // The shortest string is empty: a 4-octet length and the terminator. An empty wide
            // string is just its length in version 2, while version 1 adds a 4-octet terminator.
            case Kind::String: return al(pos, 4) + 5;
            case Kind::WString: return al(pos, 4) + (ver_ == 2 ? 4 : 8);
            case Kind::Sequence:
                if (ver_ == 2 && !isPrimitive(t->element->kind)) pos = al(pos, 4) + 4;
                return al(pos, 4) + 4;
            case Kind::Array: {
                if (ver_ == 2 && !isPrimitive(t->element->kind)) pos = al(pos, 4) + 4;
                for (uint32_t i = 0; i < t->count && i < 64; ++i) pos = min(t->element, pos);
                // To limit the work, elements past the 64th are not walked but counted at the size
                // one has from position 0. For 100 elements of 8 octets this adds 36 * 8 = 288.
                if (t->count > 64) {
                    uint64_t one = min(t->element, 0);
                    pos += (t->count - 64) * one;
                }
                return pos;
            }
            case Kind::Struct:
            case Kind::Union: {
                if (std::find(chain_.begin(), chain_.end(), t) != chain_.end()) {
                    ++cycles_;
                    // The inner occurrence is counted as nothing, which can only make the result
                    // smaller and so keeps it usable as a lower bound.
                    return pos;
                }
                chain_.push_back(t);
                uint64_t r = t->kind == Kind::Struct ? structMin(t, pos) : unionMin(t, pos);
                chain_.pop_back();
                return r;
            }
            default: {
                uint32_t w = wireSize(t->kind, ver_);
                return al(pos, w) + w;
            }
        }
    }

    int ver_;
    Form form_;
    bool *overflow_;
    uint32_t maxAlign_;
    // The structs and unions being measured on the current path, innermost last. Each is pushed
    // before its members are visited and popped after.
    std::vector<const Type *> chain_;

    uint64_t unbounded() {
        *overflow_ = true;
        return kHuge;
    }
    uint64_t al(uint64_t pos, uint32_t a) const {
        // The cap gives a 16-octet LongDouble an alignment of 8 in version 1, the same as prim()
        // asks for.
        if (a > maxAlign_) a = maxAlign_;
        if (a == 0) a = 1;
        return (pos + a - 1) / a * a;
    }

    // n elements from pos; the alignment state repeats with a period of at
    // most maxAlign elements, so large counts are extrapolated.
    uint64_t elementsMax(const Type *e, uint64_t pos, uint32_t n) {
        if (n == 0) return pos;
        if (isPrimitive(e->kind)) {
            uint32_t w = wireSize(e->kind, ver_);
            return al(pos, w) + uint64_t(n) * w;
        }
        // One slot for each possible remainder; maxAlign_ is 4 or 8, so eight are enough.
        uint64_t seenPos[8];
        uint32_t seenIdx[8];
        bool seen[8] = {};
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t st = uint32_t(pos % maxAlign_);
            if (seen[st]) {
                // Take 100 final structs of a Double and an Octet in version 1, from position 0.
                // They end at 9, then 25, and both have remainder 1. So the period is 1, delta is
                // 16, and the 98 elements left add 1568, giving 1593.
                uint64_t period = i - seenIdx[st], delta = pos - seenPos[st];
                uint64_t full = (n - i) / period;
                // Dividing first avoids a product that could wrap. A delta of zero, from elements
                // that take no octets, must be kept out of the division.
                if (delta != 0 && full > kHuge / delta) return unbounded();
                pos += full * delta;
                i += uint32_t(full * period);
                // Fewer elements than one period remain, and they are walked one at a time.
                for (; i < n; ++i) pos = max(e, pos);
                return pos;
            }
            seen[st] = true;
            seenPos[st] = pos;
            seenIdx[st] = i;
            pos = max(e, pos);
            if (pos >= kHuge) return kHuge;
        }
        return pos;
    }

    const std::vector<const Member *> &members(const Type *t) const {
        return (form_ != Form::Sample && t->keyed) ? t->keys : t->all;
    }

    uint64_t structMax(const Type *t, uint64_t pos) {
        Ext ext = form_ == Form::KeyHash ? Ext::Final : t->ext;
        if (ver_ == 1) {
            for (const Member *m : members(t)) {
                if (ext == Ext::Mutable || m->optional) {
                    // The content is measured from position 0 because alignment restarts in a
                    // parameter. This also makes its size independent of where the parameter lies.
                    // Optional members are counted as present, since this is the larger case.
                    uint64_t content = al(max(m->type, 0), 4);
                    pos = al(pos, 4) + (m->extendedHeader || content > 0xFFFF ? 12 : 4) + content;
                } else {
                    pos = max(m->type, pos);
                }
            }
            return ext == Ext::Mutable ? al(pos, 4) + 4 : pos;
        }
        if (ext != Ext::Final) pos = al(pos, 4) + 4;
        for (const Member *m : members(t)) {
            if (ext == Ext::Mutable) {
                pos = al(pos, 4) + 4 + (emLengthCode(m->type, ver_) == 4 ? 4 : 0);
            } else if (m->optional) {
                pos += 1;
            }
            pos = max(m->type, pos);
        }
        return pos;
    }

    uint64_t unionMax(const Type *t, uint64_t pos) {
        Ext ext = form_ == Form::KeyHash ? Ext::Final : t->ext;
        if (ver_ == 1 && ext == Ext::Mutable) {
            pos = al(pos, 4) + 4;
            pos = al(pos + max(t->disc, 0), 4);
            uint64_t best = 0;
            for (const Member &m : t->members) best = std::max(best, al(max(m.type, 0), 4));
            // After the discriminator come the header and content of the largest branch and 4
            // octets for the list end. With a Long discriminator from position 0 and a largest
            // branch of 8, that is 8 + 4 + 8 + 4 = 24.
            return al(pos, 4) + (best > 0xFFFF ? 12 : 4) + best + 4;
        }
        if (ver_ == 2 && ext != Ext::Final) pos = al(pos, 4) + 4;
        if (ver_ == 2 && ext == Ext::Mutable) pos = al(pos, 4) + 4;
        pos = max(t->disc, pos);
        uint64_t best = pos;
        for (const Member &m : t->members) {
            uint64_t q = pos;
            // Room for both the member header and a length word is allowed for each branch, even
            // one whose code needs no length word. The result may thus be a little above what is
            // ever written.
            if (ver_ == 2 && ext == Ext::Mutable) q = al(q, 4) + 8;
            best = std::max(best, max(m.type, q));
        }
        return best;
    }

    uint64_t structMin(const Type *t, uint64_t pos) {
        Ext ext = t->ext;
        if (ver_ == 1) {
            for (const Member *m : t->all) {
                if (ext == Ext::Mutable) {
                    // In a mutable struct an absent optional member leaves no trace on the wire,
                    // so the smallest sample does not count it at all.
                    if (m->optional) continue;
                    pos = al(pos, 4) + (m->extendedHeader ? 12 : 4);
                    pos += al(min(m->type, 0), 4);
                } else if (m->optional) {
                    // Here an absent optional member still costs its empty parameter header.
                    pos = al(pos, 4) + (m->extendedHeader ? 12 : 4);
                } else {
                    pos = min(m->type, pos);
                }
            }
            return ext == Ext::Mutable ? al(pos, 4) + 4 : pos;
        }
        if (ext != Ext::Final) pos = al(pos, 4) + 4;
        for (const Member *m : t->all) {
            if (ext == Ext::Mutable) {
                if (m->optional) continue;
                pos = al(pos, 4) + 4 + (emLengthCode(m->type, ver_) == 4 ? 4 : 0);
                pos = min(m->type, pos);
            } else if (m->optional) {
                pos += 1;
            } else {
                pos = min(m->type, pos);
            }
        }
        return pos;
    }

    uint64_t unionMin(const Type *t, uint64_t pos) {
        Ext ext = t->ext;
        if (ver_ == 1 && ext == Ext::Mutable) {
            pos = al(pos, 4) + 4;
            // Only the discriminator's parameter and the list end are counted, with no branch.
            return al(al(pos + min(t->disc, 0), 4), 4) + 4;
        }
        if (ver_ == 2 && ext != Ext::Final) pos = al(pos, 4) + 4;
        if (ver_ == 2 && ext == Ext::Mutable) pos = al(pos, 4) + 4;
        pos = min(t->disc, pos);
        bool hasDefault = false;
        // Starts at kHuge so that a union without members can be told apart afterwards.
        uint64_t best = kHuge;
        for (const Member &m : t->members) {
            hasDefault |= m.isDefault;
            uint64_t q = pos;
            if (ver_ == 2 && ext == Ext::Mutable) q = al(q, 4) + 8;
            best = std::min(best, min(m.type, q));
        }
        // A discriminator value no branch takes carries no member.
        if (!hasDefault || best == kHuge) return pos;
        return best;
    }
};

}  // namespace

// The stream's own version decides the encoding. When false is returned, octets written before the
// failing value may already be in the buffer.
bool serialize(ZUVCdrStream *s, const Type *t, const void *sample, Form form, const Ctx &ctx) {
    // A top-level struct of plain members needs none of the walk's state.
    if (t->kind == Kind::Struct && plainRoad(t, form == Form::Sample, s->xcdrVersion)) {
        return writePlainMembers(s, t, static_cast<const char *>(sample));
    }
    WriteSink sink{s};
    Ser<WriteSink> ser(sink, form, ctx);
    return ser.value(t, static_cast<const char *>(sample));
}

// Runs the same walk as serialize() with a counting sink, so values the writer would refuse are
// refused here too. The result includes padding that depends on the start: a Long from alignment 2
// moves to 4, ends at 8 and gives 6. On failure it returns 0 with ok set to false.
uint32_t serializedSize(const Type *t, const void *sample, Form form, int version, uint32_t currentAlignment, bool *ok,
                        const Ctx &ctx) {
    CountSink sink;
    sink.ver = version;
    sink.maxAlign = version == 2 ? 4 : 8;
    sink.pos = currentAlignment;
    Ser<CountSink> ser(sink, form, ctx);
    *ok = ser.value(t, static_cast<const char *>(sample));
    uint64_t n = sink.pos - currentAlignment;
    if (!*ok || n > 0xFFFFFFFFu) {
        *ok = false;
        return 0;
    }
    return uint32_t(n);
}

// The settings may be null, and then those carried by the stream apply alone.
bool deserialize(ZUVCdrStream *s, const Type *t, void *sample, Form form, const Ctx &ctx, const uint8_t settings[2]) {
    // A top-level struct of plain members needs none of the walk's state.
    if (t->kind == Kind::Struct && plainRoad(t, form == Form::Sample, s->xcdrVersion)) {
        return readPlainMembers(s, t, static_cast<char *>(sample), ctx);
    }
    Des des(s, form, ctx, settings);
    return des.value(t, static_cast<char *>(sample));
}

// Returns the largest size in octets, padding from currentAlignment included. A type with no
// finite bound, or one that reaches kHuge, gives kHuge with overflow set, so callers should test
// the flag before using the number.
uint64_t maxSize(const Type *t, Form form, int version, uint32_t currentAlignment, bool *overflow) {
    *overflow = false;
    Bounds b(version, form, overflow);
    uint64_t end = b.max(t, currentAlignment);
    if (*overflow || end >= kHuge) {
        *overflow = true;
        return kHuge;
    }
    return end - currentAlignment;
}

uint64_t minSize(const Type *t, int version, uint32_t currentAlignment) {
    // Bounds needs somewhere to report overflow, but the lower-bound walk never raises it, so the
    // flag is dropped.
    bool of = false;
    Bounds b(version, Form::Sample, &of);
    return b.min(t, currentAlignment) - currentAlignment;
}

}  // namespace zuv::xcdr
