// Polling for a condition that another thread makes true, as the tests
// across processes and threads wait for matches and samples.
#ifndef QOLV_TEST_EVENTUALLY_H
#define QOLV_TEST_EVENTUALLY_H

#include <chrono>
#include <thread>

namespace qolvtest {

// Whether the condition holds within the patience given (five seconds
// unless said otherwise), checked every few milliseconds and once more
// at the end.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds patience = std::chrono::seconds(5)) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < until) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

}  // namespace qolvtest

#endif
