// Participant libraries and participant configurations: the domain a
// participant joins (its domain_id, else that of the domain it refers
// to), what it takes from its base, its two memory settings and its QoS.
#include <cstring>

#include "xml/xml_application.h"
#include "xml/xml_application_private.h"
#include "xml/xml_dds.h"
#include "xml/xml_helper.h"
#include "xml/xml_qos.h"

// Builds the objects for participant libraries and domain_participant elements while a document is
// parsed, and answers queries about them afterwards. The new functions allocate a record and
// initialize it from the attributes; a participant copies its base's domain reference and id at
// that moment, so the base must already be resolvable. End tags then fill the two sample buffer
// settings and, at the closing domain_participant tag, check for a repeated QoS element. Queries
// look up the domain and the QoS element on each call instead of caching them. Failed construction
// returns null, while a rejected setting or repeated element sets context->error.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

using namespace qolv::xml::app;

namespace {

// The cast is valid because the DDS_XMLObject base sits at the start of the record. It checks no
// tag, so callers must know that the object is a domain_participant; null stays null.
DDS_XMLParticipant *participantOf(DDS_XMLObject *o) { return reinterpret_cast<DDS_XMLParticipant *>(o); }

// One of the two accepted spellings of the QoS tag. The other, participant_qos, is written out
// where children are searched, and both places must keep accepting the same pair.
const char *const kParticipantQosTag = DDS_XML_QOS_KIND_NAMES[DDS_XML_PARTICIPANT_QOS_KIND];

// The functions and names that copyElementQos needs to handle a participant QoS. The lambda drops
// its second argument because the root's default participant QoS is fetched from the root alone.
const QosRoad<DDS_DomainParticipantQos> kParticipantQosRoad = {
    "DDS_XMLParticipant_get_participant_qos",
    "Participant QoS",
    DDS_XMLParticipantQos_get_dds_qos,
    [](DDS_XMLDds *root, const char *) { return DDS_XMLDds_getDefaultParticipantQos(root); },
    DDS_DomainParticipantQos_copy,
    DDS_DomainParticipantQos_finalize,
    DDS_DomainParticipantQos_initialize,
    DDS_DomainParticipantQos_get_defaultI,
};

// Takes the base's domain settings; false when the base is no
// participant or the element overrides its domain reference.
bool inheritFromBase(DDS_XMLParticipant *self, const char *domain_ref, const char **ref_to_copy, const char *method) {
    DDS_XMLObject *base = ZUVXMLObject_getBase(&self->base);
    // An element that resolves to itself as its base is refused too, since it would only copy its
    // own cleared fields. The tag check has to come before participantOf, which casts blindly.
    if (base == nullptr || base == &self->base || !hasTag(base, "domain_participant")) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_GET_FAILURE_s, "Base participant");
        return false;
    }
    const DDS_XMLParticipant *b = participantOf(base);
    // The flag travels with the id. A base that has just a domain_ref passes on a false
    // domain_id_set, so the derived participant also takes its id from the referenced domain.
    self->domain_id = b->domain_id;
    self->domain_id_set = b->domain_id_set;
    *ref_to_copy = b->domain_ref;
    // The reference handed back is still the base's own string; initializeDomain duplicates it so
    // that each participant frees its own. An element with a base must leave out domain_ref, even
    // if it would repeat the same value.
    if (domain_ref == nullptr) return true;
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_ANY_s, "%s", "domain_ref is not overridable");
    return false;
}

// Settles the reference first and the id second, so that an own domain_id attribute replaces the
// inherited one. With a base whose id is 5, domain_id="7" gives 7 and a missing attribute keeps 5.
// When this returns false, domain_ref may already be allocated, and the caller has to free it.
bool initializeDomain(DDS_XMLParticipant *self, const char *base_name, const char *domain_ref, const char *domain_id,
                      ZUVXMLContext *context, const char *method) {
    const char *ref = domain_ref;
    if (base_name != nullptr && !inheritFromBase(self, domain_ref, &ref, method)) return false;
    if (!copyText(&self->domain_ref, ref)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "Domain name string duplication");
        return false;
    }
    if (domain_id == nullptr) return true;
    if (!parseLong(&self->domain_id, domain_id, context, method)) return false;
    // Marks the id as given, which lets DDS_XMLParticipant_get_domain_id tell an explicit 0 from
    // an id that was left out.
    self->domain_id_set = DDS_BOOLEAN_TRUE;
    return true;
}

void endMinSize(DDS_XMLParticipant *self, const char *text, ZUVXMLContext *context, const char *method) {
    if (!parseLong(&self->sample_buffer_min_size, text, context, method)) return;
    // -1 is the value set by initialize and stays legal in the document: "-1" and "0" pass, "-2"
    // is logged and flagged. As the function returns nothing, context->error carries the failure
    // to the parser.
    if (self->sample_buffer_min_size >= -1) return;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_XML_EXPRESSION_PARSE_FAILURE_ds,
                     ZUVXMLContext_getCurrentLineNumber(context), "sample_buffer_min_size cannot be a negative number");
    if (context != nullptr) context->error = 1;
}

// The tag of a second participant QoS element, or null.
const char *duplicateQosTag(const DDS_XMLObject *self) {
    // Both spellings count as the same element. Two full tags report the full tag; one of each, or
    // two short ones, report participant_qos; a single element of either spelling gives null.
    DDS_XMLObject *full = DDS_XMLObject_get_first_child_with_tag(self, kParticipantQosTag);
    if (full != nullptr && DDS_XMLObject_get_next_sibling_with_tag(full, kParticipantQosTag) != nullptr) {
        return kParticipantQosTag;
    }
    DDS_XMLObject *shortTag = DDS_XMLObject_get_first_child_with_tag(self, "participant_qos");
    if (shortTag == nullptr) return nullptr;
    if (full != nullptr || DDS_XMLObject_get_next_sibling_with_tag(shortTag, "participant_qos") != nullptr) {
        return "participant_qos";
    }
    return nullptr;
}

// Runs at the closing tag because the children have been attached by then; a check at the start
// tag would find none to compare.
void endParticipant(DDS_XMLObject *self, ZUVXMLContext *context, const char *method) {
    const char *tag = duplicateQosTag(self);
    if (tag == nullptr) return;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_XML_PARSER_DUPLICATE_TAG_PARSE_FAILURE_ds,
                     ZUVXMLContext_getCurrentLineNumber(context), tag);
    if (context != nullptr) context->error = 1;
}

}  // namespace

extern "C" {

// ---- participant libraries --------------------------------------------------------------

DDS_Boolean DDS_XMLParticipantLibrary_initialize(DDS_XMLParticipantLibrary *self,
                                                 DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                 const char *name) {
    static const char *const METHOD = "DDS_XMLParticipantLibrary_initialize";
    if (badSelf(self, METHOD)) return DDS_BOOLEAN_FALSE;
    // A second call on a live record succeeds and changes nothing, so a new name or parent is
    // ignored. The test reads the record before it is cleared, so a caller must not pass memory
    // with arbitrary content.
    if (ZUVXMLObject_isInitialized(&self->base)) return DDS_BOOLEAN_TRUE;
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    if (!DDS_XMLObject_initialize(&self->base, extension_class, parent, name, nullptr)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML ParticipantLibrary object");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_XMLParticipantLibrary_finalize(DDS_XMLParticipantLibrary *self) {
    if (self != nullptr && ZUVXMLObject_isInitialized(&self->base)) ZUVXMLObject_finalize(&self->base);
}

DDS_XMLObject *DDS_XMLParticipantLibrary_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                             const char **attr, ZUVXMLContext *) {
    // newRecord runs the lambda on the new record, and a false result from it means that no object
    // is created. The result is handed out as its base object and must be released with
    // DDS_XMLParticipantLibrary_delete.
    auto *self = newRecord<DDS_XMLParticipantLibrary>(
        "struct DDS_XMLParticipantLibrary", "XML ParticipantLibrary object", "DDS_XMLParticipantLibrary_new",
        [&](DDS_XMLParticipantLibrary *r) {
            return DDS_XMLParticipantLibrary_initialize(r, extension_class, parent, attribute(attr, "name")) != 0;
        });
    return self != nullptr ? &self->base : nullptr;
}

void DDS_XMLParticipantLibrary_delete(DDS_XMLObject *self) {
    if (self == nullptr) return;
    DDS_XMLParticipantLibrary_finalize(reinterpret_cast<DDS_XMLParticipantLibrary *>(self));
    ZUVOsapiHeap_freeStructure(reinterpret_cast<DDS_XMLParticipantLibrary *>(self));
}

void DDS_XMLParticipantLibrary_on_start_tag(DDS_XMLObject *, const char *, const char **, ZUVXMLContext *) {}

void DDS_XMLParticipantLibrary_on_end_tag(DDS_XMLObject *, const char *, const char *, ZUVXMLContext *) {}

DDS_XMLParticipant *DDS_XMLParticipantLibrary_getXmlParticipant(DDS_XMLParticipantLibrary *self, const char *name) {
    static const char *const METHOD = "DDS_XMLParticipantLibrary_getXmlParticipant";
    if (badSelf(self, METHOD)) return nullptr;
    // A null name skips the lookup and ends in the same "not found" warning, printed with an empty
    // name. A child that exists but has another tag goes to DDS_XMLParticipant_narrow instead of
    // that warning.
    DDS_XMLObject *child = name != nullptr ? DDS_XMLHelper_get_child_by_name(&self->base, name) : nullptr;
    if (child != nullptr) return DDS_XMLParticipant_narrow(child);
    DDSLog_warnTemplate(SUBMODULE, METHOD, ZUV_LOG_ANY_s,
                        "XML Participant \"%s\" not found in XML ParticipantLibrary \"%s\"",
                        name != nullptr ? name : "", nameOf(&self->base));
    return nullptr;
}

// ---- domain_participant --------------------------------------------------------------------

DDS_Boolean DDS_XMLParticipant_initialize(DDS_XMLParticipant *self, DDS_XMLExtensionClass *extension_class,
                                          DDS_XMLObject *parent, const char *name, const char *base_name,
                                          const char *domain_ref, const char *domain_id, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLParticipant_initialize";
    if (badSelf(self, METHOD)) return DDS_BOOLEAN_FALSE;
    if (ZUVXMLObject_isInitialized(&self->base)) return DDS_BOOLEAN_TRUE;
    // Clearing gives the later steps their starting point: no domain_ref, domain_id 0 and
    // domain_id_set false.
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    // Must precede initializeDomain, which asks this object for the base named by base_name.
    if (!DDS_XMLObject_initialize(&self->base, extension_class, parent, name, base_name)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML Participant object");
        return DDS_BOOLEAN_FALSE;
    }
    // Undoes the work done so far, as a failed record is not finalized by a later call here. If
    // the base was refused, domain_ref is still null when freeText gets it.
    if (!initializeDomain(self, base_name, domain_ref, domain_id, context, METHOD)) {
        freeText(&self->domain_ref);
        ZUVXMLObject_finalize(&self->base);
        return DDS_BOOLEAN_FALSE;
    }
    // Set after the domain step and not taken from the base: a derived participant starts with
    // these defaults even if its base configured both settings.
    self->sample_buffer_min_size = -1;
    self->sample_buffer_trim_to_size = DDS_BOOLEAN_FALSE;
    return DDS_BOOLEAN_TRUE;
}

void DDS_XMLParticipant_finalize(DDS_XMLParticipant *self) {
    if (self == nullptr || !ZUVXMLObject_isInitialized(&self->base)) return;
    freeText(&self->domain_ref);
    ZUVXMLObject_finalize(&self->base);
}

DDS_XMLObject *DDS_XMLParticipant_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **attr,
                                      ZUVXMLContext *context) {
    auto *self = newRecord<DDS_XMLParticipant>(
        "struct DDS_XMLParticipant", "XML Participant object", "DDS_XMLParticipant_new", [&](DDS_XMLParticipant *r) {
            return DDS_XMLParticipant_initialize(r, extension_class, parent, attribute(attr, "name"),
                                                 attribute(attr, "base_name"), attribute(attr, "domain_ref"),
                                                 attribute(attr, "domain_id"), context) != 0;
        });
    return self != nullptr ? &self->base : nullptr;
}

void DDS_XMLParticipant_delete(DDS_XMLObject *self) {
    if (self == nullptr) return;
    DDS_XMLParticipant_finalize(participantOf(self));
    // The record is freed last, because finalize still reads it to release domain_ref and the base
    // object.
    ZUVOsapiHeap_freeStructure(participantOf(self));
}

void DDS_XMLParticipant_on_start_tag(DDS_XMLObject *, const char *, const char **, ZUVXMLContext *) {}

// Called with the participant as object both for its simple child elements and for its own closing
// tag, so tag_name decides what has ended. Other tags are ignored without a message.
void DDS_XMLParticipant_on_end_tag(DDS_XMLObject *object, const char *tag_name, const char *element_text,
                                   ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLParticipant_on_end_tag";
    if (object == nullptr || tag_name == nullptr) return;
    DDS_XMLParticipant *self = participantOf(object);
    if (std::strcmp(tag_name, "sample_buffer_min_size") == 0) {
        endMinSize(self, element_text, context, METHOD);
    } else if (std::strcmp(tag_name, "sample_buffer_trim_to_size") == 0) {
        DDS_XMLHelper_parse_boolean(&self->sample_buffer_trim_to_size, element_text, context, METHOD);
    } else if (std::strcmp(tag_name, "domain_participant") == 0) {
        endParticipant(object, context, METHOD);
    }
}

DDS_Boolean DDS_XMLParticipant_isXmlParticipantObject(const DDS_XMLObject *self) {
    return hasTag(self, "domain_participant") ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_XMLParticipant *DDS_XMLParticipant_narrow(DDS_XMLObject *self) {
    return participantOf(narrow(self, "domain_participant", "Participant", "DDS_XMLParticipant_narrow"));
}

DDS_XMLParticipant *DDS_XMLParticipant_getBase(DDS_XMLParticipant *self) {
    if (badSelf(self, "DDS_XMLParticipant_getBase")) return nullptr;
    DDS_XMLObject *base = ZUVXMLObject_getBase(&self->base);
    return base != nullptr ? DDS_XMLParticipant_narrow(base) : nullptr;
}

// The string belongs to the participant and is valid until it is finalized. A derived participant
// returns its own copy of the base's reference.
const char *DDS_XMLParticipant_get_xml_domain_name(const DDS_XMLParticipant *self) {
    if (badSelf(self, "DDS_XMLParticipant_get_xml_domain_name")) return nullptr;
    return self->domain_ref;
}

// Tries the reference of each participant in the base chain, looking it up from the participant
// that holds it, because the starting object can affect what a name resolves to. The first hit
// ends the search, even if DDS_XMLDomain_narrow then rejects it. An object without a root stops
// the search with an error.
DDS_XMLDomain *DDS_XMLParticipant_get_xml_domain(DDS_XMLParticipant *self) {
    static const char *const METHOD = "DDS_XMLParticipant_get_xml_domain";
    if (badSelf(self, METHOD)) return nullptr;
    const std::vector<DDS_XMLObject *> chain = baseChain(&self->base);
    for (DDS_XMLObject *o : chain) {
        const char *ref = participantOf(o)->domain_ref;
        if (ref == nullptr) continue;
        if (ZUVXMLObject_getRoot(o) == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_GET_FAILURE_s, "Root object");
            return nullptr;
        }
        DDS_XMLObject *found = DDS_XMLObject_lookup(o, ref);
        if (found != nullptr) return DDS_XMLDomain_narrow(found);
    }
    // Needs a chain with at least one entry, since back() on an empty vector is undefined. Without
    // a reference on this last entry the result is null with no warning, as nothing was asked for.
    const DDS_XMLParticipant *last = participantOf(chain.back());
    if (last->domain_ref != nullptr) {
        warn(METHOD, "XML Domain \"%s\" not found referred by XML Participant \"%s\"", last->domain_ref,
             nameOf(&last->base));
    }
    return nullptr;
}

// An id that was given or inherited wins over the domain's: domain_id="7" with a reference to a
// domain of id 3 yields 7, and without the attribute 3. If there is no usable domain either, the
// field itself is returned, which initialize cleared to 0. A null self also gives 0, so the result
// alone does not show an error.
DDS_Long DDS_XMLParticipant_get_domain_id(DDS_XMLParticipant *self) {
    if (badSelf(self, "DDS_XMLParticipant_get_domain_id")) return 0;
    if (self->domain_id_set) return self->domain_id;
    DDS_XMLDomain *domain = self->domain_ref != nullptr ? DDS_XMLParticipant_get_xml_domain(self) : nullptr;
    return domain != nullptr ? DDS_XMLDomain_get_domain_id(domain) : self->domain_id;
}

DDS_XMLObject *DDS_XMLParticipant_getXmlParticipantQos(const DDS_XMLParticipant *self) {
    if (badSelf(self, "DDS_XMLParticipant_getXmlParticipantQos")) return nullptr;
    // Accepts either spelling; endParticipant flags a document that holds more than one such
    // element.
    return firstChildTagged(&self->base, kParticipantQosTag, "participant_qos");
}

DDS_Boolean DDS_XMLParticipant_isQosPresent(const DDS_XMLParticipant *self) {
    return DDS_XMLParticipant_getXmlParticipantQos(self) != nullptr ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_XMLParticipant_get_participant_qos(DDS_XMLParticipant *self,
                                                   DDS_DomainParticipantQos *participant_qos) {
    if (self == nullptr || participant_qos == nullptr) {
        DDSLog_exception(SUBMODULE, kParticipantQosRoad.method, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "participant_qos");
        return DDS_BOOLEAN_FALSE;
    }
    // The QoS element may be null here when the participant has none, and it is passed on instead
    // of being treated as an error.
    return copyElementQos(kParticipantQosRoad, &self->base, DDS_XMLParticipant_getXmlParticipantQos(self), nullptr,
                          participant_qos);
}

}  // extern "C"
