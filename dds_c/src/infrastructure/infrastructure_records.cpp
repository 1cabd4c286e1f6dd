// Product versions, endpoint groups and participant configuration
// parameters.
#include <cstdio>
#include <cstring>

#include "dds_c/dds_c_infrastructure_records.h"
#include "dds_c/dds_c_string.h"
#include "infrastructure/sequence_impl.h"
#include "qolvcore/pres_types.h"
#include "qolvcore/xml_save.h"
#include "xml/xml_save_helper.h"

// Supports three kinds of record: versions, endpoint groups and participant configuration.
// Versions are moved to and from the core's record as raw bytes, and comparison and parsing are
// left to the core. Groups own their role name, and their four lifecycle functions also drive the
// group sequence. Configuration strings may be either heap copies or shared static markers, so the
// functions that free or replace them first tell the two apart by address.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

// The conversions below are plain memcpy calls, so a size difference must stop the build. Only the
// size is checked; the order of the fields has to be kept in step by hand.
static_assert(sizeof(DDS_ProductVersion_t) == sizeof(PRESProductVersion));

extern "C" {

// ---- product version ---------------------------------------------------------

DDS_ReturnCode_t DDS_ProductVersion_to_presentation_qos_policy(const DDS_ProductVersion_t *self,
                                                               PRESProductVersion *core) {
    std::memcpy(core, self, sizeof *core);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_ProductVersion_from_presentation_qos_policy(DDS_ProductVersion_t *self,
                                                                 const PRESProductVersion *core) {
    std::memcpy(self, core, sizeof *self);
    return DDS_RETCODE_OK;
}

void DDS_ProductVersion_copyI(DDS_ProductVersion_t *dst, const DDS_ProductVersion_t *src) { *dst = *src; }

// DDS_ProductVersion_to_string renders this value as 7.3.1.0.
void DDS_ProductVersion_get_zuvdds_version(DDS_ProductVersion_t *version) {
    version->major = 7;
    version->minor = 3;
    version->release = 1;
    version->revision = 0;
}

// Converts both sides to the core's record so that the ordering rule lives in one place,
// PRESProductVersion_compare.
int DDS_ProductVersion_compare(const DDS_ProductVersion_t *left, const DDS_ProductVersion_t *right) {
    PRESProductVersion l, r;
    DDS_ProductVersion_to_presentation_qos_policy(left, &l);
    DDS_ProductVersion_to_presentation_qos_policy(right, &r);
    return PRESProductVersion_compare(&l, &r);
}

// The buffer must hold at least DDS_PRODUCT_VERSION_STRING_MAX characters, as its real size is not
// passed. Longer text would be cut by snprintf, and the result is true either way.
DDS_Boolean DDS_ProductVersion_to_string(const DDS_ProductVersion_t *self, char *buffer) {
    // The casts make the components print as signed numbers: one holding 255 appears as -1.
    std::snprintf(buffer, DDS_PRODUCT_VERSION_STRING_MAX, "%d.%d.%d.%d", static_cast<signed char>(self->major),
                  static_cast<signed char>(self->minor), static_cast<signed char>(self->release),
                  static_cast<signed char>(self->revision));
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_ProductVersion_from_string(DDS_ProductVersion_t *self, const char *text) {
    PRESProductVersion core;
    // Parses into a local record, so a null argument or unparsable text leaves the caller's
    // version unchanged.
    if (self == nullptr || text == nullptr || !PRESProductVersion_fromString(&core, text)) {
        return DDS_BOOLEAN_FALSE;
    }
    DDS_ProductVersion_from_presentation_qos_policy(self, &core);
    return DDS_BOOLEAN_TRUE;
}

// ---- endpoint groups ---------------------------------------------------------------

DDS_Boolean DDS_EndpointGroup_t_initialize(DDS_EndpointGroup_t *self) {
    self->role_name = nullptr;
    self->quorum_count = 1;
    return DDS_BOOLEAN_TRUE;
}

// Ends in the same state as initialize, so the record can be filled again afterwards.
void DDS_EndpointGroup_t_finalize(DDS_EndpointGroup_t *self) {
    DDS_String_free(self->role_name);
    self->role_name = nullptr;
    self->quorum_count = 1;
}

// The destination must already be initialized, because its role_name is read and may be freed. On
// a failed allocation it keeps both its old name and its old quorum.
DDS_Boolean DDS_EndpointGroup_t_copy(DDS_EndpointGroup_t *self, const DDS_EndpointGroup_t *src) {
    if (src->role_name == nullptr) {
        DDS_String_free(self->role_name);
        self->role_name = nullptr;
    } else if (self->role_name != src->role_name) {
        size_t length = std::strlen(src->role_name);
        // The length of the current text is the only known lower bound on the buffer's capacity.
        // Copying "log" over "reader" reuses the buffer and writes 4 bytes with the terminator;
        // copying "reader" back then allocates, since only 3 characters are known to fit.
        if (self->role_name != nullptr && std::strlen(self->role_name) >= length) {
            std::memcpy(self->role_name, src->role_name, length + 1);
        } else {
            // Duplicates before freeing, so that a failure leaves the old name in place.
            char *copy = DDS_String_dup(src->role_name);
            if (copy == nullptr) {
                return DDS_BOOLEAN_FALSE;
            }
            DDS_String_free(self->role_name);
            self->role_name = copy;
        }
    }
    self->quorum_count = src->quorum_count;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_EndpointGroup_t_equals(const DDS_EndpointGroup_t *left, const DDS_EndpointGroup_t *right) {
    // Two null groups are equal; a null and a real group are not.
    if (left == nullptr || right == nullptr) {
        return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
    return left->quorum_count == right->quorum_count && DDS_String_equals(left->role_name, right->role_name)
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

}  // extern "C"

namespace {
// Binds the sequence's element handling to the four functions above, so an element's role name is
// duplicated and freed by the same rules as a single group's.
DDS_SEQUENCE_STRUCT_TRAITS(EndpointGroupTraits, DDS_EndpointGroup_t, DDS_EndpointGroup_t_initialize,
                           DDS_EndpointGroup_t_finalize, DDS_EndpointGroup_t_copy, DDS_EndpointGroup_t_equals);
}  // namespace

DDS_SEQUENCE_DEFINE(DDS_EndpointGroupSeq, EndpointGroupTraits)
DDS_SEQUENCE_DEFINE_EQUALS(DDS_EndpointGroupSeq)

extern "C" {

void DDS_EndpointGroupSeq_save(const char *tag, const DDS_EndpointGroupSeq *self, const DDS_EndpointGroupSeq *base,
                               ZUVXMLSaveContext *context) {
    // A list equal to its base is left out. If anything differs the list is written whole, with no
    // base passed for the individual members.
    if (context->error != 0 || (base != nullptr && DDS_EndpointGroupSeq_equals(self, base))) {
        return;
    }
    DDS_XMLHelper_save_tag(tag, DDS_XML_TAG_CONTAINER_OPEN, context);
    DDS_Long n = DDS_EndpointGroupSeq_get_length(self);
    for (DDS_Long i = 0; i < n; ++i) {
        const DDS_EndpointGroup_t *group = DDS_EndpointGroupSeq_get_reference(self, i);
        DDS_XMLHelper_save_tag("element", DDS_XML_TAG_CONTAINER_OPEN, context);
        DDS_XMLHelper_save_string("role_name", group->role_name, nullptr, DDS_BOOLEAN_FALSE, context);
        DDS_XMLHelper_save_int("quorum_count", group->quorum_count, nullptr, context);
        DDS_XMLHelper_save_tag("element", DDS_XML_TAG_CONTAINER_CLOSE, context);
    }
    DDS_XMLHelper_save_tag(tag, DDS_XML_TAG_CONTAINER_CLOSE, context);
}

// ---- participant configuration parameters ------------------------------------------

}  // extern "C"

namespace {

// One text per marker: the constants and the default record point to it.
constexpr char kEntityNameMarker[] = "com.zuv.dds.domain.entity_name_use_xml_config";
constexpr char kQosElementNameMarker[] = "com.zuv.dds.domain.qos_element_name_use_xml_config";

}  // namespace

extern "C" {

// These hold the marker arrays' own addresses. That identity matters, because isMarker compares
// pointers.
const char *const DDS_ENTITY_NAME_USE_XML_CONFIG = kEntityNameMarker;
const char *const DDS_QOS_ELEMENT_NAME_USE_XML_CONFIG = kQosElementNameMarker;
const DDS_Long DDS_DOMAIN_ID_USE_XML_CONFIG = -1;
// The casts only satisfy the char pointer members. The strings are constants and must be neither
// written to nor freed.
const DDS_DomainParticipantConfigParams_t DDS_PARTICIPANT_CONFIG_PARAMS_DEFAULT = {
    -1,
    const_cast<char *>(kEntityNameMarker),
    const_cast<char *>(kQosElementNameMarker),
    const_cast<char *>(kQosElementNameMarker),
    const_cast<char *>(kQosElementNameMarker),
    const_cast<char *>(kQosElementNameMarker)};

}  // extern "C"

namespace {

// Compares addresses, not text. A duplicate of a marker made by DDS_String_dup is therefore an
// ordinary heap string and gets freed like one.
bool isMarker(const char *text) {
    return text == DDS_ENTITY_NAME_USE_XML_CONFIG || text == DDS_QOS_ELEMENT_NAME_USE_XML_CONFIG;
}

// Pairs a pointer to member with its name, so that finalize, copy and equals can loop over the
// strings and copy can name the one that failed.
struct StringMember {
    char *DDS_DomainParticipantConfigParams_t::*member;
    const char *name;
};

// participant_name has to stay first: initialize gives it the entity-name marker and starts its
// loop at index 1 for the others. A string member missing from this table would be skipped by
// finalize, copy and equals.
constexpr StringMember kStringMembers[] = {
    {&DDS_DomainParticipantConfigParams_t::participant_name, "participant_name"},
    {&DDS_DomainParticipantConfigParams_t::participant_qos_library_name, "participant_qos_library_name"},
    {&DDS_DomainParticipantConfigParams_t::participant_qos_profile_name, "participant_qos_profile_name"},
    {&DDS_DomainParticipantConfigParams_t::domain_entity_qos_library_name, "domain_entity_qos_library_name"},
    {&DDS_DomainParticipantConfigParams_t::domain_entity_qos_profile_name, "domain_entity_qos_profile_name"},
};

}  // namespace

extern "C" {

// Gives the record heap copies of the marker texts, unlike the default constant, so finalize frees
// them. Earlier pointers are overwritten, not released.
void DDS_DomainParticipantConfigParams_t_initialize(DDS_DomainParticipantConfigParams_t *self) {
    self->domain_id = -1;
    self->participant_name = DDS_String_dup(DDS_ENTITY_NAME_USE_XML_CONFIG);
    for (size_t i = 1; i < sizeof kStringMembers / sizeof kStringMembers[0]; ++i) {
        self->*kStringMembers[i].member = DDS_String_dup(DDS_QOS_ELEMENT_NAME_USE_XML_CONFIG);
    }
}

void DDS_DomainParticipantConfigParams_t_finalizeStringMember(char **member) {
    // A marker is left in place, since it is static storage; a freed member is set to null so that
    // it cannot be freed twice.
    if (*member == nullptr || isMarker(*member)) {
        return;
    }
    DDS_String_free(*member);
    *member = nullptr;
}

void DDS_DomainParticipantConfigParams_t_finalize(DDS_DomainParticipantConfigParams_t *self) {
    if (self == nullptr) {
        return;
    }
    for (const StringMember &m : kStringMembers) {
        DDS_DomainParticipantConfigParams_t_finalizeStringMember(&(self->*m.member));
    }
}

DDS_Boolean DDS_DomainParticipantConfigParams_t_copyStringMember(char **member, const char *text) {
    // DDS_String_replace works on the member's existing string, so a marker has to be detached
    // first.
    if (isMarker(*member)) {
        *member = nullptr;  // never freed
    }
    // A null result counts as failure only when there was text to copy; for a null text it is the
    // expected outcome.
    return DDS_String_replace(member, text) != nullptr || text == nullptr ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_DomainParticipantConfigParams_t *DDS_DomainParticipantConfigParams_t_copy(
    DDS_DomainParticipantConfigParams_t *self, const DDS_DomainParticipantConfigParams_t *src) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantConfigParams_t_copy";
    // When both pointers are null, the message names self.
    if (self == nullptr || src == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "src");
        return nullptr;
    }
    if (self == src) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self and src cannot be the same pointer");
        return nullptr;
    }
    self->domain_id = src->domain_id;
    for (const StringMember &m : kStringMembers) {
        if (!DDS_DomainParticipantConfigParams_t_copyStringMember(&(self->*m.member), src->*m.member)) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, m.name);
        }
    }
    return self;
}

DDS_Boolean DDS_DomainParticipantConfigParams_t_equals(const DDS_DomainParticipantConfigParams_t *left,
                                                       const DDS_DomainParticipantConfigParams_t *right) {
    if (left == nullptr || right == nullptr) {
        return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
    // The cheap number test comes first; the strings are then compared in table order up to the
    // first difference.
    if (left->domain_id != right->domain_id) {
        return DDS_BOOLEAN_FALSE;
    }
    for (const StringMember &m : kStringMembers) {
        if (!DDS_String_equals(left->*m.member, right->*m.member)) {
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

}  // extern "C"
