// Domain participants through the C++ interface: default QoS, creation and
// closing, participants made by C code and found here, the listener
// setters, the factory's finalization and a deletion the C factory refuses.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "dds/dds.hpp"
#include "dds_c/dds_c.h"
#include "exception_text.h"

namespace {

using dds::domain::DomainParticipant;

// Takes DomainParticipant through creation, lookup, listeners and closing, and checks the C++ view
// against what the C factory reports. The factory is one object for the whole process: its QoS and
// its entity hooks outlast a test, so tests that change them keep the original and put it back.
// The instance is fetched anew on each call here rather than stored, because one test finalizes
// the factory and a stored pointer would then dangle.
DDS_DomainParticipantFactory *factory() { return DDS_DomainParticipantFactory_get_instance(); }

using qolvtest::endsWith;
using qolvtest::textOf;

TEST(ParticipantQos, ChildDefaultsAreTheDefaultValuesAndTheFactoryDefaultIsShared) {
    DomainParticipant participant(0);
    EXPECT_TRUE(participant.default_publisher_qos() == dds::pub::qos::PublisherQos());
    EXPECT_TRUE(participant.default_subscriber_qos() == dds::sub::qos::SubscriberQos());
    EXPECT_TRUE(participant.default_topic_qos() == dds::topic::qos::TopicQos());
    EXPECT_TRUE(participant.default_datawriter_qos() == dds::pub::qos::DataWriterQos());
    EXPECT_TRUE(participant.default_datareader_qos() == dds::sub::qos::DataReaderQos());
    participant.close();

    // The default participant QoS belongs to the factory, not to a participant, so it is saved
    // here and restored below for the tests that follow.
    const dds::domain::qos::DomainParticipantQos original = DomainParticipant::default_participant_qos();
    dds::domain::qos::DomainParticipantQos changed = original;
    const uint8_t octets[] = {1, 2, 3};
    changed << dds::core::policy::UserData(octets, octets + 3);
    DomainParticipant::default_participant_qos(changed);
    // A default-built QoS takes the factory default of that moment. It must be built before the
    // next line restores the original; it then holds {1, 2, 3} although nothing set them on it.
    const dds::domain::qos::DomainParticipantQos read;
    DomainParticipant::default_participant_qos(original);
    EXPECT_EQ(read.policy<dds::core::policy::UserData>().value(), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(ParticipantLifecycle, EnabledOnCreationAndClosingDeletesTheCParticipantWithWhatItHolds) {
    // Counted relative to the start, so that participants already in the factory do not matter.
    const DDS_Long before = DDS_DomainParticipantFactory_get_participant_count(factory());
    DomainParticipant participant(0);
    EXPECT_TRUE(participant->enabled());
    EXPECT_EQ(participant.domain_id(), 0);
    // This publisher is made through the C interface, with no C++ object for it. DDS refuses to
    // delete a participant that still contains entities, so close() has to remove the publisher
    // first.
    ASSERT_NE(DDS_DomainParticipant_create_publisher(participant->native_participant(), &DDS_PUBLISHER_QOS_DEFAULT,
                                                     nullptr, DDS_STATUS_MASK_NONE),
              nullptr);
    EXPECT_EQ(DDS_DomainParticipantFactory_get_participant_count(factory()), before + 1);

    participant.close();
    EXPECT_EQ(DDS_DomainParticipantFactory_get_participant_count(factory()), before);
    // A second close does nothing, while the other operations below throw once the participant is
    // closed.
    EXPECT_NO_THROW(participant.close());
    EXPECT_EQ(textOf<dds::core::AlreadyClosedError>([&] { (void)participant.qos(); }),
              "Already closed error: already closed");
    EXPECT_THROW((void)participant.domain_id(), dds::core::AlreadyClosedError);
    EXPECT_THROW((void)participant.default_topic_qos(), dds::core::AlreadyClosedError);
}

TEST(ParticipantFactory, WithoutAutoEnableANewParticipantWaitsForEnable) {
    const dds::domain::qos::DomainParticipantFactoryQos original = DomainParticipant::participant_factory_qos();
    dds::domain::qos::DomainParticipantFactoryQos manual = original;
    manual << dds::core::policy::EntityFactory(false);
    DomainParticipant::participant_factory_qos(manual);
    EXPECT_FALSE(DomainParticipant::participant_factory_qos()
                     .policy<dds::core::policy::EntityFactory>()
                     .autoenable_created_entities());
    DomainParticipant participant(0);
    // The setting counts when the participant is created, so it can be restored at once; the
    // participant stays disabled until enable() is called.
    DomainParticipant::participant_factory_qos(original);
    EXPECT_FALSE(participant->enabled());
    participant.enable();
    EXPECT_TRUE(participant->enabled());
    participant.close();
}

// A C participant of the domain with a name, as C code makes one.
DDS_DomainParticipant *newNamedCParticipant(DDS_DomainId_t domain, const char *name) {
    DDS_DomainParticipantQos qos;
    DDS_DomainParticipantQos_initialize(&qos);
    DDS_DomainParticipantFactory_get_default_participant_qos(factory(), &qos);
    // The QoS owns its name string and finalize frees it. The old name is therefore freed first,
    // and the new one is a DDS_String_dup copy, not the caller's pointer.
    DDS_String_free(qos.participant_name.name);
    qos.participant_name.name = DDS_String_dup(name);
    DDS_DomainParticipant *participant =
        DDS_DomainParticipantFactory_create_participant(factory(), domain, &qos, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DomainParticipantQos_finalize(&qos);
    return participant;
}

TEST(ParticipantLookup, AParticipantMadeByCIsFoundAndOnlyDetachedWhenClosed) {
    DDS_DomainParticipant *native = newNamedCParticipant(7, "found-by-name");
    ASSERT_NE(native, nullptr);
    // A failed lookup gives a null reference, not an exception.
    EXPECT_TRUE(zuv::domain::find_participant_by_name("no-such-participant") == dds::core::null);

    DomainParticipant byName = zuv::domain::find_participant_by_name("found-by-name");
    ASSERT_FALSE(byName.is_nil());
    EXPECT_EQ(byName->native_participant(), native);
    // The C++ object was built around an existing C participant. This is the case in which close()
    // only detaches and leaves the C participant alone.
    EXPECT_TRUE(byName->created_from_native());
    // As long as the first C++ object is open, another lookup gives the same one, not a second
    // wrapper for the same participant.
    EXPECT_TRUE(dds::domain::find(7) == byName);
    byName.close();
    EXPECT_EQ(DDS_DomainParticipantFactory_lookup_participant_by_name(factory(), "found-by-name"), native);

    DomainParticipant again = dds::domain::find(7);
    ASSERT_FALSE(again.is_nil());
    // byName is closed, so the lookup had to build a new C++ object around the same C participant.
    EXPECT_FALSE(again == byName);
    EXPECT_EQ(again.domain_id(), 7);
    again.close();
    // The participant is deleted through C, where it was made; the two closes before did not do
    // it.
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory(), native), DDS_RETCODE_OK);
    EXPECT_TRUE(dds::domain::find(7) == dds::core::null);
}

// Adds nothing to the no-op base: the tests need only an object whose address they can compare.
class CountingListener : public dds::domain::NoOpDomainParticipantListener {};

TEST(ParticipantListener, ThePointerSetterIsRefusedAfterTheSharedOne) {
    DomainParticipant participant(0);
    auto shared = std::make_shared<CountingListener>();
    participant.set_listener(shared, dds::core::status::StatusMask::all());
    EXPECT_EQ(participant.get_listener(), shared);
    // Both getters report the one listener, whichever setter installed it.
    EXPECT_EQ(participant.listener(), shared.get());

    CountingListener plain;
    const std::string text = textOf<dds::core::IllegalOperationError>(
        [&] { participant.listener(&plain, dds::core::status::StatusMask::all()); });
    EXPECT_NE(text.find("listener(Listener*) can't be used since set_listener(shared_ptr<Listener>) has already "
                        "been called"),
              std::string::npos)
        << text;

    // Clearing the shared listener lifts the refusal, and the pointer setter works again.
    participant.set_listener(nullptr);
    participant.listener(&plain, dds::core::status::StatusMask::all());
    EXPECT_EQ(participant.listener(), &plain);
    EXPECT_EQ(participant->retain_count(), 1) << "the plain listener keeps the participant alive";
    // Clearing the plain listener gives back the count it held. The participant only points to
    // plain, a local of this test, so it must be cleared before plain goes out of scope.
    participant.listener(nullptr, dds::core::status::StatusMask::none());
    EXPECT_EQ(participant->retain_count(), 0);
    participant.close();
}

// Records the identity notices it is given; throws when asked to.
class IdentityListener : public dds::domain::NoOpDomainParticipantListener {
public:
    void on_invalid_local_identity_advance_notice(
        DomainParticipant &participant,
        const zuv::core::status::InvalidLocalIdentityAdvanceNoticeStatus &status) override {
        // Keeping the participant takes a reference to it, which the test drops by assigning null
        // before it closes.
        notified = participant;
        expiration = status.expiration_time();
        // Thrown last, so both fields are recorded even when the listener fails.
        if (fail) throw std::runtime_error("listener failed");
    }
    DomainParticipant notified = dds::core::null;
    dds::core::Time expiration;
    bool fail = false;
};

TEST(ParticipantListener, TheIdentityNoticeReachesTheListenerWithItsParticipantAndNoExceptionGoesBack) {
    DomainParticipant participant(0);
    IdentityListener listener;
    participant.listener(&listener, dds::core::status::StatusMask::all());
    DDS_InvalidLocalIdentityAdvanceNoticeStatus status;
    ASSERT_EQ(DDS_InvalidLocalIdentityAdvanceNoticeStatus_initialize(&status), DDS_RETCODE_OK);
    status.expiration_time.sec = 1800;
    // The forwarder is the C callback that leads to the C++ listener. Calling it by hand with a
    // filled status means that no identity has to expire for the test.
    const auto forward =
        zuv::domain::detail::DomainParticipantListenerForwarder::invalid_local_identity_status_advance_notice_forward;
    const DDS_DomainParticipantListener installed =
        DDS_DomainParticipant_get_listener(participant->native_participant());
    ASSERT_EQ(installed.on_invalid_local_identity_status_advance_notice, forward);
    // Called as the C side would, with the listener data installed on the participant; 1800
    // seconds and no nanoseconds must arrive as Time(1800, 0).
    forward(installed.as_topiclistener.listener_data, participant->native_participant(), &status);
    EXPECT_TRUE(listener.notified == participant);
    EXPECT_EQ(listener.expiration, dds::core::Time(1800, 0));

    listener.fail = true;
    // The forwarder is called from C, which cannot pass a C++ exception on, so it has to stop the
    // listener's exception itself.
    EXPECT_NO_THROW(forward(&listener, participant->native_participant(), &status));
    EXPECT_EQ(DDS_InvalidLocalIdentityAdvanceNoticeStatus_finalize(&status), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_InvalidLocalIdentityAdvanceNoticeStatus_copy(nullptr, &status), DDS_RETCODE_BAD_PARAMETER);
    listener.notified = dds::core::null;
    participant.listener(nullptr, dds::core::status::StatusMask::none());
    participant.close();
}

TEST(ParticipantFactory, FinalizationWaitsForTheLastParticipant) {
    DomainParticipant participant(0);
    // One open participant is enough to block finalization. The message must end with the name of
    // the failed action.
    const std::string refused =
        textOf<dds::core::PreconditionNotMetError>([] { DomainParticipant::finalize_participant_factory(); });
    EXPECT_TRUE(endsWith(refused, "finalize factory")) << refused;
    participant.close();
    EXPECT_NO_THROW(DomainParticipant::finalize_participant_factory());
    // A new factory serves the next participant.
    DomainParticipant next(0);
    EXPECT_TRUE(next->enabled());
    next.close();
}

// Refuses the next participant deletion.
void *refuseDeletion(DDS_DomainParticipant *, DDS_ReturnCode_t *result, void *) {
    *result = DDS_RETCODE_ERROR;
    return nullptr;
}

TEST(ParticipantLifecycle, ARefusedDeletionLeavesTheParticipantOpenAndFindable) {
    DomainParticipant participant(0);
    DDS_DomainParticipant *native = participant->native_participant();
    // Copied by value, so that the hooks can be put back after the test has replaced them.
    DDS_DomainParticipantFactoryEntityListener hooks = *DDS_DomainParticipantFactory_get_entity_listener(factory());
    DDS_DomainParticipantFactoryEntityListener refusing = hooks;
    // Only the hook that runs before a deletion is replaced; the others stay as they were. The
    // cast is needed because the field has a general function type.
    refusing.on_before_participant_delete =
        reinterpret_cast<DDS_DomainParticipantFactoryEntityListener_HookFunction>(refuseDeletion);
    ASSERT_EQ(DDS_DomainParticipantFactory_set_entity_listener(factory(), &refusing), DDS_RETCODE_OK);
    EXPECT_THROW(participant.close(), dds::core::Error);
    // The hooks must be back before the second close below, which would otherwise be refused as
    // well, as would deletions in later tests.
    ASSERT_EQ(DDS_DomainParticipantFactory_set_entity_listener(factory(), &hooks), DDS_RETCODE_OK);

    EXPECT_FALSE(participant->closed());
    // Looks up the C++ object from the C participant. The failed close must not have cut that
    // link, or this would not give the same participant.
    DomainParticipant found =
        zuv::core::detail::get_from_native_entity<DomainParticipant, zuv::domain::DomainParticipantImpl>(native);
    EXPECT_TRUE(found == participant);
    participant.close();
    EXPECT_TRUE(participant->closed());
}

}  // namespace
