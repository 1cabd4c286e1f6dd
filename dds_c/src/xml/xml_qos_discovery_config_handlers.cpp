// Handler of the discovery configuration policy of a participant: its
// own leaves, durations and bit sets, and the settings of the built-in
// discovery readers and writers, each passed to the reader of its record
// kind with policy_offset moved onto the member (and, for publish modes,
// nested_policy_selector naming it) for the call.  Also the reader of the
// resource limits of the built-in topic readers.
#include <cstring>

#include "dds_c/dds_c_discovery_config.h"
#include "qolvcore/reda_string.h"
#include "xml/xml_helper.h"
#include "xml/xml_qos_convention.h"
#include "xml/xml_qos_handlers.h"
#include "xml/xml_qos_private.h"

// Turns closing XML elements of the discovery configuration into policy field values and the
// modification entries that go with them. A tag is tried in a fixed order: own leaves, the reader
// of the built-in endpoint record around it, the bit sets, the duration halves, and last the
// closing of a duration. The enclosing record or duration is found from the codes in
// element_stack, matched against constant tables that pair a code with a member offset. For a
// nested record, policy_offset is moved for one call, because entries are recorded relative to it,
// and a scope guard moves it back. A reader that does not finish the element lets it run on
// through the later steps.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

using namespace qolv::xml;

namespace {

using C = DDS_DiscoveryConfigQosPolicy;
using L = DDS_BuiltinTopicReaderResourceLimits_t;

// ---- Built-in topic reader limits --------------------------------------------------

struct LimitLeaf {
    const char *name;
    // Offset within L, not within the discovery configuration; the position of the limits record
    // itself comes from policy_offset.
    size_t place;
    // Chooses both the parser and the type written: DDS_Boolean when true, DDS_Long when false.
    // The field is reached through a cast, so the compiler does not notice a flag that disagrees
    // with the member's type.
    bool isBoolean;
};

// One member name yields both the tag and the offset, so the two cannot disagree. It also means
// that renaming a member changes the XML that is accepted.
#define QOLV_LIMIT(MEMBER, BOOLEAN) \
    { #MEMBER, offsetof(L, MEMBER), BOOLEAN }
constexpr LimitLeaf kLimitLeaves[] = {
    QOLV_LIMIT(initial_samples, false),
    QOLV_LIMIT(max_samples, false),
    QOLV_LIMIT(initial_infos, false),
    QOLV_LIMIT(max_infos, false),
    QOLV_LIMIT(initial_outstanding_reads, false),
    QOLV_LIMIT(max_outstanding_reads, false),
    QOLV_LIMIT(max_samples_per_read, false),
    QOLV_LIMIT(disable_fragmentation_support, true),
    QOLV_LIMIT(max_fragmented_samples, false),
    QOLV_LIMIT(initial_fragmented_samples, false),
    QOLV_LIMIT(max_fragmented_samples_per_remote_writer, false),
    QOLV_LIMIT(max_fragments_per_sample, false),
    QOLV_LIMIT(dynamically_allocate_fragmented_samples, true),
};
#undef QOLV_LIMIT

// ---- Discovery configuration -----------------------------------------------------

#define QOLV_PLUGIN_ROW(VALUE, A, B, C) \
    { VALUE, 3, {A, B, C}, DDS_BOOLEAN_FALSE }
// One table serves both bit set elements, so a short name shared by plug-ins and channels needs
// the same value in both groups: MASK_NONE is 0 twice, MASK_DEFAULT is 3 twice. Combined rows are
// the OR of single ones: SDP is 1 | 2 = 3, SDP2 is 16 | 2 = 18. The number after the value counts
// the names in the row, which is why DPSE has 1 and nulls for the rest.
constexpr DDS_XMLHelperMaskName kPluginAndChannelNames[] = {
    QOLV_PLUGIN_ROW(3, "DDS_DISCOVERYCONFIG_BUILTIN_SDP", "DISCOVERYCONFIG_BUILTIN_SDP", "SDP"),
    QOLV_PLUGIN_ROW(4, "DDS_DISCOVERYCONFIG_BUILTIN_EDS", "DISCOVERYCONFIG_BUILTIN_EDS", "EDS"),
    QOLV_PLUGIN_ROW(1, "DDS_DISCOVERYCONFIG_BUILTIN_SPDP", "DISCOVERYCONFIG_BUILTIN_SPDP", "SPDP"),
    QOLV_PLUGIN_ROW(2, "DDS_DISCOVERYCONFIG_BUILTIN_SEDP", "DISCOVERYCONFIG_BUILTIN_SEDP", "SEDP"),
    QOLV_PLUGIN_ROW(0, "DDS_DISCOVERYCONFIG_BUILTIN_PLUGIN_MASK_NONE", "DISCOVERYCONFIG_BUILTIN_PLUGIN_MASK_NONE",
                    "MASK_NONE"),
    QOLV_PLUGIN_ROW(3, "DDS_DISCOVERYCONFIG_BUILTIN_PLUGIN_MASK_DEFAULT", "DISCOVERYCONFIG_BUILTIN_PLUGIN_MASK_DEFAULT",
                    "MASK_DEFAULT"),
    QOLV_PLUGIN_ROW(3, "DDS_DISCOVERYCONFIG_SERVICE_REQUEST_CHANNEL", "DISCOVERYCONFIG_SERVICE_REQUEST_CHANNEL",
                    "SERVICE_REQUEST_CHANNEL"),
    QOLV_PLUGIN_ROW(0xffffffffu, "DDS_DISCOVERYCONFIG_BUILTIN_CHANNEL_MASK_ALL",
                    "DISCOVERYCONFIG_ENABLED_BUILTIN_CHANNEL_MASK_ALL", "MASK_ALL"),
    QOLV_PLUGIN_ROW(0, "DDS_DISCOVERYCONFIG_BUILTIN_CHANNEL_MASK_NONE",
                    "DISCOVERYCONFIG_ENABLED_BUILTIN_CHANNEL_MASK_NONE", "MASK_NONE"),
    QOLV_PLUGIN_ROW(3, "DDS_DISCOVERYCONFIG_BUILTIN_CHANNEL_MASK_DEFAULT",
                    "DISCOVERYCONFIG_ENABLED_BUILTIN_CHANNEL_MASK_DEFAULT", "MASK_DEFAULT"),
    {8, 1, {"DPSE", nullptr, nullptr}, DDS_BOOLEAN_FALSE},
    QOLV_PLUGIN_ROW(16, "DDS_DISCOVERYCONFIG_BUILTIN_SPDP2", "DISCOVERYCONFIG_BUILTIN_SPDP2", "SPDP2"),
    QOLV_PLUGIN_ROW(18, "DDS_DISCOVERYCONFIG_BUILTIN_SDP2", "DISCOVERYCONFIG_BUILTIN_SDP2", "SDP2"),
};
#undef QOLV_PLUGIN_ROW

// Stops the build when a row is added or lost without this count being changed; values and names
// are not checked.
static_assert(sizeof kPluginAndChannelNames / sizeof kPluginAndChannelNames[0] == 13, "13 plug-in and channel rows");

constexpr EnumName kPurgeKinds[] = {
    {DDS_LIVELINESS_BASED_REMOTE_PARTICIPANT_PURGE, "LIVELINESS_BASED_REMOTE_PARTICIPANT_PURGE", nullptr},
    {DDS_NO_REMOTE_PARTICIPANT_PURGE, "NO_REMOTE_PARTICIPANT_PURGE", nullptr},
};

// The durations of the policy, by the element code of their element
// (xml_qos_dispatch.cpp).
struct Duration {
    // Has to equal the code found on the element stack for this element. The build does not check
    // it, and a wrong number would send a half to another duration or have it refused.
    DDS_Long code;
    // Relative to the policy itself, so it may be used only after route has put policy_offset
    // back.
    size_t place;
    // Needed only when the duration closes. Its halves are matched by code instead, because their
    // own tags are just sec or nanosec.
    const char *name;
};

#define QOLV_DURATION(CODE, MEMBER) \
    { CODE, offsetof(C, MEMBER), #MEMBER }
// The codes 62 to 72 do not occur in kRoutes, so a tag inside one of these durations passes the
// routing loop untouched and reaches the duration step.
constexpr Duration kDurations[] = {
    QOLV_DURATION(62, participant_liveliness_lease_duration),
    QOLV_DURATION(63, participant_liveliness_assert_period),
    QOLV_DURATION(64, participant_announcement_period),
    QOLV_DURATION(65, max_liveliness_loss_detection_period),
    QOLV_DURATION(66, min_initial_participant_announcement_period),
    QOLV_DURATION(67, max_initial_participant_announcement_period),
    QOLV_DURATION(68, default_domain_announcement_period),
    QOLV_DURATION(69, locator_reachability_assert_period),
    QOLV_DURATION(70, locator_reachability_lease_duration),
    QOLV_DURATION(71, locator_reachability_change_detection_period),
    QOLV_DURATION(72, dns_tracker_polling_period),
};
#undef QOLV_DURATION

// Durations of the writer data lifecycles: their reader has handled
// their halves already.
constexpr DDS_Long kLifecycleDurationCodes[] = {24, 25, 97};

// The readers the built-in endpoint records go to.
enum class Record {
    ReaderLimits,    // built-in topic reader resource limits
    ReaderProtocol,  // reliable reader protocol
    WriterProtocol,  // reliable writer protocol
    Lifecycle,       // writer data lifecycle
    PublishMode,     // publish mode, chosen by nested_policy_selector
    Asynchronous,    // asynchronous publisher
};

struct Route {
    DDS_Long code;  // element code of the child of discovery_config
    // Used twice, to form the member's address and to move policy_offset onto it, so that the
    // value written and the entry recorded concern the same member.
    size_t place;
    // Decides the type the member's address is cast to in route, so it has to fit the member at
    // place.
    Record record;
    // -1 leaves nested_policy_selector as it was; 0 to 4 tell the shared publish mode reader which
    // of the five members is meant.
    DDS_Long selector;
};

#define QOLV_ROUTE(CODE, MEMBER, RECORD) \
    { CODE, offsetof(C, MEMBER), Record::RECORD, -1 }
#define QOLV_PUBLISH_MODE(CODE, MEMBER, SELECTOR) \
    { CODE, offsetof(C, MEMBER), Record::PublishMode, SELECTOR }
// The codes are distinct, so the search can stop at the first match. Selectors do not follow the
// order of the codes: 58 has selector 0 and 57 has selector 1.
constexpr Route kRoutes[] = {
    QOLV_ROUTE(73, participant_reader_resource_limits, ReaderLimits),
    QOLV_ROUTE(74, publication_reader_resource_limits, ReaderLimits),
    QOLV_ROUTE(75, subscription_reader_resource_limits, ReaderLimits),
    QOLV_ROUTE(112, participant_configuration_reader_resource_limits, ReaderLimits),
    QOLV_ROUTE(76, publication_reader, ReaderProtocol),
    QOLV_ROUTE(77, subscription_reader, ReaderProtocol),
    QOLV_ROUTE(78, participant_message_reader, ReaderProtocol),
    QOLV_ROUTE(79, participant_proxy_reader, ReaderProtocol),
    QOLV_ROUTE(80, service_request_reader, ReaderProtocol),
    QOLV_ROUTE(81, secure_volatile_reader, ReaderProtocol),
    QOLV_ROUTE(113, participant_configuration_reader, ReaderProtocol),
    QOLV_ROUTE(82, publication_writer, WriterProtocol),
    QOLV_ROUTE(84, subscription_writer, WriterProtocol),
    QOLV_ROUTE(86, participant_message_writer, WriterProtocol),
    QOLV_ROUTE(87, participant_state_writer, WriterProtocol),
    QOLV_ROUTE(88, service_request_writer, WriterProtocol),
    QOLV_ROUTE(90, secure_volatile_writer, WriterProtocol),
    QOLV_ROUTE(114, participant_configuration_writer, WriterProtocol),
    QOLV_ROUTE(83, publication_writer_data_lifecycle, Lifecycle),
    QOLV_ROUTE(85, subscription_writer_data_lifecycle, Lifecycle),
    QOLV_ROUTE(89, service_request_writer_data_lifecycle, Lifecycle),
    QOLV_ROUTE(115, participant_configuration_writer_data_lifecycle, Lifecycle),
    QOLV_PUBLISH_MODE(58, publication_writer_publish_mode, 0),
    QOLV_PUBLISH_MODE(57, subscription_writer_publish_mode, 1),
    QOLV_PUBLISH_MODE(59, service_request_writer_publish_mode, 2),
    QOLV_PUBLISH_MODE(60, secure_volatile_writer_publish_mode, 3),
    QOLV_PUBLISH_MODE(111, participant_configuration_writer_publish_mode, 4),
    QOLV_ROUTE(61, asynchronous_publisher, Asynchronous),
};
#undef QOLV_ROUTE
#undef QOLV_PUBLISH_MODE

// 4 reader limits, 7 reader protocols, 7 writer protocols, 4 lifecycles, 5 publish modes and 1
// asynchronous publisher make 28.
static_assert(sizeof kRoutes / sizeof kRoutes[0] == 28, "28 built-in endpoint members");

// policy_offset on a member and the publish mode selector, for one call;
// both restored whatever the call did.
class NestedPolicy {
public:
    // The old selector is read in the initializer list, before the body can overwrite it.
    NestedPolicy(DDS_XMLQos *self, size_t place, DDS_Long selector)
        : self_(self), place_(place), selector_(self->nested_policy_selector) {
        // With the policy at 1000 and place 200, the offset becomes 1200 for the call, and a leaf
        // at 8 in the nested record means 1208.
        self_->policy_offset = static_cast<DDS_UnsignedShort>(self_->policy_offset + place_);
        if (selector >= 0) self_->nested_policy_selector = selector;
    }
    // Runs on every return from route. The offset is restored by subtraction, not from a saved
    // copy, so a reader that moves policy_offset further has to move it back before it returns.
    ~NestedPolicy() {
        self_->policy_offset = static_cast<DDS_UnsignedShort>(self_->policy_offset - place_);
        self_->nested_policy_selector = selector_;
    }
    // A copy would run the destructor a second time and subtract place twice.
    NestedPolicy(const NestedPolicy &) = delete;
    NestedPolicy &operator=(const NestedPolicy &) = delete;

private:
    DDS_XMLQos *self_;
    size_t place_;
    DDS_Long selector_;
};

// Done ends the handling of the element; GoOn offers it to the later steps of the discovery
// configuration handler.
enum class Routed { Done, GoOn };

// Passes the element to the reader of the route's record.
Routed route(DDS_XMLQos *self, const Route &r, const char *tag, const char *text, ZUVXMLContext *context) {
    // Has to come before the guard: places count from policy_offset, so with the offset already
    // moved r.place would be added twice.
    C *config = policyField<C>(self, 0);
    char *member = reinterpret_cast<char *>(config) + r.place;
    // The guard needs a name to live until the function returns; an unnamed temporary would
    // restore the offset before the reader ran.
    const NestedPolicy nested(self, r.place, r.selector);
    switch (r.record) {
        case Record::ReaderLimits:
            return DDS_XMLQos_onEndBuiltinTopicReaderResourceLimitsElement(self, reinterpret_cast<L *>(member), tag,
                                                                           text, nullptr, context)
                       ? Routed::Done
                       : Routed::GoOn;
        // This reader gets no member pointer and returns nothing. It depends on policy_offset for
        // its record, and only the error flag can end the handling here; without an error the tag
        // goes on, even if it was stored.
        case Record::Asynchronous:
            DDS_XMLQos_onEndAsynchronousPublisherElement(self, tag, text, context);
            return context->error != 0 ? Routed::Done : Routed::GoOn;
        case Record::ReaderProtocol:
            return DDS_XMLQos_onEndRtpsReliableReaderProtocolElement(
                       self, reinterpret_cast<DDS_RtpsReliableReaderProtocol_t *>(member), tag, text, nullptr, context)
                       ? Routed::Done
                       : Routed::GoOn;
        case Record::WriterProtocol:
            return DDS_XMLQos_onEndRtpsReliableWriterProtocolElement(
                       self, reinterpret_cast<DDS_RtpsReliableWriterProtocol_t *>(member), tag, text, nullptr, context)
                       ? Routed::Done
                       : Routed::GoOn;
        case Record::Lifecycle:
            // The delays' halves go on to be left alone below.
            DDS_XMLQos_onEndWriterDataLifecycleElement(
                self, reinterpret_cast<DDS_WriterDataLifecycleQosPolicy *>(member), tag, text, context);
            return Routed::GoOn;
        // One reader serves all five publish modes, told apart by the selector that the guard has
        // just set.
        case Record::PublishMode:
            DDS_XMLQos_onEndPublishModeElement(self, tag, text, context);
            return context->error != 0 ? Routed::Done : Routed::GoOn;
    }
    // Each enumerator returns above, so this is reached only by a value outside the enumeration.
    return Routed::GoOn;
}

// The plug-in and channel bit sets: stored and recorded only when the
// whole text is valid.
void storeBitSet(DDS_XMLQos *self, size_t place, const char *tag, const char *text, ZUVXMLContext *context,
                 const char *method) {
    // The bits are gathered in a local and then overwrite the field, so the element replaces the
    // former bits instead of adding to them.
    DDS_UnsignedLong value = 0;
    if (!DDS_XMLHelper_get_bitmask_values(&value, tag, text, kPluginAndChannelNames,
                                          sizeof kPluginAndChannelNames / sizeof kPluginAndChannelNames[0], context)) {
        DDSLog_exception(SUBMODULE, method, ZUVXML_LOG_PARSER_ILLEGAL_VALUE_ds, lineOf(context), tag);
        context->error = 1;
        return;
    }
    *policyField<DDS_UnsignedLong>(self, place) = value;
    recordEntry(self, place, sizeof(DDS_UnsignedLong), DDS_XML_QOS_COPY_FIELD);
}

// Step of the own leaves; true when the element was one.
bool ownLeaf(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context, const char *method) {
    // Names tested with tagIs ignore case, while those tested with strcmp have to match exactly:
    // Initial_Participant_Announcements is not taken here.
    if (tagIs(tag, "remote_participant_purge_kind")) {
        storeEnum(self, offsetof(C, remote_participant_purge_kind), kPurgeKinds, "remote_participant_purge_kind", text,
                  context, method);
    } else if (std::strcmp(tag, "initial_participant_announcements") == 0) {
        storeSigned(self, offsetof(C, initial_participant_announcements), text, context, method);
    } else if (std::strcmp(tag, "new_remote_participant_announcements") == 0) {
        storeSigned(self, offsetof(C, new_remote_participant_announcements), text, context, method);
    } else if (std::strcmp(tag, "endpoint_type_object_lb_serialization_threshold") == 0) {
        storeSigned(self, offsetof(C, endpoint_type_object_lb_serialization_threshold), text, context, method);
    } else if (std::strcmp(tag, "ignore_default_domain_announcements") == 0) {
        storeBoolean(self, offsetof(C, ignore_default_domain_announcements), text, context, method);
    } else if (tagIs(tag, "participant_message_reader_reliability_kind")) {
        storeEnum(self, offsetof(C, participant_message_reader_reliability_kind), kReliabilityKinds,
                  "participant_message_reader_reliability_kind", text, context, method);
    } else if (std::strcmp(tag, "max_participant_locators") == 0 ||
               std::strcmp(tag, "max_locators_per_discovered_participant") == 0 ||
               std::strcmp(tag, "cache_serialized_samples") == 0) {
        // Nothing is stored for these tags, but they count as handled, so no later step sees them.
        unsupportedTag(context, method, tag);
    } else {
        return false;
    }
    // True even when the value was refused: the tag was an own leaf, and the failure has been
    // dealt with by the store routine.
    return true;
}

// Null for a code that is no duration of this policy, which includes the 0 used for a half
// directly inside the policy element.
const Duration *durationOf(DDS_Long code) {
    for (const Duration &d : kDurations) {
        if (d.code == code) return &d;
    }
    return nullptr;
}

}  // namespace

extern "C" {

// Writes through limits but records through policy_offset, so the caller has to move policy_offset
// onto the same record first, as route does. The result tells whether the tag belongs to the
// record, not whether its value was good.
DDS_Boolean DDS_XMLQos_onEndBuiltinTopicReaderResourceLimitsElement(DDS_XMLQos *self, L *limits, const char *tag,
                                                                    const char *text, void *, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndBuiltinTopicReaderResourceLimitsElement";
    if (tagIs(tag, "max_samples_per_remote_writer") || tagIs(tag, "max_routes_per_writer")) {
        unsupportedTag(context, METHOD, tag);
        return DDS_BOOLEAN_TRUE;
    }
    for (const LimitLeaf &leaf : kLimitLeaves) {
        if (!tagIs(tag, leaf.name)) continue;
        char *field = reinterpret_cast<char *>(limits) + leaf.place;
        if (leaf.isBoolean) {
            DDS_Boolean value = DDS_BOOLEAN_FALSE;
            // The value is parsed into a local, so a bad text leaves both the field and the
            // entries as they were.
            if (DDS_XMLHelper_parse_boolean(&value, text, context, METHOD)) {
                *reinterpret_cast<DDS_Boolean *>(field) = value;
                recordEntry(self, leaf.place, sizeof(DDS_Boolean), DDS_XML_QOS_COPY_FIELD);
            }
        } else {
            DDS_Long value = 0;
            if (DDS_XMLHelper_parse_int(&value, text, context, METHOD)) {
                *reinterpret_cast<DDS_Long *>(field) = value;
                recordEntry(self, leaf.place, sizeof(DDS_Long), DDS_XML_QOS_COPY_FIELD);
            }
        }
        // Also reached after a failed parse, since the tag was recognised and must not be offered
        // to other steps.
        return DDS_BOOLEAN_TRUE;
    }
    return DDS_BOOLEAN_FALSE;
}

// When an element closes, element_stack[depth] holds the code of the element around it and the
// next slot its own. For a sec of 10 inside participant_liveliness_lease_duration, depth is 2 and
// slot 2 holds 62: no route matches, and 10 goes to that duration's seconds.
void DDS_XMLQos_onEndDiscoveryConfigElement(DDS_XMLQos *self, const char *tag, const char *text,
                                            ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndDiscoveryConfigElement";
    // Comes first and looks at no element code, so these names are taken at any depth. A leaf of a
    // nested record with the same name would not reach its reader.
    if (ownLeaf(self, tag, text, context, METHOD)) return;
    // A built-in endpoint record: the child of the policy element that is
    // or encloses the closing element.
    const DDS_Long child = self->depth >= 1 ? self->element_stack[2] : 0;
    for (const Route &r : kRoutes) {
        if (r.code == child) {
            // After GoOn the guard has already restored policy_offset, so the offsets within C
            // used below are valid again.
            if (route(self, r, tag, text, context) == Routed::Done) return;
            break;
        }
    }
    if (tagIs(tag, "builtin_discovery_plugins")) {
        storeBitSet(self, offsetof(C, builtin_discovery_plugins), tag, text, context, METHOD);
        return;
    }
    if (tagIs(tag, "enabled_builtin_channels")) {
        storeBitSet(self, offsetof(C, enabled_builtin_channels), tag, text, context, METHOD);
        return;
    }
    const bool isSec = tagIs(tag, "sec");
    if (isSec || tagIs(tag, "nanosec")) {
        const DDS_Long enclosing = self->depth >= 2 ? self->element_stack[self->depth] : 0;
        if (const Duration *d = durationOf(enclosing)) {
            storeDurationHalf(self, d->place, isSec, text, context, METHOD);
            return;
        }
        // No duration of this policy encloses the half. The text is still converted, so that a bad
        // number is reported as such and not as a missing field; the result is then dropped.
        DDS_Long sec = 0;
        DDS_UnsignedLong nanosec = 0;
        if (isSec ? !DDS_XMLHelper_parse_int(&sec, text, context, METHOD)
                  : !DDS_XMLHelper_parse_unsigned_int(&nanosec, text, context, METHOD)) {
            return;
        }
        (isSec ? self->sec_set : self->nanosec_set) = 1;
        // Route has already passed these halves to the lifecycle reader, so they end quietly here
        // instead of being refused as missing fields.
        for (DDS_Long code : kLifecycleDurationCodes) {
            if (code == enclosing) return;
        }
        missingField(context, METHOD);
        return;
    }
    // The durations are direct children of the policy element, so they close at depth 1; a deeper
    // element of the same name is left alone. A tag that matches nothing, such as the closing of a
    // nested record, ends here without effect.
    if (self->depth == 1) {
        for (const Duration &d : kDurations) {
            if (tagIs(tag, d.name)) {
                endDuration(self, tag, context, METHOD);
                return;
            }
        }
    }
}

}  // extern "C"
