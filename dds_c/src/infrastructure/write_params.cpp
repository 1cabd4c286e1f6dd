// Write parameters, sample information, acknowledgment records, coherent
// sets and virtual writers.
#include <cstring>

#include "dds_c/dds_c_write_params.h"
#include "dds_c/dds_c_sequence_util.h"
#include "infrastructure/sequence_impl.h"
#include "qolvcore/ntp_time.h"
#include "qolvcore/pres_sample_info.h"
#include "qolvcore/pres_types.h"

// Moves the records that travel with a sample between their DDS form and the core's. Sample
// information and coherent set information have the core's memory layout, proved by the assertions
// below at compile time, so they are handed over by casting a pointer. Write parameters have their
// own layout: one function checks them, others convert them member by member, and
// DDS_WriteParams_resolve_auto brings the core's identity back. Cookies and response data have
// their own copy and finalize functions, so a record holding them must be initialized before it is
// copied into and finalized afterwards.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

// Handles and coherent set information reach the core by pointer cast, in
// DDS_WriteParams_to_presentation_params and DDS_CoherentSetInfo_equals. A change on one side that
// breaks this stops the build here.
static_assert(sizeof(DDS_InstanceHandle_t) == sizeof(PRESInstanceHandle));
static_assert(sizeof(DDS_CoherentSetInfo) == sizeof(PRESCoherentSetInfo));
static_assert(offsetof(DDS_CoherentSetInfo, value) == offsetof(PRESCoherentSetInfo, value));

// The sample information is the core's record: a lent read hands the
// core's records to the application unchanged, so every member must sit
// where the core puts it.
#define QOLV_SAME_MEMBER(dds, core)                                                  \
    static_assert(offsetof(DDS_SampleInfo, dds) == offsetof(PRESSampleInfo, core) && \
                  sizeof(DDS_SampleInfo::dds) == sizeof(PRESSampleInfo::core))
// Each line pairs a DDS member with the core member that must have its offset and size. A pair
// that is not listed goes unchecked, so a new member needs a line of its own.
QOLV_SAME_MEMBER(sample_state, sampleState);
QOLV_SAME_MEMBER(view_state, viewState);
QOLV_SAME_MEMBER(instance_state, instanceState);
QOLV_SAME_MEMBER(source_timestamp, sourceTimestamp);
QOLV_SAME_MEMBER(instance_handle, instanceHandle);
QOLV_SAME_MEMBER(publication_handle, publicationHandle);
QOLV_SAME_MEMBER(disposed_generation_count, disposedGenerationCount);
QOLV_SAME_MEMBER(no_writers_generation_count, noWritersGenerationCount);
QOLV_SAME_MEMBER(sample_rank, sampleRank);
QOLV_SAME_MEMBER(generation_rank, generationRank);
QOLV_SAME_MEMBER(absolute_generation_rank, absoluteGenerationRank);
QOLV_SAME_MEMBER(valid_data, validData);
// From here some names differ between the two sides: core_timestamp is the reception time, and
// core_sequence_number_1 and core_sequence_number_2 are the publication and reception numbers.
// Those two have the same size, so only the offset half of the check would notice them swapped.
QOLV_SAME_MEMBER(core_timestamp, receptionTimestamp);
QOLV_SAME_MEMBER(core_sequence_number_1, publicationSequenceNumber);
QOLV_SAME_MEMBER(core_sequence_number_2, receptionSequenceNumber);
QOLV_SAME_MEMBER(core_guid, originalPublicationGuid);
QOLV_SAME_MEMBER(core_guid_sequence_number, originalPublicationSequenceNumber);
QOLV_SAME_MEMBER(sample_identity_guid, sampleIdentityGuid);
QOLV_SAME_MEMBER(sample_identity_sequence_number, sampleIdentitySequenceNumber);
QOLV_SAME_MEMBER(related_identity_guid, relatedIdentityGuid);
QOLV_SAME_MEMBER(related_identity_sequence_number, relatedIdentitySequenceNumber);
QOLV_SAME_MEMBER(flag, flag);
QOLV_SAME_MEMBER(source_guid, sourceGuid);
QOLV_SAME_MEMBER(related_source_guid, relatedSourceGuid);
QOLV_SAME_MEMBER(related_reader_guid, relatedReaderGuid);
QOLV_SAME_MEMBER(topic_query_guid, topicQueryGuid);
// The extension is checked as a whole and then member by member, because an outer struct of equal
// offset and size could still have two inner members in exchanged places.
QOLV_SAME_MEMBER(core_extension, extension);
QOLV_SAME_MEMBER(core_extension.extra_value_1, extension.extraValue1);
QOLV_SAME_MEMBER(core_extension.extra_value_2, extension.extraValue2);
QOLV_SAME_MEMBER(core_extension.priority, extension.priority);
QOLV_SAME_MEMBER(core_extension.encapsulation_id, extension.encapsulationId);
QOLV_SAME_MEMBER(core_extension.coherent_set, extension.coherentSet);
#undef QOLV_SAME_MEMBER
static_assert(sizeof(DDS_SampleInfo) == sizeof(PRESSampleInfo) && alignof(DDS_SampleInfo) == alignof(PRESSampleInfo));
// The checks above treat a time, a sequence number or a handle as one block. These look inside it:
// with seconds and nanoseconds exchanged on one side, the block would keep its offset and size and
// only this check would fail.
static_assert(sizeof(DDS_Time_t) == sizeof(PRESSampleInfoTime) &&
              offsetof(DDS_Time_t, nanosec) == offsetof(PRESSampleInfoTime, nanosec));
static_assert(sizeof(DDS_SequenceNumber_t) == sizeof(REDASequenceNumber) &&
              offsetof(DDS_SequenceNumber_t, low) == offsetof(REDASequenceNumber, low));
static_assert(offsetof(DDS_InstanceHandle_t, isValid) == offsetof(PRESInstanceHandle, isValid));

namespace {

// True only for an identity equal to the unknown one as a whole. A known GUID with an unknown
// sequence number gives false, which DDS_WriteParams_is_consistent needs to find half-filled
// identities.
bool isUnknownIdentity(const DDS_SampleIdentity_t &id) {
    return DDS_SampleIdentity_equals(&id, &DDS_UNKNOWN_SAMPLE_IDENTITY) != 0;
}

bool sequenceNumberEquals(const DDS_SequenceNumber_t &a, const DDS_SequenceNumber_t &b) {
    return a.high == b.high && a.low == b.low;
}

void toCoreSequenceNumber(REDASequenceNumber *to, const DDS_SequenceNumber_t &from) {
    to->high = from.high;
    to->low = from.low;
}

void fromCoreSequenceNumber(DDS_SequenceNumber_t *to, const REDASequenceNumber &from) {
    to->high = from.high;
    to->low = from.low;
}

// Views the record in place, without a copy, so what the core writes lands in the caller's record.
// This rests on the layout assertions above.
PRESSampleInfo *asCore(DDS_SampleInfo *info) { return reinterpret_cast<PRESSampleInfo *>(info); }
const PRESSampleInfo *asCore(const DDS_SampleInfo *info) { return reinterpret_cast<const PRESSampleInfo *>(info); }

}  // namespace

extern "C" {

// ---- sample information -----------------------------------------------------

const DDS_SampleInfo DDS_SAMPLEINFO_DEFAULT = DDS_SAMPLEINFO_DEFAULT_INITIALIZER;

// State values pass through unchanged, so the core and DDS constants must agree. Only an exact
// single state is accepted; anything else, a mask of both states included, is logged and comes
// back as the "any" mask, since there is no error return. The view and instance state conversions
// below work the same way.
DDS_SampleStateKind DDS_SampleStateKind_from_presentation_state(DDS_Long state) {
    if (state == PRES_READ_SAMPLE_STATE || state == PRES_NOT_READ_SAMPLE_STATE) {
        return static_cast<DDS_SampleStateKind>(state);
    }
    DDSLog_exception(SUBMODULE, "DDS_SampleStateKind_from_presentation_state", DDS_LOG_GET_FAILURE_s,
                     "sample state (unknown state)");
    return static_cast<DDS_SampleStateKind>(DDS_ANY_SAMPLE_STATE);
}

DDS_ViewStateKind DDS_ViewStateKind_from_presentation_state(DDS_Long state) {
    if (state == PRES_NEW_VIEW_STATE || state == PRES_NOT_NEW_VIEW_STATE) {
        return static_cast<DDS_ViewStateKind>(state);
    }
    DDSLog_exception(SUBMODULE, "DDS_ViewStateKind_from_presentation_state", DDS_LOG_GET_FAILURE_s,
                     "view state (unknown state)");
    return static_cast<DDS_ViewStateKind>(DDS_ANY_VIEW_STATE);
}

DDS_InstanceStateKind DDS_InstanceStateKind_from_presentation_state(DDS_Long state) {
    if (state == PRES_ALIVE_INSTANCE_STATE || state == PRES_NOT_ALIVE_DISPOSED_INSTANCE_STATE ||
        state == PRES_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE) {
        return static_cast<DDS_InstanceStateKind>(state);
    }
    DDSLog_exception(SUBMODULE, "DDS_InstanceStateKind_from_presentation_state", DDS_LOG_GET_FAILURE_s,
                     "instance state (unknown state)");
    return static_cast<DDS_InstanceStateKind>(DDS_ANY_INSTANCE_STATE);
}

// Overwrites the whole record and releases nothing, so a record already in use has to go through
// DDS_SampleInfo_finalize first.
DDS_Boolean DDS_SampleInfo_initialize(DDS_SampleInfo *self) {
    if (self == nullptr) {
        return DDS_BOOLEAN_FALSE;
    }
    *self = DDS_SAMPLEINFO_DEFAULT;
    return DDS_BOOLEAN_TRUE;
}

void DDS_SampleInfo_finalize(DDS_SampleInfo *self) {
    if (self != nullptr) {
        PRESSampleInfo_finalize(asCore(self));
    }
}

// Leaves the copying to the core instead of assigning the struct, and the core sees the target's
// old content too, so self must have been initialized.
DDS_Boolean DDS_SampleInfo_copy(DDS_SampleInfo *self, const DDS_SampleInfo *src) {
    if (self == nullptr || src == nullptr) {
        return DDS_BOOLEAN_FALSE;
    }
    return PRESSampleInfo_copy(asCore(self), asCore(src)) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void DDS_SampleInfo_get_sample_identity(const DDS_SampleInfo *self, DDS_SampleIdentity_t *identity) {
    identity->writer_guid = self->sample_identity_guid;
    identity->sequence_number = self->sample_identity_sequence_number;
}

void DDS_SampleInfo_get_related_sample_identity(const DDS_SampleInfo *self, DDS_SampleIdentity_t *identity) {
    identity->writer_guid = self->related_identity_guid;
    identity->sequence_number = self->related_identity_sequence_number;
}

// Returns the core's own record under its DDS type. Nothing is copied, so the result is valid only
// as long as the core's record is.
const DDS_SampleInfo *DDS_SampleInfo_from_presentation_sample_infoI(const PRESSampleInfo *info) {
    return reinterpret_cast<const DDS_SampleInfo *>(info);
}

// Copies the bytes as they stand, without the core's copy function. A pointer in the record is
// copied as a pointer, so both records then refer to the same data, and whatever self held before
// is overwritten without being released.
void DDS_SampleInfo_copy_from_presentation_sample_infoI(DDS_SampleInfo *self, const PRESSampleInfo *info) {
    std::memcpy(static_cast<void *>(self), info, sizeof *self);
}

// ---- write parameters -----------------------------------------------------------

const DDS_WriteParams_t DDS_WRITEPARAMS_DEFAULT = DDS_WRITEPARAMS_DEFAULT_INITIALIZER;

// Sets up raw memory. The zeroing must come before the copy, because DDS_WriteParams_t_copy writes
// into the cookie sequence already in self and would otherwise work on random contents. On a
// record in use this would lose the cookie's buffer; DDS_WriteParams_reset is meant for that case.
void DDS_WriteParams_t_initialize(DDS_WriteParams_t *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_WriteParams_t_initialize", DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    std::memset(self, 0, sizeof *self);
    DDS_WriteParams_t_copy(self, &DDS_WRITEPARAMS_DEFAULT);
}

DDS_Boolean DDS_WriteParams_t_finalize(DDS_WriteParams_t *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_WriteParams_t_finalize", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_Cookie_t_finalize(&self->cookie);
}

// Returns a used record to the defaults. The cookie must be let go first, released or, if on loan,
// detached, because the initialize at the end zeroes the sequence and with it the reference to its
// buffer.
void DDS_WriteParams_reset(DDS_WriteParams_t *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_WriteParams_reset", DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    DDS_Cookie_t_finalize(&self->cookie);
    if (!DDS_OctetSeq_has_ownership(&self->cookie.value)) {
        // A cookie lent by the core is the core's: drop the loan.
        DDS_OctetSeq_unloan(&self->cookie.value);
    }
    DDS_WriteParams_t_initialize(self);
}

// self must be initialized, as the cookie is copied into the sequence it already has. If that
// fails the result is null and self is mixed: members assigned before the cookie are new, those
// after it still old.
DDS_WriteParams_t *DDS_WriteParams_t_copy(DDS_WriteParams_t *self, const DDS_WriteParams_t *src) {
    static const char *const METHOD_NAME = "DDS_WriteParams_t_copy";
    if (self == nullptr || src == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "src");
        return nullptr;
    }
    if (self == src) {
        return self;
    }
    self->replace_automatic_values = src->replace_automatic_values;
    self->identity = src->identity;
    self->related_sample_identity = src->related_sample_identity;
    self->source_timestamp = src->source_timestamp;
    if (DDS_Cookie_t_copy(&self->cookie, &src->cookie) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, "cookie");
        return nullptr;
    }
    self->handle = src->handle;
    self->priority = src->priority;
    self->flush_on_write = src->flush_on_write;
    self->flag = src->flag;
    self->source_guid = src->source_guid;
    self->related_source_guid = src->related_source_guid;
    self->related_reader_guid = src->related_reader_guid;
    self->extra_guid = src->extra_guid;
    self->extra_value_1 = src->extra_value_1;
    self->extra_value_2 = src->extra_value_2;
    return self;
}

// Two null pointers are equal, a single null is not. The comparison covers the same members that
// DDS_WriteParams_t_copy carries over, so a new member belongs in both.
DDS_Boolean DDS_WriteParams_equals(const DDS_WriteParams_t *left, const DDS_WriteParams_t *right) {
    if (left == nullptr || right == nullptr) {
        return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
    bool equal = left->replace_automatic_values == right->replace_automatic_values &&
                 DDS_SampleIdentity_equals(&left->identity, &right->identity) &&
                 DDS_SampleIdentity_equals(&left->related_sample_identity, &right->related_sample_identity) &&
                 left->source_timestamp.sec == right->source_timestamp.sec &&
                 left->source_timestamp.nanosec == right->source_timestamp.nanosec &&
                 DDS_Cookie_equals(&left->cookie, &right->cookie) &&
                 DDS_InstanceHandle_equals(&left->handle, &right->handle) && left->priority == right->priority &&
                 left->flush_on_write == right->flush_on_write && left->flag == right->flag &&
                 DDS_GUID_equals(&left->source_guid, &right->source_guid) &&
                 DDS_GUID_equals(&left->related_source_guid, &right->related_source_guid) &&
                 DDS_GUID_equals(&left->related_reader_guid, &right->related_reader_guid) &&
                 DDS_GUID_equals(&left->extra_guid, &right->extra_guid) &&
                 left->extra_value_1 == right->extra_value_1 && left->extra_value_2 == right->extra_value_2;
    return equal ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Tests flag, related identity, handle and timestamp in that order and stops at the first misfit,
// so one call logs at most one problem. self is not tested for null.
DDS_Boolean DDS_WriteParams_is_consistent(const DDS_WriteParams_t *self, DDS_Boolean writer_uses_xcdr2,
                                          DDS_Long key_hash_protection_mode) {
    static const char *const METHOD_NAME = "DDS_WriteParams_is_consistent";
    // 0xFFFF is the largest flag accepted and 0x10000 the first refused. The cast to unsigned
    // makes a negative value fail too, since -1 becomes 0xFFFFFFFF.
    if (static_cast<DDS_UnsignedLong>(self->flag) >= 0x10000u) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "flag (only bits 0-15 are valid)");
        return DDS_BOOLEAN_FALSE;
    }
    const DDS_SampleIdentity_t &related = self->related_sample_identity;
    // A wholly unknown identity means no related sample and passes. Otherwise both halves must be
    // known: a real writer GUID with an unknown sequence number is refused, and so is the reverse.
    if (!isUnknownIdentity(related) && (DDS_GUID_equals(&related.writer_guid, &DDS_GUID_UNKNOWN) ||
                                        sequenceNumberEquals(related.sequence_number, DDS_SEQUENCE_NUMBER_UNKNOWN))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "related_sample_identity");
        return DDS_BOOLEAN_FALSE;
    }
    // isValid holds a code here, not just true or false. 0 means no handle and skips the checks, 1
    // and 2 are plain and protected handles for xcdr, 3 and 4 plain and protected ones for xcdr2.
    // With an xcdr2 writer in protected mode only 4 passes: 1 and 2 fail the encoding test, while
    // 3 gets through that and fails the protection test, logged as "Secure".
    DDS_UnsignedLong code = self->handle.isValid;
    if (code != 0) {
        bool handleIsXcdr2 = code == 3 || code == 4;
        if (handleIsXcdr2 != (writer_uses_xcdr2 != 0)) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_INCOMPATIBLE_INSTANCE_ss, "handle",
                             writer_uses_xcdr2 ? "xcdr2" : "xcdr");
            return DDS_BOOLEAN_FALSE;
        }
        bool protectedWriter = key_hash_protection_mode == DDS_WRITEPARAMS_KEY_HASH_PROTECTED;
        // Protected and plain are tested apart, not as opposites, so a code outside 1 to 4 is
        // neither. With an xcdr writer a code of 7 gets past the encoding test, as it is not
        // xcdr2, and is refused here in both modes.
        bool handleIsProtected = code == 2 || code == 4;
        bool handleIsPlain = code == 1 || code == 3;
        if (protectedWriter ? !handleIsProtected : !handleIsPlain) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_INCOMPATIBLE_INSTANCE_ss, "handle",
                             protectedWriter ? "Secure" : "Non-Secure");
            return DDS_BOOLEAN_FALSE;
        }
    }
    // Negative seconds mean that no timestamp was given, so the nanoseconds are then ignored. With
    // 5 seconds, 999999999 nanoseconds pass and 1000000000 are refused.
    if (self->source_timestamp.sec >= 0 && self->source_timestamp.nanosec >= 1000000000u) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "source_timestamp");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// The result borrows its data: it points at self->handle, time_storage and cookie_storage, so all
// three must outlive its use. self->identity is not passed on and the core's default stays there;
// DDS_WriteParams_resolve_auto covers the way back.
void DDS_WriteParams_to_presentation_params(const DDS_WriteParams_t *self, PRESWriteParams *core,
                                            ZUVNtpTime *time_storage, PRESSequenceOctet *cookie_storage) {
    *core = PRES_WRITE_PARAMS_DEFAULT;
    if (!isUnknownIdentity(self->related_sample_identity)) {
        core->hasRelatedIdentity = 1;
        toCoreSequenceNumber(&core->relatedIdentity.sequenceNumber, self->related_sample_identity.sequence_number);
        DDS_GUID_copy_to_pres_guid(&self->related_sample_identity.writer_guid, &core->relatedIdentity.writerGuid);
    }
    core->handle = reinterpret_cast<const PRESInstanceHandle *>(&self->handle);
    // With negative seconds the core's default time pointer stays and time_storage is left
    // unwritten, so the caller must not read it then.
    if (self->source_timestamp.sec >= 0) {
        DDS_Time_to_ntp_time(&self->source_timestamp, time_storage);
        core->sourceTimestamp = time_storage;
    }
    DDS_Cookie_to_presentation_qos_policy(&self->cookie, cookie_storage);
    core->cookie = cookie_storage;
    core->priority = self->priority;
    core->flushOnWrite = self->flush_on_write ? 1 : 0;
    core->flag = static_cast<uint32_t>(self->flag);
    DDS_GUID_copy_to_pres_guid(&self->related_reader_guid, &core->relatedReaderGuid);
    DDS_GUID_copy_to_pres_guid(&self->source_guid, &core->sourceGuid);
    DDS_GUID_copy_to_pres_guid(&self->related_source_guid, &core->relatedSourceGuid);
    DDS_GUID_copy_to_pres_guid(&self->extra_guid, &core->extraGuid);
    core->extraValue1 = self->extra_value_1;
    core->extraValue2 = self->extra_value_2;
}

// Only the identity is written back, and only if replace_automatic_values asks for it; without
// that flag self stays as the caller filled it.
void DDS_WriteParams_resolve_auto(DDS_WriteParams_t *self, const PRESWriteParams *core) {
    if (!self->replace_automatic_values) {
        return;
    }
    DDS_GUID_copy_from_pres_guid(&self->identity.writer_guid, &core->identity.writerGuid);
    fromCoreSequenceNumber(&self->identity.sequence_number, core->identity.sequenceNumber);
}

// Carries a sample's metadata over to write parameters. Cookie, priority, flush_on_write and
// replace_automatic_values are not touched and keep their values, so self must be initialized
// first. The topic query GUID goes into extra_guid, and DDS_WriteParams_to_pres_sample_info maps
// it back.
void DDS_WriteParams_from_sample_info(DDS_WriteParams_t *self, const DDS_SampleInfo *info) {
    DDS_SampleInfo_get_sample_identity(info, &self->identity);
    DDS_SampleInfo_get_related_sample_identity(info, &self->related_sample_identity);
    self->source_timestamp = info->source_timestamp;
    self->handle = info->instance_handle;
    self->flag = info->flag;
    self->source_guid = info->source_guid;
    self->related_source_guid = info->related_source_guid;
    self->related_reader_guid = info->related_reader_guid;
    self->extra_guid = info->topic_query_guid;
    self->extra_value_1 = info->core_extension.extra_value_1;
    self->extra_value_2 = info->core_extension.extra_value_2;
}

// Starts from the core's defaults, so members that write parameters have no value for, such as the
// sample states, ranks and reception time, are still defined.
void DDS_WriteParams_to_pres_sample_info(const DDS_WriteParams_t *self, PRESSampleInfo *info) {
    *info = PRES_SAMPLE_INFO_DEFAULT;
    DDS_GUID_copy_to_pres_octet_guid(&self->identity.writer_guid, &info->sampleIdentityGuid);
    toCoreSequenceNumber(&info->sampleIdentitySequenceNumber, self->identity.sequence_number);
    // The sample identity also serves as the original publication's identity. These lines copy the
    // converted values, so they must stay below the conversion.
    info->originalPublicationGuid = info->sampleIdentityGuid;
    info->originalPublicationSequenceNumber = info->sampleIdentitySequenceNumber;
    DDS_GUID_copy_to_pres_octet_guid(&self->related_sample_identity.writer_guid, &info->relatedIdentityGuid);
    toCoreSequenceNumber(&info->relatedIdentitySequenceNumber, self->related_sample_identity.sequence_number);
    if (self->source_timestamp.sec >= 0) {
        info->sourceTimestamp.sec = self->source_timestamp.sec;
        info->sourceTimestamp.nanosec = self->source_timestamp.nanosec;
    }
    DDS_InstanceHandle_tcopy_to_pres_instance_handle(&self->handle, &info->instanceHandle);
    info->flag = static_cast<uint32_t>(self->flag);
    DDS_GUID_copy_to_pres_octet_guid(&self->source_guid, &info->sourceGuid);
    DDS_GUID_copy_to_pres_octet_guid(&self->related_source_guid, &info->relatedSourceGuid);
    DDS_GUID_copy_to_pres_octet_guid(&self->related_reader_guid, &info->relatedReaderGuid);
    DDS_GUID_copy_to_pres_octet_guid(&self->extra_guid, &info->topicQueryGuid);
    info->extension.extraValue1 = self->extra_value_1;
    info->extension.extraValue2 = self->extra_value_2;
}

// ---- acknowledgment ----------------------------------------------------------

void DDS_AcknowledgmentInfo_initialize(DDS_AcknowledgmentInfo *self) {
    // The default replaces the whole record, so a cookie or response data already in it would be
    // lost, not released.
    static const DDS_AcknowledgmentInfo kDefault = DDS_ACKNOWLEDGMENT_INFO_DEFAULT_INITIALIZER;
    *self = kDefault;
}

void DDS_AcknowledgmentInfo_finalize(DDS_AcknowledgmentInfo *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_AcknowledgmentInfo_finalize", DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    DDS_Cookie_t_finalize(&self->cookie);
    DDS_AckResponseData_t_finalize(&self->response_data);
}

// self must be initialized. A failure returns null and leaves a mix: if the response data cannot
// be copied, the cookie and the members before it are already the new ones.
DDS_AcknowledgmentInfo *DDS_AcknowledgmentInfo_copy(DDS_AcknowledgmentInfo *self, const DDS_AcknowledgmentInfo *src) {
    static const char *const METHOD_NAME = "DDS_AcknowledgmentInfo_copy";
    if (self == nullptr || src == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "src");
        return nullptr;
    }
    self->valid_response_data = src->valid_response_data;
    self->subscription_handle = src->subscription_handle;
    self->sample_identity = src->sample_identity;
    if (DDS_Cookie_t_copy(&self->cookie, &src->cookie) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, "cookie");
        return nullptr;
    }
    if (DDS_AckResponseData_t_copy(&self->response_data, &src->response_data) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, "response_data");
        return nullptr;
    }
    return self;
}

// Response data is compared even when valid_response_data is false on both sides, so two
// acknowledgments without a valid response can still differ by leftover data.
DDS_Boolean DDS_AcknowledgmentInfo_equals(const DDS_AcknowledgmentInfo *left, const DDS_AcknowledgmentInfo *right) {
    if (left == nullptr || right == nullptr) {
        return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
    return DDS_AckResponseData_equals(&left->response_data, &right->response_data) &&
                   DDS_Cookie_equals(&left->cookie, &right->cookie) &&
                   DDS_SampleIdentity_equals(&left->sample_identity, &right->sample_identity) &&
                   DDS_InstanceHandle_equals(&left->subscription_handle, &right->subscription_handle) &&
                   left->valid_response_data == right->valid_response_data
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

// ---- coherent sets and virtual writers ------------------------------------------

const DDS_CoherentSetInfo DDS_COHERENTSETINFO_DEFAULT = DDS_COHERENTSETINFO_DEFAULT_INITIALIZER;

void DDS_CoherentSetInfo_copy(DDS_CoherentSetInfo *self, const DDS_CoherentSetInfo *src) { *self = *src; }

// Nulls are settled here, so the core's comparison gets two real records. The casts rest on the
// assertions at the top.
DDS_Boolean DDS_CoherentSetInfo_equals(const DDS_CoherentSetInfo *left, const DDS_CoherentSetInfo *right) {
    if (left == nullptr || right == nullptr) {
        return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
    return PRESCoherentSetInfo_equal(reinterpret_cast<const PRESCoherentSetInfo *>(left),
                                     reinterpret_cast<const PRESCoherentSetInfo *>(right))
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

void DDS_VirtualWriterInfo_copy(DDS_VirtualWriterInfo *self, const DDS_VirtualWriterInfo *src) {
    if (self == nullptr || src == nullptr) {
        return;
    }
    *self = *src;
}

void DDS_VirtualWriterInfo_fromWriterHistoryOriginalWriterInfo(DDS_VirtualWriterInfo *self,
                                                               const PRESOriginalWriterInfo *info) {
    DDS_GUID_copy_from_pres_guid(&self->virtual_guid, &info->guid);
    fromCoreSequenceNumber(&self->virtual_sequence_number, info->sequenceNumber);
}

}  // extern "C"

namespace {

struct VirtualWriterInfoTraits : qolv::seq::PlainTraits<DDS_VirtualWriterInfo> {
    static constexpr const char *typeName = "DDS_VirtualWriterInfo";
};

// Member by member: the record has padding.
bool sampleInfoEquals(const DDS_SampleInfo *a, const DDS_SampleInfo *b) {
    auto sn = [](const DDS_SequenceNumber_t &x, const DDS_SequenceNumber_t &y) { return sequenceNumberEquals(x, y); };
    auto time = [](const DDS_Time_t &x, const DDS_Time_t &y) { return x.sec == y.sec && x.nanosec == y.nanosec; };
    auto guid = [](const DDS_GUID_t &x, const DDS_GUID_t &y) { return DDS_GUID_equals(&x, &y) != 0; };
    const DDS_SampleInfoCoreExtension &ea = a->core_extension;
    const DDS_SampleInfoCoreExtension &eb = b->core_extension;
    // Handles are compared as raw bytes, so two handles that are both invalid still make the
    // records differ if their other bytes do.
    return a->sample_state == b->sample_state && a->view_state == b->view_state &&
           a->instance_state == b->instance_state && time(a->source_timestamp, b->source_timestamp) &&
           std::memcmp(&a->instance_handle, &b->instance_handle, sizeof a->instance_handle) == 0 &&
           std::memcmp(&a->publication_handle, &b->publication_handle, sizeof a->publication_handle) == 0 &&
           a->disposed_generation_count == b->disposed_generation_count &&
           a->no_writers_generation_count == b->no_writers_generation_count && a->sample_rank == b->sample_rank &&
           a->generation_rank == b->generation_rank && a->absolute_generation_rank == b->absolute_generation_rank &&
           a->valid_data == b->valid_data && time(a->core_timestamp, b->core_timestamp) &&
           sn(a->core_sequence_number_1, b->core_sequence_number_1) &&
           sn(a->core_sequence_number_2, b->core_sequence_number_2) && guid(a->core_guid, b->core_guid) &&
           sn(a->core_guid_sequence_number, b->core_guid_sequence_number) &&
           guid(a->sample_identity_guid, b->sample_identity_guid) &&
           sn(a->sample_identity_sequence_number, b->sample_identity_sequence_number) &&
           guid(a->related_identity_guid, b->related_identity_guid) &&
           sn(a->related_identity_sequence_number, b->related_identity_sequence_number) && a->flag == b->flag &&
           guid(a->source_guid, b->source_guid) && guid(a->related_source_guid, b->related_source_guid) &&
           guid(a->related_reader_guid, b->related_reader_guid) && guid(a->topic_query_guid, b->topic_query_guid) &&
           ea.extra_value_1 == eb.extra_value_1 && ea.extra_value_2 == eb.extra_value_2 && ea.priority == eb.priority &&
           ea.encapsulation_id == eb.encapsulation_id && ea.reserved == eb.reserved;
}

// Gives the sequence the same functions that single records use, because finalize and copy go
// through the core and a plain assignment would bypass it.
struct SampleInfoTraits : qolv::seq::StructTraits<DDS_SampleInfo, DDS_SampleInfo_initialize, DDS_SampleInfo_finalize,
                                                  DDS_SampleInfo_copy, sampleInfoEquals> {
    static constexpr const char *typeName = "DDS_SampleInfo";
};

}  // namespace

DDS_SEQUENCE_DEFINE(DDS_VirtualWriterInfoSeq, VirtualWriterInfoTraits)
DDS_SEQUENCE_DEFINE(DDS_SampleInfoSeq, SampleInfoTraits)
DDS_SEQUENCE_DEFINE_EQUALS(DDS_SampleInfoSeq)
