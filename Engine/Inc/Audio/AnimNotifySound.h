// The animation notify that plays a sound for the animated actor through the
// audio subsystem of the actor's level.
#pragma once

#include "engine/Mesh/SequenceNotify.h"

class USound;

class UAnimNotify_Sound : public UAnimNotify
{
	DECLARE_BASE_CLASS(UAnimNotify_Sound, UAnimNotify, 0, Engine)
	USound* NotifySound;
	// Only the low byte is read: the noise the sound makes, 0 for none.
	INT SoundNoiseSwitch;
	FLOAT SoundNoiseAmount;
	FLOAT SoundPlayParam;
	// Bit 0: the sound is bound to the animation and ends with it.
	BYTE bSoundBindToAnim;
	explicit UAnimNotify_Sound(EInternal X)
		: UAnimNotify(X), NotifySound(nullptr), SoundNoiseSwitch(0), SoundNoiseAmount(0.f), SoundPlayParam(0.f), bSoundBindToAnim(0)
	{
	}
	~UAnimNotify_Sound() override { DestroyOnce(); }
	// AI pawns play their animation sounds from the base channel only.
	void Notify(UObject* Instance, UObject* Owner) override;
	void CopyFrom(const UAnimNotify* Other) override;
};
