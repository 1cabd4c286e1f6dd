// The value conventions every element handler follows, one routine each:
// how a signed, unsigned, boolean, enumeration, duration, string or list
// leaf is read from element text into a field of the open policy, which
// modification entry it records, and how a bad value is reported (logged
// under the handler's name with the parse line; the context's error flag
// set, which fails the parse).
//
// Places are relative to the open policy (policy_offset): a handler
// passes offsetof(<its policy record>, <field>).
#ifndef DDS_C_XML_XML_QOS_CONVENTION_H
#define DDS_C_XML_XML_QOS_CONVENTION_H

#include <cstddef>

#include "qolvcore/reda_string.h"
#include "qos/policy_convention.h"
#include "xml/xml_qos.h"

namespace qolv::xml {

// Enumerators: the name without "DDS_", accepted with and without it and
// ignoring case; a short form, when given, is accepted only as written
// (case ignored).  A row without a name has only its short form.
using qolv::qos::EnumName;

// The reliability and history kinds, which several policies' elements
// take.
inline constexpr EnumName kReliabilityKinds[] = {
    {DDS_BEST_EFFORT_RELIABILITY_QOS, "BEST_EFFORT_RELIABILITY_QOS", nullptr},
    {DDS_RELIABLE_RELIABILITY_QOS, "RELIABLE_RELIABILITY_QOS", nullptr},
};
inline constexpr EnumName kHistoryKinds[] = {
    {DDS_KEEP_LAST_HISTORY_QOS, "KEEP_LAST_HISTORY_QOS", nullptr},
    {DDS_KEEP_ALL_HISTORY_QOS, "KEEP_ALL_HISTORY_QOS", nullptr},
};

// The value of the first row that text names; false when none does.
bool findEnum(const EnumName *names, size_t count, const char *text, DDS_Long &value);
template <size_t N>
bool findEnum(const EnumName (&names)[N], const char *text, DDS_Long &value) {
    return findEnum(names, N, text, value);
}

// Records the entry of the field at place; false when memory ran out
// (the element then fails the parse).
bool recordEntry(DDS_XMLQos *self, size_t place, size_t size, DDS_XMLQosCopyKind kind);

// Number and boolean leaves: the field is written and its entry recorded
// only on success.
bool storeSigned(DDS_XMLQos *self, size_t place, const char *text, ZUVXMLContext *context, const char *method);
bool storeUnsigned(DDS_XMLQos *self, size_t place, const char *text, ZUVXMLContext *context, const char *method);
bool storeBoolean(DDS_XMLQos *self, size_t place, const char *text, ZUVXMLContext *context, const char *method);

// An enumeration leaf: an unknown name is logged as an illegal value of
// element and leaves the field; the entry is recorded either way.
bool storeEnum(DDS_XMLQos *self, size_t place, const EnumName *names, size_t count, const char *element,
               const char *text, ZUVXMLContext *context, const char *method);
template <size_t N>
bool storeEnum(DDS_XMLQos *self, size_t place, const EnumName (&names)[N], const char *element, const char *text,
               ZUVXMLContext *context, const char *method) {
    return storeEnum(self, place, names, N, element, text, context, method);
}

// The "sec" or "nanosec" child of the duration at durationPlace: stores
// the half, sets its flag, zeroes the other half (with its entry) unless
// that half's entry was the last one recorded, and records its entry.
bool storeDurationHalf(DDS_XMLQos *self, size_t durationPlace, bool isSec, const char *text, ZUVXMLContext *context,
                       const char *method);
// The duration element closed: the warning when exactly one half was given.
void endDuration(DDS_XMLQos *self, const char *element, ZUVXMLContext *context, const char *method);
// A policy with one duration: every "sec" and "nanosec" is its half, and
// durationElement closing ends it.  True when tag was one of the three.
bool handleDuration(DDS_XMLQos *self, const char *tag, const char *text, size_t durationPlace,
                    const char *durationElement, ZUVXMLContext *context, const char *method);

// A string leaf: the field is freed, then receives a copy of the text
// unless the element carried xsi:nil="true" (nilBit of nil_flags); a
// failed copy logs failureText.  The entry is recorded when the field
// was set (copied or nil).
bool storeString(DDS_XMLQos *self, size_t place, const char *text, unsigned nilBit, const char *failureText,
                 ZUVXMLContext *context, const char *method);

// A "sec" or "nanosec" whose enclosing element is no duration of the
// policy: the text is still converted (a bad number is reported as such),
// then the half's flag is set and the leaf refused as a field the policy
// does not have.  Nothing is stored.
void misplacedDurationHalf(DDS_XMLQos *self, bool isSec, const char *text, ZUVXMLContext *context, const char *method);

// Element names compare without regard to case.
// The first letters are compared here: most names a tag is tried
// against differ from it there, and are passed over without a call.
inline bool tagIs(const char *tag, const char *name) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return tag != nullptr && name != nullptr && lower(tag[0]) == lower(name[0]) && REDAString_iCompare(tag, name) == 0;
}

// A leaf by its element name and the place of its field.
struct LeafPlace {
    const char *name;
    size_t place;
};
const LeafPlace *findLeaf(const LeafPlace *leaves, size_t count, const char *tag);
template <size_t N>
const LeafPlace *findLeaf(const LeafPlace (&leaves)[N], const char *tag) {
    return findLeaf(leaves, N, tag);
}

// A duration of a policy with several: the element code of its element
// (xml_qos_dispatch.cpp), its name, its place, and whether its closing
// warns about a missing half.
struct DurationPlace {
    DDS_Long code;
    const char *name;
    size_t place;
    bool warns;
};
// A "sec" or "nanosec": stored into the duration whose element encloses
// it, refused as misplaced (misplacedDurationHalf) anywhere else.
void storeNestedDurationHalf(DDS_XMLQos *self, bool isSec, const char *text, const DurationPlace *durations,
                             size_t count, ZUVXMLContext *context, const char *method);
template <size_t N>
void storeNestedDurationHalf(DDS_XMLQos *self, bool isSec, const char *text, const DurationPlace (&durations)[N],
                             ZUVXMLContext *context, const char *method) {
    storeNestedDurationHalf(self, isSec, text, durations, N, context, method);
}
// The closing of one of the durations (true when tag names one): the
// missing-half warning for those that warn.
bool endNestedDuration(DDS_XMLQos *self, const char *tag, const DurationPlace *durations, size_t count,
                       ZUVXMLContext *context, const char *method);
template <size_t N>
bool endNestedDuration(DDS_XMLQos *self, const char *tag, const DurationPlace (&durations)[N], ZUVXMLContext *context,
                       const char *method) {
    return endNestedDuration(self, tag, durations, N, context, method);
}

// A GUID leaf: "GUID_AUTO" (with or without "DDS_") or 16 octets, stored
// only when all 16 were read.  The entry stands either way (a refused
// text fails the parse).
void storeGuid(DDS_XMLQos *self, size_t place, const char *text, ZUVXMLContext *context);

// The code of the element enclosing the one that closed (slot depth of
// the element stack), 0 directly inside the policy element, where slot 1
// holds the policy id instead.
inline DDS_Long enclosingCode(const DDS_XMLQos *self) {
    return self->depth >= 2 && self->depth <= DDS_XML_QOS_MAX_DEPTH ? self->element_stack[self->depth] : 0;
}

// Moves policy_offset to a record nested at place inside the open policy
// for the guard's lifetime, so that a shared sub-handler records its
// entries at the record's fields; restored on every way out.
class NestedRecord {
public:
    NestedRecord(DDS_XMLQos *self, size_t place) : self_(self), place_(static_cast<DDS_UnsignedShort>(place)) {
        self_->policy_offset = static_cast<DDS_UnsignedShort>(self_->policy_offset + place_);
    }
    ~NestedRecord() { self_->policy_offset = static_cast<DDS_UnsignedShort>(self_->policy_offset - place_); }
    NestedRecord(const NestedRecord &) = delete;
    NestedRecord &operator=(const NestedRecord &) = delete;

private:
    DDS_XMLQos *self_;
    DDS_UnsignedShort place_;
};

// A sub-handler's record must be the one policy_offset names (the caller
// moved it there); false, logged as an internal failure, otherwise, as
// the entries would name other fields.
bool atPolicyOffset(DDS_XMLQos *self, const void *record, ZUVXMLContext *context, const char *method);

// An internal failure of a sequence operation (the text of the step).
void internalFailure(ZUVXMLContext *context, const char *method, const char *text);
// A leaf that the policy does not have ("field does not exist in qos
// policy").
void missingField(ZUVXMLContext *context, const char *method);

// The list-reset rule: while the mark is clear, the list is emptied once
// and the mark set.  False after a logged failure.
template <class Seq>
bool resetListOnce(DDS_XMLQos *self, Seq *seq, DDS_Boolean (*setMaximum)(Seq *, DDS_Long),
                   DDS_Boolean (*setLength)(Seq *, DDS_Long), ZUVXMLContext *context, const char *method) {
    if (self->list_state != 0) return true;
    if (!setMaximum(seq, 0)) {
        internalFailure(context, method, "failed to set sequence maximum");
        return false;
    }
    if (!setLength(seq, 0)) {
        internalFailure(context, method, "failed to set sequence length");
        return false;
    }
    self->list_state = 1;
    return true;
}

// Appends a copy of text to a string list; false after a logged failure.
bool appendString(DDS_StringSeq *seq, const char *text, ZUVXMLContext *context, const char *method);

}  // namespace qolv::xml

#endif
