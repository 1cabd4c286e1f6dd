// A participant's default library and profile, and its children's default
// QoS taken from a profile: topics, writers and readers remember the
// profile and read it again for every topic name; publishers and
// subscribers take its QoS at once.  A new participant starts from the
// factory's default profile the same way.
#include <cstring>

#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_string.h"
#include "domain/domain_participant_factory_profiles.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/participant_access.h"
#include "domain/profile_lookup.h"
#include "infrastructure/activity_scope.h"
#include "runtime/log_private.h"
#include "xml/xml_qos.h"
#include "xml/xml_qos_profile.h"

// Keeps a participant's default library and profile names, falling back to the factory's, and
// turns profiles into default QoS for its children. Profiles are searched and read through a
// lookup object that locks the factory. For topics, writers and readers only names go into an
// origin record, whose set flag later makes the default getters read the profile. For publishers
// and subscribers the QoS is found and copied into the participant's default at once. A new
// participant takes the same two routes with the factory's default profile, and a failure there
// clears the origins.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// True means that self is null and the error is logged. Callers test it before they read a field
// of the participant.
bool badSelf(const void *self, const char *method) {
    if (self != nullptr) return false;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
    return true;
}

DDS_DomainParticipantFactory *factoryOf(DDS_DomainParticipant *self) {
    return DDS_DomainParticipant_get_participant_factoryI(&self->entity);
}

// The values go in by position: profile, the profile's library, then the plain default library.
// This order must match qolv::ProfileDefaults. The getters decide whether a name is the
// participant's or the factory's.
qolv::ProfileDefaults defaultsOf(DDS_DomainParticipant *self) {
    return {DDS_DomainParticipant_get_default_profile(self), DDS_DomainParticipant_get_default_profile_library(self),
            DDS_DomainParticipant_get_default_library(self)};
}

// Topics, writers and readers: the kind's origin remembers the names; the
// profile is read when the default is asked for.
DDS_ReturnCode_t rememberProfile(DDS_DomainParticipant *self, DDS_DomainParticipantQosOrigin *origin,
                                 const char *library_name, const char *profile_name, const char *kind,
                                 const char *method) {
    // Must come before the activity scope, which reads self->name.
    if (badSelf(self, method)) return DDS_RETCODE_BAD_PARAMETER;
    qolv::ActivityScope activity;
    activity.entity(self, "DP", self->name);
    activity.activity(DDS_ACTIVITY_SET_DEFAULT_QOS_e, kind);
    qolv::FactoryProfileLookup lookup(factoryOf(self), SUBMODULE, method);
    if (!lookup.locked()) return DDS_RETCODE_ERROR;
    // The lookup gets the addresses of the origin's fields, so names and a flag are recorded here
    // and no QoS is. While the flag is set, getters such as
    // DDS_DomainParticipant_get_default_topic_qos_w_topic_name read the profile instead of the
    // stored QoS; setting a QoS directly clears the flag again.
    return lookup.rememberProfile(library_name, profile_name, defaultsOf(self), &origin->library, &origin->profile,
                                  &origin->set);
}

// Publishers and subscribers: the object's QoS becomes the default now.
template <typename Q, DDS_ReturnCode_t (*Initialize)(Q *), DDS_ReturnCode_t (*Finalize)(Q *)>
DDS_ReturnCode_t applyProfile(DDS_DomainParticipant *self, const char *library_name, const char *profile_name,
                              const char *kind, DDS_ReturnCode_t (*qosOf)(DDS_XMLObject *, Q *, const char *),
                              DDS_ReturnCode_t (*setDefault)(DDS_DomainParticipant *, const Q *), const char *setWhat,
                              const char *method) {
    if (badSelf(self, method)) return DDS_RETCODE_BAD_PARAMETER;
    qolv::ActivityScope activity;
    activity.entity(self, "DP", self->name);
    activity.activity(DDS_ACTIVITY_SET_DEFAULT_QOS_e, kind);
    qolv::FactoryProfileLookup lookup(factoryOf(self), SUBMODULE, method);
    if (!lookup.locked()) return DDS_RETCODE_ERROR;
    // The participant's defaults go along with the caller's names for the search. Finding no
    // object ends the call before the present default is touched.
    DDS_XMLObject *object = lookup.find(library_name, profile_name, defaultsOf(self));
    if (object == nullptr) return DDS_RETCODE_ERROR;
    // The profile's QoS is gathered in a local object first, so the participant's default is
    // replaced only after the profile was read without error.
    qolv::ScopedQos<Q, Initialize, Finalize> qos;
    if (qosOf(object, &qos.value, method) != DDS_RETCODE_OK) return DDS_RETCODE_ERROR;
    // The setter's own code is returned, while the earlier steps report DDS_RETCODE_ERROR. A
    // publisher QoS that contradicts itself therefore comes back as
    // DDS_RETCODE_INCONSISTENT_POLICY.
    const DDS_ReturnCode_t result = setDefault(self, &qos.value);
    if (result != DDS_RETCODE_OK) DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, setWhat);
    return result;
}

// The participant's name when set, else the factory's.
const char *defaultName(DDS_DomainParticipant *self, char *DDS_DomainParticipantImpl::*own,
                        const char *(*factoryName)(DDS_DomainParticipantFactory *), const char *method) {
    if (badSelf(self, method)) return nullptr;
    // The member pointer own selects which of the participant's names is read, so one function
    // serves three getters. The stored string itself is returned, not a copy. Without a factory to
    // fall back on, the result is null.
    if (self->*own != nullptr) return self->*own;
    DDS_DomainParticipantFactory *factory = factoryOf(self);
    return factory != nullptr ? factoryName(factory) : nullptr;
}

// What the factory's default profile gives a new participant's children:
// the publisher and subscriber QoS it sets (null: left at the default) and
// the kinds whose default QoS it becomes the origin of.
struct FactoryDefaults {
    const DDS_PublisherQos *publisher = nullptr;
    const DDS_SubscriberQos *subscriber = nullptr;
    // Flags are enough for these kinds, because their origin stores the profile's names and not a
    // QoS.
    bool topic = false;
    bool writer = false;
    bool reader = false;
};

// A null tag matches nothing; strcmp must not be given a null pointer.
bool tagIs(const char *tag, const char *name) { return tag != nullptr && std::strcmp(tag, name) == 0; }

// Chooses by the object's XML tag what can be taken from it. A "qos_profile" turns on all three
// flags and adds the publisher and subscriber QoS it sets, while a "datawriter_qos" turns on
// writer alone. An unknown tag leaves the result empty, so nothing is applied.
FactoryDefaults defaultsOfProfile(DDS_XMLObject *object) {
    FactoryDefaults d;
    const char *tag = DDS_XMLObject_get_tag_name(object);
    if (tagIs(tag, "qos_profile")) {
        auto *profile = reinterpret_cast<DDS_XMLQosProfile *>(object);
        DDS_Boolean unset = DDS_BOOLEAN_TRUE;
        const DDS_PublisherQos *publisher = DDS_XMLQosProfile_get_publisher_dds_qos(profile, &unset);
        if (!unset) d.publisher = publisher;
        // Reset before the second call, so that the answer for the publisher cannot stand in for
        // the subscriber's.
        unset = DDS_BOOLEAN_TRUE;
        const DDS_SubscriberQos *subscriber = DDS_XMLQosProfile_get_subscriber_dds_qos(profile, &unset);
        if (!unset) d.subscriber = subscriber;
        // Turned on without asking whether the profile sets these kinds, since it is read only
        // when such a default is wanted.
        d.topic = d.writer = d.reader = true;
    } else if (tagIs(tag, "publisher_qos")) {
        d.publisher = DDS_XMLPublisherQos_get_dds_qos(object);
    } else if (tagIs(tag, "subscriber_qos")) {
        d.subscriber = DDS_XMLSubscriberQos_get_dds_qos(object);
    } else if (tagIs(tag, "topic_qos")) {
        d.topic = true;
    } else if (tagIs(tag, "writer_qos") || tagIs(tag, "datawriter_qos")) {
        d.writer = true;
    } else if (tagIs(tag, "reader_qos") || tagIs(tag, "datareader_qos")) {
        d.reader = true;
    }
    return d;
}

// The origin of one kind's default QoS: the profile's names, copied.
bool recordOrigin(DDS_DomainParticipantQosOrigin *origin, const char *library, const char *profile,
                  const char *method) {
    // The second name is replaced only if the first one was, and the set flag goes on last, so a
    // failure here never turns the origin on. The caller then clears whatever was stored.
    if (!qolv::replaceOwnedName(&origin->library, library, SUBMODULE, method, "library name") ||
        !qolv::replaceOwnedName(&origin->profile, profile, SUBMODULE, method, "profile name")) {
        return false;
    }
    origin->set = DDS_BOOLEAN_TRUE;
    return true;
}

// Besides freeing the names, the record is reset to null pointers and an unset flag, so that
// nobody finds the freed strings through it.
void forgetOrigin(DDS_DomainParticipantQosOrigin *origin) {
    DDS_String_free(origin->library);
    DDS_String_free(origin->profile);
    *origin = DDS_DomainParticipantQosOrigin{nullptr, nullptr, DDS_BOOLEAN_FALSE};
}

// Applies what the profile gives; the origins are left unset on failure.
bool applyFactoryDefaults(DDS_DomainParticipant *self, DDS_XMLObject *object, const char *method) {
    const FactoryDefaults d = defaultsOfProfile(object);
    DDS_XMLObject *parent = DDS_XMLObject_get_parent(object);
    // The library is the name of the object's parent: a profile P inside a library L gives "L" and
    // "P". An object without a parent gives a null library.
    const char *library = parent != nullptr ? DDS_XMLObject_get_name(parent) : nullptr;
    const char *profile = DDS_XMLObject_get_name(object);
    // Pairs each flag with the origin it governs, so that recording and undoing go over the same
    // three records.
    const struct {
        bool wanted;
        DDS_DomainParticipantQosOrigin *origin;
    } origins[] = {{d.topic, &self->default_topic_qos_origin},
                   {d.writer, &self->default_datawriter_qos_origin},
                   {d.reader, &self->default_datareader_qos_origin}};
    bool ok = true;
    for (const auto &o : origins) {
        // After the first failure ok stays false, and the remaining origins and both QoS setters
        // are skipped.
        if (ok && o.wanted) ok = recordOrigin(o.origin, library, profile, method);
    }
    // Goes through the ordinary setter, so a QoS from the profile meets the same consistency
    // checks as one given by the application.
    if (ok && d.publisher != nullptr &&
        DDS_DomainParticipant_set_default_publisher_qos(self, d.publisher) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "set default publisher QoS");
        ok = false;
    }
    if (ok && d.subscriber != nullptr &&
        DDS_DomainParticipant_set_default_subscriber_qos(self, d.subscriber) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "set default subscriber QoS");
        ok = false;
    }
    if (!ok) {
        // Clears all three records, also those that were not wanted or not reached, so no default
        // still points to the profile.
        for (const auto &o : origins) forgetOrigin(o.origin);
    }
    return ok;
}

}  // namespace

extern "C" {

// Returns true when there is nothing to apply as well as when everything was applied; false means
// the factory could not be locked or a step failed.
bool DDS_DomainParticipant_apply_factory_default_profileI(DDS_DomainParticipant *self,
                                                          DDS_DomainParticipantFactory *factory,
                                                          const DDS_DomainParticipantQos *qos, const char *method) {
    DDS_Boolean monitoringParticipant = DDS_BOOLEAN_FALSE;
    // A participant whose property marks it as a monitoring one skips the factory's profile and
    // never takes the lock. If the lookup itself fails, the participant is treated as an ordinary
    // one.
    if (DDS_PropertyQosPolicyHelper_lookup_boolean_property(&qos->property, &monitoringParticipant,
                                                            "zuv.monitoring2.participant",
                                                            DDS_BOOLEAN_FALSE) == DDS_RETCODE_OK &&
        monitoringParticipant) {
        return true;
    }
    qolv::FactoryProfileLookup lock(factory, SUBMODULE, method);
    if (!lock.locked()) return false;
    DDS_XMLObject *object = DDS_DomainParticipantFactory_get_default_qos_profileI(factory);
    // Having no default profile is a success. The work is finished before the unlock, because the
    // profile object is read under the factory's lock.
    const bool applied = object == nullptr || applyFactoryDefaults(self, object, method);
    lock.unlock("unblock factory");
    return applied;
}

// ---- Default library and profile ----------------------------------------------------------

const char *DDS_DomainParticipant_get_default_library(DDS_DomainParticipant *self) {
    return defaultName(self, &DDS_DomainParticipantImpl::default_library,
                       DDS_DomainParticipantFactory_get_default_library, "DDS_DomainParticipant_get_default_library");
}

const char *DDS_DomainParticipant_get_default_profile(DDS_DomainParticipant *self) {
    return defaultName(self, &DDS_DomainParticipantImpl::default_profile,
                       DDS_DomainParticipantFactory_get_default_profile, "DDS_DomainParticipant_get_default_profile");
}

const char *DDS_DomainParticipant_get_default_profile_library(DDS_DomainParticipant *self) {
    // The profile library goes with the profile: the factory's applies
    // only while the participant has no default profile of its own.
    if (self != nullptr && self->default_profile != nullptr) return self->default_profile_library;
    return defaultName(self, &DDS_DomainParticipantImpl::default_profile_library,
                       DDS_DomainParticipantFactory_get_default_profile_library,
                       "DDS_DomainParticipant_get_default_profile_library");
}

DDS_ReturnCode_t DDS_DomainParticipant_set_default_library(DDS_DomainParticipant *self, const char *library_name) {
    static const char *const METHOD = "DDS_DomainParticipant_set_default_library";
    if (badSelf(self, METHOD)) return DDS_RETCODE_BAD_PARAMETER;
    qolv::FactoryProfileLookup lookup(factoryOf(self), SUBMODULE, METHOD);
    return lookup.setDefaultLibrary(&self->default_library, library_name);
}

DDS_ReturnCode_t DDS_DomainParticipant_set_default_profile(DDS_DomainParticipant *self, const char *library_name,
                                                           const char *profile_name) {
    static const char *const METHOD = "DDS_DomainParticipant_set_default_profile";
    if (badSelf(self, METHOD)) return DDS_RETCODE_BAD_PARAMETER;
    qolv::FactoryProfileLookup lookup(factoryOf(self), SUBMODULE, METHOD);
    if (!lookup.locked()) return DDS_RETCODE_ERROR;
    // The last argument is the default library as the getter finds it, the participant's own or
    // else the factory's.
    return lookup.setDefaultProfile(&self->default_profile_library, &self->default_profile, library_name, profile_name,
                                    DDS_DomainParticipant_get_default_library(self));
}

// ---- Children's defaults from a profile -----------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipant_set_default_topic_qos_with_profile(DDS_DomainParticipant *self,
                                                                          const char *library_name,
                                                                          const char *profile_name) {
    // A null self must not be used to form a member's address, so a null origin is passed instead.
    // rememberProfile rejects the null self before it touches the origin.
    return rememberProfile(self, self != nullptr ? &self->default_topic_qos_origin : nullptr, library_name,
                           profile_name, "Topic", "DDS_DomainParticipant_set_default_topic_qos_with_profile");
}

DDS_ReturnCode_t DDS_DomainParticipant_set_default_datawriter_qos_with_profile(DDS_DomainParticipant *self,
                                                                               const char *library_name,
                                                                               const char *profile_name) {
    return rememberProfile(self, self != nullptr ? &self->default_datawriter_qos_origin : nullptr, library_name,
                           profile_name, "DW", "DDS_DomainParticipant_set_default_datawriter_qos_with_profile");
}

DDS_ReturnCode_t DDS_DomainParticipant_set_default_datareader_qos_with_profile(DDS_DomainParticipant *self,
                                                                               const char *library_name,
                                                                               const char *profile_name) {
    return rememberProfile(self, self != nullptr ? &self->default_datareader_qos_origin : nullptr, library_name,
                           profile_name, "DR", "DDS_DomainParticipant_set_default_datareader_qos_with_profile");
}

DDS_ReturnCode_t DDS_DomainParticipant_set_default_publisher_qos_with_profile(DDS_DomainParticipant *self,
                                                                              const char *library_name,
                                                                              const char *profile_name) {
    // The template arguments must belong to the same QoS type: they prepare and release the local
    // copy that the reader function fills and the setter stores.
    return applyProfile<DDS_PublisherQos, DDS_PublisherQos_initialize, DDS_PublisherQos_finalize>(
        self, library_name, profile_name, "Pu", DDS_QosProvider_publisher_qos_of_objectI,
        DDS_DomainParticipant_set_default_publisher_qos, "set default publisher qos",
        "DDS_DomainParticipant_set_default_publisher_qos_with_profile");
}

DDS_ReturnCode_t DDS_DomainParticipant_set_default_subscriber_qos_with_profile(DDS_DomainParticipant *self,
                                                                               const char *library_name,
                                                                               const char *profile_name) {
    return applyProfile<DDS_SubscriberQos, DDS_SubscriberQos_initialize, DDS_SubscriberQos_finalize>(
        self, library_name, profile_name, "Su", DDS_QosProvider_subscriber_qos_of_objectI,
        DDS_DomainParticipant_set_default_subscriber_qos, "set default subscriber qos",
        "DDS_DomainParticipant_set_default_subscriber_qos_with_profile");
}

}  // extern "C"
