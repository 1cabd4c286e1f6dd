// The publication built-in reader's pools and pooled transform: writer
// records within the limits transform into samples borrowing pool buffers,
// those past them fail, and every loan goes back when the sample does.
#include <cstring>
#include <string>
#include <vector>

#include "builtin_topic_sample.h"
#include "dds_c/dds_c_logger.h"
#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_typecode.h"
#include "dds_c/dds_c_typecode_compare.h"
#include "qolvcore/cdr_stream.h"
#include "qolvcore/disc_builtin.h"
#include "qolvcore/pres_type_plugin.h"
#include "qolvcore/reda_pool.h"
#include "test_support.h"

namespace {

using builtintopictest::PublicationData;
using builtintopictest::PublicationSample;
using PublicationPool = DDS_PublicationBuiltinTopicDataPool;
using Props = std::vector<std::pair<std::string, std::string>>;

// A core writer record with its own storage.
struct WriterRecord {
    // The core structures hold raw pointers into the strings and vectors below, and data points at
    // this parameters member. A copied record would still point into the original, so pass records
    // by reference and keep them alive while a sample borrows from them.
    DISCPublicationParameters parameters{};
    DISCPublicationDiscoveryData data{};
    std::vector<uint8_t> userData;
    std::vector<int16_t> representation;
    std::string topicName = "Square";
    std::string typeName = "ShapeType";
    std::string name;

    // Gives a valid reliable writer that transforms as it stands, so each test adds just what it
    // is about. The last GUID word 0x102 and the publisher's 0x108 are the object ids that tests
    // later read back from the sample's two keys.
    WriterRecord() {
        data.participantGuid = {0x01020304u, 5, 6, 0x1c1};
        data.guid = {0x01020304u, 5, 6, 0x102};
        data.parameters = &parameters;
        parameters.topicName = topicName.data();
        parameters.typeName = typeName.data();
        parameters.publisherObjectId = 0x108;
        parameters.sendQueueSize = 3;
        parameters.reliability.kind = PRES_RELIABLE_RELIABILITY_QOS;
    }
    // The pointer is taken after assign, which may move the vector's storage. The setters below
    // keep the same order for the same reason.
    void setUserData(size_t length) {
        userData.assign(length, 0xab);
        parameters.userData = userData.data();
        parameters.userDataLength = static_cast<int32_t>(length);
    }
    // Taking the ids by value allows a braced list at the call, and moving them makes the record
    // own the storage that the raw pointer refers to.
    void setRepresentation(std::vector<int16_t> ids) {
        representation = std::move(ids);
        parameters.dataRepresentation = representation.data();
        parameters.dataRepresentationCount = static_cast<int32_t>(representation.size());
    }
    // The text gets length characters and std::string adds the terminating zero, so the core reads
    // it as a C string.
    void setName(size_t length) {
        name.assign(length, 'n');
        parameters.name = name.data();
    }
    // Replaces the name set by the constructor. The pointer has to be set again, as growing the
    // string can move its characters.
    void setTopicName(size_t length) {
        topicName.assign(length, 't');
        parameters.topicName = topicName.data();
    }
    // Several partitions are given as one text separated by commas, so "a,b" means two. The stored
    // length leaves out the terminating zero.
    void setPartition(const char *text) {
        std::strcpy(parameters.partition, text);
        parameters.partitionLength = static_cast<uint32_t>(std::strlen(text));
    }
    // The count is stored as given, but the loop stops at the capacity of the list. A test can
    // thus claim 17 locators to trip the length check without the setter writing past the array.
    void setLocators(int32_t count) {
        PRESLocatorQosPolicy *list = &parameters.unicastLocators;
        list->count = count;
        for (int32_t i = 0; i < count && i < PRES_LOCATOR_LIST_MAX; ++i) {
            list->locator[i] = PRESLocator{};
            list->locator[i].kind = 1;
            // Each locator is different: the first gets port 7400 and last address byte 1, the
            // second 7401 and 2.
            list->locator[i].port = 7400u + static_cast<uint32_t>(i);
            list->locator[i].address[15] = static_cast<uint8_t>(i + 1);
        }
    }
};

// The plug-in attached to one reader endpoint with the given properties.
struct AttachedPublicationPlugin {
    PRESTypePlugin *plugin = DDS_PublicationBuiltinTopicDataPlugin_new();
    PRESTypePluginParticipantData participant = nullptr;
    PRESTypePluginEndpointData endpoint = nullptr;
    // Owns the characters that the entries of list point to, so both must live as long as the
    // endpoint's properties are in use.
    std::vector<std::string> texts;
    std::vector<PRESProperty> list;
    PRESSequenceProperty properties{};

    // Turns the name and value pairs into the core's property sequence, then attaches a
    // participant and, through it, one reader endpoint. A refused property leaves endpoint null,
    // so a test checks it before using the pools.
    explicit AttachedPublicationPlugin(const Props &props) {
        // Two strings per property are reserved up front. Without this a push_back could
        // reallocate the vector and move its strings, and since short strings may keep their
        // characters inside the object, pointers already in list would dangle.
        texts.reserve(2 * props.size());
        for (const auto &[n, v] : props) {
            texts.push_back(n);
            char *namePointer = texts.back().data();
            texts.push_back(v);
            list.push_back({namePointer, texts.back().data(), 0});
        }
        // Filled after the loop, because list may reallocate while it grows and the sequence takes
        // its data pointer and size.
        properties = {static_cast<uint32_t>(list.size()), static_cast<uint32_t>(list.size()), list.data(), nullptr, 0};
        participant = plugin->onParticipantAttached(nullptr, nullptr, 1, nullptr, nullptr);
        PRESTypePluginEndpointInfo info{PRES_TYPEPLUGIN_ENDPOINT_READER, 1, 2, 8, plugin, &properties, 0, 1};
        endpoint = plugin->onEndpointAttached(participant, &info, 1, nullptr);
    }
    // Undoes the constructor in reverse order: endpoint, participant, plug-in. The endpoint is
    // skipped when attaching it was refused.
    ~AttachedPublicationPlugin() {
        if (endpoint != nullptr) plugin->onEndpointDetached(endpoint);
        plugin->onParticipantDetached(participant);
        DDS_PublicationBuiltinTopicDataPlugin_delete(plugin);
    }
    // The endpoint data is the pool record itself, so a cast is enough. A refused endpoint gives a
    // null pool.
    PublicationPool *pool() { return static_cast<PublicationPool *>(endpoint); }
    // Adds up the buffers still on loan; zero means that each pool listed here got its buffers
    // back. A pool that the properties did not create is null and counts as zero. The type object
    // factory is not among them, so tests check type objects through the sample's pointers. The
    // endpoint must be attached, as the pool record is read without a null test.
    int outstanding() {
        PublicationPool *p = pool();
        REDAFastBufferPool *pools[] = {p->userDataPool,         p->groupDataPool,         p->topicDataPool,
                                       p->partitionPointerPool, p->partitionPool,         p->typeCodePool,
                                       p->propertyPool,         p->dataTagPool,           p->unicastLocatorsPool,
                                       p->publicationNamePool,  p->dataRepresentationPool};
        int total = 0;
        for (REDAFastBufferPool *one : pools) {
            total += one != nullptr ? REDAFastBufferPool_getOutstandingBufferCount(one) : 0;
        }
        return total;
    }
};

// Small limits that the cases can reach and pass by one: 8 octets of user data, 3 partitions in 16
// characters, 2 properties and 2 tags. Group data gets no limit on purpose, so its pool stays
// absent.
const Props kPublicationLimits = {{"DiscBuiltinUserDataMaxLength", "8"},     {"DiscBuiltinPartitionMaxLength", "16"},
                                  {"DiscBuiltinMaxPartitions", "3"},         {"DiscBuiltinTypeCodeMaxLength", "256"},
                                  {"DiscBuiltinPropertyListMaxLength", "2"}, {"DiscBuiltinDataTagListMaxLength", "2"}};

// One row: whether the limits above apply, how to change the default record, whether the transform
// succeeds, and the text it must log. A null logged means the log is not checked.
struct PublicationPooledCase {
    const char *what;
    bool limits;
    void (*prepare)(WriterRecord &);
    bool transforms;
    const char *logged;
};

// Rows come in pairs around a bound where possible: 8 octets of user data pass and 9 fail.
// "a,b,c,d" has 4 partitions against a limit of 3. The 16 letters of "abcdefghijklmnop" fill the
// 16-character buffer and leave no room for the terminating zero, so they fail as well.
const PublicationPooledCase kPublicationPooledCases[] = {
    {"no limits: user data has no pool", false, [](WriterRecord &r) { r.setUserData(1); }, false, "NULL userDataPool"},
    {"no limits: a partition has no pool", false, [](WriterRecord &r) { r.setPartition("a"); }, false,
     "NULL partitionPool"},
    {"16 unicast locators, a name and one representation", false,
     [](WriterRecord &r) {
         // These three succeed with no properties given, so their pools exist by default, unlike
         // those for user data and partitions.
         r.setLocators(16);
         r.setName(12);
         r.setRepresentation({2});
     },
     true, nullptr},
    {"user data of the limit", true, [](WriterRecord &r) { r.setUserData(8); }, true, nullptr},
    {"user data one past the limit", true, [](WriterRecord &r) { r.setUserData(9); }, false,
     "unmatched user data max length"},
    {"17 unicast locators", true, [](WriterRecord &r) { r.setLocators(17); }, false,
     "unmatched unicast locators max length"},
    {"17 unicast locators of a writer that uses its participant's", true,
     [](WriterRecord &r) {
         // The same 17 locators that fail in the row above pass here, because with noOwnLocators
         // set the list is not taken over.
         r.setLocators(17);
         r.parameters.noOwnLocators = 1;
     },
     true, nullptr},
    {"a 256-character publication name", true, [](WriterRecord &r) { r.setName(256); }, false,
     "publication name exceeds max length"},
    {"a 256-character topic name", true, [](WriterRecord &r) { r.setTopicName(256); }, false,
     "topic name exceeds max length"},
    {"more partitions than the limit", true, [](WriterRecord &r) { r.setPartition("a,b,c,d"); }, false,
     "unmatched partition max length"},
    {"a partition as long as its buffer", true, [](WriterRecord &r) { r.setPartition("abcdefghijklmnop"); }, false,
     "unmatched partition max length"},
};

TEST(PublicationBuiltinTopicDataTransform, PooledCasesGiveEveryBufferBack) {
    for (const PublicationPooledCase &c : kPublicationPooledCases) {
        SCOPED_TRACE(c.what);
        AttachedPublicationPlugin attached(c.limits ? kPublicationLimits : Props{});
        // Stops here on a refused endpoint, since outstanding() would read through a null pool.
        ASSERT_NE(attached.endpoint, nullptr);
        WriterRecord record;
        c.prepare(record);
        PublicationSample sample;
        qolvtest::LogCapture log;
        // Compared with the exact boolean constants, so a nonzero result other than
        // DDS_BOOLEAN_TRUE would fail.
        EXPECT_EQ(DDS_PublicationBuiltinTopicDataTransform(sample.get(), &record.data, attached.pool(), nullptr),
                  c.transforms ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        // Called after failed transforms too: one that stops midway may already have borrowed
        // buffers, and they must go back as well. The final flag is true because the sample's
        // topic and type names are its own, not borrowed from the record.
        DDS_PublicationBuiltinTopicDataTransform_returnBuffers(sample.get(), attached.pool(), DDS_BOOLEAN_TRUE);
        EXPECT_EQ(attached.outstanding(), 0);
    }
}

TEST(PublicationBuiltinTopicDataTransform, PooledSampleCarriesTheRecord) {
    AttachedPublicationPlugin attached(kPublicationLimits);
    WriterRecord record;
    record.setUserData(4);
    // The trailing comma adds an empty third partition, so this text gives "a", "b" and "",
    // exactly the limit of 3.
    record.setPartition("a,b,");
    record.setLocators(2);
    record.setName(5);
    // The pooled sample keeps just the first id, 2, and logs a warning about the rest.
    record.setRepresentation({2, 1, 0});
    // The property points into these two strings, so they have to outlive the transform. The same
    // entry serves as property and as data tag.
    std::string key = "k";
    std::string value = "v";
    DISCProperty property{key.data(), value.data(), 1};
    record.parameters.property = &property;
    record.parameters.propertyCount = 1;
    record.parameters.dataTag = &property;
    record.parameters.dataTagCount = 1;
    record.parameters.ownershipStrength = 9;
    // Four different values show a mix-up of fields: the last one, 4, has to arrive as
    // required_mask.
    record.parameters.trustInfo = {1, 2, 3, 4};
    PublicationSample sample;
    qolvtest::LogCapture log;
    QOLV_Config_Logger *logger = QOLV_Config_Logger_get_instance();
    // The message about extra representations is a warning, so the level is raised for this one
    // call.
    QOLV_Config_Logger_set_verbosity(logger, QOLV_CONFIG_LOG_VERBOSITY_WARNING);
    // The result is kept and asserted after the level is back at error. Asserting directly could
    // leave the test early with the raised level still set, and the tests that follow would run
    // with it.
    const bool transformed =
        DDS_PublicationBuiltinTopicDataTransform(sample.get(), &record.data, attached.pool(), nullptr) != 0;
    QOLV_Config_Logger_set_verbosity(logger, QOLV_CONFIG_LOG_VERBOSITY_ERROR);
    ASSERT_TRUE(transformed);
    // Exactly one message is expected, not one for each id dropped.
    EXPECT_EQ(log.count("DataRepresentation sequence contains 3 elements, only using the first"), 1u);
    EXPECT_STREQ(sample->topic_name, "Square");
    EXPECT_STREQ(sample->type_name, "ShapeType");
    // The sample's key comes from the writer's GUID, while the publisher key is built from
    // publisherObjectId.
    EXPECT_EQ(DDS_BuiltinTopicKey_get_object_idI(&sample->key), 0x102u);
    EXPECT_EQ(DDS_BuiltinTopicKey_get_object_idI(&sample->publisher_key), 0x108u);
    EXPECT_EQ(DDS_OctetSeq_get_length(&sample->user_data.value), 4);
    ASSERT_EQ(DDS_StringSeq_get_length(&sample->partition.name), 3);
    EXPECT_STREQ(DDS_StringSeq_get(&sample->partition.name, 1), "b");
    EXPECT_STREQ(DDS_StringSeq_get(&sample->partition.name, 2), "");
    ASSERT_EQ(DDS_DataRepresentationIdSeq_get_length(&sample->representation.value), 1);
    EXPECT_EQ(DDS_DataRepresentationIdSeq_get(&sample->representation.value, 0), 2);
    EXPECT_EQ(DDS_LocatorSeq_get_length(&sample->unicast_locators), 2);
    ASSERT_EQ(DDS_PropertySeq_get_length(&sample->property.value), 1);
    EXPECT_STREQ(DDS_PropertySeq_get_reference(&sample->property.value, 0)->name, "k");
    EXPECT_EQ(DDS_TagSeq_get_length(&sample->data_tags.tags), 1);
    EXPECT_EQ(std::strlen(sample->publication_name.name), 5u);
    EXPECT_EQ(sample->ownership_strength.value, 9);
    EXPECT_EQ(sample->send_queue_size, 3);
    EXPECT_EQ(sample->trust_algorithm_info.required_mask, 4u);
    DDS_PublicationBuiltinTopicDataTransform_returnBuffers(sample.get(), attached.pool(), DDS_BOOLEAN_TRUE);
    EXPECT_EQ(attached.outstanding(), 0);
    // The name lived in a pool buffer, so its pointer is cleared with the loan. Otherwise
    // finalizing the sample would meet memory that is no longer its own.
    EXPECT_EQ(sample->publication_name.name, nullptr);
}

TEST(PublicationBuiltinTopicDataTransform, TypeCodesAreLentFromTheirPoolOrLeftOut) {
    DDS_StructMemberSeq members = DDS_SEQUENCE_INITIALIZER;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // The test keeps this type code and lends it to each record, so it is deleted after the loop
    // has ended.
    DDS_TypeCode *tc = DDS_TypeCodeFactory_create_struct_tc(DDS_TypeCodeFactory_get_instance(), "Shape", &members, &ex);
    ASSERT_NE(tc, nullptr);
    struct Case {
        bool limits;
        bool transforms;
        bool hasTypeCode;
    };
    // With the limits there is a type code pool of 256 and the type code arrives. Without them
    // there is no such pool, so the transform fails and the sample's type_code stays null.
    const Case cases[] = {{true, true, true}, {false, false, false}};
    for (const Case &c : cases) {
        AttachedPublicationPlugin attached(c.limits ? kPublicationLimits : Props{});
        WriterRecord record;
        record.parameters.typeCode = tc;
        PublicationSample sample;
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_PublicationBuiltinTopicDataTransform(sample.get(), &record.data, attached.pool(), nullptr) != 0,
                  c.transforms);
        EXPECT_EQ(sample->type_code != nullptr, c.hasTypeCode);
        if (!c.limits) {
            EXPECT_TRUE(log.contains("NULL typeCodePool"));
        }
        if (c.hasTypeCode) {
            // Compared by content, since the sample's type code is a pool copy and not the
            // record's pointer.
            EXPECT_TRUE(DDS_TypeCode_equal(sample->type_code, tc, &ex));
        }
        DDS_PublicationBuiltinTopicDataTransform_returnBuffers(sample.get(), attached.pool(), DDS_BOOLEAN_TRUE);
        EXPECT_EQ(attached.outstanding(), 0);
        // Cleared when the loans go back, so the sample's destructor finds no type code to handle.
        EXPECT_EQ(sample->type_code, nullptr);
    }
    DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory_get_instance(), tc, &ex);
    DDS_StructMemberSeq_finalize(&members);
}

// The type object is copied by the pool's factory, and the sample's type
// code derived from it; without a factory the transform fails.
TEST(PublicationBuiltinTopicDataTransform, TypeObjectsAreCopiedByThePoolFactory) {
    DDS_StructMemberSeq members = DDS_SEQUENCE_INITIALIZER;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode *tc = DDS_TypeCodeFactory_create_struct_tc(DDS_TypeCodeFactory_get_instance(), "Shape", &members, &ex);
    DDS_TypeObject *type = DDS_TypeObject_create_from_typecode(tc);
    ASSERT_NE(type, nullptr);
    struct Case {
        const char *what;
        Props props;
        bool transforms;
        const char *logged;
    };
    // The property with 4096 makes the endpoint create a factory. With no properties the factory
    // is null and a record with a type object is refused.
    const Case cases[] = {
        {"a factory", Props{{"DiscBTOMDL", "4096"}}, true, nullptr},
        {"no factory", Props{}, false, "NULL typeObjectFactory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AttachedPublicationPlugin attached(c.props);
        ASSERT_NE(attached.endpoint, nullptr);
        // Checks the setup first, so a failing transform below can be put down to the missing
        // factory.
        EXPECT_EQ(attached.pool()->typeObjectFactory != nullptr, c.transforms);
        WriterRecord record;
        record.parameters.typeObject = type;
        PublicationSample sample;
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_PublicationBuiltinTopicDataTransform(sample.get(), &record.data, attached.pool(), nullptr) != 0,
                  c.transforms);
        if (c.transforms) {
            ASSERT_NE(sample->type, nullptr);
            // A new pointer with equal content: the sample holds the factory's copy, not the
            // record's type object.
            EXPECT_NE(sample->type, type);
            EXPECT_TRUE(DDS_TypeObject_equal(sample->type, type));
            // The record carries no type code at all, so this one can only have been derived from
            // the type object.
            ASSERT_NE(sample->type_code, nullptr);
            EXPECT_TRUE(DDS_TypeCode_equal(sample->type_code, tc, &ex));
        } else {
            EXPECT_TRUE(log.contains(c.logged));
            EXPECT_EQ(sample->type, nullptr);
        }
        // The buffer count below does not cover the factory, so the two null checks are what show
        // that the type object and its type code were given up.
        DDS_PublicationBuiltinTopicDataTransform_returnBuffers(sample.get(), attached.pool(), DDS_BOOLEAN_TRUE);
        EXPECT_EQ(sample->type, nullptr);
        EXPECT_EQ(sample->type_code, nullptr);
        EXPECT_EQ(attached.outstanding(), 0);
    }
    // The originals belong to the test and go last, after the records that pointed to them are
    // gone.
    DDS_TypeObject_delete(type);
    DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory_get_instance(), tc, &ex);
    DDS_StructMemberSeq_finalize(&members);
}

TEST(PublicationBuiltinTopicDataTransform, BorrowedNamesAreDroppedWhenTheLoansGoBack) {
    AttachedPublicationPlugin attached(kPublicationLimits);
    WriterRecord record;
    // A bare sample initialized without strings is used, so there are no allocated names for the
    // borrowed pointers to overwrite.
    PublicationData sample{};
    DDS_PublicationBuiltinTopicData_initialize_no_string_allocI(&sample);
    // The last argument asks for the names to be borrowed instead of copied, which the pointer
    // comparisons below confirm.
    ASSERT_TRUE(DDS_PublicationBuiltinTopicDataTransformI(&sample, &record.data, attached.pool(), DDS_BOOLEAN_FALSE));
    EXPECT_EQ(sample.topic_name, record.parameters.topicName);
    EXPECT_EQ(sample.type_name, record.parameters.typeName);
    // The flag must match the one given to the transform. False means that the names belong to the
    // record: they are set to null and not freed.
    DDS_PublicationBuiltinTopicDataTransform_returnBuffers(&sample, attached.pool(), DDS_BOOLEAN_FALSE);
    EXPECT_EQ(sample.topic_name, nullptr);
    EXPECT_EQ(sample.type_name, nullptr);
    // Has to come after the loans are returned. Before that the sample's names still point into
    // the record's std::string storage, which finalizing must not touch.
    DDS_PublicationBuiltinTopicData_finalize(&sample);
    EXPECT_EQ(record.topicName, "Square");
}

TEST(PublicationBuiltinTopicDataTransform, AMissingPoolFailsBeforeTouchingTheSample) {
    // The simple plug-in creates no pool for representations, so a record that has one cannot be
    // transformed.
    AttachedPublicationPlugin simple(Props{{"dds.builtin.discovery.is_simple_plugin", "true"}});
    ASSERT_NE(simple.endpoint, nullptr);
    WriterRecord record;
    record.setRepresentation({2});
    record.setUserData(2);
    PublicationSample sample;
    // Stays untouched as the reference: comparing with it at the end shows that neither failed
    // call changed the sample.
    PublicationSample fresh;
    qolvtest::LogCapture log;
    EXPECT_FALSE(DDS_PublicationBuiltinTopicDataTransform(sample.get(), &record.data, simple.pool(), nullptr));
    EXPECT_TRUE(log.contains("NULL dataRepresentationPool"));
    // A null pool record is refused with its own message and is not dereferenced.
    EXPECT_FALSE(DDS_PublicationBuiltinTopicDataTransform(sample.get(), &record.data, nullptr, nullptr));
    EXPECT_TRUE(log.contains("NULL pool record"));
    EXPECT_TRUE(DDS_PublicationBuiltinTopicData_equals(sample.get(), fresh.get()));
}

TEST(PublicationBuiltinTopicData, PresentationRecordGivesATypeObjectButNoTypeCode) {
    DDS_StructMemberSeq members = DDS_SEQUENCE_INITIALIZER;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode *tc = DDS_TypeCodeFactory_create_struct_tc(DDS_TypeCodeFactory_get_instance(), "Shape", &members, &ex);
    DDS_TypeObject *type = DDS_TypeObject_create_from_typecode(tc);
    ASSERT_NE(type, nullptr);
    WriterRecord record;
    record.parameters.typeObject = type;
    // This road takes no pool record, so the lengths are not tied to pool limits: 20 octets pass
    // here, while the pooled cases stop at 8.
    record.setUserData(20);
    record.setPartition("a,b");
    record.setLocators(3);
    record.setName(7);
    record.setRepresentation({2, 1, 0});
    PublicationSample sample;
    ASSERT_EQ(DDS_PublicationBuiltinTopicData_copy_from_presentation_propertyI(sample.get(), &record.parameters),
              DDS_RETCODE_OK);
    EXPECT_EQ(sample->type_code, nullptr);
    ASSERT_NE(sample->type, nullptr);
    EXPECT_TRUE(DDS_TypeObject_equal(sample->type, type));
    EXPECT_EQ(DDS_OctetSeq_get_length(&sample->user_data.value), 20);
    EXPECT_EQ(DDS_StringSeq_get_length(&sample->partition.name), 2);
    EXPECT_EQ(DDS_LocatorSeq_get_length(&sample->unicast_locators), 3);
    // All three ids are kept, where the pooled transform reduces the same list to its first.
    EXPECT_EQ(DDS_DataRepresentationIdSeq_get_length(&sample->representation.value), 3);
    EXPECT_EQ(DDS_BuiltinTopicKey_get_object_idI(&sample->publisher_key), 0x108u);

    // A writer without locators of its own leaves the sample's as they are.
    record.setLocators(5);
    record.parameters.noOwnLocators = 1;
    ASSERT_EQ(DDS_PublicationBuiltinTopicData_copy_from_presentation_propertyI(sample.get(), &record.parameters),
              DDS_RETCODE_OK);
    // Still 3 from the first call, not 5, although the second call reused the same sample.
    EXPECT_EQ(DDS_LocatorSeq_get_length(&sample->unicast_locators), 3);

    // Such a sample has nothing to rebuild its type object from: copying it
    // fails rather than giving a copy without its type.
    PublicationSample copy;
    qolvtest::LogCapture log;
    EXPECT_FALSE(DDS_PublicationBuiltinTopicData_copy(copy.get(), sample.get()));
    EXPECT_TRUE(log.contains("TypeObject from TypeCode"));
    // A null destination is reported as a bad parameter.
    EXPECT_EQ(DDS_PublicationBuiltinTopicData_copy_from_presentation_propertyI(nullptr, &record.parameters),
              DDS_RETCODE_BAD_PARAMETER);
    DDS_TypeObject_delete(type);
    DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory_get_instance(), tc, &ex);
    DDS_StructMemberSeq_finalize(&members);
}

TEST(PublicationBuiltinTopicDataPlugin, EndpointPropertiesChooseThePools) {
    {
        // Each plug-in lives in its own block, so it is detached and deleted before the next one
        // is made.
        AttachedPublicationPlugin simple(Props{{"dds.builtin.discovery.is_simple_plugin", "true"}});
        ASSERT_NE(simple.endpoint, nullptr);
        EXPECT_FALSE(simple.pool()->usePools);
        EXPECT_EQ(simple.pool()->unicastLocatorsPool, nullptr);
        EXPECT_EQ(simple.pool()->dataRepresentationPool, nullptr);
    }
    {
        AttachedPublicationPlugin limited(kPublicationLimits);
        ASSERT_NE(limited.endpoint, nullptr);
        EXPECT_EQ(limited.pool()->userDataMaximumLength, 8);
        EXPECT_NE(limited.pool()->userDataPool, nullptr);
        // No group data limit is among the properties, so no pool is made for it, while the
        // locator pool exists without a property of its own.
        EXPECT_EQ(limited.pool()->groupDataPool, nullptr);
        EXPECT_NE(limited.pool()->unicastLocatorsPool, nullptr);
    }
    struct Refused {
        const char *name;
        const char *value;
        const char *logged;
    };
    // Each value is malformed in its own way: "maybe" is no boolean, "x" no number, and "1k"
    // starts as a number but ends in a letter.
    const Refused refused[] = {{"dds.builtin.discovery.is_simple_plugin", "maybe", "is_simple_plugin"},
                               {"DiscBuiltinUserDataMaxLength", "x", "userDataMaximumLength"},
                               {"DiscBTOMDL", "1k", "typeObjectMaximumDeserializedLength"}};
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.name);
        qolvtest::LogCapture log;
        AttachedPublicationPlugin attached(Props{{r.name, r.value}});
        // A bad value refuses the whole endpoint instead of falling back to a default. The
        // destructor then detaches just the participant.
        EXPECT_EQ(attached.endpoint, nullptr);
    }
}

TEST(PublicationBuiltinTopicDataPlugin, RecordCarriesTheLibraryWordsAndTheKeyAlone) {
    PRESTypePlugin *plugin = DDS_PublicationBuiltinTopicDataPlugin_new();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->version, 0x561234u);
    EXPECT_EQ(plugin->languageKind, 2u);
    EXPECT_EQ(plugin->getKeyKind(), 2);
    EXPECT_STREQ(plugin->endpointTypeName, "DDS_PublicationBuiltinTopicData");
    // The two calls differ in the second argument alone, which adds room for the encapsulation;
    // the key by itself takes 16 bytes.
    EXPECT_EQ(plugin->getSerializedKeyMaxSize(nullptr, 1, 0, 1), 21u);
    EXPECT_EQ(plugin->getSerializedKeyMaxSize(nullptr, 0, 0, 1), 16u);

    PublicationSample sample;
    // Setting just the first key word is enough, as a fresh sample would not have it and the
    // comparison after reading would fail.
    sample->key.value[0] = 0x01020304u;
    char buffer[32] = {};
    ZUVCdrStream stream;
    ZUVCdrStream_init(&stream, buffer, sizeof buffer);
    // The encapsulation is chosen on the stream before the key is written, since the header is
    // written along with it.
    stream.encapsulationKind = 1;
    stream.encapsulationOptions = 0;
    ASSERT_TRUE(plugin->serializeKey(nullptr, sample.get(), &stream, 1, 1, 1, nullptr));
    PublicationSample read;
    ZUVCdrStream in;
    // The reader gets 20 bytes of the 32: the 4-byte encapsulation header and the 16 bytes of the
    // key.
    ZUVCdrStream_init(&in, buffer, 20);
    ASSERT_TRUE(plugin->deserializeKeySample(nullptr, read.get(), &in, 1, 1, nullptr));
    EXPECT_TRUE(DDS_BuiltinTopicKey_equals(&read->key, &sample->key));
    // Nothing was attached to this plug-in, so it can be deleted directly.
    DDS_PublicationBuiltinTopicDataPlugin_delete(plugin);
}

}  // namespace
