// The QoS of the logger's writers: the logger's own history without a
// profile, the profile's with one, and reliability and durability forced
// either way.
#include <string>

#include "entities/dds_entities_impl.h"
#include "logger/dist_logger_impl.h"
#include "logger_fixture.h"

namespace dltest {
namespace {

// A profile library "DL" whose profile "Writers" keeps 3 samples of a
// best-effort, volatile writer.
const char kProfiles[] =
    "<dds><qos_library name=\"DL\"><qos_profile name=\"Writers\"><datawriter_qos>"
    "<history><kind>KEEP_LAST_HISTORY_QOS</kind><depth>3</depth></history>"
    "<reliability><kind>BEST_EFFORT_RELIABILITY_QOS</kind></reliability>"
    "<durability><kind>VOLATILE_DURABILITY_QOS</kind></durability>"
    "</datawriter_qos></qos_profile></qos_library></dds>";

// Plain copies of the policies the tests compare. They stay valid after policiesOf has finalized
// the DDS_DataWriterQos they were read from.
struct WriterPolicies {
    DDS_HistoryQosPolicyKind history;
    DDS_Long depth;
    DDS_ReliabilityQosPolicyKind reliability;
    DDS_DurabilityQosPolicyKind durability;
};

class DistLoggerQos : public LoggerTest {
protected:
    // The factory's profiles while the test runs.
    void loadProfiles(const char *document) {
        // The current QoS is read first and then written back, so the factory keeps its other
        // settings and just the profile strings change.
        DDS_DomainParticipantFactoryQos qos;
        DDS_DomainParticipantFactoryQos_initialize(&qos);
        ASSERT_EQ(DDS_DomainParticipantFactory_get_qos(factory, &qos), DDS_RETCODE_OK);
        // Emptying the sequence makes a load replace the earlier document instead of adding to it.
        // With a null document it stays empty, which is how TearDown takes the profiles away
        // again.
        DDS_StringSeq_set_length(&qos.profile.string_profile, 0);
        if (document != nullptr) DDS_StringSeq_addElement(&qos.profile.string_profile, document);
        ASSERT_EQ(DDS_DomainParticipantFactory_set_qos(factory, &qos), DDS_RETCODE_OK);
        DDS_DomainParticipantFactoryQos_finalize(&qos);
    }
    // The base goes first, so the logger and both participants are gone before the profiles are.
    // The factory outlives the test, and without the second step the profiles would still be
    // loaded when the next one starts.
    void TearDown() override {
        LoggerTest::TearDown();
        loadProfiles(nullptr);
    }

    static WriterPolicies policiesOf(DDS_DataWriter *writer) {
        DDS_DataWriterQos qos;
        DDS_DataWriterQos_initialize(&qos);
        EXPECT_EQ(DDS_DataWriter_get_qos(writer, &qos), DDS_RETCODE_OK);
        // The values are copied out before the finalize call below, which gives up what the QoS
        // holds. The order is that of the WriterPolicies fields.
        WriterPolicies p{qos.history.kind, qos.history.depth, qos.reliability.kind, qos.durability.kind};
        DDS_DataWriterQos_finalize(&qos);
        return p;
    }
    // The writer comes from the logger's own entities and is upcast, because policiesOf reads the
    // QoS through the untyped writer.
    static DDS_DataWriter *logWriter(ZUV_DL_DistLogger *logger) {
        return ZUV_DL_LogMessageDataWriter_as_datawriter(ZUV_DL_DDSEntities_getLogMessageWriter(logger->entities));
    }
    static DDS_DataWriter *stateWriter(ZUV_DL_DistLogger *logger) {
        return ZUV_DL_ADMIN_StateDataWriter_as_datawriter(ZUV_DL_DDSEntities_getStateWriter(logger->entities));
    }
};

// EXPECT rather than ASSERT, so one wrong policy does not hide the others in the report.
void expectPolicies(const WriterPolicies &got, const WriterPolicies &want) {
    EXPECT_EQ(got.history, want.history);
    EXPECT_EQ(got.depth, want.depth);
    EXPECT_EQ(got.reliability, want.reliability);
    EXPECT_EQ(got.durability, want.durability);
}

TEST_F(DistLoggerQos, WithoutAProfileTheWritersKeepTheLoggersHistory) {
    ZUV_DL_DistLogger *logger = start();
    ASSERT_NE(logger, nullptr);
    // Without library or profile the two writers differ in depth alone: 10 samples for the log, 1
    // for the state.
    expectPolicies(policiesOf(logWriter(logger)),
                   {DDS_KEEP_LAST_HISTORY_QOS, 10, DDS_RELIABLE_RELIABILITY_QOS, DDS_TRANSIENT_LOCAL_DURABILITY_QOS});
    expectPolicies(policiesOf(stateWriter(logger)),
                   {DDS_KEEP_LAST_HISTORY_QOS, 1, DDS_RELIABLE_RELIABILITY_QOS, DDS_TRANSIENT_LOCAL_DURABILITY_QOS});
}

TEST_F(DistLoggerQos, AProfileGivesTheHistoryButNotReliabilityOrDurability) {
    loadProfiles(kProfiles);
    // Only the start is captured, since a profile that cannot be found is reported while the
    // logger is being built.
    testing::internal::CaptureStdout();
    ZUV_DL_DistLogger *logger = start([](ZUV_DL_Options *o) {
        ZUV_DL_Options_setQosLibrary(o, "DL");
        ZUV_DL_Options_setQosProfile(o, "Writers");
    });
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("cannot be found"), std::string::npos);
    ASSERT_NE(logger, nullptr);
    // Both writers take the depth of 3 from the profile, but its best-effort and volatile kinds
    // must give way to reliable and transient local.
    for (DDS_DataWriter *w : {logWriter(logger), stateWriter(logger)}) {
        const WriterPolicies got = policiesOf(w);
        EXPECT_EQ(got.depth, 3);
        EXPECT_EQ(got.reliability, DDS_RELIABLE_RELIABILITY_QOS);
        EXPECT_EQ(got.durability, DDS_TRANSIENT_LOCAL_DURABILITY_QOS);
    }
}

TEST_F(DistLoggerQos, AMissingProfileIsReportedAndTheDefaultsServe) {
    struct Case {
        const char *library;
        const char *profile;
        bool reported;
    };
    // A known library with an unknown profile and an unknown library are both reported. A library
    // without any profile name is not, though the logger falls back to its defaults there too.
    const Case cases[] = {{"DL", "Nowhere", true}, {"Nowhere", "Writers", true}, {"DL", nullptr, false}};
    loadProfiles(kProfiles);
    for (const Case &c : cases) {
        testing::internal::CaptureStdout();
        ZUV_DL_DistLogger *logger = start([&c](ZUV_DL_Options *o) {
            ZUV_DL_Options_setQosLibrary(o, c.library);
            if (c.profile != nullptr) ZUV_DL_Options_setQosProfile(o, c.profile);
        });
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_NE(logger, nullptr);
        EXPECT_EQ(printed.find("QoS Library and Profile cannot be found, using default QoS") != std::string::npos,
                  c.reported)
            << printed;
        // A depth of 10 is the logger's own history, so the profile's 3 was not picked up in any
        // of the cases.
        EXPECT_EQ(policiesOf(logWriter(logger)).depth, 10);
        // Options are refused while a logger exists, so without this the start of the next round
        // would fail its check.
        EXPECT_EQ(ZUV_DL_DistLogger_finalizeInstance(), DDS_RETCODE_OK);
    }
}

}  // namespace
}  // namespace dltest
