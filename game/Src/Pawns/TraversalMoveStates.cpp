// The built-in content's traversal moves, played where the game's script
// states would play them: an accepted offer carries the pawn from where it
// stood to the offered spot, the input then moves it along what it holds
// (shimmying along a ledge, hand over hand along a bar, down a zip line, up and
// down a ladder or pipe, through a narrow gap, along a beam), and the move ends
// on a placement of its own: on top of the ledge, at a ladder's top or foot,
// beyond the gap, off the beam's end, or let go to fall.
#include "TraversalSupport.h"
#include "game/Pawns/EGameSettings.h"
#include "game/Pawns/TraversalFlags.h"

#include "core/Base/SafeArith.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/Level.h"
#include "engine/Level/PhysicsConstants.h"

#include <cmath>

using namespace traversal;

namespace
{
	// How long the body takes from where it stood to the offered spot, and to leave a hold.
	constexpr FLOAT EnterSeconds = 0.25f;
	constexpr FLOAT LeaveSeconds = 0.5f;
	// Speeds at full input along what the pawn holds, in units a second.
	constexpr FLOAT ShimmySpeed = 60.f;
	constexpr FLOAT BarSpeed = 80.f;
	constexpr FLOAT ZipSpeed = 400.f;
	constexpr FLOAT ClimbSpeed = 80.f;
	constexpr FLOAT GapSpeed = 60.f;
	constexpr FLOAT BeamSpeed = 120.f;
	// How far an element is looked for around the spot the move was offered at.
	constexpr FLOAT ElementReach = 64.f;

	struct FMoveName
	{
		const TCHAR* Event;
		BYTE Move;
		const TCHAR* State;
	};
	const FMoveName MoveNames[] = {
		{TEXT("Ledge"), TMV_Ledge, TEXT("s_Ledge")},
		{TEXT("FeetLedge"), TMV_FeetLedge, TEXT("s_Ledge")},
		{TEXT("HandOverHand"), TMV_HandOverHand, TEXT("s_HandOverHand")},
		{TEXT("ZipLine"), TMV_ZipLine, TEXT("s_ZipLine")},
		{TEXT("NarrowLadder"), TMV_NarrowLadder, TEXT("s_NarrowLadder")},
		{TEXT("TopNarrowLadder"), TMV_TopNarrowLadder, TEXT("s_NarrowLadder")},
		{TEXT("Pipe"), TMV_Pipe, TEXT("s_Pipe")},
		{TEXT("TopPipe"), TMV_TopPipe, TEXT("s_Pipe")},
		{TEXT("NarrowGap"), TMV_NarrowGap, TEXT("s_NarrowGap")},
		{TEXT("Beam"), TMV_Beam, TEXT("s_Beam")},
	};
	const FMoveName* NameOf(BYTE Move)
	{
		for (const FMoveName& N : MoveNames)
			if (N.Move == Move) return &N;
		return nullptr;
	}

	FVector Up(FLOAT Z) { return FVector(0.f, 0.f, Z); }
	// The point of segment A-B nearest Point, and its fraction along A to B.
	FVector OnSegment(const FVector& A, const FVector& B, const FVector& Point)
	{
		const FVector AB = B - A;
		const FLOAT Len2 = AB.SizeSquared();
		if (!(Len2 > 0.f)) return A;
		return A + AB * Clamp(((Point - A) | AB) / Len2, 0.f, 1.f);
	}
	// Moves Point along the segment A-B by Step toward the end Dir points at, stopping Margin short of it.
	FVector SlideAlong(const FVector& A, const FVector& B, const FVector& Point, const FVector& Dir, FLOAT Step, FLOAT Margin)
	{
		const FVector AB = B - A;
		const FLOAT Len = AB.Size();
		if (!(Len > 0.f)) return Point;
		const FVector U = AB / Len;
		const FLOAT Sign = (U | Dir) >= 0.f ? 1.f : -1.f;
		const FLOAT At = (Point - A) | U;
		const FLOAT Lo = Margin, Hi = Len - Margin;
		if (Lo > Hi) return Point;
		FLOAT Next = At + Sign * Step;
		// Already past the margin on that side: stay, never pulled back.
		if (Sign > 0.f) Next = At >= Hi ? At : (Next > Hi ? Hi : Next);
		else Next = At <= Lo ? At : (Next < Lo ? Lo : Next);
		return A + U * Next;
	}
	void LowerHigher(const FVector& A, const FVector& B, FVector& Low, FVector& High)
	{
		Low = A.Z <= B.Z ? A : B;
		High = A.Z <= B.Z ? B : A;
	}
}

FLOAT traversal::SnapToRungPair(FLOAT HandZ, FLOAT Base, FLOAT Spacing, UBOOL* bRoundedUp)
{
	if (!(Spacing > 0.f) || !std::isfinite(HandZ - Base)) return HandZ;
	const FLOAT Rest = std::fmod(HandZ - Base, 2.f * Spacing);
	const UBOOL bUp = Rest > Spacing;
	if (bRoundedUp) *bRoundedUp = bUp;
	return bUp ? HandZ - Rest + 2.f * Spacing : HandZ - Rest;
}

FCollisionElement* traversal::NearestElement(const APawn* Pawn, const FVector& Point, BYTE Kind, FLOAT Reach)
{
	TArray<FCollisionElement*> List = QueryAround(Pawn, Point, FVector(Reach, Reach, Reach));
	FCollisionElement* Best = nullptr;
	FLOAT Near = Reach;
	for (INT i = 0; i < List.Num(); ++i)
	{
		FCollisionElement* X = List(i);
		if (!IsUsable(X) || X->GetKind() != Kind) continue;
		const FLOAT D = X->DistanceTo(Point);
		if (D < Near)
		{
			Near = D;
			Best = X;
		}
	}
	return Best;
}

FVector traversal::LedgeNormal(const APawn* P)
{
	if (!P) return FVector(0.f, 0.f, 0.f);
	const FVector Feet = P->Location - Up(P->CollisionHeight);
	const FCollisionElement* Ledge = NearestElement(P, Feet, GEK_LedgeGrab, P->CollisionRadius + 10.f);
	if (!Ledge) return FVector(0.f, 0.f, 0.f);
	FVector At, L;
	Ledge->GetClosestPoint(Feet, At, L);
	FVector N = QuarterTurn(L);
	const FVector F = P->Rotation.Vector();
	const FLOAT Along = N | F;
	if ((F | (At - P->Location)) > 0.f ? Along < 0.f : Along > 0.f) N = -N;
	return N;
}

UBOOL AEPlayerController::OfferBuiltInMove(const TCHAR* Event, INT Value)
{
	AEPawn* P = PawnOf(this);
	// One move at a time: while one plays, its own offers are the scans looking on.
	if (!P || TraversalMove != TMV_None || VaultMovePhase) return 0;
	for (const FMoveName& N : MoveNames)
	{
		if (FName(Event) != FName(N.Event)) continue;
		// A beam is taken only by stepping onto it toward its middle.
		if (N.Move == TMV_Beam && Value != 1) return 0;
		BeginTraversalMove(N.Move, Value);
		return 1;
	}
	return 0;
}

void AEPlayerController::BeginTraversalMove(BYTE Move, INT Value)
{
	const FMoveName* N = NameOf(Move);
	AEPawn* P = PawnOf(this);
	if (!N || !P) return;
	TraversalMove = Move;
	TraversalPhase = 1;
	TraversalTime = 0.f;
	TraversalValue = Value;
	GotoState(FName(N->State));
}

namespace
{
	struct FMoveStep
	{
		AEPlayerController* C;
		AEPawn* P;
		const UEGameSettings* S;
		FLOAT Dt;
		UBOOL bJump;
		UBOOL bLetGo;

		FLOAT DeadZone() const { return S ? S->InputDeadZone : 0.f; }
		UBOOL Pushing(FLOAT Input) const { return std::fabs(Input) > DeadZone() && std::fabs(Input) > 0.f; }
		void Place(const FVector& At) const
		{
			if (P->Level) P->Level->FarMoveActor(P, At, 0, 1);
			else P->Location = At;
		}
		// Starts the leaving of the hold: to Where over LeaveSeconds, ending in Physics.
		void Leave(const FVector& Where, BYTE Physics) const
		{
			C->TraversalPhase = 3;
			C->TraversalTime = 0.f;
			C->TraversalFrom = P->Location;
			C->TraversalTo = Where;
			C->TraversalEndPhysics = Physics;
		}
		// Lets go at once: the pawn falls from where it hangs.
		void Drop() const { Finish(PM_Falling); }
		void Finish(BYTE Physics) const
		{
			C->TraversalMove = TMV_None;
			C->TraversalPhase = 0;
			P->SetPhysics(Physics);
			C->GotoState(FName(TEXT("s_PlayerWalking")));
		}
	};

	// The hanging pawn's place below a ledge point, and the ledge point above a hanging pawn.
	FVector LedgeHang(const AEPawn* P, const FVector& Edge, const FVector& Out)
	{
		return Edge + Out * P->LedgeHangDistance - Up(P->LedgeHangHeight);
	}

	void HoldLedge(const FMoveStep& M)
	{
		AEPawn* P = M.P;
		// Out from the wall, toward the hanging body.
		const FVector Out = -Flat(P->Rotation.Vector()).SafeNormal();
		const FVector Edge = P->Location - Out * P->LedgeHangDistance + Up(P->LedgeHangHeight);
		if (M.bLetGo)
		{
			M.Drop();
			return;
		}
		if (M.bJump)
		{
			// Up and over the edge onto the top, clear of it by a body's radius.
			M.Leave(Edge - Out * (P->CollisionRadius + 2.f) + Up(P->CollisionHeight + 2.f), PM_Walking);
			return;
		}
		if (!M.Pushing(M.C->InputStrafe)) return;
		const FLOAT Margin = M.S ? M.S->LedgeEndMargin : 0.f;
		const FVector Side = YawRight(P) * (M.C->InputStrafe > 0.f ? 1.f : -1.f);
		const FVector Next = SlideAlong(P->GEPointA, P->GEPointB, OnSegment(P->GEPointA, P->GEPointB, Edge), Side,
			ShimmySpeed * std::fabs(M.C->InputStrafe) * M.Dt, Margin);
		M.Place(LedgeHang(P, Next, Out));
	}

	void HoldBar(const FMoveStep& M)
	{
		AEPawn* P = M.P;
		if (M.bLetGo)
		{
			M.Drop();
			return;
		}
		if (!M.Pushing(M.C->InputForward)) return;
		const FVector Bar = P->Location + Up(P->HOHHangHeight);
		const FLOAT Margin = M.S ? M.S->HOHEndMargin : 0.f;
		const FVector Dir = Flat(P->Rotation.Vector()) * (M.C->InputForward > 0.f ? 1.f : -1.f);
		const FVector Next = SlideAlong(P->GEPointA, P->GEPointB, OnSegment(P->GEPointA, P->GEPointB, Bar), Dir,
			BarSpeed * std::fabs(M.C->InputForward) * M.Dt, Margin);
		M.Place(Next - Up(P->HOHHangHeight));
	}

	void HoldZipLine(const FMoveStep& M)
	{
		AEPawn* P = M.P;
		if (M.bLetGo)
		{
			M.Drop();
			return;
		}
		// Down the cable whatever the input, toward its lower end.
		FVector Low, High;
		LowerHigher(P->GEPointA, P->GEPointB, Low, High);
		// The body hangs where the grab put it, back along the cable's direction from the hands.
		const FVector Back = Flat(P->GEDirection).SafeNormal();
		const FVector Cable = P->Location + Back * P->ZipHangDistance + Up(P->ZipHangHeight);
		const FLOAT Margin = Max(P->ZipEndDistance, 0.f);
		const FVector At = OnSegment(Low, High, Cable);
		const FVector Next = SlideAlong(Low, High, At, Low - High, ZipSpeed * M.Dt, Margin);
		M.Place(Next - Back * P->ZipHangDistance - Up(P->ZipHangHeight));
		// At the end of its run the hands open.
		if ((Next - At).SizeSquared() < 1e-6f) M.Drop();
	}

	void HoldClimbable(const FMoveStep& M, UBOOL bLadder)
	{
		AEPawn* P = M.P;
		if (M.bLetGo)
		{
			M.Drop();
			return;
		}
		const FLOAT Hang = bLadder ? P->LadderHangDistance : P->PipeHangDistance;
		const FLOAT Hand = bLadder ? P->LadderHandHeight : P->PipeHandHeight;
		FVector Low, High;
		LowerHigher(P->GEPointA, P->GEPointB, Low, High);
		const FVector D = Flat(P->GEDirection).SafeNormal();
		const FLOAT Spacing = M.S ? M.S->RungSpacing : 0.f;
		FVector At(Low.X + D.X * Hang, Low.Y + D.Y * Hang, P->Location.Z);
		if (!M.Pushing(M.C->InputForward))
		{
			// Still on a ladder, the hands settle on a rung pair.
			if (bLadder) At.Z = SnapToRungPair(P->Location.Z + Hand, Low.Z, Spacing) - Hand;
			if (At.Z + Hand > High.Z) At.Z = High.Z - Hand;
			M.Place(At);
			return;
		}
		At.Z += ClimbSpeed * M.C->InputForward * M.Dt;
		const FLOAT Foot = Low.Z + P->CollisionHeight + 2.f;
		if (At.Z + Hand >= High.Z)
		{
			// Over the top onto what it leads up to, where the top's own grab stands the pawn;
			// with nothing there to stand on the hands stay at the top.
			const FLOAT Back = P->CollisionRadius + (bLadder ? 6.f : 20.f);
			const FVector Over = High - D * Back + Up(P->CollisionHeight + 2.f);
			if (!P->Level || M.C->PointFree(Over, FVector(P->CollisionRadius, P->CollisionRadius, P->CollisionHeight)))
			{
				M.Leave(Over, PM_Walking);
				return;
			}
			At.Z = High.Z - Hand;
		}
		if (At.Z <= Foot)
		{
			// Off at the foot, where the walk up to it stands.
			M.Place(FVector(At.X, At.Y, Foot));
			M.Finish(PM_Walking);
			return;
		}
		M.Place(At);
	}

	void HoldNarrowGap(const FMoveStep& M)
	{
		AEPawn* P = M.P;
		if (!M.Pushing(M.C->InputForward)) return;
		// Sideways through along the gap's direction: out beyond it once the body's full
		// width is clear, or back out where it stepped in.
		const FVector D = Flat(P->GEDirection).SafeNormal();
		// A gap with no way through leaves the pawn where it stepped in.
		if (D.IsZero())
		{
			M.Finish(PM_Walking);
			return;
		}
		const FVector A = P->GEPointA;
		const FLOAT Along = Flat(P->Location - A) | D;
		const FLOAT Next = Along + GapSpeed * M.C->InputForward * M.Dt;
		const FLOAT Out = P->StandRadius + 1.f;
		const FLOAT In = Flat(P->MoveTargetLocation - A) | D;
		const FLOAT To = Next >= Out ? Out : (Next <= In ? In : Next);
		M.Place(FVector(P->Location.X + D.X * (To - Along), P->Location.Y + D.Y * (To - Along), P->Location.Z));
		if (To == Out || To == In) M.Finish(PM_Walking);
	}

	void HoldBeam(const FMoveStep& M)
	{
		AEPawn* P = M.P;
		if (!M.Pushing(M.C->InputForward)) return;
		const FVector Dir = Flat(P->Rotation.Vector()) * (M.C->InputForward > 0.f ? 1.f : -1.f);
		const FVector Feet = P->Location - Up(P->CollisionHeight + 1.f);
		const FVector At = OnSegment(P->GEPointA, P->GEPointB, Feet);
		const FVector Next = SlideAlong(P->GEPointA, P->GEPointB, At, Dir, BeamSpeed * std::fabs(M.C->InputForward) * M.Dt, 0.f);
		if ((Next - At).SizeSquared() < 1e-6f)
		{
			// Walking on at an end steps off it.
			const FVector Off = Flat(Dir).SafeNormal() * (P->CollisionRadius + 2.f);
			M.Place(At + Off + Up(P->CollisionHeight + 1.f));
			M.Drop();
			return;
		}
		M.Place(Next + Up(P->CollisionHeight + 1.f));
	}
}

UBOOL AEPlayerController::PlayTraversalMove(FLOAT DeltaTime, UBOOL bJumpPressed, UBOOL bLetGo)
{
	const UBOOL bPress = bJumpPressed && !bTraversalJumpHeld;
	bTraversalJumpHeld = bJumpPressed ? 1 : 0;
	AEPawn* P = PawnOf(this);
	if (TraversalMove == TMV_None)
	{
		// Between moves the controller walks: the scans offer what a walking pawn can take.
		if (P && !appFindState(this, appGetStateName(this))) GotoState(FName(TEXT("s_PlayerWalking")));
		return 0;
	}
	if (!P)
	{
		// The body went: nothing is left to move.
		TraversalMove = TMV_None;
		TraversalPhase = 0;
		return 0;
	}
	// A frame without a usable time holds the pawn where it is.
	if (!(DeltaTime >= 0.f) || !std::isfinite(DeltaTime)) return 1;
	const FMoveStep M{this, P, Settings(), DeltaTime, bPress, bLetGo};
	if (TraversalPhase == 1 && TraversalTime == 0.f)
	{
		// What the move holds, for the moves whose offer does not name its ends.
		const BYTE Kind = TraversalMove == TMV_ZipLine ? GEK_ZipLine
			: (TraversalMove == TMV_Ledge || TraversalMove == TMV_FeetLedge ? GEK_LedgeGrab : 0);
		if (Kind)
		{
			// The hands found a zip line or a ledge, the feet a ledge below them.
			const FVector Probe = TraversalMove == TMV_FeetLedge ? P->Location - Up(P->CollisionHeight) : YawFramePoint(P->GrabOffset);
			FCollisionElement* E = NearestElement(P, Probe, Kind, ElementReach);
			if (!E)
			{
				M.Finish(P->Physics);
				return 0;
			}
			E->GetEndPoints(P->GEPointA, P->GEPointB);
		}
		// Along a beam the pawn keeps to the way it stepped on, whichever end that faces.
		if (TraversalMove == TMV_Beam && (P->MoveTargetRotation.Vector() | P->MoveStartRotation.Vector()) < 0.f)
			P->MoveTargetRotation.Yaw = appWrapAdd(P->MoveTargetRotation.Yaw, 32768);
		P->SetPhysics(PM_None);
	}
	P->Velocity = FVector(0.f, 0.f, 0.f);
	P->Acceleration = FVector(0.f, 0.f, 0.f);
	TraversalTime += DeltaTime;
	if (TraversalPhase == 1)
	{
		const FLOAT Sv = Clamp(TraversalTime / EnterSeconds, 0.f, 1.f);
		M.Place(P->MoveStartLocation + (P->MoveTargetLocation - P->MoveStartLocation) * Sv);
		P->SetRotation(P->MoveTargetRotation);
		if (Sv < 1.f) return 1;
		TraversalPhase = 2;
		TraversalTime = 0.f;
		const FVector D = Flat(P->GEDirection).SafeNormal();
		switch (TraversalMove)
		{
		case TMV_FeetLedge:
		{
			// Lowered over the edge, the hands take the ledge and the body hangs below it.
			const FVector Out = -Flat(P->MoveTargetRotation.Vector()).SafeNormal();
			const FVector Edge = OnSegment(P->GEPointA, P->GEPointB, P->Location);
			TraversalMove = TMV_Ledge;
			M.Place(LedgeHang(P, Edge, Out));
			break;
		}
		case TMV_TopNarrowLadder:
		case TMV_TopPipe:
		{
			// From beside the top the pawn swings round onto it, facing it, hands at its top.
			const UBOOL bLadder = TraversalMove == TMV_TopNarrowLadder;
			FVector Low, High;
			LowerHigher(P->GEPointA, P->GEPointB, Low, High);
			const FLOAT Hang = bLadder ? P->LadderHangDistance : P->PipeHangDistance;
			const FLOAT Hand = bLadder ? P->LadderHandHeight : P->PipeHandHeight;
			FVector At(Low.X + D.X * Hang, Low.Y + D.Y * Hang, High.Z - Hand);
			if (bLadder) At.Z = SnapToRungPair(High.Z - 1.f, Low.Z, Settings() ? Settings()->RungSpacing : 0.f) - Hand;
			// The hands below the top by a pair of rungs at most: the grip holds until moved.
			if (At.Z + Hand > High.Z) At.Z = High.Z - Hand;
			TraversalMove = bLadder ? TMV_NarrowLadder : TMV_Pipe;
			M.Place(At);
			P->SetRotation((-D).Rotation().Normalized());
			break;
		}
		default: break;
		}
		return 1;
	}
	if (TraversalPhase == 3)
	{
		const FLOAT Sv = Clamp(TraversalTime / LeaveSeconds, 0.f, 1.f);
		M.Place(TraversalFrom + (TraversalTo - TraversalFrom) * Sv);
		if (Sv >= 1.f) M.Finish(TraversalEndPhysics);
		return 1;
	}
	switch (TraversalMove)
	{
	case TMV_Ledge: HoldLedge(M); break;
	case TMV_HandOverHand: HoldBar(M); break;
	case TMV_ZipLine: HoldZipLine(M); break;
	case TMV_NarrowLadder: HoldClimbable(M, 1); break;
	case TMV_Pipe: HoldClimbable(M, 0); break;
	case TMV_Beam: HoldBeam(M); break;
	case TMV_NarrowGap: HoldNarrowGap(M); break;
	default: M.Finish(PM_Walking); break;
	}
	return 1;
}

INT AEPlayerController::CheckEdgeStop()
{
	EdgeDirection = FVector(0.f, 0.f, 0.f);
	MoveFlags &= ~TMF_EdgeStop;
	AEPawn* P = PawnOf(this);
	const UEGameSettings* S = Settings();
	if (!P || !S) return 0;
	const FLOAT R0 = P->StandRadius, H0 = P->StandHeight;
	const FVector Extent(Max(R0 - 5.f, 1.f), Max(R0 - 5.f, 1.f), H0);
	if (!TraceFree(P->Location - Up(2.f * H0 + 40.f), P->Location, Extent, 1)) return 0;
	// A firm push straight on walks off; anything less stops at an edge.
	if (GetInputMagnitude() > S->InputFullThreshold && IsInputAlong(P->Rotation.Vector(), EdgeInputThreshold)) return 0;
	EdgeDirection = LedgeNormal(P);
	const FVector F = P->Rotation.Vector();
	const FVector& E = EdgeDirection;
	if (E.IsZero() || (F | E) > 0.f) return 0;
	P->Acceleration = FVector(0.f, 0.f, 0.f);
	P->Velocity = FVector(0.f, 0.f, 0.f);
	MoveFlags |= TMF_EdgeStop;
	return F.Y * E.X - F.X * E.Y > 0.f ? 1 : 2;
}

static void intAEPlayerControllerexecCheckEdgeStop(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEPlayerController* C = Cast<AEPlayerController>(Self);
	P_RESULT(INT, C ? C->CheckEdgeStop() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecCheckEdgeStop, 1162)
