// The QoS of each entity kind that the default QoS profile of a document
// gives: a qos_profile answers every kind (the filtered kinds for a topic
// name), a QoS element marked as the default answers its own kind only.
#include <cstring>

#include "xml/xml_dds.h"
#include "xml/xml_qos.h"
#include "xml/xml_qos_profile.h"

namespace {

// The default profile when it is a qos_profile, else null.
DDS_XMLQosProfile *defaultProfile(DDS_XMLDds *self) {
    // A null self or a root without a default both give null here, so the callers need no check of
    // their own.
    DDS_XMLObject *d = DDS_XMLDds_get_default_qos_profile(self);
    return d != nullptr && std::strcmp(ZUVXMLObject_getTagName(d), "qos_profile") == 0
               ? reinterpret_cast<DDS_XMLQosProfile *>(d)
               : nullptr;
}

// The default QoS element when its tag is one of the two, else null.
DDS_XMLObject *defaultElement(DDS_XMLDds *self, const char *tag, const char *other_tag) {
    DDS_XMLObject *d = DDS_XMLDds_get_default_qos_profile(self);
    if (d == nullptr) return nullptr;
    const char *actual = ZUVXMLObject_getTagName(d);
    // The second tag is optional, and its null test has to come before strcmp, which must not be
    // given a null pointer.
    const bool match = std::strcmp(actual, tag) == 0 || (other_tag != nullptr && std::strcmp(actual, other_tag) == 0);
    return match ? d : nullptr;
}

// Holds the selection rule common to all entity kinds; each function below supplies its two
// accessors and the tags it accepts. A profile is tried first, and the element accessor is called
// only if the default is not a profile.
template <class Q>
Q *fromProfileOrElement(DDS_XMLDds *self, Q *(*profile_qos)(DDS_XMLQosProfile *, DDS_Boolean *, const char *),
                        const char *topic_name, Q *(*element_qos)(DDS_XMLObject *), const char *tag,
                        const char *other_tag) {
    if (DDS_XMLQosProfile *profile = defaultProfile(self)) {
        // The profile accessor takes this output flag, but its value is not passed on, so callers
        // cannot learn from the result whether it was set.
        DDS_Boolean used_default = DDS_BOOLEAN_FALSE;
        return profile_qos(profile, &used_default, topic_name);
    }
    DDS_XMLObject *element = defaultElement(self, tag, other_tag);
    // The topic name plays no part here: an element marked as the default gives the same QoS for
    // any topic.
    return element != nullptr ? element_qos(element) : nullptr;
}

}  // namespace

extern "C" {

// Participants have no topic, so a null topic name goes to the profile accessor. Both tag
// spellings are accepted for the element.
DDS_DomainParticipantQos *DDS_XMLDds_getDefaultParticipantQos(DDS_XMLDds *self) {
    return fromProfileOrElement<DDS_DomainParticipantQos>(self, DDS_XMLQosProfile_get_participant_dds_qos_filtered,
                                                          nullptr, DDS_XMLParticipantQos_get_dds_qos, "participant_qos",
                                                          "domain_participant_qos");
}

DDS_PublisherQos *DDS_XMLDds_getDefaultPublisherQos(DDS_XMLDds *self) {
    return fromProfileOrElement<DDS_PublisherQos>(self, DDS_XMLQosProfile_get_publisher_dds_qos_filtered, nullptr,
                                                  DDS_XMLPublisherQos_get_dds_qos, "publisher_qos", nullptr);
}

DDS_SubscriberQos *DDS_XMLDds_getDefaultSubscriberQos(DDS_XMLDds *self) {
    return fromProfileOrElement<DDS_SubscriberQos>(self, DDS_XMLQosProfile_get_subscriber_dds_qos_filtered, nullptr,
                                                   DDS_XMLSubscriberQos_get_dds_qos, "subscriber_qos", nullptr);
}

DDS_TopicQos *DDS_XMLDds_getDefaultTopicQos(DDS_XMLDds *self, const char *topic_name) {
    return fromProfileOrElement<DDS_TopicQos>(self, DDS_XMLQosProfile_get_topic_dds_qos_filtered, topic_name,
                                              DDS_XMLTopicQos_get_dds_qos, "topic_qos", nullptr);
}

// With a "datareader_qos" element as the default, the first tag fails, the second matches and that
// element's QoS is returned. The data writer function below gets null for the same document, as
// neither of its tags fits.
DDS_DataReaderQos *DDS_XMLDds_getDefaultDataReaderQos(DDS_XMLDds *self, const char *topic_name) {
    return fromProfileOrElement<DDS_DataReaderQos>(self, DDS_XMLQosProfile_get_datareader_dds_qos_filtered, topic_name,
                                                   DDS_XMLDataReaderQos_get_dds_qos, "reader_qos", "datareader_qos");
}

DDS_DataWriterQos *DDS_XMLDds_getDefaultDataWriterQos(DDS_XMLDds *self, const char *topic_name) {
    return fromProfileOrElement<DDS_DataWriterQos>(self, DDS_XMLQosProfile_get_datawriter_dds_qos_filtered, topic_name,
                                                   DDS_XMLDataWriterQos_get_dds_qos, "writer_qos", "datawriter_qos");
}

// The tag test must pass before the cast, because the root of a tree need not be a DDS_XMLDds. A
// null object also gives null.
DDS_XMLDds *DDS_XMLDds_get_document_root(const DDS_XMLObject *object) {
    DDS_XMLObject *root = object != nullptr ? ZUVXMLObject_getRoot(object) : nullptr;
    return root != nullptr && std::strcmp(ZUVXMLObject_getTagName(root), "dds") == 0
               ? reinterpret_cast<DDS_XMLDds *>(root)
               : nullptr;
}

}  // extern "C"
