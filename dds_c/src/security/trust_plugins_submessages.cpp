// The framing call-backs of the security plug-in library: thin, each hands
// its arguments to the core's framing service unchanged, which checks
// every length itself.
#include "dds_c/dds_c_trust_submessages.h"

#include "qolvcore/mig_trust_submessage.h"

// Gives the security plug-in library C entry points for writing and reading the prefix, body and
// postfix submessages on a MIGRtpsTrustStream, and for writing and validating the info-source
// submessage against an RTPS header. Nothing is kept here between calls; the caller's stream is
// passed on each time. The size check matters because octet arrays and output lengths cross by
// pointer, where no conversion could make up for a different width.
static_assert(sizeof(DDS_Octet) == sizeof(uint8_t) && sizeof(DDS_UnsignedLong) == sizeof(uint32_t),
              "octets and lengths pass through as the core's");

namespace {

// Any non-zero result becomes exactly DDS_BOOLEAN_TRUE, so a 2 from the core would still compare
// equal to it. The prefix, postfix and body serializers use this; the other call-backs return the
// core's int untouched.
DDS_Boolean booleanOf(int result) { return result != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE; }

}  // namespace

extern "C" {

// The language passes these arrays as plain pointers and does not enforce the sizes shown, so the
// caller must supply 4, 4, 4 and 8 octets.
DDS_Boolean DDS_DomainParticipantTrustPlugins_serialize_prefix_submsg(
    MIGRtpsTrustStream *stream, DDS_Octet submessageId, const DDS_Octet transformationKind[4], const DDS_Octet keyId[4],
    const DDS_Octet sessionId[4], const DDS_Octet ivSuffix[8], DDS_Long extensionLength, DDS_Boolean littleEndian) {
    return booleanOf(MIGRtpsTrustSubmessage_serializePrefix(stream, submessageId, transformationKind, keyId, sessionId,
                                                            ivSuffix, extensionLength, littleEndian));
}

DDS_Boolean DDS_DomainParticipantTrustPlugins_serialize_postfix_submsg(MIGRtpsTrustStream *stream,
                                                                       DDS_Octet submessageId, const DDS_Octet tag[16],
                                                                       DDS_Boolean littleEndian) {
    return booleanOf(MIGRtpsTrustSubmessage_serializePostfix(stream, submessageId, tag, littleEndian));
}

DDS_Boolean DDS_DomainParticipantTrustPlugins_serialize_body_submsg(MIGRtpsTrustStream *stream,
                                                                    const DDS_Octet *content, DDS_UnsignedLong length,
                                                                    DDS_Boolean littleEndian) {
    return booleanOf(MIGRtpsTrustSubmessage_serializeBody(stream, content, length, littleEndian));
}

// Takes the stream as const, unlike the other call-backs, so the header is read without the stream
// object being changed through this pointer.
int DDS_DomainParticipantTrustPlugins_deserialize_submsg_header(const MIGRtpsTrustStream *stream,
                                                                MIGRtpsTrustSubmessageHeader *header) {
    return MIGRtpsTrustSubmessage_deserializeSubMsgHeader(stream, header);
}

int DDS_DomainParticipantTrustPlugins_deserialize_prefix_submsg(MIGRtpsTrustStream *stream, DDS_Octet submessageId,
                                                                MIGRtpsTrustPrefix *prefix) {
    return MIGRtpsTrustSubmessage_deserializePrefix(stream, submessageId, prefix);
}

// Here tag is output, so it must have room for 16 octets.
int DDS_DomainParticipantTrustPlugins_deserialize_postfix_submsg(MIGRtpsTrustStream *stream, DDS_Octet submessageId,
                                                                 DDS_Octet tag[16]) {
    return MIGRtpsTrustSubmessage_deserializePostfix(stream, submessageId, tag);
}

int DDS_DomainParticipantTrustPlugins_skip_to_submsg(MIGRtpsTrustStream *stream, DDS_Octet submessageId) {
    return MIGRtpsTrustSubmessage_skipToSubmessage(stream, submessageId);
}

// Hands back a pointer and a length rather than filling a buffer supplied by the caller.
int DDS_DomainParticipantTrustPlugins_deserialize_body(MIGRtpsTrustStream *stream, const DDS_Octet **content,
                                                       DDS_UnsignedLong *length) {
    return MIGRtpsTrustSubmessage_deserializeBody(stream, content, length);
}

// Although it serializes, it returns the core's int without booleanOf, so callers should not
// compare the result with DDS_BOOLEAN_TRUE.
int DDS_DomainParticipantTrustPlugins_serialize_infosrc_from_rtps_header(MIGRtpsTrustStream *stream,
                                                                         const DDS_Octet *rtpsHeader,
                                                                         DDS_UnsignedLong rtpsHeaderLength,
                                                                         DDS_Boolean littleEndian) {
    return MIGRtpsTrustSubmessage_serializeInfoSrcFromRtpsBuffer(stream, rtpsHeader, rtpsHeaderLength, littleEndian);
}

int DDS_DomainParticipantTrustPlugins_validate_infosrc(MIGRtpsTrustStream *stream, const DDS_Octet *rtpsHeader,
                                                       DDS_UnsignedLong rtpsHeaderLength) {
    return MIGRtpsTrustSubmessage_validateInfoSrc(stream, rtpsHeader, rtpsHeaderLength);
}

}  // extern "C"
