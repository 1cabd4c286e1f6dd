// A data reader's remote writer queues: creating and deleting them over
// the core reader's queues, and adding samples, disposes and unregisters
// to them (the typed readers' remote-writer-queue operations).
#include "dds_c/dds_c_remote_writer_queue.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/entity_hooks.h"
#include "infrastructure/untyped_endpoint.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "subscription/datareader_impl.h"
#include "subscription/subscription_helpers.h"

// Forwards changes to a reader's per-writer queues to the core reader held in presentation_reader.
// Each path first rejects null arguments, then asks usable whether the reader is enabled and may
// be called from this context, and only then converts the public GUID, QoS or write parameters
// into core records. Add and assert share addQueue; samples, disposes and unregisters share
// addToQueue and differ in a kind number. The two deletes call the core directly. Core failures
// come back as DDS return codes, with the caller's method name passed down so that logs name an
// entry point.
#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

namespace {

using qolv::workerOf;
using qolv::subscription::badParameter;

// Enabled, then legal against the reader's exclusive area; OK or the code
// to return (logged).
DDS_ReturnCode_t usable(DDS_DataReader *self, REDAWorker *worker, const char *method, bool warnNotEnabled = false) {
    // The enabled test comes first, so a reader that is both disabled and in an illegal context
    // reports NOT_ENABLED. The flag changes only the log level; the returned code is the same
    // either way.
    if (!DDS_Entity_is_enabled(&self->as_entity)) {
        if (warnNotEnabled) {
            DDSLog_warn(SUBMODULE, method, DDS_LOG_NOT_ENABLED);
        } else {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_NOT_ENABLED);
        }
        return DDS_RETCODE_NOT_ENABLED;
    }
    // The worker identifies the calling thread's context to the exclusive area check, so it has to
    // be the worker that the caller then uses for the core call.
    if (DDS_DomainParticipant_is_operation_legalI(self->as_entity.participant, self->as_entity.exclusive_area,
                                                  DDS_BOOLEAN_FALSE, nullptr, worker) == DDS_BOOLEAN_FALSE) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    return DDS_RETCODE_OK;
}

// The object id a GUID ends with.
DDS_UnsignedLong objectIdOf(const DDS_GUID_t &guid) {
    // Bytes 12 to 15 are read with the most significant first, whatever the host's byte order: 00
    // 00 01 C2 gives 0x000001C2. Each byte is widened to unsigned before its shift, because
    // shifting a promoted signed int by 24 could reach the sign bit.
    return (DDS_UnsignedLong(guid.value[12]) << 24) | (DDS_UnsignedLong(guid.value[13]) << 16) |
           (DDS_UnsignedLong(guid.value[14]) << 8) | DDS_UnsignedLong(guid.value[15]);
}

// Adds the writer's queue (assert: unless it exists).
DDS_ReturnCode_t addQueue(DDS_DataReader *self, const DDS_GUID_t *guid, const DDS_DataWriterQos *qos, bool assert,
                          const char *method) {
    // The null tests stop at the first bad argument and must precede workerOf and usable, which
    // work on self.
    if (badParameter(self, "self", method) || badParameter(guid, "queue_writer_guid", method) ||
        badParameter(qos, "datawriterQos", method)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = workerOf(self);
    // The scope is opened before the usable check, so a refusal is also logged under this reader
    // and activity. It stays open until the function returns.
    qolv::ActivityScope scope;
    scope.entity(self, "DR", nullptr);
    scope.activity(assert ? DDS_ACTIVITY_ASSERT_REMOTE_DW : DDS_ACTIVITY_ADD_REMOTE_DW);
    DDS_ReturnCode_t rc = usable(self, worker, method);
    if (rc != DDS_RETCODE_OK) return rc;
    PRESGuid writer{};
    DDS_GUID_copy_to_pres_guid(guid, &writer);
    // Assert is satisfied by the queue's mere existence: the QoS passed in is neither converted
    // nor compared with the one the queue was created with. A plain add skips this test and leaves
    // a duplicate for the core to judge.
    if (assert && PRESPsReader_remoteWriterQueueExists(self->presentation_reader, &writer, worker)) {
        return DDS_RETCODE_OK;
    }
    // Value-initialized so that the cleanup below works on known fields even when the conversion
    // fails partway. The returns above happen before this record exists and therefore need no
    // cleanup.
    PRESPsWriterProperty property{};
    // The writer's object id is taken from the public GUID, and the reader's own topic description
    // is used for the conversion, since there is no local writer to ask.
    rc = DDS_DataWriterQos_to_presentation_qosI(qos, &property,
                                                reinterpret_cast<DDS_DomainParticipant *>(self->as_entity.participant),
                                                objectIdOf(*guid), self->topic_description);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "interpret writer QoS");
        // Assert reports a failed QoS conversion as the general ERROR, while a plain add passes on
        // the specific code from the conversion.
        if (assert) rc = DDS_RETCODE_ERROR;
    } else if (!PRESPsReader_addRemoteWriterQueue(self->presentation_reader, &writer, &property, worker)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_CREATE_FAILURE_s, "remote writer queue");
        rc = DDS_RETCODE_ERROR;
    }
    // Reached after success and after either failure, so the converted property is released once
    // on each path. Any new return placed between the conversion and here would skip that.
    DDS_DataWriterQos_finalize_presentation_qosI(&property);
    DDS_DataWriterQos_free_presentation_qosI(&property);
    return rc;
}

// Adds one sample (kind 0, with its data), dispose (1) or unregister (2).
DDS_ReturnCode_t addToQueue(DDS_DataReader *self, int32_t kind, const void *sample, const DDS_GUID_t *guid,
                            const DDS_WriteParams_t *params, const char *method) {
    // Data is required only for kind 0. A dispose or an unregister arrives with a null sample,
    // which is accepted.
    if (badParameter(self, "self", method) || (kind == 0 && badParameter(sample, "local_data", method)) ||
        badParameter(guid, "queue_writer_guid", method) || badParameter(params, "write_params", method)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const DDS_ReturnCode_t rc = usable(self, workerOf(self), method);
    if (rc != DDS_RETCODE_OK) return rc;
    // The record lives on the stack and holds just the pointer to the caller's sample; nothing
    // here copies the data. Fields not set below stay zero.
    PRESRemoteWriterQueueSample record{};
    record.kind = kind;
    record.sample = sample;
    DDS_WriteParams_to_pres_sample_info(params, &record.info);
    PRESGuid writer{};
    DDS_GUID_copy_to_pres_guid(guid, &writer);
    if (!PRESPsReader_addSampleToRemoteWriterQueue(self->presentation_reader, &record, &writer, workerOf(self))) {
        DDSLog_exception(
            SUBMODULE, method, ZUV_LOG_ANY_s,
            kind == 0 ? "add sample to remote writer queue" : "add dispose or unregister to remote writer queue");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

DDS_ReturnCode_t DDS_DataReader_add_remote_writer_queue(DDS_DataReader *self, const DDS_GUID_t *queue_writer_guid,
                                                        const DDS_DataWriterQos *datawriterQos) {
    return addQueue(self, queue_writer_guid, datawriterQos, false, "DDS_DataReader_add_remote_writer_queue");
}

DDS_ReturnCode_t DDS_DataReader_assert_remote_writer_queue(DDS_DataReader *self, const DDS_GUID_t *queue_writer_guid,
                                                           const DDS_DataWriterQos *datawriterQos) {
    return addQueue(self, queue_writer_guid, datawriterQos, true, "DDS_DataReader_assert_remote_writer_queue");
}

// Unlike assert, which accepts an existing queue, this makes no existence test of its own: the
// core's return code is translated and handed back.
DDS_ReturnCode_t DDS_DataReader_delete_remote_writer_queue(DDS_DataReader *self, const DDS_GUID_t *queue_writer_guid) {
    static const char *const METHOD_NAME = "DDS_DataReader_delete_remote_writer_queue";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(queue_writer_guid, "queue_writer_guid", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = workerOf(self);
    qolv::ActivityScope scope;
    scope.entity(self, "DR", nullptr);
    scope.activity(DDS_ACTIVITY_DELETE_REMOTE_DW);
    DDS_ReturnCode_t rc = usable(self, worker, METHOD_NAME);
    if (rc != DDS_RETCODE_OK) return rc;
    PRESGuid writer{};
    DDS_GUID_copy_to_pres_guid(queue_writer_guid, &writer);
    rc = DDS_ReturnCode_from_presentation_return_codeI(
        PRESPsReader_deleteRemoteWriterQueue(self->presentation_reader, &writer, worker));
    // PRECONDITION_NOT_MET is returned to the caller but not logged, so only the other failures
    // show up as exceptions.
    if (rc != DDS_RETCODE_OK && rc != DDS_RETCODE_PRECONDITION_NOT_MET) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_DELETE_FAILURE_s, "remote writer queue");
    }
    return rc;
}

// The only caller that asks usable for a warning instead of an exception when the reader is not
// enabled. The core answers just yes or no here, so a failure becomes the general ERROR.
DDS_ReturnCode_t DDS_DataReader_delete_all_remote_writer_queues(DDS_DataReader *self) {
    static const char *const METHOD_NAME = "DDS_DataReader_delete_all_remote_writer_queues";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    REDAWorker *worker = workerOf(self);
    const DDS_ReturnCode_t rc = usable(self, worker, METHOD_NAME, true);
    if (rc != DDS_RETCODE_OK) return rc;
    if (!PRESPsReader_deleteAllRemoteWriterQueues(self->presentation_reader, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_DELETE_FAILURE_s, "remote writer queues");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DataReader_add_sample_to_remote_writer_queue_untypedI(DDS_DataReader *self, const void *sample,
                                                                           const DDS_GUID_t *queue_writer_guid,
                                                                           const DDS_WriteParams_t *params) {
    return addToQueue(self, 0, sample, queue_writer_guid, params,
                      "DDS_DataReader_add_sample_to_remote_writer_queue_untypedI");
}

// The null sample makes kind 0 fail with BAD_PARAMETER in addToQueue, so a data sample cannot be
// added through this function.
DDS_ReturnCode_t DDS_DataReader_add_dispose_or_unregister_to_remote_writer_queue(DDS_DataReader *self,
                                                                                 const DDS_GUID_t *queue_writer_guid,
                                                                                 const DDS_WriteParams_t *params,
                                                                                 DDS_Long kind) {
    return addToQueue(self, kind, nullptr, queue_writer_guid, params,
                      "DDS_DataReader_add_dispose_or_unregister_to_remote_writer_queue");
}

// Passes kind 1 through the public function above, so errors are logged under that function's name
// and not this one's.
DDS_ReturnCode_t DDS_DataReader_add_dispose_to_remote_writer_queue_untypedI(DDS_DataReader *self,
                                                                            const DDS_GUID_t *queue_writer_guid,
                                                                            const DDS_WriteParams_t *params) {
    return DDS_DataReader_add_dispose_or_unregister_to_remote_writer_queue(self, queue_writer_guid, params, 1);
}

DDS_ReturnCode_t DDS_DataReader_add_unregister_to_remote_writer_queue_untypedI(DDS_DataReader *self,
                                                                               const DDS_GUID_t *queue_writer_guid,
                                                                               const DDS_WriteParams_t *params) {
    return DDS_DataReader_add_dispose_or_unregister_to_remote_writer_queue(self, queue_writer_guid, params, 2);
}

}  // extern "C"
