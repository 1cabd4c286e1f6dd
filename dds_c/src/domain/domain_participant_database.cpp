// The participant's database layer: its active database with the thread
// that runs its timers and clean-up, and the semaphore that thread gives
// when it stops.
#include <new>

#include "domain/domain_participant_concurrency.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/pres_participant.h"
#include "runtime/log_private.h"

// Builds, serves and tears down the event database of one participant. Initialization makes a
// timer, a semaphore and a listener and hands them to the database, whose callbacks get the
// listener back as their data pointer. Shutdown is a handshake: prefinalize asks the database to
// stop and waits on the semaphore that the shutdown callback gives, and finalize then deletes the
// objects. The participant to clean up is attached separately, once the listener exists. The
// policy is fixed after creation, so setting it only checks for differences.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

DDS_DomainParticipantDatabaseListener *listenerOf(void *data) {
    return static_cast<DDS_DomainParticipantDatabaseListener *>(data);
}

}  // namespace

extern "C" {

void DDS_DomainParticipantDatabase_onStarted(void *data, REDAWorker *worker) {
    DDS_DomainParticipantDatabaseListener *l = listenerOf(data);
    if (l->thread_listener != nullptr && l->thread_listener->on_started != nullptr) {
        l->thread_listener->on_started(l->thread_listener->on_started_data, REDAWorker_getName(worker));
    }
}

// Gives the semaphore that DDS_DomainParticipantDatabase_prefinalize waits on. A give that fails
// is only logged, and on_stopped is still called.
void DDS_DomainParticipantDatabase_onShutdown(void *data, REDAWorker *worker) {
    DDS_DomainParticipantDatabaseListener *l = listenerOf(data);
    if (l->semaphore != nullptr && ZUVOsapiSemaphore_give(l->semaphore) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_SEMAPHORE_GIVE_FAILURE);
    }
    if (l->thread_listener != nullptr && l->thread_listener->on_stopped != nullptr) {
        l->thread_listener->on_stopped(l->thread_listener->on_stopped_data, REDAWorker_getName(worker));
    }
}

// Runs once DDS_DomainParticipantDatabase_set_pres_participant has installed it. With a null
// participant it does nothing, so passing null there stops the clean-up.
void DDS_DomainParticipantDatabaseListener_onWakeup(void *data, const ZUVNtpTime *now, REDAWorker *worker) {
    DDS_DomainParticipantDatabaseListener *l = listenerOf(data);
    if (l->participant != nullptr) {
        PRESParticipant_cleanup(l->participant, now, worker);
    }
}

DDS_ReturnCode_t DDS_DomainParticipantDatabase_initialize(DDS_DomainParticipantDatabase *self,
                                                          const char *threadParticipantId,
                                                          const DDS_DatabaseQosPolicy *policy,
                                                          REDAExclusiveArea *databaseArea,
                                                          REDAWorkerFactory *workerFactory,
                                                          const DDS_DomainParticipantFactoryThreadListener *listener,
                                                          ZUVOsapiThreadFactory *threadFactory, REDAWorker *worker) {
    self->shutdown_timeout = policy->shutdown_timeout;
    // Only the pointer is kept, here and in the database listener, so the thread listener must
    // outlive the database.
    self->thread_listener = listener;
    // The pointers are cleared before anything is created, because a failure part-way calls
    // finalize, which reads them to see what there is to delete.
    self->timer = nullptr;
    self->semaphore = nullptr;
    self->active_database = nullptr;
    self->listener = nullptr;

    const char *failed = nullptr;
    ZUVEventActiveDatabaseProperty property = ZUV_EVENT_ACTIVE_DATABASE_PROPERTY_DEFAULT;
    // A step runs only when the one before it succeeded, and failed names the step that broke the
    // chain. If the semaphore cannot be made, failed is "semaphore", the timer exists, and the
    // listener and the database are still null.
    if ((self->timer = ZUVEventSmartTimer_new(nullptr)) == nullptr) {
        failed = "timer";
    } else if ((self->semaphore = ZUVOsapiSemaphore_new(ZUV_OSAPI_SEMAPHORE_KIND_COUNTING, nullptr)) == nullptr) {
        failed = "semaphore";
    } else if (!ZUVOsapiHeap_allocateStructure(&self->listener, DDS_DomainParticipantDatabaseListener)) {
        failed = "DDS_DomainParticipantDatabaseListener";
    } else {
        DDS_DomainParticipantDatabaseListener *l = self->listener;
        // The callbacks and their data are filled in before the database is created, since it
        // receives &l->parent and may call them from then on.
        l->parent.onShutdown = DDS_DomainParticipantDatabase_onShutdown;
        l->parent.onShutdownData = l;
        l->parent.onStarted = DDS_DomainParticipantDatabase_onStarted;
        l->parent.onStartedData = l;
        l->thread_listener = listener;
        // Shared with self, which stays the owner: finalize deletes the semaphore through
        // self->semaphore.
        l->semaphore = self->semaphore;
        DDS_DatabaseQosPolicy_to_active_database_property(policy, &property, threadParticipantId);
        self->active_database = ZUVEventActiveDatabase_new(workerFactory, databaseArea, self->timer, &l->parent,
                                                           &property, threadFactory, worker);
        if (self->active_database == nullptr) {
            failed = "active database";
        }
    }
    if (failed == nullptr) {
        return DDS_RETCODE_OK;
    }
    DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_CREATION_FAILURE_s, failed);
    // A nonzero result means finalize failed. That is only logged, and the caller gets
    // DDS_RETCODE_OUT_OF_RESOURCES either way.
    if (DDS_DomainParticipantDatabase_finalize(self, worker)) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_ANY_FAILURE_s, "DP Database finalization failed.");
    }
    return DDS_RETCODE_OUT_OF_RESOURCES;
}

// Stops the database but deletes nothing; finalize comes after it. Having no database counts as
// success, a refused shutdown gives DDS_RETCODE_ERROR, and a stop not signalled within
// shutdown_timeout gives DDS_RETCODE_TIMEOUT.
DDS_ReturnCode_t DDS_DomainParticipantDatabase_prefinalize(DDS_DomainParticipantDatabase *self, REDAWorker *worker) {
    if (self == nullptr || self->active_database == nullptr) {
        return DDS_RETCODE_OK;
    }
    if (!ZUVEventActiveDatabase_shutdown(self->active_database, worker)) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_ANY_FAILURE_s, "shut down database");
        return DDS_RETCODE_ERROR;
    }
    if (self->semaphore == nullptr) {
        return DDS_RETCODE_OK;
    }
    ZUVNtpTime timeout{};
    DDS_Duration_to_ntp_time(&self->shutdown_timeout, &timeout);
    if (ZUVOsapiSemaphore_take(self->semaphore, &timeout) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_ANY_FAILURE_s, "database shutdown timeout");
        return DDS_RETCODE_TIMEOUT;
    }
    return DDS_RETCODE_OK;
}

// Returns 0 on success and 1 on failure, and a null self is a success. If the database cannot be
// deleted, its pointer stays set, so the listener, timer and semaphore it may still use are kept
// as well. After a broken-off initialize the database is already null and only the helpers are
// released.
int DDS_DomainParticipantDatabase_finalize(DDS_DomainParticipantDatabase *self, REDAWorker *worker) {
    if (self == nullptr) {
        return 0;
    }
    int failed = 0;
    if (self->active_database != nullptr) {
        if (!ZUVEventActiveDatabase_delete(self->active_database, worker)) {
            DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_DESTRUCTION_FAILURE_s, "database");
            failed = 1;
        } else {
            self->active_database = nullptr;
        }
    }
    if (self->active_database == nullptr) {
        // The listener and the timer serve the database until it is gone.
        ZUVOsapiHeap_freeStructure(self->listener);
        self->listener = nullptr;
        ZUVEventSmartTimer_delete(self->timer);
        self->timer = nullptr;
    }
    if (self->semaphore != nullptr && self->active_database == nullptr) {
        ZUVOsapiSemaphore_delete(self->semaphore);
        self->semaphore = nullptr;
    }
    return failed;
}

void DDS_DomainParticipantDatabase_set_pres_participant(DDS_DomainParticipantDatabase *self,
                                                        PRESParticipant *participant) {
    if (self == nullptr || self->listener == nullptr) {
        return;
    }
    // The participant and the data pointer are stored before the callback that reads them.
    self->listener->participant = participant;
    self->listener->parent.onWakeupData = self->listener;
    self->listener->parent.onWakeup = DDS_DomainParticipantDatabaseListener_onWakeup;
}

// Needs a database that was created. The shutdown timeout comes from self, because it is used by
// prefinalize and not taken from the database's property.
void DDS_DomainParticipantDatabase_get_qos(const DDS_DomainParticipantDatabase *self, DDS_DatabaseQosPolicy *policy,
                                           REDAWorker *) {
    ZUVEventActiveDatabaseProperty property = ZUV_EVENT_ACTIVE_DATABASE_PROPERTY_DEFAULT;
    ZUVEventActiveDatabase_getProperty(self->active_database, &property);
    DDS_DatabaseQosPolicy_from_active_database_property(policy, &property);
    policy->shutdown_timeout = self->shutdown_timeout;
}

// Changes nothing in the participant: it succeeds when the policy agrees with the running one and
// otherwise reports it as immutable.
DDS_ReturnCode_t DDS_DomainParticipantDatabase_set_qos(const DDS_DomainParticipantDatabase *self,
                                                       const DDS_DatabaseQosPolicy *policy, REDAWorker *worker) {
    DDS_DatabaseQosPolicy running;
    DDS_DatabaseQosPolicy_initialize(&running);
    // Starting from a copy of the policy makes the fields that get_qos does not write compare
    // equal, so only running values can differ.
    if (DDS_DatabaseQosPolicy_copy(&running, policy) == nullptr) {
        DDS_DatabaseQosPolicy_finalize(&running);
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_COPY_FAILURE_s, "database");
        return DDS_RETCODE_ERROR;
    }
    DDS_DomainParticipantDatabase_get_qos(self, &running, worker);
    // These two fields are taken from the policy to keep them out of the comparison. The timeout
    // is compared by itself below: 10 seconds against a stored 15 passes the first test, then
    // fails with the message naming database.shutdown_timeout.
    running.shutdown_timeout = policy->shutdown_timeout;
    running.shutdown_cleanup_period = policy->shutdown_cleanup_period;
    const bool equal = DDS_DatabaseQosPolicy_equals(&running, policy) != 0;
    DDS_DatabaseQosPolicy_finalize(&running);
    if (!equal) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_IMMUTABLE_POLICY_s, "database");
        return DDS_RETCODE_IMMUTABLE_POLICY;
    }
    if (DDS_Duration_compare(&policy->shutdown_timeout, &self->shutdown_timeout) != 0) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_IMMUTABLE_POLICY_s, "database.shutdown_timeout");
        return DDS_RETCODE_IMMUTABLE_POLICY;
    }
    return DDS_RETCODE_OK;
}

}  // extern "C"
