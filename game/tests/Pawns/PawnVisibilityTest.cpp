// The player's visibility in light and shadow: the light measured at its
// bones under a lamp and in the dark, standing and crouched, the one-bone-a-
// frame sampling, and what an NPC (or another player) sees of it point by point.
#include "GameLoginFixture.h"
#include "PawnAnimFixture.h"
#include "Level/LevelPlacedActor.h"

#include "engine/Level/Light.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/PawnVisibility.h"

#include <climits>
#include <vector>

namespace
{
	using Bones = std::vector<std::pair<const TCHAR*, FVector>>;

	// Offsets from the pawn's location; the crouched body keeps its head 55 units lower.
	const Bones& Standing()
	{
		static const Bones B = {{TEXT("B Head"), FVector(0, 0, 35)}, {TEXT("B Spine1"), FVector(0, 0, 20)}, {TEXT("B Spine"), FVector(0, 0, 10)},
			{TEXT("B Pelvis"), FVector(0, 0, 0)}, {TEXT("B L Forearm"), FVector(0, 15, 15)}, {TEXT("B R Forearm"), FVector(0, -15, 15)},
			{TEXT("B L Calf"), FVector(0, 8, -25)}, {TEXT("B R Calf"), FVector(0, -8, -25)}, {TEXT("B L Foot"), FVector(0, 8, -40)},
			{TEXT("B R Foot"), FVector(0, -8, -40)}};
		return B;
	}
	const Bones& Crouched()
	{
		static const Bones B = {{TEXT("B Head"), FVector(0, 0, -20)}, {TEXT("B Spine1"), FVector(0, 0, -25)}, {TEXT("B Spine"), FVector(0, 0, -30)},
			{TEXT("B Pelvis"), FVector(0, 0, -32)}, {TEXT("B L Forearm"), FVector(10, 15, -30)}, {TEXT("B R Forearm"), FVector(10, -15, -30)},
			{TEXT("B L Calf"), FVector(5, 8, -35)}, {TEXT("B R Calf"), FVector(5, -8, -35)}, {TEXT("B L Foot"), FVector(0, 8, -40)},
			{TEXT("B R Foot"), FVector(0, -8, -40)}};
		return B;
	}

	class PawnVisibilityTest : public gametest::LoginRoomTest
	{
	protected:
		const FVector PawnAt{40.f, 0.f, -16.f};
		ALight* Lamp = nullptr;
		pawntest::FPawnRig Rig;
		pawntest::FPawnRig ViewerRig;

		void SetUp() override
		{
			gametest::LoginRoomTest::SetUp();
			Info->AmbientBrightness = 0;
			// A lamp in the ceiling right above the pawn: 94 of light at a standing head, 18 at a crouched one.
			Lamp = roomtest::PlaceActor<ALight>(Level, Info, FVector(40.f, 0.f, 90.f));
			Lamp->ActorFlags1 |= AF1_IsLight;
			Lamp->LightKind = 2;
			Lamp->LightRadius = 200.f;
			Lamp->LightBrightness = 40.f;
			FLevelLightRecord Record;
			Record.Light = Lamp;
			Level->LightList.AddItem(Record);
		}

		AEPawn* Player(const Bones& Pose)
		{
			Rig.Build(AEPawn::StaticClass());
			AEPawn* P = Rig.Pawn;
			P->ActorFlags2 |= AF2_IsPlayerPawn;
			P->Level = Level;
			P->LevelInfo = Info;
			P->Location = PawnAt;
			Level->Actors.AddItem(P);
			Rig.PlaceBones(Pose);
			return P;
		}

		template <class T> T* Viewer(const FVector& At, INT Yaw)
		{
			T* V = static_cast<T*>(Place(T::StaticClass(), At));
			V->Rotation = FRotator(0, Yaw, 0);
			return V;
		}
	};

	TEST_F(PawnVisibilityTest, LightOnTheBodyUnderTheLampAndInTheDark)
	{
		const struct
		{
			const char* What;
			UBOOL bLampOn;
			UBOOL bCrouched;
			FLOAT Min, Max;
		} Cases[] = {
			{"standing under the lamp", 1, 0, PAWN_DEFAULT_VISIBILITY_THRESHOLD, 255.f},
			{"crouched under the lamp", 1, 1, 1.f, PAWN_DEFAULT_VISIBILITY_THRESHOLD},
			{"standing with the lamp off", 0, 0, 0.f, 0.f},
			{"crouched with the lamp off", 0, 1, 0.f, 0.f},
		};
		FLOAT StandingLight = 0.f, CrouchedLight = 0.f;
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			Lamp->bLightOn = C.bLampOn;
			AEPawn* P = Player(C.bCrouched ? Crouched() : Standing());
			const FLOAT Light = P->GetVisibility(1);
			EXPECT_GE(Light, C.Min);
			EXPECT_LE(Light, C.Max);
			if (C.bLampOn) (C.bCrouched ? CrouchedLight : StandingLight) = Light;
			// Measuring does not touch what the samples keep.
			EXPECT_EQ(P->GetVisibility(0), 0.f);
		}
		EXPECT_GT(StandingLight, CrouchedLight);
	}

	// One bone a frame, visited in turn by the frame counter; the cache is the mean of all samples.
	TEST_F(PawnVisibilityTest, SamplesOneBoneAFrame)
	{
		AEPawn* P = Player(Standing());
		P->SampleVisibilityLight();
		EXPECT_EQ(P->GetVisibility(0), 0.f) << "without samples nothing changes";
		for (const TCHAR* Bone : {TEXT("B Head"), TEXT("B Spine1"), TEXT("B R Foot"), TEXT("B Pelvis")})
		{
			FPawnLightSample S;
			S.Bone = FName(Bone);
			P->LightSamples.AddItem(S);
		}
		const QWORD Saved = appEngineFrameCounter();
		FLOAT Seen[4] = {};
		for (QWORD Frame = 8; Frame < 12; ++Frame)
		{
			appSetEngineFrameCounter(Frame);
			P->SampleVisibilityLight();
			const INT Index = static_cast<INT>(Frame % 4);
			Seen[Index] = P->LightSamples(Index).Light;
			FLOAT Sum = 0.f;
			for (FLOAT L : Seen) Sum += L;
			EXPECT_FLOAT_EQ(P->GetVisibility(0), Sum / 4.f) << Frame;
		}
		appSetEngineFrameCounter(Saved);
		EXPECT_GT(Seen[0], Seen[2]) << "the head is nearer the lamp than the foot";
		EXPECT_NEAR(P->GetVisibility(0), P->GetVisibility(1), 1e-3f);
	}

	// The player's controller re-measures one bone a frame, so the light NPC sight reads follows the lamp.
	TEST_F(PawnVisibilityTest, ThePlayersControllerSamplesItsPawnsLightEveryTick)
	{
		AEPawn* P = Player(Standing());
		P->GiveDefaultLightSamples();
		ASSERT_EQ(P->LightSamples.Num(), 4);
		const TCHAR* Expected[] = {TEXT("B Head"), TEXT("B Spine1"), TEXT("B R Foot"), TEXT("B Pelvis")};
		for (INT i = 0; i < 4; ++i) EXPECT_EQ(P->LightSamples(i).Bone, FName(Expected[i])) << i;
		P->GiveDefaultLightSamples();
		EXPECT_EQ(P->LightSamples.Num(), 4) << "a pawn with samples keeps its own";

		AEPlayerController* C = Viewer<AEPlayerController>(FVector(0, 0, 0), 0);
		C->Pawn = P;
		const QWORD Saved = appEngineFrameCounter();
		for (QWORD Frame = 1; Frame <= 4; ++Frame)
		{
			appSetEngineFrameCounter(Frame);
			C->Tick(1.f / 30.f, 0);
		}
		const FLOAT Lit = P->GetVisibility(0);
		EXPECT_GT(Lit, 0.f);
		EXPECT_NEAR(Lit, P->GetVisibility(1), 1e-3f);
		// With the lamp off the next four frames bring the samples down to the dark.
		Lamp->bLightOn = 0;
		for (QWORD Frame = 5; Frame <= 8; ++Frame)
		{
			appSetEngineFrameCounter(Frame);
			C->Tick(1.f / 30.f, 0);
		}
		appSetEngineFrameCounter(Saved);
		EXPECT_LT(P->GetVisibility(0), Lit);
		EXPECT_NEAR(P->GetVisibility(0), P->GetVisibility(1), 1e-3f);
	}

	// V_NpcInBody: an NPC dressed in a skeleton whose bones keep the mesh's axes
	// (the third axis of its head bone points up), playing no animation that asks for its view bone.
	enum EViewer { V_Npc, V_BlindNpc, V_NpcAbove, V_NpcByHidingPlace, V_NpcFarFromHidingPlace, V_Player, V_NpcInBody };

	TEST_F(PawnVisibilityTest, WhatAViewerSeesOfThePlayerInLightAndShadow)
	{
		const struct
		{
			const char* What;
			UBOOL bLampOn;
			UBOOL bCrouched;
			EViewer Viewer;
			INT Yaw;
			UBOOL bUseLight;
			INT Point;
			INT Result; // 0 seen, 1 not seen, 2 not yet with more points
		} Cases[] = {
			{"standing in the light: the head is seen", 1, 0, V_Npc, 0, 1, 0, 0},
			{"crouched in the light: the head is too dark", 1, 1, V_Npc, 0, 1, 0, 2},
			{"in the dark: not at the head", 0, 0, V_Npc, 0, 1, 0, 2},
			{"in the dark: not at the last point either", 0, 0, V_Npc, 0, 1, 5, 1},
			{"in the dark without the light test: the line of sight decides", 0, 0, V_Npc, 0, 0, 0, 0},
			{"behind the viewer's back, in the light", 1, 0, V_Npc, 32768, 1, 0, 2},
			{"a blind viewer, in the light", 1, 0, V_BlindNpc, 0, 1, 0, 2},
			{"a point index past the body", 1, 0, V_Npc, 0, 1, 6, 1},
			{"a negative point index", 1, 0, V_Npc, 0, 1, -1, 2},
			{"the largest point index has no next one", 1, 0, V_Npc, 0, 1, INT_MAX, 1},
			{"an NPC 150 above and 50 across sees at once, in the dark", 0, 0, V_NpcAbove, 0, 1, 0, 0},
			{"beside the hiding place the NPC sees at once, in the dark", 0, 0, V_NpcByHidingPlace, 0, 1, 0, 0},
			{"a hiding place far from the NPC gives nothing away", 0, 0, V_NpcFarFromHidingPlace, 0, 1, 0, 2},
			{"another player 150 above is no NPC: its cone decides", 0, 0, V_Player, 0, 1, 0, 2},
			{"an NPC in a body, the lit player in front of it", 1, 0, V_NpcInBody, 0, 1, 0, 0},
			{"an NPC in a body, the lit player behind it", 1, 0, V_NpcInBody, 32768, 1, 0, 2},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			Lamp->bLightOn = C.bLampOn;
			AEPawn* P = Player(C.bCrouched ? Crouched() : Standing());
			AEPawn* V = nullptr;
			switch (C.Viewer)
			{
			case V_Npc:
			case V_BlindNpc:
				V = Viewer<AEAIPawn>(FVector(-90.f, 0.f, 0.f), C.Yaw);
				if (C.Viewer == V_BlindNpc) V->PawnFlagsB |= PAFB_Blind;
				break;
			case V_NpcAbove: V = Viewer<AEAIPawn>(PawnAt + FVector(50.f, 0.f, 150.f), C.Yaw); break;
			case V_Player: V = Viewer<AEPawn>(PawnAt + FVector(50.f, 0.f, 150.f), C.Yaw); break;
			case V_NpcInBody:
				ViewerRig.Build(AEAIPawn::StaticClass());
				V = ViewerRig.Pawn;
				V->Level = Level;
				V->LevelInfo = Info;
				V->Location = FVector(-90.f, 0.f, 0.f);
				V->Rotation = FRotator(0, C.Yaw, 0);
				Level->Actors.AddItem(V);
				ViewerRig.PlaceBones(Standing());
				break;
			case V_NpcByHidingPlace:
			case V_NpcFarFromHidingPlace:
			{
				V = Viewer<AEAIPawn>(FVector(-90.f, 0.f, 0.f), C.Yaw);
				AActor* Crate = Place(AActor::StaticClass(), C.Viewer == V_NpcByHidingPlace ? FVector(-60.f, 0.f, 0.f) : FVector(60.f, 60.f, 0.f));
				Crate->CollisionRadius = 20.f;
				Crate->CollisionHeight = 20.f;
				P->ProximityActor = Crate;
				break;
			}
			}
			EXPECT_EQ(P->CheckSeenBy(V, C.Point, C.bUseLight), C.Result);
		}
	}

	TEST_F(PawnVisibilityTest, NobodyIsSeenByNoViewer)
	{
		AEPawn* P = Player(Standing());
		EXPECT_EQ(P->CheckSeenBy(nullptr, 0, 1), 1);
	}
}

namespace
{
	// Points straight ahead and a little above or below: the dot products of their
	// unit vectors round to just past 1, which must still read as no angle at all.
	TEST(PawnViewCone, PointsStraightAheadAreInsideTheCone)
	{
		gametest::GameScriptPackage();
		AEPawn* Eye = ::ConstructObject<AEPawn>(AEPawn::StaticClass(), GTransientPackage);
		Eye->SightPitchTolerance = 1.f;
		INT Outside = 0;
		for (INT Yaw : {0, 8192, 16384, 23456})
			for (INT Pitch : {-3000, -700, -3, -1, 0, 1, 2, 5, 11, 900, 4100})
			{
				Eye->Rotation = FRotator(Pitch, Yaw, 0);
				const FVector Ahead = Eye->Rotation.Vector();
				for (INT i = 1; i <= 400; ++i)
					for (FLOAT Lift : {0.f, 0.01f, 0.1f, -0.05f})
						if (!Eye->IsPointInViewCone(Ahead * (100.f + 7.f * static_cast<FLOAT>(i)) + FVector(0.f, 0.f, Lift))) ++Outside;
			}
		EXPECT_EQ(Outside, 0);
	}
}
