// The participant's exclusive areas and the areas it hands to its
// publishers, subscribers and topics.
#include "domain/domain_participant_concurrency.h"

#include "infrastructure/participant_access.h"
#include "qolvcore/reda_worker.h"
#include "runtime/log_private.h"

// Creates the participant's own exclusive areas, hands areas to its publishers, subscribers and
// topics, and destroys them again. The table area is the centre: it is made first and destroyed
// last, and in shared mode every other slot points to it, so each release compares with it to
// avoid destroying it twice. Areas for publishers and subscribers are made in the active database
// through areaFrom, so the database layer must exist by then unless the table area is used. Topics
// and remote endpoints borrow areas the participant already owns.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

extern "C" {

// The levels run from 10 for the table area to 50 for the database area, with the blocking, remote
// and record areas sharing 40. Only the table area's level can be replaced by the policy.
const DDS_Long DDS_DATABASE_EXCLUSIVE_AREA_LEVEL = 50;
const DDS_Long DDS_NETIO_RECEIVER_TABLE_EXCLUSIVE_AREA_LEVEL = 45;
const DDS_Long DDS_BLOCKING_EXCLUSIVE_AREA_LEVEL = 40;
const DDS_Long DDS_REMOTE_EXCLUSIVE_AREA_LEVEL = 40;
const DDS_Long DDS_RECORD_EXCLUSIVE_AREA_LEVEL = 40;
// No participant area is made at this level or at the subscriber's; both only seed the automatic
// levels used for the children's areas.
const DDS_Long DDS_PUBLISHER_EXCLUSIVE_AREA_LEVEL = 30;
const DDS_Long DDS_SUBSCRIBER_EXCLUSIVE_AREA_LEVEL = 20;
const DDS_Long DDS_TABLE_EXCLUSIVE_AREA_LEVEL = 10;

}  // extern "C"

namespace {

// A slot may be an alias of table_ea, which finalize destroys itself, so an alias is only cleared.
// The slot ends up null in every case, and a second call on it does nothing.
void destroyUnlessTable(DDS_DomainParticipantConcurrency *self, REDAWorkerFactory *factory, REDAExclusiveArea **slot) {
    if (*slot != nullptr && *slot != self->table_ea) {
        REDAWorkerFactory_destroyExclusiveArea(factory, *slot);
    }
    *slot = nullptr;
}

REDAExclusiveArea *areaFrom(DDS_DomainParticipant *self, DDS_Long level, const char *name, DDS_Boolean forceShared,
                            const char *method) {
    DDS_DomainParticipantConcurrency *concurrency = DDS_DomainParticipant_get_concurrencyI(self);
    if (concurrency == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "concurrency");
        return nullptr;
    }
    // In these cases level and name play no part and the database is not asked, so the caller gets
    // the table area itself, not a new one.
    if (forceShared || concurrency->use_shared_exclusive_area) {
        return concurrency->table_ea;
    }
    DDS_DomainParticipantDatabase *database = DDS_DomainParticipant_get_databaseI(self);
    // A missing database layer gives null just as a failed creation does, and both are logged as
    // the same creation failure.
    REDAExclusiveArea *area = database != nullptr
                                  ? REDADatabase_createExclusiveAreaEx(
                                        ZUVEventActiveDatabase_getDatabase(database->active_database), level, name)
                                  : nullptr;
    if (area == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, "EA:%s",
                                 name != nullptr ? name : "UNNAMED_EA");
    }
    return area;
}

}  // namespace

extern "C" {

DDS_ReturnCode_t DDS_DomainParticipantConcurrency_initialize(DDS_DomainParticipantConcurrency *self,
                                                             REDAWorkerFactory *factory,
                                                             const DDS_ExclusiveAreaQosPolicy *policy) {
    self->use_shared_exclusive_area = policy->use_shared_exclusive_area;
    self->level = policy->level;
    // All slots are null before the first creation, so that finalize can run after a partial
    // failure and skip the areas that were never made.
    self->table_ea = self->record_ea = self->remote_ea = self->blocking_ea = self->database_ea = nullptr;
    self->configurator_ea[0] = self->configurator_ea[1] = nullptr;
    self->receiver_ea = nullptr;
    self->auto_publisher_level = DDS_PUBLISHER_EXCLUSIVE_AREA_LEVEL;
    self->auto_subscriber_level = DDS_SUBSCRIBER_EXCLUSIVE_AREA_LEVEL;

    // The automatic level becomes 10; any other configured level is used as given, so a policy
    // level of 15 creates the table area at 15. The stored level keeps the policy's value for
    // get_qos and set_qos.
    const int tableLevel =
        policy->level == DDS_EXCLUSIVE_AREA_AUTO_LEVEL ? DDS_TABLE_EXCLUSIVE_AREA_LEVEL : policy->level;
    self->table_ea = REDAWorkerFactory_createExclusiveAreaEx(factory, tableLevel, "DP_TABLE_EA");
    if (self->table_ea == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_CREATION_FAILURE_s, "DP_TABLE_EA");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    // Both configurator slots are aliases of the table area in either mode, so they are never
    // destroyed on their own.
    self->configurator_ea[0] = self->configurator_ea[1] = self->table_ea;
    if (self->use_shared_exclusive_area) {
        self->record_ea = self->remote_ea = self->blocking_ea = self->receiver_ea = self->database_ea = self->table_ea;
        return DDS_RETCODE_OK;
    }
    // Each row holds the address of a slot, so the loop writes the new area straight into the
    // record, where finalize can find it.
    struct {
        REDAExclusiveArea **slot;
        DDS_Long level;
        const char *name;
    } areas[] = {{&self->record_ea, DDS_RECORD_EXCLUSIVE_AREA_LEVEL, "DP_RECORD_EA"},
                 {&self->remote_ea, DDS_REMOTE_EXCLUSIVE_AREA_LEVEL, "DP_REMOTE_EA"},
                 {&self->blocking_ea, DDS_BLOCKING_EXCLUSIVE_AREA_LEVEL, "DP_BLOCKING_EA"},
                 {&self->receiver_ea, DDS_NETIO_RECEIVER_TABLE_EXCLUSIVE_AREA_LEVEL, "NETIO_RECEIVER_EA"},
                 {&self->database_ea, DDS_DATABASE_EXCLUSIVE_AREA_LEVEL, "DP_DB_EA"}};
    for (const auto &a : areas) {
        *a.slot = REDAWorkerFactory_createExclusiveAreaEx(factory, a.level, a.name);
        // If the blocking area fails, for example, the record and remote areas already exist and
        // are destroyed, the receiver and database slots are still null and are skipped, and the
        // table area goes last.
        if (*a.slot == nullptr) {
            DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_CREATION_FAILURE_s, a.name);
            DDS_DomainParticipantConcurrency_finalize(self, factory);
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DomainParticipantConcurrency_finalize(DDS_DomainParticipantConcurrency *self,
                                                           REDAWorkerFactory *factory) {
    if (self == nullptr) {
        return DDS_RETCODE_OK;
    }
    // These five come before table_ea is cleared, because destroyUnlessTable compares against it.
    // With table_ea already null, a shared alias would look like an area of its own and be
    // destroyed a second time.
    destroyUnlessTable(self, factory, &self->database_ea);
    destroyUnlessTable(self, factory, &self->blocking_ea);
    destroyUnlessTable(self, factory, &self->receiver_ea);
    destroyUnlessTable(self, factory, &self->remote_ea);
    destroyUnlessTable(self, factory, &self->record_ea);
    self->configurator_ea[0] = self->configurator_ea[1] = nullptr;
    if (self->table_ea != nullptr) {
        REDAWorkerFactory_destroyExclusiveArea(factory, self->table_ea);
        self->table_ea = nullptr;
    }
    return DDS_RETCODE_OK;
}

// Reports the policy as it was configured: an automatic level comes back as automatic, not as the
// 10 it was turned into.
void DDS_DomainParticipantConcurrency_get_qos(const DDS_DomainParticipantConcurrency *self,
                                              DDS_ExclusiveAreaQosPolicy *policy) {
    policy->use_shared_exclusive_area = self->use_shared_exclusive_area;
    policy->level = self->level;
}

// Changes nothing and only tells whether the policy matches the one in force. Both fields are
// checked before returning, so a policy that differs in both logs both.
DDS_ReturnCode_t DDS_DomainParticipantConcurrency_set_qos(const DDS_DomainParticipantConcurrency *self,
                                                          const DDS_ExclusiveAreaQosPolicy *policy) {
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    // Compared as truth values, so 1 and 2 count as the same setting.
    if ((self->use_shared_exclusive_area != 0) != (policy->use_shared_exclusive_area != 0)) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_IMMUTABLE_POLICY_s, "use_shared_exclusive_area");
        result = DDS_RETCODE_IMMUTABLE_POLICY;
    }
    if (self->level != policy->level) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_IMMUTABLE_POLICY_s, "level");
        result = DDS_RETCODE_IMMUTABLE_POLICY;
    }
    return result;
}

// The level is used as passed; the automatic level is turned into a number only by the publisher
// and subscriber getters.
REDAExclusiveArea *DDS_DomainParticipant_get_ref_counting_exclusive_area(DDS_DomainParticipant *self, DDS_Long level,
                                                                         const char *name, DDS_Boolean forceShared) {
    return areaFrom(self, level, name, forceShared, __func__);
}

void DDS_DomainParticipant_return_ref_counting_exclusive_area(DDS_DomainParticipant *self, REDAExclusiveArea *area) {
    DDS_DomainParticipantConcurrency *concurrency = DDS_DomainParticipant_get_concurrencyI(self);
    DDS_DomainParticipantDatabase *database = DDS_DomainParticipant_get_databaseI(self);
    // The table area belongs to the participant and may have been handed to many children, so
    // returning it must not destroy it. A null area or a missing layer also makes this a no-op.
    if (area == nullptr || concurrency == nullptr || area == concurrency->table_ea || database == nullptr) {
        return;
    }
    (void)REDADatabase_destroyExclusiveArea(ZUVEventActiveDatabase_getDatabase(database->active_database), area);
}

REDAExclusiveArea *DDS_DomainParticipant_get_publisher_exclusive_areaI(DDS_DomainParticipant *self,
                                                                       DDS_Boolean forceShared, DDS_Long level) {
    DDS_DomainParticipantConcurrency *concurrency = DDS_DomainParticipant_get_concurrencyI(self);
    // An automatic level becomes 30 as set by initialize, while an explicit level is kept. Without
    // a concurrency layer the level stays as it is, and areaFrom then logs the failure and returns
    // null.
    if (level == DDS_EXCLUSIVE_AREA_AUTO_LEVEL && concurrency != nullptr) {
        level = concurrency->auto_publisher_level;
    }
    return areaFrom(self, level, "PUBLISHER_EA", forceShared, __func__);
}

// Works like the publisher getter, with 20 in place of the automatic level.
REDAExclusiveArea *DDS_DomainParticipant_get_subscriber_exclusive_areaI(DDS_DomainParticipant *self,
                                                                        DDS_Boolean forceShared, DDS_Long level) {
    DDS_DomainParticipantConcurrency *concurrency = DDS_DomainParticipant_get_concurrencyI(self);
    if (level == DDS_EXCLUSIVE_AREA_AUTO_LEVEL && concurrency != nullptr) {
        level = concurrency->auto_subscriber_level;
    }
    return areaFrom(self, level, "SUBSCRIBER_EA", forceShared, __func__);
}

void DDS_DomainParticipant_return_publisher_exclusive_areaI(DDS_DomainParticipant *self, REDAExclusiveArea *area) {
    DDS_DomainParticipant_return_ref_counting_exclusive_area(self, area);
}

void DDS_DomainParticipant_return_subscriber_exclusive_areaI(DDS_DomainParticipant *self, REDAExclusiveArea *area) {
    DDS_DomainParticipant_return_ref_counting_exclusive_area(self, area);
}

// Lends the participant's record area rather than making one per topic. It stays owned by the
// concurrency layer, which destroys it in finalize, so it is not to be given to the return
// functions.
REDAExclusiveArea *DDS_DomainParticipant_get_topic_exclusive_areaI(DDS_DomainParticipant *self) {
    DDS_DomainParticipantConcurrency *concurrency = DDS_DomainParticipant_get_concurrencyI(self);
    return concurrency != nullptr ? concurrency->record_ea : nullptr;
}

// Lent in the same way as the topic area: null without a concurrency layer, and the table area in
// shared mode.
REDAExclusiveArea *DDS_DomainParticipant_get_remote_endpoint_exclusive_areaI(DDS_DomainParticipant *self) {
    DDS_DomainParticipantConcurrency *concurrency = DDS_DomainParticipant_get_concurrencyI(self);
    return concurrency != nullptr ? concurrency->remote_ea : nullptr;
}

ZUVEventActiveDatabase *DDS_DomainParticipant_get_active_databaseI(DDS_DomainParticipant *self) {
    DDS_DomainParticipantDatabase *database = DDS_DomainParticipant_get_databaseI(self);
    return database != nullptr ? database->active_database : nullptr;
}

}  // extern "C"
