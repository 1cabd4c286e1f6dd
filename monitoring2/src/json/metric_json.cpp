// JSON of metric groups and log messages.  Status members keep their C
// names; texts are escaped; a sample that would not fit the value bound
// drops its value (or cuts a log text) rather than exceed it.
#include "json/metric_json.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <variant>

#include "dds_c/dds_c_datareader_status.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_monitoring.h"
#include "dds_c/dds_c_publication_status.h"
#include "dds_c/dds_c_topic.h"
#include "dds_c/dds_c_version.h"

namespace zuv::monitoring2 {

namespace {

// Builds {"a":1,"b":2} member by member.
class Object {
public:
    // Takes long long so that narrower signed members and enumerators widen on the way in and
    // print as plain decimal digits. Like the other member methods it returns the object, which
    // lets callers chain calls on a temporary; done() copies the text out before that temporary
    // ends.
    Object &number(const char *name, long long value) {
        key(name);
        text_ += std::to_string(value);
        return *this;
    }
    Object &real(const char *name, double value) {
        key(name);
        text_ += realText(value);
        return *this;
    }
    Object &string(const char *name, const char *value) {
        key(name);
        text_ += quoted(value);
        return *this;
    }
    // Writes the bytes of h.value as one quoted string of lower-case hex, two digits a byte in
    // array order, so a byte of 10 becomes 0a. The digits need no escaping, which is why the
    // quotes are added by hand instead of through quoted().
    Object &handle(const char *name, const DDS_InstanceHandle_t &h) {
        key(name);
        text_ += '"';
        for (size_t i = 0; i < sizeof h.value; ++i) {
            // Two digits and the terminating zero.
            char two[3];
            std::snprintf(two, sizeof two, "%02x", h.value[i]);
            text_ += two;
        }
        text_ += '"';
        return *this;
    }
    // The put overloads let members() write a field without knowing its type: overload resolution
    // picks the right form from the type of the member. The variant in Field lists the same four
    // types, so a type added there needs an overload here as well.
    Object &put(const char *name, DDS_LongLong value) { return number(name, value); }
    Object &put(const char *name, DDS_Long value) { return number(name, value); }
    Object &put(const char *name, const DDS_SequenceNumber_t &value) { return sequence(name, value); }
    Object &put(const char *name, const DDS_InstanceHandle_t &value) { return handle(name, value); }
    // high * 2^32 + low: one number, -1 for the unknown sequence number.
    Object &sequence(const char *name, const DDS_SequenceNumber_t &sn) {
        // Multiplying rather than shifting keeps a negative high part well defined. High 1 and low
        // 5 give 4294967301; high -1 and low 4294967295 give -4294967296 + 4294967295 = -1.
        return number(name, static_cast<long long>(sn.high) * 4294967296LL + static_cast<long long>(sn.low));
    }
    // The caller vouches for n: values must point to at least that many floats. With n of 0 the
    // result is an empty array.
    Object &reals(const char *name, const float *values, size_t n) {
        key(name);
        text_ += '[';
        for (size_t i = 0; i < n; ++i) text_ += (i > 0 ? "," : "") + realText(values[i]);
        text_ += ']';
        return *this;
    }
    // Inserts json as it stands, without quoting or checking, so it must already be a complete
    // JSON value, such as the result of record().
    Object &object(const char *name, const std::string &json) {
        key(name);
        text_ += json;
        return *this;
    }
    // The braces are added only here, so an object without members comes out as {}. The builder
    // itself is left unchanged.
    std::string done() const { return "{" + text_ + "}"; }

private:
    // Nine significant digits are enough to tell any two float values apart, so the floats passed
    // by reals() survive the trip through text: 0.5 stays 0.5 and the float nearest 0.1 prints as
    // 0.100000001.
    static std::string realText(double value) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.9g", value);
        return buffer;
    }
    // Empty text doubles as the sign that this is the first member, so no separate flag is needed.
    // It works because a key always adds at least its quotes and colon, and it means that the
    // separating comma has to be written here, before the key, not after a value.
    void key(const char *name) {
        if (!text_.empty()) text_ += ',';
        text_ += quoted(name);
        text_ += ':';
    }
    // The members written so far, separated by commas and without the outer braces.
    std::string text_;
};

// Reads the untyped metric value as a T. Nothing checks the type at run time: the caller must pick
// T from the resource class and group that the value was delivered with, which is what the
// switches below do.
template <typename T>
const T &as(const void *value) {
    return *static_cast<const T *>(value);
}

// Groups 1 and 2 are C strings, and whatever else arrives is read as the inconsistent topic
// status. That holds because valueJson() turns away groups that are not in kTopic and handles
// group 0 itself, leaving group 3.
std::string topicValue(DDS_UnsignedLong group, const void *v) {
    if (group == 1 || group == 2) return quoted(static_cast<const char *>(v));
    const auto &s = as<DDS_InconsistentTopicStatus>(v);
    return Object().number("total_count", s.total_count).number("total_count_change", s.total_count_change).done();
}

// Shared by the publication and subscription matched statuses, which carry the same counters and
// differ here only in the name of the handle member. The counters are all of one type, so the
// compiler will not notice two swapped arguments.
std::string matched(long long total, long long totalChange, long long current, long long currentChange, long long peak,
                    const char *handleName, const DDS_InstanceHandle_t &h) {
    return Object()
        .number("total_count", total)
        .number("total_count_change", totalChange)
        .number("current_count", current)
        .number("current_count_change", currentChange)
        .number("current_count_peak", peak)
        .handle(handleName, h)
        .done();
}

// Common form of the offered and requested incompatible QoS statuses. The policy is written as its
// number, not its name.
std::string incompatible(long long total, long long change, long long lastPolicy) {
    return Object()
        .number("total_count", total)
        .number("total_count_change", change)
        .number("last_policy_id", lastPolicy)
        .done();
}

// Common form for statuses that count two opposite states, used for alive and not alive writers
// and for active and inactive readers. The order is both counts, then both changes, and the four
// names follow in that same order, so values and names must be kept in step at the call.
std::string liveliness(long long a, long long b, long long aChange, long long bChange, const char *na, const char *nb,
                       const char *nac, const char *nbc, const char *handleName, const DDS_InstanceHandle_t &h) {
    return Object().number(na, a).number(nb, b).number(nac, aChange).number(nbc, bChange).handle(handleName, h).done();
}

// One member of a status record, by its C name.
template <typename S>
struct Field {
    // Becomes the JSON key exactly as spelled here.
    const char *name;
    // A pointer to the member, held as the alternative that matches its type. A status member of a
    // type outside these four does not compile in a table until the variant and Object::put are
    // both extended.
    std::variant<DDS_LongLong S::*, DDS_Long S::*, DDS_SequenceNumber_t S::*, DDS_InstanceHandle_t S::*> member;
};
// Takes the key and the pointer from one spelling, so they cannot drift apart:
// F(DDS_DataWriterCacheStatus, sample_count) yields "sample_count" and
// &DDS_DataWriterCacheStatus::sample_count. The short name is undefined again after the last
// table.
#define F(S, m) \
    Field<S> { #m, &S::m }

// Row order is output order, since members() walks the table from the start. A status member
// without a row does not appear in the JSON; adding a row is all it takes to publish one.
const Field<DDS_DataWriterCacheStatus> kWriterCache[] = {
    F(DDS_DataWriterCacheStatus, sample_count_peak),
    F(DDS_DataWriterCacheStatus, sample_count),
    F(DDS_DataWriterCacheStatus, alive_instance_count),
    F(DDS_DataWriterCacheStatus, alive_instance_count_peak),
    F(DDS_DataWriterCacheStatus, disposed_instance_count),
    F(DDS_DataWriterCacheStatus, disposed_instance_count_peak),
    F(DDS_DataWriterCacheStatus, unregistered_instance_count),
    F(DDS_DataWriterCacheStatus, unregistered_instance_count_peak)};
// Mixes all the kinds of member that Field can hold: plain counters, sequence numbers that become
// one number each, and a subscription handle that becomes a hex string.
const Field<DDS_DataWriterProtocolStatus> kWriterProtocol[] = {
    F(DDS_DataWriterProtocolStatus, pushed_sample_count),
    F(DDS_DataWriterProtocolStatus, pushed_sample_count_change),
    F(DDS_DataWriterProtocolStatus, pushed_sample_bytes),
    F(DDS_DataWriterProtocolStatus, pushed_sample_bytes_change),
    F(DDS_DataWriterProtocolStatus, filtered_sample_count),
    F(DDS_DataWriterProtocolStatus, filtered_sample_count_change),
    F(DDS_DataWriterProtocolStatus, filtered_sample_bytes),
    F(DDS_DataWriterProtocolStatus, filtered_sample_bytes_change),
    F(DDS_DataWriterProtocolStatus, sent_heartbeat_count),
    F(DDS_DataWriterProtocolStatus, sent_heartbeat_count_change),
    F(DDS_DataWriterProtocolStatus, sent_heartbeat_bytes),
    F(DDS_DataWriterProtocolStatus, sent_heartbeat_bytes_change),
    F(DDS_DataWriterProtocolStatus, pulled_sample_count),
    F(DDS_DataWriterProtocolStatus, pulled_sample_count_change),
    F(DDS_DataWriterProtocolStatus, pulled_sample_bytes),
    F(DDS_DataWriterProtocolStatus, pulled_sample_bytes_change),
    F(DDS_DataWriterProtocolStatus, received_ack_count),
    F(DDS_DataWriterProtocolStatus, received_ack_count_change),
    F(DDS_DataWriterProtocolStatus, received_ack_bytes),
    F(DDS_DataWriterProtocolStatus, received_ack_bytes_change),
    F(DDS_DataWriterProtocolStatus, received_nack_count),
    F(DDS_DataWriterProtocolStatus, received_nack_count_change),
    F(DDS_DataWriterProtocolStatus, received_nack_bytes),
    F(DDS_DataWriterProtocolStatus, received_nack_bytes_change),
    F(DDS_DataWriterProtocolStatus, sent_gap_count),
    F(DDS_DataWriterProtocolStatus, sent_gap_count_change),
    F(DDS_DataWriterProtocolStatus, sent_gap_bytes),
    F(DDS_DataWriterProtocolStatus, sent_gap_bytes_change),
    F(DDS_DataWriterProtocolStatus, rejected_sample_count),
    F(DDS_DataWriterProtocolStatus, rejected_sample_count_change),
    F(DDS_DataWriterProtocolStatus, send_window_size),
    F(DDS_DataWriterProtocolStatus, first_available_sample_sequence_number),
    F(DDS_DataWriterProtocolStatus, last_available_sample_sequence_number),
    F(DDS_DataWriterProtocolStatus, first_unacknowledged_sample_sequence_number),
    F(DDS_DataWriterProtocolStatus, first_available_sample_virtual_sequence_number),
    F(DDS_DataWriterProtocolStatus, last_available_sample_virtual_sequence_number),
    F(DDS_DataWriterProtocolStatus, first_unacknowledged_sample_virtual_sequence_number),
    F(DDS_DataWriterProtocolStatus, first_unacknowledged_sample_subscription_handle),
    F(DDS_DataWriterProtocolStatus, first_unelapsed_keep_duration_sample_sequence_number),
    F(DDS_DataWriterProtocolStatus, pushed_fragment_count),
    F(DDS_DataWriterProtocolStatus, pushed_fragment_bytes),
    F(DDS_DataWriterProtocolStatus, pulled_fragment_count),
    F(DDS_DataWriterProtocolStatus, pulled_fragment_bytes),
    F(DDS_DataWriterProtocolStatus, received_nack_fragment_count),
    F(DDS_DataWriterProtocolStatus, received_nack_fragment_bytes)};
// Describes one nested event counter; cacheChanged() applies it to each of the four cache_event
// members.
const Field<DDS_ReliableWriterCacheEventCount> kCacheEvent[] = {
    F(DDS_ReliableWriterCacheEventCount, total_count), F(DDS_ReliableWriterCacheEventCount, total_count_change)};
// Holds just the plain counters of the status. The nested event records do not fit Field's variant
// and are written by cacheChanged() instead.
const Field<DDS_ReliableWriterCacheChangedStatus> kCacheChanged[] = {
    F(DDS_ReliableWriterCacheChangedStatus, queue_sample_count),
    F(DDS_ReliableWriterCacheChangedStatus, queue_sample_count_peak),
    F(DDS_ReliableWriterCacheChangedStatus, queue_cumulative_count)};
// Counters only, so every value in this record is a plain JSON number.
const Field<DDS_DataReaderCacheStatus> kReaderCache[] = {
    F(DDS_DataReaderCacheStatus, sample_count_peak),
    F(DDS_DataReaderCacheStatus, sample_count),
    F(DDS_DataReaderCacheStatus, old_source_timestamp_dropped_sample_count),
    F(DDS_DataReaderCacheStatus, tolerance_source_timestamp_dropped_sample_count),
    F(DDS_DataReaderCacheStatus, ownership_dropped_sample_count),
    F(DDS_DataReaderCacheStatus, content_filter_dropped_sample_count),
    F(DDS_DataReaderCacheStatus, time_based_filter_dropped_sample_count),
    F(DDS_DataReaderCacheStatus, expired_dropped_sample_count),
    F(DDS_DataReaderCacheStatus, virtual_duplicate_dropped_sample_count),
    F(DDS_DataReaderCacheStatus, replaced_dropped_sample_count),
    F(DDS_DataReaderCacheStatus, writer_removed_batch_sample_dropped_sample_count),
    F(DDS_DataReaderCacheStatus, total_samples_dropped_by_instance_replacement),
    F(DDS_DataReaderCacheStatus, alive_instance_count),
    F(DDS_DataReaderCacheStatus, alive_instance_count_peak),
    F(DDS_DataReaderCacheStatus, no_writers_instance_count),
    F(DDS_DataReaderCacheStatus, no_writers_instance_count_peak),
    F(DDS_DataReaderCacheStatus, disposed_instance_count),
    F(DDS_DataReaderCacheStatus, disposed_instance_count_peak),
    F(DDS_DataReaderCacheStatus, detached_instance_count),
    F(DDS_DataReaderCacheStatus, detached_instance_count_peak),
    F(DDS_DataReaderCacheStatus, compressed_sample_count)};
// The same scheme as the writer's table; here the three sequence number rows come out as single
// 64-bit numbers through Object::sequence().
const Field<DDS_DataReaderProtocolStatus> kReaderProtocol[] = {
    F(DDS_DataReaderProtocolStatus, received_sample_count),
    F(DDS_DataReaderProtocolStatus, received_sample_count_change),
    F(DDS_DataReaderProtocolStatus, received_sample_bytes),
    F(DDS_DataReaderProtocolStatus, received_sample_bytes_change),
    F(DDS_DataReaderProtocolStatus, duplicate_sample_count),
    F(DDS_DataReaderProtocolStatus, duplicate_sample_count_change),
    F(DDS_DataReaderProtocolStatus, duplicate_sample_bytes),
    F(DDS_DataReaderProtocolStatus, duplicate_sample_bytes_change),
    F(DDS_DataReaderProtocolStatus, reserved_sample_count),
    F(DDS_DataReaderProtocolStatus, reserved_sample_count_change),
    F(DDS_DataReaderProtocolStatus, reserved_sample_bytes),
    F(DDS_DataReaderProtocolStatus, reserved_sample_bytes_change),
    F(DDS_DataReaderProtocolStatus, received_heartbeat_count),
    F(DDS_DataReaderProtocolStatus, received_heartbeat_count_change),
    F(DDS_DataReaderProtocolStatus, received_heartbeat_bytes),
    F(DDS_DataReaderProtocolStatus, received_heartbeat_bytes_change),
    F(DDS_DataReaderProtocolStatus, sent_ack_count),
    F(DDS_DataReaderProtocolStatus, sent_ack_count_change),
    F(DDS_DataReaderProtocolStatus, sent_ack_bytes),
    F(DDS_DataReaderProtocolStatus, sent_ack_bytes_change),
    F(DDS_DataReaderProtocolStatus, sent_nack_count),
    F(DDS_DataReaderProtocolStatus, sent_nack_count_change),
    F(DDS_DataReaderProtocolStatus, sent_nack_bytes),
    F(DDS_DataReaderProtocolStatus, sent_nack_bytes_change),
    F(DDS_DataReaderProtocolStatus, received_gap_count),
    F(DDS_DataReaderProtocolStatus, received_gap_count_change),
    F(DDS_DataReaderProtocolStatus, received_gap_bytes),
    F(DDS_DataReaderProtocolStatus, received_gap_bytes_change),
    F(DDS_DataReaderProtocolStatus, rejected_sample_count),
    F(DDS_DataReaderProtocolStatus, rejected_sample_count_change),
    F(DDS_DataReaderProtocolStatus, first_available_sample_sequence_number),
    F(DDS_DataReaderProtocolStatus, last_available_sample_sequence_number),
    F(DDS_DataReaderProtocolStatus, last_committed_sample_sequence_number),
    F(DDS_DataReaderProtocolStatus, uncommitted_sample_count),
    F(DDS_DataReaderProtocolStatus, out_of_range_rejected_sample_count),
    F(DDS_DataReaderProtocolStatus, received_fragment_count),
    F(DDS_DataReaderProtocolStatus, dropped_fragment_count),
    F(DDS_DataReaderProtocolStatus, reassembled_sample_count),
    F(DDS_DataReaderProtocolStatus, sent_nack_fragment_count),
    F(DDS_DataReaderProtocolStatus, sent_nack_fragment_bytes)};

#undef F

// Appends the table's members to an object that may already hold some, which is how cacheChanged()
// puts nested records and counters side by side. N is deduced from the array, so the loop follows
// the table when rows are added.
template <typename S, size_t N>
Object &members(Object &o, const S &s, const Field<S> (&table)[N]) {
    // The generic lambda is instantiated once for each pointer type in the variant; s.*m then has
    // the real member type, and that selects the put overload.
    for (const Field<S> &f : table) std::visit([&](auto m) { o.put(f.name, s.*m); }, f.member);
    return o;
}

// For statuses that a table describes completely. S is deduced from both arguments, so a status
// paired with another status's table is rejected at compile time.
template <typename S, size_t N>
std::string record(const S &s, const Field<S> (&table)[N]) {
    Object o;
    return members(o, s, table).done();
}

// The nested event records go in first and the plain counters after them, in the same object.
std::string cacheChanged(const DDS_ReliableWriterCacheChangedStatus &s) {
    Object o;
    // Each record() call returns finished JSON, so it goes in through object(), which adds no
    // quotes that would turn it into a string.
    o.object("cache_event_0", record(s.cache_event_0, kCacheEvent))
        .object("cache_event_1", record(s.cache_event_1, kCacheEvent))
        .object("cache_event_2", record(s.cache_event_2, kCacheEvent))
        .object("cache_event_3", record(s.cache_event_3, kCacheEvent));
    return members(o, s, kCacheChanged).done();
}

// Used for all the participant's utilization groups. The record does not say which transport or
// direction it belongs to; that is told by the metric name of the group. The rate member is
// written as an array of three numbers.
std::string utilization(const ZUV_MonitoringTransportUtilization &s) {
    return Object()
        .number("periodMs", s.periodMs)
        .number("count", static_cast<long long>(s.count))
        .reals("rate", s.rate, 3)
        .done();
}

// The group number decides which struct v points to, so the cases must agree with the rows of
// kWriter. A group added to kWriter without a case here would fall to the default and have its
// struct read as a C string.
std::string writerValue(DDS_UnsignedLong group, const void *v) {
    switch (group) {
        case 1: {
            const auto &s = as<DDS_LivelinessLostStatus>(v);
            return Object()
                .number("total_count", s.total_count)
                .number("total_count_change", s.total_count_change)
                .done();
        }
        case 2: {
            const auto &s = as<DDS_OfferedDeadlineMissedStatus>(v);
            return Object()
                .number("total_count", s.total_count)
                .number("total_count_change", s.total_count_change)
                .handle("last_instance_handle", s.last_instance_handle)
                .done();
        }
        case 3: {
            const auto &s = as<DDS_OfferedIncompatibleQosStatus>(v);
            return incompatible(s.total_count, s.total_count_change, s.last_policy_id);
        }
        case 5: {
            const auto &s = as<DDS_PublicationMatchedStatus>(v);
            return matched(s.total_count, s.total_count_change, s.current_count, s.current_count_change,
                           s.current_count_peak, "last_subscription_handle", s.last_subscription_handle);
        }
        case 6: {
            // The activity status fits the two-state helper: active takes the first place and
            // inactive the second, in the counts, the changes and the names alike.
            const auto &s = as<DDS_ReliableReaderActivityChangedStatus>(v);
            return liveliness(s.active_count, s.inactive_count, s.active_count_change, s.inactive_count_change,
                              "active_count", "inactive_count", "active_count_change", "inactive_count_change",
                              "last_instance_handle", s.last_instance_handle);
        }
        case 11: return record(as<DDS_DataWriterCacheStatus>(v), kWriterCache);
        case 14: return record(as<DDS_DataWriterProtocolStatus>(v), kWriterProtocol);
        case 16: return cacheChanged(as<DDS_ReliableWriterCacheChangedStatus>(v));
        default: return quoted(static_cast<const char *>(v));  // 7, 8: topic and type names
    }
}

// Reader groups have a numbering of their own, not the writer's: 5 is a lost sample status here
// but the matched status for a writer. As in writerValue(), a new row in kReader needs a case
// unless its value is a C string.
std::string readerValue(DDS_UnsignedLong group, const void *v) {
    switch (group) {
        case 1: {
            // last_reason goes out as its number, not as the name of the reason.
            const auto &s = as<DDS_SampleRejectedStatus>(v);
            return Object()
                .number("total_count", s.total_count)
                .number("total_count_change", s.total_count_change)
                .number("last_reason", s.last_reason)
                .handle("last_instance_handle", s.last_instance_handle)
                .done();
        }
        case 2: {
            // Alive takes the first place of the pair and not alive the second.
            const auto &s = as<DDS_LivelinessChangedStatus>(v);
            return liveliness(s.alive_count, s.not_alive_count, s.alive_count_change, s.not_alive_count_change,
                              "alive_count", "not_alive_count", "alive_count_change", "not_alive_count_change",
                              "last_publication_handle", s.last_publication_handle);
        }
        case 3: {
            const auto &s = as<DDS_RequestedDeadlineMissedStatus>(v);
            return Object()
                .number("total_count", s.total_count)
                .number("total_count_change", s.total_count_change)
                .handle("last_instance_handle", s.last_instance_handle)
                .done();
        }
        case 4: {
            const auto &s = as<DDS_RequestedIncompatibleQosStatus>(v);
            return incompatible(s.total_count, s.total_count_change, s.last_policy_id);
        }
        case 5: {
            const auto &s = as<DDS_SampleLostStatus>(v);
            return Object()
                .number("total_count", s.total_count)
                .number("total_count_change", s.total_count_change)
                .number("last_reason", s.last_reason)
                .done();
        }
        case 7: {
            const auto &s = as<DDS_SubscriptionMatchedStatus>(v);
            return matched(s.total_count, s.total_count_change, s.current_count, s.current_count_change,
                           s.current_count_peak, "last_publication_handle", s.last_publication_handle);
        }
        case 12: return record(as<DDS_DataReaderCacheStatus>(v), kReaderCache);
        case 15: return record(as<DDS_DataReaderProtocolStatus>(v), kReaderProtocol);
        default: return quoted(static_cast<const char *>(v));  // 8, 9: topic and type names
    }
}

// Unlike the writer's and reader's versions, the default here reads a utilization struct, not a
// string. It serves the groups from 21 up in kParticipant, so a participant group of another type
// needs its own case.
std::string participantValue(DDS_UnsignedLong group, const void *v) {
    switch (group) {
        // The value is a bare JSON number, not an object: domain 0 gives 0.
        case 1: return std::to_string(as<DDS_DomainId_t>(v));
        case 2: {
            // Going through long long makes each part of the version print as digits, whatever the
            // width of its integer type.
            const auto &p = as<DDS_ProductVersion_t>(v);
            return Object()
                .number("major", p.major)
                .number("minor", p.minor)
                .number("release", p.release)
                .number("revision", p.revision)
                .done();
        }
        case 3: return quoted(static_cast<const char *>(v));  // the target
        default: return utilization(as<ZUV_MonitoringTransportUtilization>(v));
    }
}

// One row for each group that is published. The tables below feed both publishedGroups() and
// metricName(), so the list of groups and their names cannot disagree.
struct GroupName {
    DDS_UnsignedLong group;
    const char *name;
};

// Utilisation groups: 21.. over UDPv4, 33.. over UDPv6.
const GroupName kParticipant[] = {{0, "DDS_GUID_t"},
                                  {1, "DDS_DomainId_t"},
                                  {2, "DDS_ProductVersion_t"},
                                  {3, "Target"},
                                  {21, "UDPv4ReceivedBytesUtilization"},
                                  {24, "UDPv4SentBytesUtilization"},
                                  {27, "UDPv4ReceivedMessagesUtilization"},
                                  {30, "UDPv4SentMessagesUtilization"},
                                  {33, "UDPv6ReceivedBytesUtilization"},
                                  {36, "UDPv6SentBytesUtilization"},
                                  {39, "UDPv6ReceivedMessagesUtilization"},
                                  {42, "UDPv6SentMessagesUtilization"}};
// Groups 1 and 2 must stay in step with topicValue(), which treats exactly these two as text.
const GroupName kTopic[] = {{0, "DDS_GUID_t"}, {1, "TopicName"}, {2, "TypeName"}, {3, "DDS_InconsistentTopicStatus"}};
// Shared by publishers and subscribers. Their one group is the GUID, which is why valueJson() has
// no value function for them.
const GroupName kGroup[] = {{0, "DDS_GUID_t"}};
// The numbers have gaps. One without a row, such as 4, has no metric name, so valueJson() refuses
// it before writerValue() could misread the value.
const GroupName kWriter[] = {{0, "DDS_GUID_t"},
                             {1, "DDS_LivelinessLostStatus"},
                             {2, "DDS_OfferedDeadlineMissedStatus"},
                             {3, "DDS_OfferedIncompatibleQosStatus"},
                             {5, "DDS_PublicationMatchedStatus"},
                             {6, "DDS_ReliableReaderActivityChangedStatus"},
                             {7, "TopicName"},
                             {8, "TypeName"},
                             {11, "DDS_DataWriterCacheStatus"},
                             {14, "DDS_DataWriterProtocolStatus"},
                             {16, "DDS_ReliableWriterCacheChangedStatus"}};
const GroupName kReader[] = {{0, "DDS_GUID_t"},
                             {1, "DDS_SampleRejectedStatus"},
                             {2, "DDS_LivelinessChangedStatus"},
                             {3, "DDS_RequestedDeadlineMissedStatus"},
                             {4, "DDS_RequestedIncompatibleQosStatus"},
                             {5, "DDS_SampleLostStatus"},
                             {7, "DDS_SubscriptionMatchedStatus"},
                             {8, "TopicName"},
                             {9, "TypeName"},
                             {12, "DDS_DataReaderCacheStatus"},
                             {15, "DDS_DataReaderProtocolStatus"}};

// Keeps the order of the table.
template <size_t N>
std::vector<DDS_UnsignedLong> indexes(const GroupName (&table)[N]) {
    std::vector<DDS_UnsignedLong> out;
    for (const GroupName &g : table) out.push_back(g.group);
    return out;
}

// A plain scan is enough for tables of about a dozen rows. A null result is the normal answer for
// a group that is not published, and metricName() hands it on to its callers.
template <size_t N>
const char *find(const GroupName (&table)[N], DDS_UnsignedLong group) {
    for (const GroupName &g : table) {
        if (g.group == group) return g.name;
    }
    return nullptr;
}

}  // namespace

std::string quoted(const char *text) {
    std::string out = "\"";
    for (const char *p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        // Where char is signed, bytes from 0x80 up would be negative, pass the test against 0x20
        // below and be escaped as control characters. The cast keeps them as 128 to 255.
        const auto c = static_cast<unsigned char>(*p);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// Gives 32 lower-case hex digits without separators or quotes; a caller that wants JSON wraps the
// result in quoted(). Taking the array by reference fixes its length at 16 in the type.
std::string guidHex(const DDS_Octet (&octets)[16]) {
    std::string out;
    for (DDS_Octet o : octets) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", o);
        out += two;
    }
    return out;
}

// Short code of the class for the "class" member of a sample. An unknown class gives an empty
// text, never null.
const char *classCode(DDS_UnsignedLong resourceClass) {
    switch (resourceClass) {
        case ZUV_MONITORING_RESOURCE_CLASS_PARTICIPANT: return "DP";
        case ZUV_MONITORING_RESOURCE_CLASS_TOPIC: return "T";
        case ZUV_MONITORING_RESOURCE_CLASS_PUBLISHER: return "P";
        case ZUV_MONITORING_RESOURCE_CLASS_SUBSCRIBER: return "S";
        case ZUV_MONITORING_RESOURCE_CLASS_DATAWRITER: return "DW";
        case ZUV_MONITORING_RESOURCE_CLASS_DATAREADER: return "DR";
        default: return "";
    }
}

// Lists the groups that have a row in the class's table, in table order. An unknown class gets an
// empty list, so a caller can loop over the result without a test.
const std::vector<DDS_UnsignedLong> &publishedGroups(DDS_UnsignedLong resourceClass) {
    // Built once, on the first call, and kept until the program ends. That is what allows the
    // function to return references; C++ also guarantees that threads arriving together see one
    // finished initialization.
    static const std::vector<DDS_UnsignedLong> participant = indexes(kParticipant), topic = indexes(kTopic),
                                               group = indexes(kGroup), writer = indexes(kWriter),
                                               reader = indexes(kReader), none;
    switch (resourceClass) {
        case ZUV_MONITORING_RESOURCE_CLASS_PARTICIPANT: return participant;
        case ZUV_MONITORING_RESOURCE_CLASS_TOPIC: return topic;
        case ZUV_MONITORING_RESOURCE_CLASS_PUBLISHER:
        case ZUV_MONITORING_RESOURCE_CLASS_SUBSCRIBER: return group;
        case ZUV_MONITORING_RESOURCE_CLASS_DATAWRITER: return writer;
        case ZUV_MONITORING_RESOURCE_CLASS_DATAREADER: return reader;
        default: return none;
    }
}

// Null means that the class does not publish this group, or that the class is unknown. valueJson()
// relies on this as its filter, so a row added to a table also opens the way to the value
// functions.
const char *metricName(DDS_UnsignedLong resourceClass, DDS_UnsignedLong group) {
    switch (resourceClass) {
        case ZUV_MONITORING_RESOURCE_CLASS_PARTICIPANT: return find(kParticipant, group);
        case ZUV_MONITORING_RESOURCE_CLASS_TOPIC: return find(kTopic, group);
        case ZUV_MONITORING_RESOURCE_CLASS_PUBLISHER:
        case ZUV_MONITORING_RESOURCE_CLASS_SUBSCRIBER: return find(kGroup, group);
        case ZUV_MONITORING_RESOURCE_CLASS_DATAWRITER: return find(kWriter, group);
        case ZUV_MONITORING_RESOURCE_CLASS_DATAREADER: return find(kReader, group);
        default: return nullptr;
    }
}

// Turns one metric value into JSON. It returns false, leaving *out untouched, when there is no
// value or the group is not published for the class. This test has to come first: the value
// functions choose a type from the group alone, and their default branches are right only for
// groups that are in the tables.
bool valueJson(DDS_UnsignedLong resourceClass, DDS_UnsignedLong group, const void *value, std::string *out) {
    if (value == nullptr || metricName(resourceClass, group) == nullptr) return false;
    // Group 0 is the GUID in every table, so it is handled once for all classes. For publishers
    // and subscribers it is the only group, and it never reaches the switch below.
    if (group == 0) {
        *out = quoted(guidHex(static_cast<const DDS_GUID_t *>(value)->value).c_str());
        return true;
    }
    switch (resourceClass) {
        case ZUV_MONITORING_RESOURCE_CLASS_PARTICIPANT: *out = participantValue(group, value); return true;
        case ZUV_MONITORING_RESOURCE_CLASS_TOPIC: *out = topicValue(group, value); return true;
        case ZUV_MONITORING_RESOURCE_CLASS_DATAWRITER: *out = writerValue(group, value); return true;
        case ZUV_MONITORING_RESOURCE_CLASS_DATAREADER: *out = readerValue(group, value); return true;
        default: return false;
    }
}

// Wraps a finished value into the full sample, for example
// {"class":"DW","name":"w","parent":"p","group":7,"metric":"TopicName","value":"Square"}. The
// value is inserted unchanged, so it must already be JSON, as valueJson() produces it; the names
// are escaped here.
std::string metricSample(const ResourceText &resource, DDS_UnsignedLong group, const std::string &value) {
    const char *metric = metricName(resource.resourceClass, group);
    // Ends right after "value":, so the same head serves both the normal sample and the one whose
    // value is replaced by null.
    std::string head = "{\"class\":" + quoted(classCode(resource.resourceClass)) +
                       ",\"name\":" + quoted(resource.name.c_str()) + ",\"parent\":" + quoted(resource.parent.c_str()) +
                       ",\"group\":" + std::to_string(group) + ",\"metric\":" + quoted(metric) + ",\"value\":";
    std::string sample = head + value + "}";
    // Strictly less: a sample of exactly kMaxValueLength characters already loses its value. The
    // sample is still sent then, with its class, names and group intact, so a receiver can see
    // which metric was dropped.
    if (sample.size() < kMaxValueLength) return sample;
    return head + "null}";  // only names can make it this long
}

// Builds one log sample with its level, time and text. The level and time are always kept whole,
// and when space runs short only the text gives way.
std::string logSample(int level, const DDS_Duration_t &time, const char *text) {
    char stamp[48];
    // The nine-digit padding makes the nanoseconds a true decimal fraction: 5 seconds and 42
    // nanoseconds give 5.000000042, where unpadded digits would read as 5.42. The stamp goes out
    // as a JSON string, so a receiver does not lose digits by parsing it as a floating-point
    // number.
    std::snprintf(stamp, sizeof stamp, "%d.%09u", time.sec, time.nanosec);
    const std::string head = "{\"level\":" + std::to_string(level) + ",\"time\":\"" + stamp + "\",\"text\":";
    std::string body = quoted(text);
    // The space left for the quoted text. One character is held back so that the total stays below
    // kMaxValueLength, and one more for the closing brace. With a limit of 1000 and a head of 60
    // the room is 938, and the longest sample is 60 + 938 + 1 = 999. The arithmetic is unsigned,
    // so the limit must be larger than the head by at least two.
    const size_t room = kMaxValueLength - 1 - head.size() - 1;
    // The test is on the escaped literal, not on the raw text: a newline counts as two characters,
    // another control byte as six, and the quotes are included. A text shorter than the room can
    // therefore still need cutting. Each round keeps three quarters of the raw text, so 1000
    // characters go to 750 and then 562; integer division takes a length of 1 to 0, so the loop
    // always ends.
    if (body.size() > room) {
        // Cut the text (not its escapes) until the literal fits.
        std::string cut = text != nullptr ? text : "";
        while (!cut.empty() && quoted(cut.c_str()).size() > room) cut.resize(cut.size() * 3 / 4);
        // Escaped afresh from the shortened raw text, so the literal keeps its closing quote and
        // no escape sequence is split in the middle.
        body = quoted(cut.c_str());
    }
    return head + body + "}";
}

}  // namespace zuv::monitoring2
