// Received octets in a buffer a reader lends, or in one of the heap.
#include "rtps/sample_buffer.h"

#include <cstdlib>
#include <utility>

namespace zuv::rtps {

namespace {

uint8_t *heapGet(void *, uint32_t size, void **handle) {
    // malloc(0) may answer null, which make would take for a lack of memory, so an empty sample
    // still gets a block of one octet.
    void *block = std::malloc(size == 0 ? 1 : size);
    *handle = block;
    return static_cast<uint8_t *>(block);
}

void heapRelease(void *, void *handle) { std::free(handle); }

}  // namespace

SampleBuffer SampleBuffer::make(const BufferSource &source, uint32_t size) {
    SampleBuffer b;
    b.source_ = source.get != nullptr ? source : BufferSource{&heapGet, &heapRelease, nullptr};
    b.data_ = b.source_.get(b.source_.context, size, &b.handle_);
    // A failed get leaves an empty buffer with no handle and size 0, so reset has nothing to give
    // back.
    if (b.data_ == nullptr) b.handle_ = nullptr;
    b.size_ = b.data_ != nullptr ? size : 0;
    return b;
}

SampleBuffer::SampleBuffer(SampleBuffer &&other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      handle_(std::exchange(other.handle_, nullptr)),
      source_(other.source_) {}

SampleBuffer &SampleBuffer::operator=(SampleBuffer &&other) noexcept {
    if (this != &other) {
        // The buffer held so far goes back first, while source_ still names the source it came
        // from.
        reset();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        handle_ = std::exchange(other.handle_, nullptr);
        source_ = other.source_;
    }
    return *this;
}

void *SampleBuffer::adopt(const void *sourceContext) {
    // A heap block is refused even when the contexts are both null, since its handle is one for
    // free.
    if (data_ == nullptr || source_.get == &heapGet || source_.context != sourceContext) return nullptr;
    // With data_ null, reset will not release the handle handed over here.
    data_ = nullptr;
    size_ = 0;
    return std::exchange(handle_, nullptr);
}

void SampleBuffer::reset() {
    if (data_ != nullptr) source_.release(source_.context, handle_);
    data_ = nullptr;
    size_ = 0;
    handle_ = nullptr;
}

}  // namespace zuv::rtps
