// The HDR frame on the recording device: the exposure parameters a level's set
// gives, the order of the bright pass, the bloom chain, the luminance chain, the
// adaptation and the composite with their constants, the adaptation reset once
// per GPU when the exposure set changes, and the fraction a stepped clock gives.
#include "D3DDeviceFixture.h"

#include "d3d/D3DScreenPasses.h"

#include <array>
#include <cmath>

using namespace d3d9;
using d3dtest::FRow;
using d3dtest::RowOf;
using d3dtest::DeviceLevelTest;

namespace
{

	DOUBLE GManualSeconds = 0.0;
	DOUBLE ManualClock() { return GManualSeconds; }

	class PostProcessTest : public DeviceLevelTest
	{
	protected:
		bool OpenWithTargets(INT Width = 64, INT Height = 48)
		{
			if (!Open(Width, Height)) return false;
			Device->EndStartupPhase();
			Device->SetShaderLevel(3);
			if (Device->ShaderLevel != 4 || !Device->SetRes(Viewport, Width, Height, 0)) return false;
			PlaceSharedTextures({});
			Info = Players.back()->LevelInfo;
			Device->RenderInterface.Adaptation.Clock = &ManualClock;
			GManualSeconds = 0.0;
			return Device->HDRScene.Texture != nullptr;
		}
		FD3DRenderInterface* Begin() { return static_cast<FD3DRenderInterface*>(Device->Lock(Viewport, nullptr, nullptr)); }
		uint32_t Id(IUnknown* Object) { return Observer().IdOf(Object); }
		// One captured frame post-processed; the draws it made.
		std::vector<DrawRecord> Frame(UBOOL Alternate)
		{
			FD3DRenderInterface* RI = Begin();
			RI->BeginSceneCapture();
			DeviceObserver O = Observer();
			O.ClearDraws();
			RI->ApplyPostProcess(0, Alternate);
			std::vector<DrawRecord> Draws = O.Draws();
			End(RI);
			return Draws;
		}
		ALevelInfo* Info = nullptr;
	};
}

TEST(ExposureParams, ALevelSetGivesItsEighteenParametersAndAnEmptyRangeMapsNothing)
{
	const FLOAT Set[EXPOSURE_SetValues] = { 2.0f, 0.8f, 51.0f, 0.1f, 0.3f, 0.9f, 0.2f, 0.6f, 0.05f, 0.45f, 8.0f, 0.5f, 0.25f };
	FLOAT E[EXPOSURE_Params];
	appExposureParams(Set, E);
	const FLOAT Expected[EXPOSURE_Params] = { 2.0f, 0.8f, -0.2f * 0.8f, 1.0f / 0.4f, -0.2f / 0.4f, 0.2f, 0.1f, 1.0f / 0.4f, -0.05f / 0.4f, 0.6f, 0.3f, 0.05f,
		8.0f, 0.5f, -1.0f / 4.0f, -1.0f / 4.0f + 1.0f, -4.0f, 3.0f };
	for (INT i = 0; i < EXPOSURE_Params; ++i) EXPECT_NEAR(E[i], Expected[i], 1e-5f) << "E" << i;

	// Ranges of no width and luminances of no size come from a level's data: nothing divides by them.
	const FLOAT Flat[EXPOSURE_SetValues] = { 0.0f, 1.0f, 300.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.3f, 0.3f, 0.0f, -1.0f, 0.0f };
	appExposureParams(Flat, E);
	for (INT i = 0; i < EXPOSURE_Params; ++i) EXPECT_TRUE(std::isfinite(E[i])) << "E" << i;
	EXPECT_EQ(E[3], 0.0f);
	EXPECT_EQ(E[7], 0.0f);
	EXPECT_EQ(E[14], 0.0f);
	EXPECT_EQ(E[16], 0.0f);
	EXPECT_FLOAT_EQ(E[2], -1.0f) << "the byte is at most 255";

	const struct { DOUBLE Elapsed; FLOAT Time; FLOAT F; } Fractions[] = {
		{ 0.0, 2.0f, 0.0f }, { 0.5, 2.0f, 0.25f }, { 10.0, 2.0f, 1.0f }, { 0.5, 0.0f, 1.0f }, { 0.5, -1.0f, 1.0f }, { -3.0, 2.0f, 0.0f },
	};
	for (const auto& C : Fractions) EXPECT_FLOAT_EQ(appAdaptationFraction(C.Elapsed, C.Time), C.F) << C.Elapsed << " / " << C.Time;
}

TEST_F(PostProcessTest, TheHDRFrameRunsBrightPassBloomLuminanceAdaptationAndCompositeInOrder)
{
	ASSERT_TRUE(OpenWithTargets());
	Device->UseToneMapping = 1;
	const std::vector<DrawRecord> Draws = Frame(0);
	ASSERT_EQ(Draws.size(), 13u) << "the composite last";
	const uint32_t Bright = Id(Device->Programs.PixelA(PSA_BrightPass)), Average = Id(Device->Programs.PixelA(PSA_FourTapAverage));
	const struct { IUnknown* Target; uint32_t Shader; } Expected[12] = {
		{ Device->Glow[0].Surface, Bright }, { Device->Glow[1].Surface, Average }, { Device->Glow[2].Surface, Average }, { Device->Glow[3].Surface, Average },
		{ Device->Glow[4].Surface, Average }, { Device->Glow[3].Surface, Average }, { Device->Glow[2].Surface, Average },
		{ Device->Luminance[0].Surface, Id(Device->Programs.PixelA(PSA_FourTapLuminance)) }, { Device->Luminance[1].Surface, Average },
		{ Device->Luminance[2].Surface, Average }, { Device->Luminance1x1.Surface, Average },
		{ Device->AdaptedLuminance.Surface, Id(Device->Programs.PixelA(PSA_Adaptation)) },
	};
	for (size_t i = 0; i < 12; ++i)
	{
		EXPECT_EQ(Draws[i].State.RenderTargets[0], Id(Expected[i].Target)) << "draw " << i;
		EXPECT_EQ(Draws[i].State.PixelShader, Expected[i].Shader) << "draw " << i;
	}
	const DrawRecord& B = Draws[0];
	EXPECT_EQ(B.State.Textures[0], Id(Device->HDRScene.Texture));
	EXPECT_EQ(RowOf(B.State.VertexConstants[20]), (FRow{ 1.0f, -1.0f, 0.5f / 64.0f, 1.0f + 0.5f / 48.0f }));
	EXPECT_EQ(RowOf(B.State.PixelConstants[6]), (FRow{ 0.075f, 0.1475f, 0.0275f, 0.0f }));
	EXPECT_EQ(B.State.PixelBools[0], 1) << "the tone-mapping switch";
	const DrawRecord& A = Draws[11];
	EXPECT_EQ(A.State.RenderStates[D3DRS_SRCBLEND], uint32_t(D3DBLEND_SRCALPHA));
	EXPECT_EQ(A.State.RenderStates[D3DRS_DESTBLEND], uint32_t(D3DBLEND_INVSRCALPHA));
	EXPECT_EQ(A.State.PixelConstants[0][3], 0.0f) << "the first step after start-up has no time behind it";
	EXPECT_EQ(Device->BackBufferSurface, Device->FrameBackBuffer) << "the frame's own back buffer is the main target again";

	// The next frame a long while later: the adapted luminance jumps to the measured one.
	GManualSeconds = 30.0;
	const std::vector<DrawRecord> Later = Frame(0);
	ASSERT_EQ(Later.size(), 13u);
	EXPECT_EQ(Later[11].State.PixelConstants[0][3], 1.0f);
}

TEST_F(PostProcessTest, TheCompositeTakesTheSceneTheBloomLevelsAndTheAdaptedLuminanceIntoTheBackBuffer)
{
	ASSERT_TRUE(OpenWithTargets());
	Device->UseToneMapping = 0;
	FD3DRenderInterface* RI = Begin();
	IDirect3DSurface9* Frame = Device->BackBufferSurface;
	RI->BeginSceneCapture();
	DeviceObserver O = Observer();
	O.ClearDraws();
	RI->ApplyPostProcess(0, 0);
	ASSERT_EQ(O.Draws().size(), 8u) << "no luminance chain or adaptation without tone mapping";
	const DrawRecord& C = O.Draws().back();
	EXPECT_EQ(C.State.RenderTargets[0], Id(Frame));
	EXPECT_EQ(C.State.Textures[0], Id(Device->HDRScene.Texture));
	for (int n = 0; n < 4; ++n) EXPECT_EQ(C.State.Textures[1 + n], Id(Device->Glow[n].Texture)) << n;
	EXPECT_EQ(C.State.Textures[5], Id(Device->AdaptedLuminance.Texture));
	EXPECT_EQ(RowOf(C.State.PixelConstants[0]), (FRow{ 1.0f / 64.0f, 1.0f / 48.0f, 0.5f / 64.0f, 0.5f / 48.0f }));
	const float R256 = 0.35f / 256.0f, R128 = 0.4f / 128.0f, R32 = 1.0f / 32.0f;
	EXPECT_EQ(RowOf(C.State.PixelConstants[1]), (FRow{ R256, R256, R256, -R256 }));
	EXPECT_EQ(RowOf(C.State.PixelConstants[3]), (FRow{ 0.2f, 0.2f, 0.2f, 0.2f }));
	EXPECT_EQ(RowOf(C.State.PixelConstants[4]), (FRow{ 0.0f, R128, R128, 0.0f }));
	EXPECT_EQ(RowOf(C.State.PixelConstants[11]), (FRow{ -R32, 0.0f, R32, 0.0f }));
	EXPECT_EQ(RowOf(C.State.PixelConstants[12]), (FRow{ 0.3f, 0.3f, 0.3f, 0.3f }));
	EXPECT_EQ(RowOf(C.State.VertexConstants[21]), (FRow{ 1.0f, -1.0f, 1.0f / 128.0f, 1.0f + 1.0f / 128.0f }));
	EXPECT_EQ(C.State.PixelBools[0], 0);
	End(RI);

	// A scene that was not captured is left alone.
	RI = Begin();
	O.ClearDraws();
	RI->ApplyPostProcess(0, 0);
	EXPECT_TRUE(O.Draws().empty());
	End(RI);
}

TEST_F(PostProcessTest, ChangingTheExposureSetResetsTheAdaptedLuminanceOncePerGPU)
{
	ASSERT_TRUE(OpenWithTargets());
	Device->UseToneMapping = 1;
	Device->NumGPUs = 2;
	Info->PostExposure[12] = 0.25f;
	Info->PostExposure[EXPOSURE_SetValues + 12] = 0.75f;
	auto Resets = [&](const std::vector<DrawRecord>& Draws) {
		std::vector<float> Values;
		for (const DrawRecord& D : Draws)
			if (D.State.PixelShader == Id(Device->Programs.PixelA(PSA_AdaptationReset))) Values.push_back(D.State.PixelConstants[0][0]);
		return Values;
	};
	EXPECT_TRUE(Resets(Frame(0)).empty()) << "the first frame remembers the set";
	EXPECT_EQ(Resets(Frame(1)), std::vector<float>{ 0.75f }) << "the change resets to the new set's luminance";
	EXPECT_EQ(Resets(Frame(1)), std::vector<float>{ 0.75f }) << "and again for the second GPU";
	EXPECT_TRUE(Resets(Frame(1)).empty());
	Device->UseToneMapping = 0;
	EXPECT_TRUE(Resets(Frame(0)).empty()) << "without tone mapping nothing is reset";
}

// The options' HDR switch takes effect at the mode change that follows it: switched off, the new
// device holds no HDR target and no more objects than a device opened without HDR; the old device
// is given back whole each time; switched on again, the targets are made again.
TEST_F(PostProcessTest, TheHDRSwitchMakesAndReleasesTheHDRTargetsWithoutLeakingOne)
{
	constexpr INT W = 64, H = 48;
	Client->HDR = 0;
	ASSERT_TRUE(Open(W, H));
	Device->SetShaderLevel(3);
	ASSERT_TRUE(Device->SetRes(Viewport, W, H, 0));
	ASSERT_FALSE(Device->IsHDREnabled()) << "the client's stored setting comes with the first mode change";
	ASSERT_EQ(Device->HDRScene.Texture, nullptr);
	const size_t WithoutHDR = Observer().LiveObjects().size();
	for (INT Round = 0; Round < 2; ++Round)
	{
		SCOPED_TRACE(::testing::Message() << "round " << Round);
		IDirect3DDevice9* Old = Device->Direct3DDevice;
		Old->AddRef();
		const DeviceObserver OldObserver(Old);
		Device->SetHDR(1);
		ASSERT_TRUE(Device->SetRes(Viewport, W, H, 0));
		EXPECT_TRUE(OldObserver.LiveObjects().empty());
		Old->Release();
		EXPECT_NE(Device->HDRScene.Texture, nullptr);
		EXPECT_NE(Device->AdaptedLuminance.Texture, nullptr);
		EXPECT_GT(Observer().LiveObjects().size(), WithoutHDR);
		// A captured frame holds the scene target only while it lasts.
		FD3DRenderInterface* RI = Begin();
		RI->BeginSceneCapture();
		RI->ApplyPostProcess(0, 0);
		End(RI);

		Old = Device->Direct3DDevice;
		Old->AddRef();
		const DeviceObserver OnObserver(Old);
		Device->SetHDR(0);
		ASSERT_TRUE(Device->SetRes(Viewport, W, H, 0));
		EXPECT_TRUE(OnObserver.LiveObjects().empty()) << "no HDR target of the old device is still held";
		Old->Release();
		EXPECT_EQ(Device->HDRScene.Texture, nullptr);
		EXPECT_EQ(Device->AdaptedLuminance.Texture, nullptr);
		EXPECT_EQ(Observer().LiveObjects().size(), WithoutHDR);
	}
}
