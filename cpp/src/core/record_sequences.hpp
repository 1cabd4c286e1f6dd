// The C sequences of settings records inside the policies, read as and set
// from standard vectors of the records' C++ classes.  A C++ class is its C
// record, so an element is used in place as the class.
#ifndef QOLV_CPP_CORE_RECORD_SEQUENCES_HPP
#define QOLV_CPP_CORE_RECORD_SEQUENCES_HPP

#include <algorithm>
#include <new>
#include <vector>

#include "zuv/util/size_cast.hpp"

namespace zuv::core::detail {

// Copies of the elements, in order (empty without a buffer).
template <typename Cpp, auto GetLength, auto GetReference, typename Seq>
std::vector<Cpp> records_of(const Seq &seq) {
    std::vector<Cpp> records;
    const auto count = GetLength(&seq);
    if (count <= 0) return records;
    records.reserve(static_cast<std::size_t>(count));
    for (decltype(GetLength(&seq)) i = 0; i < count; ++i) {
        records.push_back(reinterpret_cast<const Cpp &>(*GetReference(&seq, i)));
    }
    return records;
}

// The sequence gets as many elements as given (new places initialized by
// the sequence) and each a deep copy of its value; std::out_of_range above
// a 32-bit count, std::bad_alloc when memory runs out.
template <typename Cpp, auto GetMaximum, auto EnsureLength, auto GetReference, typename Seq>
void assign_records(Seq &seq, const std::vector<Cpp> &records) {
    const auto count = zuv::util::size_cast<int32_t>(records.size());
    if (!EnsureLength(&seq, count, std::max(count, GetMaximum(&seq)))) throw std::bad_alloc();
    for (int32_t i = 0; i < count; ++i) {
        reinterpret_cast<Cpp &>(*GetReference(&seq, i)) = records[static_cast<std::size_t>(i)];
    }
}

}  // namespace zuv::core::detail

#define QOLV_RECORDS_OF(CPP, SEQ, MEMBER) \
    zuv::core::detail::records_of<CPP, SEQ##_get_length, SEQ##_get_reference>(MEMBER)
#define QOLV_ASSIGN_RECORDS(CPP, SEQ, MEMBER, VALUES) \
    zuv::core::detail::assign_records<CPP, SEQ##_get_maximum, SEQ##_ensure_length, SEQ##_get_reference>(MEMBER, VALUES)

#endif
