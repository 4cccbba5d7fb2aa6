// The shared depth routines on the recording device: depth with its bias in
// float bits, camera depth as colour, the shadow-buffer encoding, and the
// alpha test each applies only with a texture to test; the glow and glass
// materials' depth passes that choose between them.
#include "D3DDeviceFixture.h"

#include "d3d/D3DDepthPasses.h"
#include "d3d/D3DPassRules.h"

#include "engine/Render/DeviceResource.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"

#include <cmath>
#include <cstring>

using namespace d3d9;
using d3dtest::DeviceTest;

namespace
{
	// Direct3D takes float render states as the raw bits of the float in a DWORD, so expected
	// values are compared in that form: 2.0f is 0x40000000. The copy avoids reading a float
	// through a pointer of another type.
	DWORD Bits(float F)
	{
		DWORD B;
		std::memcpy(&B, &F, sizeof(B));
		return B;
	}

	// A test opens the device and then brackets its draws with Begin and End. The one alpha
	// texture it may hold belongs to the fixture and is released by End or by the test itself.
	class DepthPassTest : public DeviceTest
	{
	protected:
		FD3DRenderInterface* Begin()
		{
			FD3DRenderInterface* RI = static_cast<FD3DRenderInterface*>(Device->Lock(Viewport, nullptr, nullptr));
			RI->SetDynamicStream(&Stream, nullptr, 0);
			return RI;
		}
		// Gives up the test's own reference to the alpha texture and clears the pointer, so a
		// texture already released in a loop is not released twice.
		void End(FD3DRenderInterface* RI)
		{
			if (AlphaTexture) AlphaTexture->Release();
			AlphaTexture = nullptr;
			Device->Unlock(RI);
			Device->Present(Viewport, 0);
		}
		// AlphaTexture remembers a single texture. A test that makes several has to release the
		// last one before it calls this again.
		IDirect3DBaseTexture9* MakeAlphaTexture()
		{
			IDirect3DTexture9* T = nullptr;
			EXPECT_TRUE(Succeeded(Device->Direct3DDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &T, nullptr)));
			AlphaTexture = T;
			return T;
		}
		// The answer refers to the newest recorded draw, so it has to be fetched again after
		// another draw.
		const DeviceState& LastDraw() { return Observer().Draws().back().State; }
		d3dtest::FZeroTriangle Stream{24};
		IDirect3DBaseTexture9* AlphaTexture = nullptr;
	};
}

// The expected bias is the block's bias over ShadowDepthScale, and the expected slope is the
// block's slope times the map width over 512: 0.5 on a 2048-wide map gives 2. Alpha is tested only
// with both a texture and a reference above 0, so the third case has a texture and still draws
// untested.
TEST_F(DepthPassTest, DepthOnlyBiasesByTheShadowDepthAndMapWidthAndTestsAlphaOnlyWithATexture)
{
	ASSERT_TRUE(Open(32, 32));
	FD3DRenderInterface* RI = Begin();
	IDirect3DBaseTexture9* Texture = MakeAlphaTexture();
	const DWORD Untouched = 0x1234u;
	const struct { bool WithTexture; INT AlphaRef; float Bias, Slope, DepthScale; INT MapWidth; bool Biased; float ExpectedBias, ExpectedSlope; bool Tested; } Cases[] = {
		{ false, 5, 4.0f, 2.0f, 16777215.0f, 512, true, 4.0f / 16777215.0f, 2.0f, false },
		{ true, 5, 0.0f, 0.0f, 16777215.0f, 512, false, 0.0f, 0.0f, true },
		{ true, 0, 1.0f, 0.5f, 65535.0f, 2048, true, 1.0f / 65535.0f, 2.0f, false },
		// No shadow depth format yet: no offset rather than an infinite one.
		{ false, 0, 4.0f, 2.0f, 0.0f, 1024, true, 0.0f, 4.0f, false },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(::testing::Message() << "bias " << C.Bias << " slope " << C.Slope << " texture " << C.WithTexture);
		Device->ShadowDepthScale = C.DepthScale;
		Device->ShadowMapWidth = C.MapWidth;
		// A value no pass would write goes in first. A draw with neither bias nor slope must leave
		// it there, which a start value of 0 could not show.
		Device->StateCache.CacheRenderState(CRS_DepthBias, Untouched);
		Device->StateCache.CacheRenderState(CRS_SlopeScaleDepthBias, Untouched);
		FDepthPassBlock Block;
		Block.AlphaTexture = C.WithTexture ? Texture : nullptr;
		Block.AlphaRef = C.AlphaRef;
		Block.DepthBiasValue = C.Bias;
		Block.SlopeValue = C.Slope;
		d3dtest::FTriangleCallback Callback(VTYPE_Canvas);
		d3dpass::DrawDepthPass(RI, &Callback, Block);
		ASSERT_EQ(Callback.Draws, 1);
		const DeviceState& S = LastDraw();
		EXPECT_EQ(S.RenderStates[D3DRS_DEPTHBIAS], C.Biased ? Bits(C.ExpectedBias) : Untouched);
		EXPECT_EQ(S.RenderStates[D3DRS_SLOPESCALEDEPTHBIAS], C.Biased ? Bits(C.ExpectedSlope) : Untouched);
		EXPECT_EQ(S.RenderStates[D3DRS_ALPHATESTENABLE], C.Tested ? 1u : 0u);
		if (C.Tested)
		{
			EXPECT_EQ(S.RenderStates[D3DRS_ALPHAREF], static_cast<uint32_t>(C.AlphaRef));
			EXPECT_EQ(S.RenderStates[D3DRS_ALPHAFUNC], static_cast<uint32_t>(D3DCMP_GREATEREQUAL));
			EXPECT_EQ(S.Textures[0], Observer().IdOf(Texture));
		}
		// The pixel program follows the alpha test and not the texture: a texture with a reference
		// of 0 gets the same program as no texture.
		EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(C.Tested ? 46 : 42)));
		EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(93, VTYPE_Canvas)));
		EXPECT_NE(S.VertexShader, 0u);
		EXPECT_EQ(S.PixelConstants[0][0], 0.0f);
		EXPECT_EQ(S.PixelConstants[0][3], 1.0f);
		EXPECT_EQ(S.RenderStates[D3DRS_COLORWRITEENABLE], 0u);
		// The pass puts its states back in the cache only. They have to be committed before the
		// applied values can be compared.
		Device->StateCache.CommitStates();
		EXPECT_EQ(Device->StateCache.AppliedRenderState(CRS_ColorWriteEnable), 15u);
		EXPECT_EQ(Device->StateCache.AppliedRenderState(CRS_AlphaTestEnable), 0u);
		// A biased draw leaves both offsets at 0 and does not bring back the value from before it;
		// a draw without bias never touched them.
		EXPECT_EQ(Device->StateCache.AppliedRenderState(CRS_DepthBias), C.Biased ? 0u : Untouched);
		EXPECT_EQ(Device->StateCache.AppliedRenderState(CRS_SlopeScaleDepthBias), C.Biased ? 0u : Untouched);
	}
	End(RI);
}

// Pass mode 1 makes DrawDepthPass write camera depth. With a usable shadow buffer the colour
// writes are off, without one red, green and blue are written.
TEST_F(DepthPassTest, CameraDepthWritesColourOnlyWhenTheShadowBufferIsNotUsable)
{
	ASSERT_TRUE(Open(32, 32));
	FD3DRenderInterface* RI = Begin();
	RI->SetPassMode(1);
	// These two entries make the camera depth of a point 2z + 30, so scale and offset can be told
	// apart in the row. CameraDepthRow with a scale of 1 and an offset of 0 has to give them back
	// unchanged.
	RI->CurrentState.WorldToCamera.M[2][2] = 2.0f;
	RI->CurrentState.WorldToCamera.M[3][2] = 30.0f;
	FLOAT Row[4];
	d3dpass::CameraDepthRow(RI->CurrentState, 1.0f, 0.0f, Row);
	ASSERT_EQ(Row[2], 2.0f);
	ASSERT_EQ(Row[3], 30.0f);
	// Everything else CanUseShadowBuffer depends on is fixed here, so the soft shadow switch alone
	// decides its answer in the loop.
	Device->ShaderLevel = 4;
	Device->UseHDR = 0;
	Device->SupportsFP16Blending = 1;
	Device->SupportsFP16Filtering = 1;
	// 7 is the red, green and blue write bits without alpha. After the draw the mask must be back
	// at 15, all four.
	const struct { bool HQ; bool Textured; uint32_t ColourWrites; } Cases[] = { { false, false, 7u }, { true, true, 0u } };
	for (const auto& C : Cases)
	{
		Device->UseHQSoftShadows = C.HQ;
		ASSERT_EQ(RI->CanUseShadowBuffer(), C.HQ);
		FDepthPassBlock Block;
		Block.AlphaTexture = C.Textured ? MakeAlphaTexture() : nullptr;
		Block.AlphaRef = 9;
		d3dtest::FTriangleCallback Callback(VTYPE_Canvas);
		d3dpass::DrawDepthPass(RI, &Callback, Block);
		ASSERT_EQ(Callback.Draws, 1);
		const DeviceState& S = LastDraw();
		EXPECT_EQ(S.RenderStates[D3DRS_COLORWRITEENABLE], C.ColourWrites);
		EXPECT_NEAR(S.VertexConstants[20][2], 2.0f * 0.0010001f, 1e-9f);
		// The pass scales the whole row and then shifts its constant part: 30 x 0.0010001 -
		// 0.00010001 is about 0.0299.
		EXPECT_NEAR(S.VertexConstants[20][3], 30.0f * 0.0010001f - 0.00010001f, 1e-7f);
		EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(C.Textured ? 70 : 69)));
		EXPECT_NE(S.PixelShader, 0u);
		EXPECT_EQ(S.RenderStates[D3DRS_ALPHATESTENABLE], C.Textured ? 1u : 0u);
		Device->StateCache.CommitStates();
		EXPECT_EQ(Device->StateCache.AppliedRenderState(CRS_ColorWriteEnable), 15u);
		// The second case makes its own texture, so this one is let go at the end of each turn.
		if (AlphaTexture) AlphaTexture->Release();
		AlphaTexture = nullptr;
	}
	RI->SetPassMode(0);
	End(RI);
}

// The plane goes to c20 as it is. In c21 come the inverse scale, a zero, and then slope and bias,
// each over 256: 128 gives 0.5 and 64 gives 0.25. The four plane values differ, so swapped
// components would show.
TEST_F(DepthPassTest, TheShadowBufferEncodingCarriesThePlaneScaleSlopeAndOffsetWithPointSampling)
{
	ASSERT_TRUE(Open(32, 32));
	FD3DRenderInterface* RI = Begin();
	const FLOAT Plane[4] = { 0.25f, -0.5f, 1.0f, 8.0f };
	RI->SetDepthPlaneValues(Plane);
	RI->SetMaxScaleInverse(0.5f);
	FDepthPassBlock Block;
	Block.DepthBiasValue = 64.0f;
	Block.SlopeValue = 128.0f;
	d3dtest::FTriangleCallback Callback(VTYPE_Canvas);
	d3dpass::DrawShadowBufferPass(RI, &Callback, Block);
	ASSERT_EQ(Callback.Draws, 1);
	const DeviceState& S = LastDraw();
	for (int i = 0; i < 4; ++i) EXPECT_EQ(S.VertexConstants[20][i], Plane[i]);
	EXPECT_EQ(S.VertexConstants[21][0], 0.5f);
	EXPECT_EQ(S.VertexConstants[21][1], 0.0f);
	EXPECT_EQ(S.VertexConstants[21][2], 0.5f);
	EXPECT_EQ(S.VertexConstants[21][3], 0.25f);
	EXPECT_EQ(S.SamplerStates[3][D3DSAMP_MINFILTER], static_cast<uint32_t>(D3DTEXF_POINT));
	EXPECT_EQ(S.SamplerStates[3][D3DSAMP_MAGFILTER], static_cast<uint32_t>(D3DTEXF_POINT));
	EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(85, VTYPE_Canvas)));
	EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(69)));
	EXPECT_EQ(S.RenderStates[D3DRS_ALPHATESTENABLE], 0u);
	Device->StateCache.CommitStates();
	// Stage 3 is back to linear filtering once the cache is committed; left on point, it would
	// change whatever samples that stage next.
	EXPECT_EQ(Device->StateCache.AppliedSamplerState(3, CSS_MinFilter), static_cast<DWORD>(D3DTEXF_LINEAR));
	EXPECT_EQ(Device->StateCache.AppliedSamplerState(3, CSS_MagFilter), static_cast<DWORD>(D3DTEXF_LINEAR));

	// The reflection material's depth is a plain, unbiased depth pass; the other secondary pass draws nothing.
	Device->StateCache.CacheRenderState(CRS_DepthBias, 0x55u);
	// Each pass gets a callback of its own, so that a draw by the wrong one is not counted for the
	// other.
	d3dtest::FTriangleCallback Reflection(VTYPE_Canvas), Other(VTYPE_Canvas);
	EXPECT_TRUE(RI->SecondaryPassA(nullptr, &Reflection));
	EXPECT_EQ(Reflection.Draws, 1);
	// The odd bias value survives, which shows that this pass neither sets a bias nor clears one.
	EXPECT_EQ(LastDraw().RenderStates[D3DRS_DEPTHBIAS], 0x55u);
	EXPECT_EQ(LastDraw().PixelShader, Observer().IdOf(Device->Programs.PixelA(42)));
	EXPECT_FALSE(RI->SecondaryPassB(nullptr, &Other));
	EXPECT_EQ(Other.Draws, 0);
	End(RI);
}

// A glow source draws its depth in every render mode, glass only into the shadow map and only
// when it casts shadows; in the shadow pass the hardware map takes a biased depth, a device
// without one the colour-encoded shadow buffer.
TEST_F(DepthPassTest, GlowSourcesAndShadowCastingGlassDrawTheirDepthThroughTheSharedRoutines)
{
	ASSERT_TRUE(Open(32, 32));
	FD3DRenderInterface* RI = Begin();
	Device->ShadowDepthScale = 16777215.0f;
	Device->ShadowMapWidth = 512;
	UGHX_glow_material* Glow = static_cast<UGHX_glow_material*>(UObject::ConstructObject(UGHX_glow_material::StaticClass(), GTransientPackage));
	UGHX_glass_material* Glass = static_cast<UGHX_glass_material*>(UObject::ConstructObject(UGHX_glass_material::StaticClass(), GTransientPackage));
	// The route a case should take. It decides the answer, the number of draws, the programs and
	// whether a bias is set.
	enum { None, Depth, HardwareShadow, ShadowBuffer };
	const struct { const char* Name; UMaterial* Material; DWORD Flags; INT RenderMode; bool Hardware; int Drawn; } Cases[] = {
		{ "glow that is no source", Glow, 0, 0, true, None },
		{ "glow source", Glow, GLOWMAT_Opaque, 0, true, Depth },
		{ "glow source, hardware shadow map", Glow, GLOWMAT_Opaque, 1, true, HardwareShadow },
		{ "glow source, shadow buffer", Glow, GLOWMAT_Opaque, 1, false, ShadowBuffer },
		{ "glass writing depth only", Glass, GLASS_ZWrite, 1, true, None },
		{ "shadow-casting glass outside the shadow pass", Glass, GLASS_CastsShadow, 0, true, None },
		{ "shadow-casting glass, hardware shadow map", Glass, GLASS_CastsShadow, 1, true, HardwareShadow },
		{ "shadow-casting glass, shadow buffer", Glass, GLASS_CastsShadow, 1, false, ShadowBuffer },
		{ "no material", nullptr, 0, 1, true, None },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// The flags of both materials are written for each case, so none stay behind from the case
		// before.
		Glow->GlowMaterialFlags = C.Material == Glow ? C.Flags : 0;
		Glass->GlassFlags = C.Material == Glass ? C.Flags : 0;
		RI->SetRenderMode(C.RenderMode);
		Device->UseHWShadowMaps = C.Hardware;
		Device->StateCache.CacheRenderState(CRS_DepthBias, 0x55u);
		d3dtest::FTriangleCallback Callback(VTYPE_Canvas);
		const size_t Before = Observer().Draws().size();
		// Glass goes through SecondaryPassD, while glow and the null material go through
		// SecondaryPassC. Their answer says whether the depth was drawn.
		const UBOOL Handled = C.Material == Glass ? RI->SecondaryPassD(C.Material, &Callback) : RI->SecondaryPassC(C.Material, &Callback);
		EXPECT_EQ(Handled != 0, C.Drawn != None);
		ASSERT_EQ(Callback.Draws, C.Drawn == None ? 0 : 1);
		ASSERT_EQ(Observer().Draws().size(), Before + (C.Drawn == None ? 0u : 1u));
		if (C.Drawn == None) continue;
		const DeviceState& S = LastDraw();
		EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(C.Drawn == ShadowBuffer ? 85 : 93, VTYPE_Canvas)));
		EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(C.Drawn == ShadowBuffer ? 69 : 42)));
		// Only the hardware shadow map's depth is biased: 4 depth units and a slope of 2 on a 512-wide map.
		EXPECT_EQ(S.RenderStates[D3DRS_DEPTHBIAS], C.Drawn == HardwareShadow ? Bits(4.0f / 16777215.0f) : 0x55u);
		if (C.Drawn == HardwareShadow) { EXPECT_EQ(S.RenderStates[D3DRS_SLOPESCALEDEPTHBIAS], Bits(2.0f)); }
	}
	// The mode goes back to normal before the frame ends, and the materials are deleted only after
	// it.
	RI->SetRenderMode(0);
	End(RI);
	delete Glow;
	delete Glass;
}

// The shadow buffer's slope is the depth scale over the shadow distance; a distance that is not
// above 0 gives no slope instead of a division by nothing or a negative slope.
TEST_F(DepthPassTest, TheShadowBufferBlockNeverDividesByADistanceThatIsNotPositive)
{
	// The smallest float step above 1, 1.1920929e-7, is added to the distance before its sign is
	// looked at. Distance 0 therefore still divides and gives about 25 million, while minus that
	// step adds up to exactly 0 and gives no slope.
	const struct { float Offset, Scale, Distance, Slope; } Cases[] = {
		{ 2.0f, 3.0f, 10.0f, 3.0f / (10.0f + 1.1920929e-7f) },
		{ 2.0f, 3.0f, 0.0f, 3.0f / 1.1920929e-7f },
		{ 2.0f, 3.0f, -1.1920929e-7f, 0.0f },
		{ 2.0f, 3.0f, -5.0f, 0.0f },
		{ INFINITY, 3.0f, 1.0f, 3.0f / (1.0f + 1.1920929e-7f) },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(::testing::Message() << "distance " << C.Distance);
		const FDepthPassBlock B = d3dpass::ShadowBufferBlock(C.Offset, C.Scale, C.Distance);
		EXPECT_EQ(B.AlphaTexture, nullptr);
		EXPECT_EQ(B.AlphaRef, 0);
		EXPECT_FLOAT_EQ(B.SlopeValue, C.Slope);
		// An infinite offset becomes a bias of 0, while the slope beside it is still worked out
		// from scale and distance.
		EXPECT_EQ(B.DepthBiasValue, std::isfinite(C.Offset) ? C.Offset : 0.0f);
	}
}
