// The QoS road of the application objects: the element's own QoS
// element, else the document's default profile, else the built-in
// default.
#ifndef DDS_C_XML_XML_APPLICATION_QOS_INL
#define DDS_C_XML_XML_APPLICATION_QOS_INL

#include "xml/xml_dds.h"

namespace qolv::xml::app {

template <class Q>
DDS_Boolean copyElementQos(const QosRoad<Q> &road, DDS_XMLObject *self, DDS_XMLObject *qos_element,
                           const char *topic_name, Q *qos) {
    if (qos_element != nullptr) {
        const Q *source = road.element_qos(qos_element);
        if (source == nullptr) {
            DDSLog_exception(DDS_SUBMODULE_MASK_XML, road.method, ZUV_LOG_GET_FAILURE_s, road.kind_name);
            return DDS_BOOLEAN_FALSE;
        }
        if (road.copy(qos, source) != DDS_RETCODE_OK) {
            DDSLog_exceptionTemplate(DDS_SUBMODULE_MASK_XML, road.method, ZUV_LOG_ANY_FAILURE_s, "Copy %s",
                                     road.kind_name);
            return DDS_BOOLEAN_FALSE;
        }
        return DDS_BOOLEAN_TRUE;
    }
    const Q *profile_qos = road.root_default(DDS_XMLDds_get_document_root(self), topic_name);
    if (profile_qos != nullptr) {
        warn(road.method, " Default QoS profile will be used for entity %s", ZUVXMLObject_getFullyQualifiedName(self));
        if (road.copy(qos, profile_qos) != DDS_RETCODE_OK) {
            DDSLog_exceptionTemplate(DDS_SUBMODULE_MASK_XML, road.method, ZUV_LOG_ANY_FAILURE_s, "Copy %s",
                                     road.kind_name);
            return DDS_BOOLEAN_FALSE;
        }
        return DDS_BOOLEAN_TRUE;
    }
    road.finalize(qos);
    road.initialize(qos);
    return road.builtin_default(qos) == DDS_RETCODE_OK ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

}  // namespace qolv::xml::app

#endif
