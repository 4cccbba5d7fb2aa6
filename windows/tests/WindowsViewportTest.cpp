// The game window on SDL's offscreen driver with synthetic SDL events: the
// SETRES text, the size and focus messages, Alt+Enter and Alt+F4, the wheel,
// the drag threshold, relative and absolute mouse, the keyboard
// synchronisation and the client's tick.
#include "WindowsViewportFixture.h"

// Drives a real client and viewport and checks what reaches the engine, the render device, the
// controller and the ini. Most tests queue events, pump them and compare the recorded lists. Mouse
// travel and keyboard synchronisation come out of UpdateInput instead, so there the order is pump,
// clear, then UpdateInput. A second render device and an audio subsystem stand in where a test
// needs a device that cannot draw in a window or a bound listener. Tests that replace the global
// game flow or the main loop flag restore them, since TearDown does not.
IMPLEMENT_CLASS(UWindowsTestEngine)
IMPLEMENT_CLASS(UWindowsTestDevice)
std::vector<FSetRes> UWindowsTestDevice::Calls;
UBOOL UWindowsTestDevice::Answer = 1;

// A device that draws only full screen and, as a real device does, hands its new mode to the
// window and carries on with its own work after: it must still exist then.
class UWindowsFullscreenOnlyDevice : public URenderDevice
{
	DECLARE_BASE_CLASS(UWindowsFullscreenOnlyDevice, URenderDevice, 0, WindowsTest)
	static INT Alive;
	static UBOOL Answer;
	std::vector<UBOOL> WindowAnswers;
	// The flag is what makes the viewport look for another device when a window is wanted. Alive
	// lets a test notice the device's deletion without touching its pointer.
	explicit UWindowsFullscreenOnlyDevice(EInternal X) : URenderDevice(X) { FullscreenOnlyFlag = 1; ++Alive; }
	~UWindowsFullscreenOnlyDevice() override
	{
		DestroyOnce();
		--Alive;
	}
	UBOOL SetRes(UViewport* Viewport, INT X, INT Y, UBOOL Fullscreen) override
	{
		// A refusal ends before the window is asked, so WindowAnswers gains no entry.
		if (!Answer) return 0;
		// During this call the viewport may replace this very device. The next line writes to a
		// member, so the device must not be freed before SetRes has returned.
		const UBOOL Taken = Viewport->ChangeSize(BLIT_DrawingModeA | (Fullscreen ? BLIT_Fullscreen : 0), X, Y);
		WindowAnswers.push_back(Taken);
		// Reports success even when the window declined, so the viewport cannot learn of the
		// refusal from this result.
		return 1;
	}
};
IMPLEMENT_CLASS(UWindowsFullscreenOnlyDevice)
INT UWindowsFullscreenOnlyDevice::Alive = 0;

// An audio subsystem whose listener is bound to one viewport.
class UWindowsTestAudio : public UAudioSubsystem
{
	// Holds the listener and nothing else, so a test can see whether a mode change left it where
	// it was.
	DECLARE_CLASS(UWindowsTestAudio, UAudioSubsystem, 0, WindowsTest)
	UViewport* Listener = nullptr;
	void SetViewport(UViewport* V) override { Listener = V; }
	UViewport* GetViewport() override { return Listener; }
};
IMPLEMENT_CLASS(UWindowsTestAudio)
UBOOL UWindowsFullscreenOnlyDevice::Answer = 1;

TEST(SetResCommand, ParsesWidthByHeightWithAnIgnoredDepth)
{
	// Spaces may come before the width but not around the x. Whatever follows the second number is
	// ignored, so 1280x1024x32 gives 1280 and 1024, and a trailing x does no harm. A zero, a
	// missing half or an oversized number is rejected.
	const struct { const TCHAR* Text; INT Width; INT Height; bool Valid; } Cases[] = {
		{TEXT("800x600"), 800, 600, true},
		{TEXT(" 1024X768"), 1024, 768, true},
		{TEXT("1280x1024x32"), 1280, 1024, true},
		{TEXT("640x480x"), 640, 480, true},
		{TEXT("800"), 0, 0, false},
		{TEXT("800x"), 0, 0, false},
		{TEXT("x600"), 0, 0, false},
		{TEXT("800 x 600"), 0, 0, false},
		{TEXT("0x600"), 0, 0, false},
		{TEXT("800x0"), 0, 0, false},
		{TEXT("99999999x600"), 0, 0, false},
		{TEXT(""), 0, 0, false},
		{nullptr, 0, 0, false},
	};
	for (const auto& C : Cases)
	{
		const FSetResRequest R = appParseSetRes(C.Text);
		EXPECT_EQ(R.IsValid() != 0, C.Valid) << (C.Text ? enginetest::Narrow(C.Text) : "null");
		// For rejected texts the zeros in the table are filler; the result's size is not checked.
		if (C.Valid)
		{
			EXPECT_EQ(R.Width, C.Width);
			EXPECT_EQ(R.Height, C.Height);
		}
	}
}

TEST_F(WindowsViewportTest, OpensFullscreenFromTheGameDeviceAndStoresTheSize)
{
	// SetUp's open asked the game device for the fullscreen start.
	UWindowsViewport* Second = static_cast<UWindowsViewport*>(Client->NewViewport(TEXT("Viewport1")));
	Second->Actor = Controller;
	Second->OpenWindow(nullptr, 0, 801, 600, -1, -1);
	// SetUp cleared the list, so the first entry comes from this second viewport. The check also
	// keeps the index below from reading an empty list.
	ASSERT_FALSE(UWindowsTestDevice::Calls.empty());
	// An odd width rounds up to even.
	EXPECT_EQ(UWindowsTestDevice::Calls[0], (FSetRes{802, 600, 1}));
	EXPECT_TRUE(Second->IsFullscreen());
	// The rounded width replaces the 1024 that SetUp stored.
	EXPECT_EQ(Client->FullscreenViewportX, 802);
	EXPECT_TRUE(Client->StartupFullscreen);
	EXPECT_TRUE(Second->DrawingEnabled);
}

TEST_F(WindowsViewportTest, SetResIsAlwaysTakenAndFallsBackWhenTheDeviceRefuses)
{
	EXPECT_TRUE(Viewport->Exec(TEXT("SETRES 800x600"), *GNull));
	EXPECT_EQ(UWindowsTestDevice::Calls, (std::vector<FSetRes>{{800, 600, 0}}));
	EXPECT_FALSE(Viewport->IsFullscreen());
	EXPECT_EQ(Viewport->SizeX, 800);
	UWindowsTestDevice::Calls.clear();
	// Text that does not parse still counts as taken, but the device is not asked.
	EXPECT_TRUE(Viewport->Exec(TEXT("SETRES big"), *GNull));
	EXPECT_TRUE(UWindowsTestDevice::Calls.empty());

	UWindowsTestDevice::Answer = 0;
	// The test device passes no such flag when it sizes the window, so the test sets the bit
	// itself before the refusal.
	Viewport->BlitFlags |= BLIT_DrawingModeA;
	EXPECT_TRUE(Viewport->Exec(TEXT("SETRES 1600x1200"), *GNull));
	// Two requests: the refused 1600 by 1200, then the way back to the 800 by 600 that was in
	// force.
	EXPECT_EQ(UWindowsTestDevice::Calls, (std::vector<FSetRes>{{1600, 1200, 0}, {800, 600, 0}}));
}

TEST_F(WindowsViewportTest, AFullscreenOnlyDeviceGivesWayToTheWindowedDeviceForAWindow)
{
	// The first two rows reach the same replacement by different ways, once after the window
	// declines and once after the device does. In the third the viewport is marked as destroyed
	// and must not take a new device.
	const struct { const char* Name; UBOOL Destroyed; UBOOL ViaSetRes; } Cases[] = {
		{ "the device's own mode change", 0, 0 },
		{ "a SETRES the device refuses", 0, 1 },
		{ "a viewport being destroyed keeps its device", 1, 0 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		UWindowsFullscreenOnlyDevice::StaticClass();
		UWindowsFullscreenOnlyDevice::Answer = 1;
		// The count is static, so it is compared with its value at the start of the row rather
		// than with a fixed number.
		const INT Before = UWindowsFullscreenOnlyDevice::Alive;
		ASSERT_TRUE(Viewport->TryRenderDevice(TEXT("WindowsTest.WindowsFullscreenOnlyDevice"), 1024, 768, 1));
		UWindowsFullscreenOnlyDevice* Only = Cast<UWindowsFullscreenOnlyDevice>(Viewport->RenderDevice);
		ASSERT_NE(Only, nullptr);
		// The second half of a split window draws through the same device.
		UViewport* Half = Client->NewViewport(TEXT("Viewport1"));
		// When the viewport changes devices this pointer has to follow, or the half would go on
		// drawing through a freed device.
		Half->RenderDevice = Only;
		EXPECT_TRUE(Viewport->IsFullscreen());
		UWindowsTestDevice::Calls.clear();
		if (C.Destroyed) Viewport->SetFlags(OF_Destroyed);
		if (C.ViaSetRes)
		{
			UWindowsFullscreenOnlyDevice::Answer = 0;
			EXPECT_TRUE(Viewport->Exec(TEXT("SETRES 800x600"), *GNull));
		}
		else
			Only->SetRes(Viewport, 800, 600, 0);
		if (C.Destroyed)
		{
			// The mark was set by hand, so it is removed before the fixture deletes the viewport
			// in the normal way.
			Viewport->ClearFlags(OF_Destroyed);
			EXPECT_EQ(Viewport->RenderDevice, Only);
			Half->RenderDevice = nullptr;
			delete Half;
			// The 1 is from going full screen at the start, the 0 from the window declining the
			// windowed mode.
			EXPECT_EQ(Only->WindowAnswers, (std::vector<UBOOL>{ 1, 0 }));
			EXPECT_TRUE(UWindowsTestDevice::Calls.empty());
			continue;
		}
		// The windowed device at the window's stored size; the window is not sized for the old device.
		EXPECT_EQ(UWindowsTestDevice::Calls, (std::vector<FSetRes>{ { 640, 480, 0 } }));
		EXPECT_NE(Cast<UWindowsTestDevice>(Viewport->RenderDevice), nullptr);
		EXPECT_EQ(Half->RenderDevice, Viewport->RenderDevice);
		// Cleared before the deletion, so that deleting the half cannot affect the device the
		// viewport is still using.
		Half->RenderDevice = nullptr;
		delete Half;
		EXPECT_FALSE(Viewport->IsFullscreen());
		EXPECT_EQ(Viewport->SizeX, 640);
		// In the SETRES row the device refuses before it asks the window, so the second answer
		// exists just for the direct change.
		if (!C.ViaSetRes) { EXPECT_EQ(Only->WindowAnswers, (std::vector<UBOOL>{ 1, 0 })); }
		// The replaced device outlived its own mode change; it goes with the next frame.
		EXPECT_EQ(UWindowsFullscreenOnlyDevice::Alive, Before + 1);
		// The old device is released with a frame, when none of its own calls is still running.
		// Its pointer must not be used after this.
		Viewport->BeginFrame(nullptr, nullptr);
		Viewport->EndFrame();
		EXPECT_EQ(UWindowsFullscreenOnlyDevice::Alive, Before);
	}
}

TEST_F(WindowsViewportTest, OwnResizeIsToldApartFromTheUsers)
{
	Viewport->ChangeSize(0, 800, 600);
	// The mark stays set until SDL's size event is pumped, so that event is recognised as the
	// viewport's own and is not sent to the device again.
	EXPECT_TRUE(Viewport->SelfResize);
	UWindowsTestDevice::Calls.clear();
	Pump(); // SDL reports the viewport's own resize now
	EXPECT_FALSE(Viewport->SelfResize);
	EXPECT_TRUE(UWindowsTestDevice::Calls.empty());
	// The user's restore to 640 by 480 client pixels.
	Push(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480);
	Pump();
	EXPECT_EQ(UWindowsTestDevice::Calls, (std::vector<FSetRes>{{640, 480, 0}}));
	// A resize to the size the window has sets no mark that would swallow the user's next one.
	Viewport->ChangeSize(0, 640, 480);
	// SDL reports no size event when the size does not change, so nothing would come along to
	// clear a mark set here.
	EXPECT_FALSE(Viewport->SelfResize);
}

TEST_F(WindowsViewportTest, MinimiseStopsDrawingAndRestoreResumes)
{
	Push(SDL_WINDOWEVENT_MINIMIZED);
	Pump();
	EXPECT_FALSE(Viewport->DrawingEnabled);
	EXPECT_TRUE(Viewport->Flag3);
	// Asks for a redraw explicitly, so the empty list below shows that a minimised window refuses
	// even that.
	Viewport->RepaintPending = 1;
	Client->Tick();
	EXPECT_TRUE(Engine->Draws.empty());
	Push(SDL_WINDOWEVENT_RESTORED);
	Pump();
	EXPECT_TRUE(Viewport->DrawingEnabled);
	EXPECT_FALSE(Viewport->Flag3);
	// Coming back asks the device once more for the size the window had.
	EXPECT_EQ(UWindowsTestDevice::Calls, (std::vector<FSetRes>{{640, 480, 0}}));
}

TEST_F(WindowsViewportTest, FullscreenFocusLossMinimisesAndPausesUntilRegained)
{
	// Minimising on a lost focus belongs to full screen, and SetUp left a window, so the mode is
	// switched first.
	Viewport->RenderDevice->SetRes(Viewport, 1024, 768, 1);
	ASSERT_TRUE(Viewport->IsFullscreen());
	Push(SDL_WINDOWEVENT_FOCUS_LOST);
	Pump();
	EXPECT_TRUE(Viewport->MinimisedOnFocusLoss);
	EXPECT_FALSE(Viewport->DrawingEnabled);
	EXPECT_EQ(Client->CurrentViewport, nullptr);
	EXPECT_FALSE(Viewport->MouseCaptured);
	Push(SDL_WINDOWEVENT_FOCUS_GAINED);
	Pump();
	EXPECT_TRUE(Viewport->DrawingEnabled);
	EXPECT_EQ(Client->CurrentViewport, Viewport);
	// Clear leaves this list alone, so it also shows that the first focus gain in SetUp changed no
	// pause.
	EXPECT_EQ(Engine->Pauses, (std::vector<UBOOL>{1, 0}));
}

TEST_F(WindowsViewportTest, KeyboardSyncReleasesKeysReleasedWithoutFocus)
{
	Key(SDL_SCANCODE_W, true);
	Pump();
	EXPECT_EQ(EventsOf('W'), (std::vector<FEvent>{{'W', KEYACTION_Press, 1.0f}}));
	Push(SDL_WINDOWEVENT_FOCUS_LOST);
	// W goes up and K goes down while the window has no focus, so the viewport's picture of the
	// keyboard is out of date when the focus returns.
	Key(SDL_SCANCODE_W, false);
	Key(SDL_SCANCODE_K, true);
	Push(SDL_WINDOWEVENT_FOCUS_GAINED);
	Pump();
	Clear();
	Viewport->UpdateInput(0);
	// Without the reset flag the comparison with the real keyboard only lets go of keys: W is
	// released and K is not mentioned.
	EXPECT_EQ(Engine->Events, (std::vector<FEvent>{{'W', KEYACTION_Release, 1.0f}}));
	Clear();
	// A key pressed meanwhile goes down only with the reset flag.
	Viewport->UpdateInput(1);
	EXPECT_EQ(Engine->Events, (std::vector<FEvent>{{'K', KEYACTION_Press, 1.0f}}));
	Clear();
	// K is now known to be down, so a second reset finds no difference and sends nothing.
	Viewport->UpdateInput(1);
	EXPECT_TRUE(Engine->Events.empty());
}

TEST_F(WindowsViewportTest, SynthesisedPressRepeatsOutsideLockStepOnly)
{
	Push(SDL_WINDOWEVENT_FOCUS_LOST);
	Key(SDL_SCANCODE_K, true);
	Push(SDL_WINDOWEVENT_FOCUS_GAINED);
	Pump();
	// The time is set by hand, so the repeat delay can be tested without waiting.
	Viewport->CurrentTime = 10.0;
	Viewport->UpdateInput(1);
	Clear();
	// Half the first delay is too early; at the full delay the key reports Hold.
	Viewport->CurrentTime = 10.0 + Viewport->FirstRepeatDelay / 2;
	Viewport->UpdateInput(0);
	EXPECT_TRUE(Engine->Events.empty());
	Viewport->CurrentTime = 10.0 + Viewport->FirstRepeatDelay;
	Viewport->UpdateInput(0);
	EXPECT_EQ(Engine->Events, (std::vector<FEvent>{{'K', KEYACTION_Hold, 1.0f}}));

	// A second local player puts the game in lock step. K is released first and a fresh key, J, is
	// used, so the earlier press cannot blur the result.
	Engine->ExtraLocalPlayer = 1;
	Key(SDL_SCANCODE_K, false);
	Pump();
	Push(SDL_WINDOWEVENT_FOCUS_LOST);
	Key(SDL_SCANCODE_J, true);
	Push(SDL_WINDOWEVENT_FOCUS_GAINED);
	Pump();
	Viewport->UpdateInput(1);
	Clear();
	// Far beyond the repeat delay, so the missing event cannot be a matter of time.
	Viewport->CurrentTime += 100.0;
	Viewport->UpdateInput(0);
	EXPECT_TRUE(EventsOf('J').empty());
}

TEST_F(WindowsViewportTest, AltEnterSwitchesAWindowToFullscreenOnly)
{
	Client->FullscreenViewportX = 1024;
	Client->FullscreenViewportY = 768;
	Key(SDL_SCANCODE_LALT, true);
	Key(SDL_SCANCODE_RETURN, true);
	Pump();
	EXPECT_EQ(UWindowsTestDevice::Calls, (std::vector<FSetRes>{{1024, 768, 1}}));
	EXPECT_TRUE(Viewport->IsFullscreen());
	// Enter was used up by the switch and must not also reach the engine as a key.
	EXPECT_TRUE(EventsOf(0x0D).empty());
	EXPECT_FALSE(Viewport->Flag3);
	Clear();
	// Alt is still held, so this is a second Alt+Enter. It is ignored in full screen: the switch
	// goes one way.
	Key(SDL_SCANCODE_RETURN, false);
	Key(SDL_SCANCODE_RETURN, true);
	Pump();
	EXPECT_TRUE(UWindowsTestDevice::Calls.empty());
	EXPECT_TRUE(Viewport->IsFullscreen());
}

namespace
{
	// A game flow that stays in the state it is put in.
	struct FFixedGameFlow : FGameFlowBase
	{
		// The hooks do nothing, so the state changes through this call alone.
		void Put(INT S) { State = S; }
		void FlowHookE() override {}
		void FlowHookF() override {}
		INT FlowHookG() override { return 0; }
		void FlowHookI() override {}
		void FlowHookJ() override {}
		void FlowHookK() override {}
	};
}

TEST_F(WindowsViewportTest, AltF4ReachesTheMenuOnlyInTheIdleGameFlow)
{
	FFixedGameFlow Flow;
	// Flow lives on the stack, so the global has to be put back before the test returns.
	FGameFlowBase* Saved = GEngineGameFlow;
	GEngineGameFlow = &Flow;
	// 1 is the idle state; 4 plays the start-up videos, 10 follows a map load.
	const struct { INT State; size_t MenuEvents; } Cases[] = {{1, 1}, {4, 0}, {10, 0}};
	for (const auto& C : Cases)
	{
		Flow.Put(C.State);
		Controller->MenuEvents.clear();
		Clear();
		Key(SDL_SCANCODE_LALT, true);
		Key(SDL_SCANCODE_F4, true);
		Key(SDL_SCANCODE_F4, false);
		Key(SDL_SCANCODE_LALT, false);
		Pump();
		EXPECT_EQ(Controller->MenuEvents.size(), C.MenuEvents) << C.State;
		if (C.MenuEvents)
		{
			// The same menu event that closing the window sends.
			EXPECT_EQ(Controller->MenuEvents[0], 40);
		}
		// The press goes no further; only the release reaches the engine.
		EXPECT_EQ(EventsOf(0x73), (std::vector<FEvent>{{0x73, KEYACTION_Release, 1.0f}})) << C.State;
	}
	GEngineGameFlow = Saved;
	// Alt+F4 asks the menu and does not end the game by itself.
	EXPECT_FALSE(GExitRequested);
}

TEST_F(WindowsViewportTest, WheelNotchesBecomeAnAxisAndAKeyPress)
{
	// One notch is 120 units, signed by its direction. The axis event comes first, then a press
	// and a release together, because a notch cannot be held down.
	const struct { int Y; INT Delta; INT Key; } Cases[] = {{1, 120, KEY_WheelUp}, {-1, -120, KEY_WheelDown}};
	for (const auto& C : Cases)
	{
		Clear();
		SDL_Event E{};
		E.type = SDL_MOUSEWHEEL;
		E.wheel.windowID = Viewport->Window;
		E.wheel.y = C.Y;
		PushEvent(E);
		Pump();
		EXPECT_EQ(Engine->Events, (std::vector<FEvent>{{KEY_MouseWheel, KEYACTION_Axis, static_cast<FLOAT>(C.Delta)},
			{C.Key, KEYACTION_Press, 1.0f}, {C.Key, KEYACTION_Release, 1.0f}})) << C.Y;
	}
	// With the raw mouse the wheel message is ignored; the raw buffer read so far is dropped first.
	Viewport->UseDIMouse = 1;
	// The notches sent above are also waiting in the raw buffer. Reading them now keeps them out
	// of the next result.
	Viewport->UpdateInput(0);
	Clear();
	SDL_Event E{};
	E.type = SDL_MOUSEWHEEL;
	E.wheel.windowID = Viewport->Window;
	E.wheel.y = 1;
	PushEvent(E);
	Pump();
	EXPECT_TRUE(Engine->Events.empty());
	// The same notch arrives with the frame's reading instead, once and as an axis of 120.
	Viewport->UpdateInput(0);
	EXPECT_EQ(EventsOf(KEY_MouseWheel), (std::vector<FEvent>{{KEY_MouseWheel, KEYACTION_Axis, 120.0f}}));
}

TEST_F(WindowsViewportTest, CapturedMotionFoldsIntoOneAxisPairAndMarksDrags)
{
	// A drag needs a total travel of five in either direction: 3 + 1 = 4 stays a click, 3 + 2 = 5
	// and -2 - 3 = -5 are drags.
	const struct { int Steps[2]; bool Dragged; } Cases[] = {{{3, 1}, false}, {{3, 2}, true}, {{-2, -3}, true}};
	for (const auto& C : Cases)
	{
		Viewport->SetMouseCapture(1, 1, 0);
		// -1 stands for a mouse that is not captured, so any other value shows that the capture
		// took hold.
		ASSERT_NE(Viewport->SavedCursorX, -1);
		Button(SDL_BUTTON_LEFT, true);
		Pump();
		// The button press has been recorded by now, and it is not part of what is compared.
		Clear();
		Motion(0, 0, C.Steps[0], 0, SDL_BUTTON_LMASK);
		Motion(0, 0, C.Steps[1], 0, SDL_BUTTON_LMASK);
		Pump();
		// The travel reaches the input with the frame's reading of the devices,
		// after the player's tick has cleared its axes, never from the pump.
		EXPECT_TRUE(EventsOf(KEY_MouseX).empty()) << C.Steps[1];
		Viewport->UpdateInput(0);
		const FLOAT Sum = static_cast<FLOAT>(C.Steps[0] + C.Steps[1]);
		EXPECT_EQ(EventsOf(KEY_MouseX), (std::vector<FEvent>{{KEY_MouseX, KEYACTION_Axis, Sum}})) << C.Steps[1];
		Clear();
		Viewport->UpdateInput(0);
		EXPECT_TRUE(EventsOf(KEY_MouseX).empty()) << "the travel is handed over once";
		// Index 0 is the left button. The mark lasts until that button is released.
		EXPECT_EQ(Viewport->Dragged[0] != 0, C.Dragged) << C.Steps[1];
		Button(SDL_BUTTON_LEFT, false);
		Pump();
		EXPECT_FALSE(Viewport->Dragged[0]);
	}
}

TEST_F(WindowsViewportTest, AResetDropsTheCapturedTravel)
{
	Viewport->SetMouseCapture(1, 1, 0);
	Motion(0, 0, 7, 4);
	Pump();
	Clear();
	// The reset throws away the 7 and 4 gathered by the pump. The second call shows that they were
	// dropped and not just put off.
	Viewport->UpdateInput(1);
	Viewport->UpdateInput(0);
	EXPECT_TRUE(EventsOf(KEY_MouseX).empty());
	EXPECT_TRUE(EventsOf(KEY_MouseY).empty());
}

TEST_F(WindowsViewportTest, FreeMouseSetsThePointerAndSendsNoAxes)
{
	Viewport->SetMouseCapture(0, 0, 0);
	ASSERT_EQ(Viewport->SavedCursorX, -1);
	Motion(123, 45, 5, 5);
	Pump();
	EXPECT_TRUE(EventsOf(KEY_MouseX).empty());
	// The pointer follows the place in the window, 123 and 45, and not the travel of 5 and 5.
	EXPECT_FLOAT_EQ(Viewport->PointerX, 123.0f);
	EXPECT_FLOAT_EQ(Viewport->PointerY, 45.0f);
	EXPECT_TRUE(Viewport->MouseFlags & MOUSE_NotCaptured);
	// A key press captures the mouse again.
	Key(SDL_SCANCODE_A, true);
	Pump();
	EXPECT_TRUE(Viewport->MouseCaptured);
	EXPECT_FALSE(Viewport->MouseFlags & MOUSE_NotCaptured);
}

namespace
{
	// The player's menus, there to be shown or not.
	class UWindowsTestMenus : public UObject, public FEngineMenuInteraction
	{
		DECLARE_CLASS(UWindowsTestMenus, UObject, 0, WindowsTest)
		UBOOL Shown = 1;
		// The one answer a test varies; the remaining methods are there because the interface
		// demands them.
		UBOOL HasMenus() override { return Shown; }
		void ForwardToAllMenus(INT, INT, INT) override {}
		DWORD GetInteractionFlags() override { return 0; }
		void SetInteractionFlags(DWORD) override {}
		void SetMenuPage(INT) override {}
		UBOOL CreateMenusManagers(UEngine*) override { return 1; }
		void DestroyMenusManagers() override {}
	};
	IMPLEMENT_CLASS(UWindowsTestMenus)
}

TEST_F(WindowsViewportTest, CloseAsksTheMenuAndKeepsTheWindow)
{
	UWindowsTestMenus* Menus = static_cast<UWindowsTestMenus*>(UObject::ConstructObject(UWindowsTestMenus::StaticClass(), GTransientPackage));
	Viewport->MenuInteraction = Menus;
	GExitRequested = 0;
	Push(SDL_WINDOWEVENT_CLOSE);
	Pump();
	// 40 is the menu event that asks about leaving. The window itself stays open.
	EXPECT_EQ(Controller->MenuEvents, (std::vector<INT>{40}));
	EXPECT_TRUE(plat::sdl::IsGameWindow(Viewport->Window));
	EXPECT_FALSE(GExitRequested);
	// Escape is the menus' key.
	Key(SDL_SCANCODE_ESCAPE, true);
	Key(SDL_SCANCODE_ESCAPE, false);
	Pump();
	EXPECT_FALSE(GExitRequested);
	// Answers the screen saver command with 0 itself, so it does not go on to a default that could
	// start one. The -1 below is the Win32 reply that turns down a suspend request.
	EXPECT_EQ(Viewport->ViewportWndProc(plat::WM_SYSCOMMAND, plat::sdl::SC_SCREENSAVE, 0), 0);
	EXPECT_EQ(Viewport->ViewportWndProc(plat::WM_POWER, 1, 0), -1);
	// The viewport lets go of the menus before they are deleted.
	Viewport->MenuInteraction = nullptr;
	delete Menus;
}

TEST_F(WindowsViewportTest, WithoutMenusEscapeAndClosingTheWindowEndTheGame)
{
	UWindowsTestMenus* Menus = static_cast<UWindowsTestMenus*>(UObject::ConstructObject(UWindowsTestMenus::StaticClass(), GTransientPackage));
	Menus->Shown = 0;
	// Two ways of having no menus: no object at all, and one that says it has none. Each is tried
	// with the close event and with Escape, four runs in total.
	for (UObject* Interaction : {static_cast<UObject*>(nullptr), static_cast<UObject*>(Menus)})
	{
		Viewport->MenuInteraction = Interaction;
		for (int Way = 0; Way < 2; ++Way)
		{
			SCOPED_TRACE(Way ? "Escape" : "the window's close");
			// Reset for each run, so a request left by the previous one cannot pass for this
			// one's.
			GExitRequested = 0;
			Controller->MenuEvents.clear();
			if (Way)
			{
				Key(SDL_SCANCODE_ESCAPE, true);
				Key(SDL_SCANCODE_ESCAPE, false);
			}
			else
				Push(SDL_WINDOWEVENT_CLOSE);
			Pump();
			EXPECT_TRUE(GExitRequested);
			EXPECT_TRUE(Controller->MenuEvents.empty());
		}
	}
	GExitRequested = 0;
	Viewport->MenuInteraction = nullptr;
	delete Menus;
}

TEST_F(WindowsViewportTest, TickDropsViewportsWhoseWindowWentAndPresentsTheSecondInLocalCoop)
{
	UWindowsViewport* Second = static_cast<UWindowsViewport*>(Client->NewViewport(TEXT("Viewport1")));
	Second->Actor = Controller;
	// This viewport never opens a window, so drawing has to be switched on by hand.
	Second->DrawingEnabled = 1;
	Engine->CoopSession = 1;
	Client->Tick();
	// In one-machine co-op only the second viewport presents.
	EXPECT_EQ(Engine->Draws, (std::vector<UBOOL>{0, 1}));
	Engine->Draws.clear();
	// In a network session the two no longer share one machine's picture, so both present.
	Engine->NetworkSession = 1;
	Client->Tick();
	EXPECT_EQ(Engine->Draws, (std::vector<UBOOL>{1, 1}));

	// The window goes without the viewport being told, and the next tick has to notice. Second
	// never had a window and is kept. The fixture's Viewport pointer must not be used after that
	// tick.
	plat::sdl::DestroyGameWindow(Viewport->Window);
	Client->Tick();
	ASSERT_EQ(Client->Viewports.Num(), 1);
	EXPECT_EQ(Client->Viewports(0), Second);
}

TEST_F(WindowsViewportTest, SwitchingTheCurrentViewportKeepsHeldKeys)
{
	UWindowsViewport* Second = static_cast<UWindowsViewport*>(Client->NewViewport(TEXT("Viewport1")));
	Client->MakeCurrent(Viewport);
	Key(SDL_SCANCODE_W, true);
	Pump();
	Client->MakeCurrent(Second);
	// W was pressed in the first viewport's window; the held state is carried over, so the later
	// release has something to match.
	EXPECT_TRUE(Second->KeysHeld[INT('W')]);
	EXPECT_FALSE(Viewport->Current);
	EXPECT_TRUE(Second->Current);
}

TEST_F(WindowsViewportTest, ADeviceModeStoresTheSizeAndSavesTheUsersPicture)
{
	const auto Saved = [](const TCHAR* Key) {
		FString Value;
		return GConfig->GetFString(TEXT("WinDrv.WindowsClient"), Key, Value, TEXT("System")) ? enginetest::Narrow(*Value) : std::string("<none>");
	};
	// This ini names none of the picture settings: a save writes the neutral picture, not black.
	Viewport->ChangeSize(BLIT_DrawingModeA, 800, 600);
	EXPECT_EQ(Saved(TEXT("WindowedViewportX")), "800");
	EXPECT_EQ(Client->FullWindowWidth, 800);
	EXPECT_EQ(Client->FullWindowHeight, 600);
	EXPECT_EQ(Saved(TEXT("WindowedViewportY")), "600");
	EXPECT_EQ(Saved(TEXT("Gamma")), "1.000000");
	EXPECT_EQ(Saved(TEXT("Brightness")), "0.500000");
	EXPECT_EQ(Saved(TEXT("Contrast")), "0.500000");
	// A split-screen pass sizes the drawing but neither stores the size nor saves.
	Client->Brightness = 0.75f;
	Viewport->ChangeSize(BLIT_DrawingModeA | BLIT_NoStoreSize, 400, 300);
	EXPECT_EQ(Viewport->SizeX, 400);
	// BLIT_NoStoreSize steers this one call and is not kept among the viewport's flags.
	EXPECT_EQ(Viewport->BlitFlags, DWORD(BLIT_DrawingModeA));
	EXPECT_EQ(Client->WindowedViewportX, 800);
	EXPECT_EQ(Client->FullWindowWidth, 800);
	// The new brightness is so far in memory alone, since the split-screen pass saved nothing. The
	// next ordinary mode change writes 0.75.
	EXPECT_EQ(Saved(TEXT("Brightness")), "0.500000");
	// The user's own values are what the next save writes.
	Viewport->ChangeSize(BLIT_DrawingModeA, 640, 480);
	EXPECT_EQ(Saved(TEXT("Brightness")), "0.750000");
	EXPECT_EQ(Saved(TEXT("WindowedViewportX")), "640");
}

TEST_F(WindowsViewportTest, TheSoundStaysWithItsViewportWhenTheWindowChangesMode)
{
	UWindowsViewport* Second = static_cast<UWindowsViewport*>(Client->NewViewport(TEXT("Viewport1")));
	UWindowsTestAudio* Audio = static_cast<UWindowsTestAudio*>(UObject::ConstructObject(UWindowsTestAudio::StaticClass(), GTransientPackage));
	// With this set, a mode change can reach the engine's mouse hook and move the listener, which
	// is the disturbance under test.
	Engine->Audio = Audio;
	const UBOOL SavedRunning = GMainLoopRunning;
	GMainLoopRunning = 1;
	// The mouse hook the switch sets off hands the listener to the other viewport.
	Engine->HookHandsAudioTo = Second;
	// The hook tries to hand the sound to the second viewport in each row, so the switch has to
	// put the earlier listener back. That includes none at all, which must not turn into the
	// second viewport.
	const struct { const char* Name; DWORD Flags; UViewport* Heard; } Cases[] = {
		{ "into full screen", BLIT_DrawingModeA | BLIT_Fullscreen, Viewport },
		{ "back to a window", BLIT_DrawingModeA, Viewport },
		{ "no listener stays none", BLIT_DrawingModeA | BLIT_Fullscreen, nullptr },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Audio->Listener = C.Heard;
		EXPECT_TRUE(Viewport->ChangeSize(C.Flags, 640, 480));
		EXPECT_EQ(Audio->Listener, C.Heard);
	}
	GMainLoopRunning = SavedRunning;
	Engine->HookHandsAudioTo = nullptr;
	// Detached before the deletion, because the engine lives on until TearDown and would otherwise
	// keep a pointer to a freed object.
	Engine->Audio = nullptr;
	delete Audio;
}
