// The XML configuration parser: life cycle, extension classes, and the
// parse of files, text and document type definitions given as sequences.
#include "xml/xml_parser.h"

#include <cstring>
#include <type_traits>

#include "dds_c/dds_c_infrastructure_records.h"
#include "dds_c/dds_c_sequence_util.h"
#include "dds_c/dds_c_version.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_file.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"
#include "xml/xml_dds.h"
#include "xml/xml_element_helpers.h"

#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace {

using qolv::xml::checkArgument;

// The DTD to hand to the core: the caller's, or the built-in one for 0.
void dtdChoice(const char *const *&dtd, int &count) {
    if (count == 0) {
        dtd = DDS_XML_DTD;
        count = DDS_XML_DTD_CHUNK_COUNT;
    }
}

// The root object of a configuration document, when root is one.
DDS_XMLDds *asDdsRoot(DDS_XMLObject *root) {
    DDS_XMLExtensionClass *cls = ZUVXMLObject_getExtensionClass(root);
    return cls != nullptr && cls->newObject == DDS_XMLDds_new ? reinterpret_cast<DDS_XMLDds *>(root) : nullptr;
}

// The root's default-profile slots as they were before a parse: a failed
// parse deletes the objects it created, and a slot must not be left
// pointing at one of them.
class DefaultSlots {
public:
    explicit DefaultSlots(DDS_XMLObject *parent) : root_(asDdsRoot(parent)) {
        if (root_ != nullptr) {
            qos_ = root_->defaultQosProfile;
            factory_ = root_->defaultParticipantFactoryProfile;
        }
    }
    void restore() const {
        if (root_ == nullptr) return;
        root_->defaultQosProfile = qos_;
        root_->defaultParticipantFactoryProfile = factory_;
    }

private:
    DDS_XMLDds *root_;
    DDS_XMLObject *qos_ = nullptr;
    DDS_XMLObject *factory_ = nullptr;
};

void afterSuccess(DDS_XMLParser *self, DDS_XMLObject *root) {
    if (!self->ignoreIsDefaultQosAttribute) return;
    if (DDS_XMLDds *dds = asDdsRoot(root)) {
        dds->defaultQosProfile = nullptr;
        dds->defaultParticipantFactoryProfile = nullptr;
    }
}

// After a failed parse of a document that declares another version than
// this library's, says that the difference may be the cause.
void checkVersion(DDS_XMLParser *self, const char *method) {
    if (self->base.errorState != ZUV_XML_PARSER_ERROR_DOCUMENT) return;
    const char *declared = ZUVXMLParser_getLastXmlVersion(&self->base);
    if (declared == nullptr) return;
    DDS_ProductVersion_t version;
    DDS_ProductVersion_get_zuvdds_version(&version);
    char own[64];
    if (ZUVOsapiUtility_snprintf(own, sizeof own - 1, "%d.%d.%d", version.major, version.minor, version.release) < 0) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "Product version string");
        return;
    }
    if (std::strcmp(declared, own) != 0) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILURE_TEMPLATE,
                                 "The version declared in this file ('%s') is different from the version of ZUV Data "
                                 "Distribution Service ('%s'). If these versions are not compatible, that "
                                 "incompatibility could be the cause of the parsing error",
                                 declared, own);
    }
}

void freeCurrentDirectory(DDS_XMLParser *self) {
    ZUVOsapiHeap_freeString(self->includePathList[0]);
    self->includePathList[0] = nullptr;
    self->includePathList[1] = nullptr;
}

// Keeps the directory part of path, its separator included ('/' or '\'),
// as the current directory; none for a bare name.  FALSE when out of
// memory.
bool setCurrentDirectory(DDS_XMLParser *self, const char *path, const char *method) {
    freeCurrentDirectory(self);
    size_t length = std::strlen(path);
    char *copy = REDAString_duplicate(path);
    if (copy == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "include path (%lu bytes)",
                                 static_cast<unsigned long>(length));
        return false;
    }
    size_t cut = length;
    while (cut > 0 && copy[cut - 1] != '/' && copy[cut - 1] != '\\') --cut;
    if (cut == 0) {
        ZUVOsapiHeap_freeString(copy);
        return true;
    }
    copy[cut] = '\0';
    self->includePathList[0] = copy;
    return true;
}

// The chunks of a DTD given as a string sequence; false (logged) for a
// length that does not fit a chunk count.
bool dtdOfSequence(const DDS_StringSeq *seq, const char *const *&dtd, int &count, const char *method) {
    DDS_Long length = seq != nullptr ? DDS_StringSeq_get_length(seq) : 0;
    if (length < 0) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                                 "Length of string_profile_dtd (%u) exceeds %u.\n", static_cast<unsigned>(length),
                                 0x7fffffffu);
        return false;
    }
    count = length;
    dtd = length == 0 ? nullptr : DDS_StringSeq_get_contiguous_buffer(seq);
    return true;
}

// A default QoS record: initialized (its flag set right after, so that a
// finalize undoes exactly that), then filled with the built-in default.
// A default that could not be filled in (out of memory) fails too, rather
// than leave profiles handing out a partial record.
template <typename Qos, typename Result>
bool initializeDefault(Qos &qos, DDS_Long &initialized, DDS_ReturnCode_t (*initialize)(Qos *),
                       Result (*getDefault)(Qos *), const char *method) {
    if (initialize(&qos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_INIT_FAILURE_s, "default QoS");
        return false;
    }
    initialized = 1;
    if constexpr (std::is_void_v<Result>) {
        getDefault(&qos);
    } else if (getDefault(&qos) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "default QoS");
        return false;
    }
    return true;
}

template <typename Qos>
void finalizeDefault(Qos &qos, DDS_Long &initialized, DDS_ReturnCode_t (*finalize)(Qos *)) {
    if (!initialized) return;
    finalize(&qos);
    initialized = 0;
}

}  // namespace

extern "C" {

// ---- Life cycle ------------------------------------------------------------

DDS_Boolean DDS_XMLParser_initialize_w_params(DDS_XMLParser *self, DDS_Boolean ignore_is_default_qos) {
    static const char *const METHOD = "DDS_XMLParser_initialize_w_params";
    if (!checkArgument(self, METHOD, "self")) return DDS_BOOLEAN_FALSE;
    if (self->base.initialized == ZUV_XML_INITIALIZED_MARKER) return DDS_BOOLEAN_TRUE;
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    if (!ZUVXMLParser_initialize(&self->base)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "parser");
        return DDS_BOOLEAN_FALSE;
    }
    self->ignoreIsDefaultQosAttribute = ignore_is_default_qos ? 1 : 0;
    ZUVXMLContext_initialize(&self->context);

    // The participant's default first, with messages of its own.
    if (DDS_DomainParticipantQos_initialize(&self->defaultParticipantQos) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "Participant QoS");
        DDS_XMLParser_finalize(self);
        return DDS_BOOLEAN_FALSE;
    }
    self->defaultParticipantQosInitialized = 1;
    if (DDS_DomainParticipantQos_get_defaultI(&self->defaultParticipantQos) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "Default Participant QoS");
        DDS_XMLParser_finalize(self);
        return DDS_BOOLEAN_FALSE;
    }
    if (!initializeDefault(self->defaultParticipantFactoryQos, self->defaultParticipantFactoryQosInitialized,
                           DDS_DomainParticipantFactoryQos_initialize, DDS_DomainParticipantFactoryQos_get_defaultI,
                           METHOD) ||
        !initializeDefault(self->defaultTopicQos, self->defaultTopicQosInitialized, DDS_TopicQos_initialize,
                           DDS_TopicQos_get_defaultI, METHOD) ||
        !initializeDefault(self->defaultPublisherQos, self->defaultPublisherQosInitialized, DDS_PublisherQos_initialize,
                           DDS_PublisherQos_get_defaultI, METHOD) ||
        !initializeDefault(self->defaultSubscriberQos, self->defaultSubscriberQosInitialized,
                           DDS_SubscriberQos_initialize, DDS_SubscriberQos_get_defaultI, METHOD) ||
        !initializeDefault(self->defaultDataWriterQos, self->defaultDataWriterQosInitialized,
                           DDS_DataWriterQos_initialize, DDS_DataWriterQos_get_defaultI, METHOD) ||
        !initializeDefault(self->defaultDataReaderQos, self->defaultDataReaderQosInitialized,
                           DDS_DataReaderQos_initialize, DDS_DataReaderQos_get_defaultI, METHOD)) {
        DDS_XMLParser_finalize(self);
        return DDS_BOOLEAN_FALSE;
    }

    self->includeInfo.unboundedStringMaxLength = 0x7fffffff;
    self->includeInfo.unboundedSequenceMaxLength = 0x7fffffff;
    self->includeInfo.includePaths = self->includePathList;
    self->includeInfo.extensionClasses = self->typeTagClasses;
    self->includeInfo.currentFilePath[0] = '\0';

    self->fileInfoList = DDS_XMLFileInfoList_new();
    if (self->fileInfoList == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_CREATE_s, "XML include file info list");
        DDS_XMLParser_finalize(self);
        return DDS_BOOLEAN_FALSE;
    }
    self->includeInfo.fileInfoList = self->fileInfoList;

    if (!DDS_XMLParser_register_builtin_extensions(self)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_s, "Error registering builtin XML extensions");
        DDS_XMLParser_finalize(self);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_XMLParser_initialize(DDS_XMLParser *self) {
    return DDS_XMLParser_initialize_w_params(self, DDS_BOOLEAN_FALSE);
}

void DDS_XMLParser_finalize(DDS_XMLParser *self) {
    if (!checkArgument(self, "DDS_XMLParser_finalize", "self")) return;
    if (self->base.initialized != ZUV_XML_INITIALIZED_MARKER) return;
    DDS_XMLParser_unregister_builtin_extensions(self);
    finalizeDefault(self->defaultParticipantQos, self->defaultParticipantQosInitialized,
                    DDS_DomainParticipantQos_finalize);
    finalizeDefault(self->defaultParticipantFactoryQos, self->defaultParticipantFactoryQosInitialized,
                    DDS_DomainParticipantFactoryQos_finalize);
    finalizeDefault(self->defaultTopicQos, self->defaultTopicQosInitialized, DDS_TopicQos_finalize);
    finalizeDefault(self->defaultPublisherQos, self->defaultPublisherQosInitialized, DDS_PublisherQos_finalize);
    finalizeDefault(self->defaultSubscriberQos, self->defaultSubscriberQosInitialized, DDS_SubscriberQos_finalize);
    finalizeDefault(self->defaultDataWriterQos, self->defaultDataWriterQosInitialized, DDS_DataWriterQos_finalize);
    finalizeDefault(self->defaultDataReaderQos, self->defaultDataReaderQosInitialized, DDS_DataReaderQos_finalize);
    freeCurrentDirectory(self);
    ZUVOsapiHeap_freeString(self->qos_text_buffers);
    self->qos_text_buffers = nullptr;
    DDS_XMLFileInfoList_delete(self->fileInfoList);
    self->fileInfoList = nullptr;
    self->includeInfo.fileInfoList = nullptr;
    ZUVXMLParser_finalize(&self->base);
}

DDS_XMLParser *DDS_XMLParser_new_w_params(DDS_Boolean ignore_is_default_qos) {
    static const char *const METHOD = "DDS_XMLParser_new_w_params";
    DDS_XMLParser *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_XMLParser)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_XMLParser)));
        return nullptr;
    }
    if (!DDS_XMLParser_initialize_w_params(self, ignore_is_default_qos)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "parser");
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    return self;
}

DDS_XMLParser *DDS_XMLParser_new(void) { return DDS_XMLParser_new_w_params(DDS_BOOLEAN_FALSE); }

void DDS_XMLParser_delete(DDS_XMLParser *self) {
    if (!checkArgument(self, "DDS_XMLParser_delete", "self")) return;
    DDS_XMLParser_finalize(self);
    ZUVOsapiHeap_freeStructure(self);
}

// ---- Parsing -----------------------------------------------------------------

DDS_XMLObject *DDS_XMLParser_parse_from_file(DDS_XMLParser *self, const char *const *dtd_str, int dtd_size,
                                             const char *file_name, DDS_XMLObject *parent) {
    static const char *const METHOD = "DDS_XMLParser_parse_from_file";
    if (self == nullptr || file_name == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    if (dtd_str == nullptr && dtd_size != 0) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "dtd_str");
        return nullptr;
    }
    if (!setCurrentDirectory(self, file_name, METHOD)) return nullptr;
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, METHOD, ZUV_LOG_GET_TEMPLATE, "Loading file: %s",
                              file_name);

    DDS_XMLFileInfoList_clear(self->fileInfoList);
    DDS_Long alreadyPresent = 0;
    if (!DDS_XMLFileInfoList_assertFile(self->fileInfoList, &alreadyPresent, file_name)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_ASSERT_TEMPLATE, "file into XML file info list");
        return nullptr;
    }
    self->includeInfo.currentFilePath[0] = '\0';
    if (ZUVOsapiUtility_isGetFilePathSupported() &&
        !ZUVOsapiUtility_getFilePath(self->includeInfo.currentFilePath, DDS_XML_PATH_LENGTH_MAX, file_name)) {
        self->includeInfo.currentFilePath[0] = '\0';
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "Path of current file '%s'.\n",
                                 file_name);
    }

    dtdChoice(dtd_str, dtd_size);
    ++self->parse_serial;
    DefaultSlots slots(parent);
    DDS_XMLObject *root = ZUVXMLParser_parseFromFile(&self->base, dtd_str, dtd_size, file_name, parent, nullptr);
    if (root == nullptr) {
        slots.restore();
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE, "File: %s", file_name);
        checkVersion(self, METHOD);
        return nullptr;
    }
    afterSuccess(self, root);
    return root;
}

DDS_XMLObject *DDS_XMLParser_parse_from_string(DDS_XMLParser *self, const char *const *dtd_str, int dtd_size,
                                               const char *const *xml_str, int xml_size, DDS_XMLObject *parent) {
    static const char *const METHOD = "DDS_XMLParser_parse_from_string";
    if (self == nullptr || xml_str == nullptr || xml_size == 0) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    if (dtd_str == nullptr && dtd_size != 0) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "dtd_str");
        return nullptr;
    }
    freeCurrentDirectory(self);
    self->includeInfo.currentFilePath[0] = '\0';
    // The files read once per parse are this parse's: a file an earlier
    // (maybe failed) parse included is read again.
    DDS_XMLFileInfoList_clear(self->fileInfoList);
    dtdChoice(dtd_str, dtd_size);
    ++self->parse_serial;
    DefaultSlots slots(parent);
    DDS_XMLObject *root =
        ZUVXMLParser_parseFromString(&self->base, dtd_str, dtd_size, xml_str, xml_size, parent, nullptr);
    if (root == nullptr) {
        slots.restore();
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_s, "Error parsing string");
        checkVersion(self, METHOD);
        return nullptr;
    }
    afterSuccess(self, root);
    return root;
}

DDS_XMLObject *DDS_XMLParser_parseFromStringProfileDtdAndFile(DDS_XMLParser *self,
                                                              const DDS_StringSeq *string_profile_dtd,
                                                              const char *file_name, DDS_XMLObject *parent) {
    const char *const *dtd = nullptr;
    int count = 0;
    if (!dtdOfSequence(string_profile_dtd, dtd, count, "DDS_XMLParser_parseFromStringProfileDtdAndFile")) {
        return nullptr;
    }
    return DDS_XMLParser_parse_from_file(self, dtd, count, file_name, parent);
}

DDS_XMLObject *DDS_XMLParser_parseFromStringProfileDtdAndString(DDS_XMLParser *self,
                                                                const DDS_StringSeq *string_profile_dtd,
                                                                const char *const *xml_str, int xml_size,
                                                                DDS_XMLObject *parent) {
    const char *const *dtd = nullptr;
    int count = 0;
    if (!dtdOfSequence(string_profile_dtd, dtd, count, "DDS_XMLParser_parseFromStringProfileDtdAndString")) {
        return nullptr;
    }
    return DDS_XMLParser_parse_from_string(self, dtd, count, xml_str, xml_size, parent);
}

const char *DDS_XMLParser_get_last_xml_version(DDS_XMLParser *self) {
    if (!checkArgument(self, "DDS_XMLParser_get_last_xml_version", "self")) return nullptr;
    return ZUVXMLParser_getLastXmlVersion(&self->base);
}

void DDS_XMLParser_free_dom(DDS_XMLParser *self, DDS_XMLObject *root) {
    static const char *const METHOD = "DDS_XMLParser_free_dom";
    if (!checkArgument(self, METHOD, "self") || !checkArgument(root, METHOD, "DOM")) return;
    ZUVXMLParser_freeDOM(root);
}

// ---- Extension classes ---------------------------------------------------------

DDS_Boolean DDS_XMLParser_register_extension_class(DDS_XMLParser *self, DDS_XMLExtensionClass *extension) {
    static const char *const METHOD = "DDS_XMLParser_register_extension_class";
    if (!checkArgument(self, METHOD, "self") || !checkArgument(extension, METHOD, "extension")) {
        return DDS_BOOLEAN_FALSE;
    }
    if (!ZUVXMLParser_registerExtensionClass(&self->base, extension)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_s, "Error registering extension");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_XMLExtensionClass *DDS_XMLParser_find_extension_class(DDS_XMLParser *self, const char *tagName) {
    static const char *const METHOD = "DDS_XMLParser_find_extension_class";
    if (!checkArgument(self, METHOD, "self") || !checkArgument(tagName, METHOD, "tagName")) {
        return nullptr;
    }
    return ZUVXMLParser_findExtensionClass(&self->base, tagName);
}

DDS_XMLExtensionClass *DDS_XMLParser_unregister_extension_class(DDS_XMLParser *self, const char *tagName) {
    static const char *const METHOD = "DDS_XMLParser_unregister_extension_class";
    if (!checkArgument(self, METHOD, "self") || !checkArgument(tagName, METHOD, "tagName")) {
        return nullptr;
    }
    return ZUVXMLParser_unregisterExtensionClass(&self->base, tagName);
}

DDS_Boolean DDS_XMLExtensionClass_initialize(DDS_XMLExtensionClass *self, const char *tag_name, void *user_data,
                                             DDS_Boolean flag1, DDS_Boolean flag2,
                                             ZUVXMLExtensionClass_OnStartTagFunction on_start_tag_fcn,
                                             ZUVXMLExtensionClass_OnEndTagFunction on_end_tag_fcn,
                                             ZUVXMLExtensionClass_NewObjectFunction new_object_fcn,
                                             ZUVXMLExtensionClass_DeleteObjectFunction delete_object_fcn,
                                             ZUVXMLExtensionClass_SaveFunction save_fcn) {
    static const char *const METHOD = "DDS_XMLExtensionClass_initialize";
    if (!checkArgument(self, METHOD, "self") || !checkArgument(tag_name, METHOD, "tag_name") ||
        !checkArgument(reinterpret_cast<void *>(on_start_tag_fcn), METHOD, "on_start_tag_fcn") ||
        !checkArgument(reinterpret_cast<void *>(on_end_tag_fcn), METHOD, "on_end_tag_fcn") ||
        !checkArgument(reinterpret_cast<void *>(new_object_fcn), METHOD, "new_object_fcn") ||
        !checkArgument(reinterpret_cast<void *>(delete_object_fcn), METHOD, "delete_object_fcn")) {
        return DDS_BOOLEAN_FALSE;
    }
    if (!ZUVXMLExtensionClass_initialize(self, tag_name, user_data, flag1 ? 1 : 0, flag2 ? 1 : 0, on_start_tag_fcn,
                                         on_end_tag_fcn, new_object_fcn, delete_object_fcn, save_fcn)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML extension class");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_XMLExtensionClass *DDS_XMLExtensionClass_new(const char *tag_name, void *user_data, DDS_Boolean flag1,
                                                 DDS_Boolean flag2,
                                                 ZUVXMLExtensionClass_OnStartTagFunction on_start_tag_fcn,
                                                 ZUVXMLExtensionClass_OnEndTagFunction on_end_tag_fcn,
                                                 ZUVXMLExtensionClass_NewObjectFunction new_object_fcn,
                                                 ZUVXMLExtensionClass_DeleteObjectFunction delete_object_fcn,
                                                 ZUVXMLExtensionClass_SaveFunction save_fcn) {
    static const char *const METHOD = "DDS_XMLExtensionClass_new";
    if (!checkArgument(tag_name, METHOD, "tag_name") ||
        !checkArgument(reinterpret_cast<void *>(on_start_tag_fcn), METHOD, "on_start_tag_fcn") ||
        !checkArgument(reinterpret_cast<void *>(on_end_tag_fcn), METHOD, "on_end_tag_fcn") ||
        !checkArgument(reinterpret_cast<void *>(new_object_fcn), METHOD, "new_object_fcn") ||
        !checkArgument(reinterpret_cast<void *>(delete_object_fcn), METHOD, "delete_object_fcn")) {
        return nullptr;
    }
    DDS_XMLExtensionClass *cls =
        ZUVXMLExtensionClass_new(tag_name, user_data, flag1 ? 1 : 0, flag2 ? 1 : 0, on_start_tag_fcn, on_end_tag_fcn,
                                 new_object_fcn, delete_object_fcn, save_fcn);
    if (cls == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_CREATION_FAILURE_s, "XML extension class");
    }
    return cls;
}

void DDS_XMLExtensionClass_finalize(DDS_XMLExtensionClass *self) {
    if (!checkArgument(self, "DDS_XMLExtensionClass_finalize", "self")) return;
    ZUVXMLExtensionClass_finalize(self);
}

void DDS_XMLExtensionClass_delete(DDS_XMLExtensionClass *self) {
    if (!checkArgument(self, "DDS_XMLExtensionClass_delete", "self")) return;
    ZUVXMLExtensionClass_delete(self);
}

const char *DDS_XMLExtensionClass_get_tag_name(const DDS_XMLExtensionClass *self) {
    if (!checkArgument(self, "DDS_XMLExtensionClass_get_tag_name", "self")) return nullptr;
    return ZUVXMLExtensionClass_getTagName(self);
}

void *DDS_XMLExtensionClass_get_user_data(const DDS_XMLExtensionClass *self) {
    if (!checkArgument(self, "DDS_XMLExtensionClass_get_user_data", "self")) return nullptr;
    return ZUVXMLExtensionClass_getUserData(self);
}

}  // extern "C"
