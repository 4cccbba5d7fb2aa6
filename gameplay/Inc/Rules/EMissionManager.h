// UEMissionManager: what one player knows of the mission and what its review
// scores: the goals, notes and data entries, the statistics of the player's
// actions, the queue of subtitled dialogue lines, the count-down and the
// mission's result. UEGlobalMissionManager copies what one player learns to
// every other player of the level.
#pragma once

#include "core/Object/UnObject.h"
#include "core/Object/UnClass.h"
#include "core/Base/Strings.h"

class AActor;
class AController;
class AEWeapon;
class APawn;
class USound;
class UEGlobalMissionManager;

struct FMissionStat
{
	BYTE Kind = 0;
	UObject* Object = nullptr;
};

enum EMissionGoalState : BYTE
{
	MGS_Open = 0,
	MGS_Completed = 1,
};

struct FMissionGoal
{
	FString Text1, Text2, Text3;
	// Goals are told apart by it, without regard to case.
	FString Key;
	BYTE Category = 0;
	BYTE bPrivate = 0;
	INT Points = 0;
	INT Value1 = 0;
	BYTE State = MGS_Open;
	INT Value2 = 0;
	FString Text4;
};

struct FMissionNote
{
	FString Text;
	// Where the text came from; empty for a note given as text.
	FString File, Section, Key;
};

struct FMissionData
{
	INT Kind = 0;
	UObject* Object = nullptr;
	FString MapName;
	FString Name;
	FString Text;
};

struct FDialogLine
{
	BYTE Kind = 0;
	BYTE Flags = 0;
	FString Text;
	FString Text2;
	USound* Sound = nullptr;
	AActor* Speaker = nullptr;
	FLOAT Duration = 0.f;
	FLOAT Elapsed = 0.f;

	// How many letters of Text the HUD shows: all of them once the line's time is up.
	INT RevealedLetters() const;
};

enum EMissionChangeFlags : DWORD
{
	MCF_GoalsChanged = 0x1,
	MCF_NotesChanged = 0x2,
};

enum EMissionScoreFlags : BYTE
{
	MSF_NoScore = 0x1,
};

// What the owner's HUD is told (through the controller's "SendHudEvent").
enum EMissionHudEvent : INT
{
	MHE_GoalsChanged = 11,
	MHE_NotesChanged = 13,
	MHE_DialogLineQueued = 24,
};

// 0 while the mission runs, 1 a success, any other value a failure.
enum EMissionResult : BYTE
{
	MR_Running = 0,
	MR_Success = 1,
	MR_Failure = 2,
};

// The loadout a player starts with: which main-gun attachment is on, and the counts.
enum EStartupAttach : BYTE
{
	SA_None = 0,
	SA_Standard = 1,
	SA_Launcher = 2,
	SA_Sniper = 3,
	SA_Shotgun = 4,
};

enum ELoadoutType : BYTE
{
	LT_ClassDefaults = 0,
	LT_Stealth = 1,
	LT_Assault = 2,
	LT_Host = 3,
	LT_Client = 4,
	LT_HostElite = 5,
	LT_ClientElite = 6,
};

enum
{
	MISSION_LOADOUT_COUNTS = 16,
	MISSION_STAT_KINDS = 9,
	// The statistic kind the HUD counts as alarms raised.
	MISSION_STAT_ALARM = 8,
	// A queue nobody pops (no HUD) stops growing here; the newest lines are the ones dropped.
	MISSION_DIALOG_QUEUE_LIMIT = 64,
	// The most statistics of one kind a travel record restores (the text may be a save's).
	MISSION_TRAVEL_STAT_LIMIT = 4096,
};

class UEMissionManager : public UObject
{
	DECLARE_CLASS(UEMissionManager, UObject, CLASS_Config, Tessera)
	// The loadout fields are the class's configuration: the class defaults' loadout reads them.
	void StaticConstructor();

	AController* Owner = nullptr;
	UEGlobalMissionManager* GlobalManager = nullptr;
	BYTE StartupAttach = SA_None;
	// In the order of the loadout keys ("AttachForegrip" ... "WallMine").
	INT LoadoutCounts[MISSION_LOADOUT_COUNTS] = {};
	// The most inventory slots GiveLoadoutItems may fill; -1 for no limit.
	INT MaxNewSlots = -1;
	// The map whose loadout was chosen last.
	FString LoadoutMap;
	BYTE LoadoutType = LT_ClassDefaults;
	TArray<FMissionStat> Stats;
	// Score weights of the statistic kinds 0..8; a kind without an entry weighs 0.
	TArray<INT> StatWeights;
	BYTE ScoreFlags = 0;
	TArray<FMissionGoal> Goals;
	TArray<FMissionNote> Notes;
	TArray<FMissionData> DataEntries;
	TArray<FDialogLine> DialogLines;
	// While set, the scenes' lines are not queued for the HUD; not saved.
	BYTE DialogSuppressed = 0;
	FString PatternMessage;
	DWORD ChangeFlags = 0;
	// Seconds left on the mission's count-down (0: none is shown).
	FLOAT MissionTimer = 0.f;
	// The count-down as the built-in mission left it last frame, not saved: a
	// HUD that shows the timer counts it down itself, and the mission then only
	// watches it run out, so the seconds never go twice as fast.
	FLOAT MissionTimerLeftByPattern = -1.f;
	BYTE MissionResult = MR_Running;
	// Seconds played on the map before this one, carried by the travel records.
	FLOAT PreviousMapTime = 0.f;

	// Pages of the owner's menus open when the game was last saved (their name
	// ids, bottom first): a game loaded from the front end reopens them.
	TArray<DWORD> OpenPages;

	// Takes its outer as owner and joins the global mission manager of the
	// owner's level when there is one (a global manager made later never
	// learns of it).
	void Init();
	// The reflected members, then what the mission knows: its statistics,
	// goals, notes, data, dialogue queue, count-down, result and the open pages.
	void Serialize(FArchive& Ar) override;
	// A loaded manager takes its outer as owner again and joins its level's lists.
	void PostLoad() override;

	void AddStat(BYTE Kind, UObject* Object);
	INT GetStatCount(BYTE Kind) const;
	// The score, 0..100; CompletedGoals is counted on from what the caller set.
	INT ComputeMissionScore(INT& GoalCount, INT& CompletedGoals) const;

	// A key already present (any case) changes nothing.
	void AddGoal(const FMissionGoal& Goal);
	void SetGoalState(const FString& Key, BYTE State);
	const FMissionGoal* FindGoal(const FString& Key) const;
	void AddNote(const TCHAR* File, const TCHAR* Section, const TCHAR* Key);
	void AddNoteText(const FString& Text);
	void AddData(INT Kind, UObject* Object, const FString& Name, const FString& Text);

	// Duration: the sound's, or 5 seconds without one.
	void AddDialogLine(AActor* Speaker, BYTE Kind, const FString& Text, USound* Sound, BYTE Flags, const FString& Text2);
	const FDialogLine* GetCurrentDialogLine() const { return DialogLines.Num() ? &DialogLines(0) : nullptr; }
	void PopDialogLine();
	// The HUD's frame of the current line, after it has drawn it: the frame's
	// time is added to the line's, and a line whose time is up is popped.
	void AdvanceDialogLine(FLOAT DeltaSeconds);

	void SetPatternMessage(const FString& Text) { PatternMessage = Text; }
	void GetPatternMessage(FString& Text) const { Text = PatternMessage; }
	void ClearPatternMessage() { PatternMessage = FString(); }

	// The loadout section of the type from the map's own ini when its catalogue
	// entry says "UseCustomEquipment", else from "Equipments"; a missing key
	// keeps its count, and no count read is below 0.
	void ReadLoadout(const FString& MapName, BYTE Type);
	// The count of a loadout key ("AmmoClipHG" ...), -1 for another name.
	INT GetLoadoutCount(const TCHAR* Key) const;
	void SetLoadoutCount(const TCHAR* Key, INT Count);

	// The loadout steps; each answers false and does nothing without an owner
	// whose pawn is the game's character (GiveLoadoutItems also without its inventory).
	// The keyword's type ("STEALTH" ... "CLIENTELITE", any case; 0 for another), the
	// inventory back to the class defaults, the type's loadout for the current map
	// and its items given once more.
	UBOOL ChooseLoadout(const FString& Keyword);
	UBOOL SelectLoadout(const FString& MapName, BYTE Type);
	// Counts to 0, the pawn's list of classes to spawn to its class's, and every
	// item of a class not in that list out of the inventory and destroyed.
	UBOOL ResetInventoryToDefaults();
	// Spawns an item of each class of the pawn's list into its inventory.
	UBOOL GiveLoadoutItems();
	// The counts on the controller's main gun and hand gun.
	void ApplyLoadoutToWeapons(AController* Controller);
	// The hand gun's part of it: its ammunition reset and the loadout's clips added.
	void ApplyLoadoutToHandGun(AEWeapon* HandGun);
	static BYTE LoadoutTypeForKeyword(const FString& Keyword);

	// The player's travel records of the mission: nine "STAT TYPE=%d NUM=%d"
	// lines (kinds 0..8) and "PREVMAPTIME TIME=%f" with the level's time so far.
	void WriteTravelRecords(FString& Out) const;
	// One line of the travel text: a STAT line records NUM statistics of that
	// kind without an object, a PREVMAPTIME line the previous map's time.
	// False for a line of another keyword; a line whose keys do not parse changes nothing.
	UBOOL ReadTravelRecord(const TCHAR* Line);

	// The owner's HUD hears of a change; a controller without the event ignores it.
	virtual void SendHudEvent(INT Code);

	// What the global manager's broadcasts do to a partner: no duplicate test.
	void ReceiveGoal(const FMissionGoal& Goal);
	void ReceiveGoalState(const FMissionGoal& Goal);
	void ReceiveNote(const FMissionNote& Note);
	void ReceiveData(const FMissionData& Data) { DataEntries.AddItem(Data); }

private:
	INT FindGoalIndex(const FString& Key) const;
	void AppendNote(const FMissionNote& Note);
};

class UEGlobalMissionManager : public UObject
{
	DECLARE_CLASS(UEGlobalMissionManager, UObject, 0, Tessera)

	// In registration order; a controller registered twice is listed twice.
	TArray<AController*> Players;

	void AddPlayer(AController* Controller) { Players.AddItem(Controller); }
	void RemovePlayer(AController* Controller);
	void BroadcastGoal(AController* Sender, const FMissionGoal& Goal);
	void BroadcastGoalState(AController* Sender, const FMissionGoal& Goal);
	void BroadcastNote(AController* Sender, const FMissionNote& Note);
	void BroadcastData(AController* Sender, const FMissionData& Data);
};

// The name of C's map without path and extension, as the map catalogue names maps.
FString appCurrentMapNameOf(AController* C);

// The pawn's list of inventory classes to spawn, an array its script-side
// class declares ("InventoryClasses"); none for a pawn without one.
TArray<UClass*>* appInventoryClassesOf(APawn* Pawn);
// The same list in the class defaults of the pawn's class.
TArray<UClass*>* appDefaultInventoryClassesOf(APawn* Pawn);

// What the level's 3D map shows of a goal: its mark is active while the goal
// is open. Told to the level information's map system (none: nothing to mark).
void appMarkGoalOnMap(AController* Owner, const FString& Key, UBOOL bActive);

// A player controller's mission manager: the reference member its script-side
// class declares ("MissionManager"); none for a controller without one.
UEMissionManager* appMissionManagerOf(AController* C);
// Makes C's mission manager (C its outer and owner) and puts it in C's member.
UEMissionManager* appCreateMissionManager(AController* C);
void appSetMissionManager(AController* C, UEMissionManager* M);
// The global mission manager of C's level information, none without one.
UEGlobalMissionManager* appGlobalMissionManagerOf(AController* C);
// Makes the level's global mission manager when it has none.
UEGlobalMissionManager* appCreateGlobalMissionManager(AController* C);
