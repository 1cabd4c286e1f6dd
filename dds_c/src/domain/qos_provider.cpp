// The QoS provider's record and the loading of its documents: the
// built-in texts, the installation's profile file, the list of sources in
// QOLV_QOS_PROFILES, the working directory's two files, then the sources
// of the profile policy.  Any failure discards everything loaded so far.
#include "domain/qos_provider.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dds_c/dds_c_infrastructure_records.h"
#include "dds_c/dds_c_sequence_util.h"
#include "dds_c/dds_c_string.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_file.h"
#include "runtime/log_private.h"
#include "xml/xml_dds.h"
#include "xml/xml_parser.h"

#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// Size of the buffers that receive environment variables and paths.
constexpr size_t kPathBufferSize = 4096;
// Room for the versioned resource directory name. The fixed text of
// "/resource/qos_profiles_%d.%d.%d/xml" takes 29 characters and three 32-bit integers take at most
// 11 each, so the longest result is 62 characters and its terminator.
constexpr size_t kDirectoryBufferSize = 128;

// Frees the tree and clears the root.
void freeTree(DDS_QosProvider *self) {
    // The pending mark goes together with the tree, so freeing also cancels a postponed parse of
    // the built-in documents. The provider then counts as not loaded, and the next load starts
    // from nothing.
    self->builtin_pending = DDS_BOOLEAN_FALSE;
    if (self->root != nullptr) {
        DDS_XMLParser_free_dom(self->parser, self->root);
        self->root = nullptr;
    }
}

// The document type definition of the documents a user names.
const DDS_StringSeq *dtdOf(const DDS_QosProvider *self) { return &self->profile_qos.string_profile_dtd; }

// Declared ahead because parseFile and parseText call it first, while its body needs
// parseBuiltinDocuments further down.
bool completeBuiltins(DDS_QosProvider *self);

// Parses a file into the tree; the root it returns (or null) becomes the
// provider's root on success.
bool parseFile(DDS_QosProvider *self, const char *path) {
    if (!completeBuiltins(self)) return false;
    // Read after completeBuiltins, which may have just set the root. Taken earlier, base could be
    // null and the new document would be parsed without the built-in ones beneath it.
    DDS_XMLObject *base = self->root;
    DDS_XMLObject *root = DDS_XMLParser_parseFromStringProfileDtdAndFile(self->parser, dtdOf(self), path, base);
    if (root == nullptr) return false;
    self->root = root;
    return true;
}

// Works like parseFile, for a text held in count pieces that go to the parser in one call. The
// pieces are borrowed for the length of the call, and the provider's root pointer changes only on
// success.
bool parseText(DDS_QosProvider *self, const char *const *pieces, int count) {
    if (!completeBuiltins(self)) return false;
    DDS_XMLObject *base = self->root;
    DDS_XMLObject *root =
        DDS_XMLParser_parseFromStringProfileDtdAndString(self->parser, dtdOf(self), pieces, count, base);
    if (root == nullptr) return false;
    self->root = root;
    return true;
}

// Opens and closes the file: whether it can be read.
bool canOpen(const char *path) {
    ZUVOsapiFile *file = ZUVOsapiFile_open(path, "rb");
    if (file == nullptr) return false;
    (void)ZUVOsapiFile_close(file);
    return true;
}

// An environment variable into a buffer of kPathBufferSize characters;
// false when the buffer cannot be allocated.
bool readVariable(const char *method, const char *variable, const char *what, std::unique_ptr<char[]> &buffer,
                  const char **value) {
    // The non-throwing new turns exhausted memory into a null pointer, which callers get as a
    // logged false instead of an exception. The buffer belongs to the caller because the value may
    // point into it, so it has to live as long as the value is read.
    buffer.reset(new (std::nothrow) char[kPathBufferSize]);
    if (buffer == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "%s", what);
        return false;
    }
    *value = ZUVOsapi_envVarOrFileGet(buffer.get(), kPathBufferSize, variable, nullptr, '\0');
    return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Drops blanks at both ends and keeps those inside: "  a b" followed by a newline has begin 2 and
// end 5 and gives "a b". A text of nothing but blanks gives an empty string, since the second loop
// stops at begin.
std::string trimmed(const std::string &text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Whether a scheme starts at from, blanks skipped.
bool schemeFollows(const std::string &content, size_t from) {
    while (from < content.size() && isBlank(content[from])) ++from;
    // A comparison that runs past the end of the content just sees a shorter text and fails. The
    // start itself must not lie beyond the end, or compare throws; elementEnd passes at most the
    // position after a bar, which is at worst the size.
    return content.compare(from, 6, "str://") == 0 || content.compare(from, 7, "file://") == 0;
}

// Where the element that starts at begin ends: at the next "|" whose
// following text (blanks skipped) begins with a scheme, or at the end.
size_t elementEnd(const std::string &content, size_t begin) {
    for (size_t bar = content.find('|', begin); bar != std::string::npos; bar = content.find('|', bar + 1)) {
        if (schemeFollows(content, bar + 1)) return bar;
    }
    return content.size();
}

// The alternatives of a group as [begin, end) ranges of its content;
// false when there are more than the limit.
bool splitAlternatives(const std::string &content, std::vector<std::pair<size_t, size_t>> &alternatives) {
    size_t begin = 0;
    for (;;) {
        if (alternatives.size() == DDS_XML_URL_GROUP_MAX_ALTERNATIVES) return false;
        const size_t end = elementEnd(content, begin);
        alternatives.emplace_back(begin, end);
        if (end >= content.size()) return true;
        begin = end + 1;
    }
}

// Whether the switch leaves the built-in documents on (any value but one
// starting with '0'); false after a message when it cannot be read.
bool readBuiltinSwitch(const char *method, bool *on) {
    std::unique_ptr<char[]> buffer;
    const char *value = nullptr;
    if (!readVariable(method, DDS_QOS_PROVIDER_BUILTIN_SWITCH_VARIABLE, "currentEnvVar", buffer, &value)) return false;
    *on = value == nullptr || value[0] != '0';
    return true;
}

// Whether the variable is set; true when it cannot be read (the load then
// reads it and reports).
bool variableMaySet(const char *method, const char *variable) {
    std::unique_ptr<char[]> buffer;
    const char *value = nullptr;
    // Answering true on a failed read steers the load away from the postponed path. The full load
    // then reads the variable again and can return the error, which this function has no way to
    // do.
    return !readVariable(method, variable, "envVarValue", buffer, &value) || value != nullptr;
}

// Whether a load would find no document but the built-in ones and no
// default to check against them: the installation, the environment, the
// working directory and the policy name nothing.
bool onlyBuiltinsToLoad(const DDS_QosProvider *self, const char *method) {
    // A postponed load returns before DDS_QosProvider_update_default_profileI, the step that
    // replaces default names the documents do not hold. A provider with a default name already set
    // must therefore take the full load.
    if (self->default_library != nullptr || self->default_profile_library != nullptr ||
        self->default_profile != nullptr) {
        return false;
    }
    const DDS_ProfileQosPolicy &policy = self->profile_qos;
    if (DDS_StringSeq_get_length(&policy.url_profile) > 0 || DDS_StringSeq_get_length(&policy.string_profile) > 0) {
        return false;
    }
    if (!policy.ignore_resource_profile && variableMaySet(method, DDS_QOS_PROVIDER_HOME_VARIABLE)) return false;
    if (!policy.ignore_environment_profile && variableMaySet(method, DDS_QOS_PROVIDER_URL_LIST_VARIABLE)) {
        return false;
    }
    // The two files count only when the policy lets the working directory be read. They come last,
    // so the file system is not touched when a policy entry or a variable has already settled the
    // answer.
    return policy.ignore_user_profile ||
           (!canOpen(DDS_QOS_PROVIDER_PROFILES_FILE) && !canOpen(DDS_QOS_PROVIDER_USER_PROFILES_FILE));
}

// Parses the built-in documents into an empty tree; false after a message
// (the tree then stays empty).
bool parseBuiltinDocuments(DDS_XMLParser *parser, DDS_XMLObject **root) {
    static const char *const METHOD = "DDS_QosProvider_load_builtin_profilesI";
    // The order matters: the libraries document is parsed with the tree of the root document as
    // its base.
    const DDS_QosProviderBuiltinDocument documents[] = {DDS_QosProvider_get_builtin_root_documentI(),
                                                        DDS_QosProvider_get_builtin_libraries_documentI()};
    // The built-in documents are read as the built-in definition gives
    // them, whatever the policy names.  They are not validated against
    // it again at each load: they are part of the library, checked when
    // it is built, and validating them took a third of the processor
    // time of creating a participant.
    const ZUVBoolean validating = ZUVXMLParser_getValidation(&parser->base);
    ZUVXMLParser_setValidation(&parser->base, ZUV_FALSE);
    bool parsed = true;
    for (const DDS_QosProviderBuiltinDocument &document : documents) {
        if (document.chunk_count <= 0) continue;
        DDS_XMLObject *merged =
            DDS_XMLParser_parse_from_string(parser, nullptr, 0, document.chunks, document.chunk_count, *root);
        // When the second document fails, *root still refers to the tree of the first. Both
        // completeBuiltins and DDS_QosProvider_load_profilesI free the tree after a failure, so
        // the half-built one is not kept.
        if (merged == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_LOAD_PROFILE_FAILURE);
            parsed = false;
            break;
        }
        *root = merged;
    }
    ZUVXMLParser_setValidation(&parser->base, validating);
    return parsed;
}

// Parses the pending built-in documents, before anything else joins the
// tree; false when they fail, the tree then discarded.
bool completeBuiltins(DDS_QosProvider *self) {
    if (!self->builtin_pending) return true;
    // Cleared before the parse, so the postponed work is tried once. After a failure the provider
    // has neither a root nor the mark and reports itself as not loaded; another load call can then
    // begin again.
    self->builtin_pending = DDS_BOOLEAN_FALSE;
    if (parseBuiltinDocuments(self->parser, &self->root)) return true;
    freeTree(self);
    return false;
}

}  // namespace

extern "C" {

// ---- Life cycle ------------------------------------------------------------------

DDS_Boolean DDS_QosProvider_initialize(DDS_QosProvider *self, const DDS_ProfileQosPolicy *profile_qos) {
    // The memory is overwritten without freeing what it held, so it must not be a provider still
    // in use. On failure whatever was set up here is released again, and the caller has nothing to
    // finalize. A null profile_qos keeps the policy as initialized.
    static const char *const METHOD = "DDS_QosProvider_initialize";
    *self = DDS_QosProvider{};
    DDS_ProfileQosPolicy_initialize(&self->profile_qos);
    if (profile_qos != nullptr && DDS_ProfileQosPolicy_copy(&self->profile_qos, profile_qos) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_COPY_FAILURE_s, "profile QoS");
        DDS_ProfileQosPolicy_finalize(&self->profile_qos);
        return DDS_BOOLEAN_FALSE;
    }
    // The parser takes one of its settings from the policy, so the policy has to be copied first.
    self->parser = DDS_XMLParser_new_w_params(self->profile_qos.ignore_is_default_qos_attribute);
    if (self->parser == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_CREATION_FAILURE_s, "QosProvider ZUVXMLParser_new");
        DDS_ProfileQosPolicy_finalize(&self->profile_qos);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_QosProvider *DDS_QosProvider_new(const DDS_ProfileQosPolicy *profile_qos) {
    static const char *const METHOD = "DDS_QosProvider_new";
    DDS_QosProvider *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, DDS_QosProvider)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "allocate DDS_QosProvider");
        return nullptr;
    }
    if (!DDS_QosProvider_initialize(self, profile_qos)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "DDS_QosProvider");
        // A failed initialization has already released the policy and holds no parser, so just the
        // structure itself is left to free.
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    return self;
}

void DDS_QosProvider_finalize(DDS_QosProvider *self) {
    if (self == nullptr) return;
    // The tree is freed through the parser, so it has to go before the parser is deleted. Without
    // a parser no tree can have been built, and the step is skipped.
    if (self->parser != nullptr) {
        freeTree(self);
        DDS_XMLParser_delete(self->parser);
        self->parser = nullptr;
    }
    // The three names are strings the provider owns; each is set to null once freed so that no
    // dangling pointer stays in the record.
    for (char **name : {&self->default_profile, &self->default_profile_library, &self->default_library}) {
        DDS_String_free(*name);
        *name = nullptr;
    }
    DDS_ProfileQosPolicy_finalize(&self->profile_qos);
}

void DDS_QosProvider_delete(DDS_QosProvider *self) {
    if (self == nullptr) return;
    DDS_QosProvider_finalize(self);
    ZUVOsapiHeap_freeStructure(self);
}

DDS_ReturnCode_t DDS_QosProvider_get_profile_qos(DDS_QosProvider *self, DDS_ProfileQosPolicy *profile_qos) {
    if (self == nullptr || profile_qos == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_QosProvider_get_profile_qos", DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "profile_qos");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_ProfileQosPolicy_copy(profile_qos, &self->profile_qos) != nullptr ? DDS_RETCODE_OK
                                                                                 : DDS_RETCODE_OUT_OF_RESOURCES;
}

// Replaces the policy but parses nothing. Documents already loaded stay in the tree, and the new
// sources are consulted when DDS_QosProvider_load_profilesI next does a full load, which for a
// loaded provider means calling it with reload set.
DDS_ReturnCode_t DDS_QosProvider_set_profile_qos(DDS_QosProvider *self, const DDS_ProfileQosPolicy *profile_qos) {
    if (self == nullptr || profile_qos == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_QosProvider_set_profile_qos", DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "profile_qos");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (profile_qos == &self->profile_qos) return DDS_RETCODE_OK;
    // Copied aside first so that a failed copy leaves the policy whole.
    DDS_ProfileQosPolicy next;
    DDS_ProfileQosPolicy_initialize(&next);
    if (DDS_ProfileQosPolicy_copy(&next, profile_qos) == nullptr) {
        DDS_ProfileQosPolicy_finalize(&next);
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    DDS_ProfileQosPolicy_finalize(&self->profile_qos);
    // A plain structure assignment hands the memory owned by next to the provider. That is why
    // next is not finalized on this path: doing so would free the sequences the provider now uses.
    self->profile_qos = next;
    return DDS_RETCODE_OK;
}

// Built-in documents whose parse is still pending count as loaded, because the first look at the
// root parses them.
DDS_Boolean DDS_QosProvider_are_profiles_loaded(const DDS_QosProvider *self) {
    return self != nullptr && (self->root != nullptr || self->builtin_pending) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_XMLObject *DDS_QosProvider_get_xml_root(const DDS_QosProvider *self) { return DDS_QosProvider_get_rootI(self); }

DDS_XMLObject *DDS_QosProvider_get_rootI(const DDS_QosProvider *self) {
    if (self == nullptr) return nullptr;
    // The provider is the caller's: completing its tree changes what the
    // tree holds, not what it stands for.
    DDS_QosProvider *provider = const_cast<DDS_QosProvider *>(self);
    // This is where a postponed parse happens for a caller who looks into the tree, so the first
    // call can take longer than later ones and can fail. Null means either that this parse failed
    // or that nothing is loaded.
    return completeBuiltins(provider) ? provider->root : nullptr;
}

DDS_XMLParser *DDS_QosProvider_get_xml_parser(const DDS_QosProvider *self) {
    return self != nullptr ? self->parser : nullptr;
}

DDS_ReturnCode_t DDS_QosProvider_finalize_profilesI(DDS_QosProvider *self) {
    if (self != nullptr) freeTree(self);
    return DDS_RETCODE_OK;
}

// ---- Loading ---------------------------------------------------------------------

DDS_ReturnCode_t DDS_QosProvider_load_profilesI(DDS_QosProvider *self, DDS_Boolean reload) {
    static const char *const METHOD = "DDS_QosProvider_load_profilesI";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (reload) {
        // The old tree goes before the new sources are read, so a reload that fails leaves the
        // provider empty and not with its former documents.
        freeTree(self);
    } else if (self->root != nullptr || self->builtin_pending) {
        return DDS_RETCODE_OK;
    }
    // With nothing but the built-in documents to load, their parse waits
    // until someone looks into the tree: they mark no default QoS, so the
    // defaults of a process that never names a profile are the same.
    if (onlyBuiltinsToLoad(self, METHOD)) {
        // With the switch off there is nothing to postpone: the provider stays without root and
        // mark, still returns success, and a later call goes through these checks again. A failed
        // read of the switch needs no cleanup because no tree exists at this point.
        bool on = false;
        if (!readBuiltinSwitch(METHOD, &on)) return DDS_RETCODE_ERROR;
        self->builtin_pending = on ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
        return DDS_RETCODE_OK;
    }
    const DDS_ProfileQosPolicy &policy = self->profile_qos;
    DDS_ReturnCode_t result = DDS_QosProvider_load_builtin_profilesI(self->parser, &self->root);
    // Each step runs only if the ones before it succeeded, so the first failure code is the one
    // returned. The three ignore flags switch off the installation, the environment and the
    // working directory; the sources in the policy itself have no such flag.
    if (result == DDS_RETCODE_OK && !policy.ignore_resource_profile) {
        result = DDS_QosProvider_load_profiles_from_resource_dirI(self);
    }
    if (result == DDS_RETCODE_OK && !policy.ignore_environment_profile) {
        result = DDS_QosProvider_load_profiles_from_env_varI(self);
    }
    if (result == DDS_RETCODE_OK && !policy.ignore_user_profile) {
        result = DDS_QosProvider_load_profiles_from_current_dirI(self);
    }
    if (result == DDS_RETCODE_OK) result = DDS_QosProvider_load_profiles_from_policyI(self);
    if (result != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_LOAD_PROFILE_FAILURE);
        freeTree(self);
        return result;
    }
    // No document was found, for instance with the built-in switch off and an installation
    // directory that holds no profile file. The default names are then left untouched, as there is
    // no tree to check them against.
    if (self->root == nullptr) return DDS_RETCODE_OK;
    result = DDS_QosProvider_update_default_profileI(self);
    if (result != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_LOAD_PROFILE_FAILURE);
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "update default profile");
        freeTree(self);
    }
    return result;
}

// Parses at once, without postponing. With the switch off it succeeds and leaves *root as it was.
DDS_ReturnCode_t DDS_QosProvider_load_builtin_profilesI(DDS_XMLParser *parser, DDS_XMLObject **root) {
    static const char *const METHOD = "DDS_QosProvider_load_builtin_profilesI";
    bool on = false;
    if (!readBuiltinSwitch(METHOD, &on)) return DDS_RETCODE_ERROR;
    if (!on) return DDS_RETCODE_OK;
    return parseBuiltinDocuments(parser, root) ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

DDS_ReturnCode_t DDS_QosProvider_load_profiles_from_resource_dirI(DDS_QosProvider *self) {
    static const char *const METHOD = "DDS_QosProvider_load_profiles_from_resource_dirI";
    std::unique_ptr<char[]> home;
    const char *root = nullptr;
    if (!readVariable(METHOD, DDS_QOS_PROVIDER_HOME_VARIABLE, "envVarValue", home, &root)) return DDS_RETCODE_ERROR;
    // An unset variable means that no installation is named, which is not an error.
    if (root == nullptr) return DDS_RETCODE_OK;
    std::unique_ptr<char[]> path(new (std::nothrow) char[kPathBufferSize]);
    if (path == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "%s", "profilesPath");
        return DDS_RETCODE_ERROR;
    }
    DDS_ProductVersion_t version;
    DDS_ProductVersion_get_zuvdds_version(&version);
    char versioned[kDirectoryBufferSize];
    std::snprintf(versioned, sizeof versioned, "/resource/qos_profiles_%d.%d.%d/xml", version.major, version.minor,
                  version.release);
    const size_t rootLength = std::strlen(root);
    const size_t fileLength = std::strlen(DDS_QOS_PROVIDER_PROFILES_FILE);
    // The versioned directory first, then the plain one.
    const char *const directories[] = {versioned, "/resource/xml"};
    for (int i = 0; i < 2; ++i) {
        // The 2 stands for the two separators in "%s/%s/%s". A root of 10 characters with
        // "/resource/xml", which has 13, gives 25 plus the length of the file name.
        const size_t total = rootLength + std::strlen(directories[i]) + fileLength + 2;
        // Both comparisons draw the same line: a path of 4095 characters fits the buffer with its
        // terminator, and one of 4096 is refused. A path that is too long ends the load even if
        // the other directory would fit.
        const bool tooLong = i == 0 ? total > kPathBufferSize - 1 : total >= kPathBufferSize;
        if (tooLong) {
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_USER_TEMPLATE, "builtin profile path too long");
            return DDS_RETCODE_ERROR;
        }
        // The directories begin with a slash of their own, so a root of "/opt/q" gives
        // "/opt/q//resource/xml/" and the file name. POSIX systems read the doubled slash in the
        // middle of a path as one.
        const int written = std::snprintf(path.get(), kPathBufferSize, "%s/%s/%s", root, directories[i],
                                          DDS_QOS_PROVIDER_PROFILES_FILE);
        if (written < 0 || static_cast<size_t>(written) >= kPathBufferSize) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_SET_TEMPLATE, "%s", "profile path");
            return DDS_RETCODE_ERROR;
        }
        // A file that cannot be opened is passed over, but one that opens has to parse. The first
        // file found ends the search, so the plain directory is not consulted when the versioned
        // one has the file.
        if (!canOpen(path.get())) continue;
        if (!parseFile(self, path.get())) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_LOAD_PROFILE_FILE_FAILURE_s, path.get());
            return DDS_RETCODE_ERROR;
        }
        return DDS_RETCODE_OK;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_QosProvider_load_profiles_from_env_varI(DDS_QosProvider *self) {
    static const char *const METHOD = "DDS_QosProvider_load_profiles_from_env_varI";
    std::unique_ptr<char[]> buffer;
    const char *list = nullptr;
    if (!readVariable(METHOD, DDS_QOS_PROVIDER_URL_LIST_VARIABLE, "envVarValue", buffer, &list)) {
        return DDS_RETCODE_ERROR;
    }
    if (list == nullptr) return DDS_RETCODE_OK;
    const DDS_ReturnCode_t result = DDS_QosProvider_load_profiles_from_url_listI(self, list);
    if (result != DDS_RETCODE_OK) DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_LOAD_PROFILE_FAILURE);
    return result;
}

DDS_ReturnCode_t DDS_QosProvider_load_profiles_from_current_dirI(DDS_QosProvider *self) {
    static const char *const METHOD = "DDS_QosProvider_load_profiles_from_current_dirI";
    const char *const files[] = {DDS_QOS_PROVIDER_PROFILES_FILE, DDS_QOS_PROVIDER_USER_PROFILES_FILE};
    // Both files are probed before either is parsed. Unlike the installation's two directories
    // these are not alternatives: when both are present both are loaded, the second on top of the
    // first.
    const bool present[] = {canOpen(files[0]), canOpen(files[1])};
    for (int i = 0; i < 2; ++i) {
        if (!present[i]) continue;
        if (!parseFile(self, files[i])) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_LOAD_PROFILE_FILE_FAILURE_s, files[i]);
            return DDS_RETCODE_ERROR;
        }
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_QosProvider_load_profiles_from_policyI(DDS_QosProvider *self) {
    static const char *const METHOD = "DDS_QosProvider_load_profiles_from_policyI";
    const DDS_ProfileQosPolicy &policy = self->profile_qos;
    // The URLs of the policy are loaded before its strings, so the strings are parsed with the
    // documents from the URLs already in the tree.
    if (DDS_StringSeq_get_length(&policy.url_profile) > 0) {
        const DDS_ReturnCode_t result = DDS_QosProvider_load_profiles_from_url_sequenceI(self, &policy.url_profile);
        if (result != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_LOAD_PROFILE_FAILURE);
            return result;
        }
    }
    if (DDS_StringSeq_get_length(&policy.string_profile) > 0) {
        const DDS_ReturnCode_t result =
            DDS_QosProvider_load_profiles_from_string_sequenceI(self, &policy.string_profile);
        if (result != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_LOAD_PROFILE_FAILURE);
            return result;
        }
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_QosProvider_load_profiles_from_string_sequenceI(DDS_QosProvider *self,
                                                                     const DDS_StringSeq *documents) {
    const DDS_Long count = DDS_StringSeq_get_length(documents);
    // The array holds borrowed pointers into the sequence, which must stay unchanged until the
    // parse returns. All strings go to the parser in one call, as consecutive pieces of a text and
    // not as separate documents.
    std::unique_ptr<const char *[]> pieces(new (std::nothrow) const char *[static_cast<size_t>(count)]);
    if (pieces == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_QosProvider_load_profiles_from_string_sequenceI", DDS_LOG_OUT_OF_RESOURCES_s,
                         "string profile");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    for (DDS_Long i = 0; i < count; ++i) {
        const char *piece = *DDS_StringSeq_get_reference(const_cast<DDS_StringSeq *>(documents), i);
        // A null string becomes an empty piece, so the number of pieces still matches count and
        // the parser gets no null pointer.
        pieces[static_cast<size_t>(i)] = piece != nullptr ? piece : "";
    }
    return parseText(self, pieces.get(), count) ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

// Every group in the sequence has to load, and the first failure ends the walk. A null entry is
// treated as an empty group, which fails as an empty URL.
DDS_ReturnCode_t DDS_QosProvider_load_profiles_from_url_sequenceI(DDS_QosProvider *self, const DDS_StringSeq *urls) {
    static const char *const METHOD = "DDS_QosProvider_load_profiles_from_url_sequenceI";
    const DDS_Long count = DDS_StringSeq_get_length(urls);
    for (DDS_Long i = 0; i < count; ++i) {
        const char *group = *DDS_StringSeq_get_reference(const_cast<DDS_StringSeq *>(urls), i);
        const DDS_ReturnCode_t result =
            DDS_QosProvider_load_profiles_from_url_groupI(self, group != nullptr ? group : "");
        if (result != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_LOAD_PROFILE_FAILURE);
            return result;
        }
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_QosProvider_load_profiles_from_url_listI(DDS_QosProvider *self, const char *url_list) {
    static const char *const METHOD = "DDS_QosProvider_load_profiles_from_url_listI";
    DDS_StringSeq groups = DDS_SEQUENCE_INITIALIZER;
    DDS_ReturnCode_t result = DDS_StringSeq_from_delimited_string(&groups, url_list, ';');
    if (result != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_COPY_FAILURE_s, "delimited urlListString to urlListSeq");
    } else {
        const DDS_Long count = DDS_StringSeq_get_length(&groups);
        for (DDS_Long i = 0; i < count && result == DDS_RETCODE_OK; ++i) {
            const char *group = *DDS_StringSeq_get_reference(&groups, i);
            result = DDS_QosProvider_load_profiles_from_url_groupI(self, group != nullptr ? group : "");
            if (result != DDS_RETCODE_OK) DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_LOAD_PROFILE_FAILURE);
        }
    }
    // Reached on success and on failure alike, which is why the loop records its error in result
    // and does not return from inside.
    DDS_StringSeq_finalize(&groups);
    return result;
}

// Tries the alternatives of one group from left to right and stops at the first whose source is
// found. A source that is found but does not load fails the group; the remaining alternatives do
// not stand in for it.
DDS_ReturnCode_t DDS_QosProvider_load_profiles_from_url_groupI(DDS_QosProvider *self, const char *url_group) {
    static const char *const METHOD = "DDS_QosProvider_load_profiles_from_url_groupI";
    const char *start = url_group;
    while (*start == ' ' || *start == '\t') ++start;
    std::string content;
    try {
        if (*start == '[') {
            // The last bracket is taken, so an inline document may itself contain ']', as the end
            // of a CDATA section does. What follows that bracket is ignored.
            const char *close = std::strrchr(start, ']');
            if (close == nullptr) {
                DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_MALFORMED_URL_s, url_group);
                return DDS_RETCODE_ERROR;
            }
            content.assign(start + 1, close);
        } else {
            // Brackets are optional: a group without them is split at its bars in the same way.
            content = url_group;
        }
    } catch (const std::bad_alloc &) {
        // Running out of memory is turned into a return code here, because callers of this C
        // interface expect a code and not an exception.
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "url list");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    std::vector<std::pair<size_t, size_t>> alternatives;
    try {
        if (!splitAlternatives(content, alternatives)) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                                     "URL group: more than the limit of %d alternatives (alternatives per group)",
                                     DDS_XML_URL_GROUP_MAX_ALTERNATIVES);
            return DDS_RETCODE_ERROR;
        }
    } catch (const std::bad_alloc &) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "url list");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    for (const auto &[begin, end] : alternatives) {
        const std::string element = content.substr(begin, end - begin);
        DDS_Boolean found = DDS_BOOLEAN_FALSE;
        const DDS_ReturnCode_t result = DDS_QosProvider_load_profiles_from_urlI(self, &found, element.c_str());
        if (result != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_LOAD_PROFILE_FAILURE);
            return result;
        }
        if (found) return DDS_RETCODE_OK;
    }
    // Reached when no alternative could be opened. A file that cannot be opened is harmless while
    // another alternative remains, but a group that names just that one file fails here.
    DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_OPEN_GROUP_PROFILE_FILES_FAILURE_s, url_group);
    return DDS_RETCODE_ERROR;
}

// The return code and *found are read together. OK with *found set means loaded, OK with it clear
// means the file could not be opened and the next alternative may be tried, and any other code
// ends the load.
DDS_ReturnCode_t DDS_QosProvider_load_profiles_from_urlI(DDS_QosProvider *self, DDS_Boolean *found, const char *url) {
    static const char *const METHOD = "DDS_QosProvider_load_profiles_from_urlI";
    *found = DDS_BOOLEAN_FALSE;
    if (const char *scheme = std::strstr(url, "str://\""); scheme != nullptr) {
        // An inline document: text, never a path.
        std::string document = trimmed(scheme + 7);
        if (document.empty()) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s", "empty URL");
            return DDS_RETCODE_ERROR;
        }
        if (document.back() != '"') {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_MALFORMED_URL_s, document.c_str());
            return DDS_RETCODE_ERROR;
        }
        *found = DDS_BOOLEAN_TRUE;
        document.pop_back();
        const char *pieces[] = {document.c_str()};
        if (!parseText(self, pieces, 1)) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_LOAD_PROFILE_FAILURE);
            return DDS_RETCODE_ERROR;
        }
        return DDS_RETCODE_OK;
    }
    const char *scheme = std::strstr(url, "file://");
    std::string path = scheme != nullptr ? scheme + 7 : url;
    if (path.empty()) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s", "empty URL");
        return DDS_RETCODE_ERROR;
    }
    const auto quoteOrBlank = [](char c) { return c == ' ' || c == '"'; };
    // Quotes and outer blanks are removed only when a space or a quote stands at one end. With
    // blanks around "my file.xml" in quotes, trimming leaves the quoted name, and then each quote
    // is dropped; the blank inside the name stays.
    if (quoteOrBlank(path.front()) || quoteOrBlank(path.back())) {
        path = trimmed(path);
        if (!path.empty() && path.front() == '"') path.erase(0, 1);
        // Needed before back() below, which is undefined on an empty string. A path of blanks or
        // of a single quote ends up here.
        if (path.empty()) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s", "invalid URL");
            return DDS_RETCODE_ERROR;
        }
        if (path.back() == '"') path.pop_back();
    }
    // Opened just to tell a file that is not there from one that does not parse: the first lets
    // the group go on, the second fails it. The handle is closed again before parseFile, which is
    // given the path.
    ZUVOsapiFile *file = ZUVOsapiFile_open(path.c_str(), "rb");
    if (file == nullptr) {
        // A missing alternative is not an error: the group goes on.
        if (DDSLog_isEnabled(DDS_LOG_LEVEL_LOCAL, SUBMODULE)) {
            const int error = errno;
            ZUVLogMessageParamString_printWithParams(-1, DDS_LOG_LEVEL_LOCAL, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__,
                                                     METHOD, ZUV_LOG_FAILED_TO_OPEN_FILE_TEMPLATE, "%s: %s",
                                                     path.c_str(), std::strerror(error));
        }
        return DDS_RETCODE_OK;
    }
    *found = DDS_BOOLEAN_TRUE;
    if (!ZUVOsapiFile_close(file)) {
        ZUVOsapiUtility_reportFileErrnoI(ZUV_LOG_FAILED_TO_CLOSE_FILE_TEMPLATE, path.c_str());
        return DDS_RETCODE_ERROR;
    }
    if (!parseFile(self, path.c_str())) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_LOAD_PROFILE_FILE_FAILURE_s, path.c_str());
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Brings the default names in line with the tree just loaded. Names that the tree still holds are
// kept; others are replaced by those of the profile the documents mark as default. It has to run
// after the last source, since any of them may supply the object looked up.
DDS_ReturnCode_t DDS_QosProvider_update_default_profileI(DDS_QosProvider *self) {
    const bool profileRemains =
        self->default_profile_library != nullptr && self->default_profile != nullptr &&
        DDS_QosProvider_lookup_objectI(self, self->default_profile_library, self->default_profile) != nullptr;
    DDS_XMLObject *documentDefault = DDS_QosProvider_get_default_qos_profileI(self);
    const char *documentProfile = documentDefault != nullptr ? DDS_XMLObject_get_name(documentDefault) : nullptr;
    const char *documentLibrary =
        documentDefault != nullptr ? DDS_XMLObject_get_name(DDS_XMLObject_get_parent(documentDefault)) : nullptr;
    // The document's names are copied: setting them frees nothing they use.
    if (!profileRemains) {
        // Library and profile are replaced as a pair, so one is not combined with a leftover of
        // the other. Both are null when the documents mark no default profile.
        const DDS_ReturnCode_t result = DDS_QosProvider_set_default_profile(self, documentLibrary, documentProfile);
        if (result != DDS_RETCODE_OK) return result;
    }
    // The default library is judged apart from the default profile. If it is "A" and the new
    // documents have no "A" but mark profile "P" of library "B" as default, it becomes "B"; if "A"
    // is still there it stays, whatever the documents mark.
    if (self->default_library != nullptr && DDS_QosProvider_lookup_libraryI(self, self->default_library) != nullptr) {
        return DDS_RETCODE_OK;
    }
    return DDS_QosProvider_set_default_library(self, documentLibrary);
}

}  // extern "C"
