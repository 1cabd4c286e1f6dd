// Helpers shared by the entity QoS record tests.
#ifndef QOLV_TESTS_ENTITY_QOS_SUPPORT_H
#define QOLV_TESTS_ENTITY_QOS_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "qolvcore/xml_save.h"

namespace entityqos {

// A record initialized for the scope of a test.
template <class Q, DDS_ReturnCode_t (*Init)(Q *), DDS_ReturnCode_t (*Fini)(Q *)>
struct Scoped {
    Q q;
    Scoped() { EXPECT_EQ(Init(&q), DDS_RETCODE_OK); }
    ~Scoped() { EXPECT_EQ(Fini(&q), DDS_RETCODE_OK); }
    Scoped(const Scoped &) = delete;
    Scoped &operator=(const Scoped &) = delete;
};

using TopicQos = Scoped<DDS_TopicQos, DDS_TopicQos_initialize, DDS_TopicQos_finalize>;
using PublisherQos = Scoped<DDS_PublisherQos, DDS_PublisherQos_initialize, DDS_PublisherQos_finalize>;
using SubscriberQos = Scoped<DDS_SubscriberQos, DDS_SubscriberQos_initialize, DDS_SubscriberQos_finalize>;
using WriterQos = Scoped<DDS_DataWriterQos, DDS_DataWriterQos_initialize, DDS_DataWriterQos_finalize>;
using ReaderQos = Scoped<DDS_DataReaderQos, DDS_DataReaderQos_initialize, DDS_DataReaderQos_finalize>;

// One multicast receive address (or none) on port 7900.
inline void addMulticast(DDS_TransportMulticastQosPolicy &policy, const char *address) {
    ASSERT_TRUE(DDS_TransportMulticastSettingsSeq_ensure_length(&policy.value, 1, 1));
    DDS_TransportMulticastSettings_t *s = DDS_TransportMulticastSettingsSeq_get_reference(&policy.value, 0);
    s->receive_address = address != nullptr ? DDS_String_dup(address) : nullptr;
    s->receive_port = 7900;
}

inline bool has(const std::string &text, const std::string &fragment) {
    return text.find(fragment) != std::string::npos;
}

// Whether the text at pos lies inside an XML comment.
inline bool insideComment(const std::string &text, size_t pos) {
    const size_t open = text.rfind("<!--", pos);
    if (open == std::string::npos) return false;
    const size_t close = text.rfind("-->", pos);
    return close == std::string::npos || close < open;
}

// The text of a record's to_string or to_string_w_params: a size query,
// then the text into a buffer of exactly that size.
template <class Render>
std::string rendered(Render render) {
    DDS_UnsignedLong size = 0;
    EXPECT_EQ(render(nullptr, &size), DDS_RETCODE_OK);
    std::vector<char> text(size + 1, '\0');
    EXPECT_EQ(render(text.data(), &size), DDS_RETCODE_OK);
    return text.data();
}

// What a record's save wrote into a growing context.
template <class Save>
std::string saved(Save save, int *depth = nullptr) {
    ZUVXMLSaveContext ctx;
    ZUVXMLSaveContext_initializeOwned(&ctx);
    save(&ctx);
    EXPECT_EQ(ctx.error, 0);
    std::string out = ZUVXMLSaveContext_getOutput(&ctx);
    if (depth != nullptr) *depth = ctx.depth;
    ZUVXMLSaveContext_finalize(&ctx);
    return out;
}

// Sets log level and submodule bits for the scope of a test.
class LogMasks {
public:
    LogMasks(unsigned int levels, unsigned int submodules)
        : levels_(DDSLog_g_instrumentationMask), submodules_(DDSLog_g_submoduleMask) {
        DDSLog_g_instrumentationMask = levels;
        DDSLog_g_submoduleMask = submodules;
    }
    ~LogMasks() {
        DDSLog_g_instrumentationMask = levels_;
        DDSLog_g_submoduleMask = submodules_;
    }

private:
    unsigned int levels_;
    unsigned int submodules_;
};

}  // namespace entityqos

#endif
