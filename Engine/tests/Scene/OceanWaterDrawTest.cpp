// Ocean water in the scene walk: the level render keeps the ocean water actors
// apart, draws the seen ones through the water pass after the opaque actors and
// before the translucents in the lit view, in the thermal and wireframe views,
// and never while hit testing, switched off, out of sight or without water.
#include "ActorDrawTestSupport.h"

#include "engine/Level/OceanInfo.h"
#include "engine/Scene/DerivedSceneNodes.h"
#include "engine/Scene/LevelSceneRender.h"

#include <gtest/gtest.h>

using namespace drawtest;

namespace
{
	// Each world transform's place with the pass mode and draw pass, and where the water passes came.
	class FOceanRecorder : public FDrawRecorder
	{
	public:
		struct FDraw
		{
			FVector Origin;
			INT DrawPass;
			UBOOL Water;
		};
		std::vector<FDraw> Draws;
		void SetTransform(INT Kind, const FMatrix& Matrix, FLOAT LocalW, FLOAT FacingSign) override
		{
			const FVector Origin(Matrix.M[3][0], Matrix.M[3][1], Matrix.M[3][2]);
			if (Kind == TT_World && !Origin.IsZero() && PassMode == 0) Draws.push_back({ Origin, DrawPass, 0 });
			FDrawRecorder::SetTransform(Kind, Matrix, LocalW, FacingSign);
		}
		void RenderWaterMaterial(UMaterial* M, FMaterialPassCallback* C) override
		{
			Draws.push_back({ FVector(0, 0, 0), DrawPass, 1 });
			FDrawRecorder::RenderWaterMaterial(M, C);
		}
		INT WaterPasses() const
		{
			INT N = 0;
			for (const FDraw& D : Draws) N += D.Water ? 1 : 0;
			return N;
		}
	};

	struct FOceanScene
	{
		FDrawScene Scene;
		FLevelSceneRender Render;
		FOceanRecorder RI;
		AEOceanWaterInfo* Water = nullptr;

		FOceanScene()
		{
			Scene.Player->ShowFlags |= SHOW_Actors | SHOW_StaticMeshes;
			Scene.Model->Zones.AddZeroed();
			Water = NewDrawObject<AEOceanWaterInfo>();
			Water->Level = Scene.Level;
			Water->LevelInfo = Scene.Info;
			Water->Location = FVector(0, 0, -50);
			Water->HalfSizeX = Water->HalfSizeY = 3000.f;
			Scene.Level->Actors.AddItem(Water);
			Scene.Model->Zones(0).ZoneActors.AddItem(Water);
		}
		// A box of one material ahead of the eye (which looks along +X from the origin).
		void Box(FLOAT Depth, UBOOL Translucent)
		{
			UDrawTestMaterial* M = NewDrawObject<UDrawTestMaterial>();
			M->Opaque = !Translucent;
			M->Translucent = Translucent;
			AActor* A = Scene.AddActor(BoxMesh(8.f, { M }));
			A->Location = FVector(Depth, 0, 0);
			Scene.Model->Zones(0).ZoneActors.AddItem(A);
		}
		void Draw(UBOOL HitTesting = 0)
		{
			RI.Reset();
			RI.Draws.clear();
			FCameraSceneNode Camera(&Scene.SceneViewport, nullptr, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
			Render.RenderLevel(&Camera, &RI, HitTesting);
		}
	};
}

TEST(OceanWaterDraw, TheLitViewDrawsTheWaterAfterTheOpaqueActorsAndBeforeTheTranslucents)
{
	FOceanScene S;
	S.Box(100.f, 0);
	S.Box(200.f, 1);
	S.Draw();
	ASSERT_EQ(1, S.RI.WaterPasses());
	size_t WaterAt = 0;
	while (WaterAt < S.RI.Draws.size() && !S.RI.Draws[WaterAt].Water) ++WaterAt;
	ASSERT_GE(WaterAt, 2u) << "the opaque box's colour draw and the water's own placement come first";
	EXPECT_FLOAT_EQ(S.RI.Draws[WaterAt - 1].Origin.Z, -50.f) << "the patch grid is placed at the water's height";
	EXPECT_FLOAT_EQ(S.RI.Draws[WaterAt - 2].Origin.X, 100.f) << "after the opaque box";
	ASSERT_LT(WaterAt + 1, S.RI.Draws.size());
	EXPECT_FLOAT_EQ(S.RI.Draws[WaterAt + 1].Origin.X, 200.f) << "the translucent box after the water";
	EXPECT_EQ(S.RI.Draws[WaterAt + 1].DrawPass, 2);
	EXPECT_EQ(2, S.Render.LastFrame().Actors) << "the water is no actor of the draw lists";
}

TEST(OceanWaterDraw, TheWaterIsDrawnOnlyWhenSeenAndAskedFor)
{
	const struct
	{
		const char* Name;
		INT RenderMode;
		UBOOL HitTesting, SwitchedOff, OutOfSight, NoWater;
		INT Passes;
	} Cases[] = {
		{ "the lit view", 5, 0, 0, 0, 0, 1 },
		{ "the thermal view", 10, 0, 0, 0, 0, 1 },
		{ "the wireframe view", 1, 0, 0, 0, 0, 1 },
		{ "another view", 9, 0, 0, 0, 0, 0 },
		{ "hit testing", 5, 1, 0, 0, 0, 0 },
		{ "the viewport's ocean switch off", 5, 0, 1, 0, 0, 0 },
		{ "water behind the eye", 5, 0, 0, 1, 0, 0 },
		{ "water of no size", 5, 0, 0, 0, 1, 0 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FOceanScene S;
		S.Scene.Player->RenderMode = C.RenderMode;
		S.Scene.Viewport->ShowOcean = !C.SwitchedOff;
		if (C.OutOfSight) S.Water->Location = FVector(-100000.f, 0, -50);
		if (C.NoWater) S.Water->HalfSizeX = 0.f;
		S.Draw(C.HitTesting);
		EXPECT_EQ(C.Passes, S.RI.WaterPasses());
	}
}
