// Name/value sequences: DDS_PropertySeq and DDS_TagSeq.  The sequence
// operations come from the generic template; NameValueOps adds look-up by
// name, add, assert, remove, the conversions to and from the core's
// property sequence and the XML save, once for both.
#include <cstring>
#include <type_traits>

#include "dds_c/dds_c_property.h"
#include "dds_c/dds_c_string.h"
#include "infrastructure/sequence_impl.h"
#include "qolvcore/pres_types.h"
#include "qolvcore/reda_pool.h"
#include "qolvcore/reda_string.h"
#include "qolvcore/xml_save.h"
#include "xml/xml_save_helper.h"
#include "dds_c/dds_c_policy_property.h"

// Builds the C functions of two name/value sequence types from one template. Generic operations
// reach the elements through NameValueTraits, while NameValueOps adds the work that depends on
// names; the macro near the end wraps the latter in C functions for both types. Elements own their
// two strings on the heap, so copying duplicates them and removal frees or moves them. Data meets
// the core in three ways: deep copies into owned or pool-loaned storage, a new record array that
// borrows the strings, and a direct view of the core's array. A pool loan has to be ended with the
// matching return function, which empties the slots before the buffer goes back.
#define SUBMODULE DDS_SUBMODULE_MASK_SEQUENCE

namespace {

// Selects the branches that touch propagate. Used with if constexpr, it lets the discarded branch
// name the member without T having to declare it.
template <class T>
constexpr bool kHasPropagate = std::is_same_v<T, DDS_Property_t>;

// Replaces *member with a copy of src, logging a failure under method.
bool copyMember(char **member, const char *src, const char *method, const char *what) {
    // A null source is an error here, not a request to clear the member, so an element with a null
    // name or value cannot be copied.
    if (src == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, what);
        return false;
    }
    if (DDS_String_replace(member, src) == nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRING_d,
                         static_cast<int>(std::strlen(src)));
        return false;
    }
    return true;
}

// Freeing also nulls both pointers, so the slot can be filled again through DDS_String_replace, or
// released a second time, without touching the old strings.
void freeMembers(char **name, char **value) {
    DDS_String_free(*name);
    *name = nullptr;
    DDS_String_free(*value);
    *value = nullptr;
}

// Deep copy of one element; returns self, or null on failure. The old content of self is not kept
// on failure: if the name is copied and the value then fails, both strings are freed and nulled,
// so that no half-copied pair remains.
template <class T>
T *copyElement(T *self, const T *src, const char *method) {
    if (!copyMember(&self->name, src->name, method, "from->name") ||
        !copyMember(&self->value, src->value, method, "from->value")) {
        freeMembers(&self->name, &self->value);
        return nullptr;
    }
    if constexpr (kHasPropagate<T>) {
        self->propagate = src->propagate;
    }
    return self;
}

// Null-tolerant comparison: two nulls are equal, while a null and a real string differ, even when
// that string is empty. The test also keeps null away from strcmp.
bool sameText(const char *a, const char *b) {
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return std::strcmp(a, b) == 0;
}

// The element hooks handed to the generic sequence template. They maintain one invariant: a
// prepared element holds either null or heap strings of its own, which is what DDS_String_replace
// and freeMembers work on.
template <class T>
struct NameValueTraits {
    using Element = T;
    static constexpr qolv::seq::Kind kind = qolv::seq::Kind::Struct;
    static constexpr const char *prepareText = "initialize";
    static bool prepare(T *e, const DDS_TypeAllocationParams_t &) {
        // Zeroing gives null strings, which the first DDS_String_replace on the slot depends on,
        // since it treats the old pointer as a string to be replaced. For a property it also makes
        // propagate false.
        std::memset(e, 0, sizeof *e);
        return true;
    }
    static bool copy(T *dst, const T *src) { return copyElement(dst, src, "copy_element") != nullptr; }
    static void release(T *e, const DDS_TypeDeallocationParams_t &) { freeMembers(&e->name, &e->value); }
    static bool equals(const T *a, const T *b) {
        if (!sameText(a->name, b->name) || !sameText(a->value, b->value)) {
            return false;
        }
        if constexpr (kHasPropagate<T>) {
            // Compares truth values and not raw ones, so flags of 1 and 2 count as equal.
            return (a->propagate != 0) == (b->propagate != 0);
        }
        return true;
    }
};

struct PropertyTraits : NameValueTraits<DDS_Property_t> {
    static constexpr const char *typeName = "DDS_Property_t";
};
struct TagTraits : NameValueTraits<DDS_Tag> {
    static constexpr const char *typeName = "DDS_Tag";
};

}  // namespace

DDS_SEQUENCE_DEFINE(DDS_PropertySeq, PropertyTraits)
DDS_SEQUENCE_DEFINE_EQUALS(DDS_PropertySeq)
DDS_SEQUENCE_DEFINE(DDS_TagSeq, TagTraits)
DDS_SEQUENCE_DEFINE_EQUALS(DDS_TagSeq)

namespace {

// The name/value operations of one instance.
template <class Seq, class T, class SeqOps>
struct NameValueOps {
    using Name = qolv::seq::MethodName;
    static constexpr const char *seq() { return SeqOps::Traits::seqName; }

    // Linear search by exact, case-sensitive name; returns the index of the first match or -1. The
    // output is nulled before anything else, so a caller that passes element can test the pointer
    // alone: it is null on bad input and on a failed search too. Only the errors are logged, not a
    // plain miss.
    static DDS_Long lookupIndex(const Seq *self, const char *name, T **element, const char *op) {
        if (element != nullptr) {
            *element = nullptr;
        }
        if (name == nullptr) {
            DDSLog_exception(SUBMODULE, Name(seq(), op), DDS_LOG_BAD_PARAMETER_s, "name");
            return -1;
        }
        DDS_Long n = SeqOps::getLength(self);
        for (DDS_Long i = 0; i < n; ++i) {
            // The pointer goes straight into the sequence's storage. It stays tied to the slot,
            // not to the name, so after a removal further down the list it may refer to another
            // element.
            T *e = SeqOps::getReference(self, i);
            if (e == nullptr) {
                DDSLog_exception(SUBMODULE, Name(seq(), op), ZUV_LOG_ANY_FAILURE_s, "get reference");
                return -1;
            }
            if (e->name == nullptr) {
                return -1;  // a nameless element ends the search
            }
            if (std::strcmp(e->name, name) == 0) {
                if (element != nullptr) {
                    *element = e;
                }
                return i;
            }
        }
        return -1;
    }

    // Drops the index and reports a miss, a null name and a failed access alike as null.
    static T *lookup(const Seq *self, const char *name) {
        T *element = nullptr;
        lookupIndex(self, name, &element, "lookup_element");
        return element;
    }

    // Shared body of add and assert. With refuse set, an existing name is an error; otherwise its
    // value is replaced in place. An unknown name is appended in both cases. Neither path writes
    // propagate, so a caller that cares about the flag sets it through *out. On failure *out is
    // null.
    static DDS_ReturnCode_t addOrAssert(Seq *self, T **out, const char *name, const char *value, bool refuse,
                                        const char *caller) {
        if (out != nullptr) {
            *out = nullptr;
        }
        if (name == nullptr || value == nullptr) {
            DDSLog_exception(SUBMODULE, caller, DDS_LOG_BAD_PARAMETER_s, name == nullptr ? "name" : "value");
            return DDS_RETCODE_BAD_PARAMETER;
        }
        T *found = nullptr;
        lookupIndex(self, name, &found, "lookup_element");
        if (found != nullptr) {
            // The existing element is left untouched on refusal, and *out stays null, so the
            // caller does not receive the element that was in the way.
            if (refuse) {
                DDSLog_exception(SUBMODULE, caller, DDS_LOG_SEQUENCE_ELEMENT_ALREADY_EXISTS_s, name);
                return DDS_RETCODE_PRECONDITION_NOT_MET;
            }
            // Copy first, so that a failure leaves the element as it was.
            char *copy = DDS_String_dup(value);
            if (copy == nullptr) {
                DDSLog_exception(SUBMODULE, caller, DDS_LOG_OUT_OF_RESOURCES_s, "value");
                return DDS_RETCODE_OUT_OF_RESOURCES;
            }
            // The old value is freed only after the duplicate exists, so value may even point at
            // found->value itself.
            DDS_String_free(found->value);
            found->value = copy;
            if (out != nullptr) {
                *out = found;
            }
            return DDS_RETCODE_OK;
        }
        DDS_Long n = SeqOps::getLength(self);
        // Asks for one more element, with spare room so that a run of additions does not
        // reallocate each time. With n = 4 the request is length 5 and maximum 14. The new element
        // is then at index n, the old length.
        if (!SeqOps::ensureLength(self, n + 1, n + 10)) {
            DDSLog_exception(SUBMODULE, caller, DDS_LOG_SET_FAILURE_s, "length");
            return DDS_RETCODE_ERROR;
        }
        T *e = SeqOps::getReference(self, n);
        if (e == nullptr) {
            DDSLog_exception(SUBMODULE, caller, DDS_LOG_GET_FAILURE_s, "reference");
            SeqOps::setLength(self, n);
            return DDS_RETCODE_ERROR;
        }
        const char *failed = nullptr;
        // The slot must hold null or heap strings at this point, because replace takes over
        // whatever is there.
        if (DDS_String_replace(&e->name, name) == nullptr) {
            failed = "name";
        } else if (DDS_String_replace(&e->value, value) == nullptr) {
            failed = "value";
        }
        if (failed != nullptr) {
            DDSLog_exception(SUBMODULE, caller, DDS_LOG_OUT_OF_RESOURCES_s, failed);
            // Undoes the append: the strings are released first, while e is still inside the
            // length, and the length then returns to n. Otherwise a pair with a name but no value
            // would be visible to the next look-up.
            freeMembers(&e->name, &e->value);
            SeqOps::setLength(self, n);
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
        if (out != nullptr) {
            *out = e;
        }
        return DDS_RETCODE_OK;
    }

    // Removes the first element with this name and closes the gap, keeping the order of the rest.
    // A name that is not found gives DDS_RETCODE_PRECONDITION_NOT_MET without a log entry, so
    // callers can treat it as an ordinary outcome.
    static DDS_ReturnCode_t remove(Seq *self, const char *name) {
        Name method(seq(), "remove_element");
        if (name == nullptr) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "name");
            return DDS_RETCODE_BAD_PARAMETER;
        }
        DDS_Long n = SeqOps::getLength(self);
        for (DDS_Long i = 0; i < n; ++i) {
            T *e = SeqOps::getReference(self, i);
            if (e == nullptr) {
                DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "reference");
                return DDS_RETCODE_ERROR;
            }
            // Nameless elements are passed over here, whereas lookupIndex stops at the first one.
            if (e->name == nullptr || std::strcmp(e->name, name) != 0) {
                continue;
            }
            // Must come before the shift: the structure assignment below overwrites slot i, and
            // its string pointers would be lost.
            freeMembers(&e->name, &e->value);
            // Moves the later elements down by one. Removing a from [a, b, c] puts b in slot 0 and
            // c in slot 1, leaves slot 2 with null strings, and shortens the length from 3 to 2.
            for (DDS_Long j = i + 1; j < n; ++j) {
                T *from = SeqOps::getReference(self, j);
                T *to = SeqOps::getReference(self, j - 1);
                if (from == nullptr || to == nullptr) {
                    DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "reference");
                    return DDS_RETCODE_ERROR;
                }
                *to = *from;  // the strings move, nothing is copied
                // Clearing the source keeps one owner per string. Without it, two slots would
                // point at the same strings and both would free them.
                from->name = nullptr;
                from->value = nullptr;
            }
            // Comes last, when the slot that drops out of the length already has null strings and
            // its former content lives one slot lower.
            if (!SeqOps::setLength(self, n - 1)) {
                DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "length");
                return DDS_RETCODE_ERROR;
            }
            return DDS_RETCODE_OK;
        }
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }

    // Deep copy from the core's records into self, which may own its storage or work in a loaned
    // buffer. Only a sequence that owns its storage may grow.
    static DDS_ReturnCode_t fromCore(Seq *self, const PRESSequenceProperty *src) {
        Name method(seq(), "from_presentation_sequence");
        if (self == nullptr || src == nullptr) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "src");
            return DDS_RETCODE_BAD_PARAMETER;
        }
        // When self already views this very array, as after the no-copy conversion, there is
        // nothing to do. Copying would replace the core's strings with copies of themselves.
        if (static_cast<void *>(src->element) == SeqOps::getContiguousBuffer(self, "get_contiguous_buffer") &&
            static_cast<DDS_Long>(src->maximum) == SeqOps::getMaximum(self) &&
            static_cast<DDS_Long>(src->length) == SeqOps::getLength(self)) {
            return DDS_RETCODE_OK;
        }
        // Handled before the ownership test, so an empty source needs no capacity and src->element
        // is not read.
        if (src->length == 0) {
            if (!SeqOps::setLength(self, 0)) {
                DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "length to 0");
                return DDS_RETCODE_ERROR;
            }
            return DDS_RETCODE_OK;
        }
        DDS_Long length = static_cast<DDS_Long>(src->length);
        if (SeqOps::hasOwnership(self)) {
            // Takes over the source's maximum if it is plausible, otherwise just the length. A
            // source with length 3 and maximum 8 reserves 8; with length 3 and maximum 0 it
            // reserves 3.
            DDS_Long maximum = src->maximum >= src->length ? static_cast<DDS_Long>(src->maximum) : length;
            if (!SeqOps::ensureLength(self, length, maximum)) {
                DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "not enough space to store sequence");
                return DDS_RETCODE_ERROR;
            }
        } else if (SeqOps::getMaximum(self) >= length) {
            if (!SeqOps::setLength(self, length)) {
                DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "length of destination");
                return DDS_RETCODE_ERROR;
            }
        } else {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "not enough space in sequence");
            return DDS_RETCODE_ERROR;
        }
        for (DDS_Long i = 0; i < length; ++i) {
            T *e = SeqOps::getReference(self, i);
            if (e == nullptr) {
                DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "reference of destination");
                return DDS_RETCODE_ERROR;
            }
            const PRESProperty &from = src->element[i];
            // Replaces the strings already in the slot, so slots in a loaned buffer must come with
            // null or heap strings, not with raw memory.
            if (!copyMember(&e->name, from.name, method, "from->name") ||
                !copyMember(&e->value, from.value, method, "from->value")) {
                return DDS_RETCODE_OUT_OF_RESOURCES;
            }
            if constexpr (kHasPropagate<T>) {
                e->propagate = from.propagate != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
            }
        }
        return DDS_RETCODE_OK;
    }

    // Shallow conversion: dst gets a new record array, but the strings in it still belong to self.
    // The array has to be released by the receiver, the strings must not be, and dst may be used
    // only while self keeps those strings. The previous content of dst is overwritten without
    // being freed.
    static DDS_ReturnCode_t toCore(const Seq *self, PRESSequenceProperty *dst) {
        Name method(seq(), "to_presentation_sequence");
        // No string storage comes with this array, since the names and values are borrowed.
        dst->stringStorage = nullptr;
        dst->stringStorageSize = 0;
        DDS_Long length = SeqOps::getLength(self);
        if (length == 0) {
            dst->maximum = 0;
            dst->length = 0;
            dst->element = nullptr;
            return DDS_RETCODE_OK;
        }
        // The array is sized by the maximum, yet only the first length records are filled below.
        // The records after them are not initialized and must not be read.
        DDS_UnsignedLong maximum = self->maximum;
        void *array = nullptr;
        if (!ZUVOsapiHeap_reallocateMemoryInternal(&array, sizeof(PRESProperty) * maximum, 8, 0, 0, method,
                                                   ZUV_OSAPI_HEAP_KIND_ARRAY, "struct PRESProperty")) {
            DDSLog_exception(SUBMODULE, method, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_ARRAY_dd, static_cast<int>(maximum),
                             static_cast<int>(sizeof(PRESProperty)));
            return DDS_RETCODE_ERROR;
        }
        dst->maximum = maximum;
        dst->length = static_cast<uint32_t>(length);
        dst->element = static_cast<PRESProperty *>(array);
        for (DDS_Long i = 0; i < length; ++i) {
            const T *e = SeqOps::getReference(self, i);
            if (e == nullptr) {
                DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "reference of source");
                return DDS_RETCODE_ERROR;
            }
            dst->element[i].name = e->name;
            dst->element[i].value = e->value;
            if constexpr (kHasPropagate<T>) {
                dst->element[i].propagate = e->propagate;
            } else {
                // Tags have no such flag, and the heap memory is not cleared here, so the field is
                // set explicitly.
                dst->element[i].propagate = 0;
            }
        }
        return DDS_RETCODE_OK;
    }

    // Fills self from src using a pool buffer in place of heap storage for the elements; the
    // strings themselves still come from the heap. The slots of the pool buffer must arrive with
    // null strings. A successful call has to be paired with returnToPool on the same pool.
    static DDS_Boolean loanFromPool(Seq *self, const PRESSequenceProperty *src, REDAFastBufferPool *pool,
                                    DDS_Long count) {
        Name method(seq(), "from_presentation_sequence_loan_from_pool");
        // The sign is tested first so that a negative count is not turned into a huge size_t.
        // After that the buffer must have room for count elements of type T.
        if (count < 0 || REDAFastBufferPool_getBufferSize(pool) < sizeof(T) * static_cast<size_t>(count)) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "count");
            return DDS_BOOLEAN_FALSE;
        }
        void *buffer = REDAFastBufferPool_getBufferWithSize(pool, -1);
        if (buffer == nullptr) {
            DDSLog_warn(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "element buffer pool");
            return DDS_BOOLEAN_FALSE;
        }
        // Loaned with length 0 and maximum count, so fromCore takes its branch for storage that
        // self does not own. With count 4, a source of 5 elements is refused instead of growing
        // the buffer.
        if (!SeqOps::loanContiguous(self, static_cast<T *>(buffer), 0, count)) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "loan contiguous from element buffer");
            REDAFastBufferPool_returnBuffer(pool, buffer);
            return DDS_BOOLEAN_FALSE;
        }
        if (fromCore(self, src) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "sequence");
            return DDS_BOOLEAN_FALSE;
        }
        return DDS_BOOLEAN_TRUE;
    }

    // Counterpart of loanFromPool. It does nothing when self has no buffer or owns it, because
    // heap storage must not enter the pool.
    static void returnToPool(Seq *self, REDAFastBufferPool *pool) {
        Name method(seq(), "return_loan_to_pool");
        T *buffer = SeqOps::getContiguousBuffer(self, "get_contiguous_bufferI");
        if (buffer == nullptr || SeqOps::hasOwnership(self)) {
            return;
        }
        // Every slot goes back with null strings, as the pool handed it out.
        DDS_UnsignedLong slots = self->maximum;
        // Runs to the maximum and not to the length, so strings left in slots past the current
        // length are released too.
        for (DDS_UnsignedLong i = 0; i < slots; ++i) {
            freeMembers(&buffer[i].name, &buffer[i].value);
        }
        if (!SeqOps::unloan(self)) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "unloan contiguous buffer");
        }
        // Uses the pointer read at the start, as self no longer refers to the buffer once the loan
        // has ended.
        REDAFastBufferPool_returnBuffer(pool, buffer);
    }

    // A document merges its pairs into the base's by name: the list
    // reloads as saved when it begins with the base's names in order;
    // otherwise it is written not to inherit.
    static bool extendsBase(const Seq *self, const Seq *base) {
        // Only names and their order count. With base [a, b], the list [a, b, c] qualifies even if
        // the value of a differs, because merging by name replaces that value. [b, a] and [a] do
        // not: the merge would keep the base's order, or bring b back.
        const DDS_Long baseLength = SeqOps::getLength(base);
        if (SeqOps::getLength(self) < baseLength) {
            return false;
        }
        for (DDS_Long i = 0; i < baseLength; ++i) {
            const T *mine = SeqOps::getReference(self, i);
            const T *theirs = SeqOps::getReference(base, i);
            if (!sameText(mine->name, theirs->name)) {
                return false;
            }
        }
        return true;
    }

    // Writes the outer tag with an optional list inside. Without a base the list is written
    // whenever it has elements. With a base, an equal list is left out because inheritance
    // supplies it, while a differing one is written in full and not as a difference.
    static void save(const Seq *self, const Seq *base, ZUVXMLSaveContext *context, const char *outerTag,
                     const char *listTag) {
        // An earlier failure in this document makes the call a no-op, so callers can chain several
        // saves and check the context once.
        if (context->error != 0) {
            return;
        }
        const bool inheritFalse = base != nullptr && !extendsBase(self, base);
        if (inheritFalse) {
            DDS_XMLHelper_save_tag_parameterized(DDS_XML_TAG_CONTAINER_OPEN, context, "%s inherit=\"false\"", outerTag);
        } else {
            DDS_XMLHelper_save_tag(outerTag, DDS_XML_TAG_CONTAINER_OPEN, context);
        }
        DDS_Long length = SeqOps::getLength(self);
        // The first condition matters for an empty list over a base that has elements: an empty
        // list tag is then written together with inherit="false". An empty list over an empty or
        // absent base gives only the outer tag.
        if (inheritFalse || (length > 0 && (base == nullptr || !SeqOps::equals(self, base)))) {
            DDS_XMLHelper_save_tag(listTag, DDS_XML_TAG_CONTAINER_OPEN, context);
            for (DDS_Long i = 0; i < length; ++i) {
                const T *e = SeqOps::getReference(self, i);
                // Incomplete pairs are skipped and do not end the output, so the saved list can be
                // shorter than the sequence.
                if (e == nullptr || e->name == nullptr || e->value == nullptr) {
                    continue;
                }
                DDS_XMLHelper_save_tag("element", DDS_XML_TAG_CONTAINER_OPEN, context);
                DDS_XMLHelper_save_string("name", e->name, nullptr, DDS_BOOLEAN_FALSE, context);
                // Property lists may carry secrets: their values never reach
                // the output in clear.
                const char *shown = e->value;
                if constexpr (kHasPropagate<T>) {
                    shown = DDS_PropertyQosPolicy_displayValue(e->name, e->value);
                }
                DDS_XMLHelper_save_string("value", shown, nullptr, DDS_BOOLEAN_FALSE, context);
                if constexpr (kHasPropagate<T>) {
                    // Written only when set; a property without this tag is one whose flag was
                    // false.
                    if (e->propagate) {
                        DDS_XMLHelper_save_bool("propagate", e->propagate, nullptr, DDS_BOOLEAN_FALSE, context);
                    }
                }
                DDS_XMLHelper_save_tag("element", DDS_XML_TAG_CONTAINER_CLOSE, context);
            }
            DDS_XMLHelper_save_tag(listTag, DDS_XML_TAG_CONTAINER_CLOSE, context);
        }
        DDS_XMLHelper_save_tag(outerTag, DDS_XML_TAG_CONTAINER_CLOSE, context);
    }
};

using PropertyOps = NameValueOps<DDS_PropertySeq, DDS_Property_t, QOLV_SEQ_OPS(DDS_PropertySeq)>;
using TagOps = NameValueOps<DDS_TagSeq, DDS_Tag, QOLV_SEQ_OPS(DDS_TagSeq)>;

// The core's records and properties share one layout, so a property
// sequence can view the core's array directly.
static_assert(sizeof(DDS_Property_t) == sizeof(PRESProperty));
// Equal size alone would not notice two members trading places, for instance name and value, which
// are both pointers. The offsets therefore have to match one by one.
static_assert(offsetof(DDS_Property_t, name) == offsetof(PRESProperty, name));
static_assert(offsetof(DDS_Property_t, value) == offsetof(PRESProperty, value));
static_assert(offsetof(DDS_Property_t, propagate) == offsetof(PRESProperty, propagate));

}  // namespace

// Generates the C functions for one sequence type as thin forwards to OPS. The function names in
// the log come from #SEQ, for example "DDS_TagSeq_add_element". Add and assert differ only in the
// refuse argument, and add_or_assert lets the caller choose it and supply its own name for the
// log.
#define QOLV_NAME_VALUE_DEFINE(SEQ, T, OPS)                                                                   \
    T *SEQ##_lookup_element(const SEQ *self, const char *name) { return OPS::lookup(self, name); }            \
    DDS_Long SEQ##_lookup_element_index(const SEQ *self, const char *name, T **element) {                     \
        return OPS::lookupIndex(self, name, element, "lookup_element_index");                                 \
    }                                                                                                         \
    DDS_ReturnCode_t SEQ##_add_or_assert_element(SEQ *self, T **element, const char *name, const char *value, \
                                                 DDS_Boolean refuse_existing, const char *caller) {           \
        return OPS::addOrAssert(self, element, name, value, refuse_existing != 0,                             \
                                caller != nullptr ? caller : #SEQ "_add_or_assert_element");                  \
    }                                                                                                         \
    DDS_ReturnCode_t SEQ##_add_element(SEQ *self, T **element, const char *name, const char *value) {         \
        return OPS::addOrAssert(self, element, name, value, true, #SEQ "_add_element");                       \
    }                                                                                                         \
    DDS_ReturnCode_t SEQ##_assert_element(SEQ *self, T **element, const char *name, const char *value) {      \
        return OPS::addOrAssert(self, element, name, value, false, #SEQ "_assert_element");                   \
    }                                                                                                         \
    DDS_ReturnCode_t SEQ##_remove_element(SEQ *self, const char *name) { return OPS::remove(self, name); }    \
    T *SEQ##_copy_element(T *self, const T *src) { return copyElement(self, src, #SEQ "_copy_element"); }     \
    DDS_ReturnCode_t SEQ##_from_presentation_sequence(SEQ *self, const PRESSequenceProperty *src) {           \
        return OPS::fromCore(self, src);                                                                      \
    }                                                                                                         \
    DDS_ReturnCode_t SEQ##_to_presentation_sequence(const SEQ *self, PRESSequenceProperty *dst) {             \
        return OPS::toCore(self, dst);                                                                        \
    }                                                                                                         \
    DDS_Boolean SEQ##_from_presentation_sequence_loan_from_pool(SEQ *self, const PRESSequenceProperty *src,   \
                                                                REDAFastBufferPool *pool, DDS_Long count) {   \
        return OPS::loanFromPool(self, src, pool, count);                                                     \
    }                                                                                                         \
    void SEQ##_return_loan_to_pool(SEQ *self, REDAFastBufferPool *pool) { OPS::returnToPool(self, pool); }    \
    void SEQ##_save(const SEQ *self, const SEQ *base, ZUVXMLSaveContext *context, const char *outer_tag,      \
                    const char *list_tag) {                                                                   \
        OPS::save(self, base, context, outer_tag, list_tag);                                                  \
    }

extern "C" {

// Expanded inside extern "C" so that the generated functions get C linkage.
QOLV_NAME_VALUE_DEFINE(DDS_PropertySeq, DDS_Property_t, PropertyOps)
QOLV_NAME_VALUE_DEFINE(DDS_TagSeq, DDS_Tag, TagOps)

void DDS_PropertySeq_finalize_element(DDS_Property_t *self) { freeMembers(&self->name, &self->value); }

// Makes self a view of the core's array without allocating. The records and strings still belong
// to the core, so src's array must outlive the use of self, and a change made through self changes
// the core's data.
void DDS_PropertySeq_from_presentation_sequence_no_copy(DDS_PropertySeq *self, const PRESSequenceProperty *src) {
    if (!DDS_PropertySeq_initialize(self)) {
        return;
    }
    // The cast relies on the layout assertions above; if either structure gains or moves a member,
    // they stop the build before this view can go wrong.
    self->contiguous_buffer = reinterpret_cast<DDS_Property_t *>(src->element);
    self->maximum = src->maximum;
    self->length = src->length;
}

void DDS_TagSeq_from_presentation_sequence_no_copy(DDS_TagSeq *self, const PRESSequenceProperty *) {
    // A tag is smaller than the core's record, so the core's array cannot
    // be viewed as tags: the sequence is left empty.
    if (DDS_TagSeq_initialize(self)) {
        // The function returns nothing, so this log entry and the empty sequence are what tells
        // the caller that no tags were taken over.
        DDSLog_exception(SUBMODULE, "DDS_TagSeq_from_presentation_sequence_no_copy", ZUV_LOG_ANY_FAILURE_s,
                         "a tag sequence cannot view the core's property records");
    }
}

DDS_Boolean DDS_PropertySeq_equalsWithParams(const DDS_PropertySeq *left, const DDS_PropertySeq *right,
                                             DDS_Boolean skip_unpropagated) {
    // Two null sequences are equal, and a null one differs from any real one, including an empty
    // one.
    if (left == nullptr || right == nullptr) {
        return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
    DDS_Long n = DDS_PropertySeq_get_length(left);
    DDS_Long m = DDS_PropertySeq_get_length(right);
    auto same = [](const DDS_Property_t *a, const DDS_Property_t *b) {
        return sameText(a->name, b->name) && sameText(a->value, b->value);
    };
    // The full comparison goes by position, so the same properties in another order count as
    // different. The flags are compared as truth values.
    if (!skip_unpropagated) {
        if (n != m) {
            return DDS_BOOLEAN_FALSE;
        }
        for (DDS_Long i = 0; i < n; ++i) {
            const DDS_Property_t *a = DDS_PropertySeq_get_reference(left, i);
            const DDS_Property_t *b = DDS_PropertySeq_get_reference(right, i);
            if (!same(a, b) || (a->propagate != 0) != (b->propagate != 0)) {
                return DDS_BOOLEAN_FALSE;
            }
        }
        return DDS_BOOLEAN_TRUE;
    }
    DDS_Long i = 0, j = 0;
    while (i < n && j < m) {
        const DDS_Property_t *a = DDS_PropertySeq_get_reference(left, i);
        const DDS_Property_t *b = DDS_PropertySeq_get_reference(right, j);
        if ((a->propagate != 0) == (b->propagate != 0)) {
            if (!same(a, b)) {
                return DDS_BOOLEAN_FALSE;
            }
            ++i;
            ++j;
        } else if (a->propagate) {
            ++j;
        } else {
            ++i;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

// Writes text into *member, reusing the member's string when it is long
// enough.
static bool assignText(char **member, const char *text) {
    size_t length = std::strlen(text);
    // The current text's length is a lower bound for the room in its buffer. "abcdef" can take
    // "xyz" in place; afterwards only 3 characters are assumed, so a later text of 5 gets a new
    // string even though it would have fitted.
    if (*member != nullptr && std::strlen(*member) >= length) {
        std::memcpy(*member, text, length + 1);
        return true;
    }
    // The duplicate is made before the old string is freed, so on failure the member keeps its
    // text.
    char *copy = DDS_String_dup(text);
    if (copy == nullptr) {
        return false;
    }
    DDS_String_free(*member);
    *member = copy;
    return true;
}

// Copies src into self with prefix cut from the name: "app.color" without "app." becomes "color",
// and a name equal to the prefix becomes an empty string. Null means either no match or no memory;
// when the prefix does not match, self is unchanged.
DDS_Property_t *DDS_PropertySeq_copy_property_without_prefix(DDS_Property_t *self, const DDS_Property_t *src,
                                                             const char *prefix, DDS_Boolean case_insensitive) {
    if (prefix == nullptr || src->name == nullptr || src->value == nullptr) {
        return nullptr;
    }
    // The search returns the first occurrence, which is at the start exactly when the name begins
    // with the prefix. For "my.app.x" and "app." it lies at offset 3, so the property is refused.
    const char *at = case_insensitive ? REDAString_iFindSubString(src->name, prefix) : std::strstr(src->name, prefix);
    if (at != src->name) {
        return nullptr;
    }
    if (!assignText(&self->name, src->name + std::strlen(prefix))) {
        return nullptr;
    }
    if (!assignText(&self->value, src->value)) {
        // Drops the new name, so self does not pair it with the value it held before.
        DDS_String_free(self->name);
        self->name = nullptr;
        return nullptr;
    }
    self->propagate = src->propagate;
    return self;
}

// Prepares a core sequence with room for maximum records and string_size bytes of text in a single
// heap block. The matching finalize function releases it.
DDS_ReturnCode_t DDS_PropertySeq_setup_presentation_qosI(PRESSequenceProperty *core, DDS_Long maximum,
                                                         DDS_Long string_size) {
    static const char *const METHOD_NAME = "DDS_PropertySeq_setup_presentation_qosI";
    if (core == nullptr || maximum < 0 || string_size < 0) {
        DDSLog_exception(DDS_SUBMODULE_MASK_INFRASTRUCTURE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s,
                         core == nullptr ? "core" : "size");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The records and the string storage share the block: 10 records and 256 bytes of text ask for
    // ten times the record size plus 256.
    size_t bytes = sizeof(PRESProperty) * static_cast<size_t>(maximum) + static_cast<size_t>(string_size);
    void *buffer = nullptr;
    // With both sizes 0 one byte is still requested, so that the allocator is not asked for an
    // empty block.
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&buffer, bytes == 0 ? 1 : bytes, 8, 0, 0, METHOD_NAME,
                                               ZUV_OSAPI_HEAP_KIND_ARRAY, "unsigned char")) {
        DDSLog_exception(DDS_SUBMODULE_MASK_INFRASTRUCTURE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "allocation failure");
        return DDS_RETCODE_ERROR;
    }
    PRESSequenceProperty_initializeFromBuffer(core, static_cast<uint32_t>(maximum), static_cast<size_t>(string_size),
                                              buffer);
    // Gives the unused records null strings, so a reader can tell an empty slot from a filled one.
    for (DDS_Long i = 0; i < maximum; ++i) {
        core->element[i].name = nullptr;
        core->element[i].value = nullptr;
    }
    return DDS_RETCODE_OK;
}

// Frees the record array and resets the fields, so a second call finds a null element and frees
// nothing. Names and values are not freed one by one: they lie in the shared block or belong to
// someone else. Freeing through element requires that the records start at the beginning of the
// allocated block.
DDS_ReturnCode_t DDS_PropertySeq_finalize_presentation_qosI(PRESSequenceProperty *core) {
    core->maximum = 0;
    core->length = 0;
    core->stringStorage = nullptr;
    core->stringStorageSize = 0;
    if (core->element != nullptr) {
        ZUVOsapiHeap_freeArray(core->element);
    }
    core->element = nullptr;
    return DDS_RETCODE_OK;
}

}  // extern "C"
