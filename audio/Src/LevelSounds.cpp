// Level sound maps, the level's sounds and sound actors, the occlusion zones
// and the audio state a saved game carries in the level information actor.
#include "audio/AuroAudioSubsystem.h"
#include "audio/EMusic.h"
#include "audio/OcclusionFile.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/UnLinker.h"
#include "core/System/ConfigCache.h"
#include "core/System/TextFiles.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Audio/Sound.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Session/GameEngine.h"
#include "sound/SndMaps.h"
#include "sound/SndProject.h"
#include "sound/SndSound3D.h"
#include "sound/SndPropagation.h"

#include <algorithm>
#include <vector>

namespace
{
	// The longest linked event name, and the size of one event group's name.
	constexpr uint32_t LINKED_NAME_SIZE = 128, GROUP_NAME_SIZE = 33;
	// More groups than a sound project has: a count past it is not believed.
	constexpr uint32_t MAX_LINK_GROUPS = 4096;
	// Bit of the level information actor's audio flags.
	constexpr DWORD LEVEL_AUDIO_NO_OCCLUSION = 0x2;
	APlayerController* ViewportController(UViewport* Viewport)
	{
		return Viewport ? Cast<APlayerController>(Viewport->Actor) : nullptr;
	}
	ALevelInfo* LevelInfoOf(APlayerController* Controller)
	{
		if (!Controller) return nullptr;
		if (Controller->Level && Controller->Level->Actors.Num() > 0)
			if (ALevelInfo* Info = Cast<ALevelInfo>(Controller->Level->Actors(0))) return Info;
		return Controller->LevelInfo;
	}
}

void UAuroAudioSubsystem::LoadLevelSoundMap(const TCHAR* SoundMapName)
{
	SequenceCounter = 0;
	// What the last level's actors left behind would otherwise grow without end,
	// and a cached pair could be matched by new actors at the old addresses.
	OcclusionProbes.clear();
	OcclusionCache.clear();
	PlayerController = ViewportController(GetViewport());
	LevelInfo = LevelInfoOf(PlayerController);
	UGameEngine* Game = Cast<UGameEngine>(GTheEngine);
	bSplitScreen = Game && Game->CoopSession && !Game->NetworkSession;
	bSyncSession = Game && Game->IsSyncSessionActive();
	if (bSplitScreen) ComputeListenerPositions();
	// Each level bends its sound paths by its own measure.
	if (LevelInfo && APSP_bIsPropagationUp()) APSP_rSetMaxBendAngle(LevelInfo->SoundReferenceAngle);
	if (!GSoundEngineReady || !SoundMapName || !*SoundMapName) return;
	ANSICHAR Name[128];
	appToAnsiInto(Name, ARRAY_COUNT(Name), SoundMapName);
	// A map that cannot be loaded leaves the permanent one; the sound engine reports it.
	SND_fn_bLoadMap(Name);
}

void UAuroAudioSubsystem::UnloadLevelSoundMap()
{
	StopAllSounds();
	if (GSoundEngineReady) SND_fn_bUnloadCurrentMap();
}

void UAuroAudioSubsystem::PrepareLevelSounds(const TCHAR* LevelName)
{
	StopAllSounds();
	for (TObjectIterator<USound> It; It; ++It)
	{
		USound* S = *It;
		S->EventHandle = GSoundEngineReady && IsSoundGroupUsed(LevelName, S->EditorId)
			? SND_fn_hGetSoundEventHandleFromEditorId(static_cast<uint32_t>(S->EditorId))
			: nullptr;
		if (S->EventHandle) ResolveLinkedSound(S);
	}
	CollectSoundActors();
	LoadSoundOcclusion(LevelName);
	CreateVolumetricSoundObjects();
}

void UAuroAudioSubsystem::ResolveLinkedSound(USound* Sound)
{
	if (Sound->LinkedEditorId == -1 || Sound->LinkedSound) return;
	char Name[LINKED_NAME_SIZE] = {};
	if (!SND_fn_bGetSoundEventNameFromEditorId(static_cast<uint32_t>(Sound->LinkedEditorId), Name, LINKED_NAME_SIZE)) return;
	Name[LINKED_NAME_SIZE - 1] = 0;
	const FString EventName(Name);
	USound* Found = ::FindObject<USound>(ANY_PACKAGE, *EventName);
	// Not loaded: each of the sound engine's event groups may be the package that holds it.
	const uint32_t Groups = Found ? 0 : SND_fn_ulGetNumberOfSoundEventGroup();
	if (Groups > 0 && Groups <= MAX_LINK_GROUPS)
	{
		std::vector<char> Text(static_cast<size_t>(Groups) * GROUP_NAME_SIZE, 0);
		std::vector<char*> Names(Groups);
		for (uint32_t i = 0; i < Groups; ++i) Names[i] = Text.data() + static_cast<size_t>(i) * GROUP_NAME_SIZE;
		const uint32_t Listed = std::min(SND_fn_ulGetListOfSoundEventGroupName(Names.data(), Groups), Groups);
		for (uint32_t i = 0; i < Listed && !Found; ++i)
		{
			Names[i][GROUP_NAME_SIZE - 1] = 0;
			const FString Path = FString(Names[i]) + TEXT(".") + EventName;
			Found = static_cast<USound*>(appLoadObjectByPath(USound::StaticClass(), nullptr, *Path, nullptr, LOAD_QuietMissing));
		}
	}
	if (!Found) return;
	Sound->LinkedSound = Found;
	Found->EventHandle = SND_fn_hGetSoundEventHandleFromEditorId(static_cast<uint32_t>(Sound->LinkedEditorId));
}

void UAuroAudioSubsystem::CollectSoundActors()
{
	DistanceEmitters.clear();
	DynamicOccluders.clear();
	if (!PlayerController || !PlayerController->Level) return;
	ULevel* Level = PlayerController->Level;
	for (AActor* Occluder : appDynamicOccluders(Level))
		DynamicOccluders.push_back({Occluder, static_cast<INT>(Occluder->GetIndex()), 0, 0, nullptr});
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		AActor* A = Level->Actors(i);
		if (A && !A->IsPendingDelete() && A->StartSound && A->StopSound) DistanceEmitters.push_back(A);
	}
}

void UAuroAudioSubsystem::LoadSoundOcclusion(const TCHAR* MapName)
{
	UBOOL Enabled = 0;
	if (GConfig) GConfig->GetBool(TEXT("Init"), TEXT("EnableOcclusion"), Enabled);
	// The occluders' zones go with the old map of zones.
	for (FAuroDynamicOccluder& D : DynamicOccluders)
	{
		D.ZoneResolved = 0;
		D.Zone = nullptr;
	}
	appDestroyOcclusionZones(ZoneMap);
	if (!APSP_bIsPropagationUp()) return;
	// Without occlusion the whole level is one zone with nothing in the way.
	// What plays before the next frame hears the listener in the new zones,
	// not in the ones just destroyed.
	const auto OneZone = [this] {
		if (SNDZone* Default = appCreatePropagationZone(FOcclusionZoneDescription())) ZoneMap.push_back({LevelInfo, Default});
		RefreshListener();
	};
	const UBOOL NoOcclusion = LevelInfo && (LevelInfo->AudioFlags & LEVEL_AUDIO_NO_OCCLUSION);
	if (!Enabled || bSplitScreen || NoOcclusion || !MapName)
	{
		OneZone();
		return;
	}
	// The map's own name: no folder, no extension.
	FString Map(MapName);
	for (INT i = Map.Len() - 1; i >= 0; --i)
		if ((*Map)[i] == '/' || (*Map)[i] == '\\')
		{
			Map = Map.Mid(i + 1);
			break;
		}
	const INT Dot = Map.InStr(TEXT("."));
	if (Dot >= 0) Map = Map.Left(Dot);
	const FString Path = MapFolder + Map + TEXT("_sound.occ");
	TArray<BYTE> Bytes;
	FString Fault;
	if (appLoadFileToArray(Bytes, *Path))
		appLoadOcclusionZones(PlayerController ? PlayerController->Level : nullptr, Bytes.Num() ? &Bytes(0) : nullptr, static_cast<size_t>(Bytes.Num()),
			ZoneMap, Fault);
	if (!Fault.IsEmpty() && GLog) GLog->Logf(NAME_Warning, TEXT("Audio: %s: %s"), *Path, *Fault);
	if (GLog && !ZoneMap.empty()) GLog->Logf(TEXT("Audio: %i acoustic zones from %s"), static_cast<INT>(ZoneMap.size()), *Path);
	// A map without a usable file (the front end's has none) is heard straight
	// rather than from no zone: the listener and every source need one, or
	// each frame's update is refused with a report.
	if (ZoneMap.empty())
		OneZone();
	else
		RefreshListener();
}

void UAuroAudioSubsystem::PrecomputeSoundOcclusion(const TCHAR* MapFileName)
{
	if (!GetViewport() || !MapFileName || !APSP_bIsPropagationUp()) return;
	FString Error;
	ULevel* Level = PlayerController ? PlayerController->Level : nullptr;
	if (!appPrecomputeSoundOcclusion(Level, appOcclusionFileName(FString(MapFileName)), ZoneMap, Error) && GLog)
		GLog->Logf(NAME_Warning, TEXT("Audio: %s"), *Error);
	// The editor hears the zones at once, joined through their portals as a loaded map's are.
	if (GIsEditor)
	{
		appBuildZoneOpenings(Level, ZoneMap);
		APSP_bBuildPortalPaths();
	}
}

SNDZone* UAuroAudioSubsystem::GetPropagationZone(UObject* ZoneObject, AActor* Actor)
{
	(void)Actor;
	if (ZoneMap.empty()) return nullptr;
	for (const FAuroZoneEntry& Entry : ZoneMap)
		if (const AEOcclusionZone* Zone = Cast<AEOcclusionZone>(Entry.ZoneObject); Zone && Zone->ListsZone(ZoneObject)) return Entry.Zone;
	return ZoneMap[0].Zone;
}

void UAuroAudioSubsystem::SaveAudioState()
{
	if (!LevelInfo) LevelInfo = LevelInfoOf(PlayerController);
	if (!LevelInfo) return;
	LevelInfo->SavedAmbientSounds.Empty();
	LevelInfo->SavedStartSoundActors.Empty();
	LevelInfo->SavedKeptSoundActors.Empty();
	LevelInfo->SavedKeptSounds.Empty();
	for (const FAuroSoundRecord* R : ActiveSounds)
	{
		if (R->ActorDeleted) continue;
		if ((R->Kind == 0 || R->Kind == 8) && R->Actor)
		{
			if (R->Sound == R->Actor->StartSound)
				LevelInfo->SavedStartSoundActors.AddItem(R->Actor);
			else if (R->Actor->ActorFlags4 & AF4_KeepsItsSound)
			{
				LevelInfo->SavedKeptSoundActors.AddItem(R->Actor);
				LevelInfo->SavedKeptSounds.AddItem(R->Sound);
			}
		}
		else if (R->Kind == 5)
			LevelInfo->SavedAmbientSounds.AddItem(R->Sound);
	}
	LevelInfo->SavedReverbEffect = ReverbEffect;
	LevelInfo->SavedConversationSpeakers.Empty();
	for (const FAuroConversation& C : Conversations)
	{
		const INT Slot = LevelInfo->SavedConversationSpeakers.Num();
		if (Slot >= ALevelInfo::SavedConversationSlots) break;
		LevelInfo->SavedConversationSpeakers.AddItem(C.Speaker);
		LevelInfo->SavedConversationKinds[Slot] = static_cast<BYTE>(C.Kind);
		LevelInfo->SavedConversationPriorities[Slot] = C.Priority;
	}
}

void UAuroAudioSubsystem::RestoreAudioState()
{
	PlayerController = ViewportController(GetViewport());
	LevelInfo = LevelInfoOf(PlayerController);
	bGameOver = 0;
	ResetFadeOut();
	CollectSoundActors();
	CreateVolumetricSoundObjects();
	if (!LevelInfo) return;
	// Copies: a replayed request may change what the level information actor holds.
	const TArray<USound*> Ambient = LevelInfo->SavedAmbientSounds;
	const TArray<AActor*> Starters = LevelInfo->SavedStartSoundActors;
	const TArray<AActor*> Keepers = LevelInfo->SavedKeptSoundActors;
	const TArray<USound*> Kept = LevelInfo->SavedKeptSounds;
	const TArray<UObject*> Speakers = LevelInfo->SavedConversationSpeakers;
	for (INT i = 0; i < Ambient.Num(); ++i)
		PlaySound(PlayerController ? PlayerController->Pawn : nullptr, Ambient(i), 5, 0.f, 0, 0.f, 0);
	// The music starts over from silence; the next update sets it going again.
	if (AEMusic* Music = appLevelMusicActor(LevelInfo))
	{
		Music->GotoState(FName(TEXT("s_Empty")));
		bIdlePending = 1;
	}
	for (INT i = 0; i < Starters.Num(); ++i)
	{
		AActor* A = Starters(i);
		if (!A || A->IsPendingDelete()) continue;
		const UBOOL Scaled = (A->ActorFlags4 & AF4_SoundScaledRadii) != 0;
		const BYTE Kind = (A->ActorFlags4 & AF4_PropagatedSound) ? 0 : 8;
		if (PlaySound(A, A->StartSound, Kind, 0.f, 0, Scaled ? GetNoiseCategoryRadius(A->NoiseCategory) : 0.f, Scaled))
			A->ActorFlags1 |= AF1_SoundPlaying;
		else
			A->ActorFlags1 &= ~AF1_SoundPlaying;
	}
	ReverbEffect = LevelInfo->SavedReverbEffect;
	if (GSoundEngineReady) SND_fn_vSetReverbEffect(static_cast<uint32_t>(ReverbEffect));
	// A saved queue longer than its fixed lists, or a speaker that did not come back, is cut there.
	Conversations.clear();
	const INT Queued = std::min(Speakers.Num(), ALevelInfo::SavedConversationSlots);
	for (INT i = 0; i < Queued && Speakers(i); ++i)
		Conversations.push_back({Speakers(i), LevelInfo->SavedConversationKinds[i], LevelInfo->SavedConversationPriorities[i]});
	// The two lists are parallel; a damaged save with one longer than the other plays only the pairs.
	const INT Pairs = std::min(Keepers.Num(), Kept.Num());
	for (INT i = 0; i < Pairs; ++i)
	{
		AActor* A = Keepers(i);
		if (!A || A->IsPendingDelete()) continue;
		const UBOOL Radius = (A->ActorFlags1 & AF1_SoundRadiusActivation) != 0;
		const BYTE Kind = (A->ActorFlags4 & AF4_PropagatedSound) ? 0 : 8;
		if (!PlaySound(A, Kept(i), Kind, 0.f, 0, Radius ? GetNoiseCategoryRadius(A->NoiseCategory) : 0.f, Radius))
			A->NotifyKeptSoundRefused();
	}
}
