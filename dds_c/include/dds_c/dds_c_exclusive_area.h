/* The levels of a participant's exclusive areas.  A thread may only enter
 * an area whose level is above that of every area it holds, so the levels
 * fix the lock order of the participant: table (10) before subscribers
 * (20) before publishers (30) before records, remote endpoints, blocking
 * and conditions (40) before the network receiver table (45) before the
 * database (50) before wait sets (70). */
#ifndef DDS_C_EXCLUSIVE_AREA_H
#define DDS_C_EXCLUSIVE_AREA_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_condition.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity_policies.h"

DDS_C_BEGIN_DECLS

extern DDS_DLLEXPORT const DDS_Long DDS_DATABASE_EXCLUSIVE_AREA_LEVEL;
extern DDS_DLLEXPORT const DDS_Long DDS_NETIO_RECEIVER_TABLE_EXCLUSIVE_AREA_LEVEL;
extern DDS_DLLEXPORT const DDS_Long DDS_BLOCKING_EXCLUSIVE_AREA_LEVEL;
extern DDS_DLLEXPORT const DDS_Long DDS_REMOTE_EXCLUSIVE_AREA_LEVEL;
extern DDS_DLLEXPORT const DDS_Long DDS_RECORD_EXCLUSIVE_AREA_LEVEL;
extern DDS_DLLEXPORT const DDS_Long DDS_PUBLISHER_EXCLUSIVE_AREA_LEVEL;
extern DDS_DLLEXPORT const DDS_Long DDS_SUBSCRIBER_EXCLUSIVE_AREA_LEVEL;
extern DDS_DLLEXPORT const DDS_Long DDS_TABLE_EXCLUSIVE_AREA_LEVEL;

DDS_C_END_DECLS

#endif
