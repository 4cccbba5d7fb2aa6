// The character's locomotion on its animation channels: idle below 100 units
// a second, the idle and run layers by speed blend and posture, the run
// layer's rise limit, the posture swap by cross-fade, missing animations and
// the NPC name variants.
#include "PawnAnimFixture.h"

#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/NpcControllerLink.h"
#include "game/Pawns/PawnAnimChannels.h"
#include "engine/Level/Controller.h"

#include <cmath>

namespace
{
	using pawntest::FPawnRig;

	// The tests build a fresh pawn for nearly every case, set its speed, posture flags or
	// animation names, run one update or selection by hand and read the chosen sequences, weights
	// and rates. No animation tick runs in between, so a cross-fade is checked by its target and
	// remaining time, not by its progress. The locomotion tests work on a full rig with a mesh.
	// The set tests need only a bare pawn, because choosing a set fills in names, speeds and
	// coefficients without playing anything.
	FName N(const TCHAR* Name) { return FName(Name); }

	TEST(PawnLocomotion, IdleAtAHundredUnitsWalksAbove)
	{
		// The limit of 100 counts as standing, and only for a pawn that is not accelerating: the
		// third row has the speed of the first, yet walks because it is pushed. The player keeps
		// the walk cycle on channel 0 in every row and shows standing through the idle layer above
		// it.
		const struct
		{
			const char* What;
			UBOOL bNpc;
			FLOAT Speed;
			UBOOL bAccel;
			const TCHAR* Base;  // channel 0
			const TCHAR* Layer; // channel 1 for the player, none for an NPC
		} Cases[] = {
			{"an NPC at 100 stands", 1, 100.f, 0, TEXT("Idle"), nullptr},
			{"an NPC at 101 walks", 1, 101.f, 1, TEXT("Walk"), nullptr},
			{"an NPC pushed at 100 walks", 1, 100.f, 1, TEXT("Walk"), nullptr},
			{"the player at 100 holds the idle layer over the cycle", 0, 100.f, 0, TEXT("Walk"), TEXT("Idle")},
			{"the player at 101 walks", 0, 101.f, 1, TEXT("Walk"), TEXT("Idle")},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			FPawnRig R;
			R.Build(C.bNpc ? AEAIPawn::StaticClass() : AEPawn::StaticClass());
			R.Pawn->Velocity = FVector(C.Speed, 0.f, 0.f);
			R.Pawn->Acceleration = C.bAccel ? FVector(1.f, 0.f, 0.f) : FVector(0.f, 0.f, 0.f);
			R.Pawn->UpdateLocomotion(0);
			EXPECT_EQ(R.Inst->GetChannelSequence(PAC_Base), N(C.Base));
			// An NPC row has no layer name, and its channel 1 is left unchecked.
			if (C.Layer)
			{
				EXPECT_EQ(R.Inst->GetChannelSequence(PAC_IdleLayer), N(C.Layer));
			}
		}
	}

	// The layers of a standing or crouched player by speed blend, in one update from rest.
	TEST(PawnLocomotion, PlayerLayersFollowTheSpeedBlend)
	{
		// For a standing player the idle weight falls as 1 - 4u and reaches 0 at u = 0.25, where
		// the run weight starts to grow as (u - 0.25) x 4/3. At 0.1 that gives idle 0.6 and no
		// run; at 0.3 the run gets 0.0667, still below the rise limit. An Idle of -1 marks a
		// weight that is not checked.
		const struct
		{
			FLOAT Blend;
			UBOOL bCrouched;
			FLOAT Idle, Run;
		} Cases[] = {
			{0.25f, 0, 0.f, 0.f},  // the last blend that keeps the run layer out: idle 1 - 4u = 0
			{0.1f, 0, 0.6f, 0.f},
			{0.3f, 0, 0.f, 0.0666667f},
			{0.4f, 0, 0.f, 0.1f},  // (0.4 - 0.25) x 4/3 = 0.2, held to one rise of 0.1
			{0.05f, 1, -1.f, 0.05f}, // crouched: run = u, idle layer untouched
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.Blend);
			FPawnRig R;
			R.Build(AEPawn::StaticClass());
			if (C.bCrouched) R.Pawn->PawnFlags |= PF_IsCrouched;
			// The cycle already runs, so the layers take their weights at once instead of over a tween.
			R.Walk(300.f, 0.f);
			// The first update starts the cycle at a blend of 0. The blend under test is set only
			// afterwards, so the second update is the one rise the run layer gets.
			R.Pawn->UpdateLocomotion(0);
			R.Pawn->PawnSpeedFraction = C.Blend;
			R.Pawn->UpdateLocomotion(0);
			// The run sequence is already on its layer when its weight is 0, so this holds for the
			// first two rows as well.
			EXPECT_EQ(R.Inst->GetChannelSequence(PAC_RunLayer), C.bCrouched ? N(TEXT("CrRun")) : N(TEXT("Run")));
			EXPECT_NEAR(R.Inst->GetBlendAlpha(PAC_RunLayer), C.Run, 1e-5f);
			if (C.Idle >= 0.f)
			{
				EXPECT_NEAR(R.Inst->GetBlendAlpha(PAC_IdleLayer), C.Idle, 1e-5f);
			}
		}
	}

	TEST(PawnLocomotion, RunLayerRisesByATenthPerUpdate)
	{
		FPawnRig R;
		R.Build(AEPawn::StaticClass());
		R.Walk(400.f, 0.f);
		R.Pawn->UpdateLocomotion(0);
		R.Pawn->PawnSpeedFraction = 1.f;
		// The update before the loop ran at a blend of 0, so the first measured rise starts from
		// nothing.
		FLOAT Last = 0.f;
		// Ten updates reach full weight; the last two show that it stays at 1 and does not climb
		// past it.
		for (INT i = 1; i <= 12; ++i)
		{
			R.Pawn->UpdateLocomotion(0);
			const FLOAT Alpha = R.Inst->GetBlendAlpha(PAC_RunLayer);
			EXPECT_LE(Alpha - Last, 0.1f + 1e-5f) << i;
			// The weight is a sum of repeated steps of 0.1, which drifts a little in floating
			// point, hence the wider tolerance than for a single step.
			EXPECT_NEAR(Alpha, std::min(1.f, 0.1f * i), 1e-4f) << i;
			Last = Alpha;
		}
	}

	// Crouching while walking hands the standing cycle to its partner channel, which fades out.
	TEST(PawnLocomotion, PostureSwapWhileWalkingCrossFades)
	{
		// The NPC and the player must swap posture alike, although they use the layers above the
		// cycle differently.
		for (UBOOL bNpc : {0, 1})
		{
			SCOPED_TRACE(bNpc ? "NPC" : "player");
			FPawnRig R;
			R.Build(bNpc ? AEAIPawn::StaticClass() : AEPawn::StaticClass());
			R.Walk(300.f, 0.5f);
			// The standing cycle has to be running before the crouch flag is set, otherwise there
			// would be nothing to hand over to the partner channel.
			R.Pawn->UpdateLocomotion(0);
			ASSERT_EQ(R.Inst->GetChannelSequence(PAC_Base), N(TEXT("Walk")));
			R.Pawn->PawnFlags |= PF_IsCrouched;
			R.Pawn->UpdateLocomotion(0);
			EXPECT_EQ(R.Inst->GetChannelSequence(PAC_Base), N(TEXT("CrWalk")));
			EXPECT_EQ(R.Inst->GetChannelSequence(PAC_BasePartner), N(TEXT("Walk")));
			// The partner takes over at full weight, so the pose does not jump in the frame of the
			// swap. Its weight is still 1 here because the fade to 0 over 0.3 has only been set
			// up, not ticked.
			EXPECT_EQ(R.Inst->GetBlendAlpha(PAC_BasePartner), 1.f);
			EXPECT_EQ(R.Inst->GetAlphaTweenTarget(PAC_BasePartner), 0.f);
			EXPECT_FLOAT_EQ(R.Inst->GetAlphaTweenTime(PAC_BasePartner), 0.3f);
			EXPECT_EQ(R.Inst->GetChannelSequence(PAC_RunLayer), N(TEXT("CrRun")));
		}
	}

	// The walk cycle's rate blends toward the run's length; a missing run leaves it at 1.
	TEST(PawnLocomotion, WalkRateFromTheRunLengthAndWithoutARun)
	{
		// Leaves out the crouched sequences as well as the run, so the update also has to cope
		// with those names missing from the mesh.
		std::vector<pawntest::FSeqSpec> NoRun = {{TEXT("Idle"), 10, 10.f}, {TEXT("Walk"), 10, 10.f}};
		const struct
		{
			const char* What;
			UBOOL bNpc;
			UBOOL bWithRun;
			FLOAT Rate;
		} Cases[] = {
			{"player, run half the walk", 0, 1, 1.5f}, // (1 / 0.5) x 0.5 + 0.5
			{"player, no run", 0, 0, 1.f},
			{"NPC, run half the walk", 1, 1, 1.5f},
			{"NPC, no run", 1, 0, 1.f},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			FPawnRig R;
			R.Build(C.bNpc ? AEAIPawn::StaticClass() : AEPawn::StaticClass(), C.bWithRun ? pawntest::DefaultSpecs() : NoRun);
			// The 0.5 is the weight of the run in the rate. A run half as long as the walk asks
			// for a rate of 2, so the result is 2 x 0.5 + 1 x 0.5 = 1.5.
			R.Walk(300.f, 0.5f);
			R.Pawn->UpdateLocomotion(0);
			const FLOAT Rate = R.Inst->GetChannelRate(PAC_Base);
			// Checked apart from the value, so that a division by the length of a missing run is
			// reported as such.
			EXPECT_TRUE(std::isfinite(Rate));
			EXPECT_NEAR(Rate, C.Rate, 1e-5f);
		}
	}

	// An NPC's animation of another variant group becomes its own variant, or its idle when the mesh lacks it.
	TEST(PawnLocomotion, NpcAnimationVariants)
	{
		FPawnRig R;
		R.Build(AEAIPawn::StaticClass(), {{TEXT("Idle"), 10, 10.f}, {TEXT("Walk"), 10, 10.f}, {TEXT("Shoot_2"), 10, 10.f},
			{TEXT("Shoot1"), 10, 10.f}, {TEXT("LoneB2"), 10, 10.f}, {TEXT("X"), 10, 10.f}, {TEXT("X1"), 10, 10.f}, {TEXT("Plain"), 10, 10.f}});
		// Only these three sequences belong to the other variant's group. Shoot1, X1 and Plain
		// carry no group, and Plain must therefore come back unchanged.
		for (INT i = 0; i < R.Set->Sequences.Num(); ++i)
		{
			FMeshAnimSeq& S = R.Set->Sequences(i);
			if (S.SeqName == N(TEXT("Shoot_2")) || S.SeqName == N(TEXT("LoneB2")) || S.SeqName == N(TEXT("X")))
				S.SeqGroups.AddItem(N(TEXT("Variant2")));
		}
		// The own variant's number is what gets appended: Shoot_2 loses its last two characters
		// and becomes Shoot1, while X is a single character, keeps it and becomes X1.
		R.Pawn->AnimVariant = 1;
		const struct { const char* Case; const TCHAR* In; const TCHAR* Out; } Cases[] = {
			{"the last two characters give way to the own variant", TEXT("Shoot_2"), TEXT("Shoot1")},
			{"no LoneB1: the posture's idle", TEXT("LoneB2"), TEXT("Idle")},
			{"too short to drop two characters: kept whole", TEXT("X"), TEXT("X1")},
			{"no variant group", TEXT("Plain"), TEXT("Plain")},
		};
		for (const auto& C : Cases) EXPECT_TRUE(R.Pawn->AnimVariantOf(N(C.In)) == N(C.Out)) << C.Case;
		// The player's character has no variants.
		FPawnRig P;
		P.Build(AEPawn::StaticClass());
		// The name comes back as given, for a plain pawn is not subject to the renaming.
		EXPECT_EQ(P.Pawn->AnimVariantOf(N(TEXT("Shoot_2"))), N(TEXT("Shoot_2")));
	}
}

namespace
{
	// Each record type's names say where they came from: "T<type><L if with a flashlight><word>".
	void NameTheTypes(AEPawn& P)
	{
		// Types count from 1 while the table counts from 0, so type T sits in row T - 1. The
		// second index is 1 for the flashlight names: type 1 with a flashlight moves with T1LMove.
		for (INT T = 1; T <= LOCOMOTION_RECORD_TYPES; ++T)
			for (INT L = 0; L < 2; ++L)
			{
				FLocomotionTypeAnims& A = P.LocomotionTypeAnims[T - 1][L];
				const FString Tag = FString::Printf(TEXT("T%d%s"), T, L ? TEXT("L") : TEXT(""));
				A.Idle = FName(*(Tag + TEXT("Idle")));
				A.CrouchIdle = FName(*(Tag + TEXT("CrIdle")));
				A.Move = FName(*(Tag + TEXT("Move")));
				A.CrouchMove = FName(*(Tag + TEXT("CrMove")));
				// Only the first entry of each list gets a name, enough to tell which record
				// filled it.
				A.Transitions[0] = FName(*(Tag + TEXT("TrA")));
				A.GroupA[0] = FName(*(Tag + TEXT("GrA")));
			}
	}

	FName N2(const TCHAR* Name) { return FName(Name); }

	TEST(PawnLocomotionSets, TheTypePicksBothRecordsAndTheBaseSet)
	{
		// Type 0 and type 10 give the same names as type 1, and differ from each other in the
		// blend. Type 13 borrows the idle and walk of type 12 but runs with type 6. A null name
		// means the selection must leave NAME_None there.
		const struct
		{
			INT Type;
			const TCHAR *Idle, *CrouchIdle, *Walk, *CrouchWalk, *Run, *CrouchRun;
			FLOAT Blend;
			FLOAT Coeff1; // the first group's second coefficient (set P, Q or R)
		} Cases[] = {
			{1, TEXT("T1Idle"), TEXT("T9CrIdle"), TEXT("T1Move"), TEXT("T9CrMove"), TEXT("T7Move"), TEXT("T10CrMove"), 0.f, 5.6f},
			{0, TEXT("T1Idle"), TEXT("T9CrIdle"), TEXT("T1Move"), TEXT("T9CrMove"), TEXT("T7Move"), TEXT("T10CrMove"), 0.f, 5.6f},
			{10, TEXT("T1Idle"), TEXT("T9CrIdle"), TEXT("T1Move"), TEXT("T9CrMove"), TEXT("T7Move"), TEXT("T10CrMove"), 1.f, 5.6f},
			{2, TEXT("T2Idle"), TEXT("T10CrIdle"), TEXT("T2Move"), TEXT("T10CrMove"), TEXT("T1Move"), TEXT("T9CrMove"), 0.6f, 5.6f},
			{3, TEXT("T3Idle"), nullptr, TEXT("T3Move"), nullptr, TEXT("T5Move"), nullptr, 0.25f, 5.6f},
			{4, TEXT("T4Idle"), nullptr, TEXT("T4Move"), nullptr, TEXT("T6Move"), nullptr, 0.2f, 19.47f},
			{12, TEXT("T12Idle"), TEXT("T10CrIdle"), TEXT("T12Move"), TEXT("T10CrMove"), TEXT("T8Move"), TEXT("T10CrMove"), 1.f, 0.f},
			{13, TEXT("T12Idle"), nullptr, TEXT("T12Move"), nullptr, TEXT("T6Move"), nullptr, 0.5f, 0.f}, // blend unchanged
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.Type);
			gametest::GameScriptPackage();
			AEPawn* P = ::ConstructObject<AEPawn>(AEPawn::StaticClass(), GTransientPackage);
			NameTheTypes(*P);
			// A starting value that no other row expects, so the last row can show that its type
			// leaves the blend alone.
			P->LocomotionBlend = 0.5f;
			P->SelectLocomotionSet(C.Type);
			auto Name = [](const TCHAR* T) { return T ? FName(T) : FName(NAME_None); };
			EXPECT_EQ(P->IdleAnim, Name(C.Idle));
			EXPECT_EQ(P->CrouchIdleAnim, Name(C.CrouchIdle));
			EXPECT_EQ(P->WalkAnim, Name(C.Walk));
			EXPECT_EQ(P->CrouchWalkAnim, Name(C.CrouchWalk));
			EXPECT_EQ(P->RunAnim, Name(C.Run));
			EXPECT_EQ(P->CrouchRunAnim, Name(C.CrouchRun));
			EXPECT_FLOAT_EQ(P->LocomotionBlend, C.Blend);
			EXPECT_FLOAT_EQ(P->LocomotionParams[0].CoeffA[1], C.Coeff1);
		}
	}

	TEST(PawnLocomotionSets, SpeedsFlashlightVariantsAndTheAlternateSet)
	{
		gametest::GameScriptPackage();
		AEPawn* P = ::ConstructObject<AEPawn>(AEPawn::StaticClass(), GTransientPackage);
		NameTheTypes(*P);
		P->SelectLocomotionSet(1);
		// Params 0 holds the walking speeds and params 1 the running ones, each with a standing
		// and a crouched value. For type 1 these come from types 1, 9, 7 and 10, the same records
		// that supply the names.
		EXPECT_EQ(P->LocomotionParams[0].Speed, P->GetMoveSpeedForType(1));
		EXPECT_EQ(P->LocomotionParams[0].CrouchSpeed, P->GetMoveSpeedForType(9));
		EXPECT_EQ(P->LocomotionParams[1].Speed, P->GetMoveSpeedForType(7));
		EXPECT_EQ(P->LocomotionParams[1].CrouchSpeed, P->GetMoveSpeedForType(10));
		EXPECT_EQ(P->LocomotionParams[0].Transitions[0], N2(TEXT("T9TrA"))) << "the crouched fill comes last";
		// The alternate set replaces only what it names.
		P->PawnFlagsB |= PAFB_AltAnimSet;
		// Slot 4 replaces the walk, slot 6 the run, and the first speed the standing walk speed.
		// Everything left empty keeps what the type itself supplies, as the idle name and the
		// crouched run speed show below.
		P->AltLocomotionSet.Names[4] = N2(TEXT("AltWalk"));
		P->AltLocomotionSet.Names[6] = N2(TEXT("AltRun"));
		P->AltLocomotionSet.Speeds[0] = 77.f;
		// The set has to be selected again, since the alternate names are merged in during the
		// selection.
		P->SelectLocomotionSet(1);
		EXPECT_EQ(P->WalkAnim, N2(TEXT("AltWalk")));
		EXPECT_EQ(P->RunAnim, N2(TEXT("AltRun")));
		EXPECT_EQ(P->IdleAnim, N2(TEXT("T1Idle")));
		EXPECT_EQ(P->LocomotionParams[0].Speed, 77.f);
		EXPECT_EQ(P->LocomotionParams[1].CrouchSpeed, P->GetMoveSpeedForType(10));
		// Types outside 0..14 change nothing.
		P->SelectLocomotionSet(15);
		EXPECT_EQ(P->WalkAnim, N2(TEXT("AltWalk")));
	}

	// A controller link that reports a flashlight in hand whenever it is asked, so the test needs
	// no inventory or real AI behind the pawn.
	struct FLightLink : FNpcControllerLink
	{
		UBOOL HasFlashlightOut() override { return 1; }
	};

	TEST(PawnLocomotionSets, AnNpcWithItsFlashlightOutTakesTheFlashlightNames)
	{
		gametest::GameScriptPackage();
		AEAIPawn* P = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		AController* Mind = ::ConstructObject<AController>(AController::StaticClass(), GTransientPackage);
		FLightLink Link;
		// The link must be attached before the selection, which looks up the flashlight while it
		// picks the names.
		P->SetAIController(Mind, &Link);
		NameTheTypes(*P);
		P->SelectLocomotionSet(1);
		EXPECT_EQ(P->WalkAnim, N2(TEXT("T1LMove")));
		EXPECT_FLOAT_EQ(P->LocomotionParams[0].CoeffA[1], 3.37f) << "set Q";
		// Type 4 has this coefficient without a flashlight too, so here the light changes nothing
		// in the coefficients.
		P->SelectLocomotionSet(4);
		EXPECT_FLOAT_EQ(P->LocomotionParams[0].CoeffA[1], 19.47f) << "sneaking keeps set R";
	}
}

namespace
{
	// The forward or backward cycle plays on the base channel, and the side cycle is laid over it
	// by how far the movement turns away from that axis: angle / 90. At 45 degrees this is 0.5; at
	// 120 degrees the backward cycle is the base, 60 degrees away, which gives 2/3. The vertical
	// part of the direction does not count, so (0, 0, 3) is no direction at all.
	TEST(PawnDirectionalBlend, TheMovementsSideAndAngleWeighTheSideCycle)
	{
		const struct
		{
			const char* What;
			FVector Direction;
			UBOOL bNoBackward, bMirrored;
			FLOAT Blend;
			const TCHAR* Base;
			const TCHAR* Side; // none: the side layer fades out
			FLOAT SideAlpha;
			// The speed blend held between 0.3 and the largest rate passed to the call, here 0.8:
			// a blend of 0.1 plays at 0.3, and one of 0.9 at 0.8.
			FLOAT Rate;
		} Cases[] = {
			{"straight ahead", FVector(5, 0, 0), 0, 0, 0.5f, TEXT("Walk"), nullptr, 0.f, 0.5f},
			{"to the left", FVector(0, 3, 0), 0, 0, 0.5f, TEXT("Walk"), TEXT("CrWalk"), 1.f, 0.5f},
			{"45 degrees to the right, slow: the rate is held at 0.3", FVector(1, -1, 7), 0, 0, 0.1f, TEXT("Walk"), TEXT("CrIdle"), 0.5f, 0.3f},
			{"to the left, mirrored", FVector(0, 3, 0), 0, 1, 0.5f, TEXT("Walk"), TEXT("CrIdle"), 1.f, 0.5f},
			{"backward", FVector(-1, 0, 0), 0, 0, 0.9f, TEXT("Idle"), nullptr, 0.f, 0.8f},
			{"backward, told to keep the forward cycle", FVector(-1, 0, 0), 1, 0, 0.5f, TEXT("Walk"), nullptr, 0.f, 0.5f},
			{"120 degrees to the left", FVector(-0.5f, 0.8660254f, 0), 0, 0, 0.5f, TEXT("Idle"), TEXT("CrWalk"), 2.f / 3.f, 0.5f},
			{"no direction", FVector(0, 0, 3), 0, 0, 0.5f, TEXT("Walk"), nullptr, 0.f, 0.5f},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			FPawnRig R;
			R.Build(AEPawn::StaticClass());
			// Names are made once the rig has started the object system, or they would not be the sequences'.
			const FDirectionalAnimSet Set{FName(TEXT("Walk")), FName(TEXT("Idle")), FName(TEXT("CrWalk")), FName(TEXT("CrIdle")), NAME_None};
			// Mirroring swaps the side cycles, so a movement to the left then plays the right one.
			// It has to be set before the call that picks the side.
			R.Inst->bMirrored = C.bMirrored;
			R.Pawn->PawnSpeedFraction = C.Blend;
			R.Pawn->PlayDirectionalBlend(Set, C.Direction, C.bNoBackward, 0.8f);
			EXPECT_EQ(R.Inst->GetChannelSequence(PAC_Base), N(C.Base));
			EXPECT_NEAR(R.Inst->GetChannelRate(PAC_Base), C.Rate, 1e-5f);
			if (C.Side)
			{
				EXPECT_EQ(R.Inst->GetChannelSequence(PAC_RunLayer), N(C.Side));
				EXPECT_NEAR(R.Inst->GetBlendAlpha(PAC_RunLayer), C.SideAlpha, 1e-3f);
			}
			else
			{
				// The side layer is faded out over 0.1 instead of being cut, so only the target
				// and the time can be checked here.
				EXPECT_EQ(R.Inst->GetAlphaTweenTarget(PAC_RunLayer), 0.f);
				EXPECT_FLOAT_EQ(R.Inst->GetAlphaTweenTime(PAC_RunLayer), 0.1f);
			}
		}
	}
}
