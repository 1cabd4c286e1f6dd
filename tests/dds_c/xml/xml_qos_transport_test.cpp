// The transport policy elements read from documents: item lists,
// transport selection, multicast kind, encapsulations, multi-channel,
// discovery and the built-in transports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dds_c/dds_c_filter_names.h"
#include "test_support.h"
#include "xml_qos_fixture.h"

namespace {

using qolvtest::QosDocument;

// Adds a wrapper for short documents and typed access to the QoS of an element by its path. Tests
// that need a refused value mostly use QosElementDriver instead, which passes single elements to
// the parser and lets the half-built QoS be examined afterwards.
class XmlQosTransport : public QosDocument {
protected:
    // Parses one profile L::P holding the elements; the root or null.
    DDS_XMLObject *profileOf(const std::string &elements) {
        // The wrapper adds no line break before the elements, so line numbers in logged messages
        // count from the first line of the given text.
        return parse("<qos_library name=\"L\"><qos_profile name=\"P\">" + elements + "</qos_profile></qos_library>");
    }
    // These three accessors look up the element and hand it straight on without a null check or a
    // check of its kind. The path must name an existing element of the matching kind.
    DDS_DomainParticipantQos *participant(const char *name) { return DDS_XMLParticipantQos_get_dds_qos(object(name)); }
    DDS_DataWriterQos *writer(const char *name) { return DDS_XMLDataWriterQos_get_dds_qos(object(name)); }
    DDS_DataReaderQos *reader(const char *name) { return DDS_XMLDataReaderQos_get_dds_qos(object(name)); }
};

// Copies the sequence into a vector so that a whole list, with its order, can be compared in one
// expectation. A null entry becomes the text "(null)", since building a std::string from a null
// pointer is undefined.
std::vector<std::string> stringsOf(const DDS_StringSeq &seq) {
    std::vector<std::string> out;
    for (DDS_Long i = 0; i < DDS_StringSeq_get_length(&seq); ++i) {
        const char *s = DDS_StringSeq_get(&seq, i);
        out.emplace_back(s != nullptr ? s : "(null)");
    }
    return out;
}

// How many properties have that name.
int propertyCount(const DDS_PropertyQosPolicy &policy, const char *name) {
    int count = 0;
    for (DDS_Long i = 0; i < DDS_PropertySeq_get_length(&policy.value); ++i) {
        // The names are compared as strings, exactly and with case. A property without a name is
        // not expected, as std::string cannot be built from null.
        if (std::string(DDS_PropertySeq_get_reference(&policy.value, i)->name) == name) ++count;
    }
    return count;
}

// The property's value, or null.
const char *propertyValue(const DDS_PropertyQosPolicy &policy, const char *name) {
    // The first match wins, so a duplicate further on goes unnoticed; propertyCount is there to
    // rule that out. The pointer returned belongs to the policy and lasts no longer than the entry
    // it came from.
    for (DDS_Long i = 0; i < DDS_PropertySeq_get_length(&policy.value); ++i) {
        const DDS_Property_t *p = DDS_PropertySeq_get_reference(&policy.value, i);
        if (std::string(p->name) == name) return p->value;
    }
    return nullptr;
}

// Compares the member selected by the kind, after making sure that both elements have the same
// kind. It knows only participants, writers and readers, the kinds that kTransportLibrary
// contains; another kind answers false even for two equal elements.
bool sameParticipantOrEndpointQos(DDS_XMLQos *a, DDS_XMLQos *b) {
    if (a->kind != b->kind) return false;
    switch (a->kind) {
        case DDS_XML_PARTICIPANT_QOS_KIND:
            return DDS_DomainParticipantQos_equals_w_params(&a->qos.participant, &b->qos.participant, DDS_BOOLEAN_TRUE);
        case DDS_XML_DATAWRITER_QOS_KIND:
            return DDS_DataWriterQos_equals_w_params(&a->qos.writer, &b->qos.writer, DDS_BOOLEAN_TRUE);
        case DDS_XML_DATAREADER_QOS_KIND:
            return DDS_DataReaderQos_equals_w_params(&a->qos.reader, &b->qos.reader, DDS_BOOLEAN_TRUE);
        default: return false;
    }
}

// ---- Round trip -----------------------------------------------------------------

const char *const kTransportLibrary = R"(
<qos_library name="L"><qos_profile name="P">
  <domain_participant_qos name="part">
    <default_unicast><value>
      <element><transports><element>udpv4</element><element>shmem</element></transports><receive_port>7400</receive_port></element>
      <element><receive_port>7401</receive_port></element>
    </value></default_unicast>
    <multicast_mapping><value><element>
      <addresses>239.255.1.1,239.255.1.2</addresses>
      <topic_expression>Sq*</topic_expression>
      <mapping_function><dll>mymapping</dll><function_name>map_it</function_name></mapping_function>
    </element></value></multicast_mapping>
    <discovery>
      <enabled_transports><element>udpv4</element></enabled_transports>
      <initial_peers><element>a</element><element>4@builtin.udpv4://10.0.0.1</element></initial_peers>
      <multicast_receive_addresses><element>builtin.udpv4://239.255.0.9</element></multicast_receive_addresses>
      <metatraffic_transport_priority>0x10</metatraffic_transport_priority>
      <accept_unknown_peers>no</accept_unknown_peers>
      <enable_endpoint_discovery>false</enable_endpoint_discovery>
    </discovery>
    <transport_builtin>
      <mask>SHMEM | UDPv6</mask>
      <udpv4><message_size_max>65000</message_size_max></udpv4>
    </transport_builtin>
  </domain_participant_qos>
  <domain_participant_qos name="no_peers">
    <discovery><initial_peers>
    </initial_peers></discovery>
  </domain_participant_qos>
  <domain_participant_qos name="all"><transport_builtin><mask>MASK_ALL</mask></transport_builtin></domain_participant_qos>
  <datawriter_qos name="writer">
    <transport_selection><enabled_transports><element>udpv4</element><element>shmem</element></enabled_transports></transport_selection>
    <unicast><value><element><transports><element>udpv4</element></transports><receive_port>7410</receive_port></element></value></unicast>
    <encapsulation><value><element>
      <transports><element>shmem</element></transports>
      <encapsulations><element>ZAVK_ENCAPSULATION_ID_SHMEM</element><element>0xC000</element></encapsulations>
    </element></value></encapsulation>
    <multi_channel>
      <channels>
        <element>
          <multicast_settings><element><transports><element>udpv4</element></transports><receive_address>239.255.1.1</receive_address><receive_port>7500</receive_port></element></multicast_settings>
          <filter_expression>x &lt; 10</filter_expression>
          <priority>AUTOMATIC</priority>
        </element>
        <element><filter_expression>x &gt;= 10</filter_expression><priority>5</priority></element>
      </channels>
      <filter_name>sql_filter_name</filter_name>
    </multi_channel>
  </datawriter_qos>
  <datareader_qos name="reader">
    <transport_selection><enabled_transports/></transport_selection>
    <unicast><value><element><receive_port>7420</receive_port></element></value></unicast>
    <multicast>
      <value><element><transports><element>udpv4</element></transports><receive_address>239.255.2.2</receive_address><receive_port>7430</receive_port></element></value>
      <kind>UNICAST_ONLY_TRANSPORT_MULTICAST_QOS</kind>
    </multicast>
    <encapsulation><value><element><encapsulations><element>1</element></encapsulations></element></value></encapsulation>
  </datareader_qos>
</qos_profile></qos_library>
)";

// Checks some values of the first reading before saving. Comparing the two readings alone would
// not do, because a value dropped or misread in the same way both times would still compare equal.
TEST_F(XmlQosTransport, TransportPoliciesSavedAndReadBackCompareEqual) {
    ASSERT_NE(parse(kTransportLibrary), nullptr);
    // What the first reading gave.
    DDS_DomainParticipantQos *part = participant("L::P::part");
    // The second item has a port but no transports, so the list also covers an item that is only
    // partly filled.
    ASSERT_EQ(DDS_TransportUnicastSettingsSeq_get_length(&part->default_unicast.value), 2);
    EXPECT_EQ(stringsOf(part->discovery.initial_peers), (std::vector<std::string>{"a", "4@builtin.udpv4://10.0.0.1"}));
    EXPECT_EQ(stringsOf(part->discovery.multicast_receive_addresses),
              (std::vector<std::string>{"builtin.udpv4://239.255.0.9"}));
    // The document says 0x10, so the number has to be read as hexadecimal.
    EXPECT_EQ(part->discovery.metatraffic_transport_priority, 16);
    // The document joins SHMEM and UDPv6. SHMEM is bit 0x2 and UDPv6 is bit 0x8, which makes 0x2 +
    // 0x8 = 0xA.
    EXPECT_EQ(part->transport_builtin.mask, static_cast<DDS_TransportBuiltinKindMask>(0xA));
    // The size given under udpv4 has no field of its own in the QoS and ends up as a named
    // property. This happens although UDPv4 is absent from the mask.
    EXPECT_STREQ(propertyValue(part->property, "dds.transport.UDPv4.builtin.parent.message_size_max"), "65000");
    const DDS_TransportMulticastMapping_t *mapping =
        DDS_TransportMulticastMappingSeq_get_reference(&part->multicast_mapping.value, 0);
    ASSERT_NE(mapping, nullptr);
    EXPECT_STREQ(mapping->addresses, "239.255.1.1,239.255.1.2");
    EXPECT_STREQ(mapping->topic_expression, "Sq*");
    EXPECT_STREQ(mapping->mapping_function.dll, "mymapping");
    EXPECT_STREQ(mapping->mapping_function.function_name, "map_it");
    // The list holds nothing but a line break and spaces. That white space must not be taken for a
    // peer, and the result is an empty list instead of the default peers.
    EXPECT_EQ(DDS_StringSeq_get_length(&participant("L::P::no_peers")->discovery.initial_peers), 0);
    EXPECT_EQ(participant("L::P::all")->transport_builtin.mask, DDS_TRANSPORTBUILTIN_MASK_ALL);
    EXPECT_EQ(reader("L::P::reader")->multicast.kind, DDS_UNICAST_ONLY_TRANSPORT_MULTICAST_QOS);
    // An empty enabled_transports element gives an empty list, and the comparison below requires
    // the same after reloading.
    EXPECT_EQ(DDS_StringSeq_get_length(&reader("L::P::reader")->transport_selection.enabled_transports), 0);

    const std::string text = saved();
    // The empty peer list is written with its two tags on separate lines.
    EXPECT_NE(text.find("<initial_peers>\n"), std::string::npos) << text;
    DDS_XMLParser *again = DDS_XMLParser_new();
    ASSERT_NE(again, nullptr);
    const char *chunks[] = {text.c_str()};
    // A separate parser reads the text, so that the fixture's tree stays available for the
    // comparison. The text must be complete and valid by itself, as nothing from the first reading
    // is passed along.
    DDS_XMLObject *reloaded = DDS_XMLParser_parse_from_string(again, nullptr, 0, chunks, 1, nullptr);
    ASSERT_NE(reloaded, nullptr) << text;
    for (const char *name : {"L::P::part", "L::P::no_peers", "L::P::all", "L::P::writer", "L::P::reader"}) {
        SCOPED_TRACE(name);
        auto *second = reinterpret_cast<DDS_XMLQos *>(DDS_XMLObject_lookup(reloaded, name));
        ASSERT_NE(second, nullptr) << text;
        // The original is looked up in the fixture's document and its counterpart in the reloaded
        // one. On a mismatch the whole saved text is printed, which shows whether the writer or
        // the reader went wrong.
        EXPECT_TRUE(sameParticipantOrEndpointQos(qos(name), second)) << text;
    }
    // The tree goes first, through the parser that made it, and then the parser itself.
    DDS_XMLParser_free_dom(again, reloaded);
    DDS_XMLParser_delete(again);
}

// ---- Item lists -------------------------------------------------------------------

TEST_F(XmlQosTransport, UnicastItemsAreAppendedOneByOne) {
    // The base has one item with port 1, so a list that is merged with the inherited one can be
    // told from a list that replaces it. The element named later has no content and shows what
    // passes through emptied.
    ASSERT_NE(profileOf(R"(
      <datawriter_qos name="base"><unicast><value><element><receive_port>1</receive_port></element></value></unicast></datawriter_qos>
      <datawriter_qos name="two" base_name="base"><unicast><value>
        <element><transports><element>udpv4</element></transports><receive_port>7400</receive_port></element>
        <element><receive_port>7401</receive_port><receive_port>7402</receive_port></element>
        <element/>
      </value></unicast></datawriter_qos>
      <datawriter_qos name="emptied" base_name="base"><unicast><value/></unicast></datawriter_qos>
      <datawriter_qos name="later" base_name="emptied"/>)"),
              nullptr);
    const DDS_TransportUnicastSettingsSeq &two = writer("L::P::two")->unicast.value;
    // Three items and not four: the items of this element are appended to each other, but the
    // base's item with port 1 is gone.
    ASSERT_EQ(DDS_TransportUnicastSettingsSeq_get_length(&two), 3);
    const DDS_TransportUnicastSettings_t *first = DDS_TransportUnicastSettingsSeq_get_reference(&two, 0);
    const DDS_TransportUnicastSettings_t *second = DDS_TransportUnicastSettingsSeq_get_reference(&two, 1);
    const DDS_TransportUnicastSettings_t *third = DDS_TransportUnicastSettingsSeq_get_reference(&two, 2);
    EXPECT_EQ(stringsOf(first->transports), std::vector<std::string>{"udpv4"});
    EXPECT_EQ(first->receive_port, 7400);
    EXPECT_EQ(DDS_StringSeq_get_length(&second->transports), 0);
    EXPECT_EQ(second->receive_port, 7402);  // the second of two
    // An empty element still counts as an item. It keeps its place in the list, with port 0 as
    // nothing was given.
    EXPECT_EQ(third->receive_port, 0);
    // One entry covers the whole list.
    EXPECT_EQ(qos("L::P::two")->entry_count, 1);
    // An empty value is recorded, so nothing is inherited, here or below.
    EXPECT_EQ(DDS_TransportUnicastSettingsSeq_get_length(&writer("L::P::emptied")->unicast.value), 0);
    EXPECT_EQ(DDS_TransportUnicastSettingsSeq_get_length(&writer("L::P::later")->unicast.value), 0);
}

// Kind and list are inherited separately: setting the kind leaves the base's addresses in place.
// An unknown kind is an error that leaves the element as it was.
TEST_F(XmlQosTransport, MulticastKindLeavesTheListAndRefusesUnknownKinds) {
    ASSERT_NE(profileOf(R"(
      <datareader_qos name="base"><multicast><value><element><receive_address>239.255.3.3</receive_address></element></value></multicast></datareader_qos>
      <datareader_qos name="kind" base_name="base"><multicast><kind>UNICAST_ONLY_TRANSPORT_MULTICAST_QOS</kind></multicast></datareader_qos>)"),
              nullptr);
    DDS_DataReaderQos *kind = reader("L::P::kind");
    EXPECT_EQ(kind->multicast.kind, DDS_UNICAST_ONLY_TRANSPORT_MULTICAST_QOS);
    // This element gives only a kind, so the single item seen here comes from the base.
    ASSERT_EQ(DDS_TransportMulticastSettingsSeq_get_length(&kind->multicast.value), 1);
    EXPECT_STREQ(DDS_TransportMulticastSettingsSeq_get_reference(&kind->multicast.value, 0)->receive_address,
                 "239.255.3.3");

    qolvtest::LogCapture log;
    // The driver opens a datareader_qos without a surrounding document. The QoS can therefore
    // still be inspected after the error, when a normal parse would give no tree back.
    qolvtest::QosElementDriver d(parser_, "datareader_qos");
    d.open("multicast").leaf("kind", "BOGUS").close("multicast");
    EXPECT_TRUE(d.failed());
    EXPECT_TRUE(log.contains("Internal error at line 7: kind not valid"));
    // A refused value leaves no trace: no entry is recorded that a derived element could pick up,
    // and the kind stays at automatic.
    EXPECT_EQ(d.qos()->entry_count, 0);
    EXPECT_EQ(d.qos()->qos.reader.multicast.kind, DDS_AUTOMATIC_TRANSPORT_MULTICAST_QOS);
}

// One text for an encapsulation id and the number it must give. The id is an int and not an
// unsigned short, so that -1 can mark a refused text next to the full range of 0 to 65535.
struct Encapsulation {
    const char *text;
    int id;  // -1: refused
};

TEST_F(XmlQosTransport, EncapsulationIdsAreNamesOrUnsignedShorts) {
    // Names are accepted in either case and with or without the DDS_ prefix, and numbers in
    // decimal or hexadecimal. Text after the digits is ignored, so 12abc gives 12. The limit lies
    // between 65535, which is the largest unsigned short, and 65536. A bare transport name such as
    // shmem is no id, and neither is an empty text.
    const Encapsulation cases[] = {
        {"ZAVK_ENCAPSULATION_ID_SHMEM", 0x82},
        {"0xC000", 0xC000},
        {"dds_encapsulation_id_cdr_le", 1},
        {"ENCAPSULATION_ID_CDR_BE", 0},
        {"12abc", 12},
        {"65535", 65535},
        {"65536", -1},
        {"-1", -1},
        {"shmem", -1},
        {"", -1},
    };
    for (const Encapsulation &c : cases) {
        SCOPED_TRACE(c.text);
        qolvtest::LogCapture log;
        qolvtest::QosElementDriver d(parser_, "datawriter_qos");
        d.open("encapsulation").open("value").open("element");
        d.open("transports").leaf("element", "shmem").close("transports");
        d.open("encapsulations").leaf("element", c.text).close("encapsulations");
        // The containers are closed in the reverse order of opening, as the end tags of a document
        // would be.
        d.close("element").close("value").close("encapsulation");
        const DDS_TransportEncapsulationSettingsSeq &list = d.qos()->qos.writer.encapsulation.value;
        // The item exists even when its id was refused, so this has to hold for each case and the
        // expectations below can read item 0 without a further check.
        ASSERT_EQ(DDS_TransportEncapsulationSettingsSeq_get_length(&list), 1);
        const DDS_TransportEncapsulationSettings_t *item =
            DDS_TransportEncapsulationSettingsSeq_get_reference(&list, 0);
        EXPECT_EQ(stringsOf(item->transports), std::vector<std::string>{"shmem"});
        // A refused text still takes up its place in the id list, with the value 0 checked further
        // down. The error therefore shows in failed() and the log, not in the length of the list.
        ASSERT_EQ(DDS_EncapsulationIdSeq_get_length(&item->encapsulations), 1);
        EXPECT_EQ(d.failed(), c.id < 0);
        if (c.id < 0) {
            EXPECT_TRUE(log.contains("unsigned short expected"));
            EXPECT_EQ(DDS_EncapsulationIdSeq_get(&item->encapsulations, 0), 0);
        } else {
            EXPECT_EQ(DDS_EncapsulationIdSeq_get(&item->encapsulations, 0), c.id);
        }
    }
}

// The dll has to be a plain library name. Texts with a slash or a backslash are refused, and so is
// one that starts with two dots, even without a separator, as in ..x.
TEST_F(XmlQosTransport, MulticastMappingFunctionsNameABareLibrary) {
    // In the third text the doubled backslash is C++ escaping; the parser sees dir\x.dll.
    for (const char *dll : {"../lib/evil", "/usr/lib/libx.so", "dir\\x.dll", "..x"}) {
        SCOPED_TRACE(dll);
        qolvtest::LogCapture log;
        qolvtest::QosElementDriver d(parser_, "domain_participant_qos");
        d.open("multicast_mapping").open("value").open("element").open("mapping_function");
        d.leaf("dll", dll).close("mapping_function").close("element").close("value").close("multicast_mapping");
        EXPECT_TRUE(d.failed());
        EXPECT_TRUE(log.contains("illegal value 'dll'"));
        const DDS_TransportMulticastMapping_t *item =
            DDS_TransportMulticastMappingSeq_get_reference(&d.qos()->qos.participant.multicast_mapping.value, 0);
        ASSERT_NE(item, nullptr);
        // The mapping item was already added when its element opened, so it is there after the
        // error. Only the refused name is missing from it.
        EXPECT_EQ(item->mapping_function.dll, nullptr);
    }
}

TEST_F(XmlQosTransport, TransportSelectionReplacesTheInheritedList) {
    // Base and derived lists share no transport, so a leftover udpv4 in the result would reveal a
    // merge. The order of the document must be kept as well.
    ASSERT_NE(profileOf(R"(
      <datareader_qos name="base"><transport_selection><enabled_transports><element>udpv4</element></enabled_transports></transport_selection></datareader_qos>
      <datareader_qos name="d" base_name="base"><transport_selection><enabled_transports><element>shmem</element><element>udpv6</element></enabled_transports></transport_selection></datareader_qos>)"),
              nullptr);
    EXPECT_EQ(stringsOf(reader("L::P::d")->transport_selection.enabled_transports),
              (std::vector<std::string>{"shmem", "udpv6"}));
}

// ---- Multi-channel ----------------------------------------------------------------

TEST_F(XmlQosTransport, ChannelsCarryTheirMulticastSettingsAndPriorities) {
    // Uses the document of the round trip, whose writer has two channels: one with every part
    // filled in and one with just an expression and a priority.
    ASSERT_NE(parse(kTransportLibrary), nullptr);
    const DDS_MultiChannelQosPolicy &mc = writer("L::P::writer")->multi_channel;
    ASSERT_EQ(DDS_ChannelSettingsSeq_get_length(&mc.channels), 2);
    const DDS_ChannelSettings_t *first = DDS_ChannelSettingsSeq_get_reference(&mc.channels, 0);
    const DDS_ChannelSettings_t *second = DDS_ChannelSettingsSeq_get_reference(&mc.channels, 1);
    // The document has the entity for the less-than sign. The filter must hold the plain
    // character, since it is an expression to be evaluated and not XML.
    EXPECT_STREQ(first->filter_expression, "x < 10");
    // The word AUTOMATIC stands for priority -1, while the second channel gives a plain number.
    EXPECT_EQ(first->priority, -1);
    ASSERT_EQ(DDS_TransportMulticastSettingsSeq_get_length(&first->multicast_settings), 1);
    const DDS_TransportMulticastSettings_t *setting =
        DDS_TransportMulticastSettingsSeq_get_reference(&first->multicast_settings, 0);
    EXPECT_STREQ(setting->receive_address, "239.255.1.1");
    EXPECT_EQ(setting->receive_port, 7500);
    EXPECT_EQ(stringsOf(setting->transports), std::vector<std::string>{"udpv4"});
    EXPECT_STREQ(second->filter_expression, "x >= 10");
    EXPECT_EQ(second->priority, 5);
    // The second channel has no multicast settings. Its list must be empty and must not take over
    // those of the channel before it.
    EXPECT_EQ(DDS_TransportMulticastSettingsSeq_get_length(&second->multicast_settings), 0);
    // The document names the filter by the symbol sql_filter_name, which must give the text of the
    // DDS_SQLFILTER_NAME constant.
    EXPECT_STREQ(mc.filter_name, DDS_SQLFILTER_NAME);
}

TEST_F(XmlQosTransport, AFilterNameAloneKeepsTheInheritedChannels) {
    // Four elements derive from the same channel list, directly or through another. They tell
    // apart a policy that sets only its filter name, a policy with no content, an empty channel
    // list, and an element below the emptied one.
    ASSERT_NE(profileOf(R"(
      <datawriter_qos name="base"><multi_channel><channels><element><filter_expression>a</filter_expression><priority>PUBLICATION_PRIORITY_UNDEFINED</priority></element></channels></multi_channel></datawriter_qos>
      <datawriter_qos name="named" base_name="base"><multi_channel><filter_name>my_filter</filter_name></multi_channel></datawriter_qos>
      <datawriter_qos name="empty" base_name="base"><multi_channel/></datawriter_qos>
      <datawriter_qos name="emptied" base_name="base"><multi_channel><channels/></multi_channel></datawriter_qos>
      <datawriter_qos name="later" base_name="emptied"/>)"),
              nullptr);
    // The symbol for an undefined publication priority gives 0, unlike AUTOMATIC, which gives -1.
    EXPECT_EQ(DDS_ChannelSettingsSeq_get_reference(&writer("L::P::base")->multi_channel.channels, 0)->priority, 0);
    DDS_DataWriterQos *named = writer("L::P::named");
    EXPECT_STREQ(named->multi_channel.filter_name, "my_filter");
    // Setting the filter name must not reset the rest of the policy: the base's one channel is
    // still there, with its expression.
    ASSERT_EQ(DDS_ChannelSettingsSeq_get_length(&named->multi_channel.channels), 1);
    EXPECT_STREQ(DDS_ChannelSettingsSeq_get_reference(&named->multi_channel.channels, 0)->filter_expression, "a");
    // Just the filter name is recorded for this element. The channels seen above are resolved from
    // the base and are not stored here as a second entry.
    EXPECT_EQ(qos("L::P::named")->entry_count, 1);
    // An empty multi_channel says nothing about the channels, so the inherited one stays. An empty
    // channels element, by contrast, is a value of its own: it clears the list here and for
    // elements derived from it.
    EXPECT_EQ(DDS_ChannelSettingsSeq_get_length(&writer("L::P::empty")->multi_channel.channels), 1);
    EXPECT_EQ(DDS_ChannelSettingsSeq_get_length(&writer("L::P::emptied")->multi_channel.channels), 0);
    EXPECT_EQ(DDS_ChannelSettingsSeq_get_length(&writer("L::P::later")->multi_channel.channels), 0);
}

// ---- Discovery ----------------------------------------------------------------------

TEST_F(XmlQosTransport, InitialPeersBringTheDefaultMulticastAddressOnce) {
    // Setting initial peers also brings a default multicast address, unless the addresses are set
    // explicitly. The cases cover peers given as text and as elements, addresses placed before and
    // after the peers, and addresses set by a base.
    ASSERT_NE(profileOf(R"(
      <domain_participant_qos name="text"><discovery><initial_peers>a,b</initial_peers></discovery></domain_participant_qos>
      <domain_participant_qos name="elements"><discovery><initial_peers>ignored,text<element>x</element></initial_peers></discovery></domain_participant_qos>
      <domain_participant_qos name="before"><discovery>
        <multicast_receive_addresses><element>builtin.udpv4://239.255.0.7</element></multicast_receive_addresses>
        <initial_peers><element>p</element></initial_peers>
      </discovery></domain_participant_qos>
      <domain_participant_qos name="after"><discovery>
        <initial_peers><element>p</element></initial_peers>
        <multicast_receive_addresses><element>builtin.udpv4://239.255.0.8</element></multicast_receive_addresses>
      </discovery></domain_participant_qos>
      <domain_participant_qos name="none"><discovery><multicast_receive_addresses/></discovery></domain_participant_qos>
      <domain_participant_qos name="derived" base_name="none"><discovery><initial_peers><element>q</element></initial_peers></discovery></domain_participant_qos>)"),
              nullptr);
    using V = std::vector<std::string>;
    DDS_DomainParticipantQos *text = participant("L::P::text");
    // Peers may be written as one comma-separated text, which is split into single entries.
    EXPECT_EQ(stringsOf(text->discovery.initial_peers), (V{"a", "b"}));
    // No addresses are given in this element, so the default one is added because of the peers.
    EXPECT_EQ(stringsOf(text->discovery.multicast_receive_addresses), (V{"builtin.udpv4://239.255.0.1"}));
    // Only the peers were recorded: the implicit address is no entry.
    EXPECT_EQ(qos("L::P::text")->entry_count, 1);
    // Where the list has an element, the loose text around it does not count: neither ignored nor
    // text becomes a peer.
    EXPECT_EQ(stringsOf(participant("L::P::elements")->discovery.initial_peers), (V{"x"}));
    EXPECT_EQ(stringsOf(participant("L::P::before")->discovery.multicast_receive_addresses),
              (V{"builtin.udpv4://239.255.0.7"}));
    // Here the peers are read first, when no address is known yet. The explicit address that
    // follows must replace the default one and not be appended to it.
    EXPECT_EQ(stringsOf(participant("L::P::after")->discovery.multicast_receive_addresses),
              (V{"builtin.udpv4://239.255.0.8"}));
    // The addresses an ancestor set are not overridden by the implicit one.
    EXPECT_EQ(stringsOf(participant("L::P::derived")->discovery.initial_peers), (V{"q"}));
    // The base set an empty address list on purpose. That counts as set, so the peers of the
    // derived element must not bring the default address back.
    EXPECT_EQ(stringsOf(participant("L::P::derived")->discovery.multicast_receive_addresses), V{});
}

TEST_F(XmlQosTransport, DiscoveryListsNeedTheirContainer) {
    ZUVXMLParser_setValidation(&parser_->base, ZUV_FALSE);  // the document type refuses it as well
    qolvtest::LogCapture log;
    // The stray element stands on the second line of the given text, which is the line the message
    // below must report. The parse as a whole fails and returns null, instead of skipping the
    // element.
    EXPECT_EQ(profileOf(R"(<domain_participant_qos name="bad"><discovery>
      <element>x</element></discovery></domain_participant_qos>)"),
              nullptr);
    EXPECT_TRUE(log.contains("Parse error at line 2: field does not exist in qos policy"));
}

// ---- Built-in transports --------------------------------------------------------------

struct MaskCase {
    const char *text;
    // Wider than the mask itself, so that the full mask 0xFFFFFFFF and the marker -1 stay
    // different values.
    long long mask;  // -1: refused
    // Expected in the log, or null if none is checked. A message does not imply refusal: INTRA is
    // reported and yet accepted.
    const char *message;
};

TEST_F(XmlQosTransport, BuiltinMaskNamesAreJoinedByBars) {
    // Names may be in either case, with or without the long prefix, and with spaces around the
    // bar. UDPv4 is 0x1 and SHMEM 0x2, so the first text gives 0x3. An empty text is a valid mask
    // of 0, whereas an empty name between two bars is an error.
    const MaskCase cases[] = {
        {"UDPv4|SHMEM", 0x3, nullptr},
        {"udpv6 | udpv4_wan", 0x18, nullptr},
        {"DDS_TRANSPORTBUILTIN_MASK_DEFAULT", 0x3, nullptr},
        {"MASK_ALL", 0xFFFFFFFF, nullptr},
        {"", 0, nullptr},
        {"INTRA", 0, "value 'INTRA' is not supported"},
        {"UDPv4||SHMEM", -1, "illegal value 'mask'"},
        {"UDPv4|BOGUS", -1, "'BOGUS' is not a valid mask"},
    };
    for (const MaskCase &c : cases) {
        SCOPED_TRACE(c.text);
        qolvtest::WarningsOn warnings;
        qolvtest::LogCapture log;
        qolvtest::QosElementDriver d(parser_, "domain_participant_qos");
        // Read before the mask is parsed, so that a refused text can be shown to leave the default
        // in place. Comparing with a fixed number would tie the test to that default.
        const DDS_TransportBuiltinKindMask before = d.qos()->qos.participant.transport_builtin.mask;
        d.open("transport_builtin").leaf("mask", c.text).close("transport_builtin");
        EXPECT_EQ(d.failed(), c.mask < 0);
        // Accepted texts record one entry even if the mask is 0, because that value has to
        // override a base's. Refused texts record none.
        EXPECT_EQ(d.qos()->entry_count, c.mask < 0 ? 0 : 1);
        EXPECT_EQ(d.qos()->qos.participant.transport_builtin.mask,
                  c.mask < 0 ? before : static_cast<DDS_TransportBuiltinKindMask>(c.mask));
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message));
        }
    }
}

// One leaf under a transport element, with the property it must become or the message it must
// cause. The property name is not always built from the leaf's name, and its value may differ from
// the text, so both are spelled out.
struct TransportLeaf {
    const char *transport;
    const char *leaf;
    const char *text;
    const char *property;  // null: no property
    const char *value;
    const char *message;  // logged (refused when no property)
};

TEST_F(XmlQosTransport, TransportLeavesAreCheckedAndBecomeProperties) {
    // One character more than the eight that the accepted prefix abcdefgh has. The table below
    // keeps a pointer into this string, so the string must be declared first and live as long as
    // the table.
    const std::string nine = "abcdefghi";
    // Accepted texts are mostly stored as written, so 0x10 stays 0x10. The exception is
    // use_zero_copy, whose property has the opposite sense: yes becomes no_zero_copy = false, and
    // 0 becomes true. The special names are accepted leaf by leaf: LENGTH_UNLIMITED suits
    // max_interface_count but not port_offset.
    const TransportLeaf cases[] = {
        {"udpv4", "message_size_max", "65000", "dds.transport.UDPv4.builtin.parent.message_size_max", "65000", nullptr},
        {"udpv4", "max_interface_count", "LENGTH_UNLIMITED", "dds.transport.UDPv4.builtin.parent.max_interface_count",
         "LENGTH_UNLIMITED", nullptr},
        {"shmem", "received_message_count_max", "LENGTH_UNLIMITED", nullptr, nullptr, "No valid digit found"},
        {"shmem", "host_id", "0x10", "dds.transport.shmem.builtin.host_id", "0x10", nullptr},
        {"udpv4", "use_zero_copy", "yes", "dds.transport.UDPv4.builtin.no_zero_copy", "false", nullptr},
        {"udpv6", "use_zero_copy", "0", "dds.transport.UDPv6.builtin.no_zero_copy", "true", nullptr},
        {"udpv4", "unicast_enabled", "maybe", nullptr, nullptr, "boolean expected"},
        {"udpv6", "port_offset", "65535", "dds.transport.UDPv6.builtin.port_offset", "65535", nullptr},
        {"udpv6", "port_offset", "65536", nullptr, nullptr, "integer in the interval [0,65535] expected"},
        {"udpv4", "port_offset", "LENGTH_UNLIMITED", nullptr, nullptr, "integer in the interval [0,65535] expected"},
        {"udpv4_wan", "port_offset", "x", nullptr, nullptr, "No valid digit found"},
        {"udpv4", "ignore_loopback_interface", "LENGTH_UNLIMITED",
         "dds.transport.UDPv4.builtin.ignore_loopback_interface", "LENGTH_UNLIMITED", nullptr},
        {"udpv4", "ignore_loopback_interface", "2", nullptr, nullptr, "illegal value 'ignore_loopback_interface'"},
        {"udpv4", "ignore_nonrunning_interfaces", "-1", nullptr, nullptr,
         "illegal value 'ignore_nonrunning_interfaces'"},
        {"udpv4", "join_multicast_group_timeout", "LENGTH_UNLIMITED", nullptr, nullptr,
         "illegal value 'join_multicast_group_timeout'"},
        {"udpv4", "send_blocking", "qolv_transport_udp_blocking_never", "dds.transport.UDPv4.builtin.send_blocking",
         "qolv_transport_udp_blocking_never", nullptr},
        {"udpv4", "send_blocking", "SOMETIMES", nullptr, nullptr, "illegal value 'send_blocking'"},
        {"shmem", "properties_bitmap", "QOLV_TRANSPORT_PROPERTIES_BITMAP_DEFAULT",
         "dds.transport.shmem.builtin.parent.properties_bitmap", "QOLV_TRANSPORT_PROPERTIES_BITMAP_DEFAULT", nullptr},
        {"shmem", "properties_bitmap", "QOLV_TRANSPORT_PROPERTY_BITMAP_DEFAULT", nullptr, nullptr,
         "illegal value 'properties_bitmap'"},
        {"udpv4", "thread_name_prefix", "abcdefgh", "dds.transport.UDPv4.builtin.parent.thread_name_prefix", "abcdefgh",
         nullptr},
        {"udpv4", "thread_name_prefix", nine.c_str(), nullptr, nullptr, "thread_name_prefix too long"},
        {"udpv4", "multicast_interface", "eth0", nullptr, nullptr, "tag 'multicast_interface' is not supported"},
        {"shmem", "use_checksum", "true", nullptr, nullptr, nullptr},  // not a shared-memory leaf
        {"udpv6", "enable_v4mapped", "true", "dds.transport.UDPv6.builtin.enable_v4mapped", "true", nullptr},
        {"udpv4_wan", "binding_ping_period", "1000", "dds.transport.UDPv4_WAN.builtin.binding_ping_period", "1000",
         nullptr},
    };
    for (const TransportLeaf &c : cases) {
        SCOPED_TRACE(std::string(c.transport) + "/" + c.leaf + " = '" + c.text + "'");
        qolvtest::WarningsOn warnings;
        qolvtest::LogCapture log;
        qolvtest::QosElementDriver d(parser_, "domain_participant_qos");
        // Walks one leaf through its transport and out again, but never ends the participant
        // element itself. The properties are thus caught in their intermediate state.
        d.open("transport_builtin")
            .open(c.transport)
            .leaf(c.leaf, c.text)
            .close(c.transport)
            .close("transport_builtin");
        // Properties made from transport leaves are collected here first, apart from the
        // participant's own property policy. They are moved over when the participant element
        // ends, which the next test covers.
        const DDS_PropertyQosPolicy &pending = d.qos()->builtin_transport_properties;
        // An unsupported tag is reported without failing the parse. Such cases are recognised by
        // the wording of their message, so a new row with "not supported" in its message is
        // treated as a warning as well.
        const bool warningOnly =
            c.message != nullptr && std::string(c.message).find("not supported") != std::string::npos;
        // Failure is expected only for a row with no property and a message that is more than a
        // warning. The shmem use_checksum row has neither property nor message: it must add
        // nothing, but it must not fail either.
        EXPECT_EQ(d.failed(), c.property == nullptr && c.message != nullptr && !warningOnly);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message));
        }
        // A refused or ignored leaf must leave no half-made property behind, so the length is
        // checked and not just the name.
        if (c.property == nullptr) {
            EXPECT_EQ(DDS_PropertySeq_get_length(&pending.value), 0);
        } else {
            // Exactly one property is expected, which also rules out a second one under another
            // name.
            EXPECT_EQ(DDS_PropertySeq_get_length(&pending.value), 1);
            EXPECT_STREQ(propertyValue(pending, c.property), c.value);
        }
        // Nothing reaches the participant's own properties before it ends.
        if (c.property != nullptr) {
            EXPECT_EQ(propertyValue(d.qos()->qos.participant.property, c.property), nullptr);
        }
    }
}

TEST_F(XmlQosTransport, TransportPropertiesReplaceABasesWhenTheParticipantEnds) {
    // The base sets the message size as a plain property, while the derived participant sets it
    // twice through the transport element. Three values compete for one name, and the last one
    // read in the derived element, 65000, has to win.
    ASSERT_NE(profileOf(R"(
      <domain_participant_qos name="base"><property><value>
        <element><name>dds.transport.UDPv4.builtin.parent.message_size_max</name><value>9000</value></element>
      </value></property></domain_participant_qos>
      <domain_participant_qos name="p" base_name="base"><transport_builtin>
        <udpv4>
          <message_size_max>1000</message_size_max>
          <message_size_max>65000</message_size_max>
          <allow_interfaces_list><element>eth0</element><element>192.168.1.*</element></allow_interfaces_list>
          <deny_interfaces_list/>
        </udpv4>
      </transport_builtin></domain_participant_qos>)"),
              nullptr);
    const DDS_PropertyQosPolicy &property = participant("L::P::p")->property;
    // The count is needed besides the value: propertyValue stops at the first match and would not
    // notice the base's 9000 left behind it.
    EXPECT_EQ(propertyCount(property, "dds.transport.UDPv4.builtin.parent.message_size_max"), 1);
    EXPECT_STREQ(propertyValue(property, "dds.transport.UDPv4.builtin.parent.message_size_max"), "65000");
    // Interface lists become a single property, with the elements joined by commas in document
    // order.
    EXPECT_STREQ(propertyValue(property, "dds.transport.UDPv4.builtin.parent.allow_interfaces_list"),
                 "eth0,192.168.1.*");
    // The empty list still makes a property, with an empty text as its value. If there were no
    // property, propertyValue would return null and the expectation would fail.
    EXPECT_STREQ(propertyValue(property, "dds.transport.UDPv4.builtin.parent.deny_interfaces_list"), "");
}

TEST_F(XmlQosTransport, AnElementOutsideATransportIsRefused) {
    qolvtest::LogCapture log;
    qolvtest::QosElementDriver d(parser_, "domain_participant_qos");
    // The leaf exists under the transports, but here it stands directly below transport_builtin.
    // Without a transport there is no property name to build, so it must be refused.
    d.open("transport_builtin").leaf("message_size_max", "1").close("transport_builtin");
    EXPECT_TRUE(d.failed());
    EXPECT_TRUE(log.contains("field does not exist in qos policy"));
}

TEST_F(XmlQosTransport, CommunicationPortsBecomeOneJsonText) {
    // The two participants give the same parts in opposite order, and the second one has two
    // mappings with some ports left out.
    ASSERT_NE(profileOf(R"(
      <domain_participant_qos name="p"><transport_builtin><udpv4_wan><comm_ports>
        <default><host>7400</host><public>7401</public></default>
        <mappings><element><rtps>1</rtps><host>2</host><public>3</public></element></mappings>
      </comm_ports></udpv4_wan></transport_builtin></domain_participant_qos>
      <domain_participant_qos name="m"><transport_builtin><udpv4_wan><comm_ports>
        <mappings><element><rtps>1</rtps></element><element><rtps>2</rtps></element></mappings>
        <default><host>5</host></default>
      </comm_ports></udpv4_wan></transport_builtin></domain_participant_qos>)"),
              nullptr);
    // The numbers appear without quotes, and the members follow the order of the document. No
    // white space is added, as the text is compared as a whole.
    EXPECT_STREQ(propertyValue(participant("L::P::p")->property, "dds.transport.UDPv4_WAN.builtin.comm_ports"),
                 R"({"default":{"host":7400,"public":7401},"mappings":[{"rtps":1,"host":2,"public":3}]})");
    // Mappings come first here because the document has them first. Ports that were not given are
    // left out of their objects instead of being written as 0.
    EXPECT_STREQ(propertyValue(participant("L::P::m")->property, "dds.transport.UDPv4_WAN.builtin.comm_ports"),
                 R"({"mappings":[{"rtps":1},{"rtps":2}],"default":{"host":5}})");
    // Texts are pasted into the JSON unquoted: only port numbers pass.
    for (const char *port : {"1,\"x\":2", "65536", "-1", "0x10", ""}) {
        SCOPED_TRACE(port);
        qolvtest::LogCapture log;
        qolvtest::QosElementDriver d(parser_, "domain_participant_qos");
        // The elements are left open on purpose, as the check belongs to the leaf itself. The
        // first text would add another member to the JSON object if it were pasted in. The value
        // 0x10 is refused although other leaves take hexadecimal, since JSON has no such numbers,
        // and an empty text would leave a member without a value.
        d.open("transport_builtin").open("udpv4_wan").open("comm_ports").open("default").leaf("host", port);
        EXPECT_TRUE(d.failed());
        EXPECT_TRUE(log.contains("illegal value 'host'"));
    }
}

}  // namespace
