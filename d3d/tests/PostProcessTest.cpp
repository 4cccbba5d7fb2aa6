// The HDR frame on the recording device: the exposure parameters a level's set
// gives, the order of the bright pass, the bloom chain, the luminance chain, the
// adaptation and the composite with their constants, the adaptation reset once
// per GPU when the exposure set changes, and the fraction a stepped clock gives;
// the separable frame's strip, gather and composite and its fraction measured once
// per round of GPUs; the two-target frame of shader model 2.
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

	// The adaptation takes its clock as the address of a plain function, which can carry no state,
	// so the time is kept in a global. It outlives a single test, and the functions that open a
	// device therefore set it back to 0.
	DOUBLE GManualSeconds = 0.0;
	DOUBLE ManualClock() { return GManualSeconds; }

	// Runs whole frames through the post-process and reads back the recorded draws. A frame is
	// locked, captured into the HDR target, processed by ApplyPostProcess and ended, in that
	// order. Time comes from ManualClock, so a test decides how many seconds lie between two
	// frames.
	class PostProcessTest : public DeviceLevelTest
	{
	protected:
		// The shader level is set before SetRes, and the mode change then has to leave the HDR
		// targets in place. Asking for level 3 is expected to give ShaderLevel 4. Any failed step
		// returns false, so callers wrap the call in ASSERT_TRUE and never go on without a target.
		bool OpenWithTargets(INT Width = 64, INT Height = 48)
		{
			if (!Open(Width, Height)) return false;
			Device->EndStartupPhase();
			Device->SetShaderLevel(3);
			if (Device->ShaderLevel != 4 || !Device->SetRes(Viewport, Width, Height, 0)) return false;
			PlaceSharedTextures({});
			// The basic frame; the separable one has cases of its own.
			Device->UseExtendedEffects = 0;
			// The tests change the exposure sets and the bloom gain through this pointer, so what
			// they write is what the next frame reads.
			Info = Players.back()->LevelInfo;
			Device->RenderInterface.Adaptation.Clock = &ManualClock;
			GManualSeconds = 0.0;
			return Device->HDRScene.Texture != nullptr;
		}
		FD3DRenderInterface* Begin() { return static_cast<FD3DRenderInterface*>(Device->Lock(Viewport, nullptr, nullptr)); }
		uint32_t Id(IUnknown* Object) { return Observer().IdOf(Object); }
		// One captured frame post-processed; the draws it made.
		std::vector<DrawRecord> Frame(UBOOL Alternate, UBOOL Accumulate = 0, IDirect3DSurface9** BackBuffer = nullptr)
		{
			FD3DRenderInterface* RI = Begin();
			// The back buffer has to be read before the capture begins, because BeginSceneCapture
			// swaps Device->BackBufferSurface for the HDR target. Read later, it would name the
			// scene target and the composite could not be checked against it.
			if (BackBuffer) *BackBuffer = Device->BackBufferSurface;
			RI->BeginSceneCapture();
			DeviceObserver O = Observer();
			// Cleared after the capture has begun and copied before the frame ends, so the result
			// holds the draws of ApplyPostProcess alone.
			O.ClearDraws();
			RI->ApplyPostProcess(Accumulate, Alternate);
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
	// Ranges become a scale and an offset. Values 6 and 7 span 0.6 - 0.2 = 0.4, giving E3 = 1 /
	// 0.4 = 2.5 and E4 = -0.2 / 0.4 = -0.5; values 8 and 9 give E7 = 2.5 and E8 = -0.125 in the
	// same way. E2 turns the byte 51 into 51 / 255 = 0.2 and multiplies it by value 1, 0.8, for
	// -0.16. E15 is E14 + 1.
	const FLOAT Expected[EXPOSURE_Params] = { 2.0f, 0.8f, -0.2f * 0.8f, 1.0f / 0.4f, -0.2f / 0.4f, 0.2f, 0.1f, 1.0f / 0.4f, -0.05f / 0.4f, 0.6f, 0.3f, 0.05f,
		8.0f, 0.5f, -1.0f / 4.0f, -1.0f / 4.0f + 1.0f, -4.0f, 3.0f };
	for (INT i = 0; i < EXPOSURE_Params; ++i) EXPECT_NEAR(E[i], Expected[i], 1e-5f) << "E" << i;

	// Ranges of no width and luminances of no size come from a level's data: nothing divides by them.
	const FLOAT Flat[EXPOSURE_SetValues] = { 0.0f, 1.0f, 300.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.3f, 0.3f, 0.0f, -1.0f, 0.0f };
	// Both ranges are empty here, 0.5 to 0.5 and 0.3 to 0.3, so their scales E3 and E7 must be 0
	// and not infinite. Value 2 is 300, past a byte: held at 255 it gives -1, where 300 / 255
	// would give about -1.18.
	appExposureParams(Flat, E);
	for (INT i = 0; i < EXPOSURE_Params; ++i) EXPECT_TRUE(std::isfinite(E[i])) << "E" << i;
	EXPECT_EQ(E[3], 0.0f);
	EXPECT_EQ(E[7], 0.0f);
	EXPECT_EQ(E[14], 0.0f);
	EXPECT_EQ(E[16], 0.0f);
	EXPECT_FLOAT_EQ(E[2], -1.0f) << "the byte is at most 255";

	// The fraction is elapsed time over adaptation time, held to 0..1: 0.5 / 2 = 0.25, and 10 / 2
	// = 5 becomes 1. A time of zero or less means adapting at once, so it gives 1 with no
	// division, and a clock that ran backwards gives 0.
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
	// The bloom goes down through Glow[0] to Glow[4] and then back up into Glow[3] and Glow[2], so
	// those two levels appear twice. The luminance shrinks through three levels to one texel, and
	// only then can the adaptation read it. The composite is the thirteenth draw and has a test of
	// its own.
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
	// The offsets are half a texel of the 64 x 48 source, 0.5 / 64 and 0.5 / 48. Direct3D 9 puts
	// pixel centres on whole coordinates, so without the shift each sample would fall on a corner
	// between texels. The -1 turns the picture over in y.
	EXPECT_EQ(RowOf(B.State.VertexConstants[20]), (FRow{ 1.0f, -1.0f, 0.5f / 64.0f, 1.0f + 0.5f / 48.0f }));
	// These are the luminance weights 0.3, 0.59 and 0.11 divided by 4, one share for each of the
	// four taps: 0.3 / 4 = 0.075. Summed over the taps they come to 1.
	EXPECT_EQ(RowOf(B.State.PixelConstants[6]), (FRow{ 0.075f, 0.1475f, 0.0275f, 0.0f }));
	EXPECT_EQ(B.State.PixelBools[0], 1) << "the tone-mapping switch";
	const DrawRecord& A = Draws[11];
	// The step is done by the blender. The fraction f goes out as the source alpha, so the target
	// becomes measured x f + old x (1 - f): at f = 0 the old luminance stays, at f = 1 the
	// measured one replaces it. f is the fourth component of pixel register 0.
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
	// Taken before the capture, for the composite is expected to go back to this surface. The
	// local name hides the fixture's Frame function in this test, so the frame is run by hand.
	IDirect3DSurface9* Frame = Device->BackBufferSurface;
	RI->BeginSceneCapture();
	DeviceObserver O = Observer();
	O.ClearDraws();
	RI->ApplyPostProcess(0, 0);
	// Of the thirteen draws, the four luminance draws and the adaptation fall away, leaving the
	// seven of the bloom and the composite.
	ASSERT_EQ(O.Draws().size(), 8u) << "no luminance chain or adaptation without tone mapping";
	const DrawRecord& C = O.Draws().back();
	EXPECT_EQ(C.State.RenderTargets[0], Id(Frame));
	EXPECT_EQ(C.State.Textures[0], Id(Device->HDRScene.Texture));
	for (int n = 0; n < 4; ++n) EXPECT_EQ(C.State.Textures[1 + n], Id(Device->Glow[n].Texture)) << n;
	// The adapted luminance stays bound even though tone mapping is off; the switch in
	// PixelBools[0], checked below, tells the program which way to go.
	EXPECT_EQ(C.State.Textures[5], Id(Device->AdaptedLuminance.Texture));
	EXPECT_EQ(RowOf(C.State.PixelConstants[0]), (FRow{ 1.0f / 64.0f, 1.0f / 48.0f, 0.5f / 64.0f, 0.5f / 48.0f }));
	// The tap distances are parts of a texel of each bloom level: 0.35 of a texel at 256 wide is
	// about 0.00137, 0.4 at 128 is 0.003125, and a whole texel at 32 is 0.03125. One register
	// holds two taps as x, y pairs, so (R, R, R, -R) is one tap at (R, R) and one at (R, -R).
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
	// The level carries two exposure sets back to back, EXPOSURE_SetValues apart, and the frame's
	// Alternate argument picks the second. Value 12 differs between them, so the reset value shows
	// which set it came from.
	Info->PostExposure[12] = 0.25f;
	Info->PostExposure[EXPOSURE_SetValues + 12] = 0.75f;
	auto Resets = [&](const std::vector<DrawRecord>& Draws) {
		std::vector<float> Values;
		for (const DrawRecord& D : Draws)
			if (D.State.PixelShader == Id(Device->Programs.PixelA(PSA_AdaptationReset))) Values.push_back(D.State.PixelConstants[0][0]);
		return Values;
	};
	EXPECT_TRUE(Resets(Frame(0)).empty()) << "the first frame remembers the set";
	// With NumGPUs at 2, one change of set has to give a reset on two frames running and none on
	// the third. Frames are dealt to the GPUs in turn, so a single reset would leave the other
	// GPU's luminance at the old set's value.
	EXPECT_EQ(Resets(Frame(1)), std::vector<float>{ 0.75f }) << "the change resets to the new set's luminance";
	EXPECT_EQ(Resets(Frame(1)), std::vector<float>{ 0.75f }) << "and again for the second GPU";
	EXPECT_TRUE(Resets(Frame(1)).empty());
	Device->UseToneMapping = 0;
	// This frame goes back to the first set, which is a change again, but with no adaptation in
	// use it must not draw a reset.
	EXPECT_TRUE(Resets(Frame(0)).empty()) << "without tone mapping nothing is reset";
}

// On shader model 2 the reset comes while both colour targets are bound, before the two-target frame
// lets the second go: it draws with the program that writes both, the second a quarter of the value.
TEST_F(PostProcessTest, TheResetWithBothTargetsBoundWritesTheSecondAQuarterOfTheValue)
{
	// Opened by hand, because OpenWithTargets insists on shader level 4 and this path belongs to
	// level 2.
	ASSERT_TRUE(Open(64, 48));
	Device->EndStartupPhase();
	Device->SetShaderLevel(2);
	ASSERT_EQ(Device->ShaderLevel, 2);
	ASSERT_TRUE(Device->SetRes(Viewport, 64, 48, 0));
	PlaceSharedTextures({});
	ASSERT_TRUE(Device->HDRColor.Texture && Device->HDRColor2.Texture);
	ASSERT_NE(Device->Programs.PixelB(PSB_FlatColour), nullptr);
	Device->RenderInterface.Adaptation.Clock = &ManualClock;
	const FLOAT Value[4] = { 0.5f, 1.0f, 2.0f, 4.0f };
	// The two-target case runs first and the one-target case after it on the same device, so the
	// second round also shows that the earlier frame left no second target active.
	for (const UBOOL Second : { 1, 0 })
	{
		SCOPED_TRACE(Second ? "two targets" : "one target");
		FD3DRenderInterface* RI = static_cast<FD3DRenderInterface*>(Device->Lock(Viewport, nullptr, nullptr));
		RI->BeginSceneCapture();
		if (Second) RI->EnableSecondTarget();
		ASSERT_EQ(RI->IsSecondTargetActive(), Second);
		DeviceObserver O = Observer();
		O.ClearDraws();
		RI->ResetAdaptation(Device->AdaptedLuminance.Surface, Value);
		ASSERT_EQ(O.Draws().size(), 1u);
		const DrawRecord& D = O.Draws()[0];
		EXPECT_EQ(D.State.RenderTargets[0], Id(Device->AdaptedLuminance.Surface));
		EXPECT_EQ(RowOf(D.State.PixelConstants[0]), (FRow{ 0.5f, 1.0f, 2.0f, 4.0f }));
		if (Second)
		{
			EXPECT_EQ(D.State.PixelShader, Id(Device->Programs.PixelB(PSB_FlatColour)));
			// A quarter of each component: 0.5 / 4 = 0.125, 1 / 4 = 0.25, 2 / 4 = 0.5 and 4 / 4 =
			// 1.
			EXPECT_EQ(RowOf(D.State.PixelConstants[1]), (FRow{ 0.125f, 0.25f, 0.5f, 1.0f }));
		}
		else
			EXPECT_EQ(D.State.PixelShader, Id(Device->Programs.PixelA(PSA_AdaptationReset)));
		RI->ApplyPostProcess(0, 0);
		End(RI);
	}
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
	// The baseline for the leak check: the live objects of a device in the same mode and at the
	// same shader level, with HDR off. Each round has to come back to exactly this number.
	const size_t WithoutHDR = Observer().LiveObjects().size();
	// The second round starts from a device that has already been switched on and off, so anything
	// left behind by the first switch shows up in its counts.
	for (INT Round = 0; Round < 2; ++Round)
	{
		SCOPED_TRACE(::testing::Message() << "round " << Round);
		IDirect3DDevice9* Old = Device->Direct3DDevice;
		// The extra reference keeps the old device alive through SetRes, which gives up the
		// device's own hold on it. Without it the observer would be asked about a device that no
		// longer exists. The matching Release must come after the list of live objects has been
		// read.
		Old->AddRef();
		// Observer() follows the current device, so the old one needs an observer of its own, made
		// while the pointer to it is still at hand.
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
		// A real captured frame runs before the switch back, so references taken by the capture
		// and the post-process are also tested for release, and not just those from making the
		// targets.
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

namespace
{
	// The separable frame on the same device and clock as the basic tests. It adds just the switch
	// to the extended effects and a way to read the adaptation step from a list of draws.
	class SeparableFrameTest : public PostProcessTest
	{
	protected:
		bool OpenSeparable()
		{
			if (!OpenWithTargets()) return false;
			// Set after OpenWithTargets, which clears it. No mode change follows, so the strip and
			// blur targets checked below must already have been made by the SetRes in there.
			Device->UseExtendedEffects = 1;
			return Device->BloomStrip.Texture && Device->Blur[0].Texture;
		}
		// The fraction of each frame's adaptation step, or -1 when the frame had none.
		FLOAT AdaptationFraction(const std::vector<DrawRecord>& Draws)
		{
			for (const DrawRecord& D : Draws)
				if (D.State.PixelShader == Id(Device->Programs.PixelA(PSA_Adaptation))) return D.State.PixelConstants[0][3];
			// A real fraction lies in 0..1, so -1 cannot be taken for one, and a frame that
			// skipped its adaptation fails the comparison.
			return -1.0f;
		}
	};
}

// The separable frame: the exposed scene copy, its reduction through the 256 x 600 strip, the bright
// part, the bloom chain, the luminance chain and adaptation, the gather of the four bloom levels and
// the composite of the scene with the gather, each into its own target with its own constants.
TEST_F(SeparableFrameTest, TheSeparableFrameReducesThroughTheStripAndGathersTheBloomBeforeTheComposite)
{
	ASSERT_TRUE(OpenSeparable());
	Info->PostBloomGain = 2.0f;
	const uint32_t Average = Id(Device->Programs.PixelA(PSA_FourTapAverage)), Scene = Id(Device->Programs.PixelA(PSA_FourTapAverageScene));
	for (INT ToneMapping = 1; ToneMapping >= 0; --ToneMapping)
	{
		SCOPED_TRACE(::testing::Message() << "tone mapping " << ToneMapping);
		// The loop runs with tone mapping on first and then off, on one device, so the second pass
		// also shows that nothing of the longer frame carries over. The expected lists come to 15
		// draws with it and 9 without.
		Device->UseToneMapping = static_cast<BYTE>(ToneMapping);
		IDirect3DSurface9* BackBuffer = nullptr;
		const std::vector<DrawRecord> Draws = Frame(0, 0, &BackBuffer);
		struct FStep { IUnknown* Target; uint32_t Shader; };
		std::vector<FStep> Expected = {
			{ Device->SceneCopy.Surface, Id(Device->Programs.PixelA(PSA_SceneToneMap)) },
			{ Device->BloomStrip.Surface, Average },
			{ ToneMapping ? Device->Blur[0].Surface : Device->Glow[0].Surface, Average },
		};
		// With tone mapping the reduced picture stops in Blur[0] and the bright part is cut out of
		// it into Glow[0]. Without it the reduction goes straight into Glow[0] and this draw falls
		// away. Either way the chain below starts from Glow[0].
		if (ToneMapping) Expected.push_back({ Device->Glow[0].Surface, Id(Device->Programs.PixelA(PSA_BloomBright)) });
		for (INT i = 1; i < 5; ++i) Expected.push_back({ Device->Glow[i].Surface, Scene });
		if (ToneMapping)
		{
			Expected.push_back({ Device->Luminance[0].Surface, Id(Device->Programs.PixelA(PSA_FourTapLuminance)) });
			for (IUnknown* T : { static_cast<IUnknown*>(Device->Luminance[1].Surface), static_cast<IUnknown*>(Device->Luminance[2].Surface),
					 static_cast<IUnknown*>(Device->Luminance1x1.Surface) })
				Expected.push_back({ T, Average });
			Expected.push_back({ Device->AdaptedLuminance.Surface, Id(Device->Programs.PixelA(PSA_Adaptation)) });
		}
		// Blur[0] is written a second time here. That is sound only because the bright pass, which
		// reads its first contents, is long done; moving the gather ahead of it would destroy its
		// input.
		Expected.push_back({ Device->Blur[0].Surface, Id(Device->Programs.PixelA(PSA_BloomGather)) });
		Expected.push_back({ BackBuffer, Id(Device->Programs.PixelA(PSA_SeparableComposite)) });
		ASSERT_EQ(Draws.size(), Expected.size());
		for (size_t i = 0; i < Expected.size(); ++i)
		{
			EXPECT_EQ(Draws[i].State.RenderTargets[0], Id(Expected[i].Target)) << "draw " << i;
			EXPECT_EQ(Draws[i].State.PixelShader, Expected[i].Shader) << "draw " << i;
		}

		const DrawRecord& T = Draws[0];
		EXPECT_EQ(T.State.Textures[0], Id(Device->HDRScene.Texture));
		EXPECT_EQ(T.State.SamplerStates[0][D3DSAMP_MINFILTER], uint32_t(D3DTEXF_POINT)) << "texel for texel";
		FLOAT E[EXPOSURE_Params];
		// The expected constants are worked out from the level's own set by the function the
		// ExposureParams test checks with fixed numbers, so this test covers which parameter lands
		// in which register and not the arithmetic.
		appExposureParams(Info->PostExposure, E);
		EXPECT_EQ(RowOf(T.State.PixelConstants[0]), (FRow{ 4.0f, 2.0f, E[1], E[2] }));
		EXPECT_EQ(RowOf(T.State.PixelConstants[1]), (FRow{ E[12], E[13], E[14], E[15] }));
		EXPECT_EQ(RowOf(T.State.PixelConstants[2]), (FRow{ 0.3f, 0.59f, 0.11f, 0.0f }));
		EXPECT_EQ(RowOf(T.State.VertexConstants[20]), (FRow{ 1.0f, -1.0f, 0.5f / 64.0f, 1.0f + 0.5f / 48.0f }));
		EXPECT_EQ(T.State.RenderStates[D3DRS_ALPHABLENDENABLE], 0u) << "replaced, not added, without the accumulate flag";

		const DrawRecord& Strip = Draws[1];
		// The four taps lie evenly about the centre, at 1/800 and 1/1600 of the width on either
		// side, whatever the size of the scene. The y offset of 1.000833 is 1 + 0.5 / 600, half a
		// texel of the strip's height.
		const float Across[4] = { -0.00125f, -0.000625f, 0.000625f, 0.00125f };
		for (int r = 0; r < 4; ++r)
		{
			EXPECT_EQ(Strip.State.Textures[r], Id(Device->SceneCopy.Texture)) << r;
			EXPECT_EQ(RowOf(Strip.State.VertexConstants[20 + r]), (FRow{ 1.0f, -1.0f, Across[r], 1.000833f })) << r;
		}
		EXPECT_EQ(Strip.State.Viewport.Width, 256u);
		EXPECT_EQ(Strip.State.Viewport.Height, 600u);
		// The second reduction works down the strip: the taps sit one and two texels of its 600
		// rows above and below, 1 / 600 being about 0.001667 and 2 / 600 about 0.003333. In x
		// there is just the half texel, 0.5 / 256 = 1 / 512.
		const float Down[4] = { 0.996667f, 0.998333f, 1.001667f, 1.003333f };
		for (int r = 0; r < 4; ++r)
			EXPECT_EQ(RowOf(Draws[2].State.VertexConstants[20 + r]), (FRow{ 1.0f, -1.0f, 1.0f / 512.0f, Down[r] })) << r;
		EXPECT_EQ(Draws[2].State.Textures[0], Id(Device->BloomStrip.Texture));

		const DrawRecord& G = Draws[Draws.size() - 2];
		for (int n = 0; n < 4; ++n) EXPECT_EQ(G.State.Textures[1 + n], Id(Device->Glow[n].Texture)) << n;
		EXPECT_EQ(G.State.Textures[5], Id(Device->AdaptedLuminance.Texture));
		EXPECT_EQ(RowOf(G.State.PixelConstants[0]), (FRow{ 0.2f, 0.3f, 0.3f, 0.3f }));
		// The tap distances match the basic composite, but here they are added into vertex
		// registers, one tap to a register. Register 102 holds 1 / 256 + 0.35 / 256 = 1.35 / 256,
		// about 0.00527. The rows checked are 102 and 103 for the 256 level, 106 and 107 for 128,
		// 113 for 64 and 117 for 32.
		const float R256 = 0.35f / 256.0f, R128 = 0.4f / 128.0f, R64 = 0.8f / 64.0f, R32 = 1.0f / 32.0f;
		EXPECT_EQ(RowOf(G.State.VertexConstants[102]), (FRow{ 1.0f, -1.0f, 1.0f / 256.0f + R256, 1.0f + 1.0f / 256.0f + R256 }));
		EXPECT_EQ(RowOf(G.State.VertexConstants[103]), (FRow{ 1.0f, -1.0f, 1.0f / 256.0f + R256, 1.0f + 1.0f / 256.0f - R256 }));
		EXPECT_EQ(RowOf(G.State.VertexConstants[106]), (FRow{ 1.0f, -1.0f, 1.0f / 128.0f, 1.0f + 1.0f / 128.0f + R128 }));
		EXPECT_EQ(RowOf(G.State.VertexConstants[107]), (FRow{ 1.0f, -1.0f, 1.0f / 128.0f + R128, 1.0f + 1.0f / 128.0f }));
		EXPECT_EQ(RowOf(G.State.VertexConstants[113]), (FRow{ 1.0f, -1.0f, 1.0f / 64.0f - R64, 1.0f + 1.0f / 64.0f - R64 }));
		EXPECT_EQ(RowOf(G.State.VertexConstants[117]), (FRow{ 1.0f, -1.0f, 1.0f / 32.0f, 1.0f + 1.0f / 32.0f - R32 }));
		EXPECT_EQ(G.State.PixelBools[0], ToneMapping);

		const DrawRecord& C = Draws.back();
		// The composite reads the captured scene itself and not the exposed copy, which serves as
		// the source of the bloom.
		EXPECT_EQ(C.State.Textures[0], Id(Device->HDRScene.Texture));
		EXPECT_EQ(C.State.Textures[1], Id(Device->Blur[0].Texture));
		EXPECT_EQ(RowOf(C.State.VertexConstants[102]), (FRow{ 1.0f, -1.0f, 0.5f / 64.0f, 1.0f + 0.5f / 48.0f }));
		EXPECT_EQ(RowOf(C.State.VertexConstants[103]), (FRow{ 1.0f, -1.0f, 0.5f / 256.0f, 1.0f + 0.5f / 256.0f }));
		EXPECT_EQ(Device->BackBufferSurface, BackBuffer) << "the frame's own back buffer is the main target again";
	}
}

TEST_F(SeparableFrameTest, TheAccumulateFlagAddsTheExposedSceneIntoTheSceneCopyKeepingItsAlphaOut)
{
	ASSERT_TRUE(OpenSeparable());
	const std::vector<DrawRecord> Draws = Frame(0, 1);
	ASSERT_GE(Draws.size(), 2u);
	const DrawRecord& T = Draws.front();
	EXPECT_EQ(T.State.RenderTargets[0], Id(Device->SceneCopy.Surface));
	EXPECT_EQ(T.State.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
	// One and one add the colour to what the copy holds, so 0.25 over 0.5 gives 0.75. The alpha
	// has factors of its own, one and zero, and is replaced: 0.25 over 0.5 stays 0.25. Without the
	// separate factors the alpha would grow with every accumulated frame.
	EXPECT_EQ(T.State.RenderStates[D3DRS_SRCBLEND], uint32_t(D3DBLEND_ONE));
	EXPECT_EQ(T.State.RenderStates[D3DRS_DESTBLEND], uint32_t(D3DBLEND_ONE));
	EXPECT_EQ(T.State.RenderStates[D3DRS_SEPARATEALPHABLENDENABLE], 1u);
	EXPECT_EQ(T.State.RenderStates[D3DRS_SRCBLENDALPHA], uint32_t(D3DBLEND_ONE));
	EXPECT_EQ(T.State.RenderStates[D3DRS_DESTBLENDALPHA], uint32_t(D3DBLEND_ZERO));
	// The added blending must end with the first draw, or the strip would pile up on its earlier
	// contents.
	EXPECT_EQ(Draws[1].State.RenderStates[D3DRS_ALPHABLENDENABLE], 0u) << "the reduction replaces";
}

// With two GPUs the separable frame measures its adaptation step every other frame (and on a frame
// whose exposure set changed), each GPU's step spanning the time since the last one; one GPU measures
// every frame, as the basic frame always does.
TEST_F(SeparableFrameTest, TheAdaptationFractionIsMeasuredOncePerRoundOfGPUsAndWhenTheExposureSetChanges)
{
	ASSERT_TRUE(OpenSeparable());
	Device->UseToneMapping = 1;
	// Value 0 of both sets is made 1 so that the adaptation time is one second and the fraction is
	// simply the seconds elapsed, whichever set a frame uses.
	Info->PostExposure[0] = Info->PostExposure[EXPOSURE_SetValues] = 1.0f;
	// In the first case time 0.0 measures 0 and 0.1 reuses it; 0.2 measures 0.2 - 0.0 = 0.2 and
	// 0.25 reuses that; 0.3 comes with the other set and gives 0.3 - 0.2 = 0.1, which the last
	// frame shows too. The other two cases measure on every frame: 0, then 0.1, then 0.3 - 0.1 =
	// 0.2.
	const struct { INT GPUs; UBOOL Extended; std::vector<std::pair<DOUBLE, UBOOL>> Frames; std::vector<FLOAT> Fractions; } Cases[] = {
		{ 2, 1, { { 0.0, 0 }, { 0.1, 0 }, { 0.2, 0 }, { 0.25, 0 }, { 0.3, 1 }, { 0.4, 1 } }, { 0.0f, 0.0f, 0.2f, 0.2f, 0.1f, 0.1f } },
		{ 1, 1, { { 0.0, 0 }, { 0.1, 0 }, { 0.3, 0 } }, { 0.0f, 0.1f, 0.2f } },
		{ 2, 0, { { 0.0, 0 }, { 0.1, 0 }, { 0.3, 0 } }, { 0.0f, 0.1f, 0.2f } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(::testing::Message() << C.GPUs << " GPUs, separable " << C.Extended);
		Device->NumGPUs = C.GPUs;
		Device->UseExtendedEffects = static_cast<BYTE>(C.Extended);
		// A fresh state for each case, so no last time, frame count or remembered exposure set
		// reaches the next one. It also drops the manual clock, which has to be put back before
		// the first frame.
		Device->RenderInterface.Adaptation = FD3DAdaptationState{};
		Device->RenderInterface.Adaptation.Clock = &ManualClock;
		std::vector<FLOAT> Fractions;
		for (const auto& [Seconds, Alternate] : C.Frames)
		{
			GManualSeconds = Seconds;
			Fractions.push_back(AdaptationFraction(Frame(Alternate)));
		}
		ASSERT_EQ(Fractions.size(), C.Fractions.size());
		for (size_t i = 0; i < Fractions.size(); ++i) EXPECT_NEAR(Fractions[i], C.Fractions[i], 1e-5f) << "frame " << i;
	}
}

namespace
{
	// Tests the frame of shader level 2, where the scene is drawn into two colour targets. It
	// cannot use OpenWithTargets, which fails at any level but 4, so it repeats the opening steps
	// in the same order and looks for the pair of targets at the end.
	class TwoTargetFrameTest : public PostProcessTest
	{
	protected:
		bool OpenTwoTargets()
		{
			if (!Open(64, 48)) return false;
			Device->EndStartupPhase();
			Device->SetShaderLevel(2);
			if (Device->ShaderLevel != 2 || !Device->SetRes(Viewport, 64, 48, 0)) return false;
			PlaceSharedTextures({});
			Info = Players.back()->LevelInfo;
			Device->RenderInterface.Adaptation.Clock = &ManualClock;
			GManualSeconds = 0.0;
			return Device->HDRColor.Texture && Device->HDRColor2.Texture;
		}
	};
}

// The two-target frame runs only over a scene drawn into both colour targets: it lets the second go,
// reads both in its first pass, gathers the bloom two levels at a time and picks its composite by the
// tone-mapping switch.
TEST_F(TwoTargetFrameTest, TheTwoTargetFrameReadsBothTargetsAndGathersTheBloomTwoLevelsAPass)
{
	ASSERT_TRUE(OpenTwoTargets());
	for (INT ToneMapping = 0; ToneMapping < 2; ++ToneMapping)
	{
		SCOPED_TRACE(::testing::Message() << "tone mapping " << ToneMapping);
		Device->UseToneMapping = static_cast<BYTE>(ToneMapping);
		FD3DRenderInterface* RI = Begin();
		IDirect3DSurface9* Frame = Device->BackBufferSurface;
		RI->BeginSceneCapture();
		// This shows why Frame has to be read before the capture: from here on the device's main
		// target is the first HDR colour target.
		ASSERT_EQ(Device->BackBufferSurface, Device->HDRColor.Surface);
		DeviceObserver O = Observer();
		O.ClearDraws();
		RI->ApplyPostProcess(0, 0);
		// The call must leave the capture as it was, since the same frame goes on below with the
		// second target switched on and is then processed in full.
		EXPECT_TRUE(O.Draws().empty()) << "one target only: nothing to composite";

		RI->EnableSecondTarget();
		ASSERT_TRUE(RI->IsSecondTargetActive());
		O.ClearDraws();
		RI->ApplyPostProcess(0, 0);
		const std::vector<DrawRecord> Draws = O.Draws();
		EXPECT_FALSE(RI->IsSecondTargetActive());
		// At least four, so that the first draw and the last three looked at below are separate
		// draws.
		ASSERT_GE(Draws.size(), 4u);
		const DrawRecord& First = Draws.front();
		EXPECT_EQ(First.State.PixelShader, Id(Device->Programs.PixelA(PSA_TwoTargetToneMap)));
		EXPECT_EQ(First.State.Textures[0], Id(Device->HDRColor.Texture));
		EXPECT_EQ(First.State.Textures[1], Id(Device->HDRColor2.Texture));
		// Direct3D 9 does not allow a texture to be read while it is bound as a target, and this
		// draw samples HDRColor2 on stage 1. The second slot must therefore be empty by now.
		EXPECT_EQ(First.State.RenderTargets[1], 0u) << "the second target is let go";

		// Counted from the end, because the number of draws before the gather depends on the
		// tone-mapping switch.
		const DrawRecord& A = Draws[Draws.size() - 3];
		const DrawRecord& B = Draws[Draws.size() - 2];
		const DrawRecord& C = Draws.back();
		const uint32_t Pair = Id(Device->Programs.PixelA(PSA_BloomGatherPair));
		EXPECT_EQ(A.State.PixelShader, Pair);
		EXPECT_EQ(A.State.RenderTargets[0], Id(Device->Blur[0].Surface));
		EXPECT_EQ(A.State.Textures[1], Id(Device->Glow[0].Texture));
		EXPECT_EQ(A.State.Textures[2], Id(Device->Glow[1].Texture));
		EXPECT_EQ(RowOf(A.State.PixelConstants[0]), (FRow{ 0.2f, 0.3f, 0.0f, 0.0f }));
		// This constant weighs what the earlier pass gathered: 0 here, as Blur[0] holds nothing of
		// this gather yet, and 1 in the second pass, which reads the first one's result and adds
		// two more levels to it.
		EXPECT_EQ(A.State.PixelConstants[1][0], 0.0f) << "nothing gathered before the first pass";
		EXPECT_EQ(B.State.PixelShader, Pair);
		// The second pass cannot write Blur[0] while reading it, so it goes into Glow[0]. That
		// level can be overwritten because the first pass has already taken its share of it; with
		// the two passes swapped, the finest bloom level would be lost.
		EXPECT_EQ(B.State.RenderTargets[0], Id(Device->Glow[0].Surface));
		EXPECT_EQ(B.State.Textures[0], Id(Device->Blur[0].Texture));
		EXPECT_EQ(B.State.Textures[1], Id(Device->Glow[2].Texture));
		EXPECT_EQ(B.State.Textures[2], Id(Device->Glow[3].Texture));
		// Together with the first pass's 0.2 and 0.3 these are the same four weights the separable
		// gather applies in a single draw.
		EXPECT_EQ(RowOf(B.State.PixelConstants[0]), (FRow{ 0.3f, 0.3f, 0.0f, 0.0f }));
		EXPECT_EQ(B.State.PixelConstants[1][0], 1.0f);
		EXPECT_EQ(RowOf(B.State.VertexConstants[110]), (FRow{ 1.0f, -1.0f, 0.5f / 256.0f, 1.0f + 0.5f / 256.0f })) << "the first pass's gather";
		const float R64 = 0.8f / 64.0f;
		// Register 102 serves the first level of whichever pair is being gathered. In this pass
		// that is the 64 wide one: 1 / 64 + 0.8 / 64 = 1.8 / 64, about 0.0281.
		EXPECT_EQ(RowOf(B.State.VertexConstants[102]), (FRow{ 1.0f, -1.0f, 1.0f / 64.0f + R64, 1.0f + 1.0f / 64.0f + R64 }));
		EXPECT_EQ(C.State.RenderTargets[0], Id(Frame));
		EXPECT_EQ(C.State.PixelShader, Id(Device->Programs.PixelA(ToneMapping ? PSA_TwoTargetCompositeToneMapped : PSA_TwoTargetComposite)));
		EXPECT_EQ(C.State.Textures[0], Id(Device->HDRColor.Texture));
		EXPECT_EQ(C.State.Textures[1], Id(Device->Glow[0].Texture));
		EXPECT_EQ(C.State.Textures[2], Id(Device->AdaptedLuminance.Texture));
		End(RI);
	}
}
