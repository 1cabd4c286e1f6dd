/* Entries of the per-thread activity context that an owner makes once and
 * pushes by reference on every call: an entity's data operations push the
 * same entity and activity each time, so the push stores two addresses
 * and the text is made only when a log line prints the context. */
#ifndef QOLVCORE_OSAPI_ACTIVITY_ENTRY_H
#define QOLVCORE_OSAPI_ACTIVITY_ENTRY_H

#include "qolvcore/core_types.h"
#include "qolvcore/log.h"
#include "qolvcore/osapi_thread.h"

ZUV_CORE_BEGIN_DECLS

/* An entity entry prints "kindName=name" (the kind alone without a name),
 * an activity entry its format as it stands (it takes no arguments).  The
 * entry and the texts it points at must outlive every push of it. */
typedef struct ZUVOsapiActivityEntry {
    ZUVOsapiActivityContextEntryKind kind;
    const void *object;
    const char *kindName; /* an entity's */
    const char *name;     /* an entity's; may be null */
    const char *format;   /* an activity's */
} ZUVOsapiActivityEntry;

ZUV_CORE_EXPORT void ZUVOsapiActivityEntry_initEntity(ZUVOsapiActivityEntry *self, const void *entity,
                                                      const char *kindName, const char *name);
/* A null activity makes an entry that prints nothing. */
ZUV_CORE_EXPORT void ZUVOsapiActivityEntry_initActivity(ZUVOsapiActivityEntry *self,
                                                        const struct ZUVLogMessageTemplate *activity);
/* Pushes an entity entry and an activity entry by reference, as
 * ZUVOsapiActivityContext_pushEntityActivity pushes (a null activity
 * pushes the entity alone), with its return value. */
ZUV_CORE_EXPORT unsigned int ZUVOsapiActivityContext_pushEntries(const ZUVOsapiActivityEntry *entity,
                                                                 const ZUVOsapiActivityEntry *activity);

ZUV_CORE_END_DECLS

#endif
