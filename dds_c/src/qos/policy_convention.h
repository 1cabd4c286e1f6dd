// The operation set every policy record shares, written once: logging,
// equality of members, duration ranges, enumeration tables (names, parsing,
// core mapping, saving) and the save-against-base frame.  Each policy file
// states only its members, rules and names through these helpers.
#ifndef DDS_C_QOS_POLICY_CONVENTION_H
#define DDS_C_QOS_POLICY_CONVENTION_H

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_qos_policy.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_thread_settings.h"
#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "qolvcore/xml_save.h"
#include "runtime/log_private.h"
#include "xml/xml_save_helper.h"

// Every message of the policy records is logged under the infrastructure bit.
#define QosLog_exception(TEMPLATE, ...) \
    DDSLog_exception(DDS_SUBMODULE_MASK_INFRASTRUCTURE, __func__, TEMPLATE, ##__VA_ARGS__)
#define QosLog_warn(TEMPLATE, ...) DDSLog_warn(DDS_SUBMODULE_MASK_INFRASTRUCTURE, __func__, TEMPLATE, ##__VA_ARGS__)
#define QosLog_exceptionTemplate(TEMPLATE, FMT, ...) \
    DDSLog_exceptionTemplate(DDS_SUBMODULE_MASK_INFRASTRUCTURE, __func__, TEMPLATE, FMT, ##__VA_ARGS__)
#define QosLog_warnTemplate(TEMPLATE, FMT, ...) \
    DDSLog_warnTemplate(DDS_SUBMODULE_MASK_INFRASTRUCTURE, __func__, TEMPLATE, FMT, ##__VA_ARGS__)

namespace qolv::qos {

inline DDS_Boolean toBoolean(bool b) { return b ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE; }

// ---- Equality ------------------------------------------------------------

// Null handling shared by the equals operations: two nulls are equal, one
// null is not; otherwise the record's own comparison decides.
template <class T, class Cmp>
DDS_Boolean nullSafeEquals(const T *left, const T *right, Cmp cmp) {
    if (left == nullptr || right == nullptr) {
        return toBoolean(left == right);
    }
    return toBoolean(left == right || cmp(*left, *right));
}

inline bool durationEq(const DDS_Duration_t &a, const DDS_Duration_t &b) { return DDS_Duration_compare(&a, &b) == 0; }

inline bool stringEq(const char *a, const char *b) { return DDS_String_equals(a, b) != DDS_BOOLEAN_FALSE; }

inline bool stringSeqEq(const DDS_StringSeq &a, const DDS_StringSeq &b) { return DDS_StringSeq_equals(&a, &b) != 0; }

inline bool threadEq(const DDS_ThreadSettings_t &a, const DDS_ThreadSettings_t &b) {
    return DDS_ThreadSettings_is_equal(&a, &b) != 0;
}

// ---- Durations -------------------------------------------------------------

enum class LowerBound { Zero, OneNanosecond };

// One year: the longest finite duration a policy accepts.
constexpr DDS_Long kMaxDurationSec = 31536000;

inline bool isInfinite(const DDS_Duration_t &d) {
    return d.sec == DDS_DURATION_INFINITE_SEC || d.nanosec == DDS_DURATION_INFINITE_NSEC || d.nanosec == 0xffffffffU;
}

// lower <= d <= one year, or d infinite when allowed.
inline bool durationInRange(const DDS_Duration_t &d, LowerBound lower, bool infiniteAllowed = true) {
    if (isInfinite(d)) {
        return infiniteAllowed;
    }
    const DDS_Duration_t low = {0, lower == LowerBound::OneNanosecond ? 1U : 0U};
    const DDS_Duration_t high = {kMaxDurationSec, 0};
    return DDS_Duration_compare(&d, &low) >= 0 && DDS_Duration_compare(&d, &high) <= 0;
}

// ---- Enumerations ----------------------------------------------------------

// One enumerator: its value, its name without "DDS_" and an optional
// short form accepted by the parser.
struct EnumName {
    DDS_Long value;
    const char *name;
    const char *shortForm;
};

template <size_t N>
using EnumTable = EnumName[N];

// The enumerator's name (without "DDS_"), or null for an unknown value.
template <size_t N>
const char *enumName(const EnumName (&table)[N], DDS_Long value) {
    for (const EnumName &e : table) {
        if (e.value == value) {
            return e.name;
        }
    }
    return nullptr;
}

// Case-blind match against "DDS_" + name, then name, then the short form;
// enumerators are tried in declared order.
template <size_t N>
bool parseEnum(const EnumName (&table)[N], const char *text, DDS_Long *out) {
    if (text == nullptr || out == nullptr) {
        return false;
    }
    const bool prefixed = (text[0] == 'D' || text[0] == 'd') && (text[1] == 'D' || text[1] == 'd') &&
                          (text[2] == 'S' || text[2] == 's') && text[3] == '_';
    for (const EnumName &e : table) {
        if ((prefixed && REDAString_iCompare(text + 4, e.name) == 0) || REDAString_iCompare(text, e.name) == 0 ||
            (e.shortForm != nullptr && REDAString_iCompare(text, e.shortForm) == 0)) {
            *out = e.value;
            return true;
        }
    }
    return false;
}

template <class E, size_t N>
DDS_Boolean parseEnumInto(const EnumName (&table)[N], const char *text, E *out) {
    DDS_Long v = 0;
    if (!parseEnum(table, text, &v)) {
        return DDS_BOOLEAN_FALSE;
    }
    *out = static_cast<E>(v);
    return DDS_BOOLEAN_TRUE;
}

// ---- Saving -------------------------------------------------------------------

// Address of base's member, or null without a base: the comparison value
// of the member helpers.
template <class T, class M>
const M *baseOf(const T *base, M T::*member) {
    return base != nullptr ? &(base->*member) : nullptr;
}

// The frame of every record save: nothing once the context failed or when
// the base equals the record; otherwise the element is opened on
// construction and closed on destruction, unless a member failed (the
// element then stays open and the error flag set).
class SaveElement {
public:
    template <class T, class Eq>
    SaveElement(const char *name, const T *self, const T *base, ZUVXMLSaveContext *ctx, Eq equals)
        : name_(name), ctx_(ctx) {
        if (ctx->error != 0 || (base != nullptr && equals(self, base))) {
            return;
        }
        DDS_XMLHelper_save_tag(name_, DDS_XML_TAG_CONTAINER_OPEN, ctx_);
        open_ = true;
    }
    SaveElement(const char *name, ZUVXMLSaveContext *ctx) : name_(name), ctx_(ctx) {
        if (ctx->error != 0) {
            return;
        }
        DDS_XMLHelper_save_tag(name_, DDS_XML_TAG_CONTAINER_OPEN, ctx_);
        open_ = true;
    }
    ~SaveElement() {
        if (open_ && ctx_->error == 0) {
            DDS_XMLHelper_save_tag(name_, DDS_XML_TAG_CONTAINER_CLOSE, ctx_);
        }
    }
    SaveElement(const SaveElement &) = delete;
    SaveElement &operator=(const SaveElement &) = delete;

    // False when nothing is to be written.
    explicit operator bool() const { return open_ && ctx_->error == 0; }
    ZUVXMLSaveContext *context() const { return ctx_; }
    const char *name() const { return name_; }

private:
    const char *name_;
    ZUVXMLSaveContext *ctx_;
    bool open_ = false;
};

// Marks the save failed: the inconsistent-entity message and the error flag.
inline void saveFailed(ZUVXMLSaveContext *ctx, const char *element, const char *member, const char *method) {
    DDSLog_exception(DDS_SUBMODULE_MASK_INFRASTRUCTURE, method, DDS_LOG_SAVE_INCONSISTENT_ENTITY_ss, element, member);
    ctx->error = 1;
}

// Writes an enumeration member by name when there is no base or it differs;
// an unknown value fails the save.  Returns false once the save failed.
template <size_t N>
bool saveEnum(const SaveElement &elem, const char *member, const EnumName (&table)[N], DDS_Long value,
              const DDS_Long *base, const char *method) {
    if (!elem) {
        return false;
    }
    const char *text = enumName(table, value);
    if (text == nullptr) {
        saveFailed(elem.context(), elem.name(), member, method);
        return false;
    }
    if (base == nullptr || *base != value) {
        DDS_XMLHelper_save_string(member, text, nullptr, DDS_BOOLEAN_FALSE, elem.context());
    }
    return true;
}

template <class E>
const DDS_Long *enumBase(const E *base) {
    static_assert(sizeof(E) == sizeof(DDS_Long));
    return reinterpret_cast<const DDS_Long *>(base);
}

// ---- Core enumeration mapping ----------------------------------------------

// Maps value when it lies in [0, last]; otherwise logs through onError and
// leaves the target unchanged.
template <class OnError>
DDS_ReturnCode_t mapKind(DDS_Long value, DDS_Long last, int32_t *target, OnError onError) {
    if (value < 0 || value > last) {
        onError();
        return DDS_RETCODE_BAD_PARAMETER;
    }
    *target = value;
    return DDS_RETCODE_OK;
}

// Copies src into a string the target record owns: in place when its block
// is large enough, else into a new block; a null src frees it.  False when
// the heap is exhausted (the target is then unchanged).
inline bool copyIntoOwned(char **target, const char *src) {
    if (src == nullptr) {
        DDS_String_free(*target);
        *target = nullptr;
        return true;
    }
    const size_t needed = std::strlen(src) + 1;
    if (*target != nullptr && ZUVOsapiHeap_getBlockSize(*target) >= needed) {
        std::memcpy(*target, src, needed);
        return true;
    }
    char *copy = DDS_String_dup(src);
    if (copy == nullptr) {
        return false;
    }
    DDS_String_free(*target);
    *target = copy;
    return true;
}

// Replaces *target by a copy of src (null frees it), writing into the
// target's own buffer when its text is at least as long.  False when the
// heap is exhausted (the target is then unchanged).
inline bool copyExpression(char **target, const char *src) {
    if (src == nullptr) {
        DDS_String_free(*target);
        *target = nullptr;
        return true;
    }
    const size_t length = std::strlen(src);
    if (*target != nullptr && std::strlen(*target) >= length) {
        std::memcpy(*target, src, length + 1);
        return true;
    }
    char *copy = DDS_String_dup(src);
    if (copy == nullptr) {
        return false;
    }
    DDS_String_free(*target);
    *target = copy;
    return true;
}

// True (and logged as a bad parameter of method) when the policy or the
// core record it converts to or from is null.
inline bool nullConversionArguments(const void *self, const void *property, const char *method) {
    if (self == nullptr || property == nullptr) {
        DDSLog_exception(DDS_SUBMODULE_MASK_INFRASTRUCTURE, method, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "property");
        return true;
    }
    return false;
}

inline int32_t boolToCore(DDS_Boolean b) { return b ? 1 : 0; }
inline DDS_Boolean boolFromCore(int32_t v) { return toBoolean(v != 0); }

}  // namespace qolv::qos

#endif
