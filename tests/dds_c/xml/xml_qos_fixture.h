// Documents of QoS libraries parsed into one tree, with lookups of the
// objects they define; and a driver that feeds tags to a lone QoS element
// as the parser would.
#ifndef QOLV_TEST_XML_QOS_FIXTURE_H
#define QOLV_TEST_XML_QOS_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dds_c/dds_c_log.h"
#include "qolvcore/reda_inline_list.h"
#include "xml/xml_dds.h"
#include "xml/xml_parser.h"
#include "xml/xml_qos.h"
#include "xml/xml_qos_handlers.h"
#include "xml/xml_qos_profile.h"

namespace qolvtest {

// Lets warnings through the log masks while it lives.
class WarningsOn {
public:
    WarningsOn() : saved_(DDSLog_g_instrumentationMask) { DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_WARN; }
    ~WarningsOn() { DDSLog_g_instrumentationMask = saved_; }

private:
    unsigned int saved_;
};

class QosDocument : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Parses <dds>body</dds> into the tree (the first parse makes it);
    // the root, or null when the parse failed.
    DDS_XMLObject *parse(const std::string &body);
    // The object of that qualified name ("Lib::Profile::element"), failing
    // the test when there is none.
    DDS_XMLObject *object(const char *name);
    DDS_XMLQos *qos(const char *name) { return reinterpret_cast<DDS_XMLQos *>(object(name)); }
    DDS_XMLQosProfile *profile(const char *name) { return reinterpret_cast<DDS_XMLQosProfile *>(object(name)); }
    // The whole tree as a document.
    std::string saved();

    DDS_XMLParser *parser_ = nullptr;
    DDS_XMLObject *tree_ = nullptr;
};

// The bytes of the element's value: the record of its kind (an element
// holds no room for the other kinds).
std::vector<unsigned char> valueBytes(const DDS_XMLQos *qos);

// One QoS element made by its class outside a parse, fed start and end
// tags by hand.
class QosElementDriver {
public:
    QosElementDriver(DDS_XMLParser *parser, const char *tag);
    ~QosElementDriver();
    QosElementDriver(const QosElementDriver &) = delete;
    QosElementDriver &operator=(const QosElementDriver &) = delete;

    // <tag attr...>: attributes as name, value pairs.
    QosElementDriver &open(const char *tag, std::vector<std::pair<std::string, std::string>> attributes = {});
    // </tag> with its text.
    QosElementDriver &close(const char *tag, const char *text = "");
    // <tag>text</tag>.
    QosElementDriver &leaf(const char *tag, const char *text) { return open(tag).close(tag, text); }

    DDS_XMLQos *qos() { return qos_; }
    ZUVXMLContext *context() { return &context_; }
    bool failed() const { return context_.error != 0; }

private:
    DDS_XMLQos *qos_ = nullptr;
    ZUVXMLContext context_{};
};

// Opens each element of path in turn.
inline void openPath(QosElementDriver &d, const std::vector<const char *> &path) {
    for (const char *tag : path) d.open(tag);
}

// The (place, size) of every entry, in recording order.
inline std::vector<std::pair<unsigned, unsigned>> entriesOf(DDS_XMLQos *q) {
    std::vector<std::pair<unsigned, unsigned>> out;
    for (REDAInlineListNode *n = REDAInlineList_getFirst(&q->entries); n != nullptr; n = n->next) {
        const auto *e = reinterpret_cast<const DDS_XMLQosModificationEntry *>(n);
        out.emplace_back(e->offset, e->size);
    }
    return out;
}

// One leaf element fed to a QoS element through its path, and what it
// must leave behind.
struct LeafCase {
    const char *kind;
    std::vector<const char *> path;  // the policy element, then nested elements
    const char *leaf;
    const char *text;
    bool ok;
    long long value;      // the field afterwards: new when accepted, unchanged when refused
    const char *message;  // logged when refused
    bool entry;           // an entry was recorded
    std::function<long long(DDS_XMLQos *)> field;
};

}  // namespace qolvtest

#endif
