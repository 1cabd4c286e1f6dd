// Peers of a running participant: adding and removing a peer descriptor
// to and from its participant discovery, and the unicast locators one
// descriptor names.
#include <cstring>

#include "dds_c/dds_c_discovered.h"
#include "dds_c/dds_c_locator.h"
#include "domain/domain_participant_configurator.h"
#include "domain/domain_participant_impl.h"
#include "domain/domain_participant_parts.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/netio.h"
#include "runtime/log_private.h"

// Adds and removes peers on a live participant and turns one peer descriptor into unicast
// locators. Adding and removing share the argument check and logged worker lookup below, then hand
// the descriptor to the participant's discovery object with its ports, presentation core and netio
// configurator. The locator query leaves discovery alone: it parses the descriptor, has the netio
// configurator fill a fixed local array, and copies the result into the caller's sequence.
// Argument checks come first because later steps read through the participant.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

constexpr int32_t kPeerLocatorMax = 16;

// Null or empty descriptors, and a null participant, are refused.
bool badPeerArguments(DDS_DomainParticipant *self, const char *peer, const char *method) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
        return true;
    }
    // The null test must stay first: the emptiness test reads the first character.
    if (peer == nullptr || peer[0] == '\0') {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "peer_descriptor_string");
        return true;
    }
    return false;
}

// Looks up the worker as the shared helper of the same name does, but logs a null result under the
// caller's method name. The null is still returned, so callers test it before going on.
REDAWorker *workerOf(DDS_DomainParticipant *self, const char *method) {
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(qolv::participant::entityOf(self));
    if (worker == nullptr) DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "worker");
    return worker;
}

// Resizes the caller's sequence to count and fills it field by field, since the two locator types
// are distinct. A count of zero skips the loop and yields an empty sequence with OK. If the resize
// fails, no element is written.
DDS_ReturnCode_t copyLocators(DDS_LocatorSeq *seq, const PRESLocator *locators, int32_t count) {
    if (!DDS_LocatorSeq_ensure_length(seq, count, count)) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipant_get_unicast_locators_from_peer_descriptorI",
                         ZUV_LOG_ANY_FAILURE_s, "ensure length in locator sequence");
        return DDS_RETCODE_ERROR;
    }
    for (int32_t i = 0; i < count; ++i) {
        DDS_Locator_t *l = DDS_LocatorSeq_get_reference(seq, i);
        l->kind = locators[i].kind;
        l->port = locators[i].port;
        // The length is that of the destination array, so the source address must hold at least as
        // many bytes.
        std::memcpy(l->address, locators[i].address, sizeof l->address);
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

DDS_ReturnCode_t DDS_DomainParticipant_add_peer(DDS_DomainParticipant *self, const char *peer_descriptor_string) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_add_peer";
    if (badPeerArguments(self, peer_descriptor_string, METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    REDAWorker *worker = workerOf(self, METHOD_NAME);
    if (worker == nullptr) return DDS_RETCODE_ERROR;
    // Opened after the argument check because it reads the participant's name, and declared as a
    // local so that it lives until the discovery call has returned.
    qolv::ActivityScope scope;
    scope.entity(self, "DP", self->name);
    scope.activity(DDS_ACTIVITY_ADD_PEER_s, peer_descriptor_string);
    const int failed = DDS_DomainParticipantDiscovery_add_peer(
        &self->discovery, nullptr, peer_descriptor_string, DDS_DomainParticipant_get_well_known_portsI(self),
        self->presentation.core, DDS_DomainParticipant_get_netio_configuratorI(self), DDS_BOOLEAN_FALSE, worker);
    return failed ? DDS_RETCODE_ERROR : DDS_RETCODE_OK;
}

// Refuses in a fixed order before touching discovery: bad arguments, no worker, not enabled,
// operation not legal, wrong discovery kind. The first refusal decides the return code, so a
// disabled participant yields NOT_ENABLED even when simple discovery is off too.
DDS_ReturnCode_t DDS_DomainParticipant_remove_peer(DDS_DomainParticipant *self, const char *peer_descriptor_string) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_remove_peer";
    if (badPeerArguments(self, peer_descriptor_string, METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    REDAWorker *worker = workerOf(self, METHOD_NAME);
    if (worker == nullptr) return DDS_RETCODE_ERROR;
    qolv::ActivityScope scope;
    scope.entity(self, "DP", self->name);
    scope.activity(DDS_ACTIVITY_REMOVE_PEER_s, "DP");
    if (!self->entity.is_enabled(qolv::participant::entityOf(self))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_ENABLED);
        return DDS_RETCODE_NOT_ENABLED;
    }
    if (!DDS_DomainParticipant_is_operation_legalI(qolv::participant::entityOf(self), self->concurrency.table_ea,
                                                   DDS_BOOLEAN_TRUE, nullptr, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    // Logged as unsupported, yet returned as ILLEGAL_OPERATION, the same code as the legality
    // check above; the log text tells the two apart.
    if (!self->discovery.spdp_enabled) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_UNSUPPORTED_s,
                         "operation for this discovery plugin. This API is only valid for Simple Participant "
                         "Discovery.");
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    if (DDS_DomainParticipantDiscovery_remove_peer(
            &self->discovery, peer_descriptor_string, DDS_DomainParticipant_get_well_known_portsI(self),
            self->presentation.core, DDS_DomainParticipant_get_netio_configuratorI(self), worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_IGNORE_FAILURE_s, "participant");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DomainParticipant_get_unicast_locators_from_peer_descriptorI(DDS_DomainParticipant *self,
                                                                                  DDS_LocatorSeq *locator_seq,
                                                                                  const char *peer_desc_string) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_get_unicast_locators_from_peer_descriptorI";
    const std::pair<const void *, const char *> arguments[] = {
        {self, "self"}, {locator_seq, "locator_seq"}, {peer_desc_string, "peer_desc_string"}};
    // The first null in table order is the one reported, and the loop ends before self is read
    // through. An empty descriptor string passes this test, unlike in the add and remove calls,
    // and is left to the parser to judge.
    for (const auto &[argument, name] : arguments) {
        if (argument == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, name);
            return DDS_RETCODE_BAD_PARAMETER;
        }
    }
    DDS_DiscoveryPeerDescriptor descriptor{};
    const DDS_Long indexLimit =
        DDS_DomainParticipantPresentation_get_max_participant_indexI(DDS_DomainParticipant_get_well_known_portsI(self));
    if (DDS_DiscoveryQosPolicy_parsePeerDescriptorString(&descriptor, peer_desc_string, indexLimit) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INVALID_s, "peer descriptor");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    ZUVNetioConfigurator *netio = DDS_DomainParticipant_get_netio_configuratorI(self);
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(qolv::participant::entityOf(self));
    // The port has to be appended before the locators are populated, because that step reads
    // descriptor.locator. The suffix question is put to the configurator for RTPS descriptors
    // alone; other kinds stop at the first test.
    if (descriptor.kind == DDS_DISCOVERY_PEER_KIND_RTPS &&
        DDS_DomainParticipantConfigurator_isLocatorStringWithPortSuffix(netio, descriptor.locator, worker)) {
        DDS_DiscoveryQosPolicy_appendLocatorPortString(&descriptor);
    }
    PRESLocator locators[kPeerLocatorMax]{};
    int32_t count = 0;
    int excess = 0;
    // This call reports success with a non-zero result, the reverse of the discovery calls above.
    // It fills count, and copyLocators reads that many entries from the array.
    if (!ZUVNetioConfigurator_populateLocatorsFromLocatorString(netio, locators, &count, kPeerLocatorMax,
                                                                descriptor.locator, uint32_t(descriptor.port), nullptr,
                                                                nullptr, &excess)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "Locators for peer %s.",
                                 peer_desc_string);
        return DDS_RETCODE_ERROR;
    }
    return copyLocators(locator_seq, locators, count);
}

// Returns -1 for a null participant, and otherwise whatever count discovery gives. Discovery takes
// the flag by address, so a local copy is passed and anything written back to it is dropped.
DDS_Long DDS_DomainParticipant_getParticipantAnnouncementChannelDestinationsCount(DDS_DomainParticipant *self,
                                                                                  DDS_Boolean flag) {
    if (self == nullptr) return -1;
    DDS_Boolean argument = flag;
    return DDS_DomainParticipantDiscovery_geParticipantAnnouncementChannelDestinationsCountI(
        &self->discovery, &argument, DDS_DomainParticipant_get_workerI(qolv::participant::entityOf(self)));
}

}  // extern "C"
