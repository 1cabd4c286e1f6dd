// The built-in QoS documents the provider reads first.
//
// Until the built-in texts are part of the library, both documents are
// empty and nothing is read; each function then becomes one line naming
// the text's chunk array and its count.
#include "domain/qos_provider.h"

extern "C" {

DDS_QosProviderBuiltinDocument DDS_QosProvider_get_builtin_root_documentI(void) {
    return DDS_QosProviderBuiltinDocument{nullptr, 0};
}

DDS_QosProviderBuiltinDocument DDS_QosProvider_get_builtin_libraries_documentI(void) {
    return DDS_QosProviderBuiltinDocument{nullptr, 0};
}

}  // extern "C"
