/*
 * Wraps the C parser for tests of XML QoS documents. The document fixture makes a parser per test,
 * gathers successive parses into one tree, looks objects up in it and saves it back to text. The
 * driver skips parsing: it makes a lone element from the class registered for a tag and passes
 * start and end tags to the element's handlers with one shared context, whose error field then
 * tells whether any of them failed.
 */
#include "xml_qos_fixture.h"

#include "qolvcore/xml_save.h"

namespace qolvtest {

void QosDocument::SetUp() {
    parser_ = DDS_XMLParser_new();
    ASSERT_NE(parser_, nullptr);
}

void QosDocument::TearDown() {
    // The tree goes first because freeing it still needs the parser.
    if (tree_ != nullptr) DDS_XMLParser_free_dom(parser_, tree_);
    DDS_XMLParser_delete(parser_);
}

DDS_XMLObject *QosDocument::parse(const std::string &body) {
    std::string text = "<dds xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" + body + "</dds>";
    const char *chunks[] = {text.c_str()};
    DDS_XMLObject *root = DDS_XMLParser_parse_from_string(parser_, nullptr, 0, chunks, 1, tree_);
    // A failed parse returns null but leaves an earlier tree in place, so a test can go on looking
    // up what was parsed before.
    if (tree_ == nullptr) tree_ = root;
    return root;
}

DDS_XMLObject *QosDocument::object(const char *name) {
    DDS_XMLObject *found = tree_ != nullptr ? DDS_XMLObject_lookup(tree_, name) : nullptr;
    // EXPECT records the failure without stopping the test, so a missing name still returns null
    // to the caller.
    EXPECT_NE(found, nullptr) << name;
    return found;
}

std::string QosDocument::saved() {
    ZUVXMLSaveContext ctx;
    ZUVXMLSaveContext_initializeOwned(&ctx);
    DDS_XMLObject_save(tree_, &ctx);
    EXPECT_EQ(ctx.error, 0);
    // Copied into a string before the context that holds the output is finalized.
    std::string text = ZUVXMLSaveContext_getOutput(&ctx);
    ZUVXMLSaveContext_finalize(&ctx);
    return text;
}

std::vector<unsigned char> valueBytes(const DDS_XMLQos *qos) {
    size_t size = 0;
    switch (qos->kind) {
        case DDS_XML_PARTICIPANT_QOS_KIND: size = sizeof qos->qos.participant; break;
        case DDS_XML_TOPIC_QOS_KIND: size = sizeof qos->qos.topic; break;
        case DDS_XML_PUBLISHER_QOS_KIND: size = sizeof qos->qos.publisher; break;
        case DDS_XML_SUBSCRIBER_QOS_KIND: size = sizeof qos->qos.subscriber; break;
        case DDS_XML_DATAWRITER_QOS_KIND: size = sizeof qos->qos.writer; break;
        case DDS_XML_DATAREADER_QOS_KIND: size = sizeof qos->qos.reader; break;
        default: size = sizeof qos->qos.factory; break;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(&qos->qos);
    return std::vector<unsigned char>(bytes, bytes + size);
}

QosElementDriver::QosElementDriver(DDS_XMLParser *parser, const char *tag) {
    ZUVXMLContext_initialize(&context_);
    context_.parser = &parser->base;
    context_.currentLine = 7;
    DDS_XMLExtensionClass *cls = DDS_XMLParser_find_extension_class(parser, tag);
    const char *attr[] = {"name", "driven", nullptr};
    DDS_XMLObject *object = cls != nullptr ? DDS_XMLQos_new(cls, nullptr, attr, &context_) : nullptr;
    EXPECT_NE(object, nullptr) << tag;
    qos_ = reinterpret_cast<DDS_XMLQos *>(object);
}

QosElementDriver::~QosElementDriver() {
    if (qos_ != nullptr) DDS_XMLQos_delete(&qos_->object);
}

QosElementDriver &QosElementDriver::open(const char *tag, std::vector<std::pair<std::string, std::string>> attributes) {
    std::vector<const char *> attr;
    for (const auto &a : attributes) {
        // These pointers borrow from the by-value parameter, which outlives the handler call
        // below.
        attr.push_back(a.first.c_str());
        attr.push_back(a.second.c_str());
    }
    attr.push_back(nullptr);
    DDS_XMLQos_on_start_tag(&qos_->object, tag, attr.data(), &context_);
    return *this;
}

QosElementDriver &QosElementDriver::close(const char *tag, const char *text) {
    DDS_XMLQos_on_end_tag(&qos_->object, tag, text, &context_);
    return *this;
}

}  // namespace qolvtest
