// The face track of a spoken line: packed face-pose entries, the stored form
// (whose counts come from a file) and the sampler that merges two frames.
#include "engine/Anim/LipSyncTrack.h"
#include "engine/Anim/PackedKeys.h"

#include "core/Base/MemoryArchives.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
	// Takes over the bits rather than the value: a packed entry is an integer word that holds a
	// float.
	INT Bits(FLOAT V) { return std::bit_cast<INT>(V); }

	struct FEntry
	{
		INT Index;
		FLOAT Weight;
	};

	FLipSyncFrame MakeFrame(INT Number, const std::vector<FEntry>& Entries, DWORD Head = 0)
	{
		FLipSyncFrame F;
		F.FrameNumber = Number;
		for (const FEntry& E : Entries) F.Visemes.AddItem(appPackViseme(E.Index, E.Weight));
		F.HeadRotation = Head;
		return F;
	}

	FLipSyncTrack MakeTrack(const std::vector<FLipSyncFrame>& Frames, FLOAT Rate = 30.f)
	{
		FLipSyncTrack T;
		for (const FLipSyncFrame& F : Frames) T.Frames.AddItem(F);
		// Kept equal to the number of frames, since the count is stored apart from the list.
		T.FrameCount = T.Frames.Num();
		T.FrameRate = Rate;
		T.ColumnCount = 9;
		return T;
	}

	// The track is not const because one function both reads and writes, and the archive decides
	// which.
	std::vector<BYTE> Save(FLipSyncTrack& T)
	{
		TArray<BYTE> Bytes;
		FMemoryWriter W(Bytes);
		EXPECT_TRUE(SerializeLipSyncTrack(W, T));
		return std::vector<BYTE>(Bytes.GetData(), Bytes.GetData() + Bytes.Num());
	}

	// A refusal shows in three places: the return value, the archive's error state and a reason.
	// The reason stays null when the load succeeds.
	struct FLoad
	{
		UBOOL bOk;
		UBOOL bArchiveError;
		const TCHAR* Error;
	};
	FLoad Load(const std::vector<BYTE>& Bytes, FLipSyncTrack& Into)
	{
		FMemoryReader R(Bytes.data(), static_cast<INT>(Bytes.size()));
		const TCHAR* Error = nullptr;
		const UBOOL bOk = SerializeLipSyncTrack(R, Into, &Error);
		return { bOk, R.IsError(), Error };
	}

	void PutInt(std::vector<BYTE>& B, INT V)
	{
		// Lowest byte first, so 0x7FFFFFFF becomes FF FF FF 7F. The cast to unsigned makes the
		// shift of a negative number bring in no sign bits.
		for (INT i = 0; i < 4; ++i) B.push_back(static_cast<BYTE>(static_cast<DWORD>(V) >> (8 * i)));
	}
	// A header of the stored form, then whatever the case adds.
	std::vector<BYTE> Header(INT Version, FLOAT Rate, INT FrameCount)
	{
		// Five words, 20 bytes in all, with the frame rate stored as the bits of a float.
		std::vector<BYTE> B;
		PutInt(B, Version);
		PutInt(B, 9);
		PutInt(B, 7);
		PutInt(B, Bits(Rate));
		PutInt(B, FrameCount);
		return B;
	}
	void PutIndex(std::vector<BYTE>& B, INT V)
	{
		// A compact index takes between one and five bytes, so this holds the longest.
		BYTE Out[5];
		const INT N = appEncodeCompactIndex(V, Out);
		B.insert(B.end(), Out, Out + N);
	}
}

TEST(LipSyncVisemes, PackedEntriesCarryAPoseIndexAndAWeight)
{
	const struct
	{
		// The last two whole digits are the pose, and the hundreds plus the fraction are the
		// weight: 103.5 is pose 3 at 1 + 0.5. A sign belongs to the weight, and a plain 0 is an
		// empty entry.
		FLOAT Stored;
		INT Index;
		FLOAT Weight;
	} Cases[] = {
		{ 101.0f, 1, 1.0f },
		{ 0.0f, -1, 0.0f },
		{ 5.25f, 5, 0.25f },
		{ 103.5f, 3, 1.5f },
		{ 200.0f, 0, 2.0f },
		{ 99.75f, 99, 0.75f },
		{ -101.5f, 1, -1.5f },
		// Values no entry can hold are empty, not a pose index out of thin air.
		{ std::numeric_limits<FLOAT>::quiet_NaN(), -1, 0.0f },
		{ std::numeric_limits<FLOAT>::infinity(), -1, 0.0f },
		{ -3.0e9f, -1, 0.0f },
	};
	for (const auto& C : Cases)
	{
		const FLipSyncViseme V = appUnpackViseme(Bits(C.Stored));
		EXPECT_EQ(V.Index, C.Index) << C.Stored;
		EXPECT_NEAR(V.Weight, C.Weight, 1e-4f) << C.Stored;
	}
	for (INT Index = 0; Index < 100; ++Index)
		for (const FLOAT Weight : { 0.25f, 0.5f, 1.0f, 1.75f, 2.5f })
		{
			const FLipSyncViseme V = appUnpackViseme(appPackViseme(Index, Weight));
			EXPECT_EQ(V.Index, Index) << Weight;
			EXPECT_NEAR(V.Weight, Weight, 1e-4f) << Index;
		}
	EXPECT_EQ(appPackViseme(1, 1.0f), Bits(101.0f));
	// Pose 100 at weight 1 would pack to 200.0 and come back as pose 0 at weight 2, so it becomes
	// the empty entry.
	EXPECT_EQ(appPackViseme(100, 1.0f), 0) << "no pose index of two digits and more";
	// Unpacking accepts a negative weight, but packing never makes one.
	EXPECT_EQ(appPackViseme(4, -0.5f), 0);
}

TEST(LipSyncSampler, MergesBothFramesByPoseIndexAndBlendsTheirWeights)
{
	const struct
	{
		const char* What;
		std::vector<FEntry> A, B;
		// How far the time is from frame A to frame B. At 0.25, pose 3 gets 0.8 * 0.75 + 0.2 *
		// 0.25 = 0.65, and pose 5, missing from B, gets 0.4 * 0.75 = 0.3.
		FLOAT Fraction;
		std::vector<FEntry> Expected;
	} Cases[] = {
		{ "a pose both frames hold blends, one only the first holds fades", { { 3, 0.8f }, { 5, 0.4f } }, { { 3, 0.2f } }, 0.25f,
			{ { 3, 0.65f }, { 5, 0.3f } } },
		{ "a pose only the second frame holds grows", { { 2, 1.0f } }, { { 2, 1.0f }, { 7, 0.5f } }, 0.5f, { { 2, 1.0f }, { 7, 0.25f } } },
		{ "the shorter list's last pose is not dropped", { { 9, 1.0f } }, { { 1, 0.5f }, { 2, 0.5f } }, 0.5f,
			{ { 1, 0.25f }, { 2, 0.25f }, { 9, 0.5f } } },
		{ "two empty frames", {}, {}, 0.5f, {} },
	};
	for (const auto& C : Cases)
	{
		FLipSyncTrack T = MakeTrack({ MakeFrame(0, C.A), MakeFrame(1, C.B) });
		// The cursors live in the track, so the second round gives the same list only if the first
		// one reset them when it ran out.
		for (INT Round = 0; Round < 2; ++Round)
		{
			// The size limit in the loop ends it even if the sampler should never report the end.
			std::vector<FEntry> Got;
			FLipSyncViseme V;
			while (T.NextViseme({ 0, C.Fraction, 1 }, V) && Got.size() < 10) Got.push_back({ V.Index, V.Weight });
			ASSERT_EQ(Got.size(), C.Expected.size()) << C.What;
			for (size_t i = 0; i < Got.size(); ++i)
			{
				EXPECT_EQ(Got[i].Index, C.Expected[i].Index) << C.What << " #" << i;
				EXPECT_NEAR(Got[i].Weight, C.Expected[i].Weight, 1e-5f) << C.What << " #" << i;
			}
			EXPECT_EQ(T.CursorA, 0) << C.What;
			EXPECT_EQ(T.CursorB, 0) << C.What << ": the next sampling starts afresh";
		}
	}
}

TEST(LipSyncSampler, FramesPastTheEndAreTheLastFrame)
{
	FLipSyncTrack T = MakeTrack({ MakeFrame(0, { { 1, 1.0f } }), MakeFrame(1, { { 4, 0.5f } }) });
	FLipSyncViseme V;
	// Both frame numbers lie past the end and fall on the last frame, so pose 4 blends with
	// itself: 0.5 * 0.5 + 0.5 * 0.5 is 0.5 again. It comes once, not once for each side.
	ASSERT_TRUE(T.NextViseme({ 6, 0.5f, 7 }, V));
	EXPECT_EQ(V.Index, 4);
	EXPECT_NEAR(V.Weight, 0.5f, 1e-6f);
	EXPECT_FALSE(T.NextViseme({ 6, 0.5f, 7 }, V));
	// Addresses are compared to show that the track's own frame is returned, not a copy of it.
	EXPECT_EQ(&T.FrameAt(40), &T.Frames(1));
	EXPECT_EQ(&T.FrameAt(-3), &T.Frames(0));
	FLipSyncTrack Empty;
	EXPECT_FALSE(Empty.NextViseme({ 0, 0.f, 1 }, V));
}

TEST(LipSyncStoredForm, ATrackComesBackAsItWasWritten)
{
	const DWORD Head = FQuatPacked32::Pack(FQuaternion(0.f, 0.f, std::sin(0.3f), std::cos(0.3f))).Word;
	FLipSyncTrack Out = MakeTrack({ MakeFrame(-1, {}), MakeFrame(0, { { 2, 0.5f }, { 11, 1.25f } }, Head) }, 24.f);
	const std::vector<BYTE> Bytes = Save(Out);
	// Five words, then frame -1 (number, empty list, head), then frame 0.
	EXPECT_EQ(Bytes.size(), 20u + 9u + (4u + 1u + 8u + 4u));
	// Filled beforehand with a frame that is not in the data, so a load that only appended would
	// be noticed.
	FLipSyncTrack In = MakeTrack({ MakeFrame(5, { { 1, 1.f } }) });
	const FLoad L = Load(Bytes, In);
	ASSERT_TRUE(L.bOk);
	EXPECT_EQ(L.Error, nullptr);
	EXPECT_EQ(In.TrackVersion, 1);
	EXPECT_EQ(In.HeaderLines, 7);
	EXPECT_EQ(In.ColumnCount, 9);
	EXPECT_EQ(In.FrameRate, 24.f);
	ASSERT_EQ(In.FrameCount, 2);
	ASSERT_EQ(In.Frames.Num(), 2) << "what the track held before is replaced";
	EXPECT_EQ(In.Frames(0).FrameNumber, -1);
	EXPECT_EQ(In.Frames(0).Visemes.Num(), 0);
	ASSERT_EQ(In.Frames(1).Visemes.Num(), 2);
	// Entries and the head word are moved as raw words and must match exactly; only the unpacked
	// quaternion below needs a tolerance.
	EXPECT_EQ(In.Frames(1).Visemes(1), appPackViseme(11, 1.25f));
	EXPECT_EQ(In.Frames(1).HeadRotation, Head);
	const FQuaternion Q = In.Frames(1).Head();
	EXPECT_NEAR(Q.Z, std::sin(0.3f), 2e-3f);
	EXPECT_NEAR(Q.W, std::cos(0.3f), 2e-3f);
}

TEST(LipSyncStoredForm, BadCountsAndCutDataAreRefusedWithAReason)
{
	std::vector<std::pair<const char*, std::vector<BYTE>>> Cases;
	Cases.push_back({ "no frames: no track", Header(1, 30.f, 0) });
	Cases.push_back({ "a negative frame count", Header(1, 30.f, -1) });
	Cases.push_back({ "a frame count beyond the data", Header(1, 30.f, 0x7FFFFFFF) });
	Cases.push_back({ "a frame count beyond any line", Header(1, 30.f, FLipSyncTrack::MAX_FRAMES + 1) });
	Cases.push_back({ "another version", Header(2, 30.f, 1) });
	Cases.push_back({ "a frame rate that is not a number", Header(1, std::numeric_limits<FLOAT>::quiet_NaN(), 1) });
	Cases.push_back({ "a negative frame rate", Header(1, -30.f, 1) });
	Cases.push_back({ "a frame rate beyond any track", Header(1, 1.0e30f, 1) });
	{
		std::vector<BYTE> B = Header(1, 30.f, 1);
		PutInt(B, 0);
		PutIndex(B, FLipSyncTrack::MAX_VISEMES + 1);
		// Writes enough words for every entry and the head rotation, so the refusal comes from the
		// limit and not from data running out.
		for (INT i = 0; i <= FLipSyncTrack::MAX_VISEMES + 1; ++i) PutInt(B, Bits(101.f));
		Cases.push_back({ "more entries in a frame than poses exist", B });
	}
	{
		std::vector<BYTE> B = Header(1, 30.f, 1);
		PutInt(B, 0);
		// Claims 50 entries with just one word behind it, a count that is allowed in itself but
		// more than the data holds.
		PutIndex(B, 50);
		PutInt(B, Bits(101.f));
		Cases.push_back({ "fewer entries than the frame counts", B });
	}
	{
		std::vector<BYTE> B = Header(1, 30.f, 1);
		PutInt(B, 0);
		PutIndex(B, -4);
		PutInt(B, 0);
		Cases.push_back({ "a negative entry count", B });
	}
	for (const auto& [What, Bytes] : Cases)
	{
		// Starts with a good frame, because a refused load must leave the track empty rather than
		// with its old or half-read frames.
		FLipSyncTrack T = MakeTrack({ MakeFrame(0, { { 1, 1.f } }) });
		const FLoad L = Load(Bytes, T);
		EXPECT_FALSE(L.bOk) << What;
		EXPECT_TRUE(L.bArchiveError) << What;
		EXPECT_NE(L.Error, nullptr) << What;
		EXPECT_EQ(T.Frames.Num(), 0) << What;
		EXPECT_EQ(T.FrameCount, 0) << What;
	}

	// Every cut of a good track is refused the same way.
	FLipSyncTrack Good = MakeTrack({ MakeFrame(0, { { 2, 0.5f } }), MakeFrame(1, { { 2, 1.f }, { 3, 0.5f } }) });
	const std::vector<BYTE> Whole = Save(Good);
	// Runs from no bytes at all to one byte short, so the cut falls in the header, in an entry
	// count, in an entry and in a head rotation in turn.
	for (size_t Cut = 0; Cut < Whole.size(); ++Cut)
	{
		FLipSyncTrack T;
		const FLoad L = Load(std::vector<BYTE>(Whole.begin(), Whole.begin() + static_cast<std::ptrdiff_t>(Cut)), T);
		EXPECT_FALSE(L.bOk) << Cut;
		EXPECT_NE(L.Error, nullptr) << Cut;
		EXPECT_EQ(T.Frames.Num(), 0) << Cut;
	}
}
