// The item lists of the transport policy elements (unicast, multicast,
// multicast mapping, encapsulation, and the channels of a multi-channel
// writer): a list of items, each item possibly holding lists of its own,
// built from the stream of elements that close inside the policy.
//
// A level of such a list has a mark in the QoS element object: while the
// mark is clear, the next element that belongs to the level empties the
// level's list (the list level) or appends a new item (the item levels)
// and sets the mark; the item's own end clears it again, so the next
// element begins the next item.  The current item is always the last one.
//
// Each operation logs its failure under the handler's method with the
// parse line and sets the context's error flag.
#ifndef DDS_C_XML_XML_QOS_ITEM_LIST_H
#define DDS_C_XML_XML_QOS_ITEM_LIST_H

#include "dds_c/dds_c_string.h"
#include "xml/xml_qos_convention.h"

namespace qolv::xml {

// The operations of one sequence type.
template <class Seq, class Item>
struct ItemListOps {
    DDS_Boolean (*setMaximum)(Seq *, DDS_Long);
    DDS_Boolean (*setLength)(Seq *, DDS_Long);
    DDS_Long (*getLength)(const Seq *);
    DDS_Boolean (*ensureLength)(Seq *, DDS_Long, DDS_Long);
    Item *(*getReference)(const Seq *, DDS_Long);
};

#define QOLV_XML_ITEM_LIST_OPS(SEQ, T)                                                                            \
    (::qolv::xml::ItemListOps<SEQ, T>{SEQ##_set_maximum, SEQ##_set_length, SEQ##_get_length, SEQ##_ensure_length, \
                                      SEQ##_get_reference})

// Empties the list (maximum 0, then length 0).
template <class Seq, class Item>
bool emptyItemList(const ItemListOps<Seq, Item> &ops, Seq *seq, ZUVXMLContext *context, const char *method) {
    if (!ops.setMaximum(seq, 0)) {
        internalFailure(context, method, "failed to set sequence maximum");
        return false;
    }
    if (!ops.setLength(seq, 0)) {
        internalFailure(context, method, "failed to set sequence length");
        return false;
    }
    return true;
}

// Empties the list once, while mark is clear, and sets the mark.
template <class Seq, class Item>
bool emptyItemListOnce(DDS_Long &mark, const ItemListOps<Seq, Item> &ops, Seq *seq, ZUVXMLContext *context,
                       const char *method) {
    if (mark != 0) return true;
    if (!emptyItemList(ops, seq, context, method)) return false;
    mark = 1;
    return true;
}

// Appends one item in its initial state; the new item, or null.
template <class Seq, class Item>
Item *appendItem(const ItemListOps<Seq, Item> &ops, Seq *seq, ZUVXMLContext *context, const char *method) {
    const DDS_Long length = ops.getLength(seq);
    if (!ops.ensureLength(seq, length + 1, length + 1)) {
        internalFailure(context, method, "failed to ensure sequence length");
        return nullptr;
    }
    return ops.getReference(seq, length);
}

// The last item, or null when the list is empty.
template <class Seq, class Item>
Item *lastItem(const ItemListOps<Seq, Item> &ops, const Seq *seq) {
    const DDS_Long length = ops.getLength(seq);
    return length > 0 ? ops.getReference(seq, length - 1) : nullptr;
}

// The current item of a level: while mark is clear a new item is
// appended (and mark set), otherwise the last item.  Null after a
// logged failure, or when the list lost its items.
template <class Seq, class Item>
Item *currentItem(DDS_Long &mark, const ItemListOps<Seq, Item> &ops, Seq *seq, bool &appended, ZUVXMLContext *context,
                  const char *method) {
    appended = false;
    if (mark == 0) {
        Item *item = appendItem(ops, seq, context, method);
        if (item == nullptr) return nullptr;
        mark = 1;
        appended = true;
        return item;
    }
    return lastItem(ops, seq);
}

// Replaces the owned string in place by a copy of text ("duplicate
// string" when the copy fails; the place then holds null).
inline bool replaceText(char **place, const char *text, ZUVXMLContext *context, const char *method) {
    if (DDS_String_replace(place, text != nullptr ? text : "") == nullptr) {
        internalFailure(context, method, "duplicate string");
        return false;
    }
    return true;
}

// Appends a copy of text to a string list.  A name that cannot be copied
// is refused rather than left as an empty entry.
inline bool appendText(DDS_StringSeq *seq, const char *text, ZUVXMLContext *context, const char *method) {
    char **place = appendItem(QOLV_XML_ITEM_LIST_OPS(DDS_StringSeq, char *), seq, context, method);
    if (place == nullptr) return false;
    if (!replaceText(place, text, context, method)) {
        const DDS_Long length = DDS_StringSeq_get_length(seq);
        DDS_StringSeq_set_length(seq, length - 1);
        return false;
    }
    return true;
}

}  // namespace qolv::xml

#endif
