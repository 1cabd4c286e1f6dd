// The State writer's listener and the first State.  Nothing goes out on
// the State topic before a reader matches: the first match of an
// operational logger sends the initial State (a match that comes earlier,
// while the logger is being made, leaves it to the logger's first State
// write).  The writer defers its writes: each send asks for the State as
// it is then and gets a copy made under the State lock, which it gives
// back when the sample is serialized; no lock is held from one callback
// to the other, so a send that never gives its copy back holds nothing
// up.  A cookie that names anything but the State is answered with what
// it names.
#include <algorithm>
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

ZUV_DL_ADMIN_State *lendStateCopy(ZUV_DL_DistLogger *logger) {
    ZUV_DL_ADMIN_State *copy = ZUV_DL_ADMIN_StateTypeSupport_create_data();
    if (copy == nullptr) {
        report("ZUV_DL_DDSEntities_stateWriterOnDataRequest", "Unable to copy the State for a send");
        return nullptr;
    }
    bool copied = false;
    {
        StateLock lock(logger);
        copied = ZUV_DL_ADMIN_StateTypeSupport_copy_data(copy, logger->state) == DDS_RETCODE_OK;
    }
    if (!copied) {
        report("ZUV_DL_DDSEntities_stateWriterOnDataRequest", "Unable to copy the State for a send");
        ZUV_DL_ADMIN_StateTypeSupport_delete_data(copy);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(logger->lentStatesMutex);
    logger->lentStates.push_back(copy);
    return copy;
}

bool returnStateCopy(ZUV_DL_DistLogger *logger, void *sample) {
    {
        std::lock_guard<std::mutex> lock(logger->lentStatesMutex);
        auto it = std::find(logger->lentStates.begin(), logger->lentStates.end(), sample);
        if (it == logger->lentStates.end()) return false;
        logger->lentStates.erase(it);
    }
    ZUV_DL_ADMIN_StateTypeSupport_delete_data(static_cast<ZUV_DL_ADMIN_State *>(sample));
    return true;
}

void deleteLentStateCopies(ZUV_DL_DistLogger *logger) {
    std::vector<ZUV_DL_ADMIN_State *> left;
    {
        std::lock_guard<std::mutex> lock(logger->lentStatesMutex);
        left.swap(logger->lentStates);
    }
    for (ZUV_DL_ADMIN_State *copy : left) ZUV_DL_ADMIN_StateTypeSupport_delete_data(copy);
}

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
    auto *logger = static_cast<ZUV_DL_DistLogger *>(listener_data);
    void *named = cookie != nullptr ? DDS_Cookie_to_pointer(cookie) : nullptr;
    // The State changes written after the first carry no cookie: they name
    // the logger's State too.
    if (logger == nullptr || (named != nullptr && named != logger->state)) return named;
    return zuv::dl::lendStateCopy(logger);
}

void ZUV_DL_DDSEntities_stateWriterOnDataReturn(void *listener_data, DDS_DataWriter *, void *sample,
                                                const DDS_Cookie_t *) {
    auto *logger = static_cast<ZUV_DL_DistLogger *>(listener_data);
    if (logger != nullptr && sample != nullptr) (void)zuv::dl::returnStateCopy(logger, sample);
}

}  // extern "C"
