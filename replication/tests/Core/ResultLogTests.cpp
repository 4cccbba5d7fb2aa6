/*
 * Checks how result codes are built, compared and turned into text, what the logs and their line
 * headers print, and how a running average and a packed date behave. Log cases hold a LogCapture
 * while they write through the shared event and trace logs, then compare the captured lines, so
 * the expectations cover the final text. Error texts are looked up by code into a caller's buffer,
 * and the last error is kept for each thread. Logs, error tables and the station callback are
 * reached through static calls and outlive a single case, so order and scope matter within the
 * cases.
 */
#include "replication/Core/DateTime.h"
#include "replication/Core/Log.h"
#include "replication/Core/LogLineHeader.h"
#include "replication/Core/Platform.h"
#include "replication/Core/Result.h"
#include "replication/Core/String.h"
#include "replication/Core/SystemError.h"
#include "replication/Core/TextFormat.h"
#include "replication/Core/WaterMark.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Replication;
using ReplicationTest::LogCapture;
using ReplicationTest::Narrow;
using ReplicationTest::HeaderFields;

TEST(ReplicationResult, PrintsCodeOriginAndLine) {
    const Result ok(true), bad(false), none;
    EXPECT_EQ(ok.GetCode(), 0x00010001u);
    EXPECT_EQ(bad.GetCode(), 0x80010001u);
    EXPECT_EQ(none.GetCode(), 0x80010001u);
    const std::string okText = Narrow(ok.ToString());
    // Finding the text at position 0 makes this a prefix test, so the line number that follows may
    // change freely.
    EXPECT_EQ(okText.rfind("ReturnCode 0x10001, origin Result.h, line ", 0), 0u) << okText;
    EXPECT_EQ(Narrow(bad.ToString()).rfind("ReturnCode 0x80010001, origin ", 0), 0u);
    const Result placed(0xE000000Cu, u"Scheduler.cpp", 77);
    EXPECT_EQ(Narrow(placed.ToString()), "ReturnCode 0xe000000c, origin Scheduler.cpp, line 77");
    // With a null origin both the origin and the line are left out of the text.
    EXPECT_EQ(Narrow(Result(0x80050003u, nullptr, 0).ToString()), "ReturnCode 0x80050003");
}

TEST(ReplicationResult, SuccessTestAndComparisons) {
    EXPECT_TRUE(Result(0u).IsSuccess());
    EXPECT_TRUE(Result(0x00010001u).IsSuccess());
    EXPECT_FALSE(Result(0x80010001u).IsSuccess());
    // Comparison with a bool goes by success, not by code: code 0 equals true although
    // Result(true) carries 0x00010001.
    EXPECT_TRUE(Result(0x80010001u) == false);
    EXPECT_FALSE(Result(0x80010001u) == true);
    EXPECT_TRUE(Result(0u) == true);
    EXPECT_TRUE(Result(0x8001000Fu, u"x", 1) == 0x8001000Fu);
    const Result made = REPL_RESULT(0x8001000Bu);
    EXPECT_EQ(Narrow(made.GetOrigin()), "ResultLogTests.cpp");
}

class ReplicationErrorMessages : public ::testing::Test {
protected:
    void SetUp() override { Platform::Create(); }
    // The capacity is passed on unchecked, so it must not exceed the 128 characters of the local
    // buffer.
    std::string Text(uint32 code, std::size_t capacity = 128) {
        WChar buffer[128];
        // The filler makes characters the lookup never wrote show up as # in the compared text.
        for (auto& c : buffer) c = u'#';
        SystemError::GetErrorMessage(code, buffer, capacity);
        return Narrow(buffer);
    }
};

TEST_F(ReplicationErrorMessages, FacilityTextsAndTheirBounds) {
    struct Case { uint32 code; const char* text; };
    // The low 16 bits pick the entry and the bits above them the facility: 0xE000000C is entry 12
    // of facility 0. The leading digit does not matter to the choice, as 0xA0000006 finds its text
    // in facility 0 too.
    const Case cases[] = {
        {0xE000000Cu, "Timeout occured"},
        {0xA0000006u, "The item was not found"},
        {0xE0000000u, "Insufficient Memory"},
        {0xE000001Cu, "Operation denied"},
        {0xE0000019u, "Buffer extraction overflow"},
        {0xE0000011u, "Unknown error code"},   // a hole in the table
        {0xE000001Du, "Unknown error code"},   // past its end
        {0xE000FFFFu, "Unknown error code"},   // a hostile number from the wire
        {0xEFFF0001u, "Unknown error code"},   // a facility beyond the table
        {0xE0100000u, "The facade is not initialized"},
        {0x80010001u, "Unknown error code"},   // no layer text, no system text
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.code), c.text) << std::hex << c.code;
}

TEST_F(ReplicationErrorMessages, OtherFacility16CodesLeaveTheBufferAlone) {
    // The buffer starts with known text because this lookup writes nothing, not even a terminator.
    // A caller must therefore initialize its buffer before asking.
    WChar buffer[8] = {u'k', 0};
    SystemError::GetErrorMessage(0xE0100001u, buffer, 8);
    EXPECT_EQ(Narrow(buffer), "k");
}

TEST_F(ReplicationErrorMessages, ReplicatedObjectTextsOnceRegistered) {
    EXPECT_EQ(Text(0xE0030019u), "Unknown error code");
    {
        uint32 count = 0;
        const WChar* const* texts = ErrorMessageTable::ReplicatedObjectTexts(count);
        // The texts are registered for facility 3 only while this object lives. The closing brace
        // removes them, and the same code is unknown again.
        ErrorMessageTable table(texts, count, 3);
        EXPECT_EQ(Text(0xE0030019u), "Transport not found");
        EXPECT_EQ(Text(0xE0030000u), "Operation invalid on a replica");
        EXPECT_EQ(Text(0xE003001Au), "Unknown error code");
    }
    EXPECT_EQ(Text(0xE0030019u), "Unknown error code");
}

TEST_F(ReplicationErrorMessages, CapacityCutsTheText) {
    // The capacity counts the terminator: 10 leaves room for the nine characters of "Timeout o".
    EXPECT_EQ(Text(0xE000000Cu, 10), "Timeout o");
}

TEST(ReplicationSystemError, LastErrorIsPerThread) {
    // Tests run on one thread may inherit an error from an earlier one, so the starting state is
    // set here.
    SystemError::ClearLastError();
    EXPECT_EQ(SystemError::GetLastError(), 0u);
    std::thread other([] {
        EXPECT_EQ(SystemError::GetLastError(), 0u);
        SystemError::SignalError(u"x", 1, 0xE000000Cu, 9);
        EXPECT_EQ(SystemError::GetLastError(), 0xE000000Cu);
        EXPECT_EQ(SystemError::GetLastErrorExtra(), 9u);
    });
    // Joining first ensures the other thread has already signalled its error, so the zero read
    // next proves separation and not just early timing.
    other.join();
    EXPECT_EQ(SystemError::GetLastError(), 0u);
    REPL_SIGNAL(0xE000001Au);
    EXPECT_EQ(SystemError::GetLastError(), 0xE000001Au);
}

TEST(ReplicationLog, EventLevelsAndTheirTexts) {
    LogCapture capture;
    // Level 1 produces no event line, hence four captured lines from five calls.
    Log::PrintEvent(1, u"dropped %d", 1);
    Log::PrintEvent(2, u"plain");
    Log::PrintEvent(3, u"careful");
    Log::PrintEvent(4, u"broken %s", u"badly");
    Log::PrintEvent(7, u"odd");
    const auto lines = capture.Events();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "plain");
    EXPECT_EQ(lines[1], "(Warning) careful");
    EXPECT_EQ(lines[2], "(Critical) broken badly");
    EXPECT_EQ(lines[3], "(Unknown) odd");
}

TEST(ReplicationLog, TraceMaskAndIndentation) {
    LogCapture capture;
    Log& trace = Log::GetTraceLog();
    trace.SetLevel(0x400);
    EXPECT_TRUE(trace.IsTraceEnabled(0x400));
    // Every bit asked for must be in the mask: 0x600 also needs 0x200, which 0x400 lacks.
    EXPECT_FALSE(trace.IsTraceEnabled(0x600));
    {
        // Nested indents add up, 2 + 2 = 4, and each destructor takes back its own share.
        Log::TraceIndent outer(2);
        Log::TraceIndent inner(2);
        EXPECT_EQ(trace.GetFormatter()->GetIndentation(), 4u);
        trace.Printf(u"deep");
    }
    EXPECT_EQ(trace.GetFormatter()->GetIndentation(), 0u);
    trace.GetFormatter()->IncreaseIndent(1);
    // Taking 5 from 1 stops at 0; an unsigned wrap would give a huge indentation.
    trace.GetFormatter()->DecreaseIndent(5);
    EXPECT_EQ(trace.GetFormatter()->GetIndentation(), 0u);
    ASSERT_EQ(capture.Traces().size(), 1u);
    EXPECT_EQ(capture.Traces()[0], "    deep");
}

TEST(ReplicationLog, LongMessagesAreCutAndMissingPartsDropTheLine) {
    LogCapture capture;
    String big;
    // Room for 6000 characters and the terminator, which is written by hand below because %s reads
    // up to it.
    big.Reserve(6001);
    WChar* w = big.GetWritableBuffer();
    for (int i = 0; i < 6000; ++i) w[i] = u'q';
    w[6000] = 0;
    Log::GetEventLog().Printf(u"%s", big.CStr());
    ASSERT_EQ(capture.Events().size(), 1u);
    EXPECT_EQ(capture.Events()[0].size(), 4093u);   // 4094 characters with the terminator
    Log::GetEventLog().SetFormatter(nullptr);
    Log::GetEventLog().Printf(u"gone");
    EXPECT_EQ(capture.Events().size(), 1u);
}

TEST(ReplicationLogHeader, FieldsAndTheirForms) {
    LogLineHeader header;
    // Runs the header steps in their required order and appends the message last. The header is
    // shared between calls, so its settings and line counter carry over.
    auto line = [&header](const WChar* message) {
        WChar buffer[256];
        header.Begin(buffer, 256);
        header.Open(buffer, 256);
        header.AddFields(buffer, 256);
        header.Close(buffer, 256);
        header.Indent(buffer, 256);
        AppendText(buffer, 256, u"%s", message);
        return Narrow(buffer);
    };
    EXPECT_EQ(line(u"m"), "m");
    header.SetStationFlag(true);
    EXPECT_EQ(line(u"m"), "(S:unknown) m");
    LogLineHeader::SetStationCallback([]() -> uint32 { return 0xAB; });
    EXPECT_EQ(line(u"m"), "(S:ab) m");
    // The callback is static and serves all headers, so it is cleared before going on.
    LogLineHeader::SetStationCallback(nullptr);
    header.SetStationFlag(false);
    header.SetThreadFlag(true);
    char expected[32];
    std::snprintf(expected, sizeof(expected), "(%x) m", Platform::GetCurrentThreadId());
    EXPECT_EQ(line(u"m"), expected);
    header.SetThreadFlag(false);
    header.EnableLineNumbers(true);
    header.SetPrefix(u"Pre");
    // The prefix comes before the line number although it was set later; fields are joined by a
    // bar.
    EXPECT_EQ(line(u"a"), "(Pre|#:1) a");
    EXPECT_EQ(line(u"b"), "(Pre|#:2) b");
    header.EnableLineNumbers(false);
    header.SetPrefix(nullptr);
    header.IncreaseIndent(30);
    // An indent of 30 is capped at 25 spaces.
    std::string indented(25, ' ');
    indented += 'x';
    EXPECT_EQ(line(u"x"), indented);
}

TEST(ReplicationLogHeader, DateFieldHasItsShape) {
    LogLineHeader header;
    header.SetDateFlag(true);
    const std::string text = HeaderFields(header);
    // The clock's value is unknown, so only the length and separators are checked. A wrong length
    // ends the test before the indexing below.
    ASSERT_EQ(text.size(), std::string("(Da:2024-01-02 03:04:05) ").size()) << text;
    EXPECT_EQ(text.substr(0, 4), "(Da:");
    EXPECT_EQ(text[8], '-');
    EXPECT_EQ(text[14], ' ');
}

TEST(ReplicationWaterMark, AverageHighAndLow) {
    // With a period of 0 there is no smoothing: the average is the latest value.
    WaterMark flat(u"Test Flat", 0);
    flat.Set(7, 100);
    EXPECT_EQ(flat.GetAverage(), 7);
    flat.Set(-3, 200);
    EXPECT_EQ(flat.GetExactAverage(), -3.0f);

    WaterMark mark(u"Test Period", 1000);
    mark.Reset(0, 0);
    // Half of the 1000 period has passed, so the average moves halfway from 0 to 10. The next Set
    // comes 1500 later, more than a full period, and the new value takes over entirely.
    mark.Set(10, 500);
    EXPECT_FLOAT_EQ(mark.GetExactAverage(), 5.0f);
    mark.Set(10, 2000);
    EXPECT_FLOAT_EQ(mark.GetExactAverage(), 10.0f);
    mark.Reset(0, 2000);
    // The value goes 0, 5, -4, leaving 5 as the high and -4 as the low; the Reset below forgets
    // both.
    mark.Increase(5, 2000);
    mark.Decrease(9, 2000);
    EXPECT_EQ(mark.GetCurrent(), -4);
    EXPECT_EQ(mark.GetHigh(), 5);
    EXPECT_EQ(mark.GetLow(), -4);
    mark.Reset(2, 2000);
    EXPECT_EQ(mark.GetHigh(), 2);
    EXPECT_EQ(mark.GetLow(), 2);
}

TEST(ReplicationWaterMark, PrintAllSkipsUnusedMarks) {
    LogCapture capture;
    Log::GetTraceLog().SetLevel(0);
    WaterMark used(u"Test Used Mark", 0);
    WaterMark idle(u"Test Idle Mark", 0);
    used.Set(3);
    WaterMark::PrintAll(true);
    bool sawUsed = false, sawIdle = false;
    // Other live marks may print too, so the lines are searched rather than indexed. The low stays
    // 0 because marks start there and 3 never goes below it.
    for (const auto& l : capture.Traces()) {
        if (l == "WaterMark Test Used Mark: Current = 3, High = 3, Low = 0, Average =    3.00") sawUsed = true;
        if (l.find("Test Idle Mark") != std::string::npos) sawIdle = true;
    }
    EXPECT_TRUE(sawUsed);
    EXPECT_FALSE(sawIdle);
}

TEST(ReplicationDateTime, PacksAndOrders) {
    const DateTime d(2005, 3, 7, 14, 5, 9);
    // The year sits above the 26 bits of the smaller fields, so comparing packed values orders
    // dates by time.
    EXPECT_EQ(d.GetValue() >> 26, 2005u);
    EXPECT_EQ(d.GetYear(), 2005);
    EXPECT_EQ(d.GetMonth(), 3);
    EXPECT_EQ(d.GetDay(), 7);
    EXPECT_EQ(d.GetHour(), 14);
    EXPECT_EQ(d.GetMinute(), 5);
    EXPECT_EQ(d.GetSecond(), 9);
    EXPECT_LT(DateTime(2004, 12, 31, 23, 59, 59), DateTime(2005, 1, 1, 0, 0, 0));
    EXPECT_LT(DateTime(2005, 2, 28, 23, 0, 0), DateTime(2005, 3, 1, 0, 0, 0));
    EXPECT_GT(DateTime(2005, 3, 7, 14, 5, 10), d);
    // The year has eleven bits, so 2047 is the largest and 2048 wraps to 0.
    EXPECT_EQ(DateTime(2048, 1, 1, 0, 0, 0).GetYear(), 0);
    DateTime cleared = d;
    cleared.Clear();
    EXPECT_EQ(cleared.GetYear(), 0);
    EXPECT_EQ(cleared.GetSecond(), 0);
    DateTime now;
    now.SetToLocalTime();
    EXPECT_GE(now.GetYear(), 2020);
}
