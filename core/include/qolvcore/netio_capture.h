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

/* Traffic mask bits. */
#define ZUV_NETIO_CAP_TRAFFIC_OUTBOUND 0x1u
#define ZUV_NETIO_CAP_TRAFFIC_INBOUND  0x2u
#define ZUV_NETIO_CAP_TRAFFIC_ALL      0x3u

/* The pcap file the manager writes: classic format in host byte order,
 * raw IP frames (IPv4 or IPv6 header, UDP header, the RTPS message). */
#define ZUV_NETIO_CAP_PCAP_MAGIC     0xa1b2c3d4u
#define ZUV_NETIO_CAP_PCAP_LINK_TYPE 101u

/* The process switch: participants made while it is on can capture.
 * Each returns non-zero on success; enabling twice or disabling when off
 * is refused. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioCap_enableNetworkCapture(void);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioCap_disableNetworkCapture(void);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioCap_isNetworkCaptureEnabled(void);

/* Parameters later starts use when given none: every transport, both
 * directions, nothing dropped, a 2 MiB frame queue. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioCapManager_setDefaultParams(const struct ZUVNetioCapParams *params);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioCapManager_getDefaultParams(struct ZUVNetioCapParams *params);

/* One participant's capture: started into a file created (mode 0600)
 * under exactly the given name, paused (nothing written), resumed,
 * stopped (the file closed).  Starting while started is refused;
 * stopping when stopped succeeds. */
struct ZUVNetioCapManager;
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioCapManager_start(struct ZUVNetioCapManager *self, const char *fileName,
                                                           const struct ZUVNetioCapParams *params);
ZUV_CORE_EXPORT int ZUVNetioCapManager_stop(struct ZUVNetioCapManager *self);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioCapManager_pause(struct ZUVNetioCapManager *self);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioCapManager_resume(struct ZUVNetioCapManager *self);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioCapManager_isCapturing(struct ZUVNetioCapManager *self);

/* The capture manager of a participant's facade: present only when the
 * participant was made while capture was enabled (then
 * COMMENDFacade_isNetworkCaptureEnabled is non-zero); null otherwise. */
struct COMMENDFacade;
ZUV_CORE_EXPORT struct ZUVNetioCapManager *COMMENDFacade_getNetworkCaptureManager(struct COMMENDFacade *self);

ZUV_CORE_END_DECLS

#endif
