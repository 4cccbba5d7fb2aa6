#include "gameplay/Rules/EMissionManager.h"

#include "../ScriptMembers.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Localization.h"
#include "engine/Audio/Sound.h"
#include "engine/Game/MapNames.h"
#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/ConfigCache.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "game/Rules/TesseraLevelInfo.h"

IMPLEMENT_CLASS(UEMissionManager)
IMPLEMENT_CLASS(UEGlobalMissionManager)

namespace
{
	const UBOOL GMissionClassesInstalled = appInstallStaticClassAccessor(TEXT("UEMissionManager"), &UEMissionManager::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("UEGlobalMissionManager"), &UEGlobalMissionManager::StaticClass);

	struct FHudParms { INT Code; INT Flag; UObject* Object; };

	constexpr FLOAT SilentLineSeconds = 5.f;
	// Bits of a pawn's statistics flags: left out of the statistics; counting against the score.
	constexpr BYTE PawnStatExcluded = 0x2;
	constexpr BYTE PawnStatSpoilsScore = 0x8;

	UBOOL SameText(const FString& A, const FString& B) { return appStricmp(*A, *B) == 0; }

	UBOOL IsDeathKind(BYTE Kind) { return Kind == 2 || Kind == 5; }

	// A pawn's statistics flags, a byte its script-side class may declare ("StatFlags").
	BYTE PawnStatFlags(UObject* Object)
	{
		APawn* Pawn = Cast<APawn>(Object);
		if (!Pawn || !Pawn->IsPawnActor()) return 0;
		const BYTE* Flags = appScriptMemberSlot<BYTE>(Pawn, TEXT("StatFlags"), UByteProperty::StaticClass());
		return Flags ? *Flags : 0;
	}


	const TCHAR* const LoadoutKeys[MISSION_LOADOUT_COUNTS] = {
		TEXT("AttachForegrip"), TEXT("AttachLauncher"), TEXT("AttachSniper"), TEXT("AttachShotgun"),
		TEXT("AmmoClipGH20k"), TEXT("AmmoClipHG"), TEXT("AmmoClipShotgun"), TEXT("AmmoClipSniper"),
		TEXT("StickyCamera"), TEXT("ShockDart"), TEXT("GazGrenade"), TEXT("ImpactRing"),
		TEXT("FragGrenade"), TEXT("FlashGrenade"), TEXT("SmokeGrenade"), TEXT("WallMine"),
	};
	const TCHAR* const LoadoutSections[] = {
		nullptr, TEXT("LOADOUT_STEALTH"), TEXT("LOADOUT_ASSAULT"), TEXT("LOADOUT_HOST"),
		TEXT("LOADOUT_CLIENT"), TEXT("LOADOUT_HOST_ELITE"), TEXT("LOADOUT_CLIENT_ELITE"),
	};
	const TCHAR* const AttachNames[] = {
		nullptr, TEXT("EAttachType_Standard"), TEXT("EAttachType_Launcher"), TEXT("EAttachType_Sniper"), TEXT("EAttachType_Shotgun"),
	};

	ATesseraLevelInfo* GameLevelInfoOf(AController* C) { return C ? Cast<ATesseraLevelInfo>(C->LevelInfo) : nullptr; }

	FString CurrentMapName(AController* C)
	{
		ULevel* Level = C ? C->Level : nullptr;
		return Level ? appMapNameWithoutExtension(*Level->URL.Map, appCatalogueMapExtension()) : FString();
	}
}

UEMissionManager* appMissionManagerOf(AController* C)
{
	UObject** Slot = appScriptMemberSlot<UObject*>(C, TEXT("MissionManager"), UObjectProperty::StaticClass());
	return Slot ? Cast<UEMissionManager>(*Slot) : nullptr;
}

void appSetMissionManager(AController* C, UEMissionManager* M)
{
	if (UObject** Slot = appScriptMemberSlot<UObject*>(C, TEXT("MissionManager"), UObjectProperty::StaticClass())) *Slot = M;
}

UEMissionManager* appCreateMissionManager(AController* C)
{
	if (!C) return nullptr;
	UEMissionManager* M = ConstructObject<UEMissionManager>(UEMissionManager::StaticClass(), C);
	if (!M) return nullptr;
	M->Init();
	appSetMissionManager(C, M);
	return M;
}

UEGlobalMissionManager* appGlobalMissionManagerOf(AController* C)
{
	ATesseraLevelInfo* Info = GameLevelInfoOf(C);
	return Info ? Cast<UEGlobalMissionManager>(Info->GlobalMissionManager) : nullptr;
}

UEGlobalMissionManager* appCreateGlobalMissionManager(AController* C)
{
	ATesseraLevelInfo* Info = GameLevelInfoOf(C);
	if (!Info) return nullptr;
	if (!Info->GlobalMissionManager)
		Info->GlobalMissionManager = ConstructObject<UEGlobalMissionManager>(UEGlobalMissionManager::StaticClass(), Info->GetOuter());
	return Cast<UEGlobalMissionManager>(Info->GlobalMissionManager);
}

void UEMissionManager::Init()
{
	Owner = Cast<AController>(GetOuter());
	GlobalManager = appGlobalMissionManagerOf(Owner);
	if (GlobalManager) GlobalManager->AddPlayer(Owner);
}

void UEMissionManager::SendHudEvent(INT Code)
{
	FHudParms Parms{Code, 0, nullptr};
	if (Owner) Owner->RaiseEvent(FName(TEXT("SendHudEvent")), &Parms);
}

// --- Loadouts ---------------------------------------------------------------------------------

void UEMissionManager::ReadLoadout(const FString& MapName, BYTE Type)
{
	FString File = TEXT("Equipments");
	if (const FStartMap* Map = appStartMapList().FindByName(*MapName))
		if (Map->UseCustomEquipment) File = Map->GetMapIni();
	LoadoutType = Type;
	if (Type == LT_ClassDefaults)
	{
		LoadConfig(0, nullptr, *File);
		return;
	}
	if (Type >= sizeof(LoadoutSections) / sizeof(LoadoutSections[0]) || !GConfig) return;
	const TCHAR* Section = LoadoutSections[Type];
	TCHAR Attach[64] = {};
	if (GConfig->GetString(Section, TEXT("StartupAttach"), Attach, 64, *File))
		for (BYTE Kind = SA_Standard; Kind <= SA_Shotgun; ++Kind)
			if (appStricmp(Attach, AttachNames[Kind]) == 0) StartupAttach = Kind;
	for (INT i = 0; i < MISSION_LOADOUT_COUNTS; ++i)
	{
		INT Count = 0;
		// A map's own ini is outside data: a negative count gives nothing rather than taking away.
		if (GConfig->GetInt(Section, LoadoutKeys[i], Count, *File)) LoadoutCounts[i] = Count < 0 ? 0 : Count;
	}
}

INT UEMissionManager::GetLoadoutCount(const TCHAR* Key) const
{
	for (INT i = 0; i < MISSION_LOADOUT_COUNTS; ++i)
		if (appStricmp(Key, LoadoutKeys[i]) == 0) return LoadoutCounts[i];
	return -1;
}

// --- Statistics and the score -----------------------------------------------------------

void UEMissionManager::AddStat(BYTE Kind, UObject* Object)
{
	if (IsDeathKind(Kind))
	{
		if (PawnStatFlags(Object) & PawnStatExcluded) return;
		for (INT i = 0; i < Stats.Num(); ++i)
			if (Stats(i).Object == Object && (Stats(i).Kind == 0 || Stats(i).Kind == 3))
			{
				Stats.Remove(i);
				break;
			}
	}
	if (Object)
		for (INT i = 0; i < Stats.Num(); ++i)
		{
			FMissionStat& S = Stats(i);
			if (S.Object != Object) continue;
			if (S.Kind == Kind) return;
			if ((S.Kind == 1 || S.Kind == 4) && IsDeathKind(Kind))
			{
				S.Kind = Kind;
				return;
			}
		}
	FMissionStat S;
	S.Kind = Kind;
	S.Object = Object;
	Stats.AddItem(S);
}

INT UEMissionManager::GetStatCount(BYTE Kind) const
{
	INT Count = 0;
	for (INT i = 0; i < Stats.Num(); ++i) Count += Stats(i).Kind == Kind;
	return Count;
}

INT UEMissionManager::ComputeMissionScore(INT& GoalCount, INT& CompletedGoals) const
{
	// Summed wide: points and weights come from script and may be anything.
	SQWORD Score = 0;
	GoalCount = Goals.Num();
	for (INT i = 0; i < Goals.Num(); ++i)
		if (Goals(i).State == MGS_Completed)
		{
			++CompletedGoals;
			Score += Goals(i).Points;
		}
	for (INT Kind = 0; Kind < MISSION_STAT_KINDS; ++Kind)
		if (Kind < StatWeights.Num()) Score += static_cast<SQWORD>(GetStatCount(static_cast<BYTE>(Kind))) * StatWeights(Kind);
	INT Result = Score < 0 ? 0 : Score > 99 ? 100 : static_cast<INT>(Score);
	if (GetStatCount(5) > 1) Result = 0;
	for (INT i = 0; i < Stats.Num(); ++i)
		if (IsDeathKind(Stats(i).Kind) && (PawnStatFlags(Stats(i).Object) & PawnStatSpoilsScore)) Result = 0;
	if (ScoreFlags & MSF_NoScore) Result = 0;
	return Result;
}

// --- Goals, notes and data ----------------------------------------------------------------

INT UEMissionManager::FindGoalIndex(const FString& Key) const
{
	for (INT i = 0; i < Goals.Num(); ++i)
		if (SameText(Goals(i).Key, Key)) return i;
	return INDEX_NONE;
}

const FMissionGoal* UEMissionManager::FindGoal(const FString& Key) const
{
	const INT i = FindGoalIndex(Key);
	return i == INDEX_NONE ? nullptr : &Goals(i);
}

void UEMissionManager::AddGoal(const FMissionGoal& Goal)
{
	if (FindGoalIndex(Goal.Key) != INDEX_NONE) return;
	FMissionGoal Added = Goal;
	Added.State = MGS_Open;
	Goals.AddItem(Added);
	ChangeFlags |= MCF_GoalsChanged;
	SendHudEvent(MHE_GoalsChanged);
	if (GlobalManager) GlobalManager->BroadcastGoal(Owner, Added);
}

void UEMissionManager::SetGoalState(const FString& Key, BYTE State)
{
	const INT i = FindGoalIndex(Key);
	if (i == INDEX_NONE) return;
	Goals(i).State = State;
	ChangeFlags |= MCF_GoalsChanged;
	SendHudEvent(MHE_GoalsChanged);
	if (GlobalManager) GlobalManager->BroadcastGoalState(Owner, Goals(i));
}

void UEMissionManager::AppendNote(const FMissionNote& Note)
{
	for (INT i = 0; i < Notes.Num(); ++i)
		if (SameText(Notes(i).Text, Note.Text)) return;
	Notes.AddItem(Note);
	ChangeFlags |= MCF_NotesChanged;
	SendHudEvent(MHE_NotesChanged);
	if (GlobalManager) GlobalManager->BroadcastNote(Owner, Note);
}

void UEMissionManager::AddNote(const TCHAR* File, const TCHAR* Section, const TCHAR* Key)
{
	FMissionNote Note;
	Note.Text = Localize(Section, Key, File);
	Note.File = File;
	Note.Section = Section;
	Note.Key = Key;
	AppendNote(Note);
}

void UEMissionManager::AddNoteText(const FString& Text)
{
	FMissionNote Note;
	Note.Text = Text;
	AppendNote(Note);
}

void UEMissionManager::AddData(INT Kind, UObject* Object, const FString& Name, const FString& Text)
{
	for (INT i = 0; i < DataEntries.Num(); ++i)
	{
		const FMissionData& D = DataEntries(i);
		if (Kind == 1 ? (D.Kind == 1 && SameText(D.Name, Name) && SameText(D.Text, Text)) : D.Object == Object) return;
	}
	FMissionData Data;
	Data.Kind = Kind;
	Data.Object = Object;
	Data.MapName = CurrentMapName(Owner);
	Data.Name = Name;
	Data.Text = Text;
	DataEntries.AddItem(Data);
	if (GlobalManager) GlobalManager->BroadcastData(Owner, Data);
}

void UEMissionManager::ReceiveGoal(const FMissionGoal& Goal)
{
	Goals.AddItem(Goal);
	ChangeFlags |= MCF_GoalsChanged;
	SendHudEvent(MHE_GoalsChanged);
}

void UEMissionManager::ReceiveGoalState(const FMissionGoal& Goal)
{
	const INT i = FindGoalIndex(Goal.Key);
	if (i == INDEX_NONE) return;
	Goals(i).State = Goal.State;
	ChangeFlags |= MCF_GoalsChanged;
	SendHudEvent(MHE_GoalsChanged);
}

void UEMissionManager::ReceiveNote(const FMissionNote& Note)
{
	Notes.AddItem(Note);
	ChangeFlags |= MCF_NotesChanged;
	SendHudEvent(MHE_NotesChanged);
}

// --- Dialogue --------------------------------------------------------------------------------

void UEMissionManager::AddDialogLine(AActor* Speaker, BYTE Kind, const FString& Text, USound* Sound, BYTE Flags, const FString& Text2)
{
	if (DialogLines.Num() >= MISSION_DIALOG_QUEUE_LIMIT) return;
	FDialogLine Line;
	Line.Kind = Kind;
	Line.Flags = Flags;
	Line.Text = Text;
	Line.Text2 = Text2;
	Line.Sound = Sound;
	Line.Speaker = Speaker;
	Line.Duration = Sound ? Sound->GetDuration() : SilentLineSeconds;
	DialogLines.AddItem(Line);
	SendHudEvent(MHE_DialogLineQueued);
}

void UEMissionManager::PopDialogLine()
{
	if (DialogLines.Num()) DialogLines.Remove(0);
}

// --- The global mission manager ------------------------------------------------------------

void UEGlobalMissionManager::RemovePlayer(AController* Controller)
{
	for (INT i = Players.Num() - 1; i >= 0; --i)
		if (Players(i) == Controller) Players.Remove(i);
}

namespace
{
	// Nobody takes a controller off the list when it goes: one the level no
	// longer holds is passed over, told by its address alone (it may be freed).
	UBOOL IsInLevel(AController* Sender, AController* C)
	{
		ULevel* Level = Sender ? Sender->Level : nullptr;
		if (!Level) return 0;
		for (INT i = 0; i < Level->Actors.Num(); ++i)
			if (Level->Actors(i) == C) return !C->IsPendingDelete();
		return 0;
	}

	template <class F> void ForEachPartner(const TArray<AController*>& Players, AController* Sender, F Visit)
	{
		// A copy: a partner's HUD event may register or remove players.
		const TArray<AController*> Copy = Players;
		for (INT i = 0; i < Copy.Num(); ++i)
			if (Copy(i) != Sender && IsInLevel(Sender, Copy(i)))
				if (UEMissionManager* M = appMissionManagerOf(Copy(i))) Visit(*M);
	}
}

void UEGlobalMissionManager::BroadcastGoal(AController* Sender, const FMissionGoal& Goal)
{
	if (Goal.bPrivate) return;
	ForEachPartner(Players, Sender, [&](UEMissionManager& M) { M.ReceiveGoal(Goal); });
}

void UEGlobalMissionManager::BroadcastGoalState(AController* Sender, const FMissionGoal& Goal)
{
	if (Goal.bPrivate) return;
	ForEachPartner(Players, Sender, [&](UEMissionManager& M) { M.ReceiveGoalState(Goal); });
}

void UEGlobalMissionManager::BroadcastNote(AController* Sender, const FMissionNote& Note)
{
	ForEachPartner(Players, Sender, [&](UEMissionManager& M) { M.ReceiveNote(Note); });
}

void UEGlobalMissionManager::BroadcastData(AController* Sender, const FMissionData& Data)
{
	ForEachPartner(Players, Sender, [&](UEMissionManager& M) { M.ReceiveData(Data); });
}
