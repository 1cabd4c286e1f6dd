// The participant index and the entry ports of its locators: the choice of
// the index, the reservation and release of the ports, and the update of
// the locators after a network change.
#include <cstring>
#include <string>

#include "domain/domain_participant_presentation.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/ntp_time.h"
#include "runtime/log_private.h"

// Picks a participant index by reserving the entry ports its locators lead to, and keeps the ports
// and locators in the DDS_DomainParticipantPresentation. Multicast ports do not depend on the
// index and are reserved first; unicast ports are then tried index by index until one fits. The
// release functions give the ports back in a metatraffic and a user group, and a polling wait
// tells when none is active. After a network change, the update recomputes the locators for the
// same index, reserves new ports before it releases the old ones, and hands the result to the
// core.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// With the pause of an eighth of a second used in the wait, 300 checks come to about 37.5 seconds.
constexpr int kReleaseChecks = 300;
// The highest UDP or TCP port number.
constexpr DDS_Long kPortLimit = 65535;

void defaultSleep(const ZUVNtpTime *duration) { ZUVOsapiThread_sleep(duration); }

// One function for the whole process, shared by all presentations, not a setting of a single
// participant.
DDS_DomainParticipantPresentation_SleepFunction gSleep = defaultSleep;

// Either mark is enough: a null reference or an index of -1 means that there is nothing to
// release.
bool nil(const ZUVNetioEntryPort &p) { return p.reference == nullptr || p.index == -1; }

// The port is nil afterwards, whatever the facade returned, so releasing it again does nothing.
void releaseOne(DDS_DomainParticipantPresentation *self, ZUVNetioEntryPort *port, REDAWorker *worker) {
    if (!nil(*port)) {
        (void)COMMENDFacade_releaseEntryPort(PRESParticipant_getFacade(self->core), port, worker);
    }
    *port = ZUVNetioEntryPort ZUV_NETIO_ENTRY_PORT_NIL;
}

// Touches only the first count ports, so count must match the ports actually held. It ends at 0,
// which makes a repeated call harmless.
void releaseSet(DDS_DomainParticipantPresentation *self, DDS_DomainParticipantEntryPortSet *set, REDAWorker *worker) {
    for (DDS_Long i = 0; i < set->count; ++i) {
        releaseOne(self, &set->port[i], worker);
    }
    set->count = 0;
}

// Overwrites the port with nil before the reservation, so a port still held there must be released
// by the caller first.
bool reserveOne(DDS_DomainParticipantPresentation *self, const char *aliases, const PRESLocator &locator,
                ZUVNetioEntryPort *port, REDAWorker *worker) {
    *port = ZUVNetioEntryPort ZUV_NETIO_ENTRY_PORT_NIL;
    const PRESEntryPortDescriptor descriptor{aliases, locator};
    return COMMENDFacade_reserveEntryPort(PRESParticipant_getFacade(self->core), port, &descriptor, worker) != 0;
}

// The locator of the smallest transport kind (the first on ties).
const PRESLocator &smallestKind(const PRESLocatorQosPolicy &list) {
    // Needs at least one locator, since element 0 is returned even for an empty list; the caller
    // tests the count. For kinds 2, 1, 1 the strict comparison selects index 1.
    int32_t best = 0;
    for (int32_t i = 1; i < list.count; ++i) {
        if (list.locator[i].kind < list.locator[best].kind) {
            best = i;
        }
    }
    return list.locator[best];
}

// Changes a copy and leaves the input alone, because callers keep using the metatraffic list
// beside the derived one.
PRESLocatorQosPolicy withPort(const PRESLocatorQosPolicy &list, uint32_t port) {
    PRESLocatorQosPolicy out = list;
    for (int32_t i = 0; i < out.count; ++i) {
        out.locator[i].port = port;
    }
    return out;
}

bool sameList(const PRESLocatorQosPolicy &a, const PRESLocatorQosPolicy &b) {
    return PRESLocatorQosPolicy_compare(&a, &b) == 0;
}

}  // namespace

extern "C" {

// Passing null brings back the default sleep.
void DDS_DomainParticipantPresentation_set_sleep_functionI(DDS_DomainParticipantPresentation_SleepFunction sleep) {
    gSleep = sleep != nullptr ? sleep : defaultSleep;
}

// Returns the highest index whose unicast ports stay within the domain's range; a negative result
// means there is none. With port base 7400, domain gain 250, participant gain 2 and unicast
// offsets 10 and 11, it computes 250 / 2 = 125 and then 125 - 1 - 11 / 2 = 119. Index 119 uses
// ports up to 7400 + 238 + 11 = 7649, just below the next domain's base of 7650. The divisions
// need a participant gain above zero, which the reservation checks before it calls this.
DDS_Long DDS_DomainParticipantPresentation_get_max_participant_indexI(const DDS_RtpsWellKnownPorts_t *ports) {
    const char *m = __func__;
    if (ports->port_base >= kPortLimit) {
        DDSLog_exceptionTemplate(SUBMODULE, m, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                                 "rtps_well_known_ports.port_base (%d) must be less than %u.", ports->port_base,
                                 static_cast<unsigned>(kPortLimit));
        return -1;
    }
    DDS_Long n = 0;
    if (ports->domain_id_gain > ports->participant_id_gain) {
        n = ports->domain_id_gain / ports->participant_id_gain;
    } else {
        // When the participant gain is not the smaller one, the space up to the port limit counts
        // instead of the distance between domains. With base 7400, participant gain 250 and domain
        // gain 2, that is 58135 / 250 = 232.
        n = (kPortLimit - ports->port_base) / ports->participant_id_gain;
        // Happens when a single gain step exceeds the remaining space: with base 65000 and gain
        // 1000, 535 / 1000 is 0.
        if (n <= 0) {
            DDSLog_exceptionTemplate(SUBMODULE, m, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                                     "rtps_well_known_ports.participant_id_gain (%d) must be less than (%u - "
                                     "rtps_well_known_ports.port_base (%d)).",
                                     ports->participant_id_gain, static_cast<unsigned>(kPortLimit), ports->port_base);
            return -1;
        }
    }
    const DDS_Long offset = ports->builtin_unicast_port_offset > ports->user_unicast_port_offset
                                ? ports->builtin_unicast_port_offset
                                : ports->user_unicast_port_offset;
    DDS_Long result = n - 1;
    // An offset larger than the gain pushes the last indexes out of the range, so they are taken
    // off. The result may drop below zero here without a message, and the caller treats that as no
    // index available.
    if (offset > ports->participant_id_gain) {
        result -= offset / ports->participant_id_gain;
    }
    return result;
}

// Reserves all the ports or none. The set is overwritten without a release, so it must not hold
// ports on entry. An empty locator list succeeds with an empty set.
DDS_Boolean DDS_DomainParticipantPresentation_reserve_entryport_setI(DDS_DomainParticipantPresentation *self,
                                                                     const char *aliases,
                                                                     const PRESLocatorQosPolicy *locators,
                                                                     DDS_DomainParticipantEntryPortSet *set,
                                                                     REDAWorker *worker) {
    set->count = 0;
    for (int32_t i = 0; i < locators->count && i < DDS_PRESENTATION_LOCATOR_MAX; ++i) {
        if (!reserveOne(self, aliases, locators->locator[i], &set->port[i], worker)) {
            releaseSet(self, set, worker);
            return DDS_BOOLEAN_FALSE;
        }
        // Raised after each success, so that a failure at locator 2 makes releaseSet give back
        // exactly ports 0 and 1.
        set->count = i + 1;
    }
    return DDS_BOOLEAN_TRUE;
}

// Returns 0 on success, DDS_RETCODE_NO_DATA if the index has no unicast locators at all, and 1 for
// other failures. A negative *participantIndex asks for the first free index, and the variable is
// written only when one is found. After a nonzero result the multicast ports may still be held in
// self; the release functions give them back.
int DDS_DomainParticipantPresentation_reserve_participant_index_entryports(DDS_DomainParticipantPresentation *self,
                                                                           DDS_Long *participantIndex,
                                                                           REDAWorker *worker) {
    const char *m = __func__;
    const DDS_RtpsWellKnownPorts_t &ports = self->well_known_ports;
    const DDS_RtpsReservedPortKindMask mask = self->reserved_port_mask;
    // Cleared on each call, so a value other than -1 afterwards means that this call ran through
    // its whole automatic range.
    self->exhausted_index_range_end = -1;
    if (ports.participant_id_gain <= 0 || ports.domain_id_gain <= 0) {
        DDSLog_exceptionTemplate(SUBMODULE, m, ZUV_LOG_INCONSISTENT_QOS_TEMPLATE, "%s",
                                 "Gains of wire_protocol.rtps_well_known_ports should be higher than 0");
        return 1;
    }
    char metaMulticastAliases[DDS_TRANSPORT_ALIAS_LIST_SIZE] = "";
    PRESLocatorQosPolicy metaMulticast{};
    if (DDS_DiscoveryQosPolicy_to_multicast_locators(&self->discovery, metaMulticast.locator, &metaMulticast.count,
                                                     metaMulticastAliases, &ports, DDS_PRESENTATION_LOCATOR_MAX,
                                                     self->domain_id, self->netio_configurator) != DDS_RETCODE_OK) {
        DDSLog_warn(SUBMODULE, m, DDS_LOG_MULTICAST_TRANSPORT_LOCATORS);
        return 1;
    }
    DDS_Long userMulticastPort = 0;
    DDS_RtpsWellKnownPorts_get_user_multicast_port(&ports, self->domain_id, &userMulticastPort);
    // The default multicast locators are the metatraffic ones with the port exchanged. With the
    // RTPS default ports in domain 0, 7400 becomes 7401.
    const PRESLocatorQosPolicy defaultMulticast = withPort(metaMulticast, static_cast<uint32_t>(userMulticastPort));
    // Only the first multicast locator is reserved, and only if the mask asks for it.
    if ((mask & DDS_RTPS_RESERVED_PORT_BUILTIN_MULTICAST) != 0 && metaMulticast.count > 0 &&
        !reserveOne(self, metaMulticastAliases, metaMulticast.locator[0], &self->metatraffic_multicast_entry_port,
                    worker)) {
        return 1;
    }
    if ((mask & DDS_RTPS_RESERVED_PORT_USER_MULTICAST) != 0 && defaultMulticast.count > 0 &&
        !reserveOne(self, metaMulticastAliases, defaultMulticast.locator[0], &self->default_multicast_entry_port,
                    worker)) {
        // Undoes the previous reservation; if the mask did not ask for that one and the port is
        // nil, this does nothing.
        releaseOne(self, &self->metatraffic_multicast_entry_port, worker);
        return 1;
    }
    // Stored only after both reservations have passed, so a failure above leaves the previous
    // lists in place.
    self->metatraffic_multicast_locators = metaMulticast;
    self->default_multicast_locators = defaultMulticast;

    DDS_Long first = *participantIndex;
    DDS_Long last = *participantIndex;
    bool reserveUnicast = (mask & (DDS_RTPS_RESERVED_PORT_BUILTIN_UNICAST | DDS_RTPS_RESERVED_PORT_USER_UNICAST)) != 0;
    // A given index is a range of one, while a negative one searches from 0 up to the computed
    // maximum, 0 to 119 with the RTPS default ports.
    if (*participantIndex < 0) {
        first = 0;
        last = DDS_DomainParticipantPresentation_get_max_participant_indexI(&ports);
        if (last < 0) {
            DDSLog_exceptionTemplate(SUBMODULE, m, ZUV_LOG_FAILED_TO_ENABLE_TEMPLATE, "%s",
                                     "No index available for participant");
            return 1;
        }
        // In a search, a successful reservation is the evidence that an index is free, so one is
        // attempted even if the mask names no unicast port.
        reserveUnicast = true;
    }
    const DDS_Long limit = self->max_announced_locator_list_size;
    for (DDS_Long i = first; i <= last; ++i) {
        // Ends the search instead of trying the next index, since with positive gains a larger
        // index only leads to larger port numbers.
        if (!DDS_RtpsWellKnownPorts_isUnicastValid(&ports, self->domain_id, i)) {
            DDSLog_exceptionTemplate(SUBMODULE, m, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s",
                                     "wire_protocol.rtps_well_known_ports");
            return 1;
        }
        char metaAliases[DDS_TRANSPORT_ALIAS_LIST_SIZE] = "";
        PRESLocatorQosPolicy metaUnicast{};
        if (DDS_DiscoveryQosPolicy_to_unicast_locators(&self->discovery.enabled_transports, metaUnicast.locator,
                                                       &metaUnicast.count, metaAliases, &ports, limit, self->domain_id,
                                                       i, self->netio_configurator) != DDS_RETCODE_OK) {
            DDSLog_warn(SUBMODULE, m, DDS_LOG_UNICAST_TRANSPORT_LOCATORS);
            return 1;
        }
        if (reserveUnicast && metaUnicast.count > 0) {
            // There are three cases. With the builtin bit set, the whole metatraffic set is
            // reserved. With neither unicast bit set, a single port serves as a probe. With only
            // the user bit set, nothing is reserved here and the user ports below decide.
            if ((mask & DDS_RTPS_RESERVED_PORT_BUILTIN_UNICAST) != 0) {
                if (!DDS_DomainParticipantPresentation_reserve_entryport_setI(
                        self, metaAliases, &metaUnicast, &self->metatraffic_unicast_entry_ports, worker)) {
                    DDSLog_warnTemplate(SUBMODULE, m, ZUV_LOG_EMPTY_TEMPLATE, "%s", "Trying next port...");
                    // For a given index the range ends here, so the loop falls through to the
                    // final error.
                    continue;
                }
            } else if ((mask & DDS_RTPS_RESERVED_PORT_USER_UNICAST) == 0) {
                // Probe the index through one port.
                self->metatraffic_unicast_entry_ports.count = 0;
                // The count is 0 before the probe and 1 only after it succeeds, so the ordinary
                // release functions give the probe port back like any other.
                if (!reserveOne(self, metaAliases, smallestKind(metaUnicast),
                                &self->metatraffic_unicast_entry_ports.port[0], worker)) {
                    continue;
                }
                self->metatraffic_unicast_entry_ports.count = 1;
            }
        }
        const char *userAliases = "";
        PRESLocatorQosPolicy userUnicast{};
        if (DDS_TransportUnicastQosPolicy_to_default_locators(
                &self->default_unicast, userUnicast.locator, &userUnicast.count, limit, self->domain_id, i, &ports, "",
                self->netio_configurator, DDS_BOOLEAN_FALSE) != DDS_RETCODE_OK) {
            DDSLog_warn(SUBMODULE, m, DDS_LOG_UNICAST_TRANSPORT_LOCATORS);
            return 1;
        }
        // Both groups must fit the same index, so the user ports are tried only after the
        // metatraffic step has passed.
        if (reserveUnicast && (mask & DDS_RTPS_RESERVED_PORT_USER_UNICAST) != 0 && userUnicast.count > 0 &&
            !DDS_DomainParticipantPresentation_reserve_entryport_setI(self, userAliases, &userUnicast,
                                                                      &self->default_unicast_entry_ports, worker)) {
            // Without this, the metatraffic ports of the rejected index would stay reserved, and
            // the next pass would overwrite the only record of them.
            releaseSet(self, &self->metatraffic_unicast_entry_ports, worker);
            DDSLog_warnTemplate(SUBMODULE, m, ZUV_LOG_EMPTY_TEMPLATE, "%s", "Trying next port...");
            continue;
        }
        // With both lists empty, no unicast port was reserved in this pass, so there is nothing to
        // undo.
        if (metaUnicast.count == 0 && userUnicast.count == 0) {
            return DDS_RETCODE_NO_DATA;
        }
        // Only an automatically chosen index differs from the input, so a given one is neither
        // rewritten nor announced.
        if (i != *participantIndex) {
            *participantIndex = i;
            DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, m, ZUV_LOG_ENABLE_TEMPLATE,
                                      "Reserved participant index %d on domain %d", i, self->domain_id);
        }
        // Lists are stored only for the index that was accepted, which keeps them in step with the
        // reserved ports.
        self->metatraffic_unicast_locators = metaUnicast;
        self->default_unicast_locators = userUnicast;
        self->entry_ports_reserved = 1;
        return 0;
    }
    // The variable still holds the caller's negative value, as it is written only on success; a
    // given index that failed therefore records no range.
    if (*participantIndex < 0) self->exhausted_index_range_end = last;
    DDSLog_exceptionTemplate(SUBMODULE, m, ZUV_LOG_FAILED_TO_ENABLE_TEMPLATE, "%s",
                             "No index available for participant");
    return 1;
}

void DDS_DomainParticipantPresentation_release_participant_index_meta_entryports(
    DDS_DomainParticipantPresentation *self, REDAWorker *worker) {
    releaseSet(self, &self->metatraffic_unicast_entry_ports, worker);
    releaseOne(self, &self->metatraffic_multicast_entry_port, worker);
}

void DDS_DomainParticipantPresentation_release_participant_index_user_entryports(
    DDS_DomainParticipantPresentation *self, REDAWorker *worker) {
    releaseSet(self, &self->default_unicast_entry_ports, worker);
    releaseOne(self, &self->default_multicast_entry_port, worker);
}

// A second call finds empty sets and nil ports, and so releases nothing more.
void DDS_DomainParticipantPresentation_release_participant_index_entryports(DDS_DomainParticipantPresentation *self,
                                                                            REDAWorker *worker) {
    DDS_DomainParticipantPresentation_release_participant_index_meta_entryports(self, worker);
    DDS_DomainParticipantPresentation_release_participant_index_user_entryports(self, worker);
}

// Checks once before the first sleep, so ports that are already gone cost no delay. After that it
// sleeps and checks up to kReleaseChecks times.
DDS_ReturnCode_t DDS_DomainParticipantPresentation_wait_for_released_entryports(DDS_DomainParticipantPresentation *self,
                                                                                void *argument, REDAWorker *worker) {
    // The second field counts in units of 2 to the power of -32 seconds: 0x20000000 is 2 to the
    // power of 29, which gives 1/8 second.
    const ZUVNtpTime eighth{0, 0x20000000u};
    int active = 1;
    COMMENDFacade *facade = PRESParticipant_getFacade(self->core);
    bool ok = COMMENDFacade_checkActiveEntryPorts(facade, &active, argument, worker) != 0;
    for (int i = 0; ok && active && i < kReleaseChecks; ++i) {
        gSleep(&eighth);
        ok = COMMENDFacade_checkActiveEntryPorts(facade, &active, argument, worker) != 0;
    }
    if (!ok) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_ANY_FAILURE_s, "check active entry ports");
    }
    // A failed check stops the loop, but the result still follows active. As active starts at 1, a
    // check that fails without changing it is reported as DDS_RETCODE_TIMEOUT.
    return active ? DDS_RETCODE_TIMEOUT : DDS_RETCODE_OK;
}

void DDS_DomainParticipantPresentation_log_locator_change(const PRESLocatorQosPolicy *oldList,
                                                          const PRESLocatorQosPolicy *newList, const char *label,
                                                          REDAWorker *) {
    // Building the texts is skipped only when both tests say that nothing would be logged.
    if (!DDSLog_isEnabled(DDS_LOG_LEVEL_LOCAL, SUBMODULE) && !DDSLog_categoryHasLevel(DDS_LOG_LEVEL_LOCAL)) {
        return;
    }
    std::string texts[2];
    const PRESLocatorQosPolicy *lists[2] = {oldList, newList};
    for (int l = 0; l < 2; ++l) {
        for (int32_t i = 0; i < lists[l]->count; ++i) {
            char address[72];
            if (!QOLV_Transport_Address_to_string(lists[l]->locator[i].address, address, sizeof address)) {
                return;
            }
            // Entries are joined as address:port with commas, so two locators a and b on port 7410
            // become a:7410,b:7410. An empty list gives an empty pair of braces in the message.
            texts[l] += (i > 0 ? "," : "") + std::string(address) + ":" + std::to_string(lists[l]->locator[i].port);
        }
        // A text of 1024 characters or more drops the whole message, not just the excess. An
        // address that cannot be converted does the same above.
        if (texts[l].size() >= 1024) {
            return;
        }
    }
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, "DDS_DomainParticipantPresentation_log_locator_change",
                              ZUV_LOG_UPDATE_TEMPLATE, "%s locators have changed from {%s} to {%s}.\n", label,
                              texts[0].c_str(), texts[1].c_str());
}

// Works through default unicast, metatraffic unicast and multicast in turn; a failure to compute
// locators skips the remaining groups. A failed port reservation is only logged: self keeps its
// old ports and locators for that group, and rc does not change.
DDS_ReturnCode_t DDS_DomainParticipantPresentation_update_participant_locatorsI(DDS_DomainParticipantPresentation *self,
                                                                                DDS_DomainParticipant *participant,
                                                                                DDS_Long participantIndex,
                                                                                REDAWorker *worker) {
    const char *m = __func__;
    DDS_DomainParticipantQos qos;
    DDS_DomainParticipantQos_initialize(&qos);
    PRESParticipantProperty *property = nullptr;
    // From here on there is no early return, so the property and the QoS are cleaned up once, at
    // the end.
    if (!ZUVOsapiHeap_allocateStructure(&property, PRESParticipantProperty)) {
        DDS_DomainParticipantQos_finalize(&qos);
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_CREATION_FAILURE_s, "participant property");
        return DDS_RETCODE_ERROR;
    }
    PRESParticipantProperty_getDefault(property);
    DDS_ReturnCode_t rc = DDS_DomainParticipantQos_setup_presentation_qosI(
        &qos, property, DDS_DomainParticipant_get_participant_user_data_max_lengthI(participant),
        DDS_DomainParticipant_get_participant_property_list_max_lengthI(participant),
        DDS_DomainParticipant_get_participant_property_string_max_lengthI(participant));
    int reason = ZUV_RESULT_OK;
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_GET_FAILURE_s, "DDS_DomainParticipantQos");
    } else if (!PRESParticipant_getProperty(self->core, &reason, property, worker)) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_GET_FAILURE_s, "PRESParticipant QoS");
        rc = DDS_RETCODE_ERROR;
    }
    const DDS_RtpsWellKnownPorts_t &ports = self->well_known_ports;
    PRESParticipantPresentationProperty &p = property->presentation;
    if (rc == DDS_RETCODE_OK) {
        // Default unicast.
        const char *aliases = "";
        PRESLocatorQosPolicy fresh{};
        rc = DDS_TransportUnicastQosPolicy_to_default_locators(
            &self->default_unicast, fresh.locator, &fresh.count, DDS_PRESENTATION_LOCATOR_MAX, self->domain_id,
            participantIndex, &ports, "", self->netio_configurator, DDS_BOOLEAN_FALSE);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, m, DDS_LOG_SET_FAILURE_s, "default unicast locators");
        } else {
            // The property receives the new list whether or not it differs; the comparison only
            // decides about the log message.
            p.defaultUnicastLocators = fresh;
            if (!sameList(fresh, self->default_unicast_locators)) {
                DDS_DomainParticipantPresentation_log_locator_change(&self->default_unicast_locators, &fresh,
                                                                     "Default unicast", worker);
            }
            DDS_DomainParticipantEntryPortSet set{};
            // Reserving into a local set first means that a failure leaves the old ports
            // untouched. On success the old ones are released before the set is copied into self,
            // which then owns the new ports.
            if (DDS_DomainParticipantPresentation_reserve_entryport_setI(self, aliases, &fresh, &set, worker)) {
                releaseSet(self, &self->default_unicast_entry_ports, worker);
                self->default_unicast_locators = fresh;
                self->default_unicast_entry_ports = set;
            } else {
                DDSLog_exception(SUBMODULE, m, DDS_LOG_SET_FAILURE_s, "default unicast entryports");
            }
        }
    }
    if (rc == DDS_RETCODE_OK) {
        // Metatraffic unicast.
        char aliases[DDS_TRANSPORT_ALIAS_LIST_SIZE] = "";
        PRESLocatorQosPolicy fresh{};
        rc = DDS_DiscoveryQosPolicy_to_unicast_locators(&self->discovery.enabled_transports, fresh.locator,
                                                        &fresh.count, aliases, &ports, DDS_PRESENTATION_LOCATOR_MAX,
                                                        self->domain_id, participantIndex, self->netio_configurator);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, m, DDS_LOG_SET_FAILURE_s, "metatraffic unicast locators");
        } else {
            p.metatrafficUnicastLocators = fresh;
            if (!sameList(fresh, self->metatraffic_unicast_locators)) {
                DDS_DomainParticipantPresentation_log_locator_change(&self->metatraffic_unicast_locators, &fresh,
                                                                     "Metatraffic unicast", worker);
            }
            DDS_DomainParticipantEntryPortSet set{};
            // The same order as for the default unicast group: reserve locally, release the old
            // set, then store list and ports together.
            if (DDS_DomainParticipantPresentation_reserve_entryport_setI(self, aliases, &fresh, &set, worker)) {
                releaseSet(self, &self->metatraffic_unicast_entry_ports, worker);
                self->metatraffic_unicast_locators = fresh;
                self->metatraffic_unicast_entry_ports = set;
            } else {
                DDSLog_exception(SUBMODULE, m, DDS_LOG_SET_FAILURE_s, "metatraffic unicast entryports");
            }
        }
    }
    if (rc == DDS_RETCODE_OK) {
        // Metatraffic multicast, and the default multicast derived from it
        // as the reservation does.
        char aliases[DDS_TRANSPORT_ALIAS_LIST_SIZE] = "";
        PRESLocatorQosPolicy fresh{};
        rc = DDS_DiscoveryQosPolicy_to_multicast_locators(&self->discovery, fresh.locator, &fresh.count, aliases,
                                                          &ports, DDS_PRESENTATION_LOCATOR_MAX, self->domain_id,
                                                          self->netio_configurator);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, m, DDS_LOG_SET_FAILURE_s, "metatraffic multicast locators");
        } else {
            DDS_Long userMulticastPort = 0;
            DDS_RtpsWellKnownPorts_get_user_multicast_port(&ports, self->domain_id, &userMulticastPort);
            p.metatrafficMulticastLocators = fresh;
            // Derived for the property in any case; self takes it over only when the new
            // metatraffic port has been reserved.
            p.defaultMulticastLocators = withPort(fresh, static_cast<uint32_t>(userMulticastPort));
            if (!sameList(fresh, self->metatraffic_multicast_locators)) {
                DDS_DomainParticipantPresentation_log_locator_change(&self->metatraffic_multicast_locators, &fresh,
                                                                     "Metatraffic multicast", worker);
            }
            // An empty list has no first locator to reserve, so the lists and the port in self
            // stay as they are.
            if (fresh.count > 0) {
                ZUVNetioEntryPort port = ZUV_NETIO_ENTRY_PORT_NIL;
                if (reserveOne(self, aliases, fresh.locator[0], &port, worker)) {
                    releaseOne(self, &self->metatraffic_multicast_entry_port, worker);
                    self->metatraffic_multicast_locators = fresh;
                    self->default_multicast_locators = p.defaultMulticastLocators;
                    self->metatraffic_multicast_entry_port = port;
                } else {
                    DDSLog_exception(SUBMODULE, m, DDS_LOG_SET_FAILURE_s, "metatraffic multicast entryports");
                }
            }
        }
    }
    // All groups reach the core in this one call. The core gives its failure as a reason code,
    // which is translated into a DDS return code.
    if (rc == DDS_RETCODE_OK && !PRESParticipant_setProperty(self->core, &reason, property, worker)) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_SET_FAILURE_s, "participant QoS");
        rc = DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    // Runs whatever happened before, and a failure here replaces rc. The contents must be
    // finalized before the structure holding them is freed.
    if (DDS_DomainParticipantQos_finalize_presentation_qosI(property) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, m, ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "%s", "Presentation QoS");
        rc = DDS_RETCODE_ERROR;
    }
    ZUVOsapiHeap_freeStructure(property);
    DDS_DomainParticipantQos_finalize(&qos);
    return rc;
}

}  // extern "C"
