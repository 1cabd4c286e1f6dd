// The creation hooks the C XML plug-in calls for entities of participant
// configurations, the proxies through which it registers the configured
// types, and the bookkeeping of the table's installation.  Hooks never let
// an exception reach the C layer: a failure is logged and becomes NULL or
// a return code.
#include "zuv/domain/factory_plugin_support.hpp"

#include <condition_variable>
#include <exception>
#include <memory>
#include <string>

#include "dds/core/exception.hpp"
#include "dds/domain/domain_participant.hpp"
#include "dds_c/dds_c_content_filtered_topic.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_domain_endpoints.h"
#include "dds_c/dds_c_publisher.h"
#include "qolvcore/log.h"
#include "qolvcore/log_advanced.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/core/proxy_type_support.hpp"
#include "zuv/domain/participant_functions.hpp"

namespace zuv::domain {

namespace {

// Hooks log at the error level, as callbacks do.
void logHookFailure(const char *operation, const std::exception &failure) {
    zuv::core::detail::log_callback_exception(operation, failure.what(), __FILE__, __LINE__);
}

// Used where a C call returned NULL and there is no exception whose text could be logged.
void logProxyRecordFailure(const char *operation) {
    // Both masks must allow the message: with the exception bit set but a submodule mask of 0,
    // nothing is printed.
    if ((DDSLog_g_instrumentationMask & ZUV_LOG_BIT_EXCEPTION) == 0 || DDSLog_g_submoduleMask == 0) return;
    ZUVLogMessage_printWithParams(-1, ZUV_LOG_BIT_EXCEPTION, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__, operation,
                                  ZUV_LOG_CREATION_FAILURE_s, "ProxyTypeSupport");
}

// Signalled when the count of running creations falls to 0, and waited on with the mutex that
// guards that count. As a function-local static it is built on first use, whatever the order in
// which other statics are initialized.
std::condition_variable &creationsIdle() {
    static std::condition_variable g_idle;
    return g_idle;
}

// The C record over a proxy implementation: it keeps the implementation
// retained until the C plug-in deletes the record.  NULL (the
// implementation released with the last reference) when no record can
// be had.
template <typename Impl, typename Ref>
DDS_ProxyTypeSupport *proxyRecordOf(const Ref &proxy, const char *operation) {
    DDS_ProxyTypeSupport *record = DDS_ProxyTypeSupport_new();
    if (record == nullptr) {
        logProxyRecordFailure(operation);
        return nullptr;
    }
    // The C layer knows no C++ types, so the record carries functions instantiated for Impl. The
    // same Impl must be used for both, since each one turns userData back into a shared_ptr of
    // that type.
    record->registerType = zuv::core::registerType<Impl>;
    record->deleteUserData = zuv::core::deleteUserData<Impl>;
    record->userData = proxy.delegate()->user_data();
    // The caller's proxy is a local that goes away when the hook returns; this retain is what
    // keeps userData valid afterwards. It is taken only once a record exists, and deleteUserData
    // gives it back, so each record accounts for one retain.
    proxy.delegate()->retain();
    return record;
}

}  // namespace

// Read and changed only under mutex(). A value above 0 means that at least one begin_creation()
// has not yet been matched by its end_creation().
int FactoryPluginSupport::creations_in_progress_ = 0;

// Fills the slots and installs nothing; begin_creation() hands the table to the C factory. That
// caller zero-initializes the table first, so a slot without an assignment here would stay null.
void FactoryPluginSupport::create_factory_plugin_support(DDS_FactoryPluginSupport *table) {
    table->createParticipant = create_participant;
    table->deleteParticipant = delete_participant;
    table->createPublisher = create_publisher;
    table->getImplicitPublisher = get_implicit_publisher;
    table->createSubscriber = create_subscriber;
    table->getImplicitSubscriber = get_implicit_subscriber;
    table->createTopic = create_topic;
    table->createContentFilteredTopic = create_content_filtered_topic;
    table->createDatawriter = create_datawriter;
    table->createDatareader = create_datareader;
    table->createDynamicDataProxyTypeSupport = create_dynamic_data_proxy_type_support;
    table->createUserProxyTypeSupport = create_user_proxy_type_support;
}

// Installs the hooks on first use and counts one creation as running. The count rises last, so a
// call that throws has counted nothing and must not be paired with end_creation(); a call that
// returns needs exactly one.
void FactoryPluginSupport::begin_creation() {
    std::lock_guard<std::mutex> lock(mutex());
    // The test and the installation share one hold of the mutex, so two threads starting together
    // cannot both install the table.
    if (!is_set) {
        DDS_FactoryPluginSupport table{};
        create_factory_plugin_support(&table);
        const DDS_ReturnCode_t code = DDS_DomainParticipantFactory_set_factory_plugin_supportI(
            DDS_DomainParticipantFactory_get_instance(), &table);
        // DDS_RETCODE_NO_DATA is accepted like DDS_RETCODE_OK. On any other code the throw leaves
        // is_set false, so the next creation tries the installation again.
        if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) {
            zuv::core::detail::throw_return_code_ex(code, "set_factory_plugin_support");
        }
        is_set = true;
    }
    ++creations_in_progress_;
}

// Must run on the failure path of a creation too, or lock_when_idle() would wait forever. With two
// creations running, the first end takes the count from 2 to 1 and wakes nobody; the second
// reaches 0 and wakes all waiters.
void FactoryPluginSupport::end_creation() {
    std::lock_guard<std::mutex> lock(mutex());
    if (--creations_in_progress_ == 0) creationsIdle().notify_all();
}

// Returns with both locks held and no creation running, so none can begin until the returned lock
// is released. provider_lock must be held on entry, since unlocking a std::unique_lock that owns
// nothing throws. The provider's lock may be dropped and retaken on the way, so what the caller
// read under it before the call may have changed.
std::unique_lock<std::mutex> FactoryPluginSupport::lock_when_idle(std::unique_lock<std::mutex> &provider_lock) {
    std::unique_lock<std::mutex> plugin_lock(mutex());
    while (creations_in_progress_ > 0) {
        // A creation may need the provider's lock to finish.
        provider_lock.unlock();
        // wait() releases only the plug-in mutex, which end_creation() needs in order to lower the
        // count.
        creationsIdle().wait(plugin_lock, [] { return creations_in_progress_ == 0; });
        // The plug-in mutex is given up before the provider's is retaken, so the order is the same
        // as on entry, provider first and plug-in second; taking them the other way round could
        // deadlock with a thread that is in this function too. A new creation may begin in the gap
        // between the locks, which is why the loop tests the count again.
        plugin_lock.unlock();
        provider_lock.lock();
        plugin_lock.lock();
    }
    return plugin_lock;
}

// ---- Participants ---------------------------------------------------------------------------

DDS_DomainParticipant *FactoryPluginSupport::create_participant(DDS_DomainId_t domain_id,
                                                                const DDS_DomainParticipantQos *qos, void *,
                                                                DDS_StatusMask) {
    try {
        // The configuration's QoS is copied as it is: reading the factory's
        // default would take the default QoS provider's lock under the
        // factory's.
        const dds::domain::qos::DomainParticipantQos value =
            qos != nullptr ? dds::domain::qos::DomainParticipantQos(zuv::domain::qos::DomainParticipantQosImpl(*qos))
                           : dds::domain::qos::DomainParticipantQos();
        // The listener and mask passed by the C plug-in are dropped: the participant starts with
        // no listener and an empty status mask.
        dds::domain::DomainParticipant participant(domain_id, value, nullptr, dds::core::status::StatusMask::none());
        // Kept alive past this hook; the QoS provider hands the retain
        // over to the application's reference.
        participant->retain();
        // The local reference ends with this return, and the native pointer outlives it because of
        // the retain above.
        return participant->native_participant();
    } catch (const std::exception &failure) {
        logHookFailure("create_participant", failure);
        return nullptr;
    }
}

// Takes one of two ways, depending on whether the C++ object created the native participant or was
// only wrapped around an existing one. A null participant counts as already deleted and gives
// DDS_RETCODE_OK.
DDS_ReturnCode_t FactoryPluginSupport::delete_participant(DDS_DomainParticipant *participant) {
    if (participant == nullptr) return DDS_RETCODE_OK;
    try {
        dds::domain::DomainParticipant object =
            zuv::core::detail::create_from_native_entity<dds::domain::DomainParticipant, DomainParticipantImpl>(
                participant, true);
        if (object.is_nil()) return DDS_RETCODE_ERROR;
        // Here the object made the participant itself, as create_participant() does, so close() is
        // enough and no C delete follows.
        if (!object->created_from_native()) {
            object->close();
            return DDS_RETCODE_OK;
        }
        // A participant whose object was built on lookup would only be
        // detached by close(): the caller asked for it to go.
        object->close_contained_entities();
        // DDS refuses to delete a participant that still contains entities, so those are closed
        // first. The object is then closed before the native participant goes, so that it is not
        // left open over a deleted one, and the C factory's own code is returned.
        object->close();
        return DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(),
                                                               participant);
    } catch (const std::exception &failure) {
        logHookFailure("delete_participant", failure);
        return DDS_RETCODE_ERROR;
    }
}

// ---- What participants contain: the C layer's, without listener ----------------------------

DDS_Publisher *FactoryPluginSupport::create_publisher(DDS_DomainParticipant *participant, const DDS_PublisherQos *qos,
                                                      void *, DDS_StatusMask mask) {
    // The unnamed listener argument is replaced by nullptr, but the mask is passed on as given.
    // The other hooks of this section that take a listener do the same, and a NULL result goes
    // back to the plug-in unchanged.
    return DDS_DomainParticipant_create_publisher(participant, qos, nullptr, mask);
}

DDS_Publisher *FactoryPluginSupport::get_implicit_publisher(DDS_DomainParticipant *participant) {
    return DDS_DomainParticipant_get_implicit_publisher(participant);
}

DDS_Subscriber *FactoryPluginSupport::create_subscriber(DDS_DomainParticipant *participant,
                                                        const DDS_SubscriberQos *qos, void *, DDS_StatusMask mask) {
    return DDS_DomainParticipant_create_subscriber(participant, qos, nullptr, mask);
}

DDS_Subscriber *FactoryPluginSupport::get_implicit_subscriber(DDS_DomainParticipant *participant) {
    return DDS_DomainParticipant_get_implicit_subscriber(participant);
}

DDS_Topic *FactoryPluginSupport::create_topic(DDS_DomainParticipant *participant, const char *topic_name,
                                              const char *type_name, const DDS_TopicQos *qos, void *,
                                              DDS_StatusMask mask) {
    return DDS_DomainParticipant_create_topic(participant, topic_name, type_name, qos, nullptr, mask);
}

DDS_TopicDescription *FactoryPluginSupport::create_content_filtered_topic(
    DDS_DomainParticipant *participant, const char *name, DDS_Topic *related_topic, const char *filter_expression,
    const struct DDS_StringSeq *expression_parameters, const char *filter_name) {
    DDS_ContentFilteredTopic *created = DDS_DomainParticipant_create_contentfilteredtopic_with_filter(
        participant, name, related_topic, filter_expression, expression_parameters, filter_name);
    // The slot returns a topic description, so the filtered topic is converted, but only when it
    // was created; a failure stays NULL.
    return created != nullptr ? DDS_ContentFilteredTopic_as_topicdescription(created) : nullptr;
}

DDS_DataWriter *FactoryPluginSupport::create_datawriter(DDS_Publisher *publisher, DDS_Topic *topic,
                                                        const DDS_DataWriterQos *qos, void *, DDS_StatusMask mask) {
    return DDS_Publisher_create_datawriter(publisher, topic, qos, nullptr, mask);
}

DDS_DataReader *FactoryPluginSupport::create_datareader(DDS_Subscriber *subscriber, DDS_TopicDescription *topic,
                                                        const DDS_DataReaderQos *qos, void *, DDS_StatusMask mask) {
    return DDS_Subscriber_create_datareader(subscriber, topic, qos, nullptr, mask);
}

// ---- Proxy type supports ------------------------------------------------------------------

DDS_ProxyTypeSupport *FactoryPluginSupport::create_dynamic_data_proxy_type_support(
    const DDS_TypeCode *type, const struct DDS_DynamicDataTypeProperty_t *property) {
    // One name serves both failure paths, the exception logged below and the missing record logged
    // in proxyRecordOf().
    static const char *const kOperation = "create_dynamic_data_proxy_type_support";
    try {
        zuv::core::DynamicDataProxyTypeSupport proxy(
            type, property != nullptr ? *property : DDS_DYNAMIC_DATA_TYPE_PROPERTY_DEFAULT);
        return proxyRecordOf<zuv::core::DynamicDataProxyTypeSupportImpl>(proxy, kOperation);
    } catch (const std::exception &failure) {
        logHookFailure(kOperation, failure);
        return nullptr;
    }
}

DDS_ProxyTypeSupport *FactoryPluginSupport::create_user_proxy_type_support(void *user_data) {
    static const char *const kOperation = "create_user_proxy_type_support";
    try {
        // Thrown only to reach the handler below, so that a missing function is logged like any
        // other failure and the plug-in gets NULL.
        if (user_data == nullptr) throw dds::core::InvalidArgumentError("no registration function");
        // The cast is unchecked: user_data has to point to a zuv::core::UserRegistrationFunction,
        // and any other type is undefined behaviour.
        zuv::core::UserProxyTypeSupport proxy(*static_cast<const zuv::core::UserRegistrationFunction *>(user_data));
        return proxyRecordOf<zuv::core::UserProxyTypeSupportImpl>(proxy, kOperation);
    } catch (const std::exception &failure) {
        logHookFailure(kOperation, failure);
        return nullptr;
    }
}

}  // namespace zuv::domain

namespace zuv::core {

DynamicDataProxyTypeSupportImpl::DynamicDataProxyTypeSupportImpl(const DDS_TypeCode *type) : type_support_(nullptr) {
    // The default property always: a configuration's own is not used.
    static const DDS_DynamicDataTypeProperty_t kDefaultProperty = DDS_DYNAMIC_DATA_TYPE_PROPERTY_DEFAULT;
    type_support_ = DDS_DynamicDataTypeSupport_new(type, &kDefaultProperty);
    // A constructor that throws never has its destructor run, so the destructor does not see a
    // null type support from here.
    if (type_support_ == nullptr) detail::throw_create_entity_ex("failed to create DynamicData type support");
}

DynamicDataProxyTypeSupportImpl::~DynamicDataProxyTypeSupportImpl() {
    DDS_DynamicDataTypeSupport_delete(type_support_);
    type_support_ = nullptr;
}

// The type support stays owned by this object, so one proxy can register its type under several
// names or with several participants.
void DynamicDataProxyTypeSupportImpl::register_type(dds::domain::DomainParticipant &participant,
                                                    const std::string &type_name) {
    zuv::domain::register_typeI(participant, type_support_, type_name);
}

DynamicDataProxyTypeSupport::DynamicDataProxyTypeSupport(const DDS_TypeCode *type,
                                                         const DDS_DynamicDataTypeProperty_t &)
    : dds::core::Reference<DynamicDataProxyTypeSupportImpl>(new DynamicDataProxyTypeSupportImpl(type)) {}

// Called by the C layer through the record's registerType slot, with the userData stored beside
// it. It finds the C++ participant and the proxy again from their raw pointers and lets the proxy
// do the registration.
template <typename Impl>
DDS_ReturnCode_t registerType(DDS_DomainParticipant *participant, const char *type_name, void *user_data) {
    if (user_data == nullptr) return DDS_RETCODE_PRECONDITION_NOT_MET;
    try {
        dds::domain::DomainParticipant object =
            detail::create_from_native_entity<dds::domain::DomainParticipant, zuv::domain::DomainParticipantImpl>(
                participant, true);
        // Caught below, so the C caller sees DDS_RETCODE_ERROR, the same code as for a proxy that
        // cannot be recovered from user_data.
        if (object.is_nil()) throw dds::core::Error("Error creating participant");
        std::shared_ptr<Impl> proxy = Impl::from_user_data(user_data);
        if (!proxy) return DDS_RETCODE_ERROR;
        // Building a std::string from a null pointer is undefined, so a missing type name is
        // passed as an empty one.
        proxy->register_type(object, type_name != nullptr ? type_name : "");
        return DDS_RETCODE_OK;
    } catch (...) {
        // An exception must not unwind into the C caller. Nothing is logged here; the return code
        // is the only sign of failure.
        return DDS_RETCODE_ERROR;
    }
}

// Gives back the retain that proxyRecordOf() took, so it must run once for each record: a second
// call would release a reference that the record does not hold.
template <typename Impl>
void deleteUserData(void *user_data) {
    if (user_data == nullptr) return;
    std::shared_ptr<Impl> proxy = Impl::from_user_data(user_data);
    // Released last with this reference: the implementation may go here.
    if (proxy) proxy->unretain();
}

// The template bodies are defined in this source file, so other translation units can only link to
// the instantiations listed here. A further implementation type used from elsewhere needs its own
// registerType and deleteUserData lines.
template DDS_ReturnCode_t registerType<DynamicDataProxyTypeSupportImpl>(DDS_DomainParticipant *, const char *, void *);
template DDS_ReturnCode_t registerType<UserProxyTypeSupportImpl>(DDS_DomainParticipant *, const char *, void *);
template void deleteUserData<DynamicDataProxyTypeSupportImpl>(void *);
template void deleteUserData<UserProxyTypeSupportImpl>(void *);

}  // namespace zuv::core
