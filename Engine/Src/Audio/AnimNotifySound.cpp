/*
 * Plays a sound when an animation fires its notify: the owner actor leads through its level and
 * engine to the audio subsystem, and the mesh instance supplies the channel and sequence. Without
 * a sound, an actor or an audio subsystem nothing happens. CopyFrom takes the sound settings over
 * from another notify of this class.
 */
#include "engine/Audio/AnimNotifySound.h"

#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Session/UnEngine.h"

#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(UAnimNotify_Sound)

namespace
{
	const UBOOL InstalledSoundNotify = appInstallStaticClassAccessor(TEXT("UAnimNotify_Sound"), &UAnimNotify_Sound::StaticClass);
	// Flag word B's bit of the pawns an AI drives.
	constexpr DWORD IsAIPawnBit = 0x40;
}

void UAnimNotify_Sound::Notify(UObject* Instance, UObject* Owner)
{
	AActor* Actor = Cast<AActor>(Owner);
	if (!NotifySound || !Actor) return;
	UAudioSubsystem* Audio = Actor->Level && Actor->Level->Engine ? Actor->Level->Engine->Audio : nullptr;
	if (!Audio) return;
	USkeletalMeshInstance* Skeletal = Cast<USkeletalMeshInstance>(Instance);
	// An instance that is not skeletal counts as channel 0 without a sequence name, so the AI test
	// below lets its sound through.
	const INT Channel = Skeletal ? Skeletal->NotifyChannel : 0;
	const FName Sequence = Skeletal ? Skeletal->NotifySequence : FName(NAME_None);
	if (Actor->HasFlag2(IsAIPawnBit) && Channel != 0) return;
	Audio->PlayNotifySound(Actor, NotifySound, SoundPlayParam, static_cast<BYTE>(SoundNoiseSwitch & 0xFF), SoundNoiseAmount,
		bSoundBindToAnim & 1, Channel, Sequence);
}

void UAnimNotify_Sound::CopyFrom(const UAnimNotify* Other)
{
	UAnimNotify::CopyFrom(Other);
	const UAnimNotify_Sound* Sound = Other && Other->IsA(UAnimNotify_Sound::StaticClass()) ? static_cast<const UAnimNotify_Sound*>(Other) : nullptr;
	if (!Sound) return;
	NotifySound = Sound->NotifySound;
	SoundNoiseSwitch = Sound->SoundNoiseSwitch;
	SoundNoiseAmount = Sound->SoundNoiseAmount;
	SoundPlayParam = Sound->SoundPlayParam;
	// Only bit 0 is taken over and the other bits here stay: 0x06 with a source of 0x01 becomes
	// 0x07.
	bSoundBindToAnim = static_cast<BYTE>((bSoundBindToAnim & ~1) | (Sound->bSoundBindToAnim & 1));
}
