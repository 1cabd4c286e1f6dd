// The SQL filter compiler reads expressions and parameters that peers send
// (filtered topics of remote readers, topic queries) and that applications
// take from their users: every text either compiles or is refused, and a
// compiled filter evaluates a sample without reading outside it.
//
// Input: the expression on the first line, then one parameter a line (at
// most ten), all cut at the first zero octet.  The type:
//   enum Color { GREEN, RED };
//   struct Row { long x; unsigned long u; long long ll; unsigned long long ull;
//                double d; string<16> s; boolean b; Color e; octet g[4]; long arr[3]; };
// The first input also goes the whole road of a filtered topic once:
// participant (shared memory only), topic, filtered topic, and their
// deletion.
#include <cstdint>
#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "sample_checks.h"

namespace {

struct Row {
    int32_t x;
    uint32_t u;
    int64_t ll;
    uint64_t ull;
    double d;
    const char *s;
    uint8_t b;
    int32_t e;
    uint8_t g[4];
    int32_t arr[3];
};

// The type codes of Row and of its members, made once and kept for the
// process.
struct RowTypes {
    DDS_TypeCode *color = nullptr;
    DDS_TypeCode *text = nullptr;
    DDS_TypeCode *octets = nullptr;
    DDS_TypeCode *longs = nullptr;
    DDS_TypeCode *row = nullptr;

    RowTypes() {
        DDS_TypeCodeFactory *f = DDS_TypeCodeFactory_get_instance();
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        DDS_EnumMember colors[] = {{const_cast<char *>("GREEN"), 0}, {const_cast<char *>("RED"), 1}};
        color = DDS_TypeCodeFactory_create_enum_tc_arrayI(f, "Color", DDS_EXTENSIBILITY_EXTENSIBLE, colors, 2, &ex);
        text = DDS_TypeCodeFactory_create_string_tc(f, 16, &ex);
        DDS_UnsignedLong four = 4, three = 3;
        octets = DDS_TypeCodeFactory_create_array_tc_arrayI(f, &four, 1, &DDS_g_tc_octet, &ex);
        longs = DDS_TypeCodeFactory_create_array_tc_arrayI(f, &three, 1, &DDS_g_tc_long, &ex);
        struct Named {
            const char *name;
            const DDS_TypeCode *type;
        };
        const Named named[] = {{"x", &DDS_g_tc_long},
                               {"u", &DDS_g_tc_ulong},
                               {"ll", &DDS_g_tc_longlong},
                               {"ull", &DDS_g_tc_ulonglong},
                               {"d", &DDS_g_tc_double},
                               {"s", text},
                               {"b", &DDS_g_tc_boolean},
                               {"e", color},
                               {"g", octets},
                               {"arr", longs}};
        std::vector<DDS_StructMember> members;
        for (const Named &n : named) {
            members.push_back(DDS_StructMember{const_cast<char *>(n.name), n.type, DDS_BOOLEAN_FALSE,
                                               DDS_TYPECODE_NOT_BITFIELD, DDS_BOOLEAN_FALSE,
                                               DDS_TYPECODE_MEMBER_ID_INVALID, DDS_BOOLEAN_FALSE});
        }
        row = DDS_TypeCodeFactory_create_struct_tc_arrayI(f, "Row", DDS_EXTENSIBILITY_EXTENSIBLE, members.data(),
                                                          members.size(), &ex);
        QOLV_FUZZ_CHECK(row != nullptr && ex == DDS_EXCEPTION_CODE_OK);
    }
};

const DDS_TypeCode *rowType() {
    static const RowTypes types;
    return types.row;
}

// Splits the text into the expression and its parameters.
std::vector<std::string> linesOf(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> lines;
    size_t at = 0;
    while (lines.size() < 11) {
        size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

void compileAndEvaluate(const std::vector<std::string> &lines) {
    std::vector<char *> texts;
    for (size_t i = 1; i < lines.size(); ++i) texts.push_back(const_cast<char *>(lines[i].c_str()));
    DDS_StringSeq parameters = DDS_SEQUENCE_INITIALIZER;
    if (!texts.empty()) {
        QOLV_FUZZ_CHECK(
            DDS_StringSeq_loan_contiguous(&parameters, texts.data(), DDS_Long(texts.size()), DDS_Long(texts.size())));
    }
    void *compiled = nullptr;
    DDS_ReturnCode_t rc =
        DDS_SqlFilter_compile(nullptr, &compiled, lines[0].c_str(), &parameters, rowType(), nullptr, nullptr);
    if (!texts.empty()) DDS_StringSeq_unloan(&parameters);
    if (rc != DDS_RETCODE_OK) return;
    QOLV_FUZZ_CHECK(compiled != nullptr);
    const Row rows[] = {{0, 0, 0, 0, 0.0, "", 0, 0, {0, 0, 0, 0}, {0, 0, 0}},
                        {-1, UINT32_MAX, INT64_MIN, UINT64_MAX, -1.5, "abc", 1, 1, {1, 2, 3, 4}, {7, 8, 9}}};
    for (const Row &row : rows) (void)DDS_SqlFilter_evaluate(nullptr, compiled, &row, &DDS_FILTERSAMPLEINFO_DEFAULT);
    DDS_SqlFilter_finalize(nullptr, compiled);
}

// A participant that talks over shared memory alone, a topic and a
// filtered topic on it, all deleted again: the road every filter of an
// application goes, finalizers included.
void filteredTopicRoad() {
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    DDS_DomainParticipantQos qos;
    DDS_DomainParticipantQos_initialize(&qos);
    DDS_DomainParticipantFactory_get_default_participant_qos(factory, &qos);
    qos.transport_builtin.mask = DDS_TRANSPORTBUILTIN_SHMEM;
    DDS_StringSeq_set_length(&qos.discovery.initial_peers, 0);
    DDS_StringSeq_set_length(&qos.discovery.multicast_receive_addresses, 0);
    DDS_StringSeq_addElement(&qos.discovery.initial_peers, "builtin.intra://");
    DDS_DomainParticipant *participant =
        DDS_DomainParticipantFactory_create_participant(factory, 46, &qos, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DomainParticipantQos_finalize(&qos);
    QOLV_FUZZ_CHECK(participant != nullptr);
    QOLV_FUZZ_CHECK(DDS_KeyedStringTypeSupport_register_type(participant, DDS_KeyedStringTYPENAME) == DDS_RETCODE_OK);
    DDS_Topic *topic = DDS_DomainParticipant_create_topic(participant, "Rows", DDS_KeyedStringTYPENAME,
                                                          &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    QOLV_FUZZ_CHECK(topic != nullptr);
    DDS_StringSeq parameters = DDS_SEQUENCE_INITIALIZER;
    DDS_ContentFilteredTopic *filtered = DDS_DomainParticipant_create_contentfilteredtopic(
        participant, "SomeRows", topic, "value MATCH 'a*' AND @py >= 0", &parameters);
    QOLV_FUZZ_CHECK(filtered != nullptr);
    QOLV_FUZZ_CHECK(DDS_DomainParticipant_delete_contentfilteredtopic(participant, filtered) == DDS_RETCODE_OK);
    QOLV_FUZZ_CHECK(DDS_DomainParticipant_delete_topic(participant, topic) == DDS_RETCODE_OK);
    QOLV_FUZZ_CHECK(DDS_DomainParticipantFactory_delete_participant(factory, participant) == DDS_RETCODE_OK);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = [] {
        qolvfuzz::quietLogs();
        filteredTopicRoad();
        return true;
    }();
    (void)ready;
    compileAndEvaluate(linesOf(data, size));
    return 0;
}
