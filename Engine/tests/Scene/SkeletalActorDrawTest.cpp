// A mesh actor whose mesh is skeletal draws through its instance when its
// record is rendered: at the actor's place, in the viewing player's render
// mode; in the thermal view through the shared thermal material with the
// actor's heat, in the remote view through the interface's blend with the
// actor's values, and out of the first shadow-depth pass when it asks.
#include "ActorDrawTestSupport.h"
#include "../Anim/SkinnedRibbon.h"

#include "engine/Render/MeshBuiltinMaterials.h"
#include "engine/Session/GameEngine.h"

#include <gtest/gtest.h>

#include <set>

using namespace drawtest;

TEST(SkeletalActorDraw, ARecordOfASkeletalActorDrawsItsSectionsAtTheActorsPlace)
{
	FDrawScene Scene;
	animtest::FSkinnedRibbon Ribbon(24, 2.5f, 0.f);
	ASSERT_EQ(Ribbon.Fault, nullptr);
	AActor* Body = Scene.AddActor();
	Body->DrawType = ADT_Mesh;
	Body->Mesh = Ribbon.Mesh;
	Body->Location = FVector(100, 50, 10);
	FDynamicActor Record(Body);

	Scene.Draw(Record);
	EXPECT_EQ(Scene.RI.Count(FRenderCall::SetBoneMatrices), 2u) << "one upload per section";
	EXPECT_EQ(Scene.RI.CallsOf(FRenderCall::DrawIndexedPrimitive).size(), 2u);
	const std::vector<const FRenderCall*> Transforms = Scene.RI.CallsOf(FRenderCall::SetTransform);
	ASSERT_EQ(Transforms.size(), 1u);
	const FVector Origin(Transforms[0]->Matrix.M[3][0], Transforms[0]->Matrix.M[3][1], Transforms[0]->Matrix.M[3][2]);
	EXPECT_TRUE(Origin.Equals(FVector(100, 50, 10), 1e-3f)) << Origin.X << " " << Origin.Y << " " << Origin.Z;
	USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(Ribbon.Mesh->MeshGetInstance(Body));
	ASSERT_NE(Instance, nullptr);
	EXPECT_EQ(Instance->AnimOwner, nullptr) << "the placement was lent for the draw only";

	// A player outside the lit modes sees nothing of it.
	Scene.Player->RenderMode = 1;
	Scene.RI.Reset();
	Scene.Draw(Record);
	EXPECT_EQ(Scene.RI.CallsOf(FRenderCall::DrawIndexedPrimitive).size(), 0u);
}

namespace
{
	// A skeletal actor on a ribbon whose sections both draw with one test material.
	struct FSkeletalActorScene
	{
		FDrawScene Scene;
		animtest::FSkinnedRibbon Ribbon{ 24, 2.5f, 0.f };
		UDrawTestMaterial* Material = NewDrawObject<UDrawTestMaterial>();
		AActor* Body = nullptr;
		FSkeletalActorScene()
		{
			// The draw reads the actor's values through the links the engine installs as it starts.
			appInstallActorLinks();
			Ribbon.Mesh->Materials(0) = Material;
			Body = Scene.AddActor();
			Body->DrawType = ADT_Mesh;
			Body->Mesh = Ribbon.Mesh;
		}
		void Draw(INT RenderMode)
		{
			Scene.Player->RenderMode = RenderMode;
			Scene.RI.Reset();
			Scene.RI.Overrides.clear();
			FDynamicActor Record(Body);
			Scene.Draw(Record);
		}
		size_t Draws() const { return Scene.RI.CallsOf(FRenderCall::DrawIndexedPrimitive).size(); }
	};

	// Answers the remote-view queries as a placed mesh actor's fields would.
	class ARemoteViewBody : public AActor
	{
		DECLARE_CLASS(ARemoteViewBody, AActor, 0, EngineTest)
	public:
		UBOOL GetMode42Flag() override { return 1; }
		BYTE GetMode42Byte() override { return 102; }
	};
	IMPLEMENT_CLASS(ARemoteViewBody)
}

TEST(SkeletalActorDraw, TheThermalViewDrawsEverySectionThroughTheThermalMaterialWithTheActorsHeat)
{
	FSkeletalActorScene S;
	UMaterial* Source = NewDrawObject<UDrawTestMaterial>();
	S.Material->ColorSource = Source;
	S.Body->ThermalHeat = 4.f;
	S.Draw(10);
	UGHX_thermalvision_material* Thermal = appMeshThermalMaterial();
	EXPECT_EQ(S.Scene.RI.PassMaterials(RP_ThermalVision), std::vector<const void*>(2, Thermal));
	EXPECT_EQ(S.Scene.RI.Count(FRenderCall::SetBoneMatrices), 2u);
	EXPECT_EQ(S.Draws(), 2u);
	EXPECT_EQ(Thermal->WrappedMaterial, S.Material);
	EXPECT_EQ(Thermal->ColorSource, Source) << "the section material's own colour source";
	EXPECT_EQ(Thermal->ThermalValue, -4.f) << "cold unless warm";
	S.Body->ActorFlags4 |= AF4_ThermalWarm;
	S.Draw(10);
	EXPECT_EQ(Thermal->ThermalValue, 4.f);

	// A section without a renderable material still draws, through the plain pass.
	S.Material->Renderable = 0;
	S.Draw(10);
	EXPECT_TRUE(S.Scene.RI.PassMaterials(RP_ThermalVision).empty());
	EXPECT_EQ(S.Scene.RI.Count(FRenderCall::DrawPlainMaterial), 2u);
	EXPECT_EQ(S.Draws(), 2u);
}

TEST(SkeletalActorDraw, TheRemoteViewBlendsRenderableSectionsWithTheActorsValues)
{
	FSkeletalActorScene S;
	ARemoteViewBody* Body = NewDrawObject<ARemoteViewBody>();
	Body->Level = S.Scene.Level;
	Body->LevelInfo = S.Scene.Info;
	Body->DrawType = ADT_Mesh;
	Body->Mesh = S.Ribbon.Mesh;
	Body->HeatIntensity = 0.5f;
	S.Body = Body;
	S.Draw(42);
	ASSERT_EQ(S.Scene.RI.Overrides.size(), 2u);
	for (const FOverrideDraw& O : S.Scene.RI.Overrides)
	{
		EXPECT_EQ(O.Holder, S.Scene.Info) << "the level information holds the remote view's materials";
		EXPECT_EQ(O.Value, 0.5f);
		EXPECT_TRUE(O.Blend);
		EXPECT_FLOAT_EQ(O.Ratio, 0.4f);
	}
	EXPECT_EQ(S.Scene.RI.Count(FRenderCall::SetBoneMatrices), 2u);

	// Sections without a renderable material are not drawn at all.
	S.Material->Renderable = 0;
	S.Draw(42);
	EXPECT_TRUE(S.Scene.RI.Overrides.empty());
	EXPECT_EQ(S.Draws(), 0u);
	EXPECT_EQ(S.Scene.RI.Count(FRenderCall::SetBoneMatrices), 0u);
}

TEST(SkeletalActorDraw, TheFirstShadowDepthPassLeavesOutAnActorWithTheShadowPassBit)
{
	FSkeletalActorScene S;
	S.Scene.RI.RenderMode = 1;
	S.Draw(5);
	EXPECT_EQ(S.Scene.RI.PassMaterials(RP_Depth), std::vector<const void*>(2, appMeshDepthMaterial()));
	S.Body->ActorFlags4 |= AF4_DrawInShadowPass;
	S.Draw(5);
	EXPECT_EQ(S.Draws(), 0u);
	S.Scene.RI.RenderMode = 2;
	S.Draw(5);
	EXPECT_EQ(S.Draws(), 2u) << "the second pass draws it";
}

TEST(SkeletalActorDraw, ACharacterIsLitByTheLevelsCharacterLightOverItsHeadOnTheEyesSide)
{
	// Brightness by the character's kind: full for the first, three tenths (truncated) for the second, none for others.
	struct FCase
	{
		const char* Name;
		DWORD Word2;
		BYTE Level;
		INT Lights;
		BYTE Brightness;
	};
	const FCase Cases[] = {
		{ "the first kind", AF2_IsPlayerPawn, 200, 1, 200 },
		{ "the second kind only", 0x40, 200, 1, 60 },
		{ "both kinds", AF2_IsPlayerPawn | 0x40, 201, 1, 201 },
		{ "the second kind, truncated", 0x40, 255, 1, 76 },
		{ "no character", 0, 200, 0, 0 },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FSkeletalActorScene S;
		S.Scene.Info->CharacterLightBrightness = C.Level;
		S.Scene.Info->CharacterLightHeight = 40.f;
		S.Scene.Info->CharacterLightDistance = 300.f;
		S.Scene.Node->ViewOrigin = FVector(-200, 30, 500);
		S.Body->Location = FVector(100, 50, 10);
		S.Body->ActorFlags2 |= C.Word2;
		S.Draw(5);
		const auto& Seen = S.Material->CharacterLightsSeen;
		ASSERT_EQ(static_cast<size_t>(C.Lights), Seen.size());
		if (!C.Lights) continue;
		EXPECT_EQ(C.Brightness, Seen[0].Brightness);
		EXPECT_EQ(300.f, Seen[0].Radius);
		// Over the eye in the plane, the first bone's height (the ribbon's root at the actor) plus the level's height.
		EXPECT_FLOAT_EQ(-200.f, Seen[0].Location.X);
		EXPECT_FLOAT_EQ(30.f, Seen[0].Location.Y);
		EXPECT_NEAR(50.f, Seen[0].Location.Z, 1e-3f);
	}
}

TEST(SkeletalActorDraw, TheLitDrawMarksACharacterPastTheFullFog)
{
	struct FCase
	{
		const char* Name;
		UBOOL FogOn;
		BYTE FogAmount;
		FVector Place;
		BYTE Beyond;
	};
	const FCase Cases[] = {
		{ "far past the fog's end", 1, 255, FVector(5000, 0, 0), 1 },
		{ "within the fog's end", 1, 255, FVector(500, 0, 0), 0 },
		{ "the eye inside the character", 1, 255, FVector(0, 0, 0), 0 },
		{ "a fog that is not full", 1, 254, FVector(5000, 0, 0), 0 },
		{ "no fog", 0, 255, FVector(5000, 0, 0), 0 },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FSkeletalActorScene S;
		S.Body->Location = C.Place;
		S.Scene.RI.SetFogState(C.FogOn, 0.f, 1000.f, C.FogAmount, FColor(0, 0, 0, 0), 1);
		S.Draw(5);
		ASSERT_EQ(S.Draws(), 2u);
		EXPECT_EQ(C.Beyond, S.Material->CharacterInfoSeen.BeyondFog);
	}
}

// A character under spot lights takes those whose near volumes reach it as projected lights and
// those whose far volumes reach it as the second list, each projected from the mesh's space.
TEST(SkeletalActorDraw, TheLitDrawTakesTheNearSpotsAsProjectedLightsAndTheFarOnesAsTheSecondList)
{
	FLightParams Spot;
	Spot.Kind = 3;
	FSceneLight A(nullptr, Spot, 1.f), B(nullptr, Spot, 1.f);
	A.ShadowMatrix = FMatrix::MakeScale(2.f, 3.f, 4.f);
	const std::vector<FSceneLight*> Near{&A}, Far{&B, &A};
	FSkeletalActorScene S;
	S.Body->Location = FVector(100, 50, 10);
	S.Scene.Player->RenderMode = 5;
	FShadowLightLists Shadowing;
	Shadowing.SpotNear = &Near;
	Shadowing.SpotFar = &Far;
	FDynamicActor Record(S.Body);
	Record.Render(S.Scene.Node, nullptr, Shadowing, nullptr, &S.Scene.RI, 0, nullptr, 0);
	ASSERT_EQ(S.Draws(), 2u);
	EXPECT_EQ(Near, S.Material->CharacterInfoSeen.ProjectedLights);
	EXPECT_EQ(Far, S.Material->CharacterInfoSeen.SecondProjectedLights);
	EXPECT_EQ(0, S.Material->CharacterInfoSeen.LightingMode) << "projected lights leave no per-pixel light set";
	EXPECT_NE(FMatrix(), A.CombinedLightMatrix);
	EXPECT_NE(A.ShadowMatrix.Transpose(), A.CombinedLightMatrix) << "the picture is projected from the mesh's space, not the world's";
}

// A character takes the point lights whose near volumes reach it as its first point list and those
// whose far volumes reach it as the second, each ranked by its strength at the first bone; the
// character light stands in both. Simple lights and lamps that reach it with neither volume are left out.
TEST(SkeletalActorDraw, TheLitDrawTakesTheNearPointLightsFirstAndTheFarOnesSecondEachRankedAtTheFirstBone)
{
	FLightParams Simple, Point;
	Point.Kind = 2;
	Point.Brightness = 200;
	const FVector Root(100, 50, 10);
	// Five lights of the near list are ranked at the bone; the far list of
	// three is too short to be reordered.
	struct FLamp
	{
		FVector Offset;
		FLOAT Radius;
	};
	const FLamp Lamps[] = {
		{ FVector(250, 0, 0), 300.f },  // Weak
		{ FVector(0, 0, 400), 300.f },  // Out: past its radius
		{ FVector(0, 40, 0), 300.f },   // Strong
		{ FVector(-120, 0, 0), 300.f }, // Mid
		{ FVector(0, 0, 60), 50.f },    // Short: past its own, shorter radius
	};
	std::vector<ALight*> Actors;
	std::vector<FSceneLight> Lights;
	Lights.reserve(5);
	for (const FLamp& L : Lamps)
	{
		ALight* Actor = worldtest::NewObject<ALight>();
		Actor->LightBrightness = 200.f;
		Actor->LightRadius = L.Radius;
		Actors.push_back(Actor);
		Lights.emplace_back(Actor, Point, 1.f);
		Lights.back().Location = Root + L.Offset;
		Lights.back().Radius = L.Radius;
	}
	FSceneLight* Weak = &Lights[0];
	FSceneLight* Out = &Lights[1];
	FSceneLight* Strong = &Lights[2];
	FSceneLight* Mid = &Lights[3];
	FSceneLight* Short = &Lights[4];
	FSceneLight A(nullptr, Simple, 1.f);
	const std::vector<FSceneLight*> Vertex{&A}, Points{Weak, Out, Strong, Mid, Short}, Near{Weak, Out, Strong, Mid, Short},
		Far{Weak, Strong};
	const struct { const char* Name; DWORD Word2; } Cases[] = {
		{ "no character light", 0 },
		{ "with the character light", AF2_IsPlayerPawn },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FSkeletalActorScene S;
		S.Scene.Info->CharacterLightBrightness = 255;
		S.Scene.Info->CharacterLightHeight = 20.f;
		S.Scene.Info->CharacterLightDistance = 300.f;
		S.Scene.Node->ViewOrigin = FVector(100, 50, 500);
		S.Scene.Player->RenderMode = 5;
		S.Body->Location = Root;
		S.Body->ActorFlags2 |= C.Word2;
		FShadowLightLists Shadowing;
		Shadowing.Point = &Points;
		Shadowing.PointNear = &Near;
		Shadowing.PointFar = &Far;
		FDynamicActor Record(S.Body);
		Record.Render(S.Scene.Node, &Vertex, Shadowing, nullptr, &S.Scene.RI, 0, nullptr, 0);
		ASSERT_EQ(S.Draws(), 2u);
		const FPrimitiveLightInfo& Seen = S.Material->CharacterInfoSeen;
		const INT Lead = C.Word2 ? 1 : 0;
		ASSERT_EQ(static_cast<size_t>(5 + Lead), Seen.ListC.size());
		ASSERT_EQ(static_cast<size_t>(2 + Lead), Seen.SecondPointLights.size());
		// The character light, straight over the bone, is the strongest of all.
		if (Lead) EXPECT_EQ(Seen.ListC[0], Seen.SecondPointLights[0]);
		EXPECT_EQ((std::vector<FSceneLight*>{Strong, Mid, Weak}), std::vector<FSceneLight*>(Seen.ListC.begin() + Lead, Seen.ListC.begin() + Lead + 3))
			<< "the stronger at the bone first";
		// The two out of reach weigh nothing and come last, in either order.
		EXPECT_EQ((std::set<FSceneLight*>{Out, Short}), std::set<FSceneLight*>(Seen.ListC.begin() + Lead + 3, Seen.ListC.end()));
		EXPECT_EQ(0.f, Out->RankWeightA);
		EXPECT_GT(Strong->RankWeightA, Mid->RankWeightA);
		EXPECT_EQ((std::vector<FSceneLight*>{Weak, Strong}), std::vector<FSceneLight*>(Seen.SecondPointLights.begin() + Lead, Seen.SecondPointLights.end()))
			<< "three lights keep their order";
		EXPECT_GT(Strong->RankWeightB, Weak->RankWeightB) << "each list weighs into its own slot";
		if (Lead) EXPECT_FLOAT_EQ(30.f, S.Material->CharacterLightsSeen[0].Location.Z);
	}
	for (ALight* Actor : Actors) delete Actor;
}

TEST(SkeletalActorDraw, ACharacterTakesPartInShadowsUnlessTheSessionTheDeviceOrTheActorRefuses)
{
	struct FCase
	{
		const char* Name;
		UBOOL LocalCoop;
		DWORD DeviceValue;
		DWORD Word3;
		BYTE PlayerShadows;
		BYTE Receives, Casts;
	};
	const FCase Cases[] = {
		{ "a plain single-player view", 0, 0, 0, PSO_CharacterShadows, 1, 1 },
		{ "a local split-screen session", 1, 0, 0, PSO_CharacterShadows, 0, 1 },
		{ "the device's shadowless mode", 0, 1, 0, PSO_CharacterShadows, 0, 0 },
		{ "an actor that receives none", 0, 0, AF3_NoShadowReceive, PSO_CharacterShadows, 0, 1 },
		{ "an actor that casts none", 0, 0, AF3_NoShadowCast, PSO_CharacterShadows, 1, 0 },
		{ "a player who wants no character shadows", 0, 0, 0, 0, 1, 0 },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FSkeletalActorScene S;
		UGameEngine* Engine = NewDrawObject<UGameEngine>();
		Engine->CoopSession = C.LocalCoop;
		Engine->NetworkSession = 0;
		S.Scene.Level->Engine = Engine;
		S.Scene.RI.SetDeviceValue(C.DeviceValue);
		S.Body->ActorFlags3 |= C.Word3;
		S.Scene.Player->ShadowOptions = C.PlayerShadows;
		S.Draw(5);
		ASSERT_EQ(S.Draws(), 2u);
		EXPECT_EQ(C.Receives, S.Material->CharacterInfoSeen.Flag52);
		EXPECT_EQ(C.Casts, S.Material->CharacterInfoSeen.Flag55);
	}
	// A network co-operative session is no split screen.
	FSkeletalActorScene S;
	UGameEngine* Engine = NewDrawObject<UGameEngine>();
	Engine->CoopSession = 1;
	Engine->NetworkSession = 1;
	S.Scene.Level->Engine = Engine;
	S.Draw(5);
	EXPECT_EQ(1, S.Material->CharacterInfoSeen.Flag52);
}

namespace
{
	// A zone a quarter through its fade.
	class AFadingZone : public AZoneInfo
	{
		DECLARE_CLASS(AFadingZone, AZoneInfo, 0, EngineTest)
	public:
		FLOAT GetFadeRatio() override { return 0.25f; }
	};
	IMPLEMENT_CLASS(AFadingZone)
}

TEST(SkeletalActorDraw, ACharacterInAFadingZoneTakesTheZonesFadeAndOpacity)
{
	FSkeletalActorScene S;
	const INT Zone = S.Scene.AddZone(0, 0, 0);
	AFadingZone* Info = NewDrawObject<AFadingZone>();
	S.Scene.Model->Zones(Zone).ZoneActor = Info;
	S.Body->Region.ZoneNumber = Zone;
	S.Draw(5);
	EXPECT_EQ(0.f, S.Material->CharacterInfoSeen.Fade) << "a zone that is not fading gives nothing";
	EXPECT_EQ(0.f, S.Material->CharacterInfoSeen.Opacity);

	Info->ZoneFade = 102;
	S.Draw(5);
	EXPECT_FLOAT_EQ(0.75f, S.Material->CharacterInfoSeen.Fade);
	EXPECT_FLOAT_EQ(0.4f, S.Material->CharacterInfoSeen.Opacity);

	// The depth pre-pass fills no lighting: a section that still draws in it carries none of the fade.
	S.Material->Pass1 = 0;
	S.Scene.RI.PassMode = 1;
	S.Material->CharacterInfoSeen = FPrimitiveLightInfo();
	S.Draw(5);
	ASSERT_EQ(S.Draws(), 2u);
	EXPECT_EQ(0.f, S.Material->CharacterInfoSeen.Opacity);
}
