/* The logger's message queue and the thread that writes it.  A log call
 * copies its message into the queue and returns; the write thread takes
 * messages from the head and writes them as log-message samples.  The
 * queue holds at most its capacity: a message that finds it full is
 * dropped (its message identifier used all the same). */
#ifndef DISTLOG_QUEUE_H
#define DISTLOG_QUEUE_H

#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_thread_settings.h"
#include "distlog/distlog_types.h"

DDS_C_BEGIN_DECLS

struct ZUVNtpTime;

typedef struct ZUV_DL_MessageQueueProperty {
    DDS_Long capacity;
} ZUV_DL_MessageQueueProperty;

/* A message with the time of its log call: what push takes (its texts
 * borrowed for the call, its message identifier set by the queue) and
 * what front gives (owned by the queue until pop). */
typedef struct ZUV_DL_TimedLogMessage {
    ZUV_DL_LogMessage message;
    DDS_Time_t timestamp;
} ZUV_DL_TimedLogMessage;

typedef struct ZUV_DL_MessageQueue ZUV_DL_MessageQueue;

DDS_DLLEXPORT ZUV_DL_MessageQueue *ZUV_DL_MessageQueue_new(const ZUV_DL_MessageQueueProperty *property);
DDS_DLLEXPORT void ZUV_DL_MessageQueue_delete(ZUV_DL_MessageQueue *queue);
/* Appends a copy of the message: a text up to 127 characters (a category
 * up to 31) in the queue's own room, a longer one in a heap copy cut to
 * ZUV_DL_MESSAGE_MAX_LENGTH (ZUV_DL_CATEGORY_MAX_LENGTH).  False when the
 * queue is full or the copy fails. */
DDS_DLLEXPORT DDS_Boolean ZUV_DL_MessageQueue_push(ZUV_DL_MessageQueue *queue, const ZUV_DL_TimedLogMessage *message);
/* The head message, waiting up to the time-out for one (null: none);
 * each call consumes one message's arrival. */
DDS_DLLEXPORT ZUV_DL_TimedLogMessage *ZUV_DL_MessageQueue_front(ZUV_DL_MessageQueue *queue,
                                                                const struct ZUVNtpTime *timeout);
/* Gives back the arrival that the last front consumed, so that the next
 * front returns the head again at once. */
DDS_DLLEXPORT void ZUV_DL_MessageQueue_keepFront(ZUV_DL_MessageQueue *queue);
DDS_DLLEXPORT void ZUV_DL_MessageQueue_pop(ZUV_DL_MessageQueue *queue);
DDS_DLLEXPORT DDS_Long ZUV_DL_MessageQueue_getMessageQueueProperty(const ZUV_DL_MessageQueueProperty *property);
DDS_DLLEXPORT DDS_LongLong ZUV_DL_MessageQueue_getMessageId(const ZUV_DL_TimedLogMessage *message);
/* Messages in the queue now. */
DDS_DLLEXPORT DDS_Long ZUV_DL_MessageQueue_getCount(ZUV_DL_MessageQueue *queue);

typedef struct LogMessageWriteThread LogMessageWriteThread;

/* Creates a queue of queue_size messages and starts the thread that
 * writes it with writer; null on failure. */
DDS_DLLEXPORT LogMessageWriteThread *LogMessageWriteThread_create(ZUV_DL_LogMessageDataWriter *writer,
                                                                  DDS_Long queue_size,
                                                                  const DDS_ThreadSettings_t *settings);
/* Stops the thread (its running flag cleared first by the caller, or
 * here), deletes the queue with what it still holds, frees the record. */
DDS_DLLEXPORT void LogMessageWriteThread_delete(LogMessageWriteThread *thread);
/* Stops the thread and waits for it; the record and its queue remain. */
DDS_DLLEXPORT DDS_Boolean LogMessageWriteThread_stop(LogMessageWriteThread *thread);
DDS_DLLEXPORT void LogMessageWriteThread_setRunning(LogMessageWriteThread *thread, DDS_Boolean running);
DDS_DLLEXPORT ZUV_DL_MessageQueue *LogMessageWriteThread_getQueue(LogMessageWriteThread *thread);
/* Whether the calling thread is the write thread. */
DDS_DLLEXPORT DDS_Boolean LogMessageWriteThread_isCurrentThread(const LogMessageWriteThread *thread);
/* Sets the middleware logger's verbosity of the communication category
 * and remembers it. */
DDS_DLLEXPORT void LogMessageWriteThread_setCommunicationsLogVerbosity(LogMessageWriteThread *thread,
                                                                       DDS_Long verbosity);
DDS_DLLEXPORT void *LogMessageWriteThread_run(void *thread);

DDS_C_END_DECLS

#endif
