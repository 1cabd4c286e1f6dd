// The discovery configuration's XML form.  Plug-in bits and built-in
// channels are written by the names the XML loader reads, so a saved
// policy loads back equal.
#include <string>

#include "dds_c/dds_c_discovery_config.h"
#include "qos/discovery_config_members.h"
#include "qos/policy_convention.h"

using namespace qolv::qos;
namespace dc = qolv::qos::discovery_config;

namespace {

using DC = DDS_DiscoveryConfigQosPolicy;

// Writes one discovery configuration policy by walking the member table in its order and choosing
// a writer for each member from its kind. A member is reached through the byte offset in the
// table, so its kind has to match the type really stored there. The base policy travels along as a
// pointer that is null when there is no base, which lets the writers compare the two values. Masks
// are turned into names first, and a mask that cannot be named fails the save. The first failure
// ends the walk and leaves the remaining members unwritten.
constexpr const char *kElement = "discovery_config";
constexpr const char *kSaveMethod = "DDS_DiscoveryConfigQosPolicy_save";

// Both enumeration tables go to saveEnum together with the stored value, which saveMember reads as
// a DDS_Long. A new enumerator needs a row here before it can be saved by name.
const EnumName kPurgeKinds[] = {
    {DDS_LIVELINESS_BASED_REMOTE_PARTICIPANT_PURGE, "LIVELINESS_BASED_REMOTE_PARTICIPANT_PURGE", nullptr},
    {DDS_NO_REMOTE_PARTICIPANT_PURGE, "NO_REMOTE_PARTICIPANT_PURGE", nullptr},
};
const EnumName kReliabilityKinds[] = {
    {DDS_BEST_EFFORT_RELIABILITY_QOS, "BEST_EFFORT_RELIABILITY_QOS", nullptr},
    {DDS_RELIABLE_RELIABILITY_QOS, "RELIABLE_RELIABILITY_QOS", nullptr},
};

// Plug-in names as the loader reads them; combinations first, so that the
// usual masks keep their usual names.
struct MaskName {
    // May hold several bits at once. pluginText asks for all of them to be set, while channelText
    // asks for the whole mask to be equal.
    DDS_UnsignedLong bits;
    const char *name;
};
// The order matters because pluginText takes entries from the top and removes the bits each one
// covers. A combination placed below its parts would never be chosen, since its bits would already
// be gone.
constexpr MaskName kPluginNames[] = {
    {DDS_DISCOVERYCONFIG_BUILTIN_SDP, "DISCOVERYCONFIG_BUILTIN_SDP"},
    {DDS_DISCOVERYCONFIG_BUILTIN_SDP2, "DISCOVERYCONFIG_BUILTIN_SDP2"},
    {DDS_DISCOVERYCONFIG_BUILTIN_SPDP, "DISCOVERYCONFIG_BUILTIN_SPDP"},
    {DDS_DISCOVERYCONFIG_BUILTIN_SEDP, "DISCOVERYCONFIG_BUILTIN_SEDP"},
    {DDS_DISCOVERYCONFIG_BUILTIN_EDS, "DISCOVERYCONFIG_BUILTIN_EDS"},
    {DDS_DISCOVERYCONFIG_BUILTIN_DPSE, "DPSE"},
    {DDS_DISCOVERYCONFIG_BUILTIN_SPDP2, "DISCOVERYCONFIG_BUILTIN_SPDP2"},
};
constexpr MaskName kChannelNames[] = {
    {DDS_DISCOVERYCONFIG_BUILTIN_CHANNEL_MASK_ALL, "DISCOVERYCONFIG_ENABLED_BUILTIN_CHANNEL_MASK_ALL"},
    {DDS_DISCOVERYCONFIG_SERVICE_REQUEST_CHANNEL, "DISCOVERYCONFIG_SERVICE_REQUEST_CHANNEL"},
    {DDS_DISCOVERYCONFIG_BUILTIN_CHANNEL_MASK_NONE, "DISCOVERYCONFIG_ENABLED_BUILTIN_CHANNEL_MASK_NONE"},
};

// The "|"-joined names of every set plug-in bit; false when a bit has no
// name the loader reads.
bool pluginText(DDS_UnsignedLong mask, std::string *text) {
    // A mask of zero matches no table entry and would come out of the loop as an empty text with a
    // true result, so the "none" value gets its name before the loop.
    if (mask == DDS_DISCOVERYCONFIG_BUILTIN_PLUGIN_MASK_NONE) {
        *text = "DISCOVERYCONFIG_BUILTIN_PLUGIN_MASK_NONE";
        return true;
    }
    text->clear();
    for (const MaskName &n : kPluginNames) {
        // Every bit of an entry has to be present. For an entry with bits 0x3, a mask of 0x1 gives
        // 0x1 and not 0x3, so the entry is passed over and a later single-bit entry can still
        // match.
        if ((mask & n.bits) == n.bits) {
            if (!text->empty()) {
                text->push_back('|');
            }
            text->append(n.name);
            // Taking the named bits out keeps the parts of a combination from being named a second
            // time, and leaves in mask just the bits still without a name.
            mask &= ~n.bits;
        }
    }
    // Anything left over had no entry. The text may then already hold the names of the other bits,
    // so a caller must not use it after a false result.
    return mask == 0;
}

// Looks for the whole mask and does not build a joined list as pluginText does. A mask that mixes
// channels in a way the table does not list gives null, which saveMember turns into a failed save.
const char *channelText(DDS_UnsignedLong mask) {
    for (const MaskName &n : kChannelNames) {
        if (mask == n.bits) {
            return n.name;
        }
    }
    return nullptr;
}

void saveFragmentation(const char *name, const DDS_ParticipantProxyReaderFragmentationResourceLimits_t &v,
                       const DDS_ParticipantProxyReaderFragmentationResourceLimits_t *base, ZUVXMLSaveContext *ctx) {
    using F = DDS_ParticipantProxyReaderFragmentationResourceLimits_t;
    // The container is wrapped in one XML comment as a whole, and XML comments cannot nest, so
    // each member inside is written with its own commenting switched off.
    const DDS_Boolean no = DDS_BOOLEAN_FALSE;
    DDS_XMLHelper_save_comment_open(ctx);
    DDS_XMLHelper_save_tag(name, DDS_XML_TAG_CONTAINER_OPEN, ctx);
    DDS_XMLHelper_save_bool("disable_fragmentation_support", v.disable_fragmentation_support,
                            baseOf(base, &F::disable_fragmentation_support), no, ctx);
    DDS_XMLHelper_save_long("max_fragmented_samples", v.max_fragmented_samples,
                            baseOf(base, &F::max_fragmented_samples), no, ctx);
    DDS_XMLHelper_save_long("initial_fragmented_samples", v.initial_fragmented_samples,
                            baseOf(base, &F::initial_fragmented_samples), no, ctx);
    DDS_XMLHelper_save_long("max_fragmented_samples_per_remote_writer", v.max_fragmented_samples_per_remote_writer,
                            baseOf(base, &F::max_fragmented_samples_per_remote_writer), no, ctx);
    DDS_XMLHelper_save_length("max_fragments_per_sample", v.max_fragments_per_sample,
                              baseOf(base, &F::max_fragments_per_sample), no, ctx);
    DDS_XMLHelper_save_bool("dynamically_allocate_fragmented_samples", v.dynamically_allocate_fragmented_samples,
                            baseOf(base, &F::dynamically_allocate_fragmented_samples), no, ctx);
    // The closing tag has to come before the end of the comment. The other way round, the tag
    // would stand in the live XML without its opening partner.
    DDS_XMLHelper_save_tag(name, DDS_XML_TAG_CONTAINER_CLOSE, ctx);
    DDS_XMLHelper_save_comment_close(ctx);
}

// Carries a missing base through to the member writers as a null pointer. Calling at() on the base
// directly would need a policy to refer to, so each base access in the switch goes through here or
// tests for null first.
template <class T>
const T *memberOfBase(const DC *base, const dc::Member &m) {
    return base != nullptr ? &dc::at<T>(*base, m) : nullptr;
}

// Writes one member; false once the save failed.
bool saveMember(const SaveElement &elem, const dc::Member &m, const DC &self, const DC *base, DDS_Boolean internal) {
    ZUVXMLSaveContext *ctx = elem.context();
    // Hidden members are commented out by the writers that accept this flag. The reader protocol
    // case opens its own comment instead, and the fragmentation case is commented whatever the
    // flag says.
    const DDS_Boolean commented = toBoolean(m.hidden);
    switch (m.kind) {
        case dc::Kind::Duration:
            DDS_Duration_save(m.name, &dc::at<DDS_Duration_t>(self, m), memberOfBase<DDS_Duration_t>(base, m),
                              commented, ctx);
            break;
        case dc::Kind::Long:
            DDS_XMLHelper_save_long(m.name, dc::at<DDS_Long>(self, m), memberOfBase<DDS_Long>(base, m), commented, ctx);
            break;
        case dc::Kind::Boolean:
            DDS_XMLHelper_save_bool(m.name, dc::at<DDS_Boolean>(self, m), memberOfBase<DDS_Boolean>(base, m), commented,
                                    ctx);
            break;
        case dc::Kind::PurgeKind:
            return saveEnum(elem, m.name, kPurgeKinds, dc::at<DDS_Long>(self, m), memberOfBase<DDS_Long>(base, m),
                            kSaveMethod);
        case dc::Kind::ReliabilityKind:
            return saveEnum(elem, m.name, kReliabilityKinds, dc::at<DDS_Long>(self, m), memberOfBase<DDS_Long>(base, m),
                            kSaveMethod);
        case dc::Kind::PluginMask: {
            const DDS_UnsignedLong mask = dc::at<DDS_UnsignedLong>(self, m);
            std::string text;
            // The text is built before the base is looked at, so a mask with an unnamed bit fails
            // the save even when the base holds the same mask.
            if (!pluginText(mask, &text)) {
                saveFailed(ctx, kElement, m.name, kSaveMethod);
                return false;
            }
            // The comparison is made here on the numbers, and the string writer therefore gets a
            // null base. An equal mask is left out.
            if (base == nullptr || dc::at<DDS_UnsignedLong>(*base, m) != mask) {
                DDS_XMLHelper_save_string(m.name, text.c_str(), nullptr, DDS_BOOLEAN_FALSE, ctx);
            }
            break;
        }
        case dc::Kind::ChannelMask: {
            // No comparison with the base is made for this member: the channel name goes out each
            // time the member is reached.
            const char *text = channelText(dc::at<DDS_UnsignedLong>(self, m));
            if (text == nullptr) {
                saveFailed(ctx, kElement, m.name, kSaveMethod);
                return false;
            }
            DDS_XMLHelper_save_string(m.name, text, nullptr, DDS_BOOLEAN_FALSE, ctx);
            break;
        }
        case dc::Kind::ReaderProtocol: {
            // The liveliness reader's response delay matters only when it is
            // reliable.
            const bool withMaxDelay = m.offset != offsetof(DC, participant_message_reader) ||
                                      self.participant_message_reader_reliability_kind == DDS_RELIABLE_RELIABILITY_QOS;
            // The reader save comments members one by one; a hidden reader is
            // commented whole.
            if (m.hidden) {
                DDS_XMLHelper_save_comment_open(ctx);
            }
            DDS_RtpsReliableReaderProtocol_save(m.name, &dc::at<DDS_RtpsReliableReaderProtocol_t>(self, m),
                                                memberOfBase<DDS_RtpsReliableReaderProtocol_t>(base, m),
                                                DDS_BOOLEAN_FALSE, toBoolean(withMaxDelay), ctx);
            if (m.hidden) {
                DDS_XMLHelper_save_comment_close(ctx);
            }
            break;
        }
        case dc::Kind::WriterProtocol:
            DDS_RtpsReliableWriterProtocol_save(m.name, &dc::at<DDS_RtpsReliableWriterProtocol_t>(self, m),
                                                memberOfBase<DDS_RtpsReliableWriterProtocol_t>(base, m), commented,
                                                internal, ctx);
            break;
        case dc::Kind::ReaderLimits:
            DDS_BuiltinTopicReaderResourceLimits_save(m.name, &dc::at<DDS_BuiltinTopicReaderResourceLimits_t>(self, m),
                                                      memberOfBase<DDS_BuiltinTopicReaderResourceLimits_t>(base, m),
                                                      ctx);
            break;
        case dc::Kind::DataLifecycle:
            DDS_WriterDataLifecycleQosPolicy_save(m.name, &dc::at<DDS_WriterDataLifecycleQosPolicy>(self, m),
                                                  memberOfBase<DDS_WriterDataLifecycleQosPolicy>(base, m), ctx);
            break;
        case dc::Kind::PublishMode:
            DDS_PublishModeQosPolicy_save(m.name, &dc::at<DDS_PublishModeQosPolicy>(self, m),
                                          memberOfBase<DDS_PublishModeQosPolicy>(base, m), commented, ctx);
            break;
        case dc::Kind::LatencyBudget:
            DDS_LatencyBudgetQosPolicy_save(m.name, &dc::at<DDS_LatencyBudgetQosPolicy>(self, m),
                                            memberOfBase<DDS_LatencyBudgetQosPolicy>(base, m), commented, ctx);
            break;
        case dc::Kind::AsynchronousPublisher:
            DDS_AsynchronousPublisherQosPolicy_save(&dc::at<DDS_AsynchronousPublisherQosPolicy>(self, m),
                                                    memberOfBase<DDS_AsynchronousPublisherQosPolicy>(base, m), internal,
                                                    ctx);
            break;
        case dc::Kind::ProxyFragmentation:
            saveFragmentation(m.name, dc::at<DDS_ParticipantProxyReaderFragmentationResourceLimits_t>(self, m),
                              memberOfBase<DDS_ParticipantProxyReaderFragmentationResourceLimits_t>(base, m), ctx);
            break;
    }
    // The writers called in the switch do not hand a result back here, so their failures are
    // picked up from the shared context. Cases that learn of a failure directly have returned
    // before this point.
    return ctx->error == 0;
}

// The policy's working default, released on every exit.
struct WorkingDefault {
    DC policy;
    WorkingDefault() {
        // The record is set up first and then filled with the default values. The order must stay,
        // because the second call works on an initialized policy.
        DDS_DiscoveryConfigQosPolicy_initialize(&policy);
        DDS_DiscoveryConfigQosPolicy_get_default(&policy);
    }
    ~WorkingDefault() { DDS_DiscoveryConfigQosPolicy_finalize(&policy); }
    // A copy would hold the same inner pointers, and both destructors would then finalize them, so
    // copying is ruled out.
    WorkingDefault(const WorkingDefault &) = delete;
    WorkingDefault &operator=(const WorkingDefault &) = delete;
};

}  // namespace

extern "C" {

void DDS_DiscoveryConfigQosPolicy_save(const DC *self, const DC *base, DDS_Boolean internal,
                                       ZUVXMLSaveContext *context) {
    // The element gets the policy's own equality as a callback, adapted from DDS_Boolean to bool.
    // When the element tests false there is nothing to write, and the function leaves before a
    // default is built.
    SaveElement elem(kElement, self, base, context,
                     [](const DC *a, const DC *b) { return DDS_DiscoveryConfigQosPolicy_equals(a, b) != 0; });
    if (!elem) {
        return;
    }
    const WorkingDefault defaults;
    for (const dc::Member &m : dc::members()) {
        // True whenever there is no base. For visible members the result is not used here: they go
        // on to saveMember, where the base is passed to the writers.
        const bool differsFromBase = base == nullptr || !dc::memberEquals(m, *self, *base);
        if (m.hidden) {
            // Hidden members appear when asked for, when they differ from
            // the default, or when they differ from a given base.
            if (!differsFromBase || !(internal || (base != nullptr) || !dc::memberEquals(m, *self, defaults.policy))) {
                // With a base, the comparison with it decides alone: a hidden member equal to the
                // base is skipped even when internal is set. Without a base, the member needs
                // internal or a value different from the default to get past this point.
                continue;
            }
        }
        if (!saveMember(elem, m, *self, base, internal)) {
            // Leaving early still releases the working default and then the element, in the
            // reverse order of their construction.
            return;
        }
    }
}

}  // extern "C"
