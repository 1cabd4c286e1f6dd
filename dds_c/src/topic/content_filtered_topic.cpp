// Content-filtered topics: creation inside the core filtered topic (with
// the string-match rewrite), deletion and the finalize hook, the
// expression and parameter operations, and reader association.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "domain/domain_participant_factory_impl.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/participant_access.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/lent_string.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_content_filter.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "subscription/datareader_impl.h"
#include "subscription/subscriber_impl.h"
#include "topic/content_filtered_topic_impl.h"
#include "topic/string_match_filter.h"
#include "topic/topic_helpers.h"

#define SUBMODULE DDS_SUBMODULE_MASK_TOPIC

namespace {

constexpr DDS_Long kMinimumAlignment = 8;
constexpr DDS_Long kMaxParameters = 100;

using qolv::topic::badParameter;
using qolv::topic::legal;
using qolv::topic::participantEntity;
using qolv::topic::workerOf;

PRESContentFilteredTopic *coreOf(DDS_ContentFilteredTopic *self) {
    return static_cast<PRESContentFilteredTopic *>(self->description._presentation_topic);
}

void *userAreaOf(DDS_ContentFilteredTopic *record, DDS_DomainParticipant *participant) {
    DDS_UserObjectQosPolicy policy;
    DDS_UserObjectQosPolicy_get_default(&policy);
    DDS_DomainParticipant_get_user_object_qosI(participant, &policy);
    const DDS_UserObjectSettings &settings = policy.content_filtered_topic_user_object;
    if (settings.size < 1) return nullptr;
    const uintptr_t alignment = static_cast<uintptr_t>(std::max(settings.alignment, kMinimumAlignment));
    const uintptr_t after = reinterpret_cast<uintptr_t>(record) + sizeof(DDS_ContentFilteredTopicImpl);
    return reinterpret_cast<void *>((after + alignment - 1) / alignment * alignment);
}

// The parameters as one block: the pointers, then the strings.  False
// for a null string (nothing allocated) or when memory runs out.
bool packParameters(const DDS_StringSeq *parameters, char ***packed, DDS_Long *count) {
    *packed = nullptr;
    *count = DDS_StringSeq_get_length(parameters);
    size_t size = 0;
    for (DDS_Long i = 0; i < *count; ++i) {
        const char *s = *DDS_StringSeq_get_reference(parameters, i);
        if (s == nullptr) return false;
        size += std::strlen(s) + 1 + sizeof(char *);
    }
    if (*count == 0) return true;
    char *block = nullptr;
    if (!ZUVOsapiHeap_allocateArray(&block, size, char)) return false;
    auto **pointers = reinterpret_cast<char **>(block);
    char *text = block + sizeof(char *) * size_t(*count);
    for (DDS_Long i = 0; i < *count; ++i) {
        const char *s = *DDS_StringSeq_get_reference(parameters, i);
        const size_t length = std::strlen(s) + 1;
        std::memcpy(text, s, length);
        pointers[i] = text;
        text += length;
    }
    *packed = pointers;
    return true;
}

PRESContentFilteredTopic *createCore(DDS_DomainParticipant *participant, const char *name, DDS_Topic *related,
                                     const char *expression, const DDS_StringSeq *parameters, const char *className,
                                     DDS_Boolean vendorSpecific) {
    static const char *const METHOD_NAME = "DDS_ContentFilteredTopic_create_presentation_topicI";
    PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(participant);
    if (core == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "participant");
        return nullptr;
    }
    char **packed = nullptr;
    DDS_Long count = 0;
    if (!packParameters(parameters, &packed, &count)) return nullptr;
    PRESContentFilteredTopicProperty property{vendorSpecific ? 1 : 0};
    int reason = ZUV_RESULT_OK;
    return PRESParticipant_createContentFilteredTopic(core, &reason, name, DDS_Topic_get_presentation_topicI(related),
                                                      expression, packed, count, className, &property,
                                                      workerOf(participant));
}

// Copies the core's parameters into the caller's sequence.
DDS_ReturnCode_t copyParameters(DDS_StringSeq *out, const char *const *values, DDS_Long count) {
    return qolv::copyTextsOut(out, values, count, "parameters", SUBMODULE,
                              "DDS_ContentFilteredTopic_get_expression_parameters");
}

// The current parameters as an owning sequence the caller finalizes.
DDS_ReturnCode_t currentParameters(DDS_ContentFilteredTopic *self, DDS_StringSeq *out) {
    DDS_StringSeq_initialize(out);
    return DDS_ContentFilteredTopic_get_expression_parameters(self, out);
}

class ParameterCopy {
public:
    ParameterCopy() { DDS_StringSeq_initialize(&seq); }
    ~ParameterCopy() { DDS_StringSeq_finalize(&seq); }
    ParameterCopy(const ParameterCopy &) = delete;
    ParameterCopy &operator=(const ParameterCopy &) = delete;
    DDS_StringSeq seq;
};

// Reads the parameters and checks the index; slot out.
DDS_ReturnCode_t parameterAt(DDS_ContentFilteredTopic *self, DDS_Long index, ParameterCopy *copy, char ***slot,
                             const char *method) {
    const DDS_ReturnCode_t rc = currentParameters(self, &copy->seq);
    if (rc != DDS_RETCODE_OK) return rc;
    if (index < 0 || index >= DDS_StringSeq_get_length(&copy->seq)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "index");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    *slot = DDS_StringSeq_get_reference(&copy->seq, index);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t setExpressionOrParameters(DDS_ContentFilteredTopic *self, const char *expression,
                                           const DDS_StringSeq *parameters) {
    static const char *const METHOD_NAME = "DDS_ContentFilteredTopic_set_expression_or_parametersI";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(parameters, "parameters", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope scope;
    scope.entity(self->participant, "DP", nullptr);
    scope.activity(DDS_ACTIVITY_SET_EXPRESSION_PARAMS);
    if (DDS_StringSeq_get_length(parameters) > kMaxParameters) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s,
                         "filter_parameters length not in range [0,100]");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!legal(self->participant)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    for (DDS_Long i = 0; i < DDS_StringSeq_get_length(parameters); ++i) {
        if (*DDS_StringSeq_get_reference(parameters, i) == nullptr) return DDS_RETCODE_BAD_PARAMETER;
    }
    char **packed = nullptr;
    DDS_Long count = 0;
    if (!packParameters(parameters, &packed, &count)) return DDS_RETCODE_OUT_OF_RESOURCES;
    char *copy = nullptr;
    if (expression != nullptr) {
        copy = DDS_String_dup(expression);
        if (copy == nullptr) {
            if (packed != nullptr) ZUVOsapiHeap_freeArray(packed);
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
    }
    int reason = ZUV_RESULT_OK;
    if (!PRESContentFilteredTopic_updateFilterExpression(coreOf(self), &reason, copy, packed, count,
                                                         workerOf(self->participant))) {
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

// ---- Life cycle -----------------------------------------------------------------------

DDS_ContentFilteredTopic *DDS_ContentFilteredTopic_createI(DDS_DomainParticipant *participant, const char *name,
                                                           DDS_Topic *related_topic, const char *expression,
                                                           const DDS_StringSeq *parameters, const char *class_name) {
    static const char *const METHOD_NAME = "DDS_ContentFilteredTopic_createI";
    const DDS_Boolean vendorSpecific = DDS_Entity_is_vendor_specific(DDS_Topic_as_entity(related_topic));
    PRESContentFilteredTopic *core = nullptr;
    if (std::strcmp(class_name, DDS_STRINGMATCHFILTER_NAME) == 0) {
        qolv::StringMatchRewrite rewrite;
        if (!qolv::StringMatchRewrite_adjust(&rewrite, expression, parameters)) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_PRECONDITION_FAILURE_s, "bad parameters");
            return nullptr;
        }
        core = createCore(participant, name, related_topic, rewrite.expression, &rewrite.parameters, class_name,
                          vendorSpecific);
    } else {
        core = createCore(participant, name, related_topic, expression, parameters, class_name, vendorSpecific);
    }
    if (core == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "DDS_ContentFilteredTopic");
        return nullptr;
    }
    auto *self = static_cast<DDS_ContentFilteredTopic *>(PRESContentFilteredTopic_getUserObject(core));
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "userdata");
        return nullptr;
    }
    self->as_topic_description = &self->description;
    self->self = self;
    void *area = userAreaOf(self, participant);
    DDS_TopicDescription_initializeI(&self->description, participant, DDS_TOPIC_DESCRIPTION_KIND_CONTENTFILTEREDTOPIC,
                                     DDS_TopicDescription_get_type_name(DDS_Topic_as_topicdescription(related_topic)),
                                     core, area);
    self->user_data = area;
    self->participant = participant;
    self->related_topic = related_topic;
    self->vendor_specific_entity = vendorSpecific;
    return self;
}

DDS_ReturnCode_t DDS_ContentFilteredTopic_deleteI(DDS_ContentFilteredTopic *self) {
    static const char *const METHOD_NAME = "DDS_ContentFilteredTopic_deleteI";
    if (self == nullptr) return DDS_RETCODE_OK;
    int reason = ZUV_RESULT_OK;
    if (!PRESParticipant_destroyContentFilteredTopic(
            DDS_DomainParticipant_get_presentation_participantI(self->participant), &reason, coreOf(self),
            workerOf(self->participant))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_DESTRUCTION_FAILURE_s, "PRESContentFilteredTopic");
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

void DDS_ContentFilteredTopic_finalizeI(void *finalizer, void *record, REDAWorker *worker) {
    auto *self = static_cast<DDS_ContentFilteredTopic *>(record);
    const auto *listener = static_cast<const DDS_EntityFinalizeListener *>(finalizer);
    if (self == nullptr || listener == nullptr || self->vendor_specific_entity) return;
    const DDS_EntityFinalizeCallbackPair &hook = listener->content_filtered_topic;
    if (hook.callback != nullptr) hook.callback(hook.data, self->user_data, worker);
}

DDS_ContentFilteredTopic *DDS_ContentFilteredTopic_get_facadeI(PRESContentFilteredTopic *core) {
    return static_cast<DDS_ContentFilteredTopic *>(PRESContentFilteredTopic_getUserObject(core));
}

void *DDS_ContentFilteredTopic_get_user_dataI(DDS_ContentFilteredTopic *self) { return self->user_data; }

// ---- Readers ---------------------------------------------------------------------------

DDS_ReturnCode_t DDS_ContentFilteredTopic_associate_reader(DDS_Entity *entity, DDS_TopicDescription *description,
                                                           DDS_DataReader *reader) {
    auto *core = static_cast<PRESContentFilteredTopic *>(DDS_TopicDescription_get_presentation_topicI(description));
    return PRESContentFilteredTopic_associateReader(core, DDS_DataReader_get_presentation_readerI(reader), nullptr,
                                                    DDS_DomainEntity_get_workerI(entity))
               ? DDS_RETCODE_OK
               : DDS_RETCODE_ERROR;
}

DDS_ReturnCode_t DDS_ContentFilteredTopic_disassociate_reader(DDS_Subscriber *subscriber, DDS_DataReader *reader) {
    PRESParticipant *core =
        DDS_DomainParticipant_get_presentation_participantI(DDS_Subscriber_get_participant(subscriber));
    return PRESContentFilteredTopic_disassociateReader(core, DDS_DataReader_get_presentation_readerI(reader), nullptr,
                                                       DDS_Subscriber_get_workerI(subscriber))
               ? DDS_RETCODE_OK
               : DDS_RETCODE_ERROR;
}

// ---- Accessors --------------------------------------------------------------------------

DDS_ContentFilteredTopic *DDS_ContentFilteredTopic_narrow(DDS_TopicDescription *self) {
    if (badParameter(self, "self", "DDS_ContentFilteredTopic_narrow")) return nullptr;
    if (self->_kind != DDS_TOPIC_DESCRIPTION_KIND_CONTENTFILTEREDTOPIC) return nullptr;
    return reinterpret_cast<DDS_ContentFilteredTopic *>(reinterpret_cast<char *>(self) -
                                                        offsetof(DDS_ContentFilteredTopicImpl, description));
}

DDS_TopicDescription *DDS_ContentFilteredTopic_as_topicdescription(DDS_ContentFilteredTopic *self) {
    return self != nullptr ? &self->description : nullptr;
}

const char *DDS_ContentFilteredTopic_get_filter_expression(DDS_ContentFilteredTopic *self) {
    if (badParameter(self, "self", "DDS_ContentFilteredTopic_get_filter_expression")) return nullptr;
    return PRESContentFilteredTopic_getFilterExpression(coreOf(self), workerOf(self->participant));
}

const char *DDS_ContentFilteredTopic_get_filter_class_name(DDS_ContentFilteredTopic *self) {
    if (badParameter(self, "self", "DDS_ContentFilteredTopic_get_filter_class_name")) return nullptr;
    return PRESContentFilteredTopic_getClassName(coreOf(self));
}

DDS_ReturnCode_t DDS_ContentFilteredTopic_get_expression_parameters(DDS_ContentFilteredTopic *self,
                                                                    DDS_StringSeq *parameters) {
    static const char *const METHOD_NAME = "DDS_ContentFilteredTopic_get_expression_parameters";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(parameters, "parameters", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope scope;
    scope.entity(self->participant, "DP", nullptr);
    scope.activity(DDS_ACTIVITY_GET_EXPRESSION_PARAMS);
    if (!legal(self->participant)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    int reason = ZUV_RESULT_OK;
    DDS_Long count = 0;
    const char *const *values =
        PRESContentFilteredTopic_getFilterParameters(coreOf(self), &count, &reason, workerOf(self->participant));
    if (reason != ZUV_RESULT_OK) return DDS_ReturnCode_from_presentation_return_codeI(reason);
    return copyParameters(parameters, values, count);
}

DDS_ReturnCode_t DDS_ContentFilteredTopic_set_expression(DDS_ContentFilteredTopic *self, const char *expression,
                                                         const DDS_StringSeq *parameters) {
    if (badParameter(expression, "expression", "DDS_ContentFilteredTopic_set_expression")) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return setExpressionOrParameters(self, expression, parameters);
}

DDS_ReturnCode_t DDS_ContentFilteredTopic_set_expression_parameters(DDS_ContentFilteredTopic *self,
                                                                    const DDS_StringSeq *parameters) {
    return setExpressionOrParameters(self, nullptr, parameters);
}

DDS_ReturnCode_t DDS_ContentFilteredTopic_append_to_expression_parameter(DDS_ContentFilteredTopic *self, DDS_Long index,
                                                                         const char *value) {
    static const char *const METHOD_NAME = "DDS_ContentFilteredTopic_append_to_expression_parameter";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    if (value == nullptr) return DDS_RETCODE_OK;
    ParameterCopy copy;
    char **slot = nullptr;
    DDS_ReturnCode_t rc = parameterAt(self, index, &copy, &slot, METHOD_NAME);
    if (rc != DDS_RETCODE_OK) return rc;
    const std::string appended = qolv::appendToParameterList(*slot, value);
    if (DDS_String_replace(slot, appended.c_str()) == nullptr) return DDS_RETCODE_OUT_OF_RESOURCES;
    return setExpressionOrParameters(self, nullptr, &copy.seq);
}

DDS_ReturnCode_t DDS_ContentFilteredTopic_remove_from_expression_parameter(DDS_ContentFilteredTopic *self,
                                                                           DDS_Long index, const char *value) {
    static const char *const METHOD_NAME = "DDS_ContentFilteredTopic_remove_from_expression_parameter";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    if (value == nullptr) return DDS_RETCODE_OK;
    ParameterCopy copy;
    char **slot = nullptr;
    DDS_ReturnCode_t rc = parameterAt(self, index, &copy, &slot, METHOD_NAME);
    if (rc != DDS_RETCODE_OK) return rc;
    std::string reduced;
    if (!qolv::removeFromParameterList(*slot, value, &reduced)) return DDS_RETCODE_OK;
    if (DDS_String_replace(slot, reduced.c_str()) == nullptr) return DDS_RETCODE_OUT_OF_RESOURCES;
    return setExpressionOrParameters(self, nullptr, &copy.seq);
}

DDS_Topic *DDS_ContentFilteredTopic_get_related_topic(DDS_ContentFilteredTopic *self) {
    if (badParameter(self, "self", "DDS_ContentFilteredTopic_get_related_topic")) return nullptr;
    return self->related_topic;
}

DDS_TopicDescription *DDS_ContentFilteredTopic_get_related_topic_topic_description(DDS_ContentFilteredTopic *self) {
    if (badParameter(self, "self", "DDS_ContentFilteredTopic_get_related_topic_topic_description")) return nullptr;
    return DDS_Topic_as_topicdescription(self->related_topic);
}

DDS_DomainParticipant *DDS_ContentFilteredTopic_get_participant(DDS_ContentFilteredTopic *self) {
    return self->participant;
}

}  // extern "C"
