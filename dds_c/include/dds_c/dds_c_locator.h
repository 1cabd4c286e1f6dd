/* Locators, transport information and the records of discovery
 * plug-ins. */
#ifndef DDS_C_LOCATOR_H
#define DDS_C_LOCATOR_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_sequence.h"

/* Defines network locators and transport information, along with the constants that describe them,
   and declares their conversion to and from the core's own structs. A locator joins a transport
   kind, a port and an address with the encapsulations it accepts. The value types come with
   initialize, finalize and copy functions and a sequence type; locators and transport information
   can also be compared. Conversion works on whole sequences, and a setup function makes room in a
   sequence before the core fills it. */
DDS_C_BEGIN_DECLS

struct PRESLocatorQosPolicy;
/* A forward declaration is enough, since the prototypes below use the core's structs through
   pointers alone. Code that creates one needs its full definition. */
struct PRESTransportInfoSeq;

/* ---- Locator kinds, ports and addresses -------------------------------- */
#define DDS_LOCATOR_KIND_INVALID   (-1)
/* Unsigned like the port field, whereas the invalid kind is -1 and needs the signed kind field. */
#define DDS_LOCATOR_PORT_INVALID   0u
#define DDS_LOCATOR_KIND_ANY       0
#define DDS_LOCATOR_KIND_UDPv4     1
#define DDS_LOCATOR_KIND_UDPv4_WAN 0x01000001
#define DDS_LOCATOR_KIND_SHMEM     0x01000000
/* Has the same value as DDS_LOCATOR_KIND_UDPv6. The number 2 alone does not tell which is meant,
   and a switch with both as cases does not compile. */
#define DDS_LOCATOR_KIND_SHMEM_510 2
#define DDS_LOCATOR_KIND_INTRA     3
#define DDS_LOCATOR_KIND_UDPv6     2
/* Differs from the current UDPv6 kind, which is 2, so a comparison with one constant misses
   locators that carry the other. */
#define DDS_LOCATOR_KIND_UDPv6_510 5
#define DDS_LOCATOR_KIND_TCPV4_LAN 8
#define DDS_LOCATOR_KIND_TCPV4_WAN 9
#define DDS_LOCATOR_KIND_TLSV4_LAN 10
#define DDS_LOCATOR_KIND_TLSV4_WAN 11
#define DDS_LOCATOR_KIND_RESERVED  1000

/* An IPv6 address fills the 16 octets. An IPv4 address needs just four, and RTPS places them last. */
#define DDS_LOCATOR_ADDRESS_LENGTH_MAX 16
/* 16 zero octets. */
extern DDS_DLLEXPORT const DDS_Octet DDS_LOCATOR_ADDRESS_INVALID[DDS_LOCATOR_ADDRESS_LENGTH_MAX];

/* ---- Encapsulation identifiers ------------------------------------------ */
#define DDS_ENCAPSULATION_ID_CDR_BE              ((DDS_EncapsulationId_t)0)
/* In the four CDR identifiers the lowest bit gives the byte order: 0 and 6 are big-endian, 1 and 7
   little-endian. */
#define DDS_ENCAPSULATION_ID_CDR_LE              ((DDS_EncapsulationId_t)1)
#define DDS_ENCAPSULATION_ID_CDR2_BE             ((DDS_EncapsulationId_t)6)
#define DDS_ENCAPSULATION_ID_CDR2_LE             ((DDS_EncapsulationId_t)7)
#define DDS_ENCAPSULATION_ID_SHMEM_REF_PLAIN     ((DDS_EncapsulationId_t)0xC000)
/* Here the lowest bit separates flat data from plain data, so the byte-order rule of the CDR
   identifiers must not be applied. */
#define DDS_ENCAPSULATION_ID_SHMEM_REF_FLAT_DATA ((DDS_EncapsulationId_t)0xC001)
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
#define DDS_ENCAPSULATION_ID_CDR_NATIVE  DDS_ENCAPSULATION_ID_CDR_BE
#define DDS_ENCAPSULATION_ID_CDR2_NATIVE DDS_ENCAPSULATION_ID_CDR2_BE
#else
/* Also taken when the compiler does not define __BYTE_ORDER__, because the test above requires the
   macro to exist. */
#define DDS_ENCAPSULATION_ID_CDR_NATIVE  DDS_ENCAPSULATION_ID_CDR_LE
#define DDS_ENCAPSULATION_ID_CDR2_NATIVE DDS_ENCAPSULATION_ID_CDR2_LE
#endif

/* ---- Locator ------------------------------------------------------------ */
typedef struct DDS_Locator_t {
    DDS_Long kind;
    DDS_UnsignedLong port;
    DDS_Octet address[DDS_LOCATOR_ADDRESS_LENGTH_MAX];
    /* The sequence keeps its elements outside the struct, so duplicate a locator with
       DDS_Locator_t_copy rather than by assignment. */
    struct DDS_EncapsulationIdSeq encapsulations;
} DDS_Locator_t;

/* Values are matched to members by position, so reordering DDS_Locator_t means reordering these
   too. The {0} clears the whole address, as C zeroes the elements not listed. */
#define DDS_LOCATOR_INITIALIZER \
    { DDS_LOCATOR_KIND_INVALID, DDS_LOCATOR_PORT_INVALID, {0}, DDS_SEQUENCE_INITIALIZER }

/* Kind -1, port 0, zero address, no encapsulations. */
extern DDS_DLLEXPORT const DDS_Locator_t DDS_LOCATOR_INVALID;

DDS_DLLEXPORT DDS_Boolean DDS_Locator_t_initialize(DDS_Locator_t *self);
DDS_DLLEXPORT DDS_Boolean DDS_Locator_t_finalize(DDS_Locator_t *self);
/* Reports success as a boolean, so check the result before using the destination. */
DDS_DLLEXPORT DDS_Boolean DDS_Locator_t_copy(DDS_Locator_t *self, const DDS_Locator_t *src);
/* Kind, port and address equal, and the same encapsulations; an empty
 * list stands for the plain CDR encapsulations (0, 1, 6, 7), so it equals
 * a list of exactly one of them. */
DDS_DLLEXPORT DDS_Boolean DDS_Locator_t_equals(const DDS_Locator_t *left, const DDS_Locator_t *right);

DDS_SEQUENCE_DECLARE(DDS_LocatorSeq, DDS_Locator_t);
/* Adds comparison, which DDS_SEQUENCE_DECLARE leaves to this separate macro. */
DDS_SEQUENCE_DECLARE_EQUALS(DDS_LocatorSeq);

/* The sequence into the core's list of capacity locators.  The core
 * locator holds at most 4 encapsulations: a locator with more is refused
 * (DDS_RETCODE_BAD_PARAMETER) and the count tells how many were
 * converted before it. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_LocatorSeq_to_presentation_qos_policy(const DDS_LocatorSeq *self,
                                                                         struct PRESLocatorQosPolicy *dst,
                                                                         DDS_Long capacity);
/* Takes no capacity, unlike the opposite direction, because the destination is a sequence that
   knows its own maximum. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_LocatorSeq_from_presentation_qos_policy(DDS_LocatorSeq *self,
                                                                           const struct PRESLocatorQosPolicy *src);
/* Grows the maximum to at least min_maximum. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_LocatorSeq_setup_policyI(DDS_LocatorSeq *self, DDS_Long min_maximum);

/* ---- Transport information ---------------------------------------------- */
typedef struct DDS_TransportInfo_t {
    DDS_Long class_id;
    DDS_Long info_value;
} DDS_TransportInfo_t;

/* Starts with class -1 and value 0, in member order, so an unset entry differs from one with class
   0. */
#define DDS_TRANSPORT_INFO_INITIALIZER \
    { -1, 0 }

DDS_DLLEXPORT DDS_Boolean DDS_TransportInfo_t_initialize(DDS_TransportInfo_t *self);
/* Returns nothing, unlike DDS_Locator_t_finalize. The struct holds two integers and no pointer. */
DDS_DLLEXPORT void DDS_TransportInfo_t_finalize(DDS_TransportInfo_t *self);
DDS_DLLEXPORT DDS_Boolean DDS_TransportInfo_t_copy(DDS_TransportInfo_t *self, const DDS_TransportInfo_t *from);
DDS_DLLEXPORT DDS_Boolean DDS_TransportInfo_t_equals(const DDS_TransportInfo_t *left, const DDS_TransportInfo_t *right);

/* The conversion to the core shares this sequence's buffer, so the sequence must outlive the
   core's view and must not be regrown or finalized while that view is in use. */
DDS_SEQUENCE_DECLARE(DDS_TransportInfoSeq, DDS_TransportInfo_t);
DDS_SEQUENCE_DECLARE_EQUALS(DDS_TransportInfoSeq);

/* The core list becomes a view of the sequence (no copy). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TransportInfoSeq_to_presentation_sequence(const DDS_TransportInfoSeq *self,
                                                                             struct PRESTransportInfoSeq *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TransportInfoSeq_from_presentation_sequence(DDS_TransportInfoSeq *self,
                                                                               const struct PRESTransportInfoSeq *src);
/* Makes room for maximum entries and exposes the sequence to the core. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TransportInfoSeq_setup_sequenceI(DDS_TransportInfoSeq *self,
                                                                    struct PRESTransportInfoSeq *dst, DDS_Long maximum);

/* ---- Records of discovery plug-ins --------------------------------------- */
typedef struct DDS_Discovery_ParticipantInformation {
    DDS_Long value_1;
    DDS_Long value_2;
    DDS_Long value_3;
    struct DDS_OctetSeq octets;
} DDS_Discovery_ParticipantInformation;

/* Has the same members as the participant record but is a distinct C type, so the functions and
   sequences of one do not accept the other. */
typedef struct DDS_Discovery_EndpointInformation {
    DDS_Long value_1;
    DDS_Long value_2;
    DDS_Long value_3;
    struct DDS_OctetSeq octets;
} DDS_Discovery_EndpointInformation;

/* Call this before the first copy into a record, since the embedded octet sequence has to be in a
   valid state by then. */
DDS_DLLEXPORT DDS_Boolean DDS_Discovery_ParticipantInformation_initialize(DDS_Discovery_ParticipantInformation *self);
DDS_DLLEXPORT DDS_Boolean DDS_Discovery_ParticipantInformation_finalize(DDS_Discovery_ParticipantInformation *self);
DDS_DLLEXPORT DDS_Boolean DDS_Discovery_ParticipantInformation_copy(DDS_Discovery_ParticipantInformation *self,
                                                                    const DDS_Discovery_ParticipantInformation *other);
DDS_DLLEXPORT DDS_Boolean DDS_Discovery_EndpointInformation_initialize(DDS_Discovery_EndpointInformation *self);
DDS_DLLEXPORT DDS_Boolean DDS_Discovery_EndpointInformation_finalize(DDS_Discovery_EndpointInformation *self);
DDS_DLLEXPORT DDS_Boolean DDS_Discovery_EndpointInformation_copy(DDS_Discovery_EndpointInformation *self,
                                                                 const DDS_Discovery_EndpointInformation *other);

/* These two sequences get no equality declaration, unlike those of locators and transport
   information. */
DDS_SEQUENCE_DECLARE(DDS_Discovery_ParticipantInformationSeq, DDS_Discovery_ParticipantInformation);
DDS_SEQUENCE_DECLARE(DDS_Discovery_EndpointInformationSeq, DDS_Discovery_EndpointInformation);

DDS_C_END_DECLS

#endif
