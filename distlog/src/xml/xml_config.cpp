// The class of the "distributed_logger" tag: one object per element,
// holding the options its children set; finding the object in a parsed
// tree and starting the logger with its options.
#include <cstring>

#include "common/diagnostics.h"
#include "distlog/distlog_logger.h"
#include "qolvcore/osapi.h"
#include "xml/xml_values.h"

using zuv::dl::report;
using zuv::dl::xml::ParseSite;

namespace {

// Shared by ZUV_DL_XMLConfig_new and its helper initializeObject, so a failure in the helper is
// reported under the name of the public function.
constexpr const char *kNew = "ZUV_DL_XMLConfig_new";
constexpr const char *kStart = "ZUV_DL_XMLConfig_startWithXMLConfiguration";

// A child tag and the state it opens.
struct ChildTag {
    const char *tag;
    // Each state appears in one entry across both tables, which lets closingTag go back from a
    // state to its tag without ambiguity.
    ZUV_DL_XMLConfig_ParseState state;
};

// Children anywhere in the element.
const ChildTag kOptionTags[] = {{"filter_level", ZUV_DL_XML_STATE_FILTER_LEVEL},
                                {"enabled", ZUV_DL_XML_STATE_ENABLED},
                                {"thread", ZUV_DL_XML_STATE_THREAD},
                                {"queue_size", ZUV_DL_XML_STATE_QUEUE_SIZE},
                                {"echo_to_stdout", ZUV_DL_XML_STATE_ECHO_TO_STDOUT},
                                {"log_infrastructure_messages", ZUV_DL_XML_STATE_LOG_INFRASTRUCTURE_MESSAGES}};
// Children of "thread".
const ChildTag kThreadTags[] = {{"mask", ZUV_DL_XML_STATE_MASK},
                                {"priority", ZUV_DL_XML_STATE_PRIORITY},
                                {"stack_size", ZUV_DL_XML_STATE_STACK_SIZE},
                                {"cpu_list", ZUV_DL_XML_STATE_CPU_LIST},
                                {"cpu_rotation", ZUV_DL_XML_STATE_CPU_ROTATION}};

// Taking the array by reference lets the compiler supply its length, so the two tables may differ
// in size. The comparison is case-sensitive, tag must not be null, and the result points into the
// static table.
template <size_t N>
const ChildTag *findTag(const ChildTag (&table)[N], const char *tag) {
    for (const ChildTag &c : table) {
        if (std::strcmp(c.tag, tag) == 0) return &c;
    }
    return nullptr;
}

// The tag that closes the element of a state.
const char *closingTag(DDS_Long state) {
    for (const ChildTag &c : kOptionTags) {
        if (c.state == state) return c.tag;
    }
    for (const ChildTag &c : kThreadTags) {
        if (c.state == state) return c.tag;
    }
    // ZUV_DL_XML_STATE_NONE is in neither table and ends up here, which tells the caller that no
    // child is open.
    return nullptr;
}

// ZUV_DL_XMLConfig_new hands out the address of the base member, so this cast back holds only
// while base is the first member. A null object stays null.
ZUV_DL_XMLConfig *configOf(DDS_XMLObject *object) { return reinterpret_cast<ZUV_DL_XMLConfig *>(object); }

// Adapts the parser's callback to the public function and drops its result, so an unknown tag
// neither stops parsing nor marks an error at this point.
void onStartTag(DDS_XMLObject *object, const char *tag, const char **, ZUVXMLContext *) {
    ZUV_DL_XMLConfig_onStartElement(object, tag);
}

void readBoolean(DDS_Boolean *field, const char *text, ZUVXMLContext *context) {
    DDS_XMLHelper_str_to_boolean(field, text, context);
}

void readQueueSize(const ParseSite &site, ZUV_DL_Options *options, const char *text) {
    // The reader leaves -1 here when the text is bad, having already reported the cause through
    // the site. The setter is called either way, and its return code decides whether a second
    // report follows.
    DDS_Long size = -1;
    zuv::dl::xml::readQueueSize(site, text, &size);
    if (ZUV_DL_Options_setQueueSize(options, size) != DDS_RETCODE_OK) {
        report("ZUV_DL_XMLConfig_onEndElement", "Unable to set queue size");
    }
}

// The end of a child of "thread": the settings it holds.
void readThreadChild(const ParseSite &site, ZUV_DL_XMLConfig *self, const char *text) {
    // A reference into the options, so each reader below stores straight into the settings the
    // logger will be started with.
    DDS_ThreadSettings_t &t = self->options->thread_settings;
    switch (self->parseState) {
        case ZUV_DL_XML_STATE_MASK: zuv::dl::xml::readThreadMask(site, text, &t.mask); break;
        case ZUV_DL_XML_STATE_PRIORITY: zuv::dl::xml::readThreadPriority(site, text, &t.priority); break;
        case ZUV_DL_XML_STATE_STACK_SIZE: zuv::dl::xml::readStackSize(site, text, &t.stack_size); break;
        case ZUV_DL_XML_STATE_CPU_ROTATION: zuv::dl::xml::readCpuRotation(site, text, &t.cpu_rotation); break;
        // Returning here leaves the state alone. The CPU list never reaches this switch, since
        // ZUV_DL_XMLConfig_onEndElement deals with it first.
        default: return;
    }
    // The state goes back to THREAD and not to NONE, because "thread" is still open. With NONE, a
    // "priority" following a "mask" would no longer be looked up among the thread tags. This
    // happens even if the value could not be read.
    self->parseState = ZUV_DL_XML_STATE_THREAD;
}

// The end of an element of the current state: its value read, the state
// left.
void readClosedChild(const ParseSite &site, ZUV_DL_XMLConfig *self, const char *text, ZUVXMLContext *context) {
    ZUV_DL_Options *o = self->options;
    switch (self->parseState) {
        case ZUV_DL_XML_STATE_FILTER_LEVEL: {
            DDS_Long level = -1;
            // The setter runs only for a level that was read, so a bad text leaves the level of
            // the default options in place.
            if (zuv::dl::xml::readFilterLevel(site, text, &level)) {
                ZUV_DL_Options_setFilterLevel(o, level);
            } else {
                // The reader has already reported the exact cause; this adds a second report that
                // names the end-of-element step.
                zuv::dl::xml::reportParseError(site, "invalid filter level string in XML configuration",
                                               "ZUV_DL_XMLConfig_onEndElement");
            }
            break;
        }
        case ZUV_DL_XML_STATE_ENABLED: readBoolean(&o->enabled, text, context); break;
        case ZUV_DL_XML_STATE_ECHO_TO_STDOUT: readBoolean(&o->echo_to_stdout, text, context); break;
        case ZUV_DL_XML_STATE_LOG_INFRASTRUCTURE_MESSAGES:
            readBoolean(&o->log_infrastructure_messages, text, context);
            break;
        case ZUV_DL_XML_STATE_QUEUE_SIZE: readQueueSize(site, o, text); break;
        // The children of "thread" stored their values as they closed, so only the state is left
        // to change.
        case ZUV_DL_XML_STATE_THREAD: break;
        // Returns instead of breaking, because readThreadChild has set the state to THREAD and the
        // line after the switch would overwrite it with NONE.
        default: readThreadChild(site, self, text); return;
    }
    self->parseState = ZUV_DL_XML_STATE_NONE;
}

bool initializeObject(ZUV_DL_XMLConfig *self, DDS_XMLExtensionClass *cls, DDS_XMLObject *parent,
                      ZUVXMLContext *context) {
    // Errors below are reported through the object's own listener, so the caller must have copied
    // the listener into it before this call.
    const ParseSite site{self, context};
    self->options = ZUV_DL_Options_createDefault();
    if (self->options == nullptr) {
        zuv::dl::xml::reportParseError(site, "default options creation failed", kNew);
        return false;
    }
    // A logger configured by XML starts switched off, whatever the defaults say; the element has
    // to contain "enabled" with a true value.
    self->options->enabled = DDS_BOOLEAN_FALSE;
    // Nothing is released here on failure. The caller passes the half-built object to
    // ZUV_DL_XMLConfig_finalize, which deletes the options made above.
    if (!DDS_XMLObject_initialize(&self->base, cls, parent, ZUV_DL_XML_TAG, nullptr)) {
        zuv::dl::xml::reportParseError(site, "XML object initialization failed", kNew);
        return false;
    }
    self->parseState = ZUV_DL_XML_STATE_NONE;
    return true;
}

}  // namespace

extern "C" {

// Makes the listener first and hands it to the class as user data, from which ZUV_DL_XMLConfig_new
// and the destroy function get it back. The returned class is to be released with
// ZUV_DL_XMLConfig_destroyXMLExtensionClass, since that also frees the listener.
DDS_XMLExtensionClass *ZUV_DL_XMLConfig_createXMLExtensionClass(ZUV_DL_XMLConfig_ParseErrorFunction on_parse_error) {
    static const char *const kSelf = "ZUV_DL_XMLConfig_createXMLExtensionClass";
    if (on_parse_error == nullptr) {
        report(kSelf, "invalid log function");
        return nullptr;
    }
    ZUV_DL_XMLConfig_ExtensionClassListener *listener = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&listener, ZUV_DL_XMLConfig_ExtensionClassListener)) {
        report(kSelf, "could not allocate extension class listener");
        return nullptr;
    }
    listener->onParseError = on_parse_error;
    DDS_XMLExtensionClass *cls = DDS_XMLExtensionClass_new(
        ZUV_DL_XML_TAG, listener, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE, onStartTag, ZUV_DL_XMLConfig_onEndElement,
        ZUV_DL_XMLConfig_new, ZUV_DL_XMLConfig_delete, ZUV_DL_XMLConfig_save);
    // Without a class nothing else refers to the listener, so it is freed here, and the null class
    // is then returned.
    if (cls == nullptr) {
        report(kSelf, "creation of XML extension class failed");
        ZUVOsapiHeap_freeStructure(listener);
    }
    return cls;
}

void ZUV_DL_XMLConfig_destroyXMLExtensionClass(DDS_XMLExtensionClass *extension_class) {
    if (extension_class == nullptr) return;
    // The listener is reachable only through the class, so it has to be fetched before the class
    // is deleted.
    auto *listener =
        static_cast<ZUV_DL_XMLConfig_ExtensionClassListener *>(DDS_XMLExtensionClass_get_user_data(extension_class));
    if (listener != nullptr) ZUVOsapiHeap_freeStructure(listener);
    DDS_XMLExtensionClass_delete(extension_class);
}

// Supplies only the memory. ZUV_DL_XMLConfig_new clears it and fills in the listener, options and
// base.
ZUV_DL_XMLConfig *ZUV_DL_XMLConfig_create(void) {
    ZUV_DL_XMLConfig *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, ZUV_DL_XMLConfig)) {
        report("ZUV_DL_XMLConfig_create", "could not allocate XML options object");
        return nullptr;
    }
    return self;
}

DDS_XMLObject *ZUV_DL_XMLConfig_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **,
                                    ZUVXMLContext *context) {
    ZUV_DL_XMLConfig *self = ZUV_DL_XMLConfig_create();
    if (self == nullptr) {
        report(kNew, "XML object creation failed");
        return nullptr;
    }
    // Clearing comes before any step that can fail, so that finalize finds a null options pointer
    // when no options were made.
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    auto *listener =
        static_cast<ZUV_DL_XMLConfig_ExtensionClassListener *>(DDS_XMLExtensionClass_get_user_data(extension_class));
    if (listener == nullptr || listener->onParseError == nullptr) {
        report(kNew, listener == nullptr ? "could not get extension listener" : "invalid parsing error log function");
        // At this point the object owns nothing but its own memory, so a plain free is enough and
        // finalize is not needed.
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    // The listener is copied by value, so parsing errors are reported without going back to the
    // extension class. It must precede initializeObject, which may already have an error to
    // report.
    self->listener = *listener;
    if (!initializeObject(self, extension_class, parent, context)) {
        ZUV_DL_XMLConfig_finalize(self);
        return nullptr;
    }
    return &self->base;
}

void ZUV_DL_XMLConfig_delete(DDS_XMLObject *object) { ZUV_DL_XMLConfig_finalize(configOf(object)); }

// Handles finished and half-built objects alike: a null object is ignored, options are deleted
// only if present, and the base is finalized only if its initialization succeeded. The memory
// itself goes last, so the pointer is invalid afterwards.
void ZUV_DL_XMLConfig_finalize(ZUV_DL_XMLConfig *self) {
    if (self == nullptr) return;
    if (self->options != nullptr) ZUV_DL_Options_delete(self->options);
    self->options = nullptr;
    if (ZUVXMLObject_isInitialized(&self->base)) DDS_XMLObject_finalize(&self->base);
    ZUVOsapiHeap_freeStructure(self);
}

// Returns 0 when the tag opens a state and 1 when it does not, in which case the state is
// unchanged. The general options are looked up first and in any state; the thread tags count only
// while "thread" is open, so a "priority" directly under the logger's element gives 1.
int ZUV_DL_XMLConfig_onStartElement(DDS_XMLObject *object, const char *tag) {
    ZUV_DL_XMLConfig *self = configOf(object);
    if (self == nullptr || tag == nullptr) return 1;
    const ChildTag *child = findTag(kOptionTags, tag);
    if (child == nullptr && self->parseState == ZUV_DL_XML_STATE_THREAD) child = findTag(kThreadTags, tag);
    if (child == nullptr) return 1;
    self->parseState = child->state;
    return 0;
}

void ZUV_DL_XMLConfig_onEndElement(DDS_XMLObject *object, const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const kSelf = "ZUV_DL_XMLConfig_onEndElement";
    ZUV_DL_XMLConfig *self = configOf(object);
    if (self == nullptr || tag == nullptr) {
        report(kSelf, "invalid extension listener");
        return;
    }
    if (self->listener.onParseError == nullptr) {
        report(kSelf, "invalid log parse error function pointer");
        return;
    }
    const ParseSite site{self, context};
    // The list is handled apart because its "element" children have no state of their own. For
    // elements 0 and 2 the state stays CPU_LIST while both numbers are appended, and the end of
    // "cpu_list" returns it to THREAD.
    if (self->parseState == ZUV_DL_XML_STATE_CPU_LIST) {
        if (std::strcmp(tag, "element") == 0) {
            zuv::dl::xml::appendCpu(site, text, &self->options->thread_settings.cpu_list);
        } else if (std::strcmp(tag, "cpu_list") == 0) {
            self->parseState = ZUV_DL_XML_STATE_THREAD;
        }
        return;
    }
    const char *closing = closingTag(self->parseState);
    // A value is read only when the closing tag belongs to the open state. The end of an unknown
    // element nested inside a known one is skipped, and so is the end of the logger's own element,
    // where the state is NONE and closing is null.
    if (closing != nullptr && std::strcmp(closing, tag) == 0) readClosedChild(site, self, text, context);
}

// Searches depth first: each node is tested, then its children by recursion, then its next
// sibling. The first match in document order wins, and a null node, such as the child of a leaf,
// ends that branch. Siblings after the starting node are searched too.
DDS_XMLObject *ZUV_DL_XMLConfig_getDLXMLObjectFromRoot(DDS_XMLObject *node) {
    for (; node != nullptr; node = DDS_XMLObject_get_next_sibling(node)) {
        const char *tag = DDS_XMLObject_get_tag_name(node);
        if (tag != nullptr && std::strcmp(tag, ZUV_DL_XML_TAG) == 0) return node;
        if (DDS_XMLObject *found = ZUV_DL_XMLConfig_getDLXMLObjectFromRoot(DDS_XMLObject_get_first_child(node))) {
            return found;
        }
    }
    return nullptr;
}

ZUV_DL_XMLConfig *ZUV_DL_XMLConfig_getXMLConfigFromXMLRoot(DDS_XMLObject *root) {
    return configOf(ZUV_DL_XMLConfig_getDLXMLObjectFromRoot(root));
}

// The options still belong to the XML object and are deleted with it, so the caller must not
// delete them or keep the pointer longer than the object.
ZUV_DL_Options *ZUV_DL_XMLConfig_getDLOptions(ZUV_DL_XMLConfig *object) {
    if (object == nullptr) {
        report("ZUV_DL_XMLConfig_getDLOptions", "invalid XML configuration object");
        return nullptr;
    }
    return object->options;
}

// False means a failure. A configuration that is switched off and a logger that already runs both
// return true with an informational report, so true does not prove that these options are in use.
DDS_Boolean ZUV_DL_XMLConfig_startWithXMLConfiguration(DDS_DomainParticipant *participant, ZUV_DL_Options *options,
                                                       const char *application_kind) {
    if (options == nullptr || participant == nullptr) {
        report(kStart, options == nullptr ? "no options found in XML configuration" : "invalid DomainParticipant");
        return DDS_BOOLEAN_FALSE;
    }
    // Tested before the options are changed, so a disabled configuration keeps its participant and
    // application kind as they were.
    if (!options->enabled) {
        report(kStart, "DL not enabled in XML Options. It won't be created", ZUV_DL_INFO_LEVEL);
        return DDS_BOOLEAN_TRUE;
    }
    if (ZUV_DL_DistLogger_isDistLoggerRunning()) {
        report(kStart, "DL already running. XML Options don't apply", ZUV_DL_INFO_LEVEL);
        return DDS_BOOLEAN_TRUE;
    }
    ZUV_DL_Options_setDomainParticipant(options, participant);
    // A null application kind leaves the one in the options untouched.
    if (application_kind != nullptr && ZUV_DL_Options_setApplicationKind(options, application_kind) != DDS_RETCODE_OK) {
        report(kStart, "could not set the application kind");
        return DDS_BOOLEAN_FALSE;
    }
    // The options have to be set before the first ZUV_DL_DistLogger_getInstance, because they are
    // refused once an instance exists.
    if (!ZUV_DL_DistLogger_setOptions(options)) {
        report(kStart, "could not set DL options; instance already created");
        return DDS_BOOLEAN_FALSE;
    }
    if (ZUV_DL_DistLogger_getInstance() == nullptr) {
        report(kStart, "Distributed Logger could not be started");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Cuts the text in place at the first bar and returns what follows. "STDIO | PRIORITY_ENFORCE"
// becomes "STDIO " and the result is " PRIORITY_ENFORCE", so trimming is left to the caller.
// Without a bar, or for null, the result is null and the text is unchanged; a bar at the very end
// gives an empty string.
char *ZUV_DL_XMLConfig_separateFirstElementFromMask(char *text) {
    char *bar = text != nullptr ? std::strchr(text, '|') : nullptr;
    if (bar == nullptr) return nullptr;
    *bar = '\0';
    return bar + 1;
}

}  // extern "C"
