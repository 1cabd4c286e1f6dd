// Internal helpers shared by the property-policy sources.
#ifndef DDS_C_QOS_PROPERTY_PRIVATE_H
#define DDS_C_QOS_PROPERTY_PRIVATE_H

#include <cstring>

#include "dds_c/dds_c_policy_property.h"
#include "dds_c/dds_c_string.h"

namespace qolv::qos {

// The property of that exact name, or null (a null policy is logged).
DDS_Property_t *lookupProperty(const DDS_PropertyQosPolicy *policy, const char *name);
DDS_Long propertyCount(const DDS_PropertyQosPolicy *policy);
DDS_Property_t *propertyAt(const DDS_PropertyQosPolicy *policy, DDS_Long i);

// "prefix" + separator + "name" in a string that frees itself; null when
// either part is null or the heap is exhausted.
class PrefixedName {
public:
    PrefixedName(const char *prefix, const char *name, const char *separator = ".") {
        if (prefix == nullptr || name == nullptr) {
            return;
        }
        const size_t lp = std::strlen(prefix), ls = std::strlen(separator), ln = std::strlen(name);
        text_ = DDS_String_alloc(lp + ls + ln);
        if (text_ != nullptr) {
            std::memcpy(text_, prefix, lp);
            std::memcpy(text_ + lp, separator, ls);
            std::memcpy(text_ + lp + ls, name, ln + 1);
        }
    }
    ~PrefixedName() { DDS_String_free(text_); }
    PrefixedName(const PrefixedName &) = delete;
    PrefixedName &operator=(const PrefixedName &) = delete;
    const char *get() const { return text_; }

private:
    char *text_ = nullptr;
};

}  // namespace qolv::qos

#endif
