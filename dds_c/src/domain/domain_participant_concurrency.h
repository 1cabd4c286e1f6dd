// The participant's concurrency layer (its exclusive areas) and database
// layer (its active database, timer and the semaphore the database thread
// gives when it stops).
#ifndef DDS_C_DOMAIN_DOMAIN_PARTICIPANT_CONCURRENCY_H
#define DDS_C_DOMAIN_DOMAIN_PARTICIPANT_CONCURRENCY_H

#include "dds_c/dds_c_entity_policies.h"
#include "dds_c/dds_c_exclusive_area.h"
#include "dds_c/dds_c_participant_threads.h"
#include "dds_c/dds_c_transport.h"
#include "domain/domain_participant_factory_impl.h"
#include "qolvcore/event.h"

// Keeps the participant's exclusive areas and its event database in two separate records, each
// with its own initialize, finalize and QoS functions. The two meet in the areas handed to
// children: the concurrency record decides whether the table area is shared and which automatic
// level applies, and the database record supplies the active database in which separate areas are
// made. A child must return its area while both layers are still reachable, since the return does
// nothing without them.
struct REDAExclusiveArea;
struct REDAWorkerFactory;
struct REDAWorker;
struct PRESParticipant;
struct ZUVOsapiSemaphore;
struct ZUVOsapiThreadFactory;

// With use_shared_exclusive_area every slot holds the table area.
struct DDS_DomainParticipantConcurrency {
    // Fixed once initialized, because set_qos refuses a different value; the slots below are
    // filled according to it and are not rearranged later.
    DDS_Boolean use_shared_exclusive_area;
    // Created first and destroyed last. Finalize compares the other slots with it to tell an alias
    // from an area of its own.
    struct REDAExclusiveArea *table_ea;
    struct REDAExclusiveArea *record_ea;  // also the area of topics
    // Lent out by DDS_DomainParticipant_get_remote_endpoint_exclusive_areaI; callers do not own
    // it.
    struct REDAExclusiveArea *remote_ea;
    struct REDAExclusiveArea *blocking_ea;
    struct REDAExclusiveArea *database_ea;
    // Both entries point to the table area even when areas are not shared, so they are cleared but
    // never destroyed.
    struct REDAExclusiveArea *configurator_ea[2];
    struct REDAExclusiveArea *receiver_ea;
    // Takes the place of the automatic level when a publisher asks for an area; initialize sets it
    // to 30 and the subscriber's to 20, whatever level the policy gives.
    DDS_Long auto_publisher_level;
    DDS_Long auto_subscriber_level;
    DDS_Long level;  // as configured (-1 stays -1)
};

// The listener handed to the active database; its data is the record
// itself.
struct DDS_DomainParticipantDatabaseListener {
    // Stands first so that a pointer to this record is also a pointer to the parent listener.
    struct ZUVEventActiveDatabaseListener parent;
    struct PRESParticipant *participant;
    const struct DDS_DomainParticipantFactoryThreadListener *thread_listener;
    struct ZUVOsapiSemaphore *semaphore;
};

struct DDS_DomainParticipantDatabase {
    struct ZUVEventSmartTimer *timer;
    struct ZUVOsapiSemaphore *semaphore;
    // Separate areas for publishers and subscribers are created in this object's database and
    // destroyed through it, so a pointer to such an area must not be used after the database is
    // gone.
    struct ZUVEventActiveDatabase *active_database;
    const struct DDS_DomainParticipantFactoryThreadListener *thread_listener;
    struct DDS_DomainParticipantDatabaseListener *listener;
    DDS_Duration_t shutdown_timeout;
};

extern "C" {

// 0, or DDS_RETCODE_OUT_OF_RESOURCES with nothing left behind.
DDS_ReturnCode_t DDS_DomainParticipantConcurrency_initialize(struct DDS_DomainParticipantConcurrency *self,
                                                             struct REDAWorkerFactory *worker_factory,
                                                             const DDS_ExclusiveAreaQosPolicy *policy);
// Accepts null and a record whose initialization failed. It leaves every slot null, so a second
// call finds nothing to destroy, and it returns DDS_RETCODE_OK in each case.
DDS_ReturnCode_t DDS_DomainParticipantConcurrency_finalize(struct DDS_DomainParticipantConcurrency *self,
                                                           struct REDAWorkerFactory *worker_factory);
void DDS_DomainParticipantConcurrency_get_qos(const struct DDS_DomainParticipantConcurrency *self,
                                              DDS_ExclusiveAreaQosPolicy *policy);
// Compares only, as the const self shows: DDS_RETCODE_OK when the policy equals the current one,
// DDS_RETCODE_IMMUTABLE_POLICY when either field differs.
DDS_ReturnCode_t DDS_DomainParticipantConcurrency_set_qos(const struct DDS_DomainParticipantConcurrency *self,
                                                          const DDS_ExclusiveAreaQosPolicy *policy);

// Takes an area that already exists and does not create one, so the concurrency layer has to be
// initialized before this one.
DDS_ReturnCode_t DDS_DomainParticipantDatabase_initialize(
    struct DDS_DomainParticipantDatabase *self, const char *thread_participant_id, const DDS_DatabaseQosPolicy *policy,
    struct REDAExclusiveArea *database_ea, struct REDAWorkerFactory *worker_factory,
    const struct DDS_DomainParticipantFactoryThreadListener *listener, struct ZUVOsapiThreadFactory *thread_factory,
    struct REDAWorker *worker);
DDS_ReturnCode_t DDS_DomainParticipantDatabase_prefinalize(struct DDS_DomainParticipantDatabase *self,
                                                           struct REDAWorker *worker);
// Non-zero when a step failed (finalization goes on).
int DDS_DomainParticipantDatabase_finalize(struct DDS_DomainParticipantDatabase *self, struct REDAWorker *worker);
// The participant is supplied by this separate call because initialize has no parameter for it.
void DDS_DomainParticipantDatabase_set_pres_participant(struct DDS_DomainParticipantDatabase *self,
                                                        struct PRESParticipant *participant);
void DDS_DomainParticipantDatabase_get_qos(const struct DDS_DomainParticipantDatabase *self,
                                           DDS_DatabaseQosPolicy *policy, struct REDAWorker *worker);
DDS_ReturnCode_t DDS_DomainParticipantDatabase_set_qos(const struct DDS_DomainParticipantDatabase *self,
                                                       const DDS_DatabaseQosPolicy *policy, struct REDAWorker *worker);

// The hooks the active database calls on its thread.
void DDS_DomainParticipantDatabase_onStarted(void *listener, struct REDAWorker *worker);
void DDS_DomainParticipantDatabase_onShutdown(void *listener, struct REDAWorker *worker);
void DDS_DomainParticipantDatabaseListener_onWakeup(void *listener, const struct ZUVNtpTime *now,
                                                    struct REDAWorker *worker);

// Areas handed to the participant's children.  The getters create an area
// in the active database's database (named, at the level), except that
// they give the table area when the participant shares one area or
// force_shared is set; returning the table area destroys nothing.
struct REDAExclusiveArea *DDS_DomainParticipant_get_ref_counting_exclusive_area(DDS_DomainParticipant *self,
                                                                                DDS_Long level, const char *name,
                                                                                DDS_Boolean force_shared);
// Does nothing for a null area as well as for the table area, so a child can return whatever the
// getter gave it without checking.
void DDS_DomainParticipant_return_ref_counting_exclusive_area(DDS_DomainParticipant *self,
                                                              struct REDAExclusiveArea *area);
// Here force_shared comes before the level, the reverse of the general getter above. The automatic
// level is replaced by auto_publisher_level; the result is null when the area cannot be made.
struct REDAExclusiveArea *DDS_DomainParticipant_get_publisher_exclusive_areaI(DDS_DomainParticipant *self,
                                                                              DDS_Boolean force_shared, DDS_Long level);
struct REDAExclusiveArea *DDS_DomainParticipant_get_subscriber_exclusive_areaI(DDS_DomainParticipant *self,
                                                                               DDS_Boolean force_shared,
                                                                               DDS_Long level);
// This and the subscriber's version both go through the general return function and follow its
// rules.
void DDS_DomainParticipant_return_publisher_exclusive_areaI(DDS_DomainParticipant *self,
                                                            struct REDAExclusiveArea *area);
void DDS_DomainParticipant_return_subscriber_exclusive_areaI(DDS_DomainParticipant *self,
                                                             struct REDAExclusiveArea *area);
// This area and the remote endpoint area below are borrowed from the concurrency record. When
// areas are not shared they differ from the table area, so the return functions would not
// recognize them as the participant's own and would try to destroy them.
struct REDAExclusiveArea *DDS_DomainParticipant_get_topic_exclusive_areaI(DDS_DomainParticipant *self);
struct REDAExclusiveArea *DDS_DomainParticipant_get_remote_endpoint_exclusive_areaI(DDS_DomainParticipant *self);
// Null when the participant has no database layer, so callers test the result first.
struct ZUVEventActiveDatabase *DDS_DomainParticipant_get_active_databaseI(DDS_DomainParticipant *self);
}

#endif
