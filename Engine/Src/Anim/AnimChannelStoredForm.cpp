// The stored form of animation channels: one record field by field, with the
// old alpha-tween byte and the carried time each kept by the versions that
// have them, and the channel list whose count is checked before it is read.
#include "engine/Anim/SkeletalMeshInstance.h"

#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Math/MathSerialization.h"

namespace
{
	// The last version with the alpha-tween byte and the first with the carried time: it has both.
	constexpr INT VER_CHANNEL_CARRY_TIME = 102;
	// Three names of a byte at the least, two bytes, twenty-seven words.
	constexpr SIZE_T MinStoredChannelBytes = 3 + 1 + 2 + 27 * 4;

	// The twelve root-motion words in memory order.
	void SerializeRootState(FArchive& Ar, FAnimChannel& Ch)
	{
		Ar << Ch.RootLastLocation << Ch.RootLocationBlend << Ch.RootLastRotation << Ch.RootRotationBlend;
	}
}

FAnimChannel appLoadedAnimChannel()
{
	FAnimChannel Ch;
	Ch.BlendAlpha = 0.5f;
	Ch.AnimSetIndex = 255;
	Ch.StopFrame = ANIM_NoStopFrame;
	return Ch;
}

FArchive& operator<<(FArchive& Ar, FAnimChannel& Ch)
{
	Ar << Ch.StoredName << Ch.AnimSetIndex << Ch.AnimSequence;
	Ar << Ch.AnimRate << Ch.AnimFrame << Ch.AnimLast << Ch.TweenRate << Ch.TweenTarget;
	Ar << Ch.PrevRate << Ch.RateScale << Ch.AnimFlags;
	if (Ar.LicenseeVer() <= VER_CHANNEL_CARRY_TIME)
	{
		BYTE bAlphaTween = (Ch.AnimFlags & ANIMF_AlphaTween) ? 1 : 0;
		Ar << bAlphaTween;
		if (Ar.IsLoading())
			Ch.AnimFlags = (bAlphaTween & 1) ? (Ch.AnimFlags | ANIMF_AlphaTween) : (Ch.AnimFlags & ~static_cast<DWORD>(ANIMF_AlphaTween));
	}
	Ar << Ch.StopFrame << Ch.BlendAlpha << Ch.BlendInLength << Ch.BlendParamC << Ch.AlphaTweenTime << Ch.AlphaTarget;
	Ar << Ch.ChannelKind << Ch.StartBone;
	Ar << Ch.TweenBase << Ch.TweenSequence;
	SerializeRootState(Ar, Ch);
	if (Ar.LicenseeVer() >= VER_CHANNEL_CARRY_TIME)
		Ar << Ch.CarryTime;
	else if (Ar.IsLoading())
		Ch.CarryTime = 0.f;
	return Ar;
}

UBOOL appSerializeAnimChannels(FArchive& Ar, TArray<FAnimChannel>& Channels)
{
	if (!Ar.IsLoading())
	{
		INT Count = Channels.Num();
		Ar << AR_INDEX(Count);
		for (INT i = 0; i < Count; ++i) Ar << Channels(i);
		return !Ar.IsError();
	}
	INT Count = 0;
	Ar << AR_INDEX(Count);
	if (Count > ANIM_MaxChannel + 1)
	{
		if (GLog) GLog->Logf(NAME_Warning, TEXT("An animation channel list of %i channels is refused: at most %i are kept"), Count, ANIM_MaxChannel + 1);
		Ar.SetError();
		return 0;
	}
	if (!Ar.CheckLoadCount(Count, MinStoredChannelBytes, sizeof(FAnimChannel))) return 0;
	// Read aside, so that a list cut short leaves the channels already there.
	TArray<FAnimChannel> Loaded;
	for (INT i = 0; i < Count && !Ar.IsError(); ++i)
	{
		FAnimChannel& Ch = Loaded(Loaded.AddZeroed());
		Ch = appLoadedAnimChannel();
		Ar << Ch;
	}
	if (Ar.IsError()) return 0;
	Channels = Loaded;
	return 1;
}
