/* CDR streams over a caller buffer: XCDR1 and XCDR2, both byte orders,
 * the encapsulation header, DHEADER/EMHEADER and XCDR1 parameter lists.
 *
 * Every read is bounded by the bytes left in the buffer: a short or
 * hostile buffer makes the call return FALSE (0), never read past the end
 * and never allocate more than the remaining input could describe. */
#ifndef QOLVCORE_CDR_STREAM_H
#define QOLVCORE_CDR_STREAM_H

#include <stddef.h>
#include <stdint.h>
#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* ---- Encapsulation identifiers ----------------------------------------
 * Even ids are big-endian, odd ids little-endian.  4, 5 and ids above 11
 * are refused.  The header is the 16-bit id (big-endian) followed by a
 * 16-bit options word (written as given, 0 by the interpreter; no end
 * padding is added to XCDR2 samples). */
#define ZUV_CDR_ENCAPSULATION_ID_CDR_BE     0
#define ZUV_CDR_ENCAPSULATION_ID_CDR_LE     1
#define ZUV_CDR_ENCAPSULATION_ID_PL_CDR_BE  2
#define ZUV_CDR_ENCAPSULATION_ID_PL_CDR_LE  3
#define ZUV_CDR_ENCAPSULATION_ID_CDR2_BE    6
#define ZUV_CDR_ENCAPSULATION_ID_CDR2_LE    7
#define ZUV_CDR_ENCAPSULATION_ID_D_CDR2_BE  8
#define ZUV_CDR_ENCAPSULATION_ID_D_CDR2_LE  9
#define ZUV_CDR_ENCAPSULATION_ID_PL_CDR2_BE 10
#define ZUV_CDR_ENCAPSULATION_ID_PL_CDR2_LE 11
#define ZUV_CDR_ENCAPSULATION_HEADER_SIZE   4

/* TRUE for the ids this stream accepts (0-3, 6-11). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrEncapsulation_isValid(uint16_t id);
/* 1 for ids 0-3, 2 for ids 6-11, 0 for an invalid id. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVCdrEncapsulation_getXcdrVersion(uint16_t id);
/* TRUE for the little-endian ids. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrEncapsulation_isLittleEndian(uint16_t id);

/* ---- XCDR1 parameter lists ---------------------------------------------
 * A parameter header is a 16-bit id and a 16-bit length, both 4-aligned.
 * Ids up to 0x3F00 fit the short form; a larger id or a length above
 * 0xFFFF uses the extended form: id 0x3F01, length 8, then the 32-bit
 * member id and the 32-bit length.  0x3F02 ends a list, 0x3F03 pads
 * (its content is skipped).  Flag 0x4000 is "must understand", 0x8000
 * "implementation specific". */
#define ZUV_CDR_PID_MAX_SHORT_ID         0x3F00
#define ZUV_CDR_PID_EXTENDED             0x3F01
#define ZUV_CDR_PID_LIST_END             0x3F02
#define ZUV_CDR_PID_IGNORE               0x3F03
#define ZUV_CDR_PID_FLAG_MUST_UNDERSTAND 0x4000
#define ZUV_CDR_PID_FLAG_IMPL_SPECIFIC   0x8000
#define ZUV_CDR_PID_ID_MASK              0x3FFF

/* ---- XCDR2 member header (EMHEADER1) -----------------------------------
 * bit 31 must-understand, bits 28-30 length code, bits 0-27 member id.
 * Length codes 0-3: 1, 2, 4, 8 octets; 4: a 32-bit NEXTINT gives the
 * length; 5, 6, 7: NEXTINT (which is also the first word of the member)
 * times 1, 4, 8, plus 4. */
#define ZUV_XCDR2_EMHEADER_MUST_UNDERSTAND 0x80000000u
#define ZUV_XCDR2_EMHEADER_LC_SHIFT        28
#define ZUV_XCDR2_EMHEADER_ID_MASK         0x0FFFFFFFu

/* The stream.  Positions are pointers into the caller's buffer; alignment
 * is relative to alignBase (the first octet after the encapsulation
 * header, moved for XCDR1 parameters).  A whole stream copy is its saved
 * state. */
struct ZUVCdrStream {
    char *buffer;                  /* start of the caller's buffer */
    char *alignBase;               /* origin of the alignment */
    char *currentPosition;         /* next octet read or written */
    uint32_t bufferLength;         /* octets in the buffer */
    ZUVBoolean needByteSwap;       /* stream order differs from the host's */
    ZUVBoolean bigEndian;          /* stream byte order */
    uint8_t xcdrVersion;           /* 1 or 2 (maximum alignment 8 or 4) */
    uint8_t maxAlignment;          /* 8 for XCDR1, 4 for XCDR2 */
    uint16_t encapsulationKind;    /* id read or written, 0xFFFF none */
    uint16_t encapsulationOptions; /* options read or written */
    ZUVBoolean unassignable;       /* set when the compliance settings refused a
                                sample (unknown enumerator or member) */
    uint8_t settings[2];           /* compliance settings (see cdr_interpreter.h) */
};

/* Opens a stream on buffer[0..length): XCDR1, little-endian (the host
 * order), alignment from the start.  A null buffer gives a stream of
 * length 0 that can only be used to count. */
ZUV_CORE_EXPORT void ZUVCdrStream_init(struct ZUVCdrStream *me, char *buffer, uint32_t length);
/* Sets byte order and version without a header (as id would). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_setEncapsulationKind(struct ZUVCdrStream *me,
                                                                           uint16_t encapsulationId);
/* Back to the start of the buffer; alignment from the start. */
ZUV_CORE_EXPORT void ZUVCdrStream_resetPosition(struct ZUVCdrStream *me);
ZUV_CORE_EXPORT uint32_t ZUVCdrStream_getCurrentPositionOffset(const struct ZUVCdrStream *me);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_setCurrentPositionOffset(struct ZUVCdrStream *me,
                                                                               uint32_t offset);
ZUV_CORE_EXPORT uint32_t ZUVCdrStream_getRemainder(const struct ZUVCdrStream *me);
/* Moves the alignment origin to the current position; returns the old
 * origin for resetAlignment. */
ZUV_CORE_EXPORT char *ZUVCdrStream_setAlignmentOrigin(struct ZUVCdrStream *me);
ZUV_CORE_EXPORT void ZUVCdrStream_resetAlignment(struct ZUVCdrStream *me, char *origin);
/* Saves and restores the whole state (position, origin, order, version). */
ZUV_CORE_EXPORT void ZUVCdrStream_saveState(const struct ZUVCdrStream *me, struct ZUVCdrStream *state);
ZUV_CORE_EXPORT void ZUVCdrStream_restoreState(struct ZUVCdrStream *me, const struct ZUVCdrStream *state);
/* Pads (writing zeros) or skips to a multiple of alignment (capped by the
 * version's maximum alignment). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_align(struct ZUVCdrStream *me, uint32_t alignment);

/* Encapsulation header.  Serializing writes the id and options and sets
 * order and version; deserializing reads them, refuses invalid ids and
 * sets order and version.  The alignment origin follows the header. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_serializeCdrEncapsulation(struct ZUVCdrStream *me,
                                                                                uint16_t encapsulationId,
                                                                                uint16_t options);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_deserializeCdrEncapsulation(struct ZUVCdrStream *me);
/* Little-endian XCDR (id 1). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_serializeCdrEncapsulationDefault(struct ZUVCdrStream *me);

/* Primitives (aligned to their size, capped by the maximum alignment). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_serializeOctet(struct ZUVCdrStream *me, uint8_t v);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_deserializeOctet(struct ZUVCdrStream *me, uint8_t *v);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_serializeBoolean(struct ZUVCdrStream *me, uint8_t v);
/* Reads a boolean; any value other than 0 or 1 is refused. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_deserializeBoolean(struct ZUVCdrStream *me, uint8_t *v);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_serializeShort(struct ZUVCdrStream *me, uint16_t v);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_deserializeShort(struct ZUVCdrStream *me, uint16_t *v);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_serializeLong(struct ZUVCdrStream *me, uint32_t v);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_deserializeLong(struct ZUVCdrStream *me, uint32_t *v);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_serializeLongLong(struct ZUVCdrStream *me, uint64_t v);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_deserializeLongLong(struct ZUVCdrStream *me, uint64_t *v);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_serializeFloat(struct ZUVCdrStream *me, float v);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_deserializeFloat(struct ZUVCdrStream *me, float *v);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_serializeDouble(struct ZUVCdrStream *me, double v);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_deserializeDouble(struct ZUVCdrStream *me, double *v);

/* count elements of elementSize octets (1, 2, 4, 8 or 16), swapped as
 * needed, aligned to the element size. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_serializePrimitiveArray(struct ZUVCdrStream *me,
                                                                              const void *elements, uint32_t count,
                                                                              uint32_t elementSize);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_deserializePrimitiveArray(struct ZUVCdrStream *me, void *elements,
                                                                                uint32_t count, uint32_t elementSize);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_skipPrimitiveArray(struct ZUVCdrStream *me, uint32_t count,
                                                                         uint32_t elementSize);

/* Strings: a 32-bit length counting the terminator, the characters and
 * the terminator.  maxLength is the bound in characters (excluding the
 * terminator); a null string is written as "".  Reading into out of
 * capacity outCapacity (characters including the terminator) refuses a
 * string that exceeds the bound, lacks its terminator or does not fit. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_serializeString(struct ZUVCdrStream *me, const char *s,
                                                                      uint32_t maxLength);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_deserializeString(struct ZUVCdrStream *me, char *out,
                                                                        uint32_t outCapacity, uint32_t maxLength);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_skipString(struct ZUVCdrStream *me, uint32_t maxLength);

/* Wide strings of 16-bit units.  The unit of a wide string's length in
 * memory is the character (16-bit unit).  On the wire, XCDR1 writes the
 * count of characters plus the terminator, each character in 4 octets;
 * XCDR2 writes the count of octets (2 per character), no terminator.
 * outCapacity counts characters including the terminator. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_serializeWstring(struct ZUVCdrStream *me, const uint16_t *s,
                                                                       uint32_t maxLength);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_deserializeWstring(struct ZUVCdrStream *me, uint16_t *out,
                                                                         uint32_t outCapacity, uint32_t maxLength);
/* Reads a wide string into a heap string of 16-bit units (*string, a
 * block of the core heap or null).  The announced length is checked
 * against maxLength and the octets left before anything is allocated;
 * the block is replaced by a larger one only when reallocate is set (and
 * then the old one is freed), else a string that does not fit in the
 * block is refused.  On failure the stream and *string are unchanged. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_deserializeWstringEx(struct ZUVCdrStream *me, uint16_t **string,
                                                                           uint32_t maxLength, ZUVBoolean reallocate);

/* The next aligned 32-bit value, without consuming it (nor the padding
 * before it).  FALSE when the stream has no room for it. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_lookUnsignedLong(const struct ZUVCdrStream *me, uint32_t *v);
/* One 16-bit character in the stream's order, written or read where the
 * stream stands (no padding: callers keep 2-octet alignment). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_serializeWcharFast(struct ZUVCdrStream *me, uint16_t c);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_deserializeWcharFast(struct ZUVCdrStream *me, uint16_t *c);

/* XCDR1 parameter header.  serialize writes a placeholder header and
 * returns (in *state) what finishing needs; the content follows with the
 * alignment origin moved to its start; finish pads to 4, patches the
 * length and restores the origin. */
struct ZUVCdrParameterState {
    char *headerPosition;
    char *contentStart;
    char *savedAlignBase;
    ZUVBoolean extended;
};
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_serializeParameterHeader(struct ZUVCdrStream *me,
                                                                               struct ZUVCdrParameterState *state,
                                                                               uint32_t memberId,
                                                                               ZUVBoolean mustUnderstand,
                                                                               ZUVBoolean forceExtended);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_finishParameter(struct ZUVCdrStream *me,
                                                                      const struct ZUVCdrParameterState *state);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_serializeParameterListEnd(struct ZUVCdrStream *me);
/* Reads one header: the member id (or the list end / pad id), the
 * content length (checked against the bytes left) and the must-
 * understand flag. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_deserializeParameterHeader(struct ZUVCdrStream *me,
                                                                                 uint32_t *memberId, uint32_t *length,
                                                                                 ZUVBoolean *mustUnderstand);

/* XCDR2 DHEADER: begin reserves the 32-bit length and returns its
 * position; end patches it with the octets written after it.  Reading
 * returns the length, checked against the bytes left. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_serializeDHeader(struct ZUVCdrStream *me, char **lengthPosition);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_finishDHeader(struct ZUVCdrStream *me, char *lengthPosition);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_deserializeDHeader(struct ZUVCdrStream *me, uint32_t *length);
/* XCDR2 EMHEADER1 (+NEXTINT).  On reading, *length is the member's
 * length from its first content octet (NEXTINT included for codes 5-7,
 * whose NEXTINT is left unread). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_serializeEMHeader(struct ZUVCdrStream *me, uint32_t memberId,
                                                                        ZUVBoolean mustUnderstand, uint32_t length);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrStream_deserializeEMHeader(struct ZUVCdrStream *me, uint32_t *memberId,
                                                                          ZUVBoolean *mustUnderstand, uint32_t *length);

/* MD5 of the octets from the start of the buffer to the current position. */
ZUV_CORE_EXPORT void ZUVCdrStream_computeMD5(const struct ZUVCdrStream *me, uint8_t digest[16]);

ZUV_CORE_END_DECLS

#endif
