// The standard policies' operations beyond plain members: opaque octets,
// partition names and representation identifiers kept in the records' C
// sequences.
#include "zuv/core/policy/core_policy_impl.hpp"

#include <algorithm>
#include <new>

#include "zuv/core/native_conversions.hpp"
#include "zuv/util/size_cast.hpp"

namespace zuv::core::policy {

// Gives empty sequences a non-null address. Begin and end then return this same pointer, so a loop
// over the range runs zero times and never reads the elements.
const uint8_t DUMMY_END[2] = {0, 0};
const int16_t DUMMY_END_DATA_REP[1] = {0};

namespace detail {

std::vector<uint8_t> &octets_of(const DDS_OctetSeq &seq, std::vector<uint8_t> &dst) {
    // Replaces whatever dst held; an empty sequence leaves it empty.
    dst.assign(octets_begin(seq), octets_end(seq));
    return dst;
}

// Takes a half-open range, so last must not come before first: the negative difference would turn
// into a huge size_t.
void assign_octets(DDS_OctetSeq &seq, const uint8_t *first, const uint8_t *last) {
    const int32_t count = zuv::util::size_cast<int32_t>(static_cast<size_t>(last - first));
    // Asking for the larger of count and the present maximum keeps capacity from shrinking. With
    // maximum 8, a count of 3 asks for 8 and a count of 10 asks for 10.
    if (!DDS_OctetSeq_ensure_length(&seq, count, std::max(count, DDS_OctetSeq_get_maximum(&seq)))) {
        throw std::bad_alloc();
    }
    // Skipped for an empty range, where the buffer may be null.
    if (count > 0) std::copy(first, last, seq.contiguous_buffer);
}

// Sets the length without writing octet values itself; the caller fills in what it added.
void resize_octets(DDS_OctetSeq &seq, size_t count) {
    const int32_t length = zuv::util::size_cast<int32_t>(count);
    if (!DDS_OctetSeq_ensure_length(&seq, length, std::max(length, DDS_OctetSeq_get_maximum(&seq)))) {
        throw std::bad_alloc();
    }
}

const uint8_t *octets_begin(const DDS_OctetSeq &seq) {
    return seq.length > 0 && seq.contiguous_buffer != nullptr ? seq.contiguous_buffer : DUMMY_END;
}

// Must test the same condition as octets_begin(). If one returned the buffer and the other
// DUMMY_END, the pair would not form a range.
const uint8_t *octets_end(const DDS_OctetSeq &seq) {
    return seq.length > 0 && seq.contiguous_buffer != nullptr ? seq.contiguous_buffer + seq.length : DUMMY_END;
}

}  // namespace detail

namespace {

void assignRepresentationIds(DDS_DataRepresentationIdSeq &seq, const int16_t *first, const int16_t *last) {
    const int32_t count = zuv::util::size_cast<int32_t>(static_cast<size_t>(last - first));
    if (!DDS_DataRepresentationIdSeq_ensure_length(&seq, count,
                                                   std::max(count, DDS_DataRepresentationIdSeq_get_maximum(&seq)))) {
        throw std::bad_alloc();
    }
    if (count > 0) std::copy(first, last, seq.contiguous_buffer);
}

// Shared by begin() and end() below so that both choose the same array.
bool hasRepresentationIds(const DDS_DataRepresentationIdSeq &seq) {
    return seq.length > 0 && seq.contiguous_buffer != nullptr;
}

}  // namespace

PartitionImpl::PartitionImpl(const std::string &name) {
    // Wraps the name as a list of one, so an empty name still gives one partition entry and not an
    // empty list.
    set_up([&](DDS_PartitionQosPolicy &n) { native_conversions::to_native(n.name, {name}); });
}

PartitionImpl::PartitionImpl(const std::vector<std::string> &names) {
    set_up([&](DDS_PartitionQosPolicy &n) { native_conversions::to_native(n.name, names); });
}

std::vector<std::string> PartitionImpl::name() const {
    std::vector<std::string> names;
    const DDS_Long count = DDS_StringSeq_get_length(&native_.name);
    names.reserve(static_cast<size_t>(count));
    for (DDS_Long i = 0; i < count; ++i) {
        const char *text = DDS_StringSeq_get(&native_.name, i);
        // A null entry becomes an empty string, because building a std::string from null is not
        // allowed. The result keeps one element per entry, in the same order.
        names.emplace_back(text != nullptr ? text : "");
    }
    return names;
}

PartitionImpl &PartitionImpl::name(const std::vector<std::string> &names) {
    native_conversions::to_native(native_.name, names);
    return *this;
}

DataRepresentationImpl::DataRepresentationImpl() {
    const int16_t automatic = DDS_AUTO_DATA_REPRESENTATION;
    // Treats the single local value as a range of one: the count is 1. The lambda refers to that
    // local, so it has to run before this constructor returns.
    set_up([&](DDS_DataRepresentationQosPolicy &n) { assignRepresentationIds(n.value, &automatic, &automatic + 1); });
}

DataRepresentationImpl::DataRepresentationImpl(const std::vector<int16_t> &ids) {
    set_up([&](DDS_DataRepresentationQosPolicy &n) {
        // An empty vector gives equal pointers and so a count of 0, which leaves the list empty
        // instead of falling back to the automatic identifier of the default constructor.
        assignRepresentationIds(n.value, ids.data(), ids.data() + ids.size());
    });
}

DataRepresentationImpl::DataRepresentationImpl(const int16_t *first, const int16_t *last) {
    set_up([&](DDS_DataRepresentationQosPolicy &n) { assignRepresentationIds(n.value, first, last); });
}

std::vector<int16_t> DataRepresentationImpl::value() const { return std::vector<int16_t>(begin(), end()); }

DataRepresentationImpl &DataRepresentationImpl::value(const std::vector<int16_t> &ids) {
    assignRepresentationIds(native_.value, ids.data(), ids.data() + ids.size());
    return *this;
}

// Points into the record itself. Fetch it again after value() or resize(), which may move the
// buffer.
const int16_t *DataRepresentationImpl::begin() const {
    return hasRepresentationIds(native_.value) ? native_.value.contiguous_buffer : DUMMY_END_DATA_REP;
}

const int16_t *DataRepresentationImpl::end() const {
    return hasRepresentationIds(native_.value) ? native_.value.contiguous_buffer + native_.value.length
                                               : DUMMY_END_DATA_REP;
}

DataRepresentationImpl &DataRepresentationImpl::resize(size_t n) {
    const int32_t length = zuv::util::size_cast<int32_t>(n);
    // Keeps the larger capacity as assignRepresentationIds() does, but copies nothing: identifiers
    // in an extended part are for the caller to set.
    if (!DDS_DataRepresentationIdSeq_ensure_length(
            &native_.value, length, std::max(length, DDS_DataRepresentationIdSeq_get_maximum(&native_.value)))) {
        throw std::bad_alloc();
    }
    return *this;
}

}  // namespace zuv::core::policy
