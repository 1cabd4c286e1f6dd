/* Typed data readers and data writers.
 *
 * Every sample type T gets a reader T##DataReader and a writer
 * T##DataWriter whose operations name T and its sequence T##Seq instead of
 * untyped pointers.  A typed reader or writer is the DDS_DataReader or
 * DDS_DataWriter itself: narrow checks that the entity's topic uses T's
 * type plug-in and returns the same pointer, as_datareader and
 * as_datawriter give it back.
 *
 * Declaring a type's reader and writer in a header:
 *
 *     DDS_DATAREADER_DECLARE(Foo);    (FooDataReader over Foo and FooSeq)
 *     DDS_DATAWRITER_DECLARE(Foo);    (FooDataWriter over Foo)
 *
 * or, with names of one's own, DDS_TYPED_DATAREADER_DECLARE(Reader, T, Seq)
 * and DDS_TYPED_DATAWRITER_DECLARE(Writer, T).
 *
 * Reads and takes: a data sequence of maximum 0 (and an information
 * sequence of maximum 0) receives the samples on loan, to be given back
 * with return_loan; a sequence with a maximum receives copies in its own
 * buffer.  Writer loans are not supported (DDS_RETCODE_UNSUPPORTED). */
#ifndef DDS_C_TYPED_ENDPOINT_H
#define DDS_C_TYPED_ENDPOINT_H

#include "dds_c/dds_c_allocation.h"
#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_sample_info.h"
#include "dds_c/dds_c_write_params.h"

/* Macros that generate the declarations of a typed reader or writer; they declare functions but
   define no bodies. The full reader macro expands the base one and adds to it, and the full writer
   macro does the same with the ROAD macro, which may stand later because expansion happens at use.
   Each read and take has a matching _read_or_take worker with the same arguments plus `take`. The
   handle structs stay incomplete, so callers hold only pointers, got from narrow. T and its
   sequence must be declared first, and the user supplies the final semicolon. */
DDS_C_BEGIN_DECLS

/* The reading operations every typed reader has. */
#define DDS_TYPED_DATAREADER_DECLARE_BASE(TReader, T, TSeq)                                                            \
    typedef struct TReader TReader;                                                                                    \
    DDS_DLLEXPORT TReader *TReader##_narrow(DDS_DataReader *reader);                                                   \
    DDS_DLLEXPORT DDS_DataReader *TReader##_as_datareader(TReader *reader);                                            \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_read(                                                                     \
        TReader *self, TSeq *received_data, DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,                         \
        DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states, DDS_InstanceStateMask instance_states);      \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_take(                                                                     \
        TReader *self, TSeq *received_data, DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,                         \
        DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states, DDS_InstanceStateMask instance_states);      \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_read_w_condition(TReader *self, TSeq *received_data,                      \
                                                              DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,       \
                                                              DDS_ReadCondition *condition);                           \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_take_w_condition(TReader *self, TSeq *received_data,                      \
                                                              DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,       \
                                                              DDS_ReadCondition *condition);                           \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_read_next_sample(TReader *self, T *received_data,                         \
                                                              DDS_SampleInfo *sample_info);                            \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_take_next_sample(TReader *self, T *received_data,                         \
                                                              DDS_SampleInfo *sample_info);                            \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_read_instance(                                                            \
        TReader *self, TSeq *received_data, DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,                         \
        const DDS_InstanceHandle_t *a_handle, DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states,        \
        DDS_InstanceStateMask instance_states);                                                                        \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_take_instance(                                                            \
        TReader *self, TSeq *received_data, DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,                         \
        const DDS_InstanceHandle_t *a_handle, DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states,        \
        DDS_InstanceStateMask instance_states);                                                                        \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_read_instance_w_condition(                                                \
        TReader *self, TSeq *received_data, DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,                         \
        const DDS_InstanceHandle_t *a_handle, DDS_ReadCondition *condition);                                           \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_take_instance_w_condition(                                                \
        TReader *self, TSeq *received_data, DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,                         \
        const DDS_InstanceHandle_t *a_handle, DDS_ReadCondition *condition);                                           \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_read_next_instance(                                                       \
        TReader *self, TSeq *received_data, DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,                         \
        const DDS_InstanceHandle_t *previous_handle, DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states, \
        DDS_InstanceStateMask instance_states);                                                                        \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_take_next_instance(                                                       \
        TReader *self, TSeq *received_data, DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,                         \
        const DDS_InstanceHandle_t *previous_handle, DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states, \
        DDS_InstanceStateMask instance_states);                                                                        \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_read_next_instance_w_condition(                                           \
        TReader *self, TSeq *received_data, DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,                         \
        const DDS_InstanceHandle_t *previous_handle, DDS_ReadCondition *condition);                                    \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_take_next_instance_w_condition(                                           \
        TReader *self, TSeq *received_data, DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,                         \
        const DDS_InstanceHandle_t *previous_handle, DDS_ReadCondition *condition);                                    \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_return_loan(TReader *self, TSeq *received_data,                           \
                                                         DDS_SampleInfoSeq *info_seq);                                 \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_get_key_value(TReader *self, T *key_holder,                               \
                                                           const DDS_InstanceHandle_t *handle);                        \
    DDS_DLLEXPORT DDS_InstanceHandle_t TReader##_lookup_instance(TReader *self, const T *key_holder);                  \
    /* The workers behind the reads and takes (take TRUE: take). */                                                    \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_read_or_takeI(                                                            \
        TReader *self, TSeq *received_data, DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,                         \
        DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states, DDS_InstanceStateMask instance_states,       \
        DDS_Boolean take);                                                                                             \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_read_or_take_w_conditionI(                                                \
        TReader *self, TSeq *received_data, DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,                         \
        DDS_ReadCondition *condition, DDS_Boolean take);                                                               \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_read_or_take_instanceI(                                                   \
        TReader *self, TSeq *received_data, DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,                         \
        const DDS_InstanceHandle_t *a_handle, DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states,        \
        DDS_InstanceStateMask instance_states, DDS_Boolean take);                                                      \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_read_or_take_instance_w_conditionI(                                       \
        TReader *self, TSeq *received_data, DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,                         \
        const DDS_InstanceHandle_t *a_handle, DDS_ReadCondition *condition, DDS_Boolean take);                         \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_read_or_take_next_instanceI(                                              \
        TReader *self, TSeq *received_data, DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,                         \
        const DDS_InstanceHandle_t *previous_handle, DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states, \
        DDS_InstanceStateMask instance_states, DDS_Boolean take);                                                      \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_read_or_take_next_instance_w_conditionI(                                  \
        TReader *self, TSeq *received_data, DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,                         \
        const DDS_InstanceHandle_t *previous_handle, DDS_ReadCondition *condition, DDS_Boolean take)

/* A typed reader: the reading operations, the remote-writer queues and
 * the data-consistency check. */
#define DDS_TYPED_DATAREADER_DECLARE(TReader, T, TSeq)                                                          \
    DDS_TYPED_DATAREADER_DECLARE_BASE(TReader, T, TSeq);                                                        \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_add_sample_to_remote_writer_queue(                                 \
        TReader *self, const T *sample, const DDS_GUID_t *queue_writer_guid, const DDS_WriteParams_t *params);  \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_add_unregister_to_remote_writer_queue(                             \
        TReader *self, const DDS_GUID_t *queue_writer_guid, const DDS_WriteParams_t *params);                   \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_add_dispose_to_remote_writer_queue(                                \
        TReader *self, const DDS_GUID_t *queue_writer_guid, const DDS_WriteParams_t *params);                   \
    /* Always consistent: sets *is_data_consistent (when given) to TRUE. */                                     \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_is_data_consistent(TReader *self, DDS_Boolean *is_data_consistent, \
                                                                const T *sample, const DDS_SampleInfo *sample_info)

/* A typed writer.
 *
 * A reliable writer first holds room for the sample in every matched
 * reliable reader whose resource limits are finite, waiting for it up to
 * the writer's reliability max_blocking_time.  When that time passes, the
 * write (dispose, unregister) returns DDS_RETCODE_TIMEOUT and no reader has
 * received the sample: retrying it delivers it once.  A write that
 * returns DDS_RETCODE_OK has reached every matched reader.  A write still
 * waiting when its writer is deleted returns DDS_RETCODE_PRECONDITION_NOT_MET,
 * also without delivering anything.  (A writer that publishes
 * asynchronously queues the sample and returns; its publishing thread
 * does the waiting.) */
#define DDS_TYPED_DATAWRITER_DECLARE(TWriter, T)                                                                      \
    DDS_TYPED_DATAWRITER_DECLARE_ROAD(TWriter, T);                                                                    \
    DDS_DLLEXPORT T *TWriter##_create_data_w_params(TWriter *self, const DDS_TypeAllocationParams_t *alloc_params);   \
    DDS_DLLEXPORT T *TWriter##_create_data(TWriter *self);                                                            \
    DDS_DLLEXPORT DDS_Boolean TWriter##_delete_data_w_params(TWriter *self, T *sample,                                \
                                                             const DDS_TypeDeallocationParams_t *dealloc_params);     \
    DDS_DLLEXPORT DDS_Boolean TWriter##_delete_data(TWriter *self, T *sample);                                        \
    DDS_DLLEXPORT DDS_ReturnCode_t TWriter##_get_loan(TWriter *self, T **sample);                                     \
    DDS_DLLEXPORT DDS_ReturnCode_t TWriter##_discard_loan(TWriter *self, T *sample)

/* The writing road of a typed writer, without sample creation or loans. */
#define DDS_TYPED_DATAWRITER_DECLARE_ROAD(TWriter, T)                                                                 \
    typedef struct TWriter TWriter;                                                                                   \
    DDS_DLLEXPORT TWriter *TWriter##_narrow(DDS_DataWriter *writer);                                                  \
    DDS_DLLEXPORT DDS_DataWriter *TWriter##_as_datawriter(TWriter *writer);                                           \
    DDS_DLLEXPORT DDS_InstanceHandle_t TWriter##_register_instance(TWriter *self, const T *instance_data);            \
    DDS_DLLEXPORT DDS_InstanceHandle_t TWriter##_register_instance_w_timestamp(TWriter *self, const T *instance_data, \
                                                                               const DDS_Time_t *source_timestamp);   \
    DDS_DLLEXPORT DDS_InstanceHandle_t TWriter##_register_instance_w_params(TWriter *self, const T *instance_data,    \
                                                                            DDS_WriteParams_t *params);               \
    DDS_DLLEXPORT DDS_ReturnCode_t TWriter##_unregister_instance(TWriter *self, const T *instance_data,               \
                                                                 const DDS_InstanceHandle_t *handle);                 \
    DDS_DLLEXPORT DDS_ReturnCode_t TWriter##_unregister_instance_w_timestamp(TWriter *self, const T *instance_data,   \
                                                                             const DDS_InstanceHandle_t *handle,      \
                                                                             const DDS_Time_t *source_timestamp);     \
    DDS_DLLEXPORT DDS_ReturnCode_t TWriter##_unregister_instance_w_params(TWriter *self, const T *instance_data,      \
                                                                          DDS_WriteParams_t *params);                 \
    DDS_DLLEXPORT DDS_ReturnCode_t TWriter##_write(TWriter *self, const T *instance_data,                             \
                                                   const DDS_InstanceHandle_t *handle);                               \
    DDS_DLLEXPORT DDS_ReturnCode_t TWriter##_write_w_timestamp(TWriter *self, const T *instance_data,                 \
                                                               const DDS_InstanceHandle_t *handle,                    \
                                                               const DDS_Time_t *source_timestamp);                   \
    DDS_DLLEXPORT DDS_ReturnCode_t TWriter##_write_w_params(TWriter *self, const T *instance_data,                    \
                                                            DDS_WriteParams_t *params);                               \
    DDS_DLLEXPORT DDS_ReturnCode_t TWriter##_dispose(TWriter *self, const T *instance_data,                           \
                                                     const DDS_InstanceHandle_t *handle);                             \
    DDS_DLLEXPORT DDS_ReturnCode_t TWriter##_dispose_w_timestamp(TWriter *self, const T *instance_data,               \
                                                                 const DDS_InstanceHandle_t *handle,                  \
                                                                 const DDS_Time_t *source_timestamp);                 \
    DDS_DLLEXPORT DDS_ReturnCode_t TWriter##_dispose_w_params(TWriter *self, const T *instance_data,                  \
                                                              DDS_WriteParams_t *params);                             \
    DDS_DLLEXPORT DDS_ReturnCode_t TWriter##_get_key_value(TWriter *self, T *key_holder,                              \
                                                           const DDS_InstanceHandle_t *handle);                       \
    DDS_DLLEXPORT DDS_InstanceHandle_t TWriter##_lookup_instance(TWriter *self, const T *key_holder)

/* The reader and writer of sample type T under their usual names. */
#define DDS_DATAREADER_DECLARE(T) DDS_TYPED_DATAREADER_DECLARE(T##DataReader, T, T##Seq)
#define DDS_DATAWRITER_DECLARE(T) DDS_TYPED_DATAWRITER_DECLARE(T##DataWriter, T)

DDS_C_END_DECLS

#endif
