// The participant's durable subscriptions: each is announced as one
// instance of the "DDSVirtualSubscription" topic, keyed by the MD5 digest
// of its role name.  The topic, publisher and writer are the
// participant's own, made on the first announcement and kept until
// teardown; they are vendor-specific and never count as the
// application's entities.
#include <cstring>
#include <mutex>

#include "builtin/virtual_subscription_bounds.h"
#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_publisher_qos.h"
#include "dds_c/dds_c_topic_qos.h"
#include "dds_c/dds_c_virtual_subscription.h"
#include "domain/domain_participant_durable_subscriptions.h"
#include "domain/domain_participant_impl.h"
#include "domain/domain_participant_parts.h"
#include "domain/domain_participant_topics.h"
#include "infrastructure/activity_scope.h"
#include "qolvcore/cdr_md5.h"
#include "runtime/log_private.h"

// Announces and withdraws durable subscriptions through one writer that the participant makes on
// first use. A register or delete call first builds a sample from the endpoint group, before any
// lock is taken, so bad names are refused before an entity is made. It then runs its publish step
// with the topic records' lock and the participant's entity lock held, taken in that order. The
// participant's three entity fields are set together once all three objects exist, so a non-null
// writer means that the topic and publisher are there too. Deletion works from the role name
// alone, because the instance key is derived from it.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// The instance key of a role name: its MD5 digest as four big-endian
// words.
void keyOfRoleName(DDS_BuiltinTopicKey_t *key, const char *roleName) {
    // The digest covers the name's bytes without the terminating null.
    uint8_t digest[16];
    ZUVCdrMD5_compute(roleName, std::strlen(roleName), digest);
    for (int i = 0; i < 4; ++i) {
        const uint8_t *w = digest + 4 * i;
        // Each byte is widened before its shift, so a high first byte does not run into the sign
        // bit of an int. Building the word by shifts gives the same value on any host: bytes 01 02
        // 03 04 give 0x01020304.
        key->value[i] = (DDS_UnsignedLong(w[0]) << 24) | (DDS_UnsignedLong(w[1]) << 16) |
                        (DDS_UnsignedLong(w[2]) << 8) | DDS_UnsignedLong(w[3]);
    }
}

// Registers the type first, because the topic is created by type name. Null means that one of the
// two steps failed and was logged; the QoS is finalized on each path.
DDS_Topic *createTopic(DDS_DomainParticipant *self, const char *method) {
    DDS_TopicQos qos;
    DDS_TopicQos_initialize(&qos);
    DDS_TopicQos_copy(&qos, &DDS_TOPIC_QOS_DEFAULT);
    qos.protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
    DDS_Topic *topic = nullptr;
    if (DDS_VirtualSubscriptionBuiltinTopicDataTypeSupport_register_type(
            self, DDS_VirtualSubscriptionBuiltinTopicDataTYPENAME) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_CREATE_FAILURE_s, "virtual subscription type");
    } else {
        topic = DDS_DomainParticipant_create_topic(self, DDS_VIRTUAL_SUBSCRIPTION_TOPIC_NAME,
                                                   DDS_VirtualSubscriptionBuiltinTopicDataTYPENAME, &qos, nullptr,
                                                   DDS_STATUS_MASK_NONE);
        if (topic == nullptr) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, "virtual subscription topic");
        }
    }
    DDS_TopicQos_finalize(&qos);
    return topic;
}

// A null result has been logged already, so the caller only has to undo its own steps.
DDS_Publisher *createPublisher(DDS_DomainParticipant *self, const char *method) {
    DDS_PublisherQos qos;
    DDS_PublisherQos_initialize(&qos);
    DDS_PublisherQos_copy(&qos, &DDS_PUBLISHER_QOS_DEFAULT);
    qos.protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
    DDS_Publisher *publisher = DDS_DomainParticipant_create_publisher(self, &qos, nullptr, DDS_STATUS_MASK_NONE);
    if (publisher == nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, "virtual subscription publisher");
    }
    DDS_PublisherQos_finalize(&qos);
    return publisher;
}

// Late joiners get the last announcement of every durable subscription.
DDS_DataWriter *createWriter(DDS_Publisher *publisher, DDS_Topic *topic, const char *method) {
    DDS_DataWriterQos qos;
    DDS_DataWriterQos_initialize(&qos);
    DDS_DataWriterQos_copy(&qos, &DDS_DATAWRITER_QOS_DEFAULT);
    // Transient-local durability keeps the samples in the writer for readers that appear later,
    // and reliable delivery resends those that get lost.
    qos.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    // Readers order samples by the time they were written, so they settle on the same last state
    // of a role even when several participants announce it.
    qos.destination_order.kind = DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS;
    // The writer stores at most one sample for each role name, so its store grows with the number
    // of roles and not with the number of calls.
    qos.resource_limits.max_samples_per_instance = 1;
    // Deleting the writer unregisters its instances. With this off, that does not dispose them, so
    // a participant that goes away does not withdraw its durable subscriptions; the explicit
    // dispose in the delete call does.
    qos.writer_data_lifecycle.autodispose_unregistered_instances = DDS_BOOLEAN_FALSE;
    // A dispose carries the key fields, so a reader can tell which subscription went away.
    qos.protocol.serialize_key_with_dispose = DDS_BOOLEAN_TRUE;
    qos.protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
    DDS_DataWriter *writer = DDS_Publisher_create_datawriter(publisher, topic, &qos, nullptr, DDS_STATUS_MASK_NONE);
    if (writer == nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, "virtual subscription datawriter");
    }
    DDS_DataWriterQos_finalize(&qos);
    return writer;
}

// The participant holds the writer as a plain data writer. Call this only after the assert has
// succeeded, since before that the field is null.
DDS_VirtualSubscriptionBuiltinTopicDataDataWriter *writerOf(DDS_DomainParticipant *self) {
    return DDS_VirtualSubscriptionBuiltinTopicDataDataWriter_narrow(self->virtual_subscription_writer);
}

// A sample built from group (and topic name) that finalizes itself.
struct Announcement {
    // Zeroed at the start, because the destructor finalizes the sample even when its
    // initialization failed.
    DDS_VirtualSubscriptionBuiltinTopicData sample{};
    // The caller must check this before using the sample; on a failure the reason has been logged.
    DDS_ReturnCode_t rc;
    Announcement(const DDS_EndpointGroup_t *group, const char *topicName, const char *method) {
        rc = DDS_VirtualSubscriptionBuiltinTopicData_initialize(&sample) ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
        if (rc == DDS_RETCODE_OK) {
            // Fills the sample only once its strings are initialized, since the fill replaces them
            // in place.
            rc = DDS_DomainParticipant_initialize_durable_subscription_sample(&sample, group, topicName);
        }
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "%s",
                                     "durable subscription sample\n");
        }
    }
    ~Announcement() { DDS_VirtualSubscriptionBuiltinTopicData_finalize(&sample); }
    Announcement(const Announcement &) = delete;
    Announcement &operator=(const Announcement &) = delete;
};

// Runs publish on the participant's writer under its entity lock.  The
// topic records' lock is taken first, as every creation takes it: the
// writer's first use makes its topic.
template <class Publish>
DDS_ReturnCode_t underLock(DDS_DomainParticipant *self, const char *method, Publish publish) {
    // Declared first and so released last, after the entity lock is given back. The mutex is
    // recursive, so the creation of the topic below can take it again on this thread.
    std::lock_guard<std::recursive_mutex> records(qolv::topicRecordsMutex());
    if (DDS_Entity_lock(qolv::participant::entityOf(self)) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, "Local %s.\n", "DP");
        return DDS_RETCODE_ERROR;
    }
    // Runs with both locks held, so two threads that announce for the first time cannot both make
    // the writer.
    DDS_ReturnCode_t rc = DDS_DomainParticipant_assert_virtual_subscription_datawriterI(self);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_ASSERT_TEMPLATE, "%s",
                                 "virtual subscription datawriter.\n");
        // A failure goes on to the unlock below instead of returning from here.
        rc = DDS_RETCODE_ERROR;
    } else {
        rc = publish(writerOf(self));
    }
    // A failed unlock turns even a successful publish into an error, so an error from here does
    // not prove that nothing was sent.
    if (DDS_Entity_unlock(qolv::participant::entityOf(self)) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE, "Local %s.\n", "DP");
        rc = DDS_RETCODE_ERROR;
    }
    return rc;
}

}  // namespace

extern "C" {

// Takes no lock itself: the caller holds the participant's, or two threads could both find the
// writer null. The fields are set only when all three objects exist, so after a failure they stay
// null and the next call starts again from the topic.
DDS_ReturnCode_t DDS_DomainParticipant_assert_virtual_subscription_datawriterI(DDS_DomainParticipant *self) {
    static const char *const METHOD = "DDS_DomainParticipant_assert_virtual_subscription_datawriterI";
    if (self->virtual_subscription_writer != nullptr) return DDS_RETCODE_OK;
    DDS_Topic *topic = createTopic(self, METHOD);
    if (topic == nullptr) return DDS_RETCODE_ERROR;
    DDS_Publisher *publisher = createPublisher(self, METHOD);
    // Without a publisher the writer is null as well, so the one branch below undoes both
    // failures.
    DDS_DataWriter *writer = publisher != nullptr ? createWriter(publisher, topic, METHOD) : nullptr;
    if (writer == nullptr) {
        if (publisher != nullptr) DDS_DomainParticipant_delete_publisher(self, publisher);
        DDS_DomainParticipant_delete_topic(self, topic);
        return DDS_RETCODE_ERROR;
    }
    self->virtual_subscription_topic = topic;
    self->virtual_subscription_publisher = publisher;
    self->virtual_subscription_writer = writer;
    return DDS_RETCODE_OK;
}

// Clears each field as soon as its entity is gone, so a call after a failure resumes where the
// last one stopped. If the writer was deleted and the publisher was not, the next call skips the
// writer and begins with the publisher.
DDS_ReturnCode_t DDS_DomainParticipant_delete_virtual_subscription_entitiesI(DDS_DomainParticipant *self) {
    static const char *const METHOD = "DDS_DomainParticipant_delete_virtual_subscription_entitiesI";
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    if (self->virtual_subscription_writer != nullptr) {
        // The order is fixed by DDS: a publisher that still has writers cannot be deleted, nor can
        // a topic that a writer still uses.
        rc = DDS_Publisher_delete_datawriter(self->virtual_subscription_publisher, self->virtual_subscription_writer);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_DESTRUCTION_FAILURE_s, "virtual subscription writer");
            return rc;
        }
        self->virtual_subscription_writer = nullptr;
    }
    if (self->virtual_subscription_publisher != nullptr) {
        rc = DDS_DomainParticipant_delete_publisher(self, self->virtual_subscription_publisher);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_DESTRUCTION_FAILURE_s, "virtual subscription publisher");
            return rc;
        }
        self->virtual_subscription_publisher = nullptr;
    }
    if (self->virtual_subscription_topic != nullptr) {
        rc = DDS_DomainParticipant_delete_topic(self, self->virtual_subscription_topic);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_DESTRUCTION_FAILURE_s, "virtual subscription topic");
            return rc;
        }
        self->virtual_subscription_topic = nullptr;
    }
    return rc;
}

// Deletes nothing. Calling it while the entities still live would lose the pointers that their
// deletion needs.
void DDS_DomainParticipant_forget_virtual_subscription_entitiesI(DDS_DomainParticipant *self) {
    self->virtual_subscription_writer = nullptr;
    self->virtual_subscription_publisher = nullptr;
    self->virtual_subscription_topic = nullptr;
}

// Expects a sample that has been initialized, as the announcement's constructor does. A failure
// after the checks can leave it partly filled, so the caller must finalize it and not send it.
DDS_ReturnCode_t DDS_DomainParticipant_initialize_durable_subscription_sample(
    DDS_VirtualSubscriptionBuiltinTopicData *sample, const DDS_EndpointGroup_t *group, const char *topic_name) {
    static const char *const METHOD = "DDS_DomainParticipant_initialize_durable_subscription_sample";
    if (sample == nullptr || group == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, sample == nullptr ? "sample" : "group");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (group->role_name == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s",
                                 "group->role_name cannot be NULL\n");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Names the announcement cannot hold are refused here, before anything
    // is written.
    const size_t length = std::strlen(group->role_name);
    // A name exactly as long as the bound passes; the terminating null is not counted.
    if (length > qolv::builtin::kDurableSubscriptionNameBound) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                                 "group->role_name length (%zu) is greater than allowed (%d)\n", length,
                                 int(qolv::builtin::kDurableSubscriptionNameBound));
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // A null topic name counts as length 0 and leaves the sample's topic name as it was
    // initialized. The delete call relies on this.
    const size_t topicLength = topic_name != nullptr ? std::strlen(topic_name) : 0;
    if (topicLength > qolv::builtin::kDurableSubscriptionTopicNameBound) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                                 "topic_name length (%zu) is greater than allowed (%d)\n", topicLength,
                                 int(qolv::builtin::kDurableSubscriptionTopicNameBound));
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (topic_name != nullptr && DDS_String_replace(&sample->topic_name, topic_name) == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE,
                                 "Durable subscription '%s topic_name '%s'\n", group->role_name, topic_name);
        return DDS_RETCODE_ERROR;
    }
    if (DDS_String_replace(&sample->name, group->role_name) == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE,
                                 "Durable subscription '%s' name\n", group->role_name);
        return DDS_RETCODE_ERROR;
    }
    sample->quorum = group->quorum_count;
    // The topic name plays no part in the key, so one role announced for two topics is one
    // instance, not two.
    keyOfRoleName(&sample->key, group->role_name);
    return DDS_RETCODE_OK;
}

// Requires a topic name, unlike deletion. The group is checked when the sample is built.
DDS_ReturnCode_t DDS_DomainParticipant_register_durable_subscription(DDS_DomainParticipant *self,
                                                                     const DDS_EndpointGroup_t *group,
                                                                     const char *topic_name) {
    static const char *const METHOD = "DDS_DomainParticipant_register_durable_subscription";
    if (self == nullptr || topic_name == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "topic_name");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "DP", self->name);
    scope.activity(DDS_ACTIVITY_REGISTER_DURABLE_SUBSCRIPTION);
    // A null group or role name ends the call here, which is why the publish step below may read
    // the role name without a check.
    Announcement announcement(group, topic_name, METHOD);
    if (announcement.rc != DDS_RETCODE_OK) return announcement.rc;
    // The publish step runs before underLock returns, so this pointer and the captured references
    // outlive their use.
    const DDS_VirtualSubscriptionBuiltinTopicData *sample = &announcement.sample;
    return underLock(self, METHOD, [&](DDS_VirtualSubscriptionBuiltinTopicDataDataWriter *writer) {
        // The handle from the registration goes to the write, which then need not look the
        // instance up by its key again.
        const DDS_InstanceHandle_t handle =
            DDS_VirtualSubscriptionBuiltinTopicDataDataWriter_register_instance(writer, sample);
        if (!handle.isValid) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_REGISTER_TEMPLATE,
                                     "Durable Subscription '%s' instance\n", group->role_name);
            return DDS_RETCODE_ERROR;
        }
        // A failed write leaves the instance registered; registering the same key again yields the
        // same instance.
        if (DDS_VirtualSubscriptionBuiltinTopicDataDataWriter_write(writer, sample, &handle) != DDS_RETCODE_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILURE_TEMPLATE,
                                     "failed to send Durable Subscription '%s' registration\n", group->role_name);
            return DDS_RETCODE_ERROR;
        }
        return DDS_RETCODE_OK;
    });
}

// Goes through the same lock and assert as registration, so a participant that has announced
// nothing yet makes its writer here first.
DDS_ReturnCode_t DDS_DomainParticipant_delete_durable_subscription(DDS_DomainParticipant *self,
                                                                   const DDS_EndpointGroup_t *group) {
    static const char *const METHOD = "DDS_DomainParticipant_delete_durable_subscription";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "DP", self->name);
    scope.activity(DDS_ACTIVITY_DELETE_DURABLE_SUBSCRIPTION);
    Announcement announcement(group, nullptr, METHOD);
    if (announcement.rc != DDS_RETCODE_OK) return announcement.rc;
    const DDS_VirtualSubscriptionBuiltinTopicData *sample = &announcement.sample;
    return underLock(self, METHOD, [&](DDS_VirtualSubscriptionBuiltinTopicDataDataWriter *writer) {
        // The nil handle makes the writer find the instance from the sample's key, so the role
        // name is enough. The instance is disposed but not unregistered.
        if (DDS_VirtualSubscriptionBuiltinTopicDataDataWriter_dispose(writer, sample, &DDS_HANDLE_NIL) !=
            DDS_RETCODE_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILURE_TEMPLATE,
                                     "failed to send Durable Subscription '%s' unregistration\n", group->role_name);
            return DDS_RETCODE_ERROR;
        }
        return DDS_RETCODE_OK;
    });
}

}  // extern "C"
