// Loans of flat-data samples: a writer lends a sample buffer and these
// functions prepare it as a serialized sample that the application then
// fills in place (the encapsulation header, and for a final type with the
// writer's loaned-sample initialization on, the body of the type's initial
// value).  Every write stays within the lent sample: its size is the
// type's native sample size when the type carries one (the generic type
// plug-in's samples), else the writer's largest serialized sample.
//
// The lent buffer is used as raw octets: lend flat samples only from
// writers whose samples hold no pointers of their own (strings,
// sequences, optional or pointer members), which the header and body would
// overwrite.
#ifndef ZUV_PUB_FLAT_DATA_LOAN_HPP
#define ZUV_PUB_FLAT_DATA_LOAN_HPP

#include "dds_c/dds_c_entity_handles.h"
#include "qolvcore/cdr_interpreter.h"

namespace zuv {
namespace pub {
namespace detail {

// Lends a sample of the writer into *sample and prepares it.  A failed
// preparation returns the loan and throws dds::core::Error ending
// "initialize loaned sample"; a failed loan throws the error of the C
// call ("get loan").
void get_flat_loan_untyped(DDS_DataWriterImpl *writer, char **sample, ZUVXCdrInterpreterPrograms *programs,
                           bool final_type);
// Prepares a lent sample: 0 on success, 1 on failure.  Throws
// dds::core::PreconditionNotMetError "endpoint_data == nullptr" for a
// writer without endpoint data.
int initialize_flat_loan_untyped(DDS_DataWriterImpl *writer, char **sample, ZUVXCdrInterpreterPrograms *programs,
                                 bool final_type);

}  // namespace detail
}  // namespace pub
}  // namespace zuv

#endif
