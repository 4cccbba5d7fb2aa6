// Time-demo files: a recording played back gives the same inputs, damaged
// files are refused record by record, frames are measured after the warm-up
// and the result sheet gets its header once.
#include "InputTestSupport.h"
#include "../EngineTestSupport.h"

#include "engine/Canvas/NullRenderDevice.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/DemoFile.h"
#include "engine/Input/UnInput.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using enginetest::Wide;

namespace
{
	// A device that may be building its shaders (its frames are not the machine's pace).
	class UShaderCachingTestDevice : public UNullRenderDevice
	{
		// Caching is one of the gates MeasureFrame looks at: while it is set, frames give no
		// averages.
		DECLARE_CLASS(UShaderCachingTestDevice, UNullRenderDevice, 0, EngineTest)
		UBOOL Caching = 0;
		UBOOL IsCachingShaders() override { return Caching; }
	};
	IMPLEMENT_CLASS(UShaderCachingTestDevice)

	// The menus of the viewport, showing the page a test puts on top.
	class UTopPageMenus : public UObject, public FEngineMenuInteraction
	{
		DECLARE_CLASS(UTopPageMenus, UObject, 0, EngineTest)
	public:
		// What the fake menus report: Top is the page on top, Reached the menu state they are in.
		// A test changes them between frames to let a waiting playback go on.
		FString Top;
		INT Asked = 0;
		INT Reached = DEMOSTATE_None;
		UBOOL IsPageOnTop(const TCHAR* Name) override
		{
			++Asked;
			// An empty Top matches no name at all, so menus with no page set never end a page
			// wait.
			return Top.Len() && Top == FString(Name);
		}
		// DEMOSTATE_None is refused even when Reached still holds it from the start; two unset
		// values must not pass for a match.
		UBOOL IsMenuStateReached(INT State) override { return State != DEMOSTATE_None && State == Reached; }
		void ForwardToAllMenus(INT, INT, INT) override {}
		DWORD GetInteractionFlags() override { return 0; }
		void SetInteractionFlags(DWORD) override {}
		void SetMenuPage(INT) override {}
		UBOOL CreateMenusManagers(UEngine*) override { return 1; }
		void DestroyMenusManagers() override {}
	};
	IMPLEMENT_CLASS(UTopPageMenus)

	// Two frames of 1/20 s from the clock 1000: the first holds a press of 65 after a wait for
	// "P_LobbyLan" (or for State, when one is given) of at most Bound frames, the second a press
	// of 66 in its device records.
	std::string WaitingDemo(DWORD Bound, INT State = DEMOSTATE_None)
	{
		// The three clocks agree with the frame times: 1000, then 1050 and 1100 at the frame ends,
		// 50 ms for each 0.05 s. The wait test counts on this when it adds waited frames to the
		// recorded clock.
		FDemoWriter W;
		W.WriteHeader(1000);
		W.WriteFrameDelta(0.05f);
		// The device part of the first frame ends at once, so the wait and the press of 65 belong
		// to the part ReplayFrameEvents plays. In the second frame the press of 66 stands before
		// this marker and comes out of ReplayDeviceEvents.
		W.WriteMarker(DEMO_DeviceEnd);
		if (State != DEMOSTATE_None) W.WriteWaitState(State, Bound);
		else W.WriteWaitPage("P_LobbyLan", Bound);
		W.WriteRecord(65, KA_Press, 1.0f);
		W.WriteFrameEnd(1050);
		W.WriteFrameDelta(0.05f);
		W.WriteRecord(66, KA_Press, 1.0f);
		W.WriteMarker(DEMO_DeviceEnd);
		W.WriteFrameEnd(1100);
		W.WriteEnd();
		const TArray<BYTE>& B = W.GetBytes();
		// The length is passed along because the bytes hold zeros, at which a plain C string would
		// end.
		return std::string(reinterpret_cast<const char*>(&B(0)), static_cast<size_t>(B.Num()));
	}

	// The playback tests drive the input by hand through the steps of a frame:
	// SerializeFrameDelta, then ReplayDeviceEvents, ReplayFrameEvents and TimeDemoStep, with
	// WriteTimeDemoResults after the last one. While recording, InputEvent calls made before
	// ReplayFrameEvents go into the frame's device part and later ones into the rest.
	class TimeDemoTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			enginetest::StartObjectSystem();
			Viewport = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage));
			Controller = static_cast<UInputTestController*>(UObject::ConstructObject(UInputTestController::StaticClass(), GTransientPackage));
			Viewport->Actor = Controller;
			Device = static_cast<UShaderCachingTestDevice*>(UObject::ConstructObject(UShaderCachingTestDevice::StaticClass(), GTransientPackage));
			Viewport->RenderDevice = Device;
			// Comes after the viewport has its controller and device, since NewInput ties the
			// input to that viewport.
			Input = NewInput();
			// The end of a playback sets this global, so its value is kept here and put back in
			// TearDown for the tests that follow.
			SavedExit = GExitRequested;
		}
		void TearDown() override
		{
			GExitRequested = SavedExit;
			// A demo drives the program's clock; the usual one has to be back before the next
			// test.
			appRestoreTimeFunction();
			delete Input;
			// The viewport lets go of controller and device while they still exist, then the three
			// are deleted.
			Viewport->Actor = nullptr;
			Viewport->RenderDevice = nullptr;
			delete Viewport;
			delete Device;
			delete Controller;
		}
		// The caller owns the new input and has to delete it. The null given to InitWith leaves
		// the input without a shared input.
		UInput* NewInput()
		{
			UInput* In = static_cast<UInput*>(UObject::ConstructObject(UInput::StaticClass(), GTransientPackage));
			In->SetInputEngine(&Engine);
			In->InitWith(Viewport, nullptr);
			return In;
		}
		std::u16string Switch(const char* Name, const std::string& Path) { return Wide((std::string(Name) + "=" + Path).c_str()); }

		enginetest::FEngineEnvironment Env{""};
		FTestInputEngine Engine;
		UViewport* Viewport = nullptr;
		UInputTestController* Controller = nullptr;
		UShaderCachingTestDevice* Device = nullptr;
		UInput* Input = nullptr;
		UBOOL SavedExit = 0;
	};
}

TEST_F(TimeDemoTest, OneEmptyFrameHasTheDocumentedSize)
{
	const std::string Path = Env.Dir / "empty.dem";
	Input->StartTimeDemo(Switch("RECORDTIMEDEMO", Path).c_str());
	ASSERT_TRUE(Input->IsTimeDemoActive());
	FLOAT Delta = 0.02f;
	// One bare frame in the order the steps need: the frame time, the marker that ends the device
	// part, the marker that ends the frame. WriteTimeDemoResults then adds the end record and
	// closes the file, so the size is read after it.
	Input->SerializeFrameDelta(Delta);
	Input->ReplayFrameEvents();
	Input->TimeDemoStep(0.0);
	Input->WriteTimeDemoResults(Wide(Env.Dir.Path.c_str()).c_str());
	EXPECT_FALSE(Input->IsTimeDemoActive());
	// 30 bytes: a start clock of 4, a frame time of 4, the device marker of 6, the frame marker of
	// 6 with its clock of 4, and the end record of 6.
	EXPECT_EQ(std::filesystem::file_size(Path), 4u + 4u + 6u + 10u + 6u);
}

TEST_F(TimeDemoTest, TheRecordingsClockStartsAtTheRecordingsStart)
{
	const std::string Path = Env.Dir / "start.dem";
	Input->StartTimeDemo(Switch("RECORDTIMEDEMO", Path).c_str());
	ASSERT_TRUE(Input->IsTimeDemoActive());
	// The game clock during the first frame is the clock the file starts with.
	const DWORD FirstFrameClock = appDemoClock();
	// The file has to be closed by this call before it can be read back whole.
	Input->WriteTimeDemoResults(Wide(Env.Dir.Path.c_str()).c_str());
	const std::string Bytes = enginetest::ReadFile(Path);
	ASSERT_GE(Bytes.size(), 4u);
	DWORD Header = 0;
	// The clock is stored lowest byte first, so the loop goes from byte 3 down to 0. The cast to
	// BYTE keeps a char above 127 from being widened with its sign and spoiling the upper bits.
	for (INT i = 3; i >= 0; --i) Header = (Header << 8) | static_cast<BYTE>(Bytes[static_cast<size_t>(i)]);
	EXPECT_EQ(FirstFrameClock, Header);
}

TEST_F(TimeDemoTest, RecordedInputsPlayBackTheSameAndTheEndRecordEndsThePlayback)
{
	const std::string Path = Env.Dir / "play.dem";
	Input->StartTimeDemo(Switch("RECORDTIMEDEMO", Path).c_str());
	// Two different times, so a playback that repeated the first frame's would fail.
	const FLOAT Deltas[] = {0.016f, 0.033f};
	for (FLOAT D : Deltas)
	{
		FLOAT Delta = D;
		Input->SerializeFrameDelta(Delta);
		Input->InputEvent(65, KA_Press, 1.0f);      // the device update
		// The axis movement leads to no engine event in the playback below, where the device part
		// yields the press of 65 alone.
		Input->InputAxis(228, 2.5f, 0.0f);
		Input->ReplayFrameEvents();
		Input->InputEvent(65, KA_Release, 1.0f);    // the window messages
		Input->TimeDemoStep(0.0);
	}
	// Closes the file and lets go of it; as long as this input holds the demo files, the player's
	// StartTimeDemo would be refused.
	Input->WriteTimeDemoResults(Wide(Env.Dir.Path.c_str()).c_str());

	UInput* Player = NewInput();
	Player->StartTimeDemo(Switch("PLAYTIMEDEMO", Path).c_str());
	ASSERT_TRUE(Player->IsPlayingTimeDemo());
	// Live input is swallowed while playing.
	EXPECT_FALSE(Player->InputEvent(66, KA_Press, 1.0f));
	// Cleared so that the request seen after the last frame can come from nothing but the end
	// record.
	GExitRequested = 0;
	for (FLOAT D : Deltas)
	{
		Engine.Events.clear();
		// 1.0 is neither recorded time, so the check shows that playback overwrites what the
		// caller passed.
		FLOAT Delta = 1.0f;
		Player->SerializeFrameDelta(Delta);
		EXPECT_FLOAT_EQ(Delta, D);
		EXPECT_TRUE(Player->ReplayDeviceEvents(0));
		ASSERT_EQ(Engine.Events.size(), 1u);
		EXPECT_EQ(Engine.Events[0], std::make_tuple(65, static_cast<INT>(KA_Press), 1.0f));
		Player->ReplayFrameEvents();
		ASSERT_EQ(Engine.Events.size(), 2u);
		EXPECT_EQ(Engine.Events[1], std::make_tuple(65, static_cast<INT>(KA_Release), 1.0f));
		Player->TimeDemoStep(0.0);
	}
	EXPECT_FALSE(GExitRequested);
	// Two frames are recorded, so this third call meets the end record. It leaves the caller's
	// time as it was: the 0.5 comes back unchanged.
	FLOAT Delta = 0.5f;
	Player->SerializeFrameDelta(Delta);
	EXPECT_TRUE(GExitRequested) << "the end record asks the program to exit";
	EXPECT_FALSE(Player->IsPlayingTimeDemo());
	EXPECT_FLOAT_EQ(Delta, 0.5f);
	delete Player;
}

TEST_F(TimeDemoTest, AFrameWhoseDeviceStepDidNotRunPlaysItsRecordsInTheFrameStep)
{
	const std::string Path = Env.Dir / "skip.dem";
	Input->StartTimeDemo(Switch("RECORDTIMEDEMO", Path).c_str());
	for (INT Frame = 0; Frame < 2; ++Frame)
	{
		FLOAT Delta = 0.02f;
		Input->SerializeFrameDelta(Delta);
		// 65 in the first frame and 66 in the second, so a key shows which frame it was read from.
		Input->InputEvent(65 + Frame, KA_Press, 1.0f);   // the device update
		Input->ReplayFrameEvents();
		Input->InputEvent(65 + Frame, KA_Release, 1.0f); // the window messages
		Input->TimeDemoStep(0.0);
	}
	Input->WriteTimeDemoResults(Wide(Env.Dir.Path.c_str()).c_str());

	UInput* Player = NewInput();
	Player->StartTimeDemo(Switch("PLAYTIMEDEMO", Path).c_str());
	GExitRequested = 0;
	// The first frame's viewport reads no input (its window is not open yet).
	FLOAT Delta = 1.0f;
	Player->SerializeFrameDelta(Delta);
	// ReplayDeviceEvents is left out on purpose. ReplayFrameEvents then has to play the unread
	// device records first and go on past their marker, so press and release come out in the order
	// of the file.
	Player->ReplayFrameEvents();
	Player->TimeDemoStep(0.0);
	ASSERT_TRUE(Player->IsPlayingTimeDemo()) << "a skipped device step is no damaged record";
	ASSERT_EQ(Engine.Events.size(), 2u);
	EXPECT_EQ(Engine.Events[0], std::make_tuple(65, static_cast<INT>(KA_Press), 1.0f));
	EXPECT_EQ(Engine.Events[1], std::make_tuple(65, static_cast<INT>(KA_Release), 1.0f));
	// The next frame is read from its own start.
	Engine.Events.clear();
	// If the frame before had left records unread, this call would take their bytes for a frame
	// time; 0.02 shows that the reader stands in the right place.
	Player->SerializeFrameDelta(Delta);
	EXPECT_FLOAT_EQ(Delta, 0.02f);
	EXPECT_TRUE(Player->ReplayDeviceEvents(0));
	ASSERT_EQ(Engine.Events.size(), 1u);
	EXPECT_EQ(Engine.Events[0], std::make_tuple(66, static_cast<INT>(KA_Press), 1.0f));
	EXPECT_FALSE(GExitRequested);
	delete Player;
}

TEST_F(TimeDemoTest, DamagedRecordsAreRefused)
{
	// First is the answer to a single ReadRecord. The last two entries are whole records, so a
	// reader that refused everything would fail too.
	struct { std::vector<BYTE> Bytes; EDemoRead First; } Cases[] = {
		{{65, 9, 0, 0, 128, 63}, DEMOREAD_Bad},         // action outside the key actions
		{{65, 0, 0, 0, 128, 63}, DEMOREAD_Bad},         // a key record without an action
		{{136, 1, 0, 0, 0, 0}, DEMOREAD_Bad},           // a marker with an action
		{{137, 0, 0, 0, 0, 0, 1, 2}, DEMOREAD_Bad},     // a frame marker cut inside its clock
		{{65, 1, 0, 0}, DEMOREAD_Bad},                  // a record cut short
		{{65, 1, 0, 0, 192, 127}, DEMOREAD_Bad},        // a value that is not a number
		{{65, 1, 0, 0, 128, 63}, DEMOREAD_Record},
		{{138, 0, 0, 0, 0, 0}, DEMOREAD_End},
	};
	for (const auto& C : Cases)
	{
		// Bytes 1, 2, 3, 4 serve as the start clock and have to come out as 0x04030201, lowest
		// byte first.
		std::vector<BYTE> File = {1, 2, 3, 4};
		File.insert(File.end(), C.Bytes.begin(), C.Bytes.end());
		FDemoReader Reader;
		// Open succeeds for the damaged files as well; the damage is found when the record is
		// read.
		ASSERT_TRUE(Reader.Open(File.data(), static_cast<INT>(File.size())));
		EXPECT_EQ(Reader.GetStartClock(), 0x04030201u);
		FDemoRecord R;
		EXPECT_EQ(Reader.ReadRecord(R), C.First) << "first byte " << static_cast<int>(C.Bytes[0]);
	}
	FDemoReader Reader;
	const BYTE Short[] = {1, 2, 3};
	// Three bytes cannot hold the four of the start clock.
	EXPECT_FALSE(Reader.Open(Short, 3));
	// A negative frame time is refused.
	const BYTE Negative[] = {0, 0, 0, 0, 0, 0, 128, 191};
	ASSERT_TRUE(Reader.Open(Negative, 8));
	FLOAT Delta = 0.0f;
	EXPECT_EQ(Reader.ReadFrameDelta(Delta), DEMOREAD_Bad);
}

TEST_F(TimeDemoTest, WaitRecordsAreReadWithTheirPageAndBoundAndDamagedOnesRefused)
{
	// After the start clock: the wait record's six bytes (marker, name length, bound), then the name.
	struct { std::vector<BYTE> Bytes; EDemoRead First; const char* Why; } Cases[] = {
		{{139, 4, 7, 0, 0, 0, 'P', '_', 'a', '1'}, DEMOREAD_Marker, "a good record"},
		{{139, 0, 7, 0, 0, 0}, DEMOREAD_Bad, "an empty name"},
		{{139, 64, 7, 0, 0, 0}, DEMOREAD_Bad, "a name longer than a page name"},
		{{139, 255, 7, 0, 0, 0, 'P'}, DEMOREAD_Bad, "a length past the file"},
		{{139, 4, 7, 0, 0, 0, 'P', '_', 'a'}, DEMOREAD_Bad, "a name cut short"},
		{{139, 4, 0, 0, 0, 0, 'P', '_', 'a', '1'}, DEMOREAD_Bad, "a bound of no frames"},
		{{139, 4, 7, 0, 0, 0, 'P', ' ', 'a', '1'}, DEMOREAD_Bad, "a letter no page name has"},
		{{139, 4, 7, 0, 0, 0, 'P', 0, 'a', '1'}, DEMOREAD_Bad, "a zero inside the name"},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Why);
		std::vector<BYTE> File = {0, 0, 0, 0};
		File.insert(File.end(), C.Bytes.begin(), C.Bytes.end());
		FDemoReader Reader;
		ASSERT_TRUE(Reader.Open(File.data(), static_cast<INT>(File.size())));
		FDemoRecord R;
		EXPECT_EQ(Reader.ReadRecord(R), C.First);
		if (C.First == DEMOREAD_Marker)
		{
			EXPECT_EQ(R.Key, DEMO_WaitPage);
			EXPECT_STREQ(R.Page, "P_a1");
			EXPECT_EQ(R.WaitFrames, 7u);
			// Nothing is left over: 4 bytes of clock, 6 of the record and 4 of the name make up
			// the 14 of the file.
			EXPECT_TRUE(Reader.AtEnd());
		}
	}
	// The writer's record is what the reader takes, at the longest name too.
	const std::string Longest(DEMO_MAX_PAGE_NAME, 'x');
	FDemoWriter W;
	W.WriteHeader(0);
	W.WriteWaitPage(Longest.c_str(), 900);
	FDemoReader Reader;
	ASSERT_TRUE(Reader.Open(&W.GetBytes()(0), W.GetBytes().Num()));
	FDemoRecord R;
	ASSERT_EQ(Reader.ReadRecord(R), DEMOREAD_Marker);
	// R.Page is read up to its zero, so the array needs room for the longest name and the zero
	// after it.
	EXPECT_EQ(std::string(R.Page), Longest);
	EXPECT_EQ(R.WaitFrames, 900u);
}

TEST_F(TimeDemoTest, StateWaitsNameAStateTheMenusKnowAndAnyOtherNameIsRefusedWithItsReason)
{
	// The refused names come close on purpose: one letter too many, the wrong case, and a page's
	// name where a state is due.
	struct { const char* Name; EDemoRead First; INT State; } Cases[] = {
		{"PartnerReady", DEMOREAD_Marker, DEMOSTATE_PartnerReady},
		{"RoomListed", DEMOREAD_Marker, DEMOSTATE_RoomListed},
		{"RoomsListed", DEMOREAD_Bad, DEMOSTATE_None},
		{"partnerready", DEMOREAD_Bad, DEMOSTATE_None},
		{"P_LobbyLan", DEMOREAD_Bad, DEMOSTATE_None},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const std::string Name(C.Name);
		// Four bytes of start clock, the state marker, the name's length and a bound of 5 in four
		// bytes; the name follows below.
		std::vector<BYTE> File = {0, 0, 0, 0, 140, static_cast<BYTE>(Name.size()), 5, 0, 0, 0};
		File.insert(File.end(), Name.begin(), Name.end());
		FDemoReader Reader;
		ASSERT_TRUE(Reader.Open(File.data(), static_cast<INT>(File.size())));
		FDemoRecord R;
		EXPECT_EQ(Reader.ReadRecord(R), C.First);
		// A refused name gives DEMOSTATE_None and not a guess at the nearest state.
		EXPECT_EQ(R.State, C.State);
		if (C.First == DEMOREAD_Marker)
		{
			EXPECT_EQ(R.Key, DEMO_WaitState);
			EXPECT_EQ(R.WaitFrames, 5u);
			EXPECT_EQ(Reader.GetError(), nullptr);
		}
		else
			EXPECT_NE(Reader.GetError(), nullptr) << "the refusal says why";
	}
	// The written state is the state read; a page wait is never a state wait.
	for (INT State : {DEMOSTATE_PartnerReady, DEMOSTATE_RoomListed})
	{
		FDemoWriter W;
		W.WriteHeader(0);
		W.WriteWaitState(State, 77);
		// The same name written as a page wait: the reader has to tell the two by the marker, not
		// by the text.
		W.WriteWaitPage(appDemoStateName(State), 77);
		FDemoReader Reader;
		ASSERT_TRUE(Reader.Open(&W.GetBytes()(0), W.GetBytes().Num()));
		FDemoRecord R;
		ASSERT_EQ(Reader.ReadRecord(R), DEMOREAD_Marker);
		EXPECT_EQ(R.State, State);
		EXPECT_EQ(R.WaitFrames, 77u);
		ASSERT_EQ(Reader.ReadRecord(R), DEMOREAD_Marker);
		EXPECT_EQ(R.Key, DEMO_WaitPage);
		// R still holds the state of the record before, so this fails unless ReadRecord sets the
		// field anew.
		EXPECT_EQ(R.State, DEMOSTATE_None);
	}
	// The two lookups agree at the edge: no name gives DEMOSTATE_None, and DEMOSTATE_None has no
	// name.
	EXPECT_EQ(appFindDemoState(nullptr), DEMOSTATE_None);
	EXPECT_EQ(appDemoStateName(DEMOSTATE_None), nullptr);
}

// A state wait holds until the menus report that state: a page named like it on top, or
// another state, does not pass it; a played file with an unknown state ends with the reason.
TEST_F(TimeDemoTest, APlaybackWaitsForItsStateAndEndsAtAnUnknownOneSayingWhy)
{
	const std::string Path = Env.Dir / "state.dem";
	enginetest::WriteFile(Path, WaitingDemo(10, DEMOSTATE_PartnerReady));
	UTopPageMenus* Menus = static_cast<UTopPageMenus*>(UObject::ConstructObject(UTopPageMenus::StaticClass(), GTransientPackage));
	Viewport->MenuInteraction = Menus;
	// Two near misses at once: the page on top has the state's name, and a state has been reached
	// but the wrong one.
	Menus->Top = FString(TEXT("PartnerReady"));
	Menus->Reached = DEMOSTATE_RoomListed;
	Input->StartTimeDemo(Switch("PLAYTIMEDEMO", Path).c_str());
	ASSERT_TRUE(Input->IsPlayingTimeDemo());
	GExitRequested = 0;
	// Three frames stay well within the bound of 10, so the wait cannot end by running out.
	for (INT Frame = 0; Frame < 3; ++Frame)
	{
		FLOAT Delta = 1.0f;
		Input->SerializeFrameDelta(Delta);
		Input->ReplayDeviceEvents(0);
		Input->ReplayFrameEvents();
		EXPECT_TRUE(Input->IsWaitingForPage()) << "frame " << Frame;
	}
	EXPECT_TRUE(Engine.Events.empty());
	Menus->Reached = DEMOSTATE_PartnerReady;
	// One more frame is enough: the state is looked at again in it, and the press behind the wait
	// is played in the same frame.
	FLOAT Delta = 1.0f;
	Input->SerializeFrameDelta(Delta);
	Input->ReplayDeviceEvents(0);
	Input->ReplayFrameEvents();
	EXPECT_FALSE(Input->IsWaitingForPage());
	ASSERT_EQ(Engine.Events.size(), 1u);
	EXPECT_EQ(Engine.Events[0], std::make_tuple(65, static_cast<INT>(KA_Press), 1.0f));

	// The same file with a state no menu reports: nothing after it plays, the log says why.
	std::string Unknown = WaitingDemo(10, DEMOSTATE_RoomListed);
	const size_t At = Unknown.find("RoomListed");
	ASSERT_NE(At, std::string::npos);
	// Ten letters for ten, so the length byte in the record stays right and the name itself is the
	// reason for the refusal.
	Unknown.replace(At, 10, "RoomLeaved");
	enginetest::WriteFile(Path, Unknown);
	coretest::FCaptureLog Log;
	// Declared after Log and so destroyed before it: GLog gets its old device back while Log still
	// exists, also when an ASSERT leaves the test early.
	struct FRestoreLog { FOutputDevice* Saved; ~FRestoreLog() { GLog = Saved; } } Restore{GLog};
	GLog = &Log;
	// One input holds the demo files at a time: the first one's playback goes with it.
	delete Input;
	Input = NewInput();
	// Starting succeeds, as the bad state sits inside the first frame and has not been read yet.
	Input->StartTimeDemo(Switch("PLAYTIMEDEMO", Path).c_str());
	ASSERT_TRUE(Input->IsPlayingTimeDemo());
	Engine.Events.clear();
	Input->SerializeFrameDelta(Delta);
	Input->ReplayDeviceEvents(0);
	Input->ReplayFrameEvents();
	EXPECT_FALSE(Input->IsPlayingTimeDemo());
	EXPECT_TRUE(Engine.Events.empty());
	EXPECT_EQ(std::count(Log.Lines.begin(), Log.Lines.end(), "Time demo: a wait for a state no menu reports ends the playback"), 1);
	// The viewport outlives these menus, as TearDown still uses it, so it must not keep a pointer
	// to them.
	Viewport->MenuInteraction = nullptr;
	delete Menus;
}

TEST_F(TimeDemoTest, APlaybackWaitsForItsPageInRealTimeThenGoesOnWithoutTheClockRunningBack)
{
	const std::string Path = Env.Dir / "wait.dem";
	enginetest::WriteFile(Path, WaitingDemo(10));
	UTopPageMenus* Menus = static_cast<UTopPageMenus*>(UObject::ConstructObject(UTopPageMenus::StaticClass(), GTransientPackage));
	Viewport->MenuInteraction = Menus;
	Menus->Top = FString(TEXT("P_MenuCoop"));
	Input->StartTimeDemo(Switch("PLAYTIMEDEMO", Path).c_str());
	ASSERT_TRUE(Input->IsPlayingTimeDemo());
	// It turns true in the loop below, from the first frame that waits.
	EXPECT_FALSE(Input->IsTimeDemoInRealTime()) << "a demo that never waited is a benchmark";
	GExitRequested = 0;
	// The frame with the wait, and two more while another page is on top: no key, no records read,
	// the recorded frame time, and the clock on by it.
	for (INT Frame = 0; Frame < 3; ++Frame)
	{
		SCOPED_TRACE(Frame);
		FLOAT Delta = 1.0f;
		Input->SerializeFrameDelta(Delta);
		EXPECT_FLOAT_EQ(Delta, 0.05f);
		// The playback keeps answering for the device step while it waits, though it has no record
		// to play.
		EXPECT_TRUE(Input->ReplayDeviceEvents(0));
		Input->ReplayFrameEvents();
		Input->TimeDemoStep(0.0);
		EXPECT_TRUE(Engine.Events.empty());
		EXPECT_TRUE(Input->IsWaitingForPage());
		EXPECT_TRUE(Input->IsTimeDemoInRealTime());
		// 1050 for the frame that meets the wait, then 1100 and 1150.
		EXPECT_EQ(appDemoClock(), 1050u + 50u * static_cast<DWORD>(Frame)) << "every frame, waited or played, moves the clock on";
	}
	// The page comes: the rest of the frame plays, its clock after the waited frames.
	Menus->Top = FString(TEXT("P_LobbyLan"));
	FLOAT Delta = 1.0f;
	Input->SerializeFrameDelta(Delta);
	EXPECT_FLOAT_EQ(Delta, 0.05f);
	EXPECT_TRUE(Input->ReplayDeviceEvents(0));
	// The page is on top by now, yet the press belongs to the frame's later part and has to wait
	// for ReplayFrameEvents.
	EXPECT_TRUE(Engine.Events.empty());
	Input->ReplayFrameEvents();
	ASSERT_EQ(Engine.Events.size(), 1u);
	EXPECT_EQ(Engine.Events[0], std::make_tuple(65, static_cast<INT>(KA_Press), 1.0f));
	EXPECT_FALSE(Input->IsWaitingForPage());
	// The file says 1050 for this frame. The three waited frames added 150, giving 1200, a step of
	// 50 on from 1150; taking the file's clock as it stands would send time back by 100.
	EXPECT_EQ(appDemoClock(), 1050u + 150u);
	// The next frame is read from its start.
	Input->SerializeFrameDelta(Delta);
	EXPECT_TRUE(Input->ReplayDeviceEvents(0));
	ASSERT_EQ(Engine.Events.size(), 2u);
	EXPECT_EQ(Engine.Events[1], std::make_tuple(66, static_cast<INT>(KA_Press), 1.0f));
	Input->ReplayFrameEvents();
	// The shift of 150 holds for the next frame too: 1100 in the file is 1250 here, again 50
	// further on.
	EXPECT_EQ(appDemoClock(), 1100u + 150u);
	EXPECT_FALSE(GExitRequested);
	EXPECT_TRUE(Input->IsPlayingTimeDemo());
	Viewport->MenuInteraction = nullptr;
	delete Menus;
}

TEST_F(TimeDemoTest, AWaitPastItsBoundOrWithoutMenusEndsThePlaybackAndSaysWhichPage)
{
	struct FCase
	{
		const char* Name;
		UBOOL WithMenus;
		DWORD Bound;
		INT FramesBeforeTheEnd;
	};
	// The last number is the bound less one: the frame that meets the wait is counted as the
	// first, so a bound of 3 leaves two frames playing and ends in the third, and a bound of 1
	// ends in the frame of the wait itself.
	const FCase Cases[] = {{"another page on top", 1, 3, 2}, {"no menus", 0, 2, 1}, {"a bound of one frame", 1, 1, 0}};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const std::string Path = Env.Dir / "bound.dem";
		enginetest::WriteFile(Path, WaitingDemo(C.Bound));
		UTopPageMenus* Menus = static_cast<UTopPageMenus*>(UObject::ConstructObject(UTopPageMenus::StaticClass(), GTransientPackage));
		Menus->Top = FString(TEXT("P_MenuRoomListLan"));
		// Without menus no page can come on top, yet the playback does not end at once; it uses up
		// its bound as it would with the wrong page on top.
		Viewport->MenuInteraction = C.WithMenus ? Menus : nullptr;
		coretest::FCaptureLog Log;
		struct FRestoreLog { FOutputDevice* Saved; ~FRestoreLog() { GLog = Saved; } } Restore{GLog};
		GLog = &Log;
		UInput* Player = NewInput();
		Player->StartTimeDemo(Switch("PLAYTIMEDEMO", Path).c_str());
		ASSERT_TRUE(Player->IsPlayingTimeDemo());
		GExitRequested = 0;
		Engine.Events.clear();
		// Runs one frame more than the number says: the check at the head of the last turn still
		// sees the playback going, and that turn ends it.
		for (INT Frame = 0; Frame <= C.FramesBeforeTheEnd; ++Frame)
		{
			EXPECT_TRUE(Player->IsPlayingTimeDemo()) << "frame " << Frame;
			FLOAT Delta = 1.0f;
			Player->SerializeFrameDelta(Delta);
			Player->ReplayDeviceEvents(0);
			Player->ReplayFrameEvents();
		}
		EXPECT_FALSE(Player->IsPlayingTimeDemo());
		EXPECT_TRUE(GExitRequested);
		EXPECT_TRUE(Engine.Events.empty()) << "nothing after the wait is played";
		EXPECT_EQ(std::count(Log.Lines.begin(), Log.Lines.end(), "Time demo: P_LobbyLan did not come on top in time; the playback ends"), 1);
		Viewport->MenuInteraction = nullptr;
		delete Player;
		delete Menus;
	}
}

TEST_F(TimeDemoTest, APlaybackStopsAtADamagedRecordWithoutDispatchingIt)
{
	const std::string Path = Env.Dir / "bad.dem";
	// After the clock and the frame time come a good record for key 65 and one for key 66 whose
	// action, 77, is none of the key actions.
	const std::vector<BYTE> File = {0, 0, 0, 0, 0, 0, 128, 63, 65, 1, 0, 0, 128, 63, 66, 77, 0, 0, 128, 63};
	enginetest::WriteFile(Path, std::string(File.begin(), File.end()));
	Input->StartTimeDemo(Switch("PLAYTIMEDEMO", Path).c_str());
	ASSERT_TRUE(Input->IsPlayingTimeDemo());
	GExitRequested = 0;
	FLOAT Delta = 0.0f;
	Input->SerializeFrameDelta(Delta);
	// True although the playback ends inside this very call.
	EXPECT_TRUE(Input->ReplayDeviceEvents(0));
	ASSERT_EQ(Engine.Events.size(), 1u) << "the good record before the damage is played";
	EXPECT_FALSE(Input->IsPlayingTimeDemo());
	EXPECT_TRUE(GExitRequested);
}

TEST_F(TimeDemoTest, FramesAreMeasuredAfterTheWarmUpInTensAndTheSheetGetsOneHeader)
{
	const std::string Path = Env.Dir / "measure.dem";
	// A clock and the end record, no frames. That will do here: the end is met in
	// SerializeFrameDelta, which this test never calls, so the playback stays active while frames
	// are counted by hand.
	const std::vector<BYTE> File = {0, 0, 0, 0, 138, 0, 0, 0, 0, 0};
	enginetest::WriteFile(Path, std::string(File.begin(), File.end()));
	// The second run has to find the sheet of the first and add its line without a new header.
	for (int Run = 0; Run < 2; ++Run)
	{
		UInput* In = NewInput();
		In->StartTimeDemo(Switch("PLAYTIMEDEMO", Path).c_str());
		ASSERT_TRUE(In->IsPlayingTimeDemo());
		DOUBLE Now = 10.0;
		// Warm-up frames of playback are not measured.
		for (int i = 0; i < 29; ++i) { In->CountPlaybackFrame(); In->MeasureFrame(Now += 0.5); }
		// 29 drawn frames are one short of the warm-up; the count below makes it 30.
		EXPECT_EQ(In->FrameDeltaIndex, 0);
		In->CountPlaybackFrame();
		// 25 readings give two full tens and five left over. The first is measured from the last
		// warm-up reading, so warm-up calls have to keep the clock even though they measure
		// nothing.
		for (int i = 0; i < 25; ++i) In->MeasureFrame(Now += 0.02);
		EXPECT_EQ(In->AverageCount, 2);
		EXPECT_EQ(In->FrameDeltaIndex, 5) << "the remaining five deltas are not averaged";
		// Two averages of 0.02 each. A single warm-up gap of 0.5 in one of the tens would raise
		// its average to 0.068.
		EXPECT_NEAR(In->SumAverages, 0.04, 1e-9);
		In->WriteTimeDemoResults(Wide(Env.Dir.Path.c_str()).c_str());
		delete In;
	}
	const std::string Sheet = enginetest::ReadFile(Env.Dir / "TimeDemoResult.xls");
	// Searching backwards from position 0 can match at the very start and nowhere else, so this
	// asks whether the sheet begins with the header.
	EXPECT_EQ(Sheet.rfind("AVERAGE FPS\tMIN  FPS\tMAX  FPS\tTimeStamp\r\n\r\n", 0), 0u);
	EXPECT_EQ(Sheet.find("AVERAGE", 1), std::string::npos) << "one header for two runs";
	size_t Lines = 0;
	for (char C : Sheet) Lines += C == '\n';
	// Header, empty line and one line for each of the two runs.
	EXPECT_EQ(Lines, 4u);
	// A frame of 0.02 s is 50 per second.
	EXPECT_NE(Sheet.find("50.000000\t"), std::string::npos);
}

TEST_F(TimeDemoTest, FramesAreMeasuredOnlyWhenEveryGateIsOpen)
{
	const std::string Path = Env.Dir / "frames.dem";
	const std::vector<BYTE> File = {0, 0, 0, 0, 138, 0, 0, 0, 0, 0};
	enginetest::WriteFile(Path, std::string(File.begin(), File.end()));
	struct FCase
	{
		const char* What;
		QWORD EngineFrame;
		INT DrawnFrames;
		DWORD ControllerFlags;
		UBOOL HasDevice, Caching, HasController;
		INT Averages;
	};
	// The first entry opens all gates and each later one closes a single gate, so a zero names its
	// cause. The limits are tried from both sides: engine frame 31 passes and 30 does not, 30
	// drawn frames pass and 29 do not.
	const FCase Cases[] = {
		{"every gate open", 31, 30, 0, 1, 0, 1, 1},
		{"the engine's first 30 frames", 30, 30, 0, 1, 0, 1, 0},
		{"29 drawn frames of playback", 31, 29, 0, 1, 0, 1, 0},
		{"the controller asks not to be measured", 31, 30, ICF_NoMeasure, 1, 0, 1, 0},
		{"no render device: nothing is drawn", 31, 30, 0, 0, 0, 1, 0},
		{"the device is building its shaders", 31, 30, 0, 1, 1, 1, 0},
		{"no player controller", 31, 30, 0, 1, 0, 0, 0},
	};
	for (const FCase& C : Cases)
	{
		UInput* In = NewInput();
		In->StartTimeDemo(Switch("PLAYTIMEDEMO", Path).c_str());
		ASSERT_TRUE(In->IsPlayingTimeDemo()) << C.What;
		for (int i = 0; i < C.DrawnFrames; ++i) In->CountPlaybackFrame();
		Engine.Frame = C.EngineFrame;
		Controller->Flags = C.ControllerFlags;
		Device->Caching = C.Caching;
		Viewport->RenderDevice = C.HasDevice ? Device : nullptr;
		Viewport->Actor = C.HasController ? Controller : nullptr;
		DOUBLE Now = 1.0;
		// Enough readings to fill a ten, so a closed gate shows as 0 averages and not merely as
		// too few frames.
		for (int i = 0; i < 11; ++i) In->MeasureFrame(Now += 0.1);
		EXPECT_EQ(In->AverageCount, C.Averages) << C.What;
		// Both go back before the input is deleted and the next one made, whatever the case took
		// away.
		Viewport->RenderDevice = Device;
		Viewport->Actor = Controller;
		delete In;
	}
}

TEST_F(TimeDemoTest, ReadOnlySheetsAreLeftAsTheyAre)
{
	const std::string Path = Env.Dir / "sheets.dem";
	const std::vector<BYTE> File = {0, 0, 0, 0, 138, 0, 0, 0, 0, 0};
	enginetest::WriteFile(Path, std::string(File.begin(), File.end()));
	const std::string Sheet = Env.Dir / "TimeDemoResult.xls", Graph = Env.Dir / "TimeDemoGraph.xls";
	enginetest::WriteFile(Sheet, "kept sheet");
	enginetest::WriteFile(Graph, "kept graph");
	namespace fs = std::filesystem;
	for (const std::string& P : {Sheet, Graph})
		fs::permissions(P, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);

	// DUMPGRAPH asks for the graph file too, so both read-only files are put to the test.
	Input->StartTimeDemo((Switch("PLAYTIMEDEMO", Path) + u" DUMPGRAPH").c_str());
	ASSERT_TRUE(Input->IsPlayingTimeDemo());
	for (int i = 0; i < 30; ++i) Input->CountPlaybackFrame();
	DOUBLE Now = 1.0;
	// Ten readings fill one ten. Without an average the sheet could stay unchanged for the wrong
	// reason.
	for (int i = 0; i < 10; ++i) Input->MeasureFrame(Now += 0.1);
	ASSERT_EQ(Input->AverageCount, 1) << "there is a line to write";
	Input->WriteTimeDemoResults(Wide(Env.Dir.Path.c_str()).c_str());
	// The demo is let go even though neither sheet could be written.
	EXPECT_FALSE(Input->IsTimeDemoActive());
	EXPECT_EQ(enginetest::ReadFile(Sheet), "kept sheet");
	EXPECT_EQ(enginetest::ReadFile(Graph), "kept graph");
	// Nothing read-only is left behind; on Windows DeleteFile refuses such files.
	for (const std::string& P : {Sheet, Graph}) fs::permissions(P, fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(TimeDemoTest, OnlyOnePlayersInputHoldsTheDemoFiles)
{
	const std::string Path = Env.Dir / "two.dem";
	Input->StartTimeDemo(Switch("RECORDTIMEDEMO", Path).c_str());
	ASSERT_TRUE(Input->IsTimeDemoActive());
	UInput* Second = NewInput();
	Second->StartTimeDemo(Switch("RECORDTIMEDEMO", Path).c_str());
	EXPECT_FALSE(Second->IsTimeDemoActive()) << "a second writer would cut the first one's file";
	FLOAT Delta = 0.02f;
	Input->SerializeFrameDelta(Delta);
	Input->ReplayFrameEvents();
	Input->TimeDemoStep(0.0);
	Input->WriteTimeDemoResults(Wide(Env.Dir.Path.c_str()).c_str());
	EXPECT_EQ(std::filesystem::file_size(Path), 4u + 4u + 6u + 10u + 6u) << "the first writer's frame is whole";

	// Once the first has let go, the demo may be played by another.
	Second->StartTimeDemo(Switch("PLAYTIMEDEMO", Path).c_str());
	EXPECT_TRUE(Second->IsPlayingTimeDemo());
	UInput* Third = NewInput();
	// Playing counts as holding the files too, so a second reader is turned away just like a
	// second writer.
	Third->StartTimeDemo(Switch("PLAYTIMEDEMO", Path).c_str());
	EXPECT_FALSE(Third->IsPlayingTimeDemo());
	// A holder that goes away lets go as well.
	delete Second;
	// The same call was refused just before; the difference is that Second, which held the
	// playback, has been deleted without writing its results.
	Third->StartTimeDemo(Switch("PLAYTIMEDEMO", Path).c_str());
	EXPECT_TRUE(Third->IsPlayingTimeDemo());
	delete Third;
}

TEST_F(TimeDemoTest, APlayedDemosFiguresCountItsDrawnFramesAfterTheWarmUp)
{
	const std::string Path = Env.Dir / "figures.dem";
	const std::vector<BYTE> File = {0, 0, 0, 0, 138, 0, 0, 0, 0, 0};
	enginetest::WriteFile(Path, std::string(File.begin(), File.end()));
	// One entry a main-loop pass: its real length and whether the device drew in it.
	struct FPass { DOUBLE Seconds; UBOOL Drawn; };
	// Frames, Seconds, PerSecond and Slowest are the figures expected from the passes alone; the
	// warm-up must leave no trace in them.
	struct FCase
	{
		const char* What;
		std::vector<FPass> Passes;
		INT Frames;
		DOUBLE Seconds, PerSecond, Slowest;
	};
	// 0.02, 0.05, 0.01 and 0.02 add up to 0.1 s, so 4 frames make 40 per second and the slowest is
	// 0.05. In the last case the 0.5 s pass drew nothing and is left out, which leaves 2 frames in
	// 0.04 s, or 50 per second. With no time on the clock the rate is 0, not a division by zero.
	const FCase Cases[] = {
		{"nothing after the warm-up", {}, 0, 0.0, 0.0, 0.0},
		{"one frame", {{0.025, 1}}, 1, 0.025, 40.0, 0.025},
		{"one frame in no time on the clock", {{0.0, 1}}, 1, 0.0, 0.0, 0.0},
		{"the slowest of several", {{0.02, 1}, {0.05, 1}, {0.01, 1}, {0.02, 1}}, 4, 0.1, 40.0, 0.05},
		{"a pass that drew nothing", {{0.02, 1}, {0.5, 0}, {0.02, 1}}, 2, 0.04, 50.0, 0.02},
	};
	for (const FCase& C : Cases)
	{
		UInput* In = NewInput();
		In->StartTimeDemo(Switch("PLAYTIMEDEMO", Path).c_str());
		ASSERT_TRUE(In->IsPlayingTimeDemo()) << C.What;
		DOUBLE Now = 100.0;
		In->MeasureFrame(Now);
		// The warm-up's slow frames (the level still settling) are none of the figures.
		for (int i = 0; i < INPUT_MEASURE_AFTER - 1; ++i)
		{
			// The loop stops one frame short of INPUT_MEASURE_AFTER, so that the first drawn pass
			// of a case reaches that number and is the first frame measured.
			In->CountPlaybackFrame();
			In->MeasureFrame(Now += 1.0);
		}
		for (const FPass& P : C.Passes)
		{
			// The clock is read for a pass without drawing too. Otherwise its 0.5 s would be
			// charged to the next drawn frame and become the slowest.
			if (P.Drawn) In->CountPlaybackFrame();
			In->MeasureFrame(Now += P.Seconds);
		}
		const FTimeDemoStats& S = In->DemoStats;
		EXPECT_EQ(S.Frames, C.Frames) << C.What;
		EXPECT_NEAR(S.Seconds, C.Seconds, 1e-9) << C.What;
		EXPECT_NEAR(S.FramesPerSecond(), C.PerSecond, 1e-6) << C.What;
		EXPECT_NEAR(S.Slowest, C.Slowest, 1e-9) << C.What;
		const std::string Line = enginetest::Narrow(*S.Summary());
		// The cases without frames or without time on the clock would print one of these if a
		// figure were divided by zero.
		EXPECT_EQ(Line.find("nan"), std::string::npos) << Line;
		EXPECT_EQ(Line.find("inf"), std::string::npos) << Line;
		delete In;
	}
	// A demo whose first reading of the clock comes after the warm-up: that
	// reading ends no frame.
	UInput* In = NewInput();
	In->StartTimeDemo(Switch("PLAYTIMEDEMO", Path).c_str());
	for (int i = 0; i < INPUT_MEASURE_AFTER; ++i) In->CountPlaybackFrame();
	// The warm-up is already counted, but there is no earlier reading to measure from. The next
	// one at 7.5 ends the first frame, 0.5 s long.
	In->MeasureFrame(7.0);
	EXPECT_EQ(In->DemoStats.Frames, 0);
	In->CountPlaybackFrame();
	In->MeasureFrame(7.5);
	EXPECT_EQ(In->DemoStats.Frames, 1);
	EXPECT_DOUBLE_EQ(In->DemoStats.Slowest, 0.5);
	delete In;
}

TEST_F(TimeDemoTest, APlayedDemoTellsItsFiguresOnceAtItsEndOnStandardOutputAndInTheLog)
{
	// One frame of 20 ms without input, then the end record.
	const std::string Path = Env.Dir / "told.dem";
	const std::vector<BYTE> File = {0, 0, 0, 0, 0x0A, 0xD7, 0xA3, 0x3C, 136, 0, 0, 0, 0, 0, 137, 0, 0, 0, 0, 0, 0, 0, 0, 0,
		138, 0, 0, 0, 0, 0};
	enginetest::WriteFile(Path, std::string(File.begin(), File.end()));
	coretest::FCaptureLog Lines;
	struct FRestoreLog { FOutputDevice* Saved; ~FRestoreLog() { GLog = Saved; } } Restore{GLog};
	GLog = &Lines;
	Input->StartTimeDemo(Switch("RECORDTIMEDEMO", Env.Dir / "recorded.dem").c_str());
	ASSERT_TRUE(Input->IsTimeDemoActive());
	testing::internal::CaptureStdout();
	// Ending the recording also frees the demo files for the player made below.
	Input->WriteTimeDemoResults(Wide(Env.Dir.Path.c_str()).c_str());
	const std::string Recorded = testing::internal::GetCapturedStdout();
	EXPECT_EQ(Recorded, "") << "a recording measures nothing";

	UInput* Player = NewInput();
	Player->StartTimeDemo(Switch("PLAYTIMEDEMO", Path).c_str());
	ASSERT_TRUE(Player->IsPlayingTimeDemo());
	DOUBLE Now = 5.0;
	// The first measured frame starts at this reading; the warm-up below is counted without
	// reading the clock, so that frame is 0.02 s long.
	Player->MeasureFrame(Now);
	for (int i = 0; i < INPUT_MEASURE_AFTER; ++i) Player->CountPlaybackFrame();
	for (DOUBLE Seconds : {0.02, 0.03})
	{
		Player->CountPlaybackFrame();
		Player->MeasureFrame(Now += Seconds);
	}
	GExitRequested = 0;
	// The end record ends the playback; the figures are told when the results are written.
	FLOAT Delta = 0.0f;
	Player->SerializeFrameDelta(Delta);
	// The one recorded frame is played to its end here, and the playback is still going after it;
	// the second SerializeFrameDelta finds the end record.
	EXPECT_TRUE(Player->ReplayDeviceEvents(0));
	Player->ReplayFrameEvents();
	ASSERT_TRUE(Player->IsPlayingTimeDemo());
	Player->SerializeFrameDelta(Delta);
	ASSERT_FALSE(Player->IsPlayingTimeDemo());
	EXPECT_TRUE(GExitRequested);
	testing::internal::CaptureStdout();
	// The first call tells the figures and the second must stay silent, both on standard output
	// and in the log.
	Player->WriteTimeDemoResults(Wide(Env.Dir.Path.c_str()).c_str());
	Player->WriteTimeDemoResults(Wide(Env.Dir.Path.c_str()).c_str());
	const std::string Played = testing::internal::GetCapturedStdout();
	// 0.02 and 0.03 s make 0.050 s; 2 frames in that time are 40 per second, and the slower one
	// took 30 ms.
	const std::string Expected = "Time demo: 2 frames drawn in 0.050 seconds, 40.00 frames per second, slowest frame 30.00 ms";
	EXPECT_EQ(Played, Expected + "\n") << "told once, however often the results are written";
	EXPECT_EQ(std::count(Lines.Lines.begin(), Lines.Lines.end(), Expected), 1);
	delete Player;
}
