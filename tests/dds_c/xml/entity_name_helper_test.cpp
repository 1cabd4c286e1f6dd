// Entity names and role names written into the QoS of each entity kind,
// and the "entity_name" property.
#include <gtest/gtest.h>

#include <string>

#include "dds_c/dds_c.h"
#include "test_support.h"
#include "xml/entity_name_helper.h"

namespace {

// Turns null into visible text, since a std::string cannot be built from a null pointer. An unset
// name then shows up as a failed comparison.
std::string textOf(const char *text) { return text != nullptr ? text : "(null)"; }

// One entity kind's four helpers over its QoS record.
template <class Qos>
struct KindHelpers {
    // Initialize and finalize frame the use of the record; the setters and getters in between work
    // on a record that has been initialized.
    DDS_ReturnCode_t (*initialize)(Qos *);
    DDS_ReturnCode_t (*finalize)(Qos *);
    DDS_ReturnCode_t (*setName)(Qos *, const char *);
    DDS_ReturnCode_t (*setRoleName)(Qos *, const char *);
    const char *(*getName)(const Qos *);
    const char *(*getRoleName)(const Qos *);
    // A pointer to member, because the name policy is a differently named field in each QoS type.
    // It lets the shared check read the field without going through the getters.
    DDS_EntityNameQosPolicy Qos::*policy;
};

// Runs one kind through the same steps: no name at first, a second name replacing the first, and a
// role name that leaves the name alone.
template <class Qos>
void expectNamesKeptApart(const KindHelpers<Qos> &k) {
    Qos qos;
    k.initialize(&qos);
    EXPECT_EQ(k.getName(&qos), nullptr);
    EXPECT_EQ(k.setName(&qos, "first"), DDS_RETCODE_OK);
    EXPECT_EQ(k.setName(&qos, "second"), DDS_RETCODE_OK);
    EXPECT_EQ(k.setRoleName(&qos, "role"), DDS_RETCODE_OK);
    EXPECT_EQ(textOf(k.getName(&qos)), "second");
    EXPECT_EQ(textOf(k.getRoleName(&qos)), "role");
    // Reading the policy directly shows that the values are in the expected field. Getters and
    // setters that agreed on a wrong field would pass the two checks above.
    EXPECT_EQ(textOf((qos.*k.policy).name), "second");
    EXPECT_EQ(textOf((qos.*k.policy).role_name), "role");
    k.finalize(&qos);
}

TEST(EntityNameHelperTest, EachKindKeepsTheLastNameAndItsRoleNameApart) {
    // Declared before the first kind, so it covers the records of all five, including the name
    // that is set twice.
    qolvtest::HeapCheck heap;
    // The QoS type has to be spelled out, because a template argument cannot be deduced from a
    // braced list.
    expectNamesKeptApart<DDS_DataWriterQos>(
        {DDS_DataWriterQos_initialize, DDS_DataWriterQos_finalize, DDS_EntityNameHelper_setDataWriterEntityName,
         DDS_EntityNameHelper_setDataWriterEntityRoleName, DDS_EntityNameHelper_getDataWriterEntityName,
         DDS_EntityNameHelper_getDataWriterEntityRoleName, &DDS_DataWriterQos::publication_name});
    expectNamesKeptApart<DDS_DataReaderQos>(
        {DDS_DataReaderQos_initialize, DDS_DataReaderQos_finalize, DDS_EntityNameHelper_setDataReaderEntityName,
         DDS_EntityNameHelper_setDataReaderEntityRoleName, DDS_EntityNameHelper_getDataReaderEntityName,
         DDS_EntityNameHelper_getDataReaderEntityRoleName, &DDS_DataReaderQos::subscription_name});
    expectNamesKeptApart<DDS_PublisherQos>(
        {DDS_PublisherQos_initialize, DDS_PublisherQos_finalize, DDS_EntityNameHelper_setPublisherEntityName,
         DDS_EntityNameHelper_setPublisherEntityRoleName, DDS_EntityNameHelper_getPublisherEntityName,
         DDS_EntityNameHelper_getPublisherEntityRoleName, &DDS_PublisherQos::publisher_name});
    expectNamesKeptApart<DDS_SubscriberQos>(
        {DDS_SubscriberQos_initialize, DDS_SubscriberQos_finalize, DDS_EntityNameHelper_setSubscriberEntityName,
         DDS_EntityNameHelper_setSubscriberEntityRoleName, DDS_EntityNameHelper_getSubscriberEntityName,
         DDS_EntityNameHelper_getSubscriberEntityRoleName, &DDS_SubscriberQos::subscriber_name});
    expectNamesKeptApart<DDS_DomainParticipantQos>(
        {DDS_DomainParticipantQos_initialize, DDS_DomainParticipantQos_finalize,
         DDS_EntityNameHelper_setParticipantEntityName, DDS_EntityNameHelper_setParticipantEntityRoleName,
         DDS_EntityNameHelper_getParticipantEntityName, DDS_EntityNameHelper_getParticipantEntityRoleName,
         &DDS_DomainParticipantQos::participant_name});
}

TEST(EntityNameHelperTest, ThePropertyIsAddedPropagatedThenChangedInPlace) {
    DDS_PropertyQosPolicy policy = DDS_PropertyQosPolicy_INITIALIZER;
    {
        // The inner block limits the capture to the lookup in the empty policy, which returns null
        // and logs a message.
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_EntityNameHelper_getEntityNameInPropertyI(&policy), nullptr);
        EXPECT_TRUE(log.contains("Entity name PropertyQosPolicy"));
    }
    ASSERT_EQ(DDS_EntityNameHelper_setEntityNameInPropertyI(&policy, "one"), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_PropertyQosPolicyHelper_get_number_of_properties(&policy), 1);
    // The entry is found under the literal key "entity_name", which ties the test to the
    // property's actual name. The pointer is used only before the second set.
    const DDS_Property_t *entry = DDS_PropertyQosPolicyHelper_lookup_property(&policy, "entity_name");
    ASSERT_NE(entry, nullptr);
    // The property is marked to be propagated although the caller passes nothing but a name.
    EXPECT_TRUE(entry->propagate);
    ASSERT_EQ(DDS_EntityNameHelper_setEntityNameInPropertyI(&policy, "two"), DDS_RETCODE_OK);
    // The count is still 1, so the second call changed the value of the existing property and did
    // not add another with the same key.
    EXPECT_EQ(DDS_PropertyQosPolicyHelper_get_number_of_properties(&policy), 1);
    EXPECT_EQ(textOf(DDS_EntityNameHelper_getEntityNameInPropertyI(&policy)), "two");
    DDS_PropertyQosPolicy_finalize(&policy);
}

}  // namespace
