// Sound volumes described for the sound engine's volumetric sounds from their
// brush and properties, and their sounds made while a player is in one of
// their zones.
#include "AudioTestFixture.h"
#include "audio/VolumetricSounds.h"
#include "engine/World/Model.h"
#include "engine/World/Poly.h"
#include "engine/World/Polys.h"
#include "audio/EMusic.h"
#include "core/Object/NativeMembers.h"
#include "game/Volumes/ESoundVolume.h"
#include "sound/SndPropagation.h"
#include "../../sound/src/propagation/SndPropagationZone.h"

#include <cmath>

// A level information actor that keeps a music actor as the game's does.
class AVolumetricTestLevelInfo : public ALevelInfo
{
	DECLARE_CLASS(AVolumetricTestLevelInfo, ALevelInfo, 0, EngineTest)
	void StaticConstructor();
	AActor* MusicActor = nullptr;
};
IMPLEMENT_CLASS(AVolumetricTestLevelInfo)
void AVolumetricTestLevelInfo::StaticConstructor()
{
	// Registers the pointer by name, offset and class, so that the music actor can be reached as a
	// named member of the level information.
	const FNativeMember Members[] = {{TEXT("MusicActor"), CPP_PROPERTY_OFFSET(MusicActor), NMK_Object, 1, AActor::StaticClass()}};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

namespace
{
// Keeps the brush models and polygon lists it makes in Owned, because the volumes only point at
// them and the fixture must delete them itself.
class VolumetricSoundTest : public AudioTest
{
protected:
	// A volume whose brush is a box of the given extents round its own origin.
	AESoundVolume* AddVolume(const FVector& Location, const FVector& Half, BYTE Shape = SVS_Box)
	{
		AESoundVolume* V = AddActor<AESoundVolume>(Location);
		// This bit is what gets a volume described when the level's sounds start; a volume with
		// its flags at 0 is passed over.
		V->SoundFlags = SVF_BuildVolumeData;
		V->AttenuationShape = Shape;
		UModel* Model = worldtest::NewObject<UModel>();
		UPolys* Polys = worldtest::NewObject<UPolys>();
		// The bottom and top faces run round in the same order, and the described points are
		// expected in that order too, so changing it here changes the expected arrays.
		const FVector Corners[2][4] = {
			{{-Half.X, -Half.Y, -Half.Z}, {Half.X, -Half.Y, -Half.Z}, {Half.X, Half.Y, -Half.Z}, {-Half.X, Half.Y, -Half.Z}},
			{{-Half.X, -Half.Y, Half.Z}, {Half.X, -Half.Y, Half.Z}, {Half.X, Half.Y, Half.Z}, {-Half.X, Half.Y, Half.Z}}};
		// The brush has just these two faces and no sides, which is enough for an outline and a
		// height.
		for (const auto& Face : Corners)
		{
			FPoly P;
			P.Init();
			for (const FVector& C : Face) P.Vertices[P.VertexCount++] = C;
			Polys->List.AddItem(P);
		}
		Model->Polygons = Polys;
		V->Brush = Model;
		Owned.push_back(Model), Owned.push_back(Polys);
		return V;
	}
	// The volumetric objects go first, while their volumes still exist. The brushes go last, after
	// the base teardown, since the volumes hold pointers to them.
	void TearDown() override
	{
		Audio->FreeVolumetricObjects();
		AudioTest::TearDown();
		for (UObject* O : Owned) delete O;
	}
	std::vector<UObject*> Owned;
};
}

TEST_F(VolumetricSoundTest, AnAxisAlignedBoxIsDescribedRoundItsCentreInMetres)
{
	// At 100 units to the metre these half-extents make a box of 4 by 2 by 3 m.
	AESoundVolume* V = AddVolume(FVector(1000, 500, 0), FVector(200, 100, 150));
	// The radius of 999 is a decoy: a box must take its outer range from the three box sizes, so
	// 300 gives 3 m.
	V->RingOuterBox[0] = 300, V->RingOuterBox[1] = 400, V->RingOuterBox[2] = 500, V->RingOuterRadius = 999;
	V->RingOutVolume = -6.f, V->RingOutFade = 3, V->RingPlay[0] = 1, V->RingPlay[1] = 2;
	V->RingInnerBox[2] = 50, V->RingDistance = 250, V->ScatterMinDistance = 100, V->ScatterMaxDistance = 800;
	V->RingSounds.AddItem(Ambience);
	// The null entry must keep its place in the list, so the count stays 2 and the entry gets the
	// id 0xFFFFFFFF.
	V->RingSounds.AddItem(nullptr);
	V->ScatterSound = Footstep;
	V->RepeatSound = 4, V->RepeatPeriod = 0.5f, V->RepeatSmoothing = 0.25f, V->bPropagatedSound = 1;
	std::unique_ptr<FVolumetricSoundDescription> D(appBuildVolumetricDescription(V));
	ASSERT_TRUE(D);
	const SNDVolumetricCreation& C = D->Creation;
	EXPECT_EQ(V->CachedCentre, FVector(1000, 500, 0));
	ASSERT_EQ(C.PointCount, 4);
	// Points are x and y pairs relative to the centre, so the box's place at 1000, 500 does not
	// show in them. The centre is kept apart, as 1000 / 100 = 10 m.
	const float Expected[8] = {-2, -1, 2, -1, 2, 1, -2, 1};
	for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(C.Points[i], Expected[i]) << i;
	// Height is the full extent, 150 below and 150 above, not the half-extent.
	EXPECT_FLOAT_EQ(C.Height, 3.f);
	EXPECT_EQ(C.Shape, SND_VOLUMETRIC_BOX);
	EXPECT_EQ(V->StoredRotation, 0.f);
	EXPECT_FLOAT_EQ(C.RingOuter.Size[0], 3.f);
	EXPECT_FLOAT_EQ(C.RingOuter.Size[2], 5.f);
	EXPECT_FLOAT_EQ(C.RingInner.Size[2], 0.5f);
	EXPECT_FLOAT_EQ(C.RingRadius, 2.5f);
	EXPECT_EQ(C.RingOutFade, 3);
	EXPECT_EQ(C.ScatterOutFade, 3) << "the scatter's fading words are the ring's";
	EXPECT_FLOAT_EQ(C.ScatterOutVolume, -6.f);
	EXPECT_EQ(C.Kept[0], 1);
	EXPECT_EQ(C.Kept[1], 2);
	ASSERT_EQ(C.RingCount, 2);
	EXPECT_EQ(C.RingEvents[0], audiotest::AmbienceId);
	EXPECT_EQ(C.RingEvents[1], 0xFFFFFFFFu) << "an empty sound reference";
	EXPECT_EQ(C.ScatterEvent, audiotest::FootstepId);
	EXPECT_FLOAT_EQ(C.ScatterMin, 1.f);
	EXPECT_FLOAT_EQ(C.ScatterMax, 8.f);
	EXPECT_EQ(C.ScatterMaxLive, 4);
	EXPECT_FLOAT_EQ(C.ScatterRate, 0.5f);
	EXPECT_FLOAT_EQ(C.Smoothing, 0.25f);
	EXPECT_EQ(C.Propagated, 1);
	EXPECT_FLOAT_EQ(D->Centre[0], 10.f);

	// The spread angle comes down by whole quarter turns and is kept so.
	const std::pair<FLOAT, FLOAT> Angles[] = {{200.f, 20.f}, {180.f, 0.f}, {90.f, 90.f}, {45.f, 45.f}};
	// An angle above 90 loses all its whole quarter turns: 200 leaves 20 and 180 leaves 0, while
	// 90 itself stays 90.
	for (const auto& [Degrees, Stored] : Angles)
	{
		// Set again on each pass because building the description writes the reduced angle back to
		// the volume.
		V->AngleDegrees = Degrees;
		std::unique_ptr<FVolumetricSoundDescription> A(appBuildVolumetricDescription(V));
		EXPECT_FLOAT_EQ(V->AngleDegrees, Stored) << Degrees;
		EXPECT_NEAR(A->Creation.Spread, Stored * 3.14159265f / 180.f, 1e-5f) << Degrees;
	}
	// A turned box keeps its turn and is described by its half-extents round the origin.
	V->Rotation = FRotator(0, 8192, 0);
	V->CachedCentre = FVector(0, 0, 0);
	std::unique_ptr<FVolumetricSoundDescription> Turned(appBuildVolumetricDescription(V));
	// A full turn is 65536 rotation units, so 8192 is an eighth of it, or pi / 4.
	EXPECT_NEAR(V->StoredRotation, 3.14159265f / 4.f, 1e-4f);
	EXPECT_NEAR(Turned->Rotation, 3.14159265f / 4.f, 1e-4f);
	ASSERT_EQ(Turned->Creation.PointCount, 4);
	// The points themselves are not turned; they stay at the plain half-extents, and the turn
	// travels separately in Rotation.
	EXPECT_NEAR(Turned->Creation.Points[0], -2.f, 1e-5f);
	EXPECT_NEAR(Turned->Creation.Points[1], -1.f, 1e-5f);
	EXPECT_NEAR(Turned->Creation.Points[4], 2.f, 1e-5f);
	// Without a brush there is nothing to describe.
	V->Brush = nullptr;
	// The result is a null pointer, so there is no description to free here.
	EXPECT_EQ(appBuildVolumetricDescription(V), nullptr);
}

TEST_F(VolumetricSoundTest, ACylinderHasItsPointCountOfCornersRoundItsCentreAndNoMoreThanTheLimit)
{
	AESoundVolume* V = AddVolume(FVector(0, 0, 0), FVector(100, 100, 100), SVS_Cylinder);
	V->CylinderRadius = 100.f;
	// The box size of 700 must be ignored for a cylinder: the range comes out as 300 / 100 = 3 m,
	// with the second size left at 0.
	V->RingOuterBox[0] = 700, V->RingOuterRadius = 300;
	struct FCase
	{
		FLOAT Count;
		int32_t Points;
	};
	// The count is a float and may hold anything: 4.9 is cut to 4, a negative number or NaN gives
	// 0, and a huge one stops at the limit. A count of 0 still yields a description, just one
	// without points.
	const FCase Cases[] = {{0.f, 0}, {4.9f, 4}, {-3.f, 0}, {1e9f, MAX_VOLUMETRIC_CYLINDER_POINTS}, {NAN, 0}};
	for (const FCase& Case : Cases)
	{
		V->CylinderPointCount = Case.Count;
		std::unique_ptr<FVolumetricSoundDescription> D(appBuildVolumetricDescription(V));
		ASSERT_TRUE(D);
		EXPECT_EQ(D->Creation.PointCount, Case.Points) << Case.Count;
		EXPECT_EQ(D->Creation.Shape, SND_VOLUMETRIC_SPHERE);
		EXPECT_FLOAT_EQ(D->Creation.RingOuter.Size[0], 3.f) << "a cylinder's range is its own radius";
		EXPECT_EQ(D->Creation.RingOuter.Size[1], 0.f);
		if (Case.Points == 4)
		{
			// The corners start on the y axis and step by a quarter turn, x following the sine and
			// y the cosine. The comparison allows a small error because those are not exact in
			// floating point.
			const float Expected[8] = {0, 1, 1, 0, 0, -1, -1, 0};
			for (int i = 0; i < 8; ++i) EXPECT_NEAR(D->Creation.Points[i], Expected[i], 1e-5f) << i;
		}
	}
}

TEST_F(VolumetricSoundTest, AVolumetricSoundExistsOnlyWhileAPlayerIsInOneOfItsZones)
{
	// Both zones are plain actors at the same spot, and the pawn is never moved, so only the zone
	// pointer in its region can make the difference.
	AActor* Yard = AddActor<AActor>(FVector(0, 0, 0));
	AActor* Hall = AddActor<AActor>(FVector(0, 0, 0));
	AESoundVolume* River = AddVolume(FVector(0, 0, 0), FVector(400, 400, 100));
	River->SoundZones.AddItem(Yard);
	River->RingSounds.AddItem(Ambience);
	River->RepeatSound = 2;
	AESoundVolume* Plain = AddVolume(FVector(0, 0, 0), FVector(400, 400, 100));
	// Shares River's zone and brush size, but without the flag it must not enter the list.
	Plain->SoundFlags = 0;
	Plain->SoundZones.AddItem(Yard);
	Pawn->Region.Zone = Hall;
	Start();
	// The list counts described volumes, not sounding ones: River is in it already, though its
	// object is made only when the pawn enters the Yard.
	ASSERT_EQ(Audio->GetVolumetricObjects().size(), 1u) << "only volumes with the volumetric bit";
	ASSERT_NE(River->VolumetricDescription, nullptr);
	Frame();
	EXPECT_EQ(River->VolumetricObject, APSP_NO_VOLUMETRIC);
	Pawn->Region.Zone = Yard;
	Frame();
	EXPECT_NE(River->VolumetricObject, APSP_NO_VOLUMETRIC);
	// Kept to show that another frame in the same zone neither frees the object nor makes a new
	// one.
	const intptr_t Made = River->VolumetricObject;
	Frame();
	EXPECT_EQ(River->VolumetricObject, Made) << "made once";
	Pawn->Region.Zone = Hall;
	Frame();
	EXPECT_EQ(River->VolumetricObject, APSP_NO_VOLUMETRIC);

	// A new level start describes the volumes afresh; stopping every sound frees them.
	Pawn->Region.Zone = Yard;
	Frame();
	Audio->PrepareLevelSounds(TEXT("Courtyard"));
	// The object is gone although the pawn is still in the Yard, since no frame has run to make it
	// again. One list entry shows that the old description was replaced, not added to.
	EXPECT_EQ(River->VolumetricObject, APSP_NO_VOLUMETRIC);
	ASSERT_EQ(Audio->GetVolumetricObjects().size(), 1u);
	Audio->StopAllSounds();
	EXPECT_TRUE(Audio->GetVolumetricObjects().empty());
	// The volume's own pointer must be cleared along with the list, or it would point at a freed
	// description.
	EXPECT_EQ(River->VolumetricDescription, nullptr);
}

// A fight silences the repeating sound of a volumetric sound a player is in,
// one frame after it is made with its own, and the end of the fight gives it back.
TEST_F(VolumetricSoundTest, AFightSilencesTheRepeatingSoundUntilItEnds)
{
	ALevelInfo* Plain = Info;
	Info = worldtest::NewObject<AVolumetricTestLevelInfo>();
	Info->Level = Level;
	Level->Actors(0) = Info;
	// The other actors are moved to the new level information before the old one is deleted; slot
	// 0 was replaced just above.
	for (INT i = 1; i < Level->Actors.Num(); ++i) Level->Actors(i)->LevelInfo = Info;
	delete Plain;
	AEMusic* Music = AddActor<AEMusic>(FVector(0, 0, 0));
	static_cast<AVolumetricTestLevelInfo*>(Info)->MusicActor = Music;
	UState* Fight = static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(TEXT("s_FightA"))));
	Music->CreateStateFrame();
	// The fight is on before the volume is described, so the first checks show that the
	// description still takes the normal value of 3.
	Music->GetStateFrame()->StateNode = Fight;

	AActor* Yard = AddActor<AActor>(FVector(0, 0, 0));
	AESoundVolume* Crowd = AddVolume(FVector(0, 0, 0), FVector(400, 400, 100));
	Crowd->SoundZones.AddItem(Yard);
	Crowd->RingSounds.AddItem(Ambience);
	Crowd->ScatterSound = Footstep;
	Crowd->RepeatSound = 3, Crowd->RepeatPeriod = 2.f;
	Pawn->Region.Zone = Yard;
	Start();
	ASSERT_NE(Crowd->VolumetricDescription, nullptr);
	EXPECT_EQ(Crowd->VolumetricDescription->Creation.ScatterMaxLive, 3) << "made with its normal description";
	Frame();
	EXPECT_NE(Crowd->VolumetricObject, APSP_NO_VOLUMETRIC);
	EXPECT_EQ(Crowd->RepeatSound, 3) << "not yet: the object was only made this frame";
	Frame();
	EXPECT_EQ(Crowd->RepeatSound, 0);
	EXPECT_EQ(Crowd->SavedRepeatSound, 3);
	// A further frame in the fight must not save again: storing the current 0 over the saved 3
	// would leave nothing to give back.
	Frame();
	EXPECT_EQ(Crowd->RepeatSound, 0);
	Music->GetStateFrame()->StateNode = nullptr;
	Frame();
	EXPECT_EQ(Crowd->RepeatSound, 3);
	// A changed triple goes to the sound engine once.
	Crowd->ChangeFlags |= SVC_RepeatChanged;
	Frame();
	EXPECT_EQ(Crowd->ChangeFlags & SVC_RepeatChanged, 0u);
	// The state is deleted only after the music actor's state node has stopped pointing at it.
	delete Fight;
}

// A volume whose sounds take paths plays them once the path search has placed
// them: the frame after the search starts what waited for it.
TEST_F(VolumetricSoundTest, APropagatedVolumesSoundStartsTheFrameAfterItsPathIsFound)
{
	AActor* Yard = AddActor<AActor>(FVector(0, 0, 0));
	AESoundVolume* River = AddVolume(FVector(300, 0, 0), FVector(100, 100, 100));
	River->SoundZones.AddItem(Yard);
	River->RingSounds.AddItem(Ambience);
	River->bPropagatedSound = 1;
	// The ring plays while the listener is within 20 m of the volume.
	for (int i = 0; i < 3; ++i) River->RingOuterBox[i] = 2000.f, River->RingInnerBox[i] = 1500.f;
	// The ring lies 200 / 100 = 2 m out.
	River->RingDistance = 200.f;
	Pawn->Region.Zone = Yard;
	// The search runs when the test says, not on a thread of its own.
	struct FUnthreaded
	{
		FUnthreaded() { SndSetPropagationThreaded(false); }
		// Restoring this in a destructor also covers a failed ASSERT, which returns from the test
		// early and would otherwise leave later tests without the thread.
		~FUnthreaded() { SndSetPropagationThreaded(true); }
	} Unthreaded;
	// Threading has to be off before this call, so that no search can run before the test asks for
	// one.
	Start();
	Frame();
	ASSERT_NE(River->VolumetricObject, APSP_NO_VOLUMETRIC);
	SNDPropagationManager* M = SndPropagationManager();
	ASSERT_NE(M, nullptr);
	// Adds up the queues of the manager's sources afresh at each call, so the same lambda serves
	// before and after the search.
	auto Waiting = [M] {
		size_t N = 0;
		for (const SNDSource* S : M->Sources) N += S->Queue.size();
		return N;
	};
	auto Playing = [M] {
		size_t N = 0;
		for (const SNDSource* S : M->Sources) N += S->Played.size();
		return N;
	};
	ASSERT_GT(Waiting(), 0u) << "no path yet: the ring waits";
	EXPECT_EQ(Playing(), 0u);
	// A second frame without a search shows that time alone does not release the waiting sounds.
	Frame();
	EXPECT_GT(Waiting(), 0u) << "still no path";
	// Runs one search on this thread. It only finds the paths; the queued sounds move to the
	// played ones in the frame that follows.
	ASSERT_TRUE(SndRunPropagationPass());
	Frame();
	EXPECT_EQ(Waiting(), 0u);
	EXPECT_GT(Playing(), 0u);
	// The sounds are stopped while the search is still unthreaded, before Unthreaded leaves scope
	// and turns the thread back on.
	Audio->StopAllSounds();
}
