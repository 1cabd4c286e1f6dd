/* Topic queries of core readers, and the requests of remote readers that
 * the core's writers answer.
 *
 * A reader keeps its queries (GUID, selection, the library's user
 * object) in creation order.  Enabling a query calls the service's
 * topic-query enable hook (the service configuration's entity enable
 * listener) with its user object; a query of a reader not yet enabled is
 * enabled with the reader.  Deleting one (alone, all of a reader's, or
 * with the reader) calls the service's topic-query finalize hook (slot 5
 * of the finalize listener) with its user object and reader, then frees
 * it.
 *
 * The selection's parameters are one text: each parameter followed by a
 * NUL, then one more NUL and a last zero octet; length counts every
 * octet (0 without parameters), so parameters are split by the count and
 * an empty one is kept. */
#ifndef QOLVCORE_PRES_TOPIC_QUERY_H
#define QOLVCORE_PRES_TOPIC_QUERY_H

#include <stdint.h>

#include "qolvcore/base_types.h"
#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

struct PRESPsReader;
struct PRESTopicQuery;
struct REDAWorker;

#define PRES_TOPIC_QUERY_KIND_HISTORY_SNAPSHOT 0
#define PRES_TOPIC_QUERY_KIND_CONTINUOUS       1

struct PRESTopicQueryParameterText {
    char *text;
    uint32_t length;  /* octets of text */
    uint32_t maximum; /* octets reserved; equal to length */
};

/* Owns its strings (PRESTopicQuerySelection_assign makes them). */
struct PRESTopicQuerySelection {
    char *filterClassName; /* null: none */
    char *filterExpression;
    struct PRESTopicQueryParameterText parameters;
    int32_t kind; /* PRES_TOPIC_QUERY_KIND_* */
};

ZUV_CORE_EXPORT void PRESTopicQuerySelection_initialize(struct PRESTopicQuerySelection *self);
ZUV_CORE_EXPORT void PRESTopicQuerySelection_finalize(struct PRESTopicQuerySelection *self);
/* Replaces the contents with copies (parameters: the text of that many
 * octets); zero when memory runs out (the selection is then empty). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESTopicQuerySelection_assign(struct PRESTopicQuerySelection *self,
                                                                 const char *filterClassName,
                                                                 const char *filterExpression,
                                                                 const char *parameterText, uint32_t parameterLength,
                                                                 int32_t kind);
/* The parameters of a text: calls take once per parameter, in order;
 * zero when the text is not well formed (then take may have been called
 * for the first ones). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESTopicQueryParameterText_split(const struct PRESTopicQueryParameterText *self,
                                                                    int (*take)(void *context, const char *parameter),
                                                                    void *context);

/* The hooks' shapes. */
typedef int (*PRESTopicQueryEnableCallback)(void *data, void *userObject, struct REDAWorker *worker);
typedef void (*PRESTopicQueryFinalizeCallback)(void *data, void *userObject, struct PRESPsReader *reader,
                                               struct REDAWorker *worker);

/* Null when the GUID is in use by another query of the reader or memory
 * runs out.  The query is created disabled. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct PRESTopicQuery *PRESPsReader_createTopicQuery(
    struct PRESPsReader *self, const struct PRESOctetGuid *guid, const struct PRESTopicQuerySelection *selection,
    struct REDAWorker *worker);
/* Calls the enable hook when the reader is enabled (else the reader's
 * enable does); zero when the hook refuses.  A query enables once. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESTopicQuery_enable(struct PRESTopicQuery *self, struct REDAWorker *worker);
ZUV_CORE_EXPORT void PRESTopicQuery_setUserObject(struct PRESTopicQuery *self, void *userObject);
ZUV_CORE_EXPORT void *PRESTopicQuery_getUserObject(const struct PRESTopicQuery *self);
ZUV_CORE_EXPORT void PRESTopicQuery_getGuid(const struct PRESTopicQuery *self, struct PRESOctetGuid *guid);
ZUV_CORE_EXPORT const struct PRESTopicQuerySelection *PRESTopicQuery_getSelection(const struct PRESTopicQuery *self);
ZUV_CORE_EXPORT struct PRESPsReader *PRESTopicQuery_getReader(const struct PRESTopicQuery *self);
/* BAD_PARAMETER for a query of another reader. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_deleteTopicQuery(struct PRESPsReader *self, int *failReason,
                                                                struct PRESTopicQuery *query,
                                                                struct REDAWorker *worker);
ZUV_CORE_EXPORT struct PRESTopicQuery *PRESPsReader_lookupTopicQueryByGuid(struct PRESPsReader *self,
                                                                           const struct PRESOctetGuid *guid,
                                                                           struct REDAWorker *worker);
ZUV_CORE_EXPORT int32_t PRESPsReader_getTopicQueryCount(struct PRESPsReader *self, struct REDAWorker *worker);
ZUV_CORE_EXPORT struct PRESTopicQuery *PRESPsReader_getFirstTopicQuery(struct PRESPsReader *self,
                                                                       struct REDAWorker *worker);
ZUV_CORE_EXPORT struct PRESTopicQuery *PRESPsReader_getNextTopicQuery(struct PRESPsReader *self,
                                                                      struct PRESTopicQuery *previous,
                                                                      struct REDAWorker *worker);

/* A remote reader's query as the service-request channel delivers it
 * (service id 1): the forwarder fills it from the received request. */
#define PRES_TOPIC_QUERY_EPOCH_WITHDRAWN UINT64_C(0xffffffffffffffff)
struct PRESTopicQueryRequest {
    struct PRESTopicQuerySelection selection;
    struct PRESOctetGuid topicQueryGuid;
    struct PRESOctetGuid readerGuid; /* the reader the answers go to */
    struct PRESInstanceHandle instanceHandle;
    /* The reader's property epoch; PRES_TOPIC_QUERY_EPOCH_WITHDRAWN when
     * the query was withdrawn (no selection then). */
    uint64_t epoch;
    /* The topic the query is for (null for a withdrawal); owned by the
     * conversion that filled the record. */
    char *topicName;
    /* The writer that sent the request (its prefix names its
     * participant). */
    struct PRESGuid sender;
};

ZUV_CORE_END_DECLS

#endif
