// Where a sequence may be cut: the tag notifies of its notify list, with the
// pause zones they bound.
#include "engine/Anim/SkeletalMeshInstance.h"

#include "engine/Anim/MeshAnimation.h"
#include "engine/Mesh/SequenceNotify.h"

#include <algorithm>
#include <vector>

void USkeletalMeshInstance::GetTagStopTime(const FMeshAnimSeq* Sequence, FLOAT T, FLOAT& OutTime) const
{
	OutTime = T;
	if (!Sequence) return;
	struct FTag
	{
		FLOAT Time;
		EAnimationTag Kind;
	};
	std::vector<FTag> Tags;
	for (INT i = 0; i < Sequence->Notifys.Num(); ++i)
	{
		const FSequenceNotify& N = Sequence->Notifys(i);
		const EAnimationTag Kind = appAnimationTagOf(N.NotifyFunction);
		if (Kind != ATAG_None) Tags.push_back({N.NotifyTime, Kind});
	}
	if (Tags.empty()) return;
	// Equal times keep their order in the notify list, which decides ties.
	std::stable_sort(Tags.begin(), Tags.end(), [](const FTag& A, const FTag& B) { return A.Time < B.Time; });
	const FTag* Next = nullptr;
	const FTag* Previous = nullptr;
	for (const FTag& Tag : Tags)
	{
		if (Tag.Time >= T && (!Next || Tag.Time - T < Next->Time - T)) Next = &Tag;
		if (Tag.Time <= T && (!Previous || T - Tag.Time < T - Previous->Time)) Previous = &Tag;
	}
	// Past the last tag the sequence wraps to its first; before the first,
	// the last one is the one behind.
	const bool NextWraps = !Next;
	if (!Next) Next = &Tags.front();
	if (!Previous) Previous = &Tags.back();
	// A free stretch that runs past the sequence's end is not one: the cut
	// waits for the start tag the sequence wraps to.
	if (!NextWraps && Next->Kind == ATAG_PauseZoneStart && Previous->Kind == ATAG_PauseZoneEnd) return;
	OutTime = Next->Time;
}
