/* Settings of the network-capture utility: which transports to capture,
 * which content to leave out, which traffic directions to record, whether
 * to parse encrypted content, the checkpoint thread and the frame queue. */
#ifndef DDS_C_NETWORK_CAPTURE_H
#define DDS_C_NETWORK_CAPTURE_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_thread_settings.h"

DDS_C_BEGIN_DECLS

struct ZUVNetioCapParams;

/* The bits of both masks are the capture facility's; the record carries
 * them as they are. */
typedef DDS_UnsignedLong QOLV_Utility_NetworkCaptureContentKindMask;
typedef DDS_UnsignedLong QOLV_Utility_NetworkCaptureTrafficKindMask;

typedef struct QOLV_Utility_NetworkCaptureParams_t {
    /* Transport names; empty: every transport. */
    struct DDS_StringSeq transports;
    QOLV_Utility_NetworkCaptureContentKindMask dropped_content; /* default 0 */
    QOLV_Utility_NetworkCaptureTrafficKindMask traffic;         /* default 3 */
    DDS_Boolean parse_encrypted_content;                        /* default FALSE */
    /* Default: mask STDIO, otherwise the thread-settings default. */
    DDS_ThreadSettings_t checkpoint_thread_settings;
    DDS_Long frame_queue_size; /* default 2097152 */
} QOLV_Utility_NetworkCaptureParams_t;

extern DDS_DLLEXPORT const QOLV_Utility_NetworkCaptureParams_t QOLV_UTILITY_NETWORK_CAPTURE_PARAMETERS_DEFAULT;

/* Writes the default.  FALSE (logged) for a null record. */
DDS_DLLEXPORT DDS_Boolean QOLV_Utility_NetworkCaptureParams_t_initialize(QOLV_Utility_NetworkCaptureParams_t *params);
/* Releases the transports and the checkpoint CPU list.  FALSE (logged) for
 * a null record or a sequence that could not be finalized. */
DDS_DLLEXPORT DDS_Boolean QOLV_Utility_NetworkCaptureParams_t_finalize(QOLV_Utility_NetworkCaptureParams_t *params);
/* Deep copy; dst, or null (logged) for a null argument or a failed copy. */
DDS_DLLEXPORT QOLV_Utility_NetworkCaptureParams_t *QOLV_Utility_NetworkCaptureParams_t_copy(
    QOLV_Utility_NetworkCaptureParams_t *dst, const QOLV_Utility_NetworkCaptureParams_t *src);

/* Fills the core's capture parameters: the transports joined with ','
 * (at most 126 characters of names and commas), the masks, the parse flag
 * as 0 or 1, the frame queue size and the checkpoint thread's mask,
 * priority and stack size (its CPUs are not carried).  FALSE (logged) for
 * a null argument, a null transport name or names that do not fit. */
DDS_DLLEXPORT DDS_Boolean ZUVNetioCapParams_fromUtilityParams(struct ZUVNetioCapParams *core,
                                                              const QOLV_Utility_NetworkCaptureParams_t *params);
/* The reverse: the core's text is split at ',' into transports; the
 * checkpoint thread's CPU list, rotation and num_uses keep their values.
 * FALSE (logged) for a null argument, a text without its terminator or a
 * failed split. */
DDS_DLLEXPORT DDS_Boolean ZUVNetioCapParams_toUtilityParams(const struct ZUVNetioCapParams *core,
                                                            QOLV_Utility_NetworkCaptureParams_t *params);

DDS_C_END_DECLS

#endif
