// The writers' side of topic queries: a query another participant's
// reader sent on the service-request channel is answered by each writer
// of this participant on its topic that dispatches topic queries and is
// matched with that reader, at the writer's pace.  The selection is
// compiled by the participant's filter of its class with the writer's
// type; a selection that does not compile is logged and gets no answer.
// A reader of another process that the writer does not match yet (its
// announcement still on its way) is answered once they match.
// A withdrawn query's answers end.
#include <memory>
#include <string>
#include <vector>

#include "disc/disc_private.h"
#include "pres/engine_common.h"
#include "pres/participant_private.h"
#include "pres/ps_entities.h"
#include "qolvcore/log.h"
#include "qolvcore/pres_content_filter.h"
#include "qolvcore/pres_topic_query.h"
#include "qolvcore/result.h"

namespace zuv::pres {

namespace {

PRESGuid guidOfOctets(const PRESOctetGuid &o) {
    uint32_t words[4];
    std::memcpy(words, o.value, 16);
    return PRESGuid{__builtin_bswap32(words[0]), __builtin_bswap32(words[1]), __builtin_bswap32(words[2]),
                    __builtin_bswap32(words[3])};
}

// A selection compiled for one writer: the filter class, the writer's
// type and the compiled data, released with it.
class CompiledSelection {
public:
    CompiledSelection(const CompiledSelection &) = delete;
    CompiledSelection &operator=(const CompiledSelection &) = delete;
    ~CompiledSelection() {
        if (compiled_ != nullptr && type_.finalize != nullptr) type_.finalize(nullptr, type_.filterData, compiled_);
        if (scratch_ != nullptr) support_.destroySample(support_.context, scratch_);
    }

    // Null (logged) when the class is not registered or the selection does
    // not compile.
    static std::shared_ptr<CompiledSelection> compile(PRESPsWriter *writer, const PRESTopicQuerySelection &selection,
                                                      REDAWorker *worker) {
        std::shared_ptr<CompiledSelection> c(new (std::nothrow) CompiledSelection());
        if (c == nullptr || selection.filterExpression == nullptr) return nullptr;
        const char *name = selection.filterClassName != nullptr ? selection.filterClassName : "DDSSQL";
        if (!PRESParticipant_lookupContentFilterType(writer->participant, name, &c->type_, worker) ||
            c->type_.compile == nullptr) {
            logRefusal(ZUV_LOG_FAILED_TO_FIND_TEMPLATE, "content filter class", name, writer);
            return nullptr;
        }
        std::vector<std::string> texts;
        if (!PRESTopicQueryParameterText_split(
                &selection.parameters,
                [](void *context, const char *p) -> int {
                    static_cast<std::vector<std::string> *>(context)->emplace_back(p);
                    return 1;
                },
                &texts)) {
            return nullptr;
        }
        std::vector<const char *> parameters;
        for (const std::string &t : texts) parameters.push_back(t.c_str());
        const ZUVCdrTypeCode *typeCode =
            writer->topic != nullptr && writer->topic->type != nullptr ? writer->topic->type->record.typeCode : nullptr;
        if (writer->type != nullptr) c->support_ = writer->type->support();
        int status = PRES_CONTENT_FILTER_COMPILE_FAILED;
        void *compiled = c->type_.compile(nullptr, c->type_.filterData, selection.filterExpression,
                                          parameters.empty() ? nullptr : parameters.data(), int32_t(parameters.size()),
                                          typeCode, nullptr, nullptr, &status);
        if (status != PRES_CONTENT_FILTER_COMPILE_OK) {
            logRefusal(ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "filter of class", name, writer);
            return nullptr;
        }
        c->compiled_ = compiled;
        return c;
    }

    bool accepts(const SerializedSample &sample) {
        const PRESFilterSampleInfo info = filterSampleInfoOf(sample);
        if (type_.evaluateOnSerialized != nullptr) {
            const PRESSerializedSampleData data{sample.data(), sample.size};
            return type_.evaluateOnSerialized(nullptr, type_.filterData, compiled_, &data, &info) != 0;
        }
        if (type_.evaluate == nullptr || support_.createSample == nullptr) return false;
        if (scratch_ == nullptr) scratch_ = support_.createSample(support_.context);
        return scratch_ != nullptr && support_.deserialize(support_.context, scratch_, sample.data(), sample.size) &&
               type_.evaluate(nullptr, type_.filterData, compiled_, scratch_, &info) != 0;
    }

private:
    CompiledSelection() = default;
    // The selection a peer's reader sent is refused: told at exception
    // level, without the peer's expression.
    static void logRefusal(const ZUVLogMessageTemplate *tmpl, const char *what, const char *className,
                           const PRESPsWriter *writer) {
        const char *topic = writer->topic != nullptr ? writer->topic->name.c_str() : "";
        ZUVLogMessageParamString_printWithParams(
            -1, ZUV_LOG_BIT_EXCEPTION, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__, "answerTopicQuery", tmpl,
            "%s \"%s\" for a topic query on \"%s\": no answer\n", what, className, topic);
    }
    PRESContentFilterType type_{};
    TypeSupport support_;
    void *compiled_ = nullptr;
    void *scratch_ = nullptr;
};

// The participant's enabled writers of the topic that dispatch topic
// queries, each counted as a call until the caller is done with it.
struct DispatchingWriters {
    std::vector<PRESPsWriter *> writers;
    std::vector<std::unique_ptr<EndpointCall>> calls;
};

// topicName null: the writers of every topic.
bool collectWriters(PRESParticipant *participant, const char *topicName, DispatchingWriters *out) {
    PsEntities *entities = entitiesOf(participant);
    if (entities == nullptr) return false;
    std::vector<PRESGroup *> groups;
    {
        std::lock_guard<std::mutex> lock(entities->mutex);
        groups = entities->groups;
    }
    for (PRESGroup *g : groups) {
        if (!g->writers || g->builtin) continue;
        std::lock_guard<std::mutex> lock(g->mutex);
        for (PsEndpoint *e : g->endpoints) {
            auto *w = static_cast<PRESPsWriter *>(e);
            if (e->head.state != PRES_ENTITY_STATE_ENABLED || e->topic == nullptr ||
                (topicName != nullptr && e->topic->name != topicName) || !w->property.topicQueryDispatch.enable) {
                continue;
            }
            out->calls.push_back(std::make_unique<EndpointCall>(e));
            out->writers.push_back(w);
        }
    }
    return true;
}

ZUVEventSmartTimer *eventTimerOf(PRESParticipant *participant) {
    return participant->database != nullptr ? ZUVEventActiveDatabase_getTimer(participant->database) : nullptr;
}

// Every answer of the query ends; only the participant whose reader asked
// withdraws it.
void withdraw(PRESParticipant *participant, const PRESTopicQueryRequest &request) {
    DispatchingWriters found;
    if (!collectWriters(participant, nullptr, &found)) return;
    for (PRESPsWriter *w : found.writers) w->local->withdrawTopicQuery(request.topicQueryGuid, request.sender);
}

// The writer starts answering the reader (at its pace); false when it does
// not (the selection refused, the reader not matched, or the query being
// answered already).
bool startAnswer(PRESPsWriter *w, const PRESGuid &reader, const PRESTopicQueryRequest &request, REDAWorker *worker) {
    // A reader of another process may not be matched yet: its
    // announcement races the request.
    const bool matched = w->local->isMatchedWith(reader);
    if (!matched && disc::isInProcess(reader)) return false;
    std::shared_ptr<CompiledSelection> selection = CompiledSelection::compile(w, request.selection, worker);
    if (selection == nullptr) return false;
    LocalWriter::TopicQueryAnswer answer;
    answer.reader = reader;
    answer.query = request.topicQueryGuid;
    answer.accept = [selection](const SerializedSample &s) { return selection->accepts(s); };
    answer.continuous = request.selection.kind == PRES_TOPIC_QUERY_KIND_CONTINUOUS;
    answer.mayAwaitMatch = !matched;
    return w->topicQueryPacing.start(w->local.get(), std::move(answer), w->property.topicQueryDispatch,
                                     eventTimerOf(w->participant)) == LocalWriter::AnswerStart::kStarted;
}

}  // namespace

int answerTopicQuery(void *data, int *failReason, int32_t serviceId, const void *record, const void *,
                     REDAWorker *worker) {
    auto *participant = static_cast<PRESParticipant *>(data);
    const auto *request = static_cast<const PRESTopicQueryRequest *>(record);
    if (participant == nullptr || request == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    try {
        if (request->epoch == PRES_TOPIC_QUERY_EPOCH_WITHDRAWN) {
            withdraw(participant, *request);
            return 1;
        }
        if (request->topicName == nullptr) return 1;
        // Only a reader of the participant that sent the request is answered.
        const PRESGuid reader = guidOfOctets(request->readerGuid);
        if (!samePrefix(reader, request->sender)) return 1;
        DispatchingWriters found;
        if (!collectWriters(participant, request->topicName, &found)) return 1;
        for (PRESPsWriter *w : found.writers) {
            if (startAnswer(w, reader, *request, worker)) {
                w->local->noteServiceRequestAccepted(request->instanceHandle, serviceId);
            }
        }
    } catch (const std::bad_alloc &) {
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return 0;
    }
    return 1;
}

}  // namespace zuv::pres
