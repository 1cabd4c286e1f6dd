// The publish mode of a data writer: synchronous, or asynchronous through
// a named flow controller with a publication priority.
#include <cstring>

#include "dds_c/dds_c_policy_extension.h"
#include "dds_c/dds_c_policy_property.h"
#include "qolvcore/pres_flow_controller.h"
#include "qos/policy_convention.h"

// Manages one publish-mode record through its life and converts it to and from the core's form and
// to XML. The delicate part is the flow controller name, which is either one of three shared
// constants or a string the record owns; one helper releases it and tells the two apart. On the
// way to the core the name becomes a looked-up controller pointer, and a null pointer there stands
// for synchronous publishing, which the reverse conversion relies on. A record has to be
// initialized before it is copied into, reset or finalized, because those operations read the old
// name.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

using namespace qolv::qos;

extern "C" {

// The addresses of these three strings matter as well as their text: a record may point straight
// at one of them, and the release helper recognizes that by pointer.
const char *const DDS_DEFAULT_FLOW_CONTROLLER_NAME = "DDS_DEFAULT_FLOW_CONTROLLER_NAME";
const char *const DDS_FIXED_RATE_FLOW_CONTROLLER_NAME = "DDS_FIXED_RATE_FLOW_CONTROLLER_NAME";
const char *const DDS_ON_DEMAND_FLOW_CONTROLLER_NAME = "DDS_ON_DEMAND_FLOW_CONTROLLER_NAME";

}  // extern "C"

namespace {

const EnumName kPublishModeKinds[] = {
    {DDS_SYNCHRONOUS_PUBLISH_MODE_QOS, "SYNCHRONOUS_PUBLISH_MODE_QOS", nullptr},
    {DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS, "ASYNCHRONOUS_PUBLISH_MODE_QOS", nullptr},
};

// Compares pointers, not text, to decide ownership. A duplicated string can read
// "DDS_DEFAULT_FLOW_CONTROLLER_NAME" and still belong to the record, as happens after a conversion
// from the core; a text comparison would take it for the constant and leak it.
bool isBuiltinName(const char *name) {
    return name == DDS_DEFAULT_FLOW_CONTROLLER_NAME || name == DDS_FIXED_RATE_FLOW_CONTROLLER_NAME ||
           name == DDS_ON_DEMAND_FLOW_CONTROLLER_NAME;
}

// Compares text, because a name under validation may be a duplicate of a built-in name at another
// address. The name must not be null.
bool matchesBuiltinName(const char *name) {
    return std::strcmp(name, DDS_DEFAULT_FLOW_CONTROLLER_NAME) == 0 ||
           std::strcmp(name, DDS_FIXED_RATE_FLOW_CONTROLLER_NAME) == 0 ||
           std::strcmp(name, DDS_ON_DEMAND_FLOW_CONTROLLER_NAME) == 0;
}

// Two null names are equal, and a null name differs from any string, including an empty one. The
// early return also keeps null away from strcmp.
bool namesEqual(const char *a, const char *b) {
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return std::strcmp(a, b) == 0;
}

bool publishModeEq(const DDS_PublishModeQosPolicy &a, const DDS_PublishModeQosPolicy &b) {
    return a.kind == b.kind && namesEqual(a.flow_controller_name, b.flow_controller_name) && a.priority == b.priority;
}

// A user flow controller is configured through properties whose names
// begin with its name.
bool somePropertyStartsWith(const DDS_PropertyQosPolicy *property, const char *prefix) {
    const DDS_Long n = DDS_PropertyQosPolicyHelper_get_number_of_properties(property);
    const size_t len = std::strlen(prefix);
    for (DDS_Long i = 0; i < n; ++i) {
        const DDS_Property_t *p = DDS_PropertySeq_get_reference(&property->value, i);
        if (p->name != nullptr && std::strncmp(p->name, prefix, len) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" {

// Overwrites the name without releasing it, so this is for fresh storage. A record already in use
// is reset through the get_default function, which releases the old name first.
void DDS_PublishModeQosPolicy_initialize(DDS_PublishModeQosPolicy *self) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    self->kind = DDS_SYNCHRONOUS_PUBLISH_MODE_QOS;
    self->flow_controller_name = const_cast<char *>(DDS_DEFAULT_FLOW_CONTROLLER_NAME);
    self->priority = DDS_PUBLICATION_PRIORITY_UNDEFINED;
}

// Frees the name only if it is not one of the shared constants, then clears the field so no stale
// pointer remains. The field must already hold a meaningful value, and self must not be null.
void DDS_PublishModeQosPolicy_free_name(DDS_PublishModeQosPolicy *self) {
    if (!isBuiltinName(self->flow_controller_name)) {
        DDS_String_free(self->flow_controller_name);
    }
    self->flow_controller_name = nullptr;
}

void DDS_PublishModeQosPolicy_finalize(DDS_PublishModeQosPolicy *self) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    DDS_PublishModeQosPolicy_free_name(self);
}

void DDS_PublishModeQosPolicy_get_default(DDS_PublishModeQosPolicy *self) {
    DDS_PublishModeQosPolicy_free_name(self);
    DDS_PublishModeQosPolicy_initialize(self);
}

DDS_PublishModeQosPolicy *DDS_PublishModeQosPolicy_copy(DDS_PublishModeQosPolicy *self,
                                                        const DDS_PublishModeQosPolicy *src) {
    if (self == nullptr || src == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "src");
        return nullptr;
    }
    self->kind = src->kind;
    // If both names have the same text, the destination keeps its own string and nothing is
    // allocated. This also makes copying a named record onto itself harmless to the name.
    if (self->flow_controller_name == nullptr || src->flow_controller_name == nullptr ||
        std::strcmp(self->flow_controller_name, src->flow_controller_name) != 0) {
        char *copy = nullptr;
        if (src->flow_controller_name != nullptr) {
            copy = DDS_String_dup(src->flow_controller_name);
            if (copy == nullptr) {
                QosLog_exception(DDS_LOG_COPY_FAILURE_s, "flow_controller_name");
                return nullptr;
            }
        }
        // The old name is released only after the duplicate exists, so a failed allocation leaves
        // the destination with a usable name. The duplicate of a built-in name is an ordinary
        // owned string and is freed later like any other.
        DDS_PublishModeQosPolicy_free_name(self);
        self->flow_controller_name = copy;
    }
    self->priority = src->priority;
    return self;
}

DDS_Boolean DDS_PublishModeQosPolicy_equals(const DDS_PublishModeQosPolicy *left,
                                            const DDS_PublishModeQosPolicy *right) {
    return toBoolean(publishModeEq(*left, *right));
}

// Checks the name first, then the kind, then the priority, and logs the first rule broken. The
// name is checked only for asynchronous publishing and only if a participant or a property list is
// there to search; a null or empty name passes, since the conversion to the core replaces it with
// the default controller.
DDS_Boolean DDS_PublishModeQosPolicy_is_consistentI(const DDS_PublishModeQosPolicy *self, PRESParticipant *participant,
                                                    REDAWorker *worker, const DDS_PropertyQosPolicy *property) {
    const char *name = self->flow_controller_name;
    if ((participant != nullptr || property != nullptr) && self->kind == DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS &&
        name != nullptr && name[0] != '\0') {
        // A participant, when given, decides alone, because it can look up the real controllers.
        // Otherwise the outer condition guarantees that the property list is not null, and the
        // name must be built in or be configured there.
        const bool found = participant != nullptr
                               ? PRESParticipant_lookupFlowController(participant, name, worker) != nullptr
                               : matchesBuiltinName(name) || somePropertyStartsWith(property, name);
        if (!found) {
            QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, "flow_controller_name not found");
            return DDS_BOOLEAN_FALSE;
        }
    }
    if (self->kind != DDS_SYNCHRONOUS_PUBLISH_MODE_QOS && self->kind != DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, "kind");
        return DDS_BOOLEAN_FALSE;
    }
    // A priority has meaning only for asynchronous publishing, so a synchronous record must leave
    // it undefined.
    if (self->kind == DDS_SYNCHRONOUS_PUBLISH_MODE_QOS && self->priority != DDS_PUBLICATION_PRIORITY_UNDEFINED) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s,
                         "prioritized samples publication must be asynchronous publish kind");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_ReturnCode_t DDS_PublishModeQosPolicy_to_presentation_qos_policy(const DDS_PublishModeQosPolicy *self,
                                                                     PRESPublishModeQosPolicy *dst,
                                                                     PRESParticipant *participant, REDAWorker *worker) {
    // Cleared before anything else, so that both the synchronous return and a failed lookup leave
    // a null controller. The priority is written only after a controller has been found.
    dst->flowController = nullptr;
    if (self->kind != DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS) {
        return DDS_RETCODE_OK;
    }
    const char *given = self->flow_controller_name;
    const bool unnamed = given == nullptr || given[0] == '\0';
    dst->flowController =
        PRESParticipant_lookupFlowController(participant, unnamed ? DDS_DEFAULT_FLOW_CONTROLLER_NAME : given, worker);
    if (dst->flowController == nullptr) {
        // The writer cannot publish asynchronously without its controller.
        if (DDSLog_isEnabled(DDS_LOG_LEVEL_EXCEPTION, SUBMODULE)) {
            // The two messages are separate because an unnamed record may hold a null name, which
            // must not reach the %s conversion.
            if (unnamed) {
                ZUVLogParamString_printWithParams(-1, DDS_LOG_LEVEL_EXCEPTION, 0xF0000, __FILE__, __LINE__, __func__,
                                                  "%s: default flow controller not found\n", __func__);
            } else {
                ZUVLogParamString_printWithParams(-1, DDS_LOG_LEVEL_EXCEPTION, 0xF0000, __FILE__, __LINE__, __func__,
                                                  "%s: flow controller name '%s' not found\n", __func__, given);
            }
        }
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    dst->priority = self->priority;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_PublishModeQosPolicy_from_presentation_qos_policy(DDS_PublishModeQosPolicy *self,
                                                                       const PRESPublishModeQosPolicy *src,
                                                                       REDAWorker *worker) {
    // A null controller is how the forward conversion marks synchronous publishing.
    if (src->flowController == nullptr) {
        self->kind = DDS_SYNCHRONOUS_PUBLISH_MODE_QOS;
        // Duplicates first and releases second, so the old name survives a failed allocation. The
        // record then owns this copy of the default name, although the text matches the constant.
        char *name = DDS_String_dup(DDS_DEFAULT_FLOW_CONTROLLER_NAME);
        if (name == nullptr) {
            return DDS_RETCODE_ERROR;
        }
        DDS_PublishModeQosPolicy_free_name(self);
        self->flow_controller_name = name;
        return DDS_RETCODE_OK;
    }
    self->kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
    const char *controllerName = PRESFlowController_getName(src->flowController, worker);
    if (controllerName == nullptr) {
        QosLog_exception(ZUV_LOG_ANY_s, "no flow_controller_name");
        return DDS_RETCODE_OK;
    }
    char *name = DDS_String_dup(controllerName);
    if (name == nullptr) {
        return DDS_RETCODE_ERROR;
    }
    DDS_PublishModeQosPolicy_free_name(self);
    self->flow_controller_name = name;
    self->priority = src->priority;
    return DDS_RETCODE_OK;
}

// Writes nothing if the context already carries an error or the record equals the base. With a
// null base everything is written.
void DDS_PublishModeQosPolicy_save(const char *name, const DDS_PublishModeQosPolicy *self,
                                   const DDS_PublishModeQosPolicy *base, DDS_Boolean commented,
                                   ZUVXMLSaveContext *context) {
    if (context->error != 0 || (base != nullptr && publishModeEq(*self, *base))) {
        return;
    }
    if (commented) {
        DDS_XMLHelper_save_comment_open(context);
    }
    {
        // The inner block ends the element's lifetime before the surrounding XML comment is closed
        // below.
        SaveElement elem(name, context);
        if (!saveEnum(elem, "kind", kPublishModeKinds, self->kind, base != nullptr ? enumBase(&base->kind) : nullptr,
                      __func__)) {
            return;
        }
        DDS_XMLHelper_save_string("flow_controller_name", self->flow_controller_name,
                                  base != nullptr ? base->flow_controller_name : nullptr, DDS_BOOLEAN_FALSE, context);
        // The comparison with the base is made here, and the calls below get a null base, because
        // the value may be written as a word or as a number. An ordinary priority of 7 is skipped
        // against a base of 7 and written as a number against a base of 3.
        if (base == nullptr || base->priority != self->priority) {
            if (self->priority == DDS_PUBLICATION_PRIORITY_AUTOMATIC) {
                DDS_XMLHelper_save_string("priority", "PUBLICATION_PRIORITY_AUTOMATIC", nullptr, DDS_BOOLEAN_FALSE,
                                          context);
            } else if (self->priority == DDS_PUBLICATION_PRIORITY_UNDEFINED) {
                DDS_XMLHelper_save_string("priority", "PUBLICATION_PRIORITY_UNDEFINED", nullptr, DDS_BOOLEAN_FALSE,
                                          context);
            } else {
                DDS_XMLHelper_save_long("priority", self->priority, nullptr, DDS_BOOLEAN_FALSE, context);
            }
        }
    }
    if (commented && context->error == 0) {
        DDS_XMLHelper_save_comment_close(context);
    }
}

}  // extern "C"
