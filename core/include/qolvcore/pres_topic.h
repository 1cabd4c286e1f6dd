/* A participant's registered types and its topics.
 *
 * Types: a participant keeps its own copy of each type plug-in record
 * registered under a name.  Registering the same record again under the
 * same name succeeds; a different record under a used name is refused
 * (ZUV_RESULT_PRECONDITION_NOT_MET) and the first stays.
 *
 * Topics: names are unique per participant.  A topic is created disabled;
 * enabled, it joins its participant's domain, where a topic of the same
 * name and another type (in any participant of the domain) makes both
 * inconsistent: each counts the other in its inconsistent-topic status.
 * A topic carries the API's record as its user object (the participant
 * property's topic user-object size and alignment), zero-filled at
 * creation; destroying the topic calls the participant's topic finalize
 * hook with it, then frees it.
 *
 * Operations that can fail take a failure-reason word (preset by the
 * caller to ZUV_RESULT_OK) and return non-zero on success. */
#ifndef QOLVCORE_PRES_TOPIC_H
#define QOLVCORE_PRES_TOPIC_H

#include <stdint.h>

#include "qolvcore/core_types.h"
#include "qolvcore/pres_condition.h"
#include "qolvcore/pres_endpoint_property.h"
#include "qolvcore/pres_type_plugin.h"
#include "qolvcore/pres_types.h"
#include "qolvcore/result.h"

ZUV_CORE_BEGIN_DECLS

struct REDAWorker;
struct PRESParticipant;
struct PRESTopic;

/* A name already used (a second registration, a second flow controller of
 * the name). */
#ifndef ZUV_RESULT_NAME_NOT_UNIQUE
#define ZUV_RESULT_NAME_NOT_UNIQUE (ZUV_RESULT_BASE + 11)
#endif

/* The longest topic or type name (characters, terminator excluded). */
#define PRES_NAME_MAX_LENGTH 255

/* The state word that every topic, group, writer and reader record holds
 * right after its PRESLocalEntity (see PRESEntityHead). */
#define PRES_ENTITY_STATE_CREATED   0
#define PRES_ENTITY_STATE_ENABLED   1
#define PRES_ENTITY_STATE_DESTROYED 2

/* The beginning of every core topic, writer group, reader group, writer
 * and reader record: its status condition, its state word and its GUID. */
struct PRESEntityHead {
    struct PRESLocalEntity entity;
    int32_t state;
    struct PRESGuid guid;
};

/* Called once per user object when the core frees it: (the hook's data,
 * the user object, the worker of the call that frees it). */
typedef void (*PRESEntityFinalizeCallback)(void *data, void *userObject, struct REDAWorker *worker);

/* ---- Types ------------------------------------------------------------------- */

/* Copies the record (and keeps registrationData, which the plug-in owns,
 * for its participant attach and detach).  Reasons: BAD_PARAMETER (null
 * or empty name, a name longer than PRES_NAME_MAX_LENGTH, a null plug-in),
 * PRECONDITION_NOT_MET (another type has the name, or the plug-in refuses
 * the participant), OUT_OF_RESOURCES. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_registerType(struct PRESParticipant *self, int *failReason,
                                                               const char *typeName,
                                                               const struct PRESTypePlugin *plugin,
                                                               void *registrationData, struct REDAWorker *worker);
/* Reasons: NOT_FOUND (not registered), PRECONDITION_NOT_MET (a topic or
 * endpoint of the participant uses it). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_unregisterType(struct PRESParticipant *self, int *failReason,
                                                                 const char *typeName, struct REDAWorker *worker);
/* The participant's copy of the record, or null. */
ZUV_CORE_EXPORT const struct PRESTypePlugin *PRESParticipant_lookupTypePlugin(struct PRESParticipant *self,
                                                                              const char *typeName,
                                                                              struct REDAWorker *worker);
/* The record's endpoint type name (null when it has none). */
ZUV_CORE_EXPORT const char *PRESTypePlugin_getEndpointTypeName(const struct PRESTypePlugin *plugin);

/* ---- Topic listener ---------------------------------------------------------- */

struct PRESInconsistentTopicStatus {
    int32_t totalCount;
    int32_t totalCountChange;
};

/* (the listener's data, the topic, its status, the worker). */
typedef void (*PRESTopicListener_OnInconsistentTopicCallback)(void *listenerData, struct PRESTopic *topic,
                                                              const struct PRESInconsistentTopicStatus *status,
                                                              struct REDAWorker *worker);

/* Kept by reference (a constant of the library). */
struct PRESTopicListener {
    PRESTopicListener_OnInconsistentTopicCallback onInconsistentTopic;
    void *listenerData;
    int32_t reserved1; /* -1 */
    int32_t reserved2; /* 0 */
};

/* ---- Topics ------------------------------------------------------------------- */

/* entityKind: the low octet of the topic's object id (the core chooses
 * the key part).  enableNow (may be null) is set when the participant
 * enables what it creates.  The type must be registered (else
 * PRECONDITION_NOT_MET); a used name gives ZUV_RESULT_NAME_NOT_UNIQUE.
 * listener may be null; mask is a core status mask. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct PRESTopic *PRESParticipant_createTopic(
    struct PRESParticipant *self, int *failReason, int *enableNow, const char *topicName, const char *typeName,
    uint32_t entityKind, const struct PRESTopicProperty *property, const struct PRESTopicListener *listener,
    uint32_t mask, struct REDAWorker *worker);
/* Refused (PRECONDITION_NOT_MET) while writers or readers use it or when
 * it is another participant's. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_destroyTopic(struct PRESParticipant *self, int *failReason,
                                                               struct PRESTopic *topic, struct REDAWorker *worker);
/* The topic of that name, or null. */
ZUV_CORE_EXPORT struct PRESTopic *PRESParticipant_lookupTopic(struct PRESParticipant *self, const char *topicName,
                                                              struct REDAWorker *worker);
/* Waits until the participant has a topic of that name (and type, when
 * typeName is not null) or the timeout passes (null: none).  A topic
 * created meanwhile wakes the wait at once. */
ZUV_CORE_EXPORT struct PRESTopic *PRESParticipant_findTopic(struct PRESParticipant *self, const char *topicName,
                                                            const char *typeName, const struct ZUVNtpTime *timeout,
                                                            struct REDAWorker *worker);
/* The participant's topics (at most capacity of them; null topics: only
 * the count), in creation order.  Returns how many it has. */
ZUV_CORE_EXPORT int32_t PRESParticipant_getTopics(struct PRESParticipant *self, struct PRESTopic **topics,
                                                  int32_t capacity, struct REDAWorker *worker);

ZUV_NODISCARD ZUV_CORE_EXPORT int PRESTopic_enable(struct PRESTopic *self, int *failReason, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESTopic_isEnabled(const struct PRESTopic *self);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESTopic_getGuid(const struct PRESTopic *self, struct PRESGuid *guid);
ZUV_CORE_EXPORT void PRESTopic_getInstanceHandle(const struct PRESTopic *self, struct PRESInstanceHandle *handle);
ZUV_CORE_EXPORT void *PRESTopic_getUserObject(const struct PRESTopic *self);
ZUV_CORE_EXPORT struct PRESParticipant *PRESTopic_getParticipant(const struct PRESTopic *self);
/* The core's strings, valid while the topic lives. */
ZUV_CORE_EXPORT const char *PRESTopic_getTopicName(const struct PRESTopic *self, struct REDAWorker *worker);
ZUV_CORE_EXPORT const char *PRESTopic_getTypeName(const struct PRESTopic *self, struct REDAWorker *worker);
/* The plug-in record of the topic's type. */
ZUV_CORE_EXPORT const struct PRESTypePlugin *PRESTopic_getTypePlugin(const struct PRESTopic *self);
/* Writes the plain members over property; the topic data goes into the
 * buffer property->topicData lends (up to its maximum; a null buffer gets
 * length 0); the durability storage strings point into the topic (valid
 * until the next set; not to be finalized). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESTopic_getProperty(const struct PRESTopic *self,
                                                        struct PRESTopicProperty *property, struct REDAWorker *worker);
/* Once enabled, only deadline, latency budget, transport priority,
 * lifespan and topic data may change (else IMMUTABLE_POLICY). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESTopic_setProperty(struct PRESTopic *self, int *failReason,
                                                        const struct PRESTopicProperty *property,
                                                        struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESTopic_setListener(struct PRESTopic *self, int *failReason,
                                                        const struct PRESTopicListener *listener, uint32_t mask,
                                                        struct REDAWorker *worker);
/* reset: the change count goes back to 0 and the status bit is cleared. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESTopic_getInconsistentTopicStatus(struct PRESTopic *self,
                                                                       struct PRESInconsistentTopicStatus *status,
                                                                       int reset, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESTopic_setInconsistentTopicStatus(struct PRESTopic *self, int *failReason,
                                                                       const struct PRESInconsistentTopicStatus *status,
                                                                       struct REDAWorker *worker);
/* Calls the listener for the masked statuses it has (test support). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESTopic_callListener(struct PRESTopic *self, int *failReason, uint32_t mask,
                                                         struct REDAWorker *worker);
ZUV_CORE_EXPORT uint32_t PRESTopic_getStatusChanges(const struct PRESTopic *self, struct REDAWorker *worker);

/* ---- The participant's entities as a whole ------------------------------------- */

/* Destroys every endpoint, group and topic of the participant (in that
 * order), calling each finalize hook once per user object. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_destroyAllEntities(struct PRESParticipant *self, int *failReason,
                                                                     struct REDAWorker *worker);

ZUV_CORE_END_DECLS

#endif
