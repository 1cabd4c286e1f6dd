// The replication filter's configuration types as generated types: their
// member tables, the generated-type pattern for the sample operations and
// the interpreter's CDR, and their sequences.
#include <cstddef>

#include "dds_c/dds_c_replication_filter.h"
#include "infrastructure/sequence_impl.h"
#include "infrastructure/type_plugin_pattern.h"

using qolv::gen::Member;

extern "C" {
// These names have C linkage and the scoped form with colons. They repeat the text given to the
// struct descriptions below, so a renamed type has to be changed in both places.
const char *DDS_Filter_GuidTYPENAME = "DDS::Filter::Guid";
const char *DDS_Filter_SeqNumberTYPENAME = "DDS::Filter::SeqNumber";
const char *DDS_Filter_SourceComponentTYPENAME = "DDS::Filter::SourceComponent";
const char *DDS_Filter_ReplicationFilterTYPENAME = "DDS::Filter::ReplicationFilter";
}

namespace {

// A GUID is described as 16 plain octets, not as numbers, so no byte order applies to it. The
// replication filter compares the same octets directly and asserts that the array is as large as
// the one in DDS_GUID_t.
const Member kGuid[] = {QOLV_GEN_ARRAY(DDS_Filter_Guid, value, Octets, 16)};
QOLV_GEN_STRUCT_INFO(DDS_Filter_Guid, "DDS::Filter::Guid", Appendable, kGuid);

// The high half is signed and the low half unsigned, which the ordering of sequence numbers relies
// on: a low half of 0x80000000 has to rank above 1, and as a signed number it would be negative.
const Member kSeqNumber[] = {QOLV_GEN_MEMBER(DDS_Filter_SeqNumber, high, Long),
                             QOLV_GEN_MEMBER(DDS_Filter_SeqNumber, low, ULong)};
QOLV_GEN_STRUCT_INFO(DDS_Filter_SeqNumber, "DDS::Filter::SeqNumber", Appendable, kSeqNumber);

// Nested members refer to the descriptions of their own types, so those must be defined earlier in
// the file. An entry holds two GUIDs and a sequence number, 16 + 16 + 8 = 40 octets of content.
const Member kSourceComponent[] = {
    QOLV_GEN_NESTED(DDS_Filter_SourceComponent, source_virtual_guid, DDS_Filter_Guid_info),
    QOLV_GEN_NESTED(DDS_Filter_SourceComponent, selected_remote_provider, DDS_Filter_Guid_info),
    QOLV_GEN_NESTED(DDS_Filter_SourceComponent, last_published_virtual_sn, DDS_Filter_SeqNumber_info)};
QOLV_GEN_STRUCT_INFO(DDS_Filter_SourceComponent, "DDS::Filter::SourceComponent", Appendable, kSourceComponent);

// Gives the type-independent code the operations of this sequence type. It has to come before the
// table below, which refers to it.
const qolv::gen::SeqOps kSourceComponentSeqOps = QOLV_GEN_SEQ_OPS(DDS_Filter_SourceComponentSeq, true);

// The sequence member needs both the description of its element and the operations of its
// container; the string and the nested GUID need only one entry each. The order of definitions in
// this file follows from this: inner types first, the whole configuration last.
const Member kReplicationFilter[] = {QOLV_GEN_MEMBER(DDS_Filter_ReplicationFilter, user_filter, String),
                                     QOLV_GEN_NESTED(DDS_Filter_ReplicationFilter, self_guid, DDS_Filter_Guid_info),
                                     QOLV_GEN_SEQUENCE(DDS_Filter_ReplicationFilter, source_components, Sequence,
                                                       &DDS_Filter_SourceComponent_info, kSourceComponentSeqOps)};
QOLV_GEN_STRUCT_INFO(DDS_Filter_ReplicationFilter, "DDS::Filter::ReplicationFilter", Appendable, kReplicationFilter);

// Takes the element functions as template arguments, so that each traits struct below only has to
// add its name.
template <class T, auto Init, auto Fini, auto Copy>
struct ElementTraits : qolv::seq::StructParamsTraits<T, Init, Fini, Copy> {};

// The functions named here are defined by the macros further down; their declarations are enough
// for use as template arguments.
struct GuidTraits : ElementTraits<DDS_Filter_Guid, DDS_Filter_Guid_initialize_w_params,
                                  DDS_Filter_Guid_finalize_w_params, DDS_Filter_Guid_copy> {
    // This is the C name of the type with underscores, not the scoped name that the type name
    // constants hold.
    static constexpr const char *typeName = "DDS_Filter_Guid";
};
struct SeqNumberTraits : ElementTraits<DDS_Filter_SeqNumber, DDS_Filter_SeqNumber_initialize_w_params,
                                       DDS_Filter_SeqNumber_finalize_w_params, DDS_Filter_SeqNumber_copy> {
    static constexpr const char *typeName = "DDS_Filter_SeqNumber";
};
// Elements go through the struct's own functions, so its nested GUIDs and sequence number are
// handled as its member table describes.
struct SourceComponentTraits
    : ElementTraits<DDS_Filter_SourceComponent, DDS_Filter_SourceComponent_initialize_w_params,
                    DDS_Filter_SourceComponent_finalize_w_params, DDS_Filter_SourceComponent_copy> {
    static constexpr const char *typeName = "DDS_Filter_SourceComponent";
};
// An element here owns a string and a sequence. Copying it octet by octet would leave two owners
// of the same memory, which is why the type's own copy and finalize functions are supplied.
struct ReplicationFilterTraits
    : ElementTraits<DDS_Filter_ReplicationFilter, DDS_Filter_ReplicationFilter_initialize_w_params,
                    DDS_Filter_ReplicationFilter_finalize_w_params, DDS_Filter_ReplicationFilter_copy> {
    static constexpr const char *typeName = "DDS_Filter_ReplicationFilter";
};

}  // namespace

// Each type gets two expansions, one for the sample operations and one for CDR, both driven by the
// same description. A new type needs the pair, a member table and, if it is used in sequences,
// traits and a sequence definition.
QOLV_GEN_DEFINE_TYPE(DDS_Filter_Guid, DDS_Filter_Guid_info)
QOLV_GEN_DEFINE_CDR(DDS_Filter_Guid, DDS_Filter_Guid_info)
QOLV_GEN_DEFINE_TYPE(DDS_Filter_SeqNumber, DDS_Filter_SeqNumber_info)
QOLV_GEN_DEFINE_CDR(DDS_Filter_SeqNumber, DDS_Filter_SeqNumber_info)
QOLV_GEN_DEFINE_TYPE(DDS_Filter_SourceComponent, DDS_Filter_SourceComponent_info)
QOLV_GEN_DEFINE_CDR(DDS_Filter_SourceComponent, DDS_Filter_SourceComponent_info)
QOLV_GEN_DEFINE_TYPE(DDS_Filter_ReplicationFilter, DDS_Filter_ReplicationFilter_info)
QOLV_GEN_DEFINE_CDR(DDS_Filter_ReplicationFilter, DDS_Filter_ReplicationFilter_info)

DDS_SEQUENCE_DEFINE(DDS_Filter_GuidSeq, GuidTraits)
DDS_SEQUENCE_DEFINE(DDS_Filter_SeqNumberSeq, SeqNumberTraits)
DDS_SEQUENCE_DEFINE(DDS_Filter_SourceComponentSeq, SourceComponentTraits)
DDS_SEQUENCE_DEFINE(DDS_Filter_ReplicationFilterSeq, ReplicationFilterTraits)
