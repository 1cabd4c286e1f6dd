// A plug-in's report of a changed security state, through the call-back
// the participant library gives it: each missing piece on the way to the
// participant's core stops the report with its own line and reaches
// nothing; a report the core takes is recorded there, one it refuses is
// printed.
#include <gtest/gtest.h>

#include <string>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_logger.h"
#include "dds_c/dds_c_trust_plugins.h"
#include "domain/domain_participant_impl.h"
#include "fake_trust_suite.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/pres_participant_trust.h"
#include "qolvcore/result.h"
#include "test_support.h"

namespace {

using sectest::FakeTrustSuite;

// What the scripted authentication table names as its participant.
DDS_DomainParticipant *named = nullptr;
// Ignores the table it is given and returns the global, so a test chooses the reporting
// participant by setting named.
DDS_DomainParticipant *namedParticipant(DDS_TrustAuthenticationPlugin *) { return named; }

// Tests call the call-back directly with a table that is zeroed except for get_domain_participant.
// The core pointer is kept apart from the participant, so the state can still be read while a test
// has detached the core.
class SecureStatus : public ::testing::Test {
protected:
    void SetUp() override {
        FakeTrustSuite::reset();
        logger = QOLV_Config_Logger_get_instance();
        previousVerbosity = QOLV_Config_Logger_get_verbosity(logger);
        // Everything is logged, so an empty capture means nothing was printed at any level. The
        // old level is saved first because the logger is shared by the whole process.
        QOLV_Config_Logger_set_verbosity(logger, QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL);
        participant = sectest::createSecureParticipant(7);
        ASSERT_NE(participant, nullptr);
        ASSERT_EQ(DDS_Entity_enable(DDS_DomainParticipant_as_entity(participant)), DDS_RETCODE_OK);
        core = DDS_DomainParticipant_get_presentation_participantI(participant);
        ASSERT_NE(core, nullptr);
        auth.get_domain_participant = namedParticipant;
        named = participant;
    }
    void TearDown() override {
        // Cleared before the deletion so that the global never points at a deleted participant.
        named = nullptr;
        if (participant != nullptr) {
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(),
                                                                      participant),
                      DDS_RETCODE_OK);
        }
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
        QOLV_Config_Logger_set_verbosity(logger, previousVerbosity);
        FakeTrustSuite::reset();
    }
    // Reads through the saved core pointer. The result starts zeroed, and the check is an EXPECT
    // because a fatal ASSERT can't be used in a function that returns a value.
    PRESSecureStatus status() const {
        PRESSecureStatus s{};
        EXPECT_EQ(PRESParticipant_getSecureStatus(core, &s), 1);
        return s;
    }

    QOLV_Config_Logger *logger = nullptr;
    QOLV_Config_LogVerbosity previousVerbosity{};
    DDS_DomainParticipant *participant = nullptr;
    PRESParticipant *core = nullptr;
    DDS_TrustAuthenticationPlugin auth{};
};

TEST_F(SecureStatus, EachMissingPieceStopsTheReportWithItsOwnLine) {
    // Each row takes away one piece and leaves the others whole, so the expected line can come
    // only from that piece.
    const struct {
        const char *what;
        bool noOperation;
        bool noParticipant;
        bool noCore;
        const char *line;
    } cases[] = {
        {"no get_domain_participant", true, false, false, "Trust plugins get_domain_participant function is not set"},
        {"no participant", false, true, false, "DDS participant from authentication plugin"},
        {"no core participant", false, false, true, "presentation participant from DDS participant"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Both pieces are set again on every pass, which undoes the row before: the second row
        // gets the function back and loses the participant.
        auth.get_domain_participant = c.noOperation ? nullptr : namedParticipant;
        named = c.noParticipant ? nullptr : participant;
        if (c.noCore) participant->presentation.core = nullptr;
        qolvtest::LogCapture log;
        DDS_DomainParticipantTrustPlugins_on_status_changed(&auth, nullptr, PRES_SECURE_STATUS_LOCAL_IDENTITY_EXPIRED);
        // Put back straight after the call, so the next row and the deletion in TearDown find the
        // participant whole.
        participant->presentation.core = core;
        EXPECT_EQ(log.count(c.line), 1u);
        // This is the text printed when the core refuses a report, so its absence shows the report
        // stopped earlier.
        EXPECT_FALSE(log.contains("change security status"));
        // The same core serves all rows, so a report that slipped through in one of them would
        // leave the count above 0 from then on.
        EXPECT_EQ(status().changeCount, 0u) << "the core was not reached";
        EXPECT_EQ(status().localIdentityExpired, 0);
    }
    qolvtest::LogCapture log;
    // A null table ends in the same line as a table without the function.
    DDS_DomainParticipantTrustPlugins_on_status_changed(nullptr, nullptr, PRES_SECURE_STATUS_LOCAL_IDENTITY_EXPIRED);
    EXPECT_TRUE(log.contains("Trust plugins get_domain_participant function is not set")) << "no table at all";
}

TEST_F(SecureStatus, AReportReachesTheCoreAndAnUnknownKindIsPrinted) {
    {
        qolvtest::LogCapture log;
        DDS_DomainParticipantTrustPlugins_on_status_changed(&auth, nullptr,
                                                            PRES_SECURE_STATUS_LOCAL_PERMISSIONS_EXPIRED);
        EXPECT_EQ(log.size(), 0u) << "nothing printed on success";
    }
    // One accepted report gives a count of 1 and sets the permissions flag, leaving the identity
    // flag at 0.
    PRESSecureStatus s = status();
    EXPECT_EQ(s.changeCount, 1u);
    EXPECT_EQ(s.lastKind, PRES_SECURE_STATUS_LOCAL_PERMISSIONS_EXPIRED);
    EXPECT_EQ(s.localPermissionsExpired, 1);
    EXPECT_EQ(s.localIdentityExpired, 0);

    // The values include a negative one and the largest 32-bit integer, so the check must hold at
    // both ends. After four refusals the count is still the 1 from the accepted report.
    for (DDS_Long kind : {0, 6, -1, 0x7fffffff}) {
        SCOPED_TRACE(kind);
        qolvtest::LogCapture log;
        DDS_DomainParticipantTrustPlugins_on_status_changed(&auth, nullptr, kind);
        EXPECT_EQ(log.count("change security status"), 1u);
        s = status();
        EXPECT_EQ(s.changeCount, 1u) << "a refused kind is not recorded";
        EXPECT_EQ(s.lastKind, PRES_SECURE_STATUS_LOCAL_PERMISSIONS_EXPIRED);
    }
}

// A null core is tried directly and answered by the return code; the participant without security
// goes through the call-back, where the refusal is printed.
TEST_F(SecureStatus, TheCoreRefusesParticipantsWithoutSecurity) {
    EXPECT_EQ(
        PRESParticipant_onSecureStatusChanged(nullptr, nullptr, PRES_SECURE_STATUS_LOCAL_IDENTITY_EXPIRED, nullptr),
        ZUV_RESULT_BAD_PARAMETER);
    DDS_DomainParticipant *plain = sectest::createPlainParticipant(7);
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(DDS_Entity_enable(DDS_DomainParticipant_as_entity(plain)), DDS_RETCODE_OK);
    // Points the shared table at the plain participant, while the fixture's own one stays as it
    // was.
    named = plain;
    qolvtest::LogCapture log;
    DDS_DomainParticipantTrustPlugins_on_status_changed(&auth, nullptr, PRES_SECURE_STATUS_LOCAL_IDENTITY_EXPIRED);
    EXPECT_EQ(log.count("change security status"), 1u);
    PRESSecureStatus s{};
    // Returns 0 because this participant has no security state. The status() helper doesn't fit
    // here, as it reads the fixture's core and expects 1.
    EXPECT_EQ(PRESParticipant_getSecureStatus(DDS_DomainParticipant_get_presentation_participantI(plain), &s), 0);
    // TearDown deletes only the fixture's participant, so this one must go here, before the
    // factory is finalized.
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), plain),
              DDS_RETCODE_OK);
}

}  // namespace
