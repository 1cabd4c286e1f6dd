// Topic queries of a reader: the wire types and the service request that
// carries a query, the selection in the core's form, the GUIDs, lookup
// and listing, the announcement a participant's "DDSServiceRequest"
// reader shows, and the deletion roads with their finalize callback.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "dds_c/dds_c.h"
#include "domain/domain_participant_factory_impl.h"
#include "domain/domain_participant_impl.h"
#include "qolvcore/cdr_md5.h"
#include "qolvcore/pres_topic_query.h"
#include "subscription/topic_query_impl.h"
#include "test_support.h"

namespace {

// Copies the elements into std::string, so the result stays usable after the sequence is finalized
// and compares by content with ==. An empty parameter stays an element of its own: {"", "x"} comes
// back as two strings, not one.
std::vector<std::string> parametersOf(const DDS_StringSeq &seq) {
    std::vector<std::string> out;
    for (DDS_Long i = 0; i < DDS_StringSeq_get_length(&seq); ++i) out.push_back(*DDS_StringSeq_get_reference(&seq, i));
    return out;
}

// Holds a selection for the length of a scope: the constructor initializes it and fills it in, the
// destructor finalizes it. Tests that need another kind or filter class set that on value
// afterwards, and have to do so before the selection is handed to a query.
struct Selection {
    DDS_TopicQuerySelection value = DDS_TOPIC_QUERY_SELECTION_USE_READER_CONTENT_FILTER;
    // Uses EXPECT rather than ASSERT, because a fatal assertion returns from the function and
    // gtest does not allow that in a constructor. The filter class name is left as initialized,
    // which the first wire test shows to be null. With no parameters the sequence is left empty.
    Selection(const char *expression, const std::vector<const char *> &parameters) {
        EXPECT_TRUE(DDS_TopicQuerySelection_initialize(&value));
        EXPECT_NE(DDS_String_replace(&value.filter_expression, expression), nullptr);
        if (!parameters.empty()) {
            EXPECT_TRUE(DDS_StringSeq_from_string_array(&value.filter_parameters, parameters.data(),
                                                        DDS_Long(parameters.size())));
        }
    }
    ~Selection() { DDS_TopicQuerySelection_finalize(&value); }
    // Two copies would share the same strings and sequence buffer, and both destructors would
    // finalize them.
    Selection(const Selection &) = delete;
    Selection &operator=(const Selection &) = delete;
};

// Takes one query through each of its forms: data to request body, body back to data, and request
// to the core's struct. The empty first parameter and the absent class name are the values most
// easily lost on the way.
TEST(TopicQueryWireTypes, DataTravelsAsAServiceRequestBodyAndBack) {
    Selection selection("value = %0", {"", "x"});
    DDS_TopicQueryData data = DDS_TOPIC_QUERY_DATA_DEFAULT;
    ASSERT_TRUE(DDS_TopicQueryData_initialize(&data));
    ASSERT_TRUE(DDS_TopicQuerySelection_copy(&data.topic_query_selection, &selection.value));
    ASSERT_NE(DDS_String_replace(&data.topic_name, "Squares"), nullptr);
    data.sync_sequence_number.high = 5;
    data.sync_sequence_number.low = 7;
    // An unset class name is null here and is checked to be null again after decoding, so absent
    // must not turn into an empty string on the wire.
    EXPECT_EQ(data.topic_query_selection.filter_class_name, nullptr);

    DDS_ServiceRequest request = DDS_SERVICE_REQUEST_DEFAULT;
    ASSERT_TRUE(DDS_ServiceRequest_initialize(&request));
    request.service_id = DDS_TOPIC_QUERY_SERVICE_REQUEST_ID;
    ASSERT_TRUE(DDS_TopicQueryHelper_topic_query_to_octet_seq(&data, &request.request_body));
    // With a null buffer the plugin only reports the size it needs. The helper's body has to have
    // exactly that length, so it carries no padding or extra header beyond what the plugin itself
    // would write.
    DDS_UnsignedLong size = 0;
    ASSERT_TRUE(DDS_TopicQueryDataPlugin_serialize_to_cdr_buffer(nullptr, &size, &data));
    EXPECT_EQ(DDS_OctetSeq_get_length(&request.request_body), DDS_Long(size));

    // The target is initialized before decoding and finalized at the end, because the decoder
    // fills in strings and a parameter sequence that this struct then owns.
    DDS_TopicQueryData back = DDS_TOPIC_QUERY_DATA_DEFAULT;
    ASSERT_TRUE(DDS_TopicQueryData_initialize(&back));
    ASSERT_TRUE(DDS_TopicQueryHelper_topic_query_data_from_service_request(&back, &request));
    EXPECT_TRUE(DDS_TopicQueryData_equals(&back, &data));
    EXPECT_EQ(back.topic_query_selection.filter_class_name, nullptr);
    EXPECT_EQ(parametersOf(back.topic_query_selection.filter_parameters), (std::vector<std::string>{"", "x"}));

    // A received request becomes the core's: epoch (5 << 32) | 7; a
    // disposal is the all-ones epoch; another service id is refused.
    DDS_SampleInfo info = DDS_SAMPLEINFO_DEFAULT;
    // The flag decides how the request is read: true gives the epoch taken from the sync sequence
    // number, false, further down, gives the withdrawn epoch for the very same request.
    info.valid_data = DDS_BOOLEAN_TRUE;
    PRESTopicQueryRequest core{};
    ASSERT_TRUE(DDS_TopicQueryBuiltinChannelPlugin_transformSampleToPres(&info, &core, &request));
    // The high word is 5 and the low word is 7, so the epoch is 5 * 4294967296 + 7 = 21474836487.
    // The cast to 64 bits comes before the shift, since shifting a 32-bit value by 32 is
    // undefined.
    EXPECT_EQ(core.epoch, (uint64_t(5) << 32) | 7u);
    EXPECT_STREQ(core.topicName, "Squares");
    EXPECT_STREQ(core.selection.filterExpression, "value = %0");
    EXPECT_EQ(core.selection.parameters.length, 5u);  // "", NUL, x, NUL, NUL, 0
    // Each successful transform is paired with a return of the loan. Here it has to come before
    // core is filled a second time, or what the first transform attached to it would be
    // overwritten.
    EXPECT_TRUE(DDS_TopicQueryBuiltinChannelPlugin_returnPresSampleLoan(nullptr, &core));
    info.valid_data = DDS_BOOLEAN_FALSE;
    ASSERT_TRUE(DDS_TopicQueryBuiltinChannelPlugin_transformSampleToPres(&info, &core, &request));
    EXPECT_EQ(core.epoch, PRES_TOPIC_QUERY_EPOCH_WITHDRAWN);
    EXPECT_TRUE(DDS_TopicQueryBuiltinChannelPlugin_returnPresSampleLoan(nullptr, &core));
    // Only the id changes and the body still holds a well-formed query, so the refusal below can
    // come from nothing but the id.
    request.service_id = DDS_LOCATOR_REACHABILITY_SERVICE_REQUEST_ID;
    EXPECT_FALSE(DDS_TopicQueryHelper_topic_query_data_from_service_request(&back, &request));

    DDS_TopicQueryData_finalize(&back);
    DDS_ServiceRequest_finalize(&request);
    DDS_TopicQueryData_finalize(&data);
}

// Converts a selection to the core's form and back for no parameters, two filled ones and one that
// is empty. The round trip must give an equal selection, which fails if an empty parameter is
// taken for the end of the list.
TEST(TopicQueryWireTypes, CoreSelectionTextCountsEveryOctetAndSplitsBack) {
    struct Case {
        std::vector<const char *> parameters;
        // Expected octets of the joined parameter text. Each parameter counts its characters plus
        // one NUL, and two more octets close a list that is not empty: {"1", "xy"} gives (1 + 1) +
        // (2 + 1) + 2 = 7 and {"", "x"} gives 1 + 2 + 2 = 5. No parameters give 0, without the
        // closing octets.
        uint32_t length;
    };
    const Case cases[] = {{{}, 0u}, {{"1", "xy"}, 7u}, {{"", "x"}, 5u}};
    for (const Case &c : cases) {
        Selection selection("a = %0", c.parameters);
        PRESTopicQuerySelection pres;
        PRESTopicQuerySelection_initialize(&pres);
        ASSERT_TRUE(DDS_TopicQuerySelection_to_pres(&selection.value, &pres));
        EXPECT_EQ(pres.parameters.length, c.length);
        // Guards the index: with a length of 0 the subtraction would wrap around in unsigned
        // arithmetic and read far outside the text.
        if (c.length > 0) {
            EXPECT_EQ(pres.parameters.text[c.length - 1], '\0');
        }
        DDS_TopicQuerySelection back = DDS_TOPIC_QUERY_SELECTION_USE_READER_CONTENT_FILTER;
        ASSERT_TRUE(DDS_TopicQuerySelection_initialize(&back));
        ASSERT_EQ(DDS_TopicQuerySelection_from_pres(&back, &pres), DDS_RETCODE_OK);
        EXPECT_TRUE(DDS_TopicQuerySelection_equals(&back, &selection.value));
        DDS_TopicQuerySelection_finalize(&back);
        PRESTopicQuerySelection_finalize(&pres);
    }
}

// Encodes a good body, then damages it in two ways: by overwriting one word at a time, and by
// cutting it short. The cut body must be refused, while for the overwritten ones it is enough that
// the decoder returns.
TEST(TopicQueryWireTypes, ABodyWhoseCountsExceedItsOctetsIsRefused) {
    DDS_TopicQueryData data = DDS_TOPIC_QUERY_DATA_DEFAULT;
    ASSERT_TRUE(DDS_TopicQueryData_initialize(&data));
    ASSERT_TRUE(DDS_TopicQuerySelection_copy(&data.topic_query_selection, &DDS_TOPIC_QUERY_SELECTION_SELECT_ALL));
    ASSERT_NE(DDS_String_replace(&data.topic_name, "Squares"), nullptr);
    DDS_OctetSeq body = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_TopicQueryHelper_topic_query_to_octet_seq(&data, &body));
    // Every 4-octet word in turn claims 0x7ffffff0: no decode may trust it.
    const DDS_Long n = DDS_OctetSeq_get_length(&body);
    // Starts at offset 4, so the first four octets stay as encoded, and moves on in steps of four
    // while a whole word still fits. Every round works on a fresh copy of the body, so just one
    // word is wrong at a time.
    for (DDS_Long at = 4; at + 4 <= n; at += 4) {
        DDS_OctetSeq bad = DDS_SEQUENCE_INITIALIZER;
        ASSERT_NE(DDS_OctetSeq_copy(&bad, &body), nullptr);
        DDS_Octet *octets = DDS_OctetSeq_get_contiguous_bufferI(&bad);
        // These octets read as 0x7ffffff0 in little-endian order. The value is still positive as a
        // signed 32-bit number, so a check for negative lengths alone would not catch it, and
        // adding a small amount for alignment can overflow.
        const DDS_Octet huge[4] = {0xf0, 0xff, 0xff, 0x7f};
        std::memcpy(octets + at, huge, 4);
        // The result of the decode is ignored because not every word is a count: an overwritten
        // number may still decode. The target is finalized whatever the outcome, so a decode that
        // gave up halfway must leave it in a state that can be finalized.
        DDS_TopicQueryData back = DDS_TOPIC_QUERY_DATA_DEFAULT;
        ASSERT_TRUE(DDS_TopicQueryData_initialize(&back));
        (void)DDS_TopicQueryHelper_topic_query_from_octet_seq(&back, &bad);
        DDS_TopicQueryData_finalize(&back);
        DDS_OctetSeq_finalize(&bad);
    }
    // Six octets leave only two after the first four, too few for even one 4-octet word, so this
    // decode has to fail and its result is checked.
    DDS_OctetSeq_set_length(&body, 6);
    DDS_TopicQueryData back = DDS_TOPIC_QUERY_DATA_DEFAULT;
    ASSERT_TRUE(DDS_TopicQueryData_initialize(&back));
    EXPECT_FALSE(DDS_TopicQueryHelper_topic_query_from_octet_seq(&back, &body));
    DDS_TopicQueryData_finalize(&back);
    DDS_OctetSeq_finalize(&body);
    DDS_TopicQueryData_finalize(&data);
}

// Compares defaults that were not initialized, so equality has to cope with whatever the bare
// initializer holds. The plain struct copy owns nothing of its own and is therefore not finalized.
// A null argument compares as unequal.
TEST(TopicQueryWireTypes, TwoDefaultDataAreEqual) {
    EXPECT_TRUE(DDS_TopicQueryData_equals(&DDS_TOPIC_QUERY_DATA_DEFAULT, &DDS_TOPIC_QUERY_DATA_DEFAULT));
    DDS_TopicQueryData copy = DDS_TOPIC_QUERY_DATA_DEFAULT;
    EXPECT_TRUE(DDS_TopicQueryData_equals(&copy, &DDS_TOPIC_QUERY_DATA_DEFAULT));
    EXPECT_FALSE(DDS_TopicQueryData_equals(&copy, nullptr));
}

// ---- queries of a reader ----

int g_finalized = 0;
// The arguments are ignored, so a test can tell how many queries were finalized but not which
// ones. The counter is shared by the whole program, hence the reset to 0 before the part a test
// measures.
void countFinalized(void *, void *, void *) { ++g_finalized; }

// A participant of domain 0 that meets only this process's participants:
// no peers and a domain tag of its own (other test programs run at the
// same time).  enabledChannels: the discovery's built-in channel mask.
DDS_DomainParticipant *isolatedParticipant(DDS_DomainParticipantFactory *factory, bool channels = true) {
    DDS_DomainParticipantQos qos;
    DDS_DomainParticipantQos_initialize(&qos);
    DDS_DomainParticipantFactory_get_default_participant_qos(factory, &qos);
    DDS_StringSeq_set_length(&qos.discovery.initial_peers, 0);
    DDS_StringSeq_set_length(&qos.discovery.multicast_receive_addresses, 0);
    // The process id keeps concurrent programs apart, while every participant made here in one
    // process gets the same tag. That is what lets the fixture with two or three participants have
    // them discover each other.
    const std::string tag = "qolvtest-topic-queries-" + std::to_string(::getpid());
    DDS_PropertyQosPolicyHelper_assert_property(&qos.property, "dds.domain_participant.domain_tag", tag.c_str(),
                                                DDS_BOOLEAN_FALSE);
    // A mask of 0 turns off all the built-in channels it governs, among them the one for service
    // requests; one test relies on this to see queries refused.
    if (!channels) qos.discovery_config.enabled_builtin_channels = 0;
    DDS_DomainParticipant *p =
        DDS_DomainParticipantFactory_create_participant(factory, 0, &qos, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DomainParticipantQos_finalize(&qos);
    return p;
}

// Gives each test one participant with a string topic, a subscriber and an enabled reader, and
// counts finalized queries through the factory's listener. There is no user writer, so these tests
// look only at the asking side: the query objects, and the requests the participant's own built-in
// reader shows.
class TopicQueries : public ::testing::Test {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        // Installed before the participant exists, so the callback is in place for every query the
        // test makes.
        DDS_DomainParticipantFactory_set_finalize_listenerI(factory, &listener);
        participant = isolatedParticipant(factory);
        ASSERT_NE(participant, nullptr);
        ASSERT_EQ(DDS_StringTypeSupport_register_type(participant, "qolvtest::Text"), DDS_RETCODE_OK);
        topic = DDS_DomainParticipant_create_topic(participant, "qolvtest/topic_queries", "qolvtest::Text",
                                                   &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(topic, nullptr);
        subscriber = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                             DDS_STATUS_MASK_NONE);
        ASSERT_NE(subscriber, nullptr);
        reader = newReader();
        ASSERT_NE(reader, nullptr);
        // Reset as the last step, so a test that does not reset the counter itself starts from 0
        // whatever an earlier test left behind.
        g_finalized = 0;
    }
    void TearDown() override {
        // The order matters: a participant can be deleted only when it is empty, and the factory
        // finalized only when it has no participants. The listener is a member of this fixture, so
        // it is taken off the factory after both deletions but before the fixture goes.
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        DDS_DomainParticipantFactory_set_finalize_listenerI(factory, nullptr);
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }
    // Uses the current subscriber and topic, so after a test has replaced them or changed the
    // subscriber's QoS, the next reader follows the new state. The result may be null and is
    // checked by the caller.
    DDS_DataReader *newReader() {
        return DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic),
                                                &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    }
    // An entity that gives no GUID leaves the unknown one in place, which would then show up as a
    // mismatch in the comparison.
    DDS_GUID_t readerGuid(DDS_DataReader *r) {
        DDS_GUID_t g = DDS_GUID_UNKNOWN;
        DDS_Entity_get_guid(reinterpret_cast<DDS_Entity *>(r), &g);
        return g;
    }
    // The expected GUID: MD5 of the serialized selection, the reader's
    // GUID twice and the counter.
    DDS_GUID_t expectedGuid(const DDS_TopicQuerySelection *selection, DDS_DataReader *r, uint64_t counter) {
        DDS_UnsignedLong size = 0;
        EXPECT_TRUE(DDS_TopicQuerySelectionPlugin_serialize_to_cdr_buffer(nullptr, &size, selection));
        // The 40 extra octets are 16 + 16 + 8: the GUID twice and the counter. The first serialize
        // call only asked for the size, the second writes into the front of this buffer.
        std::vector<char> bytes(size + 40);
        EXPECT_TRUE(DDS_TopicQuerySelectionPlugin_serialize_to_cdr_buffer(bytes.data(), &size, selection));
        const DDS_GUID_t g = readerGuid(r);
        std::memcpy(bytes.data() + size, g.value, 16);
        std::memcpy(bytes.data() + size + 16, g.value, 16);
        // Writes the counter least significant octet first whatever the host's byte order. For
        // counter 2 the octet at size + 32 is 2 and the seven after it are 0.
        for (int i = 0; i < 8; ++i) bytes[size + 32 + i] = char(counter >> (8 * i));
        DDS_GUID_t out = DDS_GUID_UNKNOWN;
        ZUVCdrMD5_compute(bytes.data(), bytes.size(), out.value);
        return out;
    }
    // The topic-query requests the participant's built-in reader holds.
    std::vector<DDS_ServiceRequest> requestsSeen(std::vector<DDS_InstanceStateKind> *states) {
        std::vector<DDS_ServiceRequest> out;
        // The built-in reader is made by the first lookup, which is why tests call this once
        // before they create the query they want to see.
        DDS_DataReader *user = DDS_Subscriber_lookup_datareader(
            DDS_DomainParticipant_get_builtin_subscriber(participant), "DDSServiceRequest");
        DDS_ServiceRequestDataReader *typed = DDS_ServiceRequestDataReader_narrow(user);
        DDS_ServiceRequestSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        if (typed == nullptr ||
            DDS_ServiceRequestDataReader_take(typed, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                              DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
            return out;
        }
        for (DDS_Long i = 0; i < DDS_ServiceRequestSeq_get_length(&data); ++i) {
            // A deep copy is needed because the taken data is on loan and goes back at the end of
            // this method. The copy is initialized first, so that its strings and body belong to
            // it.
            DDS_ServiceRequest copy = DDS_SERVICE_REQUEST_DEFAULT;
            EXPECT_TRUE(DDS_ServiceRequest_initialize(&copy));
            EXPECT_TRUE(DDS_ServiceRequest_copy(&copy, DDS_ServiceRequestSeq_get_reference(&data, i)));
            out.push_back(copy);
            // One state is pushed for each request in the same order, so both lists share their
            // indexes. States are appended and not cleared, which keeps them aligned while
            // awaitRequests calls this repeatedly.
            if (states != nullptr) states->push_back(DDS_SampleInfoSeq_get_reference(&infos, i)->instance_state);
        }
        EXPECT_EQ(DDS_ServiceRequestDataReader_return_loan(typed, &data, &infos), DDS_RETCODE_OK);
        return out;
    }
    // Polls for at most 300 rounds of 10 ms, about three seconds. It can return fewer than n on
    // timeout and more than n when one take brings several, so callers compare the exact size.
    std::vector<DDS_ServiceRequest> awaitRequests(size_t n, std::vector<DDS_InstanceStateKind> *states) {
        std::vector<DDS_ServiceRequest> all;
        for (int i = 0; i < 300 && all.size() < n; ++i) {
            // Copies the structs only, not what they point to. The temporary list is dropped
            // without being finalized, so the contents pass to the returned list and are freed
            // once.
            for (DDS_ServiceRequest &r : requestsSeen(states)) all.push_back(r);
            if (all.size() < n) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return all;
    }
    // Finalizes the contents but leaves the elements in the vector. Call it once per list, and
    // assign or drop the list afterwards.
    static void release(std::vector<DDS_ServiceRequest> &requests) {
        for (DDS_ServiceRequest &r : requests) DDS_ServiceRequest_finalize(&r);
    }

    // Only the sixth slot has a callback, and it is the one that runs for topic queries; the other
    // kinds of entity are finalized without being counted.
    DDS_EntityFinalizeListener listener{{}, {}, {}, {}, {}, {countFinalized, nullptr}, {}, {}};
    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    DDS_Topic *topic = nullptr;
    DDS_Subscriber *subscriber = nullptr;
    DDS_DataReader *reader = nullptr;
};

// Creates two queries with the same selection, so only the counter can make their GUIDs differ. It
// then checks lookup, listing into loaned and owned sequences, and deletion through the wrong and
// the right reader.
TEST_F(TopicQueries, QueriesWithOneSelectionGetCountedGuidsAndAreFoundByThem) {
    DDS_TopicQuery *first = DDS_DataReader_create_topic_query(reader, &DDS_TOPIC_QUERY_SELECTION_SELECT_ALL);
    DDS_TopicQuery *second = DDS_DataReader_create_topic_query(reader, &DDS_TOPIC_QUERY_SELECTION_SELECT_ALL);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    DDS_GUID_t g1 = DDS_GUID_UNKNOWN, g2 = DDS_GUID_UNKNOWN;
    ASSERT_EQ(DDS_TopicQuery_get_guid(first, &g1), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_TopicQuery_get_guid(second, &g2), DDS_RETCODE_OK);
    // The first query hashes counter 1 and the second counter 2, so numbering starts at 1 and not
    // at 0.
    const DDS_GUID_t e1 = expectedGuid(&DDS_TOPIC_QUERY_SELECTION_SELECT_ALL, reader, 1);
    const DDS_GUID_t e2 = expectedGuid(&DDS_TOPIC_QUERY_SELECTION_SELECT_ALL, reader, 2);
    EXPECT_TRUE(DDS_GUID_equals(&g1, &e1));
    EXPECT_TRUE(DDS_GUID_equals(&g2, &e2));
    EXPECT_EQ(DDS_DataReader_lookup_topic_query(reader, &g1), first);
    EXPECT_EQ(DDS_DataReader_lookup_topic_query(reader, &g2), second);
    const DDS_GUID_t unknown = DDS_GUID_UNKNOWN;
    EXPECT_EQ(DDS_DataReader_lookup_topic_query(reader, &unknown), nullptr);
    EXPECT_EQ(DDS_TopicQuery_get_datareader(first), reader);

    // A loaned sequence of one keeps the first and runs out of room.
    DDS_TopicQuery *slot[1] = {nullptr};
    DDS_TopicQuerySeq lent = DDS_SEQUENCE_INITIALIZER;
    // Lends a buffer with length 0 and room for 1. A loaned sequence cannot grow, so the call
    // stores what fits and reports the shortage, and the caller still gets a usable entry.
    ASSERT_TRUE(DDS_TopicQuerySeq_loan_contiguous(&lent, slot, 0, 1));
    EXPECT_EQ(DDS_DataReader_get_all_topic_queries(reader, &lent), DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_EQ(DDS_TopicQuerySeq_get_length(&lent), 1);
    EXPECT_EQ(slot[0], first);
    EXPECT_TRUE(DDS_TopicQuerySeq_unloan(&lent));
    // This sequence owns its memory and may grow from nothing to hold both queries. Finalizing it
    // frees the list, not the queries, which are used again below.
    DDS_TopicQuerySeq owned = DDS_SEQUENCE_INITIALIZER;
    EXPECT_EQ(DDS_DataReader_get_all_topic_queries(reader, &owned), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_TopicQuerySeq_get_length(&owned), 2);
    DDS_TopicQuerySeq_finalize(&owned);

    DDS_DataReader *other = newReader();
    ASSERT_NE(other, nullptr);
    // The refused deletion must leave the query untouched: the next call still deletes it through
    // its own reader, and the final count is 1, not 2.
    EXPECT_EQ(DDS_DataReader_delete_topic_query(other, first), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_DataReader_delete_topic_query(reader, first), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataReader_lookup_topic_query(reader, &g1), nullptr);
    EXPECT_EQ(g_finalized, 1);
}

TEST_F(TopicQueries, SelectionsWithoutExpressionAreRefused) {
    // Has the same contents as the constant but another address. Since this copy is refused while
    // the constant itself is accepted below, the constant is recognized by its address and not by
    // its fields.
    const DDS_TopicQuerySelection copyOfReaderFilter = DDS_TOPIC_QUERY_SELECTION_USE_READER_CONTENT_FILTER;
    EXPECT_EQ(DDS_DataReader_create_topic_query(reader, &copyOfReaderFilter), nullptr);
    EXPECT_EQ(DDS_DataReader_create_topic_query(reader, nullptr), nullptr);
    // The constant itself on a plain topic asks for every sample.
    DDS_TopicQuery *q = DDS_DataReader_create_topic_query(reader, &DDS_TOPIC_QUERY_SELECTION_USE_READER_CONTENT_FILTER);
    ASSERT_NE(q, nullptr);
    DDS_TopicQuerySelection got = DDS_TOPIC_QUERY_SELECTION_USE_READER_CONTENT_FILTER;
    // Initialized before the call and finalized after it, because get_selection writes strings
    // into it that the caller then owns.
    ASSERT_TRUE(DDS_TopicQuerySelection_initialize(&got));
    ASSERT_EQ(DDS_TopicQuery_get_selection(q, &got), DDS_RETCODE_OK);
    EXPECT_STREQ(got.filter_expression, "1 = 1");
    DDS_TopicQuerySelection_finalize(&got);
}

TEST_F(TopicQueries, TheReaderFilterConstantTakesAFilteredTopicsFilter) {
    DDS_StringSeq parameters = DDS_SEQUENCE_INITIALIZER;
    const char *values[] = {"'a'"};
    ASSERT_TRUE(DDS_StringSeq_from_string_array(&parameters, values, 1));
    DDS_ContentFilteredTopic *filtered = DDS_DomainParticipant_create_contentfilteredtopic(
        participant, "qolvtest/filtered", topic, "value = %0", &parameters);
    // The caller's parameters are gone before the query is made, so the value 'a' found in the
    // selection further down has to come from what the topic kept.
    DDS_StringSeq_finalize(&parameters);
    ASSERT_NE(filtered, nullptr);
    DDS_DataReader *r =
        DDS_Subscriber_create_datareader(subscriber, DDS_ContentFilteredTopic_as_topicdescription(filtered),
                                         &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(r, nullptr);
    DDS_TopicQuery *q = DDS_DataReader_create_topic_query(r, &DDS_TOPIC_QUERY_SELECTION_USE_READER_CONTENT_FILTER);
    ASSERT_NE(q, nullptr);
    DDS_TopicQuerySelection got = DDS_TOPIC_QUERY_SELECTION_USE_READER_CONTENT_FILTER;
    ASSERT_TRUE(DDS_TopicQuerySelection_initialize(&got));
    ASSERT_EQ(DDS_TopicQuery_get_selection(q, &got), DDS_RETCODE_OK);
    EXPECT_STREQ(got.filter_expression, "value = %0");
    // The topic was made without naming a filter class, so the selection must show the default
    // class filled in rather than null.
    EXPECT_STREQ(got.filter_class_name, "DDSSQL");
    EXPECT_EQ(parametersOf(got.filter_parameters), std::vector<std::string>{"'a'"});
    EXPECT_EQ(got.kind, DDS_TOPIC_QUERY_SELECTION_KIND_HISTORY_SNAPSHOT);
    DDS_TopicQuerySelection_finalize(&got);
    // The query is still open at this point: deleting its reader succeeds and takes the query
    // along. The reader has to go before the filtered topic it reads, which is left to the
    // teardown.
    EXPECT_EQ(DDS_Subscriber_delete_datareader(subscriber, r), DDS_RETCODE_OK);
}

// Uses a second participant whose channel mask is 0. Its entities are created as usual and just
// the query is refused, with null instead of an object that could not be announced.
TEST_F(TopicQueries, DisabledServiceRequestChannelRefusesQueries) {
    DDS_DomainParticipant *closed = isolatedParticipant(factory, false);
    ASSERT_NE(closed, nullptr);
    ASSERT_EQ(DDS_StringTypeSupport_register_type(closed, "qolvtest::Text"), DDS_RETCODE_OK);
    DDS_Topic *t = DDS_DomainParticipant_create_topic(closed, "qolvtest/closed", "qolvtest::Text",
                                                      &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    DDS_Subscriber *s =
        DDS_DomainParticipant_create_subscriber(closed, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataReader *r = DDS_Subscriber_create_datareader(s, DDS_Topic_as_topicdescription(t),
                                                         &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(DDS_DataReader_create_topic_query(r, &DDS_TOPIC_QUERY_SELECTION_SELECT_ALL), nullptr);
    // TearDown knows only the fixture's own participant, so this one is emptied and deleted here.
    // Otherwise finalizing the factory would not succeed.
    EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(closed), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, closed), DDS_RETCODE_OK);
}

// Follows one query from creation to disposal as seen through the participant's own built-in
// reader. The instance of the request is the query's GUID, which is what lets a later disposal
// refer to the same query.
TEST_F(TopicQueries, AQueryIsAnnouncedAsAServiceRequestAndDeletionDisposesIt) {
    (void)requestsSeen(nullptr);  // makes the built-in reader
    Selection selection("value = %0 OR value = %1", {"'v2'", "'v4'"});
    DDS_TopicQuery *q = DDS_DataReader_create_topic_query(reader, &selection.value);
    ASSERT_NE(q, nullptr);
    DDS_GUID_t guid = DDS_GUID_UNKNOWN;
    ASSERT_EQ(DDS_TopicQuery_get_guid(q, &guid), DDS_RETCODE_OK);
    std::vector<DDS_ServiceRequest> seen = awaitRequests(1, nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].service_id, DDS_TOPIC_QUERY_SERVICE_REQUEST_ID);
    EXPECT_TRUE(DDS_GUID_equals(&seen[0].instance_id, &guid));
    DDS_TopicQueryData data = DDS_TOPIC_QUERY_DATA_DEFAULT;
    ASSERT_TRUE(DDS_TopicQueryData_initialize(&data));
    ASSERT_TRUE(DDS_TopicQueryHelper_topic_query_data_from_service_request(&data, &seen[0]));
    EXPECT_STREQ(data.topic_name, "qolvtest/topic_queries");
    // The selection was passed without a class name, so creating the query has filled in the
    // default before the request was written.
    EXPECT_STREQ(data.topic_query_selection.filter_class_name, "DDSSQL");
    EXPECT_STREQ(data.topic_query_selection.filter_expression, "value = %0 OR value = %1");
    EXPECT_EQ(parametersOf(data.topic_query_selection.filter_parameters), (std::vector<std::string>{"'v2'", "'v4'"}));
    const DDS_GUID_t mine = readerGuid(reader);
    EXPECT_TRUE(DDS_GUID_equals(&data.original_related_reader_guid, &mine));
    DDS_TopicQueryData_finalize(&data);
    // Frees the contents before seen is assigned again below; the assignment itself would drop the
    // structs without finalizing them.
    release(seen);

    ASSERT_EQ(DDS_DataReader_delete_topic_query(reader, q), DDS_RETCODE_OK);
    // Filled alongside the next requests. The deletion must show up as exactly one sample whose
    // instance state is disposed, not as a second live announcement.
    std::vector<DDS_InstanceStateKind> states;
    seen = awaitRequests(1, &states);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0], DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE);
    release(seen);
}

// A withdrawal that arrives while the announcement is still being handed
// on must not be lost with it.
TEST_F(TopicQueries, EveryWithdrawalFollowingItsAnnouncementReachesTheBuiltinReader) {
    (void)requestsSeen(nullptr);
    // Losing a withdrawal depends on thread timing, so a single round could pass by luck. Forty
    // rounds on one reader give the race many chances.
    constexpr int kQueries = 40;
    int disposed = 0;
    for (int i = 0; i < kQueries; ++i) {
        DDS_TopicQuery *q = DDS_DataReader_create_topic_query(reader, &DDS_TOPIC_QUERY_SELECTION_SELECT_ALL);
        ASSERT_NE(q, nullptr);
        // Waiting for the announcement first keeps the two samples apart. Deleting at once could
        // let both arrive in a single take, and the check for exactly one state below would then
        // mean something else.
        std::vector<DDS_ServiceRequest> seen = awaitRequests(1, nullptr);
        ASSERT_EQ(seen.size(), 1u) << "query " << i;
        release(seen);
        ASSERT_EQ(DDS_DataReader_delete_topic_query(reader, q), DDS_RETCODE_OK);
        std::vector<DDS_InstanceStateKind> states;
        seen = awaitRequests(1, &states);
        release(seen);
        // Adds 1 only when the round brought a single sample and it was a disposal. A missed one
        // costs the full wait of about three seconds but lets the loop go on, so the final number
        // shows how many were lost.
        disposed += int(states.size() == 1 && states[0] == DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE);
    }
    EXPECT_EQ(disposed, kQueries);
}

// Covers a query made on a reader that is not enabled yet, which stays local until the reader is
// enabled, and then the ways a query can end: its own deletion, emptying its reader, and deleting
// its reader.
TEST_F(TopicQueries, ADisabledReadersQueryWaitsForTheReaderAndEveryRoadFinalizesOnce) {
    (void)requestsSeen(nullptr);
    DDS_SubscriberQos qos;
    ASSERT_EQ(DDS_SubscriberQos_initialize(&qos), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_Subscriber_get_qos(subscriber, &qos), DDS_RETCODE_OK);
    // Affects only readers created from now on. The fixture's reader was made earlier and is
    // already enabled, which is why it can serve for the second half of the test.
    qos.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
    ASSERT_EQ(DDS_Subscriber_set_qos(subscriber, &qos), DDS_RETCODE_OK);
    DDS_SubscriberQos_finalize(&qos);
    DDS_DataReader *disabled = newReader();
    ASSERT_NE(disabled, nullptr);

    // Deleted before the reader is enabled: nothing was written.
    DDS_TopicQuery *never = DDS_DataReader_create_topic_query(disabled, &DDS_TOPIC_QUERY_SELECTION_SELECT_ALL);
    ASSERT_NE(never, nullptr);
    EXPECT_EQ(DDS_DataReader_delete_topic_query(disabled, never), DDS_RETCODE_OK);
    DDS_TopicQuery *pending = DDS_DataReader_create_topic_query(disabled, &DDS_TOPIC_QUERY_SELECTION_SELECT_ALL);
    ASSERT_NE(pending, nullptr);
    // A wait of fixed length, since nothing signals that a request was not sent. An announcement
    // written too early would have reached the local built-in reader within it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(requestsSeen(nullptr).empty());
    ASSERT_EQ(DDS_Entity_enable(reinterpret_cast<DDS_Entity *>(disabled)), DDS_RETCODE_OK);
    std::vector<DDS_ServiceRequest> seen = awaitRequests(1, nullptr);
    // One request, not two: enabling announces the pending query, while the one deleted before
    // must not come back.
    EXPECT_EQ(seen.size(), 1u);
    release(seen);

    // delete_contained_entities and the reader's deletion finalize each
    // of their queries once.
    g_finalized = 0;
    ASSERT_NE(DDS_DataReader_create_topic_query(reader, &DDS_TOPIC_QUERY_SELECTION_SELECT_ALL), nullptr);
    ASSERT_NE(DDS_DataReader_create_topic_query(reader, &DDS_TOPIC_QUERY_SELECTION_SELECT_ALL), nullptr);
    EXPECT_EQ(DDS_DataReader_delete_contained_entities(reader), DDS_RETCODE_OK);
    EXPECT_EQ(g_finalized, 2);
    EXPECT_EQ(DDS_Subscriber_delete_datareader(subscriber, disabled), DDS_RETCODE_OK);
    EXPECT_EQ(g_finalized, 3);
}

// Each query announced and withdrawn leaves the participant as it was:
// the service-request writer keeps neither the withdrawn instance nor its
// last sample (nor does its wire side), so queries that come and go do
// not pile up in it.
TEST_F(TopicQueries, AQueryCreatedAndDeletedLeavesNothingInTheRequestWriter) {
    // With this many rounds, anything kept per query would show plainly as a count near 100, while
    // the expected counts are 0.
    constexpr int kQueries = 100;
    for (int i = 0; i < kQueries; ++i) {
        DDS_TopicQuery *q = DDS_DataReader_create_topic_query(reader, &DDS_TOPIC_QUERY_SELECTION_SELECT_ALL);
        ASSERT_NE(q, nullptr);
        ASSERT_EQ(DDS_DataReader_delete_topic_query(reader, q), DDS_RETCODE_OK);
    }
    DDS_DataWriter *requests =
        DDS_DomainParticipant_get_builtin_datawriterI(participant, DDS_SERVICE_REQUEST_TOPIC_NAME, DDS_BOOLEAN_FALSE);
    ASSERT_NE(requests, nullptr);
    DDS_DataWriterCacheStatus cache = DDS_DataWriterCacheStatus_INITIALIZER;
    ASSERT_EQ(DDS_DataWriter_get_datawriter_cache_status(requests, &cache), DDS_RETCODE_OK);
    EXPECT_EQ(cache.sample_count, 0);
    EXPECT_EQ(cache.alive_instance_count, 0);
    EXPECT_EQ(cache.disposed_instance_count, 0);
    EXPECT_EQ(cache.unregistered_instance_count, 0);
    // The peak covers the whole run, so each round has to free its sample before the next one
    // writes. Totals that drop to 0 only at the end would not be enough.
    EXPECT_LE(cache.sample_count_peak, 1);
}

// A participant emptied of its entities has no service-request writer
// until it is made again: a query of a reader made then is still created
// and enabled, only not announced, and deleting it withdraws nothing.
TEST_F(TopicQueries, WithoutAServiceRequestWriterAQueryIsCreatedUnannounced) {
    // This also destroys the fixture's topic, subscriber and reader, so those members point at
    // deleted objects until they are assigned again below.
    ASSERT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
    ASSERT_EQ(
        DDS_DomainParticipant_get_builtin_datawriterI(participant, DDS_SERVICE_REQUEST_TOPIC_NAME, DDS_BOOLEAN_FALSE),
        nullptr);
    // The new entities are stored in the fixture's members because newReader works with them and
    // TearDown empties the participant once more.
    topic = DDS_DomainParticipant_create_topic(participant, "qolvtest/topic_queries", "qolvtest::Text",
                                               &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    subscriber = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                         DDS_STATUS_MASK_NONE);
    ASSERT_NE(topic, nullptr);
    ASSERT_NE(subscriber, nullptr);
    reader = newReader();
    ASSERT_NE(reader, nullptr);

    // Starts capturing only now, so the message found below comes from creating the query and not
    // from the emptying before it.
    qolvtest::LogCapture log;
    DDS_TopicQuery *q = DDS_DataReader_create_topic_query(reader, &DDS_TOPIC_QUERY_SELECTION_SELECT_ALL);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(log.contains("service request writer"));
    DDS_TopicQuerySeq all = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_DataReader_get_all_topic_queries(reader, &all), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_TopicQuerySeq_get_length(&all), 1);
    DDS_TopicQuerySeq_finalize(&all);
    g_finalized = 0;
    EXPECT_EQ(DDS_DataReader_delete_topic_query(reader, q), DDS_RETCODE_OK);
    EXPECT_EQ(g_finalized, 1);
}

}  // namespace

namespace {

// ---- writers answering ----

// A's writer keeps k1..k5 = v1..v5; B's volatile reader, made after, holds
// none of them until it asks.
class TopicQueryAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        a = isolatedParticipant(factory);
        b = isolatedParticipant(factory);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
    }
    void TearDown() override {
        // The null check covers c, which only one test makes, as well as a or b when SetUp failed,
        // since gtest runs TearDown in that case too.
        for (DDS_DomainParticipant *p : {a, b, c}) {
            if (p == nullptr) continue;
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
        }
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }
    // Registers the type and creates the topic under a fixed name, so it is meant to be called
    // once per participant: makeWriter does so for a, makeReader for b or c.
    DDS_Topic *topicOf(DDS_DomainParticipant *p) {
        EXPECT_EQ(DDS_KeyedStringTypeSupport_register_type(p, "qolvtest::Pair"), DDS_RETCODE_OK);
        return DDS_DomainParticipant_create_topic(p, "qolvtest/answers", "qolvtest::Pair", &DDS_TOPIC_QOS_DEFAULT,
                                                  nullptr, DDS_STATUS_MASK_NONE);
    }
    // samplesPerPeriod: the answers' pace, one period a second.
    void makeWriter(bool dispatch, DDS_Long samplesPerPeriod = DDS_LENGTH_UNLIMITED) {
        publisher =
            DDS_DomainParticipant_create_publisher(a, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataWriterQos qos;
        DDS_DataWriterQos_initialize(&qos);
        DDS_Publisher_get_default_datawriter_qos(publisher, &qos);
        // Reliable, transient local and keep-all together make the writer hold on to all its
        // samples after they were sent; an answer can be drawn only from what is still kept.
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
        qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        qos.topic_query_dispatch.enable = dispatch ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
        // With 2 samples in each period of one second, the five samples need three periods: v1 and
        // v2, v3 and v4, then v5. The default is unlimited, which sends an answer without pacing.
        qos.topic_query_dispatch.publication_period = DDS_Duration_t{1, 0};
        qos.topic_query_dispatch.samples_per_period = samplesPerPeriod;
        if (asynchronous) qos.publish_mode.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
        writer = DDS_KeyedStringDataWriter_narrow(
            DDS_Publisher_create_datawriter(publisher, topicOf(a), &qos, nullptr, DDS_STATUS_MASK_NONE));
        DDS_DataWriterQos_finalize(&qos);
        ASSERT_NE(writer, nullptr);
        for (int i = 1; i <= 5; ++i) write("k" + std::to_string(i), "v" + std::to_string(i));
        // Sent before any reader comes: kept, for answers alone.
        const DDS_Duration_t patience{10, 0};
        ASSERT_EQ(DDS_DataWriter_wait_for_acknowledgments(DDS_KeyedStringDataWriter_as_datawriter(writer), &patience),
                  DDS_RETCODE_OK);
    }
    // Takes the strings by value because the sample's fields are non-const char pointers, and
    // data() of a local string supplies these without a cast. The pointers need to last only for
    // the write call.
    void write(std::string key, std::string value) {
        DDS_KeyedString s{key.data(), value.data()};
        ASSERT_EQ(DDS_KeyedStringDataWriter_write(writer, &s, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    }
    // on: the reader's participant (null: B).
    void makeReader(bool durable = false, DDS_DomainParticipant *on = nullptr) {
        if (on == nullptr) on = b;
        DDS_Subscriber *sub =
            DDS_DomainParticipant_create_subscriber(on, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos qos;
        DDS_DataReaderQos_initialize(&qos);
        DDS_Subscriber_get_default_datareader_qos(sub, &qos);
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        // A durable reader gets the writer's history by itself as soon as they match. Without this
        // it is volatile and starts empty, which is what makes answers recognizable.
        if (durable) qos.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
        reader = DDS_Subscriber_create_datareader(sub, DDS_Topic_as_topicdescription(topicOf(on)), &qos, nullptr,
                                                  DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos_finalize(&qos);
        ASSERT_NE(reader, nullptr);
        DDS_SubscriptionMatchedStatus matched{};
        // Waits up to about three seconds for discovery. Without the wait, a test that expects no
        // samples could pass merely because the writer had not been found yet.
        for (int i = 0; i < 300 && matched.current_count == 0; ++i) {
            ASSERT_EQ(DDS_DataReader_get_subscription_matched_status(reader, &matched), DDS_RETCODE_OK);
            if (matched.current_count == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(matched.current_count, 1);
    }
    // What the reader takes: values with the query GUID of each (instance
    // changes without data left out).
    std::vector<std::pair<std::string, DDS_GUID_t>> take() {
        std::vector<std::pair<std::string, DDS_GUID_t>> out;
        DDS_KeyedStringDataReader *typed = DDS_KeyedStringDataReader_narrow(reader);
        DDS_KeyedStringSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        if (DDS_KeyedStringDataReader_take(typed, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                           DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
            return out;
        }
        for (DDS_Long i = 0; i < DDS_KeyedStringSeq_get_length(&data); ++i) {
            const DDS_SampleInfo *info = DDS_SampleInfoSeq_get_reference(&infos, i);
            if (info->valid_data)
                out.emplace_back(DDS_KeyedStringSeq_get_reference(&data, i)->value, info->topic_query_guid);
        }
        EXPECT_EQ(DDS_KeyedStringDataReader_return_loan(typed, &data, &infos), DDS_RETCODE_OK);
        return out;
    }
    // Polls for about two seconds at most. It stops as soon as n samples are there, so an unwanted
    // one arriving later goes unnoticed; tests that care wait a little and take again.
    std::vector<std::pair<std::string, DDS_GUID_t>> awaitTaken(size_t n) {
        std::vector<std::pair<std::string, DDS_GUID_t>> all;
        for (int i = 0; i < 200 && all.size() < n; ++i) {
            for (auto &t : take()) all.push_back(t);
            if (all.size() < n) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return all;
    }

    // The takes until n samples came, one batch per take that brought some.
    std::vector<std::vector<std::pair<std::string, DDS_GUID_t>>> awaitBatches(size_t n) {
        std::vector<std::vector<std::pair<std::string, DDS_GUID_t>>> batches;
        size_t count = 0;
        for (int i = 0; i < 1000 && count < n; ++i) {
            auto batch = take();
            count += batch.size();
            if (!batch.empty()) batches.push_back(std::move(batch));
            if (count < n) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return batches;
    }
    // The participant's "DDSServiceRequest" reader (made now: it shows the
    // requests that come from now on).
    DDS_DataReader *serviceRequestsOf(DDS_DomainParticipant *p) {
        return DDS_Subscriber_lookup_datareader(DDS_DomainParticipant_get_builtin_subscriber(p), "DDSServiceRequest");
    }
    // Until the reader shows a disposed request.
    bool awaitDisposal(DDS_DataReader *requests) {
        DDS_ServiceRequestDataReader *typed = DDS_ServiceRequestDataReader_narrow(requests);
        for (int i = 0; i < 500; ++i) {
            DDS_ServiceRequestSeq data = DDS_SEQUENCE_INITIALIZER;
            DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
            if (DDS_ServiceRequestDataReader_take(typed, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                                  DDS_ANY_VIEW_STATE,
                                                  DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE) == DDS_RETCODE_OK) {
                EXPECT_EQ(DDS_ServiceRequestDataReader_return_loan(typed, &data, &infos), DDS_RETCODE_OK);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    DDS_GUID_t guidOf(DDS_TopicQuery *query) {
        DDS_GUID_t guid = DDS_GUID_UNKNOWN;
        EXPECT_EQ(DDS_TopicQuery_get_guid(query, &guid), DDS_RETCODE_OK);
        return guid;
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *a = nullptr;
    DDS_DomainParticipant *b = nullptr;
    DDS_DomainParticipant *c = nullptr;  // made by the tests that need a third
    DDS_Publisher *publisher = nullptr;
    bool asynchronous = false;  // the writer's samples go on its publisher's thread
    DDS_KeyedStringDataWriter *writer = nullptr;
    DDS_DataReader *reader = nullptr;
};

// Asks twice: first with a filter that passes two of the five samples, then for all of them.
// Answers must keep the order of writing and carry the GUID of the query they belong to.
TEST_F(TopicQueryAnswers, AWriterAnswersTheSamplesItKeepsThatPassTheSelection) {
    makeWriter(true);
    makeReader();
    // The volatile reader is matched but holds nothing, so whatever arrives later is the work of a
    // query.
    EXPECT_TRUE(take().empty());

    Selection selection("value = 'v2' OR value = 'v4'", {});
    DDS_TopicQuery *some = DDS_DataReader_create_topic_query(reader, &selection.value);
    ASSERT_NE(some, nullptr);
    DDS_GUID_t guid = DDS_GUID_UNKNOWN;
    ASSERT_EQ(DDS_TopicQuery_get_guid(some, &guid), DDS_RETCODE_OK);
    auto taken = awaitTaken(2);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].first, "v2");
    EXPECT_EQ(taken[1].first, "v4");
    for (auto &t : taken) EXPECT_TRUE(DDS_GUID_equals(&t.second, &guid));

    ASSERT_NE(DDS_DataReader_create_topic_query(reader, &DDS_TOPIC_QUERY_SELECTION_SELECT_ALL), nullptr);
    // All five arrive, v2 and v4 among them, although the reader received those two for the first
    // query already.
    EXPECT_EQ(awaitTaken(5).size(), 5u);

    // Counted once each answer was handed over (the reader may take it
    // first).
    DDS_ServiceRequestAcceptedStatus accepted{};
    for (int i = 0; i < 300 && accepted.total_count < 2; ++i) {
        ASSERT_EQ(DDS_DataWriter_get_service_request_accepted_status(DDS_KeyedStringDataWriter_as_datawriter(writer),
                                                                     &accepted),
                  DDS_RETCODE_OK);
        if (accepted.total_count < 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The status counts queries and not samples: the two queries brought 2 + 5 = 7 samples but add
    // up to 2.
    EXPECT_EQ(accepted.total_count, 2);
    EXPECT_EQ(accepted.service_id, DDS_TOPIC_QUERY_SERVICE_REQUEST_ID);
}

// The durable reader gets the five samples as history and then asks for the same ones again.
// Expected are 5 samples and not 10, each with the unknown GUID, so the ordinary copies are kept
// and the answers dropped.
TEST_F(TopicQueryAnswers, SamplesTheReaderHoldsAlreadyAreNotStoredTwice) {
    makeWriter(true);
    makeReader(true);
    ASSERT_NE(DDS_DataReader_create_topic_query(reader, &DDS_TOPIC_QUERY_SELECTION_SELECT_ALL), nullptr);
    DDS_ServiceRequestAcceptedStatus accepted{};
    // Waits for the writer to report the query as answered before anything is taken. Taking
    // earlier could empty the reader before the answers arrive, or miss duplicates still on their
    // way.
    for (int i = 0; i < 200 && accepted.total_count == 0; ++i) {
        ASSERT_EQ(DDS_DataWriter_get_service_request_accepted_status(DDS_KeyedStringDataWriter_as_datawriter(writer),
                                                                     &accepted),
                  DDS_RETCODE_OK);
        if (accepted.total_count == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(accepted.total_count, 1);
    const auto taken = take();
    ASSERT_EQ(taken.size(), 5u);
    const DDS_GUID_t none = DDS_GUID_UNKNOWN;
    for (const auto &t : taken) EXPECT_TRUE(DDS_GUID_equals(&t.second, &none));
}

TEST_F(TopicQueryAnswers, AWriterThatDoesNotDispatchAnswersNothing) {
    makeWriter(false);
    makeReader();
    ASSERT_NE(DDS_DataReader_create_topic_query(reader, &DDS_TOPIC_QUERY_SELECTION_SELECT_ALL), nullptr);
    // There is no event for an answer that does not come, so the test waits for a fixed time and
    // then looks.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(take().empty());
}

// Sends two queries the writer cannot compile a filter for and then a good one. The bad ones are
// created without complaint on the asking side; the refusal happens at the writer and must not
// hold up the query that follows.
TEST_F(TopicQueryAnswers, SelectionsTheFilterRefusesAreLoggedAndGetNoAnswerBesideAnsweredOnes) {
    qolvtest::LogCapture log;
    makeWriter(true);
    makeReader();
    Selection unknownClass("value = 'v1'", {});
    ASSERT_NE(DDS_String_replace(&unknownClass.value.filter_class_name, "qolvtest::NoSuchFilter"), nullptr);
    Selection badExpression("no_such_member = 1", {});
    Selection good("value = 'v3'", {});
    ASSERT_NE(DDS_DataReader_create_topic_query(reader, &unknownClass.value), nullptr);
    ASSERT_NE(DDS_DataReader_create_topic_query(reader, &badExpression.value), nullptr);
    DDS_TopicQuery *answered = DDS_DataReader_create_topic_query(reader, &good.value);
    ASSERT_NE(answered, nullptr);
    const DDS_GUID_t guid = guidOf(answered);

    const std::string refusals[] = {"content filter class \"qolvtest::NoSuchFilter\"", "filter of class \"DDSSQL\""};
    // Looks for the text in messages of exception level only, so a warning with the same words
    // would not count.
    auto logged = [&](const std::string &text) {
        for (const qolvtest::LoggedMessage &m : log.messages()) {
            if (m.text.find(text) != std::string::npos && m.level == ZUV_LOG_BIT_EXCEPTION) return true;
        }
        return false;
    };
    for (int i = 0; i < 300 && !(logged(refusals[0]) && logged(refusals[1])); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (const std::string &refusal : refusals) EXPECT_TRUE(logged(refusal)) << refusal;
    auto taken = awaitTaken(1);
    // Leaves time for stray answers and collects them too. Had the unknown class been treated as
    // its plain expression, v1 would turn up here and the size would be 2.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (auto &t : take()) taken.push_back(t);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].first, "v3");
    EXPECT_TRUE(DDS_GUID_equals(&taken[0].second, &guid));
}

// Emptying the asking participant withdraws its readers' queries before its
// service-request writer goes: the answering side sees each disposed.
TEST_F(TopicQueryAnswers, EmptyingTheAskingParticipantWithdrawsItsQueries) {
    makeWriter(true);
    makeReader();
    // Made before the query, on the answering side, so it sees both the announcement and the
    // withdrawal as they arrive there.
    DDS_DataReader *requests = serviceRequestsOf(a);
    ASSERT_NE(requests, nullptr);
    ASSERT_NE(DDS_DataReader_create_topic_query(reader, &DDS_TOPIC_QUERY_SELECTION_SELECT_ALL), nullptr);
    EXPECT_EQ(awaitTaken(5).size(), 5u);

    qolvtest::LogCapture log;
    ASSERT_EQ(DDS_DomainParticipant_delete_contained_entities(b), DDS_RETCODE_OK);
    reader = nullptr;
    EXPECT_TRUE(awaitDisposal(requests));
    // Another test shows this message when a query is made while the service-request writer is
    // missing. Its absence here means that the withdrawals still had a writer to go through.
    EXPECT_FALSE(log.contains("service request writer"));
}

// A continuous query first gets its answer from the kept samples, then tags later writes that pass
// its filter. The withdrawal ends only the tagging: the reader is still matched and keeps
// receiving the writes.
TEST_F(TopicQueryAnswers, AContinuousQueryMarksLaterWritesThatPassUntilWithdrawn) {
    makeWriter(true);
    makeReader();
    DDS_DataReader *requests = serviceRequestsOf(a);
    ASSERT_NE(requests, nullptr);
    Selection selection("value = 'v2' OR value = 'later'", {});
    selection.value.kind = DDS_TOPIC_QUERY_SELECTION_KIND_CONTINUOUS;
    DDS_TopicQuery *continuous = DDS_DataReader_create_topic_query(reader, &selection.value);
    ASSERT_NE(continuous, nullptr);
    const DDS_GUID_t guid = guidOf(continuous);
    const DDS_GUID_t none = DDS_GUID_UNKNOWN;
    // Taking the snapshot before writing more shows that the query has reached the writer. A write
    // made sooner could go out before the query was known and so carry no GUID.
    const auto snapshot = awaitTaken(1);
    ASSERT_EQ(snapshot.size(), 1u);
    EXPECT_EQ(snapshot[0].first, "v2");
    EXPECT_TRUE(DDS_GUID_equals(&snapshot[0].second, &guid));

    // The reader is matched: it gets every write, the ones that pass as
    // the query's answers.
    write("k6", "later");
    write("k7", "other");
    const auto live = awaitTaken(2);
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0].first, "later");
    EXPECT_TRUE(DDS_GUID_equals(&live[0].second, &guid));
    EXPECT_EQ(live[1].first, "other");
    EXPECT_TRUE(DDS_GUID_equals(&live[1].second, &none));

    ASSERT_EQ(DDS_DataReader_delete_topic_query(reader, continuous), DDS_RETCODE_OK);
    // Deletion on one side takes time to reach the other. Writing k8 without this wait could still
    // find the query active and mark the sample.
    ASSERT_TRUE(awaitDisposal(requests));
    write("k8", "later");
    const auto after = awaitTaken(1);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].first, "later");
    EXPECT_TRUE(DDS_GUID_equals(&after[0].second, &none));
}

TEST_F(TopicQueryAnswers, AnAsynchronousWritersLaterWritesAreMarkedToo) {
    // Set before makeWriter, which reads it when it fills in the writer's QoS. Samples then leave
    // on another thread than the one calling write, and the query's mark has to travel with them.
    asynchronous = true;
    makeWriter(true);
    makeReader();
    Selection selection("value = 'v2' OR value = 'later'", {});
    selection.value.kind = DDS_TOPIC_QUERY_SELECTION_KIND_CONTINUOUS;
    DDS_TopicQuery *continuous = DDS_DataReader_create_topic_query(reader, &selection.value);
    ASSERT_NE(continuous, nullptr);
    const DDS_GUID_t guid = guidOf(continuous);
    ASSERT_EQ(awaitTaken(1).size(), 1u);
    write("k6", "later");
    write("k7", "other");
    const auto live = awaitTaken(2);
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0].first, "later");
    EXPECT_TRUE(DDS_GUID_equals(&live[0].second, &guid));
    const DDS_GUID_t none = DDS_GUID_UNKNOWN;
    EXPECT_TRUE(DDS_GUID_equals(&live[1].second, &none));
}

// Ends a query without a withdrawal, through the loss of its reader, and then checks with a third
// participant that the writer still answers and stops marking as it should.
TEST_F(TopicQueryAnswers, AContinuousQueryEndsWithItsReaderMatch) {
    makeWriter(true);
    makeReader();
    Selection selection("value = 'v2'", {});
    selection.value.kind = DDS_TOPIC_QUERY_SELECTION_KIND_CONTINUOUS;
    ASSERT_NE(DDS_DataReader_create_topic_query(reader, &selection.value), nullptr);
    ASSERT_EQ(awaitTaken(1).size(), 1u);
    // A ignores B from now on: the reader unmatches, goes, and B's
    // withdrawal of its query never reaches A.
    const DDS_InstanceHandle_t bHandle = DDS_Entity_get_instance_handle(DDS_DomainParticipant_as_entity(b));
    ASSERT_EQ(DDS_DomainParticipant_ignore_participant(a, &bHandle), DDS_RETCODE_OK);
    DDS_PublicationMatchedStatus matched{};
    // Leaves as soon as the writer has no reader left. B is emptied only afterwards, so that its
    // withdrawal is sent when A has already stopped listening to it.
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(
            DDS_DataWriter_get_publication_matched_status(DDS_KeyedStringDataWriter_as_datawriter(writer), &matched),
            DDS_RETCODE_OK);
        if (matched.current_count == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(matched.current_count, 0);
    ASSERT_EQ(DDS_DomainParticipant_delete_contained_entities(b), DDS_RETCODE_OK);

    // A third participant's continuous query is answered, then withdrawn:
    // the writer withdraws it among its answers (it kept nothing of B's).
    c = isolatedParticipant(factory);
    ASSERT_NE(c, nullptr);
    // Replaces the member reader, which still pointed at B's deleted one. From here the take
    // methods read from C.
    makeReader(false, c);
    DDS_TopicQuery *third = DDS_DataReader_create_topic_query(reader, &selection.value);
    ASSERT_NE(third, nullptr);
    const DDS_GUID_t guid = guidOf(third);
    const auto answered = awaitTaken(1);
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_TRUE(DDS_GUID_equals(&answered[0].second, &guid));
    ASSERT_EQ(DDS_DataReader_delete_topic_query(reader, third), DDS_RETCODE_OK);
    const DDS_GUID_t none = DDS_GUID_UNKNOWN;
    bool plain = false;
    // The withdrawal reaches the writer at some unknown moment, so the first writes may still be
    // marked. The loop writes a passing sample and takes it until one comes with the unknown GUID,
    // which no query that is still active would let through.
    for (int i = 0; i < 300 && !plain; ++i) {
        write("k2", "v2");
        for (const auto &t : awaitTaken(1)) plain = plain || DDS_GUID_equals(&t.second, &none);
        if (!plain) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(plain);
}

// Checks both the pace and the order of an answer limited to 2 samples a period.
TEST_F(TopicQueryAnswers, AnAnswerGoesAtMostSamplesPerPeriodInOrder) {
    makeWriter(true, 2);
    makeReader();
    DDS_TopicQuery *all = DDS_DataReader_create_topic_query(reader, &DDS_TOPIC_QUERY_SELECTION_SELECT_ALL);
    ASSERT_NE(all, nullptr);
    const DDS_GUID_t guid = guidOf(all);

    // A period lasts a second, and the reader is looked at every 10 ms: no
    // take sees more than one period's samples.
    const auto batches = awaitBatches(5);
    std::vector<std::string> values;
    for (const auto &batch : batches) {
        EXPECT_LE(batch.size(), 2u);
        for (const auto &[value, query] : batch) {
            values.push_back(value);
            EXPECT_TRUE(DDS_GUID_equals(&query, &guid));
        }
    }
    // Five samples at two a period need at least three takes: 2 + 2 + 1. The bound is a minimum
    // because a take may fall between two samples of the same period and split it.
    EXPECT_GE(batches.size(), 3u);
    EXPECT_EQ(values, (std::vector<std::string>{"v1", "v2", "v3", "v4", "v5"}));
}

// The pace leaves three of the five samples outstanding after the first period, which gives the
// withdrawal something to stop.
TEST_F(TopicQueryAnswers, AQueryWithdrawnMidAnswerGetsNoMore) {
    makeWriter(true, 2);
    makeReader();
    DDS_DataReader *requests = serviceRequestsOf(a);
    ASSERT_NE(requests, nullptr);
    DDS_TopicQuery *all = DDS_DataReader_create_topic_query(reader, &DDS_TOPIC_QUERY_SELECTION_SELECT_ALL);
    ASSERT_NE(all, nullptr);
    size_t received = awaitTaken(2).size();
    ASSERT_EQ(received, 2u);
    ASSERT_EQ(DDS_DataReader_delete_topic_query(reader, all), DDS_RETCODE_OK);
    // A's participant shows the withdrawal as it hands it to its writers:
    // what came before then was under way, nothing comes after.
    ASSERT_TRUE(awaitDisposal(requests));
    received += take().size();
    // One and a half periods, so at least one more period would have begun in this time if the
    // answer were still going on.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(take().empty());
    // The take after the disposal may add a period that was already under way, so the exact number
    // is open. It must stay below the full five, or the withdrawal came too late to prove
    // anything.
    EXPECT_LT(received, 5u);
}

// Deletes the writer while three of its samples are still due, so the work planned for later
// periods has to end with it.
TEST_F(TopicQueryAnswers, DeletingTheWriterMidAnswerEndsItsPeriods) {
    makeWriter(true, 2);
    makeReader();
    ASSERT_NE(DDS_DataReader_create_topic_query(reader, &DDS_TOPIC_QUERY_SELECTION_SELECT_ALL), nullptr);
    ASSERT_EQ(awaitTaken(2).size(), 2u);
    ASSERT_EQ(DDS_Publisher_delete_datawriter(publisher, DDS_KeyedStringDataWriter_as_datawriter(writer)),
              DDS_RETCODE_OK);
    // The writer is gone, and clearing the member keeps a later write in the test from using it.
    // The publisher stays and is removed by TearDown.
    writer = nullptr;
    // The next period would have come by now (and touched what is gone).
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(take().empty());
}

}  // namespace
