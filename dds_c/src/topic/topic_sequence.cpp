// The sequences of topic and content-filtered topic pointers.
#include "dds_c/dds_c_content_filtered_topic.h"
#include "dds_c/dds_c_topic.h"
#include "infrastructure/sequence_impl.h"

namespace {
// Defines two pointer sequences by pairing each sequence name with a traits struct, which takes
// its element handling from PlainTraits and adds the element type name before DDS_SEQUENCE_DEFINE
// generates the functions.
struct DDS_TopicPtr_ElementTraits : qolv::seq::PlainTraits<DDS_TopicPtr> {
    static constexpr const char *typeName = "DDS_Topic*";
};
}  // namespace

DDS_SEQUENCE_DEFINE(DDS_TopicSeq, DDS_TopicPtr_ElementTraits)

namespace {
struct DDS_ContentFilteredTopicPtr_ElementTraits : qolv::seq::PlainTraits<DDS_ContentFilteredTopicPtr> {
    static constexpr const char *typeName = "DDS_ContentFilteredTopic*";
};
}  // namespace

DDS_SEQUENCE_DEFINE(DDS_ContentFilteredTopicSeq, DDS_ContentFilteredTopicPtr_ElementTraits)
