// The extras a controlled pawn shows beyond its mesh: the scene asks the
// pawn's player controller once a frame (the colour pass, not a hit test, not
// in view modes 7 and 8) with the view matrix, then draws each queued marker
// as one view-facing quad of its material.
#include "ActorDrawTestSupport.h"

#include "engine/Level/Pawn.h"
#include "engine/Level/RopeActor.h"
#include "engine/Mesh/Mesh.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/Particles/SpriteEmitter.h"
#include "engine/Scene/PawnExtras.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace drawtest;

namespace
{
	// A player whose extras are the markers a test gives it.
	class APawnExtrasTestPlayer : public APlayerController
	{
		DECLARE_CLASS(APawnExtrasTestPlayer, APlayerController, CLASS_Transient, EngineTest)
	public:
		std::vector<FPawnMarker> Queue;
		INT Asked = 0;
		FMatrix SeenView;
		// Queue is not emptied, so a second ask in the same scene adds the same markers again.
		void RenderPawnExtras(FLevelSceneNode* Node, FPawnExtrasContext& Context, UBOOL bFlag) override
		{
			(void)Node;
			EXPECT_FALSE(bFlag);
			++Asked;
			SeenView = Context.WorldToView;
			for (const FPawnMarker& M : Queue) Context.Markers.AddItem(M);
		}
	};

	// The mesh itself draws nothing here: only what the hook adds is recorded.
	struct FSilentMeshes : FActorDrawHooks
	{
		void RenderMesh(FDynamicActor&, const FActorDrawArgs&) override {}
	};
	// The destructor sets the hooks to null, not to what was there before, so scopes must not
	// nest. Declare the hooks object first; it is then destroyed after the scope that registered
	// it.
	struct FExtrasHooksScope
	{
		explicit FExtrasHooksScope(FActorDrawHooks* Hooks) { appSetActorDrawHooks(Hooks); }
		~FExtrasHooksScope() { appSetActorDrawHooks(nullptr); }
	};

	FPawnMarker Marker(UObject* Material, const FVector& At, FLOAT Size)
	{
		FPawnMarker M;
		M.Material = Material;
		M.Point = At;
		M.Size = Size;
		M.U1 = M.V1 = 1.f;
		return M;
	}

	struct FPawnScene : FDrawScene
	{
		APawnExtrasTestPlayer* Controller = nullptr;
		APawn* Pawn = nullptr;
		FPawnScene()
		{
			Controller = NewDrawObject<APawnExtrasTestPlayer>();
			Pawn = NewDrawObject<APawn>();
			Pawn->Level = Level;
			Pawn->LevelInfo = Info;
			Pawn->DrawType = ADT_Mesh;
			Pawn->Mesh = NewDrawObject<UMesh>();
			Pawn->Controller = Controller;
			Controller->Pawn = Pawn;
			Level->Actors.AddItem(Pawn);
			// The view is moved off the identity so that the matrix handed to the controller can
			// be told from an identity one.
			Node->WorldToCamera = FMatrix::MakeTranslation(0, 0, 500);
		}
	};
}
IMPLEMENT_CLASS(APawnExtrasTestPlayer)

TEST(PawnExtras, TheControllerIsAskedOnlyInTheColourPassOfAViewThatShowsExtras)
{
	FSilentMeshes Silent;
	FExtrasHooksScope Scope(&Silent);
	const struct
	{
		const char* What;
		INT PassMode;
		INT ViewMode;
		UBOOL bHitTesting;
		INT Asked;
	} Cases[] = {
		{"the colour pass", 0, 0, 0, 1},
		{"the depth pre-pass", 1, 0, 0, 0},
		{"the glow pass", 3, 0, 0, 0},
		{"view mode 7", 0, PawnExtrasSkippedModeA, 0, 0},
		{"view mode 8", 0, PawnExtrasSkippedModeB, 0, 0},
		{"view mode 9", 0, 9, 0, 1},
		{"a hit test", 0, 0, 1, 0},
	};
	for (const auto& Case : Cases)
	{
		// A new scene for each case starts Asked at zero.
		FPawnScene Scene;
		Scene.RI.PassMode = Case.PassMode;
		Scene.SceneViewport.ViewMode = Case.ViewMode;
		FDynamicActor Record(Scene.Pawn);
		Record.Render(Scene.Node, nullptr, FShadowLightLists(), nullptr, &Scene.RI, 0, nullptr, Case.bHitTesting, 0);
		EXPECT_EQ(Scene.Controller->Asked, Case.Asked) << Case.What;
		if (Case.Asked) EXPECT_EQ(Scene.Controller->SeenView, Scene.Node->WorldToCamera) << Case.What;
	}
	// A pawn an AI drives, or none, shows no extras.
	FPawnScene Scene;
	// Scene.Controller still points at the pawn, so a count of zero shows that the pawn's own
	// Controller link decides, and that a controller which is no player controller is passed over.
	Scene.Pawn->Controller = NewDrawObject<AController>();
	FDynamicActor Record(Scene.Pawn);
	Scene.Draw(Record);
	EXPECT_EQ(Scene.Controller->Asked, 0);
	Scene.Pawn->Controller = nullptr;
	Scene.Draw(Record);
	EXPECT_EQ(Scene.Controller->Asked, 0);
}

TEST(PawnExtras, EachMarkerIsOneQuadOfItsMaterialAroundItsViewSpaceCentre)
{
	FSilentMeshes Silent;
	FExtrasHooksScope Scope(&Silent);
	FPawnScene Scene;
	UDrawTestMaterial* Plain = NewDrawObject<UDrawTestMaterial>();
	Scene.Controller->Queue = {Marker(Plain, FVector(10, 20, 30), 3.5f), Marker(nullptr, FVector(0, 0, 0), 1.f),
		Marker(Plain, FVector(-5, 0, 40), 2.f)};
	FDynamicActor Record(Scene.Pawn);
	// The returned count includes the marker without a material while the draws below do not,
	// hence 3 against 2.
	EXPECT_EQ(appRenderPawnExtras(Record, Scene.Node, &Scene.RI, 0), 3) << "what the controller queued";
	// A marker without a material is passed over.
	const auto Draws = Scene.RI.CallsOf(FRenderCall::DrawIndexedPrimitive);
	ASSERT_EQ(Draws.size(), 2u);
	for (const FRenderCall* D : Draws) EXPECT_EQ(D->Args[2], 2) << "two triangles a quad";
	const auto Streams = Scene.RI.CallsOf(FRenderCall::SetDynamicStream);
	ASSERT_EQ(Streams.size(), 2u);
	ASSERT_EQ(Streams[0]->Data.size(), 4 * sizeof(FSpriteVertex));
	FSpriteVertex V[4];
	std::memcpy(V, Streams[0]->Data.data(), sizeof(V));
	// Size runs from the centre to a side: 10 -/+ 3.5 gives x 6.5 and 13.5, 20 -/+ 3.5 gives y
	// 16.5 and 23.5, and z stays 30. Bit 0 of the corner number picks the high x, bit 1 the high
	// y.
	const FVector Expected[4] = {FVector(6.5f, 16.5f, 30), FVector(13.5f, 16.5f, 30), FVector(6.5f, 23.5f, 30), FVector(13.5f, 23.5f, 30)};
	for (INT c = 0; c < 4; ++c)
	{
		EXPECT_NEAR((V[c].Position - Expected[c]).Size(), 0.f, 1e-4f) << c;
		// The marker's U1 and V1 of 1 arrive as 2048 in the vertex. U grows with x but V runs
		// against y, so corners 0 and 1 at the low y carry the high V.
		EXPECT_EQ(V[c].U, c % 2 ? 2048 : 0) << c;
		EXPECT_EQ(V[c].V, c < 2 ? 2048 : 0) << c;
	}
	// The quads stand in view space: the world matrix of their draw is the view's inverse, and the world is put back after.
	const auto Worlds = Scene.RI.CallsOf(FRenderCall::SetTransform);
	ASSERT_GE(Worlds.size(), 2u);
	EXPECT_EQ(Worlds.front()->Matrix, Scene.Node->CameraToWorld);
	// Without this restore, whatever is drawn next without setting its own world matrix would
	// inherit the camera's.
	EXPECT_EQ(Worlds.back()->Matrix, FMatrix::Identity);
}

TEST(RopeActor, RefusesPointsItDoesNotHoldAndKeepsThemInItsOwnFrame)
{
	AERopeActor* Rope = NewDrawObject<AERopeActor>();
	Rope->Location = FVector(100, 0, 0);
	// A yaw of 16384 is a quarter of the 65536 units in a full turn, so the rope's own x axis
	// points along world y.
	Rope->Rotation = FRotator(0, 16384, 0);
	const FVector Five[5] = {FVector(100, 10, 0), FVector(100, 20, 0), FVector(100, 30, 0), FVector(100, 40, 0), FVector(100, 50, 0)};
	// The 7s are a sentinel: if they survive the refused call, Out was not written.
	FVector Out(7, 7, 7);
	EXPECT_FALSE(Rope->GetWorldRopePoint(0, Out)) << "no points before the first hand-over";
	EXPECT_EQ(Out, FVector(7, 7, 7));
	// A rope takes NumSegments + 1 points, so five points fit four segments.
	ASSERT_TRUE(Rope->SetRopePoints(Five, 5));
	ASSERT_TRUE(Rope->GetWorldRopePoint(4, Out));
	EXPECT_NEAR((Out - Five[4]).Size(), 0.f, 1e-3f);
	// Point 1 at (100, 20, 0) less the location is (0, 20, 0), and undoing the quarter turn gives
	// (20, 0, 0).
	EXPECT_NEAR((Rope->GetRopePoints()(1) - FVector(20, 0, 0)).Size(), 0.f, 1e-3f) << "in the rope's own frame";
	// The last three cases keep Count at Segments + 1, so they can only be refused for their range
	// and not for a mismatch.
	const struct
	{
		const char* What;
		INT Segments;
		INT Count;
	} Refused[] = {
		{"one point short", 4, 4},
		{"one point over", 4, 6},
		{"no segments", 0, 1},
		{"more segments than a rope holds", AERopeActor::MAX_ROPE_SEGMENTS + 1, AERopeActor::MAX_ROPE_SEGMENTS + 2},
		{"a negative count", -2, -1},
	};
	for (const auto& Case : Refused)
	{
		Rope->NumSegments = Case.Segments;
		// A negative count cast to size_t would ask for an enormous vector, so the storage is
		// empty while the call below still gets the -1.
		std::vector<FVector> Points(static_cast<size_t>(Case.Count > 0 ? Case.Count : 0), FVector(0, 0, 0));
		EXPECT_FALSE(Rope->SetRopePoints(Points.data(), Case.Count)) << Case.What;
		EXPECT_EQ(Rope->GetRopePoints().Num(), 5) << Case.What << ": the points kept";
	}
	EXPECT_FALSE(Rope->GetWorldRopePoint(5, Out));
	EXPECT_FALSE(Rope->GetWorldRopePoint(-1, Out));
}

TEST(PawnExtras, TheParticleMaterialOfTheMarkersDrawsThroughItsOwnPass)
{
	FSilentMeshes Silent;
	FExtrasHooksScope Scope(&Silent);
	FPawnScene Scene;
	UGHX_particle_material* Particle = NewDrawObject<UGHX_particle_material>();
	Scene.Controller->Queue = {Marker(Particle, FVector(0, 0, 50), 3.5f)};
	FDynamicActor Record(Scene.Pawn);
	// The whole actor is drawn here, not just its extras, so the DrawPass checked below is the one
	// left behind after the markers.
	Scene.Draw(Record);
	EXPECT_EQ(Scene.RI.CallsOf(FRenderCall::DrawIndexedPrimitive).size(), 1u);
	EXPECT_EQ(Scene.RI.PassMaterials(RP_Particle).size(), 1u);
	EXPECT_EQ(Scene.RI.DrawPass, 1) << "the pawn's own draw pass is back";
}
