// FLipSyncPlayer: a pawn's spoken line. It starts the voice sound, follows its
// playing time along the sound's face track, blends the face poses of the
// current frame from the speaker's mesh's pose table and hands them to the
// mesh instance as pose requests. A line whose sound brings no track, or a
// speaker whose mesh has no face poses, is spoken with the face still. The
// pawn that speaks owns it.
#pragma once

#include "core/Base/CoreTypes.h"

class AActor;
class UAudioSubsystem;
class USound;
class USkeletalMesh;
class USkeletalMeshInstance;
struct FBonePoseTable;
struct FLipSyncTrack;

class FLipSyncPlayer
{
public:
	// The most face bones a pose table drives; bones past them keep their animated pose.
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

	// Keeps the line and the speaker, inactive; warns of a pose table with more
	// bones than it drives and finds the table's reference bone.
	void Init(USound* InSound, AActor* InPawn, BYTE PlayFlag);
	// The face fades in, and out again.
	void Start();
	void Stop();
	// One frame of DeltaSeconds, with the audio subsystem the game runs (none when silent).
	void Tick(FLOAT DeltaSeconds, UAudioSubsystem* Audio);

private:
	// The sound handed to the audio subsystem; true when it took it.
	UBOOL PlayLine(UAudioSubsystem* Audio);
	// The face of the track's frame at Position, as pose requests of the instance.
	void Apply(FLipSyncTrack& Track, FBonePoseTable& Table);
	USkeletalMesh* SpeakerMesh() const;
	USkeletalMeshInstance* SpeakerInstance() const;
};
