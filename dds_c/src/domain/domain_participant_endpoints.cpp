// Writers and readers created straight from a participant: they live in
// the participant's implicit publisher and subscriber, made on first use
// with the default QoS and deleted with the participant's other children.
#include <cstdint>

#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_domain_endpoints.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_subscriber.h"
#include "domain/domain_participant_groups.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/entity_impl.h"
#include "publication/publisher_impl.h"
#include "qolvcore/log.h"
#include "runtime/log_private.h"
#include "subscription/subscriber_impl.h"

#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// What differs between the implicit publisher and the implicit subscriber.
struct ImplicitPublisher {
    using Group = DDS_Publisher;
    // Returns the participant's own pointer by reference, so the templates can test, fill and
    // clear the field through the same call.
    static Group *&slot(DDS_DomainParticipant *p) { return p->implicit_publisher; }
    static Group *create(DDS_DomainParticipant *p, DDS_Boolean *needsEnable) {
        // The publisher is made disabled because this call runs inside the table area. needsEnable
        // carries back whether an enable is still owed, and implicitGroup does it once the area is
        // left.
        return DDS_DomainParticipant_create_publisher_disabledI(p, needsEnable, &DDS_PUBLISHER_QOS_DEFAULT, nullptr,
                                                                DDS_STATUS_MASK_NONE);
    }
    static DDS_ReturnCode_t destroy(DDS_DomainParticipant *p, Group *g) {
        return DDS_DomainParticipant_delete_publisher(p, g);
    }
    static constexpr const ZUVLogMessageTemplate *kActivity = DDS_ACTIVITY_GET_IMPLICIT_PUBLISHER;
    // The %d takes the return code of the failed enable, which implicitGroup passes as an int, so
    // this text and that argument must change together.
    static constexpr const char *kEnableFailure = "Implicit publisher with error code %d";
};

struct ImplicitSubscriber {
    using Group = DDS_Subscriber;
    // The templates reach these members by name through K, so both structs need the same set of
    // names with matching signatures.
    static Group *&slot(DDS_DomainParticipant *p) { return p->implicit_subscriber; }
    static Group *create(DDS_DomainParticipant *p, DDS_Boolean *needsEnable) {
        return DDS_DomainParticipant_create_subscriber_disabledI(p, needsEnable, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                                 DDS_STATUS_MASK_NONE);
    }
    static DDS_ReturnCode_t destroy(DDS_DomainParticipant *p, Group *g) {
        return DDS_DomainParticipant_delete_subscriber(p, g);
    }
    static constexpr const ZUVLogMessageTemplate *kActivity = DDS_ACTIVITY_GET_IMPLICIT_SUBSCRIBER;
    static constexpr const char *kEnableFailure = "Implicit subscriber with error code %d";
};

// The group, made under the participant's table area (checked again
// inside it, so concurrent first uses make one).
template <class K>
typename K::Group *implicitGroupI(DDS_DomainParticipant *self, DDS_Boolean *created, DDS_Boolean *needsEnable,
                                  bool createIfMissing, const char *method) {
    // Both outputs are cleared before any check, so a caller can read them after every return, a
    // null self included.
    if (created != nullptr) *created = DDS_BOOLEAN_FALSE;
    if (needsEnable != nullptr) *needsEnable = DDS_BOOLEAN_FALSE;
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    // A filled slot is returned without entering the area. With createIfMissing false an empty
    // slot gives null and no log entry, since absence is then an answer and not a failure.
    if (K::slot(self) != nullptr || !createIfMissing) return K::slot(self);
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(&self->entity);
    REDAExclusiveArea *area = self->concurrency.table_ea;
    // A participant without a table area goes straight on to creation. The leave below repeats the
    // null test, so an area is left only if it was entered.
    if (area != nullptr && !REDAWorker_enterExclusiveArea(worker, nullptr, area)) {
        DDSLog_exception(SUBMODULE, method, REDA_LOG_WORKER_EXCLUSIVE_AREA_FAILURE_s, "tableEA");
        return nullptr;
    }
    // If threads A and B both saw an empty slot, A enters first and fills it. B then finds it
    // filled, skips creation, keeps created and needsEnable false, and returns A's group.
    if (K::slot(self) == nullptr) {
        // A failed creation stores null, which leaves the slot as it was, so created stays false
        // and a later call tries again.
        K::slot(self) = K::create(self, needsEnable);
        if (created != nullptr && K::slot(self) != nullptr) *created = DDS_BOOLEAN_TRUE;
    }
    typename K::Group *group = K::slot(self);
    // A failed leave is only logged: the group already exists and sits in the slot, so the caller
    // still gets it.
    if (area != nullptr && !REDAWorker_leaveExclusiveArea(worker, nullptr, area)) {
        DDSLog_exception(SUBMODULE, method, REDA_LOG_WORKER_EXCLUSIVE_AREA_FAILURE_s, "tableEA");
    }
    return group;
}

// The group, created and enabled as needed; a failed enable removes it so
// the next call tries again.
template <class K>
typename K::Group *implicitGroup(DDS_DomainParticipant *self, const char *method) {
    // Checked here as well as in implicitGroupI, because the slot is read through self before that
    // function is called.
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    // The scope lives until the function returns, so the creation, the enable and their log
    // entries all fall within it.
    qolv::ActivityScope scope;
    scope.activity(K::kActivity);
    if (K::slot(self) != nullptr) return K::slot(self);
    DDS_Boolean needsEnable = DDS_BOOLEAN_FALSE;
    typename K::Group *group = implicitGroupI<K>(self, nullptr, &needsEnable, true, method);
    // needsEnable can be true only in the call that made the group, so a call that finds the group
    // in place does not enable it a second time.
    if (group != nullptr && needsEnable) {
        const DDS_ReturnCode_t rc = DDS_Entity_enable(reinterpret_cast<DDS_Entity *>(group));
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_ENABLE_TEMPLATE, K::kEnableFailure, int(rc));
            // The slot is cleared whatever the deletion returns. Left filled, it would make the
            // early return above hand out the failed group on each later call.
            K::destroy(self, group);
            K::slot(self) = nullptr;
            return nullptr;
        }
    }
    return group;
}

// The group a participant-level operation forwards to; logs when none.
template <class K>
typename K::Group *forwardTarget(DDS_DomainParticipant *self, const char *method, const char *what) {
    typename K::Group *group = implicitGroup<K>(self, method);
    // For a null self implicitGroup has already logged the bad parameter, so a second entry is
    // left out.
    if (group == nullptr && self != nullptr) DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, what);
    return group;
}

template <class Entity, class Create>
Entity *createThrough(const char *method, const char *tag, const char *what, Create create) {
    // Both scopes are opened before create() runs and end when the function returns, so they cover
    // the creation as well as the failure entry.
    qolv::CategoryScope category(qolv::kLogCategoryLifecycle);
    qolv::ActivityScope scope;
    scope.activity(DDS_ACTIVITY_CREATE_e, tag);
    // The callable is run once, before this function returns, which is why the callers' lambdas
    // can capture their parameters by reference.
    Entity *entity = create();
    if (entity == nullptr) DDSLog_exception(SUBMODULE, method, DDS_LOG_CREATE_FAILURE_s, what);
    return entity;
}

}  // namespace

extern "C" {

DDS_Publisher *DDS_DomainParticipant_get_implicit_publisherI(DDS_DomainParticipant *self, DDS_Boolean *created,
                                                             DDS_Boolean *needs_enable, DDS_Boolean create_if_missing) {
    return implicitGroupI<ImplicitPublisher>(self, created, needs_enable, create_if_missing != 0,
                                             "DDS_DomainParticipant_get_implicit_publisherI");
}

DDS_Subscriber *DDS_DomainParticipant_get_implicit_subscriberI(DDS_DomainParticipant *self, DDS_Boolean *created,
                                                               DDS_Boolean *needs_enable,
                                                               DDS_Boolean create_if_missing) {
    return implicitGroupI<ImplicitSubscriber>(self, created, needs_enable, create_if_missing != 0,
                                              "DDS_DomainParticipant_get_implicit_subscriberI");
}

// Unlike the variant ending in I, this one enables a new publisher before returning it and gives
// null if that fails.
DDS_Publisher *DDS_DomainParticipant_get_implicit_publisher(DDS_DomainParticipant *self) {
    return implicitGroup<ImplicitPublisher>(self, "DDS_DomainParticipant_get_implicit_publisher");
}

DDS_Subscriber *DDS_DomainParticipant_get_implicit_subscriber(DDS_DomainParticipant *self) {
    return implicitGroup<ImplicitSubscriber>(self, "DDS_DomainParticipant_get_implicit_subscriber");
}

DDS_DataWriter *DDS_DomainParticipant_create_datawriter(DDS_DomainParticipant *self, DDS_Topic *topic,
                                                        const DDS_DataWriterQos *qos,
                                                        const struct DDS_DataWriterListener *listener,
                                                        DDS_StatusMask mask) {
    static const char *const METHOD = "DDS_DomainParticipant_create_datawriter";
    // METHOD is passed down so that entries logged by the shared helpers name the public function
    // the application called.
    DDS_Publisher *publisher = forwardTarget<ImplicitPublisher>(self, METHOD, "implicit publisher");
    if (publisher == nullptr) return nullptr;
    // The publisher is resolved before this point, so a missing one is not also logged as a failed
    // datawriter creation.
    return createThrough<DDS_DataWriter>(METHOD, "DW", "datawriter", [&] {
        return DDS_Publisher_create_datawriter(publisher, topic, qos, listener, mask);
    });
}

DDS_DataWriter *DDS_DomainParticipant_create_datawriter_with_profile(DDS_DomainParticipant *self, DDS_Topic *topic,
                                                                     const char *library_name, const char *profile_name,
                                                                     const struct DDS_DataWriterListener *listener,
                                                                     DDS_StatusMask mask) {
    static const char *const METHOD = "DDS_DomainParticipant_create_datawriter_with_profile";
    DDS_Publisher *publisher = forwardTarget<ImplicitPublisher>(self, METHOD, "implicit publisher");
    if (publisher == nullptr) return nullptr;
    return createThrough<DDS_DataWriter>(METHOD, "DW", "datawriter", [&] {
        return DDS_Publisher_create_datawriter_with_profile(publisher, topic, library_name, profile_name, listener,
                                                            mask);
    });
}

DDS_ReturnCode_t DDS_DomainParticipant_delete_datawriter(DDS_DomainParticipant *self, DDS_DataWriter *writer) {
    static const char *const METHOD = "DDS_DomainParticipant_delete_datawriter";
    // forwardTarget tests self too, but its null result cannot tell a bad argument from a missing
    // publisher. The test here lets the first return BAD_PARAMETER and the second ERROR.
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_Publisher *publisher = forwardTarget<ImplicitPublisher>(self, METHOD, "implicit publisher");
    if (publisher == nullptr) return DDS_RETCODE_ERROR;
    return DDS_Publisher_delete_datawriter(publisher, writer);
}

DDS_DataReader *DDS_DomainParticipant_create_datareader(DDS_DomainParticipant *self, DDS_TopicDescription *topic,
                                                        const DDS_DataReaderQos *qos,
                                                        const struct DDS_DataReaderListener *listener,
                                                        DDS_StatusMask mask) {
    static const char *const METHOD = "DDS_DomainParticipant_create_datareader";
    DDS_Subscriber *subscriber = forwardTarget<ImplicitSubscriber>(self, METHOD, "implicit subscriber");
    if (subscriber == nullptr) return nullptr;
    return createThrough<DDS_DataReader>(METHOD, "DR", "datareader", [&] {
        return DDS_Subscriber_create_datareader(subscriber, topic, qos, listener, mask);
    });
}

DDS_DataReader *DDS_DomainParticipant_create_datareader_with_profile(DDS_DomainParticipant *self,
                                                                     DDS_TopicDescription *topic,
                                                                     const char *library_name, const char *profile_name,
                                                                     const struct DDS_DataReaderListener *listener,
                                                                     DDS_StatusMask mask) {
    static const char *const METHOD = "DDS_DomainParticipant_create_datareader_with_profile";
    DDS_Subscriber *subscriber = forwardTarget<ImplicitSubscriber>(self, METHOD, "implicit subscriber");
    if (subscriber == nullptr) return nullptr;
    return createThrough<DDS_DataReader>(METHOD, "DR", "datareader", [&] {
        return DDS_Subscriber_create_datareader_with_profile(subscriber, topic, library_name, profile_name, listener,
                                                             mask);
    });
}

DDS_ReturnCode_t DDS_DomainParticipant_delete_datareader(DDS_DomainParticipant *self, DDS_DataReader *reader) {
    static const char *const METHOD = "DDS_DomainParticipant_delete_datareader";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Opened before the subscriber is looked up, so entries logged during that lookup also carry
    // the delete activity.
    qolv::ActivityScope scope;
    scope.activity(DDS_ACTIVITY_DELETE_e, "DR");
    DDS_Subscriber *subscriber = forwardTarget<ImplicitSubscriber>(self, METHOD, "implicit subscriber");
    if (subscriber == nullptr) return DDS_RETCODE_ERROR;
    return DDS_Subscriber_delete_datareader(subscriber, reader);
}

}  // extern "C"
