// A built-in type's plug-in attached as a participant attaches it: its
// record, participant data (from properties) and one endpoint's data.
#ifndef QOLV_TESTS_BUILTIN_FIXTURE_H
#define QOLV_TESTS_BUILTIN_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dds_c/dds_c_builtin_types.h"
#include "dds_c/dds_c_typecode.h"
#include "qolvcore/cdr_stream.h"
#include "qolvcore/osapi.h"

namespace builtintest {

using Bytes = std::vector<uint8_t>;

// The type-code factory made on first use lives for the process.
inline void warmUp() { ASSERT_NE(DDS_TypeCodeFactory_get_instance(), nullptr); }

// The constructor attaches the participant and then the endpoint, and the destructor undoes this
// in reverse. A failed attach leaves the later pointers null, so a test that expects success
// should check endpointData before calling serialize, deserialize or config.
class AttachedPlugin {
public:
    AttachedPlugin(PRESTypePlugin *(*make)(), std::vector<std::pair<std::string, std::string>> properties = {},
                   int32_t endpointKind = PRES_TYPEPLUGIN_ENDPOINT_WRITER)
        : text_(std::move(properties)) {
        // Each entry points into the strings of text_, which must not change from here on. The
        // list may move while it grows, so its address is taken after the loop.
        for (auto &p : text_) list_.push_back({p.first.data(), p.second.data(), 0});
        props_.maximum = props_.length = uint32_t(list_.size());
        props_.element = list_.data();
        record = make();
        PRESTypePluginParticipantInfo participant{nullptr, &props_};
        participantData = record->onParticipantAttached(nullptr, &participant, 1, nullptr, record->typeCode);
        // A refused participant leaves endpointData null, and the destructor then skips both
        // detaches but still frees the record.
        if (participantData == nullptr) return;
        PRESTypePluginEndpointInfo info{};
        info.endpointKind = endpointKind;
        info.initialSampleCount = 1;
        info.maxSampleCount = -1;
        info.typePlugin = record;
        info.encapsulationId = 1;
        endpointData = record->onEndpointAttached(participantData, &info, 1, nullptr);
    }
    ~AttachedPlugin() {
        if (endpointData != nullptr) record->onEndpointDetached(endpointData);
        if (participantData != nullptr) record->onParticipantDetached(participantData);
        ZUVOsapiHeap_freeStructure(record);
    }
    // A copy would detach the same data twice, and its property list would point into the other
    // object.
    AttachedPlugin(const AttachedPlugin &) = delete;
    AttachedPlugin &operator=(const AttachedPlugin &) = delete;

    const PRESTypePluginDefaultEndpointBuiltinTypeConfigData &config() const {
        // This needs an attached endpoint, as endpointData is followed without a null check.
        return *static_cast<const PRESTypePluginDefaultEndpointBuiltinTypeConfigData *>(
            static_cast<PRESTypePluginDefaultEndpointData *>(endpointData)->userData);
    }

    // The sample serialized with the header of id; empty when refused.
    Bytes serialize(const void *sample, uint16_t id, bool key = false) {
        // Header and payload together have 4096 octets of room. The result is then cut to the
        // stream's final position.
        Bytes out(4096);
        ZUVCdrStream s;
        ZUVCdrStream_init(&s, reinterpret_cast<char *>(out.data()), uint32_t(out.size()));
        const auto fn = key ? record->serializeKey : record->serialize;
        if (!fn(endpointData, sample, &s, 1, id, 1, nullptr)) return {};
        out.resize(ZUVCdrStream_getCurrentPositionOffset(&s));
        return out;
    }

    // The octets are taken by value because the stream wants a writable buffer, so the caller's
    // copy stays as it was. The end position is reported after a failure too, which shows how far
    // the reading got.
    bool deserialize(void *sample, Bytes data, uint32_t *end = nullptr) {
        ZUVCdrStream s;
        ZUVCdrStream_init(&s, reinterpret_cast<char *>(data.data()), uint32_t(data.size()));
        void *target = sample;
        const bool ok = record->deserialize(endpointData, &target, nullptr, &s, 1, 1, nullptr) != 0;
        if (end != nullptr) *end = ZUVCdrStream_getCurrentPositionOffset(&s);
        return ok;
    }

    PRESTypePlugin *record = nullptr;
    PRESTypePluginParticipantData participantData = nullptr;
    PRESTypePluginEndpointData endpointData = nullptr;

private:
    std::vector<std::pair<std::string, std::string>> text_;
    std::vector<PRESProperty> list_;
    PRESSequenceProperty props_{};
};

// A stack endpoint data with a configuration of the test's choosing.
struct ConfiguredEndpoint {
    PRESTypePluginDefaultEndpointBuiltinTypeConfigData config;
    PRESTypePluginDefaultEndpointData data{};
    // The user data points to this object's own config, so a copied object would still refer to
    // the config of the first. Use it in place.
    explicit ConfiguredEndpoint(PRESTypePluginDefaultEndpointBuiltinTypeConfigData c) : config(c) {
        data.userData = &config;
    }
};

// The parts are joined without padding, so a caller must add any alignment octets as a part of
// their own.
inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes cdrString(const char *s, bool bigEndian = false) {
    // The CDR length counts the closing zero: "abc" has length 4 and becomes 4, 0, 0, 0, 'a', 'b',
    // 'c', 0, or starts with 0, 0, 0, 4 in big-endian order.
    const uint32_t n = uint32_t(std::string(s).size() + 1);
    Bytes out = bigEndian ? Bytes{uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)}
                          : Bytes{uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    for (const char *p = s; *p != '\0'; ++p) out.push_back(uint8_t(*p));
    out.push_back(0);
    return out;
}

// The lowest octet comes first: 0x01020304 becomes 4, 3, 2, 1.
inline Bytes le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

}  // namespace builtintest

#endif
