// The shadow map's target and the receiver states on the recording device: the
// viewport the shadow light's share gives and the one rectangle cleared, the
// receiver program by hardware maps, DF16 and shader level with its blending
// and their restore, the vision value and the passes that read it, and the
// depth material in each of its render modes.
#include "D3DDeviceFixture.h"

#include "d3d/D3DDepthPasses.h"

#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Render/Materials/CompositeShaderMaterials.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/ShadowSettings.h"
#include "engine/Scene/SceneLight.h"

#include <string>

using namespace d3d9;
using d3dtest::DeviceLevelTest;

namespace
{
	// Fixture for the shadow passes: it opens a device with a chosen kind of shadow map, and
	// offers the last recorded call or draw for checking.
	class ShadowMapPassesTest : public DeviceLevelTest
	{
	protected:
		// A device whose shadow maps are hardware depth maps when Hardware asks and the adapter has a format.
		bool OpenWith(UBOOL Hardware)
		{
			MakeDevice();
			if (!Device->Init()) return false;
			// The wish must be set between Init and SetRes, before the shadow targets are made.
			// UseHWShadowMaps afterwards tells whether the adapter could meet it, and tests skip
			// on that.
			Device->UseHWShadowMapping = Hardware;
			return Device->SetRes(Viewport, 32, 32, 0);
		}
		std::string LastCall(const std::string& Prefix)
		{
			// Later matches overwrite earlier ones, so the last one wins. With no match the result
			// is empty and the caller's comparison fails.
			std::string Found;
			for (const std::string& Call : Observer().Calls())
				if (Call.compare(0, Prefix.size(), Prefix) == 0) Found = Call;
			return Found;
		}
		// Needs at least one recorded draw, so callers check the count first. The state belongs to
		// that draw; after another draw it must be fetched again.
		const DeviceState& LastDraw() { return Observer().Draws().back().State; }
		d3dtest::FZeroTriangle Stream{36};
	};
}

TEST_F(ShadowMapPassesTest, TheShadowMapViewportIsTheLightsShareAndOnlyItIsCleared)
{
	// The colour buffer comes first, so it is still tested when the adapter lacks a shadow depth
	// format and the second round skips.
	for (UBOOL Hardware : { 0, 1 })
	{
		SCOPED_TRACE(Hardware ? "hardware maps" : "colour buffer");
		ASSERT_TRUE(OpenWith(Hardware));
		if (Hardware && !Device->UseHWShadowMaps) GTEST_SKIP() << "the adapter has no shadow depth format";
		// The sizes below are worked out from this width: a scale of 0.25 gives 128 pixels. Zero
		// and negative scales are held at one pixel, and no light means the whole map.
		ASSERT_EQ(Device->ShadowMapWidth, 512);
		FD3DRenderInterface* RI = BeginWithStream(Stream);
		FShadowSettings Light;
		const struct { const FShadowSettings* Settings; FLOAT Scale; INT Size; } Cases[] = {
			{ nullptr, 0.0f, 512 },
			{ &Light, 0.25f, 128 },
			{ &Light, 0.0f, 1 },
			{ &Light, -3.0f, 1 },
			{ &Light, 1.0f, 512 },
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(::testing::Message() << "scale " << C.Scale << (C.Settings ? "" : " (no light)"));
			Light.Scale = C.Scale;
			RI->SetShadowSettings(C.Settings);
			// Without this, LastCall could find a clear from an earlier case.
			Observer().ClearCalls();
			RI->BeginShadowMap();
			const DeviceState& S = Observer().State();
			EXPECT_EQ(S.Viewport.Width, static_cast<uint32_t>(C.Size));
			EXPECT_EQ(S.Viewport.Height, static_cast<uint32_t>(C.Size));
			// The colour surface is the render target for both kinds of map; only the depth
			// surface differs.
			EXPECT_EQ(S.RenderTargets[0], Observer().IdOf(Device->ShadowColor.Surface));
			EXPECT_EQ(S.DepthStencil, Observer().IdOf(Hardware ? Device->ShadowDepth.Surface : Device->ShadowDepthPlainSurface));
			EXPECT_NE(S.DepthStencil, 0u);
			// The shadow textures may still be bound from a receiver draw, and Direct3D does not
			// allow sampling a texture while rendering to it.
			for (INT Stage = 0; Stage < 4; ++Stage) EXPECT_EQ(S.Textures[Stage], 0u);
			// One rectangle; the colour only when the map is colour-encoded.
			DWORD Flags = D3DCLEAR_ZBUFFER | (Hardware ? 0 : D3DCLEAR_TARGET) | (Device->ShadowDepthIs24Bit ? D3DCLEAR_STENCIL : 0);
			// The arguments are one rectangle, the flags, white, depth 1 and stencil 0. The
			// stencil flag is there only for a depth format with stencil bits, since Direct3D
			// refuses to clear a stencil that does not exist.
			EXPECT_EQ(LastCall("Clear("), "Clear(1," + std::to_string(Flags) + "," + std::to_string(0xFFFFFFFFu) + ",1,0)");
		}
		// The render interface was handed a pointer to the local Light, so it is taken back before
		// Light goes out of scope.
		RI->SetShadowSettings(nullptr);
		End(RI);
	}
}

TEST_F(ShadowMapPassesTest, TheReceiverProgramFollowsTheMapsTheBufferAndTheShaderLevel)
{
	// Both maps exist on a device with hardware maps: each case binds the one it reads.
	ASSERT_TRUE(OpenWith(1));
	if (!Device->UseHWShadowMaps) GTEST_SKIP() << "the adapter has no shadow depth format";
	ASSERT_NE(Device->ShadowDepth.Texture, nullptr);
	ASSERT_NE(Device->ShadowColor.Texture, nullptr);
	// The receivers read shared textures 1 and 5 of the level and the light's own shadow texture.
	UTexture* Border = MakeTexture();
	UTexture* Ramp = MakeTexture();
	UTexture* Own = MakeTexture();
	// Border ends up on stage 0 and Ramp on stage 3, the latter only with colour-encoded maps. The
	// shadow map takes stage 1 and the light's own texture stage 2.
	PlaceSharedTextures({ { 1, Border }, { 5, Ramp } });
	FD3DRenderInterface* RI = BeginWithStream(Stream);
	// Table 1, 2 and 3 stand for PixelA, PixelB and PixelC. The last case asks for soft shadows at
	// level 1 and gets the same program as colour maps without them, since the shadow buffer needs
	// level 2.
	const struct { UBOOL Hardware, DF16; INT Level; UBOOL SoftShadows; INT Table, Index; } Cases[] = {
		{ 1, 0, 2, 0, 1, 38 }, { 1, 1, 2, 0, 2, 31 },
		{ 1, 0, 4, 1, 3, 17 }, { 1, 1, 4, 1, 3, 18 },
		{ 1, 0, 2, 1, 2, 33 }, { 1, 1, 2, 1, 2, 32 },
		{ 0, 0, 2, 1, 2, 30 }, { 0, 0, 4, 1, 3, 16 }, { 0, 0, 2, 0, 1, 36 }, { 0, 0, 1, 1, 1, 36 },
	};
	// The loop overrides these capabilities on the live device, so they are kept and put back
	// afterwards.
	const UBOOL SavedFP16 = Device->SupportsFP16Filtering, SavedSeparate = Device->SupportsSeparateAlphaBlend;
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(::testing::Message() << "hardware " << C.Hardware << " DF16 " << C.DF16 << " level " << C.Level << " soft " << C.SoftShadows);
		Device->UseHWShadowMaps = C.Hardware;
		Device->ShadowMapIsDF16 = C.DF16;
		Device->ShaderLevel = C.Level;
		// The state cache keeps its own level, so both are changed together.
		Device->StateCache.SetShaderLevel(C.Level);
		Device->UseHQSoftShadows = C.SoftShadows;
		// Forcing both capabilities on keeps the expected blending independent of the adapter the
		// test runs with.
		Device->SupportsFP16Filtering = 1;
		Device->SupportsSeparateAlphaBlend = 1;
		ASSERT_EQ(RI->CanUseShadowBuffer(), C.SoftShadows && C.Level >= 2);
		FShadowReceiver Receiver;
		Receiver.ShadowTexture = Own;
		Receiver.Darkness = 0.75f;
		for (FLOAT Intensity : { 1.0f, 0.0f })
		{
			Receiver.Intensity = Intensity;
			RI->SetupShadowReceiverStates(&Receiver);
			d3dtest::FTriangleCallback Callback(VTYPE_LevelGeometry);
			// SetupShadowReceiverStates is called by itself here, so the test binds the vertex
			// program and declaration the draw needs.
			Device->StateCache.SetVertexShader(Device->Programs.VertexA(10, VTYPE_LevelGeometry), Device->Programs.Declaration(VTYPE_LevelGeometry));
			Observer().ClearDraws();
			Callback.Draw(RI);
			ASSERT_EQ(Observer().Draws().size(), 1u);
			const DeviceState& S = LastDraw();
			const FD3DPrograms& P = Device->Programs;
			IDirect3DPixelShader9* Expected = C.Table == 1 ? P.PixelA(C.Index) : C.Table == 2 ? P.PixelB(C.Index) : P.PixelC(C.Index);
			// An empty table entry would have id 0 and could match an unset shader, so the entry
			// must exist before ids are compared.
			ASSERT_NE(Expected, nullptr);
			EXPECT_EQ(S.PixelShader, Observer().IdOf(Expected));
			// Darkness only from a light that gives light; hardware maps write white beside it.
			EXPECT_EQ(S.PixelConstants[2][3], Intensity > 0.0f ? 0.75f : 0.0f);
			EXPECT_EQ(S.PixelConstants[2][0], C.Hardware ? 1.0f : 0.0f);
			EXPECT_EQ(S.Textures[0], Observer().IdOf(RI->GetMaterialTexture(Border)->GetBaseTexture()));
			EXPECT_EQ(S.Textures[2], Observer().IdOf(RI->GetMaterialTexture(Own)->GetBaseTexture()));
			EXPECT_EQ(S.Textures[1], Observer().IdOf(C.Hardware ? static_cast<IDirect3DBaseTexture9*>(Device->ShadowDepth.Texture) : Device->ShadowColor.Texture));
			if (!C.Hardware) EXPECT_EQ(S.Textures[3], Observer().IdOf(RI->GetMaterialTexture(Ramp)->GetBaseTexture()));
			EXPECT_EQ(S.SamplerStates[1][D3DSAMP_ADDRESSU], static_cast<uint32_t>(D3DTADDRESS_BORDER));
			EXPECT_EQ(S.SamplerStates[2][D3DSAMP_ADDRESSV], static_cast<uint32_t>(D3DTADDRESS_BORDER));
			// Linear filtering is expected only for soft shadows on hardware maps; every other
			// combination reads single texels.
			EXPECT_EQ(S.SamplerStates[1][D3DSAMP_MINFILTER], static_cast<uint32_t>(C.Hardware && C.SoftShadows ? D3DTEXF_LINEAR : D3DTEXF_POINT));
			EXPECT_EQ(S.StageStates[1][D3DTSS_TEXTURETRANSFORMFLAGS], static_cast<uint32_t>(D3DTTFF_PROJECTED));
			EXPECT_EQ(S.RenderStates[D3DRS_ZWRITEENABLE], 0u);
			EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
			// With the shadow buffer, colour is overwritten (ONE, ZERO) while the destination
			// alpha is kept and added to. Without it, only alpha is written (mask 8) and summed
			// with ONE, ONE.
			if (RI->CanUseShadowBuffer())
			{
				EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ZERO));
				EXPECT_EQ(S.RenderStates[D3DRS_SEPARATEALPHABLENDENABLE], 1u);
				EXPECT_EQ(S.RenderStates[D3DRS_DESTBLENDALPHA], static_cast<uint32_t>(D3DBLEND_ONE));
			}
			else
			{
				EXPECT_EQ(S.RenderStates[D3DRS_COLORWRITEENABLE], 8u);
				EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
			}
			// The restore puts back what the receiver changed.
			RI->RestorePassStates();
			// States are seen as recorded at a draw, so a second draw is needed to observe the
			// restore.
			Callback.Draw(RI);
			ASSERT_EQ(Observer().Draws().size(), 2u);
			const DeviceState& R = LastDraw();
			EXPECT_EQ(R.RenderStates[D3DRS_ZWRITEENABLE], 1u);
			EXPECT_EQ(R.RenderStates[D3DRS_COLORWRITEENABLE], 15u);
			EXPECT_EQ(R.RenderStates[D3DRS_SEPARATEALPHABLENDENABLE], 0u);
			EXPECT_EQ(R.StageStates[1][D3DTSS_TEXTURETRANSFORMFLAGS], 0u);
			EXPECT_EQ(R.StageStates[2][D3DTSS_TEXTURETRANSFORMFLAGS], 0u);
			for (INT Sampler : { 0, 1, 2 }) EXPECT_EQ(R.SamplerStates[Sampler][D3DSAMP_ADDRESSU], static_cast<uint32_t>(D3DTADDRESS_WRAP));
			for (INT Sampler : { 0, 1 }) EXPECT_EQ(R.SamplerStates[Sampler][D3DSAMP_MAGFILTER], static_cast<uint32_t>(D3DTEXF_LINEAR));
			// Sampler 3 carries the ramp for colour-encoded maps only, so its filter is checked
			// just for those.
			if (!C.Hardware) EXPECT_EQ(R.SamplerStates[3][D3DSAMP_MINFILTER], static_cast<uint32_t>(D3DTEXF_LINEAR));
		}
	}
	Device->SupportsFP16Filtering = SavedFP16;
	Device->SupportsSeparateAlphaBlend = SavedSeparate;
	End(RI);
}

TEST_F(ShadowMapPassesTest, TheVisionValueBlendsTwoOfThreeBytesAndHoldsChannelsAndBlendInRange)
{
	ASSERT_TRUE(OpenWith(0));
	FD3DRenderInterface* RI = BeginWithStream(Stream);
	UGHX_basic_material* Basic = Make<UGHX_basic_material>();
	Basic->LevelSwitch0 = 10;
	Basic->LevelSwitch1 = 200;
	Basic->LevelSwitch2 = 255;
	// The value is A + (B - A) x T, rounded to the nearest: channels 2 and 0 at 0.25 give 255 -
	// 61.25 = 193.75, so 194, where cutting off would give 193.
	const struct { INT A, B; FLOAT T; INT Expected; } Cases[] = {
		{ 0, 1, 0.0f, 10 }, { 0, 1, 1.0f, 200 }, { 0, 1, 0.5f, 105 }, { 2, 0, 0.25f, 194 },
		// Channels past the three bytes and blends past the ends are held at the nearest.
		{ 7, 0, 0.0f, 255 }, { -4, 1, 0.0f, 10 }, { 0, 1, 3.0f, 200 }, { 0, 1, -1.0f, 10 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(::testing::Message() << "channels " << C.A << ", " << C.B << " blend " << C.T);
		RI->VisionChannelA = C.A;
		RI->VisionChannelB = C.B;
		RI->VisionBlend = C.T;
		EXPECT_EQ(RI->GetVisionValue(Basic), C.Expected);
	}
	// A material without vision states has none set.
	EXPECT_EQ(RI->GetVisionValue(Make<UGHX_glow_material>()), 0);
	RI->VisionChannelA = RI->VisionChannelB = 0;
	RI->VisionBlend = 0.0f;
	End(RI);
}

TEST_F(ShadowMapPassesTest, TheVisionOverlayAlphaTestsTheBaseAtTheVisionValueInEveryRenderMode)
{
	ASSERT_TRUE(OpenWith(0));
	UTexture* Base = MakeTexture();
	PlaceSharedTextures({});
	FD3DRenderInterface* RI = BeginWithStream(Stream);
	UGHX_basic_material* Basic = Make<UGHX_basic_material>();
	Basic->Base = Base;
	Basic->LevelSwitch0 = 90;
	FShadowSettings Light;
	Light.DepthOffset = 8.0f;
	Light.DepthScale = 64.0f;
	Light.Scale = 0.5f;
	RI->SetShadowSettings(&Light);
	RI->SetMaxScaleInverse(0.25f);
	const struct { INT RenderMode; UBOOL Hardware; INT Pixel; FLOAT Bias; } Cases[] = {
		{ 0, 0, 46, 0.0f },
		{ 1, 0, 70, 8.0f },
		{ 1, 1, 46, 4.0f },
	};
	// A scale other than 1 makes the division in the hardware case visible: the bias 4 becomes 2.
	Device->ShadowDepthScale = 2.0f;
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(::testing::Message() << "render mode " << C.RenderMode << " hardware " << C.Hardware);
		// The flag is switched by hand on a device opened without hardware maps; the test looks
		// only at the states chosen.
		Device->UseHWShadowMaps = C.Hardware;
		RI->SetRenderMode(C.RenderMode);
		d3dtest::FTriangleCallback Callback(VTYPE_Canvas);
		EXPECT_TRUE(RI->RenderVisionOverlayPass(Basic, &Callback));
		ASSERT_EQ(Callback.Draws, 1);
		const DeviceState& S = LastDraw();
		EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(C.Pixel)));
		EXPECT_EQ(S.RenderStates[D3DRS_ALPHATESTENABLE], 1u);
		// The alpha reference is LevelSwitch0, the byte the vision value yields here.
		EXPECT_EQ(S.RenderStates[D3DRS_ALPHAREF], 90u);
		EXPECT_EQ(S.Textures[0], Observer().IdOf(RI->GetMaterialTexture(Base)->GetBaseTexture()));
		if (C.RenderMode == 1 && !C.Hardware)
		{
			// The colour buffer's biases: the offset, and the depth scale per share of the map.
			EXPECT_FLOAT_EQ(S.VertexConstants[21][3], 8.0f / 256.0f);
			// 64 / 0.5 / 256 comes to about 0.5. The tiny added term keeps the division defined
			// for a scale of zero.
			EXPECT_FLOAT_EQ(S.VertexConstants[21][2], 64.0f / (0.5f + 1.1920929e-7f) / 256.0f);
		}
		else if (C.Hardware)
		{
			DWORD Bias;
			const FLOAT Expected = C.Bias / 2.0f;
			// D3DRS_DEPTHBIAS takes the bit pattern of a float in a DWORD. A cast would turn 2.0
			// into the integer 2, so the bits are copied.
			std::memcpy(&Bias, &Expected, sizeof(Bias));
			EXPECT_EQ(S.RenderStates[D3DRS_DEPTHBIAS], Bias);
		}
	}
	RI->SetRenderMode(0);
	RI->SetShadowSettings(nullptr);
	End(RI);
}

TEST_F(ShadowMapPassesTest, TheProjectedTexturePassDrawsInStencilModeSixAndPutsTheModeBack)
{
	ASSERT_TRUE(OpenWith(0));
	UTexture* First = MakeTexture();
	UTexture* Second = MakeTexture();
	PlaceSharedTextures({});
	FD3DRenderInterface* RI = BeginWithStream(Stream);
	UGHX_basic_material* Basic = Make<UGHX_basic_material>();
	Basic->DetailTexture1 = First;
	Basic->DetailTexture2 = Second;
	Basic->LayerBrightness = 255;
	Basic->LayerSaturation = 255;
	// Starting from 3 as well as 0 shows that the previous mode comes back, not just a reset to 0.
	for (INT Mode : { 0, 3 })
	{
		SCOPED_TRACE(::testing::Message() << "stencil mode " << Mode);
		RI->SetStencilMode(Mode);
		d3dtest::FTriangleCallback Callback(VTYPE_Canvas);
		RI->RenderProjectedTexturePass(Basic, &Callback);
		ASSERT_EQ(Callback.Draws, 1);
		const DeviceState& S = LastDraw();
		// Mode 6 zeroes the stencil bit 8 where it is set.
		EXPECT_EQ(S.RenderStates[D3DRS_STENCILPASS], static_cast<uint32_t>(D3DSTENCILOP_ZERO));
		EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(46)));
		EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(90, VTYPE_Canvas)));
		// A missing program would give id 0 on both sides of the comparison above.
		EXPECT_NE(S.VertexShader, 0u);
		EXPECT_EQ(S.Textures[0], Observer().IdOf(RI->GetMaterialTexture(First)->GetBaseTexture()));
		EXPECT_EQ(S.Textures[1], Observer().IdOf(RI->GetMaterialTexture(Second)->GetBaseTexture()));
		// A LayerBrightness of 255 reaches the shader as 1.0.
		EXPECT_EQ(S.PixelConstants[0][0], 1.0f);
		// The recorded draw ran in mode 6, but the interface already holds the caller's mode
		// again.
		EXPECT_EQ(RI->StencilMode, Mode);
	}
	RI->SetStencilMode(0);
	End(RI);
}

TEST_F(ShadowMapPassesTest, TheDepthMaterialDrawsByRenderModeAndPassMode)
{
	ASSERT_TRUE(OpenWith(0));
	FD3DRenderInterface* RI = BeginWithStream(Stream);
	UGHX_depth_material* Depth = Make<UGHX_depth_material>();
	UGHX_glow_material* Glow = Make<UGHX_glow_material>();
	Glow->GlowMaterialFlags = GLOWMAT_Opaque;
	Depth->OriginalMaterial = Glow;
	// The shadow view's depth column and an object moved along it.
	RI->ShadowViewProjection = FMatrix::Identity;
	// With the identity around it, the depth column is (0.5, 0, 1, 2).
	RI->ShadowViewProjection.M[0][2] = 0.5f;
	RI->ShadowViewProjection.M[3][2] = 2.0f;
	RI->CurrentState.LocalToWorld = FMatrix::Identity;
	RI->CurrentState.LocalToWorld.M[3][0] = 10.0f;
	FShadowSettings Light;
	Light.Projection = FMatrix::Identity;
	// An off-diagonal entry shows which way the matrix is uploaded: by columns it lands in c20.y,
	// by rows it would land in c21.x.
	Light.Projection.M[1][0] = 3.0f;
	RI->SetShadowSettings(&Light);
	// The pass mode decides only in render mode 0, where pass 1 draws and passes 0 and 5 do not.
	// Modes 1 and 2 draw in pass 0, and mode 3 draws nothing.
	const struct { INT RenderMode, PassMode; INT Draws; } Cases[] = {
		{ 0, 0, 0 }, { 0, 5, 0 }, { 0, 1, 1 }, { 1, 0, 1 }, { 2, 0, 1 }, { 3, 0, 0 },
	};
	Device->UseHWShadowMaps = 0;
	Device->UseHQSoftShadows = 0;
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(::testing::Message() << "render mode " << C.RenderMode << " pass mode " << C.PassMode);
		RI->SetRenderMode(C.RenderMode);
		RI->SetPassMode(C.PassMode);
		const FLOAT Cleared[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
		// Zeroing the plane before each case proves that the values checked below were computed by
		// this call and not left from an earlier one.
		RI->SetDepthPlaneValues(Cleared);
		d3dtest::FTriangleCallback Callback(VTYPE_LevelGeometry);
		RI->RenderDepthMaterial(Depth, &Callback);
		EXPECT_EQ(Callback.Draws, C.Draws);
		if (C.RenderMode == 1)
		{
			// The depth plane: each row of LocalToWorld with the depth column, the translation giving 10 x 0.5 + 2.
			EXPECT_EQ(RI->DepthPlaneValues[0], 0.5f);
			EXPECT_EQ(RI->DepthPlaneValues[3], 7.0f);
			// The plane's register depends on the mode: c20 when drawing the shadow map, c24 in
			// mode 2, where the light's projection occupies c20 to c23.
			EXPECT_EQ(LastDraw().VertexConstants[20][3], 7.0f);
		}
		if (C.RenderMode == 2)
		{
			const DeviceState& S = LastDraw();
			// c20-c23 the light's projection by columns, c24 the depth plane.
			EXPECT_EQ(S.VertexConstants[20][1], 3.0f);
			EXPECT_EQ(S.VertexConstants[24][3], 7.0f);
			EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(10, VTYPE_LevelGeometry)));
			EXPECT_NE(S.VertexShader, 0u);
			// A glow material lays down no depth of its own: the receiver tests depth as usual.
			EXPECT_EQ(S.RenderStates[D3DRS_ZFUNC], static_cast<uint32_t>(D3DCMP_LESSEQUAL));
		}
	}
	RI->SetRenderMode(0);
	RI->SetPassMode(0);
	RI->SetShadowSettings(nullptr);
	End(RI);
}

TEST_F(ShadowMapPassesTest, TheReceiverOfAMaterialWithItsOwnDepthTestsEqualAndBlendsWhenItsLightsAsk)
{
	ASSERT_TRUE(OpenWith(0));
	FD3DRenderInterface* RI = BeginWithStream(Stream);
	UGHX_depth_material* Depth = Make<UGHX_depth_material>();
	UGHX_basic_material* Basic = Make<UGHX_basic_material>();
	Basic->LevelSwitch0 = 1;
	Depth->OriginalMaterial = Basic;
	RI->SetRenderMode(2);
	for (BYTE Blend : { 0, 1 })
	{
		SCOPED_TRACE(::testing::Message() << "blend " << int(Blend));
		FPrimitiveLightInfo Lights;
		// The blend request travels with the light info that the callback hands over, not with the
		// material.
		Lights.ReceiverBlend = Blend;
		d3dtest::FTriangleCallback Callback(VTYPE_LevelGeometry, &Lights);
		RI->RenderDepthMaterial(Depth, &Callback);
		ASSERT_EQ(Callback.Draws, 1);
		const DeviceState& S = LastDraw();
		// The material has already laid down its own depth, so the receiver touches only pixels at
		// exactly that depth. The glow material in the test before keeps LESSEQUAL.
		EXPECT_EQ(S.RenderStates[D3DRS_ZFUNC], static_cast<uint32_t>(D3DCMP_EQUAL));
		EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE], static_cast<uint32_t>(Blend));
		// Committing sends the pending states, so the restored values can be read without another
		// draw.
		Device->StateCache.CommitStates();
		EXPECT_EQ(Device->StateCache.AppliedRenderState(CRS_ZFunc), static_cast<DWORD>(D3DCMP_LESSEQUAL));
		EXPECT_EQ(Device->StateCache.AppliedRenderState(CRS_AlphaBlendEnable), 0u);
	}
	RI->SetRenderMode(0);
	End(RI);
}
