/*
 * Edits the volume sliders and the two voice switches, keeping changes on the page until Apply.
 * LoadValues fills the controls from the game options, activating or resetting them changes only
 * the page, and Apply writes the differences to the options and passes them to the audio system or
 * the engine. Voice chat has a further condition: when the engine reports it unavailable, the
 * switch is held off. The sliders share one index across the name, label, key and stored byte
 * tables.
 */
#include "menus/SoundSettingsPage.h"

#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Game/EPCGameOptions.h"
#include "engine/Session/GameEngine.h"

#include "core/Base/CoreGlobals.h"
#include "core/System/ConfigCache.h"
#include "core/System/IniSeeding.h"
#include "core/System/Localization.h"

namespace
{
	const char* const GSliderNames[] = {"S_Voice", "S_Music", "S_Ambient", "S_SFX"};
	const char* const GSliderLabelNames[] = {"L_VoiceValue", "L_MusicValue", "L_AmbientValue", "L_SFXValue"};
	const TCHAR* const GSliderKeys[] = {TEXT("VoiceSensibility"), TEXT("MusicVolume"), TEXT("AmbientVolume"), TEXT("SFXVolume")};
	const TCHAR* const GOptionsSection = TEXT("Engine.EPCGameOptions");

	// The order must match the tables above and the slider constants, and Slider must be a valid
	// index, as it is not checked here.
	BYTE* StoredByte(UEPCGameOptions& Options, INT Slider)
	{
		BYTE* Fields[] = {&Options.VoiceSensibility, &Options.MusicVolume, &Options.AmbientVolume, &Options.SFXVolume};
		return Fields[Slider];
	}

	// Limits the value before narrowing it, so 130 becomes 100 and -5 becomes 0 instead of
	// wrapping round in a byte.
	BYTE ClampPercent(INT Value) { return static_cast<BYTE>(Value < 0 ? 0 : Value > 100 ? 100 : Value); }
}

// Maps percent to decibels in a straight line: 0 gives -96, 50 gives -48 and 100 gives 0, which is
// full volume.
FLOAT appVolumeLineDecibels(INT Percent) { return static_cast<FLOAT>(Percent) * 0.01f * 96.0f - 96.0f; }

bool CSoundSettingsPage::FindControls()
{
	Page = FindPage("P_SoundSettings");
	if (!Page) return false;
	for (INT i = 0; i < SLIDER_Count; ++i)
	{
		Sliders[i] = FindChild(Page, GSliderNames[i]);
		SliderLabels[i] = FindChild(Page, GSliderLabelNames[i]);
	}
	VoiceBox = FindChild(Page, "B_Voice");
	VoiceLabel = FindChild(Page, "L_VoiceChatEnableValue");
	OriginalVoicesBox = FindChild(Page, "B_OriginalVoices");
	OriginalVoicesLabel = FindChild(Page, "L_OriginalVoicesValue");
	// The voice slider, the boxes and the labels are optional; the page fails to load only without
	// one of these three sliders.
	return Sliders[SLIDER_Music] && Sliders[SLIDER_Ambient] && Sliders[SLIDER_SFX];
}

bool CSoundSettingsPage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	bInitialised = CMenuPage::Init(InPackage);
	return bInitialised;
}

void CSoundSettingsPage::OnInitDone()
{
	CSettingsPage::OnInitDone();
	const std::pair<const char*, const TCHAR*> Captions[] = {{"L_Voice", TEXT("VoiceConfig")}, {"L_Music", TEXT("MusicVolume")},
	    {"L_Ambient", TEXT("AmbientVolume")}, {"L_SFX", TEXT("SFXVolume")}, {"L_VoiceChatEnable", TEXT("VoiceChatEnable")},
	    {"L_OriginalVoices", TEXT("OriginalVoices")}};
	for (const auto& [Control, Key] : Captions) SetCaption(Page, Control, MENU_SettingsSection, Key, MENU_PreGameFile);
}

bool CSoundSettingsPage::IsVoiceChatAvailable() const
{
	UGameEngine* Engine = Manager ? Cast<UGameEngine>(Manager->GetEngine()) : nullptr;
	return Engine && Engine->IsVoiceChatStateOk(0);
}

void CSoundSettingsPage::LoadValues()
{
	UEPCGameOptions* Options = appGameOptions();
	if (!Options) return;
	for (INT i = 0; i < SLIDER_Count; ++i) appShowSettingsSlider(Sliders[i], SliderLabels[i], *StoredByte(*Options, i));
	appSetSettingsBoxChecked(OriginalVoicesBox, Options->UseOriginalVoices != 0);
	appShowSettingsSwitch(OriginalVoicesLabel, Options->UseOriginalVoices != 0, false);
	bVoiceChatAvailable = IsVoiceChatAvailable();
	if (!bVoiceChatAvailable)
	{
		appSetSettingsBoxChecked(VoiceBox, false);
		// The stored option is turned off straight away, without waiting for Apply, so the lines
		// below read it as off.
		Options->UseVoiceChat = 0;
		SetCaption(Page, "L_VoiceChatEnable", MENU_SettingsSection, TEXT("VoiceChatEnableUnAvail"), MENU_PreGameFile);
	}
	bUseVoiceChat = Options->UseVoiceChat != 0;
	appSetSettingsBoxChecked(VoiceBox, bUseVoiceChat);
	appShowSettingsSwitch(VoiceLabel, bUseVoiceChat, false);
	// Filling the controls is not a change by the player, so the flag is cleared last.
	bModified = false;
}

// Puts the defaults from the default user ini on the controls only; the options and the sound stay
// as they are until Apply. A key missing from that file leaves its control alone.
void CSoundSettingsPage::ResetToDefaults()
{
	UEPCGameOptions* Options = appGameOptions();
	const TCHAR* Defaults = appGetDefaultUserIniName();
	for (INT i = 0; i < SLIDER_Count && GConfig; ++i)
	{
		INT Value = 0;
		if (!GConfig->GetInt(GOptionsSection, GSliderKeys[i], Value, Defaults)) continue;
		Value = ClampPercent(Value);
		appShowSettingsSlider(Sliders[i], SliderLabels[i], Value);
		if (Options && Value != *StoredByte(*Options, i)) bModified = true;
	}
	UBOOL Voice = 0;
	if (GConfig && GConfig->GetBool(GOptionsSection, TEXT("UseVoiceChat"), Voice, Defaults))
	{
		// A default of on still gives off when voice chat is unavailable.
		bUseVoiceChat = Voice && bVoiceChatAvailable;
		appSetSettingsBoxChecked(VoiceBox, bUseVoiceChat);
		appShowSettingsSwitch(VoiceLabel, bUseVoiceChat, false);
	}
	UBOOL Original = 0;
	if (GConfig && GConfig->GetBool(GOptionsSection, TEXT("UseOriginalVoices"), Original, Defaults))
	{
		appSetSettingsBoxChecked(OriginalVoicesBox, Original != 0);
		appShowSettingsSwitch(OriginalVoicesLabel, Original != 0, false);
	}
	bModified = true;
}

void CSoundSettingsPage::Apply()
{
	UAudioSubsystem* Audio = Manager ? Manager->GetAudio() : nullptr;
	UEPCGameOptions* Options = appGameOptions();
	// Returning here leaves bModified as it was, so changes that could not be applied still count
	// as unsaved.
	if (!Audio || !Options) return;
	// The first entry only fills the voice slider's place; voice volume goes to the engine and not
	// to a volume line.
	const BYTE Lines[] = {0, VOLUMELINE_Music, VOLUMELINE_Ambience, VOLUMELINE_Effects};
	for (INT i = 0; i < SLIDER_Count; ++i)
	{
		const BYTE Value = ClampPercent(appSnapSettingsSlider(Sliders[i]));
		BYTE& Stored = *StoredByte(*Options, i);
		// A missing slider snaps to 0, so without the element test its stored volume would be
		// overwritten with silence. Unchanged values are skipped and cause no audio call.
		if (!Sliders[i] || Value == Stored) continue;
		Stored = Value;
		// Moving music from 80 to 50 stores 50 and sets its line to -48 decibels. Voice is scaled
		// to the range 0 to 1 instead, so 70 is passed as 0.7.
		if (i != SLIDER_Voice) Audio->SetVolumeLineValue(Lines[i], appVolumeLineDecibels(Value));
		else if (UGameEngine* Engine = Cast<UGameEngine>(Manager->GetEngine())) Engine->SetVoiceChatVolume(1.0f, Value * 0.01f);
	}
	Options->UseVoiceChat = bUseVoiceChat;
	const bool Original = appIsSettingsBoxChecked(OriginalVoicesBox);
	// The audio system is called only on a real change of this option.
	if (Original != (Options->UseOriginalVoices != 0))
	{
		Options->UseOriginalVoices = Original;
		Audio->PlayOriginalVoices(Original, 0);
	}
	bModified = false;
}

bool CSoundSettingsPage::OnActivate(tarsk::InteractiveElement* Control)
{
	// The shared buttons and tabs are dealt with first; what remains is this page's own sliders
	// and boxes.
	if (CSettingsPage::OnActivate(Control)) return true;
	if (!Control) return false;
	UEPCGameOptions* Options = appGameOptions();
	for (INT i = 0; i < SLIDER_Count; ++i)
	{
		if (Control != Sliders[i]) continue;
		// The value is snapped, then shown in the label, so the player sees the whole number that
		// Apply would store.
		const INT Value = appSnapSettingsSlider(Sliders[i]);
		appShowSettingsSlider(Sliders[i], SliderLabels[i], Value);
		if (Options && Value != *StoredByte(*Options, i)) bModified = true;
		return true;
	}
	if (Control == VoiceBox)
	{
		if (!bVoiceChatAvailable)
		{
			// The click may have ticked the box, so it is cleared again before the message
			// explains why. The page is not marked as modified.
			appSetSettingsBoxChecked(VoiceBox, false);
			if (Manager)
				Manager->ShowLocalizedBox(MSGBOX_VoiceChatUnavailable, MENU_SettingsSection, TEXT("VoiceChatErrorTitle"), TEXT("VoiceChatMsg"),
				    MENU_PreGameFile, MB_OneButton, 0, nullptr);
			return true;
		}
		bUseVoiceChat = appIsSettingsBoxChecked(VoiceBox);
		appShowSettingsSwitch(VoiceLabel, bUseVoiceChat, false);
		bModified = true;
		return true;
	}
	if (Control == OriginalVoicesBox)
	{
		appShowSettingsSwitch(OriginalVoicesLabel, appIsSettingsBoxChecked(OriginalVoicesBox), false);
		bModified = true;
		return true;
	}
	return false;
}
