// The sample information record: the core's records read as the public
// ones, the default, copies, identities, states and the sequence.
#include <cstring>

#include "dds_c/dds_c_sample_info.h"
#include "qolvcore/pres_sample_info.h"
#include "test_support.h"

namespace {

// A core record with every member set to something other than its default.
PRESSampleInfo filledCoreInfo() {
    // Almost every member gets its own number, and the GUIDs are marked at different byte
    // positions, so a mix-up of two similar members shows as a wrong value and not as an
    // accidental match.
    PRESSampleInfo core = PRES_SAMPLE_INFO_DEFAULT;
    core.sampleState = PRES_NOT_READ_SAMPLE_STATE;
    core.viewState = PRES_NEW_VIEW_STATE;
    core.instanceState = PRES_NOT_ALIVE_DISPOSED_INSTANCE_STATE;
    core.sourceTimestamp = {12, 34};
    core.instanceHandle.keyHash[0] = 0xab;
    // A value other than 0 or 1, to show that the flag is carried over as it is and not reduced to
    // a boolean.
    core.instanceHandle.isValid = 3;
    core.publicationHandle.keyHash[15] = 0xcd;
    core.publicationHandle.isValid = 1;
    core.disposedGenerationCount = 2;
    core.noWritersGenerationCount = 3;
    core.sampleRank = 4;
    core.generationRank = 5;
    core.absoluteGenerationRank = 6;
    core.validData = 1;
    core.receptionTimestamp = {56, 78};
    core.publicationSequenceNumber = {0, 9};
    core.receptionSequenceNumber = {0, 10};
    core.originalPublicationGuid.value[1] = 11;
    core.originalPublicationSequenceNumber = {1, 12};
    core.sampleIdentityGuid.value[2] = 13;
    core.sampleIdentitySequenceNumber = {2, 14};
    core.relatedIdentityGuid.value[3] = 15;
    core.relatedIdentitySequenceNumber = {3, 16};
    core.flag = 0x11;
    core.sourceGuid.value[4] = 17;
    core.relatedSourceGuid.value[5] = 18;
    core.relatedReaderGuid.value[6] = 19;
    core.topicQueryGuid.value[7] = 20;
    core.extension.extraValue1 = 21;
    core.extension.extraValue2 = 22;
    core.extension.priority = 23;
    core.extension.encapsulationId = 7;
    return core;
}

TEST(SampleInfo, CoreRecordReadsAsPublicRecord) {
    const PRESSampleInfo core = filledCoreInfo();
    DDS_SampleInfo copied;
    DDS_SampleInfo_copy_from_presentation_sample_infoI(&copied, &core);
    // This form gives a pointer to a public record in place of filling one, so core has to stay
    // alive while lent is used. The loop puts the lent and the copied record through the same
    // checks.
    const DDS_SampleInfo *lent = DDS_SampleInfo_from_presentation_sample_infoI(&core);
    // The cast gives both list entries the same pointer type, which the braced list needs for its
    // element type to be deduced.
    for (const DDS_SampleInfo *info : {lent, static_cast<const DDS_SampleInfo *>(&copied)}) {
        EXPECT_EQ(info->sample_state, DDS_NOT_READ_SAMPLE_STATE);
        EXPECT_EQ(info->view_state, DDS_NEW_VIEW_STATE);
        EXPECT_EQ(info->instance_state, DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE);
        EXPECT_EQ(info->source_timestamp.sec, 12);
        EXPECT_EQ(info->source_timestamp.nanosec, 34u);
        EXPECT_EQ(info->instance_handle.value[0], 0xab);
        EXPECT_EQ(info->instance_handle.isValid, 3u);
        EXPECT_EQ(info->publication_handle.value[15], 0xcd);
        EXPECT_EQ(info->disposed_generation_count, 2);
        EXPECT_EQ(info->no_writers_generation_count, 3);
        EXPECT_EQ(info->sample_rank, 4);
        EXPECT_EQ(info->generation_rank, 5);
        EXPECT_EQ(info->absolute_generation_rank, 6);
        EXPECT_TRUE(info->valid_data);
        EXPECT_EQ(info->core_timestamp.sec, 56);
        // The publication sequence number {0, 9} appears as number 1 and the reception one {0, 10}
        // as number 2. The public names do not tell them apart, so the order matters.
        EXPECT_EQ(info->core_sequence_number_1.low, 9u);
        EXPECT_EQ(info->core_sequence_number_2.low, 10u);
        EXPECT_EQ(info->core_guid.value[1], 11);
        EXPECT_EQ(info->core_guid_sequence_number.low, 12u);
        EXPECT_EQ(info->flag, 0x11);
        EXPECT_EQ(info->source_guid.value[4], 17);
        EXPECT_EQ(info->related_source_guid.value[5], 18);
        EXPECT_EQ(info->related_reader_guid.value[6], 19);
        EXPECT_EQ(info->topic_query_guid.value[7], 20);
        EXPECT_EQ(info->core_extension.extra_value_1, 21);
        EXPECT_EQ(info->core_extension.extra_value_2, 22);
        EXPECT_EQ(info->core_extension.priority, 23);
        EXPECT_EQ(info->core_extension.encapsulation_id, 7u);

        DDS_SampleIdentity_t identity;
        // The identity is put together from two separate members: the GUID marked with 13 in byte
        // 2 and the sequence number {2, 14}. The related identity comes from its own pair in the
        // same way.
        DDS_SampleInfo_get_sample_identity(info, &identity);
        EXPECT_EQ(identity.writer_guid.value[2], 13);
        EXPECT_EQ(identity.sequence_number.high, 2);
        EXPECT_EQ(identity.sequence_number.low, 14u);
        DDS_SampleInfo_get_related_sample_identity(info, &identity);
        EXPECT_EQ(identity.writer_guid.value[3], 15);
        EXPECT_EQ(identity.sequence_number.low, 16u);
    }
}

TEST(SampleInfo, DefaultIsTheCoreDefault) {
    DDS_SampleInfo info;
    // Fills the record with a non-default pattern first, so a member that initialize failed to set
    // would differ from the core default.
    std::memset(&info, 0x5a, sizeof info);
    ASSERT_TRUE(DDS_SampleInfo_initialize(&info));
    DDS_SampleInfo fromCore;
    DDS_SampleInfo_copy_from_presentation_sample_infoI(&fromCore, &PRES_SAMPLE_INFO_DEFAULT);
    // The records are wrapped in one-element sequences so that the sequence's equality function
    // can compare them member by member.
    DDS_SampleInfoSeq a = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq b = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_SampleInfoSeq_ensure_length(&a, 1, 1));
    ASSERT_TRUE(DDS_SampleInfoSeq_ensure_length(&b, 1, 1));
    *DDS_SampleInfoSeq_get_reference(&a, 0) = info;
    *DDS_SampleInfoSeq_get_reference(&b, 0) = fromCore;
    EXPECT_TRUE(DDS_SampleInfoSeq_equals(&a, &b));
    // The default is not all zeros: times and sequence numbers start at -1, the handle length at
    // 16 and the encapsulation id at 0xffff, so clearing a record with memset is no substitute for
    // initialize.
    EXPECT_EQ(info.source_timestamp.sec, -1);
    EXPECT_EQ(info.instance_handle.length, 16u);
    EXPECT_EQ(info.instance_handle.isValid, 0u);
    EXPECT_EQ(info.sample_identity_sequence_number.high, -1);
    EXPECT_EQ(info.core_extension.encapsulation_id, 0xffffu);
    EXPECT_FALSE(info.valid_data);
    EXPECT_FALSE(DDS_SampleInfo_initialize(nullptr));
    // Finalizing null must simply return, whereas initializing null reports failure.
    DDS_SampleInfo_finalize(nullptr);
    DDS_SampleInfoSeq_finalize(&a);
    DDS_SampleInfoSeq_finalize(&b);
}

TEST(SampleInfo, CopyAndSequenceCopy) {
    const PRESSampleInfo core = filledCoreInfo();
    DDS_SampleInfo src;
    DDS_SampleInfo_copy_from_presentation_sample_infoI(&src, &core);
    DDS_SampleInfo dst = DDS_SAMPLEINFO_DEFAULT;
    EXPECT_FALSE(DDS_SampleInfo_copy(nullptr, &src));
    EXPECT_FALSE(DDS_SampleInfo_copy(&dst, nullptr));
    ASSERT_TRUE(DDS_SampleInfo_copy(&dst, &src));

    DDS_SampleInfoSeq from = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq to = DDS_SEQUENCE_INITIALIZER;
    // Element 0 keeps the default it was created with and element 1 receives the filled record, so
    // the sequence copy is tried on both.
    ASSERT_TRUE(DDS_SampleInfoSeq_ensure_length(&from, 2, 2));
    *DDS_SampleInfoSeq_get_reference(&from, 1) = dst;
    ASSERT_NE(DDS_SampleInfoSeq_copy(&to, &from), nullptr);
    EXPECT_TRUE(DDS_SampleInfoSeq_equals(&to, &from));
    // New slots hold the default; a changed member makes them differ.
    EXPECT_EQ(DDS_SampleInfoSeq_get_reference(&to, 0)->core_extension.encapsulation_id, 0xffffu);
    // Changing the copy alone must break the equality, which also shows that the two sequences do
    // not share a buffer.
    DDS_SampleInfoSeq_get_reference(&to, 1)->core_extension.priority = 99;
    EXPECT_FALSE(DDS_SampleInfoSeq_equals(&to, &from));
    DDS_SampleInfoSeq_finalize(&from);
    DDS_SampleInfoSeq_finalize(&to);
}

TEST(SampleInfo, StatesFromCore) {
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_SampleStateKind_from_presentation_state(PRES_READ_SAMPLE_STATE), DDS_READ_SAMPLE_STATE);
    EXPECT_EQ(DDS_ViewStateKind_from_presentation_state(PRES_NOT_NEW_VIEW_STATE), DDS_NOT_NEW_VIEW_STATE);
    EXPECT_EQ(DDS_InstanceStateKind_from_presentation_state(PRES_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE),
              DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE);
    // Known states must convert without a log message; the unknown ones below each leave one.
    EXPECT_EQ(log.size(), 0u);
    // The conversions run while the table is being built, so all three messages are already in the
    // log when the loop looks for them. Sample state 4, view state 0 and instance state 3 are no
    // single known state, and each gives 0xffff.
    struct Case {
        DDS_UnsignedLong got;
        const char *message;
    } cases[] = {
        {static_cast<DDS_UnsignedLong>(DDS_SampleStateKind_from_presentation_state(4)), "sample state (unknown state)"},
        {static_cast<DDS_UnsignedLong>(DDS_ViewStateKind_from_presentation_state(0)), "view state (unknown state)"},
        {static_cast<DDS_UnsignedLong>(DDS_InstanceStateKind_from_presentation_state(3)),
         "instance state (unknown state)"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.got, 0xffffu) << c.message;
        EXPECT_TRUE(log.contains(c.message)) << c.message;
    }
    // The public "not alive" constant is a mask covering both ways of not being alive, not a state
    // of its own.
    EXPECT_EQ(DDS_NOT_ALIVE_INSTANCE_STATE,
              DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE | DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE);
}

}  // namespace
