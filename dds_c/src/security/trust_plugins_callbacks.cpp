// What the security plug-in library calls back into the participant
// library for: whether a sample hash it was handed holds a value.
#include "dds_c/dds_c_trust_plugins.h"

extern "C" {

DDS_Boolean DDS_SampleHash_is_valid(const DDS_SampleHash *self) {
    return self != nullptr && (self->flags & 0x1u) != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

}  // extern "C"
