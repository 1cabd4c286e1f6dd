/* Content-filtered topics, the participant's registry of content filters,
 * the priority filter, and multi-topics (never created). */
#ifndef dds_c_content_filtered_topic_h
#define dds_c_content_filtered_topic_h

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_content_filter.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_sequence.h"

/* Ties two things together through a participant: a registry that maps names to filter operation
   tables, and content-filtered topics, each of which joins a related topic to an expression, its
   parameters and a filter chosen by name. A reader is attached to a filtered topic through its
   topic description, so the conversions between the two types are part of the normal path. The
   priority filter is one ready-made operation table, with its functions declared separately as
   well. Multi-topics appear as declarations only. */
DDS_C_BEGIN_DECLS

typedef struct DDS_ContentFilteredTopicImpl DDS_ContentFilteredTopic;
/* Incomplete here, like the filtered topic above, so callers can hold a pointer but cannot size,
   copy or allocate the record. */
typedef struct DDS_MultiTopicImpl DDS_MultiTopic;

/* ---- The registry ---------------------------------------------------------- */

/* Filters registered inside the library may also decide on a serialized
 * sample (sample: a struct PRESSerializedSampleData). */
typedef DDS_Boolean (*DDS_ContentFilterEvaluateOnSerializedFunction)(void *filter_data, void *compile_data,
                                                                     const void *serialized_sample,
                                                                     const DDS_FilterSampleInfo *meta_data);
/* Writer-side counterpart: one call answers for many readers by returning their cookies, where the
   reader form returns a single yes or no. Registration takes no separate release function for
   sequences returned here. The sample is untyped, so the compiler will not notice a deserialized
   sample passed by mistake. */
typedef DDS_CookieSeq *(*DDS_ContentFilterWriterEvaluateOnSerializedFunction)(void *filter_data,
                                                                              void *writer_filter_data,
                                                                              const void *serialized_sample,
                                                                              const DDS_FilterSampleInfo *meta_data);
/* The meaning of the result depends on what. There is no separate return code, so a failure could
   show only in the value itself. */
typedef DDS_Long (*DDS_ContentFilterQueryFunction)(void *filter_data, void *compile_data, DDS_Long what);

/* "DDSSyncFilter": reserved for the replication filter. */
extern DDS_DLLEXPORT const char *const DDS_SYNCFILTER_NAME;

/* The last three functions and the flag are separate arguments because DDS_ContentFilter has no
   members for them. filter_data in the table is handed to the operations as a pointer, so what it
   points to must stay valid while the filter is registered; unregistering gives the pointer back
   so that its owner can release it. */
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_ContentFilter_register_filter(DDS_DomainParticipant *participant, const char *name, const DDS_ContentFilter *filter,
                                  DDS_ContentFilterEvaluateOnSerializedFunction evaluate_on_serialized,
                                  DDS_ContentFilterWriterEvaluateOnSerializedFunction writer_evaluate_on_serialized,
                                  DDS_ContentFilterQueryFunction query, DDS_Boolean is_builtin);
/* filter_data (may be null) receives the registered filter_data. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ContentFilter_unregister_filter(DDS_DomainParticipant *participant, const char *name,
                                                                   void **filter_data);
/* The result is untyped: C converts it to any object pointer without a cast, so nothing checks
   that the caller picked the right type. */
DDS_DLLEXPORT void *DDS_ContentFilter_lookup_filter(DDS_DomainParticipant *participant, const char *name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ContentFilter_get_registered_filters(DDS_DomainParticipant *participant,
                                                                        DDS_StringSeq *names);
/* "DDSSQL", "DDSSTRINGMATCH", "DDSPRIFLTR", "ZUVSQLFILTER", "DDSSyncFilter"
 * (exact case). */
DDS_DLLEXPORT DDS_Boolean DDS_ContentFilter_is_builtin(const char *name);

/* Has no arguments for evaluation on serialized samples, for the query function or for the
   built-in flag; a filter that needs them goes through the longer form below. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_register_contentfilter(DDS_DomainParticipant *self,
                                                                            const char *filter_name,
                                                                            const DDS_ContentFilter *contentFilter);
/* The trailing arguments follow the order of DDS_ContentFilter_register_filter. The three function
   types differ, so swapping two of them draws a compiler diagnostic. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_register_contentfilterI(
    DDS_DomainParticipant *self, const char *filter_name, const DDS_ContentFilter *contentFilter,
    DDS_ContentFilterEvaluateOnSerializedFunction evaluate_on_serialized,
    DDS_ContentFilterWriterEvaluateOnSerializedFunction writer_evaluate_on_serialized,
    DDS_ContentFilterQueryFunction query, DDS_Boolean is_builtin);
DDS_DLLEXPORT void *DDS_DomainParticipant_lookup_contentfilter(DDS_DomainParticipant *self, const char *filter_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_registered_contentfilters(DDS_DomainParticipant *self,
                                                                                   DDS_StringSeq *filter_names);
/* Built-in filters cannot be unregistered (DDS_RETCODE_BAD_PARAMETER). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_unregister_contentfilter(DDS_DomainParticipant *self,
                                                                              const char *filter_name);

/* ---- The priority filter -----------------------------------------------------
 * Expressions compare "@priority" with integers (<>, <=, <, >=, >, =),
 * joined by AND and OR, grouped with parentheses; tokens are separated by
 * spaces. */
extern DDS_DLLEXPORT const DDS_ContentFilter DDS_PRI_FILTER;

/* The signature must stay identical to DDS_ContentFilterCompileFunction to fit an operation table.
   The compiled form comes back through new_compile_data, the return value being only a status. For
   example, "@priority >= 10 AND @priority < 20" accepts priorities 10 to 19 and rejects 20;
   written as "@priority>=10", without spaces, the comparison is no longer three tokens. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PriFilter_compile(void *filter_data, void **new_compile_data, const char *expression,
                                                     const DDS_StringSeq *parameters, const DDS_TypeCode *type_code,
                                                     const char *type_class_name, void *old_compile_data);
/* The priority is a member of DDS_FilterSampleInfo, so it arrives with meta_data and not inside
   the sample. */
DDS_DLLEXPORT DDS_Boolean DDS_PriFilter_evaluate(void *filter_data, void *compile_data, const void *sample,
                                                 const DDS_FilterSampleInfo *meta_data);
/* Ends the life of what DDS_PriFilter_compile stored in new_compile_data; that pointer must not go
   to evaluate or query afterwards. */
DDS_DLLEXPORT void DDS_PriFilter_finalize(void *filter_data, void *compile_data);
/* Has the DDS_ContentFilterQueryFunction signature. DDS_PRI_FILTER cannot carry it, since the
   table has no such member, so it has to be given as the query argument at registration. */
DDS_DLLEXPORT DDS_Long DDS_PriFilter_query(void *filter_data, void *compile_data, DDS_Long what);
/* Evaluates the group starting at *index (its level is the group's) for
 * priority; *index moves past it. */
DDS_DLLEXPORT DDS_Boolean DDS_PriFilter_evaluateCompoundExpression(void *program, DDS_Long *index, DDS_Long priority);

/* ---- Content-filtered topics -------------------------------------------------- */

/* "DDSSQL" filter. */
DDS_DLLEXPORT DDS_ContentFilteredTopic *DDS_DomainParticipant_create_contentfilteredtopic(
    DDS_DomainParticipant *self, const char *name, DDS_Topic *related_topic, const char *filter_expression,
    const DDS_StringSeq *expression_parameters);
/* The expression must be written in the language of the filter that filter_name selects. */
DDS_DLLEXPORT DDS_ContentFilteredTopic *DDS_DomainParticipant_create_contentfilteredtopic_with_filter(
    DDS_DomainParticipant *self, const char *name, DDS_Topic *related_topic, const char *filter_expression,
    const DDS_StringSeq *expression_parameters, const char *filter_name);
/* Refused while readers use it (DDS_RETCODE_PRECONDITION_NOT_MET). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_delete_contentfilteredtopic(DDS_DomainParticipant *self,
                                                                                 DDS_ContentFilteredTopic *topic);
/* The participant's filtered topic of that name, or null. */
typedef DDS_ContentFilteredTopic *DDS_ContentFilteredTopicPtr;
/* The elements are pointers, so owning the sequence means owning the array and not the topics. An
   entry dangles once its topic is deleted. */
DDS_SEQUENCE_DECLARE(DDS_ContentFilteredTopicSeq, DDS_ContentFilteredTopicPtr);

/* Every content-filtered topic of the participant, in creation order.  A
 * sequence without ownership too short for them gets the first ones and
 * DDS_RETCODE_OUT_OF_RESOURCES. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_contentfilteredtopics(DDS_DomainParticipant *self,
                                                                               DDS_ContentFilteredTopicSeq *topics);
DDS_DLLEXPORT DDS_ContentFilteredTopic *DDS_DomainParticipant_lookup_contentfilteredtopic(DDS_DomainParticipant *self,
                                                                                          const char *name);
/* Multi-topics are not supported: null / DDS_RETCODE_UNSUPPORTED. */
DDS_DLLEXPORT DDS_MultiTopic *DDS_DomainParticipant_create_multitopic(DDS_DomainParticipant *self, const char *name,
                                                                      const char *type_name,
                                                                      const char *subscription_expression,
                                                                      const DDS_StringSeq *expression_parameters);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_delete_multitopic(DDS_DomainParticipant *self,
                                                                       DDS_MultiTopic *topic);

/* Goes from the general description back to the filtered type, the reverse of the next function.
   The records are opaque, so use this pair rather than a cast. */
DDS_DLLEXPORT DDS_ContentFilteredTopic *DDS_ContentFilteredTopic_narrow(DDS_TopicDescription *self);
/* Needed to create a reader on the filtered topic, because reader creation takes a
   DDS_TopicDescription. */
DDS_DLLEXPORT DDS_TopicDescription *DDS_ContentFilteredTopic_as_topicdescription(DDS_ContentFilteredTopic *self);
/* The string is not the caller's to change or free. Copy it before calling set_expression if the
   old text is still needed. */
DDS_DLLEXPORT const char *DDS_ContentFilteredTopic_get_filter_expression(DDS_ContentFilteredTopic *self);
/* No setter is declared beside it: set_expression changes the expression and parameters, not the
   filter chosen at creation. */
DDS_DLLEXPORT const char *DDS_ContentFilteredTopic_get_filter_class_name(DDS_ContentFilteredTopic *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ContentFilteredTopic_get_expression_parameters(DDS_ContentFilteredTopic *self,
                                                                                  DDS_StringSeq *parameters);
/* Changes both together, so a new expression is not paired with old parameters. Going from "x >
   %0" to "x > %0 AND y < %1" needs a second parameter at the same moment as the new text. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ContentFilteredTopic_set_expression(DDS_ContentFilteredTopic *self,
                                                                       const char *expression,
                                                                       const DDS_StringSeq *parameters);
/* Keeps the expression, so the new list must still supply each %n it uses; an expression whose
   highest reference is %1 needs two entries. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ContentFilteredTopic_set_expression_parameters(DDS_ContentFilteredTopic *self,
                                                                                  const DDS_StringSeq *parameters);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ContentFilteredTopic_append_to_expression_parameter(DDS_ContentFilteredTopic *self,
                                                                                       DDS_Long index,
                                                                                       const char *value);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ContentFilteredTopic_remove_from_expression_parameter(DDS_ContentFilteredTopic *self,
                                                                                         DDS_Long index,
                                                                                         const char *value);
/* The unfiltered topic given at creation. */
DDS_DLLEXPORT DDS_Topic *DDS_ContentFilteredTopic_get_related_topic(DDS_ContentFilteredTopic *self);
/* Describes the related topic, not the filtered one. A reader created on this description gets no
   filtering from self; use DDS_ContentFilteredTopic_as_topicdescription for that. */
DDS_DLLEXPORT DDS_TopicDescription *DDS_ContentFilteredTopic_get_related_topic_topic_description(
    DDS_ContentFilteredTopic *self);
/* Deletion must go through this same participant. */
DDS_DLLEXPORT DDS_DomainParticipant *DDS_ContentFilteredTopic_get_participant(DDS_ContentFilteredTopic *self);

/* No multi-topic is ever created, so there is no description to narrow and no valid self for the
   operations below. */
DDS_DLLEXPORT DDS_MultiTopic *DDS_MultiTopic_narrow(DDS_TopicDescription *self);
DDS_DLLEXPORT const char *DDS_MultiTopic_get_subscription_expression(DDS_MultiTopic *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_MultiTopic_get_expression_parameters(DDS_MultiTopic *self,
                                                                        DDS_StringSeq *parameters);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_MultiTopic_set_expression_parameters(DDS_MultiTopic *self,
                                                                        const DDS_StringSeq *parameters);

DDS_C_END_DECLS

#endif
