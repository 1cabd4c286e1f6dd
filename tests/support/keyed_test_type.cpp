// The keyed test type: its member table and the pattern's four lines.
#include "keyed_test_type.h"

#include <cstddef>

#include "infrastructure/sequence_impl.h"
#include "infrastructure/type_plugin_pattern.h"
#include "infrastructure/typed_endpoint_pattern.h"

extern "C" {
const char *QolvTestKeyedTYPENAME = "QolvTest::Keyed";
}

namespace {

const qolv::gen::SeqOps kOctetSeqOps = QOLV_GEN_SEQ_OPS(DDS_OctetSeq, false);
// One entry for each struct member, in the order of the struct. Only id is a key, so samples with
// equal id belong to the same instance whatever their other members hold. The payload entry refers
// to kOctetSeqOps, which is why that is defined first.
const qolv::gen::Member kMembers[] = {QOLV_GEN_KEY(QolvTestKeyed, id, Long),
                                      QOLV_GEN_MEMBER(QolvTestKeyed, value, Long),
                                      QOLV_GEN_MEMBER(QolvTestKeyed, text, String),
                                      QOLV_GEN_SEQUENCE(QolvTestKeyed, payload, Sequence, nullptr, kOctetSeqOps)};
QOLV_GEN_TYPE_INFO(QolvTestKeyed, "QolvTest::Keyed", false, false, kMembers);

// Lets the sequence initialize, finalize and copy its elements with the type's own functions, as
// text and payload need more than a plain memory copy.
struct KeyedTraits : qolv::seq::StructExTraits<QolvTestKeyed, QolvTestKeyed_initialize_ex, QolvTestKeyed_finalize_ex,
                                               QolvTestKeyed_copy> {
    static constexpr const char *typeName = "QolvTestKeyed";
};

}  // namespace

QOLV_GEN_DEFINE_TYPE(QolvTestKeyed, QolvTestKeyed_info)
QOLV_GEN_DEFINE_CDR(QolvTestKeyed, QolvTestKeyed_info)
QOLV_GEN_DEFINE_PLUGIN(QolvTestKeyed, QolvTestKeyed_info)

DDS_SEQUENCE_DEFINE(QolvTestKeyedSeq, KeyedTraits)
namespace {
// The typed reader below takes this accessor to reach its sample sequence.
QOLV_TYPED_SEQUENCE_ACCESS(kKeyedSeq, QolvTestKeyedSeq, QolvTestKeyed);
}
QOLV_TYPED_DATAREADER_DEFINE(QolvTestKeyedDataReader, QolvTestKeyed, QolvTestKeyedSeq, kKeyedSeq, QolvTestKeyedTYPENAME)
QOLV_TYPED_DATAWRITER_DEFINE(QolvTestKeyedDataWriter, QolvTestKeyed, QolvTestKeyedPluginSupport, QolvTestKeyedTYPENAME)
