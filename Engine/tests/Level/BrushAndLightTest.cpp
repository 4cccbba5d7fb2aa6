// Brushes: the sheer snap of their scales and the pose helpers; the reach of lights.
#include "ActorTestFixtures.h"
#include "engine/Level/Brush.h"
#include "engine/Level/Light.h"
#include "../World/WorldTestSupport.h"
#include "core/Base/CoreGlobals.h"

// Covers how brush scales, sheer and pivot become coordinate frames, and how a light's radii
// become one reach. Most tests spawn an actor in a fresh FActorWorld, write its fields directly
// and compare what its methods then answer. The frame tests carry a point through
// GetLocalToWorldCoords and GetWorldToLocalCoords instead of comparing axes. Two pieces of state
// need care: the global GIsEditor, which is restored after use, and the world-to-local frame a
// brush keeps, which does not follow direct field writes outside the editor.
TEST(BrushScale, SheerRatesSnap)
{
	struct FCase { FLOAT Rate, Snapped; };
	// Snapping pulls a rate towards zero and is not rounding to the nearest step: 0.6 gives 0.5
	// and 1 gives 0.85. Negative rates mirror positive ones, and sizes of 0.04 and 0.05 vanish
	// altogether.
	const FCase Cases[] = {{0.6f, 0.5f}, {0.7f, 0.55f}, {0.3f, 0.25f}, {0.04f, 0.f}, {-0.6f, -0.5f}, {-0.7f, -0.55f},
		{-0.3f, -0.25f}, {-0.05f, 0.f}, {0.f, 0.f}, {1.f, 0.85f}};
	for (const FCase& C : Cases) EXPECT_NEAR(appSnapSheerRate(C.Rate), C.Snapped, 1e-6f) << C.Rate;
}

TEST(BrushScale, PoseHelpersCopyAndResetPoseAndScales)
{
	FActorWorld W;
	ABrush* B = W.Spawn<ABrush>(FVector(100, -50, 20));
	B->Rotation = FRotator(0, 8192, 0);
	B->PrePivot = FVector(4, 0, 0);
	// The two scales differ in size, rate and axis, so a copy that mixed MainScale with PostScale
	// would show.
	B->MainScale = FScale(FVector(2, 2, 1), 0.3f, 1);
	B->PostScale = FScale(FVector(1, 1, 3), 0.f, 0);
	ABrush* Copy = W.Spawn<ABrush>();
	Copy->CopyPosRotScaleFrom(B);
	worldtest::ExpectVector(Copy->Location, B->Location);
	worldtest::ExpectVector(Copy->PrePivot, B->PrePivot);
	EXPECT_EQ(Copy->Rotation.Yaw, 8192);
	EXPECT_FLOAT_EQ(Copy->MainScale.ShearRate, 0.3f);
	worldtest::ExpectVector(Copy->PostScale.Scale, FVector(1, 1, 3));
	// A null source is accepted and leaves the pose as it was, so the yaw is still 8192
	// afterwards.
	Copy->CopyPosRotScaleFrom(nullptr);
	EXPECT_EQ(Copy->Rotation.Yaw, 8192);
	// The reset also moves the actor back to the origin, and the scales return to one, not zero.
	Copy->InitPosRotScale();
	worldtest::ExpectVector(Copy->Location, FVector(0, 0, 0));
	worldtest::ExpectVector(Copy->PrePivot, FVector(0, 0, 0));
	worldtest::ExpectVector(Copy->MainScale.Scale, FVector(1, 1, 1));
	worldtest::ExpectVector(Copy->PostScale.Scale, FVector(1, 1, 1));
	EXPECT_EQ(Copy->Rotation.Yaw, 0);
}

TEST(LightRadius, KindsBelowTwoReachTheirFirstRadiusOthersTheLarger)
{
	FActorWorld W;
	ALight* Light = W.Spawn<ALight>();
	struct FCase { BYTE Kind; FLOAT First, Second, Reach; };
	// Kinds 0 and 1 ignore the second radius although it is larger here. Kind 3 has 400 before
	// 300, which tells the larger radius apart from simply the second one.
	for (const FCase& C : {FCase{0, 100, 300, 100}, FCase{1, 100, 300, 100}, FCase{2, 100, 300, 300}, FCase{3, 400, 300, 400}, FCase{4, 0, 50, 50}})
	{
		Light->LightKind = C.Kind;
		Light->LightRadius = C.First;
		Light->LightRadius2 = C.Second;
		EXPECT_FLOAT_EQ(Light->GetEffectiveRadius(), C.Reach) << int(C.Kind);
	}
}

// An edit in the editor: every actor is marked as edited there; a light of
// kind 2 and above works out its reach again. In play nothing is marked.
TEST(LightRadius, AnEditInTheEditorWorksOutTheReachOfLightsOfKindTwoAndAbove)
{
	FActorWorld W;
	ALight* Light = W.Spawn<ALight>();
	struct FCase { const char* What; UBOOL Editor; BYTE Kind; FLOAT Reach; UBOOL StaleAfter, EditedAfter; };
	const FCase Cases[] = {
		{"kind 2 in the editor", 1, 2, 300.f, 0, 1},
		{"kind 1 in the editor", 1, 1, -1.f, 1, 1},
		{"kind 3 in play", 0, 3, -1.f, 1, 0},
	};
	// GIsEditor is global, so its value is kept here and put back right after the call under test,
	// before the expectations run.
	const UBOOL WasEditor = GIsEditor;
	for (const FCase& C : Cases)
	{
		Light->LightKind = C.Kind;
		// Sub-kind 4 keeps a second radius of its own through the edit.
		Light->LightSubKind = 4;
		Light->LightRadius = 100.f;
		Light->LightRadius2 = 300.f;
		// The radii 100 and 300 cannot yield -1, so a -1 found afterwards means the reach was not
		// worked out again.
		Light->EffectiveRadius = -1.f;
		// One light serves all cases, so both flags are put back to their starting state;
		// otherwise the edited mark from the first two cases would still be set in the play case.
		Light->ActorFlags2 |= AF2_LightRadiusStale;
		Light->ActorFlags3 &= ~AF3_EditedInEditor;
		Light->RenderCache = appMalloc(16, TEXT("LightEditTest"));
		GIsEditor = C.Editor;
		Light->OnPropertiesChanged();
		GIsEditor = WasEditor;
		EXPECT_FLOAT_EQ(C.Reach, Light->EffectiveRadius) << C.What;
		EXPECT_EQ(C.StaleAfter, Light->HasFlag2(AF2_LightRadiusStale)) << C.What;
		EXPECT_EQ(C.EditedAfter, Light->HasFlag3(AF3_EditedInEditor)) << C.What;
		EXPECT_EQ(nullptr, Light->RenderCache) << C.What << ": the lighting made before the edit goes";
	}
}

namespace
{
	FVector Through(const FVector& P, const FCoords& C) { return P.TransformPointBy(C); }
}

TEST(BrushFrame, UnitScalesGiveTheActorsFrame)
{
	FActorWorld W;
	ABrush* B = W.Spawn<ABrush>(FVector(100, -50, 20));
	B->Rotation = FRotator(1000, 8192, -300);
	const FVector P(37, -12, 5);
	// The qualified call bypasses the brush's override and gives the plain actor frame to compare
	// with.
	worldtest::ExpectVector(Through(P, B->GetLocalToWorldCoords()), Through(P, B->AActor::GetLocalToWorldCoords()));
	worldtest::ExpectVector(Through(P, B->GetWorldToLocalCoords()), Through(P, B->AActor::GetWorldToLocalCoords()));
}

TEST(BrushFrame, PivotScalesAndSheerComeBackThroughTheOtherFrame)
{
	// A sheer is composed about the frame's origin as it stands, so the
	// sheered cases sit at the world's origin with no pivot.
	struct FCase { FScale Main, Post; FVector PrePivot, Location; };
	const FCase Cases[] = {
		{FScale(FVector(2, 3, 1), 0.f, 0), FScale(FVector(1, 1, 1), 0.f, 0), FVector(4, -8, 16), FVector(100, -50, 20)},
		{FScale(FVector(2, 0.5f, 4), 0.f, 0), FScale(FVector(1, 1, 3), 0.f, 0), FVector(-30, 2, 0), FVector(-7, 300, 1)},
		{FScale(FVector(2, 0.5f, 4), 0.6f, 1), FScale(FVector(1, 1, 3), 0.3f, 5), FVector(0, 0, 0), FVector(0, 0, 0)},
		{FScale(FVector(1, 1, 1), -0.7f, 6), FScale(FVector(0.25f, 2, 1), 0.3f, 3), FVector(0, 0, 0), FVector(0, 0, 0)},
	};
	for (const FCase& C : Cases)
	{
		FActorWorld W;
		ABrush* B = W.Spawn<ABrush>(C.Location);
		B->Rotation = FRotator(0, 8192, 2000);
		B->PrePivot = C.PrePivot;
		B->MainScale = C.Main;
		B->PostScale = C.Post;
		// Placed by hand after the spawn: the frame kept then is dropped.
		B->CachedWorldToLocal.XAxis = FVector(0, 0, 0);
		const FVector P(37, -12, 5);
		// Going out and back must return the same point if the two frames are inverses. Outside
		// the editor the second call may answer from the kept frame, so a frame kept from before
		// the scales were set would break the round trip.
		const FVector Back = Through(Through(P, B->GetLocalToWorldCoords()), B->GetWorldToLocalCoords());
		EXPECT_NEAR(Back.X, P.X, 1e-3f) << static_cast<int>(C.Main.ShearAxis);
		EXPECT_NEAR(Back.Y, P.Y, 1e-3f) << static_cast<int>(C.Main.ShearAxis);
		EXPECT_NEAR(Back.Z, P.Z, 1e-3f) << static_cast<int>(C.Main.ShearAxis);
	}
}

TEST(BrushFrame, SheerFollowsItsAxisAndSnappedRate)
{
	FActorWorld W;
	ABrush* B = W.Spawn<ABrush>();
	const FVector P(0, 0, 10);
	// Axis 0 names no sheer, whatever the rate.
	B->MainScale = FScale(FVector(1, 1, 1), 0.9f, 0);
	worldtest::ExpectVector(Through(P, B->GetLocalToWorldCoords()), P);
	// Axis 5 sheers x by z: 0.6 snaps to 0.5.
	B->MainScale = FScale(FVector(1, 1, 1), 0.6f, 5);
	const FVector Sheered = Through(P, B->GetLocalToWorldCoords());
	EXPECT_NEAR(Sheered.Z, 10.f, 1e-4f);
	// Either direction of the sheer is accepted, but the amount is fixed: 10 * 0.5 = 5, where the
	// unsnapped rate would give 6.
	EXPECT_NEAR(Sheered.X > 0.f ? Sheered.X : -Sheered.X, 5.f, 1e-4f);
	// A zero scale component gives no infinities.
	B->MainScale = FScale(FVector(0, 1, 1), 0.f, 0);
	const FVector Flat = Through(FVector(3, 4, 5), B->GetLocalToWorldCoords());
	// Exact equality also fails on a NaN, which a tolerance on a neighbouring component would not
	// reveal.
	EXPECT_EQ(Flat.X, 0.f);
	EXPECT_NEAR(Flat.Y, 4.f, 1e-4f);
}

TEST(BrushFrame, WorldToLocalIsKeptOutsideTheEditorAndRedoneInIt)
{
	FActorWorld W;
	ABrush* B = W.Spawn<ABrush>(FVector(100, 0, 0));
	const FVector P(0, 0, 0);
	const FVector First = Through(P, B->GetWorldToLocalCoords());
	// Writing Location directly does not drop the kept frame, so the next call outside the editor
	// still gives the first answer.
	B->Location = FVector(300, 0, 0);
	worldtest::ExpectVector(Through(P, B->GetWorldToLocalCoords()), First);
	const UBOOL WasEditor = GIsEditor;
	GIsEditor = 1;
	const FVector Edited = Through(P, B->GetWorldToLocalCoords());
	GIsEditor = WasEditor;
	EXPECT_NEAR(Edited.X - First.X, 200.f, 1e-3f);
	// The editor's answer is the one kept for play.
	worldtest::ExpectVector(Through(P, B->GetWorldToLocalCoords()), Edited);
}
