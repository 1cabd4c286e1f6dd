// The sequence of data-writer pointers.
#include "dds_c/dds_c_datawriter.h"
#include "infrastructure/sequence_impl.h"

namespace {
// Defines the sequence operations for data-writer pointers from plain element traits, which also
// supply the element type name.
struct DDS_DataWriterPtr_ElementTraits : qolv::seq::PlainTraits<DDS_DataWriterPtr> {
    static constexpr const char *typeName = "DDS_DataWriter*";
};
}  // namespace

DDS_SEQUENCE_DEFINE(DDS_DataWriterSeq, DDS_DataWriterPtr_ElementTraits)
