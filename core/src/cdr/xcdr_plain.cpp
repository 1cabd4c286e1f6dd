// Writing and reading a struct of plain members.  The stream's position,
// end and alignment origin are held in locals for the whole loop: values
// go to and come from the sample and the stream through char memory,
// which may alias the stream record, so working through the record would
// reload all three after each store.  The byte order is fixed for the loop
// by a template argument.
#include <cstring>

#include "cdr/xcdr_plain.h"
#include "qolvcore/cdr_stream_inline.h"

namespace zuv::xcdr {

namespace {

using cdr::UInt;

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
};

template <bool Swap>
class PlainWriter : public Cursor {
public:
    using Cursor::Cursor;

    bool members(const std::vector<const Member *> &list, const char *sample) {
        for (const Member *m : list) {
            if (!member(*m, sample + m->offset)) return false;
        }
        return true;
    }

private:
    // The padding is zeroed by one 8-octet store where the buffer has room
    // (the octets past it are the value's and the next ones written).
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

    bool members(const std::vector<const Member *> &list, char *sample, const Ctx &ctx) {
        for (const Member *m : list) {
            if (!member(*m, sample + m->offset, ctx)) return false;
        }
        return true;
    }

private:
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
bool writeWith(ZUVCdrStream *s, const std::vector<const Member *> &list, const char *sample) {
    PlainWriter<Swap> w(s);
    const bool ok = w.members(list, sample);
    s->currentPosition = w.position();
    return ok;
}

template <bool Swap>
bool readWith(ZUVCdrStream *s, const std::vector<const Member *> &list, char *sample, const Ctx &ctx) {
    PlainReader<Swap> r(s);
    const bool ok = r.members(list, sample, ctx);
    s->currentPosition = r.position();
    return ok;
}

}  // namespace

bool writePlainMembers(ZUVCdrStream *s, const std::vector<const Member *> &list, const char *sample) {
    return s->needByteSwap ? writeWith<true>(s, list, sample) : writeWith<false>(s, list, sample);
}

bool readPlainMembers(ZUVCdrStream *s, const std::vector<const Member *> &list, char *sample, const Ctx &ctx) {
    return s->needByteSwap ? readWith<true>(s, list, sample, ctx) : readWith<false>(s, list, sample, ctx);
}

}  // namespace zuv::xcdr
