// A writer's multicast channels: the channel record, its sequence and the
// multi-channel policy's value operations and save.
#include <cstring>

#include "dds_c/dds_c_multi_channel.h"
#include "dds_c/dds_c_policy_extension.h"
#include "infrastructure/sequence_impl.h"
#include "qos/policy_convention.h"

using namespace qolv::qos;

namespace {

// Converts the sequence's DDS_Boolean result to bool, so that multiChannelEq and the save function
// share one definition of equal channels.
bool channelsEq(const DDS_ChannelSettingsSeq &a, const DDS_ChannelSettingsSeq &b) {
    return DDS_ChannelSettingsSeq_equals(&a, &b) != DDS_BOOLEAN_FALSE;
}

// Names count only when both are set.
bool filterNamesEq(const char *a, const char *b) { return a == nullptr || b == nullptr || std::strcmp(a, b) == 0; }

// A missing filter name matches any name: a policy with a null name equals one named "X" when
// their channels match, while "X" and "Y" differ whatever the channels hold.
bool multiChannelEq(const DDS_MultiChannelQosPolicy &a, const DDS_MultiChannelQosPolicy &b) {
    return filterNamesEq(a.filter_name, b.filter_name) && channelsEq(a.channels, b.channels);
}

// The two special values are written by name and must be tested before the numeric branch, which
// would otherwise write them as plain numbers.
void savePriority(DDS_Long priority, ZUVXMLSaveContext *ctx) {
    if (priority == DDS_PUBLICATION_PRIORITY_AUTOMATIC) {
        DDS_XMLHelper_save_string("priority", "PUBLICATION_PRIORITY_AUTOMATIC", nullptr, DDS_BOOLEAN_FALSE, ctx);
    } else if (priority == DDS_PUBLICATION_PRIORITY_UNDEFINED) {
        DDS_XMLHelper_save_string("priority", "PUBLICATION_PRIORITY_UNDEFINED", nullptr, DDS_BOOLEAN_FALSE, ctx);
    } else {
        DDS_XMLHelper_save_long("priority", priority, nullptr, DDS_BOOLEAN_FALSE, ctx);
    }
}

}  // namespace

extern "C" {

// ---- Channel settings --------------------------------------------------------------

DDS_Boolean DDS_ChannelSettings_t_initialize(DDS_ChannelSettings_t *self) {
    // The pointer is set before the one step that can fail, so it never holds garbage for a later
    // finalize or copy.
    self->filter_expression = nullptr;
    self->priority = DDS_PUBLICATION_PRIORITY_UNDEFINED;
    return DDS_TransportMulticastSettingsSeq_initialize(&self->multicast_settings);
}

void DDS_ChannelSettings_t_finalize(DDS_ChannelSettings_t *self) {
    DDS_TransportMulticastSettingsSeq_finalize(&self->multicast_settings);
    DDS_String_free(self->filter_expression);
    // Cleared so that the record keeps no pointer to the freed string.
    self->filter_expression = nullptr;
}

// The fields are replaced one after another with no rollback. If multicast_settings fails, self
// already has the new expression but still its old priority.
DDS_Boolean DDS_ChannelSettings_t_copy(DDS_ChannelSettings_t *self, const DDS_ChannelSettings_t *src) {
    if (!copyExpression(&self->filter_expression, src->filter_expression)) {
        QosLog_exception(DDS_LOG_COPY_FAILURE_s, "filter_expression");
        return DDS_BOOLEAN_FALSE;
    }
    if (DDS_TransportMulticastSettingsSeq_copy(&self->multicast_settings, &src->multicast_settings) == nullptr) {
        QosLog_exception(DDS_LOG_COPY_FAILURE_s, "multicast_settings");
        return DDS_BOOLEAN_FALSE;
    }
    self->priority = src->priority;
    return DDS_BOOLEAN_TRUE;
}

// The lambda receives references, so nullSafeEquals has to deal with null pointers before calling
// it.
DDS_Boolean DDS_ChannelSettings_t_equals(const DDS_ChannelSettings_t *left, const DDS_ChannelSettings_t *right) {
    return nullSafeEquals(left, right, [](const DDS_ChannelSettings_t &a, const DDS_ChannelSettings_t &b) {
        return DDS_TransportMulticastSettingsSeq_is_equalI(&a.multicast_settings, &b.multicast_settings,
                                                           "DDS_ChannelSettings_t_equals", DDS_BOOLEAN_FALSE) &&
               a.priority == b.priority && stringEq(a.filter_expression, b.filter_expression);
    });
}

}  // extern "C"

namespace {
// Binds the four element functions above to the channel sequence. A new field in
// DDS_ChannelSettings_t has to be handled in each of them, and in the policy's save loop if it is
// to be written out.
DDS_SEQUENCE_STRUCT_TRAITS(ChannelSettingsTraits, DDS_ChannelSettings_t, DDS_ChannelSettings_t_initialize,
                           DDS_ChannelSettings_t_finalize, DDS_ChannelSettings_t_copy, DDS_ChannelSettings_t_equals);
}  // namespace

DDS_SEQUENCE_DEFINE(DDS_ChannelSettingsSeq, ChannelSettingsTraits)
DDS_SEQUENCE_DEFINE_EQUALS(DDS_ChannelSettingsSeq)

extern "C" {

// ---- Multi-channel policy ----------------------------------------------------------

void DDS_MultiChannelQosPolicy_initialize(DDS_MultiChannelQosPolicy *self) {
    if (self == nullptr) {
        QosLog_warn(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    // Overwrites the fields without releasing anything, so a record already in use must go through
    // finalize first, as get_default does.
    DDS_ChannelSettingsSeq_initialize(&self->channels);
    // This is the constant itself, not a copy, so its characters must not be written through this
    // pointer. Finalize and copy release the field with DDS_ContentFilter_free_filter_name, not
    // DDS_String_free.
    self->filter_name = const_cast<char *>(DDS_STRINGMATCHFILTER_NAME);
}

// Needs a record that was initialized earlier, because finalize reads both the old name and the
// old channels.
void DDS_MultiChannelQosPolicy_get_default(DDS_MultiChannelQosPolicy *self) {
    if (self == nullptr) {
        QosLog_warn(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    // Releases the channels too: a record that held some would lose them.
    DDS_MultiChannelQosPolicy_finalize(self);
    DDS_MultiChannelQosPolicy_initialize(self);
}

void DDS_MultiChannelQosPolicy_finalize(DDS_MultiChannelQosPolicy *self) {
    if (self == nullptr) {
        QosLog_warn(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    DDS_ContentFilter_free_filter_name(&self->filter_name);
    self->filter_name = nullptr;
    // A sequence without ownership uses a buffer that belongs to someone else, so it is only
    // reset, not finalized.
    if (DDS_ChannelSettingsSeq_has_ownership(&self->channels)) {
        DDS_ChannelSettingsSeq_finalize(&self->channels);
    } else {
        DDS_ChannelSettingsSeq_initialize(&self->channels);
    }
}

DDS_MultiChannelQosPolicy *DDS_MultiChannelQosPolicy_copy(DDS_MultiChannelQosPolicy *self,
                                                          const DDS_MultiChannelQosPolicy *src) {
    if (self == nullptr || src == nullptr) {
        QosLog_exceptionTemplate(ZUV_LOG_ANY_FAILURE_s, "%s", "bad parameter");
        return nullptr;
    }
    if (self == src) {
        return self;
    }
    // Equal names keep the present string and save an allocation. Two null names do not count as
    // the same, but the branch below then simply leaves null in place.
    const bool sameName = self->filter_name != nullptr && src->filter_name != nullptr &&
                          std::strcmp(self->filter_name, src->filter_name) == 0;
    if (!sameName) {
        char *name = nullptr;
        // The duplicate is made before the old name is released, so a failed allocation leaves
        // self unchanged. A null source name skips the duplication and clears the target's name.
        if (src->filter_name != nullptr && (name = DDS_String_dup(src->filter_name)) == nullptr) {
            QosLog_exceptionTemplate(ZUV_LOG_ANY_FAILURE_s, "%s", "copy policy");
            return nullptr;
        }
        DDS_ContentFilter_free_filter_name(&self->filter_name);
        self->filter_name = name;
    }
    // Runs after the name has been replaced, so on failure self may hold the source's name without
    // its channels.
    if (DDS_ChannelSettingsSeq_copy(&self->channels, &src->channels) == nullptr) {
        QosLog_exceptionTemplate(ZUV_LOG_ANY_FAILURE_s, "%s", "copy policy");
        return nullptr;
    }
    return self;
}

DDS_Boolean DDS_MultiChannelQosPolicy_equals(const DDS_MultiChannelQosPolicy *left,
                                             const DDS_MultiChannelQosPolicy *right) {
    return nullSafeEquals(left, right, multiChannelEq);
}

void DDS_MultiChannelQosPolicy_save(const DDS_MultiChannelQosPolicy *self, const DDS_MultiChannelQosPolicy *base,
                                    ZUVXMLSaveContext *ctx) {
    // The comparison gets pointers, hence the lambda around multiChannelEq. When elem tests false,
    // nothing further is written.
    SaveElement elem("multi_channel", self, base, ctx,
                     [](const auto *a, const auto *b) { return multiChannelEq(*a, *b); });
    if (!elem) {
        return;
    }
    // Channels are compared with the base as a whole, not one by one: if one of three differs, all
    // three are written. The null test comes first because channelsEq needs a real base.
    if (base == nullptr || !channelsEq(self->channels, base->channels)) {
        SaveElement channels("channels", ctx);
        const DDS_Long length = DDS_ChannelSettingsSeq_get_length(&self->channels);
        // Stops once ctx records an error: if element 0 fails, element 1 is not started. The
        // function returns void, so ctx is where a caller finds the failure.
        for (DDS_Long i = 0; i < length && ctx->error == 0; ++i) {
            const DDS_ChannelSettings_t *c = DDS_ChannelSettingsSeq_get_reference(&self->channels, i);
            SaveElement element("element", ctx);
            DDS_TransportMulticastSettingsSeq_save("multicast_settings", &c->multicast_settings, nullptr, ctx);
            if (c->filter_expression != nullptr) {
                DDS_XMLHelper_save_string("filter_expression", c->filter_expression, nullptr, DDS_BOOLEAN_FALSE, ctx);
            }
            savePriority(c->priority, ctx);
        }
    }
    // The name has its own comparison, so it is left out when only the channels differ from the
    // base. A null name writes nothing, even if the base has one.
    if (self->filter_name != nullptr && (base == nullptr || !stringEq(self->filter_name, base->filter_name))) {
        DDS_XMLHelper_save_string("filter_name", self->filter_name, nullptr, DDS_BOOLEAN_FALSE, ctx);
    }
}

}  // extern "C"
