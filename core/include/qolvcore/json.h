/* A small JSON parser producing a tree of nodes.
 *
 * The parser reads exactly the bytes it is given: the text need not be
 * terminated and nothing past its length is looked at.  Objects keep
 * their members in document order; a member's name is the node's name.
 * Numbers without a fraction or exponent that fit in 64 bits are
 * integers, other numbers reals.  Nesting deeper than ZUV_JSON_MAX_DEPTH
 * is refused, so untrusted text cannot exhaust the stack. */
#ifndef QOLVCORE_JSON_H
#define QOLVCORE_JSON_H

#include <stddef.h>
#include <stdint.h>

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

#define ZUV_JSON_MAX_DEPTH 128

typedef enum ZUVJSONNodeKind {
    ZUV_JSON_NODE_OBJECT = 1,
    ZUV_JSON_NODE_ARRAY = 2,
    ZUV_JSON_NODE_INTEGER = 3,
    ZUV_JSON_NODE_REAL = 4,
    ZUV_JSON_NODE_STRING = 5,
    ZUV_JSON_NODE_BOOLEAN = 6,
    ZUV_JSON_NODE_NULL = 7
} ZUVJSONNodeKind;

struct ZUVJSONNode;

/* Parses the length bytes at text as one value (white space around it
 * allowed).  Null on a syntax error, trailing text (a zero byte included),
 * too deep nesting or exhausted memory. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVJSONNode *ZUVJSONParser_parse_ex(const char *text, size_t length);
/* Frees a tree returned by the parser (null accepted). */
ZUV_CORE_EXPORT void ZUVJSONNode_delete(struct ZUVJSONNode *self);

ZUV_CORE_EXPORT ZUVJSONNodeKind ZUVJSONNode_getKind(const struct ZUVJSONNode *self);
/* The member name of a node inside an object, else null. */
ZUV_CORE_EXPORT const char *ZUVJSONNode_getName(const struct ZUVJSONNode *self);
/* Members of an object or elements of an array. */
ZUV_CORE_EXPORT int32_t ZUVJSONNode_getChildCount(const struct ZUVJSONNode *self);
ZUV_CORE_EXPORT const struct ZUVJSONNode *ZUVJSONNode_getChild(const struct ZUVJSONNode *self, int32_t index);
/* The first member of an object with that name, else null. */
ZUV_CORE_EXPORT const struct ZUVJSONNode *ZUVJSONNode_getMember(const struct ZUVJSONNode *self, const char *name);
/* Non-zero when the node is of that kind (the value is then written). */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVJSONNode_getInteger(const struct ZUVJSONNode *self, int64_t *value);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVJSONNode_getReal(const struct ZUVJSONNode *self, double *value);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVJSONNode_getBoolean(const struct ZUVJSONNode *self, int *value);
/* The number as written in the text (integers beyond 64 bits too), else
 * null. */
ZUV_CORE_EXPORT const char *ZUVJSONNode_getNumberText(const struct ZUVJSONNode *self);
/* The decoded text of a string node, else null. */
ZUV_CORE_EXPORT const char *ZUVJSONNode_getString(const struct ZUVJSONNode *self);
/* The length in bytes of that decoded text (a "\u0000" in it included:
 * the text then holds a zero byte before its end), else 0. */
ZUV_CORE_EXPORT size_t ZUVJSONNode_getStringLength(const struct ZUVJSONNode *self);

ZUV_CORE_END_DECLS

#endif
