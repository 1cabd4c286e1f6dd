// A reference to a reader of any sample type, sharing the reader's object:
// what subscriber and participant listeners, conditions and queries hold.
#ifndef DDS_SUB_ANY_DATA_READER_HPP
#define DDS_SUB_ANY_DATA_READER_HPP

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "dds/core/entity.hpp"
#include "zuv/sub/untyped_data_reader.hpp"

namespace dds {
namespace sub {

class AnyDataReader : public dds::core::TEntity<zuv::sub::UntypedDataReader> {
public:
    AnyDataReader(dds::core::null_type) noexcept : dds::core::TEntity<zuv::sub::UntypedDataReader>(dds::core::null) {}
    explicit AnyDataReader(const std::shared_ptr<zuv::sub::UntypedDataReader> &impl)
        : dds::core::TEntity<zuv::sub::UntypedDataReader>(impl) {}
    // Any typed reader.
    template <typename READER,
              typename = std::enable_if_t<!std::is_same<READER, AnyDataReader>::value &&
                                          std::is_convertible<decltype(std::declval<const READER &>().delegate().get()),
                                                              zuv::sub::UntypedDataReader *>::value>>
    AnyDataReader(const READER &reader) : dds::core::TEntity<zuv::sub::UntypedDataReader>(reader.delegate()) {}

    const Subscriber &subscriber() const { return (*this)->subscriber(); }
    const std::string &topic_name() const { return (*this)->topic_name(); }
    const std::string &type_name() const { return (*this)->type_name(); }
    qos::DataReaderQos qos() const { return (*this)->qos(); }
    void qos(const qos::DataReaderQos &qos) { (*this)->qos(qos); }
    void wait_for_historical_data(const dds::core::Duration &max_wait) { (*this)->wait_for_historical_data(max_wait); }

    // The typed reader of the same object; a null one when it holds
    // samples of another type.
    template <typename READER>
    READER get() const {
        auto typed = std::dynamic_pointer_cast<typename READER::DELEGATE_T>(this->delegate());
        return typed ? READER(typed) : READER(dds::core::null);
    }
};

}  // namespace sub
}  // namespace dds

#endif
