// The game window on SDL's offscreen driver for the viewport tests: an engine
// that records what it gets, a render device that sizes the window, and a
// fixture with one open viewport and helpers that push synthetic SDL events.
#pragma once

#include "windows/SetResCommand.h"
#include "windows/WindowsClient.h"
#include "windows/WindowsViewport.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Client/RenderDevice.h"
#include "engine/Game/GameFlow.h"
#include "engine/Session/UnEngine.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnObjectTable.h"
#include "EngineTestSupport.h"
#include "SdlVirtualPad.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

// Gives each test an engine, a client and one open, focused viewport, and lets it drive them with
// SDL events. The helpers merely queue an event; the viewport sees it when Pump runs the client's
// message loop. Results collect in the vectors of the recording engine and in the static call list
// of the test device, where tests compare them with expected FEvent and FSetRes values. Those
// lists grow until Clear is called, so a test clears between its steps. The stream operators let a
// failed comparison print readable values.
struct FEvent
{
	INT Key, Action;
	FLOAT Value;
	// Value is compared exactly, which works because the expected values are whole numbers such as
	// 1 or 120.
	bool operator==(const FEvent& O) const { return Key == O.Key && Action == O.Action && Value == O.Value; }
};
inline std::ostream& operator<<(std::ostream& Os, const FEvent& E) { return Os << "{" << E.Key << "," << E.Action << "," << E.Value << "}"; }

struct FSetRes
{
	INT X, Y;
	UBOOL Fullscreen;
	// Fullscreen is compared as true or false, so a flag bit such as BLIT_Fullscreen equals a
	// plain 1.
	bool operator==(const FSetRes& O) const { return X == O.X && Y == O.Y && (Fullscreen != 0) == (O.Fullscreen != 0); }
};
inline std::ostream& operator<<(std::ostream& Os, const FSetRes& S) { return Os << S.X << "x" << S.Y << (S.Fullscreen ? " full" : " window"); }

// An engine that records the key events, typed keys, draws and pauses it gets.
class UWindowsTestEngine : public UEngine
{
	DECLARE_BASE_CLASS(UWindowsTestEngine, UEngine, 0, WindowsTest)
	explicit UWindowsTestEngine(EInternal X) : UEngine(X) {}
	// Runs the object's own teardown while the recording vectors still exist, since members are
	// destroyed after the destructor's body.
	~UWindowsTestEngine() override { DestroyOnce(); }
	std::vector<FEvent> Events;
	std::vector<INT> Typed;
	std::vector<UBOOL> Draws;
	// Clear does not empty this list, so it covers the whole test, SetUp included.
	std::vector<UBOOL> Pauses;
	// Records the event and reports it as taken.
	UBOOL InputEvent(UViewport*, INT Key, INT Action, FLOAT Value) override { Events.push_back({Key, Action, Value}); return 1; }
	UBOOL Key(UViewport*, INT Key) override { Typed.push_back(Key); return 1; }
	void Draw(UViewport*, UBOOL Present, BYTE*, INT*) override { Draws.push_back(Present); }
	UBOOL SetPaused(UBOOL Pause) override { Pauses.push_back(Pause); return 1; }
	// When set, the mouse hook hands the audio subsystem's listener to this viewport.
	UViewport* HookHandsAudioTo = nullptr;
	void MouseButtonHook(UViewport*, DWORD, FLOAT, FLOAT) override
	{
		// Needs an audio subsystem as well as a target, so the hook does nothing in tests that set
		// neither.
		if (Audio && HookHandsAudioTo) Audio->SetViewport(HookHandsAudioTo);
	}
};

// A device that sets the viewport's size as a real device does, or refuses.
class UWindowsTestDevice : public URenderDevice
{
	DECLARE_CLASS(UWindowsTestDevice, URenderDevice, 0, WindowsTest)
	static std::vector<FSetRes> Calls;
	// Static like the call list, because the device is created from its class name in the ini and
	// a test has no instance to prepare beforehand.
	static UBOOL Answer;
	UBOOL SetRes(UViewport* Viewport, INT X, INT Y, UBOOL Fullscreen) override
	{
		// Recorded before the answer is looked at, so refused requests appear in the list too.
		Calls.push_back({X, Y, Fullscreen});
		// A refusal leaves the window untouched; a success resizes it on the spot, as the tests
		// that read SizeX expect.
		if (Answer) static_cast<UWindowsViewport*>(Viewport)->ResizeWindow(Fullscreen ? BLIT_Fullscreen : 0, X, Y);
		return Answer;
	}
};

namespace
{
	// The device names are the package and the class name without its leading U. They have to
	// match the class declarations, or the viewport gets no device.
	const char* const ClientIni =
		"[Engine.Engine]\r\nInput=EngineTest.EngineTestInput\r\nGameRenderDevice=WindowsTest.WindowsTestDevice\r\nWindowedRenderDevice=WindowsTest.WindowsTestDevice\r\n"
		"[WinDrv.WindowsClient]\r\nWindowedViewportX=640\r\nWindowedViewportY=480\r\nFullscreenViewportX=1024\r\nFullscreenViewportY=768\r\n";

	// An SDL virtual game controller of that model; its instance id or -1.
	inline SDL_JoystickID AttachPad(Uint16 Vendor, Uint16 Product, const char* Name)
	{
		const int Index = sdltest::AttachVirtualPad(Vendor, Product, Name);
		// The index of a device can shift when others come or go, while its instance id stays the
		// same for as long as it is attached.
		return Index < 0 ? -1 : SDL_JoystickGetDeviceInstanceID(Index);
	}

	inline void DetachAllPads() { sdltest::DetachVirtualPads(); }

	class WindowsViewportTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Has to be set before the client starts SDL's video. The final 1 overrides a value
			// already present in the environment.
			setenv("SDL_VIDEODRIVER", "offscreen", 1);
			// Touching both classes here makes sure they exist before the ini refers to them by
			// name.
			UWindowsTestDevice::StaticClass();
			UEngineTestInput::StaticClass();
			// Static state survives from one test to the next, so it is reset here.
			UWindowsTestDevice::Calls.clear();
			UWindowsTestDevice::Answer = 1;
			Engine = static_cast<UWindowsTestEngine*>(UObject::ConstructObject(UWindowsTestEngine::StaticClass(), GTransientPackage));
			Client = static_cast<UWindowsClient*>(UObject::ConstructObject(UWindowsClient::StaticClass(), GTransientPackage));
			Client->WindowedViewportX = 640;
			Client->WindowedViewportY = 480;
			Client->FullscreenViewportX = 1024;
			Client->FullscreenViewportY = 768;
			Client->Init(Engine);
			ASSERT_TRUE(Client->WindowSystem) << SDL_GetError();
			Viewport = static_cast<UWindowsViewport*>(Client->NewViewport(TEXT("Viewport0")));
			Controller = static_cast<UEngineTestController*>(UObject::ConstructObject(UEngineTestController::StaticClass(), GTransientPackage));
			// The actor is in place before the window opens, so messages sent by the opening
			// already find a controller.
			Viewport->Actor = Controller;
			Viewport->OpenWindow(nullptr, 0, 640, 480, -1, -1);
			ASSERT_NE(Viewport->Window, 0u);
			ASSERT_NE(Viewport->RenderDevice, nullptr);
			// The game's window opens fullscreen; most cases start from a window.
			Viewport->RenderDevice->SetRes(Viewport, 640, 480, 0);
			// Tests start with the focus already gained and the lists empty, so what the opening
			// recorded is not mistaken for their own result.
			Push(SDL_WINDOWEVENT_FOCUS_GAINED);
			Pump();
			Clear();
		}
		void TearDown() override
		{
			while (Client->Viewports.Num()) delete Client->Viewports(0);
			// The viewports went first because they belong to the client. The engine and the
			// controller follow, once nothing that refers to them is left, and SDL's video stops
			// last.
			delete Client;
			delete Engine;
			delete Controller;
			plat::sdl::StopVideo();
		}

		// Leaves the engine's Pauses and the controller's MenuEvents alone; a test that needs
		// those empty has to see to it itself.
		void Clear()
		{
			Engine->Events.clear();
			Engine->Typed.clear();
			Engine->Draws.clear();
			UWindowsTestDevice::Calls.clear();
		}
		void Pump() { Client->PumpWindowMessages(); }
		// SDL copies the event, so a local one is enough. It returns 1 when the event was queued;
		// 0 or a negative result means it was filtered out or failed.
		static void PushEvent(SDL_Event E) { ASSERT_EQ(SDL_PushEvent(&E), 1); }
		void Push(Uint8 WindowEvent, int Data1 = 0, int Data2 = 0)
		{
			SDL_Event E{};
			E.type = SDL_WINDOWEVENT;
			// Events are addressed by window id, so these helpers reach the fixture's own viewport
			// and not a second one.
			E.window.windowID = Viewport->Window;
			E.window.event = WindowEvent;
			E.window.data1 = Data1;
			E.window.data2 = Data2;
			PushEvent(E);
		}
		void Key(SDL_Scancode Code, bool Down)
		{
			SDL_Event E{};
			E.type = Down ? SDL_KEYDOWN : SDL_KEYUP;
			E.key.windowID = Viewport->Window;
			// The scancode is the only part of the key that is filled in, so the viewport has to
			// work from that.
			E.key.keysym.scancode = Code;
			PushEvent(E);
		}
		// X and Y are the place in the window, RelX and RelY the travel. A captured mouse is
		// tested by the travel, a free one by the place.
		void Motion(int X, int Y, int RelX, int RelY, Uint32 Buttons = 0)
		{
			SDL_Event E{};
			E.type = SDL_MOUSEMOTION;
			E.motion.windowID = Viewport->Window;
			E.motion.x = X;
			E.motion.y = Y;
			E.motion.xrel = RelX;
			E.motion.yrel = RelY;
			E.motion.state = Buttons;
			PushEvent(E);
		}
		void Button(Uint8 Which, bool Down)
		{
			SDL_Event E{};
			E.type = Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
			E.button.windowID = Viewport->Window;
			E.button.button = Which;
			PushEvent(E);
		}
		// Picks out one key's events in their original order, for tests in which other keys may
		// also report.
		std::vector<FEvent> EventsOf(INT Key) const
		{
			std::vector<FEvent> Out;
			for (const FEvent& E : Engine->Events) if (E.Key == Key) Out.push_back(E);
			return Out;
		}

		// Controller profiles are written to the user's data folder: never the real one.
		coretest::ScopedXdgHome Home;
		// Members are built in the order they are declared, so this environment is created after
		// the replacement home folder and destroyed before it.
		enginetest::FEngineEnvironment Env{ClientIni};
		UWindowsTestEngine* Engine = nullptr;
		UWindowsClient* Client = nullptr;
		UWindowsViewport* Viewport = nullptr;
		UEngineTestController* Controller = nullptr;
	};
}
