// Movers: key and alternative poses taken directly, the openness the AI and
// the game read (vault doors by their turn), the queries they answer and the
// sentinels a map load sets.
#include "ActorTestFixtures.h"
#include "engine/Level/PhysicsMover.h"
#include "engine/Level/SaveGameMode.h"
#include "core/Object/UnProperty.h"

#include <gtest/gtest.h>

namespace
{
	// Gives a mover whose poses can be told apart by number: key k lies 10k above the base and is
	// turned 100k further. With the base at X 10 and yaw 1000, key 3 is height 30 and yaw 1300.
	AMover* PlacedMover(FActorWorld& W)
	{
		AMover* M = W.Spawn<AMover>(FVector(10, 0, 0));
		M->Rotation = FRotator(0, 1000, 0);
		// Takes the base pose from the current location and rotation, so both must be set before
		// it; the keys are offsets from that base.
		M->BeginPlayHook();
		for (INT k = 0; k < AMover::NumKeys; ++k)
		{
			M->KeyPos[k] = FVector(0, 0, 10.f * k);
			M->KeyRot[k] = FRotator(0, 100 * k, 0);
		}
		return M;
	}
}

TEST(Mover, AlternativePosesClampTheirKeyAndNoneStaysPut)
{
	FActorWorld W;
	AMover* M = PlacedMover(W);
	EXPECT_FLOAT_EQ(M->BasePos.X, 10.f);
	EXPECT_EQ(M->BaseRot.Yaw, 1000);

	M->MoveToAltPose();
	EXPECT_FLOAT_EQ(M->Location.Z, 0.f) << "key 255 names no pose";
	struct FCase { INT Key; INT Taken; };
	// A key past the last one is clamped and the clamped value is stored back: 9 becomes 7, which
	// gives height 70 and yaw 1700.
	for (const FCase& C : {FCase{3, 3}, FCase{9, 7}})
	{
		M->AltPoseKey = static_cast<BYTE>(C.Key);
		M->MoveToAltPose();
		EXPECT_EQ(M->AltPoseKey, C.Taken);
		EXPECT_FLOAT_EQ(M->Location.Z, 10.f * C.Taken);
		EXPECT_FLOAT_EQ(M->Location.X, 10.f);
		EXPECT_EQ(M->Rotation.Yaw, 1000 + 100 * C.Taken);
	}
	// Only 255 means no pose; 200 is an ordinary key out of range and is clamped like 9 above.
	M->AltPoseKey2 = 200;
	M->MoveToAltPose2();
	EXPECT_EQ(M->AltPoseKey2, 7);

	// Showing a pose and going back clears the base offset and returns to the current key.
	M->SavedPos = FVector(1, 2, 3);
	M->AltPoseKey = 5;
	M->KeyNum = 2;
	M->BeginAltPose();
	EXPECT_FLOAT_EQ(M->Location.Z, 50.f);
	EXPECT_FLOAT_EQ(M->SavedPos.X, 0.f);
	M->EndAltPose();
	EXPECT_FLOAT_EQ(M->Location.Z, 20.f);
	EXPECT_EQ(W.Level->Destroyed, 0);
}

TEST(Mover, OpennessFollowsTheKeyAndProgressAndVaultDoorsTheirTurn)
{
	FActorWorld W;
	AMover* M = PlacedMover(W);
	struct FCase { BYTE Mode; BYTE Key; FLOAT Alpha; FLOAT Openness; };
	// In mode 1, key 1 gives one minus the progress, so 0.25 reads 0.75. Key 0 gives the progress
	// itself, except that zero progress reads fully open, and key 3 reads open at half progress.
	const FCase Cases[] = {
		{0, 1, 0.3f, 1.f}, // mode 0: always open
		{1, 1, 0.f, 0.f}, {1, 1, 0.25f, 0.75f}, {1, 0, 0.25f, 0.25f}, {1, 0, 0.f, 1.f}, {1, 3, 0.5f, 1.f},
	};
	for (const FCase& C : Cases)
	{
		M->OpennessMode = C.Mode;
		M->KeyNum = C.Key;
		M->PhysAlpha = C.Alpha;
		EXPECT_FLOAT_EQ(M->GetOpenness(), C.Openness) << int(C.Mode) << " " << int(C.Key) << " " << C.Alpha;
	}
	// The tag alone switches the rule: mode 1, key 3 and progress 0.5 are left from the last case
	// and would still read 1.
	M->Tag = FName(TEXT("MainVaultDoor"));
	struct FTurn { INT Yaw; FLOAT Openness; };
	// Openness falls with the size of the turn from the base yaw, whichever its direction. 8192
	// leaves just under a half; at 16384 the product slightly exceeds 1, so the result must be
	// held at 0 rather than go negative.
	for (const FTurn& T : {FTurn{0, 1.f}, FTurn{8192, 1.f - 4.f * 8192 * 1.5259022e-5f}, FTurn{-8192, 1.f - 4.f * 8192 * 1.5259022e-5f},
			 FTurn{16384, 0.f}, FTurn{-20000, 0.f}})
	{
		M->Rotation.Yaw = M->BaseRot.Yaw + T.Yaw;
		EXPECT_FLOAT_EQ(M->GetOpenness(), T.Openness) << T.Yaw;
	}
}

TEST(Mover, QueriesReportStateScalesTargetAndLinks)
{
	FActorWorld W;
	AMover* M = PlacedMover(W);
	// With argument 0 the ids are handed out only once one of them is nonzero; with argument 1
	// they come back even when all are zero.
	EXPECT_EQ(M->GetStateIds(0), nullptr);
	ASSERT_NE(M->GetStateIds(1), nullptr);
	EXPECT_EQ(M->GetStateIds(1)[3], 0);
	M->StateIds[2] = 7;
	ASSERT_NE(M->GetStateIds(0), nullptr);
	EXPECT_EQ(M->GetStateIds(0)[2], 7);
	// The two bytes have different scales: 51 of 255 is 0.2, while 32 of 64 is 0.5.
	M->ScaleByteA = 51;
	M->ScaleByteB = 32;
	EXPECT_FLOAT_EQ(M->GetScaleA(), 0.2f);
	EXPECT_FLOAT_EQ(M->GetScaleB(), 0.5f);
	EXPECT_FALSE(M->IsMoverFlagged());
	M->MoverFlags = 1;
	EXPECT_TRUE(M->IsMoverFlagged());
	EXPECT_FALSE(M->HasLinkedObject());
	M->LinkedObject = W.Info;
	EXPECT_EQ(M->GetLinkedObject(), W.Info);
	// Without a target actor the mover answers with its own location.
	EXPECT_FLOAT_EQ(M->GetTargetLocation().X, M->Location.X);
	ATestEventActor* Target = W.Spawn<ATestEventActor>(FVector(-5, 6, 7));
	M->TargetActor = Target;
	EXPECT_FLOAT_EQ(M->GetTargetLocation().Y, 6.f);

	// A map load marks the base offset as never set; a saved game keeps it.
	for (UBOOL bSaveGame : {UBOOL(0), UBOOL(1)})
	{
		// Set again on each pass, since the load without the save flag overwrites both.
		M->SavedPos = FVector(1, 2, 3);
		M->SavedRot = FRotator(4, 5, 6);
		const UBOOL Saved = GSaveGameSerialize;
		GSaveGameSerialize = bSaveGame;
		M->PostLoad();
		GSaveGameSerialize = Saved;
		EXPECT_FLOAT_EQ(M->SavedPos.X, bSaveGame ? 1.f : -12345.f);
		EXPECT_EQ(M->SavedRot.Yaw, bSaveGame ? 5 : 456);
	}
}

TEST(Mover, ItsPosesAndReportsAreScriptVariables)
{
	enginetest::StartObjectSystem();
	UClass* Class = AMover::StaticClass();
	struct FCase { const TCHAR* Name; INT Count; };
	for (const FCase& C : {FCase{TEXT("KeyPos"), 8}, FCase{TEXT("KeyRot"), 8}, FCase{TEXT("AltPoseKey"), 1}, FCase{TEXT("StateIds"), 4},
			 FCase{TEXT("TargetActor"), 1}, FCase{TEXT("PhysAlpha"), 1}, FCase{TEXT("SavedRot"), 1}})
	{
		UProperty* P = Class->FindProperty(C.Name);
		ASSERT_NE(P, nullptr) << enginetest::Narrow(FString(C.Name));
		EXPECT_EQ(P->ElementCount, C.Count) << enginetest::Narrow(FString(C.Name));
	}
	// The class default keeps the mover's own defaults.
	const AMover* Defaults = reinterpret_cast<const AMover*>(Class->GetDefaultObject());
	// The default must not be zero, because 0 is a valid key and would name a pose.
	EXPECT_EQ(Defaults->AltPoseKey, AMover::NoAltPose);
}
