// The default QoS provider's process-wide lock.
#include "zuv/core/default_qos_provider.hpp"

namespace zuv::core {

std::mutex &DefaultQosProvider::mutex() {
    static std::mutex lock;
    return lock;
}

}  // namespace zuv::core
