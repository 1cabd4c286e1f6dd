/*
 * Checks how QoS elements and profiles take values from their bases, mostly by parsing small
 * libraries and reading the resolved QoS by qualified name. The first tests fix the order in which
 * bases apply, what crosses between topic, writer and reader QoS, how topic filters pick a base
 * element, and how property lists merge. The later ones cover refusals: loops, unknown or
 * unsuitable bases, failed allocations, and chains too deep or too wide. Two tests go below the
 * document level, linking objects by hand or merging elements directly, to reach states that
 * parsing alone would not give them.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "test_support.h"
#include "xml_qos_fixture.h"

namespace {

using qolvtest::QosDocument;

class XmlQosInheritance : public QosDocument {};

// Flattens a property list to "name=value" strings in sequence order, so a comparison checks the
// order of the merged list as well as its contents. Each property must have a non-null name and
// value, since both are joined as C strings.
std::vector<std::string> propertyNames(const DDS_PropertyQosPolicy &policy) {
    std::vector<std::string> out;
    for (DDS_Long i = 0; i < DDS_PropertySeq_get_length(&policy.value); ++i) {
        const DDS_Property_t *p = DDS_PropertySeq_get_reference(&policy.value, i);
        out.push_back(std::string(p->name) + "=" + p->value);
    }
    return out;
}

// The base_name attribute applies first, then the listed elements in order, then the element's own
// settings. For E the depth goes 1 from A, 2 from B, 3 from C. F writes its depth of 5 ahead of
// its base list in the document and still ends with 5, so position in the text does not decide.
TEST_F(XmlQosInheritance, LaterBasesWinAndTheElementsOwnSettingsWinOverAll) {
    ASSERT_NE(parse(R"(<qos_library name="L"><qos_profile name="P">
        <datawriter_qos name="A"><history><depth>1</depth></history></datawriter_qos>
        <datawriter_qos name="B"><history><depth>2</depth></history>
                                 <deadline><period><sec>7</sec><nanosec>0</nanosec></period></deadline></datawriter_qos>
        <datawriter_qos name="C"><history><depth>3</depth></history></datawriter_qos>
        <datawriter_qos name="E" base_name="A"><base_name><element>B</element><element>C</element></base_name></datawriter_qos>
        <datawriter_qos name="F" base_name="A"><history><depth>5</depth></history>
                                 <base_name><element>B</element><element>C</element></base_name></datawriter_qos>
      </qos_profile></qos_library>)"),
              nullptr);
    DDS_DataWriterQos *e = DDS_XMLDataWriterQos_get_dds_qos(object("L::P::E"));
    DDS_DataWriterQos *f = DDS_XMLDataWriterQos_get_dds_qos(object("L::P::F"));
    ASSERT_NE(e, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(e->history.depth, 3);
    // C is applied after B but has no deadline, so B's 7 seconds survive: a base overrides only
    // the policies it sets, not the whole value.
    EXPECT_EQ(e->deadline.period.sec, 7);  // only B sets it; E started from A
    EXPECT_EQ(f->history.depth, 5);
    EXPECT_EQ(f->deadline.period.sec, 7);
}

// Each kind is tried twice, with the topic as the base_name attribute (W, R) and as a listed base
// (WL, RL). Writers come out the same either way; for readers the two forms differ in the policies
// the topic left unset.
TEST_F(XmlQosInheritance, TopicBasesGiveWritersAndReadersOnlyThePoliciesTheyShare) {
    ASSERT_NE(parse(R"(<qos_library name="L"><qos_profile name="P">
        <topic_qos name="T">
          <lifespan><duration><sec>9</sec><nanosec>0</nanosec></duration></lifespan>
          <reliability><kind>RELIABLE_RELIABILITY_QOS</kind></reliability>
          <topic_data><value>0A0B</value></topic_data>
        </topic_qos>
        <datawriter_qos name="W" base_name="T"/>
        <datawriter_qos name="WL"><base_name><element>T</element></base_name></datawriter_qos>
        <datareader_qos name="R" base_name="T"/>
        <datareader_qos name="RL"><base_name><element>T</element></base_name></datareader_qos>
      </qos_profile></qos_library>)"),
              nullptr);
    for (const char *name : {"L::P::W", "L::P::WL"}) {
        SCOPED_TRACE(name);
        DDS_DataWriterQos *w = DDS_XMLDataWriterQos_get_dds_qos(object(name));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->lifespan.duration.sec, 9);
        EXPECT_EQ(w->reliability.kind, DDS_RELIABLE_RELIABILITY_QOS);
    }
    // Lifespan and topic data have no reader place: a reader takes only
    // reliability, over the topic's policies when the topic is where it
    // starts from.
    DDS_TopicQos topicDefaults;
    ASSERT_EQ(DDS_TopicQos_initialize(&topicDefaults), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_TopicQos_get_defaultI(&topicDefaults), DDS_RETCODE_OK);
    DDS_DataReaderQos expected;
    ASSERT_EQ(DDS_DataReaderQos_initialize(&expected), DDS_RETCODE_OK);
    for (const char *name : {"L::P::RL", "L::P::R"}) {
        SCOPED_TRACE(name);
        // Reset on each round, because the R round copies topic policies over the reader defaults
        // and a leftover from one round would spoil the next comparison.
        ASSERT_EQ(DDS_DataReaderQos_get_defaultI(&expected), DDS_RETCODE_OK);
        // R starts from the topic, so even policies the topic element never mentions come from the
        // topic defaults. RL starts from the reader defaults and takes from the topic only what it
        // sets.
        if (std::string(name) == "L::P::R") DDS_DataReaderQos_copy_from_topic_qosI(&expected, &topicDefaults);
        expected.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        EXPECT_TRUE(DDS_DataReaderQos_equals_w_params(DDS_XMLDataReaderQos_get_dds_qos(object(name)), &expected,
                                                      DDS_BOOLEAN_TRUE));
    }
    DDS_TopicQos_finalize(&topicDefaults);
    DDS_DataReaderQos_finalize(&expected);
}

// None of the Derived elements names a base, so the base profile supplies one by topic filter.
// "Square" matches "Sq*" and gets 11; "Circle" does not match and falls to the element without a
// filter, 22. An element with no filter of its own also gets 22, although the filtered element
// comes first in the base.
TEST_F(XmlQosInheritance, AnElementStartsFromTheBaseProfilesElementForItsTopicFilter) {
    ASSERT_NE(parse(R"(<qos_library name="L">
        <qos_profile name="Base">
          <datawriter_qos topic_filter="Sq*"><history><depth>11</depth></history></datawriter_qos>
          <datawriter_qos><history><depth>22</depth></history></datawriter_qos>
        </qos_profile>
        <qos_profile name="Derived" base_name="Base">
          <datawriter_qos name="square" topic_filter="Square"/>
          <datawriter_qos name="circle" topic_filter="Circle"/>
          <datawriter_qos name="none"/>
        </qos_profile>
      </qos_library>)"),
              nullptr);
    EXPECT_EQ(DDS_XMLDataWriterQos_get_dds_qos(object("L::Derived::square"))->history.depth, 11);
    EXPECT_EQ(DDS_XMLDataWriterQos_get_dds_qos(object("L::Derived::circle"))->history.depth, 22);
    EXPECT_EQ(DDS_XMLDataWriterQos_get_dds_qos(object("L::Derived::none"))->history.depth, 22);
}

// The profile's listed bases reach its elements without those elements naming anything. For w, B1
// gives depth 1 and a deadline of 3 seconds, B2 then raises the depth to 2 and leaves the deadline
// alone, and w adds its own strength of 4.
TEST_F(XmlQosInheritance, AProfilesListedBasesResolveIntoItsElementsInOrder) {
    ASSERT_NE(parse(R"(<qos_library name="L">
        <qos_profile name="B1"><datawriter_qos><history><depth>1</depth></history>
          <deadline><period><sec>3</sec><nanosec>0</nanosec></period></deadline></datawriter_qos></qos_profile>
        <qos_profile name="B2"><datawriter_qos><history><depth>2</depth></history></datawriter_qos></qos_profile>
        <qos_profile name="P">
          <base_name><element>B1</element><element>B2</element></base_name>
          <datawriter_qos name="w"><ownership_strength><value>4</value></ownership_strength></datawriter_qos>
          <datawriter_qos name="own" topic_filter="X"><history><depth>9</depth></history></datawriter_qos>
        </qos_profile>
      </qos_library>)"),
              nullptr);
    DDS_DataWriterQos *w = DDS_XMLDataWriterQos_get_dds_qos(object("L::P::w"));
    EXPECT_EQ(w->history.depth, 2);
    EXPECT_EQ(w->deadline.period.sec, 3);
    EXPECT_EQ(w->ownership_strength.value, 4);
    // The element's own depth beats both listed bases, just as it would with bases listed on the
    // element itself.
    EXPECT_EQ(DDS_XMLDataWriterQos_get_dds_qos(object("L::P::own"))->history.depth, 9);
}

// Covers two kinds of link: the list of base nodes on elements, and the single base pointer on
// profiles.
TEST_F(XmlQosInheritance, CyclesOfBasesAreReportedInsteadOfFollowed) {
    // Documents cannot name a later object, so the cycles are made by hand.
    ASSERT_NE(parse(R"(<qos_library name="L">
        <qos_profile name="A"/><qos_profile name="B"/>
        <qos_profile name="C"><datawriter_qos name="x"/><datawriter_qos name="y"/></qos_profile>
      </qos_library>)"),
              nullptr);
    qolvtest::LogCapture log;
    DDS_XMLQos *x = qos("L::C::x");
    DDS_XMLQos *y = qos("L::C::y");
    // One node in each list closes the loop x to y to x. The walk starts at x and has to come back
    // to it through y before the loop shows, which is why the message names x on both sides.
    DDS_XMLObjectNode *toY = DDS_XMLObjectNode_new(&y->object);
    DDS_XMLObjectNode *toX = DDS_XMLObjectNode_new(&x->object);
    (void)REDAInlineList_addNodeToBack(&x->base_nodes, &toY->node);
    (void)REDAInlineList_addNodeToBack(&y->base_nodes, &toX->node);
    REDAInlineList ancestors = REDA_INLINE_LIST_INITIALIZER;
    EXPECT_FALSE(DDS_XMLQos_populateAncestors(x, &ancestors, "datawriter_qos", nullptr, DDS_BOOLEAN_TRUE, 1));
    EXPECT_TRUE(log.contains("'x' refers to itself via the base object 'x'"));
    // The walk may have added nodes to this list before it failed, and the list belongs to the
    // caller even then.
    DDS_XMLObjectNode_cleanup_list(&ancestors);

    DDS_XMLObject *a = object("L::A");
    DDS_XMLObject *b = object("L::B");
    a->base = b;
    b->base = a;
    DDS_Boolean usedDefault = DDS_BOOLEAN_FALSE;
    // With the profile's bases in a loop the getter does not return null: it falls back to the
    // parser's own default writer QoS and says so through usedDefault.
    EXPECT_EQ(DDS_XMLQosProfile_get_datawriter_dds_qos(profile("L::A"), &usedDefault), &parser_->defaultDataWriterQos);
    EXPECT_TRUE(usedDefault);
    EXPECT_TRUE(log.contains("'A' refers to itself via the base object 'A'"));
    // Neither profile named a base in the document, so the hand-made links are taken out again
    // before TearDown frees the tree.
    a->base = b->base = nullptr;
}

// participant_qos can build on a domain_participant_qos, and a datawriter_qos on a writer_qos, so
// the two spellings of a tag count as the same kind for inheritance.
TEST_F(XmlQosInheritance, ParticipantAliasesStartFromParticipantElements) {
    ASSERT_NE(parse(R"(<qos_library name="L"><qos_profile name="P">
        <domain_participant_qos name="part"><participant_name><name>n</name></participant_name></domain_participant_qos>
        <participant_qos name="alias" base_qos_name="part"/>
        <writer_qos name="w1"><history><depth>4</depth></history></writer_qos>
        <datawriter_qos name="w2" base_name="w1" base_qos_name="nowhere"/>
      </qos_profile></qos_library>)"),
              nullptr);
    DDS_DomainParticipantQos *alias = DDS_XMLParticipantQos_get_dds_qos(object("L::P::alias"));
    ASSERT_NE(alias, nullptr);
    EXPECT_STREQ(alias->participant_name.name, "n");
    // No object is called "nowhere", yet the parse succeeded: with both attributes present, the
    // unresolved base_qos_name does no harm.
    EXPECT_EQ(DDS_XMLDataWriterQos_get_dds_qos(object("L::P::w2"))->history.depth, 4);  // base_name wins
}

// An inherited list is merged by property name. The base has a=1 and c=9; the merged element sets
// a=2 and b=3. The value of a is replaced in its old place, c is kept and b goes to the end,
// giving a=2, c=9, b=3. With inherit="false" the base's list is dropped first, so c disappears.
TEST_F(XmlQosInheritance, PropertiesMergeByNameUnlessTheListDoesNotInherit) {
    ASSERT_NE(parse(R"(<qos_library name="L"><qos_profile name="P">
        <datawriter_qos name="base"><property><value>
          <element><name>a</name><value>1</value></element>
          <element><name>c</name><value>9</value></element>
        </value></property></datawriter_qos>
        <datawriter_qos name="merged" base_name="base"><property><value>
          <element><name>a</name><value>2</value></element>
          <element><name>b</name><value>3</value></element>
        </value></property></datawriter_qos>
        <datawriter_qos name="alone" base_name="base"><property inherit="false"><value>
          <element><name>a</name><value>2</value></element>
          <element><name>b</name><value>3</value></element>
        </value></property></datawriter_qos>
      </qos_profile>
      <qos_profile name="Derived" base_name="P">
        <datawriter_qos name="fromProfile"><property inherit="false"><value>
          <element><name>b</name><value>3</value></element>
        </value></property></datawriter_qos>
      </qos_profile></qos_library>)"),
              nullptr);
    using V = std::vector<std::string>;
    EXPECT_EQ(propertyNames(DDS_XMLDataWriterQos_get_dds_qos(object("L::P::merged"))->property),
              (V{"a=2", "c=9", "b=3"}));
    EXPECT_EQ(propertyNames(DDS_XMLDataWriterQos_get_dds_qos(object("L::P::alone"))->property), (V{"a=2", "b=3"}));
    // Here the inheritance comes through the profile's base rather than a base_name on the
    // element, and inherit="false" shuts that out too.
    EXPECT_EQ(propertyNames(DDS_XMLDataWriterQos_get_dds_qos(object("L::Derived::fromProfile"))->property), (V{"b=3"}));
}

// The three flags of a factory element record which policies were set. They must add up as
// ancestors are applied one after another: the second merge sets monitoring without clearing the
// logging flag left by the first.
TEST_F(XmlQosInheritance, FactoryFlagsAreMergedFromEveryAncestor) {
    qolvtest::QosElementDriver logging(parser_, "participant_factory_qos");
    qolvtest::QosElementDriver monitoring(parser_, "participant_factory_qos");
    logging.qos()->logging_set = 1;
    monitoring.qos()->monitoring_set = 1;
    DDS_XMLQos cache;
    // The cache is a plain local rather than an element made by its class, so it is set up and
    // released with the QosOnly pair of calls.
    ASSERT_TRUE(DDS_XMLQos_initializeQosOnly(&cache, "participant_factory_qos", 1));
    EXPECT_TRUE(DDS_XMLQos_applyModificationChanges(&cache, logging.qos(), 1));
    EXPECT_TRUE(DDS_XMLQos_applyModificationChanges(&cache, monitoring.qos(), 1));
    EXPECT_EQ(cache.entity_factory_set, 0);
    EXPECT_EQ(cache.logging_set, 1);
    EXPECT_EQ(cache.monitoring_set, 1);

    // Filled with 9 so that a flag written as 0 can be told from one that was never written.
    DDS_XMLParticipantFactoryQosSetFlags flags{9, 9, 9};
    EXPECT_NE(DDS_XMLParticipantFactoryQos_get_dds_qos(&logging.qos()->object, &flags), nullptr);
    EXPECT_EQ(flags.entity_factory_set, 0);
    EXPECT_EQ(flags.logging_set, 1);
    EXPECT_EQ(flags.monitoring_set, 0);
    {
        qolvtest::LogCapture log;
        DDS_XMLParticipantFactoryQosSetFlags untouched{9, 9, 9};
        // On a null element the getter returns null and leaves the caller's flags as they were.
        EXPECT_EQ(DDS_XMLParticipantFactoryQos_get_dds_qos(nullptr, &untouched), nullptr);
        EXPECT_EQ(untouched.logging_set, 9);
        // Asking a factory element for topic QoS is refused in the same way as null, hence two
        // identical messages in the log.
        EXPECT_EQ(DDS_XMLTopicQos_get_dds_qos(&logging.qos()->object), nullptr);
        EXPECT_EQ(log.count("Bad parameter: self"), 2u);
        // Different kinds do not mix.
        qolvtest::QosElementDriver topic(parser_, "topic_qos");
        // The merge checks the kinds before copying, as the value records of different kinds have
        // different layouts.
        EXPECT_FALSE(DDS_XMLQos_applyModificationChanges(&cache, topic.qos(), 1));
        EXPECT_TRUE(log.contains("!copy changes from topic_qos to participant_factory_qos"));
    }
    DDS_XMLQos_finalizeQosOnly(&cache);
}

// A library that must be refused, and a piece of the message that must be logged for it.
struct BadBase {
    const char *body;
    const char *message;
};

// The first document supplies the wrong targets for later cases, a domain library and a writer
// that a reader tries to use, and also the profile that must survive each failure.
TEST_F(XmlQosInheritance, BadBasesFailTheParseAndLeaveEarlierProfiles) {
    ASSERT_NE(parse(R"(<qos_library name="Good"><qos_profile name="P">
        <datawriter_qos name="w"><history><depth>6</depth></history></datawriter_qos>
      </qos_profile></qos_library>
      <domain_library name="D"/>)"),
              nullptr);
    // The loops come in several shapes: an element listing itself, an element listing the profile
    // that contains it, and a profile naming itself by attribute or by list. The profile loop is
    // tried with and without an element inside, so it has to be found even when there is no
    // element to resolve.
    const BadBase cases[] = {
        {R"(<qos_library name="X"><qos_profile name="Q"><datawriter_qos name="e">
              <base_name><element>Nope</element></base_name></datawriter_qos></qos_profile></qos_library>)",
         "'Nope' base_name could not be found"},
        {R"(<qos_library name="X"><qos_profile name="Q"><datawriter_qos name="e">
              <base_name><element>e</element></base_name></datawriter_qos></qos_profile></qos_library>)",
         "'e' refers to itself via the base object 'e'"},
        {R"(<qos_library name="X"><qos_profile name="Q"><datawriter_qos name="e">
              <base_name><element>Q</element></base_name></datawriter_qos></qos_profile></qos_library>)",
         "'e' refers to itself via the base object 'Q'"},
        {R"(<qos_library name="X"><qos_profile name="Q"><datawriter_qos name="e">
              <base_name><element>D</element></base_name></datawriter_qos></qos_profile></qos_library>)",
         "'D' isn't a valid base_name type for inheritance"},
        {R"(<qos_library name="X"><qos_profile name="Q"><datareader_qos name="e">
              <base_name><element>::Good::P::w</element></base_name></datareader_qos></qos_profile></qos_library>)",
         "isn't a valid base_name type for inheritance"},
        {R"(<qos_library name="X"><qos_profile name="Q" base_name="Q"/></qos_library>)",
         "Inheritance loop detected at line 1: 'Q' refers to itself via the base object 'Q'"},
        {R"(<qos_library name="X"><qos_profile name="Q" base_name="Q"><topic_qos name="t"/></qos_profile></qos_library>)",
         "Inheritance loop detected"},
        {R"(<qos_library name="X"><qos_profile name="Q"><base_name><element>Q</element></base_name></qos_profile></qos_library>)",
         "'Q' refers to itself via the base object 'Q'"},
        {R"(<qos_library name="X"><qos_profile name="Q" base_name="Nope"/></qos_library>)", "could not be found"},
    };
    for (const BadBase &c : cases) {
        SCOPED_TRACE(c.body);
        qolvtest::LogCapture log;
        EXPECT_EQ(parse(c.body), nullptr);
        EXPECT_TRUE(log.contains(c.message));
        // The refused library must be gone from the shared tree, which also lets the next case
        // define X afresh.
        EXPECT_EQ(DDS_XMLObject_lookup(tree_, "X"), nullptr);
        EXPECT_EQ(DDS_XMLDataWriterQos_get_dds_qos(object("Good::P::w"))->history.depth, 6);
    }
}

// Fails the first allocation of a parse, then the second, and so on. E takes its value from a
// listed element and pe from the profile's listed base, and both inherit strings or sequences that
// need memory of their own. A lost allocation must therefore give a null root, never a tree with
// part of a value missing.
TEST_F(XmlQosInheritance, EveryAllocationFailureFailsTheParseOrLeavesTheWholeValue) {
    const char *body = R"(<qos_library name="L">
        <qos_profile name="B">
          <datawriter_qos name="A"><history><depth>7</depth></history>
            <property><value><element><name>p</name><value>v</value></element></value></property></datawriter_qos>
          <publisher_qos name="pb"><partition><name><element>X</element></name></partition>
            <publisher_name><name>n</name></publisher_name></publisher_qos>
        </qos_profile>
        <qos_profile name="P">
          <base_name><element>B</element></base_name>
          <datawriter_qos name="E"><base_name><element>::L::B::A</element></base_name></datawriter_qos>
          <publisher_qos name="pe"/>
        </qos_profile>
      </qos_library>)";
    ZUVOsapiHeapStats before{}, after{};
    ZUVOsapiHeap_getStats(&before);
    // A parse with no failures is measured first; its allocation count is the upper bound for the
    // loop below.
    ASSERT_NE(parse(body), nullptr);
    ZUVOsapiHeap_getStats(&after);
    DDS_XMLParser_free_dom(parser_, tree_);
    // Cleared so that the next parse starts a new tree instead of adding to freed memory, and so
    // that TearDown does not free it again.
    tree_ = nullptr;
    qolvtest::LogCapture log;
    int failures = 0;
    for (uint64_t n = 1; n <= after.totalAllocations - before.totalAllocations; ++n) {
        SCOPED_TRACE(n);
        qolvtest::HeapCheck heap;
        DDS_XMLObject *root = nullptr;
        {
            // Kept to an inner scope so that the injected failure covers the parse alone and not
            // the lookups and checks after it.
            qolvtest::FailAllocation fail(n);
            root = parse(body);
        }
        if (root == nullptr) {
            // Nothing to free here: tree_ was null before the parse and a null root leaves it so.
            ++failures;
            continue;
        }
        // A parse that succeeds lost nothing on the way.
        DDS_DataWriterQos *e = DDS_XMLDataWriterQos_get_dds_qos(object("L::P::E"));
        DDS_PublisherQos *pe = DDS_XMLPublisherQos_get_dds_qos(object("L::P::pe"));
        ASSERT_NE(e, nullptr);
        ASSERT_NE(pe, nullptr);
        EXPECT_EQ(e->history.depth, 7);
        EXPECT_EQ(DDS_PropertySeq_get_length(&e->property.value), 1);
        EXPECT_EQ(DDS_StringSeq_get_length(&pe->partition.name), 1);
        EXPECT_STREQ(pe->publisher_name.name, "n");
        DDS_XMLParser_free_dom(parser_, tree_);
        tree_ = nullptr;
    }
    // Without at least one refused parse the loop would have shown nothing about failures.
    EXPECT_GT(failures, 0);
}

// Inheritance reaches at most 64 levels and 512 ancestors: a deeper or
// wider document is refused with the name of the element that goes
// beyond, before any resolution recurses that far.
std::string profileChain(int length, bool withElements) {
    // P0 has no base and each later profile names the one before, so a chain of length 65 ends at
    // P64, the profile that the refusal names.
    std::string body = "<qos_library name=\"C\">";
    for (int i = 0; i < length; ++i) {
        body += "<qos_profile name=\"P" + std::to_string(i) + "\"";
        if (i > 0) body += " base_name=\"P" + std::to_string(i - 1) + "\"";
        body += withElements ? "><datawriter_qos/></qos_profile>" : "/>";
    }
    return body + "</qos_library>";
}

// The same chain made of elements in one profile, linked through base lists. Only W0 sets a depth,
// so a 9 read at the far end must have passed through each link.
std::string elementChain(int length) {
    std::string body = "<qos_library name=\"C\"><qos_profile name=\"P\">";
    for (int i = 0; i < length; ++i) {
        body += "<datawriter_qos name=\"W" + std::to_string(i) + "\"";
        if (i > 0)
            body += "><base_name><element>W" + std::to_string(i - 1) + "</element></base_name></datawriter_qos>";
        else
            body += "><history><depth>9</depth></history></datawriter_qos>";
    }
    return body + "</qos_profile></qos_library>";
}

// Each profile lists the one before twice: the ancestors double.
std::string doublingProfiles(int count) {
    // Counting a profile together with its ancestors, A0 is 1 and each next one is twice the last
    // plus one: 1, 3, 7 and so on. A8, the last of nine, reaches 511 and stays under the limit of
    // 512; A9 would reach 1023, though the chain is only ten levels deep.
    std::string body = "<qos_library name=\"C\"><qos_profile name=\"A0\"><datawriter_qos/></qos_profile>";
    for (int i = 1; i < count; ++i) {
        const std::string base = "<element>A" + std::to_string(i - 1) + "</element>";
        body +=
            "<qos_profile name=\"A" + std::to_string(i) + "\"><base_name>" + base + base + "</base_name></qos_profile>";
    }
    return body + "</qos_library>";
}

// Parses <dds>body</dds> into a tree of its own; whether it was accepted.
bool acceptedAlone(const std::string &body) {
    // A parser per call keeps the cases apart, as they all define a library called C.
    DDS_XMLParser *parser = DDS_XMLParser_new();
    const std::string text = "<dds>" + body + "</dds>";
    const char *chunks[] = {text.c_str()};
    DDS_XMLObject *root = DDS_XMLParser_parse_from_string(parser, nullptr, 0, chunks, 1, nullptr);
    if (root != nullptr) DDS_XMLParser_free_dom(parser, root);
    DDS_XMLParser_delete(parser);
    return root != nullptr;
}

// The cases sit on both sides of each limit. The depth limit holds for profiles with elements, for
// profiles without any, and for elements. The width limit is reached by repeated bases, so an
// ancestor counts each time it is drawn on.
TEST_F(XmlQosInheritance, InheritanceDeeperOrWiderThanItsLimitsIsRefused) {
    struct Case {
        const char *what;
        std::string body;
        const char *message;  // null: accepted
    };
    const Case cases[] = {
        {"64 profiles", profileChain(64, true), nullptr},
        {"65 profiles", profileChain(65, true), "the inheritance of 'P64' is more than 64 levels deep"},
        {"65 profiles without elements", profileChain(65, false),
         "the inheritance of 'P64' is more than 64 levels deep"},
        {"65 elements", elementChain(65), "the inheritance of 'W64' is more than 64 levels deep"},
        {"511 ancestors", doublingProfiles(9), nullptr},
        {"1023 ancestors", doublingProfiles(10), "the inheritance of 'A9' draws on more than 512 ancestors"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        qolvtest::LogCapture log;
        EXPECT_EQ(acceptedAlone(c.body), c.message == nullptr);
        EXPECT_TRUE(c.message == nullptr || log.contains(c.message));
    }
    // What is accepted resolves through every level.
    ASSERT_NE(parse(elementChain(64)), nullptr);
    // W63 is the last of the 64 elements, 63 links away from the only one that sets the depth.
    EXPECT_EQ(DDS_XMLDataWriterQos_get_dds_qos(object("C::P::W63"))->history.depth, 9);
}

// A tree keeps what its elements resolved to, not what reading them
// needed: no text buffers, and no room for the values of other kinds.
TEST_F(XmlQosInheritance, ParsedElementsHoldOnlyTheirOwnKindsValue) {
    ASSERT_NE(parse(R"(<qos_library name="L"><qos_profile name="P">
        <datawriter_qos name="W"><property><value><element><name>n</name><value>v</value></element></value>
        </property></datawriter_qos>
        <topic_qos name="T"/></qos_profile></qos_library>)"),
              nullptr);
    for (const char *name : {"L::P::W", "L::P::T"}) {
        SCOPED_TRACE(name);
        DDS_XMLQos *element = qos(name);
        EXPECT_EQ(element->name_buffer, nullptr);
        EXPECT_EQ(element->value_text, nullptr);
        // The value is the union at the end of this sum, and the participant record is one of its
        // members. A block smaller than that cannot have been allocated for the full union, so it
        // was sized for the element's own kind.
        EXPECT_LT(ZUVOsapiHeap_getBlockSize(element), offsetof(DDS_XMLQos, qos) + sizeof(DDS_DomainParticipantQos));
    }
    // The property outlives the text buffers it was read from, so it must hold its own copy of the
    // strings.
    EXPECT_EQ(DDS_PropertySeq_get_length(&DDS_XMLDataWriterQos_get_dds_qos(object("L::P::W"))->property.value), 1);
}

}  // namespace
