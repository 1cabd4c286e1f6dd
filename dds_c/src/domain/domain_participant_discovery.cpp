// The participant's discovery layer: its plug-ins, its peers and the
// queries about its built-in discovery readers.
#include <cstring>
#include <string>

#include "dds_c/dds_c_sequence_util.h"
#include "builtin/builtin_registry.h"
#include "domain/domain_participant_configurator.h"
#include "domain/domain_participant_discovery.h"
#include "domain/domain_participant_presentation.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/ntp_time.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/pres_participant.h"
#include "qolvcore/pres_ps_reader.h"
#include "runtime/log_private.h"
#include "subscription/datareader_impl.h"

#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

struct PRESPsReader;

namespace {

// Upper bound on the locators one peer string can produce. It sizes the array in PeerLocators and
// is also passed to the resolver as its limit, so the two must stay equal or the resolver could
// write past the array. Locators beyond it are dropped and reported through the excess count.
constexpr int32_t kPeerLocatorMax = 51;

// False when either field holds one of the infinite markers tested here, so {0x7fffffff,
// 0xffffffff} is not finite while {60, 0} is. The nanosecond field is tested against two markers,
// and one match in either field is enough to make the whole duration count as not finite.
bool finite(const DDS_Duration_t &d) {
    return d.sec != 0x7fffffff && d.nanosec != 0xffffffffu && d.nanosec != 0x7fffffffu;
}

bool isMulticastAddress(const uint8_t a[16]) {
    if (a[0] == 0xff) {
        return true;
    }
    for (int i = 0; i < 12; ++i) {
        if (a[i] != 0) {
            return false;
        }
    }
    return a[12] >= 224 && a[12] <= 239;
}

// True when some form of participant discovery runs, and with it a base SPDP plug-in to hold the
// peers. The PA client counts because initialize builds the SPDP plug-in for it even when SPDP
// itself is off.
bool participantDiscovery(const DDS_DomainParticipantDiscovery *self) {
    return self->spdp_enabled || self->pa_client_enabled || self->spdp2_enabled;
}

// SPDP2 is deliberately absent from this test: it finds participants, and on its own it does not
// cause the SEDP plug-in to be built. The PA client counts here as well as in
// participantDiscovery. Initialize, enable and shutdown all ask this one question, so they agree
// on whether sedp should exist.
bool endpointDiscovery(const DDS_DomainParticipantDiscovery *self) {
    return self->sedp_enabled || self->pa_client_enabled;
}

// A peer parsed and turned into locators (ports not set yet).
struct PeerLocators {
    DDS_DiscoveryPeerDescriptor descriptor{};
    PRESLocator locator[kPeerLocatorMax]{};
    int32_t count = 0;
    int excess = 0;
};

// Steps shared by adding and removing a peer: parse, resolve, and adjust
// the index range.  0 to go on, 1 failed, 2 nothing to do.
int resolvePeer(DDS_DomainParticipantDiscovery *self, const char *peer, const DDS_RtpsWellKnownPorts_t *ports,
                ZUVNetioConfigurator *netio, bool checkNames, bool initialPeer, PeerLocators *out, REDAWorker *worker,
                const char *method) {
    DDS_DiscoveryPeerDescriptor &d = out->descriptor;
    // The upper index limit is computed from the port mapping, so a peer string is parsed against
    // the highest participant index these port settings allow.
    if (DDS_DiscoveryQosPolicy_parsePeerDescriptorString(
            &d, peer, DDS_DomainParticipantPresentation_get_max_participant_indexI(ports)) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_INVALID_s, "peer descriptor");
        return 1;
    }
    const bool rtps = d.kind == DDS_DISCOVERY_PEER_KIND_RTPS;
    // The port has to become part of the locator string before the string is resolved below,
    // because the resolver sees only d.locator and not the separate port in the descriptor.
    if (rtps && DDS_DomainParticipantConfigurator_isLocatorStringWithPortSuffix(netio, d.locator, worker)) {
        DDS_DiscoveryQosPolicy_appendLocatorPortString(&d);
    }
    DISCSimpleParticipantDiscoveryBasePlugin *base = DDS_DomainParticipantDiscovery_get_base_spdp_plugin(self);
    if (!ZUVNetioConfigurator_populateLocatorsFromLocatorString(
            netio, out->locator, &out->count, kPeerLocatorMax, d.locator, 0, "",
            DISCSimpleParticipantDiscoveryBasePlugin_getEnabledTransports(base), &out->excess)) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "Locators for peer %s.",
                                 peer);
        return 1;
    }
    // An invalid first address means the name did not resolve. With DNS tracking on, the entry is
    // kept, since the tracker polls names periodically and may resolve it later. With tracking off
    // nothing would try again, so the peer is refused, or skipped when it is an initial peer.
    if (checkNames && !self->dns_tracking && out->count > 0 &&
        QOLV_Transport_Address_is_invalid(out->locator[0].address)) {
        if (!initialPeer) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_PEER_WITH_NAME_RESOLUTION_FAILURE_s, peer);
            return 1;
        }
        // Emptying the list sends an unresolved initial peer through the warning below and out
        // with result 2, which add_peer reports as success.
        out->count = 0;
    }
    if (out->count == 0) {
        DDSLog_warnTemplate(SUBMODULE, method, ZUV_LOG_IGNORE_TEMPLATE,
                            "None of the enabled transports can send to peer %s", peer);
        return 2;
    }
    // Not fatal: the first kPeerLocatorMax locators are still used, and only the surplus is lost.
    if (out->excess) {
        DDSLog_warnTemplate(SUBMODULE, method, ZUV_LOG_IGNORE_TEMPLATE,
                            "Too many locators (>%d) for peer %s, some will be ignored.", kPeerLocatorMax, peer);
    }
    // For transports that do not use the participant index, the range shrinks to the single index
    // 0, so the callers' loops run once. Left at the default range 0 to 4, they would go through
    // the same locators five times.
    if (DDS_DomainParticipantConfigurator_ignoreParticipantIndexForInitialPeers(netio, d.locator, worker)) {
        // 0 to 4 is the default index range. The warning is given only when the peer string asked
        // for something else, because only then is a wish of the user being dropped.
        if (d.min_participant_index != 0 || d.max_participant_index != 4) {
            DDSLog_warnTemplate(SUBMODULE, method, ZUV_LOG_INCONSISTENT_QOS_TEMPLATE,
                                "peer %s has non-default participant ID (min: %d, max: %d), but this information is "
                                "discarded for the locator's transport",
                                peer, d.min_participant_index, d.max_participant_index);
        }
        d.min_participant_index = 0;
        d.max_participant_index = 0;
    }
    // An empty range, for example min 3 and max 2, leaves the callers' loops without a single
    // round, so it is reported as nothing to do and not as an error.
    return d.max_participant_index < d.min_participant_index ? 2 : 0;
}

// The ports of the locators for index i.  False (logged when validate)
// when the unicast port is not valid.
bool setPorts(PeerLocators *peer, const DDS_RtpsWellKnownPorts_t *ports, DDS_Long domainId, DDS_Long i,
              ZUVNetioConfigurator *netio, bool validate, const char *method) {
    uint32_t unicast = 0;
    uint32_t multicast = 0;
    if (peer->descriptor.kind == DDS_DISCOVERY_PEER_KIND_RTPS) {
        unicast = multicast = static_cast<uint32_t>(peer->descriptor.port);
    } else {
        // The check comes before any locator is touched, so on failure the ports of the previous
        // index are still in place.
        if (validate && !DDS_RtpsWellKnownPorts_isUnicastValid(ports, domainId, i)) {
            DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s",
                                     "wire_protocol.rtps_well_known_ports");
            return false;
        }
        // Widened to 64 bits before multiplying, so a large domain id or gain cannot overflow a
        // signed 32-bit product. The multicast port depends only on the domain and the unicast
        // port also on the index, so multicast locators get the same port in every round.
        const int64_t base = int64_t{ports->port_base} + int64_t{domainId} * ports->domain_id_gain;
        multicast = static_cast<uint32_t>(base + ports->builtin_multicast_port_offset);
        unicast =
            static_cast<uint32_t>(base + ports->builtin_unicast_port_offset + int64_t{i} * ports->participant_id_gain);
    }
    for (int32_t l = 0; l < peer->count; ++l) {
        PRESLocator &locator = peer->locator[l];
        // A shared memory locator takes the unicast port whatever its address bytes look like; the
        // multicast test is meaningful only for IP-style addresses.
        const bool useUnicast =
            ZUVNetioConfigurator_isShmemTransport(netio, locator.kind) || !isMulticastAddress(locator.address);
        locator.port = useUnicast ? unicast : multicast;
    }
    return true;
}

}  // namespace

extern "C" {

// The starting state that initialize copies over the whole structure. The values are positional,
// so a field added to or moved within the structure has to be matched here in the same order.
const DDS_DomainParticipantDiscovery DOMAIN_PARTICIPANT_DISCOVERY_DEFAULT = {
    0, 0, nullptr, 1, 0, 1, 1, nullptr, nullptr, nullptr, {}, {nullptr, nullptr}, {}, 0};

// The plug-in that owns the peer destinations and the announcement reader. SPDP comes first: when
// both exist, SPDP2 was created on top of the SPDP base, so both answers would lead to the same
// shared state. Null when neither plug-in was created, which shutdownI tests for because it may
// run on a half-built object.
DISCSimpleParticipantDiscoveryBasePlugin *DDS_DomainParticipantDiscovery_get_base_spdp_plugin(
    const DDS_DomainParticipantDiscovery *self) {
    if (self->spdp != nullptr) {
        return DISCSimpleParticipantDiscoveryPlugin_getBasePlugin(self->spdp);
    }
    return self->spdp2 != nullptr ? DISCSimpleParticipantDiscoveryPlugin2_getBasePlugin(self->spdp2) : nullptr;
}

DISCPluginManager *DDS_DomainParticipantDiscovery_get_discovery_plugin_managerI(
    const DDS_DomainParticipantDiscovery *self) {
    return self->manager;
}

// Builds in dependency order: the plug-in manager, then SPDP, then SPDP2 on the SPDP base if there
// is one, then SEDP. Each later plug-in is given the manager. Returns 0 on success. On failure it
// undoes what was built and returns 1, so the caller holds no partly working plug-ins. Nothing is
// announced yet; enableI adds the peers and starts endpoint discovery.
int DDS_DomainParticipantDiscovery_initialize(DDS_DomainParticipantDiscovery *self, DDS_Long domainId,
                                              DDS_DomainParticipant *participant, const DDS_DomainParticipantQos *qos,
                                              PRESParticipant *core, REDAExclusiveArea *tableEa1,
                                              REDAExclusiveArea *tableEa2, REDAExclusiveArea *,
                                              REDAExclusiveArea *recordEa, REDADatabase *database, REDAWorker *worker) {
    const char *m = __func__;
    *self = DOMAIN_PARTICIPANT_DISCOVERY_DEFAULT;
    DDS_DiscoveryConfigQosPolicy_initialize(&self->discovery_config);
    // Read from the QoS argument because the copy into self->discovery_config happens further
    // down. The flags have to be set before the first possible failure, since shutdownI consults
    // them through endpointDiscovery.
    const DDS_DiscoveryConfigBuiltinPluginKindMask plugins = qos->discovery_config.builtin_discovery_plugins;
    // Either the SPDP or the DPSE bit turns on the SPDP plug-in. DPSE does not set sedp_enabled,
    // so with DPSE alone no SEDP plug-in is created.
    self->spdp_enabled = (plugins & (DDS_DISCOVERYCONFIG_BUILTIN_SPDP | DDS_DISCOVERYCONFIG_BUILTIN_DPSE)) != 0;
    self->spdp2_enabled = (plugins & DDS_DISCOVERYCONFIG_BUILTIN_SPDP2) != 0;
    self->sedp_enabled = (plugins & DDS_DISCOVERYCONFIG_BUILTIN_SEDP) != 0;
    self->pa_client_enabled = (plugins & DDS_DISCOVERYCONFIG_BUILTIN_EDS) != 0;
    const struct {
        const char *name;
        DDS_Long enabled;
    } reports[] = {{"Simple Participant Discovery Protocol", self->spdp_enabled},
                   {"Simple Endpoint Discovery Protocol", self->sedp_enabled},
                   {"PA Client", self->pa_client_enabled}};
    for (const auto &r : reports) {
        DDSLog_local(
            SUBMODULE, m,
            r.enabled ? DDS_LOG_BUILTIN_DISCOVERY_PLUGIN_ENABLED_s : DDS_LOG_BUILTIN_DISCOVERY_PLUGIN_DISABLED_s,
            r.name);
    }
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, m, ZUV_LOG_ENABLE_TEMPLATE, "%s",
                              self->spdp2_enabled ? "Simple Participant Discovery Protocol 2.0 is enabled.\n"
                                                  : "Simple Participant Discovery Protocol 2.0 is disabled.\n");
    self->domain_id = domainId;
    self->table_ea[0] = tableEa1;
    self->table_ea[1] = tableEa2;
    // Shared exit for every failure below. It works at any stage because shutdownI and finalizeI
    // skip plug-in pointers that are still null. A shutdown error is only logged, and the object
    // is finalized regardless.
    auto fail = [&]() {
        if (DDS_DomainParticipantDiscovery_shutdownI(self, worker) != 0) {
            DDSLog_exception(SUBMODULE, m, ZUV_LOG_DESTRUCTION_FAILURE_s, "DP Discovery");
        }
        DDS_DomainParticipantDiscovery_finalizeI(self, worker);
        return 1;
    };
    if (DDS_DiscoveryConfigQosPolicy_copy(&self->discovery_config, &qos->discovery_config) == nullptr) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_SET_FAILURE_s, "DiscoveryConfigQosPolicy_copy");
        return fail();
    }
    // Done before any plug-in is created, with the same index limit that resolvePeer uses, so this
    // scan and the later parsing of each peer read the strings alike.
    PRESParticipant_setHasRtpsInitialPeer(
        core, DDS_DiscoveryQosPolicy_initialPeersContainsRtpsPeer(
                  &qos->discovery, DDS_DomainParticipantPresentation_get_max_participant_indexI(
                                       &qos->wire_protocol.rtps_well_known_ports)));

    DISCPluginManagerProperty managerProperty{};
    DISCPluginManagerProperty_getDefault(&managerProperty);
    PRESGuid guid{};
    PRESParticipant_getGuid(core, &guid);
    managerProperty.hostId = guid.hostId;
    managerProperty.appId = guid.appId;
    managerProperty.instanceId = guid.instanceId;
    managerProperty.domainId = domainId;
    const DDS_Property_t *tag =
        DDS_PropertyQosPolicyHelper_lookup_property(&qos->property, "dds.domain_participant.domain_tag");
    // A property that is missing, has no value or has an empty value leaves the tag that
    // getDefault put in place.
    if (tag != nullptr && tag->value != nullptr && tag->value[0] != '\0') {
        managerProperty.domainTag = tag->value;
    }
    managerProperty.ignoreDefaultDomainAnnouncements = qos->discovery_config.ignore_default_domain_announcements;
    DDS_DomainParticipantQos_to_discovery_plugin_manager_property(qos, &managerProperty);
    self->manager = DISCPluginManager_new(core, database, tableEa1, recordEa, &managerProperty, worker);
    if (self->manager == nullptr) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_CREATION_FAILURE_s, "plug-in manager");
        return fail();
    }
    // Starts as infinite, so tracking stays off if neither participant plug-in is created. Each
    // plug-in that is created overwrites it with its own polling period; with both present, the
    // SPDP2 value is the one that counts.
    DDS_Duration_t dnsPeriod = {0x7fffffff, 0xffffffffu};
    // The PA client has no plug-in of its own here; it runs inside the SPDP plug-in, told apart by
    // the two flags set on the property below.
    if (self->spdp_enabled || self->pa_client_enabled) {
        DISCSimpleParticipantDiscoveryPluginProperty *property = nullptr;
        // The property lives on the heap and is needed only while the plug-in is created. Failures
        // after this point go through the ok flag and do not return at once, so that the single
        // free below is reached on each path.
        if (!ZUVOsapiHeap_allocateStructure(&property, DISCSimpleParticipantDiscoveryPluginProperty)) {
            DDSLog_exceptionTemplate(SUBMODULE, m, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "%s", "spdp property");
            return fail();
        }
        DISCSimpleParticipantDiscoveryPluginProperty_getDefault(property);
        bool ok = DDS_DomainParticipantQos_to_spdp_property(qos, property, participant) == DDS_RETCODE_OK;
        if (!ok) {
            DDSLog_exceptionTemplate(SUBMODULE, m, ZUV_LOG_CREATE_TEMPLATE, "%s", "SPDP Property");
        } else {
            property->paClient = self->pa_client_enabled;
            // True only when the PA client is on without plain SPDP. With both enabled, paClient
            // is set and paClientOnly is not, so ordinary announcements are not given up.
            property->paClientOnly = self->pa_client_enabled && !self->spdp_enabled;
            self->spdp = DISCSimpleParticipantDiscoveryPlugin_new(nullptr, core, self->manager, tableEa1, tableEa2,
                                                                  property, worker);
            if (self->spdp == nullptr) {
                DDSLog_exceptionTemplate(SUBMODULE, m, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "%s", "SPDP Plugin");
                DDSLog_exception(SUBMODULE, m, ZUV_LOG_CREATION_FAILURE_s, "simple participant discovery plugin");
                ok = false;
            }
            // The period has to be read out before the property is freed.
            DDS_Duration_from_ntp_time(&dnsPeriod, &property->base.dnsTrackerPollingPeriod);
        }
        ZUVOsapiHeap_freeStructure(property);
        if (!ok) {
            return fail();
        }
    }
    if (self->spdp2_enabled) {
        DISCSimpleParticipantDiscoveryPlugin2Property *property = nullptr;
        if (!ZUVOsapiHeap_allocateStructure(&property, DISCSimpleParticipantDiscoveryPlugin2Property)) {
            DDSLog_exceptionTemplate(SUBMODULE, m, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "%s", "spdp2 property");
            return fail();
        }
        DISCSimpleParticipantDiscoveryPlugin2Property_getDefault(property);
        bool ok = DDS_DomainParticipantQos_to_spdp2_property(qos, property, participant) == DDS_RETCODE_OK;
        if (!ok) {
            DDSLog_exceptionTemplate(SUBMODULE, m, ZUV_LOG_CREATE_TEMPLATE, "%s", "SPDP2 Property");
        } else {
            // Passing the SPDP base makes the two plug-ins share one base when both are enabled;
            // null tells SPDP2 that there is none to share. This sharing is why the base getter
            // can return the SPDP one without looking at SPDP2.
            DISCSimpleParticipantDiscoveryBasePlugin *base =
                self->spdp != nullptr ? DISCSimpleParticipantDiscoveryPlugin_getBasePlugin(self->spdp) : nullptr;
            self->spdp2 = DISCSimpleParticipantDiscoveryPlugin2_new(base, core, self->manager, tableEa1, tableEa2,
                                                                    property, worker);
            if (self->spdp2 == nullptr) {
                DDSLog_exceptionTemplate(SUBMODULE, m, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "%s", "SPDP2 Plugin");
                DDSLog_exception(SUBMODULE, m, ZUV_LOG_CREATION_FAILURE_s, "simple participant discovery plugin 2.0");
                ok = false;
            }
            DDS_Duration_from_ntp_time(&dnsPeriod, &property->base.dnsTrackerPollingPeriod);
        }
        ZUVOsapiHeap_freeStructure(property);
        if (!ok) {
            return fail();
        }
    }
    // resolvePeer reads this flag to decide whether a peer whose name does not resolve may be
    // kept.
    self->dns_tracking = finite(dnsPeriod) ? 1 : 0;
    if (endpointDiscovery(self)) {
        // Unlike the participant plug-in properties, this one is stored in self and so stays
        // available after the plug-in is created. The QoS conversion runs after the defaults and
        // the identifiers are in place, so it can refine them.
        DISCSimpleEndpointDiscoveryPluginProperty_getDefault(&self->sedp_property);
        self->sedp_property.hostId = guid.hostId;
        self->sedp_property.appId = guid.appId;
        if (DDS_DomainParticipantQos_to_sedp_property(qos, &self->sedp_property, participant) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, m, DDS_LOG_SET_FAILURE_s, "discovery QoS to SEDP property");
            return fail();
        }
        self->sedp = DISCSimpleEndpointDiscoveryPlugin_new(core, tableEa1, tableEa2, &self->sedp_property,
                                                           self->manager, worker);
        if (self->sedp == nullptr) {
            DDSLog_exception(SUBMODULE, m, DDS_LOG_SET_FAILURE_s, "SEDP initialize");
            return fail();
        }
    }
    return 0;
}

// Call after initialize has succeeded. Peers come first, so the destinations are known before
// endpoint discovery starts. Trouble with a peer or with the broadcast locator is logged and
// passed over; only a failure to enable endpoint discovery makes the result 1.
int DDS_DomainParticipantDiscovery_enableI(DDS_DomainParticipantDiscovery *self, DDS_Boolean announce,
                                           const DDS_StringSeq *initialPeers, const DDS_RtpsWellKnownPorts_t *ports,
                                           PRESParticipant *core, ZUVNetioConfigurator *netio, REDAWorker *worker) {
    const char *m = __func__;
    if (participantDiscovery(self)) {
        const DDS_Long n = DDS_StringSeq_get_length(initialPeers);
        // The peer list is joined only when somebody will read it. The fixed buffer is passed with
        // its size.
        if (DDSLog_isEnabled(DDS_LOG_LEVEL_LOCAL, SUBMODULE) ||
            DDSLog_categoryHasLevel(DDS_LOG_LEVEL_LOCAL)) {
            char joined[4096] = "";
            DDS_StringSeq_to_delimited_string(initialPeers, joined, sizeof joined, ',');
            DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, m, ZUV_LOG_DISCOVERY_TEMPLATE,
                                      "The value of initial_peers is: \"%s\"", joined);
        }
        DDS_Long destinations = 0;
        for (DDS_Long i = 0; i < n; ++i) {
            // One bad peer does not stop the others. Passing true for initialPeer makes an
            // unresolved name a warning instead of an error, and destinations adds up over all
            // peers.
            if (DDS_DomainParticipantDiscovery_add_peer(self, &destinations, DDS_StringSeq_get(initialPeers, i), ports,
                                                        core, netio, DDS_BOOLEAN_TRUE, worker) != 0) {
                DDSLog_exception(SUBMODULE, m, DDS_LOG_COMPUTING_PEER_DESTINATIONS);
            }
        }
        if (announce) {
            PRESLocator broadcast{};
            broadcast.kind = QOLV_TRANSPORT_CLASSID_UDPv4;
            broadcast.address[12] = 239;
            broadcast.address[13] = 255;
            broadcast.address[14] = 0;
            broadcast.address[15] = 1;
            broadcast.port = 7400;
            if (!DISCSimpleParticipantDiscoveryBasePlugin_assertInitialDestinations(
                    DDS_DomainParticipantDiscovery_get_base_spdp_plugin(self), &broadcast, 1, worker)) {
                DDSLog_exception(SUBMODULE, m, ZUV_LOG_ANY_s, "error asserting domain broadcast locator");
            }
        }
    }
    if (endpointDiscovery(self) && !DISCSimpleEndpointDiscoveryPlugin_enable(self->sedp, worker)) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_ENABLE_FAILURE_s, "simple endpoint discovery plugin");
        return 1;
    }
    return 0;
}

// Resolves the peer once, then for each participant index sets the ports and asserts the locators
// as announcement destinations. A peer with nothing to add counts as success. On an error it stops
// at once: destinationCount is left alone, while destinations asserted for earlier indices remain.
int DDS_DomainParticipantDiscovery_add_peer(DDS_DomainParticipantDiscovery *self, DDS_Long *destinationCount,
                                            const char *peer, const DDS_RtpsWellKnownPorts_t *ports,
                                            PRESParticipant *core, ZUVNetioConfigurator *netio, DDS_Boolean initialPeer,
                                            REDAWorker *worker) {
    const char *m = __func__;
    PeerLocators locators;
    const int resolved = resolvePeer(self, peer, ports, netio, true, initialPeer != 0, &locators, worker, m);
    if (resolved != 0) {
        return resolved == 2 ? 0 : 1;
    }
    DISCSimpleParticipantDiscoveryBasePlugin *base = DDS_DomainParticipantDiscovery_get_base_spdp_plugin(self);
    const DDS_DiscoveryPeerDescriptor &d = locators.descriptor;
    DDS_Long asserted = 0;
    for (DDS_Long i = d.min_participant_index; i <= d.max_participant_index; ++i) {
        if (!setPorts(&locators, ports, self->domain_id, i, netio, true, m)) {
            return 1;
        }
        int reason = ZUV_RESULT_OK;
        for (int32_t l = 0; l < locators.count; ++l) {
            // Comes before the destinations are asserted, so that a locator ignored earlier is
            // accepted again by the time announcements go out to it.
            if (!PRESParticipant_unignoreLocator(core, &reason, &locators.locator[l], worker)) {
                DDSLog_exception(SUBMODULE, m, DDS_LOG_IGNORE_FAILURE_s, "participant");
                return 1;
            }
        }
        if (!DISCSimpleParticipantDiscoveryBasePlugin_assertInitialDestinations(base, locators.locator, locators.count,
                                                                                worker)) {
            DDSLog_exception(SUBMODULE, m, ZUV_LOG_ANY_FAILURE_s, peer);
            return 1;
        }
        // Counts one destination per locator and index: two locators with the index range 0 to 4
        // give 10.
        asserted += locators.count;
    }
    // Runs once, after the loop, with whatever ports the last round left. That is correct because
    // an RTPS peer has the same port for each index. The mask comes from the same QoS that set
    // spdp2_enabled, so spdp2 exists whenever the bit is set.
    if ((self->discovery_config.builtin_discovery_plugins & DDS_DISCOVERYCONFIG_BUILTIN_SPDP2) != 0 &&
        d.kind == DDS_DISCOVERY_PEER_KIND_RTPS &&
        !DISCSimpleParticipantDiscoveryPlugin2_assertRTPSPeer(self->spdp2, locators.locator, locators.count, worker)) {
        DDSLog_exceptionTemplate(SUBMODULE, m, ZUV_LOG_FAILED_TO_ADD_TEMPLATE, "%s", "RTPS peer locators");
        return 1;
    }
    // The count is optional and is added to, not replaced, which lets enableI sum over several
    // peers. The caller has to give it a starting value.
    if (destinationCount != nullptr) {
        *destinationCount = ZUVOsapiUtility_int32PlusN(*destinationCount, asserted);
    }
    return 0;
}

// Mirrors add_peer so that the same string leads to the same locators and ports. Names are not
// checked, so an unresolved address is no error here. A peer that yields no locators counts as
// success, and an error ends the loop with the remaining indices untouched.
int DDS_DomainParticipantDiscovery_remove_peer(DDS_DomainParticipantDiscovery *self, const char *peer,
                                               const DDS_RtpsWellKnownPorts_t *ports, PRESParticipant *core,
                                               ZUVNetioConfigurator *netio, REDAWorker *worker) {
    const char *m = __func__;
    PeerLocators locators;
    const int resolved = resolvePeer(self, peer, ports, netio, false, false, &locators, worker, m);
    if (resolved != 0) {
        return resolved == 2 ? 0 : 1;
    }
    DISCSimpleParticipantDiscoveryBasePlugin *base = DDS_DomainParticipantDiscovery_get_base_spdp_plugin(self);
    const DDS_DiscoveryPeerDescriptor &d = locators.descriptor;
    for (DDS_Long i = d.min_participant_index; i <= d.max_participant_index; ++i) {
        // Without validation this cannot fail, so the result is not examined.
        setPorts(&locators, ports, self->domain_id, i, netio, false, m);
        int reason = ZUV_RESULT_OK;
        for (int32_t l = 0; l < locators.count; ++l) {
            // Participants already discovered at these locators are dropped before the
            // destinations go, so removing a peer affects existing contacts as well as future
            // announcements.
            if (!PRESParticipant_removeRemoteParticipantFromLocator(core, &reason, &locators.locator[l], worker)) {
                DDSLog_exception(SUBMODULE, m, DDS_LOG_IGNORE_FAILURE_s, "participant");
                return 1;
            }
        }
        if (!DISCSimpleParticipantDiscoveryBasePlugin_removeDestinations(base, locators.locator, locators.count,
                                                                         worker)) {
            DDSLog_exception(SUBMODULE, m, ZUV_LOG_ANY_FAILURE_s, peer);
            return 1;
        }
    }
    return 0;
}

void DDS_DomainParticipantDiscovery_get_qosI(const DDS_DomainParticipantDiscovery *self,
                                             DDS_DomainParticipantQos *qos) {
    DDS_DiscoveryConfigQosPolicy_copy(&qos->discovery_config, &self->discovery_config);
}

// Changes nothing; it only rejects a QoS that differs from the current one in a policy that is
// fixed once the participant exists. The first difference found decides which policy is logged.
DDS_ReturnCode_t DDS_DomainParticipantDiscovery_set_qosI(const DDS_DomainParticipantDiscovery *,
                                                         const DDS_DomainParticipantQos *qos,
                                                         const DDS_DiscoveryQosPolicy *current) {
    if (!DDS_StringSeq_equals(&qos->discovery.multicast_receive_addresses, &current->multicast_receive_addresses)) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_IMMUTABLE_POLICY_s, "discovery.multicast_receive_addresses");
        return DDS_RETCODE_IMMUTABLE_POLICY;
    }
    // Both sides are reduced to true or false before comparing, so 1 and another non-zero value
    // count as equal.
    if ((qos->discovery.enable_endpoint_discovery != 0) != (current->enable_endpoint_discovery != 0)) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_IMMUTABLE_POLICY_s, "discovery.enable_endpoint_discovery");
        return DDS_RETCODE_IMMUTABLE_POLICY;
    }
    return DDS_RETCODE_OK;
}

// Stops the plug-ins without freeing them; finalizeI does that afterwards. The order is
// participant discovery, endpoint discovery, then the manager they were both created with. A
// failure is remembered and the remaining steps still run. The flag is set before the work, so a
// second call does nothing and returns 0, even if the first one failed.
int DDS_DomainParticipantDiscovery_shutdownI(DDS_DomainParticipantDiscovery *self, REDAWorker *worker) {
    const char *m = __func__;
    if (self->shut_down) {
        return 0;
    }
    self->shut_down = 1;
    int result = 0;
    DISCSimpleParticipantDiscoveryBasePlugin *base = DDS_DomainParticipantDiscovery_get_base_spdp_plugin(self);
    if (base != nullptr && !DISCSimpleParticipantDiscoveryBasePlugin_shutdown(base, worker)) {
        DDSLog_exceptionTemplate(SUBMODULE, m, ZUV_LOG_FAILED_TO_DELETE_TEMPLATE, "%s", "SPDP base plugin\n");
        result = 1;
    }
    if (endpointDiscovery(self) && self->sedp != nullptr &&
        !DISCSimpleEndpointDiscoveryPlugin_shutdown(self->sedp, worker)) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_DESTRUCTION_FAILURE_s, "simple endpoint discovery plugin");
        result = 1;
    }
    if (self->manager != nullptr && !DISCPluginManager_shutdown(self->manager, worker)) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_DESTRUCTION_FAILURE_s, "plugin manager");
        result = 1;
    }
    return result;
}

// Frees the plug-ins, with the manager last because the others were created with it. Expects
// shutdownI to have run, as the failure path of initialize does. Null pointers are skipped, so a
// partly built object is accepted, and each pointer is cleared after its delete so it cannot be
// deleted twice.
void DDS_DomainParticipantDiscovery_finalizeI(DDS_DomainParticipantDiscovery *self, REDAWorker *worker) {
    if (self == nullptr) {
        return;
    }
    if (self->spdp != nullptr) {
        (void)DISCSimpleParticipantDiscoveryPlugin_delete(self->spdp, worker);
        self->spdp = nullptr;
    }
    if (self->sedp != nullptr) {
        (void)DISCSimpleEndpointDiscoveryPlugin_delete(self->sedp, worker);
        self->sedp = nullptr;
    }
    if (self->spdp2 != nullptr) {
        (void)DISCSimpleParticipantDiscoveryPlugin2_delete(self->spdp2, worker);
        self->spdp2 = nullptr;
    }
    if (self->manager != nullptr) {
        if (!DISCPluginManager_delete(self->manager, worker)) {
            DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_DESTRUCTION_FAILURE_s, "plug-in manager");
        }
        self->manager = nullptr;
    }
    DDS_DiscoveryConfigQosPolicy_finalize(&self->discovery_config);
}

// Takes no participant: it releases what the plug-in types hold beyond single instances. The flags
// tell which types were used, so call it only when no participant still needs them.
void DDS_DomainParticipantDiscovery_finalizePluginsI(DDS_Boolean spdpUsed, DDS_Boolean sedpUsed) {
    if (spdpUsed) {
        (void)DISCSimpleParticipantDiscoveryPlugin_finalizePlugins();
    }
    if (sedpUsed) {
        (void)DISCSimpleEndpointDiscoveryPlugin_finalizePlugins();
    }
}

DDS_Long DDS_DomainParticipantDiscovery_geParticipantAnnouncementChannelDestinationsCountI(
    DDS_DomainParticipantDiscovery *self, void *argument, REDAWorker *worker) {
    return DISCSimpleParticipantDiscoveryBasePlugin_getParticipantAnnouncementChannelDestinationsCount(
        DDS_DomainParticipantDiscovery_get_base_spdp_plugin(self), argument, worker);
}

// Looks up the topic name of the reader among the built-in topics. For a match, the manager gets
// the topic kind, the transform function for that kind and the underlying presentation reader. A
// reader without a topic description, or on a topic that is not built in, returns 0 with nothing
// registered.
int DDS_DomainParticipantDiscovery_register_builtin_readerI(DDS_DomainParticipantDiscovery *self, void *reader,
                                                            REDAWorker *worker) {
    auto *dataReader = static_cast<DDS_DataReader *>(reader);
    const DDS_TopicDescription *description = DDS_DataReader_get_topicdescription(dataReader);
    DDS_Long kind = 0;
    if (description == nullptr ||
        !DDS_Builtin_get_topic_kindI(&kind,
                                     DDS_TopicDescription_get_name(const_cast<DDS_TopicDescription *>(description)))) {
        return 0;
    }
    return DISCPluginManager_registerBuiltinTopic(self->manager, kind, DDS_Builtin_get_transform_functionI(kind),
                                                  DDS_DataReader_get_presentation_readerI(dataReader), worker);
}

// Picks the publication or the subscription reader of SEDP. If the plug-in has such a reader, the
// reader is asked directly; if not, the plug-in supplies its own figures. The caller's status is
// written only on success, since the values are gathered in a local structure first.
DDS_Boolean DDS_DomainParticipantDiscovery_get_builtin_reader_cache_statusI(DDS_DomainParticipantDiscovery *self,
                                                                            DDS_DataReaderCacheStatus *status,
                                                                            DDS_Boolean publication,
                                                                            REDAWorker *worker) {
    const char *m = __func__;
    PRESPsReader *reader = publication ? DISCSimpleEndpointDiscoveryPlugin_getPublicationReader(self->sedp)
                                       : DISCSimpleEndpointDiscoveryPlugin_getSubscriptionReader(self->sedp);
    PRESDataReaderCacheStatus core{};
    if (reader != nullptr) {
        if (!PRESPsReader_getDataReaderCacheStatus(reader, &core, worker)) {
            DDSLog_exception(SUBMODULE, m, ZUV_LOG_ANY_FAILURE_s, "getDataReaderCacheStatus");
            return DDS_BOOLEAN_FALSE;
        }
    } else if (self->sedp == nullptr || !DISCSimpleEndpointDiscoveryPlugin_getBuiltinReaderCacheStatus(
                                            self->sedp, publication ? 1 : 0, &core, worker)) {
        // No endpoint discovery: no reader to ask.
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_GET_FAILURE_s, "built-in reader");
        return DDS_BOOLEAN_FALSE;
    }
    DDS_DataReaderCacheStatus_from_presentation_status(status, &core);
    return DDS_BOOLEAN_TRUE;
}

// Maps the object id to a built-in reader, then takes the status from one of two sources: the
// reader, or the plug-in's own counts when there is no reader. The clear flag goes to whichever
// source is used, so with it set a query also resets the change counters. The caller's status is
// untouched on failure.
DDS_Boolean DDS_DomainParticipantDiscovery_get_builtin_reader_protocol_statusI(DDS_DomainParticipantDiscovery *self,
                                                                               DDS_DataReaderProtocolStatus *status,
                                                                               DDS_Boolean clearChange,
                                                                               DDS_UnsignedLong oid,
                                                                               REDAWorker *worker) {
    const char *m = __func__;
    const int clear = clearChange ? 1 : 0;
    PRESDataReaderProtocolStatus core{};
    // Without the reader itself, what the discovery plug-in counts for it
    // (false: no plug-in to count).
    bool counted = false;
    PRESPsReader *reader = nullptr;
    switch (oid) {
        // All three participant ids lead to the one announcement reader of the base plug-in, so
        // they report the same figures.
        case DDS_DISCOVERY_PARTICIPANT_READER_OID:
        case DDS_DISCOVERY_PARTICIPANT_SECURE_READER_OID:
        case DDS_DISCOVERY_PARTICIPANT_BUILTIN_READER_OID: {
            DISCSimpleParticipantDiscoveryBasePlugin *base = DDS_DomainParticipantDiscovery_get_base_spdp_plugin(self);
            reader = DISCSimpleParticipantDiscoveryBasePlugin_getAnnouncementReader(base);
            // The plug-in is asked only when it has no reader to offer. If it is missing or cannot
            // answer, counted stays false, reader is null, and the check after the switch reports
            // the error.
            counted = reader == nullptr && base != nullptr &&
                      DISCSimpleParticipantDiscoveryBasePlugin_getAnnouncementReaderProtocolStatus(base, &core, clear,
                                                                                                   worker);
            break;
        }
        case DDS_DISCOVERY_PUBLICATION_READER_OID:
        case DDS_DISCOVERY_SUBSCRIPTION_READER_OID: {
            const int publication = oid == DDS_DISCOVERY_PUBLICATION_READER_OID ? 1 : 0;
            reader = publication ? DISCSimpleEndpointDiscoveryPlugin_getPublicationReader(self->sedp)
                                 : DISCSimpleEndpointDiscoveryPlugin_getSubscriptionReader(self->sedp);
            counted = reader == nullptr && self->sedp != nullptr &&
                      DISCSimpleEndpointDiscoveryPlugin_getBuiltinReaderProtocolStatus(self->sedp, publication, &core,
                                                                                       clear, worker);
            break;
        }
        case DDS_DISCOVERY_CONFIG_READER_OID:
            // Only SPDP2 has a config reader and there are no plug-in counts to fall back on, so
            // without the plug-in the query ends here.
            if (self->spdp2 == nullptr) {
                DDSLog_exceptionTemplate(SUBMODULE, m, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
                                         "SPDP2 must be enabled to get config reader");
                return DDS_BOOLEAN_FALSE;
            }
            reader = DISCSimpleParticipantDiscoveryPlugin2_getConfigReader(self->spdp2);
            break;
        default:
            DDSLog_exceptionTemplate(SUBMODULE, m, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                                     "invalid reader (OID: 0x%08X)", oid);
            return DDS_BOOLEAN_FALSE;
    }
    // Skipped when the plug-in has already filled core; asking again would overwrite its figures.
    if (!counted) {
        if (reader == nullptr) {
            DDSLog_exceptionTemplate(SUBMODULE, m, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "built-in reader: (OID: 0x%08X)",
                                     oid);
            return DDS_BOOLEAN_FALSE;
        }
        if (!PRESPsReader_getDataReaderProtocolStatus(reader, &core, clear, worker)) {
            DDSLog_exceptionTemplate(SUBMODULE, m, ZUV_LOG_FAILED_TO_GET_TEMPLATE,
                                     "built-in reader (OID: 0x%08X) protocol status", oid);
            return DDS_BOOLEAN_FALSE;
        }
    }
    DDS_DataReaderProtocolStatus_from_presentation_status(status, &core);
    return DDS_BOOLEAN_TRUE;
}

int DDS_DomainParticipantDiscovery_resume_endpoint_discovery(DDS_DomainParticipantDiscovery *self,
                                                             const void *remoteParticipant, REDAWorker *worker) {
    // Endpoint discovery is never paused in the process: resuming finds it
    // running, unless it is not there at all.
    (void)remoteParticipant;
    // The plug-in reports success as non-zero and this function as 0, hence the swapped values.
    return self->sedp != nullptr && DISCSimpleEndpointDiscoveryPlugin_enable(self->sedp, worker) ? 0 : 1;
}

// The period must not be null. A finite one turns on dns_tracking, so later add_peer calls keep
// peers whose names do not resolve yet. The new period then goes to the base plug-in, which does
// the polling.
int DDS_DomainParticipantDiscovery_setDnsTrackerPeriod(DDS_DomainParticipantDiscovery *self,
                                                       const DDS_Duration_t *period, REDAWorker *worker) {
    if (finite(*period)) {
        self->dns_tracking = 1;
    }
    ZUVNtpTime ntp{};
    DDS_Duration_to_ntp_time(period, &ntp);
    if (!DISCSimpleParticipantDiscoveryBasePlugin_setDnsTrackerPeriod(
            DDS_DomainParticipantDiscovery_get_base_spdp_plugin(self), &ntp, worker)) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_UNEXPECTED_EXCEPTION);
        return 1;
    }
    return 0;
}

// Reads the period from the base plug-in and not from a stored copy, so it reflects what
// setDnsTrackerPeriod last put there. The output is written only on success.
int DDS_DomainParticipantDiscovery_getDnsTrackerPeriod(DDS_DomainParticipantDiscovery *self, DDS_Duration_t *period,
                                                       REDAWorker *worker) {
    ZUVNtpTime ntp{};
    if (!DISCSimpleParticipantDiscoveryBasePlugin_getDnsTrackerPeriod(
            DDS_DomainParticipantDiscovery_get_base_spdp_plugin(self), &ntp, worker)) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_GET_FAILURE_s, "DNS Tracker period");
        return 1;
    }
    DDS_Duration_from_ntp_time(period, &ntp);
    return 0;
}

// Routes the listener by object id: the first group goes to the announcement reader of the base
// plug-in, the second to the config reader of SPDP2. For other ids nothing is set and the result
// is 0. The id groups must stay the same as in getBuiltinDiscReaderListener, or a listener could
// be set and not found again.
int DDS_DomainParticipantDiscovery_setBuiltinDiscReaderListener(DDS_DomainParticipantDiscovery *self,
                                                                const void *listener, DDS_UnsignedLong oid,
                                                                REDAWorker *worker) {
    switch (oid) {
        case 0x00010087u:
        case 0x000100c7u:
        case 0xff0101c7u:
            return DISCSimpleParticipantDiscoveryBasePlugin_setAnnouncementReaderListener(
                DDS_DomainParticipantDiscovery_get_base_spdp_plugin(self), listener, worker);
        case 0x00010187u:
        case 0xff010187u:
            return DISCSimpleParticipantDiscoveryPlugin2_setConfigReaderListener(self->spdp2, listener, worker);
        default: return 0;
    }
}

// The reading counterpart, with the same id groups. Null is returned for an id outside both
// groups.
const void *DDS_DomainParticipantDiscovery_getBuiltinDiscReaderListener(const DDS_DomainParticipantDiscovery *self,
                                                                        DDS_UnsignedLong oid) {
    switch (oid) {
        case 0x00010087u:
        case 0x000100c7u:
        case 0xff0101c7u:
            return DISCSimpleParticipantDiscoveryBasePlugin_getAnnouncementReaderListener(
                DDS_DomainParticipantDiscovery_get_base_spdp_plugin(self));
        case 0x00010187u:
        case 0xff010187u: return DISCSimpleParticipantDiscoveryPlugin2_getConfigReaderListener(self->spdp2);
        default: return nullptr;
    }
}

}  // extern "C"
