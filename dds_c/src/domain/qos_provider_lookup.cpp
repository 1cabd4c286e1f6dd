// What the QoS provider answers about its documents: the default library
// and profile, the objects that names designate, the QoS of each entity
// kind a profile gives, the names of libraries and profiles, and type
// codes.  Nothing here takes a lock.
#include <cstring>

#include "dds_c/dds_c_string.h"
#include "domain/qos_provider.h"
#include "infrastructure/lent_string.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"
#include "xml/xml_dds.h"
#include "xml/xml_parser.h"
#include "xml/xml_qos_profile.h"
#include "xml/xml_type_code.h"

// Resolves library and profile names to objects in the provider's tree, copies out the QoS an
// object gives, lists names, finds type codes and keeps the default names. A QoS request runs from
// qosFromProfile through DDS_QosProvider_lookup_object_from_profileI, which loads and fills in
// defaults, to qosOfObject, which picks the record by the object's tag. What differs between
// entity kinds sits in small structs passed as template arguments. The three default names are
// strings the provider owns, and the setters check a new name against the tree before they store a
// copy.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// The tags DDS_QosProvider_lookup_objectI accepts below a qos_library; a child with another tag is
// reported as not found. Participant, writer and reader QoS each appear under a short and a long
// tag.
const char *const kQosChildTags[] = {
    "qos_profile",    "participant_qos", "domain_participant_qos", "topic_qos",  "publisher_qos",
    "subscriber_qos", "writer_qos",      "datawriter_qos",         "reader_qos", "datareader_qos"};
// Modules are left out on purpose of the lookup: a name that resolves to a module is not a type.
const char *const kTypeChildTags[] = {"struct", "union", "enum", "valuetype", "typedef", "sparse_valuetype"};

// The array size is deduced, so a tag can be added to a list without touching a count. The
// comparison goes through REDAString_iCompare, while tagIs uses an exact strcmp.
template <size_t N>
bool tagAmong(const DDS_XMLObject *object, const char *const (&tags)[N]) {
    const char *own = DDS_XMLObject_get_tag_name(object);
    if (own == nullptr) return false;
    for (const char *tag : tags) {
        if (REDAString_iCompare(own, tag) == 0) return true;
    }
    return false;
}

// A types element directly below the root counts as a type library too, although it has no name of
// its own.
bool isTypeLibrary(const DDS_XMLObject *object) {
    return qolv::qos_provider::tagIs(object, "type_library") || qolv::qos_provider::tagIs(object, "types");
}

// The casts to DDS_XMLQosProfile in this code rest on this test, so it must accept no other tag.
bool isProfile(const DDS_XMLObject *object) { return qolv::qos_provider::tagIs(object, "qos_profile"); }

// A <types> element has no name: the type libraries list it as "", and
// that name finds the first such element.
DDS_XMLObject *firstUnnamedTypeLibrary(DDS_XMLObject *root) {
    // The children are walked in document order, and a type library that has a name is passed over
    // even when it comes first.
    for (DDS_XMLObject *child = DDS_XMLObject_get_first_child(root); child != nullptr;
         child = DDS_XMLObject_get_next_sibling(child)) {
        const char *name = DDS_XMLObject_get_name(child);
        if (isTypeLibrary(child) && (name == nullptr || name[0] == '\0')) return child;
    }
    return nullptr;
}

// Whether ancestor is object's parent, grandparent and so on.
bool isInside(const DDS_XMLObject *object, const DDS_XMLObject *ancestor) {
    // The climb starts at the parent, so an object is not inside itself, and a null object is
    // inside nothing.
    for (const DDS_XMLObject *p = object != nullptr ? object->parent : nullptr; p != nullptr; p = p->parent) {
        if (p == ancestor) return true;
    }
    return false;
}

// Replaces a default name with a copy (null clears it).
DDS_ReturnCode_t replaceName(char **slot, const char *value, const char *what) {
    // The copy is made before the old string is freed: when it fails the old name stays in place,
    // and value may point into the old string.
    char *copy = nullptr;
    if (value != nullptr && (copy = DDS_String_dup(value)) == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_QosProvider_set_default_profile", DDS_LOG_OUT_OF_RESOURCES_s, what);
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    DDS_String_free(*slot);
    *slot = copy;
    return DDS_RETCODE_OK;
}

// Loads when nothing is; false after the load message.
bool ensureLoaded(DDS_QosProvider *self, const char *method) {
    if (DDS_QosProvider_load_profilesI(self, DDS_BOOLEAN_FALSE) == DDS_RETCODE_OK) return true;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_LOAD_PROFILE_FAILURE);
    return false;
}

// ---- One entity kind's QoS from an object ---------------------------------------------

// What the getters need of each kind: the QoS a profile gives (for a topic
// name), the QoS an element of the kind holds, the kind's default over the
// caller's record, and the copy.
struct ParticipantKind {
    using Qos = DDS_DomainParticipantQos;
    static constexpr DDS_XMLQosKind kind = DDS_XML_PARTICIPANT_QOS_KIND;
    static constexpr const char *description = "Domain Participant XML QoS profile";
    static const Qos *fromProfile(DDS_XMLQosProfile *profile, const char *) {
        // The getter's flag is dropped on purpose here: whatever record it returns is copied.
        // DDS_QosProvider_get_default_participant_qos reads the same flag and answers null
        // instead.
        DDS_Boolean unused = DDS_BOOLEAN_FALSE;
        return DDS_XMLQosProfile_get_participant_dds_qos(profile, &unused);
    }
    static const Qos *fromElement(DDS_XMLObject *object) { return DDS_XMLParticipantQos_get_dds_qos(object); }
    static DDS_ReturnCode_t setDefault(Qos *qos) {
        static const char *const METHOD = "DDS_QosProvider_get_participant_qos_from_profile";
        // The caller's record must be initialized already, since it is finalized first. The
        // default is then written over a fresh record, with nothing left of the earlier contents.
        DDS_DomainParticipantQos_finalize(qos);
        if (DDS_DomainParticipantQos_initialize(qos) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_INITIALIZE_FAILURE_s, "DDS_DomainParticipantQos");
            return DDS_RETCODE_ERROR;
        }
        if (DDS_DomainParticipantQos_get_defaultI(qos) != DDS_RETCODE_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
                                     "Default Participant QoS");
            return DDS_RETCODE_ERROR;
        }
        return DDS_RETCODE_OK;
    }
    static DDS_ReturnCode_t copy(Qos *out, const Qos *in) { return DDS_DomainParticipantQos_copy(out, in); }
};

// Written out like ParticipantKind because its getters take an extra argument for set flags and
// its default is made differently.
struct FactoryKind {
    using Qos = DDS_DomainParticipantFactoryQos;
    static constexpr DDS_XMLQosKind kind = DDS_XML_PARTICIPANT_FACTORY_QOS_KIND;
    static constexpr const char *description = "Domain Participant Factory XML QoS profile";
    static const Qos *fromProfile(DDS_XMLQosProfile *profile, const char *) {
        DDS_Boolean unused = DDS_BOOLEAN_FALSE;
        // The null stands for the set flags, which a plain copy of the QoS has no use for.
        return DDS_XMLQosProfile_get_participant_factory_dds_qos(profile, nullptr, &unused);
    }
    static const Qos *fromElement(DDS_XMLObject *object) {
        return DDS_XMLParticipantFactoryQos_get_dds_qos(object, nullptr);
    }
    // The default for the factory is simply the record as initialize leaves it; no configured
    // default is fetched, unlike for the other kinds.
    static DDS_ReturnCode_t setDefault(Qos *qos) {
        DDS_DomainParticipantFactoryQos_finalize(qos);
        DDS_DomainParticipantFactoryQos_initialize(qos);
        return DDS_RETCODE_OK;
    }
    static DDS_ReturnCode_t copy(Qos *out, const Qos *in) { return DDS_DomainParticipantFactoryQos_copy(out, in); }
};

// The element a profile's topic filters select for the topic name, else
// its unfiltered element of the kind.
template <typename Q>
const Q *filteredOrPlain(DDS_XMLQosProfile *profile, const char *topic_name,
                         Q *(*filtered)(DDS_XMLQosProfile *, DDS_Boolean *, const char *),
                         Q *(*plain)(DDS_XMLQosProfile *, DDS_Boolean *)) {
    // The flag starts as true, so the filtered element is used only when its getter clears the
    // flag. If it stays true, the filtered result is thrown away, whatever pointer came back.
    DDS_Boolean notFound = DDS_BOOLEAN_TRUE;
    const Q *qos = filtered(profile, &notFound, topic_name);
    // The plain getter's own answer in the flag is not passed on; callers judge by the returned
    // pointer alone.
    if (notFound) qos = plain(profile, &notFound);
    return qos;
}

// PROFILE_GET is pasted into the body of fromProfile, so it may use profile, topic_name and
// unused. Its outer parentheses keep its commas within one macro argument, and the void casts
// silence the name it does not need. QOS must be a bare type name, because function names are
// formed from it: DDS_TopicQos gives DDS_TopicQos_get_defaultI and DDS_TopicQos_copy.
#define DDS_QOS_PROVIDER_SIMPLE_KIND(NAME, QOS, KIND, DESCRIPTION, PROFILE_GET, ELEMENT_GET)  \
    struct NAME {                                                                             \
        using Qos = QOS;                                                                      \
        static constexpr DDS_XMLQosKind kind = KIND;                                          \
        static constexpr const char *description = DESCRIPTION;                               \
        static const Qos *fromProfile(DDS_XMLQosProfile *profile, const char *topic_name) {   \
            DDS_Boolean unused = DDS_BOOLEAN_FALSE;                                           \
            return PROFILE_GET;                                                               \
        }                                                                                     \
        static const Qos *fromElement(DDS_XMLObject *object) { return ELEMENT_GET(object); }  \
        static DDS_ReturnCode_t setDefault(Qos *qos) { return QOS##_get_defaultI(qos); }      \
        static DDS_ReturnCode_t copy(Qos *out, const Qos *in) { return QOS##_copy(out, in); } \
    };

// Publishers and subscribers ignore the topic name; readers, writers and topics go through
// filteredOrPlain. The writer passes a null description, which qosFromProfile takes as the sign to
// log no second message.
DDS_QOS_PROVIDER_SIMPLE_KIND(PublisherKind, DDS_PublisherQos, DDS_XML_PUBLISHER_QOS_KIND, "Publisher XML QoS profile",
                             ((void)topic_name, DDS_XMLQosProfile_get_publisher_dds_qos(profile, &unused)),
                             DDS_XMLPublisherQos_get_dds_qos)
DDS_QOS_PROVIDER_SIMPLE_KIND(SubscriberKind, DDS_SubscriberQos, DDS_XML_SUBSCRIBER_QOS_KIND,
                             "Subscriber XML QoS profile",
                             ((void)topic_name, DDS_XMLQosProfile_get_subscriber_dds_qos(profile, &unused)),
                             DDS_XMLSubscriberQos_get_dds_qos)
DDS_QOS_PROVIDER_SIMPLE_KIND(ReaderKind, DDS_DataReaderQos, DDS_XML_DATAREADER_QOS_KIND, "DataReader XML QoS profile",
                             ((void)unused,
                              filteredOrPlain(profile, topic_name, DDS_XMLQosProfile_get_datareader_dds_qos_filtered,
                                              DDS_XMLQosProfile_get_datareader_dds_qos)),
                             DDS_XMLDataReaderQos_get_dds_qos)
DDS_QOS_PROVIDER_SIMPLE_KIND(WriterKind, DDS_DataWriterQos, DDS_XML_DATAWRITER_QOS_KIND, nullptr,
                             ((void)unused,
                              filteredOrPlain(profile, topic_name, DDS_XMLQosProfile_get_datawriter_dds_qos_filtered,
                                              DDS_XMLQosProfile_get_datawriter_dds_qos)),
                             DDS_XMLDataWriterQos_get_dds_qos)
DDS_QOS_PROVIDER_SIMPLE_KIND(TopicKind, DDS_TopicQos, DDS_XML_TOPIC_QOS_KIND, "Topic XML QoS profile",
                             ((void)unused,
                              filteredOrPlain(profile, topic_name, DDS_XMLQosProfile_get_topic_dds_qos_filtered,
                                              DDS_XMLQosProfile_get_topic_dds_qos)),
                             DDS_XMLTopicQos_get_dds_qos)
#undef DDS_QOS_PROVIDER_SIMPLE_KIND

template <typename Kind>
DDS_ReturnCode_t qosOfObject(DDS_XMLObject *object, typename Kind::Qos *qos, const char *topic_name,
                             const char *method);

// The common steps of the seven getters.
template <typename Kind>
DDS_ReturnCode_t qosFromProfile(DDS_QosProvider *self, typename Kind::Qos *qos, const char *library_name,
                                const char *profile_name, const char *topic_name, const char *method) {
    // Only these two pointers are required. Null library and profile names are resolved to the
    // defaults further down, and topic_name is handed on unchecked.
    if (self == nullptr || qos == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "qos");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // This call loads the documents if needed and logs its own message when it fails, so the
    // messages below are additional ones.
    DDS_XMLObject *object = DDS_QosProvider_lookup_object_from_profileI(self, library_name, profile_name);
    if (object == nullptr) {
        // The writer's resolution message says it all.
        if (Kind::description != nullptr) {
            // The names go into the message only when the caller gave both. A null one stood for a
            // default and could not be printed, so the kind's description is logged instead.
            if (library_name != nullptr && profile_name != nullptr) {
                DDSLog_exception(SUBMODULE, method, DDS_LOG_PROFILE_NOT_FOUND_ss, library_name, profile_name);
            } else {
                DDSLog_exception(SUBMODULE, method, DDS_LOG_NOT_FOUND_s, Kind::description);
            }
        }
        return DDS_RETCODE_ERROR;
    }
    return qosOfObject<Kind>(object, qos, topic_name, method);
}

// The QoS of the kind an object gives by its tag: a profile's, an element's
// of the kind, else the kind's default.
template <typename Kind>
DDS_ReturnCode_t qosOfObject(DDS_XMLObject *object, typename Kind::Qos *qos, const char *topic_name,
                             const char *method) {
    // Expects an object that is already resolved and never loads anything. The caller's record is
    // changed only by the copy or by the default, so it keeps its contents when no QoS is found.
    const typename Kind::Qos *found = nullptr;
    if (isProfile(object)) {
        found = Kind::fromProfile(reinterpret_cast<DDS_XMLQosProfile *>(object), topic_name);
    } else if (DDS_XMLQos_is_tag_of_kind(DDS_XMLObject_get_tag_name(object), Kind::kind)) {
        // The tag has just been matched to the kind, which is what makes the element getter fit
        // this object.
        found = Kind::fromElement(object);
    } else {
        // An object of another kind is not an error: asking for the topic QoS of a publisher_qos
        // element yields the default topic QoS.
        return Kind::setDefault(qos);
    }
    // A matching object without a record is a failure, and the default is not put in its place.
    if (found == nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_USER_TEMPLATE, "unexpected error");
        return DDS_RETCODE_ERROR;
    }
    const DDS_ReturnCode_t result = Kind::copy(qos, found);
    if (result != DDS_RETCODE_OK) DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "qos copy failure");
    return result;
}

// ---- Names into a sequence ---------------------------------------------------------------

// Stores name at index: a copy in an owned sequence; in a loaned one, into
// the lender's string when it has room.
bool storeName(DDS_StringSeq *names, DDS_Long index, const char *name, const char *method) {
    // The index must be within the current length, which listNames sets before it stores anything.
    char **slot = DDS_StringSeq_get_reference(names, index);
    if (slot == nullptr) return false;
    // An owned sequence may have its string replaced by one of another size; the memory of a
    // loaned one belongs to the lender and can only be written into.
    if (DDS_StringSeq_has_ownership(names)) {
        if (DDS_String_replace(slot, name) == nullptr) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "name");
            return false;
        }
        return true;
    }
    const size_t length = std::strlen(name);
    // The terminator needs room as well: a name of 3 characters takes a capacity of at least 4. A
    // null element offers nothing to write into and is refused, and a name is never cut short.
    if (*slot == nullptr || qolv::lentStringCapacity(*slot) < length + 1) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_OUT_OF_RESOURCES_TEMPLATE,
                                 "loaned string sequence element %d", static_cast<int>(index));
        return false;
    }
    std::memcpy(*slot, name, length + 1);
    return true;
}

// The names of the children of parent that match, in document order.
template <typename Match>
DDS_ReturnCode_t listNames(DDS_StringSeq *names, DDS_XMLObject *parent, DDS_Long room, const char *what,
                           const char *method, Match match) {
    // The sequence first grows to room, an upper bound on the matches, and shrinks at the end to
    // what was stored. With 5 children of which 2 match, the length goes from 5 to 2.
    if (!DDS_StringSeq_ensure_length(names, room, room)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_SEQUENCE_SET_LENGTH_FAILED_sd, what, room);
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    DDS_Long stored = 0;
    // The second condition keeps the index below the length even if more children match than the
    // caller allowed for.
    for (DDS_XMLObject *child = DDS_XMLObject_get_first_child(parent); child != nullptr && stored < room;
         child = DDS_XMLObject_get_next_sibling(child)) {
        if (!match(child)) continue;
        const char *name = DDS_XMLObject_get_name(child);
        // A child without a name is listed as an empty string, so the list still has one entry for
        // each match.
        if (!storeName(names, stored, name != nullptr ? name : "", method)) {
            // On failure the sequence is cut to the names already stored, so the unused slots
            // behind them are not taken for results.
            DDS_StringSeq_set_length(names, stored);
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
        ++stored;
    }
    if (!DDS_StringSeq_set_length(names, stored)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_SEQUENCE_SET_LENGTH_FAILED_sd, what, stored);
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    return DDS_RETCODE_OK;
}

// Shared by the two library listings, which differ only in their match.
template <typename Match>
DDS_ReturnCode_t listLibraries(DDS_QosProvider *self, DDS_StringSeq *names, const char *method, Match match) {
    if (self == nullptr || names == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "library_names");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The length is cleared before loading, so a failed load does not leave names from an earlier
    // call behind.
    DDS_StringSeq_set_length(names, 0);
    if (!ensureLoaded(self, method)) return DDS_RETCODE_ERROR;
    DDS_XMLObject *root = DDS_QosProvider_get_rootI(self);
    // The number of all children serves as the upper bound for listNames, which saves a separate
    // pass to count the libraries.
    const int children = root != nullptr ? DDS_XMLObject_get_child_count(root) : 0;
    // An empty tree is a valid answer: the sequence stays at length zero and the call succeeds.
    if (children == 0) return DDS_RETCODE_OK;
    return listNames(names, root, children, "libraries", method, match);
}

}  // namespace

extern "C" {

// ---- Defaults --------------------------------------------------------------------------

const char *DDS_QosProvider_get_default_library(const DDS_QosProvider *self) {
    // The string remains the provider's and is freed when the default is replaced or cleared, so a
    // caller that keeps it needs a copy. Nothing is loaded here.
    return self != nullptr ? self->default_library : nullptr;
}

// Meaningful together with the default profile library, as the two are set and cleared as a pair
// by DDS_QosProvider_set_default_profile.
const char *DDS_QosProvider_get_default_profile(const DDS_QosProvider *self) {
    return self != nullptr ? self->default_profile : nullptr;
}

// Kept apart from the default library: setting a default profile does not change the default
// library, nor the other way round.
const char *DDS_QosProvider_get_default_profile_library(const DDS_QosProvider *self) {
    return self != nullptr ? self->default_profile_library : nullptr;
}

// Null clears the default. Any other name must resolve to a qos_library in the tree, so a type
// library is refused, and a refused name leaves the old default as it was.
DDS_ReturnCode_t DDS_QosProvider_set_default_library(DDS_QosProvider *self, const char *library_name) {
    static const char *const METHOD = "DDS_QosProvider_set_default_library";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The documents are loaded even when the name is only being cleared, so a load failure is
    // reported in that case too.
    if (!ensureLoaded(self, METHOD)) return DDS_RETCODE_ERROR;
    if (library_name == nullptr) {
        DDS_String_free(self->default_library);
        self->default_library = nullptr;
        return DDS_RETCODE_OK;
    }
    DDS_XMLObject *root = DDS_QosProvider_get_rootI(self);
    DDS_XMLObject *library = root != nullptr ? DDS_XMLObject_lookup(root, library_name) : nullptr;
    if (library == nullptr || !qolv::qos_provider::tagIs(library, "qos_library")) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_LIBRARY_NOT_FOUND_s, library_name);
        return DDS_RETCODE_ERROR;
    }
    // The pointers are compared, not the texts: a caller may hand back the string it got from
    // DDS_QosProvider_get_default_library, and then nothing has to change.
    if (library_name == self->default_library) return DDS_RETCODE_OK;
    return replaceName(&self->default_library, library_name, "library name");
}

// A null profile clears both names, whatever library_name says. Otherwise the pair must resolve to
// an object before it is stored.
DDS_ReturnCode_t DDS_QosProvider_set_default_profile(DDS_QosProvider *self, const char *library_name,
                                                     const char *profile_name) {
    static const char *const METHOD = "DDS_QosProvider_set_default_profile";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!ensureLoaded(self, METHOD)) return DDS_RETCODE_ERROR;
    if (profile_name == nullptr) {
        DDS_String_free(self->default_profile_library);
        DDS_String_free(self->default_profile);
        self->default_profile_library = nullptr;
        self->default_profile = nullptr;
        return DDS_RETCODE_OK;
    }
    // The fallback is the default library, not the library of the current default profile. With
    // default library "Lib", a call with a null library and "P" stores the pair "Lib" and "P".
    const char *library = library_name != nullptr ? library_name : self->default_library;
    if (library == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_NOT_FOUND_s, "library");
        return DDS_RETCODE_ERROR;
    }
    // The lookup is silent, so the message comes from here. It runs before any copy is made, which
    // leaves the old pair in force when it fails.
    if (DDS_QosProvider_lookup_objectI(self, library, profile_name) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_PROFILE_NOT_FOUND_ss, library, profile_name);
        return DDS_RETCODE_ERROR;
    }
    // Both copies are made before either name changes (the arguments may
    // be the current names).
    char *libraryCopy = DDS_String_dup(library);
    if (libraryCopy == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "library name");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    char *profileCopy = DDS_String_dup(profile_name);
    if (profileCopy == nullptr) {
        // The first copy is not stored anywhere yet, so it has to be released here or it would
        // leak.
        DDS_String_free(libraryCopy);
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "profile name");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    // From here on nothing can fail, so the two names change together and never mix an old library
    // with a new profile.
    DDS_String_free(self->default_profile_library);
    DDS_String_free(self->default_profile);
    self->default_profile_library = libraryCopy;
    self->default_profile = profileCopy;
    return DDS_RETCODE_OK;
}

// ---- Lookups -----------------------------------------------------------------------------

// The built-in documents mark no default: while they are pending the tree
// has none, and neither lookup of a default parses them.
DDS_XMLObject *DDS_QosProvider_get_default_qos_profileI(const DDS_QosProvider *self) {
    if (self == nullptr || self->root == nullptr || self->profile_qos.ignore_is_default_qos_attribute) return nullptr;
    // The cast relies on the root being the "dds" object that the documents are merged into.
    return DDS_XMLDds_get_default_qos_profile(reinterpret_cast<DDS_XMLDds *>(self->root));
}

// Only a direct child of the root is considered, and a type library of the same name gives null.
// Nothing is loaded and nothing is logged for a missing name.
DDS_XMLObject *DDS_QosProvider_lookup_libraryI(const DDS_QosProvider *self, const char *name) {
    DDS_XMLObject *root = self != nullptr && name != nullptr ? DDS_QosProvider_get_rootI(self) : nullptr;
    if (root == nullptr) return nullptr;
    DDS_XMLObject *library = DDS_XMLObject_lookup_child(root, name);
    return library != nullptr && qolv::qos_provider::tagIs(library, "qos_library") ? library : nullptr;
}

DDS_XMLObject *DDS_QosProvider_lookup_objectI(const DDS_QosProvider *self, const char *library_name,
                                              const char *profile_name) {
    // Null names are not resolved to defaults at this level;
    // DDS_QosProvider_lookup_object_from_profileI does that before it calls here.
    if (self == nullptr || library_name == nullptr || profile_name == nullptr) return nullptr;
    DDS_XMLObject *root = DDS_QosProvider_get_rootI(self);
    if (root == nullptr) return nullptr;
    DDS_XMLObject *library = DDS_XMLObject_lookup_child(root, library_name);
    // The empty name falls back to the first unnamed type library only when the ordinary lookup
    // finds no child for it.
    if (library == nullptr && library_name[0] == '\0') library = firstUnnamedTypeLibrary(root);
    if (library == nullptr) return nullptr;
    if (qolv::qos_provider::tagIs(library, "qos_library")) {
        DDS_XMLObject *object = DDS_XMLObject_lookup_child(library, profile_name);
        // The profile or element must be a direct child of the library, and its tag decides
        // whether it counts.
        return object != nullptr && tagAmong(object, kQosChildTags) ? object : nullptr;
    }
    if (isTypeLibrary(library)) {
        // Types may sit in modules: the name is resolved inside the library
        // only.
        DDS_XMLObject *object = DDS_XMLObject_lookup(library, profile_name);
        // The ancestor test rejects a result from elsewhere in the tree, and the tag test rejects
        // a module. For a name such as "M::T" the type T is accepted while "M" alone is not.
        return object != nullptr && isInside(object, library) && tagAmong(object, kTypeChildTags) ? object : nullptr;
    }
    // The root can have children that are neither kind of library, and nothing is looked up in
    // those.
    return nullptr;
}

DDS_XMLObject *DDS_QosProvider_lookup_object_from_profileI(DDS_QosProvider *self, const char *library_name,
                                                           const char *profile_name) {
    static const char *const METHOD = "DDS_QosProvider_lookup_object_from_profileI";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    // Loading comes first because the lookup below only reads the tree and would find nothing in
    // an empty provider.
    if (!ensureLoaded(self, METHOD)) return nullptr;
    const char *library = library_name;
    const char *profile = profile_name;
    // A null profile takes the whole default pair, and a library name the caller gave is ignored.
    // With defaults "A" and "P", a request for "Lib" and null resolves to "A" and "P".
    if (profile == nullptr) {
        profile = self->default_profile;
        library = self->default_profile_library;
        if (profile == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_NOT_FOUND_s, "profile");
            return nullptr;
        }
    }
    // With a profile given and no library, the general default library is used, not the default
    // profile's library.
    if (library == nullptr) {
        library = self->default_library;
        if (library == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_NOT_FOUND_s, "library");
            return nullptr;
        }
    }
    DDS_XMLObject *object = DDS_QosProvider_lookup_objectI(self, library, profile);
    if (object == nullptr) DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_PROFILE_NOT_FOUND_ss, library, profile);
    return object;
}

const DDS_DomainParticipantQos *DDS_QosProvider_participant_qos_of_objectI(DDS_XMLObject *object,
                                                                           DDS_Boolean *use_default) {
    *use_default = DDS_BOOLEAN_FALSE;
    if (isProfile(object)) {
        DDS_Boolean unused = DDS_BOOLEAN_FALSE;
        // The flag is ignored, as in ParticipantKind, so a profile never leads to *use_default
        // being set.
        return DDS_XMLQosProfile_get_participant_dds_qos(reinterpret_cast<DDS_XMLQosProfile *>(object), &unused);
    }
    // A null result from here leaves *use_default false, which lets the caller tell a failed
    // getter from an element of another kind.
    if (DDS_XMLQos_is_participant_qos(DDS_XMLObject_get_tag_name(object))) {
        return DDS_XMLParticipantQos_get_dds_qos(object);
    }
    *use_default = DDS_BOOLEAN_TRUE;
    return nullptr;
}

// Unlike the lookup by name, this gives null when the default profile defines no participant QoS.
// The record belongs to the tree and is not copied.
const DDS_DomainParticipantQos *DDS_QosProvider_get_default_participant_qos(const DDS_QosProvider *self) {
    DDS_XMLObject *object = DDS_QosProvider_get_default_qos_profileI(self);
    if (object == nullptr) return nullptr;
    if (isProfile(object)) {
        DDS_Boolean notDefined = DDS_BOOLEAN_FALSE;
        const DDS_DomainParticipantQos *qos =
            DDS_XMLQosProfile_get_participant_dds_qos(reinterpret_cast<DDS_XMLQosProfile *>(object), &notDefined);
        // The getter may return a record even when the profile defines none, so the flag decides
        // and not the pointer.
        return notDefined ? nullptr : qos;
    }
    if (DDS_XMLQos_is_participant_qos(DDS_XMLObject_get_tag_name(object))) {
        return DDS_XMLParticipantQos_get_dds_qos(object);
    }
    // The default mark may sit on an element of another kind, which says nothing about
    // participants.
    return nullptr;
}

const DDS_DomainParticipantFactoryQos *DDS_QosProvider_get_default_participant_factory_qos(
    const DDS_QosProvider *self, DDS_XMLParticipantFactoryQosSetFlags *flags) {
    // The root is read directly, so this lookup does not trigger the parse of pending built-in
    // documents.
    if (self == nullptr || self->root == nullptr) return nullptr;
    // The factory profile's mark is cleared only by a parser made to
    // ignore default marks.
    DDS_XMLObject *object =
        DDS_XMLDds_get_default_participant_factory_profile(reinterpret_cast<DDS_XMLDds *>(self->root));
    // A profile marked for the factory goes before the general default, and only the general one
    // is subject to the policy's ignore switch.
    if (object == nullptr) object = DDS_QosProvider_get_default_qos_profileI(self);
    if (object == nullptr) return nullptr;
    if (isProfile(object)) {
        DDS_Boolean notDefined = DDS_BOOLEAN_FALSE;
        const DDS_DomainParticipantFactoryQos *qos = DDS_XMLQosProfile_get_participant_factory_dds_qos(
            reinterpret_cast<DDS_XMLQosProfile *>(object), flags, &notDefined);
        // As for the participant, a profile that defines no factory QoS counts as no default at
        // all.
        return notDefined ? nullptr : qos;
    }
    if (DDS_XMLQos_is_tag_of_kind(DDS_XMLObject_get_tag_name(object), DDS_XML_PARTICIPANT_FACTORY_QOS_KIND)) {
        return DDS_XMLParticipantFactoryQos_get_dds_qos(object, flags);
    }
    return nullptr;
}

// ---- QoS from profiles ---------------------------------------------------------------------

DDS_ReturnCode_t DDS_QosProvider_get_participant_factory_qos_from_profile(DDS_QosProvider *self,
                                                                          DDS_DomainParticipantFactoryQos *qos,
                                                                          const char *library_name,
                                                                          const char *profile_name) {
    // No topic name applies to a factory, so null is passed and FactoryKind ignores it.
    return qosFromProfile<FactoryKind>(self, qos, library_name, profile_name, nullptr,
                                       "DDS_QosProvider_get_participant_factory_qos_from_profile");
}

// For an object that is neither a profile nor a participant QoS element, the record is finalized
// and filled with the default participant QoS.
DDS_ReturnCode_t DDS_QosProvider_get_participant_qos_from_profile(DDS_QosProvider *self, DDS_DomainParticipantQos *qos,
                                                                  const char *library_name, const char *profile_name) {
    return qosFromProfile<ParticipantKind>(self, qos, library_name, profile_name, nullptr,
                                           "DDS_QosProvider_get_participant_qos_from_profile");
}

DDS_ReturnCode_t DDS_QosProvider_get_publisher_qos_from_profile(DDS_QosProvider *self, DDS_PublisherQos *qos,
                                                                const char *library_name, const char *profile_name) {
    return qosFromProfile<PublisherKind>(self, qos, library_name, profile_name, nullptr,
                                         "DDS_QosProvider_get_publisher_qos_from_profile");
}

DDS_ReturnCode_t DDS_QosProvider_get_subscriber_qos_from_profile(DDS_QosProvider *self, DDS_SubscriberQos *qos,
                                                                 const char *library_name, const char *profile_name) {
    return qosFromProfile<SubscriberKind>(self, qos, library_name, profile_name, nullptr,
                                          "DDS_QosProvider_get_subscriber_qos_from_profile");
}

// The topic name picks an element by the profile's topic filters and has no effect when the names
// designate a single reader QoS element.
DDS_ReturnCode_t DDS_QosProvider_get_datareader_qos_from_profile(DDS_QosProvider *self, DDS_DataReaderQos *qos,
                                                                 const char *library_name, const char *profile_name,
                                                                 const char *topic_name) {
    return qosFromProfile<ReaderKind>(self, qos, library_name, profile_name, topic_name,
                                      "DDS_QosProvider_get_datareader_qos_from_profile");
}

// When the names resolve to nothing, only the resolution step logs, because WriterKind has no
// description.
DDS_ReturnCode_t DDS_QosProvider_get_datawriter_qos_from_profile(DDS_QosProvider *self, DDS_DataWriterQos *qos,
                                                                 const char *library_name, const char *profile_name,
                                                                 const char *topic_name) {
    return qosFromProfile<WriterKind>(self, qos, library_name, profile_name, topic_name,
                                      "DDS_QosProvider_get_datawriter_qos_from_profile");
}

// Here too the topic name only matters for a profile; a single topic QoS element is copied without
// looking at its filters.
DDS_ReturnCode_t DDS_QosProvider_get_topic_qos_from_profile(DDS_QosProvider *self, DDS_TopicQos *qos,
                                                            const char *library_name, const char *profile_name,
                                                            const char *topic_name) {
    return qosFromProfile<TopicKind>(self, qos, library_name, profile_name, topic_name,
                                     "DDS_QosProvider_get_topic_qos_from_profile");
}

// This and the next four functions take an object that is already resolved, so they need no
// provider, load nothing and apply no default names. The object must not be null.
DDS_ReturnCode_t DDS_QosProvider_topic_qos_of_objectI(DDS_XMLObject *object, DDS_TopicQos *qos, const char *topic_name,
                                                      const char *method) {
    return qosOfObject<TopicKind>(object, qos, topic_name, method);
}

DDS_ReturnCode_t DDS_QosProvider_publisher_qos_of_objectI(DDS_XMLObject *object, DDS_PublisherQos *qos,
                                                          const char *method) {
    return qosOfObject<PublisherKind>(object, qos, nullptr, method);
}

DDS_ReturnCode_t DDS_QosProvider_subscriber_qos_of_objectI(DDS_XMLObject *object, DDS_SubscriberQos *qos,
                                                           const char *method) {
    return qosOfObject<SubscriberKind>(object, qos, nullptr, method);
}

// Reaches the same code as the lookup by name, so both ways give the same QoS for the same object
// and topic.
DDS_ReturnCode_t DDS_QosProvider_datawriter_qos_of_objectI(DDS_XMLObject *object, DDS_DataWriterQos *qos,
                                                           const char *topic_name, const char *method) {
    return qosOfObject<WriterKind>(object, qos, topic_name, method);
}

DDS_ReturnCode_t DDS_QosProvider_datareader_qos_of_objectI(DDS_XMLObject *object, DDS_DataReaderQos *qos,
                                                           const char *topic_name, const char *method) {
    return qosOfObject<ReaderKind>(object, qos, topic_name, method);
}

// ---- Names -------------------------------------------------------------------------------------

DDS_ReturnCode_t DDS_QosProvider_get_qos_profile_libraries(DDS_QosProvider *self, DDS_StringSeq *library_names) {
    return listLibraries(self, library_names, "DDS_QosProvider_get_qos_profile_libraries",
                         [](const DDS_XMLObject *child) { return qolv::qos_provider::tagIs(child, "qos_library"); });
}

// An unnamed types element appears as an empty string. With two of them the list holds two empty
// strings, but the empty name only finds the first.
DDS_ReturnCode_t DDS_QosProvider_get_type_libraries(DDS_QosProvider *self, DDS_StringSeq *library_names) {
    return listLibraries(self, library_names, "DDS_QosProvider_get_type_libraries", isTypeLibrary);
}

// Lists only direct qos_profile children; single QoS elements in the library are left out. A
// library without profiles gives an empty list and success.
DDS_ReturnCode_t DDS_QosProvider_get_qos_profiles(DDS_QosProvider *self, DDS_StringSeq *profile_names,
                                                  const char *library_name) {
    static const char *const METHOD = "DDS_QosProvider_get_qos_profiles";
    if (self == nullptr || profile_names == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "profile_names");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_StringSeq_set_length(profile_names, 0);
    if (!ensureLoaded(self, METHOD)) return DDS_RETCODE_ERROR;
    DDS_XMLObject *root = DDS_QosProvider_get_rootI(self);
    if (root == nullptr) return DDS_RETCODE_OK;
    // A null name means the library of the default profile here, whereas the lookups by profile
    // name fall back to the default library.
    const char *name = library_name != nullptr ? library_name : self->default_profile_library;
    if (name == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_LIBRARY_NOT_FOUND_s, "NULL(default)");
        return DDS_RETCODE_ERROR;
    }
    // The tag is not checked, so the name of another element is accepted and simply yields no
    // profiles.
    DDS_XMLObject *library = DDS_XMLObject_lookup(root, name);
    if (library == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_LIBRARY_NOT_FOUND_s, name);
        return DDS_RETCODE_ERROR;
    }
    // Counting first makes room exact, so the sequence never grows beyond the number of profiles.
    // The counting test and the match passed to listNames must stay the same.
    DDS_Long count = 0;
    for (DDS_XMLObject *child = DDS_XMLObject_get_first_child(library); child != nullptr;
         child = DDS_XMLObject_get_next_sibling(child)) {
        if (isProfile(child)) ++count;
    }
    if (count == 0) return DDS_RETCODE_OK;
    return listNames(profile_names, library, count, "profiles", METHOD, isProfile);
}

DDS_TypeCode *DDS_QosProvider_get_typecode_from_type_library(DDS_QosProvider *self, const char *library_name,
                                                             const char *type_name) {
    static const char *const METHOD = "DDS_QosProvider_get_typecode_from_type_library";
    if (self == nullptr || type_name == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "type_name");
        return nullptr;
    }
    if (!ensureLoaded(self, METHOD)) return nullptr;
    // The fallback is the default library and not the library of the default profile. An empty
    // name is not null and selects the first unnamed type library.
    const char *library = library_name != nullptr ? library_name : self->default_library;
    if (library == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_NOT_FOUND_s, "library");
        return nullptr;
    }
    DDS_XMLObject *object = DDS_QosProvider_lookup_objectI(self, library, type_name);
    if (object == nullptr) {
        // A missing type is logged as a warning rather than an exception, so a caller may probe
        // for a type and treat null as absent.
        DDSLog_warn(SUBMODULE, METHOD, DDS_LOG_TYPE_NOT_FOUND_ss, library, type_name);
        return nullptr;
    }
    return DDS_XMLTypeCode_get_lookup_typecode(object, library, type_name, METHOD);
}

}  // extern "C"
