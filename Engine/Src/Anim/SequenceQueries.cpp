// What a skeletal instance tells of the sequence records its sets hold, and
// which sequence flags the visible channels show.
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Anim/MeshAnimation.h"

namespace
{
	// A channel above the base counts from this weight; one above the other bound hides all below it.
	constexpr FLOAT VisibleWeight = 0.001f;
	constexpr FLOAT HidingWeight = 0.999f;
	constexpr DWORD SEQF_CategoryA = 0x800;
	constexpr DWORD SEQF_CategoryB = 0x1000;

	// The single bounds check for notifies: a null sequence or an index out of range gives null,
	// which the callers turn into an empty name or text.
	const FSequenceNotify* NotifyAt(FMeshAnimSeq* Seq, INT Index)
	{
		return Seq && Index >= 0 && Index < Seq->Notifys.Num() ? &Seq->Notifys(Index) : nullptr;
	}
}

FName USkeletalMeshInstance::GetSequenceName(FMeshAnimSeq* Seq)
{
	return Seq ? Seq->SeqName : FName(NAME_None);
}

DWORD USkeletalMeshInstance::GetSequenceFlags(FMeshAnimSeq* Seq)
{
	return Seq ? Seq->SeqFlags : 0;
}

FName USkeletalMeshInstance::GetSequenceGroup(FMeshAnimSeq* Seq)
{
	return Seq && Seq->SeqGroups.Num() > 0 ? Seq->SeqGroups(0) : FName(NAME_None);
}

FName USkeletalMeshInstance::GetNotifyName(FMeshAnimSeq* Seq, INT Index)
{
	const FSequenceNotify* N = NotifyAt(Seq, Index);
	return N ? N->NotifyFunction : FName(NAME_None);
}

const TCHAR* USkeletalMeshInstance::GetNotifyText(FMeshAnimSeq* Seq, INT Index)
{
	const FSequenceNotify* N = NotifyAt(Seq, Index);
	// A notify without a function gives empty text, not the text of the none name.
	return N && N->NotifyFunction != FName(NAME_None) ? *N->NotifyFunction : TEXT("");
}

FLOAT USkeletalMeshInstance::GetSequenceKind(FMeshAnimSeq* Seq)
{
	return Seq ? static_cast<FLOAT>(Seq->Bytes[0]) : 0.f;
}

BYTE USkeletalMeshInstance::GetSequenceKind2(FMeshAnimSeq* Seq)
{
	return Seq ? Seq->Bytes[1] : 0;
}

// Hands out pointers into the sequence record itself, not copies, so they are good only as long as
// the record and must not be freed. On failure the outputs are left unwritten.
UBOOL USkeletalMeshInstance::GetSequenceStartLists(FMeshAnimSeq* Seq, const TArray<FSequenceStartEntry>** OutEvents,
	const TArray<FSequenceStartEntry>** OutSounds)
{
	if (!Seq || !OutEvents || !OutSounds) return 0;
	*OutEvents = &Seq->StartEvents;
	*OutSounds = &Seq->StartSounds;
	return 1;
}

// An unknown sequence, a missing set or missing motion all count as 0 tracks.
INT USkeletalMeshInstance::GetSequenceTrackCount(FName Sequence)
{
	UMeshAnimation* Set = FindSequence(Sequence) ? FindAnimObject(Sequence) : nullptr;
	FMotionChunk* Motion = Set ? Set->FindMotion(Sequence) : nullptr;
	return Motion ? Motion->AnimTracks.Num() : 0;
}

// Walks from the top channel down, collecting wanted flags until one channel covers those below.
// With channel 2 at weight 1 and not of kind 2, channels 1 and 0 are never looked at; at weight
// 0.5 their flags are added.
DWORD USkeletalMeshInstance::GetVisibleSeqFlags(DWORD Wanted)
{
	DWORD Found = 0;
	for (INT c = Channels.Num() - 1; c >= 0; --c)
	{
		const FAnimChannel& Ch = Channels(c);
		// The base channel counts as fully visible whatever its BlendAlpha says.
		const FLOAT Weight = c == 0 ? 1.f : Ch.BlendAlpha;
		if (c != 0 && Weight <= VisibleWeight) continue;
		Found |= GetSequenceFlags(FindSequence(Ch.AnimSequence)) & Wanted;
		// A channel of kind 2 adds its flags but never hides the ones below, even at full weight.
		if (Weight > HidingWeight && Ch.ChannelKind != 2) break;
	}
	return Found;
}

INT USkeletalMeshInstance::GetSequenceCategory(FName Sequence)
{
	if (Sequence == FName(NAME_None)) return 0;
	const DWORD Flags = GetSequenceFlags(FindSequence(Sequence));
	// Tested first, so a sequence with both bits set (0x1800) is category 1.
	if (Flags & SEQF_CategoryA) return 1;
	return (Flags & SEQF_CategoryB) ? 2 : 0;
}
