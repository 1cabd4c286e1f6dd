// The QoS provider: the entity QoS values of XML profiles, by profile
// name, by topic name or from the profile marked as the default.  An
// ordinary provider owns a C provider and a lock of its own; the default
// provider (one per process) wraps the participant factory's C provider,
// from which the factory takes its default QoS, under the factory's lock.
//
// Lock order: DefaultQosProvider::mutex(), then a provider's lock (the
// factory's lock for the default provider); DefaultQosProvider::mutex()
// also comes before the factory plug-in lock.
//
// Besides the sources its parameters name, a provider reads
// USER_QOS_PROFILES.xml in the working directory unless the parameters'
// ignore_user_profile is set; its documents can name libraries the C
// library loads by name (see QosProviderParams).
#ifndef ZUV_CORE_QOS_PROVIDER_IMPL_HPP
#define ZUV_CORE_QOS_PROVIDER_IMPL_HPP

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dds/domain/qos/domain_participant_qos.hpp"
#include "dds/pub/qos/data_writer_qos.hpp"
#include "dds/pub/qos/publisher_qos.hpp"
#include "dds/sub/qos/data_reader_qos.hpp"
#include "dds/sub/qos/subscriber_qos.hpp"
#include "dds/topic/qos/topic_qos.hpp"
#include "dds_c/dds_c_cxx_support.h"
#include "zuv/core/default_qos_provider.hpp"
#include "zuv/core/optional_value.hpp"
#include "zuv/core/qos_provider_params.hpp"
#include "zuv/core/xtypes/dynamic_type.hpp"

struct ZUVOsapiSemaphore;

namespace dds::domain {
template <typename DELEGATE>
class TDomainParticipant;
}
namespace zuv::domain {
class DomainParticipantImpl;
class DomainParticipantConfigParams;
}  // namespace zuv::domain

namespace zuv {
namespace core {

// Passed as a default library or profile name: none.
extern const std::string USE_DDS_DEFAULT_QOS_PROFILE;

namespace detail {

// A provider's lock: its own core mutex, or, without one, the participant
// factory's lock.
class QosProviderMutex {
public:
    explicit QosProviderMutex(ZUVOsapiSemaphore *semaphore = nullptr) : semaphore_(semaphore) {}
    QosProviderMutex(const QosProviderMutex &) = delete;
    QosProviderMutex &operator=(const QosProviderMutex &) = delete;
    ~QosProviderMutex();

    // Error "Failed to lock QosProvider" / "Failed to unlock QosProvider"
    // (or the factory's return code with those texts).
    void take();
    void give();

private:
    ZUVOsapiSemaphore *semaphore_;
};

// The C provider and the lock a provider uses.
class QosProviderResourceManager {
public:
    // The default kind wraps the factory's provider and lock; the other
    // creates both.
    explicit QosProviderResourceManager(bool is_default);
    QosProviderResourceManager(const QosProviderResourceManager &) = delete;
    QosProviderResourceManager &operator=(const QosProviderResourceManager &) = delete;
    ~QosProviderResourceManager();

    // AlreadyClosedError "DomainParticipantFactory has been finalized"
    // once the default provider forgot the factory's provider.
    DDS_QosProvider *get() const;
    // The default provider forgets the factory's provider; an ordinary
    // one keeps its own.
    void finalize_provider();
    QosProviderMutex &lock() { return lock_; }
    bool is_default() const { return default_; }

private:
    DDS_QosProvider *provider_;
    QosProviderMutex lock_;
    bool default_;
};

}  // namespace detail

class QosProviderImpl {
public:
    // An ordinary provider loading what the parameters say.
    explicit QosProviderImpl(const QosProviderParams &params);
    // With is_default, the provider of the participant factory.
    QosProviderImpl(const QosProviderParams &params, bool is_default);
    // An ordinary provider loading the URIs of a list separated by ";",
    // in order, after the implicit sources.
    explicit QosProviderImpl(const std::string &uri);
    explicit QosProviderImpl(const char *uri);
    // As above, then the profile named "library::profile" becomes the
    // default (InvalidArgumentError for a profile without its library; an
    // empty name clears the default library and profile).
    QosProviderImpl(const std::string &uri, const std::string &profile);
    QosProviderImpl(const QosProviderImpl &) = delete;
    QosProviderImpl &operator=(const QosProviderImpl &) = delete;
    ~QosProviderImpl() = default;

    // The default provider, created on first use; every holder keeps it
    // valid, even after reset_default() or the factory's finalization.
    static std::shared_ptr<QosProviderImpl> Default();
    // A fresh default provider with empty parameters and no default
    // library or profile.
    static void reset_default();
    static QosProviderParams default_provider_params();
    static void default_provider_params(const QosProviderParams &params);

    QosProviderParams provider_params();
    // Sets the sources and reloads them (and, for the default provider,
    // the factory's profiles).
    void provider_params(const QosProviderParams &params);

    optional_value<std::string> default_library();
    void default_library(const std::string &library_name);
    optional_value<std::string> default_profile();
    optional_value<std::string> default_profile_library();
    // "library::profile", or a profile of the default library.
    void default_profile(const std::string &profile_name);

    // Without a name: the default profile's values when there is one,
    // else the entity kind's default (the participant: the factory's
    // default).  A name is "library::profile", a profile of the default
    // library or empty (the default profile).
    dds::domain::qos::DomainParticipantQos participant_qos();
    dds::domain::qos::DomainParticipantQos participant_qos(const std::string &profile);
    dds::topic::qos::TopicQos topic_qos();
    dds::topic::qos::TopicQos topic_qos(const std::string &profile);
    dds::topic::qos::TopicQos topic_qos_w_topic_name(const std::string &profile, const std::string &topic_name);
    // The default profile filtered for the topic.
    dds::topic::qos::TopicQos topic_qos_w_topic_name(const std::string &topic_name);
    dds::pub::qos::PublisherQos publisher_qos();
    dds::pub::qos::PublisherQos publisher_qos(const std::string &profile);
    dds::sub::qos::SubscriberQos subscriber_qos();
    dds::sub::qos::SubscriberQos subscriber_qos(const std::string &profile);
    dds::pub::qos::DataWriterQos datawriter_qos();
    dds::pub::qos::DataWriterQos datawriter_qos(const std::string &profile);
    dds::pub::qos::DataWriterQos datawriter_qos_w_topic_name(const std::string &profile, const std::string &topic_name);
    dds::pub::qos::DataWriterQos datawriter_qos_w_topic_name(const std::string &topic_name);
    dds::sub::qos::DataReaderQos datareader_qos();
    dds::sub::qos::DataReaderQos datareader_qos(const std::string &profile);
    dds::sub::qos::DataReaderQos datareader_qos_w_topic_name(const std::string &profile, const std::string &topic_name);
    dds::sub::qos::DataReaderQos datareader_qos_w_topic_name(const std::string &topic_name);

    std::vector<std::string> qos_profile_libraries();
    std::vector<std::string> qos_profiles(const std::string &library_name);
    std::vector<std::string> type_libraries();

    // A type of the provider's XML types, viewed in place: the provider
    // keeps owning it until its profiles are unloaded or reloaded.
    // Error when the library holds no such type.
    const xtypes::DynamicTypeImpl &type(const std::string &library_name, const std::string &type_name);
    // The type searched in the first type library; Error "no
    // <type_library> or <types> in file" when there is none.
    const xtypes::DynamicTypeImpl &type(const std::string &type_name);

    bool profiles_loaded();
    // The default provider forgets the factory's provider: every later
    // operation raises AlreadyClosedError.
    void reset_provider();
    void load_profiles();
    void reload_profiles();
    // Drops the parsed documents; the next lookup loads them again.
    void unload_profiles();

    // Library and profile parts of "library::profile" (split at the first
    // "::"); a name without "::" is a profile of no library.
    static std::pair<std::string, std::string> split_profile_name(const std::string &profile_name);

    // A participant of the XML participant configuration named
    // "library::participant" in this provider's documents, built with its
    // C++ object and owned by it: it goes with its last reference.  Its
    // listener is empty whatever the configuration names.  The first call
    // in a participant factory installs this library's creation hooks.
    // Error "Failed to create DomainParticipant" when none is created.
    dds::domain::TDomainParticipant<zuv::domain::DomainParticipantImpl> create_participant_from_config(
        const std::string &configuration_name, const zuv::domain::DomainParticipantConfigParams &params);

private:
    void init(const std::string &uri, const QosProviderParams &params);
    template <typename Qos, typename Lookup>
    Qos lookup_with_topic(const std::string &profile, const std::string &topic_name, Lookup c_lookup,
                          const char *phrase);
    template <typename Qos, typename Lookup>
    Qos lookup(const std::string &profile, Lookup c_lookup, const char *phrase);
    template <typename Qos, typename Lookup>
    Qos lookup_default(Lookup lookup_profile);
    template <typename Names>
    std::vector<std::string> names(Names c_names, const char *phrase);

    detail::QosProviderResourceManager resources_;
};

// The default provider's parameters, as QosProviderImpl's statics.
QosProviderParams default_qos_provider_params();
void default_qos_provider_params(const QosProviderParams &params);

}  // namespace core
}  // namespace zuv

#endif
