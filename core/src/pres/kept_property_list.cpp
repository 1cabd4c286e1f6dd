// The property and data-tag lists a core reader keeps of its QoS.
#include "pres/ps_entities.h"

namespace zuv::pres {

// Replaces the kept list with a deep copy, null strings becoming "", and returns a view into this
// object's storage that stays good until the next assign.
PRESSequenceProperty KeptPropertyList::assign(const PRESSequenceProperty &list) {
    std::vector<std::string> newNames;
    std::vector<std::string> newValues;
    for (uint32_t i = 0; list.element != nullptr && i < list.length; ++i) {
        newNames.emplace_back(list.element[i].name != nullptr ? list.element[i].name : "");
        newValues.emplace_back(list.element[i].value != nullptr ? list.element[i].value : "");
    }
    // The last allocation comes before the first swap, so one that throws leaves the old list
    // whole. The old elements stay until the end, so the list passed in may be the view returned
    // earlier.
    std::vector<PRESProperty> newElements(newNames.size());
    names.swap(newNames);
    values.swap(newValues);
    for (size_t i = 0; i < names.size(); ++i) {
        newElements[i].name = names[i].data();
        newElements[i].value = values[i].data();
        newElements[i].propagate = list.element[i].propagate;
    }
    elements.swap(newElements);
    PRESSequenceProperty view{};
    view.maximum = view.length = uint32_t(elements.size());
    view.element = elements.empty() ? nullptr : elements.data();
    return view;
}

}  // namespace zuv::pres
