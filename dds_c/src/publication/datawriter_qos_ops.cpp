// What applications change on a data writer once it exists: its QoS
// (directly, from a profile or one property at a time) and its listener;
// and the test trigger of its listener.
#include <cstring>

#include "domain/domain_participant_factory_impl.h"
#include "domain/domain_participant_factory_profiles.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/entity_listener_ops.h"
#include "infrastructure/noop_listeners.h"
#include "publication/datawriter_forwarding.h"
#include "publication/datawriter_impl.h"
#include "publication/publication_helpers.h"
#include "publication/publisher_impl.h"
#include "qolvcore/pres_ps_writer.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "topic/topic_impl.h"
#include "xml/xml_object.h"
#include "xml/xml_qos.h"
#include "xml/xml_qos_profile.h"

#define SUBMODULE DDS_SUBMODULE_MASK_PUBLICATION

namespace {

// Runs before the change is applied. It may edit the QoS it is handed and may put a code other
// than OK in result to stop the change; the pointer it returns is passed untouched to the after
// hook.
typedef void *(*BeforeSetQosHook)(DDS_DataWriter *writer, DDS_DataWriterQos *qos, DDS_ReturnCode_t *result,
                                  void *listener_data);
// Receives the final result and the cookie of the before hook. The cookie is null when no before
// hook ran.
typedef void (*AfterSetQosHook)(DDS_DataWriter *writer, DDS_ReturnCode_t result, void *cookie, void *listener_data);

using qolv::hookOf;
using qolv::hooksOf;
using qolv::workerOf;
using qolv::publication::badParameter;
using qolv::publication::listsAutoRepresentation;
using qolv::publication::LocalWriterQos;
using qolv::publication::participantOf;

// Asks the participant whether this thread may work on the writer now, given the writer's
// exclusive area. A refusal is logged under the name of the calling method, so callers only need
// to return DDS_RETCODE_ILLEGAL_OPERATION. The set path passes tableArea as true, the get path as
// false.
bool legal(DDS_DataWriter *self, bool tableArea, REDAWorker *worker, const char *method) {
    if (DDS_DomainParticipant_is_operation_legalI(self->as_entity.participant, self->as_entity.exclusive_area,
                                                  tableArea ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE, nullptr, worker)) {
        return true;
    }
    DDSLog_exception(SUBMODULE, method, DDS_LOG_ILLEGAL_OPERATION);
    return false;
}

// The core writer property a conversion attached memory to, released at
// the end of its scope.
struct LocalProperty {
    // Zeroed from the start because the destructor works on it on every path, including a
    // conversion that fails before it has attached anything.
    PRESPsWriterProperty value{};
    // Must be set before setup is called: the destructor reads it on the early returns too, and it
    // decides whether the second release step runs.
    bool prepared = false;  // setup (rather than a conversion) attached it
    LocalProperty() = default;
    ~LocalProperty() {
        DDS_DataWriterQos_finalize_presentation_qosI(&value);
        if (!prepared) DDS_DataWriterQos_free_presentation_qosI(&value);
    }
    // The destructor releases memory through raw members, so a copy would release the same memory
    // twice.
    LocalProperty(const LocalProperty &) = delete;
    LocalProperty &operator=(const LocalProperty &) = delete;
};

// The writer's side of the listener templates in listener_ops, which take this type as their
// argument: the entity and listener types, the hooks to call, the listener to stand in for none,
// and the two calls into the core. The functions at the end of the file are instantiations of
// those templates with it.
struct WriterListenerKind {
    using Entity = DDS_DataWriter;
    using Listener = DDS_DataWriterListener;
    static constexpr uint32_t kSubmodule = SUBMODULE;
    static constexpr const char *kTag = "Wr";
    static constexpr qolv::HookSlot kBeforeSet = &qolv::EntityHooks::on_before_datawriter_set_listener;
    static constexpr qolv::HookSlot kAfterSet = &qolv::EntityHooks::on_after_datawriter_set_listener;
    static constexpr qolv::HookSlot kGet = &qolv::EntityHooks::on_datawriter_get_listener;
    static const Listener &noop() { return qolv::kNoopDataWriterListener; }
    // Gives the core the fixed table DDS_DataWriter_PRESENTATION_LISTENER, not the application's
    // listener, or null when none is installed. The DDS status mask is first translated to the
    // core's own bits, and the same translated value fills both mask arguments. The fourth
    // parameter is unnamed because the writer has no use for it.
    static bool setCore(DDS_DataWriter *self, bool installed, DDS_StatusMask usedMask, DDS_StatusMask,
                        REDAWorker *worker, int *reason) {
        const DDS_UnsignedLong coreMask = DDS_StatusMask_get_presentation_maskI(usedMask);
        return PRESPsWriter_setListener(self->presentation_writer, reason,
                                        installed ? &DDS_DataWriter_PRESENTATION_LISTENER : nullptr, coreMask, coreMask,
                                        worker);
    }
    // Unlike setCore, this hands the mask on untranslated, so the caller must supply it in the
    // form the core expects.
    static bool callCore(DDS_DataWriter *self, DDS_UnsignedLong mask, REDAWorker *worker, int *reason) {
        return PRESPsWriter_callListener(self->presentation_writer, reason, mask, worker);
    }
};

// Both sides are reduced to true or false before they are compared, so a DDS_Boolean of 2 matches
// a set flag just as 1 does, and the position of the flag's bit does not matter.
bool sameFlag(DDS_Boolean value, const DDS_DataWriter *self, DDS_Octet flag) {
    return (value != 0) == ((self->flags & flag) != 0);
}

// The policies the record keeps from creation, and the identity the
// writer was created with: the name of the first that the QoS would
// change, or null.
const char *changedImmutable(const DDS_DataWriter *self, const DDS_DataWriterQos &qos, bool stateless) {
    if (!DDS_TransportSelectionQosPolicy_is_equalI(&qos.transport_selection, &self->transport_selection,
                                                   DDS_BOOLEAN_FALSE)) {
        return "selection";
    }
    if (!DDS_TransportUnicastQosPolicy_is_equalI(&qos.unicast, &self->unicast, DDS_BOOLEAN_FALSE)) return "unicast";
    if (!DDS_TransportEncapsulationQosPolicy_is_equalI(&qos.encapsulation, &self->encapsulation)) {
        return "encapsulation";
    }
    if (!DDS_MultiChannelQosPolicy_equals(&qos.multi_channel, &self->multi_channel)) return "multi_channel";
    // Compared as truth values, since two DDS_Boolean values can both mean true and still differ
    // as numbers.
    if ((qos.transfer_mode.shmem_ref_settings.enable_data_consistency_check != 0) !=
        (self->data_consistency_check != 0)) {
        return "transfer_mode";
    }
    if ((qos.writer_resource_limits.initialize_writer_loaned_sample != 0) != (self->initialize_loaned_sample != 0)) {
        return "writer_resource_limits.initialize_writer_loaned_sample";
    }
    if (!sameFlag(qos.protocol.vendor_specific_entity, self, DDS_DATAWRITER_FLAG_VENDOR_SPECIFIC)) {
        return "protocol.vendor_specific_entity";
    }
    if (!sameFlag(qos.protocol.meta_entity, self, DDS_DATAWRITER_FLAG_META)) return "protocol.meta_entity";
    // The stateless answer comes in as a parameter because set_qos derives it from the QoS the
    // caller passed, before a hook or the default can replace that QoS.
    if (stateless != ((self->flags & DDS_DATAWRITER_FLAG_STATELESS) != 0)) return "protocol.stateless_entity";
    // Zero means the QoS asks for no particular id, so nothing is compared. Otherwise the id is
    // matched against the upper 24 bits of the core's object id, whose low byte holds the RTPS
    // entity kind: for 0x80000003 the QoS must say 0x800000.
    if (qos.protocol.rtps_object_id != 0) {
        PRESGuid guid{};
        (void)PRESPsWriter_getGuid(self->presentation_writer, &guid);
        if (qos.protocol.rtps_object_id != (guid.objectId >> 8)) return "protocol";
    }
    return nullptr;
}

// The steps of set_qos on the QoS to apply (hook and default resolved).
DDS_ReturnCode_t applyQos(DDS_DataWriter *self, const DDS_DataWriterQos &qos, bool stateless, REDAWorker *worker,
                          const char *method) {
    DDS_DomainParticipant *participant = participantOf(self);
    // A failure to print the QoS is only logged; it does not stop the change.
    if (DDS_DataWriterQos_log(&qos, participant) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_PRINTING_QOS_FAILURE_s, "DDS_DataWriterQos");
    }
    DDS_TopicDescription *topic = DDS_Topic_as_topicdescription(self->topic);
    if (!DDS_DataWriterQos_is_consistentI(&qos, self, participant, &self->object_id_is_automatic, topic)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_INCONSISTENT_QOS);
        return DDS_RETCODE_INCONSISTENT_POLICY;
    }
    if (!DDS_DataWriterQos_is_supportedI(&qos)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_UNSUPPORTED);
        return DDS_RETCODE_UNSUPPORTED;
    }
    DDS_Long keyKind = 0;
    if (const DDS_ReturnCode_t result = DDS_TopicDescription_get_key_kind(topic, &keyKind); result != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_GET_FAILURE_s, "key kind");
        return result;
    }
    const DDS_ResourceLimitsQosPolicy &limits = qos.resource_limits;
    // With key kind 0 a separate limit for each instance is accepted only if it says the same as
    // max_samples or is unlimited. With max_samples 100, a max_samples_per_instance of 100 or
    // DDS_LENGTH_UNLIMITED passes and 10 is refused. Other key kinds skip this test.
    if (keyKind == 0 && limits.max_samples_per_instance != limits.max_samples &&
        limits.max_samples_per_instance != DDS_LENGTH_UNLIMITED) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_INCONSISTENT_POLICIES_ss, "max_samples",
                         "max_samples_per_instance");
        DDSLog_exception(SUBMODULE, method, DDS_LOG_INCONSISTENT_QOS);
        return DDS_RETCODE_INCONSISTENT_POLICY;
    }
    if (const char *immutable = changedImmutable(self, qos, stateless); immutable != nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_IMMUTABLE_POLICY_s, immutable);
        return DDS_RETCODE_IMMUTABLE_POLICY;
    }
    if (!legal(self, true, worker, method)) return DDS_RETCODE_ILLEGAL_OPERATION;

    // Declared before the conversion so that whatever the conversion attached is released on each
    // return below, after success as well as failure.
    LocalProperty property;
    const DDS_UnsignedLong objectId = DDS_DataWriter_generateObjectId(self->publisher, topic, &qos.protocol);
    if (const DDS_ReturnCode_t result =
            DDS_DataWriterQos_to_presentation_qosI(&qos, &property.value, participant, objectId, topic);
        result != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "interpret writer QoS");
        return result;
    }
    // Without locators of its own the writer takes the participant's.
    if (property.value.unicastLocators.count == 0) property.value.useParticipantLocators = 1;
    // As at creation, the automatic representation is the types' own.
    for (int32_t i = 0; i < property.value.representation.length; ++i) {
        // Only the automatic entries are replaced, in place; explicit ones keep their value and
        // position. The core therefore never sees the automatic value, which is why the flag set
        // further down has to remember it.
        if (property.value.representation.value[i] == DDS_AUTO_DATA_REPRESENTATION) {
            property.value.representation.value[i] = DDS_XCDR_DATA_REPRESENTATION;
        }
    }
    // The core reports its own kind of reason, which is translated to a DDS return code only when
    // the call fails.
    int reason = ZUV_RESULT_OK;
    if (!PRESPsWriter_setProperty(self->presentation_writer, &reason, &property.value, 1, worker)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "writer QoS");
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    // Remembers on the record that the application asked for the automatic representation, since
    // the core was given the concrete one; get_qos reads this flag to report the writer default
    // again. It is updated only after the core has accepted the property, so a refused change does
    // not alter what get_qos reports.
    if (listsAutoRepresentation(qos.representation)) {
        self->flags |= DDS_DATAWRITER_FLAG_AUTO_REPRESENTATION;
    } else {
        // The complement is computed as an int, so it is cast back to the octet width of the
        // flags.
        self->flags &= DDS_Octet(~DDS_DATAWRITER_FLAG_AUTO_REPRESENTATION);
    }
    return DDS_RETCODE_OK;
}

// The publisher's default name when it has one, else its participant's.
const char *publisherDefault(DDS_Publisher *publisher, char *DDS_PublisherImpl::*own,
                             char *DDS_DomainParticipantImpl::*participants) {
    if (publisher->*own != nullptr) return publisher->*own;
    auto *participant = reinterpret_cast<DDS_DomainParticipant *>(publisher->as_entity.participant);
    return participant != nullptr ? participant->*participants : nullptr;
}

// The writer QoS a profile gives for the writer's topic, into qos; false
// (logged) when the profile has none.
bool profileQos(DDS_DomainParticipantFactory *factory, const char *library, const char *profile, const char *topicName,
                DDS_DataWriterQos *qos, const char *method) {
    DDS_XMLObject *object = DDS_DomainParticipantFactory_lookup_objectI(factory, library, profile);
    if (object == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_PROFILE_NOT_FOUND_ss, library, profile);
        return false;
    }
    const char *tag = DDS_XMLObject_get_tag_name(object);
    const DDS_DataWriterQos *found = nullptr;
    if (std::strcmp(tag, "qos_profile") == 0) {
        auto *qosProfile = reinterpret_cast<DDS_XMLQosProfile *>(object);
        DDS_Boolean unfiltered = DDS_BOOLEAN_FALSE;
        // The first lookup picks the writer QoS by topic name. When it reports through unfiltered
        // that no topic filter was applied, the result is taken from the plain getter of the
        // profile instead.
        found = DDS_XMLQosProfile_get_datawriter_dds_qos_filtered(qosProfile, &unfiltered, topicName);
        if (unfiltered) found = DDS_XMLQosProfile_get_datawriter_dds_qos(qosProfile, &unfiltered);
    } else if (std::strcmp(tag, "writer_qos") == 0 || std::strcmp(tag, "datawriter_qos") == 0) {
        found = DDS_XMLDataWriterQos_get_dds_qos(object);
    } else {
        // An element that is neither a profile nor a writer QoS names no
        // writer QoS: refused rather than read as the defaults.
        DDSLog_exception(SUBMODULE, method, DDS_LOG_PROFILE_NOT_FOUND_ss, library, profile);
        return false;
    }
    if (found == nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_s, "unexpected error");
        return false;
    }
    if (DDS_DataWriterQos_copy(qos, found) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, "qos");
        return false;
    }
    return true;
}

}  // namespace

extern "C" {

// ---- QoS ------------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DataWriter_set_qos(DDS_DataWriter *self, const DDS_DataWriterQos *qos) {
    static const char *const METHOD_NAME = "DDS_DataWriter_set_qos";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(qos, "qos", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const bool stateless = DDS_DataWriterProtocolQosPolicy_is_stateless_writer(&qos->protocol) != 0;
    qolv::ActivityScope scope;
    scope.entity(self, "Wr", nullptr);
    scope.activity(DDS_ACTIVITY_SET_QOS);
    REDAWorker *worker = workerOf(self);
    DDS_DomainParticipantFactoryEntityListener *hooks = hooksOf(self);

    // The sentinel stands for the publisher's default for the topic at this
    // moment, whether or not a hook looks at the QoS first.
    LocalWriterQos resolved;
    // Points to one of three places: the caller's QoS, the resolved default or the hook's copy.
    // Both locals are declared at function level so that they outlive its last use.
    const DDS_DataWriterQos *effective = qos;
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    // The sentinel is recognised by its address, not its content. A caller's own copy of the
    // default is applied as an ordinary QoS, and the publisher is not asked.
    if (qos == &DDS_DATAWRITER_QOS_DEFAULT) {
        result = DDS_Publisher_get_default_datawriter_qos_w_topic_name(
            self->publisher, &resolved.value,
            DDS_TopicDescription_get_name(DDS_Topic_as_topicdescription(self->topic)));
        if (result != DDS_RETCODE_OK)
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "default writer qos");
        effective = &resolved.value;
    }
    void *cookie = nullptr;
    // The hook edits this copy, because the caller's QoS is const and must come back unchanged.
    LocalWriterQos hooked;
    auto before =
        hookOf<BeforeSetQosHook>(hooks, &DDS_DomainParticipantFactoryEntityListener::on_before_datawriter_set_qos);
    // When resolving the default failed there is no QoS to show, so the before hook is skipped and
    // the cookie stays null.
    if (result == DDS_RETCODE_OK && before != nullptr) {
        // Without a copy the hook cannot see the change: nothing changes.
        if (DDS_DataWriterQos_copy(&hooked.value, effective) != DDS_RETCODE_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "%s", "DataWriter QoS");
            result = DDS_RETCODE_OUT_OF_RESOURCES;
        } else {
            // The hook receives result by address. If it stores anything but OK, the apply step
            // below is skipped and that code goes to the after hook and the caller.
            cookie = before(self, &hooked.value, &result, hooks->listener_data);
            effective = &hooked.value;
        }
    }
    if (result == DDS_RETCODE_OK) result = applyQos(self, *effective, stateless, worker, METHOD_NAME);
    // The monitoring listener is told only of changes that took effect, whereas the after hook
    // below is called with failures as well.
    if (result == DDS_RETCODE_OK && self->monitoring_listener != nullptr &&
        self->monitoring_listener->datawriter_qos_change_after != nullptr) {
        self->monitoring_listener->datawriter_qos_change_after(self, self->monitoring_listener->listener_data);
    }
    auto after =
        hookOf<AfterSetQosHook>(hooks, &DDS_DomainParticipantFactoryEntityListener::on_after_datawriter_set_qos);
    // hooks is dereferenced only once hookOf has found a function in it.
    if (after != nullptr) after(self, result, cookie, hooks->listener_data);
    return result;
}

// Assembles the QoS from three sources: the core's property for what the core keeps, the writer's
// record for the policies fixed at creation, and the GUID for the object id. The result can be
// changed and handed to set_qos, as set_property does, because the values from the record match
// those changedImmutable compares. After a failure the caller's QoS may be partly filled.
DDS_ReturnCode_t DDS_DataWriter_get_qos(DDS_DataWriter *self, DDS_DataWriterQos *qos) {
    static const char *const METHOD_NAME = "DDS_DataWriter_get_qos";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    qolv::ActivityScope scope;
    scope.entity(self, "Wr", nullptr);
    scope.activity(DDS_ACTIVITY_GET_QOS);
    if (badParameter(qos, "qos", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    REDAWorker *worker = workerOf(self);
    if (!legal(self, false, worker, METHOD_NAME)) return DDS_RETCODE_ILLEGAL_OPERATION;
    DDS_DomainParticipant *participant = participantOf(self);

    LocalProperty property;
    property.prepared = true;
    // Lends buffers to the property, sized by the limits the participant sets for its writers,
    // such as the longest user data and property list.
    if (DDS_DataWriterQos_setup_presentation_qosI(
            qos, &property.value, DDS_DomainParticipant_get_writer_user_data_max_lengthI(participant),
            DDS_DomainParticipant_get_writer_property_list_max_lengthI(participant),
            DDS_DomainParticipant_get_writer_property_string_max_lengthI(participant),
            DDS_DomainParticipant_get_writer_data_tag_list_max_lengthI(participant),
            DDS_DomainParticipant_get_writer_data_tag_string_max_lengthI(participant),
            DDS_DomainParticipant_get_endpoint_group_seq_max_lengthI(participant),
            DDS_DomainParticipant_get_endpoint_group_seq_string_max_lengthI(participant)) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "prepare QoS");
        return DDS_RETCODE_ERROR;
    }
    // The core hands back its own copies of the variable-length members in
    // place of the buffers setup lent; those are put back to be released.
    const PRESPsWriterProperty lent = property.value;
    const bool got = PRESPsWriter_getProperty(self->presentation_writer, &property.value, worker) != 0;
    const PRESPsWriterProperty fromCore = property.value;
    // Restored before the result is tested, so the error return below also releases the right
    // buffers. The conversion reads fromCore, which still has what the core returned.
    property.value = lent;
    if (!got) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "QoS");
        return DDS_RETCODE_ERROR;
    }
    if (DDS_DataWriterQos_from_presentation_qos(qos, &fromCore, participant) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, "QoS");
        return DDS_RETCODE_ERROR;
    }
    qos->protocol.vendor_specific_entity = (self->flags & DDS_DATAWRITER_FLAG_VENDOR_SPECIFIC) != 0;
    qos->protocol.meta_entity = (self->flags & DDS_DATAWRITER_FLAG_META) != 0;
    const char *failed = nullptr;
    // Each policy is copied only if the one before it succeeded, so failed names the first that
    // went wrong.
    if (DDS_TransportSelectionQosPolicy_copy(&qos->transport_selection, &self->transport_selection) == nullptr) {
        failed = "transport_selection";
    } else if (DDS_TransportUnicastQosPolicy_copy(&qos->unicast, &self->unicast) == nullptr) {
        failed = "transport_unicast";
    } else if (DDS_TransportEncapsulationQosPolicy_copy(&qos->encapsulation, &self->encapsulation) == nullptr) {
        failed = "transport_encapsulation";
    } else if (DDS_MultiChannelQosPolicy_copy(&qos->multi_channel, &self->multi_channel) == nullptr) {
        failed = "multi_channel";
    }
    if (failed != nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, failed);
        return DDS_RETCODE_ERROR;
    }
    qos->transfer_mode.shmem_ref_settings.enable_data_consistency_check = self->data_consistency_check;
    qos->writer_resource_limits.writer_loaned_sample_allocation = self->loaned_sample_allocation;
    qos->writer_resource_limits.initialize_writer_loaned_sample = self->initialize_loaned_sample;
    // Has to come after the conversion from the core's property, because it replaces the
    // representation list the core holds. For a writer set with the automatic representation, the
    // core has DDS_XCDR_DATA_REPRESENTATION while the application gets the writer default back.
    if ((self->flags & DDS_DATAWRITER_FLAG_AUTO_REPRESENTATION) != 0 &&
        !DDS_DataRepresentationQosPolicy_get_writer_default(&qos->representation)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, "default writer representation");
        return DDS_RETCODE_ERROR;
    }
    PRESGuid guid{};
    (void)PRESPsWriter_getGuid(self->presentation_writer, &guid);
    // Drops the entity kind in the low byte, the same shift changedImmutable uses. A core id of
    // 0x80000003 is reported as 0x800000, and handing that back to set_qos passes the check there.
    qos->protocol.rtps_object_id = guid.objectId >> 8;
    return DDS_RETCODE_OK;
}

// Finds the names and copies the profile's QoS under the factory lock, then applies the copy
// through DDS_DataWriter_set_qos after unlocking, so hooks and checks run as for a direct call and
// without this lock held.
DDS_ReturnCode_t DDS_DataWriter_set_qos_with_profile(DDS_DataWriter *self, const char *library_name,
                                                     const char *profile_name) {
    static const char *const METHOD_NAME = "DDS_DataWriter_set_qos_with_profile";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    qolv::ActivityScope scope;
    scope.entity(self, "Wr", nullptr);
    scope.activity(DDS_ACTIVITY_SET_QOS);
    DDS_DomainParticipantFactory *factory = self->as_entity.participant_factory;
    if (DDS_DomainParticipantFactory_lockI(factory) != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "lock factory");
        return DDS_RETCODE_ERROR;
    }
    LocalWriterQos qos;
    bool found = false;
    // Without a profile name both names come from the defaults, and a library name the caller did
    // pass is dropped. Called with library "A" and no profile, where the defaults are profile "P"
    // in library "B", it looks up "P" in "B".
    if (profile_name == nullptr) {
        profile_name = publisherDefault(self->publisher, &DDS_PublisherImpl::default_profile,
                                        &DDS_DomainParticipantImpl::default_profile);
        library_name = publisherDefault(self->publisher, &DDS_PublisherImpl::default_profile_library,
                                        &DDS_DomainParticipantImpl::default_profile_library);
    }
    // Reached with a profile named by the caller but no library, and also when a default profile
    // was found without a library to go with it. In both cases the plain default library is tried.
    if (profile_name != nullptr && library_name == nullptr) {
        library_name = publisherDefault(self->publisher, &DDS_PublisherImpl::default_library,
                                        &DDS_DomainParticipantImpl::default_library);
    }
    // These cases log and leave found false instead of returning, because the factory is still
    // locked and must be unlocked below.
    if (profile_name == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_FOUND_s, "profile");
    } else if (library_name == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_FOUND_s, "library");
    } else if (self->topic == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_s, "unexpected error");
    } else {
        found = profileQos(factory, library_name, profile_name,
                           DDS_TopicDescription_get_name(DDS_Topic_as_topicdescription(self->topic)), &qos.value,
                           METHOD_NAME);
    }
    if (DDS_DomainParticipantFactory_unlockI(factory) != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "unlock factory");
        return DDS_RETCODE_ERROR;
    }
    if (!found) return DDS_RETCODE_ERROR;
    // The address passed is that of a local, so it is not taken for the default sentinel. The code
    // from set_qos is returned unchanged, which lets the caller tell an immutable policy from an
    // inconsistent one.
    const DDS_ReturnCode_t result = DDS_DataWriter_set_qos(self, &qos.value);
    if (result != DDS_RETCODE_OK) DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "qos");
    return result;
}

// Changes one property by reading the whole QoS, asserting the property in it and setting the
// whole QoS again. The set is therefore subject to every check of set_qos and runs its hooks. The
// failures of these three steps are all returned as DDS_RETCODE_ERROR; the more exact code from
// set_qos is not passed on.
DDS_ReturnCode_t DDS_DataWriter_set_property(DDS_DataWriter *self, const char *property_name, const char *value,
                                             DDS_Boolean propagate) {
    static const char *const METHOD_NAME = "DDS_DataWriter_set_property";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(property_name, "property_name", METHOD_NAME) ||
        badParameter(value, "value", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "Wr", nullptr);
    scope.activity(DDS_ACTIVITY_SET_PROPERTY);
    // Read, change and write back under the writer's lock, so that two
    // callers changing different properties both keep their change.
    if (DDS_Entity_lock(&self->as_entity) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_LOCK_ENTITY_FAILURE);
        return DDS_RETCODE_ERROR;
    }
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    {
        // The inner scope releases this QoS before the writer is unlocked.
        LocalWriterQos qos;
        if (DDS_DataWriter_get_qos(self, &qos.value) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "writer QoS");
            result = DDS_RETCODE_ERROR;
        } else if (DDS_PropertyQosPolicyHelper_assert_property(&qos.value.property, property_name, value, propagate) !=
                   DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ASSERT_FAILURE_ss, "property with name", property_name);
            result = DDS_RETCODE_ERROR;
        } else if (DDS_DataWriter_set_qos(self, &qos.value) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "qos");
            result = DDS_RETCODE_ERROR;
        }
    }
    // A failed unlock is logged but does not change the result, since by now the property has
    // either been set or not.
    if (DDS_Entity_unlock(&self->as_entity) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_UNLOCK_ENTITY_FAILURE);
    }
    return result;
}

// ---- Listener ----------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DataWriter_set_listenerI(DDS_DataWriter *self, const DDS_DataWriterListener *listener,
                                              DDS_StatusMask mask, DDS_Boolean warn) {
    static const char *const METHOD_NAME = "DDS_DataWriter_set_listener";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    qolv::ActivityScope scope;
    scope.entity(self, "Wr", nullptr);
    scope.activity(DDS_ACTIVITY_SET_LISTENER);
    if (!DDS_DataWriter_check_listener_maskI(listener, mask, warn)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "listener (mask mismatch)");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return qolv::listener_ops::setListener<WriterListenerKind>(self, listener, mask, workerOf(self), METHOD_NAME);
}

DDS_ReturnCode_t DDS_DataWriter_set_listener(DDS_DataWriter *self, const DDS_DataWriterListener *listener,
                                             DDS_StatusMask mask) {
    return DDS_DataWriter_set_listenerI(self, listener, mask, DDS_BOOLEAN_TRUE);
}

// Fills the caller's struct and reports a return code, while the variant below returns the
// listener by value and has no code to give. The template receives two method names, this
// function's and that of the by-value one.
DDS_ReturnCode_t DDS_DataWriter_get_listenerX(DDS_DataWriter *self, DDS_DataWriterListener *listener) {
    return qolv::listener_ops::getListenerX<WriterListenerKind>(self, listener, "DDS_DataWriter_get_listenerX",
                                                                "DDS_DataWriter_get_listener");
}

DDS_DataWriterListener DDS_DataWriter_get_listener(DDS_DataWriter *self) {
    return qolv::listener_ops::getListener<WriterListenerKind>(self, "DDS_DataWriter_get_listener");
}

// Triggers the listener for the statuses in mask by way of the template, which has callCore of
// WriterListenerKind to reach the core.
DDS_ReturnCode_t DDS_DataWriter_call_listenerT(DDS_DataWriter *self, DDS_StatusMask mask) {
    return qolv::listener_ops::callListener<WriterListenerKind>(self, mask, "DDS_DataWriter_call_listenerT");
}

}  // extern "C"
