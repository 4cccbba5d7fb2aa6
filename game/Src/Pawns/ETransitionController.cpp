/*
 * Runs a pawn's movement transitions as a queue of small steps. CheckForTransition asks a table of
 * checks whether one is due, and the table's action fills the queue through the Queue builders.
 * Update then works from the front each frame: StartStep starts or advances a step, EvaluateEnd
 * decides whether it is over, and FinishStep leaves its results for what follows before the step
 * is removed. Abort empties the queue early and puts the pawn in a usable place. The steps share
 * the controller's flags and the last root bone location, so their order in the queue matters.
 */
#include "game/Pawns/ETransitionController.h"

#include "game/Pawns/EPawn.h"
#include "game/Pawns/PawnAnimChannels.h"

#include "core/Base/OutputDevice.h"
#include "core/Math/Quaternion.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Level/Level.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(UETransitionController)

namespace
{
	const UBOOL GETransitionControllerInstalled =
		appInstallStaticClassAccessor(TEXT("UETransitionController"), &UETransitionController::StaticClass);

	// A sixty degree band in radians and its reciprocal: an offset into a band times PerBand runs
	// from 0 to 1. The two must change together.
	constexpr FLOAT BandEdge = 1.0471976f;
	constexpr FLOAT PerBand = 0.95492965f;
	constexpr FLOAT QuarterTurn = 1.5707964f;
	constexpr FLOAT LookReach = 2000.f;

	// Unsigned angle between two directions seen from above, 0 to pi; callers find the side
	// themselves. The clamp keeps rounding from handing acos a value just outside its domain,
	// which would give NaN.
	FLOAT HorizontalAngle(const FVector& A, const FVector& B)
	{
		const FVector U = FVector(A.X, A.Y, 0.f).SafeNormal();
		const FVector V = FVector(B.X, B.Y, 0.f).SafeNormal();
		return std::acos(std::clamp(U | V, -1.f, 1.f));
	}

	// Picks the two neighbouring animations for an angle and how far it lies between them. An
	// angle of 90 degrees is band 2 with Fraction 0.5, so a start row gives Row[1] and Row[2]. An
	// edge belongs to the lower band: 60 degrees is band 1 with Fraction 1. Start rows need four
	// entries, turn rows three.
	FAnimBandPick Band(const FName* Row, FName Neutral, FLOAT Angle, UBOOL bTurn)
	{
		FAnimBandPick Pick;
		Pick.Band = Angle <= BandEdge ? 1 : (Angle <= 2.f * BandEdge ? 2 : 3);
		Pick.Fraction = (Angle - (Pick.Band - 1) * BandEdge) * PerBand;
		if (bTurn)
		{
			// A turn has no animation for angle zero, so band 1 pairs Row[0] with the neutral one.
			// There the order is reversed: Fraction is the share of First, not of Second, and the
			// code that plays it must invert the weight.
			Pick.First = Pick.Band == 3 ? Row[1] : Row[0];
			Pick.Second = Pick.Band == 1 ? Neutral : (Pick.Band == 2 ? Row[1] : Row[2]);
		}
		else
		{
			Pick.First = Row[Pick.Band - 1];
			Pick.Second = Row[Pick.Band];
		}
		return Pick;
	}
}

FAnimBandPick appPickStartBand(const FTransitionAnims& Anims, INT Side, FLOAT Angle)
{
	return Band(Anims.Starts[Side ? 1 : 0], NAME_None, Angle, 0);
}

FAnimBandPick appPickTurnBand(const FTransitionAnims& Anims, INT Side, FLOAT Angle)
{
	return Band(Anims.Turns[Side ? 1 : 0], Anims.Neutral, Angle, 1);
}

// Phase ranges of the walk cycle in which a foot counts as placed, one pair for each gait. A Start
// above its End, as in 0.94 to 0.05, is a window that runs over the end of the loop.
FFootPhaseWindow appFootWindow(INT Row, UBOOL bSecond)
{
	static const FFootPhaseWindow Rows[3][2] = {
		{{0.69f, 0.79f}, {0.27f, 0.38f}},
		{{0.94f, 0.05f}, {0.41f, 0.52f}},
		{{0.0f, 0.06f}, {0.48f, 0.53f}},
	};
	return Rows[std::clamp(Row, 0, 2)][bSecond ? 1 : 0];
}

// P is the phase now and Q the phase a frame ago, so a window passed between two frames still
// counts. With 0.69 to 0.79, P 0.80 and Q 0.768 give true. For a wrapping window either side of
// the loop's end is enough.
UBOOL appFootWindowCrossed(const FFootPhaseWindow& Window, FLOAT P, FLOAT Q)
{
	if (Window.Start < Window.End) return P > Window.Start && Q < Window.End;
	return Q <= Window.End || P >= Window.Start;
}

namespace
{
	// The world location of the pawn's root bone; false without a posed skeleton.
	UBOOL RootBoneLocation(const AEPawn& Pawn, FVector& Out)
	{
		// Out is written just on success, so a caller must test the result before using it.
		USkeletalMeshInstance* Inst = Pawn.GetSkelInstance();
		if (!Inst) return 0;
		const FCoords Root = Inst->GetBoneCoords(0, 0);
		if (Inst->BoneFrames.Num() == 0) return 0;
		Out = Root.Origin;
		return 1;
	}
}

// Turns the head by the angle between facing and direction, a quarter turn being full weight: 45
// degrees gives 0.5 and anything past 90 stays at 1. The sign tells the side. Height is ignored,
// so the look target lies level with the eyes.
void UETransitionController::LookAlong(AEPawn& Pawn, const FVector& Direction, FLOAT BlendTime)
{
	if (!Owner) return;
	const FVector Forward = Pawn.Rotation.Vector();
	const FVector Facing = FVector(Forward.X, Forward.Y, 0.f).SafeNormal();
	const FVector Way = FVector(Direction.X, Direction.Y, 0.f).SafeNormal();
	const FVector Side(-Facing.Y, Facing.X, 0.f);
	const FLOAT Weight = std::min(HorizontalAngle(Facing, Way) / QuarterTurn, 1.f);
	Owner->SetHeadTurn((Side | Way) >= 0.f ? Weight : -Weight, BlendTime);
	Owner->SetLookTarget(Pawn.Location + FVector(0.f, 0.f, Pawn.BaseEyeHeight) + Way * LookReach);
}

void UETransitionController::Destroy()
{
	Steps.Empty();
	UObject::Destroy();
}

// --- Builders ------------------------------------------------------------------------

FTransitionStep* UETransitionController::NewStep(BYTE Kind)
{
	// The returned pointer points into the Steps array, and adding another step may move that
	// array. Fill in extra fields before queuing the next step.
	FTransitionStep& Step = Steps(Steps.Add(1));
	Step = FTransitionStep();
	Step.Kind = Kind;
	Step.Serial = TransitionSerial;
	// The goal the step was made for. Update aborts the queue once the owner's current goal
	// differs from that of the front step.
	Step.GoalId = Owner ? Owner->GetCurrentGoalId() : -1;
	return &Step;
}

FLOAT UETransitionController::ChannelPosition(INT Channel) const
{
	AEPawn* Pawn = Owner ? Owner->GetTransitionPawn() : nullptr;
	const FPawnAnimChannels Ch(Pawn ? Pawn->GetSkelInstance() : nullptr);
	return Ch.Instance ? Ch.Frame(Channel) : 0.f;
}

// Value is stored as a duration and, for a position end, also as the animation position to pass.
FTransitionStep* UETransitionController::QueueStep(BYTE Kind, BYTE EndType, FLOAT Value, UBOOL bWaitForWrap)
{
	FTransitionStep* Step = NewStep(Kind);
	Step->EndType = EndType;
	Step->Time = Value;
	if (EndType == TET_AnimPosition)
	{
		Step->Position = Value;
		if (bWaitForWrap)
		{
			// Without this a loop already beyond the position would end the step at once. Waiting
			// for 0.3 while the loop stands at 0.8, the step ignores positions until one is lower
			// than the last, say 0.05 after 0.95, and then ends at the first position above 0.3.
			Step->StepFlags |= 0x4;
			Step->LastPosition = std::max(ChannelPosition(0) - 0.001f, 0.f);
		}
	}
	return Step;
}

FTransitionStep* UETransitionController::QueueLook(FLOAT Time, UBOOL bBlocking)
{
	FTransitionStep* Step = NewStep(TSK_Look);
	Step->EndType = TET_Timer;
	Step->Time = Time;
	// Update reports a hold for a blocking step; a look without the flag lets the pawn keep moving
	// while the head follows.
	if (!bBlocking) Step->Flags &= ~TSF_Blocking;
	return Step;
}

FTransitionStep* UETransitionController::QueueGlide(const FVector& Target, FLOAT Time)
{
	// VectorB is left for StartStep, which stores the pawn's location there when the glide really
	// begins, not when it is queued.
	FTransitionStep* Step = NewStep(TSK_Glide);
	Step->VectorA = Target;
	Step->Time = Time;
	return Step;
}

FTransitionStep* UETransitionController::QueueAnimTransition(const FVector& Direction, BYTE SubKind, FLOAT EndPosition,
	FLOAT StartPhase, FLOAT Tween, FLOAT Rate)
{
	// Sub-kind 0 queues nothing, so the result must be tested for null before use.
	if (SubKind == 0) return nullptr;
	FTransitionStep* Step = NewStep(TSK_AnimTransition);
	Step->SubKind = SubKind;
	Step->Position = EndPosition;
	// An end position of exactly 1 means the end of the animation; any other value is a position
	// to pass.
	Step->EndType = EndPosition == 1.f ? TET_AnimEnd : TET_AnimPosition;
	// The start phase is not for this animation: FinishStep gives it to the pawn for the one that
	// follows. Zero means that no phase is set.
	Step->Amount = StartPhase;
	if (StartPhase != 0.f) Step->Flags |= TSF_SetStartPhase;
	Step->Tween = Tween;
	Step->Rate = Rate;
	// The turn and stop sub-kinds also read VectorB, as the start direction's counterpart or the
	// stop point. It is not set here and has to be written through the returned pointer.
	Step->VectorA = Direction.SafeNormal();
	return Step;
}

FTransitionStep* UETransitionController::QueueBlendTime(FLOAT BlendTime, BYTE EndType)
{
	FTransitionStep* Step = NewStep(TSK_BlendTime);
	Step->Tween = BlendTime;
	Step->EndType = EndType;
	return Step;
}

FTransitionStep* UETransitionController::QueueMove(const FVector& Target, const FVector& Velocity, UBOOL bNoCheck,
	UBOOL bAbsolute)
{
	FTransitionStep* Step = NewStep(TSK_Move);
	Step->VectorB = Target;
	Step->VectorC = Velocity;
	// StepFlags bits mean different things by step kind and end type: 0x2 is no check here but
	// reserve or mode 3 elsewhere, and 0x4 is an absolute target here but the wait for a wrap with
	// a position end.
	if (bNoCheck) Step->StepFlags |= 0x2;
	if (bAbsolute) Step->StepFlags |= 0x4;
	return Step;
}

FTransitionStep* UETransitionController::QueueTurn(const FVector& FinalDirection, const FVector& StartDirection, FLOAT Time)
{
	FTransitionStep* Step = NewStep(TSK_Turn);
	Step->VectorA = FinalDirection;
	Step->VectorB = StartDirection;
	// Amount holds the whole duration, because StartStep counts the elapsed time in Time.
	Step->Amount = Time;
	return Step;
}

FTransitionStep* UETransitionController::QueueOverlay(FName Anim, FLOAT SpeedValue, FLOAT StartAlpha, FLOAT TargetAlpha,
	FLOAT FadeRate, FLOAT StartPhase, UBOOL bEndOnTarget)
{
	FTransitionStep* Step = NewStep(TSK_Overlay);
	Step->AnimName = Anim;
	Step->Tween = SpeedValue;
	// An overlay has no timer of its own, so the general fields carry its values: Time the start
	// alpha, Amount the target alpha, Position the fade rate and LastPosition the start phase.
	// StartStep passes them on in that order.
	Step->Time = StartAlpha;
	Step->Amount = TargetAlpha;
	Step->Position = FadeRate;
	Step->LastPosition = StartPhase;
	if (bEndOnTarget) Step->StepFlags |= 0x2;
	return Step;
}

FTransitionStep* UETransitionController::QueueOverlayFade(FLOAT Rate, FLOAT Length, const FVector& Target, FLOAT Value,
	FLOAT Value2, UBOOL bClearWhenDone)
{
	FTransitionStep* Step = NewStep(TSK_OverlayFade);
	Step->Amount = Rate;
	Step->Time = Length;
	// Starting one frame below zero makes the first frame show alpha 0, since StartStep adds the
	// frame time after it has set the alpha.
	Step->Position = -(Owner ? Owner->GetFrameTime() : 0.f);
	Step->VectorA = Target;
	Step->LastPosition = Value;
	Step->Tween = Value2;
	if (bClearWhenDone) Step->StepFlags |= 0x1;
	return Step;
}

FTransitionStep* UETransitionController::QueueCallback(UObject* Context, FTransitionCallback Start, PTRINT A, PTRINT B,
	FTransitionCallback End, PTRINT EndA, PTRINT EndB)
{
	FTransitionStep* Step = NewStep(TSK_Callback);
	Step->Subject = Context;
	// The function pointer travels as an integer in Token; StartStep casts it back to the same
	// type. A null start callback is allowed and just completes the step.
	Step->Token = reinterpret_cast<PTRINT>(Start);
	Step->ArgA = A;
	Step->ArgB = B;
	Step->EndCallback = End;
	Step->EndArgA = EndA;
	Step->EndArgB = EndB;
	return Step;
}

FTransitionStep* UETransitionController::QueuePartnerPoint(AActor* Partner, PTRINT Token)
{
	FTransitionStep* Step = NewStep(TSK_PartnerPoint);
	Step->EndType = TET_Partner;
	Step->Subject = Partner;
	// The token names the meeting point: two pawns are released when each has a partner point with
	// the same token, the partner's being at the front of its queue.
	Step->Token = Token;
	return Step;
}

FTransitionStep* UETransitionController::QueueReservation(const FVector& Location, UBOOL bReserve)
{
	FTransitionStep* Step = NewStep(TSK_Reservation);
	Step->VectorA = Location;
	if (bReserve) Step->StepFlags |= 0x2;
	return Step;
}

FTransitionStep* UETransitionController::QueueCollisionSize(UBOOL bMode3, FLOAT Radius, FLOAT Height)
{
	FTransitionStep* Step = NewStep(TSK_CollisionSize);
	if (bMode3) Step->StepFlags |= 0x2;
	Step->Position = Radius;
	Step->Amount = Height;
	return Step;
}

// --- Checks --------------------------------------------------------------------------

INT UETransitionController::CheckForTransition(INT Mode, const FVector& Location, const FVector& MoveDirection, INT MoveType,
	const FVector& Vector, INT E, FLOAT G, INT F)
{
	ControlFlags &= ~TCF_Updating;
	if (Disabled & 0x1) return 0;
	AEPawn* Pawn = Owner ? Owner->GetTransitionPawn() : nullptr;
	if (!Pawn) return 0;
	UBOOL bHasSource = 0;
	// A scripted goal owns the movement, so no check runs; a hold left over is dropped if the goal
	// has a source and nothing is queued.
	if (Owner->IsScriptedTransitionGoal(bHasSource))
	{
		if (bHasSource && Steps.Num() == 0) ControlFlags &= ~TCF_HoldMovement;
		return 0;
	}
	// A transition in progress is never replaced from here. It also means that every step found in
	// the queue further down was added by this very call.
	if (Steps.Num() > 0) return 0;
	ControlFlags &= ~TCF_HoldMovement;
	// The first frame has no previous location to compare with, so it merely seeds LastLocation.
	// Bit 0x2 makes this happen once.
	if (Owner->GetFrameCounter() == 1 && !(ResultFlags & 0x2))
	{
		LastLocation = Location;
		ResultFlags = (ResultFlags | 0x2) & ~0x1u;
		LastMoveMode = static_cast<BYTE>(Mode);
		return 0;
	}
	if (Location.IsZero()) return 0;

	FTransitionCheckArgs Args;
	Args.Pawn = Pawn;
	Args.Owner = Owner;
	Args.Controller = this;
	Args.Mode = Mode;
	Args.MoveType = MoveType;
	// The location from the last call that got as far as the checks, since LastLocation is updated
	// after them.
	Args.LastLocation = LastLocation;
	Args.Location = Location;
	const FVector Forward = Pawn->Rotation.Vector();
	Args.Facing = FVector(Forward.X, Forward.Y, 0.f).SafeNormal();
	Args.Direction = FVector(MoveDirection.X, MoveDirection.Y, 0.f).SafeNormal();
	Args.Vector = Vector;
	Args.E = E;
	Args.F = F;

	INT Result = 0, Fired = -1;
	// The order of the table is the priority: the first check with a nonzero result wins and the
	// rest are not asked. Just the first four have an action; the later ones can queue steps
	// themselves through Args.Controller.
	for (INT i = 0; Table && i < 7; ++i)
	{
		if (!Table->Checks[i]) continue;
		Result = Table->Checks[i](Args);
		if (Result == 0) continue;
		Fired = i;
		if (i < 4 && Table->Actions[i])
		{
			UBOOL bParallel = 0;
			// Distance and G are meant for action 0; the other actions receive zero for both.
			const FLOAT Distance = i == 0 ? (Location - Pawn->Location).Size2D() : 0.f;
			Table->Actions[i](Args, i == 0 ? G : 0.f, Distance, bParallel);
			StepParity = (StepParity & ~0x1u) | (bParallel ? 0x1u : 0u);
		}
		if (Steps.Num() > 0) Owner->OnTransitionStarted();
		break;
	}
	if (Location != LastLocation) LastLocation = Location;
	// Stamps each new step with the index of the check that fired. EvaluateEnd treats kind 1
	// specially and Abort reads kind 3 as a turn in place, so reordering the table changes their
	// behaviour.
	if (Fired >= 0)
		for (INT i = 0; i < Steps.Num(); ++i) Steps(i).TransitionKind = static_cast<BYTE>(Fired);
	return Fired >= 0 ? Result : 0;
}

// --- Running the queue ---------------------------------------------------------------

UBOOL UETransitionController::Update(const FVector& MoveDirection, INT MoveType)
{
	// Marks this queue as being worked on, so that a partner reaching its meeting point does not
	// call Update on it again from inside.
	ControlFlags |= TCF_Updating;
	UBOOL bBlocking = 1;
	AEPawn* Pawn = Owner ? Owner->GetTransitionPawn() : nullptr;
	// The queue belongs to the goal it was built for; when that goal has changed, the remaining
	// steps would move the pawn for the wrong reason.
	if (Steps.Num() > 0 && Owner && Owner->GetCurrentGoalId() != Steps(0).GoalId)
	{
		Abort(Pawn);
		ControlFlags &= ~TCF_Updating;
		return 0;
	}
	INT i = 0;
	while (i < Steps.Num())
	{
		// Steps that complete at once do not cost a frame: after removal the same index holds the
		// next step, which starts in this pass. A parallel step stays and the one behind it runs
		// too; any other unfinished step ends the pass.
		StartStep(Steps(i), MoveDirection, MoveType);
		bBlocking = (Steps(i).Flags & TSF_Blocking) != 0;
		// A look never calls itself done; its timer still ends it, or a blocking look would hold the pawn for good.
		const DWORD State = Steps(i).Flags & (TSF_Done | TSF_Finished);
		const UBOOL bRunsEnd = State == TSF_Done || (State == 0 && Steps(i).Kind == TSK_Look);
		if (bRunsEnd && EvaluateEnd(Steps(i), MoveDirection, MoveType))
			Steps(i).Flags |= TSF_Finished;
		// A partner's end condition may have emptied or shortened this queue through an abort.
		if (i >= Steps.Num()) break;
		FTransitionStep& Step = Steps(i);
		if (Step.Flags & TSF_Finished)
		{
			LastFinishedKind = Step.TransitionKind;
			LastFinishedFrame = Owner ? static_cast<INT>(Owner->GetFrameCounter()) : 0;
			// FinishStep must come before the removal, because Step refers to the array element
			// itself.
			FinishStep(Step, MoveType);
			Steps.Remove(i);
			continue;
		}
		if (Step.Flags & TSF_Parallel)
		{
			++i;
			continue;
		}
		break;
	}
	if (Steps.Num() == 0 && Owner) Owner->ClearTransitioning();
	// The caller should hold the pawn's own movement if the last step run was blocking and steps
	// remain, or if a hold was requested apart from the queue.
	const UBOOL bHold = (bBlocking && Steps.Num() > 0) || (ControlFlags & TCF_HoldMovement) != 0;
	ControlFlags &= ~TCF_Updating;
	return bHold;
}

// Starts the animation of a step once. Channel 0 carries the main animation and channel 4 the one
// blended over it. Done here means started; EvaluateEnd decides when the step is over.
void UETransitionController::StartAnimTransition(FTransitionStep& Step, const FVector& MoveDirection)
{
	AEPawn* Pawn = Owner->GetTransitionPawn();
	const FPawnAnimChannels Ch(Pawn ? Pawn->GetSkelInstance() : nullptr);
	Step.Flags |= TSF_Done;
	Step.StepFlags |= 0x8;
	// The head turn is the controller's: it turns the sight even where no mesh shows it.
	if (Pawn && Step.SubKind == 9)
	{
		const FLOAT Angle = HorizontalAngle(MoveDirection, Step.VectorA);
		const FVector Side(-Step.VectorA.Y, Step.VectorA.X, 0.f);
		const FLOAT Weight = std::min(Angle / QuarterTurn, 1.f);
		Owner->SetHeadTurn((Side | MoveDirection) >= 0.f ? Weight : -Weight, Step.Tween);
		return;
	}
	// With no mesh the animation end types finish at once, so the step cannot wait for something
	// that will never play.
	if (!Pawn || !Ch.Instance) return;
	const FTransitionAnims* Anims = Table ? &Table->Anims : nullptr;
	const BYTE Sub = Step.SubKind;
	UBOOL bPlayed = 0;
	// Lets the animation carry the pawn. The saved mode is InitialPhysics, not the current
	// Physics, and FinishStep passes it on for restoring.
	auto RootMotion = [&] {
		Step.SavedPhysics = Pawn->InitialPhysics;
		Step.Flags |= TSF_RestorePhysics;
		Pawn->SetPhysics(TRANSITION_RootMotionPhysics);
	};
	if (Sub >= 1 && Sub <= 4 && Anims)
	{
		// VectorA is the pawn's direction and MoveDirection the wanted one; the angle between them
		// picks the pair. The second animation starts after the first has been accepted, so a
		// missing one leaves channel 4 alone.
		const FLOAT Angle = HorizontalAngle(Step.VectorA, MoveDirection);
		const FAnimBandPick Pick = appPickStartBand(*Anims, (Sub == 2 || Sub == 4) ? 1 : 0, Angle);
		if ((bPlayed = Ch.Play(0, Pick.First, Step.Rate, 0.2f, 0)))
		{
			Ch.PlayBlended(4, Pick.Second, 0.2f, 0, 0, Pick.Fraction);
			RootMotion();
		}
	}
	else if ((Sub == 14 || Sub == 15) && Anims)
	{
		const FLOAT Angle = HorizontalAngle(Step.VectorA, Step.VectorB);
		const FAnimBandPick Pick = appPickTurnBand(*Anims, Sub == 15 ? 1 : 0, Angle);
		if ((bPlayed = Ch.Play(0, Pick.First, Step.Rate, Step.Tween, 0)))
		{
			// In band 1 the second animation is the neutral one, hence the inverted weight: a 20
			// degree turn gives it 0.67, and at 60 degrees it reaches 0, where band 2 takes over
			// without a jump.
			Ch.PlayBlended(4, Pick.Second, Step.Tween, 0, 0, Pick.Band == 1 ? 1.f - Pick.Fraction : Pick.Fraction);
			Ch.Fade(15, 1.f, 0.2f, 1);
			RootMotion();
		}
	}
	else if ((Sub >= 5 && Sub <= 8) || Sub == 18 || Sub == 19)
	{
		// A glide toward the stop point at the speed that covers it in the animation's length.
		const INT Row = Sub >= 18 ? 1 : (Sub == 7 || Sub == 8 ? 2 : 0);
		const INT Right = (Sub == 6 || Sub == 8 || Sub == 19) ? 1 : 0;
		const FName Anim = Anims ? Anims->StopGlides[Row][Right] : FName(NAME_None);
		const FLOAT Length = Ch.Length(Anim);
		if (Length > 0.f && (bPlayed = Ch.Play(0, Anim, Step.Rate, Step.Tween, 0)))
		{
			const FVector Offset(Step.VectorB.X - Pawn->Location.X, Step.VectorB.Y - Pawn->Location.Y, 0.f);
			Step.Time = Length;
			// The speed that reaches the stop point in time: 120 units with a 0.8 second animation
			// give 150. Position counts the elapsed time from zero, and a Time above zero tells
			// the later code that the glide is under way.
			Step.LastPosition = Offset.Size2D() / Length;
			Step.Position = 0.f;
		}
	}
	else if (Sub == 16 || Sub == 17)
	{
		bPlayed = Ch.Play(0, FName(Sub == 16 ? TEXT("WalkStBgFd0") : TEXT("WalkStEdFd0")), Step.Rate, Step.Tween, 0);
		if (Sub == 17) Ch.SetAlpha(4, 0.f);
	}
	else if (Sub == 21)
	{
		bPlayed = Ch.Play(0, Pawn->IdleAnim, 1.f, Step.Tween, 1);
	}
	else if (Sub == 20)
	{
		// The swap's pairing animation was chosen and started when the swap was queued.
		bPlayed = Anims && Ch.IsAnimating(0) && Ch.Sequence(0) != FName(NAME_None)
			&& (Ch.Sequence(0) == Anims->PairAnims[0] || Ch.Sequence(0) == Anims->PairAnims[1]);
		if (bPlayed) RootMotion();
	}
	else if ((Sub == 10 || Sub == 11) && Anims)
	{
		const INT Light = Pawn->HasFlashLightOn() ? 1 : 0;
		if ((bPlayed = Ch.Play(0, Sub == 10 ? Anims->HoldStarts[Light] : Anims->RunStarts[Light], Step.Rate, Step.Tween, 0)))
		{
			Ch.PlayBlended(4, Ch.Sequence(0), Step.Tween, 0, 0, -1.f);
			Ch.PlayBlended(1, Ch.Sequence(0), Step.Tween, 0, 0, -1.f);
			if (Sub == 11) RootMotion();
		}
	}
	else if ((Sub == 12 || Sub == 13) && Anims)
	{
		const FName Anim = Anims->StanceSwitches[Sub - 12][Owner->GetAnimSetFlag() ? 1 : 0];
		if (Anim != FName(NAME_None))
		{
			// Order matters here: the old pose is moved to channel 2 before the switch takes
			// channel 0, which is why the new animation needs no tween.
			if (Ch.IsAnimating(4)) Ch.Fade(4, 0.f, 0.2f, 1);
			// The pose it leaves fades out on channel 2 under the switch.
			Ch.CrossFade(0, 2, 1.f, 0.2f, 1);
			if ((bPlayed = Ch.Play(0, Anim, Step.Rate, 0.f, 0))) RootMotion();
		}
		// The stance changes even when no animation was found or played, so the owner's state does
		// not depend on the mesh. Sub-kind 12 sets bit 0x4 and 13 clears it.
		const DWORD Stance = Owner->GetStanceFlags();
		Owner->SetStanceFlags(((Sub == 12) ? (Stance | 0x4u) : (Stance & ~0x4u)) & ~0x1u);
	}
	// Waiting for the end of an animation that never started would hold the pawn on
	// whatever channel 0 happens to loop.
	if (!bPlayed) Step.StepFlags |= TSSF_NothingPlayed;
}

void UETransitionController::StartStep(FTransitionStep& Step, const FVector& MoveDirection, INT MoveType)
{
	AEPawn* Pawn = Owner ? Owner->GetTransitionPawn() : nullptr;
	const FPawnAnimChannels Ch(Pawn ? Pawn->GetSkelInstance() : nullptr);
	const FLOAT DeltaTime = Owner ? Owner->GetFrameTime() : 0.f;
	// The head turn belongs to animation transitions, so any other step fades its channel out.
	if (Step.Kind != TSK_AnimTransition && Ch.Instance) Ch.Fade(PAC_HeadTurn, 0.f, 0.1f, 0);
	// Runs each frame until the step is done. Steps such as the turn, glide and fade advance a
	// little every time; the rest finish on their first call.
	if (!(Step.Flags & TSF_Done) && Pawn)
	{
		switch (Step.Kind)
		{
		case TSK_AnimTransition:
			StartAnimTransition(Step, MoveDirection);
			break;
		case TSK_BlendTime:
			Pawn->BlendTimeOverride = Step.Tween;
			Pawn->PawnFlagsB |= PAFB_UseBlendOverride;
			Step.Flags |= TSF_Done;
			break;
		case TSK_Move:
		{
			FVector Target = Step.VectorB;
			if (!(Step.StepFlags & 0x4))
			{
				// The offset is in the pawn's yaw frame: x ahead, y to its side.
				const FVector Ahead = FVector(Pawn->Rotation.Vector().X, Pawn->Rotation.Vector().Y, 0.f).SafeNormal();
				const FVector Side(-Ahead.Y, Ahead.X, 0.f);
				// RootOffset is the world location of the root bone saved when the last step
				// finished. Facing along x from (100, 200, 50), an offset of (10, 5, 0) gives
				// (110, 205, 50).
				Target = RootOffset + Ahead * Step.VectorB.X + Side * Step.VectorB.Y + FVector(0.f, 0.f, Step.VectorB.Z);
			}
			// The move must not alter the way the pawn faces, so its rotation is put back
			// afterwards.
			const FRotator Kept = Pawn->Rotation;
			if (Pawn->Level) Pawn->Level->FarMoveActor(Pawn, Target, 0, (Step.StepFlags & 0x2) != 0);
			else Pawn->Location = Target;
			Pawn->Rotation = Kept;
			Pawn->Velocity = Step.VectorC;
			// The mesh is drawn and posed where the pawn now stands, not where the animation left it.
			if (Ch.Instance) Ch.Instance->ComputeMeshToWorld();
			Owner->SetMoveBlend(static_cast<BYTE>(MoveType));
			Owner->SetHandBusy();
			Step.Flags |= TSF_Done;
			break;
		}
		case TSK_Turn:
		{
			const FRotator Final = Step.VectorA.Rotation();
			// With a duration of 0.25 and frames of 0.1 the fractions are 0, 0.4 and 0.8; the
			// fourth call finds 0.3 elapsed and sets the final rotation exactly. A zero duration
			// goes straight there.
			if (Step.Amount != 0.f && Step.Time <= Step.Amount)
			{
				FQuaternion Q;
				FQuaternion::Slerp(Q, FQuaternion::FromRotator(Step.VectorB.Rotation()), FQuaternion::FromRotator(Final),
					Step.Time / Step.Amount);
				Pawn->Rotation = Q.ToRotator();
				LookAlong(*Pawn, Step.VectorA, 0.f);
				Step.Time += DeltaTime;
			}
			else
			{
				Pawn->Rotation = Final;
				Step.Flags |= TSF_Done;
			}
			break;
		}
		case TSK_Overlay:
			Pawn->StartOverlay(Step.AnimName, Step.Time, Step.Amount, Step.Position, Step.LastPosition, (Step.StepFlags & 0x2) != 0);
			Step.Flags |= TSF_Done;
			break;
		case TSK_Look:
			// Never done of itself: its timer ends it.
			LookAlong(*Pawn, MoveDirection, 0.3f);
			break;
		case TSK_OverlayFade:
		{
			// Alpha is taken at the middle of the frame. With rate 5, length 0.2 and steady frames
			// of 0.1 it runs 0, 0.25, 0.75, 1, and the clamp keeps the last value from
			// overshooting.
			const FLOAT At = std::clamp(Step.Position + 0.5f * DeltaTime, 0.f, Step.Time);
			Pawn->OverlayAlpha = Step.Amount * At;
			Step.Position += DeltaTime;
			if (Step.Position > Step.Time)
			{
				Step.Position = Step.Time;
				Step.Flags |= TSF_Done;
				Pawn->PawnFlagsB &= ~PAFB_OverlayFading;
				if ((Step.StepFlags & 0x1) && Ch.Instance) Ch.SetAlpha(15, 0.f);
			}
			break;
		}
		case TSK_Glide:
		{
			// Position is still zero on the first call, which is when the start point is taken.
			if (Step.Position == 0.f) Step.VectorB = Pawn->Location;
			Step.Position = std::min(Step.Position + DeltaTime, Step.Time);
			// The final frame reaches the target and completes the step together, as Position is
			// capped at Time. A zero Time completes without moving the pawn.
			if (Step.Position >= Step.Time) Step.Flags |= TSF_Done;
			if (Step.Time != 0.f)
			{
				const FLOAT A = Step.Position / Step.Time;
				// The height stays that of the start point; a glide moves the pawn sideways, not
				// up or down.
				const FVector To(Step.VectorB.X + (Step.VectorA.X - Step.VectorB.X) * A,
					Step.VectorB.Y + (Step.VectorA.Y - Step.VectorB.Y) * A, Step.VectorB.Z);
				if (Pawn->Level) Pawn->Level->FarMoveActor(Pawn, To);
				else Pawn->Location = To;
			}
			Owner->SetHandBusy();
			break;
		}
		case TSK_Callback:
			// The callback must leave this queue's array as it is: Step refers into it and is
			// written right after the call.
			if (Step.Token) reinterpret_cast<FTransitionCallback>(Step.Token)(Step.Subject, Step.ArgA, Step.ArgB);
			Step.Flags |= TSF_Done;
			break;
		case TSK_Reservation:
			Owner->ReserveLocation(Step.VectorA, (Step.StepFlags & 0x2) != 0);
			// Remembers the reservation, so that Abort can use its place and release it if the
			// releasing step is never reached.
			if (Step.StepFlags & 0x2) ControlFlags |= TCF_Reserved;
			else ControlFlags &= ~TCF_Reserved;
			Step.Flags |= TSF_Done;
			break;
		case TSK_CollisionSize:
			Pawn->SetCollisionSize(Step.Position, Step.Amount);
			Owner->SetCollisionMode((Step.StepFlags & 0x2) ? 3 : 0);
			Step.Flags |= TSF_Done;
			break;
		default:
			Step.Flags |= TSF_Done;
			break;
		}
	}
	// A head turn keeps the look far along the way the pawn goes.
	if (Pawn && Step.Kind == TSK_AnimTransition && Step.SubKind == 9 && Owner)
		Owner->SetLookTarget(Pawn->Location + FVector(0.f, 0.f, Pawn->BaseEyeHeight) + MoveDirection.SafeNormal() * LookReach);
	// A glide of a stop runs each frame once its animation started.
	if (Pawn && Step.Kind == TSK_AnimTransition && ((Step.SubKind >= 5 && Step.SubKind <= 8) || Step.SubKind == 18 || Step.SubKind == 19)
		&& Step.Time > 0.f)
	{
		// Direction is taken anew from where the pawn stands. Velocity and Acceleration give the
		// way at a large size, while GroundSpeed holds the speed worked out at the start.
		const FVector Offset(Step.VectorB.X - Pawn->Location.X, Step.VectorB.Y - Pawn->Location.Y, 0.f);
		const FVector Dir = Offset.SafeNormal();
		Pawn->Velocity = Dir * 10000.f;
		Pawn->Acceleration = Dir * 10000.f;
		Pawn->GroundSpeed = Step.LastPosition;
		Step.Position += DeltaTime;
	}
}

// Returns nonzero when the step is over. Where there is nothing to wait for, such as no mesh,
// callback or partner, it answers yes rather than hold the pawn.
UBOOL UETransitionController::EvaluateEnd(FTransitionStep& Step, const FVector& MoveDirection, INT MoveType)
{
	AEPawn* Pawn = Owner ? Owner->GetTransitionPawn() : nullptr;
	const FPawnAnimChannels Ch(Pawn ? Pawn->GetSkelInstance() : nullptr);
	const FLOAT DeltaTime = Owner ? Owner->GetFrameTime() : 0.f;
	switch (Step.EndType)
	{
	case TET_Timer:
		Step.Time -= DeltaTime;
		// The time must fall below zero: 0.25 with frames of 0.125 ends on the third call, not the
		// second.
		return Step.Time < 0.f;
	case TET_AnimEnd:
	{
		if (!Ch.Instance || (Step.StepFlags & TSSF_NothingPlayed)) return 1;
		// A stop's glide ends on its own length, not on a frame.
		if (Step.Kind == TSK_AnimTransition && Step.Time > 0.f
			&& ((Step.SubKind >= 5 && Step.SubKind <= 8) || Step.SubKind == 18 || Step.SubKind == 19))
			return Step.Position >= Step.Time;
		USkeletalMeshInstance* Inst = Ch.Instance;
		// Looks one frame ahead, so the next step can take over before the animation stands still
		// on its last frame.
		return Inst->GetChannelLastFrame(0) <= Inst->GetChannelFrame(0) + Inst->GetChannelRate(0) * DeltaTime;
	}
	case TET_AnimPosition:
	{
		if (!Ch.Instance || (Step.Kind == TSK_AnimTransition && (Step.StepFlags & TSSF_NothingPlayed))) return 1;
		const FLOAT P = Ch.Frame(0);
		UBOOL bFinished = 0;
		if (Step.TransitionKind == 1 && P < 0.f)
		{
			// A negative frame is still blending in. The last advance is projected forward: from
			// -0.05 to -0.02 predicts 0.01, so the step ends now and the pawn sets off at once.
			if (P + (P - Step.LastPosition) >= 0.f)
			{
				bFinished = 1;
				if (Pawn) Pawn->Velocity = MoveDirection * 200.f;
			}
		}
		else if (Step.StepFlags & 0x4)
		{
			if (P < Step.LastPosition) Step.StepFlags &= ~0x4u;
		}
		else
			bFinished = P > Step.Position;
		Step.LastPosition = P;
		return bFinished;
	}
	case TET_FirstFoot:
	case TET_SecondFoot:
	{
		if (!Pawn) return 1;
		if (Ch.Instance)
		{
			// Keeps the blended channels in step with channel 0, so both animations put the same
			// foot down.
			Ch.SetFrame(1, Ch.Frame(0));
			Ch.SetFrame(4, Ch.Frame(0));
		}
		const FLOAT V = Pawn->Velocity.SizeSquared();
		// Squared speeds: below 10 units per second no foot needs waiting for, and above 250 the
		// fast row applies.
		if (V < 100.f) return 1;
		const INT Row = V > 62500.f ? 1 : (MoveType == 2 ? 2 : 0);
		const FLOAT P = Ch.Instance ? Ch.Frame(0) : 0.f;
		// The phase a frame ago is estimated from a fixed cycle speed, not read from the channel.
		return appFootWindowCrossed(appFootWindow(Row, Step.EndType == TET_SecondFoot), P, P - 1.0666667f * DeltaTime);
	}
	case TET_Callback:
		if (!Step.EndCallback) return 1;
		return (Step.EndCallback(Step.Subject, Step.EndArgA, Step.EndArgB) & 0x1) != 0;
	case TET_Partner:
	{
		// Set by the partner when it arrived, which releases this step on its next evaluation.
		if (Step.StepFlags & 0x8) return 1;
		UETransitionController* Other = Owner && Step.Subject ? Owner->GetPartnerController(Step.Subject) : nullptr;
		if (!Other || !Other->Owner || Other->Steps.Num() == 0) return 1;
		FTransitionStep& Front = Other->Steps(0);
		if (Front.Kind == TSK_PartnerPoint && Front.Token == Step.Token && !(Other->ControlFlags & TCF_Updating))
		{
			// The mark has to be set before the partner's Update, which then finishes its waiting
			// step and goes on in the same frame. It runs with the direction and move type it
			// stored while waiting. Front may be gone afterwards.
			Front.StepFlags |= 0x8;
			Other->Update(Front.VectorA, static_cast<INT>(Front.ArgA));
			return 1;
		}
		// Kept for the partner, which will run this queue with them when it arrives second.
		Step.VectorA = MoveDirection;
		Step.ArgA = MoveType;
		return 0;
	}
	default:
		return 1;
	}
}

// Leaves what the next step or the owner needs; the caller removes the step afterwards.
void UETransitionController::FinishStep(FTransitionStep& Step, INT MoveType)
{
	AEPawn* Pawn = Owner ? Owner->GetTransitionPawn() : nullptr;
	const FPawnAnimChannels Ch(Pawn ? Pawn->GetSkelInstance() : nullptr);
	if (Step.Kind == TSK_AnimTransition)
	{
		if (Step.SubKind == 9 && Owner) Owner->SetHeadTurn(0.f, 0.f);
		if ((Step.SubKind == 14 || Step.SubKind == 15) && Ch.Instance) Ch.SetAlpha(4, 0.f);
		// A switch while sprinting goes on in steps over the sprint's first strides.
		const FName StepAnim = Table ? Table->Anims.StepAnim : FName(NAME_None);
		// The step animation starts halfway for a switch into the stance and at its beginning for
		// one out of it, then fades away.
		if (MoveType == 14 && (Step.SubKind == 12 || Step.SubKind == 13) && Ch.Instance && StepAnim != FName(NAME_None))
		{
			const UBOOL bInto = Step.SubKind == 12;
			if (Ch.Play(5, StepAnim, 0.67f, 0.f, bInto))
			{
				Ch.SetAlpha(5, 1.f);
				Ch.SetFrame(5, bInto ? 0.5f : 0.f);
				Ch.Fade(5, 0.f, bInto ? 0.3f : 0.6f, 1);
			}
		}
	}
	if (Step.Flags & TSF_RestorePhysics)
	{
		// Physics is not changed here: the mode is stored and bit 0x1 marks it as waiting to be
		// restored.
		ResultFlags |= 0x1;
		RestorePhysics = Step.SavedPhysics;
	}
	if (Step.Flags & TSF_SetStartPhase && Pawn)
	{
		Pawn->AnimStartPhase = Step.Amount;
		Pawn->PawnFlagsB |= PAFB_StartAtPhase;
	}
	FVector Root;
	// The base for a following relative move. It keeps its old value when there is no posed
	// skeleton.
	if (Pawn && RootBoneLocation(*Pawn, Root)) RootOffset = Root;
}

// Drops the whole queue without finishing its steps. Blends are silenced first, while the front
// step can still be read.
void UETransitionController::Abort(AEPawn* Pawn)
{
	if (Steps.Num() == 0) return;
	// A restore noted by an earlier step is cancelled along with the queue.
	ResultFlags &= ~0x1u;
	const FPawnAnimChannels Ch(Pawn ? Pawn->GetSkelInstance() : nullptr);
	if (Pawn && Ch.Instance)
	{
		Ch.SetAlpha(4, 0.f);
		if (Pawn->PawnFlagsB & PAFB_OverlayFading)
		{
			Pawn->PawnFlagsB &= ~PAFB_OverlayFading;
			Ch.SetAlpha(15, 0.f);
		}
		if (Steps(0).Kind == TSK_AnimTransition)
		{
			Ch.SetAlpha(0, 0.f);
			Ch.SetAlpha(15, 0.f);
		}
	}
	// A collision size a later step would have restored is restored now, or the pawn stays shrunk.
	if (Pawn)
		for (INT i = 1; i < Steps.Num(); ++i)
			if (Steps(i).Kind == TSK_CollisionSize) Pawn->SetCollisionSize(Steps(i).Position, Steps(i).Amount);
	// A pawn its animation carried is left where the root bone got to, unless that is inside a wall.
	FVector Root;
	const FTransitionStep& Last = Steps(Steps.Num() - 1);
	// A turn in place moves the root bone without the pawn going anywhere, so it must not shift
	// the pawn.
	const UBOOL bTurnInPlace = Last.TransitionKind == 3 || (Last.Kind == TSK_AnimTransition && (Last.SubKind == 14 || Last.SubKind == 15));
	if (Pawn && Owner && Pawn->Physics == TRANSITION_RootMotionPhysics && !bTurnInPlace && RootBoneLocation(*Pawn, Root))
	{
		// Just the horizontal part of the root's travel counts; the pawn keeps its own height.
		Root.Z = Pawn->Location.Z;
		FVector Target = Root;
		const FVector Box(Pawn->CollisionRadius, Pawn->CollisionRadius, Pawn->CollisionHeight);
		if (!Owner->IsSpaceFree(Pawn->Location, Root, Box))
		{
			AActor* Reserved = (ControlFlags & TCF_Reserved) ? Owner->GetReservationActor() : nullptr;
			// With the way blocked and no reserved place to fall back on, the pawn stays where it
			// is.
			if (!Reserved)
			{
				Steps.Empty();
				return;
			}
			// The reserved place limits the distance: a root 80 units away with the reservation at
			// 50 puts the pawn at the reservation, while a nearer root is kept.
			if ((Root - Pawn->Location).SizeSquared() > (Reserved->Location - Pawn->Location).SizeSquared()) Target = Reserved->Location;
		}
		if (Pawn->Level) Pawn->Level->FarMoveActor(Pawn, Target);
		else Pawn->Location = Target;
		if (Ch.Instance) Ch.Instance->ComputeMeshToWorld();
		Owner->SetHandBusy();
	}
	if ((ControlFlags & TCF_Reserved) && Owner)
	{
		Owner->ReserveLocation(FVector(0, 0, 0), 0);
		ControlFlags &= ~TCF_Reserved;
	}
	Steps.Empty();
}
