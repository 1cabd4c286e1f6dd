// Return codes: translation of the core's result codes, names, and the
// two directions of the status-mask translation.
#include <array>
#include <cstdint>

#include "dds_c/dds_c_infrastructure.h"
#include "qolvcore/log.h"
#include "qolvcore/result.h"

namespace {

// Indexed by the offset of a core result code from its base.
constexpr std::array<DDS_ReturnCode_t, ZUV_RESULT_LAST_OFFSET + 1> kFromCore = {
    DDS_RETCODE_OK,                       // 0
    DDS_RETCODE_ERROR,                    // 1
    DDS_RETCODE_UNSUPPORTED,              // 2
    DDS_RETCODE_OUT_OF_RESOURCES,         // 3
    DDS_RETCODE_NOT_ENABLED,              // 4
    DDS_RETCODE_IMMUTABLE_POLICY,         // 5
    DDS_RETCODE_INCONSISTENT_POLICY,      // 6
    DDS_RETCODE_PRECONDITION_NOT_MET,     // 7
    DDS_RETCODE_ERROR,                    // 8
    DDS_RETCODE_BAD_PARAMETER,            // 9
    DDS_RETCODE_TIMEOUT,                  // 10
    DDS_RETCODE_ERROR,                    // 11
    DDS_RETCODE_PRECONDITION_NOT_MET,     // 12
    DDS_RETCODE_BAD_PARAMETER,            // 13
    DDS_RETCODE_PRECONDITION_NOT_MET,     // 14
    DDS_RETCODE_PRECONDITION_NOT_MET,     // 15
    DDS_RETCODE_PRECONDITION_NOT_MET,     // 16
    DDS_RETCODE_PRECONDITION_NOT_MET,     // 17
    DDS_RETCODE_PRECONDITION_NOT_MET,     // 18
    DDS_RETCODE_ERROR,                    // 19
    DDS_RETCODE_PRECONDITION_NOT_MET,     // 20
    DDS_RETCODE_ERROR,                    // 21
    DDS_RETCODE_PRECONDITION_NOT_MET,     // 22
    DDS_RETCODE_ERROR,                    // 23
    DDS_RETCODE_ERROR,                    // 24
    DDS_RETCODE_ERROR,                    // 25
    DDS_RETCODE_ERROR,                    // 26
    DDS_RETCODE_ERROR,                    // 27
    DDS_RETCODE_ERROR,                    // 28
    DDS_RETCODE_ERROR,                    // 29
    DDS_RETCODE_ERROR,                    // 30
    DDS_RETCODE_NOT_ALLOWED_BY_SECURITY,  // 31
};

// Indexed by the numeric value of the return code, so the order must follow the DDS_RETCODE_
// constants: 3 gives "DDS_RETCODE_BAD_PARAMETER". It differs from the order of kFromCore, where
// offset 3 means OUT_OF_RESOURCES.
constexpr std::array<const char *, 13> kNames = {
    "DDS_RETCODE_OK",
    "DDS_RETCODE_ERROR",
    "DDS_RETCODE_UNSUPPORTED",
    "DDS_RETCODE_BAD_PARAMETER",
    "DDS_RETCODE_PRECONDITION_NOT_MET",
    "DDS_RETCODE_OUT_OF_RESOURCES",
    "DDS_RETCODE_NOT_ENABLED",
    "DDS_RETCODE_IMMUTABLE_POLICY",
    "DDS_RETCODE_INCONSISTENT_POLICY",
    "DDS_RETCODE_ALREADY_DELETED",
    "DDS_RETCODE_TIMEOUT",
    "DDS_RETCODE_NO_DATA",
    "DDS_RETCODE_ILLEGAL_OPERATION",
};

// One status kind as a pair of bits. Both mask translations read the same rows, so adding a row
// extends both directions at once.
struct MaskRow {
    // Bit of the kind in a DDS_StatusMask.
    uint32_t api;
    // Bit of the same kind in the core's mask. No two rows share a value, so translating back
    // cannot mix two kinds.
    uint32_t core;
};

// Every status kind with a bit on both sides.
constexpr MaskRow kMaskRows[] = {
    {DDS_INCONSISTENT_TOPIC_STATUS, 0x1},
    {DDS_OFFERED_DEADLINE_MISSED_STATUS, 0x200},
    {DDS_REQUESTED_DEADLINE_MISSED_STATUS, 0x20},
    {DDS_OFFERED_INCOMPATIBLE_QOS_STATUS, 0x400},
    {DDS_REQUESTED_INCOMPATIBLE_QOS_STATUS, 0x40},
    {DDS_SAMPLE_LOST_STATUS, 0x2},
    {DDS_SAMPLE_REJECTED_STATUS, 0x8},
    {DDS_DATA_ON_READERS_STATUS, 0x4},
    {DDS_DATA_AVAILABLE_STATUS, 0x80},
    {DDS_LIVELINESS_LOST_STATUS, 0x100},
    {DDS_LIVELINESS_CHANGED_STATUS, 0x10},
    {DDS_PUBLICATION_MATCHED_STATUS, 0x2000},
    {DDS_SUBSCRIPTION_MATCHED_STATUS, 0x4000},
    {DDS_DATA_WRITER_EMPTY_VIRTUAL_WRITER_STATUS, 0x400000},
    {DDS_INVALID_LOCAL_IDENTITY_ADVANCE_NOTICE_STATUS, 0x200000},
    {DDS_SERVICE_REQUEST_ACCEPTED_STATUS, 0x100000},
    {DDS_DATA_WRITER_APPLICATION_ACKNOWLEDGMENT_STATUS, 0x80000},
    {DDS_DATA_WRITER_INSTANCE_REPLACED_STATUS, 0x40000},
    {DDS_RELIABLE_WRITER_CACHE_CHANGED_STATUS, 0x8000},
    {DDS_RELIABLE_READER_ACTIVITY_CHANGED_STATUS, 0x800},
    {DDS_DATA_WRITER_CACHE_CALLBACKS_STATUS, 0x10000},
    {DDS_DATA_WRITER_SAMPLE_REMOVED_STATUS, 0x20000},
};

}  // namespace

extern "C" {

// Turns a core result into a DDS return code through its distance from ZUV_RESULT_BASE. The base
// itself gives OK and base + 10 gives TIMEOUT.
DDS_ReturnCode_t DDS_ReturnCode_from_presentation_return_codeI(DDS_Long coreResult) {
    // Codes below the base wrap to large offsets and land on ERROR too.
    uint32_t offset = static_cast<uint32_t>(coreResult) - static_cast<uint32_t>(ZUV_RESULT_BASE);
    // The table has ZUV_RESULT_LAST_OFFSET + 1 entries, so the last offset is still a valid index.
    return offset <= ZUV_RESULT_LAST_OFFSET ? kFromCore[offset] : DDS_RETCODE_ERROR;
}

// Returns string literals, so the caller must not free the result and may keep it.
const char *DDS_ReturnCode_toString(DDS_ReturnCode_t retcode) {
    // The table covers 0 to 12; 13 and above fall through to the tests below.
    if (retcode >= 0 && static_cast<size_t>(retcode) < kNames.size()) return kNames[retcode];
    // This code lies outside the contiguous range of the table and needs its own test.
    if (retcode == DDS_RETCODE_NOT_ALLOWED_BY_SECURITY) return "DDS_RETCODE_NOT_ALLOWED_BY_SECURITY";
    return "UNKNOWN";
}

// Logs the name in quotes, for example 'DDS_RETCODE_TIMEOUT'; an unmapped code is logged as
// 'UNKNOWN'.
void DDS_ReturnCode_print(DDS_ReturnCode_t retcode) {
    ZUVLogParamString_printWithParams(0, 0, 0, __FILE__, __LINE__, "DDS_ReturnCode_print", "'%s'\n",
                                      DDS_ReturnCode_toString(retcode));
}

// Translates bit by bit, so combined masks work: OFFERED_DEADLINE_MISSED with SAMPLE_LOST gives
// 0x200 | 0x2 = 0x202. A bit without a row is dropped, so a mask with every bit set gives
// 0x7FEFFF, not all ones.
DDS_UnsignedLong DDS_StatusMask_get_presentation_maskI(DDS_StatusMask mask) {
    uint32_t out = 0;
    for (const MaskRow &row : kMaskRows) {
        if ((mask & row.api) != 0) out |= row.core;
    }
    return out;
}

// The reverse walk over the same rows: core mask 0x90 is 0x80 | 0x10 and gives DATA_AVAILABLE with
// LIVELINESS_CHANGED. Core bit 0x1000 has no row and disappears.
DDS_StatusMask DDS_StatusMask_get_dds_maskI(DDS_UnsignedLong coreMask) {
    uint32_t out = 0;
    for (const MaskRow &row : kMaskRows) {
        if ((coreMask & row.core) != 0) out |= row.api;
    }
    return out;
}

}  // extern "C"
