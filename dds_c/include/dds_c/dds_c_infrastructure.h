/* Return codes, status masks, time, duration and sequence numbers. */
#ifndef DDS_C_INFRASTRUCTURE_H
#define DDS_C_INFRASTRUCTURE_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"

DDS_C_BEGIN_DECLS

/* ---- Return codes --------------------------------------------------- */

/* Translates a result code of the core (success 0x20d1000, failures the
 * base plus 1 to 31) into a return code; anything else is
 * DDS_RETCODE_ERROR. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ReturnCode_from_presentation_return_codeI(DDS_Long coreResult);

/* The constant's own name ("DDS_RETCODE_OK", ...), or "UNKNOWN".  The
 * result is static: never free it. */
DDS_DLLEXPORT const char *DDS_ReturnCode_toString(DDS_ReturnCode_t retcode);

/* Prints the name in single quotes followed by a line break. */
DDS_DLLEXPORT void DDS_ReturnCode_print(DDS_ReturnCode_t retcode);

/* ---- Status masks ----------------------------------------------------
 * Each status kind is one bit of a 32-bit set. */
typedef DDS_UnsignedLong DDS_StatusKind;
typedef DDS_UnsignedLong DDS_StatusMask;

#define DDS_INCONSISTENT_TOPIC_STATUS                     ((DDS_StatusKind)0x00000001u)
#define DDS_OFFERED_DEADLINE_MISSED_STATUS                ((DDS_StatusKind)0x00000002u)
#define DDS_REQUESTED_DEADLINE_MISSED_STATUS              ((DDS_StatusKind)0x00000004u)
#define DDS_OFFERED_INCOMPATIBLE_QOS_STATUS               ((DDS_StatusKind)0x00000020u)
#define DDS_REQUESTED_INCOMPATIBLE_QOS_STATUS             ((DDS_StatusKind)0x00000040u)
#define DDS_SAMPLE_LOST_STATUS                            ((DDS_StatusKind)0x00000080u)
#define DDS_SAMPLE_REJECTED_STATUS                        ((DDS_StatusKind)0x00000100u)
#define DDS_DATA_ON_READERS_STATUS                        ((DDS_StatusKind)0x00000200u)
#define DDS_DATA_AVAILABLE_STATUS                         ((DDS_StatusKind)0x00000400u)
#define DDS_LIVELINESS_LOST_STATUS                        ((DDS_StatusKind)0x00000800u)
#define DDS_LIVELINESS_CHANGED_STATUS                     ((DDS_StatusKind)0x00001000u)
#define DDS_PUBLICATION_MATCHED_STATUS                    ((DDS_StatusKind)0x00002000u)
#define DDS_SUBSCRIPTION_MATCHED_STATUS                   ((DDS_StatusKind)0x00004000u)
#define DDS_DATA_WRITER_EMPTY_VIRTUAL_WRITER_STATUS       ((DDS_StatusKind)0x00080000u)
#define DDS_INVALID_LOCAL_IDENTITY_ADVANCE_NOTICE_STATUS  ((DDS_StatusKind)0x00100000u)
#define DDS_SERVICE_REQUEST_ACCEPTED_STATUS               ((DDS_StatusKind)0x00200000u)
#define DDS_DATA_WRITER_APPLICATION_ACKNOWLEDGMENT_STATUS ((DDS_StatusKind)0x00400000u)
#define DDS_DATA_WRITER_INSTANCE_REPLACED_STATUS          ((DDS_StatusKind)0x00800000u)
#define DDS_RELIABLE_WRITER_CACHE_CHANGED_STATUS          ((DDS_StatusKind)0x01000000u)
#define DDS_RELIABLE_READER_ACTIVITY_CHANGED_STATUS       ((DDS_StatusKind)0x02000000u)
/* The data writer's destination-unreachable, data-request and
 * data-return callbacks share this bit. */
#define DDS_DATA_WRITER_CACHE_CALLBACKS_STATUS ((DDS_StatusKind)0x40000000u)
#define DDS_DATA_WRITER_SAMPLE_REMOVED_STATUS  ((DDS_StatusKind)0x80000000u)

#define DDS_STATUS_MASK_NONE ((DDS_StatusMask)0u)
#define DDS_STATUS_MASK_ALL  ((DDS_StatusMask)0xffffffffu)

/* API mask to the core's mask and back; bits without a counterpart are
 * dropped. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_StatusMask_get_presentation_maskI(DDS_StatusMask mask);
DDS_DLLEXPORT DDS_StatusMask DDS_StatusMask_get_dds_maskI(DDS_UnsignedLong coreMask);

/* ---- Time ------------------------------------------------------------ */

struct ZUVNtpTime;
struct ZUVXMLSaveContext;

typedef struct DDS_Time_t {
    DDS_LongLong sec;
    DDS_UnsignedLong nanosec;
} DDS_Time_t;

/* Static initializers of the constants below. */
#define DDS_TIME_INVALID_INITIALIZER \
    { -1, 0xffffffffu }
#define DDS_TIME_INFINITE_INITIALIZER \
    { INT64_MAX, 0xffffffffu }
#define DDS_TIME_AUTO_INITIALIZER \
    { -1, 0 }
#define DDS_TIME_ZERO_INITIALIZER \
    { 0, 0 }

extern DDS_DLLEXPORT const DDS_LongLong DDS_TIME_INVALID_SEC;
extern DDS_DLLEXPORT const DDS_UnsignedLong DDS_TIME_INVALID_NSEC;
/* (-1, 0xffffffff) */
extern DDS_DLLEXPORT const DDS_Time_t DDS_TIME_INVALID;
/* (largest 64-bit value, 0xffffffff); DDS_TIME_MAX is the same value. */
extern DDS_DLLEXPORT const DDS_Time_t DDS_TIME_INFINITE;
extern DDS_DLLEXPORT const DDS_Time_t DDS_TIME_MAX;
/* (-1, 0) */
extern DDS_DLLEXPORT const DDS_Time_t DDS_TIME_AUTO;
extern DDS_DLLEXPORT const DDS_LongLong DDS_TIME_MAX_SEC_VALUE;

/* ---- Duration --------------------------------------------------------
 * A duration counts as infinite when its sec is 0x7fffffff or its
 * nanosec is 0x7fffffff or 0xffffffff. */

typedef struct DDS_Duration_t {
    DDS_Long sec;
    DDS_UnsignedLong nanosec;
} DDS_Duration_t;

#define DDS_DURATION_INFINITE_INITIALIZER \
    { 0x7fffffff, 0x7fffffffu }
#define DDS_DURATION_ZERO_INITIALIZER \
    { 0, 0 }
#define DDS_DURATION_AUTO_INITIALIZER \
    { -1, 0 }
#define DDS_DURATION_INVALID_INITIALIZER \
    { -1, 0xffffffffu }

extern DDS_DLLEXPORT const DDS_Long DDS_DURATION_INFINITE_SEC;
extern DDS_DLLEXPORT const DDS_UnsignedLong DDS_DURATION_INFINITE_NSEC;
extern DDS_DLLEXPORT const DDS_Duration_t DDS_DURATION_INFINITE;
extern DDS_DLLEXPORT const DDS_Long DDS_DURATION_ZERO_SEC;
extern DDS_DLLEXPORT const DDS_UnsignedLong DDS_DURATION_ZERO_NSEC;
extern DDS_DLLEXPORT const DDS_Duration_t DDS_DURATION_ZERO;
extern DDS_DLLEXPORT const DDS_Long DDS_DURATION_AUTO_SEC;
extern DDS_DLLEXPORT const DDS_UnsignedLong DDS_DURATION_AUTO_NSEC;
extern DDS_DLLEXPORT const DDS_Duration_t DDS_DURATION_AUTO;
extern DDS_DLLEXPORT const DDS_Duration_t DDS_DURATION_INVALID;

/* ---- Sequence numbers: high * 2^32 + low -------------------------------- */

typedef struct DDS_SequenceNumber_t {
    DDS_Long high;
    DDS_UnsignedLong low;
} DDS_SequenceNumber_t;

#define DDS_SEQUENCE_NUMBER_UNKNOWN_INITIALIZER \
    { -1, 0xffffffffu }
#define DDS_SEQUENCE_NUMBER_ZERO_INITIALIZER \
    { 0, 0 }
#define DDS_SEQUENCE_NUMBER_MAX_INITIALIZER \
    { 0x7fffffff, 0xffffffffu }

extern DDS_DLLEXPORT const DDS_SequenceNumber_t DDS_SEQUENCE_NUMBER_UNKNOWN;
extern DDS_DLLEXPORT const DDS_SequenceNumber_t DDS_SEQUENCE_NUMBER_ZERO;
extern DDS_DLLEXPORT const DDS_SequenceNumber_t DDS_SEQUENCE_NUMBER_MAX;
extern DDS_DLLEXPORT const DDS_SequenceNumber_t DDS_AUTO_SEQUENCE_NUMBER;

/* ---- Conversions to and from the core's NTP time ------------------------
 * Fractions are units of 2^-32 s.  A null NTP source gives the largest
 * time or the infinite duration. */
DDS_DLLEXPORT void DDS_Time_to_ntp_time(const DDS_Time_t *self, struct ZUVNtpTime *ntp);
DDS_DLLEXPORT void DDS_Time_from_ntp_time(DDS_Time_t *self, const struct ZUVNtpTime *ntp);
DDS_DLLEXPORT void DDS_Duration_to_ntp_time(const DDS_Duration_t *self, struct ZUVNtpTime *ntp);
DDS_DLLEXPORT void DDS_Duration_from_ntp_time(DDS_Duration_t *self, const struct ZUVNtpTime *ntp);

/* -1, 0 or 1; every infinite value equals every other infinite one. */
DDS_DLLEXPORT int DDS_Time_compare(const DDS_Time_t *left, const DDS_Time_t *right);
DDS_DLLEXPORT int DDS_Duration_compare(const DDS_Duration_t *left, const DDS_Duration_t *right);

/* Counts saturated at the largest 64-bit value (and, for negative times,
 * at the smallest). */
DDS_DLLEXPORT DDS_LongLong DDS_Time_to_nanosecs(const DDS_Time_t *self);
DDS_DLLEXPORT DDS_LongLong DDS_Time_to_millisecs(const DDS_Time_t *self);

/* TRUE for infinite durations and for durations above zero. */
DDS_DLLEXPORT DDS_Boolean DDS_Duration_isPositive(const DDS_Duration_t *self);

/* Writes the element with its sec and nanosec children, unless the
 * context's error flag is set or base is given and equal. */
DDS_DLLEXPORT void DDS_Duration_save(const char *name, const DDS_Duration_t *self, const DDS_Duration_t *base,
                                     DDS_Boolean comment, struct ZUVXMLSaveContext *context);

/* Prints the description, then high and low one level deeper. */
DDS_DLLEXPORT void DDS_SequenceNumber_tPlugin_print(const DDS_SequenceNumber_t *self, const char *description,
                                                    DDS_UnsignedLong indent);

DDS_C_END_DECLS

#endif
