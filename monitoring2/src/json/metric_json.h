// The JSON texts the monitoring topics carry: one metric group of one
// resource, or one log message.
#ifndef ZUVMONITORING2_JSON_METRIC_JSON_H
#define ZUVMONITORING2_JSON_METRIC_JSON_H

#include <string>
#include <vector>

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_infrastructure.h"

namespace zuv::monitoring2 {

// Values stay under this many octets, terminator included.
constexpr size_t kMaxValueLength = 2048;

// What identifies a resource in its samples.
struct ResourceText {
    DDS_UnsignedLong resourceClass;
    std::string name;
    std::string parent;  // the parent's GUID in hex, or empty
};

// "DP", "T", "P", "S", "DW" or "DR"; "" for an unknown class.
const char *classCode(DDS_UnsignedLong resourceClass);
// The groups the library publishes for a class, in index order.
const std::vector<DDS_UnsignedLong> &publishedGroups(DDS_UnsignedLong resourceClass);
// The metric's type name ("DDS_PublicationMatchedStatus"), or null for a
// group that is not published.
const char *metricName(DDS_UnsignedLong resourceClass, DDS_UnsignedLong group);
// The group's value as a JSON value; false for a group not published.
bool valueJson(DDS_UnsignedLong resourceClass, DDS_UnsignedLong group, const void *value, std::string *out);
// The whole sample: {"class":..,"name":..,"parent":..,"group":..,"metric":..,"value":..}.
std::string metricSample(const ResourceText &resource, DDS_UnsignedLong group, const std::string &value);
// {"level":3,"time":"s.ns","text":...}.
std::string logSample(int level, const DDS_Duration_t &time, const char *text);
// The 16 octets as 32 lowercase hex digits.
std::string guidHex(const DDS_Octet (&octets)[16]);
// A JSON string literal of the text, quotes included.
std::string quoted(const char *text);

}  // namespace zuv::monitoring2

#endif
