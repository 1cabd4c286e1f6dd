// The participant built-in topic sample: its value operations and type
// support, the transforms from the core's discovery record (pooled, heap
// and reverse), and the type plug-in's pools and key serialization.
#include <cstring>
#include <string>
#include <vector>

#include "builtin_topic_sample.h"
#include "dds_c/dds_c_participant_builtin_topic_data.h"
#include "dds_c/dds_c_string.h"
#include "qolvcore/disc_builtin.h"
#include "qolvcore/pres_type_plugin.h"
#include "qolvcore/reda_pool.h"
#include "test_support.h"

namespace {

using builtintopictest::ParticipantData;
using builtintopictest::ParticipantSample;
using ParticipantPool = DDS_ParticipantBuiltinTopicDataPool;
using Props = std::vector<std::pair<std::string, std::string>>;

// A core discovery record with its own storage.
struct ParticipantRecord {
    // The discovery data points at the parameters beside it, and the parameters point into the
    // containers below. The record must therefore stay where it is and outlive the transforms that
    // read it.
    DISCParticipantParameters parameters{};
    DISCParticipantDiscoveryData data{};
    std::vector<uint8_t> userData;
    std::string name;
    std::string roleName;
    std::vector<DISCProperty> properties;
    std::vector<std::string> strings;

    ParticipantRecord() {
        data.guid = {0x01020304u, 5, 6, PRES_OBJECT_ID_PARTICIPANT};
        data.parameters = &parameters;
        parameters.domainId = 3;
        // The version and the vendor are two octets packed into one number, high octet first:
        // 0x0205 becomes major 2 and minor 5, and 0x0102 becomes vendor octets 1 and 2.
        parameters.protocolVersion = 0x0205;
        parameters.vendorId = 0x0102;
    }
    void setUserData(size_t length) {
        userData.assign(length, 0xab);
        // The pointer is renewed on each call because assigning a longer content can move the
        // vector's storage.
        parameters.userData = userData.data();
        parameters.userDataLength = static_cast<int32_t>(length);
    }
    void setName(size_t length) {
        // The length counts characters without the terminator, so setName(255) needs 256 octets
        // once copied.
        name.assign(length, 'n');
        parameters.name = name.data();
    }
    void setPartition(const char *text) {
        // The partition is a fixed array inside the parameters, so the text and its terminator
        // must fit. Names are separated by commas, and partitionLength leaves the terminator out.
        std::strcpy(parameters.partition, text);
        parameters.partitionLength = static_cast<uint32_t>(std::strlen(text));
    }
    static void setLocators(PRESLocatorQosPolicy *list, int32_t count) {
        // The count is stored as given while the loop stops at the array's end. A test can thus
        // claim more locators than the array holds without writing past it, which is how an
        // oversized list is presented.
        list->count = count;
        for (int32_t i = 0; i < count && i < PRES_LOCATOR_LIST_MAX; ++i) {
            list->locator[i] = PRESLocator{};
            list->locator[i].kind = 1;
            // Port and last address octet follow the index, so entries can be told apart: index 2
            // has port 7402 and address octet 3.
            list->locator[i].port = 7400u + static_cast<uint32_t>(i);
            list->locator[i].address[15] = static_cast<uint8_t>(i + 1);
        }
    }
    void addProperty(const std::string &n, const std::string &v) {
        // Properties keep raw pointers to these strings. A short string can store its text inside
        // the object, so a growing vector would move the text and break earlier pointers. Room for
        // 64 strings covers 32 properties, two strings apiece.
        strings.reserve(64);
        strings.push_back(n);
        char *namePointer = strings.back().data();
        strings.push_back(v);
        properties.push_back({namePointer, strings.back().data(), 1});
        // The property vector itself may still move as it grows, so its address is stored again
        // after each addition.
        parameters.property = properties.data();
        parameters.propertyCount = static_cast<int32_t>(properties.size());
    }
};

// The plug-in attached to one reader endpoint with the given properties.
struct AttachedParticipantPlugin {
    // Construction follows the order the plug-in needs: the plug-in record, then the participant,
    // then an endpoint attached to that participant. The destructor undoes it in reverse.
    PRESTypePlugin *plugin = DDS_ParticipantBuiltinTopicDataPlugin_new();
    PRESTypePluginParticipantData participant = nullptr;
    PRESTypePluginEndpointData endpoint = nullptr;
    std::vector<std::string> texts;
    std::vector<PRESProperty> list;
    PRESSequenceProperty properties{};

    explicit AttachedParticipantPlugin(const Props &props, int32_t kind = 1) {
        // Reserving two strings per property up front keeps the character pointers in list valid,
        // because texts then does not reallocate while it is filled.
        texts.reserve(2 * props.size());
        for (const auto &[n, v] : props) {
            texts.push_back(n);
            char *namePointer = texts.back().data();
            texts.push_back(v);
            list.push_back({namePointer, texts.back().data(), 0});
        }
        // The sequence borrows the vector's elements, so list must not change after this point.
        properties = {static_cast<uint32_t>(list.size()), static_cast<uint32_t>(list.size()), list.data(), nullptr, 0};
        participant = plugin->onParticipantAttached(nullptr, nullptr, 1, nullptr, nullptr);
        PRESTypePluginEndpointInfo info{kind, 1, 2, 8, plugin, &properties, 0, 1};
        // The result is null when the plug-in refuses the properties. Tests that need the pools
        // check it first, and the destructor then skips the detach call.
        endpoint = plugin->onEndpointAttached(participant, &info, 1, nullptr);
    }
    ~AttachedParticipantPlugin() {
        if (endpoint != nullptr) plugin->onEndpointDetached(endpoint);
        plugin->onParticipantDetached(participant);
        DDS_ParticipantBuiltinTopicDataPlugin_delete(plugin);
    }
    // The endpoint data the plug-in returns is the pool record itself, which is why the transforms
    // can be handed this pointer directly.
    ParticipantPool *pool() { return static_cast<ParticipantPool *>(endpoint); }
    // Adds up the buffers still lent out by the pools behind the variable-length members. A pool
    // may be null, as when no limit was configured for its member, and then counts as zero. A
    // result of 0 after a return means no buffer was kept.
    int outstanding() {
        ParticipantPool *p = pool();
        REDAFastBufferPool *pools[] = {p->userDataPool,
                                       p->propertyPool,
                                       p->metatrafficUnicastLocatorsPool,
                                       p->metatrafficMulticastLocatorsPool,
                                       p->defaultUnicastLocatorsPool,
                                       p->participantNamePool,
                                       p->transportInfoPool,
                                       p->partitionStringPtrPool,
                                       p->partitionPool};
        int total = 0;
        for (REDAFastBufferPool *one : pools)
            total += one != nullptr ? REDAFastBufferPool_getOutstandingBufferCount(one) : 0;
        return total;
    }
};

// Property values are text that the plug-in parses. The numbers are small so that the cases below
// can step just past them: 8 octets of user data, 4 properties sharing 64 characters of string
// room, 4 transports, and 3 partitions in a 16-character buffer.
const Props kParticipantLimits = {
    {"DiscBuiltinUserDataMaxLength", "8"},        {"DiscBuiltinPropertyListMaxLength", "4"},
    {"DiscBuiltinPropertyStringMaxLength", "64"}, {"DiscTransportInfoListMaxLength", "4"},
    {"DiscBuiltinPartitionMaxLength", "16"},      {"DiscBuiltinMaxPartitions", "3"}};

TEST(ParticipantBuiltinTopicData, FreshSamplesAreEqualAndDifferByPartition) {
    ParticipantSample a;
    ParticipantSample b;
    // Fresh samples hold these defaults: domain -1, both leases infinite, empty sequences and a
    // null name. Later tests use a fresh sample as the reference for "unchanged".
    EXPECT_EQ(a->domain_id, -1);
    EXPECT_EQ(DDS_Duration_compare(&a->lease_duration, &DDS_DURATION_INFINITE), 0);
    EXPECT_EQ(DDS_Duration_compare(&a->reachability_lease_duration, &DDS_DURATION_INFINITE), 0);
    EXPECT_EQ(DDS_OctetSeq_get_length(&a->user_data.value), 0);
    EXPECT_EQ(DDS_LocatorSeq_get_length(&a->default_unicast_locators), 0);
    EXPECT_EQ(DDS_StringSeq_get_length(&a->partition.name), 0);
    EXPECT_EQ(a->participant_name.name, nullptr);
    EXPECT_TRUE(DDS_ParticipantBuiltinTopicData_equals(a.get(), b.get()));

    qolvtest::LogCapture log;
    // The new slot is filled with a duplicated string, not a literal, because the sequence owns
    // its strings and frees them with the sample.
    ASSERT_TRUE(DDS_StringSeq_ensure_length(&b->partition.name, 1, 1));
    *DDS_StringSeq_get_reference(&b->partition.name, 0) = DDS_String_dup("p");
    EXPECT_FALSE(DDS_ParticipantBuiltinTopicData_equals(a.get(), b.get()));
}

TEST(ParticipantBuiltinTopicData, CopyKeepsEveryTrustMask) {
    ParticipantSample a;
    // The twelve masks get twelve different values, so a copy that swaps two members or drops one
    // cannot compare equal by chance.
    a->trust_algorithm_info.signature.trust_chain = {1, 2};
    a->trust_algorithm_info.signature.message_auth = {3, 4};
    a->trust_algorithm_info.key_establishment.shared_secret = {5, 6};
    a->trust_algorithm_info.interceptor_algorithms = {7, 8, 9, 10};
    a->trust_protection_info = {11, 12};
    a->participant_name.name = DDS_String_dup("named");
    ParticipantSample b;
    ASSERT_TRUE(DDS_ParticipantBuiltinTopicData_copy(b.get(), a.get()));
    EXPECT_TRUE(DDS_ParticipantBuiltinTopicData_equals(a.get(), b.get()));
    // Clearing one mask must break equality. Without this check, a comparison that ignored the
    // masks would pass the line above even if the copy lost them.
    b->trust_algorithm_info.interceptor_algorithms.user_endpoints_default_required_mask = 0;
    EXPECT_FALSE(DDS_ParticipantBuiltinTopicData_equals(a.get(), b.get()));
}

TEST(ParticipantBuiltinTopicData, TypeSupportHasNoWireForm) {
    ParticipantSample a;
    DDS_UnsignedLong length = 0;
    char text[8];
    EXPECT_EQ(DDS_ParticipantBuiltinTopicDataTypeSupport_get_typecode(), nullptr);
    EXPECT_STREQ(DDS_ParticipantBuiltinTopicDataTypeSupport_get_type_name(), "DDS_ParticipantBuiltinTopicData");
    // A null buffer is the usual way to ask for the size, and even that is refused as unsupported:
    // this type has no serialized form to measure.
    EXPECT_EQ(DDS_ParticipantBuiltinTopicDataTypeSupport_serialize_data_to_cdr_buffer(nullptr, &length, a.get()),
              DDS_RETCODE_UNSUPPORTED);
    EXPECT_EQ(DDS_ParticipantBuiltinTopicDataTypeSupport_serialize_data_to_cdr_buffer_ex(nullptr, &length, a.get(), 0),
              DDS_RETCODE_UNSUPPORTED);
    EXPECT_EQ(DDS_ParticipantBuiltinTopicDataTypeSupport_deserialize_data_from_cdr_buffer(a.get(), text, 4),
              DDS_RETCODE_UNSUPPORTED);
    EXPECT_EQ(DDS_ParticipantBuiltinTopicDataTypeSupport_data_to_string(a.get(), text, &length, nullptr),
              DDS_RETCODE_UNSUPPORTED);
    // Registration and initialization with null parameters report a plain error, unlike the
    // serializing calls above, which report unsupported. Callers that branch on the code see the
    // difference.
    EXPECT_EQ(DDS_ParticipantBuiltinTopicDataTypeSupport_register_type(nullptr, "x"), DDS_RETCODE_ERROR);
    EXPECT_EQ(DDS_ParticipantBuiltinTopicDataTypeSupport_initialize_data_w_params(a.get(), nullptr), DDS_RETCODE_ERROR);

    // Declared just before the creation, so the check spans the create and delete pair and not the
    // sample made at the top of the test.
    qolvtest::HeapCheck heap;
    ParticipantData *made = DDS_ParticipantBuiltinTopicDataTypeSupport_create_data();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->domain_id, -1);
    EXPECT_EQ(DDS_ParticipantBuiltinTopicDataTypeSupport_delete_data(made), DDS_RETCODE_OK);
}

TEST(ParticipantBuiltinTopicData, PluginRecordCarriesTheLibraryWordsAndKeyKind) {
    PRESTypePlugin *plugin = DDS_ParticipantBuiltinTopicDataPlugin_new();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->version, 0x561234u);
    EXPECT_EQ(plugin->languageKind, 2u);
    EXPECT_EQ(plugin->getKeyKind(), 2);
    EXPECT_EQ(plugin->typeCode, nullptr);
    EXPECT_STREQ(plugin->endpointTypeName, "DDS_ParticipantBuiltinTopicData");
    // The key is 16 octets. With the encapsulation argument set the bound is 21, slightly above
    // the 20 octets that the key test finds actually written, so it is a limit for buffer sizes
    // and not an exact length.
    EXPECT_EQ(plugin->getSerializedKeyMaxSize(nullptr, 1, 0, 3), 21u);
    EXPECT_EQ(plugin->getSerializedKeyMaxSize(nullptr, 0, 0, 3), 16u);
    // The maximum sample size is 0 because the type has only a key on the wire and no sample form.
    EXPECT_EQ(plugin->getSerializedSampleMaxSize(nullptr, 1, 0, 0), 0u);
    DDS_ParticipantBuiltinTopicDataPlugin_delete(plugin);
}

// ---- Pooled transform -------------------------------------------------------------------

struct ParticipantPooledCase {
    const char *what;
    // Chooses between the limits above and an empty property list, under which the plug-in is left
    // to its defaults.
    bool limits;
    // A plain function pointer suffices because the lambdas in the table capture nothing; each
    // works on the record it is given.
    void (*prepare)(ParticipantRecord &);
    bool transforms;
    // Text expected in the log when a case is refused, or null for the cases that succeed.
    const char *logged;
};

// The cases come largely in pairs on either side of a limit: 8 and 9 octets of user data, 255 and
// 256 characters of name. The 16-character partition fails because its terminator would need a
// 17th place, and two 40-character strings exceed the 64 characters shared by names and values.
const ParticipantPooledCase kParticipantPooledCases[] = {
    {"no limits: user data has no pool", false, [](ParticipantRecord &r) { r.setUserData(1); }, false,
     "NULL userDataPool"},
    {"16 locators and a name", false,
     [](ParticipantRecord &r) {
         // Locators and the name work even without configured limits, whereas a single octet of
         // user data in the case above is refused because its pool does not exist.
         ParticipantRecord::setLocators(&r.parameters.defaultUnicastLocators, 16);
         r.setName(12);
     },
     true, nullptr},
    {"user data of the limit", true, [](ParticipantRecord &r) { r.setUserData(8); }, true, nullptr},
    {"user data one past the limit", true, [](ParticipantRecord &r) { r.setUserData(9); }, false,
     "unmatched user data max length"},
    {"17 metatraffic unicast locators", true,
     [](ParticipantRecord &r) { ParticipantRecord::setLocators(&r.parameters.metatrafficUnicastLocators, 17); }, false,
     "unmatched metatraffic unicast locators max length"},
    {"a 255-character name", true, [](ParticipantRecord &r) { r.setName(255); }, true, nullptr},
    {"a 256-character name", true, [](ParticipantRecord &r) { r.setName(256); }, false,
     "participant name exceeds max length"},
    {"more partitions than the limit", true, [](ParticipantRecord &r) { r.setPartition("a,b,c,d"); }, false,
     "unmatched partition max length"},
    {"a partition as long as its buffer", true, [](ParticipantRecord &r) { r.setPartition("abcdefghijklmnop"); }, false,
     "unmatched partition max length"},
    {"properties past the string room", true,
     [](ParticipantRecord &r) { r.addProperty(std::string(40, 'k'), std::string(40, 'v')); }, false, "\"property\""},
    {"properties past the list", true,
     [](ParticipantRecord &r) {
         // Five short properties against a list limit of four. Their text, k0 to k4 and five times
         // v, takes 25 characters with terminators, well under 64, so it is the list length that
         // causes the refusal.
         for (int i = 0; i < 5; ++i) r.addProperty("k" + std::to_string(i), "v");
     },
     false, "\"property\""},
};

TEST(ParticipantBuiltinTopicDataTransform, PooledCasesGiveEveryBufferBack) {
    for (const ParticipantPooledCase &c : kParticipantPooledCases) {
        SCOPED_TRACE(c.what);
        // A new plug-in per case gives new pools, so one case cannot use up or leak into the next.
        AttachedParticipantPlugin attached(c.limits ? kParticipantLimits : Props{});
        ASSERT_NE(attached.endpoint, nullptr);
        ParticipantRecord record;
        c.prepare(record);
        ParticipantSample sample;
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_ParticipantBuiltinTopicDataTransform(sample.get(), &record.data, attached.pool(), nullptr),
                  c.transforms ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        // Buffers are returned after a refusal as well as a success. A transform can fail after
        // some members have already borrowed theirs, and the count of 0 below shows that none
        // stays behind on either path.
        DDS_ParticipantBuiltinTopicDataTransform_returnBuffers(sample.get(), attached.pool());
        EXPECT_EQ(attached.outstanding(), 0);
    }
}

TEST(ParticipantBuiltinTopicDataTransform, PooledSampleCarriesTheRecord) {
    AttachedParticipantPlugin attached(kParticipantLimits);
    ASSERT_NE(attached.endpoint, nullptr);
    ParticipantRecord record;
    record.setUserData(3);
    record.setName(5);
    record.roleName = "role";
    // The record has no setter for the role name, so the pointer is set by hand; it stays valid
    // because roleName is not changed afterwards.
    record.parameters.roleName = record.roleName.data();
    // The trailing comma matters: the text splits into "a", "b" and an empty third name, which is
    // exactly the limit of three partitions.
    record.setPartition("a,b,");
    record.addProperty("x", "1");
    char tag[] = "blue";
    // The domain tag has no member of its own in the sample. The transform appends it to the
    // properties under a reserved name, so the single property added above becomes a list of two.
    record.parameters.domainTag = tag;
    ParticipantRecord::setLocators(&record.parameters.metatrafficMulticastLocators, 2);
    PRESTransportInfo info[2] = {{1, 65000}, {2, 9000}};
    record.parameters.transportInfo = info;
    record.parameters.transportInfoCount = 2;
    // A value at index 9 of the flat mask array has to come out in the last-checked interceptor
    // mask, which ties the array's position to the named member.
    record.parameters.trustAlgorithmInfo.mask[9] = 77;
    record.data.partialConfiguration = 1;

    // A sample of the reader's own store, as the core lends it.
    auto *sample = static_cast<ParticipantData *>(attached.plugin->getSample(attached.endpoint, nullptr));
    ASSERT_NE(sample, nullptr);
    ASSERT_TRUE(DDS_ParticipantBuiltinTopicDataTransform(sample, &record.data, attached.pool(), nullptr));
    EXPECT_EQ(sample->key.value[0], 0x01020304u);
    EXPECT_EQ(sample->domain_id, 3);
    EXPECT_EQ(sample->rtps_protocol_version.major, 2);
    EXPECT_EQ(sample->rtps_protocol_version.minor, 5);
    EXPECT_EQ(sample->rtps_vendor_id.vendorId[0], 1);
    EXPECT_EQ(sample->rtps_vendor_id.vendorId[1], 2);
    EXPECT_EQ(DDS_OctetSeq_get_length(&sample->user_data.value), 3);
    EXPECT_STREQ(sample->participant_name.name, "nnnnn");
    EXPECT_STREQ(sample->participant_name.role_name, "role");
    ASSERT_EQ(DDS_StringSeq_get_length(&sample->partition.name), 3);
    EXPECT_STREQ(*DDS_StringSeq_get_reference(&sample->partition.name, 1), "b");
    EXPECT_STREQ(*DDS_StringSeq_get_reference(&sample->partition.name, 2), "");
    ASSERT_EQ(DDS_PropertySeq_get_length(&sample->property.value), 2);
    EXPECT_STREQ(DDS_PropertySeq_get_reference(&sample->property.value, 1)->name, DISC_DOMAIN_TAG_PROPERTY_NAME);
    EXPECT_STREQ(DDS_PropertySeq_get_reference(&sample->property.value, 1)->value, "blue");
    // The appended tag is marked as not propagated, while addProperty stores its properties with
    // the flag set to 1.
    EXPECT_FALSE(DDS_PropertySeq_get_reference(&sample->property.value, 1)->propagate);
    EXPECT_EQ(DDS_LocatorSeq_get_length(&sample->metatraffic_multicast_locators), 2);
    EXPECT_EQ(DDS_TransportInfoSeq_get_reference(&sample->transport_info, 1)->info_value, 9000);
    EXPECT_EQ(sample->trust_algorithm_info.interceptor_algorithms.user_endpoints_default_required_mask, 77u);
    EXPECT_TRUE(sample->partial_configuration);

    // The core returns the sample: every buffer goes back and the names
    // the sample borrowed are gone.
    attached.plugin->returnSample(attached.endpoint, sample, nullptr);
    // The sample may still be read after its return because it lives in the endpoint's store until
    // the endpoint is detached. Only its borrowed buffers have gone back.
    EXPECT_EQ(attached.outstanding(), 0);
    EXPECT_EQ(sample->participant_name.name, nullptr);
    // A maximum of 0, not just a length of 0, shows that the sequence has let go of the pool
    // buffer and cannot write into it later.
    EXPECT_EQ(DDS_OctetSeq_get_maximum(&sample->user_data.value), 0);
}

TEST(ParticipantBuiltinTopicDataTransform, ADomainTagAlreadyListedIsNotAddedAgain) {
    AttachedParticipantPlugin attached(kParticipantLimits);
    ParticipantRecord record;
    // The record lists the tag as an ordinary property and also sets domainTag. The transform must
    // notice the reserved name and leave the list at one entry.
    record.addProperty(DISC_DOMAIN_TAG_PROPERTY_NAME, "red");
    char tag[] = "red";
    record.parameters.domainTag = tag;
    ParticipantSample sample;
    ASSERT_TRUE(DDS_ParticipantBuiltinTopicDataTransform(sample.get(), &record.data, attached.pool(), nullptr));
    EXPECT_EQ(DDS_PropertySeq_get_length(&sample->property.value), 1);
    DDS_ParticipantBuiltinTopicDataTransform_returnBuffers(sample.get(), attached.pool());
}

TEST(ParticipantBuiltinTopicDataTransform, AMissingPoolRecordLeavesTheSampleUntouched) {
    ParticipantRecord record;
    // The record carries a name, so a transform that copied members before checking for the pool
    // record would leave a visible difference from the fresh sample.
    record.setName(3);
    ParticipantSample sample;
    qolvtest::LogCapture log;
    EXPECT_FALSE(DDS_ParticipantBuiltinTopicDataTransform(sample.get(), &record.data, nullptr, nullptr));
    ParticipantSample fresh;
    EXPECT_TRUE(DDS_ParticipantBuiltinTopicData_equals(sample.get(), fresh.get()));
}

TEST(ParticipantBuiltinTopicDataPlugin, EndpointPropertiesChooseThePools) {
    {
        // In the simple mode the plug-in attaches but creates no pools, not even those for names
        // and locators, which need no configured limit in the normal mode.
        AttachedParticipantPlugin simple(Props{{"dds.builtin.discovery.is_simple_plugin", "true"}});
        ASSERT_NE(simple.endpoint, nullptr);
        EXPECT_FALSE(simple.pool()->usePools);
        EXPECT_EQ(simple.pool()->participantNamePool, nullptr);
        EXPECT_EQ(simple.pool()->defaultUnicastLocatorsPool, nullptr);
    }
    {
        AttachedParticipantPlugin limited(kParticipantLimits);
        ASSERT_NE(limited.endpoint, nullptr);
        EXPECT_TRUE(limited.pool()->usePools);
        // The text "8" has been parsed into the number the transform compares lengths with.
        EXPECT_EQ(limited.pool()->userDataMaximumLength, 8);
        EXPECT_NE(limited.pool()->userDataPool, nullptr);
        EXPECT_NE(limited.pool()->partitionPool, nullptr);
    }
    struct Refused {
        const char *name;
        const char *value;
        const char *logged;
    };
    const Refused refused[] = {{"dds.builtin.discovery.is_simple_plugin", "perhaps", "plug-in mode property value"},
                               {"DiscBuiltinUserDataMaxLength", "x", "userDataMaximumLength"}};
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.name);
        qolvtest::LogCapture log;
        // The capture is opened before the attach because the messages are logged during it. A bad
        // property value makes the whole endpoint fail instead of falling back to a default.
        AttachedParticipantPlugin attached(Props{{r.name, r.value}});
        EXPECT_EQ(attached.endpoint, nullptr);
        EXPECT_TRUE(log.contains(r.logged));
    }
}

// ---- Key serialization ---------------------------------------------------------------------

TEST(ParticipantBuiltinTopicDataPlugin, KeysSerializeAsTheirSixteenOctets) {
    PRESTypePlugin *plugin = DDS_ParticipantBuiltinTopicDataPlugin_new();
    ParticipantSample sample;
    // The four words are multiples of 0x01020304, such as 0x02040608 for the second, so words in
    // the wrong order or octets turned round would be seen.
    for (DDS_UnsignedLong i = 0; i < 4; ++i) sample->key.value[i] = 0x01020304u * (i + 1);
    char buffer[32] = {};
    ZUVCdrStream stream;
    ZUVCdrStream_init(&stream, buffer, sizeof buffer);
    // The stream's encapsulation kind is chosen by the caller and must appear in the second octet
    // of the header.
    stream.encapsulationKind = 1;
    stream.encapsulationOptions = 0;
    ASSERT_TRUE(plugin->serializeKey(nullptr, sample.get(), &stream, 1, 1, 1, nullptr));
    // Four octets of header and sixteen of key make 20.
    EXPECT_EQ(ZUVCdrStream_getCurrentPositionOffset(&stream), 20u);
    EXPECT_EQ(buffer[1], 1);
    EXPECT_EQ(std::memcmp(buffer + 4, &sample->key, 16), 0);

    struct KeyCase {
        uint8_t id;
        // The number of octets the reader is given, header included; anything below 20 cuts the
        // key short.
        uint32_t length;
        bool reads;
    };
    // With a full 20 octets, ids 7 and 0 are read while 5, 4 and 12 are refused. Id 7 is then
    // tried with 3 octets, less than a header, and with 19, one octet short of a whole key.
    const KeyCase cases[] = {{5, 20, false}, {4, 20, false}, {12, 20, false}, {7, 20, true},
                             {0, 20, true},  {7, 3, false},  {7, 19, false}};
    for (const KeyCase &c : cases) {
        // Id and length are joined into one number for the trace: id 7 with 20 octets shows as
        // 720.
        SCOPED_TRACE(int(c.id) * 100 + int(c.length));
        buffer[0] = 0;
        // Only the header is rewritten for each case; the 16 key octets from the serialization
        // above stay in the buffer and are read again.
        buffer[1] = static_cast<char>(c.id);
        ParticipantSample read;
        ZUVCdrStream in;
        ZUVCdrStream_init(&in, buffer, c.length);
        EXPECT_EQ(plugin->deserializeKeySample(nullptr, read.get(), &in, 1, 1, nullptr) != 0, c.reads);
        if (!c.reads) continue;
        // The same octets must give the same key under id 7 and id 0, although these select
        // different byte orders. The key is therefore taken as plain octets and not swapped word
        // by word.
        EXPECT_TRUE(DDS_BuiltinTopicKey_equals(&read->key, &sample->key));
        // An even id marks the stream big-endian and an odd one little-endian, so 0 sets the flag
        // and 7 leaves it clear.
        EXPECT_EQ(in.bigEndian != 0, c.id % 2 == 0);
    }
    DDS_ParticipantBuiltinTopicDataPlugin_delete(plugin);
}

// ---- Heap and reverse transforms ---------------------------------------------------------------

TEST(ParticipantBuiltinTopicDataTransform, HeapTransformAllocatesAndFreesWhatItNeeds) {
    // Declared first and so destroyed last, after the samples and the record of this test have
    // released their storage.
    qolvtest::HeapCheck heap;
    ParticipantRecord record;
    // A hundred octets would be refused under the pooled limit of 8. The heap transform allocates
    // what the record needs and has no such configured limit.
    record.setUserData(100);
    record.setName(255);
    record.setPartition("x,y");
    record.addProperty("k", "v");
    ParticipantRecord::setLocators(&record.parameters.defaultUnicastLocators, 3);
    {
        ParticipantSample sample;
        ASSERT_TRUE(DDS_ParticipantBuiltinTopicDataTransform_NoPool(sample.get(), &record.data, nullptr));
        EXPECT_EQ(DDS_OctetSeq_get_length(&sample->user_data.value), 100);
        EXPECT_EQ(std::strlen(sample->participant_name.name), 255u);
        EXPECT_EQ(DDS_StringSeq_get_length(&sample->partition.name), 2);
        EXPECT_EQ(DDS_LocatorSeq_get_length(&sample->default_unicast_locators), 3);
        // What the heap transform allocated is released by its matching call before the sample
        // goes out of scope.
        DDS_ParticipantBuiltinTopicDataTransform_NoPool_free_allocated_buffers(sample.get());
    }
    // The 255-character limit on the name holds for the heap transform too, so one character more
    // is refused even though memory would suffice.
    record.setName(256);
    qolvtest::LogCapture log;
    ParticipantSample sample;
    EXPECT_FALSE(DDS_ParticipantBuiltinTopicDataTransform_NoPool(sample.get(), &record.data, nullptr));
    EXPECT_TRUE(log.contains("participant name exceeds max length"));
    // After a failed transform the caller still makes the release call, since members filled
    // before the name was rejected may hold allocations.
    DDS_ParticipantBuiltinTopicDataTransform_NoPool_free_allocated_buffers(sample.get());
}

TEST(ParticipantBuiltinTopicDataTransform, ReverseKeepsTheLocatorCapacities) {
    ParticipantRecord source;
    // The lists are filled to the sizes the way back must keep: 16 unicast and 4 multicast
    // metatraffic locators, and 16 default ones.
    ParticipantRecord::setLocators(&source.parameters.metatrafficUnicastLocators, 16);
    ParticipantRecord::setLocators(&source.parameters.metatrafficMulticastLocators, 4);
    ParticipantRecord::setLocators(&source.parameters.defaultUnicastLocators, 16);
    source.setName(10);
    source.setPartition("p,q");
    // Here the domain tag is supplied only as a property under the reserved name. The reverse
    // transform has to recognize it and set domainTag, the opposite of what the forward transform
    // does.
    source.addProperty(DISC_DOMAIN_TAG_PROPERTY_NAME, "green");
    ParticipantSample sample;
    // This call takes the parameters alone, without the discovery data around them, so the sample
    // is built with no participant GUID supplied.
    ASSERT_EQ(DDS_ParticipantBuiltinTopicData_copy_from_presentation_propertyI(sample.get(), &source.parameters),
              DDS_RETCODE_OK);

    qolvtest::HeapCheck heap;
    {
        DISCParticipantParameters back{};
        // The caller provides the parameters structure and the transform fills it in; the strings
        // it needs are allocated and belong to the record until the release call.
        DISCParticipantDiscoveryData record{{}, &back, 0};
        ASSERT_TRUE(DDS_ParticipantBuiltinTopicDataReverseTransform(sample.get(), &record));
        EXPECT_EQ(back.metatrafficUnicastLocators.count, 16);
        EXPECT_EQ(back.metatrafficMulticastLocators.count, 4);
        EXPECT_EQ(back.defaultUnicastLocators.count, 16);
        EXPECT_EQ(back.protocolVersion, 0x0205);
        // Version and vendor are packed again from their separate octets, giving back the numbers
        // the source record started with.
        EXPECT_EQ(back.vendorId, 0x0102);
        EXPECT_STREQ(back.name, source.name.c_str());
        EXPECT_STREQ(back.partition, "p,q");
        ASSERT_NE(back.domainTag, nullptr);
        EXPECT_STREQ(back.domainTag, "green");
        DDS_ParticipantBuiltinTopicDataReverseTransform_free_allocated_buffers(&record);
        // The release nulls the pointers it frees, so the parameters hold no dangling name.
        EXPECT_EQ(back.name, nullptr);
    }
    // Five multicast locators are one more than the four that fit, so the reverse transform must
    // refuse the sample instead of cutting the list.
    ASSERT_TRUE(DDS_LocatorSeq_ensure_length(&sample->metatraffic_multicast_locators, 5, 5));
    DISCParticipantParameters back{};
    DISCParticipantDiscoveryData record{{}, &back, 0};
    qolvtest::LogCapture log;
    EXPECT_FALSE(DDS_ParticipantBuiltinTopicDataReverseTransform(sample.get(), &record));
    // The release call follows a refusal as well, because the transform may have allocated strings
    // before it reached the oversized list.
    DDS_ParticipantBuiltinTopicDataReverseTransform_free_allocated_buffers(&record);
}

}  // namespace
