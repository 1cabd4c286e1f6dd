// Publishers: their writers' default QoS, the lookups of publishers C code
// made, and what closing deletes (never the built-in publisher, never
// making one).
#include <gtest/gtest.h>

#include <string>

#include "../cpp_domain/exception_text.h"
#include "dds/dds.hpp"
#include "dds_c/dds_c.h"

namespace {

using dds::domain::DomainParticipant;
using dds::pub::Publisher;

// Compares addresses and never looks into the publisher, so it can be asked about one that may
// already be deleted. It also gives false when the list cannot be read.
bool hasNativePublisher(const DomainParticipant &participant, DDS_Publisher *publisher) {
    DDS_PublisherSeq publishers = DDS_SEQUENCE_INITIALIZER;
    bool found = false;
    if (DDS_DomainParticipant_get_publishers(participant->native_participant(), &publishers) == DDS_RETCODE_OK) {
        for (DDS_Long i = 0; i < DDS_PublisherSeq_get_length(&publishers); ++i) {
            found = found || *DDS_PublisherSeq_get_reference(&publishers, i) == publisher;
        }
    }
    // Releases the sequence's own storage, not the publishers its elements point to.
    DDS_PublisherSeq_finalize(&publishers);
    return found;
}

// A C publisher of the name, as C code or XML would make it.
DDS_Publisher *namedNativePublisher(const DomainParticipant &participant, const char *name) {
    DDS_PublisherQos qos;
    DDS_PublisherQos_initialize(&qos);
    DDS_DomainParticipant_get_default_publisher_qos(participant->native_participant(), &qos);
    // The QoS owns its name string. The old one is freed and a duplicate put in its place, because
    // finalizing frees whatever is there and must not be given the caller's text.
    DDS_String_free(qos.publisher_name.name);
    qos.publisher_name.name = DDS_String_dup(name);
    DDS_Publisher *publisher =
        DDS_DomainParticipant_create_publisher(participant->native_participant(), &qos, nullptr, 0);
    DDS_PublisherQos_finalize(&qos);
    return publisher;
}

TEST(Publisher, ANewPublisherGivesTheDefaultWriterQosAndKeepsTheOneSet) {
    DomainParticipant participant(0);
    Publisher publisher(participant);
    EXPECT_TRUE(publisher->enabled());
    EXPECT_TRUE(publisher.participant() == participant);
    // Nobody has set defaults on this publisher, so it must give the same QoS as a newly
    // constructed one.
    EXPECT_EQ(publisher.default_datawriter_qos(), dds::pub::qos::DataWriterQos());

    dds::pub::qos::DataWriterQos changed = publisher.default_datawriter_qos();
    // Differs from the reliability a writer has by default, so the check for inequality below is a
    // real one.
    changed << dds::core::policy::Reliability::BestEffort();
    publisher.default_datawriter_qos(changed);
    EXPECT_EQ(publisher.default_datawriter_qos(), changed);
    EXPECT_NE(publisher.default_datawriter_qos(), dds::pub::qos::DataWriterQos());

    // Fetched before the close, as the address is needed afterwards to show that the C publisher
    // has left the participant's list.
    DDS_Publisher *native = publisher->native_publisher();
    publisher.close();
    EXPECT_FALSE(hasNativePublisher(participant, native));
    EXPECT_THROW(publisher.qos(), dds::core::AlreadyClosedError);
    // Unlike qos(), this does not throw after the close but gives a null reference.
    EXPECT_TRUE(publisher.participant() == dds::core::null);
    participant.close();
}

TEST(Publisher, AFoundPublisherDetachesWhenDroppedAndIsDeletedByClose) {
    DomainParticipant participant(0);
    DDS_Publisher *native = namedNativePublisher(participant, "Sender");
    ASSERT_NE(native, nullptr);
    // A name that nobody uses gives null, not an exception.
    EXPECT_TRUE(zuv::pub::find_publisher(participant, "nobody") == dds::core::null);
    {
        Publisher found = zuv::pub::find_publisher(participant, "Sender");
        ASSERT_FALSE(found == dds::core::null);
        EXPECT_EQ(found->native_publisher(), native);
        // While found is alive, a second lookup must give the same object instead of another one
        // for the same C publisher.
        EXPECT_TRUE(zuv::pub::find_publisher(participant, "Sender") == found);
    }
    // The block has dropped its reference, which removes the C++ object and leaves the C publisher
    // in place.
    EXPECT_TRUE(hasNativePublisher(participant, native));

    Publisher again = zuv::pub::find_publisher(participant, "Sender");
    // Closing explicitly goes further than dropping and deletes the C publisher, although C code
    // made it.
    again.close();
    EXPECT_FALSE(hasNativePublisher(participant, native));

    Publisher implicit = zuv::pub::implicit_publisher(participant);
    ASSERT_FALSE(implicit == dds::core::null);
    // Asking twice must give one and the same publisher, not a new one on each call.
    EXPECT_TRUE(zuv::pub::implicit_publisher(participant) == implicit);
    participant.close();
    EXPECT_THROW(implicit.qos(), dds::core::AlreadyClosedError) << "the participant closes its publishers";
}

TEST(Publisher, ClosingNeverDeletesNorMakesTheBuiltInPublisher) {
    // A participant not enabled yet has no built-in publisher.
    const dds::domain::qos::DomainParticipantFactoryQos original = DomainParticipant::participant_factory_qos();
    dds::domain::qos::DomainParticipantFactoryQos manual = original;
    // With this setting off, the factory creates participants that stay disabled until enable() is
    // called.
    manual << dds::core::policy::EntityFactory(false);
    DomainParticipant::participant_factory_qos(manual);
    DomainParticipant participant(0);
    // The factory's QoS is shared by the whole process. It is put back as soon as the participant
    // exists, so that later tests get enabled participants again.
    DomainParticipant::participant_factory_qos(original);
    DDS_DomainParticipant *native = participant->native_participant();
    // With false as the last argument the call just looks and makes nothing, so it can be used
    // here without disturbing what is being tested.
    ASSERT_EQ(DDS_DomainParticipant_get_builtin_publisherI(native, nullptr, nullptr, DDS_BOOLEAN_FALSE), nullptr);

    DDS_Publisher *plain = namedNativePublisher(participant, "Plain");
    ASSERT_NE(plain, nullptr);
    // Closing has to tell this publisher from the built-in one, and must do so without bringing
    // the built-in one into being.
    zuv::pub::find_publisher(participant, "Plain").close();
    EXPECT_FALSE(hasNativePublisher(participant, plain));
    EXPECT_EQ(DDS_DomainParticipant_get_builtin_publisherI(native, nullptr, nullptr, DDS_BOOLEAN_FALSE), nullptr)
        << "closing a publisher made no built-in publisher";
    // From here on the built-in publisher can exist, which the second half of the test needs.
    participant.enable();

    DDS_Publisher *builtin = DDS_DomainParticipant_get_builtin_publisher(native);
    ASSERT_NE(builtin, nullptr);
    Publisher builtinObject(zuv::pub::publisher_from_native(builtin, true));
    builtinObject.close();
    // The C++ object counts as closed although the C publisher behind it is kept.
    EXPECT_TRUE(builtinObject->closed());
    EXPECT_EQ(DDS_DomainParticipant_get_builtin_publisherI(native, nullptr, nullptr, DDS_BOOLEAN_FALSE), builtin)
        << "the built-in publisher stays";
    participant.close();
}

}  // namespace
