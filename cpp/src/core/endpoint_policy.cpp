// The endpoint extension policies' operations beyond plain members: lists
// of settings records, locator addresses, names released by their own C
// operations, and the property and tag lookups.
#include "zuv/core/policy/endpoint_policy.hpp"

#include <algorithm>
#include <new>

#include "core/record_sequences.hpp"
#include "dds/core/exception.hpp"
#include "zuv/core/detail/exception_helpers.hpp"

namespace zuv::core {

// Moves lists, strings and named entries between standard C++ types and the C policy records held
// in native_. Lists of records go through the QOLV_RECORDS_OF and QOLV_ASSIGN_RECORDS macros,
// where a getter and its setter must name the same C sequence type and field. Constructors fill
// their record inside the callback given to set_up, reusing the setters. Properties and tags are
// found, added and removed by C helper functions, whose null results and return codes become
// exceptions, empty optionals or bools here. Setters return the object so that calls can be
// chained.
ChannelSettings::ChannelSettings(const std::vector<TransportMulticastSettings> &multicast_settings,
                                 const std::string &filter_expression, int32_t priority) {
    set_up([&](DDS_ChannelSettings_t &n) {
        this->multicast_settings(multicast_settings);
        native_conversions::to_native(n.filter_expression, filter_expression);
        n.priority = priority;
    });
}

// The vector is returned by value, so adding or removing elements reaches the record only when it
// is passed back to the setter.
std::vector<TransportMulticastSettings> ChannelSettings::multicast_settings() const {
    return QOLV_RECORDS_OF(TransportMulticastSettings, DDS_TransportMulticastSettingsSeq, native_.multicast_settings);
}

ChannelSettings &ChannelSettings::multicast_settings(const std::vector<TransportMulticastSettings> &settings) {
    QOLV_ASSIGN_RECORDS(TransportMulticastSettings, DDS_TransportMulticastSettingsSeq, native_.multicast_settings,
                        settings);
    return *this;
}

Locator &Locator::address(const std::vector<uint8_t> &octets) {
    // std::copy writes as many octets as the vector holds, so the length is checked first; a
    // vector of exactly DDS_LOCATOR_ADDRESS_LENGTH_MAX octets is accepted.
    if (octets.size() > DDS_LOCATOR_ADDRESS_LENGTH_MAX) throw dds::core::InvalidArgumentError("address too long");
    std::copy(octets.begin(), octets.end(), native_.address);
    return *this;
}

LocatorFilterElement::LocatorFilterElement(const std::string &filter_expression, const std::vector<Locator> &locators) {
    set_up([&](DDS_LocatorFilter_t &n) {
        native_conversions::to_native(n.filter_expression, filter_expression);
        this->locators(locators);
    });
}

std::vector<Locator> LocatorFilterElement::locators() const {
    return QOLV_RECORDS_OF(Locator, DDS_LocatorSeq, native_.locators);
}

LocatorFilterElement &LocatorFilterElement::locators(const std::vector<Locator> &locators) {
    QOLV_ASSIGN_RECORDS(Locator, DDS_LocatorSeq, native_.locators, locators);
    return *this;
}

}  // namespace zuv::core

namespace zuv::core::policy {

namespace {

// What a C remove reports: true when an entry went, false when there was
// none; any other code throws with the phrase.
bool entryRemoved(DDS_ReturnCode_t code, const char *phrase) {
    if (code == DDS_RETCODE_OK || code == DDS_RETCODE_NO_DATA) return true;
    // Handled here because throw_return_code_ex would turn the same code into
    // PreconditionNotMetError, while an absent name is an ordinary answer for the remove methods.
    if (code == DDS_RETCODE_PRECONDITION_NOT_MET) return false;
    // Each path through throw_return_code_ex throws, so this bool function cannot run off its end
    // without a value.
    zuv::core::detail::throw_return_code_ex(code, phrase);
}

// Shared by the set methods of properties and tags: OK and NO_DATA count as success, and other
// codes leave as the exception that throw_return_code_ex picks.
void checkAsserted(DDS_ReturnCode_t code, const char *phrase) {
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) zuv::core::detail::throw_return_code_ex(code, phrase);
}

}  // namespace

PublishMode &PublishMode::flow_controller_name(const std::string &name) {
    // The copy is made before the old name is released, so a failed allocation throws with the
    // policy still holding its former name.
    char *copy = DDS_String_dup(name.c_str());
    if (copy == nullptr) throw std::bad_alloc();
    DDS_PublishModeQosPolicy_free_name(&native_);
    native_.flow_controller_name = copy;
    return *this;
}

Availability::Availability(bool enable_required_subscriptions,
                           const dds::core::Duration &max_data_availability_waiting_time,
                           const dds::core::Duration &max_endpoint_availability_waiting_time,
                           const std::vector<EndpointGroup> &required_matched_endpoint_groups) {
    set_up([&](DDS_AvailabilityQosPolicy &) {
        // The setters work on the object itself, which is why the callback leaves its parameter
        // unnamed; this-> is needed because the constructor's parameters hide the setters of the
        // same names.
        this->enable_required_subscriptions(enable_required_subscriptions)
            .max_data_availability_waiting_time(max_data_availability_waiting_time)
            .max_endpoint_availability_waiting_time(max_endpoint_availability_waiting_time)
            .required_matched_endpoint_groups(required_matched_endpoint_groups);
    });
}

std::vector<EndpointGroup> Availability::required_matched_endpoint_groups() const {
    return QOLV_RECORDS_OF(EndpointGroup, DDS_EndpointGroupSeq, native_.required_matched_endpoint_groups);
}

Availability &Availability::required_matched_endpoint_groups(const std::vector<EndpointGroup> &groups) {
    QOLV_ASSIGN_RECORDS(EndpointGroup, DDS_EndpointGroupSeq, native_.required_matched_endpoint_groups, groups);
    return *this;
}

std::vector<TransportUnicastSettings> TransportUnicast::settings() const {
    return QOLV_RECORDS_OF(TransportUnicastSettings, DDS_TransportUnicastSettingsSeq, native_.value);
}

TransportUnicast &TransportUnicast::settings(const std::vector<TransportUnicastSettings> &settings) {
    QOLV_ASSIGN_RECORDS(TransportUnicastSettings, DDS_TransportUnicastSettingsSeq, native_.value, settings);
    return *this;
}

std::vector<TransportMulticastSettings> TransportMulticast::settings() const {
    return QOLV_RECORDS_OF(TransportMulticastSettings, DDS_TransportMulticastSettingsSeq, native_.value);
}

TransportMulticast &TransportMulticast::settings(const std::vector<TransportMulticastSettings> &settings) {
    QOLV_ASSIGN_RECORDS(TransportMulticastSettings, DDS_TransportMulticastSettingsSeq, native_.value, settings);
    return *this;
}

std::vector<ChannelSettings> MultiChannel::channels() const {
    return QOLV_RECORDS_OF(ChannelSettings, DDS_ChannelSettingsSeq, native_.channels);
}

// Each ChannelSettings carries a multicast list of its own, so this assigns a sequence of records
// that themselves hold sequences.
MultiChannel &MultiChannel::channels(const std::vector<ChannelSettings> &channels) {
    QOLV_ASSIGN_RECORDS(ChannelSettings, DDS_ChannelSettingsSeq, native_.channels, channels);
    return *this;
}

MultiChannel &MultiChannel::filter_name(const std::string &name) {
    DDS_ContentFilter_free_filter_name(&native_.filter_name);
    native_.filter_name = DDS_String_dup(name.c_str());
    if (native_.filter_name == nullptr) throw std::bad_alloc();
    return *this;
}

std::vector<LocatorFilterElement> LocatorFilter::locator_filters() const {
    return QOLV_RECORDS_OF(LocatorFilterElement, DDS_LocatorFilterSeq, native_.locator_filters);
}

LocatorFilter &LocatorFilter::locator_filters(const std::vector<LocatorFilterElement> &filters) {
    QOLV_ASSIGN_RECORDS(LocatorFilterElement, DDS_LocatorFilterSeq, native_.locator_filters, filters);
    return *this;
}

// ---- Property -------------------------------------------------------------------------

std::string Property::get(const std::string &name) const {
    const DDS_Property_t *entry = DDS_PropertyQosPolicyHelper_lookup_property(&native_, name.c_str());
    // A missing name is an error here, while try_get answers the same lookup with an empty
    // optional.
    if (entry == nullptr) throw dds::core::PreconditionNotMetError("property does not exist");
    // string_of copies the text and gives an empty string for a null value, so the result does not
    // depend on how long the entry lives.
    return zuv::core::detail::string_of(entry->value);
}

optional_value<std::string> Property::try_get(const std::string &name) const {
    const DDS_Property_t *entry = DDS_PropertyQosPolicyHelper_lookup_property(&native_, name.c_str());
    if (entry == nullptr) return optional_value<std::string>();
    // The optional is set even when the value is empty text, so callers can tell an empty property
    // from a missing one.
    return optional_value<std::string>(zuv::core::detail::string_of(entry->value));
}

std::map<std::string, std::string> Property::get_all() const {
    std::map<std::string, std::string> entries;
    const DDS_Long count = DDS_PropertySeq_get_length(&native_.value);
    for (DDS_Long i = 0; i < count; ++i) {
        const DDS_Property_t *entry = DDS_PropertySeq_get_reference(&native_.value, i);
        // Assigning through [] lets the last entry win if a name occurs twice, and the map orders
        // entries by name rather than by their position in the sequence.
        entries[zuv::core::detail::string_of(entry->name)] = zuv::core::detail::string_of(entry->value);
    }
    return entries;
}

Property &Property::set(const Entry &entry, bool propagate) {
    // Name and value travel as C strings, so text after an embedded zero character is not passed
    // on.
    checkAsserted(DDS_PropertyQosPolicyHelper_assert_property(&native_, entry.first.c_str(), entry.second.c_str(),
                                                              propagate ? 1 : 0),
                  "failed to assert property");
    return *this;
}

bool Property::remove(const std::string &name) {
    return entryRemoved(DDS_PropertyQosPolicyHelper_remove_property(&native_, name.c_str()),
                        "failed to remove property");
}

uint32_t Property::size() const {
    const DDS_Long count = DDS_PropertyQosPolicyHelper_get_number_of_properties(&native_);
    // Guards the cast: a count of -1 would otherwise become 4294967295.
    return count > 0 ? static_cast<uint32_t>(count) : 0u;
}

bool Property::propagate(const std::string &name) const {
    const DDS_Property_t *entry = DDS_PropertyQosPolicyHelper_lookup_property(&native_, name.c_str());
    if (entry == nullptr) throw dds::core::PreconditionNotMetError("property does not exist");
    // Only 1 reads as true, matching the number that set hands over for a propagated property.
    return entry->propagate == 1;
}

// ---- Data tags ----------------------------------------------------------------------------

std::string DataTagImpl::get(const std::string &name) const {
    const DDS_Tag *tag = DDS_DataTagQosPolicyHelper_lookup_tag(&native_, name.c_str());
    // Same contract as Property::get: a missing tag throws, and try_get is the call for names that
    // may be absent.
    if (tag == nullptr) throw dds::core::PreconditionNotMetError("tag does not exist");
    return zuv::core::detail::string_of(tag->value);
}

optional_value<std::string> DataTagImpl::try_get(const std::string &name) const {
    const DDS_Tag *tag = DDS_DataTagQosPolicyHelper_lookup_tag(&native_, name.c_str());
    if (tag == nullptr) return optional_value<std::string>();
    return optional_value<std::string>(zuv::core::detail::string_of(tag->value));
}

std::map<std::string, std::string> DataTagImpl::get_all() const {
    std::map<std::string, std::string> tags;
    const DDS_Long count = DDS_TagSeq_get_length(&native_.tags);
    for (DDS_Long i = 0; i < count; ++i) {
        const DDS_Tag *tag = DDS_TagSeq_get_reference(&native_.tags, i);
        // Names and values are copied out, so the returned map stays valid after the policy
        // changes or is destroyed.
        tags[zuv::core::detail::string_of(tag->name)] = zuv::core::detail::string_of(tag->value);
    }
    return tags;
}

DataTagImpl &DataTagImpl::set(const Entry &entry) {
    checkAsserted(DDS_DataTagQosPolicyHelper_assert_tag(&native_, entry.first.c_str(), entry.second.c_str()),
                  "failed to assert tag");
    return *this;
}

bool DataTagImpl::remove(const std::string &name) {
    return entryRemoved(DDS_DataTagQosPolicyHelper_remove_tag(&native_, name.c_str()), "failed to remove tag");
}

uint32_t DataTagImpl::size() const {
    const DDS_Long count = DDS_DataTagQosPolicyHelper_get_number_of_tags(&native_);
    // A zero or negative count gives 0, so a caller never sees a wrapped value.
    return count > 0 ? static_cast<uint32_t>(count) : 0u;
}

}  // namespace zuv::core::policy
