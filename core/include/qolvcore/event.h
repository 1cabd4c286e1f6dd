/* The active database of a participant and its timers.
 *
 * An active database owns one thread (made through a thread factory) and a
 * database of exclusive areas.  The thread runs the events of its smart
 * timer when they fall due, calls the wake-up hook of its listener when it
 * is woken and every clean-up period, runs the shutdown notifications that
 * other objects post on it (a network configurator that shuts down posts
 * its listener), and on shutdown calls the listener's shutdown hook before
 * it ends.  Everything the thread runs, it runs inside the database's
 * exclusive area and with its own worker. */
#ifndef QOLVCORE_EVENT_H
#define QOLVCORE_EVENT_H

#include <stdint.h>

#include "qolvcore/core_types.h"
#include "qolvcore/event_database.h"
#include "qolvcore/osapi_thread.h"

ZUV_CORE_BEGIN_DECLS

struct REDAWorker;
struct REDAWorkerFactory;
struct REDAExclusiveArea;
struct REDADatabase;
struct ZUVEventSmartTimer;
struct ZUVEventActiveDatabase;

/* ---- Listeners ------------------------------------------------------------ */

/* Called once on the database thread when an object has shut down. */
struct ZUVEventActiveObjectListener {
    void (*onShutdown)(void *listenerData, struct REDAWorker *worker);
    void *listenerData;
};

/* The hooks of an active database, each with its own data.  Any hook may
 * be null.  onWakeup receives the time the thread woke at. */
struct ZUVEventActiveDatabaseListener {
    void (*onShutdown)(void *data, struct REDAWorker *worker);
    void *onShutdownData;
    void (*onStarted)(void *data, struct REDAWorker *worker);
    void *onStartedData;
    void (*onWakeup)(void *data, const struct ZUVNtpTime *now, struct REDAWorker *worker);
    void *onWakeupData;
};

/* ---- Smart timer ----------------------------------------------------------
 * A schedule of events.  An event's function returns non-zero to run again
 * after *next (which it sets), zero to end.  A timer runs on the active
 * database it is handed to. */

typedef int (*ZUVEventTimer_OnEvent)(void *data, const struct ZUVNtpTime *now, struct ZUVNtpTime *next,
                                     struct REDAWorker *worker);

/* An event as the timer hands it out: 0 is never a valid handle. */
typedef uint64_t ZUVEventTimerHandle;

/* clock: the time base (null: the monotonic clock).  Null when memory
 * runs out. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVEventSmartTimer *ZUVEventSmartTimer_new(struct ZUVClock *clock);
/* Drops every pending event.  The timer must no longer be in use by an
 * active database. */
ZUV_CORE_EXPORT void ZUVEventSmartTimer_delete(struct ZUVEventSmartTimer *self);
/* Schedules fn(data) after delay.  0 when memory runs out. */
ZUV_CORE_EXPORT ZUVEventTimerHandle ZUVEventSmartTimer_postEvent(struct ZUVEventSmartTimer *self,
                                                                 const struct ZUVNtpTime *delay,
                                                                 ZUVEventTimer_OnEvent fn, void *data);
/* Removes a pending event; non-zero when it was pending.  An event that is
 * running when it is cancelled does not run again, and the call waits for
 * it to return (unless made from the event itself): the caller must not
 * hold anything the event takes. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVEventSmartTimer_cancelEvent(struct ZUVEventSmartTimer *self,
                                                                 ZUVEventTimerHandle handle);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVEventSmartTimer_getPendingEventCount(struct ZUVEventSmartTimer *self);

/* ---- Active database ------------------------------------------------------ */

/* Starts the database thread, named "zDb" followed by the property's name,
 * with the property's thread settings, through threadFactory (null: the
 * core's default factory).  databaseArea is entered by the thread around
 * everything it runs.  The listener record and the timer are kept by
 * reference and must outlive the database.  Null on failure (nothing is
 * left behind). */
ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVEventActiveDatabase *ZUVEventActiveDatabase_new(
    struct REDAWorkerFactory *workerFactory, struct REDAExclusiveArea *databaseArea, struct ZUVEventSmartTimer *timer,
    const struct ZUVEventActiveDatabaseListener *listener, const struct ZUVEventActiveDatabaseProperty *property,
    struct ZUVOsapiThreadFactory *threadFactory, struct REDAWorker *worker);
/* Asks the thread to end: it runs what is pending, calls the shutdown
 * hook and returns.  Non-zero on success (also when already asked). */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVEventActiveDatabase_shutdown(struct ZUVEventActiveDatabase *self,
                                                                  struct REDAWorker *worker);
/* Wakes the thread once.  Zero after shutdown. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVEventActiveDatabase_wakeup(struct ZUVEventActiveDatabase *self,
                                                                struct REDAWorker *worker);
/* Shuts the thread down when needed, waits for it to end and frees the
 * database with the areas still in it.  Non-zero on success; zero when
 * called from the database thread itself (nothing is freed then). */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVEventActiveDatabase_delete(struct ZUVEventActiveDatabase *self,
                                                                struct REDAWorker *worker);
ZUV_CORE_EXPORT void ZUVEventActiveDatabase_getProperty(const struct ZUVEventActiveDatabase *self,
                                                        struct ZUVEventActiveDatabaseProperty *property);
ZUV_CORE_EXPORT struct REDADatabase *ZUVEventActiveDatabase_getDatabase(struct ZUVEventActiveDatabase *self);
ZUV_CORE_EXPORT struct ZUVEventSmartTimer *ZUVEventActiveDatabase_getTimer(struct ZUVEventActiveDatabase *self);
/* Non-zero while the thread runs. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVEventActiveDatabase_isRunning(const struct ZUVEventActiveDatabase *self);
/* The name the thread was given. */
ZUV_CORE_EXPORT const char *ZUVEventActiveDatabase_getThreadName(const struct ZUVEventActiveDatabase *self);

/* ---- Database of exclusive areas ------------------------------------------
 * Areas created in the database belong to it until destroyed; those left
 * when the active database is deleted are destroyed with it. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct REDAExclusiveArea *REDADatabase_createExclusiveAreaEx(struct REDADatabase *self,
                                                                                           int level, const char *name);
/* Non-zero when the area was one of the database's (it is then freed). */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDADatabase_destroyExclusiveArea(struct REDADatabase *self,
                                                                    struct REDAExclusiveArea *area);
ZUV_NODISCARD ZUV_CORE_EXPORT int REDADatabase_getExclusiveAreaCount(struct REDADatabase *self);
/* Runs listener->onShutdown on the database thread at its next wake-up
 * (the record is kept by reference).  Zero after shutdown. */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDADatabase_postShutdownNotification(
    struct REDADatabase *self, const struct ZUVEventActiveObjectListener *listener);
ZUV_CORE_EXPORT struct ZUVEventActiveDatabase *REDADatabase_getActiveDatabase(struct REDADatabase *self);

ZUV_CORE_END_DECLS

#endif
