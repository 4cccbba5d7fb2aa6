// The level's behaviour patterns: spawned once on the first full tick, then
// addressed by name by gameplay objects, volumes, AI zones and paths.
#include "gameplay/Rules/TesseraLevelInfo.h"

#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "gameplay/Rules/TesseraGameInfo.h"
#include "game/Rules/TesseraLevelGameplay.h"

void ATesseraLevelInfo::SpawnPatterns()
{
	StartFlags |= LSF_PatternsSpawned;
	if (!Level) return;
	FTesseraLevelGameplay& Gameplay = appTesseraLevelGameplay();
	auto Spawn = [&](UClass* Class) -> AActor* {
		AActor* A = Level->SpawnActor(Class, NAME_None, FVector(0.f, 0.f, 0.f), FRotator(0, 0, 0));
		// Something of another class is left to the level; the entry stays without a pattern.
		return A && Gameplay.IsPattern(A) ? A : nullptr;
	};
	if (MasterPatternClass) MasterPattern = Spawn(MasterPatternClass);
	for (INT i = 0; i < PatternList.Num(); ++i)
	{
		UClass* Class = PatternList(i).PatternClass;
		if (!Class || Class == MasterPatternClass) continue;
		AActor* Pattern = Spawn(Class);
		// The spawn may run script that grows the list.
		if (i >= PatternList.Num()) break;
		PatternList(i).Pattern = Pattern;
		if (Pattern) Gameplay.SetPatternIgnoresMembers(Pattern, PatternList(i).IgnoresMemberState());
	}
}

void ATesseraLevelInfo::SendPatternEvent(FName Name, FName Label, APawn* Instigator)
{
	FTesseraLevelGameplay& Gameplay = appTesseraLevelGameplay();
	for (INT i = 0; i < PatternList.Num(); ++i)
	{
		const FPatternEntry& Entry = PatternList(i);
		if (Entry.Name != Name || !Entry.Pattern || Gameplay.IsPatternFinished(Entry.Pattern)) continue;
		AActor* Pattern = Entry.Pattern;
		// Nobody left to play it: the event would start a behaviour without actors.
		if (!Entry.IgnoresMemberState() && Gameplay.AreMembersOutOfAction(Pattern)) return;
		AController* By = Instigator ? Cast<APlayerController>(Instigator->Controller) : nullptr;
		if (!By)
		{
			TArray<APlayerController*> Players;
			GetPlayerControllers(Players);
			By = Players.Num() ? Players(0) : nullptr;
		}
		Gameplay.GotoPatternLabel(Pattern, Label, By);
		return;
	}
}

UBOOL ATesseraLevelInfo::GetPatternName(INT Index, FName& Name) const
{
	if (Index < 0 || Index >= PatternList.Num()) return 0;
	Name = PatternList(Index).Name;
	return 1;
}

void ATesseraLevelInfo::GetVariableDebugText(FString& Text, INT Index)
{
	const INT N = PatternList.Num();
	if (N == 0) return;
	// A negative index counts from the end, as the HUD steps back through the list.
	const INT Wrapped = ((Index % (N + 3)) + (N + 3)) % (N + 3);
	if (Wrapped == 0) return;
	UObject* Subject = nullptr;
	const TCHAR* Event = nullptr;
	if (Wrapped <= N)
	{
		Subject = PatternList(Wrapped - 1).Pattern;
		Event = TEXT("GetVariableValueStrings");
	}
	else if (Wrapped == N + 1)
	{
		Subject = LevelVariables;
		Event = TEXT("GetLevelVariableValueStrings");
	}
	else
	{
		ATesseraGameInfo* Rules = Cast<ATesseraGameInfo>(Game);
		Subject = Rules ? Rules->GetGameVariables() : nullptr;
		Event = TEXT("GetGameVariableValueStrings");
	}
	if (!Subject) return;
	FString Answer;
	if (AActor* Actor = Cast<AActor>(Subject)) Actor->RaiseEvent(FName(Event), &Answer);
	else if (UFunction* Function = Subject->FindFunction(FName(Event))) Subject->CallScriptEvent(Function, &Answer);
	Text += Subject->GetName();
	Text += TEXT("LINE_BREAK");
	Text += Answer;
	Text += TEXT("LINE_BREAK");
}
