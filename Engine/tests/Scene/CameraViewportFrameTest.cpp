// The viewport's work a camera view does around its level: the canvas reset
// and the interactions before, letterbox and split-screen viewports, the
// interactions' drawing and the statistics after; none of it in a hit test
// or in a portal the canvas draws inside the frame.
#include "ActorDrawTestSupport.h"

#include "engine/Canvas/UnCanvas.h"
#include "engine/Client/UnClient.h"
#include "engine/Input/Interactions.h"
#include "engine/Scene/LevelSceneRender.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace drawtest;

namespace
{
	std::vector<std::string> GFrameLog;

	// Logs its two drawing calls; optionally draws a portal of the level from its post-render, as a HUD's script may.
	class UFrameTestInteraction : public UInteraction
	{
		DECLARE_CLASS(UFrameTestInteraction, UInteraction, 0, EngineTest)
		UBOOL DrawsPortal = 0;
		INT PostRenders = 0;
		void PreRender(UObject*) override { GFrameLog.push_back("pre"); }
		void PostRender(UObject*) override
		{
			GFrameLog.push_back("post");
			// Bounded, so that a render that re-enters the frame's work fails here instead of overflowing the stack.
			if (DrawsPortal && ++PostRenders < 3 && Viewport)
				appSceneRenderer()->RenderCameraScene(Viewport, Viewport->RenderInterface, nullptr, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f, 0);
		}
	};
	IMPLEMENT_CLASS(UFrameTestInteraction)

	// A traversal that draws nothing and logs what the level drawing saw.
	class FFrameTraversal : public FSceneTraversal
	{
	public:
		FRecordingRenderInterface* RI = nullptr;
		// The last viewport rectangle set before the level, and the screen matrix of the node then.
		std::vector<INT> ViewportAtLevel;
		FMatrix ScreenAtLevel;
		UBOOL HitTestSeen = 0;
		void RenderLevel(FLevelSceneNode* Node, FRenderInterface*, UBOOL HitTesting) override
		{
			GFrameLog.push_back("level");
			HitTestSeen = HitTesting;
			ScreenAtLevel = Node->WorldToScreen;
			const std::vector<const FRenderCall*> Sets = RI->CallsOf(FRenderCall::SetViewport);
			ViewportAtLevel = Sets.empty() ? std::vector<INT>() : std::vector<INT>(Sets.back()->Args, Sets.back()->Args + 4);
		}
		void DrawFrameStatistics(FSceneViewport&) override { GFrameLog.push_back("stats"); }
	};

	// The traversal a test installs, the one before put back at its end.
	struct FTraversalScope
	{
		FSceneTraversal* Saved = appSceneTraversal();
		explicit FTraversalScope(FSceneTraversal* Traversal) { appSetSceneTraversal(Traversal); }
		~FTraversalScope() { appSetSceneTraversal(Saved); }
	};

	// An interaction master with one logging interaction, the viewport's while it lives.
	struct FFrameInteractions
	{
		UViewport* Viewport;
		UInteractionMaster* Master = static_cast<UInteractionMaster*>(UObject::ConstructObject(UInteractionMaster::StaticClass(), GTransientPackage));
		UFrameTestInteraction* Interaction =
			static_cast<UFrameTestInteraction*>(UObject::ConstructObject(UFrameTestInteraction::StaticClass(), GTransientPackage));
		explicit FFrameInteractions(UViewport* InViewport) : Viewport(InViewport)
		{
			GFrameLog.clear();
			Interaction->Master = Master;
			Master->GlobalInteractions.AddItem(Interaction);
			Viewport->InteractionMaster = Master;
		}
		~FFrameInteractions()
		{
			Viewport->InteractionMaster = nullptr;
			Master->GlobalInteractions.Empty();
		}
	};

	class CameraViewportFrameTest : public ::testing::Test
	{
	protected:
		FDrawScene S;
		FFrameTraversal Traversal;
		FTraversalScope TraversalScope{ &Traversal };
		FFrameInteractions Interactions{ S.Viewport };
		UInteractionMaster* Master = Interactions.Master;
		UCanvas* Canvas = nullptr;

		void SetUp() override
		{
			Traversal.RI = &S.RI;
			Canvas = static_cast<UCanvas*>(UObject::ConstructObject(UCanvas::StaticClass(), GTransientPackage));
			Canvas->Viewport = S.Viewport;
			S.Viewport->Canvas = Canvas;
			S.Viewport->SizeX = S.SceneViewport.SizeX = 1024;
			S.Viewport->SizeY = S.SceneViewport.SizeY = 768;
		}
		void TearDown() override { S.Viewport->Canvas = nullptr; }
		void Draw(UBOOL SubRender = 0)
		{
			S.RI.Reset();
			FCameraSceneNode Camera(&S.SceneViewport, nullptr, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
			Camera.Render(&S.RI, 1, SubRender);
			AfterScreen = Camera.WorldToScreen;
		}
		std::vector<std::vector<INT>> ViewportsSet() const
		{
			std::vector<std::vector<INT>> Out;
			for (const FRenderCall* C : S.RI.CallsOf(FRenderCall::SetViewport)) Out.emplace_back(C->Args, C->Args + 4);
			return Out;
		}
		FMatrix AfterScreen;
	};

	using Rect = std::vector<INT>;

	UBOOL SameMatrix(const FMatrix& A, const FMatrix& B)
	{
		for (INT i = 0; i < 4; ++i)
			for (INT j = 0; j < 4; ++j)
				if (A.M[i][j] != B.M[i][j]) return 0;
		return 1;
	}
}

TEST_F(CameraViewportFrameTest, TheCanvasAndInteractionsComeBeforeTheLevelAndTheirDrawingAndTheStatisticsAfter)
{
	Canvas->ClipWidth = Canvas->ClipHeight = 0.f;
	Draw();
	EXPECT_EQ((std::vector<std::string>{ "pre", "level", "post", "stats" }), GFrameLog);
	EXPECT_EQ(1024.f, Canvas->ClipWidth) << "the canvas was reset to the viewport";
	EXPECT_EQ(768.f, Canvas->ClipHeight);
	EXPECT_FALSE(Traversal.HitTestSeen);

	// A hit test draws the level alone, and tells the level it is one.
	GFrameLog.clear();
	Draw(1);
	EXPECT_EQ((std::vector<std::string>{ "level" }), GFrameLog);
	EXPECT_TRUE(Traversal.HitTestSeen);

	// A view that is not the viewport's frame (a portal, a secondary view) draws the level alone too.
	GFrameLog.clear();
	S.SceneViewport.FrameView = 0;
	Draw();
	EXPECT_EQ((std::vector<std::string>{ "level" }), GFrameLog);
}

TEST_F(CameraViewportFrameTest, ALetterboxDrawsTheLevelInItsBandWithTheMatricesRebuiltBothWays)
{
	Draw();
	const FMatrix Plain = AfterScreen;
	EXPECT_TRUE(ViewportsSet().empty()) << "without letterbox or split screen the viewport stays as the frame set it";

	S.SceneViewport.Letterbox = 1;
	S.SceneViewport.LetterboxScale = 1.5f;
	Draw();
	EXPECT_EQ((Rect{ 0, 128, 1024, 512 }), Traversal.ViewportAtLevel);
	EXPECT_EQ((std::vector<Rect>{ { 0, 128, 1024, 512 }, { 0, 0, 1024, 768 } }), ViewportsSet());
	EXPECT_FALSE(SameMatrix(Plain, Traversal.ScreenAtLevel)) << "the level saw the band's matrices";
	EXPECT_TRUE(SameMatrix(Plain, AfterScreen)) << "and the node has the plain ones back afterwards";
	EXPECT_EQ(1.f, S.SceneViewport.ViewScaleY);
	// The bars are cleared to black, colour only.
	INT ColourOnlyClears = 0;
	for (const FRenderCall* C : S.RI.CallsOf(FRenderCall::Clear)) ColourOnlyClears += C->Args[0] && !C->Args[1] && !C->Args[2];
	EXPECT_EQ(1, ColourOnlyClears);
}

TEST_F(CameraViewportFrameTest, ALetterboxScaleThatWouldDivideByNothingOrOverflowTheScreenKeepsTheWholeView)
{
	const struct { FLOAT Scale; Rect Band; } Cases[] = {
		{ 0.f, { 0, 0, 1024, 768 } },
		{ -2.f, { 0, 0, 1024, 768 } },
		{ std::numeric_limits<FLOAT>::quiet_NaN(), { 0, 0, 1024, 768 } },
		{ 0.5f, { 0, 0, 1024, 768 } },
		{ 1.e30f, { 0, 383, 1024, 1 } },
	};
	S.SceneViewport.Letterbox = 1;
	for (const auto& C : Cases)
	{
		S.SceneViewport.LetterboxScale = C.Scale;
		Draw();
		EXPECT_EQ(C.Band, Traversal.ViewportAtLevel) << "scale " << C.Scale;
	}
}

TEST_F(CameraViewportFrameTest, InSplitScreenTheSecondViewportDrawsItsHalfAndNeitherDrawsTheInteractions)
{
	UClient* Client = static_cast<UClient*>(UObject::ConstructObject(UClient::StaticClass(), GTransientPackage));
	UViewport* First = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), Client));
	UViewport* Second = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), Client));
	Client->Viewports.AddItem(First);
	Client->Viewports.AddItem(Second);
	UCanvas* SecondCanvas = static_cast<UCanvas*>(UObject::ConstructObject(UCanvas::StaticClass(), GTransientPackage));
	SecondCanvas->Viewport = Second;
	Second->Canvas = SecondCanvas;
	Second->InteractionMaster = Master;
	Second->Actor = S.Player;
	Second->SizeX = 512;
	Second->SizeY = 768;
	Second->OriginY = 4;
	S.SceneViewport.Viewport = Second;
	S.SceneViewport.SizeX = 512;
	S.SceneViewport.SplitScreen = 1;
	Draw();
	EXPECT_EQ(512, Second->OriginX);
	EXPECT_EQ(512.f, SecondCanvas->PenX);
	EXPECT_EQ(0.f, SecondCanvas->PenY);
	EXPECT_EQ((Rect{ 512, 4, 512, 768 }), Traversal.ViewportAtLevel);
	EXPECT_EQ((std::vector<std::string>{ "pre", "level" }), GFrameLog) << "split-screen play draws no interactions or statistics over a half";

	Client->Viewports.Empty();
	Second->Canvas = nullptr;
	Second->InteractionMaster = nullptr;
	Second->Actor = nullptr;
}

// The level render installed as the engine's, over a scene whose player views its level.
struct FInstalledLevelRender
{
	FDrawScene S;
	FLevelSceneRender Render;
	FTraversalScope Traversal{ &Render };
	FEngineSceneRenderer* SavedRenderer = appSceneRenderer();
	FFrameInteractions Interactions{ S.Viewport };
	FInstalledLevelRender()
	{
		appSetSceneRenderer(&Render);
		S.Player->Level = S.Level;
		S.Viewport->SizeX = S.Viewport->SizeY = 64;
		S.Viewport->RenderInterface = &S.RI;
	}
	~FInstalledLevelRender()
	{
		S.Viewport->RenderInterface = nullptr;
		S.Viewport->RenderingScene = 0;
		S.Viewport->HitTesting = 0;
		appSetSceneRenderer(SavedRenderer);
	}
	// As the engine draws the viewport's scene.
	void DrawFrame()
	{
		GFrameLog.clear();
		S.RI.Reset();
		S.Viewport->RenderingScene = 1;
		Render.RenderCameraScene(S.Viewport, &S.RI, nullptr, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f, 0);
	}
};

TEST(CameraViewportFrame, APortalTheInteractionsDrawInsideTheFrameDoesNotRunTheFrameAgain)
{
	FInstalledLevelRender L;
	UFrameTestInteraction* Hud = L.Interactions.Interaction;
	Hud->Viewport = L.S.Viewport;
	Hud->DrawsPortal = 1;
	L.DrawFrame();
	EXPECT_EQ(1, Hud->PostRenders) << "the portal drew the level without drawing the interactions again";
	EXPECT_EQ((std::vector<std::string>{ "pre", "post" }), GFrameLog);

	// The interactions drawing a screen of their own, outside the scene (the load screen): the portal is still no frame.
	Hud->PostRenders = 0;
	GFrameLog.clear();
	L.S.Viewport->RenderingScene = 0;
	L.Interactions.Master->PostRender(L.S.Viewport);
	EXPECT_EQ(1, Hud->PostRenders);
	EXPECT_EQ((std::vector<std::string>{ "post" }), GFrameLog);
}

TEST(CameraViewportFrame, AViewportThatIsHitTestingDrawsItsLevelAsAHitTestAndNothingAroundIt)
{
	FInstalledLevelRender L;
	for (const UBOOL HitTesting : { 0, 1 })
	{
		L.S.Viewport->HitTesting = HitTesting;
		L.DrawFrame();
		const std::vector<std::string> Want = HitTesting ? std::vector<std::string>() : std::vector<std::string>{ "pre", "post" };
		EXPECT_EQ(Want, GFrameLog) << "hit testing " << HitTesting;
		EXPECT_EQ(HitTesting ? 0 : 1, FrameEnds(L.S.RI)) << "hit testing " << HitTesting;
	}
}
