// Write parameters, sample information, acknowledgment records, coherent
// sets and virtual writers.
#include <cstring>

#include "dds_c/dds_c_write_params.h"
#include "dds_c/dds_c_sequence_util.h"
#include "infrastructure/sequence_impl.h"
#include "qolvcore/ntp_time.h"
#include "qolvcore/pres_sample_info.h"
#include "qolvcore/pres_types.h"

#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

static_assert(sizeof(DDS_InstanceHandle_t) == sizeof(PRESInstanceHandle));
static_assert(sizeof(DDS_CoherentSetInfo) == sizeof(PRESCoherentSetInfo));
static_assert(offsetof(DDS_CoherentSetInfo, value) == offsetof(PRESCoherentSetInfo, value));

namespace {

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

}  // namespace

extern "C" {

// ---- sample information -----------------------------------------------------

const DDS_SampleInfo DDS_SAMPLEINFO_DEFAULT = {
    DDS_TIME_INVALID_INITIALIZER,
    DDS_HANDLE_NIL_NATIVE,
    DDS_GUID_INITIALIZER,
    DDS_SEQUENCE_NUMBER_UNKNOWN_INITIALIZER,
    DDS_GUID_INITIALIZER,
    DDS_SEQUENCE_NUMBER_UNKNOWN_INITIALIZER,
    0,
    DDS_GUID_INITIALIZER,
    DDS_GUID_INITIALIZER,
    DDS_GUID_INITIALIZER,
    DDS_GUID_INITIALIZER,
    0,
    0,
};

void DDS_SampleInfo_get_sample_identity(const DDS_SampleInfo *self, DDS_SampleIdentity_t *identity) {
    identity->writer_guid = self->original_publication_virtual_guid;
    identity->sequence_number = self->original_publication_virtual_sequence_number;
}

void DDS_SampleInfo_get_related_sample_identity(const DDS_SampleInfo *self, DDS_SampleIdentity_t *identity) {
    identity->writer_guid = self->related_original_publication_virtual_guid;
    identity->sequence_number = self->related_original_publication_virtual_sequence_number;
}

// ---- write parameters -----------------------------------------------------------

const DDS_WriteParams_t DDS_WRITEPARAMS_DEFAULT = DDS_WRITEPARAMS_DEFAULT_INITIALIZER;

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

DDS_Boolean DDS_WriteParams_is_consistent(const DDS_WriteParams_t *self, DDS_Boolean writer_uses_xcdr2,
                                          DDS_Long key_hash_protection_mode) {
    static const char *const METHOD_NAME = "DDS_WriteParams_is_consistent";
    if (static_cast<DDS_UnsignedLong>(self->flag) >= 0x10000u) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "flag (only bits 0-15 are valid)");
        return DDS_BOOLEAN_FALSE;
    }
    const DDS_SampleIdentity_t &related = self->related_sample_identity;
    if (!isUnknownIdentity(related) &&
        (DDS_GUID_equals(&related.writer_guid, &DDS_GUID_UNKNOWN) ||
         sequenceNumberEquals(related.sequence_number, DDS_SEQUENCE_NUMBER_UNKNOWN))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "related_sample_identity");
        return DDS_BOOLEAN_FALSE;
    }
    DDS_UnsignedLong code = self->handle.isValid;
    if (code != 0) {
        bool handleIsXcdr2 = code == 3 || code == 4;
        if (handleIsXcdr2 != (writer_uses_xcdr2 != 0)) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_INCOMPATIBLE_INSTANCE_ss, "handle",
                             writer_uses_xcdr2 ? "xcdr2" : "xcdr");
            return DDS_BOOLEAN_FALSE;
        }
        bool protectedWriter = key_hash_protection_mode == DDS_WRITEPARAMS_KEY_HASH_PROTECTED;
        bool handleIsProtected = code == 2 || code == 4;
        bool handleIsPlain = code == 1 || code == 3;
        if (protectedWriter ? !handleIsProtected : !handleIsPlain) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_INCOMPATIBLE_INSTANCE_ss, "handle",
                             protectedWriter ? "Secure" : "Non-Secure");
            return DDS_BOOLEAN_FALSE;
        }
    }
    if (self->source_timestamp.sec >= 0 && self->source_timestamp.nanosec >= 1000000000u) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "source_timestamp");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_WriteParams_to_presentation_params(const DDS_WriteParams_t *self, PRESWriteParams *core,
                                            ZUVNtpTime *time_storage, PRESSequenceOctet *cookie_storage) {
    *core = PRES_WRITE_PARAMS_DEFAULT;
    if (!isUnknownIdentity(self->related_sample_identity)) {
        core->hasRelatedIdentity = 1;
        toCoreSequenceNumber(&core->relatedIdentity.sequenceNumber, self->related_sample_identity.sequence_number);
        DDS_GUID_copy_to_pres_guid(&self->related_sample_identity.writer_guid, &core->relatedIdentity.writerGuid);
    }
    core->handle = reinterpret_cast<const PRESInstanceHandle *>(&self->handle);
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

void DDS_WriteParams_resolve_auto(DDS_WriteParams_t *self, const PRESWriteParams *core) {
    if (!self->replace_automatic_values) {
        return;
    }
    DDS_GUID_copy_from_pres_guid(&self->identity.writer_guid, &core->identity.writerGuid);
    fromCoreSequenceNumber(&self->identity.sequence_number, core->identity.sequenceNumber);
}

void DDS_WriteParams_from_sample_info(DDS_WriteParams_t *self, const DDS_SampleInfo *info) {
    DDS_SampleInfo_get_sample_identity(info, &self->identity);
    DDS_SampleInfo_get_related_sample_identity(info, &self->related_sample_identity);
    self->source_timestamp = info->source_timestamp;
    self->handle = info->instance_handle;
    self->flag = info->flag;
    self->source_guid = info->source_guid;
    self->related_source_guid = info->related_source_guid;
    self->related_reader_guid = info->related_subscription_guid;
    self->extra_guid = info->topic_query_guid;
    self->extra_value_1 = info->sample_info_value_1;
    self->extra_value_2 = info->sample_info_value_2;
}

void DDS_WriteParams_to_pres_sample_info(const DDS_WriteParams_t *self, PRESSampleInfo *info) {
    *info = PRES_SAMPLE_INFO_DEFAULT;
    DDS_GUID_copy_to_pres_octet_guid(&self->identity.writer_guid, &info->sampleIdentityGuid);
    toCoreSequenceNumber(&info->sampleIdentitySequenceNumber, self->identity.sequence_number);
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

struct SampleInfoTraits : qolv::seq::PlainTraits<DDS_SampleInfo> {
    static constexpr const char *typeName = "DDS_SampleInfo";
    static bool prepare(DDS_SampleInfo *e, const DDS_TypeAllocationParams_t &) {
        *e = DDS_SAMPLEINFO_DEFAULT;
        return true;
    }
};

}  // namespace

DDS_SEQUENCE_DEFINE(DDS_VirtualWriterInfoSeq, VirtualWriterInfoTraits)
DDS_SEQUENCE_DEFINE(DDS_SampleInfoSeq, SampleInfoTraits)
