// Included type files: where they are found, that each content is read
// once, that included definitions join the including element as if
// written there, and the files an include refuses.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "dds_c/dds_c_string.h"
#include "profile_sandbox.h"
#include "type_document_fixture.h"

namespace {

using qolvtest::memberType;
using qolvtest::nameOf;

const char *kPoint = R"(<types><struct name="Point"><member name="x" type="long"/></struct></types>)";

// Adds a sandbox for files to the document fixture. Tests write the included files first and then
// load a main document from doc/, so that "beside the includer" and "in the current directory" are
// two different places.
class TypeIncludes : public qolvtest::TypeDocument {
protected:
    void SetUp() override {
        std::filesystem::create_directories("doc");
        std::filesystem::create_directories("paths");
    }
    std::string document(const std::string &body) {
        return sandbox.write("doc/main.xml", "<dds>\n<types>\n" + body + "</types>\n</dds>\n");
    }
    qolvtest::ProfileSandbox sandbox;
};

// The include stands inside module M and after the struct that needs it. Point therefore has to be
// defined in the scope of the including element, as M::Point, and in time for the references that
// are resolved at the end.
TEST_F(TypeIncludes, IncludedTypesJoinTheIncludingElementAndAreNotSaved) {
    sandbox.write("doc/point.xml", kPoint);
    ASSERT_TRUE(parseFile(document(R"(<module name="M">
  <struct name="Line"><member name="a" type="nonBasic" nonBasicTypeName="Point"/></struct>
  <include file="point.xml"/>
</module>
)")));
    DDS_TypeCode *line = type("M::Line");
    EXPECT_EQ(nameOf(memberType(line, 0)), "M::Point");
    EXPECT_EQ(nameOf(type("M::Point")), "M::Point");
    const std::string text = saved();
    // Saving writes the include element back in place of what it brought in. If the included
    // struct were written as well, loading the saved text would meet Point twice.
    EXPECT_NE(text.find("<include file=\"point.xml\"/>"), std::string::npos) << text;
    EXPECT_EQ(text.find("name=\"Point\""), std::string::npos) << text;
}

TEST_F(TypeIncludes, TheIncludingDocumentKeepsItsLines) {
    sandbox.write("doc/point.xml", "<types>\n\n\n\n\n\n<struct name=\"Point\"/></types>");
    sandbox.write("doc/bad.xml", "<types>\n<struct name=\"Bad\" extensibility=\"sideways\"/></types>");
    {
        qolvtest::LogCapture log;
        EXPECT_FALSE(parseFile(document(R"(<include file="point.xml"/>
<struct name="S"><member name="a" type="nonBasic" nonBasicTypeName="Missing"/></struct>
)")));
        EXPECT_TRUE(log.contains("Parse error at line 4: type 'Missing' not found"));
    }
    qolvtest::LogCapture log;
    EXPECT_FALSE(parseFile(document(R"(<include file="bad.xml"/>)"
                                    "\n")));
    // An error inside an included file is logged twice over: once with the line in that file, here
    // 2, and once with the file's name and the line of the include element, here 3.
    EXPECT_TRUE(log.contains("Parse error at line 2: extensibility value not valid"));
    EXPECT_TRUE(log.contains("bad.xml' at line 3"));
}

// The constants carry the place they were read from, and array dimensions make them visible in the
// type codes: WHERE is 1 beside the document and 3 in the current directory.
TEST_F(TypeIncludes, FilesAreFoundBesideTheIncluderThenInIncludePathsThenAsWritten) {
    sandbox.write("doc/here.xml", R"(<types><const name="WHERE" type="long" value="1"/></types>)");
    sandbox.write("here.xml", R"(<types><const name="WHERE" type="long" value="3"/></types>)");
    sandbox.write("cwd.xml", R"(<types><const name="CWD" type="long" value="3"/></types>)");
    ASSERT_TRUE(parseFile(document(R"(<include file="here.xml"/><include file="cwd.xml"/>
<struct name="S"><member name="a" type="long" arrayDimensions="WHERE"/><member name="b" type="long" arrayDimensions="CWD"/></struct>
)")));
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // A dimension of 1 shows that the file beside the includer wins over the one of the same name
    // in the current directory.
    EXPECT_EQ(DDS_TypeCode_array_dimension(memberType(type("S"), 0), 0, &ex), 1u);
    // cwd.xml does not exist in doc/, so the name is tried as written, relative to the current
    // directory.
    EXPECT_EQ(DDS_TypeCode_array_dimension(memberType(type("S"), 1), 0, &ex), 3u);
}

TEST_F(TypeIncludes, EachContentIsReadOnceAndSelfIncludesEnd) {
    sandbox.write("doc/point.xml", kPoint);
    // This is a second file with the same content under another name. The check goes by content,
    // so including it does not define Point again.
    sandbox.write("doc/copy.xml", kPoint);
    // The file includes itself before defining C. The inner include has to be skipped without an
    // error, so that reading goes on and still reaches the constant.
    sandbox.write("doc/self.xml",
                  R"(<types><include file="self.xml"/><const name="C" type="long" value="2"/></types>)");
    ASSERT_TRUE(parseFile(document(R"(<include file="point.xml"/><include file="point.xml"/><include file="copy.xml"/>
<include file="self.xml"/>
)")));
    int points = 0;
    // The children of the types element are counted directly, because a lookup by name would give
    // one object whether there were duplicates or not.
    for (DDS_XMLObject *c = DDS_XMLObject_get_first_child(DDS_XMLObject_get_first_child(tree_)); c != nullptr;
         c = DDS_XMLObject_get_next_sibling(c)) {
        const char *name = DDS_XMLObject_get_name(c);
        // The null test must come first, since building a std::string from a null pointer is
        // undefined.
        if (name != nullptr && std::string(name) == "Point") ++points;
    }
    EXPECT_EQ(points, 1);
    EXPECT_NE(DDS_XMLObject_lookup(tree_, "C"), nullptr);
}

TEST_F(TypeIncludes, RefusesWhatIsNoRegularFileAndEndlessNesting) {
    // Opening a named pipe for reading normally blocks until a writer appears, so the kind of file
    // must be checked before it is opened; otherwise this test would hang.
    ASSERT_EQ(mkfifo("doc/pipe.xml", 0600), 0);
    {
        qolvtest::LogCapture log;
        EXPECT_FALSE(parseFile(document(R"(<include file="pipe.xml"/>)"
                                        "\n")));
        EXPECT_TRUE(log.contains("not a readable regular file"));
    }
    // Each file includes the next one: 40 distinct files.
    for (int i = 0; i < 40; ++i) {
        // Each file names a different successor, so no two contents are equal and the rule that
        // reads each content once cannot end the chain before the depth limit does.
        sandbox.write("doc/n" + std::to_string(i) + ".xml",
                      "<types><include file=\"n" + std::to_string(i + 1) + ".xml\"/></types>");
    }
    // The last file ends the chain properly, so a load without a depth limit would succeed and a
    // missing file cannot be the cause of the failure.
    sandbox.write("doc/n40.xml", "<types/>");
    qolvtest::LogCapture log;
    EXPECT_FALSE(parseFile(document(R"(<include file="n0.xml"/>)"
                                    "\n")));
    EXPECT_TRUE(log.contains("nested more than 32 deep"));
}

TEST_F(TypeIncludes, TypeFilesAreReadByTheTypeCodeFactory) {
    std::filesystem::create_directories("more");
    // The file is in neither the directory of shapes.xml nor the current directory, so the include
    // in it is found only through the second entry of the paths.
    sandbox.write("more/extra.xml", R"(<types><const name="SIDES" type="long" value="5"/></types>)");
    const std::string shapes = sandbox.write("paths/shapes.xml", R"(<types>
<include file="extra.xml"/>
<module name="M"><struct name="Shape"><member name="name" type="string"/>
  <member name="corners" type="long" arrayDimensions="SIDES"/>
  <member name="sides" type="long" sequenceMaxLength="-1"/></struct>
<typedef name="Alias" type="long"/></module></types>)");
    DDS_StringSeq paths = DDS_SEQUENCE_INITIALIZER;
    // The elements must exist before references to them are taken. The strings are duplicated
    // because the sequence owns its elements and releases them in the finalize call at the end.
    ASSERT_TRUE(DDS_StringSeq_ensure_length(&paths, 2, 2));
    *DDS_StringSeq_get_reference(&paths, 0) = DDS_String_dup("paths");
    *DDS_StringSeq_get_reference(&paths, 1) = DDS_String_dup("more");
    DDS_TypeCodeFactory *factory = DDS_TypeCodeFactory_get_instance();
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // The two numbers are the bounds for strings and sequences that state none of their own: name
    // gets 64, and sides, whose length is given as -1, gets 128.
    DDS_TypeCode *shape =
        DDS_TypeCodeFactory_create_tc_from_xml_file(factory, "shapes.xml", "M::Shape", &paths, 64, 128, &ex);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(nameOf(shape), "M::Shape");
    EXPECT_EQ(DDS_TypeCode_length(memberType(shape, 0), &ex), 64u);
    // SIDES comes from extra.xml, so a dimension of 5 proves that the nested include was found and
    // read.
    EXPECT_EQ(DDS_TypeCode_array_dimension(memberType(shape, 1), 0, &ex), 5u);
    EXPECT_EQ(DDS_TypeCode_length(memberType(shape, 2), &ex), 128u);
    // The caller owns the type code that the factory created and gives it back to the same
    // factory.
    DDS_TypeCodeFactory_delete_tc(factory, shape, &ex);
    {
        qolvtest::LogCapture log;
        // The file does declare M::Alias, but as a typedef, and the request is answered as if the
        // name did not exist. This time the file is given by the path that the sandbox returned,
        // and the message repeats it.
        EXPECT_EQ(
            DDS_TypeCodeFactory_create_tc_from_xml_file(factory, shapes.c_str(), "M::Alias", &paths, 64, 128, &ex),
            nullptr);
        EXPECT_TRUE(log.contains("ERROR: Type '" + shapes + "::M::Alias' not found"));
    }
    DDS_StringSeq_finalize(&paths);
}

}  // namespace

namespace {

// A load that fails on an include of a file that is no XML leaves nothing:
// neither the types written before the include nor the memory of the files
// it read, so that the next load reads them again.
TEST_F(TypeIncludes, AFailedLoadLeavesNothingBehind) {
    sandbox.write("doc/point.xml", kPoint);
    sandbox.write("doc/notes.txt", "just some text, no markup\n");
    // The documents in this test are given as strings and have no directory of their own to
    // search, so the includes use absolute paths.
    const std::string point = std::filesystem::absolute("doc/point.xml").string();
    const std::string notes = std::filesystem::absolute("doc/notes.txt").string();
    // This first load succeeds and leaves a tree in place, to which the failing and the final
    // document are then added.
    ASSERT_TRUE(parse(R"(<dds><types><struct name="A"><member name="a" type="long"/></struct></types></dds>)"));
    {
        qolvtest::LogCapture log;
        // The good include and the struct come before the bad include, so both have already been
        // read when the load fails and have to be taken back.
        EXPECT_FALSE(parseMore("<dds><types><include file=\"" + point + R"("/><struct name="Before"/>
<include file=")" + notes + "\"/></types></dds>"));
        EXPECT_TRUE(log.contains("Error in include file '" + notes + "'"));
    }
    EXPECT_EQ(DDS_XMLObject_lookup(tree_, "Before"), nullptr);
    EXPECT_EQ(DDS_XMLObject_lookup(tree_, "Point"), nullptr);
    // The same file is included again. If its content were still remembered as read, it would be
    // skipped, Point would be undefined and this load would fail.
    ASSERT_TRUE(parseMore("<dds><types><include file=\"" + point +
                          R"("/><struct name="Line"><member name="p" type="nonBasic" nonBasicTypeName="Point"/></struct>
</types></dds>)"));
    EXPECT_EQ(nameOf(memberType(type("Line"), 0)), "Point");
}

}  // namespace
