// The sample information content filters decide on, and the type codes by
// which SQL filter expressions name its members ("@sample_identity...",
// or the short "@si..." forms).
#include <cstring>
#include <initializer_list>
#include <utility>

#include "dds_c/dds_c_content_filter.h"
#include "qolvcore/pres_filter_sample_info.h"
#include "runtime/log_private.h"

#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

namespace {

char *text(const char *s) { return const_cast<char *>(s); }

// A struct type code of the library, made once and never freed: members
// name the type codes of the nested records.
struct StaticStruct {
    DDS_TypeCode tc;
    DDS_TypeCodeMember members[6];

    StaticStruct(const char *name, std::initializer_list<std::pair<const char *, DDS_TypeCode *>> list) {
        tc = DDS_TypeCode DDS_TYPECODE_STATIC_INITIALIZER(DDS_TK_STRUCT, 0);
        tc.name = text(name);
        uint32_t i = 0;
        for (const auto &entry : list) {
            DDS_TypeCodeMember &m = members[i];
            m = DDS_TypeCodeMember{};
            m.name = text(entry.first);
            m.id = int32_t(i);
            m.bits = ZUV_CDR_MEMBER_NOT_BITFIELD;
            m.type = entry.second;
            m.flags = ZUV_CDR_MEMBER_FLAG_REQUIRED;
            m.visibility = ZUV_CDR_MEMBER_VISIBILITY_PUBLIC;
            m.representation_count = 1;
            m.annotations = ZUVXCdrTypeCodeAnnotations ZUV_XCDR_TYPECODE_ANNOTATIONS_DEFAULT;
            ++i;
        }
        tc.member_count = i;
        tc.members = members;
    }
};

DDS_TypeCode *guidValueArray() {
    static DDS_TypeCode array = [] {
        DDS_TypeCode a = DDS_TYPECODE_STATIC_INITIALIZER(DDS_TK_ARRAY, 0);
        a.length = 16;
        a.dimension_count = 1;
        a.content_type = &DDS_g_tc_octet;
        return a;
    }();
    return &array;
}

// The four types in one naming: index 0 long names, 1 short names.
struct InfoTypes {
    StaticStruct guid;
    StaticStruct sequenceNumber;
    StaticStruct sampleIdentity;
    StaticStruct info;

    explicit InfoTypes(bool shortNames)
        : guid("DDS_GUID", {{shortNames ? "v" : "value", guidValueArray()}}),
          sequenceNumber("DDS_SequenceNumber",
                         {{shortNames ? "h" : "high", &DDS_g_tc_long}, {shortNames ? "l" : "low", &DDS_g_tc_ulong}}),
          sampleIdentity("DDS_SampleIdentity", {{shortNames ? "wg" : "writer_guid", &guid.tc},
                                                {shortNames ? "sn" : "sequence_number", &sequenceNumber.tc}}),
          info("DDS_FilterSampleInfo", {{shortNames ? "rsi" : "related_sample_identity", &sampleIdentity.tc},
                                        {shortNames ? "rsg" : "related_source_guid", &guid.tc},
                                        {shortNames ? "rrg" : "related_reader_guid", &guid.tc},
                                        {shortNames ? "si" : "sample_identity", &sampleIdentity.tc},
                                        {shortNames ? "sg" : "source_guid", &guid.tc},
                                        {shortNames ? "prio" : "priority", &DDS_g_tc_long}}) {}
};

InfoTypes &types(bool shortNames) {
    // Built on first use; the language makes concurrent first calls wait.
    static InfoTypes longNames(false);
    static InfoTypes shortOnes(true);
    return shortNames ? shortOnes : longNames;
}

void copyIdentity(DDS_SampleIdentity_t *to, const PRESOctetSampleIdentity &from) {
    DDS_GUID_copy_from_pres_octet_guid(&to->writer_guid, &from.writerGuid);
    to->sequence_number.high = from.sequenceNumber.high;
    to->sequence_number.low = from.sequenceNumber.low;
}

}  // namespace

extern "C" {

const DDS_FilterSampleInfo DDS_FILTERSAMPLEINFO_DEFAULT = DDS_FILTERSAMPLEINFO_INITIALIZER;

void DDS_FilterSampleInfo_initialize(DDS_FilterSampleInfo *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_FilterSampleInfo_initialize", DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    *self = DDS_FILTERSAMPLEINFO_DEFAULT;
}

void DDS_FilterSampleInfo_finalize(DDS_FilterSampleInfo *) {}

DDS_FilterSampleInfo *DDS_FilterSampleInfo_copy(DDS_FilterSampleInfo *self, const DDS_FilterSampleInfo *src) {
    if (self == nullptr || src == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_FilterSampleInfo_copy", DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "src");
        return nullptr;
    }
    *self = *src;
    return self;
}

DDS_Boolean DDS_FilterSampleInfo_equals(const DDS_FilterSampleInfo *left, const DDS_FilterSampleInfo *right) {
    if (left == nullptr || right == nullptr) return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    bool equal = DDS_SampleIdentity_equals(&left->sample_identity, &right->sample_identity) &&
                 DDS_SampleIdentity_equals(&left->related_sample_identity, &right->related_sample_identity) &&
                 DDS_GUID_equals(&left->related_source_guid, &right->related_source_guid) &&
                 DDS_GUID_equals(&left->related_reader_guid, &right->related_reader_guid) &&
                 DDS_GUID_equals(&left->source_guid, &right->source_guid) && left->priority == right->priority;
    return equal ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void DDS_FilterSampleInfo_from_pres_filter_sample_info(DDS_FilterSampleInfo *self, const PRESFilterSampleInfo *other) {
    if (self == nullptr || other == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_FilterSampleInfo_from_pres_filter_sample_info", DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "other");
        return;
    }
    self->priority = other->priority;
    copyIdentity(&self->related_sample_identity, other->relatedSampleIdentity);
    copyIdentity(&self->sample_identity, other->sampleIdentity);
    DDS_GUID_copy_from_pres_octet_guid(&self->related_source_guid, &other->relatedSourceGuid);
    DDS_GUID_copy_from_pres_octet_guid(&self->related_reader_guid, &other->relatedReaderGuid);
    DDS_GUID_copy_from_pres_octet_guid(&self->source_guid, &other->sourceGuid);
}

DDS_TypeCode *DDS_GUID_get_typecode(void) { return &types(false).guid.tc; }
DDS_TypeCode *DDS_GUID_get_typecode_w_short_names(void) { return &types(true).guid.tc; }
DDS_TypeCode *DDS_SequenceNumber_get_typecode(void) { return &types(false).sequenceNumber.tc; }
DDS_TypeCode *DDS_SequenceNumber_get_typecode_w_short_names(void) { return &types(true).sequenceNumber.tc; }
DDS_TypeCode *DDS_SampleIdentity_get_typecode(void) { return &types(false).sampleIdentity.tc; }
DDS_TypeCode *DDS_SampleIdentity_get_typecode_w_short_names(void) { return &types(true).sampleIdentity.tc; }
DDS_TypeCode *DDS_FilterSampleInfo_get_typecode(void) { return &types(false).info.tc; }
DDS_TypeCode *DDS_FilterSampleInfo_get_typecode_w_short_names(void) { return &types(true).info.tc; }

}  // extern "C"
