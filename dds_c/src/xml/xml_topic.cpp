// Topics to create: the element name or a registered_name, the
// register_type element whose type they use, and their QoS.  While a
// topic is read its name is the current entity name, which its QoS
// elements take as their default topic filter.
#include <cstring>

#include "xml/xml_application.h"
#include "xml/xml_application_private.h"
#include "xml/xml_dds.h"
#include "xml/xml_qos.h"

// Keeps one record per topic element and answers queries about its name, its register_type
// reference and its QoS. The record is filled from the attributes when it is created, and a
// registered_name is added at that element's end tag. The context's current entity name follows
// the same course: it is set from the element name, replaced by the registered name, and cleared
// when the topic ends. A registered_name therefore has to come before any QoS element that should
// use it as the default filter.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

using namespace qolv::xml::app;

namespace {

// The cast relies on the base object being the first member of DDS_XMLTopic.
DDS_XMLTopic *topicOf(DDS_XMLObject *o) { return reinterpret_cast<DDS_XMLTopic *>(o); }

// The entries are matched to the fields of QosRoad by position, so their order must follow that
// declaration. The method name is also used for the parameter errors in
// DDS_XMLTopic_get_topic_qos.
const QosRoad<DDS_TopicQos> kTopicQosRoad = {
    "DDS_XMLTopic_get_topic_qos",
    "TopicQos",
    DDS_XMLTopicQos_get_dds_qos,
    DDS_XMLDds_getDefaultTopicQos,
    DDS_TopicQos_copy,
    DDS_TopicQos_finalize,
    DDS_TopicQos_initialize,
    DDS_TopicQos_get_defaultI,
};

void endRegisteredName(DDS_XMLTopic *self, const char *text, ZUVXMLContext *context) {
    if (!copyText(&self->registered_name, text)) {
        DDSLog_exception(SUBMODULE, "DDS_XMLTopic_on_end_tag", ZUV_LOG_ANY_FAILURE_s, "registered name duplication");
        if (context != nullptr) context->error = 1;
        return;
    }
    // The context is given the record's own copy, not the element text passed in by the parser.
    if (context != nullptr) ZUVXMLContext_setCurrentEntityName(context, self->registered_name);
}

}  // namespace

extern "C" {

DDS_Boolean DDS_XMLTopic_initialize(DDS_XMLTopic *self, DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                    const char *name, const char *register_type_ref, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLTopic_initialize";
    if (badSelf(self, METHOD)) return DDS_BOOLEAN_FALSE;
    // A second call succeeds without touching the record, so the strings it already holds are
    // neither lost nor replaced.
    if (ZUVXMLObject_isInitialized(&self->base)) return DDS_BOOLEAN_TRUE;
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    if (!DDS_XMLObject_initialize(&self->base, extension_class, parent, name, nullptr)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML Topic object");
        return DDS_BOOLEAN_FALSE;
    }
    if (!copyText(&self->register_type_ref, register_type_ref)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "XML RegisterType name string duplication");
        // Only the base object has been set up at this point, so it is all that has to be undone.
        ZUVXMLObject_finalize(&self->base);
        return DDS_BOOLEAN_FALSE;
    }
    // This is the last step, so a topic that fails to initialize leaves the context's entity name
    // as it was.
    if (context != nullptr) ZUVXMLContext_setCurrentEntityName(context, ZUVXMLObject_getName(&self->base));
    return DDS_BOOLEAN_TRUE;
}

void DDS_XMLTopic_finalize(DDS_XMLTopic *self) {
    // A record that was never initialized is left alone. The strings are freed before the base
    // object, whose state this test depends on.
    if (self == nullptr || !ZUVXMLObject_isInitialized(&self->base)) return;
    freeText(&self->register_type_ref);
    freeText(&self->registered_name);
    ZUVXMLObject_finalize(&self->base);
}

DDS_XMLObject *DDS_XMLTopic_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **attr,
                                ZUVXMLContext *context) {
    // The lambda turns the DDS_Boolean result into the bool that newRecord expects. Attributes
    // that are absent reach the initializer through the same attribute helper as those present.
    auto *self =
        newRecord<DDS_XMLTopic>("struct DDS_XMLTopic", "XML Topic object", "DDS_XMLTopic_new", [&](DDS_XMLTopic *r) {
            return DDS_XMLTopic_initialize(r, extension_class, parent, attribute(attr, "name"),
                                           attribute(attr, "register_type_ref"), context) != 0;
        });
    // The null test keeps a member address from being formed from a null record.
    return self != nullptr ? &self->base : nullptr;
}

void DDS_XMLTopic_delete(DDS_XMLObject *self) {
    if (self == nullptr) return;
    // The strings belong to the record and have to be released before its memory is.
    DDS_XMLTopic_finalize(topicOf(self));
    ZUVOsapiHeap_freeStructure(topicOf(self));
}

// Nothing is needed at a start tag, because the text of registered_name is only delivered with its
// end tag.
void DDS_XMLTopic_on_start_tag(DDS_XMLObject *, const char *, const char **, ZUVXMLContext *) {}

void DDS_XMLTopic_on_end_tag(DDS_XMLObject *object, const char *tag_name, const char *element_text,
                             ZUVXMLContext *context) {
    if (object == nullptr || tag_name == nullptr) return;
    if (std::strcmp(tag_name, "registered_name") == 0) {
        endRegisteredName(topicOf(object), element_text, context);
    } else if (std::strcmp(tag_name, "topic") == 0 && context != nullptr) {
        // Without this reset, elements read after the topic would still find its name as the
        // current entity name.
        ZUVXMLContext_setCurrentEntityName(context, nullptr);
    }
}

DDS_Boolean DDS_XMLTopic_isXmlTopicObject(const DDS_XMLObject *self) {
    return hasTag(self, "topic") ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_XMLTopic *DDS_XMLTopic_narrow(DDS_XMLObject *self) {
    return topicOf(narrow(self, "topic", "Topic", "DDS_XMLTopic_narrow"));
}

const char *DDS_XMLTopic_get_topic_name(const DDS_XMLTopic *self) {
    if (badSelf(self, "DDS_XMLTopic_get_topic_name")) return nullptr;
    // The registered name wins: an element named "A" with registered_name "B" yields "B". Either
    // string stays owned by the record, so the caller must not free it.
    return self->registered_name != nullptr ? self->registered_name : ZUVXMLObject_getName(&self->base);
}

const char *DDS_XMLTopic_get_xml_register_type_name(const DDS_XMLTopic *self) {
    if (badSelf(self, "DDS_XMLTopic_get_xml_register_type_name")) return nullptr;
    return self->register_type_ref;
}

DDS_XMLObject *DDS_XMLTopic_getXmlTopicQos(const DDS_XMLTopic *self) {
    if (badSelf(self, "DDS_XMLTopic_getXmlTopicQos")) return nullptr;
    // Yields null for a topic without a topic_qos child, which is what DDS_XMLTopic_isQosPresent
    // tests.
    return firstChildTagged(&self->base, "topic_qos", nullptr);
}

DDS_Boolean DDS_XMLTopic_isQosPresent(const DDS_XMLTopic *self) {
    return DDS_XMLTopic_getXmlTopicQos(self) != nullptr ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_XMLTopic_get_topic_qos(DDS_XMLTopic *self, DDS_TopicQos *topic_qos) {
    if (self == nullptr || topic_qos == nullptr) {
        DDSLog_exception(SUBMODULE, kTopicQosRoad.method, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "topic_qos");
        return DDS_BOOLEAN_FALSE;
    }
    // The QoS element may be null here, and the call is still made. The topic name is passed along
    // in the form other callers see, with a registered name taking precedence.
    return copyElementQos(kTopicQosRoad, &self->base, DDS_XMLTopic_getXmlTopicQos(self),
                          DDS_XMLTopic_get_topic_name(self), topic_qos);
}

}  // extern "C"
