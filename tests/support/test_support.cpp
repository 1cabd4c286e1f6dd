/*
 * Scoped helpers that hook into the core library's logger and heap for the length of a test. Log
 * entries arrive through a callback and are stored under a mutex, which the query methods also
 * take. Heap checks compare the counters now with a snapshot from construction.
 */
#include "test_support.h"

namespace qolvtest {

LogCapture::LogCapture() {
    ZUVLog_setCaptureFunction(&LogCapture::onEntry, this);
    // Keep captured messages off the console.
    ZUVLog_setOutputFunction([](void *, const ZUVLogEntry *) {}, nullptr, &previousFn_, &previousParam_);
}

LogCapture::~LogCapture() {
    ZUVLog_setCaptureFunction(nullptr, nullptr);
    ZUVLog_setOutputFunction(previousFn_, previousParam_, nullptr, nullptr);
}

void LogCapture::onEntry(void *param, const ZUVLogEntry *entry) {
    auto *self = static_cast<LogCapture *>(param);
    std::lock_guard<std::mutex> lock(self->mutex_);
    // Copies the strings, so messages outlive the entry; null ones become empty.
    self->messages_.push_back({entry->level, entry->module, entry->method != nullptr ? entry->method : "",
                               entry->templateId, entry->text != nullptr ? entry->text : ""});
}

std::vector<LoggedMessage> LogCapture::messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

// Takes no lock here: count() locks the mutex, which is not recursive.
bool LogCapture::contains(const std::string &fragment) const { return count(fragment) > 0; }

size_t LogCapture::count(const std::string &fragment) const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const auto &m : messages_) {
        // Counts a message once however often the fragment occurs in it.
        if (m.text.find(fragment) != std::string::npos) ++n;
    }
    return n;
}

size_t LogCapture::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_.size();
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.clear();
}

HeapCheck::HeapCheck() { ZUVOsapiHeap_getStats(&start_); }

HeapCheck::~HeapCheck() {
    // A negative delta fails too: more blocks were freed than allocated.
    EXPECT_EQ(liveBlocksDelta(), 0) << "heap blocks leaked in this scope";
    EXPECT_EQ(kindMismatches(), 0u) << "heap blocks released as the wrong kind";
}

int64_t HeapCheck::liveBlocksDelta() const {
    ZUVOsapiHeapStats now{};
    ZUVOsapiHeap_getStats(&now);
    // Cast before subtracting: 10 blocks at the start and 8 now give -2, not a huge unsigned
    // number.
    return static_cast<int64_t>(now.liveBlocks) - static_cast<int64_t>(start_.liveBlocks);
}

uint64_t HeapCheck::kindMismatches() const {
    ZUVOsapiHeapStats now{};
    ZUVOsapiHeap_getStats(&now);
    return now.kindMismatches - start_.kindMismatches;
}

FailAllocation::FailAllocation(uint64_t n, bool everyAfter) { ZUVOsapiHeap_failAllocation(n, everyAfter ? 1 : 0); }

FailAllocation::~FailAllocation() { ZUVOsapiHeap_failAllocation(0, 0); }

}  // namespace qolvtest
