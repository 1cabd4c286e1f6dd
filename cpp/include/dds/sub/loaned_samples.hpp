// The samples a read or take lends: the reader's own samples and their
// information, viewed in place (nothing is copied), until the loan is
// returned, once, by return_loan() or when the container goes.  The
// container keeps the reader alive while it holds the loan.
#ifndef DDS_SUB_LOANED_SAMPLES_HPP
#define DDS_SUB_LOANED_SAMPLES_HPP

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>

#include "dds/sub/sample_info.hpp"
#include "dds_c/dds_c_sample_info.h"
#include "zuv/sub/untyped_data_reader.hpp"

namespace dds {
namespace sub {

// One lent sample: its data (meaningless when the information is not
// valid) and its information.
template <typename T>
class Sample {
public:
    Sample(const T &data, const SampleInfo &info) : data_(&data), info_(&info) {}
    const T &data() const { return *data_; }
    const SampleInfo &info() const { return *info_; }

private:
    const T *data_;
    const SampleInfo *info_;
};

template <typename T>
class LoanedSamples {
public:
    static_assert(std::is_standard_layout<T>::value, "a lent sample is viewed in place as its C record");

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Sample<T>;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Sample<T>;

        const_iterator() = default;
        const_iterator(const LoanedSamples *owner, int32_t index) : owner_(owner), index_(index) {}
        Sample<T> operator*() const { return (*owner_)[index_]; }
        const_iterator &operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++index_;
            return before;
        }
        const_iterator &operator+=(difference_type n) {
            index_ += static_cast<int32_t>(n);
            return *this;
        }
        const_iterator operator+(difference_type n) const { return const_iterator(owner_, index_ + n); }
        difference_type operator-(const const_iterator &other) const { return index_ - other.index_; }
        bool operator==(const const_iterator &other) const { return index_ == other.index_; }
        bool operator!=(const const_iterator &other) const { return index_ != other.index_; }

    private:
        const LoanedSamples *owner_ = nullptr;
        int32_t index_ = 0;
    };
    using iterator = const_iterator;

    LoanedSamples() = default;
    // Takes over a loan of count samples from the reader (no loan when
    // count is 0).
    LoanedSamples(std::shared_ptr<zuv::sub::UntypedDataReader> reader, void **data, const DDS_SampleInfoSeq &infos,
                  int32_t count)
        : reader_(count > 0 ? std::move(reader) : nullptr), data_(data), infos_(infos), count_(count) {}
    LoanedSamples(const LoanedSamples &) = delete;
    LoanedSamples &operator=(const LoanedSamples &) = delete;
    LoanedSamples(LoanedSamples &&other) noexcept
        : reader_(std::move(other.reader_)), data_(other.data_), infos_(other.infos_), count_(other.count_) {
        other.forget();
    }
    LoanedSamples &operator=(LoanedSamples &&other) noexcept {
        if (this != &other) {
            (void)give_back();
            reader_ = std::move(other.reader_);
            data_ = other.data_;
            infos_ = other.infos_;
            count_ = other.count_;
            other.forget();
        }
        return *this;
    }
    ~LoanedSamples() { (void)give_back(); }

    int32_t length() const { return count_; }
    Sample<T> operator[](int32_t index) const {
        return Sample<T>(*static_cast<const T *>(data_[index]),
                         *reinterpret_cast<const SampleInfo *>(DDS_SampleInfoSeq_get_reference(&infos_, index)));
    }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, count_); }

    // Gives the samples back to the reader; a second call does nothing.
    // The return code of the C reader (DDS_RETCODE_ALREADY_DELETED when
    // the reader was closed meanwhile).
    DDS_ReturnCode_t return_loan() { return give_back(); }

private:
    DDS_ReturnCode_t give_back() noexcept {
        DDS_ReturnCode_t code = DDS_RETCODE_OK;
        if (reader_) code = reader_->return_loan_untyped(data_, infos_);
        forget();
        return code;
    }
    void forget() noexcept {
        reader_.reset();
        data_ = nullptr;
        const DDS_SampleInfoSeq empty = DDS_SEQUENCE_INITIALIZER;
        infos_ = empty;
        count_ = 0;
    }

    std::shared_ptr<zuv::sub::UntypedDataReader> reader_;
    void **data_ = nullptr;
    mutable DDS_SampleInfoSeq infos_ = DDS_SEQUENCE_INITIALIZER;
    int32_t count_ = 0;
};

}  // namespace sub
}  // namespace dds

#endif
