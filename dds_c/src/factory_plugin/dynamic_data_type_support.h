// What the DynamicData proxies use of the DynamicData type support: the
// type property with its default, and the type support's new, register
// and delete.  The type support itself belongs to the DynamicData area
// and is referenced weakly: until the library has it, DynamicData
// proxies cannot be made (their creation fails with its message) and
// types defined in documents are registered only through a creator that
// the application installs.
#ifndef DDS_C_FACTORY_PLUGIN_DYNAMIC_DATA_TYPE_SUPPORT_H
#define DDS_C_FACTORY_PLUGIN_DYNAMIC_DATA_TYPE_SUPPORT_H

#include "dds_c/dds_c_dynamicdata.h"
#include "dds_c/dds_c_factory_plugin.h"

struct DDS_DynamicDataTypeSupport;

// How samples of the type are serialized.
struct DDS_DynamicDataTypeSerializationProperty_t {
    DDS_Long reserved;
    DDS_UnsignedLong max_size_serialized;
    // Minimum serialized-buffer size; -1 when not set.
    DDS_Long min_size_serialized;
    DDS_Boolean trim_to_size;
    DDS_Boolean keep_cdr_format;
};

// The samples' property, then how they are serialized.
struct DDS_DynamicDataTypeProperty_t {
    DDS_DynamicDataProperty_t data;
    struct DDS_DynamicDataTypeSerializationProperty_t serialization;
};

extern "C" {

struct DDS_DynamicDataTypeSupport *DDS_DynamicDataTypeSupport_new(const DDS_TypeCode *type,
                                                                  const struct DDS_DynamicDataTypeProperty_t *property)
    __attribute__((weak));
DDS_ReturnCode_t DDS_DynamicDataTypeSupport_register_type(struct DDS_DynamicDataTypeSupport *self,
                                                          DDS_DomainParticipant *participant, const char *type_name)
    __attribute__((weak));
void DDS_DynamicDataTypeSupport_delete(struct DDS_DynamicDataTypeSupport *self) __attribute__((weak));

}  // extern "C"

namespace qolv::factory_plugin {

// The type property of a type defined in a document: the default, with
// the configuration's minimum serialized-buffer size and trim-to-size.
struct DDS_DynamicDataTypeProperty_t xmlTypeProperty(DDS_Long min_size_serialized, DDS_Boolean trim_to_size);

}  // namespace qolv::factory_plugin

#endif
