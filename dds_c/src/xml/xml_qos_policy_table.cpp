// The policy elements of QoS elements.
//
// One row per tag and kind set: the tag, the place of the policy in each
// kind's record that holds it (which makes the row's kinds), the policy
// identifier, the handler and the start-tag flags.  A tag may have
// several rows when different kinds hold different policies under it
// ("protocol", "resource_limits"); the row of the element's kind wins,
// and a tag whose rows all leave the kind out is refused with the tag as
// the message.
//
// Adding a policy: declare its handler in xml_qos_handlers.h, define it
// in a handler file of its family, and add the policy's row below with
// the handler's name.  Every row has a handler (a row with a null one
// would open the policy as any other, with the duplicate check, flags and
// nested-element codes, but warn that the tag is not supported and store
// nothing).  The handler is called for every element that closes inside
// the policy element, and for the policy element itself when its tag is
// not in the end-tag list of xml_qos_dispatch.cpp; it writes at
// policy_offset (the place of this row's policy in the element's record)
// and records one modification entry per field it stores.
#include "xml/xml_qos_policy_table.h"

#include "qolvcore/reda_string.h"
#include "xml/xml_qos_convention.h"
#include "xml/xml_qos_handlers.h"

namespace qolv::xml {
namespace {

// The place is the offset of the policy in the whole participant record. It is cast to a signed
// type because the places array uses -1 for a kind that lacks the policy, while 0 is a valid
// offset and counts as held.
#define P_(M) \
    PolicyPlace { DDS_XML_PARTICIPANT_QOS_KIND, static_cast<long>(offsetof(DDS_DomainParticipantQos, M)) }
// Same for the topic record. The kind picks the slot in the places array and must belong to the
// record whose offset is taken; a mismatch would compile and send the handler's writes to a wrong
// place.
#define T_(M) \
    PolicyPlace { DDS_XML_TOPIC_QOS_KIND, static_cast<long>(offsetof(DDS_TopicQos, M)) }
// Publisher record; the argument is the member name, which may differ from the tag of the row.
#define PUB_(M) \
    PolicyPlace { DDS_XML_PUBLISHER_QOS_KIND, static_cast<long>(offsetof(DDS_PublisherQos, M)) }
// Subscriber record. Rows for both group kinds list this next to the publisher's place, as the two
// records may hold the same policy at different offsets.
#define SUB_(M) \
    PolicyPlace { DDS_XML_SUBSCRIBER_QOS_KIND, static_cast<long>(offsetof(DDS_SubscriberQos, M)) }
// Data writer record.
#define W_(M) \
    PolicyPlace { DDS_XML_DATAWRITER_QOS_KIND, static_cast<long>(offsetof(DDS_DataWriterQos, M)) }
// Data reader record.
#define R_(M) \
    PolicyPlace { DDS_XML_DATAREADER_QOS_KIND, static_cast<long>(offsetof(DDS_DataReaderQos, M)) }
// Participant factory record, used by the logging, monitoring and entity_factory rows.
#define F_(M)                                                                                                 \
    PolicyPlace {                                                                                             \
        DDS_XML_PARTICIPANT_FACTORY_QOS_KIND, static_cast<long>(offsetof(DDS_DomainParticipantFactoryQos, M)) \
    }
// Expands to three places, for policies that topic, writer and reader hold under one member name.
// It fits only inside the braces of placesOf, since it yields a list rather than a single value.
#define TWR_(M) T_(M), W_(M), R_(M)

// For policies whose elements can include a duration given in seconds and nanoseconds. The start
// tag then clears both set marks, so parts seen in an earlier policy do not count for this one.
constexpr unsigned kDuration = kPolicyDuration;
// For policies that hold a sequence: clearing the list-reset mark at the start tag makes each new
// policy element begin its list handling afresh.
constexpr unsigned kList = kPolicyList;
// For property and data_tags, whose content is name and value pairs; the start tag prepares the
// pair state for them.
constexpr unsigned kNameValue = kPolicyNameValue;

// The search takes the first row that has the tag and holds the kind, so rows sharing a tag must
// have disjoint kinds; an overlap would leave the later row unreachable for the shared kind. The
// two resource_limits rows keep to this: the first has the participant, the second topic, writer
// and reader. Rows may also share a handler and an identifier, as unicast and default_unicast do,
// or the five entity name rows. The handler then tells them apart by the policy offset alone, so
// it must not assume a fixed place in a record.
const PolicyElement kPolicyElements[] = {
    {"logging", placesOf({F_(logging)}), DDS_LOGGING_QOS_POLICY_ID, DDS_XMLQos_onEndLoggingElement, kPolicyNone},
    {"monitoring", placesOf({F_(monitoring)}), DDS_MONITORING_QOS_POLICY_ID, DDS_XMLQos_onEndMonitoringElement, kList},
    {"durability", placesOf({TWR_(durability)}), DDS_DURABILITY_QOS_POLICY_ID, DDS_XMLQos_onEndDurabilityElement,
     kPolicyNone},
    {"durability_service", placesOf({T_(durability_service), W_(durability_service)}),
     DDS_DURABILITYSERVICE_QOS_POLICY_ID, DDS_XMLQos_onEndDurabilityServiceElement, kDuration},
    {"deadline", placesOf({TWR_(deadline)}), DDS_DEADLINE_QOS_POLICY_ID, DDS_XMLQos_onEndDeadlineElement, kDuration},
    {"availability", placesOf({W_(availability), R_(availability)}), DDS_AVAILABILITY_QOS_POLICY_ID,
     DDS_XMLQos_onEndAvailabilityElement, kList},
    {"latency_budget", placesOf({TWR_(latency_budget)}), DDS_LATENCYBUDGET_QOS_POLICY_ID,
     DDS_XMLQos_onEndLatencyBudgetElement, kDuration},
    {"liveliness", placesOf({TWR_(liveliness)}), DDS_LIVELINESS_QOS_POLICY_ID, DDS_XMLQos_onEndLivelinessElement,
     kDuration},
    {"reliability", placesOf({TWR_(reliability)}), DDS_RELIABILITY_QOS_POLICY_ID, DDS_XMLQos_onEndReliabilityElement,
     kDuration},
    {"destination_order", placesOf({TWR_(destination_order)}), DDS_DESTINATIONORDER_QOS_POLICY_ID,
     DDS_XMLQos_onEndDestinationOrderElement, kDuration},
    {"history", placesOf({TWR_(history)}), DDS_HISTORY_QOS_POLICY_ID, DDS_XMLQos_onEndHistoryElement, kPolicyNone},
    {"resource_limits", placesOf({P_(resource_limits)}), DDS_DOMAINPARTICIPANTRESOURCELIMITS_QOS_POLICY_ID,
     DDS_XMLQos_onEndParticipantResourceLimitsElement, kPolicyNone},
    {"resource_limits", placesOf({TWR_(resource_limits)}), DDS_RESOURCELIMITS_QOS_POLICY_ID,
     DDS_XMLQos_onEndResourceLimitsElement, kPolicyNone},
    {"transport_priority", placesOf({TWR_(transport_priority)}), DDS_TRANSPORTPRIORITY_QOS_POLICY_ID,
     DDS_XMLQos_onEndTransportPriorityElement, kPolicyNone},
    {"lifespan", placesOf({T_(lifespan), W_(lifespan)}), DDS_LIFESPAN_QOS_POLICY_ID, DDS_XMLQos_onEndLifespanElement,
     kDuration},
    {"user_data", placesOf({P_(user_data), W_(user_data), R_(user_data)}), DDS_USERDATA_QOS_POLICY_ID,
     DDS_XMLQos_onEndUserDataElement, kPolicyNone},
    {"ownership", placesOf({TWR_(ownership)}), DDS_OWNERSHIP_QOS_POLICY_ID, DDS_XMLQos_onEndOwnershipElement,
     kPolicyNone},
    {"ownership_strength", placesOf({W_(ownership_strength)}), DDS_OWNERSHIPSTRENGTH_QOS_POLICY_ID,
     DDS_XMLQos_onEndOwnershipStrengthElement, kPolicyNone},
    {"writer_data_lifecycle", placesOf({W_(writer_data_lifecycle)}), DDS_WRITERDATALIFECYCLE_QOS_POLICY_ID,
     DDS_XMLQos_onEndUserWriterDataLifecycleElement, kPolicyNone},
    {"writer_resource_limits", placesOf({W_(writer_resource_limits)}), DDS_DATAWRITERRESOURCELIMITS_QOS_POLICY_ID,
     DDS_XMLQos_onEndDataWriterResourceLimitsElement, kPolicyNone},
    {"transfer_mode", placesOf({W_(transfer_mode)}), DDS_DATAWRITERTRANSFERMODE_QOS_POLICY_ID,
     DDS_XMLQos_onEndDataWriterTransferModeElement, kPolicyNone},
    {"protocol", placesOf({P_(protocol)}), DDS_DOMAINPARTICIPANTPROTOCOL_QOS_POLICY_ID,
     DDS_XMLQos_onEndDomainParticipantProtocolElement, kPolicyNone},
    {"protocol", placesOf({T_(protocol)}), DDS_TOPICPROTOCOL_QOS_POLICY_ID, DDS_XMLQos_onEndTopicProtocolElement,
     kPolicyNone},
    {"protocol", placesOf({PUB_(protocol)}), DDS_PUBLISHERPROTOCOL_QOS_POLICY_ID,
     DDS_XMLQos_onEndPublisherProtocolElement, kPolicyNone},
    {"protocol", placesOf({SUB_(protocol)}), DDS_SUBSCRIBERPROTOCOL_QOS_POLICY_ID,
     DDS_XMLQos_onEndSubscriberProtocolElement, kPolicyNone},
    {"protocol", placesOf({W_(protocol)}), DDS_DATAWRITERPROTOCOL_QOS_POLICY_ID,
     DDS_XMLQos_onEndDataWriterProtocolElement, kPolicyNone},
    {"protocol", placesOf({R_(protocol)}), DDS_DATAREADERPROTOCOL_QOS_POLICY_ID,
     DDS_XMLQos_onEndDataReaderProtocolElement, kPolicyNone},
    {"transport_selection", placesOf({W_(transport_selection), R_(transport_selection)}),
     DDS_TRANSPORTSELECTION_QOS_POLICY_ID, DDS_XMLQos_onEndTransportSelectionElement, kList},
    {"unicast", placesOf({W_(unicast), R_(unicast)}), DDS_TRANSPORTUNICAST_QOS_POLICY_ID,
     DDS_XMLQos_onEndTransportUnicastElement, kList},
    {"type_support", placesOf({P_(type_support), W_(type_support), R_(type_support)}), DDS_TYPESUPPORT_QOS_POLICY_ID,
     DDS_XMLQos_onEndTypeSupportElement, kPolicyNone},
    {"publish_mode", placesOf({W_(publish_mode)}), DDS_PUBLISHMODE_QOS_POLICY_ID, DDS_XMLQos_onEndPublishModeElement,
     kPolicyNone},
    {"topic_query_dispatch", placesOf({W_(topic_query_dispatch)}), DDS_TOPICQUERYDISPATCH_QOS_POLICY_ID,
     DDS_XMLQos_onEndTopicQueryElement, kDuration},
    {"property", placesOf({P_(property), W_(property), R_(property)}), DDS_PROPERTY_QOS_POLICY_ID,
     DDS_XMLQos_onEndPropertyElement, kNameValue},
    {"data_tags", placesOf({W_(data_tags), R_(data_tags)}), DDS_DATATAG_QOS_POLICY_ID, DDS_XMLQos_onEndDataTagElement,
     kNameValue},
    {"time_based_filter", placesOf({R_(time_based_filter)}), DDS_TIMEBASEDFILTER_QOS_POLICY_ID,
     DDS_XMLQos_onEndTimeBasedFilterElement, kDuration},
    {"reader_data_lifecycle", placesOf({R_(reader_data_lifecycle)}), DDS_READERDATALIFECYCLE_QOS_POLICY_ID,
     DDS_XMLQos_onEndReaderDataLifecycleElement, kPolicyNone},
    {"reader_resource_limits", placesOf({R_(reader_resource_limits)}), DDS_DATAREADERRESOURCELIMITS_QOS_POLICY_ID,
     DDS_XMLQos_onEndDataReaderResourceLimitsElement, kPolicyNone},
    {"multicast", placesOf({R_(multicast)}), DDS_TRANSPORTMULTICAST_QOS_POLICY_ID,
     DDS_XMLQos_onEndTransportMulticastElement, kList},
    {"entity_factory", placesOf({P_(entity_factory), PUB_(entity_factory), SUB_(entity_factory), F_(entity_factory)}),
     DDS_ENTITYFACTORY_QOS_POLICY_ID, DDS_XMLQos_onEndEntityFactoryElement, kPolicyNone},
    {"wire_protocol", placesOf({P_(wire_protocol)}), DDS_WIREPROTOCOL_QOS_POLICY_ID,
     DDS_XMLQos_onEndWireProtocolElement, kPolicyNone},
    {"transport_builtin", placesOf({P_(transport_builtin)}), DDS_TRANSPORTBUILTIN_QOS_POLICY_ID,
     DDS_XMLQos_onEndTransportBuiltinElement, kPolicyNone},
    {"default_unicast", placesOf({P_(default_unicast)}), DDS_TRANSPORTUNICAST_QOS_POLICY_ID,
     DDS_XMLQos_onEndTransportUnicastElement, kList},
    {"multicast_mapping", placesOf({P_(multicast_mapping)}), DDS_TRANSPORTMULTICASTMAPPING_QOS_POLICY_ID,
     DDS_XMLQos_onEndTransportMulticastMappingElement, kList},
    {"discovery", placesOf({P_(discovery)}), DDS_DISCOVERY_QOS_POLICY_ID, DDS_XMLQos_onEndDiscoveryElement,
     kPolicyNone},
    {"representation", placesOf({TWR_(representation)}), DDS_DATA_REPRESENTATION_QOS_POLICY_ID,
     DDS_XMLQos_onEndDataRepresentationElement, kPolicyNone},
    {"event", placesOf({P_(event)}), DDS_EVENT_QOS_POLICY_ID, DDS_XMLQos_onEndEventElement, kPolicyNone},
    {"receiver_pool", placesOf({P_(receiver_pool)}), DDS_RECEIVERPOOL_QOS_POLICY_ID,
     DDS_XMLQos_onEndReceiverPoolElement, kPolicyNone},
    {"database", placesOf({P_(database)}), DDS_DATABASE_QOS_POLICY_ID, DDS_XMLQos_onEndDatabaseElement, kPolicyNone},
    {"discovery_config", placesOf({P_(discovery_config)}), DDS_DISCOVERYCONFIG_QOS_POLICY_ID,
     DDS_XMLQos_onEndDiscoveryConfigElement, kPolicyNone},
    {"participant_name", placesOf({P_(participant_name)}), DDS_ENTITYNAME_QOS_POLICY_ID,
     DDS_XMLQos_onEndEntityNameElement, kPolicyNone},
    {"publisher_name", placesOf({PUB_(publisher_name)}), DDS_ENTITYNAME_QOS_POLICY_ID,
     DDS_XMLQos_onEndEntityNameElement, kPolicyNone},
    {"subscriber_name", placesOf({SUB_(subscriber_name)}), DDS_ENTITYNAME_QOS_POLICY_ID,
     DDS_XMLQos_onEndEntityNameElement, kPolicyNone},
    {"publication_name", placesOf({W_(publication_name)}), DDS_ENTITYNAME_QOS_POLICY_ID,
     DDS_XMLQos_onEndEntityNameElement, kPolicyNone},
    {"subscription_name", placesOf({R_(subscription_name)}), DDS_ENTITYNAME_QOS_POLICY_ID,
     DDS_XMLQos_onEndEntityNameElement, kPolicyNone},
    {"topic_data", placesOf({T_(topic_data)}), DDS_TOPICDATA_QOS_POLICY_ID, DDS_XMLQos_onEndTopicDataElement,
     kPolicyNone},
    {"presentation", placesOf({PUB_(presentation), SUB_(presentation)}), DDS_PRESENTATION_QOS_POLICY_ID,
     DDS_XMLQos_onEndPresentationElement, kPolicyNone},
    {"partition", placesOf({P_(partition), PUB_(partition), SUB_(partition)}), DDS_PARTITION_QOS_POLICY_ID,
     DDS_XMLQos_onEndPartitionElement, kList},
    {"group_data", placesOf({PUB_(group_data), SUB_(group_data)}), DDS_GROUPDATA_QOS_POLICY_ID,
     DDS_XMLQos_onEndGroupDataElement, kPolicyNone},
    // Inside discovery_config the same name is a nested element (the
    // dispatch does not look it up there).
    {"asynchronous_publisher", placesOf({PUB_(asynchronous_publisher)}), DDS_ASYNCHRONOUSPUBLISHER_QOS_POLICY_ID,
     DDS_XMLQos_onEndAsynchronousPublisherElement, kPolicyNone},
    {"exclusive_area", placesOf({PUB_(exclusive_area), SUB_(exclusive_area)}), DDS_EXCLUSIVEAREA_QOS_POLICY_ID,
     DDS_XMLQos_onEndExclusiveAreaElement, kPolicyNone},
    {"batch", placesOf({W_(batch)}), DDS_BATCH_QOS_POLICY_ID, DDS_XMLQos_onEndBatchElement, kPolicyNone},
    {"multi_channel", placesOf({W_(multi_channel)}), DDS_LOCATORFILTER_QOS_POLICY_ID,
     DDS_XMLQos_onEndLocatorFilterElement, kList},
    {"encapsulation", placesOf({W_(encapsulation), R_(encapsulation)}), DDS_TRANSPORTENCAPSULATION_QOS_POLICY_ID,
     DDS_XMLQos_onEndTransportEncapsulationElement, kList},
    {"type_consistency", placesOf({R_(type_consistency)}), DDS_TYPE_CONSISTENCY_ENFORCEMENT_QOS_POLICY_ID,
     DDS_XMLQos_onEndTypeConsistencyElement, kList},
    {"service", placesOf({W_(service), R_(service)}), DDS_SERVICE_QOS_POLICY_ID, DDS_XMLQos_onEndServiceElement,
     kPolicyNone},
};

#undef P_
#undef T_
#undef PUB_
#undef SUB_
#undef W_
#undef R_
#undef F_
#undef TWR_

}  // namespace

// Gives two kinds of failure to the caller. A null result with tagKnown false means that no row
// has the tag, so it is no policy at all; null with tagKnown true means that the policy exists but
// not for this kind. For example, protocol for a participant factory passes six rows with that
// tag, none of which holds the factory, and returns null with tagKnown true. The returned row
// belongs to the static table and stays valid for the whole run; the caller must not free it. The
// kind indexes the places array, so it must be a valid kind.
const PolicyElement *findPolicyElement(const char *tag, DDS_XMLQosKind kind, bool &tagKnown) {
    // Set before the search, so the caller's variable needs no initial value and never keeps the
    // answer of an earlier call.
    tagKnown = false;
    // Goes through the rows in table order, which matters only among rows with the same tag.
    for (const PolicyElement &row : kPolicyElements) {
        if (!tagIs(tag, row.tag)) continue;
        // Set as soon as the tag matches, before the kind is tested, since this is what separates
        // a misplaced policy from an unknown one.
        tagKnown = true;
        // A row of the right tag but the wrong kind does not end the search. For resource_limits
        // on a data writer, the participant row comes first and is passed over, and the next row
        // with the tag is returned.
        if (row.heldBy(kind)) return &row;
    }
    // Reached both for an unknown tag and for a known one that the kind does not hold; tagKnown
    // already tells which.
    return nullptr;
}

}  // namespace qolv::xml
