// The pools of the built-in discovery readers: default, consistency,
// equality, fragmentation limits for the core and saving.
#include "dds_c/dds_c_discovery_config.h"
#include "qolvcore/disc_property.h"
#include "qos/policy_convention.h"
#include "qos/policy_rules.h"

using namespace qolv::qos;

namespace {

using BL = DDS_BuiltinTopicReaderResourceLimits_t;

// Selects which member pointer of a row is valid and which XML saver writes it. Long and Length
// both read a DDS_Long and compare alike; they part in the save loop, where Length goes through
// the length saver.
enum class Form { Long, Length, Flag };
// One row of the field table that drives both equality and saving. A Flag row has a null count and
// the other forms have a null flag, so form must be looked at before either pointer is used. The
// name serves as the XML element name and as the text logged when that field differs.
struct Member {
    const char *name;
    Form form;
    DDS_Long BL::*count;
    DDS_Boolean BL::*flag;
};

// Record order.
constexpr Member kMembers[] = {
    {"initial_samples", Form::Long, &BL::initial_samples, nullptr},
    {"max_samples", Form::Length, &BL::max_samples, nullptr},
    {"initial_infos", Form::Long, &BL::initial_infos, nullptr},
    {"max_infos", Form::Length, &BL::max_infos, nullptr},
    {"initial_outstanding_reads", Form::Long, &BL::initial_outstanding_reads, nullptr},
    {"max_outstanding_reads", Form::Length, &BL::max_outstanding_reads, nullptr},
    {"max_samples_per_read", Form::Long, &BL::max_samples_per_read, nullptr},
    {"disable_fragmentation_support", Form::Flag, nullptr, &BL::disable_fragmentation_support},
    {"max_fragmented_samples", Form::Long, &BL::max_fragmented_samples, nullptr},
    {"initial_fragmented_samples", Form::Long, &BL::initial_fragmented_samples, nullptr},
    {"max_fragmented_samples_per_remote_writer", Form::Long, &BL::max_fragmented_samples_per_remote_writer, nullptr},
    {"max_fragments_per_sample", Form::Length, &BL::max_fragments_per_sample, nullptr},
    {"dynamically_allocate_fragmented_samples", Form::Flag, nullptr, &BL::dynamically_allocate_fragmented_samples},
};

// Picks the member pointer by form, because the other one in the row is null and applying it to a
// record would be undefined behaviour.
bool memberEq(const Member &m, const BL &a, const BL &b) {
    return m.form == Form::Flag ? a.*m.flag == b.*m.flag : a.*m.count == b.*m.count;
}

// A finite maximum must not be below its initial count.
bool initialWithinMax(DDS_Long initial, DDS_Long max) { return max == DDS_LENGTH_UNLIMITED || initial <= max; }

}  // namespace

extern "C" {

// Values are matched to fields by position, so this list has to follow the declaration order of
// the struct. The pool values satisfy the consistency rules below: for example, 64 initial samples
// lie within 1 to 1000000, and an unlimited maximum satisfies the pair check whatever the initial
// count is.
const BL DDS_BUILTIN_TOPIC_READER_RESOURCE_LIMITS_DEFAULT = {
    64,                    // initial_samples
    DDS_LENGTH_UNLIMITED,  // max_samples
    64,                    // initial_infos
    DDS_LENGTH_UNLIMITED,  // max_infos
    2,                     // initial_outstanding_reads
    DDS_LENGTH_UNLIMITED,  // max_outstanding_reads
    1024,                  // max_samples_per_read
    DDS_BOOLEAN_FALSE,     // disable_fragmentation_support
    1024,                  // max_fragmented_samples
    4,                     // initial_fragmented_samples
    256,                   // max_fragmented_samples_per_remote_writer
    DDS_LENGTH_UNLIMITED,  // max_fragments_per_sample
    DDS_BOOLEAN_TRUE,      // dynamically_allocate_fragmented_samples
};

void DDS_BuiltinTopicReaderResourceLimits_get_default(BL *self) {
    *self = DDS_BUILTIN_TOPIC_READER_RESOURCE_LIMITS_DEFAULT;
}

DDS_Boolean DDS_BuiltinTopicReaderResourceLimits_is_consistent(const BL *s) {
    // The chain stops at the first rule that fails, so a record with several bad values is judged
    // on the earliest. Ranges come before the pair rule that uses them. With initial_samples 64
    // and max_samples 32 both ranges hold, yet the pair rule fails because 64 exceeds a finite 32.
    // The pointer is read unchecked and must not be null.
    Rules r(__func__);
    const bool ok = r.count(s->initial_samples, 1, 1000000, false, "initial_samples") &&
                    r.count(s->max_samples, 1, 1000000, true, "max_samples") &&
                    r.pair(initialWithinMax(s->initial_samples, s->max_samples), "initial_samples", "max_samples") &&
                    r.count(s->initial_infos, 1, 1000000, false, "initial_infos") &&
                    r.count(s->max_infos, 1, 1000000, true, "max_infos") &&
                    r.pair(initialWithinMax(s->initial_infos, s->max_infos), "initial_infos", "max_infos") &&
                    r.count(s->initial_outstanding_reads, 1, 1024, false, "initial_outstanding_reads") &&
                    r.count(s->max_outstanding_reads, 1, 1024, true, "max_outstanding_reads") &&
                    r.pair(initialWithinMax(s->initial_outstanding_reads, s->max_outstanding_reads),
                           "initial_outstanding_reads", "max_outstanding_reads") &&
                    r.count(s->max_samples_per_read, 1, 1024, false, "max_samples_per_read");
    return toBoolean(ok);
}

DDS_Boolean DDS_BuiltinTopicReaderResourceLimits_is_equal(const BL *left, const BL *right, DDS_Boolean log) {
    // Comparing the pointers first also makes two nulls equal, so the null branch below is reached
    // when exactly one side is null.
    if (left == right) {
        return DDS_BOOLEAN_TRUE;
    }
    if (left == nullptr || right == nullptr) {
        if (log) {
            QosLog_exception(DDS_LOG_IMMUTABLE_POLICY_s, "NULL parameter");
        }
        return DDS_BOOLEAN_FALSE;
    }
    // Table order decides which field is named in the log: when several differ, the first row that
    // does is reported and the rest are not compared.
    for (const Member &m : kMembers) {
        if (!memberEq(m, *left, *right)) {
            if (log) {
                QosLog_exception(DDS_LOG_IMMUTABLE_POLICY_s, m.name);
            }
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_BuiltinTopicReaderResourceLimits_to_PRESPsReaderFragmentationResourceLimits(
    const BL *self, PRESPsReaderFragmentationResourceLimits *dst) {
    // The two flags go through boolToCore, while the counts are assigned unchanged, so
    // DDS_LENGTH_UNLIMITED arrives in the core as the same number. Both pointers must be valid.
    dst->disableFragmentationSupport = boolToCore(self->disable_fragmentation_support);
    dst->dynamicallyAllocateFragmentedSamples = boolToCore(self->dynamically_allocate_fragmented_samples);
    dst->initialFragmentedSamples = self->initial_fragmented_samples;
    dst->maxFragmentedSamples = self->max_fragmented_samples;
    dst->maxFragmentedSamplesPerRemoteWriter = self->max_fragmented_samples_per_remote_writer;
    dst->maxFragmentsPerSample = self->max_fragments_per_sample;
}

void DDS_BuiltinTopicReaderResourceLimits_save(const char *name, const BL *self, const BL *base,
                                               ZUVXMLSaveContext *context) {
    // The comparison passes a false log argument, since a difference from the base is an ordinary
    // reason to save and not an immutable policy error.
    SaveElement elem(name, self, base, context, [](const BL *a, const BL *b) {
        return DDS_BuiltinTopicReaderResourceLimits_is_equal(a, b, DDS_BOOLEAN_FALSE) != 0;
    });
    if (!elem) {
        return;
    }
    const DDS_Boolean no = DDS_BOOLEAN_FALSE;
    // Elements are written in table order, and a field added to the struct needs a row in the
    // table to be both compared and saved.
    for (const Member &m : kMembers) {
        switch (m.form) {
            case Form::Long: DDS_XMLHelper_save_long(m.name, self->*m.count, baseOf(base, m.count), no, context); break;
            case Form::Length:
                DDS_XMLHelper_save_length(m.name, self->*m.count, baseOf(base, m.count), no, context);
                break;
            case Form::Flag: DDS_XMLHelper_save_bool(m.name, self->*m.flag, baseOf(base, m.flag), no, context); break;
        }
    }
}

}  // extern "C"
