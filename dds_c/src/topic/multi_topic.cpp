// Multi-topic records: a subscription expression and its parameters with
// no core object (the participant never creates one for the application).
#include <new>

#include "dds_c/dds_c_string.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"
#include "topic/content_filtered_topic_impl.h"
#include "topic/topic_helpers.h"

// Keeps a record that joins a topic description of the multi-topic kind with an owned copy of the
// expression and of its parameters. Creation fills the description without a core topic or a user
// object, and the delete function releases what the record owns, also when creation fails halfway.
// The accessors work on that record alone: the expression is lent out, while parameters are copied
// in both directions. Narrowing a description never yields such a record.
#define SUBMODULE DDS_SUBMODULE_MASK_TOPIC

namespace {

using qolv::topic::badParameter;

}  // namespace

extern "C" {

DDS_MultiTopic *DDS_MultiTopic_createI(DDS_DomainParticipant *participant, const char *type_name,
                                       const char *subscription_expression, const DDS_StringSeq *parameters) {
    static const char *const METHOD_NAME = "DDS_MultiTopic_createI";
    DDS_MultiTopic *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_MultiTopicImpl)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "DDS_MultiTopic");
        return nullptr;
    }
    // The two null arguments are the core topic and the application's area, neither of which
    // exists for this kind.
    DDS_TopicDescription_initializeI(&self->description, participant, DDS_TOPIC_DESCRIPTION_KIND_MULTITOPIC, type_name,
                                     nullptr, nullptr);
    // The sequence must be a valid empty one before the copy below, because a failed copy leads to
    // the delete function, which finalizes it.
    DDS_StringSeq_initialize(&self->expression_parameters);
    self->subscription_expression = DDS_String_dup(subscription_expression);
    // Null parameters are allowed and leave the sequence empty.
    if (parameters != nullptr && DDS_StringSeq_copy(&self->expression_parameters, parameters) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, "expression_parameters");
        DDS_MultiTopicImpl_deleteI(self);
        return nullptr;
    }
    return self;
}

// The description needs no release, since its initializer only stores values and pointers that the
// record does not own.
void DDS_MultiTopicImpl_deleteI(DDS_MultiTopic *self) {
    if (self == nullptr) return;
    DDS_String_free(self->subscription_expression);
    DDS_StringSeq_finalize(&self->expression_parameters);
    ZUVOsapiHeap_freeStructure(self);
}

DDS_MultiTopic *DDS_MultiTopic_narrow(DDS_TopicDescription *self) {
    static const char *const METHOD_NAME = "DDS_MultiTopic_narrow";
    if (badParameter(self, "self", METHOD_NAME)) return nullptr;
    // The result is null for each kind; a multi-topic additionally logs that the operation is
    // unsupported, while other kinds fail silently.
    if (self->_kind == DDS_TOPIC_DESCRIPTION_KIND_MULTITOPIC)
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_UNSUPPORTED);
    return nullptr;
}

const char *DDS_MultiTopic_get_subscription_expression(DDS_MultiTopic *self) {
    if (badParameter(self, "self", "DDS_MultiTopic_get_subscription_expression")) return nullptr;
    // This is the record's own string, valid until the record is deleted, and the caller must not
    // free it.
    return self->subscription_expression;
}

DDS_ReturnCode_t DDS_MultiTopic_get_expression_parameters(DDS_MultiTopic *self, DDS_StringSeq *parameters) {
    static const char *const METHOD_NAME = "DDS_MultiTopic_get_expression_parameters";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(parameters, "parameters", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (DDS_StringSeq_copy(parameters, &self->expression_parameters) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, "parameters");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Replaces the stored parameters without comparing them with the expression; a failed copy is
// reported by the return code alone.
DDS_ReturnCode_t DDS_MultiTopic_set_expression_parameters(DDS_MultiTopic *self, const DDS_StringSeq *parameters) {
    static const char *const METHOD_NAME = "DDS_MultiTopic_set_expression_parameters";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(parameters, "parameters", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_StringSeq_copy(&self->expression_parameters, parameters) != nullptr ? DDS_RETCODE_OK
                                                                                   : DDS_RETCODE_OUT_OF_RESOURCES;
}

}  // extern "C"
