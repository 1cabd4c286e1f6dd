// The extension classes of the 38 configuration tags, registered by every
// configuration parser.  The type tags come from the type definitions;
// the application tags (domains, participants and what they hold) from
// the application objects.
#include <cstring>

#include "runtime/log_private.h"
#include "xml/xml_application.h"
#include "xml/xml_dds.h"
#include "xml/xml_parser.h"
#include "xml/xml_qos.h"
#include "xml/xml_qos_profile.h"
#include "xml/xml_type_code_parser.h"
#include "xml/xml_user_env.h"

// Creates one extension class for each row of a table of tags and registers them all with a
// parser. A row's family selects the callbacks, its user data kind selects the pointer handed to
// them, and the remaining columns set flags, reopening and the wording of failures. Registration
// runs in two passes, creating every class before registering the first, and a failure in either
// pass undoes the work of both. The parser also keeps a null-ended table of the type classes,
// filled by row position, so the order of the rows matters.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace {

// Chooses the set of callbacks in create. Several tags may share a family, as the QoS tags do, and
// their callbacks are then the same.
enum class Family { Dds, UserEnv, QosLibrary, QosProfile, Qos, Application, TypeTag };
// Chooses the pointer that userDataOf hands to the class: none, the parser, or the parser's
// include information.
enum class UserData { None, Parser, IncludeInfo };
// How a creation failure names the class.
enum class Naming { Tag, ClassName, Operation };

// One row of the table. flag1 and flag2 are passed on unchanged to the class's creation, and
// className is read only when naming is ClassName, so it is null in the other rows.
struct BuiltinClass {
    const char *tag;
    Family family;
    UserData userData;
    bool flag1;
    bool flag2;
    Naming naming;
    const char *className;  // for Naming::ClassName
    bool reopen;            // libraries read from several documents form one scope
};

// The rows from "types" to "include" must stay together at the end, because their position gives
// their slot in the parser's typeTagClasses. "type_library" is of the same family but stands just
// before them and so is not in that table. Each row of the Application family also needs an entry
// in kApplicationClasses.
constexpr BuiltinClass kBuiltinClasses[] = {
    {"dds", Family::Dds, UserData::None, false, true, Naming::Tag, nullptr, false},
    {"qos_library", Family::QosLibrary, UserData::None, true, false, Naming::Tag, nullptr, true},
    {"participant_qos", Family::Qos, UserData::Parser, false, false, Naming::Tag, nullptr, false},
    {"domain_participant_qos", Family::Qos, UserData::Parser, false, false, Naming::Tag, nullptr, false},
    {"topic_qos", Family::Qos, UserData::Parser, false, false, Naming::Tag, nullptr, false},
    {"publisher_qos", Family::Qos, UserData::Parser, false, false, Naming::Tag, nullptr, false},
    {"subscriber_qos", Family::Qos, UserData::Parser, false, false, Naming::Tag, nullptr, false},
    {"writer_qos", Family::Qos, UserData::Parser, false, false, Naming::Tag, nullptr, false},
    {"datawriter_qos", Family::Qos, UserData::Parser, false, false, Naming::Tag, nullptr, false},
    {"reader_qos", Family::Qos, UserData::Parser, false, false, Naming::Tag, nullptr, false},
    {"datareader_qos", Family::Qos, UserData::Parser, false, false, Naming::Tag, nullptr, false},
    {"qos_profile", Family::QosProfile, UserData::Parser, false, false, Naming::Tag, nullptr, false},
    {"participant_factory_qos", Family::Qos, UserData::Parser, false, false, Naming::Tag, nullptr, false},
    {"domain_library", Family::Application, UserData::None, true, false, Naming::ClassName, "DomainLibrary", true},
    {"domain", Family::Application, UserData::None, false, false, Naming::ClassName, "Domain", false},
    {"register_type", Family::Application, UserData::None, false, false, Naming::ClassName, "RegisterType", false},
    {"topic", Family::Application, UserData::None, false, false, Naming::ClassName, "Topic", false},
    {"domain_participant_library", Family::Application, UserData::None, true, false, Naming::Operation, nullptr, true},
    {"participant_library", Family::Application, UserData::None, false, false, Naming::Operation, nullptr, true},
    {"application", Family::Application, UserData::None, false, false, Naming::ClassName, "Application", false},
    {"domain_participant", Family::Application, UserData::None, false, false, Naming::ClassName, "Participant", false},
    {"publisher", Family::Application, UserData::None, false, false, Naming::ClassName, "Publisher", false},
    {"subscriber", Family::Application, UserData::None, false, false, Naming::ClassName, "Subscriber", false},
    {"data_writer", Family::Application, UserData::None, false, false, Naming::ClassName, "DataWriter", false},
    {"data_reader", Family::Application, UserData::None, false, false, Naming::ClassName, "DataReader", false},
    {"configuration_variables", Family::UserEnv, UserData::Parser, true, false, Naming::Tag, nullptr, false},
    {"type_library", Family::TypeTag, UserData::IncludeInfo, true, false, Naming::Tag, nullptr, true},
    {"types", Family::TypeTag, UserData::IncludeInfo, true, true, Naming::Tag, nullptr, false},
    {"module", Family::TypeTag, UserData::None, true, false, Naming::Tag, nullptr, false},
    {"enum", Family::TypeTag, UserData::None, true, false, Naming::Tag, nullptr, false},
    {"bitset", Family::TypeTag, UserData::None, true, false, Naming::Tag, nullptr, false},
    {"struct", Family::TypeTag, UserData::IncludeInfo, true, false, Naming::Tag, nullptr, false},
    {"valuetype", Family::TypeTag, UserData::IncludeInfo, true, false, Naming::Tag, nullptr, false},
    {"sparse_valuetype", Family::TypeTag, UserData::IncludeInfo, true, false, Naming::Tag, nullptr, false},
    {"union", Family::TypeTag, UserData::IncludeInfo, true, false, Naming::Tag, nullptr, false},
    {"typedef", Family::TypeTag, UserData::IncludeInfo, true, false, Naming::Tag, nullptr, false},
    {"const", Family::TypeTag, UserData::None, true, false, Naming::Tag, nullptr, false},
    {"include", Family::TypeTag, UserData::IncludeInfo, false, false, Naming::Tag, nullptr, false},
};

constexpr size_t kBuiltinCount = sizeof kBuiltinClasses / sizeof kBuiltinClasses[0];
// Adding or removing a row stops the build here until the count is changed, a reminder to look at
// kFirstTypeTagRow too.
static_assert(kBuiltinCount == 38, "every configuration tag has its class");

// Rows from "types" on fill the type-tag class table.
constexpr size_t kFirstTypeTagRow = 27;
// With 38 rows and a first type row of 27, the table takes 11 classes. This checks the number
// only: exchanging rows across the boundary would still compile and put a wrong class in the
// table.
static_assert(kBuiltinCount - kFirstTypeTagRow == DDS_XML_TYPE_TAG_CLASS_COUNT,
              "the type-tag table holds the type and include classes");

// The callbacks of an application tag's class; none writes back.
struct ApplicationCallbacks {
    // The key that createApplicationClass compares with a row's tag, letter case included.
    const char *tag;
    ZUVXMLExtensionClass_OnStartTagFunction on_start_tag;
    ZUVXMLExtensionClass_OnEndTagFunction on_end_tag;
    ZUVXMLExtensionClass_NewObjectFunction new_object;
    ZUVXMLExtensionClass_DeleteObjectFunction delete_object;
};

// Pastes the four callback names from one prefix, so DDS_XMLTopic gives DDS_XMLTopic_on_start_tag,
// DDS_XMLTopic_on_end_tag, DDS_XMLTopic_new and DDS_XMLTopic_delete. An object that lacks one of
// them fails to compile.
#define QOLV_APPLICATION_CLASS(TAG, C) \
    { TAG, C##_on_start_tag, C##_on_end_tag, C##_new, C##_delete }

// The tags "domain_participant_library", "participant_library" and "application" share the
// callbacks of one object, which can tell them apart only by the tag.
constexpr ApplicationCallbacks kApplicationClasses[] = {
    QOLV_APPLICATION_CLASS("domain_library", DDS_XMLDomainLibrary),
    QOLV_APPLICATION_CLASS("domain", DDS_XMLDomain),
    QOLV_APPLICATION_CLASS("register_type", DDS_XMLRegisterType),
    QOLV_APPLICATION_CLASS("topic", DDS_XMLTopic),
    QOLV_APPLICATION_CLASS("domain_participant_library", DDS_XMLParticipantLibrary),
    QOLV_APPLICATION_CLASS("participant_library", DDS_XMLParticipantLibrary),
    QOLV_APPLICATION_CLASS("application", DDS_XMLParticipantLibrary),
    QOLV_APPLICATION_CLASS("domain_participant", DDS_XMLParticipant),
    QOLV_APPLICATION_CLASS("publisher", DDS_XMLPublisher),
    QOLV_APPLICATION_CLASS("subscriber", DDS_XMLSubscriber),
    QOLV_APPLICATION_CLASS("data_writer", DDS_XMLDataWriter),
    QOLV_APPLICATION_CLASS("data_reader", DDS_XMLDataReader),
};

#undef QOLV_APPLICATION_CLASS

DDS_XMLExtensionClass *createApplicationClass(const BuiltinClass &row, void *data) {
    for (const ApplicationCallbacks &c : kApplicationClasses) {
        if (std::strcmp(c.tag, row.tag) != 0) continue;
        // The final null stands where the other families pass their save function.
        return DDS_XMLExtensionClass_new(row.tag, data, row.flag1, row.flag2, c.on_start_tag, c.on_end_tag,
                                         c.new_object, c.delete_object, nullptr);
    }
    // A row without callbacks ends up here, and the null makes the whole registration fail as a
    // creation failure.
    return nullptr;
}

// The pointer leads to the parser or into it, not to a copy, so the parser must stay in place for
// as long as a class may use it.
void *userDataOf(DDS_XMLParser *self, UserData kind) {
    switch (kind) {
        case UserData::Parser: return self;
        case UserData::IncludeInfo: return &self->includeInfo;
        case UserData::None: break;
    }
    return nullptr;
}

// Only the callbacks differ between the families; tag, user data and flags come from the row in
// every case. A null result means failure, and the caller logs it.
DDS_XMLExtensionClass *create(DDS_XMLParser *self, const BuiltinClass &row) {
    void *data = userDataOf(self, row.userData);
    switch (row.family) {
        case Family::Dds:
            return DDS_XMLExtensionClass_new(row.tag, data, row.flag1, row.flag2, DDS_XMLDds_on_start_tag,
                                             DDS_XMLDds_on_end_tag, DDS_XMLDds_new, DDS_XMLDds_delete, DDS_XMLDds_save);
        case Family::UserEnv:
            return DDS_XMLExtensionClass_new(row.tag, data, row.flag1, row.flag2, DDS_XMLUserEnv_onStartTag,
                                             DDS_XMLUserEnv_onEndTag, DDS_XMLUserEnv_new, DDS_XMLUserEnv_delete,
                                             nullptr);
        case Family::QosLibrary:
            return DDS_XMLExtensionClass_new(row.tag, data, row.flag1, row.flag2, DDS_XMLQosLibrary_on_start_tag,
                                             DDS_XMLQosLibrary_on_end_tag, DDS_XMLQosLibrary_new,
                                             DDS_XMLQosLibrary_delete, DDS_XMLQosLibrary_save);
        case Family::QosProfile:
            return DDS_XMLExtensionClass_new(row.tag, data, row.flag1, row.flag2, DDS_XMLQosProfile_on_start_tag,
                                             DDS_XMLQosProfile_on_end_tag, DDS_XMLQosProfile_new,
                                             DDS_XMLQosProfile_delete, DDS_XMLQosProfile_save);
        case Family::Qos:
            return DDS_XMLExtensionClass_new(row.tag, data, row.flag1, row.flag2, DDS_XMLQos_on_start_tag,
                                             DDS_XMLQos_on_end_tag, DDS_XMLQos_new, DDS_XMLQos_delete, DDS_XMLQos_save);
        case Family::TypeTag:
            // The type tags get their callbacks inside this call, so none are named here.
            return DDS_XMLTypeCodeParser_createTypeTagClass(row.tag, data, row.flag1, row.flag2, DDS_BOOLEAN_TRUE);
        case Family::Application: return createApplicationClass(row, data);
    }
    return nullptr;
}

// The wording depends on the row: "dds" gives "XML class extension <dds>", while "topic" gives
// "XML class extension Topic".
void logCreationFailure(const BuiltinClass &row, const char *method) {
    switch (row.naming) {
        case Naming::Tag:
            DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_CREATE_s, "XML class extension <%s>", row.tag);
            break;
        case Naming::ClassName:
            DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_CREATE_s, "XML class extension %s", row.className);
            break;
        case Naming::Operation:
            // Here the text itself carries the method's name and a closing newline, unlike the
            // other two wordings.
            DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_CREATE_s, "%s:!create XML class extension %s\n", method,
                                     row.tag);
            break;
    }
}

// Unregisters the classes of the table that are the ones made here, and
// deletes every class made here.
void undo(DDS_XMLParser *self, DDS_XMLExtensionClass *const made[kBuiltinCount]) {
    for (size_t i = 0; i < kBuiltinCount; ++i) {
        // Null entries are rows whose creation failed or was not reached.
        if (made[i] == nullptr) continue;
        // The parser may hold another class under the same tag, for instance when registering ours
        // was refused. Comparing the pointers leaves that one registered.
        if (ZUVXMLParser_findExtensionClass(&self->base, kBuiltinClasses[i].tag) == made[i]) {
            ZUVXMLParser_unregisterExtensionClass(&self->base, kBuiltinClasses[i].tag);
        }
        // Deleting comes after unregistering, so the parser is not left with a pointer to a freed
        // class.
        DDS_XMLExtensionClass_delete(made[i]);
    }
    // The table's entries point to classes just deleted, so it is cleared along with them.
    std::memset(self->typeTagClasses, 0, sizeof self->typeTagClasses);
}

}  // namespace

extern "C" {

DDS_Boolean DDS_XMLParser_register_builtin_extensions(DDS_XMLParser *self) {
    static const char *const METHOD = "DDS_XMLParser_register_builtin_extensions";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_BOOLEAN_FALSE;
    }
    std::memset(self->typeTagClasses, 0, sizeof self->typeTagClasses);
    // Starting from nulls lets undo tell the classes that exist from the rows not yet reached.
    DDS_XMLExtensionClass *made[kBuiltinCount] = {};
    for (size_t i = 0; i < kBuiltinCount; ++i) {
        // Nothing is registered during this pass, so a failed creation leaves the parser's
        // registered classes as they were.
        made[i] = create(self, kBuiltinClasses[i]);
        if (made[i] == nullptr) {
            logCreationFailure(kBuiltinClasses[i], METHOD);
            undo(self, made);
            return DDS_BOOLEAN_FALSE;
        }
        // Set before the class is registered, so the parser does not see it without its reopen
        // setting.
        ZUVXMLExtensionClass_setReopen(made[i], kBuiltinClasses[i].reopen ? ZUV_TRUE : ZUV_FALSE);
        // Row 27, "types", goes to slot 0 and row 37, "include", to slot 10.
        if (i >= kFirstTypeTagRow) self->typeTagClasses[i - kFirstTypeTagRow] = made[i];
    }
    // The slot after the last class ends the table, so the array needs one element more than the
    // class count.
    self->typeTagClasses[DDS_XML_TYPE_TAG_CLASS_COUNT] = nullptr;
    for (size_t i = 0; i < kBuiltinCount; ++i) {
        // If this fails at some row, undo takes back the rows registered before it and deletes all
        // 38 classes, including those not yet registered.
        if (!ZUVXMLParser_registerExtensionClass(&self->base, made[i])) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_ANY_s, "Error registering the extension %s\n",
                                     kBuiltinClasses[i].tag);
            undo(self, made);
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_XMLParser_unregister_builtin_extensions(DDS_XMLParser *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_XMLParser_unregister_builtin_extensions", DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    for (const BuiltinClass &row : kBuiltinClasses) {
        // No list of created classes is kept after registration, so they are found again by tag.
        // Unregistering hands the class back, and deleting it is then this function's task.
        DDS_XMLExtensionClass *cls = ZUVXMLParser_unregisterExtensionClass(&self->base, row.tag);
        // A tag with no class registered gives null and is passed over, so calling this again
        // after a full removal deletes nothing twice.
        if (cls != nullptr) DDS_XMLExtensionClass_delete(cls);
    }
    // The table only borrows its pointers from the registered classes and must not keep them once
    // those are gone.
    std::memset(self->typeTagClasses, 0, sizeof self->typeTagClasses);
}

}  // extern "C"
