/* The secure framing submessages a security plug-in library builds and
 * reads through the participant library: prefix, body and postfix of a
 * protected submessage or message, and the info source of a message
 * header.  Each operation hands its arguments unchanged to the core's
 * framing service (qolvcore/mig_trust_submessage.h, which defines the
 * records) and gives back its result: the writers as a boolean, the
 * readers as the core's non-zero-on-success result. */
#ifndef DDS_C_TRUST_SUBMESSAGES_H
#define DDS_C_TRUST_SUBMESSAGES_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"

/* Frames a secured RTPS submessage or message as prefix, body and postfix on one stream, and takes
   it apart again in the same order. The stream is the state these calls share, so they must be
   made in wire order: the calls take the stream but no separate position. A reader can look at a
   submessage header first, or skip to a given submessage id, before it parses the part it expects. */
DDS_C_BEGIN_DECLS

struct MIGRtpsTrustStream;
struct MIGRtpsTrustSubmessageHeader;
struct MIGRtpsTrustPrefix;

/* C does not enforce the array sizes in the parameter list: the arguments are plain pointers and
   need at least 4, 4, 4 and 8 octets behind them. In DDS Security, session id and suffix together
   form the 12-octet initialization vector (4 + 8). */
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipantTrustPlugins_serialize_prefix_submsg(
    struct MIGRtpsTrustStream *stream, DDS_Octet submessage_id, const DDS_Octet transformation_kind[4],
    const DDS_Octet key_id[4], const DDS_Octet session_id[4], const DDS_Octet iv_suffix[8], DDS_Long extension_length,
    DDS_Boolean little_endian);
/* Comes last because the authentication tag exists only once the body has been processed. */
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipantTrustPlugins_serialize_postfix_submsg(struct MIGRtpsTrustStream *stream,
                                                                                     DDS_Octet submessage_id,
                                                                                     const DDS_Octet tag[16],
                                                                                     DDS_Boolean little_endian);
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipantTrustPlugins_serialize_body_submsg(struct MIGRtpsTrustStream *stream,
                                                                                  const DDS_Octet *content,
                                                                                  DDS_UnsignedLong length,
                                                                                  DDS_Boolean little_endian);
/* The stream is const here, so looking at a header leaves the stream record as it was. */
DDS_DLLEXPORT int DDS_DomainParticipantTrustPlugins_deserialize_submsg_header(
    const struct MIGRtpsTrustStream *stream, struct MIGRtpsTrustSubmessageHeader *header);
DDS_DLLEXPORT int DDS_DomainParticipantTrustPlugins_deserialize_prefix_submsg(struct MIGRtpsTrustStream *stream,
                                                                              DDS_Octet submessage_id,
                                                                              struct MIGRtpsTrustPrefix *prefix);
DDS_DLLEXPORT int DDS_DomainParticipantTrustPlugins_deserialize_postfix_submsg(struct MIGRtpsTrustStream *stream,
                                                                               DDS_Octet submessage_id,
                                                                               DDS_Octet tag[16]);
DDS_DLLEXPORT int DDS_DomainParticipantTrustPlugins_skip_to_submsg(struct MIGRtpsTrustStream *stream,
                                                                   DDS_Octet submessage_id);
/* Fills no caller buffer: the octets are reached through the returned pointer, so keep the
   stream's memory until they have been used. */
DDS_DLLEXPORT int DDS_DomainParticipantTrustPlugins_deserialize_body(struct MIGRtpsTrustStream *stream,
                                                                     const DDS_Octet **content,
                                                                     DDS_UnsignedLong *length);
/* The result is an int, not a boolean as with the other serializers; test it for non-zero. */
DDS_DLLEXPORT int DDS_DomainParticipantTrustPlugins_serialize_infosrc_from_rtps_header(
    struct MIGRtpsTrustStream *stream, const DDS_Octet *rtps_header, DDS_UnsignedLong rtps_header_length,
    DDS_Boolean little_endian);
DDS_DLLEXPORT int DDS_DomainParticipantTrustPlugins_validate_infosrc(struct MIGRtpsTrustStream *stream,
                                                                     const DDS_Octet *rtps_header,
                                                                     DDS_UnsignedLong rtps_header_length);

DDS_C_END_DECLS

#endif
