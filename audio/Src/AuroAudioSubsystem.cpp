#include "audio/AuroAudioSubsystem.h"
#include "SoundCallbacks.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Parse.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/StartUp.h"
#include "engine/Client/UnViewport.h"
#include "sound/SndCore.h"
#include "sound/SndDirectories.h"
#include "sound/SndMaps.h"
#include "sound/SndMicro.h"
#include "sound/SndPlay.h"
#include "sound/SndProject.h"
#include "sound/SndPropagation.h"
#include "sound/SndSound3D.h"

IMPLEMENT_CLASS(UAuroAudioSubsystem)

UAuroAudioSubsystem* GAudioSubsystem = nullptr;
UBOOL GSoundEngineReady = 0;

namespace
{
	const UBOOL InstalledAuroAudio = appInstallStaticClassAccessor(TEXT("UAuroAudioSubsystem"), &UAuroAudioSubsystem::StaticClass);
	UViewport* GAudioViewport = nullptr;

	// The sound engine's reports go to the log: a sound file it refuses would
	// otherwise leave the game silent without a word. Its texts are 8-bit and
	// may break their lines, which the log's one line a report keeps apart.
	INT GSoundReports = 0;
	UBOOL GSoundDeviceUp = 0;

	void LogSoundReport(int32_t, const char* KindText, const char* Detail)
	{
		++GSoundReports;
		if (!GLog) return;
		TCHAR Text[1024];
		INT n = 0;
		auto Add = [&Text, &n](const char* From)
		{
			for (; From && *From && n < static_cast<INT>(ARRAY_COUNT(Text)) - 1; ++From)
				Text[n++] = *From == '\n' || *From == '\r' ? ' ' : static_cast<TCHAR>(static_cast<unsigned char>(*From));
		};
		while (Detail && (*Detail == '\n' || *Detail == '\r' || *Detail == ' ')) ++Detail;
		const UBOOL HasDetail = Detail && *Detail;
		Add(HasDetail ? Detail : KindText);
		if (HasDetail && KindText && *KindText)
		{
			Add(" (");
			Add(KindText);
			Add(")");
		}
		Text[n] = 0;
		GLog->Logf(NAME_Warning, TEXT("Audio: %s"), Text);
	}

	// The sound engine's language: "org" for the original voices, else the engine's.
	void SetSoundLanguage(UBOOL Original)
	{
		ANSICHAR Language[64];
		appToAnsiInto(Language, ARRAY_COUNT(Language), Original ? TEXT("org") : UObject::GetLanguage());
		SND_fn_vSetCurrentLanguage(Language);
	}
}

UAuroAudioSubsystem::UAuroAudioSubsystem(EInternal X) : UAudioSubsystem(X)
{
	GSoundEngineReady = 0;
}

UAuroAudioSubsystem::~UAuroAudioSubsystem()
{
	StopSoundThread();
	FreeAllRecords();
	DestroyOnce();
}

UBOOL UAuroAudioSubsystem::Init(UViewport* Viewport)
{
	(void)Viewport;
	GAudioSubsystem = this;
	return 1;
}

UViewport* UAuroAudioSubsystem::GetViewport()
{
	return GAudioViewport;
}

dsnd::DirectSound* UAuroAudioSubsystem::GetDirectSound()
{
	return GSoundEngineReady ? SND_fn_pGetDSObject() : nullptr;
}

void UAuroAudioSubsystem::SetViewport(UViewport* Viewport)
{
	if (GIsEditor && Viewport)
	{
		appDestroyOcclusionZones(ZoneMap);
		if (FString(Viewport->GetName()).InStr(TEXT("V2Viewport")) < 0) return;
	}
	GAudioViewport = Viewport;
	if (GSoundEngineReady)
	{
		bGameOver = 0;
		return;
	}
	if (!Viewport) return;
	ANSICHAR Soft[256];
	appToAnsiInto(Soft, ARRAY_COUNT(Soft), GIsEditor ? TEXT("") : *SoftDirectory);
	const SndInitRecord Host = {nullptr, Viewport->GetWindow(), Soft, static_cast<uint32_t>(appCmdLineRunsTimeDemo(GCmdLine))};
	FString RecordPath;
	if (appParseString(GCmdLine, TEXT("AUDIORECORD="), RecordPath)) Recorder.Start(RecordPath);
	SND_fn_pfnSetErrorOutput(&LogSoundReport);
	const INT ReportsBefore = GSoundReports;
	// A device that does not start leaves every later call of the sound engine
	// answering empty; what it then reports of sounds it cannot load only
	// repeats that there is no sound, which the player is told once.
	GSoundDeviceUp = SND_fn_bInitSound(&Host);
	if (!GSoundDeviceUp)
	{
		if (GSoundReports == ReportsBefore && GLog)
			GLog->Log(NAME_Warning, TEXT("Audio: the sound engine did not start: the game plays on without sound"));
		SND_fn_pfnSetErrorOutput(nullptr);
	}
	GHE_InitSound();
	if (!appStrstr(GCmdLine, TEXT("quitafterloading")) && !appStrstr(GCmdLine, TEXT("QUITAFTERLOADING")))
		LoadLevelSoundMap(TEXT("Fix"));
}

void UAuroAudioSubsystem::GHE_InitSound()
{
	MusicLine = SND_fn_hCreateVolumeLine();
	EffectsLine = SND_fn_hCreateVolumeLine();
	AmbientLine = SND_fn_hCreateVolumeLine();
	ANSICHAR Folder[256];
	appToAnsiInto(Folder, ARRAY_COUNT(Folder), *SoundFolder);
	SND_fn_vSetMasterDirectory(Folder);
	SetSoundLanguage(bOriginalVoices);
	// The listener reverb plays wherever the device offers it.
	if (SND_fn_bIsManagerFeatureAvailable())
		SND_fn_vEnableManagerFeature(1);
	if (!SND_fn_bLoadBinaryProject("Tessera") && GLog)
		GLog->Log(NAME_Warning, TEXT("Audio: the sound project Tessera could not be loaded; the game runs silent"));
	appInstallSoundCallbacks();
	Microphone = SND_fn_lCreateMicro();
	// The propagated kinds play through the propagation module, on the effects
	// line: each source is heard from where its path round the walls arrives.
	APSP_DeinitSoundPropagation();
	APSP_bCreatePropagationManager(EffectsLine);
	appInstallPropagationCallbacks();
	PropagatedEffectType = APSP_hRegisterSourceType(&appPropagatedEffectCallbacks());
	PropagatedVoiceType = APSP_hRegisterSourceType(&appPropagatedVoiceCallbacks());
	const SndTypeCallbacks& Plain = appPlainSoundCallbacks();
	AttachedType = SND_fn_lCreateSoundObjectType(&Plain, AmbientLine);
	MusicType = SND_fn_lCreateSoundObjectType(&Plain, MusicLine);
	DirectEffectType = SND_fn_lCreateSoundObjectType(&Plain, EffectsLine);
	AmbientType = SND_fn_lCreateSoundObjectType(&appUnplacedSoundCallbacks(), AmbientLine);
	DirectVoiceType = SND_fn_lCreateSoundObjectType(&Plain, EffectsLine);
	SynthType = SND_fn_lCreateSoundObjectType(&Plain, EffectsLine);
	appInstallImpactExcitation(SynthType);
	SND_fn_vSetRetRollOffSoundObjectType(DirectEffectType, &appSoundRollOffCallback);
	GSoundEngineReady = 1;
	bGameOver = 0;
	SetTypesVolume(0.f, 0.f);
	if (GLog && GSoundDeviceUp) GLog->Log(NAME_Init, TEXT("Audio: the sound engine is up"));
}

void UAuroAudioSubsystem::SetTypesVolume(FLOAT Decibels, FLOAT FadeTime)
{
	for (INT Type : {AttachedType, AmbientType, DirectVoiceType, DirectEffectType, SynthType})
		if (Type >= 0) SND_fn_vSetSoundObjectTypeVolume(Type, Decibels, FadeTime, 0);
	APSP_vSetTypeVolume(Decibels, FadeTime, 0);
}

void UAuroAudioSubsystem::Destroy()
{
	UAudioSubsystem::Destroy();
	StopSoundThread();
	if (GSoundEngineReady)
	{
		StopAllSounds();
		appDestroyOcclusionZones(ZoneMap);
		APSP_DeinitSoundPropagation();
		if (Recorder.IsActive()) Recorder.Finish();
		SND_fn_vDestroyAllMicros();
		SND_fn_bUnloadBinaryProject();
		SND_fn_vDesInitSound();
		Sources.Clear();
	}
	if (GAudioSubsystem == this) GAudioSubsystem = nullptr;
	GSoundEngineReady = 0;
	GAudioViewport = nullptr;
}

// The sound thread keeps the sound engine serviced while the main thread is
// held up. Its flag is atomic, and a stop waits for it: a second start never
// meets a thread that has not ended.
void UAuroAudioSubsystem::StartSoundThread()
{
	if (SoundThread.joinable()) return;
	bSoundThreadRun = true;
	SoundThread = std::thread([this] { SoundThreadBody(); });
}

void UAuroAudioSubsystem::StopSoundThread()
{
	bSoundThreadRun = false;
	if (SoundThread.joinable()) SoundThread.join();
}

void UAuroAudioSubsystem::SoundThreadBody()
{
	while (bSoundThreadRun)
	{
		SND_fn_vSynchroSound();
		std::this_thread::yield();
	}
}

void UAuroAudioSubsystem::ApplyVolumeSettings(FLOAT Music, FLOAT Ambient, FLOAT Effects)
{
	SetVolumeLineValue(4, PercentToDecibels(Music));
	SetVolumeLineValue(5, PercentToDecibels(Ambient));
	SetVolumeLineValue(0, PercentToDecibels(Effects));
}

void UAuroAudioSubsystem::PlayOriginalVoices(UBOOL Original, UBOOL NoRefresh)
{
	if ((Original != 0) == (bOriginalVoices != 0)) return;
	bOriginalVoices = Original;
	SaveAudioState();
	StopAllSounds();
	if (GSoundEngineReady) SetSoundLanguage(bOriginalVoices);
	RestoreAudioState();
	// The screens show the lines' texts in the new language.
	if (!NoRefresh && GetViewport()) GetViewport()->Repaint(1);
}
