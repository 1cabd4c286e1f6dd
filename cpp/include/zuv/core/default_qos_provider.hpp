// The default QoS provider of the process and its lock.  The lock is taken
// before a QoS provider's own lock and before the factory plug-in lock:
// reads of the factory's default participant QoS, changes of the default
// provider and the factory's finalization are serialised by it.  It is not
// recursive: a thread that holds it must not default-construct a
// participant QoS.
//
// The default provider reads USER_QOS_PROFILES.xml in the working
// directory unless its parameters' ignore_user_profile is set (see
// QosProviderParams).
#ifndef ZUV_CORE_DEFAULT_QOS_PROVIDER_HPP
#define ZUV_CORE_DEFAULT_QOS_PROVIDER_HPP

#include <memory>
#include <mutex>

#include "zuv/core/qos_provider_params.hpp"

namespace zuv {
namespace core {

class QosProviderImpl;

class DefaultQosProvider {
public:
    // The default provider, created with empty parameters when there is
    // none.
    static std::shared_ptr<QosProviderImpl> get_instance();
    // The same for a caller that holds mutex(): creation uses params.
    static std::shared_ptr<QosProviderImpl> get_instance(const QosProviderParams &params);
    // Sets the default provider's parameters, creating it with them when
    // there is none.
    static void params(const QosProviderParams &params);
    // Empty parameters when there is no default provider.
    static QosProviderParams params();
    // Releases the default provider (holders keep theirs).
    static void reset_instance();
    // For the participant factory's finalization, which holds mutex():
    // the default provider forgets the factory's C provider and is
    // released.
    static void finalize();
    // Created on first use, destroyed at exit.
    static std::mutex &mutex();

private:
    static std::shared_ptr<QosProviderImpl> instance_;
};

}  // namespace core
}  // namespace zuv

#endif
