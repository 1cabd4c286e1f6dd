// Domain libraries and domains: a domain fixes a domain id and declares
// the types to register and the topics to create in the participants that
// use it; it may inherit all three from a base domain.
#include <cstring>

#include "xml/xml_application.h"
#include "xml/xml_application_private.h"

// Sets up the records for domain libraries and domains and answers lookups on them. The creation
// functions take the attributes from the start tag and pass them to the initialize functions,
// which build the embedded object first; a domain then takes its base's id and lets its own
// attribute replace it. Lookups by name and walks by tag run over the list that baseChain makes
// from the domain, so they are not limited to the domain's own children. Outside callers see the
// records as DDS_XMLObject pointers, and narrowing checks the tag before such a pointer is used as
// a domain.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

using namespace qolv::xml::app;

namespace {

// A bare cast without a tag test, so the caller must already know the object is a domain. Null
// stays null, which lets a failed narrow pass straight through.
DDS_XMLDomain *domainOf(DDS_XMLObject *o) { return reinterpret_cast<DDS_XMLDomain *>(o); }

// The base domain's id, or false after "Base" when the base is no domain.
bool inheritDomainId(DDS_XMLDomain *self, const char *method) {
    DDS_XMLObject *base = ZUVXMLObject_getBase(&self->base);
    // A base equal to the object itself would only give back its own zeroed id, and an object with
    // another tag has no domain_id to read. Both are treated like a missing base.
    if (base == nullptr || base == &self->base || !hasTag(base, "domain")) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_GET_FAILURE_s, "Base");
        return false;
    }
    self->domain_id = domainOf(base)->domain_id;
    return true;
}

}  // namespace

extern "C" {

// ---- domain_library ----------------------------------------------------------------

DDS_Boolean DDS_XMLDomainLibrary_initialize(DDS_XMLDomainLibrary *self, DDS_XMLExtensionClass *extension_class,
                                            DDS_XMLObject *parent, const char *name) {
    if (badSelf(self, "DDS_XMLDomainLibrary_initialize")) return DDS_BOOLEAN_FALSE;
    // This test has to come before the memset, which would wipe a live object without releasing
    // what it holds. A second call therefore changes nothing, ignores its arguments and reports
    // success.
    if (ZUVXMLObject_isInitialized(&self->base)) return DDS_BOOLEAN_TRUE;
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    if (!DDS_XMLObject_initialize(&self->base, extension_class, parent, name, nullptr)) {
        DDSLog_exception(SUBMODULE, "DDS_XMLDomainLibrary_initialize", ZUV_LOG_INIT_FAILURE_s,
                         "XML DomainLibrary object");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_XMLDomainLibrary_finalize(DDS_XMLDomainLibrary *self) {
    if (self != nullptr && ZUVXMLObject_isInitialized(&self->base)) ZUVXMLObject_finalize(&self->base);
}

DDS_XMLObject *DDS_XMLDomainLibrary_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                        const char **attr, ZUVXMLContext *) {
    // The lambda decides whether the new record is kept, and its "!= 0" turns the DDS_Boolean into
    // the bool wanted here. A null result is tested below before the address of its base member is
    // taken.
    auto *self = newRecord<DDS_XMLDomainLibrary>(
        "struct DDS_XMLDomainLibrary", "XML DomainLibrary object", "DDS_XMLDomainLibrary_new",
        [&](DDS_XMLDomainLibrary *r) {
            return DDS_XMLDomainLibrary_initialize(r, extension_class, parent, attribute(attr, "name")) != 0;
        });
    return self != nullptr ? &self->base : nullptr;
}

void DDS_XMLDomainLibrary_delete(DDS_XMLObject *self) {
    if (self == nullptr) return;
    // Finalizing comes first because it works on the record's contents, which are gone once the
    // memory is freed.
    DDS_XMLDomainLibrary_finalize(reinterpret_cast<DDS_XMLDomainLibrary *>(self));
    ZUVOsapiHeap_freeStructure(reinterpret_cast<DDS_XMLDomainLibrary *>(self));
}

void DDS_XMLDomainLibrary_on_start_tag(DDS_XMLObject *, const char *, const char **, ZUVXMLContext *) {}

void DDS_XMLDomainLibrary_on_end_tag(DDS_XMLObject *, const char *, const char *, ZUVXMLContext *) {}

DDS_XMLDomain *DDS_XMLDomainLibrary_getXmlDomain(DDS_XMLDomainLibrary *self, const char *name) {
    static const char *const METHOD = "DDS_XMLDomainLibrary_getXmlDomain";
    if (badSelf(self, METHOD)) return nullptr;
    // A null name skips the search and is handled as a miss, with an empty string in the warning
    // because %s needs a real string.
    DDS_XMLObject *child = name != nullptr ? DDS_XMLHelper_get_child_by_name(&self->base, name) : nullptr;
    // The child was found by name alone, so narrowing decides whether it really is a domain.
    if (child != nullptr) return DDS_XMLDomain_narrow(child);
    warn(METHOD, "XML Domain \"%s\" not found in XML DomainLibrary \"%s\"", name != nullptr ? name : "",
         nameOf(&self->base));
    return nullptr;
}

// ---- domain --------------------------------------------------------------------------

DDS_Boolean DDS_XMLDomain_initialize(DDS_XMLDomain *self, DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                     const char *name, const char *base_name, const char *domain_id,
                                     ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLDomain_initialize";
    if (badSelf(self, METHOD)) return DDS_BOOLEAN_FALSE;
    if (ZUVXMLObject_isInitialized(&self->base)) return DDS_BOOLEAN_TRUE;
    // Clearing the record also sets the default: a domain with neither a base nor a domain_id
    // attribute ends up with id 0.
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    if (!DDS_XMLObject_initialize(&self->base, extension_class, parent, name, base_name)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML Domain object");
        return DDS_BOOLEAN_FALSE;
    }
    // The order makes the own attribute win. With a base whose id is 5, domain_id="7" gives 7, and
    // leaving the attribute out gives 5. The && also stops at the first failure, so the attribute
    // is not parsed when the base could not be used.
    const bool ok = (base_name == nullptr || inheritDomainId(self, METHOD)) &&
                    (domain_id == nullptr || parseLong(&self->domain_id, domain_id, context, METHOD));
    // The embedded object is already set up here, so a failure must release it; the caller gets
    // back a record it only has to free.
    if (!ok) ZUVXMLObject_finalize(&self->base);
    return ok ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void DDS_XMLDomain_finalize(DDS_XMLDomain *self) {
    if (self != nullptr && ZUVXMLObject_isInitialized(&self->base)) ZUVXMLObject_finalize(&self->base);
}

DDS_XMLObject *DDS_XMLDomain_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **attr,
                                 ZUVXMLContext *context) {
    auto *self = newRecord<DDS_XMLDomain>(
        "struct DDS_XMLDomain", "XML Domain object", "DDS_XMLDomain_new", [&](DDS_XMLDomain *r) {
            return DDS_XMLDomain_initialize(r, extension_class, parent, attribute(attr, "name"),
                                            attribute(attr, "base_name"), attribute(attr, "domain_id"), context) != 0;
        });
    return self != nullptr ? &self->base : nullptr;
}

// The function takes the embedded object, as the parser holds it, and casts it back to release the
// whole record and not only its base part.
void DDS_XMLDomain_delete(DDS_XMLObject *self) {
    if (self == nullptr) return;
    DDS_XMLDomain_finalize(domainOf(self));
    ZUVOsapiHeap_freeStructure(domainOf(self));
}

void DDS_XMLDomain_on_start_tag(DDS_XMLObject *, const char *, const char **, ZUVXMLContext *) {}

void DDS_XMLDomain_on_end_tag(DDS_XMLObject *, const char *, const char *, ZUVXMLContext *) {}

DDS_Boolean DDS_XMLDomain_isXmlDomainObject(const DDS_XMLObject *self) {
    return hasTag(self, "domain") ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Checks the tag through the shared narrow, giving it the label for its message; the cast
// afterwards adds no check of its own.
DDS_XMLDomain *DDS_XMLDomain_narrow(DDS_XMLObject *self) {
    return domainOf(narrow(self, "domain", "Domain", "DDS_XMLDomain_narrow"));
}

// Having no base is an ordinary case and gives null without a log entry. Only a base that exists
// is narrowed.
DDS_XMLDomain *DDS_XMLDomain_getBase(DDS_XMLDomain *self) {
    if (badSelf(self, "DDS_XMLDomain_getBase")) return nullptr;
    DDS_XMLObject *base = ZUVXMLObject_getBase(&self->base);
    return base != nullptr ? DDS_XMLDomain_narrow(base) : nullptr;
}

// The 0 returned for a null self is also the id of a domain that sets and inherits none, so the
// value alone does not tell the two apart.
DDS_Long DDS_XMLDomain_get_domain_id(const DDS_XMLDomain *self) {
    if (badSelf(self, "DDS_XMLDomain_get_domain_id")) return 0;
    return self->domain_id;
}

// A miss returns null without a warning, unlike the topic lookup below. The search gets only the
// name, and narrowing checks the kind of what was found.
DDS_XMLRegisterType *DDS_XMLDomain_getXmlRegisterType(DDS_XMLDomain *self, const char *name) {
    if (badSelf(self, "DDS_XMLDomain_getXmlRegisterType") || name == nullptr) return nullptr;
    DDS_XMLObject *found = findByName(baseChain(&self->base), name);
    return found != nullptr ? DDS_XMLRegisterType_narrow(found) : nullptr;
}

DDS_XMLTopic *DDS_XMLDomain_getXmlTopic(DDS_XMLDomain *self, const char *name) {
    static const char *const METHOD = "DDS_XMLDomain_getXmlTopic";
    if (badSelf(self, METHOD) || name == nullptr) return nullptr;
    // The chain is kept in a variable because the warning below needs its last entry as well.
    const std::vector<DDS_XMLObject *> chain = baseChain(&self->base);
    DDS_XMLObject *found = findByName(chain, name);
    if (found != nullptr) return DDS_XMLTopic_narrow(found);
    warn(METHOD, "XML Topic \"%s\" not found in XML Domain \"%s\"", name, nameOf(chain.back()));
    return nullptr;
}

// Returns the object untyped, so one search serves each tag; the typed functions below add the
// cast.
DDS_XMLObject *DDS_XMLDomain_getFirstXmlElement(DDS_XMLDomain *self, const char *tag) {
    if (badSelf(self, "DDS_XMLDomain_getFirstXmlElement") || tag == nullptr) return nullptr;
    return firstWithTag(baseChain(&self->base), tag);
}

// The chain is built again at each call and nothing is remembered in the domain, so current alone
// marks the position. Pass the object returned by the previous call, with the same tag.
DDS_XMLObject *DDS_XMLDomain_getNextXmlElement(DDS_XMLDomain *self, DDS_XMLObject *current, const char *tag) {
    if (badSelf(self, "DDS_XMLDomain_getNextXmlElement") || current == nullptr || tag == nullptr) return nullptr;
    return nextWithTag(baseChain(&self->base), current, tag);
}

DDS_XMLTopic *DDS_XMLDomain_get_first_xml_topic(DDS_XMLDomain *self) {
    // A plain cast is enough, since the search returns only objects with the topic tag. Null,
    // meaning no topic, passes through.
    return reinterpret_cast<DDS_XMLTopic *>(DDS_XMLDomain_getFirstXmlElement(self, "topic"));
}

DDS_XMLTopic *DDS_XMLDomain_get_next_xml_topic(DDS_XMLDomain *self, DDS_XMLTopic *xml_topic) {
    static const char *const METHOD = "DDS_XMLDomain_get_next_xml_topic";
    if (badSelf(self, METHOD)) return nullptr;
    // Checked here because the address of the base member is taken below; the generic function
    // would return null without logging the parameter.
    if (xml_topic == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "xml_topic");
        return nullptr;
    }
    return reinterpret_cast<DDS_XMLTopic *>(DDS_XMLDomain_getNextXmlElement(self, &xml_topic->base, "topic"));
}

DDS_XMLRegisterType *DDS_XMLDomain_get_first_xml_register_type(DDS_XMLDomain *self) {
    // The tag given here must match the type in the cast, because nothing checks the result again.
    return reinterpret_cast<DDS_XMLRegisterType *>(DDS_XMLDomain_getFirstXmlElement(self, "register_type"));
}

DDS_XMLRegisterType *DDS_XMLDomain_get_next_xml_register_type(DDS_XMLDomain *self,
                                                              DDS_XMLRegisterType *xml_registeredtype) {
    static const char *const METHOD = "DDS_XMLDomain_get_next_xml_register_type";
    if (badSelf(self, METHOD)) return nullptr;
    // Null is a caller error, not a request to start over; a walk begins with the get_first
    // function and ends when null comes back.
    if (xml_registeredtype == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "xml_registeredtype");
        return nullptr;
    }
    return reinterpret_cast<DDS_XMLRegisterType *>(
        DDS_XMLDomain_getNextXmlElement(self, &xml_registeredtype->base, "register_type"));
}

}  // extern "C"
