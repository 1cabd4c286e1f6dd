// Network capture and discovery snapshots of one participant.  Capture
// reports failure by returning false (the C library logs why); every
// operation throws AlreadyClosedError on a closed participant.
#ifndef ZUV_UTIL_PARTICIPANT_UTILITIES_HPP
#define ZUV_UTIL_PARTICIPANT_UTILITIES_HPP

#include <string>

#include "dds/domain/domain_participant.hpp"
#include "zuv/util/network_capture.hpp"

namespace zuv {
namespace util {
namespace network_capture {

bool start(const dds::domain::DomainParticipant &participant, const std::string &file_name);
bool start(const dds::domain::DomainParticipant &participant, const std::string &file_name,
           const NetworkCaptureParams &params);
bool stop(const dds::domain::DomainParticipant &participant);
bool pause(const dds::domain::DomainParticipant &participant);
bool resume(const dds::domain::DomainParticipant &participant);

}  // namespace network_capture

namespace discovery {

// What the participant discovered, into the file (an empty name: the C
// library's default output).
void take_snapshot(const dds::domain::DomainParticipant &participant, const std::string &file_name = std::string());

}  // namespace discovery
}  // namespace util
}  // namespace zuv

#endif
