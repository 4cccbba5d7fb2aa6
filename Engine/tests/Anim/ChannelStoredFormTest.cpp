// Animation channels saved and loaded back: the field order, the versions
// that keep the old alpha-tween byte and the carried time, and channel lists
// whose count does not fit refused without losing the channels in place.
#include "AnimTestSupport.h"
#include "Mesh/MeshTestArchive.h"

#include "core/Base/CompactIndex.h"

#include <gtest/gtest.h>

namespace
{
	// The fields built from Seed differ from each other by at least a tenth, so two of them read
	// in swapped order would fail the comparison. Different seeds likewise keep the two channels
	// of a list apart.
	FAnimChannel SampleChannel(FLOAT Seed)
	{
		FAnimChannel Ch;
		Ch.AnimSequence = FName(TEXT("Walk"));
		Ch.StoredName = FName(TEXT("Aux"));
		Ch.AnimRate = Seed;
		Ch.AnimFrame = Seed + 0.1f;
		Ch.AnimLast = 0.9f;
		Ch.TweenRate = Seed + 0.2f;
		Ch.TweenTarget = Seed + 0.3f;
		Ch.CarryTime = Seed + 0.4f;
		Ch.PrevRate = Seed + 0.5f;
		Ch.RateScale = Seed + 0.6f;
		Ch.AnimFlags = ANIMF_Looping | ANIMF_AlphaTween;
		Ch.StopFrame = Seed + 0.7f;
		Ch.BlendAlpha = 0.25f;
		Ch.BlendInLength = 0.75f;
		Ch.BlendParamC = 0.125f;
		Ch.AlphaTweenTime = 2.f;
		Ch.AlphaTarget = 1.f;
		Ch.AnimSetIndex = 3;
		Ch.ChannelKind = 2;
		Ch.StartBone = 7;
		Ch.TweenBase = Seed + 0.8f;
		Ch.TweenSequence = FName(TEXT("Idle"));
		Ch.RootLastLocation = FVector(1, 2, 3);
		Ch.RootLocationBlend = FVector(4, 5, 6);
		Ch.RootLastRotation = FRotator(7, 8, 9);
		Ch.RootRotationBlend = FRotator(10, 11, 12);
		return Ch;
	}

	// A is the loaded channel and B the one it was saved from. With bCarry 0 the stored version
	// has no carried time, so A must hold zero there whatever B has. Floats are compared exactly
	// because saving and loading should keep their bits.
	void ExpectSame(const FAnimChannel& A, const FAnimChannel& B, UBOOL bCarry)
	{
		EXPECT_EQ(A.AnimSequence, B.AnimSequence);
		EXPECT_EQ(A.StoredName, B.StoredName);
		EXPECT_EQ(A.AnimRate, B.AnimRate);
		EXPECT_EQ(A.AnimFrame, B.AnimFrame);
		EXPECT_EQ(A.AnimLast, B.AnimLast);
		EXPECT_EQ(A.TweenRate, B.TweenRate);
		EXPECT_EQ(A.TweenTarget, B.TweenTarget);
		EXPECT_EQ(A.CarryTime, bCarry ? B.CarryTime : 0.f);
		EXPECT_EQ(A.PrevRate, B.PrevRate);
		EXPECT_EQ(A.RateScale, B.RateScale);
		EXPECT_EQ(A.AnimFlags, B.AnimFlags);
		EXPECT_EQ(A.StopFrame, B.StopFrame);
		EXPECT_EQ(A.BlendAlpha, B.BlendAlpha);
		EXPECT_EQ(A.BlendInLength, B.BlendInLength);
		EXPECT_EQ(A.BlendParamC, B.BlendParamC);
		EXPECT_EQ(A.AlphaTweenTime, B.AlphaTweenTime);
		EXPECT_EQ(A.AlphaTarget, B.AlphaTarget);
		EXPECT_EQ(A.AnimSetIndex, B.AnimSetIndex);
		EXPECT_EQ(A.ChannelKind, B.ChannelKind);
		EXPECT_EQ(A.StartBone, B.StartBone);
		EXPECT_EQ(A.TweenBase, B.TweenBase);
		EXPECT_EQ(A.TweenSequence, B.TweenSequence);
		EXPECT_EQ(A.RootLastLocation, B.RootLastLocation);
		EXPECT_EQ(A.RootLocationBlend, B.RootLocationBlend);
		EXPECT_EQ(A.RootLastRotation, B.RootLastRotation);
		EXPECT_EQ(A.RootRotationBlend, B.RootRotationBlend);
	}

	// Names travel as 4-byte indices here: three names, two bytes, 27 words, then the versioned parts.
	constexpr INT ChannelBytes = 3 * 4 + 1 + 2 + 27 * 4;
}

TEST(AnimChannelStoredForm, VersionsKeepTheAlphaByteAndTheCarriedTime)
{
	enginetest::StartObjectSystem();
	struct FCase
	{
		INT Version;
		// Bytes a channel takes beyond ChannelBytes in this version: one for the old alpha byte,
		// four for the carried time. Version 100 has just the first, 102 has both and 124 just the
		// second.
		INT ExtraBytes;
		UBOOL bCarry;
	} Cases[] = {
		{ 100, 1, 0 },
		{ 102, 1 + 4, 1 },
		{ 124, 4, 1 },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Version);
		TArray<FAnimChannel> Saved;
		Saved.AddItem(SampleChannel(1.f));
		Saved.AddItem(SampleChannel(2.f));
		// The second channel lacks the alpha-tween flag, so both states of it pass through the
		// versions that store the old byte.
		Saved(1).AnimFlags = ANIMF_Reversed;
		TArray<BYTE> Bytes;
		meshtest::FWriter W(Bytes, C.Version, 0);
		ASSERT_TRUE(appSerializeAnimChannels(W, Saved));
		// The leading 1 is the count, since a compact index of 2 fits in one byte. ChannelBytes is
		// 123, so version 102 gives 1 + 2 * (123 + 5) = 257 bytes.
		EXPECT_EQ(Bytes.Num(), 1 + 2 * (ChannelBytes + C.ExtraBytes));
		// Field order: the second name first, then the set index, then the sequence.
		INT First = 0;
		// Offset 0 is the count, 1 to 4 the first name and 5 the set index. The copy avoids
		// reading an INT from an unaligned address.
		std::memcpy(&First, &Bytes(1), 4);
		EXPECT_EQ(First, FName(TEXT("Aux")).GetIndex());
		EXPECT_EQ(Bytes(5), 3);

		TArray<FAnimChannel> Loaded;
		meshtest::FReader R(Bytes, C.Version, 0);
		ASSERT_TRUE(appSerializeAnimChannels(R, Loaded));
		EXPECT_FALSE(R.IsError());
		ASSERT_EQ(Loaded.Num(), 2);
		ExpectSame(Loaded(0), Saved(0), C.bCarry);
		ExpectSame(Loaded(1), Saved(1), C.bCarry);
	}
}

TEST(AnimChannelStoredForm, TheOldAlphaByteSetsTheTweenFlag)
{
	enginetest::StartObjectSystem();
	TArray<FAnimChannel> Saved;
	Saved.AddItem(SampleChannel(1.f));
	Saved(0).AnimFlags = ANIMF_Looping;
	TArray<BYTE> Bytes;
	meshtest::FWriter W(Bytes, 101, 0);
	ASSERT_TRUE(appSerializeAnimChannels(W, Saved));
	// The byte after the flag word: the count, a name, the set index, a name and eight words.
	const INT ByteAt = 1 + 4 + 1 + 4 + 8 * 4;
	// ByteAt works out to 42. The byte is 0 because the saved channel has no alpha-tween flag.
	// Setting it to 1 by hand makes data whose flag word and old byte disagree, and the load has
	// to add the flag to the looping flag already there.
	ASSERT_EQ(Bytes(ByteAt), 0);
	Bytes(ByteAt) = 1;
	TArray<FAnimChannel> Loaded;
	meshtest::FReader R(Bytes, 101, 0);
	ASSERT_TRUE(appSerializeAnimChannels(R, Loaded));
	EXPECT_EQ(Loaded(0).AnimFlags, static_cast<DWORD>(ANIMF_Looping | ANIMF_AlphaTween));
	// The channel was saved with a carried time of 1.4, but version 101 still comes before the one
	// that stores it.
	EXPECT_EQ(Loaded(0).CarryTime, 0.f);
}

TEST(AnimChannelStoredForm, CountsThatDoNotFitAreRefusedAndTheChannelsInPlaceStay)
{
	enginetest::StartObjectSystem();
	TArray<FAnimChannel> Two;
	Two.AddItem(SampleChannel(1.f));
	Two.AddItem(SampleChannel(2.f));
	TArray<BYTE> Good;
	meshtest::FWriter W(Good, 124, 0);
	ASSERT_TRUE(appSerializeAnimChannels(W, Two));

	struct FCase
	{
		const char* Name;
		INT Count;
		// How much of the good data to keep, counted with its one-byte count, or -1 for all of it.
		// The last case keeps 1 + 123 + 4 + 110 = 238 of 255 bytes: the first channel whole and
		// 110 of the second one's 127.
		INT KeepBytes;
	} Cases[] = {
		{ "more channels than an instance holds", 258, -1 },
		{ "more channels than the bytes hold", 3, -1 },
		{ "a negative count", -1, -1 },
		// Enough bytes for two channels of the least size, not for two whole ones.
		{ "the second channel cut short", 2, 1 + ChannelBytes + 4 + 110 },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		TArray<BYTE> Bytes;
		{
			// This writer puts down just the replacement count. The channel bytes are then copied
			// from index 1, which skips the count byte of the good data.
			meshtest::FWriter Head(Bytes, 124, 0);
			INT Count = C.Count;
			Head << AR_INDEX(Count);
		}
		const INT Keep = C.KeepBytes < 0 ? Good.Num() : C.KeepBytes;
		for (INT i = 1; i < Keep; ++i) Bytes.AddItem(Good(i));

		TArray<FAnimChannel> InPlace;
		InPlace.AddItem(SampleChannel(5.f));
		meshtest::FReader R(Bytes, 124, 0);
		EXPECT_FALSE(appSerializeAnimChannels(R, InPlace));
		EXPECT_TRUE(R.IsError());
		// The refused load leaves the old channel with its fields unchanged. This holds even for
		// the cut-short case, where the first stored channel could be read whole before the data
		// ran out.
		ASSERT_EQ(InPlace.Num(), 1);
		ExpectSame(InPlace(0), SampleChannel(5.f), 1);
	}
}

TEST(AnimChannelStoredForm, AChannelMadeForALoadHasHalfWeightNoSetAndNoStop)
{
	const FAnimChannel Ch = appLoadedAnimChannel();
	EXPECT_EQ(Ch.BlendAlpha, 0.5f);
	// The set index is a byte, and 255 means no set, since 0 would be a usable index.
	EXPECT_EQ(Ch.AnimSetIndex, 255);
	EXPECT_EQ(Ch.StopFrame, ANIM_NoStopFrame);
	EXPECT_EQ(Ch.AnimFlags, 0u);
}
