// What a participant registers: DynamicData types and C++ content filters,
// including filters that C code registered in the same participant.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dds/dds.hpp"
#include "dds_c/dds_c.h"
#include "exception_text.h"
#include "eventually.h"

namespace {

using dds::domain::DomainParticipant;
using namespace dds::core::xtypes;

using qolvtest::endsWith;
using qolvtest::textOf;

// Registers DynamicData types and content filters with participants and checks how long each
// registration lasts. The Shape type built here has the number x, which EvenFilter reads to decide
// on a sample. Filters are handed over as shared pointers and watched through weak ones, which
// expire when the participant lets go of them. One test runs real samples through such a filter
// with C entities; the last mixes in a filter registered by C code, whose data must stay
// untouched.
StructType shapeType() {
    return StructType("Shape",
                      {Member("x", zuv::core::xtypes::primitive_type<int32_t>()), Member("color", StringType(32))});
}

TEST(TypeRegistration, RegisterFindAndUnregisterADynamicDataType) {
    DomainParticipant participant(0);
    const StructType shape = shapeType();
    zuv::domain::register_type(participant, "Shape", shape);
    EXPECT_TRUE(participant->is_type_registered("Shape"));
    EXPECT_EQ(zuv::domain::find_type(participant, "Shape"), shape);
    // This overload gets no type and relies on one registered before under that name. It succeeds
    // for "Shape" here and throws for the unknown "X" below.
    EXPECT_NO_THROW(dds::topic::topic_type_support<DynamicData>::register_type(participant, "Shape"));

    // A missing type is an exception that carries the name asked for, not an empty result.
    const std::string missing = textOf<dds::core::Error>([&] { (void)zuv::domain::find_type(participant, "nope"); });
    EXPECT_TRUE(endsWith(missing, "Failed to get nope")) << missing;

    participant->unregister_type("Shape");
    EXPECT_FALSE(participant->is_type_registered("Shape"));
    const std::string unknown = textOf<dds::core::PreconditionNotMetError>(
        [&] { dds::topic::topic_type_support<DynamicData>::register_type(participant, "X"); });
    EXPECT_NE(unknown.find("DynamicData type 'X' not registered. Use zuv::domain::register_dynamicdata_type()"),
              std::string::npos)
        << unknown;
    participant.close();
    EXPECT_THROW(zuv::domain::register_type(participant, "Shape", shape), dds::core::AlreadyClosedError);
}

// Passes the samples whose x the first parameter divides (2 without one).
class EvenFilter : public zuv::topic::ContentFilter<DynamicData> {
public:
    bool evaluate(const DynamicData &sample, const std::vector<std::string> &parameters) const override {
        // Parameters arrive as text, and std::stoi throws on one that is not a number. With "3", x
        // = 6 passes (6 % 3 is 0) and x = 4 does not (4 % 3 is 1).
        const int32_t divisor = parameters.empty() ? 2 : std::stoi(parameters.front());
        return sample.value<int32_t>("x") % divisor == 0;
    }
};

TEST(ContentFilterRegistration, TheFilterLivesAsLongAsItsRegistration) {
    DomainParticipant participant(0);
    auto filter = std::make_shared<EvenFilter>();
    std::weak_ptr<EvenFilter> watched = filter;
    participant->register_contentfilter(zuv::topic::CustomFilter<zuv::topic::ContentFilterBase>(filter), "evens");
    // Drops the test's own pointer. Otherwise the filter would outlive its registration and the
    // expiry check after unregistering would fail.
    filter.reset();
    EXPECT_FALSE(watched.expired()) << "the registration keeps the filter";

    void *filterData = DDS_DomainParticipant_lookup_contentfilter(participant->native_participant(), "evens");
    ASSERT_NE(filterData, nullptr);
    // The C lookup returns the filter data, which leads back to the same C++ filter. The pointer
    // from lock() lasts only for this statement, so it does not keep the filter alive.
    EXPECT_EQ(zuv::topic::get_filter_ref(filterData), watched.lock());

    participant->unregister_contentfilter("evens");
    EXPECT_EQ(DDS_DomainParticipant_lookup_contentfilter(participant->native_participant(), "evens"), nullptr);
    EXPECT_TRUE(watched.expired());
    const std::string again = textOf<dds::core::Error>([&] { participant->unregister_contentfilter("evens"); });
    EXPECT_TRUE(endsWith(again, "Failed to get content filter")) << again;
    // The filter data of a C++ filter is read as a weak pointer to its holder. An empty one acts
    // as a holder that is gone, and must give an exception rather than a null filter.
    std::weak_ptr<zuv::topic::FilterHolderImpl> expired;
    EXPECT_THROW((void)zuv::topic::get_filter_ref(&expired), dds::core::AlreadyClosedError);
    participant.close();
}

// The x values a DynamicData reader takes now.
std::vector<int32_t> takeXs(DDS_DynamicDataReader *reader) {
    std::vector<int32_t> xs;
    // Sequences without memory of their own make take lend the reader's samples instead of copying
    // them, so each successful take needs a return_loan.
    DDS_DynamicDataSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    // Having no data also ends here, with an empty result and no loan to give back.
    if (DDS_DynamicDataReader_take(reader, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                   DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
        return xs;
    }
    for (DDS_Long i = 0; i < DDS_DynamicDataSeq_get_length(&data); ++i) {
        // The C sample is read in place as a C++ DynamicData. It belongs to the reader and is good
        // only until the loan is returned, so the value is copied out now.
        xs.push_back(
            reinterpret_cast<const DynamicData *>(DDS_DynamicDataSeq_get_reference(&data, i))->value<int32_t>("x"));
    }
    EXPECT_EQ(DDS_DynamicDataReader_return_loan(reader, &data, &infos), DDS_RETCODE_OK);
    return xs;
}

TEST(ContentFilterRegistration, AFilteredTopicOfCCodeDecidesThroughTheFilterWithItsParameters) {
    DomainParticipant participant(0);
    const StructType shape = shapeType();
    // The type must be registered before the topic, which refers to it by name.
    zuv::domain::register_type(participant, "Shape", shape);
    auto filter = std::make_shared<EvenFilter>();
    std::weak_ptr<EvenFilter> watched = filter;
    // The pointer is moved in, so the registration is the only owner from here on.
    participant->register_contentfilter(zuv::topic::CustomFilter<zuv::topic::ContentFilterBase>(std::move(filter)),
                                        "divisible");

    DDS_DomainParticipant *native = participant->native_participant();
    DDS_Topic *topic =
        DDS_DomainParticipant_create_topic(native, "Shapes", "Shape", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(topic, nullptr);
    DDS_StringSeq parameters = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_StringSeq_ensure_length(&parameters, 1, 1));
    *DDS_StringSeq_get_reference(&parameters, 0) = DDS_String_dup("3");
    DDS_ContentFilteredTopic *filtered = DDS_DomainParticipant_create_contentfilteredtopic_with_filter(
        native, "ShapesBy3", topic, "x", &parameters, "divisible");
    // The sequence frees its strings, which is why "3" was put in as a DDS_String_dup copy. The
    // filtered topic does not depend on the sequence after its creation.
    DDS_StringSeq_finalize(&parameters);
    ASSERT_NE(filtered, nullptr);

    DDS_DataReaderQos readerQos;
    DDS_DataReaderQos_initialize(&readerQos);
    DDS_DomainParticipant_get_default_datareader_qos(native, &readerQos);
    // Reliable with all history, so that no passing sample is lost. Shape has no key, so its
    // samples form one instance, and a history of depth 1 would let 6 replace an untaken 3.
    readerQos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    readerQos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    DDS_Subscriber *subscriber =
        DDS_DomainParticipant_create_subscriber(native, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    DDS_DynamicDataReader *reader = DDS_DynamicDataReader_narrow(DDS_Subscriber_create_datareader(
        subscriber, DDS_ContentFilteredTopic_as_topicdescription(filtered), &readerQos, nullptr, 0));
    DDS_DataReaderQos_finalize(&readerQos);
    DDS_Publisher *publisher = DDS_DomainParticipant_create_publisher(native, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    DDS_DynamicDataWriter *writer = DDS_DynamicDataWriter_narrow(
        DDS_Publisher_create_datawriter(publisher, topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, 0));
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);
    // Samples written before the writer and reader match could be missed by the reader, so writing
    // waits for the match.
    ASSERT_TRUE(qolvtest::eventually([&] {
        DDS_PublicationMatchedStatus matched = DDS_PublicationMatchedStatus_INITIALIZER;
        DDS_DataWriter_get_publication_matched_status(DDS_DynamicDataWriter_as_datawriter(writer), &matched);
        return matched.current_count == 1;
    }));

    for (int32_t x = 1; x <= 6; ++x) {
        DynamicData sample(shape);
        sample.value("x", x);
        ASSERT_EQ(DDS_DynamicDataWriter_write(writer, &sample.native(), &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    }
    std::vector<int32_t> taken;
    EXPECT_TRUE(qolvtest::eventually([&] {
        // Taking removes the samples from the reader, and they may arrive in several batches, so
        // each poll adds to those already taken.
        for (int32_t x : takeXs(reader)) taken.push_back(x);
        return taken.size() >= 2;
    }));
    // Of 1 to 6 only 3 and 6 are divisible by 3. Had the parameter been lost, the default divisor
    // 2 would have let 2, 4 and 6 through.
    EXPECT_EQ(taken, (std::vector<int32_t>{3, 6}));

    // The C entities using the filter go with the participant, the filter
    // after them.
    EXPECT_NO_THROW(participant.close());
    EXPECT_TRUE(watched.expired());
}

// A filter registered by C code, whose filter data is not a C++ holder.
DDS_ReturnCode_t compileNothing(void *, void **compiled, const char *, const DDS_StringSeq *, const DDS_TypeCode *,
                                const char *, void *) {
    *compiled = nullptr;
    // Success with a null compiled filter is enough, as the other two callbacks ignore their
    // arguments.
    return DDS_RETCODE_OK;
}
DDS_Boolean passEverything(void *, void *, const void *, const DDS_FilterSampleInfo *) { return DDS_BOOLEAN_TRUE; }
void finalizeNothing(void *, void *) {}

TEST(ContentFilterRegistration, FiltersRegisteredByCAreUnregisteredWithoutReadingTheirData) {
    DomainParticipant participant(0);
    int cData = 7;  // not a holder: reading it as one would be a fault
    // Empty braces set the members not assigned below to zero.
    DDS_ContentFilter cFilter{};
    cFilter.compile = compileNothing;
    cFilter.evaluate = passEverything;
    cFilter.finalize = finalizeNothing;
    // The participant gets a bare pointer to a local, which stays valid because the participant is
    // closed before the test ends.
    cFilter.filter_data = &cData;
    ASSERT_EQ(DDS_DomainParticipant_register_contentfilter(participant->native_participant(), "from_c", &cFilter),
              DDS_RETCODE_OK);
    // The C++ call has to recognise that this filter is not its own and remove it without treating
    // the int as a holder.
    participant->unregister_contentfilter("from_c");
    EXPECT_EQ(DDS_DomainParticipant_lookup_contentfilter(participant->native_participant(), "from_c"), nullptr);

    // Closing sweeps both kinds and releases the C++ one.
    ASSERT_EQ(DDS_DomainParticipant_register_contentfilter(participant->native_participant(), "from_c", &cFilter),
              DDS_RETCODE_OK);
    // A C++ filter joins the C one, so the participant holds one of each kind when it closes.
    auto filter = std::make_shared<EvenFilter>();
    std::weak_ptr<EvenFilter> watched = filter;
    participant->register_contentfilter(zuv::topic::CustomFilter<zuv::topic::ContentFilterBase>(std::move(filter)),
                                        "evens");
    participant.close();
    EXPECT_TRUE(watched.expired());
    // Still 7: neither way of removing the C filter wrote through its data pointer.
    EXPECT_EQ(cData, 7);
}

}  // namespace
