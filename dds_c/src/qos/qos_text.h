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
    DDS_UnsignedLong submodule;  // logging bit of the record's owner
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
// status logging of the owner's submodule is on; otherwise OK.  With an
// entity name whose name or role name is set, the header names them.
DDS_ReturnCode_t logQosText(const QosTextType &type, const void *qos, QosToStringFunction toString,
                            const char *method, const DDS_EntityNameQosPolicy *entityName = nullptr);

// The frame of a record's save: the element (with a name attribute, its
// value escaped, when name is not null) and, in standalone format, the
// document around it (XML and dds headers, a "QosLibrary" library and a
// "QosProfile" profile).  closeQosElement closes both and lowers the
// context's depth by one in standalone format.
void openQosElement(const char *element, const char *name, const DDS_QosPrintFormat *format,
                    ZUVXMLSaveContext *context);
void closeQosElement(const char *element, const DDS_QosPrintFormat *format, ZUVXMLSaveContext *context);

}  // namespace qolv::qos

#endif
