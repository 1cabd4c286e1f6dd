// What the DynamicData proxies use of the DynamicData type support: the
// type property of a type defined in a document.
#ifndef DDS_C_FACTORY_PLUGIN_DYNAMIC_DATA_TYPE_SUPPORT_H
#define DDS_C_FACTORY_PLUGIN_DYNAMIC_DATA_TYPE_SUPPORT_H

#include "dds_c/dds_c_dynamicdata_type_support.h"
#include "dds_c/dds_c_factory_plugin.h"

namespace qolv::factory_plugin {

// The type property of a type defined in a document: the default, with
// the configuration's sample-buffer minimum (-1: not set) as the room a
// serialized sample reserves, and its trim-to-size.
DDS_DynamicDataTypeProperty_t xmlTypeProperty(DDS_Long min_size_serialized, DDS_Boolean trim_to_size);

}  // namespace qolv::factory_plugin

#endif
