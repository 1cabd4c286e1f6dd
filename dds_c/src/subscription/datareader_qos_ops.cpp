// A data reader's QoS after creation: reading it back from the core reader
// with the members the record keeps, changing it (from a record, a profile
// or one property), the property change epoch, and deleting what the
// reader contains.
#include <cstring>

#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_property.h"
#include "domain/domain_participant_factory_impl.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/activity_scope.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "subscription/datareader_impl.h"
#include "subscription/subscriber_impl.h"
#include "subscription/subscription_helpers.h"
#include "topic/topic_impl.h"

// Reads and changes the QoS of an existing reader, whose settings live in two places: the core
// reader holds most of them, while the reader's record keeps the transport members, some protocol
// flags, the type consistency kind and the data representation. Reading converts the core's
// property first and then lays the record's members over it. Changing checks the new QoS against
// the record, converts it for the core and updates the record only once the core has accepted it.
// The profile and single-property forms build a complete QoS and go through the ordinary setter,
// so its checks and the factory's before and after hooks apply to them too.
#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

namespace {

// The factory listener's fields are cast to these two types in set_qos, so the hooks must really
// have these signatures. What the first hook returns is handed to the second as its cookie.
typedef void *(*BeforeSetQosHook)(DDS_DataReader *reader, DDS_DataReaderQos *qos, DDS_ReturnCode_t *result,
                                  void *listener_data);
typedef void (*AfterSetQosHook)(DDS_DataReader *reader, DDS_ReturnCode_t result, void *cookie, void *listener_data);

using qolv::subscription::badParameter;
using qolv::subscription::participantOf;

// The deletes flag tells the participant whether the operation removes entities;
// delete_contained_entities is the caller that passes true.
bool legal(DDS_DataReader *self, bool deletes, REDAWorker *worker, const char *method) {
    if (DDS_DomainParticipant_is_operation_legalI(self->as_entity.participant, self->as_entity.exclusive_area,
                                                  deletes ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE, nullptr, worker)) {
        return true;
    }
    DDSLog_exception(SUBMODULE, method, DDS_LOG_ILLEGAL_OPERATION);
    return false;
}

// The scope belongs to the caller, so the activity lasts until the caller returns. The topic name
// is read from the reader here, so self must already have been checked.
void pushActivity(qolv::ActivityScope &scope, DDS_DataReader *self, const ZUVLogMessageTemplate *activity) {
    scope.entity(self, "DR", DDS_TopicDescription_get_name(self->topic_description));
    scope.activity(activity);
}

// Ties initialize and finalize to a block, so the early returns in the functions below release the
// QoS as well. Copying is deleted because a plain member copy would leave two objects finalizing
// the same strings and sequences.
struct LocalQos {
    DDS_DataReaderQos value;
    LocalQos() { DDS_DataReaderQos_initialize(&value); }
    ~LocalQos() { DDS_DataReaderQos_finalize(&value); }
    LocalQos(const LocalQos &) = delete;
    LocalQos &operator=(const LocalQos &) = delete;
};

// Same ownership rule as LocalQos, for the multicast policy that the conversion in applyQos works
// with.
struct LocalMulticast {
    DDS_TransportMulticastQosPolicy value;
    LocalMulticast() { DDS_TransportMulticastQosPolicy_initialize(&value); }
    ~LocalMulticast() { DDS_TransportMulticastQosPolicy_finalize(&value); }
    LocalMulticast(const LocalMulticast &) = delete;
    LocalMulticast &operator=(const LocalMulticast &) = delete;
};

DDS_UnsignedLong entityKeyOf(DDS_DataReader *self) {
    PRESGuid guid{};
    (void)PRESPsReader_getGuid(self->presentation_reader, &guid);
    // An RTPS entity id is a three-byte key followed by a one-byte kind. The shift drops the kind:
    // 0x80000004 gives the key 0x800000.
    return guid.objectId >> 8;
}

// The members of an unkeyed topic's reader that must agree, as the pairs
// logged when they do not.
const char *const *unkeyedMismatch(const DDS_DataReaderQos &q) {
    // These pairs are static because a pointer to one is returned and read by the caller after
    // this function has ended.
    static const char *const kSamples[] = {"max_samples", "max_samples_per_instance"};
    static const char *const kWriters[] = {"max_remote_writers", "max_remote_writers_per_instance"};
    static const char *const kInitialWriters[] = {"initial_remote_writers", "initial_remote_writers_per_instance"};
    // A topic without a key has a single instance, so a per-instance limit must equal the total or
    // be unlimited. With max_samples 32, a per-instance value of 32 or unlimited passes, while 16
    // returns the max_samples pair.
    const DDS_Long perInstance = q.resource_limits.max_samples_per_instance;
    if (perInstance != DDS_LENGTH_UNLIMITED && perInstance != q.resource_limits.max_samples) return kSamples;
    const DDS_DataReaderResourceLimitsQosPolicy &r = q.reader_resource_limits;
    if (r.max_remote_writers_per_instance != DDS_LENGTH_UNLIMITED &&
        r.max_remote_writers_per_instance != r.max_remote_writers) {
        return kWriters;
    }
    // Unlike the two limits above, the initial counts get no exception for unlimited: 2 against 4
    // is a mismatch, and so is unlimited against 2.
    if (r.initial_remote_writers_per_instance != r.initial_remote_writers) return kInitialWriters;
    return nullptr;
}

// The first member fixed at creation that the QoS would change, or null.
const char *immutableChange(DDS_DataReader *self, const DDS_DataReaderQos &q) {
    // Compares with the values in the reader's record and stops at the first difference. When
    // several members differ, the order of these tests decides which name is logged.
    if (!DDS_TransportSelectionQosPolicy_equals(&q.transport_selection, &self->transport_selection)) {
        return "selection";
    }
    if (!DDS_TransportUnicastQosPolicy_equals(&q.unicast, &self->unicast)) return "unicast";
    if (!DDS_TransportMulticastQosPolicy_equals(&q.multicast, &self->multicast)) return "multicast";
    if (!DDS_TransportEncapsulationQosPolicy_equals(&q.encapsulation, &self->encapsulation)) return "encapsulation";
    if (static_cast<DDS_Long>(q.type_consistency.kind) != self->type_consistency_kind) {
        return "type consistency enforcement kind";
    }
    // Both sides are reduced to true or false before they are compared, so two different nonzero
    // values, say 1 and 2, count as equal.
    if ((q.protocol.vendor_specific_entity != 0) != (self->vendor_specific_entity != 0)) {
        return "protocol.vendor_specific_entity";
    }
    if ((q.protocol.meta_entity != 0) != (self->meta_entity != 0)) return "protocol.meta_entity";
    // Statelessness is worked out from the whole protocol policy, not read from one field, and
    // compared with the flag kept in the record.
    if ((DDS_DataReaderProtocolQosPolicy_is_stateless_reader(&q.protocol) != 0) != (self->is_stateless != 0)) {
        return "protocol.stateless_entity";
    }
    // Zero is accepted as no particular id. Otherwise the value must be the reader's own key: for
    // a reader with key 0x800000, both 0 and 0x800000 pass and 0x800001 is refused. get_qos fills
    // in that same key, so a QoS read back and set again passes here.
    if (q.protocol.rtps_object_id != 0 && q.protocol.rtps_object_id != entityKeyOf(self)) return "protocol";
    return nullptr;
}

// The checks and the core's part of set_qos, on the QoS to apply.
DDS_ReturnCode_t applyQos(DDS_DataReader *self, const DDS_DataReaderQos *qos, REDAWorker *worker, const char *method) {
    // A QoS that cannot be logged is reported, but the change still goes on.
    if (DDS_DataReaderQos_log(qos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_PRINTING_QOS_FAILURE_s, "DDS_DataReaderQos");
    }
    DDS_DomainParticipant *participant = participantOf(self);
    // Runs before the test for immutable members, so a QoS that fails both is reported as
    // inconsistent.
    if (!DDS_DataReaderQos_is_consistentI(qos, self, participant, self->topic_description)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_INCONSISTENT_QOS);
        return DDS_RETCODE_INCONSISTENT_POLICY;
    }
    DDS_Long keyKind = 0;
    const DDS_ReturnCode_t keyResult = DDS_TopicDescription_get_key_kind(self->topic_description, &keyKind);
    if (keyResult != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "key kind");
        return keyResult;
    }
    // A key kind of 0 is handled as a topic without a key. Keyed topics skip this test, since
    // their per-instance limits may differ from the totals.
    if (keyKind == 0) {
        if (const char *const *pair = unkeyedMismatch(*qos); pair != nullptr) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_INCONSISTENT_POLICIES_ss, pair[0], pair[1]);
            DDSLog_exception(SUBMODULE, method, DDS_LOG_INCONSISTENT_QOS);
            return DDS_RETCODE_INCONSISTENT_POLICY;
        }
    }
    if (const char *name = immutableChange(self, *qos); name != nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_IMMUTABLE_POLICY_s, name);
        return DDS_RETCODE_IMMUTABLE_POLICY;
    }
    // Legality comes after the QoS checks, so a bad QoS is reported first even when the call is
    // also illegal. Neither the record nor the core has been changed up to this point.
    if (!legal(self, false, worker, method)) return DDS_RETCODE_ILLEGAL_OPERATION;

    // The representation is copied first: once the core took the QoS the
    // record must not be left with the old one.
    DDS_DataRepresentationQosPolicy representation;
    DDS_DataRepresentationQosPolicy_initialize(&representation);
    // Finalizes whatever the local holds on leaving. That is the unused copy when the change
    // fails, and the record's previous representation once the swap below has taken place.
    struct RepresentationGuard {
        DDS_DataRepresentationQosPolicy *p;
        ~RepresentationGuard() { DDS_DataRepresentationQosPolicy_finalize(p); }
    } representationGuard{&representation};
    if (DDS_DataRepresentationQosPolicy_copy(&representation, &qos->representation) == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, "dataRepresentationQosPolicy");
        return DDS_RETCODE_ERROR;
    }
    const DDS_UnsignedLong objectId =
        DDS_DataReader_generateObjectId(self->subscriber, self->topic_description, 0, &qos->protocol);
    // Declared before the property and so destroyed after the explicit free at the end; it stays
    // valid for as long as the property is in use.
    LocalMulticast multicast;
    // Starts zeroed because the free at the end also runs when the conversion has failed and may
    // have filled in only part of it.
    PRESPsReaderProperty property{};
    DDS_ReturnCode_t result = DDS_DataReaderQos_to_presentation_qos(
        qos, &multicast.value, &property, DDS_TopicDescription_get_name(self->topic_description), participant, objectId,
        self->topic_description);
    // A failed conversion does not return here but falls through, so that the property is still
    // freed.
    if (result != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "interpret reader QoS");
    } else {
        // Works on the property meant for the core, after the record's copy was taken from the
        // QoS. The record therefore keeps the representation as it was requested, and get_qos
        // gives that one back.
        DDS_DataReader_resolve_auto_representationI(&property);
        int reason = ZUV_RESULT_OK;
        // The point of no return: before this call a failure leaves the reader as it was, and
        // after it succeeds no step is left that can fail.
        if (!PRESPsReader_setProperty(self->presentation_reader, &reason, &property, 1, worker)) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "reader QoS");
            result = DDS_ReturnCode_from_presentation_return_codeI(reason);
        } else {
            // Swapping allocates nothing. The record takes over the new representation and the
            // guard releases the old one.
            std::swap(self->representation, representation);
            // The listener is told only about changes that succeeded, and after the record was
            // updated, so a callback that reads the record finds the new representation.
            if (const DDS_MonitoringListener *monitoring = self->monitoring_listener;
                monitoring != nullptr && monitoring->datareader_qos_change_after != nullptr) {
                monitoring->datareader_qos_change_after(self, monitoring->listener_data);
            }
        }
    }
    // Reached from the conversion onward whether it, the core call or neither failed.
    DDS_DataReaderQos_free_presentation_qosI(&property);
    return result;
}

}  // namespace

extern "C" {

// Fills the caller's QoS in steps, so after an error it may hold a mix of old and new members.
DDS_ReturnCode_t DDS_DataReader_get_qos(DDS_DataReader *self, DDS_DataReaderQos *qos) {
    static const char *const METHOD_NAME = "DDS_DataReader_get_qos";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(qos, "qos", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope scope;
    pushActivity(scope, self, DDS_ACTIVITY_GET_QOS);
    REDAWorker *worker = DDS_DataReader_get_workerI(self);
    if (!legal(self, false, worker, METHOD_NAME)) return DDS_RETCODE_ILLEGAL_OPERATION;
    if (participantOf(self) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "domainParticipant");
        return DDS_RETCODE_ERROR;
    }
    // The core hands back a view of its own copy (its lists and strings
    // stay the reader's): the conversion copies out of it and nothing of
    // it is released here.
    PRESPsReaderProperty property{};
    if (!PRESPsReader_getProperty(self->presentation_reader, &property, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_GET_FAILURE_s, "QoS");
        return DDS_RETCODE_ERROR;
    }
    // Has to come first: it writes the caller's QoS from the core's property, and the assignments
    // and copies below then replace the members for which the record counts.
    if (DDS_DataReaderQos_from_presentation_qos(qos, &property) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, "QoS");
        return DDS_RETCODE_ERROR;
    }
    qos->protocol.vendor_specific_entity = self->vendor_specific_entity;
    qos->protocol.meta_entity = self->meta_entity;
    struct Copy {
        bool ok;
        const char *name;
    };
    // All four copies are made while this array is built, and only then are their results looked
    // at. If the unicast copy fails, the encapsulation and multicast copies are still made, and
    // the loop then logs "transport_unicast" and returns ERROR.
    const Copy copies[] = {
        {DDS_TransportSelectionQosPolicy_copy(&qos->transport_selection, &self->transport_selection) != nullptr,
         "transport_selection"},
        {DDS_TransportUnicastQosPolicy_copy(&qos->unicast, &self->unicast) != nullptr, "transport_unicast"},
        {DDS_TransportEncapsulationQosPolicy_copy(&qos->encapsulation, &self->encapsulation) != nullptr,
         "transport_encapsulation"},
        {DDS_TransportMulticastQosPolicy_copy(&qos->multicast, &self->multicast) != nullptr, "transport_multicast"},
    };
    for (const Copy &copy : copies) {
        if (!copy.ok) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, copy.name);
            return DDS_RETCODE_ERROR;
        }
    }
    // The record keeps the kind as a DDS_Long, so it is cast back here; immutableChange casts the
    // other way to compare.
    qos->type_consistency.kind = static_cast<DDS_TypeConsistencyKind>(self->type_consistency_kind);
    if (DDS_DataRepresentationQosPolicy_copy(&qos->representation, &self->representation) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, "dataRepresentationQosPolicy");
        return DDS_RETCODE_ERROR;
    }
    // Reports the key the reader really has, taken from its GUID, whatever id was asked for
    // earlier.
    qos->protocol.rtps_object_id = entityKeyOf(self);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DataReader_set_qos(DDS_DataReader *self, const DDS_DataReaderQos *qos) {
    static const char *const METHOD_NAME = "DDS_DataReader_set_qos";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(qos, "qos", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope scope;
    pushActivity(scope, self, DDS_ACTIVITY_SET_QOS);
    REDAWorker *worker = DDS_DataReader_get_workerI(self);
    // Without a factory there are no hooks, and the change is applied directly.
    DDS_DomainParticipantFactory *factory = self->as_entity.participant_factory;
    DDS_DomainParticipantFactoryEntityListener *hooks =
        factory != nullptr ? DDS_DomainParticipantFactory_get_entity_listener(factory) : nullptr;

    // Both local QoS objects are declared at function level because effective may point into
    // either of them until the after hook has run.
    LocalQos resolved;
    const DDS_DataReaderQos *effective = qos;
    // The default is recognised by its address, not by its contents: a copy of
    // DDS_DATAREADER_QOS_DEFAULT is applied as an ordinary QoS. If the subscriber's default cannot
    // be read, the function returns before either hook is called.
    if (qos == &DDS_DATAREADER_QOS_DEFAULT) {
        const DDS_ReturnCode_t rc = DDS_Subscriber_get_default_datareader_qos_w_topic_name(
            self->subscriber, &resolved.value, DDS_TopicDescription_get_name(self->topic_description));
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "default datareader qos with topic name");
            return rc;
        }
        effective = &resolved.value;
    }
    // Shared by the hook and the apply step. It must start as OK, because a before hook that
    // leaves it alone lets the change go on.
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    void *cookie = nullptr;
    LocalQos hooked;
    auto before = hooks != nullptr ? reinterpret_cast<BeforeSetQosHook>(hooks->on_before_datareader_set_qos) : nullptr;
    if (before != nullptr) {
        // Without its copy the hook cannot be asked: the change does not
        // go on unexamined.
        if (DDS_DataReaderQos_copy(&hooked.value, effective) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, "DataReader QoS");
            result = DDS_RETCODE_OUT_OF_RESOURCES;
        } else {
            // The hook may edit its own copy, and that copy is what gets applied; the caller's QoS
            // is const and stays untouched. By setting result to anything but OK the hook stops
            // the change.
            cookie = before(self, &hooked.value, &result, hooks->listener_data);
            effective = &hooked.value;
        }
    }
    if (result == DDS_RETCODE_OK) result = applyQos(self, effective, worker, METHOD_NAME);
    auto after = hooks != nullptr ? reinterpret_cast<AfterSetQosHook>(hooks->on_after_datareader_set_qos) : nullptr;
    // Called after success, refusal by the before hook and failure alike, so it can release what
    // the before hook set up. The cookie is null when there was no before hook or when its copy
    // could not be made.
    if (after != nullptr) after(self, result, cookie, hooks->listener_data);
    return result;
}

// Fills in missing names from the subscriber. With both null, the default profile is used with its
// library; with only the profile null, the caller's library is combined with the default profile
// name; with only the library null, the given profile is looked up in the default profile library
// or, failing that, in the default library.
DDS_ReturnCode_t DDS_DataReader_set_qos_with_profile(DDS_DataReader *self, const char *library_name,
                                                     const char *profile_name) {
    static const char *const METHOD_NAME = "DDS_DataReader_set_qos_with_profile";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    DDS_Subscriber *subscriber = self->subscriber;
    if (profile_name == nullptr) {
        profile_name = DDS_Subscriber_get_default_profile(subscriber);
        // The library that goes with the default profile is taken only when the caller named none.
        if (library_name == nullptr) library_name = DDS_Subscriber_get_default_profile_library(subscriber);
        if (profile_name == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_FOUND_s, "profile");
            return DDS_RETCODE_ERROR;
        }
    }
    // Also reached when the default profile was used but its library came back null; the first
    // lookup is then repeated before the subscriber's default library is tried.
    if (library_name == nullptr) {
        library_name = DDS_Subscriber_get_default_profile_library(subscriber);
        if (library_name == nullptr) library_name = DDS_Subscriber_get_default_library(subscriber);
        if (library_name == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_FOUND_s, "library");
            return DDS_RETCODE_ERROR;
        }
    }
    LocalQos profileQos;
    if (DDS_DomainParticipantFactory_get_datareader_qos_from_profile_w_topic_name(
            self->as_entity.participant_factory, &profileQos.value, library_name, profile_name,
            DDS_TopicDescription_get_name(self->topic_description)) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_PROFILE_NOT_FOUND_ss, library_name, profile_name);
        return DDS_RETCODE_ERROR;
    }
    // Passes the address of a local, so the setter cannot mistake it for the default QoS. The
    // setter's code is returned unchanged, and callers can still tell an immutable policy from an
    // inconsistent one.
    const DDS_ReturnCode_t result = DDS_DataReader_set_qos(self, &profileQos.value);
    if (result != DDS_RETCODE_OK) DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "qos");
    return result;
}

// Reads the whole QoS, changes one property in the copy and sets the whole again. The before hook
// therefore sees a complete QoS, not just the property.
DDS_ReturnCode_t DDS_DataReader_set_property(DDS_DataReader *self, const char *property_name, const char *value,
                                             DDS_Boolean propagate) {
    static const char *const METHOD_NAME = "DDS_DataReader_set_property";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(property_name, "property_name", METHOD_NAME) ||
        badParameter(value, "value", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope scope;
    pushActivity(scope, self, DDS_ACTIVITY_SET_PROPERTY);
    LocalQos qos;
    // The QoS read back carries the record's transport members and the reader's own object id, so
    // these match again in the test for immutable members when it is set below.
    if (DDS_DataReader_get_qos(self, &qos.value) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "qos");
        return DDS_RETCODE_ERROR;
    }
    // Changes the local copy only; the reader is not affected until the set below succeeds.
    if (DDS_PropertyQosPolicyHelper_assert_property(&qos.value.property, property_name, value, propagate) !=
        DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ASSERT_FAILURE_ss, "property with name", property_name);
        return DDS_RETCODE_ERROR;
    }
    // Every failure of the setter becomes a plain ERROR here, unlike in set_qos_with_profile. The
    // exact cause is then found only in the log.
    if (DDS_DataReader_set_qos(self, &qos.value) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "qos");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DataReader_get_property_change_epoch(DDS_DataReader *self,
                                                          DDS_UnsignedLongLong *property_change_epoch) {
    static const char *const METHOD_NAME = "DDS_DataReader_get_property_change_epoch";
    if (badParameter(self, "self", METHOD_NAME) ||
        badParameter(property_change_epoch, "property_change_epoch", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = DDS_DataReader_get_workerI(self);
    if (!legal(self, false, worker, METHOD_NAME)) return DDS_RETCODE_ILLEGAL_OPERATION;
    // Starts as an error so that a failure for which the core gives no reason is not translated
    // into OK. The caller's epoch is written only on success.
    int reason = ZUV_RESULT_ERROR;
    uint64_t epoch = 0;
    if (!PRESPsService_getLocalEndpointPropertyChangeEpoch(participantOf(self)->service.service, &reason,
                                                           self->presentation_reader, &epoch, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "reader property change epoch");
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    *property_change_epoch = epoch;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DataReader_delete_contained_entities(DDS_DataReader *self) {
    static const char *const METHOD_NAME = "DDS_DataReader_delete_contained_entities";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    qolv::ActivityScope scope;
    pushActivity(scope, self, DDS_ACTIVITY_DELETE_CONTAINED);
    REDAWorker *worker = DDS_DataReader_get_workerI(self);
    // Asks with the deletes flag set, since this call removes entities, unlike the other
    // operations here.
    if (!legal(self, true, worker, METHOD_NAME)) return DDS_RETCODE_ILLEGAL_OPERATION;
    // Its read and query conditions, then its topic queries (the core
    // finalizes each record).
    int reason = ZUV_RESULT_OK;
    // If the conditions cannot be destroyed, the topic queries are not tried, so reason belongs to
    // the step that failed. Conditions already destroyed are not brought back when the topic
    // queries fail.
    if (!PRESPsReader_destroyAllConditions(self->presentation_reader, &reason, worker) ||
        !PRESPsReader_destroyAllTopicQueries(self->presentation_reader, &reason, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_DESTRUCTION_FAILURE_s, "contained entities");
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

}  // extern "C"
