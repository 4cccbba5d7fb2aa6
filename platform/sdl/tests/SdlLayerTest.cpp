// The SDL window layer on the offscreen driver: the scan-code table, the
// desktop depth rule, and SDL events (pushed as synthetic events) turned into
// window messages with the key table kept beside them.
#include "platform/sdl/SdlKeys.h"
#include "platform/sdl/SdlMessageBoxes.h"
#include "platform/sdl/SdlWindows.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace plat::sdl;

TEST(SdlKeys, EveryKeyFamilyHasItsVirtualKey)
{
	// Key is the code shared by both sides of a modifier, Sided the code of one side: left Shift
	// gives 0x10 and 0xA0, right Shift 0x10 and 0xA1. Other keys give the same code twice, and a
	// scancode without a virtual key gives 0 from both functions.
	const struct { int Scancode; int Key; int Sided; } Cases[] = {
		{SDL_SCANCODE_A, 'A', 'A'}, {SDL_SCANCODE_Z, 'Z', 'Z'}, {SDL_SCANCODE_W, 'W', 'W'},
		{SDL_SCANCODE_1, '1', '1'}, {SDL_SCANCODE_9, '9', '9'}, {SDL_SCANCODE_0, '0', '0'},
		{SDL_SCANCODE_F1, 0x70, 0x70}, {SDL_SCANCODE_F4, 0x73, 0x73}, {SDL_SCANCODE_F12, 0x7B, 0x7B},
		{SDL_SCANCODE_F13, 0x7C, 0x7C}, {SDL_SCANCODE_F24, 0x87, 0x87},
		{SDL_SCANCODE_KP_0, 0x60, 0x60}, {SDL_SCANCODE_KP_1, 0x61, 0x61}, {SDL_SCANCODE_KP_9, 0x69, 0x69},
		{SDL_SCANCODE_KP_MULTIPLY, 0x6A, 0x6A}, {SDL_SCANCODE_KP_PLUS, 0x6B, 0x6B}, {SDL_SCANCODE_KP_MINUS, 0x6D, 0x6D},
		{SDL_SCANCODE_KP_PERIOD, 0x6E, 0x6E}, {SDL_SCANCODE_KP_DIVIDE, 0x6F, 0x6F}, {SDL_SCANCODE_KP_ENTER, 0x0D, 0x0D},
		{SDL_SCANCODE_NUMLOCKCLEAR, 0x90, 0x90},
		{SDL_SCANCODE_SEMICOLON, 0xBA, 0xBA}, {SDL_SCANCODE_EQUALS, 0xBB, 0xBB}, {SDL_SCANCODE_COMMA, 0xBC, 0xBC},
		{SDL_SCANCODE_MINUS, 0xBD, 0xBD}, {SDL_SCANCODE_PERIOD, 0xBE, 0xBE}, {SDL_SCANCODE_SLASH, 0xBF, 0xBF},
		{SDL_SCANCODE_GRAVE, 0xC0, 0xC0}, {SDL_SCANCODE_LEFTBRACKET, 0xDB, 0xDB}, {SDL_SCANCODE_BACKSLASH, 0xDC, 0xDC},
		{SDL_SCANCODE_RIGHTBRACKET, 0xDD, 0xDD}, {SDL_SCANCODE_APOSTROPHE, 0xDE, 0xDE}, {SDL_SCANCODE_NONUSBACKSLASH, 0xE2, 0xE2},
		{SDL_SCANCODE_LSHIFT, 0x10, 0xA0}, {SDL_SCANCODE_RSHIFT, 0x10, 0xA1},
		{SDL_SCANCODE_LCTRL, 0x11, 0xA2}, {SDL_SCANCODE_RCTRL, 0x11, 0xA3},
		{SDL_SCANCODE_LALT, 0x12, 0xA4}, {SDL_SCANCODE_RALT, 0x12, 0xA5},
		{SDL_SCANCODE_RETURN, 0x0D, 0x0D}, {SDL_SCANCODE_ESCAPE, 0x1B, 0x1B}, {SDL_SCANCODE_SPACE, 0x20, 0x20},
		{SDL_SCANCODE_LEFT, 0x25, 0x25}, {SDL_SCANCODE_DOWN, 0x28, 0x28}, {SDL_SCANCODE_DELETE, 0x2E, 0x2E},
		{SDL_SCANCODE_UNKNOWN, 0, 0}, {SDL_SCANCODE_MUTE, 0, 0},
	};
	for (const auto& C : Cases)
	{
		EXPECT_EQ(VirtualKeyOfScancode(C.Scancode), C.Key) << SDL_GetScancodeName(static_cast<SDL_Scancode>(C.Scancode));
		EXPECT_EQ(SidedVirtualKeyOfScancode(C.Scancode), C.Sided) << SDL_GetScancodeName(static_cast<SDL_Scancode>(C.Scancode));
	}
}

TEST(SdlVideo, TwentyFourBitDesktopCountsAsThirtyTwo)
{
	// Only 24 is changed; 15 and 16 stay distinct, and 8 passes through.
	const struct { int Reported; int Counted; } Cases[] = {{24, 32}, {32, 32}, {16, 16}, {15, 15}, {8, 8}};
	for (const auto& C : Cases) EXPECT_EQ(EffectiveDesktopBits(C.Reported), C.Counted) << C.Reported;
}

namespace
{
	// Tests push synthetic SDL events, then call Drain to get the window messages made from them.
	// Each test starts with one focused 320 x 240 window and an empty message queue.
	class SdlLayerTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// SDL picks its video driver when video starts, so the variable must be set before
			// StartVideo.
			setenv("SDL_VIDEODRIVER", "offscreen", 1);
			ASSERT_TRUE(StartVideo()) << SDL_GetError();
			Window = CreateGameWindow(u"Test", plat::CW_USEDEFAULT, plat::CW_USEDEFAULT, 320, 240, true);
			ASSERT_NE(Window, 0u);
			// Discards the messages left by creating the window. The focus event is then pushed
			// and drained as well, because key messages depend on focus and the tests compare
			// exact message lists.
			Drain();
			Push(Window, SDL_WINDOWEVENT_FOCUS_GAINED);
			Drain();
		}
		void TearDown() override { StopVideo(); }

		// Takes a copy because SDL_PushEvent wants a non-const pointer, so callers can push the
		// same event again. SDL answers 1 for a queued event, 0 for a filtered one and a negative
		// number on failure. A failed ASSERT here leaves only this helper, not the test that
		// called it.
		static void PushEvent(SDL_Event E) { ASSERT_EQ(SDL_PushEvent(&E), 1); }
		void Push(WindowId W, Uint8 WindowEvent, int Data1 = 0, int Data2 = 0)
		{
			SDL_Event E{};
			E.type = SDL_WINDOWEVENT;
			E.window.windowID = W;
			E.window.event = WindowEvent;
			E.window.data1 = Data1;
			E.window.data2 = Data2;
			PushEvent(E);
		}
		// Fills in the scancode but leaves the SDL keycode at 0, so the expected results rest on
		// the physical key alone.
		void Key(SDL_Scancode Code, bool Down, bool Repeat = false)
		{
			SDL_Event E{};
			E.type = Down ? SDL_KEYDOWN : SDL_KEYUP;
			E.key.windowID = Window;
			E.key.state = Down ? SDL_PRESSED : SDL_RELEASED;
			E.key.repeat = Repeat;
			E.key.keysym.scancode = Code;
			PushEvent(E);
		}
		// PumpEvents has to run first, since it brings the pushed events into the message queue.
		// The last argument of PeekWindowMessage removes what it finds; without that the loop
		// would keep finding the same message.
		std::vector<WindowMessage> Drain()
		{
			PumpEvents();
			std::vector<WindowMessage> Out;
			WindowMessage M;
			while (PeekWindowMessage(M, 0, 0, 0, true)) Out.push_back(M);
			return Out;
		}
		WindowId Window = 0;
	};
}

TEST_F(SdlLayerTest, KeysBecomeKeyMessagesAndAltMakesThemSystemKeys)
{
	Key(SDL_SCANCODE_W, true);
	Key(SDL_SCANCODE_W, true, true);
	Key(SDL_SCANCODE_W, false);
	Key(SDL_SCANCODE_LALT, true);
	Key(SDL_SCANCODE_F4, true);
	Key(SDL_SCANCODE_F4, false);
	Key(SDL_SCANCODE_LALT, false);
	const auto M = Drain();
	// Repeat stands for bit 30 of LParam, the key's previous state. It is clear on a first press
	// and set on a repeat and on every release, which is why the key-up rows say true. F4 is a
	// system key in both directions while Alt is held, and Alt's own press and release are system
	// messages too.
	const struct { plat::UINT Message; plat::WPARAM Key; bool Repeat; } Expected[] = {
		{plat::WM_KEYDOWN, 'W', false}, {plat::WM_KEYDOWN, 'W', true}, {plat::WM_KEYUP, 'W', true},
		{plat::WM_SYSKEYDOWN, 0x12, false}, {plat::WM_SYSKEYDOWN, 0x73, false}, {plat::WM_SYSKEYUP, 0x73, true}, {plat::WM_SYSKEYUP, 0x12, true},
	};
	// Stops the test on a wrong count, so the loop below can't index past the end of Expected.
	ASSERT_EQ(M.size(), std::size(Expected));
	for (size_t i = 0; i < M.size(); ++i)
	{
		EXPECT_EQ(M[i].Message, Expected[i].Message) << i;
		EXPECT_EQ(M[i].WParam, Expected[i].Key) << i;
		EXPECT_EQ((M[i].LParam >> 30) & 1, Expected[i].Repeat ? 1 : 0) << i;
		EXPECT_EQ(M[i].Window, Window);
	}
}

TEST_F(SdlLayerTest, BothSidesOfAModifierHoldItsKey)
{
	// Left Shift goes up while right Shift is still down, so the shared code 0x10 must stay held
	// until the second release. Bit 0x8000 of a key state means the key is down.
	Key(SDL_SCANCODE_LSHIFT, true);
	Key(SDL_SCANCODE_RSHIFT, true);
	Key(SDL_SCANCODE_LSHIFT, false);
	Drain();
	EXPECT_TRUE(GetKeyState(0x10) & 0x8000);
	EXPECT_FALSE(GetKeyState(0xA0) & 0x8000);
	EXPECT_TRUE(GetKeyState(0xA1) & 0x8000);
	Key(SDL_SCANCODE_RSHIFT, false);
	Drain();
	EXPECT_FALSE(GetKeyState(0x10) & 0x8000);
}

TEST_F(SdlLayerTest, TextIsLatin1WithoutCarriageReturns)
{
	SDL_Event E{};
	E.type = SDL_TEXTINPUT;
	E.text.windowID = Window;
	// C3 A9 is UTF-8 for 0xE9, which fits in Latin-1. E2 82 AC is 0x20AC, which doesn't fit and
	// becomes 127. FF can't begin a UTF-8 sequence and becomes a question mark. The carriage
	// return is dropped.
	std::strcpy(E.text.text, "a\xC3\xA9\r\xE2\x82\xAC\xFF");
	PushEvent(E);
	Key(SDL_SCANCODE_BACKSPACE, true);
	Key(SDL_SCANCODE_RETURN, true);
	std::vector<plat::WPARAM> Chars;
	// The two key presses also produce key messages, so only the characters are kept.
	for (const auto& M : Drain())
		if (M.Message == plat::WM_CHAR) Chars.push_back(M.WParam);
	// a, e-acute, the euro sign beyond Latin-1, a broken byte, then backspace typed by its key; Return types nothing.
	EXPECT_EQ(Chars, (std::vector<plat::WPARAM>{'a', 0xE9, 127, '?', 8}));
}

TEST_F(SdlLayerTest, WheelNotchesAreMultiplesOf120)
{
	// Three notches give 3 x 120 = 360. A flipped wheel reverses the sign, so 1 becomes -120, and
	// a movement of 0 posts no message at all.
	const struct { int Y; Uint32 Direction; int Delta; } Cases[] = {
		{1, SDL_MOUSEWHEEL_NORMAL, 120}, {-1, SDL_MOUSEWHEEL_NORMAL, -120}, {3, SDL_MOUSEWHEEL_NORMAL, 360},
		{1, SDL_MOUSEWHEEL_FLIPPED, -120}, {0, SDL_MOUSEWHEEL_NORMAL, 0},
	};
	for (const auto& C : Cases)
	{
		SDL_Event E{};
		E.type = SDL_MOUSEWHEEL;
		E.wheel.windowID = Window;
		E.wheel.y = C.Y;
		E.wheel.direction = C.Direction;
		PushEvent(E);
		const auto M = Drain();
		if (!C.Delta)
		{
			EXPECT_TRUE(M.empty());
			continue;
		}
		ASSERT_EQ(M.size(), 1u) << C.Y;
		EXPECT_EQ(M[0].Message, plat::WM_MOUSEWHEEL);
		// The delta is the signed high word of WParam. Without the int16_t cast, -120 would read
		// as 0xFF88, or 65416.
		EXPECT_EQ(static_cast<int16_t>((M[0].WParam >> 16) & 0xFFFF), C.Delta) << C.Y;
	}
}

TEST_F(SdlLayerTest, KeysOfAWindowWithoutFocusOnlyChangeTheKeyTable)
{
	Key(SDL_SCANCODE_W, true);
	Push(Window, SDL_WINDOWEVENT_FOCUS_LOST);
	// The window has lost focus by now, so neither this release nor the press of K posts a
	// message. The key table must still follow both, or W would seem held for good.
	Key(SDL_SCANCODE_W, false);
	Key(SDL_SCANCODE_K, true);
	const auto M = Drain();
	std::vector<plat::UINT> Messages;
	for (const auto& Msg : M) Messages.push_back(Msg.Message);
	// The order counts: the press made before the focus loss comes first, then the three messages
	// of the loss itself.
	EXPECT_EQ(Messages, (std::vector<plat::UINT>{plat::WM_KEYDOWN, plat::WM_KILLFOCUS, plat::WM_ACTIVATE, plat::WM_ACTIVATEAPP}));
	EXPECT_FALSE(GetKeyState('W') & 0x8000);
	EXPECT_TRUE(GetKeyState('K') & 0x8000);
	EXPECT_EQ(GetFocusWindow(), 0u);
}

TEST_F(SdlLayerTest, CapturedMotionMovesAVirtualCursorThatWarpingResets)
{
	SetMouseCapture(Window, true);
	// Sets the start of the virtual cursor and posts no message, as the count of two below shows.
	WarpMouse(Window, 160, 120);
	SDL_Event E{};
	E.type = SDL_MOUSEMOTION;
	E.motion.windowID = Window;
	// While captured, only relative motion counts. Two events move the cursor from (160, 120) to
	// (160 + 7 + 7, 120 - 3 - 3) = (174, 114). After the second warp a single event gives 167, so
	// the earlier motion isn't carried over.
	E.motion.xrel = 7;
	E.motion.yrel = -3;
	PushEvent(E);
	PushEvent(E);
	auto M = Drain();
	ASSERT_EQ(M.size(), 2u);
	EXPECT_EQ(SignedLoWord(M[1].LParam), 174);
	EXPECT_EQ(SignedHiWord(M[1].LParam), 114);
	WarpMouse(Window, 160, 120);
	PushEvent(E);
	M = Drain();
	ASSERT_EQ(M.size(), 1u);
	EXPECT_EQ(SignedLoWord(M[0].LParam), 167);
	SetMouseCapture(Window, false);
	// With capture off, the absolute position is reported and the relative motion still in the
	// event is ignored.
	E.motion.x = 40;
	E.motion.y = 50;
	PushEvent(E);
	M = Drain();
	ASSERT_EQ(M.size(), 1u);
	EXPECT_EQ(SignedLoWord(M[0].LParam), 40);
	EXPECT_EQ(SignedHiWord(M[0].LParam), 50);
}

TEST_F(SdlLayerTest, WindowEventsBecomeSizeFocusAndCloseMessages)
{
	// Six events give four messages: the size change sent while minimised and the close of an
	// unknown window post nothing.
	Push(Window, SDL_WINDOWEVENT_MINIMIZED);
	Push(Window, SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480);
	Push(Window, SDL_WINDOWEVENT_RESTORED);
	Push(Window, SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480);
	Push(Window, SDL_WINDOWEVENT_CLOSE);
	Push(Window + 1000, SDL_WINDOWEVENT_CLOSE);
	const auto M = Drain();
	ASSERT_EQ(M.size(), 4u);
	EXPECT_EQ(M[0].Message, plat::WM_SIZE);
	EXPECT_EQ(M[0].WParam, SIZE_MINIMIZED);
	// A size report while minimised is not a restore.
	EXPECT_EQ(M[1].Message, plat::WM_SIZE);
	EXPECT_EQ(M[1].WParam, SIZE_RESTORED);
	EXPECT_EQ(M[2].WParam, SIZE_RESTORED);
	// The low word of LParam carries the new width.
	EXPECT_EQ(plat::LoWord(static_cast<uintptr_t>(M[2].LParam)), 640u);
	EXPECT_EQ(M[3].Message, plat::WM_SYSCOMMAND);
	EXPECT_EQ(M[3].WParam, SC_CLOSE);
}

TEST_F(SdlLayerTest, OwnResizesReportOnlyRealChanges)
{
	// The window already has this size from SetUp, so nothing changes and the answer is false. A
	// zero width and a destroyed window are refused in the same way.
	EXPECT_FALSE(SetClientSize(Window, 320, 240));
	EXPECT_TRUE(SetClientSize(Window, 400, 300));
	int W = 0, H = 0;
	EXPECT_TRUE(GetClientSize(Window, W, H));
	EXPECT_EQ(W, 400);
	EXPECT_EQ(H, 300);
	EXPECT_FALSE(SetClientSize(Window, 0, 300));
	EXPECT_TRUE(DestroyGameWindow(Window));
	EXPECT_FALSE(IsGameWindow(Window));
	EXPECT_FALSE(SetClientSize(Window, 500, 300));
}

TEST(SdlMessageBoxes, EachBoxOffersItsAnswersAndOnlyADesktopShowsThem)
{
	using plat::BoxAnswer;
	using plat::BoxType;
	// The lists are compared in order, so the sequence of the buttons is checked along with the
	// choice of answers.
	const struct { BoxType Type; std::vector<BoxAnswer> Answers; } Boxes[] = {
		{BoxType::Ok, {BoxAnswer::Ok}},
		{BoxType::YesNo, {BoxAnswer::Yes, BoxAnswer::No}},
		{BoxType::OkCancel, {BoxAnswer::Ok, BoxAnswer::Cancel}},
		{BoxType::YesNoCancel, {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Cancel}},
		{BoxType::AbortRetryIgnore, {BoxAnswer::Abort, BoxAnswer::Retry, BoxAnswer::Ignore}},
		{BoxType::RetryCancel, {BoxAnswer::Retry, BoxAnswer::Cancel}},
	};
	for (const auto& B : Boxes)
	{
		std::vector<BoxAnswer> Answers;
		for (const MessageBoxButton& Button : MessageBoxButtons(B.Type))
		{
			Answers.push_back(Button.Answer);
			EXPECT_TRUE(Button.Text && *Button.Text);
		}
		EXPECT_EQ(Answers, B.Answers) << static_cast<int>(B.Type);
	}
	// An X11 or a Wayland display is enough for a desktop when the driver is unset. The offscreen
	// and dummy drivers rule boxes out even when a display is named.
	const struct { const char* Driver; const char* X11; const char* Wayland; bool Desktop; } Places[] = {
		{nullptr, ":0", nullptr, true}, {"x11", ":1", nullptr, true}, {nullptr, nullptr, "wayland-0", true},
		{nullptr, nullptr, nullptr, false}, {nullptr, "", "", false},
		{"offscreen", ":0", nullptr, false}, {"dummy", ":0", "wayland-0", false},
	};
	for (const auto& P : Places)
		EXPECT_EQ(HasDesktopForBoxes(P.Driver, P.X11, P.Wayland), P.Desktop) << (P.Driver ? P.Driver : "-") << " " << (P.X11 ? P.X11 : "-");
}
