// What a topic's registered type allows: the data representations and
// whether it uses the FlatData language binding.  The type plug-in is the
// participant's copy of the one registered under the topic's type name.
#include "dds_c/dds_c_domain.h"
#include "domain/domain_participant_impl.h"
#include "domain/domain_participant_topics.h"
#include "qolvcore/pres_type_plugin.h"
#include "runtime/log_private.h"

// Answers questions about a topic by looking at the type code of its registered plug-in. pluginOf
// goes from topic to type name to plug-in, and typeCodeOf gives the plug-in's type code its DDS
// type. The public functions then query that type code and check the exception code before they
// trust the answer. A plug-in without a type code is not an error: it counts as not FlatData and
// gets the default representation mask.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// The plug-in of the topic's type; null after "type plugin".
const PRESTypePlugin *pluginOf(DDS_DomainParticipant *self, DDS_TopicDescription *topic, const char *method) {
    // Both pointers are tested before the type name is read, so a null participant or topic ends
    // in the same message as an unregistered type.
    const PRESTypePlugin *plugin =
        self != nullptr && topic != nullptr
            ? DDS_DomainParticipant_get_type_pluginI(self, DDS_TopicDescription_get_type_name(topic))
            : nullptr;
    if (plugin == nullptr) DDSLog_exception(SUBMODULE, method, ZUV_LOG_GET_FAILURE_s, "type plugin");
    return plugin;
}

// The core declares the type code with its own type, hence the cast. Callers test plugin->typeCode
// for null first.
const DDS_TypeCode *typeCodeOf(const PRESTypePlugin *plugin) {
    return reinterpret_cast<const DDS_TypeCode *>(plugin->typeCode);
}

}  // namespace

extern "C" {

// A failing type code query gives false without a message. The next function asks the same
// question but logs that failure, so false here can mean either "not FlatData" or "could not
// tell".
DDS_Boolean DDS_DomainParticipant_is_flat_data_topic(DDS_DomainParticipant *self, DDS_TopicDescription *topic) {
    const PRESTypePlugin *plugin = pluginOf(self, topic, "DDS_DomainParticipant_is_flat_data_topic");
    if (plugin == nullptr || plugin->typeCode == nullptr) return DDS_BOOLEAN_FALSE;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_Boolean flat = DDS_TypeCode_is_flat_data_language_binding(typeCodeOf(plugin), &ex);
    // The value of flat counts only when ex is still OK.
    return ex == DDS_EXCEPTION_CODE_OK ? flat : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_DomainParticipant_is_flat_data_type_plugin(DDS_DomainParticipant *self, DDS_TopicDescription *topic) {
    static const char *const METHOD = "DDS_DomainParticipant_is_flat_data_type_plugin";
    const PRESTypePlugin *plugin = pluginOf(self, topic, METHOD);
    if (plugin == nullptr || plugin->typeCode == nullptr) return DDS_BOOLEAN_FALSE;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_Boolean flat = DDS_TypeCode_is_flat_data_language_binding(typeCodeOf(plugin), &ex);
    // This message is the one difference in behaviour from
    // DDS_DomainParticipant_is_flat_data_topic.
    if (ex != DDS_EXCEPTION_CODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_GET_FAILURE_s, "FlatData info");
        return DDS_BOOLEAN_FALSE;
    }
    return flat;
}

// mask is required, while flat_data may be null when the caller does not need it. On a false
// result neither output has been written.
DDS_Boolean DDS_DomainParticipant_get_topic_allowed_data_representation(DDS_DomainParticipant *self,
                                                                        DDS_TopicDescription *topic,
                                                                        DDS_DataRepresentationMask *mask,
                                                                        DDS_Boolean *flat_data) {
    static const char *const METHOD = "DDS_DomainParticipant_get_topic_allowed_data_representation";
    if (mask == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "mask");
        return DDS_BOOLEAN_FALSE;
    }
    const PRESTypePlugin *plugin = pluginOf(self, topic, METHOD);
    if (plugin == nullptr) return DDS_BOOLEAN_FALSE;
    // Without a type code there is nothing to restrict, so the call succeeds with the default
    // mask. *flat_data keeps the value the caller gave it.
    if (plugin->typeCode == nullptr) {
        *mask = DDS_DATA_REPRESENTATION_MASK_TOPIC_DEFAULT;
        return DDS_BOOLEAN_TRUE;
    }
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // Held in a local until the optional query below has succeeded too. If that query fails, *mask
    // must still have its old value.
    const DDS_DataRepresentationMask allowed = DDS_TypeCode_data_representation_mask(typeCodeOf(plugin), &ex);
    if (ex != DDS_EXCEPTION_CODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_GET_FAILURE_s, "type's allowed_data_representation");
        return DDS_BOOLEAN_FALSE;
    }
    if (flat_data != nullptr) {
        // ex can be reused because it is known to be OK here; the check above returned otherwise.
        const DDS_Boolean flat = DDS_TypeCode_is_flat_data_language_binding(typeCodeOf(plugin), &ex);
        if (ex != DDS_EXCEPTION_CODE_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "language binding");
            return DDS_BOOLEAN_FALSE;
        }
        *flat_data = flat;
    }
    *mask = allowed;
    // Reached only after each requested query succeeded, so both outputs belong to the same type
    // code.
    return DDS_BOOLEAN_TRUE;
}

}  // extern "C"
