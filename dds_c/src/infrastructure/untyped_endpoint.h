// The untyped write and read roads under every typed data writer and
// data reader: what the typed wrappers (typed_endpoint_pattern.h) forward
// to.  Samples are untyped pointers to records of the writer's or reader's
// type; the publication and subscription areas define these operations.
#ifndef DDS_C_INFRASTRUCTURE_UNTYPED_ENDPOINT_H
#define DDS_C_INFRASTRUCTURE_UNTYPED_ENDPOINT_H

#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_sample_info.h"
#include "dds_c/dds_c_write_params.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/pres_ps_writer.h"

extern "C" {

// ---- Writer --------------------------------------------------------------------
// Handles, timestamps, parameters and GUIDs are read only unless said
// otherwise; remote_participant and identity are optional (null: none).

// TRUE when the endpoint type name of the writer's topic (the name its
// type plug-in carries) equals type_name exactly.
DDS_Boolean DDS_DataWriter_compare_typeI(DDS_DataWriter *self, const char *type_name);

DDS_ReturnCode_t DDS_DataWriter_write_untyped_generalI(DDS_DataWriter *self, const DDS_GUID_t *remote_participant,
                                                       const DDS_SampleIdentity_t *identity, const void *instance_data,
                                                       const DDS_InstanceHandle_t *handle);
DDS_ReturnCode_t DDS_DataWriter_write_w_timestamp_untyped_generalI(
    DDS_DataWriter *self, const DDS_GUID_t *remote_participant, const DDS_SampleIdentity_t *identity,
    const void *instance_data, const DDS_InstanceHandle_t *handle, const DDS_Time_t *source_timestamp);
// params is written back (the identity the core assigned) when its
// replace_automatic_values is set.
DDS_ReturnCode_t DDS_DataWriter_write_w_params_untyped_generalI(DDS_DataWriter *self,
                                                                const DDS_GUID_t *remote_participant,
                                                                const void *instance_data, DDS_WriteParams_t *params);

// instance_data may be null when the handle is valid.
DDS_ReturnCode_t DDS_DataWriter_dispose_untyped_generalI(DDS_DataWriter *self, const DDS_GUID_t *remote_participant,
                                                         const DDS_SampleIdentity_t *identity,
                                                         const void *instance_data, const DDS_InstanceHandle_t *handle);
DDS_ReturnCode_t DDS_DataWriter_dispose_w_timestamp_untyped_generalI(
    DDS_DataWriter *self, const DDS_GUID_t *remote_participant, const DDS_SampleIdentity_t *identity,
    const void *instance_data, const DDS_InstanceHandle_t *handle, const DDS_Time_t *source_timestamp);
DDS_ReturnCode_t DDS_DataWriter_dispose_w_params_untyped_generalI(DDS_DataWriter *self,
                                                                  const DDS_GUID_t *remote_participant,
                                                                  const void *instance_data, DDS_WriteParams_t *params);

DDS_ReturnCode_t DDS_DataWriter_unregister_instance_untyped_generalI(DDS_DataWriter *self,
                                                                     const DDS_GUID_t *remote_participant,
                                                                     const void *instance_data,
                                                                     const DDS_InstanceHandle_t *handle);
DDS_ReturnCode_t DDS_DataWriter_unregister_instance_w_timestamp_untyped_generalI(DDS_DataWriter *self,
                                                                                 const DDS_GUID_t *remote_participant,
                                                                                 const void *instance_data,
                                                                                 const DDS_InstanceHandle_t *handle,
                                                                                 const DDS_Time_t *source_timestamp);
DDS_ReturnCode_t DDS_DataWriter_unregister_instance_w_params_untyped_generalI(DDS_DataWriter *self,
                                                                              const DDS_GUID_t *remote_participant,
                                                                              const void *instance_data,
                                                                              DDS_WriteParams_t *params);

// The registrations write the new instance's handle (DDS_HANDLE_NIL on
// every failure and for an unkeyed type) into *handle, which comes first,
// and return handle.  The parameter form leaves *handle nil and writes the
// new handle into params->handle.
DDS_InstanceHandle_t *DDS_DataWriter_register_instance_untypedI(DDS_InstanceHandle_t *handle, DDS_DataWriter *self,
                                                                const void *instance_data);
DDS_InstanceHandle_t *DDS_DataWriter_register_instance_w_timestamp_untypedI(DDS_InstanceHandle_t *handle,
                                                                            DDS_DataWriter *self,
                                                                            const void *instance_data,
                                                                            const DDS_Time_t *source_timestamp);
DDS_InstanceHandle_t *DDS_DataWriter_register_instance_w_params_untypedI(DDS_InstanceHandle_t *handle,
                                                                         DDS_DataWriter *self,
                                                                         const void *instance_data,
                                                                         DDS_WriteParams_t *params);

DDS_ReturnCode_t DDS_DataWriter_get_key_value_untypedI(DDS_DataWriter *self, void *key_holder,
                                                       const DDS_InstanceHandle_t *handle);
// Writes the instance's handle (DDS_HANDLE_NIL when unknown) into *handle
// and returns handle.
DDS_InstanceHandle_t *DDS_DataWriter_lookup_instance_untypedI(DDS_DataWriter *self, DDS_InstanceHandle_t *handle,
                                                              const void *key_holder);

// ---- Reader --------------------------------------------------------------------
// The six sequence reads share their leading arguments: the reader; out
// the loan flag, the sample-pointer array and the sample count; the
// information sequence; the data sequence's length, maximum, ownership and
// contiguous buffer (the copy target, null when lending); the size of one
// sample; the maximum number of samples.  The last argument is the take
// flag.

DDS_Boolean DDS_DataReader_compare_typeI(DDS_DataReader *self, const char *type_name);

DDS_ReturnCode_t DDS_DataReader_read_or_take_untypedI(DDS_DataReader *self, DDS_Boolean *is_loan, void ***received_data,
                                                      DDS_Long *data_count, DDS_SampleInfoSeq *info_seq,
                                                      DDS_Long data_seq_len, DDS_Long data_seq_max_len,
                                                      DDS_Boolean data_seq_has_ownership,
                                                      void *data_seq_contiguous_buffer_for_copy, DDS_Long data_size,
                                                      DDS_Long max_samples, DDS_SampleStateMask sample_states,
                                                      DDS_ViewStateMask view_states,
                                                      DDS_InstanceStateMask instance_states, DDS_Boolean take);
DDS_ReturnCode_t DDS_DataReader_read_or_take_w_condition_untypedI(
    DDS_DataReader *self, DDS_Boolean *is_loan, void ***received_data, DDS_Long *data_count,
    DDS_SampleInfoSeq *info_seq, DDS_Long data_seq_len, DDS_Long data_seq_max_len, DDS_Boolean data_seq_has_ownership,
    void *data_seq_contiguous_buffer_for_copy, DDS_Long data_size, DDS_Long max_samples, DDS_ReadCondition *condition,
    DDS_Boolean take);
// guid: optional (null: none; every caller passes none).
DDS_ReturnCode_t DDS_DataReader_read_or_take_instance_untypedI(
    DDS_DataReader *self, DDS_Boolean *is_loan, void ***received_data, DDS_Long *data_count,
    DDS_SampleInfoSeq *info_seq, DDS_Long data_seq_len, DDS_Long data_seq_max_len, DDS_Boolean data_seq_has_ownership,
    void *data_seq_contiguous_buffer_for_copy, DDS_Long data_size, DDS_Long max_samples,
    const DDS_InstanceHandle_t *a_handle, const DDS_GUID_t *guid, DDS_SampleStateMask sample_states,
    DDS_ViewStateMask view_states, DDS_InstanceStateMask instance_states, DDS_Boolean take);
DDS_ReturnCode_t DDS_DataReader_read_or_take_instance_w_condition_untypedI(
    DDS_DataReader *self, DDS_Boolean *is_loan, void ***received_data, DDS_Long *data_count,
    DDS_SampleInfoSeq *info_seq, DDS_Long data_seq_len, DDS_Long data_seq_max_len, DDS_Boolean data_seq_has_ownership,
    void *data_seq_contiguous_buffer_for_copy, DDS_Long data_size, DDS_Long max_samples,
    const DDS_InstanceHandle_t *a_handle, DDS_ReadCondition *condition, DDS_Boolean take);
DDS_ReturnCode_t DDS_DataReader_read_or_take_next_instance_untypedI(
    DDS_DataReader *self, DDS_Boolean *is_loan, void ***received_data, DDS_Long *data_count,
    DDS_SampleInfoSeq *info_seq, DDS_Long data_seq_len, DDS_Long data_seq_max_len, DDS_Boolean data_seq_has_ownership,
    void *data_seq_contiguous_buffer_for_copy, DDS_Long data_size, DDS_Long max_samples,
    const DDS_InstanceHandle_t *previous_handle, DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states,
    DDS_InstanceStateMask instance_states, DDS_Boolean take);
DDS_ReturnCode_t DDS_DataReader_read_or_take_next_instance_w_condition_untypedI(
    DDS_DataReader *self, DDS_Boolean *is_loan, void ***received_data, DDS_Long *data_count,
    DDS_SampleInfoSeq *info_seq, DDS_Long data_seq_len, DDS_Long data_seq_max_len, DDS_Boolean data_seq_has_ownership,
    void *data_seq_contiguous_buffer_for_copy, DDS_Long data_size, DDS_Long max_samples,
    const DDS_InstanceHandle_t *previous_handle, DDS_ReadCondition *condition, DDS_Boolean take);

// Copies the next sample into received_data and its information into
// sample_info; DDS_RETCODE_NO_DATA when there is none.
DDS_ReturnCode_t DDS_DataReader_read_or_take_next_sample_untypedI(DDS_DataReader *self, void *received_data,
                                                                  DDS_SampleInfo *sample_info, DDS_Boolean take);
// Gives back a loan: received_data is the lent sample-pointer array, which
// info_seq's read tokens must name together with this reader.
DDS_ReturnCode_t DDS_DataReader_return_loan_untypedI(DDS_DataReader *self, void **received_data,
                                                     DDS_SampleInfoSeq *info_seq);
DDS_ReturnCode_t DDS_DataReader_get_key_value_untypedI(DDS_DataReader *self, void *key_holder,
                                                       const DDS_InstanceHandle_t *handle);
DDS_InstanceHandle_t DDS_DataReader_lookup_instance_untypedI(DDS_DataReader *self, const void *key_holder);
DDS_Boolean DDS_DataReader_is_instance_handle_compatibleI(DDS_DataReader *self, const DDS_InstanceHandle_t *handle);

DDS_ReturnCode_t DDS_DataReader_add_sample_to_remote_writer_queue_untypedI(DDS_DataReader *self, const void *sample,
                                                                           const DDS_GUID_t *queue_writer_guid,
                                                                           const DDS_WriteParams_t *params);
DDS_ReturnCode_t DDS_DataReader_add_unregister_to_remote_writer_queue_untypedI(DDS_DataReader *self,
                                                                               const DDS_GUID_t *queue_writer_guid,
                                                                               const DDS_WriteParams_t *params);
DDS_ReturnCode_t DDS_DataReader_add_dispose_to_remote_writer_queue_untypedI(DDS_DataReader *self,
                                                                            const DDS_GUID_t *queue_writer_guid,
                                                                            const DDS_WriteParams_t *params);

}  // extern "C"

// ---- Requests ----------------------------------------------------------------------
// A read, take or sample change travels down as one record, built once
// where the public operation receives its arguments and handed down
// unchanged: the library's checks read it, and its core part goes to the
// core as it is.

// One read or take.  The caller's sequences (the data sequence's length,
// maximum, ownership and contiguous buffer, the copy target, null when
// lending; the size of one sample), the selection, and the core's request.
// The builder sets the core's take and scope only: the road writes the rest
// of its input (the states, the maximum, the copy) before the core reads
// it, and the core its output, so it is not cleared first.
struct DDS_ReadRequestI {
    DDS_Boolean *isLoan = nullptr;
    void ***receivedData = nullptr;
    DDS_Long *dataCount = nullptr;
    DDS_SampleInfoSeq *infoSeq = nullptr;
    DDS_Long dataLength = 0;
    DDS_Long dataMaximum = 0;
    DDS_Boolean dataOwns = DDS_BOOLEAN_TRUE;
    void *buffer = nullptr;
    DDS_Long dataSize = 0;
    DDS_Long maxSamples = DDS_LENGTH_UNLIMITED;
    // The selection: by the masks or by a read condition (the condition
    // argument, which may be null and is then reported); the instance, or
    // the previous one; a writer GUID (instance reads only; optional).
    bool byCondition = false;
    DDS_SampleStateMask sampleStates = 0;
    DDS_ViewStateMask viewStates = 0;
    DDS_InstanceStateMask instanceStates = 0;
    const DDS_InstanceHandle_t *handle = nullptr;
    const DDS_GUID_t *guid = nullptr;
    DDS_ReadCondition *condition = nullptr;
    PRESReadRequest core;
};

// One write, dispose or unregister in its plain, timestamp or parameter
// form; the core part carries the kind, the data and the core's
// parameters, which the checks fill in.
enum class DDS_WriteFormI { kPlain, kTimestamp, kParams };

struct DDS_WriteRequestI {
    DDS_WriteFormI form = DDS_WriteFormI::kPlain;
    const DDS_SampleIdentity_t *identity = nullptr;
    const DDS_InstanceHandle_t *handle = nullptr;  // plain and timestamp forms
    const DDS_Time_t *timestamp = nullptr;         // timestamp form
    DDS_WriteParams_t *params = nullptr;           // parameter form
    PRESWriteRequest core{};
};

extern "C" {
// The checks of every sequence read and the core's access, then a loan
// of the core's arrays or a copy into the caller's buffer.
DDS_ReturnCode_t DDS_DataReader_read_or_take_requestI(DDS_DataReader *self, DDS_ReadRequestI *request);
// The checks of every sample change and the core's write.
DDS_ReturnCode_t DDS_DataWriter_write_requestI(DDS_DataWriter *self, DDS_WriteRequestI *request);
}  // extern "C"

#endif
