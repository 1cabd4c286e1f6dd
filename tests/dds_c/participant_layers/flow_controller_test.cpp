// A participant's flow controllers over its core participant: the built-in
// three, creation and its property checks, the property scheme, changes
// of the property, listing and the records' user objects.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "layers_fixture.h"
#include "publication/flow_controller_impl.h"
#include "qolvcore/pres_flow_controller.h"
#include "test_support.h"

namespace {

using layertest::Layers;
using layertest::Qos;
using layertest::WarningsOn;

// A controller made from properties keeps this prefix as part of its own name, so lookups and
// listings use the whole string, such as dds.flow_controller.token_bucket.fc. The setting's path
// follows after a further dot.
const char *const kPrefix = "dds.flow_controller.token_bucket.";

// The layers up to the core participant.
struct Participant {
    // EXPECT is used because gtest's ASSERT returns from the function, which a constructor does
    // not allow. A failed build is therefore reported, but the test runs on.
    explicit Participant(Qos &q) : layers(q.value) { EXPECT_EQ(layers.buildPresentation(), DDS_RETCODE_OK); }
    DDS_DomainParticipant *handle() { return layers.participant(); }
    // Handed out by reference: a field written here is what the participant accessors return on
    // their next call, so tests can change defaults and limits between two calls.
    layertest::LayeredParticipant &record() { return layers.record; }
    Layers layers;
};

// Reads the property back through the public getter. The function returns a value, so it cannot
// use ASSERT; starting from the default initializer keeps the result defined even if the getter
// fails.
DDS_FlowControllerProperty_t propertyOf(DDS_FlowController *fc) {
    DDS_FlowControllerProperty_t p = DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT;
    EXPECT_EQ(DDS_FlowController_get_property(fc, &p), DDS_RETCODE_OK);
    return p;
}

// Lists into an empty sequence that owns its memory and copies each name into a string, so the
// result outlives both the sequence and the controllers. The listing's order is kept, and callers
// that compare whole vectors depend on it.
std::vector<std::string> namesOf(DDS_DomainParticipant *participant) {
    DDS_FlowControllerSeq seq = DDS_SEQUENCE_INITIALIZER;
    EXPECT_EQ(DDS_DomainParticipant_get_flowcontrollers(participant, &seq), DDS_RETCODE_OK);
    std::vector<std::string> names;
    for (DDS_Long i = 0; i < DDS_FlowControllerSeq_get_length(&seq); ++i) {
        names.emplace_back(DDS_FlowController_get_name(*DDS_FlowControllerSeq_get_reference(&seq, i)));
    }
    DDS_FlowControllerSeq_finalize(&seq);
    return names;
}

TEST(FlowControllers, BuiltinControllersHaveTheirSettingsAndGoTwiceWithoutHarm) {
    Qos q;
    Participant p(q);
    // The internal create and delete calls return 0 on success, unlike the boolean results of the
    // core's functions further down.
    ASSERT_EQ(DDS_DomainParticipant_createBuiltinFlowControllersI(p.handle()), 0);
    EXPECT_EQ(namesOf(p.handle()),
              (std::vector<std::string>{"DDS_DEFAULT_FLOW_CONTROLLER_NAME", "DDS_FIXED_RATE_FLOW_CONTROLLER_NAME",
                                        "DDS_ON_DEMAND_FLOW_CONTROLLER_NAME"}));
    // Holds just what differs between the three controllers; the values they share are written out
    // in the loop. The infinite period marks the on-demand controller, which gets no periodic
    // refill.
    struct Expected {
        const char *name;
        DDS_Long leaked;
        DDS_Duration_t period;
    } expected[] = {
        {"DDS_DEFAULT_FLOW_CONTROLLER_NAME", 0, {60, 0}},
        {"DDS_FIXED_RATE_FLOW_CONTROLLER_NAME", -1, {1, 0}},
        {"DDS_ON_DEMAND_FLOW_CONTROLLER_NAME", -1, DDS_DURATION_INFINITE_INITIALIZER},
    };
    for (const Expected &e : expected) {
        DDS_FlowController *fc = DDS_DomainParticipant_lookup_flowcontroller(p.handle(), e.name);
        // The calls below use the handle, so a missing controller has to end the test here.
        ASSERT_NE(fc, nullptr) << e.name;
        EXPECT_EQ(DDS_FlowController_get_participant(fc), p.handle());
        const DDS_FlowControllerProperty_t prop = propertyOf(fc);
        EXPECT_EQ(prop.scheduling_policy, DDS_EDF_FLOW_CONTROLLER_SCHED_POLICY) << e.name;
        EXPECT_EQ(prop.token_bucket.max_tokens, -1) << e.name;
        EXPECT_EQ(prop.token_bucket.tokens_added_per_period, -1) << e.name;
        EXPECT_EQ(prop.token_bucket.tokens_leaked_per_period, e.leaked) << e.name;
        EXPECT_EQ(prop.token_bucket.bytes_per_token, -1) << e.name;
        EXPECT_EQ(prop.token_bucket.period.sec, e.period.sec) << e.name;
        EXPECT_EQ(prop.token_bucket.period.nanosec, e.period.nanosec) << e.name;
        EXPECT_TRUE(prop.is_vendor_specific) << e.name;
    }
    // The application's controllers go with the core's sweep; the built-in
    // ones stay for their own deletion.
    ASSERT_NE(DDS_DomainParticipant_create_flowcontroller(p.handle(), "mine", &DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT),
              nullptr);
    int reason = ZUV_RESULT_OK;
    // Four controllers exist at this point, the three built-in ones and "mine". The sweep works on
    // the core participant directly and needs its worker; three must be left afterwards.
    ASSERT_TRUE(PRESParticipant_destroyCustomFlowControllers(p.layers.presentation.core, &reason, p.layers.worker));
    EXPECT_EQ(namesOf(p.handle()).size(), 3u);
    EXPECT_EQ(DDS_DomainParticipant_deleteBuiltinFlowControllersI(p.handle()), 0);
    EXPECT_TRUE(namesOf(p.handle()).empty());
    // Deletion looks the controllers up first and treats a missing one as done, so a repeated call
    // still returns 0.
    EXPECT_EQ(DDS_DomainParticipant_deleteBuiltinFlowControllersI(p.handle()), 0) << "nothing left to find";
}

TEST(FlowControllers, CreationChecksNamesAndProperties) {
    Qos q;
    Participant p(q);
    qolvtest::LogCapture log;
    // The default stands for the participant's default property.
    p.record().defaultFlowControllerProperty.token_bucket.max_tokens = 5;
    // The value 5 was written to the record just before, so reading it back shows that the
    // property was taken from the participant and not from the constant's own fields.
    DDS_FlowController *fc =
        DDS_DomainParticipant_create_flowcontroller(p.handle(), "fc", &DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT);
    ASSERT_NE(fc, nullptr);
    EXPECT_STREQ(DDS_FlowController_get_name(fc), "fc");
    EXPECT_EQ(propertyOf(fc).token_bucket.max_tokens, 5);
    EXPECT_FALSE(propertyOf(fc).is_vendor_specific);

    // A name identifies one controller within its participant, so a second creation fails even
    // with an identical property and does not hand back the existing controller.
    EXPECT_EQ(DDS_DomainParticipant_create_flowcontroller(p.handle(), "fc", &DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT),
              nullptr);
    EXPECT_TRUE(log.contains("name not unique"));

    DDS_FlowControllerProperty_t bad = DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT;
    // A bucket that gains nothing per period is inconsistent. Starting from the default leaves
    // this as the one field that can cause the refusal.
    bad.token_bucket.tokens_added_per_period = 0;
    EXPECT_EQ(DDS_DomainParticipant_create_flowcontroller(p.handle(), "other", &bad), nullptr);
    EXPECT_TRUE(log.contains("inconsistent QoS policy: tokens_added_per_period"));
    // The property is still the bad one, yet the missing name must be reported as well.
    EXPECT_EQ(DDS_DomainParticipant_create_flowcontroller(p.handle(), nullptr, &bad), nullptr);
    EXPECT_TRUE(log.contains("Bad parameter: name"));
    EXPECT_EQ(DDS_DomainParticipant_delete_flowcontroller(p.handle(), nullptr), DDS_RETCODE_BAD_PARAMETER);
    // The refused creation must leave nothing behind under its name.
    EXPECT_EQ(DDS_DomainParticipant_lookup_flowcontroller(p.handle(), "other"), nullptr);

    // The handle is dead after this call, so the check that follows goes by name.
    EXPECT_EQ(DDS_DomainParticipant_delete_flowcontroller(p.handle(), fc), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipant_lookup_flowcontroller(p.handle(), "fc"), nullptr);
}

TEST(FlowControllers, PropertyChangesKeepThePolicyTheVendorFlagAndAFinitePeriod) {
    Qos q;
    Participant p(q);
    qolvtest::LogCapture log;
    DDS_FlowController *fc =
        DDS_DomainParticipant_create_flowcontroller(p.handle(), "fc", &DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT);
    ASSERT_NE(fc, nullptr);
    DDS_FlowControllerProperty_t prop = propertyOf(fc);
    // A change from one finite period to another is allowed; only crossing between finite and
    // infinite is refused, as the first case below shows.
    prop.token_bucket.period = {2, 0};
    prop.token_bucket.max_tokens = 8;
    ASSERT_EQ(DDS_FlowController_set_property(fc, &prop), DDS_RETCODE_OK);
    EXPECT_EQ(propertyOf(fc).token_bucket.period.sec, 2);
    EXPECT_EQ(propertyOf(fc).token_bucket.max_tokens, 8);

    // Each case makes one change to an otherwise valid property. The change is a plain function
    // pointer, which works because the lambdas capture nothing. The first three cases alter
    // something fixed at creation and expect IMMUTABLE_POLICY; the last two give values no
    // controller may have and expect INCONSISTENT_POLICY.
    struct Case {
        const char *logged;
        DDS_ReturnCode_t expected;
        void (*change)(DDS_FlowControllerProperty_t *);
    } cases[] = {
        {"token_bucket.period (infinite <-> finite)", DDS_RETCODE_IMMUTABLE_POLICY,
         [](DDS_FlowControllerProperty_t *x) { x->token_bucket.period = DDS_DURATION_INFINITE; }},
        {"immutable policy scheduling_policy", DDS_RETCODE_IMMUTABLE_POLICY,
         [](DDS_FlowControllerProperty_t *x) { x->scheduling_policy = DDS_RR_FLOW_CONTROLLER_SCHED_POLICY; }},
        {"immutable policy is_vendor_specific", DDS_RETCODE_IMMUTABLE_POLICY,
         [](DDS_FlowControllerProperty_t *x) { x->is_vendor_specific = DDS_BOOLEAN_TRUE; }},
        {"inconsistent QoS policy: period", DDS_RETCODE_INCONSISTENT_POLICY,
         [](DDS_FlowControllerProperty_t *x) {
             x->token_bucket.period = {0, 0};
         }},
        {"inconsistent QoS policy: max_tokens", DDS_RETCODE_INCONSISTENT_POLICY,
         [](DDS_FlowControllerProperty_t *x) { x->token_bucket.max_tokens = 0; }},
    };
    for (const Case &c : cases) {
        // Read afresh for each case, so that no earlier change is carried over and the refusal can
        // be put down to this case alone.
        DDS_FlowControllerProperty_t changed = propertyOf(fc);
        c.change(&changed);
        EXPECT_EQ(DDS_FlowController_set_property(fc, &changed), c.expected) << c.logged;
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    }
    EXPECT_EQ(propertyOf(fc).token_bucket.period.sec, 2) << "refused changes leave the controller as it was";

    // The default stands for the participant's default, under the same rules.
    p.record().defaultFlowControllerProperty.token_bucket.tokens_added_per_period = 3;
    // The default replaces the whole property and is not merged into it: tokens_added_per_period
    // becomes 3, and the period falls from the 2 s set earlier back to the default 1 s.
    ASSERT_EQ(DDS_FlowController_set_property(fc, &DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT), DDS_RETCODE_OK);
    EXPECT_EQ(propertyOf(fc).token_bucket.tokens_added_per_period, 3);
    EXPECT_EQ(propertyOf(fc).token_bucket.period.sec, 1);
    // The controller was created with the EDF policy. Taking the new property from the
    // participant's default does not get round the ban on changing the policy.
    p.record().defaultFlowControllerProperty.scheduling_policy = DDS_HPF_FLOW_CONTROLLER_SCHED_POLICY;
    EXPECT_EQ(DDS_FlowController_set_property(fc, &DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT), DDS_RETCODE_IMMUTABLE_POLICY);

    // An on-demand controller stays on demand.
    DDS_FlowControllerProperty_t onDemand = DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT;
    // An infinite period means that tokens are not added by time but when trigger_flow is called.
    onDemand.token_bucket.period = DDS_DURATION_INFINITE;
    DDS_FlowController *manual = DDS_DomainParticipant_create_flowcontroller(p.handle(), "manual", &onDemand);
    ASSERT_NE(manual, nullptr);
    // The reverse of the first case above: going from infinite to finite is refused too, although
    // 1 s is a valid period in itself.
    onDemand.token_bucket.period = {1, 0};
    EXPECT_EQ(DDS_FlowController_set_property(manual, &onDemand), DDS_RETCODE_IMMUTABLE_POLICY);
    EXPECT_EQ(DDS_FlowController_trigger_flow(manual), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_FlowController_trigger_flow(nullptr), DDS_RETCODE_BAD_PARAMETER);
}

TEST(FlowControllers, ConsistencyRules) {
    Qos q;
    Participant p(q);
    qolvtest::LogCapture log;
    // The overhead goes into the participant's record and decides the lower limit for
    // bytes_per_token. At -1 the smallest accepted size is 1024; at 200 a token must be larger
    // than the overhead, so 200 fails and 201 passes.
    struct Case {
        DDS_Long overhead;
        void (*change)(DDS_FlowControllerProperty_t *);
        bool consistent;
        const char *what;
    } cases[] = {
        {-1,
         [](DDS_FlowControllerProperty_t *x) {
             // The smallest finite period accepted; the test above shows that zero is refused.
             x->token_bucket.period = {0, 1};
         },
         true, "1 ns"},
        {-1,
         [](DDS_FlowControllerProperty_t *x) {
             // The longest finite period is 365 days: 365 * 86400 s = 31536000 s. One second more
             // is refused in the next case, while infinite is accepted on its own terms.
             x->token_bucket.period = {31536000, 0};
         },
         true, "a year"},
        {-1,
         [](DDS_FlowControllerProperty_t *x) {
             x->token_bucket.period = {31536001, 0};
         },
         false, "a year and 1 s"},
        {-1, [](DDS_FlowControllerProperty_t *x) { x->token_bucket.period = DDS_DURATION_INFINITE; }, true, "infinite"},
        {-1, [](DDS_FlowControllerProperty_t *x) { x->token_bucket.bytes_per_token = 1023; }, false, "1023 bytes"},
        {-1, [](DDS_FlowControllerProperty_t *x) { x->token_bucket.bytes_per_token = 1024; }, true, "1024 bytes"},
        {200, [](DDS_FlowControllerProperty_t *x) { x->token_bucket.bytes_per_token = 200; }, false,
         "the RTPS overhead"},
        {200, [](DDS_FlowControllerProperty_t *x) { x->token_bucket.bytes_per_token = 201; }, true,
         "above the RTPS overhead"},
        {-1, [](DDS_FlowControllerProperty_t *x) { x->token_bucket.max_tokens = 0; }, false, "no tokens"},
        {-1, [](DDS_FlowControllerProperty_t *x) { x->token_bucket.tokens_added_per_period = 0; }, false, "none added"},
    };
    for (const Case &c : cases) {
        // Has to be set before the check, which reads the overhead through the participant when it
        // is called.
        p.record().maxRtpsOverhead = c.overhead;
        DDS_FlowControllerProperty_t x = DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT;
        c.change(&x);
        EXPECT_EQ(DDS_FlowControllerProperty_is_consistentI(&x, p.handle()) != 0, c.consistent) << c.what;
    }

    // The core's form: the policy numbering, negative counts as -1 and the
    // infinite flag.
    DDS_FlowControllerProperty_t x = DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT;
    // Any negative count means unlimited, and the core knows one form of it, so -5 has to arrive
    // as -1.
    x.token_bucket.tokens_leaked_per_period = -5;
    // Only the nanoseconds get the infinite marker while the seconds stay finite; that alone must
    // set the core's infinite flag.
    x.token_bucket.period.nanosec = DDS_DURATION_INFINITE_NSEC;
    PRESFlowControllerProperty core{};
    ASSERT_EQ(DDS_FlowControllerProperty_to_presentation_qos(&x, &core), DDS_RETCODE_OK);
    EXPECT_EQ(core.tokensLeakedPerPeriod, -1);
    EXPECT_EQ(core.isPeriodInfinite, 1);
    // Indexed by the DDS policy value, so the entries must stay in the DDS order: 0 round robin, 1
    // earliest deadline first, 2 highest priority first. The two enumerations need not use the
    // same numbers, which is why each value is converted both ways.
    const int32_t corePolicies[] = {PRES_FLOW_CONTROLLER_SCHED_POLICY_RR, PRES_FLOW_CONTROLLER_SCHED_POLICY_EDF,
                                    PRES_FLOW_CONTROLLER_SCHED_POLICY_HPF};
    for (int policy = 0; policy < 3; ++policy) {
        x.scheduling_policy = static_cast<DDS_FlowControllerSchedulingPolicy>(policy);
        ASSERT_EQ(DDS_FlowControllerProperty_to_presentation_qos(&x, &core), DDS_RETCODE_OK);
        EXPECT_EQ(core.schedulingPolicy, corePolicies[policy]);
        DDS_FlowControllerProperty_t back = DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT;
        ASSERT_EQ(DDS_FlowControllerProperty_from_presentation_qos(&back, &core), DDS_RETCODE_OK);
        EXPECT_EQ(back.scheduling_policy, policy);
    }
    // The first value past the three known policies; the conversion must refuse it instead of
    // passing an unknown number to the core.
    x.scheduling_policy = static_cast<DDS_FlowControllerSchedulingPolicy>(3);
    EXPECT_EQ(DDS_FlowControllerProperty_to_presentation_qos(&x, &core), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("Failed to set schedPolicy"));
}

TEST(FlowControllers, PropertiesCreateAndReconfigureControllers) {
    Qos q;
    Participant p(q);
    WarningsOn warnings;
    qolvtest::LogCapture log;
    const std::string fc = std::string(kPrefix) + "fc";
    const std::string fc1 = std::string(kPrefix) + "fc1";
    DDS_PropertyQosPolicy list;
    // The list must be initialized before the first property is added and finalized before it is
    // initialized again for the second pass, or its memory would leak.
    DDS_PropertyQosPolicy_initialize(&list);
    // An ASSERT in here leaves only the lambda, not the test: a property that could not be added
    // is reported and the test continues without it. The last argument keeps the properties from
    // being propagated through discovery.
    auto set = [&](const std::string &name, const char *value) {
        ASSERT_EQ(DDS_PropertyQosPolicyHelper_assert_property(&list, name.c_str(), value, DDS_BOOLEAN_FALSE),
                  DDS_RETCODE_OK);
    };
    set(fc + ".token_bucket.max_tokens", "8");
    set(fc + ".token_bucket.period.sec", "2");
    set(fc1 + ".scheduling_policy", "ROUND_ROBIN");
    set(fc1 + ".token_bucket.bytes_per_token", "LENGTH_UNLIMITED");
    set(std::string(kPrefix) + "nodot", "1");
    // The name "nodot" has no dot after the prefix, so it cannot be split into a controller and a
    // setting. It is reported and skipped, and the setup as a whole still returns 0.
    ASSERT_EQ(DDS_DomainParticipant_setup_flow_controllers(p.handle(), &list), 0);
    EXPECT_TRUE(log.contains("Unexpected property. Flow controller name missing"));
    // The four usable properties name two controllers, so settings with the same controller name
    // are gathered into one. The names include the prefix, and "nodot" creates nothing.
    EXPECT_EQ(namesOf(p.handle()), (std::vector<std::string>{fc, fc1}));

    DDS_FlowController *made = DDS_DomainParticipant_lookup_flowcontroller(p.handle(), fc.c_str());
    ASSERT_NE(made, nullptr);
    DDS_FlowControllerProperty_t prop = propertyOf(made);
    EXPECT_EQ(prop.token_bucket.max_tokens, 8);
    EXPECT_EQ(prop.token_bucket.period.sec, 2);
    EXPECT_EQ(prop.token_bucket.period.nanosec, 0u);
    EXPECT_EQ(prop.token_bucket.tokens_added_per_period, -1) << "the rest from the default property";
    EXPECT_EQ(prop.token_bucket.tokens_leaked_per_period, 0);
    EXPECT_EQ(prop.token_bucket.bytes_per_token, -1);
    EXPECT_EQ(prop.scheduling_policy, DDS_EDF_FLOW_CONTROLLER_SCHED_POLICY);
    EXPECT_EQ(propertyOf(DDS_DomainParticipant_lookup_flowcontroller(p.handle(), fc1.c_str())).scheduling_policy,
              DDS_RR_FLOW_CONTROLLER_SCHED_POLICY);

    // A second pass reconfigures what exists; bad values are reported and
    // skipped.
    DDS_PropertyQosPolicy_finalize(&list);
    DDS_PropertyQosPolicy_initialize(&list);
    set(fc + ".token_bucket.max_tokens", "16");
    set(fc + ".token_bucket.tokens_added_per_period", "abc");
    set(fc + ".scheduling_policy", "FASTEST");
    // Three settings for one existing controller, two of them unreadable. Each is judged by
    // itself: max_tokens goes from 8 to 16, the bad two keep their present values, and the call
    // still succeeds.
    ASSERT_EQ(DDS_DomainParticipant_setup_flow_controllers(p.handle(), &list), 0);
    EXPECT_TRUE(log.contains("error reading token_bucket.tokens_added_per_period"));
    EXPECT_TRUE(log.contains("invalid value for scheduling policy"));
    EXPECT_EQ(namesOf(p.handle()).size(), 2u);
    // The handle from the first pass is used again, since the controller is changed in place and
    // not deleted and recreated.
    prop = propertyOf(made);
    EXPECT_EQ(prop.token_bucket.max_tokens, 16);
    EXPECT_EQ(prop.token_bucket.tokens_added_per_period, -1);
    EXPECT_EQ(prop.token_bucket.period.sec, 2) << "what the properties do not name stays";
    DDS_PropertyQosPolicy_finalize(&list);
}

TEST(FlowControllers, ListingIntoALoanedSequenceStopsAtItsMaximum) {
    Qos q;
    Participant p(q);
    ASSERT_EQ(DDS_DomainParticipant_createBuiltinFlowControllersI(p.handle()), 0);
    WarningsOn warnings;
    qolvtest::LogCapture log;
    // Room for two of the three built-in controllers, so that the listing has to run out of space.
    DDS_FlowController *buffer[2] = {nullptr, nullptr};
    DDS_FlowControllerSeq seq = DDS_SEQUENCE_INITIALIZER;
    // Loaned with length 0 and maximum 2. A sequence on loaned memory cannot grow, whereas the
    // empty one in namesOf can.
    ASSERT_TRUE(DDS_FlowControllerSeq_loan_contiguous(&seq, buffer, 0, 2));
    // An error here does not mean an empty result: the first two controllers are in the buffer,
    // and the length says how many entries can be used.
    EXPECT_EQ(DDS_DomainParticipant_get_flowcontrollers(p.handle(), &seq), DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_EQ(DDS_FlowControllerSeq_get_length(&seq), 2);
    EXPECT_STREQ(DDS_FlowController_get_name(buffer[1]), "DDS_FIXED_RATE_FLOW_CONTROLLER_NAME");
    EXPECT_TRUE(log.contains("sequence out of space"));
    // The memory belongs to the test's stack, so the sequence has to let go of it and must not try
    // to free it.
    DDS_FlowControllerSeq_unloan(&seq);
    EXPECT_EQ(DDS_DomainParticipant_get_flowcontrollers(p.handle(), nullptr), DDS_RETCODE_BAD_PARAMETER);
}

// Records which user object each finalizer call was given, null included. The callback is static
// because the C interface takes a plain function pointer; the log itself travels in the data
// argument.
struct FinalizeLog {
    std::vector<void *> seen;
    static void callback(void *data, void *userObject) { static_cast<FinalizeLog *>(data)->seen.push_back(userObject); }
};

TEST(FlowControllers, UserObjectsFollowTheRecordAndShowOnceAsserted) {
    Qos q;
    // A size of 24 bytes at an alignment of 32. It must be set before the participant is built,
    // because the core reserves the room for it together with each controller's record.
    q.value.user_object.flow_controller_user_object = {24, 32};
    Participant p(q);
    DDS_FlowController *fc =
        DDS_DomainParticipant_create_flowcontroller(p.handle(), "fc", &DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT);
    ASSERT_NE(fc, nullptr);
    EXPECT_EQ(DDS_FlowController_get_user_objectI(fc), nullptr) << "not asserted yet";
    FinalizeLog finalized;
    DDS_FlowControllerFinalizer finalizer{&FinalizeLog::callback, &finalized};
    // Runs the finalizer by itself; the controller is not deleted and goes on being used below.
    // With no object asserted, the callback is still made, with null.
    DDS_FlowController_finalizeI(&finalizer, fc);
    EXPECT_EQ(finalized.seen, std::vector<void *>{nullptr});

    // Asserting is what makes the reserved area visible: before this call the getter returned
    // null, and afterwards it returns this same pointer.
    void *object = DDS_FlowController_assert_user_objectI(fc);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(DDS_FlowController_get_user_objectI(fc), object);
    const auto start = reinterpret_cast<uintptr_t>(fc);
    const auto at = reinterpret_cast<uintptr_t>(object);
    EXPECT_EQ(at % 32, 0u);
    // The area starts behind the controller's own record. If the record ended 8 bytes past a
    // multiple of 32, for example, 24 bytes of padding would come first, and the total size has to
    // allow for that.
    EXPECT_GE(at, start + sizeof(DDS_FlowControllerImpl));
    EXPECT_LE(
        at + 24,
        start + size_t(DDS_FlowController_calculate_total_sizeI(&q.value.user_object.flow_controller_user_object)))
        << "the area lies inside the block the core reserved";
    static_cast<char *>(object)[23] = 1;  // usable to its end (sanitizer build)
    DDS_FlowController_finalizeI(&finalizer, fc);
    EXPECT_EQ(finalized.seen.back(), object);

    // Without a configured user object there is no area to hand out, so asserting one gives null
    // while the creation itself still works.
    Qos none;
    Participant plain(none);
    DDS_FlowController *bare =
        DDS_DomainParticipant_create_flowcontroller(plain.handle(), "fc", &DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(DDS_FlowController_assert_user_objectI(bare), nullptr);
}

}  // namespace
