// The octets of a received sample that the wire holds for a while (a
// sample arriving in fragments, or one that came before its turn), in a
// buffer the reader's cache can keep as it is: the reader lends the wire
// its buffers, so the fragments are written once, in the place the cache
// holds them, and the cache adopts the buffer instead of copying it.  A
// reader that lends none gets buffers from the heap.
#ifndef QOLVCORE_RTPS_SAMPLE_BUFFER_H
#define QOLVCORE_RTPS_SAMPLE_BUFFER_H

#include <cstdint>

namespace zuv::rtps {

// Where a reader's buffers come from.  get gives a buffer of at least size
// octets, left unset, and the handle that names it (null: none to be had);
// release gives back one nobody adopted.
struct BufferSource {
    uint8_t *(*get)(void *context, uint32_t size, void **handle) = nullptr;
    void (*release)(void *context, void *handle) = nullptr;
    void *context = nullptr;
};

// One buffer, owned: given back when dropped unless it was adopted.
class SampleBuffer {
public:
    SampleBuffer() = default;
    // A buffer of size octets from the source (from the heap when the
    // source lends none); empty when there is no memory for it.
    static SampleBuffer make(const BufferSource &source, uint32_t size);
    ~SampleBuffer() { reset(); }
    SampleBuffer(SampleBuffer &&other) noexcept;
    SampleBuffer &operator=(SampleBuffer &&other) noexcept;
    SampleBuffer(const SampleBuffer &) = delete;
    SampleBuffer &operator=(const SampleBuffer &) = delete;

    bool empty() const { return data_ == nullptr; }
    uint8_t *data() const { return data_; }
    uint32_t size() const { return size_; }

    // The source's handle, now the caller's to keep or give back, when the
    // buffer came from the source whose context this is; null otherwise
    // (the buffer stays here).
    void *adopt(const void *sourceContext);

private:
    void reset();

    uint8_t *data_ = nullptr;
    uint32_t size_ = 0;
    void *handle_ = nullptr;
    BufferSource source_;
};

}  // namespace zuv::rtps

#endif
