// Intrusive doubly linked lists.
#include "qolvcore/reda_inline_list.h"

extern "C" {

// Links nodes that live inside their owners' objects, so the list allocates and frees nothing.
// Each node's inlineList names the list it is in: adding demands that it be null and removal that
// it match, which keeps a node out of two lists at once. The caller keeps a node alive while it is
// linked.
void REDAInlineList_init(REDAInlineList *self) {
    if (self == nullptr) return;
    *self = REDAInlineList{};
}

ZUVBoolean REDAInlineList_addNodeToBack(REDAInlineList *self, REDAInlineListNode *node) {
    if (self == nullptr || node == nullptr || node->inlineList != nullptr) return ZUV_FALSE;
    node->inlineList = self;
    node->next = nullptr;
    node->prev = self->tail;
    if (self->tail != nullptr) {
        self->tail->next = node;
    } else {
        self->head = node;
    }
    self->tail = node;
    ++self->size;
    return ZUV_TRUE;
}

ZUVBoolean REDAInlineList_addNodeToFront(REDAInlineList *self, REDAInlineListNode *node) {
    if (self == nullptr || node == nullptr || node->inlineList != nullptr) return ZUV_FALSE;
    node->inlineList = self;
    node->prev = nullptr;
    node->next = self->head;
    if (self->head != nullptr) {
        self->head->prev = node;
    } else {
        self->tail = node;
    }
    self->head = node;
    ++self->size;
    return ZUV_TRUE;
}

ZUVBoolean REDAInlineList_insertNodeBefore(REDAInlineList *self, REDAInlineListNode *position,
                                           REDAInlineListNode *node) {
    // A null position means the end of the list, so the node is appended.
    if (position == nullptr) return REDAInlineList_addNodeToBack(self, node);
    if (self == nullptr || node == nullptr || node->inlineList != nullptr || position->inlineList != self) {
        return ZUV_FALSE;
    }
    // The head has no previous node, and the code below follows position->prev, so this case goes
    // to addNodeToFront, which also moves head.
    if (position == self->head) return REDAInlineList_addNodeToFront(self, node);
    node->inlineList = self;
    node->next = position;
    node->prev = position->prev;
    position->prev->next = node;
    position->prev = node;
    ++self->size;
    return ZUV_TRUE;
}

ZUVBoolean REDAInlineList_removeNode(REDAInlineList *self, REDAInlineListNode *node) {
    if (self == nullptr || node == nullptr || node->inlineList != self) return ZUV_FALSE;
    // A cursor on the leaving node moves to its successor, so a walk that goes by the cursor can
    // go on after the removal. It must happen before next is cleared below.
    if (self->cursor == node) self->cursor = node->next;
    if (node->prev != nullptr) {
        node->prev->next = node->next;
    } else {
        self->head = node->next;
    }
    if (node->next != nullptr) {
        node->next->prev = node->prev;
    } else {
        self->tail = node->prev;
    }
    // With the owner cleared, the node can be added to a list again, and a second removal returns
    // false.
    node->inlineList = nullptr;
    node->next = nullptr;
    node->prev = nullptr;
    --self->size;
    return ZUV_TRUE;
}

REDAInlineListNode *REDAInlineList_getFirst(const REDAInlineList *self) {
    return self != nullptr ? self->head : nullptr;
}

REDAInlineListNode *REDAInlineList_getLast(const REDAInlineList *self) {
    return self != nullptr ? self->tail : nullptr;
}

int32_t REDAInlineList_getSize(const REDAInlineList *self) { return self != nullptr ? self->size : 0; }

}  // extern "C"
