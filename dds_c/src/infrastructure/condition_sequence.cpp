// The sequence of condition pointers.
#include "dds_c/dds_c_condition.h"
#include "infrastructure/sequence_impl.h"

namespace {
// Ties condition pointers to the shared sequence macro, with plain element handling and the type
// name given here.
struct DDS_ConditionPtr_ElementTraits : qolv::seq::PlainTraits<DDS_ConditionPtr> {
    static constexpr const char *typeName = "DDS_Condition*";
};
}  // namespace

DDS_SEQUENCE_DEFINE(DDS_ConditionSeq, DDS_ConditionPtr_ElementTraits)
