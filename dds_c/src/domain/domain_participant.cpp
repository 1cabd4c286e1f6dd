// The participant's construction: its clocks, GUID prefix and thread
// participant id, the layers built in order, the record filled inside the
// core participant, and the undo of every step on failure.  Also the
// participant's entity operations other than enable.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "domain/domain_participant_network.h"
#include "domain/domain_participant_impl.h"
#include "runtime/rtps_app_id_generator.h"
#include "infrastructure/activity_scope.h"
#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"
#include "security/trust_plugins_channel.h"
#include "security/trust_plugins_forwarder.h"
#include "security/trust_plugins_wire.h"
#include "qolvcore/pres_participant_trust.h"

#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// Creation and its undo log under this one method name from whichever helper they have reached, so
// a message is told apart by its template and argument, not by a function name.
constexpr const char *kCreateMethod = "DDS_DomainParticipant_createI";
constexpr const char *kInternalClockProperty = "dds.clock.internal_clock";
constexpr const char *kExternalClockProperty = "dds.clock.external_clock";
constexpr const char *kRtpsOverheadProperty = "dds.participant.protocol.rtps_overhead";
constexpr const char *kNotificationDelayProperty = "dds.domain_participant.network_interface_event_notification_delay";
constexpr const char *kForceAnnouncementProperty =
    "dds.participant.discovery_config.force_endpoint_announcement_on_ip_mobility_event";
constexpr const char *kValidationActionProperty = "dds.participant.property_validation_action";
// The upper bound is repeated as text in the message readProperties() logs for an out-of-range
// delay; change both together.
constexpr DDS_LongLong kNotificationDelayMax = 60000;

void creationFailure(const char *what) { DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_CREATION_FAILURE_s, what); }
void destructionFailure(const char *what) {
    DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_DESTRUCTION_FAILURE_s, what);
}

// The result points into the QoS and is not a copy, so it holds no longer than the QoS does. Null
// means that the property is missing or that its value is null; callers treat the two alike.
const char *propertyValue(const DDS_DomainParticipantQos &qos, const char *name) {
    const DDS_Property_t *p = DDS_PropertyQosPolicyHelper_lookup_property(&qos.property, name);
    return p != nullptr ? p->value : nullptr;
}

// The internal or external clock: the replacement of both clocks, else the
// replacement of this one, else the one the property names, else the
// system clock.
ZUVClock *chooseClock(ZUVClock *replacement, const DDS_DomainParticipantQos &qos, const char *property,
                      DDS_DomainParticipantGlobals *globals) {
    // This default outranks the per-clock replacement and the QoS, and both calls in
    // DDS_DomainParticipant_createI() pass here, so setting it gives the internal and the external
    // clock the same object.
    if (QOLV_g_internalDefaults.clock != nullptr) return QOLV_g_internalDefaults.clock;
    if (replacement != nullptr) return replacement;
    // Once the property has a value there is no way back to the system clock: a list without a
    // known name yields null here, and checkCreatable() later refuses the creation. A misspelt
    // clock name therefore fails instead of silently running on another clock.
    if (const char *names = propertyValue(qos, property)) {
        return DDS_DomainParticipant_get_clock_from_stringI(globals, names);
    }
    return globals->system_clock;
}

// Puts the first octet in the most significant place whatever the host's byte order: the octets 01
// 02 03 04 give 0x01020304. The shifts are done on uint32_t because an octet promoted to int could
// be shifted into the sign bit.
uint32_t bigEndianWord(const DDS_Octet *p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The GUID prefix from the wire-protocol policy; false after logging when
// the automatic-id kind cannot give one.
bool guidPrefix(const DDS_WireProtocolQosPolicy &wire, DDS_RtpsAppIdGenerator *generator, PRESGuid *guid) {
    // The three words are settled independently, and in each a non-zero value in the policy wins
    // over the automatic kind. Zero therefore means "choose for me" and cannot be requested as an
    // id. An unknown kind is rejected only when it is needed: with all three ids given, it passes.
    const DDS_RtpsAutoIdKind kind = wire.rtps_auto_id_kind;
    // Twelve octets make the three words of the prefix: 0 to 3 the host, 4 to 7 the application
    // and 8 to 11 the instance. They are drawn once up front, so words taken from them belong to
    // the same UUID even when the policy overrides one of the others.
    DDS_Octet uuid[12] = {};
    if (kind == DDS_RTPS_AUTO_ID_FROM_UUID && !DDS_RtpsAppIdGenerator_initialize_rtps_guid_prefix(generator, uuid)) {
        return false;
    }
    auto invalid = [](const char *what) {
        DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_ANY_FAILURE_s, what);
        return false;
    };
    if (wire.rtps_host_id != 0) {
        guid->hostId = wire.rtps_host_id;
    } else if (kind == DDS_RTPS_AUTO_ID_FROM_IP) {
        guid->hostId = DDS_RtpsAppIdGenerator_get_rtps_host_id(generator);
    } else if (kind == DDS_RTPS_AUTO_ID_FROM_MAC) {
        guid->hostId = DDS_RtpsAppIdGenerator_get_rtps_host_id_from_mac(generator);
    } else if (kind == DDS_RTPS_AUTO_ID_FROM_UUID) {
        guid->hostId = bigEndianWord(uuid);
    } else {
        return invalid("invalid rtps_auto_id_kind");
    }
    if (wire.rtps_app_id != 0) {
        guid->appId = wire.rtps_app_id;
    } else if (kind == DDS_RTPS_AUTO_ID_FROM_IP) {
        guid->appId = DDS_RtpsAppIdGenerator_generate_rtps_app_instance_id(generator);
    } else if (kind == DDS_RTPS_AUTO_ID_FROM_MAC) {
        guid->appId = DDS_RtpsAppIdGenerator_generate_rtps_app_instance_id_from_mac(generator);
    } else if (kind == DDS_RTPS_AUTO_ID_FROM_UUID) {
        guid->appId = bigEndianWord(uuid + 4);
    } else {
        return invalid("invalid rtps_app_id");
    }
    const DDS_UnsignedLong given = wire.rtps_instance_id;
    if (given != 0) {
        const DDS_UnsignedLong drawn = DDS_RtpsAppIdGenerator_generate_rtps_instance_id_from_mac(generator);
        guid->instanceId = given;
        // With the MAC kind, a given instance id may stand for just a part of the word, and the
        // drawn id fills the rest. Taking drawn as 0x12345678, a given 0x05 becomes 0x12345605 and
        // a given 0xABCDEF00 becomes 0xABCDEF78. A value such as 0x0101, with both parts set, is
        // used unchanged, as is a given id under the other kinds.
        if (kind == DDS_RTPS_AUTO_ID_FROM_MAC) {
            if (given < 256) {
                guid->instanceId = (drawn & 0xffffff00u) | (given & 0xffu);
            } else if ((given & 0xffu) == 0) {
                guid->instanceId = (given & 0xffffff00u) | (drawn & 0xffu);
            }
        }
    } else if (kind == DDS_RTPS_AUTO_ID_FROM_IP) {
        guid->instanceId = DDS_RtpsAppIdGenerator_generate_rtps_instance_id(generator);
    } else if (kind == DDS_RTPS_AUTO_ID_FROM_MAC) {
        guid->instanceId = DDS_RtpsAppIdGenerator_generate_rtps_instance_id_from_mac(generator);
    } else if (kind == DDS_RTPS_AUTO_ID_FROM_UUID) {
        guid->instanceId = bigEndianWord(uuid + 8);
    } else {
        return invalid("invalid rtps_instance_id");
    }
    // The object id is fixed, so what distinguishes participants is the three prefix words chosen
    // above.
    guid->objectId = PRES_OBJECT_ID_PARTICIPANT;
    return true;
}

// The five characters that name the participant's threads: from its name,
// else from the domain and participant ids, else from the instance id.
bool threadParticipantId(const DDS_DomainParticipantQos &qos, DDS_Long domainId, uint32_t instanceId, char id[6]) {
    const char *name = qos.participant_name.name;
    if (name != nullptr && name[0] != '\0') {
        const size_t length = std::strlen(name);
        // A name of up to five characters is used whole. A longer one keeps its first three and
        // last two, so that numbered names stay distinct: "Gateway01" gives "Gat01", where a plain
        // cut would give "Gatew" for the whole series.
        const int written = length < 6 ? std::snprintf(id, 6, "%.05s", name)
                                       : std::snprintf(id, 6, "%c%c%c%c%c", name[0], name[1], name[2], name[length - 2],
                                                       name[length - 1]);
        if (written < 0) {
            DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_INIT_FAILURE_s,
                             "threadParticipantId by participant Name");
            return false;
        }
        return true;
    }
    char text[32];
    if (qos.wire_protocol.participant_id >= 0) {
        // The precisions pad the domain to three digits and the participant to two, so the text
        // has at least the five characters copied below: domain 7 with participant 3 gives
        // "00703". Longer text is cut after the fifth character.
        if (std::snprintf(text, sizeof text, "%.03d%.02d", domainId, qos.wire_protocol.participant_id) < 0) {
            DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_INIT_FAILURE_s,
                             "threadParticipantId by guidInstanceId (snprintf)");
            return false;
        }
        std::memcpy(id, text, 5);
        id[5] = '\0';
        return true;
    }
    // Here the last five digits are kept, the ones that differ between neighbouring ids: 42 is
    // padded to "00042", and 1234567 gives "34567". The copy below takes six bytes so that the
    // terminator comes along.
    const int written = std::snprintf(text, sizeof text, "%.05u", instanceId);
    if (written < 5) {
        DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_INIT_FAILURE_s,
                         "threadParticipantId by guidInstanceId (snprintf)");
        return false;
    }
    std::memcpy(id, text + written - 5, 6);
    return true;
}

// The participant's copies of the resource limits.
DDS_DomainParticipantResourceLimitCopies limitCopies(const DDS_DomainParticipantResourceLimitsQosPolicy &r) {
    // The values are matched to the fields by position alone, so this list must follow the
    // declaration order of DDS_DomainParticipantResourceLimitCopies. Swapping two neighbours of
    // the same type would compile and quietly exchange two limits.
    return {r.participant_user_data_max_length,
            r.topic_data_max_length,
            r.publisher_group_data_max_length,
            r.subscriber_group_data_max_length,
            r.writer_user_data_max_length,
            r.reader_user_data_max_length,
            r.max_endpoint_groups,
            r.max_endpoint_group_cumulative_characters,
            r.max_partitions,
            r.max_partition_cumulative_characters,
            r.channel_seq_max_length,
            r.channel_filter_expression_max_length,
            r.participant_property_string_max_length,
            r.participant_property_list_max_length,
            r.transport_info_list_max_length,
            r.writer_property_string_max_length,
            r.writer_property_list_max_length,
            r.reader_property_string_max_length,
            r.reader_property_list_max_length,
            r.writer_data_tag_string_max_length,
            r.writer_data_tag_list_max_length,
            r.reader_data_tag_string_max_length,
            r.reader_data_tag_list_max_length};
}

// The switches read from the participant's properties; false after
// logging when one of them does not parse.
bool readProperties(const DDS_DomainParticipantQos &qos, DDS_DomainParticipant *p) {
    // Minus one is the value for "not set". Any negative number in the property is folded into it
    // below, so "-7" is stored as -1 while "0" stays 0; the rest of the code has a single negative
    // value to deal with.
    p->max_rtps_overhead = -1;
    if (const char *v = propertyValue(qos, kRtpsOverheadProperty)) {
        int32_t overhead = 0;
        if (!REDAString_strToLong(v, &overhead)) {
            DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_PARSER_NUMERIC_CONVERSION_FAILURE_ss,
                             "participantRtpsOverhead", v);
            return false;
        }
        p->max_rtps_overhead = overhead < 0 ? -1 : overhead;
    }
    p->network_interface_event_notification_delay = 0;
    if (const char *v = propertyValue(qos, kNotificationDelayProperty)) {
        // The delay is parsed as 64 bits and checked before it is narrowed, so a number too large
        // for the unsigned field is refused instead of wrapping into the valid range. "60000" is
        // accepted, "60001" and "-1" fail the creation.
        int64_t delay = 0;
        if (!REDAString_strToLongLong(v, &delay)) {
            DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_PARSER_NUMERIC_CONVERSION_FAILURE_ss,
                             "eventNotificationDelay", v);
            return false;
        }
        if (delay < 0 || delay > kNotificationDelayMax) {
            DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_PARSER_FAILURE_ss, kNotificationDelayProperty,
                             "Valid range [0, 60000]");
            return false;
        }
        p->network_interface_event_notification_delay = static_cast<DDS_UnsignedLong>(delay);
    }
    // Unlike the numeric properties, this switch cannot fail the creation: a missing value, or one
    // that is not recognized as true, turns it off.
    const char *force = propertyValue(qos, kForceAnnouncementProperty);
    p->force_endpoint_announcement_on_ip_mobility_event =
        force != nullptr && PRESProperty_isPropertyValueTrue(force) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    if (!DDS_PropertyQosPolicy_parse_property_validation_action(&p->property_validation_action, &qos.property)) {
        DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_PARSER_FAILURE_s, kValidationActionProperty);
        return false;
    }
    return true;
}

// A record of the library's defaults (initialized even when the defaults
// fail, so that it can be finalized).
template <typename Q>
DDS_ReturnCode_t initializeDefault(Q *qos, DDS_ReturnCode_t (*initialize)(Q *), DDS_ReturnCode_t (*getDefault)(Q *)) {
    // The initialization must come first, since the library's defaults are then written into a
    // record that is already valid. When it fails, the defaults are not fetched and its return
    // code is passed on.
    const DDS_ReturnCode_t rc = initialize(qos);
    return rc != DDS_RETCODE_OK ? rc : getDefault(qos);
}

// The default QoS records of the participant's children, initialized and
// finalized in this order.
struct ChildDefault {
    DDS_ReturnCode_t (*initialize)(DDS_DomainParticipant *p);
    void (*finalize)(DDS_DomainParticipant *p);
};

// An entry's position matters: Construction::childDefaults counts entries from the start of this
// table, and finalizeChildDefaults() uses that count to find what to finalize. A new default needs
// both functions in the same entry; the count of entries follows by itself from the array's size.
const ChildDefault kChildDefaults[] = {
    {[](DDS_DomainParticipant *p) {
         return initializeDefault(&p->default_topic_qos, DDS_TopicQos_initialize, DDS_TopicQos_get_defaultI);
     },
     [](DDS_DomainParticipant *p) { DDS_TopicQos_finalize(&p->default_topic_qos); }},
    {[](DDS_DomainParticipant *p) {
         return initializeDefault(&p->default_publisher_qos, DDS_PublisherQos_initialize,
                                  DDS_PublisherQos_get_defaultI);
     },
     [](DDS_DomainParticipant *p) { DDS_PublisherQos_finalize(&p->default_publisher_qos); }},
    {[](DDS_DomainParticipant *p) {
         return initializeDefault(&p->default_subscriber_qos, DDS_SubscriberQos_initialize,
                                  DDS_SubscriberQos_get_defaultI);
     },
     [](DDS_DomainParticipant *p) { DDS_SubscriberQos_finalize(&p->default_subscriber_qos); }},
    {[](DDS_DomainParticipant *p) {
         return initializeDefault(&p->default_datawriter_qos, DDS_DataWriterQos_initialize,
                                  DDS_DataWriterQos_get_defaultI);
     },
     [](DDS_DomainParticipant *p) { DDS_DataWriterQos_finalize(&p->default_datawriter_qos); }},
    {[](DDS_DomainParticipant *p) {
         return initializeDefault(&p->default_datareader_qos, DDS_DataReaderQos_initialize,
                                  DDS_DataReaderQos_get_defaultI);
     },
     [](DDS_DomainParticipant *p) { DDS_DataReaderQos_finalize(&p->default_datareader_qos); }},
};
constexpr int kChildDefaultCount = static_cast<int>(sizeof kChildDefaults / sizeof kChildDefaults[0]);

// Works backwards from the last completed entry: a count of 2 finalizes the publisher record and
// then the topic record, and a count of 0 touches nothing.
void finalizeChildDefaults(DDS_DomainParticipant *p, int count) {
    for (int i = count - 1; i >= 0; --i) kChildDefaults[i].finalize(p);
}

// What construction builds before the participant record exists, and
// which steps have succeeded, for the undo.
struct Construction {
    // These copies are the working ones until fillRecord() assigns them to the participant record.
    // After that they are stale, and the layers must be reached through the accessors below, until
    // undo() copies most of them back.
    DDS_DomainParticipantConcurrency concurrency{};
    DDS_DomainParticipantDatabase database{};
    DDS_DomainParticipantConfigurator configurator{};
    DDS_DomainParticipantPresentation presentation{};
    DDS_DomainParticipantTrustPlugins trustPlugins{};
    // Owned by the construction until DDS_DomainParticipant_createI() succeeds and passes it to
    // the record. Before that, undo() deletes it.
    DDS_ThreadFactoryAdapter *adapter = nullptr;
    // With two exceptions a flag is raised after its layer's initialization succeeds, so a layer
    // that failed is not finalized. trustPluginsUp and builtinFlowControllersUp are raised
    // beforehand, because a failed attempt there can leave something to release.
    bool concurrencyUp = false;
    bool trustPluginsUp = false;
    bool databaseUp = false;
    bool configuratorUp = false;
    bool presentationUp = false;
    // From here on the layers live in the record.
    DDS_DomainParticipant *record = nullptr;
    int childDefaults = 0;  // how many default child QoS records exist
    // The flags from here on are set by steps that run after fillRecord() has set the record.
    // undo() relies on this when it uses the record pointer under them without a null check.
    bool serviceUp = false;
    bool builtinFlowControllersUp = false;
    bool discoveryUp = false;
    bool livelinessUp = false;
    bool locatorPingUp = false;
    bool monitoringUp = false;
    bool trustChannelUp = false;

    // The accessors hide where a layer currently lives, so the first half of undo() works the same
    // whether creation failed before or after the record was filled. A reference taken from them
    // must not be used after the core participant is finalized, since it may point into the
    // record.
    DDS_DomainParticipantConcurrency &concurrencyLayer() {
        return record != nullptr ? record->concurrency : concurrency;
    }
    DDS_DomainParticipantDatabase &databaseLayer() { return record != nullptr ? record->database : database; }
    DDS_DomainParticipantConfigurator &configuratorLayer() {
        return record != nullptr ? record->configurator : configurator;
    }
    DDS_DomainParticipantPresentation &presentationLayer() {
        return record != nullptr ? record->presentation : presentation;
    }
};

// Undoes, in reverse, what construction built; every step is taken only
// when its layer exists, and a failure is logged and passed over.
void undo(Construction &c, REDAWorker *worker) {
    // Runs in two phases. The first shuts the layers down while the core, the record and the
    // database still exist for them to work with. The second finalizes them, working on copies
    // because the core takes the record's storage with it. Moving a step between the phases means
    // checking which of the two it needs.
    DDS_DomainParticipant *p = c.record;
    DDS_DomainParticipantPresentation &presentation = c.presentationLayer();
    int reason = ZUV_RESULT_OK;
    // The return conventions differ from call to call below: the PRESParticipant functions and the
    // trust plug-ins' finalizer report failure with zero, the shutdown functions with a non-zero
    // value, and others with a DDS return code. Check the sense of the comparison when adding or
    // moving a step.
    if (c.presentationUp && !PRESParticipant_preShutdown(presentation.core, &reason, worker)) {
        destructionFailure("PRESParticipant preShutdown");
    }
    if (c.discoveryUp && DDS_DomainParticipantDiscovery_shutdownI(&p->discovery, worker) != 0) {
        destructionFailure("discovery");
    }
    if (c.builtinFlowControllersUp) {
        // The application's flow controllers go before the built-in ones, the reverse of the order
        // in which startService() makes them.
        if (PRESParticipant_destroyCustomFlowControllers(presentation.core, &reason, worker) == 0) {
            destructionFailure("user-defined flow controllers");
        }
        if (DDS_DomainParticipant_deleteBuiltinFlowControllersI(p) != 0) destructionFailure("builtin flow controllers");
    }
    if (c.locatorPingUp && DDS_DomainParticipantLocatorPing_shutdownI(&p->locator_ping, worker) != 0) {
        destructionFailure("locator ping");
    }
    if (c.livelinessUp && DDS_DomainParticipantLiveliness_shutdownI(&p->liveliness, worker) != 0) {
        destructionFailure("liveliness");
    }
    if (c.monitoringUp) {
        // The library's instance is detached before the library is released.
        if (DDS_DomainParticipantMonitoring_shutdownI(&p->monitoring, p) != 0) destructionFailure("monitoring");
        DDS_DomainParticipantMonitoring_finalizeI(&p->monitoring);
    }
    if (c.presentationUp && DDS_DomainParticipantPresentation_wakeup(&presentation, worker) != DDS_RETCODE_OK) {
        destructionFailure("presentation participant (wakeup)");
    }
    if (c.serviceUp &&
        DDS_DomainParticipantService_prefinalize(&p->service, presentation.core, worker) != DDS_RETCODE_OK) {
        destructionFailure("service prefinalize");
        destructionFailure("DDS participant (prefinalize)");
    }
    if (c.presentationUp && DDS_DomainParticipantPresentation_prefinalize(&presentation, worker) != DDS_RETCODE_OK) {
        destructionFailure("presentation participant (prefinalize)");
    }
    if (c.configuratorUp &&
        DDS_DomainParticipantConfigurator_finalize(&c.configuratorLayer(), worker) != DDS_RETCODE_OK) {
        destructionFailure("transport configurator");
    }
    if (c.databaseUp && DDS_DomainParticipantDatabase_prefinalize(&c.databaseLayer(), worker) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_ANY_FAILURE_s, "shut down database");
    }
    // The layers the participant record holds, copied out before the core
    // participant (and with it the record) goes.
    DDS_DomainParticipantDiscovery discovery{};
    DDS_DomainParticipantLiveliness liveliness{};
    DDS_DomainParticipantLocatorPing locatorPing{};
    DDS_DomainParticipantMonitoring monitoring{};
    if (p != nullptr) {
        // The trust channel, the service, the child defaults and the name are finished inside the
        // record, so they need no copy. The channel goes before the service, as it was started
        // after it.
        if (c.trustChannelUp) DDS_DomainParticipantTrustPluginsChannel_finalize(&p->trust_plugins_channel, worker);
        if (c.serviceUp && DDS_DomainParticipantService_finalize(&p->service, worker) != DDS_RETCODE_OK) {
            destructionFailure("service");
            destructionFailure("DDS participant");
        }
        finalizeChildDefaults(p, c.childDefaults);
        DDS_String_free(p->name);
        p->name = nullptr;
        discovery = p->discovery;
        liveliness = p->liveliness;
        locatorPing = p->locator_ping;
        monitoring = p->monitoring;
        // Brings the layers back from the record, whose values may have changed since fillRecord()
        // copied them out of the construction. These are plain assignments, so from here on the
        // construction's copies are the ones to finalize. The configurator is not among them,
        // having been finalized above.
        c.concurrency = p->concurrency;
        c.database = p->database;
        c.presentation = p->presentation;
        c.trustPlugins = p->trust_plugins;
        // Clearing the pointer makes the accessors return the construction's own copies again,
        // which keeps them off the record's storage when the next step takes it away.
        c.record = nullptr;
    }
    // From here the order is core first, then what it was built on. The core was given the
    // plug-ins' handles, the database and the exclusive areas, so those are finalized after it,
    // with the concurrency layer that owns the exclusive areas last.
    if (c.presentationUp && DDS_DomainParticipantPresentation_finalize(&c.presentation, worker) != DDS_RETCODE_OK) {
        destructionFailure("presentation participant");
    }
    if (c.locatorPingUp) DDS_DomainParticipantLocatorPing_finalizeI(&locatorPing, worker);
    if (c.livelinessUp) DDS_DomainParticipantLiveliness_finalizeI(&liveliness);
    if (c.trustPluginsUp && !DDS_DomainParticipantTrustPlugins_finalize(&c.trustPlugins, worker)) {
        DDSLog_exceptionTemplate(SUBMODULE, kCreateMethod, ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "%s", "trust plugins");
    }
    if (c.discoveryUp) DDS_DomainParticipantDiscovery_finalizeI(&discovery, worker);
    if (c.databaseUp && DDS_DomainParticipantDatabase_finalize(&c.database, worker) != 0) {
        destructionFailure("database");
    }
    if (c.concurrencyUp && DDS_DomainParticipantConcurrency_finalize(
                               &c.concurrency, DDS_DomainParticipantGlobals_get_worker_factoryI()) != DDS_RETCODE_OK) {
        destructionFailure("concurrency");
    }
    // The adapter goes last because the database and the core may have been given its thread
    // factory, and their threads must be finished before it disappears.
    DDS_ThreadFactoryAdapter_delete(c.adapter);
    c.adapter = nullptr;
}

// The remote endpoint configuration listener the factory gives its
// participants.
PRESRemoteEndpointConfigListener remoteEndpointConfigListenerOf(DDS_DomainParticipantFactory *factory) {
    // The factory hands the listener out as three untyped words, which are placed into the
    // structure by position. A factory without a listener yields a structure of three nulls, so
    // callers need not treat that case apart.
    void **words = DDS_DomainParticipantFactory_get_remote_endpoint_config_listenerI(factory);
    return words != nullptr ? PRESRemoteEndpointConfigListener{words[0], words[1], words[2]}
                            : PRESRemoteEndpointConfigListener{nullptr, nullptr, nullptr};
}

// What creation was asked for, and what it chose before the first layer:
// the clocks, the calling thread's worker, the GUID prefix and the thread
// factories of the four thread groups.
struct CreateRequest {
    // DDS_DomainParticipant_createI() initializes this structure by position from here to the
    // categories, so a field added or moved in that stretch must be matched there. The fields with
    // defaults are filled in as the construction proceeds.
    DDS_DomainParticipantFactory *factory;
    DDS_DomainId_t domainId;
    const DDS_DomainParticipantQos *qos;
    const DDS_DomainParticipantListener *listener;
    DDS_StatusMask mask;
    DDS_DomainParticipantGlobals *globals;
    const DDS_DomainParticipantFactoryThreadListener *threadListener;
    // Database, event, receive and publisher threads (null: the factory's).
    ZUVOsapiThreadFactory *threads[4];
    qolv::ActivityScope *activity;
    qolv::CategoryScope *categories;
    ZUVClock *internalClock = nullptr;
    ZUVClock *externalClock = nullptr;
    REDAWorker *worker = nullptr;
    // Stays null until buildLayers() sets it as its first act. loadTrustPlugins() and the later
    // layers read it from here, so they cannot be moved ahead of that.
    REDAWorkerFactory *workerFactory = nullptr;
    PRESGuid guid{};
    char threadId[6] = "#####";
};

// Logs the QoS, chooses the GUID prefix and adapts the factory's thread
// factory for the groups the caller gave none for.
bool chooseIdentityAndThreads(CreateRequest &r, Construction &c) {
    // A QoS that cannot be printed is logged and otherwise ignored, as printing has no effect on
    // the participant.
    if (DDS_DomainParticipantQos_log(r.qos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kCreateMethod, DDS_LOG_PRINTING_QOS_FAILURE_s, "DDS_DomainParticipantQos");
    }
    if (!guidPrefix(r.qos->wire_protocol, DDS_DomainParticipantGlobals_get_app_id_generatorI(), &r.guid)) {
        return false;
    }
    // The factory's thread factory is read under the factory's lock, held just long enough to make
    // the adapter. Failing to take the lock ends the creation, while failing to release it is only
    // logged.
    if (DDS_DomainParticipantFactory_lockI(r.factory) != 0) {
        DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_ANY_FAILURE_s, "lock factory");
        return false;
    }
    // Stored in the construction straight away, so that undo() can delete it whatever fails later.
    c.adapter = DDS_ThreadFactoryAdapter_fromThreadFactory(&r.factory->thread_factory);
    if (DDS_DomainParticipantFactory_unlockI(r.factory) != 0) {
        DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_ANY_FAILURE_s, "unblock factory");
    }
    if (c.adapter == nullptr) {
        creationFailure("thread factory adapter");
        return false;
    }
    ZUVOsapiThreadFactory *adapted = DDS_ThreadFactoryAdapter_asOsapiFactory(c.adapter);
    // The loop variable is a reference to the pointer, so the assignment changes the request
    // itself. Groups for which the caller gave no factory share the one adapted factory, and a
    // factory the caller gave is left in place.
    for (ZUVOsapiThreadFactory *&threads : r.threads) {
        if (threads == nullptr) threads = adapted;
    }
    return true;
}

// What the core keeps of a secure participant's local state: a copy of
// the state in its local security block, and its attribute words.
struct LocalSecurityCopy {
    // Must be at least as large as the local state and aligned for it, which fillLocalSecurity()
    // checks at compile time.
    DDS_Octet block[PRES_LOCAL_SECURITY_BLOCK_SIZE];
    DDS_UnsignedLong words[4];
    DDS_DomainParticipantPresentationSecurity security;
};

// The security member ends up holding pointers to the block and words of this same copy, and to
// the state inside the plug-ins. The filled structure must therefore not be copied or moved, and
// it must outlive the call that receives it.
void fillLocalSecurity(LocalSecurityCopy *copy, const DDS_DomainParticipantTrustPlugins &plugins) {
    static_assert(sizeof(DDS_LocalParticipantTrustState) <= PRES_LOCAL_SECURITY_BLOCK_SIZE,
                  "the local state fits the core's security block");
    static_assert(alignof(DDS_LocalParticipantTrustState) <= 4, "the core keeps the block word-aligned");
    const DDS_LocalParticipantTrustState &state = plugins.local.state;
    // The block can be larger than the state, so it is cleared first; the bytes behind the state
    // are then zero instead of leftovers from the stack.
    std::memset(copy->block, 0, sizeof copy->block);
    std::memcpy(copy->block, &state, sizeof state);
    copy->words[0] = state.attributes_mask;
    copy->words[1] = state.plugin_participant_attributes;
    copy->words[2] = state.extra_words[0];
    copy->words[3] = state.extra_words[1];
    copy->security = DDS_DomainParticipantPresentationSecurity{&plugins.local.state, copy->block, copy->words};
}

// The security plug-in set the QoS names, loaded and checked; nothing to
// do without security.  The record is finalized by the undo even when
// loading failed half-way.
bool loadTrustPlugins(CreateRequest &r, Construction &c) {
    // Without security the suite pointer stays null, and the later steps test that pointer rather
    // than the QoS to decide whether to skip their security part.
    if (!DDS_DomainParticipantQos_is_security_enabled(r.qos)) return true;
    r.categories->add(qolv::kLogCategorySecurity);
    c.trustPluginsUp = true;
    if (DDS_DomainParticipantTrustPlugins_initialize(&c.trustPlugins, &r.qos->property, r.workerFactory,
                                                     r.globals->worker_tss_key, r.worker) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, kCreateMethod, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE,
                                 "Trust plugins support for new %s.\n", "DP");
        return false;
    }
    if (!DDS_DomainParticipantTrustPlugins_getLocalParticipantSecurityState(&c.trustPlugins, &r.guid, r.domainId, r.qos,
                                                                            r.worker)) {
        DDSLog_exceptionTemplate(SUBMODULE, kCreateMethod, ZUV_LOG_CONFIG_FAILURE_TEMPLATE,
                                 "New %s's security state is incorrect.\n", "DP");
        return false;
    }
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, kCreateMethod, ZUV_LOG_INITIALIZE_TEMPLATE,
                              "Trust plugins support for new %s.\n", "DP");
    r.categories->remove(qolv::kLogCategorySecurity);
    return true;
}

// The plug-ins learn the participant they serve: the security log always,
// authentication when it asks to.
bool handOverToTrustPlugins(CreateRequest &r, DDS_DomainParticipant *p) {
    // Runs after discovery has started and before liveliness, when the plug-ins can be given a
    // filled record. With no suite loaded it succeeds at once.
    DDS_TrustPluginSuite *suite = p->trust_plugins.suite;
    if (suite == nullptr) return true;
    r.categories->add(qolv::kLogCategorySecurity);
    DDS_TrustPluginException ex{};
    if (!suite->logging.set_domain_participant(&suite->logging, p, &ex)) {
        DDSLog_exceptionTemplate(SUBMODULE, kCreateMethod, ZUV_LOG_FAILED_TO_SET_TEMPLATE,
                                 "DomainParticipant. Logging plugin message: %s",
                                 ex.message != nullptr ? ex.message : "");
        return false;
    }
    // The exception is reset before each call, so a message left by an earlier call is not
    // reported as the reason for a later failure.
    ex = DDS_TrustPluginException{};
    DDS_TrustAuthenticationPlugin *authentication = &suite->authentication;
    // This hook is optional, and a plug-in that leaves it null is skipped. The logging hook above
    // and the permissions call below are made without such a test, so a suite has to provide them.
    if (authentication->set_domain_participant != nullptr &&
        !authentication->set_domain_participant(authentication, p, &ex)) {
        DDSLog_exceptionTemplate(SUBMODULE, kCreateMethod, ZUV_LOG_FAILED_TO_SET_TEMPLATE,
                                 "DomainParticipant. Authentication plugin message: %s",
                                 ex.message != nullptr ? ex.message : "");
        return false;
    }
    ex = DDS_TrustPluginException{};
    const DDS_DomainParticipantTrustPlugins &plugins = p->trust_plugins;
    if (!authentication->set_permissions_credential_and_token(authentication, plugins.local.identity,
                                                              &plugins.permissions_credential_token,
                                                              &plugins.local.permissions_token, &ex)) {
        DDSLog_exceptionTemplate(SUBMODULE, kCreateMethod, ZUV_LOG_FAILED_TO_SET_TEMPLATE, "Permissions token.%s%s\n",
                                 ex.message != nullptr ? " Plugin message: " : "",
                                 ex.message != nullptr ? ex.message : "");
        return false;
    }
    r.categories->remove(qolv::kLogCategorySecurity);
    return true;
}

// The checks that need no layer: both clocks exist, and the thread
// participant id can be formed.
bool checkCreatable(CreateRequest &r) {
    // chooseClock() reports a missing clock just by returning null. The check waits until here so
    // that the failure is logged and undone with the rest of the construction.
    if (r.internalClock == nullptr) {
        DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_GET_FAILURE_s, "internal clock");
        return false;
    }
    if (r.externalClock == nullptr) {
        DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_GET_FAILURE_s, "external clock");
        return false;
    }
    if (!threadParticipantId(*r.qos, r.domainId, r.guid.instanceId, r.threadId)) {
        creationFailure("threadParticipantId");
        return false;
    }
    return true;
}

// The layers below the record, in order: concurrency, database, transport
// configurator and the core participant (which holds the record).
bool buildLayers(CreateRequest &r, Construction &c) {
    // Each layer is handed pieces of the ones before it: the database uses an exclusive area from
    // the concurrency layer, the configurator uses the database's active database and semaphore,
    // and the core uses all three. This fixes the order of the steps.
    r.workerFactory = DDS_DomainParticipantGlobals_get_worker_factoryI();
    if (DDS_DomainParticipantConcurrency_initialize(&c.concurrency, r.workerFactory, &r.qos->exclusive_area) !=
        DDS_RETCODE_OK) {
        creationFailure("concurrency");
        return false;
    }
    c.concurrencyUp = true;
    // The plug-ins are loaded ahead of the core because the core is initialized with their local
    // security state. checkCreatable() must run before the database, which takes the thread id
    // formed there.
    if (!loadTrustPlugins(r, c) || !checkCreatable(r)) return false;
    if (DDS_DomainParticipantDatabase_initialize(&c.database, r.threadId, &r.qos->database, c.concurrency.database_ea,
                                                 r.workerFactory, r.threadListener, r.threads[0],
                                                 r.worker) != DDS_RETCODE_OK) {
        creationFailure("database");
        return false;
    }
    c.databaseUp = true;
    if (DDS_DomainParticipantConfigurator_initialize(&c.configurator, r.qos, c.database.active_database,
                                                     c.concurrency.configurator_ea, c.database.semaphore,
                                                     &c.database.shutdown_timeout, r.worker) != DDS_RETCODE_OK) {
        creationFailure("transport configurator");
        return false;
    }
    c.configuratorUp = true;
    // The core gets the participant's tables only with a listener.
    ZUVOsapiThreadFactory *coreThreads[3] = {r.threads[1], r.threads[2], r.threads[3]};
    // Lives on this function's stack, so the core's initialization can use its address only during
    // the call. It is filled without security too, but then a null pointer is passed instead.
    LocalSecurityCopy local;
    fillLocalSecurity(&local, c.trustPlugins);
    if (DDS_DomainParticipantPresentation_initialize(
            &c.presentation, r.factory, r.domainId, r.qos, &r.guid, r.threadId,
            r.qos->wire_protocol.participant_id >= 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE,
            r.listener != nullptr ? DDS_DomainParticipant_get_topic_listener() : nullptr, r.mask,
            c.database.active_database, &c.concurrency, r.internalClock, r.externalClock,
            c.configurator.netio_configurator, r.workerFactory,
            c.trustPlugins.suite != nullptr ? &local.security : nullptr, coreThreads, r.worker) != DDS_RETCODE_OK) {
        creationFailure("presentation participant");
        return false;
    }
    c.presentationUp = true;
    // The database was built before the core existed, so it is told about the core afterwards.
    DDS_DomainParticipantDatabase_set_pres_participant(&c.database, c.presentation.core);
    return true;
}

// How many key revisions the participant keeps; zero (no renewals) when
// the property is missing or not a number.
int32_t keyRevisionDepthOf(const DDS_PropertyQosPolicy &properties) {
    // The first name that gives an integer decides, even when the depth it gives is not positive:
    // a value of -3 under the first name returns 0 without a look at the second. A depth of 7 is
    // returned as it is.
    for (const char *name : {"dds.participant.trust_plugins.key_revision_max_history_depth",
                             "dds.participant.trust_plugins.key_revision_max_history_depth.test"}) {
        DDS_Long depth = 0;
        if (DDS_PropertyQosPolicyHelper_lookup_integer_property(&properties, &depth, name))
            return depth > 0 ? depth : 0;
    }
    return 0;
}

// The participant security info bits peers read: valid, and RTPS,
// discovery and liveliness protected (the plug-in's: the same three
// encrypted, then origin-authenticated).
constexpr uint32_t kAnnouncedParticipantAttributes = 0x80000007u;
// These masks are applied to the plug-ins' attribute words before peers see them, so a bit outside
// them remains local. A participant word of 0x8000000f, for instance, is announced as 0x80000007.
constexpr uint32_t kAnnouncedPluginAttributes = 0x8000003fu;

// The core authenticates the participants it discovers through the
// security table, with the participant's own handles and tokens.
bool handTrustToCore(DDS_DomainParticipant *p, const DDS_DomainParticipantQos &qos) {
    // The reference leads into the record and not into the construction's copy. The token
    // addresses given to the core below therefore stay valid for as long as the record does, which
    // the construction's copies would not.
    DDS_LocalParticipantTrustRecords &local = p->trust_plugins.local;
    PRESParticipantTrust trust{};
    trust.forwarder = &DDS_DOMAIN_PARTICIPANT_TRUST_PLUGINS_FORWARDER;
    trust.channelData = &p->trust_plugins_channel;
    trust.identity = local.identity;
    trust.permissions = local.permissions;
    trust.crypto = local.crypto;
    trust.identityToken = &local.identity_token;
    trust.permissionsToken = &local.permissions_token;
    trust.allowUnauthenticated = p->trust_plugins.allow_unauthenticated_participants ? 1 : 0;
    trust.supportsPreunregister = local.state.supports_preunregister != 0 ? 1 : 0;
    trust.keyRevisionMaxHistoryDepth = keyRevisionDepthOf(qos.property);
    DDS_Duration_t timeout;
    // Without the property the timeout keeps the value it was initialized with above; the duration
    // is converted only after the lookup has filled it.
    if (DDS_PropertyQosPolicyHelper_lookup_duration_property(&qos.property, &timeout,
                                                             "dds.participant.trust_plugins.authentication_timeout")) {
        DDS_Duration_to_ntp_time(&timeout, &trust.authenticationTimeout);
    }
    // What other processes read of it: the tokens (a token that cannot be
    // written is not announced) and the security info, its three
    // protection bits and validity as the plug-ins' peers compare them.
    std::vector<unsigned char> identityToken;
    std::vector<unsigned char> permissionsToken;
    if (qolv::trust::tokenToCdr(local.identity_token, &identityToken)) {
        trust.identityTokenCdr = identityToken.data();
        trust.identityTokenCdrLength = static_cast<uint32_t>(identityToken.size());
    }
    if (qolv::trust::tokenToCdr(local.permissions_token, &permissionsToken)) {
        trust.permissionsTokenCdr = permissionsToken.data();
        trust.permissionsTokenCdrLength = static_cast<uint32_t>(permissionsToken.size());
    }
    trust.messageToCdr = qolv::trust::messageToCdr;
    trust.messageOfCdr = qolv::trust::messageOfCdr;
    trust.dropWireMessage = qolv::trust::dropMessage;
    trust.tokenOfCdr = qolv::trust::tokenOfCdr;
    trust.dropWireToken = qolv::trust::dropToken;
    trust.newOctets = qolv::trust::newOctets;
    trust.dropOctets = qolv::trust::dropOctets;
    trust.securityAttributes = local.state.attributes_mask & kAnnouncedParticipantAttributes;
    trust.pluginSecurityAttributes = local.state.plugin_participant_attributes & kAnnouncedPluginAttributes;
    return PRESParticipant_setTrust(p->presentation.core, &trust) != 0;
}

// The record's values that can fail: the properties, the name and the
// default QoS of its children; then the values that cannot.
bool fillNamedValues(CreateRequest &r, Construction &c, DDS_DomainParticipant *p) {
    const DDS_DomainParticipantQos *qos = r.qos;
    // Comes after c.record is set, so a failure here leaves a partly filled record that undo() can
    // finish: it frees the name and finalizes the child defaults counted so far.
    if (!readProperties(*qos, p)) return false;
    if (qos->participant_name.name != nullptr) {
        // The record owns this copy, so the name outlives the caller's QoS. A null name leaves the
        // field null from the clearing in fillRecord(), whereas an empty name is copied as an
        // empty string.
        p->name = DDS_String_dup(qos->participant_name.name);
        if (p->name == nullptr) {
            DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRING_d,
                             static_cast<int>(std::strlen(qos->participant_name.name)));
            return false;
        }
    }
    for (; c.childDefaults < kChildDefaultCount; ++c.childDefaults) {
        if (kChildDefaults[c.childDefaults].initialize(p) != DDS_RETCODE_OK) return false;
    }
    p->default_flowcontroller_property = DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT;
    p->participant_index = qos->wire_protocol.participant_id;
    p->enabled_builtin_channels = qos->discovery_config.enabled_builtin_channels;
    p->remote_endpoint_config_listener = remoteEndpointConfigListenerOf(r.factory);
    // The GUID is read back from the core instead of being taken from the request, so the record
    // shows the identity the core really uses. It is stored as four words: host, application,
    // instance and object.
    PRESGuid coreGuid{};
    PRESParticipant_getGuid(p->presentation.core, &coreGuid);
    p->guid[0] = coreGuid.hostId;
    p->guid[1] = coreGuid.appId;
    p->guid[2] = coreGuid.instanceId;
    p->guid[3] = coreGuid.objectId;
    r.activity->entity(p, "DP", p->name);
    return true;
}

// The record inside the core participant, with the layers built so far
// moved into it and the values construction copies from the QoS; null
// after a failure.
DDS_DomainParticipant *fillRecord(CreateRequest &r, Construction &c) {
    PRESParticipant *core = c.presentation.core;
    // The record is not allocated separately: it is the storage the core reserved for its user
    // object, so it lives exactly as long as the core and must not be freed on its own.
    auto *p = static_cast<DDS_DomainParticipant *>(PRESParticipant_getUserObject(core));
    if (p == nullptr) {
        creationFailure("participant core storage");
        creationFailure("participant");
        return nullptr;
    }
    const DDS_DomainParticipantQos *qos = r.qos;
    // Clearing comes before everything else, as later code relies on zero for what it does not
    // set: the name, the listener, the trust channel and the discovery flags. It covers the record
    // alone, not the application's area behind it.
    std::memset(static_cast<void *>(p), 0, sizeof *p);
    DDS_Builtin_initializeI(&p->builtin);
    const DDS_UserObjectSettings &area = qos->user_object.participant_user_object;
    void *userArea = nullptr;
    if (area.size > 0) {
        const size_t alignment = area.alignment > 0 ? static_cast<size_t>(area.alignment) : 1;
        // The application's area starts after the record, at the next multiple of its alignment.
        // With a record of 1000 bytes and an alignment of 16, (1000 + 15) / 16 * 16 gives offset
        // 1008; an alignment of zero or less counts as 1 and gives offset 1000. The core's storage
        // has to be large enough for this offset plus the area.
        userArea = reinterpret_cast<char *>(p) + (sizeof *p + alignment - 1) / alignment * alignment;
    }
    DDS_Entity_initializeI(&p->entity, r.factory, DDS_DomainParticipant_enableI,
                           DDS_DomainParticipant_get_status_changesI, DDS_DomainParticipant_is_enabledI,
                           DDS_DomainParticipant_get_instance_handleI, core, userArea, c.concurrency.table_ea);
    // The listener is written through the latch, not by plain assignment, so other code touching
    // this field should go through the latch as well. Without a listener the field stays zeroed.
    if (r.listener != nullptr) p->listener_latch.write(&p->listener, *r.listener);
    p->transport_listener = ZUVNetioListener{nullptr, p, DDS_DomainParticipant_onTransportInterfaceChangeI};
    p->domain_id = r.domainId;
    p->globals = r.globals;
    p->concurrency = c.concurrency;
    p->database = c.database;
    p->configurator = c.configurator;
    p->presentation = c.presentation;
    p->trust_plugins = c.trustPlugins;
    // Has to follow the five assignments above, because from here the accessors return the
    // record's layers, which would still be zero. It has to precede fillNamedValues(), whose
    // failure needs the record to be known to undo().
    c.record = p;
    p->vendor_specific_entity = qos->protocol.vendor_specific_entity ? 1 : 0;
    p->user_object = qos->user_object;
    p->use_shared_exclusive_area = qos->exclusive_area.use_shared_exclusive_area;
    p->limits = limitCopies(qos->resource_limits);
    std::memcpy(p->thread_participant_id, r.threadId, sizeof r.threadId);
    if (!fillNamedValues(r, c, p)) {
        creationFailure("participant");
        return nullptr;
    }
    return p;
}

// The application's flow controllers named by the
// "dds.flow_controller.token_bucket." properties.
bool setUpPropertyFlowControllers(const DDS_DomainParticipantQos *qos, DDS_DomainParticipant *p) {
    DDS_PropertyQosPolicy flowControllers;
    DDS_PropertyQosPolicy_initialize(&flowControllers);
    const DDS_ReturnCode_t collected = DDS_PropertyQosPolicyHelper_get_properties(&qos->property, &flowControllers,
                                                                                  "dds.flow_controller.token_bucket.");
    // The result is worked out before the property list is finalized, so the list is released once
    // on all paths. The setup runs only when collecting succeeded, and the two failures are kept
    // apart for the log.
    const bool setUp =
        collected == DDS_RETCODE_OK && DDS_DomainParticipant_setup_flow_controllers(p, &flowControllers) == 0;
    DDS_PropertyQosPolicy_finalize(&flowControllers);
    if (collected != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_GET_FAILURE_s,
                         "flow controller properties from property qos");
        return false;
    }
    if (!setUp) creationFailure("setup flow controllers");
    return setUp;
}

// The publish/subscribe service and the flow controllers: the built-in
// ones, then the application's.
bool startService(CreateRequest &r, Construction &c, DDS_DomainParticipant *p) {
    if (DDS_DomainParticipantService_initialize(
            &p->service, r.factory, r.qos, p->presentation.core, p->configurator.netio_configurator,
            r.listener != nullptr ? DDS_DomainParticipant_get_presentation_listener() : nullptr, r.mask,
            &p->remote_endpoint_config_listener, const_cast<void *>(DDS_Builtin_get_forwarderI()),
            p->database.active_database, p->concurrency.table_ea, p->concurrency.remote_ea, p->concurrency.blocking_ea,
            r.internalClock, r.workerFactory, r.worker) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_ANY_FAILURE_s, "initialize publish/subscribe service");
        return false;
    }
    c.serviceUp = true;
    if (p->trust_plugins.suite != nullptr) {
        // The channel must be ready before handTrustToCore(), which passes the core its address.
        // Its flag goes up between the two, so a refusal by the core still gets the channel
        // finalized.
        if (DDS_DomainParticipantTrustPluginsChannel_initialize(&p->trust_plugins_channel, p->presentation.core,
                                                                r.worker) != DDS_RETCODE_OK) {
            creationFailure("secure channel");
            return false;
        }
        c.trustChannelUp = true;
        if (!handTrustToCore(p, *r.qos)) {
            creationFailure("participant security table");
            return false;
        }
    }
    // A failed creation may have made some of the built-in controllers:
    // the undo deletes what exists.
    c.builtinFlowControllersUp = true;
    if (DDS_DomainParticipant_createBuiltinFlowControllersI(p) != 0) {
        DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_GET_FAILURE_s, "flow controller");
        return false;
    }
    // The application's controllers come last, and a failure here still has the built-in ones
    // removed because their flag is already up.
    return setUpPropertyFlowControllers(r.qos, p);
}

// Discovery; the factory learns which discovery kinds its participants
// use even when discovery fails.
bool startDiscovery(CreateRequest &r, Construction &c, DDS_DomainParticipant *p) {
    const int discovery = DDS_DomainParticipantDiscovery_initialize(
        &p->discovery, r.domainId, p, r.qos, p->presentation.core, p->concurrency.table_ea, p->concurrency.table_ea,
        p->concurrency.table_ea, p->concurrency.record_ea,
        ZUVEventActiveDatabase_getDatabase(p->database.active_database), r.worker);
    // These flags are set in the record during initialization, and the record was cleared
    // beforehand, so a flag that a failed initialization did not reach reads as off.
    if (p->discovery.spdp_enabled || p->discovery.spdp2_enabled) {
        DDS_DomainParticipantFactory_simpleParticipantDiscoveryEnabledI(r.factory);
    }
    if (p->discovery.sedp_enabled) DDS_DomainParticipantFactory_simpleEndpointDiscoveryEnabledI(r.factory);
    if (discovery != 0) {
        creationFailure("discovery");
        return false;
    }
    c.discoveryUp = true;
    return true;
}

// Liveliness, and the locator pings when the service-request channel is
// on and reachability is not disabled.
bool startLivelinessAndPing(CreateRequest &r, Construction &c, DDS_DomainParticipant *p) {
    PRESParticipant *core = p->presentation.core;
    COMMENDFacade *facade = PRESParticipant_getFacade(core);
    if (DDS_DomainParticipantLiveliness_initialize(&p->liveliness, r.qos, core, facade, p->concurrency.table_ea,
                                                   p->concurrency.table_ea, r.worker) != 0) {
        creationFailure("builtin liveliness support");
        return false;
    }
    c.livelinessUp = true;
    // Compares the masked value with the whole constant instead of testing for non-zero, so the
    // channel counts as on only when all its bits are set. Leaving here is a success: the ping's
    // flag stays down, and undo() then passes over it.
    if ((p->enabled_builtin_channels & DDS_DISCOVERYCONFIG_SERVICE_REQUEST_CHANNEL) !=
            DDS_DISCOVERYCONFIG_SERVICE_REQUEST_CHANNEL ||
        DDS_DomainParticipantPresentation_is_locator_reachability_disabled(&p->presentation)) {
        return true;
    }
    if (DDS_DomainParticipantLocatorPing_initialize(&p->locator_ping, r.qos, core, facade, p->concurrency.table_ea,
                                                    p->concurrency.table_ea, r.worker) != 0) {
        creationFailure("builtin locator ping support");
        return false;
    }
    c.locatorPingUp = true;
    return true;
}

// The built-in support: discovery, liveliness, locator pings, monitoring,
// then the factory's default profile.
bool startBuiltins(CreateRequest &r, Construction &c, DDS_DomainParticipant *p) {
    // The chain stops at the first failure and leaves the cleaning up to the caller. Nothing is
    // undone here, since the flags in the construction already tell how far it got.
    if (!startDiscovery(r, c, p) || !handOverToTrustPlugins(r, p) || !startLivelinessAndPing(r, c, p)) return false;
    if (DDS_DomainParticipantMonitoring_initializeI(
            &p->monitoring, DDS_DomainParticipantFactory_get_registry(r.factory), p, r.qos) != 0) {
        creationFailure("builtin monitoring support");
        return false;
    }
    c.monitoringUp = true;
    // The last step that can fail. By now the built-in support is running, so a profile that
    // cannot be applied takes the whole participant down again through undo().
    if (!DDS_DomainParticipant_apply_factory_default_profileI(p, r.factory, r.qos, kCreateMethod)) {
        creationFailure("participant");
        return false;
    }
    return true;
}

}  // namespace

extern "C" {

// Returns the record inside the core participant, or null after undoing the steps that had
// succeeded. The QoS, the globals and the factory are used without a null check and must be given.
// The listener may be null, and so may each of the four thread factories, which are then replaced
// by the factory's own.
DDS_DomainParticipant *DDS_DomainParticipant_createI(
    DDS_DomainParticipantFactory *factory, DDS_DomainId_t domainId, const DDS_DomainParticipantQos *qos,
    const DDS_DomainParticipantListener *listener, DDS_StatusMask mask, DDS_DomainParticipantGlobals *globals,
    const DDS_DomainParticipantFactoryThreadListener *threadListener, ZUVOsapiThreadFactory *databaseThreadFactory,
    ZUVOsapiThreadFactory *eventThreadFactory, ZUVOsapiThreadFactory *receiveThreadFactory,
    ZUVOsapiThreadFactory *publisherThreadFactory) {
    qolv::ActivityScope activity;
    activity.activity(DDS_ACTIVITY_CREATE_e, "DP");
    qolv::CategoryScope categories(qolv::kLogCategoryLifecycle);
    CreateRequest r{factory,
                    domainId,
                    qos,
                    listener,
                    mask,
                    globals,
                    threadListener,
                    {databaseThreadFactory, eventThreadFactory, receiveThreadFactory, publisherThreadFactory},
                    &activity,
                    &categories};
    // A clock that cannot be found is not reported here; the null is carried in the request until
    // checkCreatable().
    r.internalClock = chooseClock(QOLV_g_internalDefaults.internal_clock, *qos, kInternalClockProperty, globals);
    r.externalClock = chooseClock(QOLV_g_internalDefaults.external_clock, *qos, kExternalClockProperty, globals);
    r.worker = DDS_DomainParticipantGlobals_get_worker_per_threadI(globals);

    // The construction is just bookkeeping: letting it go out of scope does not take the layers
    // down, so a failure after this point must pass through undo(). When this allocation itself
    // fails nothing has been built yet, and returning is enough.
    std::unique_ptr<Construction> build(new (std::nothrow) Construction());
    if (build == nullptr) {
        creationFailure("participant state");
        return nullptr;
    }
    Construction &c = *build;
    DDS_DomainParticipant *p = nullptr;
    // The steps run strictly from left to right, as each uses what the previous ones left in the
    // request, the construction or the record. A failure in one skips the rest, so this is the
    // single place that calls undo().
    if (!chooseIdentityAndThreads(r, c) || !buildLayers(r, c) || (p = fillRecord(r, c)) == nullptr ||
        !startService(r, c, p) || !startBuiltins(r, c, p)) {
        undo(c, r.worker);
        return nullptr;
    }
    // Ownership of the adapter passes to the record, whose threads may go on using its factory.
    // Clearing the construction's pointer leaves one owner.
    p->thread_factory_adapter = c.adapter;
    c.adapter = nullptr;
    // The transports' interface-change callback may reach it from now on.
    DDS_DomainParticipant_open_network_change_callbackI(p);

    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, kCreateMethod, ZUV_LOG_CREATE_TEMPLATE,
                              "Local participant (GUID: 0x%08X,0x%08X,0x%08X:0x%08X).\n", p->guid[0], p->guid[1],
                              p->guid[2], p->guid[3]);
    return p;
}

// ---- Entity operations ------------------------------------------------------------

DDS_StatusMask DDS_DomainParticipant_get_status_changesI(DDS_Entity *self) {
    // The entity functions receive the participant as its entity, and this cast is correct only
    // while the entity is the first member of the participant.
    auto *p = reinterpret_cast<DDS_DomainParticipant *>(self);
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(self);
    if (!DDS_DomainParticipantGlobals_is_operation_legalI(p->globals, self->exclusive_area, nullptr, worker)) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_ILLEGAL_OPERATION);
        // Zero is also what a participant without status changes returns, so a caller cannot tell
        // a refused call from an unchanged status except by the log.
        return 0;
    }
    return DDS_StatusMask_get_dds_maskI(PRESParticipant_getStatusChanges(p->presentation.core));
}

int DDS_DomainParticipant_is_enabledI(DDS_Entity *self) {
    // Asks the core, whereas DDS_DomainParticipant_is_fully_enabledI() reads the participant's own
    // status word, so the two are separate sources of state.
    return PRESParticipant_isEnabled(reinterpret_cast<DDS_DomainParticipant *>(self)->presentation.core);
}

DDS_InstanceHandle_t DDS_DomainParticipant_get_instance_handleI(DDS_Entity *self) {
    // Starts as the nil handle, which the core then overwrites in place. The cast requires the DDS
    // handle and the core's handle to have the same layout.
    DDS_InstanceHandle_t handle = DDS_HANDLE_NIL;
    PRESParticipant_getInstanceHandle(reinterpret_cast<DDS_DomainParticipant *>(self)->presentation.core,
                                      reinterpret_cast<PRESInstanceHandle *>(&handle));
    return handle;
}

DDS_Boolean DDS_DomainParticipant_is_fully_enabledI(DDS_DomainParticipant *self) {
    // The status is a plain integer in the record, so it is read through an atomic reference; code
    // that changes it while others read must use one too. A value other than the enabled one, such
    // as an intermediate state, counts as not enabled.
    return std::atomic_ref<DDS_Long>(self->enabled_status).load() == DDS_DOMAIN_PARTICIPANT_ENABLED ? DDS_BOOLEAN_TRUE
                                                                                                    : DDS_BOOLEAN_FALSE;
}

// ---- Clocks ---------------------------------------------------------------------------

ZUVClock *DDS_DomainParticipant_get_clock_from_stringI(DDS_DomainParticipantGlobals *globals, const char *clocks) {
    // Goes through a comma-separated list in order of preference and returns the first clock that
    // is both known and present. Unknown names are passed over: "fast, monotonic" skips "fast" and
    // gives the monotonic clock. Null comes back for a null argument, an empty list or a list
    // without a match.
    if (clocks == nullptr || globals == nullptr) return nullptr;
    const char *token = clocks;
    while (true) {
        const char *end = std::strchr(token, ',');
        const char *stop = end != nullptr ? end : token + std::strlen(token);
        const char *first = token;
        while (first < stop && *first == ' ') ++first;
        const char *last = stop;
        while (last > first && last[-1] == ' ') --last;
        // The spaces around a name have been trimmed by moving the two pointers inward, without
        // copying or changing the list. Other white space is kept, so a tab before a name prevents
        // a match, and the comparison distinguishes upper and lower case.
        const std::string_view name(first, static_cast<size_t>(last - first));
        ZUVClock *clock = nullptr;
        if (name == "system" || name == "realtime") {
            clock = globals->system_clock;
        } else if (name == "monotonic") {
            clock = globals->monotonic_clock;
        }
        // A known name whose clock is missing from the globals does not end the search. With
        // "monotonic,system" and no monotonic clock, the loop goes on and returns the system
        // clock.
        if (clock != nullptr) return clock;
        if (end == nullptr) return nullptr;
        token = end + 1;
    }
}

}  // extern "C"
