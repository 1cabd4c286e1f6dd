/* Registering the built-in data types with a participant. */
#ifndef DDS_C_BUILTIN_TYPE_REGISTRATION_H
#define DDS_C_BUILTIN_TYPE_REGISTRATION_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_policy_property.h"

DDS_C_BEGIN_DECLS

/* Registers the type's plug-in under type_name (registering a name twice
 * succeeds); DDS_RETCODE_ERROR for a null participant. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_StringTypeSupport_register_type(DDS_DomainParticipant *participant,
                                                                   const char *type_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_StringTypeSupport_unregister_type(DDS_DomainParticipant *participant,
                                                                     const char *type_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_OctetsTypeSupport_register_type(DDS_DomainParticipant *participant,
                                                                   const char *type_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_OctetsTypeSupport_unregister_type(DDS_DomainParticipant *participant,
                                                                     const char *type_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_KeyedStringTypeSupport_register_type(DDS_DomainParticipant *participant,
                                                                        const char *type_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_KeyedStringTypeSupport_unregister_type(DDS_DomainParticipant *participant,
                                                                          const char *type_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_KeyedOctetsTypeSupport_register_type(DDS_DomainParticipant *participant,
                                                                        const char *type_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_KeyedOctetsTypeSupport_unregister_type(DDS_DomainParticipant *participant,
                                                                          const char *type_name);

/* Whether a participant with these properties registers the built-in
 * types when created: not when the property is "0", "false" or "no" in
 * any case. */
#define DDS_BUILTIN_TYPE_AUTO_REGISTER_PROPERTY "dds.builtin_type.auto_register"
DDS_DLLEXPORT DDS_Boolean DDS_BuiltinTypes_auto_register_enabledI(const DDS_PropertyQosPolicy *property);
/* Registers "DDS::String", "DDS::Octets", "DDS::KeyedString" and
 * "DDS::KeyedOctets" in that order; the first failure's code. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_BuiltinTypes_register_typesI(DDS_DomainParticipant *participant);

DDS_C_END_DECLS

#endif
