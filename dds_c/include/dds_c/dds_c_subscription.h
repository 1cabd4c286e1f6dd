/* Subscription: the data-reader and subscriber listeners. */
#ifndef DDS_C_SUBSCRIPTION_H
#define DDS_C_SUBSCRIPTION_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_infrastructure.h"

/* Defines the callback tables through which data readers and subscribers report status changes and
   new data. A caller fills a listener record, which can start from its INITIALIZER macro with
   every slot null, and pairs it with a status mask. The check_listener_maskI functions then tell
   whether the record has the callbacks that mask calls for. The subscriber record embeds the
   reader record, so the reader slots and their signatures are defined once and serve both kinds of
   listener. */
DDS_C_BEGIN_DECLS

struct DDS_RequestedDeadlineMissedStatus;
/* The callbacks take these records only by pointer, so incomplete types are enough here. A
   callback body that reads a status field needs the full definition in scope. */
struct DDS_RequestedIncompatibleQosStatus;
struct DDS_SampleRejectedStatus;
struct DDS_LivelinessChangedStatus;
struct DDS_SubscriptionMatchedStatus;
struct DDS_SampleLostStatus;

/* The status is pointer-to-const, so a callback can read the record but not change it through this
   argument. */
typedef void (*DDS_DataReaderListener_RequestedDeadlineMissedCallback)(
    void *listener_data, DDS_DataReader *reader, const struct DDS_RequestedDeadlineMissedStatus *status);
typedef void (*DDS_DataReaderListener_RequestedIncompatibleQosCallback)(
    void *listener_data, DDS_DataReader *reader, const struct DDS_RequestedIncompatibleQosStatus *status);
typedef void (*DDS_DataReaderListener_SampleRejectedCallback)(void *listener_data, DDS_DataReader *reader,
                                                              const struct DDS_SampleRejectedStatus *status);
typedef void (*DDS_DataReaderListener_LivelinessChangedCallback)(void *listener_data, DDS_DataReader *reader,
                                                                 const struct DDS_LivelinessChangedStatus *status);
/* Carries no status record: the callback learns only which reader has data and must go to that
   reader for the samples. */
typedef void (*DDS_DataReaderListener_DataAvailableCallback)(void *listener_data, DDS_DataReader *reader);
typedef void (*DDS_DataReaderListener_SubscriptionMatchedCallback)(void *listener_data, DDS_DataReader *reader,
                                                                   const struct DDS_SubscriptionMatchedStatus *status);
typedef void (*DDS_DataReaderListener_SampleLostCallback)(void *listener_data, DDS_DataReader *reader,
                                                          const struct DDS_SampleLostStatus *status);

/* What a data reader calls back; a null callback is not called.  The
 * record owns nothing. */
struct DDS_DataReaderListener {
    /* Passed as the first argument of the callbacks. Since the record does not own it, whoever
       sets it must keep the target alive for as long as callbacks can arrive. */
    void *listener_data;
    DDS_DataReaderListener_RequestedDeadlineMissedCallback on_requested_deadline_missed;
    DDS_DataReaderListener_RequestedIncompatibleQosCallback on_requested_incompatible_qos;
    DDS_DataReaderListener_SampleRejectedCallback on_sample_rejected;
    DDS_DataReaderListener_LivelinessChangedCallback on_liveliness_changed;
    DDS_DataReaderListener_DataAvailableCallback on_data_available;
    DDS_DataReaderListener_SubscriptionMatchedCallback on_subscription_matched;
    DDS_DataReaderListener_SampleLostCallback on_sample_lost;
};
typedef struct DDS_DataReaderListener DDS_DataReaderListener;

/* Eight nulls in member order: listener_data, then the seven callbacks. A new member needs its
   place here too. In C a brace list can initialize a declaration but cannot be assigned later. */
#define DDS_DataReaderListener_INITIALIZER \
    { NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL }

/* A listener with every slot null. */
extern DDS_DLLEXPORT const struct DDS_DataReaderListener DDS_DATAREADER_LISTENER_GLOBAL;

/* The callbacks of the no-op listener: each does nothing. */
DDS_DLLEXPORT void DDS_DataReaderListener_on_requested_deadline_missed_noop(
    void *listener_data, DDS_DataReader *reader, const struct DDS_RequestedDeadlineMissedStatus *status);
/* Signatures match the slot types exactly, so these can be stored without a cast. A no-op slot is
   not null and therefore meets the mask check: with sample-lost in the mask, a null on_sample_lost
   fails but the no-op passes. */
DDS_DLLEXPORT void DDS_DataReaderListener_on_requested_incompatible_qos_noop(
    void *listener_data, DDS_DataReader *reader, const struct DDS_RequestedIncompatibleQosStatus *status);
DDS_DLLEXPORT void DDS_DataReaderListener_on_sample_rejected_noop(void *listener_data, DDS_DataReader *reader,
                                                                  const struct DDS_SampleRejectedStatus *status);
DDS_DLLEXPORT void DDS_DataReaderListener_on_liveliness_changed_noop(void *listener_data, DDS_DataReader *reader,
                                                                     const struct DDS_LivelinessChangedStatus *status);
DDS_DLLEXPORT void DDS_DataReaderListener_on_data_available_noop(void *listener_data, DDS_DataReader *reader);
DDS_DLLEXPORT void DDS_DataReaderListener_on_subscription_matched_noop(
    void *listener_data, DDS_DataReader *reader, const struct DDS_SubscriptionMatchedStatus *status);
DDS_DLLEXPORT void DDS_DataReaderListener_on_sample_lost_noop(void *listener_data, DDS_DataReader *reader,
                                                              const struct DDS_SampleLostStatus *status);

typedef void (*DDS_SubscriberListener_DataOnReadersCallback)(void *listener_data, DDS_Subscriber *subscriber);

/* A subscriber listener serves the readers of its subscriber and adds
 * the subscriber's own data-on-readers status. */
struct DDS_SubscriberListener {
    /* As the first member it shares the address of the whole record, so a pointer to the
       subscriber listener can be converted to a reader listener pointer. Moving it would break
       such conversions. Its listener_data is the only one in the record. */
    struct DDS_DataReaderListener as_datareaderlistener;
    DDS_SubscriberListener_DataOnReadersCallback on_data_on_readers;
};
typedef struct DDS_SubscriberListener DDS_SubscriberListener;

/* The nested braces fill the embedded reader listener, which keeps the last NULL tied to
   on_data_on_readers even if the reader record grows. */
#define DDS_SubscriberListener_INITIALIZER \
    { DDS_DataReaderListener_INITIALIZER, NULL }

DDS_DLLEXPORT void DDS_SubscriberListener_on_data_on_readers_noop(void *listener_data, DDS_Subscriber *subscriber);

/* Whether the listener can serve the mask: every reader status of the
 * mask needs its callback (the subscriber's also data on readers).  A
 * null listener or an empty mask passes; with warn set, a listener with an
 * empty mask is warned about. */
DDS_DLLEXPORT DDS_Boolean DDS_DataReader_check_listener_maskI(const struct DDS_DataReaderListener *listener,
                                                              DDS_StatusMask mask, DDS_Boolean warn);
/* Filling all seven reader slots is not enough when the mask holds data on readers: a null
   on_data_on_readers still gives FALSE. */
DDS_DLLEXPORT DDS_Boolean DDS_Subscriber_check_listener_maskI(const struct DDS_SubscriberListener *listener,
                                                              DDS_StatusMask mask, DDS_Boolean warn);

DDS_C_END_DECLS

#endif
