// The lengths of the member tables made for application layouts.
#include "member_table_registry.hpp"

#include <map>
#include <mutex>

namespace zuv {
namespace topic {
namespace cdr {
namespace detail {

namespace {

// The mutex guards every access to the map. Keys are compared as addresses and never dereferenced,
// so an entry does not keep its table alive.
struct MemberTables {
    std::mutex mutex;
    std::map<const ZUVXCdrSampleAccessInfo *, std::size_t> lengths;
};

// The local static is built on the first call, so the registry is ready even when another file's
// static initializer uses it.
MemberTables &memberTables() {
    static MemberTables tables;
    return tables;
}

}  // namespace

// Storing through the index operator replaces the length already held for an address, so an
// address used again gets its new table's length.
void remember_member_table(const ZUVXCdrSampleAccessInfo *info, std::size_t length) {
    MemberTables &tables = memberTables();
    std::lock_guard<std::mutex> lock(tables.mutex);
    tables.lengths[info] = length;
}

void forget_member_table(const ZUVXCdrSampleAccessInfo *info) noexcept {
    MemberTables &tables = memberTables();
    std::lock_guard<std::mutex> lock(tables.mutex);
    tables.lengths.erase(info);
}

// On false, the caller's length is left unwritten.
bool member_table_length(const ZUVXCdrSampleAccessInfo *info, std::size_t *length) {
    MemberTables &tables = memberTables();
    std::lock_guard<std::mutex> lock(tables.mutex);
    auto it = tables.lengths.find(info);
    if (it == tables.lengths.end()) return false;
    *length = it->second;
    return true;
}

}  // namespace detail
}  // namespace cdr
}  // namespace topic
}  // namespace zuv
