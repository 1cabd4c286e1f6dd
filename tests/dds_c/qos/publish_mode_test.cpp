// The publish mode and its flow-controller lookup.
#include <gtest/gtest.h>

#include <string>

#include "dds_c/dds_c_policy_property.h"
#include "qolvcore/ntp_time.h"
#include "qolvcore/pres_flow_controller.h"
#include "qolvcore/pres_participant.h"
#include "qos_test_support.h"
#include "test_support.h"

using qostest::has;
using qostest::saved;

namespace {

// Exercises the publish mode policy's name ownership, its flow controller lookup, its conversion
// to the core and back, and its XML output. Mode ties a policy to a scope, initializing it on
// entry and finalizing it on exit, so tests need no cleanup of their own. CoreParticipant supplies
// a real participant whose controllers can be found by name. It is declared ahead of the policies
// that use it and so outlives them.
struct Mode {
    DDS_PublishModeQosPolicy p;
    Mode() { DDS_PublishModeQosPolicy_initialize(&p); }
    ~Mode() { DDS_PublishModeQosPolicy_finalize(&p); }
    // Switches the policy to asynchronous with a name of its own. The current name is released
    // before the pointer is overwritten, so the call can be repeated on one Mode without leaking.
    // The duplicate then belongs to the policy and is released by the next call or by finalize.
    void async(const char *name, DDS_Long priority = 0) {
        DDS_PublishModeQosPolicy_free_name(&p);
        p.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
        p.flow_controller_name = DDS_String_dup(name);
        p.priority = priority;
    }
};

// A core participant holding the three built-in controllers.
class CoreParticipant {
public:
    CoreParticipant() {
        PRESParticipantProperty property{};
        const PRESGuid prefix{0x5001, 0xA, 0xB, 0};
        int reason = ZUV_RESULT_OK;
        p_ = PRESParticipant_new(&reason, &prefix, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, &property, nullptr, 0, nullptr, nullptr, nullptr, nullptr,
                                 nullptr);
        // A fatal assertion cannot be used in a constructor, so failures here are recorded and
        // execution goes on.
        EXPECT_NE(p_, nullptr);
        PRESFlowControllerProperty fc{PRES_FLOW_CONTROLLER_SCHED_POLICY_EDF, 0, -1, -1, -1, -1, ZUVNtpTime{1, 0}};
        // These two controllers share one property record with a period of one second.
        for (const char *name : {"DDS_DEFAULT_FLOW_CONTROLLER_NAME", "DDS_FIXED_RATE_FLOW_CONTROLLER_NAME"}) {
            EXPECT_NE(PRESParticipant_createFlowController(p_, &reason, name, 1, &fc, nullptr), nullptr);
        }
        // The same record is reused for the on-demand controller, so this change must come after
        // the loop or the first two would get an infinite period as well.
        fc.isPeriodInfinite = 1;
        fc.period = ZUVNtpTime ZUV_NTP_TIME_INFINITE_INITIALIZER;
        EXPECT_NE(
            PRESParticipant_createFlowController(p_, &reason, "DDS_ON_DEMAND_FLOW_CONTROLLER_NAME", 1, &fc, nullptr),
            nullptr);
    }
    ~CoreParticipant() {
        int reason = ZUV_RESULT_OK;
        (void)PRESParticipant_delete(p_, &reason, nullptr);
    }
    // A copy would delete the same participant a second time in its destructor.
    CoreParticipant(const CoreParticipant &) = delete;
    CoreParticipant &operator=(const CoreParticipant &) = delete;
    PRESParticipant *get() const { return p_; }

private:
    PRESParticipant *p_ = nullptr;
};

TEST(PublishMode, BuiltinNamesAreNeverFreedAndCopiesOwnTheirName) {
    // Declared first and so destroyed last, after both policies have released their names.
    qolvtest::HeapCheck heap;
    Mode a;
    // Compares pointers, not text: a fresh policy refers to the built-in name itself and has no
    // copy of it.
    EXPECT_EQ(a.p.flow_controller_name, DDS_DEFAULT_FLOW_CONTROLLER_NAME);
    {
        // The inner scope ends b before a, so b must be able to release its name while a still
        // uses its own.
        Mode b;
        ASSERT_EQ(DDS_PublishModeQosPolicy_copy(&b.p, &a.p), &b.p);
        EXPECT_EQ(b.p.flow_controller_name, DDS_DEFAULT_FLOW_CONTROLLER_NAME);  // equal names are kept
        // The text matches a built-in name, but the pointer is a heap duplicate that has to be
        // released like any other.
        a.async("DDS_FIXED_RATE_FLOW_CONTROLLER_NAME", 3);
        ASSERT_EQ(DDS_PublishModeQosPolicy_copy(&b.p, &a.p), &b.p);
        // After the copy the pointers differ while the policies still compare equal, so each
        // policy can release its name independently.
        EXPECT_NE(b.p.flow_controller_name, a.p.flow_controller_name);
        EXPECT_TRUE(DDS_PublishModeQosPolicy_equals(&a.p, &b.p));
    }
}

// The name is looked up in the participant when there is one, and in the property list when only
// that is given. One Mode is reused throughout, with async replacing its name each time.
TEST(PublishMode, ConsistencyLooksTheControllerUp) {
    CoreParticipant core;
    PRESParticipant *const kParticipant = core.get();
    qolvtest::LogCapture log;
    Mode m;
    m.async("DDS_ON_DEMAND_FLOW_CONTROLLER_NAME");
    EXPECT_TRUE(DDS_PublishModeQosPolicy_is_consistentI(&m.p, kParticipant, nullptr, nullptr));
    m.async("");
    EXPECT_TRUE(DDS_PublishModeQosPolicy_is_consistentI(&m.p, kParticipant, nullptr, nullptr));
    // The participant holds only the three controllers created by its constructor, so this name is
    // not found.
    m.async("custom");
    EXPECT_FALSE(DDS_PublishModeQosPolicy_is_consistentI(&m.p, kParticipant, nullptr, nullptr));
    EXPECT_TRUE(log.contains("flow_controller_name not found"));

    // With only properties, a property naming the controller's settings will do.
    DDS_PropertyQosPolicy props;
    DDS_PropertyQosPolicy_initialize(&props);
    // The same policy is checked before and after the property is added, so the change in result
    // can come only from the property. Its name begins with the controller's name, followed by a
    // token bucket setting.
    EXPECT_FALSE(DDS_PublishModeQosPolicy_is_consistentI(&m.p, nullptr, nullptr, &props));
    ASSERT_EQ(DDS_PropertyQosPolicyHelper_add_property(&props, "custom.token_bucket.period", "1", DDS_BOOLEAN_FALSE),
              DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_PublishModeQosPolicy_is_consistentI(&m.p, nullptr, nullptr, &props));
    DDS_PropertyQosPolicy_finalize(&props);

    // A fresh Mode is not asynchronous. With no participant and no properties passed, the refusal
    // comes from the priority and kind alone.
    Mode sync;
    sync.p.priority = DDS_PUBLICATION_PRIORITY_AUTOMATIC;
    EXPECT_FALSE(DDS_PublishModeQosPolicy_is_consistentI(&sync.p, nullptr, nullptr, nullptr));
    EXPECT_TRUE(log.contains("prioritized samples publication must be asynchronous publish kind"));
}

TEST(PublishMode, ConversionFailsForAMissingControllerAndRoundTripsOtherwise) {
    CoreParticipant participant;
    PRESParticipant *const kParticipant = participant.get();
    qolvtest::LogCapture log;
    Mode m;
    m.async("custom", 7);
    // Starts as null so that the failed conversion can be seen to leave no controller behind.
    PRESPublishModeQosPolicy core = {nullptr, 0};
    EXPECT_EQ(DDS_PublishModeQosPolicy_to_presentation_qos_policy(&m.p, &core, kParticipant, nullptr),
              DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(core.flowController, nullptr);
    EXPECT_TRUE(log.contains("flow controller name 'custom' not found"));

    m.async("", 7);
    ASSERT_EQ(DDS_PublishModeQosPolicy_to_presentation_qos_policy(&m.p, &core, kParticipant, nullptr), DDS_RETCODE_OK);
    // The core policy holds a controller and not a name, so the name is read from the controller
    // that the lookup settled on.
    EXPECT_STREQ(PRESFlowController_getName(core.flowController, nullptr), "DDS_DEFAULT_FLOW_CONTROLLER_NAME");
    EXPECT_EQ(core.priority, 7);

    Mode back;
    // The way back takes the name from the controller too, so back carries the controller's name
    // and not the text that m was given.
    ASSERT_EQ(DDS_PublishModeQosPolicy_from_presentation_qos_policy(&back.p, &core, nullptr), DDS_RETCODE_OK);
    EXPECT_EQ(back.p.kind, DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS);
    // Compares text, so the test does not depend on which copy of the name back holds.
    EXPECT_STREQ(back.p.flow_controller_name, "DDS_DEFAULT_FLOW_CONTROLLER_NAME");
    EXPECT_EQ(back.p.priority, 7);
}

TEST(PublishMode, Save) {
    Mode base;
    Mode m;
    // All three members differ from the base, so each element must appear, with the automatic
    // priority written by name and not as a number.
    m.async("DDS_FIXED_RATE_FLOW_CONTROLLER_NAME", DDS_PUBLICATION_PRIORITY_AUTOMATIC);
    const std::string out = saved([&](ZUVXMLSaveContext *c) {
        DDS_PublishModeQosPolicy_save("publish_mode", &m.p, &base.p, DDS_BOOLEAN_FALSE, c);
    });
    EXPECT_TRUE(has(out, "<kind>ASYNCHRONOUS_PUBLISH_MODE_QOS</kind>")) << out;
    EXPECT_TRUE(has(out, "<flow_controller_name>DDS_FIXED_RATE_FLOW_CONTROLLER_NAME</flow_controller_name>")) << out;
    EXPECT_TRUE(has(out, "<priority>PUBLICATION_PRIORITY_AUTOMATIC</priority>")) << out;
    EXPECT_EQ(saved([&](ZUVXMLSaveContext *c) {
                  DDS_PublishModeQosPolicy_save("publish_mode", &base.p, &base.p, DDS_BOOLEAN_FALSE, c);
              }),
              "");
    int error = 0;
    // A kind the save cannot name must be reported through the error value. The returned text is
    // ignored, and the null base leaves nothing to compare the kind with.
    m.p.kind = static_cast<DDS_PublishModeQosPolicyKind>(2);
    qolvtest::LogCapture log;
    saved(
        [&](ZUVXMLSaveContext *c) {
            DDS_PublishModeQosPolicy_save("publish_mode", &m.p, nullptr, DDS_BOOLEAN_FALSE, c);
        },
        &error);
    EXPECT_NE(error, 0);
}

}  // namespace
