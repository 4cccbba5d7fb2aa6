#pragma once
// The sound settings ("P_SoundSettings" of "options_PC"): the voice-chat
// sensitivity, the music, ambience and effects volumes, voice chat on or off
// and the original voices, kept by the game options and applied to the audio's
// volume lines.
#include "menus/SettingsPage.h"

// The message shown when voice chat is asked for on a machine without a usable voice device.
enum { MSGBOX_VoiceChatUnavailable = 4142 };

// The audio's volume lines the sound settings drive.
enum { VOLUMELINE_Effects = 0, VOLUMELINE_Music = 4, VOLUMELINE_Ambience = 5 };

// A percentage as the audio's volume lines take it: 0 % is -96 (silence), 100 % is 0.
FLOAT appVolumeLineDecibels(INT Percent);

class CSoundSettingsPage : public CSettingsPage
{
public:
	explicit CSoundSettingsPage(CMenusManager* InManager) : CSettingsPage(InManager) {}

	bool Init(tarsk::PackageVortan* InPackage) override;
	bool FindControls() override;
	void OnInitDone() override;
	void Apply() override;
	void LoadValues() override;
	void ResetToDefaults() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;

	enum ESlider { SLIDER_Voice, SLIDER_Music, SLIDER_Ambient, SLIDER_SFX, SLIDER_Count };
	tarsk::Element* Sliders[SLIDER_Count] = {};
	tarsk::Element* SliderLabels[SLIDER_Count] = {};
	tarsk::Element* VoiceBox = nullptr;
	tarsk::Element* VoiceLabel = nullptr;
	tarsk::Element* OriginalVoicesBox = nullptr;
	tarsk::Element* OriginalVoicesLabel = nullptr;
	bool bUseVoiceChat = false;
	bool bVoiceChatAvailable = false;

protected:
	const TCHAR* TabKey() const override { return TEXT("Sounds"); }
	// The engine's voice-chat device answers.
	virtual bool IsVoiceChatAvailable() const;
};
