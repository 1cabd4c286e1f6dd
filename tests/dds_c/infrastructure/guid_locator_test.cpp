// GUIDs, instance handles, locators and transport information.
#include <cstring>

#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_locator.h"
#include "qolvcore/pres_types.h"
#include "test_support.h"

namespace {

// Gives octets 1 to 16, all different, so a swapped or shifted octet shows in the conversions that
// use it.
DDS_GUID_t sequentialGuid() {
    DDS_GUID_t g;
    for (int i = 0; i < 16; ++i) {
        g.value[i] = static_cast<DDS_Octet>(i + 1);
    }
    return g;
}

TEST(GuidTest, OrdersAsTwoBigEndianWords) {
    DDS_GUID_t a = DDS_GUID_INITIALIZER, b = DDS_GUID_INITIALIZER;
    // The octets compare as unsigned: 0x7F is below 0x80, while as signed values 0x80 would be
    // -128 and the order would turn round.
    a.value[0] = 0x7F;
    b.value[0] = 0x80;
    EXPECT_EQ(DDS_GUID_compare(&a, &b), -1);
    EXPECT_EQ(DDS_GUID_compare(&b, &a), 1);
    DDS_GUID_t c = DDS_GUID_INITIALIZER, d = DDS_GUID_INITIALIZER;
    c.value[15] = 2;
    d.value[15] = 1;
    EXPECT_EQ(DDS_GUID_compare(&c, &d), 1);
    // The second word only decides when the first ones are equal.
    c.value[7] = 0;
    // Octet 7 is the last of the first eight-octet word. Here c has 0 and d has 1 there, so c
    // sorts first although its second word, ending in 2, is greater than d's, ending in 1.
    d.value[7] = 1;
    EXPECT_EQ(DDS_GUID_compare(&c, &d), -1);
    EXPECT_EQ(DDS_GUID_compare(&a, &a), 0);
    EXPECT_EQ(DDS_GUID_compare(nullptr, nullptr), 0);
    // Null sorts before a real GUID, and two nulls count as equal.
    EXPECT_LT(DDS_GUID_compare(nullptr, &a), 0);
    EXPECT_TRUE(DDS_GUID_equals(nullptr, nullptr));
    EXPECT_FALSE(DDS_GUID_equals(&a, nullptr));
    EXPECT_TRUE(DDS_GUID_equals(&DDS_GUID_AUTO, &DDS_GUID_ZERO));
}

TEST(GuidTest, RoundTripsThroughCoreKeyHashAndHandleForms) {
    DDS_GUID_t g = sequentialGuid();
    PRESGuid core;
    // The sixteen octets become four 32-bit numbers, read big-endian: 1, 2, 3, 4 turn into
    // 0x01020304 on whatever machine this runs.
    DDS_GUID_copy_to_pres_guid(&g, &core);
    EXPECT_EQ(core.hostId, 0x01020304u);
    EXPECT_EQ(core.appId, 0x05060708u);
    EXPECT_EQ(core.instanceId, 0x090a0b0cu);
    EXPECT_EQ(core.objectId, 0x0d0e0f10u);
    DDS_GUID_t back = DDS_GUID_INITIALIZER;
    DDS_GUID_copy_from_pres_guid(&back, &core);
    EXPECT_TRUE(DDS_GUID_equals(&g, &back));

    PRESKeyHash keyHash;
    DDS_GUID_copy_to_key_hash(&g, &keyHash);
    EXPECT_EQ(keyHash.length, 16u);
    DDS_GUID_t fromKey = DDS_GUID_INITIALIZER;
    keyHash.length = 3;  // not looked at
    DDS_GUID_copy_from_key_hash(&fromKey, &keyHash);
    EXPECT_TRUE(DDS_GUID_equals(&g, &fromKey));

    DDS_InstanceHandle_t handle = DDS_HANDLE_NIL;
    // The handle starts as nil, so the conversion itself must set the length and the valid flag
    // along with the octets.
    DDS_GUID_to_instance_handle(&g, &handle);
    EXPECT_EQ(handle.length, 16u);
    EXPECT_EQ(handle.isValid, 1u);
    DDS_GUID_t fromHandle = DDS_GUID_INITIALIZER;
    DDS_GUID_from_instance_handle(&fromHandle, &handle);
    EXPECT_TRUE(DDS_GUID_equals(&g, &fromHandle));
    PRESGuid viaHandle;
    DDS_InstanceHandle_to_pres_guid(&handle, &viaHandle);
    // Going through the handle must give the same core GUID as the direct conversion above.
    EXPECT_EQ(std::memcmp(&viaHandle, &core, sizeof core), 0);

    PRESOctetGuid octets;
    DDS_GUID_copy_to_pres_octet_guid(&g, &octets);
    EXPECT_EQ(octets.value[15], 16);
}

TEST(GuidTest, CopyRefusesNullArguments) {
    qolvtest::LogCapture log;
    DDS_GUID_t g = sequentialGuid();
    DDS_GUID_copy(nullptr, &g);
    DDS_GUID_copy(&g, nullptr);
    EXPECT_TRUE(log.contains("self is NULL"));
    EXPECT_TRUE(log.contains("other is NULL"));
    // Both refused calls name g as one argument, and its content must survive them.
    EXPECT_EQ(g.value[0], 1);
}

TEST(InstanceHandleTest, EqualityAndOrder) {
    DDS_InstanceHandle_t valid = DDS_HANDLE_NIL;
    // This handle differs from nil in the flag alone. That is enough to make them unequal and to
    // sort nil first.
    valid.isValid = 1;
    EXPECT_FALSE(DDS_InstanceHandle_equals(&DDS_HANDLE_NIL, &valid));
    EXPECT_LT(DDS_InstanceHandle_compare(&DDS_HANDLE_NIL, &valid), 0);

    DDS_InstanceHandle_t a = DDS_HANDLE_NIL, b = DDS_HANDLE_NIL;
    // With length 0 no value octet takes part, so 1 against 2 makes no difference to equality or
    // order.
    a.length = b.length = 0;
    a.value[0] = 1;
    b.value[0] = 2;
    EXPECT_TRUE(DDS_InstanceHandle_equals(&a, &b));
    EXPECT_EQ(DDS_InstanceHandle_compare(&a, &b), 0);

    DDS_InstanceHandle_t x1 = valid, x3 = valid;
    // The flag is compared as a number, not as true or false: 1 and 3 both mean valid, yet the
    // handles differ.
    x3.isValid = 3;
    EXPECT_FALSE(DDS_InstanceHandle_equals(&x1, &x3));

    DDS_InstanceHandle_t shortOne = valid, longOne = valid;
    shortOne.length = 4;
    // Length decides before content. The short handle sorts first although its first octet is the
    // largest an octet can hold.
    shortOne.value[0] = 0xff;
    EXPECT_EQ(DDS_InstanceHandle_compare(&shortOne, &longOne), -1);

    PRESInstanceHandle core;
    // The trip through the core form keeps the unusual length of 4 and does not round it up to 16.
    DDS_InstanceHandle_tcopy_to_pres_instance_handle(&shortOne, &core);
    DDS_InstanceHandle_t back;
    DDS_InstanceHandle_tcopy_from_pres_instance_handle(&back, &core);
    EXPECT_TRUE(DDS_InstanceHandle_equals(&back, &shortOne));
}

// Holds two locators with the same kind, port and address, so a test can change one thing and see
// its effect on equality. Both are finalized in TearDown, before heap_ is destroyed.
class LocatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        DDS_Locator_t_initialize(&a_);
        DDS_Locator_t_initialize(&b_);
        a_.kind = b_.kind = DDS_LOCATOR_KIND_UDPv4;
        a_.port = b_.port = 7400;
        a_.address[15] = b_.address[15] = 1;
    }
    void TearDown() override {
        DDS_Locator_t_finalize(&a_);
        DDS_Locator_t_finalize(&b_);
    }
    // Replaces the locator's encapsulation ids with the given ones, in order. An empty list sets
    // the length to 0 and the loop writes nothing.
    static void setEncapsulations(DDS_Locator_t *l, std::initializer_list<int> ids) {
        DDS_EncapsulationIdSeq_set_length(&l->encapsulations, static_cast<DDS_Long>(ids.size()));
        int i = 0;
        for (int id : ids) {
            *DDS_EncapsulationIdSeq_get_reference(&l->encapsulations, i++) = static_cast<DDS_EncapsulationId_t>(id);
        }
    }
    qolvtest::HeapCheck heap_;
    DDS_Locator_t a_;
    DDS_Locator_t b_;
};

TEST_F(LocatorTest, InitializedLocatorIsInvalid) {
    EXPECT_EQ(DDS_LOCATOR_INVALID.kind, -1);
    DDS_Locator_t fresh;
    // The filler makes sure that initialize sets the fields itself and does not lean on zeroed
    // memory.
    std::memset(&fresh, 0x33, sizeof fresh);
    ASSERT_TRUE(DDS_Locator_t_initialize(&fresh));
    EXPECT_EQ(fresh.kind, -1);
    EXPECT_EQ(fresh.port, 0u);
    EXPECT_EQ(std::memcmp(fresh.address, DDS_LOCATOR_ADDRESS_INVALID, 16), 0);
    // The sequence inside must be usable straight after initialize. Growing it also gives finalize
    // something to release.
    EXPECT_TRUE(DDS_EncapsulationIdSeq_set_length(&fresh.encapsulations, 2));
    EXPECT_TRUE(DDS_Locator_t_finalize(&fresh));
}

TEST_F(LocatorTest, EncapsulationEqualityRule) {
    // An empty list equals a list holding a single 0, 1 or 7, but not one holding 0xC000 or two
    // ids. Lists that both have ids must agree in content and order, so 1, 7 differs from 7, 1.
    struct Case {
        std::initializer_list<int> left, right;
        bool equal;
    } cases[] = {
        {{}, {7}, true},     {{}, {0}, true},         {{1}, {}, true},        {{}, {0xC000}, false},
        {{}, {1, 7}, false}, {{1, 7}, {7, 1}, false}, {{1, 7}, {1, 7}, true}, {{}, {}, true},
    };
    for (const Case &c : cases) {
        setEncapsulations(&a_, c.left);
        setEncapsulations(&b_, c.right);
        // The comparison with 0 turns the DDS boolean into a bool that can be matched against the
        // expected one.
        EXPECT_EQ(DDS_Locator_t_equals(&a_, &b_) != 0, c.equal) << c.left.size() << " vs " << c.right.size();
    }
    // With both lists empty again, the address is the one difference left.
    setEncapsulations(&a_, {});
    setEncapsulations(&b_, {});
    b_.address[15] = 2;
    EXPECT_FALSE(DDS_Locator_t_equals(&a_, &b_));
}

TEST_F(LocatorTest, SequenceToAndFromCoreList) {
    setEncapsulations(&a_, {1, 7});
    DDS_LocatorSeq seq = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_LocatorSeq_set_length(&seq, 3));
    // Growing prepares every new slot as an initialized locator.
    EXPECT_EQ(DDS_LocatorSeq_get_reference(&seq, 2)->kind, -1);
    // Just slot 0 gets a real locator. Slots 1 and 2 stay invalid and travel through the
    // conversion like that.
    ASSERT_TRUE(DDS_Locator_t_copy(DDS_LocatorSeq_get_reference(&seq, 0), &a_));

    PRESLocatorQosPolicy list;
    std::memset(&list, 0, sizeof list);
    qolvtest::LogCapture log;
    // Three locators do not fit a limit of 2. The call is refused before it writes, so the zeroed
    // count stays 0.
    EXPECT_EQ(DDS_LocatorSeq_to_presentation_qos_policy(&seq, &list, 2), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("length"));
    EXPECT_EQ(list.count, 0);
    ASSERT_EQ(DDS_LocatorSeq_to_presentation_qos_policy(&seq, &list, 3), DDS_RETCODE_OK);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(list.locator[0].port, 7400u);
    EXPECT_EQ(list.locator[0].encapsulationCount, 2u);
    EXPECT_EQ(list.locator[0].encapsulation[1], 7);

    DDS_LocatorSeq back = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_LocatorSeq_from_presentation_qos_policy(&back, &list), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_LocatorSeq_equals(&back, &seq));

    // More than four encapsulations: refused both ways.
    setEncapsulations(DDS_LocatorSeq_get_reference(&seq, 1), {0, 1, 6, 7, 0xC000});
    EXPECT_EQ(DDS_LocatorSeq_to_presentation_qos_policy(&seq, &list, 3), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("too many encapsulations"));
    // Slot 0 was converted before slot 1 was refused, so the count shows how far the call came.
    // After this failure the list holds a partial result, unlike after the length check above.
    EXPECT_EQ(list.count, 1);
    // The count goes back to 3 so that the reader gets as far as slot 1, whose 5 ids exceed the
    // limit. This direction reports a general error, not a bad parameter.
    list.count = 3;
    list.locator[1].encapsulationCount = 5;
    EXPECT_EQ(DDS_LocatorSeq_from_presentation_qos_policy(&back, &list), DDS_RETCODE_ERROR);
    // Zero encapsulations leave the element's own list untouched.
    list.locator[1].encapsulationCount = 0;
    list.locator[0].encapsulationCount = 0;
    ASSERT_EQ(DDS_LocatorSeq_from_presentation_qos_policy(&back, &list), DDS_RETCODE_OK);
    // The 2 ids are the 1 and 7 left from the earlier conversion. A caller who reuses a sequence
    // cannot take a zero count as clearing them.
    EXPECT_EQ(DDS_EncapsulationIdSeq_get_length(&DDS_LocatorSeq_get_reference(&back, 0)->encapsulations), 2);

    DDS_LocatorSeq_finalize(&seq);
    DDS_LocatorSeq_finalize(&back);
}

TEST(TransportInfoTest, LoanedSequenceTakesWhatFits) {
    qolvtest::LogCapture log;
    unsigned int savedMask = DDSLog_g_instrumentationMask;
    // The message checked below is a warning, so that level is switched on for this test. The mask
    // is global and is put back afterwards.
    DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_WARN;
    DDS_TransportInfo_t fresh, other;
    DDS_TransportInfo_t_initialize(&fresh);
    DDS_TransportInfo_t_initialize(&other);
    EXPECT_EQ(fresh.class_id, -1);
    EXPECT_TRUE(DDS_TransportInfo_t_equals(&fresh, &other));

    PRESTransportInfo entries[3] = {{1, 10}, {2, 20}, {3, 30}};
    PRESTransportInfoSeq core = {3, 3, entries};
    DDS_TransportInfo_t lent[2];
    DDS_TransportInfoSeq seq = DDS_SEQUENCE_INITIALIZER;
    // The loan has length 0 and room for 2, so of the three core entries the first two are taken.
    // The call still returns OK, and the warning is the sign that the third was dropped.
    ASSERT_TRUE(DDS_TransportInfoSeq_loan_contiguous(&seq, lent, 0, 2));
    EXPECT_EQ(DDS_TransportInfoSeq_from_presentation_sequence(&seq, &core), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_TransportInfoSeq_get_length(&seq), 2);
    EXPECT_EQ(lent[1].info_value, 20);
    EXPECT_TRUE(log.contains("only copying some values"));
    DDSLog_g_instrumentationMask = savedMask;
    // The elements belong to the local array, so the loan is ended and the sequence is not
    // finalized.
    DDS_TransportInfoSeq_unloan(&seq);

    DDS_TransportInfoSeq owned = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_TransportInfoSeq_setup_sequenceI(&owned, &core, 4), DDS_RETCODE_OK);
    // Setup leaves the core sequence empty with room for 4, replacing the 3 and 3 it was declared
    // with.
    EXPECT_EQ(core.maximum, 4u);
    EXPECT_EQ(core.length, 0u);
    core.element[0] = {9, 90};
    // The element is written first and then counted by hand, which stands in for the core filling
    // the sequence.
    core.length = 1;
    ASSERT_EQ(DDS_TransportInfoSeq_from_presentation_sequence(&owned, &core), DDS_RETCODE_OK);
    DDS_TransportInfoSeq_set_length(&owned, 1);
    EXPECT_EQ(DDS_TransportInfoSeq_get(&owned, 0).class_id, 9);
    DDS_TransportInfoSeq_finalize(&owned);
}

}  // namespace

#include <string>

#include "qolvcore/xml_save.h"

namespace {

// Saves one GUID into a new XML context and returns the text. The output is copied into a string
// before finalize releases the context. A null base means there is nothing to compare with.
std::string saveGuid(const DDS_GUID_t *guid, const DDS_GUID_t *base) {
    ZUVXMLSaveContext ctx;
    ZUVXMLSaveContext_initializeOwned(&ctx);
    DDS_GUID_save("guid", guid, base, &ctx);
    std::string out = ZUVXMLSaveContext_getOutput(&ctx);
    ZUVXMLSaveContext_finalize(&ctx);
    return out;
}

TEST(GuidSaveTest, AutoValueOctetsAndBase) {
    DDS_GUID_t zero = DDS_GUID_INITIALIZER;
    DDS_GUID_t g = sequentialGuid();
    // The base has to differ from zero here, because a value equal to its base is not written.
    std::string autoText = saveGuid(&zero, &g);
    EXPECT_NE(autoText.find("<guid>"), std::string::npos);
    EXPECT_NE(autoText.find("<value>GUID_AUTO</value>"), std::string::npos);
    EXPECT_NE(autoText.find("</guid>"), std::string::npos);
    EXPECT_EQ(saveGuid(&g, &g), "");
    DDS_GUID_t same = g;
    // Equality with the base goes by value: a separate copy suppresses the output just as the same
    // pointer does.
    EXPECT_EQ(saveGuid(&g, &same), "");
    std::string octets = saveGuid(&g, nullptr);
    EXPECT_NE(octets.find("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"), std::string::npos) << octets;
}

TEST(GuidPrintTest, NullInstanceHandlePrintsNull) {
    qolvtest::LogCapture log;
    DDS_InstanceHandle_tPlugin_print(nullptr, "handle", 0);
    // A null handle gives two messages, the description and then NULL, and no field lines.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log.messages()[0].text, "handle:\n");
    EXPECT_EQ(log.messages()[1].text, "NULL\n");
    log.clear();
    // The description may be null as well, and a nil handle still has its fields printed.
    DDS_InstanceHandle_tPlugin_print(&DDS_HANDLE_NIL, nullptr, 0);
    EXPECT_TRUE(log.contains("length"));
    EXPECT_TRUE(log.contains("isValid"));
}

TEST(SampleIdentityTest, InitializedEqualsUnknown) {
    DDS_SampleIdentity_t id;
    std::memset(&id, 0x7f, sizeof id);
    DDS_SampleIdentity_t_initialize(&id);
    EXPECT_TRUE(DDS_SampleIdentity_equals(&id, &DDS_UNKNOWN_SAMPLE_IDENTITY));
    // The unknown sequence number has 32 set bits in both halves, which reads as -1 in the signed
    // high part and 0xffffffff in the unsigned low part.
    EXPECT_EQ(id.sequence_number.high, -1);
    EXPECT_EQ(id.sequence_number.low, 0xffffffffu);
    DDS_SampleIdentity_t other;
    // The target is uninitialized, so the copy has to write the whole record. One changed octet in
    // the writer GUID is then enough to break equality.
    DDS_SampleIdentity_t_copy(&other, &id);
    other.writer_guid.value[3] = 1;
    EXPECT_FALSE(DDS_SampleIdentity_equals(&id, &other));
}

}  // namespace
