// A participant's publishers, subscribers, writers and readers found by
// entity name.  A writer's (reader's) full name is "<publisher>::<writer>",
// or the writer's name alone for one of the implicit publisher, which a
// lookup never creates.
#include "dds_c/dds_c_domain_endpoints.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_subscriber.h"
#include "domain/domain_participant_groups.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/named_child_lookup.h"
#include "xml/entity_full_name.h"

namespace {

constexpr uint32_t SUBMODULE = DDS_SUBMODULE_MASK_DOMAIN;

struct Publishers {
    using Parent = DDS_DomainParticipant;
    using Child = DDS_Publisher;
    using Seq = DDS_PublisherSeq;
    using Qos = DDS_PublisherQos;
    static DDS_ReturnCode_t list(Parent *p, Seq *s) { return DDS_DomainParticipant_get_publishers(p, s); }
    static DDS_ReturnCode_t getQos(Child *c, Qos *q) { return DDS_Publisher_get_qos(c, q); }
    static void initializeQos(Qos *q) { DDS_PublisherQos_initialize(q); }
    static void finalizeQos(Qos *q) { DDS_PublisherQos_finalize(q); }
    static const DDS_EntityNameQosPolicy &name(const Qos &q) { return q.publisher_name; }
    static DDS_Long length(const Seq *s) { return DDS_PublisherSeq_get_length(s); }
    static Child *at(const Seq *s, DDS_Long i) { return DDS_PublisherSeq_get(s, i); }
    static void finalizeSeq(Seq *s) { DDS_PublisherSeq_finalize(s); }
    static constexpr const char *kListWord = "Publishers";
    static constexpr const char *kQosWord = "PublisherQos";
};

struct Subscribers {
    using Parent = DDS_DomainParticipant;
    using Child = DDS_Subscriber;
    using Seq = DDS_SubscriberSeq;
    using Qos = DDS_SubscriberQos;
    static DDS_ReturnCode_t list(Parent *p, Seq *s) { return DDS_DomainParticipant_get_subscribers(p, s); }
    static DDS_ReturnCode_t getQos(Child *c, Qos *q) { return DDS_Subscriber_get_qos(c, q); }
    static void initializeQos(Qos *q) { DDS_SubscriberQos_initialize(q); }
    static void finalizeQos(Qos *q) { DDS_SubscriberQos_finalize(q); }
    static const DDS_EntityNameQosPolicy &name(const Qos &q) { return q.subscriber_name; }
    static DDS_Long length(const Seq *s) { return DDS_SubscriberSeq_get_length(s); }
    static Child *at(const Seq *s, DDS_Long i) { return DDS_SubscriberSeq_get(s, i); }
    static void finalizeSeq(Seq *s) { DDS_SubscriberSeq_finalize(s); }
    static constexpr const char *kListWord = "Subscribers";
    static constexpr const char *kQosWord = "SubscriberQos";
};

template <class K>
typename K::Child *groupByName(DDS_DomainParticipant *self, const char *name, const char *nameWord,
                               const char *kind, const char *method) {
    if (self == nullptr || name == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : nameWord);
        return nullptr;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "DP", self->name);
    scope.activity(DDS_ACTIVITY_LOOKUP_e, kind);
    return qolv::firstChildNamed<K>(self, &self->entity, name, SUBMODULE, method);
}

// What differs between the writer and the reader lookup.
struct WriterRoad {
    using Group = DDS_Publisher;
    using Endpoint = DDS_DataWriter;
    static Group *implicitGroup(DDS_DomainParticipant *p) {
        return DDS_DomainParticipant_get_implicit_publisherI(p, nullptr, nullptr, DDS_BOOLEAN_FALSE);
    }
    static Group *groupNamed(DDS_DomainParticipant *p, const char *name) {
        return DDS_DomainParticipant_lookup_publisher_by_name(p, name);
    }
    static Endpoint *endpointNamed(Group *g, const char *name) {
        return DDS_Publisher_lookup_datawriter_by_name(g, name);
    }
    static constexpr const char *kNameWord = "datawriter_full_name";
    static constexpr const char *kKind = "DW";
    static constexpr const char *kParseFailure = "Parse data writer full name: ";
    static constexpr const char *kTooManyNames =
        "Found more than two names in the data writer full name.\n"
        "Expected a maximum of two: <publisher_name>::<writer_name>";
};

struct ReaderRoad {
    using Group = DDS_Subscriber;
    using Endpoint = DDS_DataReader;
    static Group *implicitGroup(DDS_DomainParticipant *p) {
        return DDS_DomainParticipant_get_implicit_subscriberI(p, nullptr, nullptr, DDS_BOOLEAN_FALSE);
    }
    static Group *groupNamed(DDS_DomainParticipant *p, const char *name) {
        return DDS_DomainParticipant_lookup_subscriber_by_name(p, name);
    }
    static Endpoint *endpointNamed(Group *g, const char *name) {
        return DDS_Subscriber_lookup_datareader_by_name(g, name);
    }
    static constexpr const char *kNameWord = "datareader_full_name";
    static constexpr const char *kKind = "DR";
    static constexpr const char *kParseFailure = "Parse data reader full name: ";
    static constexpr const char *kTooManyNames =
        "Found more than two names in the data reader full name.\n"
        "Expected a maximum of two: <subscriber_name>::<reader_name>";
};

template <class R>
typename R::Endpoint *endpointByFullName(DDS_DomainParticipant *self, const char *fullName, const char *method) {
    if (self == nullptr || fullName == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : R::kNameWord);
        return nullptr;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "DP", self->name);
    scope.activity(DDS_ACTIVITY_LOOKUP_e, R::kKind);
    DDS_EntityFullName names;
    DDS_EntityFullName_initialize(&names);
    if (!DDS_EntityNameHelper_toEntityFullName(&names, fullName)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_ss, R::kParseFailure, fullName);
        return nullptr;
    }
    typename R::Group *group = nullptr;
    const char *endpointName = nullptr;
    switch (DDS_EntityFullName_getLevel(&names)) {
        case 1:
            group = R::implicitGroup(self);
            endpointName = DDS_EntityFullName_getName(&names, 0);
            break;
        case 2:
            group = R::groupNamed(self, DDS_EntityFullName_getName(&names, 0));
            endpointName = DDS_EntityFullName_getName(&names, 1);
            break;
        default:
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_s, R::kTooManyNames);
            return nullptr;
    }
    return group != nullptr ? R::endpointNamed(group, endpointName) : nullptr;
}

}  // namespace

extern "C" {

DDS_Publisher *DDS_DomainParticipant_lookup_publisher_by_name(DDS_DomainParticipant *self,
                                                              const char *publisher_name) {
    return groupByName<Publishers>(self, publisher_name, "publisher_name", "Pu",
                                   "DDS_DomainParticipant_lookup_publisher_by_name");
}

DDS_Subscriber *DDS_DomainParticipant_lookup_subscriber_by_name(DDS_DomainParticipant *self,
                                                                const char *subscriber_name) {
    return groupByName<Subscribers>(self, subscriber_name, "subscriber_name", "Su",
                                    "DDS_DomainParticipant_lookup_subscriber_by_name");
}

DDS_DataWriter *DDS_DomainParticipant_lookup_datawriter_by_name(DDS_DomainParticipant *self,
                                                                const char *datawriter_full_name) {
    return endpointByFullName<WriterRoad>(self, datawriter_full_name,
                                          "DDS_DomainParticipant_lookup_datawriter_by_name");
}

DDS_DataReader *DDS_DomainParticipant_lookup_datareader_by_name(DDS_DomainParticipant *self,
                                                                const char *datareader_full_name) {
    return endpointByFullName<ReaderRoad>(self, datareader_full_name,
                                          "DDS_DomainParticipant_lookup_datareader_by_name");
}

}  // extern "C"
