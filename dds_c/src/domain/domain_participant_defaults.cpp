// The QoS a participant gives the children created with the default
// sentinels: topics, publishers, subscribers, writers and readers, and the
// property of its flow controllers.
#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_flow_controller.h"
#include "domain/domain_participant_impl.h"
#include "domain/domain_participant_topics.h"
#include "infrastructure/activity_scope.h"
#include "publication/flow_controller_impl.h"
#include "runtime/log_private.h"

// Stores and hands out the default QoS of a participant's children and the default flow-controller
// property. Null arguments are rejected first, then an activity scope is opened. The topic, writer
// and reader getters look at their origin record: when its set flag is on they read the named
// profile for the topic name, otherwise they copy the stored QoS. The QoS setters swap the default
// sentinel for real values, check the QoS and copy it. For those three kinds they also switch the
// origin off, so the latest choice wins.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// A QoS record of one kind, finalized with the object.
template <typename Q, DDS_ReturnCode_t (*Initialize)(Q *), DDS_ReturnCode_t (*Finalize)(Q *)>
struct Local {
    Q value;
    Local() { Initialize(&value); }
    ~Local() { Finalize(&value); }
    Local(const Local &) = delete;
    Local &operator=(const Local &) = delete;
};

// The operation's entity and activity on the calling thread's context.
struct DefaultsActivity {
    qolv::ActivityScope scope;
    // Reads self->name, so it must be built only after badArguments has ruled out a null
    // participant.
    DefaultsActivity(DDS_DomainParticipant *self, const ZUVLogMessageTemplate *activity, const char *kind) {
        scope.entity(self, "DP", self->name);
        scope.activity(activity, kind);
    }
};

// True means the call must be refused. When both pointers are null, only "self" is reported. The
// flow-controller setter passes its own qosName, so the message names "property".
bool badArguments(const void *self, const void *qos, const char *method, const char *qosName = "qos") {
    if (self == nullptr || qos == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : qosName);
        return true;
    }
    return false;
}

// A kind whose default comes from a remembered profile reads it again,
// for the topic name, from the factory's profiles.
template <typename Q>
DDS_ReturnCode_t fromProfile(DDS_DomainParticipant *self, const DDS_DomainParticipantQosOrigin &origin, Q *qos,
                             const char *topic_name,
                             DDS_ReturnCode_t (*read)(DDS_DomainParticipantFactory *, Q *, const char *, const char *,
                                                      const char *),
                             const char *what, const char *method) {
    // The reader function writes straight into the caller's qos. The topic name may be null, which
    // is what the getters without a topic name pass. A failure is logged with the text in what,
    // and its code goes back unchanged.
    const DDS_ReturnCode_t rc = read(self->entity.participant_factory, qos, origin.library, origin.profile, topic_name);
    if (rc != DDS_RETCODE_OK) DDSLog_exception(SUBMODULE, method, ZUV_LOG_GET_FAILURE_s, what);
    return rc;
}

}  // namespace

extern "C" {

// ---- Topic --------------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipant_get_default_topic_qos_w_topic_name(DDS_DomainParticipant *self,
                                                                          DDS_TopicQos *qos, const char *topic_name) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_get_default_topic_qos_w_topic_name";
    if (badArguments(self, qos, METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    DefaultsActivity activity(self, DDS_ACTIVITY_GET_DEFAULT_QOS_e, "Topic");
    // The flag alone decides the source. While it is set, the stored default_topic_qos is not
    // looked at, even if an earlier setter filled it. The profile is read again on each call, so
    // two topic names can give two different results.
    if (self->default_topic_qos_origin.set) {
        return fromProfile(self, self->default_topic_qos_origin, qos, topic_name,
                           DDS_DomainParticipantFactory_get_topic_qos_from_profile_w_topic_name,
                           "topic qos from profile with topic name", METHOD_NAME);
    }
    return DDS_TopicQos_copy(qos, &self->default_topic_qos);
}

DDS_ReturnCode_t DDS_DomainParticipant_get_default_topic_qos(DDS_DomainParticipant *self, DDS_TopicQos *qos) {
    // Shares the whole path with the named variant; the null topic name goes on to the profile
    // reader when an origin is set.
    return DDS_DomainParticipant_get_default_topic_qos_w_topic_name(self, qos, nullptr);
}

DDS_ReturnCode_t DDS_DomainParticipant_set_default_topic_qos(DDS_DomainParticipant *self, const DDS_TopicQos *qos) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_set_default_topic_qos";
    if (badArguments(self, qos, METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    DefaultsActivity activity(self, DDS_ACTIVITY_SET_DEFAULT_QOS_e, "Topic");
    // Declared outside the if block because qos may point into it until the copy at the end.
    Local<DDS_TopicQos, DDS_TopicQos_initialize, DDS_TopicQos_finalize> sentinel;
    // The sentinel is known by its address, not by its contents: a QoS copied from
    // DDS_TOPIC_QOS_DEFAULT does not match and is checked and stored as it stands.
    if (qos == &DDS_TOPIC_QOS_DEFAULT) {
        DDS_TopicQos_get_defaultI(&sentinel.value);
        qos = &sentinel.value;
    }
    // Checked before anything is stored, so a refused QoS leaves the previous default and its
    // origin in force.
    if (!DDS_TopicQos_is_consistentI(qos, self)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_INCONSISTENT_QOS);
        return DDS_RETCODE_INCONSISTENT_POLICY;
    }
    const DDS_ReturnCode_t rc = DDS_TopicQos_copy(&self->default_topic_qos, qos);
    // Without this the getter would go on reading the profile and ignore the QoS just stored. It
    // happens only after a successful copy, so a failed one leaves the profile in charge. The
    // library and profile names stay in the record, unused while the flag is off.
    if (rc == DDS_RETCODE_OK) self->default_topic_qos_origin.set = DDS_BOOLEAN_FALSE;
    return rc;
}

// ---- Publisher ----------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipant_get_default_publisher_qos(DDS_DomainParticipant *self, DDS_PublisherQos *qos) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_get_default_publisher_qos";
    if (badArguments(self, qos, METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    DefaultsActivity activity(self, DDS_ACTIVITY_GET_DEFAULT_QOS_e, "Pu");
    // Publishers have no origin record: a profile's QoS was already copied into this field when
    // the profile was chosen.
    return DDS_PublisherQos_copy(qos, &self->default_publisher_qos);
}

DDS_ReturnCode_t DDS_DomainParticipant_set_default_publisher_qos(DDS_DomainParticipant *self,
                                                                 const DDS_PublisherQos *qos) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_set_default_publisher_qos";
    if (badArguments(self, qos, METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    DefaultsActivity activity(self, DDS_ACTIVITY_SET_DEFAULT_QOS_e, "Pu");
    Local<DDS_PublisherQos, DDS_PublisherQos_initialize, DDS_PublisherQos_finalize> sentinel;
    // The sentinel is replaced by real values before the checks, so these look at the QoS that
    // will be stored.
    if (qos == &DDS_PUBLISHER_QOS_DEFAULT) {
        DDS_PublisherQos_get_defaultI(&sentinel.value);
        qos = &sentinel.value;
    }
    if (!DDS_PublisherQos_is_consistentI(qos, self)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_INCONSISTENT_QOS);
        return DDS_RETCODE_INCONSISTENT_POLICY;
    }
    // The blocking kind matters only while asynchronous batching is enabled. With
    // disable_asynchronous_batch false and a kind of 1 the QoS is refused as unsupported; with the
    // flag true the same kind passes, and so does kind 0 in both cases.
    if (!qos->asynchronous_publisher.disable_asynchronous_batch &&
        qos->asynchronous_publisher.asynchronous_batch_blocking_kind != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_UNSUPPORTED_s, "batch blocking kind");
        return DDS_RETCODE_UNSUPPORTED;
    }
    // Also reached from the profile functions, for publisher QoS taken from XML, so the checks
    // above cover both ways in. There is no origin flag to clear.
    return DDS_PublisherQos_copy(&self->default_publisher_qos, qos);
}

// ---- Subscriber ---------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipant_get_default_subscriber_qos(DDS_DomainParticipant *self, DDS_SubscriberQos *qos) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_get_default_subscriber_qos";
    if (badArguments(self, qos, METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    DefaultsActivity activity(self, DDS_ACTIVITY_GET_DEFAULT_QOS_e, "Su");
    // As with publishers, the stored copy is the only source, and no topic name plays a part.
    return DDS_SubscriberQos_copy(qos, &self->default_subscriber_qos);
}

DDS_ReturnCode_t DDS_DomainParticipant_set_default_subscriber_qos(DDS_DomainParticipant *self,
                                                                  const DDS_SubscriberQos *qos) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_set_default_subscriber_qos";
    if (badArguments(self, qos, METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    DefaultsActivity activity(self, DDS_ACTIVITY_SET_DEFAULT_QOS_e, "Su");
    Local<DDS_SubscriberQos, DDS_SubscriberQos_initialize, DDS_SubscriberQos_finalize> sentinel;
    if (qos == &DDS_SUBSCRIBER_QOS_DEFAULT) {
        DDS_SubscriberQos_get_defaultI(&sentinel.value);
        qos = &sentinel.value;
    }
    // Consistency is the only check for this kind; there is no test for unsupported settings as
    // the publisher and writer setters have.
    if (!DDS_SubscriberQos_is_consistentI(qos, self)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_INCONSISTENT_QOS);
        return DDS_RETCODE_INCONSISTENT_POLICY;
    }
    return DDS_SubscriberQos_copy(&self->default_subscriber_qos, qos);
}

// ---- Data writer --------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipant_get_default_datawriter_qos_w_topic_name(DDS_DomainParticipant *self,
                                                                               DDS_DataWriterQos *qos,
                                                                               const char *topic_name) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_get_default_datawriter_qos_w_topic_name";
    if (badArguments(self, qos, METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    DefaultsActivity activity(self, DDS_ACTIVITY_GET_DEFAULT_QOS_e, "DW");
    // Same choice as for topics, but with the writer's own origin, so writers can follow a profile
    // while topics or readers use a stored QoS.
    if (self->default_datawriter_qos_origin.set) {
        return fromProfile(self, self->default_datawriter_qos_origin, qos, topic_name,
                           DDS_DomainParticipantFactory_get_datawriter_qos_from_profile_w_topic_name,
                           "datawriter qos from profile with topic name", METHOD_NAME);
    }
    return DDS_DataWriterQos_copy(qos, &self->default_datawriter_qos);
}

DDS_ReturnCode_t DDS_DomainParticipant_get_default_datawriter_qos(DDS_DomainParticipant *self, DDS_DataWriterQos *qos) {
    return DDS_DomainParticipant_get_default_datawriter_qos_w_topic_name(self, qos, nullptr);
}

DDS_ReturnCode_t DDS_DomainParticipant_set_default_datawriter_qos(DDS_DomainParticipant *self,
                                                                  const DDS_DataWriterQos *qos) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_set_default_datawriter_qos";
    if (badArguments(self, qos, METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    DefaultsActivity activity(self, DDS_ACTIVITY_SET_DEFAULT_QOS_e, "DW");
    Local<DDS_DataWriterQos, DDS_DataWriterQos_initialize, DDS_DataWriterQos_finalize> sentinel;
    if (qos == &DDS_DATAWRITER_QOS_DEFAULT) {
        DDS_DataWriterQos_get_defaultI(&sentinel.value);
        qos = &sentinel.value;
    }
    // Only the participant is given as context, and the other arguments are null, because a
    // default is set without a particular writer in view.
    if (!DDS_DataWriterQos_is_consistentI(qos, nullptr, self, nullptr, nullptr)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_INCONSISTENT_QOS);
        return DDS_RETCODE_INCONSISTENT_POLICY;
    }
    // Comes second, so a QoS that is both inconsistent and unsupported is reported as
    // inconsistent.
    if (!DDS_DataWriterQos_is_supportedI(qos)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_UNSUPPORTED);
        return DDS_RETCODE_UNSUPPORTED;
    }
    const DDS_ReturnCode_t rc = DDS_DataWriterQos_copy(&self->default_datawriter_qos, qos);
    // Cleared only once the new QoS is stored. From then on the writer getters return this QoS for
    // every topic name, until a profile is remembered again.
    if (rc == DDS_RETCODE_OK) self->default_datawriter_qos_origin.set = DDS_BOOLEAN_FALSE;
    return rc;
}

// ---- Data reader --------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipant_get_default_datareader_qos_w_topic_name(DDS_DomainParticipant *self,
                                                                               DDS_DataReaderQos *qos,
                                                                               const char *topic_name) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_get_default_datareader_qos_w_topic_name";
    if (badArguments(self, qos, METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    DefaultsActivity activity(self, DDS_ACTIVITY_GET_DEFAULT_QOS_e, "DR");
    // With the flag set, the reader's profile is read for this topic name; a failed read is
    // returned to the caller, and the stored QoS is not used as a substitute.
    if (self->default_datareader_qos_origin.set) {
        return fromProfile(self, self->default_datareader_qos_origin, qos, topic_name,
                           DDS_DomainParticipantFactory_get_datareader_qos_from_profile_w_topic_name,
                           "datareader qos from profile with topic name", METHOD_NAME);
    }
    return DDS_DataReaderQos_copy(qos, &self->default_datareader_qos);
}

DDS_ReturnCode_t DDS_DomainParticipant_get_default_datareader_qos(DDS_DomainParticipant *self, DDS_DataReaderQos *qos) {
    return DDS_DomainParticipant_get_default_datareader_qos_w_topic_name(self, qos, nullptr);
}

DDS_ReturnCode_t DDS_DomainParticipant_set_default_datareader_qos(DDS_DomainParticipant *self,
                                                                  const DDS_DataReaderQos *qos) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_set_default_datareader_qos";
    if (badArguments(self, qos, METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    DefaultsActivity activity(self, DDS_ACTIVITY_SET_DEFAULT_QOS_e, "DR");
    Local<DDS_DataReaderQos, DDS_DataReaderQos_initialize, DDS_DataReaderQos_finalize> sentinel;
    // Passing the sentinel resets the reader default to the values of
    // DDS_DataReaderQos_get_defaultI, and the lines below then turn off a remembered profile as
    // well.
    if (qos == &DDS_DATAREADER_QOS_DEFAULT) {
        DDS_DataReaderQos_get_defaultI(&sentinel.value);
        qos = &sentinel.value;
    }
    if (!DDS_DataReaderQos_is_consistentI(qos, nullptr, self, nullptr)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_INCONSISTENT_QOS);
        return DDS_RETCODE_INCONSISTENT_POLICY;
    }
    const DDS_ReturnCode_t rc = DDS_DataReaderQos_copy(&self->default_datareader_qos, qos);
    // Ties the flag to the result of the copy, as for topics and writers: if the copy fails, the
    // getters keep using the profile.
    if (rc == DDS_RETCODE_OK) self->default_datareader_qos_origin.set = DDS_BOOLEAN_FALSE;
    return rc;
}

// ---- Flow-controller property ----------------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipant_set_default_flowcontroller_property(
    DDS_DomainParticipant *self, const DDS_FlowControllerProperty_t *property) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_set_default_flowcontroller_property";
    if (badArguments(self, property, METHOD_NAME, "property")) return DDS_RETCODE_BAD_PARAMETER;
    DefaultsActivity activity(self, DDS_ACTIVITY_SET_DEFAULT_QOS_e, "FlowController");
    // The sentinel stands for the property as it is.
    if (property == &DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT) return DDS_RETCODE_OK;
    // Reached only with a real property. Unlike the QoS setters, which store fresh default values
    // for their sentinel, this one has already returned success for it and left the present
    // property alone.
    if (!DDS_FlowControllerProperty_is_consistentI(property, self)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_INCONSISTENT_QOS);
        return DDS_RETCODE_INCONSISTENT_POLICY;
    }
    // A plain structure assignment, so there is no return code to check as there is after the QoS
    // copies. The values are the participant's own from here on.
    self->default_flowcontroller_property = *property;
    return DDS_RETCODE_OK;
}

}  // extern "C"
