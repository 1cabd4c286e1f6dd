/* Parameters of the core's network capture: which transports to capture,
 * which content to leave out, which traffic to record, and the settings of
 * its checkpoint thread and frame queue.  The meaning of the mask bits is
 * the capture facility's; the records only carry them. */
#ifndef QOLVCORE_NETIO_CAPTURE_H
#define QOLVCORE_NETIO_CAPTURE_H

#include <stdint.h>

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* Size of the transports field, terminator included. */
#define ZUV_NETIO_CAP_TRANSPORTS_SIZE 128

struct ZUVNetioCapParams {
    /* Transport names joined with ','; empty captures every transport. */
    char transports[ZUV_NETIO_CAP_TRANSPORTS_SIZE];
    uint32_t droppedContent;
    uint32_t traffic;
    int32_t parseEncryptedContent; /* 0 or 1 */
    uint32_t checkpointThreadMask;
    int32_t checkpointThreadPriority;
    int32_t checkpointThreadStackSize;
    int32_t frameQueueSize;
};

ZUV_CORE_END_DECLS

#endif
