// A rope actor in the scene: the record of its actor hands the draw to its
// rope primitive, which draws its tube in the viewing player's render mode
// with the actor's material; an actor of the same draw type without a rope
// draws nothing.
#include "ActorDrawTestSupport.h"

#include "engine/Level/RopeActor.h"
#include "engine/Level/RopePrimitive.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Render/SoftBodyVertex.h"

#include <gtest/gtest.h>

using namespace drawtest;

namespace
{
	struct FRopeScene : FDrawScene
	{
		AERopeActor* Rope = nullptr;
		FRopeScene()
		{
			Rope = NewDrawObject<AERopeActor>();
			Rope->Level = Level;
			Rope->LevelInfo = Info;
			Rope->Location = FVector(0, 0, 200);
			Rope->NumSegments = 3;
			Rope->Radius = 2.f;
			Rope->TextureScaleU = 1.f;
			Rope->TextureLengthV = 50.f;
			Rope->ActorMaterial = NewDrawObject<UGHX_basic_material>();
			Level->Actors.AddItem(Rope);
			const FVector Points[4] = {FVector(0, 0, 200), FVector(0, 0, 150), FVector(10, 0, 100), FVector(20, 0, 50)};
			EXPECT_TRUE(Rope->SetRopePoints(Points, 4));
		}
	};
}

TEST(RopeDraw, TheScenesRecordDrawsTheTubeInTheViewersLitModesOnly)
{
	const struct
	{
		const char* What;
		INT RenderMode;
		UBOOL bHitTesting;
		bool bDraws;
	} Cases[] = {
		{"the lit view", 5, 0, true},
		{"the other lit view", 38, 0, true},
		{"a view that draws no such mesh", 7, 0, false},
		{"a hit test", 5, 1, false},
	};
	for (const auto& Case : Cases)
	{
		FRopeScene Scene;
		Scene.Player->RenderMode = Case.RenderMode;
		FDynamicActor Record(Scene.Rope);
		Record.Render(Scene.Node, nullptr, FShadowLightLists(), nullptr, &Scene.RI, 0, nullptr, Case.bHitTesting, 0);
		const auto Streams = Scene.RI.CallsOf(FRenderCall::SetDynamicStream);
		ASSERT_EQ(Streams.size(), Case.bDraws ? 1u : 0u) << Case.What;
		if (!Case.bDraws) continue;
		// Four rings of seven vertices, and the basic material's pass draws them.
		EXPECT_EQ(Streams[0]->Data.size(), 4 * UERope::RING_VERTICES * sizeof(FSoftBodyVertex)) << Case.What;
		EXPECT_EQ(Scene.RI.PassMaterials(RP_Basic).size(), 1u) << Case.What;
		// In the actor's frame: the world transform of the draw is the actor's.
		const auto Worlds = Scene.RI.CallsOf(FRenderCall::SetTransform);
		ASSERT_FALSE(Worlds.empty()) << Case.What;
		EXPECT_EQ(Worlds.back()->Matrix, Scene.Rope->GetLocalToWorldCoords().ToMatrix()) << Case.What;
	}
}

TEST(RopeDraw, AnActorWithoutARopeOrARopeWithoutAMaterialDrawsNothing)
{
	FRopeScene Scene;
	AActor* Plain = Scene.AddActor();
	Plain->DrawType = Scene.Rope->DrawType;
	FDynamicActor PlainRecord(Plain);
	Scene.Draw(PlainRecord);
	EXPECT_EQ(Scene.RI.CallsOf(FRenderCall::SetDynamicStream).size(), 0u);

	Scene.Rope->ActorMaterial = nullptr;
	FDynamicActor RopeRecord(Scene.Rope);
	Scene.Draw(RopeRecord);
	EXPECT_EQ(Scene.RI.CallsOf(FRenderCall::SetDynamicStream).size(), 0u);
}
