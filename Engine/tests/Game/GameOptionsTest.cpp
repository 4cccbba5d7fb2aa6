// The player's options: their values go to the system ini and come back in a
// new run, and each reset takes its own options back from the default ini.
#include "engine/Game/EPCGameOptions.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/ConfigCache.h"
#include "../EngineTestSupport.h"

#include <gtest/gtest.h>

using enginetest::Wide;

namespace
{
	const char* const DefaultIni =
		"[Engine.EPCGameOptions]\r\nResolution=2\r\nBrightness=50\r\nContrast=40\r\nMusicVolume=80\r\nAmbientVolume=70\r\n"
		"SFXVolume=60\r\nUseVoiceChat=True\r\nUseOriginalVoices=False\r\n";

	class GameOptionsTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The default ini is found beside the program, which stands in the test's folder.
			enginetest::WriteFile(Env.Dir / "Default.ini", DefaultIni);
			Env.Files.SetDefaultDirectory(Wide(Env.Dir.Path).c_str());
			Options = Make();
		}
		void TearDown() override
		{
			for (UEPCGameOptions* O : Made) delete O;
		}
		UEPCGameOptions* Make()
		{
			auto* O = static_cast<UEPCGameOptions*>(UObject::ConstructObject(UEPCGameOptions::StaticClass(), GTransientPackage));
			O->LoadConfig();
			Made.push_back(O);
			return O;
		}
		// The values as the next run reads them: the ini written out and read again.
		UEPCGameOptions* NextRun()
		{
			GConfig->Flush(1);
			return Make();
		}

		enginetest::FEngineEnvironment Env{"[Engine.EPCGameOptions]\r\nResolution=1\r\nMusicVolume=100\r\n"};
		std::vector<UEPCGameOptions*> Made;
		UEPCGameOptions* Options = nullptr;
	};

	TEST_F(GameOptionsTest, EveryOptionComesBackFromTheSystemIniInTheNextRun)
	{
		EXPECT_EQ(Options->Resolution, 1);
		EXPECT_EQ(Options->MusicVolume, 100);
		Options->Resolution = 3;
		Options->Brightness = 61;
		Options->Contrast = 42;
		Options->VoiceSensibility = 30;
		Options->MusicVolume = 0;
		Options->AmbientVolume = 55;
		Options->SFXVolume = 100;
		Options->UseVoiceChat = 0;
		Options->UseOriginalVoices = 1;
		Options->SaveConfig();
		UEPCGameOptions* Again = NextRun();
		EXPECT_EQ(Again->Resolution, 3);
		EXPECT_EQ(Again->Brightness, 61);
		EXPECT_EQ(Again->Contrast, 42);
		EXPECT_EQ(Again->MusicVolume, 0);
		EXPECT_EQ(Again->AmbientVolume, 55);
		EXPECT_EQ(Again->SFXVolume, 100);
		EXPECT_FALSE(Again->UseVoiceChat);
		EXPECT_TRUE(Again->UseOriginalVoices);
		EXPECT_EQ(Again->VoiceSensibility, 30);
		// The voice chat starts at the stored sensitivity, whatever the contrast.
		EXPECT_FLOAT_EQ(Again->VoiceChatVolume(), 0.30f);
		FString Stored;
		ASSERT_TRUE(GConfig->GetFString(TEXT("Engine.EPCGameOptions"), TEXT("UseOriginalVoices"), Stored));
		EXPECT_EQ(enginetest::Narrow(Stored), "True");
	}

	TEST_F(GameOptionsTest, EachResetTakesOnlyItsOwnOptionsFromTheDefaults)
	{
		Options->Resolution = 5;
		Options->Brightness = 10;
		Options->Contrast = 11;
		Options->MusicVolume = 12;
		Options->AmbientVolume = 13;
		Options->SFXVolume = 14;
		Options->UseVoiceChat = 0;
		Options->UseOriginalVoices = 1;
		Options->SaveConfig();
		UEPCGameOptions* Other = Make();

		Options->ResetAudioOptions();
		for (UEPCGameOptions* O : {Options, Other})
		{
			EXPECT_EQ(O->Resolution, 5) << "the audio reset leaves the picture alone";
			EXPECT_EQ(O->Brightness, 10);
			EXPECT_EQ(O->MusicVolume, 80);
			EXPECT_EQ(O->AmbientVolume, 70);
			EXPECT_EQ(O->SFXVolume, 60);
			EXPECT_TRUE(O->UseVoiceChat);
			EXPECT_FALSE(O->UseOriginalVoices);
		}
		Options->ResetVideoOptions();
		EXPECT_EQ(Options->Resolution, 2);
		EXPECT_EQ(Options->Brightness, 50);
		EXPECT_EQ(Options->Contrast, 40);
		EXPECT_EQ(NextRun()->Resolution, 2) << "the reset values are the ini's";
	}
}
