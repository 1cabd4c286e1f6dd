// The logger's wire types: names and registration, bounded copies, the
// command union's copy and a request's trip through CDR.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "distlog/distlog.h"
#include "test_support.h"

namespace {

// Checks the C functions generated for the logger's types: registration, copying, and serializing
// to a buffer and back. Request and LogMessage tie each initialize to its finalize, so a test that
// stops at a failed assertion still frees its samples. Where a HeapCheck is used, it is declared
// ahead of the samples and so destroyed after them, once their memory has been released. warmUp()
// has to run before the HeapCheck in tests that would otherwise create the type-code factory
// inside it.
struct Request {
    ZUV_DL_ADMIN_CommandRequest value{};
    Request() { EXPECT_TRUE(ZUV_DL_ADMIN_CommandRequest_initialize(&value)); }
    ~Request() { ZUV_DL_ADMIN_CommandRequest_finalize(&value); }
};

// Holds one log message for the length of a scope. The constructor uses EXPECT because the ASSERT
// macros cannot be used in a constructor.
struct LogMessage {
    ZUV_DL_LogMessage value{};
    LogMessage() { EXPECT_TRUE(ZUV_DL_LogMessage_initialize(&value)); }
    ~LogMessage() { ZUV_DL_LogMessage_finalize(&value); }
};

// The type-code factory is made once per process, on the first use of a
// type code: made here, it stays out of the heap checks.
void warmUp() { ASSERT_NE(DDS_TypeCodeFactory_get_instance(), nullptr); }

// Selects the verbosity branch and fills its sequence. It overwrites the discriminator, so a
// caller wanting another kind has to set it afterwards. A failed assertion here returns to the
// caller, which carries on.
void setSettings(ZUV_DL_ADMIN_Command &command, const std::vector<ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity> &all) {
    command._d = ZUV_DL_SET_ZUV_LOGGER_LEVEL;
    ASSERT_TRUE(ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbositySeq_set_length(&command._u.categoryAndVerbosity,
                                                                         DDS_Long(all.size())));
    for (size_t i = 0; i < all.size(); ++i) {
        *ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbositySeq_get_reference(&command._u.categoryAndVerbosity, DDS_Long(i)) =
            all[i];
    }
}

TEST(WireTypes, CarryTheirScopedNamesAndRegisterUnderTheGivenOnes) {
    EXPECT_STREQ(ZUV_DL_LogMessageTypeSupport_get_type_name(), "ZUV::DL::LogMessage");
    EXPECT_STREQ(ZUV_DL_ADMIN_StateTypeSupport_get_type_name(), "ZUV::DL::ADMIN::State");
    EXPECT_STREQ(ZUV_DL_ADMIN_CommandRequestTypeSupport_get_type_name(), "ZUV::DL::ADMIN::CommandRequest");
    EXPECT_STREQ(ZUV_DL_ADMIN_CommandResponseTypeSupport_get_type_name(), "ZUV::DL::ADMIN::CommandResponse");
    // Registering without a participant has to come back as an error code.
    EXPECT_EQ(ZUV_DL_LogMessageTypeSupport_register_type(nullptr, ZUV_DL_LOG_MESSAGE_TYPE_NAME), DDS_RETCODE_ERROR);

    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    DDS_DomainParticipant *participant = DDS_DomainParticipantFactory_create_participant(
        factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(participant, nullptr);
    ASSERT_EQ(ZUV_DL_LogMessageTypeSupport_register_type(participant, ZUV_DL_LOG_MESSAGE_TYPE_NAME), DDS_RETCODE_OK);
    // Creating the topic under the same type name shows that the registration took effect, since
    // DDS refuses a topic whose type is unknown to the participant.
    DDS_Topic *topic = DDS_DomainParticipant_create_topic(participant, "zuv/distlog", ZUV_DL_LOG_MESSAGE_TYPE_NAME,
                                                          &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(topic, nullptr);
    DDS_TypeCode *tc = ZUV_DL_LogMessageTypeSupport_get_typecode();
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    EXPECT_STREQ(DDS_TypeCode_name(tc, &ex), "ZUV::DL::LogMessage");
    // In a mutable type the members are identified by their ids on the wire, so changing this kind
    // would change the encoding that peers read.
    EXPECT_EQ(DDS_TypeCode_extensibility_kind(tc, &ex), DDS_EXTENSIBILITY_MUTABLE);
    // The topic has to go first; a participant that still contains entities cannot be deleted.
    EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
}

TEST(WireTypes, CopyALogMessageWithinItsBounds) {
    struct Case {
        size_t category;
        size_t message;
        bool copies;
    };
    // The cases sit on both sides of each bound: a category of 512 characters copies and 513 does
    // not, and a message of 4096 copies and 4097 does not. The terminating zero is not counted.
    const Case cases[] = {{512, 10, true}, {513, 10, false}, {0, 4096, true}, {0, 4097, false}};
    for (const Case &c : cases) {
        // Made anew for each case, so a failed copy is held to the same heap check as a successful
        // one.
        qolvtest::HeapCheck heap;
        LogMessage from;
        LogMessage to;
        const std::string category(c.category, 'c');
        const std::string message(c.message, 'm');
        // Replaces the initialized string with one of the length asked for, whatever the type's
        // bound. This is how the source can hold 513 characters and leave the refusal to the copy.
        ASSERT_NE(DDS_String_replace(&from.value.category, category.c_str()), nullptr);
        ASSERT_NE(DDS_String_replace(&from.value.message, message.c_str()), nullptr);
        from.value.messageId = 7;
        EXPECT_EQ(ZUV_DL_LogMessage_copy(&to.value, &from.value) != 0, c.copies) << c.category << "/" << c.message;
        if (c.copies) {
            EXPECT_EQ(to.value.category, category);
            EXPECT_EQ(to.value.messageId, 7);
        }
    }
}

TEST(WireTypes, CopyOfACommandTakesOnlyTheSelectedBranch) {
    qolvtest::HeapCheck heap;
    Request from;
    Request to;
    // The verbosity branch is the selected one. The two values set next belong to branches that
    // are not selected, and the copy has to leave them behind.
    setSettings(from.value.command, {{ZUV_DL_QOLV_CONFIG_LOG_CATEGORY_API, ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_ERROR}});
    from.value.command._u.filterLevel = 300;
    from.value.command._u.printFormat = ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_DEBUG;
    from.value.invocation = 9;
    // Marks the target with values unlike the source's, so that a copy of the wrong branch would
    // turn 600 into 300 or minimal into debug.
    to.value.command._u.filterLevel = 600;
    to.value.command._u.printFormat = ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL;

    ASSERT_TRUE(ZUV_DL_ADMIN_CommandRequest_copy(&to.value, &from.value));
    EXPECT_EQ(to.value.invocation, 9);
    EXPECT_EQ(to.value.command._d, ZUV_DL_SET_ZUV_LOGGER_LEVEL);
    ASSERT_EQ(ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbositySeq_get_length(&to.value.command._u.categoryAndVerbosity), 1);
    EXPECT_EQ(ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbositySeq_get(&to.value.command._u.categoryAndVerbosity, 0).category,
              ZUV_DL_QOLV_CONFIG_LOG_CATEGORY_API);
    // The branches have storage of their own: the sequence has been copied, yet the target's
    // earlier level and format are still there.
    EXPECT_EQ(to.value.command._u.filterLevel, 600);
    EXPECT_EQ(to.value.command._u.printFormat, ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL);
}

TEST(WireTypes, ARequestComesBackFromCdrWhicheverBranchItCarries) {
    struct Case {
        ZUV_DL_ADMIN_CommandKind kind;
        size_t settings;
    };
    const Case cases[] = {
        {ZUV_DL_SET_LOG_LEVEL, 0}, {ZUV_DL_SET_ZUV_LOGGER_LEVEL, 5}, {ZUV_DL_SET_ZUV_LOGGER_PRINT_FORMAT, 0}};
    // Called once, ahead of the loop, because each pass opens its own heap check.
    warmUp();
    for (const Case &c : cases) {
        qolvtest::HeapCheck heap;
        Request sent;
        sent.value.targetHostAndAppId = {11, 12};
        sent.value.originatorHostAndAppId = {21, 22};
        sent.value.invocation = 3;
        std::vector<ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity> settings;
        for (size_t i = 0; i < c.settings; ++i) {
            // Gives categories 0 to 4 the verbosities 5, 4, 3, 2 and 1, so a pair that lands in
            // the wrong place can be told apart.
            settings.push_back({ZUV_DL_ADMIN_ZUVLoggerCategory(i), ZUV_DL_ADMIN_ZUVLoggerVerbosity(5 - i)});
        }
        setSettings(sent.value.command, settings);
        // Has to follow setSettings(), which selects the verbosity branch itself. The other two
        // branches are filled as well, whichever kind is sent.
        sent.value.command._d = c.kind;
        sent.value.command._u.filterLevel = 400;
        sent.value.command._u.printFormat = ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE;

        DDS_UnsignedLong length = 0;
        // With no buffer, the call just reports the size needed in length; the second call then
        // writes into a buffer of that size.
        ASSERT_TRUE(ZUV_DL_ADMIN_CommandRequestPlugin_serialize_to_cdr_buffer(nullptr, &length, &sent.value));
        std::vector<char> buffer(length);
        ASSERT_TRUE(ZUV_DL_ADMIN_CommandRequestPlugin_serialize_to_cdr_buffer(buffer.data(), &length, &sent.value));

        // A separate, freshly initialized request, so what is checked below can have come just
        // from the buffer.
        Request received;
        ASSERT_TRUE(
            ZUV_DL_ADMIN_CommandRequestPlugin_deserialize_from_cdr_buffer(&received.value, buffer.data(), length));
        const ZUV_DL_ADMIN_Command &got = received.value.command;
        EXPECT_EQ(received.value.targetHostAndAppId.rtps_app_id, 12);
        EXPECT_EQ(received.value.originatorHostAndAppId.rtps_host_id, 21);
        EXPECT_EQ(got._d, c.kind);
        switch (c.kind) {
            case ZUV_DL_SET_LOG_LEVEL: EXPECT_EQ(got._u.filterLevel, 400); break;
            case ZUV_DL_SET_ZUV_LOGGER_PRINT_FORMAT:
                EXPECT_EQ(got._u.printFormat, ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE);
                break;
            case ZUV_DL_SET_ZUV_LOGGER_LEVEL:
                ASSERT_EQ(ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbositySeq_get_length(&got._u.categoryAndVerbosity), 5);
                // The last pair, at index 4, was given 5 - 4 = 1, which is written here as an
                // enumerator less 2.
                EXPECT_EQ(ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbositySeq_get(&got._u.categoryAndVerbosity, 4).verbosity,
                          ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_STATUS_LOCAL - 2);
                break;
        }
    }
}

TEST(WireTypes, AStateCarriesItsVerbositiesAndTheLongestApplicationKind) {
    warmUp();
    qolvtest::HeapCheck heap;
    // Created and deleted through the type support instead of a scoped holder, so both samples
    // need the explicit deletes at the end, before the heap check closes.
    ZUV_DL_ADMIN_State *sent = ZUV_DL_ADMIN_StateTypeSupport_create_data();
    ZUV_DL_ADMIN_State *received = ZUV_DL_ADMIN_StateTypeSupport_create_data();
    ASSERT_NE(sent, nullptr);
    ASSERT_NE(received, nullptr);
    // 256 characters is the longest application kind, so this also shows that the bound itself is
    // accepted in both directions.
    const std::string kind(256, 'k');
    ASSERT_NE(DDS_String_replace(&sent->applicationKind, kind.c_str()), nullptr);
    sent->state = ZUV_DL_STATE_OPERATIONAL;
    sent->zuvLoggerVerbosities[4] = {ZUV_DL_QOLV_CONFIG_LOG_CATEGORY_API, ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_WARNING};
    sent->zuvLoggerPrintFormat = ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_MAXIMAL;
    char buffer[2048];
    // On the way in, length is the room in the buffer; on the way out it is the number of bytes
    // written, which is what the deserializer is given.
    DDS_UnsignedLong length = sizeof buffer;
    ASSERT_EQ(ZUV_DL_ADMIN_StateTypeSupport_serialize_data_to_cdr_buffer(buffer, &length, sent), DDS_RETCODE_OK);
    ASSERT_EQ(ZUV_DL_ADMIN_StateTypeSupport_deserialize_data_from_cdr_buffer(received, buffer, length), DDS_RETCODE_OK);
    // Comparing with a std::string compares the characters, not the pointers.
    EXPECT_EQ(received->applicationKind, kind);
    EXPECT_EQ(received->state, ZUV_DL_STATE_OPERATIONAL);
    EXPECT_EQ(received->zuvLoggerVerbosities[4].verbosity, ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_WARNING);
    EXPECT_EQ(received->zuvLoggerPrintFormat, ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_MAXIMAL);
    EXPECT_EQ(ZUV_DL_ADMIN_StateTypeSupport_delete_data(sent), DDS_RETCODE_OK);
    EXPECT_EQ(ZUV_DL_ADMIN_StateTypeSupport_delete_data(received), DDS_RETCODE_OK);
}

}  // namespace
