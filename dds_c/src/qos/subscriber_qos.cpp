// The subscriber QoS record: defaults, copy, equality, consistency,
// conversion to and from the core's reader-group property, XML save and
// text.
#include "dds_c/dds_c_subscriber_qos.h"
#include "qolvcore/pres_endpoint_property.h"
#include "qos/entity_qos.h"
#include "qos/group_limits.h"
#include "qos/qos_text.h"

// Manages the whole life of a subscriber's QoS record: it is initialized from one constant
// default, copied, compared, checked, converted to and from the core's reader-group property, and
// finalized. Partition, group data and entity name have their own initialize, copy and finalize
// calls, while the other policies are plain values that are assigned. Equality runs over one
// comparison table, which XML saving also uses to leave out a record that matches its base. The
// text functions reach that same save through a small descriptor, and the address of the default
// record doubles as the request to print every member.
#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

using namespace qolv::qos;

namespace {

using SubscriberQos = DDS_SubscriberQos;

// Builds the value of the default record. The empty braces zero the record first, so a field that
// no call below sets is zero and not indeterminate.
SubscriberQos initialSubscriberQos() {
    SubscriberQos q{};
    DDS_PresentationQosPolicy_get_default(&q.presentation);
    DDS_PartitionQosPolicy_initialize(&q.partition);
    DDS_GroupDataQosPolicy_initialize(&q.group_data);
    // Set by hand, so entities created by the subscriber are enabled automatically unless the user
    // changes it.
    q.entity_factory.autoenable_created_entities = DDS_BOOLEAN_TRUE;
    DDS_ExclusiveAreaQosPolicy_get_default(&q.exclusive_area);
    DDS_SubscriberProtocolQosPolicy_get_default(&q.protocol);
    DDS_EntityNameQosPolicy_initialize(&q.subscriber_name);
    return q;
}

// One row for each policy in the record, with the name that is reported when that policy differs.
// A new policy needs a row: without one, two records that differ only there compare equal, and
// DDS_SubscriberQos_save would then write none of the policies against such a base.
const PolicyComparison<SubscriberQos> kSubscriberQosComparisons[] = {
    {"DDS_EntityFactoryQosPolicy",
     [](const SubscriberQos &a, const SubscriberQos &b) {
         return DDS_EntityFactoryQosPolicy_equals(&a.entity_factory, &b.entity_factory) != 0;
     }},
    {"DDS_ExclusiveAreaQosPolicy",
     [](const SubscriberQos &a, const SubscriberQos &b) {
         return DDS_ExclusiveAreaQosPolicy_equals(&a.exclusive_area, &b.exclusive_area) != 0;
     }},
    {"DDS_GroupDataQosPolicy",
     [](const SubscriberQos &a, const SubscriberQos &b) {
         return DDS_GroupDataQosPolicy_equals(&a.group_data, &b.group_data) != 0;
     }},
    {"DDS_PartitionQosPolicy",
     [](const SubscriberQos &a, const SubscriberQos &b) {
         return DDS_PartitionQosPolicy_equals(&a.partition, &b.partition) != 0;
     }},
    {"DDS_PresentationQosPolicy",
     [](const SubscriberQos &a, const SubscriberQos &b) {
         return DDS_PresentationQosPolicy_equals(&a.presentation, &b.presentation) != 0;
     }},
    {"DDS_SubscriberProtocolQosPolicy",
     [](const SubscriberQos &a, const SubscriberQos &b) {
         return DDS_SubscriberProtocolQosPolicy_equals(&a.protocol, &b.protocol) != 0;
     }},
    {"DDS_EntityNameQosPolicy_equals",
     [](const SubscriberQos &a, const SubscriberQos &b) {
         return DDS_EntityNameQosPolicy_equals(&a.subscriber_name, &b.subscriber_name) != 0;
     }},
};

// Gives DDS_SubscriberQos_save the untyped signature the shared text code calls through. The
// pointers must really be subscriber records, as the casts check nothing. The element name is
// passed as null.
void saveSubscriberQos(const void *qos, const void *base, ZUVXMLSaveContext *ctx, const DDS_QosPrintFormat *format) {
    DDS_SubscriberQos_save(static_cast<const SubscriberQos *>(qos), static_cast<const SubscriberQos *>(base), nullptr,
                           ctx, format);
}

// The same kind of adapter for the default text form, handed to the shared print and log helpers.
DDS_ReturnCode_t subscriberQosToString(const void *qos, char *buffer, DDS_UnsignedLong *size) {
    return DDS_SubscriberQos_to_string(static_cast<const SubscriberQos *>(qos), buffer, size);
}

// Tells the shared text code the type's name, how to save it and which submodule to log under.
const QosTextType kSubscriberQosText = {"DDS_SubscriberQos", saveSubscriberQos, SUBMODULE};

// Logs a failed member and hands rc back, so a caller can log and return in one statement. The
// method is a parameter because __func__ in here would name this helper.
DDS_ReturnCode_t subscriberQosFailed(DDS_ReturnCode_t rc, const ZUVLogMessageTemplate *tmpl, const char *member,
                                     const char *method) {
    DDSLog_exception(SUBMODULE, method, tmpl, member);
    return rc;
}

}  // namespace

extern "C" {

// The shared source for every initialize call. It is const and must not be finalized or changed,
// since later records start from it.
const DDS_SubscriberQos DDS_SUBSCRIBER_QOS_DEFAULT = initialSubscriberQos();
// Points at the default record itself, and is recognized by address and not by content. A separate
// record with the same values is an ordinary base, not a request for all members.
const DDS_SubscriberQos *const DDS_SUBSCRIBER_QOS_PRINT_ALL = &DDS_SUBSCRIBER_QOS_DEFAULT;

// Overwrites self without releasing what it held, so it suits raw storage or a record that was
// finalized. On a record still in use, call DDS_SubscriberQos_get_defaultI instead.
DDS_ReturnCode_t DDS_SubscriberQos_initialize(SubscriberQos *self) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    *self = DDS_SUBSCRIBER_QOS_DEFAULT;
    // The assignment above copied these three members from the shared constant. Initializing them
    // again gives self its own fresh state in place of the copied one.
    DDS_GroupDataQosPolicy_initialize(&self->group_data);
    DDS_PartitionQosPolicy_initialize(&self->partition);
    DDS_EntityNameQosPolicy_initialize(&self->subscriber_name);
    return DDS_RETCODE_OK;
}

// Releases the three members that have finalizers; the remaining policies are plain values and
// need nothing. The record must be initialized again before it is reused.
DDS_ReturnCode_t DDS_SubscriberQos_finalize(SubscriberQos *self) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    DDS_GroupDataQosPolicy_finalize(&self->group_data);
    DDS_PartitionQosPolicy_finalize(&self->partition);
    DDS_EntityNameQosPolicy_finalize(&self->subscriber_name);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_SubscriberQos_get_defaultI(SubscriberQos *self) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    // Finalizing comes first because initialize overwrites without releasing. So self must hold an
    // initialized record on entry, unlike for DDS_SubscriberQos_initialize. The only failure
    // finalize reports is a null self, which is already excluded here.
    DDS_SubscriberQos_finalize(self);
    return DDS_SubscriberQos_initialize(self);
}

// Copies the plain policies first and then the three that can fail. There is no rollback: if
// group_data fails, out already has the plain policies and partition of in, but still its old
// subscriber_name.
DDS_ReturnCode_t DDS_SubscriberQos_copy(SubscriberQos *out, const SubscriberQos *in) {
    if (badParameter(out, "out", SUBMODULE, __func__) || badParameter(in, "in", SUBMODULE, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Copying a record onto itself succeeds at once and never passes the same object to a policy
    // copy as both source and target.
    if (out == in) return DDS_RETCODE_OK;
    // These four have no copy call that can fail, so plain assignment is enough.
    out->presentation = in->presentation;
    out->entity_factory = in->entity_factory;
    out->exclusive_area = in->exclusive_area;
    out->protocol = in->protocol;
    if (DDS_PartitionQosPolicy_copy(&out->partition, &in->partition) == nullptr) {
        return subscriberQosFailed(DDS_RETCODE_ERROR, DDS_LOG_COPY_FAILURE_s, "partition", __func__);
    }
    if (DDS_GroupDataQosPolicy_copy(&out->group_data, &in->group_data) == nullptr) {
        return subscriberQosFailed(DDS_RETCODE_ERROR, DDS_LOG_COPY_FAILURE_s, "group_data", __func__);
    }
    if (DDS_EntityNameQosPolicy_copy(&out->subscriber_name, &in->subscriber_name) == nullptr) {
        return subscriberQosFailed(DDS_RETCODE_ERROR, DDS_LOG_COPY_FAILURE_s, "subscriber_name", __func__);
    }
    return DDS_RETCODE_OK;
}

// The reporting form: a difference is logged. Use DDS_SubscriberQos_equals_w_params with report
// off where a difference is normal.
DDS_Boolean DDS_SubscriberQos_equals(const SubscriberQos *left, const SubscriberQos *right) {
    return DDS_SubscriberQos_equals_w_params(left, right, DDS_BOOLEAN_TRUE);
}

DDS_Boolean DDS_SubscriberQos_equals_w_params(const SubscriberQos *left, const SubscriberQos *right,
                                              DDS_Boolean report) {
    // Two null pointers are equal, and a null and a record are not. Neither case is logged, even
    // with report on.
    if (left == nullptr || right == nullptr) return toBoolean(left == right);
    const char *different = firstDifference(kSubscriberQosComparisons, *left, *right);
    if (different == nullptr) return DDS_BOOLEAN_TRUE;
    // Names a single policy, the one firstDifference returned, even if more of them differ.
    if (report) reportUnequal("DDS_SubscriberQos_equals_w_params", different);
    return DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_SubscriberQos_is_consistentI(const SubscriberQos *self, DDS_DomainParticipant *participant) {
    // Without a participant only the record's own rules are checked.
    RecordRules rules(SUBMODULE, __func__);
    // The entity name is checked only if the group and partition rules pass, because && stops at
    // the first false. The maximum length is asked of the participant only when there is one;
    // otherwise 0 is passed along with the null participant.
    return toBoolean(
        groupLimitRules(
            self->group_data, self->partition, participant,
            participant == nullptr ? 0 : DDS_DomainParticipant_get_subscriber_group_data_max_lengthI(participant),
            "DDS_DomainParticipantQos.resource_limits.subscriber_group_data_max_length", rules) &&
        rules.policy(DDS_EntityNameQosPolicy_is_consistentI(&self->subscriber_name), "subscriber_name"));
}

// Fills the core property policy by policy and stops at the first failure, which is logged with
// the member's name and returned. Policies converted before that stay in the property. The
// exclusive_area and protocol policies are not written to it.
DDS_ReturnCode_t DDS_SubscriberQos_to_presentation_qos(const SubscriberQos *self, DDS_Boolean vendor_specific_entity,
                                                       PRESPsReaderGroupProperty *property) {
    if (nullConversionArguments(self, property, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    // Comes from the caller, since the record has no such member; the reverse conversion does not
    // return it.
    property->vendorSpecificEntity = boolToCore(vendor_specific_entity);
    DDS_ReturnCode_t rc =
        DDS_PresentationQosPolicy_to_presentation_qos_policy(&self->presentation, &property->presentation);
    if (rc != DDS_RETCODE_OK) return subscriberQosFailed(rc, DDS_LOG_SET_FAILURE_s, "presentation", __func__);
    property->autoenableCreatedEntities = boolToCore(self->entity_factory.autoenable_created_entities);
    rc = DDS_GroupDataQosPolicy_to_presentation_qos_policy(&self->group_data, &property->groupData);
    if (rc != DDS_RETCODE_OK) return subscriberQosFailed(rc, DDS_LOG_SET_FAILURE_s, "group_data", __func__);
    rc = DDS_PartitionQosPolicy_to_presentation_policy(&self->partition, &property->partition);
    if (rc != DDS_RETCODE_OK) return subscriberQosFailed(rc, DDS_LOG_SET_FAILURE_s, "partition", __func__);
    rc = DDS_EntityNameQosPolicy_to_presentation_qos_policy(&self->subscriber_name, &property->entityName);
    if (rc != DDS_RETCODE_OK) return subscriberQosFailed(rc, DDS_LOG_SET_FAILURE_s, "subscriber_name", __func__);
    return DDS_RETCODE_OK;
}

// Reads back the policies that the conversion above wrote. Since exclusive_area and protocol are
// not among them, they keep the values self had on entry. A failure part way leaves self with a
// mix of new and old policies.
DDS_ReturnCode_t DDS_SubscriberQos_from_presentation_qos(SubscriberQos *self,
                                                         const PRESPsReaderGroupProperty *property) {
    if (nullConversionArguments(self, property, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    DDS_ReturnCode_t rc =
        DDS_PresentationQosPolicy_from_presentation_qos_policy(&self->presentation, &property->presentation);
    if (rc != DDS_RETCODE_OK) return subscriberQosFailed(rc, DDS_LOG_GET_FAILURE_s, "presentation", __func__);
    rc = DDS_PartitionQosPolicy_from_presentation_policy(&self->partition, &property->partition);
    if (rc != DDS_RETCODE_OK) return subscriberQosFailed(rc, DDS_LOG_GET_FAILURE_s, "partition", __func__);
    rc = DDS_GroupDataQosPolicy_from_presentation_qos_policy(&self->group_data, &property->groupData);
    if (rc != DDS_RETCODE_OK) return subscriberQosFailed(rc, DDS_LOG_GET_FAILURE_s, "group_data", __func__);
    // Reached only once presentation, partition and group data have all been read.
    self->entity_factory.autoenable_created_entities = boolFromCore(property->autoenableCreatedEntities);
    rc = DDS_EntityNameQosPolicy_from_endpoint_property(&self->subscriber_name, &property->entityName);
    if (rc != DDS_RETCODE_OK) return subscriberQosFailed(rc, DDS_LOG_GET_FAILURE_s, "subscriber_name", __func__);
    return DDS_RETCODE_OK;
}

// Runs the setup step of the two policies that have one, group data and entity name. The caller
// supplies the limit for group data, while the name uses the fixed DDS_ENTITY_NAME_MAX_LENGTH.
DDS_ReturnCode_t DDS_SubscriberQos_setup_presentation_qosI(SubscriberQos *self, PRESPsReaderGroupProperty *property,
                                                           DDS_Long group_data_max_length) {
    if (nullConversionArguments(self, property, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    const DDS_ReturnCode_t rc = DDS_GroupDataQosPolicy_setup_presentation_policyI(
        &self->group_data, &property->groupData, group_data_max_length);
    // A failure here ends the setup before the entity name is touched. The code is passed on
    // without a further log entry.
    if (rc != DDS_RETCODE_OK) return rc;
    return DDS_EntityNameQosPolicy_setup_presentation_policyI(&self->subscriber_name, &property->entityName,
                                                              DDS_ENTITY_NAME_MAX_LENGTH);
}

// Finishes the entity name part of the property and returns that policy's result unchanged.
DDS_ReturnCode_t DDS_SubscriberQos_finalize_presentation_qosI(PRESPsReaderGroupProperty *property) {
    if (badParameter(property, "property", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    return DDS_EntityNameQosPolicy_finalize_presentation_policyI(&property->entityName);
}

// Writes the record as XML, leaving out what matches base. A null base means there is nothing to
// compare with, so no policy is skipped here.
void DDS_SubscriberQos_save(const SubscriberQos *self, const SubscriberQos *base, const char *name,
                            ZUVXMLSaveContext *context, const DDS_QosPrintFormat *format) {
    // An error already recorded in the context makes this a silent no-op, so a chain of saves can
    // run on and the caller checks the context once at the end.
    if (self == nullptr || context == nullptr || context->error != 0) return;
    // Without a format, private settings stay out. The value matters only to the exclusive area
    // and protocol policies below.
    const DDS_Boolean printPrivate = format != nullptr ? format->print_private : DDS_BOOLEAN_FALSE;
    // Constructed before the comparison and alive until the function returns, so it surrounds the
    // policies, and also exists when the record equals its base and no policy is written.
    QosElementFrame frame("subscriber_qos", name, context, format);
    // Reporting is off because a difference from the base is the usual case here, not an error to
    // log.
    if (base != nullptr && DDS_SubscriberQos_equals_w_params(self, base, DDS_BOOLEAN_FALSE)) return;
    // Each policy receives the matching member of base, so one changed policy does not force the
    // others to be written in full.
    DDS_PresentationQosPolicy_save(&self->presentation, baseOf(base, &SubscriberQos::presentation), context);
    DDS_PartitionQosPolicy_save(&self->partition, baseOf(base, &SubscriberQos::partition), context);
    DDS_GroupDataQosPolicy_save(&self->group_data, baseOf(base, &SubscriberQos::group_data), context);
    DDS_EntityFactoryQosPolicy_save(&self->entity_factory, baseOf(base, &SubscriberQos::entity_factory), context);
    DDS_ExclusiveAreaQosPolicy_save(&self->exclusive_area, baseOf(base, &SubscriberQos::exclusive_area),
                                    DDS_BOOLEAN_FALSE, printPrivate, context);
    DDS_SubscriberProtocolQosPolicy_save(&self->protocol, baseOf(base, &SubscriberQos::protocol), DDS_BOOLEAN_TRUE,
                                         printPrivate, context);
    DDS_EntityNameQosPolicy_save("subscriber_name", &self->subscriber_name,
                                 baseOf(base, &SubscriberQos::subscriber_name), context);
}

// Renders the difference between self and base as text. A null base is an error here; a caller who
// wants every member passes DDS_SUBSCRIBER_QOS_PRINT_ALL.
DDS_ReturnCode_t DDS_SubscriberQos_to_string_w_params(const SubscriberQos *self, char *buffer, DDS_UnsignedLong *size,
                                                      const SubscriberQos *base, const DDS_QosPrintFormat *format) {
    if (badParameter(self, "self", SUBMODULE, __func__) || badParameter(size, "string_size", SUBMODULE, __func__) ||
        badParameter(format, "format", SUBMODULE, __func__) || badParameter(base, "base", SUBMODULE, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Turns the sentinel into a null base. Compared as an ordinary record it would hide each
    // default value, the opposite of what was asked.
    const SubscriberQos *against = base == DDS_SUBSCRIBER_QOS_PRINT_ALL ? nullptr : base;
    return renderQosText(kSubscriberQosText, self, against, buffer, size, format, __func__);
}

DDS_ReturnCode_t DDS_SubscriberQos_to_string(const SubscriberQos *self, char *buffer, DDS_UnsignedLong *size) {
    if (badParameter(self, "self", SUBMODULE, __func__) || badParameter(size, "string_size", SUBMODULE, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Against a record of the initial value (the constant itself asks for
    // every member).
    SubscriberQos initial;
    // Needs no earlier setup of the local record, since initialize does not read it.
    DDS_SubscriberQos_initialize(&initial);
    const DDS_QosPrintFormat format = DDS_QosPrintFormat_INITIALIZER;
    const DDS_ReturnCode_t rc = DDS_SubscriberQos_to_string_w_params(self, buffer, size, &initial, &format);
    // Logs without returning, so the finalize below runs on failure as well.
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, __func__, ZUV_LOG_ANY_FAILURE_s, "%s",
                                 "Failed to obtain string for DDS_SubscriberQos object");
    }
    // Must come after rendering, because the local record served as the base; rc was saved
    // beforehand and is returned unchanged.
    DDS_SubscriberQos_finalize(&initial);
    return rc;
}

// Prints the same text as DDS_SubscriberQos_to_string, reached through the adapter above.
DDS_ReturnCode_t DDS_SubscriberQos_print(const SubscriberQos *self) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    return printQosText(kSubscriberQosText, self, subscriberQosToString, __func__);
}

DDS_ReturnCode_t DDS_SubscriberQos_log(const SubscriberQos *self) {
    // Must precede the next line, which reads subscriber_name through self.
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    return logEntityQosText(kSubscriberQosText, self, subscriberQosToString, self->subscriber_name, __func__);
}

// Returns the very pointer that DDS_SubscriberQos_to_string_w_params compares with, so callers can
// use either the constant or this function.
const SubscriberQos *DDS_SubscriberQos_get_print_all_sentinelI(void) { return DDS_SUBSCRIBER_QOS_PRINT_ALL; }

}  // extern "C"
