// The participant built-in topic sample: its value operations (initialise,
// finalise, deep copy, equality, print, fill from the core's participant
// parameters), its sequence and typed reader, and its type support, which
// registers the type plug-in of participant_builtin_plugin.cpp.
#include <cstring>

#include "builtin/builtin_member_conversions.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_participant_builtin_topic_data.h"
#include "dds_c/dds_c_string.h"
#include "infrastructure/sequence_impl.h"
#include "infrastructure/typed_endpoint_pattern.h"
#include "qolvcore/cdr_print.h"
#include "qolvcore/disc_builtin.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_type_plugin.h"
#include "runtime/log_private.h"

// Gives the participant sample its value operations and exposes them through the C type-support
// functions, the sequence and the typed reader. A sample must be initialised before it is copied
// into, filled or finalised, since several members own storage. Creation pairs heap allocation
// with initialisation, and destruction reverses both. Most variants with extra arguments drop them
// and call the basic form, so a change there reaches them too. A new member has to be added to
// copy and equality alike, and to initialisation and finalisation if it owns storage.
#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

using ParticipantData = DDS_ParticipantBuiltinTopicData;

namespace {

// Logs the member and returns false, so that copyMembers can report a failure and leave in one
// statement.
bool copyFailed(const char *member) {
    DDSLog_exception(SUBMODULE, "DDS_ParticipantBuiltinTopicData_copy", DDS_LOG_COPY_FAILURE_s, member);
    return false;
}

// Copies member by member and stops at the first failure, without undoing what was done. If
// participant_name fails, the members from key to product_version already hold the source's
// values, while service, partition and the rest after it still hold the old ones. The destination
// stays a valid sample to finalise, but its contents are then a mixture.
bool copyMembers(ParticipantData *self, const ParticipantData *src) {
    self->key = src->key;
    if (DDS_UserDataQosPolicy_copy(&self->user_data, &src->user_data) == nullptr) return copyFailed("user_data");
    if (DDS_PropertyQosPolicy_copy(&self->property, &src->property) == nullptr) return copyFailed("property");
    if (DDS_TransportInfoSeq_copy(&self->transport_info, &src->transport_info) == nullptr) {
        return copyFailed(" transport properties");
    }
    // Members copied by plain assignment are exactly those for which finalizeMembers releases
    // nothing. A member that owns storage needs its copy function instead; assigning it would
    // leave two samples releasing the same buffer.
    self->rtps_protocol_version = src->rtps_protocol_version;
    self->rtps_vendor_id = src->rtps_vendor_id;
    self->dds_builtin_endpoints = src->dds_builtin_endpoints;
    self->domain_id = src->domain_id;
    if (DDS_LocatorSeq_copy(&self->metatraffic_unicast_locators, &src->metatraffic_unicast_locators) == nullptr) {
        return copyFailed("metatraffic_unicast_locators");
    }
    if (DDS_LocatorSeq_copy(&self->metatraffic_multicast_locators, &src->metatraffic_multicast_locators) == nullptr) {
        return copyFailed("metatraffic_multicast_locators");
    }
    if (DDS_LocatorSeq_copy(&self->default_unicast_locators, &src->default_unicast_locators) == nullptr) {
        return copyFailed("default_unicast_locators");
    }
    self->lease_duration = src->lease_duration;
    self->product_version = src->product_version;
    if (DDS_EntityNameQosPolicy_copy(&self->participant_name, &src->participant_name) == nullptr) {
        return copyFailed("participant_name");
    }
    self->reachability_lease_duration = src->reachability_lease_duration;
    self->vendor_builtin_endpoints = src->vendor_builtin_endpoints;
    self->trust_protection_info = src->trust_protection_info;
    self->trust_algorithm_info = src->trust_algorithm_info;
    self->service = src->service;
    if (DDS_PartitionQosPolicy_copy(&self->partition, &src->partition) == nullptr) return copyFailed("partition");
    self->partial_configuration = src->partial_configuration;
    return true;
}

// A difference is an ordinary answer rather than an error, so it goes to the local log, not to the
// exception log that a failed copy uses.
bool unequal(const char *member) {
    DDSLog_local(SUBMODULE, "DDS_ParticipantBuiltinTopicData_equals", DDS_LOG_COMPARE_UNEQUAL_s, member);
    return false;
}

// Goes through the library's comparison, where 0 means equal.
bool sameDuration(const DDS_Duration_t &a, const DDS_Duration_t &b) { return DDS_Duration_compare(&a, &b) == 0; }

// Checks the same members that copyMembers copies and returns at the first difference, so the log
// names one member even if several differ. Two samples that differ in domain_id and partition are
// reported as unequal in domain_id, since partition is compared last.
bool equalMembers(const ParticipantData *l, const ParticipantData *r) {
    if (!DDS_BuiltinTopicKey_equals(&l->key, &r->key)) return unequal("key");
    if (!DDS_UserDataQosPolicy_equals(&l->user_data, &r->user_data)) return unequal("user_data");
    if (!DDS_PropertyQosPolicy_equals(&l->property, &r->property, DDS_BOOLEAN_FALSE)) return unequal("property");
    if (!DDS_TransportInfoSeq_equals(&l->transport_info, &r->transport_info)) return unequal("transport_info");
    // Both numbers must match: 2.1 and 2.2 share the major number but are unequal through the
    // minor one.
    if (l->rtps_protocol_version.major != r->rtps_protocol_version.major ||
        l->rtps_protocol_version.minor != r->rtps_protocol_version.minor) {
        return unequal("rtps_protocol_version");
    }
    // An RTPS vendor id is two octets, and both are compared: {1, 1} and {1, 2} are unequal.
    if (std::memcmp(l->rtps_vendor_id.vendorId, r->rtps_vendor_id.vendorId, 2) != 0) return unequal("rtps_vendor_id");
    if (l->dds_builtin_endpoints != r->dds_builtin_endpoints) return unequal("dds_builtin_endpoints");
    if (l->domain_id != r->domain_id) return unequal("domain_id");
    if (!DDS_LocatorSeq_equals(&l->metatraffic_unicast_locators, &r->metatraffic_unicast_locators)) {
        return unequal("metatraffic_unicast_locators");
    }
    if (!DDS_LocatorSeq_equals(&l->metatraffic_multicast_locators, &r->metatraffic_multicast_locators)) {
        return unequal("metatraffic_multicast_locators");
    }
    if (!DDS_LocatorSeq_equals(&l->default_unicast_locators, &r->default_unicast_locators)) {
        return unequal("default_unicast_locators");
    }
    if (!sameDuration(l->lease_duration, r->lease_duration)) return unequal("lease_duration");
    if (DDS_ProductVersion_compare(&l->product_version, &r->product_version) != 0) return unequal("product_version");
    if (!DDS_EntityNameQosPolicy_equals(&l->participant_name, &r->participant_name)) {
        return unequal("participant_name");
    }
    if (!sameDuration(l->reachability_lease_duration, r->reachability_lease_duration)) {
        return unequal("reachability_lease_duration");
    }
    if (l->vendor_builtin_endpoints != r->vendor_builtin_endpoints) return unequal("vendor_builtin_endpoints");
    if (!DDS_ServiceQosPolicy_equals(&l->service, &r->service)) return unequal("service");
    // The two masks are compared exactly, so a single differing bit in either makes the samples
    // unequal.
    if (l->trust_protection_info.bitmask != r->trust_protection_info.bitmask ||
        l->trust_protection_info.plugin_bitmask != r->trust_protection_info.plugin_bitmask) {
        return unequal("trust_protection_info");
    }
    if (!DDS_ParticipantTrustAlgorithmInfo_equals(&l->trust_algorithm_info, &r->trust_algorithm_info)) {
        return unequal("trust_algorithm_info");
    }
    if (l->partial_configuration != r->partial_configuration) return unequal("partial_configuration");
    if (!DDS_PartitionQosPolicy_equals(&l->partition, &r->partition)) return unequal("partition");
    return true;
}

// Releases the storage of the eight members that own some, and neither frees the structure nor
// resets the scalar members. The list must match the members that copyMembers copies by function;
// one left out would leak with each sample.
void finalizeMembers(ParticipantData *self) {
    DDS_UserDataQosPolicy_finalize(&self->user_data);
    DDS_PropertyQosPolicy_finalize(&self->property);
    DDS_TransportInfoSeq_finalize(&self->transport_info);
    DDS_LocatorSeq_finalize(&self->metatraffic_unicast_locators);
    DDS_LocatorSeq_finalize(&self->metatraffic_multicast_locators);
    DDS_LocatorSeq_finalize(&self->default_unicast_locators);
    DDS_EntityNameQosPolicyPlugin_finalize(&self->participant_name);
    DDS_PartitionQosPolicy_finalize(&self->partition);
}

// Logs the member and hands the given code back unchanged, so the caller can log and return in one
// statement without losing a more specific code from a conversion.
DDS_ReturnCode_t propertyGetFailed(const char *member, DDS_ReturnCode_t code) {
    DDSLog_exception(SUBMODULE, "DDS_ParticipantBuiltinTopicData_copy_from_presentation_propertyI",
                     DDS_LOG_GET_FAILURE_s, member);
    return code;
}

// Narrows a yes-or-no result to a return code. The cause of a failure is lost here, so a null
// argument and a failed copy both come out as the general error.
DDS_ReturnCode_t okOrError(bool done) { return done ? DDS_RETCODE_OK : DDS_RETCODE_ERROR; }

}  // namespace

extern "C" {

const char *DDS_PARTICIPANT_TYPE_NAME = "DDS_ParticipantBuiltinTopicData";
const char *DDS_ParticipantBuiltinTopicDataTYPENAME = "DDS_ParticipantBuiltinTopicData";

// Sets up raw memory as an empty sample. It must not be run on a sample that still owns storage:
// the old pointers would be overwritten without being released, so such a sample has to be
// finalised first.
DDS_Boolean DDS_ParticipantBuiltinTopicData_initialize(ParticipantData *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_ParticipantBuiltinTopicData_initialize", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_BOOLEAN_FALSE;
    }
    // Clearing comes before the member initialisers, which would otherwise be undone. It also
    // gives a defined zero to the members that have no initialiser below, such as service,
    // product_version and the endpoint masks.
    std::memset(self, 0, sizeof *self);
    DDS_BuiltinTopicKey_initializeI(&self->key);
    DDS_UserDataQosPolicy_initialize(&self->user_data);
    DDS_PropertyQosPolicy_initialize(&self->property);
    DDS_TransportInfoSeq_initialize(&self->transport_info);
    DDS_LocatorSeq_initialize(&self->metatraffic_unicast_locators);
    DDS_LocatorSeq_initialize(&self->metatraffic_multicast_locators);
    DDS_LocatorSeq_initialize(&self->default_unicast_locators);
    DDS_EntityNameQosPolicy_initialize(&self->participant_name);
    DDS_PartitionQosPolicy_initialize(&self->partition);
    // These three defaults replace the zeros from the clearing step, because zero would read as a
    // real value: a lease of no length, or domain 0, which is a valid domain. With -1 an unset
    // domain can be told apart.
    self->lease_duration = DDS_DURATION_INFINITE;
    self->reachability_lease_duration = DDS_DURATION_INFINITE;
    self->domain_id = -1;
    return DDS_BOOLEAN_TRUE;
}

// The flag is ignored, so both of its values give the same initialised sample.
DDS_Boolean DDS_ParticipantBuiltinTopicData_initialize_ex(ParticipantData *self, DDS_Boolean) {
    return DDS_ParticipantBuiltinTopicData_initialize(self);
}

DDS_Boolean DDS_ParticipantBuiltinTopicData_initialize_w_params(ParticipantData *self,
                                                                const DDS_TypeAllocationParams_t *params) {
    // The parameters must be present, but their contents are not read. The creating function that
    // takes the same parameters accepts null instead.
    if (params == nullptr) return DDS_BOOLEAN_FALSE;
    return DDS_ParticipantBuiltinTopicData_initialize(self);
}

// A null sample is accepted and does nothing, which the finalising variants and the type-support
// functions rely on.
void DDS_ParticipantBuiltinTopicData_finalize(ParticipantData *self) {
    if (self != nullptr) finalizeMembers(self);
}

void DDS_ParticipantBuiltinTopicData_finalize_ex(ParticipantData *self, DDS_Boolean) {
    DDS_ParticipantBuiltinTopicData_finalize(self);
}

void DDS_ParticipantBuiltinTopicData_finalize_w_params(ParticipantData *self, const DDS_TypeDeallocationParams_t *) {
    DDS_ParticipantBuiltinTopicData_finalize(self);
}

// Rejects null arguments before any member is touched. If both are null, the log names self. The
// destination must already be initialised, because the member copies work on its existing storage.
DDS_Boolean DDS_ParticipantBuiltinTopicData_copy(ParticipantData *self, const ParticipantData *src) {
    if (self == nullptr || src == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_ParticipantBuiltinTopicData_copy", DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "src");
        return DDS_BOOLEAN_FALSE;
    }
    return copyMembers(self, src) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_ParticipantBuiltinTopicData_equals(const ParticipantData *left, const ParticipantData *right) {
    // Two null pointers count as equal, and a null against a sample as unequal. Neither case is
    // logged.
    if (left == nullptr || right == nullptr) return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return equalMembers(left, right) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Converts the core's participant parameters into an initialised sample, in order, and returns at
// the first failure. Members converted before that keep their new values and the later ones their
// old, so the sample should be used only after DDS_RETCODE_OK. Null arguments give the
// bad-parameter code without a log entry.
DDS_ReturnCode_t DDS_ParticipantBuiltinTopicData_copy_from_presentation_propertyI(ParticipantData *self,
                                                                                  const DISCParticipantParameters *p) {
    using namespace qolv::builtin;
    if (self == nullptr || p == nullptr) return DDS_RETCODE_BAD_PARAMETER;
    if (!copyUserData(&self->user_data.value, p->userData, p->userDataLength)) {
        return propertyGetFailed("\"user_data\"", DDS_RETCODE_ERROR);
    }
    if (!copyProperties(&self->property.value, p->property, p->propertyCount, nullptr)) {
        return propertyGetFailed("\"property\"", DDS_RETCODE_ERROR);
    }
    if (!copyTransportInfo(&self->transport_info, p->transportInfo, p->transportInfoCount)) {
        return propertyGetFailed("\"transport property\"", DDS_RETCODE_ERROR);
    }
    copyVersions(self, *p);
    // The locator conversion is given this method's name, and its code is returned as it is with
    // no further log entry from here.
    const DDS_ReturnCode_t locators =
        copyParticipantLocators(self, *p, "DDS_ParticipantBuiltinTopicData_copy_from_presentation_propertyI");
    if (locators != DDS_RETCODE_OK) return locators;
    // The core holds the lease as NTP time, where the fraction counts units of 2^-32 seconds,
    // while the sample holds seconds and nanoseconds. A fraction of 0x80000000 is half a second,
    // or 500000000 nanoseconds. The reachability lease below is converted the same way.
    DDS_Duration_from_ntp_time(&self->lease_duration, &p->leaseDuration);
    DDS_ProductVersion_tPlugin_from_discoveryI(&self->product_version, &p->productVersion);
    self->dds_builtin_endpoints = p->builtinEndpoints;
    self->domain_id = p->domainId;
    DDS_Duration_from_ntp_time(&self->reachability_lease_duration, &p->reachabilityLeaseDuration);
    // Name and partition are among the members finalizeMembers releases, so storage they gain here
    // goes with the sample.
    if (!copyEntityNameAllocating(&self->participant_name, p->name, p->roleName)) {
        return propertyGetFailed("\"participant name\"", DDS_RETCODE_ERROR);
    }
    const DDS_ReturnCode_t partition = copyPartitionAllocating(&self->partition, p->partition, p->partitionLength);
    // Partition and service pass on the code of their own conversion, where the boolean
    // conversions above can give just the general error.
    if (partition != DDS_RETCODE_OK) return propertyGetFailed("\"partition\"", partition);
    self->vendor_builtin_endpoints = p->vendorBuiltinEndpoints;
    const DDS_ReturnCode_t service = DDS_ServiceQosPolicy_from_presentation_qos_policy(&self->service, &p->serviceKind);
    if (service != DDS_RETCODE_OK) return propertyGetFailed("\"service qos policy\"", service);
    // The braces fill the structure by position, so the bitmask must stay declared ahead of the
    // plug-in bitmask.
    self->trust_protection_info = {p->trustProtectionInfo.bitmask, p->trustProtectionInfo.pluginBitmask};
    DDS_ParticipantTrustAlgorithmInfo_fromPresentation(&self->trust_algorithm_info, &p->trustAlgorithmInfo);
    return DDS_RETCODE_OK;
}

// Prints a selection of the members, one level deeper than the header: with indent 0 they appear
// at indent 1. The transport info, the metatraffic locators, both lease durations and the trust
// information are not printed, so two samples with the same printout can still be unequal.
void DDS_ParticipantBuiltinTopicDataPluginSupport_print_data(const ParticipantData *sample, const char *name,
                                                             DDS_UnsignedLong indent) {
    // A false result from the header ends the printing, so the sample is not dereferenced below in
    // that case.
    if (!qolv::builtin::printOwnHeader(sample, name, indent)) return;
    const DDS_UnsignedLong in = indent + 1;
    DDS_BuiltinTopicKey_tPlugin_print(&sample->key, "key", in);
    DDS_UserDataQosPolicyPlugin_print(&sample->user_data, "user_data", in);
    DDS_PartitionQosPolicyPlugin_print(&sample->partition, "partition", in);
    DDS_PropertyQosPolicyPlugin_print(&sample->property, "property", in);
    DDS_ProtocolVersion_tPlugin_print(&sample->rtps_protocol_version, "rtps_protocol_version", in);
    DDS_VendorId_tPlugin_print(&sample->rtps_vendor_id, "rtps_vendor_id", in);
    ZUVCdrType_printUnsignedLong(&sample->dds_builtin_endpoints, "dds_builtin_endpoints", in);
    DDS_LocatorSeqPlugin_print(&sample->default_unicast_locators, "default_unicast_locators", in);
    DDS_ProductVersion_tPlugin_print(&sample->product_version, "product_version", in);
    DDS_EntityNameQosPolicyPlugin_print(&sample->participant_name, "participant_name", in);
    ZUVCdrType_printLong(&sample->domain_id, "domain_id", in);
    DDS_ServiceQosPolicyPlugin_print(&sample->service, "service", in);
    ZUVCdrType_printUnsignedLong(&sample->vendor_builtin_endpoints, "vendor_builtin_endpoints", in);
    ZUVCdrType_printBoolean(&sample->partial_configuration, "partial_configuration", in);
}

// ---- Type support ---------------------------------------------------------------------

ParticipantData *DDS_ParticipantBuiltinTopicDataPluginSupport_create_data(void) {
    // Returns a heap sample that is already initialised and belongs to the caller, or null if
    // allocation or initialisation fails. It is to be released with the matching destroy function,
    // not with a plain free, which would lose the members' storage.
    ParticipantData *sample = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&sample, struct DDS_ParticipantBuiltinTopicData)) return nullptr;
    if (!DDS_ParticipantBuiltinTopicData_initialize(sample)) {
        // The structure is freed directly, without finalising, as its initialisation did not
        // succeed.
        ZUVOsapiHeap_freeStructure(sample);
        return nullptr;
    }
    return sample;
}

ParticipantData *DDS_ParticipantBuiltinTopicDataPluginSupport_create_data_ex(DDS_Boolean) {
    return DDS_ParticipantBuiltinTopicDataPluginSupport_create_data();
}

ParticipantData *DDS_ParticipantBuiltinTopicDataPluginSupport_create_data_w_params(const DDS_TypeAllocationParams_t *) {
    return DDS_ParticipantBuiltinTopicDataPluginSupport_create_data();
}

// Members are finalised before the structure is freed, because their storage can be reached only
// through it. A null sample is ignored.
void DDS_ParticipantBuiltinTopicDataPluginSupport_destroy_data(ParticipantData *sample) {
    if (sample == nullptr) return;
    DDS_ParticipantBuiltinTopicData_finalize(sample);
    ZUVOsapiHeap_freeStructure(sample);
}

void DDS_ParticipantBuiltinTopicDataPluginSupport_destroy_data_ex(ParticipantData *sample, DDS_Boolean) {
    DDS_ParticipantBuiltinTopicDataPluginSupport_destroy_data(sample);
}

void DDS_ParticipantBuiltinTopicDataPluginSupport_destroy_data_w_params(ParticipantData *sample,
                                                                        const DDS_TypeDeallocationParams_t *) {
    DDS_ParticipantBuiltinTopicDataPluginSupport_destroy_data(sample);
}

// Builds a plug-in, registers it under the given name and frees it again whether or not
// registration succeeded. The participant never becomes its owner, so this pointer must not be
// used after the call. A null participant is refused before anything is allocated.
DDS_ReturnCode_t DDS_ParticipantBuiltinTopicDataTypeSupport_register_type(DDS_DomainParticipant *participant,
                                                                          const char *type_name) {
    if (participant == nullptr) return DDS_RETCODE_ERROR;
    PRESTypePlugin *plugin = DDS_ParticipantBuiltinTopicDataPlugin_new();
    if (plugin == nullptr) return DDS_RETCODE_ERROR;
    const DDS_ReturnCode_t result = DDS_DomainParticipant_register_type(participant, type_name, plugin, nullptr);
    DDS_ParticipantBuiltinTopicDataPlugin_delete(plugin);
    return result;
}

// Has no plug-in to free, since registration already deleted the one it made.
DDS_ReturnCode_t DDS_ParticipantBuiltinTopicDataTypeSupport_unregister_type(DDS_DomainParticipant *participant,
                                                                            const char *type_name) {
    if (participant == nullptr) return DDS_RETCODE_ERROR;
    return DDS_DomainParticipant_unregister_type(participant, type_name);
}

// Does nothing, as the type support above keeps no state that would need releasing.
void DDS_ParticipantBuiltinTopicDataTypeSupport_finalize(void) {}

const char *DDS_ParticipantBuiltinTopicDataTypeSupport_get_type_name(void) {
    return DDS_ParticipantBuiltinTopicDataTYPENAME;
}

// This type offers no type code, so callers must be ready for null.
DDS_TypeCode *DDS_ParticipantBuiltinTopicDataTypeSupport_get_typecode(void) { return nullptr; }

// Uses the same allocation as the plug-in support, so a sample from either family can be released
// through the other.
ParticipantData *DDS_ParticipantBuiltinTopicDataTypeSupport_create_data(void) {
    return DDS_ParticipantBuiltinTopicDataPluginSupport_create_data();
}

ParticipantData *DDS_ParticipantBuiltinTopicDataTypeSupport_create_data_ex(DDS_Boolean) {
    return DDS_ParticipantBuiltinTopicDataPluginSupport_create_data();
}

ParticipantData *DDS_ParticipantBuiltinTopicDataTypeSupport_create_data_w_params(const DDS_TypeAllocationParams_t *) {
    return DDS_ParticipantBuiltinTopicDataPluginSupport_create_data();
}

// Reports success for a null sample too, because destroying null is a no-op.
DDS_ReturnCode_t DDS_ParticipantBuiltinTopicDataTypeSupport_delete_data(ParticipantData *sample) {
    DDS_ParticipantBuiltinTopicDataPluginSupport_destroy_data(sample);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_ParticipantBuiltinTopicDataTypeSupport_delete_data_ex(ParticipantData *sample, DDS_Boolean) {
    return DDS_ParticipantBuiltinTopicDataTypeSupport_delete_data(sample);
}

DDS_ReturnCode_t DDS_ParticipantBuiltinTopicDataTypeSupport_delete_data_w_params(ParticipantData *sample,
                                                                                 const DDS_TypeDeallocationParams_t *) {
    return DDS_ParticipantBuiltinTopicDataTypeSupport_delete_data(sample);
}

// A null sample is logged by the initialiser and comes back as the general error, not as the
// bad-parameter code.
DDS_ReturnCode_t DDS_ParticipantBuiltinTopicDataTypeSupport_initialize_data(ParticipantData *sample) {
    return okOrError(DDS_ParticipantBuiltinTopicData_initialize(sample));
}

DDS_ReturnCode_t DDS_ParticipantBuiltinTopicDataTypeSupport_initialize_data_ex(ParticipantData *sample, DDS_Boolean) {
    return okOrError(DDS_ParticipantBuiltinTopicData_initialize(sample));
}

DDS_ReturnCode_t DDS_ParticipantBuiltinTopicDataTypeSupport_initialize_data_w_params(
    ParticipantData *sample, const DDS_TypeAllocationParams_t *params) {
    // Here null parameters also give an error, unlike in the variant above, which ignores its
    // flag.
    return okOrError(DDS_ParticipantBuiltinTopicData_initialize_w_params(sample, params));
}

// Releases what the members own but leaves the structure to the caller, so it suits samples that
// were not allocated here. It succeeds for null as well.
DDS_ReturnCode_t DDS_ParticipantBuiltinTopicDataTypeSupport_finalize_data(ParticipantData *sample) {
    DDS_ParticipantBuiltinTopicData_finalize(sample);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_ParticipantBuiltinTopicDataTypeSupport_finalize_data_ex(ParticipantData *sample, DDS_Boolean) {
    return DDS_ParticipantBuiltinTopicDataTypeSupport_finalize_data(sample);
}

DDS_ReturnCode_t DDS_ParticipantBuiltinTopicDataTypeSupport_finalize_data_w_params(
    ParticipantData *sample, const DDS_TypeDeallocationParams_t *) {
    return DDS_ParticipantBuiltinTopicDataTypeSupport_finalize_data(sample);
}

// On an error the destination may already hold some of the source's members, since the copy is not
// undone.
DDS_ReturnCode_t DDS_ParticipantBuiltinTopicDataTypeSupport_copy_data(ParticipantData *dst,
                                                                      const ParticipantData *src) {
    return okOrError(DDS_ParticipantBuiltinTopicData_copy(dst, src));
}

// Prints without a name and starts at the left margin.
void DDS_ParticipantBuiltinTopicDataTypeSupport_print_data(const ParticipantData *sample) {
    DDS_ParticipantBuiltinTopicDataPluginSupport_print_data(sample, nullptr, 0);
}

// The sample has no CDR form, so this and the following conversions refuse at once. Their
// arguments are not touched: a length passed in keeps its value and must not be read as a required
// buffer size.
DDS_ReturnCode_t DDS_ParticipantBuiltinTopicDataTypeSupport_serialize_data_to_cdr_buffer(char *, DDS_UnsignedLong *,
                                                                                         const ParticipantData *) {
    return DDS_RETCODE_UNSUPPORTED;
}

DDS_ReturnCode_t DDS_ParticipantBuiltinTopicDataTypeSupport_serialize_data_to_cdr_buffer_ex(char *, DDS_UnsignedLong *,
                                                                                            const ParticipantData *,
                                                                                            DDS_Short) {
    return DDS_RETCODE_UNSUPPORTED;
}

// The sample is left as it was, so the caller still has to finalise it if it was initialised.
DDS_ReturnCode_t DDS_ParticipantBuiltinTopicDataTypeSupport_deserialize_data_from_cdr_buffer(ParticipantData *,
                                                                                             const char *,
                                                                                             DDS_UnsignedLong) {
    return DDS_RETCODE_UNSUPPORTED;
}

// There is no text form through this call either; print_data is the way to view a sample.
DDS_ReturnCode_t DDS_ParticipantBuiltinTopicDataTypeSupport_data_to_string(ParticipantData *, char *,
                                                                           DDS_UnsignedLong *,
                                                                           const DDS_PrintFormatProperty *) {
    return DDS_RETCODE_UNSUPPORTED;
}

}  // extern "C"

namespace {
// Binds the sequence to the sample's own operations, given by position as initialise, finalise,
// copy and equals. Elements need them because they own storage that a bytewise copy would share.
DDS_SEQUENCE_STRUCT_TRAITS(ParticipantDataTraits, DDS_ParticipantBuiltinTopicData,
                           DDS_ParticipantBuiltinTopicData_initialize, DDS_ParticipantBuiltinTopicData_finalize,
                           DDS_ParticipantBuiltinTopicData_copy, DDS_ParticipantBuiltinTopicData_equals);
}  // namespace

// Must follow the traits it names, and is placed outside the unnamed namespace so that the
// sequence functions can be linked from other files.
DDS_SEQUENCE_DEFINE(DDS_ParticipantBuiltinTopicDataSeq, ParticipantDataTraits)

QOLV_TYPED_SEQUENCE_ACCESS(ParticipantDataSeqAccess, DDS_ParticipantBuiltinTopicDataSeq,
                           DDS_ParticipantBuiltinTopicData);
// Builds the typed reader from the sample type, its sequence and the accessor defined just above,
// so it has to come after both.
QOLV_TYPED_DATAREADER_DEFINE(DDS_ParticipantBuiltinTopicDataDataReader, DDS_ParticipantBuiltinTopicData,
                             DDS_ParticipantBuiltinTopicDataSeq, ParticipantDataSeqAccess,
                             DDS_ParticipantBuiltinTopicDataTYPENAME)
