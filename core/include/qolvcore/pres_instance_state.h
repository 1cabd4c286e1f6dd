/* The core's instance-state request: what a reader that recovers its
 * instances asks of a matched writer's participant (the writer, its group,
 * the reader's group, the writer's session and the last sequence number
 * the reader has), named by the GUID of the request instance. */
#ifndef QOLVCORE_PRES_INSTANCE_STATE_H
#define QOLVCORE_PRES_INSTANCE_STATE_H

#include "qolvcore/base_types.h"

ZUV_CORE_BEGIN_DECLS

struct PRESInstanceStateRequest {
    struct REDASequenceNumber lastPhysicalSn;
    struct PRESGuid writerGuid;
    uint32_t writerGroupOid;
    uint32_t readerGroupOid;
    uint32_t writerSessionId;
    struct PRESGuid requestInstanceGuid;
};

ZUV_CORE_END_DECLS

#endif
