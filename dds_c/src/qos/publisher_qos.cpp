// The publisher QoS record: defaults, copy, equality, consistency,
// conversion to and from the core's writer-group property, XML save and
// text.
#include "dds_c/dds_c_publisher_qos.h"
#include "qolvcore/pres_endpoint_property.h"
#include "qos/entity_qos.h"
#include "qos/group_limits.h"
#include "qos/qos_text.h"

// Builds a publisher's settings out of separate policy records, using plain assignment for simple
// members and the policies' own functions where a member needs more. One constant record, built at
// load time, supplies the initial values, and its address doubles as the request to print every
// member. Four members have their own initialize and finalize calls, so a record has to be
// initialized before use and finalized afterwards. Copying and converting stop at the first member
// that fails. Text output goes through shared rendering code, which is handed the XML save
// function as a callback together with the base to compare against.
#define SUBMODULE DDS_SUBMODULE_MASK_PUBLICATION

using namespace qolv::qos;

namespace {

using Qos = DDS_PublisherQos;

// Value initialization zeroes the record first, so any field the policy calls leave alone has a
// defined value. A member added to the record needs its default set here, since initialization
// starts from the result.
Qos initialRecord() {
    Qos q{};
    DDS_PresentationQosPolicy_get_default(&q.presentation);
    DDS_PartitionQosPolicy_initialize(&q.partition);
    DDS_GroupDataQosPolicy_initialize(&q.group_data);
    q.entity_factory.autoenable_created_entities = DDS_BOOLEAN_TRUE;
    DDS_AsynchronousPublisherQosPolicy_initialize(&q.asynchronous_publisher);
    DDS_ExclusiveAreaQosPolicy_get_default(&q.exclusive_area);
    DDS_PublisherProtocolQosPolicy_get_default(&q.protocol);
    DDS_EntityNameQosPolicy_initialize(&q.publisher_name);
    return q;
}

// One row per member of the record, pairing a label for the mismatch report with a comparison. A
// new member needs a row: without it, two records that differ only there count as equal, and
// saving one against the other stops before writing any member.
const PolicyComparison<Qos> kComparisons[] = {
    {"AsynchronousPublisherQosPolicy",
     [](const Qos &a, const Qos &b) {
         return DDS_AsynchronousPublisherQosPolicy_equals(&a.asynchronous_publisher, &b.asynchronous_publisher) != 0;
     }},
    {"EntityFactoryQosPolicy",
     [](const Qos &a, const Qos &b) {
         return DDS_EntityFactoryQosPolicy_equals(&a.entity_factory, &b.entity_factory) != 0;
     }},
    {"ExclusiveAreaQosPolicy",
     [](const Qos &a, const Qos &b) {
         return DDS_ExclusiveAreaQosPolicy_equals(&a.exclusive_area, &b.exclusive_area) != 0;
     }},
    {"DDS_GroupDataQosPolicy",
     [](const Qos &a, const Qos &b) { return DDS_GroupDataQosPolicy_equals(&a.group_data, &b.group_data) != 0; }},
    {"DDS_PartitionQosPolicy",
     [](const Qos &a, const Qos &b) { return DDS_PartitionQosPolicy_equals(&a.partition, &b.partition) != 0; }},
    {"DDS_PresentationQosPolicy",
     [](const Qos &a, const Qos &b) {
         return DDS_PresentationQosPolicy_equals(&a.presentation, &b.presentation) != 0;
     }},
    {"DDS_PublisherProtocolQosPolicy",
     [](const Qos &a, const Qos &b) { return DDS_PublisherProtocolQosPolicy_equals(&a.protocol, &b.protocol) != 0; }},
    {"DDS_EntitynameQosPolicy_equals",
     [](const Qos &a, const Qos &b) {
         return DDS_EntityNameQosPolicy_equals(&a.publisher_name, &b.publisher_name) != 0;
     }},
};

// Adapts the typed save function to the untyped callback stored in the text type below. No profile
// name is passed, as rendered text has none to give.
void saveUntyped(const void *qos, const void *base, ZUVXMLSaveContext *ctx, const DDS_QosPrintFormat *format) {
    DDS_PublisherQos_save(static_cast<const Qos *>(qos), static_cast<const Qos *>(base), nullptr, ctx, format);
}

// Adapts the plain string conversion, with its comparison against initial values, for the shared
// print and log helpers.
DDS_ReturnCode_t toStringUntyped(const void *qos, char *buffer, DDS_UnsignedLong *size) {
    return DDS_PublisherQos_to_string(static_cast<const Qos *>(qos), buffer, size);
}

const QosTextType kTextType = {"DDS_PublisherQos", saveUntyped, SUBMODULE};

// Logs the member that failed and hands the code back, so a caller can report and return in one
// statement. The method is passed in because __func__ here would name this helper.
DDS_ReturnCode_t failed(DDS_ReturnCode_t rc, const ZUVLogMessageTemplate *tmpl, const char *member,
                        const char *method) {
    DDSLog_exception(SUBMODULE, method, tmpl, member);
    return rc;
}

}  // namespace

extern "C" {

// Initialization copies this record, and the print-all pointer below is its address. Passing that
// address as a base therefore means "no base", not "compare with the defaults".
const DDS_PublisherQos DDS_PUBLISHER_QOS_DEFAULT = initialRecord();
const DDS_PublisherQos *const DDS_PUBLISHER_QOS_PRINT_ALL = &DDS_PUBLISHER_QOS_DEFAULT;

DDS_ReturnCode_t DDS_PublisherQos_initialize(Qos *self) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    *self = DDS_PUBLISHER_QOS_DEFAULT;
    // The assignment above copies any pointers inside the constant as they are. These four members
    // are initialized again so that the record does not share them with the constant; they are the
    // same four that finalize releases, and the two lists have to stay in step.
    DDS_GroupDataQosPolicy_initialize(&self->group_data);
    DDS_PartitionQosPolicy_initialize(&self->partition);
    DDS_AsynchronousPublisherQosPolicy_initialize(&self->asynchronous_publisher);
    DDS_EntityNameQosPolicy_initialize(&self->publisher_name);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_PublisherQos_finalize(Qos *self) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    DDS_GroupDataQosPolicy_finalize(&self->group_data);
    DDS_PartitionQosPolicy_finalize(&self->partition);
    DDS_AsynchronousPublisherQosPolicy_finalize(&self->asynchronous_publisher);
    DDS_EntityNameQosPolicy_finalize(&self->publisher_name);
    return DDS_RETCODE_OK;
}

// For a record that is already initialized: the old contents are finalized before the defaults are
// written. Fresh storage must go through initialize instead, because finalize would read
// indeterminate members.
DDS_ReturnCode_t DDS_PublisherQos_get_defaultI(Qos *self) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    DDS_PublisherQos_finalize(self);
    return DDS_PublisherQos_initialize(self);
}

// The destination must be initialized, since the policy copy functions work on its existing
// members. There is no rollback: if a later member fails, the earlier ones already hold the new
// values, so after an error the destination is a mixture and matches neither record.
DDS_ReturnCode_t DDS_PublisherQos_copy(Qos *out, const Qos *in) {
    if (badParameter(out, "out", SUBMODULE, __func__) || badParameter(in, "in", SUBMODULE, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Copying a record onto itself succeeds at once, so the member copies below never see the same
    // object as source and destination.
    if (out == in) return DDS_RETCODE_OK;
    out->presentation = in->presentation;
    out->entity_factory = in->entity_factory;
    DDS_AsynchronousPublisherQosPolicy &async = out->asynchronous_publisher;
    const DDS_AsynchronousPublisherQosPolicy &from = in->asynchronous_publisher;
    // The policy is copied field by field because its three thread settings go through a copy
    // function that can fail, while the flags and the blocking kind are plain values. A structure
    // assignment would bypass that function.
    async.disable_asynchronous_write = from.disable_asynchronous_write;
    async.disable_asynchronous_batch = from.disable_asynchronous_batch;
    async.asynchronous_batch_blocking_kind = from.asynchronous_batch_blocking_kind;
    async.disable_topic_query_publication = from.disable_topic_query_publication;
    if (DDS_ThreadSettings_t_copy(&async.asynchronous_batch_thread, &from.asynchronous_batch_thread) == nullptr) {
        return failed(DDS_RETCODE_ERROR, DDS_LOG_COPY_FAILURE_s, "asynchronous_batch_thread", __func__);
    }
    if (DDS_ThreadSettings_t_copy(&async.thread, &from.thread) == nullptr) {
        return failed(DDS_RETCODE_ERROR, DDS_LOG_COPY_FAILURE_s, "thread", __func__);
    }
    if (DDS_ThreadSettings_t_copy(&async.topic_query_publication_thread, &from.topic_query_publication_thread) ==
        nullptr) {
        return failed(DDS_RETCODE_ERROR, DDS_LOG_COPY_FAILURE_s, "topic_query_publication_thread", __func__);
    }
    out->exclusive_area = in->exclusive_area;
    out->protocol = in->protocol;
    // The remaining three members are copied by their own functions, each with its failure
    // reported under the member's name, in contrast to the plain assignments just above.
    if (DDS_PartitionQosPolicy_copy(&out->partition, &in->partition) == nullptr) {
        return failed(DDS_RETCODE_ERROR, DDS_LOG_COPY_FAILURE_s, "partition", __func__);
    }
    if (DDS_GroupDataQosPolicy_copy(&out->group_data, &in->group_data) == nullptr) {
        return failed(DDS_RETCODE_ERROR, DDS_LOG_COPY_FAILURE_s, "group_data", __func__);
    }
    if (DDS_EntityNameQosPolicy_copy(&out->publisher_name, &in->publisher_name) == nullptr) {
        return failed(DDS_RETCODE_ERROR, DDS_LOG_COPY_FAILURE_s, "publisher_name", __func__);
    }
    return DDS_RETCODE_OK;
}

DDS_Boolean DDS_PublisherQos_equals(const Qos *left, const Qos *right) {
    return DDS_PublisherQos_equals_w_params(left, right, DDS_BOOLEAN_TRUE);
}

DDS_Boolean DDS_PublisherQos_equals_w_params(const Qos *left, const Qos *right, DDS_Boolean report) {
    // Two null records are equal, and a null record differs from any other. Neither case is
    // reported.
    if (left == nullptr || right == nullptr) return toBoolean(left == right);
    const char *different = firstDifference(kComparisons, *left, *right);
    if (different == nullptr) return DDS_BOOLEAN_TRUE;
    // Reporting is optional because some callers expect differences; the save function, for one,
    // turns it off when it merely asks whether there is anything to write.
    if (report) reportUnequal("DDS_PublisherQos_equals_w_params", different);
    return DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_PublisherQos_is_consistentI(const Qos *self, DDS_DomainParticipant *participant) {
    // Without a participant only the record's own rules are checked.
    RecordRules rules(SUBMODULE, __func__);
    // The rules are joined with &&, so checking stops at the first one that fails and later ones
    // are not evaluated.
    return toBoolean(
        groupLimitRules(
            self->group_data, self->partition, participant,
            participant == nullptr ? 0 : DDS_DomainParticipant_get_publisher_group_data_max_lengthI(participant),
            "DDS_DomainParticipantQos.resource_limits.publisher_group_data_max_length", rules) &&
        rules.pair(self->presentation.access_scope != DDS_HIGHEST_OFFERED_PRESENTATION_QOS, "presentation.access_scope",
                   "HIGHEST_OFFERED") &&
        rules.policy(DDS_EntityNameQosPolicy_is_consistentI(&self->publisher_name), "publisher_name"));
}

// Fills the core property member by member and returns the failing policy's own code. On failure
// the members before it have already been written.
DDS_ReturnCode_t DDS_PublisherQos_to_presentation_qos(const Qos *self, DDS_Boolean vendor_specific_entity,
                                                      PRESPsWriterGroupProperty *property) {
    if (nullConversionArguments(self, property, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    property->vendorSpecificEntity = boolToCore(vendor_specific_entity);
    DDS_ReturnCode_t rc =
        DDS_PresentationQosPolicy_to_presentation_qos_policy(&self->presentation, &property->presentation);
    if (rc != DDS_RETCODE_OK) return failed(rc, DDS_LOG_SET_FAILURE_s, "presentation", __func__);
    property->autoenableCreatedEntities = boolToCore(self->entity_factory.autoenable_created_entities);
    rc = DDS_GroupDataQosPolicy_to_presentation_qos_policy(&self->group_data, &property->groupData);
    if (rc != DDS_RETCODE_OK) return failed(rc, DDS_LOG_SET_FAILURE_s, "group_data", __func__);
    rc = DDS_PartitionQosPolicy_to_presentation_policy(&self->partition, &property->partition);
    if (rc != DDS_RETCODE_OK) return failed(rc, DDS_LOG_SET_FAILURE_s, "partition", __func__);
    rc = DDS_AsynchronousPublisherQosPolicy_to_presentation_qos_policy(&self->asynchronous_publisher,
                                                                       &property->asynchronousPublisher);
    if (rc != DDS_RETCODE_OK) return failed(rc, DDS_LOG_SET_FAILURE_s, "asynchronous_publisher", __func__);
    // Can only switch the flag on. With a false argument and a true protocol setting the result is
    // 1; with a true argument and a false protocol setting, the value set at the start stays. The
    // flag is therefore the logical OR of the two.
    if (self->protocol.vendor_specific_entity) property->vendorSpecificEntity = 1;
    rc = DDS_EntityNameQosPolicy_to_presentation_qos_policy(&self->publisher_name, &property->entityName);
    if (rc != DDS_RETCODE_OK) return failed(rc, DDS_LOG_SET_FAILURE_s, "publisher_name", __func__);
    return DDS_RETCODE_OK;
}

// Reads back the members that the property carries. The exclusive area and the protocol settings
// are not assigned here and keep whatever the record held, so the record should be initialized
// beforehand.
DDS_ReturnCode_t DDS_PublisherQos_from_presentation_qos(Qos *self, const PRESPsWriterGroupProperty *property) {
    if (nullConversionArguments(self, property, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    DDS_ReturnCode_t rc =
        DDS_PresentationQosPolicy_from_presentation_qos_policy(&self->presentation, &property->presentation);
    if (rc != DDS_RETCODE_OK) return failed(rc, DDS_LOG_GET_FAILURE_s, "presentation", __func__);
    self->entity_factory.autoenable_created_entities = boolFromCore(property->autoenableCreatedEntities);
    rc = DDS_GroupDataQosPolicy_from_presentation_qos_policy(&self->group_data, &property->groupData);
    if (rc != DDS_RETCODE_OK) return failed(rc, DDS_LOG_GET_FAILURE_s, "group_data", __func__);
    rc = DDS_PartitionQosPolicy_from_presentation_policy(&self->partition, &property->partition);
    if (rc != DDS_RETCODE_OK) return failed(rc, DDS_LOG_GET_FAILURE_s, "partition", __func__);
    rc = DDS_AsynchronousPublisherQosPolicy_from_presentation_qos_policy(&self->asynchronous_publisher,
                                                                         &property->asynchronousPublisher);
    if (rc != DDS_RETCODE_OK) return failed(rc, DDS_LOG_SET_FAILURE_s, "asynchronous_publisher", __func__);
    rc = DDS_EntityNameQosPolicy_from_endpoint_property(&self->publisher_name, &property->entityName);
    if (rc != DDS_RETCODE_OK) return failed(rc, DDS_LOG_GET_FAILURE_s, "publisher_name", __func__);
    return DDS_RETCODE_OK;
}

// Prepares the group data and entity name parts of the property. The group data limit comes from
// the caller, while the name uses the fixed maximum length. If the group data step fails, the name
// step is not attempted.
DDS_ReturnCode_t DDS_PublisherQos_setup_presentation_qosI(Qos *self, PRESPsWriterGroupProperty *property,
                                                          DDS_Long group_data_max_length) {
    if (nullConversionArguments(self, property, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    const DDS_ReturnCode_t rc = DDS_GroupDataQosPolicy_setup_presentation_policyI(
        &self->group_data, &property->groupData, group_data_max_length);
    if (rc != DDS_RETCODE_OK) return rc;
    return DDS_EntityNameQosPolicy_setup_presentation_policyI(&self->publisher_name, &property->entityName,
                                                              DDS_ENTITY_NAME_MAX_LENGTH);
}

DDS_ReturnCode_t DDS_PublisherQos_finalize_presentation_qosI(PRESPsWriterGroupProperty *property) {
    if (badParameter(property, "property", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    return DDS_EntityNameQosPolicy_finalize_presentation_policyI(&property->entityName);
}

void DDS_PublisherQos_save(const Qos *self, const Qos *base, const char *name, ZUVXMLSaveContext *context,
                           const DDS_QosPrintFormat *format) {
    if (self == nullptr || context == nullptr || context->error != 0) return;
    // Without a format, private settings are left out.
    const DDS_Boolean printPrivate = format != nullptr ? format->print_private : DDS_BOOLEAN_FALSE;
    // The frame is constructed before the comparison with the base, so it exists even if the
    // record turns out equal and no member is written. It lives until the function returns, which
    // keeps the member saves below inside its lifetime.
    QosElementFrame frame("publisher_qos", name, context, format);
    if (base != nullptr && DDS_PublisherQos_equals_w_params(self, base, DDS_BOOLEAN_FALSE)) return;
    // Each policy gets the matching member of the base, so differences are judged per policy as
    // well as for the whole record. Every member in the comparison table has its save call here,
    // and a new one needs both.
    DDS_PresentationQosPolicy_save(&self->presentation, baseOf(base, &Qos::presentation), context);
    DDS_PartitionQosPolicy_save(&self->partition, baseOf(base, &Qos::partition), context);
    DDS_GroupDataQosPolicy_save(&self->group_data, baseOf(base, &Qos::group_data), context);
    DDS_EntityFactoryQosPolicy_save(&self->entity_factory, baseOf(base, &Qos::entity_factory), context);
    DDS_AsynchronousPublisherQosPolicy_save(&self->asynchronous_publisher, baseOf(base, &Qos::asynchronous_publisher),
                                            printPrivate, context);
    DDS_ExclusiveAreaQosPolicy_save(&self->exclusive_area, baseOf(base, &Qos::exclusive_area), DDS_BOOLEAN_FALSE,
                                    printPrivate, context);
    DDS_PublisherProtocolQosPolicy_save(&self->protocol, baseOf(base, &Qos::protocol), DDS_BOOLEAN_TRUE, printPrivate,
                                        context);
    DDS_EntityNameQosPolicy_save("publisher_name", &self->publisher_name, baseOf(base, &Qos::publisher_name), context);
}

// The base is mandatory, and a null one is rejected. To get every member, the caller passes the
// print-all pointer.
DDS_ReturnCode_t DDS_PublisherQos_to_string_w_params(const Qos *self, char *buffer, DDS_UnsignedLong *size,
                                                     const Qos *base, const DDS_QosPrintFormat *format) {
    if (badParameter(self, "self", SUBMODULE, __func__) || badParameter(size, "string_size", SUBMODULE, __func__) ||
        badParameter(format, "format", SUBMODULE, __func__) || badParameter(base, "base", SUBMODULE, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Turns the print-all pointer into a null base, the form the save function understands as
    // "write everything". The test is on the address: a separate record with identical values is
    // an ordinary base and suppresses equal members.
    const Qos *against = base == DDS_PUBLISHER_QOS_PRINT_ALL ? nullptr : base;
    return renderQosText(kTextType, self, against, buffer, size, format, __func__);
}

DDS_ReturnCode_t DDS_PublisherQos_to_string(const Qos *self, char *buffer, DDS_UnsignedLong *size) {
    if (badParameter(self, "self", SUBMODULE, __func__) || badParameter(size, "string_size", SUBMODULE, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Against a record of the initial value (the constant itself asks for
    // every member).
    Qos initial;
    // A local record has an address of its own, so it is not taken for the print-all pointer, and
    // only members that differ from the initial values appear.
    DDS_PublisherQos_initialize(&initial);
    const DDS_QosPrintFormat format = DDS_QosPrintFormat_INITIALIZER;
    const DDS_ReturnCode_t rc = DDS_PublisherQos_to_string_w_params(self, buffer, size, &initial, &format);
    // A failure is only logged at this point and falls through, so that the local record is
    // finalized on both paths before the code is returned.
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, __func__, ZUV_LOG_ANY_FAILURE_s, "%s",
                                 "Failed to obtain string for DDS_PublisherQos object");
    }
    DDS_PublisherQos_finalize(&initial);
    return rc;
}

DDS_ReturnCode_t DDS_PublisherQos_print(const Qos *self) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    return printQosText(kTextType, self, toStringUntyped, __func__);
}

// Differs from printing in that the publisher's name is also passed to the shared helper.
DDS_ReturnCode_t DDS_PublisherQos_log(const Qos *self) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    return logEntityQosText(kTextType, self, toStringUntyped, self->publisher_name, __func__);
}

// Gives callers the exact address that the string conversion tests for; a copy of the record it
// points to would not work as the print-all request.
const Qos *DDS_PublisherQos_get_print_all_sentinelI(void) { return DDS_PUBLISHER_QOS_PRINT_ALL; }

}  // extern "C"
