/*
 * Registers the game's options as config properties and resets them in a video and an audio group.
 * The names join the two halves: a reset must use the same text under which StaticConstructor
 * registered the property. appGameOptions gives null when GGameOptions is unset or of another
 * class.
 */
#include "engine/Game/EPCGameOptions.h"
#include "engine/Session/UnEngine.h"

#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"

#include <initializer_list>

IMPLEMENT_CLASS(UEPCGameOptions)

namespace
{
	const UBOOL Installed = appInstallStaticClassAccessor(TEXT("UEPCGameOptions"), &UEPCGameOptions::StaticClass);

	void ResetOptions(UClass* Class, std::initializer_list<const TCHAR*> Names)
	{
		for (const TCHAR* Name : Names) UObject::ResetConfig(Class, Name);
	}
}

void UEPCGameOptions::StaticConstructor()
{
	UClass* C = GetClass();
	// The class prepends each property: they are registered last first.
	appRegisterNativeProperty<UBoolProperty>(C, TEXT("UseOriginalVoices"), CPP_PROPERTY_OFFSET(UseOriginalVoices), TEXT("Options"), CPF_Config);
	appRegisterNativeProperty<UBoolProperty>(C, TEXT("UseVoiceChat"), CPP_PROPERTY_OFFSET(UseVoiceChat), TEXT("Options"), CPF_Config);
	const TCHAR* Bytes[] = {TEXT("Resolution"), TEXT("Brightness"), TEXT("Contrast"), TEXT("MusicVolume"), TEXT("AmbientVolume"), TEXT("SFXVolume"), TEXT("VoiceSensibility")};
	BYTE* Fields[] = {&Resolution, &Brightness, &Contrast, &MusicVolume, &AmbientVolume, &SFXVolume, &VoiceSensibility};
	// Both arrays run in step and 6 is their last index, so a new byte option needs an entry in
	// each and a higher start. The offset is the field's address less that of this object.
	for (INT i = 6; i >= 0; --i)
		appRegisterNativeProperty<UByteProperty>(C, Bytes[i], static_cast<INT>(Fields[i] - reinterpret_cast<BYTE*>(this)), TEXT("Options"), CPF_Config);
}

void UEPCGameOptions::ResetVideoOptions()
{
	ResetOptions(GetClass(), {TEXT("Resolution"), TEXT("Brightness"), TEXT("Contrast")});
}

void UEPCGameOptions::ResetAudioOptions()
{
	ResetOptions(GetClass(), {TEXT("MusicVolume"), TEXT("AmbientVolume"), TEXT("SFXVolume"), TEXT("VoiceSensibility"), TEXT("UseVoiceChat"), TEXT("UseOriginalVoices")});
}

UEPCGameOptions* appGameOptions() { return Cast<UEPCGameOptions>(GGameOptions); }

UBOOL appUseVoiceChat()
{
	const UEPCGameOptions* Options = appGameOptions();
	// Without an options object voice chat counts as on.
	return !Options || Options->UseVoiceChat;
}
