/* Writer-history plug-ins: an application registers a further plug-in
 * with a participant under a name, and finds a registered one again.  A
 * data writer whose property "dds.data_writer.history.plugin_name" names a
 * registered plug-in keeps its samples there; every participant has the
 * memory plug-in under "dds.data_writer.history.memory_plugin".  The
 * plug-in record is the core's operation table (qolvcore/pres_writer_history_plugin.h),
 * owned by whoever supplied it; it must outlive the participant. */
#ifndef DDS_C_WRITER_HISTORY_PLUGIN_H
#define DDS_C_WRITER_HISTORY_PLUGIN_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"

DDS_C_BEGIN_DECLS

#ifndef DDS_DOMAIN_PARTICIPANT_TYPE_DEFINED
#define DDS_DOMAIN_PARTICIPANT_TYPE_DEFINED
typedef struct DDS_DomainParticipantImpl DDS_DomainParticipant;
#endif

struct PRESWriterHistoryPlugin;

/* DDS_BOOLEAN_TRUE when registered; a name registers once. */
DDS_DLLEXPORT DDS_Boolean QOLV_WriterHistory_PluginSupport_register_plugin(DDS_DomainParticipant *participant_in,
                                                                           struct PRESWriterHistoryPlugin *wh_plugin_in,
                                                                           const char *name_in);
/* The plug-in registered under the name, or NULL. */
DDS_DLLEXPORT struct PRESWriterHistoryPlugin *QOLV_WriterHistory_PluginSupport_lookup_plugin(
    DDS_DomainParticipant *participant_in, const char *name_in);

DDS_C_END_DECLS

#endif
