/* The core's property-validation tables: which property names an entity
 * accepts, per entity kind and per plug-in, and which properties may not
 * change after an entity is created or enabled.  Every name list ends
 * with an empty string. */
#ifndef QOLVCORE_PROPERTY_VALIDATION_H
#define QOLVCORE_PROPERTY_VALIDATION_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* Prefixes whose properties are checked, per entity kind. */
ZUV_CORE_EXPORT extern const char *const PROPERTY_VALID_PROPERTY_PREFIXES_DOMAINPARTICIPANT[];
ZUV_CORE_EXPORT extern const char *const PROPERTY_VALID_PROPERTY_PREFIXES_DATAWRITER[];
ZUV_CORE_EXPORT extern const char *const PROPERTY_VALID_PROPERTY_PREFIXES_DATAREADER[];

/* Valid names: the public ones are offered as suggestions for a misspelt
 * name, the private ones never. */
ZUV_CORE_EXPORT extern const char *const PROPERTY_VALID_PUBLIC_PROPERTIES_DOMAINPARTICIPANT[];
ZUV_CORE_EXPORT extern const char *const PROPERTY_VALID_PUBLIC_PROPERTIES_DATAWRITER[];
ZUV_CORE_EXPORT extern const char *const PROPERTY_VALID_PUBLIC_PROPERTIES_DATAREADER[];
ZUV_CORE_EXPORT extern const char *const PROPERTY_VALID_PRIVATE_PROPERTIES_DOMAINPARTICIPANT[];
ZUV_CORE_EXPORT extern const char *const PROPERTY_VALID_PRIVATE_PROPERTIES_DATAWRITER[];
ZUV_CORE_EXPORT extern const char *const PROPERTY_VALID_PRIVATE_PROPERTIES_DATAREADER[];

/* The property suffixes a plug-in of one kind accepts after its prefix.
 * A plug-in is recognised by its identifying text (found, ignoring case,
 * in its prefix) or by its create-function name. */
struct PROPERTY_PluginValidProperties {
    const char *kindName;
    const char *identifyingText;
    const char *createFunction;
    const char *const *privateSuffixes;
    int32_t privateCount;
    const char *const *publicSuffixes;
    int32_t publicCount;
};
#define PROPERTY_VALID_PLUGIN_PROPERTIES_COUNT 13
ZUV_CORE_EXPORT extern const struct PROPERTY_PluginValidProperties
    PROPERTY_VALID_PLUGIN_PROPERTIES[PROPERTY_VALID_PLUGIN_PROPERTIES_COUNT];

/* Mutability of a property name: 0 may change at any time, 1 not once the
 * entity is enabled, 2 not after the entity is created. */
#define PROPERTY_MUTABLE                0
#define PROPERTY_IMMUTABLE_AFTER_ENABLE 1
#define PROPERTY_IMMUTABLE_AFTER_CREATE 2

struct PROPERTY_ValueAttribute {
    const char *name;
    int32_t mutability;
};

/* Attributes of the properties under a plug-in prefix, sorted by name;
 * the rows are sorted by prefix. */
struct PROPERTY_PluginValueAttributes {
    const char *prefix;
    const char *createFunction;
    const struct PROPERTY_ValueAttribute *attributes;
    int32_t attributeCount;
};
#define PROPERTY_PLUGIN_VALUE_ATTRIBUTES_COUNT 3
ZUV_CORE_EXPORT extern const struct PROPERTY_PluginValueAttributes
    PROPERTY_PLUGIN_VALUE_ATTRIBUTES[PROPERTY_PLUGIN_VALUE_ATTRIBUTES_COUNT];

/* Attributes of the other properties, sorted by name. */
ZUV_CORE_EXPORT extern const struct PROPERTY_ValueAttribute PROPERTY_NO_PLUGIN_VALUE_ATTRIBUTES[];
ZUV_CORE_EXPORT extern const int32_t PROPERTY_NO_PLUGIN_VALUE_ATTRIBUTES_COUNT;

/* The properties that name plug-ins to load. */
#define PROPERTY_LOAD_PLUGINS_COUNT 4
ZUV_CORE_EXPORT extern const char *const PROPERTY_LOAD_PLUGINS_ARRAY[PROPERTY_LOAD_PLUGINS_COUNT];

/* Suffixes each built-in transport accepts (after its own prefix). */
ZUV_CORE_EXPORT extern const char *const PROPERTY_PLUGIN_VALID_PUBLIC_PROPERTIES_SHMEM[];
ZUV_CORE_EXPORT extern const char *const PROPERTY_PLUGIN_VALID_PRIVATE_PROPERTIES_SHMEM[];
ZUV_CORE_EXPORT extern const char *const PROPERTY_PLUGIN_VALID_PUBLIC_PROPERTIES_UDPV4[];
ZUV_CORE_EXPORT extern const char *const PROPERTY_PLUGIN_VALID_PRIVATE_PROPERTIES_UDPV4[];
ZUV_CORE_EXPORT extern const char *const PROPERTY_PLUGIN_VALID_PUBLIC_PROPERTIES_UDPV4_WAN[];
ZUV_CORE_EXPORT extern const char *const PROPERTY_PLUGIN_VALID_PRIVATE_PROPERTIES_UDPV4_WAN[];
ZUV_CORE_EXPORT extern const char *const PROPERTY_PLUGIN_VALID_PUBLIC_PROPERTIES_UDPV6[];
ZUV_CORE_EXPORT extern const char *const PROPERTY_PLUGIN_VALID_PRIVATE_PROPERTIES_UDPV6[];

ZUV_CORE_END_DECLS

#endif
