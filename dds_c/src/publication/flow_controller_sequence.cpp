// The sequence of flow-controller pointers.
#include "dds_c/dds_c_flow_controller.h"
#include "infrastructure/sequence_impl.h"

namespace {
// Defines the flow-controller pointer sequence through the shared sequence macro, adding just a
// type name to the plain element traits.
struct DDS_FlowControllerPtr_ElementTraits : qolv::seq::PlainTraits<DDS_FlowControllerPtr> {
    static constexpr const char *typeName = "DDS_FlowController*";
};
}  // namespace

DDS_SEQUENCE_DEFINE(DDS_FlowControllerSeq, DDS_FlowControllerPtr_ElementTraits)
