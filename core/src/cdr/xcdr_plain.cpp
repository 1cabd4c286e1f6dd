// Writing and reading a struct of plain members.  The stream's position,
// end and alignment origin are held in locals for the whole loop: values
// go to and come from the sample and the stream through char memory,
// which may alias the stream record, so working through the record would
// reload all three after each store.  The byte order is fixed for the loop
// by a template argument.  A run of fixed-size members whose start has the
// run's alignment is moved at places known in advance, bounded once;
// elsewhere each member is aligned and bounded on its own.
#include <cstring>

#include "cdr/xcdr_plain.h"
#include "qolvcore/cdr_stream_inline.h"

namespace zuv::xcdr {

namespace {

using cdr::UInt;

uint32_t fixedOctets(Plain p) {
    switch (p) {
        case Plain::Boolean:
        case Plain::One: return 1;
        case Plain::Two: return 2;
        case Plain::Four: return 4;
        case Plain::Eight: return 8;
        default: return 0;
    }
}

// The layout for the largest alignment most (8 or 4), or null.
const PlainLayout *layoutFor(const Type *t, unsigned most) {
    if (most == 8) return &t->plainLayout[0];
    if (most == 4) return &t->plainLayout[1];
    return nullptr;
}

void layOut(const Type *t, unsigned most, PlainLayout *out) {
    out->fields.assign(t->all.size(), PlainField{});
    PlainPiece *run = nullptr;
    for (uint32_t i = 0; i < t->all.size(); ++i) {
        const Member &m = *t->all[i];
        const uint32_t n = fixedOctets(m.plain);
        if (n == 0) {
            PlainPiece text;
            text.string = m.type;
            text.offset = m.offset;
            out->pieces.push_back(text);
            run = nullptr;
            continue;
        }
        if (run == nullptr) {
            out->pieces.emplace_back();
            run = &out->pieces.back();
            run->first = i;
        }
        const uint32_t align = n < most ? n : most;
        const uint32_t pad = (align - run->octets % align) % align;
        PlainField &f = out->fields[i];
        f.offset = m.offset;
        f.wireOffset = run->octets + pad;
        f.pad = uint8_t(pad);
        f.plain = m.plain;
        run->octets = f.wireOffset + n;
        if (align > run->align) run->align = align;
        ++run->count;
    }
}

// An N-octet value copied from one place to the other, its octets
// reversed when the stream's byte order is not the machine's (writing and
// reading alike).
template <unsigned N, bool Swap>
void moveValue(char *to, const char *from) {
    typename UInt<N>::type v;
    std::memcpy(&v, from, N);
    if (Swap) v = cdr::bswap(v);
    std::memcpy(to, &v, N);
}

// The stream's state while one struct is walked.
class Cursor {
public:
    explicit Cursor(const ZUVCdrStream *s)
        : pos_(s->currentPosition), end_(s->buffer + s->bufferLength), base_(s->alignBase) {
        const unsigned most = s->maxAlignment != 0 ? s->maxAlignment : 1;
        mask2_ = (most < 2 ? most : 2) - 1;
        mask4_ = (most < 4 ? most : 4) - 1;
        mask8_ = (most < 8 ? most : 8) - 1;
    }

    char *position() const { return pos_; }

protected:
    char *pos_;
    char *end_;
    const char *base_;
    size_t mask2_;
    size_t mask4_;
    size_t mask8_;

    size_t left() const { return size_t(end_ - pos_); }

    // Octets before the next N-aligned position.
    template <unsigned N>
    size_t pad() const {
        if constexpr (N == 1) {
            return 0;
        } else {
            const size_t mask = N == 2 ? mask2_ : N == 4 ? mask4_ : mask8_;
            return size_t(base_ - pos_) & mask;
        }
    }

    // Whether a run starts here with its fields at their known places.
    bool runFits(const PlainPiece &run) const {
        return (size_t(base_ - pos_) & (run.align - 1)) == 0 && left() >= run.octets;
    }
};

template <bool Swap>
class PlainWriter : public Cursor {
public:
    using Cursor::Cursor;

    bool members(const Type *t, const char *sample) {
        const PlainLayout *layout = layoutFor(t, mask8_ + 1);
        if (layout == nullptr) return oneByOne(t, 0, uint32_t(t->all.size()), sample);
        for (const PlainPiece &piece : layout->pieces) {
            if (piece.string != nullptr) {
                if (!string(piece.string, sample + piece.offset)) return false;
            } else if (runFits(piece)) {
                run(&layout->fields[piece.first], piece.count, sample);
                pos_ += piece.octets;
            } else if (!oneByOne(t, piece.first, piece.count, sample)) {
                return false;
            }
        }
        return true;
    }

private:
    bool oneByOne(const Type *t, uint32_t first, uint32_t count, const char *sample) {
        for (uint32_t i = first; i < first + count; ++i) {
            const Member &m = *t->all[i];
            if (!member(m, sample + m.offset)) return false;
        }
        return true;
    }

    // The run's octets lie in the buffer: each padding is zeroed by one
    // 8-octet store where the buffer has room past it (what it covers
    // beyond the padding is written next), octet by octet otherwise.
    void run(const PlainField *f, uint32_t count, const char *sample) {
        for (const PlainField *last = f + count; f != last; ++f) {
            char *at = pos_ + f->wireOffset;
            if (f->pad != 0) {
                char *gap = at - f->pad;
                if (size_t(end_ - gap) >= 8) {
                    const uint64_t zero = 0;
                    std::memcpy(gap, &zero, 8);
                } else {
                    for (char *z = gap; z != at; ++z) *z = 0;
                }
            }
            const char *from = sample + f->offset;
            switch (f->plain) {
                case Plain::Boolean: *at = *from ? 1 : 0; break;
                case Plain::One: *at = *from; break;
                case Plain::Two: moveValue<2, Swap>(at, from); break;
                case Plain::Four: moveValue<4, Swap>(at, from); break;
                default: moveValue<8, Swap>(at, from); break;
            }
        }
    }

    template <unsigned N>
    bool put(typename UInt<N>::type v) {
        const size_t pad = this->template pad<N>();
        if (left() < pad + N) return false;
        if (pad != 0) {
            if (left() >= 8) {
                const uint64_t zero = 0;
                std::memcpy(pos_, &zero, 8);
            } else {
                std::memset(pos_, 0, pad);
            }
            pos_ += pad;
        }
        if (Swap) v = cdr::bswap(v);
        std::memcpy(pos_, &v, N);
        pos_ += N;
        return true;
    }

    template <unsigned N>
    bool copy(const char *from) {
        typename UInt<N>::type v;
        std::memcpy(&v, from, N);
        return put<N>(v);
    }

    // A null string is written as the empty one.
    bool string(const Type *t, const char *slot) {
        const char *v = *reinterpret_cast<const char *const *>(slot);
        if (v == nullptr) v = "";
        const size_t n = std::strlen(v) + 1;
        if (n - 1 > t->bound || n > 0x7FFFFFFF) return false;
        if (!put<4>(uint32_t(n)) || n > left()) return false;
        std::memcpy(pos_, v, n);
        pos_ += n;
        return true;
    }

    bool member(const Member &m, const char *from) {
        switch (m.plain) {
            case Plain::Boolean: return put<1>(*from ? 1 : 0);
            case Plain::One: return copy<1>(from);
            case Plain::Two: return copy<2>(from);
            case Plain::Four: return copy<4>(from);
            case Plain::Eight: return copy<8>(from);
            case Plain::String: return string(m.type, from);
            default: return false;
        }
    }
};

template <bool Swap>
class PlainReader : public Cursor {
public:
    using Cursor::Cursor;

    bool members(const Type *t, char *sample, const Ctx &ctx) {
        const PlainLayout *layout = layoutFor(t, mask8_ + 1);
        if (layout == nullptr) return oneByOne(t, 0, uint32_t(t->all.size()), sample, ctx);
        for (const PlainPiece &piece : layout->pieces) {
            if (piece.string != nullptr) {
                if (!string(piece.string, sample + piece.offset, ctx)) return false;
            } else if (runFits(piece)) {
                if (!run(&layout->fields[piece.first], piece.count, sample)) return false;
                pos_ += piece.octets;
            } else if (!oneByOne(t, piece.first, piece.count, sample, ctx)) {
                return false;
            }
        }
        return true;
    }

private:
    bool oneByOne(const Type *t, uint32_t first, uint32_t count, char *sample, const Ctx &ctx) {
        for (uint32_t i = first; i < first + count; ++i) {
            const Member &m = *t->all[i];
            if (!member(m, sample + m.offset, ctx)) return false;
        }
        return true;
    }

    // The run's octets lie in the stream; only a boolean's value can be
    // refused.
    bool run(const PlainField *f, uint32_t count, char *sample) {
        for (const PlainField *last = f + count; f != last; ++f) {
            const char *at = pos_ + f->wireOffset;
            char *to = sample + f->offset;
            switch (f->plain) {
                case Plain::Boolean:
                    if (uint8_t(*at) > 1) return false;
                    *to = *at;
                    break;
                case Plain::One: *to = *at; break;
                case Plain::Two: moveValue<2, Swap>(to, at); break;
                case Plain::Four: moveValue<4, Swap>(to, at); break;
                default: moveValue<8, Swap>(to, at); break;
            }
        }
        return true;
    }

    template <unsigned N>
    bool get(typename UInt<N>::type *v) {
        const size_t pad = this->template pad<N>();
        if (left() < pad + N) return false;
        typename UInt<N>::type x;
        std::memcpy(&x, pos_ + pad, N);
        pos_ += pad + N;
        *v = Swap ? cdr::bswap(x) : x;
        return true;
    }

    template <unsigned N>
    bool copy(char *to) {
        typename UInt<N>::type v;
        if (!get<N>(&v)) return false;
        std::memcpy(to, &v, N);
        return true;
    }

    // A length that counts the terminator, the characters and their
    // terminator all in the stream, checked before the sample is touched.
    bool string(const Type *t, char *slot, const Ctx &ctx) {
        uint32_t n;
        if (!get<4>(&n)) return false;
        if (n == 0 || n - 1 > t->bound || n > left() || pos_[n - 1] != '\0') return false;
        if (!placeString(t, slot, pos_, n, ctx)) return false;
        pos_ += n;
        return true;
    }

    bool member(const Member &m, char *to, const Ctx &ctx) {
        switch (m.plain) {
            case Plain::Boolean: {
                uint8_t v;
                if (!get<1>(&v) || v > 1) return false;
                *to = char(v);
                return true;
            }
            case Plain::One: return copy<1>(to);
            case Plain::Two: return copy<2>(to);
            case Plain::Four: return copy<4>(to);
            case Plain::Eight: return copy<8>(to);
            case Plain::String: return string(m.type, to, ctx);
            default: return false;
        }
    }
};

template <bool Swap>
bool writeWith(ZUVCdrStream *s, const Type *t, const char *sample) {
    PlainWriter<Swap> w(s);
    const bool ok = w.members(t, sample);
    s->currentPosition = w.position();
    return ok;
}

template <bool Swap>
bool readWith(ZUVCdrStream *s, const Type *t, char *sample, const Ctx &ctx) {
    PlainReader<Swap> r(s);
    const bool ok = r.members(t, sample, ctx);
    s->currentPosition = r.position();
    return ok;
}

}  // namespace

void layOutPlainBody(Type *t) {
    t->plainLayout[0] = PlainLayout{};
    t->plainLayout[1] = PlainLayout{};
    layOut(t, 8, &t->plainLayout[0]);
    layOut(t, 4, &t->plainLayout[1]);
}

bool writePlainMembers(ZUVCdrStream *s, const Type *t, const char *sample) {
    return s->needByteSwap ? writeWith<true>(s, t, sample) : writeWith<false>(s, t, sample);
}

bool readPlainMembers(ZUVCdrStream *s, const Type *t, char *sample, const Ctx &ctx) {
    return s->needByteSwap ? readWith<true>(s, t, sample, ctx) : readWith<false>(s, t, sample, ctx);
}

}  // namespace zuv::xcdr
