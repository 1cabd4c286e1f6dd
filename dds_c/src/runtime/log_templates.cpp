// The library's message templates and activity descriptors.
#include "dds_c/dds_c_log.h"

// Defines the constant texts that the library's log calls print, followed by the shorter labels
// that name an operation. Each entry pairs a numeric id with a printf-style text and is a
// one-element array, so its name decays to the pointer that a logging macro passes on as its
// template. Arguments travel apart from the text: DDS_LOG_BAD_PARAMETER_s with "x" yields "ERROR:
// Bad parameter: x". The macros do not compare the two, so the number, order and types of a call's
// arguments have to be kept in step with the conversions by hand.
const struct ZUVLogMessageTemplate DDS_LOG_BAD_PARAMETER_s[1] = {{0x020F0000u, "ERROR: Bad parameter: %s\n"}};
// The expected kind is the second argument: with "handle" and "topic" the line ends in Expected
// 'topic' instance handle. The quotes belong to the text, so callers pass the bare word.
const struct ZUVLogMessageTemplate DDS_LOG_BAD_PARAMETER_INCOMPATIBLE_INSTANCE_ss[1] = {
    {0x020F0001u, "ERROR: Bad parameter: %s. Incompatible instance handle. Expected '%s' instance handle\n"}};
// Needs three strings where the _ss entry above needs two, so a call cannot move from one to the
// other without changing its arguments.
const struct ZUVLogMessageTemplate DDS_LOG_BAD_PARAMETER_INCOMPATIBLE_INSTANCE_sss[1] = {
    {0x020F0002u, "bad parameter incompatible instance: %s %s %s\n"}};
// A namespace-scope const object in C++ has internal linkage unless an earlier declaration says
// extern. A new template therefore needs such a declaration visible here before other sources can
// link to it.
const struct ZUVLogMessageTemplate DDS_LOG_IMMUTABLE_POLICY_s[1] = {
    {0x020F0003u, "ERROR: Trying to change immutable policy %s\n"}};
// The one argument is the entity placed before "creation". The property itself is not printed, so
// a caller that wants it in the log has to name it in another message.
const struct ZUVLogMessageTemplate DDS_LOG_IMMUTABLE_PROPERTY_FAILURE_s[1] = {
    {0x020F0004u,
     "A property is immutable and cannot be modified: some properties can't be changed after %s creation, some not "
     "after enablement\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_OUT_OF_RESOURCES_s[1] = {{0x020F0005u, "ERROR: Out of resources for %s\n"}};
// The endpoint plug-in count query passes "DISCPluginManager", which prints as ERROR: Failed to
// get DISCPluginManager. The argument completes the sentence, so it should be a noun with no
// newline of its own.
const struct ZUVLogMessageTemplate DDS_LOG_GET_FAILURE_s[1] = {{0x020F0006u, "ERROR: Failed to get %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_SET_FAILURE_s[1] = {{0x020F0007u, "ERROR: Failed to set %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_CREATE_FAILURE_s[1] = {{0x020F0008u, "ERROR: Failed to create %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DELETE_FAILURE_s[1] = {{0x020F0009u, "ERROR: Failed to delete %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_INITIALIZE_FAILURE_s[1] = {
    {0x020F000Au, "ERROR: Failed to initialize %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_FINALIZE_FAILURE_s[1] = {{0x020F000Bu, "ERROR: Failed to finalize %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_COMPARE_UNEQUAL_s[1] = {{0x020F000Cu, "ERROR: Field %s unequal\n"}};
// Has no conversion and no suffix, so a call ends with the template itself. The ##__VA_ARGS__ in
// the logging macros allows that by dropping the comma before an empty argument list.
const struct ZUVLogMessageTemplate DDS_LOG_SEQUENCE_UNINITIALIZED[1] = {{0x020F000Du, "sequence uninitialized\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_AUTO_ENABLE_FAILURE[1] = {{0x020F000Eu, "auto enable failure\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_TRANSFORM_FAILURE_s[1] = {{0x020F000Fu, "transform failure: %s\n"}};
// The suffix is what separates this entry from DDS_LOG_GET_FAILURE_s. These are objects, not
// functions, and cannot be overloaded, so the same message with other arguments needs another
// identifier.
const struct ZUVLogMessageTemplate DDS_LOG_GET_FAILURE_sd[1] = {{0x020F0010u, "get failure: %s %d\n"}};
// The text breaks the line twice: after the greeting and, with a carriage return as well, after
// the argument. The caller's string therefore stands on the second line.
const struct ZUVLogMessageTemplate DDS_LOG_STARTED_QOLV_VERSION_s[1] = {{0x020F0011u, "Welcome to QOLV\n%s\r\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_BUILTIN_DISCOVERY_PLUGIN_ENABLED_s[1] = {
    {0x020F0012u, "builtin discovery plugin %s enabled\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_BUILTIN_DISCOVERY_PLUGIN_DISABLED_s[1] = {
    {0x020F0013u, "builtin discovery plugin %s disabled\n"}};
// Takes one string and then two decimals. If a number landed in the first place, %s would read it
// as an address, so the order matters for more than the wording.
const struct ZUVLogMessageTemplate DDS_LOG_PEER_sdd[1] = {{0x020F0014u, "peer: %s %d %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DELETE_PARTICIPANT_dd[1] = {{0x020F0015u, "delete participant: %d %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_CREATE_TOPIC_ss[1] = {{0x020F0016u, "create topic: %s %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DELETE_TOPIC_ss[1] = {{0x020F0017u, "delete topic: %s %s\n"}};
// Publishers and subscribers take no argument in these create and delete messages, whereas topics
// take two strings and writers and readers one. Code that logs several entity kinds cannot share
// one argument list.
const struct ZUVLogMessageTemplate DDS_LOG_CREATE_PUBLISHER[1] = {{0x020F0018u, "create publisher\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DELETE_PUBLISHER[1] = {{0x020F0019u, "delete publisher\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_CREATE_WRITER_s[1] = {{0x020F001Au, "create writer: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DELETE_WRITER_s[1] = {{0x020F001Bu, "delete writer: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_CREATE_SUBSCRIBER[1] = {{0x020F001Cu, "create subscriber\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DELETE_SUBSCRIBER[1] = {{0x020F001Du, "delete subscriber\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_CREATE_READER_s[1] = {{0x020F001Eu, "create reader: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DELETE_READER_s[1] = {{0x020F001Fu, "delete reader: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_READER_ASSOCIATION_FAILURE[1] = {
    {0x020F0020u, "reader association failure\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_VALUEOF_ss[1] = {{0x020F0021u, "valueof: %s %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_TOPICDESCRIPTION_NAME_ALREADY_EXISTS_s[1] = {
    {0x020F0022u, "topicdescription name already exists: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_RESERVED_TOPIC_NAME_s[1] = {{0x020F0023u, "reserved topic name: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_UNKNOWN_ID_s[1] = {{0x020F0024u, "unknown id: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_COPY_FAILURE_s[1] = {{0x020F0025u, "ERROR: Failed to copy %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_CONCATENATE_STRING_ssd[1] = {
    {0x020F0026u, "concatenate string: %s %s %d\n"}};
// The word "remote" is fixed in the text, so the argument is the bare entity kind: "participant"
// gives Failed to ignore remote participant.
const struct ZUVLogMessageTemplate DDS_LOG_IGNORE_FAILURE_s[1] = {{0x020F0027u, "ERROR: Failed to ignore remote %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_BANISH_FAILURE_s[1] = {{0x020F0028u, "banish failure: %s\n"}};
// The number is the smallest length that would do, not the length that was given: 16 prints as
// buffer must be at least length 16.
const struct ZUVLogMessageTemplate DDS_LOG_BUFFER_TOO_SMALL_d[1] = {
    {0x020F0029u, "buffer must be at least length %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_BUFFER_WASTED_SPACE_d[1] = {{0x020F002Au, "buffer wasted space: %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_ENABLED[1] = {{0x020F002Bu, "enabled\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_NOT_ENABLED[1] = {{0x020F002Cu, "not enabled\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_PRECONDITION_NOT_MET[1] = {{0x020F002Du, "precondition not met\n"}};
// Adds a string to the bare form above and also starts with INTERNAL ERROR, so moving a call from
// one to the other changes the wording as well as the arguments.
const struct ZUVLogMessageTemplate DDS_LOG_PRECONDITION_NOT_MET_s[1] = {
    {0x020F002Eu, "INTERNAL ERROR: precondition not met: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_UNSUPPORTED[1] = {{0x020F002Fu, "unsupported\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_UNSUPPORTED_s[1] = {{0x020F0030u, "unsupported %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_QOS[1] = {{0x020F0031u, "inconsistent qos\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_POLICY_s[1] = {{0x020F0032u, "inconsistent QoS policy: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_PROPERTY[1] = {{0x020F0033u, "inconsistent QoS property\n"}};
// The range arrives as ready-made text, so the caller formats it: "depth" and "[1, 100]" end in
// expected range: [1, 100].
const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_POLICY_WITH_RANGE_ss[1] = {
    {0x020F0034u, "inconsistent QoS policy: %s expected range: %s\n"}};
// The numeric form takes the name, the actual value, the lower limit and the upper limit. With
// "depth", 0, 1 and 100 it prints depth is 0, expected range: 1 to 100. Each number goes through
// %d, so a 64-bit value has to be converted to int by the caller.
const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_POLICY_WITH_RANGE_sddd[1] = {
    {0x020F0035u, "inconsistent QoS policy: %s is %d, expected range: %d to %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_POLICIES_ss[1] = {
    {0x020F0036u, "inconsistent QoS policies: %s and %s\n"}};
// Each policy is followed by its own value, so strings and numbers alternate: "depth", 5,
// "max_samples" and 3 print depth (5) and max_samples (3).
const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_POLICIES_sdsd[1] = {
    {0x020F0037u, "inconsistent QoS policies: %s (%d) and %s (%d)\n"}};
// The third string follows a period and so reads as a sentence of its own. The text adds no
// punctuation after it; the caller's string has to bring its own.
const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_POLICIES_sss[1] = {
    {0x020F0038u, "inconsistent QoS policies: %s and %s. %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_POLICIES_sdsds[1] = {
    {0x020F0039u, "inconsistent policies: %s %d %s %d %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_POLICIES_ONE_PREFIX_POSTFIX_sss[1] = {
    {0x020F003Au, "inconsistent policies one prefix postfix: %s %s %s\n"}};
// The middle string links the two policies: "min", 5, "is greater than", "max" and 3 print min (5)
// is greater than max (3). The period after the last bracket is already there.
const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_POLICIES_WITH_VALUES_sdssd[1] = {
    {0x020F003Bu, "inconsistent QoS policies: %s (%d) %s %s (%d). \n"}};
// The possessive is built in, so the owner is passed without it: "participant", "transport" and
// "bad value" give inconsistent participant's transport property: bad value.
const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_PROPERTY_sss[1] = {
    {0x020F003Cu, "inconsistent %s's %s property: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_LISTENER_MASK[1] = {
    {0x020F003Du, "inconsistent listener mask\n"}};
// A duration fills two places, signed and then unsigned, like the seconds and nanoseconds of a DDS
// duration. One and a half seconds is passed as 1 and 500000000, between the policy name and the
// closing string.
const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_DURATION_POLICY_WITH_RANGE_sdus[1] = {
    {0x020F003Eu, "inconsistent duration policy with range: %s %d %u %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_DURATION_POLICY_WITH_VALUES_sdus[1] = {
    {0x020F003Fu, "inconsistent duration policy with values: %s %d %u %s\n"}};
// The earlier status kind comes first, then the current one. Both print in decimal, so a kind
// defined as 0x400 shows as 1024, which matters when a log line is matched with hexadecimal
// constants.
const struct ZUVLogMessageTemplate DDS_LOG_RECURSIVE_CALLBACK_FAILURE_dd[1] = {
    {0x020F0040u, "INTERNAL ERROR: recursive callback detected, previous status kind: %d current status kind: %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_CALLBACK_ERROR[1] = {
    {0x020F0041u, "INTERNAL ERROR: user callback not called\n"}};
// This text speaks of "a listener callback", while DDS_LOG_ILLEGAL_OPERATION_IN_CALLBACK says just
// "callback". A log search for one phrase does not find the other.
const struct ZUVLogMessageTemplate DDS_LOG_ILLEGAL_OPERATION[1] = {
    {0x020F0042u, "ERROR: illegal operation within a listener callback\n"}};
// The level being left comes first and the level being entered second: 40 and 30 print from level
// 40 to level 30. Both are ints, so swapped arguments compile and reverse the meaning.
const struct ZUVLogMessageTemplate DDS_LOG_ILLEGAL_OPERATION_EA_dd[1] = {
    {0x020F0043u, "ERROR: This operation is illegal in callback: it cannot enter EA from level %d to level %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_ILLEGAL_OPERATION_IN_CALLBACK[1] = {
    {0x020F0044u, "ERROR: This operation is illegal in callback\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_ILLEGAL_DELETION_IN_CALLBACK[1] = {
    {0x020F0045u, "ERROR: Cannot delete entity within the entity's callback\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_ILLEGAL_RECURSIVE_CALLBACK[1] = {
    {0x020F0046u, "ERROR: Callback does not allow recursive operation\n"}};
// The caller's string is the whole message. It goes through %s rather than being used as the text
// itself, so percent signs in it are printed and not read as conversions: "50% done" stays as it
// is.
const struct ZUVLogMessageTemplate DDS_LOG_DEBUG_s[1] = {{0x020F0047u, "%s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_LOCK_ENTITY_FAILURE[1] = {{0x020F0048u, "ERROR: failed to lock entity\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_UNLOCK_ENTITY_FAILURE[1] = {
    {0x020F0049u, "ERROR: failed to unlock entity\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_SECURITY_DENIED_PERMISSIONS[1] = {
    {0x020F004Au, "security denied permissions\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_PARTICIPANT_ENABLED_ERROR[1] = {
    {0x020F004Bu, "ERROR: participant has already been enabled\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_NOT_ENABLED_ERROR_s[1] = {{0x020F004Cu, "not enabled error: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_NOT_FOUND_s[1] = {{0x020F004Du, "ERROR: %s not found\n"}};
// The qualifier comes first: "MyLib" and "MyProfile" print Profile 'MyLib::MyProfile' not found.
// The double colon is in the text, so the two parts are passed unjoined. DDS_LOG_TYPE_NOT_FOUND_ss
// follows the same pattern.
const struct ZUVLogMessageTemplate DDS_LOG_PROFILE_NOT_FOUND_ss[1] = {
    {0x020F004Eu, "ERROR: Profile '%s::%s' not found\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_TYPE_NOT_FOUND_ss[1] = {{0x020F004Fu, "ERROR: Type '%s::%s' not found\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_LIBRARY_NOT_FOUND_s[1] = {
    {0x020F0050u, "ERROR: Profile library '%s' not found\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_LOAD_PROFILE_FAILURE[1] = {{0x020F0051u, "ERROR: loading profiles\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_LOAD_PROFILE_FILE_FAILURE_s[1] = {
    {0x020F0052u, "ERROR: loading profiles file '%s'\n"}};
// Opening a profiles file and loading one are reported by separate texts, so a log search for just
// one of the two words misses the other kind of failure.
const struct ZUVLogMessageTemplate DDS_LOG_OPEN_PROFILE_FILE_FAILURE_s[1] = {
    {0x020F0053u, "ERROR: opening profiles file '%s'\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_OPEN_GROUP_PROFILE_FILES_FAILURE_s[1] = {
    {0x020F0054u, "ERROR: opening profiles group files '%s'\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_UNLOAD_PROFILE_FAILURE[1] = {{0x020F0055u, "ERROR: unloading profiles\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_MALFORMED_URL_s[1] = {{0x020F0056u, "ERROR: malformed URL '%s'\n"}};
// This is only a heading. The values it announces have to be printed by further messages, and
// DDS_LOG_QOS_HEADER below serves a caller that has no entity and role name to give.
const struct ZUVLogMessageTemplate DDS_LOG_QOS_HEADER_ss[1] = {
    {0x020F0057u,
     "Entity name: '%s', Role name: '%s', Using the following QoS (only non-default values are shown):\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_QOS_HEADER[1] = {
    {0x020F0058u, "Using the following QoS (only non-default values are shown):\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_PRINTING_QOS_FAILURE_s[1] = {{0x020F0059u, "printing qos failure: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_LOAD_LIBRARY_FAILURE_s[1] = {{0x020F005Au, "load library failure: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_TAKE_DISCOVERY_SNAPSHOT_FAILURE_s[1] = {
    {0x020F005Bu, "take discovery snapshot failure: %s\n"}};
// The count goes on from 5B to 5C, but with 0x400 added: 0x020F005B is followed by 0x020F045C. Ids
// are thus no dense sequence and cannot index a table of these entries.
const struct ZUVLogMessageTemplate DDS_LOG_STRING_COPY_FAILED[1] = {{0x020F045Cu, "string copy failed\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_TO_STRING_ERROR_s[1] = {
    {0x020F045Du, "ERROR: Failed to convert '%s' object to string\n"}};
// Ids start again at 0x020F0000, the value DDS_LOG_BAD_PARAMETER_s also has. An id alone therefore
// does not select one text; the template object passed to the macro does.
const struct ZUVLogMessageTemplate DDS_LOG_SEQUENCE_NOT_OWNER[1] = {
    {0x020F0000u, "ERROR: Sequence does not own element buffer\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_SEQUENCE_COPY_FAILED[1] = {{0x020F0001u, "sequence copy failed\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_SEQUENCE_SET_LENGTH_FAILED_sd[1] = {
    {0x020F0002u, "ERROR: error setting %s sequence length to %d\n"}};
// Length and maximum are separate limits of a DDS sequence: the first counts elements in use, the
// second those there is room for, and the length may not exceed the maximum. The two messages
// should not be interchanged.
const struct ZUVLogMessageTemplate DDS_LOG_SEQUENCE_SET_MAXIMUM_FAILED_sd[1] = {
    {0x020F0003u, "ERROR: error setting %s sequence maximum to %d\n"}};
// The requested length comes first: 20 and 16 print length = 20 with max = 16. The text starts
// with a blank and lacks the ERROR: prefix, so a filter on that prefix passes over it.
const struct ZUVLogMessageTemplate DDS_LOG_SEQUENCE_ENSURE_LENGTH_uu[1] = {
    {0x020F0004u, " Could not resize sequence to length = %u with max = %u. \n"}};
const struct ZUVLogMessageTemplate DDS_LOG_SEQUENCE_GET_REFERENCE_FAILED_d[1] = {
    {0x020F0005u, "ERROR: error getting sequence reference %d\n"}};
// The argument is the name of the duplicate element. The text recommends assert_element by name,
// so renaming that call means changing this string too.
const struct ZUVLogMessageTemplate DDS_LOG_SEQUENCE_ELEMENT_ALREADY_EXISTS_s[1] = {
    {0x020F0006u,
     "!new element. ELEMENT '%s' ALREADY EXISTS. EITHER REMOVE THIS CALL OR CALL assert_element INSTEAD.\n"}};
// A new run of ids starts at 0x020F0800 and goes without a gap to 0x020F080F, the entry before
// DDS_LOG_PARTICIPANT_NO_VALID_LOCATORS. The next number in the run is 0x020F0810.
const struct ZUVLogMessageTemplate DDS_LOG_ENABLED_TRANSPORT_ALIASES[1] = {
    {0x020F0800u, "!determine enabled transport plugins\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_UNICAST_TRANSPORT_LOCATORS[1] = {
    {0x020F0801u, "!determine unicast transport locators\n"}};
// The plain form above and this one are separate objects with their own ids. A call that gains
// arguments has to switch names as well, since the plain text has no conversion to show them.
const struct ZUVLogMessageTemplate DDS_LOG_UNICAST_TRANSPORT_LOCATORS_ss[1] = {
    {0x020F0802u, "unicast transport locators: %s %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_MULTICAST_TRANSPORT_LOCATORS[1] = {
    {0x020F0803u, "!determine multicast transport locators\n"}};
// Multicast entries take one string more than their unicast counterparts: three here against two.
// The same holds for the NO_ and EXCESS_ pairs below.
const struct ZUVLogMessageTemplate DDS_LOG_MULTICAST_TRANSPORT_LOCATORS_sss[1] = {
    {0x020F0804u, "multicast transport locators: %s %s %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_NO_UNICAST_TRANSPORT_LOCATORS_ss[1] = {
    {0x020F0805u, "no unicast transport locators: %s %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_NO_MULTICAST_TRANSPORT_LOCATORS_sss[1] = {
    {0x020F0806u, "no multicast transport locators: %s %s %s\n"}};
// The number comes before the string, the reverse of the _sd entries, so the suffix letters are to
// be read strictly from left to right.
const struct ZUVLogMessageTemplate DDS_LOG_EXCEEDED_ALIAS_LIST_CAPACITY_ds[1] = {
    {0x020F0807u, "exceeded alias list capacity: %d %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_EXCEEDED_ENCAPSULATION_SEQUENCE_CAPACITY_d[1] = {
    {0x020F0808u, "exceeded encapsulation sequence capacity: %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_EXCESS_UNICAST_TRANSPORT_LOCATORS_dss[1] = {
    {0x020F0809u, "excess unicast transport locators: %d %s %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_EXCESS_MULTICAST_TRANSPORT_LOCATORS_dsss[1] = {
    {0x020F080Au, "excess multicast transport locators: %d %s %s %s\n"}};
// The wording says the address is being ignored, so it fits a caller that skips the address and
// carries on. One that gives up needs another text.
const struct ZUVLogMessageTemplate DDS_LOG_INVALID_MULTICAST_GROUP_ADDRESS_s[1] = {
    {0x020F080Bu, "ignoring invalid multicast group address: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_NO_ENV_VAR_FILE_s[1] = {{0x020F080Cu, "no env var file: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_LOCATOR_PARTICIPANT_INDEX_LIMIT_TOO_HIGH_sd[1] = {
    {0x020F080Du, "locator participant index limit too high: %s %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_SAVE_INCONSISTENT_ENTITY_ss[1] = {
    {0x020F080Eu, "found inconsistent entity %s, field %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_SET_DATA_REPRESENTATION_XCDR[1] = {
    {0x020F080Fu, "set data representation xcdr\n"}};
// Ids run from 0x020F0C00 here to 0x020F0C1E. The activity labels further down take up the same
// range at 0x020F0C21, which leaves just 0x020F0C1F and 0x020F0C20 between the two groups.
const struct ZUVLogMessageTemplate DDS_LOG_PARTICIPANT_NO_VALID_LOCATORS[1] = {
    {0x020F0C00u, "participant no valid locators\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_PARTICIPANT_INDEX_IN_USE_d[1] = {
    {0x020F0C01u, "participant index in use: %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_PARTICIPANT_AUTOINDEX_FAIL_s[1] = {
    {0x020F0C02u, "participant autoindex fail: %s\n"}};
// One string stands for all the aliases, so a list has to be joined before the call.
const struct ZUVLogMessageTemplate DDS_LOG_INSTALL_TRANSPORT_PLUGINS_s[1] = {
    {0x020F0C03u, "!install transport plugin aliases = %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_COMPUTING_PEER_DESTINATIONS[1] = {
    {0x020F0C04u, "!determine peer locators\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_NO_DEFAULT_UNICAST_TRANSPORT_LOCATORS[1] = {
    {0x020F0C05u, "no default unicast locators\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_NO_DISCOVERY_TRANSPORT_LOCATORS[1] = {
    {0x020F0C06u, "no locators for discovery\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_REGISTRY_NOT_LOCKED_s[1] = {{0x020F0C07u, "registry not locked: %s\n"}};
// Despite FROM_STATE in the name, this text and the unlocking one have no conversion. A state
// worth recording has to go into a separate message.
const struct ZUVLogMessageTemplate DDS_LOG_REGISTRY_LOCKING_FROM_STATE[1] = {
    {0x020F0C08u, "Locking the storage service\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_REGISTRY_UNLOCKING_FROM_STATE[1] = {
    {0x020F0C09u, "Unlocking the storage service\n"}};
// The key is printed with %s, so it has to be a null-terminated string; a binary key needs
// converting first.
const struct ZUVLogMessageTemplate DDS_LOG_REGISTRY_RECORD_NOT_FOUND_s[1] = {
    {0x020F0C0Au, "The record with key %s was not found\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_REGISTRY_LIST_NOT_EMPTY[1] = {
    {0x020F0C0Bu, "The list of records is not empty\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_REGISTRY_MAXIMUM_RECORDS_EXCEEDED_d[1] = {
    {0x020F0C0Cu, "registry maximum records exceeded: %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_MONITORING_ATTACH_FAILURE_s[1] = {{0x020F0C0Du, "Failed to attach %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_MONITORING_DETACH_FAILURE_s[1] = {{0x020F0C0Eu, "Failed to detach %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_MONITORING_RELEASE_FAILURE[1] = {
    {0x020F0C0Fu, "Failed to release record\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_MONITORING_LIBRARY_NOT_ATTACHED[1] = {
    {0x020F0C10u, "Library is not attached\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_GET_TRANSPORT_INFO[1] = {
    {0x020F0C11u, "Cannot get all transport information.\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_GET_TRANSPORT_INFO_SIZE_ZERO[1] = {
    {0x020F0C12u, "get transport info size zero\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_PARTICIPANT_AUTO_THROTTLE_NOT_AVAILABLE[1] = {
    {0x020F0C13u, "participant auto throttle not available\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_PARTICIPANT_UPDATE_LOCATORS_FAILURE_s[1] = {
    {0x020F0C14u, "participant update locators failure: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_TRUST_PLUGIN_FUNCTION_NOT_SET_s[1] = {
    {0x020F0C15u, "trust plugin function not set: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_TRUST_PLUGIN_FUNCTION_ERROR_s[1] = {
    {0x020F0C16u, "trust plugin function error: %s\n"}};
// %x adds neither a 0x prefix nor padding, so the id 255 appears as ff.
const struct ZUVLogMessageTemplate DDS_LOG_UNKNOWN_META_OBJECT_ID_x[1] = {
    {0x020F0C17u, "unknown meta object id: %x\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_RESULTS_ss[1] = {
    {0x020F0C18u, "inconsistent results: %s %s\n"}};
// Two decimals lead, a run of hexadecimal values follows, and a string, a decimal, a pointer and a
// string close the line. One missing argument shifts all that come after it, and a %s would then
// take a number for an address.
const struct ZUVLogMessageTemplate DDS_LOG_GLOBALS_TYPECODE_LIST_ddxxxxxxxxxxxxxxxxsdps[1] = {
    {0x020F0C19u, "globals typecode list: %d %d %x %x %x %x %x %x %x %x %x %x %x %x %x %x %x %x %s %d %p %s\n"}};
// The three %p conversions expect void pointers in standard C, so pointers to other types should
// be cast at the call.
const struct ZUVLogMessageTemplate DDS_LOG_GLOBALS_TYPECODE_PROGRAMS_LIST_ppssdxps[1] = {
    {0x020F0C1Au, "globals typecode programs list: %p %p %s %s %d %x %p %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_CONCATENATE_FLOW_CONTROLLER_PROPERTY_FAILURE[1] = {
    {0x020F0C1Bu, "concatenate flow controller property failure\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_PEER_WITH_NAME_RESOLUTION_FAILURE_s[1] = {
    {0x020F0C1Cu, "peer with name resolution failure: %s\n"}};
// The compiler joins the two literals, so the blank at the end of the first keeps "destroyed" and
// the bracket apart. With 3 the line ends in (3 left).
const struct ZUVLogMessageTemplate DDS_LOG_DESTRUCTION_FAILURE_OUTSTANDING_PARTICIPANTS_d[1] = {
    {0x020F0C1Du,
     "ERROR: Failed to delete the DomainParticipantFactory instance. Not all the participants created were destroyed "
     "(%d left).\n"}};
// Gives one participant per line, indented by the tab below the total from the entry above. The g
// in the suffix covers four unsigned words, so a call passes six arguments: the index, the name
// and the four parts of the GUID. Each part is padded to eight digits, so 1 appears as 0x00000001.
const struct ZUVLogMessageTemplate DDS_LOG_IDENTIFY_OUTSTANDING_PARTICIPANT_dsg[1] = {
    {0x020F0C1Eu, "\t%d) DomainParticipant %s with GUID (0x%08X,0x%08X,0x%08X:0x%08X) was not destroyed.\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_TYPECODE_MISMATCHING_EXTENSIBILITY_ss[1] = {
    {0x020F3000u, "typecode mismatching extensibility: %s %s\n"}};
// Puts "internal error:" before the caller's string, while the next entry prints the string alone.
// Both supply the newline, so the string should not end in one.
const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_TYPESUPPORT_ERROR_I_s[1] = {{0x020F3400u, "internal error: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_TYPESUPPORT_ERROR_s[1] = {{0x020F3401u, "%s\n"}};
// The wording is "starting with", so the argument need not be cut down to the exact member name.
const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_TYPESUPPORT_MEMBER_NOT_FOUND_s[1] = {
    {0x020F3402u, "member starting with [%s] not found\n"}};
// The number fills in the upper limit; the rejected index is not shown. Since the text says index
// > %d, the last valid index belongs here: 9 for ten elements, not 10.
const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_TYPESUPPORT_INDEX_OUT_OF_RANGE_d[1] = {
    {0x020F3403u, "index < 0 || index > %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_TYPESUPPORT_MISSING_R_PARENTHESES[1] = {
    {0x020F3404u, "] missing on array index\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_TYPESUPPORT_INCORRECT_DIMENSTIONS_dd[1] = {
    {0x020F3405u, "sqlfilter typesupport incorrect dimenstions: %d %d\n"}};
// The actual length comes first and the limit second: 12 and 10 print 12 > 10. Swapped arguments
// would print a comparison that is false.
const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_TYPESUPPORT_SEQLENGTH_INVALID_dd[1] = {
    {0x020F3406u, "sequence length out of range: %d > %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_TYPESUPPORT_NOT_PRIMITIVE_s[1] = {
    {0x020F3407u, "symbol starting with [%s] is not a primitive\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_TYPESUPPORT_NOT_UNION_STRUCT_s[1] = {
    {0x020F3408u, "symbol starting with [%s] is not a union or struct\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_TYPESUPPORT_NOT_ENUM_s[1] = {
    {0x020F3409u, "symbol starting with [%s] is not an enum\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_TYPESUPPORT_CANT_CMP_NULL_s[1] = {
    {0x020F340Au, "symbol starting with [%s] cannot be compared to null\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_COMPILER_ERROR_d[1] = {
    {0x020F340Bu, "SQL compiler failed with error-code: %d\n"}};
// Extends the entry above with a description in brackets. A caller without one should use the _d
// form rather than pass null, because %s with a null pointer is undefined in standard C.
const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_COMPILER_ERROR_ds[1] = {
    {0x020F340Cu, "SQL compiler failed with error-code: %d (%s)\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_PARAMETER_STRING_ERROR_s[1] = {
    {0x020F340Du, "SQL compiler failed to parse parameter string '%s'\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_GRAMMER_SYNTAX_ERROR_d[1] = {{0x020F340Eu, "%s\n"}};
// Ids step back here, from 0x020F340E to 0x020F2800. The order of definitions is not numeric, so
// whether a number is taken can be told only by searching the whole list.
const struct ZUVLogMessageTemplate DDS_LOG_TRANSPORT_SEND_ROUTE[1] = {{0x020F2800u, "!add send route\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_TRANSPORT_RECEIVE_ROUTE[1] = {{0x020F2801u, "!add receive route\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_TRANSPORT_DEFAULT_ROUTES[1] = {{0x020F2802u, "!add default routes\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_TRANSPORT_PROPERTIES_NOT_INITIALIZED_ERROR_s[1] = {
    {0x020F2803u, "ERROR: Properties for transport '%s' not correctly initialized\n"}};
// The argument is the property's name. The rejected value does not appear, so it has to be logged
// separately if it is needed.
const struct ZUVLogMessageTemplate DDS_LOG_TRANSPORT_INVALID_PROPERTY_VALUE_s[1] = {
    {0x020F2804u, "invalid value for property: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_TRANSPORT_REGISTER_LISTENER_FAILURE_s[1] = {
    {0x020F2805u, "failed to register network listener: %s\n"}};
// The text tells the application about a required order: network capture has to be enabled before
// the DomainParticipant is created. With no conversion, it cannot say which participant was
// affected.
const struct ZUVLogMessageTemplate DDS_LOG_UTILITY_NETWORK_CAPTURE_ENABLE[1] = {
    {0x020F2C00u,
     "!get network capture manager for DomainParticipant. Network capture must be enabled before creating the "
     "DomainParticipant\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_INSTALL_WRITERHISTORY_PLUGINS_s[1] = {
    {0x020F3C00u, "!install history plugin name = %s\n"}};
// Some texts of this family recur word for word among the DYNAMICDATA2 entries, "property invalid:
// %s" among them. When a log line has to be traced to its source, the text alone does not tell the
// two families apart; the method name or the id can.
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_INVALID_PROPERTY_s[1] = {
    {0x020F4800u, "property invalid: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_INCONSISTENT_PROPERTIES_ss[1] = {
    {0x020F4801u, "properties inconsistent: %s, %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_TYPE_NOT_SUPPORTED_s[1] = {
    {0x020F4802u, "type not supported (%s)\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_TYPECODE_ERROR_ds[1] = {
    {0x020F4803u, "typecode error %d on %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_KEY_NOT_SUPPORTED_s[1] = {
    {0x020F4804u, "dynamicdata key not supported: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_NOT_FOUND_sd[1] = {
    {0x020F4805u, "dynamicdata not found: %s %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_INDEX_OUT_OF_RANGE_d[1] = {
    {0x020F4806u, "dynamicdata index out of range: %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_TYPE_MISMATCH_sd[1] = {
    {0x020F4807u, "dynamicdata type mismatch: %s %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_BUFFER_FULL_sd[1] = {
    {0x020F4808u, "dynamicdata buffer full: %s %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_OUTBUF_TOO_SMALL_sd[1] = {
    {0x020F4809u, "dynamicdata outbuf too small: %s %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_NO_ZERO_COPY_sd[1] = {
    {0x020F480Au, "dynamicdata no zero copy: %s %d\n"}};
// Neither this text nor the next has room for a number. A call that wants to show one needs an _sd
// entry such as the two buffer messages above.
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_BUFFER_CANNOT_GROW[1] = {
    {0x020F480Bu, "dynamicdata buffer cannot grow\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_BUFFER_TOO_SMALL[1] = {
    {0x020F480Cu, "dynamicdata buffer too small\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_BOUND_MEMBER_d[1] = {
    {0x020F480Du, "dynamicdata bound member: %d\n"}};
// Prints the same words as the _d form with a string put before the number: "x" and 5 give bound
// member: x 5, whereas the form above gives bound member: 5.
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_BOUND_MEMBER_sd[1] = {
    {0x020F480Eu, "dynamicdata bound member: %s %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_ALREADY_BOUND_s[1] = {
    {0x020F480Fu, "dynamicdata already bound: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_NOT_BOUND_TO_ss[1] = {
    {0x020F4810u, "dynamicdata not bound to: %s %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_AUTO_UNBIND[1] = {{0x020F4811u, "dynamicdata auto unbind\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_TYPE_NOT_EQUAL[1] = {
    {0x020F4812u, "dynamicdata type not equal\n"}};
// Here the number sits between two strings, so the arguments cannot be grouped by type; they have
// to follow s, d, s.
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_CANT_CAST_sds[1] = {
    {0x020F4813u, "dynamicdata cant cast: %s %d %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_INTERNAL_ERROR_s[1] = {
    {0x020F4814u, "dynamicdata internal error: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_INTERNAL_ERROR_ds[1] = {
    {0x020F4815u, "dynamicdata internal error: %d %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_BAD_ENUM_VALUE_d[1] = {
    {0x020F4816u, "dynamicdata bad enum value: %d\n"}};
// %d treats the discriminator as signed. One held in an unsigned 32-bit variable would show
// 4294967295 as -1 on the usual platforms.
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_BAD_UNION_DISC_d[1] = {
    {0x020F4817u, "dynamicdata bad union disc: %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_STREAM_ERROR_s[1] = {
    {0x020F4818u, "dynamicdata stream error: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_STREAM_ERROR_TYPE_ss[1] = {
    {0x020F4819u, "dynamicdata stream error type: %s %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_STREAM_ERROR_MEMBER_ss[1] = {
    {0x020F481Au, "dynamicdata stream error member: %s %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_NO_TYPE[1] = {{0x020F481Bu, "dynamicdata no type\n"}};
// The length is unsigned and comes first, so 3000000000 prints in full where %d would make it
// negative.
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_BAD_STRING_LENGTH_us[1] = {
    {0x020F481Cu, "dynamicdata bad string length: %u %s\n"}};
// Ids of this second family run without a gap from 0x020F5C00 to 0x020F5C30. Failed lookups have
// separate entries for an id, for a name and for both together, so a call picks the one that
// matches how the member was addressed.
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_CANT_FIND_ID_IN_TYPE_ds[1] = {
    {0x020F5C00u, "dynamicdata2 cant find id in type: %d %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_CANT_FIND_NAME_IN_TYPE_ss[1] = {
    {0x020F5C01u, "dynamicdata2 cant find name in type: %s %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_CANT_FIND_NAME_ID_IN_TYPE_sds[1] = {
    {0x020F5C02u, "dynamicdata2 cant find name id in type: %s %d %s\n"}};
// The kind that was found comes first and the accepted kinds second: "DDS_TK_LONG" and
// "DDS_TK_STRUCT" say that only objects of the struct kind are valid. Both are strings, so
// swapping them compiles and turns the advice around.
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_BAD_TYPE_ss[1] = {
    {0x020F5C03u,
     " DynamicData object has invalid TypeCode kind %s for this operation. Only DynamicData objects with TypeCode kind "
     "%s are valid.\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_BAD_ENUM_KIND[1] = {
    {0x020F5C04u, "dynamicdata2 bad enum kind\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_CANT_FIND_MEMBER_INDEX_ds[1] = {
    {0x020F5C05u, "dynamicdata2 cant find member index: %d %s\n"}};
// Like several texts of this family it begins with a blank, so a search anchored at the start of
// the message has to allow for it.
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_BAD_MEMBER_TYPE_s[1] = {
    {0x020F5C06u, " This operation cannot be used for members with TypeCode kind %s.\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_NO_ASSOCIATED_TYPE[1] = {
    {0x020F5C07u, "dynamicdata2 no associated type\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_BAD_MEMBER_REQUEST[1] = {
    {0x020F5C08u, " Invalid member request.\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_NO_MEMBER_ID_OR_NAME[1] = {
    {0x020F5C09u, "dynamicdata2 no member id or name\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_UNION_INDEX_ZERO_d[1] = {
    {0x020F5C0Au, "dynamicdata2 union index zero: %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_BAD_UNION_MEMBER_sdd[1] = {
    {0x020F5C0Bu, "dynamicdata2 bad union member: %s %d %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_ID_OUT_OF_RANGE_dsd[1] = {
    {0x020F5C0Cu, "dynamicdata2 id out of range: %d %s %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_ID_AND_NAME_MISMATCH_ds[1] = {
    {0x020F5C0Du, "dynamicdata2 id and name mismatch: %d %s\n"}};
// The order is name, id, size provided, size required: "x", 3, 8 and 16 end in Provided size (8),
// requires size (16). The escaped quotes around the name do appear in the log.
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_SMALL_OUTPUT_BUFFER_sddd[1] = {
    {0x020F5C0Eu,
     " Output buffer too small for member (name = \"%s\", id = %d). Provided size (%d), requires size (%d).\n"}};
// Takes its arguments in the same order as the entry above, but the last number is an upper limit,
// not a minimum: here 20 against 16 is the failing case, there 8 against 16.
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_BAD_INPUT_VALUE_LENGTH_sddd[1] = {
    {0x020F5C0Fu, " Invalid length for member (name = \"%s\", id = %d). Provided length (%d), max length (%d).\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_RESERVE_BUFFER_FAILURE_ds[1] = {
    {0x020F5C10u, "dynamicdata2 reserve buffer failure: %d %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_RELEASE_BUFFER_s[1] = {
    {0x020F5C11u, "dynamicdata2 release buffer: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_BIND_COMPLEX_MEMBER[1] = {
    {0x020F5C12u, " Bind complex member failed.\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_UNBIND_COMPLEX_MEMBER[1] = {
    {0x020F5C13u, " Unbind complex member failed.\n"}};
// Binding has two sides. This text is for the object whose member is bound, and the next one for
// the object bound to a member of another. The number is the member id, not an index.
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_HAS_A_BOUND_MEMBER_sd[1] = {
    {0x020F5C14u, " %s has a member with member id %d bound.\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_IS_BOUND_s[1] = {
    {0x020F5C15u, " %s is bound to a member of a different dynamic data object.\n"}};
// The text announces the unbinding as happening "now", so it belongs before that step rather than
// after it.
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_AUTO_UNBIND[1] = {
    {0x020F5C16u, "finalizing object bound to a member, automatically unbinding now.\n"}};
// The text closes with a period, so the description should be passed without one.
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_INCONSISTENT_STATE_s[1] = {
    {0x020F5C17u, " Inconsistent state: %s.\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_UNBINDING_CACHED_MEMBER_FAILED[1] = {
    {0x020F5C18u, " Unbinding cached member failed.\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_BINDING_TO_CACHED_MEMBER_FAILED[1] = {
    {0x020F5C19u, " Binding to cached member failed.\n"}};
// The object doing the comparison comes first and the one it is compared with second. Both are
// strings, so only the order shows which type belongs to which.
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_TYPES_NOT_EQUAL_ss[1] = {
    {0x020F5C1Au, "Objects have different types. self type = %s, other type = %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_MEMBER_NOT_EQUAL_NAME_ss[1] = {
    {0x020F5C1Bu, "dynamicdata2 member not equal name: %s %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_MEMBER_NOT_EQUAL_INDEX_d[1] = {
    {0x020F5C1Cu, "dynamicdata2 member not equal index: %d\n"}};
// Adds two strings to the index-only form above. The index stays in first place, so a call can
// grow from one to the other by appending arguments and changing the name.
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_MEMBER_NOT_EQUAL_INDEX_dss[1] = {
    {0x020F5C1Du, "dynamicdata2 member not equal index: %d %s %s\n"}};
// Both lengths are printed, so unequal sequences can be told from equally long ones with different
// elements: 3 and 5 give sequence length not equal: 3 5.
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_SEQUENCE_LENGTH_NOT_EQUAL_dd[1] = {
    {0x020F5C1Eu, "dynamicdata2 sequence length not equal: %d %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_STRING_NOT_EQUAL_ss[1] = {
    {0x020F5C1Fu, "dynamicdata2 string not equal: %s %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_BOTH_MEMBERS_NOT_SET_ss[1] = {
    {0x020F5C20u, "dynamicdata2 both members not set: %s %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_VISIT_MEMBER_NAME_s[1] = {
    {0x020F5C21u, "dynamicdata2 visit member name: %s\n"}};
// Counterpart of the entry above for a member known by its index; the argument changes from a
// string to an int, so the two need separate texts.
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_VISIT_MEMBER_INDEX_d[1] = {
    {0x020F5C22u, "dynamicdata2 visit member index: %d\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_UNBIND_TYPE_FAILURE[1] = {
    {0x020F5C23u, "dynamicdata2 unbind type failure\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_SERIALIZATION_OPERATION_NOT_SUPPORTED_s[1] = {
    {0x020F5C24u, "This operation is not supported for dynamic data objects with TypeCode kind %s.\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_INVALID_PROPERTY_s[1] = {
    {0x020F5C25u, "property invalid: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_INCONSISTENT_PROPERTIES_ss[1] = {
    {0x020F5C26u, "properties inconsistent: %s, %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_INTERNAL_ERROR_s[1] = {
    {0x020F5C27u, "dynamicdata2 internal error: %s\n"}};
// The source type comes first and the target second: "string" and "long" say that a string cannot
// be mapped into a long. DDS_LOG_DYNAMICDATA2_CAST_NOT_ALLOWED_ss below keeps the same direction.
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_CONVERSION_NOT_POSSIBLE_ss[1] = {
    {0x020F5C28u, " Value of type (%s) cannot be mapped into a value of type (%s)\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_ENUMERATION_SET_INCOMPATIBLE[1] = {
    {0x020F5C29u, " Invalid API to set an enumeration. Only setters for DDS_TK_LONG and DDS_TK_ULONG are valid.\n\r"}};
// Getters may use two kinds more than the setters named above. A 32-bit enumerator fits into a
// 64-bit integer without loss, so reading can widen. The kinds are written into the text, so a
// change in what is accepted has to be repeated here.
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_ENUMERATION_GET_INCOMPATIBLE[1] = {
    {0x020F5C2Au,
     " Invalid API to get an enumeration. Only getters for DDS_TK_LONG, DDS_TK_ULONG, DDS_TK_LONGLONG and "
     "DDS_TK_ULONGLONG are valid.\n"}};
// Arrays and sequences are held to the two 32-bit kinds in both directions, so the 64-bit getters
// listed for a single enumeration do not apply to them.
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_BAD_COLLECTION_ENUM_KIND[1] = {
    {0x020F5C2Bu,
     " Invalid API to get or set an enumeration in an array or sequence. Only APIs for arrays and sequences of kind "
     "DDS_TK_LONG or DDS_TK_ULONG are valid.\n"}};
// The first number says which index is meant and the second gives its value: 2 and 7 report index
// number 2 with value 7. Both are ints, so a swap goes unnoticed by the compiler.
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_MULTIDIMENSIONAL_ARRAY_INDEX_OUT_OF_BOUNDS_dd[1] = {
    {0x020F5C2Cu, " Multidimensional array index number %d (with value %d) out of bounds.\n"}};
// The number of indexes supplied comes first, then the number of dimensions: two indexes for a
// three-dimensional array print (2) and (3).
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_MULTIDIMENSIONAL_ARRAY_DIMENSION_MISMATCH_dd[1] = {
    {0x020F5C2Du, " Number of indexes provided (%d) do not match the array dimension (%d).\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_CAST_NOT_ALLOWED_ss[1] = {
    {0x020F5C2Eu, "Casting (%s) into (%s) is not allowed\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_ZERO_COPY_FLAT_DATA_SUPPORT_s[1] = {
    {0x020F5C2Fu, "dynamicdata2 zero copy flat data support: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_NOT_ALL_BUFFERS_RETURNED_d[1] = {
    {0x020F5C30u, "dynamicdata2 not all buffers returned: %d\n"}};
// Expression errors give a column, whereas the parse errors of the XML document below give a line.
// The numbers are not interchangeable when looking up a position.
const struct ZUVLogMessageTemplate DDS_LOG_XML_EXPRESSION_PARSE_FAILURE_ds[1] = {
    {0x020F4400u, "expression parse error at column %d: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_XML_EXPRESSION_TOKEN_TOO_LONG_FAILURE_ds[1] = {
    {0x020F4401u, "expression parse error at column %d: token '%s' is too long\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_XML_PARSER_PROFILE_LOCATION[1] = {{0x020F4402u, "Loading : %s\n"}};
// The angle brackets are in the text, so the tag is passed bare: "qos" prints as tag=<qos>.
const struct ZUVLogMessageTemplate DDS_LOG_XML_ADD_CHILD_FAILURE_s[1] = {
    {0x020F4403u, "!add child XML object with tag=<%s>\n"}};
// The source comes first and the target second, matching "from" and "to" in the text.
const struct ZUVLogMessageTemplate DDS_LOG_XML_COPY_QOS_CHANGES_FAILURE_ss[1] = {
    {0x020F4404u, "!copy changes from %s to %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_XML_POPULATE_ANCESTORS_FAILURE_s[1] = {
    {0x020F4405u, "!populate ancestors for tag=<%s>\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_XML_RESOLVE_MULTIPLE_INHERITANCE_FAILURE_s[1] = {
    {0x020F4406u, "!resolve multiple inheritance for tag=<%s>\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_XML_BASE_NAME_NOT_FOUND_FAILURE_ds[1] = {
    {0x020F4407u, "Parsing failure at line %d: '%s' base_name could not be found\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_XML_INVALID_BASE_NAME_TYPE_FAILURE_ds[1] = {
    {0x020F4408u, "Parsing failure at line %d: '%s' isn't a valid base_name type for inheritance\n"}};
// After the line number come the object and then the base through which the loop closes: 12, "A"
// and "B" report that 'A' refers to itself via 'B'. An object that names itself as its base would
// give the same string twice.
const struct ZUVLogMessageTemplate DDS_LOG_XML_INHERITANCE_LOOP_DETECTED_FAILURE_dss[1] = {
    {0x020F4409u, "Inheritance loop detected at line %d: '%s' refers to itself via the base object '%s'\n"}};
// This text and the next say warning, not error, so they fit a parser that passes over the item
// and goes on. The first is about a tag, the second about a value.
const struct ZUVLogMessageTemplate DDS_LOG_XML_PARSER_UNSUPPORTED_TAG_OSTREL_ds[1] = {
    {0x020F440Au, "Parse warning at line %d: tag '%s' is not supported in ZUV Vantrel DDS Ostrel\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_XML_PARSER_UNSUPPORTED_VALUE_OSTREL_ds[1] = {
    {0x020F440Bu, "Parse warning at line %d: value '%s' is not supported in ZUV Vantrel DDS Ostrel\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_XML_PARSER_ASSERT_PROPERTY_FAILURE_s[1] = {
    {0x020F440Cu, "Internal error asserting the property: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_XML_PARSER_ADD_PROPERTY_FAILURE_s[1] = {
    {0x020F440Du, "Internal error adding the property: %s\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_XML_PARSER_DUPLICATE_TAG_PARSE_FAILURE_ds[1] = {
    {0x020F440Eu, "Parse error at line %d: tag '%s' already previously defined\n"}};
// HEX|DEC is literal and shows the reader the two words to choose from; just the name of the
// processing instruction is filled in.
const struct ZUVLogMessageTemplate DDS_LOG_XML_PARSER_UNDEFINED_PI_BYTEDATA_ds[1] = {
    {0x020F440Fu, "Parse error at line %d: processing instruction <?%s HEX|DEC?> missing\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_XML_PARSER_INVALID_BYTEDATA_ds[1] = {
    {0x020F4410u, "Parse error at line %d: the value of '%s' is not valid for a hex binary\n"}};
const struct ZUVLogMessageTemplate DDS_LOG_XML_PARSER_UNSET_DURATION_SUBTAG_ssd[1] = {
    {0x020F4411u, "Since <%s> tag wasn't set for <%s> ending at line %d, the default value of 0 will be used.\n"}};

// The labels from here on carry no newline and no ERROR: prefix, so they can be set inside a
// longer line. Their ids start again at 0x020F0000 and overlap those of the messages above, so an
// id has to be read together with the kind of entry it came from.
const struct ZUVLogMessageTemplate DDS_ACTIVITY_EMPTY[1] = {{0x020F0000u, ""}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_ENABLE[1] = {{0x020F0001u, "ENABLE"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_QOS[1] = {{0x020F0002u, "GET QOS"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_SET_QOS[1] = {{0x020F0003u, "SET QOS"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_LISTENER[1] = {{0x020F0004u, "GET LISTENER"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_SET_LISTENER[1] = {{0x020F0005u, "SET LISTENER"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_CALL_LISTENER[1] = {{0x020F0006u, "CALL LISTENER"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_ASSERT_LIVELINESS[1] = {{0x020F0007u, "ASSERT LIVELINESS"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_DELETE_CONTAINED[1] = {{0x020F0008u, "DELETE CONTAINED"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_s[1] = {{0x020F0009u, "GET %s"}};
// A suffix letter e is printed with %s just as s is. The caller therefore passes a name; an
// enumeration number in its place would be taken for an address.
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_MATCHED_e[1] = {{0x020F000Au, "GET MATCHED %s"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_MATCHED_DATA_e[1] = {{0x020F000Bu, "GET MATCHED %s DATA"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_STATUS_s[1] = {{0x020F000Cu, "GET %s STATUS"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_SET_STATUS_s[1] = {{0x020F000Du, "SET %s STATUS"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_MATCHED_LIVELINESS_e[1] = {
    {0x020F000Eu, "GET REMOTE %s LIVELINESS"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_ENDPOINT_ATTRIBUTES[1] = {{0x020F000Fu, "GET ENDPOINT ATTRIBUTES"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_TOPIC_PROTECTION_KIND_s[1] = {
    {0x020F0010u, "GET TOPIC %s PROTECTION KIND"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_RETURN_SAMPLE[1] = {{0x020F0011u, "RETURN SAMPLE"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_ENABLE_SECURE_CHANNEL[1] = {{0x020F0012u, "ENABLE SECURE CHANNEL"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_INIT_SECURE_CHANNEL[1] = {{0x020F0013u, "INITIALIZE SECURE CHANNEL"}};
// The identifier shortens the word to SEC, but the label spells out SECURITY, which is the form to
// look for in a log.
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_SEC_STATE[1] = {{0x020F0014u, "GET SECURITY STATE"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_SET_SEC_STATE[1] = {{0x020F0015u, "SET SECURITY STATE"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_ACTIVATE_SEC_STATE[1] = {{0x020F0016u, "ACTIVATE SECURITY STATE"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_BEGIN_HANDSHAKE_REPLY[1] = {{0x020F0017u, "BEGIN HANDSHAKE REPLY"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_CHECK_REMOTE_s[1] = {{0x020F0018u, "CHECK REMOTE %s"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_REGISTER_s[1] = {{0x020F0019u, "REGISTER %s"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_CREATE_e[1] = {{0x020F001Au, "CREATE %s"}};
// The entity kind comes first and the topic second: "DataWriter" and "Square" print CREATE
// DataWriter WITH TOPIC Square. Without a topic the label above is used with the kind alone.
const struct ZUVLogMessageTemplate DDS_ACTIVITY_CREATE_WITH_TOPIC_es[1] = {{0x020F001Bu, "CREATE %s WITH TOPIC %s"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_DELETE_e[1] = {{0x020F001Cu, "DELETE %s"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_DELETE_es[1] = {{0x020F001Du, "DELETE %s %s"}};
// Takes the same two strings as DDS_ACTIVITY_DELETE_es, so choosing between them changes just the
// wording: this one says that the second string is a topic.
const struct ZUVLogMessageTemplate DDS_ACTIVITY_DELETE_WITH_TOPIC_es[1] = {{0x020F001Eu, "DELETE %s WITH TOPIC %s"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_DEFAULT_QOS_e[1] = {{0x020F001Fu, "GET_DEFAULT_QOS %s"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_SET_DEFAULT_QOS_e[1] = {{0x020F0020u, "SET_DEFAULT_QOS %s"}};
// The low part of the id counts on from 20 to 21 while 0xC00 is added. Note the underscore in the
// printed ADD_PEER; labels such as GET QOS use a blank.
const struct ZUVLogMessageTemplate DDS_ACTIVITY_ADD_PEER_s[1] = {{0x020F0C21u, "ADD_PEER %s"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_AUTO_ID_COMPUTE[1] = {{0x020F0C22u, "AUTO ID COMPUTE"}};
// The number is one unsigned int in upper-case hexadecimal, with no padding: "participant" and
// 0x1A2B print BANISH participant(hid1A2B). The IGNORE label and the subject name label format it
// the same way.
const struct ZUVLogMessageTemplate DDS_ACTIVITY_BANISH_eX[1] = {{0x020F0C23u, "BANISH %s(hid%X)"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_BANISH_IGNORED_PARTICIPANTS[1] = {
    {0x020F0C24u, "BANISH IGNORED PARTICIPANTS"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_DELETE_DURABLE_SUBSCRIPTION[1] = {
    {0x020F0C25u, "DELETE DURABLE SUBSCRIPTION"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_FIND_TOPIC_s[1] = {{0x020F0C26u, "FIND TOPIC(%s)"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_BUILTIN_PUBLISHER[1] = {{0x020F0C27u, "GET BUILTIN PUB"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_BUILTIN_SUBSCRIBER[1] = {{0x020F0C28u, "GET BUILTIN SUB"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_DISCOVERED_e[1] = {{0x020F0C29u, "GET DISCOVERED %s"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_DISCOVERED_DATA_e[1] = {{0x020F0C2Au, "GET DISCOVERED %s DATA"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_DISCOVERED_FROM_SUBJECT_NAME_e[1] = {
    {0x020F0C2Bu, "GET DISCOVERED %s FROM SUBJECT NAME"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_DISCOVERED_SUBJECT_NAME_eX[1] = {
    {0x020F0C2Cu, "GET DISCOVERED %s(hid%X) SUBJECT NAME"}};
// The printed label is shorter than the identifier: a log search for POLLING finds nothing here,
// while GET DNS does.
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_DNS_POLLING_PERIOD[1] = {{0x020F0C2Du, "GET DNS"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_IMPLICIT_PUBLISHER[1] = {{0x020F0C2Eu, "GET IMPLICIT PUB"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_IMPLICIT_SUBSCRIBER[1] = {{0x020F0C2Fu, "GET IMPLICIT SUB"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_PARTICIPANTS[1] = {{0x020F0C30u, "GET PARTICIPANTS"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_PUBLICATION[1] = {{0x020F0C31u, "GET PUBLICATION"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_PUBLICATION_DATA[1] = {{0x020F0C32u, "GET PUBLICATION DATA"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_PUBLISHERS[1] = {{0x020F0C33u, "GET PUBS"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_SUBSCRIPTION[1] = {{0x020F0C34u, "GET SUBSCRIPTION"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_SUBSCRIPTION_DATA[1] = {{0x020F0C35u, "GET SUBSCRIPTION DATA"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_SUBSCRIBERS[1] = {{0x020F0C36u, "GET SUBS"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_IGNORE_eX[1] = {{0x020F0C37u, "IGNORE %s(hid%X)"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_LOOKUP_e[1] = {{0x020F0C38u, "LOOKUP %s"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_LOOKUP_es[1] = {{0x020F0C39u, "LOOKUP %s %s"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_LOOKUP_CONTENTFILTER_s[1] = {{0x020F0C3Au, "LOOKUP CF(%s)"}};
// The plural form takes no argument, so it cannot say which filters were looked up; the entry
// above puts one name in brackets.
const struct ZUVLogMessageTemplate DDS_ACTIVITY_LOOKUP_CONTENTFILTERS[1] = {{0x020F0C3Bu, "LOOKUP CFs"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_LOOKUP_ENTITY[1] = {{0x020F0C3Cu, "LOOKUP ENTITY"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_LOOKUP_FLOWCONTROLLER_s[1] = {
    {0x020F0C3Du, "LOOKUP FLOWCONTROLLER(%s)"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_LOOKUP_TOPICDESC_s[1] = {{0x020F0C3Eu, "LOOKUP Topic(%s)"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_REGISTER_CONTENTFILTER_s[1] = {{0x020F0C3Fu, "REGISTER CF %s"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_REGISTER_DURABLE_SUBSCRIPTION[1] = {
    {0x020F0C40u, "REGISTER DURABLE SUBSCRIPTION"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_REGISTER_TYPE_s[1] = {{0x020F0C41u, "REGISTER TYPE %s"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_REMOVE_PEER_s[1] = {{0x020F0C42u, "REMOVE_PEER %s"}};
// Contains the word RESUME, which is also the whole label of DDS_ACTIVITY_RESUME_PUBLICATIONS, so
// a search for that word alone matches both.
const struct ZUVLogMessageTemplate DDS_ACTIVITY_RESUME_ENDPOINT_DISCOVERY[1] = {
    {0x020F0C43u, "RESUME ENDPOINT_DISCOVERY"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_SET_DNS_POLLING_PERIOD[1] = {{0x020F0C44u, "SET DNS"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_SET_PROPERTY[1] = {{0x020F0C45u, "SET PROPERTY"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_UNREGISTER_CONTENTFILTER_s[1] = {{0x020F0C46u, "UNREGISTER CF %s"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_UNREGISTER_TYPE_s[1] = {{0x020F0C47u, "UNREGISTER TYPE %s"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_EXPRESSION_PARAMS[1] = {{0x020F1400u, "GET CF PARAMS"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_SET_EXPRESSION_PARAMS[1] = {{0x020F1401u, "SET CF PARAMS"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_LOOKUP_DATAREADER_s[1] = {{0x020F1800u, "LOOKUP DR(%s)"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_MATCHED_PUBLICATIONS[1] = {{0x020F1801u, "GET MATCHED PUBS"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_DATAREADERS[1] = {{0x020F1802u, "GET READERS"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_ALL_DATAREADERS[1] = {{0x020F1803u, "GET ALL READERS"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_ALL_DATAWRITERS[1] = {{0x020F1804u, "GET ALL WRITERS"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_NOTIFY_DATAREADERS[1] = {{0x020F1805u, "NOTIFY READERS"}};
// The label narrows the identifier's CONDITION to READ CONDITION. The delete entry does the same,
// so the pair stays easy to match in a log.
const struct ZUVLogMessageTemplate DDS_ACTIVITY_CREATE_CONDITION[1] = {{0x020F1806u, "CREATE READ CONDITION"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_DELETE_CONDITION[1] = {{0x020F1807u, "DELETE READ CONDITION"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_WAIT_FOR_HISTORICAL_DATA[1] = {{0x020F1808u, "WAIT FOR HIST DATA"}};
// In DDS each begin_access has to be matched by an end_access on the same subscriber. The two
// labels make it possible to spot an access block that was opened and not closed.
const struct ZUVLogMessageTemplate DDS_ACTIVITY_BEGIN_ACCESS[1] = {{0x020F1809u, "BEGIN ACCESS"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_END_ACCESS[1] = {{0x020F180Au, "END ACCESS"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_CREATE_INDEX[1] = {{0x020F180Bu, "CREATE INDEX"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_DELETE_INDEX[1] = {{0x020F180Cu, "DELETE INDEX"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_ACK_SAMPLES[1] = {{0x020F180Du, "ACK SAMPLES"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_ADD_REMOTE_DW[1] = {{0x020F180Eu, "ADD REMOTE DW"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_ASSERT_REMOTE_DW[1] = {{0x020F180Fu, "ASSERT REMOTE DW"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_DELETE_REMOTE_DW[1] = {{0x020F1810u, "DELETE REMOTE DW"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_LOOKUP_TQ[1] = {{0x020F1811u, "LOOKUP TQ"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_ALL_TQ[1] = {{0x020F1812u, "GET ALL TQ"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_READ[1] = {{0x020F1813u, "READ"}};
// The last run of ids starts at 0x020F1C00. The label shortens the type to DW and puts the name in
// brackets: "w1" prints LOOKUP DW(w1).
const struct ZUVLogMessageTemplate DDS_ACTIVITY_LOOKUP_DATAWRITER_s[1] = {{0x020F1C00u, "LOOKUP DW(%s)"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_SUSPEND_PUBLICATIONS[1] = {{0x020F1C01u, "SUSPEND"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_RESUME_PUBLICATIONS[1] = {{0x020F1C02u, "RESUME"}};
// Coherent changes are bracketed in DDS: each begin needs its end before the set is complete. The
// labels differ in their first word, so the pair can be followed in a log.
const struct ZUVLogMessageTemplate DDS_ACTIVITY_BEGIN_COHERENT_CHANGES[1] = {{0x020F1C03u, "BEGIN COHERENT CHANGES"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_END_COHERENT_CHANGES[1] = {{0x020F1C04u, "END COHERENT CHANGES"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_IS_ACKNOWLEDGED[1] = {{0x020F1C05u, "IS SAMPLE ACKS"}};
// Both wait labels share the opening WAIT FOR with the historical data label, so a filter for one
// particular wait has to include the words after it.
const struct ZUVLogMessageTemplate DDS_ACTIVITY_WAIT_FOR_ACKNOWLEDGEMENTS[1] = {{0x020F1C06u, "WAIT FOR ACKS"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_WAIT_FOR_ASYNC_PUB[1] = {{0x020F1C07u, "WAIT FOR ASYNC_PUB"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_MATCHED_SUBSCRIPTIONS[1] = {{0x020F1C08u, "GET MATCHED SUBS"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_SUBSCRIPTION_INFO[1] = {{0x020F1C09u, "GET SUB INFO"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_SET_SUBSCRIPTION_INFO[1] = {{0x020F1C0Au, "SET SUB INFO"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_FLUSH[1] = {{0x020F1C0Bu, "FLUSH"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_WRITE[1] = {{0x020F1C0Cu, "WRITE"}};
const struct ZUVLogMessageTemplate DDS_ACTIVITY_DISPOSE[1] = {{0x020F1C0Du, "DISPOSE"}};
// The bare word also opens the UNREGISTER CF and UNREGISTER TYPE labels, so a plain search for it
// finds those as well.
const struct ZUVLogMessageTemplate DDS_ACTIVITY_UNREGISTER[1] = {{0x020F1C0Eu, "UNREGISTER"}};
