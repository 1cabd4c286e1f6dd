// What a participant registers: DynamicData types (whose type supports it
// keeps), core type plug-ins, and C++ content filters.  The participant
// remembers the names of the filters it registered, so only their filter
// data is read back as filter holders; a filter registered through the C
// interface is unregistered without looking at its data.
#include <memory>
#include <new>

#include "dds/core/exception.hpp"
#include "dds/topic/topic_type_support.hpp"
#include "dds_c/dds_c_content_filtered_topic.h"
#include "dds_c/dds_c_cxx_support.h"
#include "qolvcore/osapi.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/core/entity_lock.hpp"
#include "zuv/domain/domain_participant_impl.hpp"
#include "zuv/domain/participant_functions.hpp"
#include "zuv/topic/content_filter.hpp"

namespace zuv::domain {

namespace {

// Registers and removes what a participant knows by name: types and content filters. Type calls go
// to the C participant, and register_type also leaves its DynamicData type support with the
// participant. A filter is tracked twice, in the C participant and in filter_names_, which is read
// and changed under filters_mutex_. Registering a filter retains its holder, and unregistering it
// gives that retain back only if the name was in the set. Return codes go through the check below,
// which takes both OK and NO_DATA as success and throws on the rest.
void checkRegistration(DDS_ReturnCode_t code, const char *phrase) {
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) zuv::core::detail::throw_return_code_ex(code, phrase);
}

// A C string sequence finalized on every exit.
struct RegisteredNames {
    RegisteredNames() { DDS_StringSeq_initialize(&names); }
    // Copying is off because two copies would finalize the same C sequence twice.
    RegisteredNames(const RegisteredNames &) = delete;
    RegisteredNames &operator=(const RegisteredNames &) = delete;
    ~RegisteredNames() { DDS_StringSeq_finalize(&names); }
    DDS_StringSeq names;
};

// The closed check comes before the native pointer is read, so callers get an exception instead of
// passing a closed participant's pointer to the C layer.
DDS_DomainParticipant *openParticipant(const dds::domain::DomainParticipant &participant) {
    participant->assert_not_closed();
    return participant->native_participant();
}

}  // namespace

// ---- Types ------------------------------------------------------------------------------------

void DomainParticipantImpl::unregister_type(const std::string &type_name) {
    assert_not_closed();
    checkRegistration(DDS_DomainParticipant_unregister_type(participant_, type_name.c_str()),
                      "Failed to unregister type");
}

bool DomainParticipantImpl::is_type_registered(const std::string &type_name) const {
    assert_not_closed();
    // Only an answer of exactly 1 counts as registered; any other value reads as false.
    return DDS_DomainParticipant_is_type_registered(participant_, type_name.c_str()) == 1;
}

const zuv::core::xtypes::DynamicTypeImpl &find_type(const dds::domain::DomainParticipant &participant,
                                                    const std::string &type_name) {
    DDS_TypeCode *type = DDS_DomainParticipant_get_typecode(openParticipant(participant), type_name.c_str());
    // An unknown name ends in an exception, so the dereference below never sees null.
    if (type == nullptr) zuv::core::detail::throw_get_entity_ex(type_name.c_str());
    return zuv::core::xtypes::DynamicTypeImpl::from_native(*type);
}

// Builds a DynamicData type support from the type and the serialization settings, registers it
// under the name, then hands it to the participant to keep. The shared pointer carries the C
// delete function, so a failure at any step before the hand-over frees the type support.
void register_type(dds::domain::DomainParticipant &participant, const std::string &type_name,
                   const zuv::core::xtypes::DynamicTypeImpl &type,
                   const zuv::core::xtypes::DynamicDataTypeSerializationProperty &property) {
    DDS_DynamicDataTypeProperty_t typeProperty = DDS_DYNAMIC_DATA_TYPE_PROPERTY_DEFAULT;
    typeProperty.data = DDS_DYNAMIC_DATA_PROPERTY_DEFAULT;
    typeProperty.serialization = property.native();
    std::shared_ptr<DDS_DynamicDataTypeSupport> typeSupport(
        DDS_DynamicDataTypeSupport_new(&type.native(), &typeProperty), DDS_DynamicDataTypeSupport_delete);
    if (!typeSupport) zuv::core::detail::throw_create_entity_ex("DynamicDataTypeSupport");
    // Taken after the type support exists and held to the end, so the registration and the push
    // happen under one hold of the participant's lock. Being declared later, the lock is given
    // back before typeSupport is destroyed.
    zuv::core::EntityLock lock(*participant.delegate());
    checkRegistration(
        DDS_DynamicDataTypeSupport_register_type(typeSupport.get(), openParticipant(participant), type_name.c_str()),
        "Failed to register dynamic type");
    participant->push_dynamic_data_plugin(std::move(typeSupport));
}

// Registers a type support the caller already has. Unlike register_type, it takes no lock and
// pushes nothing to the participant, so the caller stays in charge of the type support's lifetime.
void register_typeI(dds::domain::DomainParticipant &participant, DDS_DynamicDataTypeSupport *type_support,
                    const std::string &type_name) {
    checkRegistration(
        DDS_DynamicDataTypeSupport_register_type(type_support, openParticipant(participant), type_name.c_str()),
        "Failed to register dynamic type");
}

// Creates the plug-in, registers it and destroys it again, all within this call. The plug-in
// belongs to this function throughout: whether registration succeeds, returns an error code or
// throws, destroy runs exactly once.
void register_type_plugin(dds::domain::DomainParticipant &participant, const std::string &type_name,
                          PRESTypePlugin *(*create)(), void (*destroy)(PRESTypePlugin *)) {
    PRESTypePlugin *plugin = create();
    if (plugin == nullptr) zuv::core::detail::throw_create_entity_ex("PRES type plugin");
    DDS_ReturnCode_t code = DDS_RETCODE_ERROR;
    try {
        // openParticipant throws on a closed participant, which is why the call sits inside the
        // try block: the plug-in already exists and has to be destroyed first.
        code = DDS_DomainParticipant_register_type(openParticipant(participant), type_name.c_str(), plugin, nullptr);
    } catch (...) {
        destroy(plugin);
        throw;
    }
    // The code is checked only after the plug-in is destroyed, since the check may throw.
    destroy(plugin);
    checkRegistration(code, "failed to register type in participant");
}

void default_delete_type_plugin_function(PRESTypePlugin *plugin) {
    if (plugin != nullptr) ZUVOsapiHeap_freeStructure(plugin);
}

// ---- Content filters ------------------------------------------------------------------------

bool DomainParticipantImpl::registered_here(const std::string &name, bool erase) {
    // The search and the optional erase share one hold of the mutex, so of two threads erasing the
    // same name only one gets true, and only that one goes on to release the holder.
    std::lock_guard<std::mutex> lock(filters_mutex_);
    const auto found = filter_names_.find(name);
    if (found == filter_names_.end()) return false;
    if (erase) filter_names_.erase(found);
    return true;
}

void DomainParticipantImpl::register_contentfilter(
    const zuv::topic::CustomFilter<zuv::topic::ContentFilterBase> &filter, const std::string &name) {
    // Checked first because the filter is dereferenced below to fill in the record.
    if (!filter.filter()) throw dds::core::InvalidArgumentError("null content filter");
    zuv::topic::FilterHolder holder(filter);
    DDS_ContentFilter record{};
    filter.filter()->native_content_filter(record, holder->filter_data());
    assert_not_closed();
    checkRegistration(DDS_DomainParticipant_register_contentfilter(participant_, name.c_str(), &record),
                      "register contentfilter");
    // The local holder goes away on return, so this extra retain keeps the filter data alive for
    // the C participant. It comes after the registration: if that throws, there is no retain to
    // undo. unregister_contentfilter gives it back.
    holder->retain();
    std::lock_guard<std::mutex> lock(filters_mutex_);
    filter_names_.insert(name);
}

void DomainParticipantImpl::unregister_contentfilter(const std::string &name) {
    assert_not_closed();
    // The data is looked up before the filter is unregistered, because afterwards the name no
    // longer leads to it.
    void *filterData = DDS_DomainParticipant_lookup_contentfilter(participant_, name.c_str());
    if (filterData == nullptr) zuv::core::detail::throw_get_entity_ex("content filter");
    checkRegistration(DDS_DomainParticipant_unregister_contentfilter(participant_, name.c_str()),
                      "unregister contentfilter");
    // Only a filter registered here has a holder behind its data.
    if (!registered_here(name, true)) return;
    // Balances the retain made in register_contentfilter. It comes last, when the C participant no
    // longer has the filter registered under this name.
    zuv::topic::create_filter_holder_from_filter_data(filterData)->unretain();
}

void DomainParticipantImpl::unregister_content_filters() {
    assert_not_closed();
    RegisteredNames registered;
    checkRegistration(DDS_DomainParticipant_get_registered_contentfilters(participant_, &registered.names),
                      "get_registered_contentfilters");
    // The names are copied out first, so the removals below work from a list of their own.
    // Built-in filters are left out and stay registered.
    std::vector<std::string> names;
    for (DDS_Long i = 0; i < DDS_StringSeq_get_length(&registered.names); ++i) {
        const char *name = *DDS_StringSeq_get_reference(&registered.names, i);
        if (name != nullptr && !zuv::topic::is_builtin_filter(name)) names.emplace_back(name);
    }
    // A failure throws out of the loop, leaving the names after it still registered.
    for (const std::string &name : names) unregister_contentfilter(name);
}

}  // namespace zuv::domain

namespace dds::topic {

void topic_type_support<zuv::core::xtypes::DynamicDataImpl>::register_type(dds::domain::DomainParticipant &participant,
                                                                           const std::string &type_name) {
    // Registers nothing itself: a DynamicData type needs a type description that a name alone
    // can't give, so the type must have been registered beforehand.
    if (!participant->is_type_registered(type_name)) {
        throw dds::core::PreconditionNotMetError("DynamicData type '" + type_name +
                                                 "' not registered. Use zuv::domain::register_dynamicdata_type()");
    }
}

}  // namespace dds::topic
