/* Remote writer queues of a data reader: samples put into the reader on
 * behalf of a writer it does not match, named by its GUID and described by
 * its QoS.  Each sample, dispose or unregister added to a queue enters the
 * reader's cache as that writer's, with the timing and identity of its
 * write parameters.  The typed readers' add_*_to_remote_writer_queue
 * operations add to a queue. */
#ifndef DDS_C_REMOTE_WRITER_QUEUE_H
#define DDS_C_REMOTE_WRITER_QUEUE_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_guid.h"

DDS_C_BEGIN_DECLS

/* DDS_RETCODE_ERROR when the writer's queue exists already. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_add_remote_writer_queue(DDS_DataReader *self,
                                                                      const DDS_GUID_t *queue_writer_guid,
                                                                      const DDS_DataWriterQos *datawriterQos);
/* Creates the queue unless it exists. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_assert_remote_writer_queue(DDS_DataReader *self,
                                                                         const DDS_GUID_t *queue_writer_guid,
                                                                         const DDS_DataWriterQos *datawriterQos);
/* DDS_RETCODE_PRECONDITION_NOT_MET (not logged) when there is no such
 * queue.  The writer leaves the instances it wrote. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_delete_remote_writer_queue(DDS_DataReader *self,
                                                                         const DDS_GUID_t *queue_writer_guid);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_delete_all_remote_writer_queues(DDS_DataReader *self);

DDS_C_END_DECLS

#endif
