// The participant factory QoS record: defaults, copy, equality,
// consistency, XML save and text.
#include "dds_c/dds_c_domain_factory_qos.h"
#include "qos/entity_qos.h"
#include "qos/policy_convention.h"
#include "qos/qos_text.h"

// Handles the participant factory's QoS record as a whole by passing each step on to the policies
// inside it. One comparison, which names the first differing policy, serves both the equality
// calls and the XML save. Text output runs through a small descriptor that pairs the type name
// with the save function, and the shared text helpers call back through it. The constant default
// record has two roles: its values fill new records, and its address is the sentinel that asks for
// everything to be printed. A record is initialized before use and finalized afterwards.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

using namespace qolv::qos;

namespace {

using FactoryQos = DDS_DomainParticipantFactoryQos;

const char *const kFactoryTypeName = "DDS_DomainParticipantFactoryQos";

// Returns true when the argument is missing, so callers leave on true. The method name is passed
// in because __func__ inside this helper would name the helper and not the public function.
bool badParameter(const void *arg, const char *name, const char *method) {
    if (arg == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, name);
        return true;
    }
    return false;
}

// The first policy that differs, by its type name; null when all are equal.
const char *firstDifference(const FactoryQos &a, const FactoryQos &b) {
    // The order of the tests fixes which name comes out. If logging and profile both differ,
    // logging is named and the profile is not compared at all.
    if (!DDS_EntityFactoryQosPolicy_equals(&a.entity_factory, &b.entity_factory)) return "DDS_EntityFactoryQosPolicy";
    if (!DDS_LoggingQosPolicy_equals(&a.logging, &b.logging)) return "DDS_LoggingQosPolicy";
    if (!DDS_ProfileQosPolicy_equals(&a.profile, &b.profile)) return "DDS_ProfileQosPolicy";
    if (!DDS_SystemResourceLimitsQosPolicy_equals(&a.resource_limits, &b.resource_limits)) {
        return "DDS_SystemResourceLimitsQosPolicy";
    }
    if (!DDS_MonitoringQosPolicy_equals(&a.monitoring, &b.monitoring)) return "DDS_MonitoringQosPolicy";
    return nullptr;
}

// Adapts the typed save to the untyped signature of the text descriptor. The element name is
// passed as null, as text output has no profile name to give.
void saveFactoryQos(const void *qos, const void *base, ZUVXMLSaveContext *ctx, const DDS_QosPrintFormat *format) {
    DDS_DomainParticipantFactoryQos_save(static_cast<const FactoryQos *>(qos), static_cast<const FactoryQos *>(base),
                                         nullptr, ctx, format);
}

DDS_ReturnCode_t factoryQosToString(const void *qos, char *buffer, DDS_UnsignedLong *size) {
    return DDS_DomainParticipantFactoryQos_to_string(static_cast<const FactoryQos *>(qos), buffer, size);
}

// Ties together what the text helpers need to know about this record. The save function must
// expect the same type that the callers below pass as an untyped pointer.
const QosTextType kFactoryQosText = {kFactoryTypeName, saveFactoryQos, SUBMODULE};

}  // namespace

extern "C" {

const DDS_DomainParticipantFactoryQos DDS_DOMAINPARTICIPANTFACTORY_QOS_DEFAULT =
    DDS_DomainParticipantFactoryQos_INITIALIZER;
// Points at the default record itself and is recognized by address. A record with equal values
// somewhere else does not count as this sentinel.
const DDS_DomainParticipantFactoryQos *const DDS_DOMAINPARTICIPANTFACTORY_QOS_PRINT_ALL =
    &DDS_DOMAINPARTICIPANTFACTORY_QOS_DEFAULT;

DDS_ReturnCode_t DDS_DomainParticipantFactoryQos_initialize(FactoryQos *self) {
    // The assignment that follows overwrites the whole record without finalizing what it held, so
    // a record already in use has to be finalized before it comes here.
    if (badParameter(self, "self", __func__)) return DDS_RETCODE_BAD_PARAMETER;
    *self = DDS_DOMAINPARTICIPANTFACTORY_QOS_DEFAULT;
    return DDS_RETCODE_OK;
}

// Sets the record policy by policy instead of copying the constant. There is no return value, so a
// null argument shows only in the log.
void DDS_DomainParticipantFactoryQos_get_defaultI(FactoryQos *self) {
    if (badParameter(self, "qos (NULL)", __func__)) return;
    self->entity_factory.autoenable_created_entities = DDS_BOOLEAN_TRUE;
    DDS_SystemResourceLimitsQosPolicy_get_default(&self->resource_limits);
    DDS_ProfileQosPolicy_initialize(&self->profile);
    DDS_LoggingQosPolicy_initialize(&self->logging);
    DDS_MonitoringQosPolicy_initialize(&self->monitoring);
}

DDS_ReturnCode_t DDS_DomainParticipantFactoryQos_finalize(FactoryQos *self) {
    if (badParameter(self, "self", __func__)) return DDS_RETCODE_BAD_PARAMETER;
    // Just these three policies have a finalize call. The entity factory and the resource limits
    // are left as they are.
    DDS_ProfileQosPolicy_finalize(&self->profile);
    DDS_LoggingQosPolicy_finalize(&self->logging);
    DDS_MonitoringQosPolicy_finalize(&self->monitoring);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DomainParticipantFactoryQos_copy(FactoryQos *out, const FactoryQos *in) {
    if (out == nullptr || in == nullptr) {
        // When both pointers are null, the message names "out", since that one is tested first.
        DDSLog_exceptionTemplate(SUBMODULE, __func__, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s",
                                 out == nullptr ? "out" : "in");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_DomainParticipantFactoryQos_copyI(out, in, DDS_BOOLEAN_TRUE);
}

// Expects two valid pointers, which the public copy has checked already. The copy_metrics flag
// reaches the monitoring policy alone and changes nothing for the others.
DDS_ReturnCode_t DDS_DomainParticipantFactoryQos_copyI(FactoryQos *out, const FactoryQos *in,
                                                       DDS_Boolean copy_metrics) {
    if (out == in) return DDS_RETCODE_OK;
    out->entity_factory = in->entity_factory;
    const char *failed = nullptr;
    // The chain stops at the first policy that fails, without undoing earlier ones. If the profile
    // copy fails, out already has the new entity factory and resource limits, while its logging
    // and monitoring still hold their old values.
    if (!DDS_SystemResourceLimitsQosPolicy_copy(&out->resource_limits, &in->resource_limits)) {
        failed = "resource_limits";
    } else if (DDS_ProfileQosPolicy_copy(&out->profile, &in->profile) == nullptr) {
        failed = "profile";
    } else if (DDS_LoggingQosPolicy_copy(&out->logging, &in->logging) == nullptr) {
        failed = "logging";
    } else if (DDS_MonitoringQosPolicy_copyI(&out->monitoring, &in->monitoring, copy_metrics) == nullptr) {
        failed = "monitoring";
    }
    if (failed != nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_COPY_FAILURE_s, failed);
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_Boolean DDS_DomainParticipantFactoryQos_equals(const FactoryQos *left, const FactoryQos *right) {
    // Asks for a report, so an unequal pair leaves a message naming the policy. Code that compares
    // as a matter of routine can call the other form with FALSE.
    return DDS_DomainParticipantFactoryQos_equals_w_params(left, right, DDS_BOOLEAN_TRUE);
}

DDS_Boolean DDS_DomainParticipantFactoryQos_equals_w_params(const FactoryQos *left, const FactoryQos *right,
                                                            DDS_Boolean report) {
    // Two null pointers count as equal and a single one as unequal. Neither case prints a message,
    // even with report set.
    if (left == nullptr || right == nullptr) return toBoolean(left == right);
    const char *different = firstDifference(*left, *right);
    if (different == nullptr) return DDS_BOOLEAN_TRUE;
    if (report) {
        ZUVLogParamString_printWithParams(-1, DDS_LOG_LEVEL_LOCAL, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__, __func__,
                                          "%s: %s unequal\n", "DDS_DomainParticipantFactoryQos_equals_w_params",
                                          different);
    }
    return DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_DomainParticipantFactoryQos_is_consistentI(const FactoryQos *self) {
    if (badParameter(self, "self", __func__)) return DDS_BOOLEAN_FALSE;
    // Checks stop at the first inconsistent policy, so one call logs at most one of them. The
    // entity factory and the profile policy take no part in this check.
    if (!DDS_SystemResourceLimitsQosPolicy_is_consistentI(&self->resource_limits)) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_INCONSISTENT_POLICY_s, "resource_limits");
        return DDS_BOOLEAN_FALSE;
    }
    if (!DDS_LoggingQosPolicy_is_consistent(&self->logging)) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_INCONSISTENT_POLICY_s, "logging");
        return DDS_BOOLEAN_FALSE;
    }
    if (!DDS_MonitoringQosPolicy_is_consistent(&self->monitoring)) {
        DDSLog_exceptionTemplate(SUBMODULE, __func__, ZUV_LOG_INCONSISTENT_QOS_TEMPLATE, "%s", "monitoring");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_DomainParticipantFactoryQos_save(const FactoryQos *self, const FactoryQos *base, const char *name,
                                          ZUVXMLSaveContext *context, const DDS_QosPrintFormat *format) {
    // A context that already carries an error makes the call do nothing, so a failed save is not
    // continued by the next record.
    if (self == nullptr || context == nullptr || context->error != 0) return;
    const DDS_Boolean printPrivate = format != nullptr ? format->print_private : DDS_BOOLEAN_FALSE;
    // Built before the comparison and kept until the function returns, so it surrounds all the
    // policy saves and exists even when no policy is written.
    QosElementFrame frame("participant_factory_qos", name, context, format);
    if (base == nullptr || firstDifference(*self, *base) != nullptr) {
        DDS_EntityFactoryQosPolicy_save(&self->entity_factory, baseOf(base, &FactoryQos::entity_factory), context);
        // The resource limits and profile saves get a fixed TRUE, so print_private does not affect
        // this argument. Only the monitoring policy receives the caller's choice.
        DDS_SystemResourceLimitsQosPolicy_save(&self->resource_limits, baseOf(base, &FactoryQos::resource_limits),
                                               DDS_BOOLEAN_TRUE, context);
        DDS_ProfileQosPolicy_save(&self->profile, baseOf(base, &FactoryQos::profile), DDS_BOOLEAN_TRUE, context);
        DDS_LoggingQoSPolicy_save(&self->logging, baseOf(base, &FactoryQos::logging), context);
        DDS_MonitoringQosPolicy_save(&self->monitoring, baseOf(base, &FactoryQos::monitoring), printPrivate, context);
    }
}

DDS_ReturnCode_t DDS_DomainParticipantFactoryQos_to_string_w_params(const FactoryQos *self, char *buffer,
                                                                    DDS_UnsignedLong *size, const FactoryQos *base,
                                                                    const DDS_QosPrintFormat *format) {
    if (badParameter(self, "self", __func__) || badParameter(size, "string_size", __func__) ||
        badParameter(format, "format", __func__) || badParameter(base, "base", __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The comparison is by address. The sentinel becomes a null base, which makes the save run
    // without anything to leave out. A null base from the caller was refused above, so null here
    // always comes from the sentinel.
    const FactoryQos *against = base == DDS_DOMAINPARTICIPANTFACTORY_QOS_PRINT_ALL ? nullptr : base;
    return renderQosText(kFactoryQosText, self, against, buffer, size, format, __func__);
}

DDS_ReturnCode_t DDS_DomainParticipantFactoryQos_to_string(const FactoryQos *self, char *buffer,
                                                           DDS_UnsignedLong *size) {
    if (badParameter(self, "self", __func__) || badParameter(size, "string_size", __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    FactoryQos defaults;
    // A separate record is needed although its values equal the constant default. Its address
    // differs from the sentinel's, so the text is written against a base; passing the constant
    // itself would ask for everything.
    DDS_DomainParticipantFactoryQos_initialize(&defaults);
    const DDS_QosPrintFormat format = DDS_QosPrintFormat_INITIALIZER;
    const DDS_ReturnCode_t result =
        DDS_DomainParticipantFactoryQos_to_string_w_params(self, buffer, size, &defaults, &format);
    if (result != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, __func__, ZUV_LOG_ANY_FAILURE_s, "%s",
                                 "Failed to obtain string for DDS_DomainParticipantFactoryQos object");
    }
    // Reached after success and after failure alike, so the temporary record is released on both
    // paths.
    DDS_DomainParticipantFactoryQos_finalize(&defaults);
    return result;
}

DDS_ReturnCode_t DDS_DomainParticipantFactoryQos_print(const FactoryQos *self) {
    if (badParameter(self, "self", __func__)) return DDS_RETCODE_BAD_PARAMETER;
    // The text is produced through the callback, which leads back to to_string above. The output
    // is therefore taken against the default values and does not list everything.
    return printQosText(kFactoryQosText, self, factoryQosToString, __func__);
}

DDS_ReturnCode_t DDS_DomainParticipantFactoryQos_log(const FactoryQos *self) {
    if (badParameter(self, "self", __func__)) return DDS_RETCODE_BAD_PARAMETER;
    return logQosText(kFactoryQosText, self, factoryQosToString, __func__);
}

const FactoryQos *DDS_DomainParticipantFactoryQos_get_print_all_sentinelI(void) {
    // Returns the address that to_string_w_params looks for. The pointer has to be passed on as it
    // is, because a copy of the record would be treated as an ordinary base.
    return DDS_DOMAINPARTICIPANTFACTORY_QOS_PRINT_ALL;
}

}  // extern "C"
