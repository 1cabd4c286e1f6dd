// Data writers and data readers from their configuration elements: the
// element's topic is asserted in the group's participant, the QoS comes
// from the element, the group's default or the named profile, and each of
// the element's entities gets its composed name.  A reader with a filter
// reads a content-filtered topic of its own index, found or created.
#include <cstdio>
#include <cstring>

#include "dds_c/dds_c_content_filtered_topic.h"
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_subscriber.h"
#include "dds_c/dds_c_topic.h"
#include "factory_plugin/factory_xml_plugin_create.h"
#include "runtime/log_private.h"
#include "xml/entity_name_helper.h"
#include "xml/xml_application.h"

// Turns one XML writer or reader element into as many live DDS endpoints as its multiplicity asks
// for, inside a given publisher or subscriber. Both extern "C" entry points fill an EndpointRoad
// and hand it to createEndpoints, a template that takes the differences between writers and
// readers from WriterKind and ReaderKind. assertTopic stores the XML participant, XML topic and
// topic in the road, and readQos, completeQos and createOne read them later, so it has to run
// first. One QoS object serves the whole element, with createEach rewriting its entity name
// between creations. A failing step ends the run with a return code.
#define SUBMODULE DDS_SUBMODULE_MASK_FACTORY_PLUGIN

namespace {

using qolv::factory_plugin::ComposedNames;
using qolv::factory_plugin::logStep;

// Counts characters without the terminating null, so the buffers are declared one larger.
constexpr size_t kFilteredTopicNameMax = 255;

// What differs between writers and readers.
struct WriterKind {
    using Group = DDS_Publisher;
    using Element = DDS_XMLDataWriter;
    using Qos = DDS_DataWriterQos;
    using Endpoint = DDS_DataWriter;
    using Seq = DDS_DataWriterSeq;
    // Passed as the method name to the log calls, so the shared templates report under the public
    // function that was called.
    static constexpr const char *kMethod = "DDS_FactoryXmlPlugin_createDataWriters";
    static constexpr ComposedNames::Texts kNameTexts = {"Ensure writer name sequence length",
                                                        "Allocate space for writer name"};
    // logStep supplies the method name for the first %s and takes at most three more texts. The
    // templates pass those texts in a fixed order, which the formats of both kinds have to follow.
    static constexpr const char *kNoParent = "%s:!get \"%s\" XML DataWriter's parent XML Participant";
    static constexpr const char *kNoTopic =
        "%s:XML Participant \"%s\" does not contain XML Topic \"%s\" referred by XML DataWriter \"%s\"";
    // The topic comes before the participant here, the reverse of kNoTopic.
    static constexpr const char *kNoTopicAsserted = "%s:!assert topic for XML Topic \"%s\" in XML Participant \"%s\"";
    static constexpr const char *kNoElementQos = "%s:!get \"%s\" XML DataWriter's DataWriterQos";
    static constexpr const char *kNoDefaultQos = "default writer QoS";
    static constexpr const char *kNoProfileQos = "DataWriterQos";
    static constexpr const char *kEnsureOutput = "Ensure output DataWriter sequence length";
    static constexpr const char *kEntity = "DataWriter";
    static constexpr const char *kElementKind = "XML DataWriter";
    static constexpr const char *kFailed = "%s:!create DataWriters from XML DataWriter \"%s\"";
    static constexpr const char *kPoolProperty = qolv::factory_plugin::kWriterPoolBufferProperty;

    static DDS_XMLParticipant *parent(Element *e) { return DDS_XMLDataWriter_get_parent_xml_participant(e); }
    static const char *topicRef(Element *e) { return DDS_XMLDataWriter_get_xml_topic_name(e); }
    static DDS_Long multiplicity(Element *e) { return DDS_XMLDataWriter_get_multiplicity(e); }
    static DDS_DomainParticipant *participant(Group *g) { return DDS_Publisher_get_participant(g); }
    static bool qosPresent(Element *e) { return DDS_XMLDataWriter_isQosPresent(e) != 0; }
    static bool elementQos(Element *e, Qos *q) { return DDS_XMLDataWriter_get_datawriter_qos(e, q) != 0; }
    // The topic name goes along so that a default that depends on the topic can apply.
    static DDS_ReturnCode_t defaultQos(Group *g, Qos *q, const char *topic) {
        return DDS_Publisher_get_default_datawriter_qos_w_topic_name(g, q, topic);
    }
    static DDS_ReturnCode_t profileQos(DDS_DomainParticipantFactory *f, Qos *q, const char *l, const char *p) {
        return DDS_DomainParticipantFactory_get_datawriter_qos_from_profile(f, q, l, p);
    }
    static void initializeQos(Qos *q) { DDS_DataWriterQos_initialize(q); }
    static void finalizeQos(Qos *q) { DDS_DataWriterQos_finalize(q); }
    // This policy carries both the entity name and the role name; writers keep it in
    // publication_name, readers in subscription_name.
    static DDS_EntityNameQosPolicy *names(Qos *q) { return &q->publication_name; }
    // The same number serves as length and maximum, so on success slots 0 to m-1 exist and store
    // can address them by index.
    static bool ensureOutput(Seq *s, DDS_Long m) { return DDS_DataWriterSeq_ensure_length(s, m, m) != 0; }
    static void store(Seq *s, DDS_Long i, Endpoint *e) { *DDS_DataWriterSeq_get_reference(s, i) = e; }
    // Shortens the sequence to the endpoints already stored: when the third creation fails, n is 2
    // and slots 0 and 1 remain.
    static void keep(Seq *s, DDS_Long n) { DDS_DataWriterSeq_set_length(s, n); }
};

// Mirrors WriterKind member for member because the templates are instantiated with either one. A
// member that a template starts to use has to exist in both, with the same meaning and the same
// order of format arguments.
struct ReaderKind {
    using Group = DDS_Subscriber;
    using Element = DDS_XMLDataReader;
    using Qos = DDS_DataReaderQos;
    using Endpoint = DDS_DataReader;
    using Seq = DDS_DataReaderSeq;
    static constexpr const char *kMethod = "DDS_FactoryXmlPlugin_createDataReaders";
    static constexpr ComposedNames::Texts kNameTexts = {"Ensure reader name sequence length",
                                                        "Allocate space for reader name"};
    static constexpr const char *kNoParent = "%s:!get \"%s\" XML DataReader's parent XML Participant";
    static constexpr const char *kNoTopic =
        "%s:XML Participant \"%s\" does not contain XML Topic \"%s\" referred by XML DataReader\"%s\"";
    static constexpr const char *kNoTopicAsserted = "%s:!assert topic for XML Topic \"%s\"in XML Participant \"%s\"";
    static constexpr const char *kNoElementQos = "%s:!get \"%s\" XML DataReader's DataReaderQos";
    static constexpr const char *kNoDefaultQos = "default reader QoS";
    static constexpr const char *kNoProfileQos = "DataReaderQos";
    static constexpr const char *kEnsureOutput = "Ensure output DataReader sequence length";
    static constexpr const char *kEntity = "DataReader";
    static constexpr const char *kElementKind = "XML DataReader";
    static constexpr const char *kFailed = "%s:!create DataReaders from XML DataReader \"%s\"";
    static constexpr const char *kPoolProperty = qolv::factory_plugin::kReaderPoolBufferProperty;

    static DDS_XMLParticipant *parent(Element *e) { return DDS_XMLDataReader_get_parent_xml_participant(e); }
    static const char *topicRef(Element *e) { return DDS_XMLDataReader_get_xml_topic_name(e); }
    static DDS_Long multiplicity(Element *e) { return DDS_XMLDataReader_get_multiplicity(e); }
    static DDS_DomainParticipant *participant(Group *g) { return DDS_Subscriber_get_participant(g); }
    static bool qosPresent(Element *e) { return DDS_XMLDataReader_isQosPresent(e) != 0; }
    static bool elementQos(Element *e, Qos *q) { return DDS_XMLDataReader_get_datareader_qos(e, q) != 0; }
    static DDS_ReturnCode_t defaultQos(Group *g, Qos *q, const char *topic) {
        return DDS_Subscriber_get_default_datareader_qos_w_topic_name(g, q, topic);
    }
    static DDS_ReturnCode_t profileQos(DDS_DomainParticipantFactory *f, Qos *q, const char *l, const char *p) {
        return DDS_DomainParticipantFactory_get_datareader_qos_from_profile(f, q, l, p);
    }
    static void initializeQos(Qos *q) { DDS_DataReaderQos_initialize(q); }
    static void finalizeQos(Qos *q) { DDS_DataReaderQos_finalize(q); }
    static DDS_EntityNameQosPolicy *names(Qos *q) { return &q->subscription_name; }
    static bool ensureOutput(Seq *s, DDS_Long m) { return DDS_DataReaderSeq_ensure_length(s, m, m) != 0; }
    static void store(Seq *s, DDS_Long i, Endpoint *e) { *DDS_DataReaderSeq_get_reference(s, i) = e; }
    static void keep(Seq *s, DDS_Long n) { DDS_DataReaderSeq_set_length(s, n); }
};

// One creation of an element's writers or readers.
template <class Kind>
struct EndpointRoad {
    // The road borrows what it points to; no function here deletes the plug-in, group or element.
    DDS_FactoryXmlPlugin *plugin;
    // Publisher and subscriber creation passes null here for the children it creates, and
    // createEach then skips its work on the sequence.
    typename Kind::Seq *output;  // may be null
    typename Kind::Group *group;
    typename Kind::Element *element;
    const DDS_DomainParticipantConfigParams_t *params;
    // Null until createEndpoints reads it from the element. It then serves as the role name and as
    // the base of the composed entity names.
    const char *name;  // the element's
    // This and the next two are null until assertTopic fills them, and the later steps use them
    // without checking again.
    DDS_XMLParticipant *xml_participant = nullptr;
    DDS_XMLTopic *xml_topic = nullptr;
    DDS_Topic *topic = nullptr;
};

// The element's topic, asserted in the group's participant.
template <class Kind>
DDS_ReturnCode_t assertTopic(EndpointRoad<Kind> &r) {
    // The configuration side comes from the element's own parent, while the live participant comes
    // from the group. The topic is looked up in the first and asserted in the second.
    r.xml_participant = Kind::parent(r.element);
    if (r.xml_participant == nullptr) {
        logStep(Kind::kMethod, Kind::kNoParent, r.name);
        return DDS_RETCODE_ERROR;
    }
    const char *topic_ref = Kind::topicRef(r.element);
    r.xml_topic = DDS_XMLParticipant_get_xml_topic(r.xml_participant, topic_ref);
    // Read before the null check below because both failure messages need it.
    const char *participant_name = DDS_XMLObject_get_name(&r.xml_participant->base);
    if (r.xml_topic == nullptr) {
        logStep(Kind::kMethod, Kind::kNoTopic, participant_name, topic_ref, r.name);
        // A reference to a topic the configuration lacks gets its own code, so a caller can tell
        // it from the plain errors of this function.
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    // Asserting rather than creating lets several elements that refer to the same XML topic go
    // through here in turn.
    r.topic = DDS_FactoryXmlPlugin_assertTopic(r.plugin, Kind::participant(r.group), r.xml_participant, r.xml_topic,
                                               r.params);
    if (r.topic == nullptr) {
        logStep(Kind::kMethod, Kind::kNoTopicAsserted, DDS_XMLObject_get_name(&r.xml_topic->base), participant_name);
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// The QoS from the element, the group's default for the topic, or the
// named profile.
template <class Kind>
DDS_ReturnCode_t readQos(const EndpointRoad<Kind> &r, typename Kind::Qos *qos) {
    const DDS_DomainParticipantConfigParams_t *p = r.params;
    // When the configuration is not to supply the QoS, the profile named in the params decides
    // alone: a QoS inside the element is not looked at, and a failed profile lookup does not fall
    // back to the defaults.
    if (!DDS_FactoryXmlPlugin_isDomainEntityQosFromConfigurationRequired(p)) {
        const DDS_ReturnCode_t rc = Kind::profileQos(r.plugin->factory, qos, p->domain_entity_qos_library_name,
                                                     p->domain_entity_qos_profile_name);
        if (rc != DDS_RETCODE_OK)
            DDSLog_exception(SUBMODULE, Kind::kMethod, DDS_LOG_GET_FAILURE_s, Kind::kNoProfileQos);
        return rc;
    }
    // An element with its own QoS never consults the group's default, even when reading that QoS
    // fails.
    if (Kind::qosPresent(r.element)) {
        if (Kind::elementQos(r.element, qos)) return DDS_RETCODE_OK;
        logStep(Kind::kMethod, Kind::kNoElementQos, r.name);
        return DDS_RETCODE_ERROR;
    }
    // Uses the topic name from the XML topic, so assertTopic must have succeeded before this runs.
    const DDS_ReturnCode_t rc = Kind::defaultQos(r.group, qos, DDS_XMLTopic_get_topic_name(r.xml_topic));
    if (rc != DDS_RETCODE_OK) DDSLog_exception(SUBMODULE, Kind::kMethod, DDS_LOG_GET_FAILURE_s, Kind::kNoDefaultQos);
    return rc;
}

// Role name, service kind and memory property, the same for every entity
// of the element.
template <class Kind>
DDS_ReturnCode_t completeQos(const EndpointRoad<Kind> &r, typename Kind::Qos *qos) {
    DDS_EntityNameQosPolicy *names = Kind::names(qos);
    // A role name that came with the QoS wins. Otherwise the plain element name is used: an
    // element W with multiplicity 3 gives entities W, W#1 and W#2, which share the role name W.
    if (names->role_name == nullptr &&
        DDS_EntityNameHelper_setEntityRoleNameInEntityNameQosPolicyI(names, r.name) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, Kind::kMethod, ZUV_LOG_ANY_FAILURE_s, "Set entity role name");
        return DDS_RETCODE_ERROR;
    }
    // Zero leaves the service kind as the QoS has it; another value replaces it, whichever source
    // the QoS came from.
    if (r.plugin->serviceKind != 0) qos->service.kind = static_cast<DDS_ServiceQosPolicyKind>(r.plugin->serviceKind);
    // The size belongs to the XML participant, not to this element, so the endpoints configured
    // under one participant get the same figure.
    if (!qolv::factory_plugin::assertSizeProperty(&qos->property, Kind::kPoolProperty,
                                                  r.xml_participant->sample_buffer_min_size)) {
        DDSLog_exception(SUBMODULE, Kind::kMethod, ZUV_LOG_ASSERT_FAILURE_s, "Memory manager fast pool property");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// The filtered topic name of reader index: the element's, then "#index"
// after the first; false when it does not fit the buffer.
bool composeFilteredTopicName(const char *filtered, DDS_Long index, char (&buffer)[kFilteredTopicNameMax + 1]) {
    std::memset(buffer, 0, sizeof buffer);
    // For a filtered name F, index 0 gives F and index 2 gives F#2, the same pattern the composed
    // entity names follow.
    const int written = index == 0 ? std::snprintf(buffer, sizeof buffer, "%s", filtered)
                                   : std::snprintf(buffer, sizeof buffer, "%s#%d", filtered, static_cast<int>(index));
    // snprintf returns the length the full text would have had, so a cut-off name shows as a value
    // above 255. A name of 254 characters fits for index 0, but with "#1" it needs 256 and is
    // refused. Without this test, two long names could be cut to the same text.
    return written >= 0 && static_cast<size_t>(written) <= kFilteredTopicNameMax;
}

// Null and empty count as equal, so a text left out on one side matches an empty one on the other,
// and strcmp is not handed a null pointer.
bool sameFilterText(const char *a, const char *b) {
    return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}

// Whether an existing content-filtered topic filters as the element asks:
// the same filter class, expression and parameters.
bool filtersAlike(DDS_ContentFilteredTopic *existing, const DDS_XMLDataReader *element) {
    // Comparing the two texts first settles most differences before the parameter sequence has to
    // be fetched. The comparison is literal: expressions that differ in spacing count as different
    // filters.
    if (!sameFilterText(DDS_ContentFilteredTopic_get_filter_class_name(existing),
                        DDS_XMLDataReader_get_filter_name(element)) ||
        !sameFilterText(DDS_ContentFilteredTopic_get_filter_expression(existing),
                        DDS_XMLDataReader_get_filter_expression(element))) {
        return false;
    }
    // Owned by this function and filled by the call below. There is no return between here and its
    // finalize, so its contents are released whether or not the filters match.
    DDS_StringSeq have = DDS_SEQUENCE_INITIALIZER;
    const DDS_StringSeq *want = DDS_XMLDataReader_get_filter_parameters(element);
    bool alike = DDS_ContentFilteredTopic_get_expression_parameters(existing, &have) == DDS_RETCODE_OK;
    // An element without a parameter sequence counts as having none, and so matches a topic with
    // zero parameters.
    const DDS_Long count = want != nullptr ? DDS_StringSeq_get_length(want) : 0;
    // The lengths must agree before the loop, which indexes both sequences up to count.
    alike = alike && DDS_StringSeq_get_length(&have) == count;
    // Parameters are compared by position, so the same values in another order are not alike.
    for (DDS_Long i = 0; alike && i < count; ++i) {
        alike = sameFilterText(DDS_StringSeq_get(&have, i), DDS_StringSeq_get(want, i));
    }
    DDS_StringSeq_finalize(&have);
    return alike;
}

// The content-filtered topic reader index reads: the participant's of
// that name when it filters alike (two reader elements sharing a filter
// name on one topic), else a new one from the element's filter.  A filter
// of that name that filters otherwise is refused: the reader would get
// samples its own filter excludes.
DDS_TopicDescription *assertContentFilteredTopic(const EndpointRoad<ReaderKind> &r, DDS_Long index) {
    static const char *const METHOD = "DDS_FactoryXmlPlugin_assertContentFilteredTopic";
    char name[kFilteredTopicNameMax + 1];
    // The index is part of the name, so with multiplicity above 1 each reader of the element gets
    // a filtered topic of its own.
    if (!composeFilteredTopicName(DDS_XMLDataReader_get_filtered_topic_name(r.element), index, name)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "compose ContentFilteredTopic name");
        return nullptr;
    }
    DDS_DomainParticipant *participant = DDS_Subscriber_get_participant(r.group);
    const char *element_name = DDS_XMLObject_get_fully_qualified_name(&r.element->base);
    // The lookup goes by the composed name in the live participant, so it also finds filtered
    // topics that earlier elements or earlier calls left there.
    DDS_TopicDescription *existing = DDS_DomainParticipant_lookup_topicdescription(participant, name);
    // A description of that name that is not content-filtered narrows to null, so it is neither
    // compared nor reused and the code goes on to create.
    DDS_ContentFilteredTopic *filtered = existing != nullptr ? DDS_ContentFilteredTopic_narrow(existing) : nullptr;
    if (filtered != nullptr && !filtersAlike(filtered, r.element)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_ANY_s,
                                 "%s: ContentFilteredTopic \"%s\" already exists with the %s filter \"%s\"; XML "
                                 "DataReader \"%s\" asks for the %s filter \"%s\" under the same name: give its "
                                 "content_filter a name of its own",
                                 METHOD, name, DDS_ContentFilteredTopic_get_filter_class_name(filtered),
                                 DDS_ContentFilteredTopic_get_filter_expression(filtered), element_name,
                                 DDS_XMLDataReader_get_filter_name(r.element),
                                 DDS_XMLDataReader_get_filter_expression(r.element));
        return nullptr;
    }
    // Reached with an equal filter, so sharing the topic does not change which samples pass. The
    // warning tells that no second filtered topic was made from the element's settings.
    if (filtered != nullptr) {
        DDSLog_warnTemplate(SUBMODULE, METHOD, ZUV_LOG_ANY_s,
                            "%s: ContentFilteredTopic with name\"%s\" already exists.\n"
                            "Filter settings in XML DataReader \"%s\" will be ignored",
                            METHOD, name, element_name);
        return existing;
    }
    // The filtered topic is built over r.topic, which assertTopic put in the same participant. The
    // filter's class name comes last, after the expression and its parameters.
    DDS_TopicDescription *created = r.plugin->support.createContentFilteredTopic(
        participant, name, r.topic, DDS_XMLDataReader_get_filter_expression(r.element),
        DDS_XMLDataReader_get_filter_parameters(r.element), DDS_XMLDataReader_get_filter_name(r.element));
    if (created == nullptr)
        logStep(METHOD, "%s:!create ContentFilteredTopic \"%s\" from XML DataReader \"%s\"", name, element_name);
    return created;
}

// createEach picks between the two createOne overloads by the type of the road. The index is
// unnamed because a writer does not need it. The return value tells whether creation was
// attempted; the writer itself comes back through the last parameter and is null on failure.
DDS_Publisher *createOne(const EndpointRoad<WriterKind> &r, DDS_Long, const DDS_DataWriterQos *qos,
                         DDS_DataWriter **writer) {
    *writer = r.plugin->support.createDatawriter(r.group, r.topic, qos, nullptr, 0);
    return r.group;
}

// Null as the return value means the reader's filtered topic could not be had and no reader
// creation was tried. That failure is already logged, and createEach then leaves out its own
// creation message.
DDS_Subscriber *createOne(const EndpointRoad<ReaderKind> &r, DDS_Long index, const DDS_DataReaderQos *qos,
                          DDS_DataReader **reader) {
    *reader = nullptr;
    // Without a filter the reader reads the plain topic through its description.
    DDS_TopicDescription *description = DDS_Topic_as_topicdescription(r.topic);
    if (DDS_XMLDataReader_has_filter(r.element)) {
        description = assertContentFilteredTopic(r, index);
        if (description == nullptr) {
            logStep(ReaderKind::kMethod,
                    "%s:!assert ContentFilteredTopic for XML DataReader \"%s\" in XML Participant \"%s\"", r.name,
                    DDS_XMLObject_get_name(&r.xml_participant->base));
            return nullptr;
        }
    }
    *reader = r.plugin->support.createDatareader(r.group, description, qos, nullptr, 0);
    return r.group;
}

// Entity by entity, each named by its composed name unless the QoS names
// them all.
template <class Kind>
DDS_ReturnCode_t createEach(const EndpointRoad<Kind> &r, const ComposedNames &names, typename Kind::Qos *qos) {
    const DDS_Long count = Kind::multiplicity(r.element);
    // Sized before the first creation, so a sequence that cannot grow fails while no entity exists
    // yet.
    if (r.output != nullptr && !Kind::ensureOutput(r.output, count > 0 ? count : 0)) {
        DDSLog_exception(SUBMODULE, Kind::kMethod, ZUV_LOG_ANY_FAILURE_s, Kind::kEnsureOutput);
        return DDS_RETCODE_ERROR;
    }
    // Read once, before the loop, because the loop writes the same field. Tested inside it, the
    // name set for entity 0 would look like one given by the QoS, and entities 1 and up would all
    // keep it.
    const bool named = Kind::names(qos)->name != nullptr;
    for (DDS_Long i = 0; i < count; ++i) {
        // The one QoS object is renamed just before each creation, so creation i sees names.at(i),
        // for example W#1 for i = 1.
        if (!named &&
            DDS_EntityNameHelper_setEntityNameInEntityNameQosPolicyI(Kind::names(qos), names.at(i)) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, Kind::kMethod, ZUV_LOG_ANY_FAILURE_s, "Set entity name");
            return DDS_RETCODE_ERROR;
        }
        typename Kind::Endpoint *endpoint = nullptr;
        // Kept apart from endpoint because the two failures differ: a null endpoint after an
        // attempt still needs a log message, one without an attempt does not.
        const bool attempted = createOne(r, i, qos, &endpoint) != nullptr;
        if (endpoint == nullptr) {
            if (attempted) DDSLog_exception(SUBMODULE, Kind::kMethod, ZUV_LOG_CREATION_FAILURE_s, Kind::kEntity);
            // The caller's sequence holds only what was made.
            if (r.output != nullptr) Kind::keep(r.output, i);
            return DDS_RETCODE_ERROR;
        }
        // Stored at once, so that when a later creation fails the slots below i are filled and the
        // shortened sequence has no gaps.
        if (r.output != nullptr) Kind::store(r.output, i, endpoint);
    }
    return DDS_RETCODE_OK;
}

// Checks the count, composes the names, asserts the topic, then prepares the QoS and creates. The
// cheap refusals come first, so a bad multiplicity does not leave a topic behind. A multiplicity
// of 0 passes: the topic is asserted and the QoS read, but no endpoint is made and the result is
// OK.
template <class Kind>
DDS_ReturnCode_t createEndpoints(EndpointRoad<Kind> &r) {
    r.name = DDS_XMLObject_get_name(&r.element->base);
    if (!qolv::factory_plugin::multiplicityAllowed(Kind::kMethod, Kind::kElementKind,
                                                   DDS_XMLObject_get_fully_qualified_name(&r.element->base),
                                                   Kind::multiplicity(r.element))) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Has to outlive createEach, which takes each name from it by index.
    ComposedNames names;
    DDS_ReturnCode_t rc = names.compose(r.name, Kind::multiplicity(r.element), Kind::kNameTexts, Kind::kMethod);
    if (rc != DDS_RETCODE_OK) return rc;
    rc = assertTopic(r);
    if (rc != DDS_RETCODE_OK) return rc;
    typename Kind::Qos qos;
    // Initialized before the QoS is read into it, and finalized below on success and failure
    // alike, so no return may be put between the two.
    Kind::initializeQos(&qos);
    rc = readQos(r, &qos);
    // Each step runs only if the one before it succeeded, and rc keeps the first failure for the
    // caller.
    if (rc == DDS_RETCODE_OK) rc = completeQos(r, &qos);
    if (rc == DDS_RETCODE_OK) rc = createEach(r, names, &qos);
    Kind::finalizeQos(&qos);
    // Adds which element failed to the more specific message of the failing step. The short name
    // goes into entity names; the fully qualified one is used here to tell apart elements that
    // share a short name.
    if (rc != DDS_RETCODE_OK)
        logStep(Kind::kMethod, Kind::kFailed, DDS_XMLObject_get_fully_qualified_name(&r.element->base));
    return rc;
}

}  // namespace

extern "C" {

// writers may be null when the caller does not need the list. On a failed creation a given
// sequence is cut to the writers made so far, which stay in the publisher.
DDS_ReturnCode_t DDS_FactoryXmlPlugin_createDataWriters(DDS_FactoryXmlPlugin *self, DDS_DataWriterSeq *writers,
                                                        DDS_Publisher *publisher, DDS_XMLDataWriter *xml_writer,
                                                        const DDS_DomainParticipantConfigParams_t *params) {
    EndpointRoad<WriterKind> road{self, writers, publisher, xml_writer, params, nullptr};
    return createEndpoints(road);
}

// Follows the same path as the writers; the reader kind adds the content-filtered topic, which
// createOne settles separately for each reader.
DDS_ReturnCode_t DDS_FactoryXmlPlugin_createDataReaders(DDS_FactoryXmlPlugin *self, DDS_DataReaderSeq *readers,
                                                        DDS_Subscriber *subscriber, DDS_XMLDataReader *xml_reader,
                                                        const DDS_DomainParticipantConfigParams_t *params) {
    EndpointRoad<ReaderKind> road{self, readers, subscriber, xml_reader, params, nullptr};
    return createEndpoints(road);
}

}  // extern "C"
