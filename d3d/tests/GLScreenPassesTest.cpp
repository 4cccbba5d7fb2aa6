// The screen passes on the OpenGL device under Mesa: the quad of four rows
// stands the picture upright, the down-sample chain averages it level by
// level, the glow of a bright square spreads round it, the HDR frame (basic, separable and
// two-target) blooms and tone-maps and adapts to the scene's luminance, the warped scene moves by its
// grid (also into the first of two colour targets), the bump distortion by its bump map, the noise
// overlay adds its tinted checks, the thermal view's noise checks the view's glow, the view glow spreads
// round a square, the glow sequence adds a square's glow only where the level's mask is clear, and the
// vision picture tints the scene, its glow and the noise on every shader level; each compared with its
// reference picture, with probes that fix what the picture must show.
#include "D3DDeviceFixture.h"

#include "d3d/D3DScreenPasses.h"

#include "PngImage.h"

#include <algorithm>
#include <cstdlib>

using namespace d3d9;

namespace
{
	class GLScreenPassesTest : public d3dtest::GLDeviceTest
	{
	protected:
		// The device at shader level 4 with every screen target, in a Size x Size window.
		bool OpenWithTargets(INT Size)
		{
			if (!OpenAtShaderLevel(Size, Size, 3, 4)) return false;
			return Device->SetRes(Viewport, Size, Size, 0) && Device->Glow[0].Texture;
		}
		FD3DRenderInterface* Begin() { return static_cast<FD3DRenderInterface*>(Device->Lock(Viewport, nullptr, nullptr)); }
		// A Side x Side picture of 32-bit texels, all zero, the test's to fill and delete.
		static UTexture* Picture(INT Side)
		{
			UTexture* T = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
			T->Format = TEXFMT_RGBA8;
			T->Init(Side, Side);
			return T;
		}
		// The same whose texels step a full unit to the right: blue and red full, green at the middle.
		static UTexture* RightStep(INT Side)
		{
			UTexture* T = Picture(Side);
			TArray<BYTE>& Bytes = T->Mips(0).Data.Bytes;
			for (INT i = 0; i + 3 < Bytes.Num(); i += 4)
			{
				Bytes(i + 1) = 128;
				Bytes(i + 2) = 255;
			}
			return T;
		}
		// An 8 x 8 picture of black and white checks, one texel each.
		static UTexture* CheckedNoise()
		{
			UTexture* T = Picture(8);
			TArray<BYTE>& Bytes = T->Mips(0).Data.Bytes;
			for (INT y = 0; y < 8; ++y)
				for (INT x = 0; x < 8; ++x)
					for (INT b = 0; b < 4; ++b) Bytes((y * 8 + x) * 4 + b) = ((x + y) & 1) ? 255 : 0;
			return T;
		}
		// White on the left half of a 64 x 64 frame, a grey band along the top to tell up from down.
		void DrawHalfWhiteWithBand()
		{
			Device->DrawTile(0.0f, 0.0f, 32.0f, 64.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
			Device->DrawTile(0.0f, 0.0f, 64.0f, 8.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f);
		}
		// A dim grey floor and a light far over white drawn into the scene target (or both colour
		// targets) and post-processed.
		std::vector<DWORD> HDRFrame(INT Size, UBOOL TwoTargets)
		{
			FD3DRenderInterface* RI = Begin();
			RI->BeginSceneCapture();
			EXPECT_EQ(Device->BackBufferSurface, TwoTargets ? Device->HDRColor.Surface : Device->HDRScene.Surface);
			if (TwoTargets)
			{
				RI->EnableSecondTarget();
				EXPECT_TRUE(RI->IsSecondTargetActive());
			}
			RI->Clear(1, FColor(0, 0, 0), 1, 1.0f, 1, 0);
			Device->DrawTile(0.0f, 0.0f, 64.0f, 64.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.25f, 0.25f, 0.25f);
			Device->DrawTile(28.0f, 28.0f, 36.0f, 36.0f, 0.0f, 0.0f, 1.0f, 1.0f, 6.0f, 5.0f, 3.0f);
			RI->ApplyPostProcess(0, 0);
			return Finish(RI, Size);
		}
		std::vector<DWORD> Finish(FD3DRenderInterface* RI, INT Size)
		{
			Device->Unlock(RI);
			std::vector<DWORD> Pixels(static_cast<size_t>(Size) * Size, 0);
			Device->ReadPixels(Viewport, Pixels.data());
			Device->Present(Viewport, 0);
			return Pixels;
		}
		static std::string Compare(const char* Name, INT Size, const std::vector<DWORD>& Pixels)
		{
			std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
			for (uint32_t& P : Picture) P |= 0xFF000000u;
			return test::CompareWithReference(GH_TEST_DATA_DIR, Name, Size, Size, Picture);
		}
		static DWORD Rgb(const std::vector<DWORD>& Pixels, INT Size, INT X, INT Y) { return Pixels[static_cast<size_t>(Y) * Size + X] & 0x00FFFFFFu; }
		static INT Red(const std::vector<DWORD>& Pixels, INT Size, INT X, INT Y) { return static_cast<INT>((Rgb(Pixels, Size, X, Y) >> 16) & 0xFF); }
		// The vision picture's level: three grids of a picture stepping right, an 8 x 8 checked noise
		// (entry 14), tint A red, B green, C blue; the view's player sees it.
		void StartVision()
		{
			VisionGrid = RightStep(64);
			VisionNoise = CheckedNoise();
			VisionLevel = static_cast<ALevelInfo*>(UObject::ConstructObject(ALevelInfo::StaticClass(), GTransientPackage));
			while (VisionLevel->EffectTextures.Num() <= 37) VisionLevel->EffectTextures.AddItem(nullptr);
			VisionLevel->EffectTextures(31) = VisionLevel->EffectTextures(34) = VisionLevel->EffectTextures(37) = VisionGrid;
			VisionLevel->EffectTextures(14) = VisionNoise;
			// Bytes blue, green, red, alpha from the low byte.
			VisionLevel->PostVisionTints[0] = 0xFFFF0000u;
			VisionLevel->PostVisionTints[1] = 0xFF00FF00u;
			VisionLevel->PostVisionTints[2] = 0xFF0000FFu;
			VisionPlayer = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), GTransientPackage));
			VisionPlayer->LevelInfo = VisionLevel;
			Viewport->Actor = VisionPlayer;
		}
		// White over the left half of the black frame, drawn as the vision picture with the library's
		// generator seeded the same every time.
		std::vector<DWORD> VisionFrame(FLOAT NoiseStrength)
		{
			VisionLevel->PostVisionNoise = NoiseStrength;
			std::srand(7);
			FD3DRenderInterface* RI = Begin();
			RI->FillGridBuffers();
			RI->Clear(1, FColor(0, 0, 0), 1, 1.0f, 1, 0);
			Device->DrawTile(0.0f, 0.0f, 32.0f, 64.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
			// Rows a pass must not rely on finding: whatever reads c0-c1 sets them itself.
			const FLOAT Stale[8] = { 0.25f, 0.25f, 0.25f, 0.25f, 1.0f, 1.0f, 1.0f, 1.0f };
			Device->Direct3DDevice->SetPixelShaderConstantF(0, Stale, 2);
			RI->DrawVisionComposite(0, 0.0f);
			return Finish(RI, static_cast<INT>(Viewport->SizeX));
		}
		void EndVision()
		{
			Viewport->Actor = nullptr;
			VisionPlayer->LevelInfo = nullptr;
			delete VisionPlayer;
			delete VisionLevel;
			delete VisionNoise;
			delete VisionGrid;
		}
		UTexture* VisionGrid = nullptr;
		UTexture* VisionNoise = nullptr;
		ALevelInfo* VisionLevel = nullptr;
		APlayerController* VisionPlayer = nullptr;
		// A level drawn over the whole view, point for point.
		void ShowOnScreen(FD3DRenderInterface* RI, IDirect3DTexture9* Texture, INT Size)
		{
			RI->SetSceneViewport(Size, Size);
			Device->DrawTexturedQuad(0.0f, 0.0f, static_cast<FLOAT>(Size), static_cast<FLOAT>(Size), 0.0f, 0.0f, 1.0f, 1.0f, Texture, 1.0f, 1.0f, 1.0f);
		}
	};
}

TEST_F(GLScreenPassesTest, TheQuadOfFourRowsDrawsAPictureUpright)
{
	constexpr INT S = 64;
	ASSERT_TRUE(OpenWithTargets(S));
	UTexture* Quadrants = QuadrantTexture();
	FD3DRenderInterface* RI = Begin();
	RI->Clear(1, FColor(0, 0, 0), 1, 1.0f, 1, 0);
	FD3DTexture* T = RI->GetMaterialTexture(Quadrants);
	ASSERT_NE(T, nullptr);
	IDirect3DDevice9* D = Device->Direct3DDevice;
	Device->StateCache.BindPixelShader(Device->Programs.PixelA(PSA_GlowLevelRows));
	const FLOAT Weights[16] = { 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
	D->SetPixelShaderConstantF(0, Weights, 4);
	FLOAT Row[4];
	appQuadTexelOffset(Row, 8, 8, 0);
	const FLOAT Rows[16] = { 1.0f, -1.0f, 0.0f, 1.0f, 1.0f, -1.0f, 0.0f, 1.0f, 1.0f, -1.0f, 0.0f, 1.0f, 1.0f, -1.0f, 0.0f, 1.0f };
	RI->DrawQuadWithTextures(T->GetBaseTexture(), nullptr, nullptr, nullptr, Rows);
	const std::vector<DWORD> Pixels = Finish(RI, S);
	EXPECT_TRUE(test::Near(Rgb(Pixels, S, 8, 8), 0xC81E1Eu, 2)) << "red top left " << std::hex << Rgb(Pixels, S, 8, 8);
	EXPECT_TRUE(test::Near(Rgb(Pixels, S, 56, 8), 0x1E1EC8u, 2)) << "blue top right " << std::hex << Rgb(Pixels, S, 56, 8);
	EXPECT_TRUE(test::Near(Rgb(Pixels, S, 8, 56), 0x1EC81Eu, 2)) << "green bottom left " << std::hex << Rgb(Pixels, S, 8, 56);
	EXPECT_TRUE(test::Near(Rgb(Pixels, S, 56, 56), 0xF0F0F0u, 2)) << "white bottom right";
	const std::string Mismatch = Compare("screen-quad-rows-upright", S, Pixels);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

TEST_F(GLScreenPassesTest, TheDownsampleChainAveragesTheSceneIntoItsLevels)
{
	constexpr INT S = 64;
	ASSERT_TRUE(OpenWithTargets(S));
	FD3DRenderInterface* RI = Begin();
	// Left half red, right half blue, into the scene copy.
	RI->Clear(1, FColor(0, 0, 0), 1, 1.0f, 1, 0);
	Device->DrawTile(0.0f, 0.0f, 32.0f, 64.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f);
	Device->DrawTile(32.0f, 0.0f, 64.0f, 64.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f);
	RI->SaveBackBufferRect(S, S);
	RI->BuildGlowChain(0, 0, S, S, PSA_FourTapAverage, PSA_FourTapAverage, nullptr, 0, 0);
	ShowOnScreen(RI, Device->Glow[2].Texture, S);
	const std::vector<DWORD> Pixels = Finish(RI, S);
	EXPECT_GT(Red(Pixels, S, 8, 32), 200) << "the red half stays red three levels down";
	EXPECT_LT(Red(Pixels, S, 56, 32), 40) << "and the blue half blue";
	const INT Edge = Red(Pixels, S, 32, 32);
	EXPECT_GT(Edge, 40) << "the border is averaged";
	EXPECT_LT(Edge, 215);
	const std::string Mismatch = Compare("screen-downsample-chain", S, Pixels);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

TEST_F(GLScreenPassesTest, TheGlowOfABrightSquareSpreadsRoundIt)
{
	constexpr INT S = 64;
	ASSERT_TRUE(OpenWithTargets(S));
	FD3DRenderInterface* RI = Begin();
	RI->Clear(1, FColor(0, 0, 0), 1, 1.0f, 1, 0);
	Device->DrawTile(24.0f, 24.0f, 40.0f, 40.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
	RI->SaveBackBufferRect(S, S);
	RI->ApplyGlowDefault(S, S);
	RI->SetSceneViewport(S, S);
	RI->AddFullGlow();
	const std::vector<DWORD> Pixels = Finish(RI, S);
	EXPECT_EQ(Rgb(Pixels, S, 32, 32), 0xFFFFFFu) << "the square itself";
	EXPECT_GT(Red(Pixels, S, 22, 32), 20) << "the glow two pixels out";
	EXPECT_GT(Red(Pixels, S, 23, 32), Red(Pixels, S, 22, 32)) << "fading with the distance";
	EXPECT_LT(Red(Pixels, S, 1, 1), 40) << "the far corner stays dark";
	const std::string Mismatch = Compare("screen-glow-of-a-square", S, Pixels);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

// The thermal view's noise: the view's glow put into the scene copy, then drawn back over the view
// darkened and lightened by the level's noise (entry 15, a checked 8 x 8 picture tiled by its size);
// with the library's generator seeded the same, the same picture.
TEST_F(GLScreenPassesTest, TheScreenNoiseDrawsTheViewsGlowBackThroughTheNoise)
{
	constexpr INT S = 64;
	ASSERT_TRUE(OpenWithTargets(S));
	UTexture* Noise = CheckedNoise();
	ALevelInfo* Level = static_cast<ALevelInfo*>(UObject::ConstructObject(ALevelInfo::StaticClass(), GTransientPackage));
	while (Level->EffectTextures.Num() <= 15) Level->EffectTextures.AddItem(nullptr);
	Level->EffectTextures(15) = Noise;
	APlayerController* Player = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), GTransientPackage));
	Player->LevelInfo = Level;
	Viewport->Actor = Player;
	std::srand(11);
	FD3DRenderInterface* RI = Begin();
	RI->Clear(1, FColor(0, 0, 0), 1, 1.0f, 1, 0);
	DrawHalfWhiteWithBand();
	RI->SaveBackBufferRect(S, S);
	RI->DrawScreenNoise(S, S);
	const std::vector<DWORD> Pixels = Finish(RI, S);
	Viewport->Actor = nullptr;
	Player->LevelInfo = nullptr;
	// The noise is a check of whole texels: along a row inside the white half it steps between a
	// darker and a lighter value, a fifth of the glow apart either way.
	INT Low = 255, High = 0;
	for (INT x = 4; x < 20; ++x)
	{
		Low = std::min(Low, Red(Pixels, S, x, 40));
		High = std::max(High, Red(Pixels, S, x, 40));
	}
	EXPECT_GT(High - Low, 40) << "the noise darkens and lightens the glow " << Low << " " << High;
	EXPECT_GT(Low, 100) << "the white half's glow shows through the dark checks";
	EXPECT_LT(Red(Pixels, S, 62, 40), 20) << "the black half stays dark";
	const std::string Mismatch = Compare("screen-noise-over-the-glow", S, Pixels);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	delete Player;
	delete Level;
	delete Noise;
}

// The view glow added to the frame: a white square's glow (the four levels weighed 0.1, 0.4, 0.35,
// 0.15) spreads past its edges over the black frame; drawn straight into the frame without the scene
// target, and through the scene copy back into it with the scene target, the same picture.
TEST_F(GLScreenPassesTest, TheViewGlowSpreadsTheSquaresGlowOverTheFrameWithAndWithoutTheSceneTarget)
{
	constexpr INT S = 64;
	ASSERT_TRUE(OpenWithTargets(S));
	APlayerController* Player = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), GTransientPackage));
	Viewport->Actor = Player;
	for (const BYTE HDR : { BYTE(0), BYTE(1) })
	{
		SCOPED_TRACE(HDR ? "through the scene copy" : "straight into the frame");
		Device->UseHDR = HDR;
		FD3DRenderInterface* RI = Begin();
		ASSERT_EQ(RI->CanUseSceneTexture(), HDR != 0);
		RI->Clear(1, FColor(0, 0, 0), 1, 1.0f, 1, 0);
		Device->DrawTile(24.0f, 24.0f, 40.0f, 40.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
		Device->StateCache.CacheRenderState(CRS_AlphaBlendEnable, 1);
		RI->ApplyViewGlow();
		Device->StateCache.CacheRenderState(CRS_AlphaBlendEnable, 0);
		const std::vector<DWORD> Pixels = Finish(RI, S);
		EXPECT_EQ(Rgb(Pixels, S, 32, 32), 0xFFFFFFu) << "the square itself";
		EXPECT_GT(Red(Pixels, S, 22, 32), 10) << "the glow two pixels out";
		EXPECT_GT(Red(Pixels, S, 23, 32), Red(Pixels, S, 21, 32)) << "fading with the distance";
		EXPECT_LT(Red(Pixels, S, 1, 1), 20) << "the far corner stays dark";
		const std::string Mismatch = Compare("screen-view-glow", S, Pixels);
		EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	}
	Device->UseHDR = 0;
	Viewport->Actor = nullptr;
	delete Player;
}

// The glow sequence of the lit view: the level's mask marks the stencil where its alpha is clear (here
// the left half) without touching colour, and the glow of a white square is then added only there.
TEST_F(GLScreenPassesTest, TheGlowSequenceAddsTheGlowWhereTheLevelsMaskIsClear)
{
	constexpr INT S = 64;
	ASSERT_TRUE(OpenWithTargets(S));
	UTexture* Mask = Picture(8);
	TArray<BYTE>& Bytes = Mask->Mips(0).Data.Bytes;
	for (INT y = 0; y < 8; ++y)
		for (INT x = 4; x < 8; ++x) Bytes((y * 8 + x) * 4 + 3) = 255;
	ALevelInfo* Level = static_cast<ALevelInfo*>(UObject::ConstructObject(ALevelInfo::StaticClass(), GTransientPackage));
	Level->PostMaskTexture = Mask;
	APlayerController* Player = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), GTransientPackage));
	Player->LevelInfo = Level;
	Viewport->Actor = Player;
	FD3DRenderInterface* RI = Begin();
	RI->Clear(1, FColor(0, 0, 0), 1, 1.0f, 1, 0);
	Device->DrawTile(24.0f, 24.0f, 40.0f, 40.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
	RI->DrawStencilMask(S, S);
	std::vector<DWORD> Masked(static_cast<size_t>(S) * S, 0);
	Device->ReadPixels(Viewport, Masked.data());
	RI->SaveBackBufferRect(S, S);
	RI->ApplyGlowDefault(S, S);
	RI->SetSceneViewport(S, S);
	Device->StateCache.CacheRenderState(CRS_AlphaBlendEnable, 1);
	Device->StateCache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
	Device->StateCache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
	RI->CompositeGlow(S, S);
	Device->StateCache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	const std::vector<DWORD> Pixels = Finish(RI, S);
	Viewport->Actor = nullptr;
	Player->LevelInfo = nullptr;
	EXPECT_EQ(Rgb(Masked, S, 20, 32), 0u) << "the mask leaves colour as it was";
	EXPECT_EQ(Rgb(Masked, S, 32, 32), 0xFFFFFFu);
	EXPECT_GT(Red(Pixels, S, 23, 32), 20) << "the glow beside the square where the mask is clear";
	EXPECT_GT(Red(Pixels, S, 23, 32), Red(Pixels, S, 21, 32)) << "fading with the distance";
	EXPECT_EQ(Red(Pixels, S, 40, 32), 0) << "and none beside it where the mask is not";
	EXPECT_EQ(Rgb(Pixels, S, 32, 32), 0xFFFFFFu);
	const std::string Mismatch = Compare("screen-glow-through-the-mask", S, Pixels);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	delete Player;
	delete Level;
	delete Mask;
}

// The basic and the separable HDR frame over one scene: the floor stays as drawn without tone
// mapping, the light blooms round it, and tone mapping changes the exposure.
TEST_F(GLScreenPassesTest, TheHDRFrameBloomsWhatIsOverWhiteAndToneMappingChangesTheExposure)
{
	constexpr INT S = 64;
	ASSERT_TRUE(OpenWithTargets(S));
	ASSERT_TRUE(Device->BloomStrip.Texture);
	ALevelInfo* Level = LevelWithDefaultTexture();
	APlayerController* Player = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), GTransientPackage));
	Player->LevelInfo = Level;
	Viewport->Actor = Player;
	const struct { BYTE Separable; INT Floor; const char* Plain; const char* ToneMapped; } Variants[] = {
		{ 0, 4, "hdr-bloom-without-tone-mapping", "hdr-bloom-tone-mapped" },
		{ 1, 2, "hdr-separable-without-tone-mapping", "hdr-separable-tone-mapped" },
	};
	for (const auto& V : Variants)
	{
		SCOPED_TRACE(V.Plain);
		Device->UseExtendedEffects = V.Separable;
		// Each variant starts its adaptation afresh, on a clock that stands.
		Device->RenderInterface.Adaptation = FD3DAdaptationState{};
		Device->RenderInterface.Adaptation.Clock = [] { return 0.0; };
		std::vector<DWORD> Frames[2];
		for (INT ToneMapping = 0; ToneMapping < 2; ++ToneMapping)
		{
			Device->UseToneMapping = static_cast<BYTE>(ToneMapping);
			Frames[ToneMapping] = HDRFrame(S, 0);
		}
		const std::vector<DWORD>& Plain = Frames[0];
		const INT F = V.Floor;
		EXPECT_TRUE(test::Near(Rgb(Plain, S, F, F), 0x404040u, 3)) << "the floor as drawn " << std::hex << Rgb(Plain, S, F, F);
		EXPECT_GT(Red(Plain, S, 24, 32), Red(Plain, S, F, 32) + 10) << "the light blooms over the floor round it";
		EXPECT_EQ(Rgb(Plain, S, 32, 32), 0xFFFFFFu);
		EXPECT_NE(Rgb(Frames[1], S, F, F), Rgb(Plain, S, F, F)) << "tone mapping exposes the floor for the adapted luminance";
		const std::string PlainMismatch = Compare(V.Plain, S, Plain);
		EXPECT_TRUE(PlainMismatch.empty()) << PlainMismatch;
		const std::string ToneMismatch = Compare(V.ToneMapped, S, Frames[1]);
		EXPECT_TRUE(ToneMismatch.empty()) << ToneMismatch;
	}
	Viewport->Actor = nullptr;
	delete Player;
}

// The warped scene: drawn again through a grid whose vertices all move their texel an eighth of
// the view to the right (blue byte full, amplitude 0.25), the frame's white left half shrinks by an
// eighth; the grid's rows place the picture upright.
TEST_F(GLScreenPassesTest, TheWarpedSceneMovesThePictureByTheGridsOffsets)
{
	constexpr INT S = 64;
	ASSERT_TRUE(OpenWithTargets(S));
	UTexture* Grid = RightStep(64);
	ALevelInfo* Level = static_cast<ALevelInfo*>(UObject::ConstructObject(ALevelInfo::StaticClass(), GTransientPackage));
	while (Level->EffectTextures.Num() <= 37) Level->EffectTextures.AddItem(nullptr);
	Level->EffectTextures(31) = Level->EffectTextures(34) = Level->EffectTextures(37) = Grid;
	APlayerController* Player = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), GTransientPackage));
	Player->LevelInfo = Level;
	Viewport->Actor = Player;
	FD3DRenderInterface* RI = Begin();
	RI->FillGridBuffers();
	RI->Clear(1, FColor(0, 0, 0), 1, 1.0f, 1, 0);
	DrawHalfWhiteWithBand();
	RI->DrawWarpedScene(0, 0.25f);
	const std::vector<DWORD> Pixels = Finish(RI, S);
	Viewport->Actor = nullptr;
	Player->LevelInfo = nullptr;
	EXPECT_GT(Red(Pixels, S, 20, 32), 240) << "still white well inside the left half";
	EXPECT_LT(Red(Pixels, S, 28, 32), 20) << "white no longer: its texel came from the black half";
	EXPECT_LT(Red(Pixels, S, 60, 32), 20);
	EXPECT_TRUE(test::Near(Rgb(Pixels, S, 40, 3), 0x808080u, 3)) << "the band stays on top " << std::hex << Rgb(Pixels, S, 40, 3);
	const std::string Mismatch = Compare("screen-warped-scene", S, Pixels);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	delete Player;
	delete Level;
	delete Grid;
}

// The warp on shader model 2 with the scene in both colour targets: the first target gets the warped
// picture and the second, which holds the over-bright part, none of it (the copy carries no over-bright
// part; a copy into both would bloom every white texel); the HDR frame then shows the warped picture.
TEST_F(GLScreenPassesTest, TheTwoTargetWarpDrawsThePictureIntoTheFirstTargetAlone)
{
	constexpr INT S = 64;
	if (!OpenAtShaderLevel(S, S, 2, 2) || !Device->SetRes(Viewport, S, S, 0) || !Device->HDRColor2.Texture)
		GTEST_SKIP() << "no two-target HDR on this device";
	UTexture* Grid = RightStep(64);
	ALevelInfo* Level = LevelWithDefaultTexture();
	while (Level->EffectTextures.Num() <= 37) Level->EffectTextures.AddItem(nullptr);
	Level->EffectTextures(31) = Level->EffectTextures(34) = Level->EffectTextures(37) = Grid;
	APlayerController* Player = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), GTransientPackage));
	Player->LevelInfo = Level;
	Viewport->Actor = Player;
	Device->RenderInterface.Adaptation.Clock = [] { return 0.0; };
	Device->UseToneMapping = 0;
	FD3DRenderInterface* RI = Begin();
	RI->FillGridBuffers();
	RI->BeginSceneCapture();
	RI->Clear(1, FColor(0, 0, 0), 1, 1.0f, 1, 0);
	DrawHalfWhiteWithBand();
	// The second target starts as a copy of the first.
	RI->EnableSecondTarget();
	ASSERT_TRUE(RI->IsSecondTargetActive());
	RI->DrawWarpedScene(0, 0.25f);
	RI->ApplyPostProcess(0, 0);
	const std::vector<DWORD> Pixels = Finish(RI, S);
	Viewport->Actor = nullptr;
	Player->LevelInfo = nullptr;
	EXPECT_GT(Red(Pixels, S, 20, 32), 240) << "still white well inside the left half";
	EXPECT_LT(Red(Pixels, S, 29, 32), 40) << "past the warped edge";
	EXPECT_LT(Red(Pixels, S, 60, 32), 20);
	const std::string Mismatch = Compare("screen-two-target-warp", S, Pixels);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	delete Player;
	delete Level;
	delete Grid;
}

// The noise overlay: a checked 8 x 8 texture repeated over the view, turned, tinted red and added
// to the black frame; with the library's generator seeded the same, the same picture.
TEST_F(GLScreenPassesTest, TheNoiseOverlayAddsItsTintedTextureRepeatedOverTheView)
{
	constexpr INT S = 64;
	ASSERT_TRUE(OpenWithTargets(S));
	UTexture* Noise = CheckedNoise();
	std::srand(7);
	FD3DRenderInterface* RI = Begin();
	RI->Clear(1, FColor(0, 0, 0), 1, 1.0f, 1, 0);
	RI->DrawNoiseOverlay(Noise, FColor(255, 0, 0));
	const std::vector<DWORD> Pixels = Finish(RI, S);
	INT Lit = 0, Other = 0;
	for (DWORD P : Pixels)
	{
		Lit += ((P >> 16) & 0xFF) > 128;
		Other += (P & 0xFFFFu) != 0;
	}
	EXPECT_GT(Lit, S * S / 4) << "the checks' white comes in red";
	EXPECT_LT(Lit, S * S * 3 / 4) << "and their black adds nothing";
	EXPECT_EQ(Other, 0) << "the tint keeps green and blue out";
	const std::string Mismatch = Compare("screen-noise-overlay", S, Pixels);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	delete Noise;
}

// The bump distortion: the frame's copy drawn again with every texel moved by a bump map whose red
// is full (a unit step to the right) at scale 1/8: the white left half shrinks by an eighth.
TEST_F(GLScreenPassesTest, TheBumpDistortionMovesTheSourcesTexelsByTheBumpMap)
{
	constexpr INT S = 64;
	ASSERT_TRUE(OpenWithTargets(S));
	UTexture* Bump = RightStep(8);
	std::srand(7);
	FD3DRenderInterface* RI = Begin();
	RI->Clear(1, FColor(0, 0, 0), 1, 1.0f, 1, 0);
	DrawHalfWhiteWithBand();
	RI->SaveBackBufferRect(S, S);
	RI->Clear(1, FColor(0, 0, 0), 1, 1.0f, 1, 0);
	RI->DrawBumpDistortion(Device->SceneCopy.Texture, Bump, 0.125f, 1.0f, 3, 0);
	const std::vector<DWORD> Pixels = Finish(RI, S);
	EXPECT_GT(Red(Pixels, S, 20, 32), 240) << "still white well inside the left half";
	EXPECT_LT(Red(Pixels, S, 28, 32), 20) << "white no longer: its texel came from the black half";
	EXPECT_TRUE(test::Near(Rgb(Pixels, S, 40, 3), 0x808080u, 3)) << "the band stays on top " << std::hex << Rgb(Pixels, S, 40, 3);
	const std::string Mismatch = Compare("screen-bump-distortion", S, Pixels);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	delete Bump;
}

// The vision picture of a frame white on its left half: the scene's brightness comes in the level's
// third tint (red here), its glow in the first (green), spreading past the white's edge, and the
// level's noise in the second (blue); the grid of amplitude 0 leaves the picture where it was.
TEST_F(GLScreenPassesTest, TheVisionCompositeTintsTheScenesBrightnessItsGlowAndTheNoise)
{
	constexpr INT S = 64;
	ASSERT_TRUE(OpenWithTargets(S));
	StartVision();
	const std::vector<DWORD> Pixels = VisionFrame(0.5f);
	const std::vector<DWORD> Quiet = VisionFrame(0.0f);
	EndVision();
	auto Green = [&](INT X, INT Y) { return static_cast<INT>((Rgb(Pixels, S, X, Y) >> 8) & 0xFF); };
	EXPECT_GT(Red(Pixels, S, 16, 32), 240) << "the white half's brightness in red";
	EXPECT_LT(Red(Pixels, S, 48, 32), 10) << "the black half has none";
	EXPECT_GT(Green(36, 32), Green(60, 32) + 10) << "the glow spreads past the white's edge and fades";
	INT Noisy = 0, QuietNoisy = 0;
	for (INT x = 40; x < 64; ++x)
	{
		Noisy += (Rgb(Pixels, S, x, 32) & 0xFF) > 60;
		QuietNoisy += (Rgb(Quiet, S, x, 32) & 0xFF) > 10;
	}
	EXPECT_GT(Noisy, 4) << "the noise comes in blue";
	EXPECT_EQ(QuietNoisy, 0) << "and only as strong as the level asks";
	const std::string Mismatch = Compare("screen-vision-composite", S, Pixels);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

// The vision grid has a program per shader level (the fixed form of level 1 through its channel rows):
// each gives the vision picture of shader model 3.
TEST_F(GLScreenPassesTest, TheVisionPictureIsTheSameOnEveryShaderLevel)
{
	constexpr INT S = 64;
	ASSERT_TRUE(OpenWithTargets(S));
	StartVision();
	for (const INT Asked : { 1, 2, 3 })
	{
		SCOPED_TRACE(Asked);
		Device->SetShaderLevel(Asked);
		ASSERT_EQ(Device->ShaderLevel, Asked == 3 ? 4 : Asked);
		const std::vector<DWORD> Pixels = VisionFrame(0.5f);
		EXPECT_GT(Red(Pixels, S, 16, 32), 240) << "the scene came through the grid";
		const std::string Mismatch = Compare("screen-vision-composite", S, Pixels);
		EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	}
	EndVision();
}

// The two-target HDR frame of shader model 2 over a scene drawn into both colour targets: the floor
// as drawn without tone mapping, the light blooming round it, and tone mapping changing the exposure.
TEST_F(GLScreenPassesTest, TheTwoTargetHDRFrameBloomsTheSceneOfBothTargets)
{
	constexpr INT S = 64;
	if (!OpenAtShaderLevel(S, S, 2, 2) || !Device->SetRes(Viewport, S, S, 0) || !Device->HDRColor2.Texture)
		GTEST_SKIP() << "no two-target HDR on this device";
	ALevelInfo* Level = LevelWithDefaultTexture();
	APlayerController* Player = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), GTransientPackage));
	Player->LevelInfo = Level;
	Viewport->Actor = Player;
	Device->RenderInterface.Adaptation.Clock = [] { return 0.0; };
	std::vector<DWORD> Frames[2];
	for (INT ToneMapping = 0; ToneMapping < 2; ++ToneMapping)
	{
		Device->UseToneMapping = static_cast<BYTE>(ToneMapping);
		Frames[ToneMapping] = HDRFrame(S, 1);
		EXPECT_FALSE(Device->RenderInterface.IsSecondTargetActive()) << "the frame lets the second target go";
	}
	Viewport->Actor = nullptr;
	const std::vector<DWORD>& Plain = Frames[0];
	EXPECT_TRUE(test::Near(Rgb(Plain, S, 2, 2), 0x404040u, 3)) << "the floor as drawn " << std::hex << Rgb(Plain, S, 2, 2);
	EXPECT_EQ(Rgb(Plain, S, 32, 32), 0xFFFFFFu);
	EXPECT_NE(Rgb(Frames[1], S, 2, 2), Rgb(Plain, S, 2, 2)) << "tone mapping exposes the floor for the adapted luminance";
	const std::string PlainMismatch = Compare("hdr-two-target-without-tone-mapping", S, Plain);
	EXPECT_TRUE(PlainMismatch.empty()) << PlainMismatch;
	const std::string ToneMismatch = Compare("hdr-two-target-tone-mapped", S, Frames[1]);
	EXPECT_TRUE(ToneMismatch.empty()) << ToneMismatch;
	delete Player;
}

// The luminance adaptation through the level's log-luminance map: a dim and a brighter grey scene,
// once the adapted luminance has caught up with each (a long frame), come out at the same exposure,
// where before adapting they differ; in the basic and the separable frame alike.
TEST_F(GLScreenPassesTest, AFullyAdaptedFrameExposesADimAndABrightSceneAlike)
{
	constexpr INT S = 64;
	ASSERT_TRUE(OpenWithTargets(S));
	ALevelInfo* Level = LevelWithDefaultTexture();
	APlayerController* Player = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), GTransientPackage));
	Player->LevelInfo = Level;
	Viewport->Actor = Player;
	Device->UseToneMapping = 1;
	static DOUBLE Seconds = 0.0;
	for (const BYTE Separable : { 0, 1 })
	{
		SCOPED_TRACE(Separable ? "separable" : "basic");
		Device->UseExtendedEffects = Separable;
		INT Before[2] = {}, After[2] = {};
		const FLOAT Greys[2] = { 0.2f, 0.4f };
		for (INT g = 0; g < 2; ++g)
		{
			Device->RenderInterface.Adaptation = FD3DAdaptationState{};
			Device->RenderInterface.Adaptation.Clock = [] { return Seconds; };
			const FLOAT Grey = Greys[g];
			auto Frame = [&] {
				FD3DRenderInterface* RI = Begin();
				RI->BeginSceneCapture();
				RI->Clear(1, FColor(0, 0, 0), 1, 1.0f, 1, 0);
				Device->DrawTile(0.0f, 0.0f, 64.0f, 64.0f, 0.0f, 0.0f, 1.0f, 1.0f, Grey, Grey, Grey);
				RI->ApplyPostProcess(0, 0);
				return Red(Finish(RI, S), S, 32, 32);
			};
			// The adapted luminance starts at white: the first frame's step has no time behind it.
			Seconds = 0.0;
			{
				FD3DRenderInterface* RI = Begin();
				const FLOAT White[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
				RI->ResetAdaptation(Device->AdaptedLuminance.Surface, White);
				Finish(RI, S);
			}
			Before[g] = Frame();
			Seconds = 100.0;
			After[g] = Frame();
		}
		EXPECT_GT(Before[1], Before[0] + 20) << "unadapted, the brighter scene is brighter";
		EXPECT_NEAR(After[0], After[1], 6) << "adapted, both come out alike";
		EXPECT_GT(After[0], Before[0] + 20) << "the dim scene is lifted";
	}
	Viewport->Actor = nullptr;
	delete Player;
}
