/* Union cases are told apart by their labels: a label that two cases of one
 * union share would make a value set through the second case read back as
 * the first.  Every road that builds a union (the type-code factory, the
 * XML type loader, the type-object reader) refuses one through this search,
 * and logs the same text. */
#ifndef QOLVCORE_CDR_UNION_LABELS_H
#define QOLVCORE_CDR_UNION_LABELS_H

#include <stddef.h>

#include "qolvcore/cdr_typecode.h"

ZUV_CORE_BEGIN_DECLS

/* A label two cases share: labels[k] belongs to the case cases[k]; on
 * ZUV_TRUE *first and *second are the positions in the arrays of the first
 * such pair (a case may repeat its own label). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrUnionLabels_findShared(const int32_t *labels, const uint32_t *cases,
                                                                      uint32_t count, uint32_t *first,
                                                                      uint32_t *second);
/* The same over a union type code's members: ZUV_TRUE with the label and
 * the indexes of the two members that carry it. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_find_shared_label(const struct ZUVCdrTypeCode *tc,
                                                                          int32_t *label, uint32_t *firstMember,
                                                                          uint32_t *secondMember);
/* The text that refusing such a union logs: the union, the label ("default"
 * for the default label) and the two cases; the length it needed. */
ZUV_CORE_EXPORT int ZUVCdrUnionLabels_describeShared(char *buffer, size_t size, const char *unionName, int32_t label,
                                                     const char *firstCase, const char *secondCase);

ZUV_CORE_END_DECLS

#endif
