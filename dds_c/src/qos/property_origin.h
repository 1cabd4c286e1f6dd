// Pointer-valued properties ("..._ptr") are turned into addresses and
// used, so they are honoured only when the application set them through
// the API.  The loaders of configuration documents (XML files, string
// profiles, the environment) record every pointer-valued property they
// load; a value so recorded is never turned into an address, in the
// record it was loaded into or in any copy of it.
#ifndef DDS_C_QOS_PROPERTY_ORIGIN_H
#define DDS_C_QOS_PROPERTY_ORIGIN_H

#include "dds_c/dds_c_policy_property.h"

extern "C" {

// Records the value when the name ends with "_ptr" (any letter case).
DDS_DLLEXPORT void DDS_PropertyQosPolicy_mark_configured_propertyI(const char *name, const char *value);
// Records every pointer-valued property of a loaded policy.
DDS_DLLEXPORT void DDS_PropertyQosPolicy_mark_configured_policyI(const DDS_PropertyQosPolicy *policy);
// True when a pointer-valued property with this value may be used: it
// was not loaded from a configuration document.
DDS_DLLEXPORT DDS_Boolean DDS_PropertyQosPolicy_is_pointer_value_trustedI(const char *value);
// Forgets every record (tests).
DDS_DLLEXPORT void DDS_PropertyQosPolicy_clear_configured_propertiesI(void);
}

#endif
