/* Intrusive doubly linked lists: a record that goes into a list begins
 * with a REDAInlineListNode, so the list allocates nothing. */
#ifndef QOLVCORE_REDA_INLINE_LIST_H
#define QOLVCORE_REDA_INLINE_LIST_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

struct REDAInlineList;

struct REDAInlineListNode {
    struct REDAInlineList *inlineList; /* the list that holds the node, or null */
    struct REDAInlineListNode *next;
    struct REDAInlineListNode *prev;
};

struct REDAInlineList {
    struct REDAInlineListNode *head;
    struct REDAInlineListNode *tail;
    int32_t size;
    /* An iteration position; removing the node it points at moves it to
     * the next node. */
    struct REDAInlineListNode *cursor;
};

#define REDA_INLINE_LIST_NODE_INITIALIZER \
    { 0, 0, 0 }
#define REDA_INLINE_LIST_INITIALIZER \
    { 0, 0, 0, 0 }

ZUV_CORE_EXPORT void REDAInlineList_init(struct REDAInlineList *self);
/* Adding a node that is already in a list, or removing one that is not in
 * this list, changes nothing and returns ZUV_FALSE. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean REDAInlineList_addNodeToBack(struct REDAInlineList *self,
                                                                      struct REDAInlineListNode *node);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean REDAInlineList_addNodeToFront(struct REDAInlineList *self,
                                                                       struct REDAInlineListNode *node);
/* Inserts node just before position, a node of this list (null: at the
 * back). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean REDAInlineList_insertNodeBefore(struct REDAInlineList *self,
                                                                         struct REDAInlineListNode *position,
                                                                         struct REDAInlineListNode *node);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean REDAInlineList_removeNode(struct REDAInlineList *self,
                                                                   struct REDAInlineListNode *node);
ZUV_CORE_EXPORT struct REDAInlineListNode *REDAInlineList_getFirst(const struct REDAInlineList *self);
ZUV_CORE_EXPORT struct REDAInlineListNode *REDAInlineList_getLast(const struct REDAInlineList *self);
ZUV_CORE_EXPORT int32_t REDAInlineList_getSize(const struct REDAInlineList *self);

ZUV_CORE_END_DECLS

#endif
