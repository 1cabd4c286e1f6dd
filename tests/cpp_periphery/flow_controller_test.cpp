// Flow controllers of a participant: the built-in ones, which never close,
// controllers the application makes and shapes, controllers C code made
// and the application finds, and what the participant's close does to
// them.
#include <gtest/gtest.h>

#include <string>

#include "../cpp_domain/exception_text.h"
#include "dds/dds.hpp"
#include "dds_c/dds_c.h"

namespace {

using dds::domain::DomainParticipant;
using zuv::pub::FlowController;
using zuv::pub::FlowControllerProperty;
using zuv::pub::FlowControllerTokenBucketProperty;

// Asks the C library directly instead of the C++ lookup. This lets the tests tell a C++ object
// that was closed or dropped from a C controller that was really deleted.
bool nativeControllerExists(const DomainParticipant &participant, const std::string &name) {
    return DDS_DomainParticipant_lookup_flowcontroller(participant->native_participant(), name.c_str()) != nullptr;
}

TEST(FlowController, TheBuiltInControllersAreFoundAndNeverClose) {
    DomainParticipant participant(0);
    EXPECT_EQ(FlowController::DEFAULT_NAME, "DDS_DEFAULT_FLOW_CONTROLLER_NAME");
    EXPECT_EQ(FlowController::FIXED_RATE_NAME, "DDS_FIXED_RATE_FLOW_CONTROLLER_NAME");
    EXPECT_EQ(FlowController::ON_DEMAND_NAME, "DDS_ON_DEMAND_FLOW_CONTROLLER_NAME");
    for (const std::string &name :
         {FlowController::DEFAULT_NAME, FlowController::FIXED_RATE_NAME, FlowController::ON_DEMAND_NAME}) {
        FlowController builtin = zuv::pub::find_flow_controller(participant, name);
        ASSERT_FALSE(builtin.is_nil()) << name;
        EXPECT_TRUE(builtin.is_builtin()) << name;
        // For a built-in controller an explicit close has no effect: the object stays open, still
        // answers to its name, and its C controller remains in the participant.
        builtin.close();
        EXPECT_FALSE(builtin.closed()) << name;
        EXPECT_EQ(builtin.name(), name);
        EXPECT_TRUE(nativeControllerExists(participant, name));
    }
    // An unknown name gives a nil reference and no exception, so callers have to test is_nil()
    // before they use the result.
    EXPECT_TRUE(zuv::pub::find_flow_controller(participant, "NoSuchController").is_nil());

    // Only the exact names are built in.
    FlowController lookalike(participant, "dds_default_flow_controller_name");
    // The name differs from the default one only in case, which is enough to make it an ordinary
    // controller that the application may create.
    EXPECT_FALSE(lookalike.is_builtin());
    participant.close();
}

TEST(FlowController, ANewControllerHasTheDefaultBucketTakesANewOneAndIsDeletedByClose) {
    DomainParticipant participant(0);
    FlowController controller(participant, "Paced");
    EXPECT_EQ(controller.name(), "Paced");
    EXPECT_TRUE(controller.participant() == participant);
    // The defaults are checked value by value and then against a default-constructed property, so
    // the C++ defaults and what the C library reports for a new controller have to agree.
    const FlowControllerProperty initial = controller.property();
    EXPECT_EQ(initial.scheduling_policy(), zuv::pub::FlowControllerSchedulingPolicy::EARLIEST_DEADLINE_FIRST);
    EXPECT_EQ(initial.token_bucket().max_tokens(), -1);
    EXPECT_EQ(initial.token_bucket().tokens_added_per_period(), -1);
    EXPECT_EQ(initial.token_bucket().tokens_leaked_per_period(), 0);
    EXPECT_EQ(initial.token_bucket().period(), dds::core::Duration(1, 0));
    EXPECT_EQ(initial.token_bucket().bytes_per_token(), -1);
    EXPECT_EQ(initial, FlowControllerProperty());

    FlowControllerProperty shaped = initial;
    // The setters work on the bucket inside the property and can be chained. The numbers allow 2
    // tokens of 1024 bytes every 50 ms, which is 40960 bytes per second, with at most 8 tokens or
    // 8192 bytes saved up.
    shaped.token_bucket().max_tokens(8).tokens_added_per_period(2).bytes_per_token(1024).period(
        dds::core::Duration(0, 50000000));
    controller.property(shaped);
    EXPECT_EQ(controller.property(), shaped);
    EXPECT_NO_THROW(controller.trigger_flow());

    // Starts from the property now in force, so the scheduling policy is the only difference and
    // the refusal can only come from it.
    FlowControllerProperty roundRobin = shaped;
    roundRobin.scheduling_policy(zuv::pub::FlowControllerSchedulingPolicy::ROUND_ROBIN);
    EXPECT_THROW(controller.property(roundRobin), dds::core::ImmutablePolicyError)
        << "the scheduling policy is fixed at creation";

    // Close deletes the C controller too. From here on the object answers closed() and accepts
    // another close(), while the other calls below throw.
    controller.close();
    EXPECT_TRUE(controller.closed());
    EXPECT_FALSE(nativeControllerExists(participant, "Paced"));
    EXPECT_EQ(qolvtest::textOf<dds::core::AlreadyClosedError>([&] { controller.property(); }),
              "Already closed error: FlowController already closed");
    EXPECT_THROW(controller.name(), dds::core::AlreadyClosedError);
    EXPECT_THROW(controller.trigger_flow(), dds::core::AlreadyClosedError);
    // Setting a property on a closed controller reports a different error type than reading one.
    // Code that handles closed controllers cannot rely on AlreadyClosedError for both.
    EXPECT_THROW(controller.property(shaped), dds::core::InvalidArgumentError);
    EXPECT_NO_THROW(controller.close());
    participant.close();
}

TEST(FlowController, CreationAndCloseFailuresLeaveWhatWasThere) {
    DomainParticipant participant(0);
    FlowController used(participant, "Shared");
    // A name can be taken once per participant. The failed constructor must not disturb the first
    // holder, which is used and closed normally further down.
    EXPECT_EQ(qolvtest::textOf<dds::core::Error>([&] { FlowController again(participant, "Shared"); }),
              "Failed to create FlowController");

    dds::topic::Topic<dds::core::xtypes::DynamicData> topic(
        participant, "Paced",
        dds::core::xtypes::StructType("Tick",
                                      {dds::core::xtypes::Member("n", zuv::core::xtypes::primitive_type<int32_t>())}));
    dds::pub::Publisher publisher(participant);
    dds::pub::qos::DataWriterQos qos = publisher.default_datawriter_qos();
    // Naming the controller in the publish mode is what ties the writer to it. This is the
    // dependency that makes the close below fail.
    qos << zuv::core::policy::PublishMode::Asynchronous("Shared");
    dds::pub::DataWriter<dds::core::xtypes::DynamicData> writer(publisher, topic, qos);
    // A controller a writer names cannot go.
    EXPECT_THROW(used.close(), dds::core::PreconditionNotMetError);
    // The refused close leaves the object open and usable, so the same call can be repeated once
    // the writer is gone.
    EXPECT_FALSE(used.closed());
    EXPECT_EQ(used.name(), "Shared");
    // The writer has to go first: as long as it names the controller, the C library refuses the
    // deletion.
    writer.close();
    used.close();
    EXPECT_TRUE(used.closed());
    participant.close();
}

TEST(FlowController, OneOfCCodeIsFoundAsOneObjectThatDetachesWhenDroppedAndIsDeletedByClose) {
    DomainParticipant participant(0);
    // Made through the C API, so no C++ object exists for this controller until the first lookup
    // builds one.
    ASSERT_NE(DDS_DomainParticipant_create_flowcontroller(participant->native_participant(), "FromC",
                                                          &DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT),
              nullptr);
    {
        FlowController first = zuv::pub::find_flow_controller(participant, "FromC");
        FlowController second = zuv::pub::find_flow_controller(participant, "FromC");
        ASSERT_FALSE(first.is_nil());
        EXPECT_TRUE(first == second) << "two lookups give one implementation";
        // This mark decides what dropping the last reference does: an object built around a
        // controller of C code lets go of it, one that created its controller deletes it.
        EXPECT_TRUE(first->created_from_native());
    }
    EXPECT_TRUE(nativeControllerExists(participant, "FromC")) << "dropping a found controller keeps it";

    FlowController found = zuv::pub::find_flow_controller(participant, "FromC");
    ASSERT_FALSE(found.is_nil());
    EXPECT_EQ(found.name(), "FromC");
    found.close();
    EXPECT_FALSE(nativeControllerExists(participant, "FromC")) << "an explicit close deletes it";
    participant.close();
}

TEST(FlowController, DroppingTheLastReferenceToAnOwnedControllerDeletesItUnlessRetained) {
    DomainParticipant participant(0);
    { FlowController dropped(participant, "Dropped"); }
    // The block above held the only reference. Its end deletes the C controller without any call
    // to close().
    EXPECT_FALSE(nativeControllerExists(participant, "Dropped"));

    // Observes the implementation without keeping it alive, so it shows whether the retain alone
    // does.
    std::weak_ptr<zuv::pub::FlowControllerImpl> retainedImpl;
    {
        FlowController retained(participant, "Retained");
        // After this the implementation survives the end of the block although no reference to it
        // is left, and its C controller survives with it.
        retained.retain();
        retainedImpl = retained.delegate();
    }
    EXPECT_TRUE(nativeControllerExists(participant, "Retained"));
    FlowController again = zuv::pub::find_flow_controller(participant, "Retained");
    EXPECT_EQ(again.delegate(), retainedImpl.lock()) << "the retained implementation is found again";
    EXPECT_FALSE(again->created_from_native());
    again.close();
    // Two things kept the implementation alive: the retain, ended by close(), and this reference.
    // Both have to go before the weak pointer can expire.
    again = dds::core::null;
    EXPECT_TRUE(retainedImpl.expired()) << "close lets go of the retain";
    participant.close();
}

TEST(FlowController, ClosingTheParticipantClosesItsControllersBuiltInOnesIncluded) {
    DomainParticipant participant(0);
    FlowController owned(participant, "Owned");
    FlowController builtin = zuv::pub::find_flow_controller(participant, FlowController::ON_DEMAND_NAME);
    participant.close();
    EXPECT_TRUE(owned.closed());
    // The same object would have ignored its own close(). Only the end of the participant closes
    // it.
    EXPECT_TRUE(builtin.closed()) << "its C controller went with the participant";
    EXPECT_THROW(builtin.name(), dds::core::AlreadyClosedError);
    // A closed participant is reported as an error, unlike an unknown name in an open one, which
    // gives nil.
    EXPECT_THROW(zuv::pub::find_flow_controller(participant, "Owned"), dds::core::AlreadyClosedError);
}

}  // namespace
