// The record of pointer-valued properties loaded from configuration
// documents.
#include "qos/property_origin.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>

#include "dds_c/dds_c_property.h"
#include "qolvcore/reda_string.h"

namespace {

// Keeps one process-wide set of the values of properties whose name ends in "_ptr", guarded by a
// single mutex. The marking calls add to the set and the query looks a value up in it. The name is
// checked only on entry and is not stored, so an equal value under another name gets the same
// answer. A value has to be marked before the query for the mark to count.
struct Origins {
    std::mutex mutex;
    std::unordered_set<std::string> values;
    // Set when a value could not be recorded: no pointer value is trusted
    // from then on.
    bool incomplete = false;
};

Origins &origins() {
    static Origins *o = new Origins();  // lives for the process
    return *o;
}

bool isPointerName(const char *name) {
    if (name == nullptr) {
        return false;
    }
    // The length test keeps name + n - 4 from pointing before the string; a bare "_PTR" (n = 4)
    // still qualifies.
    const size_t n = std::strlen(name);
    return n >= 4 && REDAString_iCompare(name + n - 4, "_ptr") == 0;
}

}  // namespace

extern "C" {

void DDS_PropertyQosPolicy_mark_configured_propertyI(const char *name, const char *value) {
    if (!isPointerName(name) || value == nullptr) {
        return;
    }
    Origins &o = origins();
    std::lock_guard<std::mutex> lock(o.mutex);
    try {
        o.values.insert(value);
    } catch (...) {
        // The lost value could not be recognised later, so the query answers false for all values
        // until the clear call.
        o.incomplete = true;
    }
}

void DDS_PropertyQosPolicy_mark_configured_policyI(const DDS_PropertyQosPolicy *policy) {
    if (policy == nullptr) {
        return;
    }
    const DDS_Long n = DDS_PropertySeq_get_length(&policy->value);
    for (DDS_Long i = 0; i < n; ++i) {
        const DDS_Property_t *p = DDS_PropertySeq_get_reference(&policy->value, i);
        if (p != nullptr) {
            DDS_PropertyQosPolicy_mark_configured_propertyI(p->name, p->value);
        }
    }
}

DDS_Boolean DDS_PropertyQosPolicy_is_pointer_value_trustedI(const char *value) {
    if (value == nullptr) {
        return DDS_BOOLEAN_FALSE;
    }
    Origins &o = origins();
    std::lock_guard<std::mutex> lock(o.mutex);
    return !o.incomplete && o.values.count(value) == 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void DDS_PropertyQosPolicy_clear_configured_propertiesI(void) {
    Origins &o = origins();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.values.clear();
    o.incomplete = false;
}

}  // extern "C"
