// The level scene render of one camera view: the order of its passes in the
// lit game view (depth first, then colour, then the translucents layer by
// layer, each far to near), the distance-fade view drawn as the lit one with
// the player's mode put back, and the frame's end told once per render.
#include "ActorDrawTestSupport.h"

#include "engine/Scene/DerivedSceneNodes.h"
#include "engine/Scene/LevelSceneRender.h"
#include "engine/Scene/SceneVisit.h"
#include "engine/World/Model.h"
#include "engine/Level/CubemapSampleInfo.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"

#include <algorithm>
#include "engine/Render/ProceduralShaders.h"
#include "engine/Render/ProceduralTexture.h"

#include <gtest/gtest.h>

#include <string>

using namespace drawtest;

namespace
{
	// Counts its renders; one that asks again asks for its texture during its first render, as a material drawn into it would.
	class UQueueTestShader : public UProceduralShader
	{
		DECLARE_CLASS(UQueueTestShader, UProceduralShader, 0, EngineTest)
	public:
		INT Renders = 0;
		UViewport* Viewport = nullptr;
		UBOOL AsksAgain = 0;
		UBOOL Render(FRenderInterface* RI, UProceduralTexture* Target) override
		{
			if (++Renders == 1 && AsksAgain) appNoteProceduralTextureInUse(Viewport, Target);
			Target->BeginRender(RI);
			Target->ClearTarget(RI);
			Target->EndRender(RI);
			return 1;
		}
	};
	IMPLEMENT_CLASS(UQueueTestShader)

	// Which actor each world transform placed, in which pass mode and draw pass.
	class FPassRecorder : public FDrawRecorder
	{
	public:
		struct FDraw
		{
			FVector Origin;
			INT PassMode;
			INT DrawPass;
			INT Stencil;
			UBOOL Mirrored;
			INT ViewMode;
			INT Glow;
		};
		std::vector<FDraw> Draws;
		// The glow level each time the sky's stencil was set in the glow pass.
		std::vector<INT> SkyGlowLevels;
		// The player whose view mode each draw is recorded with, and how far a mirrored view moves it.
		APlayerController* Player = nullptr;
		FVector MirroredViewMoves = FVector(0, 0, 0);
		INT PlayerMode() const { return Player ? Player->RenderMode : -1; }
		// The pass mode each stencil mode was set in.
		std::vector<std::pair<INT, INT>> Stencils;
		INT Stencil = 0;
		void SetTransform(INT Kind, const FMatrix& Matrix, FLOAT LocalW, FLOAT FacingSign) override
		{
			const FVector Origin(Matrix.M[3][0], Matrix.M[3][1], Matrix.M[3][2]);
			if (Kind == TT_World && !Origin.IsZero()) Draws.push_back({ Origin, PassMode, DrawPass, Stencil, Mirrored, PlayerMode(), GlowLevel });
			FDrawRecorder::SetTransform(Kind, Matrix, LocalW, FacingSign);
		}
		// Each mirror material's draw: the pass mode it came in and whether a mirrored view was drawing.
		struct FMirrorDraw
		{
			const UMaterial* Material;
			INT PassMode;
			UBOOL Mirrored;
			INT ViewMode;
			bool operator==(const FMirrorDraw& O) const { return Material == O.Material && PassMode == O.PassMode && Mirrored == O.Mirrored; }
		};
		std::vector<FMirrorDraw> MirrorDraws;
		UBOOL Mirrored = 0;
		void RenderReflectionMaterial(UMaterial* M, FMaterialPassCallback* C) override
		{
			MirrorDraws.push_back({ M, PassMode, Mirrored, PlayerMode() });
			FDrawRecorder::RenderReflectionMaterial(M, C);
		}
		void SetCullMirror(UBOOL Mirror) override
		{
			Mirrored = Mirror;
			if (Mirror && Player) Player->Location += MirroredViewMoves;
			FDrawRecorder::SetCullMirror(Mirror);
		}
		// How often the frame kept its picture for the glow to be added over.
		INT SceneSaves = 0;
		void SaveBackBufferRect(INT, INT) override { ++SceneSaves; }
		void SaveAndPrepareScene(INT, INT) override { ++SceneSaves; }
		void SetStencilMode(INT Mode) override
		{
			Stencil = Mode;
			Stencils.push_back({ Mode, PassMode });
			if (Mode == 1 && PassMode == 11) SkyGlowLevels.push_back(GlowLevel);
			FDrawRecorder::SetStencilMode(Mode);
		}
		// The places drawn in one pass mode and draw pass, in order.
		std::vector<FLOAT> Depths(INT Mode, INT Pass) const
		{
			std::vector<FLOAT> Out;
			for (const FDraw& D : Draws)
				if (D.PassMode == Mode && D.DrawPass == Pass) Out.push_back(D.Origin.X);
			return Out;
		}
	};

	struct FRenderScene
	{
		FDrawScene Scene;
		FLevelSceneRender Render;
		FPassRecorder RI;

		// The actor the camera views from (a cube-map sample's view, say), or none.
		AActor* ViewActor = nullptr;
		FRenderScene()
		{
			Scene.Player->ShowFlags |= SHOW_Actors | SHOW_StaticMeshes;
			RI.Player = Scene.Player;
		}
		// A box of one material ahead of the eye (which looks along +X from the origin).
		AActor* Box(FLOAT Depth, UBOOL Translucent, BYTE Layer = 0)
		{
			UDrawTestMaterial* M = NewDrawObject<UDrawTestMaterial>();
			M->Opaque = !Translucent;
			M->Translucent = Translucent;
			AActor* A = Scene.AddActor(BoxMesh(8.f, { M }));
			A->Location = FVector(Depth, 0, 0);
			A->SortLayer = Layer;
			// The view gathers the actors its zones list: this level has the one zone.
			if (Scene.Model->Zones.Num() == 0) Scene.Model->Zones.AddZeroed();
			Scene.Model->Zones(0).ZoneActors.AddItem(A);
			return A;
		}
		void Draw(UBOOL HitTesting = 0)
		{
			RI.Reset();
			RI.Draws.clear();
			RI.Stencils.clear();
			RI.SkyGlowLevels.clear();
			RI.Stencil = 0;
			RI.MirrorDraws.clear();
			RI.Mirrored = 0;
			FCameraSceneNode Camera(&Scene.SceneViewport, ViewActor, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
			Render.RenderLevel(&Camera, &RI, HitTesting);
		}
		INT FrameEnds() const { return drawtest::FrameEnds(RI); }
	};
}

TEST(LevelSceneRender, TheLitViewDrawsDepthThenColourThenTheTranslucentsByLayerEachFarToNear)
{
	FRenderScene S;
	S.Box(300.f, 0);
	S.Box(100.f, 0);
	S.Box(200.f, 1, 1);
	S.Box(400.f, 1, 1);
	S.Box(150.f, 1, 0);
	S.Box(500.f, 1, 0);
	S.Draw();
	ASSERT_FALSE(S.RI.Draws.empty());
	// The opaque actors lay their depth down first, then draw their colour.
	const std::vector<FLOAT> Depth = S.RI.Depths(1, 1), Colour = S.RI.Depths(0, 1);
	ASSERT_EQ(2u, Depth.size());
	ASSERT_EQ(2u, Colour.size());
	EXPECT_EQ(Depth, Colour);
	size_t FirstColour = 0;
	while (FirstColour < S.RI.Draws.size() && S.RI.Draws[FirstColour].PassMode == 1) ++FirstColour;
	EXPECT_EQ(2u, FirstColour) << "every depth draw before any colour draw";
	// Layer 0 before layer 1, each far to near.
	EXPECT_EQ((std::vector<FLOAT>{ 500.f, 150.f, 400.f, 200.f }), S.RI.Depths(0, 2));
	EXPECT_EQ(6, S.Render.LastFrame().Actors) << "two opaque and four translucent draws; the depth pass is not counted";
}

TEST(LevelSceneRender, TheDistanceFadeViewDrawsAsTheLitViewAndThePlayersModeReadsAsBefore)
{
	FRenderScene S;
	S.Box(100.f, 0);
	S.Scene.Player->RenderMode = 11;
	S.Draw();
	EXPECT_EQ(1u, S.RI.Depths(1, 1).size()) << "the lit view's depth pass ran";
	EXPECT_EQ(11, S.Scene.Player->RenderMode);
	// The frame's end is told once per render.
	EXPECT_EQ(1, S.FrameEnds());

	// Another view mode draws no depth pass.
	S.Scene.Player->RenderMode = 1;
	S.Draw();
	EXPECT_TRUE(S.RI.Depths(1, 1).empty());
	EXPECT_EQ(1u, S.RI.Depths(0, 1).size());
}

TEST(LevelSceneRender, AnActorAskingToBeDrawnLastComesAfterTheOtherOpaqueActors)
{
	FRenderScene S;
	AActor* Last = S.Box(100.f, 0);
	Last->ActorFlags2 |= 0x00200000;
	S.Box(200.f, 0);
	S.Box(300.f, 0);
	S.Draw();
	const std::vector<FLOAT> Colour = S.RI.Depths(0, 1);
	ASSERT_EQ(3u, Colour.size());
	EXPECT_EQ(100.f, Colour.back());
}

TEST(LevelSceneRender, AHitTestDrawsTheActorsButNoClearGlowPassOrEndOfTheFrame)
{
	FRenderScene S;
	S.Box(100.f, 0);
	const struct { INT Mode; INT PassModeOfColour; } Cases[] = { { 5, 0 }, { 10, 3 } };
	for (const auto& C : Cases)
	{
		S.Scene.Player->RenderMode = C.Mode;
		S.Draw(0);
		const size_t Clears = S.RI.CallsOf(FRenderCall::Clear).size();
		EXPECT_EQ(1, S.FrameEnds()) << "mode " << C.Mode;
		S.Draw(1);
		EXPECT_EQ(0, S.FrameEnds()) << "mode " << C.Mode;
		EXPECT_FALSE(S.RI.Depths(C.PassModeOfColour, 1).empty()) << "the actor is drawn for its hits, mode " << C.Mode;
		for (const auto& D : S.RI.Draws) EXPECT_NE(11, D.PassMode) << "no glow pass in a hit test";
		EXPECT_EQ(0u, S.RI.CallsOf(FRenderCall::Clear).size()) << "mode " << C.Mode << " cleared " << Clears << " times when drawn";
	}
}

TEST(LevelSceneRender, TheLevelViewRendersTheQueuedProceduralTexturesOnceBeforeTheLevelAndAskedAgainNextView)
{
	FRenderScene S;
	FSceneTraversal* Saved = appSceneTraversal();
	appSetSceneTraversal(&S.Render);
	S.Scene.Player->Level = S.Scene.Level;
	S.Scene.Player->LevelInfo = S.Scene.Info;
	UQueueTestShader* Shaders[2];
	UProceduralTexture* Textures[2];
	for (INT i = 0; i < 2; ++i)
	{
		Shaders[i] = NewDrawObject<UQueueTestShader>();
		Shaders[i]->Viewport = S.Scene.Viewport;
		Textures[i] = NewDrawObject<UProceduralTexture>();
		Textures[i]->Shader = Shaders[i];
		S.Scene.Info->ProceduralTextures.AddItem(Textures[i]);
	}
	Shaders[0]->AsksAgain = 1;
	S.RI.Reset();
	S.Scene.Node->Render(&S.RI, 1, 0);
	EXPECT_EQ(1, Shaders[0]->Renders);
	EXPECT_EQ(1, Shaders[1]->Renders);
	// Both targets were drawn into inside a state of their own, before the level's view.
	const std::vector<FRenderCall>& Calls = S.RI.Calls;
	size_t FirstTarget = Calls.size(), Pop = Calls.size(), FirstView = Calls.size();
	for (size_t i = 0; i < Calls.size(); ++i)
	{
		if (Calls[i].Kind == FRenderCall::SetRenderTarget && FirstTarget == Calls.size()) FirstTarget = i;
		if (Calls[i].Kind == FRenderCall::PopState && FirstTarget < i && Pop == Calls.size()) Pop = i;
		if (Calls[i].Kind == FRenderCall::SetTransform && Calls[i].Args[0] == TT_View && FirstView == Calls.size()) FirstView = i;
	}
	EXPECT_EQ(2u, S.RI.CallsOf(FRenderCall::SetRenderTarget).size());
	EXPECT_LT(Pop, FirstView) << "the targets' state is gone before the level draws";
	// Asked for again while it rendered: queued for the next view, not rendered twice in this one.
	ASSERT_EQ(1, S.Scene.Info->ProceduralTextures.Num());
	EXPECT_EQ(Textures[0], S.Scene.Info->ProceduralTextures(0));

	// A sky view shares its parent's frame: the queue waits for the level's own view.
	FSkySceneNode Sky(S.Scene.Node, 0, 1.f);
	Sky.Render(&S.RI, 1, 0);
	EXPECT_EQ(1, Shaders[0]->Renders);
	EXPECT_EQ(1, S.Scene.Info->ProceduralTextures.Num());
	S.Scene.Info->ProceduralTextures.Empty();
	appSetSceneTraversal(Saved);
}

namespace
{
	// The screen steps a view asks of the render interface, in order, with their arguments.
	class FScreenStepRecorder : public FPassRecorder
	{
	public:
		std::vector<std::string> Steps;
		UBOOL SceneTexture = 0;
		UBOOL CanUseSceneTexture() override { return SceneTexture; }
		void BeginSceneCapture() override { Steps.push_back("capture"); }
		void EnableSecondTarget() override { Steps.push_back("second target"); }
		void SaveBackBufferRect(INT W, INT H) override { Steps.push_back("save " + std::to_string(W) + "x" + std::to_string(H)); }
		void SaveAndPrepareScene(INT W, INT H) override { Steps.push_back("prepare " + std::to_string(W) + "x" + std::to_string(H)); }
		void DrawScreenNoise(INT W, INT H) override { Steps.push_back("noise " + std::to_string(W) + "x" + std::to_string(H)); }
		void DrawDistortedGlow() override { Steps.push_back("distorted glow"); }
		void ApplyPostProcess(UBOOL Accumulate, UBOOL Alternate) override
		{
			Steps.push_back("post " + std::to_string(Accumulate) + " " + std::to_string(Alternate));
		}
		void ApplyViewGlow() override { Steps.push_back("view glow"); }
		void AddFullGlow() override { Steps.push_back("full glow"); }
		void DrawNoiseOverlay(UTexture* Texture, FColor Color) override
		{
			(void)Texture;
			Steps.push_back("noise overlay " + std::to_string(Color.R) + " " + std::to_string(Color.G) + " " + std::to_string(Color.B));
		}
		void DrawVisionComposite(INT Grid, FLOAT Amplitude) override { Steps.push_back("vision " + std::to_string(Grid) + " " + std::to_string(Amplitude)); }
		void DrawWarpedScene(INT Grid, FLOAT Amplitude) override { Steps.push_back("warp " + std::to_string(Grid) + " " + std::to_string(Amplitude)); }
	};
}

// Each view mode's screen steps: the thermal view's noise and warp over the frame it saved, the rvd
// view's distortion over the scene it prepared, the lit view's HDR frame (added over the glow of its
// glow actors, or their glow added over it without the scene target) with the level's noise when the
// player's render word asks, and the distance-fade view's alternate exposure with the vision picture
// (no noise overlay there); the vision index 3 reads as entry 2 of the level's table.
TEST(LevelSceneRender, EachViewModeRunsItsScreenStepsInOrderWithTheVisionTablesWarp)
{
	FDrawScene Scene;
	Scene.Player->ShowFlags |= SHOW_Actors | SHOW_StaticMeshes;
	FLevelSceneRender Render;
	FScreenStepRecorder RI;
	// A glowing box ahead of the eye, on the level's one zone, for the cases that ask for one.
	UDrawTestMaterial* M = NewDrawObject<UDrawTestMaterial>();
	M->Opaque = 1;
	M->Glow = 1;
	AActor* Glowing = Scene.AddActor(BoxMesh(8.f, { M }));
	Glowing->Location = FVector(100.f, 0, 0);
	if (Scene.Model->Zones.Num() == 0) Scene.Model->Zones.AddZeroed();
	Scene.Model->Zones(0).ZoneActors.AddItem(Glowing);
	const DWORD GlowFlag = 0x2;
	ALevelInfo* Info = Scene.Level->GetLevelInfo();
	ASSERT_NE(Info, nullptr);
	Info->VisionValues[0].Strength = 0.5f;
	Info->VisionValues[1].Strength = 0.25f;
	Info->VisionValues[2].Strength = 0.125f;
	Info->PostNoiseColor = 0xFFC08040u;
	const INT W = Scene.SceneViewport.SizeX, H = Scene.SceneViewport.SizeY;
	const std::string Size = std::to_string(W) + "x" + std::to_string(H);
	const struct
	{
		INT Mode;
		BYTE Vision;
		UBOOL SceneTexture;
		DWORD ScreenOptions;
		UBOOL Glows;
		std::vector<std::string> Steps;
		DWORD RenderOptions;
	} Cases[] = {
		{ 10, 3, 1, 0, 0, { "save " + Size, "noise " + Size, "warp 2 0.125000" }, 0 },
		{ 10, 1, 0, 0, 0, { "save " + Size, "noise " + Size, "warp 1 0.250000" }, 0 },
		{ 42, 0, 1, 0, 0, { "prepare " + Size, "distorted glow", "warp 0 0.500000" }, 0 },
		{ 5, 3, 1, 0, 0, { "capture", "second target", "post 0 0" }, 0 },
		{ 5, 3, 1, 0, 1, { "capture", "second target", "save " + Size, "post 1 0" }, 0 },
		{ 5, 3, 0, 0, 0, {} , 0 },
		{ 5, 3, 0, 0, 1, { "prepare " + Size, "full glow" }, 0 },
		{ 5, 1, 0, 0, 0, { "warp 1 0.250000" }, 0 },
		{ 5, 3, 1, 0, 0, { "capture", "second target", "post 0 0", "noise overlay 192 128 64" }, APlayerController::PRO_NoiseOverlay },
		{ 11, 3, 1, 0, 0, { "capture", "second target", "post 0 1", "vision 2 0.125000" }, APlayerController::PRO_NoiseOverlay },
		{ 11, 3, 1, 0, 0, { "capture", "second target", "post 0 1", "vision 2 0.125000" }, 0 },
		{ 11, 3, 1, 0, 1, { "capture", "second target", "post 0 1", "vision 2 0.125000" }, 0 },
		{ 11, 0, 1, APlayerController::PSCO_ViewGlow, 0, { "capture", "second target", "post 0 1", "view glow", "vision 0 0.500000" }, 0 },
		{ 11, 0, 0, 0, 0, { "vision 0 0.500000" }, 0 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(::testing::Message() << "mode " << C.Mode << ", vision " << INT(C.Vision) << ", scene texture " << C.SceneTexture);
		Scene.Player->RenderMode = C.Mode;
		Scene.Player->VisionIndex = C.Vision;
		Scene.Player->ScreenOptions = C.ScreenOptions;
		Scene.Player->RenderOptions = C.RenderOptions;
		Glowing->ActorFlags4 = C.Glows ? Glowing->ActorFlags4 | GlowFlag : Glowing->ActorFlags4 & ~GlowFlag;
		RI.SceneTexture = C.SceneTexture;
		RI.Reset();
		RI.Steps.clear();
		FCameraSceneNode Camera(&Scene.SceneViewport, nullptr, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
		Render.RenderLevel(&Camera, &RI, 0);
		EXPECT_EQ(RI.Steps, C.Steps);
		EXPECT_EQ(Scene.Player->RenderMode, C.Mode);

		// A hit test runs none of them.
		RI.Steps.clear();
		Render.RenderLevel(&Camera, &RI, 1);
		EXPECT_TRUE(RI.Steps.empty());
	}
}

// The first bit of the player's render word lights the frame fully: the render tells the device so
// (value 0) before anything is drawn, and without it (or without a player) the value is 1, in every
// view mode; whatever the device held before does not stay.
TEST(LevelSceneRender, TheRenderWordsFirstBitSetsTheDeviceValueOfTheFrame)
{
	FDrawScene Scene;
	FLevelSceneRender Render;
	FPassRecorder RI;
	const struct
	{
		INT Mode;
		DWORD RenderOptions;
		DWORD Before, Expected;
	} Cases[] = {
		{ 5, APlayerController::PRO_FullLighting, 1, 0 },
		{ 5, 0, 0, 1 },
		{ 10, APlayerController::PRO_FullLighting | APlayerController::PRO_NoiseOverlay, 1, 0 },
		{ 42, APlayerController::PRO_NoiseOverlay, 0, 1 },
		{ 11, APlayerController::PRO_FullLighting, 1, 0 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(::testing::Message() << "mode " << C.Mode << ", render word " << C.RenderOptions);
		Scene.Player->RenderMode = C.Mode;
		Scene.Player->RenderOptions = C.RenderOptions;
		RI.SetDeviceValue(C.Before);
		FCameraSceneNode Camera(&Scene.SceneViewport, nullptr, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
		Render.RenderLevel(&Camera, &RI, 0);
		EXPECT_EQ(RI.GetDeviceValue(), C.Expected);
	}
}

namespace
{
	// A level whose one wall, ahead of the eye at x = 500, is a sky section, with the sky zone's actor
	// among the actors; the level's views are drawn by the render under test, as the game's are.
	struct FSkyScene : FRenderScene
	{
		FSceneTraversal* Saved = appSceneTraversal();
		FSkyScene()
		{
			appSetSceneTraversal(&Render);
			Box(100.f, 0);
			FBspSurface Surface;
			Surface.PolyFlags = SSF_Sky;
			Scene.Model->Surfaces.AddItem(Surface);
			for (INT i = 0; i < 2; ++i)
			{
				FBspLeaf Leaf;
				Leaf.Zone = 0;
				Scene.Model->Leaves.AddItem(Leaf);
			}
			FBspNode N;
			N.Plane = FPlane(-1, 0, 0, -500);
			N.Surface = 0;
			N.FrontLeaf = 0;
			N.BackLeaf = 1;
			N.FirstVertex = Scene.Model->Vertices.Num();
			N.VertexCount = 4;
			for (const FVector& P : { FVector(500, 100, -100), FVector(500, -100, -100), FVector(500, -100, 100), FVector(500, 100, 100) })
			{
				FBspVertex V;
				V.Point = Scene.Model->Points.AddItem(P);
				Scene.Model->Vertices.AddItem(V);
			}
			Scene.Model->Nodes.AddItem(N);
			SkyZone = NewDrawObject<ASkyZoneInfo>();
			SkyZone->Level = Scene.Level;
			Scene.Level->Actors.AddItem(SkyZone);
			Scene.Model->Zones(0).ZoneActors.AddItem(SkyZone);
		}
		~FSkyScene() { appSetSceneTraversal(Saved); }
		ASkyZoneInfo* SkyZone = nullptr;
		// The box's draws made while the sky's stencil mode was set.
		INT SkyDraws() const
		{
			INT N = 0;
			for (const auto& D : RI.Draws) N += D.Stencil == 1;
			return N;
		}
	};
}

TEST(LevelSceneRender, ASkySectionInViewDrawsItsSkyZonesViewUnderTheSkyStencilInTheModesThatHaveOne)
{
	// Per view mode: the pass modes the sky's stencil was set in (its first pass after the colour pass,
	// its second in the glow pass) and how many of the box's draws the sky view made.
	const struct { const char* Name; INT Mode; UBOOL SkySection; std::vector<INT> SkyPassModes; INT SkyDraws; UBOOL SkySwitch = 1; } Cases[] = {
		{ "the lit view", 5, 1, { 11, 0 }, 1 },
		{ "the unlit view", 1, 1, { 0 }, 1 },
		{ "the thermal view keeps its sky sections", 10, 1, {}, 0 },
		{ "no sky section in view", 5, 0, {}, 0 },
		{ "the player's sky switch off", 5, 1, {}, 0, 0 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FSkyScene S;
		if (!C.SkySection) S.Scene.Model->Surfaces(0).PolyFlags = 0;
		EXPECT_TRUE(S.Scene.Player->RenderOptions & APlayerController::PRO_Sky) << "a player's sky switch starts on";
		if (!C.SkySwitch) S.Scene.Player->RenderOptions &= ~APlayerController::PRO_Sky;
		S.Scene.Player->RenderMode = C.Mode;
		S.Draw();
		std::vector<INT> SkyPassModes;
		for (const auto& [Stencil, PassMode] : S.RI.Stencils)
			if (Stencil == 1) SkyPassModes.push_back(PassMode);
		EXPECT_EQ(C.SkyPassModes, SkyPassModes);
		EXPECT_EQ(C.SkyDraws, S.SkyDraws());
		EXPECT_EQ(0, S.RI.Stencil) << "the stencil mode is put back after the sky";
		EXPECT_EQ(1, S.FrameEnds()) << "the sky's view does not end the frame";
		EXPECT_EQ(C.Mode, S.Scene.Player->RenderMode);
	}
}

// A distance-fade view glows its sky and the actors that always glow at the level's fade glow; any
// other view at the glow level it was given, which the frame gives back either way.
TEST(LevelSceneRender, ADistanceFadeViewGlowsItsSkyAndItsAlwaysGlowingActorsAtTheLevelsFadeGlow)
{
	const struct { const char* Name; INT Mode; INT Glow; } Cases[] = {
		{ "the lit view", 5, 7 },
		{ "the distance-fade view", 11, 200 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FSkyScene S;
		UDrawTestMaterial* M = NewDrawObject<UDrawTestMaterial>();
		M->Opaque = 1;
		M->Glow = 1;
		AActor* Glowing = S.Scene.AddActor(BoxMesh(8.f, { M }));
		Glowing->Location = FVector(250.f, 0, 0);
		Glowing->ActorFlags3 |= 0x1;
		Glowing->ActorFlags4 |= 0x2;
		S.Scene.Model->Zones(0).ZoneActors.AddItem(Glowing);
		ALevelInfo* Info = S.Scene.Level->GetLevelInfo();
		ASSERT_NE(Info, nullptr);
		Info->DistanceFadeGlow = 200;
		S.RI.GlowLevel = 7;
		S.Scene.Player->RenderMode = C.Mode;
		S.Draw();
		EXPECT_EQ(std::vector<INT>{ C.Glow }, S.RI.SkyGlowLevels) << "the sky's glow pass";
		INT AlwaysGlows = 0;
		for (const auto& D : S.RI.Draws)
			if (D.Origin.X == 250.f && D.PassMode == 11 && D.Stencil == 2)
			{
				++AlwaysGlows;
				EXPECT_EQ(C.Glow, D.Glow);
			}
		EXPECT_EQ(1, AlwaysGlows) << "the always-glowing actor draws once in the glow pass, under the always stencil";
		EXPECT_EQ(7, S.RI.GlowLevel) << "the frame's glow level is given back";
	}
}

TEST(LevelSceneRender, AGlowInTheSkyZoneAloneKeepsTheFramesPictureForTheGlow)
{
	const struct { const char* Name; UBOOL SkySection; INT Saves; } Cases[] = {
		{ "the sky is in view", 1, 1 },
		{ "no sky in view: the glow is not seen", 0, 0 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FSkyScene S;
		if (!C.SkySection) S.Scene.Model->Surfaces(0).PolyFlags = 0;
		// High above the eye, ahead of the sky zone's own place: only the sky's view sees it.
		S.SkyZone->Location = FVector(0, 0, 5000);
		S.Scene.Model->Zones(0).ZoneActor = S.SkyZone;
		UDrawTestMaterial* M = NewDrawObject<UDrawTestMaterial>();
		M->Glow = 1;
		AActor* Glowing = S.Scene.AddActor(BoxMesh(8.f, { M }));
		Glowing->Location = FVector(100, 0, 5000);
		Glowing->ActorFlags4 |= 0x2;
		S.Scene.Model->Zones(0).ZoneActors.AddItem(Glowing);
		S.Draw();
		EXPECT_EQ(C.Saves, S.RI.SceneSaves);
	}
}

TEST(LevelSceneRender, ASkyViewDrawsAfterTheFramesOpaqueColourAndBeforeItsTranslucents)
{
	FSkyScene S;
	S.Box(300.f, 1);
	S.Draw();
	// The opaque box: depth, colour, then again in the sky's view; the translucent box after the sky.
	std::vector<std::pair<FLOAT, INT>> Order;
	for (const auto& D : S.RI.Draws)
		if (D.PassMode == 0) Order.push_back({ D.Origin.X, D.Stencil });
	const std::vector<std::pair<FLOAT, INT>> Expected = { { 100.f, 0 }, { 100.f, 1 }, { 300.f, 1 }, { 300.f, 0 } };
	EXPECT_EQ(Expected, Order);
}

namespace
{
	// A level of mirror sections (each of a material of its own) and a box ahead of the eye, whose
	// views are drawn by the render under test.
	struct FMirrorScene : FRenderScene
	{
		FSceneTraversal* Saved = appSceneTraversal();
		FMirrorScene()
		{
			appSetSceneTraversal(&Render);
			Box(100.f, 0);
			for (INT i = 0; i < 2; ++i)
			{
				FBspLeaf Leaf;
				Leaf.Zone = 0;
				Scene.Model->Leaves.AddItem(Leaf);
			}
		}
		~FMirrorScene() { appSetSceneTraversal(Saved); }
		// A mirror on Plane (facing the eye) with these corners, hung under the last node's front.
		UMaterial* AddMirror(const FPlane& Plane, std::initializer_list<FVector> Corners)
		{
			UGHX_reflection_material* M = NewDrawObject<UGHX_reflection_material>();
			FBspSurface Surface;
			Surface.Material = M;
			Surface.Plane = Plane;
			const INT Section = Scene.Model->Surfaces.AddItem(Surface);
			FBspNode N;
			N.Plane = Plane;
			N.Surface = Section;
			N.BackLeaf = 1;
			N.FirstVertex = Scene.Model->Vertices.Num();
			N.VertexCount = static_cast<BYTE>(Corners.size());
			for (const FVector& P : Corners)
			{
				FBspVertex V;
				V.Point = Scene.Model->Points.AddItem(P);
				Scene.Model->Vertices.AddItem(V);
			}
			const INT Index = Scene.Model->Nodes.AddItem(N);
			if (Index > 0) Scene.Model->Nodes(Index - 1).Front = Index;
			else Scene.Model->Nodes(Index).FrontLeaf = 0;
			return M;
		}
		INT MirroredBoxDraws() const
		{
			INT N = 0;
			for (const auto& D : RI.Draws) N += D.Mirrored != 0;
			return N;
		}
	};

	const FPlane AheadPlane(-1, 0, 0, -500);
	const std::initializer_list<FVector> AheadCorners = { FVector(500, 100, -100), FVector(500, -100, -100), FVector(500, -100, 100), FVector(500, 100, 100) };
}

TEST(LevelSceneRender, AMirrorIsMarkedThenItsReflectionDrawnThroughAMirroredViewThenTheMirrorOverIt)
{
	// Per view: the mirror material's draws (pass mode, inside the mirrored view) and the box's draws in the mirror.
	struct FCase
	{
		const char* Name;
		INT Mode;
		UBOOL Sampling;
		UBOOL HitTesting;
		std::vector<std::pair<INT, UBOOL>> MirrorDraws;
		INT MirroredBoxDraws;
	};
	const FCase Cases[] = {
		{ "the lit view", 5, 0, 0, { { 9, 0 }, { 10, 0 } }, 1 },
		{ "the lit view asked in the distance-fade mode", 11, 0, 0, { { 9, 0 }, { 10, 0 } }, 1 },
		{ "a cube-map sample's view marks and resolves but draws no reflection", 5, 1, 0, { { 9, 0 }, { 10, 0 } }, 0 },
		{ "a hit test draws no section, so it finds no mirror to reflect", 5, 0, 1, {}, 0 },
		{ "the thermal view has no mirrors", 10, 0, 0, {}, 0 },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FMirrorScene S;
		UMaterial* Mirror = S.AddMirror(AheadPlane, AheadCorners);
		if (C.Sampling) S.ViewActor = NewDrawObject<ACubemapSampleInfo>();
		S.Scene.Player->RenderMode = C.Mode;
		S.Draw(C.HitTesting);
		std::vector<std::pair<INT, UBOOL>> Draws;
		for (const auto& D : S.RI.MirrorDraws)
		{
			EXPECT_EQ(Mirror, D.Material);
			Draws.push_back({ D.PassMode, D.Mirrored });
		}
		EXPECT_EQ(C.MirrorDraws, Draws);
		EXPECT_EQ(C.MirroredBoxDraws, S.MirroredBoxDraws());
		EXPECT_FALSE(S.RI.Mirrored) << "the mirrored culling is put back";
		EXPECT_EQ(C.HitTesting ? 0 : 1, S.FrameEnds());
		EXPECT_EQ(0, S.RI.PassMode);
	}
}

TEST(LevelSceneRender, AMirrorIsMarkedAndFinishedInTheMirrorModeAndThePlayerIsTheFramesAgainAfter)
{
	// The distance-fade mode draws as the lit view does, in the lit view's mode.
	const std::pair<INT, INT> Cases[] = { { 5, 5 }, { 11, 5 } };
	for (const auto& [Mode, DrawnIn] : Cases)
	{
		SCOPED_TRACE(Mode);
		FMirrorScene S;
		S.AddMirror(AheadPlane, AheadCorners);
		S.Scene.Player->RenderMode = Mode;
		S.Scene.Player->Location = FVector(10, 20, 30);
		// Something in the mirrored view moves the player.
		S.RI.MirroredViewMoves = FVector(0, 0, 500);
		S.Draw();
		ASSERT_EQ(2u, S.RI.MirrorDraws.size());
		for (const auto& D : S.RI.MirrorDraws) EXPECT_EQ(36, D.ViewMode) << "pass " << D.PassMode;
		INT InMirror = 0;
		for (const auto& D : S.RI.Draws)
			if (D.Mirrored)
			{
				++InMirror;
				EXPECT_EQ(DrawnIn, D.ViewMode) << "the world in the mirror is drawn in the frame's mode";
			}
		EXPECT_EQ(1, InMirror);
		EXPECT_EQ(Mode, S.Scene.Player->RenderMode);
		EXPECT_EQ(FVector(10, 20, 30), S.Scene.Player->Location);
	}
}

TEST(LevelSceneRender, TheViewInAMirrorLeavesOutTheMirrorsOfItsOwnPlaneButDrawsTheOthers)
{
	FMirrorScene S;
	// Two mirrors ahead on one plane, the second facing away (the plane seen from its other side), and one to the left.
	UMaterial* A = S.AddMirror(AheadPlane, AheadCorners);
	UMaterial* A2 = S.AddMirror(FPlane(1, 0, 0, 500.5f),
		{ FVector(500.5f, 150, -100), FVector(500.5f, 250, -100), FVector(500.5f, 250, 100), FVector(500.5f, 150, 100) });
	S.Scene.Model->Surfaces(1).PolyFlags |= SSF_TwoSided;
	UMaterial* B = S.AddMirror(FPlane(0, -1, 0, -300), { FVector(350, 300, -50), FVector(450, 300, -50), FVector(450, 300, 50), FVector(350, 300, 50) });
	S.Draw();
	INT Marked = 0, Resolved = 0;
	for (const auto& D : S.RI.MirrorDraws)
	{
		Marked += D.PassMode == 9;
		Resolved += D.PassMode == 10;
		if (!D.Mirrored) EXPECT_NE(D.PassMode, 0) << "no mirror is drawn plainly by the frame's view";
	}
	EXPECT_EQ(3, Marked);
	EXPECT_EQ(3, Resolved);
	// Which mirror each mirrored view was drawn for: the mirror marked last before it.
	const UMaterial* Current = nullptr;
	std::vector<const UMaterial*> Views;
	std::vector<std::pair<const UMaterial*, const UMaterial*>> SeenIn;
	UBOOL WasMirrored = 0;
	for (const auto& D : S.RI.MirrorDraws)
	{
		if (D.PassMode == 9) Current = D.Material;
		if (D.Mirrored) SeenIn.push_back({ Current, D.Material });
		if (D.Mirrored && !WasMirrored) Views.push_back(Current);
		WasMirrored = D.Mirrored;
	}
	for (const auto& [View, Drawn] : SeenIn)
	{
		const bool SamePlane = (View == A || View == A2) == (Drawn == A || Drawn == A2);
		EXPECT_FALSE(SamePlane) << "a view drew a mirror of its own plane";
	}
	// The view in the ahead plane's mirrors sees the left mirror.
	EXPECT_TRUE(std::any_of(SeenIn.begin(), SeenIn.end(), [&](const auto& P) { return (P.first == A || P.first == A2) && P.second == B; }));
	EXPECT_EQ(2u, Views.size()) << "one mirrored view per plane";
}
