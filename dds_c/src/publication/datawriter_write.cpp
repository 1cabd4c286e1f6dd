// The untyped write road under every typed writer: write, dispose and
// unregister (plain, with a source timestamp, with write parameters),
// register, keys, lookup, loans and the writer's small queries.  Each
// operation checks its arguments, the handle's kind, enablement and
// legality, then makes one core call; nothing here allocates.
#include <cstring>

#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_write_params.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/untyped_endpoint.h"
#include "publication/datawriter_impl.h"
#include "publication/publication_helpers.h"
#include "qolvcore/ntp_time.h"
#include "qolvcore/pres_ps_writer.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "topic/topic_impl.h"

// Carries the untyped calls of a DDS writer down to its core writer. The nine change functions
// only fill a DDS_WriteRequestI and pass it to DDS_DataWriter_write_requestI, which checks it,
// lets toCore build the core's view of it and makes the call. Registration and lookup share
// instanceReady, while the key getter and the loans do their checks in place. Arguments are tested
// first, because the later steps read through self. Helpers named after a fault return true when
// the call must stop; those ending in Ready return true when it may go on.
#define SUBMODULE DDS_SUBMODULE_MASK_PUBLICATION

namespace {

using qolv::workerOf;
using qolv::publication::badParameter;

// A valid handle of the kind the writer does not make.
bool incompatibleHandle(DDS_DataWriter *self, const DDS_InstanceHandle_t *handle, const char *method) {
    // Despite its name, isValid serves as a kind number and not just as a yes or no. Zero is a nil
    // handle and passes for any writer, so code that needs a named instance must test for zero
    // itself, as instanceChangeReady and the key getter do. A writer whose expected_handle_kind is
    // 3 refuses a handle of kind 1.
    const DDS_UnsignedLong kind = handle->isValid;
    if (kind == 0 || kind == self->expected_handle_kind) return false;
    // The words describe the handle that was passed, not the kind the writer wants. Kind 4 is
    // reported as Secure and xcdr2, kind 2 as Secure and xcdr, kind 1 as Non-Secure and xcdr.
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_INCOMPATIBLE_INSTANCE_sss, "handle",
                     kind == 2 || kind == 4 ? "Secure" : "Non-Secure", kind == 3 || kind == 4 ? "xcdr2" : "xcdr");
    return true;
}

// True means the timestamp is refused and the refusal logged. The null test comes first because
// the later reads go through t. Only a write passes true for checkNanoseconds; dispose, unregister
// and register pass false, so for them only null and negative seconds are refused.
bool badTimestamp(const DDS_Time_t *t, bool checkNanoseconds, const char *method) {
    if (t == nullptr || t->sec < 0) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "source_timestamp");
        return true;
    }
    // The nanosecond part has to stay below one second: 999999999 passes, 1000000000 does not.
    if (checkNanoseconds && t->nanosec >= 1000000000u) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "inconsistent source_timestamp");
        return true;
    }
    return false;
}

// Out of the way of the check below, which every write makes.
[[gnu::cold, gnu::noinline]] void reportNotEnabled(const char *method) {
    DDSLog_exception(SUBMODULE, method, DDS_LOG_NOT_ENABLED);
}

bool notEnabled(DDS_DataWriter *self, const char *method) {
    // The core writer says (the entity's own check asks it the same).
    if (PRESPsWriter_isEnabled(self->presentation_writer)) return false;
    reportNotEnabled(method);
    return true;
}

// The participant decides, given the writer's exclusive area and the calling worker. True means
// stop; the return code is left to the callers, which do not all use the same one.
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
    // A caller may read keyKind only after a true result. Zero then means a topic without a key, a
    // case each caller handles itself.
    if (*rc == DDS_RETCODE_OK) return true;
    DDSLog_exception(SUBMODULE, method, ZUV_LOG_GET_FAILURE_s, "key kind");
    return false;
}

// Takes a reference, so toCore calls it only after testing that there is an identity. The sequence
// number is carried over as its two halves, without being joined into one number.
void toCoreIdentity(const DDS_SampleIdentity_t &in, PRESSampleIdentity *out) {
    DDS_GUID_copy_to_pres_guid(&in.writer_guid, &out->writerGuid);
    out->sequenceNumber.high = in.sequence_number.high;
    out->sequenceNumber.low = in.sequence_number.low;
}

using Form = DDS_WriteFormI;

// The name each change reports under, and its activity.
const char *methodOf(const DDS_WriteRequestI &r) {
    // Rows are indexed by the numeric core kind and columns by the numeric form. The row order
    // write, unregister, dispose and the column order plain, timestamp, params must therefore
    // match the values of the two enumerations. A timestamped dispose, for instance, has to land
    // on row 2, column 1. A new kind or form needs its own row or column, since an index above 2
    // would read outside the table.
    static const char *const kNames[3][3] = {
        {"DDS_DataWriter_write_untyped_generalI", "DDS_DataWriter_write_w_timestamp_untyped_generalI",
         "DDS_DataWriter_write_w_params_untyped_generalI"},
        {"DDS_DataWriter_unregister_instance_untyped_generalI",
         "DDS_DataWriter_unregister_instance_w_timestamp_untyped_generalI",
         "DDS_DataWriter_unregister_instance_w_params_untyped_generalI"},
        {"DDS_DataWriter_dispose_untyped_generalI", "DDS_DataWriter_dispose_w_timestamp_untyped_generalI",
         "DDS_DataWriter_dispose_w_params_untyped_generalI"},
    };
    return kNames[r.core.kind][static_cast<int>(r.form)];
}

// The arguments of the change's form, in their order.
bool badArguments(DDS_DataWriter *self, const DDS_WriteRequestI &r, const char *method) {
    const bool isWrite = r.core.kind == PRES_WRITE_KIND_DATA;
    // This has to be the first test: the ones below read self->expected_handle_kind, and the
    // caller goes on to take its worker from self.
    if (badParameter(self, "self", method)) return true;
    // Only a write must bring data. A dispose or unregister may pass null here and name its
    // instance by handle; instanceChangeReady later makes sure that one of the two is present.
    if (isWrite && badParameter(r.core.data, "data", method)) return true;
    // In this form the handle and the timestamp are members of params. The branch returns before
    // the tests that read r.handle and r.timestamp, which the params functions do not set.
    if (r.form == Form::kParams) {
        if (badParameter(r.params, "params", method)) return true;
        if (!DDS_WriteParams_is_consistent(r.params,
                                           self->expected_handle_kind == 3 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE, 0)) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "params");
            return true;
        }
        return false;
    }
    // The pointer is required even when no particular instance is meant. The caller then passes a
    // handle whose isValid is zero, not a null pointer.
    if (badParameter(r.handle, "handle", method)) return true;
    // A write checks its timestamp before the handle, the others after.
    if (isWrite && r.form == Form::kTimestamp && badTimestamp(r.timestamp, true, method)) return true;
    if (incompatibleHandle(self, r.handle, method)) return true;
    // For a write or a plain change this is false without badTimestamp being called. If a
    // timestamped dispose has both a handle of the wrong kind and a bad timestamp, the handle is
    // the one reported.
    return !isWrite && r.form == Form::kTimestamp && badTimestamp(r.timestamp, false, method);
}

// A dispose or unregister: the topic must have a key (else a warning and
// nothing done), the instance must be named, and the call legal.  False
// (with *rc) when the change stops here.
bool instanceChangeReady(DDS_DataWriter *self, const DDS_WriteRequestI &r, REDAWorker *worker, DDS_ReturnCode_t *rc,
                         const char *method) {
    const bool dispose = r.core.kind == PRES_WRITE_KIND_DISPOSE;
    // The choice follows the form because badArguments has tested only the pointer that belongs to
    // it: params for the params form, r.handle for the others.
    const DDS_InstanceHandle_t *handle = r.form == Form::kParams ? &r.params->handle : r.handle;
    DDS_Long keyKind = 0;
    if (!keyKindOf(self, &keyKind, rc, method)) return false;
    // The code is OK although the function returns false: false only says that the change goes no
    // further. The application sees success, with a warning in the log, and the core is not
    // called.
    if (keyKind == 0) {
        DDSLog_warn(SUBMODULE, method, ZUV_LOG_ANY_s,
                    dispose ? "disposing unkeyed instance" : "unregistering unkeyed instance");
        *rc = DDS_RETCODE_OK;
        return false;
    }
    // Either way of naming the instance is enough. Null data passes with a valid handle and a nil
    // handle passes with data; only the lack of both is refused, and the log then names data for a
    // dispose and instance for an unregister.
    if (r.core.data == nullptr && handle->isValid == 0) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, dispose ? "data" : "instance");
        *rc = DDS_RETCODE_BAD_PARAMETER;
        return false;
    }
    *rc = DDS_RETCODE_ILLEGAL_OPERATION;
    // The code is set before the test and stays at ILLEGAL_OPERATION even when the call turns out
    // to be legal. It may therefore be read only after a false result.
    return !illegal(self, worker, method);
}

// What the core needs of the change beyond the data: its parameters
// (with the time and cookie they point at) and the identity.  Each part
// is written only for a change that has it, and the core reads it only
// through the pointers toCore sets: none is cleared beforehand.
struct CoreParts {
    // The request ends up pointing at this member, which in turn can point at time and cookie
    // beside it. The struct must stay in place until the core call and the step after it are over;
    // a copy would still point into the old one.
    PRESWriteParams params;
    ZUVNtpTime time;
    PRESSequenceOctet cookie;
    PRESSampleIdentity identity;
};

// A plain change by key (nil handle) has no parameters: the core then
// stamps the defaults the parameters would carry, without reading them.
void toCore(DDS_WriteRequestI &r, CoreParts &parts) {
    const DDS_SampleIdentity_t *identity = r.identity;
    r.core.params = nullptr;
    if (r.form == Form::kParams) {
        DDS_WriteParams_to_presentation_params(r.params, &parts.params, &parts.time, &parts.cookie);
        r.core.params = &parts.params;
        // An identity equal to the automatic one is passed on as null, so the core gets no
        // explicit identity. Otherwise the one in params is used, and r.identity plays no part in
        // this form.
        identity =
            DDS_SampleIdentity_equals(&r.params->identity, &DDS_AUTO_SAMPLE_IDENTITY) ? nullptr : &r.params->identity;
    } else if (r.form == Form::kTimestamp || r.handle->isValid != 0) {
        // Copying the defaults first gives each member a defined value, as CoreParts itself is not
        // cleared. This branch serves a timestamped change with any handle, nil included, and a
        // plain change whose handle is not nil.
        parts.params = PRES_WRITE_PARAMS_DEFAULT;
        // The cast relies on the public and the core handle having the same layout. The core is
        // given the caller's own handle and not a copy.
        parts.params.handle = reinterpret_cast<const PRESInstanceHandle *>(r.handle);
        // A plain change with a handle skips this, keeps the default sourceTimestamp and leaves
        // parts.time unwritten.
        if (r.form == Form::kTimestamp) {
            DDS_Time_to_ntp_time(r.timestamp, &parts.time);
            parts.params.sourceTimestamp = &parts.time;
        }
        r.core.params = &parts.params;
    }
    r.core.identity = nullptr;
    if (identity != nullptr) {
        toCoreIdentity(*identity, &parts.identity);
        r.core.identity = &parts.identity;
    }
}

// The checks before an instance operation's core call (register, key,
// lookup); false when the operation must stop.
bool instanceReady(DDS_DataWriter *self, bool checkKeyKind, const char *unkeyedText, REDAWorker *worker,
                   DDS_ReturnCode_t *rc, const char *method) {
    *rc = DDS_RETCODE_NOT_ENABLED;
    // The code is set before or by each test, so a false result comes with the code of the test
    // that failed. After a true result it holds ILLEGAL_OPERATION and means nothing.
    if (notEnabled(self, method)) return false;
    // Lookup asks for this test on each call, registration only in its plain form. An unkeyed
    // topic stops here with a warning and an OK code.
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

// Returns the handle argument itself whatever happens; no code comes back, so a refusal shows only
// as a nil handle and a log entry. The handle is written before the first test, which makes each
// early return hand back nil but also means that the pointer must not be null.
DDS_InstanceHandle_t *registerInstance(DDS_InstanceHandle_t *handle, DDS_DataWriter *self, const void *data, Form form,
                                       const DDS_Time_t *timestamp, DDS_WriteParams_t *params, const char *method) {
    *handle = DDS_HANDLE_NIL;
    if (badParameter(self, "self", method) || badParameter(data, "instance", method)) return handle;
    if (form == Form::kTimestamp && badTimestamp(timestamp, false, method)) return handle;
    if (form == Form::kParams && badParameter(params, "params", method)) return handle;
    REDAWorker *worker = workerOf(self);
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    // A plain registration on an unkeyed topic ends here. The timestamp and params forms go on to
    // the legality test without asking for the key kind.
    if (!instanceReady(self, form == Form::kPlain, "registering unkeyed instance", worker, &rc, method)) {
        return handle;
    }
    ZUVNtpTime time{};
    const ZUVNtpTime *timeArg = nullptr;
    // For a plain registration timeArg stays null and the core is given no time. Otherwise it
    // points at the local converted above the call, which lives until the core has returned.
    if (form != Form::kPlain) {
        DDS_Time_to_ntp_time(form == Form::kParams ? &params->source_timestamp : timestamp, &time);
        timeArg = &time;
    }
    // In the params form the core writes the new handle into params->handle, and the returned
    // handle keeps the nil set at the top. In the other two forms the caller's handle is filled
    // directly.
    DDS_InstanceHandle_t *out = form == Form::kParams ? &params->handle : handle;
    *out = DDS_HANDLE_NIL;
    (void)PRESPsWriter_registerInstance(self->presentation_writer, reinterpret_cast<PRESInstanceHandle *>(out), data,
                                        timeArg, worker);
    return handle;
}

}  // namespace

extern "C" {

// The request must not be null and is read before any test, because the name used in the log
// depends on its kind and form. It is also written to: toCore sets its core params and identity,
// which can point into this function's frame, so those two pointers must not be used once the call
// has returned.
DDS_ReturnCode_t DDS_DataWriter_write_requestI(DDS_DataWriter *self, DDS_WriteRequestI *request) {
    DDS_WriteRequestI &r = *request;
    const char *method = methodOf(r);
    if (badArguments(self, r, method)) return DDS_RETCODE_BAD_PARAMETER;
    // Only a dispose or unregister checks legality: a write needs no worker.
    const bool instanceChange = r.core.kind != PRES_WRITE_KIND_DATA;
    // Comes after badArguments because the worker is taken from self. The null left for a write is
    // not used, since instanceChangeReady is skipped for it.
    REDAWorker *worker = instanceChange ? workerOf(self) : nullptr;
    qolv::ActivityScope scope;
    // The activity entry is indexed by the numeric kind, like the rows of the name table, so both
    // depend on the same order of kinds. The entries are made before the enablement test, so
    // refusals from there on fall inside the scope, while argument errors do not.
    scope.entries(&self->activity_entity, &self->activity_changes[r.core.kind]);
    if (notEnabled(self, method)) return DDS_RETCODE_NOT_ENABLED;
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    if (instanceChange && !instanceChangeReady(self, r, worker, &rc, method)) return rc;
    CoreParts parts;
    toCore(r, parts);
    int reason = ZUV_RESULT_OK;
    // The core answers false on failure and leaves the cause in reason, which is translated into a
    // DDS code. No log entry is written for it at this level.
    if (!PRESPsWriter_writeInternal(self->presentation_writer, &reason, &r.core)) {
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    // The caller's params are touched only after a successful write, and only if they ask for it.
    // The core-side params are the other half of this step, so parts has to be alive still.
    if (r.form == Form::kParams && r.params->replace_automatic_values) {
        DDS_WriteParams_resolve_auto(r.params, &parts.params);
    }
    return DDS_RETCODE_OK;
}

// Each public change builds its request here.
#define QOLV_WRITE_REQUEST(KIND, FORM, DATA) \
    DDS_WriteRequestI r;                     \
    r.form = (FORM);                         \
    r.core.kind = (KIND);                    \
    r.core.data = (DATA)

// The GUID parameter has no name and is not used, here or in the other eight change functions.
DDS_ReturnCode_t DDS_DataWriter_write_untyped_generalI(DDS_DataWriter *self, const DDS_GUID_t *,
                                                       const DDS_SampleIdentity_t *identity, const void *instance_data,
                                                       const DDS_InstanceHandle_t *handle) {
    // The macro declares r and sets what all forms share, so it can appear only once in a function
    // body. The lines after it add the pointers that belong to this form.
    QOLV_WRITE_REQUEST(PRES_WRITE_KIND_DATA, Form::kPlain, instance_data);
    r.identity = identity;
    r.handle = handle;
    return DDS_DataWriter_write_requestI(self, &r);
}

DDS_ReturnCode_t DDS_DataWriter_write_w_timestamp_untyped_generalI(DDS_DataWriter *self, const DDS_GUID_t *,
                                                                   const DDS_SampleIdentity_t *identity,
                                                                   const void *instance_data,
                                                                   const DDS_InstanceHandle_t *handle,
                                                                   const DDS_Time_t *source_timestamp) {
    QOLV_WRITE_REQUEST(PRES_WRITE_KIND_DATA, Form::kTimestamp, instance_data);
    r.identity = identity;
    r.handle = handle;
    r.timestamp = source_timestamp;
    return DDS_DataWriter_write_requestI(self, &r);
}

// Has no handle, identity or timestamp argument, as all three come from params. The struct is not
// const because a successful write may update it.
DDS_ReturnCode_t DDS_DataWriter_write_w_params_untyped_generalI(DDS_DataWriter *self, const DDS_GUID_t *,
                                                                const void *instance_data, DDS_WriteParams_t *params) {
    QOLV_WRITE_REQUEST(PRES_WRITE_KIND_DATA, Form::kParams, instance_data);
    r.params = params;
    return DDS_DataWriter_write_requestI(self, &r);
}

DDS_ReturnCode_t DDS_DataWriter_dispose_untyped_generalI(DDS_DataWriter *self, const DDS_GUID_t *,
                                                         const DDS_SampleIdentity_t *identity,
                                                         const void *instance_data,
                                                         const DDS_InstanceHandle_t *handle) {
    QOLV_WRITE_REQUEST(PRES_WRITE_KIND_DISPOSE, Form::kPlain, instance_data);
    r.identity = identity;
    r.handle = handle;
    return DDS_DataWriter_write_requestI(self, &r);
}

DDS_ReturnCode_t DDS_DataWriter_dispose_w_timestamp_untyped_generalI(DDS_DataWriter *self, const DDS_GUID_t *,
                                                                     const DDS_SampleIdentity_t *identity,
                                                                     const void *instance_data,
                                                                     const DDS_InstanceHandle_t *handle,
                                                                     const DDS_Time_t *source_timestamp) {
    QOLV_WRITE_REQUEST(PRES_WRITE_KIND_DISPOSE, Form::kTimestamp, instance_data);
    r.identity = identity;
    r.handle = handle;
    r.timestamp = source_timestamp;
    return DDS_DataWriter_write_requestI(self, &r);
}

DDS_ReturnCode_t DDS_DataWriter_dispose_w_params_untyped_generalI(DDS_DataWriter *self, const DDS_GUID_t *,
                                                                  const void *instance_data,
                                                                  DDS_WriteParams_t *params) {
    // Since the handle is taken from params->handle, that member has to name the instance when
    // instance_data is null.
    QOLV_WRITE_REQUEST(PRES_WRITE_KIND_DISPOSE, Form::kParams, instance_data);
    r.params = params;
    return DDS_DataWriter_write_requestI(self, &r);
}

DDS_ReturnCode_t DDS_DataWriter_unregister_instance_untyped_generalI(DDS_DataWriter *self, const DDS_GUID_t *,
                                                                     const void *instance_data,
                                                                     const DDS_InstanceHandle_t *handle) {
    // A null handle pointer is refused even if instance_data names the instance; a nil handle is
    // what to pass in that case.
    QOLV_WRITE_REQUEST(PRES_WRITE_KIND_UNREGISTER, Form::kPlain, instance_data);
    r.handle = handle;
    return DDS_DataWriter_write_requestI(self, &r);
}

DDS_ReturnCode_t DDS_DataWriter_unregister_instance_w_timestamp_untyped_generalI(DDS_DataWriter *self,
                                                                                 const DDS_GUID_t *,
                                                                                 const void *instance_data,
                                                                                 const DDS_InstanceHandle_t *handle,
                                                                                 const DDS_Time_t *source_timestamp) {
    QOLV_WRITE_REQUEST(PRES_WRITE_KIND_UNREGISTER, Form::kTimestamp, instance_data);
    r.handle = handle;
    r.timestamp = source_timestamp;
    return DDS_DataWriter_write_requestI(self, &r);
}

DDS_ReturnCode_t DDS_DataWriter_unregister_instance_w_params_untyped_generalI(DDS_DataWriter *self, const DDS_GUID_t *,
                                                                              const void *instance_data,
                                                                              DDS_WriteParams_t *params) {
    QOLV_WRITE_REQUEST(PRES_WRITE_KIND_UNREGISTER, Form::kParams, instance_data);
    r.params = params;
    return DDS_DataWriter_write_requestI(self, &r);
}

#undef QOLV_WRITE_REQUEST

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
    // No separate timestamp is given because registerInstance takes the time from
    // params->source_timestamp. The new handle goes into params as well, so that is where the
    // caller must read it.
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
    // A nil handle passes this test and is dealt with further down, once the key kind is known.
    if (incompatibleHandle(self, handle, METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    REDAWorker *worker = workerOf(self);
    if (notEnabled(self, METHOD_NAME)) return DDS_RETCODE_NOT_ENABLED;
    DDS_Long keyKind = 0;
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    if (!keyKindOf(self, &keyKind, &rc, METHOD_NAME)) return rc;
    // The call reports OK but leaves key_holder untouched, so on an unkeyed topic the caller must
    // not expect a key in it.
    if (keyKind == 0) {
        DDSLog_warn(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_s, "get key for unkeyed type");
        return DDS_RETCODE_OK;
    }
    // Standing after the key kind test, this refuses a nil handle only on a keyed topic. On an
    // unkeyed one the same handle has already ended in the warning and an OK.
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
    // The handle is set to nil just before this, so each refusal below returns nil; for the same
    // reason it must not be a null pointer.
    if (badParameter(self, "self", METHOD_NAME) || badParameter(key_holder, "key_holder", METHOD_NAME)) {
        return handle;
    }
    REDAWorker *worker = workerOf(self);
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    // The code is dropped. A writer that is not enabled, an unkeyed topic and an illegal call all
    // look the same to the caller, a nil handle, and only the log tells them apart.
    if (!instanceReady(self, true, "lookup instance for unkeyed type", worker, &rc, METHOD_NAME)) return handle;
    (void)PRESPsWriter_lookupInstance(self->presentation_writer, key_holder,
                                      reinterpret_cast<PRESInstanceHandle *>(handle), worker);
    return handle;
}

// ---- Loans -----------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DataWriter_get_loan_untypedI(DDS_DataWriter *self, void **sample, DDS_Boolean *initialize_sample) {
    static const char *const METHOD_NAME = "DDS_DataWriter_get_loan_untypedI";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(sample, "sample", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = workerOf(self);
    // Legality is the only state tested here; unlike the write road, the loan calls do not ask
    // whether the writer is enabled.
    if (illegal(self, worker, METHOD_NAME)) return DDS_RETCODE_ILLEGAL_OPERATION;
    // This output is optional, so null is accepted. It is written before the core call and changes
    // even when no loan is granted; only the return code says whether sample can be used.
    if (initialize_sample != nullptr) *initialize_sample = self->initialize_loaned_sample;
    int reason = ZUV_RESULT_OK;
    if (PRESPsWriter_getLoan(self->presentation_writer, &reason, sample, worker)) return DDS_RETCODE_OK;
    // The split only chooses the log text. Both cases return the code translated from reason.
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
    // An illegal discard comes back as DDS_RETCODE_ERROR, whereas an illegal request for a loan
    // gives DDS_RETCODE_ILLEGAL_OPERATION, so a caller cannot test both with one code.
    if (illegal(self, worker, METHOD_NAME)) return DDS_RETCODE_ERROR;
    int reason = ZUV_RESULT_OK;
    if (PRESPsWriter_discardLoan(self->presentation_writer, &reason, sample, worker)) return DDS_RETCODE_OK;
    // Both reasons are put down to the sample argument in the log, while the returned code still
    // follows the reason itself.
    if (reason == ZUV_RESULT_BAD_PARAMETER || reason == ZUV_RESULT_TOO_SMALL) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "sample");
    } else {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "discard loan");
    }
    return DDS_ReturnCode_from_presentation_return_codeI(reason);
}

DDS_Boolean DDS_DataWriter_is_initialize_writer_loaned_sample(DDS_DataWriter *self) {
    // This is the same flag that the loan call hands out through initialize_sample. Here self is
    // read without a test and must not be null.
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
    // A writer's data is protected as its topic's is.
    DDS_Topic *topic = DDS_DataWriter_get_topic(self);
    DDS_TopicDescription *description = topic != nullptr ? DDS_Topic_as_topicdescription(topic) : nullptr;
    // Without a topic there is nobody to ask, so the answer is kind 0 with an OK code and not an
    // error.
    if (description == nullptr) {
        *protection_kind = 0;
        return DDS_RETCODE_OK;
    }
    // The topic's own participant is asked, by topic name, and its return code is passed on
    // unchanged.
    return DDS_DomainParticipant_get_topic_data_protection_kindI(
        DDS_TopicDescription_get_participant(description), protection_kind, DDS_TopicDescription_get_name(description));
}

DDS_Boolean DDS_DataWriter_is_instance_handle_compatibleI(DDS_DataWriter *self, const DDS_InstanceHandle_t *handle) {
    // The same rule as in incompatibleHandle, turned round and without a log entry. For a writer
    // that expects kind 3, handles of kind 0 and 3 give true and one of kind 1 gives false. The
    // handle is read without a null test.
    return handle->isValid == 0 || handle->isValid == self->expected_handle_kind ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_DataWriter_compare_typeI(DDS_DataWriter *self, const char *type_name) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DataWriter_get_topic", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_BOOLEAN_FALSE;
    }
    const char *mine = DDS_TopicDescription_get_endpoint_type_name(DDS_Topic_as_topicdescription(self->topic));
    // strcmp must not be given a null pointer, so both names are tested first and a missing name
    // on either side counts as no match. The comparison is exact, including case.
    return mine != nullptr && type_name != nullptr && std::strcmp(mine, type_name) == 0 ? DDS_BOOLEAN_TRUE
                                                                                        : DDS_BOOLEAN_FALSE;
}

PRESTypePluginEndpointData DDS_DataWriter_get_endpoint_dataI(DDS_DataWriter *self) {
    // Goes to the core without testing self, enablement or legality, so the caller must hold a
    // non-null writer.
    return PRESPsWriter_getEndpointData(self->presentation_writer, workerOf(self));
}

}  // extern "C"
