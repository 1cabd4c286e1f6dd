// Thread settings: initialisation, copy and conversion of the CPU list
// to and from the core's CPU bitmap.
#include "dds_c/dds_c_thread_settings.h"

#include <cstring>

#include "qolvcore/osapi_thread.h"
#include "runtime/log_private.h"

// Keeps a thread's settings usable on both sides: the application's record with a CPU list, and
// the core's bitmap with one bit per CPU. The list is turned into bits by one helper, which serves
// both the conversion and the equality test, so the order of CPUs in the list carries no meaning.
// Equality in turn decides whether a save writes anything. A record must be initialised before it
// is copied into, reset to defaults or filled from a bitmap, because those steps work on its
// existing CPU sequence.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

namespace {

// The rotation as stored: applications may put any number there.
DDS_Long rawRotation(const DDS_ThreadSettings_t *self) {
    // The bytes are copied instead of reading the enum, since a stored number outside the enum's
    // range is not a value the compiler has to respect. The copy needs both types to have the same
    // size.
    static_assert(sizeof(self->cpu_rotation) == sizeof(DDS_Long));
    DDS_Long raw = 0;
    std::memcpy(&raw, &self->cpu_rotation, sizeof(raw));
    return raw;
}

// Clears the bitmap and sets the list's CPUs (those above 1023 ignored).
void setCpus(ZUVOsapiCpuBitmap *bitmap, const DDS_ThreadSettings_t &self) {
    // Clearing comes first because callers may pass a bitmap with old or uninitialised content, as
    // sameCpus does.
    ZUVOsapiCpuBitmap_clear(bitmap);
    const DDS_Long length = DDS_LongSeq_get_length(&self.cpu_list);
    for (DDS_Long i = 0; i < length; ++i) {
        // A negative entry turns into a huge unsigned number, -1 into 4294967295, and so is
        // ignored like other CPUs above 1023. A repeated CPU sets the same bit again.
        ZUVOsapiCpuBitmap_set(bitmap, static_cast<unsigned int>(DDS_LongSeq_get(&self.cpu_list, i)));
    }
}

}  // namespace

extern "C" {

// For raw memory: the CPU sequence is set up without releasing what was there. A record already in
// use goes through DDS_ThreadSettings_get_default instead.
void DDS_ThreadSettings_t_initialize(DDS_ThreadSettings_t *self) {
    if (self == nullptr) return;
    self->mask = DDS_THREAD_SETTINGS_KIND_MASK_DEFAULT;
    self->priority = DDS_THREAD_SETTINGS_PRIORITY_DEFAULT;
    self->stack_size = -1;
    DDS_LongSeq_initialize(&self->cpu_list);
    self->cpu_rotation = DDS_THREAD_SETTINGS_CPU_NO_ROTATION;
    self->num_uses = 0;
}

void DDS_ThreadSettings_t_finalize(DDS_ThreadSettings_t *self) {
    if (self == nullptr) return;
    // A sequence that cannot be finalised is only logged, as the function has no result to report
    // it with.
    if (!DDS_LongSeq_finalize(&self->cpu_list)) {
        DDSLog_exception(SUBMODULE, "DDS_ThreadSettings_t_finalize", DDS_LOG_SEQUENCE_NOT_OWNER);
    }
}

// The plain members are written before the CPU list, so a failed list copy returns null with self
// already partly changed.
DDS_ThreadSettings_t *DDS_ThreadSettings_t_copy(DDS_ThreadSettings_t *self, const DDS_ThreadSettings_t *from) {
    static const char *const METHOD_NAME = "DDS_ThreadSettings_t_copy";
    if (self == nullptr || from == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "from");
        return nullptr;
    }
    self->mask = from->mask;
    self->priority = from->priority;
    self->stack_size = from->stack_size;
    self->cpu_rotation = from->cpu_rotation;
    self->num_uses = from->num_uses;
    if (DDS_LongSeq_copy(&self->cpu_list, &from->cpu_list) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, "cpu_list");
        return nullptr;
    }
    return self;
}

DDS_ReturnCode_t DDS_ThreadSettings_cpuListToBitmap(ZUVOsapiCpuBitmap *bitmap, const DDS_ThreadSettings_t *self) {
    setCpus(bitmap, *self);
    bitmap->numUses = self->num_uses;
    // Read once as a plain number, so that the check below can compare values outside the enum.
    const DDS_Long rotation = rawRotation(self);
    if (rotation != DDS_THREAD_SETTINGS_CPU_NO_ROTATION && rotation != DDS_THREAD_SETTINGS_CPU_RR_ROTATION) {
        bitmap->rotation = 0;
        DDSLog_exception(SUBMODULE, "DDS_ThreadSettings_cpuListToBitmap", DDS_LOG_BAD_PARAMETER_s, "rotation");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    bitmap->rotation = rotation;
    return DDS_RETCODE_OK;
}

// Rebuilds the list in ascending order without repeats: a list of 3, 1, 1 sent to a bitmap and
// back returns as 1, 3.
DDS_ReturnCode_t DDS_ThreadSettings_CpuListFromBitmap(const ZUVOsapiCpuBitmap *bitmap, DDS_ThreadSettings_t *self) {
    static const char *const METHOD_NAME = "DDS_ThreadSettings_CpuListFromBitmap";
    self->num_uses = bitmap->numUses;
    // With no CPUs the list is emptied and the rotation reset, whatever rotation the bitmap holds;
    // a bad one is not reported on this path.
    if (bitmap->count == 0) {
        DDS_LongSeq_set_maximum(&self->cpu_list, 0);
        self->cpu_rotation = DDS_THREAD_SETTINGS_CPU_NO_ROTATION;
        return DDS_RETCODE_OK;
    }
    // The old CPUs must go first, because the loop appends at the current length.
    if (!DDS_LongSeq_set_length(&self->cpu_list, 0)) return DDS_RETCODE_ERROR;
    for (unsigned int cpu = 0; cpu < ZUV_OSAPI_CPU_BITMAP_MAX_CPUS; ++cpu) {
        if (!ZUVOsapiCpuBitmap_isSet(bitmap, cpu)) continue;
        const DDS_Long length = DDS_LongSeq_get_length(&self->cpu_list);
        // The slot has to exist before its reference is taken. For CPUs 0 and 4 the length grows
        // to 1, then to 2. On failure the CPUs added so far stay in the list.
        if (!DDS_LongSeq_ensure_length(&self->cpu_list, length + 1, length + 1)) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "cpu_list");
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
        *DDS_LongSeq_get_reference(&self->cpu_list, length) = static_cast<DDS_Long>(cpu);
    }
    // Checked before the cast, so no other number enters the enum. The CPU list is already filled
    // when this fails.
    if (bitmap->rotation != 0 && bitmap->rotation != 1) {
        self->cpu_rotation = DDS_THREAD_SETTINGS_CPU_NO_ROTATION;
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "rotation");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    self->cpu_rotation = static_cast<DDS_ThreadSettingsCpuRotationKind>(bitmap->rotation);
    return DDS_RETCODE_OK;
}

}  // extern "C"

// ---- Defaults, equality and saving ------------------------------------------

#include <string>

#include "dds_c/dds_c_string.h"
#include "qolvcore/xml_save.h"
#include "xml/xml_save_helper.h"

namespace {

// The same CPUs (in any order, the lists of equal length) and the same
// rotation: a record that differs only in its rotation must not compare
// equal, or a save against it would leave the rotation out.
bool sameCpus(const DDS_ThreadSettings_t &a, const DDS_ThreadSettings_t &b) {
    // The bitmaps alone would hide repeats and ignored CPUs: 1, 1 and 1 give the same bits but
    // differ in length.
    if (DDS_LongSeq_get_length(&a.cpu_list) != DDS_LongSeq_get_length(&b.cpu_list)) return false;
    ZUVOsapiCpuBitmap left;
    ZUVOsapiCpuBitmap right;
    setCpus(&left, a);
    setCpus(&right, b);
    left.rotation = rawRotation(&a);
    right.rotation = rawRotation(&b);
    return ZUVOsapiCpuBitmap_equals(&left, &right) != 0;
}

// "FLOATING_POINT|STDIO|REALTIME_PRIORITY|PRIORITY_ENFORCE" for the set bits.
std::string maskText(DDS_ThreadSettingsKindMask mask) {
    // The table's order fixes the order of the names in the text. Bits without an entry are left
    // out, and a mask with no listed bit gives an empty text.
    static const std::pair<DDS_ThreadSettingsKindMask, const char *> kNames[] = {
        {DDS_THREAD_SETTINGS_FLOATING_POINT, "FLOATING_POINT"},
        {DDS_THREAD_SETTINGS_STDIO, "STDIO"},
        {DDS_THREAD_SETTINGS_REALTIME_PRIORITY, "REALTIME_PRIORITY"},
        {DDS_THREAD_SETTINGS_PRIORITY_ENFORCE, "PRIORITY_ENFORCE"},
    };
    std::string text;
    for (const auto &[bit, name] : kNames) {
        if ((mask & bit) != 0) {
            text += text.empty() ? "" : "|";
            text += name;
        }
    }
    return text;
}

}  // namespace

extern "C" {

void DDS_ThreadSettings_get_default(DDS_ThreadSettings_t *self) {
    self->mask = DDS_THREAD_SETTINGS_KIND_MASK_DEFAULT;
    self->priority = DDS_THREAD_SETTINGS_PRIORITY_DEFAULT;
    self->stack_size = -1;
    // Shrinks the existing sequence to nothing, where an initialisation would drop its storage
    // unreleased.
    DDS_LongSeq_set_maximum(&self->cpu_list, 0);
    self->cpu_rotation = DDS_THREAD_SETTINGS_CPU_NO_ROTATION;
    self->num_uses = 0;
}

DDS_Boolean DDS_ThreadSettings_is_equal(const DDS_ThreadSettings_t *left, const DDS_ThreadSettings_t *right) {
    // The same pointer counts as equal, two nulls included; otherwise both must be non-null. The
    // bitmaps are built last, once the cheap members agree.
    const bool eq = left == right || (left->mask == right->mask && left->priority == right->priority &&
                                      left->stack_size == right->stack_size && left->num_uses == right->num_uses &&
                                      sameCpus(*left, *right));
    return eq ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Accepts any record unread; a rotation out of range shows up in the conversion to a bitmap.
DDS_Boolean DDS_ThreadSettings_is_consistentI(const DDS_ThreadSettings_t *) { return DDS_BOOLEAN_TRUE; }

void DDS_ThreadSettings_save(const char *name, const DDS_ThreadSettings_t *self, const DDS_ThreadSettings_t *base,
                             DDS_Boolean print_private, ZUVXMLSaveContext *context) {
    // A null base means that there is nothing to leave out; a record equal to its base produces no
    // element.
    if (context->error != 0 || (base != nullptr && DDS_ThreadSettings_is_equal(self, base))) {
        return;
    }
    DDS_XMLHelper_save_tag(name, DDS_XML_TAG_CONTAINER_OPEN, context);
    if (base == nullptr || base->mask != self->mask) {
        DDS_XMLHelper_save_string("mask", maskText(self->mask).c_str(), nullptr, DDS_BOOLEAN_FALSE, context);
    }
    // A priority that differs from the base is always written, the default
    // value included: leaving it out would reload the base's priority.
    DDS_XMLHelper_save_long("priority", self->priority, base != nullptr ? &base->priority : nullptr, DDS_BOOLEAN_FALSE,
                            context);
    DDS_XMLHelper_save_long("stack_size", self->stack_size, base != nullptr ? &base->stack_size : nullptr,
                            DDS_BOOLEAN_FALSE, context);
    DDS_XMLHelper_save_long_seq("cpu_list", &self->cpu_list, base != nullptr ? &base->cpu_list : nullptr, context);
    if (base == nullptr || base->cpu_rotation != self->cpu_rotation) {
        const char *rotation =
            self->cpu_rotation == DDS_THREAD_SETTINGS_CPU_NO_ROTATION   ? "THREAD_SETTINGS_CPU_NO_ROTATION"
            : self->cpu_rotation == DDS_THREAD_SETTINGS_CPU_RR_ROTATION ? "THREAD_SETTINGS_CPU_RR_ROTATION"
                                                                        : nullptr;
        // A rotation without a name cannot be written, so the context is marked failed, which
        // makes later saves that check it return at once.
        if (rotation == nullptr) {
            DDSLog_exception(SUBMODULE, "DDS_ThreadSettings_save", DDS_LOG_SAVE_INCONSISTENT_ENTITY_ss, name,
                             "cpu_rotation");
            context->error = 1;
            return;
        }
        DDS_XMLHelper_save_string("cpu_rotation", rotation, nullptr, DDS_BOOLEAN_FALSE, context);
    }
    if (print_private || self->num_uses != 0) {
        DDS_XMLHelper_save_long("num_uses", self->num_uses, base != nullptr ? &base->num_uses : nullptr,
                                DDS_BOOLEAN_TRUE, context);
    }
    DDS_XMLHelper_save_tag(name, DDS_XML_TAG_CONTAINER_CLOSE, context);
}

}  // extern "C"
