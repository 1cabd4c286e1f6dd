// The values a writer's extended operations take and report: a sample's
// identity, the write parameters (one C record, passed by address) and
// the acknowledgment information of a reader's acknowledgment.
#ifndef ZUV_PUB_WRITE_PARAMS_HPP
#define ZUV_PUB_WRITE_PARAMS_HPP

#include <cstdint>
#include <new>

#include "dds/core/time.hpp"
#include "dds_c/dds_c_cookie.h"
#include "dds_c/dds_c_write_params.h"
#include "zuv/core/cookie.hpp"
#include "zuv/core/guid.hpp"
#include "zuv/core/instance_handle.hpp"
#include "zuv/core/sequence_number.hpp"
#include "zuv/sub/ack_response_data.hpp"

namespace zuv {
namespace core {

// Which writer wrote a sample, and its sequence number there.
class SampleIdentity {
public:
    // The GUID and both words of the sequence number are set explicitly, so a default identity has
    // definite contents and does not depend on what was in memory.
    SampleIdentity() : native_{DDS_GUID_UNKNOWN, {0, 0}} {}
    SampleIdentity(const Guid &writer_guid, const SequenceNumber &sequence_number)
        : native_{writer_guid.native(), sequence_number.native()} {}
    // Takes a copy of the record, so later changes to the source do not show here. Being explicit,
    // it never turns a C record into an identity unasked.
    explicit SampleIdentity(const DDS_SampleIdentity_t &native) : native_(native) {}

    Guid writer_guid() const { return Guid(native_.writer_guid); }
    SequenceNumber sequence_number() const { return SequenceNumber(native_.sequence_number); }
    // Both parts must match, because sequence numbers count per writer: number 5 of one writer and
    // number 5 of another are different samples.
    bool operator==(const SampleIdentity &other) const {
        return writer_guid() == other.writer_guid() && sequence_number() == other.sequence_number();
    }
    bool operator!=(const SampleIdentity &other) const { return !(*this == other); }

    const DDS_SampleIdentity_t &native() const { return native_; }
    // Writes through this reference change the identity itself; the reference is good only as long
    // as the object lives.
    DDS_SampleIdentity_t &native() { return native_; }

private:
    DDS_SampleIdentity_t native_;
};

// The flag bits of a sample (0 to 15).
using SampleFlag = uint32_t;

}  // namespace core

namespace pub {

// Owns one C record from construction to destruction. The record holds a cookie with octets of its
// own, so it is initialized, copied and finalized with the C functions instead of by plain struct
// assignment. Getters return values, not references into the record; setters return the object so
// that calls can be chained.
class WriteParams {
public:
    WriteParams() { DDS_WriteParams_t_initialize(&native_); }
    // Delegating first gives the assignment an initialized record to copy into. It also means the
    // object counts as constructed, so the destructor still finalizes the record if the assignment
    // throws.
    WriteParams(const WriteParams &other) : WriteParams() { *this = other; }
    WriteParams &operator=(const WriteParams &other) {
        // A null result from the C copy is the failure signal and becomes an exception.
        // Self-assignment skips the copy altogether.
        if (this != &other && DDS_WriteParams_t_copy(&native_, &other.native_) == nullptr) throw std::bad_alloc();
        return *this;
    }
    // The return code is dropped because a destructor has no way to report it.
    ~WriteParams() { (void)DDS_WriteParams_t_finalize(&native_); }

    bool replace_automatic_values() const { return native_.replace_automatic_values == DDS_BOOLEAN_TRUE; }
    WriteParams &replace_automatic_values(bool value) {
        // Writes one of the two C constants, which the getter relies on: it reports true for
        // DDS_BOOLEAN_TRUE alone.
        native_.replace_automatic_values = value ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
        return *this;
    }
    zuv::core::SampleIdentity identity() const { return zuv::core::SampleIdentity(native_.identity); }
    WriteParams &identity(const zuv::core::SampleIdentity &value) {
        native_.identity = value.native();
        return *this;
    }
    zuv::core::SampleIdentity related_sample_identity() const {
        return zuv::core::SampleIdentity(native_.related_sample_identity);
    }
    WriteParams &related_sample_identity(const zuv::core::SampleIdentity &value) {
        native_.related_sample_identity = value.native();
        return *this;
    }
    // Seconds and nanoseconds travel as two separate fields in both directions, with no
    // arithmetic: 5 s and 250000000 ns are stored as exactly those two numbers.
    dds::core::Time source_timestamp() const {
        return dds::core::Time(native_.source_timestamp.sec, native_.source_timestamp.nanosec);
    }
    WriteParams &source_timestamp(const dds::core::Time &value) {
        native_.source_timestamp.sec = value.sec();
        native_.source_timestamp.nanosec = value.nanosec();
        return *this;
    }
    // The caller gets a cookie of its own; to change the one in the parameters, pass the altered
    // value to the setter.
    zuv::core::Cookie cookie() const {
        zuv::core::Cookie value;
        (void)DDS_Cookie_t_copy(&value.native(), &native_.cookie);
        return value;
    }
    // The C copy duplicates the octets. A plain struct assignment would leave two records pointing
    // at one buffer, which both would later release.
    WriteParams &cookie(const zuv::core::Cookie &value) {
        (void)DDS_Cookie_t_copy(&native_.cookie, &value.native());
        return *this;
    }
    zuv::core::InstanceHandle handle() const { return zuv::core::InstanceHandle(native_.handle); }
    WriteParams &handle(const zuv::core::InstanceHandle &value) {
        native_.handle = value.native();
        return *this;
    }
    int32_t priority() const { return native_.priority; }
    WriteParams &priority(int32_t value) {
        native_.priority = value;
        return *this;
    }
    bool flush_on_write() const { return native_.flush_on_write == DDS_BOOLEAN_TRUE; }
    WriteParams &flush_on_write(bool value) {
        native_.flush_on_write = value ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
        return *this;
    }
    zuv::core::SampleFlag flag() const { return native_.flag; }
    // Replaces the whole word instead of adding bits: flag(1) followed by flag(2) leaves 2, not 3.
    // Combine the bits before the call to set several.
    WriteParams &flag(zuv::core::SampleFlag value) {
        native_.flag = value;
        return *this;
    }
    zuv::core::Guid source_guid() const { return zuv::core::Guid(native_.source_guid); }
    WriteParams &source_guid(const zuv::core::Guid &value) {
        native_.source_guid = value.native();
        return *this;
    }
    zuv::core::Guid related_source_guid() const { return zuv::core::Guid(native_.related_source_guid); }
    WriteParams &related_source_guid(const zuv::core::Guid &value) {
        native_.related_source_guid = value.native();
        return *this;
    }
    zuv::core::Guid related_reader_guid() const { return zuv::core::Guid(native_.related_reader_guid); }
    WriteParams &related_reader_guid(const zuv::core::Guid &value) {
        native_.related_reader_guid = value.native();
        return *this;
    }
    // Every field back to the default write parameters.
    void reset() { DDS_WriteParams_reset(&native_); }

    const DDS_WriteParams_t &native() const { return native_; }
    // Lets a C call read the record and write results back into this object. The record stays
    // owned here, so a caller must not finalize it.
    DDS_WriteParams_t &native() { return native_; }

private:
    DDS_WriteParams_t native_;
};

// A reader's acknowledgment of a sample, with the response the reader's
// application sent back.
class AcknowledgmentInfo {
public:
    // std::bad_alloc when the record cannot be copied.
    explicit AcknowledgmentInfo(const DDS_AcknowledgmentInfo &native) {
        DDS_AcknowledgmentInfo_initialize(&native_);
        // A constructor that throws from its own body never gets its destructor run, so the record
        // is finalized by hand before the exception leaves.
        if (DDS_AcknowledgmentInfo_copy(&native_, &native) == nullptr) {
            DDS_AcknowledgmentInfo_finalize(&native_);
            throw std::bad_alloc();
        }
    }
    // Delegates to the constructor from a C record, so copies are deep and fail in the same way.
    AcknowledgmentInfo(const AcknowledgmentInfo &other) : AcknowledgmentInfo(other.native_) {}
    // The implicit assignment would copy the struct member by member, leaving two objects to
    // finalize the same buffers. Copy construction is the way to duplicate a value.
    AcknowledgmentInfo &operator=(const AcknowledgmentInfo &) = delete;
    ~AcknowledgmentInfo() { DDS_AcknowledgmentInfo_finalize(&native_); }

    zuv::core::InstanceHandle subscription_handle() const {
        return zuv::core::InstanceHandle(native_.subscription_handle);
    }
    zuv::core::SampleIdentity sample_identity() const { return zuv::core::SampleIdentity(native_.sample_identity); }
    zuv::core::Cookie cookie() const {
        zuv::core::Cookie value;
        (void)DDS_Cookie_t_copy(&value.native(), &native_.cookie);
        return value;
    }
    // Ask this before using response_data(), which builds its result from the record without
    // looking at this flag.
    bool valid_response_data() const { return native_.valid_response_data == DDS_BOOLEAN_TRUE; }
    // std::bad_alloc when the octets cannot be copied.
    zuv::sub::AckResponseData response_data() const { return zuv::sub::AckResponseData(native_.response_data); }

    const DDS_AcknowledgmentInfo &native() const { return native_; }

private:
    DDS_AcknowledgmentInfo native_;
};

}  // namespace pub
}  // namespace zuv

#endif
