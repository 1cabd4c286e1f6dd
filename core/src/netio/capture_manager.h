// A participant's network capture as the wire session sees it: every RTPS
// message it sends or receives is offered to the manager, which writes it
// into the capture file when capture runs for that direction and
// transport.
#ifndef QOLVCORE_NETIO_CAPTURE_MANAGER_H
#define QOLVCORE_NETIO_CAPTURE_MANAGER_H

#include <sys/uio.h>

#include <cstddef>
#include <memory>

#include "qolvcore/base_types.h"
#include "qolvcore/netio_capture.h"

namespace zuv::netio {

std::shared_ptr<ZUVNetioCapManager> newCaptureManager();

// The two ends of one message: from source to destination.
struct CaptureEnds {
    const PRESLocator *source;
    const PRESLocator *destination;
};

// Offers one message (a gather list) travelling in the direction given
// (ZUV_NETIO_CAP_TRAFFIC_OUTBOUND or _INBOUND).  Cheap when not capturing.
void captureMessage(ZUVNetioCapManager *manager, uint32_t direction, const CaptureEnds &ends, const iovec *buffers,
                    size_t count);

}  // namespace zuv::netio

#endif
