// A reader's topic queries: creation (the selection resolved, the GUID
// hashed), announcement as a service request once the query is enabled,
// withdrawal by disposing that request before the record goes, lookup,
// listing and accessors.
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "dds_c/dds_c_content_filtered_topic.h"
#include "dds_c/dds_c_filter_names.h"
#include "dds_c/dds_c_sequence_util.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_subscriber.h"
#include "dds_c/dds_c_topic.h"
#include "domain/domain_participant_factory_impl.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/participant_access.h"
#include "infrastructure/sequence_impl.h"
#include "qolvcore/cdr_md5.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/pres_topic_query.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "subscription/datareader_impl.h"
#include "subscription/lent_sequence_room.h"
#include "subscription/subscription_helpers.h"
#include "subscription/topic_query_impl.h"

// Pairs the application's topic query record with a query object in the presentation core, where
// the record holds the core pointer and the core holds the record as its user object. Creation
// resolves the selection, hashes a GUID from it and makes the core query; enabling goes through
// the core, which calls back here to publish a service request. Deletion takes the same detour,
// and the core's finalize callback withdraws the request and frees the record. The GUID and
// selection live in the core object alone, so accessors and withdrawal need it to exist still. The
// record's service request handle links announcement to withdrawal.
#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

namespace {

// The sequence elements are pointers to the live records, not copies of queries, so a pointer
// taken from a listing is good just until that query is deleted.
struct DDS_TopicQueryPtr_ElementTraits : qolv::seq::PlainTraits<DDS_TopicQueryPtr> {
    static constexpr const char *typeName = "DDS_TopicQuery*";
};

using qolv::subscription::badParameter;
using qolv::subscription::participantOf;

// The result starts as DDS_GUID_UNKNOWN, so it has a defined value before the entity call fills it
// in; that call's return code is not passed on to the caller.
DDS_GUID_t guidOf(DDS_DataReader *reader) {
    DDS_GUID_t guid = DDS_GUID_UNKNOWN;
    DDS_Entity_get_guid(reinterpret_cast<DDS_Entity *>(reader), &guid);
    return guid;
}

// A selection built here, finalized on every path.
struct LocalSelection {
    // This is a copy of the constant at another address, so the checks that recognise the
    // constants by address treat it as an ordinary selection.
    DDS_TopicQuerySelection value = DDS_TOPIC_QUERY_SELECTION_USE_READER_CONTENT_FILTER;
    // Tells the destructor whether there is anything to finalize, and tells users of the record
    // whether they may fill it in.
    bool ready = false;
    LocalSelection() {
        const DDS_TypeAllocationParams_t params = {1, 0, 1};
        ready = DDS_TopicQuerySelection_initialize_w_params(&value, &params) != DDS_BOOLEAN_FALSE;
    }
    // A copy would share the same strings and parameter sequence, and both destructors would then
    // finalize them.
    LocalSelection(const LocalSelection &) = delete;
    LocalSelection &operator=(const LocalSelection &) = delete;
    ~LocalSelection() {
        if (ready) DDS_TopicQuerySelection_finalize(&value);
    }
};

// The service-request writer the reader announces through (null when the
// participant has none).
DDS_ServiceRequestDataWriter *requestWriterOf(DDS_DataReader *reader) {
    // The writer is looked up at each use rather than kept in the query. Announcement and
    // withdrawal both pass the reader's discovery_protected flag, so the request is withdrawn
    // through the same choice of writer that published it.
    DDS_DataWriter *writer = DDS_DomainParticipant_get_builtin_datawriterI(
        participantOf(reader), DDS_SERVICE_REQUEST_TOPIC_NAME, reader->discovery_protected);
    return writer != nullptr ? DDS_ServiceRequestDataWriter_narrow(writer) : nullptr;
}

// The selection a reader's query asks with: the reader's own filter for
// the reader-filter constant, the given one otherwise.
bool resolveSelection(DDS_DataReader *reader, const DDS_TopicQuerySelection *selection, LocalSelection *resolved,
                      const DDS_TopicQuerySelection **use, const char *method) {
    *use = selection;
    // The comparison is by address: a caller's own copy of the constant does not count as the
    // constant and is used exactly as given. In this case the caller's LocalSelection stays
    // untouched.
    if (selection != &DDS_TOPIC_QUERY_SELECTION_USE_READER_CONTENT_FILTER) return true;
    DDS_ContentFilteredTopic *filtered = DDS_ContentFilteredTopic_narrow(reader->topic_description);
    // A reader on a plain topic has no filter to borrow, so its query asks for everything. The
    // result points at the select-all constant itself, which keeps its recognisable address.
    if (filtered == nullptr) {
        *use = &DDS_TOPIC_QUERY_SELECTION_SELECT_ALL;
        return true;
    }
    // From here on the strings and parameters are written into the local record, which is allowed
    // only after its initialization succeeded.
    if (!resolved->ready) return false;
    // The filter is taken as it stands now. A later change of the reader's expression parameters
    // does not reach a query already created, because the values are copied into the local record.
    if (DDS_ContentFilteredTopic_get_expression_parameters(filtered, &resolved->value.filter_parameters) !=
        DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "expression parameters");
        return false;
    }
    // The replacement duplicates the text, so the local record owns its string and can finalize it
    // without touching the filtered topic's own.
    if (DDS_String_replace(&resolved->value.filter_expression,
                           DDS_ContentFilteredTopic_get_filter_expression(filtered)) == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "filter expression");
        return false;
    }
    if (DDS_String_replace(&resolved->value.filter_class_name,
                           DDS_ContentFilteredTopic_get_filter_class_name(filtered)) == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "filter name");
        return false;
    }
    // Set explicitly, because the record began as a copy of the reader-filter constant. The
    // pointer handed back refers into the caller's LocalSelection, which therefore has to outlive
    // every use of the selection.
    resolved->value.kind = DDS_TOPIC_QUERY_SELECTION_KIND_HISTORY_SNAPSHOT;
    *use = &resolved->value;
    return true;
}

// The query's data: its topic, selection (the SQL filter when it names no
// class) and the reader's property epoch.
DDS_ReturnCode_t fillQueryData(DDS_TopicQueryData *data, DDS_DataReader *reader,
                               const DDS_TopicQuerySelection *selection, const DDS_GUID_t &original,
                               const char *method) {
    // May differ from the announcing reader's own GUID: DDS_DataReader_create_topic_queryI takes
    // it as a separate argument, and the record keeps it for this moment.
    data->original_related_reader_guid = original;
    // Both values are deep copies, so the data can be finalized by the caller independently of the
    // reader and of the selection. On failure the data may be partly filled, and the caller still
    // finalizes it.
    if (DDS_String_replace(&data->topic_name, DDS_TopicDescription_get_name(reader->topic_description)) == nullptr ||
        !DDS_TopicQuerySelection_copy(&data->topic_query_selection, selection)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, "topic query selection");
        return DDS_RETCODE_ERROR;
    }
    // The default is applied to the copy, after the GUID was hashed from the selection as given.
    // The announced data can thus name a class where the hashed selection had none.
    if (data->topic_query_selection.filter_class_name == nullptr &&
        DDS_String_replace(&data->topic_query_selection.filter_class_name, DDS_SQLFILTER_NAME) == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, "filter class name");
        return DDS_RETCODE_ERROR;
    }
    // The epoch travels with the request as its synchronization sequence number, tying the query
    // to the state of the reader's properties at announcement time.
    DDS_UnsignedLongLong epoch = 0;
    const DDS_ReturnCode_t rc = DDS_DataReader_get_property_change_epoch(reader, &epoch);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "get local reader change epoch");
        return rc;
    }
    // Splits the 64-bit epoch into the two halves of a sequence number. For example, 4294967298
    // (0x100000002) gives high 1 and low 2. The step through uint32_t drops to 32 bits before the
    // signed conversion.
    data->sync_sequence_number.high = DDS_Long(uint32_t(epoch >> 32));
    data->sync_sequence_number.low = DDS_UnsignedLong(epoch & 0xffffffffu);
    return DDS_RETCODE_OK;
}

// The factory's worker for the reader's query operations; null (logged)
// when there is none.
REDAWorker *workerFor(DDS_DataReader *reader, const char *method) {
    REDAWorker *worker = DDS_DataReader_get_workerI(reader);
    if (worker == nullptr) DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "worker");
    return worker;
}

// The reader and the operation's activity, for the scope of the operation.
void pushQueryActivity(qolv::ActivityScope &scope, DDS_DataReader *reader, const ZUVLogMessageTemplate *activity,
                  const char *parameter = nullptr) {
    // The entity goes in before the activity, and both stay in the caller's scope object, so the
    // context lasts for as long as the caller keeps that object alive.
    scope.entity(reader, "DR", nullptr);
    // The activity template takes an argument in the create and delete calls but not in the lookup
    // and listing calls, hence the two forms.
    if (parameter != nullptr) {
        scope.activity(activity, parameter);
    } else {
        scope.activity(activity);
    }
}

// Stores the query at the sequence's next place; false (with the result)
// when it has no room or cannot grow.
bool store(DDS_TopicQuerySeq *sequence, DDS_Long capacity, bool owns, PRESTopicQuery *q, const char *method,
           DDS_ReturnCode_t *rc) {
    // The current length is also the index of the new element: with 3 stored, the length becomes 4
    // and the record goes to index 3.
    const DDS_Long length = DDS_TopicQuerySeq_get_length(sequence);
    if (!qolv::subscription::hasRoomForOneMore(length, capacity, owns, method, rc)) return false;
    // The length has to grow before the reference is taken, since index length lies outside the
    // sequence until then.
    if (!DDS_TopicQuerySeq_set_length(sequence, length + 1)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "length");
        *rc = DDS_RETCODE_ERROR;
        return false;
    }
    // Turns the core's object back into the application's record, using the pointer that
    // DDS_TopicQuery_initialize attached.
    auto *record = static_cast<DDS_TopicQuery *>(PRESTopicQuery_getUserObject(q));
    if (record == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "ddsTopicQuery conversion");
        *rc = DDS_RETCODE_ERROR;
        return false;
    }
    *DDS_TopicQuerySeq_get_reference(sequence, length) = record;
    return true;
}

}  // namespace

DDS_SEQUENCE_DEFINE(DDS_TopicQuerySeq, DDS_TopicQueryPtr_ElementTraits)

extern "C" {

DDS_Boolean DDS_TopicQueryHelper_topic_query_selection_is_consistentI(const DDS_TopicQuerySelection *selection) {
    // The two constants are known by their address, never by content.
    if (selection == &DDS_TOPIC_QUERY_SELECTION_SELECT_ALL ||
        selection == &DDS_TOPIC_QUERY_SELECTION_USE_READER_CONTENT_FILTER) {
        // Returns before any field is read, so the constants pass whatever their filter expression
        // holds.
        return DDS_BOOLEAN_TRUE;
    }
    // Only a missing expression is refused here. The text is not parsed, so a malformed expression
    // passes this check.
    if (selection->filter_expression != nullptr) return DDS_BOOLEAN_TRUE;
    DDSLog_exception(SUBMODULE, "DDS_TopicQueryHelper_topic_query_selection_is_consistentI", ZUV_LOG_ANY_FAILURE_s,
                     "filter_expression cannot be NULL");
    return DDS_BOOLEAN_FALSE;
}

// Serializes the selection, appends 40 octets (two GUIDs and the counter) and hashes the whole
// into the 16 octets of the GUID. The result depends on the exact layout, so changing the order or
// width of the parts changes every GUID computed here.
DDS_ReturnCode_t DDS_TopicQueryHelper_compute_topic_query_guid(DDS_GUID_t *guid,
                                                               const DDS_TopicQuerySelection *selection,
                                                               const DDS_GUID_t *reader_guid,
                                                               const DDS_GUID_t *second_guid,
                                                               DDS_UnsignedLongLong counter) {
    static const char *const METHOD = "DDS_TopicQueryHelper_compute_topic_query_guid";
    DDS_UnsignedLong size = 0;
    // With a null buffer the call only measures: it stores the needed length in size and writes no
    // data.
    if (!DDS_TopicQuerySelectionPlugin_serialize_to_cdr_buffer(nullptr, &size, selection)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_CDR_LOG_SERIALIZE_FAILURE_s, "TopicQuery selection");
        return DDS_RETCODE_ERROR;
    }
    // 40 is 16 + 16 for the GUIDs plus 8 for the counter. A selection of 100 octets thus needs a
    // buffer of 140.
    const size_t total = size_t(size) + 40;
    // The nothrow form turns an exhausted heap into a return code, as no exception should leave a
    // function with C linkage. The unique_ptr releases the buffer on each return below.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[total]);
    if (buffer == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_ARRAY_dd, static_cast<int>(total), 1);
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    // The second pass writes the data. Here size goes in as the room for the selection, which
    // leaves the 40 octets behind it free for the tail.
    if (!DDS_TopicQuerySelectionPlugin_serialize_to_cdr_buffer(buffer.get(), &size, selection)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_CDR_LOG_SERIALIZE_FAILURE_s, "TopicQuery selection");
        return DDS_RETCODE_ERROR;
    }
    // The tail starts straight after the serialized selection, without padding; both GUIDs are
    // copied as raw octets.
    char *tail = buffer.get() + size;
    std::memcpy(tail, reader_guid->value, 16);
    std::memcpy(tail + 16, second_guid->value, 16);
    // Writes the counter octet by octet, so the hash input is the same on big-endian and
    // little-endian machines. A counter of 258 (0x0102) gives the octets 2, 1 and then six zeros.
    for (int i = 0; i < 8; ++i) tail[32 + i] = char((counter >> (8 * i)) & 0xffu);
    ZUVCdrMD5_compute(buffer.get(), size_t(size) + 40, guid->value);
    return DDS_RETCODE_OK;
}

// Fills the record first and then makes the core query. Because the core pointer is null and the
// reader is set before anything can fail, DDS_TopicQuery_finalize can be called on the record
// after any failure here.
DDS_ReturnCode_t DDS_TopicQuery_initialize(DDS_TopicQueryImpl *self, DDS_Boolean *core_created, DDS_DataReader *reader,
                                           const DDS_GUID_t *guid, const DDS_GUID_t *original_related_reader_guid,
                                           const DDS_TopicQuerySelection *selection) {
    static const char *const METHOD = "DDS_TopicQuery_initialize";
    *self = DDS_TopicQueryImpl{nullptr, DDS_HANDLE_NIL, nullptr, reader, *original_related_reader_guid};
    *core_created = DDS_BOOLEAN_FALSE;
    REDAWorker *worker = workerFor(reader, METHOD);
    if (worker == nullptr) return DDS_RETCODE_ERROR;
    PRESTopicQuerySelection pres;
    // Initialized before the conversion so that the single finalize at the end is valid on both
    // branches, including a conversion that stopped halfway.
    PRESTopicQuerySelection_initialize(&pres);
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    if (!DDS_TopicQuerySelection_to_pres(selection, &pres)) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_CREATE_FAILURE_s, "pres selection");
        rc = DDS_RETCODE_ERROR;
    } else {
        // The core uses its own octet form of a GUID, so the value is converted on the way in here
        // and back again in DDS_TopicQuery_get_guid.
        PRESOctetGuid octets{};
        DDS_GUID_copy_to_pres_octet_guid(guid, &octets);
        self->presentation_topic_query =
            PRESPsReader_createTopicQuery(reader->presentation_reader, &octets, &pres, worker);
        if (self->presentation_topic_query == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_CREATION_FAILURE_s, "TopicQuery");
            rc = DDS_RETCODE_ERROR;
        } else {
            *core_created = DDS_BOOLEAN_TRUE;
            // This back pointer is what lookup and listing return to the application, so it must
            // be in place before the query can be found through them.
            PRESTopicQuery_setUserObject(self->presentation_topic_query, self);
        }
    }
    // The core form of the selection was needed just for the creation call; it is released whether
    // or not that call succeeded.
    PRESTopicQuerySelection_finalize(&pres);
    return rc;
}

// Does no announcing itself. A failure of the announcement comes back as a failed core call,
// because the enable hook returns 0 in that case.
DDS_ReturnCode_t DDS_TopicQuery_enable(DDS_TopicQueryImpl *self) {
    static const char *const METHOD = "DDS_TopicQuery_enable";
    REDAWorker *worker = workerFor(self->datareader, METHOD);
    if (worker == nullptr) return DDS_RETCODE_ERROR;
    // The core calls the enable hook, which announces the query.
    if (!PRESTopicQuery_enable(self->presentation_topic_query, worker)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "enable TopicQuery");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_TopicQuery_finalize(DDS_TopicQueryImpl *self) {
    static const char *const METHOD = "DDS_TopicQuery_finalize";
    // Taken from the record before the deletion, since the record is freed inside the core call.
    // After a successful delete nothing in this function may read self.
    PRESPsReader *core = self->datareader->presentation_reader;
    REDAWorker *worker = workerFor(self->datareader, METHOD);
    if (worker == nullptr) return DDS_RETCODE_ERROR;
    // Happens when creation failed before the core query existed. The record is then not freed
    // here, and the creator has to delete it.
    if (self->presentation_topic_query == nullptr) return DDS_RETCODE_OK;
    // The core calls the finalize hook, which withdraws and frees the record.
    int reason = ZUV_RESULT_OK;
    // The core stores the cause of a failure in reason, which is translated below into a DDS
    // return code.
    if (!PRESPsReader_deleteTopicQuery(core, &reason, self->presentation_topic_query, worker)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_DESTRUCTION_FAILURE_s, "TopicQuery");
        const DDS_ReturnCode_t rc = DDS_ReturnCode_from_presentation_return_codeI(reason);
        // The reason may still translate to OK although the deletion failed; a general error is
        // returned then, so a failure is not reported as success.
        return rc != DDS_RETCODE_OK ? rc : DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Despite its name this gives back the core's query object, not a reader, and null when no core
// query was made.
PRESTopicQuery *DDS_TopicQuery_get_presentation_readerI(const DDS_TopicQueryImpl *self) {
    return self->presentation_topic_query;
}

// Fills the request in three parts: the service id, the query's GUID as instance id, and the query
// data serialized into the body. The caller initializes the request beforehand and finalizes it
// afterwards, on failure too.
DDS_ReturnCode_t DDS_DataReader_initialize_service_request_for_topic_query(DDS_DataReader *self,
                                                                           DDS_ServiceRequest *request,
                                                                           DDS_TopicQueryImpl *topic_query,
                                                                           const DDS_TopicQuerySelection *selection) {
    static const char *const METHOD = "DDS_DataReader_initialize_service_request_for_topic_query";
    // Optional, so that a selection is built just when the caller gave none. It is declared at
    // function level because selection may point into it until the data has been filled.
    std::optional<LocalSelection> stored;
    if (selection == nullptr) {
        if (!stored.emplace().ready) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_INITIALIZE_FAILURE_s, "TopicQuery selection");
            return DDS_RETCODE_ERROR;
        }
        // Reads the selection back from the core query, so the announcement carries what creation
        // stored there, with the reader's filter already resolved.
        if (DDS_TopicQuery_get_selection(topic_query, &stored->value) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_GET_FAILURE_s, "TopicQuery selection");
            return DDS_RETCODE_ERROR;
        }
        selection = &stored->value;
    }
    DDS_TopicQueryData data = DDS_TOPIC_QUERY_DATA_DEFAULT;
    // The short circuit keeps fillQueryData away from data that was not initialized. Both failures
    // share one branch, which finalizes the data and reports a general error.
    if (!DDS_TopicQueryData_initialize(&data) ||
        fillQueryData(&data, self, selection, topic_query->original_related_reader_guid, METHOD) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_INITIALIZE_FAILURE_s, "topic query data");
        DDS_TopicQueryData_finalize(&data);
        return DDS_RETCODE_ERROR;
    }
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    request->service_id = DDS_TOPIC_QUERY_SERVICE_REQUEST_ID;
    // The GUID identifies the request's instance. Withdrawal later builds its key from the same
    // service id and GUID, so these two fields have to match in both places.
    if (DDS_TopicQuery_get_guid(topic_query, &request->instance_id) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_GET_FAILURE_s, "TopicQuery guid");
        rc = DDS_RETCODE_ERROR;
    } else if (!DDS_TopicQueryHelper_topic_query_to_octet_seq(&data, &request->request_body)) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_INITIALIZE_FAILURE_s, "service request");
        rc = DDS_RETCODE_ERROR;
    }
    // The body was already serialized into the request, so the data can go on success and on
    // failure alike.
    DDS_TopicQueryData_finalize(&data);
    return rc;
}

// Builds the request, registers its instance and writes it. The enable hook passes a null
// selection, which makes the request carry the query's own.
DDS_ReturnCode_t DDS_DataReader_announce_topic_query(DDS_DataReader *self, DDS_TopicQueryImpl *topic_query,
                                                     const DDS_TopicQuerySelection *selection) {
    static const char *const METHOD = "DDS_DataReader_announce_topic_query";
    DDS_ServiceRequest request = DDS_SERVICE_REQUEST_DEFAULT;
    if (!DDS_ServiceRequest_initialize(&request)) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_INITIALIZE_FAILURE_s, "service request");
        return DDS_RETCODE_ERROR;
    }
    DDS_WriteParams_t params = DDS_WRITEPARAMS_DEFAULT;
    // Marks the written sample as related to this reader. It is the reader's own GUID, while the
    // original related reader GUID travels inside the request body.
    params.related_reader_guid = guidOf(self);
    DDS_ReturnCode_t rc =
        DDS_DataReader_initialize_service_request_for_topic_query(self, &request, topic_query, selection);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "service request");
        DDS_ServiceRequest_finalize(&request);
        return rc;
    }
    // A participant without the service-request writer leaves the query
    // enabled but unannounced.
    DDS_ServiceRequestDataWriter *writer = requestWriterOf(self);
    if (writer == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_GET_FAILURE_s, "service request writer");
        DDS_ServiceRequest_finalize(&request);
        return DDS_RETCODE_OK;
    }
    // The handle is placed in the write parameters so that the write addresses the instance just
    // registered, and it is kept for the withdrawal.
    params.handle = DDS_ServiceRequestDataWriter_register_instance(writer, &request);
    rc = DDS_ServiceRequestDataWriter_write_w_params(writer, &request, &params);
    if (rc == DDS_RETCODE_OK) {
        // Set after a successful write only. A nil handle tells DDS_DataReader_dispose_topic_query
        // that there is nothing to withdraw.
        topic_query->service_request_handle = params.handle;
    } else {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "service request write");
    }
    DDS_ServiceRequest_finalize(&request);
    return rc;
}

// Runs in two steps, dispose and then unregister, both on the handle saved at announcement. If the
// dispose fails, the unregistering is not tried.
DDS_ReturnCode_t DDS_DataReader_dispose_topic_query(DDS_DataReader *self, DDS_TopicQueryImpl *topic_query) {
    static const char *const METHOD = "DDS_DataReader_dispose_topic_query";
    // Covers a query that was not enabled, one whose participant had no service request writer,
    // and one whose write failed. Deletion then goes on without error.
    if (DDS_InstanceHandle_equals(&topic_query->service_request_handle, &DDS_HANDLE_NIL)) return DDS_RETCODE_OK;
    DDS_ServiceRequestDataWriter *writer = requestWriterOf(self);
    if (writer == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_GET_FAILURE_s, "service request writer");
        return DDS_RETCODE_ERROR;
    }
    // Only the two identifying fields are filled in, and the rest keeps its defaults. As the
    // sample is not initialized with allocated members, there is nothing to finalize on the
    // returns below.
    DDS_ServiceRequest key = DDS_SERVICE_REQUEST_DEFAULT;
    key.service_id = DDS_TOPIC_QUERY_SERVICE_REQUEST_ID;
    (void)DDS_TopicQuery_get_guid(topic_query, &key.instance_id);
    // Disposing tells the receivers of the request that the query is withdrawn. It comes before
    // the unregistering, which gives up the writer's hold on the instance.
    DDS_ReturnCode_t rc = DDS_ServiceRequestDataWriter_dispose(writer, &key, &topic_query->service_request_handle);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "cancel service request");
        return rc;
    }
    // The writer lets go of the withdrawn instance too: its history (which
    // purges unregistered instances) keeps nothing of a query that is gone.
    rc = DDS_ServiceRequestDataWriter_unregister_instance(writer, &key, &topic_query->service_request_handle);
    if (rc != DDS_RETCODE_OK) DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "release service request");
    return rc;
}

// Shared body of query creation. The caller has checked the pointers; ownership of the new record
// passes to the core once the core query exists, and the returned pointer stays valid until the
// query is deleted.
DDS_TopicQuery *DDS_DataReader_create_topic_queryI(DDS_DataReader *self, const DDS_TopicQuerySelection *selection,
                                                   const DDS_GUID_t *original_related_reader_guid,
                                                   const DDS_GUID_t *second_guid) {
    static const char *const METHOD = "DDS_DataReader_create_topic_queryI";
    qolv::ActivityScope scope;
    pushQueryActivity(scope, self, DDS_ACTIVITY_CREATE_e, "TOPIC QUERY");
    if (!DDS_TopicQueryHelper_topic_query_selection_is_consistentI(selection)) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "selection");
        return nullptr;
    }
    const DDS_GUID_t readerGuid = guidOf(self);
    // Lives until the function returns, because use may point into it during both the hashing and
    // the creation of the core query.
    LocalSelection resolved;
    const DDS_TopicQuerySelection *use = nullptr;
    if (!resolveSelection(self, selection, &resolved, &use, METHOD)) return nullptr;
    // The counter makes GUIDs differ for repeated queries with the same selection on one reader.
    // The atomic fetch_add returns the old value, so a stored 4 gives 5 here, and concurrent
    // creations get different numbers. A number is spent even when a later step fails.
    const DDS_UnsignedLongLong counter = self->topic_query_counter.fetch_add(1) + 1;
    DDS_GUID_t guid = DDS_GUID_UNKNOWN;
    // Hashes the resolved selection rather than the constant passed in, so the GUID reflects the
    // actual filter of the reader.
    if (DDS_TopicQueryHelper_compute_topic_query_guid(&guid, use, &readerGuid, second_guid, counter) !=
        DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_GET_FAILURE_s, "TopicQuery GUID");
        return nullptr;
    }
    auto *query = new (std::nothrow) DDS_TopicQueryImpl();
    if (query == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_CREATION_FAILURE_s, "TopicQuery");
        return nullptr;
    }
    DDS_Boolean coreCreated = DDS_BOOLEAN_FALSE;
    // From this call on, coreCreated decides who frees the record: true leaves it to the core's
    // finalize hook, false leaves it to this function.
    bool ok = DDS_TopicQuery_initialize(query, &coreCreated, self, &guid, original_related_reader_guid, use) ==
              DDS_RETCODE_OK;
    if (!ok) DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_INITIALIZE_FAILURE_s, "TopicQuery");
    // A query of a reader not yet enabled is enabled by the core with it.
    if (ok && DDS_Entity_is_enabled(reinterpret_cast<DDS_Entity *>(self)) &&
        DDS_TopicQuery_enable(query) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "enable TopicQuery");
        ok = false;
    }
    // For a reader not yet enabled this returns a query that has not been announced; its service
    // request handle is still nil.
    if (ok) return query;
    // Once the core holds the query, its finalize hook frees the record.
    (void)DDS_TopicQuery_finalize(query);
    // Without a core query the call above had no hook to run, so the record is still here to be
    // deleted. With one, a delete here would free the record a second time.
    if (!coreCreated) delete query;
    return nullptr;
}

// The application's entry to creation: it checks the arguments and the channel, then hands over to
// the shared body.
DDS_TopicQuery *DDS_DataReader_create_topic_query(DDS_DataReader *self, const DDS_TopicQuerySelection *selection) {
    static const char *const METHOD = "DDS_DataReader_create_topic_query";
    if (badParameter(self, "self", METHOD) || badParameter(selection, "selection", METHOD)) return nullptr;
    // Checked before anything is made, because queries are announced over this channel. A
    // participant with the channel disabled by QoS gets a logged refusal instead of a query that
    // reaches no one.
    if (!DDS_DomainParticipant_is_service_request_channel_enabledI(participantOf(self))) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_CREATE_FAILURE_s,
                         "topic query because the service request channel is disabled by the "
                         "discovery_config.enabled_builtin_channels QoS policy.");
        return nullptr;
    }
    const DDS_GUID_t readerGuid = guidOf(self);
    // For an ordinary query the reader is its own original, so its GUID serves both as the
    // original related reader and as the second GUID of the hash, which then contains it twice.
    return DDS_DataReader_create_topic_queryI(self, selection, &readerGuid, &readerGuid);
}

DDS_ReturnCode_t DDS_DataReader_delete_topic_query(DDS_DataReader *self, DDS_TopicQuery *topic_query) {
    static const char *const METHOD = "DDS_DataReader_delete_topic_query";
    if (badParameter(self, "self", METHOD) || badParameter(topic_query, "topic_query", METHOD)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope scope;
    pushQueryActivity(scope, self, DDS_ACTIVITY_DELETE_e, "TOPIC QUERY");
    // The owner is checked first because the deletion works on the reader stored in the record;
    // without this check a call on one reader could delete another reader's query.
    if (topic_query->datareader != self) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_s, "DataReader is not owner of the specified TopicQuery");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    // On success the finalize hook has already freed the record, so topic_query must not be read
    // after this line.
    const DDS_ReturnCode_t rc = DDS_TopicQuery_finalize(topic_query);
    if (rc != DDS_RETCODE_OK) DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_DESTRUCTION_FAILURE_s, "TopicQuery");
    return rc;
}

DDS_TopicQuery *DDS_DataReader_lookup_topic_query(DDS_DataReader *self, const DDS_GUID_t *guid) {
    static const char *const METHOD = "DDS_DataReader_lookup_topic_query";
    if (badParameter(self, "self", METHOD) || badParameter(guid, "self", METHOD)) return nullptr;
    qolv::ActivityScope scope;
    pushQueryActivity(scope, self, DDS_ACTIVITY_LOOKUP_TQ);
    REDAWorker *worker = DDS_DataReader_get_workerI(self);
    // Asks the participant whether the calling worker may enter the reader's exclusive area at
    // this point, before the core is searched.
    if (!DDS_DomainParticipant_is_operation_legalI(self->as_entity.participant, self->as_entity.exclusive_area,
                                                   DDS_BOOLEAN_FALSE, nullptr, worker)) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_ILLEGAL_OPERATION);
        return nullptr;
    }
    PRESOctetGuid octets{};
    DDS_GUID_copy_to_pres_octet_guid(guid, &octets);
    PRESTopicQuery *q = PRESPsReader_lookupTopicQueryByGuid(self->presentation_reader, &octets, worker);
    // No match gives null without a log entry, so a caller cannot tell it from the failures above
    // by the result alone.
    return q != nullptr ? static_cast<DDS_TopicQuery *>(PRESTopicQuery_getUserObject(q)) : nullptr;
}

// Lists the reader's queries by walking the core's chain. It takes no lock itself;
// DDS_DataReader_get_all_topic_queries holds the reader's entity lock around it.
DDS_ReturnCode_t DDS_TopicQuery_getAllTopicQueriesI(DDS_TopicQuerySeq *topic_queries, DDS_DataReader *reader) {
    static const char *const METHOD = "DDS_TopicQuery_getAllTopicQueriesI";
    REDAWorker *worker = workerFor(reader, METHOD);
    if (worker == nullptr) return DDS_RETCODE_ERROR;
    PRESPsReader *core = reader->presentation_reader;
    // Ownership decides whether the sequence may grow: one that owns its memory is enlarged below,
    // while lent memory keeps the size its lender gave it.
    const bool owns = DDS_TopicQuerySeq_has_ownership(topic_queries) != DDS_BOOLEAN_FALSE;
    DDS_Long capacity = DDS_TopicQuerySeq_get_maximum(topic_queries);
    const DDS_Long count = PRESPsReader_getTopicQueryCount(core, worker);
    // Grows once up front instead of on every stored query. An owned sequence with maximum 2 and 5
    // queries goes to 5; one with maximum 8 is left as it is.
    if (owns && capacity < count) {
        if (!DDS_TopicQuerySeq_set_maximum(topic_queries, count)) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_SET_FAILURE_s, "sequence maximum");
            return DDS_RETCODE_ERROR;
        }
        capacity = count;
    }
    // Drops earlier contents while keeping the capacity, so store fills from index 0 and a reader
    // without queries yields an empty sequence with OK.
    if (!DDS_TopicQuerySeq_set_length(topic_queries, 0)) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_SET_FAILURE_s, "length");
        return DDS_RETCODE_ERROR;
    }
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    for (PRESTopicQuery *q = PRESPsReader_getFirstTopicQuery(core, worker); q != nullptr;
         q = PRESPsReader_getNextTopicQuery(core, q, worker)) {
        // Stops at the first query that cannot be stored. Those stored before it stay in the
        // sequence, and rc tells the caller that the list is incomplete.
        if (!store(topic_queries, capacity, owns, q, METHOD, &rc)) break;
    }
    return rc;
}

DDS_ReturnCode_t DDS_DataReader_get_all_topic_queries(DDS_DataReader *self, DDS_TopicQuerySeq *topic_queries) {
    static const char *const METHOD = "DDS_DataReader_get_all_topic_queries";
    if (badParameter(self, "self", METHOD) || badParameter(topic_queries, "topic_queries", METHOD)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope scope;
    pushQueryActivity(scope, self, DDS_ACTIVITY_GET_ALL_TQ);
    auto *entity = reinterpret_cast<DDS_Entity *>(self);
    // The lock spans both the counting and the walk. From here on there is a single way out, so
    // that the unlock below is reached whatever the listing returns.
    if (DDS_Entity_lock(entity) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_LOCK_ENTITY_FAILURE);
        return DDS_RETCODE_ERROR;
    }
    const DDS_ReturnCode_t rc = DDS_TopicQuery_getAllTopicQueriesI(topic_queries, self);
    // Running out of resources is returned to the caller without a further entry from this
    // function; other failures are logged.
    if (rc != DDS_RETCODE_OK && rc != DDS_RETCODE_OUT_OF_RESOURCES) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_GET_FAILURE_s, "get all topic queries");
    }
    // A failed unlock is logged but does not replace the result of the listing.
    if (DDS_Entity_unlock(entity) != DDS_RETCODE_OK) DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_UNLOCK_ENTITY_FAILURE);
    return rc;
}

DDS_ReturnCode_t DDS_TopicQuery_get_guid(const DDS_TopicQuery *self, DDS_GUID_t *guid) {
    static const char *const METHOD = "DDS_TopicQuery_get_guid";
    if (badParameter(self, "self", METHOD) || badParameter(guid, "guid", METHOD)) return DDS_RETCODE_BAD_PARAMETER;
    PRESOctetGuid octets{};
    // The GUID is read from the core object because the record has no copy of it, so the query's
    // core object must exist.
    PRESTopicQuery_getGuid(self->presentation_topic_query, &octets);
    DDS_GUID_copy_from_pres_octet_guid(guid, &octets);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_TopicQuery_get_selection(const DDS_TopicQuery *self, DDS_TopicQuerySelection *selection) {
    static const char *const METHOD = "DDS_TopicQuery_get_selection";
    if (badParameter(self, "self", METHOD) || badParameter(selection, "selection", METHOD)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Converts the core's selection into the caller's record, which the caller initializes
    // beforehand and finalizes after use.
    const DDS_ReturnCode_t rc =
        DDS_TopicQuerySelection_from_pres(selection, PRESTopicQuery_getSelection(self->presentation_topic_query));
    // A failed conversion may leave the record partly filled, so its contents are released here
    // and must not be used by the caller.
    if (rc != DDS_RETCODE_OK) DDS_TopicQuerySelection_finalize(selection);
    return rc;
}

DDS_DataReader *DDS_TopicQuery_get_datareader(const DDS_TopicQuery *self) {
    if (badParameter(self, "topic query", "DDS_TopicQuery_get_datareader")) return nullptr;
    // The reader that created the query, as stored at initialization; it is also the one that
    // deletion requires.
    return self->datareader;
}

void DDS_TopicQuery_set_user_object(DDS_TopicQuery *self, void *user_object) {
    // The pointer is kept as given and not freed with the record. At deletion it is handed to the
    // finalize callback, which gives the application a place to release what it points to. A null
    // query is ignored without a log entry.
    if (self != nullptr) self->user_object = user_object;
}

void *DDS_TopicQuery_get_user_object(const DDS_TopicQuery *self) {
    // Null can mean either a null query or that no object was set, since neither case is logged.
    return self != nullptr ? self->user_object : nullptr;
}

// Called by the core when the query becomes enabled, directly or together with its reader. It
// returns 1 for success and 0 for failure, unlike the DDS return codes, where OK is not a true
// value. A missing request writer still counts as success, since the announcement returns OK then.
int DDS_DataReader_enable_topic_queryI(void *, void *topic_query, REDAWorker *) {
    auto *query = static_cast<DDS_TopicQueryImpl *>(topic_query);
    if (DDS_DataReader_announce_topic_query(query->datareader, query, nullptr) == DDS_RETCODE_OK) return 1;
    DDSLog_exception(SUBMODULE, "DDS_DataReader_enable_topic_queryI", ZUV_LOG_ANY_FAILURE_s, "announce TopicQuery");
    return 0;
}

// Withdraws the query, then hands it to the application's callback and
// frees it, whether the withdrawal succeeded or not: the core lets go of
// its object after this call, so nothing could free the record later.
void DDS_DataReader_finalize_topic_query(void *finalize_listener, void *topic_query, PRESPsReader *,
                                         REDAWorker *worker) {
    auto *query = static_cast<DDS_TopicQueryImpl *>(topic_query);
    if (query == nullptr) return;
    // Comes first because the withdrawal reads the GUID through the record's core pointer and
    // needs the saved handle; a failure is logged and the cleanup goes on.
    if (DDS_DataReader_dispose_topic_query(query->datareader, query) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, "DDS_DataReader_finalize_topic_query", ZUV_LOG_ANY_FAILURE_s, "dispose TopicQuery");
    }
    const auto *listener = static_cast<const DDS_EntityFinalizeListener *>(finalize_listener);
    // The listener is optional, and so is its topic query callback; without either the record is
    // simply freed.
    if (listener != nullptr && listener->topic_query.callback != nullptr) {
        // The callback receives the listener's data and the query's user object, not the query
        // itself. It runs after the withdrawal and before the record is freed.
        listener->topic_query.callback(listener->topic_query.data, query->user_object, worker);
    }
    delete query;
}

}  // extern "C"
