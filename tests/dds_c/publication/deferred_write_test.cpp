// A writer that defers its writes: it keeps each sample's cookie, and at
// every send (the write itself, a late joiner) asks its listener for the
// data, whatever the listener's mask, and gives it back once serialized.
#include <cstring>
#include <string>

#include "writer_fixture.h"

namespace writertest {
namespace {

// The data the listener lends: the value current at each request.
struct Lender {
    // The one sample that is lent on every request. Its value pointer is set anew each time.
    DDS_KeyedString current{const_cast<char *>("k"), const_cast<char *>("")};
    std::string value;
    bool lend = true;
    int requests = 0;
    int returns = 0;
    std::string cookieSeen;

    // Counts the request before deciding, so refused requests are counted too. A null return means
    // there is nothing to send.
    static void *request(void *data, DDS_DataWriter *, const DDS_Cookie_t *cookie) {
        auto *self = static_cast<Lender *>(data);
        ++self->requests;
        const DDS_Long n = DDS_OctetSeq_get_length(&cookie->value);
        // The cookie is a run of octets with a length and no terminator, so it is copied by
        // length. An empty cookie clears what was seen before.
        self->cookieSeen.assign(reinterpret_cast<const char *>(DDS_OctetSeq_get_contiguous_bufferI(&cookie->value)),
                                size_t(n > 0 ? n : 0));
        if (!self->lend) return nullptr;
        // The pointer leads into the string's own buffer, so a test must not change value between
        // a request and its return.
        self->current.value = const_cast<char *>(self->value.c_str());
        return &self->current;
    }
    static void giveBack(void *data, DDS_DataWriter *, void *sample, const DDS_Cookie_t *) {
        auto *self = static_cast<Lender *>(data);
        // The writer must give back the very pointer it was lent, not a copy.
        EXPECT_EQ(sample, &self->current);
        ++self->returns;
    }
};

class DeferredWrite : public WriterTest {
protected:
    DDS_DataWriter *deferredWriter(Lender &lender, bool deferred) {
        WriterQos qos;
        EXPECT_EQ(DDS_Publisher_get_default_datawriter_qos(publisher, &qos.value), DDS_RETCODE_OK);
        // Transient-local durability on both sides lets a reader that joins later receive the
        // earlier sample, which is what causes the second send. The reader's QoS below matches
        // this.
        qos.value.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.value.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
        // Both kinds of writer get the same listener and differ in this property alone, so a
        // change in behaviour comes from deferring.
        if (deferred) {
            EXPECT_EQ(DDS_PropertyQosPolicyHelper_assert_property(
                          &qos.value.property, "dds.data_writer.enable_deferred_write", "true", DDS_BOOLEAN_FALSE),
                      DDS_RETCODE_OK);
        }
        DDS_DataWriterListener listener = DDS_DataWriterListener_INITIALIZER;
        listener.listener_data = &lender;
        listener.on_data_request = Lender::request;
        listener.on_data_return = Lender::giveBack;
        return writer(keyedTopic, &qos.value, &listener, DDS_STATUS_MASK_NONE);
    }
    DDS_DataReader *durableReader() {
        ReaderQos qos;
        EXPECT_EQ(DDS_DomainParticipant_get_default_datareader_qos(participant, &qos.value), DDS_RETCODE_OK);
        qos.value.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.value.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
        return reader(keyedTopic, &qos.value);
    }
    // Takes whatever is there without waiting and copies the strings before the loan is returned.
    // The result is empty when the take gives nothing.
    static std::vector<std::string> values(DDS_DataReader *r) {
        std::vector<std::string> out;
        DDS_KeyedStringSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        auto *typed = DDS_KeyedStringDataReader_narrow(r);
        if (DDS_KeyedStringDataReader_take(typed, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                           DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
            for (DDS_Long i = 0; i < DDS_KeyedStringSeq_get_length(&data); ++i) {
                out.emplace_back(DDS_KeyedStringSeq_get_reference(&data, i)->value);
            }
            DDS_KeyedStringDataReader_return_loan(typed, &data, &infos);
        }
        return out;
    }
    static DDS_ReturnCode_t write(DDS_DataWriter *w, const char *value, const char *cookie = nullptr) {
        DDS_KeyedString sample{const_cast<char *>("k"), const_cast<char *>(value)};
        DDS_WriteParams_t params = DDS_WRITEPARAMS_DEFAULT;
        if (cookie != nullptr) {
            // The terminator is left out, so "cookie" travels as 6 octets and compares equal to
            // the string the listener rebuilds.
            DDS_OctetSeq_from_array(&params.cookie.value, reinterpret_cast<const DDS_Octet *>(cookie),
                                    DDS_Long(std::strlen(cookie)));
        }
        const DDS_ReturnCode_t rc =
            DDS_KeyedStringDataWriter_write_w_params(DDS_KeyedStringDataWriter_narrow(w), &sample, &params);
        // The parameters hold the cookie, so they are finalized only after the write has returned.
        DDS_WriteParams_t_finalize(&params);
        return rc;
    }
};

TEST_F(DeferredWrite, EachSendCarriesWhatTheListenerLendsThen) {
    Lender lender;
    DDS_DataReader *early = durableReader();
    DDS_DataWriter *w = deferredWriter(lender, true);
    ASSERT_NE(w, nullptr);
    // The request comes during the write, so the value to lend must be set beforehand. The text
    // "written" reaches neither reader.
    lender.value = "lent at the write";
    ASSERT_EQ(write(w, "written", "cookie"), DDS_RETCODE_OK);
    EXPECT_EQ(values(early), std::vector<std::string>{"lent at the write"});
    EXPECT_EQ(lender.cookieSeen, "cookie");

    lender.value = "lent to the late joiner";
    // Creating this reader sends the stored sample again and asks the listener anew, hence the new
    // text with the old cookie and a total of two requests.
    DDS_DataReader *late = durableReader();
    EXPECT_EQ(values(late), std::vector<std::string>{"lent to the late joiner"});
    EXPECT_EQ(lender.cookieSeen, "cookie");
    EXPECT_EQ(lender.requests, 2);
    EXPECT_EQ(lender.returns, 2);
}

TEST_F(DeferredWrite, NothingIsSentWhenTheListenerLendsNothing) {
    Lender lender;
    lender.lend = false;
    DDS_DataReader *early = durableReader();
    DDS_DataWriter *w = deferredWriter(lender, true);
    // The write succeeds even though the listener lends nothing; the effect shows in the empty
    // readers.
    ASSERT_EQ(write(w, "written"), DDS_RETCODE_OK);
    EXPECT_TRUE(values(early).empty());
    EXPECT_TRUE(values(durableReader()).empty());
    // The write and the late reader each cause a request. Nothing was lent, so nothing is given
    // back.
    EXPECT_EQ(lender.requests, 2);
    EXPECT_EQ(lender.returns, 0);
}

TEST_F(DeferredWrite, AWriterThatDoesNotDeferSendsWhatWasWritten) {
    Lender lender;
    lender.value = "lent";
    DDS_DataReader *early = durableReader();
    DDS_DataWriter *w = deferredWriter(lender, false);
    ASSERT_EQ(write(w, "written"), DDS_RETCODE_OK);
    EXPECT_EQ(values(early), std::vector<std::string>{"written"});
    // The listener is installed with both callbacks but is not asked, so the sample passed to the
    // write is what the reader gets.
    EXPECT_EQ(lender.requests, 0);
}

}  // namespace
}  // namespace writertest
