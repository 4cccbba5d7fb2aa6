// Brushes: the sheer snap of their scales and the pose helpers; the reach of lights.
#include "ActorTestFixtures.h"
#include "engine/Level/Brush.h"
#include "engine/Level/Light.h"
#include "../World/WorldTestSupport.h"

TEST(BrushScale, SheerRatesSnap)
{
	struct FCase { FLOAT Rate, Snapped; };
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
	B->MainScale = FScale(FVector(2, 2, 1), 0.3f, 1);
	B->PostScale = FScale(FVector(1, 1, 3), 0.f, 0);
	ABrush* Copy = W.Spawn<ABrush>();
	Copy->CopyPosRotScaleFrom(B);
	worldtest::ExpectVector(Copy->Location, B->Location);
	worldtest::ExpectVector(Copy->PrePivot, B->PrePivot);
	EXPECT_EQ(Copy->Rotation.Yaw, 8192);
	EXPECT_FLOAT_EQ(Copy->MainScale.ShearRate, 0.3f);
	worldtest::ExpectVector(Copy->PostScale.Scale, FVector(1, 1, 3));
	Copy->CopyPosRotScaleFrom(nullptr);
	EXPECT_EQ(Copy->Rotation.Yaw, 8192);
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
	for (const FCase& C : {FCase{0, 100, 300, 100}, FCase{1, 100, 300, 100}, FCase{2, 100, 300, 300}, FCase{3, 400, 300, 400}, FCase{4, 0, 50, 50}})
	{
		Light->LightKind = C.Kind;
		Light->LightRadius = C.First;
		Light->LightRadius2 = C.Second;
		EXPECT_FLOAT_EQ(Light->GetEffectiveRadius(), C.Reach) << int(C.Kind);
	}
}
