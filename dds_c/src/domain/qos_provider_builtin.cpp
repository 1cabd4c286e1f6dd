// The built-in QoS documents the provider reads first, in this order.
#include "dds_c/dds_c_xml_builtin.h"
#include "domain/qos_provider.h"

extern "C" {

DDS_QosProviderBuiltinDocument DDS_QosProvider_get_builtin_root_documentI(void) {
    return DDS_QosProviderBuiltinDocument{DDS_BASELINE_ROOT_XML, DDS_BASELINE_ROOT_XML_CHUNK_COUNT};
}

DDS_QosProviderBuiltinDocument DDS_QosProvider_get_builtin_libraries_documentI(void) {
    return DDS_QosProviderBuiltinDocument{DDS_BUILTIN_XML, DDS_BUILTIN_XML_CHUNK_COUNT};
}

}  // extern "C"
