// The untyped write road under every typed writer: write, dispose and
// unregister (plain, with a source timestamp, with write parameters),
// register, keys, lookup, loans and the writer's small queries.  Each
// operation checks its arguments, the handle's kind, enablement and
// legality, then makes one core call; nothing here allocates.
#include <cstring>

#include "dds_c/dds_c_write_params.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/untyped_endpoint.h"
#include "publication/datawriter_impl.h"
#include "qolvcore/ntp_time.h"
#include "qolvcore/pres_ps_writer.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "topic/topic_impl.h"

namespace {

constexpr uint32_t SUBMODULE = DDS_SUBMODULE_MASK_PUBLICATION;

// Sample kinds of the core's batch write.
enum class Kind : int32_t { kWrite = 0, kUnregister = 1, kDispose = 2 };

REDAWorker *workerOf(DDS_DataWriter *self) { return DDS_DomainParticipant_get_workerI(self->as_entity.participant); }

bool badParameter(const void *argument, const char *name, const char *method) {
    if (argument != nullptr) return false;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, name);
    return true;
}

// A valid handle of the kind the writer does not make.
bool incompatibleHandle(DDS_DataWriter *self, const DDS_InstanceHandle_t *handle, const char *method) {
    const DDS_UnsignedLong kind = handle->isValid;
    if (kind == 0 || kind == self->expected_handle_kind) return false;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_INCOMPATIBLE_INSTANCE_sss, "handle",
                     kind == 2 || kind == 4 ? "Secure" : "Non-Secure", kind == 3 || kind == 4 ? "xcdr2" : "xcdr");
    return true;
}

bool badTimestamp(const DDS_Time_t *t, bool checkNanoseconds, const char *method) {
    if (t == nullptr || t->sec < 0) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "source_timestamp");
        return true;
    }
    if (checkNanoseconds && t->nanosec >= 1000000000u) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "inconsistent source_timestamp");
        return true;
    }
    return false;
}

bool notEnabled(DDS_DataWriter *self, const char *method) {
    if (self->as_entity.is_enabled(&self->as_entity)) return false;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_NOT_ENABLED);
    return true;
}

bool illegal(DDS_DataWriter *self, REDAWorker *worker, const char *method) {
    if (DDS_DomainParticipant_is_operation_legalI(self->as_entity.participant, self->as_entity.exclusive_area,
                                                  DDS_BOOLEAN_FALSE, nullptr, worker)) {
        return false;
    }
    DDSLog_exception(SUBMODULE, method, DDS_LOG_ILLEGAL_OPERATION);
    return true;
}

// The topic's key kind; false (with *rc set) when it cannot be read.
bool keyKindOf(DDS_DataWriter *self, DDS_Long *keyKind, DDS_ReturnCode_t *rc, const char *method) {
    *rc = DDS_TopicDescription_get_key_kind(DDS_Topic_as_topicdescription(self->topic), keyKind);
    if (*rc == DDS_RETCODE_OK) return true;
    DDSLog_exception(SUBMODULE, method, ZUV_LOG_GET_FAILURE_s, "key kind");
    return false;
}

// The topic's name straight from the core topic, with the worker the
// operation already has.
void pushWriter(qolv::ActivityScope &scope, DDS_DataWriter *self, const ZUVLogMessageTemplate *activity,
                REDAWorker *worker) {
    scope.entityActivity(self, "DW", PRESTopic_getTopicName(DDS_Topic_get_presentation_topicI(self->topic), worker),
                         activity);
}

void toCoreIdentity(const DDS_SampleIdentity_t &in, PRESSampleIdentity *out) {
    DDS_GUID_copy_to_pres_guid(&in.writer_guid, &out->writerGuid);
    out->sequenceNumber.high = in.sequence_number.high;
    out->sequenceNumber.low = in.sequence_number.low;
}

enum class Form { kPlain, kTimestamp, kParams };

// One sample-changing call (write, dispose, unregister) in any of its
// three forms.
struct Change {
    Kind kind;
    Form form;
    const char *method;
    const ZUVLogMessageTemplate *activity;
    const DDS_GUID_t *remote;
    const DDS_SampleIdentity_t *identity;
    const void *data;
    const DDS_InstanceHandle_t *handle;  // plain and timestamp forms
    const DDS_Time_t *timestamp;         // timestamp form
    DDS_WriteParams_t *params;           // parameter form
};

DDS_ReturnCode_t change(DDS_DataWriter *self, const Change &c) {
    const bool isWrite = c.kind == Kind::kWrite;
    if (badParameter(self, "self", c.method)) return DDS_RETCODE_BAD_PARAMETER;
    if (isWrite && badParameter(c.data, "data", c.method)) return DDS_RETCODE_BAD_PARAMETER;
    if (c.form == Form::kParams) {
        if (badParameter(c.params, "params", c.method)) return DDS_RETCODE_BAD_PARAMETER;
        if (!DDS_WriteParams_is_consistent(c.params,
                                           self->expected_handle_kind == 3 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE, 0)) {
            DDSLog_exception(SUBMODULE, c.method, DDS_LOG_BAD_PARAMETER_s, "params");
            return DDS_RETCODE_BAD_PARAMETER;
        }
    } else {
        if (badParameter(c.handle, "handle", c.method)) return DDS_RETCODE_BAD_PARAMETER;
        // A write checks its timestamp before the handle, the others after.
        if (isWrite && c.form == Form::kTimestamp && badTimestamp(c.timestamp, true, c.method)) {
            return DDS_RETCODE_BAD_PARAMETER;
        }
        if (incompatibleHandle(self, c.handle, c.method)) return DDS_RETCODE_BAD_PARAMETER;
        if (!isWrite && c.form == Form::kTimestamp && badTimestamp(c.timestamp, false, c.method)) {
            return DDS_RETCODE_BAD_PARAMETER;
        }
    }
    REDAWorker *worker = workerOf(self);
    qolv::ActivityScope scope;
    pushWriter(scope, self, c.activity, worker);
    if (notEnabled(self, c.method)) return DDS_RETCODE_NOT_ENABLED;

    const DDS_InstanceHandle_t *handle = c.form == Form::kParams ? &c.params->handle : c.handle;
    if (!isWrite) {
        DDS_Long keyKind = 0;
        DDS_ReturnCode_t rc = DDS_RETCODE_OK;
        if (!keyKindOf(self, &keyKind, &rc, c.method)) return rc;
        if (keyKind == 0) {
            DDSLog_warn(SUBMODULE, c.method, ZUV_LOG_ANY_s,
                        c.kind == Kind::kDispose ? "disposing unkeyed instance" : "unregistering unkeyed instance");
            return DDS_RETCODE_OK;
        }
        if (c.data == nullptr && handle->isValid == 0) {
            DDSLog_exception(SUBMODULE, c.method, DDS_LOG_BAD_PARAMETER_s,
                             c.kind == Kind::kDispose ? "data" : "instance");
            return DDS_RETCODE_BAD_PARAMETER;
        }
        if (illegal(self, worker, c.method)) return DDS_RETCODE_ILLEGAL_OPERATION;
    }

    PRESWriteParams core = PRES_WRITE_PARAMS_DEFAULT;
    ZUVNtpTime time{};
    PRESSequenceOctet cookie{};
    const DDS_SampleIdentity_t *identity = c.identity;
    if (c.form == Form::kParams) {
        DDS_WriteParams_to_presentation_params(c.params, &core, &time, &cookie);
        identity =
            DDS_SampleIdentity_equals(&c.params->identity, &DDS_AUTO_SAMPLE_IDENTITY) ? nullptr : &c.params->identity;
    } else {
        core.handle = reinterpret_cast<const PRESInstanceHandle *>(c.handle);
        if (c.form == Form::kTimestamp) {
            DDS_Time_to_ntp_time(c.timestamp, &time);
            core.sourceTimestamp = &time;
        }
    }
    PRESSampleIdentity coreIdentity;
    const PRESSampleIdentity *identityArg = nullptr;
    if (identity != nullptr) {
        toCoreIdentity(*identity, &coreIdentity);
        identityArg = &coreIdentity;
    }
    PRESGuid remote;
    const PRESGuid *remoteArg = nullptr;
    if (c.remote != nullptr) {
        DDS_GUID_copy_to_pres_guid(c.remote, &remote);
        remoteArg = &remote;
    }

    int reason = ZUV_RESULT_OK;
    int ok = 0;
    switch (c.kind) {
        case Kind::kWrite:
            ok = PRESPsWriter_writeInternal(self->presentation_writer, 0, &reason, -1, remoteArg, identityArg, c.data,
                                            &core, worker);
            break;
        case Kind::kDispose:
            ok = PRESPsWriter_disposeInternal(self->presentation_writer, &reason, remoteArg, identityArg, c.data, &core,
                                              worker);
            break;
        case Kind::kUnregister:
            ok = PRESPsWriter_unregisterInstanceInternal(self->presentation_writer, &reason, remoteArg, c.data,
                                                         identityArg, &core, worker);
            break;
    }
    if (!ok) return DDS_ReturnCode_from_presentation_return_codeI(reason);
    if (c.form == Form::kParams && c.params->replace_automatic_values) DDS_WriteParams_resolve_auto(c.params, &core);
    return DDS_RETCODE_OK;
}

// The checks before an instance operation's core call (register, key,
// lookup); false when the operation must stop.
bool instanceReady(DDS_DataWriter *self, bool checkKeyKind, const char *unkeyedText, REDAWorker *worker,
                   DDS_ReturnCode_t *rc, const char *method) {
    *rc = DDS_RETCODE_NOT_ENABLED;
    if (notEnabled(self, method)) return false;
    if (checkKeyKind) {
        DDS_Long keyKind = 0;
        if (!keyKindOf(self, &keyKind, rc, method)) return false;
        if (keyKind == 0) {
            DDSLog_warn(SUBMODULE, method, ZUV_LOG_ANY_s, unkeyedText);
            *rc = DDS_RETCODE_OK;
            return false;
        }
    }
    *rc = DDS_RETCODE_ILLEGAL_OPERATION;
    return !illegal(self, worker, method);
}

DDS_InstanceHandle_t *registerInstance(DDS_InstanceHandle_t *handle, DDS_DataWriter *self, const void *data, Form form,
                                       const DDS_Time_t *timestamp, DDS_WriteParams_t *params, const char *method) {
    *handle = DDS_HANDLE_NIL;
    if (badParameter(self, "self", method) || badParameter(data, "instance", method)) return handle;
    if (form == Form::kTimestamp && badTimestamp(timestamp, false, method)) return handle;
    if (form == Form::kParams && badParameter(params, "params", method)) return handle;
    REDAWorker *worker = workerOf(self);
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    if (!instanceReady(self, form == Form::kPlain, "registering unkeyed instance", worker, &rc, method)) {
        return handle;
    }
    ZUVNtpTime time{};
    const ZUVNtpTime *timeArg = nullptr;
    if (form != Form::kPlain) {
        DDS_Time_to_ntp_time(form == Form::kParams ? &params->source_timestamp : timestamp, &time);
        timeArg = &time;
    }
    DDS_InstanceHandle_t *out = form == Form::kParams ? &params->handle : handle;
    *out = DDS_HANDLE_NIL;
    PRESPsWriter_registerInstance(self->presentation_writer, reinterpret_cast<PRESInstanceHandle *>(out), data, timeArg,
                                  worker);
    return handle;
}

}  // namespace

extern "C" {

DDS_ReturnCode_t DDS_DataWriter_write_untyped_generalI(DDS_DataWriter *self, const DDS_GUID_t *remote_participant,
                                                       const DDS_SampleIdentity_t *identity, const void *instance_data,
                                                       const DDS_InstanceHandle_t *handle) {
    return change(self, {Kind::kWrite, Form::kPlain, "DDS_DataWriter_write_untyped_generalI", DDS_ACTIVITY_WRITE,
                         remote_participant, identity, instance_data, handle, nullptr, nullptr});
}

DDS_ReturnCode_t DDS_DataWriter_write_w_timestamp_untyped_generalI(
    DDS_DataWriter *self, const DDS_GUID_t *remote_participant, const DDS_SampleIdentity_t *identity,
    const void *instance_data, const DDS_InstanceHandle_t *handle, const DDS_Time_t *source_timestamp) {
    return change(
        self, {Kind::kWrite, Form::kTimestamp, "DDS_DataWriter_write_w_timestamp_untyped_generalI", DDS_ACTIVITY_WRITE,
               remote_participant, identity, instance_data, handle, source_timestamp, nullptr});
}

DDS_ReturnCode_t DDS_DataWriter_write_w_params_untyped_generalI(DDS_DataWriter *self,
                                                                const DDS_GUID_t *remote_participant,
                                                                const void *instance_data, DDS_WriteParams_t *params) {
    return change(self, {Kind::kWrite, Form::kParams, "DDS_DataWriter_write_w_params_untyped_generalI",
                         DDS_ACTIVITY_WRITE, remote_participant, nullptr, instance_data, nullptr, nullptr, params});
}

DDS_ReturnCode_t DDS_DataWriter_dispose_untyped_generalI(DDS_DataWriter *self, const DDS_GUID_t *remote_participant,
                                                         const DDS_SampleIdentity_t *identity,
                                                         const void *instance_data,
                                                         const DDS_InstanceHandle_t *handle) {
    return change(self, {Kind::kDispose, Form::kPlain, "DDS_DataWriter_dispose_untyped_generalI", DDS_ACTIVITY_DISPOSE,
                         remote_participant, identity, instance_data, handle, nullptr, nullptr});
}

DDS_ReturnCode_t DDS_DataWriter_dispose_w_timestamp_untyped_generalI(
    DDS_DataWriter *self, const DDS_GUID_t *remote_participant, const DDS_SampleIdentity_t *identity,
    const void *instance_data, const DDS_InstanceHandle_t *handle, const DDS_Time_t *source_timestamp) {
    return change(
        self, {Kind::kDispose, Form::kTimestamp, "DDS_DataWriter_dispose_w_timestamp_untyped_generalI",
               DDS_ACTIVITY_DISPOSE, remote_participant, identity, instance_data, handle, source_timestamp, nullptr});
}

DDS_ReturnCode_t DDS_DataWriter_dispose_w_params_untyped_generalI(DDS_DataWriter *self,
                                                                  const DDS_GUID_t *remote_participant,
                                                                  const void *instance_data,
                                                                  DDS_WriteParams_t *params) {
    return change(self, {Kind::kDispose, Form::kParams, "DDS_DataWriter_dispose_w_params_untyped_generalI",
                         DDS_ACTIVITY_DISPOSE, remote_participant, nullptr, instance_data, nullptr, nullptr, params});
}

DDS_ReturnCode_t DDS_DataWriter_unregister_instance_untyped_generalI(DDS_DataWriter *self,
                                                                     const DDS_GUID_t *remote_participant,
                                                                     const void *instance_data,
                                                                     const DDS_InstanceHandle_t *handle) {
    return change(self,
                  {Kind::kUnregister, Form::kPlain, "DDS_DataWriter_unregister_instance_untyped_generalI",
                   DDS_ACTIVITY_UNREGISTER, remote_participant, nullptr, instance_data, handle, nullptr, nullptr});
}

DDS_ReturnCode_t DDS_DataWriter_unregister_instance_w_timestamp_untyped_generalI(DDS_DataWriter *self,
                                                                                 const DDS_GUID_t *remote_participant,
                                                                                 const void *instance_data,
                                                                                 const DDS_InstanceHandle_t *handle,
                                                                                 const DDS_Time_t *source_timestamp) {
    return change(
        self, {Kind::kUnregister, Form::kTimestamp, "DDS_DataWriter_unregister_instance_w_timestamp_untyped_generalI",
               DDS_ACTIVITY_UNREGISTER, remote_participant, nullptr, instance_data, handle, source_timestamp, nullptr});
}

DDS_ReturnCode_t DDS_DataWriter_unregister_instance_w_params_untyped_generalI(DDS_DataWriter *self,
                                                                              const DDS_GUID_t *remote_participant,
                                                                              const void *instance_data,
                                                                              DDS_WriteParams_t *params) {
    return change(self,
                  {Kind::kUnregister, Form::kParams, "DDS_DataWriter_unregister_instance_w_params_untyped_generalI",
                   DDS_ACTIVITY_UNREGISTER, remote_participant, nullptr, instance_data, nullptr, nullptr, params});
}

DDS_InstanceHandle_t *DDS_DataWriter_register_instance_untypedI(DDS_InstanceHandle_t *handle, DDS_DataWriter *self,
                                                                const void *instance_data) {
    return registerInstance(handle, self, instance_data, Form::kPlain, nullptr, nullptr,
                            "DDS_DataWriter_register_instance_untypedI");
}

DDS_InstanceHandle_t *DDS_DataWriter_register_instance_w_timestamp_untypedI(DDS_InstanceHandle_t *handle,
                                                                            DDS_DataWriter *self,
                                                                            const void *instance_data,
                                                                            const DDS_Time_t *source_timestamp) {
    return registerInstance(handle, self, instance_data, Form::kTimestamp, source_timestamp, nullptr,
                            "DDS_DataWriter_register_instance_w_timestamp_untypedI");
}

DDS_InstanceHandle_t *DDS_DataWriter_register_instance_w_params_untypedI(DDS_InstanceHandle_t *handle,
                                                                         DDS_DataWriter *self,
                                                                         const void *instance_data,
                                                                         DDS_WriteParams_t *params) {
    return registerInstance(handle, self, instance_data, Form::kParams, nullptr, params,
                            "DDS_DataWriter_register_instance_w_params_untypedI");
}

DDS_ReturnCode_t DDS_DataWriter_get_key_value_untypedI(DDS_DataWriter *self, void *key_holder,
                                                       const DDS_InstanceHandle_t *handle) {
    static const char *const METHOD_NAME = "DDS_DataWriter_get_key_value_untypedI";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(key_holder, "key_holder", METHOD_NAME) ||
        badParameter(handle, "handle", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (incompatibleHandle(self, handle, METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    REDAWorker *worker = workerOf(self);
    if (notEnabled(self, METHOD_NAME)) return DDS_RETCODE_NOT_ENABLED;
    DDS_Long keyKind = 0;
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    if (!keyKindOf(self, &keyKind, &rc, METHOD_NAME)) return rc;
    if (keyKind == 0) {
        DDSLog_warn(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_s, "get key for unkeyed type");
        return DDS_RETCODE_OK;
    }
    if (handle->isValid == 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "handle");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (illegal(self, worker, METHOD_NAME)) return DDS_RETCODE_ILLEGAL_OPERATION;
    int reason = ZUV_RESULT_OK;
    if (!PRESPsWriter_getKey(self->presentation_writer, &reason, key_holder,
                             reinterpret_cast<const PRESInstanceHandle *>(handle), worker)) {
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

DDS_InstanceHandle_t *DDS_DataWriter_lookup_instance_untypedI(DDS_DataWriter *self, DDS_InstanceHandle_t *handle,
                                                              const void *key_holder) {
    static const char *const METHOD_NAME = "DDS_DataWriter_lookup_instance_untypedI";
    *handle = DDS_HANDLE_NIL;
    if (badParameter(self, "self", METHOD_NAME) || badParameter(key_holder, "key_holder", METHOD_NAME)) {
        return handle;
    }
    REDAWorker *worker = workerOf(self);
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    if (!instanceReady(self, true, "lookup instance for unkeyed type", worker, &rc, METHOD_NAME)) return handle;
    PRESPsWriter_lookupInstance(self->presentation_writer, key_holder, reinterpret_cast<PRESInstanceHandle *>(handle),
                                worker);
    return handle;
}

// ---- Loans -----------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DataWriter_get_loan_untypedI(DDS_DataWriter *self, void **sample, DDS_Boolean *initialize_sample) {
    static const char *const METHOD_NAME = "DDS_DataWriter_get_loan_untypedI";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(sample, "sample", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = workerOf(self);
    if (illegal(self, worker, METHOD_NAME)) return DDS_RETCODE_ILLEGAL_OPERATION;
    if (initialize_sample != nullptr) *initialize_sample = self->initialize_loaned_sample;
    int reason = ZUV_RESULT_OK;
    if (PRESPsWriter_getLoan(self->presentation_writer, &reason, sample, worker)) return DDS_RETCODE_OK;
    if (reason == ZUV_RESULT_OUT_OF_RESOURCES) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_OUT_OF_RESOURCES_s, "writer loaned samples");
    } else {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "get loan");
    }
    return DDS_ReturnCode_from_presentation_return_codeI(reason);
}

DDS_ReturnCode_t DDS_DataWriter_discard_loan_untypedI(DDS_DataWriter *self, void *sample) {
    static const char *const METHOD_NAME = "DDS_DataWriter_discard_loan_untypedI";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(sample, "sample", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = workerOf(self);
    if (illegal(self, worker, METHOD_NAME)) return DDS_RETCODE_ERROR;
    int reason = ZUV_RESULT_OK;
    if (PRESPsWriter_discardLoan(self->presentation_writer, &reason, sample, worker)) return DDS_RETCODE_OK;
    if (reason == ZUV_RESULT_BAD_PARAMETER || reason == ZUV_RESULT_TOO_SMALL) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "sample");
    } else {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "discard loan");
    }
    return DDS_ReturnCode_from_presentation_return_codeI(reason);
}

DDS_Boolean DDS_DataWriter_is_initialize_writer_loaned_sample(DDS_DataWriter *self) {
    return self->initialize_loaned_sample;
}

// ---- Small queries -----------------------------------------------------------------------

DDS_ReturnCode_t DDS_DataWriter_is_xcdr2I(DDS_DataWriter *self, DDS_Boolean *is_xcdr2) {
    static const char *const METHOD_NAME = "DDS_DataWriter_is_xcdr2I";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(is_xcdr2, "is_xcdr2", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    *is_xcdr2 = self->expected_handle_kind == 3 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DataWriter_get_data_protection_kindI(DDS_DataWriter *self, DDS_Long *protection_kind) {
    static const char *const METHOD_NAME = "DDS_DataWriter_get_data_protection_kindI";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(protection_kind, "protection_kind", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Writers have no security attributes: nothing is protected.
    *protection_kind = 0;
    return DDS_RETCODE_OK;
}

DDS_Boolean DDS_DataWriter_is_instance_handle_compatibleI(DDS_DataWriter *self, const DDS_InstanceHandle_t *handle) {
    return handle->isValid == 0 || handle->isValid == self->expected_handle_kind ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_DataWriter_compare_typeI(DDS_DataWriter *self, const char *type_name) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DataWriter_get_topic", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_BOOLEAN_FALSE;
    }
    const char *mine = DDS_TopicDescription_get_endpoint_type_name(DDS_Topic_as_topicdescription(self->topic));
    return mine != nullptr && type_name != nullptr && std::strcmp(mine, type_name) == 0 ? DDS_BOOLEAN_TRUE
                                                                                        : DDS_BOOLEAN_FALSE;
}

PRESTypePluginEndpointData DDS_DataWriter_get_endpoint_dataI(DDS_DataWriter *self) {
    return PRESPsWriter_getEndpointData(self->presentation_writer, workerOf(self));
}

}  // extern "C"
