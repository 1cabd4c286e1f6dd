// Extension classes that record every callback, for the tests of the
// core's XML parser.
#ifndef QOLV_TEST_XML_TEST_CLASSES_H
#define QOLV_TEST_XML_TEST_CLASSES_H

#include <string>
#include <vector>

#include "qolvcore/xml.h"

namespace qolvtest {

// What the classes did, and how they misbehave when asked to.
struct XmlRecorder {
    std::vector<std::string> events;
    int created = 0;
    int deleted = 0;
    std::string failNewTag;       // new_object returns null for this tag
    std::string errorOnStartTag;  // on_start sets the error flag for this tag
    std::string errorOnEndName;   // on_end of the object of this name sets it
};

// Registers a recording class for the tag; a class whose tag is "var"
// also defines the variable named by its name attribute, with its text.
class XmlTestClasses {
public:
    explicit XmlTestClasses(ZUVXMLParser *parser) : parser_(parser) {}
    ~XmlTestClasses();
    XmlTestClasses(const XmlTestClasses &) = delete;
    XmlTestClasses &operator=(const XmlTestClasses &) = delete;

    ZUVXMLExtensionClass *add(const char *tag, bool flag1 = false, bool flag2 = false, bool reopen = false);
    XmlRecorder &recorder() { return recorder_; }

private:
    ZUVXMLParser *parser_;
    XmlRecorder recorder_;
    std::vector<ZUVXMLExtensionClass *> classes_;
};

// The names of the children of an object, in order ("-" for unnamed).
std::vector<std::string> childNames(const ZUVXMLObject *object);

}  // namespace qolvtest

#endif
