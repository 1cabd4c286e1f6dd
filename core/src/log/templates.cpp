/*
 * Holds the constant message templates that the core's printers expand, as pairs of a numeric id
 * and a printf format. The printer that takes a template with plain arguments runs the format
 * through vsnprintf, while the one that takes a template plus a format string expands that string
 * first and splices the result in at the template's first %s. In both cases the id travels with
 * the text in the log entry. Ids rise without gaps in file order, from 0x02010000 to 0x02010080.
 * Being constant, the table needs no lock.
 */
#include "qolvcore/log.h"

// The one-element array lets the bare name decay to a pointer, so a caller passes it as tmpl
// without an ampersand. In C++ a const object at namespace scope has internal linkage unless an
// earlier declaration made it extern, so a new template needs such a declaration visible here
// before other files can link to it.
const struct ZUVLogMessageTemplate REDA_LOG_WORKER_ENTER_EXCLUSIVE_AREA_FAILURE_s[1] = {
    {0x02010000u + 0u, "worker enter exclusive area failure: %s\n"}};
const struct ZUVLogMessageTemplate REDA_LOG_WORKER_EXCLUSIVE_AREA_FAILURE_s[1] = {
    {0x02010000u + 1u, "worker exclusive area failure: %s\n"}};
const struct ZUVLogMessageTemplate REDA_LOG_WORKER_LEAVE_EXCLUSIVE_AREA_FAILURE_s[1] = {
    {0x02010000u + 2u, "worker leave exclusive area failure: %s\n"}};
const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_DUPLICATE_TAG_PARSE_FAILURE_dsd[1] = {
    {0x02010000u + 3u, "Parse error at line %d: tag '%s' already defined at line %d\n"}};
const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_ILLEGAL_VALUE_ds[1] = {
    {0x02010000u + 4u, "Parse error at line %d: illegal value '%s'\n"}};
const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_INTERNAL_FAILURE_ds[1] = {
    {0x02010000u + 5u, "Internal error at line %d: %s\n"}};
// Takes seven arguments, one int more than the variant without W_UNBOUNDED. Variadic arguments
// aren't converted to match the format, so a call with one too few makes vsnprintf read a value
// that was never passed.
const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_INVALID_ATTRIBUTE_INT_VALUE_W_UNBOUNDED_ddssddd[1] = {
    {0x02010000u + 6u, "parser invalid attribute int value w unbounded: %d %d %s %s %d %d %d\n"}};
const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_INVALID_ATTRIBUTE_INT_VALUE_ddssdd[1] = {
    {0x02010000u + 7u, "parser invalid attribute int value: %d %d %s %s %d %d\n"}};
// The first number is signed and the other three are unsigned. With %u a value of 4294967295
// prints as itself, which %d couldn't show.
const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_INVALID_ATTRIBUTE_UINT_VALUE_dussuu[1] = {
    {0x02010000u + 8u, "parser invalid attribute uint value: %d %u %s %s %u %u\n"}};
// Has one string where the attribute variant has two. Using the attribute argument list here, or
// the reverse, would make an int be read as a string pointer.
const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_INVALID_INT_VALUE_IN_EXPRESSION_W_UNBOUNDED_ddsddd[1] = {
    {0x02010000u + 9u, "parser invalid int value in expression w unbounded: %d %d %s %d %d %d\n"}};
const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_INVALID_INT_VALUE_IN_EXPRESSION_ddsdd[1] = {
    {0x02010000u + 10u, "parser invalid int value in expression: %d %d %s %d %d\n"}};
const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_INVALID_UINT_VALUE_IN_EXPRESSION_dusuu[1] = {
    {0x02010000u + 11u, "parser invalid uint value in expression: %d %u %s %u %u\n"}};
const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_PARSE_FAILURE_ds[1] = {
    {0x02010000u + 12u, "Parse error at line %d: %s\n"}};
const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_PARSE_FAILURE_dss[1] = {
    {0x02010000u + 13u, "Parse error at line %d: '%s' %s\n"}};
// The variant for failures that have no line number to report.
const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_PARSE_FAILURE_s[1] = {{0x02010000u + 14u, "Parse error: %s\n"}};
const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_REQUIRED_ATTRIBUTE_FAILURE_ds[1] = {
    {0x02010000u + 15u, "Parse error at line %d: attribute '%s' is required\n"}};
const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_UNEXPECTED_ATTRIBUTE_VALUE_FAILURE_ds[1] = {
    {0x02010000u + 16u, "Parse error at line %d: unexpected attribute value '%s'\n"}};
const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_UNEXPECTED_TEXT_FAILURE_ds[1] = {
    {0x02010000u + 17u, "Parse error at line %d: unexpected text '%s'\n"}};
// The numbering carries on from the parser templates instead of starting a new range: offset 18
// gives 0x02010012. Inserting an entry in the middle would therefore shift the ids after it and
// change what a consumer keyed on them sees.
const struct ZUVLogMessageTemplate ZUV_CDR_LOG_DESERIALIZE_FAILURE_s[1] = {
    {0x02010000u + 18u, "deserialize failure: %s\n"}};
const struct ZUVLogMessageTemplate ZUV_CDR_LOG_EXCEED_SEQ_MAX_LENGTH_dd[1] = {
    {0x02010000u + 19u, "exceed seq max length: %d %d\n"}};
const struct ZUVLogMessageTemplate ZUV_CDR_LOG_INVALID_ENCAPSULATION_ID_d[1] = {
    {0x02010000u + 20u, "invalid encapsulation id: %d\n"}};
const struct ZUVLogMessageTemplate ZUV_CDR_LOG_SERIALIZE_FAILURE_s[1] = {
    {0x02010000u + 21u, "serialize failure: %s\n"}};
const struct ZUVLogMessageTemplate ZUV_CDR_LOG_SKIP_FAILURE_s[1] = {{0x02010000u + 22u, "skip failure: %s\n"}};
const struct ZUVLogMessageTemplate ZUV_CDR_LOG_TYPE_OBJECT_NOT_ASSIGNABLE_ss[1] = {
    {0x02010000u + 23u, "type object not assignable: %s %s\n"}};
const struct ZUVLogMessageTemplate ZUV_CDR_LOG_UNASSIGNABLE_SAMPLE_OF_TYPE_s[1] = {
    {0x02010000u + 24u, "unassignable sample of type: %s\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_ADD_FAILURE_s[1] = {{0x02010000u + 25u, "add failure: %s\n"}};
// The exclamation mark is part of the template, so the argument names just the thing that failed:
// "create thread" prints as "!create thread".
const struct ZUVLogMessageTemplate ZUV_LOG_ANY_FAILURE_s[1] = {{0x02010000u + 26u, "!%s\n"}};
// Nothing separates the two strings, so a wanted space must come with an argument: "create " and
// "thread" give "!create thread", but "create" and "thread" give "!createthread".
const struct ZUVLogMessageTemplate ZUV_LOG_ANY_FAILURE_ss[1] = {{0x02010000u + 27u, "!%s%s\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_ANY_s[1] = {{0x02010000u + 28u, "%s\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_ANY_ss[1] = {{0x02010000u + 29u, "%s%s\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_ASSERT_FAILURE_s[1] = {{0x02010000u + 30u, "assert failure: %s\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_ASSERT_FAILURE_ss[1] = {{0x02010000u + 31u, "assert failure: %s %s\n"}};
// Templates whose names end in _TEMPLATE have no newline, unlike the others here. Neither the
// splice nor defaultOutput adds one, so the caller's format has to end with it: "null topic\n"
// gives "Bad parameter: null topic\n".
const struct ZUVLogMessageTemplate ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE[1] = {
    {0x02010000u + 32u, "Bad parameter: %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_BAD_STRING_FORMAT_ss[1] = {
    {0x02010000u + 33u, "bad string format: %s %s\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_CONFIG_FAILURE_TEMPLATE[1] = {{0x02010000u + 34u, "Config failure %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_CREATE_TEMPLATE[1] = {{0x02010000u + 35u, "Create %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_CREATE_s[1] = {{0x02010000u + 36u, "create: %s\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_CREATION_FAILURE_s[1] = {{0x02010000u + 37u, "creation failure: %s\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_CREATION_FAILURE_ss[1] = {{0x02010000u + 38u, "creation failure: %s %s\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_DELETE_TEMPLATE[1] = {{0x02010000u + 39u, "Delete %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_DEPRECATED_TEMPLATE[1] = {{0x02010000u + 40u, "Deprecated %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_DESTRUCTION_FAILURE_s[1] = {
    {0x02010000u + 41u, "destruction failure: %s\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_DISCOVERY_TEMPLATE[1] = {{0x02010000u + 42u, "Discovery %s"}};
// The splice finds %s at position 0 with nothing after it, so the output is exactly the expanded
// parameter. What the template contributes is its id.
const struct ZUVLogMessageTemplate ZUV_LOG_EMPTY_TEMPLATE[1] = {{0x02010000u + 43u, "%s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_ENABLE_FAILURE_s[1] = {{0x02010000u + 44u, "enable failure: %s\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_ENABLE_TEMPLATE[1] = {{0x02010000u + 45u, "Enable %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_ADD_TEMPLATE[1] = {{0x02010000u + 46u, "Failed to add %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE[1] = {
    {0x02010000u + 47u, "Failed to allocate %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_ASSERT_TEMPLATE[1] = {{0x02010000u + 48u, "Failed to assert %s"}};
// The word "file" is already in the text, so the parameter should begin with the file's name, or
// the message says "file" twice. The same goes for the template about opening files.
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_CLOSE_FILE_TEMPLATE[1] = {
    {0x02010000u + 49u, "Failed to close file %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_CONVERT_TEMPLATE[1] = {
    {0x02010000u + 50u, "Failed to convert %s"}};
// Differs from the plain conversion template by the word "type", so its parameter starts with the
// type's name.
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_CONVERT_TYPE_TEMPLATE[1] = {
    {0x02010000u + 51u, "Failed to convert type %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_COPY_TEMPLATE[1] = {{0x02010000u + 52u, "Failed to copy %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_CREATE_TEMPLATE[1] = {{0x02010000u + 53u, "Failed to create %s"}};
// The caller's format is expanded before the splice and the result isn't scanned again. A format
// of "%d%% of frame" with 40 becomes "40% of frame", and the message reads "Failed to decode 40%
// of frame".
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_DECODE_TEMPLATE[1] = {{0x02010000u + 54u, "Failed to decode %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_DELETE_TEMPLATE[1] = {{0x02010000u + 55u, "Failed to delete %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_DESERIALIZE_TEMPLATE[1] = {
    {0x02010000u + 56u, "Failed to deserialize %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_ENABLE_TEMPLATE[1] = {{0x02010000u + 57u, "Failed to enable %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_ENCODE_TEMPLATE[1] = {{0x02010000u + 58u, "Failed to encode %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE[1] = {
    {0x02010000u + 59u, "Failed to finalize %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_FIND_TEMPLATE[1] = {{0x02010000u + 60u, "Failed to find %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_GET_TEMPLATE[1] = {{0x02010000u + 61u, "Failed to get %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE[1] = {
    {0x02010000u + 62u, "Failed to initialize %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_LOAD_TEMPLATE[1] = {{0x02010000u + 63u, "Failed to load %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_LOAN_TEMPLATE[1] = {{0x02010000u + 64u, "Failed to loan %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_LOCK_TEMPLATE[1] = {{0x02010000u + 65u, "Failed to lock %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_OPEN_FILE_TEMPLATE[1] = {
    {0x02010000u + 66u, "Failed to open file %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_PARSE_TEMPLATE[1] = {{0x02010000u + 67u, "Failed to parse %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_PRINT_TEMPLATE[1] = {{0x02010000u + 68u, "Failed to print %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_PROCESS_TEMPLATE[1] = {
    {0x02010000u + 69u, "Failed to process %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_REGISTER_TEMPLATE[1] = {
    {0x02010000u + 70u, "Failed to register %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_REMOVE_TEMPLATE[1] = {{0x02010000u + 71u, "Failed to remove %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_RETURN_TEMPLATE[1] = {{0x02010000u + 72u, "Failed to return %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_SERIALIZE_TEMPLATE[1] = {
    {0x02010000u + 73u, "Failed to serialize %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_SET_TEMPLATE[1] = {{0x02010000u + 74u, "Failed to set %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_SHUTDOWN_TEMPLATE[1] = {
    {0x02010000u + 75u, "Failed to shutdown %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_TRANSFORM_TEMPLATE[1] = {
    {0x02010000u + 76u, "Failed to transform %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE[1] = {{0x02010000u + 77u, "Failed to unlock %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_UNREGISTER_TEMPLATE[1] = {
    {0x02010000u + 78u, "Failed to unregister %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_UPDATE_TEMPLATE[1] = {{0x02010000u + 79u, "Failed to update %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_VALIDATE_TEMPLATE[1] = {
    {0x02010000u + 80u, "Failed to validate %s"}};
// Gives no verb, so the parameter has to say what failed, where the "Failed to" templates already
// name the action.
const struct ZUVLogMessageTemplate ZUV_LOG_FAILURE_TEMPLATE[1] = {{0x02010000u + 81u, "Failure %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_FINALIZE_s[1] = {{0x02010000u + 82u, "finalize: %s\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_GET_FAILURE_s[1] = {{0x02010000u + 83u, "get failure: %s\n"}};
// Puts a space between its two strings, unlike ZUV_LOG_ANY_FAILURE_ss, so the arguments shouldn't
// bring their own.
const struct ZUVLogMessageTemplate ZUV_LOG_GET_FAILURE_ss[1] = {{0x02010000u + 84u, "get failure: %s %s\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_GET_TEMPLATE[1] = {{0x02010000u + 85u, "Get %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_IGNORE_TEMPLATE[1] = {{0x02010000u + 86u, "Ignore %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_INCOMPATIBLE_QOS_TEMPLATE[1] = {{0x02010000u + 87u, "Incompatible qos %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_INCONSISTENT_FAILURE_TEMPLATE[1] = {
    {0x02010000u + 88u, "Inconsistent failure %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_INCONSISTENT_POLICY_s[1] = {
    {0x02010000u + 89u, "inconsistent policy: %s\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_INCONSISTENT_QOS_TEMPLATE[1] = {{0x02010000u + 90u, "Inconsistent qos %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_INITIALIZE_TEMPLATE[1] = {{0x02010000u + 91u, "Initialize %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_INIT_FAILURE_s[1] = {{0x02010000u + 92u, "init failure: %s\n"}};
// The required amount comes first and the available amount second: 64 and 16 give "insufficient
// space: need 64, have 16". Swapped arguments would still print, but with the opposite meaning.
const struct ZUVLogMessageTemplate ZUV_LOG_INSUFFICIENT_SPACE_FAILURE_dd[1] = {
    {0x02010000u + 93u, "insufficient space: need %d, have %d\n"}};
// The unsigned form suits amounts above 2147483647. Since %u reads an unsigned int, a size_t has
// to be cast first where it is wider.
const struct ZUVLogMessageTemplate ZUV_LOG_INSUFFICIENT_SPACE_FAILURE_uu[1] = {
    {0x02010000u + 94u, "insufficient space: need %u, have %u\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_INVALID_s[1] = {{0x02010000u + 95u, "invalid: %s\n"}};
// Has no conversion, so it takes no arguments. Passed to ZUVLogMessageParamString_printWithParams,
// it would get the parameter appended after its newline, which puts that text on the next line.
const struct ZUVLogMessageTemplate ZUV_LOG_LISTENER_MASK_NONE_WARN[1] = {
    {0x02010000u + 96u, "listener mask none warn\n"}};
// Expects an int, so a size_t byte count must be cast: 1024 prints as "!malloc 1024 bytes".
const struct ZUVLogMessageTemplate ZUV_LOG_MALLOC_FAILURE_d[1] = {{0x02010000u + 97u, "!malloc %d bytes\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_MUTEX_GIVE_FAILURE[1] = {{0x02010000u + 98u, "mutex give failure\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_MUTEX_TAKE_FAILURE[1] = {{0x02010000u + 99u, "mutex take failure\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_NOT_SUPPORTED_TEMPLATE[1] = {{0x02010000u + 100u, "Not supported %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_OUT_OF_RESOURCES_FAILURE_TEMPLATE[1] = {
    {0x02010000u + 101u, "Out of resources failure %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_OUT_OF_RESOURCES_TEMPLATE[1] = {{0x02010000u + 102u, "Out of resources %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_PARSER_FAILURE_s[1] = {{0x02010000u + 103u, "parser failure: %s\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_PARSER_FAILURE_ss[1] = {{0x02010000u + 104u, "parser failure: %s %s\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_PARSER_NUMERIC_CONVERSION_FAILURE_ss[1] = {
    {0x02010000u + 105u, "parser numeric conversion failure: %s %s\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_PARSER_VALUE_OUT_OF_RANGE_ss[1] = {
    {0x02010000u + 106u, "parser value out of range: %s %s\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_PRECONDITION_FAILURE_s[1] = {
    {0x02010000u + 107u, "precondition failure: %s\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_PRECONDITION_TEMPLATE[1] = {{0x02010000u + 108u, "Precondition %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_REMOVE_FAILURE_s[1] = {{0x02010000u + 109u, "remove failure: %s\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_SEMAPHORE_GIVE_FAILURE[1] = {
    {0x02010000u + 110u, "semaphore give failure\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_SENDING_TEMPLATE[1] = {{0x02010000u + 111u, "Sending %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_SETTING_TEMPLATE[1] = {{0x02010000u + 112u, "Setting %s"}};
const struct ZUVLogMessageTemplate ZUV_LOG_SET_FAILURE_s[1] = {{0x02010000u + 113u, "set failure: %s\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_UNEXPECTED_EXCEPTION[1] = {{0x02010000u + 114u, "unexpected exception\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_UNEXPECTED_PROPERTY_ssss[1] = {
    {0x02010000u + 115u, "unexpected property: %s %s %s %s\n"}};
// The first four strings form two pairs printed without a separator, so a prefix must bring its
// own dot: "a.b." and "colour" give 'a.b.colour'. The second pair is the suggestion and the fifth
// string is the prefix to look under. The compiler joins the two literals as they stand, so the
// space before the break is needed to keep the words apart.
const struct ZUVLogMessageTemplate ZUV_LOG_UNEXPECTED_PROPERTY_sssss[1] = {
    {0x02010000u + 116u,
     "Unexpected property '%s%s'. Closest valid property: '%s%s'. Check the properties under '%s' or change the "
     "property validation action.\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_UNEXPECTED_VALUE_sd[1] = {{0x02010000u + 117u, "unexpected value: %s %d\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_UNSUPPORTED_s[1] = {{0x02010000u + 118u, "unsupported: %s\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_UPDATE_TEMPLATE[1] = {{0x02010000u + 119u, "Update %s"}};
const struct ZUVLogMessageTemplate ZUV_OSAPI_LIBRARY_LOG_FAILURE_CLOSE_LIBRARY[1] = {
    {0x02010000u + 120u, "failure close library\n"}};
// The element count comes first and the element size second: 10 and 8 give "!allocate array of 10
// elements of 8 bytes". The total is not multiplied out, so the message stays right even when the
// product would overflow.
const struct ZUVLogMessageTemplate ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_ARRAY_dd[1] = {
    {0x02010000u + 121u, "!allocate array of %d elements of %d bytes\n"}};
const struct ZUVLogMessageTemplate ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRING_d[1] = {
    {0x02010000u + 122u, "!allocate string of %d characters\n"}};
const struct ZUVLogMessageTemplate ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d[1] = {
    {0x02010000u + 123u, "!allocate structure of %d bytes\n"}};
const struct ZUVLogMessageTemplate ZUV_OSAPI_UTILITY_LOG_SNPRINTF_INT_FAILURE_ddd[1] = {
    {0x02010000u + 124u, "snprintf int failure: %d %d %d\n"}};
// Has the same format as ZUV_LOG_EMPTY_TEMPLATE, so the printed text can't tell the two apart.
// Only the id does, with offset 125 here against 43 there.
const struct ZUVLogMessageTemplate ZUV_LOG_USER_TEMPLATE[1] = {{0x02010000u + 125u, "%s"}};
// Takes the full string, the limit and then the shortened string: "abcdef", 3 and "abc" give:
// truncated string "abcdef" to 3 characters: "abc". The template doesn't cut anything, so the
// caller supplies the third argument already shortened.
const struct ZUVLogMessageTemplate ZUV_LOG_TRUNCATED_STRING_sds[1] = {
    {0x02010000u + 126u, "truncated string \"%s\" to %d characters: \"%s\"\n"}};
const struct ZUVLogMessageTemplate ZUV_LOG_INCONSISTENT_PROPERTY_s[1] = {
    {0x02010000u + 127u, "inconsistent properties under prefix \"%s\"\n"}};
// Holds the highest offset, 128, which gives 0x02010080. A new template added after it takes 129,
// which keeps the existing ids unchanged and unique within this table.
const struct ZUVLogMessageTemplate ZUV_LOG_SEMAPHORE_TAKE_FAILURE[1] = {
    {0x02010000u + 128u, "semaphore take failure\n"}};
