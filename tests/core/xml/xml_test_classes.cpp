/*
 * Supplies the callbacks behind the recording classes. The parser calls them while it reads a
 * document; each one finds the shared recorder, through the class for a new object and through the
 * object afterwards, and adds a line to its events or raises the failure a test asked for. Objects
 * are allocated and counted in newObject and released in deleteObject, so equal growth of the two
 * counts means that nothing was left over.
 */
#include "xml_test_classes.h"

#include <string>

namespace qolvtest {
namespace {

struct TestObject {
    // Has to stay the first member: the callbacks cast the ZUVXMLObject pointer they get back to a
    // TestObject.
    ZUVXMLObject base;
    XmlRecorder *recorder;
};

XmlRecorder *recorderOf(ZUVXMLExtensionClass *cls) {
    return static_cast<XmlRecorder *>(ZUVXMLExtensionClass_getUserData(cls));
}

std::string nameOf(const ZUVXMLObject *o) {
    const char *name = ZUVXMLObject_getName(o);
    return name != nullptr ? name : "-";
}

// Walks a list of name and value pairs that ends with a null name. A null list gives an empty
// string.
std::string attributes(const char **attr) {
    std::string out;
    for (; attr != nullptr && attr[0] != nullptr; attr += 2) {
        out += std::string(" ") + attr[0] + "=" + attr[1];
    }
    return out;
}

ZUVXMLObject *newObject(ZUVXMLExtensionClass *cls, ZUVXMLObject *parent, const char **attr, ZUVXMLContext *ctx) {
    XmlRecorder *rec = recorderOf(cls);
    std::string tag = ZUVXMLExtensionClass_getTagName(cls);
    // Recorded before the failure check, so a refused object still shows up in the events.
    rec->events.push_back("new " + tag + attributes(attr) +
                          " line=" + std::to_string(ZUVXMLContext_getCurrentLineNumber(ctx)));
    if (tag == rec->failNewTag) return nullptr;
    auto *o = new TestObject{};
    o->recorder = rec;
    if (!ZUVXMLObject_initialize(&o->base, cls, parent, ZUVXMLHelper_getAttribute(attr, "name"),
                                 ZUVXMLHelper_getAttribute(attr, "base_name"))) {
        delete o;
        return nullptr;
    }
    // Counted only once the object is ready. The two failing paths above return before this, so
    // they need no matching delete.
    ++rec->created;
    return &o->base;
}

void deleteObject(ZUVXMLObject *self) {
    auto *o = reinterpret_cast<TestObject *>(self);
    ++o->recorder->deleted;
    // The base lies inside o, so it is finalized before the memory goes.
    ZUVXMLObject_finalize(self);
    delete o;
}

void onStart(ZUVXMLObject *self, const char *tag, const char **attr, ZUVXMLContext *ctx) {
    XmlRecorder *rec = reinterpret_cast<TestObject *>(self)->recorder;
    rec->events.push_back("start " + nameOf(self) + ":" + tag + attributes(attr) +
                          " line=" + std::to_string(ZUVXMLContext_getCurrentLineNumber(ctx)));
    // The error flag in the context is how a callback stops the parse, as it has no return value.
    if (rec->errorOnStartTag == tag) ctx->error = 1;
}

void onEnd(ZUVXMLObject *self, const char *tag, const char *text, ZUVXMLContext *ctx) {
    XmlRecorder *rec = reinterpret_cast<TestObject *>(self)->recorder;
    rec->events.push_back("end " + nameOf(self) + ":" + tag + " '" + (text ? text : "(null)") +
                          "' line=" + std::to_string(ZUVXMLContext_getCurrentLineNumber(ctx)) +
                          " base=" + std::to_string(ctx->base_format));
    if (rec->errorOnEndName == nameOf(self)) ctx->error = 1;
    // The end tags of elements inside a var arrive here too, with the var as self. Comparing the
    // tag as well makes only the end of the var itself define the variable. Both comparisons
    // respect case.
    if (std::string(ZUVXMLObject_getTagName(self)) == "var" && std::string(ZUVXMLObject_getTagName(self)) == tag) {
        (void)ZUVXMLParser_addUserEnvironmentVariable(ctx->parser, ZUVXMLObject_getName(self), text);
    }
}

void save(ZUVXMLObject *, ZUVXMLSaveContext *) {}

}  // namespace

XmlTestClasses::~XmlTestClasses() {
    for (ZUVXMLExtensionClass *c : classes_) {
        // The tag is read from the class, so unregistering has to come before the delete.
        ZUVXMLParser_unregisterExtensionClass(parser_, ZUVXMLExtensionClass_getTagName(c));
        ZUVXMLExtensionClass_delete(c);
    }
}

ZUVXMLExtensionClass *XmlTestClasses::add(const char *tag, bool flag1, bool flag2, bool reopen) {
    ZUVXMLExtensionClass *c =
        ZUVXMLExtensionClass_new(tag, &recorder_, flag1, flag2, onStart, onEnd, newObject, deleteObject, save);
    if (c == nullptr) return nullptr;
    ZUVXMLExtensionClass_setReopen(c, reopen);
    if (!ZUVXMLParser_registerExtensionClass(parser_, c)) {
        // A tag that is already taken leaves the new class with this method, so it is deleted here
        // and never reaches classes_.
        ZUVXMLExtensionClass_delete(c);
        return nullptr;
    }
    classes_.push_back(c);
    return c;
}

std::vector<std::string> childNames(const ZUVXMLObject *object) {
    std::vector<std::string> names;
    for (ZUVXMLObject *c = ZUVXMLObject_getFirstChild(object); c != nullptr; c = ZUVXMLObject_getNextSibling(c)) {
        names.push_back(nameOf(c));
    }
    return names;
}

}  // namespace qolvtest
