// Registering publishers and subscribers with their writers and readers
// as monitoring resources under a parent (the participant's handle).
#ifndef DDS_C_MONITORING_MONITORING_COLLECT_H
#define DDS_C_MONITORING_MONITORING_COLLECT_H

#include "dds_c/dds_c_monitoring.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_subscriber.h"

extern "C" {
// TRUE when nothing is to be registered (monitoring off, a nil or stale
// parent, a publisher not enabled) or all were registered.
DDS_DLLEXPORT DDS_Boolean ZUV_Monitoring_collectPublisherEntities(DDS_Publisher *publisher, DDS_Boolean alreadyLocked,
                                                                  ZUV_MonitoringResourceHandle parent);
DDS_DLLEXPORT DDS_Boolean ZUV_Monitoring_collectSubscriberEntities(DDS_Subscriber *subscriber,
                                                                   DDS_Boolean alreadyLocked,
                                                                   ZUV_MonitoringResourceHandle parent);
}

namespace qolv::monitoring {

// Collects and deletions of entities exclude each other: a collect walks
// the entities it lists, so none of them may go meanwhile, and none that
// is going is listed.  Deletions run side by side.  The way is taken
// before the main mutex; a thread that holds the main mutex (no collect
// runs then) or is collecting passes without taking it.
class CollectScope {
public:
    CollectScope();
    ~CollectScope();
    CollectScope(const CollectScope &) = delete;
    CollectScope &operator=(const CollectScope &) = delete;

private:
    bool taken_;
};

class DeletionScope {
public:
    DeletionScope();
    ~DeletionScope();
    DeletionScope(const DeletionScope &) = delete;
    DeletionScope &operator=(const DeletionScope &) = delete;

private:
    bool taken_;
};

}  // namespace qolv::monitoring

#endif
