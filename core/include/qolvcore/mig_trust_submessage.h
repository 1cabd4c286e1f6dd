/* The secure submessages that frame protected RTPS content: the prefix
 * (SEC_PREFIX for one submessage, SRTPS_PREFIX for a whole message) that
 * names the transformation, key and initialization vector; the body
 * (SEC_BODY) that carries ciphertext; the postfix (SEC_POSTFIX,
 * SRTPS_POSTFIX) that carries the authentication tag.  They are written
 * and read in a caller's buffer through a stream window: every operation
 * checks each length against the octets the window still holds before it
 * writes or reads, and moves the window only on success.  The security
 * plug-in reaches them through the participant's call-backs, which pass
 * their arguments through unchanged.  Operations returning int give
 * non-zero on success. */
#ifndef QOLVCORE_MIG_TRUST_SUBMESSAGE_H
#define QOLVCORE_MIG_TRUST_SUBMESSAGE_H

#include <stdint.h>

#include "qolvcore/base_types.h"
#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

#define MIG_RTPS_SEC_BODY      0x30
#define MIG_RTPS_SEC_PREFIX    0x31
#define MIG_RTPS_SEC_POSTFIX   0x32
#define MIG_RTPS_SRTPS_PREFIX  0x33
#define MIG_RTPS_SRTPS_POSTFIX 0x34
#define MIG_RTPS_INFO_SRC      0x0c

/* Octets of a submessage header, of the prefix's crypto header, of a tag,
 * of an RTPS message header and of an INFO_SRC submessage. */
#define MIG_RTPS_TRUST_SUBMESSAGE_HEADER_SIZE 4
#define MIG_RTPS_TRUST_CRYPTO_HEADER_SIZE     20
#define MIG_RTPS_TRUST_TAG_SIZE               16
#define MIG_RTPS_TRUST_RTPS_HEADER_SIZE       20
#define MIG_RTPS_TRUST_INFO_SRC_SIZE          24

/* The window of a buffer still to be written or read: its next octet and
 * how many octets follow. */
struct MIGRtpsTrustStream {
    uint8_t *position;
    uint32_t remaining;
};

/* A submessage header as read: its id, flags and the octets of its body
 * (octetsToNextHeader in the flags' byte order). */
struct MIGRtpsTrustSubmessageHeader {
    uint8_t submessageId;
    uint8_t flags;
    uint16_t octetsToNextHeader;
};

/* What a prefix says: transformation kind, key id, session id and the
 * initialization vector's suffix (the session id and the suffix make the
 * 12-octet vector); extension views the octets of plug-in header that
 * follow inside the prefix (extensionLength of them). */
struct MIGRtpsTrustPrefix {
    uint8_t transformationKind[4];
    uint8_t keyId[4];
    uint8_t sessionId[4];
    uint8_t ivSuffix[8];
    const uint8_t *extension;
    uint32_t extensionLength;
};

/* Writes a prefix submessage (id MIG_RTPS_SEC_PREFIX or
 * MIG_RTPS_SRTPS_PREFIX) carrying the crypto header and room for
 * extensionLength octets (>= 0, a multiple of 4, zeroed) of plug-in
 * header; flags carry the byte order asked for. */
ZUV_NODISCARD ZUV_CORE_EXPORT int MIGRtpsTrustSubmessage_serializePrefix(
    struct MIGRtpsTrustStream *stream, uint8_t submessageId, const uint8_t transformationKind[4],
    const uint8_t keyId[4], const uint8_t sessionId[4], const uint8_t ivSuffix[8], int32_t extensionLength,
    int littleEndian);
/* Writes a postfix submessage (MIG_RTPS_SEC_POSTFIX or
 * MIG_RTPS_SRTPS_POSTFIX): the tag and no receiver-specific tags. */
ZUV_NODISCARD ZUV_CORE_EXPORT int MIGRtpsTrustSubmessage_serializePostfix(struct MIGRtpsTrustStream *stream,
                                                                          uint8_t submessageId, const uint8_t tag[16],
                                                                          int littleEndian);
/* Writes a SEC_BODY: the content's length (big-endian whatever the byte
 * order of the flags, as is the postfix's count of receiver-specific
 * tags), the content, padding to four octets.  The content may already sit where it is written (encrypted in
 * place). */
ZUV_NODISCARD ZUV_CORE_EXPORT int MIGRtpsTrustSubmessage_serializeBody(struct MIGRtpsTrustStream *stream,
                                                                       const uint8_t *content, uint32_t length,
                                                                       int littleEndian);
/* Reads the next submessage header without moving the window; refused
 * when the header or the body it announces does not fit.  A length of 0
 * (to the end of the message) is taken as the rest of the window. */
ZUV_NODISCARD ZUV_CORE_EXPORT int MIGRtpsTrustSubmessage_deserializeSubMsgHeader(
    const struct MIGRtpsTrustStream *stream, struct MIGRtpsTrustSubmessageHeader *header);
/* Reads a prefix of the id given and moves past it. */
ZUV_NODISCARD ZUV_CORE_EXPORT int MIGRtpsTrustSubmessage_deserializePrefix(struct MIGRtpsTrustStream *stream,
                                                                           uint8_t submessageId,
                                                                           struct MIGRtpsTrustPrefix *prefix);
/* Reads a postfix of the id given: its tag, the receiver-specific tags
 * checked to fit and skipped; moves past it. */
ZUV_NODISCARD ZUV_CORE_EXPORT int MIGRtpsTrustSubmessage_deserializePostfix(struct MIGRtpsTrustStream *stream,
                                                                            uint8_t submessageId, uint8_t tag[16]);
/* Reads a SEC_BODY: a view of its content; moves past it. */
ZUV_NODISCARD ZUV_CORE_EXPORT int MIGRtpsTrustSubmessage_deserializeBody(struct MIGRtpsTrustStream *stream,
                                                                         const uint8_t **content, uint32_t *length);
/* Moves the window over whole submessages until one of the id given
 * starts it; refused (window unmoved) when none does or one is malformed. */
ZUV_NODISCARD ZUV_CORE_EXPORT int MIGRtpsTrustSubmessage_skipToSubmessage(struct MIGRtpsTrustStream *stream,
                                                                          uint8_t submessageId);
/* Writes an INFO_SRC submessage carrying the version, vendor and GUID
 * prefix of an RTPS message header (20 octets, "RTPS" first). */
ZUV_NODISCARD ZUV_CORE_EXPORT int MIGRtpsTrustSubmessage_serializeInfoSrcFromRtpsBuffer(
    struct MIGRtpsTrustStream *stream, const uint8_t *rtpsHeader, uint32_t rtpsHeaderLength, int littleEndian);
/* Whether the INFO_SRC submessage at the window's start names the same
 * version, vendor and GUID prefix as the RTPS header; moves past it when
 * it does. */
ZUV_NODISCARD ZUV_CORE_EXPORT int MIGRtpsTrustSubmessage_validateInfoSrc(struct MIGRtpsTrustStream *stream,
                                                                         const uint8_t *rtpsHeader,
                                                                         uint32_t rtpsHeaderLength);

ZUV_CORE_END_DECLS

#endif
