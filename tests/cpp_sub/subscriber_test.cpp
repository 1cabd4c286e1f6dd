// Subscribers: their QoS and default reader QoS, the built-in, implicit
// and named lookups, and what closing one does to its readers, to C
// subscribers it did not create and to the built-in subscriber.
#include <gtest/gtest.h>

#include <string>

#include "../cpp_domain/exception_text.h"
#include "dds/dds.hpp"
#include "dds_c/dds_c.h"
#include "dds_c/dds_c_cxx_support.h"

namespace {

using dds::domain::DomainParticipant;
using dds::sub::Subscriber;
using namespace dds::core::xtypes;

// Checks how C++ subscriber objects relate to the C subscribers beneath them: what the lookups
// return, and what closing or dropping an object does on each side. The helpers ask the C API
// directly, so their answers do not depend on the C++ objects being tested. Most tests pair a C++
// action with such a query, and each ends by closing the participant, which also closes the
// subscribers still open.
DDS_Subscriber *existingBuiltinSubscriber(const DomainParticipant &participant) {
    // Only looks and does not create, which the close tests rely on: a null result means that the
    // participant has no built-in subscriber yet.
    return DDS_DomainParticipant_get_builtin_subscriberI(participant->native_participant(), nullptr, nullptr,
                                                         DDS_BOOLEAN_FALSE, 62);
}

StructType pointType() {
    return StructType("Point", {Member("x", zuv::core::xtypes::primitive_type<int32_t>()).key(true)});
}

TEST(SubscriberLookups, BuiltinIsOneObjectImplicitIsNeverNullAndUnknownNamesAreNull) {
    DomainParticipant participant(0);
    const Subscriber first = dds::sub::builtin_subscriber(participant);
    const Subscriber second = dds::sub::builtin_subscriber(participant);
    ASSERT_FALSE(first.is_nil());
    // Comparing delegates shows that the second lookup returned the object made by the first, not
    // a second wrapper around the same C subscriber.
    EXPECT_TRUE(first.delegate() == second.delegate());
    EXPECT_TRUE(first->created_from_native());
    // Unlike the lookup by name below, this one has no null result to handle, even in a
    // participant where no subscriber was made before.
    EXPECT_FALSE(zuv::sub::implicit_subscriber(participant).is_nil());
    EXPECT_TRUE(zuv::sub::find_subscriber(participant, "no such subscriber").is_nil());
    participant.close();
}

TEST(SubscriberQos, DefaultReaderQosIsKeptAndClosedSubscribersRefuseEveryOperation) {
    DomainParticipant participant(0);
    Subscriber subscriber(participant);
    dds::sub::qos::DataReaderQos qos = subscriber.default_datareader_qos();
    qos << dds::core::policy::History::KeepLast(7);
    // The getter returned a copy, so the depth of 7 takes effect only through this call; the next
    // line reads it back from the subscriber.
    subscriber.default_datareader_qos(qos);
    EXPECT_EQ(subscriber.default_datareader_qos().policy<dds::core::policy::History>().depth(), 7);
    EXPECT_NO_THROW(subscriber.notify_datareaders());
    // Setting the QoS just read is accepted on a live subscriber, because nothing in it differs.
    EXPECT_NO_THROW(subscriber.qos(subscriber.qos()));

    subscriber.close();
    // Compares the whole message, so a change in its wording fails here, while the checks below
    // look only at the exception type.
    EXPECT_EQ(qolvtest::textOf<dds::core::AlreadyClosedError>([&] { subscriber.qos(); }),
              "Already closed error: already closed");
    EXPECT_THROW(subscriber.default_datareader_qos(), dds::core::AlreadyClosedError);
    EXPECT_THROW(subscriber.notify_datareaders(), dds::core::AlreadyClosedError);
    // An exception to the refusals around it: the call returns without throwing after close.
    EXPECT_NO_THROW(subscriber.participant()) << "still answered, now null";
    // Closing twice is harmless, so callers need not check closed() first.
    EXPECT_NO_THROW(subscriber.close());
    participant.close();
}

// Counts the subscribers that the C participant lists, whether or not a C++ object exists for
// them.
int32_t subscriberCount(const DomainParticipant &participant) {
    DDS_SubscriberSeq subscribers = DDS_SEQUENCE_INITIALIZER;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in a
    // function that returns int32_t.
    EXPECT_EQ(DDS_DomainParticipant_get_subscribers(participant->native_participant(), &subscribers), DDS_RETCODE_OK);
    const int32_t count = DDS_SubscriberSeq_get_length(&subscribers);
    // The sequence owns its buffer, so it is released here, after the length has been read.
    DDS_SubscriberSeq_finalize(&subscribers);
    return count;
}

// Makes a subscriber through the C API alone, so that no C++ object exists until a lookup creates
// one. Returns null if the creation fails, which the caller checks.
DDS_Subscriber *namedNativeSubscriber(const DomainParticipant &participant, const char *name) {
    DDS_SubscriberQos qos;
    DDS_SubscriberQos_initialize(&qos);
    DDS_DomainParticipant_get_default_subscriber_qos(participant->native_participant(), &qos);
    // The QoS struct owns its name string. The old one is freed before it is replaced, and the new
    // one is duplicated with the C allocator because finalize frees it; a plain pointer to name
    // would be freed wrongly.
    DDS_String_free(qos.subscriber_name.name);
    qos.subscriber_name.name = DDS_String_dup(name);
    DDS_Subscriber *subscriber =
        DDS_DomainParticipant_create_subscriber(participant->native_participant(), &qos, nullptr, 0);
    DDS_SubscriberQos_finalize(&qos);
    return subscriber;
}

TEST(SubscriberClose, ClosesItsCppReadersAndDeletesItsCReadersWithoutMakingTheBuiltinSubscriber) {
    DomainParticipant participant(0);
    dds::topic::Topic<DynamicData> topic(participant, "Points", pointType());
    Subscriber subscriber(participant);
    dds::sub::DataReader<DynamicData> reader(subscriber, topic);
    DDS_DataReader *cReader = DDS_Subscriber_create_datareader(subscriber->native_subscriber(),
                                                               DDS_Topic_as_topicdescription(topic->native_topic()),
                                                               &DDS_DATAREADER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(cReader, nullptr);
    // Establishes the starting point: without it, the null check after close could not show that
    // close left the built-in subscriber uncreated.
    ASSERT_EQ(existingBuiltinSubscriber(participant), nullptr);

    subscriber.close();
    EXPECT_TRUE(reader->closed());
    EXPECT_EQ(existingBuiltinSubscriber(participant), nullptr) << "closing never creates the built-in subscriber";
    // The C API refuses to delete a subscriber that still has readers, so a count of 0 also shows
    // that the C reader was deleted.
    EXPECT_EQ(subscriberCount(participant), 0);
    participant.close();
}

TEST(SubscriberClose, AFoundSubscriberDetachesWhenDroppedAndIsDeletedByClose) {
    DomainParticipant participant(0);
    DDS_Subscriber *native = namedNativeSubscriber(participant, "Listener");
    ASSERT_NE(native, nullptr);
    {
        // The inner scope sets the lifetime: at its end the last reference to this C++ object
        // goes, without a call to close.
        Subscriber found = zuv::sub::find_subscriber(participant, "Listener");
        ASSERT_FALSE(found.is_nil());
        EXPECT_EQ(found->native_subscriber(), native);
        EXPECT_TRUE(found->created_from_native());
        // While found is alive, a second lookup returns the same object; both references are gone
        // before the count below.
        EXPECT_TRUE(zuv::sub::find_subscriber(participant, "Listener") == found);
    }
    EXPECT_EQ(subscriberCount(participant), 1) << "dropping it left the C subscriber";
    Subscriber again = zuv::sub::find_subscriber(participant, "Listener");
    // An explicit close differs from dropping the object: it deletes the C subscriber even though
    // C code created it, so native dangles from here on.
    again.close();
    EXPECT_EQ(subscriberCount(participant), 0) << "an explicit close deleted it";

    Subscriber implicit = zuv::sub::implicit_subscriber(participant);
    EXPECT_TRUE(zuv::sub::implicit_subscriber(participant) == implicit);
    participant.close();
    EXPECT_THROW(implicit.qos(), dds::core::AlreadyClosedError) << "the participant closes its subscribers";
}

TEST(SubscriberClose, TheBuiltinSubscribersObjectClosesButItsCSubscriberStays) {
    DomainParticipant participant(0);
    Subscriber builtin = dds::sub::builtin_subscriber(participant);
    DDS_Subscriber *native = builtin->native_subscriber();
    builtin.close();
    EXPECT_TRUE(builtin->closed());
    // The same pointer as before the close, so the C subscriber was kept and not deleted and made
    // again.
    EXPECT_EQ(existingBuiltinSubscriber(participant), native);
    Subscriber reopened = dds::sub::builtin_subscriber(participant);
    EXPECT_FALSE(reopened->closed());
    // The closed object is not revived: the lookup makes a new one over the same C subscriber, and
    // builtin stays closed.
    EXPECT_FALSE(reopened.delegate() == builtin.delegate());
    participant.close();
}

TEST(SubscriberClose, TheParticipantsCloseClosesItsSubscribersAndTheirReaders) {
    DomainParticipant participant(0);
    dds::topic::Topic<DynamicData> topic(participant, "Points", pointType());
    Subscriber subscriber(participant);
    dds::sub::DataReader<DynamicData> reader(subscriber, topic);
    Subscriber builtin = dds::sub::builtin_subscriber(participant);
    // Nothing was closed by hand, so the three checks below show the close passing down from
    // participant to subscriber to reader, and to the built-in subscriber's object as well.
    participant.close();
    EXPECT_TRUE(subscriber->closed());
    EXPECT_TRUE(reader->closed());
    EXPECT_TRUE(builtin->closed());
}

}  // namespace
