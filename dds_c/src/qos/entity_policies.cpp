// Policies of the entities that are not endpoints: user objects, the
// exclusive area and the entity protocol policies.
#include "dds_c/dds_c_entity_policies.h"
#include "qolvcore/disc_property.h"
#include "qolvcore/pres_participant_property.h"
#include "qos/policy_convention.h"

// Implements default, comparison, consistency, conversion and XML save operations for entity-level
// QoS policies. The user object policy is table-driven: pointer-to-member tables pair each
// settings record with its XML name or with the core fields that receive its totals, and the loops
// over them do the work. Conversion to the core stores computed totals rather than the configured
// values, so a policy read back may differ from the one sent, and a separate equality accepts such
// pairs. The saves share one shape: return on an earlier error or when the policy equals its base,
// open an optional comment, open the element, then write the members.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

using namespace qolv::qos;

namespace {

using UO = DDS_UserObjectQosPolicy;
using Settings = DDS_UserObjectSettings;
using TotalFn = DDS_Long (*)(const Settings *);

// Wraps what a save writes in one XML comment when asked to.
class CommentScope {
public:
    // The open call does not look at the context's error, so a scope must be created after the
    // caller's own error test, as the saves below do.
    CommentScope(bool commented, ZUVXMLSaveContext *ctx) : commented_(commented), ctx_(ctx) {
        if (commented_) DDS_XMLHelper_save_comment_open(ctx_);
    }
    // When an error was raised while the scope was alive, the closing mark is not written, so a
    // failed save adds nothing more here.
    ~CommentScope() {
        if (commented_ && ctx_->error == 0) DDS_XMLHelper_save_comment_close(ctx_);
    }
    // A copy would write the closing mark a second time when it is destroyed.
    CommentScope(const CommentScope &) = delete;
    CommentScope &operator=(const CommentScope &) = delete;

private:
    bool commented_;
    ZUVXMLSaveContext *ctx_;
};

// ---- User objects ----------------------------------------------------------------

// One entity kind's settings and the core pair that receives its totals.
template <class Core>
struct TotalSlot {
    // Pointer to member rather than an address, so one constant table serves any policy instance
    // and both conversion directions.
    Settings UO::*settings;
    // Computes the total from the settings; a negative result means that it cannot be represented,
    // and totalsToCore gives up on it.
    TotalFn size;
    TotalFn alignment;
    // The core fields are written by totalsToCore and read back by totalsFromCore, so a wrong
    // pairing in a row would damage both directions.
    int32_t Core::*coreSize;
    int32_t Core::*coreAlignment;
    const char *coreName;  // named when the total cannot be represented
};

// In the order the totals are computed.
const TotalSlot<PRESServiceProperty> kServiceSlots[] = {
    {&UO::publisher_user_object, DDS_Publisher_calculate_total_sizeI, DDS_Publisher_calculate_total_alignmentI,
     &PRESServiceProperty::writerGroupUserObjectSize, &PRESServiceProperty::writerGroupUserObjectAlignment,
     "dst->writerGroupUserObjectSize"},
    {&UO::data_writer_user_object, DDS_DataWriter_calculate_total_sizeI, DDS_DataWriter_calculate_total_alignmentI,
     &PRESServiceProperty::writerUserObjectSize, &PRESServiceProperty::writerUserObjectAlignment,
     "dst->writerUserObjectSize"},
    {&UO::subscriber_user_object, DDS_Subscriber_calculate_total_sizeI, DDS_Subscriber_calculate_total_alignmentI,
     &PRESServiceProperty::readerGroupUserObjectSize, &PRESServiceProperty::readerGroupUserObjectAlignment,
     "dst->readerGroupUserObjectSize"},
    {&UO::data_reader_user_object, DDS_DataReader_calculate_total_sizeI, DDS_DataReader_calculate_total_alignmentI,
     &PRESServiceProperty::readerUserObjectSize, &PRESServiceProperty::readerUserObjectAlignment,
     "dst->readerUserObjectSize"},
    {&UO::read_condition_user_object, DDS_ReadCondition_calculate_total_sizeI,
     DDS_ReadCondition_calculate_total_alignmentI, &PRESServiceProperty::readConditionUserObjectSize,
     &PRESServiceProperty::readConditionUserObjectAlignment, "dst->readConditionUserObjectSize"},
    {&UO::query_condition_user_object, DDS_QueryCondition_calculate_total_sizeI,
     DDS_QueryCondition_calculate_total_alignmentI, &PRESServiceProperty::queryConditionUserObjectSize,
     &PRESServiceProperty::queryConditionUserObjectAlignment, "dst->queryConditionUserObjectSize"},
    {&UO::index_condition_user_object, DDS_IndexCondition_calculate_total_sizeI,
     DDS_IndexCondition_calculate_total_alignmentI, &PRESServiceProperty::indexConditionUserObjectSize,
     &PRESServiceProperty::indexConditionUserObjectAlignment, "dst->indexConditionUserObjectSize"},
};

// The four settings that belong to the participant's property. Together with the seven service
// rows they cover the eleven members of kUserObjectMembers, each once; a new member needs a row in
// one of the two tables to reach the core.
const TotalSlot<PRESParticipantProperty> kParticipantSlots[] = {
    {&UO::participant_user_object, DDS_DomainParticipant_calculate_total_sizeI,
     DDS_DomainParticipant_calculate_total_alignmentI, &PRESParticipantProperty::participantUserObjectSize,
     &PRESParticipantProperty::participantUserObjectAlignment, "dst->participantUserObjectSize"},
    {&UO::topic_user_object, DDS_Topic_calculate_total_sizeI, DDS_Topic_calculate_total_alignmentI,
     &PRESParticipantProperty::topicUserObjectSize, &PRESParticipantProperty::topicUserObjectAlignment,
     "dst->topicUserObjectSize"},
    {&UO::content_filtered_topic_user_object, DDS_ContentFilteredTopic_calculate_total_sizeI,
     DDS_ContentFilteredTopic_calculate_total_alignmentI, &PRESParticipantProperty::contentFilteredTopicUserObjectSize,
     &PRESParticipantProperty::contentFilteredTopicUserObjectAlignment, "dst->contentFilteredTopicUserObjectSize"},
    {&UO::flow_controller_user_object, DDS_FlowController_calculate_total_sizeI,
     DDS_FlowController_calculate_total_alignmentI, &PRESParticipantProperty::flowControllerUserObjectSize,
     &PRESParticipantProperty::flowControllerUserObjectAlignment, "dst->flowControllerUserObjectSize"},
};

// Stores the totals only once every one of them is representable, so a
// failure leaves dst unchanged.
template <class Core, size_t N>
DDS_Boolean totalsToCore(const UO *self, const TotalSlot<Core> (&slots)[N], Core *dst, const char *method) {
    // Holds the totals between the two loops, so that dst is not touched while a later slot can
    // still fail.
    DDS_Long sizes[N];
    for (size_t i = 0; i < N; ++i) {
        sizes[i] = slots[i].size(&(self->*slots[i].settings));
        // The first negative total ends the conversion. If the third service slot fails, for
        // example, the first two sizes exist only in the local array and are dropped with it.
        if (sizes[i] < 0) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_UNEXPECTED_VALUE_sd, slots[i].coreName, sizes[i]);
            return DDS_BOOLEAN_FALSE;
        }
    }
    // From here on nothing returns early, so size and alignment are stored for the full table.
    for (size_t i = 0; i < N; ++i) {
        dst->*slots[i].coreSize = sizes[i];
        dst->*slots[i].coreAlignment = slots[i].alignment(&(self->*slots[i].settings));
    }
    return DDS_BOOLEAN_TRUE;
}

// Puts the core's totals straight into size and alignment; the calculation is not undone. After a
// round trip the settings therefore hold totals, which
// DDS_UserObjectQosPolicy_is_service_qos_equal takes into account for the service rows. Settings
// outside the given table keep their values.
template <class Core, size_t N>
void totalsFromCore(UO *self, const TotalSlot<Core> (&slots)[N], const Core *src) {
    // Walks the same rows as totalsToCore, so the two directions cannot disagree about which core
    // field belongs to which settings.
    for (const TotalSlot<Core> &slot : slots) {
        (self->*slot.settings).size = src->*slot.coreSize;
        (self->*slot.settings).alignment = src->*slot.coreAlignment;
    }
}

// Every member in record order, with its XML name.
const std::pair<Settings UO::*, const char *> kUserObjectMembers[] = {
    {&UO::participant_user_object, "participant_user_object"},
    {&UO::topic_user_object, "topic_user_object"},
    {&UO::content_filtered_topic_user_object, "content_filtered_topic_user_object"},
    {&UO::publisher_user_object, "publisher_user_object"},
    {&UO::data_writer_user_object, "data_writer_user_object"},
    {&UO::subscriber_user_object, "subscriber_user_object"},
    {&UO::data_reader_user_object, "data_reader_user_object"},
    {&UO::read_condition_user_object, "read_condition_user_object"},
    {&UO::query_condition_user_object, "query_condition_user_object"},
    {&UO::index_condition_user_object, "index_condition_user_object"},
    {&UO::flow_controller_user_object, "flow_controller_user_object"},
};

// The members in the order of the consistency check.
const std::pair<Settings UO::*, const char *> kUserObjectCheckOrder[] = {
    {&UO::participant_user_object, "participant_user_object"},
    {&UO::topic_user_object, "topic_user_object"},
    {&UO::publisher_user_object, "publisher_user_object"},
    {&UO::data_writer_user_object, "data_writer_user_object"},
    {&UO::subscriber_user_object, "subscriber_user_object"},
    {&UO::data_reader_user_object, "data_reader_user_object"},
    {&UO::content_filtered_topic_user_object, "content_filtered_topic_user_object"},
    {&UO::read_condition_user_object, "read_condition_user_object"},
    {&UO::query_condition_user_object, "query_condition_user_object"},
    {&UO::index_condition_user_object, "index_condition_user_object"},
    {&UO::flow_controller_user_object, "flow_controller_user_object"},
};

// Compares the stored numbers as they are. Two settings that would lead to the same total still
// count as different here, unlike in the service QoS equality.
bool userObjectPolicyEq(const UO &a, const UO &b) {
    for (const auto &[member, name] : kUserObjectMembers) {
        const Settings &l = a.*member, &r = b.*member;
        if (l.size != r.size || l.alignment != r.alignment) return false;
    }
    return true;
}

// ---- Entity protocol policies ---------------------------------------------------

template <class P>
bool vendorEq(const P *a, const P *b) {
    // Reads through both pointers, so callers must have ruled out null. It is a template because
    // the protocol policies are separate types that share this one member.
    return a->vendor_specific_entity == b->vendor_specific_entity;
}

// Taking the member's address through a null base would not be valid, so a missing base is passed
// on as a null pointer.
template <class P>
const DDS_Boolean *vendorBase(const P *base) {
    return base != nullptr ? &base->vendor_specific_entity : nullptr;
}

// The publisher's and subscriber's save: nothing for a default flag
// unless private members are printed.
template <class P>
void saveGroupProtocol(const P *self, const P *base, DDS_Boolean commented, DDS_Boolean print_private,
                       ZUVXMLSaveContext *ctx) {
    // The error test comes first so that nothing is added to a save that has already failed. With
    // no base, print_private off and the flag set, the element is written; with the flag clear it
    // is not.
    if (ctx->error != 0 || (base != nullptr && vendorEq(self, base)) ||
        (!print_private && !self->vendor_specific_entity)) {
        return;
    }
    // The scope must be declared before the element. Destruction runs in reverse, so the element's
    // end is written first and the comment closes around it.
    CommentScope comment(commented != 0, ctx);
    SaveElement elem("protocol", ctx);
    // The false argument asks for no comment around the flag alone. The scope above already covers
    // it when commented is set, and XML comments cannot be nested.
    DDS_XMLHelper_save_bool("vendor_specific_entity", self->vendor_specific_entity, vendorBase(base), DDS_BOOLEAN_FALSE,
                            ctx);
}

}  // namespace

extern "C" {

// ---- User objects ----------------------------------------------------------------

void DDS_UserObjectQosPolicy_get_default(DDS_UserObjectQosPolicy *self) {
    // Goes through the member table, so a settings member missing from it would be left unset by
    // this call.
    for (const auto &[member, name] : kUserObjectMembers) {
        DDS_UserObjectSettings_get_defaultI(&(self->*member));
    }
}

// Compares raw settings. For a policy that has been through the core, the service QoS equality
// below is the tolerant one.
DDS_Boolean DDS_UserObjectQosPolicy_equals(const DDS_UserObjectQosPolicy *left, const DDS_UserObjectQosPolicy *right) {
    return nullSafeEquals(left, right, userObjectPolicyEq);
}

// Stops at the first inconsistent member, so the table order decides which name is logged. If the
// content filtered topic and the publisher settings are both bad, the publisher is named, because
// this order places it earlier than the record order does.
DDS_Boolean DDS_UserObjectQosPolicy_is_consistentI(const DDS_UserObjectQosPolicy *self) {
    for (const auto &[member, name] : kUserObjectCheckOrder) {
        if (!DDS_UserObjectSettings_is_consistentI(&(self->*member))) {
            QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, name);
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

// Covers only the service rows; the participant, topic, content filtered topic and flow controller
// settings travel through the participant conversion. Passing __func__ makes the log name this
// function instead of the shared template.
DDS_Boolean DDS_UserObjectQosPolicy_to_service_property(const DDS_UserObjectQosPolicy *self, PRESServiceProperty *dst) {
    return totalsToCore(self, kServiceSlots, dst, __func__);
}

// Overwrites the seven service settings with totals and leaves the four participant ones alone, so
// a complete policy needs both from-calls.
void DDS_UserObjectQosPolicy_from_service_property(DDS_UserObjectQosPolicy *self, const PRESServiceProperty *src) {
    totalsFromCore(self, kServiceSlots, src);
}

// Looks at the service rows only: two policies that differ just in their topic settings, for
// instance, are equal here.
DDS_Boolean DDS_UserObjectQosPolicy_is_service_qos_equal(const DDS_UserObjectQosPolicy *left,
                                                         const DDS_UserObjectQosPolicy *right) {
    // Two null policies are equal, and one null against a real policy is not. This must precede
    // the loop, which reads through both.
    if (left == nullptr || right == nullptr) {
        return toBoolean(left == right);
    }
    // Either side may hold the totals the core computed from the other.
    for (const TotalSlot<PRESServiceProperty> &slot : kServiceSlots) {
        const Settings &l = left->*slot.settings, &r = right->*slot.settings;
        // Say left holds size 8, its computed total is 40, and right holds 40 because it was read
        // back from the core. The raw sizes differ, but right's 40 equals the total of left, so
        // they match. The totals are computed only when the raw values differ.
        const bool sizeEq = l.size == r.size || l.size == slot.size(&r) || r.size == slot.size(&l);
        const bool alignmentEq =
            l.alignment == r.alignment || l.alignment == slot.alignment(&r) || r.alignment == slot.alignment(&l);
        // Size and alignment are judged separately, so one may match directly and the other
        // through its total.
        if (!sizeEq || !alignmentEq) return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Counterpart of the service conversion for the four participant rows. Each of the two calls is
// all or nothing for its own property only, so one can succeed and the other fail.
DDS_Boolean DDS_UserObjectQosPolicy_to_participant_property(const DDS_UserObjectQosPolicy *self,
                                                            PRESParticipantProperty *dst) {
    return totalsToCore(self, kParticipantSlots, dst, __func__);
}

// Stores totals in the four participant settings; the service settings are not changed.
void DDS_UserObjectQosPolicy_from_participant_property(DDS_UserObjectQosPolicy *self,
                                                       const PRESParticipantProperty *src) {
    totalsFromCore(self, kParticipantSlots, src);
}

void DDS_UserObjectQosPolicy_save(const DDS_UserObjectQosPolicy *self, const DDS_UserObjectQosPolicy *base,
                                  DDS_Boolean commented, ZUVXMLSaveContext *context) {
    // The comparison takes references, so base is tested for null first; self must not be null.
    if (context->error != 0 || (base != nullptr && userObjectPolicyEq(*self, *base))) {
        return;
    }
    CommentScope comment(commented != 0, context);
    SaveElement elem("user_object", context);
    for (const auto &[member, name] : kUserObjectMembers) {
        // The table's names become the XML names, so renaming one changes the saved format. Each
        // member is compared with the matching member of base, not with the whole policy.
        DDS_UserObjectSettings_save(name, &(self->*member), baseOf(base, member), context);
    }
}

// ---- Exclusive area --------------------------------------------------------------

void DDS_ExclusiveAreaQosPolicy_get_default(DDS_ExclusiveAreaQosPolicy *self) {
    *self = {DDS_BOOLEAN_FALSE, DDS_EXCLUSIVE_AREA_AUTO_LEVEL};
}

// Empty because get_default only assigns two values and acquires nothing.
void DDS_ExclusiveAreaQosPolicy_finalize(DDS_ExclusiveAreaQosPolicy *) {}

// The private level takes part as well, so two policies that differ only in it are unequal, and
// the save then writes the element.
DDS_Boolean DDS_ExclusiveAreaQosPolicy_equals(const DDS_ExclusiveAreaQosPolicy *left,
                                              const DDS_ExclusiveAreaQosPolicy *right) {
    return nullSafeEquals(left, right, [](const DDS_ExclusiveAreaQosPolicy &a, const DDS_ExclusiveAreaQosPolicy &b) {
        return a.use_shared_exclusive_area == b.use_shared_exclusive_area && a.level == b.level;
    });
}

void DDS_ExclusiveAreaQosPolicy_save(const DDS_ExclusiveAreaQosPolicy *self, const DDS_ExclusiveAreaQosPolicy *base,
                                     DDS_Boolean commented, DDS_Boolean print_private, ZUVXMLSaveContext *context) {
    using E = DDS_ExclusiveAreaQosPolicy;
    // Equality with the base suppresses the element entirely, even when private members are asked
    // for.
    if (context->error != 0 || (base != nullptr && DDS_ExclusiveAreaQosPolicy_equals(self, base))) {
        return;
    }
    CommentScope comment(commented != 0, context);
    SaveElement elem("exclusive_area", context);
    DDS_XMLHelper_save_bool("use_shared_exclusive_area", self->use_shared_exclusive_area,
                            baseOf(base, &E::use_shared_exclusive_area), DDS_BOOLEAN_FALSE, context);
    // The level is private: written only when asked for or set, and then
    // in a comment of its own unless the element already is one.
    if (print_private || self->level != DDS_EXCLUSIVE_AREA_AUTO_LEVEL) {
        // With level 5 and commented false, the level gets its own comment. With commented true,
        // the whole element already sits in one, so the level is written plain, since a comment
        // inside a comment would be malformed XML.
        DDS_XMLHelper_save_long("level", self->level, baseOf(base, &E::level), toBoolean(!commented), context);
    }
}

// ---- Entity protocol policies ---------------------------------------------------

void DDS_PublisherProtocolQosPolicy_get_default(DDS_PublisherProtocolQosPolicy *self) {
    self->vendor_specific_entity = DDS_BOOLEAN_FALSE;
}

void DDS_PublisherProtocolQosPolicy_finalize(DDS_PublisherProtocolQosPolicy *) {}

// Both pointers are read without a test, so neither may be null. The participant's equality goes
// through nullSafeEquals instead.
DDS_Boolean DDS_PublisherProtocolQosPolicy_equals(const DDS_PublisherProtocolQosPolicy *left,
                                                  const DDS_PublisherProtocolQosPolicy *right) {
    return toBoolean(vendorEq(left, right));
}

void DDS_PublisherProtocolQosPolicy_save(const DDS_PublisherProtocolQosPolicy *self,
                                         const DDS_PublisherProtocolQosPolicy *base, DDS_Boolean commented,
                                         DDS_Boolean print_private, ZUVXMLSaveContext *context) {
    // Publisher and subscriber share this helper and the element name "protocol", so a change in
    // the helper alters the output of both.
    saveGroupProtocol(self, base, commented, print_private, context);
}

void DDS_SubscriberProtocolQosPolicy_get_default(DDS_SubscriberProtocolQosPolicy *self) {
    self->vendor_specific_entity = DDS_BOOLEAN_FALSE;
}

void DDS_SubscriberProtocolQosPolicy_finalize(DDS_SubscriberProtocolQosPolicy *) {}

DDS_Boolean DDS_SubscriberProtocolQosPolicy_equals(const DDS_SubscriberProtocolQosPolicy *left,
                                                   const DDS_SubscriberProtocolQosPolicy *right) {
    return toBoolean(vendorEq(left, right));
}

void DDS_SubscriberProtocolQosPolicy_save(const DDS_SubscriberProtocolQosPolicy *self,
                                          const DDS_SubscriberProtocolQosPolicy *base, DDS_Boolean commented,
                                          DDS_Boolean print_private, ZUVXMLSaveContext *context) {
    saveGroupProtocol(self, base, commented, print_private, context);
}

void DDS_TopicProtocolQosPolicy_get_default(DDS_TopicProtocolQosPolicy *self) {
    self->vendor_specific_entity = DDS_BOOLEAN_FALSE;
}

void DDS_TopicProtocolQosPolicy_finalize(DDS_TopicProtocolQosPolicy *) {}

DDS_Boolean DDS_TopicProtocolQosPolicy_equals(const DDS_TopicProtocolQosPolicy *left,
                                              const DDS_TopicProtocolQosPolicy *right) {
    return toBoolean(vendorEq(left, right));
}

void DDS_TopicProtocolQosPolicy_save(const DDS_TopicProtocolQosPolicy *self, const DDS_TopicProtocolQosPolicy *base,
                                     DDS_Boolean commented, DDS_Boolean print_private, ZUVXMLSaveContext *context) {
    if (context->error != 0 || (base != nullptr && vendorEq(self, base))) {
        return;
    }
    CommentScope comment(commented != 0, context);
    SaveElement elem("protocol", context);
    // The element is already open at this point, unlike in saveGroupProtocol. With no base, the
    // flag clear and print_private off, the result is a "protocol" element without the flag.
    if (print_private || self->vendor_specific_entity) {
        DDS_XMLHelper_save_bool("vendor_specific_entity", self->vendor_specific_entity, vendorBase(base),
                                DDS_BOOLEAN_FALSE, context);
    }
}

void DDS_DomainParticipantProtocolQosPolicy_get_default(DDS_DomainParticipantProtocolQosPolicy *self) {
    self->vendor_specific_entity = DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_DomainParticipantProtocolQosPolicy_equals(const DDS_DomainParticipantProtocolQosPolicy *left,
                                                          const DDS_DomainParticipantProtocolQosPolicy *right) {
    // The lambda adapts the reference form that nullSafeEquals calls to the pointer form of
    // vendorEq; the addresses it passes are never null.
    return nullSafeEquals(left, right,
                          [](const DDS_DomainParticipantProtocolQosPolicy &a,
                             const DDS_DomainParticipantProtocolQosPolicy &b) { return vendorEq(&a, &b); });
}

// Takes no print_private argument: the flag is written whenever there is no base or the flag
// differs from it, even when it has its default value.
void DDS_DomainParticipantProtocolQosPolicy_save(const DDS_DomainParticipantProtocolQosPolicy *self,
                                                 const DDS_DomainParticipantProtocolQosPolicy *base,
                                                 DDS_Boolean commented, ZUVXMLSaveContext *context) {
    if (context->error != 0 || (base != nullptr && vendorEq(self, base))) {
        return;
    }
    CommentScope comment(commented != 0, context);
    SaveElement elem("protocol", context);
    DDS_XMLHelper_save_bool("vendor_specific_entity", self->vendor_specific_entity, vendorBase(base), DDS_BOOLEAN_FALSE,
                            context);
}

}  // extern "C"
