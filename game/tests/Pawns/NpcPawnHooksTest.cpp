// The NPC body's hooks for its script, its volumes and its pattern: the list
// the script keeps (with checked indices), the editor's stock mesh, the keyed
// volume records, culling and the quiet alert, what reaches the pattern, the
// navigation mesh's debug lines and the flashlight hand.
#include "PawnAnimFixture.h"

#include "core/Base/CoreGlobals.h"
#include "engine/Level/Controller.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PhysicsConstants.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/NpcControllerLink.h"

#include <vector>

namespace
{
	// The controller's side of the link, kept in plain fields: questions are answered from flags
	// the test sets, and notifications are counted or stored. The pawn is given its address, so it
	// has to live as long as the pawn is used.
	struct FHookLink : FNpcControllerLink
	{
		INT Alerts = 0, Replays = 0;
		// Kept as pairs in order of arrival, so a test can check that neither the values nor their
		// order changed on the way.
		std::vector<std::pair<INT, INT>> Notes;
		UBOOL bForbidsCulling = 0, bNavMesh = 0, bHandBusy = 0, bFlashlight = 0, bTransitioning = 0;
		DWORD Pattern = 0;
		TArray<FNavDebugTriangle> Triangles;
		void RaisePatternAlert() override { ++Alerts; }
		void ReplayPatternTriggers() override { ++Replays; }
		void NotifyPattern(INT A, INT B) override { Notes.push_back({A, B}); }
		UBOOL ForbidsCulling() override { return bForbidsCulling; }
		UBOOL HasNavMesh() override { return bNavMesh; }
		UBOOL IsHandBusy() override { return bHandBusy; }
		UBOOL HasFlashlightOut() override { return bFlashlight; }
		UBOOL IsTransitioning() override { return bTransitioning; }
		// There is a pattern in every test here, so what a test varies is its flags or the
		// controller.
		UBOOL HasPattern() override { return 1; }
		DWORD GetPatternFlags() override { return Pattern; }
		// Appends to Out and leaves it untouched when there is no mesh, even if Triangles is
		// filled.
		UBOOL GetNavMeshTriangles(TArray<FNavDebugTriangle>& Out) override
		{
			if (!bNavMesh) return 0;
			for (const FNavDebugTriangle& T : Triangles) Out.AddItem(T);
			return 1;
		}
	};

	class NpcPawnHooksTest : public ::testing::Test
	{
	protected:
		AEAIPawn* Npc = nullptr;
		AController* Mind = nullptr;
		ALevelInfo* Info = nullptr;
		FHookLink Link;

		void SetUp() override
		{
			gametest::GameScriptPackage();
			Npc = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Mind = ::ConstructObject<AController>(AController::StaticClass(), GTransientPackage);
			Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
			// The culling test sets the time through this object, so the NPC has to point at it.
			Npc->LevelInfo = Info;
			Npc->SetAIController(Mind, &Link);
		}
	};

	// Copies the list into a vector, so one comparison covers its length, contents and order.
	std::vector<UObject*> Listed(AEAIPawn* P)
	{
		std::vector<UObject*> Out;
		for (INT i = 0; i < P->ListedActors.Num(); ++i) Out.push_back(P->ListedActors(i));
		return Out;
	}

	TEST_F(NpcPawnHooksTest, TheListedActorsTakeOnlyIndicesInsideTheList)
	{
		UObject* A = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		UObject* B = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		UObject* C = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		EXPECT_EQ(Npc->AddListedActor(A), 0);
		EXPECT_EQ(Npc->AddListedActor(B), 1);
		EXPECT_EQ(Npc->AddListedActor(C), 2);

		Npc->SwapListedActors(0, 2);
		EXPECT_EQ(Listed(Npc), (std::vector<UObject*>{C, B, A}));
		// Script's indices outside the list leave it as it is.
		Npc->SwapListedActors(0, 3);
		// One bad index is enough to refuse the whole swap, whichever argument holds it: above it
		// was the second, here the first.
		Npc->SwapListedActors(-1, 1);
		Npc->RemoveListedActorAt(3);
		Npc->RemoveListedActorAt(-1);
		EXPECT_EQ(Listed(Npc), (std::vector<UObject*>{C, B, A}));

		Npc->RemoveListedActorAt(1);
		EXPECT_EQ(Listed(Npc), (std::vector<UObject*>{C, A})) << "the later entries move up";

		TArray<UObject*> Copy = Npc->GetListedActors();
		// Writes into the returned array; the pawn's own entry 0 must still be C afterwards.
		Copy(0) = nullptr;
		EXPECT_EQ(Npc->ListedActors(0), C) << "the script gets a copy";
	}

	TEST_F(NpcPawnHooksTest, ALoadedNpcDropsTheEmptyEntriesOfItsList)
	{
		UObject* A = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		UObject* B = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		// Empty entries stand at the front, at the end and twice in a row in the middle. The
		// double one matters: a loop that steps on after removing an entry would skip its
		// neighbour. The casts give the braced list a single element type, which the range loop
		// needs.
		for (UObject* O : {static_cast<UObject*>(nullptr), A, static_cast<UObject*>(nullptr), static_cast<UObject*>(nullptr), B, static_cast<UObject*>(nullptr)})
			Npc->AddListedActor(O);
		Npc->PostLoad();
		EXPECT_EQ(Listed(Npc), (std::vector<UObject*>{A, B}));
	}

	TEST_F(NpcPawnHooksTest, OnlyTheEditorGivesAMeshlessNpcTheStockMesh)
	{
		UObject* Package = UObject::CreatePackage(nullptr, TEXT("NPC"));
		// Looked up before it is made, so a mesh already registered under this name is used again.
		USkeletalMesh* Stock = Cast<USkeletalMesh>(UObject::FindObject(USkeletalMesh::StaticClass(), Package, TEXT("NPCA")));
		if (!Stock) Stock = ::ConstructObject<USkeletalMesh>(USkeletalMesh::StaticClass(), Package, FName(TEXT("NPCA")));
		// GIsEditor is global to the process and is put back at the end. The checks in between are
		// EXPECTs, which do not leave the test early and so cannot skip the restore.
		const UBOOL SavedEditor = GIsEditor;

		GIsEditor = 0;
		// The game case has to run first, because the editor case leaves the stock mesh on this
		// NPC.
		EXPECT_EQ(Npc->EnsureEditorMesh(), nullptr);
		EXPECT_EQ(Npc->Mesh, nullptr) << "the game never loads it";

		GIsEditor = 1;
		EXPECT_EQ(Npc->EnsureEditorMesh(), Stock);
		EXPECT_EQ(Npc->Mesh, Stock);

		// A second NPC is needed, as the first one now wears the stock mesh.
		AEAIPawn* Dressed = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		USkeletalMesh* Own = ::ConstructObject<USkeletalMesh>(USkeletalMesh::StaticClass(), GTransientPackage);
		Dressed->Mesh = Own;
		EXPECT_EQ(Dressed->EnsureEditorMesh(), Own) << "a mesh of its own stays";
		GIsEditor = SavedEditor;
	}

	TEST_F(NpcPawnHooksTest, AKeyLetGoOfClearsTheSecondWordOfEveryRecordUnderIt)
	{
		// The low half of the key comes first in a record, the high half second.
		Npc->VolumeRecords[0] = {0x11, 0x22};
		Npc->VolumeRecords[1] = {0x33, 0x22};
		Npc->VolumeRecords[2] = {0x11, 0x22};
		// The key splits into high 0x22 and low 0x11, and both halves must match. Records 0 and 2
		// do, so the search may not stop at the first hit; record 1 shares only the high half.
		Npc->ClearKeyedReference(0x0000002200000011ull);
		EXPECT_EQ(Npc->VolumeRecords[0].KeyHigh, 0u);
		EXPECT_EQ(Npc->VolumeRecords[0].KeyLow, 0x11u);
		EXPECT_EQ(Npc->VolumeRecords[1].KeyHigh, 0x22u) << "the same second word under another key stays";
		EXPECT_EQ(Npc->VolumeRecords[2].KeyHigh, 0u);
		// The halves are not interchangeable.
		Npc->VolumeRecords[1] = {0x22, 0x33};
		// Record 1 now holds low 0x22 and high 0x33, while this key has low 0x33 and high 0x22, so
		// nothing matches.
		Npc->ClearKeyedReference(0x0000002200000033ull);
		EXPECT_EQ(Npc->VolumeRecords[1].KeyHigh, 0x33u);
	}

	TEST_F(NpcPawnHooksTest, AQuietAlertLeavesANpcThatAgreesToBeCulledAlone)
	{
		// bAgrees and Alerts are separate results. An alert is held back only if it is quiet, the
		// NPC has PCF_CullWhenUnseen and it agrees to be culled; the last two rows agree and are
		// alerted all the same.
		struct FCase
		{
			const char* What;
			UBOOL bQuiet;
			DWORD CullFlags;
			BYTE Physics;
			UBOOL bForbids;
			UBOOL bNavMesh;
			FLOAT LastRender;
			UBOOL bAgrees;
			INT Alerts;
		};
		// The level's time is 10 throughout.
		const FCase Cases[] = {
			{"never rendered, culled while unseen, quiet", 1, PCF_CullWhenUnseen, PM_Walking, 0, 1, 0.f, 1, 0},
			{"unseen for more than a second", 1, PCF_CullWhenUnseen, PM_Walking, 0, 1, 8.9f, 1, 0},
			{"seen a second ago to the frame", 1, PCF_CullWhenUnseen, PM_Walking, 0, 1, 9.f, 0, 1},
			{"seen, with no mesh to walk on", 1, PCF_CullWhenUnseen, PM_Walking, 0, 0, 9.5f, 1, 0},
			{"root motion never sleeps", 1, PCF_CullWhenUnseen, PM_RootMotion, 0, 1, 0.f, 0, 1},
			{"the controller's mode forbids it", 1, PCF_CullWhenUnseen, PM_Walking, 1, 1, 0.f, 0, 1},
			{"a loud alert always reaches the pattern", 0, PCF_CullWhenUnseen, PM_Walking, 0, 1, 0.f, 1, 1},
			{"an NPC not culled while unseen", 1, 0, PM_Walking, 0, 1, 0.f, 1, 1},
		};
		// With the time at 10, a last render at 8.9 is 1.1 seconds old and counts as unseen, while
		// one at 9 is exactly a second old and still counts as seen. The row at 9.5 agrees
		// although it was just seen, because it has no navigation mesh.
		Info->LevelTime = 10.f;
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			// The link is shared by all rows, so the count starts again for each.
			Link.Alerts = 0;
			Npc->CullFlags = Case.CullFlags;
			Npc->Physics = Case.Physics;
			Npc->LastRenderTime = Case.LastRender;
			Link.bForbidsCulling = Case.bForbids;
			Link.bNavMesh = Case.bNavMesh;
			EXPECT_EQ(Npc->AgreesToCull(), Case.bAgrees);
			Npc->AlertPattern(Case.bQuiet);
			EXPECT_EQ(Link.Alerts, Case.Alerts);
		}
	}

	TEST_F(NpcPawnHooksTest, ThePatternHearsTheBodyOnlyThroughAController)
	{
		// Told as any character is told: the NPC's body passes it to its pattern.
		static_cast<AEPawn*>(Npc)->OnPatternNotify();
		// The negative second value shows that both numbers arrive with their sign and in their
		// order.
		Npc->ForwardToPattern(7, -3);
		EXPECT_EQ(Link.Replays, 1);
		ASSERT_EQ(Link.Notes.size(), 1u);
		EXPECT_EQ(Link.Notes[0], std::make_pair(7, -3));

		// The link is still handed over, so it is the missing controller alone that silences the
		// body. Even the loud alert below, which otherwise gets through, is dropped.
		Npc->SetAIController(nullptr, &Link);
		Npc->OnPatternNotify();
		Npc->ForwardToPattern(1, 2);
		Npc->AlertPattern(0);
		EXPECT_EQ(Link.Replays, 1);
		EXPECT_EQ(Link.Notes.size(), 1u);
		EXPECT_EQ(Link.Alerts, 0);
	}

	TEST_F(NpcPawnHooksTest, TheDebugViewDrawsEveryEdgeThenTheDisabledAndCrouchTrianglesOverIt)
	{
		struct FKind
		{
			UBOOL bEnabled, bCrouch;
			BYTE R, G, B; // the colour drawn over the yellow; 0, 0, 0 none
		};
		// Only the first kind, enabled and not for crouching, gets no second colour. The third is
		// both disabled and for crouching and has a colour of its own.
		const FKind Kinds[] = {{1, 0, 0, 0, 0}, {1, 1, 0, 255, 255}, {0, 1, 0, 64, 128}, {0, 0, 0, 0, 255}};
		for (INT i = 0; i < 4; ++i)
		{
			FNavDebugTriangle T;
			// Each triangle is shifted by 100 along X, so a line taken from the wrong triangle
			// cannot compare equal.
			T.Corners[0] = FVector(100.f * i, 0, 0);
			T.Corners[1] = FVector(100.f * i + 50.f, 0, 0);
			T.Corners[2] = FVector(100.f * i, 50.f, 0);
			T.bEnabled = Kinds[i].bEnabled;
			T.bCrouch = Kinds[i].bCrouch;
			Link.Triangles.AddItem(T);
		}
		TArray<FNpcDebugLine> Lines;
		Npc->DrawDebug(Lines);
		EXPECT_EQ(Lines.Num(), 0) << "without a mesh nothing is drawn";

		Link.bNavMesh = 1;
		Npc->DrawDebug(Lines);
		// Twelve yellow edges for the four triangles, then nine coloured ones for the three that
		// get a second colour.
		ASSERT_EQ(Lines.Num(), 4 * 3 + 3 * 3);
		for (INT i = 0; i < 12; ++i)
		{
			EXPECT_EQ(Lines(i).Color, FColor(255, 255, 0, 255));
			EXPECT_EQ(Lines(i).Start, Link.Triangles(i / 3).Corners[i % 3]);
			EXPECT_EQ(Lines(i).End, Link.Triangles(i / 3).Corners[(i + 1) % 3]) << "the edges close each triangle";
		}
		INT Line = 12;
		for (INT t = 1; t < 4; ++t)
			for (INT k = 0; k < 3; ++k, ++Line)
			{
				SCOPED_TRACE(t);
				EXPECT_EQ(Lines(Line).Color, FColor(Kinds[t].R, Kinds[t].G, Kinds[t].B, 255));
				EXPECT_EQ(Lines(Line).Start, Link.Triangles(t).Corners[k]);
			}
	}

}

// A flashlight whose light is off.
class AGameTestDarkFlashlight : public AActor
{
	// The declare and implement macros give the class its StaticClass, which ConstructObject needs
	// to make one.
	DECLARE_CLASS(AGameTestDarkFlashlight, AActor, 0, GameTest)
	UBOOL IsDeviceSwitchedOff() override { return 1; }
};
IMPLEMENT_CLASS(AGameTestDarkFlashlight)

namespace
{
	// These tests need a real skeleton, so the NPC comes from the pawn rig instead of being
	// constructed bare.
	class NpcFlashlightHandTest : public ::testing::Test
	{
	protected:
		pawntest::FPawnRig R;
		AEAIPawn* Npc = nullptr;
		FHookLink Link;

		void SetUp() override
		{
			R.Build(AEAIPawn::StaticClass());
			// The cast holds because Build was given the AEAIPawn class just above.
			Npc = static_cast<AEAIPawn*>(R.Pawn);
			Npc->SetAIController(::ConstructObject<AController>(AController::StaticClass(), GTransientPackage), &Link);
			Npc->Location = FVector(0, 0, 0);
			// The flashlight socket is an alias of the left hand; the hand sits at (10, 0, 0), unturned.
			R.Mesh->BoneAliasNames.AddItem(FName(TEXT("Flashlight")));
			// Names, targets and frames are parallel arrays: the entry at one index in each
			// describes the same socket, so they must be filled together.
			R.Mesh->BoneAliasTargets.AddItem(FName(TEXT("B L Hand")));
			R.Mesh->AliasFrames.AddItem(FCoords(FVector(0, 0, 0)));
			// Every bone gets the same frame, so the hand's position does not depend on its index
			// in the skeleton.
			R.Inst->LocalFrames.Empty();
			for (size_t i = 0; i < pawntest::BoneNames().size(); ++i) R.Inst->LocalFrames.AddItem(FCoords(FVector(10, 0, 0)));
			// With no offset or turn here, mesh space and world space are the same, and the points
			// below can be given in either.
			R.Inst->MeshToWorld = FCoords(FVector(0, 0, 0));
		}
		// Finds the hand's controller by bone name, or null if no aim has made one yet. The
		// pointer leads into the array's own storage, so the tests ask again after each call.
		const FBoneController* Hand() const
		{
			for (INT i = 0; i < R.Inst->BoneControllersA.Num(); ++i)
				if (R.Inst->BoneControllersA(i).BoneName == FName(TEXT("B L Hand"))) return &R.Inst->BoneControllersA(i);
			return nullptr;
		}
	};

	TEST_F(NpcFlashlightHandTest, TheHandAimsTheSocketAtThePointAndEasesInWhileTheLightIsLit)
	{
		// Straight to the side of the hand: a quarter turn, less the socket's sideways beam.
		const FVector Point(10, 100, 0);
		// The point lies straight along Y from the hand at (10, 0, 0), which is 16384 units of
		// yaw; less 16000 for the beam, 384 remain.
		const INT WantedYaw = 16384 - 16000;

		Npc->AimFlashlightHand(Point);
		const FBoneController* C = Hand();
		ASSERT_NE(C, nullptr);
		EXPECT_EQ(C->ControlFlags, static_cast<DWORD>(BCF_Rotation));
		EXPECT_FLOAT_EQ(C->RotationAlpha, 1.f);
		EXPECT_NEAR(C->Rotation.Yaw, WantedYaw / 20, 2) << "no flashlight actor: a twentieth of the way from the bone";
		EXPECT_EQ(Npc->HandAimRotation, C->Rotation);

		// The expected yaw is 384 * 7 / 10 = 268, measured from the unturned bone. Going on from
		// the 19 units of the previous call would give about 274, outside the tolerance.
		Link.Pattern = NPF_Busy;
		Npc->AimFlashlightHand(Point);
		EXPECT_NEAR(Hand()->Rotation.Yaw, WantedYaw * 7 / 10, 2) << "a busy pattern's NPC swings the light quickly";

		// The pattern is still busy here, so a dark flashlight takes precedence over the seven
		// tenths.
		Npc->FlashLight = ::ConstructObject<AGameTestDarkFlashlight>(AGameTestDarkFlashlight::StaticClass(), GTransientPackage);
		Npc->AimFlashlightHand(Point);
		// The turn through frames and back loses a few units of the 65536 a turn.
		EXPECT_NEAR(Hand()->Rotation.Yaw, WantedYaw, 8) << "a dark flashlight points at once";
		EXPECT_NEAR(Hand()->Rotation.Pitch, 0, 1);

		// A hand busy this frame, or a mesh without the socket, is left alone.
		Link.bHandBusy = 1;
		// The opposite side would ask for a very different yaw, so a call that was not ignored
		// would show at once.
		Npc->AimFlashlightHand(FVector(10, -100, 0));
		EXPECT_NEAR(Hand()->Rotation.Yaw, WantedYaw, 8);
		Link.bHandBusy = 0;
		R.Mesh->BoneAliasNames.Empty();
		Npc->AimFlashlightHand(FVector(10, -100, 0));
		EXPECT_NEAR(Hand()->Rotation.Yaw, WantedYaw, 8);
	}

	TEST_F(NpcFlashlightHandTest, TheHandLetsGoOverTenCallsAndEndsWithoutAnyAim)
	{
		// The dark flashlight makes a single call reach the full aim, which gives the release a
		// fixed rotation to start from.
		Npc->FlashLight = ::ConstructObject<AGameTestDarkFlashlight>(AGameTestDarkFlashlight::StaticClass(), GTransientPackage);
		Npc->AimFlashlightHand(FVector(10, 100, 0));
		const FRotator Aim = Npc->HandAimRotation;
		for (INT Call = 1; Call <= 9; ++Call)
		{
			Npc->RelaxFlashlightHand();
			// Each call takes a tenth off the weight, 0.7 after the third, while the rotation
			// itself stays as it was aimed.
			EXPECT_NEAR(Hand()->RotationAlpha, 1.f - 0.1f * Call, 1e-5f) << Call;
			EXPECT_EQ(Hand()->ControlFlags, static_cast<DWORD>(BCF_Rotation | BCF_Blended));
			EXPECT_EQ(Hand()->Rotation, Aim);
		}
		Npc->RelaxFlashlightHand();
		// Compared exactly, since repeated float subtraction of 0.1 need not end on 0. The further
		// call below shows that the weight does not go negative.
		EXPECT_EQ(Hand()->RotationAlpha, 0.f) << "the tenth call lets go entirely";
		Npc->RelaxFlashlightHand();
		EXPECT_EQ(Hand()->RotationAlpha, 0.f);
	}

	TEST_F(NpcFlashlightHandTest, LookingAtAPointAimsTheLightOnlyWhileItIsOutAndNoTransitionRuns)
	{
		const FVector Point(10, 100, 0);
		Npc->LookAtPoint(Point);
		EXPECT_EQ(Hand(), nullptr) << "no light out: nothing to aim";

		Link.bFlashlight = 1;
		Link.bTransitioning = 1;
		Npc->LookAtPoint(Point);
		EXPECT_EQ(Hand(), nullptr);

		Link.bTransitioning = 0;
		Npc->LookAtPoint(Point);
		ASSERT_NE(Hand(), nullptr);
		EXPECT_FLOAT_EQ(Hand()->RotationAlpha, 1.f);

		Link.bFlashlight = 0;
		// The weight falls from 1 to 0.9, so looking at a point with the light away does exactly
		// one step of the release.
		Npc->LookAtPoint(Point);
		EXPECT_NEAR(Hand()->RotationAlpha, 0.9f, 1e-5f) << "the light put away, the hand relaxes";
	}
}
