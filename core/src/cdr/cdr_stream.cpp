// CDR streams over a caller buffer.
#include "qolvcore/cdr_stream.h"

#include <cstring>

#include "cdr/cdr_stream_impl.h"
#include "osapi/heap_block.h"
#include "qolvcore/cdr_md5.h"
#include "qolvcore/osapi.h"

namespace zuv::cdr {

// Writes and reads CDR values in a caller's buffer, keeping the cursor, alignment origin, byte
// order and XCDR version in the stream struct. The encapsulation kind selects order and version,
// so it has to be set before the values it governs. Single values go through put and get, arrays
// through copyOut and copyIn, which advance the cursor without checking for room. Parameter
// headers and DHeaders start with a provisional length that the matching finish call patches once
// the content is written. A zero return means failure; some readers restore the stream first,
// others leave the cursor where it stopped.
void copyOut(ZUVCdrStream *s, const void *src, uint32_t count, uint32_t n) {
    // Widened before multiplying: where size_t has 64 bits, count 0x20000000 with n 8 gives 4 GiB
    // instead of wrapping to 0.
    size_t bytes = size_t(count) * n;
    if (!s->needByteSwap || n == 1) {
        std::memcpy(s->currentPosition, src, bytes);
    } else {
        const char *p = static_cast<const char *>(src);
        char *d = s->currentPosition;
        for (uint32_t i = 0; i < count; ++i, p += n, d += n) {
            // Mirrors the octets inside one element and keeps the elements in order: with n 4, 11
            // 22 33 44 becomes 44 33 22 11.
            for (uint32_t b = 0; b < n; ++b) d[b] = p[n - 1 - b];
        }
    }
    s->currentPosition += bytes;
}

// The reverse of copyOut, with the same precondition: the caller has already checked that count *
// n octets remain. Copying octet by octet also means that neither side needs to be aligned in
// memory.
void copyIn(ZUVCdrStream *s, void *dst, uint32_t count, uint32_t n) {
    size_t bytes = size_t(count) * n;
    if (!s->needByteSwap || n == 1) {
        std::memcpy(dst, s->currentPosition, bytes);
    } else {
        char *d = static_cast<char *>(dst);
        const char *p = s->currentPosition;
        for (uint32_t i = 0; i < count; ++i, p += n, d += n) {
            for (uint32_t b = 0; b < n; ++b) d[b] = p[n - 1 - b];
        }
    }
    s->currentPosition += bytes;
}

}  // namespace zuv::cdr

using namespace zuv::cdr;

extern "C" {

// Accepts 0 to 3 and 6 to 11. These ranges must stay equal to those in
// ZUVCdrEncapsulation_getXcdrVersion, because the header functions move the cursor after this
// check and only then set the kind.
ZUVBoolean ZUVCdrEncapsulation_isValid(uint16_t id) { return (id <= 3 || (id >= 6 && id <= 11)) ? 1 : 0; }

int ZUVCdrEncapsulation_getXcdrVersion(uint16_t id) {
    if (id <= 3) return 1;
    if (id >= 6 && id <= 11) return 2;
    return 0;
}

ZUVBoolean ZUVCdrEncapsulation_isLittleEndian(uint16_t id) { return (id & 1) ? 1 : 0; }

void ZUVCdrStream_init(struct ZUVCdrStream *me, char *buffer, uint32_t length) { init(me, buffer, length); }

// An unknown id is refused before any field changes. The low bit gives the order and the range
// gives the version: id 7 selects little endian and version 2.
ZUVBoolean ZUVCdrStream_setEncapsulationKind(struct ZUVCdrStream *me, uint16_t id) {
    int version = ZUVCdrEncapsulation_getXcdrVersion(id);
    if (version == 0) return 0;
    setOrder(me, (id & 1) == 0);
    setVersion(me, version);
    me->encapsulationKind = id;
    return 1;
}

// Rewinds the cursor and the alignment origin but keeps byte order, version and kind. After an
// encapsulation header the origin was 4 octets into the buffer, so that header has to be passed
// again to get the same alignment.
void ZUVCdrStream_resetPosition(struct ZUVCdrStream *me) {
    me->currentPosition = me->buffer;
    me->alignBase = me->buffer;
}

uint32_t ZUVCdrStream_getCurrentPositionOffset(const struct ZUVCdrStream *me) { return offset(me); }

ZUVBoolean ZUVCdrStream_setCurrentPositionOffset(struct ZUVCdrStream *me, uint32_t off) {
    // An offset equal to bufferLength is allowed and leaves nothing remaining. The alignment
    // origin does not move with the cursor.
    if (off > me->bufferLength) return 0;
    me->currentPosition = me->buffer + off;
    return 1;
}

uint32_t ZUVCdrStream_getRemainder(const struct ZUVCdrStream *me) { return remaining(me); }

// Makes the cursor the new origin and returns the previous one, which the caller keeps and hands
// to ZUVCdrStream_resetAlignment when the nested content ends.
char *ZUVCdrStream_setAlignmentOrigin(struct ZUVCdrStream *me) {
    char *old = me->alignBase;
    me->alignBase = me->currentPosition;
    return old;
}

void ZUVCdrStream_resetAlignment(struct ZUVCdrStream *me, char *origin) { me->alignBase = origin; }

// Copies the struct, not the buffer: restoring moves the cursor back, but octets written since
// then stay in the buffer.
void ZUVCdrStream_saveState(const struct ZUVCdrStream *me, struct ZUVCdrStream *state) { *state = *me; }

void ZUVCdrStream_restoreState(struct ZUVCdrStream *me, const struct ZUVCdrStream *state) { *me = *state; }

ZUVBoolean ZUVCdrStream_align(struct ZUVCdrStream *me, uint32_t alignment) {
    // A power of two shares no bit with its predecessor: 8 & 7 is 0, while 6 & 5 is 4 and is
    // refused. Zero needs its own test because 0 & anything is 0.
    if (alignment == 0 || (alignment & (alignment - 1)) != 0) return 0;
    return alignWrite(me, alignment) ? 1 : 0;
}

ZUVBoolean ZUVCdrStream_serializeCdrEncapsulation(struct ZUVCdrStream *me, uint16_t id, uint16_t options) {
    // Both checks come before the first store, so a refused header leaves buffer and cursor as
    // they were.
    if (!ZUVCdrEncapsulation_isValid(id) || remaining(me) < 4) return 0;
    unsigned char *p = reinterpret_cast<unsigned char *>(me->currentPosition);
    // The header is stored high octet first whatever the stream's order, since a reader learns the
    // order only from the id itself.
    p[0] = uint8_t(id >> 8);
    p[1] = uint8_t(id);
    p[2] = uint8_t(options >> 8);
    p[3] = uint8_t(options);
    me->currentPosition += 4;
    // Alignment counts from after the header, so an 8-octet value directly behind it needs no
    // padding even though it starts 4 octets into the header's own numbering.
    me->alignBase = me->currentPosition;
    me->encapsulationOptions = options;
    return ZUVCdrStream_setEncapsulationKind(me, id);
}

ZUVBoolean ZUVCdrStream_deserializeCdrEncapsulation(struct ZUVCdrStream *me) {
    if (remaining(me) < 4) return 0;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(me->currentPosition);
    uint16_t id = uint16_t(p[0] << 8 | p[1]);
    uint16_t options = uint16_t(p[2] << 8 | p[3]);
    // Tested before the cursor moves, so an unknown id leaves the stream unchanged.
    if (!ZUVCdrEncapsulation_isValid(id)) return 0;
    me->currentPosition += 4;
    me->alignBase = me->currentPosition;
    me->encapsulationOptions = options;
    return ZUVCdrStream_setEncapsulationKind(me, id);
}

ZUVBoolean ZUVCdrStream_serializeCdrEncapsulationDefault(struct ZUVCdrStream *me) {
    return ZUVCdrStream_serializeCdrEncapsulation(me, ZUV_CDR_ENCAPSULATION_ID_CDR_LE, 0);
}

ZUVBoolean ZUVCdrStream_serializeOctet(struct ZUVCdrStream *me, uint8_t v) { return put<1>(me, v); }
ZUVBoolean ZUVCdrStream_deserializeOctet(struct ZUVCdrStream *me, uint8_t *v) { return get<1>(me, v); }
// Any non-zero input is written as 1, because the reader rejects values above 1.
ZUVBoolean ZUVCdrStream_serializeBoolean(struct ZUVCdrStream *me, uint8_t v) { return put<1>(me, v ? 1 : 0); }
ZUVBoolean ZUVCdrStream_deserializeBoolean(struct ZUVCdrStream *me, uint8_t *v) {
    uint8_t x;
    // On failure the caller's variable is not written.
    if (!get<1>(me, &x) || x > 1) return 0;
    *v = x;
    return 1;
}
ZUVBoolean ZUVCdrStream_serializeShort(struct ZUVCdrStream *me, uint16_t v) { return put<2>(me, v); }
ZUVBoolean ZUVCdrStream_deserializeShort(struct ZUVCdrStream *me, uint16_t *v) { return get<2>(me, v); }
ZUVBoolean ZUVCdrStream_serializeLong(struct ZUVCdrStream *me, uint32_t v) { return put<4>(me, v); }
ZUVBoolean ZUVCdrStream_deserializeLong(struct ZUVCdrStream *me, uint32_t *v) { return get<4>(me, v); }
ZUVBoolean ZUVCdrStream_serializeLongLong(struct ZUVCdrStream *me, uint64_t v) { return put<8>(me, v); }
ZUVBoolean ZUVCdrStream_deserializeLongLong(struct ZUVCdrStream *me, uint64_t *v) { return get<8>(me, v); }
ZUVBoolean ZUVCdrStream_serializeFloat(struct ZUVCdrStream *me, float v) {
    uint32_t x;
    // Moves the bit pattern into an integer of the same size, so that byte order is handled as for
    // any other 4-octet value and no aliasing rule is broken.
    std::memcpy(&x, &v, 4);
    return put<4>(me, x);
}
ZUVBoolean ZUVCdrStream_deserializeFloat(struct ZUVCdrStream *me, float *v) {
    uint32_t x;
    if (!get<4>(me, &x)) return 0;
    std::memcpy(v, &x, 4);
    return 1;
}
ZUVBoolean ZUVCdrStream_serializeDouble(struct ZUVCdrStream *me, double v) {
    uint64_t x;
    std::memcpy(&x, &v, 8);
    return put<8>(me, x);
}
ZUVBoolean ZUVCdrStream_deserializeDouble(struct ZUVCdrStream *me, double *v) {
    uint64_t x;
    if (!get<8>(me, &x)) return 0;
    std::memcpy(v, &x, 8);
    return 1;
}

static bool validElementSize(uint32_t n) { return n == 1 || n == 2 || n == 4 || n == 8 || n == 16; }

ZUVBoolean ZUVCdrStream_serializePrimitiveArray(struct ZUVCdrStream *me, const void *elements, uint32_t count,
                                                uint32_t n) {
    // 16-octet elements align to 8 only. Alignment is done before the test for an empty array, so
    // padding may be written even when count is 0.
    if (!validElementSize(n) || !alignWrite(me, n > 8 ? 8 : n)) return 0;
    if (count == 0) return 1;
    // Multiplied in 64 bits: 0x40000000 elements of 4 octets would wrap to 0 in 32 bits and pass.
    if (uint64_t(count) * n > remaining(me)) return 0;
    if (n == 16) {
        // A 16-octet element is written as two 8-octet halves, each swapped on its own, with the
        // halves kept in order. The room check above bounds count so that doubling it cannot
        // overflow.
        copyOut(me, elements, count * 2, 8);
    } else {
        copyOut(me, elements, count, n);
    }
    return 1;
}

ZUVBoolean ZUVCdrStream_deserializePrimitiveArray(struct ZUVCdrStream *me, void *elements, uint32_t count, uint32_t n) {
    if (!validElementSize(n) || !alignRead(me, n > 8 ? 8 : n)) return 0;
    if (count == 0) return 1;
    if (uint64_t(count) * n > remaining(me)) return 0;
    if (n == 16) {
        // Must split elements into halves exactly as the writer does, or swapped data would not
        // read back to the same value.
        copyIn(me, elements, count * 2, 8);
    } else {
        copyIn(me, elements, count, n);
    }
    return 1;
}

// Aligns and checks as ZUVCdrStream_deserializePrimitiveArray does, so both leave the cursor at
// the same place.
ZUVBoolean ZUVCdrStream_skipPrimitiveArray(struct ZUVCdrStream *me, uint32_t count, uint32_t n) {
    if (!validElementSize(n) || !alignRead(me, n > 8 ? 8 : n)) return 0;
    if (uint64_t(count) * n > remaining(me)) return 0;
    me->currentPosition += size_t(count) * n;
    return 1;
}

ZUVBoolean ZUVCdrStream_serializeString(struct ZUVCdrStream *me, const char *s, uint32_t maxLength) {
    if (s == nullptr) s = "";
    size_t len = std::strlen(s);
    // The second limit keeps len + 1 within the 32-bit length word.
    if (len > maxLength || len >= 0x7FFFFFFF) return 0;
    // The length counts the terminator: "abc" is written as 4 followed by 4 octets, and a null
    // pointer as 1 followed by one zero octet. If the characters then do not fit, the cursor is
    // not put back.
    if (!put<4>(me, uint32_t(len + 1))) return 0;
    if (remaining(me) < len + 1) return 0;
    std::memcpy(me->currentPosition, s, len + 1);
    me->currentPosition += len + 1;
    return 1;
}

// Reads and checks a string header: length counts the terminator, must be
// at least 1, within the bound and within the input.
static bool readStringLength(ZUVCdrStream *me, uint32_t maxLength, uint32_t *length) {
    uint32_t n;
    if (!get<4>(me, &n)) return false;
    // Zero is tested first because n - 1 would wrap to 0xFFFFFFFF. The test against the remaining
    // octets must precede the terminator lookup below, which reads at n - 1.
    if (n == 0 || n - 1 > maxLength || n > remaining(me)) return false;
    if (me->currentPosition[n - 1] != '\0') return false;
    *length = n;
    return true;
}

ZUVBoolean ZUVCdrStream_deserializeString(struct ZUVCdrStream *me, char *out, uint32_t outCapacity,
                                          uint32_t maxLength) {
    // A copy taken before the header lets every failure, including a too small output buffer,
    // return with the stream unmoved, so the caller can try again with more room.
    ZUVCdrStream saved = *me;
    uint32_t n;
    if (!readStringLength(me, maxLength, &n) || n > outCapacity) {
        *me = saved;
        return 0;
    }
    // n includes the terminator, so this copy also ends the output string.
    std::memcpy(out, me->currentPosition, n);
    me->currentPosition += n;
    return 1;
}

// Applies the same checks as reading, but on failure leaves the cursor where the header read
// ended.
ZUVBoolean ZUVCdrStream_skipString(struct ZUVCdrStream *me, uint32_t maxLength) {
    uint32_t n;
    if (!readStringLength(me, maxLength, &n)) return 0;
    me->currentPosition += n;
    return 1;
}

// The two versions store different lengths. For two characters, version 2 writes 4, the octet
// count without terminator, then 4 octets; version 1 writes 3, the character count with
// terminator, then three 4-octet words.
ZUVBoolean ZUVCdrStream_serializeWstring(struct ZUVCdrStream *me, const uint16_t *s, uint32_t maxLength) {
    uint32_t len = 0;
    if (s != nullptr) {
        while (s[len] != 0) {
            // Testing the bound during the scan stops it as soon as the string is too long,
            // instead of running on to its terminator.
            if (++len > maxLength) return 0;
        }
    }
    if (me->xcdrVersion == 2) {
        if (!put<4>(me, len * 2) || remaining(me) < len * 2) return 0;
        copyOut(me, s, len, 2);
        return 1;
    }
    if (!put<4>(me, len + 1) || uint64_t(len + 1) * 4 > remaining(me)) return 0;
    // Room for all len + 1 words was checked above, so the results of these puts are not tested.
    for (uint32_t i = 0; i < len; ++i) put<4>(me, s[i]);
    put<4>(me, 0);
    return 1;
}

ZUVBoolean ZUVCdrStream_deserializeWstring(struct ZUVCdrStream *me, uint16_t *out, uint32_t outCapacity,
                                           uint32_t maxLength) {
    ZUVCdrStream saved = *me;
    uint32_t n;
    if (!get<4>(me, &n)) return 0;
    if (me->xcdrVersion == 2) {
        uint32_t chars = n / 2;
        // An odd octet count cannot hold 2-octet characters. The extra 1 reserves output space for
        // the terminator, which version 2 does not carry in the data.
        if ((n & 1) || chars > maxLength || n > remaining(me) || chars + 1 > outCapacity) {
            *me = saved;
            return 0;
        }
        copyIn(me, out, chars, 2);
        out[chars] = 0;
        return 1;
    }
    if (n == 0 || n - 1 > maxLength || uint64_t(n) * 4 > remaining(me) || n > outCapacity) {
        *me = saved;
        return 0;
    }
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t c = 0;
        get<4>(me, &c);
        // Each word must fit in 16 bits and the last must be zero. A failure here restores the
        // stream, but characters already stored in out stay there.
        if (c > 0xFFFF || (i + 1 == n && c != 0)) {
            *me = saved;
            return 0;
        }
        out[i] = uint16_t(c);
    }
    return 1;
}

// A wide string's header and characters, checked against the bound and
// the octets left (and, in XCDR1, each character and the terminator)
// before the caller sizes anything; the stream is left after the header.
static bool readWstringHeader(ZUVCdrStream *me, uint32_t maxLength, uint32_t *chars) {
    uint32_t n;
    if (!get<4>(me, &n)) return false;
    if (me->xcdrVersion == 2) {
        if ((n & 1) || n / 2 > maxLength || n > remaining(me)) return false;
        *chars = n / 2;
        return true;
    }
    if (n == 0 || n - 1 > maxLength || uint64_t(n) * 4 > remaining(me)) return false;
    // The scan reads through a copy, so the caller's stream still stands at the first character
    // when the header is accepted.
    ZUVCdrStream look = *me;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t c = 0;
        (void)get<4>(&look, &c);
        if (c > 0xFFFF || (i + 1 == n && c != 0)) return false;
    }
    *chars = n - 1;
    return true;
}

// The caller's pointer is both input and output: a block with enough room is reused, otherwise a
// new one replaces it if reallocate allows. On failure the pointer and the stream are left as they
// were.
ZUVBoolean ZUVCdrStream_deserializeWstringEx(struct ZUVCdrStream *me, uint16_t **string, uint32_t maxLength,
                                             ZUVBoolean reallocate) {
    if (me == nullptr || string == nullptr) return 0;
    ZUVCdrStream saved = *me;
    uint32_t chars = 0;
    if (!readWstringHeader(me, maxLength, &chars)) {
        *me = saved;
        return 0;
    }
    // In octets, with the terminator: 3 characters need 8.
    const size_t need = (size_t(chars) + 1) * 2;
    if (qolv::heap::blockRoom(*string) < need) {
        void *block = nullptr;
        if (!reallocate ||
            !ZUVOsapiHeap_reallocateMemoryInternal(&block, need, -1, 0, 0, "ZUVCdrStream_deserializeWstringEx",
                                                   ZUV_OSAPI_HEAP_KIND_ARRAY, "DDS_Wchar")) {
            *me = saved;
            return 0;
        }
        // The old block is freed only once the new one exists, so a failed allocation does not
        // cost the caller its string. The old contents are not carried over.
        if (*string != nullptr) {
            ZUVOsapiHeap_freeMemoryInternal(*string, 0, "ZUVCdrStream_deserializeWstringEx", ZUV_OSAPI_HEAP_KIND_ARRAY,
                                            -1);
        }
        *string = static_cast<uint16_t *>(block);
    }
    uint16_t *out = *string;
    if (me->xcdrVersion == 2) {
        copyIn(me, out, chars, 2);
    } else {
        // Runs one step past the characters so that the terminator word is consumed too; otherwise
        // the cursor would stop 4 octets early.
        for (uint32_t i = 0; i <= chars; ++i) {
            uint32_t c = 0;
            (void)get<4>(me, &c);
            if (i < chars) out[i] = uint16_t(c);
        }
    }
    // Needed for both versions: version 2 has no terminator in the data, and the loop for version
    // 1 reads it without storing it.
    out[chars] = 0;
    return 1;
}

ZUVBoolean ZUVCdrStream_lookUnsignedLong(const struct ZUVCdrStream *me, uint32_t *v) {
    if (me == nullptr || v == nullptr) return 0;
    // Reading through a copy leaves the caller's cursor in place.
    ZUVCdrStream look = *me;
    return get<4>(&look, v) ? 1 : 0;
}

// Writes 2 octets at the cursor without aligning it, so any alignment is up to the caller. Byte
// order is still applied.
ZUVBoolean ZUVCdrStream_serializeWcharFast(struct ZUVCdrStream *me, uint16_t c) {
    if (me == nullptr || remaining(me) < 2) return 0;
    copyOut(me, &c, 1, 2);
    return 1;
}

ZUVBoolean ZUVCdrStream_deserializeWcharFast(struct ZUVCdrStream *me, uint16_t *c) {
    if (me == nullptr || c == nullptr || remaining(me) < 2) return 0;
    copyIn(me, c, 1, 2);
    return 1;
}

// Writes a header with length 0 and records in state what ZUVCdrStream_finishParameter needs to
// patch it. The short form takes 4 octets, the extended form 12; an id above
// ZUV_CDR_PID_MAX_SHORT_ID always takes the extended one.
ZUVBoolean ZUVCdrStream_serializeParameterHeader(struct ZUVCdrStream *me, struct ZUVCdrParameterState *state,
                                                 uint32_t memberId, ZUVBoolean mustUnderstand,
                                                 ZUVBoolean forceExtended) {
    if (!alignWrite(me, 4)) return 0;
    state->headerPosition = me->currentPosition;
    uint16_t mu = mustUnderstand ? ZUV_CDR_PID_FLAG_MUST_UNDERSTAND : 0;
    state->extended = (forceExtended || memberId > ZUV_CDR_PID_MAX_SHORT_ID) ? 1 : 0;
    if (state->extended) {
        // The 8 is the size of the two words that follow, the member id and the real length, not
        // of the content.
        if (!put<2>(me, uint16_t(ZUV_CDR_PID_EXTENDED | mu)) || !put<2>(me, 8) || !put<4>(me, memberId) ||
            !put<4>(me, 0)) {
            return 0;
        }
    } else {
        if (!put<2>(me, uint16_t(memberId | mu)) || !put<2>(me, 0)) return 0;
    }
    // The extended length word ends exactly here, which is why the finish call finds it at
    // contentStart - 4.
    state->contentStart = me->currentPosition;
    state->savedAlignBase = me->alignBase;
    // Content is aligned from its own start, so its padding does not depend on which header form
    // precedes it.
    me->alignBase = me->currentPosition;
    return 1;
}

ZUVBoolean ZUVCdrStream_finishParameter(struct ZUVCdrStream *me, const struct ZUVCdrParameterState *state) {
    // Padding is added while the origin is still the content start, and it counts towards the
    // length: 5 octets of content give a length of 8. Restoring the origin first could change the
    // padding.
    if (!alignWrite(me, 4)) return 0;
    me->alignBase = state->savedAlignBase;
    uint32_t length = uint32_t(me->currentPosition - state->contentStart);
    char *save = me->currentPosition;
    if (state->extended) {
        me->currentPosition = state->contentStart - 4;
        put<4>(me, length);
    } else if (length > 0xFFFF) {
        // Too long for the short header: move the content 8 octets on (its
        // alignment is relative to its own start) and use the long form.
        if (remaining(me) < 8) return 0;
        // Has to come before the new header is written, as that covers the first 8 octets of the
        // old content. The ranges can overlap, hence memmove.
        std::memmove(state->contentStart + 8, state->contentStart, length);
        uint16_t pid;
        // The member id and flag are not kept in state, so they are recovered from the short
        // header, which was stored in the stream's byte order.
        std::memcpy(&pid, state->headerPosition, 2);
        if (me->needByteSwap) pid = bswap(pid);
        me->currentPosition = state->headerPosition;
        put<2>(me, uint16_t(ZUV_CDR_PID_EXTENDED | (pid & ZUV_CDR_PID_FLAG_MUST_UNDERSTAND)));
        put<2>(me, 8);
        put<4>(me, uint32_t(pid & ZUV_CDR_PID_ID_MASK));
        put<4>(me, length);
        // The end of the content moved by the same 8 octets.
        save += 8;
    } else {
        // The length follows the 2-octet parameter id.
        me->currentPosition = state->headerPosition + 2;
        put<2>(me, uint16_t(length));
    }
    me->currentPosition = save;
    return 1;
}

ZUVBoolean ZUVCdrStream_serializeParameterListEnd(struct ZUVCdrStream *me) {
    return (alignWrite(me, 4) && put<2>(me, ZUV_CDR_PID_LIST_END) && put<2>(me, 0)) ? 1 : 0;
}

// Reads both header forms and checks that the content length fits the input. Unlike the writer it
// leaves the alignment origin alone, so a caller that needs content-relative alignment sets it
// with ZUVCdrStream_setAlignmentOrigin.
ZUVBoolean ZUVCdrStream_deserializeParameterHeader(struct ZUVCdrStream *me, uint32_t *memberId, uint32_t *length,
                                                   ZUVBoolean *mustUnderstand) {
    uint16_t pid, len;
    if (!alignRead(me, 4) || !get<2>(me, &pid) || !get<2>(me, &len)) return 0;
    *mustUnderstand = (pid & ZUV_CDR_PID_FLAG_MUST_UNDERSTAND) ? 1 : 0;
    uint16_t id = pid & ZUV_CDR_PID_ID_MASK;
    if (id == ZUV_CDR_PID_EXTENDED) {
        uint32_t eid, elen;
        // An extended header must announce exactly its two words. The flag was already taken from
        // the 16-bit id, and the top four bits of the 32-bit id are dropped.
        if (len != 8 || !get<4>(me, &eid) || !get<4>(me, &elen)) return 0;
        if (elen > remaining(me)) return 0;
        *memberId = eid & 0x0FFFFFFF;
        *length = elen;
        return 1;
    }
    // The end marker succeeds with length 0, whatever length it carries, so the caller has to
    // recognise it by its id.
    if (id == ZUV_CDR_PID_LIST_END) {
        *memberId = id;
        *length = 0;
        return 1;
    }
    if (len > remaining(me)) return 0;
    *memberId = id;
    *length = len;
    return 1;
}

// Reserves the length word and returns its address, taken from the cursor after the put. The
// caller passes it to ZUVCdrStream_finishDHeader when the content is complete.
ZUVBoolean ZUVCdrStream_serializeDHeader(struct ZUVCdrStream *me, char **lengthPosition) {
    if (!put<4>(me, 0)) return 0;
    *lengthPosition = me->currentPosition - 4;
    return 1;
}

ZUVBoolean ZUVCdrStream_finishDHeader(struct ZUVCdrStream *me, char *lengthPosition) {
    // The word itself is not counted: 20 octets written after it give 20. The cursor stays at the
    // end of the content, as the patch is stored directly, which is also why the swap is done by
    // hand.
    uint32_t length = uint32_t(me->currentPosition - (lengthPosition + 4));
    if (me->needByteSwap) length = bswap(length);
    std::memcpy(lengthPosition, &length, 4);
    return 1;
}

ZUVBoolean ZUVCdrStream_deserializeDHeader(struct ZUVCdrStream *me, uint32_t *length) {
    uint32_t n;
    if (!get<4>(me, &n) || n > remaining(me)) return 0;
    *length = n;
    return 1;
}

// The content length must be known beforehand, since there is no finish step. Lengths 1, 2, 4 and
// 8 are coded in the header alone as 0 to 3; others, such as 12, use code 4 and a second word
// holding 12. Id bits outside the mask are dropped.
ZUVBoolean ZUVCdrStream_serializeEMHeader(struct ZUVCdrStream *me, uint32_t memberId, ZUVBoolean mustUnderstand,
                                          uint32_t length) {
    uint32_t lc;
    switch (length) {
        case 1: lc = 0; break;
        case 2: lc = 1; break;
        case 4: lc = 2; break;
        case 8: lc = 3; break;
        default: lc = 4; break;
    }
    uint32_t h = (mustUnderstand ? ZUV_XCDR2_EMHEADER_MUST_UNDERSTAND : 0) | (lc << ZUV_XCDR2_EMHEADER_LC_SHIFT) |
                 (memberId & ZUV_XCDR2_EMHEADER_ID_MASK);
    if (!put<4>(me, h)) return 0;
    return lc == 4 ? (put<4>(me, length) ? 1 : 0) : 1;
}

ZUVBoolean ZUVCdrStream_deserializeEMHeader(struct ZUVCdrStream *me, uint32_t *memberId, ZUVBoolean *mustUnderstand,
                                            uint32_t *length) {
    uint32_t h;
    if (!get<4>(me, &h)) return 0;
    *mustUnderstand = (h & ZUV_XCDR2_EMHEADER_MUST_UNDERSTAND) ? 1 : 0;
    *memberId = h & ZUV_XCDR2_EMHEADER_ID_MASK;
    uint32_t lc = (h >> ZUV_XCDR2_EMHEADER_LC_SHIFT) & 7;
    uint64_t len;
    if (lc < 4) {
        // Reverses the writer's codes: 2 gives 1 << 2, or 4 octets.
        len = 1u << lc;
    } else {
        uint32_t next;
        if (lc == 4) {
            if (!get<4>(me, &next)) return 0;
            len = next;
        } else {
            // NEXTINT is the member's own first word: peek it.
            if (remaining(me) < 4) return 0;
            std::memcpy(&next, me->currentPosition, 4);
            if (me->needByteSwap) next = bswap(next);
            static const uint32_t mult[3] = {1, 4, 8};
            // The peeked word stays part of the content, hence the added 4: code 6 with a count of
            // 5 gives 4 + 5 * 4, or 24. The 64-bit product keeps a large count from wrapping past
            // the check below.
            len = 4 + uint64_t(next) * mult[lc - 5];
        }
    }
    if (len > remaining(me)) return 0;
    *length = uint32_t(len);
    return 1;
}

// Digests the octets from the buffer start up to the cursor, including any encapsulation header,
// and ignores the unused rest of the buffer.
void ZUVCdrStream_computeMD5(const struct ZUVCdrStream *me, uint8_t digest[16]) {
    ZUVCdrMD5_compute(me->buffer, size_t(me->currentPosition - me->buffer), digest);
}

}  // extern "C"
