// The type plug-in record that the generated-type pattern produces, on the
// keyed test type: key members and key kind, the interpreted operations
// behind the record, endpoint samples and key holders.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_typecode_support.h"
#include "keyed_test_type.h"
#include "test_support.h"

namespace {

// Attaches one participant and one writer endpoint to a fresh record and prepares a sample with id
// 7. The members are destroyed in reverse order, so heap_, declared first, outlives the others,
// and TearDown has released everything by then.
class GeneratedPlugin : public ::testing::Test {
protected:
    // Runs once before the first fixture object exists. Whatever this call sets up and keeps is
    // therefore in place before heap_ starts and is not counted against a single test.
    static void SetUpTestSuite() { ASSERT_NE(QolvTestKeyedPlugin_get_programs(), nullptr); }

    void SetUp() override {
        record_ = QolvTestKeyedPlugin_new();
        ASSERT_NE(record_, nullptr);
        PRESTypePluginParticipantInfo participant{};
        // The participant comes first because attaching the endpoint takes its data as an
        // argument.
        participantData_ = record_->onParticipantAttached(nullptr, &participant, 1, nullptr, record_->typeCode);
        ASSERT_NE(participantData_, nullptr);
        PRESTypePluginEndpointInfo info{};
        info.endpointKind = PRES_TYPEPLUGIN_ENDPOINT_WRITER;
        info.keyed = 1;
        info.maxSampleCount = -1;
        info.typePlugin = record_;
        info.encapsulationId = 1;
        endpointData_ = record_->onEndpointAttached(participantData_, &info, 1, nullptr);
        ASSERT_NE(endpointData_, nullptr);
        // The sample must be initialized before DDS_String_replace, which works on the string
        // pointer already held in text.
        QolvTestKeyed_initialize(&sample_);
        sample_.id = 7;
        sample_.value = -2;
        DDS_String_replace(&sample_.text, "seven");
    }
    void TearDown() override {
        QolvTestKeyed_finalize(&sample_);
        // Detaching runs in the reverse order of attaching, and the record goes last because both
        // detach functions are reached through it. The null checks matter when an assertion stops
        // SetUp halfway, since TearDown still runs then.
        if (endpointData_ != nullptr) record_->onEndpointDetached(endpointData_);
        if (participantData_ != nullptr) record_->onParticipantDetached(participantData_);
        QolvTestKeyedPlugin_delete(record_);
    }

    qolvtest::HeapCheck heap_;
    PRESTypePlugin *record_ = nullptr;
    PRESTypePluginParticipantData participantData_ = nullptr;
    PRESTypePluginEndpointData endpointData_ = nullptr;
    QolvTestKeyed sample_{};
};

TEST_F(GeneratedPlugin, RecordDescribesAKeyedType) {
    EXPECT_EQ(record_->version, PRES_TYPEPLUGIN_VERSION);
    EXPECT_EQ(record_->languageKind, PRES_TYPEPLUGIN_LANGUAGE_KIND);
    EXPECT_STREQ(record_->endpointTypeName, QolvTestKeyedTYPENAME);
    EXPECT_EQ(record_->typeCode, QolvTestKeyed_get_typecode());
    EXPECT_EQ(record_->getKeyKind(), PRES_TYPEPLUGIN_USER_KEY);
    EXPECT_EQ(QolvTestKeyedPlugin_get_key_kind(), PRES_TYPEPLUGIN_USER_KEY);
    // An unkeyed type as the contrast: the key kind has to come from the type and not be a fixed
    // answer.
    EXPECT_EQ(DDS_GUID_tPlugin_get_key_kind(), PRES_TYPEPLUGIN_NO_KEY);
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    EXPECT_TRUE(DDS_TypeCode_is_member_key(record_->typeCode, 0, &ex));
    EXPECT_FALSE(DDS_TypeCode_is_member_key(record_->typeCode, 1, &ex));
    EXPECT_TRUE(DDS_TypeCode_is_type_keyed(record_->typeCode));
    for (const void *entry : {(const void *)record_->instanceToKeyHash, (const void *)record_->serializeKey,
                              (const void *)record_->deserializeKey, (const void *)record_->getKey}) {
        EXPECT_NE(entry, nullptr);
    }
}

TEST_F(GeneratedPlugin, SerializesAsTheStandAloneConversionAndHashesTheKey) {
    DDS_UnsignedLong length = 0;
    // With a null buffer the call just reports the needed length. The second call fills a buffer
    // of that size.
    ASSERT_TRUE(
        QolvTestKeyedPlugin_serialize_to_cdr_buffer_ex(nullptr, &length, &sample_, DDS_XCDR_DATA_REPRESENTATION));
    std::vector<char> expected(length);
    ASSERT_TRUE(QolvTestKeyedPlugin_serialize_to_cdr_buffer_ex(expected.data(), &length, &sample_,
                                                               DDS_XCDR_DATA_REPRESENTATION));
    std::vector<char> wire(256);
    ZUVCdrStream s;
    ZUVCdrStream_init(&s, wire.data(), uint32_t(wire.size()));
    ASSERT_TRUE(record_->serialize(endpointData_, &sample_, &s, 1, 1, 1, nullptr));
    // The 256 octets were a generous guess. Cutting the vector at the stream position makes the
    // comparison below cover the length as well as the content.
    wire.resize(ZUVCdrStream_getCurrentPositionOffset(&s));
    EXPECT_EQ(wire, expected);
    EXPECT_EQ(record_->getSerializedSampleSize(endpointData_, 1, 1, 0, &sample_), uint32_t(wire.size()));
    // The text member is unbounded; the key is one long.
    EXPECT_EQ(record_->getSerializedSampleMaxSize(endpointData_, 1, 1, 0), PRES_TYPEPLUGIN_UNBOUNDED_SERIALIZED_SIZE);
    // 4 octets of encapsulation header plus 4 for the long key make 8.
    EXPECT_EQ(record_->getSerializedKeyMaxSize(endpointData_, 1, 1, 0), 8u);

    PRESKeyHash fromSample{}, fromWire{};
    ASSERT_TRUE(record_->instanceToKeyHash(endpointData_, &fromSample, &sample_, 1));
    // The key is written big-endian and padded with zeros to 16 octets, so id 7 becomes 0, 0, 0, 7
    // and twelve zeros.
    const uint8_t expectedHash[16] = {0, 0, 0, 7};
    EXPECT_EQ(std::memcmp(fromSample.value, expectedHash, 16), 0);
    EXPECT_EQ(fromSample.length, 16u);
    ZUVCdrStream r;
    ZUVCdrStream_init(&r, wire.data(), uint32_t(wire.size()));
    // This hash is taken from the serialized sample, without a sample object, and must match the
    // one computed from the object.
    ASSERT_TRUE(record_->serializedSampleToKeyHash(endpointData_, &r, &fromWire, 1, nullptr));
    EXPECT_EQ(std::memcmp(fromWire.value, expectedHash, 16), 0);

    // Read back into a sample the endpoint made.
    void *back = record_->createSample(endpointData_);
    ASSERT_NE(back, nullptr);
    // The hash step has already read from this stream, so it is set back to the start of the same
    // octets.
    ZUVCdrStream_init(&r, wire.data(), uint32_t(wire.size()));
    ASSERT_TRUE(record_->deserialize(endpointData_, &back, nullptr, &r, 1, 1, nullptr));
    EXPECT_EQ(static_cast<QolvTestKeyed *>(back)->value, -2);
    EXPECT_STREQ(static_cast<QolvTestKeyed *>(back)->text, "seven");
    record_->destroySample(endpointData_, back);
}

TEST_F(GeneratedPlugin, KeysAndCopiesTravelThroughTheRecord) {
    // The key holder is borrowed from the endpoint and goes back through returnKey after its last
    // use. The serialized form in wire outlives it.
    void *key = record_->getKey(endpointData_, nullptr);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(record_->instanceToKey(endpointData_, key, &sample_));
    EXPECT_EQ(static_cast<QolvTestKeyed *>(key)->id, 7);
    std::vector<char> wire(64);
    ZUVCdrStream s;
    ZUVCdrStream_init(&s, wire.data(), uint32_t(wire.size()));
    ASSERT_TRUE(record_->serializeKey(endpointData_, key, &s, 1, 1, 1, nullptr));
    wire.resize(ZUVCdrStream_getCurrentPositionOffset(&s));
    record_->returnKey(endpointData_, key, nullptr);

    QolvTestKeyed holder;
    QolvTestKeyed_initialize(&holder);
    // deserializeKey takes the address of a pointer, so the stack object is passed through this
    // variable.
    void *target = &holder;
    ZUVCdrStream_init(&s, wire.data(), uint32_t(wire.size()));
    ASSERT_TRUE(record_->deserializeKey(endpointData_, &target, nullptr, &s, 1, 1, nullptr));
    EXPECT_EQ(holder.id, 7);
    // The key alone carried just the id. The full copy brings in text, which the holder then has
    // to release with its own finalize.
    ASSERT_TRUE(record_->copySample(endpointData_, &holder, &sample_));
    EXPECT_STREQ(holder.text, "seven");
    QolvTestKeyed_finalize(&holder);

    // A writer endpoint keeps a pool of buffers of the largest sample
    // only when that size is bounded.
    EXPECT_EQ(static_cast<PRESTypePluginDefaultEndpointData *>(endpointData_)->writerBufferPool, nullptr);
}

}  // namespace
