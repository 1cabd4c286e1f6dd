// Port formulas are evaluated in 64 bits and accepted only when the result
// is a non-negative 32-bit signed value.
#ifndef DDS_C_QOS_PORT_ARITHMETIC_H
#define DDS_C_QOS_PORT_ARITHMETIC_H

#include <cstdint>

#include "dds_c/dds_c_basic_types.h"

namespace qolv::qos {

constexpr int64_t kPortLimit = int64_t{1} << 31;

// Stores value in *port when it lies in [0, 2^31); false otherwise.
inline bool portFits(int64_t value, DDS_Long *port) {
    if (value < 0 || value >= kPortLimit) {
        return false;
    }
    *port = static_cast<DDS_Long>(value);
    return true;
}

}  // namespace qolv::qos

#endif
