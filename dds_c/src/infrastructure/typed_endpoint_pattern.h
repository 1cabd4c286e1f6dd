// The typed data readers and writers, written once.  Each operation of a
// typed reader or writer adapts its typed arguments and forwards to the
// untyped road (untyped_endpoint.h); what is added here: the type check of
// narrowing, the adaptation of a typed sequence to the untyped reads (and
// the choice between lending and keeping the copies), the loan bookkeeping
// of return_loan, sample creation and deletion through the type's plug-in
// support, and fixed answers for writer loans and data consistency.
//
// A type takes, in one source file of the library:
//
//   QOLV_TYPED_SEQUENCE_ACCESS(FooSeqAccess, FooSeq, Foo);
//   QOLV_TYPED_DATAREADER_DEFINE(FooDataReader, Foo, FooSeq, FooSeqAccess, FooTYPENAME);
//   QOLV_TYPED_DATAWRITER_DEFINE(FooDataWriter, Foo, FooPluginSupport, FooTYPENAME);
//
// (the reader and writer declared with DDS_DATAREADER_DECLARE(Foo) and
// DDS_DATAWRITER_DECLARE(Foo), dds_c/dds_c_typed_endpoint.h).  The plug-in
// support must have create_data_w_params and destroy_data_w_params, as
// every generated and built-in type has.
#ifndef DDS_C_INFRASTRUCTURE_TYPED_ENDPOINT_PATTERN_H
#define DDS_C_INFRASTRUCTURE_TYPED_ENDPOINT_PATTERN_H

#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_typed_endpoint.h"
#include "infrastructure/sequence_shape.h"
#include "infrastructure/untyped_endpoint.h"
#include "qolvcore/log.h"
#include "runtime/log_private.h"

namespace qolv::typed {

// What a reader uses of its data sequence, the element type erased to the
// sample's own (E: the record, or char * for strings).
template <class E, class Seq>
struct SequenceAccess {
    // The members are filled by position in QOLV_TYPED_SEQUENCE_ACCESS, so their order here is
    // part of the contract. Length and maximum have the same signature: swapping them would still
    // compile and would hand the untyped road the wrong numbers.
    DDS_Long (*length)(const Seq *);
    // The capacity of the sequence, passed to the untyped road beside the length. It is asked for
    // through this pointer just for sequences without the common layout; the others are read in
    // one go by shapeOf.
    DDS_Long (*maximum)(const Seq *);
    // Nonzero when the sequence owns its buffer, zero while it holds borrowed samples. A read
    // reports it to the untyped road, and returnLoan uses it to tell whether there is a loan to
    // give back.
    DDS_Boolean (*hasOwnership)(const Seq *);
    // The buffer in which elements lie side by side. It goes into the read request as the place
    // where the untyped road can put copies.
    E *(*contiguous)(const Seq *);
    // The array of sample pointers that a loan installed. returnLoan hands this array back to the
    // core, so it has to be read while the loan is still in place.
    E **(*discontiguous)(const Seq *);
    // Returns zero on failure. Used to empty the sequence when there is no data, and to publish
    // the number of copied samples when the in-place route is not available or refuses.
    DDS_Boolean (*setLength)(Seq *, DDS_Long);
    // Takes the pointer array, then the length, then the maximum. A read passes the sample count
    // for both, so a borrowed sequence has no spare room beyond the samples it was lent.
    DDS_Boolean (*loanDiscontiguous)(Seq *, E **, DDS_Long, DDS_Long);
    // Detaches the borrowed pointers from the sequence; zero means failure. It is called after the
    // core has taken the samples back. It is also the last member the access macro fills, which
    // leaves elementSize at its default of 0.
    DDS_Boolean (*unloan)(Seq *);
    // The size of one sample when it is not sizeof(E) (a type known only
    // at run time).
    DDS_Long elementSize = 0;
};

// How a reader differs from the common behaviour (the string reader's
// hand-written variant).
struct ReaderVariant {
    // On no data the sequence's length is set to 0 and DDS_RETCODE_NO_DATA
    // returned whether or not that succeeded.
    bool noDataIgnoresLength;
    // read_next_sample receives a buffer that the sample (a pointer to it)
    // points at; a null buffer is a copy failure.
    bool sampleIsBuffer;
};
// With both flags off, a sequence that cannot be emptied on no data turns the answer into
// DDS_RETCODE_ERROR, and read_next_sample passes the caller's sample pointer on as it is.
inline constexpr ReaderVariant kRecordReader{false, false};
// Turns both flags on. With no data the caller gets DDS_RETCODE_NO_DATA even if the length could
// not be set to 0, and read_next_sample passes the address of a local pointer to the caller's
// characters.
inline constexpr ReaderVariant kStringReader{true, true};

// What a read selects: every instance, one instance or the instance after
// a handle, by the masks or by a read condition.  The read makes it into
// the untyped road's request, which it fills once, in place.
struct ReadSelection {
    // One of the PRES_READ_SCOPE values the reader macro passes: ALL, INSTANCE or NEXT_INSTANCE.
    // It decides how handle is to be understood, so the two must be chosen together.
    int32_t scope;
    // True removes the samples from the reader, as a DDS take does; false leaves them there to be
    // read again.
    bool take;
    // Says which half of the selection counts: the condition when true, the three state masks when
    // false. The unused half is still set, to zero or null, so that no member is left undefined.
    bool byCondition;
    // Borrowed from the caller, not copied, so it must stay valid for the length of the read. It
    // is null for the ALL scope, names the wanted instance for INSTANCE, and the instance before
    // the wanted one for NEXT_INSTANCE.
    const DDS_InstanceHandle_t *handle;
    // The three masks are meaningful together and are all 0 in a selection made by byCondition.
    // That 0 is a filler, not a request for samples in no state, which is why byCondition has to
    // travel with them.
    DDS_SampleStateMask sampleStates;
    DDS_ViewStateMask viewStates;
    DDS_InstanceStateMask instanceStates;
    // Borrowed from the caller, and null in a selection made by byMasks. No check is made here for
    // a null condition when byCondition is true; the pointer goes on to the untyped road as given.
    DDS_ReadCondition *condition;
};

// Builds the selection for the read forms that take state masks. The result is a temporary in the
// macro's call, and it lives until readOrTake has returned, so nothing has to be stored or freed.
inline ReadSelection byMasks(int32_t scope, const DDS_InstanceHandle_t *handle, DDS_SampleStateMask sampleStates,
                             DDS_ViewStateMask viewStates, DDS_InstanceStateMask instanceStates, DDS_Boolean take) {
    // Comparing with DDS_BOOLEAN_FALSE makes any nonzero take value true, so a caller passing 2
    // gets the same take as one passing 1. The initializers go by position and must follow the
    // member order of ReadSelection.
    return ReadSelection{scope,  take != DDS_BOOLEAN_FALSE, false, handle, sampleStates, viewStates, instanceStates,
                         nullptr};
}

// The counterpart of byMasks for the w_condition forms. The scope and handle are still needed,
// because a condition can be combined with one instance or with the instance after a handle.
inline ReadSelection byCondition(int32_t scope, const DDS_InstanceHandle_t *handle, DDS_ReadCondition *condition,
                                 DDS_Boolean take) {
    // The three zeros fill the mask members, which the true before them marks as unused.
    return ReadSelection{scope, take != DDS_BOOLEAN_FALSE, true, handle, 0, 0, 0, condition};
}

// Checks that an untyped endpoint carries the expected type before a caller casts it to a typed
// one. T is DDS_DataReader or DDS_DataWriter, taken from the first argument, and the comparison
// function has to match it. The pointer comes back unchanged: no object is made and ownership does
// not move. Each of the two failures logs its own text and gives null, so callers must test the
// result before using it.
template <class T>
T *narrow(T *endpoint, DDS_Boolean (*compare)(T *, const char *), const char *typeName, const char *nullText,
          const char *wrongText, const char *method) {
    // Tested first so that the comparison function never receives a null endpoint. The cast of the
    // null result in the generated narrow functions stays null.
    if (endpoint == nullptr) {
        DDSLog_exception(DDS_SUBMODULE_MASK_TYPED_DATA, method, DDS_LOG_BAD_PARAMETER_s, nullText);
        return nullptr;
    }
    // The comparison is by type name and gives zero on a mismatch. Without this step the typed
    // functions would treat the samples of one type as those of another.
    if (!compare(endpoint, typeName)) {
        DDSLog_exception(DDS_SUBMODULE_MASK_TYPED_DATA, method, DDS_LOG_BAD_PARAMETER_s, wrongText);
        return nullptr;
    }
    // The typed and untyped endpoints are the same object seen through two pointer types, so
    // handing back the same address is all that narrowing needs.
    return endpoint;
}

// One read or take: adapts the data sequence into the request, runs the
// untyped road, and then lends the core's samples to the sequence or keeps
// the copies the untyped road made in its buffer.  Made inside each typed
// read, whose selection then goes straight into the request.
template <class E, class Seq>
[[gnu::always_inline]] inline DDS_ReturnCode_t readOrTake(const SequenceAccess<E, Seq> &seq,
                                                          const ReaderVariant &variant, DDS_DataReader *reader,
                                                          Seq *received, DDS_SampleInfoSeq *infoSeq,
                                                          DDS_Long maxSamples, const char *method,
                                                          const ReadSelection &selection) {
    // Has to come before the request is filled, since both ways of reading the sequence's shape
    // dereference it. The reader and infoSeq are not tested here; they go to the untyped road as
    // they were given.
    if (received == nullptr) {
        DDSLog_exception(DDS_SUBMODULE_MASK_TYPED_DATA, method, DDS_LOG_BAD_PARAMETER_s, "received_data");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The untyped road reports through this flag whether it lent samples or copied them. It starts
    // as true, so the copy branch below is taken only when the road has cleared it.
    DDS_Boolean isLoan = DDS_BOOLEAN_TRUE;
    // Receives the array of pointers to the samples when they are lent. The array belongs to the
    // core until the loan is returned, and nothing here frees it.
    void **samples = nullptr;
    // The number of samples the road delivered, lent or copied. It stays 0 unless the road writes
    // it.
    DDS_Long count = 0;
    // Every member the road reads is written here, once.
    DDS_ReadRequestI request;
    // The three result members point at locals of this function, so the request is valid just for
    // the duration of this one call and must not be kept anywhere.
    request.isLoan = &isLoan;
    request.receivedData = &samples;
    request.dataCount = &count;
    // Passed through without being adapted, because sample infos have the same sequence type for
    // every reader. Filling or lending it is up to the untyped road, while the data sequence is
    // finished further down in this function.
    request.infoSeq = infoSeq;
    // Decided at compile time for each sequence type. The branch not chosen is not instantiated,
    // so a sequence without the common layout does not have to work with shapeOf. Both branches
    // must set the same four members; one left out would reach the road with an undefined value.
    if constexpr (::qolv::seq::HasCommonLayout<Seq>::value) {
        // Reads length, maximum, ownership and buffer together, in place of four calls through the
        // function pointers of the access table.
        const auto shape = ::qolv::seq::shapeOf(received);
        request.dataLength = shape.length;
        request.dataMaximum = shape.maximum;
        request.dataOwns = shape.owned;
        // The address where copies would go. The road gets it together with the maximum and the
        // element size, which between them describe the room the caller has offered.
        request.buffer = shape.contiguous;
    } else {
        // The general route: each property is asked for through the access table, which works for
        // any sequence type that has the usual functions.
        request.dataLength = seq.length(received);
        request.dataMaximum = seq.maximum(received);
        request.dataOwns = seq.hasOwnership(received);
        // Must be the side-by-side buffer, not the pointer array: the road steps through it by
        // dataSize when it places copies.
        request.buffer = seq.contiguous(received);
    }
    // A nonzero elementSize wins over the compiled size. For a record of 24 bytes with elementSize
    // 0 the road is told 24; if the access table says 40, it is told 40. For strings E is a char
    // pointer, so the size is that of the pointer and not of the text.
    request.dataSize = seq.elementSize != 0 ? seq.elementSize : static_cast<DDS_Long>(sizeof(E));
    // Not checked or clipped here, so the meaning of special values and the check against the
    // sequence's maximum are left to the untyped road.
    request.maxSamples = maxSamples;
    // Tells the road whether to look at condition or at the masks. Both are copied below in either
    // case, since the request has no initial values of its own to fall back on.
    request.byCondition = selection.byCondition;
    request.sampleStates = selection.sampleStates;
    request.viewStates = selection.viewStates;
    request.instanceStates = selection.instanceStates;
    // Copied as a pointer, so the caller's handle itself is what the road sees. It is null when
    // the scope covers all instances.
    request.handle = selection.handle;
    request.condition = selection.condition;
    // The core part of the request holds take as a number, so the bool is turned into exactly 1 or
    // 0.
    request.core.take = selection.take ? 1 : 0;
    // Written last of the inputs; from here the request is complete and can be handed over. A
    // member added to the request type that the road reads needs its own line in this block.
    request.core.scope = selection.scope;
    // The one call that does the reading. Afterwards isLoan, samples and count hold its answer,
    // and the rest of the function brings the caller's sequence into line with it.
    const DDS_ReturnCode_t rc = DDS_DataReader_read_or_take_requestI(reader, &request);
    // Handled before the general failure test because no data is an ordinary outcome that still
    // changes the sequence: a caller who loops over its length must not find the samples of an
    // earlier read.
    if (rc == DDS_RETCODE_NO_DATA) {
        // Goes through the access table even for sequences with the common layout. The result is
        // kept because the two reader variants judge a failure differently.
        const bool cleared = seq.setLength(received, 0) != 0;
        // The condition groups as (cleared or noDataIgnoresLength), and then picks the code. If
        // the length could not be set to 0, a record reader answers DDS_RETCODE_ERROR, while the
        // string reader still answers DDS_RETCODE_NO_DATA. If it was set, both answer
        // DDS_RETCODE_NO_DATA.
        return cleared || variant.noDataIgnoresLength ? DDS_RETCODE_NO_DATA : DDS_RETCODE_ERROR;
    }
    // Other codes are passed on as they are. On this path the function neither sets the sequence's
    // length nor lends it anything, so there is no loan for the caller to return.
    if (rc != DDS_RETCODE_OK) {
        return rc;
    }
    // Separates the two ways the samples can arrive. Lent samples still lie in the core and the
    // sequence must point at them; copied ones are already in the sequence's buffer and just need
    // to be counted.
    if (isLoan) {
        // Installs the core's pointer array without copying any sample. With 3 samples the
        // sequence gets length 3 and maximum 3. The caller then has to call return_loan, which
        // finds the same array again through the discontiguous accessor.
        if (!seq.loanDiscontiguous(received, reinterpret_cast<E **>(samples), count, count)) {
            // Nothing may stay on loan in the core.
            DDS_DataReader_return_loan_untypedI(reader, samples, infoSeq);
            // Reported whatever the result of returning the loan was, because the caller's
            // sequence did not get the samples and must not be used as if it had.
            return DDS_RETCODE_ERROR;
        }
        // The samples stay on loan from here on; the sequence no longer owns its content until
        // returnLoan has run.
        return DDS_RETCODE_OK;
    }
    // The copies are in place at this point, so setting the length is the whole job. If 2 samples
    // were copied into a buffer with room for 5, the length becomes 2 and the maximum stays 5.
    if constexpr (::qolv::seq::HasCommonLayout<Seq>::value) {
        // A failure here is not final: control falls through to the sequence's own set_length,
        // which has the last word. Returning an error at once would skip that second attempt.
        if (::qolv::seq::setLengthInPlace(received, count)) return DDS_RETCODE_OK;
    }
    // The only route for sequences without the common layout, and the second attempt for the rest.
    // If it fails the read as a whole fails, since the length would not tell how many samples are
    // valid.
    return seq.setLength(received, count) ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

// Undoes the lending done by readOrTake, for the generated return_loan functions. The order is
// fixed: find out whether anything is on loan, give the pointer array back to the core, then
// detach it from the sequence. Unloaning first would lose the array that the core has to be given.
template <class E, class Seq>
DDS_ReturnCode_t returnLoan(const SequenceAccess<E, Seq> &seq, DDS_DataReader *reader, Seq *received,
                            DDS_SampleInfoSeq *infoSeq, const char *method) {
    // Needed before the ownership test, which already reads the sequence. A null infoSeq is not
    // refused here; it goes on to the untyped call.
    if (received == nullptr) {
        DDSLog_exception(DDS_SUBMODULE_MASK_TYPED_DATA, method, DDS_LOG_BAD_PARAMETER_s, "received_data");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // All three conditions must hold for the shortcut. Two sequences that own their buffers, for
    // example after a read that made copies, give DDS_RETCODE_OK without a call to the core, so
    // calling return_loan after every read does no harm. If either one is borrowed, or infoSeq is
    // null, the core is asked. The null test has to stand before the ownership call on infoSeq.
    if (seq.hasOwnership(received) && infoSeq != nullptr && DDS_SampleInfoSeq_has_ownership(infoSeq)) {
        return DDS_RETCODE_OK;  // nothing on loan
    }
    // The array is looked up at this moment, while the loan is still installed in the sequence.
    // The info sequence goes along with it, so that data and infos are returned in one step.
    const DDS_ReturnCode_t rc =
        DDS_DataReader_return_loan_untypedI(reader, reinterpret_cast<void **>(seq.discontiguous(received)), infoSeq);
    // The data sequence is left as it was, still pointing at the samples, because the core has not
    // confirmed that it took them back. Unloaning here would drop the last reference the caller
    // has to them.
    if (rc != DDS_RETCODE_OK) {
        return rc;
    }
    // The core has its samples back by now, so the sequence must stop pointing at them. A failure
    // is logged as well as returned, because the loan itself has already ended and the code alone
    // would not show which half went wrong.
    if (!seq.unloan(received)) {
        DDSLog_exception(DDS_SUBMODULE_MASK_TYPED_DATA, method, ZUV_LOG_ANY_FAILURE_s, "unloan sequence");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Gives the fixed answer of writers whose type cannot lend samples. The result is
// DDS_RETCODE_UNSUPPORTED in every case, and neither the writer nor the sample is looked at, so
// the generated functions leave those parameters unnamed.
inline DDS_ReturnCode_t unsupportedLoan(const char *method, const char *text, bool logged) {
    // The flag affects logging alone, never the return code. Both get_loan and discard_loan of a
    // record writer pass true.
    if (logged) {
        DDSLog_exception(DDS_SUBMODULE_MASK_TYPED_DATA, method, ZUV_LOG_ANY_s, text);
    }
    // Distinct from DDS_RETCODE_ERROR, so a caller can tell an operation this writer does not have
    // from one that was tried and failed.
    return DDS_RETCODE_UNSUPPORTED;
}

// Wraps the nil handle constant in a function, so it can be used as an expression where a value is
// needed.
inline DDS_InstanceHandle_t nilHandle() { return DDS_HANDLE_NIL; }

}  // namespace qolv::typed

// ---- Sequence access ---------------------------------------------------------------

#define QOLV_TYPED_SEQUENCE_ACCESS(NAME, SEQ, E)                                                      \
    static constexpr ::qolv::typed::SequenceAccess<E, SEQ> NAME {                                     \
        SEQ##_get_length, SEQ##_get_maximum, SEQ##_has_ownership, SEQ##_get_contiguous_bufferI,       \
            SEQ##_get_discontiguous_bufferI, SEQ##_set_length, SEQ##_loan_discontiguous, SEQ##_unloan \
    }

// ---- Reader ----------------------------------------------------------------------------
// TReader over samples E held in SEQ (ACCESS from QOLV_TYPED_SEQUENCE_ACCESS),
// T the sample argument type of read_next_sample and the key operations
// (E itself, or char for strings), VARIANT a qolv::typed::ReaderVariant.

// One read or take of TReader: the selection SELECTION (a request from
// qolv::typed::byMasks or byCondition) over the caller's sequences.
#define QOLV_TYPED_READ(TReader, ACCESS, VARIANT, NAME, SELECTION)                                                \
    ::qolv::typed::readOrTake(ACCESS, VARIANT, reinterpret_cast<DDS_DataReader *>(self), received_data, info_seq, \
                              max_samples, #TReader NAME, SELECTION)

#define QOLV_TYPED_DATAREADER_DEFINE_BASE(TReader, T, E, SEQ, ACCESS, TYPENAME, VARIANT)                              \
    extern "C" {                                                                                                      \
    TReader *TReader##_narrow(DDS_DataReader *reader) {                                                               \
        return reinterpret_cast<TReader *>(::qolv::typed::narrow(                                                     \
            reader, DDS_DataReader_compare_typeI, TYPENAME, "null reader", "wrong type reader", #TReader "_narrow")); \
    }                                                                                                                 \
    DDS_DataReader *TReader##_as_datareader(TReader *reader) { return reinterpret_cast<DDS_DataReader *>(reader); }   \
    DDS_ReturnCode_t TReader##_read_or_takeI(TReader *self, SEQ *received_data, DDS_SampleInfoSeq *info_seq,          \
                                             DDS_Long max_samples, DDS_SampleStateMask sample_states,                 \
                                             DDS_ViewStateMask view_states, DDS_InstanceStateMask instance_states,    \
                                             DDS_Boolean take) {                                                      \
        return QOLV_TYPED_READ(                                                                                       \
            TReader, ACCESS, VARIANT, "_read_or_takeI",                                                               \
            ::qolv::typed::byMasks(PRES_READ_SCOPE_ALL, nullptr, sample_states, view_states, instance_states, take)); \
    }                                                                                                                 \
    DDS_ReturnCode_t TReader##_read_or_take_w_conditionI(TReader *self, SEQ *received_data,                           \
                                                         DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,           \
                                                         DDS_ReadCondition *condition, DDS_Boolean take) {            \
        return QOLV_TYPED_READ(TReader, ACCESS, VARIANT, "_read_or_take_w_conditionI",                                \
                               ::qolv::typed::byCondition(PRES_READ_SCOPE_ALL, nullptr, condition, take));            \
    }                                                                                                                 \
    DDS_ReturnCode_t TReader##_read_or_take_instanceI(TReader *self, SEQ *received_data, DDS_SampleInfoSeq *info_seq, \
                                                      DDS_Long max_samples, const DDS_InstanceHandle_t *a_handle,     \
                                                      DDS_SampleStateMask sample_states,                              \
                                                      DDS_ViewStateMask view_states,                                  \
                                                      DDS_InstanceStateMask instance_states, DDS_Boolean take) {      \
        return QOLV_TYPED_READ(TReader, ACCESS, VARIANT, "_read_or_take_instanceI",                                   \
                               ::qolv::typed::byMasks(PRES_READ_SCOPE_INSTANCE, a_handle, sample_states, view_states, \
                                                      instance_states, take));                                        \
    }                                                                                                                 \
    DDS_ReturnCode_t TReader##_read_or_take_instance_w_conditionI(TReader *self, SEQ *received_data,                  \
                                                                  DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,  \
                                                                  const DDS_InstanceHandle_t *a_handle,               \
                                                                  DDS_ReadCondition *condition, DDS_Boolean take) {   \
        return QOLV_TYPED_READ(TReader, ACCESS, VARIANT, "_read_or_take_instance_w_conditionI",                       \
                               ::qolv::typed::byCondition(PRES_READ_SCOPE_INSTANCE, a_handle, condition, take));      \
    }                                                                                                                 \
    DDS_ReturnCode_t TReader##_read_or_take_next_instanceI(TReader *self, SEQ *received_data,                         \
                                                           DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,         \
                                                           const DDS_InstanceHandle_t *previous_handle,               \
                                                           DDS_SampleStateMask sample_states,                         \
                                                           DDS_ViewStateMask view_states,                             \
                                                           DDS_InstanceStateMask instance_states, DDS_Boolean take) { \
        return QOLV_TYPED_READ(TReader, ACCESS, VARIANT, "_read_or_take_next_instanceI",                              \
                               ::qolv::typed::byMasks(PRES_READ_SCOPE_NEXT_INSTANCE, previous_handle, sample_states,  \
                                                      view_states, instance_states, take));                           \
    }                                                                                                                 \
    DDS_ReturnCode_t TReader##_read_or_take_next_instance_w_conditionI(                                               \
        TReader *self, SEQ *received_data, DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,                         \
        const DDS_InstanceHandle_t *previous_handle, DDS_ReadCondition *condition, DDS_Boolean take) {                \
        return QOLV_TYPED_READ(                                                                                       \
            TReader, ACCESS, VARIANT, "_read_or_take_next_instance_w_conditionI",                                     \
            ::qolv::typed::byCondition(PRES_READ_SCOPE_NEXT_INSTANCE, previous_handle, condition, take));             \
    }                                                                                                                 \
    DDS_ReturnCode_t TReader##_read(TReader *self, SEQ *received_data, DDS_SampleInfoSeq *info_seq,                   \
                                    DDS_Long max_samples, DDS_SampleStateMask sample_states,                          \
                                    DDS_ViewStateMask view_states, DDS_InstanceStateMask instance_states) {           \
        return QOLV_TYPED_READ(TReader, ACCESS, VARIANT, "_read_or_takeI",                                            \
                               ::qolv::typed::byMasks(PRES_READ_SCOPE_ALL, nullptr, sample_states, view_states,       \
                                                      instance_states, DDS_BOOLEAN_FALSE));                           \
    }                                                                                                                 \
    DDS_ReturnCode_t TReader##_take(TReader *self, SEQ *received_data, DDS_SampleInfoSeq *info_seq,                   \
                                    DDS_Long max_samples, DDS_SampleStateMask sample_states,                          \
                                    DDS_ViewStateMask view_states, DDS_InstanceStateMask instance_states) {           \
        return QOLV_TYPED_READ(TReader, ACCESS, VARIANT, "_read_or_takeI",                                            \
                               ::qolv::typed::byMasks(PRES_READ_SCOPE_ALL, nullptr, sample_states, view_states,       \
                                                      instance_states, DDS_BOOLEAN_TRUE));                            \
    }                                                                                                                 \
    DDS_ReturnCode_t TReader##_read_w_condition(TReader *self, SEQ *received_data, DDS_SampleInfoSeq *info_seq,       \
                                                DDS_Long max_samples, DDS_ReadCondition *condition) {                 \
        return TReader##_read_or_take_w_conditionI(self, received_data, info_seq, max_samples, condition,             \
                                                   DDS_BOOLEAN_FALSE);                                                \
    }                                                                                                                 \
    DDS_ReturnCode_t TReader##_take_w_condition(TReader *self, SEQ *received_data, DDS_SampleInfoSeq *info_seq,       \
                                                DDS_Long max_samples, DDS_ReadCondition *condition) {                 \
        return TReader##_read_or_take_w_conditionI(self, received_data, info_seq, max_samples, condition,             \
                                                   DDS_BOOLEAN_TRUE);                                                 \
    }                                                                                                                 \
    DDS_ReturnCode_t TReader##_read_instance(TReader *self, SEQ *received_data, DDS_SampleInfoSeq *info_seq,          \
                                             DDS_Long max_samples, const DDS_InstanceHandle_t *a_handle,              \
                                             DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states,        \
                                             DDS_InstanceStateMask instance_states) {                                 \
        return TReader##_read_or_take_instanceI(self, received_data, info_seq, max_samples, a_handle, sample_states,  \
                                                view_states, instance_states, DDS_BOOLEAN_FALSE);                     \
    }                                                                                                                 \
    DDS_ReturnCode_t TReader##_take_instance(TReader *self, SEQ *received_data, DDS_SampleInfoSeq *info_seq,          \
                                             DDS_Long max_samples, const DDS_InstanceHandle_t *a_handle,              \
                                             DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states,        \
                                             DDS_InstanceStateMask instance_states) {                                 \
        return TReader##_read_or_take_instanceI(self, received_data, info_seq, max_samples, a_handle, sample_states,  \
                                                view_states, instance_states, DDS_BOOLEAN_TRUE);                      \
    }                                                                                                                 \
    DDS_ReturnCode_t TReader##_read_instance_w_condition(TReader *self, SEQ *received_data,                           \
                                                         DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,           \
                                                         const DDS_InstanceHandle_t *a_handle,                        \
                                                         DDS_ReadCondition *condition) {                              \
        return TReader##_read_or_take_instance_w_conditionI(self, received_data, info_seq, max_samples, a_handle,     \
                                                            condition, DDS_BOOLEAN_FALSE);                            \
    }                                                                                                                 \
    DDS_ReturnCode_t TReader##_take_instance_w_condition(TReader *self, SEQ *received_data,                           \
                                                         DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,           \
                                                         const DDS_InstanceHandle_t *a_handle,                        \
                                                         DDS_ReadCondition *condition) {                              \
        return TReader##_read_or_take_instance_w_conditionI(self, received_data, info_seq, max_samples, a_handle,     \
                                                            condition, DDS_BOOLEAN_TRUE);                             \
    }                                                                                                                 \
    DDS_ReturnCode_t TReader##_read_next_instance(TReader *self, SEQ *received_data, DDS_SampleInfoSeq *info_seq,     \
                                                  DDS_Long max_samples, const DDS_InstanceHandle_t *previous_handle,  \
                                                  DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states,   \
                                                  DDS_InstanceStateMask instance_states) {                            \
        return TReader##_read_or_take_next_instanceI(self, received_data, info_seq, max_samples, previous_handle,     \
                                                     sample_states, view_states, instance_states, DDS_BOOLEAN_FALSE); \
    }                                                                                                                 \
    DDS_ReturnCode_t TReader##_take_next_instance(TReader *self, SEQ *received_data, DDS_SampleInfoSeq *info_seq,     \
                                                  DDS_Long max_samples, const DDS_InstanceHandle_t *previous_handle,  \
                                                  DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states,   \
                                                  DDS_InstanceStateMask instance_states) {                            \
        return TReader##_read_or_take_next_instanceI(self, received_data, info_seq, max_samples, previous_handle,     \
                                                     sample_states, view_states, instance_states, DDS_BOOLEAN_TRUE);  \
    }                                                                                                                 \
    DDS_ReturnCode_t TReader##_read_next_instance_w_condition(TReader *self, SEQ *received_data,                      \
                                                              DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,      \
                                                              const DDS_InstanceHandle_t *previous_handle,            \
                                                              DDS_ReadCondition *condition) {                         \
        return TReader##_read_or_take_next_instance_w_conditionI(self, received_data, info_seq, max_samples,          \
                                                                 previous_handle, condition, DDS_BOOLEAN_FALSE);      \
    }                                                                                                                 \
    DDS_ReturnCode_t TReader##_take_next_instance_w_condition(TReader *self, SEQ *received_data,                      \
                                                              DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,      \
                                                              const DDS_InstanceHandle_t *previous_handle,            \
                                                              DDS_ReadCondition *condition) {                         \
        return TReader##_read_or_take_next_instance_w_conditionI(self, received_data, info_seq, max_samples,          \
                                                                 previous_handle, condition, DDS_BOOLEAN_TRUE);       \
    }                                                                                                                 \
    static DDS_ReturnCode_t TReader##_read_or_take_next_sampleI(TReader *self, T *received_data,                      \
                                                                DDS_SampleInfo *sample_info, DDS_Boolean take) {      \
        if ((VARIANT).sampleIsBuffer && received_data == nullptr) {                                                   \
            DDSLog_exception(DDS_SUBMODULE_MASK_TYPED_DATA,                                                           \
                             take ? #TReader "_take_next_sample" : #TReader "_read_next_sample",                      \
                             DDS_LOG_COPY_FAILURE_s, "sample");                                                       \
            return DDS_RETCODE_ERROR;                                                                                 \
        }                                                                                                             \
        /* A buffer sample is handed over as the address of a pointer to it. */                                       \
        T *buffer = received_data;                                                                                    \
        void *sample = (VARIANT).sampleIsBuffer ? static_cast<void *>(&buffer) : static_cast<void *>(buffer);         \
        return DDS_DataReader_read_or_take_next_sample_untypedI(reinterpret_cast<DDS_DataReader *>(self), sample,     \
                                                                sample_info, take);                                   \
    }                                                                                                                 \
    DDS_ReturnCode_t TReader##_read_next_sample(TReader *self, T *received_data, DDS_SampleInfo *sample_info) {       \
        return TReader##_read_or_take_next_sampleI(self, received_data, sample_info, DDS_BOOLEAN_FALSE);              \
    }                                                                                                                 \
    DDS_ReturnCode_t TReader##_take_next_sample(TReader *self, T *received_data, DDS_SampleInfo *sample_info) {       \
        return TReader##_read_or_take_next_sampleI(self, received_data, sample_info, DDS_BOOLEAN_TRUE);               \
    }                                                                                                                 \
    DDS_ReturnCode_t TReader##_return_loan(TReader *self, SEQ *received_data, DDS_SampleInfoSeq *info_seq) {          \
        return ::qolv::typed::returnLoan(ACCESS, reinterpret_cast<DDS_DataReader *>(self), received_data, info_seq,   \
                                         #TReader "_return_loan");                                                    \
    }                                                                                                                 \
    DDS_ReturnCode_t TReader##_get_key_value(TReader *self, T *key_holder, const DDS_InstanceHandle_t *handle) {      \
        return DDS_DataReader_get_key_value_untypedI(reinterpret_cast<DDS_DataReader *>(self), key_holder, handle);   \
    }                                                                                                                 \
    DDS_InstanceHandle_t TReader##_lookup_instance(TReader *self, const T *key_holder) {                              \
        return DDS_DataReader_lookup_instance_untypedI(reinterpret_cast<DDS_DataReader *>(self), key_holder);         \
    }                                                                                                                 \
    }

// Uses T both as sample argument and as sequence element, which suits records but not strings,
// where the two differ. On top of the common reader it adds the forwarders to a remote writer's
// queue; the unregister and dispose ones carry no sample, just the writer's GUID and the write
// parameters. The consistency query ignores reader, sample and info: it stores DDS_BOOLEAN_TRUE if
// given a place for it and returns DDS_RETCODE_OK, with a null result pointer too. The block opens
// its own extern "C", since the base macro has closed the first.
#define QOLV_TYPED_DATAREADER_DEFINE(TReader, T, SEQ, ACCESS, TYPENAME)                                                \
    QOLV_TYPED_DATAREADER_DEFINE_BASE(TReader, T, T, SEQ, ACCESS, TYPENAME, ::qolv::typed::kRecordReader)              \
    extern "C" {                                                                                                       \
    DDS_ReturnCode_t TReader##_add_sample_to_remote_writer_queue(TReader *self, const T *sample,                       \
                                                                 const DDS_GUID_t *queue_writer_guid,                  \
                                                                 const DDS_WriteParams_t *params) {                    \
        return DDS_DataReader_add_sample_to_remote_writer_queue_untypedI(reinterpret_cast<DDS_DataReader *>(self),     \
                                                                         sample, queue_writer_guid, params);           \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_add_unregister_to_remote_writer_queue(TReader *self,                                    \
                                                                     const DDS_GUID_t *queue_writer_guid,              \
                                                                     const DDS_WriteParams_t *params) {                \
        return DDS_DataReader_add_unregister_to_remote_writer_queue_untypedI(reinterpret_cast<DDS_DataReader *>(self), \
                                                                             queue_writer_guid, params);               \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_add_dispose_to_remote_writer_queue(TReader *self, const DDS_GUID_t *queue_writer_guid,  \
                                                                  const DDS_WriteParams_t *params) {                   \
        return DDS_DataReader_add_dispose_to_remote_writer_queue_untypedI(reinterpret_cast<DDS_DataReader *>(self),    \
                                                                          queue_writer_guid, params);                  \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_is_data_consistent(TReader *, DDS_Boolean *is_data_consistent, const T *,               \
                                                  const DDS_SampleInfo *) {                                            \
        if (is_data_consistent != nullptr) *is_data_consistent = DDS_BOOLEAN_TRUE;                                     \
        return DDS_RETCODE_OK;                                                                                         \
    }                                                                                                                  \
    }

// ---- Writer ------------------------------------------------------------------------------
// The write, dispose, register and unregister forms and the key
// operations of TWriter; SAMPLE(x) turns the typed argument x into the
// untyped sample (x itself, or the address of a local pointer for
// strings, declared by LOCAL(x)).

#define QOLV_TYPED_AS_RECORD(x) (x)
// Expands to nothing, so the LOCAL line of each writer function shrinks to a lone semicolon. A
// record is already passed by address and needs no helper variable.
#define QOLV_TYPED_NO_LOCAL(x)
// Declares a pointer named after the argument: for instance_data it is instance_data_pointer. The
// semicolon is supplied where the macro is used. The variable must be declared in the function's
// own scope, ahead of the call, because the untyped road reads the string through its address
// while the call runs.
#define QOLV_TYPED_STRING_LOCAL(x) const char *x##_pointer = (x)
// Refers to the variable made by QOLV_TYPED_STRING_LOCAL, so the two must be used as a pair with
// the same argument. The extra level of address matches the string reader's view, in which a
// sample is a char pointer and not the characters themselves.
#define QOLV_TYPED_AS_STRING(x)    (&x##_pointer)

// Contains the return itself, so it has to be the last statement of a function, and it expects
// that function to have a parameter named self. At least one further argument is needed after the
// writer; here that is the key holder and then the handle.
#define QOLV_TYPED_WRITER_CALL(FN, ...) return FN(reinterpret_cast<DDS_DataWriter *>(self), __VA_ARGS__)

// A write, dispose or unregister of a typed writer goes straight to the
// untyped road's request.
#define QOLV_TYPED_CHANGE(KIND, FORM, DATA, HANDLE, TIMESTAMP, PARAMS) \
    DDS_WriteRequestI request;                                         \
    request.form = DDS_WriteFormI::FORM;                               \
    request.core.kind = (KIND);                                        \
    request.core.data = (DATA);                                        \
    request.handle = (HANDLE);                                         \
    request.timestamp = (TIMESTAMP);                                   \
    request.params = (PARAMS);                                         \
    return DDS_DataWriter_write_requestI(reinterpret_cast<DDS_DataWriter *>(self), &request)

// LOCAL must come before SAMPLE in each function, as SAMPLE may name the variable LOCAL declares.
// Data, dispose and unregister changes share one request: the plain form passes the handle, the
// timestamp form the handle and time, and the params form just params, with handle and timestamp
// null. FooDataWriter_dispose_w_timestamp thus sends the DISPOSE kind in form kTimestamp.
// Registering and lookup start from DDS_HANDLE_NIL and return the handle, not the code, so nil is
// what a caller sees if none was filled in. The casts in get_key_value strip the const that the
// string form of SAMPLE adds.
#define QOLV_TYPED_DATAWRITER_DEFINE_ROAD(TWriter, T, LOCAL, SAMPLE, TYPENAME)                                         \
    extern "C" {                                                                                                       \
    TWriter *TWriter##_narrow(DDS_DataWriter *writer) {                                                                \
        return reinterpret_cast<TWriter *>(::qolv::typed::narrow(                                                      \
            writer, DDS_DataWriter_compare_typeI, TYPENAME, "null writer", "wrong type writer", #TWriter "_narrow"));  \
    }                                                                                                                  \
    DDS_DataWriter *TWriter##_as_datawriter(TWriter *writer) { return reinterpret_cast<DDS_DataWriter *>(writer); }    \
    DDS_InstanceHandle_t TWriter##_register_instance(TWriter *self, const T *instance_data) {                          \
        DDS_InstanceHandle_t handle = DDS_HANDLE_NIL;                                                                  \
        LOCAL(instance_data);                                                                                          \
        DDS_DataWriter_register_instance_untypedI(&handle, reinterpret_cast<DDS_DataWriter *>(self),                   \
                                                  SAMPLE(instance_data));                                              \
        return handle;                                                                                                 \
    }                                                                                                                  \
    DDS_InstanceHandle_t TWriter##_register_instance_w_timestamp(TWriter *self, const T *instance_data,                \
                                                                 const DDS_Time_t *source_timestamp) {                 \
        DDS_InstanceHandle_t handle = DDS_HANDLE_NIL;                                                                  \
        LOCAL(instance_data);                                                                                          \
        DDS_DataWriter_register_instance_w_timestamp_untypedI(&handle, reinterpret_cast<DDS_DataWriter *>(self),       \
                                                              SAMPLE(instance_data), source_timestamp);                \
        return handle;                                                                                                 \
    }                                                                                                                  \
    DDS_InstanceHandle_t TWriter##_register_instance_w_params(TWriter *self, const T *instance_data,                   \
                                                              DDS_WriteParams_t *params) {                             \
        DDS_InstanceHandle_t handle = DDS_HANDLE_NIL;                                                                  \
        LOCAL(instance_data);                                                                                          \
        DDS_DataWriter_register_instance_w_params_untypedI(&handle, reinterpret_cast<DDS_DataWriter *>(self),          \
                                                           SAMPLE(instance_data), params);                             \
        return handle;                                                                                                 \
    }                                                                                                                  \
    DDS_ReturnCode_t TWriter##_unregister_instance(TWriter *self, const T *instance_data,                              \
                                                   const DDS_InstanceHandle_t *handle) {                               \
        LOCAL(instance_data);                                                                                          \
        QOLV_TYPED_CHANGE(PRES_WRITE_KIND_UNREGISTER, kPlain, SAMPLE(instance_data), handle, nullptr, nullptr);        \
    }                                                                                                                  \
    DDS_ReturnCode_t TWriter##_unregister_instance_w_timestamp(TWriter *self, const T *instance_data,                  \
                                                               const DDS_InstanceHandle_t *handle,                     \
                                                               const DDS_Time_t *source_timestamp) {                   \
        LOCAL(instance_data);                                                                                          \
        QOLV_TYPED_CHANGE(PRES_WRITE_KIND_UNREGISTER, kTimestamp, SAMPLE(instance_data), handle, source_timestamp,     \
                          nullptr);                                                                                    \
    }                                                                                                                  \
    DDS_ReturnCode_t TWriter##_unregister_instance_w_params(TWriter *self, const T *instance_data,                     \
                                                            DDS_WriteParams_t *params) {                               \
        LOCAL(instance_data);                                                                                          \
        QOLV_TYPED_CHANGE(PRES_WRITE_KIND_UNREGISTER, kParams, SAMPLE(instance_data), nullptr, nullptr, params);       \
    }                                                                                                                  \
    DDS_ReturnCode_t TWriter##_write(TWriter *self, const T *instance_data, const DDS_InstanceHandle_t *handle) {      \
        LOCAL(instance_data);                                                                                          \
        QOLV_TYPED_CHANGE(PRES_WRITE_KIND_DATA, kPlain, SAMPLE(instance_data), handle, nullptr, nullptr);              \
    }                                                                                                                  \
    DDS_ReturnCode_t TWriter##_write_w_timestamp(TWriter *self, const T *instance_data,                                \
                                                 const DDS_InstanceHandle_t *handle,                                   \
                                                 const DDS_Time_t *source_timestamp) {                                 \
        LOCAL(instance_data);                                                                                          \
        QOLV_TYPED_CHANGE(PRES_WRITE_KIND_DATA, kTimestamp, SAMPLE(instance_data), handle, source_timestamp, nullptr); \
    }                                                                                                                  \
    DDS_ReturnCode_t TWriter##_write_w_params(TWriter *self, const T *instance_data, DDS_WriteParams_t *params) {      \
        LOCAL(instance_data);                                                                                          \
        QOLV_TYPED_CHANGE(PRES_WRITE_KIND_DATA, kParams, SAMPLE(instance_data), nullptr, nullptr, params);             \
    }                                                                                                                  \
    DDS_ReturnCode_t TWriter##_dispose(TWriter *self, const T *instance_data, const DDS_InstanceHandle_t *handle) {    \
        LOCAL(instance_data);                                                                                          \
        QOLV_TYPED_CHANGE(PRES_WRITE_KIND_DISPOSE, kPlain, SAMPLE(instance_data), handle, nullptr, nullptr);           \
    }                                                                                                                  \
    DDS_ReturnCode_t TWriter##_dispose_w_timestamp(TWriter *self, const T *instance_data,                              \
                                                   const DDS_InstanceHandle_t *handle,                                 \
                                                   const DDS_Time_t *source_timestamp) {                               \
        LOCAL(instance_data);                                                                                          \
        QOLV_TYPED_CHANGE(PRES_WRITE_KIND_DISPOSE, kTimestamp, SAMPLE(instance_data), handle, source_timestamp,        \
                          nullptr);                                                                                    \
    }                                                                                                                  \
    DDS_ReturnCode_t TWriter##_dispose_w_params(TWriter *self, const T *instance_data, DDS_WriteParams_t *params) {    \
        LOCAL(instance_data);                                                                                          \
        QOLV_TYPED_CHANGE(PRES_WRITE_KIND_DISPOSE, kParams, SAMPLE(instance_data), nullptr, nullptr, params);          \
    }                                                                                                                  \
    DDS_ReturnCode_t TWriter##_get_key_value(TWriter *self, T *key_holder, const DDS_InstanceHandle_t *handle) {       \
        LOCAL(key_holder);                                                                                             \
        QOLV_TYPED_WRITER_CALL(DDS_DataWriter_get_key_value_untypedI,                                                  \
                               const_cast<void *>(static_cast<const void *>(SAMPLE(key_holder))), handle);             \
    }                                                                                                                  \
    DDS_InstanceHandle_t TWriter##_lookup_instance(TWriter *self, const T *key_holder) {                               \
        DDS_InstanceHandle_t handle = DDS_HANDLE_NIL;                                                                  \
        LOCAL(key_holder);                                                                                             \
        DDS_DataWriter_lookup_instance_untypedI(reinterpret_cast<DDS_DataWriter *>(self), &handle,                     \
                                                SAMPLE(key_holder));                                                   \
        return handle;                                                                                                 \
    }                                                                                                                  \
    }

// The writer of a record type T with plug-in support SUPPORT.
#define QOLV_TYPED_DATAWRITER_DEFINE(TWriter, T, SUPPORT, TYPENAME)                                                 \
    QOLV_TYPED_DATAWRITER_DEFINE_ROAD(TWriter, T, QOLV_TYPED_NO_LOCAL, QOLV_TYPED_AS_RECORD, TYPENAME)              \
    extern "C" {                                                                                                    \
    T *TWriter##_create_data_w_params(TWriter *self, const DDS_TypeAllocationParams_t *alloc_params) {              \
        const char *const method = #TWriter "_create_data_w_params";                                                \
        if (self == nullptr) {                                                                                      \
            DDSLog_exception(DDS_SUBMODULE_MASK_TYPED_DATA, method, DDS_LOG_BAD_PARAMETER_s, "writer");             \
            return nullptr;                                                                                         \
        }                                                                                                           \
        if (alloc_params == nullptr) {                                                                              \
            DDSLog_exception(DDS_SUBMODULE_MASK_TYPED_DATA, method, DDS_LOG_BAD_PARAMETER_s, "alloc_params");       \
            return nullptr;                                                                                         \
        }                                                                                                           \
        return SUPPORT##_create_data_w_params(alloc_params);                                                        \
    }                                                                                                               \
    T *TWriter##_create_data(TWriter *self) {                                                                       \
        if (self == nullptr) {                                                                                      \
            DDSLog_exception(DDS_SUBMODULE_MASK_TYPED_DATA, #TWriter "_create_data", DDS_LOG_BAD_PARAMETER_s,       \
                             "writer");                                                                             \
            return nullptr;                                                                                         \
        }                                                                                                           \
        const DDS_TypeAllocationParams_t params = DDS_TYPE_ALLOCATION_PARAMS_DEFAULT;                               \
        return SUPPORT##_create_data_w_params(&params);                                                             \
    }                                                                                                               \
    DDS_Boolean TWriter##_delete_data_w_params(TWriter *self, T *sample,                                            \
                                               const DDS_TypeDeallocationParams_t *dealloc_params) {                \
        const char *const method = #TWriter "_delete_data_w_params";                                                \
        const char *bad = self == nullptr             ? "writer"                                                    \
                          : sample == nullptr         ? "sample"                                                    \
                          : dealloc_params == nullptr ? "dealloc_params"                                            \
                                                      : nullptr;                                                    \
        if (bad != nullptr) {                                                                                       \
            DDSLog_exception(DDS_SUBMODULE_MASK_TYPED_DATA, method, DDS_LOG_BAD_PARAMETER_s, bad);                  \
            return DDS_BOOLEAN_FALSE;                                                                               \
        }                                                                                                           \
        SUPPORT##_destroy_data_w_params(sample, dealloc_params);                                                    \
        return DDS_BOOLEAN_TRUE;                                                                                    \
    }                                                                                                               \
    DDS_Boolean TWriter##_delete_data(TWriter *self, T *sample) {                                                   \
        const char *bad = self == nullptr ? "writer" : sample == nullptr ? "sample" : nullptr;                      \
        if (bad != nullptr) {                                                                                       \
            DDSLog_exception(DDS_SUBMODULE_MASK_TYPED_DATA, #TWriter "_delete_data", DDS_LOG_BAD_PARAMETER_s, bad); \
            return DDS_BOOLEAN_FALSE;                                                                               \
        }                                                                                                           \
        const DDS_TypeDeallocationParams_t params = DDS_TYPE_DEALLOCATION_PARAMS_DEFAULT;                           \
        SUPPORT##_destroy_data_w_params(sample, &params);                                                           \
        return DDS_BOOLEAN_TRUE;                                                                                    \
    }                                                                                                               \
    DDS_ReturnCode_t TWriter##_get_loan(TWriter *, T **) {                                                          \
        return ::qolv::typed::unsupportedLoan(                                                                      \
            #TWriter "_get_loan", "get_loan() only supported for topic-types with transfer mode shmem-ref", true);  \
    }                                                                                                               \
    DDS_ReturnCode_t TWriter##_discard_loan(TWriter *, T *) {                                                       \
        return ::qolv::typed::unsupportedLoan(                                                                      \
            #TWriter "_discard_loan", "discard_loan() only supported for topic-types with transfer mode shmem-ref", \
            true);                                                                                                  \
    }                                                                                                               \
    }

#endif
