// The scenery's screens, the tracer and the classes without native behaviour:
// the render objects told the frame only while their screen is seen, the
// display's screen taken from its projectors, and the tracer's straight flight
// that ends at anything it touches or outside the level's zones.
#include "GameplayTestSupport.h"

#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMeshInstance.h"
#include "engine/Render/FrameVisibilityListener.h"
#include "engine/Render/ProjectorRenderInfo.h"
#include "gameplay/Objects/FireVolume.h"
#include "gameplay/Objects/GameplayObjectPickup.h"
#include "gameplay/Objects/Screens.h"
#include "gameplay/Objects/Tracer.h"

#include <vector>

using gameplaytest::GameplayRoomTest;

// A render object that records the frames it is told of.
class UScreensTestListener : public UProjectorRenderInfo, public FFrameVisibilityListener
{
	DECLARE_CLASS(UScreensTestListener, UProjectorRenderInfo, 0, GameplayTest)
	std::vector<UObject*> Frames;
	// Every call is appended, repeats included, so the length of Frames tells how often the object
	// was told.
	void NotifyVisibleIn(UObject* Frame) override { Frames.push_back(Frame); }
};
IMPLEMENT_CLASS(UScreensTestListener)

// A screen and a display whose visibility the test decides.
class AScreensTestScreen : public AEProjectorScreen
{
	DECLARE_CLASS(AScreensTestScreen, AEProjectorScreen, 0, GameplayTest)
};
IMPLEMENT_CLASS(AScreensTestScreen)

class ScreensTest : public GameplayRoomTest
{
protected:
	UScreensTestListener* Listener()
	{
		// Each call makes a separate object, so the tests can tell by pointer which one was taken
		// or told.
		return static_cast<UScreensTestListener*>(UObject::ConstructObject(UScreensTestListener::StaticClass(), GTransientPackage));
	}
};

TEST_F(ScreensTest, ADisplayTakesItsFourthScreenFromItsProjectorsWhenTheIndexReachesThem)
{
	// With two projectors, 0 and 1 are the valid indices; 2 is one past the end and -1 is below
	// the start. Both of those must leave the fourth slot null.
	const struct { INT Index; UBOOL bTaken; } Cases[] = {{0, 1}, {1, 1}, {2, 0}, {-1, 0}};
	for (const auto& C : Cases)
	{
		AEGameplayObjectDisplay* Display = static_cast<AEGameplayObjectDisplay*>(Place(AEGameplayObjectDisplay::StaticClass(), FVector(0, 0, 0)));
		UScreensTestListener* P[2] = {Listener(), Listener()};
		Display->Projectors.AddItem(P[0]);
		Display->Projectors.AddItem(P[1]);
		// The slot is filled beforehand, so a null found later proves that PostBeginPlay emptied
		// it and did not just leave it alone.
		Display->DisplayObjects[3] = Listener();
		Display->ScreenProjectorIndex = C.Index;
		Display->PostBeginPlay();
		// P is indexed only when bTaken is set, so the rows with 2 and -1 never read outside the
		// array.
		EXPECT_EQ(Display->DisplayObjects[3], C.bTaken ? static_cast<UObject*>(P[C.Index]) : nullptr) << C.Index;
	}
}

TEST_F(ScreensTest, ADisplayHasTheSecondKindOfMeshDataOnlyWithItsDataAndItsFlag)
{
	// Bit 0x8 alone decides among the flags: 0xF7 is the low byte without it and fails, 0xFF
	// contains it and passes. With the flag but no mesh instance the answer is still no.
	const struct { UBOOL bData; DWORD Flags; UBOOL bAlt; } Cases[] = {{1, 0x8, 1}, {1, 0xF7, 0}, {0, 0x8, 0}, {1, 0xFF, 1}, {0, 0, 0}};
	for (const auto& C : Cases)
	{
		AEGameplayObjectDisplay* Display = static_cast<AEGameplayObjectDisplay*>(Place(AEGameplayObjectDisplay::StaticClass(), FVector(0, 0, 0)));
		Display->LightMeshInstance = C.bData ? static_cast<UStaticMeshInstance*>(UObject::ConstructObject(UStaticMeshInstance::StaticClass(), GTransientPackage)) : nullptr;
		Display->DisplayFlags = C.Flags;
		// The call goes through a base pointer to show that the display's override is reached by
		// virtual dispatch. The qualified call below bypasses that dispatch and runs the plain
		// actor's version on the same object.
		AActor* AsActor = Display;
		EXPECT_EQ(AsActor->HasMeshInstanceAlt(), C.bAlt) << C.bData << " " << C.Flags;
		EXPECT_FALSE(AsActor->AActor::HasMeshInstanceAlt()) << "a plain actor keeps no mesh data";
	}
}

TEST_F(ScreensTest, ASeenScreenTellsEachOfItsRenderObjectsOfTheFrameAndAnUnseenOneNone)
{
	AEProjectorScreen* Screen = static_cast<AEProjectorScreen*>(Place(AEProjectorScreen::StaticClass(), FVector(0, 0, 0)));
	AEGameplayObjectDisplay* Display = static_cast<AEGameplayObjectDisplay*>(Place(AEGameplayObjectDisplay::StaticClass(), FVector(0, 0, 0)));
	UScreensTestListener* A = Listener();
	UScreensTestListener* B = Listener();
	UScreensTestListener* C = Listener();
	Screen->ScreenObjects.AddItem(A);
	// The empty entry stands between two listeners on purpose: the walk must step over it and
	// still reach the second one.
	Screen->ScreenObjects.AddItem(nullptr);
	Screen->ScreenObjects.AddItem(B);
	Display->DisplayObjects[1] = C;
	// A sits in the display as well as in the screen, so it is told once by each of them and ends
	// with two frames.
	Display->DisplayObjects[3] = A;
	// Only the identity of the frame is compared, so any object will do for it.
	UObject* Frame = Listener();

	// Told to skip its next visibility test, each is unseen once and tells nothing.
	Screen->ActorFlags4 |= AF4_SkipNextVisibility;
	Display->ActorFlags4 |= AF4_SkipNextVisibility;
	// The call uses the skip flag up: the test never clears it, yet the same call further down
	// returns true.
	EXPECT_FALSE(Screen->IsInVisibleZones(Frame, nullptr));
	EXPECT_FALSE(Display->IsInVisibleZones(Frame, nullptr));
	EXPECT_TRUE(A->Frames.empty());
	EXPECT_TRUE(C->Frames.empty());

	EXPECT_TRUE(Screen->IsInVisibleZones(Frame, nullptr));
	EXPECT_EQ(A->Frames, (std::vector<UObject*>{Frame}));
	EXPECT_EQ(B->Frames, (std::vector<UObject*>{Frame}));
	EXPECT_TRUE(Display->IsInVisibleZones(Frame, nullptr));
	EXPECT_EQ(C->Frames, (std::vector<UObject*>{Frame}));
	EXPECT_EQ(A->Frames.size(), 2u) << "the display's fourth screen is told too";
}

TEST_F(ScreensTest, ATracerFliesStraightAndEndsOutsideTheZonesOrWhenItTouchesAnything)
{
	AETracer* Tracer = static_cast<AETracer*>(Place(AETracer::StaticClass(), FVector(0, 0, 100)));
	// The zone is set by hand because zone 0 ends a tracer, as the last part of this test shows.
	Tracer->Region.ZoneNumber = 1;
	Tracer->Velocity = FVector(10, 0, 0);
	Tracer->Acceleration = FVector(0, 0, 0);
	Tracer->ActorFlags2 |= 0x2000000;
	// Even a step of zero time clears the flag bit set above, while location and velocity have
	// nothing to act over.
	Tracer->PerformPhysics(0.f);
	EXPECT_EQ(Tracer->ActorFlags2 & 0x2000000, 0u);
	EXPECT_EQ(Tracer->Location, FVector(0, 0, 100)) << "no time, no flight";
	EXPECT_FALSE(Tracer->IsPendingDelete());

	Tracer->Acceleration = FVector(0, 0, 10);
	// Half a second at 10 units a second gives 5 along X. The acceleration points along Z, so it
	// cannot disturb that figure and shows in Velocity.Z alone.
	Tracer->PerformPhysics(0.5f);
	EXPECT_NEAR(Tracer->Location.X, 5.f, 1e-3f) << "it flies on with its velocity";
	EXPECT_GT(Tracer->Velocity.Z, 0.f) << "its acceleration bends it";
	EXPECT_FALSE(Tracer->IsPendingDelete());
	// Its class's defaults make it collide with the world, as a shot does.
	Tracer->ActorFlags3 |= AF3_CollideWorld;
	// One second at this speed asks for a move of a million units, far more than the room holds,
	// so the path must meet a wall.
	Tracer->Velocity = FVector(1e6f, 0, 0);
	// The earlier flight may have changed the region, so the zone is put back to 1; otherwise the
	// end could be due to the zone and not to the wall.
	Tracer->Region.ZoneNumber = 1;
	Tracer->PerformPhysics(1.f);
	EXPECT_TRUE(Tracer->IsPendingDelete()) << "a wall in its way ends it";

	AETracer* Lost = static_cast<AETracer*>(Place(AETracer::StaticClass(), FVector(0, 0, 100)));
	// No velocity is given here, so the zone number alone accounts for the tracer's end.
	Lost->Region.ZoneNumber = 0;
	Lost->PerformPhysics(0.1f);
	EXPECT_TRUE(Lost->IsPendingDelete()) << "outside every zone it is gone";
}
