/* The logger's options written in an XML configuration document, as a
 * "distributed_logger" element inside "dds":
 *
 *   <distributed_logger>
 *       <enabled>true</enabled>
 *       <filter_level>WARNING</filter_level>       SILENT ... TRACE, or a number
 *       <queue_size>256</queue_size>
 *       <echo_to_stdout>false</echo_to_stdout>
 *       <log_infrastructure_messages>true</log_infrastructure_messages>
 *       <thread>
 *           <mask>STDIO | REALTIME_PRIORITY</mask>
 *           <priority>THREAD_PRIORITY_DEFAULT</priority>
 *           <stack_size>THREAD_STACK_SIZE_DEFAULT</stack_size>
 *           <cpu_list><element>1</element><element>0x3</element></cpu_list>
 *           <cpu_rotation>CPU_RR_ROTATION</cpu_rotation>
 *       </thread>
 *   </distributed_logger>
 *
 * The application registers the class of the tag with its XML parser
 * (dds_c/dds_c_xml.h; the built-in document type does not declare the
 * tag, see there), parses, finds the object in the tree and starts the
 * logger with its options.  Parse errors go to the application's
 * function, with the operation and the line. */
#ifndef DISTLOG_XML_H
#define DISTLOG_XML_H

#include "dds_c/dds_c_xml.h"
#include "distlog/distlog_options.h"

DDS_C_BEGIN_DECLS

#define ZUV_DL_XML_TAG "distributed_logger"

typedef void (*ZUV_DL_XMLConfig_ParseErrorFunction)(const char *message, const char *operation, DDS_Long line);

/* The class's user data. */
typedef struct ZUV_DL_XMLConfig_ExtensionClassListener {
    ZUV_DL_XMLConfig_ParseErrorFunction onParseError;
} ZUV_DL_XMLConfig_ExtensionClassListener;

/* Parse states: the child element being read. */
typedef enum ZUV_DL_XMLConfig_ParseState {
    ZUV_DL_XML_STATE_NONE = 0,
    ZUV_DL_XML_STATE_FILTER_LEVEL = 1,
    ZUV_DL_XML_STATE_ENABLED = 2,
    ZUV_DL_XML_STATE_THREAD = 3,
    ZUV_DL_XML_STATE_MASK = 4,
    ZUV_DL_XML_STATE_PRIORITY = 5,
    ZUV_DL_XML_STATE_STACK_SIZE = 6,
    ZUV_DL_XML_STATE_CPU_LIST = 7,
    ZUV_DL_XML_STATE_CPU_ROTATION = 8,
    ZUV_DL_XML_STATE_QUEUE_SIZE = 9,
    ZUV_DL_XML_STATE_ECHO_TO_STDOUT = 10,
    ZUV_DL_XML_STATE_LOG_INFRASTRUCTURE_MESSAGES = 11
} ZUV_DL_XMLConfig_ParseState;

/* The object of one element: its options (owned; enabled only when the
 * element says so). */
typedef struct ZUV_DL_XMLConfig {
    DDS_XMLObject base;
    ZUV_DL_Options *options;
    DDS_Long parseState;
    ZUV_DL_XMLConfig_ExtensionClassListener listener;
} ZUV_DL_XMLConfig;

/* The class of the tag; null (with a message) for a null function. */
DDS_DLLEXPORT DDS_XMLExtensionClass *ZUV_DL_XMLConfig_createXMLExtensionClass(
    ZUV_DL_XMLConfig_ParseErrorFunction on_parse_error);
DDS_DLLEXPORT void ZUV_DL_XMLConfig_destroyXMLExtensionClass(DDS_XMLExtensionClass *extension_class);

/* The class's callbacks. */
DDS_DLLEXPORT DDS_XMLObject *ZUV_DL_XMLConfig_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                  const char **attr, struct ZUVXMLContext *context);
DDS_DLLEXPORT void ZUV_DL_XMLConfig_delete(DDS_XMLObject *object);
/* 0 for a child it knows (thread settings only inside "thread"),
 * non-zero for any other; the state is left as it was then. */
DDS_DLLEXPORT int ZUV_DL_XMLConfig_onStartElement(DDS_XMLObject *object, const char *tag);
DDS_DLLEXPORT void ZUV_DL_XMLConfig_onEndElement(DDS_XMLObject *object, const char *tag, const char *text,
                                                 struct ZUVXMLContext *context);
/* Writes the element; the filter level is the running logger's. */
DDS_DLLEXPORT void ZUV_DL_XMLConfig_save(DDS_XMLObject *object, struct ZUVXMLSaveContext *context);

/* An object's record, unset; null when memory runs out. */
DDS_DLLEXPORT ZUV_DL_XMLConfig *ZUV_DL_XMLConfig_create(void);
/* Deletes the options, finalizes the object part and frees the record. */
DDS_DLLEXPORT void ZUV_DL_XMLConfig_finalize(ZUV_DL_XMLConfig *object);

/* The first "distributed_logger" object of the tree, depth first, or
 * null. */
DDS_DLLEXPORT ZUV_DL_XMLConfig *ZUV_DL_XMLConfig_getXMLConfigFromXMLRoot(DDS_XMLObject *root);
DDS_DLLEXPORT DDS_XMLObject *ZUV_DL_XMLConfig_getDLXMLObjectFromRoot(DDS_XMLObject *node);
/* The object's options (not a copy). */
DDS_DLLEXPORT ZUV_DL_Options *ZUV_DL_XMLConfig_getDLOptions(ZUV_DL_XMLConfig *object);

/* Starts the logger on the participant with the options (their
 * participant is set to it) and, when given, the application kind.
 * TRUE also when the options are not enabled or a logger runs already
 * (nothing is started then); FALSE for null options or participant or
 * when the logger cannot be started. */
DDS_DLLEXPORT DDS_Boolean ZUV_DL_XMLConfig_startWithXMLConfiguration(DDS_DomainParticipant *participant,
                                                                     ZUV_DL_Options *options,
                                                                     const char *application_kind);

/* Ends text at its first "|" and returns what follows; null for a null
 * text or one without "|". */
DDS_DLLEXPORT char *ZUV_DL_XMLConfig_separateFirstElementFromMask(char *text);

DDS_C_END_DECLS

#endif
