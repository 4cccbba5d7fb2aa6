// The trace natives from bytecode against a level that records each check:
// the flags every trace type selects, what the outs receive on a hit and on a
// miss, the owner a gameplay collision part stands for, and the pawn's
// per-frame trace cache.
#include "ActorNativeTestSupport.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/LevelServices.h"
#include "engine/World/TraceFlags.h"
#include "../World/WorldTestSupport.h"

using namespace nativetest;

// A gameplay object's collision part, as the trace natives know it by name.
class AEGameplayColl : public AActor
{
	DECLARE_CLASS(AEGameplayColl, AActor, 0, EngineTest)
};
IMPLEMENT_CLASS(AEGameplayColl)

namespace
{
	enum
	{
		// These numbers are written into the bytecode to pick the function, so they have to match
		// the numbers the natives are registered under.
		NATIVE_Trace = 277,
		NATIVE_FastTrace = 548,
		NATIVE_PointCheck = 1105,
		NATIVE_TraceBone = 1107,
		NATIVE_FastTraceModel = 1240,
	};

	// A frame counter moved by hand: a frame lasts until the test raises the number, however many
	// traces are made in it.
	struct FFrameServices : public FLevelServices
	{
		QWORD Frame = 1;
		QWORD FrameCounter() override { return Frame; }
	};
}

// Records every check and answers with a prepared hit.
class UTraceRecordLevel : public ULevel
{
	DECLARE_CLASS(UTraceRecordLevel, ULevel, 0, EngineTest)
	FCheckResult Answer = FreshCheckResult();
	DWORD Flags = 0;
	INT Lines = 0;
	FVector Start, End, Extent;
	// Kept apart from the prepared hit, because the model check answers only clear or blocked and
	// hands out no hit.
	UBOOL bModelClear = 1;

	// The result is true when the line is clear, that is, when the prepared answer names no actor.
	// The hit is filled in either way, so a caller also sees the fresh values of a miss.
	UBOOL SingleLineCheck(FCheckResult& Hit, AActor*, const FVector& InEnd, const FVector& InStart, DWORD TraceFlags,
		FVector InExtent, UBOOL, UBOOL) override
	{
		++Lines;
		Flags = TraceFlags;
		Start = InStart;
		End = InEnd;
		Extent = InExtent;
		Hit = Answer;
		return Answer.Actor == nullptr;
	}
	// The tested location is kept in Start, the same field the line checks use. The line count is
	// not raised and no hit is written.
	UBOOL SinglePointCheck(const FVector& Location, const FVector& InExtent, DWORD TraceFlags, AActor*, FCheckResult*) override
	{
		Flags = TraceFlags;
		Start = Location;
		Extent = InExtent;
		return Answer.Actor == nullptr;
	}
	UBOOL ModelFastLineCheck(const FVector& InEnd, const FVector& InStart) override
	{
		Start = InStart;
		End = InEnd;
		return bModelClear;
	}
};
IMPLEMENT_CLASS(UTraceRecordLevel)

namespace
{
	class ActorTraceNatives : public ::testing::Test
	{
	protected:
		UTraceRecordLevel* Level = nullptr;
		ANativeTestActor* Self = nullptr;
		AActor* Wall = nullptr;
		FFrameServices Services;
		void SetUp() override
		{
			enginetest::StartObjectSystem();
			RegisterTestNatives();
			Level = worldtest::NewObject<UTraceRecordLevel>();
			Level->Services = &Services;
			Self = Adopt(worldtest::NewObject<ANativeTestActor>());
			Self->Location = FVector(1, 2, 3);
			Wall = Adopt(worldtest::NewObject<AActor>());
		}
		void TearDown() override
		{
			Level->Services = nullptr;
			// Actors are deleted before the level, since each of them holds a pointer to it.
			for (UObject* O : Owned) worldtest::DeleteObject(O);
			worldtest::DeleteObject(Level);
		}
		// Ties the actor to the recording level and notes it for deletion in TearDown. It is not
		// added to the level's own actor list.
		template <class T> T* Adopt(T* Actor)
		{
			Actor->Level = Level;
			Owned.push_back(Actor);
			return Actor;
		}
		// Starts from a fresh result each time, so nothing of an earlier hit remains. With null it
		// stops there, and the level then reports every check as clear.
		void HitWith(AActor* Actor)
		{
			Level->Answer = FreshCheckResult();
			if (!Actor) return;
			Level->Answer.Actor = Actor;
			Level->Answer.Time = 0.5f;
			Level->Answer.Location = FVector(50, 0, 0);
			Level->Answer.Normal = FVector(-1, 0, 0);
			Level->Answer.HitBone = FName(TEXT("Spine")).GetIndex();
		}
		// Trace(out HitLocation, out HitNormal, End, Start, Extent, out Material, TraceType, bTraceVolumes, CacheSlot).
		AActor* Trace(INT TraceType, UBOOL bVolumes, INT CacheSlot = 0, UBOOL bDefaults = 1)
		{
			// Arguments have to be written in the order the native reads them. An empty token
			// stands for an argument left out, which makes the native use its default; the switch
			// for defaults covers start and extent together.
			FScriptAssembler Code;
			Code.Native(NATIVE_Trace);
			Var(Code, TEXT("HitLocation"));
			Var(Code, TEXT("HitNormal"));
			Code.VectorConst(100, 0, 0);
			if (bDefaults) Code.Token(EX_Nothing).Token(EX_Nothing);
			else Code.VectorConst(-5, 0, 0).VectorConst(1, 1, 1);
			Var(Code, TEXT("HitMaterial"));
			Code.ByteConst(TraceType).Token(bVolumes ? EX_True : EX_False).IntConst(CacheSlot).EndParms();
			AActor* Result = nullptr;
			EXPECT_FALSE(StepOn(Self, Code, &Result).Halted);
			return Result;
		}
		std::vector<UObject*> Owned;
	};
}

TEST_F(ActorTraceNatives, EachTraceTypeSelectsItsChannels)
{
	struct FCase { INT Type; DWORD Trace, Fast; };
	// Type 5 adds the eighth channel to traces only; unknown types use the base flags.
	const FCase Cases[] = {
		{0, 0x17, 0x17}, {1, 0x8017, 0x8017}, {2, 0x10017, 0x10017}, {3, 0x20017, 0x20017},
		{4, 0x80017, 0x80017}, {5, 0x400017, 0x17}, {6, 0x18017, 0x18017}, {7, 0x17, 0x17}, {255, 0x17, 0x17},
	};
	// Level->Flags holds only the latest check, so each native is run and its flags compared
	// before the next one starts. Type 6 joins the bits of types 1 and 2: 0x8017 | 0x10017 =
	// 0x18017.
	for (const FCase& C : Cases)
		for (UBOOL bVolumes : {UBOOL(0), UBOOL(1)})
		{
			const DWORD Volumes = bVolumes ? DWORD(TF_Volumes) : 0u;
			Trace(C.Type, bVolumes);
			// Script traces always ask for the material.
			EXPECT_EQ(Level->Flags, C.Trace | Volumes | TF_Material) << C.Type;

			FScriptAssembler Fast;
			Fast.Native(NATIVE_FastTrace).VectorConst(100, 0, 0).VectorConst(0, 0, 0).ByteConst(C.Type)
				.Token(bVolumes ? EX_True : EX_False).EndParms();
			// Starts as false, so a true result has to come from the native. No hit was prepared
			// in this test, so the level answers clear.
			UBOOL bClear = 0;
			StepOn(Self, Fast, &bClear);
			EXPECT_EQ(Level->Flags, C.Fast | Volumes | TF_StopAtFirstHit) << C.Type;
			EXPECT_TRUE(bClear);
			worldtest::ExpectVector(Level->Extent, FVector(0, 0, 0));

			FScriptAssembler Point;
			Point.Native(NATIVE_PointCheck).Token(EX_Nothing).Token(EX_Nothing).ByteConst(C.Type)
				.Token(bVolumes ? EX_True : EX_False).EndParms();
			UBOOL bFree = 0;
			StepOn(Self, Point, &bFree);
			EXPECT_EQ(Level->Flags, C.Fast | Volumes) << C.Type;
			EXPECT_TRUE(bFree);
			// The defaults test the actor's own location as a point.
			worldtest::ExpectVector(Level->Start, Self->Location);
			worldtest::ExpectVector(Level->Extent, FVector(0, 0, 0));
		}
}

TEST_F(ActorTraceNatives, TraceWritesItsOutsOnAMissAndTraceBoneKeepsThem)
{
	HitWith(nullptr);
	EXPECT_EQ(Trace(1, 0), nullptr);
	worldtest::ExpectVector(Self->HitLocation, FVector(0, 0, 0));
	worldtest::ExpectVector(Self->HitNormal, FVector(0, 0, 0));
	// The start defaults to the actor's location, the extent to none.
	worldtest::ExpectVector(Level->Start, Self->Location);
	worldtest::ExpectVector(Level->Extent, FVector(0, 0, 0));

	HitWith(Wall);
	// The last 0 turns the defaults off, so the start (-5, 0, 0) and the extent (1, 1, 1) written
	// into the bytecode have to reach the level.
	EXPECT_EQ(Trace(1, 0, 0, 0), Wall);
	worldtest::ExpectVector(Self->HitLocation, FVector(50, 0, 0));
	worldtest::ExpectVector(Self->HitNormal, FVector(-1, 0, 0));
	worldtest::ExpectVector(Level->Start, FVector(-5, 0, 0));
	worldtest::ExpectVector(Level->Extent, FVector(1, 1, 1));

	// TraceBone(out HitBone, out HitLocation, out HitNormal, End, Start, out Material, bOwnerOfGameplayCollision).
	auto TraceBone = [&](UBOOL bOwner) {
		FScriptAssembler Code;
		Code.Native(NATIVE_TraceBone);
		Var(Code, TEXT("HitBone"));
		Var(Code, TEXT("HitLocation"));
		Var(Code, TEXT("HitNormal"));
		Code.VectorConst(100, 0, 0).Token(EX_Nothing);
		Var(Code, TEXT("HitMaterial"));
		Code.Token(bOwner ? EX_True : EX_False).EndParms();
		AActor* Result = nullptr;
		EXPECT_FALSE(StepOn(Self, Code, &Result).Halted);
		return Result;
	};
	HitWith(nullptr);
	// The outs are filled with values that no miss would produce, so outs left alone can be told
	// from outs overwritten with zeros.
	Self->HitLocation = Self->HitNormal = FVector(7, 7, 7);
	Self->HitBone = FName(TEXT("Kept"));
	EXPECT_EQ(TraceBone(0), nullptr);
	EXPECT_EQ(Level->Flags, DWORD(TF_Channel3 | TF_Bones | TF_Material));
	worldtest::ExpectVector(Self->HitLocation, FVector(7, 7, 7));
	EXPECT_EQ(Self->HitBone, FName(TEXT("Kept")));

	// A gameplay collision part answers for its owner, with the part's bone.
	AEGameplayColl* Part = Adopt(worldtest::NewObject<AEGameplayColl>());
	// With the switch on, the result is the part's owner, yet bone and location still come from
	// the hit on the part itself. The switch also adds the water flag to the check.
	Part->Owner = Wall;
	HitWith(Part);
	EXPECT_EQ(TraceBone(1), Wall);
	EXPECT_EQ(Level->Flags, DWORD(TF_Channel3 | TF_Bones | TF_Material | TF_Water));
	EXPECT_EQ(Self->HitBone, FName(TEXT("Spine")));
	worldtest::ExpectVector(Self->HitLocation, FVector(50, 0, 0));
	EXPECT_EQ(TraceBone(0), Part) << "without the switch the part itself";
}

TEST_F(ActorTraceNatives, TraceBoneOnTheAIChannelDependsOnThePawnKind)
{
	ANativeTestPawn* Pawn = Adopt(worldtest::NewObject<ANativeTestPawn>());
	FName Bone;
	FVector Location, Normal;
	struct FCase { UBOOL bAIPawn, bAIChannel; DWORD Flags; };
	for (const FCase& C : {FCase{1, 1, 0x840100}, FCase{0, 1, 0x40100}, FCase{1, 0, 0x20100}})
	{
		Pawn->ActorFlags2 = C.bAIPawn ? DWORD(AF2_TracesChannel2) : 0u;
		// The mark is set before every call, so a row that clears it can be seen. Only the first
		// row, where both the pawn kind and the channel switch are on, ends without it.
		Pawn->PawnFlags = PF_TraceMetAIChannel;
		Pawn->TraceBone(Bone, Location, Normal, FVector(100, 0, 0), FVector(0, 0, 0), nullptr, 0, C.bAIChannel);
		EXPECT_EQ(Level->Flags, C.Flags) << C.bAIPawn << C.bAIChannel;
		// The hash sets the mark again only for this check.
		EXPECT_EQ((Pawn->PawnFlags & PF_TraceMetAIChannel) != 0, !(C.bAIPawn && C.bAIChannel)) << C.bAIPawn << C.bAIChannel;
	}
}

TEST_F(ActorTraceNatives, APawnsCacheSlotTracesOncePerFrame)
{
	ANativeTestPawn* Pawn = Adopt(worldtest::NewObject<ANativeTestPawn>());
	HitWith(Wall);
	FVector Location, Normal;
	// Past 2^24 frames a float stamp no longer tells two frames apart.
	Services.Frame = (QWORD(1) << 24);
	// The frames are 16777216 and 16777217. As a float the second rounds to the first, so a stamp
	// kept that way would take the new frame's request for one already answered, and the line
	// count would not rise.
	for (INT Frame = 0; Frame < 2; ++Frame)
	{
		// Two equal requests through slot 1 follow. The second has to be answered from the slot
		// with the same actor, so the count rises by one in each frame.
		const INT Before = Level->Lines;
		for (INT i = 0; i < 2; ++i)
			EXPECT_EQ(Pawn->Trace(Location, Normal, FVector(100, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0), nullptr, 1, 0, nullptr, 1), Wall);
		EXPECT_EQ(Level->Lines, Before + 1) << Frame;
		++Services.Frame;
	}
	// The other slot and uncached requests trace every time.
	const INT Before = Level->Lines;
	// Slot 2 has nothing stored yet and traces once. Slot 0 means no caching, so its two equal
	// requests trace twice, which makes three in all.
	Pawn->Trace(Location, Normal, FVector(100, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0), nullptr, 1, 0, nullptr, 2);
	Pawn->Trace(Location, Normal, FVector(100, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0), nullptr, 1, 0, nullptr, 0);
	Pawn->Trace(Location, Normal, FVector(100, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0), nullptr, 1, 0, nullptr, 0);
	EXPECT_EQ(Level->Lines, Before + 3);
}

TEST_F(ActorTraceNatives, FastTraceModelAsksTheLevelsModel)
{
	for (UBOOL bClear : {UBOOL(1), UBOOL(0)})
	{
		Level->bModelClear = bClear;
		FScriptAssembler Code;
		Code.Native(NATIVE_FastTraceModel).VectorConst(9, 8, 7).Token(EX_Nothing).EndParms();
		// Starts as the opposite of the expected answer, so a native that writes no result fails
		// in both rounds.
		UBOOL bResult = !bClear;
		StepOn(Self, Code, &bResult);
		EXPECT_EQ(bResult, bClear);
		worldtest::ExpectVector(Level->Start, Self->Location);
		worldtest::ExpectVector(Level->End, FVector(9, 8, 7));
	}
}
