// The core participant: unique GUID prefixes, its user object, entity
// tables, built-in channels and the facade's entry ports; its service.
#include <gtest/gtest.h>

#include <cstdint>

#include "qolvcore/netio.h"
#include "qolvcore/pres_participant.h"

namespace {

// Each test creates a core participant under a host id of its own, drives one area of it through
// the C functions, and deletes it again. Creation normally goes through this helper, which fills
// in a property and a GUID prefix; the test of the enable stages builds its participant directly
// because it needs autoenable set. A prefix stays taken while its participant lives, so a host id
// can be used again only after deletion. Entities, groups and the service are taken away before
// their participant is deleted.
PRESParticipant *newParticipant(uint32_t host, int32_t userObjectSize = 0, int32_t alignment = 0,
                                ZUVNetioConfigurator *netio = nullptr, int *reasonOut = nullptr) {
    PRESParticipantProperty property{};
    property.participantUserObjectSize = userObjectSize;
    property.participantUserObjectAlignment = alignment;
    const PRESGuid prefix{host, 0xA, 0xB, 0};
    int reason = ZUV_RESULT_OK;
    PRESParticipant *p =
        PRESParticipant_new(&reason, &prefix, 0, netio, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, &property, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The reason is copied out on success as well as on failure, so a caller can ask why it got
    // null.
    if (reasonOut != nullptr) *reasonOut = reason;
    return p;
}

// Result and reason are dropped, which suits cleanup. A test that checks deletion itself calls
// PRESParticipant_delete directly.
void deleteParticipant(PRESParticipant *p) {
    int reason = ZUV_RESULT_OK;
    (void)PRESParticipant_delete(p, &reason, nullptr);
}

TEST(CoreParticipant, GuidPrefixOfALiveParticipantIsRefused) {
    PRESParticipant *a = newParticipant(0x4001);
    ASSERT_NE(a, nullptr);
    int reason = ZUV_RESULT_OK;
    // Same host id and same fixed words 0xA and 0xB, so the whole prefix matches that of the
    // living participant.
    EXPECT_EQ(newParticipant(0x4001, 0, 0, nullptr, &reason), nullptr);
    EXPECT_EQ(reason, ZUV_RESULT_PRECONDITION_NOT_MET);
    deleteParticipant(a);
    PRESParticipant *again = newParticipant(0x4001);
    EXPECT_NE(again, nullptr) << "the prefix is free once its participant is deleted";
    PRESGuid guid{};
    PRESParticipant_getGuid(again, &guid);
    EXPECT_EQ(guid.hostId, 0x4001u);
    // The prefix was passed with object id 0; the participant fills in its own.
    EXPECT_EQ(guid.objectId, PRES_OBJECT_ID_PARTICIPANT);
    PRESInstanceHandle handle{};
    PRESParticipant_getInstanceHandle(again, &handle);
    // The key hash is the GUID with the most significant byte first. Host id 0x4001 becomes 00 00
    // 40 01, so byte 3 is 0x01, and byte 15 is the low byte of the object id, 0xc1.
    EXPECT_EQ(handle.keyHash[3], 0x01);
    EXPECT_EQ(handle.keyHash[15], 0xc1);
    EXPECT_EQ(handle.isValid, 1u);
    deleteParticipant(again);
}

TEST(CoreParticipant, UserObjectHasTheAskedSizeAndAlignment) {
    PRESParticipant *none = newParticipant(0x4101);
    // A user object size of 0 means no user object, not an empty block.
    EXPECT_EQ(PRESParticipant_getUserObject(none), nullptr);
    deleteParticipant(none);

    PRESParticipant *p = newParticipant(0x4102, 1000, 64);
    ASSERT_NE(p, nullptr);
    void *object = PRESParticipant_getUserObject(p);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % 64, 0u);
    static_cast<char *>(object)[999] = 1;  // the whole block is usable (sanitizer build)
    // The object's address alone leads back to the participant that holds it.
    EXPECT_EQ(PRESParticipant_fromUserObject(object), p);
    deleteParticipant(p);

    // The bad alignment fails the whole creation, so there is no participant to delete.
    EXPECT_EQ(newParticipant(0x4103, 16, 3), nullptr) << "an alignment that is no power of two";
}

TEST(CoreParticipant, EntityTablesCountTopicsByKind) {
    PRESParticipant *p = newParticipant(0x4201);
    EXPECT_FALSE(PRESParticipant_hasTopic(p, nullptr));
    // The table keeps just the address, so any variable can stand for an entity, and one address
    // may be entered under several ids.
    int topic = 0;
    const uint32_t id = PRESParticipant_nextObjectId(p, PRES_ENTITY_KIND_TOPIC);
    // The kind sits in the low byte of an object id; the bits above it tell entities of the same
    // kind apart.
    EXPECT_EQ(id & 0xff, PRES_ENTITY_KIND_TOPIC);
    ASSERT_TRUE(PRESParticipant_addEntity(p, id, &topic));
    EXPECT_FALSE(PRESParticipant_addEntity(p, id, &topic)) << "object ids are unique";
    const uint32_t builtinTopic = PRESParticipant_nextObjectId(p, 0xca);  // built-in topic kind
    ASSERT_TRUE(PRESParticipant_addEntity(p, builtinTopic, &topic));
    EXPECT_TRUE(PRESParticipant_hasTopic(p, nullptr));
    // The built-in topic counts here too, although its kind byte differs from that of the first
    // topic.
    EXPECT_EQ(PRESParticipant_getEntityCount(p, PRES_ENTITY_KIND_TOPIC), 2);
    EXPECT_EQ(PRESParticipant_lookupEntity(p, id), &topic);
    (void)PRESParticipant_removeEntity(p, id);
    (void)PRESParticipant_removeEntity(p, builtinTopic);
    EXPECT_FALSE(PRESParticipant_hasTopic(p, nullptr));
    deleteParticipant(p);
}

// Stores id plus sample in the integer behind data, so one number shows that the id, the sample
// and the registered pointer all arrived. Returning 1 reports success.
int echoHandler(void *data, int *, int32_t id, const void *sample, const void *, REDAWorker *) {
    *static_cast<int32_t *>(data) = id + *static_cast<const int32_t *>(sample);
    return 1;
}

TEST(CoreParticipant, ChannelSamplesReachTheirHandler) {
    PRESParticipant *p = newParticipant(0x4301);
    int32_t seen = 0;
    const int32_t sample = 40;
    // The handler is registered under the channel name together with id 2, and &seen is handed
    // back to it as data.
    ASSERT_TRUE(PRESParticipant_setChannelHandler(p, "DDSServiceRequest", 2, echoHandler, &seen));
    int reason = ZUV_RESULT_OK;
    ASSERT_TRUE(
        PRESParticipant_dispatchBuiltinChannelSample(p, &reason, "DDSServiceRequest", 2, &sample, nullptr, nullptr));
    // Id 2 plus sample 40.
    EXPECT_EQ(seen, 42);
    // The channel name is known but id 3 has no handler, so the lookup needs both to match.
    EXPECT_FALSE(
        PRESParticipant_dispatchBuiltinChannelSample(p, &reason, "DDSServiceRequest", 3, &sample, nullptr, nullptr));
    EXPECT_EQ(reason, ZUV_RESULT_NOT_FOUND);
    deleteParticipant(p);
}

TEST(CoreParticipant, FacadeReservesEntryPortsThroughTheConfigurator) {
    // Created before the participant and deleted after it, because the participant is given this
    // pointer to work with.
    ZUVNetioConfigurator *netio = ZUVNetioConfigurator_newWithConcurrency(nullptr, nullptr, nullptr, nullptr, nullptr);
    PRESParticipant *p = newParticipant(0x4401, 0, 0, netio);
    COMMENDFacade *facade = PRESParticipant_getFacade(p);
    PRESEntryPortDescriptor port{"builtin.udpv4", {}};
    port.locator.kind = 1;
    port.locator.port = 47499;
    ZUVNetioEntryPort handle = ZUV_NETIO_ENTRY_PORT_NIL;
    ASSERT_TRUE(COMMENDFacade_reserveEntryPort(facade, &handle, &port, nullptr));
    // The reservation is looked up by locator kind and port alone, without the configurator or the
    // handle.
    EXPECT_TRUE(ZUVNetioEntryPort_isReserved(1, 47499));
    ASSERT_TRUE(COMMENDFacade_releaseEntryPort(facade, &handle, nullptr));
    // Starts at 1 so that the 0 expected below must have been written by the call.
    int active = 1;
    ASSERT_TRUE(COMMENDFacade_checkActiveEntryPorts(facade, &active, nullptr, nullptr));
    EXPECT_EQ(active, 0);
    deleteParticipant(p);
    ZUVNetioConfigurator_delete(netio, nullptr);
}

TEST(CoreParticipant, ServiceCountsGroupsAndIsOnePerParticipant) {
    PRESParticipant *p = newParticipant(0x4501);
    PRESServiceProperty property{};
    int reason = ZUV_RESULT_OK;
    PRESPsService *service = PRESPsService_new(&reason, p, &property, nullptr, nullptr);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(PRESParticipant_getService(p), service);
    // The participant already has a service, so a second one is refused until the first is
    // deleted.
    EXPECT_EQ(PRESPsService_new(&reason, p, &property, nullptr, nullptr), nullptr);
    EXPECT_FALSE(PRESPsService_hasGroups(service));
    // The last argument marks a user group. Both groups make hasGroups true, but only the writer
    // group, added with 1, shows up in the user count.
    ASSERT_TRUE(PRESPsService_addGroup(service, PRES_ENTITY_KIND_WRITER_GROUP, 1));
    ASSERT_TRUE(PRESPsService_addGroup(service, PRES_ENTITY_KIND_READER_GROUP, 0));
    EXPECT_TRUE(PRESPsService_hasGroups(service));
    EXPECT_EQ(PRESPsService_getUserGroupCount(service, PRES_ENTITY_KIND_WRITER_GROUP), 1);
    EXPECT_EQ(PRESPsService_getUserGroupCount(service, PRES_ENTITY_KIND_READER_GROUP), 0);
    // Removal has to match how the group was added: the reader group went in with 0, so asking for
    // a user one finds nothing.
    EXPECT_FALSE(PRESPsService_removeGroup(service, PRES_ENTITY_KIND_READER_GROUP, 1));
    (void)PRESPsService_removeGroup(service, PRES_ENTITY_KIND_WRITER_GROUP, 1);
    (void)PRESPsService_removeGroup(service, PRES_ENTITY_KIND_READER_GROUP, 0);
    EXPECT_FALSE(PRESPsService_hasGroups(service));
    (void)PRESPsService_delete(service, &reason, nullptr);
    // Deleting the service also clears the participant's reference to it.
    EXPECT_EQ(PRESParticipant_getService(p), nullptr);
    deleteParticipant(p);
}

}  // namespace

namespace {

// The stages have a fixed order: enable, then post-enable, then all entities. A stage asked for
// too early fails without spoiling the later, proper attempt.
TEST(CoreParticipant, EnableStagesAndUserEntityCounts) {
    PRESParticipantProperty property{};
    property.autoenable = 1;
    const PRESGuid prefix{0x5151, 0xA, 0xB, 0};
    int reason = ZUV_RESULT_OK;
    PRESParticipant *p =
        PRESParticipant_new(&reason, &prefix, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, &property, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(p, nullptr);
    // Before enable neither later stage is allowed.
    EXPECT_FALSE(PRESParticipant_postEnable(p, &reason, nullptr));
    EXPECT_EQ(reason, ZUV_RESULT_PRECONDITION_NOT_MET);
    EXPECT_FALSE(PRESParticipant_enableAllEntities(p, &reason, nullptr, nullptr));
    // Neither 0 nor 1, so the value checked below must come from enable, which reports the
    // property's autoenable.
    int autoenable = -1;
    ASSERT_TRUE(PRESParticipant_enable(p, &reason, &autoenable, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(autoenable, 1);
    EXPECT_TRUE(PRESParticipant_postEnable(p, &reason, nullptr));
    EXPECT_TRUE(PRESParticipant_isPostEnabled(p));
    EXPECT_TRUE(PRESParticipant_enableAllEntities(p, &reason, nullptr, nullptr));
    EXPECT_TRUE(PRESParticipant_areAllEntitiesEnabled(p));

    // Built-in (0xc0) and vendor-specific (0x40) topics are not the
    // application's.
    int topic = 0;
    ASSERT_TRUE(PRESParticipant_addEntity(p, 0x100 | PRES_ENTITY_KIND_TOPIC, &topic));
    ASSERT_TRUE(PRESParticipant_addEntity(p, 0x200 | 0xc0 | PRES_ENTITY_KIND_TOPIC, &topic));
    ASSERT_TRUE(PRESParticipant_addEntity(p, 0x300 | 0x40 | PRES_ENTITY_KIND_TOPIC, &topic));
    EXPECT_EQ(PRESParticipant_getEntityCount(p, PRES_ENTITY_KIND_TOPIC), 3);
    // Of the three topics only 0x100 has neither of the two high bits of the kind byte set, so it
    // alone counts as the application's.
    EXPECT_EQ(PRESParticipant_getUserEntityCount(p, PRES_ENTITY_KIND_TOPIC), 1);
    // The same three ids with their constants already combined: 0x200 with 0xc0 is 0x2c0, and
    // 0x300 with 0x40 is 0x340.
    for (uint32_t id :
         {0x100u | PRES_ENTITY_KIND_TOPIC, 0x2c0u | PRES_ENTITY_KIND_TOPIC, 0x340u | PRES_ENTITY_KIND_TOPIC}) {
        (void)PRESParticipant_removeEntity(p, id);
    }

    PRESServiceProperty serviceProperty{};
    PRESPsService *service = PRESPsService_new(&reason, p, &serviceProperty, nullptr, nullptr);
    ASSERT_NE(service, nullptr);
    // The value is 0 until somebody sets it.
    EXPECT_EQ(PRESPsService_getSpinPerMicrosecond(service), 0u);
    PRESPsService_setSpinPerMicrosecond(service, 42);
    EXPECT_EQ(PRESPsService_getSpinPerMicrosecond(service), 42u);
    ASSERT_TRUE(PRESPsService_delete(service, &reason, nullptr));
    // Shutting down goes in two steps before deletion, and the service is already gone by then.
    ASSERT_TRUE(PRESParticipant_preShutdown(p, &reason, nullptr));
    ASSERT_TRUE(PRESParticipant_shutdown(p, &reason, nullptr));
    // Post-enable succeeded earlier on this participant; after shutdown it is refused.
    EXPECT_FALSE(PRESParticipant_postEnable(p, &reason, nullptr));
    ASSERT_TRUE(PRESParticipant_delete(p, &reason, nullptr));
}

TEST(CoreParticipant, PropertyValuesThatReadAsTrue) {
    for (const char *yes : {"1", "true", "TRUE", "Yes"}) EXPECT_TRUE(PRESProperty_isPropertyValueTrue(yes)) << yes;
    // The whole string has to match: "11" begins with an accepted "1" and still reads as false, as
    // do the empty string and "on".
    for (const char *no : {"0", "false", "on", "", "11"}) EXPECT_FALSE(PRESProperty_isPropertyValueTrue(no)) << no;
    EXPECT_FALSE(PRESProperty_isPropertyValueTrue(nullptr));
}

}  // namespace
