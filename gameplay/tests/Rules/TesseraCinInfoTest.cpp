// The game's cinematic path over a straight spline whose samples lie 100
// units apart: how far each update takes the driven actor, the waits, the
// long steps, the path's end and restart, the keyframe events, the blends of
// view and rotation, and paths whose data could never be travelled.
#include "GameplayTestSupport.h"

#include "core/Base/MemoryArchives.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "gameplay/Rules/TesseraCinInfo.h"

#include <functional>

using gameplaytest::GameplayRoomTest;

namespace
{
	FCinKeyframe Key(INT Sample, FLOAT Speed, FLOAT View = 90.f, FLOAT Blend = 100.f, INT Yaw = 0, FLOAT Wait = 0.f)
	{
		FCinKeyframe K;
		K.SampleIndex = Sample;
		K.Speed = Speed;
		K.ViewValue = View;
		K.BlendDistance = Blend;
		K.Rotation = FRotator(0, Yaw, 0);
		K.WaitTime = Wait;
		return K;
	}
}

class TesseraCinInfoTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		Path = static_cast<UTesseraCinInfo*>(UObject::ConstructObject(UTesseraCinInfo::StaticClass(), GTransientPackage));
		// Four control points of a linear spline: sample i is point i.
		for (INT i = 0; i < 4; ++i) Path->CinPointsA.AddItem(FVector(100.f * static_cast<FLOAT>(i), 0, 0));
		Path->SplineOrder = 3;
		Path->SplineParam = 2;
		Path->SampleCount = 4;
		Camera = static_cast<APlayerController*>(Place(APlayerController::StaticClass(), FVector(500, 500, 0)));
		Camera->LevelInfo = Patterns;
	}
	void TearDown() override
	{
		delete Path;
		GameplayRoomTest::TearDown();
	}
	void Keys(std::initializer_list<FCinKeyframe> List)
	{
		Path->CinKeys.Empty();
		for (const FCinKeyframe& K : List) Path->CinKeys.AddItem(K);
	}
	// Updates of DeltaSeconds until the path ends (at most Limit), the actor's X after each.
	std::vector<FLOAT> Travel(FLOAT DeltaSeconds, INT Limit, INT& EndedAt)
	{
		std::vector<FLOAT> Xs;
		EndedAt = -1;
		for (INT i = 0; i < Limit; ++i)
		{
			if (Path->UpdateCinematic(Camera, DeltaSeconds))
			{
				EndedAt = i;
				break;
			}
			Xs.push_back(Camera->Location.X);
		}
		return Xs;
	}

	UTesseraCinInfo* Path = nullptr;
	APlayerController* Camera = nullptr;
};

TEST_F(TesseraCinInfoTest, TheActorTravelsTheSegmentsAtItsSpeedAndWaitsAtAKeyframe)
{
	struct FCase
	{
		const char* Name;
		FCinKeyframe First;
		FLOAT DeltaSeconds;
		std::vector<FLOAT> Xs;
		INT EndedAt;
		INT SampleAfterFirst;
	};
	const FCase Cases[] = {
		// The segment ending at the last keyframe's sample is the last one travelled.
		{"half segments", Key(0, 100.f), 0.5f, {50, 100, 150, 200, 250}, 5, 1},
		// Two whole lengths covered: two samples on, but only one length off the distance.
		{"a long step advances several samples", Key(0, 100.f), 2.5f, {350}, 1, 3},
		// Held at the start for a second, then on from the first segment's end.
		{"a wait", Key(0, 100.f, 90.f, 100.f, 0, 1.f), 0.5f, {0, 0, 150, 200, 250}, 5, 1},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Path->RunFlags = 0;
		Keys({Case.First, Key(3, 100.f)});
		INT EndedAt = -1;
		ASSERT_FALSE(Path->UpdateCinematic(Camera, Case.DeltaSeconds));
		EXPECT_EQ(Path->SampleIndex, Case.SampleAfterFirst);
		std::vector<FLOAT> Xs{Camera->Location.X};
		const std::vector<FLOAT> Rest = Travel(Case.DeltaSeconds, 20, EndedAt);
		Xs.insert(Xs.end(), Rest.begin(), Rest.end());
		EXPECT_EQ(Xs, Case.Xs);
		EXPECT_EQ(EndedAt + 1, Case.EndedAt);
		EXPECT_FALSE(Path->RunFlags & CINRUN_Running) << "the end resets the path";
		EXPECT_EQ(Path->CinSpline.Knots.Num(), 0) << "and releases its spline";
	}
	// The next update starts the path again.
	Keys({Key(0, 100.f), Key(3, 100.f)});
	EXPECT_FALSE(Path->UpdateCinematic(Camera, 0.5f));
	EXPECT_FLOAT_EQ(Camera->Location.X, 50.f);
	EXPECT_FLOAT_EQ(Camera->Location.Y, 0.f);
}

TEST_F(TesseraCinInfoTest, PatternEventsMarkTheStartAndEachNewKeyframe)
{
	Path->StartEventName = FName(TEXT("CinPattern"));
	Path->StartEventLabel = FName(TEXT("Reached"));
	Keys({Key(0, 100.f, 90.f, 100.f), Key(1, 100.f, 60.f, 100.f), Key(3, 100.f, 30.f, 100.f)});
	INT EndedAt = -1;
	Travel(0.5f, 20, EndedAt);
	EXPECT_EQ(EndedAt, 5);
	// The start, then keyframe 1 once the segment past its sample begins.
	ASSERT_EQ(Patterns->Sent.size(), 2u);
	for (const FSentPattern& Sent : Patterns->Sent)
	{
		EXPECT_EQ(Sent.Pattern, Path->StartEventName);
		EXPECT_EQ(Sent.Label, Path->StartEventLabel);
		EXPECT_EQ(Sent.Instigator, nullptr);
	}
	// Half a label is no event.
	Patterns->Sent.clear();
	Path->StartEventLabel = NAME_None;
	Travel(0.5f, 20, EndedAt);
	EXPECT_TRUE(Patterns->Sent.empty());
}

TEST_F(TesseraCinInfoTest, ViewSpeedAndRotationBlendTowardsTheNextKeyframe)
{
	struct FCase
	{
		const char* Name;
		FCinKeyframe Next;
		INT Updates;
		FLOAT X;
		FLOAT View;
		INT Yaw;
	};
	const FCase Cases[] = {
		// Half the next keyframe's blend distance covered: halfway in view and rotation.
		{"halfway", Key(3, 100.f, 60.f, 100.f, 16384), 1, 50.f, 75.f, 8192},
		// A quarter of the blend covered: the second step is a quarter of the way from 100 to 300 per second.
		{"a faster keyframe", Key(3, 300.f, 90.f, 200.f), 2, 125.f, 90.f, 0},
		// Nothing to blend over: the next keyframe holds at once, and nothing turns NaN.
		{"no blend distance", Key(3, 100.f, 60.f, 0.f, 16384), 1, 50.f, 60.f, 16384},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Path->RunFlags = 0;
		Keys({Key(0, 100.f, 90.f, 100.f), Case.Next});
		for (INT i = 0; i < Case.Updates; ++i) ASSERT_FALSE(Path->UpdateCinematic(Camera, 0.5f));
		EXPECT_NEAR(Camera->Location.X, Case.X, 1e-3f);
		EXPECT_NEAR(Camera->FOVAngle, Case.View, 1e-3f);
		EXPECT_NEAR(static_cast<FLOAT>(Camera->Rotation.Yaw & 0xFFFF), static_cast<FLOAT>(Case.Yaw), 2.f);
	}
}

TEST_F(TesseraCinInfoTest, TheActorFacesItsTargetOrThePathWhenTold)
{
	Keys({Key(0, 100.f, 90.f, 100.f, 16384), Key(3, 100.f, 90.f, 100.f, 16384)});
	AActor* Target = Place(AActor::StaticClass(), FVector(50, 100, 0));
	struct FCase
	{
		const char* Name;
		AActor* LookAt;
		DWORD PathFlags;
		INT Yaw;
	};
	const FCase Cases[] = {
		{"the target straight to its side", Target, CINPATH_FaceAlongPath, 16384},
		{"along the path", nullptr, CINPATH_FaceAlongPath, 0},
		{"the keyframes' rotation", nullptr, 0, 16384},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Path->RunFlags = 0;
		Path->LookAtTarget = Case.LookAt;
		Path->PathFlags = Case.PathFlags;
		ASSERT_FALSE(Path->UpdateCinematic(Camera, 0.5f));
		EXPECT_FLOAT_EQ(Camera->Location.X, 50.f);
		EXPECT_NEAR(static_cast<FLOAT>(Camera->Rotation.Yaw & 0xFFFF), static_cast<FLOAT>(Case.Yaw), 2.f);
	}
}

TEST_F(TesseraCinInfoTest, APathThatCouldNeverBeTravelledEndsAtOnce)
{
	struct FCase
	{
		const char* Name;
		std::function<void(UTesseraCinInfo&)> Damage;
	};
	const FCase Cases[] = {
		{"a single keyframe", [](UTesseraCinInfo& P) { P.CinKeys.Remove(1); }},
		{"a single sample", [](UTesseraCinInfo& P) { P.SampleCount = 1; }},
		// Two samples on one spot: every step would cover the segment without end.
		{"a segment of no length", [](UTesseraCinInfo& P) { P.CinPointsA(1) = P.CinPointsA(0); }},
		// An order the points cannot carry leaves an empty spline: all samples at the origin.
		{"an order past the points", [](UTesseraCinInfo& P) { P.SplineOrder = 40; }},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		UTesseraCinInfo* P = static_cast<UTesseraCinInfo*>(UObject::ConstructObject(UTesseraCinInfo::StaticClass(), GTransientPackage));
		P->CinPointsA = Path->CinPointsA;
		P->SplineOrder = Path->SplineOrder;
		P->SplineParam = Path->SplineParam;
		P->SampleCount = Path->SampleCount;
		P->CinKeys.AddItem(Key(0, 100.f));
		P->CinKeys.AddItem(Key(3, 100.f));
		Case.Damage(*P);
		EXPECT_TRUE(P->UpdateCinematic(Camera, 0.5f));
		EXPECT_FALSE(P->RunFlags & CINRUN_Running);
		delete P;
	}
	// Keyframes past the spline's samples end with the spline.
	Keys({Key(0, 100.f), Key(50, 100.f)});
	INT EndedAt = -1;
	const std::vector<FLOAT> Xs = Travel(1.f, 20, EndedAt);
	EXPECT_EQ(Xs, (std::vector<FLOAT>{100.f, 200.f}));
	EXPECT_EQ(EndedAt, 2);
	// A client that holds no actor moves nothing.
	EXPECT_TRUE(Path->UpdateCinematic(Patterns->Level, 0.5f));
	EXPECT_EQ(UTesseraCinInfo::DrivenActorOf(nullptr), nullptr);
}

TEST_F(TesseraCinInfoTest, AStoredPathComesBackWholeOrNotAtAll)
{
	Keys({Key(0, 100.f, 90.f, 100.f, 0, 0.5f), Key(3, 200.f, 60.f, 50.f, 16384)});
	Path->CinPointsB = Path->CinPointsA;
	ASSERT_FALSE(Path->UpdateCinematic(Camera, 0.5f));
	FBufferArchive Writer;
	Path->SerializePath(Writer);
	ASSERT_FALSE(Writer.IsError());

	UTesseraCinInfo* Copy = static_cast<UTesseraCinInfo*>(UObject::ConstructObject(UTesseraCinInfo::StaticClass(), GTransientPackage));
	Copy->RunFlags = CINRUN_Running;
	{
		FMemoryReader Reader(Writer.Buffer);
		Copy->SerializePath(Reader);
		EXPECT_FALSE(Reader.IsError());
	}
	ASSERT_EQ(Copy->CinKeys.Num(), 2);
	EXPECT_EQ(Copy->CinKeys(1).SampleIndex, 3);
	EXPECT_FLOAT_EQ(Copy->CinKeys(1).Speed, 200.f);
	EXPECT_EQ(Copy->CinKeys(1).Rotation.Yaw, 16384);
	EXPECT_FLOAT_EQ(Copy->CinKeys(0).WaitTime, 0.5f);
	EXPECT_EQ(Copy->CinPointsA.Num(), 4);
	EXPECT_EQ(Copy->CinPointsB.Num(), 4);
	EXPECT_EQ(Copy->RunFlags, 0u) << "a path read anew starts from its beginning";

	// Cut anywhere before its end, the path is dropped whole.
	for (const INT Cut : {1, Writer.Buffer.Num() / 3, Writer.Buffer.Num() - 1})
	{
		SCOPED_TRACE(Cut);
		TArray<BYTE> Bytes = Writer.Buffer;
		Bytes.Remove(Cut, Bytes.Num() - Cut);
		FMemoryReader Reader(Bytes);
		Copy->SerializePath(Reader);
		EXPECT_TRUE(Reader.IsError());
		EXPECT_EQ(Copy->CinKeys.Num() + Copy->CinPointsA.Num() + Copy->CinPointsB.Num(), 0);
		EXPECT_TRUE(Copy->UpdateCinematic(Camera, 0.5f)) << "and ends at once";
	}
	delete Copy;
}
