// DynamicData on the wire: CDR buffers outside any endpoint, hostile
// buffers, type supports, the plug-in record called as the core calls it
// (pools, kept serialized samples, key hashes), and samples written and
// taken through DynamicData writers and readers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dds_c/dds_c.h"
#include "dynamic_data_fixture.h"
#include "dynamicdata/dynamic_data_type_plugin.h"
#include "logger_capture.h"
#include "qolvcore/cdr_md5.h"

namespace {

using qolvtest::M;
using qolvtest::Sample;
using qolvtest::Tc;
using Bytes = std::vector<char>;

// Sizes first with a null buffer, then writes into a buffer of that size and trims it to the
// length the second call reports. It uses EXPECT and not ASSERT because gtest's ASSERT macros can
// only return from a void function; a failure here is recorded and the caller carries on with
// whatever bytes came out.
Bytes toCdr(const DDS_DynamicData *s) {
    DDS_UnsignedLong n = 0;
    EXPECT_EQ(DDS_DynamicData_to_cdr_buffer(s, nullptr, &n), DDS_RETCODE_OK);
    Bytes out(n);
    EXPECT_EQ(DDS_DynamicData_to_cdr_buffer(s, out.data(), &n), DDS_RETCODE_OK);
    out.resize(n);
    return out;
}

// struct Mixed { string s; sequence<long> seq; sequence<string> names; @optional long ol; @optional Pt op; }
struct MixedType {
    // Member order matters: C++ runs these initializers in declaration order, and names and type
    // call get() on members declared above them. Moving type up, or str below names, would read a
    // member that is not yet constructed.
    Tc pt = qolvtest::structTc("Pt", {{"x", &DDS_g_tc_long}, {"y", &DDS_g_tc_double}});
    Tc str = qolvtest::stringTc(0x7FFFFFFF);
    Tc seq = qolvtest::sequenceTc(&DDS_g_tc_long, 0x7FFFFFFF);
    Tc names = qolvtest::sequenceTc(str.get(), 0x7FFFFFFF);
    // In each entry the third value marks a key and the fourth an optional member. Nothing here is
    // a key, so all samples of Mixed belong to one instance. The optional ou is not in the sketch
    // above; the round trip test sets it in the destination only.
    Tc type = qolvtest::structTc("Mixed", {{"s", str.get()},
                                           {"seq", seq.get()},
                                           {"names", names.get()},
                                           {"ol", &DDS_g_tc_long, false, true},
                                           {"op", pt.get(), false, true},
                                           {"ou", &DDS_g_tc_long, false, true}});
};

// Follows the two-call protocol by hand: a null buffer returns the size needed, and the second
// call takes the capacity in length and returns the octets written through the same variable.
TEST(DynamicDataCdrBuffer, SizesTheBufferAndWritesExactlyThatMuchWithTheXcdrHeader) {
    MixedType t;
    Sample s = qolvtest::newSample(t.type.get());
    ASSERT_EQ(DDS_DynamicData_set_string(s.get(), "s", 0, "hello"), DDS_RETCODE_OK);
    DDS_UnsignedLong needed = 0;
    ASSERT_EQ(DDS_DynamicData_to_cdr_buffer(s.get(), nullptr, &needed), DDS_RETCODE_OK);
    Bytes buffer(needed);
    DDS_UnsignedLong length = needed;
    ASSERT_EQ(DDS_DynamicData_to_cdr_buffer(s.get(), buffer.data(), &length), DDS_RETCODE_OK);
    EXPECT_EQ(length, needed);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 1);  // XCDR, little-endian
    // One octet less than needed must be refused, not answered with a shortened form. The capacity
    // has to be set again here because the call above used length for its result.
    length = needed - 1;
    EXPECT_EQ(DDS_DynamicData_to_cdr_buffer(s.get(), buffer.data(), &length), DDS_RETCODE_ERROR);
    // The size query must agree with the size the null buffer call gave, header included. For a
    // null sample it reports 0, so a caller cannot tell that case from the number alone.
    EXPECT_EQ(DDS_DynamicData_get_serialized_size(s.get(), DDS_XCDR_DATA_REPRESENTATION), needed);
    EXPECT_EQ(DDS_DynamicData_get_serialized_size(nullptr, DDS_XCDR_DATA_REPRESENTATION), 0u);
}

// A sample whose top-level type is a sequence can be created, but it has no CDR buffer form: even
// the size query is refused, and the log names the offending kind. The stream calls are refused
// whatever they are given, here a null stream.
TEST(DynamicDataCdrBuffer, RefusesSequencesAndStreams) {
    Tc seq = qolvtest::sequenceTc(&DDS_g_tc_long, 10);
    Sample s = qolvtest::newSample(seq.get());
    ASSERT_NE(s, nullptr);
    // The capture has to exist before the refused call, since the check below looks for the
    // message that call logs.
    qolvtest::LoggerDeviceCapture log;
    DDS_UnsignedLong n = 0;
    EXPECT_EQ(DDS_DynamicData_to_cdr_buffer(s.get(), nullptr, &n), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_TRUE(log.contains("DDS_TK_SEQUENCE"));
    EXPECT_EQ(DDS_DynamicData_to_stream(s.get(), nullptr), DDS_RETCODE_UNSUPPORTED);
    EXPECT_EQ(DDS_DynamicData_from_stream(s.get(), nullptr), DDS_RETCODE_UNSUPPORTED);
    EXPECT_EQ(DDS_DynamicData_to_key_stream(s.get(), nullptr), DDS_RETCODE_UNSUPPORTED);
    EXPECT_EQ(DDS_DynamicData_from_key_streamI(s.get(), nullptr), DDS_RETCODE_UNSUPPORTED);
}

TEST(DynamicDataCdrBuffer, RoundTripsStringsSequencesAndOptionalMembers) {
    MixedType t;
    Sample src = qolvtest::newSample(t.type.get());
    ASSERT_EQ(DDS_DynamicData_set_string(src.get(), "s", 0, "text"), DDS_RETCODE_OK);
    // These paths name elements of sequences that nobody has sized and, further down, a field of
    // an optional member that is still absent. The setters are expected to bring them into being,
    // so the buffer carries grown sequences and a present op.
    ASSERT_EQ(DDS_DynamicData_set_long(src.get(), "seq[2]", 0, 42), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_string(src.get(), "names[1]", 0, "one"), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_long(src.get(), "ol", 0, -7), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_double(src.get(), "op.y", 0, 2.5), DDS_RETCODE_OK);
    Bytes bytes = toCdr(src.get());
    Sample dst = qolvtest::newSample(t.type.get());
    // src leaves ou absent, so a value surviving in dst would make the two samples differ. This
    // checks that loading a buffer replaces the whole sample, including members the buffer does
    // not carry, and does not merge into it.
    ASSERT_EQ(DDS_DynamicData_set_long(dst.get(), "ou", 0, 9), DDS_RETCODE_OK);  // replaced by the buffer's
    ASSERT_EQ(DDS_DynamicData_from_cdr_buffer(dst.get(), bytes.data(), DDS_UnsignedLong(bytes.size())), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DynamicData_equal(dst.get(), src.get()));
    // Stricter than comparing values: writing the loaded sample again must give the same octets,
    // so header, padding and the marking of absent members have to match as well.
    EXPECT_EQ(toCdr(dst.get()), bytes);

    // A sample bound to the member op is only a view into dst. Loading a whole buffer through it
    // is refused with a precondition error, so the contents of a parent cannot be swapped through
    // one of its members. The view is unbound through dst before it is finalized.
    DDS_DynamicData view;
    ASSERT_TRUE(DDS_DynamicData_initialize_emptyI(&view));
    ASSERT_EQ(DDS_DynamicData_bind_complex_member(dst.get(), &view, "op", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_from_cdr_buffer(&view, bytes.data(), DDS_UnsignedLong(bytes.size())),
              DDS_RETCODE_PRECONDITION_NOT_MET);
    ASSERT_EQ(DDS_DynamicData_unbind_complex_member(dst.get(), &view), DDS_RETCODE_OK);
    DDS_DynamicData_finalize(&view);
}

TEST(DynamicDataCdrBuffer, RefusesHostileBuffers) {
    MixedType t;
    Sample src = qolvtest::newSample(t.type.get());
    ASSERT_EQ(DDS_DynamicData_set_string(src.get(), "s", 0, "truncated"), DDS_RETCODE_OK);
    Bytes bytes = toCdr(src.get());
    Sample dst = qolvtest::newSample(t.type.get());
    // cut is the number of octets withheld from the end. The vector itself stays whole and only
    // the announced length shrinks, so the reader has to stop by that length and cannot rely on
    // running into unreadable memory.
    for (size_t cut : {size_t(1), size_t(5), bytes.size() / 2}) {
        EXPECT_EQ(DDS_DynamicData_from_cdr_buffer(dst.get(), bytes.data(), DDS_UnsignedLong(bytes.size() - cut)),
                  DDS_RETCODE_ERROR)
            << cut;
    }
    // s = "", then a sequence announcing 0x40000000 longs with 8 octets left.
    const char hostile[] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 1, 2, 3, 4, 5, 6, 7, 8};
    // 0x40000000 longs of 4 octets make 2^32 octets, which wraps to 0 in 32-bit arithmetic, so a
    // size check that multiplies there would let the count through. Measuring the live bytes
    // around the call shows whether memory was reserved for the announced count before the octets
    // were counted.
    const size_t before = REDAInlineMemory_getLiveBytes(dst->_impl->_memoryManager);
    EXPECT_EQ(DDS_DynamicData_from_cdr_buffer(dst.get(), hostile, sizeof hostile), DDS_RETCODE_ERROR);
    // The refused read may leave a little memory behind in the sample, but no more than the 24
    // octets of the buffer itself. An allocation that trusted the announced count would exceed
    // this by far.
    EXPECT_LE(REDAInlineMemory_getLiveBytes(dst->_impl->_memoryManager), before + sizeof hostile);
}

TEST(DynamicDataTypeSupport, RefusesAMaximumSerializedSizeBelowTwo) {
    MixedType t;
    // 2 is the smallest maximum accepted: with 0 and 1 the constructor returns null, with 2 a
    // support. The loop passes the result to delete in all three rounds, so it also relies on
    // delete accepting null.
    for (DDS_UnsignedLong max : {0u, 1u, 2u}) {
        DDS_DynamicDataTypeProperty_t property = DDS_DYNAMIC_DATA_TYPE_PROPERTY_DEFAULT;
        property.serialization.max_size_serialized = max;
        DDS_DynamicDataTypeSupport *support = DDS_DynamicDataTypeSupport_new(t.type.get(), &property);
        EXPECT_EQ(support != nullptr, max == 2) << max;
        DDS_DynamicDataTypeSupport_delete(support);
    }
}

TEST(DynamicDataTypeSupport, CreatesSamplesOfItsTypeAndOutlivesNoRegistration) {
    MixedType t;
    // The support is given back halfway through the test, on purpose: the part before uses it to
    // create, copy and delete samples, the part after shows that what was registered through it
    // lives on.
    DDS_DynamicDataTypeSupport *support =
        DDS_DynamicDataTypeSupport_new(t.type.get(), &DDS_DYNAMIC_DATA_TYPE_PROPERTY_DEFAULT);
    ASSERT_NE(support, nullptr);
    EXPECT_STREQ(DDS_DynamicDataTypeSupport_get_type_name(support), "Mixed");
    DDS_DynamicData *a = DDS_DynamicDataTypeSupport_create_data(support);
    DDS_DynamicData *b = DDS_DynamicDataTypeSupport_create_data_ex(support, DDS_BOOLEAN_FALSE);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(DDS_DynamicData_set_string(a, "s", 0, "copied"), DDS_RETCODE_OK);
    // The destination comes before the source. b was created with the flag off and a with the
    // plain call, and b must still end up equal to a.
    EXPECT_EQ(DDS_DynamicDataTypeSupport_copy_data(support, b, a), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DynamicData_equal(a, b));
    EXPECT_EQ(DDS_DynamicDataTypeSupport_delete_data(support, a), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicDataTypeSupport_delete_data(support, b), DDS_RETCODE_OK);
    // A sample without an implementation behind it did not come from create_data. It must be
    // refused with BAD_PARAMETER and left alone, as it sits on this function's stack and must not
    // be freed.
    DDS_DynamicData empty{nullptr};
    EXPECT_EQ(DDS_DynamicDataTypeSupport_delete_data(support, &empty), DDS_RETCODE_BAD_PARAMETER);

    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    DDS_DomainParticipant *p[2];
    // The loop variable is a reference, so each created participant lands in the array.
    // Registering one support with two participants is what lets the next checks compare the type
    // codes they hold.
    for (auto &participant : p) {
        participant = DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                                      DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant, nullptr);
        ASSERT_EQ(DDS_DynamicDataTypeSupport_register_type(support, participant, "Mixed"), DDS_RETCODE_OK);
    }
    // Both share the registration data: the same prepared type code.
    EXPECT_EQ(DDS_DomainParticipant_get_typecode(p[0], "Mixed"), DDS_DomainParticipant_get_typecode(p[1], "Mixed"));
    // Compares addresses, not contents: the participants hand out the very type code object the
    // support holds, not equal copies of it.
    EXPECT_EQ(DDS_DomainParticipant_get_typecode(p[0], "Mixed"), DDS_DynamicDataTypeSupport_get_data_type(support));
    // The participants keep what they registered after the support is gone.
    DDS_DynamicDataTypeSupport_delete(support);
    // Creating a topic looks up the registered type by name, so it exercises the registration
    // after the support has been deleted. It would fail if the registration only pointed into the
    // support.
    DDS_Topic *topic = DDS_DomainParticipant_create_topic(p[0], "MixedTopic", "Mixed", &DDS_TOPIC_QOS_DEFAULT, nullptr,
                                                          DDS_STATUS_MASK_NONE);
    EXPECT_NE(topic, nullptr);
    // A participant can only be deleted once it is empty, so its contained entities go first; for
    // p[0] that includes the topic made above.
    for (DDS_DomainParticipant *participant : p) {
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
    }
}

// ---- The plug-in record called as the core calls it ---------------------------------------

class Attached {
public:
    // Plays the part of the core for one endpoint. The order is fixed by what each step needs: the
    // record is built on the support, the participant attaches with the record's type code, and
    // the endpoint attaches with the participant's data. The two attach results may be null, which
    // is why the tests assert on endpointData before looking into it.
    Attached(const DDS_TypeCode *type, int32_t kind, bool keepCdr = false, bool forceMd5 = false) {
        DDS_DynamicDataTypeProperty_t property = DDS_DYNAMIC_DATA_TYPE_PROPERTY_DEFAULT;
        property.serialization.keep_cdr_format = keepCdr;
        support = DDS_DynamicData2PluginSupport_new(type, &property);
        record = DDS_DynamicData2TypePlugin_new("anything", support);
        PRESTypePluginParticipantInfo participant{nullptr, nullptr};
        participantData = record->onParticipantAttached(support, &participant, 1, nullptr, record->typeCode);
        PRESTypePluginEndpointInfo info{};
        info.endpointKind = kind;
        // Taken from the record and not from the test, so the endpoint is told it is keyed exactly
        // when the record says its type has a user key.
        info.keyed = record->getKeyKind() == PRES_TYPEPLUGIN_USER_KEY;
        info.initialSampleCount = 1;
        info.maxSampleCount = -1;
        info.typePlugin = record;
        info.forceKeyHashMD5 = forceMd5;
        info.encapsulationId = 1;
        endpointData = record->onEndpointAttached(participantData, &info, 1, nullptr);
    }
    // Undoes the constructor backwards: endpoint, participant, record, support. The attached data
    // are skipped when attaching failed; the record and the support go last because both detach
    // calls are made through the record.
    ~Attached() {
        if (endpointData != nullptr) record->onEndpointDetached(endpointData);
        if (participantData != nullptr) record->onParticipantDetached(participantData);
        DDS_DynamicData2TypePlugin_delete(record);
        DDS_DynamicData2PluginSupport_delete(support);
    }
    // A copy would hold the same pointers, and both destructors would detach and delete them.
    Attached(const Attached &) = delete;
    Attached &operator=(const Attached &) = delete;

    // Two views of one endpoint: ours() gives the part this plug-in adds, core() the default
    // endpoint data of the core. Both only convert endpointData and own nothing.
    DDS_DynamicData2TypePluginEndpointData *ours() const { return ddd::plugin::endpointOf(endpointData); }
    PRESTypePluginDefaultEndpointData *core() const { return ddd::plugin::coreOf(endpointData); }

    // Serializes through the record into a fixed buffer of 4096 octets, ample for the samples of
    // these tests, and cuts it to the stream's position. An empty result means the record refused,
    // so callers check for that before using the bytes. With encapsulation left at 1 the result
    // starts with the 4 octet header.
    Bytes serialize(const void *sample, uint16_t id, ZUVBoolean encapsulation = 1) {
        Bytes out(4096);
        ZUVCdrStream s;
        ZUVCdrStream_init(&s, out.data(), uint32_t(out.size()));
        if (!record->serialize(endpointData, sample, &s, encapsulation, id, 1, nullptr)) return {};
        out.resize(ZUVCdrStream_getCurrentPositionOffset(&s));
        return out;
    }

    DDS_DynamicData2PluginSupport *support = nullptr;
    PRESTypePlugin *record = nullptr;
    PRESTypePluginParticipantData participantData = nullptr;
    PRESTypePluginEndpointData endpointData = nullptr;
};

// One type for each way a key can behave. The key of ShortKey is a single long of 4 octets, that
// of LongKey takes 8 + 8 + 4 = 20 octets, and that of StringKey has no bound. As in MixedType, the
// strings must be declared before the structures that use them.
struct KeyedType {
    Tc str = qolvtest::stringTc(0x7FFFFFFF);
    Tc bounded = qolvtest::stringTc(8);
    Tc shortKey = qolvtest::structTc("ShortKey", {{"id", &DDS_g_tc_long, true}, {"v", str.get()}});
    Tc longKey = qolvtest::structTc(
        "LongKey", {{"a", &DDS_g_tc_longlong, true}, {"b", &DDS_g_tc_longlong, true}, {"c", &DDS_g_tc_long, true}});
    Tc stringKey = qolvtest::structTc("StringKey", {{"k", str.get(), true}, {"v", &DDS_g_tc_long}});
    // The name is bounded to 8 characters, so a sample of this type has a finite largest size,
    // unlike ShortKey and StringKey with their unbounded strings.
    Tc fixed = qolvtest::structTc("Fixed", {{"id", &DDS_g_tc_long, true}, {"name", bounded.get()}});
};

TEST(DynamicDataPluginRecord, CarriesItsKindWordsNameAndKeyKind) {
    KeyedType t;
    Attached keyed(t.shortKey.get(), PRES_TYPEPLUGIN_ENDPOINT_WRITER);
    Tc unkeyedType = qolvtest::structTc("Unkeyed", {{"v", &DDS_g_tc_long}});
    Attached unkeyed(unkeyedType.get(), PRES_TYPEPLUGIN_ENDPOINT_WRITER);
    // The expected values are written as plain numbers and not through the enumerators, so
    // renumbering a constant also shows up here.
    EXPECT_EQ(keyed.record->version, 0x44594Eu);
    EXPECT_EQ(keyed.record->languageKind, 2u);
    // The record was created with the name "anything", yet its endpoint type name is this fixed
    // one: it does not follow the name passed in.
    EXPECT_STREQ(keyed.record->endpointTypeName, "@DynamicData");
    EXPECT_EQ(keyed.record->getKeyKind(), 2);
    EXPECT_EQ(unkeyed.record->getKeyKind(), 0);
    // Attached leaves keepCdr off by default, and the record then has no such function at all; a
    // caller has to test the pointer before calling it.
    EXPECT_EQ(keyed.record->keepsCdrFormat, nullptr);
}

// The two kinds of endpoint are set up differently: a writer gets buffers to serialize into and no
// samples, a reader gets a sample pool and one temporary sample and no writer buffers. Code that
// touches either pool therefore has to know which kind of endpoint it was given.
TEST(DynamicDataPluginRecord, WritersGetAWriterPoolAndReadersASamplePool) {
    KeyedType t;
    Attached writer(t.fixed.get(), PRES_TYPEPLUGIN_ENDPOINT_WRITER);
    Attached reader(t.fixed.get(), PRES_TYPEPLUGIN_ENDPOINT_READER);
    ASSERT_NE(writer.endpointData, nullptr);
    ASSERT_NE(reader.endpointData, nullptr);
    EXPECT_NE(writer.core()->writerBufferPool, nullptr);
    EXPECT_EQ(writer.ours()->reader_sample_pool, nullptr);
    EXPECT_EQ(writer.ours()->temporary_sample, nullptr);
    EXPECT_EQ(reader.core()->writerBufferPool, nullptr);
    EXPECT_NE(reader.ours()->reader_sample_pool, nullptr);
    EXPECT_NE(reader.ours()->temporary_sample, nullptr);
    // A handle of kind 3 takes from the reader pool; returning it empties it.
    uint32_t handle = PRES_TYPEPLUGIN_SAMPLE_HANDLE_READER_POOL;
    void *sample = reader.record->getSample(reader.endpointData, &handle);
    ASSERT_NE(sample, nullptr);
    // A sample from the pool carries the reader-owned mark. It goes back through returnSample with
    // the handle it was taken with, and is not deleted like a sample the caller created.
    EXPECT_TRUE(ddd::hasFlag(static_cast<DDS_DynamicData *>(sample)->_impl, DDS_DYNAMIC_DATA2_READER_OWNED));
    reader.record->returnSample(reader.endpointData, sample, &handle);
}

TEST(DynamicDataPluginRecord, KeepsReceivedSamplesSerializedWhenAsked) {
    KeyedType t;
    Attached writer(t.shortKey.get(), PRES_TYPEPLUGIN_ENDPOINT_WRITER);
    // Only the reader asks to keep the serialized form. The writer is an ordinary one, which shows
    // that it can still write and hash a sample that arrives in that form.
    Attached reader(t.shortKey.get(), PRES_TYPEPLUGIN_ENDPOINT_READER, true);
    ASSERT_NE(reader.endpointData, nullptr);
    Sample s = qolvtest::newSample(t.shortKey.get());
    ASSERT_EQ(DDS_DynamicData_set_long(s.get(), "id", 0, 5), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_string(s.get(), "v", 0, "kept"), DDS_RETCODE_OK);
    Bytes bytes = writer.serialize(s.get(), ZUV_CDR_ENCAPSULATION_ID_CDR2_LE);
    ASSERT_FALSE(bytes.empty());
    // The payload alone (without its header), read with the stream's order.
    Bytes payload(bytes.begin() + 4, bytes.end());
    // The header was cut off above, so the stream cannot learn its encapsulation from the data and
    // has to be told through setEncapsulationKind. The deserialize call below matches this by
    // passing 0 for the encapsulation flag.
    ZUVCdrStream stream;
    ZUVCdrStream_init(&stream, payload.data(), uint32_t(payload.size()));
    (void)ZUVCdrStream_setEncapsulationKind(&stream, ZUV_CDR_ENCAPSULATION_ID_CDR2_LE);
    // The invalid sample marker leaves it to the record to supply a sample. What comes back is
    // given up at the end with a reader pool handle, not deleted.
    void *target = PRES_TYPEPLUGIN_INVALID_SAMPLE;
    ASSERT_TRUE(reader.record->deserialize(reader.endpointData, &target, nullptr, &stream, 0, 1, nullptr));
    DDS_DynamicData *kept = static_cast<DDS_DynamicData *>(target);
    ASSERT_TRUE(DDS_DynamicData_is_cdr(kept));
    DDS_UnsignedLong length = 0;
    char *cdr = DDS_DynamicData_get_cdr_buffer(kept, &length);
    // The kept form is a complete buffer: the 4 header octets that were not in the stream have
    // been put back in front of the payload, and the next check finds them equal to the ones the
    // writer produced.
    EXPECT_EQ(length, payload.size() + 4);
    EXPECT_EQ(Bytes(cdr, cdr + length), bytes);
    // For a kept sample the size is that of the stored form. The first flag says whether the
    // header counts, which makes the 4 octets of difference between the two calls.
    EXPECT_EQ(reader.record->getSerializedSampleSize(reader.endpointData, 1, 1, 0, kept), length);
    EXPECT_EQ(reader.record->getSerializedSampleSize(reader.endpointData, 0, 1, 0, kept), length - 4);
    // Written again as it is, but only in its own family.
    EXPECT_EQ(writer.serialize(kept, ZUV_CDR_ENCAPSULATION_ID_CDR2_LE), bytes);
    qolvtest::LoggerDeviceCapture log;
    // The stored octets are passed on unchanged and never converted, so asking for plain CDR when
    // the sample holds the XCDR2 form must fail. The helper turns that refusal into an empty
    // result.
    EXPECT_TRUE(writer.serialize(kept, ZUV_CDR_ENCAPSULATION_ID_CDR_LE).empty());
    EXPECT_TRUE(
        log.contains("encapsulation ID of the DynamicData CDR format does not match the requested "
                     "encapsulation ID"));
    // Its key comes from its values.
    PRESKeyHash fromCdr{}, fromValues{};
    // The kept sample holds octets and no values, so the record has to read the key out of the
    // serialized form. The hash must equal the one from the original values; otherwise one
    // instance would appear as two, depending on how its sample is stored.
    ASSERT_TRUE(writer.record->instanceToKeyHash(writer.endpointData, &fromCdr, kept, 7));
    ASSERT_TRUE(writer.record->instanceToKeyHash(writer.endpointData, &fromValues, s.get(), 7));
    EXPECT_EQ(std::memcmp(fromCdr.value, fromValues.value, 16), 0);
    uint32_t handle = PRES_TYPEPLUGIN_SAMPLE_HANDLE_READER_POOL;
    reader.record->returnSample(reader.endpointData, kept, &handle);
}

TEST(DynamicDataPluginRecord, KeyHashesArePaddedKeysUpToSixteenOctetsElseDigests) {
    KeyedType t;
    Attached shortKey(t.shortKey.get(), PRES_TYPEPLUGIN_ENDPOINT_WRITER);
    Attached longKey(t.longKey.get(), PRES_TYPEPLUGIN_ENDPOINT_WRITER);
    Attached stringKey(t.stringKey.get(), PRES_TYPEPLUGIN_ENDPOINT_WRITER);

    Sample a = qolvtest::newSample(t.shortKey.get());
    ASSERT_EQ(DDS_DynamicData_set_long(a.get(), "id", 0, 0x01020304), DDS_RETCODE_OK);
    PRESKeyHash h{};
    ASSERT_TRUE(shortKey.record->instanceToKeyHash(shortKey.endpointData, &h, a.get(), 1));
    // The key is laid out in big-endian order whatever the machine uses, so 0x01020304 gives 1, 2,
    // 3, 4. The initializer fills the other 12 octets with zeros, which is the padding expected of
    // a 4 octet key.
    const unsigned char padded[16] = {1, 2, 3, 4};
    EXPECT_EQ(h.length, 16u);
    EXPECT_EQ(std::memcmp(h.value, padded, 16), 0);

    // long long, long long, long: 20 octets in XCDR1 (and XCDR2): digested.
    Sample b = qolvtest::newSample(t.longKey.get());
    // b is left unset and so counts as 0. The key becomes a = 1 in octets 0 to 7, b = 0 in 8 to 15
    // and c = 3 in 16 to 19, which is the array below.
    ASSERT_EQ(DDS_DynamicData_set_longlong(b.get(), "a", 0, 1), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_long(b.get(), "c", 0, 3), DDS_RETCODE_OK);
    unsigned char key[20] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3};
    unsigned char digest[16];
    ZUVCdrMD5_compute(key, sizeof key, digest);
    // The offsets 0, 8 and 16 come out the same whether a long long is aligned to 8 or to 4, so
    // one digest serves for an id of each family.
    for (uint16_t id : {uint16_t(1), uint16_t(7)}) {
        ASSERT_TRUE(longKey.record->instanceToKeyHash(longKey.endpointData, &h, b.get(), id));
        EXPECT_EQ(std::memcmp(h.value, digest, 16), 0) << id;
    }

    // An unbounded string key is always digested, even when short.
    Sample c = qolvtest::newSample(t.stringKey.get());
    ASSERT_EQ(DDS_DynamicData_set_string(c.get(), "k", 0, "k"), DDS_RETCODE_OK);
    // The string is stored as its length with the terminator, 2, then 'k' and a zero: 6 octets.
    // They would fit the 16 of a hash, but the choice to digest goes by the largest size the key
    // type can have, not by the size of this key.
    const unsigned char stringKeyBytes[6] = {0, 0, 0, 2, 'k', 0};
    ZUVCdrMD5_compute(stringKeyBytes, sizeof stringKeyBytes, digest);
    ASSERT_TRUE(stringKey.record->instanceToKeyHash(stringKey.endpointData, &h, c.get(), 1));
    EXPECT_EQ(std::memcmp(h.value, digest, 16), 0);
    // With an unbounded string in the type there is no true maximum, so the record answers with a
    // fixed ceiling for the key and for the whole sample alike. It lies 1024 below the bound given
    // to the string, and is no sensible size to allocate up front.
    EXPECT_EQ(stringKey.record->getSerializedKeyMaxSize(stringKey.endpointData, 1, 1, 0), 0x7FFFFBFFu);
    EXPECT_EQ(stringKey.record->getSerializedSampleMaxSize(stringKey.endpointData, 1, 1, 0), 0x7FFFFBFFu);
}

TEST(DynamicDataPluginRecord, KeyHashesFollowTheFamilyOfTheEncapsulation) {
    // A long then a long long: XCDR1 aligns the second to 8, XCDR2 to 4.
    Tc type = qolvtest::structTc("Aligned", {{"a", &DDS_g_tc_long, true}, {"b", &DDS_g_tc_longlong, true}});
    Attached ep(type.get(), PRES_TYPEPLUGIN_ENDPOINT_WRITER);
    Sample s = qolvtest::newSample(type.get());
    ASSERT_EQ(DDS_DynamicData_set_long(s.get(), "a", 0, 1), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_longlong(s.get(), "b", 0, 2), DDS_RETCODE_OK);
    // XCDR1 puts a in octets 0 to 3, pads 4 to 7 and puts b in 8 to 15. That is exactly 16 octets,
    // the longest key that is still copied and not digested.
    const unsigned char xcdr1[16] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    // XCDR2 puts b right after a, in octets 4 to 11. The 12 octet key is then padded with zeros,
    // so the same values give another hash than under XCDR1.
    const unsigned char xcdr2[16] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2};
    // Ids below 6 belong to XCDR1 and those from 6 up to XCDR2. Within a family the hash must not
    // change: ids 0 and 1 differ in the byte order of the data, but the key is hashed in
    // big-endian order for both. Nothing is asserted for 4 and 5.
    for (uint16_t id = 0; id <= 11; ++id) {
        if (id == 4 || id == 5) continue;
        PRESKeyHash h{};
        ASSERT_TRUE(ep.record->instanceToKeyHash(ep.endpointData, &h, s.get(), id)) << id;
        EXPECT_EQ(std::memcmp(h.value, id >= 6 ? xcdr2 : xcdr1, 16), 0) << id;
    }
}

// A sample that references the core's buffer, then read into as a
// caller's sample, gets a value buffer of its own: the core's buffer is
// left as it was.
TEST(DynamicDataPluginRecord, ASampleReadAgainLetsGoOfTheFormItHeld) {
    KeyedType t;
    Attached writer(t.shortKey.get(), PRES_TYPEPLUGIN_ENDPOINT_WRITER);
    Attached reader(t.shortKey.get(), PRES_TYPEPLUGIN_ENDPOINT_READER, true);
    Sample first = qolvtest::newSample(t.shortKey.get());
    ASSERT_EQ(DDS_DynamicData_set_long(first.get(), "id", 0, 1), DDS_RETCODE_OK);
    Bytes held = writer.serialize(first.get(), ZUV_CDR_ENCAPSULATION_ID_CDR2_LE);
    // A real copy, taken before the reader sees held, to compare with once the second read is
    // over.
    const Bytes original = held;
    ZUVCdrStream stream;
    ZUVCdrStream_init(&stream, held.data(), uint32_t(held.size()));
    void *target = stream.buffer;  // the core's buffer: the sample references it
    // Here the stream still has its header, so the encapsulation flag is 1. Because the target is
    // the stream's own buffer, the sample refers to held without copying it; held must therefore
    // stay alive and unmoved for as long as the sample uses it.
    ASSERT_TRUE(reader.record->deserialize(reader.endpointData, &target, nullptr, &stream, 1, 1, nullptr));
    auto *kept = static_cast<DDS_DynamicData *>(target);
    ASSERT_TRUE(DDS_DynamicData_is_cdr(kept));

    Sample second = qolvtest::newSample(t.shortKey.get());
    ASSERT_EQ(DDS_DynamicData_set_long(second.get(), "id", 0, 2), DDS_RETCODE_OK);
    // Longer than anything in the first sample, so a second read that reused the old storage would
    // write over held, and past its end.
    ASSERT_EQ(DDS_DynamicData_set_string(second.get(), "v", 0, "a longer value than the first had"), DDS_RETCODE_OK);
    Bytes next = writer.serialize(second.get(), ZUV_CDR_ENCAPSULATION_ID_CDR2_LE);
    ZUVCdrStream again;
    ZUVCdrStream_init(&again, next.data(), uint32_t(next.size()));
    void *same = kept;  // now a caller's sample: read by the interpreter
    // The same call as before, told apart only by its target: a sample instead of the stream's
    // buffer. The sample has to drop its reference to held before values are stored, and it leaves
    // the serialized form although this reader was asked to keep it.
    ASSERT_TRUE(reader.record->deserialize(reader.endpointData, &same, nullptr, &again, 1, 1, nullptr));
    EXPECT_EQ(held, original) << "the referenced buffer was written over";
    EXPECT_FALSE(DDS_DynamicData_is_cdr(kept));
    EXPECT_TRUE(DDS_DynamicData_equal(kept, second.get()));
    // Reading into the sample a second time did not change where it came from, so it still goes
    // back to the reader's pool.
    uint32_t handle = PRES_TYPEPLUGIN_SAMPLE_HANDLE_READER_POOL;
    reader.record->returnSample(reader.endpointData, kept, &handle);
}

TEST(DynamicDataPluginRecord, AKeySampleWithoutTheKeyAsksNothing) {
    KeyedType t;
    Attached reader(t.shortKey.get(), PRES_TYPEPLUGIN_ENDPOINT_READER);
    // With no buffer and no length there is nothing to read, not even a header. The calls can only
    // succeed if a request that does not ask for the key returns before touching the stream or the
    // null sample.
    ZUVCdrStream empty;
    ZUVCdrStream_init(&empty, nullptr, 0);
    EXPECT_TRUE(reader.record->deserializeKeySample(reader.endpointData, nullptr, &empty, 1, 0, nullptr));
    void *none = nullptr;
    EXPECT_TRUE(reader.record->deserializeKey(reader.endpointData, &none, nullptr, &empty, 1, 0, nullptr));
}

// ---- Writers and readers --------------------------------------------------------------------

class DynamicDataFlow : public ::testing::Test {
protected:
    Tc str = qolvtest::stringTc(0x7FFFFFFF);
    Tc type =
        qolvtest::structTc("Reading", {{"id", &DDS_g_tc_long, true}, {"site", str.get()}, {"value", &DDS_g_tc_double}});

    // Builds the chain in the order DDS needs: the type is registered before a topic names it, and
    // the topic exists before its endpoints. Writer and reader share one participant, and the
    // tests take right after writing without waiting.
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        participant = DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                                      DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant, nullptr);
        support = DDS_DynamicDataTypeSupport_new(type.get(), &DDS_DYNAMIC_DATA_TYPE_PROPERTY_DEFAULT);
        ASSERT_NE(support, nullptr);
        ASSERT_EQ(DDS_DynamicDataTypeSupport_register_type(support, participant, "Reading"), DDS_RETCODE_OK);
        DDS_Topic *topic = DDS_DomainParticipant_create_topic(participant, "Readings", "Reading",
                                                              &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(topic, nullptr);
        DDS_Publisher *pub = DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT, nullptr,
                                                                    DDS_STATUS_MASK_NONE);
        DDS_Subscriber *sub = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                                      DDS_STATUS_MASK_NONE);
        // The QoS is filled from the subscriber's defaults and only then changed; the other way
        // round the defaults would overwrite the two settings. It is finalized as soon as the
        // reader has been created from it.
        DDS_DataReaderQos rqos;
        DDS_DataReaderQos_initialize(&rqos);
        DDS_Subscriber_get_default_datareader_qos(sub, &rqos);
        rqos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        rqos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        // The reader is kept in its general form as well, because the narrowing test needs it to
        // try the wrong type and to reach the subscriber.
        untypedReader = DDS_Subscriber_create_datareader(sub, DDS_Topic_as_topicdescription(topic), &rqos, nullptr,
                                                         DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos_finalize(&rqos);
        writer = DDS_DynamicDataWriter_narrow(
            DDS_Publisher_create_datawriter(pub, topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE));
        reader = DDS_DynamicDataReader_narrow(untypedReader);
        ASSERT_NE(writer, nullptr);
        ASSERT_NE(reader, nullptr);
    }
    // The support is deleted last, after the participant that registered its type. The participant
    // in turn must be emptied before it can be deleted.
    void TearDown() override {
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        DDS_DynamicDataTypeSupport_delete(support);
    }

    // Writes three samples and returns them for comparison. The ids 0, 1 and 2 are the keys, so
    // each sample is an instance of its own, with the values 0, 1.5 and 3. The nil handle leaves
    // it to the writer to find the instance from the key.
    std::vector<Sample> written() {
        std::vector<Sample> out;
        const char *sites[] = {"north", "south", "east"};
        for (int i = 0; i < 3; ++i) {
            out.emplace_back(DDS_DynamicDataWriter_create_data_w_property(writer, &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT));
            EXPECT_EQ(DDS_DynamicData_set_long(out.back().get(), "id", 0, i), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DynamicData_set_string(out.back().get(), "site", 0, sites[i]), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DynamicData_set_double(out.back().get(), "value", 0, 1.5 * i), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DynamicDataWriter_write(writer, out.back().get(), &DDS_HANDLE_NIL), DDS_RETCODE_OK);
        }
        return out;
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    DDS_DynamicDataTypeSupport *support = nullptr;
    DDS_DataReader *untypedReader = nullptr;
    DDS_DynamicDataWriter *writer = nullptr;
    DDS_DynamicDataReader *reader = nullptr;
};

TEST_F(DynamicDataFlow, SamplesAreTakenOnLoanEqualToWhatWasWritten) {
    std::vector<Sample> sent = written();
    // Empty sequences without a maximum ask the reader to lend its samples instead of copying
    // them. The loan has to be returned before the sequences are finalized.
    DDS_DynamicDataSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_DynamicDataReader_take(reader, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                         DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE),
              DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicDataSeq_get_length(&data), 3);
    for (DDS_Long i = 0; i < 3; ++i) {
        // Compares by position, so besides the contents this checks that the samples come out in
        // the order they were written.
        EXPECT_TRUE(DDS_DynamicData_equal(DDS_DynamicDataSeq_get_reference(&data, i), sent[size_t(i)].get())) << i;
    }
    EXPECT_EQ(DDS_DynamicDataReader_return_loan(reader, &data, &infos), DDS_RETCODE_OK);
    DDS_DynamicDataSeq_finalize(&data);
    DDS_SampleInfoSeq_finalize(&infos);
}

TEST_F(DynamicDataFlow, SamplesAreTakenByCopyAndDisposalsArrive) {
    std::vector<Sample> sent = written();
    DDS_DynamicDataSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    // A maximum above zero on sequences that own their memory makes take copy into them. Room for
    // 4 is more than the 3 samples written, so the limit does not cut the result short.
    ASSERT_TRUE(DDS_DynamicDataSeq_set_maximum(&data, 4));
    ASSERT_TRUE(DDS_SampleInfoSeq_set_maximum(&infos, 4));
    ASSERT_EQ(DDS_DynamicDataReader_take(reader, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                         DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE),
              DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicDataSeq_get_length(&data), 3);
    EXPECT_TRUE(DDS_DynamicDataSeq_has_ownership(&data));
    for (DDS_Long i = 0; i < 3; ++i) {
        EXPECT_TRUE(DDS_DynamicData_equal(DDS_DynamicDataSeq_get_reference(&data, i), sent[size_t(i)].get())) << i;
    }
    // Disposing needs only the key, here id 1. The three data samples were already taken, so the
    // next take finds the disposal alone and reports a length of 1, reusing the same sequences.
    ASSERT_EQ(DDS_DynamicDataWriter_dispose(writer, sent[1].get(), &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicDataReader_take(reader, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                         DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE),
              DDS_RETCODE_OK);
    ASSERT_EQ(DDS_SampleInfoSeq_get_length(&infos), 1);
    const DDS_SampleInfo *info = DDS_SampleInfoSeq_get_reference(&infos, 0);
    EXPECT_EQ(info->instance_state, DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE);
    // Nothing was lent, as the sequences own their elements, and returning the loan still answers
    // OK. A caller can thus use the same closing steps for both ways of taking.
    EXPECT_EQ(DDS_DynamicDataReader_return_loan(reader, &data, &infos), DDS_RETCODE_OK);
    DDS_DynamicDataSeq_finalize(&data);
    DDS_SampleInfoSeq_finalize(&infos);
}

TEST_F(DynamicDataFlow, NarrowingOtherReadersAndWritersGivesNull) {
    // The test registers no type for this topic: DDS::String is a built-in type, known to the
    // participant already. It provides a reader that is certain not to carry DynamicData.
    DDS_Topic *topic = DDS_DomainParticipant_create_topic(participant, "Texts", "DDS::String", &DDS_TOPIC_QOS_DEFAULT,
                                                          nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(topic, nullptr);
    DDS_Subscriber *sub = DDS_DataReader_get_subscriber(untypedReader);
    DDS_DataReader *strings = DDS_Subscriber_create_datareader(
        sub, DDS_Topic_as_topicdescription(topic), &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(strings, nullptr);
    // Narrowing checks the type in both directions: a string reader is no DynamicData reader, and
    // the other way round. The null result is the only sign, so callers must test for it.
    EXPECT_EQ(DDS_DynamicDataReader_narrow(strings), nullptr);
    EXPECT_EQ(DDS_StringDataReader_narrow(untypedReader), nullptr);
    DDS_DynamicData *sample = DDS_DynamicDataReader_create_data_w_property(reader, &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT);
    ASSERT_NE(sample, nullptr);
    EXPECT_STREQ(DDS_TypeCode_name(DDS_DynamicData_get_type(sample), nullptr), "Reading");
    // Unlike the type support's delete_data, which returns a return code, this one answers true or
    // false, and a null sample counts as a failure.
    EXPECT_TRUE(DDS_DynamicDataReader_delete_data(reader, sample));
    EXPECT_FALSE(DDS_DynamicDataReader_delete_data(reader, nullptr));
}

}  // namespace

namespace {

// Printing leaves nothing behind once the process-wide records exist.
TEST(SampleText, BuiltinSamplesPrintThroughDynamicData) {
    // The struct holds non-const char pointers, so the literals need a cast. That is acceptable
    // only because printing reads the strings and does not change them.
    DDS_KeyedString sample = {const_cast<char *>("k"), const_cast<char *>("v")};
    DDS_PrintFormatProperty json = DDS_PRINT_FORMAT_PROPERTY_DEFAULT;
    json.kind = DDS_PRINT_FORMAT_KIND_JSON;
    json.indent_and_newlines = DDS_BOOLEAN_FALSE;
    DDS_UnsignedLong size = 0;
    ASSERT_EQ(DDS_KeyedStringPlugin_data_to_string(&sample, nullptr, &size, &json), DDS_RETCODE_OK);
    // Starts after the first call, which may create records that stay for the whole process and
    // would otherwise count as left behind. It is declared before text, so the vector has already
    // released its memory when this object is destroyed.
    qolvtest::HeapCheck heap;
    ASSERT_EQ(DDS_KeyedStringPlugin_data_to_string(&sample, nullptr, &size, &json), DDS_RETCODE_OK);
    std::vector<char> text(size);
    ASSERT_EQ(DDS_KeyedStringPlugin_data_to_string(&sample, text.data(), &size, &json), DDS_RETCODE_OK);
    EXPECT_STREQ(text.data(), "{\"key\":\"k\",\"value\":\"v\"}");
}

// A reader whose type keeps received samples serialized lends them in
// that form, holding exactly what was written; a copy into the caller's
// samples is read into values.
class KeptCdrFlow : public ::testing::Test {
protected:
    MixedType t;

    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        participant = DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                                      DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant, nullptr);
        DDS_DynamicDataTypeProperty_t property = DDS_DYNAMIC_DATA_TYPE_PROPERTY_DEFAULT;
        // The one setting that separates this fixture from the one above. It belongs to the type
        // support, so it reaches the reader through the registered type and not through the
        // reader's QoS.
        property.serialization.keep_cdr_format = DDS_BOOLEAN_TRUE;
        support = DDS_DynamicDataTypeSupport_new(t.type.get(), &property);
        ASSERT_EQ(DDS_DynamicDataTypeSupport_register_type(support, participant, "Mixed"), DDS_RETCODE_OK);
        DDS_Topic *topic = DDS_DomainParticipant_create_topic(participant, "Kept", "Mixed", &DDS_TOPIC_QOS_DEFAULT,
                                                              nullptr, DDS_STATUS_MASK_NONE);
        DDS_Publisher *pub = DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT, nullptr,
                                                                    DDS_STATUS_MASK_NONE);
        DDS_Subscriber *sub = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                                      DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos rqos;
        DDS_DataReaderQos_initialize(&rqos);
        DDS_Subscriber_get_default_datareader_qos(sub, &rqos);
        rqos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        // Mixed has no key, so both samples fall into the same instance. Under the default
        // history, which keeps the last one, the second sample could push out the first before it
        // is taken.
        rqos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        reader = DDS_DynamicDataReader_narrow(DDS_Subscriber_create_datareader(
            sub, DDS_Topic_as_topicdescription(topic), &rqos, nullptr, DDS_STATUS_MASK_NONE));
        DDS_DataReaderQos_finalize(&rqos);
        writer = DDS_DynamicDataWriter_narrow(
            DDS_Publisher_create_datawriter(pub, topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE));
        ASSERT_NE(writer, nullptr);
        ASSERT_NE(reader, nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        DDS_DynamicDataTypeSupport_delete(support);
    }

    // Two samples written: their serialized forms, as the writer's type
    // serializes them outside any endpoint.
    std::vector<Sample> writeTwo() {
        std::vector<Sample> out;
        for (int i = 0; i < 2; ++i) {
            out.emplace_back(qolvtest::newSample(t.type.get()));
            DDS_DynamicData *d = out.back().get();
            EXPECT_EQ(DDS_DynamicData_set_string(d, "s", 0, i == 0 ? "first" : "second"), DDS_RETCODE_OK);
            // Gives {0, 0, 0} and {1, 10, 100}. Together with strings of different length and ol
            // at 7 and 8 this makes two clearly different buffers, so samples that were mixed up
            // would not pass as equal. names, op and ou stay unset.
            DDS_Long values[3] = {i, 10 * i, 100 * i};
            EXPECT_EQ(DDS_DynamicData_set_long_array(d, "seq", 0, 3, values), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DynamicData_set_long(d, "ol", 0, 7 + i), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DynamicDataWriter_write(writer, d, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
        }
        return out;
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    DDS_DynamicDataTypeSupport *support = nullptr;
    DDS_DynamicDataWriter *writer = nullptr;
    DDS_DynamicDataReader *reader = nullptr;
};

TEST_F(KeptCdrFlow, LentSamplesKeepTheSerializedFormAndReadBackEqual) {
    std::vector<Sample> sent = writeTwo();
    DDS_DynamicDataSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_DynamicDataReader_take(reader, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                         DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE),
              DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicDataSeq_get_length(&data), 2);
    for (int i = 0; i < 2; ++i) {
        DDS_DynamicData *taken = DDS_DynamicDataSeq_get_reference(&data, i);
        ASSERT_TRUE(DDS_DynamicData_is_cdr(taken)) << "a lent sample keeps the serialized form";
        DDS_UnsignedLong length = 0;
        char *cdr = DDS_DynamicData_get_cdr_buffer(taken, &length);
        ASSERT_NE(cdr, nullptr);
        // The lent octets must equal what the writer's sample gives outside any endpoint, header
        // included. cdr points into the lent sample, so it may only be used until the loan is
        // returned.
        EXPECT_EQ(Bytes(cdr, cdr + length), toCdr(sent[i].get()));
        // Values are reached by loading the form into a sample of the type.
        Sample loaded = qolvtest::newSample(t.type.get());
        ASSERT_EQ(DDS_DynamicData_from_cdr_buffer(loaded.get(), cdr, length), DDS_RETCODE_OK);
        EXPECT_TRUE(DDS_DynamicData_equal(loaded.get(), sent[i].get()));
        DDS_Long value = 0;
        // A sample in serialized form has no members to look up, so a getter is refused with a
        // precondition error rather than reading the value out of the octets. Code that takes from
        // such a reader has to load the form first, as above.
        EXPECT_EQ(DDS_DynamicData_get_long(taken, &value, "ol", 0), DDS_RETCODE_PRECONDITION_NOT_MET);
    }
    EXPECT_EQ(DDS_DynamicDataReader_return_loan(reader, &data, &infos), DDS_RETCODE_OK);
}

TEST_F(KeptCdrFlow, CopiesIntoTheCallersSamplesAreValues) {
    std::vector<Sample> sent = writeTwo();
    DDS_DynamicDataSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    // Owned room is what changes the outcome compared with the previous test: the reader is the
    // same and still keeps the serialized form, but copying into the caller's samples turns it
    // into values that getters can read.
    ASSERT_TRUE(DDS_DynamicDataSeq_set_maximum(&data, 4));
    ASSERT_TRUE(DDS_SampleInfoSeq_set_maximum(&infos, 4));
    ASSERT_EQ(DDS_DynamicDataReader_take(reader, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                         DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE),
              DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicDataSeq_get_length(&data), 2);
    for (int i = 0; i < 2; ++i) {
        DDS_DynamicData *taken = DDS_DynamicDataSeq_get_reference(&data, i);
        EXPECT_FALSE(DDS_DynamicData_is_cdr(taken));
        EXPECT_TRUE(DDS_DynamicData_equal(taken, sent[i].get()));
    }
    DDS_DynamicDataSeq_finalize(&data);
    DDS_SampleInfoSeq_finalize(&infos);
}

}  // namespace
