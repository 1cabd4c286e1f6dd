// The infrastructure IDL types: each is its member table and two lines of
// the generated-type pattern.
#include <cstddef>

#include "infrastructure/infrastructure_type_infos.h"
#include "infrastructure/sequence_impl.h"
#include "infrastructure/type_plugin_pattern.h"

using qolv::gen::Member;
using qolv::gen::TypeInfo;
using qolv::gen::TypeState;

extern "C" {
// Describes each type by a table of its members, from which the QOLV_GEN macros define the type's
// functions. The order of definition matters: sequences come before their operation tables, and a
// type's description comes before the types that embed it. Two functions at the end serialize a
// bare DataHolder sequence by wrapping it in a helper struct that has a description of its own.
// The accessors then hand selected descriptions to other code.
const char *DDS_GUID_tTYPENAME = "DDS::GUID_t";
const char *DDS_SequenceNumber_tTYPENAME = "DDS::SequenceNumber_t";
const char *DDS_LocatorReachabilityLocator_tTYPENAME = "DDS::LocatorReachabilityLocator_t";
const char *DDS_Property_tTYPENAME = "DDS::Property_t";
const char *DDS_BinaryProperty_tTYPENAME = "DDS::BinaryProperty_t";
const char *DDS_DataHolderTYPENAME = "DDS::DataHolder";
const char *DDS_DataHolderSeqHelperTYPENAME = "DDS::DataHolderSeqHelper";
const char *DDS_BuiltinTopicKey_tTYPENAME = "DDS::BuiltinTopicKey_t";
const char *DDS_MessageIdentityTYPENAME = "DDS::MessageIdentity";
const char *DDS_RTPSTime_tTYPENAME = "DDS::RTPSTime_t";
}

// ---- the struct-element sequences of these types ------------------------------------

namespace {
// Ties sequence elements to the type's own _ex initialize and finalize functions and its copy.
// These are the functions of the described type, so the sequence and the single value share one
// set of lifecycle rules.
struct BinaryPropertyTraits : qolv::seq::StructExTraits<DDS_BinaryProperty_t, DDS_BinaryProperty_t_initialize_ex,
                                                        DDS_BinaryProperty_t_finalize_ex, DDS_BinaryProperty_t_copy> {
    static constexpr const char *typeName = "DDS_BinaryProperty_t";
};
struct DataHolderTraits : qolv::seq::StructExTraits<DDS_DataHolder, DDS_DataHolder_initialize_ex,
                                                    DDS_DataHolder_finalize_ex, DDS_DataHolder_copy> {
    static constexpr const char *typeName = "DDS_DataHolder";
};
}  // namespace

// Has to precede the operation tables below, which are built from the functions of these
// sequences.
DDS_SEQUENCE_DEFINE(DDS_BinaryPropertySeq, BinaryPropertyTraits)
DDS_SEQUENCE_DEFINE(DDS_DataHolderSeq, DataHolderTraits)

namespace {

// The flag is false for the octet sequence and true for the three whose elements are structs.
const qolv::gen::SeqOps kOctetSeqOps = QOLV_GEN_SEQ_OPS(DDS_OctetSeq, false);
const qolv::gen::SeqOps kPropertySeqOps = QOLV_GEN_SEQ_OPS(DDS_PropertySeq, true);
const qolv::gen::SeqOps kBinaryPropertySeqOps = QOLV_GEN_SEQ_OPS(DDS_BinaryPropertySeq, true);
const qolv::gen::SeqOps kDataHolderSeqOps = QOLV_GEN_SEQ_OPS(DDS_DataHolderSeq, true);

// The array length is stated by hand and must match the 16 octets of the value member.
const Member kGuid[] = {QOLV_GEN_ARRAY(DDS_GUID_t, value, Octets, 16)};
// Defines DDS_GUID_t_info, the name that the nested member of DDS_MessageIdentity and guidInfo
// refer to.
QOLV_GEN_TYPE_INFO(DDS_GUID_t, "DDS::GUID_t", false, false, kGuid);

// The members are listed high half first.
const Member kSequenceNumber[] = {QOLV_GEN_MEMBER(DDS_SequenceNumber_t, high, Long),
                                  QOLV_GEN_MEMBER(DDS_SequenceNumber_t, low, ULong)};
QOLV_GEN_TYPE_INFO(DDS_SequenceNumber_t, "DDS::SequenceNumber_t", false, false, kSequenceNumber);

const Member kReachability[] = {QOLV_GEN_MEMBER(DDS_LocatorReachabilityLocator_t, kind, Long),
                                QOLV_GEN_MEMBER(DDS_LocatorReachabilityLocator_t, port, ULong),
                                QOLV_GEN_ARRAY(DDS_LocatorReachabilityLocator_t, address, Octets, 16)};
QOLV_GEN_TYPE_INFO(DDS_LocatorReachabilityLocator_t, "DDS::LocatorReachabilityLocator_t", false, false, kReachability);

const Member kProperty[] = {QOLV_GEN_MEMBER(DDS_Property_t, name, String),
                            QOLV_GEN_MEMBER(DDS_Property_t, value, String)};
QOLV_GEN_TYPE_INFO(DDS_Property_t, "DDS::Property_t", false, false, kProperty);

// The value is a sequence of plain octets, so there is no element description and a null pointer
// is given in its place.
const Member kBinaryProperty[] = {QOLV_GEN_MEMBER(DDS_BinaryProperty_t, name, String),
                                  QOLV_GEN_SEQUENCE(DDS_BinaryProperty_t, value, Sequence, nullptr, kOctetSeqOps)};
QOLV_GEN_TYPE_INFO(DDS_BinaryProperty_t, "DDS::BinaryProperty_t", false, false, kBinaryProperty);

// Takes the addresses of the property and binary property descriptions, which is why both are
// defined above. An added member needs an entry here, as the table is what describes the struct.
const Member kDataHolder[] = {
    QOLV_GEN_MEMBER(DDS_DataHolder, class_id, String),
    QOLV_GEN_SEQUENCE(DDS_DataHolder, properties, Sequence, &DDS_Property_t_info, kPropertySeqOps),
    QOLV_GEN_SEQUENCE(DDS_DataHolder, binary_properties, Sequence, &DDS_BinaryProperty_t_info, kBinaryPropertySeqOps)};
QOLV_GEN_TYPE_INFO(DDS_DataHolder, "DDS::DataHolder", false, false, kDataHolder);

// PointerSequence, not Sequence: the helper holds a pointer to a sequence owned elsewhere, as its
// use in the two buffer functions below shows.
const Member kDataHolderSeqHelper[] = {QOLV_GEN_SEQUENCE(DDS_DataHolderSeqHelper, DataHolderSequence, PointerSequence,
                                                         &DDS_DataHolder_info, kDataHolderSeqOps)};
QOLV_GEN_TYPE_INFO(DDS_DataHolderSeqHelper, "DDS::DataHolderSeqHelper", false, false, kDataHolderSeqHelper);

const Member kBuiltinTopicKey[] = {QOLV_GEN_ARRAY(DDS_BuiltinTopicKey_t, value, ULongs, 4)};
QOLV_GEN_TYPE_INFO(DDS_BuiltinTopicKey_t, "DDS::BuiltinTopicKey_t", false, false, kBuiltinTopicKey);

// Embeds the GUID by its description, so a change to the GUID's table carries over here. The
// sequence number is a single 64-bit member, not the high and low pair of DDS_SequenceNumber_t.
const Member kMessageIdentity[] = {QOLV_GEN_NESTED(DDS_MessageIdentity, source_guid, DDS_GUID_t_info),
                                   QOLV_GEN_MEMBER(DDS_MessageIdentity, sequence_number, LongLong)};
QOLV_GEN_TYPE_INFO(DDS_MessageIdentity, "DDS::MessageIdentity", false, false, kMessageIdentity);

const Member kKeyHashValue[] = {QOLV_GEN_ARRAY(DDS_KeyHashValue, value, Octets, 16)};
// The one description here with the last flag set, and the one type with no QOLV_GEN_DEFINE_CDR
// line below.
QOLV_GEN_TYPE_INFO(DDS_KeyHashValue, "DDS::KeyHashValue", false, true, kKeyHashValue);

const Member kRtpsTime[] = {QOLV_GEN_MEMBER(DDS_RTPSTime_t, sec, ULong), QOLV_GEN_MEMBER(DDS_RTPSTime_t, frac, ULong)};
QOLV_GEN_TYPE_INFO(DDS_RTPSTime_t, "DDS::RTPSTime_t", true, false, kRtpsTime);

}  // namespace

// Each line takes the type and its description; these stand outside the unnamed namespace, while
// the descriptions stay private to it. The CDR line is what supplies the buffer functions, such as
// the helper's that are called below.
QOLV_GEN_DEFINE_TYPE(DDS_GUID_t, DDS_GUID_t_info)
QOLV_GEN_DEFINE_CDR(DDS_GUID_t, DDS_GUID_t_info)
QOLV_GEN_DEFINE_TYPE(DDS_SequenceNumber_t, DDS_SequenceNumber_t_info)
QOLV_GEN_DEFINE_CDR(DDS_SequenceNumber_t, DDS_SequenceNumber_t_info)
QOLV_GEN_DEFINE_TYPE(DDS_LocatorReachabilityLocator_t, DDS_LocatorReachabilityLocator_t_info)
QOLV_GEN_DEFINE_CDR(DDS_LocatorReachabilityLocator_t, DDS_LocatorReachabilityLocator_t_info)
QOLV_GEN_DEFINE_TYPE(DDS_Property_t, DDS_Property_t_info)
QOLV_GEN_DEFINE_CDR(DDS_Property_t, DDS_Property_t_info)
QOLV_GEN_DEFINE_TYPE(DDS_BinaryProperty_t, DDS_BinaryProperty_t_info)
QOLV_GEN_DEFINE_CDR(DDS_BinaryProperty_t, DDS_BinaryProperty_t_info)
QOLV_GEN_DEFINE_TYPE(DDS_DataHolder, DDS_DataHolder_info)
QOLV_GEN_DEFINE_CDR(DDS_DataHolder, DDS_DataHolder_info)
QOLV_GEN_DEFINE_TYPE(DDS_DataHolderSeqHelper, DDS_DataHolderSeqHelper_info)
QOLV_GEN_DEFINE_CDR(DDS_DataHolderSeqHelper, DDS_DataHolderSeqHelper_info)
QOLV_GEN_DEFINE_TYPE(DDS_BuiltinTopicKey_t, DDS_BuiltinTopicKey_t_info)
QOLV_GEN_DEFINE_CDR(DDS_BuiltinTopicKey_t, DDS_BuiltinTopicKey_t_info)
QOLV_GEN_DEFINE_TYPE(DDS_MessageIdentity, DDS_MessageIdentity_info)
QOLV_GEN_DEFINE_CDR(DDS_MessageIdentity, DDS_MessageIdentity_info)
QOLV_GEN_DEFINE_TYPE(DDS_KeyHashValue, DDS_KeyHashValue_info)
QOLV_GEN_DEFINE_TYPE(DDS_RTPSTime_t, DDS_RTPSTime_t_info)
QOLV_GEN_DEFINE_CDR(DDS_RTPSTime_t, DDS_RTPSTime_t_info)

extern "C" {

// A sequence has no description of its own, so it is presented as the single member of a helper
// struct. The return value is the helper plugin's result, passed on unchanged.
DDS_Boolean DDS_DataHolderSeq_serialize_to_cdr_buffer(char *buffer, DDS_UnsignedLong *length,
                                                      const DDS_DataHolderSeq *seq) {
    // The cast is needed because the helper's member is not const; serializing is meant to read
    // only. The helper borrows the sequence and must not be finalized, as the caller still owns
    // it.
    DDS_DataHolderSeqHelper helper = {const_cast<DDS_DataHolderSeq *>(seq)};
    return DDS_DataHolderSeqHelperPlugin_serialize_to_cdr_buffer_ex(buffer, length, &helper,
                                                                    DDS_AUTO_DATA_REPRESENTATION);
}

// The helper points at the caller's sequence, so the decoded elements land there directly with no
// copy afterwards. The sequence must therefore be initialized before the call.
DDS_Boolean DDS_DataHolderSeq_deserialize_from_cdr_buffer(DDS_DataHolderSeq *seq, const char *buffer,
                                                          DDS_UnsignedLong length) {
    DDS_DataHolderSeqHelper helper = {seq};
    return DDS_DataHolderSeqHelperPlugin_deserialize_from_cdr_buffer(&helper, buffer, length);
}

}  // extern "C"

namespace qolv::gen::infra {

// The descriptions have internal linkage, so other translation units reach them through these
// functions. Property, binary property and the sequence helper have no accessor; a type elsewhere
// that embeds one of them would need a new one here and in the header.
const TypeInfo &guidInfo() { return DDS_GUID_t_info; }
const TypeInfo &sequenceNumberInfo() { return DDS_SequenceNumber_t_info; }
const TypeInfo &keyHashValueInfo() { return DDS_KeyHashValue_info; }
const TypeInfo &rtpsTimeInfo() { return DDS_RTPSTime_t_info; }
const TypeInfo &messageIdentityInfo() { return DDS_MessageIdentity_info; }
const TypeInfo &dataHolderInfo() { return DDS_DataHolder_info; }
const TypeInfo &builtinTopicKeyInfo() { return DDS_BuiltinTopicKey_t_info; }
const TypeInfo &locatorReachabilityLocatorInfo() { return DDS_LocatorReachabilityLocator_t_info; }

}  // namespace qolv::gen::infra
