/*
 * Pulls a CVoiceEventTool by hand over scripted sources and checks in which pull its callbacks
 * run, what status it answers and which frames come out. The sources end or near-end a segment at
 * a chosen frame, Run pulls fixed blocks, and Listen routes the tool's four callbacks to Note.
 * Note gets nothing but an intptr_t, so the pull number and the log live in the global GEvents,
 * which SetUp empties. An entry such as "end@23" is the callback's label and the pull it ran in,
 * and so the tests compare both order and timing.
 */
#include "CVoiceEventTool.h"
#include "SndTestSupport.h"

#include <string>
#include <vector>

namespace
{
// Mono 16-bit, so one frame is one int16_t and a buffer of n elements holds n frames. At 44100 Hz
// the usual pull of 441 frames lasts 10 ms.
constexpr SndFormat EventFormat = {SND_FORMAT_PCM_FRAMES, 16, 1, 44100};

// A source of the event tool's tests: no inputs.
class EventSourceTool : public CTool
{
public:
	// Refuses with -1, the answer the format test below also expects from the event tool; a
	// successful connect answers 0.
	int32_t ConnectInput(CTool*) override { return -1; }
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t) override { return 0; }
	int32_t AcceptsInputFormat(const SndFormat&) override { return 0; }
};

// Segments of frames, each ending with an end status (4); a near end (5) is
// answered by the pull that reaches Near frames before a segment's end.
class SegmentTool : public EventSourceTool
{
public:
	struct Segment
	{
		uint32_t Frames;
		int32_t Near; // -1: none
	};
	explicit SegmentTool(std::vector<Segment> Segments) : m_Segments(std::move(Segments)) { m_Format = EventFormat; }
	// One answer does not run past a segment's end. With 1000 frames in the segment and 900 given,
	// a request for 300 gets 100 frames and the end status, and the caller has to pull again to
	// fill its block from the next segment.
	int32_t Process(const SndToolRequest& Request, uint32_t& Out, CTool*) override
	{
		Out = 0;
		// Past the last segment the answer is finished with zero frames, however often it is
		// pulled.
		if (m_ulSegment >= m_Segments.size())
			return SND_TOOL_FINISHED;
		const Segment& S = m_Segments[m_ulSegment];
		const uint32_t Left = S.Frames - m_ulAt;
		Out = std::min(Request.Count, Left);
		for (uint32_t i = 0; i < Out; ++i)
			static_cast<int16_t*>(Request.Buffer)[i] = static_cast<int16_t>(++Value);
		// True just for the pull that steps over the mark, so the status comes once per segment.
		// With 3000 frames and Near 2900 the mark is frame 100: a first pull of 200 goes from 0 to
		// 200 and crosses it. The test for Near >= 0 must come first, because -1 would otherwise
		// enter unsigned arithmetic.
		const bool CrossesNear = S.Near >= 0 && m_ulAt < S.Frames - S.Near && m_ulAt + Out >= S.Frames - S.Near;
		m_ulAt += Out;
		// The end is tested before the near end, so a pull that reaches both answers the end
		// alone.
		if (m_ulAt == S.Frames)
		{
			++m_ulSegment;
			m_ulAt = 0;
			return SND_TOOL_SEGMENT_END;
		}
		return CrossesNear ? SND_TOOL_SEGMENT_NEAR : SND_TOOL_DATA;
	}
	int16_t Value = 0;

private:
	std::vector<Segment> m_Segments;
	size_t m_ulSegment = 0;
	uint32_t m_ulAt = 0;
};

// The callbacks in the order they ran, with the pull they ran in.
struct SndEventLog
{
	std::vector<std::string> Calls;
	int Pull = 0;
};
SndEventLog GEvents;

// What is the address of a string literal passed through the integer argument. Literals live as
// long as the program, so the cast back is valid whenever the tool calls.
void Note(intptr_t What) { GEvents.Calls.push_back(std::string(reinterpret_cast<const char*>(What)) + "@" + std::to_string(GEvents.Pull)); }

void Listen(CVoiceEventTool& Tool)
{
	Tool.SetEndCallback(Note, reinterpret_cast<intptr_t>("end"));
	Tool.SetNearEndCallback(Note, reinterpret_cast<intptr_t>("near"));
	Tool.SetEndHeardCallback(Note, reinterpret_cast<intptr_t>("heard"));
	Tool.SetPositionCallback(Note, reinterpret_cast<intptr_t>("position"));
}

class SndVoiceEventTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		GEvents = {};
	}
	// Pulls of Frames until the tool finishes or Limit pulls; the statuses answered.
	static std::vector<int32_t> Run(CVoiceEventTool& Tool, uint32_t Frames, int Limit)
	{
		std::vector<int32_t> Statuses;
		std::vector<int16_t> Buffer(Frames);
		// The loop counter is GEvents.Pull itself, which is how Note knows the current pull. A
		// second Run on the same tool counts from 1 again, while the tool carries on from where it
		// was.
		for (GEvents.Pull = 1; GEvents.Pull <= Limit && Tool.GetState() != SND_TOOL_STATE_FINISHED; ++GEvents.Pull)
		{
			uint32_t Out = 0;
			Statuses.push_back(Tool.Process({Frames, Buffer.data()}, Out, nullptr));
			EXPECT_LE(Out, Frames);
		}
		return Statuses;
	}
};

// The end lies at frame 10000, inside pull 23 (frames 9703 to 10143). Ten pulls of 441, from 23 to
// 32, make up the 4410 frames of latency, so the end is heard in pull 32. The source gives no near
// end, and the tool is still expected to report one just before the end.
TEST_F(SndVoiceEventTest, AnEndIsHeardOneLatencyAfterItLeftTheGraph)
{
	SegmentTool Source({{10000, -1}});
	CVoiceEventTool Tool(SndReal(0.1 * 65536 + 0.5)); // 4410 frames
	ASSERT_TRUE(Tool.SetFormat(EventFormat));
	ASSERT_EQ(Tool.ConnectInput(&Source), 0);
	Listen(Tool);
	const std::vector<int32_t> S = Run(Tool, 441, 100);
	ASSERT_EQ(S.size(), 32u);
	for (size_t i = 0; i < 22; ++i)
		EXPECT_EQ(S[i], SND_TOOL_DATA) << i + 1;
	// From the pull that meets the end until the end is heard the tool answers starved instead of
	// finished, which keeps it being pulled while the latency runs out.
	for (size_t i = 22; i < 31; ++i)
		EXPECT_EQ(S[i], SND_TOOL_STARVED) << i + 1;
	EXPECT_EQ(S[31], SND_TOOL_FINISHED);
	EXPECT_EQ(GEvents.Calls, (std::vector<std::string>{"near@23", "end@23", "heard@32"}));
	EXPECT_EQ(Tool.GetState(), SND_TOOL_STATE_FINISHED);
}

TEST_F(SndVoiceEventTest, TheHeardPositionLagsByTheLatency)
{
	SegmentTool Source({{100000, -1}});
	CVoiceEventTool Tool(SndReal(0.1 * 65536 + 0.5));
	ASSERT_TRUE(Tool.SetFormat(EventFormat));
	ASSERT_EQ(Tool.ConnectInput(&Source), 0);
	// Nine pulls are 3969 frames, still less than the latency of 4410, so nothing has been heard.
	Run(Tool, 441, 9);
	EXPECT_EQ(Tool.GetPosition(), 0);
	Run(Tool, 441, 11); // 20 pulls: 10 heard
	// 20 pulls are 8820 frames; less 4410 of latency, 4410 are heard. The integer division gives
	// 6553 for 0.1 s, not the 6554 that the rounded latency above has.
	EXPECT_EQ(Tool.GetPosition(), SndReal(4410 * 65536 / 44100));
}

TEST_F(SndVoiceEventTest, ANearEndDuringAPendingEndWaitsUntilItIsHeard)
{
	// Segment 2 is near its end at once: its near end comes while segment 1's end is pending.
	SegmentTool Source({{1000, -1}, {3000, 2900}});
	CVoiceEventTool Tool(SndReal(0.01 * 65536 + 0.5)); // 441 frames
	ASSERT_TRUE(Tool.SetFormat(EventFormat));
	ASSERT_EQ(Tool.ConnectInput(&Source), 0);
	Listen(Tool);
	const std::vector<int32_t> S = Run(Tool, 300, 40);
	// Pull 4 meets segment 1's end and then segment 2's near end, and answers 0.
	ASSERT_GE(S.size(), 5u);
	EXPECT_EQ(S[3], SND_TOOL_DATA);
	ASSERT_GE(GEvents.Calls.size(), 4u);
	EXPECT_EQ(GEvents.Calls[0], "near@4");
	EXPECT_EQ(GEvents.Calls[1], "end@4");
	// Pulls 4 and 5 make 600 frames, past the latency of 441, so the end is heard in pull 5, and
	// the near end held back follows it there.
	EXPECT_EQ(GEvents.Calls[2], "heard@5");
	EXPECT_EQ(GEvents.Calls[3], "near@5");
	EXPECT_EQ(Tool.GetState(), SND_TOOL_STATE_FINISHED);
}

TEST_F(SndVoiceEventTest, AnUntrackedToolHearsAnEndInTheSamePull)
{
	// The near mark is frame 1223 and the end frame 1323, both inside pull 3. The source answers
	// that pull with the end alone, yet near is still logged first.
	SegmentTool Source({{441 * 3, 100}});
	CVoiceEventTool Tool(SndReal(0.1 * 65536 + 0.5));
	Tool.SetUntracked(true);
	ASSERT_TRUE(Tool.SetFormat(EventFormat));
	ASSERT_EQ(Tool.ConnectInput(&Source), 0);
	Listen(Tool);
	const std::vector<int32_t> S = Run(Tool, 441, 10);
	EXPECT_EQ(GEvents.Calls, (std::vector<std::string>{"near@3", "end@3", "heard@3"}));
	EXPECT_EQ(S.back(), SND_TOOL_FINISHED);
	// Without tracking there is no heard position to give, and the tool says unknown instead of 0.
	EXPECT_EQ(Tool.GetPosition(), SND_C_REAL_UNKNOWN);

	// In its very first pull, the end is heard one pull later.
	GEvents = {};
	SegmentTool Short({{200, -1}});
	CVoiceEventTool First(0);
	First.SetUntracked(true);
	ASSERT_TRUE(First.SetFormat(EventFormat));
	ASSERT_EQ(First.ConnectInput(&Short), 0);
	Listen(First);
	Run(First, 441, 10);
	EXPECT_EQ(GEvents.Calls, (std::vector<std::string>{"near@1", "end@1", "heard@2"}));
}

// A segment shorter than the latency still ends: the start latency counts on
// once the input has nothing more.
TEST_F(SndVoiceEventTest, ASegmentShorterThanTheLatencyIsStillHeardToItsEnd)
{
	SegmentTool Source({{1000, -1}});
	CVoiceEventTool Tool(SndReal(0.1 * 65536 + 0.5));
	ASSERT_TRUE(Tool.SetFormat(EventFormat));
	ASSERT_EQ(Tool.ConnectInput(&Source), 0);
	Listen(Tool);
	Run(Tool, 441, 100);
	EXPECT_EQ(Tool.GetState(), SND_TOOL_STATE_FINISHED);
	ASSERT_EQ(GEvents.Calls.size(), 3u);
	// Compares the six characters of "heard@" and leaves the pull number open.
	EXPECT_EQ(GEvents.Calls[2].compare(0, 6, "heard@"), 0);
}

TEST_F(SndVoiceEventTest, OnlyTheSameFormatConnectsAndAPositionEventFires)
{
	CVoiceEventTool Tool(0);
	ASSERT_TRUE(Tool.SetFormat(EventFormat));
	SegmentTool Other({{100, -1}});
	// Each of the three formats differs from EventFormat in one field: channels, rate, then sample
	// kind.
	for (SndFormat F : {SndFormat{SND_FORMAT_PCM_FRAMES, 16, 2, 44100}, SndFormat{SND_FORMAT_PCM_FRAMES, 16, 1, 22050},
			 SndFormat{SND_FORMAT_RAW_BYTES, 16, 1, 44100}})
	{
		Other.SetFormat(F);
		EXPECT_EQ(Tool.ConnectInput(&Other), -1);
	}
	// Nothing got connected above, so there is nothing to disconnect and the answer is 0; after a
	// real connection the same call answers 1.
	EXPECT_EQ(Tool.DisconnectInput(0), 0);

	SegmentTool Source({{100000, -1}});
	ASSERT_EQ(Tool.ConnectInput(&Source), 0);
	Listen(Tool);
	// 1638 / 65536 s is about frame 1102, inside pull 3 (frames 883 to 1323). Five pulls are made
	// so that a second firing would show up in the log.
	Tool.ArmPositionEvent(SndReal(0.025 * 65536), 7); // 1102 frames
	Run(Tool, 441, 5);
	EXPECT_EQ(GEvents.Calls, (std::vector<std::string>{"position@3"}));
	EXPECT_EQ(Tool.DisconnectInput(0), 1);
}

// Answers each pull by its script: a status, and whether the frames counted
// are written (a silent status writes nothing, leaving what was in the buffer).
class EventScriptTool : public EventSourceTool
{
public:
	struct Answer
	{
		int32_t Status;
		uint32_t Frames;
	};
	explicit EventScriptTool(std::vector<Answer> Script) : m_Script(std::move(Script)) { m_Format = EventFormat; }
	int32_t Process(const SndToolRequest& Request, uint32_t& Out, CTool*) override
	{
		Out = 0;
		if (m_ulAt >= m_Script.size())
			return SND_TOOL_STARVED;
		const Answer& A = m_Script[m_ulAt++];
		// The count is reported for silent answers too; the caller learns from the status alone
		// that the buffer was not written.
		Out = std::min(A.Frames, Request.Count);
		if (!SndIsSilentStatus(A.Status))
			for (uint32_t i = 0; i < Out; ++i)
				static_cast<int16_t*>(Request.Buffer)[i] = static_cast<int16_t>(++m_sValue);
		return A.Status;
	}

private:
	std::vector<Answer> m_Script;
	size_t m_ulAt = 0;
	int16_t m_sValue = 0;
};

TEST_F(SndVoiceEventTest, ASilentSpanIsWrittenAsSilenceBesideTheFramesAroundIt)
{
	const struct
	{
		const char* Name;
		std::vector<EventScriptTool::Answer> Script;
		int32_t Status;
		std::vector<int16_t> Frames;
		std::vector<std::string> Calls;
	} Cases[] = {
		{"a silent segment end, then data", {{SND_TOOL_SILENT_SEGMENT_END, 3}, {SND_TOOL_DATA, 3}}, SND_TOOL_DATA,
			{0, 0, 0, 1, 2, 3}, {"near@1", "end@1"}},
		{"data, then silence to the end", {{SND_TOOL_SEGMENT_END, 2}, {SND_TOOL_SILENCE, 4}}, SND_TOOL_DATA,
			{1, 2, 0, 0, 0, 0}, {"near@1", "end@1"}},
		{"a silent near end", {{SND_TOOL_SILENT_SEGMENT_NEAR, 6}}, SND_TOOL_SEGMENT_NEAR, {0, 0, 0, 0, 0, 0},
			{"near@1"}},
		{"silence only", {{SND_TOOL_SILENCE, 6}}, SND_TOOL_DATA, {0, 0, 0, 0, 0, 0}, {}},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		GEvents = {};
		// Process is called here without Run, so the pull number is set by hand.
		GEvents.Pull = 1;
		// Declared before the tool, so it is destroyed after the tool that has it as input.
		EventScriptTool Source(C.Script);
		CVoiceEventTool Tool;
		ASSERT_TRUE(Tool.SetFormat(EventFormat));
		ASSERT_EQ(Tool.ConnectInput(&Source), 0);
		Listen(Tool);
		// A filler that is neither silence nor a scripted value: a frame the tool forgets to clear
		// stays 0x7777 and fails the comparison.
		std::vector<int16_t> Block(6, 0x7777);
		uint32_t Out = 0;
		EXPECT_EQ(Tool.Process({6, Block.data()}, Out, nullptr), C.Status);
		EXPECT_EQ(Out, 6u);
		EXPECT_EQ(Block, C.Frames);
		EXPECT_EQ(GEvents.Calls, C.Calls);
	}
}
} // namespace
