// The member tables that set_sample_access_info made, with their lengths:
// the core reads a table by member index without knowing its length, so a
// plug-in checks a type's members against its table before programs are
// built over it.
#ifndef ZUV_TOPIC_CDR_MEMBER_TABLE_REGISTRY_HPP
#define ZUV_TOPIC_CDR_MEMBER_TABLE_REGISTRY_HPP

#include <cstddef>

#include "qolvcore/cdr_interpreter.h"

namespace zuv {
namespace topic {
namespace cdr {
namespace detail {

void remember_member_table(const ZUVXCdrSampleAccessInfo *info, std::size_t length);
void forget_member_table(const ZUVXCdrSampleAccessInfo *info) noexcept;
// False for access information this library did not make.
bool member_table_length(const ZUVXCdrSampleAccessInfo *info, std::size_t *length);

}  // namespace detail
}  // namespace cdr
}  // namespace topic
}  // namespace zuv

#endif
