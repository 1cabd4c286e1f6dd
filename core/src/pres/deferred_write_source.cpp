// The data source of a deferred writer: the property that asks for it, and
// the calls into the writer's own listener table at each send.  The table
// is asked whatever its status mask; a writer without one sends nothing.
// The calls carry no worker: they run on whichever thread sends (the
// writing thread, or the one that matches a late joiner).
#include "pres/ps_entities.h"
#include "qolvcore/pres_listener.h"
#include "qolvcore/reda_string.h"

namespace zuv::pres {

namespace {

constexpr const char *kDeferredWriteProperty = "dds.data_writer.enable_deferred_write";

const PRESPsWriterListener *tableOf(void *context) {
    auto *writer = static_cast<PRESPsWriter *>(context);
    return static_cast<const PRESPsWriterListener *>(writer->sendListener.load(std::memory_order_acquire));
}

void *requestData(void *context, const PRESSequenceOctet *cookie) {
    const PRESPsWriterListener *table = tableOf(context);
    if (table == nullptr || table->onDataRequest == nullptr) return nullptr;
    return table->onDataRequest(const_cast<PRESPsWriterListener *>(table), static_cast<PRESPsWriter *>(context), cookie,
                                nullptr);
}

void returnData(void *context, void *sample, const PRESSequenceOctet *cookie) {
    const PRESPsWriterListener *table = tableOf(context);
    if (table == nullptr || table->onDataReturn == nullptr) return;
    table->onDataReturn(const_cast<PRESPsWriterListener *>(table), static_cast<PRESPsWriter *>(context), sample, cookie,
                        nullptr);
}

}  // namespace

bool deferredWriteRequested(const PRESSequenceProperty &properties) {
    for (uint32_t i = 0; i < properties.length && properties.element != nullptr; ++i) {
        const PRESProperty &p = properties.element[i];
        if (p.name != nullptr && p.value != nullptr && REDAString_iCompare(p.name, kDeferredWriteProperty) == 0) {
            return REDAString_iCompare(p.value, "true") == 0 || REDAString_iCompare(p.value, "1") == 0;
        }
    }
    return false;
}

DataSource deferredWriteSource(PRESPsWriter *writer) { return DataSource{requestData, returnData, writer}; }

}  // namespace zuv::pres
