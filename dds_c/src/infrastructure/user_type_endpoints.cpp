// The typed reader and writer of a user type: the typed-endpoint pattern
// run with the sample size and sequence access of the type's description.
#include "dds_c/dds_c_user_type.h"
#include "infrastructure/typed_endpoint_pattern.h"

// Reads and loan returns go through the typed-endpoint pattern, which handles the caller's
// sequence through a table of access functions plus the sample size. Single-sample reads, key
// lookups, queue additions and writer changes need neither, so they go straight to the untyped
// operations. Small integer codes choose among the variants of an operation, and each entry point
// here maps its code to one call. The member table is not consulted; only type_name and size of
// the description are used.
#define SUBMODULE DDS_SUBMODULE_MASK_TYPED_DATA

namespace {

// Any sequence record, elements seen as bytes.
struct AnySeq {
    // The wrappers below never read this field; they pass the record's address to the
    // DDS_UserTypeSeq functions. Handle an AnySeq only by pointer, as its size need not be that of
    // the caller's sequence.
    char *contiguous_buffer;
};

DDS_Long lengthOf(const AnySeq *s) { return DDS_UserTypeSeq_get_length(nullptr, s); }
DDS_Long maximumOf(const AnySeq *s) { return DDS_UserTypeSeq_get_maximum(nullptr, s); }
DDS_Boolean owns(const AnySeq *s) { return DDS_UserTypeSeq_has_ownership(nullptr, s); }
// A char pointer steps by single bytes, so finding an element takes the sample size that accessOf
// supplies: with 24-byte samples, element 2 starts at byte 48.
char *contiguousOf(const AnySeq *s) { return static_cast<char *>(DDS_UserTypeSeq_get_contiguous_buffer(nullptr, s)); }
// The cast changes only how the array of sample pointers is viewed; the pointers themselves stay
// as they are.
char **discontiguousOf(const AnySeq *s) {
    return reinterpret_cast<char **>(DDS_UserTypeSeq_get_discontiguous_buffer(nullptr, s));
}
DDS_Boolean setLength(AnySeq *s, DDS_Long n) { return DDS_UserTypeSeq_set_length(nullptr, s, n); }
// Lends an array of sample pointers, not a block of samples, so no sample is copied here; unlend
// is the counterpart.
DDS_Boolean lend(AnySeq *s, char **buffer, DDS_Long length, DDS_Long max) {
    return DDS_UserTypeSeq_loan_discontiguous(nullptr, s, reinterpret_cast<void **>(buffer), length, max);
}
DDS_Boolean unlend(AnySeq *s) { return DDS_UserTypeSeq_unloan(nullptr, s); }

// The values are positional and must follow the field order of SequenceAccess. type is
// dereferenced, so callers check it for null first.
qolv::typed::SequenceAccess<char, AnySeq> accessOf(const DDS_UserType *type) {
    return {lengthOf, maximumOf, owns, contiguousOf, discontiguousOf, setLength, lend, unlend, DDS_Long(type->size)};
}

}  // namespace

extern "C" {

DDS_DataReader *DDS_UserTypeDataReader_narrow(DDS_UserType *type, DDS_DataReader *reader) {
    // A null type gives null without a message, and the check has to come before type->type_name
    // is read.
    if (type == nullptr) return nullptr;
    return qolv::typed::narrow(reader, DDS_DataReader_compare_typeI, type->type_name, "null reader",
                               "wrong type reader", "DDS_UserTypeDataReader_narrow");
}

DDS_DataWriter *DDS_UserTypeDataWriter_narrow(DDS_UserType *type, DDS_DataWriter *writer) {
    if (type == nullptr) return nullptr;
    // The comparison wants the exact name: a writer whose topic type is registered as "A::B" does
    // not match a description named "B".
    return qolv::typed::narrow(writer, DDS_DataWriter_compare_typeI, type->type_name, "null writer",
                               "wrong type writer", "DDS_UserTypeDataWriter_narrow");
}

DDS_ReturnCode_t DDS_UserTypeDataReader_read_or_take(DDS_UserType *type, DDS_DataReader *reader, void *received_data,
                                                     DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,
                                                     const DDS_UserTypeReadSelection *selection, DDS_Boolean take) {
    static const char *const METHOD = "DDS_UserTypeDataReader_read_or_take";
    // Both pointers are checked before use: selection is dereferenced next, and type later in
    // accessOf.
    if (type == nullptr || selection == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, type == nullptr ? "type" : "selection");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const DDS_UserTypeReadSelection &s = *selection;
    // kind: 0 all, 1 all by condition, 2 an instance, 3 an instance by
    // condition, 4 the next instance, 5 the next instance by condition.
    if (s.kind < 0 || s.kind > 5) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "selection kind");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Indexed by kind / 2, so the order must follow the kind numbers; the range check above keeps
    // the index within 0 to 2.
    static constexpr int32_t kScopes[3] = {PRES_READ_SCOPE_ALL, PRES_READ_SCOPE_INSTANCE,
                                           PRES_READ_SCOPE_NEXT_INSTANCE};
    // Half the kind gives the scope and its lowest bit the way of selecting. Kind 5 gives 5 / 2 =
    // 2, the next instance, and 5 % 2 = 1, by condition; kind 2 gives 1 and 0, one instance by
    // masks.
    const int32_t scope = kScopes[s.kind / 2];
    // A handle left in the selection is dropped when all instances are read. For the next-instance
    // scope, it is the previous instance's handle.
    const DDS_InstanceHandle_t *handle = scope == PRES_READ_SCOPE_ALL ? nullptr : s.handle;
    // Only one of the two is passed on: an odd kind ignores the masks, an even kind ignores the
    // condition.
    const qolv::typed::ReadSelection chosen =
        s.kind % 2 == 1 ? qolv::typed::byCondition(scope, handle, s.condition, take)
                        : qolv::typed::byMasks(scope, handle, s.sample_states, s.view_states, s.instance_states, take);
    // received_data is the caller's sequence, not an array of samples. If the read lends into it,
    // the loan has to go back through DDS_UserTypeDataReader_return_loan.
    return qolv::typed::readOrTake(accessOf(type), qolv::typed::kRecordReader, reader,
                                   static_cast<AnySeq *>(received_data), info_seq, max_samples, METHOD, chosen);
}

DDS_ReturnCode_t DDS_UserTypeDataReader_read_or_take_next_sample(DDS_DataReader *reader, void *sample,
                                                                 DDS_SampleInfo *sample_info, DDS_Boolean take) {
    // The sample is copied into the caller's record, so there is no sequence to describe and no
    // loan to return.
    return DDS_DataReader_read_or_take_next_sample_untypedI(reader, sample, sample_info, take);
}

DDS_ReturnCode_t DDS_UserTypeDataReader_return_loan(DDS_UserType *type, DDS_DataReader *reader, void *received_data,
                                                    DDS_SampleInfoSeq *info_seq) {
    // Unlike the read, this refuses a null type without a message.
    if (type == nullptr) return DDS_RETCODE_BAD_PARAMETER;
    // Pass the same reader and the same pair of sequences the read filled, since the read tokens
    // in info_seq must name the lent array and this reader.
    return qolv::typed::returnLoan(accessOf(type), reader, static_cast<AnySeq *>(received_data), info_seq,
                                   "DDS_UserTypeDataReader_return_loan");
}

DDS_ReturnCode_t DDS_UserTypeDataReader_get_key_value(DDS_DataReader *reader, void *key_holder,
                                                      const DDS_InstanceHandle_t *handle) {
    return DDS_DataReader_get_key_value_untypedI(reader, key_holder, handle);
}

DDS_InstanceHandle_t DDS_UserTypeDataReader_lookup_instance(DDS_DataReader *reader, const void *key_holder) {
    return DDS_DataReader_lookup_instance_untypedI(reader, key_holder);
}

DDS_ReturnCode_t DDS_UserTypeDataReader_add_to_remote_writer_queue(DDS_DataReader *reader, int kind, const void *sample,
                                                                   const DDS_GUID_t *queue_writer_guid,
                                                                   const DDS_WriteParams_t *params) {
    // Here 1 is unregister and 2 is dispose, the reverse of DDS_UserTypeDataWriter_change, so the
    // codes must not be shared. sample is used by kind 0 only; an unknown kind is refused without
    // a message.
    switch (kind) {
        case 0:
            return DDS_DataReader_add_sample_to_remote_writer_queue_untypedI(reader, sample, queue_writer_guid, params);
        case 1: return DDS_DataReader_add_unregister_to_remote_writer_queue_untypedI(reader, queue_writer_guid, params);
        case 2: return DDS_DataReader_add_dispose_to_remote_writer_queue_untypedI(reader, queue_writer_guid, params);
        default: return DDS_RETCODE_BAD_PARAMETER;
    }
}

DDS_ReturnCode_t DDS_UserTypeDataWriter_change(DDS_DataWriter *writer, int op, const void *sample,
                                               const DDS_InstanceHandle_t *handle, const DDS_Time_t *timestamp,
                                               DDS_WriteParams_t *params) {
    // op is 0 for write, 1 for dispose and 2 for unregister. In each case params wins over
    // timestamp, and timestamp over the plain form. No remote participant or separate identity is
    // ever given.
    switch (op) {
        case 0:
            // handle and timestamp are not passed on in this form, so the caller has to put them
            // into params. The core may write the assigned identity back into params, which is why
            // it is not const.
            if (params != nullptr)
                return DDS_DataWriter_write_w_params_untyped_generalI(writer, nullptr, sample, params);
            if (timestamp != nullptr) {
                return DDS_DataWriter_write_w_timestamp_untyped_generalI(writer, nullptr, nullptr, sample, handle,
                                                                         timestamp);
            }
            return DDS_DataWriter_write_untyped_generalI(writer, nullptr, nullptr, sample, handle);
        // sample may be null for a dispose if the handle is valid.
        case 1:
            if (params != nullptr) {
                return DDS_DataWriter_dispose_w_params_untyped_generalI(writer, nullptr, sample, params);
            }
            if (timestamp != nullptr) {
                return DDS_DataWriter_dispose_w_timestamp_untyped_generalI(writer, nullptr, nullptr, sample, handle,
                                                                           timestamp);
            }
            return DDS_DataWriter_dispose_untyped_generalI(writer, nullptr, nullptr, sample, handle);
        // The unregister calls take no identity argument, so they have one null fewer than the
        // write and dispose calls above.
        case 2:
            if (params != nullptr) {
                return DDS_DataWriter_unregister_instance_w_params_untyped_generalI(writer, nullptr, sample, params);
            }
            if (timestamp != nullptr) {
                return DDS_DataWriter_unregister_instance_w_timestamp_untyped_generalI(writer, nullptr, sample, handle,
                                                                                       timestamp);
            }
            return DDS_DataWriter_unregister_instance_untyped_generalI(writer, nullptr, sample, handle);
        default: return DDS_RETCODE_BAD_PARAMETER;
    }
}

DDS_InstanceHandle_t DDS_UserTypeDataWriter_register_instance(DDS_DataWriter *writer, const void *sample,
                                                              const DDS_Time_t *timestamp, DDS_WriteParams_t *params) {
    DDS_InstanceHandle_t handle = DDS_HANDLE_NIL;
    if (params != nullptr) {
        // This form reports the new handle in params->handle and leaves the local one nil, so a
        // nil result does not mean failure here.
        DDS_DataWriter_register_instance_w_params_untypedI(&handle, writer, sample, params);
    } else if (timestamp != nullptr) {
        DDS_DataWriter_register_instance_w_timestamp_untypedI(&handle, writer, sample, timestamp);
    } else {
        DDS_DataWriter_register_instance_untypedI(&handle, writer, sample);
    }
    // In the plain and timestamp forms, nil means that the registration failed or that the type
    // has no key.
    return handle;
}

DDS_ReturnCode_t DDS_UserTypeDataWriter_get_key_value(DDS_DataWriter *writer, void *key_holder,
                                                      const DDS_InstanceHandle_t *handle) {
    return DDS_DataWriter_get_key_value_untypedI(writer, key_holder, handle);
}

DDS_InstanceHandle_t DDS_UserTypeDataWriter_lookup_instance(DDS_DataWriter *writer, const void *key_holder) {
    // The writer's lookup fills a handle through a pointer, whereas the reader's returns it by
    // value. The result is nil for an unknown instance.
    DDS_InstanceHandle_t handle = DDS_HANDLE_NIL;
    DDS_DataWriter_lookup_instance_untypedI(writer, &handle, key_holder);
    return handle;
}

DDS_ReturnCode_t DDS_UserTypeDataWriter_unsupported_loan(const char *operation) {
    return qolv::typed::unsupportedLoan("DDS_UserTypeDataWriter_unsupported_loan", operation, true);
}

}  // extern "C"
