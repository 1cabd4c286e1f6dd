// The metric groups a monitoring library reads from an entity: its GUID,
// names and statuses, by group index.  A resource's entity is the
// DDS_Entity of the participant, topic, publisher, subscriber, writer or
// reader.  Each reading lands in a buffer of
// the calling thread, valid until that thread reads the same group again;
// statuses are read without resetting their change counts.
#include <cstring>

#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_topic.h"
#include "dds_c/dds_c_version.h"
#include "infrastructure/entity_impl.h"
#include "monitoring/monitoring_metric_groups.h"
#include "runtime/log_private.h"
#include "topic/topic_impl.h"

// Serves metric groups by index for the six entity kinds. A get function takes an entity and an
// index, fills one slot of a thread-local buffer and hands back a pointer to it through group. The
// helpers in the unnamed namespace do the reading, copying and logging, and most of the extern "C"
// functions are switches that pick the slot, the DDS getter and the name to log. Status groups are
// initialized by the get and finalized by the return function, so the caller gives the pointer
// back with the same index. A get that fails returns false and leaves *group unwritten.
#define SUBMODULE DDS_SUBMODULE_MASK_MONITORING

namespace {

// Counts the terminating zero, so the longest name that fits has 255 characters.
constexpr size_t kNameRoom = 256;

// Wrapping the array in a struct keeps its size in the type: a NameBuffer pointer can only refer
// to kNameRoom bytes, which the unbounded copies below rely on.
struct NameBuffer {
    char text[kNameRoom];
};

// Only logs, so the caller must return false itself; unknownReturn does both and also prints the
// index.
void unknownIndex(const char *method) {
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s",
                             "Unknown metricGroupIndex");
}

// Works for any entity kind because the GUID is read through DDS_Entity alone. It returns true so
// that a switch case can return its result directly, as with the other helpers.
bool readGuid(void *entity, DDS_GUID_t *buffer, void **out) {
    DDS_Entity_get_guid(static_cast<DDS_Entity *>(entity), buffer);
    *out = buffer;
    return true;
}

// Copies a name into the buffer; false after logging.
bool copyName(const char *name, const char *what, NameBuffer *buffer, void **out, const char *method) {
    // The what text, not the name, goes into the log, as there is no name to print here.
    if (name == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", what);
        return false;
    }
    // Must come before the strcpy, which has no bound of its own. A name of 255 characters passes
    // and fills the buffer with its zero; one of 256 is refused, not truncated.
    if (std::strlen(name) >= kNameRoom) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "%s", what);
        return false;
    }
    std::strcpy(buffer->text, name);
    *out = buffer->text;
    return true;
}

// Shared by topics and readers, which both reach their names through a topic description. The
// typeName flag chooses the registered type name over the topic name, and the caller must pass the
// buffer that matches the flag.
bool descriptionNames(DDS_TopicDescription *description, bool typeName, NameBuffer *buffer, void **out,
                      const char *method) {
    // Callers pass the result of their description lookup straight in, so a failed lookup is
    // caught here, before either name getter sees it.
    if (description == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "DDS_TopicDescription");
        return false;
    }
    return typeName ? copyName(DDS_TopicDescription_get_type_name(description), "Type Name", buffer, out, method)
                    : copyName(DDS_TopicDescription_get_name(description), "Topic Name", buffer, out, method);
}

// A status read into its (re)initialized buffer; a getter failure
// finalizes it again and, unless quiet, logs the status's name.
template <typename S, typename Read>
bool readStatus(S *buffer, DDS_ReturnCode_t (*init)(S *), DDS_ReturnCode_t (*fini)(S *), Read read, const char *name,
                bool quiet, void **out, const char *method) {
    // The read is skipped when init fails, so a getter never runs on an uninitialized status.
    // Either failure takes the same cleanup path.
    if (init(buffer) != DDS_RETCODE_OK || read(buffer) != DDS_RETCODE_OK) {
        // After a failed read the buffer is already finalized and *out was not set, so the caller
        // has nothing to return for it.
        fini(buffer);
        // Quiet callers get the same false result but no log entry; the cache and protocol
        // statuses of writers and readers are read this way.
        if (!quiet) DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", name);
        return false;
    }
    *out = buffer;
    return true;
}

// The other half of readStatus: finalizes in place the thread's buffer that the get handed out. S
// is deduced from fini, so the finalize function named by the caller decides how the untyped
// pointer is read; it must belong to the index used in the get.
template <typename S>
bool returnStatus(void *group, DDS_ReturnCode_t (*fini)(S *), const char *name, const char *method) {
    if (fini(static_cast<S *>(group)) == DDS_RETCODE_OK) return true;
    // A failed finalize is reported by the status's name and passed on as false; nothing is
    // retried.
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "%s", name);
    return false;
}

// Returns false so that a return function can end with this call.
bool unknownReturn(DDS_UnsignedLong index, const char *method) {
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "Unknown metricGroupIndex: %u",
                             index);
    return false;
}

// Expands to two arguments, the initialize and finalize functions of T, in the order readStatus
// takes them. Naming the type once keeps the pair from being mixed up.
#define QOLV_STATUS(T) T##_initialize, T##_finalize

// ---- Participant ----

struct ParticipantBuffers {
    DDS_GUID_t guid;
    DDS_DomainId_t domainId;
    // A copy of the version the library reports, so the caller's pointer leads into this thread's
    // buffer and not to the library's own object.
    DDS_ProductVersion_t version;
    NameBuffer target;
    // One slot for each of the indices 21, 24, 27, 30, 33, 36, 39 and 42.
    ZUV_MonitoringTransportUtilization utilization[8];
};
// One set of buffers per thread and kind, not per entity: reading a group of a second participant
// overwrites what the same thread got for the first. The same holds for the other kinds below.
thread_local ParticipantBuffers t_participant;

// ---- Topic ----

struct TopicBuffers {
    DDS_GUID_t guid;
    NameBuffer name;
    NameBuffer type;
    // The only topic group that needs finalizing; the GUID and the two names are plain storage.
    DDS_InconsistentTopicStatus inconsistent;
};
// The names here are also rewritten when this thread asks for a writer's topic or type name,
// because writerTopicName goes through the topic's own get function.
thread_local TopicBuffers t_topic;

// ---- Writer ----

struct WriterBuffers {
    DDS_GUID_t guid;
    DDS_LivelinessLostStatus livelinessLost;
    DDS_OfferedDeadlineMissedStatus deadlineMissed;
    DDS_OfferedIncompatibleQosStatus incompatibleQos;
    DDS_PublicationMatchedStatus matched;
    DDS_ReliableReaderActivityChangedStatus readerActivity;
    // Filled by copying out of t_topic, so a writer's topic name survives later reads of topic
    // groups on the same thread.
    NameBuffer topic;
    NameBuffer type;
    DDS_DataWriterCacheStatus cache;
    DDS_DataWriterProtocolStatus protocol;
    DDS_ReliableWriterCacheChangedStatus cacheChanged;
};
thread_local WriterBuffers t_writer;

// ---- Reader ----

struct ReaderBuffers {
    DDS_GUID_t guid;
    DDS_SampleRejectedStatus rejected;
    DDS_LivelinessChangedStatus liveliness;
    DDS_RequestedDeadlineMissedStatus deadlineMissed;
    DDS_RequestedIncompatibleQosStatus incompatibleQos;
    DDS_SampleLostStatus lost;
    DDS_SubscriptionMatchedStatus matched;
    // Filled straight from the reader's topic description, without passing through t_topic.
    NameBuffer topic;
    NameBuffer type;
    DDS_DataReaderCacheStatus cache;
    DDS_DataReaderProtocolStatus protocol;
};
thread_local ReaderBuffers t_reader;

// Gets a writer's topic or type name by asking its topic for the matching group, then moves the
// text into the writer's own buffer. The length and null checks are those made by copyName on the
// way.
bool writerTopicName(DDS_DataWriter *writer, bool typeName, void **out, const char *method) {
    DDS_Topic *topic = DDS_DataWriter_get_topic(writer);
    if (topic == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "DDS_Topic");
        return false;
    }
    void *group = nullptr;
    // Topic index 1 is the name and 2 the type name. The call needs the topic as an entity, which
    // it converts back itself. When it fails it has logged under its own method name, and the
    // entry below adds the writer's side.
    if (!ZUV_Monitoring_getTopicMetricGroup(&group, DDS_Topic_as_entity(topic), typeName ? 2 : 1)) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
                                 typeName ? "Topic registered type name" : "Topic name");
        return false;
    }
    NameBuffer *buffer = typeName ? &t_writer.type : &t_writer.topic;
    // The text fits: it comes from a NameBuffer in t_topic, which has the same size. Without this
    // copy the caller would hold a pointer that the next topic name read changes.
    std::strcpy(buffer->text, static_cast<const char *>(group));
    *out = buffer->text;
    return true;
}

}  // namespace

extern "C" {

// Indices 0 to 3 are the GUID, domain id, product version and build string; the listed indices
// from 21 to 42 are transport utilization. None of them is finalized, so the participant's
// forwarder has no return function.
DDS_Boolean ZUV_Monitoring_getDomainParticipantMetricGroup(void **group, void *entity, DDS_UnsignedLong index) {
    static const char *const METHOD_NAME = "ZUV_Monitoring_getDomainParticipantMetricGroup";
    auto *participant = static_cast<DDS_DomainParticipant *>(entity);
    switch (index) {
        case 0: return readGuid(entity, &t_participant.guid, group);
        case 1:
            t_participant.domainId = DDS_DomainParticipant_get_domain_id(participant);
            *group = &t_participant.domainId;
            return DDS_BOOLEAN_TRUE;
        case 2:
            t_participant.version = *QOLV_Config_Version_get_product_version();
            *group = &t_participant.version;
            return DDS_BOOLEAN_TRUE;
        case 3:
            // The string is logged as "Target" if it is missing or does not fit into the buffer.
            return copyName(QOLV_Config_Version_get_core_build_number_string(), "Target", &t_participant.target, group,
                            METHOD_NAME);
        case 21:
        case 24:
        case 27:
        case 30:
        case 33:
        case 36:
        case 39:
        case 42: {
            // The accepted indices are three apart, so 21 gives slot 0, 24 gives slot 1 and 42
            // gives (42 - 21) / 3 = 7, the last of the eight. A new case label must keep this
            // spacing or the array and formula must change with it.
            ZUV_MonitoringTransportUtilization &slot = t_participant.utilization[(index - 21) / 3];
            // The original index is passed on, not the slot number. A false result, as on a first
            // reading, ends the call without logging here and with *group unwritten.
            if (!ZUV_Monitoring_getTransportUtilizationStatistics(&slot, participant, index)) return DDS_BOOLEAN_FALSE;
            *group = &slot;
            return DDS_BOOLEAN_TRUE;
        }
        default: unknownIndex(METHOD_NAME); return DDS_BOOLEAN_FALSE;
    }
}

// Also called by writerTopicName for indices 1 and 2, so changing what these mean changes the
// writer's name groups too.
DDS_Boolean ZUV_Monitoring_getTopicMetricGroup(void **group, void *entity, DDS_UnsignedLong index) {
    static const char *const METHOD_NAME = "ZUV_Monitoring_getTopicMetricGroup";
    // Undoes DDS_Topic_as_entity. The GUID case uses the entity pointer as it came in.
    DDS_Topic *topic = DDS_Topic_from_entityI(static_cast<DDS_Entity *>(entity));
    switch (index) {
        case 0: return readGuid(entity, &t_topic.guid, group);
        case 1:
        case 2:
            // The flag and the buffer are both derived from index == 2, so the type name cannot
            // land in the name buffer.
            return descriptionNames(DDS_Topic_as_topicdescription(topic), index == 2,
                                    index == 2 ? &t_topic.type : &t_topic.name, group, METHOD_NAME);
        case 3:
            return readStatus(
                &t_topic.inconsistent, QOLV_STATUS(DDS_InconsistentTopicStatus),
                [topic](DDS_InconsistentTopicStatus *s) {
                    // The final FALSE asks the getter to leave the change counts alone, so
                    // monitoring does not hide changes from the application's own status reads.
                    return DDS_Topic_get_inconsistent_topic_status_ex(topic, s, DDS_BOOLEAN_FALSE);
                },
                "DDS_InconsistentTopicStatus", false, group, METHOD_NAME);
        default: unknownIndex(METHOD_NAME); return DDS_BOOLEAN_FALSE;
    }
}

DDS_Boolean ZUV_Monitoring_returnTopicMetricGroup(void *group, DDS_UnsignedLong index) {
    static const char *const METHOD_NAME = "ZUV_Monitoring_returnTopicMetricGroup";
    // A null group counts as already returned, and this comes before the index check: null with an
    // unknown index succeeds without a log entry.
    if (group == nullptr) return DDS_BOOLEAN_TRUE;
    // The index is unsigned, so this covers exactly 0, 1 and 2: the GUID and the two names, which
    // hold nothing to finalize.
    if (index <= 2) return DDS_BOOLEAN_TRUE;
    if (index == 3) {
        return returnStatus(group, DDS_InconsistentTopicStatus_finalize, "DDS_InconsistentTopicStatus", METHOD_NAME);
    }
    return unknownReturn(index, METHOD_NAME);
}

DDS_Boolean ZUV_Monitoring_getPublisherMetricGroup(void **group, void *entity, DDS_UnsignedLong index) {
    // The GUID is the only group of a publisher, so a thread-local inside the function replaces a
    // buffer struct. The subscriber's function has a separate one, so reading one kind does not
    // disturb the other.
    thread_local DDS_GUID_t guid;
    if (index == 0) return readGuid(entity, &guid, group);
    unknownIndex("ZUV_Monitoring_getPublisherMetricGroup");
    return DDS_BOOLEAN_FALSE;
}

DDS_Boolean ZUV_Monitoring_getSubscriberMetricGroup(void **group, void *entity, DDS_UnsignedLong index) {
    thread_local DDS_GUID_t guid;
    if (index == 0) return readGuid(entity, &guid, group);
    unknownIndex("ZUV_Monitoring_getSubscriberMetricGroup");
    return DDS_BOOLEAN_FALSE;
}

// The accepted indices have gaps: 4, 9, 10, 12, 13 and 15 are rejected as unknown. An index added
// here also needs a case in ZUV_Monitoring_returnDataWriterMetricGroup, or giving the group back
// will fail.
DDS_Boolean ZUV_Monitoring_getDataWriterMetricGroup(void **group, void *entity, DDS_UnsignedLong index) {
    static const char *const M = "ZUV_Monitoring_getDataWriterMetricGroup";
    auto *w = static_cast<DDS_DataWriter *>(entity);
    // Passed to the _ex getters as the flag that would reset the change counts.
    const DDS_Boolean keep = DDS_BOOLEAN_FALSE;
    WriterBuffers &b = t_writer;
    switch (index) {
        case 0: return readGuid(entity, &b.guid, group);
        case 1:
            return readStatus(
                &b.livelinessLost, QOLV_STATUS(DDS_LivelinessLostStatus),
                [=](DDS_LivelinessLostStatus *s) { return DDS_DataWriter_get_liveliness_lost_status_ex(w, s, keep); },
                "DDS_LivelinessLostStatus", false, group, M);
        case 2:
            return readStatus(
                &b.deadlineMissed, QOLV_STATUS(DDS_OfferedDeadlineMissedStatus),
                [=](DDS_OfferedDeadlineMissedStatus *s) {
                    return DDS_DataWriter_get_offered_deadline_missed_status_ex(w, s, keep);
                },
                "DDS_OfferedDeadlineMissedStatus", false, group, M);
        case 3:
            return readStatus(
                &b.incompatibleQos, QOLV_STATUS(DDS_OfferedIncompatibleQosStatus),
                [=](DDS_OfferedIncompatibleQosStatus *s) {
                    return DDS_DataWriter_get_offered_incompatible_qos_status_ex(w, s, keep);
                },
                "DDS_OfferedIncompatibleQosStatus", false, group, M);
        case 5:
            return readStatus(
                &b.matched, QOLV_STATUS(DDS_PublicationMatchedStatus),
                [=](DDS_PublicationMatchedStatus *s) {
                    return DDS_DataWriter_get_publication_matched_status_ex(w, s, keep);
                },
                "DDS_PublicationMatchedStatus", false, group, M);
        case 6:
            return readStatus(
                &b.readerActivity, QOLV_STATUS(DDS_ReliableReaderActivityChangedStatus),
                [=](DDS_ReliableReaderActivityChangedStatus *s) {
                    return DDS_DataWriter_get_reliable_reader_activity_changed_status_ex(w, s, keep);
                },
                "DDS_ReliableReaderActivityChangedStatus", false, group, M);
        case 7:
        // Index 7 is the topic name and 8 the type name; readers use 8 and 9 for the same pair.
        case 8: return writerTopicName(w, index == 8, group, M);
        case 11:
            // This getter takes no reset flag, so keep is not passed. The true argument makes a
            // failure silent, here and for index 14.
            return readStatus(
                &b.cache, QOLV_STATUS(DDS_DataWriterCacheStatus),
                [=](DDS_DataWriterCacheStatus *s) { return DDS_DataWriter_get_datawriter_cache_status(w, s); },
                "DDS_DataWriterCacheStatus", true, group, M);
        case 14:
            return readStatus(
                &b.protocol, QOLV_STATUS(DDS_DataWriterProtocolStatus),
                [=](DDS_DataWriterProtocolStatus *s) {
                    return DDS_DataWriter_get_datawriter_protocol_status_ex(w, s, keep);
                },
                "DDS_DataWriterProtocolStatus", true, group, M);
        case 16:
            return readStatus(
                &b.cacheChanged, QOLV_STATUS(DDS_ReliableWriterCacheChangedStatus),
                [=](DDS_ReliableWriterCacheChangedStatus *s) {
                    return DDS_DataWriter_get_reliable_writer_cache_changed_status_ex(w, s, keep);
                },
                "DDS_ReliableWriterCacheChangedStatus", false, group, M);
        default: unknownIndex(M); return DDS_BOOLEAN_FALSE;
    }
}

// Must accept the same indices as the get function and name the finalize function of the same
// status type, since the pointer carries no type.
DDS_Boolean ZUV_Monitoring_returnDataWriterMetricGroup(void *group, DDS_UnsignedLong index) {
    static const char *const M = "ZUV_Monitoring_returnDataWriterMetricGroup";
    if (group == nullptr) return DDS_BOOLEAN_TRUE;
    switch (index) {
        // GUID, topic name and type name: plain buffers that stay as they are until the next read.
        case 0:
        case 7:
        case 8: return DDS_BOOLEAN_TRUE;
        case 1: return returnStatus(group, DDS_LivelinessLostStatus_finalize, "DDS_LivelinessLostStatus", M);
        case 2:
            return returnStatus(group, DDS_OfferedDeadlineMissedStatus_finalize, "DDS_OfferedDeadlineMissedStatus", M);
        case 3:
            return returnStatus(group, DDS_OfferedIncompatibleQosStatus_finalize, "DDS_OfferedIncompatibleQosStatus",
                                M);
        case 5: return returnStatus(group, DDS_PublicationMatchedStatus_finalize, "DDS_PublicationMatchedStatus", M);
        case 6:
            return returnStatus(group, DDS_ReliableReaderActivityChangedStatus_finalize,
                                "DDS_ReliableReaderActivityChangedStatus", M);
        case 11: return returnStatus(group, DDS_DataWriterCacheStatus_finalize, "DDS_DataWriterCacheStatus", M);
        case 14: return returnStatus(group, DDS_DataWriterProtocolStatus_finalize, "DDS_DataWriterProtocolStatus", M);
        case 16:
            return returnStatus(group, DDS_ReliableWriterCacheChangedStatus_finalize,
                                "DDS_ReliableWriterCacheChangedStatus", M);
        default: return unknownReturn(index, M);
    }
}

// Numbered independently of the writer's groups: the matched status, for example, is 7 here and 5
// there. Indices 6, 10, 11, 13 and 14 are rejected.
DDS_Boolean ZUV_Monitoring_getDataReaderMetricGroup(void **group, void *entity, DDS_UnsignedLong index) {
    static const char *const M = "ZUV_Monitoring_getDataReaderMetricGroup";
    auto *r = static_cast<DDS_DataReader *>(entity);
    const DDS_Boolean keep = DDS_BOOLEAN_FALSE;
    ReaderBuffers &b = t_reader;
    switch (index) {
        case 0: return readGuid(entity, &b.guid, group);
        case 1:
            return readStatus(
                &b.rejected, QOLV_STATUS(DDS_SampleRejectedStatus),
                [=](DDS_SampleRejectedStatus *s) { return DDS_DataReader_get_sample_rejected_status_ex(r, s, keep); },
                "DDS_SampleRejectedStatus", false, group, M);
        case 2:
            return readStatus(
                &b.liveliness, QOLV_STATUS(DDS_LivelinessChangedStatus),
                [=](DDS_LivelinessChangedStatus *s) {
                    return DDS_DataReader_get_liveliness_changed_status_ex(r, s, keep);
                },
                "DDS_LivelinessChangedStatus", false, group, M);
        case 3:
            return readStatus(
                &b.deadlineMissed, QOLV_STATUS(DDS_RequestedDeadlineMissedStatus),
                [=](DDS_RequestedDeadlineMissedStatus *s) {
                    return DDS_DataReader_get_requested_deadline_missed_status_ex(r, s, keep);
                },
                "DDS_RequestedDeadlineMissedStatus", false, group, M);
        case 4:
            return readStatus(
                &b.incompatibleQos, QOLV_STATUS(DDS_RequestedIncompatibleQosStatus),
                [=](DDS_RequestedIncompatibleQosStatus *s) {
                    return DDS_DataReader_get_requested_incompatible_qos_status_ex(r, s, keep);
                },
                "DDS_RequestedIncompatibleQosStatus", false, group, M);
        case 5:
            return readStatus(
                &b.lost, QOLV_STATUS(DDS_SampleLostStatus),
                [=](DDS_SampleLostStatus *s) { return DDS_DataReader_get_sample_lost_status_ex(r, s, keep); },
                "DDS_SampleLostStatus", false, group, M);
        case 7:
            return readStatus(
                &b.matched, QOLV_STATUS(DDS_SubscriptionMatchedStatus),
                [=](DDS_SubscriptionMatchedStatus *s) {
                    return DDS_DataReader_get_subscription_matched_status_ex(r, s, keep);
                },
                "DDS_SubscriptionMatchedStatus", false, group, M);
        case 8:
        case 9:
            // A reader hands out a topic description, not a DDS_Topic as a writer does, so the
            // names are read from it directly. Index 9 selects the type name and its buffer.
            return descriptionNames(DDS_DataReader_get_topicdescription(r), index == 9, index == 9 ? &b.type : &b.topic,
                                    group, M);
        case 12:
            // Read without a reset flag and, like index 15, without logging a failure.
            return readStatus(
                &b.cache, QOLV_STATUS(DDS_DataReaderCacheStatus),
                [=](DDS_DataReaderCacheStatus *s) { return DDS_DataReader_get_datareader_cache_status_ex(r, s); },
                "DDS_DataReaderCacheStatus", true, group, M);
        case 15:
            return readStatus(
                &b.protocol, QOLV_STATUS(DDS_DataReaderProtocolStatus),
                [=](DDS_DataReaderProtocolStatus *s) {
                    return DDS_DataReader_get_datareader_protocol_status_ex(r, s, keep);
                },
                "DDS_DataReaderProtocolStatus", true, group, M);
        default: unknownIndex(M); return DDS_BOOLEAN_FALSE;
    }
}

// Mirrors the cases of the reader's get function; an index accepted there but absent here would
// end in unknownReturn.
DDS_Boolean ZUV_Monitoring_returnDataReaderMetricGroup(void *group, DDS_UnsignedLong index) {
    static const char *const M = "ZUV_Monitoring_returnDataReaderMetricGroup";
    if (group == nullptr) return DDS_BOOLEAN_TRUE;
    switch (index) {
        case 0:
        case 8:
        case 9: return DDS_BOOLEAN_TRUE;
        case 1: return returnStatus(group, DDS_SampleRejectedStatus_finalize, "DDS_SampleRejectedStatus", M);
        case 2: return returnStatus(group, DDS_LivelinessChangedStatus_finalize, "DDS_LivelinessChangedStatus", M);
        case 3:
            return returnStatus(group, DDS_RequestedDeadlineMissedStatus_finalize, "DDS_RequestedDeadlineMissedStatus",
                                M);
        case 4:
            return returnStatus(group, DDS_RequestedIncompatibleQosStatus_finalize,
                                "DDS_RequestedIncompatibleQosStatus", M);
        case 5: return returnStatus(group, DDS_SampleLostStatus_finalize, "DDS_SampleLostStatus", M);
        case 7: return returnStatus(group, DDS_SubscriptionMatchedStatus_finalize, "DDS_SubscriptionMatchedStatus", M);
        case 12: return returnStatus(group, DDS_DataReaderCacheStatus_finalize, "DDS_DataReaderCacheStatus", M);
        case 15: return returnStatus(group, DDS_DataReaderProtocolStatus_finalize, "DDS_DataReaderProtocolStatus", M);
        // Reached only with a non-null group, because null has already returned true above.
        default: return unknownReturn(index, M);
    }
}

// Maps a resource class to its get and return functions. The result points to a static object, so
// it stays valid while the library is loaded and must not be freed.
const ZUV_MonitoringResourceForwarder *ZUV_Monitoring_forwarderOfClassI(DDS_UnsignedLong resourceClass) {
    // The first member is the get function and the second the return function. It is null for
    // participants, publishers and subscribers, whose groups need no finalizing, so a user of the
    // forwarder must test it before calling.
    static const ZUV_MonitoringResourceForwarder participant = {ZUV_Monitoring_getDomainParticipantMetricGroup,
                                                                nullptr};
    static const ZUV_MonitoringResourceForwarder topic = {ZUV_Monitoring_getTopicMetricGroup,
                                                          ZUV_Monitoring_returnTopicMetricGroup};
    static const ZUV_MonitoringResourceForwarder publisher = {ZUV_Monitoring_getPublisherMetricGroup, nullptr};
    static const ZUV_MonitoringResourceForwarder subscriber = {ZUV_Monitoring_getSubscriberMetricGroup, nullptr};
    static const ZUV_MonitoringResourceForwarder writer = {ZUV_Monitoring_getDataWriterMetricGroup,
                                                           ZUV_Monitoring_returnDataWriterMetricGroup};
    static const ZUV_MonitoringResourceForwarder reader = {ZUV_Monitoring_getDataReaderMetricGroup,
                                                           ZUV_Monitoring_returnDataReaderMetricGroup};
    switch (resourceClass) {
        case ZUV_MONITORING_RESOURCE_CLASS_PARTICIPANT: return &participant;
        case ZUV_MONITORING_RESOURCE_CLASS_TOPIC: return &topic;
        case ZUV_MONITORING_RESOURCE_CLASS_PUBLISHER: return &publisher;
        case ZUV_MONITORING_RESOURCE_CLASS_SUBSCRIBER: return &subscriber;
        case ZUV_MONITORING_RESOURCE_CLASS_DATAWRITER: return &writer;
        case ZUV_MONITORING_RESOURCE_CLASS_DATAREADER: return &reader;
        // An unknown class is not logged; the caller has to check for null.
        default: return nullptr;
    }
}

}  // extern "C"
