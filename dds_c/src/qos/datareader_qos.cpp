// The data reader QoS record: initial value and defaults, copy, equality,
// the overlay of a topic's policies, XML save and text.
#include "dds_c/dds_c_datareader_qos.h"
#include "qos/entity_qos.h"
#include "qos/qos_text.h"

// Manages the whole reader QoS record by applying one operation after another to its member
// policies. A single initial record is built at start-up, and initialization and defaults start
// from copies of it. Members that own resources go through their own copy and finalize functions,
// while the others are plainly assigned. Equality runs through a table of comparisons, and XML
// saving uses it to skip a record that matches its base. The text functions pass the save function
// to shared rendering code through a small descriptor. A new member therefore has to be added to
// the initial value, copy, comparison table and save, and to finalize if it owns anything.
#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

using namespace qolv::qos;

namespace {

using Qos = DDS_DataReaderQos;

// The initial value: every policy's own initial value, the representation
// list empty.  Owned members hold nothing.
Qos initialRecord() {
    // Value-initialized first, so that a field which a policy's own initializer leaves alone does
    // not hold an indeterminate value.
    Qos q{};
    DDS_DurabilityQosPolicy_initialize(&q.durability);
    q.deadline.period = DDS_DURATION_INFINITE;
    q.latency_budget.duration = DDS_DURATION_ZERO;
    DDS_LivelinessQosPolicy_get_default(&q.liveliness);
    DDS_ReliabilityQosPolicy_get_default(&q.reliability);
    DDS_DestinationOrderQosPolicy_get_default(&q.destination_order);
    DDS_HistoryQosPolicy_get_default(&q.history);
    DDS_ResourceLimitsQosPolicy_get_default(&q.resource_limits);
    DDS_UserDataQosPolicy_initialize(&q.user_data);
    DDS_OwnershipQosPolicy_get_default(&q.ownership);
    DDS_TimeBasedFilterQosPolicy_get_default(&q.time_based_filter);
    DDS_ReaderDataLifecycleQosPolicy_get_default(&q.reader_data_lifecycle);
    // Leaves the list empty on purpose: DDS_DataReaderQos_get_defaultI asks for the reader's
    // default representation separately.
    DDS_DataRepresentationQosPolicy_initialize(&q.representation);
    DDS_TypeConsistencyEnforcementQosPolicy_get_default(&q.type_consistency);
    DDS_DataTags_initialize(&q.data_tags);
    DDS_DataReaderResourceLimitsQosPolicy_get_default(&q.reader_resource_limits);
    DDS_DataReaderProtocolQosPolicy_get_default(&q.protocol);
    DDS_TransportSelectionQosPolicy_initialize(&q.transport_selection);
    DDS_TransportUnicastQosPolicy_initialize(&q.unicast);
    DDS_TransportMulticastQosPolicy_initialize(&q.multicast);
    DDS_TransportEncapsulationQosPolicy_initialize(&q.encapsulation);
    DDS_PropertyQosPolicy_initialize(&q.property);
    DDS_ServiceQosPolicy_get_default(&q.service);
    DDS_AvailabilityQosPolicy_initialize(&q.availability);
    DDS_EntityNameQosPolicy_initialize(&q.subscription_name);
    q.transport_priority.value = 0;
    DDS_TypeSupportQosPolicy_get_default(&q.type_support);
    return q;
}

// Builds one table entry from a label and a comparison call. The call is written in terms of a and
// b, the parameters of the lambda made here. The lambda captures nothing, and the test against 0
// turns a DDS_Boolean into a bool. Commas inside the call are harmless to the macro because they
// sit within its parentheses.
#define QOLV_EQ(LABEL, CALL)                                          \
    {                                                                 \
        LABEL, [](const Qos &a, const Qos &b) { return (CALL) != 0; } \
    }

// A named array rather than a literal in the table, because DDS_DataReaderQos_equals_w_params
// recognizes this entry by its address. Two equal string literals need not share one address.
const char kDataTagsLabel[] = "data_tags";

// One entry for each member that initialRecord sets. A member left out here would make records
// that differ only in it compare as equal, and DDS_DataReaderQos_save would then write none of its
// policies for such a record. The labels are what the log shows for a mismatch.
const PolicyComparison<Qos> kComparisons[] = {
    QOLV_EQ("DDS_AvailabilityQosPolicy", DDS_AvailabilityQosPolicy_equals(&a.availability, &b.availability)),
    QOLV_EQ("DDS_DeadlineQosPolicy", DDS_DeadlineQosPolicy_equals(&a.deadline, &b.deadline)),
    QOLV_EQ("DestinationOrderQosPolicy",
            DDS_DestinationOrderQosPolicy_equals(&a.destination_order, &b.destination_order)),
    QOLV_EQ("DDS_DurabilityQosPolicy", DDS_DurabilityQosPolicy_equals(&a.durability, &b.durability)),
    QOLV_EQ("DDS_TransportEncapsulationQosPolicy",
            DDS_TransportEncapsulationQosPolicy_equals(&a.encapsulation, &b.encapsulation)),
    QOLV_EQ("DDS_HistoryQosPolicy", DDS_HistoryQosPolicy_equals(&a.history, &b.history)),
    QOLV_EQ("DDS_LatencyBudgetQosPolicy", DDS_LatencyBudgetQosPolicy_equalI(&a.latency_budget, &b.latency_budget)),
    QOLV_EQ("DDS_LivelinessQosPolicy", DDS_LivelinessQosPolicy_equals(&a.liveliness, &b.liveliness)),
    QOLV_EQ("TransportMulticastQosPolicy", DDS_TransportMulticastQosPolicy_equals(&a.multicast, &b.multicast)),
    QOLV_EQ("DDS_OwnershipQosPolicy", DDS_OwnershipQosPolicy_equals(&a.ownership, &b.ownership)),
    QOLV_EQ("DDS_PropertyQosPolicy", DDS_PropertyQosPolicy_equals(&a.property, &b.property, DDS_BOOLEAN_FALSE)),
    QOLV_EQ(kDataTagsLabel, DDS_DataTagQosPolicy_equals(&a.data_tags, &b.data_tags)),
    QOLV_EQ("DataReaderProtocolQosPolicy", DDS_DataReaderProtocolQosPolicy_equals(&a.protocol, &b.protocol)),
    QOLV_EQ("ReaderDataLifecycleQosPolicy",
            DDS_ReaderDataLifecycleQosPolicy_equals(&a.reader_data_lifecycle, &b.reader_data_lifecycle)),
    QOLV_EQ("DataReaderResourceLimitsQosPolicy",
            DDS_DataReaderResourceLimitsQosPolicy_equals(&a.reader_resource_limits, &b.reader_resource_limits)),
    QOLV_EQ("DDS_ReliabilityQosPolicy", DDS_ReliabilityQosPolicy_equals(&a.reliability, &b.reliability)),
    QOLV_EQ("DDS_ResourceLimitsQosPolicy", DDS_ResourceLimitsQosPolicy_equals(&a.resource_limits, &b.resource_limits)),
    QOLV_EQ("DDS_ServiceQosPolicy", DDS_ServiceQosPolicy_equals(&a.service, &b.service)),
    QOLV_EQ("EntityNameQosPolicy", DDS_EntityNameQosPolicy_equals(&a.subscription_name, &b.subscription_name)),
    QOLV_EQ("TimeBasedFilterQosPolicy",
            DDS_TimeBasedFilterQosPolicy_equals(&a.time_based_filter, &b.time_based_filter)),
    QOLV_EQ("DDS_TransportPriorityQosPolicy",
            DDS_TransportPriorityQosPolicy_equals(&a.transport_priority, &b.transport_priority)),
    QOLV_EQ("TransportSelectionQosPolicy",
            DDS_TransportSelectionQosPolicy_equals(&a.transport_selection, &b.transport_selection)),
    QOLV_EQ("TypeConsistencyEnforcementQosPolicy",
            DDS_TypeConsistencyEnforcementQosPolicy_equals(&a.type_consistency, &b.type_consistency)),
    QOLV_EQ("DDS_TypeSupportQosPolicy", DDS_TypeSupportQosPolicy_equals(&a.type_support, &b.type_support)),
    QOLV_EQ("DDS_TransportUnicastQosPolicy", DDS_TransportUnicastQosPolicy_equals(&a.unicast, &b.unicast)),
    QOLV_EQ("DDS_UserDataQosPolicy", DDS_UserDataQosPolicy_equals(&a.user_data, &b.user_data)),
    QOLV_EQ("DDS_DataRepresentationQosPolicy",
            DDS_DataRepresentationQosPolicy_equals(&a.representation, &b.representation)),
};

#undef QOLV_EQ

// Adapter with untyped pointers, so that the shared text code can save a record without knowing
// its type. Both pointers must refer to reader QoS records; base may be null, which means no
// comparison. No profile name is passed.
void saveUntyped(const void *qos, const void *base, ZUVXMLSaveContext *ctx, const DDS_QosPrintFormat *format) {
    DDS_DataReaderQos_save(static_cast<const Qos *>(qos), static_cast<const Qos *>(base), nullptr, ctx, format);
}

// Converter handed to the print and log functions. It goes through DDS_DataReaderQos_to_string, so
// it compares against the initial value.
DDS_ReturnCode_t toStringUntyped(const void *qos, char *buffer, DDS_UnsignedLong *size) {
    return DDS_DataReaderQos_to_string(static_cast<const Qos *>(qos), buffer, size);
}

// Ties the type name, the save adapter, the log submodule and a readable title together for the
// shared text functions.
const QosTextType kTextType = {"DDS_DataReaderQos", saveUntyped, SUBMODULE, "DataReader QoS"};

// Takes the caller's name as an argument, because __func__ used in here would name this helper in
// the log. Returning the code lets the caller log and leave in one statement.
DDS_ReturnCode_t copyFailed(const char *member, const char *method) {
    DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, member);
    return DDS_RETCODE_ERROR;
}

}  // namespace

extern "C" {

// Filled by a function call during start-up. Static initializers in other source files must not
// read it, since they may run before it has its values.
const DDS_DataReaderQos DDS_DATAREADER_QOS_DEFAULT = initialRecord();
// Holds the same values as the default record but is a separate object. Comparing contents cannot
// tell the two apart; only the address can.
const DDS_DataReaderQos DDS_DATAREADER_QOS_USE_TOPIC_QOS = initialRecord();
// Points at the default record itself, so passing the address of DDS_DATAREADER_QOS_DEFAULT as a
// base also asks for every member.
const DDS_DataReaderQos *DDS_DATAREADER_QOS_PRINT_ALL = &DDS_DATAREADER_QOS_DEFAULT;

// Overwrites the record without releasing what it held. Use it on fresh storage, or finalize
// first, as DDS_DataReaderQos_get_defaultI does.
DDS_ReturnCode_t DDS_DataReaderQos_initialize(Qos *self) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    // The initial record owns nothing: a copy of it is an initialized record.
    *self = DDS_DATAREADER_QOS_DEFAULT;
    return DDS_RETCODE_OK;
}

// Releases the members that own something. These are the same eleven that DDS_DataReaderQos_copy
// handles with copy functions, and the two sets must stay in step: a deep-copied member missing
// here would leak. The remaining members need no release.
DDS_ReturnCode_t DDS_DataReaderQos_finalize(Qos *self) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    DDS_UserDataQosPolicy_finalize(&self->user_data);
    DDS_TransportSelectionQosPolicy_finalize(&self->transport_selection);
    DDS_TransportUnicastQosPolicy_finalize(&self->unicast);
    DDS_TransportMulticastQosPolicy_finalize(&self->multicast);
    DDS_TransportEncapsulationQosPolicy_finalize(&self->encapsulation);
    // This call reports trouble only in the log, so the function still returns OK if the tags
    // could not be released.
    DDS_DataTags_finalize(&self->data_tags);
    DDS_PropertyQosPolicy_finalize(&self->property);
    DDS_AvailabilityQosPolicy_finalize(&self->availability);
    DDS_EntityNameQosPolicy_finalize(&self->subscription_name);
    DDS_DataRepresentationQosPolicy_finalize(&self->representation);
    DDS_DurabilityQosPolicy_finalize(&self->durability);
    return DDS_RETCODE_OK;
}

// Needs a record that is already initialized, because it is finalized before being overwritten.
// Raw storage would have its indeterminate pointers released.
DDS_ReturnCode_t DDS_DataReaderQos_get_defaultI(Qos *self) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    // Has to precede the assignment, which would otherwise drop the only pointers to the members'
    // memory.
    DDS_DataReaderQos_finalize(self);
    *self = DDS_DATAREADER_QOS_DEFAULT;
    // Makes the result differ from DDS_DATAREADER_QOS_DEFAULT, whose representation list is empty.
    // If this fails, the other members already hold their initial values, and the record still has
    // to be finalized by its owner.
    if (!DDS_DataRepresentationQosPolicy_get_reader_default(&self->representation)) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_GET_FAILURE_s, "reader default data representation");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Copies member by member and stops at the first failure, without undoing earlier steps. If
// unicast fails, for instance, durability, the plainly assigned members, user_data and
// transport_selection already hold the source's values, while multicast and later ones keep their
// old ones. The caller still owns self and must finalize it.
DDS_ReturnCode_t DDS_DataReaderQos_copy(Qos *self, const Qos *source) {
    if (badParameter(self, "out", SUBMODULE, __func__) || badParameter(source, "in", SUBMODULE, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Copying a record onto itself is a success with nothing to do, and it spares the copy
    // functions a source that is also their target.
    if (self == source) return DDS_RETCODE_OK;
    if (DDS_DurabilityQosPolicy_copy(&self->durability, &source->durability) == nullptr) {
        return copyFailed("durability", __func__);
    }
    // Plain assignment is enough for the members from here to type_support, none of which
    // DDS_DataReaderQos_finalize releases. If one of them came to own memory, assignment would
    // leave two records holding the same pointer, so it would need a copy function and a finalize
    // call.
    self->deadline = source->deadline;
    self->latency_budget = source->latency_budget;
    self->liveliness = source->liveliness;
    self->reliability = source->reliability;
    self->destination_order = source->destination_order;
    self->history = source->history;
    self->resource_limits = source->resource_limits;
    self->ownership = source->ownership;
    self->time_based_filter = source->time_based_filter;
    self->reader_data_lifecycle = source->reader_data_lifecycle;
    self->type_consistency = source->type_consistency;
    self->reader_resource_limits = source->reader_resource_limits;
    self->protocol = source->protocol;
    self->service = source->service;
    self->transport_priority = source->transport_priority;
    self->type_support = source->type_support;
    if (DDS_UserDataQosPolicy_copy(&self->user_data, &source->user_data) == nullptr) {
        return copyFailed("user_data", __func__);
    }
    if (DDS_TransportSelectionQosPolicy_copy(&self->transport_selection, &source->transport_selection) == nullptr) {
        return copyFailed("transport_selection", __func__);
    }
    if (DDS_TransportUnicastQosPolicy_copy(&self->unicast, &source->unicast) == nullptr) {
        return copyFailed("unicast", __func__);
    }
    if (DDS_TransportMulticastQosPolicy_copy(&self->multicast, &source->multicast) == nullptr) {
        return copyFailed("multicast", __func__);
    }
    if (DDS_TransportEncapsulationQosPolicy_copy(&self->encapsulation, &source->encapsulation) == nullptr) {
        return copyFailed("encapsulation", __func__);
    }
    if (DDS_PropertyQosPolicy_copy(&self->property, &source->property) == nullptr) {
        return copyFailed("property", __func__);
    }
    // DDS_DataTags_copy logs its own message on failure, so a failure here gives two entries: the
    // policy's and the one naming the member.
    if (DDS_DataTags_copy(&self->data_tags, &source->data_tags) == nullptr) {
        return copyFailed("data_tags", __func__);
    }
    if (DDS_AvailabilityQosPolicy_copy(&self->availability, &source->availability) == nullptr) {
        return copyFailed("availability", __func__);
    }
    if (DDS_EntityNameQosPolicy_copy(&self->subscription_name, &source->subscription_name) == nullptr) {
        return copyFailed("subscription_name", __func__);
    }
    if (DDS_DataRepresentationQosPolicy_copy(&self->representation, &source->representation) == nullptr) {
        return copyFailed("representation", __func__);
    }
    return DDS_RETCODE_OK;
}

// Logs the mismatch. Code for which a difference is an ordinary outcome should call the variant
// below with logging off, as the save function does.
DDS_Boolean DDS_DataReaderQos_equals(const Qos *left, const Qos *right) {
    return DDS_DataReaderQos_equals_w_params(left, right, DDS_BOOLEAN_TRUE);
}

DDS_Boolean DDS_DataReaderQos_equals_w_params(const Qos *left, const Qos *right, DDS_Boolean log) {
    // Two null pointers are equal and a single null is not. This path stays silent even when
    // logging is requested.
    if (left == nullptr || right == nullptr) return toBoolean(left == right);
    // A null result means that no table entry found a difference; otherwise it is the label of an
    // entry that did.
    const char *different = firstDifference(kComparisons, *left, *right);
    if (different == nullptr) return DDS_BOOLEAN_TRUE;
    if (log) {
        // Compares addresses, not text, which works because the table stores this very array. Data
        // tags get their own message in the log, and other labels go through the shared report.
        if (different == kDataTagsLabel) {
            DDSLog_exception(SUBMODULE, __func__, DDS_LOG_COMPARE_UNEQUAL_s, kDataTagsLabel);
        } else {
            reportUnequal("DDS_DataReaderQos_equals_w_params", different);
        }
    }
    return DDS_BOOLEAN_FALSE;
}

// Overlays eleven policies from the topic and leaves the rest of the reader's record as it was,
// such as user_data, data_tags and the transport settings. The reader record must be initialized
// beforehand. Null arguments are ignored without a message.
void DDS_DataReaderQos_copy_from_topic_qosI(Qos *self, const DDS_TopicQos *topic_qos) {
    if (self == nullptr || topic_qos == nullptr) return;
    self->deadline = topic_qos->deadline;
    self->latency_budget = topic_qos->latency_budget;
    self->liveliness = topic_qos->liveliness;
    self->reliability = topic_qos->reliability;
    self->destination_order = topic_qos->destination_order;
    self->history = topic_qos->history;
    self->resource_limits = topic_qos->resource_limits;
    self->ownership = topic_qos->ownership;
    self->transport_priority = topic_qos->transport_priority;
    // A failure here is logged and does not stop the function, so durability is still attempted.
    // As nothing is returned, the caller cannot tell a partial overlay from a full one except by
    // the log.
    if (DDS_DataRepresentationQosPolicy_copy_from_topic_qos(&self->representation, &topic_qos->representation,
                                                            DDS_BOOLEAN_FALSE) == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_COPY_FAILURE_s, "representation");
    }
    if (DDS_DurabilityQosPolicy_copy(&self->durability, &topic_qos->durability) == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_COPY_FAILURE_s, "durability");
    }
}

// Writes the record to the XML context, policy by policy, in the order of the calls below. With a
// base, each policy receives the matching member of it to compare against; without one, each
// receives no base.
void DDS_DataReaderQos_save(const Qos *self, const Qos *base, const char *name, ZUVXMLSaveContext *context,
                            const DDS_QosPrintFormat *format) {
    // A context that already carries an error gets no further output, not even the enclosing
    // element.
    if (self == nullptr || context == nullptr || context->error != 0) return;
    // Without a format, private settings stay out. The flag reaches only the reliability and
    // protocol policies.
    const DDS_Boolean printPrivate = format != nullptr ? format->print_private : DDS_BOOLEAN_FALSE;
    // Lives until the function returns, so it encloses the policies saved below. It is built
    // before the equality test, which means its constructor and destructor run even when the
    // record matches its base.
    QosElementFrame frame("datareader_qos", name, context, format);
    // Logging is off because a difference from the base is the normal case here, not an error.
    if (base != nullptr && DDS_DataReaderQos_equals_w_params(self, base, DDS_BOOLEAN_FALSE)) return;
    // The member is given as a pointer-to-member instead of &base->durability, because base may be
    // null.
    DDS_DurabilityQosPolicy_save(&self->durability, baseOf(base, &Qos::durability), context);
    DDS_DeadlineQosPolicy_save(&self->deadline, baseOf(base, &Qos::deadline), context);
    DDS_LatencyBudgetQosPolicy_save("latency_budget", &self->latency_budget, baseOf(base, &Qos::latency_budget),
                                    DDS_BOOLEAN_FALSE, context);
    DDS_LivelinessQosPolicy_save(&self->liveliness, baseOf(base, &Qos::liveliness), context);
    DDS_ReliabilityQosPolicy_save(&self->reliability, baseOf(base, &Qos::reliability), printPrivate, context);
    DDS_DestinationOrderQosPolicy_save(&self->destination_order, baseOf(base, &Qos::destination_order), context);
    DDS_HistoryQosPolicy_save(&self->history, baseOf(base, &Qos::history), context);
    DDS_ResourceLimitsQosPolicy_save(&self->resource_limits, baseOf(base, &Qos::resource_limits), context);
    DDS_UserDataQosPolicy_save(&self->user_data, baseOf(base, &Qos::user_data), context);
    DDS_OwnershipQosPolicy_save(&self->ownership, baseOf(base, &Qos::ownership), context);
    DDS_TimeBasedFilterQosPolicy_save(&self->time_based_filter, baseOf(base, &Qos::time_based_filter), context);
    DDS_ReaderDataLifecycleQosPolicy_save(&self->reader_data_lifecycle, baseOf(base, &Qos::reader_data_lifecycle),
                                          context);
    DDS_DataRepresentationQosPolicy_save(&self->representation, baseOf(base, &Qos::representation), context);
    DDS_TypeConsistencyEnforcementQosPolicy_save(&self->type_consistency, baseOf(base, &Qos::type_consistency),
                                                 context);
    // This policy repeats the error and equality tests on its own, so tags equal to the base's are
    // skipped even when other members differ.
    DDS_DataTagQosPolicy_save(&self->data_tags, baseOf(base, &Qos::data_tags), context);
    DDS_DataReaderResourceLimitsQosPolicy_save(&self->reader_resource_limits,
                                               baseOf(base, &Qos::reader_resource_limits), context);
    // The protocol policy also needs the reader's reliability kind, which lies outside its own
    // structure.
    DDS_DataReaderProtocolQosPolicy_save(&self->protocol, baseOf(base, &Qos::protocol), printPrivate,
                                         self->reliability.kind, context);
    DDS_TransportSelectionQosPolicy_save(&self->transport_selection, baseOf(base, &Qos::transport_selection), context);
    DDS_TransportUnicastQosPolicy_save("unicast", &self->unicast, baseOf(base, &Qos::unicast), context);
    DDS_TransportMulticastQosPolicy_save("multicast", &self->multicast, baseOf(base, &Qos::multicast), context);
    DDS_TransportEncapsulationQosPolicy_save(&self->encapsulation, baseOf(base, &Qos::encapsulation), context);
    DDS_PropertyQosPolicy_save(&self->property, baseOf(base, &Qos::property), context);
    DDS_ServiceQosPolicy_save(&self->service, baseOf(base, &Qos::service), DDS_BOOLEAN_FALSE, context);
    DDS_AvailabilityQosPolicy_save(&self->availability, baseOf(base, &Qos::availability), context);
    DDS_EntityNameQosPolicy_save("subscription_name", &self->subscription_name, baseOf(base, &Qos::subscription_name),
                                 context);
    DDS_TransportPriorityQosPolicy_save(&self->transport_priority, baseOf(base, &Qos::transport_priority), context);
    DDS_TypeSupportQosPolicy_save(&self->type_support, baseOf(base, &Qos::type_support), context);
}

// Renders the record relative to base. A null base is rejected as a bad parameter; to get every
// member, pass DDS_DATAREADER_QOS_PRINT_ALL. The buffer is the one pointer not checked here, and
// it is passed on as given.
DDS_ReturnCode_t DDS_DataReaderQos_to_string_w_params(const Qos *self, char *buffer, DDS_UnsignedLong *size,
                                                      const Qos *base, const DDS_QosPrintFormat *format) {
    // The tests stop at the first bad argument, so one call logs only one of them.
    if (badParameter(self, "self", SUBMODULE, __func__) || badParameter(size, "string_size", SUBMODULE, __func__) ||
        badParameter(format, "format", SUBMODULE, __func__) || badParameter(base, "base", SUBMODULE, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The marker is recognized by address, so a separate record with the same values is treated as
    // an ordinary base. Turning it into null makes the save function skip its equality test and
    // pass no base to the policies.
    const Qos *against = base == DDS_DATAREADER_QOS_PRINT_ALL ? nullptr : base;
    return renderQosText(kTextType, self, against, buffer, size, format, __func__);
}

// Gives the short form: a record that still has its initial values matches the base, so none of
// its policies are written.
DDS_ReturnCode_t DDS_DataReaderQos_to_string(const Qos *self, char *buffer, DDS_UnsignedLong *size) {
    if (badParameter(self, "self", SUBMODULE, __func__) || badParameter(size, "string_size", SUBMODULE, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Against a record of the initial value (the constant itself asks for
    // every member).
    Qos initial;
    // Needed before any other use, since the local record is indeterminate until then. The result
    // can be ignored because the only failure is a null pointer.
    DDS_DataReaderQos_initialize(&initial);
    const DDS_QosPrintFormat format = DDS_QosPrintFormat_INITIALIZER;
    const DDS_ReturnCode_t rc = DDS_DataReaderQos_to_string_w_params(self, buffer, size, &initial, &format);
    // Adds a message but does not return early, so that the local record below is still finalized
    // and the original code reaches the caller.
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, __func__, ZUV_LOG_ANY_FAILURE_s, "%s",
                                 "Failed to obtain string for DataReaderQos object");
    }
    DDS_DataReaderQos_finalize(&initial);
    return rc;
}

// Uses the same short form as DDS_DataReaderQos_to_string, because that is the converter it hands
// over.
DDS_ReturnCode_t DDS_DataReaderQos_print(const Qos *self) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    return printQosText(kTextType, self, toStringUntyped, __func__);
}

// Differs from printing in that it also passes the subscription name to the shared function, which
// is why self must be checked before this point.
DDS_ReturnCode_t DDS_DataReaderQos_log(const Qos *self) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    return logEntityQosText(kTextType, self, toStringUntyped, self->subscription_name, __func__);
}

// Returns the very pointer that DDS_DataReaderQos_to_string_w_params compares with, so the result
// can be passed there as base. It refers to a constant that callers must neither change nor
// finalize.
const Qos *DDS_DataReaderQos_get_print_all_sentinelI(void) { return DDS_DATAREADER_QOS_PRINT_ALL; }

}  // extern "C"
