// Scene nodes and the visit: the camera node's matrices and frustum, derived
// node bits, and the zone flood and BSP walk over a two-room model like the
// first map's (room A, a portal, room B), plus damaged and too-deep models.
#include "engine/Scene/DerivedSceneNodes.h"
#include "engine/Scene/DynamicActor.h"
#include "engine/Scene/LightRecordCache.h"
#include "engine/Scene/SceneLight.h"
#include "engine/Scene/SceneNode.h"
#include "engine/Scene/SceneVisit.h"
#include "engine/Level/CubemapSampleInfo.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Client/UnViewport.h"
#include "core/Object/UnObjectTable.h"
#include "engine/Scene/ViewFog.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/World/Polys.h"

#include "SceneTestSupport.h"
#include "../World/WorldTestSupport.h"
#include "../EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace scenetest;

namespace
{
	FSceneViewport SquareViewport(INT Size = 100)
	{
		FSceneViewport V;
		V.SizeX = V.SizeY = Size;
		return V;
	}

	// Two rooms split by a portal at x = 1000: room A (zone 1) behind it,
	// room B (zone 2) in front, walls at x = -500 and x = 2000 with solid
	// leaves (zone 0) beyond them.
	class TwoRoomTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Level = worldtest::NewObject<ULevel>();
			Info = worldtest::NewObject<ALevelInfo>();
			Level->Actors.AddItem(Info);
			Model = worldtest::NewObject<UModel>();
			Level->Model = Model;
			PortalModel = worldtest::NewObject<UModel>();
			PortalModel->Polygons = worldtest::NewObject<UPolys>();
			PortalBrush = worldtest::NewObject<AActor>();
			PortalBrush->Brush = PortalModel;

			const FPoly Portal = Quad(FVector(1000, 128, -100), FVector(1000, -128, -100), FVector(1000, -128, 284), FVector(1000, 128, 284));
			PortalModel->Polygons->List.AddItem(Portal);
			// Surfaces: 0 the portal, 1 and 2 the walls.
			AddSurface(SSF_Portal | SSF_Invisible, PortalBrush, 0);
			AddSurface(0, nullptr, INDEX_NONE);
			AddSurface(0, nullptr, INDEX_NONE);
			// Leaves: 0 room A, 1 room B, 2 and 3 solid.
			for (INT Zone : {1, 2, 0, 0}) AddLeaf(Zone);
			const INT P = AddNode(FPlane(1, 0, 0, 1000), 0, {FVector(1000, 128, -100), FVector(1000, -128, -100), FVector(1000, -128, 284), FVector(1000, 128, 284)});
			const INT WallA = AddNode(FPlane(1, 0, 0, -500), 1, {FVector(-500, -500, -100), FVector(-500, 500, -100), FVector(-500, 500, 284), FVector(-500, -500, 284)});
			const INT WallB = AddNode(FPlane(-1, 0, 0, -2000), 2, {FVector(2000, 500, -100), FVector(2000, -500, -100), FVector(2000, -500, 284), FVector(2000, 500, 284)});
			Model->Nodes(P).Back = WallA;
			Model->Nodes(P).Front = WallB;
			Model->Nodes(P).BackZone = 1;
			Model->Nodes(P).FrontZone = 2;
			Model->Nodes(WallA).FrontLeaf = 0;
			Model->Nodes(WallA).BackLeaf = 2;
			Model->Nodes(WallB).FrontLeaf = 1;
			Model->Nodes(WallB).BackLeaf = 3;
			Model->Nodes(WallA).FrontZone = 1;
			Model->Nodes(WallB).FrontZone = 2;
			Model->Nodes(WallA).ZoneMask.Add(1);
			Model->Nodes(WallB).ZoneMask.Add(2);
			Model->Nodes(P).ZoneMask.Add(1);
			Model->Nodes(P).ZoneMask.Add(2);

			Model->ZoneCount = 3;
			Model->Zones.Add(3);
			for (INT z = 1; z < 3; ++z)
			{
				Model->Zones(z).Connectivity.Add(1);
				Model->Zones(z).Connectivity.Add(2);
				Model->Zones(z).ZoneIndices.AddItem(P);
			}
			InA = AddActor(FVector(0, 0, 0), 1, 0);
			InB = AddActor(FVector(1500, 0, 0), 2, 1);

			View = SquareViewport();
			View.Level = Level;
			View.LevelInfo = Info;
		}
		void TearDown() override
		{
			for (AActor* A : {InA, InB, PortalBrush}) delete A;
			delete PortalModel->Polygons;
			PortalModel->Polygons = nullptr;
			delete PortalModel;
			Level->Model = nullptr;
			Level->Actors.Empty();
			delete Model;
			delete Info;
			delete Level;
		}

		void AddSurface(DWORD Flags, AActor* Brush, INT Polygon)
		{
			FBspSurface S;
			S.PolyFlags = Flags;
			S.Actor = Brush;
			S.BrushPolygon = Polygon;
			Model->Surfaces.AddItem(S);
		}
		void AddLeaf(INT Zone)
		{
			FBspLeaf L;
			L.Zone = Zone;
			Model->Leaves.AddItem(L);
		}
		INT AddNode(const FPlane& Plane, INT Surface, std::initializer_list<FVector> Points)
		{
			FBspNode N;
			N.Plane = Plane;
			N.Surface = Surface;
			N.FirstVertex = Model->Vertices.Num();
			N.VertexCount = static_cast<BYTE>(Points.size());
			for (const FVector& V : Points)
			{
				FBspVertex Vertex;
				Vertex.Point = Model->Points.AddItem(V);
				Model->Vertices.AddItem(Vertex);
			}
			return Model->Nodes.AddItem(N);
		}
		AActor* AddActor(const FVector& Location, INT Zone, INT Leaf)
		{
			AActor* A = worldtest::NewObject<AActor>();
			A->Location = Location;
			A->Region.ZoneNumber = static_cast<BYTE>(Zone);
			A->Leaves.AddItem(Leaf);
			Model->Zones(Zone).ZoneActors.AddItem(A);
			return A;
		}

		// A camera at the origin of room A turned by Yaw, run through the visit.
		struct FResult
		{
			std::vector<INT> Visited;
			std::vector<AActor*> Gathered, Visible;
			std::vector<BYTE> Leaves;
			UBOOL Sound = 0;
			INT Groups = 0;
		};
		FResult Look(const FVector& Eye, INT Yaw)
		{
			FSceneStack S;
			FCameraSceneNode Camera(&View, nullptr, Eye, FRotator(0, Yaw, 0), 90.f);
			FSceneVisit Visit(&Camera, S.Stack);
			Visit.GatherZoneActors();
			Visit.PlaceActors();
			Visit.StartView();
			FResult R;
			R.Sound = Visit.WalkBsp();
			R.Visited = Visit.VisitedZoneList;
			R.Gathered = Visit.Actors;
			R.Visible = Visit.VisibleActors;
			R.Leaves = Visit.LeafVisited;
			for (FSectionGroup* G = Visit.SectionGroupList; G; G = G->NextInList) ++R.Groups;
			return R;
		}

		ULevel* Level = nullptr;
		ALevelInfo* Info = nullptr;
		UModel* Model = nullptr;
		UModel* PortalModel = nullptr;
		AActor* PortalBrush = nullptr;
		AActor* InA = nullptr;
		AActor* InB = nullptr;
		FSceneViewport View;
	};

	bool Has(const std::vector<AActor*>& List, AActor* A) { return std::find(List.begin(), List.end(), A) != List.end(); }
}

TEST(SceneCameraNode, MatricesAndProjection)
{
	FSceneViewport V = SquareViewport();
	FCameraSceneNode Node(&V, nullptr, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
	const FLOAT N = 2.f, F = 32765.f;
	// tan 45 degrees, through the degree constant the projection uses.
	EXPECT_NEAR(1.f, Node.CameraToScreen.M[0][0], 1e-4f);
	const FPlane S = Node.Project(FVector(100, 0, 0));
	EXPECT_NEAR(0.f, S.X, 1e-6f);
	EXPECT_NEAR(0.f, S.Y, 1e-6f);
	EXPECT_NEAR(100.f, S.W, 1e-4f);
	EXPECT_NEAR((100.f * F / (F - N) - N * F / (F - N)) / 100.f, S.Z, 1e-5f);
	EXPECT_NEAR(0.f, Node.Project(FVector(2, 0, 0)).Z, 1e-5f) << "the near plane";
	EXPECT_NEAR(1.f, Node.Project(FVector(32765, 0, 0)).Z, 1e-5f) << "the far plane";
	const FVector P(300, -120, 45);
	const FVector Back = Node.Deproject(Node.Project(P));
	EXPECT_NEAR(P.X, Back.X, 1e-2f);
	EXPECT_NEAR(P.Y, Back.Y, 1e-2f);
	EXPECT_NEAR(P.Z, Back.Z, 1e-2f);
	EXPECT_GT(Node.Determinant, 0.f);

	// A time demo keeps 4:3 whatever the window.
	FSceneViewport Wide = SquareViewport();
	Wide.SizeX = 1280;
	Wide.SizeY = 720;
	Wide.TimeDemoActive = 1;
	FCameraSceneNode Demo(&Wide, nullptr, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
	EXPECT_NEAR(4.f / 3.f, Demo.CameraToScreen.M[1][1], 1e-4f);
}

// The frustum's planes face out and bound exactly what projects on screen.
TEST(SceneCameraNode, FrustumMatchesTheProjection)
{
	FSceneViewport V = SquareViewport(200);
	V.SizeY = 150;
	FCameraSceneNode Node(&V, nullptr, FVector(10, 20, 30), FRotator(1000, 9000, 0), 75.f);
	FPlaneVolume Frustum;
	Node.GetViewFrustum(Frustum);
	ASSERT_EQ(4, Frustum.NumPlanes);
	std::mt19937 Rng(165);
	INT Inside = 0;
	for (INT i = 0; i < 2000; ++i)
	{
		const FVector P(Uniform(Rng, -3000, 3000), Uniform(Rng, -3000, 3000), Uniform(Rng, -3000, 3000));
		const FPlane S = Node.Project(P);
		const bool OnScreen = S.W > 0.f && std::fabs(S.X) < 1.f && std::fabs(S.Y) < 1.f;
		// Keep clear of the edges, where rounding decides.
		if (S.W > 0.f && (std::fabs(std::fabs(S.X) - 1.f) < 1e-3f || std::fabs(std::fabs(S.Y) - 1.f) < 1e-3f)) continue;
		bool InVolume = true;
		for (INT p = 0; p < Frustum.NumPlanes; ++p) InVolume = InVolume && Frustum.Planes[p].PlaneDot(P) <= 0.f;
		// Behind the eye the four side planes meet again only at the eye itself.
		if (S.W <= 0.f) InVolume = false;
		EXPECT_EQ(OnScreen, InVolume) << i;
		Inside += OnScreen;
	}
	EXPECT_GT(Inside, 50);
	// Outside the standard view a far plane closes the frustum.
	V.StandardView = 0;
	Node.GetViewFrustum(Frustum);
	ASSERT_EQ(5, Frustum.NumPlanes);
	EXPECT_GT(Frustum.Planes[4].PlaneDot(Node.ViewOrigin + Node.ViewDirection * 33000.f), 0.f);
	EXPECT_LT(Frustum.Planes[4].PlaneDot(Node.ViewOrigin + Node.ViewDirection * 32000.f), 0.f);
}

TEST(SceneCameraNode, DerivedNodesTakeOneBitEach)
{
	FSceneViewport V = SquareViewport();
	FCameraSceneNode Root(&V, nullptr, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
	const FMatrix Shift = FMatrix::MakeTranslation(100, 0, 0);
	FLevelSceneNode First(&Root, 3, Shift);
	FLevelSceneNode Second(&Root, 3, Shift);
	EXPECT_EQ(1u, First.VisitBit);
	EXPECT_EQ(2u, Second.VisitBit);
	EXPECT_EQ(3, First.ViewZone);
	EXPECT_EQ(&Root, First.Parent);
	// The child's world is the parent's moved by T: its eye moves the other way.
	EXPECT_NEAR(-100.f, First.ViewOrigin.X, 1e-4f);
	const FPlane A = Root.Project(FVector(500, 10, 10));
	const FPlane B = First.Project(FVector(400, 10, 10));
	EXPECT_NEAR(A.X, B.X, 1e-5f);
	EXPECT_NEAR(A.W, B.W, 1e-3f);
	// Thirty more take the remaining bits; then no bit is left and none wraps round.
	for (INT i = 0; i < 30; ++i) V.TakeVisitBit();
	FLevelSceneNode Late(&Root, 3, Shift);
	EXPECT_EQ(0u, Late.VisitBit);
	V.ResetVisitBits();
	EXPECT_EQ(1u, V.TakeVisitBit());
}

// From room A the portal opens room B only while it is in view.
TEST_F(TwoRoomTest, PortalOpensTheFarRoomOnlyInView)
{
	const FResult Toward = Look(FVector(0, 0, 0), 0);
	EXPECT_TRUE(Toward.Sound);
	EXPECT_EQ((std::vector<INT>{1, 2}), Toward.Visited);
	EXPECT_TRUE(Has(Toward.Gathered, InB));
	EXPECT_TRUE(Has(Toward.Visible, InB));
	EXPECT_EQ(1, Toward.Leaves[1]) << "room B's leaf is visited";
	// Room B's wall through the portal, and room A's behind the eye, whose
	// bounding sphere reaches past the eye; never the invisible portal.
	EXPECT_EQ(2, Toward.Groups);

	const FResult Away = Look(FVector(0, 0, 0), 32768);
	EXPECT_TRUE(Away.Sound);
	EXPECT_EQ((std::vector<INT>{1}), Away.Visited);
	EXPECT_FALSE(Has(Away.Gathered, InB)) << "the flood does not cross a portal out of view";
	EXPECT_FALSE(Has(Away.Visible, InB));
	EXPECT_EQ(0, Away.Leaves[1]) << "room B's subtree is skipped: its zone was never reached";

	// Turned far enough aside that the portal leaves the frustum.
	const FResult Aside = Look(FVector(0, 0, 0), 16384);
	EXPECT_EQ((std::vector<INT>{1}), Aside.Visited);
	EXPECT_FALSE(Has(Aside.Visible, InB));
}

TEST_F(TwoRoomTest, RoomBSeesRoomAThroughTheBackOfThePortal)
{
	Model->Zones(2).ZoneActors.Empty();
	Model->Zones(2).ZoneActors.AddItem(InB);
	const FResult Back = Look(FVector(1500, 0, 0), 32768);
	EXPECT_TRUE(Back.Sound);
	EXPECT_EQ((std::vector<INT>{2, 1}), Back.Visited);
	EXPECT_TRUE(Has(Back.Visible, InA));
	EXPECT_EQ(2, Back.Groups);
	// Just past the portal, looking on: the portal's bounds reach into the
	// view behind the eye, but nothing of it is seen, so room A stays shut.
	const FResult Past = Look(FVector(1100, 0, 0), 0);
	EXPECT_EQ((std::vector<INT>{2}), Past.Visited);
}

TEST_F(TwoRoomTest, DamagedModelsAreWalkedSafely)
{
	// A child index past the end (behind room A's wall, where no point lookup
	// goes), a coplanar chain that loops, a portal polygon index out of range
	// and a render bound that does not exist.
	Model->Nodes(1).Back = 4000;
	Model->Nodes(1).Coplanar = 1;
	Model->Surfaces(0).BrushPolygon = 7;
	Model->Nodes(0).AuxIndex1 = 55;
	const FResult R = Look(FVector(0, 0, 0), 0);
	EXPECT_FALSE(R.Sound);
	EXPECT_EQ((std::vector<INT>{1}), R.Visited) << "a portal without its polygon opens nothing";
}

TEST_F(TwoRoomTest, TooDeepAModelIsRefusedNotOverrun)
{
	// A chain of 1100 splitting planes in front of the eye.
	INT Last = 2;
	for (INT i = 0; i < 1100; ++i)
	{
		FBspNode N;
		N.Plane = FPlane(1, 0, 0, -1000.f - i);
		N.Surface = 1;
		N.ZoneMask.Add(1);
		const INT Index = Model->Nodes.AddItem(N);
		Model->Nodes(Last).Front = Index;
		Model->Nodes(Last).FrontLeaf = INDEX_NONE;
		Last = Index;
	}
	Model->Nodes(2).ZoneMask.Add(1);
	const FResult R = Look(FVector(1500, 0, 0), 0);
	EXPECT_FALSE(R.Sound);
}

TEST(SceneDerivedNodes, SkyZoneIsDrawnRoundTheEye)
{
	FSceneViewport V = SquareViewport();
	AActor* SkyZone = worldtest::NewObject<AActor>();
	SkyZone->Location = FVector(5000, 0, 0);
	V.LevelInfo = SkyZone;
	FCameraSceneNode Root(&V, nullptr, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
	FSkySceneNode Sky(&Root, 4, 1.f);
	// With scale 1 and no turn the sky zone actor sits at the eye.
	const FPlane A = Root.Project(FVector(100, 20, 5));
	const FPlane B = Sky.Project(FVector(5100, 20, 5));
	EXPECT_NEAR(A.X, B.X, 1e-4f);
	EXPECT_NEAR(A.Y, B.Y, 1e-4f);
	EXPECT_NEAR(A.W, B.W, 1e-2f);
	EXPECT_NEAR(5000.f, Sky.ViewOrigin.X, 1e-2f);
	EXPECT_EQ(4, Sky.ViewZone);
	EXPECT_EQ(SkyZone, Sky.SkyZoneActor()) << "a zone outside the model falls back to the level information";
	// Half the scale: the sky zone looks twice as far.
	FSkySceneNode Half(&Root, 4, 0.5f);
	EXPECT_NEAR(A.W, Half.Project(FVector(5200, 40, 10)).W, 1e-2f);
	delete SkyZone;
}

TEST(SceneDerivedNodes, MirrorReflectsAndClipsBehindItsPlane)
{
	FSceneViewport V = SquareViewport();
	FCameraSceneNode Root(&V, nullptr, FVector(-100, 0, 0), FRotator(0, 0, 0), 90.f);
	// A mirror in the plane x = 0.
	FReflectionSceneNode X0(&Root, FPlane(1, 0, 0, 0), 2);
	EXPECT_EQ(-1.f, X0.ReflectionMatrix.M[0][0]);
	EXPECT_EQ(0.f, X0.ReflectionMatrix.M[0][1]);
	EXPECT_EQ(FPlane(0, 0, 0, 1), FPlane(X0.ReflectionMatrix.M[3][0], X0.ReflectionMatrix.M[3][1], X0.ReflectionMatrix.M[3][2], X0.ReflectionMatrix.M[3][3]));
	EXPECT_TRUE(X0.IsMirrored());
	EXPECT_EQ(2, X0.ViewZone);

	FReflectionSceneNode Mirror(&Root, FPlane(-1, 0, 0, 0), 2);
	EXPECT_NEAR(100.f, Mirror.ViewOrigin.X, 1e-3f) << "the reflected eye";
	EXPECT_LT(Mirror.Determinant, 0.f);
	const FVector P(-50, 10, 5);
	const FVector Back = Mirror.Deproject(Mirror.Project(P));
	EXPECT_NEAR(P.X, Back.X, 1e-2f);
	EXPECT_NEAR(P.Y, Back.Y, 1e-2f);
	EXPECT_NEAR(P.Z, Back.Z, 1e-2f);
	auto Depth = [&](const FVector& Q) {
		const FPlane S = Mirror.WorldToScreen.TransformPlane(FPlane(Q.X, Q.Y, Q.Z, 1.f));
		EXPECT_GT(S.W, 0.f);
		return S.Z / S.W;
	};
	// 0.2 times the mirror distance over the camera depth.
	EXPECT_NEAR(0.2f * 50.f / 150.f, Depth(FVector(-50, 0, 0)), 1e-4f) << "in front of the mirror";
	EXPECT_LT(Depth(FVector(50, 0, 0)), 0.f) << "behind the mirror";
	EXPECT_NEAR(0.f, Depth(FVector(0, 10, 0)), 1e-5f) << "on the mirror";
	// The frustum is the plain view's, with outward planes for the mirrored eye.
	FPlaneVolume F;
	Mirror.GetViewFrustum(F);
	ASSERT_EQ(4, F.NumPlanes);
	for (INT i = 0; i < F.NumPlanes; ++i) EXPECT_LE(F.Planes[i].PlaneDot(FVector(-200, 0, 0)), 0.f) << i;
	UBOOL AnyOut = 0;
	for (INT i = 0; i < F.NumPlanes; ++i) AnyOut |= F.Planes[i].PlaneDot(FVector(-200, 500, 0)) > 0.f;
	EXPECT_TRUE(AnyOut);
}

TEST(SceneDerivedNodes, LightViewUsesTheRecordOfItsKindOfParent)
{
	FSceneViewport V = SquareViewport();
	FCameraSceneNode Root(&V, nullptr, FVector(-100, 0, 0), FRotator(0, 0, 0), 90.f);
	FReflectionSceneNode Mirror(&Root, FPlane(-1, 0, 0, 0), 0);
	ALight* Light = worldtest::NewObject<ALight>();
	FSceneLight Ordinary(Light, FLightParams(), 1.f), Mirrored(Light, FLightParams(), 1.f);
	Ordinary.Location = FVector(1, 2, 3);
	Mirrored.Location = FVector(4, 5, 6);
	for (INT i = 0; i < 5; ++i) Ordinary.ShadowFrustumPlanes[i] = FPlane(1, 0, 0, static_cast<FLOAT>(i));
	Ordinary.LightProjection = FMatrix::MakeScale(1, 2, 3);
	FLightViewSceneNode Plain(&Root, Light, &Ordinary, &Mirrored, 800.f);
	FLightViewSceneNode InMirror(&Mirror, Light, &Ordinary, &Mirrored, 800.f);
	EXPECT_EQ(&Ordinary, Plain.LightRecord);
	EXPECT_EQ(&Mirrored, InMirror.LightRecord);
	EXPECT_EQ(FVector(4, 5, 6), InMirror.ViewOrigin);
	EXPECT_EQ(0.f, Plain.NearClip);
	EXPECT_EQ(800.f, Plain.FarClip);
	EXPECT_EQ(-2.f, Plain.CameraToScreen.M[1][1]) << "the projection's second row turns round";
	FPlaneVolume F;
	Plain.GetViewFrustum(F);
	ASSERT_EQ(5, F.NumPlanes);
	EXPECT_EQ(FPlane(-1, 0, 0, -3), F.Planes[3]);
	// A point seen through the light view lands on the parent's screen.
	const FPlane A = Root.Project(FVector(300, 40, 0)), B = Plain.Project(FVector(300, 40, 0));
	EXPECT_EQ(A, B);
	delete Light;
}

namespace
{
	FZoneFog Fog(BYTE R, BYTE G, BYTE B, FLOAT Start, FLOAT End, BYTE A, BYTE P)
	{
		FZoneFog F;
		F.ZoneFlags = FZoneFog::ZF_DistanceFog;
		F.Colour = FColor(R, G, B, 255);
		F.Start = Start;
		F.End = End;
		F.ParamA = A;
		F.ParamB = P;
		return F;
	}

	class ViewFogTest : public TwoRoomTest
	{
	protected:
		FFogSettings FogAt(const FVector& Eye, UBOOL* Set = nullptr, UBOOL SubRender = 0)
		{
			FCameraSceneNode Camera(&View, nullptr, Eye, FRotator(0, 0, 0), 90.f);
			FFogSettings Out;
			Out.Start = -1.f;
			const UBOOL Did = appViewFog(Camera, In, SubRender, Out);
			if (Set) *Set = Did;
			return Out;
		}
		void SetUp() override
		{
			TwoRoomTest::SetUp();
			In.ShowFlags = SHOW_ZoneFog;
			In.Zones = {FZoneFog(), Fog(200, 100, 50, 100.f, 1000.f, 40, 2), Fog(0, 50, 250, 300.f, 3000.f, 80, 4)};
		}
		FViewFogInputs In;
	};
}

TEST_F(ViewFogTest, AZoneFarFromEveryPortalKeepsItsOwnFog)
{
	const FFogSettings F = FogAt(FVector(0, 0, 0));
	EXPECT_TRUE(F.Enable);
	EXPECT_EQ(100.f, F.Start);
	EXPECT_EQ(1000.f, F.End);
	EXPECT_EQ(FColor(200, 100, 50, 255), F.Colour);
	EXPECT_EQ(40, F.ParamA);
	EXPECT_EQ(2, F.ParamB);
	// The distance-fade view scales red, green and blue, not alpha.
	View.ViewMode = 11;
	In.FogScale = 0.5f;
	EXPECT_EQ(FColor(100, 50, 25, 255), FogAt(FVector(0, 0, 0)).Colour);
}

TEST_F(ViewFogTest, PortalsInReachBlendTheirZones)
{
	// On the portal's plane: half of each zone (the eye's zone is room B's here).
	FFogSettings On = FogAt(FVector(1000, 0, 0));
	EXPECT_NEAR(200.f, On.Start, 1e-3f);
	EXPECT_NEAR(2000.f, On.End, 1e-2f);
	EXPECT_EQ(FColor(100, 75, 150, 254), On.Colour);
	EXPECT_EQ(60, On.ParamA);
	EXPECT_EQ(3, On.ParamB);
	// A hundred units before the portal: the neighbour weighs 1 - 100 / 200 against 1.
	const FFogSettings Near = FogAt(FVector(900, 0, 0));
	EXPECT_NEAR(100.f / 1.5f + 300.f * 0.5f / 1.5f, Near.Start, 1e-3f);
	EXPECT_EQ(static_cast<BYTE>(200 / 1.5f), Near.Colour.R);
	EXPECT_EQ(static_cast<BYTE>(static_cast<BYTE>(100 / 1.5f) + static_cast<BYTE>(50 / 3.f)), Near.Colour.G);
	// Beside the portal: its nearest edge is just under 200 away.
	const FFogSettings Beside = FogAt(FVector(900, 300, 0));
	const FLOAT D = std::sqrt(100.f * 100.f + 172.f * 172.f);
	const FLOAT H = 1.f - D * 0.005f;
	EXPECT_NEAR(100.f / (1.f + H) + 300.f * H / (1.f + H), Beside.Start, 1e-2f);
	// Just out of reach.
	EXPECT_EQ(100.f, FogAt(FVector(900, 310, 0)).Start);
}

TEST_F(ViewFogTest, FogOffWithoutFogInReachOrWithoutTheShowFlag)
{
	In.Zones[1].ZoneFlags = 0;
	In.Zones[2].ZoneFlags = 0;
	EXPECT_FALSE(FogAt(FVector(900, 0, 0)).Enable) << "settings without the fog bit are no fog";
	In.Zones[2].ZoneFlags = FZoneFog::ZF_DistanceFog;
	EXPECT_TRUE(FogAt(FVector(900, 0, 0)).Enable) << "a foggy neighbour in reach";
	EXPECT_FALSE(FogAt(FVector(0, 0, 0)).Enable);
	In.ShowFlags = 0;
	EXPECT_FALSE(FogAt(FVector(900, 0, 0)).Enable);
	UBOOL Set = 1;
	FogAt(FVector(900, 0, 0), &Set, 1);
	EXPECT_FALSE(Set) << "a sub-render sets nothing";
}

TEST_F(ViewFogTest, AViewTargetFogSourceOverridesTheZones)
{
	In.HasFogSource = 1;
	In.FogSource = Fog(9, 8, 7, 11.f, 22.f, 5, 6);
	View.StandardView = 0;
	const FFogSettings F = FogAt(FVector(900, 0, 0));
	EXPECT_TRUE(F.Enable);
	EXPECT_EQ(11.f, F.Start);
	EXPECT_EQ(FColor(9, 8, 7, 255), F.Colour);
	EXPECT_EQ(1, F.ParamB);
	View.StandardView = 1;
	EXPECT_FALSE(FogAt(FVector(900, 0, 0)).Enable) << "the source's fog shows only outside the standard view";
}

TEST_F(ViewFogTest, ALevelNodeSetsTheFogOfItsZoneActorsForThePlayersView)
{
	AZoneInfo* RoomA = worldtest::NewObject<AZoneInfo>();
	RoomA->ZoneFlags = FZoneFog::ZF_DistanceFog;
	RoomA->FogColour = FColor(10, 20, 30, 255);
	RoomA->FogStart = 150.f;
	RoomA->FogEnd = 900.f;
	RoomA->FogParamA = 7;
	RoomA->FogParamB = 3;
	Model->Zones(1).ZoneActor = RoomA;
	APlayerController* Player = worldtest::NewObject<APlayerController>();
	UViewport* Viewport = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage));
	Viewport->Actor = Player;
	View.Viewport = Viewport;
	FRecordingRenderInterface RI;
	auto Render = [&](UBOOL SubRender) {
		RI.Reset();
		RI.FogEnabled = 0;
		RI.FogStart = -1.f;
		FCameraSceneNode Camera(&View, nullptr, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
		Camera.FLevelSceneNode::Render(&RI, 1, SubRender);
	};
	// Without the player's zone-fog flag the fog is switched off.
	Render(0);
	EXPECT_FALSE(RI.FogEnabled);
	EXPECT_EQ(0.f, RI.FogStart);
	Player->ShowFlags |= SHOW_ZoneFog;
	Render(0);
	EXPECT_TRUE(RI.FogEnabled);
	EXPECT_EQ(150.f, RI.FogStart);
	EXPECT_EQ(900.f, RI.FogEnd);
	EXPECT_EQ(FColor(10, 20, 30, 255), RI.FogColor);
	// A sub-render keeps whatever fog its parent set.
	Render(1);
	EXPECT_EQ(-1.f, RI.FogStart);
	View.Viewport = nullptr;
	Model->Zones(1).ZoneActor = nullptr;
}

TEST(SceneViewFog, DistanceListAndSegments)
{
	FZoneDistanceList List;
	for (INT z = 1; z <= 17; ++z) List.Add(z, 100.f + z);
	EXPECT_EQ(16, List.Num()) << "the seventeenth zone has no room";
	List.Add(3, 50.f);
	List.Add(3, 70.f);
	EXPECT_EQ(50.f, List[2].Distance);
	EXPECT_EQ(5.f, appPointSegmentDistance(FVector(3, 4, 0), FVector(0, 0, 0), FVector(0, 0, 0))) << "a segment of no length";
	EXPECT_EQ(2.f, appPointSegmentDistance(FVector(5, 2, 0), FVector(0, 0, 0), FVector(10, 0, 0)));
	EXPECT_EQ(5.f, appPointSegmentDistance(FVector(13, 4, 0), FVector(0, 0, 0), FVector(10, 0, 0)));
	const FFogSettings Wrapped = [] { FFogSettings A; A.Colour = FColor(200, 0, 0, 0); FFogSettings B = A; A += B; return A; }();
	EXPECT_EQ(144, Wrapped.Colour.R) << "bytes wrap at 256";
}

// Room B's eye looks back at a mirror at x = 1300: the reflected eye stands at
// x = 1100 looking on, with the portal behind it, yet the portal's mirror
// image lies before it.
TEST_F(TwoRoomTest, AMirrorSeesAPortalThatItsEyeCannot)
{
	FSceneStack S;
	FCameraSceneNode Parent(&View, nullptr, FVector(1500, 0, 0), FRotator(0, 32768, 0), 90.f);
	FReflectionSceneNode Mirror(&Parent, FPlane(1, 0, 0, 1300), 2);
	ASSERT_NEAR(1100.f, Mirror.ViewOrigin.X, 1e-2f);
	FPlaneVolume Frustum;
	Mirror.GetViewFrustum(Frustum);
	FSceneVisit Visit(&Mirror, S.Stack);
	FPlaneVolume* Seen = nullptr;
	EXPECT_TRUE(Visit.ClipPortal(0, Frustum, Seen));
	EXPECT_TRUE(Seen);

	FCameraSceneNode Plain(&View, nullptr, FVector(1100, 0, 0), FRotator(0, 0, 0), 90.f);
	FPlaneVolume PlainFrustum;
	Plain.GetViewFrustum(PlainFrustum);
	FSceneVisit PlainVisit(&Plain, S.Stack);
	EXPECT_FALSE(PlainVisit.ClipPortal(0, PlainFrustum, Seen)) << "without the mirror the portal is behind the eye";
}

namespace
{
	class WalkLightTest : public TwoRoomTest
	{
	protected:
		void SetUp() override
		{
			TwoRoomTest::SetUp();
			Light = worldtest::NewObject<ALight>();
		}
		void TearDown() override
		{
			delete Light;
			TwoRoomTest::TearDown();
		}
		// Walks from room A towards room B with one light; the sections and leaves it reached.
		void WalkWith(FSceneLight& L, std::vector<INT>& Sections, std::vector<INT>& Leaves, INT Which = 0)
		{
			FSceneStack S;
			FCameraSceneNode Camera(&View, nullptr, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
			FSceneVisit Visit(&Camera, S.Stack);
			Visit.GatherZoneActors();
			Visit.PlaceActors();
			Visit.StartView();
			Visit.FrameLights.push_back(&L);
			ASSERT_TRUE(Visit.WalkBsp());
			Sections.clear();
			Leaves.clear();
			for (INT s = 0; s < static_cast<INT>(Visit.SectionLights.size()); ++s)
			{
				const FSectionLights& Lists = Visit.SectionLights[s];
				const std::vector<FSceneLight*>& List = Which == 0 ? Lists.Lights : Which == 1 ? Lists.PointLights : Lists.PointNear;
				if (!List.empty()) Sections.push_back(s);
			}
			for (INT l = 0; l < static_cast<INT>(Visit.LeafLights.size()); ++l)
				if (!Visit.LeafLights[l].empty()) Leaves.push_back(l);
		}
		FSceneLight Simple(const FVector& At, FLOAT Radius, BYTE Channel = 0)
		{
			Light->Location = At;
			FLightParams P;
			P.Radius = Radius;
			P.Channel = Channel;
			return FSceneLight(Light, P, 1.f);
		}
		ALight* Light = nullptr;
	};
}

// Sections 0, 1 and 2 are the portal (x = 1000), room A's wall (x = -500) and
// room B's (x = 2000); leaves 0 and 1 are the rooms, 2 and 3 the solid space
// behind their walls.
TEST_F(WalkLightTest, LightsReachTheSectionsTheirSpheresCross)
{
	struct { FVector At; FLOAT Radius; std::vector<INT> Sections, Leaves; } Cases[] = {
		{FVector(800, 0, 0), 300.f, {0}, {0, 1}},
		{FVector(-300, 0, 0), 300.f, {1}, {0, 2}}, // across the wall into the solid leaf too
		{FVector(700, 0, 0), 300.f, {0}, {0, 1}}, // exactly touching the portal's plane
		{FVector(699, 0, 0), 300.f, {}, {0}},
		{FVector(1900, 0, 0), 300.f, {2}, {1, 3}},
	};
	std::vector<INT> Sections, Leaves;
	for (const auto& C : Cases)
	{
		FSceneLight L = Simple(C.At, C.Radius);
		WalkWith(L, Sections, Leaves);
		EXPECT_EQ(C.Sections, Sections) << C.At.X;
		EXPECT_EQ(C.Leaves, Leaves) << C.At.X;
	}
}

TEST_F(WalkLightTest, ChannelsAndTheThermalView)
{
	std::vector<INT> Sections, Leaves;
	FSceneLight L = Simple(FVector(800, 0, 0), 300.f, 1);
	WalkWith(L, Sections, Leaves);
	EXPECT_TRUE(Sections.empty()) << "a channel without bit 0 lights no BSP";
	View.ViewMode = 10;
	WalkWith(L, Sections, Leaves);
	EXPECT_EQ(std::vector<INT>{0}, Sections) << "the thermal view ignores the channel";
}

TEST_F(WalkLightTest, ShadowLightsWithTheirNearVolume)
{
	Light->Location = FVector(900, 0, 0);
	FLightParams P;
	P.Kind = 2;
	P.Radius = 300.f;
	P.NearRadius = 150.f;
	P.FarRadius = 300.f;
	FSceneLight L(Light, P, 1.f);
	ASSERT_TRUE(L.UpdateVolumes(P));
	std::vector<INT> Sections, Leaves;
	WalkWith(L, Sections, Leaves, 1);
	EXPECT_EQ(std::vector<INT>{0}, Sections);
	WalkWith(L, Sections, Leaves, 2);
	EXPECT_EQ(std::vector<INT>{0}, Sections) << "within the near radius of the portal's plane";
	FLightParams Flat = P;
	Flat.NearRadius = Flat.FarRadius = 0.f;
	FSceneLight None(Light, Flat, 1.f);
	EXPECT_FALSE(None.UpdateVolumes(Flat));
	WalkWith(None, Sections, Leaves, 1);
	EXPECT_TRUE(Sections.empty()) << "a light without a volume reaches no section";
}

// An anti-portal actor in room B hides what stands behind it from room A,
// once the walk has met it; what stands beside it stays in view.
TEST_F(TwoRoomTest, AnAntiPortalActorHidesWhatItCovers)
{
	UModel* HullModel = worldtest::NewObject<UModel>();
	HullModel->Polygons = worldtest::NewObject<UPolys>();
	for (const FPoly& P : BoxPolys(FBox(FVector(-50, -100, -150), FVector(50, 100, 300)))) HullModel->Polygons->List.AddItem(P);
	AActor* Occluder = worldtest::NewObject<AActor>();
	Occluder->Location = FVector(1250, 0, 0);
	Occluder->DrawType = DT_AntiPortal;
	Occluder->Brush = HullModel;
	Occluder->Leaves.AddItem(1);
	// Met before the actors behind it in the zone's list.
	Model->Zones(2).ZoneActors.Empty();
	Model->Zones(2).ZoneActors.AddItem(Occluder);
	Model->Zones(2).ZoneActors.AddItem(InB);
	AActor* Beside = AddActor(FVector(1500, 150, 0), 2, 1);

	FResult R = Look(FVector(0, 0, 0), 0);
	EXPECT_TRUE(Has(R.Visible, Occluder));
	EXPECT_FALSE(Has(R.Visible, InB)) << "behind the anti-portal";
	EXPECT_TRUE(Has(R.Visible, Beside));

	// A hull that does not close hides nothing.
	HullModel->Polygons->List.Remove(5);
	R = Look(FVector(0, 0, 0), 0);
	EXPECT_TRUE(Has(R.Visible, InB));

	delete Beside;
	delete Occluder;
	delete HullModel->Polygons;
	HullModel->Polygons = nullptr;
	delete HullModel;
}

namespace
{
	// The two rooms with a lamp of each kind: a static simple light in room A
	// (leaf 0's static run) and a point light in room B, both gathered from
	// their zones' lists; the records live in one cache across frames.
	class RoomLightsTest : public TwoRoomTest
	{
	protected:
		void SetUp() override
		{
			TwoRoomTest::SetUp();
			View.ViewMode = 5;
			Simple = AddLight(FVector(100, 0, 0), 1, 0, 0);
			Point = AddLight(FVector(1500, 0, 0), 2, 1, 2);
			Point->NearRadius = 150.f;
			Point->FarRadius = 300.f;
			// Leaf 0's static run holds the simple light, ended by null.
			Model->Lights.AddItem(Simple);
			Model->Lights.AddItem(nullptr);
			Model->Leaves(0).LeafIndex1 = 0;
		}
		void TearDown() override
		{
			Model->Lights.Empty();
			for (ALight* L : {Simple, Point}) delete L;
			TwoRoomTest::TearDown();
		}
		ALight* AddLight(const FVector& At, INT Zone, INT Leaf, BYTE Kind)
		{
			ALight* L = worldtest::NewObject<ALight>();
			L->Location = At;
			L->Region.ZoneNumber = static_cast<BYTE>(Zone);
			L->Leaves.AddItem(Leaf);
			L->ActorFlags1 |= AF1_Static | AF1_IsLight;
			L->LightKind = Kind;
			L->LightRadius = 300.f;
			L->LightBrightness = 200.f;
			Model->Zones(Zone).ZoneActors.AddItem(L);
			return L;
		}

		// One frame from room A's origin looking at the portal: the gather,
		// the walk and the lights of the two room actors.
		struct FFrame
		{
			std::vector<FSceneLight*> FrameLights, PointShadowLights;
			FActorLightLists InA, InB;
		};
		FFrame Frame(UBOOL UseLeafLists = 1)
		{
			FSceneStack S;
			FCameraSceneNode Camera(&View, nullptr, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
			FSceneVisit Visit(&Camera, S.Stack);
			Cache.StartFrame();
			Visit.LightCache = &Cache;
			Visit.CollectActorsAndLights();
			Visit.StartView();
			FFrame F;
			EXPECT_TRUE(Visit.WalkBsp()) << enginetest::Narrow(Visit.Problem);
			F.FrameLights = Visit.FrameLights;
			F.PointShadowLights = Visit.PointShadowLights;
			FDynamicActor A(InA), B(InB);
			A.BoundingSphere = FSphere(InA->Location, 50.f);
			B.BoundingSphere = FSphere(InB->Location, 50.f);
			Visit.LightDynamicActor(A, 0, UseLeafLists);
			Visit.LightDynamicActor(B, 0, UseLeafLists);
			F.InA = A.Lights;
			F.InB = B.Lights;
			return F;
		}

		FLightRecordCache Cache;
		ALight* Simple = nullptr;
		ALight* Point = nullptr;
	};
}

TEST_F(RoomLightsTest, AStaticSimpleLightKeepsItsRecordWhileAPointLightIsRebuiltAndJoinsTheFrame)
{
	const FFrame First = Frame();
	FSceneLight* Kept = Cache.Find(Simple, FLightRecordCache::VIEW_Ordinary);
	FSceneLight* Shadowing = Cache.Find(Point, FLightRecordCache::VIEW_Ordinary);
	ASSERT_NE(nullptr, Kept);
	ASSERT_NE(nullptr, Shadowing);
	EXPECT_EQ(std::vector<FSceneLight*>{Shadowing}, First.FrameLights) << "a static simple light stays out of the frame's list";
	EXPECT_EQ(std::vector<FSceneLight*>{Shadowing}, First.PointShadowLights);
	EXPECT_TRUE(Shadowing->HasVolumes());
	EXPECT_FLOAT_EQ(300.f, Shadowing->ShadowRadius) << "the larger of its near and far radius";
	EXPECT_EQ(nullptr, Cache.Find(Simple, FLightRecordCache::VIEW_Reflection)) << "the other view kind has a record of its own";

	// Both lights dim: the point light's record follows, the simple one's is kept as it was.
	const FLOAT SimpleRed = Kept->Colour.X;
	Simple->LightBrightness = Point->LightBrightness = 100.f;
	Frame();
	EXPECT_EQ(Kept, Cache.Find(Simple, FLightRecordCache::VIEW_Ordinary));
	EXPECT_FLOAT_EQ(SimpleRed, Cache.Find(Simple, FLightRecordCache::VIEW_Ordinary)->Colour.X);
	EXPECT_NEAR(100.f / 255.f, Cache.Find(Point, FLightRecordCache::VIEW_Ordinary)->Colour.X, 1e-4f);

	// A simple light that moves has its record made again every frame.
	Simple->ActorFlags3 |= 0x4;
	Frame();
	EXPECT_NEAR(100.f / 255.f, Cache.Find(Simple, FLightRecordCache::VIEW_Ordinary)->Colour.X, 1e-4f);
}

TEST_F(RoomLightsTest, OnlyLitViewModesAndLightsThatAreOnGetRecordsAndALightNotMetLosesThem)
{
	View.ViewMode = 0;
	Frame();
	EXPECT_EQ(0, Cache.Num()) << "a view mode that draws no light";
	View.ViewMode = 5;
	Point->bLightOn = 0;
	Frame();
	EXPECT_EQ(nullptr, Cache.Find(Point, FLightRecordCache::VIEW_Ordinary));
	EXPECT_NE(nullptr, Cache.Find(Simple, FLightRecordCache::VIEW_Ordinary));
	// Gone from its zone: the next frame forgets it, so no record outlives its light.
	Model->Zones(1).ZoneActors.RemoveItem(Simple);
	Frame();
	Frame();
	EXPECT_EQ(nullptr, Cache.Find(Simple, FLightRecordCache::VIEW_Ordinary));
	EXPECT_EQ(0, Cache.Num());
}

// Each frame counts the gathered lights into their zones afresh; a zone that
// keeps a light out is neither counted for it nor lit by it, unless the light
// lights all zones.
TEST_F(RoomLightsTest, LightsCountTowardTheirZonesAndAZoneKeepsItsExcludedLightsOut)
{
	Info->LightCounts[0] = Info->LightCounts[1] = 7;
	FFrame F = Frame();
	EXPECT_EQ(2, Info->LightCounts[0]) << "zones without a zone actor count into the level information";
	EXPECT_EQ(0, Info->LightCounts[1]) << "bright lights are counted only when the player asks";
	FSceneLight* Shadowing = Cache.Find(Point, FLightRecordCache::VIEW_Ordinary);
	EXPECT_EQ(std::vector<FSceneLight*>{Shadowing}, F.InB.PointLights);

	AZoneInfo* ZoneB = worldtest::NewObject<AZoneInfo>();
	Model->Zones(2).ZoneActor = ZoneB;
	ZoneB->ExcludedLights.AddItem(Point);
	F = Frame();
	EXPECT_EQ(1, Info->LightCounts[0]);
	EXPECT_EQ(0, ZoneB->LightCounts[0]) << "an excluded light does not count";
	EXPECT_TRUE(F.InB.PointLights.empty()) << "nor does it light an actor of that zone";
	EXPECT_EQ(std::vector<FSceneLight*>{Cache.Find(Simple, FLightRecordCache::VIEW_Ordinary)}, F.InA.VertexLights);

	Point->bAffectsAllZones = 1;
	F = Frame();
	EXPECT_EQ(std::vector<FSceneLight*>{Cache.Find(Point, FLightRecordCache::VIEW_Ordinary)}, F.InB.PointLights);
	Model->Zones(2).ZoneActor = nullptr;
	delete ZoneB;
}

// A shadow light is seen while the view frustum meets its volume; once its
// shadow view is cached, only while this view reached one of the zones it saw.
TEST_F(RoomLightsTest, AShadowLightIsSeenThroughTheZonesItsCachedViewReaches)
{
	const struct
	{
		const char* What;
		INT Yaw;
		UBOOL Cached;
		std::vector<INT> Zones;
		UBOOL Visible;
	} Cases[] = {
		{"toward the portal, nothing cached", 0, 0, {}, 1},
		{"away from it", 32768, 0, {}, 0},
		{"toward it, room B cached", 0, 1, {2}, 1},
		{"toward it, only a zone never visited cached", 0, 1, {0}, 0},
		{"away from it, room B cached", 32768, 1, {2}, 0},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Point->bShadowCacheValid = static_cast<BYTE>(C.Cached);
		Point->ShadowCachedZones.Empty();
		for (INT Z : C.Zones) Point->ShadowCachedZones.AddItem(Z);
		FSceneStack S;
		FCameraSceneNode Camera(&View, nullptr, FVector(0, 0, 0), FRotator(0, C.Yaw, 0), 90.f);
		FSceneVisit Visit(&Camera, S.Stack);
		Cache.StartFrame();
		Visit.LightCache = &Cache;
		Visit.CollectActorsAndLights();
		Visit.StartView();
		ASSERT_TRUE(Visit.WalkBsp()) << enginetest::Narrow(Visit.Problem);
		FSceneLight* E = Cache.Find(Point, FLightRecordCache::VIEW_Ordinary);
		ASSERT_NE(nullptr, E);
		// Looking away the gather never meets room B's lamp: its record starts this frame's bits afresh here.
		E->UpdateVolumes(E->Params);
		// What the view takes in: room A and the corridor ahead, or room A alone behind the eye.
		const FFrustum Seen = FFrustum::FromBox(C.Yaw == 0 ? FBox(FVector(0, -500, -100), FVector(2000, 500, 284))
														  : FBox(FVector(-500, -500, -100), FVector(0, 500, 284)));
		EXPECT_EQ(C.Visible, Visit.IsLightVisible(*E, Seen));
		EXPECT_EQ(C.Visible ? 1.f : 0.f, E->Colour.W);
		// Decided once a frame: turning the cache off now changes nothing.
		Point->bShadowCacheValid = 0;
		EXPECT_EQ(C.Visible, Visit.IsLightVisible(*E, Seen));
	}
	Point->ShadowCachedZones.Empty();
}

TEST_F(RoomLightsTest, AnActorTakesTheLightsOfTheLeavesItTouches)
{
	const FFrame F = Frame();
	FSceneLight* Kept = Cache.Find(Simple, FLightRecordCache::VIEW_Ordinary);
	FSceneLight* Shadowing = Cache.Find(Point, FLightRecordCache::VIEW_Ordinary);
	// Room A's actor: the simple light from its leaf's static run, as a vertex light; not room B's lamp.
	EXPECT_EQ(std::vector<FSceneLight*>{Kept}, F.InA.VertexLights);
	EXPECT_TRUE(F.InA.PointLights.empty());
	// Room B's actor: the point light the walk pushed into its leaf, none of room A's run.
	EXPECT_TRUE(F.InB.VertexLights.empty());
	EXPECT_EQ(std::vector<FSceneLight*>{Shadowing}, F.InB.PointLights);

	// Without the walk's lists: each leaf's static run and the frame's lights, the same here.
	const FFrame G = Frame(0);
	EXPECT_EQ(std::vector<FSceneLight*>{Cache.Find(Simple, FLightRecordCache::VIEW_Ordinary)}, G.InA.VertexLights);
	EXPECT_EQ(std::vector<FSceneLight*>{Cache.Find(Point, FLightRecordCache::VIEW_Ordinary)}, G.InB.PointLights);

	// An actor that takes no dynamic light has none.
	InB->ActorFlags4 |= 0x80000;
	const FFrame H = Frame();
	EXPECT_TRUE(H.InB.PointLights.empty());
}

// A section's shadow-light list keeps, in its order, the lights the view sees
// and marks them kept; lights outside the view or without a volume go.
TEST(SceneFilterLightList, KeepsTheVisibleLightsInOrderAndMarksThem)
{
	const FFrustum View = FFrustum::FromBox(FBox(FVector(-1000, -1000, -1000), FVector(1000, 1000, 1000)));
	struct FCase { const char* Name; FVector At; FLOAT Radius; bool Kept; };
	const FCase Cases[] = {
		{"at the view's middle", FVector(0, 0, 0), 100.f, true},
		{"far outside", FVector(5000, 0, 0), 100.f, false},
		{"no radius, no volume", FVector(0, 0, 0), 0.f, false},
		{"reaching in from outside", FVector(1050, 0, 0), 100.f, true},
	};
	std::vector<FSceneLight> Records;
	Records.reserve(std::size(Cases));
	for (const FCase& C : Cases)
	{
		FLightParams P;
		P.Kind = 2;
		P.Radius = P.NearRadius = P.FarRadius = C.Radius;
		FSceneLight& L = Records.emplace_back(nullptr, P, 1.f);
		L.Location = C.At;
		L.UpdateVolumes(P);
	}
	std::vector<FSceneLight*> List, Expected;
	for (FSceneLight& L : Records) List.push_back(&L);
	List.push_back(nullptr);
	for (size_t i = 0; i < Records.size(); ++i)
		if (Cases[i].Kept) Expected.push_back(&Records[i]);
	appFilterLightList(List, FVector(0, 0, 0), View, 0);
	EXPECT_EQ(Expected, List);
	for (size_t i = 0; i < Records.size(); ++i) EXPECT_EQ(Cases[i].Kept, (Records[i].RecordFlags & SLF_Kept) != 0) << Cases[i].Name;
}

TEST(SceneFilterLightList, ACubeMapSampleLeavesOutTheLightsItLists)
{
	const FFrustum View(ViewDownXMatrix());
	ALight* Listed = worldtest::NewObject<ALight>();
	ALight* Kept = worldtest::NewObject<ALight>();
	AActor* Sample = worldtest::NewObject<AActor>();
	Sample->ExcludedLights.AddItem(Listed);
	FLightParams P;
	P.Kind = 2;
	P.Radius = P.NearRadius = P.FarRadius = 100.f;
	FSceneLight A(Listed, P, 1.f), B(Kept, P, 1.f);
	for (FSceneLight* L : { &A, &B })
	{
		L->Location = FVector(200, 0, 0);
		L->UpdateVolumes(P);
	}
	// Seen once already this frame: the sample still leaves the listed one out.
	ASSERT_TRUE(A.IsVisibleSimple(P, FVector(0, 0, 0), View, 0));
	std::vector<FSceneLight*> List = { &A, &B };
	appFilterLightList(List, FVector(0, 0, 0), View, 0, Sample);
	EXPECT_EQ((std::vector<FSceneLight*>{ &B }), List);
	EXPECT_EQ(0.f, A.Colour.W) << "left out, it gives no light";
	// Outside a sampling view the list is the sample's no more.
	FSceneLight C(Listed, P, 1.f);
	C.Location = FVector(200, 0, 0);
	C.UpdateVolumes(P);
	List = { &C };
	appFilterLightList(List, FVector(0, 0, 0), View, 0);
	EXPECT_EQ(1u, List.size());
	delete Sample;
	delete Kept;
	delete Listed;
}

TEST_F(RoomLightsTest, OnlyAViewFromACubeMapSampleHasASampleToLeaveLightsOut)
{
	ACubemapSampleInfo* Sample = worldtest::NewObject<ACubemapSampleInfo>();
	AActor* Plain = worldtest::NewObject<AActor>();
	struct FCase { const char* Name; AActor* Viewer; const AActor* Sampler; };
	const FCase Cases[] = {
		{ "a cube-map sample's view", Sample, Sample },
		{ "another actor's view", Plain, nullptr },
		{ "a view of nobody", nullptr, nullptr },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FSceneStack S;
		FCameraSceneNode Camera(&View, C.Viewer, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
		FSceneVisit Visit(&Camera, S.Stack);
		EXPECT_EQ(C.Sampler, Visit.CubeSampler());
	}
	delete Plain;
	delete Sample;
}

TEST_F(RoomLightsTest, AnActorWithLightsOfItsOwnTakesOfItsLeavesOnlyThoseAndTheLightsOfEveryZone)
{
	ALight* Lantern = AddLight(FVector(1500, 0, 40), 2, 1, 2);
	Lantern->NearRadius = 150.f;
	Lantern->FarRadius = 300.f;
	struct FCase { const char* Name; UBOOL CarriesLantern, CarriesPoint, PointEveryZone, LeafLists; UBOOL PointLit, LanternLit; };
	const FCase Cases[] = {
		{ "an actor that carries nothing", 0, 0, 0, 1, 1, 1 },
		{ "one that carries the lantern", 1, 0, 0, 1, 0, 1 },
		{ "one that carries both", 1, 1, 0, 1, 1, 1 },
		{ "the room's light reaches every zone", 1, 0, 1, 1, 1, 1 },
		{ "the lights of the frame, without the leaves' lists", 1, 0, 0, 0, 1, 1 },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		InB->Attached.Empty();
		if (C.CarriesLantern) InB->Attached.AddItem(Lantern);
		if (C.CarriesPoint) InB->Attached.AddItem(Point);
		Point->bAffectsAllZones = C.PointEveryZone;
		const FFrame F = Frame(C.LeafLists);
		auto Lit = [&](ALight* L) {
			FSceneLight* E = Cache.Find(L, FLightRecordCache::VIEW_Ordinary);
			return E && std::find(F.InB.PointLights.begin(), F.InB.PointLights.end(), E) != F.InB.PointLights.end();
		};
		EXPECT_EQ(C.PointLit, Lit(Point));
		EXPECT_EQ(C.LanternLit, Lit(Lantern));
	}
	InB->Attached.Empty();
	Point->bAffectsAllZones = 0;
	Model->Zones(2).ZoneActors.RemoveItem(Lantern);
	delete Lantern;
}
