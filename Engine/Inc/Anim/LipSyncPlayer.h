// FLipSyncPlayer: a pawn's spoken line. It starts the voice sound and follows
// its playing time so the face can move with it; a line whose sound brings no
// track, or a speaker whose mesh has no face poses, is spoken with the face
// still. The pawn that speaks owns it.
#pragma once

#include "core/Base/CoreTypes.h"

class AActor;
class UAudioSubsystem;
class USound;

class FLipSyncPlayer
{
public:
	// The most face bones a pose table drives.
	enum { MAX_BONES = 15 };

	USound* Sound = nullptr;
	AActor* Pawn = nullptr;
	// The track position in frames; never negative.
	FLOAT Position = 0.f;
	UBOOL bActive = 0;
	UBOOL bAudioStarted = 0;
	// Handed unchanged to the audio subsystem's play.
	BYTE bPlayFlag = 0;
	// Seconds spent before the sound started, and since.
	FLOAT Elapsed = 0.f;
	FLOAT AudioTime = 0.f;

	// Keeps the line and the speaker, inactive; warns of a pose table with more bones than it drives.
	void Init(USound* InSound, AActor* InPawn, BYTE PlayFlag);
	void Start();
	void Stop();
	// One frame of DeltaSeconds, with the audio subsystem the game runs (none when silent).
	void Tick(FLOAT DeltaSeconds, UAudioSubsystem* Audio);

private:
	// The sound handed to the audio subsystem; without one the line stops.
	void PlayLine(UAudioSubsystem* Audio);
	INT FaceBoneCount() const;
};
