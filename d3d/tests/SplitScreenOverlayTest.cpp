// Two players on one machine: each half of the window draws its view, and the
// present lays the interactions and the frame statistics over the whole window.
// On the recording device the frames and view rectangles of the overlay; on
// the GL device under Mesa the picture it leaves.
#include "D3DDeviceFixture.h"

#include "engine/Canvas/UnCanvas.h"
#include "engine/Canvas/SceneRenderer.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Scene/SceneNode.h"
#include "engine/Session/GameEngine.h"
#include "engine/Session/UnEngine.h"

#include "PngImage.h"

using namespace d3d9;

namespace
{
	// A view rectangle of the render interface, with the viewport it was read for.
	struct FSeenView
	{
		const UViewport* Viewport;
		INT X, Y, W, H;
		bool operator==(const FSeenView& O) const { return Viewport == O.Viewport && X == O.X && Y == O.Y && W == O.W && H == O.H; }
	};
	std::ostream& operator<<(std::ostream& Os, const FSeenView& S) { return Os << S.Viewport << " " << S.X << "," << S.Y << " " << S.W << "x" << S.H; }

	FSeenView ViewOf(UViewport* V)
	{
		FSeenView S{ V, 0, 0, 0, 0 };
		if (V->RenderInterface) V->RenderInterface->GetViewport(S.X, S.Y, S.W, S.H);
		return S;
	}

	// Fills a canvas rectangle of the 640 x 480 screen with a texture, when one is given.
	struct FCanvasFill
	{
		UTexture* Texture = nullptr;
		FLOAT X = 0, Y = 0, XL = 0, YL = 0;
		void Draw(UViewport* V) const
		{
			UCanvas* Canvas = Cast<UCanvas>(V->Canvas);
			if (!Texture || !Canvas) return;
			Canvas->Reset();
			Canvas->DrawTile(Texture, X, Y, XL, YL, 0, 0, 4, 4, 0, FPlane(1, 1, 1, 1), FPlane(0, 0, 0, 0));
		}
	};
}

// The interactions of both halves: what each post-render saw, and what it draws.
class UD3DOverlayTestMaster : public UObject, public FEngineInteractionMaster
{
	DECLARE_CLASS(UD3DOverlayTestMaster, UObject, 0, D3DTest)
	std::vector<FSeenView> Seen;
	std::map<const UViewport*, FCanvasFill> Fills;
	UBOOL Key(UViewport*, INT) override { return 0; }
	UBOOL InputEvent(UViewport*, INT, INT, FLOAT) override { return 0; }
	void PostRender(UViewport* V) override
	{
		Seen.push_back(ViewOf(V));
		if (auto It = Fills.find(V); It != Fills.end()) It->second.Draw(V);
	}
	UObject* AddInteraction(const TCHAR*, UViewport*) override { return nullptr; }
	void RemoveInteraction(UObject*) override {}
};
IMPLEMENT_CLASS(UD3DOverlayTestMaster)

namespace
{
	// The frame statistics: where they were drawn, and what they draw.
	struct FStatisticsProbe : FSceneTraversal
	{
		std::vector<FSeenView> Seen;
		FCanvasFill Fill;
		void DrawFrameStatistics(FSceneViewport& View) override
		{
			Seen.push_back(ViewOf(View.Viewport));
			Fill.Draw(View.Viewport);
		}
	};

	// A window of Width x Height split into two halves of one device, after the window opened whole.
	template <class Base, class EngineClass = UD3DTestEngine> class SplitWindowTest : public Base
	{
	protected:
		void SetUp() override
		{
			Base::SetUp();
			if (this->IsSkipped()) return;
			Engine = static_cast<EngineClass*>(UObject::ConstructObject(EngineClass::StaticClass(), GTransientPackage));
			Master = static_cast<UD3DOverlayTestMaster*>(UObject::ConstructObject(UD3DOverlayTestMaster::StaticClass(), GTransientPackage));
			this->Client->Engine = Engine;
			appSetSceneTraversal(&Statistics);
		}
		void TearDown() override
		{
			appSetSceneTraversal(nullptr);
			// The fixture's device goes with the first viewport alone.
			if (Second) Second->RenderDevice = nullptr;
			if (Engine)
			{
				for (UViewport* V : this->Client->Viewports) V->InteractionMaster = nullptr;
				this->Client->Engine = nullptr;
			}
			Base::TearDown();
			delete Master;
			delete Engine;
		}
		// The first viewport opens the window whole; then the game halves it for two players.
		bool OpenSplit(INT Width, INT Height)
		{
			if (!this->Open(Width, Height)) return false;
			this->Device->EndStartupPhase();
			Engine->CoopSession = 1;
			Second = this->Client->NewViewport(TEXT("D3DTestViewport1"), 1);
			Second->RenderDevice = this->Device;
			for (UViewport* V : { this->Viewport, Second })
			{
				V->SizeX = Width / 2;
				V->SizeY = Height;
				V->InteractionMaster = Master;
			}
			Second->OriginX = Width / 2;
			return true;
		}
		// Each half's view drawn as the camera does, then the present; Clears give each half's colour.
		void SplitFrame(const FColor* Clears = nullptr)
		{
			INT Half = 0;
			for (UViewport* V : { this->Viewport, Second })
			{
				FRenderInterface* RI = this->Device->Lock(V, nullptr, nullptr);
				ASSERT_NE(RI, nullptr);
				if (Clears) RI->Clear(1, Clears[Half], 1, 1.0f, 1, 0);
				this->Device->Unlock(RI);
				++Half;
			}
			this->Device->Present(this->Viewport, 0);
		}

		EngineClass* Engine = nullptr;
		UD3DOverlayTestMaster* Master = nullptr;
		UViewport* Second = nullptr;
		FStatisticsProbe Statistics;
	};

	using SplitScreenOverlayTest = SplitWindowTest<d3dtest::DeviceTest>;
	using GLSplitScreenOverlayTest = SplitWindowTest<d3dtest::GLDeviceTest>;
}

TEST_F(SplitScreenOverlayTest, ThePresentLaysEachHalfsInteractionsAndTheStatisticsOverTheWholeWindow)
{
	ASSERT_TRUE(OpenSplit(64, 48));
	UViewport* First = Viewport;
	const FSeenView WholeFirst{ First, 0, 0, 64, 48 }, WholeSecond{ Second, 0, 0, 64, 48 };
	const struct
	{
		const char* Name;
		UBOOL Network, Overlay, Owner;
		INT OwnerIndex;
		std::vector<FSeenView> PostRenders;
		std::vector<FSeenView> Statistics;
	} Cases[] = {
		{ "both halves", 0, 1, 0, 0, { WholeFirst, WholeSecond }, { WholeFirst } },
		{ "the second owns the overlay", 0, 1, 1, 1, { WholeSecond }, { WholeFirst } },
		{ "the first owns the overlay", 0, 1, 1, 0, { WholeFirst }, { WholeFirst } },
		{ "the overlay switched off", 0, 0, 0, 0, {}, {} },
		{ "a networked game: each machine has its own window", 1, 1, 0, 0, {}, {} },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Engine->NetworkSession = C.Network;
		Engine->SplitScreenOverlay = C.Overlay;
		Client->HasOverlayOwner = C.Owner;
		Client->OverlayViewportIndex = C.OwnerIndex;
		Master->Seen.clear();
		Statistics.Seen.clear();
		// The halves' own frames draw no interactions.
		for (UViewport* V : { First, Second })
		{
			Device->Unlock(Device->Lock(V, nullptr, nullptr));
		}
		DeviceObserver O = Observer();
		O.ClearCalls();
		Device->Present(First, 0);
		EXPECT_EQ(Master->Seen, C.PostRenders);
		EXPECT_EQ(Statistics.Seen, C.Statistics);
		// Two frames of the halves and one of the statistics, each back in its half's view, all before the present.
		const INT Frames = C.Statistics.empty() ? 0 : 3;
		EXPECT_EQ(Count(O, "BeginScene"), Frames);
		EXPECT_EQ(Count(O, "EndScene"), Frames);
		std::vector<std::string> Views;
		size_t LastEndScene = 0, PresentAt = 0;
		for (size_t i = 0; i < O.Calls().size(); ++i)
		{
			const std::string& Call = O.Calls()[i];
			if (Call.rfind("EndScene", 0) == 0) LastEndScene = i;
			if (Call.rfind("Present", 0) == 0) PresentAt = i;
			// The rectangle without its depth range.
			if (Call.rfind("SetViewport(", 0) == 0) Views.push_back(Call.substr(0, Call.find(',', Call.find(',', Call.find(',', Call.find(',') + 1) + 1) + 1)));
		}
		if (Frames) { EXPECT_LT(LastEndScene, PresentAt); }
		std::vector<std::string> Expected;
		if (Frames)
		{
			const std::string Halves[2] = { "SetViewport(0,0,32,48", "SetViewport(32,0,32,48" };
			for (INT i = 0; i < 2; ++i)
			{
				Expected.push_back(Halves[i]);
				if (!C.Owner || C.OwnerIndex == i) Expected.insert(Expected.end(), { "SetViewport(0,0,64,48", Halves[i] });
			}
			Expected.insert(Expected.end(), { Halves[0], "SetViewport(0,0,64,48", Halves[0] });
		}
		EXPECT_EQ(Views, Expected);
		EXPECT_EQ(Count(O, "Present"), 1);
	}
}

TEST_F(SplitScreenOverlayTest, TheEditorShowsTheClientsWholeWindowOfASplitBackBuffer)
{
	ASSERT_TRUE(OpenSplit(64, 48));
	EXPECT_EQ(Client->FullWindowWidth, 64);
	EXPECT_EQ(Client->FullWindowHeight, 48);
	// The game's own halving keeps the window's size.
	ASSERT_TRUE(Device->SetRes(Second, 32, 48, 0));
	EXPECT_EQ(Client->FullWindowWidth, 64);
	const UBOOL WasEditor = GIsEditor;
	for (const UBOOL Coop : { 1, 0 })
	{
		SCOPED_TRACE(Coop);
		Engine->CoopSession = Coop;
		DeviceObserver O = Observer();
		O.ClearCalls();
		GIsEditor = 1;
		Device->Present(Viewport, 0);
		GIsEditor = WasEditor;
		EXPECT_EQ(Count(O, Coop ? "Present(64,48)" : "Present(32,48)"), 1);
	}
}

TEST_F(SplitScreenOverlayTest, TheOverlaysFramesTakeNoStepOfTheShaderCachingScreen)
{
	ASSERT_TRUE(OpenSplit(64, 48));
	ALevelInfo* Info = static_cast<ALevelInfo*>(UObject::ConstructObject(ALevelInfo::StaticClass(), GTransientPackage));
	APlayerController* Player = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), GTransientPackage));
	Player->LevelInfo = Info;
	Info->ShaderSwitchMasks.AddItem(1);
	Device->ShaderLevel = 4;
	Device->BeginShaderCaching();
	for (UViewport* V : { Viewport, Second }) V->Actor = Player;
	// The screen's first step shows its message; the second only waits: one step a drawn half.
	SplitFrame();
	EXPECT_EQ(Device->ShaderCachingStep, 2);
	for (UViewport* V : { Viewport, Second }) V->Actor = nullptr;
	Player->LevelInfo = nullptr;
	delete Player;
	delete Info;
}

TEST_F(GLSplitScreenOverlayTest, TheInteractionsAndStatisticsSpanBothHalvesOfTheWindow)
{
	constexpr INT W = 64, H = 48;
	ASSERT_TRUE(OpenSplit(W, H));
	std::vector<UTexture*> Textures;
	auto Solid = [&](FColor C)
	{
		UTexture* T = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
		T->Format = TEXFMT_RGBA8;
		T->Init(4, 4);
		TArray<BYTE>& Bytes = T->Mips(0).Data.Bytes;
		for (INT p = 0; p < 16; ++p)
		{
			Bytes(4 * p + 0) = C.B;
			Bytes(4 * p + 1) = C.G;
			Bytes(4 * p + 2) = C.R;
			Bytes(4 * p + 3) = 255;
		}
		Textures.push_back(T);
		return T;
	};
	// The first player's band across the top, the second's across the bottom, the statistics at the right edge.
	Master->Fills[Viewport] = { Solid(FColor(220, 40, 20)), 0, 0, 640, 120 };
	Master->Fills[Second] = { Solid(FColor(20, 200, 40)), 0, 360, 640, 120 };
	Statistics.Fill = { Solid(FColor(240, 220, 30)), 560, 200, 80, 80 };
	const FColor Halves[2] = { FColor(90, 90, 90), FColor(0, 0, 96) };
	SplitFrame(Halves);
	Viewport->SizeX = W;
	std::vector<DWORD> Pixels(W * H, 0);
	Device->ReadPixels(Viewport, Pixels.data());
	Viewport->SizeX = W / 2;

	auto Rgb = [&](INT X, INT Y) { return Pixels[static_cast<size_t>(Y) * W + X] & 0x00FFFFFFu; };
	// Probes worked out apart from the picture: the bands reach across both halves.
	EXPECT_TRUE(test::Near(Rgb(2, 4), 0xDC2814u, 1)) << std::hex << Rgb(2, 4);
	EXPECT_TRUE(test::Near(Rgb(W - 3, 4), 0xDC2814u, 1)) << std::hex << Rgb(W - 3, 4);
	EXPECT_TRUE(test::Near(Rgb(2, H - 4), 0x14C828u, 1)) << std::hex << Rgb(2, H - 4);
	EXPECT_TRUE(test::Near(Rgb(W - 3, H - 4), 0x14C828u, 1)) << std::hex << Rgb(W - 3, H - 4);
	// The statistics sit at the window's right edge, over the second half.
	EXPECT_TRUE(test::Near(Rgb(W - 3, H / 2), 0xF0DC1Eu, 1)) << std::hex << Rgb(W - 3, H / 2);
	// Between them, each half's own view.
	EXPECT_EQ(Rgb(8, H / 2), 0x5A5A5Au);
	EXPECT_EQ(Rgb(W / 2 + 4, H / 2), 0x000060u);

	std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
	for (uint32_t& P : Picture) P |= 0xFF000000u;
	const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "split-screen-overlay", W, H, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	Device->Exit();
	for (UTexture* T : Textures) delete T;
}

namespace
{
	// The game's drawing of a split window: each half's scene, and the presents between them.
	struct FHalfScenes : FEngineSceneRenderer
	{
		// Held by value: a copy watches the same device, and the scenes keep no
		// pointer to a test's own observer past its end.
		d3d9::DeviceObserver Observer{nullptr};
		std::vector<std::pair<size_t, const UViewport*>> Drawn;
		void RenderCameraScene(UViewport* V, FRenderInterface*, UObject*, const FVector&, const FRotator&, FLOAT, UBOOL) override
		{
			Drawn.emplace_back(Observer.Calls().size(), V);
		}
	};

	class GameSplitWindowTest : public SplitWindowTest<d3dtest::DeviceTest, UGameEngine>
	{
	protected:
		void SetUp() override
		{
			SplitWindowTest::SetUp();
			if (IsSkipped()) return;
			SavedRunning = GMainLoopRunning;
			GMainLoopRunning = 1;
			appSetSceneRenderer(&Scenes);
		}
		void TearDown() override
		{
			appSetSceneRenderer(nullptr);
			GMainLoopRunning = SavedRunning;
			if (Engine) Engine->Client = nullptr;
			SplitWindowTest::TearDown();
		}
		// One tick of the client: the first half draws, then the second, which alone presents.
		void DrawFrame()
		{
			Engine->Draw(Viewport, 0, nullptr, nullptr);
			Engine->Draw(Second, 1, nullptr, nullptr);
		}
		// The frame's events in order: "0" and "1" for the halves' scenes, "P" for a present.
		std::string Events(const d3d9::DeviceObserver& O) const
		{
			std::vector<std::pair<size_t, char>> All;
			for (const auto& [At, V] : Scenes.Drawn) All.emplace_back(At, V == Viewport ? '0' : '1');
			for (size_t i = 0; i < O.Calls().size(); ++i)
				if (O.Calls()[i].rfind("Present", 0) == 0) All.emplace_back(i, 'P');
			std::stable_sort(All.begin(), All.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
			std::string Out;
			for (const auto& E : All) Out += E.second;
			return Out;
		}

		FHalfScenes Scenes;
		UBOOL SavedRunning = 0;
	};
}

TEST_F(GameSplitWindowTest, AFrameOfTwoPlayersIsPresentedOnceWithBothHalvesWhicheverHalfAsks)
{
	ASSERT_TRUE(OpenSplit(64, 48));
	Engine->Client = Client;
	d3d9::DeviceObserver O = Observer();
	Scenes.Observer = O;
	const FSeenView WholeFirst{ Viewport, 0, 0, 64, 48 }, WholeSecond{ Second, 0, 0, 64, 48 };
	const struct
	{
		const char* Name;
		UBOOL FirstPresents, SecondPresents;
	} Cases[] = {
		{ "the client's tick: the second half asks", 0, 1 },
		{ "every viewport repainted: both halves ask", 1, 1 },
		{ "the first half asks", 1, 0 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Engine->GameFlags &= ~GAMEFLAG_PresentPending;
		for (INT Frame = 0; Frame < 3; ++Frame)
		{
			SCOPED_TRACE(Frame);
			O.ClearCalls();
			Scenes.Drawn.clear();
			Master->Seen.clear();
			Engine->Draw(Viewport, C.FirstPresents, nullptr, nullptr);
			Engine->Draw(Second, C.SecondPresents, nullptr, nullptr);
			// The frame before is shown as this one begins: both its halves are in it.
			EXPECT_EQ(Events(O), Frame == 0 ? "01" : "P01");
			const std::vector<FSeenView> Overlay = Frame == 0 ? std::vector<FSeenView>{} : std::vector<FSeenView>{ WholeFirst, WholeSecond };
			EXPECT_EQ(Master->Seen, Overlay);
		}
	}
}

TEST_F(GameSplitWindowTest, AVideoInASplitWindowHasItsInteractionsDrawnOnceOverTheWholeWindow)
{
	ASSERT_TRUE(OpenSplit(64, 48));
	Engine->Client = Client;
	Client->InteractionMaster = Master;
	d3d9::DeviceObserver O = Observer();
	Scenes.Observer = O;
	std::vector<UCanvas*> Canvases;
	for (UViewport* V : { Viewport, Second })
	{
		UCanvas* Canvas = static_cast<UCanvas*>(UObject::ConstructObject(UCanvas::StaticClass(), GTransientPackage));
		Canvas->Viewport = V;
		V->Canvas = Canvas;
		Canvases.push_back(Canvas);
	}
	const FSeenView WholeFirst{ Viewport, 0, 0, 64, 48 }, WholeSecond{ Second, 0, 0, 64, 48 };
	const FSeenView HalfFirst{ Viewport, 0, 0, 32, 48 }, HalfSecond{ Second, 0, 0, 32, 48 };
	const struct
	{
		const char* Name;
		UBOOL Overlay;
		std::vector<FSeenView> Drawn;
	} Cases[] = {
		{ "the present lays them over the window", 1, { WholeFirst, WholeSecond } },
		{ "without the overlay each half draws its own", 0, { HalfFirst, HalfSecond } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Engine->SplitScreenOverlay = C.Overlay;
		Engine->GameFlags &= ~GAMEFLAG_PresentPending;
		Master->Seen.clear();
		// A frame of the halves' videos, then the next frame's first half, which shows it.
		for (UViewport* V : { Viewport, Second })
		{
			Cast<UCanvas>(V->Canvas)->VideoPlaying = 1;
			Engine->Draw(V, V == Second, nullptr, nullptr);
		}
		for (UCanvas* Canvas : Canvases) Canvas->VideoPlaying = 0;
		Engine->Draw(Viewport, 0, nullptr, nullptr);
		EXPECT_EQ(Master->Seen, C.Drawn);
	}
	for (UViewport* V : { Viewport, Second }) V->Canvas = nullptr;
	for (UCanvas* Canvas : Canvases) delete Canvas;
	Client->InteractionMaster = nullptr;
}
