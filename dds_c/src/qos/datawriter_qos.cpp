// The data writer QoS record: initial value and defaults, copy, equality,
// the overlay of a topic's policies, XML save and text.
#include "dds_c/dds_c_datawriter_qos.h"
#include "qos/entity_qos.h"
#include "qos/qos_text.h"

// Carries a data writer's QoS record from its start-up value through copy, comparison and release
// to its XML text. Records start as a plain assignment of DDS_DATAWRITER_QOS_DEFAULT, and copy,
// get_defaultI and finalize then work on members that may already own memory, so initialize has to
// come first. Print and log go through to_string and to_string_w_params to shared text helpers,
// which are handed the save routine in kTextType. Save asks the comparison table whether anything
// differs from its base before it writes policies. A policy added to the record therefore needs
// its place in the table, copy and save, and in finalize if it owns memory.
#define SUBMODULE DDS_SUBMODULE_MASK_PUBLICATION

using namespace qolv::qos;

namespace {

using WriterQos = DDS_DataWriterQos;

// The initial value: every policy's own initial value, with reliable
// reliability and a source-timestamp tolerance of 100 ms.  Owned members
// hold nothing (names are the built-in constants).
WriterQos initialRecord() {
    // Value-initialisation zeroes whatever no later line sets, such as the fields of transfer_mode
    // other than its consistency check flag. Some policies are filled by their default function
    // and then partly overridden, so those pairs of lines must keep their order.
    WriterQos q{};
    DDS_DurabilityQosPolicy_initialize(&q.durability);
    DDS_DurabilityServiceQosPolicy_get_default(&q.durability_service);
    // An infinite period means the deadline is never missed, and the zero latency budget on the
    // next line asks for no added delay.
    q.deadline.period = DDS_DURATION_INFINITE;
    q.latency_budget.duration = DDS_DURATION_ZERO;
    DDS_LivelinessQosPolicy_get_default(&q.liveliness);
    DDS_ReliabilityQosPolicy_get_default(&q.reliability);
    // Follows the get_default call because that call fills the same policy and would replace a
    // kind set earlier.
    q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    DDS_DestinationOrderQosPolicy_get_default(&q.destination_order);
    // The braces hold seconds, then nanoseconds: 0 s and 100000000 ns make the 100 ms. Like the
    // reliability kind, it must come after the policy's get_default call.
    q.destination_order.source_timestamp_tolerance = {0, 100000000};
    DDS_HistoryQosPolicy_get_default(&q.history);
    DDS_ResourceLimitsQosPolicy_get_default(&q.resource_limits);
    q.transport_priority.value = 0;
    q.lifespan.duration = DDS_DURATION_INFINITE;
    DDS_UserDataQosPolicy_initialize(&q.user_data);
    DDS_OwnershipQosPolicy_get_default(&q.ownership);
    DDS_OwnershipStrengthQosPolicy_get_default(&q.ownership_strength);
    // Autodispose on unregister is off, and both autopurge delays, for unregistered and for
    // disposed instances, are infinite, so elapsed time alone purges no instance.
    q.writer_data_lifecycle = {DDS_BOOLEAN_FALSE, DDS_DURATION_INFINITE, DDS_DURATION_INFINITE};
    DDS_DataRepresentationQosPolicy_initialize(&q.representation);
    DDS_DataTags_initialize(&q.data_tags);
    DDS_DataWriterResourceLimitsQosPolicy_get_default(&q.writer_resource_limits);
    DDS_DataWriterProtocolQosPolicy_get_default(&q.protocol);
    DDS_TransportSelectionQosPolicy_initialize(&q.transport_selection);
    DDS_TransportUnicastQosPolicy_initialize(&q.unicast);
    DDS_TransportEncapsulationQosPolicy_initialize(&q.encapsulation);
    DDS_PublishModeQosPolicy_initialize(&q.publish_mode);
    DDS_PropertyQosPolicy_initialize(&q.property);
    DDS_ServiceQosPolicy_get_default(&q.service);
    DDS_BatchQosPolicy_get_default(&q.batch);
    DDS_MultiChannelQosPolicy_initialize(&q.multi_channel);
    DDS_AvailabilityQosPolicy_initialize(&q.availability);
    DDS_EntityNameQosPolicy_initialize(&q.publication_name);
    DDS_TopicQueryDispatchQosPolicy_initialize(&q.topic_query_dispatch);
    q.transfer_mode.shmem_ref_settings.enable_data_consistency_check = DDS_BOOLEAN_TRUE;
    DDS_TypeSupportQosPolicy_get_default(&q.type_support);
    // The result is handed on by plain member-wise assignment. If a policy's initial value ever
    // owned memory, each record initialised from the constant would share that memory, and
    // finalizing one would affect the others.
    return q;
}

// Builds one table entry: a label and a captureless lambda. The CALL argument must use the names a
// and b, which are the lambda's parameters. The test against zero turns the C result of each
// equals function into a bool.
#define QOLV_EQ(LABEL, CALL)                                                      \
    {                                                                             \
        LABEL, [](const WriterQos &a, const WriterQos &b) { return (CALL) != 0; } \
    }

// A named array and not a literal at the point of use, because DDS_DataWriterQos_equals_w_params
// recognises this entry by its address, and two equal literals need not share one.
const char kDataTagsLabel[] = "data_tags";

// One entry for each policy of the record. The table order decides which label is reported when
// several policies differ: with both batch and history changed, batch comes first. A policy left
// out would be ignored by equality, and save would then treat a record differing only in that
// policy as equal to its base and write no policies.
const PolicyComparison<WriterQos> kComparisons[] = {
    QOLV_EQ("DDS_AvailabilityQosPolicy", DDS_AvailabilityQosPolicy_equals(&a.availability, &b.availability)),
    QOLV_EQ("DDS_BatchQosPolicy", DDS_BatchQosPolicy_equals(&a.batch, &b.batch)),
    QOLV_EQ("DDS_DeadlineQosPolicy", DDS_DeadlineQosPolicy_equals(&a.deadline, &b.deadline)),
    QOLV_EQ("DestinationOrderQosPolicy",
            DDS_DestinationOrderQosPolicy_equals(&a.destination_order, &b.destination_order)),
    QOLV_EQ("DDS_DurabilityQosPolicy", DDS_DurabilityQosPolicy_equals(&a.durability, &b.durability)),
    QOLV_EQ("DDS_DurabilityServiceQosPolicy",
            DDS_DurabilityServiceQosPolicy_equals(&a.durability_service, &b.durability_service)),
    QOLV_EQ("DDS_TransportEncapsulationQosPolicy",
            DDS_TransportEncapsulationQosPolicy_equals(&a.encapsulation, &b.encapsulation)),
    QOLV_EQ("DDS_HistoryQosPolicy", DDS_HistoryQosPolicy_equals(&a.history, &b.history)),
    QOLV_EQ("DDS_LatencyBudgetQosPolicy", DDS_LatencyBudgetQosPolicy_equalI(&a.latency_budget, &b.latency_budget)),
    QOLV_EQ("DDS_LifespanQosPolicy", DDS_LifespanQosPolicy_equals(&a.lifespan, &b.lifespan)),
    QOLV_EQ("DDS_LivelinessQosPolicy", DDS_LivelinessQosPolicy_equals(&a.liveliness, &b.liveliness)),
    QOLV_EQ("DDS_MultiChannelQosPolicy", DDS_MultiChannelQosPolicy_equals(&a.multi_channel, &b.multi_channel)),
    QOLV_EQ("DDS_OwnershipQosPolicy", DDS_OwnershipQosPolicy_equals(&a.ownership, &b.ownership)),
    QOLV_EQ("DDS_OwnershipStrengthQosPolicy",
            DDS_OwnershipStrengthQosPolicy_equals(&a.ownership_strength, &b.ownership_strength)),
    QOLV_EQ("DDS_PropertyQosPolicy", DDS_PropertyQosPolicy_equals(&a.property, &b.property, DDS_BOOLEAN_FALSE)),
    QOLV_EQ(kDataTagsLabel, DDS_DataTagQosPolicy_equals(&a.data_tags, &b.data_tags)),
    QOLV_EQ("DDS_DataWriterProtocolQosPolicy", DDS_DataWriterProtocolQosPolicy_equals(&a.protocol, &b.protocol)),
    QOLV_EQ("DDS_EntityNameQosPolicy", DDS_EntityNameQosPolicy_equals(&a.publication_name, &b.publication_name)),
    QOLV_EQ("DDS_PublishModeQosPolicy", DDS_PublishModeQosPolicy_equals(&a.publish_mode, &b.publish_mode)),
    QOLV_EQ("DDS_ReliabilityQosPolicy", DDS_ReliabilityQosPolicy_equals(&a.reliability, &b.reliability)),
    QOLV_EQ("DDS_ResourceLimitsQosPolicy", DDS_ResourceLimitsQosPolicy_equals(&a.resource_limits, &b.resource_limits)),
    QOLV_EQ("DDS_ServiceQosPolicy", DDS_ServiceQosPolicy_equals(&a.service, &b.service)),
    QOLV_EQ("DDS_TransportPriorityQosPolicy",
            DDS_TransportPriorityQosPolicy_equals(&a.transport_priority, &b.transport_priority)),
    QOLV_EQ("DDS_TransportSelectionQosPolicy",
            DDS_TransportSelectionQosPolicy_equals(&a.transport_selection, &b.transport_selection)),
    QOLV_EQ("DDS_TypeSupportQosPolicy", DDS_TypeSupportQosPolicy_equals(&a.type_support, &b.type_support)),
    QOLV_EQ("DDS_TransportUnicastQosPolicy", DDS_TransportUnicastQosPolicy_equals(&a.unicast, &b.unicast)),
    QOLV_EQ("DDS_UserDataQosPolicy", DDS_UserDataQosPolicy_equals(&a.user_data, &b.user_data)),
    QOLV_EQ("DDS_WriterDataLifecycleQosPolicy",
            DDS_WriterDataLifecycleQosPolicy_equals(&a.writer_data_lifecycle, &b.writer_data_lifecycle)),
    QOLV_EQ("DDS_DataWriterResourceLimitsQosPolicy",
            DDS_DataWriterResourceLimitsQosPolicy_equals(&a.writer_resource_limits, &b.writer_resource_limits)),
    QOLV_EQ("DDS_TopicQueryDispatchQosPolicy",
            DDS_TopicQueryDispatchQosPolicy_equals(&a.topic_query_dispatch, &b.topic_query_dispatch)),
    QOLV_EQ("DDS_DataRepresentationQosPolicy",
            DDS_DataRepresentationQosPolicy_equals(&a.representation, &b.representation)),
    QOLV_EQ("DDS_DataWriterTransferModeQosPolicy",
            DDS_DataWriterTransferModeQosPolicy_equals(&a.transfer_mode, &b.transfer_mode)),
};

#undef QOLV_EQ

// Adapter that lets the shared text code, which knows records only as untyped pointers, call the
// typed save. The pointers must really be data writer records, since the casts check nothing. The
// null name means the element carries no profile-style name of its own.
void saveUntyped(const void *qos, const void *base, ZUVXMLSaveContext *ctx, const DDS_QosPrintFormat *format) {
    DDS_DataWriterQos_save(static_cast<const WriterQos *>(qos), static_cast<const WriterQos *>(base), nullptr, ctx,
                           format);
}

// Adapter in the other direction, used by print and log: the shared helpers call back into
// to_string, which compares the record against the initial value.
DDS_ReturnCode_t toStringUntyped(const void *qos, char *buffer, DDS_UnsignedLong *size) {
    return DDS_DataWriterQos_to_string(static_cast<const WriterQos *>(qos), buffer, size);
}

// Ties the type name, the save adapter and the log submodule together, so that rendering, printing
// and logging describe the same record type.
const QosTextType kTextType = {"DDS_DataWriterQos", saveUntyped, SUBMODULE};

// Logs the member that could not be copied and yields the error code, so a caller can return the
// call directly. The method argument keeps the caller's name in the log in place of this helper's.
DDS_ReturnCode_t copyFailed(const char *member, const char *method) {
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "%s", member);
    return DDS_RETCODE_ERROR;
}

}  // namespace

extern "C" {

// Filled by a function call during start-up, so code that runs in another file's static
// initialisers cannot count on finding the values here yet.
const DDS_DataWriterQos DDS_DATAWRITER_QOS_DEFAULT = initialRecord();
// Holds the same values as the default constant, so equality cannot tell the two apart. Only the
// address distinguishes them.
const DDS_DataWriterQos DDS_DATAWRITER_QOS_USE_TOPIC_QOS = initialRecord();
// Has the address of the default constant. Passing that constant as the base of to_string_w_params
// is therefore the same as asking for every member, and comparing against the initial values takes
// a separate record with equal content.
const DDS_DataWriterQos *DDS_DATAWRITER_QOS_PRINT_ALL = &DDS_DATAWRITER_QOS_DEFAULT;

// Overwrites the record without releasing anything, which suits raw memory. Calling it on a record
// that already owns sequences or strings would lose them; such a record goes through finalize or
// get_defaultI.
DDS_ReturnCode_t DDS_DataWriterQos_initialize(WriterQos *self) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    // The initial record owns nothing: a copy of it is an initialized record.
    *self = DDS_DATAWRITER_QOS_DEFAULT;
    return DDS_RETCODE_OK;
}

// Releases the policies that can own memory; the remaining ones are plain values and need no call.
// The record must have been initialized, because the policy functions read the pointers and
// lengths they find in it. The results of the single calls are not collected, so the only failure
// reported is a null record.
DDS_ReturnCode_t DDS_DataWriterQos_finalize(WriterQos *self) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    DDS_UserDataQosPolicy_finalize(&self->user_data);
    DDS_TransportSelectionQosPolicy_finalize(&self->transport_selection);
    DDS_TransportUnicastQosPolicy_finalize(&self->unicast);
    DDS_TransportEncapsulationQosPolicy_finalize(&self->encapsulation);
    DDS_PublishModeQosPolicy_finalize(&self->publish_mode);
    DDS_DataTags_finalize(&self->data_tags);
    DDS_PropertyQosPolicy_finalize(&self->property);
    DDS_AvailabilityQosPolicy_finalize(&self->availability);
    DDS_MultiChannelQosPolicy_finalize(&self->multi_channel);
    DDS_EntityNameQosPolicy_finalize(&self->publication_name);
    DDS_DataRepresentationQosPolicy_finalize(&self->representation);
    DDS_DurabilityQosPolicy_finalize(&self->durability);
    return DDS_RETCODE_OK;
}

// Differs from initialize in two ways: it releases what the record held before, so the record must
// already be initialized, and it then replaces the multi-channel, publish mode and representation
// policies with their own defaults.
DDS_ReturnCode_t DDS_DataWriterQos_get_defaultI(WriterQos *self) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    // Has to run before the assignment below, which overwrites the pointers to the old contents.
    DDS_DataWriterQos_finalize(self);
    *self = DDS_DATAWRITER_QOS_DEFAULT;
    DDS_MultiChannelQosPolicy_get_default(&self->multi_channel);
    DDS_PublishModeQosPolicy_get_default(&self->publish_mode);
    // On failure the old contents are already gone and the other defaults are in place. The caller
    // still holds a record to finalize, but not the one it passed in.
    if (!DDS_DataRepresentationQosPolicy_get_writer_default(&self->representation)) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_GET_FAILURE_s, "writer default data representation");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Deep copy into an initialized record. Policies that can own memory go through their copy
// function, where a null return means failure; the others are assigned. A failure returns at once
// without undoing earlier members, so self can be left with a mixture of old and new policies.
DDS_ReturnCode_t DDS_DataWriterQos_copy(WriterQos *self, const WriterQos *source) {
    if (self == nullptr || source == nullptr) {
        // The log calls the two arguments out and in, and when both are null it names out.
        DDSLog_exceptionTemplate(SUBMODULE, __func__, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s",
                                 self == nullptr ? "out" : "in");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Copying a record onto itself would make the member copy functions read and write the same
    // storage, so it ends here as a success.
    if (self == source) return DDS_RETCODE_OK;
    // The first step that can fail comes before any assignment, so a failure here leaves every
    // other policy of self as it was.
    if (DDS_DurabilityQosPolicy_copy(&self->durability, &source->durability) == nullptr) {
        return copyFailed("durability", __func__);
    }
    // From here to protocol the policies are assigned as plain values. Finalize has no call for
    // any of them, which is the condition for assignment: an owning policy copied like this would
    // be released twice.
    self->durability_service = source->durability_service;
    self->deadline = source->deadline;
    self->latency_budget = source->latency_budget;
    self->liveliness = source->liveliness;
    self->reliability = source->reliability;
    self->destination_order = source->destination_order;
    self->history = source->history;
    self->resource_limits = source->resource_limits;
    self->transport_priority = source->transport_priority;
    self->lifespan = source->lifespan;
    self->ownership = source->ownership;
    self->ownership_strength = source->ownership_strength;
    self->writer_data_lifecycle = source->writer_data_lifecycle;
    self->writer_resource_limits = source->writer_resource_limits;
    self->protocol = source->protocol;
    // From this point a failure leaves a mixed record. If unicast fails, for instance, user_data
    // and transport_selection already hold the source's contents while encapsulation and the later
    // policies keep the old ones.
    if (DDS_UserDataQosPolicy_copy(&self->user_data, &source->user_data) == nullptr) {
        return copyFailed("user_data", __func__);
    }
    if (DDS_TransportSelectionQosPolicy_copy(&self->transport_selection, &source->transport_selection) == nullptr) {
        return copyFailed("transport_selection", __func__);
    }
    if (DDS_TransportUnicastQosPolicy_copy(&self->unicast, &source->unicast) == nullptr) {
        return copyFailed("unicast", __func__);
    }
    if (DDS_TransportEncapsulationQosPolicy_copy(&self->encapsulation, &source->encapsulation) == nullptr) {
        return copyFailed("encapsulation", __func__);
    }
    if (DDS_PublishModeQosPolicy_copy(&self->publish_mode, &source->publish_mode) == nullptr) {
        return copyFailed("Publish publish_mode", __func__);
    }
    if (DDS_PropertyQosPolicy_copy(&self->property, &source->property) == nullptr) {
        return copyFailed("property", __func__);
    }
    if (DDS_DataTags_copy(&self->data_tags, &source->data_tags) == nullptr) {
        return copyFailed("data_tags", __func__);
    }
    // Assignment carries plugin_data over as it is, so both records refer to the same plugin data
    // and neither releases it in finalize.
    self->type_support = source->type_support;
    self->service = source->service;
    self->batch = source->batch;
    if (DDS_MultiChannelQosPolicy_copy(&self->multi_channel, &source->multi_channel) == nullptr) {
        return copyFailed("multi_channel", __func__);
    }
    if (DDS_AvailabilityQosPolicy_copy(&self->availability, &source->availability) == nullptr) {
        return copyFailed("availability", __func__);
    }
    if (DDS_EntityNameQosPolicy_copy(&self->publication_name, &source->publication_name) == nullptr) {
        return copyFailed("publication_name", __func__);
    }
    if (DDS_TopicQueryDispatchQosPolicy_copy(&self->topic_query_dispatch, &source->topic_query_dispatch) == nullptr) {
        return copyFailed("topic_query_dispatch", __func__);
    }
    if (DDS_DataRepresentationQosPolicy_copy(&self->representation, &source->representation) == nullptr) {
        return copyFailed("representation", __func__);
    }
    // Reached only when each fallible copy has succeeded.
    self->transfer_mode = source->transfer_mode;
    return DDS_RETCODE_OK;
}

DDS_Boolean DDS_DataWriterQos_equals(const WriterQos *left, const WriterQos *right) {
    // Turns logging on, so an unequal pair leaves a message. Code for which a difference is an
    // ordinary outcome calls the variant below with log false, as save does.
    return DDS_DataWriterQos_equals_w_params(left, right, DDS_BOOLEAN_TRUE);
}

// Walks the comparison table and stops at the first policy that differs; the log flag affects only
// the message, not the result.
DDS_Boolean DDS_DataWriterQos_equals_w_params(const WriterQos *left, const WriterQos *right, DDS_Boolean log) {
    // Two null records count as equal and one null record as different. Neither case is logged.
    if (left == nullptr || right == nullptr) return toBoolean(left == right);
    const char *different = firstDifference(kComparisons, *left, *right);
    if (different == nullptr) return DDS_BOOLEAN_TRUE;
    if (log) {
        // Compares addresses, not text, which works because the table entry and this test use the
        // same array. Data tags are logged with their own message, and the other labels go through
        // the shared report.
        if (different == kDataTagsLabel) {
            DDSLog_exception(SUBMODULE, __func__, DDS_LOG_COMPARE_UNEQUAL_s, kDataTagsLabel);
        } else {
            reportUnequal("DDS_DataWriterQos_equals_w_params", different);
        }
    }
    return DDS_BOOLEAN_FALSE;
}

// Overlays a topic's policies on a writer record. Policies that are not named here, such as
// user_data, ownership_strength and publish_mode, keep the writer's values. There is no return
// code: a null argument leaves the record untouched without a message, and a failed copy is logged
// while the remaining steps go on.
void DDS_DataWriterQos_copy_from_topic_qosI(WriterQos *self, const DDS_TopicQos *topic_qos) {
    if (self == nullptr || topic_qos == nullptr) return;
    // These policies are plain values in both records, so assignment is enough. Representation and
    // durability can own memory and are copied by function further down.
    self->durability_service = topic_qos->durability_service;
    self->deadline = topic_qos->deadline;
    self->latency_budget = topic_qos->latency_budget;
    self->liveliness = topic_qos->liveliness;
    self->reliability = topic_qos->reliability;
    self->destination_order = topic_qos->destination_order;
    self->history = topic_qos->history;
    self->resource_limits = topic_qos->resource_limits;
    self->transport_priority = topic_qos->transport_priority;
    self->lifespan = topic_qos->lifespan;
    self->ownership = topic_qos->ownership;
    if (DDS_DataRepresentationQosPolicy_copy_from_topic_qos(&self->representation, &topic_qos->representation,
                                                            DDS_BOOLEAN_TRUE) == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_COPY_FAILURE_s, "representation");
    }
    // A writer publishes in one representation: the topic's first.
    if (DDS_DataRepresentationIdSeq_get_length(&self->representation.value) > 1) {
        DDS_DataRepresentationIdSeq_set_length(&self->representation.value, 1);
    }
    if (DDS_DurabilityQosPolicy_copy(&self->durability, &topic_qos->durability) == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, __func__, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "%s", "durability");
    }
}

// Writes the record as a datawriter_qos element. Each policy receives its counterpart in base, so
// that the output can be limited to what differs; a null base is how to_string_w_params asks for
// everything. Errors are kept in the context, not returned.
void DDS_DataWriterQos_save(const WriterQos *self, const WriterQos *base, const char *name, ZUVXMLSaveContext *context,
                            const DDS_QosPrintFormat *format) {
    // A context that already carries an error makes this call do nothing, so a chain of saves
    // needs no check after each one.
    if (self == nullptr || context == nullptr || context->error != 0) return;
    // Without a format, private settings stay out of the output.
    const DDS_Boolean printPrivate = format != nullptr ? format->print_private : DDS_BOOLEAN_FALSE;
    // The frame lives until the function returns, so its destructor runs after the last policy and
    // on the early return below as well.
    QosElementFrame frame("datawriter_qos", name, context, format);
    // For a record equal to its base only the frame's own work is done and no policy is saved.
    // Logging is off because a difference is the normal case here, not an error.
    if (base != nullptr && DDS_DataWriterQos_equals_w_params(self, base, DDS_BOOLEAN_FALSE)) return;
    // The policies are saved in the order of these calls, which is independent of the order in the
    // comparison table.
    DDS_DurabilityQosPolicy_save(&self->durability, baseOf(base, &WriterQos::durability), context);
    DDS_DurabilityServiceQosPolicy_save(&self->durability_service, baseOf(base, &WriterQos::durability_service),
                                        context);
    DDS_DeadlineQosPolicy_save(&self->deadline, baseOf(base, &WriterQos::deadline), context);
    DDS_LatencyBudgetQosPolicy_save("latency_budget", &self->latency_budget, baseOf(base, &WriterQos::latency_budget),
                                    DDS_BOOLEAN_FALSE, context);
    DDS_LivelinessQosPolicy_save(&self->liveliness, baseOf(base, &WriterQos::liveliness), context);
    // Private printing reaches three policies: reliability here, and the writer resource limits
    // and protocol below.
    DDS_ReliabilityQosPolicy_save(&self->reliability, baseOf(base, &WriterQos::reliability), printPrivate, context);
    DDS_DestinationOrderQosPolicy_save(&self->destination_order, baseOf(base, &WriterQos::destination_order), context);
    DDS_HistoryQosPolicy_save(&self->history, baseOf(base, &WriterQos::history), context);
    DDS_ResourceLimitsQosPolicy_save(&self->resource_limits, baseOf(base, &WriterQos::resource_limits), context);
    DDS_TransportPriorityQosPolicy_save(&self->transport_priority, baseOf(base, &WriterQos::transport_priority),
                                        context);
    DDS_LifespanQosPolicy_save(&self->lifespan, baseOf(base, &WriterQos::lifespan), context);
    DDS_UserDataQosPolicy_save(&self->user_data, baseOf(base, &WriterQos::user_data), context);
    DDS_OwnershipQosPolicy_save(&self->ownership, baseOf(base, &WriterQos::ownership), context);
    DDS_OwnershipStrengthQosPolicy_save(&self->ownership_strength, baseOf(base, &WriterQos::ownership_strength),
                                        context);
    DDS_WriterDataLifecycleQosPolicy_save("writer_data_lifecycle", &self->writer_data_lifecycle,
                                          baseOf(base, &WriterQos::writer_data_lifecycle), context);
    DDS_DataRepresentationQosPolicy_save(&self->representation, baseOf(base, &WriterQos::representation), context);
    DDS_DataTagQosPolicy_save(&self->data_tags, baseOf(base, &WriterQos::data_tags), context);
    DDS_DataWriterResourceLimitsQosPolicy_save(&self->writer_resource_limits,
                                               baseOf(base, &WriterQos::writer_resource_limits), printPrivate, context);
    DDS_DataWriterProtocolQosPolicy_save(&self->protocol, baseOf(base, &WriterQos::protocol), printPrivate, context);
    DDS_TransportSelectionQosPolicy_save(&self->transport_selection, baseOf(base, &WriterQos::transport_selection),
                                         context);
    DDS_TransportUnicastQosPolicy_save("unicast", &self->unicast, baseOf(base, &WriterQos::unicast), context);
    DDS_TransportEncapsulationQosPolicy_save(&self->encapsulation, baseOf(base, &WriterQos::encapsulation), context);
    DDS_PublishModeQosPolicy_save("publish_mode", &self->publish_mode, baseOf(base, &WriterQos::publish_mode),
                                  DDS_BOOLEAN_FALSE, context);
    DDS_PropertyQosPolicy_save(&self->property, baseOf(base, &WriterQos::property), context);
    DDS_ServiceQosPolicy_save(&self->service, baseOf(base, &WriterQos::service), DDS_BOOLEAN_FALSE, context);
    DDS_BatchQosPolicy_save(&self->batch, baseOf(base, &WriterQos::batch), context);
    DDS_MultiChannelQosPolicy_save(&self->multi_channel, baseOf(base, &WriterQos::multi_channel), context);
    DDS_AvailabilityQosPolicy_save(&self->availability, baseOf(base, &WriterQos::availability), context);
    DDS_EntityNameQosPolicy_save("publication_name", &self->publication_name,
                                 baseOf(base, &WriterQos::publication_name), context);
    DDS_TopicQueryDispatchQosPolicy_save(&self->topic_query_dispatch, baseOf(base, &WriterQos::topic_query_dispatch),
                                         context);
    DDS_DataWriterTransferModeQosPolicy_save(&self->transfer_mode, baseOf(base, &WriterQos::transfer_mode), context);
    DDS_TypeSupportQosPolicy_save(&self->type_support, baseOf(base, &WriterQos::type_support), context);
}

// Renders the record relative to base. All pointers but buffer are checked here, and the first
// null one found, in the order self, size, format, base, ends the call; buffer goes on to the
// renderer as given.
DDS_ReturnCode_t DDS_DataWriterQos_to_string_w_params(const WriterQos *self, char *buffer, DDS_UnsignedLong *size,
                                                      const WriterQos *base, const DDS_QosPrintFormat *format) {
    if (badParameter(self, "self", SUBMODULE, __func__) || badParameter(size, "string_size", SUBMODULE, __func__) ||
        badParameter(format, "format", SUBMODULE, __func__) || badParameter(base, "base", SUBMODULE, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The sentinel is recognised by address and becomes a null base. A different record with the
    // same values stays an ordinary base and hides the members equal to it.
    const WriterQos *against = base == DDS_DATAWRITER_QOS_PRINT_ALL ? nullptr : base;
    return renderQosText(kTextType, self, against, buffer, size, format, __func__);
}

// Convenience form with the default format, giving only the members that differ from the initial
// value.
DDS_ReturnCode_t DDS_DataWriterQos_to_string(const WriterQos *self, char *buffer, DDS_UnsignedLong *size) {
    if (badParameter(self, "self", SUBMODULE, __func__) || badParameter(size, "string_size", SUBMODULE, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Against a record of the initial value (the constant itself asks for
    // every member).
    WriterQos initial;
    // The result can be ignored because a null pointer is the only thing initialize rejects.
    DDS_DataWriterQos_initialize(&initial);
    const DDS_QosPrintFormat format = DDS_QosPrintFormat_INITIALIZER;
    // The code is kept in a variable so that the local record is finalized on success and on
    // failure alike.
    const DDS_ReturnCode_t rc = DDS_DataWriterQos_to_string_w_params(self, buffer, size, &initial, &format);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, __func__, ZUV_LOG_ANY_FAILURE_s, "%s",
                                 "Failed to obtain string for DDS_DataWriterQos object");
    }
    DDS_DataWriterQos_finalize(&initial);
    return rc;
}

// Gives the shared printer toStringUntyped as its way to obtain the text, so the output has the
// same form as to_string: differences from the initial value.
DDS_ReturnCode_t DDS_DataWriterQos_print(const WriterQos *self) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    return printQosText(kTextType, self, toStringUntyped, __func__);
}

// Works like print but sends the text to the log, together with the publication name taken from
// the record. The participant argument has no influence on the result.
DDS_ReturnCode_t DDS_DataWriterQos_log(const WriterQos *self, DDS_DomainParticipant *) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    return logEntityQosText(kTextType, self, toStringUntyped, self->publication_name, __func__);
}

// Gives access to the sentinel by a call, for code that should not refer to the variable itself.
const WriterQos *DDS_DataWriterQos_get_print_all_sentinelI(void) { return DDS_DATAWRITER_QOS_PRINT_ALL; }

}  // extern "C"
