// What a read checks of a caller's sequence (length, maximum, ownership,
// contiguous buffer) and the length it sets afterwards, reached through
// the record itself instead of four exported accessors: a take asks for
// them on every call, for the data and the info sequence alike.  A record
// not yet initialized becomes an empty owned sequence first, as every
// accessor makes it.
#ifndef DDS_C_INFRASTRUCTURE_SEQUENCE_SHAPE_H
#define DDS_C_INFRASTRUCTURE_SEQUENCE_SHAPE_H

#include <type_traits>

#include "dds_c/dds_c_sequence.h"

namespace qolv::seq {

// True for a sequence of the common record layout (every sequence made by
// the sequence macros); the user-type sequences have their own.
template <class Seq, class = void>
struct HasCommonLayout : std::false_type {};
template <class Seq>
struct HasCommonLayout<Seq, std::void_t<decltype(&Seq::initialized_marker)>> : std::true_type {};

template <class Seq>
void setEmpty(Seq *s) {
    s->contiguous_buffer = nullptr;
    s->discontiguous_buffer = nullptr;
    s->read_token1 = nullptr;
    s->read_token2 = nullptr;
    s->maximum = 0;
    s->length = 0;
    s->initialized_marker = DDS_SEQUENCE_INIT_MARKER;
    s->owned = DDS_BOOLEAN_TRUE;
    s->element_allocation_params = DDS_TypeAllocationParams_t{1, 0, 1};
    s->absolute_maximum = DDS_SEQUENCE_ABSOLUTE_MAXIMUM_DEFAULT;
    s->element_deallocation_params = DDS_TypeDeallocationParams_t{1, 1};
}

template <class Seq>
Seq *initialized(const Seq *cs) {
    Seq *s = const_cast<Seq *>(cs);
    if (s->initialized_marker != DDS_SEQUENCE_INIT_MARKER) setEmpty(s);
    return s;
}

template <class Element>
struct Shape {
    DDS_Long length;
    DDS_Long maximum;
    DDS_Boolean owned;
    Element *contiguous;
};

template <class Seq>
auto shapeOf(const Seq *cs) {
    const Seq *s = initialized(cs);
    using Element = std::remove_pointer_t<decltype(s->contiguous_buffer)>;
    return Shape<Element>{static_cast<DDS_Long>(s->length), static_cast<DDS_Long>(s->maximum), s->owned,
                          s->contiguous_buffer};
}

// The length set within the room the sequence has (false: the exported
// setter must decide, growing or refusing).
template <class Seq>
bool setLengthInPlace(Seq *s, DDS_Long n) {
    if (s->initialized_marker != DDS_SEQUENCE_INIT_MARKER || n < 0 || static_cast<DDS_UnsignedLong>(n) > s->maximum ||
        static_cast<DDS_UnsignedLong>(n) > s->absolute_maximum) {
        return false;
    }
    s->length = static_cast<DDS_UnsignedLong>(n);
    return true;
}

}  // namespace qolv::seq

#endif  // DDS_C_INFRASTRUCTURE_SEQUENCE_SHAPE_H
