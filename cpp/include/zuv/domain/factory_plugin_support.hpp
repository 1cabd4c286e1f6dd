// Whether this library's creation hooks are installed in the current C
// participant factory, and the lock that guards installing them.  The
// participant factory's finalization clears the mark under this lock,
// taken after the default QoS provider's lock.
#ifndef ZUV_DOMAIN_FACTORY_PLUGIN_SUPPORT_HPP
#define ZUV_DOMAIN_FACTORY_PLUGIN_SUPPORT_HPP

#include <mutex>

namespace zuv {
namespace domain {

class FactoryPluginSupport {
public:
    // The hooks are installed in the current C factory.
    static bool is_set;
    // Created on first use, destroyed at exit.
    static std::mutex &mutex();
};

}  // namespace domain
}  // namespace zuv

#endif
