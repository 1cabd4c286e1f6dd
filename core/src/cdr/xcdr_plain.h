// The short road of the decoder: a struct whose members are all required,
// held in place and of a fixed wire size or strings (see Plain), read in
// one tight loop.
#ifndef QOLVCORE_XCDR_PLAIN_H
#define QOLVCORE_XCDR_PLAIN_H

#include <vector>

#include "cdr/xcdr_sample.h"

namespace zuv::xcdr {

// Reads the listed members (each with a Plain other than None) into the
// sample from the stream's position, in the stream's order; the stream's
// position moves past what was read.
bool readPlainMembers(ZUVCdrStream *s, const std::vector<const Member *> &list, char *sample, const Ctx &ctx);

}  // namespace zuv::xcdr

#endif
