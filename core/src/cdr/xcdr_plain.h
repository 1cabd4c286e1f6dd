// The short road of the encoder and the decoder: a struct whose members
// are all required, held in place and of a fixed wire size or strings
// (see Plain), written and read in one tight loop.
#ifndef QOLVCORE_XCDR_PLAIN_H
#define QOLVCORE_XCDR_PLAIN_H

#include <vector>

#include "cdr/xcdr_sample.h"

namespace zuv::xcdr {

// A struct written and read member after member on the short road: no
// member header, no length, no optional member, nothing stepped over.
inline bool plainRoad(const Type *t, bool wholeSample, int version) {
    return t->plainBody && wholeSample && (t->ext == Ext::Final || (version == 1 && t->ext == Ext::Appendable));
}

// Fills t's plain layouts (t->plainBody, its member list made).
void layOutPlainBody(Type *t);

// Writes the members of a sample of t (t->plainBody) at the stream's
// position, in the stream's order and version.
bool writePlainMembers(ZUVCdrStream *s, const Type *t, const char *sample);
// Reads the members of a sample of t (t->plainBody) from the stream's
// position, in the stream's order; the stream's position moves past what
// was read.
bool readPlainMembers(ZUVCdrStream *s, const Type *t, char *sample, const Ctx &ctx);

}  // namespace zuv::xcdr

#endif
