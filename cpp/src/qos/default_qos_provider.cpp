// The default QoS provider of the process: created on first use around the
// participant factory's provider, replaced by reset_default(), detached by
// the factory's finalization, released at exit.
#include <mutex>

#include "zuv/core/default_qos_provider.hpp"
#include "zuv/core/qos_provider_impl.hpp"

namespace zuv::core {

// Holds the one shared provider of the process, empty until it is first needed and again after a
// reset or finalization. Callers receive shared_ptr copies, so an old provider lives on for as
// long as someone holds it.
std::shared_ptr<QosProviderImpl> DefaultQosProvider::instance_;

std::shared_ptr<QosProviderImpl> DefaultQosProvider::get_instance() {
    std::lock_guard<std::mutex> lock(mutex());
    return get_instance(QosProviderParams());
}

// Takes no lock: the caller must already hold mutex(), as get_instance() and params() do. Locking
// here would lock a std::mutex twice on one thread. The params count only when the instance is
// created; an existing one is returned unchanged.
std::shared_ptr<QosProviderImpl> DefaultQosProvider::get_instance(const QosProviderParams &params) {
    if (!instance_) instance_ = std::make_shared<QosProviderImpl>(params, true);
    return instance_;
}

void DefaultQosProvider::params(const QosProviderParams &params) {
    std::lock_guard<std::mutex> lock(mutex());
    if (instance_) {
        instance_->provider_params(params);
    } else {
        (void)get_instance(params);
    }
}

// Asking does not create the provider; without one, default parameters are returned.
QosProviderParams DefaultQosProvider::params() {
    std::lock_guard<std::mutex> lock(mutex());
    return instance_ ? instance_->provider_params() : QosProviderParams();
}

void DefaultQosProvider::reset_instance() {
    std::lock_guard<std::mutex> lock(mutex());
    instance_.reset();
}

void DefaultQosProvider::finalize() {
    // Detaching comes before the release, so holders of other references get AlreadyClosedError
    // instead of using a dead C provider.
    if (instance_) {
        instance_->reset_provider();
        instance_.reset();
    }
}

std::shared_ptr<QosProviderImpl> QosProviderImpl::Default() { return DefaultQosProvider::get_instance(); }

void QosProviderImpl::reset_default() {
    DefaultQosProvider::reset_instance();
    // Must run before the lock below, since get_instance() takes the same mutex.
    std::shared_ptr<QosProviderImpl> fresh = DefaultQosProvider::get_instance();
    std::lock_guard<std::mutex> lock(DefaultQosProvider::mutex());
    fresh->default_library(USE_DDS_DEFAULT_QOS_PROFILE);
    fresh->default_profile(USE_DDS_DEFAULT_QOS_PROFILE);
}

QosProviderParams QosProviderImpl::default_provider_params() { return DefaultQosProvider::params(); }

void QosProviderImpl::default_provider_params(const QosProviderParams &params) { DefaultQosProvider::params(params); }

QosProviderParams default_qos_provider_params() { return QosProviderImpl::default_provider_params(); }

void default_qos_provider_params(const QosProviderParams &params) { QosProviderImpl::default_provider_params(params); }

}  // namespace zuv::core
