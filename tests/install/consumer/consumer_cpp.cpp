// Uses the installed C++ interface as an application would, through the
// one umbrella header: durations computed, a C failure caught as a
// standard exception, a policy built over its C record.
#include <iostream>
#include <stdexcept>

#include "dds/dds.hpp"

int main() {
    const dds::core::Duration sum = dds::core::Duration::from_millisecs(1200) + dds::core::Duration(0, 300000000);
    std::cout << "duration sum: " << sum.to_secs() << " s\n";
    try {
        zuv::core::detail::throw_return_code_ex(DDS_RETCODE_TIMEOUT, "waiting");
    } catch (const std::runtime_error &e) {
        std::cout << "caught: " << e.what() << "\n";
    }
    const dds::core::policy::History history = dds::core::policy::History::KeepLast(4);
    std::cout << dds::core::policy::policy_name<dds::core::policy::History>::name() << " depth "
              << history.native().depth << "\n";
    return 0;
}
