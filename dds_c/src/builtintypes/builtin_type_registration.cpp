// Registering the built-in types with a participant: each type support's
// register_type and unregister_type, and the registration of all four
// that every new participant receives unless its properties say no.
#include <initializer_list>

#include "builtintypes/builtin_common.h"
#include "dds_c/dds_c_builtin_type_registration.h"
#include "infrastructure/type_support_pattern.h"
#include "dds_c/dds_c_policy_property.h"
#include "qolvcore/reda_string.h"

// Defines the registration functions of the four built-in type supports, then uses them to
// register all four types with one participant. A separate check reads a property that can turn
// this off; the registering function does not consult it, so the caller has to ask first.
QOLV_TYPE_SUPPORT_DEFINE_REGISTRATION(DDS_StringTypeSupport, DDS_StringPlugin)
QOLV_TYPE_SUPPORT_DEFINE_REGISTRATION(DDS_OctetsTypeSupport, DDS_OctetsPlugin)
QOLV_TYPE_SUPPORT_DEFINE_REGISTRATION(DDS_KeyedStringTypeSupport, DDS_KeyedStringPlugin)
QOLV_TYPE_SUPPORT_DEFINE_REGISTRATION(DDS_KeyedOctetsTypeSupport, DDS_KeyedOctetsPlugin)

extern "C" {

// Goes through the table in order and registers each type under the name its own type support
// gives. The first failure ends the loop and its code is returned; types registered before it are
// not taken back here.
DDS_ReturnCode_t DDS_BuiltinTypes_register_typesI(DDS_DomainParticipant *participant) {
    struct Registration {
        DDS_ReturnCode_t (*registerType)(DDS_DomainParticipant *, const char *);
        const char *(*typeName)(void);
    };
    static const Registration kInOrder[] = {
        {DDS_StringTypeSupport_register_type, DDS_StringTypeSupport_get_type_name},
        {DDS_OctetsTypeSupport_register_type, DDS_OctetsTypeSupport_get_type_name},
        {DDS_KeyedStringTypeSupport_register_type, DDS_KeyedStringTypeSupport_get_type_name},
        {DDS_KeyedOctetsTypeSupport_register_type, DDS_KeyedOctetsTypeSupport_get_type_name},
    };
    for (const Registration &r : kInOrder) {
        const DDS_ReturnCode_t rc = r.registerType(participant, r.typeName());
        if (rc != DDS_RETCODE_OK) return rc;
    }
    return DDS_RETCODE_OK;
}

// Registration is on unless a value says otherwise: a null policy, a missing property and a null
// value all give true.
DDS_Boolean DDS_BuiltinTypes_auto_register_enabledI(const DDS_PropertyQosPolicy *property) {
    const DDS_Property_t *p = property != nullptr ? DDS_PropertyQosPolicyHelper_lookup_property(
                                                        property, DDS_BUILTIN_TYPE_AUTO_REGISTER_PROPERTY)
                                                  : nullptr;
    if (p == nullptr || p->value == nullptr) return DDS_BOOLEAN_TRUE;
    // Only these three words turn it off; a value such as "off" matches none of them and leaves it
    // on.
    for (const char *no : {"0", "false", "no"}) {
        if (REDAString_iCompare(p->value, no) == 0) return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

}  // extern "C"
