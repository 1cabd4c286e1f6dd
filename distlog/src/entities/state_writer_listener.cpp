// The State writer's listener and the first State.  Nothing goes out on
// the State topic before a reader matches: the first match of an
// operational logger sends the initial State (a match that comes earlier,
// while the logger is being made, leaves it to the logger's first State
// write).  The writer defers its writes: each send asks for the State the
// sample's cookie points to, as it is then, and gives it back with nothing
// to undo; no lock is held from one callback to the other, so a send that
// never gives its sample back holds nothing up.
#include <atomic>

#include "common/diagnostics.h"
#include "entities/dds_entities_impl.h"
#include "logger/dist_logger_impl.h"

using zuv::dl::report;

namespace {

std::atomic<bool> g_initialStateSent{false};

constexpr const char *kMatched = "ZUV_DL_DDSEntities_stateWriterOnPublicationMatched";

bool valid(const DDS_InstanceHandle_t &handle) { return handle.isValid != 0; }

// Under the initial-State lock.
bool registerAndWrite(ZUV_DL_DistLogger *logger, ZUV_DL_ADMIN_StateDataWriter *writer) {
    if (!valid(logger->stateHandle)) {
        logger->stateHandle = ZUV_DL_ADMIN_StateDataWriter_register_instance(writer, logger->state);
        if (!valid(logger->stateHandle)) {
            report(kMatched, "Unable to register the State instance");
            return false;
        }
    }
    if (!DDS_Cookie_from_pointer(&logger->cookie, logger->state)) {
        report(kMatched, "Unable to get cookie from pointer");
        return false;
    }
    DDS_WriteParams_t params = DDS_WRITEPARAMS_DEFAULT;
    params.handle = logger->stateHandle;
    params.cookie = logger->cookie;  // lent for the call
    if (ZUV_DL_ADMIN_StateDataWriter_write_w_params(writer, logger->state, &params) != DDS_RETCODE_OK) {
        report(kMatched, "Unable to write initial distributed logger state information");
        return false;
    }
    return true;
}

}  // namespace

namespace zuv::dl {

void resetInitialStateSent() { g_initialStateSent.store(false, std::memory_order_release); }
void markInitialStateSent() { g_initialStateSent.store(true, std::memory_order_release); }

bool sendInitialState(ZUV_DL_DistLogger *logger, InitialStateSender sender) {
    ZUV_DL_ADMIN_StateDataWriter *writer = ZUV_DL_DDSEntities_getStateWriter(logger->entities);
    if (writer == nullptr) {
        report(kMatched, "Could not get DL state data writer");
        return false;
    }
    (void)ZUVOsapiSemaphore_take(logger->initialStateMutex, nullptr);
    bool ok = true;
    // A match leaves a registered instance whose first write failed to the
    // logger's next State write.
    const bool leftToStateWrite = sender == InitialStateSender::match && valid(logger->stateHandle);
    if (!g_initialStateSent.load(std::memory_order_acquire) && !leftToStateWrite) {
        ok = registerAndWrite(logger, writer);
        if (ok) markInitialStateSent();
    }
    (void)ZUVOsapiSemaphore_give(logger->initialStateMutex);
    return ok;
}

}  // namespace zuv::dl

extern "C" {

DDS_Boolean ZUV_DL_DDSEntities_hasInitialStateBeenSent(void) {
    return g_initialStateSent.load(std::memory_order_acquire) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void ZUV_DL_DDSEntities_stateWriterOnPublicationMatched(void *listener_data, DDS_DataWriter *writer,
                                                        const DDS_PublicationMatchedStatus *) {
    if (g_initialStateSent.load(std::memory_order_acquire)) return;
    auto *logger = static_cast<ZUV_DL_DistLogger *>(listener_data);
    if (writer == nullptr || logger == nullptr) {
        report(kMatched, "Could not get DL state data writer");
        return;
    }
    // Until the logger is operational its identity is not known yet: its
    // first State write sends the initial State then.
    if (!logger->operational.load(std::memory_order_acquire)) return;
    zuv::dl::sendInitialState(logger, zuv::dl::InitialStateSender::match);
}

void *ZUV_DL_DDSEntities_stateWriterOnDataRequest(void *listener_data, DDS_DataWriter *, const DDS_Cookie_t *cookie) {
    void *state = cookie != nullptr ? DDS_Cookie_to_pointer(cookie) : nullptr;
    if (state != nullptr) return state;
    // The State changes written after the first carry no cookie: they name
    // the logger's State too.
    auto *logger = static_cast<ZUV_DL_DistLogger *>(listener_data);
    return logger != nullptr ? logger->state : nullptr;
}

void ZUV_DL_DDSEntities_stateWriterOnDataReturn(void *, DDS_DataWriter *, void *, const DDS_Cookie_t *) {}

}  // extern "C"
