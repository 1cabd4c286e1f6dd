// Polling for a condition that another thread makes true, as the tests
// across processes and threads wait for matches and samples.
#ifndef QOLV_TEST_EVENTUALLY_H
#define QOLV_TEST_EVENTUALLY_H

#include <chrono>
#include <thread>

namespace qolvtest {

// Whether the condition holds within about five seconds (checked every
// ten milliseconds, and once more at the end).
template <typename Condition>
bool eventually(Condition condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

}  // namespace qolvtest

#endif
