// Helpers shared by the logger and its devices.
#ifndef DDS_C_RUNTIME_LOGGER_PRIVATE_H
#define DDS_C_RUNTIME_LOGGER_PRIVATE_H

#include "dds_c/dds_c_logger.h"
#include "qolvcore/log.h"

extern "C" {

// Fills a device message from a core message's parts.
void QOLV_Config_Logger_fillMessageI(QOLV_Config_LogMessage *message, const char *text, int level, unsigned int module,
                                     unsigned int coreValue, int facility, const ZUVNtpTime *timestamp);

// Sets every category of the logger instance to a verbosity mask of any
// value (dependent libraries pass whole masks, not only the named levels).
void QOLV_Config_Logger_set_every_category_verbosityI(unsigned int verbosity);

// The adapter as a device of the core's logger, and back.
ADVLOGLoggerDevice *QOLV_Config_Logger_adapterAsDeviceI(QOLV_Config_Logger_ADVLOGLoggerDevice_impl *adapter);
// The application's device behind a core device when it is one of our
// adapters, else null.
QOLV_Config_LoggerDevice *QOLV_Config_Logger_deviceOfAdapterI(ADVLOGLoggerDevice *device);
}

#endif
