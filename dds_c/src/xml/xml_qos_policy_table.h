// The policy elements a QoS element can hold: one row per tag and kind
// set, with the policy identifier, the element handler and the start-tag
// flags.  The rows live in xml_qos_policy_table.cpp; the start tag of a
// QoS element (xml_qos_dispatch.cpp) finds the row of its tag and kind.
#ifndef DDS_C_XML_XML_QOS_POLICY_TABLE_H
#define DDS_C_XML_XML_QOS_POLICY_TABLE_H

#include <array>
#include <cstddef>
#include <initializer_list>

#include "xml/xml_qos.h"

namespace qolv::xml {

// Start-tag flags of a row.
enum PolicyFlags : unsigned {
    kPolicyNone = 0,
    kPolicyDuration = 0x1,   // clears sec_set and nanosec_set
    kPolicyList = 0x2,       // clears the list-reset mark
    kPolicyNameValue = 0x4,  // property lists: pair state, "inherit" attribute
};

// A policy's place in each kind's QoS record; -1 where the kind does not
// hold it.  The kinds of a row are those with a place.
using PolicyPlaces = std::array<long, DDS_XML_QOS_KIND_COUNT>;

struct PolicyPlace {
    int kind;
    long place;
};

constexpr PolicyPlaces placesOf(std::initializer_list<PolicyPlace> places) {
    PolicyPlaces out{-1, -1, -1, -1, -1, -1, -1};
    for (const PolicyPlace &p : places) out[static_cast<size_t>(p.kind)] = p.place;
    return out;
}

struct PolicyElement {
    const char *tag;
    PolicyPlaces places;
    DDS_QosPolicyId_t id;
    // Reads the policy's elements into the record.  Every row has one; a
    // row without one would open the policy, warn that the tag is not
    // supported and store nothing.
    DDS_XMLQosElementHandler handler;
    unsigned flags;

    bool heldBy(DDS_XMLQosKind kind) const { return places[static_cast<size_t>(kind)] >= 0; }
};

// The row of tag (case ignored) for kind; tagKnown tells whether some
// row has the tag at all.
const PolicyElement *findPolicyElement(const char *tag, DDS_XMLQosKind kind, bool &tagKnown);

}  // namespace qolv::xml

#endif
