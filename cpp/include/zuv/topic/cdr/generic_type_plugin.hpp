// A type plug-in for samples whose layout the application describes at run
// time: a run-time type whose type code carries the byte offset of every
// member and the sample size (see GenericTypePluginFactory) becomes a core
// type plug-in that serializes, deserializes, keys and manages samples in
// the application's own memory, without generated code.  The same plug-in
// converts single samples to and from CDR buffers directly.
//
// A sample is passed as a CSampleWrapper pointer: the application's record,
// of the size and layout its type describes.  The plug-in never reaches past
// that size; the programs refuse a layout whose members do not fit in it.
#ifndef ZUV_TOPIC_CDR_GENERIC_TYPE_PLUGIN_HPP
#define ZUV_TOPIC_CDR_GENERIC_TYPE_PLUGIN_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "dds/domain/domain_participant.hpp"
#include "dds_c/dds_c_infrastructure_types.h"
#include "qolvcore/pres_type_plugin.h"
#include "zuv/core/xtypes/dynamic_type.hpp"

struct DDS_TypeCodeFactoryTypeCodeProgramsData;

namespace zuv {
namespace topic {
namespace cdr {

// The opaque sample of the generic plug-in, also its endpoint type name.
struct CSampleWrapper;

template <typename T>
class GenericTypePlugin;

template <>
class GenericTypePlugin<CSampleWrapper> {
public:
    // The endpoint type name the plug-in gives the core.
    static const char *const ENDPOINT_TYPE_NAME;

    // The type must outlive the plug-in and carry sample-access information
    // (the factory attaches it).  The programs are built here: a type the
    // interpreter cannot run, or whose members do not fit in its sample
    // size, throws IllegalOperationError.
    explicit GenericTypePlugin(const zuv::core::xtypes::DynamicTypeImpl &type);
    GenericTypePlugin(const GenericTypePlugin &) = delete;
    GenericTypePlugin &operator=(const GenericTypePlugin &) = delete;
    ~GenericTypePlugin();

    const std::string &type_name() const { return type_name_; }
    const zuv::core::xtypes::DynamicTypeImpl &type() const { return *type_; }
    // The core record handed to participants.
    const PRESTypePlugin &native() const { return record_; }
    // The native size of one sample.
    uint32_t sample_size() const;

    // Registers the plug-in with the participant under the name (or the
    // type's own name).
    void register_type(dds::domain::DomainParticipant &participant, const std::string &type_name);
    void register_type(dds::domain::DomainParticipant &participant);

    // One program set serves initialization, finalization and the codecs.
    ZUVXCdrInterpreterPrograms *get_programs();
    const ZUVXCdrInterpreterPrograms *get_programs() const;
    const ZUVXCdrInterpreterPrograms *get_initialization_program() const { return get_programs(); }
    const ZUVXCdrInterpreterPrograms *get_finalization_program() const { return get_programs(); }

    // Sample operations; each throws dds::core::Error naming the type when
    // the interpreter fails, InvalidArgumentError for a null sample.
    void initialize_sample(CSampleWrapper *sample);
    // One member, named by its instruction index.
    void initialize_member(CSampleWrapper *sample, uint32_t instruction_index);
    // Sets the element count of a sequence member.
    void resize_member(CSampleWrapper *sample, uint32_t instruction_index, uint32_t new_length);
    void finalize_sample(CSampleWrapper *sample);
    void finalize_optional_members(CSampleWrapper *sample);
    // A structure's member index is its instruction index; a union's index
    // 0 is the discriminator and index k its member k - 1 (instruction k).
    // InvalidArgumentError past the members of a union.
    uint32_t get_instruction_index_from_member_index(uint32_t member_index) const;

    uint32_t serialized_sample_size(const CSampleWrapper *sample,
                                    int16_t representation_id = DDS_AUTO_DATA_REPRESENTATION);
    uint32_t serialized_sample_max_size(int16_t representation_id = DDS_AUTO_DATA_REPRESENTATION);
    // Writes the sample (or its key) with its encapsulation header into
    // buffer[0..size) and answers the octets written; with a null buffer
    // answers the size it would write.
    uint32_t serialize_to_cdr_buffer(char *buffer, uint32_t size, const CSampleWrapper *sample,
                                     int16_t representation_id = DDS_AUTO_DATA_REPRESENTATION, bool key_only = false);
    void serialize_to_cdr_buffer(std::vector<char> &buffer, const CSampleWrapper *sample,
                                 int16_t representation_id = DDS_AUTO_DATA_REPRESENTATION, bool key_only = false);
    // Reads a serialized sample (or key) into an initialized or zeroed
    // sample; with finalize_optionals its optional members are released
    // first.
    void deserialize_from_cdr_buffer(CSampleWrapper *sample, const char *buffer, uint32_t size, bool key_only = false,
                                     bool finalize_optionals = true);
    void deserialize_from_cdr_buffer(CSampleWrapper *sample, const std::vector<char> &buffer, bool key_only = false,
                                     bool finalize_optionals = true);

    // Prepares endpoint data on the caller's storage for the direct
    // conversions; answers the core record.
    PRESTypePlugin *setup_endpoint_data_for_cdr_buffer(PRESTypePluginDefaultEndpointData &endpoint_data,
                                                       PRESTypePluginDefaultParticipantData &participant_data);
    // IllegalOperationError "Type '<name>' doesn't support <operation>"
    // when the programs were not built for the operation.
    void check_valid_program_mask(uint32_t mask_bit, const char *operation) const;

private:
    uint16_t encapsulation_for(int16_t representation_id) const;

    std::string type_name_;
    PRESTypePlugin record_;
    // What the interpreter calls when a sample of this type is nested in
    // another (its type code's type plug-in).
    ZUVXCdrTypePlugin nested_;
    const zuv::core::xtypes::DynamicTypeImpl *type_;
    DDS_TypeCodeFactoryTypeCodeProgramsData *programs_;
    uint32_t program_mask_;
};

}  // namespace cdr
}  // namespace topic
}  // namespace zuv

#endif
