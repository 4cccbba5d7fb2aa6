/*
 * Pulls blocks from a transition voice and checks that what it is given plays back to back, frame
 * by frame. The samples are rising ramps, so a lost, repeated or silent frame at a join shows as a
 * wrong value. The voice moves on only as it is pulled, so tests pull until a state such as the
 * near end is reached and then queue or compare. Its callbacks write to one shared list, which
 * gives their order. The fixture owns a single voice, which has to be released before Make is
 * called again.
 */
#include "CTransitionVoice.h"
#include "SndMultitrackFiles.h"
#include "TDecoder.h"
#include "SndTestSupport.h"
#include "managers/CSoundManager.h"
#include "sound/SndPlay.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr SndFormat TransitionFormat = {SND_FORMAT_PCM_FRAMES, 16, 1, 22050};

// A 16-bit mono PCM sample in memory whose samples count up from First.
struct SndTransitionSample
{
	// Resource points into this vector, so it must not be resized after the constructor.
	std::vector<int16_t> Frames;
	SndResource Resource = {};
	// Values past 32767 wrap round to negative ones. Only the fade test makes a sample that long,
	// and it counts frames without looking at their values.
	SndTransitionSample(uint32_t Count, int16_t First, uint32_t Id)
	{
		Frames.resize(Count);
		for (uint32_t i = 0; i < Count; ++i)
			Frames[i] = static_cast<int16_t>(First + static_cast<int16_t>(i));
		Resource.EditorId = Id;
		Resource.Type = TYPE_SAMPLE;
		Resource.Loaded = 1;
		SndSampleArea& S = Resource.Sample;
		S.ToolMixing = 1;
		S.Rate = 22050;
		S.Bits = 16;
		S.Channels = 1;
		S.DataFormat = SND_C_DATA_PCM;
		S.Source = {0, Frames.data(), 0, 44100, Count * 2, Count};
	}
};

// A silence has no data or rate, only a duration in seconds: 2205 frames at 22050 Hz are 0.1.
SndResource TransitionSilence(double Seconds)
{
	SndResource Res = {};
	Res.Type = TYPE_SILENCE;
	Res.Silence.Duration = R(Seconds);
	return Res;
}

// Global because the callbacks are plain functions. The near-end and end-heard ones get only the
// voice's user handle, which Make sets to 42.
std::vector<std::string> GTransitionCalls;
void TransitionNear(intptr_t Handle) { GTransitionCalls.push_back("near " + std::to_string(Handle)); }
void TransitionHeard(intptr_t Handle) { GTransitionCalls.push_back("heard " + std::to_string(Handle)); }
// Argument must be a C string, as it is read as one.
void TransitionFaded(void* Argument) { GTransitionCalls.push_back(std::string("faded ") + static_cast<const char*>(Argument)); }

class SndTransitionVoiceTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		GTransitionCalls.clear();
		CTransitionVoice::SetNearEndCallback(TransitionNear);
		CTransitionVoice::SetEndHeardCallback(TransitionHeard);
	}
	void TearDown() override
	{
		// Some tests create no voice through the fixture, and others release before their first
		// Make, so this call has to accept a null voice.
		ReleaseSoftwareVoice(&Voice);
		CTransitionVoice::SetNearEndCallback(nullptr);
		CTransitionVoice::SetEndHeardCallback(nullptr);
		SndTest::TearDown();
	}
	// Overwrites Voice without releasing what it held. Returns null if creation gave no voice, so
	// callers check before use.
	CTransitionVoice* Make(SndResource* Current, SndResource* Next)
	{
		EXPECT_EQ(CreateTransitionVoice(&Voice, TransitionFormat, Current, Next, nullptr), 0);
		auto* T = static_cast<CTransitionVoice*>(Voice);
		if (T)
			T->SetUserHandle(42);
		return T;
	}
	// Pulls blocks until the voice finishes (or Limit blocks); every frame given.
	std::vector<int16_t> PullAll(uint32_t Block, int Limit, const std::function<void(int)>& EachPull = {})
	{
		std::vector<int16_t> Heard;
		std::vector<int16_t> Buffer(Block);
		for (int i = 0; i < Limit && !Voice->IsFinished(); ++i)
		{
			uint32_t Out = 0;
			EXPECT_NE(Voice->GetOutput()->Process({Block, Buffer.data()}, Out, nullptr), SND_TOOL_ERROR);
			// Only the frames given are kept; the rest of the buffer may be left from an earlier
			// pull.
			Heard.insert(Heard.end(), Buffer.begin(), Buffer.begin() + Out);
			if (EachPull)
				EachPull(i);
		}
		return Heard;
	}
	CVoice* Voice = nullptr;
};

TEST_F(SndTransitionVoiceTest, OneResourceFollowsAnotherWithoutAGap)
{
	// 3000 is no multiple of 256: the twelfth block covers frames 2816 to 3071, so the change
	// falls inside a block, and a voice changing only between blocks would leave a gap. In the
	// second row both samples, 500 frames, fit one block of 1024.
	const struct
	{
		const char* Name;
		uint32_t First, Second, Block;
		bool SecondIsSilence;
		std::vector<std::string> Calls;
	} Cases[] = {
		{"a sample after a sample", 3000, 2000, 256, false, {"near 42", "heard 42", "near 42", "heard 42"}},
		// Both ends leave in the same pull: the event tool hears one end.
		{"a sample after a sample, blocks across both", 300, 200, 1024, false, {"near 42", "near 42", "heard 42"}},
		{"silence after a sample", 3000, 2205, 256, true, {"near 42", "heard 42", "near 42", "heard 42"}},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		GTransitionCalls.clear();
		ReleaseSoftwareVoice(&Voice);
		// The ramps do not overlap, 1 to 3000 and 5001 to 7000 in the first row, so a frame from
		// the wrong sample cannot match.
		SndTransitionSample A(C.First, 1, 0x10);
		SndTransitionSample B(C.Second, 5001, 0x11);
		SndResource Quiet = TransitionSilence(C.Second / 22050.0);
		SndResource* Second = C.SecondIsSilence ? &Quiet : &B.Resource;
		CTransitionVoice* T = Make(&A.Resource, Second);
		ASSERT_NE(T, nullptr);
		EXPECT_EQ(T->GetCurrent(), &A.Resource);
		// The second voice may exist for only part of the run, so it is looked for after each pull
		// and remembered.
		bool SawNextVoice = false;
		const std::vector<int16_t> Heard =
			PullAll(C.Block, 200, [&](int) { SawNextVoice = SawNextVoice || T->HasNextVoice(); });
		EXPECT_EQ(SawNextVoice, C.SecondIsSilence) << "a second voice only for another type";
		ASSERT_GE(Heard.size(), C.First + C.Second);
		for (uint32_t i = 0; i < C.First; ++i)
			ASSERT_EQ(Heard[i], A.Frames[i]) << i;
		for (uint32_t i = 0; i < C.Second; ++i)
			ASSERT_EQ(Heard[C.First + i], C.SecondIsSilence ? 0 : B.Frames[i]) << C.First + i;
		// The voice may fill up its last block, but only with zeros.
		for (size_t i = C.First + C.Second; i < Heard.size(); ++i)
			ASSERT_EQ(Heard[i], 0) << "after the end " << i;
		EXPECT_TRUE(Voice->IsFinished());
		EXPECT_EQ(T->GetCurrent(), nullptr);
		// Each resource's near end and each end heard reach the game once.
		EXPECT_EQ(GTransitionCalls, C.Calls);
	}
}

TEST_F(SndTransitionVoiceTest, QueuedResourcesReplaceTheNextBeforeTheNearEndAndFollowItAfter)
{
	SndTransitionSample A(4000, 1, 0x20), B(500, 1, 0x21), C(500, 1, 0x22), D(500, 1, 0x23);
	CTransitionVoice* T = Make(&A.Resource, &B.Resource);
	ASSERT_NE(T, nullptr);
	// B has not been committed to yet, so C takes its place and nothing is kept for later.
	EXPECT_EQ(T->QueueResource(&C.Resource), 1);
	EXPECT_EQ(T->GetNext(), &C.Resource);
	EXPECT_EQ(T->GetAfterNext(), nullptr);
	std::vector<int16_t> Buffer(256);
	uint32_t Out = 0;
	while (!T->NearEndSeen())
		ASSERT_NE(Voice->GetOutput()->Process({256, Buffer.data()}, Out, nullptr), SND_TOOL_ERROR);
	// Past the near end the next resource is settled: D has to wait behind C, and a further one
	// replaces D, not C.
	EXPECT_EQ(T->QueueResource(&D.Resource), 1);
	EXPECT_EQ(T->GetNext(), &C.Resource);
	EXPECT_EQ(T->GetAfterNext(), &D.Resource);
	EXPECT_EQ(T->QueueResource(&B.Resource), 1); // replaces the after-next
	EXPECT_EQ(T->GetAfterNext(), &B.Resource);
	// Once A is done the queue moves up by one: C becomes current, B next, and the last place is
	// free.
	while (T->GetCurrent() == &A.Resource)
		ASSERT_NE(Voice->GetOutput()->Process({256, Buffer.data()}, Out, nullptr), SND_TOOL_ERROR);
	EXPECT_EQ(T->GetCurrent(), &C.Resource);
	EXPECT_EQ(T->GetNext(), &B.Resource);
	EXPECT_EQ(T->GetAfterNext(), nullptr);
	EXPECT_EQ(T->QueueResource(nullptr), 0);
}

TEST_F(SndTransitionVoiceTest, AResourceQueuedAfterTheNearEndIsPreparedAtOnce)
{
	// B starts where A stops, so together they form one ramp from 1 to 2000 and a single loop can
	// check the join.
	SndTransitionSample A(1000, 1, 0x30), B(1000, 1001, 0x31);
	CTransitionVoice* T = Make(&A.Resource, nullptr);
	ASSERT_NE(T, nullptr);
	std::vector<int16_t> Heard;
	std::vector<int16_t> Buffer(100);
	// The near end has to be seen while frames of A are still to come; B is queued only after it,
	// and a late start would leave a gap in the ramp.
	while (!T->NearEndSeen())
	{
		uint32_t Out = 0;
		ASSERT_NE(Voice->GetOutput()->Process({100, Buffer.data()}, Out, nullptr), SND_TOOL_ERROR);
		Heard.insert(Heard.end(), Buffer.begin(), Buffer.begin() + Out);
	}
	EXPECT_EQ(T->QueueResource(&B.Resource), 1);
	EXPECT_EQ(T->GetNext(), &B.Resource);
	const std::vector<int16_t> Rest = PullAll(100, 100);
	Heard.insert(Heard.end(), Rest.begin(), Rest.end());
	ASSERT_GE(Heard.size(), 2000u);
	for (size_t i = 0; i < 2000; ++i)
		ASSERT_EQ(Heard[i], static_cast<int16_t>(i + 1)) << i;
}

TEST_F(SndTransitionVoiceTest, AFadeEndsTheVoiceOnceItsDurationHasBeenPulled)
{
	const struct
	{
		const char* Name;
		double Seconds;
		uint32_t Block;
	} Cases[] = {{"two seconds", 2.0, 441}, {"a quarter second in large blocks", 0.25, 2048}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		GTransitionCalls.clear();
		ReleaseSoftwareVoice(&Voice);
		// Three seconds of sample outlast the longest fade, two seconds, so it cannot be the
		// sample's end that empties the voice.
		SndTransitionSample A(22050 * 3, 1, 0x40);
		CTransitionVoice* T = Make(&A.Resource, nullptr);
		ASSERT_NE(T, nullptr);
		static const char Tag[] = "x";
		Voice->Fade(R(C.Seconds), 0, SND_C_MIN_VOLUME, TransitionFaded, const_cast<char*>(Tag));
		// 2.0 s is 44100 frames, and 0.25 s is 5512.5, cut to 5512. The callback must come in the
		// pull that reaches this: with blocks of 2048 that is the third, at 6144.
		const int64_t Due = static_cast<int64_t>(C.Seconds * 22050);
		int64_t Pulled = 0, FadedAt = -1;
		std::vector<int16_t> Buffer(C.Block);
		for (int i = 0; i < 400 && FadedAt < 0; ++i)
		{
			uint32_t Out = 0;
			ASSERT_NE(Voice->GetOutput()->Process({C.Block, Buffer.data()}, Out, nullptr), SND_TOOL_ERROR);
			// Counts the frames asked for, not those given, so the pull in which the fade ends
			// counts in full.
			Pulled += C.Block;
			if (!GTransitionCalls.empty())
				FadedAt = Pulled;
		}
		EXPECT_EQ(GTransitionCalls, (std::vector<std::string>{"faded x"}));
		EXPECT_GE(FadedAt, Due);
		EXPECT_LT(FadedAt, Due + C.Block);
		EXPECT_EQ(T->GetCurrent(), nullptr);
		// Nothing is heard once the voice has been emptied.
		uint32_t Out = 1;
		// Out starts at 1, so a call that did not set it would fail the check.
		Voice->GetOutput()->Process({C.Block, Buffer.data()}, Out, nullptr);
		EXPECT_EQ(Out, 0u);
		// An emptied voice starts what it is given at once.
		SndTransitionSample B(300, 1, 0x41);
		EXPECT_EQ(T->QueueResource(&B.Resource), 1);
		EXPECT_EQ(T->GetCurrent(), &B.Resource);
	}
}

TEST_F(SndTransitionVoiceTest, AVoiceNeedsAFirstResourceItCanPlay)
{
	SndResource Unknown = {};
	Unknown.Type = 77;
	CVoice* V = nullptr;
	EXPECT_EQ(CreateTransitionVoice(&V, TransitionFormat, nullptr, nullptr, nullptr), -1);
	EXPECT_EQ(CreateTransitionVoice(&V, TransitionFormat, &Unknown, nullptr, nullptr), -1);
	// A refused creation must leave the caller's pointer null, so there is nothing to release.
	EXPECT_EQ(V, nullptr);
}

TEST_F(SndTransitionVoiceTest, AMultitrackAfterASampleTakesOverOnAVoiceOfItsOwn)
{
	SndTransitionSample A(3000, 1, 0x50);
	// Two mono tracks of 2205 frames at 22050 Hz, of levels 1000 and 500.
	SndTestMultitrack M;
	M.Prefixes.resize(2);
	// Three chunks of 735 frames make the 2205 frames of each track.
	for (int c = 0; c < 3; ++c)
	{
		std::vector<std::vector<uint8_t>> Chunk(2);
		for (int t = 0; t < 2; ++t)
			for (int f = 0; f < 735; ++f)
			{
				const int16_t Level = t == 0 ? 1000 : 500;
				// Samples are stored low byte first: 1000 is 0x03E8, stored as E8 03.
				Chunk[t].push_back(static_cast<uint8_t>(Level & 0xFF));
				Chunk[t].push_back(static_cast<uint8_t>(Level >> 8));
			}
		M.Chunks.push_back(Chunk);
	}
	const std::vector<uint8_t> File = SndBuildMultitrack(M);
	const SndMultitrackTrack Tracks[2] = {{22050, 16, 1, SND_DECODER_PCM, 0, 0}, {22050, 16, 1, SND_DECODER_PCM, 0, 0}};
	SndResource Multi = {};
	Multi.EditorId = 0x51;
	Multi.Type = TYPE_MULTITRACK;
	Multi.Loaded = 1;
	Multi.Multitrack.TrackCount = 2;
	Multi.Multitrack.Tracks = Tracks;
	Multi.Multitrack.Source = {0, File.data(), 0, 44100, static_cast<uint32_t>(File.size()), 0};
	CTransitionVoice* T = Make(&A.Resource, &Multi);
	ASSERT_NE(T, nullptr);
	bool SawNextVoice = false;
	const std::vector<int16_t> Heard =
		PullAll(256, 100, [&](int) { SawNextVoice = SawNextVoice || T->HasNextVoice(); });
	EXPECT_TRUE(SawNextVoice);
	ASSERT_GE(Heard.size(), 3000u + 2000u);
	for (uint32_t i = 0; i < 3000; ++i)
		ASSERT_EQ(Heard[i], A.Frames[i]) << i;
	// The tracks are summed, 1000 + 500. The multitrack runs to frame 5205, so the check stops 205
	// frames before its end.
	for (uint32_t i = 3000; i < 5000; ++i)
		ASSERT_EQ(Heard[i], 1500) << i;
}
} // namespace
