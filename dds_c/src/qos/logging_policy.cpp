// The logging policy of the participant factory: defaults, copy, equality,
// consistency and the XML save.
#include "dds_c/dds_c_logging_policy.h"
#include "qos/policy_convention.h"

using namespace qolv::qos;

extern "C" {

// The rows serve to turn a value into its name when saving. A verbosity that has no row, such as
// 5, has no name and is left out of the XML.
const DDS_LoggingQosPolicyStringMapping DDS_LoggingQosPolicy_g_VerbosityStringMapping[6] = {
    {0, "SILENT"}, {3, "ERROR"}, {7, "WARNING"}, {15, "LOCAL"}, {31, "REMOTE"}, {63, "ALL"}};
const DDS_LoggingQosPolicyStringMapping DDS_LoggingQosPolicy_g_CategoryStringMapping[9] = {
    {0, "PLATFORM"},  {1, "COMMUNICATION"}, {2, "DATABASE"}, {3, "ENTITIES"}, {4, "API"},
    {5, "DISCOVERY"}, {6, "SECURITY"},      {7, "USER"},     {8, "ALL"}};
// The values are neither consecutive nor sorted, so a row has to be found by its value and can't
// be reached by index.
const DDS_LoggingQosPolicyStringMapping DDS_LoggingQosPolicy_g_PrintFormatStringMapping[7] = {
    {0x3412, "DEFAULT"}, {0x3512, "TIMESTAMPED"}, {0x3e16, "VERBOSE"}, {0x3f16, "VERBOSE_TIMESTAMPED"},
    {0x366f, "DEBUG"},   {0x11, "MINIMAL"},       {0x3f7f, "MAXIMAL"}};

const DDS_LoggingQosPolicy DDS_LOGGING_QOS_POLICY_DEFAULT = DDS_LoggingQosPolicy_INITIALIZER;

}  // extern "C"

namespace {

// The array is taken by reference, so its row count comes from the table itself and a new row
// needs no change here. In the verbosity table 31 gives "REMOTE" and 5 gives nullptr.
template <size_t N>
const char *mappedName(const DDS_LoggingQosPolicyStringMapping (&table)[N], DDS_Long value) {
    for (const auto &row : table) {
        if (row.value == value) {
            return row.name;
        }
    }
    return nullptr;
}

// Serves both the public equality and the comparison that the save hands to its element. A new
// member has to be added here too, or a policy differing just in it would count as equal in both
// places.
bool loggingEq(const DDS_LoggingQosPolicy &a, const DDS_LoggingQosPolicy &b) {
    return a.verbosity == b.verbosity && a.category == b.category && a.print_format == b.print_format &&
           stringEq(a.output_file, b.output_file) && stringEq(a.output_file_suffix, b.output_file_suffix) &&
           a.max_bytes_per_file == b.max_bytes_per_file && a.max_files == b.max_files;
}

// Treats a null text and an empty one alike, as the consistency rules make no difference between
// them.
bool isEmpty(const char *s) { return s == nullptr || s[0] == '\0'; }

// A named value, written when it has a name and differs from the base's.
template <size_t N>
void saveNamed(const char *member, const DDS_LoggingQosPolicyStringMapping (&table)[N], DDS_Long value,
               const DDS_Long *base, ZUVXMLSaveContext *ctx) {
    // A value without a name is skipped silently. In the verbosity table, 7 over a base of 3
    // writes "WARNING", 7 over 7 writes nothing, and 7 without a base is written.
    const char *name = mappedName(table, value);
    if (name != nullptr && (base == nullptr || *base != value)) {
        DDS_XMLHelper_save_string(member, name, nullptr, DDS_BOOLEAN_FALSE, ctx);
    }
}

}  // namespace

extern "C" {

void DDS_LoggingQosPolicy_initialize(DDS_LoggingQosPolicy *self) {
    // The assignment below overwrites the string pointers without freeing them, so the policy must
    // not own strings when it is initialized.
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    *self = DDS_LOGGING_QOS_POLICY_DEFAULT;
}

void DDS_LoggingQosPolicy_finalize(DDS_LoggingQosPolicy *self) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    DDS_String_free(self->output_file);
    DDS_String_free(self->output_file_suffix);
    // The pointers are cleared so that the policy doesn't keep addresses of freed strings.
    self->output_file = nullptr;
    self->output_file_suffix = nullptr;
}

DDS_LoggingQosPolicy *DDS_LoggingQosPolicy_copy(DDS_LoggingQosPolicy *self, const DDS_LoggingQosPolicy *from) {
    if (self == nullptr || from == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "from");
        return nullptr;
    }
    if (self == from) {
        return self;
    }
    // The plain members can't fail and go first. If a string fails afterwards, the null result
    // leaves a policy that already has the new numbers.
    self->verbosity = from->verbosity;
    self->category = from->category;
    self->print_format = from->print_format;
    self->max_bytes_per_file = from->max_bytes_per_file;
    self->max_files = from->max_files;
    // A null result is ambiguous, because replacing by a null source also ends in null. It counts
    // as a failure only when there was a text to copy.
    if (DDS_String_replace(&self->output_file, from->output_file) == nullptr && from->output_file != nullptr) {
        QosLog_exception(DDS_LOG_COPY_FAILURE_s, "output_file");
        return nullptr;
    }
    if (DDS_String_replace(&self->output_file_suffix, from->output_file_suffix) == nullptr &&
        from->output_file_suffix != nullptr) {
        QosLog_exception(DDS_LOG_COPY_FAILURE_s, "output_file_suffix");
        return nullptr;
    }
    return self;
}

DDS_Boolean DDS_LoggingQosPolicy_equals(const DDS_LoggingQosPolicy *left, const DDS_LoggingQosPolicy *right) {
    // Null pointers are settled by the helper, since loggingEq takes references and can't deal
    // with them.
    return nullSafeEquals(left, right, loggingEq);
}

DDS_Boolean DDS_LoggingQosPolicy_is_consistent(const DDS_LoggingQosPolicy *self) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_BOOLEAN_FALSE;
    }
    // A file size is either at least 1 byte or the unlimited marker; 0 and other values below 1
    // are refused.
    if (self->max_bytes_per_file < 1 && self->max_bytes_per_file != DDS_LENGTH_UNLIMITED) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, "logging.max_bytes_per_file");
        return DDS_BOOLEAN_FALSE;
    }
    // Without a size limit, a limit on the number of files or a suffix has no place. Unlimited
    // bytes with max_files 5 is inconsistent, and the output file is not looked at in this branch.
    if (self->max_bytes_per_file == DDS_LENGTH_UNLIMITED) {
        if (self->max_files != DDS_LENGTH_UNLIMITED) {
            QosLog_exception(DDS_LOG_INCONSISTENT_POLICIES_ss, "logging.max_bytes_per_file", "logging.max_files");
            return DDS_BOOLEAN_FALSE;
        }
        if (!isEmpty(self->output_file_suffix)) {
            QosLog_exception(DDS_LOG_INCONSISTENT_POLICIES_ss, "logging.max_bytes_per_file",
                             "logging.output_file_suffix");
            return DDS_BOOLEAN_FALSE;
        }
        return DDS_BOOLEAN_TRUE;
    }
    // A size limit needs a file to apply to. With 1000 bytes and an output file, max_files may be
    // 1 or more or unlimited, but not 0.
    if (isEmpty(self->output_file)) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICIES_ss, "logging.max_bytes_per_file", "logging.output_file");
        return DDS_BOOLEAN_FALSE;
    }
    if (self->max_files < 1 && self->max_files != DDS_LENGTH_UNLIMITED) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, "logging.max_files");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_LoggingQoSPolicy_save(const DDS_LoggingQosPolicy *self, const DDS_LoggingQosPolicy *base,
                               ZUVXMLSaveContext *context) {
    // The element gets the policy, its base and the comparison. When it tests false, none of the
    // members are written.
    SaveElement elem("logging", self, base, context,
                     [](const DDS_LoggingQosPolicy *a, const DDS_LoggingQosPolicy *b) { return loggingEq(*a, *b); });
    if (!elem) {
        return;
    }
    const DDS_Long verbosity = self->verbosity;
    const DDS_Long category = self->category;
    const DDS_Long format = self->print_format;
    // saveNamed takes a pointer to DDS_Long, so the base's values are copied into locals whose
    // addresses can be passed. The 0 chosen without a base is never read, because nullptr is
    // passed in that case.
    const DDS_Long baseVerbosity = base != nullptr ? base->verbosity : 0;
    const DDS_Long baseCategory = base != nullptr ? base->category : 0;
    const DDS_Long baseFormat = base != nullptr ? base->print_format : 0;
    saveNamed("verbosity", DDS_LoggingQosPolicy_g_VerbosityStringMapping, verbosity,
              base != nullptr ? &baseVerbosity : nullptr, context);
    saveNamed("category", DDS_LoggingQosPolicy_g_CategoryStringMapping, category,
              base != nullptr ? &baseCategory : nullptr, context);
    saveNamed("print_format", DDS_LoggingQosPolicy_g_PrintFormatStringMapping, format,
              base != nullptr ? &baseFormat : nullptr, context);
    DDS_XMLHelper_save_string("output_file", self->output_file, base != nullptr ? base->output_file : nullptr,
                              DDS_BOOLEAN_FALSE, context);
    DDS_XMLHelper_save_string("output_file_suffix", self->output_file_suffix,
                              base != nullptr ? base->output_file_suffix : nullptr, DDS_BOOLEAN_FALSE, context);
    // The numbers are saved with a pointer to the base's member, so the helper can tell a missing
    // base from a base value of 0.
    DDS_XMLHelper_save_long("max_bytes_per_file", self->max_bytes_per_file,
                            baseOf(base, &DDS_LoggingQosPolicy::max_bytes_per_file), DDS_BOOLEAN_FALSE, context);
    DDS_XMLHelper_save_long("max_files", self->max_files, baseOf(base, &DDS_LoggingQosPolicy::max_files),
                            DDS_BOOLEAN_FALSE, context);
}

}  // extern "C"
