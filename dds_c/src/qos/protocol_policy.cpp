// The writer and reader protocol policies, the saves of the reliable
// protocol settings they embed, and the writer's transfer mode.
#include "dds_c/dds_c_policy_extension.h"
#include "qos/policy_convention.h"

using namespace qolv::qos;

namespace {

// Object ids that, together with the meta_entity flag, mark an endpoint as stateless. One pair of
// values serves writers and readers alike, because both is_stateless functions pass their own
// rtps_object_id to the same test.
constexpr DDS_UnsignedLong kParticipantDiscoveryObjectId = 0x100;
constexpr DDS_UnsignedLong kStatelessMessageObjectId = 0x201;

// The id alone decides nothing: an endpoint with id 0x100 whose meta flag is false gives false,
// since an application may pick the same number for an ordinary endpoint. With the flag set, 0x100
// and 0x201 give true and any other id, such as 0x200, gives false.
bool isStateless(DDS_Boolean meta, DDS_UnsignedLong objectId) {
    return meta && (objectId == kParticipantDiscoveryObjectId || objectId == kStatelessMessageObjectId);
}

// Zero seconds and 100000 nanoseconds, that is 100 microseconds. The reliable writer save compares
// against this value to decide whether the separation is worth writing when private settings were
// not asked for.
const DDS_Duration_t kDefaultMinSeparation = {0, 100000};

// A member written with the base's value as comparison.
void saveDuration(const char *member, const DDS_Duration_t &self, const DDS_Duration_t *base, bool commented,
                  ZUVXMLSaveContext *ctx) {
    // The flag arrives as a C++ bool and is turned into a DDS_Boolean here, so callers can pass
    // plain true or false. A null base is handed on unchanged and stands for having nothing to
    // compare with.
    DDS_Duration_save(member, &self, base, toBoolean(commented), ctx);
}

// Turns a pointer to a whole base policy into a pointer to one of its members, keeping null as
// null. Without the test, a save with no base would form a member address from a null pointer,
// which is undefined. The result points into the base, so it is valid only as long as the base is.
template <class T, class M>
const M *memberOf(const T *base, M T::*member) {
    return base != nullptr ? &(base->*member) : nullptr;
}

// The one definition of equality for the writer policy, shared by the public equals and by the
// save. A field added to the struct has to be added here too; otherwise a policy differing only in
// that field counts as unchanged and its save is skipped. Both arguments are references, so null
// must be dealt with before this is reached.
bool writerPolicyEq(const DDS_DataWriterProtocolQosPolicy &a, const DDS_DataWriterProtocolQosPolicy &b) {
    // Plain fields are compared directly, while the GUID and the reliable settings go through
    // their own equals functions. The sequence number is compared in both halves: high 1, low 5
    // and high 0, low 5 differ although their low parts match.
    return a.disable_positive_acks == b.disable_positive_acks && a.push_on_write == b.push_on_write &&
           a.rtps_object_id == b.rtps_object_id && a.disable_inline_keyhash == b.disable_inline_keyhash &&
           a.serialize_key_with_dispose == b.serialize_key_with_dispose &&
           a.vendor_specific_entity == b.vendor_specific_entity &&
           a.propagate_app_ack_with_no_response == b.propagate_app_ack_with_no_response &&
           a.meta_entity == b.meta_entity && DDS_GUID_equals(&a.virtual_guid, &b.virtual_guid) &&
           DDS_RtpsReliableWriterProtocol_equals(&a.rtps_reliable_writer, &b.rtps_reliable_writer) &&
           a.initial_virtual_sequence_number.high == b.initial_virtual_sequence_number.high &&
           a.initial_virtual_sequence_number.low == b.initial_virtual_sequence_number.low;
}

// Reader counterpart of writerPolicyEq, also shared by equals and save. withMaxDelay goes straight
// to the nested reliable comparison. Both users in this file pass true, so they agree on what
// counts as a difference, and changing one of them alone would break that.
bool readerPolicyEq(const DDS_DataReaderProtocolQosPolicy &a, const DDS_DataReaderProtocolQosPolicy &b,
                    bool withMaxDelay) {
    return a.disable_positive_acks == b.disable_positive_acks && a.expects_inline_qos == b.expects_inline_qos &&
           a.rtps_object_id == b.rtps_object_id &&
           a.propagate_dispose_of_unregistered_instances == b.propagate_dispose_of_unregistered_instances &&
           a.propagate_unregister_of_disposed_instances == b.propagate_unregister_of_disposed_instances &&
           a.vendor_specific_entity == b.vendor_specific_entity && a.meta_entity == b.meta_entity &&
           DDS_GUID_equals(&a.virtual_guid, &b.virtual_guid) &&
           DDS_RtpsReliableReaderProtocol_equalI(&a.rtps_reliable_reader, &b.rtps_reliable_reader, DDS_BOOLEAN_FALSE,
                                                 toBoolean(withMaxDelay));
}

// "RTPS_AUTO_ID" for 0, else hexadecimal.
void saveObjectId(DDS_UnsignedLong id, const DDS_UnsignedLong *base, ZUVXMLSaveContext *ctx) {
    // The comparison with the base is made here, before the value is turned into text, so both
    // calls below pass null as their base. With a base of 0x100 and an id of 0x100 nothing is
    // written.
    if (base != nullptr && *base == id) {
        return;
    }
    // Zero is written by name and not skipped, because it can be a real change: an id of 0 over a
    // base of 0x100 must be saved as RTPS_AUTO_ID, or the base's 0x100 would still apply. An id of
    // 256 takes the other branch and is written in hexadecimal.
    if (id == 0) {
        DDS_XMLHelper_save_string("rtps_object_id", "RTPS_AUTO_ID", nullptr, DDS_BOOLEAN_FALSE, ctx);
    } else {
        DDS_XMLHelper_save_unsigned_long_as_hex("rtps_object_id", id, nullptr, ctx);
    }
}

// vendor_specific_entity and meta_entity: inside comments; all of them
// with print_private, otherwise only those that are set.
template <class T>
void saveEntityFlags(const T *self, const T *base, bool printPrivate, ZUVXMLSaveContext *ctx) {
    // Without print_private a set flag is passed with a null base, so it is shown even when the
    // base has it set as well; a flag that is false is left out. With print_private the base's
    // value goes along for comparison. The template serves both policies because they use the same
    // two field names without sharing a base type.
    if (printPrivate || self->vendor_specific_entity) {
        DDS_XMLHelper_save_bool("vendor_specific_entity", self->vendor_specific_entity,
                                printPrivate ? memberOf(base, &T::vendor_specific_entity) : nullptr, DDS_BOOLEAN_TRUE,
                                ctx);
    }
    if (printPrivate || self->meta_entity) {
        DDS_XMLHelper_save_bool("meta_entity", self->meta_entity,
                                printPrivate ? memberOf(base, &T::meta_entity) : nullptr, DDS_BOOLEAN_TRUE, ctx);
    }
}

}  // namespace

extern "C" {

// ---- Reliable settings saves ------------------------------------------------------

void DDS_RtpsReliableWriterProtocol_save(const char *name, const DDS_RtpsReliableWriterProtocol_t *self,
                                         const DDS_RtpsReliableWriterProtocol_t *base, DDS_Boolean commented,
                                         DDS_Boolean print_private, ZUVXMLSaveContext *context) {
    using W = DDS_RtpsReliableWriterProtocol_t;
    // Every member counts: a save must never drop a difference from the base.
    if (context->error != 0 || (base != nullptr && DDS_RtpsReliableWriterProtocol_equals(self, base))) {
        // An error already recorded in the context stops the save before any output, so nothing is
        // added to a document that has failed. The equality test runs only when there is a base;
        // with a null base the whole block is written. Returning here also avoids leaving an empty
        // element when nothing differs.
        return;
    }
    // The comment is opened before the container tag and closed after it, so the complete element
    // lies inside one XML comment. Moving either call would leave an unbalanced tag outside the
    // comment.
    if (commented) DDS_XMLHelper_save_comment_open(context);
    DDS_XMLHelper_save_tag(name, DDS_XML_TAG_CONTAINER_OPEN, context);
    // Members are written as not commented even when the caller asked for a comment, since the
    // whole block is already wrapped in one. XML comments cannot be nested, so marking members
    // separately as well would give malformed output.
    const DDS_Boolean no = DDS_BOOLEAN_FALSE;
    // From here on each member is passed with the matching member of the base. The element name,
    // the value and the memberOf argument must name the same field; a mismatch would still compile
    // whenever the types agree, yet compare against the wrong setting.
    DDS_XMLHelper_save_long("low_watermark", self->low_watermark, memberOf(base, &W::low_watermark), no, context);
    DDS_XMLHelper_save_length("high_watermark", self->high_watermark, memberOf(base, &W::high_watermark), no, context);
    saveDuration("heartbeat_period", self->heartbeat_period, memberOf(base, &W::heartbeat_period), false, context);
    saveDuration("fast_heartbeat_period", self->fast_heartbeat_period, memberOf(base, &W::fast_heartbeat_period), false,
                 context);
    saveDuration("late_joiner_heartbeat_period", self->late_joiner_heartbeat_period,
                 memberOf(base, &W::late_joiner_heartbeat_period), false, context);
    saveDuration("virtual_heartbeat_period", self->virtual_heartbeat_period,
                 memberOf(base, &W::virtual_heartbeat_period), false, context);
    DDS_XMLHelper_save_length("samples_per_virtual_heartbeat", self->samples_per_virtual_heartbeat,
                              memberOf(base, &W::samples_per_virtual_heartbeat), no, context);
    DDS_XMLHelper_save_length("max_heartbeat_retries", self->max_heartbeat_retries,
                              memberOf(base, &W::max_heartbeat_retries), no, context);
    DDS_XMLHelper_save_bool("inactivate_nonprogressing_readers", self->inactivate_nonprogressing_readers,
                            memberOf(base, &W::inactivate_nonprogressing_readers), no, context);
    DDS_XMLHelper_save_length("heartbeats_per_max_samples", self->heartbeats_per_max_samples,
                              memberOf(base, &W::heartbeats_per_max_samples), no, context);
    saveDuration("min_nack_response_delay", self->min_nack_response_delay, memberOf(base, &W::min_nack_response_delay),
                 false, context);
    saveDuration("max_nack_response_delay", self->max_nack_response_delay, memberOf(base, &W::max_nack_response_delay),
                 false, context);
    saveDuration("nack_suppression_duration", self->nack_suppression_duration,
                 memberOf(base, &W::nack_suppression_duration), false, context);
    DDS_XMLHelper_save_long("max_bytes_per_nack_response", self->max_bytes_per_nack_response,
                            memberOf(base, &W::max_bytes_per_nack_response), no, context);
    saveDuration("disable_positive_acks_min_sample_keep_duration", self->disable_positive_acks_min_sample_keep_duration,
                 memberOf(base, &W::disable_positive_acks_min_sample_keep_duration), false, context);
    saveDuration("disable_positive_acks_max_sample_keep_duration", self->disable_positive_acks_max_sample_keep_duration,
                 memberOf(base, &W::disable_positive_acks_max_sample_keep_duration), false, context);
    // Written when private output is wanted or when the value is not the default: 0 s and 200000
    // ns is written, while 0 s and 100000 ns is left out unless print_private is set.
    if (print_private || !durationEq(self->disable_positive_acks_sample_min_separation, kDefaultMinSeparation)) {
        // This member gets a comment of its own only when the block is not already inside one.
        // With commented false the last flag is true; with commented true it is false, which keeps
        // a comment from being opened within a comment.
        saveDuration("disable_positive_acks_sample_min_separation", self->disable_positive_acks_sample_min_separation,
                     memberOf(base, &W::disable_positive_acks_sample_min_separation), !commented, context);
    }
    DDS_XMLHelper_save_bool("disable_positive_acks_enable_adaptive_sample_keep_duration",
                            self->disable_positive_acks_enable_adaptive_sample_keep_duration,
                            memberOf(base, &W::disable_positive_acks_enable_adaptive_sample_keep_duration), no,
                            context);
    DDS_XMLHelper_save_bool("disable_positive_acks_enable_spin_wait", self->disable_positive_acks_enable_spin_wait,
                            memberOf(base, &W::disable_positive_acks_enable_spin_wait), no, context);
    DDS_XMLHelper_save_long("disable_positive_acks_decrease_sample_keep_duration_factor",
                            self->disable_positive_acks_decrease_sample_keep_duration_factor,
                            memberOf(base, &W::disable_positive_acks_decrease_sample_keep_duration_factor), no,
                            context);
    DDS_XMLHelper_save_long("disable_positive_acks_increase_sample_keep_duration_factor",
                            self->disable_positive_acks_increase_sample_keep_duration_factor,
                            memberOf(base, &W::disable_positive_acks_increase_sample_keep_duration_factor), no,
                            context);
    DDS_XMLHelper_save_length("min_send_window_size", self->min_send_window_size,
                              memberOf(base, &W::min_send_window_size), no, context);
    DDS_XMLHelper_save_length("max_send_window_size", self->max_send_window_size,
                              memberOf(base, &W::max_send_window_size), no, context);
    saveDuration("send_window_update_period", self->send_window_update_period,
                 memberOf(base, &W::send_window_update_period), false, context);
    DDS_XMLHelper_save_long("send_window_increase_factor", self->send_window_increase_factor,
                            memberOf(base, &W::send_window_increase_factor), no, context);
    DDS_XMLHelper_save_long("send_window_decrease_factor", self->send_window_decrease_factor,
                            memberOf(base, &W::send_window_decrease_factor), no, context);
    DDS_XMLHelper_save_bool("enable_multicast_periodic_heartbeat", self->enable_multicast_periodic_heartbeat,
                            memberOf(base, &W::enable_multicast_periodic_heartbeat), no, context);
    DDS_XMLHelper_save_long("multicast_resend_threshold", self->multicast_resend_threshold,
                            memberOf(base, &W::multicast_resend_threshold), no, context);
    DDS_XMLHelper_save_bool("disable_repair_piggyback_heartbeat", self->disable_repair_piggyback_heartbeat,
                            memberOf(base, &W::disable_repair_piggyback_heartbeat), no, context);
    // The closing tag must use the same name as the opening one. Every path that passes the early
    // return reaches this point, so opens and closes stay paired.
    DDS_XMLHelper_save_tag(name, DDS_XML_TAG_CONTAINER_CLOSE, context);
    if (commented) DDS_XMLHelper_save_comment_close(context);
}

// Writes the reliable reader settings as one element with the given name, or nothing if they equal
// the base. Unlike the writer's version, it does not wrap the block in a comment: the flag is
// passed to each member and the container tags are written plainly.
void DDS_RtpsReliableReaderProtocol_save(const char *name, const DDS_RtpsReliableReaderProtocol_t *self,
                                         const DDS_RtpsReliableReaderProtocol_t *base, DDS_Boolean commented,
                                         DDS_Boolean, ZUVXMLSaveContext *context) {
    using R = DDS_RtpsReliableReaderProtocol_t;
    // Every member is compared, max_heartbeat_response_delay included: a
    // best-effort reader's differing delay must survive a save and reload.
    if (context->error != 0 || (base != nullptr && DDS_RtpsReliableReaderProtocol_equals(self, base))) {
        // With a base that matches in every member, or an error already in the context, nothing is
        // written, not even the container tags.
        return;
    }
    // saveDuration takes a bool, while the long and length helpers take the DDS_Boolean itself.
    // Both forms carry the same choice, so all members of the block are commented or none are.
    const bool c = commented != 0;
    DDS_XMLHelper_save_tag(name, DDS_XML_TAG_CONTAINER_OPEN, context);
    saveDuration("min_heartbeat_response_delay", self->min_heartbeat_response_delay,
                 memberOf(base, &R::min_heartbeat_response_delay), c, context);
    saveDuration("max_heartbeat_response_delay", self->max_heartbeat_response_delay,
                 memberOf(base, &R::max_heartbeat_response_delay), c, context);
    saveDuration("heartbeat_suppression_duration", self->heartbeat_suppression_duration,
                 memberOf(base, &R::heartbeat_suppression_duration), c, context);
    saveDuration("nack_period", self->nack_period, memberOf(base, &R::nack_period), c, context);
    DDS_XMLHelper_save_long("receive_window_size", self->receive_window_size, memberOf(base, &R::receive_window_size),
                            commented, context);
    saveDuration("round_trip_time", self->round_trip_time, memberOf(base, &R::round_trip_time), c, context);
    saveDuration("app_ack_period", self->app_ack_period, memberOf(base, &R::app_ack_period), c, context);
    saveDuration("min_app_ack_response_keep_duration", self->min_app_ack_response_keep_duration,
                 memberOf(base, &R::min_app_ack_response_keep_duration), c, context);
    DDS_XMLHelper_save_length("samples_per_app_ack", self->samples_per_app_ack, memberOf(base, &R::samples_per_app_ack),
                              commented, context);
    DDS_XMLHelper_save_tag(name, DDS_XML_TAG_CONTAINER_CLOSE, context);
}

// ---- Writer protocol policy -------------------------------------------------------

void DDS_DataWriterProtocolQosPolicy_get_default(DDS_DataWriterProtocolQosPolicy *self) {
    // Every field that writerPolicyEq compares is assigned here, so nothing from earlier contents
    // of the struct remains. The nested reliable settings are filled by their own get_default,
    // which keeps their defaults in one place.
    self->virtual_guid = DDS_GUID_AUTO;
    // Zero is the automatic id, which saveObjectId writes as RTPS_AUTO_ID. Together with
    // meta_entity being false below, it means that a defaulted writer is not stateless.
    self->rtps_object_id = 0;
    self->push_on_write = DDS_BOOLEAN_TRUE;
    self->disable_positive_acks = DDS_BOOLEAN_FALSE;
    self->disable_inline_keyhash = DDS_BOOLEAN_FALSE;
    self->serialize_key_with_dispose = DDS_BOOLEAN_FALSE;
    self->propagate_app_ack_with_no_response = DDS_BOOLEAN_TRUE;
    DDS_RtpsReliableWriterProtocol_get_default(&self->rtps_reliable_writer);
    self->initial_virtual_sequence_number = DDS_AUTO_SEQUENCE_NUMBER;
    self->vendor_specific_entity = DDS_BOOLEAN_FALSE;
    self->meta_entity = DDS_BOOLEAN_FALSE;
}

// Does nothing with its argument, so calling it repeatedly has no effect on the policy. If the
// struct ever gains a field that owns memory, its release belongs here.
void DDS_DataWriterProtocolQosPolicy_finalize(DDS_DataWriterProtocolQosPolicy *) {}

DDS_Boolean DDS_DataWriterProtocolQosPolicy_equals(const DDS_DataWriterProtocolQosPolicy *left,
                                                   const DDS_DataWriterProtocolQosPolicy *right) {
    // Null pointers are the business of nullSafeEquals; writerPolicyEq works on references and
    // needs two real policies. The result is a full field comparison, entity flags included.
    return nullSafeEquals(left, right, writerPolicyEq);
}

// The policy is as consistent as its reliable settings; no other field is examined. Needs a
// non-null self, whose address is taken into the nested check.
DDS_Boolean DDS_DataWriterProtocolQosPolicy_is_consistentI(const DDS_DataWriterProtocolQosPolicy *self) {
    if (!DDS_RtpsReliableWriterProtocol_is_consistentI(&self->rtps_reliable_writer)) {
        // Names the member that failed, so the log shows which part of the policy was rejected.
        // The caller learns of it only through the false result.
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, "rtps_reliable_writer");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_DataWriterProtocolQosPolicy_is_stateless_writer(const DDS_DataWriterProtocolQosPolicy *self) {
    // Looks at meta_entity and rtps_object_id only. Because it reads the current values, the
    // answer can change if either field is modified afterwards.
    return toBoolean(isStateless(self->meta_entity, self->rtps_object_id));
}

// Writes the policy as a protocol element holding its differences from the base. Control goes from
// the element guard through the member helpers to the nested reliable save and ends with the
// entity flags. print_private affects only the nested block and those flags.
void DDS_DataWriterProtocolQosPolicy_save(const DDS_DataWriterProtocolQosPolicy *self,
                                          const DDS_DataWriterProtocolQosPolicy *base, DDS_Boolean print_private,
                                          ZUVXMLSaveContext *context) {
    using P = DDS_DataWriterProtocolQosPolicy;
    // The guard gets the comparison as a function because it decides whether the element is
    // needed. The lambda dereferences both pointers, so it must be called only when a base exists.
    // elem is kept in scope until the last member is written, and no explicit closing call
    // follows; do not narrow its scope.
    SaveElement elem("protocol", self, base, context, [](const P *a, const P *b) { return writerPolicyEq(*a, *b); });
    // Must come before the first member call: without an open element the members would land
    // directly in the surrounding one.
    if (!elem) return;
    const DDS_Boolean no = DDS_BOOLEAN_FALSE;
    DDS_GUID_save("virtual_guid", &self->virtual_guid, memberOf(base, &P::virtual_guid), context);
    saveObjectId(self->rtps_object_id, memberOf(base, &P::rtps_object_id), context);
    DDS_XMLHelper_save_bool("push_on_write", self->push_on_write, memberOf(base, &P::push_on_write), no, context);
    DDS_XMLHelper_save_bool("disable_positive_acks", self->disable_positive_acks,
                            memberOf(base, &P::disable_positive_acks), no, context);
    DDS_XMLHelper_save_bool("disable_inline_keyhash", self->disable_inline_keyhash,
                            memberOf(base, &P::disable_inline_keyhash), no, context);
    DDS_XMLHelper_save_bool("serialize_key_with_dispose", self->serialize_key_with_dispose,
                            memberOf(base, &P::serialize_key_with_dispose), no, context);
    DDS_XMLHelper_save_bool("propagate_app_ack_with_no_response", self->propagate_app_ack_with_no_response,
                            memberOf(base, &P::propagate_app_ack_with_no_response), no, context);
    // The nested save makes its own comparison, so when only push_on_write has changed, the
    // protocol element appears without an rtps_reliable_writer block inside it.
    DDS_RtpsReliableWriterProtocol_save("rtps_reliable_writer", &self->rtps_reliable_writer,
                                        memberOf(base, &P::rtps_reliable_writer), no, print_private, context);
    DDS_XMLHelper_save_sequence_number("initial_virtual_sequence_number", &self->initial_virtual_sequence_number,
                                       memberOf(base, &P::initial_virtual_sequence_number), context);
    saveEntityFlags(self, base, print_private != 0, context);
}

// ---- Reader protocol policy -----------------------------------------------------

void DDS_DataReaderProtocolQosPolicy_get_default(DDS_DataReaderProtocolQosPolicy *self) {
    // Assigns every field used by readerPolicyEq, with the nested reliable settings filled by
    // their own function. A defaulted reader has id 0 and both entity flags false, so it is not
    // stateless.
    self->virtual_guid = DDS_GUID_AUTO;
    self->rtps_object_id = 0;
    self->expects_inline_qos = DDS_BOOLEAN_FALSE;
    self->disable_positive_acks = DDS_BOOLEAN_FALSE;
    self->propagate_dispose_of_unregistered_instances = DDS_BOOLEAN_FALSE;
    self->propagate_unregister_of_disposed_instances = DDS_BOOLEAN_FALSE;
    DDS_RtpsReliableReaderProtocol_get_default(&self->rtps_reliable_reader);
    self->vendor_specific_entity = DDS_BOOLEAN_FALSE;
    self->meta_entity = DDS_BOOLEAN_FALSE;
}

// Empty like the writer's finalize: the argument is not touched, so repeated calls change nothing.
void DDS_DataReaderProtocolQosPolicy_finalize(DDS_DataReaderProtocolQosPolicy *) {}

DDS_Boolean DDS_DataReaderProtocolQosPolicy_equals(const DDS_DataReaderProtocolQosPolicy *left,
                                                   const DDS_DataReaderProtocolQosPolicy *right) {
    return nullSafeEquals(left, right,
                          [](const DDS_DataReaderProtocolQosPolicy &a, const DDS_DataReaderProtocolQosPolicy &b) {
                              // True makes the maximum heartbeat response delay count. The
                              // reader's reliability is not known here, so two policies that
                              // differ only in that delay are unequal whatever kind of reader uses
                              // them.
                              return readerPolicyEq(a, b, true);
                          });
}

// Only the nested reliable settings are checked, as for the writer, and self must not be null. A
// failure is logged with the member's name and returned as false.
DDS_Boolean DDS_DataReaderProtocolQosPolicy_is_consistentI(const DDS_DataReaderProtocolQosPolicy *self) {
    if (!DDS_RtpsReliableReaderProtocol_is_consistentI(&self->rtps_reliable_reader)) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, "rtps_reliable_reader");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_DataReaderProtocolQosPolicy_is_stateless_reader(const DDS_DataReaderProtocolQosPolicy *self) {
    // Same test as for the writer, with the same two ids, so the writer and reader answers cannot
    // drift apart.
    return toBoolean(isStateless(self->meta_entity, self->rtps_object_id));
}

void DDS_DataReaderProtocolQosPolicy_save(const DDS_DataReaderProtocolQosPolicy *self,
                                          const DDS_DataReaderProtocolQosPolicy *base, DDS_Boolean print_private,
                                          DDS_Long reliability_kind, ZUVXMLSaveContext *context) {
    using P = DDS_DataReaderProtocolQosPolicy;
    const bool reliable = reliability_kind == DDS_RELIABLE_RELIABILITY_QOS;
    // The outer comparison must be as strict as the one in the nested reliable save. Were the
    // delay ignored here, a policy differing only in max_heartbeat_response_delay would be judged
    // unchanged, and the nested save that would write the difference would not be reached.
    SaveElement elem("protocol", self, base, context,
                     [](const P *a, const P *b) { return readerPolicyEq(*a, *b, true); });
    // Leaves before any member is written when no element is needed, for instance when the policy
    // equals its base.
    if (!elem) return;
    const DDS_Boolean no = DDS_BOOLEAN_FALSE;
    DDS_GUID_save("virtual_guid", &self->virtual_guid, memberOf(base, &P::virtual_guid), context);
    saveObjectId(self->rtps_object_id, memberOf(base, &P::rtps_object_id), context);
    DDS_XMLHelper_save_bool("expects_inline_qos", self->expects_inline_qos, memberOf(base, &P::expects_inline_qos), no,
                            context);
    DDS_XMLHelper_save_bool("disable_positive_acks", self->disable_positive_acks,
                            memberOf(base, &P::disable_positive_acks), no, context);
    DDS_XMLHelper_save_bool("propagate_dispose_of_unregistered_instances",
                            self->propagate_dispose_of_unregistered_instances,
                            memberOf(base, &P::propagate_dispose_of_unregistered_instances), no, context);
    DDS_XMLHelper_save_bool("propagate_unregister_of_disposed_instances",
                            self->propagate_unregister_of_disposed_instances,
                            memberOf(base, &P::propagate_unregister_of_disposed_instances), no, context);
    // Passed as not commented, so its members are written as live settings. If the reliable
    // settings match the base, this call adds nothing to the protocol element.
    DDS_RtpsReliableReaderProtocol_save("rtps_reliable_reader", &self->rtps_reliable_reader,
                                        memberOf(base, &P::rtps_reliable_reader), no, toBoolean(reliable), context);
    saveEntityFlags(self, base, print_private != 0, context);
}

// ---- Transfer mode ------------------------------------------------------------------

DDS_Boolean DDS_DataWriterShmemRefTransferModeSettings_equals(const DDS_DataWriterShmemRefTransferModeSettings *left,
                                                              const DDS_DataWriterShmemRefTransferModeSettings *right) {
    // The consistency check flag is the whole of the comparison. A new setting has to be added
    // here, since both the save of these settings and the equality of the transfer mode policy
    // rest on this function.
    return nullSafeEquals(left, right, [](const auto &a, const auto &b) {
        return a.enable_data_consistency_check == b.enable_data_consistency_check;
    });
}

void DDS_DataWriterShmemRefTransferModeSettings_save(const char *name,
                                                     const DDS_DataWriterShmemRefTransferModeSettings *self,
                                                     const DDS_DataWriterShmemRefTransferModeSettings *base,
                                                     ZUVXMLSaveContext *context) {
    // The public equals returns a DDS_Boolean, and the test against zero gives the guard a plain
    // bool. Reusing it keeps the save and the equality in step.
    SaveElement elem(name, self, base, context, [](const auto *a, const auto *b) {
        return DDS_DataWriterShmemRefTransferModeSettings_equals(a, b) != 0;
    });
    // The member is written only inside an open element. With no base, memberOf gives null and the
    // flag is written without a comparison.
    if (elem) {
        DDS_XMLHelper_save_bool(
            "enable_data_consistency_check", self->enable_data_consistency_check,
            memberOf(base, &DDS_DataWriterShmemRefTransferModeSettings::enable_data_consistency_check),
            DDS_BOOLEAN_FALSE, context);
    }
}

DDS_Boolean DDS_DataWriterTransferModeQosPolicy_equals(const DDS_DataWriterTransferModeQosPolicy *left,
                                                       const DDS_DataWriterTransferModeQosPolicy *right) {
    // Passes the work down to the equality of the shared memory settings, so both levels always
    // give the same answer for the same contents.
    return nullSafeEquals(left, right, [](const auto &a, const auto &b) {
        return DDS_DataWriterShmemRefTransferModeSettings_equals(&a.shmem_ref_settings, &b.shmem_ref_settings) != 0;
    });
}

void DDS_DataWriterTransferModeQosPolicy_save(const DDS_DataWriterTransferModeQosPolicy *self,
                                              const DDS_DataWriterTransferModeQosPolicy *base,
                                              ZUVXMLSaveContext *context) {
    // A missing policy is accepted and writes nothing. The test has to come first, because the
    // address of the nested settings is taken from self below.
    if (self == nullptr) return;
    // Compared with the base like every other policy, so a change survives.
    SaveElement elem("transfer_mode", self, base, context, [](const auto *a, const auto *b) {
        return DDS_DataWriterTransferModeQosPolicy_equals(a, b) != 0;
    });
    if (elem) {
        // The nested save compares again, against the same part of the base. Since these settings
        // are all that the outer equality looks at, a transfer_mode element opened because of a
        // difference also gets its shmem_ref_settings child and is not left empty.
        DDS_DataWriterShmemRefTransferModeSettings_save(
            "shmem_ref_settings", &self->shmem_ref_settings,
            memberOf(base, &DDS_DataWriterTransferModeQosPolicy::shmem_ref_settings), context);
    }
}

}  // extern "C"
