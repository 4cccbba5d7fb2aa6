// What the actor natives ask of a skeletal instance's channels: whether one
// animates, loops or has reached a frame, and the end of its looping.
#include "engine/Anim/SkeletalMeshInstance.h"

namespace
{
	// Cleared together with looping; nothing in the engine sets it.
	constexpr DWORD ChannelLoopCompanionFlag = 0x1;
}

UBOOL USkeletalMeshInstance::IsAnimating(INT Channel) const
{
	if (Channel < 0 || Channel >= Channels.Num()) return 0;
	const FAnimChannel& C = Channels(Channel);
	if (C.AnimSequence == NAME_None) return 0;
	return C.AnimFrame >= 0.f ? C.AnimRate != 0.f : C.TweenRate != 0.f;
}

UBOOL USkeletalMeshInstance::IsLooping(INT Channel) const
{
	return Channel >= 0 && Channel < Channels.Num() && (Channels(Channel).AnimFlags & ANIMF_Looping) != 0;
}

UBOOL USkeletalMeshInstance::StopLooping(INT Channel)
{
	if (Channel < 0 || Channel >= Channels.Num()) return 0;
	Channels(Channel).AnimFlags &= ~(static_cast<DWORD>(ANIMF_Looping) | ChannelLoopCompanionFlag);
	return 1;
}

UBOOL USkeletalMeshInstance::IsPastFrame(INT Channel, FLOAT Frame) const
{
	if (Channel < 0 || Channel >= Channels.Num()) return 0;
	const FAnimChannel& C = Channels(Channel);
	if (Frame < 0.f || Frame > C.AnimLast) Frame = C.AnimLast;
	return C.AnimFrame >= Frame;
}
