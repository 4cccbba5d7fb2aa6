// Stand-ins the input tests share: a player controller with input
// properties, an engine that records the events routed through it, and a
// lock-step PlayerInput object that records what it is sent.
#pragma once

#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/InputSeams.h"
#include "engine/Input/UnInput.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnObjectTable.h"

#include <deque>
#include <map>
#include <tuple>
#include <vector>

// The getters answer straight from public fields, so a test sets a field and the next query sees
// it. Pause requests and menu events are dropped, and IsPaused stays 0 whatever SetPaused was
// given.
class UInputTestController : public UObject, public FEngineController, public FInputController
{
	DECLARE_CLASS(UInputTestController, UObject, 0, EngineTest)
	BYTE bFire = 0;
	BYTE bDuck = 0;
	FLOAT aFire = 0.0f;
	FLOAT aTurn = 0.0f;
	DWORD Flags = 0;
	DWORD Aim = 0;
	// The one field here that the controller interface can also write: SetFineAimFactor stores
	// into it, so a test can read back what it was sent.
	FLOAT FineAim = 0.5f;
	QWORD GateFrame = 0;
	INT MenuKeys = 0;
	void StaticConstructor();

	UBOOL IsPaused() override { return 0; }
	void SetPaused(UBOOL) override {}
	void SendMenuEvent(INT, INT, const TCHAR*) override {}
	QWORD GetInputGateFrame() override { return GateFrame; }
	DWORD GetInputFlags() override { return Flags; }
	DWORD GetAimFlags() override { return Aim; }
	FLOAT GetFineAimFactor() override { return FineAim; }
	void SetFineAimFactor(FLOAT F) override { FineAim = F; }
	INT GetMenuKeys() override { return MenuKeys; }
};

// Frame and Time stand still until a test changes them, so checks that depend on time or frame
// count give the same result on each run.
struct FTestInputEngine : FInputEngine
{
	QWORD Frame = 100;
	DOUBLE Time = 0.0;
	UBOOL Coop = 0, LockStep = 0;
	INT Role = 1;
	std::vector<std::tuple<INT, INT, FLOAT>> Events;
	QWORD GetFrameCounter() override { return Frame; }
	DOUBLE GetEngineTime() override { return Time; }
	UBOOL IsCoopGame() override { return Coop; }
	UBOOL IsLockStepGame() override { return LockStep; }
	INT GetSessionRole() override { return Role; }
	// Answers 1 for each event. The viewport is not recorded, so events from several viewports
	// land in one list in order of arrival.
	UBOOL InputEvent(UViewport*, INT Key, INT Action, FLOAT Delta) override
	{
		Events.emplace_back(Key, Action, Delta);
		return 1;
	}
};

// Traffic runs two ways. The Send and Report calls append to vectors or bump counters for the test
// to inspect; the Get and Next calls read maps and queues the test fills beforehand.
struct FTestSharedInput : FSharedInput
{
	UBOOL Master = 1;
	std::vector<std::pair<INT, INT>> Queued;
	std::vector<std::pair<INT, UBOOL>> Buttons;
	std::vector<INT> Immediate;
	std::vector<std::pair<INT, FLOAT>> Axes;
	UBOOL IsMasterCopy() override { return Master; }
	// Records the change but answers 0, whatever the key.
	UBOOL SendButtonState(INT Key, UBOOL Down) override { Buttons.emplace_back(Key, Down); return 0; }
	// Keeps the key alone; the action and value are not available to a test afterwards.
	void SendImmediateEvent(INT Key, INT, FLOAT) override { Immediate.push_back(Key); }
	void SendQueuedKey(INT Key, INT Action) override { Queued.emplace_back(Key, Action); }
	void SendAxis(INT Key, FLOAT Value) override { Axes.emplace_back(Key, Value); }

	// The partner's side: what a replay reads, and what it reports.
	UBOOL Active = 1;
	INT PlayerIndex = 0;
	std::map<INT, FLOAT> AxisValues, PressedValues, ReleasedValues;
	std::deque<std::pair<INT, INT>> QueuedIn;
	std::deque<std::tuple<INT, INT, FLOAT>> ImmediateIn;
	std::vector<std::pair<INT, INT>> Reported;
	INT WordReports = 0, WordClears = 0;
	UBOOL IsSessionActive() override { return Active; }
	INT GetPlayerIndex() override { return PlayerIndex; }
	// The count check comes first because operator[] on a map inserts a missing key. A key the
	// test never set reads as 0 and leaves the map unchanged.
	FLOAT GetAxisValue(INT Key) override { return AxisValues.count(Key) ? AxisValues[Key] : 0.0f; }
	FLOAT GetPressedValue(INT Key) override { return PressedValues.count(Key) ? PressedValues[Key] : 0.0f; }
	FLOAT GetReleasedValue(INT Key) override { return ReleasedValues.count(Key) ? ReleasedValues[Key] : 0.0f; }
	void ReportButtonWords() override { ++WordReports; }
	void ClearButtonWords() override { ++WordClears; }
	// Hands out entries oldest first and removes each one, so a caller can loop until it gets 0.
	// On an empty queue Key and Action keep their old values. With {65, 1} and {66, 3} queued, the
	// third call returns 0.
	UBOOL NextQueuedKey(INT& Key, INT& Action) override
	{
		if (QueuedIn.empty()) return 0;
		std::tie(Key, Action) = QueuedIn.front();
		QueuedIn.pop_front();
		return 1;
	}
	UBOOL NextImmediateEvent(INT& Key, INT& Action, FLOAT& Value) override
	{
		if (ImmediateIn.empty()) return 0;
		std::tie(Key, Action, Value) = ImmediateIn.front();
		ImmediateIn.pop_front();
		return 1;
	}
	void ReportQueuedKey(INT Key, INT Action) override { Reported.emplace_back(Key, Action); }
};

// A viewport with two local players, each with its controller and its input
// on the given engine; the first player is selected.
struct FTwoPlayerViewport
{
	UViewport* Viewport = nullptr;
	UInputTestController* Controllers[2] = {};
	UInput* Inputs[2] = {};

	// The object system must be running before this call, since it constructs objects in the
	// transient package. Call Release before calling it again, because the pointers are simply
	// overwritten.
	void Make(FInputEngine& Engine)
	{
		Viewport = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage));
		// Allocated with plain new rather than as an object, so Release has to delete it
		// explicitly.
		Viewport->LocalPlayers = new FActorInputSelector(Viewport, -1);
		for (INT i = 0; i < 2; ++i)
		{
			Controllers[i] = static_cast<UInputTestController*>(UObject::ConstructObject(UInputTestController::StaticClass(), GTransientPackage));
			Inputs[i] = static_cast<UInput*>(UObject::ConstructObject(UInput::StaticClass(), GTransientPackage));
			Inputs[i]->SetInputEngine(&Engine);
			// The returned entry index ties this controller and this input to the same player.
			const BYTE Entry = Viewport->LocalPlayers->AddEntry();
			Viewport->LocalPlayers->SetController(Entry, Controllers[i]);
			Viewport->LocalPlayers->SetInput(Entry, Inputs[i]);
		}
		// Selecting comes after the loop, when both entries already have their controller and
		// input.
		Viewport->LocalPlayers->SelectPlayer(0);
	}
	void Release()
	{
		// The viewport's pointers to the input and the controller are cleared before those objects
		// are deleted, so it is never left pointing at freed ones. The selector goes while the
		// viewport it was built on still exists, and the viewport itself goes last.
		Viewport->Input = nullptr;
		Viewport->Actor = nullptr;
		delete Viewport->LocalPlayers;
		Viewport->LocalPlayers = nullptr;
		for (UInput* In : Inputs) delete In;
		for (UInputTestController* C : Controllers) delete C;
		delete Viewport;
	}
};
