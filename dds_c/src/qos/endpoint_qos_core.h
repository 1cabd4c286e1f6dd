// What the writer and reader QoS conversions to the core's endpoint
// property both use: the object ids of the stateless-message pair and the
// release of the arrays a conversion attached.
#ifndef DDS_C_QOS_ENDPOINT_QOS_CORE_H
#define DDS_C_QOS_ENDPOINT_QOS_CORE_H

#include "dds_c/dds_c_basic_types.h"
#include "qolvcore/osapi.h"

namespace qolv::qos {

// Object ids of the built-in participant stateless-message writer and
// reader, each the other's peer.
inline constexpr DDS_UnsignedLong kParticipantStatelessMessageWriter = 0x000201c3;
inline constexpr DDS_UnsignedLong kParticipantStatelessMessageReader = 0x000201c4;

// Releases an array a conversion attached and empties its list.
template <class T, class N>
void freeArray(T **array, N *maximum, N *length) {
    if (*array != nullptr) {
        ZUVOsapiHeap_freeArray(*array);
    }
    *array = nullptr;
    *maximum = 0;
    *length = 0;
}

}  // namespace qolv::qos

#endif
