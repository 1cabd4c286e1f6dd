// The participant factory's logging and monitoring policies read from
// documents: names of the logger enumerations, the nested distribution
// records, the metric list and the forwarding levels, the set flags, and
// a save and reload of both policies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support.h"
#include "xml_qos_fixture.h"

namespace {

using qolvtest::QosDocument;
using qolvtest::QosElementDriver;

class XmlQosFactory : public QosDocument {
protected:
    // Looks the name up in the fixture's tree, so a document must have been parsed first. The
    // flags pointer is passed on as it is and stays null where a test needs only the values.
    DDS_DomainParticipantFactoryQos *factory(const char *name, DDS_XMLParticipantFactoryQosSetFlags *flags = nullptr) {
        return DDS_XMLParticipantFactoryQos_get_dds_qos(object(name), flags);
    }
};

// Copies the strings in order, so that a whole list can be compared at once, its length included.
// The elements must not be null, since each one is made into a std::string.
std::vector<std::string> stringsOf(const DDS_StringSeq &seq) {
    std::vector<std::string> out;
    for (DDS_Long i = 0; i < DDS_StringSeq_get_length(&seq); ++i) out.emplace_back(DDS_StringSeq_get(&seq, i));
    return out;
}

// ---- Logging ------------------------------------------------------------------------

struct LogLeaf {
    // Element to open inside logging, and also the text that is searched for in the log when a
    // warning is expected.
    const char *leaf;
    const char *text;
    long value;  // of the field afterwards
    // Checked both ways: where false, the log must not mention the leaf at all.
    bool warned;
};

TEST_F(XmlQosFactory, LoggingNamesTakeFullOrShortForms) {
    // Names are matched without regard to case, either in full or without the whole prefix.
    // STATUS_LOCAL drops only a part of the prefix and is unknown, while local gives 15. Numbers
    // may be hexadecimal, so 0x400 is read as 1024, and a negative file count such as -3 is stored
    // unchanged.
    const LogLeaf cases[] = {
        {"verbosity", "warning", 7, false},
        {"verbosity", "QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL", 63, false},
        {"verbosity", "local", 15, false},
        // Unknown names keep the default but still count as given.
        {"verbosity", "STATUS_LOCAL", QOLV_CONFIG_LOG_VERBOSITY_ERROR, true},
        {"verbosity", "DDS_LOG_VERBOSITY_WARNING", QOLV_CONFIG_LOG_VERBOSITY_ERROR, true},
        {"category", "all", 8, false},
        {"category", "QOLV_CONFIG_LOG_CATEGORY_DISCOVERY", 5, false},
        {"print_format", "Verbose_Timestamped", 0x3F16, false},
        {"print_format", "MINIMAL", 0x11, false},
        {"print_format", "fancy", QOLV_CONFIG_LOG_PRINT_FORMAT_DEFAULT, true},
        {"max_bytes_per_file", "0x400", 1024, false},
        {"max_files", "-3", -3, false},
    };
    for (const LogLeaf &c : cases) {
        SCOPED_TRACE(std::string(c.leaf) + " " + c.text);
        qolvtest::WarningsOn warnings;
        qolvtest::LogCapture log;
        // A new driver for each case starts from default values, so the flag and the entry count
        // below belong to this one leaf.
        QosElementDriver d(parser_, "participant_factory_qos");
        d.open("logging").leaf(c.leaf, c.text).close("logging");
        const DDS_LoggingQosPolicy &p = d.qos()->qos.factory.logging;
        const std::string leaf = c.leaf;
        // Picks the field that belongs to the leaf. Any name not listed falls through to
        // max_files, so a table row for another leaf needs its own branch here.
        const long value = leaf == "verbosity"            ? p.verbosity
                           : leaf == "category"           ? p.category
                           : leaf == "print_format"       ? p.print_format
                           : leaf == "max_bytes_per_file" ? p.max_bytes_per_file
                                                          : p.max_files;
        EXPECT_EQ(value, c.value);
        EXPECT_FALSE(d.failed());
        // Holds for the warned rows too: an unknown name leaves the value alone but still marks
        // logging as given and counts one entry.
        EXPECT_EQ(d.qos()->logging_set, 1);
        EXPECT_EQ(d.qos()->entry_count, 1);
        EXPECT_EQ(log.contains(c.leaf), c.warned);
    }
}

TEST_F(XmlQosFactory, LoggingFileNamesAndRefusedNumbers) {
    {
        QosElementDriver d(parser_, "participant_factory_qos");
        // Empty file names are ignored completely: they set no flag and add no entry, even though
        // the logging element itself was opened and closed.
        d.open("logging").leaf("output_file", "").leaf("output_file_suffix", "").close("logging");
        EXPECT_EQ(d.qos()->logging_set, 0);
        EXPECT_EQ(d.qos()->entry_count, 0);
    }
    {
        QosElementDriver d(parser_, "participant_factory_qos");
        // A repeated leaf overwrites the earlier value, so b.log remains. Logging is not closed
        // here, which shows that the values and the flag are in place as soon as a leaf ends.
        d.open("logging").leaf("output_file", "a.log").leaf("output_file", "b.log").leaf("output_file_suffix", ".txt");
        EXPECT_STREQ(d.qos()->qos.factory.logging.output_file, "b.log");
        EXPECT_STREQ(d.qos()->qos.factory.logging.output_file_suffix, ".txt");
        EXPECT_EQ(d.qos()->logging_set, 1);
    }
    {
        qolvtest::LogCapture log;
        QosElementDriver d(parser_, "participant_factory_qos");
        // Text without a digit fails the element instead of only warning, as an unknown name does.
        // The refused leaf must leave no trace: the flag stays 0 and max_files keeps its default.
        d.open("logging").leaf("max_files", "many");
        EXPECT_TRUE(d.failed());
        EXPECT_TRUE(log.contains("No valid digit found"));
        EXPECT_EQ(d.qos()->logging_set, 0);
        EXPECT_EQ(d.qos()->qos.factory.logging.max_files, DDS_LENGTH_UNLIMITED);
    }
}

TEST_F(XmlQosFactory, SetFlagsFollowTheElementsGivenAndTheirBases) {
    // The element only_files gives an empty output_file and a max_files of 5 over a base that
    // names base.log, so its result mixes own, inherited and default values.
    ASSERT_NE(parse(R"(<qos_library name="L"><qos_profile name="P">
        <participant_factory_qos name="files"><logging><output_file>base.log</output_file></logging></participant_factory_qos>
        <participant_factory_qos name="only_files" base_name="files"><logging><output_file></output_file><max_files>5</max_files></logging></participant_factory_qos>
        <participant_factory_qos name="none"/>
      </qos_profile></qos_library>)"),
              nullptr);
    DDS_XMLParticipantFactoryQosSetFlags flags{};
    const DDS_DomainParticipantFactoryQos *q = factory("L::P::only_files", &flags);
    EXPECT_EQ(flags.entity_factory_set, 0);
    EXPECT_EQ(flags.logging_set, 1);
    EXPECT_EQ(flags.monitoring_set, 0);
    EXPECT_EQ(q->logging.max_files, 5);
    EXPECT_STREQ(q->logging.output_file, "base.log");  // the empty one keeps it
    // Neither the element nor its base gives a verbosity, so the default has to show through.
    EXPECT_EQ(q->logging.verbosity, QOLV_CONFIG_LOG_VERBOSITY_ERROR);
    // Filled with ones so that the zeros below must have been written by the call; flags left
    // untouched would fail.
    flags = {1, 1, 1};
    factory("L::P::none", &flags);
    EXPECT_EQ(flags.logging_set, 0);
    EXPECT_EQ(flags.monitoring_set, 0);
}

// ---- Monitoring ---------------------------------------------------------------------

const char *const kMonitoringLibrary = R"(
<qos_library name="L"><qos_profile name="P">
  <participant_factory_qos name="base">
    <monitoring>
      <telemetry_data><metrics>
        <element><resource_selection>inherited</resource_selection></element>
      </metrics></telemetry_data>
    </monitoring>
  </participant_factory_qos>
  <participant_factory_qos name="full">
    <logging>
      <verbosity>REMOTE</verbosity><category>API</category><print_format>DEBUG</print_format>
      <output_file>out</output_file><output_file_suffix>.log</output_file_suffix>
      <max_bytes_per_file>2048</max_bytes_per_file><max_files>4</max_files>
    </logging>
    <monitoring>
      <enable>true</enable>
      <application_name>app</application_name>
      <distribution_settings>
        <dedicated_participant>
          <enable>false</enable><domain_id>7</domain_id>
          <participant_qos_profile_name>L::Part</participant_qos_profile_name>
          <collector_initial_peers><element>udpv4://10.0.0.1</element><element>shmem://</element></collector_initial_peers>
        </dedicated_participant>
        <publisher_qos_profile_name>L::Pub</publisher_qos_profile_name>
        <event_settings>
          <concurrency_level>9</concurrency_level>
          <datawriter_qos_profile_name>L::Event</datawriter_qos_profile_name>
          <thread><priority>12</priority><cpu_list><element>1</element><element>3</element></cpu_list></thread>
          <publication_period><sec>1</sec></publication_period>
        </event_settings>
        <periodic_settings>
          <datawriter_qos_profile_name>L::Periodic</datawriter_qos_profile_name>
          <thread><priority>20</priority></thread>
          <polling_period><sec>3</sec><nanosec>500</nanosec></polling_period>
        </periodic_settings>
        <logging_settings>
          <concurrency_level>2</concurrency_level><max_historical_logs>64</max_historical_logs>
          <datawriter_qos_profile_name>L::Logging</datawriter_qos_profile_name>
          <thread><stack_size>THREAD_STACK_SIZE_DEFAULT</stack_size></thread>
          <publication_period><nanosec>250000000</nanosec></publication_period>
        </logging_settings>
      </distribution_settings>
      <telemetry_data>
        <metrics>
          <element>
            <resource_selection>//*</resource_selection>
            <enabled_metrics_selection><element>*</element></enabled_metrics_selection>
          </element>
          <element>
            <disabled_metrics_selection><element>a</element><element>b</element></disabled_metrics_selection>
          </element>
        </metrics>
        <logs>
          <middleware_forwarding_level>warning</middleware_forwarding_level>
          <security_event_forwarding_level>DEBUG</security_event_forwarding_level>
          <service_forwarding_level>Silent</service_forwarding_level>
          <user_forwarding_level>notice</user_forwarding_level>
        </logs>
      </telemetry_data>
    </monitoring>
  </participant_factory_qos>
</qos_profile></qos_library>
)";

TEST_F(XmlQosFactory, MonitoringFillsEveryNestedRecordAndRoundTrips) {
    qolvtest::WarningsOn warnings;
    qolvtest::LogCapture log;
    ASSERT_NE(parse(kMonitoringLibrary), nullptr);
    EXPECT_FALSE(log.contains("publication_period"));  // one half given: no warning
    DDS_XMLParticipantFactoryQosSetFlags flags{};
    // The element full gives both logging and monitoring, so both flags are expected here, before
    // any single value is looked at.
    const DDS_DomainParticipantFactoryQos *q = factory("L::P::full", &flags);
    EXPECT_EQ(flags.logging_set, 1);
    EXPECT_EQ(flags.monitoring_set, 1);
    const DDS_MonitoringQosPolicy &m = q->monitoring;
    EXPECT_TRUE(m.enable);
    EXPECT_STREQ(m.application_name, "app");
    const DDS_MonitoringDistributionSettings &ds = m.distribution_settings;
    EXPECT_FALSE(ds.dedicated_participant.enable);
    EXPECT_EQ(ds.dedicated_participant.domain_id, 7);
    EXPECT_STREQ(ds.dedicated_participant.participant_qos_profile_name, "L::Part");
    // The whole list is compared, so an extra, missing or reordered peer fails as well.
    EXPECT_EQ(stringsOf(ds.dedicated_participant.collector_initial_peers),
              (std::vector<std::string>{"udpv4://10.0.0.1", "shmem://"}));
    EXPECT_STREQ(ds.publisher_qos_profile_name, "L::Pub");
    EXPECT_EQ(ds.event_settings.concurrency_level, 9u);
    EXPECT_STREQ(ds.event_settings.datawriter_qos_profile_name, "L::Event");
    EXPECT_EQ(ds.event_settings.thread.priority, 12);
    EXPECT_EQ(DDS_LongSeq_get_length(&ds.event_settings.thread.cpu_list), 2);
    EXPECT_EQ(ds.event_settings.publication_period.sec, 1);
    // The document gives only the seconds of this period, and the half left out reads as 0. The
    // logging period below is the mirror case, with nanoseconds only.
    EXPECT_EQ(ds.event_settings.publication_period.nanosec, 0u);
    EXPECT_STREQ(ds.periodic_settings.datawriter_qos_profile_name, "L::Periodic");
    // Each thread's priority lands on its own record only.
    EXPECT_EQ(ds.periodic_settings.thread.priority, 20);
    // The logging thread gives nothing but a stack size, so it must keep the default priority. If
    // the three threads shared a record, the 12 or the 20 given for the others would appear here.
    EXPECT_EQ(ds.logging_settings.thread.priority,
              DDS_MONITORING_QOS_POLICY_DEFAULT.distribution_settings.logging_settings.thread.priority);
    EXPECT_EQ(ds.periodic_settings.polling_period.sec, 3);
    EXPECT_EQ(ds.periodic_settings.polling_period.nanosec, 500u);
    EXPECT_EQ(ds.logging_settings.concurrency_level, 2u);
    EXPECT_EQ(ds.logging_settings.max_historical_logs, 64u);
    EXPECT_STREQ(ds.logging_settings.datawriter_qos_profile_name, "L::Logging");
    EXPECT_EQ(ds.logging_settings.publication_period.sec, 0);
    EXPECT_EQ(ds.logging_settings.publication_period.nanosec, 250000000u);
    const DDS_MonitoringMetricSelectionSeq &metrics = m.telemetry_data.metrics;
    // Stops the test on a wrong count, because the references below index entries 0 and 1.
    ASSERT_EQ(DDS_MonitoringMetricSelectionSeq_get_length(&metrics), 2);
    const DDS_MonitoringMetricSelection *first = DDS_MonitoringMetricSelectionSeq_get_reference(&metrics, 0);
    const DDS_MonitoringMetricSelection *second = DDS_MonitoringMetricSelectionSeq_get_reference(&metrics, 1);
    EXPECT_STREQ(first->resource_selection, "//*");
    // The first entry gives only an enabled list and the second only a disabled one. Checking the
    // empty counterparts too shows that strings do not leak from one list or entry into another.
    EXPECT_EQ(stringsOf(first->enabled_metrics_selection), std::vector<std::string>{"*"});
    EXPECT_TRUE(stringsOf(first->disabled_metrics_selection).empty());
    EXPECT_TRUE(stringsOf(second->enabled_metrics_selection).empty());
    EXPECT_EQ(stringsOf(second->disabled_metrics_selection), (std::vector<std::string>{"a", "b"}));
    // The level words are stored as numbers and match in any case: warning gives 31, DEBUG 255,
    // Silent 0 and notice 63.
    EXPECT_EQ(m.telemetry_data.logs.middleware_forwarding_level, 31);
    EXPECT_EQ(m.telemetry_data.logs.security_event_forwarding_level, 255);
    EXPECT_EQ(m.telemetry_data.logs.service_forwarding_level, 0);
    EXPECT_EQ(m.telemetry_data.logs.user_forwarding_level, 63);

    const std::string text = saved();
    // The saved text goes through a second parser, so that the reloaded tree stands beside the
    // original and the two can be compared object by object.
    DDS_XMLParser *again = DDS_XMLParser_new();
    ASSERT_NE(again, nullptr);
    // The parse function takes an array of text pieces; here the whole document is a single piece.
    // The pointer refers into text, which therefore has to stay alive and unchanged during the
    // call.
    const char *chunks[] = {text.c_str()};
    DDS_XMLObject *reloaded = DDS_XMLParser_parse_from_string(again, nullptr, 0, chunks, 1, nullptr);
    // Prints the saved document on failure, since the text is what shows why it could not be read
    // back.
    ASSERT_NE(reloaded, nullptr) << text;
    // The two elements cover different cases: base gives monitoring without any logging, while
    // full gives both.
    for (const char *name : {"L::P::base", "L::P::full"}) {
        SCOPED_TRACE(name);
        DDS_XMLParticipantFactoryQosSetFlags reloadedFlags{};
        // Looked up in the reloaded tree directly, because factory() searches the fixture's own
        // tree.
        const DDS_DomainParticipantFactoryQos *second =
            DDS_XMLParticipantFactoryQos_get_dds_qos(DDS_XMLObject_lookup(reloaded, name), &reloadedFlags);
        ASSERT_NE(second, nullptr) << text;
        DDS_XMLParticipantFactoryQosSetFlags originalFlags{};
        const DDS_DomainParticipantFactoryQos *first = factory(name, &originalFlags);
        // Compares the complete monitoring policy in one call, nested records and lists included,
        // while logging is compared field by field.
        EXPECT_TRUE(DDS_MonitoringQosPolicy_equals(&first->monitoring, &second->monitoring)) << text;
        EXPECT_EQ(first->logging.verbosity, second->logging.verbosity);
        EXPECT_EQ(first->logging.print_format, second->logging.print_format);
        EXPECT_EQ(first->logging.max_bytes_per_file, second->logging.max_bytes_per_file);
        EXPECT_STREQ(first->logging.output_file, second->logging.output_file);
        // Compared with the original rather than with 1, because base gives no logging. Saving
        // must not turn default values into ones that count as given.
        EXPECT_EQ(originalFlags.logging_set, reloadedFlags.logging_set);
    }
    // The reloaded tree is released through the parser that built it, so it goes first and the
    // parser last. The pointers used in the loop above lead into that tree and are not used after
    // it.
    DDS_XMLParser_free_dom(again, reloaded);
    DDS_XMLParser_delete(again);
}

TEST_F(XmlQosFactory, ForwardingLevelsAndRefusals) {
    struct Refusal {
        const char *element;  // inside telemetry_data/logs unless a leaf of monitoring
        const char *text;
        const char *message;
    };
    // Forwarding levels are stricter than the logging names: an unknown word fails the element
    // instead of keeping the default with a warning. Empty text is refused too, whereas an empty
    // output_file is simply ignored.
    const Refusal cases[] = {
        {"middleware_forwarding_level", "VERBOSE", "invalid middleware_forwarding_level string"},
        {"user_forwarding_level", "", "invalid user_forwarding_level string"},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.element);
        qolvtest::LogCapture log;
        QosElementDriver d(parser_, "participant_factory_qos");
        d.open("monitoring").open("telemetry_data").open("logs").leaf(c.element, c.text);
        EXPECT_TRUE(d.failed());
        EXPECT_TRUE(log.contains(c.message));
        // A refused leaf does not count as an entry.
        EXPECT_EQ(d.qos()->entry_count, 0);
        // In the first row the refused leaf itself must still read 31; in the second, the refusal
        // of its neighbour must not disturb it.
        EXPECT_EQ(d.qos()->qos.factory.monitoring.telemetry_data.logs.middleware_forwarding_level, 31);
    }
    {
        qolvtest::LogCapture log;
        QosElementDriver d(parser_, "participant_factory_qos");
        // The bad number stands three elements deep, and the failure still has to reach the
        // driver.
        d.open("monitoring").open("distribution_settings").open("dedicated_participant").leaf("domain_id", "x");
        EXPECT_TRUE(d.failed());
        EXPECT_TRUE(log.contains("No valid digit found"));
    }
}

TEST_F(XmlQosFactory, ApplicationNameAloneSetsTheFlag) {
    QosElementDriver d(parser_, "participant_factory_qos");
    // The name is the only leaf given, so it alone must be enough to mark the monitoring policy as
    // set.
    d.open("monitoring").leaf("application_name", "only").close("monitoring");
    EXPECT_STREQ(d.qos()->qos.factory.monitoring.application_name, "only");
    EXPECT_EQ(d.qos()->monitoring_set, 1);
    EXPECT_FALSE(d.failed());
}

TEST_F(XmlQosFactory, EmptyListsKeepTheInheritedOnesAndEntriesNameTheirFields) {
    // Element b gives both lists as empty tags and sets two plain values of its own. Element c
    // adds nothing, so whatever it shows has come through b, and the lists have come all the way
    // from a.
    ASSERT_NE(parse(R"(<qos_library name="L"><qos_profile name="P">
        <participant_factory_qos name="a"><monitoring>
          <distribution_settings><dedicated_participant>
            <collector_initial_peers><element>p1</element></collector_initial_peers>
          </dedicated_participant></distribution_settings>
          <telemetry_data><metrics><element><resource_selection>r1</resource_selection></element></metrics></telemetry_data>
        </monitoring></participant_factory_qos>
        <participant_factory_qos name="b" base_name="a"><monitoring>
          <distribution_settings><dedicated_participant>
            <domain_id>2</domain_id><enable>true</enable><collector_initial_peers/>
          </dedicated_participant></distribution_settings>
          <telemetry_data><metrics/></telemetry_data>
        </monitoring></participant_factory_qos>
        <participant_factory_qos name="c" base_name="b"/>
      </qos_profile></qos_library>)"),
              nullptr);
    for (const char *name : {"L::P::b", "L::P::c"}) {
        SCOPED_TRACE(name);
        const DDS_MonitoringQosPolicy &m = factory(name)->monitoring;
        // An empty list element does not clear the list. If it did, p1 would be missing in b and
        // therefore in c as well.
        EXPECT_EQ(stringsOf(m.distribution_settings.dedicated_participant.collector_initial_peers),
                  std::vector<std::string>{"p1"});
        ASSERT_EQ(DDS_MonitoringMetricSelectionSeq_get_length(&m.telemetry_data.metrics), 1);
        EXPECT_STREQ(DDS_MonitoringMetricSelectionSeq_get_reference(&m.telemetry_data.metrics, 0)->resource_selection,
                     "r1");
        // Here domain_id stands before enable, the reverse of the large library above, and each
        // value must still land in its own field.
        EXPECT_EQ(m.distribution_settings.dedicated_participant.domain_id, 2);
        EXPECT_TRUE(m.distribution_settings.dedicated_participant.enable);
    }
}

TEST_F(XmlQosFactory, MetricsOfAncestorsAreNotDuplicated) {
    // A chain of three: A gives metric a, B adds b, and E gives no metrics at all but opens
    // monitoring with another leaf.
    ASSERT_NE(parse(R"(<qos_library name="L"><qos_profile name="P">
        <participant_factory_qos name="A"><monitoring><telemetry_data><metrics>
          <element><resource_selection>a</resource_selection></element>
        </metrics></telemetry_data></monitoring></participant_factory_qos>
        <participant_factory_qos name="B" base_name="A"><monitoring><telemetry_data><metrics>
          <element><resource_selection>b</resource_selection></element>
        </metrics></telemetry_data></monitoring></participant_factory_qos>
        <participant_factory_qos name="E" base_name="B"><monitoring><enable>true</enable></monitoring></participant_factory_qos>
      </qos_profile></qos_library>)"),
              nullptr);
    std::vector<std::string> selections;
    // B's list already contains a from its own base. If E gathered the lists of B and A
    // separately, a would arrive twice, once through B and once from A.
    const DDS_MonitoringMetricSelectionSeq &metrics = factory("L::P::E")->monitoring.telemetry_data.metrics;
    for (DDS_Long i = 0; i < DDS_MonitoringMetricSelectionSeq_get_length(&metrics); ++i) {
        // Every metric entry in the document gives a resource_selection; an entry without one
        // could not be assumed to have text to copy.
        selections.emplace_back(DDS_MonitoringMetricSelectionSeq_get_reference(&metrics, i)->resource_selection);
    }
    // The message prints the complete list, so a failure shows what was repeated.
    EXPECT_EQ(std::count(selections.begin(), selections.end(), "a"), 1) << ::testing::PrintToString(selections);
    // Metric lists accumulate over the ancestors: a list given with a base
    // that has one of its own adds to it instead of replacing it.
    std::vector<std::string> ofB;
    const DDS_MonitoringMetricSelectionSeq &bMetrics = factory("L::P::B")->monitoring.telemetry_data.metrics;
    for (DDS_Long i = 0; i < DDS_MonitoringMetricSelectionSeq_get_length(&bMetrics); ++i) {
        ofB.emplace_back(DDS_MonitoringMetricSelectionSeq_get_reference(&bMetrics, i)->resource_selection);
    }
    // Sorted before comparing, so that the test fixes which metrics are present but not the order
    // in which base and own entries are joined.
    std::sort(ofB.begin(), ofB.end());
    EXPECT_EQ(ofB, (std::vector<std::string>{"a", "b"}));
    std::sort(selections.begin(), selections.end());
    // After the count of a above, the full comparison also rules out a second b and any other
    // entry.
    EXPECT_EQ(selections, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
