// Lookups and iteration of a participant configuration: its topics and
// register types along its base chain and then in its domain; its
// publishers, subscribers, writers and readers along the base chain; and
// every kind in inheritance order.
#include <cstring>

#include "xml/xml_application.h"
#include "xml/xml_application_private.h"

// Searches a participant configuration without changing it or keeping any iteration state. Each
// lookup builds the base chain anew and works on that list; topics and register types fall back to
// the referenced domain when the chain has no match. Iteration starts with a first function and
// continues by passing the last result to the matching next function, with the same participant,
// until null comes back. The typed functions are thin casts over a few shared helpers, which
// differ in whether they log a null argument.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

using namespace qolv::xml::app;

namespace {

// What a lookup by name narrows to and how it says nothing was found.
struct NamedKind {
    // Tag that the found object must carry for the caller's cast to its record type to be valid.
    const char *tag;
    // Word for the kind used in messages, such as "DataWriter" for the tag data_writer.
    const char *kind;
    // Method name given to narrow, so a wrong kind is reported under the public narrow function
    // and not under the lookup.
    const char *narrow_method;
};

constexpr NamedKind kPublisherKind = {"publisher", "Publisher", "DDS_XMLPublisher_narrow"};
constexpr NamedKind kSubscriberKind = {"subscriber", "Subscriber", "DDS_XMLSubscriber_narrow"};
constexpr NamedKind kWriterKind = {"data_writer", "DataWriter", "DDS_XMLDataWriter_narrow"};
constexpr NamedKind kReaderKind = {"data_reader", "DataReader", "DDS_XMLDataReader_narrow"};

// Matches by name first and checks the kind afterwards. If the name belongs to an object of
// another tag, the search does not go on to look for a later one of the right kind; narrow decides
// the result. A null name returns null without a message, while a name that is not found is warned
// about.
DDS_XMLObject *findInParticipants(DDS_XMLParticipant *self, const char *name, const NamedKind &k, const char *method) {
    if (badSelf(self, method) || name == nullptr) return nullptr;
    const std::vector<DDS_XMLObject *> chain = baseChain(&self->base);
    DDS_XMLObject *found = findByName(chain, name);
    if (found != nullptr) return narrow(found, k.tag, k.kind, k.narrow_method);
    warn(method, "XML %s \"%s\" not found in XML Participant \"%s\"", k.kind, name, nameOf(chain.back()));
    return nullptr;
}

// Separates a misuse from the end of an iteration: a null current is logged under the parameter
// name in param, whereas running out of elements just returns null.
DDS_XMLObject *nextChecked(DDS_XMLParticipant *self, DDS_XMLObject *current, const char *tag, const char *param,
                           const char *method) {
    if (badSelf(self, method)) return nullptr;
    if (current == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, param);
        return nullptr;
    }
    return DDS_XMLParticipant_getNextXmlElement(self, current, tag);
}

DDS_XMLObject *firstChecked(DDS_XMLParticipant *self, const char *tag, const char *method) {
    return badSelf(self, method) ? nullptr : DDS_XMLParticipant_getFirstXmlElement(self, tag);
}

// Keeps null as null, because forming the address of a member through a null pointer is undefined.
// That lets nextChecked see the null and report it.
template <class R>
DDS_XMLObject *baseOf(R *r) {
    return r != nullptr ? &r->base : nullptr;
}

}  // namespace

extern "C" {

DDS_XMLTopic *DDS_XMLParticipant_get_xml_topic(DDS_XMLParticipant *self, const char *xml_topic_name) {
    static const char *const METHOD = "DDS_XMLParticipant_get_xml_topic";
    if (self == nullptr || xml_topic_name == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "xml_topic_name");
        return nullptr;
    }
    const std::vector<DDS_XMLObject *> chain = baseChain(&self->base);
    // The participants come first, so a topic declared in the chain hides one of the same name in
    // the domain. A match that is not a topic is left to DDS_XMLTopic_narrow and the domain is not
    // tried.
    if (DDS_XMLObject *found = findByName(chain, xml_topic_name)) return DDS_XMLTopic_narrow(found);
    DDS_XMLDomain *domain = self->domain_ref != nullptr ? DDS_XMLParticipant_get_xml_domain(self) : nullptr;
    // Once a domain is found its answer is final, including null. The warning below is therefore
    // reached just when there is no reference or it leads to no domain.
    if (domain != nullptr) return DDS_XMLDomain_getXmlTopic(domain, xml_topic_name);
    warn(METHOD, "XML Topic \"%s\" not found in XML Participant \"%s\"", xml_topic_name, nameOf(chain.back()));
    return nullptr;
}

DDS_XMLRegisterType *DDS_XMLParticipant_get_xml_register_type(DDS_XMLParticipant *self,
                                                              const char *xml_registeredtype_name) {
    static const char *const METHOD = "DDS_XMLParticipant_get_xml_register_type";
    if (self == nullptr || xml_registeredtype_name == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "xml_registeredtype_name");
        return nullptr;
    }
    const std::vector<DDS_XMLObject *> chain = baseChain(&self->base);
    if (DDS_XMLObject *found = findByName(chain, xml_registeredtype_name)) return DDS_XMLRegisterType_narrow(found);
    DDS_XMLDomain *domain = self->domain_ref != nullptr ? DDS_XMLParticipant_get_xml_domain(self) : nullptr;
    // Same order as for topics, but a participant without a usable domain gives null here with no
    // warning of its own.
    return domain != nullptr ? DDS_XMLDomain_getXmlRegisterType(domain, xml_registeredtype_name) : nullptr;
}

DDS_XMLPublisher *DDS_XMLParticipant_getXmlPublisher(DDS_XMLParticipant *self, const char *name) {
    // The cast relies on findInParticipants having checked the tag of kPublisherKind; a constant
    // of another kind would yield a pointer to the wrong record type. The three lookups that
    // follow depend on the same pairing.
    return reinterpret_cast<DDS_XMLPublisher *>(
        findInParticipants(self, name, kPublisherKind, "DDS_XMLParticipant_getXmlPublisher"));
}

DDS_XMLSubscriber *DDS_XMLParticipant_getXmlSubscriber(DDS_XMLParticipant *self, const char *name) {
    return reinterpret_cast<DDS_XMLSubscriber *>(
        findInParticipants(self, name, kSubscriberKind, "DDS_XMLParticipant_getXmlSubscriber"));
}

DDS_XMLDataWriter *DDS_XMLParticipant_getXmlDataWriter(DDS_XMLParticipant *self, const char *name) {
    return reinterpret_cast<DDS_XMLDataWriter *>(
        findInParticipants(self, name, kWriterKind, "DDS_XMLParticipant_getXmlDataWriter"));
}

DDS_XMLDataReader *DDS_XMLParticipant_getXmlDataReader(DDS_XMLParticipant *self, const char *name) {
    return reinterpret_cast<DDS_XMLDataReader *>(
        findInParticipants(self, name, kReaderKind, "DDS_XMLParticipant_getXmlDataReader"));
}

// Unlogged base of the iteration: null arguments simply give null. The tag is the sole filter, so
// callers that cast the result must pass the tag of the type they cast to.
DDS_XMLObject *DDS_XMLParticipant_getFirstXmlElement(DDS_XMLParticipant *self, const char *tag) {
    if (self == nullptr || tag == nullptr) return nullptr;
    return firstWithTag(baseChain(&self->base), tag);
}

DDS_XMLObject *DDS_XMLParticipant_getNextXmlElement(DDS_XMLParticipant *self, DDS_XMLObject *current, const char *tag) {
    if (self == nullptr || current == nullptr || tag == nullptr) return nullptr;
    // The chain is rebuilt from self and current marks the position in it, so current should be an
    // element obtained from this same participant and tag.
    return nextWithTag(baseChain(&self->base), current, tag);
}

DDS_XMLPublisher *DDS_XMLParticipant_get_first_xml_publisher(DDS_XMLParticipant *self) {
    return reinterpret_cast<DDS_XMLPublisher *>(
        firstChecked(self, "publisher", "DDS_XMLParticipant_get_first_xml_publisher"));
}

DDS_XMLPublisher *DDS_XMLParticipant_get_next_xml_publisher(DDS_XMLParticipant *self, DDS_XMLPublisher *xml_publisher) {
    // baseOf turns the typed pointer back into the object that serves as the position, and
    // "xml_publisher" is the name logged if it is null.
    return reinterpret_cast<DDS_XMLPublisher *>(nextChecked(self, baseOf(xml_publisher), "publisher", "xml_publisher",
                                                            "DDS_XMLParticipant_get_next_xml_publisher"));
}

DDS_XMLSubscriber *DDS_XMLParticipant_get_first_xml_subscriber(DDS_XMLParticipant *self) {
    return reinterpret_cast<DDS_XMLSubscriber *>(
        firstChecked(self, "subscriber", "DDS_XMLParticipant_get_first_xml_subscriber"));
}

DDS_XMLSubscriber *DDS_XMLParticipant_get_next_xml_subscriber(DDS_XMLParticipant *self,
                                                              DDS_XMLSubscriber *xml_subscriber) {
    return reinterpret_cast<DDS_XMLSubscriber *>(nextChecked(
        self, baseOf(xml_subscriber), "subscriber", "xml_subscriber", "DDS_XMLParticipant_get_next_xml_subscriber"));
}

DDS_XMLDataWriter *DDS_XMLParticipant_get_first_xml_datawriter(DDS_XMLParticipant *self) {
    return reinterpret_cast<DDS_XMLDataWriter *>(
        firstChecked(self, "data_writer", "DDS_XMLParticipant_get_first_xml_datawriter"));
}

DDS_XMLDataWriter *DDS_XMLParticipant_get_next_xml_datawriter(DDS_XMLParticipant *self,
                                                              DDS_XMLDataWriter *xml_datawriter) {
    return reinterpret_cast<DDS_XMLDataWriter *>(nextChecked(
        self, baseOf(xml_datawriter), "data_writer", "xml_datawriter", "DDS_XMLParticipant_get_next_xml_datawriter"));
}

DDS_XMLDataReader *DDS_XMLParticipant_get_first_xml_datareader(DDS_XMLParticipant *self) {
    return reinterpret_cast<DDS_XMLDataReader *>(
        firstChecked(self, "data_reader", "DDS_XMLParticipant_get_first_xml_datareader"));
}

DDS_XMLDataReader *DDS_XMLParticipant_get_next_xml_datareader(DDS_XMLParticipant *self,
                                                              DDS_XMLDataReader *xml_datareader) {
    return reinterpret_cast<DDS_XMLDataReader *>(nextChecked(
        self, baseOf(xml_datareader), "data_reader", "xml_datareader", "DDS_XMLParticipant_get_next_xml_datareader"));
}

DDS_XMLTopic *DDS_XMLParticipant_getFirstXmlTopic(DDS_XMLParticipant *self) {
    return reinterpret_cast<DDS_XMLTopic *>(firstChecked(self, "topic", "DDS_XMLParticipant_getFirstXmlTopic"));
}

DDS_XMLTopic *DDS_XMLParticipant_getNextXmlTopic(DDS_XMLParticipant *self, DDS_XMLTopic *xml_topic) {
    // Goes straight to the unlogged function, so a null topic or participant ends the loop
    // quietly, unlike the publisher, subscriber, writer and reader versions.
    return reinterpret_cast<DDS_XMLTopic *>(DDS_XMLParticipant_getNextXmlElement(self, baseOf(xml_topic), "topic"));
}

DDS_XMLRegisterType *DDS_XMLParticipant_getFirstXmlRegisterType(DDS_XMLParticipant *self) {
    // Neither register type function logs a null participant, in contrast to
    // DDS_XMLParticipant_getFirstXmlTopic, which does.
    return reinterpret_cast<DDS_XMLRegisterType *>(DDS_XMLParticipant_getFirstXmlElement(self, "register_type"));
}

DDS_XMLRegisterType *DDS_XMLParticipant_getNextXmlRegisterType(DDS_XMLParticipant *self,
                                                               DDS_XMLRegisterType *xml_registeredtype) {
    return reinterpret_cast<DDS_XMLRegisterType *>(
        DDS_XMLParticipant_getNextXmlElement(self, baseOf(xml_registeredtype), "register_type"));
}

}  // extern "C"
