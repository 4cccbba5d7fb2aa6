// The co-operative controller on one machine with two local players: which
// moves the pair's distance, facing and heights allow, the move proposed
// when the partner performs one or none, the wall spot and the spot beside
// the partner.
#include "GameLoginFixture.h"
#include "PawnNativeCall.h"

#include "game/Pawns/ECoopPlayerController.h"
#include "game/Pawns/EPawn.h"
#include "game/Volumes/EVolume.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/NativeTables.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/GeometryElements.h"

#include <cmath>
#include <functional>
#include <vector>

namespace
{
	// A partner whose script answers which move it performs.
	class ACoopTestController : public AECoopPlayerController
	{
		DECLARE_CLASS(ACoopTestController, AECoopPlayerController, 0, GameTest)
	public:
		// The move this partner claims to perform. Zero equals none of the numbers 1 to 4 that
		// ChooseCoopMove asks about, so a newly placed partner declines them all.
		BYTE Performing = 0;
		std::vector<INT> Asked;
		// Stands in for the partner's script. Question and answer share one parameter block, so
		// FParms must keep the event's layout: the move byte first, then the UBOOL that is written
		// back. The moves asked about are kept in order, which shows a test where the search
		// stopped.
		void DeliverEvent(FName Event, void* Parms) override
		{
			if (Event != FName(TEXT("PerformingCoopInteract")) || !Parms) return;
			struct FParms { BYTE Move; UBOOL ReturnValue; };
			FParms* P = static_cast<FParms*>(Parms);
			Asked.push_back(P->Move);
			P->ReturnValue = P->Move == Performing;
		}
	};
}
IMPLEMENT_CLASS(ACoopTestController)

class CoopPlayerController : public gametest::LoginRoomTest
{
protected:
	// Builds one local player: a controller and a pawn on the same spot, linked both ways. The
	// radius of 20 and height of 40 are the base of numbers expected below, such as 2.05 * 20 = 41
	// beside the partner and feet 40 under the pawn's location.
	ACoopTestController* Player(const FVector& At, INT Yaw)
	{
		ACoopTestController* C = static_cast<ACoopTestController*>(Place(ACoopTestController::StaticClass(), At));
		AEPawn* P = static_cast<AEPawn*>(Place(AEPawn::StaticClass(), At));
		P->CollisionRadius = 20.f;
		P->CollisionHeight = 40.f;
		P->StandHeight = 40.f;
		P->Rotation = FRotator(0, Yaw, 0);
		C->Rotation = P->Rotation;
		C->Pawn = P;
		C->PlayerPawn = P;
		P->Controller = C;
		// Script events reach actors only once the level has begun play; before that the partner
		// could not be asked for its move.
		Info->SetBegunPlay(1);
		return C;
	}
	// Out of the next case: a controller on its way out is nobody's partner.
	static void Retire(AController* C) { C->ActorFlags1 |= AF1_PendingDestroy; }
	// Changes the posture bit alone. CollisionHeight and StandHeight stay 40, so a different
	// answer for a crouched player comes from the flag and not from a smaller body.
	static void Crouch(APawn* P, UBOOL bOn) { P->PawnFlags = bOn ? (P->PawnFlags | PF_IsCrouched) : (P->PawnFlags & ~static_cast<DWORD>(PF_IsCrouched)); }
};

// The mate stands at the origin facing +X; "me" stands where the case says.
TEST_F(CoopPlayerController, ThePairsDistanceFacingAndHeightsDecideWhichMovesFit)
{
	struct FCase
	{
		const char* What;
		FVector Me;
		UBOOL bCrouched;
		BYTE Move;
		UBOOL bExpected;
	};
	// Each rejected case breaks one limit while the others hold. At (60, 0, 60) the pair is about
	// 85 apart, well inside the 200 or so allowed, so the height alone refuses the lift. The
	// height limit lies between 40 and 60 standing and between 20 and 40 crouched.
	const FCase Cases[] = {
		{"201 units apart in front is too far", FVector(201, 0, 0), 0, COOPMOVE_Boost, 0},
		{"199 units apart in front fits", FVector(199, 0, 0), 0, COOPMOVE_Boost, 1},
		{"the lift fits in front as well", FVector(199, 0, 0), 0, COOPMOVE_Lift, 1},
		{"behind the partner the boost does not fit", FVector(-60, 0, 0), 0, COOPMOVE_Boost, 0},
		{"behind the partner the move from behind fits", FVector(-60, 0, 0), 0, COOPMOVE_Behind, 1},
		{"too far to the side for a boost", FVector(10, 50, 0), 0, COOPMOVE_Boost, 0},
		{"to the side the move from behind is still checked", FVector(10, 50, 0), 0, COOPMOVE_Behind, 1},
		{"standing 40 units higher is within reach", FVector(60, 0, 40), 0, COOPMOVE_Boost, 1},
		{"crouched 40 units higher is not", FVector(60, 0, 40), 1, COOPMOVE_Boost, 0},
		{"crouched 20 units higher is", FVector(60, 0, 20), 1, COOPMOVE_Lift, 1},
		{"standing 60 units higher is not", FVector(60, 0, 60), 0, COOPMOVE_Lift, 0},
		{"an unnumbered move only needs the pair", FVector(60, 0, 60), 0, 7, 1},
	};
	for (const FCase& Case : Cases)
	{
		ACoopTestController* Mate = Player(FVector(0, 0, 0), 0);
		// Yaw 32768 is half a turn, so this player looks along -X: at the mate when in front of
		// him, away from him when behind. The move from behind fits even then, so the mate's
		// facing matters here, not this player's.
		ACoopTestController* Me = Player(Case.Me, 32768);
		Crouch(Me->Pawn, Case.bCrouched);
		EXPECT_EQ(Me->CanDoCoopMove(Case.Move, 0), Case.bExpected) << Case.What;
		// Both players stay in the level after the case. Left unmarked, they could be picked as
		// the partner of the next pair.
		Retire(Mate);
		Retire(Me);
	}
}

TEST_F(CoopPlayerController, WithoutAPartnerNoMoveFitsAndNothingIsOffered)
{
	ACoopTestController* Me = Player(FVector(0, 0, 0), 0);
	EXPECT_FALSE(Me->CanDoCoopMove(COOPMOVE_Boost, 0));
	EXPECT_FALSE(Me->IsOfferingCoopMove());
	EXPECT_EQ(Me->GetOfferedCoopMove(), COOPMOVE_None);
	EXPECT_EQ(Me->GetCoopApproachSpot(), Me->Pawn->Location);
	// A controller without a pawn answers nothing either.
	Me->Pawn = nullptr;
	EXPECT_FALSE(Me->CanDoCoopMove(COOPMOVE_Behind, 1));
	EXPECT_EQ(Me->ChooseCoopMove(), COOPMOVE_None);
}

TEST_F(CoopPlayerController, TheProposedMoveIsThePartnersElseTheThrowForAStandingPlayer)
{
	ACoopTestController* Mate = Player(FVector(0, 0, 0), 0);
	ACoopTestController* Me = Player(FVector(60, 0, 0), 32768);
	EXPECT_EQ(Me->ChooseCoopMove(), COOPMOVE_Throw) << "a standing player whose partner offers nothing";
	// With Performing at 0 the four moves are asked in ascending order and declined, and only then
	// does the throw come as the fallback.
	EXPECT_EQ(Mate->Asked, (std::vector<INT>{1, 2, 3, 4}));
	Mate->Performing = COOPMOVE_Behind;
	Mate->Asked.clear();
	EXPECT_EQ(Me->ChooseCoopMove(), COOPMOVE_Behind);
	EXPECT_EQ(Mate->Asked, (std::vector<INT>{1, 2, 3})) << "the first answer decides";

	// What the HUD's reticle shows: only an offer counts, and only a move that fits here.
	EXPECT_EQ(Me->GetOfferedCoopMove(), COOPMOVE_None) << "no offer made";
	// The flag is set on the mate, yet Me is the one asked: IsOfferingCoopMove tells what the
	// partner offers, not what this controller does.
	Mate->CoopFlags |= COOPF_OffersMove;
	EXPECT_TRUE(Me->IsOfferingCoopMove());
	EXPECT_EQ(Me->GetOfferedCoopMove(), COOPMOVE_Behind);
	Mate->Performing = COOPMOVE_Boost;
	// Now 60 along and 80 up, the pair is 100 apart, so only the height refuses the boost. The
	// offer still stands, and the result is none instead of the throw that ChooseCoopMove falls
	// back on.
	Me->Pawn->Location.Z = 80.f;
	EXPECT_EQ(Me->GetOfferedCoopMove(), COOPMOVE_None) << "the boost does not fit 80 units up";
}

TEST_F(CoopPlayerController, TheWallSpotStandsOffTheWallBehindOrTheVolumesWall)
{
	ACoopTestController* Me = Player(FVector(0, 0, 0), 0);
	FVector L;
	FRotator R;
	// The room's wall is 100 units behind: the spot is 60 off it, facing away from it.
	Me->FindCoopWallSpot(L, R, 0);
	// The wall is at X = -100, and 60 units off it gives -100 + 60 = -40.
	EXPECT_NEAR(L.X, -40.f, 1.f);
	EXPECT_NEAR(L.Y, 0.f, 1.f);
	EXPECT_NEAR(R.Vector().X, 1.f, 1e-3f);

	// A volume of the spot kind gives the place and the facing.
	AECoopInteractVolume* V = static_cast<AECoopInteractVolume*>(Place(AECoopInteractVolume::StaticClass(), FVector(10, 30, 55)));
	// A quarter turn faces +Y, so the wall behind is the one at Y = -100 and the spot lands at Y =
	// -40. X = 10 comes from the volume, while its height of 55 gives way to the pawn's 0.
	V->Rotation = FRotator(0, 16384, 0);
	Me->CoopVolume = V;
	Me->FindCoopWallSpot(L, R, 0);
	EXPECT_NEAR(L.Y, -40.f, 1.f) << "the wall behind the volume's facing, 60 units off it";
	EXPECT_NEAR(L.X, 10.f, 1.f);
	EXPECT_NEAR(L.Z, 0.f, 1.f) << "at the pawn's height";
	EXPECT_EQ(R, V->Rotation);
}

TEST_F(CoopPlayerController, TheApproachSpotIsBesideThePartnerAtThePlayersOwnHeight)
{
	struct FCase
	{
		const char* What;
		INT MeYaw;
	};
	// The mate faces +X; the spot is 41 units (2.05 radii) off him.
	const FCase Cases[] = {
		{"facing each other", 32768},
		{"facing the same way", 0},
		{"across his facing", 16384},
	};
	for (const FCase& Case : Cases)
	{
		ACoopTestController* Mate = Player(FVector(0, 0, 0), 0);
		ACoopTestController* Me = Player(FVector(0, 60, 17), Case.MeYaw);
		const FVector Spot = Me->GetCoopApproachSpot();
		EXPECT_NEAR(Spot.Z, 17.f, 1e-3f) << Case.What;
		// The height is left out before measuring, because the spot keeps this player's Z of 17.
		// With it the length would be about 44.4 instead of 41.
		EXPECT_NEAR((FVector(Spot.X, Spot.Y, 0) - FVector(0, 0, 0)).Size(), 41.f, 0.5f) << Case.What;
		Retire(Mate);
		Retire(Me);
	}
}

namespace
{
	// A ledge across +X, 140 ahead of the origin and 70 below it: its nearest
	// point to the origin is (140, 0, -70), its middle (140, -10, -70).
	void AddLedgeAhead(ULevel* Level)
	{
		GELedgeGrab* E = new GELedgeGrab;
		// The ends are uneven about Y = 0 on purpose of the checks: the nearest point to the
		// origin falls inside the segment, 10 units from the middle, so a native returning the
		// wrong one of the two fails.
		E->PointA = FVector(140, 30, -70);
		E->PointB = FVector(140, -50, -70);
		Level->GeometryTree.AddElement(E);
	}

	// Runs one native call and returns its vector result. It closes the parameter list itself, so
	// callers pass the code with the arguments written but without EndParms.
	FVector StepVector(UObject* Self, FScriptAssembler& Code)
	{
		Code.EndParms();
		FVector Out(-1, -1, -1);
		const pawntest::FCallOutcome R = pawntest::StepOn(Self, Code, &Out);
		EXPECT_FALSE(R.bHalted);
		EXPECT_EQ(R.Unread, 0) << "the native reads exactly what script writes";
		return Out;
	}
}

TEST(CoopNativeRows, EveryIndexHoldsItsOwnHandlerUnderANamedRowOfTheGame)
{
	gametest::GameScriptPackage();
	appRegisterNativePlaceholders();
	for (INT Index : {1200, 2502, 2503, 2504, 2507, 2509, 2530})
	{
		EXPECT_NE(GNativeFunctions[Index], &execBadToken) << Index;
		// A placeholder also differs from execBadToken, so the first check alone would accept an
		// index without a real handler. A row of -1 means the handler is no placeholder.
		EXPECT_EQ(appNativePlaceholderRow(GNativeFunctions[Index]), -1) << Index;
		const FNativeRegistrationRow* Row = appFindNativeRegistration(Index);
		ASSERT_NE(Row, nullptr) << Index;
		EXPECT_STREQ(Row->ClassName, "AECoopPlayerController") << Index;
		EXPECT_NE(Row->NativeName, nullptr) << Index;
		ASSERT_NE(Row->Module, nullptr) << Index;
		EXPECT_STREQ(Row->Module, "game") << Index;
	}
}

// The ledge natives look 140 ahead of the feet; the facing they are given
// decides whether the ledge is ahead and across it.
TEST_F(CoopPlayerController, TheLedgeNativesFindTheLedgeBelowFromScript)
{
	AddLedgeAhead(Level);
	// The pawn's feet are at Z = -40, so Ahead is the point 140 in front at foot level, and the
	// ledge lies 30 below it. Ahead is also what the natives leave behind when they find no ledge.
	const FVector Nearest(140, 0, -70), Middle(140, -10, -70), Ahead(140, 0, -40);
	struct FCase
	{
		const char* What;
		INT Native;
		INT Yaw;
		FVector Expected;
	};
	const FCase Cases[] = {
		{"the nearest point when the move target faces the ledge", 2504, 0, Nearest},
		{"the ledge's middle", 2509, 0, Middle},
		{"a move target facing along the ledge finds none: the point ahead stays", 2504, 16384, Ahead},
		{"nor does one facing away", 2509, 32768, Ahead},
	};
	for (const FCase& Case : Cases)
	{
		ACoopTestController* Me = Player(FVector(0, 0, 0), 0);
		Me->Pawn->MoveTargetRotation = FRotator(0, Case.Yaw, 0);
		// A value no case expects. A search that finds nothing must still replace it with the
		// point ahead, which a zero or leftover value could hide.
		Me->CoopLedgePoint = FVector(7, 7, 7);
		FScriptAssembler Code;
		Code.Native(Case.Native);
		StepVector(Me, Code);
		EXPECT_NEAR((Me->CoopLedgePoint - Case.Expected).Size(), 0.f, 0.01f) << Case.What;
		Retire(Me);
	}
	// From a point and a facing script gives, into its own variable; the ledge point stays.
	const struct
	{
		const char* What;
		FVector From;
		INT Yaw;
		FVector Expected;
	} FromCases[] = {
		{"ahead and across", FVector(130, 0, -40), 0, Nearest},
		{"facing away", FVector(130, 0, -40), 32768, FVector(130, 0, -40)},
		{"too far from the ledge for the search", FVector(-60, 0, -40), 0, FVector(-60, 0, -40)},
	};
	for (const auto& Case : FromCases)
	{
		ACoopTestController* Me = Player(FVector(0, 0, 0), 0);
		Me->CoopLedgePoint = FVector(7, 7, 7);
		Me->ThrowTarget = FVector(0, 0, 0);
		FScriptAssembler Code;
		// The arguments go in the order the native reads them: the point, the facing, then the
		// variable that receives the result. When no ledge qualifies, that variable gets the
		// starting point back, as the last two cases show.
		Code.Native(2507).VectorConst(Case.From.X, Case.From.Y, Case.From.Z).RotationConst(0, Case.Yaw, 0);
		pawntest::Var(Code, Me, TEXT("ThrowTarget"));
		StepVector(Me, Code);
		EXPECT_NEAR((Me->ThrowTarget - Case.Expected).Size(), 0.f, 0.01f) << Case.What;
		EXPECT_EQ(Me->CoopLedgePoint, FVector(7, 7, 7)) << Case.What;
		Retire(Me);
	}
}

TEST_F(CoopPlayerController, TheMoveNativesAnswerScriptAsTheControllerDoes)
{
	ACoopTestController* Mate = Player(FVector(0, 0, 0), 0);
	ACoopTestController* Me = Player(FVector(-60, 0, 0), 0);
	struct FCase
	{
		const char* What;
		INT Native;
		std::function<void(FScriptAssembler&)> Args;
		INT Expected;
	};
	const FCase Cases[] = {
		{"behind the partner the move from behind fits", 2502, [](FScriptAssembler& C) { C.ByteConst(COOPMOVE_Behind).Token(EX_False); }, 1},
		{"behind the partner the boost does not", 2502, [](FScriptAssembler& C) { C.ByteConst(COOPMOVE_Boost).Token(EX_False); }, 0},
		{"the partner performing nothing, a standing player is offered the throw", 2503, nullptr, COOPMOVE_Throw},
	};
	for (const FCase& Case : Cases)
	{
		FScriptAssembler Code;
		Code.Native(Case.Native);
		// A native without arguments has an empty function here, and calling an empty
		// std::function throws.
		if (Case.Args) Case.Args(Code);
		Code.EndParms();
		INT Out = -7;
		const pawntest::FCallOutcome R = pawntest::StepOn(Me, Code, &Out);
		EXPECT_FALSE(R.bHalted) << Case.What;
		EXPECT_EQ(R.Unread, 0) << Case.What;
		// Out starts at -7, whose low byte is 249, so an unwritten result matches no case. Only
		// the low byte is compared, since a move number is a single byte.
		EXPECT_EQ(Out & 0xff, Case.Expected) << Case.What;
	}
	FScriptAssembler Code;
	Code.Native(1200).IntConst(0);
	const FVector Spot = StepVector(Me, Code);
	EXPECT_EQ(Spot, Me->GetCoopApproachSpot());
	EXPECT_NEAR(Spot.Z, 0.f, 1e-3f);
	EXPECT_NEAR((Spot - Mate->Pawn->Location).Size(), 41.f, 0.5f);
}
