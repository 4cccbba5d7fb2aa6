// The decal material pass on the recording device: which volumes a material
// draws with, the constants that weigh them, its fog rows and the states it
// puts back.
#include "D3DDeviceFixture.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/Texture.h"
#include "engine/Render/VolumeTexture.h"

using namespace d3d9;
using d3dtest::FRow;

namespace
{
	constexpr FLOAT RootHalf = 0.70710678f, FourthRootHalf = 0.84089642f;

	class DecalMaterialPassTest : public d3dtest::DeviceLevelTest
	{
	protected:
		void SetUp() override
		{
			d3dtest::DeviceLevelTest::SetUp();
			ASSERT_TRUE(Open(32, 32));
			Neutral = MakeTexture();
			PlaceSharedTextures({ { 12, Neutral } });
		}
		UVolumeTexture* MakeVolume()
		{
			UVolumeTexture* V = Make<UVolumeTexture>();
			V->Format = TEXFMT_RGBA8;
			V->Init(2, 2);
			V->Depth = 2;
			V->Mips(0).Data.Bytes.AddZeroed(2 * 2 * 4);
			return V;
		}
		uint32_t IdOfTexture(FD3DRenderInterface* RI, UTexture* T)
		{
			FD3DTexture* D = RI->GetMaterialTexture(T);
			return D ? Observer().IdOf(D->GetBaseTexture()) : 0u;
		}
		// One draw of Decal; its state, and the state of a plain draw after it.
		bool DrawDecal(UGHX_decal_material* Decal, DeviceState& During, DeviceState& After, std::vector<uint32_t>* Volumes = nullptr,
			UBOOL Fog = 0)
		{
			FD3DRenderInterface* RI = BeginWithStream(Stream);
			if (Fog) RI->SetFogState(1, 100.f, 600.f, 128, FColor(10, 20, 30), 0);
			d3dtest::FTriangleCallback Callback(VTYPE_StaticMesh);
			const size_t Before = Observer().Draws().size();
			RI->RenderDecalMaterial(Decal, &Callback);
			RI->DrawPrimitive(PT_TriangleList, 0, 1);
			if (Volumes)
			{
				Volumes->clear();
				for (INT i = 0; i < DECAL_SLOTS; ++i) Volumes->push_back(IdOfTexture(RI, Cast<UTexture>(Decal->decalsTexture[i])));
				Volumes->push_back(IdOfTexture(RI, Neutral));
			}
			End(RI);
			const auto& Draws = Observer().Draws();
			if (Callback.Draws != 1 || Draws.size() != Before + 2) return false;
			During = Draws[Before].State;
			After = Draws[Before + 1].State;
			return true;
		}
		static FRow Row(const float (&R)[4]) { return d3dtest::RowOf(R); }

		d3dtest::FZeroTriangle Stream{28};
		UTexture* Neutral = nullptr;
	};
}

// Which slots count, how many volumes the draw weighs (two or four) and what the unused ones read.
TEST_F(DecalMaterialPassTest, TheLeadingFilledSlotsAreTheVolumesAndTheRestReadTheNeutralTexture)
{
	const struct
	{
		const char* Name;
		bool Filled[DECAL_SLOTS];
		INT Volumes, Weighed;
	} Cases[] = {
		{ "no volume", { false, true, true, true }, 0, 2 },
		{ "one volume", { true, false, false, false }, 1, 2 },
		{ "a gap after two ends them", { true, true, false, true }, 2, 2 },
		{ "three volumes", { true, true, true, false }, 3, 4 },
		{ "four volumes", { true, true, true, true }, 4, 4 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		UGHX_decal_material* Decal = Make<UGHX_decal_material>();
		for (INT i = 0; i < DECAL_SLOTS; ++i)
		{
			Decal->decalsTexture[i] = C.Filled[i] ? MakeVolume() : nullptr;
			Decal->DecalFades[i] = 1.f;
			Decal->DecalChannels[i] = static_cast<BYTE>(i % 3);
		}
		DeviceState S, After;
		std::vector<uint32_t> Ids;
		ASSERT_TRUE(DrawDecal(Decal, S, After, &Ids));
		EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_Decal, VTYPE_StaticMesh)));
		EXPECT_NE(S.VertexShader, 0u);
		EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(C.Weighed == 4 ? PSA_DecalFour : PSA_DecalTwo)));
		EXPECT_NE(S.PixelShader, 0u);
		for (INT i = 0; i < C.Weighed; ++i)
		{
			SCOPED_TRACE(i);
			if (i < C.Volumes)
			{
				EXPECT_EQ(S.Textures[i], Ids[i]);
				EXPECT_NE(S.Textures[i], Ids[DECAL_SLOTS]);
			}
			else
			{
				EXPECT_EQ(S.Textures[i], Ids[DECAL_SLOTS]);
				EXPECT_EQ(Row(S.PixelConstants[i]), (FRow{ 0.f, 0.f, 0.f, 0.5f }));
			}
			EXPECT_EQ(S.SamplerStates[i][D3DSAMP_ADDRESSU], static_cast<uint32_t>(D3DTADDRESS_BORDER));
			EXPECT_EQ(S.SamplerStates[i][D3DSAMP_ADDRESSW], static_cast<uint32_t>(D3DTADDRESS_BORDER));
			EXPECT_EQ(S.SamplerStates[i][D3DSAMP_BORDERCOLOR], 0x808080u);
		}
		EXPECT_NE(S.Textures[0], 0u);
		const FLOAT Root = C.Weighed == 4 ? FourthRootHalf : RootHalf;
		EXPECT_NEAR(S.PixelConstants[C.Weighed][0], Root / 2.f, 1e-6f);
		EXPECT_NEAR(S.PixelConstants[C.Weighed][2], Root / 2.f, 1e-6f);
		EXPECT_NEAR(S.PixelConstants[C.Weighed][3], Root, 1e-6f);
		// The doubled product over the frame, with depth kept.
		EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
		EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_DESTCOLOR));
		EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_SRCCOLOR));
		EXPECT_EQ(S.RenderStates[D3DRS_ZWRITEENABLE], 0u);
		EXPECT_EQ(S.RenderStates[D3DRS_ZFUNC], static_cast<uint32_t>(D3DCMP_LESSEQUAL));
		// Put back: wrapping on the first stages, clamping on the fourth of a four-volume draw.
		EXPECT_EQ(After.RenderStates[D3DRS_ALPHABLENDENABLE], 0u);
		EXPECT_EQ(After.RenderStates[D3DRS_ZWRITEENABLE], 1u);
		EXPECT_EQ(After.SamplerStates[0][D3DSAMP_ADDRESSV], static_cast<uint32_t>(D3DTADDRESS_WRAP));
		EXPECT_EQ(After.SamplerStates[1][D3DSAMP_ADDRESSW], static_cast<uint32_t>(D3DTADDRESS_WRAP));
		EXPECT_EQ(After.SamplerStates[1][D3DSAMP_BORDERCOLOR], 0u);
		if (C.Weighed == 4)
		{
			EXPECT_EQ(After.SamplerStates[2][D3DSAMP_ADDRESSU], static_cast<uint32_t>(D3DTADDRESS_WRAP));
			EXPECT_EQ(After.SamplerStates[3][D3DSAMP_ADDRESSU], static_cast<uint32_t>(D3DTADDRESS_CLAMP));
		}
	}
}

// Each volume's row: its intensity on its channel, 0.5 beside; a channel past blue gives no colour.
TEST_F(DecalMaterialPassTest, AVolumesConstantIsItsIntensityOnItsChannel)
{
	UGHX_decal_material* Decal = Make<UGHX_decal_material>();
	const BYTE Channels[DECAL_SLOTS] = { 0, 1, 2, 3 };
	const FLOAT Fades[DECAL_SLOTS] = { 0.5f, 1.f, 2.f, 1.f };
	for (INT i = 0; i < DECAL_SLOTS; ++i)
	{
		Decal->decalsTexture[i] = MakeVolume();
		Decal->DecalChannels[i] = Channels[i];
		Decal->DecalFades[i] = Fades[i];
	}
	DeviceState S, After;
	ASSERT_TRUE(DrawDecal(Decal, S, After));
	EXPECT_EQ(Row(S.PixelConstants[0]), (FRow{ 0.5f, 0.f, 0.f, 0.5f }));
	EXPECT_EQ(Row(S.PixelConstants[1]), (FRow{ 0.f, 1.f, 0.f, 0.5f }));
	EXPECT_EQ(Row(S.PixelConstants[2]), (FRow{ 0.f, 0.f, 2.f, 0.5f }));
	EXPECT_EQ(Row(S.PixelConstants[3]), (FRow{ 0.f, 0.f, 0.f, 0.5f }));
	// A stored channel far past the table wraps its shift instead of shifting past the word.
	Decal->DecalChannels[0] = 4 + 0;
	ASSERT_TRUE(DrawDecal(Decal, S, After));
	EXPECT_EQ(Row(S.PixelConstants[0]), (FRow{ 0.5f, 0.f, 0.f, 0.5f }));
}

TEST_F(DecalMaterialPassTest, TheDepthFlagDrawsOnlyOnTheStoredDepthAndFogFillsItsRows)
{
	UGHX_decal_material* Decal = Make<UGHX_decal_material>();
	Decal->decalsTexture[0] = MakeVolume();
	Decal->DecalFlags = 0x4;
	DeviceState S, After;
	ASSERT_TRUE(DrawDecal(Decal, S, After));
	EXPECT_EQ(S.RenderStates[D3DRS_ZFUNC], static_cast<uint32_t>(D3DCMP_EQUAL));
	EXPECT_EQ(After.RenderStates[D3DRS_ZFUNC], static_cast<uint32_t>(D3DCMP_LESSEQUAL));
	for (INT r = 33; r <= 35; ++r) EXPECT_EQ(Row(S.VertexConstants[r]), (FRow{ 0.f, 0.f, 0.f, 0.f })) << "c" << r << " without fog";

	ASSERT_TRUE(DrawDecal(Decal, S, After, nullptr, 1));
	EXPECT_FLOAT_EQ(S.VertexConstants[33][0], 1.f / 500.f);
	EXPECT_FLOAT_EQ(S.VertexConstants[33][1], -100.f / 500.f);
	EXPECT_EQ(Row(S.VertexConstants[35]), (FRow{ 0.5f, 0.5f, 0.5f, 128.f / 255.f }));
}

TEST_F(DecalMaterialPassTest, WithoutACallbackOrOfAnotherClassNothingIsDrawn)
{
	FD3DRenderInterface* RI = BeginWithStream(Stream);
	const size_t Before = Observer().Draws().size();
	RI->RenderDecalMaterial(Make<UGHX_decal_material>(), nullptr);
	d3dtest::FTriangleCallback Callback(VTYPE_StaticMesh);
	RI->RenderDecalMaterial(Make<UGHX_unlit_material>(), &Callback);
	EXPECT_EQ(Callback.Draws, 0);
	EXPECT_EQ(Observer().Draws().size(), Before);
	End(RI);
}
