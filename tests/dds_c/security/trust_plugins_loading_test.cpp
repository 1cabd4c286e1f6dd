// A participant whose QoS names a security plug-in set loads it, checks
// that its suite is complete, hands it property changes, and shuts it down
// and releases it with itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_paths.h"
#include "dds_c/dds_c.h"
#include "dds_c/dds_c_trust_plugins.h"
#include "domain/domain_participant_impl.h"
#include "fake_trust_suite.h"
#include "test_support.h"

namespace {

using sectest::FakeTrustSuite;

using sectest::kSuitePrefix;
using sectest::suiteProperty;

// Owns an initialized participant QoS for the length of a scope and lets a test add properties in
// a chain. The tests pass the inner value to the DDS calls by address.
struct ParticipantQos {
    DDS_DomainParticipantQos value;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value, which a
    // constructor does not allow; property() has the same limit because it returns a reference.
    ParticipantQos() { EXPECT_EQ(DDS_DomainParticipantQos_initialize(&value), DDS_RETCODE_OK); }
    ~ParticipantQos() { DDS_DomainParticipantQos_finalize(&value); }
    // Copying is forbidden because two copies would share what the QoS points to and finalize it
    // twice.
    ParticipantQos(const ParticipantQos &) = delete;
    ParticipantQos &operator=(const ParticipantQos &) = delete;
    // Setting a name that is already there replaces its value; the property-change test relies on
    // this to exchange the plug-in set.
    ParticipantQos &property(const std::string &name, const std::string &text) {
        EXPECT_EQ(
            DDS_PropertyQosPolicyHelper_assert_property(&value.property, name.c_str(), text.c_str(), DDS_BOOLEAN_FALSE),
            DDS_RETCODE_OK);
        return *this;
    }
    // The test's suite, named by the address of its create function.
    ParticipantQos &fakeSuite() {
        // The first property gives the prefix, and the second is looked up under it, as
        // com.zuv.serv.test.create_function_ptr.
        return property("com.zuv.serv.load_plugin", kSuitePrefix)
            .property(suiteProperty("create_function_ptr"), FakeTrustSuite::createAddress());
    }
};

// Unlike a fixture with a ready participant, this one holds only the factory: each test creates
// its participant itself, since creation is what most of them examine.
class TrustPluginsLoading : public ::testing::Test {
protected:
    void SetUp() override {
        FakeTrustSuite::reset();
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
    }
    void TearDown() override {
        // Holds each test to deleting what it created, and shows that a refused creation left no
        // participant behind in the factory.
        EXPECT_EQ(DDS_DomainParticipantFactory_get_participant_count(factory), 0);
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
        FakeTrustSuite::reset();
    }
    // Returns null when the plug-ins cannot be loaded, so callers check the result themselves.
    DDS_DomainParticipant *create(const ParticipantQos &qos) {
        return DDS_DomainParticipantFactory_create_participant_disabled(factory, 0, &qos.value, nullptr,
                                                                        DDS_STATUS_MASK_NONE);
    }
    // Hands the code back instead of expecting OK, because a deletion may be meant to fail.
    DDS_ReturnCode_t remove(DDS_DomainParticipant *p) {
        return DDS_DomainParticipantFactory_delete_participant(factory, p);
    }

    DDS_DomainParticipantFactory *factory = nullptr;
};

// Follows a whole life: the suite is created once, each plug-in learns of its participant, the
// properties arrive translated, and deletion releases the log, shuts the plug-ins down and deletes
// the suite, once each.
TEST_F(TrustPluginsLoading, ACompleteSuiteMakesASecureParticipantAndGoesWithIt) {
    ParticipantQos qos;
    qos.fakeSuite()
        .property(suiteProperty("flavour"), "plain")
        .property("dds.sec.auth.identity_ca", "file:ca.pem")
        .property("dds.sec.crypto.rtps_psk_secret_passphrase", "data:,not for the log")
        .property("dds.discovery.service_instance_name", "ds-1");
    DDS_DomainParticipant *p = create(qos);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(DDS_DomainParticipant_isSecurityEnabled(p));
    const DDS_DomainParticipantTrustPlugins *plugins = DDS_DomainParticipant_getTrustPlugins(p);
    EXPECT_TRUE(plugins->rtps_psk_enabled);
    EXPECT_EQ(plugins->library, nullptr) << "a create function given by address opens no library";
    EXPECT_EQ(FakeTrustSuite::callsTo("create"), 1);
    EXPECT_EQ(FakeTrustSuite::callsTo("logging.set_domain_participant"), 1);
    EXPECT_EQ(FakeTrustSuite::callsTo("authentication.set_domain_participant"), 1);

    // The plug-ins see their own properties without the prefix, the
    // "dds.sec." ones whole, and what the participant adds.
    const auto &seen = FakeTrustSuite::properties;
    // Was set under the suite's prefix, as com.zuv.serv.test.flavour, and arrives with the prefix
    // cut off.
    EXPECT_EQ(seen.count("flavour"), 1u);
    EXPECT_EQ(seen.count("dds.sec.auth.identity_ca"), 1u);
    // This entry and the next two are not in the QoS above; the participant adds them for the
    // plug-ins.
    EXPECT_EQ(seen.count("internal_plugin_context.worker_factory"), 1u);
    EXPECT_EQ(seen.count("internal_plugin_context.worker_tss_key"), 1u);
    EXPECT_EQ(seen.count("property_validation_action"), 1u);
    // Asserted and not just expected, because at() below throws when the name is missing.
    ASSERT_EQ(seen.count("dds.sec.dds.participant.trust_plugins.key_revision_max_history_depth"), 1u);
    // No depth was set in the QoS, so the plug-ins are told 0.
    EXPECT_EQ(seen.at("dds.sec.dds.participant.trust_plugins.key_revision_max_history_depth"), "0");
    // A participant property outside "dds.sec." is handed on with that put in front:
    // dds.discovery.service_instance_name becomes dds.sec.dds.discovery.service_instance_name.
    ASSERT_EQ(seen.count("dds.sec.dds.discovery.service_instance_name"), 1u);
    EXPECT_EQ(seen.at("dds.sec.dds.discovery.service_instance_name"), "ds-1");

    EXPECT_EQ(remove(p), DDS_RETCODE_OK);
    // The counts have run since creation, so 1 means that none of these steps happened early or
    // twice.
    EXPECT_EQ(FakeTrustSuite::callsTo("logging.release"), 1);
    EXPECT_EQ(FakeTrustSuite::callsTo("shutdown"), 1);
    EXPECT_EQ(FakeTrustSuite::callsTo("delete_function"), 1);
    EXPECT_EQ(FakeTrustSuite::callsTo("return_permissions_credential_token"), 1);
}

// Releasing the log comes before anything that cannot be undone. If it fails, deletion stops with
// the plug-ins still running and the participant intact, so the caller can go on using it or try
// again.
TEST_F(TrustPluginsLoading, ALogThatWillNotLetGoKeepsTheParticipantWhole) {
    ParticipantQos qos;
    qos.fakeSuite();
    DDS_DomainParticipant *p = create(qos);
    ASSERT_NE(p, nullptr);
    // Names the one operation that is to fail, spelled as in the call counts.
    FakeTrustSuite::failing = "logging.release";
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(remove(p), DDS_RETCODE_ERROR);
        EXPECT_TRUE(log.contains("logging plugin"));
    }
    // Shutdown comes after the release of the log, so a refused release must keep it from running.
    EXPECT_EQ(FakeTrustSuite::callsTo("shutdown"), 0);
    EXPECT_EQ(DDS_DomainParticipantFactory_get_participant_count(factory), 1);
    // Creating a publisher proves more than the count does: the participant still works.
    EXPECT_NE(DDS_DomainParticipant_create_publisher(p, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE),
              nullptr)
        << "the participant is still usable";
    FakeTrustSuite::failing.clear();
    // A participant that still contains entities cannot be deleted, so the publisher has to go
    // first.
    EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);
    // The refused attempt is counted as well: one failure and one success make 2, while the suite
    // is deleted only by the second attempt.
    EXPECT_EQ(FakeTrustSuite::callsTo("logging.release"), 2);
    EXPECT_EQ(FakeTrustSuite::callsTo("delete_function"), 1);
}

// Runs a participant through creation, a QoS change and deletion with the log at its most
// talkative, then searches everything captured for the secret values.
TEST_F(TrustPluginsLoading, NoSecretReachesTheLogAtAnyVerbosity) {
    QOLV_Config_Logger *logger = QOLV_Config_Logger_get_instance();
    // The logger is one shared instance, so its level is saved here and put back at the end for
    // the tests that follow.
    const QOLV_Config_LogVerbosity previous = QOLV_Config_Logger_get_verbosity(logger);
    QOLV_Config_Logger_set_verbosity(logger, QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL);
    // Texts that would not occur in a log by chance, so a match can only come from the property
    // values.
    const char *secrets[] = {"KEY-MATERIAL-1", "PASSWORD-2", "PASSPHRASE-3"};
    ParticipantQos qos;
    qos.fakeSuite()
        .property("dds.sec.auth.private_key", std::string("data:,") + secrets[0])
        .property("dds.sec.auth.password", secrets[1])
        .property("dds.sec.crypto.rtps_psk_secret_passphrase", secrets[2]);
    {
        // Open from before creation until after deletion, so messages from loading and from
        // shutdown are searched too.
        qolvtest::LogCapture log;
        DDS_DomainParticipant *p = create(qos);
        ASSERT_NE(p, nullptr);
        ParticipantQos changed;
        ASSERT_EQ(DDS_DomainParticipant_get_qos(p, &changed.value), DDS_RETCODE_OK);
        // Sets the QoS just read back, so the secret properties also pass through the code that
        // handles property changes.
        EXPECT_EQ(DDS_DomainParticipant_set_qos(p, &changed.value), DDS_RETCODE_OK);
        EXPECT_EQ(remove(p), DDS_RETCODE_OK);
        // An empty log would pass the search below without proving anything.
        EXPECT_GT(log.size(), 0u) << "the participant's life was logged";
        for (const char *secret : secrets) EXPECT_EQ(log.count(secret), 0u) << secret;
    }
    QOLV_Config_Logger_set_verbosity(logger, previous);
}

// The depth can be given under the plain name or under the name with the suite's ending, ".test".
// Either way the plug-ins receive it under the same "dds.sec." name: 7 in the first row, 3 in the
// second.
TEST_F(TrustPluginsLoading, TheKeyRevisionDepthComesFromTheParticipantProperties) {
    const struct {
        const char *name;
        const char *value;
        const char *expected;
    } cases[] = {
        {"dds.participant.trust_plugins.key_revision_max_history_depth", "7", "7"},
        {"dds.participant.trust_plugins.key_revision_max_history_depth.test", "3", "3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the properties seen in the previous round, so a stale "7" cannot be read in
        // place of the "3".
        FakeTrustSuite::reset();
        ParticipantQos qos;
        qos.fakeSuite().property(c.name, c.value);
        DDS_DomainParticipant *p = create(qos);
        ASSERT_NE(p, nullptr);
        // at() throws if the depth never arrived, which fails the test as well.
        EXPECT_EQ(FakeTrustSuite::properties.at("dds.sec.dds.participant.trust_plugins.key_revision_max_history_depth"),
                  c.expected);
        EXPECT_EQ(remove(p), DDS_RETCODE_OK);
    }
}

// The check does not stop at the first gap: two plug-ins each lack one entry, and both the entries
// and the plug-ins they belong to are reported. The suite was never put to use, so it is deleted
// without being shut down.
TEST_F(TrustPluginsLoading, AnIncompleteSuiteIsRefusedAndOnlyDeleted) {
    // Runs on the suite while it is being created, so the loader finds it already incomplete.
    FakeTrustSuite::edit = [](DDS_TrustPluginSuite &s) {
        s.logging.log = nullptr;
        s.authentication.begin_handshake_request = nullptr;
    };
    ParticipantQos qos;
    qos.fakeSuite();
    qolvtest::LogCapture log;
    EXPECT_EQ(create(qos), nullptr);
    EXPECT_TRUE(log.contains("Trust plugins log function is not set."));
    EXPECT_TRUE(log.contains("Trust plugins begin_handshake_request function is not set.\n"));
    EXPECT_TRUE(log.contains("DP trust plugins' logging plugin is invalid.\n"));
    EXPECT_TRUE(log.contains("DP trust plugins' authentication plugin is invalid.\n"));
    // The two plug-ins left complete must not be blamed for the others.
    EXPECT_FALSE(log.contains("access control plugin is invalid"));
    EXPECT_FALSE(log.contains("interceptor plugin is invalid"));
    // The outer steps add their own lines to the detailed ones: first the plug-ins as a whole,
    // then the support for the new participant.
    EXPECT_TRUE(log.contains("DP Security Plugins."));
    EXPECT_TRUE(log.contains("Trust plugins support for new DP.\n"));
    EXPECT_EQ(FakeTrustSuite::callsTo("delete_function"), 1);
    // No call to shutdown and none to the logging plug-in: 1 for create and 1 for delete_function
    // make the 2.
    EXPECT_EQ(FakeTrustSuite::totalCalls(), 2) << "the create function and delete_function only";
}

// Each row gets one step further before it fails: no library named, a library that does not open,
// a create function address that is not a number, a library without the named function, and a
// library with no function named at all. The last two use the core's own library, which does open.
TEST_F(TrustPluginsLoading, LoadingFailuresNameWhatIsMissing) {
    const struct {
        const char *what;
        std::vector<std::pair<std::string, std::string>> properties;
        // Only a part of the log line; it ends with the name of the property, library or function
        // concerned.
        const char *message;
    } cases[] = {
        {"no library property",
         {{"com.zuv.serv.load_plugin", kSuitePrefix}},
         "Security Plugins library from property. Check that your Security Plugins prefix begins with "
         "com.zuv.serv.."},
        {"a library that does not open",
         {{"com.zuv.serv.load_plugin", kSuitePrefix},
          {suiteProperty("library"), "nosuch"},
          {suiteProperty("create_function"), "create"}},
         "Security Plugins library \"nosuch\" or one of its dependencies (e.g., OpenSSL)."},
        {"a pointer that is no address",
         {{"com.zuv.serv.load_plugin", kSuitePrefix}, {suiteProperty("create_function_ptr"), "zz"}},
         "Security Plugins create function from property \"com.zuv.serv.test.create_function_ptr\"."},
        {"a library without the named function",
         {{"com.zuv.serv.load_plugin", kSuitePrefix},
          {suiteProperty("library"), qolvtest::besideThisProgram(QOLVTEST_CORE_LIBRARY_DIR) + "/qolvcore"},
          {suiteProperty("create_function"), "no_such_create_function"}},
         "Pointer to Security Plugins create function \"no_such_create_function\"."},
        {"a library without a create function property",
         {{"com.zuv.serv.load_plugin", kSuitePrefix},
          {suiteProperty("library"), qolvtest::besideThisProgram(QOLVTEST_CORE_LIBRARY_DIR) + "/qolvcore"}},
         "Security Plugins create function from property \"com.zuv.serv.test.create_function\"."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ParticipantQos qos;
        // Rows differ in how many properties they set, so they are added one by one to a fresh
        // QoS.
        for (const auto &[name, value] : c.properties) qos.property(name, value);
        qolvtest::LogCapture log;
        EXPECT_EQ(create(qos), nullptr);
        EXPECT_TRUE(log.contains(c.message));
        // Whatever the cause, the outermost step reports the same failure as well.
        EXPECT_TRUE(log.contains("Trust plugins support for new DP.\n"));
    }
}

// The create function is reached but returns no suite. There is then nothing to delete, so create
// stays the only call: neither shutdown nor delete_function may run.
TEST_F(TrustPluginsLoading, ACreateFunctionThatMakesNoSuiteFailsTheParticipant) {
    FakeTrustSuite::refuse = true;
    ParticipantQos qos;
    qos.fakeSuite();
    qolvtest::LogCapture log;
    EXPECT_EQ(create(qos), nullptr);
    EXPECT_TRUE(log.contains("Security Plugins."));
    EXPECT_EQ(FakeTrustSuite::totalCalls(), 1);
}

// Drives the record directly, without a participant, to stop loading between opening the library
// and finding its create function. Initialization does not undo the opening, so finalize has to be
// called even after it has failed.
TEST_F(TrustPluginsLoading, FinalizingAHalfLoadedRecordClosesItsLibrary) {
    ParticipantQos qos;
    qos.property("com.zuv.serv.load_plugin", kSuitePrefix)
        .property(suiteProperty("library"), qolvtest::besideThisProgram(QOLVTEST_CORE_LIBRARY_DIR) + "/qolvcore")
        .property(suiteProperty("create_function"), "no_such_create_function");
    // Zeroed, so finalize sees null for whatever initialization did not reach.
    DDS_DomainParticipantTrustPlugins record{};
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipantTrustPlugins_initialize(&record, &qos.value.property, nullptr, 0, nullptr),
              DDS_RETCODE_ERROR);
    // Shows that the failure came late enough for the library to be open; otherwise the check
    // after finalize would prove nothing.
    EXPECT_NE(record.library, nullptr);
    EXPECT_TRUE(DDS_DomainParticipantTrustPlugins_finalize(&record, nullptr));
    // The handle is cleared as well as closed, so the record no longer refers to a closed library.
    EXPECT_EQ(record.library, nullptr);
    // A null record counts as nothing to release.
    EXPECT_TRUE(DDS_DomainParticipantTrustPlugins_finalize(nullptr, nullptr));
}

// One participant goes through four changes in a row. A refusal by a plug-in becomes
// NOT_ALLOWED_BY_SECURITY for the security code and a plain error for another code such as 3, and
// naming two plug-in sets is an error even though the plug-ins would accept.
TEST_F(TrustPluginsLoading, PropertyChangesReachThePlugins) {
    ParticipantQos qos;
    qos.fakeSuite();
    DDS_DomainParticipant *p = create(qos);
    ASSERT_NE(p, nullptr);
    const struct {
        const char *what;
        const char *loadPlugin;
        bool accept;
        // Matters only in the rows where accept is false.
        DDS_Long code;
        DDS_ReturnCode_t expected;
        const char *message;
    } cases[] = {
        {"accepted", kSuitePrefix, true, 0, DDS_RETCODE_OK, nullptr},
        {"two plug-in sets", "a,b", true, 0, DDS_RETCODE_ERROR, "Only one Security Plugin is supported at a time."},
        {"refused for security", kSuitePrefix, false, DDS_TRUST_PLUGIN_EXCEPTION_CODE_SECURITY,
         DDS_RETCODE_NOT_ALLOWED_BY_SECURITY, "Property QoS. Plugin message: refused by the test"},
        {"refused otherwise", kSuitePrefix, false, 3, DDS_RETCODE_ERROR, "refused by the test"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FakeTrustSuite::acceptProperties = c.accept;
        FakeTrustSuite::refusalCode = c.code;
        ParticipantQos changed;
        // Starts from the QoS in force, so the only property that can differ is the one replaced
        // below.
        ASSERT_EQ(DDS_DomainParticipant_get_qos(p, &changed.value), DDS_RETCODE_OK);
        changed.property("com.zuv.serv.load_plugin", c.loadPlugin);
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipant_set_qos(p, &changed.value), c.expected);
        // The accepted row has no message to look for.
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message));
        }
    }
    // Three of the four rows get as far as authentication: the accepted one and the two refusals.
    // The bound is a minimum, so further calls do no harm.
    EXPECT_GE(FakeTrustSuite::callsTo("authentication.set_properties"), 3);
    // Authentication is asked first and a refusal ends the round, so only the accepted row reaches
    // the interceptor.
    EXPECT_EQ(FakeTrustSuite::callsTo("interceptor.set_properties"), 1) << "only after authentication accepted";
    FakeTrustSuite::acceptProperties = true;
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);
}

// The interceptor's optional groups come whole or not at all.
TEST(TrustPluginsValidity, InterceptorGroupsMustBeWhole) {
    // Each row starts from a complete suite and removes entries. A group that is gone completely
    // is valid, while a group with a gap is refused and the missing entry named.
    const struct {
        const char *what;
        // A plain function pointer is enough, since none of the lambdas captures anything.
        void (*edit)(DDS_TrustInterceptorPlugin &);
        bool valid;
        const char *message;
    } cases[] = {
        {"complete", [](DDS_TrustInterceptorPlugin &) {}, true, nullptr},
        {"no preunregister",
         [](DDS_TrustInterceptorPlugin &t) {
             // The two preunregister entries form a pair: without both the suite is valid, without
             // one it is not.
             t.preunregister_datawriter = nullptr;
             t.preunregister_datareader = nullptr;
         },
         true, nullptr},
        {"one preunregister", [](DDS_TrustInterceptorPlugin &t) { t.preunregister_datawriter = nullptr; }, false,
         "preunregister_datawriter function is not set while preunregister_datareader is set."},
        {"no preshared secret",
         [](DDS_TrustInterceptorPlugin &t) {
             // This group has three entries, as the size function counts too: a row below removes
             // only that one and is refused.
             t.transform_outgoing_rtps_message_with_preshared_secret = nullptr;
             t.transform_incoming_rtps_message_with_preshared_secret = nullptr;
             t.get_transformed_rtps_message_with_preshared_secret_max_serialized_size = nullptr;
         },
         true, nullptr},
        {"one preshared secret",
         [](DDS_TrustInterceptorPlugin &t) { t.transform_incoming_rtps_message_with_preshared_secret = nullptr; },
         false, "Trust plugins 'transform_incoming_rtps_message_with_preshared_secret' function is not set.\n"},
        {"preshared secret without size",
         [](DDS_TrustInterceptorPlugin &t) {
             t.get_transformed_rtps_message_with_preshared_secret_max_serialized_size = nullptr;
         },
         false, "get_transformed_rtps_message_with_preshared_secret_max_serialized_size function is not set"},
        {"five of six key revision entries",
         [](DDS_TrustInterceptorPlugin &t) { t.retransform_outgoing_serialized_data = nullptr; }, false,
         "Trust plugins 'retransform_outgoing_serialized_data' function is not set.\n"},
        {"no key revision",
         [](DDS_TrustInterceptorPlugin &t) {
             // All six key revision entries go together. The row above removes just one of them,
             // leaving five, and is refused.
             t.create_local_key_revision = nullptr;
             t.create_local_key_revision_tokens = nullptr;
             t.set_remote_key_revision_tokens = nullptr;
             t.return_local_key_revision_tokens = nullptr;
             t.activate_local_key_revision = nullptr;
             t.retransform_outgoing_serialized_data = nullptr;
         },
         true, nullptr},
        {"no incoming writer submessage",
         [](DDS_TrustInterceptorPlugin &t) { t.transform_incoming_datawriter_submessage = nullptr; }, false,
         "Trust plugins transform_incoming_datawriter_submessagefunction is not set.\n"},
        {"optional overheads unset",
         [](DDS_TrustInterceptorPlugin &t) {
             // These three belong to no group; each may be missing on its own account.
             t.get_metadata_protection_overhead = nullptr;
             t.get_rtps_protection_overhead = nullptr;
             t.set_properties = nullptr;
         },
         true, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each row, so that removals do not add up.
        DDS_TrustPluginSuite suite = sectest::completeSuite();
        c.edit(suite.interceptor);
        qolvtest::LogCapture log;
        // The result is compared with 0 first, so that any non-zero answer matches a true in the
        // table.
        EXPECT_EQ(DDS_DomainParticipantTrustPlugins_checkInterceptorValidity(&suite.interceptor, nullptr) != 0,
                  c.valid);
        // The other plug-ins are complete, so the verdict on the whole suite must equal the one on
        // the interceptor.
        EXPECT_EQ(DDS_DomainParticipantTrustPlugins_checkValidity(&suite, nullptr) != 0, c.valid);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message));
        }
        if (c.valid) {
            // A valid suite is accepted in silence: leaving out an optional entry or a whole group
            // is not worth a log line. The capture covers both checks.
            EXPECT_EQ(log.size(), 0u);
        }
    }
}

// The default suite has none of the required entries, so one check must list them all: 1 + 3 + 21
// + 22 + 29 = 76 lines for entries. Adding or removing a required entry changes its plug-in's
// number in that sum.
TEST(TrustPluginsValidity, EveryMissingEntryAndTableIsReported) {
    DDS_TrustPluginSuite suite = DDS_TRUST_PLUGIN_SUITE_DEFAULT;
    qolvtest::LogCapture log;
    // The check needs no participant; null is passed in its place.
    EXPECT_FALSE(DDS_DomainParticipantTrustPlugins_checkValidity(&suite, nullptr));
    EXPECT_TRUE(log.contains("DP trust plugins delete function is not set.\n"));
    // Differs from the line before: one concerns the suite's own delete function, the other an
    // entry named delete_function.
    EXPECT_TRUE(log.contains("Trust plugins delete_function is not set."));
    EXPECT_TRUE(log.contains("Trust plugins check_identity_matches_subject_name function is not set.\n"));
    EXPECT_TRUE(log.contains("Trust plugins return_datareader_sec_attributes function is not set.\n"));
    EXPECT_FALSE(log.contains("get_topic_sec_attributes")) << "an optional entry";
    // The suite's own delete, then the logging, authentication, access-control
    // and interceptor entries.
    EXPECT_EQ(log.count("function is not set"), 1u + 3u + 21u + 22u + 29u);
    // One line for each of the logging, authentication, access-control and interceptor plug-ins,
    // in addition to the lines for their entries.
    EXPECT_EQ(log.count("plugin is invalid"), 4u);
}

}  // namespace
