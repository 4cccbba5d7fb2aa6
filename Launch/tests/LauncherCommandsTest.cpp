// The launcher's commands: showing and hiding the log window, copying an
// object's text, and finding the object a command names by class, name or tag.
#include "launch/LauncherCommands.h"

#include "windows/ConfigProperties.h"
#include "windows/LogWindow.h"
#include "windows/Properties.h"
#include "windows/WindowClasses.h"

#include "EngineTestSupport.h"

#include "engine/Level/Actor.h"

#include "core/Base/CoreGlobals.h"
#include "core/Package/UnExporter.h"
#include "core/System/Shell.h"

#include "platform/win32/Win32Windows.h"

#include <gtest/gtest.h>

#include <string>

namespace launchcommandstest
{
	// Each test gets a fresh fixture, and so fresh Commands. The actors go into the global
	// transient package and are not destroyed here, so each test uses names of its own.
	class LauncherCommandsTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			enginetest::StartObjectSystem();
			// The game registers every class at start-up; here the text exporter is named so that it is listed.
			UObjectExporterT3D::StaticClass();
		}
		// Name and tag are separate search keys. Two actors may share a tag, which the tests use.
		AActor* Actor(const TCHAR* Name, const TCHAR* Tag)
		{
			AActor* A = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage, FName(Name));
			A->Tag = FName(Tag);
			return A;
		}
		// Runs one command and returns what it printed. Handled, if given, receives whether the
		// command was taken, which is a separate matter from success: a taken command may print an
		// error.
		std::string Run(const TCHAR* Cmd, UBOOL* Handled = nullptr)
		{
			FStringOutputDevice Out;
			const UBOOL Took = Commands.Exec(Cmd, Out);
			if (Handled) *Handled = Took;
			return enginetest::Narrow(Out.Text);
		}
		FLauncherCommands Commands;
	};

	TEST_F(LauncherCommandsTest, TheObjectACommandNamesIsFoundByClassNameOrTag)
	{
		AActor* Lamp = Actor(TEXT("CmdTestLamp"), TEXT("Lamp"));
		AActor* Gone = Actor(TEXT("CmdTestGone"), TEXT("Crate"));
		AActor* Crate = Actor(TEXT("CmdTestCrate"), TEXT("Crate"));
		// Gone and Crate share the tag and differ in this mark, so the Tag=Crate case shows that
		// an actor pending destruction is passed over.
		Gone->ActorFlags1 |= AF1_PendingDestroy;
		const struct
		{
			const char* What;
			const TCHAR* Cmd;
			// When set, only the Class= form is accepted: the same Name=CmdTestLamp finds Lamp
			// with 0 and nothing with 1.
			UBOOL RequireClass;
			UObject* Want;
		} Cases[] = {
			{"by name", TEXT("Name=CmdTestLamp"), 0, Lamp},
			{"by name, any case", TEXT("Name=cmdtestlamp"), 0, Lamp},
			{"by tag, the live one", TEXT("Tag=Crate"), 0, Crate},
			{"a name no actor has", TEXT("Name=Nobody"), 0, nullptr},
			{"the class form only", TEXT("Name=CmdTestLamp"), 1, nullptr},
			{"an unknown class", TEXT("Class=NoSuchClassAnywhere"), 0, nullptr},
			{"a class's defaults", TEXT("Class=Actor Defaults"), 1, AActor::StaticClass()->GetDefaultObject()},
		};
		for (const auto& Case : Cases) EXPECT_EQ(FLauncherCommands::FindObject(Case.Cmd, Case.RequireClass), Case.Want) << Case.What;
		// Without a player to measure from, the first live actor of the class.
		UObject* First = FLauncherCommands::FindObject(TEXT("Class=Actor"), 1);
		ASSERT_NE(First, nullptr);
		EXPECT_FALSE(static_cast<AActor*>(First)->IsPendingDestroy());
		// Gone stays in the object table after the test, so its mark is taken off again.
		Gone->ActorFlags1 &= ~AF1_PendingDestroy;
	}

	TEST_F(LauncherCommandsTest, CopyingPutsTheObjectsTextOnTheClipboard)
	{
		// A known text goes in first, so that a failed copy can be told by finding it unchanged.
		appClipboardCopy(TEXT("before"));
		// Copying needs the class form, so a name alone is refused before any search for the
		// object.
		EXPECT_EQ(Run(TEXT("CopyToClipboard Name=Anything")), "Missing class");
		EXPECT_EQ(Run(TEXT("CopyToClipboard Class=NoSuchClassAnywhere")), "Actor not found");
		TCHAR Clip[64];
		appClipboardPaste(Clip, 64);
		EXPECT_EQ(enginetest::Narrow(FString(Clip)), "before") << "nothing copied on a failure";
		UBOOL Handled = 0;
		// The lower-case command shows that case does not matter. A successful copy prints
		// nothing.
		EXPECT_EQ(Run(TEXT("copytoclipboard Class=Actor Defaults"), &Handled), "");
		EXPECT_TRUE(Handled);
		TCHAR Text[4096];
		appClipboardPaste(Text, 4096);
		// rfind from position 0 can match only at the start, so this tests the prefix. A failure
		// shows the first 40 characters.
		EXPECT_EQ(enginetest::Narrow(FString(Text)).rfind("Begin Object", 0), 0u) << enginetest::Narrow(FString(Text)).substr(0, 40);
	}

	TEST_F(LauncherCommandsTest, TheLogWindowIsShownAndHiddenAndOtherCommandsAreLeft)
	{
		RegisterWindowClasses(nullptr);
		// The hook is global while Log is a local, so the old hook is put back at the end whatever
		// the window did to it.
		FOutputDevice* SavedHook = GLogHook;
		WLog Log(nullptr, NAME_None, nullptr);
		ASSERT_TRUE(Log.OpenWindow(0, 0));
		GLogWindow = &Log;
		UBOOL Handled = 0;
		Run(TEXT("ShowLog"), &Handled);
		EXPECT_TRUE(Handled);
		EXPECT_TRUE(plat::IsWindowVisible(Log.hWnd));
		Run(TEXT("HIDELOG"), &Handled);
		EXPECT_TRUE(Handled);
		EXPECT_FALSE(plat::IsWindowVisible(Log.hWnd));
		Run(TEXT("ShowLogs"), &Handled);
		EXPECT_FALSE(Handled) << "a longer word is another command";
		Run(TEXT("open Courtyard"), &Handled);
		EXPECT_FALSE(Handled);
		// Cleared before the window is destroyed, so no command can reach a dead window. The last
		// check also needs it null.
		GLogWindow = nullptr;
		Log.DoDestroy();
		GLogHook = SavedHook;
		// Without a log window the commands still answer.
		Run(TEXT("ShowLog"), &Handled);
		// The two commands left alone above set Handled to 0, so the 1 seen here comes from this
		// last ShowLog.
		EXPECT_TRUE(Handled);
	}
}

namespace launchcommandstest
{
	UBOOL GStarted = 0;
	// Answers 1, as a successful start would, without starting a program.
	UBOOL RecordStart(const char* const*) { return GStarted = 1; }

	TEST_F(LauncherCommandsTest, EditActorOpensAPropertyWindowOnTheActorFound)
	{
		RegisterWindowClasses(nullptr);
		AActor* Lamp = Actor(TEXT("CmdTestEditLamp"), TEXT("EditLamp"));
		EXPECT_EQ(Run(TEXT("EditActor Name=Nobody")), "Actor not found");
		// A failed search must not leave an empty window in the list.
		EXPECT_TRUE(Commands.Opened.Num() == 0);
		UBOOL Handled = 0;
		// EA is taken as the short form of EditActor and finds the actor by tag as well.
		Run(TEXT("EA Tag=EditLamp"), &Handled);
		EXPECT_TRUE(Handled);
		// Stops the test here if there is no window, since the next lines index the list.
		ASSERT_EQ(Commands.Opened.Num(), 1);
		auto* Window = static_cast<WObjectProperties*>(Commands.Opened(0));
		ASSERT_EQ(Window->Root.Objects.Num(), 1);
		EXPECT_EQ(Window->Root.Objects(0), Lamp);
		EXPECT_EQ(Window->PersistentName, FName(TEXT("EditActor")));
		EXPECT_TRUE(plat::IsWindowVisible(Window->hWnd));
		// Empties the list of windows, so Window is not used after this.
		Commands.CloseWindows();
		EXPECT_EQ(Commands.Opened.Num(), 0);
	}

	TEST_F(LauncherCommandsTest, PreferencesAreADedicatedServersAndTheServiceClientAPlayers)
	{
		RegisterWindowClasses(nullptr);
		// GIsClient decides which of the two commands is taken, so the test switches it and puts
		// it back at the end.
		const UBOOL WasClient = GIsClient;
		UBOOL Handled = 1;
		GIsClient = 1;
		Run(TEXT("Preferences"), &Handled);
		EXPECT_FALSE(Handled) << "a player's game has no preferences window";
		GIsClient = 0;
		Run(TEXT("SVCLIENT"), &Handled);
		EXPECT_FALSE(Handled) << "a server starts no service client";
		Run(TEXT("Preferences"), &Handled);
		EXPECT_TRUE(Handled);
		ASSERT_NE(Commands.Preferences, nullptr);
		// Kept to show that the second Preferences reuses the window, and to delete the object at
		// the end, when Commands no longer points to it.
		WConfigProperties* First = Commands.Preferences;
		EXPECT_TRUE(plat::IsWindowVisible(First->hWnd));
		Run(TEXT("Preferences"), &Handled);
		EXPECT_EQ(Commands.Preferences, First) << "made on the first use only";
		// Its destroy notice makes the next Preferences make it anew.
		First->DoDestroy();
		// Destroying the window clears the pointer in Commands, but the object First points to
		// still exists until the delete below.
		EXPECT_EQ(Commands.Preferences, nullptr);
		Run(TEXT("Preferences"), &Handled);
		EXPECT_NE(Commands.Preferences, nullptr);
		GIsClient = 1;
		GStarted = 0;
		// Set before the command runs as a client, so that no real program is started.
		Commands.Starter = &RecordStart;
		Run(TEXT("SVCLIENT"), &Handled);
		EXPECT_TRUE(Handled);
		GIsClient = WasClient;
		Commands.CloseWindows();
		// The framework's list is emptied before First is deleted by hand, so it cannot still hold
		// an entry for it.
		GetWindowFramework().DeleteWindows.Empty();
		delete First;
	}
}
