// The generic type plug-in over samples in the application's memory:
// direct conversions to and from CDR, registration with a participant for
// C endpoints, member operations, and what types without codecs or keys
// offer.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "../cpp_domain/exception_text.h"
#include "dds/dds.hpp"
#include "dds_c/dds_c.h"
#include "test_support.h"
#include "warm_up.h"

namespace {

using zuv::core::xtypes::primitive_type;
using zuv::topic::cdr::CSampleWrapper;
using zuv::topic::cdr::GenericTypePluginFactory;
using TypePlugin = GenericTypePluginFactory::TypePlugin;
using Extensibility = dds::core::xtypes::ExtensibilityKind;

// Checks that plain C structs in application memory can be described at run time, turned into a
// plug-in and carried through CDR by it. Each test fills a GenericTypePluginFactory with a type,
// its size and its member offsets, asks the same factory for the TypePlugin, and hands samples
// over through wrap, which changes only the pointer's type and copies nothing. Nothing here
// deletes a plug-in; the factory stays in scope for as long as its plug-in is used. The later
// tests cover samples that own heap memory, types that lack some operations, and use through a
// participant.
template <typename T>
CSampleWrapper *wrap(T *sample) {
    return reinterpret_cast<CSampleWrapper *>(sample);
}
template <typename T>
const CSampleWrapper *wrap(const T *sample) {
    return reinterpret_cast<const CSampleWrapper *>(sample);
}

struct Pair {
    int32_t a;
    int32_t b;
};

// Members are added in the order of the offset list, so the first one added lies at offsetof(Pair,
// a) and the second at offsetof(Pair, b). Both are added before the plug-in is created from the
// type.
TypePlugin *pairPlugin(GenericTypePluginFactory &factory, const char *name = "Pair") {
    auto &type =
        factory.create_struct(name, Extensibility::FINAL, sizeof(Pair), {offsetof(Pair, a), offsetof(Pair, b)});
    factory.add_member(type, "a", primitive_type<int32_t>());
    factory.add_member(type, "b", primitive_type<int32_t>());
    return factory.create_type_plugin(type);
}

TEST(GenericTypePlugin, AFinalStructOfTwoLongsTravelsThroughACdrBuffer) {
    GenericTypePluginFactory factory(true);
    TypePlugin *plugin = pairPlugin(factory);
    EXPECT_EQ(plugin->type_name(), "Pair");
    EXPECT_EQ(plugin->sample_size(), sizeof(Pair));

    // The four octets of 0x01020304 all differ, so a wrong byte order would come back as
    // 0x04030201, and -5 shows that the sign survives.
    const Pair in{-5, 0x01020304};
    // A null buffer turns the call into a size query: 4 octets of encapsulation header and two
    // 4-octet integers make 12.
    EXPECT_EQ(plugin->serialize_to_cdr_buffer(nullptr, 0, wrap(&in)), 12u) << "the size it then writes";
    std::vector<char> wire;
    plugin->serialize_to_cdr_buffer(wire, wrap(&in), DDS_XCDR_DATA_REPRESENTATION);
    ASSERT_EQ(wire.size(), 12u);
    // The header begins with the 16-bit encapsulation identifier, high octet first, and
    // little-endian CDR is 0x0001, so the 1 stands in the second octet.
    EXPECT_EQ(wire[1], 1) << "little-endian XCDR on this host";
    char fixed[12];
    EXPECT_EQ(plugin->serialize_to_cdr_buffer(fixed, sizeof fixed, wrap(&in)), 12u);
    // The vector overload sizes its own buffer and the fixed one reports what it used; both must
    // give the same 12 octets.
    EXPECT_EQ(std::vector<char>(fixed, fixed + 12), wire);

    Pair out{};
    plugin->deserialize_from_cdr_buffer(wrap(&out), wire);
    EXPECT_EQ(out.a, -5);
    EXPECT_EQ(out.b, 0x01020304);
}

TEST(GenericTypePlugin, ConversionFailuresNameTheType) {
    GenericTypePluginFactory factory(true);
    TypePlugin *plugin = pairPlugin(factory);
    Pair sample{1, 2};
    // Eight octets are four short of the 12 that a Pair needs.
    char small[8];
    EXPECT_THROW(plugin->serialize_to_cdr_buffer(small, sizeof small, wrap(&sample)), dds::core::Error);
    std::vector<char> wire;
    plugin->serialize_to_cdr_buffer(wire, wrap(&sample));
    // Ten octets leave the header and the whole of a, but only two of the four octets of b.
    wire.resize(10);
    try {
        plugin->deserialize_from_cdr_buffer(wrap(&sample), wire);
        ADD_FAILURE() << "a truncated sample was accepted";
    } catch (const dds::core::Error &e) {
        EXPECT_NE(std::string(e.what()).find("Error deserializing data sample for type 'Pair'"), std::string::npos)
            << e.what();
    }
    // The representation is checked even in a size query, where nothing would be written.
    EXPECT_THROW(plugin->serialize_to_cdr_buffer(nullptr, 0, wrap(&sample), 1), dds::core::IllegalOperationError)
        << "no native encapsulation for XML";
    // A null buffer is allowed but a null sample is not, since there is nothing to measure.
    EXPECT_THROW(plugin->serialize_to_cdr_buffer(nullptr, 0, nullptr), dds::core::InvalidArgumentError);
}

// Strings and sequences are owned by the sample: the plug-in initializes,
// resizes, fills and releases them without leaking.
struct Record {
    // Heap string owned by the sample; replacing it means freeing the old one first.
    char *name;
    DDS_LongSeq values;
    int32_t count;
};

TEST(GenericTypePlugin, SamplesWithStringsAndSequencesAreManagedWhole) {
    // Must run before the HeapCheck is made, so that the libraries' one-time allocations fall
    // outside what it measures.
    qolvtest::warmUpTypePlugins();
    // Declared before the factory and therefore destroyed after it, when the types and the plug-in
    // are already gone.
    qolvtest::HeapCheck heap;
    GenericTypePluginFactory factory(true);
    // The bound of 4 is what the later resize to 5 runs into.
    auto &values = factory.create_sequence(primitive_type<int32_t>(), 4);
    auto &type = factory.create_struct("Record", Extensibility::MUTABLE, sizeof(Record),
                                       {offsetof(Record, name), offsetof(Record, values), offsetof(Record, count)});
    factory.add_member(type, "name", zuv::core::xtypes::StringTypeImpl(16));
    factory.add_member(type, "values", values);
    // The last argument makes count the key, which is why the plug-in reports a user key and a
    // key-only sample carries count.
    factory.add_member(type, "count", primitive_type<int32_t>(), -1, true);
    TypePlugin *plugin = factory.create_type_plugin(type);
    EXPECT_EQ(plugin->native().getKeyKind(), PRES_TYPEPLUGIN_USER_KEY);
    // For a struct the index comes back unchanged and is not checked against the members: Record
    // has three, yet 5 gives 5. The union further down refuses an index past its end.
    EXPECT_EQ(plugin->get_instruction_index_from_member_index(5), 5u);

    Record in{};
    plugin->initialize_sample(wrap(&in));
    EXPECT_STREQ(in.name, "");
    // Member index 1 is values, and 3 lies within its bound of 4.
    plugin->resize_member(wrap(&in), plugin->get_instruction_index_from_member_index(1), 3);
    ASSERT_EQ(DDS_LongSeq_get_length(&in.values), 3);
    *DDS_LongSeq_get_reference(&in.values, 2) = 42;
    // The refused resize leaves the sequence at three elements, as the round trip below shows.
    EXPECT_THROW(plugin->resize_member(wrap(&in), 1, 5), dds::core::Error) << "above the bound";
    // The empty string made by initialize_sample is freed before the pointer is overwritten, or it
    // would leak. Its replacement comes from DDS_String_dup because finalize_sample will release
    // it.
    DDS_String_free(in.name);
    in.name = DDS_String_dup("hello");
    in.count = 3;

    std::vector<char> wire;
    plugin->serialize_to_cdr_buffer(wire, wrap(&in), DDS_XCDR2_DATA_REPRESENTATION);
    EXPECT_EQ(wire.size(), plugin->serialized_sample_size(wrap(&in), DDS_XCDR2_DATA_REPRESENTATION));
    EXPECT_LE(wire.size(), plugin->serialized_sample_max_size(DDS_XCDR2_DATA_REPRESENTATION));

    // Only zeroed, not initialized like key below, so deserializing has to provide the string and
    // the sequence memory itself.
    Record out{};
    plugin->deserialize_from_cdr_buffer(wrap(&out), wire);
    EXPECT_STREQ(out.name, "hello");
    ASSERT_EQ(DDS_LongSeq_get_length(&out.values), 3);
    EXPECT_EQ(*DDS_LongSeq_get_reference(&out.values, 2), 42);
    EXPECT_EQ(out.count, 3);

    Record key{};
    plugin->initialize_sample(wrap(&key));
    std::vector<char> keyWire;
    // The final true selects the key-only form on both sides, so only count is compared
    // afterwards.
    plugin->serialize_to_cdr_buffer(keyWire, wrap(&in), DDS_XCDR2_DATA_REPRESENTATION, true);
    plugin->deserialize_from_cdr_buffer(wrap(&key), keyWire, true);
    EXPECT_EQ(key.count, 3);

    // Each of the three samples owns memory by now, key included, since initialize_sample gave it
    // a string.
    plugin->finalize_sample(wrap(&in));
    plugin->finalize_sample(wrap(&out));
    plugin->finalize_sample(wrap(&key));
}

TEST(GenericTypePlugin, AnAliasOnlyInitializesAndFinalizes) {
    GenericTypePluginFactory factory(true);
    auto &alias = factory.create_alias("A", primitive_type<int32_t>(), sizeof(int32_t));
    TypePlugin *plugin = factory.create_type_plugin(alias);
    // Starts away from zero so that the 0 checked below proves that initialization wrote to it.
    int32_t value = 9;
    plugin->initialize_sample(wrap(&value));
    EXPECT_EQ(value, 0);
    const char *const expected = "Illegal operation error: Type 'A' doesn't support ";
    const struct {
        const char *operation;
        std::function<void()> call;
    } cases[] = {
        {"serialize", [&] { plugin->serialize_to_cdr_buffer(nullptr, 0, wrap(&value)); }},
        {"deserialize", [&] { plugin->deserialize_from_cdr_buffer(wrap(&value), std::vector<char>(8)); }},
        {"serialized_sample_size", [&] { plugin->serialized_sample_size(wrap(&value)); }},
        {"serialized_sample_max_size", [&] { plugin->serialized_sample_max_size(); }},
    };
    // The label of a case doubles as the expected end of its message, so it must match the
    // operation name in the error text exactly.
    for (const auto &c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.operation << " was allowed";
        } catch (const dds::core::IllegalOperationError &e) {
            EXPECT_EQ(std::string(e.what()), expected + std::string(c.operation));
        }
    }
}

TEST(GenericTypePlugin, AUnionGetsNoKeyOperationsAndIndexesItsMembersAfterTheDiscriminator) {
    GenericTypePluginFactory factory(true);
    // Eight octets in all: the 4-octet discriminator at offset 0 and the single member at offset
    // 4.
    auto &choice = factory.create_union("OneOf", primitive_type<int32_t>(), Extensibility::FINAL, 8, {4});
    // Here the last argument lists the discriminator values that select the member, so 1 selects
    // it.
    factory.add_member(choice, "only", primitive_type<int32_t>(), {1});
    TypePlugin *plugin = factory.create_type_plugin(choice);
    const PRESTypePlugin &record = plugin->native();
    EXPECT_EQ(record.getKeyKind(), PRES_TYPEPLUGIN_NO_KEY);
    EXPECT_EQ(record.instanceToKeyHash, nullptr);
    EXPECT_EQ(record.serializeKey, nullptr);
    EXPECT_EQ(record.getKey, nullptr);
    // Index 0 is the discriminator and 1 the only member, so 2 is already out of range.
    EXPECT_EQ(plugin->get_instruction_index_from_member_index(0), 0u);
    EXPECT_EQ(plugin->get_instruction_index_from_member_index(1), 1u);
    EXPECT_THROW(plugin->get_instruction_index_from_member_index(2), dds::core::InvalidArgumentError);

    // Two integers mirror the union's layout: the discriminator 1 selects the member, and 77 is
    // its value.
    int32_t in[2] = {1, 77};
    std::vector<char> wire;
    plugin->serialize_to_cdr_buffer(wire, wrap(in));
    int32_t out[2] = {0, 0};
    plugin->deserialize_from_cdr_buffer(wrap(out), wire);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 77);
}

TEST(GenericTypePlugin, ARegisteredPluginServesCEndpoints) {
    GenericTypePluginFactory factory(true);
    TypePlugin *plugin = pairPlugin(factory);
    dds::domain::DomainParticipant participant(0);
    DDS_DomainParticipant *native = participant->native_participant();
    // Without a name of its own the type is registered under type_name(), here "Pair".
    plugin->register_type(participant);
    EXPECT_TRUE(participant->is_type_registered("Pair"));
    plugin->register_type(participant, "PairAgain");
    EXPECT_TRUE(participant->is_type_registered("PairAgain"));

    // The C call finds the type by its registered name alone, so the registration has to come
    // first.
    DDS_Topic *topic = DDS_DomainParticipant_create_topic(native, "Pairs", "Pair", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(topic, nullptr);
    DDS_Publisher *publisher = DDS_DomainParticipant_create_publisher(native, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    DDS_Subscriber *subscriber =
        DDS_DomainParticipant_create_subscriber(native, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    DDS_DataWriter *writer = DDS_Publisher_create_datawriter(publisher, topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, 0);
    DDS_DataReader *reader = DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic),
                                                              &DDS_DATAREADER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(reader, nullptr);
    const Pair sample{3, 4};
    // The untyped write takes the address of the plain Pair, so the registered plug-in has to know
    // its layout. The test ends at the accepted write and takes nothing from the reader.
    EXPECT_EQ(DDS_DataWriter_write_untyped_generalI(writer, nullptr, nullptr, &sample, &DDS_HANDLE_NIL),
              DDS_RETCODE_OK);

    dds::domain::DomainParticipant none(dds::core::null);
    EXPECT_THROW(plugin->register_type(none), dds::core::NullReferenceError);
    participant.close();
    // Closing does not make the reference null, so this error differs from the one for a null
    // participant above.
    EXPECT_THROW(plugin->register_type(participant), dds::core::AlreadyClosedError);
}

}  // namespace
