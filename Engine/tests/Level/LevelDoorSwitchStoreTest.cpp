// The level information's door switches and pending moves as a map stores
// them: a whole round trip, and damaged lists refused without a half-read switch.
#include "engine/Level/LevelInfo.h"
#include "../World/WorldTestSupport.h"
#include "ReferenceArchives.h"

#include <gtest/gtest.h>

using namespace worldtest;
using coretest::FRefReader;
using coretest::FRefTable;
using coretest::FRefWriter;

namespace
{
	using FStored = coretest::FRefStored;

	void Store(ALevelInfo* Info, FStored& Out)
	{
		FRefWriter W(Out.Bytes, Out.Table);
		Info->Serialize(W);
	}

	UBOOL Read(ALevelInfo* Info, const TArray<BYTE>& Bytes, FRefTable& Table)
	{
		FRefReader R(Bytes, Table);
		Info->Serialize(R);
		return !R.IsError();
	}

	// A level information with one switch of every list and one glide under way.
	ALevelInfo* FilledInfo(AActor* MeshActor, AActor* Gate)
	{
		ALevelInfo* Info = NewObject<ALevelInfo>();
		FNavDoorSwitch W;
		W.Key = FName(TEXT("VaultOpen"));
		W.NavMeshActor = MeshActor;
		FNavSwitchMove Move;
		Move.Actor = Gate;
		Move.LocationA = FVector(1.f, 2.f, 3.f);
		Move.RotationB = FRotator(0, 16384, 0);
		Move.LocationB = FVector(4.f, 5.f, 6.f);
		W.Moves.AddItem(Move);
		W.GeometryOff.AddItem(FName(TEXT("Ladder")));
		W.GeometryOn.AddItem(FName(TEXT("Pipe")));
		for (TArray<INT>* L : {&W.EnableTriangles, &W.DisableTriangles, &W.BlockTriangles, &W.CrouchTriangles, &W.ClearTriangles})
			L->AddItem(L->Num() + 7);
		for (INT V : {3, 4, 16}) W.EdgeChanges.AddItem(V);
		W.SwitchFlags = NSF_SmoothMove | NSF_Applied;
		Info->DoorSwitches.AddItem(W);
		FNavPendingMove Glide;
		Glide.Actor = Gate;
		Glide.EndLocation = FVector(4.f, 5.f, 6.f);
		Glide.Time = 0.25f;
		Info->PendingMoves.AddItem(Glide);
		return Info;
	}
}

TEST(LevelDoorSwitchStore, SwitchesAndGlidesComeBackWhole)
{
	AActor* MeshActor = NewObject<AActor>();
	AActor* Gate = NewObject<AActor>();
	ALevelInfo* Info = FilledInfo(MeshActor, Gate);
	FStored S;
	Store(Info, S);
	ALevelInfo* Back = NewObject<ALevelInfo>();
	ASSERT_TRUE(Read(Back, S.Bytes, S.Table));
	ASSERT_EQ(Back->DoorSwitches.Num(), 1);
	const FNavDoorSwitch& W = Back->DoorSwitches(0);
	EXPECT_EQ(W.Key, FName(TEXT("VaultOpen")));
	EXPECT_EQ(W.NavMeshActor, MeshActor);
	ASSERT_EQ(W.Moves.Num(), 1);
	EXPECT_EQ(W.Moves(0).Actor, Gate);
	EXPECT_EQ(W.Moves(0).LocationA, FVector(1.f, 2.f, 3.f));
	EXPECT_EQ(W.Moves(0).LocationB, FVector(4.f, 5.f, 6.f));
	EXPECT_EQ(W.Moves(0).RotationB, FRotator(0, 16384, 0));
	ASSERT_EQ(W.GeometryOff.Num(), 1);
	EXPECT_EQ(W.GeometryOn(0), FName(TEXT("Pipe")));
	EXPECT_EQ(W.ClearTriangles(0), 7);
	EXPECT_EQ(W.EdgeChanges.Num(), 3);
	EXPECT_EQ(W.SwitchFlags, NSF_SmoothMove | NSF_Applied);
	ASSERT_EQ(Back->PendingMoves.Num(), 1);
	EXPECT_EQ(Back->PendingMoves(0).Actor, Gate);
	EXPECT_EQ(Back->PendingMoves(0).Time, 0.25f);
	EXPECT_EQ(Back->PendingMoves(0).Duration, 0.5f);
}

TEST(LevelDoorSwitchStore, DamagedListsAreRefusedWhole)
{
	AActor* Gate = NewObject<AActor>();
	FStored Good;
	Store(FilledInfo(Gate, Gate), Good);

	// Edge changes that are not whole {vertex, vertex, flags} records.
	ALevelInfo* Broken = FilledInfo(Gate, Gate);
	Broken->DoorSwitches(0).EdgeChanges.AddItem(9);
	FStored Bad;
	Store(Broken, Bad);
	ALevelInfo* Back = NewObject<ALevelInfo>();
	EXPECT_FALSE(Read(Back, Bad.Bytes, Bad.Table));
	EXPECT_EQ(Back->DoorSwitches.Num(), 0);
	EXPECT_EQ(Back->PendingMoves.Num(), 0);

	// Every cut inside the lists: a count promising more than is there.
	FStored Plain;
	ALevelInfo* Empty = NewObject<ALevelInfo>();
	Empty->DoorSwitches.Empty();
	Store(Empty, Plain);
	// The empty lists are two one-byte counts at the end.
	for (INT Cut = Plain.Bytes.Num() - 2; Cut < Good.Bytes.Num(); ++Cut)
	{
		TArray<BYTE> Short = Good.Bytes;
		Short.Remove(Cut, Good.Bytes.Num() - Cut);
		ALevelInfo* Cutting = NewObject<ALevelInfo>();
		EXPECT_FALSE(Read(Cutting, Short, Good.Table)) << "cut at " << Cut;
		EXPECT_EQ(Cutting->DoorSwitches.Num(), 0) << "cut at " << Cut;
		EXPECT_EQ(Cutting->PendingMoves.Num(), 0) << "cut at " << Cut;
	}
}
