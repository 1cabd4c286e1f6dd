// Fixtures shared by the tests: capture of log output and heap leak checks.
#ifndef QOLV_TEST_SUPPORT_H
#define QOLV_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "qolvcore/log.h"
#include "qolvcore/osapi.h"

namespace qolvtest {

struct LoggedMessage {
    unsigned int level;
    unsigned int module;
    std::string method;
    uint32_t templateId;
    std::string text;
};

// Captures every log message printed while it lives (and keeps them off
// the console).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    std::vector<LoggedMessage> messages() const;
    // True when some message's text contains the fragment.
    bool contains(const std::string &fragment) const;
    // Number of messages whose text contains the fragment.
    size_t count(const std::string &fragment) const;
    size_t size() const;
    void clear();

private:
    static void onEntry(void *param, const ZUVLogEntry *entry);
    mutable std::mutex mutex_;
    std::vector<LoggedMessage> messages_;
    ZUVLogOutputFunction previousFn_ = nullptr;
    void *previousParam_ = nullptr;
};

// Fails the test when the heap holds more (or fewer) live blocks at the
// end of the scope than at its start, or when a block was freed as the
// wrong kind within it.
class HeapCheck {
public:
    HeapCheck();
    ~HeapCheck();
    int64_t liveBlocksDelta() const;
    uint64_t kindMismatches() const;

private:
    ZUVOsapiHeapStats start_{};
};

// Makes the n-th allocation from now fail while it lives.
class FailAllocation {
public:
    explicit FailAllocation(uint64_t n, bool everyAfter = false);
    ~FailAllocation();
};

}  // namespace qolvtest

#endif
