// The sounds an actor's animation asks for through its sound notifies.
#include "audio/AuroAudioSubsystem.h"

UBOOL UAuroAudioSubsystem::PlayNotifySound(AActor* Owner, USound* Sound, FLOAT PlayParam, BYTE NoiseSwitch, FLOAT NoiseAmount,
	UBOOL bBindToAnim, INT Channel, FName Sequence)
{
	(void)PlayParam; (void)NoiseSwitch; (void)NoiseAmount; (void)Channel; (void)Sequence;
	if (!Owner || !Sound) return 0;
	// A sound bound to the animation plays once however often the loop passes its notify.
	if (bBindToAnim && IsPlaying(Owner, Sound)) return 0;
	return PlaySound(Owner, Sound, 0, 0.f, 0, 0.f, 0);
}
