// Topic queries of a reader: made from selections, found again by GUID
// (also those C code made, which dropping never deletes), closed with
// their reader; the value of a received query; and coherent access to a
// subscriber.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../cpp_domain/exception_text.h"
#include "dds/dds.hpp"
#include "dds_c/dds_c.h"
#include "dds_c/dds_c_topic_query.h"
#include "test_support.h"

namespace {

using dds::sub::AnyDataReader;
using zuv::sub::TopicQuery;
using zuv::sub::TopicQueryData;
using zuv::sub::TopicQuerySelection;
using zuv::sub::TopicQuerySelectionKind;
using namespace dds::core::xtypes;

constexpr int32_t kQueryDomain = 58;

// The fixture gives each test a live reader of a plain one-member topic. Queries are made from the
// C++ reader, and the C reader behind it serves to check what really exists underneath.
class TopicQueryFixture : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the participant is closed while the topic and
    // reader objects still exist, also after a test that closed the reader itself.
    void TearDown() override { participant.close(); }

    DDS_DataReader *nativeReader() const { return reader->native_reader(); }

    // The order of these members matters: they are initialized as declared, and the topic needs
    // the participant and the type, the reader the subscriber and the topic.
    dds::domain::DomainParticipant participant{kQueryDomain};
    StructType type{"Reading", {Member("value", zuv::core::xtypes::primitive_type<int32_t>())}};
    dds::topic::Topic<DynamicData> topic{participant, "Readings", type};
    dds::sub::Subscriber subscriber{participant};
    dds::sub::DataReader<DynamicData> reader{subscriber, topic};
};

TEST_F(TopicQueryFixture, AQueryIsFoundByItsGuidUntilItIsClosed) {
    TopicQuery query = TopicQuery::SelectAll(reader);
    EXPECT_FALSE(query.closed());
    EXPECT_TRUE(query.datareader() == AnyDataReader(reader));
    // Taken while the query is open, because guid() throws once it is closed and the C lookup
    // below still needs the value.
    const zuv::core::Guid guid = query.guid();
    TopicQuery found = zuv::sub::find_topic_query(reader, guid);
    // Comparing delegates shows that the lookup gave the very object made above, not a second one
    // for the same C query.
    EXPECT_EQ(found.delegate(), query.delegate());
    // A GUID that belongs to no query gives a nil object instead of an exception.
    EXPECT_TRUE(zuv::sub::find_topic_query(reader, zuv::core::Guid()).is_nil());

    query.close();
    EXPECT_TRUE(query.closed());
    // Asks the C reader directly: closing must delete the C query, not just mark the C++ object.
    EXPECT_EQ(DDS_DataReader_lookup_topic_query(nativeReader(), &guid.native()), nullptr);
    const std::string text = qolvtest::textOf<dds::core::AlreadyClosedError>([&] { query.guid(); });
    EXPECT_NE(text.find("TopicQuery already closed"), std::string::npos) << text;
    // A second close does nothing, while other uses of a closed query throw.
    EXPECT_NO_THROW(query.close());
}

TEST_F(TopicQueryFixture, TheCQueryCarriesTheSelection) {
    struct Case {
        const char *name;
        std::string filter_name;
        TopicQuerySelectionKind kind;
        const char *expected_class;
    };
    // Both rows expect the same filter class but have different kinds, so a kind that was ignored
    // or fixed would fail one of them.
    const Case cases[] = {
        {"no filter name", "", TopicQuerySelectionKind::CONTINUOUS, "DDSSQL"},
        {"the SQL filter", "DDSSQL", TopicQuerySelectionKind::HISTORY_SNAPSHOT, "DDSSQL"},
    };
    for (const Case &c : cases) {
        // The parameters fill the placeholders by position: "1" belongs to %0 and "9" to %1, which
        // is why index 1 is compared with "9" below.
        dds::topic::Filter filter("value > %0 and value < %1", {"1", "9"});
        filter.name(c.filter_name);
        TopicQuery query(reader, TopicQuerySelection(filter, c.kind));
        // A fresh C structure for each case: initialized before get_selection fills it and
        // finalized at the end of the pass, so nothing carries over to the next one.
        DDS_TopicQuerySelection selection = DDS_TOPIC_QUERY_SELECTION_USE_READER_CONTENT_FILTER;
        ASSERT_TRUE(DDS_TopicQuerySelection_initialize(&selection));
        ASSERT_EQ(DDS_TopicQuery_get_selection(query->native_topic_query(), &selection), DDS_RETCODE_OK) << c.name;
        EXPECT_STREQ(selection.filter_class_name, c.expected_class) << c.name;
        EXPECT_STREQ(selection.filter_expression, "value > %0 and value < %1") << c.name;
        // Fatal on a wrong length, because the next check reads the element at index 1.
        ASSERT_EQ(DDS_StringSeq_get_length(&selection.filter_parameters), 2) << c.name;
        EXPECT_STREQ(*DDS_StringSeq_get_reference(&selection.filter_parameters, 1), "9") << c.name;
        // The C++ and C enumerations are separate types, so the kinds are compared as numbers.
        EXPECT_EQ(static_cast<int>(selection.kind), static_cast<int>(c.kind.underlying())) << c.name;
        DDS_TopicQuerySelection_finalize(&selection);
    }
    // The reader's own filter: every sample of a plain topic.
    EXPECT_FALSE(TopicQuery::UseReaderContentFilter(reader).closed());
}

TEST(TopicQuerySelection, FiltersThatDifferOnlyInTheirNamesAreEqual) {
    dds::topic::Filter sql("value > 1");
    dds::topic::Filter named("value > 1");
    named.name("OtherFilter");
    EXPECT_EQ(TopicQuerySelection(sql), TopicQuerySelection(named));
    // From here each comparison changes one thing against the first selection: the parameters, the
    // expression, then the kind. The last one also shows that the kind used when none is given is
    // not CONTINUOUS.
    EXPECT_NE(TopicQuerySelection(sql), TopicQuerySelection(dds::topic::Filter("value > 1", {"x"})));
    EXPECT_NE(TopicQuerySelection(sql), TopicQuerySelection(dds::topic::Filter("value > 2")));
    EXPECT_NE(TopicQuerySelection(sql), TopicQuerySelection(sql, TopicQuerySelectionKind::CONTINUOUS));
}

TEST_F(TopicQueryFixture, AQueryOfCCodeIsFoundOnceAndOnlyAnExplicitCloseDeletesIt) {
    // Made through the C API, so no C++ object exists for this query until the first lookup.
    DDS_TopicQuery *native = DDS_DataReader_create_topic_query(nativeReader(), &DDS_TOPIC_QUERY_SELECTION_SELECT_ALL);
    ASSERT_NE(native, nullptr);
    DDS_GUID_t guid = DDS_GUID_UNKNOWN;
    ASSERT_EQ(DDS_TopicQuery_get_guid(native, &guid), DDS_RETCODE_OK);
    {
        // Both references live in this block. The second lookup must find the object built by the
        // first, and leaving the block drops them together.
        TopicQuery first = zuv::sub::find_topic_query(reader, zuv::core::Guid(guid));
        TopicQuery second = zuv::sub::find_topic_query(reader, zuv::core::Guid(guid));
        ASSERT_FALSE(first.is_nil());
        EXPECT_EQ(first.delegate(), second.delegate());
        // Tells a query adopted from C code from one made in C++, which decides what dropping the
        // last reference does to the C query.
        EXPECT_TRUE(first->created_from_native());
    }
    // Dropped: the C query stays, and a new lookup builds a new object.
    EXPECT_EQ(DDS_DataReader_lookup_topic_query(nativeReader(), &guid), native);
    TopicQuery again = zuv::sub::find_topic_query(reader, zuv::core::Guid(guid));
    ASSERT_FALSE(again.is_nil());
    EXPECT_EQ(zuv::core::Guid(guid), again.guid());
    // An explicit close deletes the C query even though C code made it; the lookup that follows
    // must come back null.
    again.close();
    EXPECT_EQ(DDS_DataReader_lookup_topic_query(nativeReader(), &guid), nullptr);
}

TEST_F(TopicQueryFixture, ClosingTheReaderClosesItsQueries) {
    // One query selects everything and one has a filter, so closing is seen to work for more than
    // one query of the same reader.
    TopicQuery query = TopicQuery::SelectAll(reader);
    TopicQuery other(reader, TopicQuerySelection(dds::topic::Filter("value > 3")));
    // Closes the queries but leaves the reader open, which is why another query can still be made
    // from it below.
    zuv::sub::close_topic_queries(nativeReader());
    EXPECT_TRUE(other.closed());
    EXPECT_TRUE(query.closed());

    // Made after the call above, so that closing the reader still has an open query to close.
    TopicQuery late = TopicQuery::SelectAll(reader);
    reader.close();
    EXPECT_TRUE(late.closed());
    EXPECT_THROW(late.guid(), dds::core::AlreadyClosedError);
}

TEST(TopicQueryData, TravelsInAServiceRequest) {
    // Two default values are equal, which gives meaning to the check below that the received value
    // differs from a default one.
    EXPECT_EQ(TopicQueryData(), TopicQueryData());

    // The C structure owns its strings and sequences: it is initialized before they are replaced
    // and finalized once the request has been encoded and compared.
    DDS_TopicQueryData sent = DDS_TOPIC_QUERY_DATA_DEFAULT;
    ASSERT_TRUE(DDS_TopicQueryData_initialize(&sent));
    ASSERT_NE(DDS_String_replace(&sent.topic_query_selection.filter_expression, "value = %0"), nullptr);
    const char *parameters[] = {"4"};
    ASSERT_TRUE(DDS_StringSeq_from_string_array(&sent.topic_query_selection.filter_parameters, parameters, 1));
    sent.topic_query_selection.kind = DDS_TOPIC_QUERY_SELECTION_KIND_CONTINUOUS;
    ASSERT_NE(DDS_String_replace(&sent.topic_name, "Readings"), nullptr);
    // Different numbers in the two halves show a swap: high 2 and low 9 must come back as
    // SequenceNumber(2, 9).
    sent.sync_sequence_number.high = 2;
    sent.sync_sequence_number.low = 9;
    // The service id says what kind of request this is, and the body carries the query as octets.
    // Both must be set before the request can be read back.
    zuv::topic::ServiceRequest request;
    request.native().service_id = DDS_TOPIC_QUERY_SERVICE_REQUEST_ID;
    ASSERT_TRUE(DDS_TopicQueryHelper_topic_query_to_octet_seq(&sent, &request.native().request_body));

    const TopicQueryData received = zuv::sub::create_topic_query_data_from_service_request(request);
    EXPECT_EQ(received.topic_name(), "Readings");
    EXPECT_EQ(received.sync_sequence_number(), zuv::core::SequenceNumber(2, 9));
    EXPECT_EQ(received.selection(),
              TopicQuerySelection(dds::topic::Filter("value = %0", {"4"}), TopicQuerySelectionKind::CONTINUOUS));
    EXPECT_NE(received, TopicQueryData());
    TopicQueryData copy(received);
    EXPECT_EQ(copy, received);
    DDS_TopicQueryData_finalize(&sent);

    // A request of another service has no topic query in it.
    request.native().service_id = 0;
    // The body still holds the encoded query, so the refusal depends on the service id alone.
    EXPECT_THROW(zuv::sub::create_topic_query_data_from_service_request(request), dds::core::Error);
}

TEST_F(TopicQueryFixture, ACoherentAccessEndsOnce) {
    // Kept to call the C subscriber directly, since its return code shows whether an access is
    // still open.
    DDS_Subscriber *native = subscriber->native_subscriber();
    {
        dds::sub::CoherentAccess access(subscriber);
        // Ending is asked for three times in this block, twice here and once by the destructor,
        // but must reach the C subscriber once.
        access.end();
        access.end();
    }
    // Begun and ended once: nothing is left to end.
    {
        qolvtest::LogCapture log;
        // Would succeed if an access were still open, so a failure here is the wanted result.
        EXPECT_NE(DDS_Subscriber_end_access(native), DDS_RETCODE_OK);
    }
    { dds::sub::CoherentAccess access(subscriber); }
    {
        qolvtest::LogCapture log;
        // This time nothing called end(), so the destructor alone must have ended the access.
        EXPECT_NE(DDS_Subscriber_end_access(native), DDS_RETCODE_OK);
    }
    dds::sub::Subscriber closed(participant);
    closed.close();
    // The constructor itself must throw for a closed subscriber, before there is an object whose
    // destructor would end an access.
    EXPECT_THROW(dds::sub::CoherentAccess{closed}, dds::core::AlreadyClosedError);
}

}  // namespace
