// Durability, the persistent-storage settings it embeds, and the
// durability service.
#include "qolvcore/pres_qos.h"
#include "qos/policy_convention.h"

using namespace qolv::qos;

namespace {

// Initializes, copies, compares, checks, converts and saves the durability policy, its embedded
// persistent storage settings and the durability service policy. The durability functions treat
// their own three fields directly and pass the rest to the matching storage function, whose
// failure they turn into their own result. The storage settings own two file names, so they are
// the only part that needs finalizing, and the copy and both conversions duplicate those names
// instead of sharing them. The tables link enumerators to their text, and unknown journal and
// synchronization kinds become OFF when converted or saved.
const EnumName kDurabilityKinds[] = {
    {DDS_VOLATILE_DURABILITY_QOS, "VOLATILE_DURABILITY_QOS", "VOLATILE"},
    {DDS_TRANSIENT_LOCAL_DURABILITY_QOS, "TRANSIENT_LOCAL_DURABILITY_QOS", "TRANSIENT_LOCAL"},
    {DDS_TRANSIENT_DURABILITY_QOS, "TRANSIENT_DURABILITY_QOS", "TRANSIENT"},
    {DDS_PERSISTENT_DURABILITY_QOS, "PERSISTENT_DURABILITY_QOS", "PERSISTENT"},
};

// This table and the next serve parsing only. Saving takes the journal and synchronization names
// from the core's text functions instead, so the text here has to keep agreeing with what those
// write, or a saved profile would not load again.
const EnumName kJournalKinds[] = {
    {DDS_DELETE_PERSISTENT_JOURNAL, "DELETE_PERSISTENT_JOURNAL", "DELETE"},
    {DDS_TRUNCATE_PERSISTENT_JOURNAL, "TRUNCATE_PERSISTENT_JOURNAL", "TRUNCATE"},
    {DDS_PERSIST_PERSISTENT_JOURNAL, "PERSIST_PERSISTENT_JOURNAL", "PERSIST"},
    {DDS_MEMORY_PERSISTENT_JOURNAL, "MEMORY_PERSISTENT_JOURNAL", "MEMORY"},
    {DDS_WAL_PERSISTENT_JOURNAL, "WAL_PERSISTENT_JOURNAL", "WAL"},
    {DDS_OFF_PERSISTENT_JOURNAL, "OFF_PERSISTENT_JOURNAL", "OFF"},
};

const EnumName kSynchronizationKinds[] = {
    {DDS_NORMAL_PERSISTENT_SYNCHRONIZATION, "NORMAL_PERSISTENT_SYNCHRONIZATION", "NORMAL"},
    {DDS_FULL_PERSISTENT_SYNCHRONIZATION, "FULL_PERSISTENT_SYNCHRONIZATION", "FULL"},
    {DDS_OFF_PERSISTENT_SYNCHRONIZATION, "OFF_PERSISTENT_SYNCHRONIZATION", "OFF"},
};

const EnumName kHistoryKinds[] = {
    {DDS_KEEP_LAST_HISTORY_QOS, "KEEP_LAST_HISTORY_QOS", nullptr},
    {DDS_KEEP_ALL_HISTORY_QOS, "KEEP_ALL_HISTORY_QOS", nullptr},
};

// The values go by position and so must follow the field order of the struct. Both names are null,
// which is consistent as long as storage is off, and it means that assigning this constant shares
// no string between records.
const DDS_PersistentStorageSettings kStorageDefault = {DDS_BOOLEAN_FALSE,
                                                       nullptr,
                                                       nullptr,
                                                       DDS_WAL_PERSISTENT_JOURNAL,
                                                       DDS_NORMAL_PERSISTENT_SYNCHRONIZATION,
                                                       DDS_BOOLEAN_TRUE,
                                                       DDS_BOOLEAN_TRUE,
                                                       {DDS_AUTO_COUNT, DDS_AUTO_COUNT, DDS_LENGTH_UNLIMITED},
                                                       {32, 32, DDS_AUTO_COUNT},
                                                       DDS_BOOLEAN_TRUE,
                                                       1};

// A kind from 0 up to just below OFF passes unchanged; the rest, such as a negative kind or one
// above OFF, becomes OFF. This relies on the policy and the core numbering their kinds alike and
// on OFF being the highest.
int32_t clampJournal(DDS_Long kind) {
    return kind >= 0 && kind < PRES_PERSISTENT_JOURNAL_OFF ? kind : PRES_PERSISTENT_JOURNAL_OFF;
}

int32_t clampSynchronization(DDS_Long kind) {
    return kind >= 0 && kind < PRES_PERSISTENT_SYNCHRONIZATION_OFF ? kind : PRES_PERSISTENT_SYNCHRONIZATION_OFF;
}

// Kinds are compared as they stand, without clamping, so two different unknown kinds are unequal
// although both convert to OFF. Every field counts even with storage disabled: two disabled
// settings with different file names are unequal.
bool storageEq(const DDS_PersistentStorageSettings &a, const DDS_PersistentStorageSettings &b) {
    return a.enable == b.enable && stringEq(a.file_name, b.file_name) &&
           stringEq(a.trace_file_name, b.trace_file_name) && a.journal_kind == b.journal_kind &&
           a.synchronization_kind == b.synchronization_kind && a.vacuum == b.vacuum && a.restore == b.restore &&
           DDS_AllocationSettings_equalsI(&a.writer_instance_cache_allocation, &b.writer_instance_cache_allocation) &&
           DDS_AllocationSettings_equalsI(&a.writer_sample_cache_allocation, &b.writer_sample_cache_allocation) &&
           a.writer_memory_state == b.writer_memory_state &&
           a.reader_checkpoint_frequency == b.reader_checkpoint_frequency;
}

bool durabilityEq(const DDS_DurabilityQosPolicy &a, const DDS_DurabilityQosPolicy &b) {
    return a.kind == b.kind && a.direct_communication == b.direct_communication && a.writer_depth == b.writer_depth &&
           storageEq(a.storage_settings, b.storage_settings);
}

bool serviceEq(const DDS_DurabilityServiceQosPolicy &a, const DDS_DurabilityServiceQosPolicy &b) {
    return durationEq(a.service_cleanup_delay, b.service_cleanup_delay) && a.history_kind == b.history_kind &&
           a.history_depth == b.history_depth && a.max_samples == b.max_samples && a.max_instances == b.max_instances &&
           a.max_samples_per_instance == b.max_samples_per_instance;
}

}  // namespace

extern "C" {

// By position: no cleanup delay, keep-last history of depth 1, then samples, instances and samples
// per instance, all unlimited.
const DDS_DurabilityServiceQosPolicy DDS_DURABILITY_SERVICE_QOS_POLICY_DEFAULT = {
    {0, 0}, DDS_KEEP_LAST_HISTORY_QOS, 1, DDS_LENGTH_UNLIMITED, DDS_LENGTH_UNLIMITED, DDS_LENGTH_UNLIMITED};

// ---- Persistent storage ----------------------------------------------------------

void DDS_PersistentStorageSettings_initialize(DDS_PersistentStorageSettings *self) {
    // A null self is ignored in silence. The assignment overwrites both name pointers without
    // freeing them, so this is for fresh or finalized settings; on settings in use the strings
    // would be lost.
    if (self != nullptr) {
        *self = kStorageDefault;
    }
}

void DDS_PersistentStorageSettings_finalize(DDS_PersistentStorageSettings *self) {
    if (self == nullptr) {
        return;
    }
    DDS_String_free(self->file_name);
    // Cleared so that a second finalize, or a later copy into these settings, does not meet a
    // freed pointer.
    self->file_name = nullptr;
    DDS_String_free(self->trace_file_name);
    self->trace_file_name = nullptr;
}

DDS_PersistentStorageSettings *DDS_PersistentStorageSettings_copy(DDS_PersistentStorageSettings *self,
                                                                  const DDS_PersistentStorageSettings *src) {
    if (self == nullptr || src == nullptr) {
        return nullptr;
    }
    // Copying onto itself must end here, before the strings are replaced by copies of themselves.
    if (self == src) {
        return self;
    }
    // The names come first because only they can fail. On failure the plain fields of self are
    // unchanged, though file_name may already hold the new name.
    if (!copyIntoOwned(&self->file_name, src->file_name) ||
        !copyIntoOwned(&self->trace_file_name, src->trace_file_name)) {
        return nullptr;
    }
    // The struct assignment would overwrite self's name pointers with those of src. They are set
    // aside and put back, since otherwise both records would point at the same strings and each
    // finalize would free them.
    char *fileName = self->file_name;
    char *traceFileName = self->trace_file_name;
    *self = *src;
    self->file_name = fileName;
    self->trace_file_name = traceFileName;
    return self;
}

DDS_Boolean DDS_PersistentStorageSettings_equals(const DDS_PersistentStorageSettings *left,
                                                 const DDS_PersistentStorageSettings *right) {
    return nullSafeEquals(left, right, storageEq);
}

// self must not be null. Disabled settings pass at once, whatever their other fields hold, so this
// has to be asked again after enable is turned on.
DDS_Boolean DDS_PersistentStorageSettings_isConsistent(const DDS_PersistentStorageSettings *self) {
    if (!self->enable) {
        return DDS_BOOLEAN_TRUE;
    }
    // The tests run in order and the first that fails is the only one reported. For instance, the
    // defaults with enable turned on fail on the file name, and the allocations are not looked at.
    const char *failure = nullptr;
    if (self->file_name == nullptr) {
        failure = "Enabling persistent storage requires setting storage_settings.file_name.\n";
    } else if (!DDS_AllocationSettings_is_consistent_with_limit(&self->writer_instance_cache_allocation, 1, 0x7fffffff,
                                                                1, 0x7fffffff)) {
        failure = "writer_instance_cache_allocation";
    } else if (!DDS_AllocationSettings_is_consistent_with_limit(&self->writer_sample_cache_allocation, 1, 0x7fffffff, 1,
                                                                0x7fffffff)) {
        failure = "writer_sample_cache_allocation";
    } else if (self->reader_checkpoint_frequency < 1 || self->reader_checkpoint_frequency > 1000000) {
        failure = "reader_checkpoint_frequency must be in the interval [1, 1000000]";
    }
    if (failure == nullptr) {
        return DDS_BOOLEAN_TRUE;
    }
    QosLog_exceptionTemplate(ZUV_LOG_INCONSISTENT_QOS_TEMPLATE, "%s", failure);
    return DDS_BOOLEAN_FALSE;
}

// The names are copied first, so a failed allocation returns before the plain fields are touched.
// The name pointers in dst must be null or strings it owns when this is called.
DDS_Boolean DDS_PersistentStorageSettings_toPresentationQos(const DDS_PersistentStorageSettings *self,
                                                            struct PRESPersistentStorageSettings *dst) {
    // The core record keeps its own copies of the strings, so that its
    // finalize never frees memory the policy still owns.
    if (!copyIntoOwned(&dst->fileName, self->file_name)) {
        QosLog_exceptionTemplate(ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "file_name.\n");
        return DDS_BOOLEAN_FALSE;
    }
    if (!copyIntoOwned(&dst->traceFileName, self->trace_file_name)) {
        QosLog_exceptionTemplate(ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "trace_file_name.\n");
        return DDS_BOOLEAN_FALSE;
    }
    dst->enable = boolToCore(self->enable);
    // Clamped, so that an out-of-range kind set by an application reaches the core as OFF instead
    // of as an unknown number.
    dst->journalKind = clampJournal(self->journal_kind);
    dst->synchronizationKind = clampSynchronization(self->synchronization_kind);
    dst->vacuum = boolToCore(self->vacuum);
    dst->restore = boolToCore(self->restore);
    DDS_AllocationSettings_to_reda_growth_property(&self->writer_instance_cache_allocation,
                                                   &dst->writerInstanceCacheAllocation, 1);
    DDS_AllocationSettings_to_reda_growth_property(&self->writer_sample_cache_allocation,
                                                   &dst->writerSampleCacheAllocation, 1);
    dst->writerMemoryState = self->writer_memory_state;
    dst->readerCheckpointFrequency = self->reader_checkpoint_frequency;
    return DDS_BOOLEAN_TRUE;
}

// Goes the other way round from toPresentationQos: plain fields first, names last. A false result
// therefore leaves self with the new plain values and one or both names not replaced.
DDS_Boolean DDS_PersistentStorageSettings_fromPresentationQos(DDS_PersistentStorageSettings *self,
                                                              const struct PRESPersistentStorageSettings *src) {
    self->enable = boolFromCore(src->enable);
    self->journal_kind = static_cast<DDS_PersistentJournalKind>(clampJournal(src->journalKind));
    self->synchronization_kind =
        static_cast<DDS_PersistentSynchronizationKind>(clampSynchronization(src->synchronizationKind));
    self->vacuum = boolFromCore(src->vacuum);
    self->restore = boolFromCore(src->restore);
    DDS_AllocationSettings_from_reda_growth_property(&self->writer_instance_cache_allocation,
                                                     &src->writerInstanceCacheAllocation, 1);
    DDS_AllocationSettings_from_reda_growth_property(&self->writer_sample_cache_allocation,
                                                     &src->writerSampleCacheAllocation, 1);
    self->writer_memory_state = boolFromCore(src->writerMemoryState);
    self->reader_checkpoint_frequency = src->readerCheckpointFrequency;
    // DDS_String_replace gives null for a null source as well as for a failed allocation. Only a
    // null result with a source present is an error; a null source simply leaves the policy
    // without a name.
    if (DDS_String_replace(&self->file_name, src->fileName) == nullptr && src->fileName != nullptr) {
        QosLog_exceptionTemplate(ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "file_name.\n");
        return DDS_BOOLEAN_FALSE;
    }
    if (DDS_String_replace(&self->trace_file_name, src->traceFileName) == nullptr && src->traceFileName != nullptr) {
        QosLog_exceptionTemplate(ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "trace_file_name.\n");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_PersistentStorageSettings_save(const char *name, const DDS_PersistentStorageSettings *self,
                                        const DDS_PersistentStorageSettings *base, struct ZUVXMLSaveContext *ctx) {
    using P = DDS_PersistentStorageSettings;
    // The comparison function lets the element be weighed against base as a whole; if elem comes
    // out false, no child is written.
    SaveElement elem(name, self, base, ctx, DDS_PersistentStorageSettings_equals);
    if (!elem) {
        return;
    }
    const DDS_Boolean no = DDS_BOOLEAN_FALSE;
    DDS_XMLHelper_save_bool("enable", self->enable, baseOf(base, &P::enable), no, ctx);
    // A name unset over a base's is written nil, so that it reloads unset.
    const DDS_Boolean hasBase = toBoolean(base != nullptr);
    // hasBase lets the writer tell apart the two reasons for a null base name: no base at all, or
    // a base whose name is unset.
    DDS_XMLHelper_save_nillable_string("file_name", self->file_name, hasBase,
                                       base != nullptr ? base->file_name : nullptr, ctx);
    DDS_XMLHelper_save_nillable_string("trace_file_name", self->trace_file_name, hasBase,
                                       base != nullptr ? base->trace_file_name : nullptr, ctx);
    // Both sides are clamped before they become text, so the comparison is between what the core
    // would use: an unknown kind over an OFF base gives the same name twice.
    DDS_XMLHelper_save_string(
        "journal_kind", PRESPersistentJournalKind_toStr(clampJournal(self->journal_kind)),
        base != nullptr ? PRESPersistentJournalKind_toStr(clampJournal(base->journal_kind)) : nullptr, no, ctx);
    DDS_XMLHelper_save_string(
        "synchronization_kind",
        PRESPersistentSynchronizationKind_toStr(clampSynchronization(self->synchronization_kind)),
        base != nullptr ? PRESPersistentSynchronizationKind_toStr(clampSynchronization(base->synchronization_kind))
                        : nullptr,
        no, ctx);
    DDS_XMLHelper_save_bool("vacuum", self->vacuum, baseOf(base, &P::vacuum), no, ctx);
    DDS_XMLHelper_save_bool("restore", self->restore, baseOf(base, &P::restore), no, ctx);
    DDS_AllocationSettings_save("writer_instance_cache_allocation", &self->writer_instance_cache_allocation,
                                baseOf(base, &P::writer_instance_cache_allocation), ctx);
    DDS_AllocationSettings_save("writer_sample_cache_allocation", &self->writer_sample_cache_allocation,
                                baseOf(base, &P::writer_sample_cache_allocation), ctx);
    DDS_XMLHelper_save_bool("writer_memory_state", self->writer_memory_state, baseOf(base, &P::writer_memory_state), no,
                            ctx);
    DDS_XMLHelper_save_unsigned_long("reader_checkpoint_frequency", self->reader_checkpoint_frequency,
                                     baseOf(base, &P::reader_checkpoint_frequency), ctx);
}

DDS_Boolean DDS_PersistentJournalKind_fromStr(DDS_PersistentJournalKind *out, const char *text) {
    return parseEnumInto(kJournalKinds, text, out);
}

DDS_Boolean DDS_PersistentSynchronizationKind_fromStr(DDS_PersistentSynchronizationKind *out, const char *text) {
    return parseEnumInto(kSynchronizationKinds, text, out);
}

// ---- Durability ------------------------------------------------------------------------

void DDS_DurabilityQosPolicy_initialize(DDS_DurabilityQosPolicy *self) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    self->kind = DDS_VOLATILE_DURABILITY_QOS;
    self->direct_communication = DDS_BOOLEAN_TRUE;
    // A marker value and not a real depth; the save below writes it by name.
    self->writer_depth = DDS_AUTO_WRITER_DEPTH;
    // Needed before the policy is copied into, compared or finalized, because it sets the two name
    // pointers to null.
    DDS_PersistentStorageSettings_initialize(&self->storage_settings);
}

void DDS_DurabilityQosPolicy_get_default(DDS_DurabilityQosPolicy *self) { DDS_DurabilityQosPolicy_initialize(self); }

void DDS_DurabilityQosPolicy_finalize(DDS_DurabilityQosPolicy *self) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    DDS_PersistentStorageSettings_finalize(&self->storage_settings);
}

// src may be self: the plain fields then assign to themselves and the storage copy returns early.
// Null signals failure.
DDS_DurabilityQosPolicy *DDS_DurabilityQosPolicy_copy(DDS_DurabilityQosPolicy *self,
                                                      const DDS_DurabilityQosPolicy *src) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    if (src == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "src");
        return nullptr;
    }
    self->kind = src->kind;
    self->direct_communication = src->direct_communication;
    self->writer_depth = src->writer_depth;
    // By now the plain fields are already taken over, so after a failed name copy self holds a mix
    // of both policies.
    if (DDS_PersistentStorageSettings_copy(&self->storage_settings, &src->storage_settings) == nullptr) {
        QosLog_exceptionTemplate(ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "storage_settings");
        return nullptr;
    }
    return self;
}

DDS_Boolean DDS_DurabilityQosPolicy_equals(const DDS_DurabilityQosPolicy *left, const DDS_DurabilityQosPolicy *right) {
    return nullSafeEquals(left, right, durabilityEq);
}

// Checks only the storage settings; the kind is tested when the policy is converted. A failure is
// logged twice, first with the exact cause, then with the field that holds it.
DDS_Boolean DDS_DurabilityQosPolicy_isConsistent(const DDS_DurabilityQosPolicy *self) {
    if (!DDS_PersistentStorageSettings_isConsistent(&self->storage_settings)) {
        QosLog_exceptionTemplate(ZUV_LOG_INCONSISTENT_QOS_TEMPLATE, "storage_settings");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Kinds go to the core by number, with PERSISTENT as the upper bound; the callback logs one that
// is refused as unknown.
DDS_ReturnCode_t DDS_DurabilityQosPolicy_to_presentation_durability_kind(DDS_DurabilityQosPolicyKind kind,
                                                                         int32_t *dst) {
    return mapKind(kind, DDS_PERSISTENT_DURABILITY_QOS, dst,
                   [] { QosLog_exception(DDS_LOG_SET_FAILURE_s, "durability (unknown kind)"); });
}

DDS_ReturnCode_t DDS_DurabilityQosPolicy_from_presentation_durability_kind(DDS_DurabilityQosPolicyKind *kind,
                                                                           int32_t src) {
    // The core value lands in a plain integer first, because kind points to an enumeration. It is
    // stored only after the range check, so an unknown value leaves *kind as it was.
    int32_t v = 0;
    const DDS_ReturnCode_t rc = mapKind(src, DDS_PERSISTENT_DURABILITY_QOS, &v,
                                        [] { QosLog_exception(DDS_LOG_GET_FAILURE_s, "durability (unknown kind)"); });
    if (rc == DDS_RETCODE_OK) {
        *kind = static_cast<DDS_DurabilityQosPolicyKind>(v);
    }
    return rc;
}

DDS_ReturnCode_t DDS_DurabilityQosPolicy_to_presentation_qos_policy(const DDS_DurabilityQosPolicy *self,
                                                                    struct PRESDurabilityQosPolicy *dst) {
    // Tested first, so that a bad kind changes nothing else in dst. It gives
    // DDS_RETCODE_BAD_PARAMETER, while names that could not be copied give DDS_RETCODE_ERROR.
    if (DDS_DurabilityQosPolicy_to_presentation_durability_kind(self->kind, &dst->kind) != DDS_RETCODE_OK) {
        QosLog_exceptionTemplate(ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "kind.\n");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    dst->directCommunication = boolToCore(self->direct_communication);
    dst->writerDepth = self->writer_depth;
    if (!DDS_PersistentStorageSettings_toPresentationQos(&self->storage_settings, &dst->storageSettings)) {
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DurabilityQosPolicy_from_presentation_qos_policy(DDS_DurabilityQosPolicy *self,
                                                                      const struct PRESDurabilityQosPolicy *src) {
    if (DDS_DurabilityQosPolicy_from_presentation_durability_kind(&self->kind, src->kind) != DDS_RETCODE_OK) {
        QosLog_exceptionTemplate(ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "kind.\n");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    self->direct_communication = boolFromCore(src->directCommunication);
    self->writer_depth = src->writerDepth;
    if (!DDS_PersistentStorageSettings_fromPresentationQos(&self->storage_settings, &src->storageSettings)) {
        QosLog_exceptionTemplate(ZUV_LOG_FAILED_TO_GET_TEMPLATE, "storage_settings.");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Gives the policy and the core record a buffer for each name. Answers 0 for success and 1 for
// failure. After success all four pointers are non-null, and names not set before are empty
// strings.
int DDS_DurabilityQosPolicy_setup_presentation_policy(DDS_DurabilityQosPolicy *self,
                                                      struct PRESDurabilityQosPolicy *dst, DDS_Long maxLength) {
    // A negative limit counts as 0. That still leaves room for the terminator written below,
    // because DDS_String_alloc adds one byte to the length asked for: a limit of 255 gives 256
    // bytes.
    const size_t length = maxLength < 0 ? 0 : static_cast<size_t>(maxLength);
    char **const slots[] = {&self->storage_settings.file_name, &dst->storageSettings.fileName,
                            &self->storage_settings.trace_file_name, &dst->storageSettings.traceFileName};
    for (char **slot : slots) {
        // A name already set is kept, whatever its length, so calling this again loses no string
        // and does not enlarge a short one.
        if (*slot != nullptr) {
            continue;
        }
        *slot = DDS_String_alloc(length);
        // Buffers made in earlier rounds stay with their records, whose finalize functions free
        // them.
        if (*slot == nullptr) {
            QosLog_exceptionTemplate(ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "file_name");
            return 1;
        }
        (*slot)[0] = '\0';
    }
    return 0;
}

void DDS_DurabilityQosPolicy_finalize_presentation_policy(struct PRESDurabilityQosPolicy *dst) {
    PRESDurabilityQosPolicy_finalize(dst);
}

void DDS_DurabilityQosPolicy_save(const DDS_DurabilityQosPolicy *self, const DDS_DurabilityQosPolicy *base,
                                  struct ZUVXMLSaveContext *ctx) {
    using D = DDS_DurabilityQosPolicy;
    SaveElement elem("durability", self, base, ctx, DDS_DurabilityQosPolicy_equals);
    // elem is not tested on its own here; it goes into saveEnum, and a false result from that ends
    // the save before the other fields. The kind is not clamped as the storage kinds are.
    if (!saveEnum(elem, "kind", kDurabilityKinds, self->kind, enumBase(baseOf(base, &D::kind)), __func__)) {
        return;
    }
    DDS_XMLHelper_save_bool("direct_communication", self->direct_communication, baseOf(base, &D::direct_communication),
                            DDS_BOOLEAN_FALSE, ctx);
    // Compared with base here because the value goes out in one of two forms; the helpers then get
    // a null base. With a base of 5, a depth of 5 writes nothing and the automatic depth writes
    // AUTO_WRITER_DEPTH.
    if (base == nullptr || base->writer_depth != self->writer_depth) {
        if (self->writer_depth == DDS_AUTO_WRITER_DEPTH) {
            DDS_XMLHelper_save_string("writer_depth", "AUTO_WRITER_DEPTH", nullptr, DDS_BOOLEAN_FALSE, ctx);
        } else {
            DDS_XMLHelper_save_long("writer_depth", self->writer_depth, nullptr, DDS_BOOLEAN_FALSE, ctx);
        }
    }
    DDS_PersistentStorageSettings_save("storage_settings", &self->storage_settings, baseOf(base, &D::storage_settings),
                                       ctx);
}

DDS_Boolean DDS_DurabilityQosPolicyKind_fromStr(DDS_DurabilityQosPolicyKind *out, const char *text) {
    return parseEnumInto(kDurabilityKinds, text, out);
}

// ---- Durability service -------------------------------------------------------------------

void DDS_DurabilityServiceQosPolicy_get_default(DDS_DurabilityServiceQosPolicy *self) {
    *self = DDS_DURABILITY_SERVICE_QOS_POLICY_DEFAULT;
}

DDS_Boolean DDS_DurabilityServiceQosPolicy_equals(const DDS_DurabilityServiceQosPolicy *left,
                                                  const DDS_DurabilityServiceQosPolicy *right) {
    return nullSafeEquals(left, right, serviceEq);
}

DDS_ReturnCode_t DDS_DurabilityServiceQosPolicy_to_presentation_qos_policy(const DDS_DurabilityServiceQosPolicy *self,
                                                                           struct PRESDurabilityServiceQosPolicy *dst) {
    // The delay is converted before the history kind, whose result can end the conversion, so on
    // failure it is already in dst while the depth and limits are not.
    DDS_Duration_to_ntp_time(&self->service_cleanup_delay, &dst->serviceCleanupDelay);
    const DDS_ReturnCode_t rc =
        DDS_HistoryQosPolicyKind_to_presentation_qos_policy_kind(&self->history_kind, &dst->history.kind);
    if (rc != DDS_RETCODE_OK) {
        return rc;
    }
    dst->history.depth = self->history_depth;
    dst->resourceLimits.maxSamples = self->max_samples;
    dst->resourceLimits.maxInstances = self->max_instances;
    dst->resourceLimits.maxSamplesPerInstance = self->max_samples_per_instance;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DurabilityServiceQosPolicy_from_presentation_qos_policy(
    DDS_DurabilityServiceQosPolicy *self, const struct PRESDurabilityServiceQosPolicy *src) {
    DDS_Duration_from_ntp_time(&self->service_cleanup_delay, &src->serviceCleanupDelay);
    // Takes the core value first and the policy field second, the opposite of the duration call
    // above, so the arguments are easy to swap.
    const DDS_ReturnCode_t rc =
        DDS_HistoryQosPolicyKind_from_presentation_qos_policy_kind(&src->history.kind, &self->history_kind);
    if (rc != DDS_RETCODE_OK) {
        return rc;
    }
    self->history_depth = src->history.depth;
    self->max_samples = src->resourceLimits.maxSamples;
    self->max_instances = src->resourceLimits.maxInstances;
    self->max_samples_per_instance = src->resourceLimits.maxSamplesPerInstance;
    return DDS_RETCODE_OK;
}

void DDS_DurabilityServiceQosPolicy_save(const DDS_DurabilityServiceQosPolicy *self,
                                         const DDS_DurabilityServiceQosPolicy *base, struct ZUVXMLSaveContext *ctx) {
    using S = DDS_DurabilityServiceQosPolicy;
    SaveElement elem("durability_service", self, base, ctx, DDS_DurabilityServiceQosPolicy_equals);
    if (!elem) {
        return;
    }
    const DDS_Boolean no = DDS_BOOLEAN_FALSE;
    DDS_Duration_save("service_cleanup_delay", &self->service_cleanup_delay, baseOf(base, &S::service_cleanup_delay),
                      no, ctx);
    // The cleanup delay has already been written when this fails, and the depth and limits are
    // then left out.
    if (!saveEnum(elem, "history_kind", kHistoryKinds, self->history_kind, enumBase(baseOf(base, &S::history_kind)),
                  __func__)) {
        return;
    }
    DDS_XMLHelper_save_long("history_depth", self->history_depth, baseOf(base, &S::history_depth), no, ctx);
    // The three limits can be DDS_LENGTH_UNLIMITED and so use the length writer; the depth above
    // is a plain number.
    DDS_XMLHelper_save_length("max_samples", self->max_samples, baseOf(base, &S::max_samples), no, ctx);
    DDS_XMLHelper_save_length("max_instances", self->max_instances, baseOf(base, &S::max_instances), no, ctx);
    DDS_XMLHelper_save_length("max_samples_per_instance", self->max_samples_per_instance,
                              baseOf(base, &S::max_samples_per_instance), no, ctx);
}

}  // extern "C"
