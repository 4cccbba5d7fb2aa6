/*
 * Moves a speaker's face in time with a sound and starts that sound at the right frame. Init binds
 * sound and pawn and resets the player, so it comes before Start; Tick then advances the position
 * and Apply turns it into pose requests on the mesh instance. Elapsed counts the time before the
 * sound and AudioTime the time after, and their sum gives the position once the sound runs.
 * Without usable poses or frames the line is still spoken.
 */
#include "engine/Anim/LipSyncPlayer.h"

#include "engine/Anim/LipSyncTrack.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Actor.h"
#include "engine/Mesh/SkeletalMesh.h"

#include "core/Base/OutputDevice.h"
#include "core/Math/MathFunctions.h"

#include <cmath>

namespace
{
	// Pose-table records are unit turns: the inverse is the conjugate.
	FQuaternion InverseTurn(const FQuaternion& Q) { return FQuaternion(-Q.X, -Q.Y, -Q.Z, Q.W); }

	FName TableBoneName(const FBonePoseTable& Table, INT Bone)
	{
		return Bone < Table.BoneNames.Num() ? FName(*Table.BoneNames(Bone)) : FName(NAME_None);
	}

	// The frame under Position; a position past the track is its last frame.
	INT FrameUnder(const FLipSyncTrack& Track, FLOAT Position)
	{
		// Needs at least one frame. With 5 frames a Position of 2.9 gives 2 and 7.2 gives 4.
		const FLOAT Last = static_cast<FLOAT>(Track.Frames.Num() - 1);
		return static_cast<INT>(std::floor(appClamp(Position, 0.f, Last)));
	}

	// Capped at MAX_BONES, the size of Apply's arrays. Without poses it is 0, which sends Tick to
	// the still face.
	INT DrivenBones(const FBonePoseTable& Table) { return Table.HasPoses() ? Min(Table.BoneCount, static_cast<INT>(FLipSyncPlayer::MAX_BONES)) : 0; }
}

USkeletalMesh* FLipSyncPlayer::SpeakerMesh() const
{
	return Pawn ? Cast<USkeletalMesh>(Pawn->Mesh) : nullptr;
}

USkeletalMeshInstance* FLipSyncPlayer::SpeakerInstance() const
{
	return Pawn ? Cast<USkeletalMeshInstance>(Pawn->MeshInstance) : nullptr;
}

void FLipSyncPlayer::Init(USound* InSound, AActor* InPawn, BYTE PlayFlag)
{
	*this = FLipSyncPlayer();
	Sound = InSound;
	Pawn = InPawn;
	bPlayFlag = PlayFlag;
	USkeletalMesh* Mesh = SpeakerMesh();
	if (!Mesh) return;
	FBonePoseTable& Table = Mesh->PoseTable;
	if (Table.BoneCount > MAX_BONES && GLog)
		GLog->Logf(TEXT("LIPSYNCH WARNING: Your LBP has more bones than the current limit. Increase MAX_BONES in elipsynch. Current bones==%d, MAX_BONES==%d"),
			Table.BoneCount, static_cast<INT>(MAX_BONES));
	// The index found is stored in the mesh's own table, so players on the same mesh share it. No
	// match leaves INDEX_NONE; of two equal names the last wins.
	const FName Reference(*Table.ReferenceBoneName);
	Table.ReferenceBoneIndex = INDEX_NONE;
	if (Reference == NAME_None) return;
	for (INT b = 0; b < Table.BoneNames.Num(); ++b)
		if (FName(*Table.BoneNames(b)) == Reference) Table.ReferenceBoneIndex = b;
}

void FLipSyncPlayer::Start()
{
	bActive = 1;
	if (USkeletalMeshInstance* Instance = SpeakerInstance()) Instance->SetPoseFade(0.f, 1.f);
}

void FLipSyncPlayer::Stop()
{
	bActive = bAudioStarted = 0;
	Elapsed = AudioTime = 0.f;
	if (USkeletalMeshInstance* Instance = SpeakerInstance()) Instance->SetPoseFade(1.f, 0.f);
}

UBOOL FLipSyncPlayer::PlayLine(UAudioSubsystem* Audio)
{
	if (Audio && Sound && Audio->PlaySound(Pawn, Sound, bPlayFlag)) bAudioStarted = 1;
	return bAudioStarted;
}

void FLipSyncPlayer::Tick(FLOAT DeltaSeconds, UAudioSubsystem* Audio)
{
	if (!bActive) return;
	USkeletalMesh* Mesh = SpeakerMesh();
	FLipSyncTrack* Track = Sound ? Sound->LipSyncData : nullptr;
	if (!Mesh || DrivenBones(Mesh->PoseTable) == 0 || !Track || Track->Frames.Num() == 0)
	{
		// The line is spoken all the same, with the face still.
		Stop();
		// Has to follow Stop, which clears bAudioStarted. As bActive is now 0, the next tick
		// returns at once and does not play the line again.
		PlayLine(Audio);
		return;
	}
	FBonePoseTable& Table = Mesh->PoseTable;
	// Frames with negative numbers come before the sound. If PlayLine fails the flag stays 0 and
	// the next tick tries again.
	if (!bAudioStarted && Track->FrameAt(FrameUnder(*Track, Position)).FrameNumber >= 0)
	{
		if (!Audio)
		{
			Stop();
			return;
		}
		PlayLine(Audio);
	}
	if (!bAudioStarted)
	{
		// Frames before the sound: the face moves on the player's own clock.
		Position = Max(0.f, Track->FrameRate * Elapsed);
		// Added after use, so a fresh player shows position 0 first. The total is kept once the
		// sound starts: at 30 frames a second, 0.1 here and 0.05 in AudioTime give position 4.5.
		Elapsed += DeltaSeconds;
		Apply(*Track, Table);
		return;
	}
	AudioTime += DeltaSeconds;
	const FLOAT Duration = Sound->GetDuration();
	const UBOOL bEnded = (AudioTime == 0.f && static_cast<FLOAT>(Track->Frames(0).FrameNumber) + Position > 1.f)
		|| (Duration >= 0.f && AudioTime + DeltaSeconds >= Duration) || AudioTime == -2.f
		|| (Audio && !Audio->IsPlaying(Pawn, Sound));
	if (bEnded)
	{
		Stop();
		return;
	}
	Position = Max(0.f, (AudioTime + Elapsed) * Track->FrameRate);
	Apply(*Track, Table);
}

void FLipSyncPlayer::Apply(FLipSyncTrack& Track, FBonePoseTable& Table)
{
	USkeletalMeshInstance* Instance = SpeakerInstance();
	if (!Instance) return;
	const INT Bones = DrivenBones(Table);
	FVector Positions[MAX_BONES];
	FQuaternion Rotations[MAX_BONES];
	FName Names[MAX_BONES];
	for (INT b = 0; b < Bones; ++b)
	{
		Positions[b] = Table.Pose(0, b).Position;
		Rotations[b] = Table.Pose(0, b).Orientation;
		Names[b] = TableBoneName(Table, b);
	}
	const INT Frame = FrameUnder(Track, Position);
	const INT Reference = Table.ReferenceBoneIndex;
	// The head turn comes from the track, not the pose table, and the viseme loop skips this bone.
	if (Reference >= 0 && Reference < Bones) Rotations[Reference] = Track.FrameAt(Frame).Head();
	const FName ReferenceName(*Table.ReferenceBoneName);

	// Frame + 1 may lie past the end, where FrameAt gives the last frame. The loop below must run
	// until NextViseme returns 0, as that resets the track's cursors.
	const FLipSyncSample Sample{ Frame, appClamp(Position - static_cast<FLOAT>(Frame), 0.f, 1.f), Frame + 1 };
	FLipSyncViseme V;
	while (Track.NextViseme(Sample, V))
	{
		// A pose the table does not hold moves nothing.
		if (V.Index < 0 || V.Index >= Table.PoseCount) continue;
		for (INT b = 0; b < Bones; ++b)
		{
			if (Names[b] == NAME_None || Names[b] == ReferenceName) continue;
			const FBonePosition& Base = Table.Pose(0, b);
			const FBonePosition& Target = Table.Pose(V.Index, b);
			FQuaternion Aligned = Target.Orientation;
			Aligned.AlignTo(Base.Orientation);
			FQuaternion Toward;
			FQuaternion::Slerp(Toward, Base.Orientation, Aligned, V.Weight);
			// Adds just the turn from the base pose to the weighted viseme, so several visemes
			// build on each other.
			Rotations[b] = Rotations[b] * (InverseTurn(Base.Orientation) * Toward);
			Positions[b] += (Target.Position - Base.Position) * V.Weight;
		}
	}

	if (Instance->PoseRequests.Num() != Bones)
	{
		Instance->PoseRequests.Empty(Bones);
		Instance->PoseRequests.AddZeroed(Bones);
	}
	for (INT b = 0; b < Bones; ++b)
		if (Names[b] != NAME_None) Instance->PoseRequests(b) = FPoseRequest{ Names[b], Rotations[b], Positions[b] };
}
