#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dds_c/dds_c_xml_builtin.h"
#include "test_support.h"
#include "xml_qos_fixture.h"

namespace {

std::string concatenated(const char *const *chunks, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += chunks[i];
    return text;
}

// Every chunk is present and at most 1024 characters; the text ends with
// its last non-empty chunk and the rest are empty.
void expectFits(const char *const *chunks, int count, const char *name) {
    bool ended = false;
    for (int i = 0; i < count; ++i) {
        ASSERT_NE(chunks[i], nullptr) << name << " chunk " << i;
        const size_t length = std::strlen(chunks[i]);
        EXPECT_LE(length, static_cast<size_t>(DDS_XML_BUILTIN_CHUNK_LENGTH_MAX)) << name << " chunk " << i;
        if (ended) {
            EXPECT_EQ(length, 0u) << name << " chunk " << i;
        }
        if (length < DDS_XML_BUILTIN_CHUNK_LENGTH_MAX) ended = true;
    }
}

TEST(XmlBuiltinTexts, EachTextFitsItsChunkCount) {
    expectFits(DDS_XML_DTD, DDS_XML_DTD_CHUNK_COUNT, "DDS_XML_DTD");
    expectFits(DDS_BASELINE_ROOT_XML, DDS_BASELINE_ROOT_XML_CHUNK_COUNT, "DDS_BASELINE_ROOT_XML");
    expectFits(DDS_BUILTIN_XML, DDS_BUILTIN_XML_CHUNK_COUNT, "DDS_BUILTIN_XML");
    EXPECT_EQ(DDS_XML_DTD_CHUNK_COUNT, 92);
    EXPECT_EQ(DDS_BASELINE_ROOT_XML_CHUNK_COUNT, 54);
    EXPECT_EQ(DDS_BUILTIN_XML_CHUNK_COUNT, 165);
    for (int i = 0; i < DDS_XML_DTD_CHUNK_COUNT; ++i) EXPECT_EQ(DDS_XML_TYPECODE_DTD[i], DDS_XML_DTD[i]);
    EXPECT_EQ(concatenated(DDS_XML_TYPECODE_DTD, DDS_XML_DTD_CHUNK_COUNT),
              concatenated(DDS_XML_DTD, DDS_XML_DTD_CHUNK_COUNT));
}

// The two built-in documents parsed, the baseline first, into one tree.
class BuiltinQos : public qolvtest::QosDocument {
protected:
    void SetUp() override {
        QosDocument::SetUp();
        tree_ = DDS_XMLParser_parse_from_string(parser_, nullptr, 0, DDS_BASELINE_ROOT_XML,
                                                DDS_BASELINE_ROOT_XML_CHUNK_COUNT, nullptr);
        ASSERT_NE(tree_, nullptr);
        ASSERT_NE(DDS_XMLParser_parse_from_string(parser_, nullptr, 0, DDS_BUILTIN_XML, DDS_BUILTIN_XML_CHUNK_COUNT,
                                                  tree_),
                  nullptr);
    }
};

TEST_F(BuiltinQos, BothTextsLoad) {
    DDS_Boolean usedDefault = DDS_BOOLEAN_TRUE;
    DDS_DataWriterQos *w =
        DDS_XMLQosProfile_get_datawriter_dds_qos(profile("BuiltinQosLib::Generic.StrictReliable"), &usedDefault);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->reliability.kind, DDS_RELIABLE_RELIABILITY_QOS);
}

}  // namespace
