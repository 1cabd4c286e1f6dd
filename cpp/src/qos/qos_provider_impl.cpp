// The QoS provider around a C provider: its lock, construction from URIs
// and parameters, the lookups by profile and topic name, the library and
// profile lists, and loading.
#include "zuv/core/qos_provider_impl.hpp"

#include <new>

#include "dds/core/exception.hpp"
#include "dds/domain/domain_participant.hpp"
#include "dds_c/dds_c_domain_profiles.h"
#include "qolvcore/osapi_thread.h"
#include "zuv/domain/domain_participant_config_params.hpp"
#include "zuv/domain/factory_plugin_support.hpp"
#include "zuv/core/detail/exception_helpers.hpp"

namespace zuv::core {

const std::string USE_DDS_DEFAULT_QOS_PROFILE;

namespace {

// NO_DATA counts as success throughout this provider, so a C call that reports it does not throw
// and its output is used as it stands.
bool succeeded(DDS_ReturnCode_t code) { return code == DDS_RETCODE_OK || code == DDS_RETCODE_NO_DATA; }

void checkCode(DDS_ReturnCode_t code, const char *phrase) {
    if (!succeeded(code)) detail::throw_return_code_ex(code, phrase);
}

// An empty part of a name goes to the C provider as null: its default.
const char *nullWhenEmpty(const std::string &text) { return text.empty() ? nullptr : text.c_str(); }

// Null becomes an unset optional, since building a std::string from a null pointer is undefined.
// An empty but present text stays a set value.
optional_value<std::string> optionalText(const char *text) {
    if (text == nullptr) return optional_value<std::string>();
    return optional_value<std::string>(std::string(text));
}

// Holds a provider's lock for a scope.
class ProviderLock {
public:
    // If take() throws, the object was never constructed and its destructor does not run, so a
    // lock that was not obtained is never given back.
    explicit ProviderLock(detail::QosProviderMutex &lock) : lock_(lock) { lock_.take(); }
    ProviderLock(const ProviderLock &) = delete;
    ProviderLock &operator=(const ProviderLock &) = delete;
    ~ProviderLock() {
        // give() can throw, and an exception leaving a destructor would end the process, so the
        // failure is contained here.
        detail::call_without_throwing("QosProviderImpl", [this] { lock_.give(); });
    }

private:
    detail::QosProviderMutex &lock_;
};

// A string sequence finalized on every exit.
class StringSeqHolder {
public:
    // Initialized before any C call can fill it, so that finalizing is valid even when that call
    // fails.
    StringSeqHolder() { DDS_StringSeq_initialize(&seq); }
    StringSeqHolder(const StringSeqHolder &) = delete;
    StringSeqHolder &operator=(const StringSeqHolder &) = delete;
    ~StringSeqHolder() { DDS_StringSeq_finalize(&seq); }
    DDS_StringSeq seq;
};

}  // namespace

// ---- Lock and resources -------------------------------------------------------------

namespace detail {

QosProviderMutex::~QosProviderMutex() {
    if (semaphore_ != nullptr) ZUVOsapiSemaphore_delete(semaphore_);
}

// An ordinary provider has its own semaphore. The default one has none and uses the participant
// factory's lock, because its C provider belongs to the factory and is shared with it.
void QosProviderMutex::take() {
    if (semaphore_ != nullptr) {
        if (ZUVOsapiSemaphore_take(semaphore_, nullptr) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
            throw dds::core::Error("Failed to lock QosProvider");
        }
        return;
    }
    checkCode(DDS_DomainParticipantFactory_lockI(DDS_DomainParticipantFactory_get_instance()),
              "Failed to lock QosProvider");
}

// Must choose the same branch as take(); semaphore_ therefore may not change while the lock is
// held.
void QosProviderMutex::give() {
    if (semaphore_ != nullptr) {
        if (ZUVOsapiSemaphore_give(semaphore_) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
            throw dds::core::Error("Failed to unlock QosProvider");
        }
        return;
    }
    checkCode(DDS_DomainParticipantFactory_unlockI(DDS_DomainParticipantFactory_get_instance()),
              "Failed to unlock QosProvider");
}

namespace {

// The own lock of an ordinary provider.
ZUVOsapiSemaphore *newProviderSemaphore() {
    ZUVOsapiSemaphore *semaphore = ZUVOsapiSemaphore_new(ZUV_OSAPI_SEMAPHORE_KIND_MUTEX, nullptr);
    if (semaphore == nullptr) throw_create_entity_ex("QosProvider semaphore");
    return semaphore;
}

}  // namespace

// Sets up one of two ownership models. The default manager borrows the factory's C provider and
// its lock; any other creates a C provider and a semaphore and owns both. Every later difference
// between the two follows from default_.
QosProviderResourceManager::QosProviderResourceManager(bool is_default)
    : provider_(nullptr), lock_(is_default ? nullptr : newProviderSemaphore()), default_(is_default) {
    if (default_) {
        provider_ = DDS_DomainParticipantFactory_get_qos_providerI(DDS_DomainParticipantFactory_get_instance());
        if (provider_ == nullptr) throw_create_entity_ex("QosProvider");
        return;
    }
    DDS_ProfileQosPolicy empty;
    DDS_ProfileQosPolicy_initialize(&empty);
    provider_ = DDS_QosProvider_new(&empty);
    // Finalized before the null check, so the temporary policy is released on the throwing path
    // too.
    DDS_ProfileQosPolicy_finalize(&empty);
    // On failure the lock's destructor deletes its semaphore.
    if (provider_ == nullptr) throw_create_entity_ex("QosProvider");
}

QosProviderResourceManager::~QosProviderResourceManager() {
    // A borrowed provider is left to the factory; deleting it here would take it away from its
    // owner.
    if (!default_ && provider_ != nullptr) DDS_QosProvider_delete(provider_);
    provider_ = nullptr;
}

// For a default provider the pointer becomes null after finalize_provider(). An owned provider is
// never null here, since the constructor throws if it cannot create one.
DDS_QosProvider *QosProviderResourceManager::get() const {
    if (provider_ == nullptr) throw dds::core::AlreadyClosedError("DomainParticipantFactory has been finalized");
    return provider_;
}

// Has no effect on an owned provider, which stays usable until its manager is destroyed.
void QosProviderResourceManager::finalize_provider() {
    if (default_) provider_ = nullptr;
}

}  // namespace detail

// ---- Construction --------------------------------------------------------------------

QosProviderImpl::QosProviderImpl(const QosProviderParams &params) : resources_(false) { init("", params); }

// Used by DefaultQosProvider with is_default true; init then applies the params to the factory's
// own C provider and reloads its profiles.
QosProviderImpl::QosProviderImpl(const QosProviderParams &params, bool is_default) : resources_(is_default) {
    init("", params);
}

QosProviderImpl::QosProviderImpl(const std::string &uri) : resources_(false) { init(uri, QosProviderParams()); }

// A null pointer is treated as an empty URI, for which init skips the parsing.
QosProviderImpl::QosProviderImpl(const char *uri) : QosProviderImpl(std::string(uri != nullptr ? uri : "")) {}

// Profiles are loaded first, and only then is the profile name checked. "Lib::Prof" sets library
// "Lib" and profile "Prof". "Prof" alone and "::Prof" both have an empty library and a non-empty
// profile, so they throw. An empty string passes and clears the defaults.
QosProviderImpl::QosProviderImpl(const std::string &uri, const std::string &profile) : resources_(false) {
    init(uri, QosProviderParams());
    const auto [library, profile_name] = split_profile_name(profile);
    if (library.empty() && !profile_name.empty()) {
        throw dds::core::InvalidArgumentError(
            "You must supply the library and profile names in the form my_library::my_profile or the empty string to "
            "clear any profile marked as default");
    }
    default_library(library);
    // Gets the full name, not profile_name: default_profile() splits it again and needs the
    // library part.
    default_profile(profile);
}

void QosProviderImpl::init(const std::string &uri, const QosProviderParams &params) {
    // Works on a copy, so the caller's parameters keep their own url_profile. A text such as
    // "a.xml;b.xml" is split at the semicolon into two entries.
    QosProviderParams local(params);
    if (!uri.empty()) {
        checkCode(DDS_StringSeq_from_delimited_string(&local.native().url_profile, uri.c_str(), ';'), "parse uri");
    }
    // Ends in provider_params(), which also reloads, so each constructor loads profiles before it
    // returns and can throw if that fails.
    provider_params(local);
}

// ---- Parameters and loading ------------------------------------------------------------

QosProviderParams QosProviderImpl::provider_params() {
    ProviderLock locked(resources_.lock());
    QosProviderParams params;
    checkCode(DDS_QosProvider_get_profile_qos(resources_.get(), &params.native()), "get profile qos");
    return params;
}

// Setting the parameters alone would leave the profiles from the old ones in place, so a reload
// always follows. The inner scope gives the lock back first, because reload_profiles() takes it
// itself.
void QosProviderImpl::provider_params(const QosProviderParams &params) {
    {
        ProviderLock locked(resources_.lock());
        checkCode(DDS_QosProvider_set_profile_qos(resources_.get(), &params.native()), "set profile qos");
    }
    reload_profiles();
}

bool QosProviderImpl::profiles_loaded() { return DDS_QosProvider_are_profiles_loaded(resources_.get()) != 0; }

// Called when the factory is finalized. It takes the lock so that no lookup is in the middle of
// using the pointer; later calls reach get() and throw AlreadyClosedError.
void QosProviderImpl::reset_provider() {
    ProviderLock locked(resources_.lock());
    resources_.finalize_provider();
}

// Check and load happen under one lock, so two threads cannot both find the profiles missing and
// load them twice. Already loaded profiles are left alone; use reload_profiles() to read them
// again.
void QosProviderImpl::load_profiles() {
    ProviderLock locked(resources_.lock());
    DDS_QosProvider *provider = resources_.get();
    if (!DDS_QosProvider_are_profiles_loaded(provider)) {
        checkCode(DDS_QosProvider_load_profilesI(provider, 0), "load profiles");
    }
}

void QosProviderImpl::reload_profiles() {
    {
        ProviderLock locked(resources_.lock());
        checkCode(DDS_QosProvider_load_profilesI(resources_.get(), 1), "reload profiles");
    }
    // The factory must follow when its own provider was reloaded. The default provider's lock is
    // the factory's lock, so it is given back before the factory is called.
    if (resources_.is_default()) {
        checkCode(DDS_DomainParticipantFactory_reload_profiles(DDS_DomainParticipantFactory_get_instance()),
                  "reload participant factory profiles");
    }
}

void QosProviderImpl::unload_profiles() {
    ProviderLock locked(resources_.lock());
    checkCode(DDS_QosProvider_finalize_profilesI(resources_.get()), "unload profiles");
}

// ---- Default library and profile ----------------------------------------------------------

optional_value<std::string> QosProviderImpl::default_library() {
    ProviderLock locked(resources_.lock());
    return optionalText(DDS_QosProvider_get_default_library(resources_.get()));
}

void QosProviderImpl::default_library(const std::string &library_name) {
    ProviderLock locked(resources_.lock());
    checkCode(DDS_QosProvider_set_default_library(resources_.get(), nullWhenEmpty(library_name)), "default library");
}

optional_value<std::string> QosProviderImpl::default_profile() {
    ProviderLock locked(resources_.lock());
    return optionalText(DDS_QosProvider_get_default_profile(resources_.get()));
}

optional_value<std::string> QosProviderImpl::default_profile_library() {
    ProviderLock locked(resources_.lock());
    return optionalText(DDS_QosProvider_get_default_profile_library(resources_.get()));
}

// Both parts are set in one C call: "Lib::Prof" passes "Lib" and "Prof", while "Prof" passes a
// null library.
void QosProviderImpl::default_profile(const std::string &profile_name) {
    const auto [library, profile] = split_profile_name(profile_name);
    ProviderLock locked(resources_.lock());
    checkCode(DDS_QosProvider_set_default_profile(resources_.get(), nullWhenEmpty(library), nullWhenEmpty(profile)),
              "set default profile");
}

// ---- Lookups ------------------------------------------------------------------------------

std::pair<std::string, std::string> QosProviderImpl::split_profile_name(const std::string &profile_name) {
    // Splits at the first separator only, so "A::B::C" gives "A" and "B::C". Without a separator
    // the whole text is the profile and the library is empty.
    const std::string::size_type separator = profile_name.find("::");
    if (separator == std::string::npos) return {std::string(), profile_name};
    return {profile_name.substr(0, separator), profile_name.substr(separator + 2)};
}

// The result is built before the lock is taken. A participant QoS takes
// DefaultQosProvider::mutex() while it is constructed, and DefaultQosProvider::params() takes that
// mutex before the provider lock; building under the lock would reverse this order. The C lookup
// then writes into the result, and on failure the exception discards it.
template <typename Qos, typename Lookup>
Qos QosProviderImpl::lookup_with_topic(const std::string &profile, const std::string &topic_name, Lookup c_lookup,
                                       const char *phrase) {
    Qos result;
    const auto [library, profile_part] = split_profile_name(profile);
    ProviderLock locked(resources_.lock());
    checkCode(c_lookup(resources_.get(), &result.delegate().native(), nullWhenEmpty(library),
                       nullWhenEmpty(profile_part), nullWhenEmpty(topic_name)),
              phrase);
    return result;
}

// The same steps for kinds whose C lookup has no topic name, participants, publishers and
// subscribers; here too the result comes before the lock.
template <typename Qos, typename Lookup>
Qos QosProviderImpl::lookup(const std::string &profile, Lookup c_lookup, const char *phrase) {
    Qos result;
    const auto [library, profile_part] = split_profile_name(profile);
    ProviderLock locked(resources_.lock());
    checkCode(
        c_lookup(resources_.get(), &result.delegate().native(), nullWhenEmpty(library), nullWhenEmpty(profile_part)),
        phrase);
    return result;
}

// The default profile, unfiltered, when a default profile and its library
// are set; else the kind's default.
template <typename Qos, typename Lookup>
Qos QosProviderImpl::lookup_default(Lookup lookup_profile) {
    Qos result;
    // Each of these calls takes and releases the lock for itself, so none is held when
    // lookup_profile takes it again. If either value is unset, the result keeps the defaults of
    // its constructor.
    if (default_profile().is_set() && default_profile_library().is_set()) result = lookup_profile();
    return result;
}

// The callback names no profile, so both parts reach the C provider as null and its default
// profile applies.
dds::domain::qos::DomainParticipantQos QosProviderImpl::participant_qos() {
    return lookup_default<dds::domain::qos::DomainParticipantQos>([this] { return participant_qos(""); });
}

dds::domain::qos::DomainParticipantQos QosProviderImpl::participant_qos(const std::string &profile) {
    return lookup<dds::domain::qos::DomainParticipantQos>(profile, DDS_QosProvider_get_participant_qos_from_profile,
                                                          "get participant qos from profile");
}

dds::topic::qos::TopicQos QosProviderImpl::topic_qos() {
    return lookup_default<dds::topic::qos::TopicQos>([this] { return topic_qos_w_topic_name("", ""); });
}

dds::topic::qos::TopicQos QosProviderImpl::topic_qos(const std::string &profile) {
    return topic_qos_w_topic_name(profile, "");
}

dds::topic::qos::TopicQos QosProviderImpl::topic_qos_w_topic_name(const std::string &profile,
                                                                  const std::string &topic_name) {
    return lookup_with_topic<dds::topic::qos::TopicQos>(profile, topic_name, DDS_QosProvider_get_topic_qos_from_profile,
                                                        "get topic qos from profile");
}

// The single argument is a topic name, not a profile; topic_qos() is the one that takes a profile.
// The writer and reader variants follow the same pattern.
dds::topic::qos::TopicQos QosProviderImpl::topic_qos_w_topic_name(const std::string &topic_name) {
    return topic_qos_w_topic_name("", topic_name);
}

dds::pub::qos::PublisherQos QosProviderImpl::publisher_qos() {
    return lookup_default<dds::pub::qos::PublisherQos>([this] { return publisher_qos(""); });
}

dds::pub::qos::PublisherQos QosProviderImpl::publisher_qos(const std::string &profile) {
    return lookup<dds::pub::qos::PublisherQos>(profile, DDS_QosProvider_get_publisher_qos_from_profile,
                                               "get publisher qos from profile");
}

dds::sub::qos::SubscriberQos QosProviderImpl::subscriber_qos() {
    return lookup_default<dds::sub::qos::SubscriberQos>([this] { return subscriber_qos(""); });
}

dds::sub::qos::SubscriberQos QosProviderImpl::subscriber_qos(const std::string &profile) {
    return lookup<dds::sub::qos::SubscriberQos>(profile, DDS_QosProvider_get_subscriber_qos_from_profile,
                                                "get subscriber qos from profile");
}

dds::pub::qos::DataWriterQos QosProviderImpl::datawriter_qos() {
    return lookup_default<dds::pub::qos::DataWriterQos>([this] { return datawriter_qos_w_topic_name("", ""); });
}

dds::pub::qos::DataWriterQos QosProviderImpl::datawriter_qos(const std::string &profile) {
    return datawriter_qos_w_topic_name(profile, "");
}

dds::pub::qos::DataWriterQos QosProviderImpl::datawriter_qos_w_topic_name(const std::string &profile,
                                                                          const std::string &topic_name) {
    return lookup_with_topic<dds::pub::qos::DataWriterQos>(
        profile, topic_name, DDS_QosProvider_get_datawriter_qos_from_profile, "get datawriter qos from profile");
}

dds::pub::qos::DataWriterQos QosProviderImpl::datawriter_qos_w_topic_name(const std::string &topic_name) {
    return datawriter_qos_w_topic_name("", topic_name);
}

dds::sub::qos::DataReaderQos QosProviderImpl::datareader_qos() {
    return lookup_default<dds::sub::qos::DataReaderQos>([this] { return datareader_qos_w_topic_name("", ""); });
}

dds::sub::qos::DataReaderQos QosProviderImpl::datareader_qos(const std::string &profile) {
    return datareader_qos_w_topic_name(profile, "");
}

dds::sub::qos::DataReaderQos QosProviderImpl::datareader_qos_w_topic_name(const std::string &profile,
                                                                          const std::string &topic_name) {
    return lookup_with_topic<dds::sub::qos::DataReaderQos>(
        profile, topic_name, DDS_QosProvider_get_datareader_qos_from_profile, "get datareader qos from profile");
}

dds::sub::qos::DataReaderQos QosProviderImpl::datareader_qos_w_topic_name(const std::string &topic_name) {
    return datareader_qos_w_topic_name("", topic_name);
}

// ---- Names ------------------------------------------------------------------------------------

template <typename Names>
std::vector<std::string> QosProviderImpl::names(Names c_names, const char *phrase) {
    // Declared outside the locked scope, so the sequence survives until its strings are converted,
    // and is finalized even if the C call or the conversion throws.
    StringSeqHolder holder;
    {
        ProviderLock locked(resources_.lock());
        checkCode(c_names(resources_.get(), &holder.seq), phrase);
    }
    return detail::strings_of(holder.seq);
}

std::vector<std::string> QosProviderImpl::qos_profile_libraries() {
    return names(DDS_QosProvider_get_qos_profile_libraries, "get qos profile libraries");
}

std::vector<std::string> QosProviderImpl::qos_profiles(const std::string &library_name) {
    // The lambda adapts a C call with an extra library argument to the two-argument form names()
    // expects. Capturing by reference is fine because it is used only during this call.
    return names(
        [&library_name](DDS_QosProvider *provider, DDS_StringSeq *seq) {
            return DDS_QosProvider_get_qos_profiles(provider, seq, nullWhenEmpty(library_name));
        },
        "get qos profiles");
}

std::vector<std::string> QosProviderImpl::type_libraries() {
    return names(DDS_QosProvider_get_type_libraries, "get type libraries");
}

// ---- Types ------------------------------------------------------------------------------------

const xtypes::DynamicTypeImpl &QosProviderImpl::type(const std::string &library_name, const std::string &type_name) {
    const DDS_TypeCode *found = nullptr;
    {
        ProviderLock locked(resources_.lock());
        // Both names are passed as they are, without nullWhenEmpty, so an empty library does not
        // select a default as in the QoS lookups.
        found =
            DDS_QosProvider_get_typecode_from_type_library(resources_.get(), library_name.c_str(), type_name.c_str());
    }
    if (found == nullptr) detail::throw_get_entity_ex("get DynamicType from type library");
    return xtypes::DynamicTypeImpl::from_native(*found);
}

// Looks only in the first library listed: with libraries "A" and "B", a type found only in "B"
// needs the overload that takes a library name.
const xtypes::DynamicTypeImpl &QosProviderImpl::type(const std::string &type_name) {
    const std::vector<std::string> libraries = type_libraries();
    if (libraries.empty()) throw dds::core::Error("no <type_library> or <types> in file");
    return type(libraries.front(), type_name);
}

}  // namespace zuv::core

// ---- Participants from XML configuration ------------------------------------------------

namespace zuv::core {

// Creates the native participant under the provider lock, then wraps it with the lock released. A
// null result from the C call and a nil wrapper are both reported by exceptions.
dds::domain::DomainParticipant QosProviderImpl::create_participant_from_config(
    const std::string &configuration_name, const zuv::domain::DomainParticipantConfigParams &params) {
    // Counted as in progress, so that the factory's finalization waits for
    // it instead of the two sides taking the plug-in and provider locks in
    // opposite orders.
    zuv::domain::FactoryPluginSupport::begin_creation();
    // Ends the creation count on every way out, including exceptions. It is declared before the
    // provider lock, so the lock is already released when the count drops.
    struct CreationEnd {
        ~CreationEnd() { zuv::domain::FactoryPluginSupport::end_creation(); }
    } creationEnd;
    DDS_DomainParticipant *created = nullptr;
    {
        ProviderLock locked(resources_.lock());
        created = DDS_DomainParticipantFactory_create_participant_from_config_w_paramsI(
            DDS_DomainParticipantFactory_get_instance(), resources_.get(), configuration_name.c_str(), &params.native());
    }
    if (created == nullptr) detail::throw_create_entity_ex("DomainParticipant");
    dds::domain::DomainParticipant participant =
        detail::create_from_native_entity<dds::domain::DomainParticipant, zuv::domain::DomainParticipantImpl>(created,
                                                                                                              true);
    // Checked before the dereference that follows.
    if (participant.is_nil()) throw dds::core::Error("Failed to create DomainParticipant");
    // The hook's retain is handed over to the references from now on.
    participant->unretain();
    return participant;
}

}  // namespace zuv::core
