// Handlers of durability (with its persistent storage settings) and of the
// durability service, and the allocation settings sub-handler that the
// storage settings and the writer resource limits share.
#include "xml/xml_qos_convention.h"
#include "xml/xml_qos_handlers.h"
#include "xml/xml_qos_private.h"

// Stores the text of each closing durability or durability service leaf at its offset within the
// open policy and records the entry. Tables map plain leaves to offsets, and kinds, names and
// cache allocations get steps of their own. Count leaves rely on the element code that the start
// tag left for the enclosing allocation. The allocation sub-handler works on whatever record the
// policy offset currently selects, so its caller must select that record first.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

using namespace qolv::xml;

namespace {

// Element codes of the two cache allocations (xml_qos_dispatch.cpp).
constexpr DDS_Long kWriterSampleCacheAllocationCode = 127;
// Both numbers must follow the positions in kElementCodes, where these are the last two rows. A
// changed position there would send counts to the wrong allocation or to none.
constexpr DDS_Long kWriterInstanceCacheAllocationCode = 128;

constexpr EnumName kDurabilityKinds[] = {
    {DDS_VOLATILE_DURABILITY_QOS, "VOLATILE_DURABILITY_QOS", nullptr},
    {DDS_TRANSIENT_LOCAL_DURABILITY_QOS, "TRANSIENT_LOCAL_DURABILITY_QOS", nullptr},
    {DDS_TRANSIENT_DURABILITY_QOS, "TRANSIENT_DURABILITY_QOS", nullptr},
    {DDS_PERSISTENT_DURABILITY_QOS, "PERSISTENT_DURABILITY_QOS", nullptr},
};

// Holds only the symbolic value. Plain numbers for writer_depth are parsed separately when no name
// matches.
constexpr EnumName kWriterDepthNames[] = {
    {DDS_AUTO_WRITER_DEPTH, "AUTO_WRITER_DEPTH", nullptr},
};

using Durability = DDS_DurabilityQosPolicy;
using Storage = DDS_PersistentStorageSettings;

// Makes a storage field's offset relative to the whole durability policy, which is what the store
// helpers expect. If storage_settings began at byte 16, a field 8 bytes into it would give 24.
constexpr size_t storagePlace(size_t field) { return offsetof(Durability, storage_settings) + field; }

// direct_communication belongs to the policy itself and the rest to its storage settings, but one
// table serves both because each place is counted from the start of the policy.
constexpr LeafPlace kDurabilityBooleans[] = {
    {"direct_communication", offsetof(Durability, direct_communication)},
    {"enable", storagePlace(offsetof(Storage, enable))},
    {"vacuum", storagePlace(offsetof(Storage, vacuum))},
    {"restore", storagePlace(offsetof(Storage, restore))},
    {"writer_memory_state", storagePlace(offsetof(Storage, writer_memory_state))},
};

using Service = DDS_DurabilityServiceQosPolicy;

constexpr LeafPlace kServiceSigned[] = {
    {"history_depth", offsetof(Service, history_depth)},
    {"max_samples", offsetof(Service, max_samples)},
    {"max_instances", offsetof(Service, max_instances)},
    {"max_samples_per_instance", offsetof(Service, max_samples_per_instance)},
};

// journal_kind and synchronization_kind: the entry stands whether or not
// the name is known; an unknown name leaves the field.
template <class Kind>
void storeStorageKind(DDS_XMLQos *self, size_t place, DDS_Boolean (*fromStr)(Kind *, const char *), const char *element,
                      const char *text, ZUVXMLContext *context, const char *method) {
    // Recorded before the conversion, so the entry exists even when the name turns out to be
    // unknown and the context is marked as failed.
    recordEntry(self, place, sizeof(Kind), DDS_XML_QOS_COPY_FIELD);
    if (!fromStr(policyField<Kind>(self, place), text)) {
        DDSLog_exception(SUBMODULE, method, ZUVXML_LOG_PARSER_ILLEGAL_VALUE_ds, lineOf(context), element);
        context->error = 1;
    }
}

// A cache allocation leaf: only inside its allocation element.
void storageAllocation(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context,
                       const char *method) {
    size_t field = 0;
    // The three count names are the same in both allocations, so only the enclosing element tells
    // them apart. A max_count under code 127 goes to writer_sample_cache_allocation; under any
    // code but 127 or 128 it is reported as a missing field.
    switch (enclosingCode(self)) {
        case kWriterInstanceCacheAllocationCode: field = offsetof(Storage, writer_instance_cache_allocation); break;
        case kWriterSampleCacheAllocationCode: field = offsetof(Storage, writer_sample_cache_allocation); break;
        default: missingField(context, method); return;
    }
    // Must exist before the next line: it moves the policy offset to the chosen allocation, so
    // that offset 0 there means the allocation itself and the sub-handler's offsets are counted
    // from it.
    NestedRecord nested(self, storagePlace(field));
    DDS_XMLQos_onAllocationSettingsElement(self, policyField<DDS_AllocationSettings>(self, 0), tag, text, context);
}

}  // namespace

extern "C" {

// Tests the tag against one leaf after another and stores the first match. Closing containers such
// as storage_settings match nothing and pass without effect.
void DDS_XMLQos_onEndDurabilityElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndDurabilityElement";
    if (tagIs(tag, "kind")) {
        storeEnum(self, offsetof(Durability, kind), kDurabilityKinds, "kind", text, context, METHOD);
    } else if (tagIs(tag, "writer_depth")) {
        DDS_Long depth = 0;
        // The name is tried first and the number second. AUTO_WRITER_DEPTH is stored and recorded
        // here, while text such as 10 matches no name and goes to storeSigned.
        if (findEnum(kWriterDepthNames, text, depth)) {
            *policyField<DDS_Long>(self, offsetof(Durability, writer_depth)) = depth;
            recordEntry(self, offsetof(Durability, writer_depth), sizeof(DDS_Long), DDS_XML_QOS_COPY_FIELD);
        } else {
            storeSigned(self, offsetof(Durability, writer_depth), text, context, METHOD);
        }
    } else if (tagIs(tag, "file_name")) {
        // The nil bit is the one the start tag may have set from xsi:nil. Each of the two file
        // names has its own bit, so one can be nil without affecting the other.
        storeString(self, storagePlace(offsetof(Storage, file_name)), text, DDS_XML_QOS_NIL_FILE_NAME,
                    "cannot duplicate storage_settings.file_name", context, METHOD);
    } else if (tagIs(tag, "trace_file_name")) {
        storeString(self, storagePlace(offsetof(Storage, trace_file_name)), text, DDS_XML_QOS_NIL_TRACE_FILE_NAME,
                    "cannot duplicate storage_settings.trace_file_name", context, METHOD);
    } else if (tagIs(tag, "journal_kind")) {
        storeStorageKind(self, storagePlace(offsetof(Storage, journal_kind)), DDS_PersistentJournalKind_fromStr,
                         "journal_kind", text, context, METHOD);
    } else if (tagIs(tag, "synchronization_kind")) {
        storeStorageKind(self, storagePlace(offsetof(Storage, synchronization_kind)),
                         DDS_PersistentSynchronizationKind_fromStr, "synchronization_kind", text, context, METHOD);
    } else if (tagIs(tag, "initial_count") || tagIs(tag, "max_count") || tagIs(tag, "incremental_count")) {
        storageAllocation(self, tag, text, context, METHOD);
    } else if (tagIs(tag, "reader_checkpoint_frequency")) {
        storeUnsigned(self, storagePlace(offsetof(Storage, reader_checkpoint_frequency)), text, context, METHOD);
    } else if (const LeafPlace *leaf = findLeaf(kDurabilityBooleans, tag)) {
        storeBoolean(self, leaf->place, text, context, METHOD);
    }
}

// Offers the tag to the duration first and goes on to the other leaves only if it was not taken.
// Tags that match nothing are ignored.
void DDS_XMLQos_onEndDurabilityServiceElement(DDS_XMLQos *self, const char *tag, const char *text,
                                              ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndDurabilityServiceElement";
    // The policy's one duration: every sec and nanosec inside it is its own.
    if (handleDuration(self, tag, text, offsetof(Service, service_cleanup_delay), "service_cleanup_delay", context,
                       METHOD)) {
        return;
    }
    if (tagIs(tag, "history_kind")) {
        storeEnum(self, offsetof(Service, history_kind), kHistoryKinds, "history_kind", text, context, METHOD);
    } else if (const LeafPlace *leaf = findLeaf(kServiceSigned, tag)) {
        storeSigned(self, leaf->place, text, context, METHOD);
    }
}

// The result tells whether the tag was one of the three counts, not whether the value was stored.
// A bad number still returns true, and a null object, tag or context returns false.
DDS_Boolean DDS_XMLQos_onAllocationSettingsElement(DDS_XMLQos *self, DDS_AllocationSettings *settings, const char *tag,
                                                   const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onAllocationSettingsElement";
    using A = DDS_AllocationSettings;
    static constexpr LeafPlace kCounts[] = {
        {"initial_count", offsetof(A, initial_count)},
        {"max_count", offsetof(A, max_count)},
        {"incremental_count", offsetof(A, incremental_count)},
    };
    if (self == nullptr || tag == nullptr || context == nullptr) return DDS_BOOLEAN_FALSE;
    const LeafPlace *leaf = findLeaf(kCounts, tag);
    if (leaf == nullptr) return DDS_BOOLEAN_FALSE;
    // The leaf places are counted from the start of the settings, while storeSigned counts from
    // the policy offset. The two agree only when settings lies at that offset, so this is checked
    // before anything is stored.
    if (atPolicyOffset(self, settings, context, METHOD)) storeSigned(self, leaf->place, text, context, METHOD);
    return DDS_BOOLEAN_TRUE;
}

}  // extern "C"
