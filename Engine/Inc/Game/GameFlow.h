// The game-flow object: sequences what happens around maps outside the
// script world (start-up videos, the campaign introduction, the load-screen
// phases, a map's own videos, the final video and the credits) and carries
// the campaign's game variables from map to map. FGameFlowBase is the
// interface with its empty hooks; FGameFlow is the one instance the entry creates.
#pragma once

#include "core/Base/CoreTypes.h"

#include <string>
#include <vector>

class FFileManager;
class FGameFlowEngine;
class FEngineInput;
class URenderDevice;
class UObject;
class UViewport;

// States of the game flow's step machine (the numbers are the events the
// engine, the save-game manager and the menus post).
enum
{
	GAMEFLOW_Idle = 1,
	GAMEFLOW_StartupPending = 3,
	GAMEFLOW_StartupVideos = 4,
	GAMEFLOW_CampaignIntro = 6,
	GAMEFLOW_MapLoadStarted = 8,
	GAMEFLOW_MapLoadWaiting = 9,
	GAMEFLOW_MapLoaded = 10,
	GAMEFLOW_LevelReady = 11,
	GAMEFLOW_GameLoadStarted = 12,
	GAMEFLOW_GameLoadWaiting = 13,
	GAMEFLOW_GameLoaded = 14,
	GAMEFLOW_LoadedWaiting = 15,
	GAMEFLOW_MapIntro = 16,
	GAMEFLOW_MapOutroRequest = 17,
	GAMEFLOW_MapOutro = 18,
	GAMEFLOW_FinalVideo = 20,
	GAMEFLOW_Credits = 21,
	GAMEFLOW_ContinueAfterLoad = 25,
	GAMEFLOW_LoadScreenCountdown = 26,
};

// How many carried game-variable values a profile and the game flow hold.
constexpr INT GAMEFLOW_SavedValueCount = 30;

// One game variable of the level's game object: an integer property (or
// array element) named "g" + two digits, the digits being its map's identity.
struct FGameVariable
{
	INT* Address = nullptr;
	INT MapIdentity = -1;
	INT Value = 0;
};

// The game variables of one game object, in declaration order.
class FGameVariableList
{
public:
	// Walks every integer property of Object's class and its super classes.
	void Build(UObject* Object);
	void Empty() { Entries.clear(); }
	// Values from (or into) an array of 32-bit values, at most Bytes bytes.
	void TakeValues(const INT* Values, INT Bytes);
	void GiveValues(INT* Values, INT Bytes) const;
	// MapIdentity -1: every map.
	void ZeroMap(INT MapIdentity);
	void WriteToObject(INT MapIdentity) const;
	void ReadFromObject(INT MapIdentity);
	const std::vector<FGameVariable>& GetEntries() const { return Entries; }

	// "g" or "G" followed by two decimal digits; the map identity, else -1.
	static INT MapIdentityOfName(const TCHAR* Name);

private:
	std::vector<FGameVariable> Entries;
};

class FGameFlowBase
{
public:
	FGameFlowBase();
	FGameFlowBase(const FGameFlowBase&) = delete;
	FGameFlowBase& operator=(const FGameFlowBase&) = delete;
	// Frees the strings and the variable list.
	virtual ~FGameFlowBase();
	// Notes whether the core's file manager exists and answers it.
	virtual FFileManager* Init();
	virtual void Reset(UBOOL Full);
	// Keeps the engine, its render device and, when its client has one, the first viewport.
	virtual void SetEngine(FGameFlowEngine* InEngine);
	virtual void FlowHookA(INT) {}
	// The step machine: State = S unless S is 0; CommandText = Text when given.
	virtual void OnEvent(INT S, const TCHAR* Text);
	// Name, skippable, flag A, two values the engine ignores, flag B. Answers 0 (no
	// viewport or the video did not open), 1 (played to its end), 2 (stopped early).
	virtual INT PlayVideo(const TCHAR* Name, UBOOL Skippable, UBOOL FlagA, INT, INT, UBOOL FlagB);
	virtual INT PlayVideoSkippable(const TCHAR* Name, UBOOL FlagA, INT Value);
	// Shows a TGA picture for three seconds; 1 when shown.
	virtual INT ShowImage(const TCHAR* Path, INT, INT, INT);
	virtual INT FlowHookB(INT, INT, INT) { return 0; }
	virtual INT FlowHookC() { return 0; }
	virtual INT FlowHookD() { return 0; }
	virtual void FlowHookE() = 0;
	virtual void FlowHookF() = 0;
	virtual INT FlowHookG() = 0;
	virtual INT FlowHookH(INT, INT) { return 0; }
	// Enter, Escape or Space seen down and now up, or Alt seen down.
	virtual UBOOL IsSkipRequested();
	virtual void ClearSkipKeys();
	// The first viewport of the engine's client, else the one kept by SetEngine.
	virtual UViewport* GetViewport();
	// The input object of GetViewport; none without a viewport.
	virtual FEngineInput* GetInput();
	virtual void MapLoadStep(INT Step);
	virtual void SaveLoadStep(INT Step);
	virtual void FlowHookI() = 0;
	virtual void FlowHookJ() = 0;
	virtual void FlowHookK() = 0;
	// Keeps a shown picture on the screen (ShowImage: three seconds).
	virtual void HoldPicture(FLOAT Seconds);

	// The bar values of the load steps (0 for steps without one).
	static FLOAT MapLoadStepValue(INT Step);
	static FLOAT SaveLoadStepValue(INT Step);

	UBOOL IsLoadScreenMode() const { return LoadingSave; }
	// 0 stores the current time.
	void NoteInputTime(DOUBLE Seconds);
	void SetCommandText(const TCHAR* Text, UBOOL Append);
	// Runs CommandText (replaced by Text when given) on the first viewport; its answer.
	UBOOL RunCommand(const TCHAR* Text);
	void PrepareTravel(const TCHAR* Command);
	void PauseForLoading(UBOOL Menus);
	// The saving marker: set while a save is written.
	void SetSavingMarker(UBOOL On) { SavingMarker = On; }
	UBOOL IsSaving() const { return SavingMarker; }

	FGameFlowEngine* GetEngine() const { return Engine; }
	INT GetState() const { return State; }
	UBOOL HasFileManager() const { return bHasFileManager; }
	const std::u16string& GetCommandText() const { return CommandText; }
	UBOOL IsSameMap() const { return SameMap; }
	UBOOL ResetsMapVariables() const { return ResetMapVariables; }
	UBOOL WasIntroPlayed() const { return IntroPlayed; }
	INT GetLoadScreenFrames() const { return LoadScreenFrames; }
	FGameVariableList& GetGameVariables() { return GameVariables; }

	// The carried values of the game variables (the menus fill them from the profile).
	INT SavedValues[GAMEFLOW_SavedValueCount] = {};

protected:
	FGameFlowEngine* Engine = nullptr;
	URenderDevice* RenderDevice = nullptr;
	UViewport* FirstViewport = nullptr;
	INT State = 0;
	INT StepValue = 0;
	FGameVariableList GameVariables;
	std::u16string CommandText;
	std::u16string MapText;
	UBOOL LoadingSave = 0;
	UBOOL IntroPlayed = 0;
	UBOOL ResetMapVariables = 1;
	UBOOL SameMap = 0;
	UBOOL SavingMarker = 0;
	UBOOL bHasFileManager = 0;
	DOUBLE LastInputTime = 0.0;
	INT LoadScreenFrames = 0;
	// Enter, Escape, Space and Alt seen down (the first word is not used).
	INT SkipKeys[5] = {};

private:
	void PlayMapVideo(const TCHAR* Suffix, INT& Answer);
	void ApplyLevelVariables();
};

class FGameFlow : public FGameFlowBase
{
public:
	FGameFlow();
	void Reset(UBOOL Full) override;
	void FlowHookE() override {}
	void FlowHookF() override {}
	INT FlowHookG() override { return 1; }
	void FlowHookI() override {}
	void FlowHookJ() override {}
	void FlowHookK() override {}

	// Allocated with the tag "FGameFlow".
	static void* operator new(size_t Size);
	static void operator delete(void* Ptr);

private:
	INT ExtraWords[4] = {};
};

// The program's game-flow object (made by the program entry), or none.
extern FGameFlowBase* GEngineGameFlow;
