// The logger's State and the operations that change it: each changes the
// State under the logger's lock (and the State lock), then publishes it
// with the lock released.  The middleware logger is set before the lock
// is taken: its devices may be writing into this logger meanwhile.
#include "common/diagnostics.h"
#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_entity.h"
#include "logger/dist_logger_impl.h"
#include "logger/logger_globals.h"

using zuv::dl::globals;
using zuv::dl::report;

namespace {

constexpr const char *kWriteState = "ZUV_DL_DistLogger_writeState";

// Runs change on the State with both locks held.
template <typename Change>
void changeState(ZUV_DL_DistLogger *self, Change change) {
    zuv::dl::Globals &g = globals();
    (void)ZUVOsapiGlobalLock_lock(&g.lock);
    {
        zuv::dl::StateLock lock(self);
        change(*self->state);
    }
    (void)ZUVOsapiGlobalLock_unlock(&g.lock);
}

QOLV_Config_Logger *systemLogger(const char *operation) {
    QOLV_Config_Logger *logger = QOLV_Config_Logger_get_instance();
    if (logger == nullptr) report(operation, "Unable to get ZUV Logger");
    return logger;
}

bool anyReaderMatched(ZUV_DL_ADMIN_StateDataWriter *writer) {
    DDS_PublicationMatchedStatus status = DDS_PublicationMatchedStatus_INITIALIZER;
    DDS_DataWriter *w = ZUV_DL_ADMIN_StateDataWriter_as_datawriter(writer);
    return DDS_DataWriter_get_publication_matched_status_ex(w, &status, DDS_BOOLEAN_FALSE) == DDS_RETCODE_OK &&
           status.current_count > 0;
}

}  // namespace

extern "C" {

DDS_ReturnCode_t ZUV_DL_DistLogger_setFilterLevel(ZUV_DL_DistLogger *self, DDS_Long level) {
    if (self == nullptr || level < 0) return DDS_RETCODE_ERROR;
    zuv::dl::Globals &g = globals();
    (void)ZUVOsapiGlobalLock_lock(&g.lock);
    const bool changed = self->filterLevel.load(std::memory_order_acquire) != level;
    if (changed) {
        self->filterLevel.store(level, std::memory_order_release);
        zuv::dl::StateLock lock(self);
        self->state->filterLevel = level;
    }
    (void)ZUVOsapiGlobalLock_unlock(&g.lock);
    if (changed && !ZUV_DL_DistLogger_writeState(self)) {
        report("ZUV_DL_DistLogger_setFilterLevel", "Unable to write State", ZUV_DL_WARNING_LEVEL);
    }
    return DDS_RETCODE_OK;
}

DDS_Boolean ZUV_DL_DistLogger_setZUVLoggerVerbosityByCategory(ZUV_DL_DistLogger *self, QOLV_Config_LogCategory category,
                                                              QOLV_Config_LogVerbosity verbosity) {
    static const char *const kSelf = "ZUV_DL_DistLogger_setZUVLoggerVerbosityByCategory";
    if (self == nullptr) return DDS_BOOLEAN_FALSE;
    if (category == QOLV_CONFIG_LOG_CATEGORY_COMMUNICATION) {
        LogMessageWriteThread_setCommunicationsLogVerbosity(self->writeThread, verbosity);
    } else if (QOLV_Config_Logger *logger = systemLogger(kSelf)) {
        QOLV_Config_Logger_set_verbosity_by_category(logger, category, verbosity);
    }
    ZUV_DL_DistLogger_updateZUVLoggerCategoryAndVerbosityState(self);
    if (!ZUV_DL_DistLogger_writeState(self)) {
        report(kSelf, "Unable to write Verbosity State", ZUV_DL_WARNING_LEVEL);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean ZUV_DL_DistLogger_setZUVLoggerPrintFormat(ZUV_DL_DistLogger *self, QOLV_Config_LogPrintFormat format) {
    static const char *const kSelf = "ZUV_DL_DistLogger_setZUVLoggerPrintFormat";
    QOLV_Config_Logger *logger = systemLogger(kSelf);
    if (self == nullptr || logger == nullptr) return DDS_BOOLEAN_FALSE;
    if (!QOLV_Config_Logger_set_print_format(logger, format)) {
        report(kSelf, "Unable to set PrintFormat");
        return DDS_BOOLEAN_FALSE;
    }
    changeState(self, [format](ZUV_DL_ADMIN_State &s) {
        s.zuvLoggerPrintFormat = ZUV_DL_translateFromZUVLoggerPrintFormatToDLPrintFormat(format);
    });
    if (!ZUV_DL_DistLogger_writeState(self)) {
        report(kSelf, "Unable to write PrintFormat State", ZUV_DL_WARNING_LEVEL);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

void ZUV_DL_DistLogger_updateZUVLoggerCategoryAndVerbosityState(ZUV_DL_DistLogger *self) {
    QOLV_Config_Logger *logger = systemLogger("ZUV_DL_DistLogger_updateZUVLoggerCategoryAndVerbosityState");
    if (self == nullptr || logger == nullptr) return;
    ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity now[ZUV_DL_ADMIN_ZUV_LOGGER_CATEGORY_COUNT];
    for (DDS_Long i = 0; i < ZUV_DL_ADMIN_ZUV_LOGGER_CATEGORY_COUNT; ++i) {
        const QOLV_Config_LogVerbosity v =
            QOLV_Config_Logger_get_verbosity_by_category(logger, QOLV_Config_LogCategory(i));
        now[i] = {ZUV_DL_translateFromZUVLoggerCategoryToDLCategory(i),
                  ZUV_DL_translateFromZUVLoggerVerbosityToDLVerbosity(v)};
    }
    changeState(self, [&now](ZUV_DL_ADMIN_State &s) {
        for (DDS_Long i = 0; i < ZUV_DL_ADMIN_ZUV_LOGGER_CATEGORY_COUNT; ++i) s.zuvLoggerVerbosities[i] = now[i];
    });
}

void ZUV_DL_DistLogger_updateZUVLoggerPrintFormatState(ZUV_DL_DistLogger *self) {
    QOLV_Config_Logger *logger = systemLogger("ZUV_DL_DistLogger_updateZUVLoggerPrintFormatState");
    if (self == nullptr || logger == nullptr) return;
    const ZUV_DL_ADMIN_ZUVLoggerPrintFormat format =
        ZUV_DL_translateFromZUVLoggerPrintFormatToDLPrintFormat(QOLV_Config_Logger_get_print_format(logger));
    changeState(self, [format](ZUV_DL_ADMIN_State &s) { s.zuvLoggerPrintFormat = format; });
}

DDS_Boolean ZUV_DL_DistLogger_writeState(ZUV_DL_DistLogger *self) {
    if (self == nullptr || self->entities == nullptr) {
        report(kWriteState, "could not get DL entities");
        return DDS_BOOLEAN_FALSE;
    }
    ZUV_DL_ADMIN_StateDataWriter *writer = ZUV_DL_DDSEntities_getStateWriter(self->entities);
    if (writer == nullptr) {
        report(kWriteState, "could not get DL state data writer");
        return DDS_BOOLEAN_FALSE;
    }
    // Nothing goes out before a reader matched; the first State to go out
    // is the initial one.
    if (!ZUV_DL_DDSEntities_hasInitialStateBeenSent()) {
        if (!anyReaderMatched(writer)) return DDS_BOOLEAN_TRUE;
        return zuv::dl::sendInitialState(self) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
    DDS_DataWriter *plain = ZUV_DL_ADMIN_StateDataWriter_as_datawriter(writer);
    if (plain == nullptr) {
        report(kWriteState, "could not get State DataWriter as DDS DataWriter");
        return DDS_BOOLEAN_FALSE;
    }
    if (!DDS_Entity_is_enabled(DDS_DataWriter_as_entity(plain))) return DDS_BOOLEAN_TRUE;
    if (ZUV_DL_ADMIN_StateDataWriter_write(writer, self->state, &self->stateHandle) != DDS_RETCODE_OK) {
        report(kWriteState, "Unable to write State in DataWriter");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

}  // extern "C"
