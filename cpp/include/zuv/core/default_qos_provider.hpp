// The process-wide lock of the default QoS provider.  It is taken before
// a QoS provider's own lock and before the factory plug-in lock: reads of
// the factory's default participant QoS, changes of the default provider
// and the factory's finalization are serialised by it.  It is not
// recursive: a thread that holds it must not default-construct a
// participant QoS.
#ifndef ZUV_CORE_DEFAULT_QOS_PROVIDER_HPP
#define ZUV_CORE_DEFAULT_QOS_PROVIDER_HPP

#include <mutex>

namespace zuv {
namespace core {

class DefaultQosProvider {
public:
    // Created on first use, destroyed at exit.
    static std::mutex &mutex();
};

}  // namespace core
}  // namespace zuv

#endif
