// The XML text of a QoS record: rendering into a caller buffer (or only
// measuring it) and printing it.  Every entity QoS record's to_string and
// print share these; the record supplies its save and its type name.
#ifndef DDS_C_QOS_QOS_TEXT_H
#define DDS_C_QOS_QOS_TEXT_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_qos_policy.h"
#include "qolvcore/xml_save.h"

namespace qolv::qos {

// Writes qos (against base, null for every member) into the context.
using QosSaveFunction = void (*)(const void *qos, const void *base, ZUVXMLSaveContext *context,
                                 const DDS_QosPrintFormat *format);

struct QosTextType {
    const char *typeName;  // "DDS_DomainParticipantFactoryQos"
    QosSaveFunction save;
    DDS_UnsignedLong submodule;      // logging bit of the record's owner
    const char *saveName = nullptr;  // what "Failed to save %s" names (typeName when null)
};

// The text into buffer of *size characters; a null buffer only measures.
// OK when the text fits (*size unchanged with a buffer, the size needed
// without one); a buffer too small logs the length needed, sets *size to
// it and gives DDS_RETCODE_BAD_PARAMETER; a failed save DDS_RETCODE_ERROR.
// Arguments are checked by the caller.
DDS_ReturnCode_t renderQosText(const QosTextType &type, const void *qos, const void *base, char *buffer,
                               DDS_UnsignedLong *size, const DDS_QosPrintFormat *format, const char *method);

// Renders through toString (size query, then the text) and prints it
// through the core logger.
using QosToStringFunction = DDS_ReturnCode_t (*)(const void *qos, char *buffer, DDS_UnsignedLong *size);
DDS_ReturnCode_t printQosText(const QosTextType &type, const void *qos, QosToStringFunction toString,
                              const char *method);

// printQosText after the "Using the following QoS" header when local
// status logging of the owner's submodule is on; otherwise OK.
DDS_ReturnCode_t logQosText(const QosTextType &type, const void *qos, QosToStringFunction toString, const char *method);

// logQosText for an entity's QoS: the header names the entity when name
// holds a name or a role name ("<unset>" for the missing one).
DDS_ReturnCode_t logEntityQosText(const QosTextType &type, const void *qos, QosToStringFunction toString,
                                  const DDS_EntityNameQosPolicy &name, const char *method);

}  // namespace qolv::qos

#endif
