// QoS policy identifiers: names, dense indexes, core numbers; the
// per-policy counters of the incompatible-QoS statuses; the save context
// set-up of the QoS print operations.
#include "infrastructure/sequence_impl.h"
#include "qos/policy_convention.h"

using namespace qolv::qos;

extern "C" {
// Translates QoS policy ids into names, dense indexes and core numbers, and moves the per-policy
// counters of a status between the public sequence and the core's entry array. The translations
// rest on one constant table that joins an id to its name constant, its index and two core
// numbers. The counter conversions call the id translations for their elements, and the direction
// towards the core also depends on a fixed order of counter entries. The XML save context set-up
// at the end does not use the table. No mutable state is kept here, so calls need no particular
// order.
const char *const DDS_USERDATA_QOS_POLICY_NAME = "UserData";
const char *const DDS_DURABILITY_QOS_POLICY_NAME = "Durability";
const char *const DDS_PRESENTATION_QOS_POLICY_NAME = "Presentation";
const char *const DDS_DEADLINE_QOS_POLICY_NAME = "Deadline";
const char *const DDS_LATENCYBUDGET_QOS_POLICY_NAME = "LatencyBudget";
const char *const DDS_OWNERSHIP_QOS_POLICY_NAME = "Ownership";
const char *const DDS_OWNERSHIPSTRENGTH_QOS_POLICY_NAME = "OwnershipStrength";
const char *const DDS_LIVELINESS_QOS_POLICY_NAME = "Liveliness";
const char *const DDS_TIMEBASEDFILTER_QOS_POLICY_NAME = "TimeBasedFilter";
const char *const DDS_PARTITION_QOS_POLICY_NAME = "Partition";
const char *const DDS_RELIABILITY_QOS_POLICY_NAME = "Reliability";
const char *const DDS_DESTINATIONORDER_QOS_POLICY_NAME = "DestinationOrder";
const char *const DDS_HISTORY_QOS_POLICY_NAME = "History";
const char *const DDS_RESOURCELIMITS_QOS_POLICY_NAME = "ResourceLimits";
const char *const DDS_ENTITYFACTORY_QOS_POLICY_NAME = "EntityFactory";
const char *const DDS_WRITERDATALIFECYCLE_QOS_POLICY_NAME = "WriterDataLifecycle";
const char *const DDS_READERDATALIFECYCLE_QOS_POLICY_NAME = "ReaderDataLifecycle";
const char *const DDS_TOPICDATA_QOS_POLICY_NAME = "TopicData";
const char *const DDS_GROUPDATA_QOS_POLICY_NAME = "GroupData";
const char *const DDS_TRANSPORTPRIORITY_QOS_POLICY_NAME = "TransportPriority";
const char *const DDS_LIFESPAN_QOS_POLICY_NAME = "Lifespan";
const char *const DDS_DURABILITYSERVICE_QOS_POLICY_NAME = "DurabilityService";
const char *const DDS_DATA_REPRESENTATION_QOS_POLICY_NAME = "DataRepresentation";
const char *const DDS_TYPE_CONSISTENCY_ENFORCEMENT_QOS_POLICY_NAME = "TypeConsistencyEnforcement";
const char *const DDS_DATATAG_QOS_POLICY_NAME = "DataTag";
const char *const DDS_WIREPROTOCOL_QOS_POLICY_NAME = "WireProtocol";
const char *const DDS_DISCOVERY_QOS_POLICY_NAME = "Discovery";
const char *const DDS_DATAREADERRESOURCELIMITS_QOS_POLICY_NAME = "DataReaderResourceLimits";
const char *const DDS_DATAWRITERRESOURCELIMITS_QOS_POLICY_NAME = "DataWriterResourceLimits";
const char *const DDS_DATAREADERPROTOCOL_QOS_POLICY_NAME = "DataReaderProtocol";
const char *const DDS_DATAWRITERPROTOCOL_QOS_POLICY_NAME = "DataWriterProtocol";
const char *const DDS_DOMAINPARTICIPANTRESOURCELIMITS_QOS_POLICY_NAME = "DomainParticipantResourceLimits";
const char *const DDS_EVENT_QOS_POLICY_NAME = "Event";
const char *const DDS_DATABASE_QOS_POLICY_NAME = "Database";
const char *const DDS_RECEIVERPOOL_QOS_POLICY_NAME = "ReceiverPool";
const char *const DDS_DISCOVERYCONFIG_QOS_POLICY_NAME = "DiscoveryConfig";
const char *const DDS_EXCLUSIVEAREA_QOS_POLICY_NAME = "ExclusiveArea";
const char *const DDS_USEROBJECT_QOS_POLICY_NAME = "UserObject";
const char *const DDS_SYSTEMRESOURCELIMITS_QOS_POLICY_NAME = "SystemResourceLimits";
const char *const DDS_TRANSPORTSELECTION_QOS_POLICY_NAME = "TransportSelection";
const char *const DDS_TRANSPORTUNICAST_QOS_POLICY_NAME = "TransportUnicast";
const char *const DDS_TRANSPORTMULTICAST_QOS_POLICY_NAME = "TransportMulticast";
const char *const DDS_TRANSPORTBUILTIN_QOS_POLICY_NAME = "TransportBuiltin";
const char *const DDS_TYPESUPPORT_QOS_POLICY_NAME = "TypeSupport";
const char *const DDS_PROPERTY_QOS_POLICY_NAME = "Property";
const char *const DDS_PUBLISHMODE_QOS_POLICY_NAME = "PublishMode";
const char *const DDS_ASYNCHRONOUSPUBLISHER_QOS_POLICY_NAME = "AsynchronousPublisher";
const char *const DDS_ENTITYNAME_QOS_POLICY_NAME = "EntityName";
const char *const DDS_SERVICE_QOS_POLICY_NAME = "Service";
const char *const DDS_BATCH_QOS_POLICY_NAME = "Batch";
const char *const DDS_PROFILE_QOS_POLICY_NAME = "Profile";
const char *const DDS_LOCATORFILTER_QOS_POLICY_NAME = "LocatorFilter";
const char *const DDS_MULTICHANNEL_QOS_POLICY_NAME = "MultiChannel";
const char *const DDS_TRANSPORTENCAPSULATION_QOS_POLICY_NAME = "TransportEncapsulation";
const char *const DDS_PUBLISHERPROTOCOL_QOS_POLICY_NAME = "PublisherProtocol";
const char *const DDS_SUBSCRIBERPROTOCOL_QOS_POLICY_NAME = "SubscriberProtocol";
const char *const DDS_TOPICPROTOCOL_QOS_POLICY_NAME = "TopicProtocol";
const char *const DDS_DOMAINPARTICIPANTPROTOCOL_QOS_POLICY_NAME = "DomainParticipantProtocol";
const char *const DDS_AVAILABILITY_QOS_POLICY_NAME = "Availability";
const char *const DDS_TRANSPORTMULTICASTMAPPING_QOS_POLICY_NAME = "TransportMulticastMapping";
const char *const DDS_LOGGING_QOS_POLICY_NAME = "Logging";
const char *const DDS_TOPICQUERYDISPATCH_QOS_POLICY_NAME = "TopicQueryDispatch";
const char *const DDS_DATAWRITERTRANSFERMODE_QOS_POLICY_NAME = "DataWriterTransferMode";
const char *const DDS_MONITORING_QOS_POLICY_NAME = "Monitoring";
}

namespace {

// One row describes one policy. The two core columns are separate because the mapping is not
// symmetric: the locator filter row has toCore -1 but fromCore 28, so core number 28 can be read
// back as that policy while the policy itself has no number to send.
struct PolicyRow {
    DDS_QosPolicyId_t id;
    // Holds the address of the name constant, so the table and the exported constant share one
    // text. A reader has to dereference it once more to get the string.
    const char *const *name;
    // Across the table the values 0 to 63 occur once each, so an index can select a slot in an
    // array of 64. A new row has to take 64 to keep the numbering dense and free of duplicates.
    DDS_Long index;
    DDS_Long toCore;    // core number, -1 when the core has none
    DDS_Long fromCore;  // core number that maps back to the id, -1 when none
};

// Rows are found by searching, so the index column is independent of the row position: data
// representation is the 23rd row but has index 61. In fromCore the numbers 16 to 32 occur exactly
// once and 15 does not occur. A second row with the same id or fromCore would stay hidden, because
// the searches stop at their first hit.
const PolicyRow kPolicies[] = {
    {DDS_USERDATA_QOS_POLICY_ID, &DDS_USERDATA_QOS_POLICY_NAME, 0, 1, 1},
    {DDS_DURABILITY_QOS_POLICY_ID, &DDS_DURABILITY_QOS_POLICY_NAME, 1, 2, 2},
    {DDS_PRESENTATION_QOS_POLICY_ID, &DDS_PRESENTATION_QOS_POLICY_NAME, 2, 3, 3},
    {DDS_DEADLINE_QOS_POLICY_ID, &DDS_DEADLINE_QOS_POLICY_NAME, 3, 4, 4},
    {DDS_LATENCYBUDGET_QOS_POLICY_ID, &DDS_LATENCYBUDGET_QOS_POLICY_NAME, 4, 5, 5},
    {DDS_OWNERSHIP_QOS_POLICY_ID, &DDS_OWNERSHIP_QOS_POLICY_NAME, 5, 6, 6},
    {DDS_OWNERSHIPSTRENGTH_QOS_POLICY_ID, &DDS_OWNERSHIPSTRENGTH_QOS_POLICY_NAME, 6, 7, 7},
    {DDS_LIVELINESS_QOS_POLICY_ID, &DDS_LIVELINESS_QOS_POLICY_NAME, 7, 8, 8},
    {DDS_TIMEBASEDFILTER_QOS_POLICY_ID, &DDS_TIMEBASEDFILTER_QOS_POLICY_NAME, 8, 9, 9},
    {DDS_PARTITION_QOS_POLICY_ID, &DDS_PARTITION_QOS_POLICY_NAME, 9, 10, 10},
    {DDS_RELIABILITY_QOS_POLICY_ID, &DDS_RELIABILITY_QOS_POLICY_NAME, 10, 11, 11},
    {DDS_DESTINATIONORDER_QOS_POLICY_ID, &DDS_DESTINATIONORDER_QOS_POLICY_NAME, 11, 12, 12},
    {DDS_HISTORY_QOS_POLICY_ID, &DDS_HISTORY_QOS_POLICY_NAME, 12, 13, 13},
    {DDS_RESOURCELIMITS_QOS_POLICY_ID, &DDS_RESOURCELIMITS_QOS_POLICY_NAME, 13, 14, 14},
    {DDS_ENTITYFACTORY_QOS_POLICY_ID, &DDS_ENTITYFACTORY_QOS_POLICY_NAME, 14, 16, 16},
    {DDS_WRITERDATALIFECYCLE_QOS_POLICY_ID, &DDS_WRITERDATALIFECYCLE_QOS_POLICY_NAME, 15, 17, 17},
    {DDS_READERDATALIFECYCLE_QOS_POLICY_ID, &DDS_READERDATALIFECYCLE_QOS_POLICY_NAME, 16, 18, 18},
    {DDS_TOPICDATA_QOS_POLICY_ID, &DDS_TOPICDATA_QOS_POLICY_NAME, 17, 19, 19},
    {DDS_GROUPDATA_QOS_POLICY_ID, &DDS_GROUPDATA_QOS_POLICY_NAME, 18, 20, 20},
    {DDS_TRANSPORTPRIORITY_QOS_POLICY_ID, &DDS_TRANSPORTPRIORITY_QOS_POLICY_NAME, 19, 22, 22},
    {DDS_LIFESPAN_QOS_POLICY_ID, &DDS_LIFESPAN_QOS_POLICY_NAME, 20, 23, 23},
    {DDS_DURABILITYSERVICE_QOS_POLICY_ID, &DDS_DURABILITYSERVICE_QOS_POLICY_NAME, 21, 24, 24},
    {DDS_DATA_REPRESENTATION_QOS_POLICY_ID, &DDS_DATA_REPRESENTATION_QOS_POLICY_NAME, 61, 32, 32},
    {DDS_TYPE_CONSISTENCY_ENFORCEMENT_QOS_POLICY_ID, &DDS_TYPE_CONSISTENCY_ENFORCEMENT_QOS_POLICY_NAME, 58, 30, 30},
    {DDS_DATATAG_QOS_POLICY_ID, &DDS_DATATAG_QOS_POLICY_NAME, 60, -1, -1},
    {DDS_WIREPROTOCOL_QOS_POLICY_ID, &DDS_WIREPROTOCOL_QOS_POLICY_NAME, 22, -1, -1},
    {DDS_DISCOVERY_QOS_POLICY_ID, &DDS_DISCOVERY_QOS_POLICY_NAME, 23, -1, -1},
    {DDS_DATAREADERRESOURCELIMITS_QOS_POLICY_ID, &DDS_DATAREADERRESOURCELIMITS_QOS_POLICY_NAME, 24, -1, -1},
    {DDS_DATAWRITERRESOURCELIMITS_QOS_POLICY_ID, &DDS_DATAWRITERRESOURCELIMITS_QOS_POLICY_NAME, 25, -1, -1},
    {DDS_DATAREADERPROTOCOL_QOS_POLICY_ID, &DDS_DATAREADERPROTOCOL_QOS_POLICY_NAME, 26, -1, -1},
    {DDS_DATAWRITERPROTOCOL_QOS_POLICY_ID, &DDS_DATAWRITERPROTOCOL_QOS_POLICY_NAME, 27, -1, -1},
    {DDS_DOMAINPARTICIPANTRESOURCELIMITS_QOS_POLICY_ID, &DDS_DOMAINPARTICIPANTRESOURCELIMITS_QOS_POLICY_NAME, 28, -1,
     -1},
    {DDS_EVENT_QOS_POLICY_ID, &DDS_EVENT_QOS_POLICY_NAME, 29, -1, -1},
    {DDS_DATABASE_QOS_POLICY_ID, &DDS_DATABASE_QOS_POLICY_NAME, 30, -1, -1},
    {DDS_RECEIVERPOOL_QOS_POLICY_ID, &DDS_RECEIVERPOOL_QOS_POLICY_NAME, 31, -1, -1},
    {DDS_DISCOVERYCONFIG_QOS_POLICY_ID, &DDS_DISCOVERYCONFIG_QOS_POLICY_NAME, 32, -1, -1},
    {DDS_EXCLUSIVEAREA_QOS_POLICY_ID, &DDS_EXCLUSIVEAREA_QOS_POLICY_NAME, 33, -1, -1},
    {DDS_USEROBJECT_QOS_POLICY_ID, &DDS_USEROBJECT_QOS_POLICY_NAME, 34, -1, -1},
    {DDS_SYSTEMRESOURCELIMITS_QOS_POLICY_ID, &DDS_SYSTEMRESOURCELIMITS_QOS_POLICY_NAME, 35, -1, -1},
    {DDS_TRANSPORTSELECTION_QOS_POLICY_ID, &DDS_TRANSPORTSELECTION_QOS_POLICY_NAME, 36, -1, -1},
    {DDS_TRANSPORTUNICAST_QOS_POLICY_ID, &DDS_TRANSPORTUNICAST_QOS_POLICY_NAME, 37, -1, -1},
    {DDS_TRANSPORTMULTICAST_QOS_POLICY_ID, &DDS_TRANSPORTMULTICAST_QOS_POLICY_NAME, 38, -1, -1},
    {DDS_TRANSPORTBUILTIN_QOS_POLICY_ID, &DDS_TRANSPORTBUILTIN_QOS_POLICY_NAME, 39, -1, -1},
    {DDS_TYPESUPPORT_QOS_POLICY_ID, &DDS_TYPESUPPORT_QOS_POLICY_NAME, 40, -1, -1},
    {DDS_PROPERTY_QOS_POLICY_ID, &DDS_PROPERTY_QOS_POLICY_NAME, 41, -1, -1},
    {DDS_PUBLISHMODE_QOS_POLICY_ID, &DDS_PUBLISHMODE_QOS_POLICY_NAME, 42, 25, 25},
    {DDS_ASYNCHRONOUSPUBLISHER_QOS_POLICY_ID, &DDS_ASYNCHRONOUSPUBLISHER_QOS_POLICY_NAME, 43, 21, 21},
    {DDS_ENTITYNAME_QOS_POLICY_ID, &DDS_ENTITYNAME_QOS_POLICY_NAME, 44, -1, -1},
    {DDS_SERVICE_QOS_POLICY_ID, &DDS_SERVICE_QOS_POLICY_NAME, 45, 26, 26},
    {DDS_BATCH_QOS_POLICY_ID, &DDS_BATCH_QOS_POLICY_NAME, 46, 27, 27},
    {DDS_PROFILE_QOS_POLICY_ID, &DDS_PROFILE_QOS_POLICY_NAME, 47, -1, -1},
    {DDS_LOCATORFILTER_QOS_POLICY_ID, &DDS_LOCATORFILTER_QOS_POLICY_NAME, 48, -1, 28},
    {DDS_MULTICHANNEL_QOS_POLICY_ID, &DDS_MULTICHANNEL_QOS_POLICY_NAME, 49, -1, -1},
    {DDS_TRANSPORTENCAPSULATION_QOS_POLICY_ID, &DDS_TRANSPORTENCAPSULATION_QOS_POLICY_NAME, 50, -1, -1},
    {DDS_PUBLISHERPROTOCOL_QOS_POLICY_ID, &DDS_PUBLISHERPROTOCOL_QOS_POLICY_NAME, 51, -1, -1},
    {DDS_SUBSCRIBERPROTOCOL_QOS_POLICY_ID, &DDS_SUBSCRIBERPROTOCOL_QOS_POLICY_NAME, 52, -1, -1},
    {DDS_TOPICPROTOCOL_QOS_POLICY_ID, &DDS_TOPICPROTOCOL_QOS_POLICY_NAME, 53, -1, -1},
    {DDS_DOMAINPARTICIPANTPROTOCOL_QOS_POLICY_ID, &DDS_DOMAINPARTICIPANTPROTOCOL_QOS_POLICY_NAME, 54, -1, -1},
    {DDS_AVAILABILITY_QOS_POLICY_ID, &DDS_AVAILABILITY_QOS_POLICY_NAME, 55, 29, 29},
    {DDS_TRANSPORTMULTICASTMAPPING_QOS_POLICY_ID, &DDS_TRANSPORTMULTICASTMAPPING_QOS_POLICY_NAME, 56, -1, -1},
    {DDS_LOGGING_QOS_POLICY_ID, &DDS_LOGGING_QOS_POLICY_NAME, 57, -1, -1},
    {DDS_TOPICQUERYDISPATCH_QOS_POLICY_ID, &DDS_TOPICQUERYDISPATCH_QOS_POLICY_NAME, 59, 31, 31},
    {DDS_DATAWRITERTRANSFERMODE_QOS_POLICY_ID, &DDS_DATAWRITERTRANSFERMODE_QOS_POLICY_NAME, 62, -1, -1},
    {DDS_MONITORING_QOS_POLICY_ID, &DDS_MONITORING_QOS_POLICY_NAME, 63, -1, -1},
};

// Scans the table from the start and returns the first row with this id, or null when there is
// none, which the callers test before they use the row. The row has static storage, so the pointer
// stays valid and is not to be freed.
const PolicyRow *findPolicy(DDS_Long id) {
    for (const PolicyRow &row : kPolicies) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

// The counter entry that holds each core policy number (the statuses pass
// DDS_QOS_POLICY_COUNT_PRESENTATION_ENTRIES entries).
int countEntryOf(DDS_Long coreId) {
    // The position in the list is the counter entry and the value is the core number. Read against
    // the table above, the order is reliability, ownership, presentation, liveliness, durability,
    // deadline, latency budget, destination order. Core number 8 therefore gives entry 3 and 12
    // gives entry 7. Reordering the list would move counts to other entries.
    static const DDS_Long kEntries[] = {11, 6, 3, 8, 2, 4, 5, 12};
    for (int i = 0; i < static_cast<int>(sizeof(kEntries) / sizeof(kEntries[0])); ++i) {
        if (kEntries[i] == coreId) {
            return i;
        }
    }
    // Reached for core numbers that have no counter, such as 13, and also for the -1 of a failed
    // id translation, so the caller needs one test for both cases.
    return -1;
}

// Takes its behaviour from PlainTraits and adds just the type name; the sequence macro below
// receives it as the description of its element type.
struct DDS_QosPolicyCount_ElementTraits : qolv::seq::PlainTraits<DDS_QosPolicyCount> {
    static constexpr const char *typeName = "DDS_QosPolicyCount";
};

}  // namespace

DDS_SEQUENCE_DEFINE(DDS_QosPolicyCountSeq, DDS_QosPolicyCount_ElementTraits)
DDS_SEQUENCE_DEFINE_EQUALS(DDS_QosPolicyCountSeq)

extern "C" {

const char *DDS_QosPolicyId_to_string(DDS_QosPolicyId_t id) {
    const PolicyRow *row = findPolicy(id);
    // An id without a row gives the text "Unknown" and not null, so the result can go straight
    // into a print call. The strings are constants and must not be freed.
    return row != nullptr ? *row->name : "Unknown";
}

DDS_Long DDS_QosPolicyId_to_index(DDS_QosPolicyId_t id) {
    const PolicyRow *row = findPolicy(id);
    // The -1 for an unknown id has to be tested before the result is used as an array index.
    return row != nullptr ? row->index : -1;
}

DDS_Long DDS_QosPolicyId_to_presentation_idI(DDS_QosPolicyId_t id) {
    // Ids 0 to 14 are their own core numbers and return without a search, so 0 comes back as 0
    // although the toCore column starts at 1. Above 14 the two numberings drift apart, which is
    // why the table is needed there.
    if (id >= 0 && id <= 14) {
        return id;
    }
    const PolicyRow *row = findPolicy(id);
    // An id without a row and a policy unknown to the core end the same way, logged and answered
    // with -1. The data tag and locator filter policies take this path through their toCore of -1.
    if (row == nullptr || row->toCore < 0) {
        QosLog_exception(DDS_LOG_SET_FAILURE_s, "policy ID (unknown ID)");
        return -1;
    }
    return row->toCore;
}

DDS_Long DDS_QosPolicyId_from_presentation_idI(DDS_Long presentationId) {
    // Mirrors the shortcut of the opposite translation: both have to use the same range, or an id
    // would not survive a round trip.
    if (presentationId >= 0 && presentationId <= 14) {
        return presentationId;
    }
    // 15 is refused before the search because no row carries it, and 32 is the highest core number
    // in the table. A new row with a higher fromCore needs this bound raised as well.
    if (presentationId != 15 && presentationId <= 32) {
        for (const PolicyRow &row : kPolicies) {
            // Compares fromCore and not toCore, so 28 finds the locator filter policy even though
            // the opposite translation refuses it. Likewise 21 gives the asynchronous publisher
            // policy.
            if (row.fromCore == presentationId) {
                return row.id;
            }
        }
    }
    QosLog_exception(DDS_LOG_GET_FAILURE_s, "policy ID (unknown ID)");
    return -1;
}

DDS_ReturnCode_t DDS_QosPolicyCountSeq_from_presentation_sequence(
    DDS_QosPolicyCountSeq *seq, const struct DDS_QosPolicyCountPresentationEntry *entries, DDS_Long n) {
    // Storage is enlarged just when the current maximum is below n, so a sequence that is reused
    // for the same status keeps its buffer.
    if (DDS_QosPolicyCountSeq_get_maximum(seq) < n && !DDS_QosPolicyCountSeq_set_maximum(seq, n)) {
        QosLog_exception(ZUV_LOG_ANY_FAILURE_s, "unable to resize sequence");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    // The length is raised to the full maximum first, so that the loop can take references to
    // slots it has not filled yet. The second test makes sure that at least n slots are reachable.
    if (!DDS_QosPolicyCountSeq_set_length(seq, DDS_QosPolicyCountSeq_get_maximum(seq)) ||
        DDS_QosPolicyCountSeq_get_length(seq) < n) {
        QosLog_exception(ZUV_LOG_ANY_FAILURE_s, "unable to resize sequence");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    DDS_Long out = 0;
    for (DDS_Long i = 0; i < n; ++i) {
        // The slot at out is written for every entry but kept just for a positive count; otherwise
        // the next entry overwrites it. Counts 0, 5, 0, 2 end as two elements with 5 and 2. As out
        // never passes i, the reference stays below n.
        DDS_QosPolicyCount *element = DDS_QosPolicyCountSeq_get_reference(seq, out);
        element->count = entries[i].count;
        if (entries[i].count > 0) {
            // A core number that cannot be translated, such as 15, is logged by the callee and
            // stored as -1, while its count is kept.
            element->policy_id =
                static_cast<DDS_QosPolicyId_t>(DDS_QosPolicyId_from_presentation_idI(entries[i].policyId));
            ++out;
        }
    }
    // Cuts off the unused tail, including a zero count that the last round may have left in the
    // slot at out. With no positive counts the sequence ends up empty.
    if (!DDS_QosPolicyCountSeq_set_length(seq, out)) {
        QosLog_exception(ZUV_LOG_ANY_FAILURE_s, "unable to shrink sequence");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_QosPolicyCountSeq_to_presentation_sequence(const DDS_QosPolicyCountSeq *seq,
                                                                struct DDS_QosPolicyCountPresentationEntry *entries,
                                                                DDS_Long n) {
    auto *s = const_cast<DDS_QosPolicyCountSeq *>(seq);
    const DDS_Long length = DDS_QosPolicyCountSeq_get_length(s);
    // Stops at the shorter of the sequence and the array, so elements from position n on are not
    // looked at.
    for (DDS_Long i = 0; i < length && i < n; ++i) {
        const DDS_QosPolicyCount *element = DDS_QosPolicyCountSeq_get_reference(s, i);
        const DDS_Long coreId = DDS_QosPolicyId_to_presentation_idI(element->policy_id);
        const int entry = countEntryOf(coreId);
        // The entry follows from the policy and not from the element's position, so it has to be
        // checked against n separately. A policy without a counter is logged and skipped, and the
        // function still returns OK.
        if (entry < 0 || entry >= n) {
            QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "No corresponding pres qos incompatible index");
            continue;
        }
        // Entries whose policy is absent from the sequence keep their former content, so the
        // caller has to preset the array. If a policy occurs twice, the later element wins.
        entries[entry].policyId = coreId;
        entries[entry].count = element->count;
    }
    return DDS_RETCODE_OK;
}

DDS_Boolean DDS_QosPolicy_setupZuvXmlSaveContext(struct ZUVXMLSaveContext *context, char *buffer,
                                                 DDS_UnsignedLong capacity, const DDS_QosPrintFormat *format) {
    if (context == nullptr || format == nullptr) {
        QosLog_exception(DDS_LOG_INITIALIZE_FAILURE_s, "saveContext");
        return DDS_BOOLEAN_FALSE;
    }
    // A null buffer is accepted and passed on with capacity 0, whatever capacity the caller gave,
    // so no length is claimed for storage that does not exist.
    ZUVXMLSaveContext_initialize(context, buffer, buffer != nullptr ? capacity : 0);
    // Set after the initialize call, so that the format's indent is the depth that the save
    // operations start from.
    context->depth = format->indent;
    return DDS_BOOLEAN_TRUE;
}

}  // extern "C"
