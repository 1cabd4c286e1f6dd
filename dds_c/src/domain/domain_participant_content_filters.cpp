// The participant's content filters, content-filtered topics and
// multi-topics: argument checks and activities around the registry and
// the filtered-topic records, and the SQL settings the participant's
// built-in filters compile with.
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "dds_c/dds_c_replication_filter.h"
#include "domain/domain_participant_impl.h"
#include "domain/domain_participant_parts.h"
#include "infrastructure/participant_access.h"
#include "infrastructure/activity_scope.h"
#include "qolvcore/pres_content_filter.h"
#include "runtime/log_private.h"
#include "topic/content_filtered_topic_impl.h"

// Checks arguments and opens activity scopes around the content filter registry and the
// filtered-topic records, which do the actual work. Calls generally pass through the same stages:
// log and refuse bad arguments, obtain the worker or check legality where the operation needs it,
// then delegate. Filtered topics live in the core participant, and lookups translate each core
// object into its DDS record. SQL filter settings start from fixed values and are then overridden
// by participant properties. Multi-topic calls end in an error result, apart from which error is
// reported.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// Exclusive limit on the length without the terminator: a name of 255 characters passes and one of
// 256 is refused.
constexpr size_t kNameLimit = 256;
constexpr DDS_Long kMaxParameters = 100;

// Returns the condition it was given, so calls can be joined with || and stop at the first bad
// argument. That gives one log entry per refused call and lets a later check dereference a pointer
// that an earlier one found non-null.
bool badParameter(bool bad, const char *name, const char *method) {
    if (bad) DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, name);
    return bad;
}

// The null test must come first, since the other two read the string. Filter registration uses
// this; creating a filtered topic has its own check, which lets an empty name through.
bool badName(const char *name) { return name == nullptr || name[0] == '\0' || std::strlen(name) >= kNameLimit; }

// Asks whether the participant may perform an operation that takes the given exclusive area, on
// behalf of the current worker. Create and delete ask this before they reach the record functions.
bool legalUnder(DDS_DomainParticipant *self, REDAExclusiveArea *area) {
    return DDS_DomainParticipant_is_operation_legalI(reinterpret_cast<DDS_Entity *>(self), area, DDS_BOOLEAN_TRUE,
                                                     nullptr, qolv::participant::workerOf(self)) != DDS_BOOLEAN_FALSE;
}

// The SQL and string-match filters cannot work from an empty expression here, whereas for other
// filter names an empty one is passed on. The comparison is case-sensitive.
bool needsExpression(const char *filter) {
    return std::strcmp(filter, DDS_SQLFILTER_NAME) == 0 || std::strcmp(filter, DDS_STRINGMATCHFILTER_NAME) == 0;
}

constexpr const char *kMinBufferSizeProperty = "dds.content_filter.sql.deserialized_sample.min_buffer_size";
constexpr const char *kTrimToSizeProperty = "dds.content_filter.sql.deserialized_sample.trim_to_size";
constexpr const char *kUnknownDiscriminatorProperty = "dds.sample_assignability.accept_unknown_union_discriminator";

// Returns a pointer into the QoS, or null if the property is absent. The text is valid no longer
// than that QoS, so the settings object must stay alive while it is read.
const char *sqlPropertyValue(const DDS_DomainParticipantQos &qos, const char *name) {
    const DDS_Property_t *p = DDS_PropertyQosPolicyHelper_lookup_property(&qos.property, name);
    return p != nullptr ? p->value : nullptr;
}

// Accepts "1", "true" and "yes" in any letter case. An absent property or any other text counts as
// off, without an error.
bool sqlSwitchIsOn(const char *value) {
    return value != nullptr &&
           (strcasecmp(value, "1") == 0 || strcasecmp(value, "true") == 0 || strcasecmp(value, "yes") == 0);
}

// The participant's QoS, read when the caller has none at hand.
class SqlSettingsQos {
public:
    // A QoS given by the caller is borrowed and never finalized here. Otherwise the participant
    // must be non-null, and its QoS is read into the object's own copy, which is initialized first
    // because get_qos writes into an existing QoS.
    SqlSettingsQos(DDS_DomainParticipant *participant, const DDS_DomainParticipantQos *given) : given_(given) {
        if (given_ != nullptr) return;
        DDS_DomainParticipantQos_initialize(&own_);
        owned_ = true;
        read_ = DDS_DomainParticipant_get_qos(participant, &own_) == DDS_RETCODE_OK;
    }
    // Finalizes the own copy even when reading it failed, because it was initialized before the
    // read.
    ~SqlSettingsQos() {
        if (owned_) DDS_DomainParticipantQos_finalize(&own_);
    }
    // A copy would hold the same QoS contents and finalize them a second time.
    SqlSettingsQos(const SqlSettingsQos &) = delete;
    SqlSettingsQos &operator=(const SqlSettingsQos &) = delete;
    // Null means that the participant's QoS could not be read, so callers must test the result
    // before using it.
    const DDS_DomainParticipantQos *get() const { return given_ != nullptr ? given_ : (read_ ? &own_ : nullptr); }

private:
    const DDS_DomainParticipantQos *given_;
    DDS_DomainParticipantQos own_{};
    bool owned_ = false;
    bool read_ = false;
};

}  // namespace

extern "C" {

// Fills the settings in layers: library defaults, then the lookup functions and fixed values, then
// whatever the properties say. A given QoS takes precedence over reading the participant's, which
// matters while that QoS is not yet available from the participant. On a false return the
// structure is already partly filled and should not be used.
DDS_Boolean DDS_DomainParticipant_initializeSqlGeneratorQos(DDS_SqlFilterGeneratorQos *self,
                                                            DDS_DomainParticipant *participant,
                                                            const DDS_DomainParticipantQos *qos, REDAWorker *) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_initializeSqlGeneratorQos";
    *self = DDS_SQLFILTER_QOS_DEFAULT;
    self->symbol_lookup = DDS_SqlFilter_symbol_lookup;
    self->symbol_free = DDS_SqlFilter_symbol_free;
    self->enum_lookup = DDS_SqlFilter_enum_lookup;
    // 0x8000 is 32768, the minimum that stands unless the property gives another number.
    self->deserialized_sample_min_buffer_size = 0x8000;
    self->deserialized_sample_trim_to_size = 0;
    self->sample_settings[0] = 1;
    self->sample_settings[1] = 1;
    // A filter made outside any participant keeps these settings.
    if (participant == nullptr && qos == nullptr) return DDS_BOOLEAN_TRUE;
    const SqlSettingsQos settings(participant, qos);
    if (settings.get() == nullptr) return DDS_BOOLEAN_FALSE;
    if (const char *size = sqlPropertyValue(*settings.get(), kMinBufferSizeProperty)) {
        // Text that does not start with a number fails the whole call: "65536" replaces the 32768
        // set above, while "abc" converts nothing and returns false.
        if (std::sscanf(size, "%d", &self->deserialized_sample_min_buffer_size) != 1) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_ss, "Error reading property ",
                             kMinBufferSizeProperty);
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_GET_FAILURE_s, "SQL filter memory management property");
            return DDS_BOOLEAN_FALSE;
        }
    }
    if (sqlSwitchIsOn(sqlPropertyValue(*settings.get(), kTrimToSizeProperty))) self->deserialized_sample_trim_to_size = 1;
    if (const char *mode = sqlPropertyValue(*settings.get(), kUnknownDiscriminatorProperty)) {
        int value = 0;
        // Unlike the buffer size, this property is lenient: text such as "0", "1" or "abc" leaves
        // the value at 1 and raises no error, and just the number 2 changes it.
        if (std::sscanf(mode, "%d", &value) == 1 && value == 2) self->sample_settings[1] = 2;
    }
    // The core participant keeps no encoding, normalization or escape
    // settings of its own: the SQL filter's defaults stand.
    return DDS_BOOLEAN_TRUE;
}

// ---- Filters ------------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipant_register_contentfilterI(
    DDS_DomainParticipant *self, const char *filter_name, const DDS_ContentFilter *contentFilter,
    DDS_ContentFilterEvaluateOnSerializedFunction evaluate_on_serialized,
    DDS_ContentFilterWriterEvaluateOnSerializedFunction writer_evaluate_on_serialized,
    DDS_ContentFilterQueryFunction query, DDS_Boolean is_builtin) {
    // The method name used in the logs is that of the public function, so an application sees the
    // call it made.
    static const char *const METHOD_NAME = "DDS_DomainParticipant_register_contentfilter";
    if (badParameter(self == nullptr, "self", METHOD_NAME) ||
        badParameter(badName(filter_name), "filter_name", METHOD_NAME) ||
        badParameter(contentFilter == nullptr, "contentFilter", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Opened after the argument checks because it reads the participant's name. The scope object
    // has to stay alive across the delegated call for the activity to cover it.
    qolv::ActivityScope scope;
    scope.entity(self, "DP", self->name);
    scope.activity(DDS_ACTIVITY_REGISTER_CONTENTFILTER_s, filter_name);
    return DDS_ContentFilter_register_filter(self, filter_name, contentFilter, evaluate_on_serialized,
                                             writer_evaluate_on_serialized, query, is_builtin);
}

// Registers an application filter: it is marked as not built-in and comes without the functions
// that evaluate serialized samples, which this signature gives no way to supply.
DDS_ReturnCode_t DDS_DomainParticipant_register_contentfilter(DDS_DomainParticipant *self, const char *filter_name,
                                                              const DDS_ContentFilter *contentFilter) {
    return DDS_DomainParticipant_register_contentfilterI(self, filter_name, contentFilter, nullptr, nullptr, nullptr,
                                                         DDS_BOOLEAN_FALSE);
}

// Null is also the answer to a bad argument, so the log is what tells that case apart.
void *DDS_DomainParticipant_lookup_contentfilter(DDS_DomainParticipant *self, const char *filter_name) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_lookup_contentfilter";
    if (badParameter(self == nullptr, "self", METHOD_NAME) ||
        badParameter(filter_name == nullptr, "name", METHOD_NAME)) {
        return nullptr;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "DP", self->name);
    scope.activity(DDS_ACTIVITY_LOOKUP_CONTENTFILTER_s, filter_name);
    return DDS_ContentFilter_lookup_filter(self, filter_name);
}

DDS_ReturnCode_t DDS_DomainParticipant_get_registered_contentfilters(DDS_DomainParticipant *self,
                                                                     DDS_StringSeq *filter_names) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_get_registered_contentfilters";
    if (badParameter(self == nullptr, "self", METHOD_NAME) ||
        badParameter(filter_names == nullptr, "filter_names", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "DP", self->name);
    // Shares the lookup activity, with a fixed text in place of a filter name.
    scope.activity(DDS_ACTIVITY_LOOKUP_CONTENTFILTER_s, "all filters");
    return DDS_ContentFilter_get_registered_filters(self, filter_names);
}

DDS_ReturnCode_t DDS_DomainParticipant_unregister_contentfilter(DDS_DomainParticipant *self, const char *filter_name) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_unregister_contentfilter";
    if (badParameter(self == nullptr, "self", METHOD_NAME) ||
        badParameter(filter_name == nullptr, "_name", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Built-in filters are recognized by name alone, before the registry is touched, and are
    // reported as a bad parameter.
    if (DDS_ContentFilter_is_builtin(filter_name)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_ss,
                         "Cannot unregister builtin filter: ", filter_name);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "DP", self->name);
    scope.activity(DDS_ACTIVITY_UNREGISTER_CONTENTFILTER_s, filter_name);
    return DDS_ContentFilter_unregister_filter(self, filter_name, nullptr);
}

// ---- Content-filtered topics ------------------------------------------------------------------

DDS_ContentFilteredTopic *DDS_DomainParticipant_create_contentfilteredtopic_with_filter(
    DDS_DomainParticipant *self, const char *name, DDS_Topic *related_topic, const char *filter_expression,
    const DDS_StringSeq *expression_parameters, const char *filter_name) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_create_contentfilteredtopic_with_filter";
    if (badParameter(self == nullptr, "self", METHOD_NAME) ||
        badParameter(name == nullptr || std::strlen(name) >= kNameLimit, "name", METHOD_NAME) ||
        badParameter(related_topic == nullptr, "related_topic", METHOD_NAME) ||
        badParameter(filter_expression == nullptr, "filter_expression", METHOD_NAME) ||
        badParameter(expression_parameters == nullptr, "filter_parameters", METHOD_NAME) ||
        badParameter(filter_name == nullptr, "filter_name", METHOD_NAME)) {
        return nullptr;
    }
    // Fetched early because the legality check and the creation below both act for this worker.
    if (qolv::participant::workerOf(self) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "worker");
        return nullptr;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "DP", self->name);
    scope.activity(DDS_ACTIVITY_CREATE_WITH_TOPIC_es, "CFTopic", name);
    // An empty expression is an error just for the filters that need one. The parameter count may
    // be 0 to 100, so 101 is refused. The related topic must belong to this same participant.
    if (badParameter(filter_expression[0] == '\0' && needsExpression(filter_name), "filter_expression empty",
                     METHOD_NAME) ||
        badParameter(DDS_StringSeq_get_length(expression_parameters) > kMaxParameters,
                     "filter_parameters length not in range [0,100]", METHOD_NAME) ||
        badParameter(DDS_TopicDescription_get_participant(DDS_Topic_as_topicdescription(related_topic)) != self,
                     "not in same participant", METHOD_NAME)) {
        return nullptr;
    }
    // Must precede the creation: it tests whether the participant's table area may be entered from
    // the current context.
    if (!legalUnder(self, self->concurrency.table_ea)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return nullptr;
    }
    DDS_ContentFilteredTopic *topic = DDS_ContentFilteredTopic_createI(self, name, related_topic, filter_expression,
                                                                       expression_parameters, filter_name);
    if (topic == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "content filtered topic");
        return nullptr;
    }
    // Logs the expression as the new topic reports it rather than the argument passed in.
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, METHOD_NAME, ZUV_LOG_CREATE_TEMPLATE,
                              "ContentFilteredTopic \"%s\" using filter %s and expression \"%s\".\n", name, filter_name,
                              DDS_ContentFilteredTopic_get_filter_expression(topic));
    return topic;
}

DDS_ContentFilteredTopic *DDS_DomainParticipant_create_contentfilteredtopic(
    DDS_DomainParticipant *self, const char *name, DDS_Topic *related_topic, const char *filter_expression,
    const DDS_StringSeq *expression_parameters) {
    // The default is the SQL filter, so an empty expression is refused on this route.
    return DDS_DomainParticipant_create_contentfilteredtopic_with_filter(self, name, related_topic, filter_expression,
                                                                         expression_parameters, DDS_SQLFILTER_NAME);
}

// Deleting a null topic succeeds and does nothing. A topic of another participant is refused
// before the worker or the area is considered.
DDS_ReturnCode_t DDS_DomainParticipant_delete_contentfilteredtopic(DDS_DomainParticipant *self,
                                                                   DDS_ContentFilteredTopic *topic) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_delete_contentfilteredtopic";
    if (badParameter(self == nullptr, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    if (topic == nullptr) return DDS_RETCODE_OK;
    if (DDS_ContentFilteredTopic_get_participant(topic) != self) {
        DDSLog_warn(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    if (qolv::participant::workerOf(self) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "worker");
        return DDS_RETCODE_ERROR;
    }
    if (!legalUnder(self, self->concurrency.table_ea)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    // Unlike the creation, this scope names no entity and opens just before the deletion, so the
    // refusals above are logged outside it.
    qolv::ActivityScope scope;
    scope.activity(DDS_ACTIVITY_DELETE_e, "CFTopic");
    return DDS_ContentFilteredTopic_deleteI(topic);
}

// Asks the core participant and returns the DDS record that belongs to the object found. A name
// that matches nothing gives null without a log entry here.
DDS_ContentFilteredTopic *DDS_DomainParticipant_lookup_contentfilteredtopic(DDS_DomainParticipant *self,
                                                                            const char *name) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_lookup_contentfilteredtopic";
    if (badParameter(self == nullptr, "self", METHOD_NAME) || badParameter(name == nullptr, "name", METHOD_NAME)) {
        return nullptr;
    }
    PRESContentFilteredTopic *core = PRESParticipant_lookupContentFilteredTopic(
        DDS_DomainParticipant_get_presentation_participantI(self), name, qolv::participant::workerOf(self));
    return core != nullptr ? DDS_ContentFilteredTopic_get_facadeI(core) : nullptr;
}

// Works in three steps: take a snapshot of the core's list, turn it into DDS records, then fit
// these into the caller's sequence. Nothing is written to the sequence until the number of records
// is known.
DDS_ReturnCode_t DDS_DomainParticipant_get_contentfilteredtopics(DDS_DomainParticipant *self,
                                                                DDS_ContentFilteredTopicSeq *topics) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_get_contentfilteredtopics";
    if (badParameter(self == nullptr, "self", METHOD_NAME) || badParameter(topics == nullptr, "topics", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(self);
    REDAWorker *worker = qolv::participant::workerOf(self);
    if (core == nullptr || worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, core == nullptr ? "participant" : "worker");
        return DDS_RETCODE_ERROR;
    }
    // The core's list may grow between counting and copying: count again
    // until it fits.
    std::vector<PRESContentFilteredTopic *> all;
    for (;;) {
        // With a null array and no room the call just returns the count.
        const int32_t count = PRESParticipant_getContentFilteredTopics(core, nullptr, 0, worker);
        all.resize(static_cast<size_t>(count));
        const int32_t again = PRESParticipant_getContentFilteredTopics(core, all.data(), count, worker);
        // A return above the count means that the array was too small: counting 3 and then being
        // told 5 starts over. Being told 2 means that a topic went away, and the array is cut to 2
        // so that no stale entry is left.
        if (again <= count) {
            all.resize(static_cast<size_t>(again));
            break;
        }
    }
    std::vector<DDS_ContentFilteredTopic *> records;
    for (PRESContentFilteredTopic *t : all) {
        DDS_ContentFilteredTopic *record = DDS_ContentFilteredTopic_get_facadeI(t);
        // Core topics without a DDS record are left out, so the result can be shorter than the
        // core's list.
        if (record != nullptr) records.push_back(record);
    }
    const DDS_Long wanted = static_cast<DDS_Long>(records.size());
    DDS_Long length = wanted;
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    if (DDS_ContentFilteredTopicSeq_get_maximum(topics) < wanted) {
        // A sequence that owns its memory is enlarged to fit. One that does not own it cannot be,
        // so it gets as many records as it can hold: with a maximum of 2 and 5 records, the first
        // 2 are stored and DDS_RETCODE_OUT_OF_RESOURCES is returned. Callers may therefore find
        // valid entries despite that result.
        if (DDS_ContentFilteredTopicSeq_has_ownership(topics) != DDS_BOOLEAN_FALSE) {
            if (!DDS_ContentFilteredTopicSeq_set_maximum(topics, wanted)) {
                DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "maximum");
                return DDS_RETCODE_ERROR;
            }
        } else {
            DDSLog_warn(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "sequence out of space");
            length = DDS_ContentFilteredTopicSeq_get_maximum(topics);
            result = DDS_RETCODE_OUT_OF_RESOURCES;
        }
    }
    // The length has to be set before the loop, which writes through references to elements below
    // it.
    if (!DDS_ContentFilteredTopicSeq_set_length(topics, length)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "length");
        return DDS_RETCODE_ERROR;
    }
    for (DDS_Long i = 0; i < length; ++i) {
        *DDS_ContentFilteredTopicSeq_get_reference(topics, i) = records[static_cast<size_t>(i)];
    }
    return result;
}

// ---- Multi-topics ------------------------------------------------------------------------------

DDS_MultiTopic *DDS_DomainParticipant_create_multitopic(DDS_DomainParticipant *self, const char *name,
                                                        const char *type_name, const char *, const DDS_StringSeq *) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_create_multitopic";
    if (badParameter(self == nullptr, "self", METHOD_NAME) || badParameter(name == nullptr, "name", METHOD_NAME) ||
        badParameter(type_name == nullptr, "type_name", METHOD_NAME)) {
        return nullptr;
    }
    // Both outcomes return null; the enabled state decides only whether the log says unsupported
    // or not enabled. The expression and its parameters are left unnamed because they are not
    // used.
    const bool enabled = DDS_Entity_is_enabled(reinterpret_cast<DDS_Entity *>(self)) != DDS_BOOLEAN_FALSE;
    DDSLog_exception(SUBMODULE, METHOD_NAME, enabled ? DDS_LOG_UNSUPPORTED : DDS_LOG_NOT_ENABLED);
    return nullptr;
}

// The topic argument is ignored, so even null gets the same answer as any other: unsupported on an
// enabled participant, not enabled otherwise.
DDS_ReturnCode_t DDS_DomainParticipant_delete_multitopic(DDS_DomainParticipant *self, DDS_MultiTopic *) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_delete_multitopic";
    if (badParameter(self == nullptr, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    const bool enabled = DDS_Entity_is_enabled(reinterpret_cast<DDS_Entity *>(self)) != DDS_BOOLEAN_FALSE;
    DDSLog_exception(SUBMODULE, METHOD_NAME, enabled ? DDS_LOG_UNSUPPORTED : DDS_LOG_NOT_ENABLED);
    return enabled ? DDS_RETCODE_UNSUPPORTED : DDS_RETCODE_NOT_ENABLED;
}

}  // extern "C"
