// The iterator natives behind script foreach loops, and the zone's force-active
// native. An iterator runs the loop body itself: after its parameters comes
// the offset of the loop's end, then the body, which ends in the next token
// (back for the next element) or leaves early through the pop token.
//
// Bytecode comes from packages, so the loop is bounded by the script: an end
// offset outside it, or a body that runs off its end without either token,
// halts the frame. A body that spawns matching actors does not keep the loop
// going: the level's list is walked only up to the count it had at the start.
// A body that destroys actors sees their emptied slots, so a destroyed actor
// is never visited and no live one is skipped.
#include "ActorNativeSupport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelStacks.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/World/Model.h"
#include "engine/World/TraceFlags.h"

namespace
{
	enum : BYTE
	{
		ITERATOR_Pop = 0x30,
		ITERATOR_Next = 0x31,
	};

	// Where each element goes and which elements may go there.
	struct FIteratorTarget
	{
		UObject** Variable = nullptr;
		UClass* BaseClass = nullptr;
		// The class the variable holds, when the operand said.
		UClass* VariableClass = nullptr;

		UBOOL Accepts(AActor* Candidate) const
		{
			return Candidate && !Candidate->IsPendingDestroy() && Candidate->IsA(BaseClass)
				&& (!VariableClass || Candidate->IsA(VariableClass));
		}
	};

	// The class and out parameters every iterator starts with.
	FIteratorTarget ReadIteratorTarget(FScriptFrame& Stack)
	{
		FIteratorTarget Target;
		UObject* ClassObject = nullptr;
		appStepOperand(Stack, Stack.Object, ClassObject);
		UObject* Local = nullptr;
		Target.Variable = appStepObjectOutParm(Stack, Local, Target.VariableClass);
		Target.BaseClass = Cast<UClass>(ClassObject);
		if (!Target.BaseClass) Target.BaseClass = AActor::StaticClass();
		return Target;
	}

	// Runs the loop after the parameters have been finished: Next gives the
	// following element that passes the iterator's test, or none at the end.
	template <class F> void RunForEach(FScriptFrame& Stack, const FIteratorTarget& Target, F&& Next)
	{
		const INT EndOffset = Stack.ReadWord();
		if (Stack.Halted) return;
		BYTE* const BodyStart = Stack.Code;
		// The end token must lie inside the script, at or after the body.
		if (Stack.CodeStart + EndOffset < BodyStart || Stack.CodeStart + EndOffset >= Stack.CodeEnd)
		{
			Stack.Logf(NAME_Critical, TEXT("Iterator end offset %i lies outside the script"), EndOffset);
			Stack.Halt();
			return;
		}
		alignas(16) BYTE Scratch[SCRIPT_BODY_SCRATCH];
		std::memset(Scratch, 0, sizeof(Scratch));
		FScriptScratchScope Scope(Scratch, sizeof(Scratch));
		for (;;)
		{
			if (Target.Variable) *Target.Variable = nullptr;
			AActor* Element = Next();
			if (!Element)
			{
				Stack.Code = Stack.CodeStart + EndOffset + 1;
				return;
			}
			if (Target.Variable) *Target.Variable = Element;
			while (!Stack.Halted && Stack.Code < Stack.CodeEnd && *Stack.Code != ITERATOR_Pop && *Stack.Code != ITERATOR_Next)
			{
				Stack.Step(Stack.Object, Scratch);
				appReleaseScratchResult(Scratch);
			}
			if (Stack.Halted) return;
			if (Stack.Code >= Stack.CodeEnd)
			{
				Stack.Logf(NAME_Critical, TEXT("Iterator body ran off the end of the script"));
				Stack.Halt();
				return;
			}
			if (*Stack.Code++ == ITERATOR_Pop) return;
			Stack.Code = BodyStart;
		}
	}

	// The level's actor list from First, up to the count it had when the loop began.
	struct FLevelListCursor
	{
		ULevel* Level;
		INT Index;
		INT End;
		FLevelListCursor(ULevel* InLevel, INT First) : Level(InLevel), Index(First), End(InLevel ? InLevel->Actors.Num() : 0) {}
		// The next entry, or false at the end; empty slots come back as none.
		UBOOL Advance(AActor*& Out)
		{
			if (!Level || Index >= End || Index >= Level->Actors.Num()) return 0;
			Out = Level->Actors(Index++);
			return 1;
		}
	};

	// Each level-list iterator: the list from First and a further test.
	template <class F> void ForEachListed(FScriptFrame& Stack, const FIteratorTarget& Target, ULevel* Level, INT First, F&& Test)
	{
		FLevelListCursor Cursor(Level, First);
		RunForEach(Stack, Target, [&]() -> AActor* {
			AActor* Candidate = nullptr;
			while (Cursor.Advance(Candidate))
				if (Target.Accepts(Candidate) && Test(Candidate)) return Candidate;
			return nullptr;
		});
	}

	// The actors of the collision hash within Radius of Location; the hit
	// list lives on the scratch stack until the loop ends, however it ends.
	template <class F> void ForEachInRadius(FScriptFrame& Stack, const FIteratorTarget& Target, ULevel* Level,
		const FVector& Location, FLOAT Radius, F&& Test)
	{
		FScopedStackMark Mark(GScratchStack);
		FCheckResult* Link = Level && Level->CollisionHash
			? Level->CollisionHash->ActorRadiusCheck(GScratchStack, Location, Radius, 0) : nullptr;
		RunForEach(Stack, Target, [&]() -> AActor* {
			while (Link)
			{
				AActor* Candidate = Link->Actor;
				Link = Link->Next;
				if (Target.Accepts(Candidate) && Test(Candidate)) return Candidate;
			}
			return nullptr;
		});
	}

	// In sight of Location: the line to the candidate meets nothing, or the candidate.
	UBOOL InSight(AActor* Source, AActor* Candidate, const FVector& Location, DWORD TraceFlags)
	{
		FCheckResult Hit = FreshCheckResult();
		const UBOOL bClear = Source->Level->SingleLineCheck(Hit, Source, Candidate->Location, Location, TraceFlags);
		return bClear || !Hit.Actor || Hit.Actor == Candidate;
	}

	ULevel* LevelOf(AActor* Actor) { return Actor ? Actor->Level : nullptr; }
}

static void intAActorexecAllActors(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	const FIteratorTarget Target = ReadIteratorTarget(Stack);
	P_GET(FName, MatchTag)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	ForEachListed(Stack, Target, LevelOf(Actor), 0,
		[&](AActor* Candidate) { return MatchTag == NAME_None || Candidate->Tag == MatchTag; });
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecAllActors, 304)

static void intAActorexecDynamicActors(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	const FIteratorTarget Target = ReadIteratorTarget(Stack);
	P_GET(FName, MatchTag)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	ULevel* Level = LevelOf(Actor);
	ForEachListed(Stack, Target, Level, Level ? Level->FirstDynamicActor : 0,
		[&](AActor* Candidate) { return MatchTag == NAME_None || Candidate->Tag == MatchTag; });
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecDynamicActors, 313)

static void intAActorexecChildActors(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	const FIteratorTarget Target = ReadIteratorTarget(Stack);
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	const INT Limit = Actor && Actor->Level ? Actor->Level->Actors.Num() : 0;
	ForEachListed(Stack, Target, LevelOf(Actor), 0, [&](AActor* Candidate) {
		// An actor is its own child. An owner chain never holds more actors
		// than the level, so a cycle of owners ends the walk.
		INT Steps = 0;
		for (AActor* Walk = Candidate; Walk && Steps <= Limit; Walk = Walk->Owner, ++Steps)
			if (Walk == Actor) return true;
		return false;
	});
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecChildActors, 305)

static void intAActorexecBasedActors(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	const FIteratorTarget Target = ReadIteratorTarget(Stack);
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	ForEachListed(Stack, Target, LevelOf(Actor), 0, [&](AActor* Candidate) { return Candidate->Base == Actor; });
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecBasedActors, 306)

static void intAActorexecTouchingActors(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	const FIteratorTarget Target = ReadIteratorTarget(Stack);
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	// The body may end touches, which reorders the list: walk the touches the
	// loop began with and take those still touching.
	TArray<AActor*> Touches;
	if (Actor) Touches = Actor->Touching;
	INT Index = 0;
	RunForEach(Stack, Target, [&]() -> AActor* {
		while (Index < Touches.Num())
		{
			AActor* Candidate = Touches(Index++);
			if (Actor->Touching.FindItemIndex(Candidate) != INDEX_NONE && Target.Accepts(Candidate)) return Candidate;
		}
		return nullptr;
	});
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecTouchingActors, 307)

static void intAActorexecRadiusActors(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	const FIteratorTarget Target = ReadIteratorTarget(Stack);
	P_GET(FLOAT, Radius)
	P_GET_OPT(FVector, Loc, Actor ? Actor->Location : FVector(0, 0, 0))
	P_FINISH
	ForEachListed(Stack, Target, LevelOf(Actor), 0, [&](AActor* Candidate) {
		const FLOAT Reach = Radius + Candidate->CollisionRadius;
		return (Candidate->Location - Loc).SizeSquared() < Reach * Reach;
	});
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecRadiusActors, 310)

static void intAActorexecVisibleActors(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	const FIteratorTarget Target = ReadIteratorTarget(Stack);
	P_GET(FLOAT, Radius)
	P_GET_OPT(FVector, Loc, Actor ? Actor->Location : FVector(0, 0, 0))
	P_FINISH
	ForEachListed(Stack, Target, LevelOf(Actor), 0, [&](AActor* Candidate) {
		if (Candidate->HasFlag3(AF3_Hidden)) return false;
		if (Radius != 0.f && (Candidate->Location - Loc).SizeSquared() >= Radius * Radius) return false;
		return InSight(Actor, Candidate, Loc, TF_Movers | TF_Level | TF_StopAtFirstHit) != 0;
	});
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecVisibleActors, 311)

static void intAActorexecVisibleCollidingActors(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	const FIteratorTarget Target = ReadIteratorTarget(Stack);
	P_GET(FLOAT, Radius)
	P_GET_OPT(FVector, Loc, Actor ? Actor->Location : FVector(0, 0, 0))
	P_GET(INT, bIgnoreHidden)
	P_GET(INT, bTraceActors)
	P_FINISH
	const DWORD Flags = bTraceActors ? DWORD(TF_Channel3 | TF_Volumes) : DWORD(TF_Movers | TF_Level | TF_Volumes);
	ForEachInRadius(Stack, Target, LevelOf(Actor), Loc, Radius, [&](AActor* Candidate) {
		if (bIgnoreHidden && Candidate->HasFlag3(AF3_Hidden)) return false;
		return InSight(Actor, Candidate, Loc, Flags) != 0;
	});
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecVisibleCollidingActors, 312)

static void intAActorexecCollidingActors(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	const FIteratorTarget Target = ReadIteratorTarget(Stack);
	P_GET(FLOAT, Radius)
	P_GET_OPT(FVector, Loc, Actor ? Actor->Location : FVector(0, 0, 0))
	P_FINISH
	ForEachInRadius(Stack, Target, LevelOf(Actor), Loc, Radius, [](AActor*) { return true; });
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecCollidingActors, 321)

static void intAZoneInfoexecZoneActors(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	const FIteratorTarget Target = ReadIteratorTarget(Stack);
	P_FINISH
	AZoneInfo* Zone = NativeSelf<AZoneInfo>(Self, Stack);
	ForEachListed(Stack, Target, LevelOf(Zone), 0, [&](AActor* Candidate) {
		// The level information stands for the zone of actors in no zone of their own.
		AActor* CandidateZone = Candidate->Region.Zone;
		return CandidateZone && (CandidateZone == Zone || CandidateZone == reinterpret_cast<AActor*>(Candidate->LevelInfo));
	});
}
IMPLEMENT_NATIVE_FUNCTION(intAZoneInfoexecZoneActors, 308)

static void intAZoneInfoexecForceActive(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	AZoneInfo* Zone = NativeSelf<AZoneInfo>(Self, Stack);
	ULevel* Level = LevelOf(Zone);
	if (!Level) return;
	// A zone number the level's model has no zone for (or past the masks' 128
	// zones) marks nothing.
	const INT Number = Zone->Region.ZoneNumber;
	if (Level->Model && Number >= Level->Model->ZoneCount) return;
	Level->FrameZoneMask.Add(Number);
}
IMPLEMENT_NATIVE_FUNCTION(intAZoneInfoexecForceActive, 309)

FNativeSymbol GActorIteratorNativeSymbols[] = {
	ACTOR_NATIVE_SYMBOL(AActor, AllActors)
	ACTOR_NATIVE_SYMBOL(AActor, DynamicActors)
	ACTOR_NATIVE_SYMBOL(AActor, ChildActors)
	ACTOR_NATIVE_SYMBOL(AActor, BasedActors)
	ACTOR_NATIVE_SYMBOL(AActor, TouchingActors)
	ACTOR_NATIVE_SYMBOL(AActor, RadiusActors)
	ACTOR_NATIVE_SYMBOL(AActor, VisibleActors)
	ACTOR_NATIVE_SYMBOL(AActor, VisibleCollidingActors)
	ACTOR_NATIVE_SYMBOL(AActor, CollidingActors)
	{nullptr, nullptr}};

FNativeSymbol GZoneInfoNativeSymbols[] = {
	ACTOR_NATIVE_SYMBOL(AZoneInfo, ZoneActors)
	ACTOR_NATIVE_SYMBOL(AZoneInfo, ForceActive)
	{nullptr, nullptr}};
