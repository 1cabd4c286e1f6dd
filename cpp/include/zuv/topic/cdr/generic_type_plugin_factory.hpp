// Builds the run-time types of samples that the application lays out
// itself, and the generic type plug-ins that serve them.  Each structure,
// union, enumeration and alias made by the accessor factory (instance())
// carries sample-access information: the sample size and the byte offset
// of every member, one offset per member in the order they are added.  The
// factory owns every type and plug-in it made until it is destroyed.
//
// Ownership and lifetime: the factory's types refer to one another without
// copies, and each plug-in refers to its type.  Destroying a factory (or
// calling delete_instance()) while a participant still has one of its
// plug-ins registered, or while a type built elsewhere still refers to one
// of its types, is the application's error: the participant would then
// reach freed memory.  Delete the participants (or unregister the types)
// first.
#ifndef ZUV_TOPIC_CDR_GENERIC_TYPE_PLUGIN_FACTORY_HPP
#define ZUV_TOPIC_CDR_GENERIC_TYPE_PLUGIN_FACTORY_HPP

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "zuv/core/xtypes/types.hpp"
#include "zuv/topic/cdr/generic_type_plugin.hpp"

namespace zuv {
namespace topic {
namespace cdr {

class GenericTypePluginFactory {
public:
    using TypePlugin = GenericTypePlugin<CSampleWrapper>;

    // The process-wide factories, made on first use (safely from any
    // thread): the one that attaches sample-access information and makes
    // plug-ins, and the one that only builds types.
    static GenericTypePluginFactory &instance();
    static GenericTypePluginFactory &no_accessor_instance();
    // Destroys both (when they exist); the next call of either accessor
    // makes a new, empty factory.
    static void delete_instance();

    explicit GenericTypePluginFactory(bool with_accessors);
    GenericTypePluginFactory(const GenericTypePluginFactory &) = delete;
    GenericTypePluginFactory &operator=(const GenericTypePluginFactory &) = delete;
    ~GenericTypePluginFactory();

    // A sample size above 0x7fffffff is recorded as 0x7fffffff.
    zuv::core::xtypes::StructTypeImpl &create_struct(const std::string &name,
                                                     dds::core::xtypes::ExtensibilityKind extensibility,
                                                     uint32_t sample_size, const std::vector<uint32_t> &offsets);
    zuv::core::xtypes::StructTypeImpl &create_struct(const std::string &name,
                                                     const zuv::core::xtypes::StructTypeImpl &parent,
                                                     dds::core::xtypes::ExtensibilityKind extensibility,
                                                     uint32_t sample_size, const std::vector<uint32_t> &offsets);
    // The discriminator lies at offset 0; offsets are the branches'.
    zuv::core::xtypes::UnionTypeImpl &create_union(const std::string &name,
                                                   const zuv::core::xtypes::DynamicTypeImpl &discriminator_type,
                                                   dds::core::xtypes::ExtensibilityKind extensibility,
                                                   uint32_t sample_size, const std::vector<uint32_t> &offsets);
    zuv::core::xtypes::EnumTypeImpl &create_enum(const std::string &name,
                                                 dds::core::xtypes::ExtensibilityKind extensibility,
                                                 const std::vector<zuv::core::xtypes::EnumMemberImpl> &members);
    zuv::core::xtypes::AliasTypeImpl &create_alias(const std::string &name,
                                                   const zuv::core::xtypes::DynamicTypeImpl &related_type,
                                                   uint32_t sample_size);
    zuv::core::xtypes::SequenceTypeImpl &create_sequence(const zuv::core::xtypes::DynamicTypeImpl &element_type,
                                                         uint32_t bound);
    // An array held in place in its container: no plug-in can be made for
    // one that the accessor factory built.
    zuv::core::xtypes::ArrayTypeImpl &create_array(const zuv::core::xtypes::DynamicTypeImpl &element_type,
                                                   uint32_t dimension);
    zuv::core::xtypes::ArrayTypeImpl &create_array(const zuv::core::xtypes::DynamicTypeImpl &element_type,
                                                   const std::vector<uint32_t> &dimensions);

    // Members are added before a plug-in is made for the type (else
    // PreconditionNotMetError).  A negative id asks for the next one.
    void add_member(zuv::core::xtypes::StructTypeImpl &type, const std::string &name,
                    const zuv::core::xtypes::DynamicTypeImpl &member_type, int id = -1, bool key = false,
                    bool optional = false, bool pointer = false);
    void add_member(zuv::core::xtypes::UnionTypeImpl &type, const std::string &name,
                    const zuv::core::xtypes::DynamicTypeImpl &member_type, const std::vector<int> &labels, int id = -1,
                    bool pointer = false);

    // A plug-in owned by the factory.  PreconditionNotMetError from the
    // factory without accessors, for a type that already has a plug-in, or
    // for a layout with more or fewer offsets than members or an offset
    // outside the sample size; IllegalOperationError ("Failed to create
    // serialization programs") when a member's value would cross the end
    // of the sample.
    TypePlugin *create_type_plugin(const zuv::core::xtypes::DynamicTypeImpl &type);

    void add_type(zuv::core::xtypes::DynamicTypeImpl *type);
    void add_plugin(TypePlugin *plugin);
    void assert_contains_type(const zuv::core::xtypes::DynamicTypeImpl &) const {}

private:
    template <typename Type, typename Build>
    Type &make_type(Build &&build);
    void attach_accessors(zuv::core::xtypes::DynamicTypeImpl &type, uint32_t sample_size,
                          const std::vector<uint32_t> &offsets);

    std::vector<zuv::core::xtypes::DynamicTypeImpl *> types_;
    std::vector<TypePlugin *> plugins_;
    bool with_accessors_;
    std::mutex mutex_;
};

// Attaches sample-access information: the size (at most 0x7fffffff) and
// one member entry per offset.  std::bad_alloc when memory runs out.
void set_sample_access_info(zuv::core::xtypes::DynamicTypeImpl &type, uint32_t sample_size,
                            const std::vector<uint32_t> &offsets);
// PreconditionNotMetError "This type already has an associated type
// plugin" when the type has one.
void check_no_associated_plugin(const zuv::core::xtypes::DynamicTypeImpl &type);

}  // namespace cdr
}  // namespace topic
}  // namespace zuv

#endif
