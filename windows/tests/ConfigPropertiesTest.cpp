// The preferences tree: entries grouped under their captions, a class's config
// properties edited on its defaults and saved to its ini at once, and an entry
// whose class cannot be loaded shown as such.
#include "windows/ConfigProperties.h"

#include "EngineTestSupport.h"

#include "core/Base/CoreGlobals.h"
#include "core/System/ConfigCache.h"
#include "engine/Game/EPCGameOptions.h"

#include <gtest/gtest.h>

using enginetest::Narrow;

namespace
{
	TEST(ConfigProperties, TheTreeGroupsEntriesAndEditsTheClassDefaultsIntoTheIni)
	{
		enginetest::FEngineEnvironment Env{"[Engine.EPCGameOptions]\r\nMusicVolume=80\r\n"};
		UEPCGameOptions::StaticClass();
		WConfigProperties Window(FName(TEXT("Prefs")));
		// The entries come from the packages' metadata; the top ones name the window's title as their parent.
		const std::string Title = Narrow(Window.Root.Caption);
		// Five entries for four situations: a child of the root, a class under that child listed
		// twice to test duplicates, a class that does not exist, and a parent caption that no
		// entry carries.
		enginetest::WriteFile(Env.Dir / "Prefs.int",
			"[Public]\r\n"
			"Preferences=(Caption=\"Game\",Parent=\"" + Title + "\")\r\n"
			"Preferences=(Caption=\"Options\",Parent=\"Game\",Class=Engine.EPCGameOptions)\r\n"
			"Preferences=(Caption=\"Options\",Parent=\"Game\",Class=Engine.EPCGameOptions)\r\n"
			"Preferences=(Caption=\"Broken\",Parent=\"Game\",Class=Engine.NoSuchOptions)\r\n"
			"Preferences=(Caption=\"Elsewhere\",Parent=\"Other\",Class=Engine.EPCGameOptions)\r\n");
		TArray<FString> Paths;
		Paths.AddItem(FString(TEXT("*.u")));
		const FString Base(enginetest::Wide(Env.Dir.Path + "/").c_str());
		appCacheMetadataFrom(*Base, Paths, 1);
		// The destructor drops the cached metadata on every way out, including an ASSERT that
		// returns early.
		struct FForget { ~FForget() { appExitMetadata(); } } Forget;
		Window.GetRoot()->Expand();
		// Only "Game" names the title as its parent. "Elsewhere" names "Other", so it must not
		// turn up at the root.
		ASSERT_EQ(Window.Root.Children.Num(), 1);
		FSheetItem* Game = Window.Root.Children(0);
		Game->Expand();
		ASSERT_EQ(Game->Children.Num(), 2) << "a caption already present is not added again";
		// Broken comes first although the file lists Options before it, so the positions here are
		// not the order of the entries.
		FObjectConfigItem* Broken = dynamic_cast<FObjectConfigItem*>(Game->Children(0));
		FObjectConfigItem* Options = dynamic_cast<FObjectConfigItem*>(Game->Children(1));
		ASSERT_TRUE(Broken && Options);

		Broken->Expand();
		// The failed load shows only on expanding: the item stops being expandable and changes its
		// caption.
		EXPECT_FALSE(Broken->Expandable);
		EXPECT_EQ(Narrow(Broken->GetCaption()), "FailedConfigLoad") << "the key stands in for its text before start-up";
		EXPECT_EQ(Broken->Children.Num(), 0);

		Options->Expand();
		FPropertyItem* Music = nullptr;
		for (INT i = 0; i < Options->Children.Num(); ++i)
			if (Narrow(Options->Children(i)->GetCaption()) == "MusicVolume") Music = dynamic_cast<FPropertyItem*>(Options->Children(i));
		ASSERT_NE(Music, nullptr);
		EXPECT_EQ(Narrow(Music->GetValueText()), "80") << "the class defaults, loaded from the ini";
		// One SetValue must reach both the default object and the config cache; the test makes no
		// separate save call.
		Music->SetValue(TEXT("35"));
		auto* Defaults = static_cast<UEPCGameOptions*>(UEPCGameOptions::StaticClass()->GetDefaultObject());
		EXPECT_EQ(Defaults->MusicVolume, 35);
		FString Stored;
		ASSERT_TRUE(GConfig->GetFString(TEXT("Engine.EPCGameOptions"), TEXT("MusicVolume"), Stored));
		EXPECT_EQ(Narrow(Stored), "35");
		TArray<FString> Buttons;
		Options->GetButtons(Buttons);
		ASSERT_EQ(Buttons.Num(), 1);
		EXPECT_EQ(Narrow(Buttons(0)), "DefaultsButton");
		// The defaults belong to the class and not to this window, so the edited 35 is replaced
		// before the test ends.
		Defaults->MusicVolume = 100;
	}
}
