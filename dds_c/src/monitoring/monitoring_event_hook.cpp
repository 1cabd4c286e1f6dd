// The core's status changes as event metrics: the hook converts the
// core's copy of a topic, writer or reader status into the public record
// of its metric group and pushes it to the monitoring library.  The core
// calls it on the listener thread with no lock of the endpoint held.
#include <type_traits>

#include "dds_c/dds_c_datareader_status.h"
#include "dds_c/dds_c_publication_status.h"
#include "dds_c/dds_c_topic.h"
#include "infrastructure/entity_impl.h"
#include "monitoring/monitoring_globals.h"
#include "publication/datawriter_impl.h"
#include "qolvcore/pres_monitoring.h"
#include "runtime/log_private.h"
#include "subscription/datareader_impl.h"
#include "topic/topic_impl.h"

// Turns a status of the core into a pushed event metric, called through the function pointer that
// enabling monitoring installs. ZUV_Monitoring_pushEventMetricToDds finds the entity behind the
// core object and takes its resource handle, then one of three functions picks the record type
// from the group number. pushConverted does the rest on the stack: initialize, convert, push,
// finalize. Nothing is returned to the core, so problems end in the log.
#define SUBMODULE DDS_SUBMODULE_MASK_MONITORING

namespace {

const char *const METHOD_NAME = "ZUV_Monitoring_pushEventMetricToDds";

// How one status group is built from the core's record.
template <typename Public, typename Core, typename Convert>
struct Conversion {
    // Must succeed before the other functions may use the record; finalize then has to run whether
    // or not the push worked.
    DDS_ReturnCode_t (*initialize)(Public *);
    DDS_ReturnCode_t (*finalize)(Public *);
    Convert convert;
    const char *name;
    // Tells whether a failed conversion holds the record back. When false, the converter's result
    // is ignored and the record is pushed regardless, which is also the value for converters that
    // return nothing.
    bool tested;
};

// Lets QOLV_EVENT name the two record types while the type of the converter function is deduced
// from the argument.
template <typename Public, typename Core, typename Convert>
Conversion<Public, Core, Convert> conversion(DDS_ReturnCode_t (*initialize)(Public *),
                                             DDS_ReturnCode_t (*finalize)(Public *), Convert convert, const char *name,
                                             bool tested) {
    return {initialize, finalize, convert, name, tested};
}

// Builds, pushes and finalizes one record; every problem is logged only.
template <typename Public, typename Core, typename Convert>
void pushConverted(const Conversion<Public, Core, Convert> &c, const void *status, DDS_UnsignedLong group,
                   const ZUV_MonitoringResourceHandle &handle) {
    // The record lives on this stack and is finalized right after the push, so pointers into it do
    // not stay valid once this function returns.
    Public record;
    if (c.initialize(&record) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "%s", c.name);
        return;
    }
    const auto *core = static_cast<const Core *>(status);
    bool converted = true;
    // Converters come with and without a result, and a void call cannot be compared with 0. The
    // branch that does not fit is discarded at compile time; where there is a result, 0 means
    // success.
    if constexpr (std::is_void_v<decltype(c.convert(&record, core))>) {
        c.convert(&record, core);
    } else {
        converted = c.convert(&record, core) == 0;
    }
    // A record held back here still reaches the finalize below, which frees what initialize or a
    // partial conversion put in it.
    if (c.tested && !converted) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s from presentation status",
                                 c.name);
    } else if (!ZUV_Monitoring_push_event_metric(&record, group, handle)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_PROCESS_TEMPLATE,
                                 "%s could not be handed to the monitoring library", c.name);
    }
    if (c.finalize(&record) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "%s", c.name);
    }
}

// Derives the function names from the public type: DDS_SampleLostStatus gives
// DDS_SampleLostStatus_initialize, DDS_SampleLostStatus_finalize and
// DDS_SampleLostStatus_from_presentation_status, with the type name as text for the log. A new
// type needs functions named this way.
#define QOLV_EVENT(T, CORE, TESTED) \
    conversion<T, CORE>(T##_initialize, T##_finalize, T##_from_presentation_status, #T, TESTED)

// Group numbers count per resource class: 3 is the inconsistent topic status here, a missed
// deadline for a reader and an incompatible QoS for a writer.
void pushTopicStatus(const void *status, DDS_UnsignedLong group, const ZUV_MonitoringResourceHandle &h) {
    if (group == 3) {
        pushConverted(QOLV_EVENT(DDS_InconsistentTopicStatus, PRESInconsistentTopicStatus, false), status, group, h);
        return;
    }
    DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                             "Unkown Topic Metric Group Index: %u", group);
}

// Accepts groups 1 to 5 and 7; another number, 6 included, is logged and nothing is pushed. The
// core type named in each case must be the one the core passes for that group, since status
// arrives as an untyped pointer.
void pushReaderStatus(const void *status, DDS_UnsignedLong group, const ZUV_MonitoringResourceHandle &h) {
    switch (group) {
        case 1:
            pushConverted(QOLV_EVENT(DDS_SampleRejectedStatus, PRESSampleRejectedStatus, true), status, group, h);
            break;
        case 2:
            pushConverted(QOLV_EVENT(DDS_LivelinessChangedStatus, PRESLivelinessChangedStatus, false), status, group,
                          h);
            break;
        case 3:
            pushConverted(QOLV_EVENT(DDS_RequestedDeadlineMissedStatus, PRESRequestedDeadlineMissedStatus, false),
                          status, group, h);
            break;
        case 4:
            pushConverted(QOLV_EVENT(DDS_RequestedIncompatibleQosStatus, PRESRequestedIncompatibleQosStatus, true),
                          status, group, h);
            break;
        case 5: pushConverted(QOLV_EVENT(DDS_SampleLostStatus, PRESSampleLostStatus, true), status, group, h); break;
        case 7:
            pushConverted(QOLV_EVENT(DDS_SubscriptionMatchedStatus, PRESSubscriptionMatchStatus, false), status, group,
                          h);
            break;
        default:
            DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                                     "Unkown DataReader Metric Group Index: %u", group);
    }
}

// Accepts groups 1, 2, 3, 5 and 6; another number is logged and dropped. As for readers, the group
// alone decides how the untyped status is read.
void pushWriterStatus(const void *status, DDS_UnsignedLong group, const ZUV_MonitoringResourceHandle &h) {
    switch (group) {
        case 1:
            pushConverted(QOLV_EVENT(DDS_LivelinessLostStatus, PRESLivelinessLostStatus, false), status, group, h);
            break;
        case 2:
            pushConverted(QOLV_EVENT(DDS_OfferedDeadlineMissedStatus, PRESOfferedDeadlineMissedStatus, false), status,
                          group, h);
            break;
        case 3:
            pushConverted(QOLV_EVENT(DDS_OfferedIncompatibleQosStatus, PRESOfferedIncompatibleQosStatus, true), status,
                          group, h);
            break;
        case 5:
            pushConverted(QOLV_EVENT(DDS_PublicationMatchedStatus, PRESPublicationMatchStatus, false), status, group,
                          h);
            break;
        case 6:
            pushConverted(QOLV_EVENT(DDS_ReliableReaderActivityChangedStatus, PRESLivelinessChangedStatus, false),
                          status, group, h);
            break;
        default:
            DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                                     "Unkown DataWriter Metric Group Index: %u", group);
    }
}

// The library's entity of a core object, or null.
DDS_Entity *entityOf(void *core, DDS_UnsignedLong resourceClass) {
    // The class tells which core type the untyped pointer is cast to, so a wrong class would read
    // the object as another type. A core object without a facade gives null and the caller drops
    // its event.
    switch (resourceClass) {
        case ZUV_MONITORING_RESOURCE_CLASS_TOPIC: {
            DDS_Topic *topic = DDS_Topic_get_facadeI(static_cast<PRESTopic *>(core));
            return topic != nullptr ? DDS_Topic_as_entity(topic) : nullptr;
        }
        case ZUV_MONITORING_RESOURCE_CLASS_DATAREADER: {
            DDS_DataReader *reader = DDS_DataReader_get_facadeI(static_cast<PRESPsReader *>(core));
            return reader != nullptr ? DDS_DataReader_as_entity(reader) : nullptr;
        }
        case ZUV_MONITORING_RESOURCE_CLASS_DATAWRITER: {
            DDS_DataWriter *writer = DDS_DataWriter_get_facadeI(static_cast<PRESPsWriter *>(core));
            return writer != nullptr ? DDS_DataWriter_as_entity(writer) : nullptr;
        }
        default: return nullptr;
    }
}

}  // namespace

extern "C" {

void ZUV_Monitoring_pushEventMetricToDds(const void *status, void *core, DDS_UnsignedLong resourceClass,
                                         DDS_UnsignedLong group) {
    if (status == nullptr || core == nullptr) return;
    DDS_Entity *entity = entityOf(core, resourceClass);
    // Entities that are not to be monitored are left out here, before a record is built for them.
    if (entity == nullptr || !DDS_Entity_canBeMonitored(entity)) return;
    const ZUV_MonitoringResourceHandle handle = DDS_Entity_get_monitoring_resource_handle(entity);
    switch (resourceClass) {
        case ZUV_MONITORING_RESOURCE_CLASS_TOPIC: pushTopicStatus(status, group, handle); break;
        case ZUV_MONITORING_RESOURCE_CLASS_DATAREADER: pushReaderStatus(status, group, handle); break;
        // Only writers get here: for a class other than the three known ones entityOf returned
        // null and the function has already left.
        default: pushWriterStatus(status, group, handle); break;
    }
}

}  // extern "C"
