// Publishers and subscribers from their configuration elements, each with
// its composed name, then their writers or readers element by element:
// every instance of the first writer element (one per publisher), then
// those of the next.
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_subscriber.h"
#include "factory_plugin/factory_xml_plugin_create.h"
#include "runtime/log_private.h"
#include "xml/entity_name_helper.h"
#include "xml/xml_application.h"

// Turns one XML publisher or subscriber element into live DDS groups and, on request, fills them
// with the writers or readers configured inside it. Both extern "C" entry points fill a GroupRoad
// and pass it to createGroups, a template that takes the differences from PublisherKind and
// SubscriberKind. Counts are checked first, then names are composed, one QoS is read and the
// groups are created with it. The created groups are kept in a sequence, the caller's or a local
// one, because createChildren reads them back by index.
#define SUBMODULE DDS_SUBMODULE_MASK_FACTORY_PLUGIN

namespace {

using qolv::factory_plugin::ComposedNames;
using qolv::factory_plugin::logStep;

// What differs between publishers and subscribers.
struct PublisherKind {
    using Group = DDS_Publisher;
    using Element = DDS_XMLPublisher;
    using Qos = DDS_PublisherQos;
    using Seq = DDS_PublisherSeq;
    using Child = DDS_XMLDataWriter;
    // Also the method name logged when a child fails, since createChildren reports under the
    // group's function.
    static constexpr const char *kMethod = "DDS_FactoryXmlPlugin_createPublishers";
    static constexpr ComposedNames::Texts kNameTexts = {"Ensure publisher name sequence length",
                                                        "Allocate space for publisher name"};
    static constexpr const char *kNoElementQos = "%s:!get \"%s\" XML Publisher's PublisherQos";
    static constexpr const char *kNoDefaultQos = "default publisher QoS";
    static constexpr const char *kNoProfileQos = "PublisherQos";
    static constexpr const char *kEnsureOutput = "Ensure output Publisher sequence length";
    static constexpr const char *kEntity = "Publisher";
    static constexpr const char *kFailed = "%s:!create Publishers from XML Publisher \"%s\"";
    // Logged in addition to the message of the writer creation itself, so the log shows which
    // publisher element the failed writer belongs to.
    static constexpr const char *kChildrenFailed = "%s:!create DataWriters from XMLPublisher \"%s\"";

    static DDS_Long multiplicity(Element *e) { return DDS_XMLPublisher_get_multiplicity(e); }
    static DDS_Long childMultiplicity(DDS_XMLDataWriter *c) { return DDS_XMLDataWriter_get_multiplicity(c); }
    static constexpr const char *kElementKind = "XML Publisher";
    static constexpr const char *kChildKind = "XML DataWriter";
    static bool qosPresent(Element *e) { return DDS_XMLPublisher_isQosPresent(e) != 0; }
    static bool elementQos(Element *e, Qos *q) { return DDS_XMLPublisher_get_publisher_qos(e, q) != 0; }
    static DDS_ReturnCode_t defaultQos(DDS_DomainParticipant *p, Qos *q) {
        return DDS_DomainParticipant_get_default_publisher_qos(p, q);
    }
    static DDS_ReturnCode_t profileQos(DDS_DomainParticipantFactory *f, Qos *q, const char *l, const char *p) {
        return DDS_DomainParticipantFactory_get_publisher_qos_from_profile(f, q, l, p);
    }
    static void initializeQos(Qos *q) { DDS_PublisherQos_initialize(q); }
    static void finalizeQos(Qos *q) { DDS_PublisherQos_finalize(q); }
    static DDS_EntityNameQosPolicy *names(Qos *q) { return &q->publisher_name; }
    static Group *create(DDS_FactoryXmlPlugin *plugin, DDS_DomainParticipant *p, const Qos *q) {
        return plugin->support.createPublisher(p, q, nullptr, 0);
    }
    // Length and maximum are both m, so after success at may be used for 0 to m-1.
    static bool ensure(Seq *s, DDS_Long m) { return DDS_PublisherSeq_ensure_length(s, m, m) != 0; }
    // Returns a reference to the slot, so the same function serves to store a new group and to
    // read it back.
    static Group *&at(Seq *s, DDS_Long i) { return *DDS_PublisherSeq_get_reference(s, i); }
    static void keep(Seq *s, DDS_Long n) { DDS_PublisherSeq_set_length(s, n); }
    static void initializeSeq(Seq *s) { DDS_PublisherSeq_initialize(s); }
    static void finalizeSeq(Seq *s) { DDS_PublisherSeq_finalize(s); }
    static Child *firstChild(Element *e) { return DDS_XMLPublisher_get_first_xml_datawriter(e); }
    static Child *nextChild(Element *e, Child *c) { return DDS_XMLPublisher_get_next_xml_datawriter(e, c); }
    // Takes one writer element and one publisher; the element's own multiplicity is applied inside
    // the called function.
    static DDS_ReturnCode_t createChildren(DDS_FactoryXmlPlugin *plugin, Group *g, Child *c,
                                           const DDS_DomainParticipantConfigParams_t *params) {
        // The null is the output sequence: the writers are reached through their publisher, not
        // through a list given back here.
        return DDS_FactoryXmlPlugin_createDataWriters(plugin, nullptr, g, c, params);
    }
};

// Has to offer the same members as PublisherKind, because the templates are instantiated with
// both. Child and createChildren switch to data readers here.
struct SubscriberKind {
    using Group = DDS_Subscriber;
    using Element = DDS_XMLSubscriber;
    using Qos = DDS_SubscriberQos;
    using Seq = DDS_SubscriberSeq;
    using Child = DDS_XMLDataReader;
    static constexpr const char *kMethod = "DDS_FactoryXmlPlugin_createSubscribers";
    static constexpr ComposedNames::Texts kNameTexts = {"Ensure subscriber name sequence length",
                                                        "Allocate space for subscriber name"};
    static constexpr const char *kNoElementQos = "%s:!get \"%s\" XML Subscriber's SubscriberQos";
    static constexpr const char *kNoDefaultQos = "default subscriber QoS";
    static constexpr const char *kNoProfileQos = "SubscriberQos";
    static constexpr const char *kEnsureOutput = "Ensure output Subscriber sequence length";
    static constexpr const char *kEntity = "Subscriber";
    static constexpr const char *kFailed = "%s:!create Subscribers from XML Subscriber \"%s\"";
    static constexpr const char *kChildrenFailed = "%s:!create DataReaders from XMLSubscriber \"%s\"";

    static DDS_Long multiplicity(Element *e) { return DDS_XMLSubscriber_get_multiplicity(e); }
    static DDS_Long childMultiplicity(DDS_XMLDataReader *c) { return DDS_XMLDataReader_get_multiplicity(c); }
    static constexpr const char *kElementKind = "XML Subscriber";
    static constexpr const char *kChildKind = "XML DataReader";
    static bool qosPresent(Element *e) { return DDS_XMLSubscriber_isQosPresent(e) != 0; }
    static bool elementQos(Element *e, Qos *q) { return DDS_XMLSubscriber_get_subscriber_qos(e, q) != 0; }
    static DDS_ReturnCode_t defaultQos(DDS_DomainParticipant *p, Qos *q) {
        return DDS_DomainParticipant_get_default_subscriber_qos(p, q);
    }
    static DDS_ReturnCode_t profileQos(DDS_DomainParticipantFactory *f, Qos *q, const char *l, const char *p) {
        return DDS_DomainParticipantFactory_get_subscriber_qos_from_profile(f, q, l, p);
    }
    static void initializeQos(Qos *q) { DDS_SubscriberQos_initialize(q); }
    static void finalizeQos(Qos *q) { DDS_SubscriberQos_finalize(q); }
    static DDS_EntityNameQosPolicy *names(Qos *q) { return &q->subscriber_name; }
    static Group *create(DDS_FactoryXmlPlugin *plugin, DDS_DomainParticipant *p, const Qos *q) {
        return plugin->support.createSubscriber(p, q, nullptr, 0);
    }
    static bool ensure(Seq *s, DDS_Long m) { return DDS_SubscriberSeq_ensure_length(s, m, m) != 0; }
    static Group *&at(Seq *s, DDS_Long i) { return *DDS_SubscriberSeq_get_reference(s, i); }
    static void keep(Seq *s, DDS_Long n) { DDS_SubscriberSeq_set_length(s, n); }
    static void initializeSeq(Seq *s) { DDS_SubscriberSeq_initialize(s); }
    static void finalizeSeq(Seq *s) { DDS_SubscriberSeq_finalize(s); }
    static Child *firstChild(Element *e) { return DDS_XMLSubscriber_get_first_xml_datareader(e); }
    static Child *nextChild(Element *e, Child *c) { return DDS_XMLSubscriber_get_next_xml_datareader(e, c); }
    static DDS_ReturnCode_t createChildren(DDS_FactoryXmlPlugin *plugin, Group *g, Child *c,
                                           const DDS_DomainParticipantConfigParams_t *params) {
        return DDS_FactoryXmlPlugin_createDataReaders(plugin, nullptr, g, c, params);
    }
};

// One creation of an element's publishers or subscribers.
template <class Kind>
struct GroupRoad {
    DDS_FactoryXmlPlugin *plugin;
    // Null on entry when the caller wants no list. createGroups replaces that with its local
    // sequence, so createEach and createChildren may use it without a check.
    typename Kind::Seq *groups;  // the caller's or a local one
    DDS_DomainParticipant *participant;
    typename Kind::Element *element;
    const DDS_DomainParticipantConfigParams_t *params;
    // Set by createGroups from the element; the base of the composed names and the default role
    // name.
    const char *name;
};

// Chooses one source for the QoS: the named profile, the element or the participant's default. The
// role name is then completed for whichever was used. The result is shared by the groups of the
// element, so nothing that depends on the index may be set here.
template <class Kind>
DDS_ReturnCode_t readQos(const GroupRoad<Kind> &r, typename Kind::Qos *qos) {
    const DDS_DomainParticipantConfigParams_t *p = r.params;
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    // If the params name a profile as the source, a QoS written in the element is not consulted.
    if (!DDS_FactoryXmlPlugin_isDomainEntityQosFromConfigurationRequired(p)) {
        rc = Kind::profileQos(r.plugin->factory, qos, p->domain_entity_qos_library_name,
                              p->domain_entity_qos_profile_name);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, Kind::kMethod, DDS_LOG_GET_FAILURE_s, Kind::kNoProfileQos);
        }
    } else if (Kind::qosPresent(r.element)) {
        // A QoS that is present but cannot be read is an error, not a reason to use the default.
        if (!Kind::elementQos(r.element, qos)) {
            logStep(Kind::kMethod, Kind::kNoElementQos, r.name);
            rc = DDS_RETCODE_ERROR;
        }
    } else {
        rc = Kind::defaultQos(r.participant, qos);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, Kind::kMethod, DDS_LOG_GET_FAILURE_s, Kind::kNoDefaultQos);
        }
    }
    // Tested after a successful read only, since the policy has to hold the chosen QoS before its
    // role name can be judged. A role name already there is kept.
    if (rc == DDS_RETCODE_OK && Kind::names(qos)->role_name == nullptr &&
        DDS_EntityNameHelper_setEntityRoleNameInEntityNameQosPolicyI(Kind::names(qos), r.name) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, Kind::kMethod, ZUV_LOG_ANY_FAILURE_s, "Set entity role name");
        rc = DDS_RETCODE_ERROR;
    }
    return rc;
}

// Creates the groups in index order, so slot i of the sequence holds the group with composed name
// i.
template <class Kind>
DDS_ReturnCode_t createEach(const GroupRoad<Kind> &r, const ComposedNames &names, typename Kind::Qos *qos) {
    const DDS_Long count = Kind::multiplicity(r.element);
    // Done before any creation, so failing to size the sequence leaves no group behind.
    if (!Kind::ensure(r.groups, count > 0 ? count : 0)) {
        DDSLog_exception(SUBMODULE, Kind::kMethod, ZUV_LOG_ANY_FAILURE_s, Kind::kEnsureOutput);
        return DDS_RETCODE_ERROR;
    }
    // Must be read before the loop, which sets this very field. Otherwise the second group would
    // take the first one's composed name for a name given by the QoS and keep it.
    const bool named = Kind::names(qos)->name != nullptr;
    for (DDS_Long i = 0; i < count; ++i) {
        // When the QoS brings a name of its own, the composed names go unused and the groups share
        // that name.
        if (!named &&
            DDS_EntityNameHelper_setEntityNameInEntityNameQosPolicyI(Kind::names(qos), names.at(i)) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, Kind::kMethod, ZUV_LOG_ANY_FAILURE_s, "Set entity name");
            return DDS_RETCODE_ERROR;
        }
        Kind::at(r.groups, i) = Kind::create(r.plugin, r.participant, qos);
        if (Kind::at(r.groups, i) == nullptr) {
            DDSLog_exception(SUBMODULE, Kind::kMethod, ZUV_LOG_CREATION_FAILURE_s, Kind::kEntity);
            // If the creation for i = 2 fails, the length becomes 2 and the null in slot 2 drops
            // out of the caller's view.
            Kind::keep(r.groups, i);  // only what was made
            return DDS_RETCODE_ERROR;
        }
    }
    return DDS_RETCODE_OK;
}

// Writer (reader) elements in turn, each on every group of the element.
template <class Kind>
DDS_ReturnCode_t createChildren(const GroupRoad<Kind> &r) {
    // Equals the length createEach gave the sequence, so at stays in range. This must run only
    // after createEach has succeeded.
    const DDS_Long count = Kind::multiplicity(r.element);
    // The element loop is the outer one. With two publishers and writer elements A and B, the
    // order is A on publisher 0, A on publisher 1, B on publisher 0, B on publisher 1.
    for (typename Kind::Child *c = Kind::firstChild(r.element); c != nullptr; c = Kind::nextChild(r.element, c)) {
        for (DDS_Long i = 0; i < count; ++i) {
            const DDS_ReturnCode_t rc = Kind::createChildren(r.plugin, Kind::at(r.groups, i), c, r.params);
            // The first failure ends both loops. Groups and children made before it stay in the
            // participant, and a caller's sequence still lists the groups.
            if (rc != DDS_RETCODE_OK) {
                logStep(Kind::kMethod, Kind::kChildrenFailed, DDS_XMLObject_get_fully_qualified_name(&r.element->base));
                return rc;
            }
        }
    }
    return DDS_RETCODE_OK;
}

// The element's multiplicity, and with its children, the entities each
// child element stands for across the groups.
template <class Kind>
bool countsAllowed(const GroupRoad<Kind> &r, DDS_Boolean create_children) {
    // Runs before anything is created, so a refused count leaves the participant untouched.
    const char *full_name = DDS_XMLObject_get_fully_qualified_name(&r.element->base);
    const DDS_Long count = Kind::multiplicity(r.element);
    // Comes before the products below, so they are formed with a group count already known to lie
    // between 0 and 10000.
    if (!qolv::factory_plugin::multiplicityAllowed(Kind::kMethod, Kind::kElementKind, full_name, count)) return false;
    // Children are checked only if they will be created; otherwise their multiplicities do not
    // matter to this call.
    for (typename Kind::Child *c = Kind::firstChild(r.element); create_children && c != nullptr;
         c = Kind::nextChild(r.element, c)) {
        // Each child element is measured by itself, not summed with its siblings. With 200
        // publishers, a writer element of multiplicity 50 stands for 10000 writers and is allowed,
        // while one of 51 stands for 10200 and is refused.
        if (!qolv::factory_plugin::multipliedCountAllowed(
                Kind::kMethod, Kind::kElementKind, full_name, count, Kind::kChildKind,
                DDS_XMLObject_get_fully_qualified_name(&c->base), Kind::childMultiplicity(c))) {
            return false;
        }
    }
    return true;
}

// Drives the whole creation: counts, names, QoS, groups, then children. The two early returns come
// before the local sequence and the QoS are initialized, so they have nothing to release. After
// that point the function runs to its end, where both have been finalized.
template <class Kind>
DDS_ReturnCode_t createGroups(GroupRoad<Kind> &r, DDS_Boolean create_children) {
    r.name = DDS_XMLObject_get_name(&r.element->base);
    if (!countsAllowed(r, create_children)) return DDS_RETCODE_BAD_PARAMETER;
    ComposedNames names;
    DDS_ReturnCode_t rc = names.compose(r.name, Kind::multiplicity(r.element), Kind::kNameTexts, Kind::kMethod);
    if (rc != DDS_RETCODE_OK) return rc;
    typename Kind::Seq local;
    Kind::initializeSeq(&local);
    // The groups have to be kept somewhere even when the caller passes null, because
    // createChildren needs them again after createEach is done. The road then points to a local of
    // this call and must not be used for its groups afterwards.
    if (r.groups == nullptr) r.groups = &local;
    typename Kind::Qos qos;
    Kind::initializeQos(&qos);
    rc = readQos(r, &qos);
    if (rc == DDS_RETCODE_OK) rc = createEach(r, names, &qos);
    // The QoS has served its purpose once the groups exist; the children read their own.
    Kind::finalizeQos(&qos);
    if (rc != DDS_RETCODE_OK) {
        logStep(Kind::kMethod, Kind::kFailed, DDS_XMLObject_get_fully_qualified_name(&r.element->base));
    } else if (create_children) {
        // Reached only when all the groups were created, so no child is put on a partly built set.
        // A failure in here is logged by createChildren and returned as it is.
        rc = createChildren(r);
    }
    // Comes after the children because r.groups may be this sequence. It drops the list of
    // pointers, while the groups live on in the participant. With a caller's sequence, local is
    // still empty here.
    Kind::finalizeSeq(&local);
    return rc;
}

}  // namespace

extern "C" {

// publishers may be null even when create_children is set. With create_children false the
// publishers are made without writers, and the writer elements are neither checked nor created.
DDS_ReturnCode_t DDS_FactoryXmlPlugin_createPublishers(DDS_FactoryXmlPlugin *self, DDS_PublisherSeq *publishers,
                                                       DDS_DomainParticipant *participant,
                                                       DDS_XMLPublisher *xml_publisher,
                                                       const DDS_DomainParticipantConfigParams_t *params,
                                                       DDS_Boolean create_children) {
    GroupRoad<PublisherKind> road{self, publishers, participant, xml_publisher, params, nullptr};
    return createGroups(road, create_children);
}

// The subscriber counterpart, with the same rules for a null sequence and for create_children,
// which here governs the data readers.
DDS_ReturnCode_t DDS_FactoryXmlPlugin_createSubscribers(DDS_FactoryXmlPlugin *self, DDS_SubscriberSeq *subscribers,
                                                        DDS_DomainParticipant *participant,
                                                        DDS_XMLSubscriber *xml_subscriber,
                                                        const DDS_DomainParticipantConfigParams_t *params,
                                                        DDS_Boolean create_children) {
    GroupRoad<SubscriberKind> road{self, subscribers, participant, xml_subscriber, params, nullptr};
    return createGroups(road, create_children);
}

}  // extern "C"
