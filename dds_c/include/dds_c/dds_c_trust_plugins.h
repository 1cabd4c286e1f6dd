/* The interface between a participant and a security plug-in set: the
 * suite of operation tables the set's create function fills in, the
 * exception record its operations report failures through, and the create
 * function itself.  The layout of the suite is fixed: a plug-in library
 * built against this header fills it slot by slot. */
#ifndef DDS_C_TRUST_PLUGINS_H
#define DDS_C_TRUST_PLUGINS_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_builtin_topic_members.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_policy_property.h"

/* Lets a participant drive security plug-ins through tables of function pointers. A create
   function builds a suite from properties, the validity checks look for missing mandatory slots,
   and the participant then calls the four tables. Handles link them: authentication's identity
   handle goes to access control, which answers with a permissions handle, and both go to
   cryptography, whose crypto handles key the transforms. For a remote participant, the handshake's
   shared secret joins them. What a table hands out goes back through its return or unregister
   slots, and the suite ends with shutdown, where present, and then delete_function. */
DDS_C_BEGIN_DECLS

struct REDAWorker;
/* Struct tags used by the operation types are declared here first. In C, a tag first seen inside a
   parameter list belongs to that one prototype, and its pointers would not match the same tag
   elsewhere. The operations need pointers alone, so the definitions can stay out of this header. */
struct REDABuffer;
struct DDS_Time_t;
struct DDS_EndpointTrustAlgorithmInfo;
struct DDS_DomainParticipantImpl;

/* The failure a plug-in operation reports.  The caller zeroes it before
 * the call; a plug-in may also be handed none (null). */
typedef struct DDS_TrustPluginException {
    /* Text owned by the plug-in, or null. */
    const char *message;
    /* DDS_TRUST_PLUGIN_EXCEPTION_CODE_SECURITY: refused for security
     * reasons. */
    DDS_Long code;
    /* A second number reported beside code. Named values are defined below for code alone, so a
       reader of the record can branch on code but has to take this one as plug-in specific. */
    DDS_Long minor_code;
} DDS_TrustPluginException;

/* Plug-in libraries compile this number in, so a changed value would make a library that is
   already built report a different failure. */
#define DDS_TRUST_PLUGIN_EXCEPTION_CODE_SECURITY 25
/* The identity asked about has no subject name. */
#define DDS_TRUST_PLUGIN_EXCEPTION_CODE_NO_SUBJECT 24

/* Results of the subject-name text operation. */
#define DDS_TRUST_SUBJECT_NAME_OK          0
/* Zero is the success value, so the result must be compared by name. Tested as a DDS_Boolean it
   would read backwards: OK (0) as false and ERROR (1) as true. */
#define DDS_TRUST_SUBJECT_NAME_ERROR       1
#define DDS_TRUST_SUBJECT_NAME_UNSUPPORTED 2
/* The caller can retry after this one. With *size 10 and a text that needs 40, the answer is 3 and
   *size holds 40, so a second call with a buffer of 40 has enough room. */
#define DDS_TRUST_SUBJECT_NAME_TOO_SMALL   3

/* An operation the participant does not call through this header's types
 * yet: stored as an untyped function address. */
typedef void (*DDS_TrustPluginFunction)(void);

/* An opaque handle a plug-in gives out; null means none. */
typedef void *DDS_TrustHandle;

/* A participant's security attributes as access control gives them and
 * authentication may adjust them. */
typedef struct DDS_ParticipantTrustAttributes {
    /* The record passes through three tables. Access control writes it in
       get_participant_sec_attributes, authentication takes it writable in
       set_participant_sec_attributes, and cryptography reads it as const in
       register_local_participant. What cryptography sees can therefore differ from what access
       control wrote, and the three steps must keep that order. */
    DDS_Boolean allow_unauthenticated_participants;
    DDS_Boolean is_access_protected;
    DDS_Boolean is_rtps_protected;
    DDS_Boolean is_rtps_psk_protected;
    DDS_Boolean is_discovery_protected;
    DDS_Boolean is_liveliness_protected;
    /* Named filler. With a one-octet DDS_Boolean the six flags and these two octets make 8, so the
       32-bit word that follows starts aligned without hidden padding. */
    DDS_Octet reserved[2];
    DDS_UnsignedLong plugin_participant_attributes;
    DDS_UnsignedLong reserved_word;
    /* With one-octet flags and 32-bit words the record reaches octet 16 here (6 + 2 + 4 + 4),
       which suits the pointers in a sequence. Its storage is the reason the record goes back
       through return_participant_sec_attributes instead of being dropped. */
    struct DDS_PropertySeq properties;
    /* Embedded by value, so its size is part of the layout that plug-ins are compiled with. A
       member added to DDS_ParticipantTrustAlgorithmInfo would shift extra_words and enlarge this
       record too. */
    DDS_ParticipantTrustAlgorithmInfo algorithm_info;
    /* The two words count towards the record's size, and a plug-in that fills or copies the whole
       record touches them. Dropping them would make the two sides disagree about that size. */
    DDS_UnsignedLong extra_words[2];
} DDS_ParticipantTrustAttributes;

/* An endpoint's security attributes as access control gives them. */
typedef struct DDS_EndpointTrustAttributes {
    /* The first four flags have the same names and order as those of DDS_TopicTrustAttributes, but
       the types are separate. Copy between them member by member, since this record goes on with
       flags the topic record lacks. */
    DDS_Boolean is_read_protected;
    DDS_Boolean is_write_protected;
    DDS_Boolean is_discovery_protected;
    DDS_Boolean is_liveliness_protected;
    /* Submessage and payload protection are separate levels with separate transforms. This flag
       concerns the datawriter and datareader submessage transforms, the next one the
       serialized-data transforms, and an endpoint can have both. */
    DDS_Boolean is_submessage_protected;
    DDS_Boolean is_payload_protected;
    DDS_Boolean is_key_protected;
    /* Seven flags come before this word, so with a one-octet DDS_Boolean the compiler adds one
       hidden padding octet (7 + 1 = 8). The participant record names its filler, while here the
       gap has no name and its content is unspecified. */
    DDS_UnsignedLong plugin_endpoint_attributes;
    /* Storage held here is what return_datawriter_sec_attributes and
       return_datareader_sec_attributes take back. The record must be returned through the slot
       that matches the one which filled it. */
    struct DDS_PropertySeq properties;
    DDS_UnsignedLong required_mask;
    DDS_UnsignedLong supported_mask;
} DDS_EndpointTrustAttributes;

/* A topic's protection as access control gives it. */
typedef struct DDS_TopicTrustAttributes {
    /* Filled by get_topic_sec_attributes. The record is four plain flags with no sequence, which
       is why access control has no return operation for it, unlike the participant and endpoint
       records. */
    DDS_Boolean is_read_protected;
    DDS_Boolean is_write_protected;
    DDS_Boolean is_discovery_protected;
    DDS_Boolean is_liveliness_protected;
} DDS_TopicTrustAttributes;

/* The QoS and discovery records stay incomplete types here. Access control and authentication
   receive them by const pointer, so a plug-in includes the defining headers of those it reads. */
struct DDS_DomainParticipantQos;
struct DDS_DataWriterQos;
struct DDS_DataReaderQos;
struct DDS_TopicQos;
struct DDS_PartitionQosPolicy;
struct DDS_ParticipantBuiltinTopicData;
struct DDS_PublicationBuiltinTopicData;
struct DDS_SubscriptionBuiltinTopicData;

/* The table tags come before the definitions because DDS_TrustOverheadFunction, below, already
   takes a pointer to the cryptography table. */
struct DDS_TrustLoggingPlugin;
struct DDS_TrustInterceptorPlugin;
struct DDS_TrustAuthenticationPlugin;

/* A protection overhead in octets, asked of the cryptography plug-in with
 * a zeroed scratch record. */
typedef DDS_UnsignedLong (*DDS_TrustOverheadFunction)(struct DDS_TrustInterceptorPlugin *self, DDS_Long unused,
                                                      DDS_ParticipantTrustInterceptorAlgorithmInfo *scratch);
struct DDS_TrustAccessControlPlugin;
struct DDS_TrustPluginSuite;

/* The security log: 6 slots. */
typedef struct DDS_TrustLoggingPlugin {
    /* The four tables each begin with two reserved slots. They have to stay even where nothing
       reads them, because a plug-in finds an operation by its position: log is slot 2 of this
       table, counted from zero. */
    void *reserved0;
    void *reserved1;
    /* self points at this table, which lies inside the suite by value. The operation gets no
       pointer to the suite itself, so a plug-in that needs its wider state has to work back from
       the table's address. */
    DDS_Boolean (*log)(struct DDS_TrustLoggingPlugin *self, DDS_Long level, const char *message, const char *category,
                       DDS_TrustPluginException *ex);
    /* Holds slot 3 so that set_domain_participant stays at slot 4 and delete_function at slot 5. */
    void *reserved3;
    /* The authentication table has an operation of the same name. The two are separate slots with
       separate self pointers, so setting the participant on one table says nothing to the other. */
    DDS_Boolean (*set_domain_participant)(struct DDS_TrustLoggingPlugin *self,
                                          struct DDS_DomainParticipantImpl *participant, DDS_TrustPluginException *ex);
    /* Takes no exception record, so the returned flag is the whole report of a failure. It is a
       different slot from the suite's own delete_function, which releases the suite. */
    DDS_Boolean (*delete_function)(struct DDS_TrustLoggingPlugin *self);
} DDS_TrustLoggingPlugin;

/* Cryptography (the interceptor): 47 slots. */
typedef struct DDS_TrustInterceptorPlugin {
    void *reserved0;
    void *reserved1;
    /* The identity comes from validate_local_identity and the permissions from
       validate_local_permissions, so both must have succeeded first. algorithms is writable while
       properties and attributes are const. The handle returned is the local_crypto or
       participant_crypto that later calls ask for, and null means the registration failed. */
    DDS_TrustHandle (*register_local_participant)(struct DDS_TrustInterceptorPlugin *self,
                                                  DDS_ParticipantTrustInterceptorAlgorithmInfo *algorithms,
                                                  DDS_TrustHandle identity, DDS_TrustHandle permissions,
                                                  const DDS_PropertyQosPolicy *properties,
                                                  const DDS_ParticipantTrustAttributes *attributes,
                                                  DDS_TrustPluginException *ex);
    /* Needs the local participant's handle and everything learned about the remote one: its
       identity, its permissions and the secret from the handshake. The four are plain
       DDS_TrustHandle values in a row, so the compiler accepts them in any order and a swap shows
       up at run time. */
    DDS_TrustHandle (*register_matched_remote_participant)(struct DDS_TrustInterceptorPlugin *self,
                                                           DDS_TrustHandle local_crypto,
                                                           DDS_TrustHandle remote_identity,
                                                           DDS_TrustHandle remote_permissions,
                                                           DDS_TrustHandle shared_secret, DDS_TrustPluginException *ex);
    /* algorithms starts with every bit set; the plug-in writes the
     * endpoint's two algorithm words into it. */
    DDS_TrustHandle (*register_local_datawriter)(struct DDS_TrustInterceptorPlugin *self,
                                                 struct DDS_EndpointTrustAlgorithmInfo *algorithms,
                                                 DDS_TrustHandle participant_crypto,
                                                 const struct DDS_PropertySeq *properties,
                                                 const DDS_EndpointTrustAttributes *attributes, const DDS_GUID_t *guid,
                                                 DDS_TrustPluginException *ex);
    /* Makes a handle for one remote reader as seen by one local writer, so it is called for each
       pair. Two local writers that both match three remote readers take 2 x 3 = 6 calls and give 6
       handles to unregister. */
    DDS_TrustHandle (*register_matched_remote_datareader)(struct DDS_TrustInterceptorPlugin *self,
                                                          DDS_TrustHandle local_writer_crypto,
                                                          DDS_TrustHandle remote_participant_crypto,
                                                          DDS_TrustHandle shared_secret, DDS_TrustPluginException *ex);
    /* Mirrors register_local_datawriter, and algorithms follows the same rule: every bit set on
       entry, the endpoint's words written by the plug-in. The two slots have identical types, so a
       table with the two swapped still compiles. */
    DDS_TrustHandle (*register_local_datareader)(struct DDS_TrustInterceptorPlugin *self,
                                                 struct DDS_EndpointTrustAlgorithmInfo *algorithms,
                                                 DDS_TrustHandle participant_crypto,
                                                 const struct DDS_PropertySeq *properties,
                                                 const DDS_EndpointTrustAttributes *attributes, const DDS_GUID_t *guid,
                                                 DDS_TrustPluginException *ex);
    /* The reader-side pair registration. The local endpoint comes first and the remote participant
       second, as in register_matched_remote_datareader, and the handle again stands for one pair. */
    DDS_TrustHandle (*register_matched_remote_datawriter)(struct DDS_TrustInterceptorPlugin *self,
                                                          DDS_TrustHandle local_reader_crypto,
                                                          DDS_TrustHandle remote_participant_crypto,
                                                          DDS_TrustHandle shared_secret, DDS_TrustPluginException *ex);
    /* Optional, both or neither. */
    DDS_Boolean (*preunregister_datawriter)(struct DDS_TrustInterceptorPlugin *self, DDS_TrustHandle crypto,
                                            DDS_TrustPluginException *ex);
    DDS_Boolean (*preunregister_datareader)(struct DDS_TrustInterceptorPlugin *self, DDS_TrustHandle crypto,
                                            DDS_TrustPluginException *ex);
    /* Takes both local and remote participant handles, since the table has no separate slot for
       remote ones. Endpoint handles were registered from these, so the endpoints should be
       unregistered before their participant. */
    DDS_Boolean (*unregister_participant)(struct DDS_TrustInterceptorPlugin *self, DDS_TrustHandle crypto,
                                          DDS_TrustPluginException *ex);
    /* Takes handles from register_local_datawriter and from register_matched_remote_datawriter
       alike. A remote writer's handle belongs here even though it was made for a local reader. */
    DDS_Boolean (*unregister_datawriter)(struct DDS_TrustInterceptorPlugin *self, DDS_TrustHandle crypto,
                                         DDS_TrustPluginException *ex);
    /* The counterpart for handles from register_local_datareader and
       register_matched_remote_datareader. */
    DDS_Boolean (*unregister_datareader)(struct DDS_TrustInterceptorPlugin *self, DDS_TrustHandle crypto,
                                         DDS_TrustPluginException *ex);
    /* The participant crypto tokens the local participant sends the
     * remote one. */
    DDS_Boolean (*create_local_participant_interceptor_state)(struct DDS_TrustInterceptorPlugin *self,
                                                              struct DDS_DataHolderSeq *tokens,
                                                              DDS_TrustHandle local_crypto,
                                                              DDS_TrustHandle remote_crypto,
                                                              DDS_TrustPluginException *ex);
    /* Installs on this side what the remote participant produced with
       create_local_participant_interceptor_state. Argument order differs between the two: the
       create form puts its output, tokens, first, while here tokens is a const input and follows
       the handles. */
    DDS_Boolean (*set_remote_participant_interceptor_state)(struct DDS_TrustInterceptorPlugin *self,
                                                            DDS_TrustHandle local_crypto, DDS_TrustHandle remote_crypto,
                                                            const struct DDS_DataHolderSeq *tokens,
                                                            DDS_TrustPluginException *ex);
    /* An endpoint's crypto tokens for one remote endpoint, and the remote
     * endpoint's tokens installed (local handle first). */
    DDS_Boolean (*create_local_datawriter_interceptor_state)(struct DDS_TrustInterceptorPlugin *self,
                                                             struct DDS_DataHolderSeq *tokens,
                                                             DDS_TrustHandle local_writer_crypto,
                                                             DDS_TrustHandle remote_reader_crypto,
                                                             DDS_TrustPluginException *ex);
    /* Called on the reader's side, with the tokens the remote writer made for this reader. Until
       they are installed, the pair's handles lack the remote writer's key material, so its
       protected data cannot be opened. */
    DDS_Boolean (*set_remote_datawriter_interceptor_state)(struct DDS_TrustInterceptorPlugin *self,
                                                           DDS_TrustHandle local_reader_crypto,
                                                           DDS_TrustHandle remote_writer_crypto,
                                                           const struct DDS_DataHolderSeq *tokens,
                                                           DDS_TrustPluginException *ex);
    /* The reader's half of the exchange. Endpoint tokens flow both ways, because a reader also
       sends submessages of its own that the writer has to check. */
    DDS_Boolean (*create_local_datareader_interceptor_state)(struct DDS_TrustInterceptorPlugin *self,
                                                             struct DDS_DataHolderSeq *tokens,
                                                             DDS_TrustHandle local_reader_crypto,
                                                             DDS_TrustHandle remote_writer_crypto,
                                                             DDS_TrustPluginException *ex);
    /* Called on the writer's side, so the local writer's handle comes first. In the two endpoint
       set operations the first handle is the receiver of the tokens and the second is their
       origin. */
    DDS_Boolean (*set_remote_datareader_interceptor_state)(struct DDS_TrustInterceptorPlugin *self,
                                                           DDS_TrustHandle local_writer_crypto,
                                                           DDS_TrustHandle remote_reader_crypto,
                                                           const struct DDS_DataHolderSeq *tokens,
                                                           DDS_TrustPluginException *ex);
    /* Takes one handle and no remote endpoint: the tokens go into the local writer's own state
       instead of describing a peer. */
    DDS_Boolean (*set_local_datawriter_interceptor_state)(struct DDS_TrustInterceptorPlugin *self,
                                                          DDS_TrustHandle writer_crypto,
                                                          const struct DDS_DataHolderSeq *tokens,
                                                          DDS_TrustPluginException *ex);
    /* Gives back the tokens a crypto-token message carries. */
    DDS_Boolean (*return_interceptor_state)(struct DDS_TrustInterceptorPlugin *self, struct DDS_DataHolderSeq *tokens,
                                            DDS_TrustPluginException *ex);
    /* Works in place: tokens is not const and there is no separate output, so the caller's
       sequence holds the transformed tokens afterwards. Keep a copy beforehand if the plain form
       is still needed. */
    DDS_Boolean (*transform_outgoing_local_datawriter_interceptor_state)(struct DDS_TrustInterceptorPlugin *self,
                                                                         DDS_TrustHandle writer_crypto,
                                                                         struct DDS_DataHolderSeq *tokens, void *c,
                                                                         struct REDAWorker *worker,
                                                                         DDS_TrustPluginException *ex);
    /* The reverse direction, also in place and with the same signature as the outgoing form.
       Swapping the two slots would compile. */
    DDS_Boolean (*transform_incoming_local_datawriter_interceptor_state)(struct DDS_TrustInterceptorPlugin *self,
                                                                         DDS_TrustHandle writer_crypto,
                                                                         struct DDS_DataHolderSeq *tokens, void *c,
                                                                         struct REDAWorker *worker,
                                                                         DDS_TrustPluginException *ex);
    /* A writer's serialized sample protected into out (its length the
     * room on entry, the size written on return); key_revision 0 is the
     * active key. */
    DDS_Boolean (*transform_outgoing_serialized_data)(struct DDS_TrustInterceptorPlugin *self, struct REDABuffer *out,
                                                      const struct REDABuffer *in, DDS_Long key_revision,
                                                      DDS_TrustHandle writer_crypto, struct REDAWorker *worker,
                                                      DDS_TrustPluginException *ex);
    /* A submessage protected for the receivers' list, from index on.  For
     * the participant's volatile-secure writer (reader) the list is the
     * crypto handle of the one remote reader (writer) it goes to, keyed
     * by the pair's key exchange. */
    DDS_Boolean (*transform_outgoing_datawriter_submessage)(struct DDS_TrustInterceptorPlugin *self,
                                                            struct REDABuffer *out, const struct REDABuffer *in,
                                                            DDS_Long index, DDS_TrustHandle writer_crypto,
                                                            void *reader_cryptos, struct REDAWorker *worker,
                                                            DDS_TrustPluginException *ex);
    /* The reader's counterpart of the writer transform above: same buffers and index, with a
       reader's handle first and the list of writers after it. */
    DDS_Boolean (*transform_outgoing_datareader_submessage)(struct DDS_TrustInterceptorPlugin *self,
                                                            struct REDABuffer *out, const struct REDABuffer *in,
                                                            DDS_Long index, DDS_TrustHandle reader_crypto,
                                                            void *writer_cryptos, struct REDAWorker *worker,
                                                            DDS_TrustPluginException *ex);
    /* Protects a whole message instead of one submessage. index walks the remote_cryptos list as
       in the submessage transforms, and last_receiver tells the plug-in that the walk ends with
       this call. */
    DDS_Boolean (*transform_outgoing_rtps_message)(struct DDS_TrustInterceptorPlugin *self, struct REDABuffer *out,
                                                   const struct REDABuffer *in, DDS_Long index,
                                                   DDS_TrustHandle local_crypto, void *remote_cryptos,
                                                   DDS_Boolean last_receiver, struct REDAWorker *worker,
                                                   DDS_TrustPluginException *ex);
    /* Same argument list as the transform above, so the compiler cannot tell the two apart. The
       receiver has to undo this form with transform_incoming_rtps_message_with_preshared_secret. */
    DDS_Boolean (*transform_outgoing_rtps_message_with_preshared_secret)(
        struct DDS_TrustInterceptorPlugin *self, struct REDABuffer *out, const struct REDABuffer *in, DDS_Long index,
        DDS_TrustHandle local_crypto, void *remote_cryptos, DDS_Boolean last_receiver, struct REDAWorker *worker,
        DDS_TrustPluginException *ex);
    /* Classifies a secure submessage: 2 a writer's, 3 a reader's (1 one
     * under the sending participant's own key).  The bundled plug-in
     * reads b and c as DDS_TrustHandle out-arguments for the writer's and the
     * reader's crypto handles it finds (the remote one and the local one
     * matched with it), d as the REDABuffer holding the submessage from
     * its prefix on, e and f as the receiving and the sending
     * participant's crypto handles. */
    DDS_Boolean (*preprocess_interceptor_submsg)(struct DDS_TrustInterceptorPlugin *self, DDS_Long *category, void *b,
                                                 void *c, void *d, void *e, void *f, DDS_TrustPluginException *ex);
    /* Incoming messages have one sender, so this takes a single remote handle where the outgoing
       form takes a list with an index. in is const and the plain message goes to out. */
    DDS_Boolean (*transform_incoming_rtps_message_with_preshared_secret)(
        struct DDS_TrustInterceptorPlugin *self, struct REDABuffer *out, const struct REDABuffer *in,
        DDS_TrustHandle local_crypto, DDS_TrustHandle remote_crypto, struct REDAWorker *worker,
        DDS_TrustPluginException *ex);
    /* The local participant's handle comes before the remote one, and both have the same type, so
       a swapped call compiles. It has the same signature as the pre-shared form above and undoes
       transform_outgoing_rtps_message. */
    DDS_Boolean (*transform_incoming_rtps_message)(struct DDS_TrustInterceptorPlugin *self, struct REDABuffer *out,
                                                   const struct REDABuffer *in, DDS_TrustHandle local_crypto,
                                                   DDS_TrustHandle remote_crypto, struct REDAWorker *worker,
                                                   DDS_TrustPluginException *ex);
    /* Used when preprocess_interceptor_submsg reports category 2, a writer's submessage. The
       receiving reader's handle comes first here, while in the outgoing form the writer's comes
       first: in both, the local endpoint leads. */
    DDS_Boolean (*transform_incoming_datawriter_submessage)(struct DDS_TrustInterceptorPlugin *self,
                                                            struct REDABuffer *out, const struct REDABuffer *in,
                                                            DDS_TrustHandle reader_crypto,
                                                            DDS_TrustHandle writer_crypto, struct REDAWorker *worker,
                                                            DDS_TrustPluginException *ex);
    /* The category 3 case, a reader's submessage that arrives at a local writer, so the writer's
       handle leads. */
    DDS_Boolean (*transform_incoming_datareader_submessage)(struct DDS_TrustInterceptorPlugin *self,
                                                            struct REDABuffer *out, const struct REDABuffer *in,
                                                            DDS_TrustHandle writer_crypto,
                                                            DDS_TrustHandle reader_crypto, struct REDAWorker *worker,
                                                            DDS_TrustPluginException *ex);
    /* Opens what transform_outgoing_serialized_data produced. That one takes a key_revision and
       this one does not, so the plug-in must find the right key from the data or from the state
       behind the two handles. */
    DDS_Boolean (*transform_incoming_serialized_data)(struct DDS_TrustInterceptorPlugin *self, struct REDABuffer *out,
                                                      const struct REDABuffer *in, DDS_TrustHandle reader_crypto,
                                                      DDS_TrustHandle writer_crypto, struct REDAWorker *worker,
                                                      DDS_TrustPluginException *ex);
    /* The largest protected form of a serialized sample of size. */
    DDS_Long (*get_transformed_outgoing_serialized_sample_size)(struct DDS_TrustInterceptorPlugin *self, DDS_Long size);
    /* The overhead slots here share one function type, so one stored in the wrong place compiles
       and yields wrong buffer sizes. The type has no exception argument, so a failure cannot be
       told apart from a number of octets. */
    DDS_TrustOverheadFunction get_metadata_protection_overhead;
    DDS_TrustOverheadFunction get_metadata_protection_overhead_2;
    DDS_TrustOverheadFunction get_rtps_protection_overhead;
    /* Despite its name this slot has the overhead type. It receives no message size, so its result
       cannot depend on one: the caller has to add it to the length of the message. */
    DDS_TrustOverheadFunction get_transformed_rtps_message_with_preshared_secret_max_serialized_size;
    /* Key revisions (optional, as a group). */
    DDS_Boolean (*create_local_key_revision)(struct DDS_TrustInterceptorPlugin *self, DDS_Long *revision,
                                             DDS_TrustHandle local_crypto, DDS_TrustPluginException *ex);
    /* Both sequences are outputs, one for the newest revision and one for the set of them. The
       revision must have been made by create_local_key_revision first, and each sequence then goes
       back through return_local_key_revision_tokens. */
    DDS_Boolean (*create_local_key_revision_tokens)(struct DDS_TrustInterceptorPlugin *self,
                                                    struct DDS_DataHolderSeq *latest,
                                                    struct DDS_DataHolderSeq *all_revisions, DDS_Long count,
                                                    DDS_TrustHandle local_crypto, DDS_TrustPluginException *ex);
    /* Runs on the receiving side, with the remote participant's handle as the one that gains keys.
       It takes no local handle, unlike set_remote_participant_interceptor_state. */
    DDS_Boolean (*set_remote_key_revision_tokens)(struct DDS_TrustInterceptorPlugin *self, void *unused,
                                                  DDS_TrustHandle remote_crypto, const struct DDS_DataHolderSeq *tokens,
                                                  DDS_TrustPluginException *ex);
    /* Takes one sequence, so the two filled by create_local_key_revision_tokens need two calls. */
    DDS_Boolean (*return_local_key_revision_tokens)(struct DDS_TrustInterceptorPlugin *self,
                                                    struct DDS_DataHolderSeq *tokens, DDS_TrustPluginException *ex);
    /* Separate from creation so that the new revision's tokens can reach the remote participants
       before data is protected with it. Activated earlier, it would give receivers samples for
       which they have no key yet. revision is the number create_local_key_revision wrote. */
    DDS_Boolean (*activate_local_key_revision)(struct DDS_TrustInterceptorPlugin *self, DDS_TrustHandle local_crypto,
                                               DDS_Long revision, DDS_TrustPluginException *ex);
    /* Protects again a sample that was already transformed. It has no key_revision argument,
       unlike transform_outgoing_serialized_data, so the caller cannot choose the revision here. */
    DDS_Boolean (*retransform_outgoing_serialized_data)(struct DDS_TrustInterceptorPlugin *self, struct REDABuffer *out,
                                                        const struct REDABuffer *in, DDS_TrustHandle writer_crypto,
                                                        struct REDAWorker *worker, DDS_TrustPluginException *ex);
    /* Differs from the slot above by the tokens, which accompany samples read back from a stored
       history, and by last_sample, which tells the plug-in where the run of samples ends. */
    DDS_Boolean (*retransform_outgoing_serialized_data_from_durable_writer_history)(
        struct DDS_TrustInterceptorPlugin *self, struct REDABuffer *out, const struct REDABuffer *in,
        DDS_TrustHandle writer_crypto, const struct DDS_DataHolderSeq *tokens, DDS_Boolean last_sample,
        struct REDAWorker *worker, DDS_TrustPluginException *ex);
    /* Hands new properties to a table that already exists, whereas the create function takes them
       once at the start. Authentication has a matching slot. The logging and access control tables
       have none. */
    DDS_Boolean (*set_properties)(struct DDS_TrustInterceptorPlugin *self, const DDS_PropertyQosPolicy *properties,
                                  DDS_TrustPluginException *ex);
} DDS_TrustInterceptorPlugin;

/* The results of the identity validation and handshake operations. */
#define DDS_TRUST_VALIDATION_OK                        0
/* Non-zero, while the OK result is zero. Code that treats these answers as a DDS_Boolean would
   take this failure for success, so compare with the names. */
#define DDS_TRUST_VALIDATION_FAILED                    1
/* Nothing was refused: the same operation is to be called again later, so the caller has to keep
   its arguments and handles alive. */
#define DDS_TRUST_VALIDATION_PENDING_RETRY             2
/* This side opens the handshake, so the next call is begin_handshake_request. */
#define DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_REQUEST 3
/* The other side has to speak next. The caller waits for its message and then passes it to
   begin_handshake_reply, or to process_handshake once it holds a handshake handle. */
#define DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_MESSAGE 4
/* The handshake is complete here, but the message just written must still be sent, or the other
   side stays waiting. A caller that treats this like plain OK would leave the peer unfinished. */
#define DDS_TRUST_VALIDATION_OK_FINAL_MESSAGE          5

/* Authentication: 35 slots. */
typedef struct DDS_TrustAuthenticationPlugin {
    void *reserved0;
    void *reserved1;
    /* The plug-in may replace the candidate GUID, so the participant has to go on with
       adjusted_guid. The identity written here is the input of most later local steps, from
       get_identity_token to validate_local_permissions. */
    DDS_Long (*validate_local_identity)(struct DDS_TrustAuthenticationPlugin *self, DDS_TrustHandle *identity,
                                        DDS_GUID_t *adjusted_guid, DDS_Long domain_id,
                                        const struct DDS_DomainParticipantQos *qos, const DDS_GUID_t *candidate_guid,
                                        DDS_TrustPluginException *ex);
    /* Fills a caller's record with contents the plug-in owns, which go back through
       return_identity_token. */
    DDS_Boolean (*get_identity_token)(struct DDS_TrustAuthenticationPlugin *self, DDS_DataHolder *token,
                                      DDS_TrustHandle identity, DDS_TrustPluginException *ex);
    /* Links two tables: the credential and the token are those access control gives in
       get_permissions_credential_token and get_permissions_token. Local permissions must therefore
       be validated first, and this call has to precede the handshake, which carries them to the
       peer. */
    DDS_Boolean (*set_permissions_credential_and_token)(struct DDS_TrustAuthenticationPlugin *self,
                                                        DDS_TrustHandle identity, const DDS_DataHolder *credential,
                                                        const DDS_DataHolder *token, DDS_TrustPluginException *ex);
    /* The validation and handshake operations answer one of the
     * DDS_TRUST_VALIDATION_* results. */
    DDS_Long (*validate_remote_identity)(struct DDS_TrustAuthenticationPlugin *self, DDS_TrustHandle *remote_identity,
                                         DDS_DataHolder *local_auth_request_token,
                                         const DDS_DataHolder *remote_auth_request_token,
                                         DDS_TrustHandle local_identity, const DDS_DataHolder *remote_identity_token,
                                         const DDS_GUID_t *remote_guid, DDS_TrustPluginException *ex);
    /* Answers a DDS_Long where 0 is the good result, not a flag. expiration is an output that says
       when the identity stops holding. */
    DDS_Long (*validate_identity_status)(struct DDS_TrustAuthenticationPlugin *self, struct DDS_Time_t *expiration,
                                         DDS_TrustHandle identity, DDS_TrustPluginException *ex);
    /* Opens the handshake on the initiator's side. The identities are ordered by role, not by
       side: here the initiator is the local participant. The message written must be sent, and
       later given back through return_handshake_message_token. */
    DDS_Long (*begin_handshake_request)(struct DDS_TrustAuthenticationPlugin *self, DDS_TrustHandle *handshake,
                                        DDS_DataHolder *handshake_message_out, DDS_TrustHandle initiator_identity,
                                        DDS_TrustHandle replier_identity,
                                        const DDS_OctetSeq *serialized_local_participant_data,
                                        DDS_TrustPluginException *ex);
    /* The answer to a received request. The identity order is unchanged, so now the second one,
       the replier, is local. Passing the local identity first out of habit would reverse the
       roles. */
    DDS_Long (*begin_handshake_reply)(struct DDS_TrustAuthenticationPlugin *self, DDS_TrustHandle *handshake,
                                      DDS_DataHolder *handshake_message_out, const DDS_DataHolder *handshake_message_in,
                                      DDS_TrustHandle initiator_identity, DDS_TrustHandle replier_identity,
                                      const DDS_OctetSeq *serialized_local_participant_data,
                                      DDS_TrustPluginException *ex);
    /* Takes the handle by value because one of the begin operations made it. In a normal run A
       calls begin_handshake_request, B answers with begin_handshake_reply, A processes the reply
       and gets 5 with a last message to send, and B processes that message and gets 0. */
    DDS_Long (*process_handshake)(struct DDS_TrustAuthenticationPlugin *self, DDS_DataHolder *handshake_message_out,
                                  const DDS_DataHolder *handshake_message_in, DDS_TrustHandle handshake,
                                  DDS_TrustPluginException *ex);
    /* Releases the messages that the two begin operations and process_handshake write. Each must
       have been sent or copied before it is returned. */
    DDS_Boolean (*return_handshake_message_token)(struct DDS_TrustAuthenticationPlugin *self, DDS_DataHolder *token,
                                                  DDS_TrustPluginException *ex);
    /* Links back to access control: this token is the remote_credential_token of
       validate_remote_permissions. It comes from the handshake handle, so fetch it before that
       handle is returned. */
    DDS_Boolean (*get_authenticated_peer_credential_token)(struct DDS_TrustAuthenticationPlugin *self,
                                                           DDS_DataHolder *token, DDS_TrustHandle handshake,
                                                           DDS_TrustPluginException *ex);
    /* Optional: the local identity-credential token of the identity. */
    DDS_Boolean (*get_local_credential_token)(struct DDS_TrustAuthenticationPlugin *self, DDS_DataHolder *token,
                                              DDS_TrustHandle identity, DDS_TrustPluginException *ex);
    /* The secret a completed handshake agreed on. */
    DDS_Boolean (*get_shared_secret)(struct DDS_TrustAuthenticationPlugin *self, DDS_TrustHandle *shared_secret,
                                     DDS_TrustHandle handshake, void *lookup, DDS_TrustHandle remote_identity,
                                     DDS_TrustPluginException *ex);
    /* The secret is an argument of the remote participant's registration and also of the remote
       reader's and writer's. It has to stay valid for endpoint matches that come later, not just
       for the first call. */
    DDS_Boolean (*return_sharedsecret_handle)(struct DDS_TrustAuthenticationPlugin *self, DDS_TrustHandle shared_secret,
                                              DDS_TrustPluginException *ex);
    /* Pairs with get_authenticated_peer_credential_token, so call it after
       validate_remote_permissions has read the token. */
    DDS_Boolean (*return_authenticated_peer_credential_token)(struct DDS_TrustAuthenticationPlugin *self,
                                                              DDS_DataHolder *token, DDS_TrustPluginException *ex);
    DDS_Boolean (*return_identity_token)(struct DDS_TrustAuthenticationPlugin *self, DDS_DataHolder *token,
                                         DDS_TrustPluginException *ex);
    /* get_shared_secret and get_authenticated_peer_credential_token both take the handshake
       handle, so it goes back after them. */
    DDS_Boolean (*return_handshake_handle)(struct DDS_TrustAuthenticationPlugin *self, DDS_TrustHandle handshake,
                                           DDS_TrustPluginException *ex);
    /* Takes local and remote identity handles alike, as there is no second slot. Permissions and
       crypto registrations are made from an identity, so it is returned after they are done with
       it. */
    DDS_Boolean (*return_identity_handle)(struct DDS_TrustAuthenticationPlugin *self, DDS_TrustHandle identity,
                                          DDS_TrustPluginException *ex);
    DDS_Boolean (*set_local_participant_trusted_state)(struct DDS_TrustAuthenticationPlugin *self, void *a, void *b,
                                                       DDS_TrustPluginException *ex);
    /* The three values are passed on from the caller unchanged. */
    DDS_Boolean (*verify_remote_participant_trusted_state)(struct DDS_TrustAuthenticationPlugin *self, void *a, void *b,
                                                           void *c, DDS_TrustPluginException *ex);
    /* private_sign has no argument for the room available, so the caller reserves space for the
       signature from this size before it signs. */
    DDS_Long (*get_max_private_signature_size)(struct DDS_TrustAuthenticationPlugin *self,
                                               DDS_TrustPluginException *ex);
    /* The signature record starts with its 32-bit length. */
    DDS_Boolean (*private_sign)(struct DDS_TrustAuthenticationPlugin *self, void *signature, const void *data,
                                DDS_TrustPluginException *ex);
    /* A flag this time, so true means the signature holds. That is the opposite sense of the
       validation operations, whose good result is 0. */
    DDS_Boolean (*verify_private_signature)(struct DDS_TrustAuthenticationPlugin *self, const void *signature,
                                            const void *data, const void *remote, DDS_TrustPluginException *ex);
    /* info: the remote participant's vendor and product version. */
    DDS_Boolean (*set_remote_participant_info)(struct DDS_TrustAuthenticationPlugin *self,
                                               DDS_TrustHandle remote_identity, const void *info,
                                               DDS_TrustPluginException *ex);
    DDS_Boolean (*set_properties)(struct DDS_TrustAuthenticationPlugin *self, const DDS_PropertyQosPolicy *properties,
                                  DDS_TrustPluginException *ex);
    /* attributes is writable, so authentication can change what access control decided. Call it
       before register_local_participant, which should see the adjusted values. */
    DDS_Boolean (*set_participant_sec_attributes)(struct DDS_TrustAuthenticationPlugin *self,
                                                  DDS_ParticipantTrustAttributes *attributes,
                                                  DDS_TrustPluginException *ex);
    /* Writes the subject name's text into name, of *size characters
     * room; *size becomes the room needed.  Answers one of the
     * DDS_TRUST_SUBJECT_NAME_* results. */
    DDS_Long (*get_subject_name_string_from_subject_name_handle)(struct DDS_TrustAuthenticationPlugin *self, char *name,
                                                                 DDS_UnsignedLong *size, DDS_TrustHandle subject,
                                                                 DDS_TrustPluginException *ex);
    /* The inverse of the operation above. The handle it makes is the caller's to give back through
       return_subject_name_handle. */
    DDS_TrustHandle (*get_subject_name_handle_from_subject_name_string)(struct DDS_TrustAuthenticationPlugin *self,
                                                                        const char *name, DDS_TrustPluginException *ex);
    /* Serves both ways of getting a subject name handle, from a text and from an identity.
       Returning it does not return the identity it came from. */
    DDS_Boolean (*return_subject_name_handle)(struct DDS_TrustAuthenticationPlugin *self, DDS_TrustHandle subject,
                                              DDS_TrustPluginException *ex);
    /* Null with the exception code DDS_TRUST_PLUGIN_EXCEPTION_CODE_NO_SUBJECT
     * when the identity has no subject name. */
    DDS_TrustHandle (*get_subject_name_handle_from_identity_handle)(struct DDS_TrustAuthenticationPlugin *self,
                                                                    DDS_TrustHandle identity,
                                                                    DDS_TrustPluginException *ex);
    /* Stored without its real signature, so it can be tested for null but must be cast to its true
       type before a call. Calling it through DDS_TrustPluginFunction would be undefined behaviour
       in C. */
    DDS_TrustPluginFunction check_identity_matches_subject_name;
    /* DDS_DomainParticipantTrustPlugins_on_status_changed is given this table and no participant,
       so the participant has to be set before the plug-in reports a status. */
    DDS_Boolean (*set_domain_participant)(struct DDS_TrustAuthenticationPlugin *self,
                                          struct DDS_DomainParticipantImpl *participant, DDS_TrustPluginException *ex);
    /* The participant the plug-in was given through set_domain_participant. */
    struct DDS_DomainParticipantImpl *(*get_domain_participant)(struct DDS_TrustAuthenticationPlugin *self);
    /* Takes a sequence, unlike the peer credential operations above, which work on a single token. */
    DDS_Boolean (*set_remote_credential_token)(struct DDS_TrustAuthenticationPlugin *self,
                                               DDS_TrustHandle remote_identity, const struct DDS_DataHolderSeq *tokens,
                                               DDS_TrustPluginException *ex);
} DDS_TrustAuthenticationPlugin;

/* Access control: 25 slots. */
typedef struct DDS_TrustAccessControlPlugin {
    void *reserved0;
    void *reserved1;
    /* identity comes from authentication's validate_local_identity, so that table is called first.
       Null is the refusal, and the exception record then holds the reason. The handle is the
       permissions argument of the create checks and the attribute queries below. */
    DDS_TrustHandle (*validate_local_permissions)(struct DDS_TrustAccessControlPlugin *self, DDS_TrustHandle identity,
                                                  DDS_Long domain_id, const struct DDS_DomainParticipantQos *qos,
                                                  DDS_TrustPluginException *ex);
    /* Takes handles from validate_local_permissions and validate_remote_permissions alike. Return
       one once no check or attribute query still needs it. */
    DDS_Boolean (*return_permission_handle)(struct DDS_TrustAccessControlPlugin *self, DDS_TrustHandle permissions,
                                            DDS_TrustPluginException *ex);
    /* Takes the handle that validate_local_permissions gave for the same domain and QoS. Holding a
       permissions handle is not yet leave to join: this flag decides. */
    DDS_Boolean (*check_create_participant)(struct DDS_TrustAccessControlPlugin *self, DDS_TrustHandle permissions,
                                            DDS_Long domain_id, const struct DDS_DomainParticipantQos *qos,
                                            DDS_TrustPluginException *ex);
    /* This token and the credential token below both go to authentication's
       set_permissions_credential_and_token, which takes the credential first and the token second. */
    DDS_Boolean (*get_permissions_token)(struct DDS_TrustAccessControlPlugin *self, DDS_DataHolder *token,
                                         DDS_TrustHandle permissions, DDS_TrustPluginException *ex);
    DDS_Boolean (*get_permissions_credential_token)(struct DDS_TrustAccessControlPlugin *self, DDS_DataHolder *token,
                                                    DDS_TrustHandle permissions, DDS_TrustPluginException *ex);
    /* The two return slots have the same type but are not interchangeable: this one takes tokens
       from get_permissions_token, the next one those from get_permissions_credential_token. */
    DDS_Boolean (*return_permissions_token)(struct DDS_TrustAccessControlPlugin *self, DDS_DataHolder *token,
                                            DDS_TrustPluginException *ex);
    DDS_Boolean (*return_permissions_credential_token)(struct DDS_TrustAccessControlPlugin *self, DDS_DataHolder *token,
                                                       DDS_TrustPluginException *ex);
    /* The permissions of an authenticated remote participant, from its
     * permissions token and the credential token authentication gave;
     * null when they do not hold. */
    DDS_TrustHandle (*validate_remote_permissions)(struct DDS_TrustAccessControlPlugin *self,
                                                   DDS_TrustHandle local_identity, DDS_TrustHandle remote_identity,
                                                   const DDS_DataHolder *remote_permissions_token,
                                                   const DDS_DataHolder *remote_credential_token,
                                                   DDS_TrustPluginException *ex);
    /* permissions is the remote participant's handle, from validate_remote_permissions, and not
       the local one. The check works on the data that participant announced, as its QoS record is
       not at hand. */
    DDS_Boolean (*check_remote_participant)(struct DDS_TrustAccessControlPlugin *self, DDS_TrustHandle permissions,
                                            DDS_Long domain_id,
                                            const struct DDS_ParticipantBuiltinTopicData *participant,
                                            DDS_TrustPluginException *ex);
    /* The partition is the publisher's (subscriber's) partition policy. */
    DDS_Boolean (*check_create_datawriter)(struct DDS_TrustAccessControlPlugin *self, DDS_TrustHandle permissions,
                                           DDS_Long domain_id, const char *topic_name,
                                           const struct DDS_DataWriterQos *qos,
                                           const struct DDS_PartitionQosPolicy *partition,
                                           DDS_TrustPluginException *ex);
    /* Same shape as the writer check apart from the QoS type. The partition is passed separately
       because it belongs to the subscriber, not to the reader's QoS. */
    DDS_Boolean (*check_create_datareader)(struct DDS_TrustAccessControlPlugin *self, DDS_TrustHandle permissions,
                                           DDS_Long domain_id, const char *topic_name,
                                           const struct DDS_DataReaderQos *qos,
                                           const struct DDS_PartitionQosPolicy *partition,
                                           DDS_TrustPluginException *ex);
    /* Has no partition argument, since a topic belongs to no publisher or subscriber. */
    DDS_Boolean (*check_create_topic)(struct DDS_TrustAccessControlPlugin *self, DDS_TrustHandle permissions,
                                      DDS_Long domain_id, const char *topic_name, const struct DDS_TopicQos *qos,
                                      DDS_TrustPluginException *ex);
    /* A remote writer is judged by its announced publication data, which takes the place of the
       topic name, QoS and partition arguments of the local check. */
    DDS_Boolean (*check_remote_datawriter)(struct DDS_TrustAccessControlPlugin *self, DDS_TrustHandle permissions,
                                           DDS_Long domain_id,
                                           const struct DDS_PublicationBuiltinTopicData *publication,
                                           DDS_TrustPluginException *ex);
    /* *relay_only (when given) says the reader may only relay. */
    DDS_Boolean (*check_remote_datareader)(struct DDS_TrustAccessControlPlugin *self, DDS_TrustHandle permissions,
                                           DDS_Long domain_id,
                                           const struct DDS_SubscriptionBuiltinTopicData *subscription,
                                           DDS_Boolean *relay_only, DDS_TrustPluginException *ex);
    /* Whether a local and a remote endpoint, by their participants'
     * permissions, may communicate; the endpoint data may be null. */
    DDS_Boolean (*check_local_datawriter_match)(struct DDS_TrustAccessControlPlugin *self,
                                                DDS_TrustHandle writer_permissions, DDS_TrustHandle reader_permissions,
                                                const void *publication, const void *subscription,
                                                DDS_TrustPluginException *ex);
    /* Mirrors the writer match with every pair reversed. For writer permissions W and reader
       permissions R, the writer's check takes W, R, publication, subscription, and this one R, W,
       subscription, publication. All four are untyped pointers, so the compiler accepts the wrong
       order. */
    DDS_Boolean (*check_local_datareader_match)(struct DDS_TrustAccessControlPlugin *self,
                                                DDS_TrustHandle reader_permissions, DDS_TrustHandle writer_permissions,
                                                const void *subscription, const void *publication,
                                                DDS_TrustPluginException *ex);
    /* Here attributes comes before permissions, while in the topic, writer and reader queries
       below it comes last before the exception. A handle is a void pointer, so C accepts the
       swapped arguments without a cast. */
    DDS_Boolean (*get_participant_sec_attributes)(struct DDS_TrustAccessControlPlugin *self,
                                                  DDS_ParticipantTrustAttributes *attributes,
                                                  DDS_TrustHandle permissions, DDS_Long domain_id,
                                                  DDS_TrustPluginException *ex);
    /* Answers for a topic by name, so it needs no endpoint. The record holds flags alone and needs
       no return call. */
    DDS_Boolean (*get_topic_sec_attributes)(struct DDS_TrustAccessControlPlugin *self, DDS_TrustHandle permissions,
                                            const char *topic_name, DDS_TopicTrustAttributes *attributes,
                                            DDS_TrustPluginException *ex);
    /* The result goes to register_local_datawriter as its attributes. The record is given back
       through return_datawriter_sec_attributes. */
    DDS_Boolean (*get_datawriter_sec_attributes)(struct DDS_TrustAccessControlPlugin *self, DDS_TrustHandle permissions,
                                                 const char *topic_name, DDS_EndpointTrustAttributes *attributes,
                                                 DDS_TrustPluginException *ex);
    /* The reader's form, with the same signature as the writer's. Its result goes to
       register_local_datareader and then back through return_datareader_sec_attributes. */
    DDS_Boolean (*get_datareader_sec_attributes)(struct DDS_TrustAccessControlPlugin *self, DDS_TrustHandle permissions,
                                                 const char *topic_name, DDS_EndpointTrustAttributes *attributes,
                                                 DDS_TrustPluginException *ex);
    /* Releases what the plug-in put into the record, such as its property sequence. Call it after
       authentication and cryptography have finished with the attributes. */
    DDS_Boolean (*return_participant_sec_attributes)(struct DDS_TrustAccessControlPlugin *self,
                                                     DDS_ParticipantTrustAttributes *attributes,
                                                     DDS_TrustPluginException *ex);
    /* The writer and reader return slots share a record type, so a record passed to the wrong one
       compiles. */
    DDS_Boolean (*return_datawriter_sec_attributes)(struct DDS_TrustAccessControlPlugin *self,
                                                    DDS_EndpointTrustAttributes *attributes,
                                                    DDS_TrustPluginException *ex);
    DDS_Boolean (*return_datareader_sec_attributes)(struct DDS_TrustAccessControlPlugin *self,
                                                    DDS_EndpointTrustAttributes *attributes,
                                                    DDS_TrustPluginException *ex);
} DDS_TrustAccessControlPlugin;

/* The suite: slot 0 (the plug-ins' own), the four tables one after the
 * other, then the suite's own two operations. */
typedef struct DDS_TrustPluginSuite {
    /* Counted in pointer-sized slots from zero, the suite runs: this slot 0, logging 1 to 6,
       cryptography 7 to 53, authentication 54 to 88, access control 89 to 113, shutdown 114 and
       delete_function 115. That makes 116 in all. */
    void *reserved0;
    /* The tables are embedded, not pointed to, so the self of an operation is the address of the
       member, such as &suite->logging. A copied suite has its tables at other addresses, which a
       plug-in that works back from self would notice. */
    DDS_TrustLoggingPlugin logging;
    /* A slot added to this table moves everything after it: with 48 slots, authentication would
       start at 55 while a library that is already built fills it from 54. */
    DDS_TrustInterceptorPlugin interceptor;
    DDS_TrustAuthenticationPlugin authentication;
    DDS_TrustAccessControlPlugin access_control;
    /* Optional: true on success. */
    DDS_Boolean (*shutdown)(struct DDS_TrustPluginSuite *self, struct REDAWorker *worker);
    /* Mandatory: releases the suite; true on success. */
    DDS_Boolean (*delete_function)(struct DDS_TrustPluginSuite *self);
} DDS_TrustPluginSuite;

/* A sample's hash as the plug-ins see it: 16 hash octets, one octet of
 * the hash's kind, then flags whose lowest bit says the hash is valid. */
typedef struct DDS_SampleHash {
    DDS_Octet value[16];
    /* The record is made of octets alone, so it has no padding: value takes octets 0 to 15, kind
       is octet 16 and flags octet 17, 18 in all. */
    DDS_Octet kind;
    /* Test the lowest bit with a mask instead of comparing the whole octet: 0x01 and 0x03 both
       mark a valid hash, 0x02 does not. */
    DDS_Octet flags;
} DDS_SampleHash;

/* Whether the hash holds a valid value; false for null. */
DDS_DLLEXPORT DDS_Boolean DDS_SampleHash_is_valid(const DDS_SampleHash *self);

/* The plug-ins report a change of the security state of the participant
 * the authentication table was given: the status argument and kind go to
 * the participant's core unchanged.  Failures are printed; the plug-in
 * learns of none. */
DDS_DLLEXPORT void DDS_DomainParticipantTrustPlugins_on_status_changed(struct DDS_TrustAuthenticationPlugin *self,
                                                                       void *status, DDS_Long status_kind);

/* Every slot null. */
DDS_DLLEXPORT extern const DDS_TrustPluginSuite DDS_TRUST_PLUGIN_SUITE_DEFAULT;

/* A plug-in set's create function: stores a new suite in *suite (left
 * null on failure) made from the plug-in properties.  What it returns is
 * not read. */
typedef DDS_Boolean (*DDS_TrustPluginSuite_CreateFunction)(DDS_TrustPluginSuite **suite,
                                                           const DDS_PropertyQosPolicy *properties);

/* Whether a suite, or one of its tables, is complete: every missing
 * mandatory entry is logged. */
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipantTrustPlugins_checkValidity(const DDS_TrustPluginSuite *suite,
                                                                          struct REDAWorker *worker);
/* Takes a table by address, so a caller can check one member of a suite, as in &suite->logging,
   without the other three. */
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipantTrustPlugins_checkLoggingValidity(const DDS_TrustLoggingPlugin *table,
                                                                                 struct REDAWorker *worker);
/* A null get_local_credential_token is allowed, since that slot is optional, so code that calls it
   must test it even after this check has passed. */
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipantTrustPlugins_checkAuthenticationValidity(
    const DDS_TrustAuthenticationPlugin *table, struct REDAWorker *worker);
/* No slot of the access control table is marked optional in this header, unlike the authentication
   and cryptography tables. */
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipantTrustPlugins_checkAccessControlValidity(
    const DDS_TrustAccessControlPlugin *table, struct REDAWorker *worker);
/* Here optional slots come in groups: the two preunregister operations are present together or not
   at all, and so are the key revision ones. A caller has to test for them before use even when the
   table is complete. */
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipantTrustPlugins_checkInterceptorValidity(
    const DDS_TrustInterceptorPlugin *table, struct REDAWorker *worker);

DDS_C_END_DECLS

#endif
