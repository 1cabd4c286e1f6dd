// What the type plug-ins of the built-in topic samples share: the samples
// have no serialized form, only their 16-octet key (the first member of
// every sample) serializes, after an optional encapsulation header; and
// the sizes of their readers' pools come from the endpoint's properties.
#ifndef DDS_C_BUILTIN_KEY_PLUGIN_H
#define DDS_C_BUILTIN_KEY_PLUGIN_H

#include <cstdint>

#include "qolvcore/cdr_stream.h"
#include "qolvcore/pres_type_plugin.h"

namespace qolv::builtin {

constexpr uint32_t kKeySize = 16;

uint32_t serializedKeyMaxSize(ZUVBoolean includeEncapsulation, uint32_t currentAlignment);
// The header (identifier and options, most significant octet first) when
// asked for, then the key's octets as they lie in memory.
ZUVBoolean serializeKey(const void *key, ZUVCdrStream *stream, ZUVBoolean serializeEncapsulation,
                        ZUVBoolean serializeKeyOctets);
// Accepts the identifiers 0 to 3 and 6 to 11 (even: big-endian); fails
// when fewer than 4 header or 16 key octets remain.
ZUVBoolean deserializeKey(void *key, ZUVCdrStream *stream, ZUVBoolean deserializeEncapsulation,
                          ZUVBoolean deserializeKeyOctets);

// Fills the callbacks every built-in sample plug-in shares: the sample
// serialization stubs (false, size 0), keys and key hashes, the samples
// and keys of the default endpoint data (the first member of the
// plug-in's endpoint data), the two words of the library's plug-ins, the
// default buffers and the type name.  The record must be zero-filled.
void fillCommonCallbacks(PRESTypePlugin *plugin, const char *typeName);
// The key factories of the default endpoint data.
ZUVBoolean createKey(void **key, void *param);
void destroyKey(void **key, void *param);
uint32_t serializedSampleMaxSize(PRESTypePluginEndpointData, ZUVBoolean, uint16_t, uint32_t);
uint32_t serializedSampleSize(PRESTypePluginEndpointData, ZUVBoolean, uint16_t, uint32_t, const void *);

// A property of the endpoint's list, or null.
const char *findProperty(const PRESSequenceProperty *properties, const char *name);
// A signed number property into *value (absent: 0); a value that does not
// parse is logged with member and fails.
bool readLimit(const PRESSequenceProperty *properties, const char *name, const char *member, int32_t *value,
               const char *method);
// Whether the reader lends from pools: not when
// "dds.builtin.discovery.is_simple_plugin" is true; a value that is no
// boolean is logged and fails.
bool readUsePools(const PRESSequenceProperty *properties, bool *usePools, const char *method);

}  // namespace qolv::builtin

#endif
