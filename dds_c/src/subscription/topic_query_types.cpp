// What a topic query is on the wire: the selection kind, the selection
// and the query data as generated types (mutable, so peers that add
// members still decode them), the selection in the core's form, the
// query data as a service request's body, and the conversion of a
// received request into the core's request record.
#include <cstddef>
#include <cstring>
#include <string>

#include "dds_c/dds_c_sequence_util.h"
#include "dds_c/dds_c_sample_info.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_topic_query.h"
#include "infrastructure/infrastructure_type_infos.h"
#include "infrastructure/type_plugin_pattern.h"
#include "qolvcore/pres_topic_query.h"
#include "runtime/log_private.h"
#include "subscription/topic_query_impl.h"

using qolv::gen::Member;

#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

extern "C" {
// The struct infos further down repeat these names as literals, so a rename has to touch both
// places or the type goes by two names.
const char *DDS_TopicQuerySelectionTYPENAME = "DDS::TopicQuerySelection";
const char *DDS_TopicQueryDataTYPENAME = "DDS::TopicQueryData";

// The expression is true for each sample. The const_cast merely satisfies the field's type: the
// text is a literal, so it must not be written to or freed, and a plain struct copy shares that
// pointer.
const DDS_TopicQuerySelection DDS_TOPIC_QUERY_SELECTION_SELECT_ALL = {
    nullptr, const_cast<char *>("1 = 1"), DDS_SEQUENCE_INITIALIZER, DDS_TOPIC_QUERY_SELECTION_KIND_HISTORY_SNAPSHOT};
// Differs from the select-all constant just in its null expression.
// DDS_TopicQueryBuiltinChannelPlugin_transformSampleToPres refuses a null expression, so a
// received request may not carry this form.
const DDS_TopicQuerySelection DDS_TOPIC_QUERY_SELECTION_USE_READER_CONTENT_FILTER = {
    nullptr, nullptr, DDS_SEQUENCE_INITIALIZER, DDS_TOPIC_QUERY_SELECTION_KIND_HISTORY_SNAPSHOT};
// LocalData starts from this value. Put through the epoch formula at the end of the transform, the
// pair {-1, 0xffffffff} gives 0xffffffffffffffff, the largest 64-bit value, while {0, 5} would
// give 5.
const DDS_TopicQueryData DDS_TOPIC_QUERY_DATA_DEFAULT = {
    {nullptr, nullptr, DDS_SEQUENCE_INITIALIZER, DDS_TOPIC_QUERY_SELECTION_KIND_HISTORY_SNAPSHOT},
    {-1, 0xffffffffu},
    nullptr,
    DDS_GUID_INITIALIZER};
}

namespace {

const qolv::gen::SeqOps kStringSeqOps = QOLV_GEN_SEQ_OPS(DDS_StringSeq, false);

const Member kKindEnumerators[] = {
    QOLV_GEN_ENUMERATOR(HISTORY_SNAPSHOT, DDS_TOPIC_QUERY_SELECTION_KIND_HISTORY_SNAPSHOT),
    QOLV_GEN_ENUMERATOR(CONTINUOUS, DDS_TOPIC_QUERY_SELECTION_KIND_CONTINUOUS)};
QOLV_GEN_ENUM_INFO(DDS_TopicQuerySelectionKind, "DDS::TopicQuerySelectionKind", kKindEnumerators);

// The class name is the optional member: its null is a state of its own, which sameText and
// DDS_TopicQuerySelection_from_pres keep apart from an empty string. The table refers to
// kStringSeqOps and the enum info, so it stays below both.
const Member kSelection[] = {QOLV_GEN_OPTIONAL_STRING(DDS_TopicQuerySelection, filter_class_name),
                             QOLV_GEN_MEMBER(DDS_TopicQuerySelection, filter_expression, String),
                             QOLV_GEN_STRING_SEQUENCE(DDS_TopicQuerySelection, filter_parameters, kStringSeqOps),
                             QOLV_GEN_NESTED(DDS_TopicQuerySelection, kind, DDS_TopicQuerySelectionKind_info)};
QOLV_GEN_STRUCT_INFO(DDS_TopicQuerySelection, "DDS::TopicQuerySelection", Mutable, kSelection);

// Refers to the selection's info and so has to follow it. The entries run in the same order as the
// initializer of DDS_TOPIC_QUERY_DATA_DEFAULT.
const Member kData[] = {
    QOLV_GEN_NESTED(DDS_TopicQueryData, topic_query_selection, DDS_TopicQuerySelection_info),
    QOLV_GEN_NESTED(DDS_TopicQueryData, sync_sequence_number, qolv::gen::infra::sequenceNumberInfo()),
    QOLV_GEN_MEMBER(DDS_TopicQueryData, topic_name, String),
    QOLV_GEN_NESTED(DDS_TopicQueryData, original_related_reader_guid, qolv::gen::infra::guidInfo())};
QOLV_GEN_STRUCT_INFO(DDS_TopicQueryData, "DDS::TopicQueryData", Mutable, kData);

// Once one side is null, the pointers match just when both are null. Null and "" therefore count
// as different, and strcmp is not reached with a null.
bool sameText(const char *a, const char *b) {
    if (a == nullptr || b == nullptr) return a == b;
    return std::strcmp(a, b) == 0;
}

// Compares text position by position, so {"1", "2"} and {"2", "1"} differ, and so do "5" and
// "5.0".
bool sameParameters(const DDS_StringSeq &a, const DDS_StringSeq &b) {
    const DDS_Long n = DDS_StringSeq_get_length(&a);
    // Has to come before the loop, which indexes both sequences by the length of the first.
    if (n != DDS_StringSeq_get_length(&b)) return false;
    for (DDS_Long i = 0; i < n; ++i) {
        if (!sameText(*DDS_StringSeq_get_reference(&a, i), *DDS_StringSeq_get_reference(&b, i))) return false;
    }
    return true;
}

// Query data on the stack, finalized on every path.
struct LocalData {
    // Declared ahead of ready because members are initialized in declaration order, and the
    // initializer of ready works on value.
    DDS_TopicQueryData value = DDS_TOPIC_QUERY_DATA_DEFAULT;
    // False when initialization failed. The destructor then leaves value alone, and a user must
    // test this before working with value.
    bool ready = DDS_TopicQueryData_initialize(&value) != DDS_BOOLEAN_FALSE;
    LocalData() = default;
    // A copy would share the strings and finalize them a second time.
    LocalData(const LocalData &) = delete;
    LocalData &operator=(const LocalData &) = delete;
    ~LocalData() {
        if (ready) DDS_TopicQueryData_finalize(&value);
    }
};

}  // namespace

// The structs take a type expansion and a CDR expansion, driven by the infos above. The equals
// functions and the core conversions below are written by hand, so a new member has to be added
// there as well.
QOLV_GEN_DEFINE_ENUM(DDS_TopicQuerySelectionKind, DDS_TopicQuerySelectionKind_info)
QOLV_GEN_DEFINE_TYPE(DDS_TopicQuerySelection, DDS_TopicQuerySelection_info)
QOLV_GEN_DEFINE_CDR(DDS_TopicQuerySelection, DDS_TopicQuerySelection_info)
QOLV_GEN_DEFINE_TYPE(DDS_TopicQueryData, DDS_TopicQueryData_info)
QOLV_GEN_DEFINE_CDR(DDS_TopicQueryData, DDS_TopicQueryData_info)

extern "C" {

// Two null pointers are equal, one null is not. The expression is compared as text, not by
// meaning: "x>1" and "x > 1" are different selections.
DDS_Boolean DDS_TopicQuerySelection_equals(const DDS_TopicQuerySelection *left, const DDS_TopicQuerySelection *right) {
    if (left == nullptr || right == nullptr) return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return sameText(left->filter_class_name, right->filter_class_name) &&
                   sameText(left->filter_expression, right->filter_expression) &&
                   sameParameters(left->filter_parameters, right->filter_parameters) && left->kind == right->kind
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

// The fixed-size fields come first and the chain stops at the first difference, so the strings are
// compared just for data that agrees on GUID and sequence number. Null pointers are treated as in
// the selection's comparison.
DDS_Boolean DDS_TopicQueryData_equals(const DDS_TopicQueryData *left, const DDS_TopicQueryData *right) {
    if (left == nullptr || right == nullptr) return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return DDS_GUID_equals(&left->original_related_reader_guid, &right->original_related_reader_guid) &&
                   left->sync_sequence_number.high == right->sync_sequence_number.high &&
                   left->sync_sequence_number.low == right->sync_sequence_number.low &&
                   sameText(left->topic_name, right->topic_name) &&
                   DDS_TopicQuerySelection_equals(&left->topic_query_selection, &right->topic_query_selection)
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

// Flattens the parameter sequence into one text with embedded NULs, then hands it to the core
// record with the other fields. DDS_TopicQuerySelection_from_pres is the way back.
DDS_Boolean DDS_TopicQuerySelection_to_pres(const DDS_TopicQuerySelection *self, PRESTopicQuerySelection *pres) {
    static const char *const METHOD = "DDS_TopicQuerySelection_to_pres";
    if (self == nullptr || pres == nullptr) return DDS_BOOLEAN_FALSE;
    // Each parameter and its NUL, a closing NUL and a last zero octet.
    std::string text;
    const DDS_Long n = DDS_StringSeq_get_length(&self->filter_parameters);
    // Growing the string can throw, and an exception must not leave a function with C linkage.
    try {
        for (DDS_Long i = 0; i < n; ++i) {
            const char *parameter = *DDS_StringSeq_get_reference(&self->filter_parameters, i);
            // The packed text has no form for a null. Skipping it would move the later parameters
            // to other positions, so the whole conversion is refused.
            if (parameter == nullptr) {
                DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s,
                                 "convert filter parameters to a formatted string");
                return DDS_BOOLEAN_FALSE;
            }
            text.append(parameter).push_back('\0');
        }
        // {"5", "'RED'"} becomes 2 + 6 octets of strings plus these 2, 10 in all. An empty
        // sequence adds nothing and gives a text of size 0, which keeps it apart from one empty
        // parameter, 1 + 2 = 3 octets.
        if (n > 0) text.append(2, '\0');
    } catch (...) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "convert filter parameters to a formatted string");
        return DDS_BOOLEAN_FALSE;
    }
    // The size goes along because the text holds NULs, where a string length would stop at the
    // first. The text dies with this call, so the core record must not be left pointing into it.
    if (!PRESTopicQuerySelection_assign(pres, self->filter_class_name, self->filter_expression, text.data(),
                                        uint32_t(text.size()), DDS_Long(self->kind))) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "copy filter expression");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Overwrites an initialized selection field by field. A failure part way leaves the fields already
// copied in their new state, so the caller should not use the selection after an error.
DDS_ReturnCode_t DDS_TopicQuerySelection_from_pres(DDS_TopicQuerySelection *self, const PRESTopicQuerySelection *pres) {
    static const char *const METHOD = "DDS_TopicQuerySelection_from_pres";
    if (self == nullptr || pres == nullptr) return DDS_RETCODE_BAD_PARAMETER;
    // Replaces one string field. A null source frees the old string and stores null instead of "",
    // so an absent class name stays absent.
    const auto copyOf = [&](char **to, const char *from) {
        if (from == nullptr) {
            DDS_String_free(*to);
            *to = nullptr;
            return true;
        }
        if (DDS_String_replace(to, from) != nullptr) return true;
        DDSLog_exception(SUBMODULE, METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRING_d, int(std::strlen(from)));
        return false;
    };
    if (!copyOf(&self->filter_class_name, pres->filterClassName) ||
        !copyOf(&self->filter_expression, pres->filterExpression)) {
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    // Split by the text's count: an empty parameter is one too.
    if (!DDS_StringSeq_set_length(&self->filter_parameters, 0) ||
        !PRESTopicQueryParameterText_split(
            &pres->parameters,
            [](void *seq, const char *parameter) -> int {
                // The lambda captures nothing, which lets it pass as a plain callback, so the
                // target sequence arrives through the void pointer. A 0 reports that the element
                // could not be added.
                return DDS_StringSeq_addElement(static_cast<DDS_StringSeq *>(seq), parameter) ? 1 : 0;
            },
            &self->filter_parameters)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "TopicQuery selection filter parameters");
        return DDS_RETCODE_ERROR;
    }
    // Set last, so after a failed copy the old kind is still in place.
    self->kind = static_cast<DDS_TopicQuerySelectionKind>(pres->kind);
    return DDS_RETCODE_OK;
}

// Serializes in two passes: one with a null buffer to learn the size, one into the sequence's own
// memory. The result is the form that DDS_TopicQueryHelper_topic_query_from_octet_seq reads.
DDS_Boolean DDS_TopicQueryHelper_topic_query_to_octet_seq(const DDS_TopicQueryData *data, DDS_OctetSeq *octets) {
    static const char *const METHOD = "DDS_TopicQueryHelper_topic_query_to_octet_seq";
    DDS_UnsignedLong length = 0;
    if (data == nullptr || octets == nullptr ||
        !DDS_TopicQueryDataPlugin_serialize_to_cdr_buffer(nullptr, &length, data)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "get serialized length of the topic query");
        return DDS_BOOLEAN_FALSE;
    }
    // Length and maximum are both raised before the buffer pointer is fetched, since growing a
    // sequence may move its memory.
    if (!DDS_OctetSeq_ensure_length(octets, DDS_Long(length), DDS_Long(length))) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "ensure length for OctetSeq for TopicQueryData");
        return DDS_BOOLEAN_FALSE;
    }
    char *buffer = reinterpret_cast<char *>(DDS_OctetSeq_get_contiguous_bufferI(octets));
    // This time length goes in as the room available, and the sequence is then set to the value it
    // holds after the call.
    if (buffer == nullptr || !DDS_TopicQueryDataPlugin_serialize_to_cdr_buffer(buffer, &length, data) ||
        !DDS_OctetSeq_set_length(octets, DDS_Long(length))) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "serialize the topic query");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// An absent or empty sequence is refused before the decoder runs, as the checks stop at the first
// that fails.
DDS_Boolean DDS_TopicQueryHelper_topic_query_from_octet_seq(DDS_TopicQueryData *data, const DDS_OctetSeq *octets) {
    const char *buffer =
        octets != nullptr ? reinterpret_cast<const char *>(DDS_OctetSeq_get_contiguous_bufferI(octets)) : nullptr;
    const DDS_Long length = octets != nullptr ? DDS_OctetSeq_get_length(octets) : 0;
    // The interpreter checks every length and count against the octets.
    if (data == nullptr || buffer == nullptr || length <= 0 ||
        !DDS_TopicQueryDataPlugin_deserialize_from_cdr_buffer(data, buffer, DDS_UnsignedLong(length))) {
        DDSLog_exception(SUBMODULE, "DDS_TopicQueryHelper_topic_query_from_octet_seq", ZUV_LOG_ANY_FAILURE_s,
                         "deserialize TopicQuery from cdr buffer");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_TopicQueryHelper_topic_query_data_from_service_request(DDS_TopicQueryData *data,
                                                                       const DDS_ServiceRequest *request) {
    static const char *const METHOD = "DDS_TopicQueryHelper_topic_query_data_from_service_request";
    // The body's layout depends on the service, so the id is checked before a single octet is
    // decoded.
    if (request == nullptr || request->service_id != DDS_TOPIC_QUERY_SERVICE_REQUEST_ID) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_s,
                         "invalid service request sample. Service ID does not correspond with topic query");
        return DDS_BOOLEAN_FALSE;
    }
    if (!DDS_TopicQueryHelper_topic_query_from_octet_seq(data, &request->request_body)) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_GET_FAILURE_s, "topic query data from service request's body");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Turns a sample of the request channel into the core's record. The identity fields are filled for
// both outcomes, a withdrawal and a query, and the selection and topic name for a query alone. The
// record is reset without releasing what it held, so a used one must first go through
// DDS_TopicQueryBuiltinChannelPlugin_returnPresSampleLoan.
DDS_Boolean DDS_TopicQueryBuiltinChannelPlugin_transformSampleToPres(const void *sample_info,
                                                                     PRESTopicQueryRequest *request,
                                                                     const DDS_ServiceRequest *sample) {
    static const char *const METHOD = "DDS_TopicQueryBuiltinChannelPlugin_transformSampleToPres";
    const auto *info = static_cast<const DDS_SampleInfo *>(sample_info);
    if (info == nullptr || request == nullptr || sample == nullptr) return DDS_BOOLEAN_FALSE;
    *request = PRESTopicQueryRequest{};
    DDS_GUID_copy_to_pres_octet_guid(&sample->instance_id, &request->topicQueryGuid);
    DDS_GUID_copy_to_pres_octet_guid(&info->related_reader_guid, &request->readerGuid);
    // The handle is copied as raw bytes, so a size change on either side has to stop the build.
    static_assert(sizeof(request->instanceHandle) == sizeof(info->instance_handle));
    std::memcpy(&request->instanceHandle, &info->instance_handle, sizeof(request->instanceHandle));
    DDS_GUID_t sender = DDS_GUID_UNKNOWN;
    DDS_GUID_from_instance_handle(&sender, &info->publication_handle);
    DDS_GUID_copy_to_pres_guid(&sender, &request->sender);
    // Without valid data there is no body to decode. The call still succeeds, so the core gets the
    // withdrawal along with the GUID of the query it concerns.
    if (!info->valid_data) {
        request->epoch = PRES_TOPIC_QUERY_EPOCH_WITHDRAWN;
        return DDS_BOOLEAN_TRUE;
    }
    LocalData data;
    if (!data.ready || !DDS_TopicQueryHelper_topic_query_data_from_service_request(&data.value, sample)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "retrieve topic query data from service request");
        return DDS_BOOLEAN_FALSE;
    }
    // Tested here because DDS_TopicQuerySelection_to_pres would pass a null expression on to the
    // core record.
    if (data.value.topic_query_selection.filter_expression == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "filter_expression cannot be NULL");
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "inconsistent topic query");
        return DDS_BOOLEAN_FALSE;
    }
    if (!DDS_TopicQuerySelection_to_pres(&data.value.topic_query_selection, &request->selection)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "copy to pres");
        return DDS_BOOLEAN_FALSE;
    }
    // From here the record owns a heap copy, and a null topic name turns into an empty string.
    request->topicName = DDS_String_dup(data.value.topic_name != nullptr ? data.value.topic_name : "");
    // The selection is already filled at this point and has to be given up, as the caller gets a
    // failure and no finished record.
    if (request->topicName == nullptr) {
        PRESTopicQuerySelection_finalize(&request->selection);
        return DDS_BOOLEAN_FALSE;
    }
    // High word above low word: {1, 2} gives 4294967298. The low half is unsigned, so it cannot
    // spill sign bits into the upper half.
    request->epoch = (uint64_t(uint32_t(data.value.sync_sequence_number.high)) << 32) |
                     uint64_t(data.value.sync_sequence_number.low);
    return DDS_BOOLEAN_TRUE;
}

// Releases what the transform allocated, the selection and the topic name; the other fields are
// plain values. Clearing the name keeps a repeated call from freeing it twice.
DDS_Boolean DDS_TopicQueryBuiltinChannelPlugin_returnPresSampleLoan(void *, PRESTopicQueryRequest *request) {
    if (request != nullptr) {
        PRESTopicQuerySelection_finalize(&request->selection);
        DDS_String_free(request->topicName);
        request->topicName = nullptr;
    }
    return DDS_BOOLEAN_TRUE;
}

}  // extern "C"
