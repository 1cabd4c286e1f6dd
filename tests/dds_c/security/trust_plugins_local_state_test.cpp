// A secure participant exists only when its plug-ins validate its identity
// and permissions and register it; whatever a refused participant was
// given is handed back, and a deleted one hands everything back.
#include <gtest/gtest.h>

#include <string>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_participant_builtin_topic_data.h"
#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "dds_c/dds_c_subscription_builtin_topic_data.h"
#include "domain/domain_participant_impl.h"
#include "fake_trust_suite.h"
#include "test_support.h"

namespace {

using sectest::FakeTrustSuite;

using sectest::kSuitePrefix;
using sectest::suiteProperty;

// Owns a participant QoS that already names the fake suite: one property gives the prefix to load,
// the other the address of its create function. Without both, creation would not reach the fake
// whose calls the tests count. It cannot be copied, because each copy would finalize the same QoS
// contents.
struct SuiteLoadingQos {
    DDS_DomainParticipantQos value;
    SuiteLoadingQos() {
        EXPECT_EQ(DDS_DomainParticipantQos_initialize(&value), DDS_RETCODE_OK);
        property("com.zuv.serv.load_plugin", kSuitePrefix);
        property(suiteProperty("create_function_ptr"), FakeTrustSuite::createAddress());
    }
    ~SuiteLoadingQos() { DDS_DomainParticipantQos_finalize(&value); }
    SuiteLoadingQos(const SuiteLoadingQos &) = delete;
    SuiteLoadingQos &operator=(const SuiteLoadingQos &) = delete;
    // Returns the object so that settings can be chained. It uses EXPECT because an ASSERT returns
    // nothing and so does not compile in a function with a return value; a failed assertion is
    // recorded and the test goes on.
    SuiteLoadingQos &property(const std::string &name, const std::string &text) {
        EXPECT_EQ(
            DDS_PropertyQosPolicyHelper_assert_property(&value.property, name.c_str(), text.c_str(), DDS_BOOLEAN_FALSE),
            DDS_RETCODE_OK);
        return *this;
    }
};

// Wraps each test in a fresh factory and a reset fake. The fake's switches and call counts are
// static, so whatever one test leaves set would change the next one's outcome.
class LocalSecurityState : public ::testing::Test {
protected:
    void SetUp() override {
        FakeTrustSuite::reset();
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
    }
    void TearDown() override {
        // A participant that a test forgot to delete shows up here, before the factory is
        // finalized; finalizing needs an empty factory.
        EXPECT_EQ(DDS_DomainParticipantFactory_get_participant_count(factory), 0);
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
        FakeTrustSuite::reset();
    }
    // Creates in domain 0 without a listener and leaves the participant disabled. The tests look
    // at calls and local state right afterwards, so validation and registration have to happen
    // during creation, not on enabling.
    DDS_DomainParticipant *create(const SuiteLoadingQos &qos) {
        return DDS_DomainParticipantFactory_create_participant_disabled(factory, 0, &qos.value, nullptr,
                                                                        DDS_STATUS_MASK_NONE);
    }
    DDS_DomainParticipantFactory *factory = nullptr;
};

TEST_F(LocalSecurityState, AValidParticipantTakesTheAdjustedGuidAndGivesEverythingBack) {
    SuiteLoadingQos qos;
    DDS_DomainParticipant *p = create(qos);
    ASSERT_NE(p, nullptr);
    // Tests the top bit of the first GUID word alone: 0x80000001 & 0x80000000 is nonzero,
    // 0x00000001 & 0x80000000 is zero.
    EXPECT_NE(p->guid[0] & 0x80000000u, 0u) << "the GUID authentication adjusted";
    const DDS_DomainParticipantTrustPlugins *plugins = DDS_DomainParticipant_getTrustPlugins(p);
    EXPECT_NE(plugins->local.crypto, nullptr);
    EXPECT_NE(plugins->local.identity, nullptr);
    EXPECT_NE(plugins->local.permissions, nullptr);
    EXPECT_EQ(plugins->local.overheads[0], 56) << "no MACs, no operation: the default";
    EXPECT_EQ(plugins->local.overheads[1], 0) << "RTPS messages are not protected";
    EXPECT_NE(plugins->local.state.attributes_mask & 0x80000000u, 0u);
    // A count of 1 also rules out a second validation of the same participant. The attributes have
    // been returned by now, before the deletion, as they are needed only while the participant is
    // set up.
    EXPECT_EQ(FakeTrustSuite::callsTo("check_create_participant"), 1);
    EXPECT_EQ(FakeTrustSuite::callsTo("set_permissions_credential_and_token"), 1);
    EXPECT_EQ(FakeTrustSuite::callsTo("return_participant_sec_attributes"), 1);

    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
    // One return for each item: 0 would be a leak, 2 would hand the same item back twice. The last
    // entry is the suite itself, which goes with its participant.
    for (const char *given :
         {"return_identity_token", "return_permissions_token", "unregister_participant", "return_permission_handle",
          "return_identity_handle", "return_permissions_credential_token", "delete_function"}) {
        EXPECT_EQ(FakeTrustSuite::callsTo(given), 1) << given;
    }
}

// The later a case fails, the more there is to give back. The zero GUID prefix stops with only an
// identity handle held; a failed registration holds both tokens, both handles and the credential
// but has nothing to unregister; the MAC limit is hit after registration, so everything is
// returned.
TEST_F(LocalSecurityState, ARefusedParticipantGivesBackWhatItWasGiven) {
    const struct {
        const char *what;
        // A plain function pointer, so the lambdas must not capture anything. Most cases flip a
        // static switch of the fake and ignore the QoS; the MAC case changes the QoS instead.
        void (*setUp)(SuiteLoadingQos &);
        const char *message;
        // Expected number of return calls for each item. A 0 means that the participant had not
        // received the item when it was refused, so returning it would be an error too.
        int identityToken, permissionsToken, crypto, permissions, identity, credential;
    } cases[] = {
        {"a GUID prefix of zeros", [](SuiteLoadingQos &) { FakeTrustSuite::zeroGuid = true; },
         "adjusted_participant_key with all zeros between bytes 0-11.", 0, 0, 0, 0, 1, 0},
        {"no permissions token", [](SuiteLoadingQos &) { FakeTrustSuite::failing = "get_permissions_token"; },
         "Local permissions token. Plugin message: told to fail", 1, 0, 0, 1, 1, 1},
        {"no registration", [](SuiteLoadingQos &) { FakeTrustSuite::failing = "register_local_participant"; },
         "Local DP. Plugin message: told to fail", 1, 1, 0, 1, 1, 1},
        {"RTPS protection with unauthenticated participants allowed",
         [](SuiteLoadingQos &) {
             // Each switch is acceptable alone; only the two together are contradictory. The zero
             // for the credential shows that this is noticed before the credential token is
             // obtained.
             FakeTrustSuite::allowUnauthenticated = true;
             FakeTrustSuite::rtpsProtected = true;
         },
         "is_rtps_axk_protected = TRUE is incompatible with allow_unauthenticated_participants = TRUE.", 1, 0, 0, 1, 1,
         0},
        {"too many receiver-specific MACs",
         [](SuiteLoadingQos &q) { q.property(suiteProperty("cryptography.max_receiver_specific_macs"), "50001"); },
         "exceeds limit of 1000000 bytes.", 1, 1, 1, 1, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The reset has to precede setUp, or it would clear the switch just set. The QoS must
        // exist by then as well, since setUp may add to it.
        FakeTrustSuite::reset();
        SuiteLoadingQos qos;
        c.setUp(qos);
        qolvtest::LogCapture log;
        EXPECT_EQ(create(qos), nullptr);
        // Two messages are expected: the particular cause, then the general one that creation
        // reports for every case here.
        EXPECT_TRUE(log.contains(c.message));
        EXPECT_TRUE(log.contains("New DP's security state is incorrect.\n"));
        EXPECT_EQ(FakeTrustSuite::callsTo("return_identity_token"), c.identityToken);
        EXPECT_EQ(FakeTrustSuite::callsTo("return_permissions_token"), c.permissionsToken);
        EXPECT_EQ(FakeTrustSuite::callsTo("unregister_participant"), c.crypto);
        EXPECT_EQ(FakeTrustSuite::callsTo("return_permission_handle"), c.permissions);
        EXPECT_EQ(FakeTrustSuite::callsTo("return_identity_handle"), c.identity);
        EXPECT_EQ(FakeTrustSuite::callsTo("return_permissions_credential_token"), c.credential);
        // The suite was created even though the participant was not, so it must be deleted exactly
        // once.
        EXPECT_EQ(FakeTrustSuite::callsTo("delete_function"), 1);
    }
}

TEST_F(LocalSecurityState, FiftyThousandReceiverSpecificMacsStillFit) {
    SuiteLoadingQos qos;
    // The largest count accepted: 50001 is refused in the table above.
    qos.property(suiteProperty("cryptography.max_receiver_specific_macs"), "50000");
    qos.property("dds.participant.trust_plugins.metadata_protection.max_overhead", "0");
    DDS_DomainParticipant *p = create(qos);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(DDS_DomainParticipant_getTrustPlugins(p)->local.overheads[0], 0) << "the property wins";
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
}

TEST_F(LocalSecurityState, RemotePermissionPoolsAreSizedFromTheResourceLimits) {
    SuiteLoadingQos qos;
    // A reference into the QoS, so the edits below are what create() sees. The sizes differ from
    // one another, so a pool that took the wrong limit would show it.
    DDS_DomainParticipantResourceLimitsQosPolicy &limits = qos.value.resource_limits;
    limits.participant_property_string_max_length = 3000;
    limits.writer_user_data_max_length = 77;
    limits.reader_property_list_max_length = 9;
    // The serialized threshold of 5000 lies above its maximum of 1000, so the pool must end with
    // 1000.
    limits.type_object_max_serialized_length = 1000;
    limits.serialized_type_object_dynamic_allocation_threshold = 5000;
    // Unlimited is a marker and not a size; taking the smaller of the two values blindly would
    // spoil the threshold of 4000.
    limits.type_object_max_deserialized_length = DDS_LENGTH_UNLIMITED;
    limits.deserialized_type_object_dynamic_allocation_threshold = 4000;
    DDS_DomainParticipant *p = create(qos);
    ASSERT_NE(p, nullptr);
    const DDS_DomainParticipantTrustPlugins *plugins = DDS_DomainParticipant_getTrustPlugins(p);
    ASSERT_NE(plugins->participant_pool, nullptr);
    ASSERT_NE(plugins->publication_pool, nullptr);
    ASSERT_NE(plugins->subscription_pool, nullptr);
    EXPECT_EQ(plugins->participant_pool->propertyStringMaximumLength, 3000);
    EXPECT_NE(plugins->participant_pool->propertyPool, nullptr) << "buffers are made";
    EXPECT_EQ(plugins->publication_pool->userDataMaximumLength, 77);
    EXPECT_EQ(plugins->subscription_pool->propertyListMaximumLength, 9);
    // A threshold above its maximum is lowered to it; an unlimited
    // maximum leaves the threshold as it is.
    EXPECT_EQ(plugins->publication_pool->serializedTypeObjectDynamicAllocationThreshold, 1000);
    EXPECT_EQ(plugins->subscription_pool->deserializedTypeObjectDynamicAllocationThreshold, 4000);
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
}

DDS_UnsignedLong overheadOf16(DDS_TrustInterceptorPlugin *, DDS_Long, DDS_ParticipantTrustInterceptorAlgorithmInfo *) {
    return 16;
}
// 61 is not a multiple of four, which makes the rounding visible: it comes out as 64.
DDS_UnsignedLong overheadOf61(DDS_TrustInterceptorPlugin *, DDS_Long, DDS_ParticipantTrustInterceptorAlgorithmInfo *) {
    return 61;
}

// Calls the calculation directly, without a participant. A usable property is taken as it is, even
// when operations exist; otherwise the largest operation counts, and with no operations the
// default passed in, where 56 comes out as 60.
TEST(TrustOverhead, PropertyThenOperationsThenDefault) {
    const struct {
        const char *what;
        const char *property;  // null: absent
        bool operations;
        DDS_UnsignedLong expected;
    } cases[] = {
        {"the default, rounded up", nullptr, false, 60},
        {"the largest operation, rounded up", nullptr, true, 64},
        {"the property", "100", true, 100},
        {"a property of zero", "0", false, 0},
        {"a negative property falls back", "-5", false, 60},
        {"an unreadable property falls back", "lots", false, 60},
        {"too large", "1000001", false, 0xFFFFFFFFu},
    };
    // The null entry stands for an operation that a plug-in lacks and must be skipped. The largest
    // value comes last, so stopping at the gap would give the wrong result.
    const DDS_TrustOverheadFunction operations[] = {overheadOf16, nullptr, overheadOf61};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DDS_PropertyQosPolicy properties;
        DDS_PropertyQosPolicy_initialize(&properties);
        if (c.property != nullptr) {
            ASSERT_EQ(
                DDS_PropertyQosPolicyHelper_add_property(&properties, "max_overhead", c.property, DDS_BOOLEAN_FALSE),
                DDS_RETCODE_OK);
        }
        qolvtest::LogCapture log;
        // A count of 0 hides the array. Failure is reported as 0xFFFFFFFF because 0 is a valid
        // overhead, as the property of zero shows.
        EXPECT_EQ(DDS_DomainParticipantTrustPlugins_getOverhead(&properties, "max_overhead", 56, 2, nullptr,
                                                                c.operations ? 3 : 0, operations),
                  c.expected);
        DDS_PropertyQosPolicy_finalize(&properties);
    }
}

}  // namespace
