/*
 * Checks that a soft body survives being written to bytes and read into a new body, and that
 * damaged input leaves a body that can still be stepped. The tests set up a body, pass it through
 * StoredForm and then ReadBack, and compare what comes out with what went in. Damage is done
 * either to the body before it is written or to the bytes afterwards, which covers both the index
 * checks and the reader's error flag.
 */
#include "SoftBodyTestSupport.h"

#include "core/Base/CompactIndex.h"
#include "core/Base/MemoryArchives.h"

#include <gtest/gtest.h>

#include <cstring>

using softbodytest::FSoftBodyWorld;

namespace
{
	TArray<BYTE> StoredForm(UESoftBody* Body)
	{
		TArray<BYTE> Bytes;
		FMemoryWriter Writer(Bytes);
		Body->Serialize(Writer);
		return Bytes;
	}

	// A new body read from Bytes and finished as a load finishes it; Ok false when the reader refused.
	UESoftBody* ReadBack(FSoftBodyWorld& W, const TArray<BYTE>& Bytes, bool& bOk)
	{
		UESoftBody* Read = ConstructObject<UESoftBody>(UESoftBody::StaticClass(), W.Level);
		FMemoryReader Reader(Bytes);
		Reader.ArIsLoading = 1;
		Read->Serialize(Reader);
		bOk = !Reader.IsError();
		// PostLoad runs even when the reader refused, so it has to cope with a body that was read
		// only in part; the cut forms below rely on that.
		Read->PostLoad();
		return Read;
	}

	// Particles 0 to 3 are chained by three links. The weld 1-2 and the seam 2-3 share particle 2
	// and leave out particle 0, so a test can tell marked particles from an unmarked one.
	void FillBody(FSoftBodyWorld& W)
	{
		UESoftBody* B = W.Body;
		W.BuildHangingRope(3, 12.f);
		B->CollisionPlanes.AddItem(FPlane(0.f, 0.f, 1.f, -100.f));
		B->CollisionBoxes.AddItem(FBox(FVector(-1, -2, -3), FVector(4, 5, 6)));
		B->CollisionSpheres.AddItem(FSphere(FVector(7, 8, 9), 10.f));
		B->Gravity = FVector(0, 0, -980);
		B->Reserved[3] = 0xABCD1234;
		B->WeldPairs.AddItem({1, 2});
		B->SeamPairs.AddItem({2, 3});
		// Both lie below the caps of 3 and 6 that a load applies, so they come back unchanged.
		B->Passes = 2;
		B->Iterations = 5;
		B->ContactFriction = 0.5f;
		B->InertiaScale = 0.75f;
		B->bWorldGravity = 1;
	}
}

TEST(SoftBodyStoredForm, ABodyReadsBackAsItWasStoredWithItsWeldsMarked)
{
	FSoftBodyWorld W;
	FillBody(W);
	// Marked as a load marks them, so that the stored flags match what comes back.
	W.Body->PostLoad();
	const TArray<BYTE> Bytes = StoredForm(W.Body);
	// Bytes was taken with the marks in place. They are cleared before the second write, so the
	// marks found on R below were made by the load and not carried in the stored flags.
	for (INT i = 0; i < W.Body->Particles.Num(); ++i) W.Body->Particles(i).Flags &= ~SBP_Welded;
	bool bOk = false;
	UESoftBody* R = ReadBack(W, StoredForm(W.Body), bOk);
	ASSERT_TRUE(bOk);
	ASSERT_EQ(R->Particles.Num(), 4);
	// Three segments of 12 below the pinned particle at 0 give -12 * 3 = -36.
	EXPECT_EQ(R->Particles(3).Position, FVector(0, 0, -36));
	EXPECT_EQ(R->Particles(0).Flags & SBP_Fixed, (DWORD)SBP_Fixed);
	ASSERT_EQ(R->Links.Num(), 3);
	EXPECT_EQ(R->Links(2).ParticleB, 3);
	EXPECT_EQ(R->CollisionBoxes(0).Max, FVector(4, 5, 6));
	EXPECT_EQ(R->CollisionSpheres(0).W, 10.f);
	EXPECT_EQ(R->Reserved[3], 0xABCD1234u);
	EXPECT_EQ(R->Passes, 2);
	EXPECT_EQ(R->Iterations, 5);
	EXPECT_EQ(R->InertiaScale, 0.75f);
	EXPECT_EQ(R->bWorldGravity, 1u);
	EXPECT_EQ(R->SeamPairs.Num(), 1);
	for (INT i : {1, 2, 3}) EXPECT_EQ(R->Particles(i).Flags & SBP_Welded, (DWORD)SBP_Welded) << i;
	EXPECT_EQ(R->Particles(0).Flags & SBP_Welded, 0u);
	// The same bytes again: nothing of the stored form depends on the reading.
	EXPECT_EQ(StoredForm(R).Num(), Bytes.Num());
	EXPECT_EQ(std::memcmp(StoredForm(R).GetData(), Bytes.GetData(), Bytes.Num()), 0);
}

TEST(SoftBodyStoredForm, PassesAndIterationsAreCappedAfterALoad)
{
	// 7 and 9 come down to the caps, values exactly at the caps stay, and smaller ones are not
	// raised.
	struct FCase { INT Passes, Iterations, WantPasses, WantIterations; } const Cases[] = {{7, 9, 3, 6}, {3, 6, 3, 6}, {1, 2, 1, 2}};
	for (const FCase& C : Cases)
	{
		FSoftBodyWorld W;
		W.Body->Passes = C.Passes;
		W.Body->Iterations = C.Iterations;
		bool bOk = false;
		UESoftBody* R = ReadBack(W, StoredForm(W.Body), bOk);
		ASSERT_TRUE(bOk);
		EXPECT_EQ(R->Passes, C.WantPasses);
		EXPECT_EQ(R->Iterations, C.WantIterations);
	}
}

TEST(SoftBodyStoredForm, OlderVersionsCarryNoWorldGravityOrPairs)
{
	// FillBody sets world gravity, one weld and one seam for each case, so whatever is absent
	// after the read is absent because of the version: gravity appears from 12 on, welds from 13,
	// seams from 14.
	struct FCase { INT Version; bool bGravity, bWelds, bSeams; } const Cases[] = {
		{11, false, false, false}, {12, true, false, false}, {13, true, true, false}, {14, true, true, true},
	};
	for (const FCase& C : Cases)
	{
		FSoftBodyWorld W;
		FillBody(W);
		W.Body->DataVersion = C.Version;
		bool bOk = false;
		UESoftBody* R = ReadBack(W, StoredForm(W.Body), bOk);
		ASSERT_TRUE(bOk) << C.Version;
		EXPECT_EQ(R->bWorldGravity != 0, C.bGravity) << C.Version;
		EXPECT_EQ(R->WeldPairs.Num() == 1, C.bWelds) << C.Version;
		EXPECT_EQ(R->SeamPairs.Num() == 1, C.bSeams) << C.Version;
		EXPECT_EQ(R->DataVersion, (INT)UESoftBody::CURRENT_DATA_VERSION);
	}
}

TEST(SoftBodyStoredForm, StoredIndicesBeyondTheParticlesLeaveTheBodyEmpty)
{
	// With four particles the valid indices are 0 to 3, so 4 is the first one out of range. An
	// attachment's axis may be negative and then names the particle of its absolute value: -4
	// means particle 4 and is refused, while the -3 tried after the loop means particle 3.
	struct FCase { const char* Name; void (*Spoil)(UESoftBody*); } const Cases[] = {
		{"a link's second end", [](UESoftBody* B) { B->Links(1).ParticleB = 4; }},
		{"a link's negative end", [](UESoftBody* B) { B->Links(0).ParticleA = -1; }},
		{"an attachment's particle", [](UESoftBody* B) { B->Attachments.AddItem({nullptr, 9, 0, 0}); }},
		{"an attachment's reversed axis", [](UESoftBody* B) { B->Attachments.AddItem({nullptr, 1, -4, 0}); }},
		{"a weld pair", [](UESoftBody* B) { B->WeldPairs(0).ParticleB = 40; }},
		{"a seam pair", [](UESoftBody* B) { B->SeamPairs(0).ParticleA = -2; }},
	};
	for (const FCase& C : Cases)
	{
		FSoftBodyWorld W;
		FillBody(W);
		C.Spoil(W.Body);
		bool bOk = false;
		UESoftBody* R = ReadBack(W, StoredForm(W.Body), bOk);
		// One bad index empties the whole body, not just the list that holds it.
		EXPECT_EQ(R->Particles.Num(), 0) << C.Name;
		EXPECT_EQ(R->Links.Num(), 0) << C.Name;
		EXPECT_EQ(R->WeldPairs.Num() + R->SeamPairs.Num() + R->Attachments.Num(), 0) << C.Name;
		// What is left steps and draws without touching anything.
		R->Step();
	}
	// An axis naming the last particle, reversed, is in range.
	FSoftBodyWorld W;
	FillBody(W);
	W.Body->Attachments.AddItem({nullptr, 1, -3, 2});
	bool bOk = false;
	EXPECT_EQ(ReadBack(W, StoredForm(W.Body), bOk)->Particles.Num(), 4);
}

TEST(SoftBodyStoredForm, ACutOrInflatedStoredFormIsRefusedWithoutAllocatingForItsCount)
{
	FSoftBodyWorld W;
	FillBody(W);
	const TArray<BYTE> Bytes = StoredForm(W.Body);
	// The cuts run from a single missing byte down to a form of 5 bytes, so the reader runs out at
	// different depths.
	for (INT Cut : {Bytes.Num() - 1, Bytes.Num() / 2, 40, 5})
	{
		TArray<BYTE> Short;
		for (INT i = 0; i < Cut; ++i) Short.AddItem(Bytes(i));
		bool bOk = true;
		UESoftBody* R = ReadBack(W, Short, bOk);
		EXPECT_FALSE(bOk) << Cut;
		R->Step();
	}
	// A particle count far beyond what the bytes hold.
	TArray<BYTE> Big;
	FMemoryWriter Writer(Big);
	W.Body->UPrimitive::Serialize(Writer);
	// Laid out by hand in stored order: the base class part, passes, iterations, version, then the
	// particle count as a compact index. The bytes end there, so over a billion particles are
	// announced and none follows.
	INT Passes = 1, Iterations = 1, Version = 16, Count = 0x3FFFFFFF;
	Writer << Passes << Iterations << Version << AR_INDEX(Count);
	bool bOk = true;
	UESoftBody* R = ReadBack(W, Big, bOk);
	EXPECT_FALSE(bOk);
	EXPECT_EQ(R->Particles.Num(), 0);
}
