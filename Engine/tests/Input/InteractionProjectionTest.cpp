// The interactions' projection natives: world points land on the canvas pixel
// the camera sees them at, canvas positions turn back into the direction and
// the far point under them (with the camera away from the world origin), the
// player's view calculation has the last word, and a missing viewport or
// controller answers zero.
#include "../EngineTestSupport.h"

#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/Interactions.h"
#include "engine/Level/Actor.h"

#include "core/Object/UnObjectTable.h"

#include <gtest/gtest.h>

namespace
{
	// A player controller whose view calculation can move the camera.
	class AProjectionTestController : public AActor, public FEngineController
	{
		DECLARE_CLASS(AProjectionTestController, AActor, 0, EngineTest)
		UBOOL OverrideView = 0;
		FVector ViewLocation = FVector(0.f, 0.f, 0.f);
		UObject* ViewTarget = nullptr;
		FLOAT FOV = 90.0f;
		UBOOL IsPaused() override { return 0; }
		void SetPaused(UBOOL) override {}
		void SendMenuEvent(INT, INT, const TCHAR*) override {}
		FLOAT GetFOV() override { return FOV; }
		void PlayerCalcView(UObject*& ViewActor, FVector& Location, FRotator& Rotation) override
		{
			(void)Rotation;
			ViewActor = ViewTarget;
			if (OverrideView) Location = ViewLocation;
		}
	};
	IMPLEMENT_CLASS(AProjectionTestController)

	class InteractionProjectionTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			enginetest::StartObjectSystem();
			Viewport = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage));
			Viewport->SizeX = 640;
			Viewport->SizeY = 480;
			Controller = static_cast<AProjectionTestController*>(UObject::ConstructObject(AProjectionTestController::StaticClass(), GTransientPackage));
			Controller->Location = Camera;
			// Yaw a quarter turn: the camera looks along +Y, its right is -X.
			Controller->Rotation = FRotator(0, 16384, 0);
			Viewport->Actor = Controller;
			Interaction = static_cast<UInteraction*>(UObject::ConstructObject(UInteraction::StaticClass(), GTransientPackage));
			Interaction->Viewport = Viewport;
		}
		void TearDown() override
		{
			delete Interaction;
			Viewport->Actor = nullptr;
			delete Viewport;
			delete Controller;
		}
		const FVector Camera = FVector(1000.f, 500.f, 200.f);
		UViewport* Viewport = nullptr;
		AProjectionTestController* Controller = nullptr;
		UInteraction* Interaction = nullptr;
	};

	struct FProjectionCase
	{
		const char* Name;
		FVector Offset; // from the camera, in world space
		FLOAT PixelX, PixelY;
	};
	// 90 degrees across 640 pixels, the vertical scale follows the 4:3 aspect.
	const FProjectionCase ProjectionCases[] = {
		{"straight ahead is the centre", FVector(0.f, 100.f, 0.f), 320.5f, 240.5f},
		{"a right angle's edge is the right border", FVector(-100.f, 100.f, 0.f), 640.5f, 240.5f},
		{"left is the left border", FVector(100.f, 100.f, 0.f), 0.5f, 240.5f},
		{"up is the top", FVector(0.f, 100.f, 75.f), 320.5f, 0.5f},
		{"down and right", FVector(-50.f, 200.f, -75.f), 400.5f, 360.5f},
	};
}

TEST_F(InteractionProjectionTest, WorldPointsLandOnTheirCanvasPixel)
{
	for (const FProjectionCase& Case : ProjectionCases)
	{
		const FVector Pixel = Interaction->WorldToScreen(Camera + Case.Offset);
		EXPECT_NEAR(Pixel.X, Case.PixelX, 2e-2) << Case.Name;
		EXPECT_NEAR(Pixel.Y, Case.PixelY, 2e-2) << Case.Name;
		EXPECT_GT(Pixel.Z, 0.f) << Case.Name;
		EXPECT_LT(Pixel.Z, 1.f) << Case.Name;
	}
	// A farther point along the same ray lies deeper.
	EXPECT_GT(Interaction->WorldToScreen(Camera + FVector(0.f, 1000.f, 0.f)).Z, Interaction->WorldToScreen(Camera + FVector(0.f, 100.f, 0.f)).Z);
}

TEST_F(InteractionProjectionTest, CanvasPositionsTurnBackIntoTheirRay)
{
	for (const FProjectionCase& Case : ProjectionCases)
	{
		const FVector Expected = Case.Offset.SafeNormal();
		const FVector Direction = Interaction->ScreenToWorld(FVector(Case.PixelX, Case.PixelY, 0.f));
		EXPECT_NEAR(Direction.X, Expected.X, 1e-3) << Case.Name;
		EXPECT_NEAR(Direction.Y, Expected.Y, 1e-3) << Case.Name;
		EXPECT_NEAR(Direction.Z, Expected.Z, 1e-3) << Case.Name;

		FVector Point, Eye;
		Interaction->ScreenToWorldPoint(FVector(Case.PixelX, Case.PixelY, 0.f), Point, Eye);
		EXPECT_EQ(Eye, Camera) << Case.Name;
		const FVector Along = Point - Eye;
		EXPECT_GT(Along.Size(), 10000.f) << Case.Name << ": the point lies far out along the ray";
		EXPECT_NEAR((Along.SafeNormal() - Expected).Size(), 0.f, 1e-3) << Case.Name;
	}
}

TEST_F(InteractionProjectionTest, TheViewCalculationOverridesTheCameraArguments)
{
	const FVector Elsewhere(-4000.f, 0.f, 0.f);
	const FRotator Facing(0, 16384, 0);
	Controller->OverrideView = 1;
	Controller->ViewLocation = Camera;
	Controller->ViewTarget = Interaction;
	// Projected from the controller's view, not from Elsewhere.
	const FVector Pixel = Interaction->WorldToScreen(Camera + FVector(-100.f, 100.f, 0.f), &Elsewhere, &Facing);
	EXPECT_NEAR(Pixel.X, 640.5f, 2e-2);
	const FVector Direction = Interaction->ScreenToWorld(FVector(320.5f, 240.5f, 0.f), &Elsewhere, &Facing);
	EXPECT_NEAR(Direction.Y, 1.f, 1e-3);
	FVector Point, Eye;
	EXPECT_EQ(Interaction->ScreenToWorldPoint(FVector(320.5f, 240.5f, 0.f), Point, Eye), Interaction) << "the view actor comes back";

	// A narrower field of view spreads the same point farther from the centre.
	Controller->FOV = 45.f;
	EXPECT_GT(Interaction->WorldToScreen(Camera + FVector(-10.f, 100.f, 0.f)).X, 320.5f + 32.f + 1.f);
	// A controller whose field of view is not set yet sees as with 90 degrees.
	Controller->OverrideView = 0;
	for (FLOAT Unset : {0.f, -5.f, 180.f})
	{
		Controller->FOV = Unset;
		EXPECT_NEAR(Interaction->WorldToScreen(Camera + FVector(-100.f, 100.f, 0.f)).X, 640.5f, 2e-2) << Unset;
	}
}

TEST_F(InteractionProjectionTest, NoViewportOrControllerAnswersZero)
{
	struct FCase
	{
		const char* Name;
		UBOOL NoViewport;
	};
	const FCase Cases[] = {{"no viewport and no master", 1}, {"a viewport without a player", 0}};
	for (const FCase& Case : Cases)
	{
		Interaction->Viewport = Case.NoViewport ? nullptr : Viewport;
		Viewport->Actor = nullptr;
		EXPECT_EQ(Interaction->WorldToScreen(Camera), FVector(0.f, 0.f, 0.f)) << Case.Name;
		EXPECT_EQ(Interaction->ScreenToWorld(FVector(1.f, 1.f, 0.f)), FVector(0.f, 0.f, 0.f)) << Case.Name;
		FVector Point(1.f, 1.f, 1.f), Eye(1.f, 1.f, 1.f);
		EXPECT_EQ(Interaction->ScreenToWorldPoint(FVector(1.f, 1.f, 0.f), Point, Eye), nullptr) << Case.Name;
		EXPECT_EQ(Point, FVector(0.f, 0.f, 0.f)) << Case.Name;
		EXPECT_EQ(Eye, FVector(0.f, 0.f, 0.f)) << Case.Name;
	}
}
