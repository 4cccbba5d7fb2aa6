// The pattern natives that give a character the goal a scene asks for, give
// the owner an animation goal, and change a goal the owner already has.
#include "patterns/Base/EPattern.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"
#include "ai/Manager/EAIManager.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/UnObjectTable.h"
#include "core/Script/CoreNatives.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPawn.h"

namespace
{
	// Falls back to the frame's object when Self is null, and gives null when neither is a
	// pattern. Callers therefore test the result before using it.
	AEPattern* GoalSelf(UObject* Self, FScriptFrame& Stack)
	{
		return Cast<AEPattern>(Self ? Self : Stack.Object);
	}

	// The goal flags a scene's goal fills from its parameters, and those fixed by the natives.
	constexpr DWORD GoalFlagAlerting = 0x100;
	// Replaces the requested priority when the full native adds a goal named IDTransition.
	constexpr BYTE TransitionPriority = 29;

	const FName& TransitionID()
	{
		// The name is made on the first call and reused by later ones.
		static const FName Name(TEXT("IDTransition"), NameAddPermanent);
		return Name;
	}

	// Reads one flag operand that may be left as it is: 0 or 1 set it, 2 and more leave it.
	void ApplyFlag(UEGoal& G, DWORD Bit, BYTE Value)
	{
		if (Value < 2) G.SetFlag(Bit, Value);
	}
	// All three components must be exactly -1 to count as unchanged: (-1, -1, 0) is taken as a
	// real point.
	UBOOL IsUnchanged(const FVector& V) { return V.X == -1.f && V.Y == -1.f && V.Z == -1.f; }

	// The fourteen values both forms of a scene's goal begin with, in the script's order.
	void ReadCharacterGoalHead(FScriptFrame& Stack, AEPattern::FCharacterGoalRequest& R)
	{
		// Each step moves the script stream on by one operand, so swapping two lines would give
		// both fields the wrong values. The calling native reads its own remaining operands and
		// finishes the parameter list.
		appStepOperand(Stack, Stack.Object, R.Index);
		appStepOperand(Stack, Stack.Object, R.Type);
		appStepOperand(Stack, Stack.Object, R.ID);
		appStepOperand(Stack, Stack.Object, R.Priority);
		appStepOperand(Stack, Stack.Object, R.Where);
		appStepOperand(Stack, Stack.Object, R.FocusTag);
		appStepOperand(Stack, Stack.Object, R.TargetTag);
		appStepOperand(Stack, Stack.Object, R.Tag);
		appStepOperand(Stack, Stack.Object, R.Anim);
		appStepOperand(Stack, Stack.Object, R.bFlag1);
		appStepOperand(Stack, Stack.Object, R.Setting1);
		appStepOperand(Stack, Stack.Object, R.Move);
		appStepOperand(Stack, Stack.Object, R.Third);
		appStepOperand(Stack, Stack.Object, R.Wait);
	}
}

// Needs a controller with both a goal list and a manager, otherwise returns null. The goal is
// stamped with this pattern's name even when C belongs to another character, and is not yet in any
// list: the caller adds it.
UEGoal* AEPattern::MakeGoalFor(AEAIController* C, BYTE Type, FName ID, BYTE Priority) const
{
	AEAIManager* Manager = C ? C->AIManager : nullptr;
	if (!C || !C->GoalList || !Manager) return nullptr;
	UObject* Outer = C->GoalList->GetOuter();
	UEGoal* Goal = appNewGoal(Outer ? Outer : static_cast<UObject*>(GTransientPackage), Manager->Goals);
	Goal->GoalType = Type;
	Goal->GoalName = ID;
	Goal->Priority = Priority;
	Goal->OwnerName = GetFName();
	return Goal;
}

// Does not block: it only sets the latent action and the time on the state frame. Without a state
// frame nothing happens.
void AEPattern::SleepBriefly()
{
	// The engine's sleep: the script goes on after a tenth of a second, without what it asked for.
	if (FStateFrame* Frame = GetStateFrame())
	{
		Frame->LatentAction = PatternSleepLatent;
		LatentFloat = 0.1f;
	}
}

// Shared first half of both character natives; the caller fills in the remaining fields and adds
// the goal. With bFull at 0, the busy check, the transition priority and the eye-level focus are
// all skipped. A culled or busy character returns null at once, while a goal that could not be
// made also puts the script to sleep.
UEGoal* AEPattern::BeginCharacterGoal(const FCharacterGoalRequest& R, UBOOL bFull)
{
	AController* Any = GetCharacter(R.Index);
	if (IsCharacterCulled(Any)) return nullptr;
	AEAIController* C = Cast<AEAIController>(Any);
	AEPattern* Theirs = C ? dynamic_cast<AEPattern*>(C->Pattern) : nullptr;
	// A character busy with its own alert takes no scene goals, transitions aside.
	if (bFull && Theirs && (Theirs->PatternFlags & (PTF_TimedBehaviour | PTF_Combat)) && R.ID != TransitionID()) return nullptr;
	// A request named IDTransition with priority 10 gets 29 in the full form and keeps 10 in the
	// short one. A controller without a pawn gets no goal.
	UEGoal* Goal = C && C->Pawn ? MakeGoalFor(C, R.Type, R.ID, bFull && R.ID == TransitionID() ? TransitionPriority : R.Priority) : nullptr;
	if (!Goal)
	{
		SleepBriefly();
		return nullptr;
	}
	// The given point stands unless the target tag finds an actor, whose location then replaces
	// it. That location is copied once, here.
	Goal->GoalLocation = R.Where;
	if (AActor* Target = R.TargetTag != NAME_None ? FindActorByTag(R.TargetTag) : nullptr)
	{
		Goal->Target = Target;
		Goal->GoalLocation = Target->Location;
	}
	if (AActor* Focus = R.FocusTag != NAME_None ? FindActorByTag(R.FocusTag) : nullptr)
	{
		// Only the position is stored, not the actor, so this focus point does not follow later
		// movement.
		Goal->FocusLocation = Focus->Location;
		// An NPC is looked at in the eyes.
		if (bFull && Focus->HasFlag2(AF2_IsAIPawn))
			if (AEPawn* Body = Cast<AEPawn>(Focus))
			{
				FVector Direction;
				Body->GetViewPoint(Goal->FocusLocation, Direction, nullptr);
			}
	}
	Goal->Tag = R.Tag;
	Goal->Anim = R.Anim;
	Goal->SetFlag(0x1, R.bFlag1);
	Goal->FloatParam1 = R.Setting1;
	Goal->MoveFlag = R.Move;
	Goal->StartLocation = R.Third;
	Goal->WaitFlag = R.Wait;
	return Goal;
}

static void intAEPatternexecAddCharacterGoal(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	AEPattern::FCharacterGoalRequest R;
	ReadCharacterGoalHead(Stack, R);
	const INT Index = R.Index;
	// The optional operands are read to the end before the goal is attempted, so the early return
	// below leaves no operand unread.
	P_GET_OPT(FLOAT, Setting5, 0.f)
	P_GET_OPT(FLOAT, Setting6, -1.f)
	P_FINISH
	AEPattern* P = GoalSelf(Self, Stack);
	UEGoal* Goal = P ? P->BeginCharacterGoal(R, 0) : nullptr;
	// A goal here means the index led to an AI controller, which the unchecked GetNpcCharacter
	// call below relies on.
	if (!Goal) return;
	Goal->FloatParam3 = Setting5;
	Goal->FloatParam4 = Setting6;
	// The scene's goal is what the character does from now on, in place of its default.
	P->GetNpcCharacter(Index)->AddGoal(Goal, 1);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecAddCharacterGoal, 1440)

static void intAEPatternexecAddCharacterGoalFull(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	AEPattern::FCharacterGoalRequest R;
	ReadCharacterGoalHead(Stack, R);
	const INT Index = R.Index;
	UBOOL Flags[5] = {};
	// These five have no default and must be read between the shared head and the optional
	// operands.
	for (UBOOL& F : Flags) appStepOperand(Stack, Stack.Object, F);
	P_GET_OPT(INT, Further, 0)
	P_GET_OPT(FLOAT, Setting4, -1.f)
	P_GET_OPT(UObject*, Sound, nullptr)
	P_GET_OPT(INT, Setting9, -1)
	P_GET_OPT(UObject*, SecondReference, nullptr)
	P_GET_OPT(FLOAT, Setting5, -1.f)
	P_GET_OPT(UBOOL, bFlag200, 0)
	P_GET_OPT(FLOAT, Setting6, -1.f)
	P_GET_OPT(UBOOL, bFlag8000, 0)
	P_FINISH
	(void)SecondReference;
	AEPattern* P = GoalSelf(Self, Stack);
	UEGoal* Goal = P ? P->BeginCharacterGoal(R, 1) : nullptr;
	if (!Goal) return;
	const UBOOL bAnim = R.Type == GOAL_Anim;
	// Flags[0] goes to 0x4 and so on up to Flags[4] to 0x40; bit 0x1 was already set from the
	// shared head.
	const DWORD Bits[5] = {0x4, 0x8, 0x10, 0x20, 0x40};
	for (INT i = 0; i < 5; ++i) Goal->SetFlag(Bits[i], Flags[i]);
	Goal->IntParam1 = Further;
	Goal->FloatParam2 = Setting4;
	// -1 stands for "not given": an animation goal then gets 1 and other types 0, while an
	// explicit 0 is kept.
	Goal->IntParam6 = Setting9 == -1 ? (bAnim ? 1 : 0) : Setting9;
	// The 0.2 default is for animation goals only; other types keep the -1.
	Goal->FloatParam3 = Setting5 == -1.f && bAnim ? 0.2f : Setting5;
	Goal->SetFlag(0x200, bFlag200);
	Goal->FloatParam4 = Setting6;
	Goal->SetFlag(0x8000, bFlag8000);
	Goal->SetFlag(GF_FromGenericNative, 1);
	Goal->PatrolPoint = -1;
	// An animation spoken over lasts as long as its line: the rate stretches it to the sound.
	Goal->GoalDuration = -1.f;
	AEAIController* C = P->GetNpcCharacter(Index);
	if (USound* Line = Cast<USound>(Sound); Line && bAnim)
	{
		const FLOAT Length = Line->GetDuration();
		const FLOAT AnimLength = C->Pawn->GetAnimDuration(R.Anim);
		// An animation of 2 seconds under a line of 4 gives 0.5, half speed. If either length is
		// zero the field stays at -1.
		if (Length > 0.f && AnimLength > 0.f) Goal->GoalDuration = AnimLength / Length;
	}
	if (R.Type == GOAL_Shoot)
	{
		// The alert is raised after BeginCharacterGoal has made its busy check, so it cannot
		// refuse this same goal. A character without a pattern still gets the flag.
		if (AEPattern* Theirs = dynamic_cast<AEPattern*>(C->Pattern)) Theirs->OnAlertRaised(0);
		Goal->SetFlag(GoalFlagAlerting, 1);
	}
	C->AddGoal(Goal, 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecAddCharacterGoalFull, 1439)

static void intAEPatternexecAddAnimGoal(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Pattern and pawn are resolved before the operands because the default for Where is the
	// pawn's location.
	AEPattern* P = GoalSelf(Self, Stack);
	APawn* Owner = P ? P->GetPawn() : nullptr;
	P_GET(FName, ID)
	P_GET_OPT(UObject*, Reference, nullptr)
	P_GET_OPT(BYTE, Priority, 10)
	P_GET_OPT(FName, Anim, NAME_None)
	P_GET_OPT(BYTE, Wait, MOVE_NotSpecified)
	P_GET_OPT(AActor*, Target, nullptr)
	P_GET_OPT(FVector, Focus, FVector(0.f, 0.f, 0.f))
	P_GET_OPT(UBOOL, bFlag4, 0)
	P_GET_OPT(FLOAT, Setting2, 0.f)
	P_GET_OPT(FVector, Where, Owner ? Owner->Location : FVector(0.f, 0.f, 0.f))
	P_GET_OPT(FVector, Third, FVector(0.f, 0.f, 0.f))
	P_GET_OPT(UBOOL, bFlag8, 1)
	P_GET_OPT(UObject*, FirstReference, nullptr)
	P_GET_OPT(INT, Setting8, -1)
	UBOOL Flags[5] = {};
	// These five sit in the middle of the optional operands and must be read at this point.
	for (UBOOL& F : Flags) appStepOperand(Stack, Stack.Object, F);
	// Read only to move past its operand, as are Reference and FirstReference; none of the three
	// reaches the goal.
	P_GET_OPT(UObject*, SecondReference, nullptr)
	P_GET_OPT(FLOAT, Setting3, 1.f)
	P_GET_OPT(FLOAT, Setting5, 0.2f)
	P_GET_OPT(UBOOL, bFlag800, 0)
	P_GET_OPT(UBOOL, bFlag1000, 0)
	P_GET_OPT(INT, Setting9, 1)
	P_GET_OPT(UBOOL, bFlag8000, 0)
	P_FINISH
	(void)Reference;
	(void)FirstReference;
	(void)SecondReference;
	UEGoal* Goal = P ? P->MakeOwnerGoal(GOAL_Anim, ID, Priority) : nullptr;
	if (!Goal) return;
	Goal->Anim = Anim;
	Goal->WaitFlag = Wait;
	Goal->Target = Target;
	Goal->FocusLocation = Focus;
	Goal->SetFlag(0x4, bFlag4);
	Goal->GoalTime = Setting2;
	Goal->GoalLocation = Where;
	Goal->StartLocation = Third;
	Goal->SetFlag(0x8, bFlag8);
	Goal->PatrolPoint = Setting8;
	// The bits are not in rising order: Flags[1] sets 0x20 and Flags[2] sets 0x2. Bits 0x4 and 0x8
	// have operands of their own.
	const DWORD Bits[5] = {0x1, 0x20, 0x2, 0x80, 0x100};
	for (INT i = 0; i < 5; ++i) Goal->SetFlag(Bits[i], Flags[i]);
	Goal->GoalDuration = Setting3;
	Goal->FloatParam3 = Setting5;
	Goal->SetFlag(0x800, bFlag800);
	Goal->SetFlag(0x1000, bFlag1000);
	Goal->IntParam6 = Setting9;
	Goal->SetFlag(0x8000, bFlag8000);
	// A crouched body plays it crouched.
	Goal->MoveFlag = Owner && (Owner->PawnFlags & (PF_WantsToCrouch | PF_IsCrouched)) ? BYTE(MOVE_CrouchWalk) : BYTE(MOVE_StandWalk);
	P->Controller->AddGoal(Goal, 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecAddAnimGoal, 1444)

static void intAEPatternexecModifyOwnerGoal(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Every optional operand here has a value meaning "leave it": this vector, 2 for flags, None
	// for names, null for the target. The native can therefore replace a target or an animation
	// but not clear it.
	const FVector Unchanged(-1.f, -1.f, -1.f);
	P_GET(FName, ID)
	P_GET_OPT(BYTE, Move, MOVE_NotSpecified)
	P_GET_OPT(FVector, Where, Unchanged)
	P_GET_OPT(FVector, Focus, Unchanged)
	P_GET_OPT(BYTE, Flag1, 2)
	P_GET_OPT(AActor*, Target, nullptr)
	P_GET_OPT(BYTE, Flag4, 2)
	P_GET_OPT(FName, Anim, NAME_None)
	P_GET_OPT(FLOAT, Setting1, -1.f)
	P_GET_OPT(FName, AnimB, NAME_None)
	P_GET_OPT(BYTE, Flag8, 2)
	P_GET_OPT(BYTE, Flag40, 2)
	P_GET_OPT(BYTE, Flag80, 2)
	P_GET_OPT(INT, Setting7, 2)
	P_GET_OPT(FName, Tag, NAME_None)
	P_GET_OPT(INT, Further, 0)
	P_GET_OPT(FLOAT, Setting5, -1.f)
	P_GET_OPT(FLOAT, Setting6, -1.f)
	P_GET_OPT(INT, Setting10, -1)
	P_FINISH
	AEPattern* P = GoalSelf(Self, Stack);
	UEGoalList* List = P && P->Controller ? P->Controller->GoalList : nullptr;
	// Without the None test, the search could match a goal that has no name.
	if (ID == NAME_None || !List) return;
	// The first goal with this name is changed in place; a later one with the same name is left
	// alone.
	UEGoal* G = List->Head;
	while (G && G->GoalName != ID) G = G->NextGoal;
	if (!G) return;
	if (Move != MOVE_NotSpecified)
	{
		// For an alerted owner a crouched walk becomes a crouched jog; other modes pass unchanged.
		// The result goes to both the move and the wait flag.
		const BYTE Mode = Move == MOVE_CrouchWalk && P->IsAlerted() ? BYTE(MOVE_CrouchJog) : Move;
		G->MoveFlag = Mode;
		G->WaitFlag = Mode;
	}
	if (!IsUnchanged(Where)) G->GoalLocation = Where;
	if (!IsUnchanged(Focus)) G->FocusLocation = Focus;
	ApplyFlag(*G, 0x1, Flag1);
	if (Target) G->Target = Target;
	ApplyFlag(*G, 0x4, Flag4);
	if (Anim != NAME_None) G->Anim = Anim;
	// Zero is a real value here; only negative numbers leave the field alone.
	if (Setting1 >= 0.f) G->FloatParam1 = Setting1;
	if (AnimB != NAME_None) G->AnimB = AnimB;
	ApplyFlag(*G, 0x8, Flag8);
	ApplyFlag(*G, 0x40, Flag40);
	ApplyFlag(*G, 0x80, Flag80);
	// Only 0 and 1 are stored, so the default of 2 changes nothing.
	if (Setting7 >= 0 && Setting7 < 2) G->PatrolPath = Setting7;
	if (Tag != NAME_None) G->Tag = Tag;
	// Zero means "leave it", so this field cannot be set back to 0 here. It goes to IntParam3,
	// whereas the full character native stores its Further in IntParam1.
	if (Further != 0) G->IntParam3 = Further;
	if (Setting5 >= 0.f) G->FloatParam3 = Setting5;
	if (Setting6 >= 0.f) G->FloatParam4 = Setting6;
	if (Setting10 >= 0) G->IntParam7 = Setting10;
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecModifyOwnerGoal, 1471)
