// The canvas's view of one actor: only that actor is drawn, and in the lit
// view modes it takes the frame's records of the lights listed in the leaves
// it touches that reach its sphere, strongest first.
#include "ActorDrawTestSupport.h"

#include "engine/Level/Light.h"
#include "engine/Scene/DerivedSceneNodes.h"
#include "engine/Scene/SceneLight.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace drawtest;

namespace
{
	// Hands out the frame's light records the test made.
	struct FFrameRecords : FSceneTraversal
	{
		std::map<const ALight*, std::unique_ptr<FSceneLight>> Records;
		FSceneLight* FrameLightRecord(const ALight* Light) const override
		{
			auto Found = Records.find(Light);
			return Found == Records.end() ? nullptr : Found->second.get();
		}
	};

	class SceneCanvasActorNode : public ::testing::Test
	{
	protected:
		FDrawScene Scene;
		FFrameRecords Frame;
		UDrawTestMaterial* Material = NewDrawObject<UDrawTestMaterial>();
		AActor* Drawn = nullptr;
		AActor* Other = nullptr;
		INT Leaf = 0;

		void SetUp() override
		{
			appSetSceneTraversal(&Frame);
			Leaf = Scene.AddLeaf(Scene.AddZone(0, 0, 64));
			Scene.Model->Leaves(Leaf).LeafIndex1 = 0;
			Scene.SceneViewport.ViewMode = 5;
			Drawn = Scene.AddActor(BoxMesh(10.f, {Material}));
			Drawn->Leaves.AddItem(Leaf);
			// The leaf twice: a light it lists is still taken once.
			Drawn->Leaves.AddItem(Leaf);
			Other = Scene.AddActor(BoxMesh(10.f, {NewDrawObject<UDrawTestMaterial>()}));
			Other->Location = FVector(30.f, 0.f, 0.f);
			Other->Leaves.AddItem(Leaf);
		}
		void TearDown() override { appSetSceneTraversal(nullptr); }

		// A light of the leaf's list at X on the axis, with a record of the frame unless told otherwise.
		ALight* AddLight(FLOAT X, FLOAT Radius, BYTE Brightness, UBOOL Recorded = 1)
		{
			ALight* L = NewDrawObject<ALight>();
			L->Location = FVector(X, 0.f, 0.f);
			Scene.Model->Lights.AddItem(L);
			if (Recorded)
			{
				auto E = std::make_unique<FSceneLight>(L, FLightParams::From(*L), 1.f);
				E->Location = L->Location;
				E->Radius = Radius;
				E->Params.Brightness = Brightness;
				Frame.Records[L] = std::move(E);
			}
			return L;
		}
		FSceneLight* RecordOf(const ALight* L) { return Frame.FrameLightRecord(L); }
		FCanvasActorSceneNode Node() { return FCanvasActorSceneNode(&Scene.SceneViewport, Scene.Player, FVector(-100.f, 0.f, 0.f), FRotator(0, 0, 0), 90.f, Drawn); }
	};
}

TEST_F(SceneCanvasActorNode, TakesTheLightsThatReachTheActorStrongestFirst)
{
	ALight* Far = AddLight(20.f, 100.f, 100);
	ALight* Equal = AddLight(-20.f, 100.f, 100);
	ALight* Near = AddLight(5.f, 100.f, 100);
	// 30^2 + r^2 = 900 + 300 falls short of 40^2, though the radii's sum (47) reaches past 40.
	AddLight(40.f, 30.f, 255);
	AddLight(5.f, 0.f, 255);
	AddLight(5.f, 100.f, 255, 0);
	ALight* OtherGroup = AddLight(5.f, 100.f, 255);
	OtherGroup->ActorFlags4 |= 0x8;
	Scene.Model->Lights.AddItem(nullptr);
	// Past the run's end: not the leaf's.
	AddLight(5.f, 100.f, 255);

	FDynamicActor Record(Drawn);
	ASSERT_NEAR(Record.BoundingSphere.W * Record.BoundingSphere.W, 300.f, 1.f);
	const std::vector<FSceneLight*> Lights = Node().CollectLights(Record.BoundingSphere);
	const std::vector<FSceneLight*> Want = {RecordOf(Near), RecordOf(Equal), RecordOf(Far)};
	EXPECT_EQ(Want, Lights) << "equal strengths: the one met later goes first";
	EXPECT_EQ(98304, RecordOf(Far)->SortPriority) << "round((1 - 400 / 100^2) x 100 x 1024)";

	// The group bit on both sides lets the light in.
	Drawn->ActorFlags4 |= 0x8;
	EXPECT_EQ(std::vector<FSceneLight*>{RecordOf(OtherGroup)}, Node().CollectLights(Record.BoundingSphere));
}

TEST_F(SceneCanvasActorNode, OnlyTheLitViewModesTakeLights)
{
	AddLight(5.f, 100.f, 100);
	FDynamicActor Record(Drawn);
	const struct
	{
		INT ViewMode;
		size_t Lights;
	} Cases[] = {{5, 1}, {7, 1}, {12, 1}, {30, 1}, {38, 1}, {1, 0}, {9, 0}, {10, 0}, {16, 0}};
	for (const auto& C : Cases)
	{
		Scene.SceneViewport.ViewMode = C.ViewMode;
		EXPECT_EQ(C.Lights, Node().CollectLights(Record.BoundingSphere).size()) << "view mode " << C.ViewMode;
	}
}

TEST_F(SceneCanvasActorNode, DrawsTheActorAloneWithItsLights)
{
	ALight* L = AddLight(5.f, 100.f, 100);
	FCanvasActorSceneNode View = Node();
	View.Render(&Scene.RI, 1, 0);
	const std::vector<const FRenderCall*> Transforms = Scene.RI.CallsOf(FRenderCall::SetTransform);
	ASSERT_GE(Transforms.size(), 3u);
	EXPECT_EQ(static_cast<INT>(TT_Projection), Transforms[0]->Args[0]);
	EXPECT_EQ(static_cast<INT>(TT_View), Transforms[1]->Args[0]);
	EXPECT_EQ(1u, Material->Seen.size()) << "the drawn actor's one section";
	EXPECT_EQ(std::vector<FSceneLight*>{RecordOf(L)}, Material->LightsSeen);
	EXPECT_EQ(std::vector<FSceneLight*>{RecordOf(L)}, Material->SecondLightsSeen) << "a collected light also gives its highlight";
	EXPECT_EQ(1u, Scene.RI.Count(FRenderCall::DrawIndexedPrimitive)) << "nothing of the other actor";
	EXPECT_EQ(0, Scene.RI.StateDepth) << "the node pops what it pushed";
}
