// Client settings and commands, the viewport's frame (input read once per
// frame, frames through the device, presenting), the viewport's command
// chain with EXEC files, the local-player selector and menus.
#include "engine/Client/UnViewport.h"

#include "engine/Canvas/NullRenderDevice.h"
#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/UnClient.h"
#include "engine/Level/PlayerController.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnObjectTable.h"
#include "../EngineTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using enginetest::Narrow;

namespace
{
	// The Input key names the recording input class, so the viewport made in SetUp hands the tests
	// an object whose Reads and Commands they can inspect.
	const char* const ViewportIni = "[Engine.Engine]\r\nCanvas=Engine.Canvas\r\nInput=EngineTest.EngineTestInput\r\n";

	using FLines = coretest::FCaptureLog;

	// Env is a member, so the private configuration is in place before SetUp runs and lasts until
	// TearDown has deleted the client. The objects are plain pointers and have to be freed by hand
	// in TearDown.
	class ViewportTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The class is asked for before NewViewport, which has to find it by the name given in
			// the ini.
			UEngineTestInput::StaticClass();
			Client = static_cast<UClient*>(UObject::ConstructObject(UClient::StaticClass(), GTransientPackage));
			Viewport = Client->NewViewport(TEXT("TestViewport"), 1);
			Device = static_cast<UNullRenderDevice*>(UObject::ConstructObject(UNullRenderDevice::StaticClass(), GTransientPackage));
			// From here the viewport owns the device and frees it with itself, which is why
			// TearDown does not delete Device.
			Viewport->RenderDevice = Device;
			Controller = static_cast<UEngineTestController*>(UObject::ConstructObject(UEngineTestController::StaticClass(), GTransientPackage));
			// The cast gives null when the viewport ended up with another input class, so tests
			// that use Input assert it first.
			Input = dynamic_cast<UEngineTestInput*>(Viewport->Input);
		}
		void TearDown() override
		{
			while (Client->Viewports.Num()) delete Client->Viewports(0);
			// The loop before this ends because a deleted viewport leaves the client's list; index
			// 0 is then the next one. The client goes only when its list is empty.
			delete Client;
			delete Controller;
		}
		enginetest::FEngineEnvironment Env{ViewportIni};
		UClient* Client = nullptr;
		UViewport* Viewport = nullptr;
		UNullRenderDevice* Device = nullptr;
		UEngineTestController* Controller = nullptr;
		UEngineTestInput* Input = nullptr;
	};
}

TEST_F(ViewportTest, BrightnessAndContrastCommands)
{
	// Without a value a command sets 0.5. A plus adds 0.1 and starts again at 0 once it reaches 1:
	// 0.85 becomes 0.95, but 0.9 becomes 0. Typed numbers are clamped, brightness to 0..1 and
	// contrast to at most 2, and text that is no number counts as 0.
	const struct { const char* Cmd; FLOAT Start; FLOAT Brightness; FLOAT Contrast; } Cases[] = {
		{"BRIGHTNESS", 0.2f, 0.5f, 0.2f},
		{"BRIGHTNESS +", 0.85f, 0.95f, 0.85f},
		{"BRIGHTNESS +", 0.9f, 0.0f, 0.9f},
		{"BRIGHTNESS 1.7", 0.2f, 1.0f, 0.2f},
		{"BRIGHTNESS -3", 0.2f, 0.0f, 0.2f},
		{"BRIGHTNESS bright", 0.2f, 0.0f, 0.2f},
		{"CONTRAST 3", 0.2f, 0.2f, 2.0f},
		{"CONTRAST", 0.2f, 0.2f, 0.5f},
		{"CONTRAST +", 0.95f, 0.95f, 0.0f},
	};
	for (const auto& C : Cases)
	{
		// Both settings start from the same value, so the one the command does not name also shows
		// that it was left alone.
		Client->Brightness = Client->Contrast = C.Start;
		EXPECT_TRUE(Client->Exec(enginetest::Wide(C.Cmd).c_str(), *GNull)) << C.Cmd;
		// A tolerance is needed because sums such as 0.85 + 0.1 are not exact in floating point.
		EXPECT_NEAR(Client->Brightness, C.Brightness, 1e-6f) << C.Cmd;
		EXPECT_NEAR(Client->Contrast, C.Contrast, 1e-6f) << C.Cmd;
	}
	// The command word has to match as a whole; a longer word that merely begins with it is
	// refused.
	EXPECT_FALSE(Client->Exec(TEXT("BRIGHTNESSX"), *GNull));
}

TEST_F(ViewportTest, ClientClampsItsSettingsAfterAChange)
{
	// Brightness is held to 0..1 and the mip factor to -3..3; the last row lies inside both ranges
	// and has to come through unchanged.
	const struct { FLOAT Brightness, Mip, WantBrightness, WantMip; } Cases[] = {
		{1.5f, 4.0f, 1.0f, 3.0f}, {-0.5f, -5.0f, 0.0f, -3.0f}, {0.4f, 1.5f, 0.4f, 1.5f},
	};
	for (const auto& C : Cases)
	{
		Client->Brightness = C.Brightness;
		Client->MipFactor = C.Mip;
		// Writing the fields directly checks nothing; the clamping happens in this call.
		Client->OnPropertiesChanged();
		EXPECT_EQ(Client->Brightness, C.WantBrightness);
		EXPECT_EQ(Client->MipFactor, C.WantMip);
	}
}

TEST_F(ViewportTest, InputIsReadOncePerFrame)
{
	ASSERT_NE(Input, nullptr);
	// The first call sets InputReadThisFrame, and the second finds it set and returns before it
	// reaches the input object.
	Viewport->ReadInput(0.1f);
	Viewport->ReadInput(0.1f);
	EXPECT_EQ(Input->Reads.size(), 1u);
	EXPECT_EQ(Viewport->InputReadThisFrame, 1);
	// The next frame: -1 reads no device and leaves the flag clear, but the input still runs.
	Viewport->InputReadThisFrame = 0;
	Viewport->ReadInput(-1.0f);
	EXPECT_EQ(Input->Reads.size(), 2u);
	EXPECT_EQ(Viewport->InputReadThisFrame, 0);
	// A viewport made with no local players has no input and reads nothing.
	UViewport* Empty = Client->NewViewport(TEXT("NoPlayers"), 0);
	EXPECT_EQ(Empty->Input, nullptr);
	Empty->ReadInput(0.1f);
}

TEST_F(ViewportTest, FramesGoThroughTheDeviceAndPresentClearsTheRepaintFlag)
{
	Viewport->Actor = Controller;
	Controller->ViewMode = 2;
	ASSERT_TRUE(Viewport->BeginFrame(nullptr, nullptr));
	// The viewport draws through the interface the device's lock hands back, which for the null
	// device is its recorder.
	EXPECT_EQ(Viewport->RenderInterface, &Device->Recorder);
	EXPECT_EQ(Viewport->LockFlags, 0x10000u);
	EXPECT_EQ(Viewport->FrameCount, 1);
	Viewport->EndFrame();
	EXPECT_EQ(Device->Unlocks, 1);
	// A device that refuses the lock makes BeginFrame fail, so there is no frame for EndFrame to
	// close.
	Device->CanLock = 0;
	EXPECT_FALSE(Viewport->BeginFrame(nullptr, nullptr));
	// Present passes on the device's answer, yet clears the repaint flag for either answer, so a
	// failed present does not leave a repaint pending.
	for (UBOOL Answer : {0u, 1u})
	{
		Device->PresentAnswer = Answer;
		Viewport->RepaintPending = 1;
		EXPECT_EQ(Viewport->Present(1), Answer);
		EXPECT_EQ(Viewport->RepaintPending, 0);
	}
}

TEST_F(ViewportTest, CommandChainRunsInputThenPlayer)
{
	ASSERT_NE(Input, nullptr);
	// Without a controller only the input object is asked.
	EXPECT_TRUE(Viewport->Exec(TEXT("INPUT jump"), *GNull));
	EXPECT_FALSE(Viewport->Exec(TEXT("WORLD go"), *GNull));
	Viewport->Actor = Controller;
	// The same command failed two lines earlier; the controller now set as Actor is what takes it.
	EXPECT_TRUE(Viewport->Exec(TEXT("WORLD go"), *GNull));
	EXPECT_TRUE(Viewport->Exec(TEXT("INPUT duck"), *GNull));
	// The input saw every command first; the world only what the input left.
	EXPECT_EQ(Input->Commands.size(), 4u);
	// "INPUT duck" was taken by the input object and so never reached the controller.
	ASSERT_EQ(Controller->Commands.size(), 1u);
	EXPECT_EQ(Controller->Commands[0], "WORLD go");
}

TEST_F(ViewportTest, ExecFilesRunTheirLinesAndStayInTheirFolders)
{
	Viewport->Actor = Controller;
	// The command files are named relative to the current folder, so the test moves into the
	// environment's folder and has to return before that folder is removed.
	const std::filesystem::path Saved = std::filesystem::current_path();
	std::filesystem::current_path(Env.Dir.Path);
	enginetest::WriteFile(Env.Dir / "cmds.txt", "WORLD one\r\nWORLD two\r\n");
	// Each level records its WORLD line before it runs the file again, so the number of recorded
	// lines equals the number of levels that were allowed to run.
	enginetest::WriteFile(Env.Dir / "loop.txt", "WORLD again\r\nEXEC loop.txt\r\n");
	// Commands is the number of WORLD lines that must reach the controller; a null Warning means
	// that no warning is looked for.
	const struct { const char* Cmd; INT Commands; const char* Warning; } Cases[] = {
		{"EXEC cmds.txt", 2, nullptr},
		{"EXEC \"cmds.txt\"", 2, nullptr},
		// The missing file's text is localised: any warning line will do.
		{"EXEC missing.txt", 0, ""},
		{"EXEC ../cmds.txt", 0, "is not a command file"},
		{"EXEC /etc/passwd", 0, "is not a command file"},
		{"EXEC cmds.txtxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 0, "is not a command file"},
		// A file that runs itself stops at the nesting limit.
		{"EXEC loop.txt", UViewport::MAX_EXEC_DEPTH, "nests command files"},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Cmd);
		Controller->Commands.clear();
		FLines Out;
		// EXEC counts as handled even when the file is missing or refused; the failure shows only
		// in the output.
		EXPECT_TRUE(Viewport->Exec(enginetest::Wide(C.Cmd).c_str(), Out));
		INT World = 0;
		// A position of 0 from rfind means the line starts with WORLD, so anything else the
		// controller was asked does not count.
		for (const std::string& Line : Controller->Commands) World += Line.rfind("WORLD", 0) == 0;
		EXPECT_EQ(World, C.Commands);
		bool Warned = false;
		// The null test comes first because searching a string for a null pointer is undefined.
		for (const std::string& Line : Out.Lines) Warned |= C.Warning && Line.find(C.Warning) != std::string::npos;
		EXPECT_EQ(Warned, C.Warning != nullptr);
	}
	std::filesystem::current_path(Saved);
}

TEST_F(ViewportTest, LocalPlayerSelector)
{
	FActorInputSelector* Players = Viewport->LocalPlayers;
	ASSERT_NE(Players, nullptr);
	// 255 is the answer for an id that no entry holds.
	EXPECT_EQ(Players->GetEntryId(7), 255);
	EXPECT_FALSE(Players->SelectPlayer(0));
	// The fractions show that selecting a player cuts the view size down to whole pixels: 800.9
	// becomes 800, not 801.
	Controller->ViewX = 800.9f;
	Controller->ViewY = 600.2f;
	// The controller goes into slot 0 under id 3, so slot and id differ and a mix-up of the two
	// would show.
	Players->SetControllerWithId(0, Controller, 3);
	EXPECT_EQ(Players->FindController(3), Controller);
	EXPECT_TRUE(Players->SelectById(3));
	EXPECT_EQ(Viewport->Actor, Controller);
	EXPECT_EQ(Viewport->SizeX, 800);
	EXPECT_EQ(Viewport->SizeY, 600);
	// Being selected is not being active: the lookup finds nothing until MarkActive is called with
	// the same pair of values.
	EXPECT_EQ(Players->GetActiveController(0, 1), nullptr);
	Players->MarkActive(0, 1);
	EXPECT_EQ(Players->GetActiveController(0, 1), Controller);
	// With the switch CAM the default choice is always the second player.
	Env.SetCommandLine("-CAM");
	UViewport* Camera = Client->NewViewport(TEXT("Camera"), 2);
	UEngineTestController* Second = static_cast<UEngineTestController*>(UObject::ConstructObject(UEngineTestController::StaticClass(), GTransientPackage));
	Camera->LocalPlayers->SetController(0, Controller);
	Camera->LocalPlayers->SetController(1, Second);
	// The argument 0 would suggest the first player, but the switch overrides it.
	EXPECT_TRUE(Camera->LocalPlayers->SelectDefault(0));
	EXPECT_EQ(Camera->Actor, Second);
	delete Second;
}

TEST_F(ViewportTest, MenusNeedAKnownTypeAndAMaster)
{
	// A refused load must leave no trace, neither a menu object nor a remembered type.
	for (INT Type : {0, 1, 4})
	{
		EXPECT_FALSE(Viewport->LoadMenus(Type, 0, 1, 1));
		EXPECT_EQ(Viewport->MenuInteraction, nullptr);
		EXPECT_EQ(Viewport->MenuType, 0);
	}
	EXPECT_FALSE(Viewport->UnloadMenus());
}

TEST_F(ViewportTest, HeadlessViewportsCloseOnceTheGameRuns)
{
	// Before the main loop a headless viewport stays; once it runs, nothing could ever close it, so it closes itself.
	Client->Tick();
	EXPECT_EQ(Client->Viewports.Num(), 1);
	// The flag is global, so it is set for this one tick and cleared at once.
	GMainLoopRunning = 1;
	Client->Tick();
	GMainLoopRunning = 0;
	EXPECT_EQ(Client->Viewports.Num(), 0);
	EXPECT_EQ(Client->GetFirstViewport(), nullptr);
}

TEST(ViewportInputClass, AClassTheIniCannotGiveFallsBackToTheEnginesInputWithAWarningNamingTheKey)
{
	UEngineTestInput::StaticClass();
	const struct { const char* What; const char* Line; bool Warned; } Cases[] = {
		{"a test input", "Input=EngineTest.EngineTestInput\r\n", false},
		{"no key", "", true},
		{"a misspelt package", "Input=Eogine.Input\r\n", true},
		{"a class that makes no input", "Input=Engine.Canvas\r\n", true},
	};
	for (const auto& C : Cases)
	{
		// Each case has its own configuration, made inside the loop so that it outlives the client
		// deleted at the loop's end.
		enginetest::FEngineEnvironment Env{std::string("[Engine.Engine]\r\nCanvas=Engine.Canvas\r\n") + C.Line};
		FLines Log;
		FOutputDevice* SavedLog = GLog;
		// The log is captured only while the viewport is made. GLog is put back before the first
		// ASSERT, which could leave the function while GLog still pointed at the local Log.
		GLog = &Log;
		UClient* Client = static_cast<UClient*>(UObject::ConstructObject(UClient::StaticClass(), GTransientPackage));
		UViewport* Viewport = Client->NewViewport(TEXT("InputClassViewport"), 1);
		GLog = SavedLog;
		ASSERT_NE(Viewport->Input, nullptr) << C.What;
		EXPECT_NE(Viewport->GetEngineInput(), nullptr) << C.What;
		// The test input is expected exactly when no warning is; in the other cases the viewport
		// still has a working input of another class.
		EXPECT_EQ(dynamic_cast<UEngineTestInput*>(Viewport->Input) != nullptr, !C.Warned) << C.What;
		INT Warnings = 0;
		// Counting the lines, rather than looking for one, also catches a warning that is given
		// twice.
		for (const std::string& Line : Log.Lines) Warnings += Line.find("The key Input of [Engine.Engine]") != std::string::npos;
		EXPECT_EQ(Warnings, C.Warned ? 1 : 0) << C.What << ": " << ::testing::PrintToString(Log.Lines);
		while (Client->Viewports.Num()) delete Client->Viewports(0);
		delete Client;
	}
}

// The client's glow setting is the local player's glow word: a controller takes it when a viewport
// takes the controller, and a change reaches the controller already in play, both ways, without
// touching the word's other bits; the setting is kept with the client's others.
TEST_F(ViewportTest, TheGlowSettingBecomesTheLocalPlayersGlowWord)
{
	APlayerController* PC = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), GTransientPackage));
	// A bit apart from PGO_Glow, set beforehand to show that switching the glow changes no other
	// bit.
	const DWORD Other = 0x40;
	PC->GlowOptions = Other;
	// The field is set directly, not through SetGlow, so only SetPlayer can have carried the value
	// to the controller.
	Client->Glow = 1;
	PC->SetPlayer(Viewport);
	EXPECT_EQ(PC->GlowOptions, Other | APlayerController::PGO_Glow) << "taken with the viewport";
	// SetGlow reaches the controller in play through the viewport's Actor, so it has to be set
	// first.
	Viewport->Actor = PC;
	Client->SetGlow(0);
	EXPECT_EQ(PC->GlowOptions, Other) << "switched off in play";
	// This changes only the value in memory; LoadConfig then brings back the 0 that SetGlow
	// stored.
	Client->Glow = 1;
	Client->LoadConfig();
	EXPECT_EQ(Client->Glow, 0) << "the stored setting is the switched one";
	// Any non-zero value is kept as 1.
	Client->SetGlow(7);
	EXPECT_EQ(Client->Glow, 1);
	EXPECT_EQ(PC->GlowOptions, Other | APlayerController::PGO_Glow) << "switched on in play";
	// With the setting at 0, a controller that still took it on losing its viewport would drop the
	// glow bit.
	Client->Glow = 0;
	PC->SetPlayer(nullptr);
	EXPECT_EQ(PC->GlowOptions, Other | APlayerController::PGO_Glow) << "a controller without a viewport keeps its word";
	// The viewport outlives this controller, so its pointer is cleared before the delete.
	Viewport->Actor = nullptr;
	delete PC;
}
