/* A participant's content-filter types and its content-filtered topics.
 *
 * Filter types: a participant keeps a copy of each filter-type record
 * registered under a class name.  The library's wrappers fill the record;
 * the core only calls them, passing the record's data (the library's
 * registry entry) as the filter argument.
 *
 * Content-filtered topics: names are unique among the participant's topics
 * and filtered topics.  Each narrows one related topic of the same
 * participant with an expression compiled at creation (through the
 * filter type's compile wrapper, with the related topic's type code) and
 * again at each update; an update whose compile fails keeps the previous
 * expression, parameters and compiled data.  Readers associated with a
 * filtered topic evaluate each data sample before storing it (dispose and
 * unregister pass); one compiled filter is evaluated by one thread at a
 * time.  The topic carries the library's record as its user object
 * (participant property contentFilteredTopicUserObjectSize/Alignment);
 * destroying it calls the participant's content-filtered-topic finalize
 * hook (the second of the participant's three) with it.
 *
 * Operations that can fail take a failure-reason word (preset by the
 * caller to ZUV_RESULT_OK) and return non-zero on success. */
#ifndef QOLVCORE_PRES_CONTENT_FILTER_H
#define QOLVCORE_PRES_CONTENT_FILTER_H

#include <stdint.h>

#include "qolvcore/core_types.h"
#include "qolvcore/pres_filter_sample_info.h"
#include "qolvcore/result.h"

ZUV_CORE_BEGIN_DECLS

struct REDAWorker;
struct PRESParticipant;
struct PRESTopic;
struct PRESPsReader;
struct PRESContentFilteredTopic;
struct ZUVCdrTypeCode;

/* A serialized sample as evaluate-on-serialized sees it: the payload with
 * its encapsulation header. */
struct PRESSerializedSampleData {
    const unsigned char *data;
    uint32_t length;
};

/* Status words the compile wrappers report: 0 compiled, 1 failed, 2 bad
 * parameter, -1 the parameters could not be handed over. */
#define PRES_CONTENT_FILTER_COMPILE_OK            0
#define PRES_CONTENT_FILTER_COMPILE_FAILED        1
#define PRES_CONTENT_FILTER_COMPILE_BAD_PARAMETER 2

typedef void *(*PRESContentFilterCompileFunction)(void *unused, void *filterData, const char *expression,
                                                  const char *const *parameters, int32_t parameterCount,
                                                  const struct ZUVCdrTypeCode *typeCode, const char *typeClassName,
                                                  void *oldCompileData, int *status);
/* property: (key members only, writer-side filtering) as 0 or 1. */
typedef void (*PRESContentFilterWriterCompileFunction)(void *filterData, void *writerFilterData, int32_t property[2],
                                                       const char *expression, const char *packedParameters,
                                                       int32_t parameterCount, const struct ZUVCdrTypeCode *typeCode,
                                                       const char *typeClassName, const unsigned char cookie[16],
                                                       int *status);
/* Non-zero passes the sample (a native sample, or for evaluate-on-
 * serialized a struct PRESSerializedSampleData). */
typedef int (*PRESContentFilterEvaluateFunction)(void *unused, void *filterData, void *compileData, const void *sample,
                                                 const struct PRESFilterSampleInfo *info);
/* Told each passing reader's cookie (its 16 octets, length given). */
typedef void (*PRESReaderCookieVisitor)(void *context, const unsigned char *cookie, int32_t length);
/* Visits the cookies of the readers the sample passes and returns them
 * (lent until writer-return-loan), or null when the filter could not
 * decide (the readers then evaluate the sample themselves). */
typedef void *(*PRESContentFilterWriterEvaluateFunction)(void *filterData, void *writerFilterData, const void *sample,
                                                         const struct PRESFilterSampleInfo *info, int serialized,
                                                         PRESReaderCookieVisitor visit, void *visitContext);
typedef int32_t (*PRESContentFilterQueryFunction)(void *unused, void *filterData, void *compileData, int32_t what);
typedef void (*PRESContentFilterFinalizeFunction)(void *unused, void *filterData, void *compileData);
typedef void (*PRESContentFilterWriterFinalizeFunction)(void *filterData, void *writerFilterData,
                                                        const unsigned char cookie[16]);
typedef void *(*PRESContentFilterWriterAttachFunction)(void *filterData, void *settings, int *status);
typedef void (*PRESContentFilterWriterDetachFunction)(void *filterData, void *writerFilterData);
typedef void (*PRESContentFilterWriterReturnLoanFunction)(void *filterData, void *writerFilterData, void *cookies);

/* Copied at registration.  compile and evaluate are required;
 * evaluateOnSerialized, when set, is used instead of deserializing. */
struct PRESContentFilterType {
    PRESContentFilterCompileFunction compile;
    PRESContentFilterWriterCompileFunction writerCompile;
    PRESContentFilterEvaluateFunction evaluate;
    PRESContentFilterWriterEvaluateFunction writerEvaluate;
    PRESContentFilterEvaluateFunction evaluateOnSerialized;
    PRESContentFilterQueryFunction query;
    PRESContentFilterFinalizeFunction finalize;
    PRESContentFilterWriterFinalizeFunction writerFinalize;
    PRESContentFilterWriterAttachFunction writerAttach;
    PRESContentFilterWriterDetachFunction writerDetach;
    PRESContentFilterWriterReturnLoanFunction writerReturnLoan;
    int32_t builtin;
    void *filterData;
};

/* A writer's multicast channels compiled by one content filter: per
 * channel its compiled filter, whether it passes every sample (an empty
 * expression), the filter's query answer and whether the priority filter
 * compiled it.  Each compiled filter is released with finalize. */
struct PRESLocatorFilterChannel {
    void *compiled;
    int32_t passesAll;
    int32_t queryResult;
    int32_t compiledByPriority;
};

struct PRESLocatorFilterPolicy {
    void *filterData;
    PRESContentFilterEvaluateFunction evaluate;
    PRESContentFilterEvaluateFunction evaluateOnSerialized;
    PRESContentFilterQueryFunction query;
    PRESContentFilterFinalizeFunction finalize;
    int32_t kind; /* 1: the SQL filter's */
    uint32_t maximum;
    uint32_t length;
    struct PRESLocatorFilterChannel *channels; /* ZUVOsapiHeap array of maximum entries */
};

struct PRESContentFilteredTopicProperty {
    int32_t vendorSpecific;
};

/* ---- Filter types ----------------------------------------------------------- */

/* Reasons: BAD_PARAMETER (null or empty name, a name longer than 255
 * characters, no compile or evaluate), PRECONDITION_NOT_MET (the name is
 * registered), OUT_OF_RESOURCES. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_registerContentFilterType(struct PRESParticipant *self,
                                                                            int *failReason, const char *className,
                                                                            const struct PRESContentFilterType *type,
                                                                            int builtin, struct REDAWorker *worker);
/* Hands back the record's data (may be null).  Reasons: NOT_FOUND,
 * PRECONDITION_NOT_MET (a filtered topic uses it). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_unregisterContentFilterType(struct PRESParticipant *self,
                                                                              int *failReason, const char *className,
                                                                              void **filterData,
                                                                              struct REDAWorker *worker);
/* Non-zero when registered; the record is copied out (may be null). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_lookupContentFilterType(struct PRESParticipant *self,
                                                                          const char *className,
                                                                          struct PRESContentFilterType *type,
                                                                          struct REDAWorker *worker);
/* With names null: the count only.  Otherwise the first *count names in
 * registration order: allocated (ZUVOsapiHeap strings) when ownsMemory,
 * else copied into the caller's strings, which must hold them. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_getContentFilterTypes(struct PRESParticipant *self, char **names,
                                                                        int32_t *count, int ownsMemory,
                                                                        struct REDAWorker *worker);

/* ---- Content-filtered topics -------------------------------------------------- */

/* parameters: one ZUVOsapiHeap array holding count string pointers and
 * then the strings (null when count is 0); the core takes it whatever
 * the outcome.  Reasons: BAD_PARAMETER, NAME_NOT_UNIQUE, NOT_FOUND (no
 * such filter class), PRECONDITION_NOT_MET (another participant's
 * topic), ERROR (the expression does not compile), OUT_OF_RESOURCES. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct PRESContentFilteredTopic *PRESParticipant_createContentFilteredTopic(
    struct PRESParticipant *self, int *failReason, const char *name, struct PRESTopic *relatedTopic,
    const char *expression, char **parameters, int32_t parameterCount, const char *className,
    const struct PRESContentFilteredTopicProperty *property, struct REDAWorker *worker);
/* Refused (PRECONDITION_NOT_MET) while readers use it or when it is
 * another participant's. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_destroyContentFilteredTopic(struct PRESParticipant *self,
                                                                              int *failReason,
                                                                              struct PRESContentFilteredTopic *topic,
                                                                              struct REDAWorker *worker);
ZUV_CORE_EXPORT struct PRESContentFilteredTopic *PRESParticipant_lookupContentFilteredTopic(
    struct PRESParticipant *self, const char *name, struct REDAWorker *worker);
/* At most capacity of them (null topics: only the count), in creation
 * order; returns how many there are. */
ZUV_CORE_EXPORT int32_t PRESParticipant_getContentFilteredTopics(struct PRESParticipant *self,
                                                                 struct PRESContentFilteredTopic **topics,
                                                                 int32_t capacity, struct REDAWorker *worker);

ZUV_CORE_EXPORT void *PRESContentFilteredTopic_getUserObject(const struct PRESContentFilteredTopic *self);
ZUV_CORE_EXPORT struct PRESParticipant *PRESContentFilteredTopic_getParticipant(
    const struct PRESContentFilteredTopic *self);
ZUV_CORE_EXPORT struct PRESTopic *PRESContentFilteredTopic_getRelatedTopic(const struct PRESContentFilteredTopic *self);
/* The core's strings: the name and class for the topic's life, the
 * expression until the next successful update. */
ZUV_CORE_EXPORT const char *PRESContentFilteredTopic_getName(const struct PRESContentFilteredTopic *self);
ZUV_CORE_EXPORT const char *PRESContentFilteredTopic_getClassName(const struct PRESContentFilteredTopic *self);
ZUV_CORE_EXPORT const char *PRESContentFilteredTopic_getFilterExpression(const struct PRESContentFilteredTopic *self,
                                                                         struct REDAWorker *worker);
/* The parameters (valid until the next successful update); null with
 * count 0 when there are none. */
ZUV_CORE_EXPORT const char *const *PRESContentFilteredTopic_getFilterParameters(
    const struct PRESContentFilteredTopic *self, int32_t *count, int *failReason, struct REDAWorker *worker);
/* expression (ZUVOsapiHeap string) null: keep the current one.  The core
 * takes expression and parameters whatever the outcome; a compile
 * failure (ERROR) keeps the previous state. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESContentFilteredTopic_updateFilterExpression(struct PRESContentFilteredTopic *self,
                                                                                  int *failReason, char *expression,
                                                                                  char **parameters,
                                                                                  int32_t parameterCount,
                                                                                  struct REDAWorker *worker);
/* The reader (of the related topic) evaluates the filter from now on. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESContentFilteredTopic_associateReader(struct PRESContentFilteredTopic *self,
                                                                           struct PRESPsReader *reader, void *reserved,
                                                                           struct REDAWorker *worker);
/* The reader stops filtering (NOT_FOUND when it had no filter). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESContentFilteredTopic_disassociateReader(struct PRESParticipant *participant,
                                                                              struct PRESPsReader *reader,
                                                                              void *reserved,
                                                                              struct REDAWorker *worker);
/* Readers associated now. */
ZUV_CORE_EXPORT int32_t PRESContentFilteredTopic_getReaderCount(const struct PRESContentFilteredTopic *self);

ZUV_CORE_END_DECLS

#endif
