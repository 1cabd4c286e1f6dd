/*
 * Checks the log message templates as plain data: one test compares numeric ids, the other the
 * printf-style format texts. Nothing is logged; both only read the id and format fields through
 * the template pointers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "dds_c/dds_c_log.h"

namespace {

TEST(LogTemplates, IdentifiersFollowTheirGroups) {
    // Every id here has 0x020F in its upper half and differs only in the lower one, such as
    // 0x045C. Ids need not be unique: the first two rows share 0x020F0000.
    struct {
        const ZUVLogMessageTemplate *tmpl;
        uint32_t id;
    } cases[] = {{DDS_LOG_SEQUENCE_NOT_OWNER, 0x020F0000},
                 {DDS_LOG_BAD_PARAMETER_s, 0x020F0000},
                 {DDS_LOG_STRING_COPY_FAILED, 0x020F045C},
                 {DDS_LOG_TAKE_DISCOVERY_SNAPSHOT_FAILURE_s, 0x020F005B},
                 {DDS_LOG_DYNAMICDATA2_CANT_FIND_ID_IN_TYPE_ds, 0x020F5C00},
                 {DDS_LOG_XML_PARSER_UNSET_DURATION_SUBTAG_ssd, 0x020F4411},
                 {DDS_ACTIVITY_ADD_PEER_s, 0x020F0C21},
                 {DDS_ACTIVITY_WRITE, 0x020F1C0C},
                 {DDS_ACTIVITY_SET_DEFAULT_QOS_e, 0x020F0020},
                 {DDS_ACTIVITY_READ, 0x020F1813}};
    // Prints the format on failure, since the id alone would not tell such rows apart.
    for (const auto &c : cases) EXPECT_EQ(c.tmpl->id, c.id) << c.tmpl->format;
}

TEST(LogTemplates, FormatsCarryTheirConversions) {
    EXPECT_STREQ(DDS_ACTIVITY_EMPTY->format, "");
    EXPECT_STREQ(DDS_LOG_BAD_PARAMETER_s->format, "ERROR: Bad parameter: %s\n");
    EXPECT_STREQ(DDS_LOG_IDENTIFY_OUTSTANDING_PARTICIPANT_dsg->format,
                 "\t%d) DomainParticipant %s with GUID (0x%08X,0x%08X,0x%08X:0x%08X) was not destroyed.\n");
    EXPECT_STREQ(DDS_ACTIVITY_BANISH_eX->format, "BANISH %s(hid%X)");
    EXPECT_STREQ(DDS_ACTIVITY_DELETE_es->format, "DELETE %s %s");
    EXPECT_STREQ(DDS_ACTIVITY_CREATE_WITH_TOPIC_es->format, "CREATE %s WITH TOPIC %s");
    // Looks only for a pointer conversion, leaving the rest of the text free to change.
    EXPECT_NE(std::strstr(DDS_LOG_GLOBALS_TYPECODE_PROGRAMS_LIST_ppssdxps->format, "%p"), nullptr);
}

}  // namespace
