// The projector that throws its projection onto the scene: the render info it
// builds from its settings, the shown static meshes its volume reaches, and
// the renewals of a move or a change that leave receivers with what they hold.
#include "../Level/ActorTestFixtures.h"

#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/CastingProjector.h"
#include "engine/Render/ProjectorRenderInfo.h"
#include "engine/Render/Texture.h"
#include "engine/Session/UnEngine.h"
#include "engine/World/Model.h"

#include "core/Object/UnObjectTable.h"

#include <gtest/gtest.h>
#include <cmath>
#include <iterator>
#include <vector>

namespace
{
	// Checks what a casting projector's Attach reaches and what the render info it hands out
	// holds. SetUp gives one projector a material and a depth but does not attach it, so a test
	// can still change settings, list actors or build walls before it calls Attach, PostBeginPlay,
	// OnPropertiesChanged or PostEditMove. The tests then look at the shared render info from both
	// ends, through Projector->RenderInfo and through what receivers and nodes hold, with RefCount
	// tying the two together. FWalls and PolygonArea serve the surface test, which also has to
	// take its model out of the level again.
	class CastingProjectorTest : public ::testing::Test
	{
	protected:
		FActorWorld W;
		ACastingProjector* Projector = nullptr;
		UTexture* Picture = nullptr;
		UStaticMesh* Box = nullptr;

		void SetUp() override
		{
			Picture = ConstructObject<UTexture>(UTexture::StaticClass(), GTransientPackage);
			Picture->USize = 64;
			Picture->VSize = 32;
			Box = ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), GTransientPackage);
			Box->BoundingBox = FBox(FVector(-10.f, -10.f, -10.f), FVector(10.f, 10.f, 10.f));
			// It looks along +X from (100, 50, 20), 500 deep; its volume reaches Y 24.7 to 75.3.
			Projector = W.Spawn<ACastingProjector>(FVector(100.f, 50.f, 20.f));
			Projector->ProjectedMaterial = Picture;
			Projector->TraceDistance = 500;
		}
		// An actor of the level's list, where the projector looks for receivers.
		template <class T> AActor* Listed(const FVector& At)
		{
			AActor* A = W.Spawn<T>(At);
			W.Level->Actors.AddItem(A);
			return A;
		}
		// Has the mesh and keeps its hidden flag untouched, so whether it receives the projection
		// depends on its position alone.
		AActor* Shown(const FVector& At)
		{
			AActor* A = Listed<ATestEventActor>(At);
			A->StaticMesh = Box;
			return A;
		}
		// Empties the list without destroying the actors. A test that gives the level a model has
		// to take it away itself.
		void TearDown() override { W.Level->Actors.Empty(); }
	};
}

// Each row after the first changes one thing about it, so a wrong answer points at a single
// condition: position, mesh, hidden flag or class. The box adds 10 units on every side: the mesh
// at Y 84 starts at Y 74, 24 from the projector's axis, while the one at Y 150 starts at Y 140, 90
// from it. Along X the volume runs from 100 to 600, so boxes spanning 40 to 60 and 690 to 710 both
// miss it.
TEST_F(CastingProjectorTest, AttachingHandsTheProjectionToTheShownMeshesItsVolumeReaches)
{
	struct FCase
	{
		const char* What;
		FVector At;
		UBOOL bMesh, bHidden, bProjector;
		UBOOL bReceives;
	};
	const FCase Cases[] = {
		{"a mesh inside", FVector(300.f, 50.f, 20.f), 1, 0, 0, 1},
		{"a mesh its box just reaches", FVector(300.f, 84.f, 20.f), 1, 0, 0, 1},
		{"a mesh beside the volume", FVector(300.f, 150.f, 20.f), 1, 0, 0, 0},
		{"a mesh behind the projector", FVector(50.f, 50.f, 20.f), 1, 0, 0, 0},
		{"a mesh beyond its depth", FVector(700.f, 50.f, 20.f), 1, 0, 0, 0},
		{"an actor without a mesh", FVector(300.f, 50.f, 20.f), 0, 0, 0, 0},
		{"a hidden mesh", FVector(300.f, 50.f, 20.f), 1, 1, 0, 0},
		{"another projector", FVector(300.f, 50.f, 20.f), 1, 0, 1, 0},
	};
	std::vector<AActor*> Placed;
	for (const FCase& C : Cases)
	{
		AActor* A = C.bProjector ? Listed<AProjector>(C.At) : Listed<ATestEventActor>(C.At);
		A->StaticMesh = C.bMesh ? Box : nullptr;
		if (C.bHidden) A->ActorFlags3 |= AF3_Hidden;
		Placed.push_back(A);
	}
	// With a mesh and a place in the list, the projector would pass as a receiver itself; this
	// gives the check that it holds no projection something to catch.
	Projector->StaticMesh = Box;
	W.Level->Actors.AddItem(Projector);
	Projector->Attach();
	UProjectorRenderInfo* Info = Projector->RenderInfo;
	ASSERT_NE(Info, nullptr);
	INT Receivers = 0;
	for (size_t i = 0; i < Placed.size(); ++i)
	{
		EXPECT_EQ(Placed[i]->Projectors.ContainsItem(Info), Cases[i].bReceives) << Cases[i].What;
		Receivers += Cases[i].bReceives;
	}
	EXPECT_EQ(Projector->Projectors.Num(), 0) << "never onto itself";
	// Two rows receive, so the count is 1 + 2 = 3. A receiver that took the info without a
	// reference, or took it twice, would change it.
	EXPECT_EQ(Info->RefCount, 1 + Receivers) << "the projector's and each receiver's";
	EXPECT_EQ(Info->Material, Picture);
	EXPECT_EQ(Info->Matrix, Projector->ProjectionMatrix);
	EXPECT_EQ(Projector->AttachLocation, Projector->Location);
	EXPECT_GT(Info->ExpireTime, appFrameSeconds() + 1e6) << "an attached projection lasts";

	// Attaching again renews the same render info and lists it once.
	Projector->Attach();
	EXPECT_EQ(Projector->RenderInfo, Info);
	// Still 3: a second entry in a receiver's list would have brought another reference with it.
	EXPECT_EQ(Info->RefCount, 1 + Receivers);
}

// One projector goes through all the rows, so Attach has to work the flags out afresh each time; a
// bit left from the row before would fail the next. 0xBF is the low byte without 0x40, which shows
// that the other bits of ProjectFlagsA do not set PRF_ProjectFlagA. PRF_SecondTexture needs both
// ProjectFlagsB and a texture: either one alone gives 0.
TEST_F(CastingProjectorTest, TheRenderInfosKindFollowsTheProjectorsSettings)
{
	UTexture* Depth = ConstructObject<UTexture>(UTexture::StaticClass(), GTransientPackage);
	Depth->USize = Depth->VSize = 256;
	struct FCase
	{
		INT FieldOfView;
		DWORD A, B, C;
		UBOOL bSecondTexture;
		DWORD Flags;
	};
	const FCase Cases[] = {
		{0, 0, 0, 0, 0, 0},
		{60, 0, 0, 0, 0, PRF_Perspective},
		{0, 0x40, 0, 0, 0, PRF_ProjectFlagA},
		{0, 0xBF, 0, 0, 0, 0},
		{0, 0, 1, 0, 1, PRF_SecondTexture},
		{0, 0, 1, 0, 0, 0},
		{0, 0, 0, 0, 1, 0},
		{0, 0, 0, 1, 0, PRF_ProjectFlagC},
		{90, 0x40, 1, 1, 1, PRF_Perspective | PRF_ProjectFlagA | PRF_SecondTexture | PRF_ProjectFlagC},
	};
	for (const FCase& C : Cases)
	{
		Projector->FieldOfView = C.FieldOfView;
		Projector->ProjectFlagsA = C.A;
		Projector->ProjectFlagsB = C.B;
		Projector->ProjectFlagsC = C.C;
		Projector->SecondTexture = C.bSecondTexture ? Depth : nullptr;
		Projector->BlendMode = 3;
		Projector->FrameBlendMode = 2;
		Projector->Attach();
		ASSERT_NE(Projector->RenderInfo, nullptr);
		EXPECT_EQ(Projector->RenderInfo->Flags, C.Flags) << C.FieldOfView << " " << C.A << " " << C.B << " " << C.C << " " << C.bSecondTexture;
		// Holds for the row with a texture but no ProjectFlagsB too: the texture is passed on
		// although its flag stays clear, so a reader of the info must go by Flags.
		EXPECT_EQ(Projector->RenderInfo->SecondTexture, Projector->SecondTexture);
		EXPECT_EQ(Projector->RenderInfo->BlendMode, 3);
		EXPECT_EQ(Projector->RenderInfo->FrameBlendMode, 2);
		EXPECT_EQ(Projector->RenderInfo->SecondMatrix, Projector->SecondMatrix);
	}
}

TEST_F(CastingProjectorTest, AChangeEndsTheOldProjectionForItsReceiversAndThrowsANewOne)
{
	AActor* Near = Shown(FVector(300.f, 50.f, 20.f));
	Projector->Attach();
	UProjectorRenderInfo* Old = Projector->RenderInfo;
	ASSERT_NE(Old, nullptr);
	// Moves the clock off the moment of attaching, so that an end time equal to the present cannot
	// be mistaken for the time the projection was made.
	appAdvanceFrameSeconds(1.0);
	Projector->OnPropertiesChanged();
	UProjectorRenderInfo* New = Projector->RenderInfo;
	ASSERT_NE(New, nullptr);
	// Near's reference keeps Old alive, so its address cannot have been reused for New and Old can
	// still be read below.
	EXPECT_NE(New, Old);
	EXPECT_EQ(Old->RefCount, 1) << "the receiver's alone";
	EXPECT_EQ(Old->ExpireTime, appFrameSeconds()) << "and it ends now";
	EXPECT_TRUE(Near->Projectors.ContainsItem(New));

	// Moved away in the editor: what it reaches now takes the renewed projection.
	AActor* Far = Shown(FVector(300.f, 1050.f, 20.f));
	// Writing Location alone renews nothing; PostEditMove does that. Far lies 200 ahead of the new
	// place, just as Near did of the old one.
	Projector->Location = FVector(100.f, 1050.f, 20.f);
	Projector->PostEditMove();
	EXPECT_TRUE(Far->Projectors.ContainsItem(Projector->RenderInfo));
	EXPECT_FALSE(Far->Projectors.ContainsItem(Old));
}

// Near stands where the first test's mesh receives the projection, so the missing material is the
// one thing that can keep it empty.
TEST_F(CastingProjectorTest, WithoutAMaterialNothingIsThrown)
{
	AActor* Near = Shown(FVector(300.f, 50.f, 20.f));
	Projector->ProjectedMaterial = nullptr;
	Projector->Attach();
	EXPECT_EQ(Projector->RenderInfo, nullptr);
	EXPECT_EQ(Near->Projectors.Num(), 0);
}

// No test code calls Attach here: PostBeginPlay has to do the casting, and with the same volume
// test, since Beside at Y 150 stays empty.
TEST_F(CastingProjectorTest, APlacedProjectorCastsOntoWhatItReachesOnceItsPlayBegins)
{
	AActor* Near = Shown(FVector(300.f, 50.f, 20.f));
	AActor* Beside = Shown(FVector(300.f, 150.f, 20.f));
	EXPECT_EQ(Projector->RenderInfo, nullptr) << "nothing is cast before play begins";
	Projector->PostBeginPlay();
	ASSERT_NE(Projector->RenderInfo, nullptr);
	EXPECT_TRUE(Near->Projectors.ContainsItem(Projector->RenderInfo));
	EXPECT_EQ(Beside->Projectors.Num(), 0);
}

// The X of a transformed point is its distance along the view divided by the depth: (350 - 100) /
// 500 = 0.5, even off the axis at Y 0 and Z 90. It is not clamped, so a point 50 behind the near
// face gives -0.1.
TEST_F(CastingProjectorTest, TheRenderInfosDepthMatrixRunsFromTheNearFaceToTheFarFace)
{
	struct FCase
	{
		FVector At;
		FLOAT Depth;
	};
	// Looking along +X from (100, 50, 20), 500 deep.
	const FCase Cases[] = {
		{FVector(100.f, 50.f, 20.f), 0.f},
		{FVector(350.f, 0.f, 90.f), 0.5f},
		{FVector(600.f, 50.f, 20.f), 1.f},
		{FVector(50.f, 50.f, 20.f), -0.1f},
	};
	Projector->Attach();
	ASSERT_NE(Projector->RenderInfo, nullptr);
	for (const FCase& C : Cases)
		EXPECT_NEAR(Projector->RenderInfo->AuxMatrix.TransformFVector(C.At).X, C.Depth, 1e-5f) << C.At.X;

	// Moved while following something, the render info's depth follows with the volume.
	Projector->Physics = 4;
	Projector->Location = FVector(200.f, 50.f, 20.f);
	Projector->PostTick(0.f);
	// The matrix from before the move would give (200 - 100) / 500 = 0.2 here.
	EXPECT_NEAR(Projector->RenderInfo->AuxMatrix.TransformFVector(FVector(200.f, 0.f, 0.f)).X, 0.f, 1e-5f);
}

namespace
{
	// A level model of square walls, each one node of its own surface.
	struct FWalls
	{
		UModel* Model;
		explicit FWalls(ULevel* Level) : Model(ConstructObject<UModel>(UModel::StaticClass(), GTransientPackage)) { Level->Model = Model; }
		// A square of side 2 Half around Centre, across Normal, wound counter-clockwise seen from its front.
		INT Add(const FVector& Centre, const FVector& Normal, FLOAT Half)
		{
			// A has to lie in the wall's plane, so Normal must be a unit vector along an axis. For
			// a normal along Z, the Z axis would be parallel to it and the cross product B would
			// be zero, hence X instead.
			const FVector A = std::abs(Normal.Z) > 0.5f ? FVector(1.f, 0.f, 0.f) : FVector(0.f, 0.f, 1.f);
			const FVector B = Normal ^ A;
			FBspSurface S;
			// The plane's last value is the distance along the normal: a wall at X 400 facing -X
			// gets -400.
			S.Plane = FPlane(Normal, Normal | Centre);
			const INT Surface = Model->Surfaces.AddItem(S);
			FBspNode N;
			N.Plane = S.Plane;
			N.Surface = Surface;
			// Read before the corners are added, so it is the index of the first of them: 0 for
			// the first wall, 4 for the second.
			N.FirstVertex = Model->Vertices.Num();
			N.VertexCount = 4;
			for (const FVector& P : {Centre - A * Half - B * Half, Centre + A * Half - B * Half, Centre + A * Half + B * Half, Centre - A * Half + B * Half})
			{
				FBspVertex V;
				V.Point = Model->Points.AddItem(P);
				Model->Vertices.AddItem(V);
			}
			// Nodes are numbered in the order of the calls, which lets the surface test pair node
			// i with row i.
			return Model->Nodes.AddItem(N);
		}
	};

	// The area of a flat polygon.
	FLOAT PolygonArea(const TArray<FVector>& P)
	{
		FVector Sum(0.f, 0.f, 0.f);
		// Adds the cross products of neighbouring corners, the modulo joining the last to the
		// first. A square with corners (0,0), (2,0), (2,2), (0,2) sums to 8 and halves to 4. An
		// empty polygon gives 0.
		for (INT i = 0; i < P.Num(); ++i) Sum += P(i) ^ P((i + 1) % P.Num());
		return 0.5f * Sum.Size();
	}
}

TEST_F(CastingProjectorTest, TheLevelsSurfacesThatFaceTheProjectionInsideItsVolumeTakeTheirPartOfIt)
{
	FWalls Walls(W.Level);
	// It looks along +X from (100, 50, 20), 500 deep; its cross-section is a square of side 2r,
	// r = sqrt(32 * 32 + 16 * 16), turned 45 degrees: area 4 r^2 = 5120.
	const struct { const char* What; FVector Centre; FVector Normal; FLOAT Half; INT Parts; FLOAT Area; } Cases[] = {
		{"a wall ahead facing it, wider than the volume", FVector(400.f, 50.f, 20.f), FVector(-1.f, 0.f, 0.f), 150.f, 1, 5120.f},
		{"a small wall ahead, wholly inside", FVector(300.f, 50.f, 20.f), FVector(-1.f, 0.f, 0.f), 10.f, 1, 400.f},
		{"a wall ahead turned away", FVector(350.f, 50.f, 20.f), FVector(1.f, 0.f, 0.f), 150.f, 0, 0.f},
		{"a floor the projection runs along", FVector(350.f, 50.f, 0.f), FVector(0.f, 0.f, 1.f), 100.f, 0, 0.f},
		{"a wall beside the volume", FVector(400.f, 400.f, 20.f), FVector(-1.f, 0.f, 0.f), 100.f, 0, 0.f},
		{"a wall behind the projector", FVector(50.f, 50.f, 20.f), FVector(-1.f, 0.f, 0.f), 150.f, 0, 0.f},
		{"a wall past its depth", FVector(700.f, 50.f, 20.f), FVector(-1.f, 0.f, 0.f), 150.f, 0, 0.f},
	};
	for (const auto& C : Cases) Walls.Add(C.Centre, C.Normal, C.Half);
	// A node whose pool names a point the model does not have is left alone.
	const INT Broken = Walls.Add(FVector(400.f, 50.f, 20.f), FVector(-1.f, 0.f, 0.f), 150.f);
	// Spoils the third corner of a wall placed like the first row's, which does take the
	// projection; the bad index is thus what must keep this one out.
	Walls.Model->Vertices(Walls.Model->Nodes(Broken).FirstVertex + 2).Point = 9999;

	Projector->Attach();
	UProjectorRenderInfo* Info = Projector->RenderInfo;
	ASSERT_NE(Info, nullptr);
	INT Holding = 0;
	for (INT i = 0; i < static_cast<INT>(std::size(Cases)); ++i)
	{
		const auto& C = Cases[i];
		const TArray<FNodeProjectionEntry>& Held = Walls.Model->Nodes(i).Projections;
		// Has to stop the test on a mismatch, as Held(0) is read below.
		ASSERT_EQ(Held.Num(), C.Parts) << C.What;
		if (!C.Parts) continue;
		++Holding;
		const FProjectorNodeProjection* P = dynamic_cast<const FProjectorNodeProjection*>(Held(0).Projection);
		ASSERT_NE(P, nullptr) << C.What;
		EXPECT_EQ(P->GetInfo(), Info) << C.What;
		// A wall wholly inside keeps its own polygon; a cut one keeps the part inside.
		const TArray<FVector>& Part = Held(0).Polygon;
		// An empty polygon stands for the whole wall, 4 * 10 * 10 = 400 for the small one. Were
		// the wide wall left uncut, this would give 90000 instead of 5120.
		EXPECT_NEAR(Part.Num() ? PolygonArea(Part) : 4.f * C.Half * C.Half, C.Area, 1.f) << C.What;
	}
	EXPECT_EQ(Walls.Model->Nodes(Broken).Projections.Num(), 0);
	// Two nodes hold the projection but share one reference, unlike actors, which take one each.
	EXPECT_EQ(Info->RefCount, 2) << "the projector's, and one for every node that holds it";

	// Attached again, the surfaces hold the renewed projection once; changed, the new one alone.
	Projector->Attach();
	EXPECT_EQ(Walls.Model->Nodes(0).Projections.Num(), 1);
	appAdvanceFrameSeconds(1.0);
	Projector->OnPropertiesChanged();
	ASSERT_NE(Projector->RenderInfo, nullptr);
	ASSERT_EQ(Walls.Model->Nodes(0).Projections.Num(), 1);
	EXPECT_EQ(dynamic_cast<const FProjectorNodeProjection*>(Walls.Model->Nodes(0).Projections(0).Projection)->GetInfo(), Projector->RenderInfo);
	// Shows that the loop really examined two holding nodes.
	EXPECT_EQ(Holding, 2);
	// The predicate accepts every projection, so the nodes let go of them all before the level
	// gives up the model.
	Walls.Model->DetachProjections([](const FNodeProjection&) { return 1; });
	W.Level->Model = nullptr;
}
