/* Publication: the data-writer and publisher listeners. */
#ifndef DDS_C_PUBLICATION_H
#define DDS_C_PUBLICATION_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_cookie.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_locator.h"
#include "dds_c/dds_c_publication_status.h"

/* Describes how a data writer reports events to the application: a record of function pointers
   plus one untyped pointer that is handed back on the calls. An application starts from the
   initializer, fills in the callbacks it wants and pairs the record with a status mask. The check
   functions compare the two, so that a status selected without a callback is detected. A publisher
   listener wraps the same record, and the no-op functions provide a do-nothing implementation for
   each callback. */
DDS_C_BEGIN_DECLS

struct DDS_OfferedDeadlineMissedStatus;
/* These tags are declared at file scope because C would otherwise treat a struct first named in a
   parameter list as local to that prototype, and the callback types would not match functions
   defined elsewhere. Pointers are all that is used here, so incomplete types are enough. */
struct DDS_OfferedIncompatibleQosStatus;
struct DDS_LivelinessLostStatus;
struct DDS_PublicationMatchedStatus;
struct DDS_ReliableWriterCacheChangedStatus;
struct DDS_ReliableReaderActivityChangedStatus;
struct DDS_AcknowledgmentInfo;
struct DDS_ServiceRequestAcceptedStatus;
struct DDS_VirtualWriterInfo;

typedef void (*DDS_DataWriterListener_OfferedDeadlineMissedCallback)(
    void *listener_data, DDS_DataWriter *writer, const struct DDS_OfferedDeadlineMissedStatus *status);
typedef void (*DDS_DataWriterListener_OfferedIncompatibleQosCallback)(
    void *listener_data, DDS_DataWriter *writer, const struct DDS_OfferedIncompatibleQosStatus *status);
typedef void (*DDS_DataWriterListener_LivelinessLostCallback)(void *listener_data, DDS_DataWriter *writer,
                                                              const struct DDS_LivelinessLostStatus *status);
typedef void (*DDS_DataWriterListener_PublicationMatchedCallback)(void *listener_data, DDS_DataWriter *writer,
                                                                  const struct DDS_PublicationMatchedStatus *status);
typedef void (*DDS_DataWriterListener_ReliableWriterCacheChangedCallback)(
    void *listener_data, DDS_DataWriter *writer, const struct DDS_ReliableWriterCacheChangedStatus *status);
typedef void (*DDS_DataWriterListener_ReliableReaderActivityChangedCallback)(
    void *listener_data, DDS_DataWriter *writer, const struct DDS_ReliableReaderActivityChangedStatus *status);
/* Receives no status struct; the instance handle and the locator describe the event instead. */
typedef void (*DDS_DataWriterListener_DestinationUnreachableCallback)(void *listener_data, DDS_DataWriter *writer,
                                                                      const DDS_InstanceHandle_t *handle,
                                                                      const DDS_Locator_t *destination);
/* The only callback that returns a value. The pointer is untyped, so the application and the code
   that uses it must agree on what it points to. */
typedef void *(*DDS_DataWriterListener_DataRequestCallback)(void *listener_data, DDS_DataWriter *writer,
                                                            const DDS_Cookie_t *cookie);
/* Counterpart of the data request: it receives an untyped instance_data pointer of the kind the
   request returns, together with a cookie. */
typedef void (*DDS_DataWriterListener_DataReturnCallback)(void *listener_data, DDS_DataWriter *writer,
                                                          void *instance_data, const DDS_Cookie_t *cookie);
/* The cookie is the only identification given, neither an instance handle nor the data itself. */
typedef void (*DDS_DataWriterListener_SampleRemovedCallback)(void *listener_data, DDS_DataWriter *writer,
                                                             const DDS_Cookie_t *cookie);
typedef void (*DDS_DataWriterListener_InstanceReplacedCallback)(void *listener_data, DDS_DataWriter *writer,
                                                                const DDS_InstanceHandle_t *handle);
typedef void (*DDS_DataWriterListener_OnApplicationAcknowledgmentCallback)(void *listener_data, DDS_DataWriter *writer,
                                                                           const struct DDS_AcknowledgmentInfo *info);
typedef void (*DDS_DataWriterListener_ServiceRequestAcceptedCallback)(
    void *listener_data, DDS_DataWriter *writer, const struct DDS_ServiceRequestAcceptedStatus *status);
typedef void (*DDS_DataWriterListener_OnEmptyVirtualWriterCallback)(void *listener_data, DDS_DataWriter *writer,
                                                                    const struct DDS_VirtualWriterInfo *info);

/* What a data writer calls back; a null callback is not called.  The
 * record owns nothing. */
struct DDS_DataWriterListener {
    /* Passed as the first argument of the callbacks, which lets one function serve several
       listeners with different state. Since the record does not own it, the application must keep
       the object alive while callbacks can still arrive, and free it afterwards. */
    void *listener_data;
    DDS_DataWriterListener_OfferedDeadlineMissedCallback on_offered_deadline_missed;
    DDS_DataWriterListener_OfferedIncompatibleQosCallback on_offered_incompatible_qos;
    DDS_DataWriterListener_LivelinessLostCallback on_liveliness_lost;
    DDS_DataWriterListener_PublicationMatchedCallback on_publication_matched;
    DDS_DataWriterListener_ReliableWriterCacheChangedCallback on_reliable_writer_cache_changed;
    DDS_DataWriterListener_ReliableReaderActivityChangedCallback on_reliable_reader_activity_changed;
    /* This slot and the next two lie outside the mask check, so a listener can pass the check
       while they are null. */
    DDS_DataWriterListener_DestinationUnreachableCallback on_destination_unreachable;
    DDS_DataWriterListener_DataRequestCallback on_data_request;
    DDS_DataWriterListener_DataReturnCallback on_data_return;
    DDS_DataWriterListener_SampleRemovedCallback on_sample_removed;
    DDS_DataWriterListener_InstanceReplacedCallback on_instance_replaced;
    DDS_DataWriterListener_OnApplicationAcknowledgmentCallback on_application_acknowledgment;
    DDS_DataWriterListener_ServiceRequestAcceptedCallback on_service_request_accepted;
    /* A callback added to this record also needs a function type above, another NULL in the
       initializer and a no-op function below. If it belongs to a writer status, the mask check
       must cover it too. Applications fill this struct themselves, so any change to its layout
       requires them to be rebuilt. */
    DDS_DataWriterListener_OnEmptyVirtualWriterCallback on_empty_virtual_writer;
};
typedef struct DDS_DataWriterListener DDS_DataWriterListener;

/* Fifteen nulls, in field order: one for listener_data and fourteen for the callbacks. Starting
   from this value matters for a local variable, whose unset callbacks would otherwise hold
   indeterminate pointers that do not compare equal to null. */
#define DDS_DataWriterListener_INITIALIZER \
    { NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL }

/* The callbacks of the no-op listener: each does nothing (the data
 * request returns null). */
DDS_DLLEXPORT void DDS_DataWriterListener_on_offered_deadline_missed_noop(
    void *listener_data, DDS_DataWriter *writer, const struct DDS_OfferedDeadlineMissedStatus *status);
/* The parameter list repeats that of the matching callback type exactly, as in the other no-op
   functions, so it can be stored in the listener without a cast. Keep both in step when a
   signature changes. */
DDS_DLLEXPORT void DDS_DataWriterListener_on_offered_incompatible_qos_noop(
    void *listener_data, DDS_DataWriter *writer, const struct DDS_OfferedIncompatibleQosStatus *status);
DDS_DLLEXPORT void DDS_DataWriterListener_on_liveliness_lost_noop(void *listener_data, DDS_DataWriter *writer,
                                                                  const struct DDS_LivelinessLostStatus *status);
DDS_DLLEXPORT void DDS_DataWriterListener_on_publication_matched_noop(
    void *listener_data, DDS_DataWriter *writer, const struct DDS_PublicationMatchedStatus *status);
DDS_DLLEXPORT void DDS_DataWriterListener_on_reliable_writer_cache_changed_noop(
    void *listener_data, DDS_DataWriter *writer, const struct DDS_ReliableWriterCacheChangedStatus *status);
DDS_DLLEXPORT void DDS_DataWriterListener_on_reliable_reader_activity_changed_noop(
    void *listener_data, DDS_DataWriter *writer, const struct DDS_ReliableReaderActivityChangedStatus *status);
DDS_DLLEXPORT void DDS_DataWriterListener_on_destination_unreachable_noop(void *listener_data, DDS_DataWriter *writer,
                                                                          const DDS_InstanceHandle_t *handle,
                                                                          const DDS_Locator_t *destination);
/* The only no-op with a result to give; code that calls on_data_request must therefore be ready
   for a null pointer. */
DDS_DLLEXPORT void *DDS_DataWriterListener_on_data_request_noop(void *listener_data, DDS_DataWriter *writer,
                                                                const DDS_Cookie_t *cookie);
DDS_DLLEXPORT void DDS_DataWriterListener_on_data_return_noop(void *listener_data, DDS_DataWriter *writer,
                                                              void *instance_data, const DDS_Cookie_t *cookie);
DDS_DLLEXPORT void DDS_DataWriterListener_on_sample_removed_noop(void *listener_data, DDS_DataWriter *writer,
                                                                 const DDS_Cookie_t *cookie);
DDS_DLLEXPORT void DDS_DataWriterListener_on_instance_replaced_noop(void *listener_data, DDS_DataWriter *writer,
                                                                    const DDS_InstanceHandle_t *handle);
/* Spelled acknowledgement here, while the field and the callback type say acknowledgment; a macro
   that builds function names from field names would miss it. */
DDS_DLLEXPORT void DDS_DataWriterListener_on_application_acknowledgement_noop(
    void *listener_data, DDS_DataWriter *writer, const struct DDS_AcknowledgmentInfo *info);
DDS_DLLEXPORT void DDS_DataWriterListener_on_service_request_accepted_noop(
    void *listener_data, DDS_DataWriter *writer, const struct DDS_ServiceRequestAcceptedStatus *status);
DDS_DLLEXPORT void DDS_DataWriterListener_on_empty_virtual_writer_noop(void *listener_data, DDS_DataWriter *writer,
                                                                       const struct DDS_VirtualWriterInfo *info);

/* A publisher listener serves the writers of its publisher. */
struct DDS_PublisherListener {
    /* Being the first member, it shares its address with the publisher listener, so a pointer to
       the one can be converted to a pointer to the other. Keep it first if members are added.
       Callbacks are reached through it, for example
       listener.as_datawriterlistener.on_liveliness_lost. */
    struct DDS_DataWriterListener as_datawriterlistener;
};
typedef struct DDS_PublisherListener DDS_PublisherListener;

/* Expands to nested braces, the outer pair for the publisher listener and the inner one for the
   embedded record, so it follows changes to the writer initializer by itself. */
#define DDS_PublisherListener_INITIALIZER \
    { DDS_DataWriterListener_INITIALIZER }

/* Whether the listener can serve the mask: every writer status of the
 * mask needs its callback (the destination-unreachable, data-request and
 * data-return callbacks are not asked for).  A null listener or an empty
 * mask passes; with warn set, a listener with an empty mask is warned
 * about. */
DDS_DLLEXPORT DDS_Boolean DDS_DataWriter_check_listener_maskI(const struct DDS_DataWriterListener *listener,
                                                              DDS_StatusMask mask, DDS_Boolean warn);
/* A publisher listener adds no callbacks of its own, so the embedded writer record is what can be
   tested. For example, with on_liveliness_lost as the only callback set, a mask of just the
   liveliness-lost status passes; adding the publication-matched status makes it fail, because
   on_publication_matched is null. */
DDS_DLLEXPORT DDS_Boolean DDS_Publisher_check_listener_maskI(const struct DDS_PublisherListener *listener,
                                                             DDS_StatusMask mask, DDS_Boolean warn);

DDS_C_END_DECLS

#endif
