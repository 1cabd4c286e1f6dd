// Handlers of the writer data lifecycle (with its sub-handler, shared
// with the discovery configuration's built-in writers), batch and topic
// query dispatch policies of writers.
#include "xml/xml_qos_convention.h"
#include "xml/xml_qos_handlers.h"
#include "xml/xml_qos_private.h"

using namespace qolv::xml;

namespace {

using WriterLifecycle = DDS_WriterDataLifecycleQosPolicy;

// The durations by the element code of their element (xml_qos_dispatch.cpp).
constexpr DurationPlace kWriterLifecycleDurations[] = {
    {97, "autopurge_unregistered_instances_delay", offsetof(WriterLifecycle, autopurge_unregistered_instances_delay),
     true},
    {25, "autopurge_disposed_instances_delay", offsetof(WriterLifecycle, autopurge_disposed_instances_delay), true},
};

using Batch = DDS_BatchQosPolicy;

// Offsets from the start of the batch policy; the handler searches this table first, then the
// booleans, then the durations.
constexpr LeafPlace kBatchSigned[] = {
    {"max_data_bytes", offsetof(Batch, max_data_bytes)},
    {"max_meta_data_bytes", offsetof(Batch, max_meta_data_bytes)},
    {"max_samples", offsetof(Batch, max_samples)},
};

// A tag listed here must not also be in kBatchSigned, which is searched earlier and would win.
constexpr LeafPlace kBatchBooleans[] = {
    {"enable", offsetof(Batch, enable)},
    {"thread_safe_write", offsetof(Batch, thread_safe_write)},
};

// The first column has to equal the code of the enclosing element, since "sec" and "nanosec" are
// told apart by it alone.
constexpr DurationPlace kBatchDurations[] = {
    {94, "max_flush_delay", offsetof(Batch, max_flush_delay), true},
    {95, "source_timestamp_resolution", offsetof(Batch, source_timestamp_resolution), true},
};

using TopicQuery = DDS_TopicQueryDispatchQosPolicy;

}  // namespace

extern "C" {

// Returns true for a leaf of this record, stored or refused, and false for everything else, so
// that a caller with further members can go on matching the tag.
DDS_Boolean DDS_XMLQos_onEndWriterDataLifecycleElement(DDS_XMLQos *self, WriterLifecycle *record, const char *tag,
                                                       const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndWriterDataLifecycleElement";
    if (self == nullptr || tag == nullptr || context == nullptr) return DDS_BOOLEAN_FALSE;
    const bool isSec = tagIs(tag, "sec");
    const bool flag = !isSec && tagIs(tag, "autodispose_unregistered_instances");
    // The end of a duration element and an unknown tag both take this path. No value is stored
    // from the tag's own text, so the record is not checked against the current offset.
    if (!flag && !isSec && !tagIs(tag, "nanosec")) {
        endNestedDuration(self, tag, kWriterLifecycleDurations, context, METHOD);
        return DDS_BOOLEAN_FALSE;
    }
    // The tag is known, so the result is true although nothing is stored.
    if (!atPolicyOffset(self, record, context, METHOD)) return DDS_BOOLEAN_TRUE;
    if (flag) {
        storeBoolean(self, offsetof(WriterLifecycle, autodispose_unregistered_instances), text, context, METHOD);
    } else {
        // A "sec" inside the element with code 97 belongs to the delay for unregistered instances,
        // one inside code 25 to the delay for disposed instances.
        storeNestedDurationHalf(self, isSec, text, kWriterLifecycleDurations, context, METHOD);
    }
    return DDS_BOOLEAN_TRUE;
}

// Adapter for a writer's own policy: the record is simply the current policy, at offset 0. The
// result is dropped because there is nothing else to match the tag against.
void DDS_XMLQos_onEndUserWriterDataLifecycleElement(DDS_XMLQos *self, const char *tag, const char *text,
                                                    ZUVXMLContext *context) {
    DDS_XMLQos_onEndWriterDataLifecycleElement(self, policyField<WriterLifecycle>(self, 0), tag, text, context);
}

void DDS_XMLQos_onEndBatchElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndBatchElement";
    if (const LeafPlace *leaf = findLeaf(kBatchSigned, tag)) {
        storeSigned(self, leaf->place, text, context, METHOD);
    } else if (const LeafPlace *flag = findLeaf(kBatchBooleans, tag)) {
        storeBoolean(self, flag->place, text, context, METHOD);
    } else if (tagIs(tag, "sec") || tagIs(tag, "nanosec")) {
        // With code 94 around it the half goes to max_flush_delay, with code 95 to
        // source_timestamp_resolution.
        storeNestedDurationHalf(self, tagIs(tag, "sec"), text, kBatchDurations, context, METHOD);
    } else {
        // Takes the end tags of the durations, and also any tag that matched nothing above.
        endNestedDuration(self, tag, kBatchDurations, context, METHOD);
    }
}

// The duration is tried first and a true result ends the handling. With a single duration, no
// table of element codes is needed. Tags that match nothing are ignored.
void DDS_XMLQos_onEndTopicQueryElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndTopicQueryElement";
    // The policy's one duration: every sec and nanosec inside it is its own.
    if (handleDuration(self, tag, text, offsetof(TopicQuery, publication_period), "publication_period", context,
                       METHOD)) {
        return;
    }
    if (tagIs(tag, "enable")) {
        storeBoolean(self, offsetof(TopicQuery, enable), text, context, METHOD);
    } else if (tagIs(tag, "samples_per_period")) {
        storeSigned(self, offsetof(TopicQuery, samples_per_period), text, context, METHOD);
    }
}

}  // extern "C"
