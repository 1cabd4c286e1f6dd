// Name/value lists: the property policy (pairs with a propagate flag) and
// the data-tag policy.  Each pair goes into the list as soon as its
// element closes, by name: an inherited pair of the same name is replaced
// unless the list's "inherit" attribute is false, which starts the list
// empty instead.
#include <cstring>
#include <string>

#include "dds_c/dds_c_policy_property.h"
#include "dds_c/dds_c_string.h"
#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "xml/xml_helper.h"
#include "xml/xml_qos_convention.h"
#include "xml/xml_qos_handlers.h"
#include "xml/xml_qos_private.h"

#define SUBMODULE DDS_SUBMODULE_MASK_XML

using namespace qolv::xml;

namespace {

// The test below is length >= this bound, so the longest value accepted has 32767 characters.
constexpr size_t kMaxValueLength = 32768;

// Compares only the tail of text. The length check comes first because text + n - m would
// otherwise point before the string: for "my_ptr" and "_ptr", n is 6 and m is 4, so the comparison
// starts at offset 2.
bool endsWith(const char *text, const char *suffix) {
    const size_t n = std::strlen(text);
    const size_t m = std::strlen(suffix);
    return n >= m && REDAString_iCompare(text + n - m, suffix) == 0;
}

// value_text either points at the object's own value_buffer or owns a heap string, and only the
// heap string may be freed. Clearing the pointer and the capacity afterwards keeps a second call
// harmless and leaves no pointer to freed memory.
void freeHeapValue(DDS_XMLQos *self) {
    if (self->value_text != nullptr && self->value_text != self->value_buffer) {
        ZUVOsapiHeap_freeString(self->value_text);
    }
    self->value_text = nullptr;
    self->value_capacity = 0;
}

// An element that closed with neither a name nor a value.
bool emptyPair(const DDS_XMLQos *self) { return self->pair_state == 0 && self->pair_name_seen == 0; }

// Documents may not carry what only the application may set: a pointer
// property would let a file choose an address the library calls or reads,
// and a library path would let it choose the code loaded.  Both refuse the
// document.
enum class Screen { Keep, Refuse };

// Decides from the end of the name, and for library names also from the value. With a name ending
// in ".library", "mylib" is kept, while "dir/mylib" and "..mylib" are refused, since a slash, a
// backslash or two dots in a row anywhere in the value are enough.
Screen screenProperty(const char *name, const char *value, ZUVXMLContext *context, const char *method) {
    if (endsWith(name, "_ptr")) {
        std::string message =
            std::string("property '") + name + "' is a pointer: pointers are set by the application only";
        parseFailure(context, method, message.c_str());
        return Screen::Refuse;
    }
    if (endsWith(name, ".library") && (std::strpbrk(value, "/\\") != nullptr || std::strstr(value, "..") != nullptr)) {
        std::string message = std::string("property '") + name + "' must name a library without a path";
        parseFailure(context, method, message.c_str());
        return Screen::Refuse;
    }
    return Screen::Keep;
}

// Puts the property pair into the policy and records its entry.
void putProperty(DDS_XMLQos *self, DDS_PropertyQosPolicy *policy, ZUVXMLContext *context, const char *method) {
    // Both pointers lead into storage that the next name and value elements overwrite, so the pair
    // has to be handed to the policy during this call.
    const char *name = self->name_buffer;
    const char *value = self->value_text != nullptr ? self->value_text : "";
    const Screen screen = screenProperty(name, value, context, method);
    // A refused pair leaves the policy as it was and records no entry.
    if (screen != Screen::Keep) return;
    const DDS_Boolean propagate = self->property_propagate != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    if (self->inherit != 0) {
        if (DDS_PropertyQosPolicyHelper_assert_property(policy, name, value, propagate) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_XML_PARSER_ASSERT_PROPERTY_FAILURE_s, name);
            context->error = 1;
            return;
        }
    } else if (DDS_PropertyQosPolicyHelper_lookup_property(policy, name) == nullptr) {
        // A name already in the list keeps its first value.
        const DDS_ReturnCode_t rc = DDS_PropertyQosPolicyHelper_add_property(policy, name, value, propagate);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_XML_PARSER_ADD_PROPERTY_FAILURE_s, name);
            context->error = 1;
            return;
        }
    }
    // The index is looked up after both branches because the pair may be new, replaced or already
    // present. In the last case the entry refers to the earlier property of that name.
    const DDS_Long index = DDS_PropertyQosPolicyHelper_lookup_property_index(policy, name, nullptr);
    if (index < 0) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "Property '%s' in %s.", name,
                                 ZUVXMLObject_getFullyQualifiedName(&self->object));
        context->error = 1;
        return;
    }
    if (index > 0xFFFF) {
        // The entry keeps the index in 16 bits.
        parseFailure(context, method, "too many properties");
        return;
    }
    // For a property the size argument carries the list index and the offset is 0, unlike the data
    // tags, which pass a real offset and size. The copy kind tells the two uses apart.
    recordEntry(self, 0, static_cast<size_t>(index), DDS_XML_QOS_COPY_PROPERTY);
}

}  // namespace

extern "C" {

// Buffers one half of a pair; the caller stores the pair when "element" closes. pair_state is 1
// while a name waits for its value and returns to 0 when the value arrives, so a name must come
// before its value. Other tags return true untouched, which lets the callers pass every closing
// element through here.
DDS_Boolean DDS_XMLQos_parseNameOrValue(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_parseNameOrValue";
    const size_t length = std::strlen(text);
    if (tagIs(tag, "name")) {
        // A second name while the first still waits for its value would overwrite that first name,
        // so it is refused.
        if (self->pair_state == 1) {
            parseFailure(context, METHOD, "name/value element has no value specified");
            return DDS_BOOLEAN_FALSE;
        }
        self->pair_state = 1;
        // An equal length is refused too, because the copy below also writes the terminating null.
        if (length >= DDS_XML_QOS_BUFFER_SIZE) {
            parseFailure(context, METHOD, "name too long");
            return DDS_BOOLEAN_FALSE;
        }
        std::memcpy(self->name_buffer, text, length + 1);
        self->pair_name_seen = 1;
        return DDS_BOOLEAN_TRUE;
    }
    if (!tagIs(tag, "value")) return DDS_BOOLEAN_TRUE;
    if (self->pair_state == 0) {
        parseFailure(context, METHOD, "name/value element has no name specified");
        return DDS_BOOLEAN_FALSE;
    }
    self->pair_state = 0;
    if (length >= kMaxValueLength) {
        parseFailure(context, METHOD, "value too long");
        return DDS_BOOLEAN_FALSE;
    }
    // The previous pair's value may still be a heap string, so it is released before value_text is
    // pointed elsewhere. If the allocation below fails, value_text stays null.
    freeHeapValue(self);
    // Short values use the buffer inside the object. Longer ones, up to the limit above, get a
    // heap copy, and only then is value_capacity set to something other than 0.
    if (length < DDS_XML_QOS_BUFFER_SIZE) {
        std::memcpy(self->value_buffer, text, length + 1);
        self->value_text = self->value_buffer;
        return DDS_BOOLEAN_TRUE;
    }
    char *copy = DDS_String_alloc(length);
    if (copy == nullptr) {
        internalFailure(context, METHOD, "allocating string");
        return DDS_BOOLEAN_FALSE;
    }
    std::memcpy(copy, text, length + 1);
    self->value_text = copy;
    self->value_capacity = static_cast<DDS_Long>(length);
    return DDS_BOOLEAN_TRUE;
}

// Called for each element that closes inside the policy. Name, value and propagate only fill
// fields of self; the pair reaches the policy when "element" closes, so those three must close
// before it to count.
void DDS_XMLQos_onEndPropertyElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndPropertyElement";
    auto *policy = policyField<DDS_PropertyQosPolicy>(self, 0);
    const bool pairElement =
        tagIs(tag, "name") || tagIs(tag, "value") || tagIs(tag, "propagate") || tagIs(tag, "element");
    // The list has to be prepared before the first pair is stored. Tags outside the pair leave it
    // untouched.
    if (pairElement && !resetListOnce(self, &policy->value, DDS_PropertySeq_set_maximum, DDS_PropertySeq_set_length,
                                      context, METHOD)) {
        return;
    }
    if (!DDS_XMLQos_parseNameOrValue(self, tag, text, context)) {
        parseFailure(context, METHOD, "property name or value");
        return;
    }
    if (tagIs(tag, "propagate")) {
        DDS_Boolean propagate = DDS_BOOLEAN_FALSE;
        // Text that is no boolean leaves the earlier propagate setting in place.
        if (DDS_XMLHelper_parse_boolean(&propagate, text, context, METHOD)) self->property_propagate = propagate;
        return;
    }
    if (!tagIs(tag, "element")) return;
    // State 1 at this point means a name was read and no value followed. After a complete pair the
    // state is 0 and pair_name_seen is 1, which passes both this check and the next.
    if (self->pair_state == 1) {
        parseFailure(context, METHOD, "property element has no value specified");
        return;
    }
    if (emptyPair(self)) {
        parseFailure(context, METHOD, "name/value element has no name specified");
        return;
    }
    self->pair_state = 1;
    putProperty(self, policy, context, METHOD);
}

// Follows the same steps as the property handler, without a propagate flag: name and value are
// buffered, and the closing "element" stores the tag.
void DDS_XMLQos_onEndDataTagElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndDataTagElement";
    auto *policy = policyField<DDS_DataTagQosPolicy>(self, 0);
    // The end of the enclosing list brings no pair, so it returns before an entry is recorded.
    if (tagIs(tag, "data_tags")) return;
    // One entry covers the whole tag sequence by its offset and size, so no index is needed. It is
    // recorded before the text is parsed, and therefore also when the pair turns out to be bad.
    recordEntry(self, offsetof(DDS_DataTagQosPolicy, tags), sizeof policy->tags, DDS_XML_QOS_COPY_TAG_SEQ);
    const bool pairElement = tagIs(tag, "name") || tagIs(tag, "value") || tagIs(tag, "element");
    if (pairElement &&
        !resetListOnce(self, &policy->tags, DDS_TagSeq_set_maximum, DDS_TagSeq_set_length, context, METHOD)) {
        return;
    }
    if (!DDS_XMLQos_parseNameOrValue(self, tag, text, context)) {
        parseFailure(context, METHOD, "tag name or value");
        return;
    }
    if (!tagIs(tag, "element")) return;
    if (self->pair_state != 0) {
        parseFailure(context, METHOD, "tag element has no value specified");
        return;
    }
    if (emptyPair(self)) {
        parseFailure(context, METHOD, "name/value element has no name specified");
        return;
    }
    self->pair_state = 1;
    // A missing value is passed on as an empty string, never as null.
    const char *value = self->value_text != nullptr ? self->value_text : "";
    // With inheritance on, the tag is asserted over what the list already holds; otherwise it is
    // added. Any result but OK is logged with the tag's name and sets the error flag.
    if (self->inherit != 0) {
        if (DDS_DataTagQosPolicyHelper_assert_tag(policy, self->name_buffer, value) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ASSERT_FAILURE_s, self->name_buffer);
            context->error = 1;
        }
    } else if (DDS_DataTagQosPolicyHelper_add_tag(policy, self->name_buffer, value) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ADD_FAILURE_s, self->name_buffer);
        context->error = 1;
    }
}

}  // extern "C"
