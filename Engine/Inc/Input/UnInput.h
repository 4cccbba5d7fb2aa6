// The input object of one local player: the state of every key, the key
// bindings and aliases (configuration of the user ini), the binding language
// that writes the player controller's input properties, lock-step routing of
// shared keys, and the time-demo recorder and player.
#pragma once

#include "engine/Client/PlayerInterfaces.h"
#include "engine/Input/DemoFile.h"
#include "engine/Input/InputKeys.h"

#include "core/Base/Names.h"
#include "core/Base/Strings.h"
#include "core/Object/CoreClasses.h"

class UViewport;
class UEnum;
class UProperty;
class FArchive;
class FInputController;
class FInputEngine;
class FSharedInput;

struct FInputAlias
{
	FName Alias;
	FString Command;
};

enum { INPUT_ALIAS_COUNT = 40, INPUT_GRAPH_RESERVE = 20000, INPUT_MEASURE_AFTER = 30 };

// How fast a played demo ran: the frames it drew once it measured them, the
// real seconds those frames took and the slowest of them.
struct FTimeDemoStats
{
	INT Frames = 0;
	DOUBLE Seconds = 0.0;
	DOUBLE Slowest = 0.0;

	void AddFrame(DOUBLE FrameSeconds);
	// 0 when no time was measured.
	DOUBLE FramesPerSecond() const;
	// The line that tells the figures at the demo's end.
	FString Summary() const;
};

class UInput : public USubsystem, public FEngineInput
{
	DECLARE_BASE_CLASS(UInput, USubsystem, CLASS_Config | CLASS_Transient, Engine)
	static const TCHAR* StaticConfigName() { return TEXT("User"); }

	FInputAlias Aliases[INPUT_ALIAS_COUNT];
	FString Bindings[NUM_BINDABLE_CODES];
	UViewport* Viewport = nullptr;
	INT RepeatKey = 0;
	DOUBLE NextRepeatTime = 0.0;
	FLOAT FirstRepeatDelay = 0.4f;
	FLOAT RepeatDelay = 0.2f;
	FLOAT AnalogThreshold = 0.98f;
	INT UseAnalogAsPad = 0;
	INT PadControllerAxis = 0;
	FLOAT StickDirection = -1.0f;
	INT LockStepInput = 0;
	INT KeysLocal = 0;
	FSharedInput* PlayerInput = nullptr;
	INT PlaybackFrames = 0;
	// Time demo.
	FArchive* DemoWriter = nullptr;
	FDemoReader* DemoReader = nullptr;
	INT Replaying = 0;
	// A played demo's wait for a menu page or a state the menus report: the
	// page's or state's name, the state (none for a page), the frames it may still
	// wait, the frame time those frames take, whether it ever waited, and the
	// milliseconds the waits added to the recorded clock.
	FString WaitPage;
	INT WaitState = 0;
	DWORD WaitFramesLeft = 0;
	FLOAT LastDemoDelta = 0.0f;
	UBOOL DemoWaited = 0;
	DWORD WaitedMilliseconds = 0;
	FInputEngine* Engine = nullptr;
	// One past the engine frame whose shared input this input last replayed.
	QWORD SharedInputFrame = 0;
	DOUBLE FrameDeltas[10] = {};
	INT FrameDeltaIndex = 0;
	DOUBLE MinAverage = 1000000.0;
	DOUBLE MaxAverage = 0.0;
	DOUBLE SumAverages = 0.0;
	INT AverageCount = 0;
	INT DumpGraph = 0;
	TArray<DOUBLE> GraphSamples;
	FTimeDemoStats DemoStats;
	// The device drew a frame since the last step.
	UBOOL FrameDrawn = 0;
	// A playback began whose figures are not told yet.
	UBOOL StatsPending = 0;
	UEnum* KeyEnum = nullptr;
	INT Action = KA_None;
	FLOAT Delta = 1.0f;
	BYTE KeyState[256] = {};

	explicit UInput(EInternal X);
	~UInput() override;
	void StaticConstructor();

	// --- Set-up -----------------------------------------------------------------
	void Init(UViewport* InViewport) override;
	void InitWith(UViewport* InViewport, FSharedInput* InPlayerInput);
	// The engine the lock-step tests, frame counter and event route come from.
	void SetInputEngine(FInputEngine* InEngine) { Engine = InEngine; }
	FInputEngine* GetInputEngine() const { return Engine; }
	// What speaks for a player controller that has no input interface of its
	// own. The input object owns Link and uses it while ForController is the
	// viewport's player controller; a new link replaces the old one.
	void SetControllerLink(FInputController* Link, UObject* ForController);
	FInputController* GetControllerLink() const { return ControllerLink; }
	virtual UBOOL IsBindableKey(INT Key) { return appIsBindableKey(Key); }

	// --- Events -----------------------------------------------------------------
	virtual UBOOL InputEvent(INT Key, INT InAction, FLOAT Value);
	virtual UBOOL ProcessKey(FOutputDevice& Ar, INT Key, INT InAction, UBOOL SkipScript, FLOAT Value);
	virtual void InputAxis(INT Key, FLOAT Value, FLOAT Time);
	void ReadInput(FLOAT DeltaSeconds, FOutputDevice& Ar) override;
	void ResetInput(UBOOL KeepDevices) override;
	virtual void ExecInputCommands(const TCHAR* Text, FOutputDevice& Ar);
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;
	// The client's names for InputEvent and ProcessKey.
	UBOOL RecordInputEvent(INT KeyCode, INT InAction, FLOAT Value) override { return InputEvent(KeyCode, InAction, Value); }
	UBOOL ProcessBindings(INT KeyCode, INT InAction, FLOAT Value, FOutputDevice& Ar) override
	{
		return ProcessKey(Ar, KeyCode, InAction, 0, Value);
	}
	void SetUseAnalogAsPad(INT Value) override { UseAnalogAsPad = Value; }
	void SetNetworkPlayer(UObject* Player) override;

	// --- Keys and bindings -----------------------------------------------------------
	FString GetKeyName(INT Key) const;
	UBOOL FindKeyByName(const TCHAR* Name, INT& Key) const;
	INT FindKeyForCommand(const TCHAR* Command, UBOOL Second) const;
	void FindKeysForCommand(const TCHAR* Command, TArray<INT>& Keys) const;
	UBOOL LocalizedKeyName(INT Key, const TCHAR* Name, FString& Out) const;
	void SetKeyBinding(const TCHAR* KeyName, const TCHAR* Command, const TCHAR* OldKeyName);
	void MoveKeyBinding(INT NewKey, const TCHAR* Command, INT OldKey);
	BYTE* FindButtonProperty(UObject* Object, const TCHAR* Name);
	FLOAT* FindAxisProperty(UObject* Object, const TCHAR* Name);

	// --- Shared (lock-step) input ----------------------------------------------------
	FSharedInput* GetPlayerInput() const { return PlayerInput; }
	void SetPlayerInput(FSharedInput* In) { PlayerInput = In; }
	void SetSharedValues(const FLOAT* Pair);
	void GetSharedValues(FLOAT* Pair);
	INT GetSharedWord();
	// Replays a remote player's shared input; true when nothing stopped it.
	virtual UBOOL ApplySharedInput();
	void SetKeysLocal();
	void SetKeysShared();
	void MaskJoystickButtons(DWORD Mask);
	void EnableJoystickButtons();
	void DisableKeyboardKeys();
	void EnableKeyboardKeys();

	// --- Time demos -----------------------------------------------------------------
	void StartTimeDemo(const TCHAR* CmdLine) override;
	UBOOL IsTimeDemoActive() override { return DemoWriter || DemoReader; }
	UBOOL IsPlayingTimeDemo() const { return DemoReader != nullptr; }
	UBOOL IsTimeDemoInRealTime() override { return DemoReader && DemoWaited; }
	// The demo holds at a wait record until its page is on top or its state is reported.
	UBOOL IsWaitingForPage() const { return DemoReader && WaitFramesLeft > 0; }
	void SerializeFrameDelta(FLOAT& FrameDelta) override;
	virtual UBOOL RecordDemoEvent(INT Key, INT InAction, FLOAT Value);
	virtual UBOOL RecordAxisEvent(INT Key, FLOAT Value, FLOAT Time);
	virtual UBOOL ReplayDeviceEvents(UBOOL KeepDevices);
	virtual UBOOL ReplayFrameEvents();
	// A wait record's page on top of this viewport's menus; else the wait goes on a
	// frame, and a wait past its bound ends the playback. True when the demo goes on.
	UBOOL PassWait();
	// A refused record's reason in the log, the reader's own when it has one.
	void LogDamagedRecord();
	void TimeDemoEvents() override { ReplayFrameEvents(); }
	void TimeDemoStep(DOUBLE Time) override;
	void CountPlaybackFrame();
	UBOOL ShouldMeasureFrame();
	// Ends the demo; the result sheets go to Folder (the user's data folder when none).
	void WriteTimeDemoResults(const TCHAR* Folder = nullptr) override;
	// The measured frame: Now is the real-time reading in seconds.
	void MeasureFrame(DOUBLE Now);
	// Tells a played demo's figures once, on standard output and in the log.
	void ReportTimeDemoStats();

	void Destroy() override;

	// The viewport's player controller as the input sees it (its link when it has one).
	FInputController* Controller() const;

protected:
	UObject* ControllerObject() const;
	UBOOL InCoopGame();
	UBOOL InLockStepGame();
	QWORD FrameCounter();
	DOUBLE EngineTime();
	UBOOL EngineInputEvent(INT Key, INT InAction, FLOAT Value);
	UBOOL IsGated();
	void EndPlayback();
	// The demo files and the demo clock are the process's: one input object
	// holds them at a time, from its opening until its last file closes.
	void ReleaseTimeDemo();
	void DispatchRecord(const FDemoRecord& Record, UBOOL AxesToInputAxis);
	// In a lock-step game: every local player's shared input, in list order, once a frame.
	void ApplyEveryPlayersSharedInput();
	// In a lock-step game the entry of the player this station plays; -1 when none.
	INT FindOwnPlayerEntry() const;
	// The cached list of a class's input properties of one kind.
	template <class TProperty> BYTE* FindInputValue(UObject* Object, const TCHAR* Name);
	void ScaleAxes(FLOAT Factor);

	FInputController* ControllerLink = nullptr;
	UObject* LinkedController = nullptr;
	FString DemoWriterName;
	UBOOL HaveLastReading = 0;
	DOUBLE LastReading = 0.0;
};

// The demo clock: the millisecond clock the core's time follows while a demo runs.
DWORD appDemoClock();
