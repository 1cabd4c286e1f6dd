// Internals shared by the type-object sources.
#ifndef QOLVCORE_CDR_TYPEOBJECT_PRIVATE_H
#define QOLVCORE_CDR_TYPEOBJECT_PRIVATE_H

#include <cstdint>
#include <vector>

#include "qolvcore/cdr_typecode.h"
#include "qolvcore/cdr_typeobject.h"

namespace zuvcdr {

// Checks that `buffer` starts with one well-formed, closed stream block of
// at most `size` octets: every length, count and name lies inside its
// block, kinds and flags are known, members repeat no name or id, union
// labels fit the discriminator, references back point at an enclosing
// block and every cycle passes through an edge that can end a value (a
// sequence's element, an optional member, a union branch), and nesting
// stays within `maxDepth`.  Stores the block length and, when `blocks` is
// given, the offset of every block.
bool validateTypeObjectStream(const uint8_t *buffer, uint32_t size, uint32_t maxDepth, uint32_t *blockLength,
                              std::vector<uint32_t> *blocks);

// Whether data of type `source` can be read as `target`.
bool isAssignable(const ZUVCdrTypeCode *target, const ZUVCdrTypeCode *source,
                  const ZUVCdrTypeObjectAssignabilityProperty &property);

}  // namespace zuvcdr

#endif
