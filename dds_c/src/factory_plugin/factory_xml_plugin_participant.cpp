// A whole participant from its configuration element: the participant
// with its unique name, QoS and memory properties, then its topics,
// publishers, subscribers and the writers and readers placed directly in
// it (in the implicit publisher and subscriber, named "implicit").  A
// failure among them deletes everything the creation made.
#include <cstring>

#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_string.h"
#include "factory_plugin/factory_xml_plugin_create.h"
#include "runtime/log_private.h"
#include "xml/entity_name_helper.h"
#include "xml/xml_application.h"

// Turns one participant element into a live participant, carrying the inputs through the steps in
// a small record. A unique name is composed first, then the QoS is read, named and given its
// memory properties, and the bare participant is created from it. Only then can the children be
// made, since they need the participant in the record: topics, publishers and subscribers, then
// the writers and readers of the implicit groups. Each step logs its own failure and returns
// false, which stops the chain; a failure among the children makes the entry point delete the
// contained entities and the participant.
#define SUBMODULE DDS_SUBMODULE_MASK_FACTORY_PLUGIN

namespace {

using qolv::factory_plugin::logStep;

constexpr const char *kMethod = "DDS_FactoryXmlPlugin_createParticipant";
constexpr const char *kImplicit = "implicit";
constexpr const char *kMinBufferProperty = "dds.content_filter.sql.deserialized_sample.min_buffer_size";
constexpr const char *kTrimProperty = "dds.content_filter.sql.deserialized_sample.trim_to_size";

// One participant creation.
struct ParticipantRoad {
    // The pointers in this record are borrowed; nothing here is freed through it.
    DDS_FactoryXmlPlugin *plugin;
    DDS_XMLParticipant *element;
    const DDS_DomainParticipantConfigParams_t *params;
    const char *name;  // the element's
    // Null until createBareParticipant has succeeded. The child steps and undo use it without a
    // check.
    DDS_DomainParticipant *participant = nullptr;
};

// Null matches nothing, not even another null, so an absent name is never mistaken for a
// placeholder.
bool sameText(const char *a, const char *b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// Picks one source and stays with it: the profile named in the parameters, else the QoS inside the
// element, else the factory's default. A source that was picked but fails ends the creation; the
// next one is not tried, so a broken profile does not quietly yield default settings.
bool readQos(const ParticipantRoad &r, DDS_DomainParticipantQos *qos) {
    const DDS_DomainParticipantConfigParams_t *p = r.params;
    if (!DDS_FactoryXmlPlugin_isParticipantQosFromConfigurationRequired(p)) {
        if (DDS_DomainParticipantFactory_get_participant_qos_from_profile(
                r.plugin->factory, qos, p->participant_qos_library_name, p->participant_qos_profile_name) ==
            DDS_RETCODE_OK) {
            return true;
        }
        DDSLog_exception(SUBMODULE, kMethod, DDS_LOG_GET_FAILURE_s, "ParticipantQoS");
        return false;
    }
    if (DDS_XMLParticipant_isQosPresent(r.element)) {
        if (DDS_XMLParticipant_get_participant_qos(r.element, qos)) return true;
        logStep(kMethod, "%s:!get \"%s\" XML Participant's ParticipantQos", r.name);
        return false;
    }
    if (DDS_DomainParticipantFactory_get_default_participant_qos(r.plugin->factory, qos) == DDS_RETCODE_OK) {
        return true;
    }
    DDSLog_exception(SUBMODULE, kMethod, DDS_LOG_GET_FAILURE_s, "default participant QoS");
    return false;
}

// The explicit name of the parameters, else the QoS's own (other than the
// policy's placeholder), else the composed unique name.
bool nameParticipant(const ParticipantRoad &r, const char *composed, DDS_DomainParticipantQos *qos) {
    const char *explicit_name = r.params->participant_name;
    const bool has_explicit = explicit_name != nullptr && !sameText(explicit_name, DDS_ENTITY_NAME_USE_XML_CONFIG);
    const char *current = qos->participant_name.name;
    // With the parameter name "A" the result is "A", whatever the QoS holds. With no parameter
    // name, or the use-XML marker, a QoS name "B" is kept; if the QoS has no name of its own, the
    // composed "P#1" is set.
    const bool keeps_own = !has_explicit && current != nullptr && !sameText(current, DDS_ENTITYNAME_QOS_POLICY_NAME);
    if (!keeps_own &&
        DDS_EntityNameHelper_setParticipantEntityName(qos, has_explicit ? explicit_name : composed) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_ANY_FAILURE_s, "Set entity name");
        return false;
    }
    // The role name is filled only when the QoS has none, and with the element's plain name.
    // Participants named "P" and "P#1" from one element therefore share the role name "P".
    if (qos->participant_name.role_name == nullptr &&
        DDS_EntityNameHelper_setParticipantEntityRoleName(qos, r.name) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_ANY_FAILURE_s, "Set entity role name");
        return false;
    }
    return true;
}

bool assertMemoryProperties(const ParticipantRoad &r, DDS_DomainParticipantQos *qos) {
    // The element's minimum size becomes a property of this participant's QoS, so it has to be
    // added before the participant is created. An unlimited size adds no property.
    const DDS_Long size = r.element->sample_buffer_min_size;
    if (!qolv::factory_plugin::assertSizeProperty(&qos->property, kMinBufferProperty, size)) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_ASSERT_FAILURE_s,
                         "content filter sql deserialized sample min buffer size property");
        return false;
    }
    // Trimming is asserted only along with a bounded size. With an unlimited size the flag has no
    // effect, even when it is set.
    if (size != DDS_LENGTH_UNLIMITED && r.element->sample_buffer_trim_to_size &&
        DDS_PropertyQosPolicyHelper_assert_property(&qos->property, kTrimProperty, "1", DDS_BOOLEAN_FALSE) !=
            DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_ASSERT_FAILURE_s,
                         "content filter sql deserialized sample trim-to-size property");
        return false;
    }
    return true;
}

// A domain reference (the element's own or its base's) must name a domain
// element: it gives the domain id, the registered types and the topics, and
// a participant made without it would join another domain.
bool domainReferenceResolves(const ParticipantRoad &r) {
    const char *ref = DDS_XMLParticipant_get_xml_domain_name(r.element);
    // No reference at all is acceptable; only a name without a matching domain element is refused.
    if (ref == nullptr || DDS_XMLParticipant_get_xml_domain(r.element) != nullptr) return true;
    logStep(kMethod, "%s:XML Participant \"%s\" refers to XML Domain \"%s\", which does not exist",
            DDS_XMLObject_get_fully_qualified_name(&r.element->base), ref);
    return false;
}

// Creates the participant without children, or returns null after the failing step has logged the
// reason. The reference check comes before the QoS is initialized, so its early return has nothing
// to finalize; from there on every path reaches the finalize call.
DDS_DomainParticipant *createBareParticipant(const ParticipantRoad &r, const char *composed) {
    if (!domainReferenceResolves(r)) return nullptr;
    DDS_DomainParticipantQos qos;
    DDS_DomainParticipantQos_initialize(&qos);
    DDS_DomainParticipant *participant = nullptr;
    // The order matters: naming looks at the name the QoS source supplied, so the QoS must be read
    // first.
    if (readQos(r, &qos) && nameParticipant(r, composed, &qos) && assertMemoryProperties(r, &qos)) {
        // Zero means no service kind was set and leaves the QoS as read. Any other value replaces
        // the kind that came from the profile, the element or the default.
        if (r.plugin->serviceKind != 0) qos.service.kind = static_cast<DDS_ServiceQosPolicyKind>(r.plugin->serviceKind);
        // A domain id in the parameters wins over the element: with 5 in the parameters and 3 in
        // the element the participant joins 5. It joins 3 only when the parameters hold the
        // use-XML marker.
        const DDS_DomainId_t domain_id = r.params->domain_id == DDS_DOMAIN_ID_USE_XML_CONFIG
                                             ? DDS_XMLParticipant_get_domain_id(r.element)
                                             : r.params->domain_id;
        // Created without a listener, hence the null and the empty status mask.
        participant = r.plugin->support.createParticipant(domain_id, &qos, nullptr, 0);
        if (participant == nullptr) {
            DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_CREATION_FAILURE_s, "DomainParticipant");
        }
    }
    DDS_DomainParticipantQos_finalize(&qos);
    return participant;
}

// The returned topic is only tested for null, because it belongs to the participant and can be
// looked up there by name. The first failure ends the loop; topics already made stay until undo
// removes them.
bool createTopics(const ParticipantRoad &r) {
    for (DDS_XMLTopic *t = DDS_XMLParticipant_getFirstXmlTopic(r.element); t != nullptr;
         t = DDS_XMLParticipant_getNextXmlTopic(r.element, t)) {
        if (DDS_FactoryXmlPlugin_assertTopic(r.plugin, r.participant, r.element, t, r.params) == nullptr) {
            logStep(kMethod, "%s:!assert topic for XML Topic \"%s\" in XML Participant \"%s\"",
                    DDS_XMLObject_get_name(&t->base), r.name);
            logStep(kMethod, "%s:!create Topics from XML Participant \"%s\"",
                    DDS_XMLObject_get_fully_qualified_name(&r.element->base));
            return false;
        }
    }
    return true;
}

// All publisher elements are handled before the subscriber elements. The first failure stops both
// loops and leaves the groups made so far to undo.
bool createGroups(const ParticipantRoad &r) {
    const char *full_name = DDS_XMLObject_get_fully_qualified_name(&r.element->base);
    for (DDS_XMLPublisher *p = DDS_XMLParticipant_get_first_xml_publisher(r.element); p != nullptr;
         p = DDS_XMLParticipant_get_next_xml_publisher(r.element, p)) {
        if (DDS_FactoryXmlPlugin_createPublishers(r.plugin, nullptr, r.participant, p, r.params, DDS_BOOLEAN_TRUE) !=
            DDS_RETCODE_OK) {
            logStep(kMethod, "%s:!create Publishers from XML Participant \"%s\"", full_name);
            return false;
        }
    }
    for (DDS_XMLSubscriber *s = DDS_XMLParticipant_get_first_xml_subscriber(r.element); s != nullptr;
         s = DDS_XMLParticipant_get_next_xml_subscriber(r.element, s)) {
        if (DDS_FactoryXmlPlugin_createSubscribers(r.plugin, nullptr, r.participant, s, r.params, DDS_BOOLEAN_TRUE) !=
            DDS_RETCODE_OK) {
            logStep(kMethod, "%s:!create Subscribers from XML Participant \"%s\"", full_name);
            return false;
        }
    }
    return true;
}

// What a failure to name the implicit group's default QoS logs.
struct ImplicitTexts {
    // Logged through the get-failure message; the other three go through the general failure
    // message.
    const char *get;
    const char *name;
    const char *role_name;
    const char *set;
};

// The participant's default group QoS is named "implicit" (and stays so),
// so that the implicit group made from it carries that name.
template <class Qos>
bool nameImplicitDefault(const ParticipantRoad &r, Qos *qos, DDS_EntityNameQosPolicy *names,
                         DDS_ReturnCode_t (*get)(DDS_DomainParticipant *, Qos *),
                         DDS_ReturnCode_t (*set)(DDS_DomainParticipant *, const Qos *), const ImplicitTexts &texts) {
    // Holds the text of the first step that failed, so one failure gives one log entry and the
    // later steps are skipped. The names argument must point into *qos, since it is qos that is
    // written back at the end.
    const char *failure = nullptr;
    // Reading the current default first keeps its other settings; it also has to precede the
    // naming, because it overwrites the whole QoS.
    if (get(r.participant, qos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_GET_FAILURE_s, texts.get);
        return false;
    }
    if (DDS_EntityNameHelper_setEntityNameInEntityNameQosPolicyI(names, kImplicit) != DDS_RETCODE_OK) {
        failure = texts.name;
    } else if (DDS_EntityNameHelper_setEntityRoleNameInEntityNameQosPolicyI(names, kImplicit) != DDS_RETCODE_OK) {
        failure = texts.role_name;
    } else if (set(r.participant, qos) != DDS_RETCODE_OK) {
        failure = texts.set;
    }
    if (failure != nullptr) DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_ANY_FAILURE_s, failure);
    return failure == nullptr;
}

bool createImplicitWriters(const ParticipantRoad &r) {
    DDS_XMLDataWriter *first = DDS_XMLParticipant_get_first_xml_datawriter(r.element);
    // Without direct writers nothing is touched: the default publisher QoS keeps its name and the
    // implicit publisher is not requested.
    if (first == nullptr) return true;
    DDS_PublisherQos qos;
    DDS_PublisherQos_initialize(&qos);
    const bool named =
        nameImplicitDefault(r, &qos, &qos.publisher_name, DDS_DomainParticipant_get_default_publisher_qos,
                            DDS_DomainParticipant_set_default_publisher_qos,
                            {"Publisher default QoS", "Set implicit publisher name", "Set implicit publisher role name",
                             "Set default Publisher QoS"});
    // Finalized before the result is tested, so the QoS is released on failure as well.
    DDS_PublisherQos_finalize(&qos);
    if (!named) return false;
    // Must follow the renaming of the default QoS, because the implicit publisher takes its name
    // from that default when it is made.
    DDS_Publisher *publisher = r.plugin->support.getImplicitPublisher(r.participant);
    if (publisher == nullptr) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_GET_FAILURE_s, "Implicit publisher");
        return false;
    }
    for (DDS_XMLDataWriter *w = first; w != nullptr; w = DDS_XMLParticipant_get_next_xml_datawriter(r.element, w)) {
        if (DDS_FactoryXmlPlugin_createDataWriters(r.plugin, nullptr, publisher, w, r.params) != DDS_RETCODE_OK) {
            logStep(kMethod, "%s:!create DataWriters from XML Participant \"%s\"",
                    DDS_XMLObject_get_fully_qualified_name(&r.element->base));
            return false;
        }
    }
    return true;
}

bool createImplicitReaders(const ParticipantRoad &r) {
    DDS_XMLDataReader *first = DDS_XMLParticipant_get_first_xml_datareader(r.element);
    // As for the writers, an element without direct readers leaves the default subscriber QoS and
    // the implicit subscriber alone.
    if (first == nullptr) return true;
    DDS_SubscriberQos qos;
    DDS_SubscriberQos_initialize(&qos);
    const bool named =
        nameImplicitDefault(r, &qos, &qos.subscriber_name, DDS_DomainParticipant_get_default_subscriber_qos,
                            DDS_DomainParticipant_set_default_subscriber_qos,
                            {"Subscriber default QoS", "Set implicit subscriber name",
                             "Set implicit subscriber role name", "Set default Subscriber QoS"});
    DDS_SubscriberQos_finalize(&qos);
    if (!named) return false;
    // Requested only after the default QoS has been named, for the same reason as the implicit
    // publisher.
    DDS_Subscriber *subscriber = r.plugin->support.getImplicitSubscriber(r.participant);
    if (subscriber == nullptr) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_GET_FAILURE_s, "Implicit subscriber");
        return false;
    }
    for (DDS_XMLDataReader *d = first; d != nullptr; d = DDS_XMLParticipant_get_next_xml_datareader(r.element, d)) {
        if (DDS_FactoryXmlPlugin_createDataReaders(r.plugin, nullptr, subscriber, d, r.params) != DDS_RETCODE_OK) {
            logStep(kMethod, "%s:!create DataReaders from XML Participant \"%s\"",
                    DDS_XMLObject_get_fully_qualified_name(&r.element->base));
            return false;
        }
    }
    return true;
}

// The chain stops at the first false. Topics come first because a DDS writer or reader is created
// for a topic; the explicit groups come before the implicit ones, so the default QoS is renamed
// only after the explicit publishers and subscribers exist.
bool createChildren(const ParticipantRoad &r) {
    return createTopics(r) && createGroups(r) && createImplicitWriters(r) && createImplicitReaders(r);
}

// Deletes what the creation made, the participant last.
void undo(const ParticipantRoad &r) {
    // Contained entities go first, since DDS refuses to delete a participant that still holds any.
    // A failure here is only logged and the participant's deletion is still attempted.
    if (DDS_DomainParticipant_delete_contained_entities(r.participant) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_ANY_FAILURE_s, "delete contained entities");
    }
    if (r.plugin->support.deleteParticipant(r.participant) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_ANY_FAILURE_s, "delete participant");
    }
}

}  // namespace

extern "C" {

// Returns the new participant, or null with nothing left for the caller to delete by hand. With
// create_children false the participant is returned bare, and its topics, groups, writers and
// readers are not made.
DDS_DomainParticipant *DDS_FactoryXmlPlugin_createParticipant(DDS_FactoryXmlPlugin *self,
                                                              DDS_XMLParticipant *xml_participant,
                                                              const DDS_DomainParticipantConfigParams_t *params,
                                                              DDS_Boolean create_children) {
    ParticipantRoad road{self, xml_participant, params, DDS_XMLObject_get_name(&xml_participant->base)};
    char *composed = qolv::factory_plugin::composeParticipantName(self->factory, road.name);
    if (composed == nullptr) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_ANY_FAILURE_s, "Allocate space for participant name");
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_ANY_FAILURE_s, "compose participant name");
        return nullptr;
    }
    road.participant = createBareParticipant(road, composed);
    // The composed name is needed only while the QoS is being named, so it is freed here for
    // success and failure alike.
    DDS_String_free(composed);
    if (road.participant == nullptr) {
        // The precise cause is already logged by the step that failed; this entry adds which
        // element was being created.
        logStep(kMethod, "%s:!create DomainParticipants from XML Participant \"%s\"",
                DDS_XMLObject_get_fully_qualified_name(&xml_participant->base));
        return nullptr;
    }
    if (create_children && !createChildren(road)) {
        // Needed only on this path: when the bare creation fails there is no participant to
        // delete.
        undo(road);
        return nullptr;
    }
    return road.participant;
}

}  // extern "C"
