/* Return codes, status masks, time, duration and sequence numbers. */
#ifndef dds_c_infrastructure_h
#define dds_c_infrastructure_h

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

#define DDS_INCONSISTENT_TOPIC_STATUS ((DDS_StatusKind)0x00000001u)
#define DDS_OFFERED_DEADLINE_MISSED_STATUS ((DDS_StatusKind)0x00000002u)
#define DDS_REQUESTED_DEADLINE_MISSED_STATUS ((DDS_StatusKind)0x00000004u)
#define DDS_OFFERED_INCOMPATIBLE_QOS_STATUS ((DDS_StatusKind)0x00000020u)
#define DDS_REQUESTED_INCOMPATIBLE_QOS_STATUS ((DDS_StatusKind)0x00000040u)
#define DDS_SAMPLE_LOST_STATUS ((DDS_StatusKind)0x00000080u)
#define DDS_SAMPLE_REJECTED_STATUS ((DDS_StatusKind)0x00000100u)
#define DDS_DATA_ON_READERS_STATUS ((DDS_StatusKind)0x00000200u)
#define DDS_DATA_AVAILABLE_STATUS ((DDS_StatusKind)0x00000400u)
#define DDS_LIVELINESS_LOST_STATUS ((DDS_StatusKind)0x00000800u)
#define DDS_LIVELINESS_CHANGED_STATUS ((DDS_StatusKind)0x00001000u)
#define DDS_PUBLICATION_MATCHED_STATUS ((DDS_StatusKind)0x00002000u)
#define DDS_SUBSCRIPTION_MATCHED_STATUS ((DDS_StatusKind)0x00004000u)
#define DDS_DATA_WRITER_EMPTY_VIRTUAL_WRITER_STATUS ((DDS_StatusKind)0x00080000u)
#define DDS_INVALID_LOCAL_IDENTITY_ADVANCE_NOTICE_STATUS ((DDS_StatusKind)0x00100000u)
#define DDS_SERVICE_REQUEST_ACCEPTED_STATUS ((DDS_StatusKind)0x00200000u)
#define DDS_DATA_WRITER_APPLICATION_ACKNOWLEDGMENT_STATUS ((DDS_StatusKind)0x00400000u)
#define DDS_DATA_WRITER_INSTANCE_REPLACED_STATUS ((DDS_StatusKind)0x00800000u)
#define DDS_RELIABLE_WRITER_CACHE_CHANGED_STATUS ((DDS_StatusKind)0x01000000u)
#define DDS_RELIABLE_READER_ACTIVITY_CHANGED_STATUS ((DDS_StatusKind)0x02000000u)
/* The data writer's destination-unreachable, data-request and
 * data-return callbacks share this bit. */
#define DDS_DATA_WRITER_CACHE_CALLBACKS_STATUS ((DDS_StatusKind)0x40000000u)
#define DDS_DATA_WRITER_SAMPLE_REMOVED_STATUS ((DDS_StatusKind)0x80000000u)

#define DDS_STATUS_MASK_NONE ((DDS_StatusMask)0u)
#define DDS_STATUS_MASK_ALL ((DDS_StatusMask)0xffffffffu)

/* API mask to the core's mask and back; bits without a counterpart are
 * dropped. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_StatusMask_get_presentation_maskI(DDS_StatusMask mask);
DDS_DLLEXPORT DDS_StatusMask DDS_StatusMask_get_dds_maskI(DDS_UnsignedLong coreMask);

DDS_C_END_DECLS

#endif
