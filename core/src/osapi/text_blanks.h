// The blanks the checked conversions skip around a number, one list for all of them.
#ifndef QOLVCORE_OSAPI_TEXT_BLANKS_H
#define QOLVCORE_OSAPI_TEXT_BLANKS_H

namespace zuv::osapi {

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace zuv::osapi

#endif
