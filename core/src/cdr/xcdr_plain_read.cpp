// Reading a struct of plain members.  The stream's position, end and
// alignment origin are held in locals for the whole loop: every value is
// stored into the sample through char memory, which may alias the stream
// record, so reading them through the record would reload all three after
// each store.  The byte order is fixed for the loop by a template
// argument.
#include <cstring>

#include "cdr/xcdr_plain.h"
#include "qolvcore/cdr_stream_inline.h"

namespace zuv::xcdr {

namespace {

using cdr::UInt;

// Alignment mask of an N-octet value under the stream's largest
// alignment.
constexpr size_t alignMask(unsigned n, unsigned most) { return (n < most ? n : most) - 1; }

template <bool Swap>
class PlainReader {
public:
    explicit PlainReader(const ZUVCdrStream *s)
        : pos_(s->currentPosition),
          end_(s->buffer + s->bufferLength),
          base_(s->alignBase),
          most_(s->maxAlignment != 0 ? s->maxAlignment : 1) {}

    char *position() const { return pos_; }

    bool members(const std::vector<const Member *> &list, char *sample, const Ctx &ctx) {
        for (const Member *m : list) {
            if (!member(*m, sample + m->offset, ctx)) return false;
        }
        return true;
    }

private:
    char *pos_;
    const char *end_;
    const char *base_;
    unsigned most_;

    size_t left() const { return size_t(end_ - pos_); }

    // The N-octet value at the next N-aligned position.
    template <unsigned N>
    bool get(typename UInt<N>::type *v) {
        const size_t pad = N == 1 ? 0 : size_t(base_ - pos_) & alignMask(N, most_);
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
bool readWith(ZUVCdrStream *s, const std::vector<const Member *> &list, char *sample, const Ctx &ctx) {
    PlainReader<Swap> r(s);
    const bool ok = r.members(list, sample, ctx);
    s->currentPosition = r.position();
    return ok;
}

}  // namespace

bool readPlainMembers(ZUVCdrStream *s, const std::vector<const Member *> &list, char *sample, const Ctx &ctx) {
    return s->needByteSwap ? readWith<true>(s, list, sample, ctx) : readWith<false>(s, list, sample, ctx);
}

}  // namespace zuv::xcdr
