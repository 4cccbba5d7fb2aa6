// Where a sequence may be cut: the next tag, unless the play position lies in
// a free stretch after a pause zone's end and before the next one's start.
#include "AnimTestSupport.h"

#include "engine/Mesh/SequenceNotify.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	struct FTagAt
	{
		const TCHAR* Name;
		FLOAT Time;
	};

	// Adds the records in the order given, without sorting, so a case can list its tags out of
	// time order. AddZeroed leaves a record's other fields zero, NotifyObject included, which the
	// loading test relies on.
	FMeshAnimSeq SequenceWith(const std::vector<FTagAt>& Tags)
	{
		FMeshAnimSeq Sequence;
		for (const FTagAt& Tag : Tags)
		{
			FSequenceNotify& N = Sequence.Notifys(Sequence.Notifys.AddZeroed());
			N.NotifyTime = Tag.Time;
			N.NotifyFunction = FName(Tag.Name);
		}
		return Sequence;
	}

	constexpr const TCHAR* Start = TEXT("TagPauseZoneStart");
	constexpr const TCHAR* End = TEXT("TagPauseZoneEnd");
	constexpr const TCHAR* FLR = TEXT("TagFLR");
	// Not a tag: the search passes over it, and of the names here it is the one the conversion is
	// expected to give an object.
	constexpr const TCHAR* Step = TEXT("PlayStep");

	struct FStopCase
	{
		const char* What;
		std::vector<FTagAt> Tags;
		FLOAT T;
		FLOAT Expected;
	};
}

TEST(AnimationTagsTest, TheStopTimeIsTheNextTagUnlessThePositionIsFree)
{
	USkeletalMeshInstance* Instance = animtest::New<USkeletalMeshInstance>();
	// Start 0.2 with End 0.6 shows that wrapping differs by direction. At 0.7 the next tag wraps
	// round to 0.2, and that is the stop; at 0.1 only the previous tag wraps, to the End at 0.6,
	// so the position is free and stays 0.1. With a Start exactly at 0.4 the answer is 0.4, so
	// that tag isn't passed over for the End at 0.8.
	const std::vector<FStopCase> Cases = {
		{"no tags at all", {}, 0.4f, 0.4f},
		{"only other notifies", {{Step, 0.1f}, {Step, 0.5f}}, 0.4f, 0.4f},
		{"between an end and a start", {{End, 0.2f}, {Start, 0.6f}}, 0.4f, 0.4f},
		{"inside a pause zone", {{Start, 0.2f}, {End, 0.6f}}, 0.4f, 0.6f},
		{"past the last tag the next wraps to the first", {{Start, 0.2f}, {End, 0.6f}}, 0.7f, 0.2f},
		{"before the first tag the previous is the last", {{Start, 0.5f}, {End, 0.3f}}, 0.1f, 0.3f},
		{"free, wrapping both ways", {{Start, 0.2f}, {End, 0.6f}}, 0.1f, 0.1f},
		{"listed out of order", {{Start, 0.6f}, {Step, 0.5f}, {End, 0.2f}}, 0.4f, 0.4f},
		{"a cut tag next", {{End, 0.2f}, {FLR, 0.6f}}, 0.4f, 0.6f},
		{"a cut tag behind", {{FLR, 0.2f}, {Start, 0.6f}}, 0.4f, 0.6f},
		{"a tag exactly at the position", {{End, 0.2f}, {Start, 0.4f}, {End, 0.8f}}, 0.4f, 0.4f},
		{"equal times: the first listed wins", {{End, 0.2f}, {FLR, 0.6f}, {Start, 0.6f}}, 0.4f, 0.6f},
		{"equal times, the start listed first", {{End, 0.2f}, {Start, 0.6f}, {FLR, 0.6f}}, 0.4f, 0.4f},
	};
	for (const FStopCase& Case : Cases)
	{
		const FMeshAnimSeq Sequence = SequenceWith(Case.Tags);
		// No case expects -1, so a call that left Out unwritten would fail.
		FLOAT Out = -1.f;
		Instance->GetTagStopTime(&Sequence, Case.T, Out);
		EXPECT_FLOAT_EQ(Out, Case.Expected) << Case.What;
	}
	FLOAT Out = -1.f;
	Instance->GetTagStopTime(nullptr, 0.25f, Out);
	EXPECT_FLOAT_EQ(Out, 0.25f) << "no sequence";
}

// The conversion after loading turns named records into script notifies; the
// tags must keep their names or the search above finds none.
TEST(AnimationTagsTest, LoadingLeavesTheTagsForTheStopTimeSearch)
{
	USkeletalMeshInstance* Instance = animtest::New<USkeletalMeshInstance>();
	FMeshAnimSeq Sequence = SequenceWith({{Start, 0.2f}, {Step, 0.3f}, {End, 0.6f}});
	ConvertLegacyNotifies(Sequence.Notifys, GTransientPackage);
	EXPECT_EQ(Sequence.Notifys(0).NotifyObject, nullptr);
	EXPECT_EQ(Sequence.Notifys(2).NotifyObject, nullptr);
	EXPECT_NE(Sequence.Notifys(1).NotifyObject, nullptr) << "an ordinary named record is still converted";
	// 0.4 lies between the Start at 0.2 and the End at 0.6, so the stop is 0.6. Had the tags lost
	// their names it would be 0.4, as with no tags.
	FLOAT Out = -1.f;
	Instance->GetTagStopTime(&Sequence, 0.4f, Out);
	EXPECT_FLOAT_EQ(Out, 0.6f);
}
