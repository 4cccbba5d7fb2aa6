// Shared helpers of the engine tests: the core's test helpers (text, a
// private temporary folder), the object system brought up once, a private
// configuration, and small stand-ins for the player controller, the input
// object and the level that record what the engine asks of them.
#pragma once

#include "CoreTestSupport.h"
#include "core/Base/Strings.h"
#include "core/Object/UnClass.h"
#include "core/System/ConfigCache.h"
#include "core/System/FileManagerLinux.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Session/EngineLevel.h"

#include <string>
#include <vector>

class FFileManager;
class FConfigCache;

namespace enginetest
{
	using coretest::Narrow;
	using coretest::Wide;
	using coretest::TempDir;
	using coretest::ReadFile;
	using coretest::WriteFile;
	inline std::string Narrow(const FString& S) { return coretest::Narrow(*S); }

	// Names and the object system, once per test program.
	void StartObjectSystem();

	// A private system and user ini (the given text) as GConfig and a real
	// file manager as GFileManager, the command line empty, a client run;
	// everything is put back at the end.
	class FEngineEnvironment
	{
	public:
		explicit FEngineEnvironment(const std::string& SystemIni);
		~FEngineEnvironment();
		TempDir Dir;
		FFileManagerWindows Files;
		FConfigCacheIni Cache;
		void SetCommandLine(const char* Text);

	private:
		FFileManager* SavedFiles;
		FConfigCache* SavedConfig;
		FString SavedDirectory;
		UBOOL SavedClient, SavedLazy;
	};
}

// A player controller that keeps its flags and the events it was sent.
class UEngineTestController : public UObject, public FEngineController
{
	DECLARE_CLASS(UEngineTestController, UObject, 0, EngineTest)
	UBOOL Paused = 0;
	UBOOL SaveFailed = 0, LoadFailed = 0;
	INT MarkerSets = 0;
	UBOOL AllowSave = 1, AllowLoad = 1;
	UBOOL PauseAnswer = 0;
	std::vector<UBOOL> PauseEvents;
	std::vector<INT> MenuEvents;
	std::vector<std::string> MenuTexts;
	INT ViewMode = 0;
	FLOAT ViewX = 640.0f, ViewY = 480.0f;
	UBOOL VideoShown = 0;
	std::vector<std::string> Commands;

	UBOOL IsPaused() override { return Paused; }
	void SetPaused(UBOOL P) override { Paused = P; }
	void SetSaveLoadMarker() override { ++MarkerSets; }
	void SetSaveFailed(UBOOL F) override { SaveFailed = F; }
	void SetLoadFailed(UBOOL F) override { LoadFailed = F; }
	void SendMenuEvent(INT Code, INT Flag, const TCHAR* Text) override;
	UBOOL CanSaveGame() override { return AllowSave; }
	UBOOL CanLoadGame() override { return AllowLoad; }
	UBOOL GameFlowSetPause(UBOOL P) override { PauseEvents.push_back(P); return PauseAnswer; }
	INT GetViewMode() override { return ViewMode; }
	void SetViewMode(INT M) override { ViewMode = M; }
	void GetViewSize(FLOAT& X, FLOAT& Y) override { X = ViewX; Y = ViewY; }
	void SetVideoShown(UBOOL S) override { VideoShown = S; }
	UBOOL ExecInWorld(const TCHAR* Cmd, FOutputDevice& Ar) override;
	void WriteTravelData(FString& Out, UBOOL Items) override;
};

// An input object that keeps the commands and reads it was given; it takes commands starting with "INPUT".
class UEngineTestInput : public UObject, public FEngineInput
{
	DECLARE_CLASS(UEngineTestInput, UObject, 0, EngineTest)
	std::vector<std::string> Commands;
	std::vector<FLOAT> Reads;
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;
	void ReadInput(FLOAT DeltaSeconds, FOutputDevice& Ar) override { (void)Ar; Reads.push_back(DeltaSeconds); }
};

// A level of the given map with a player list and a record of its ticks.
struct FEngineTestLevel : FEngineLevel
{
	FEngineLevelInfo Info;
	std::string Map = "TestMap";
	std::u16string MapText = u"TestMap";
	std::vector<UObject*> Players;
	std::vector<FLOAT> Ticks;
	std::vector<std::string> Commands;
	DOUBLE Time = 3.5;

	FEngineLevelInfo& GetLevelInfo() override { return Info; }
	const TCHAR* GetMapName() override { return MapText.c_str(); }
	DOUBLE GetTimeSeconds() override { return Time; }
	void Tick(INT TickType, FLOAT DeltaSeconds) override { (void)TickType; Ticks.push_back(DeltaSeconds); }
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;
	UObject* GetGameRules() override { return nullptr; }
	INT NumPlayerControllers() override { return static_cast<INT>(Players.size()); }
	UObject* GetPlayerController(INT Index) override { return Players[static_cast<size_t>(Index)]; }
};
