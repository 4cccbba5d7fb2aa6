// The unlit, combine and state material passes on the recording device: the
// unlit material's blend table, tint and the states it puts back; the combine
// material's sub-materials filtered by the pass at hand; the state material's
// pick by the callback's state.
#include "D3DDeviceFixture.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Materials/CompositeShaderMaterials.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/Texture.h"

using namespace d3d9;

namespace
{
	class SurfaceMaterialPassesTest : public d3dtest::DeviceLevelTest
	{
	protected:
		void SetUp() override
		{
			d3dtest::DeviceLevelTest::SetUp();
			ASSERT_TRUE(Open(32, 32));
			PlaceSharedTextures({ { 1, MakeTexture() } });
		}
		UGHX_unlit_material* MakeUnlit(BYTE Blend, BYTE Opacity = 255)
		{
			UGHX_unlit_material* Unlit = Make<UGHX_unlit_material>();
			Unlit->RenderValueByte = Blend;
			Unlit->Opacity = Opacity;
			Unlit->Saturation = 255;
			Unlit->Brightness = 255;
			return Unlit;
		}
		// The pixel constant c0 of each draw from Before on: the unlit materials tell themselves apart by it.
		std::vector<FLOAT> Opacities(size_t Before)
		{
			std::vector<FLOAT> Out;
			const auto& Draws = Observer().Draws();
			for (size_t d = Before; d < Draws.size(); ++d) Out.push_back(Draws[d].State.PixelConstants[0][3]);
			return Out;
		}
		d3dtest::FZeroTriangle Stream{28};
	};
}

TEST_F(SurfaceMaterialPassesTest, AnUnlitMaterialDrawsOpaqueBlendedOrAddedAndPutsItsStatesBack)
{
	const struct
	{
		const char* Name;
		BYTE Blend;
		uint32_t AlphaBlend, Src, Dest, ZWrite;
	} Cases[] = {
		{ "opaque", 0, 0, D3DBLEND_ONE, D3DBLEND_ZERO, 1 },
		{ "alpha blended", 1, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0 },
		{ "added", 2, 1, D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0 },
		// A blend past the table draws as opaque does.
		{ "unknown blend", 9, 0, D3DBLEND_ONE, D3DBLEND_ZERO, 1 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		UGHX_unlit_material* Unlit = MakeUnlit(C.Blend, 64);
		// Hue 0 (red) at saturation 0 and half brightness.
		Unlit->Saturation = 0;
		Unlit->Brightness = 128;
		FD3DRenderInterface* RI = BeginWithStream(Stream);
		d3dtest::FTriangleCallback Callback(1);
		const size_t Before = Observer().Draws().size();
		RI->RenderUnlitMaterial(Unlit, &Callback);
		ASSERT_EQ(Callback.Draws, 1);
		ASSERT_EQ(Observer().Draws().size(), Before + 1);
		const DeviceState& S = Observer().Draws()[Before].State;
		EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE], C.AlphaBlend);
		if (C.AlphaBlend)
		{
			EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], C.Src);
			EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], C.Dest);
		}
		EXPECT_EQ(S.RenderStates[D3DRS_ZWRITEENABLE], C.ZWrite);
		EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_Textured)));
		EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_Textured, 1)));
		EXPECT_NE(S.VertexShader, 0u);
		EXPECT_FLOAT_EQ(S.PixelConstants[0][0], 128.f / 255.f);
		EXPECT_FLOAT_EQ(S.PixelConstants[0][1], 0.f);
		EXPECT_FLOAT_EQ(S.PixelConstants[0][2], 0.f);
		EXPECT_FLOAT_EQ(S.PixelConstants[0][3], 64.f / 255.f);
		// The next draw finds the states put back.
		RI->DrawPrimitive(PT_TriangleList, 0, 1);
		ASSERT_EQ(Observer().Draws().size(), Before + 2);
		const DeviceState& Next = Observer().Draws().back().State;
		EXPECT_EQ(Next.RenderStates[D3DRS_ZWRITEENABLE], 1u);
		EXPECT_EQ(Next.RenderStates[D3DRS_ALPHABLENDENABLE], 0u);
		EXPECT_EQ(Next.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
		End(RI);
	}
}

TEST_F(SurfaceMaterialPassesTest, AnUnlitMaterialWithNoCallbackOrOfAnotherClassDrawsNothing)
{
	FD3DRenderInterface* RI = BeginWithStream(Stream);
	const size_t Before = Observer().Draws().size();
	RI->RenderUnlitMaterial(MakeUnlit(0), nullptr);
	d3dtest::FTriangleCallback Callback(1);
	RI->RenderUnlitMaterial(Make<UGHX_combine_material>(), &Callback);
	EXPECT_EQ(Callback.Draws, 0);
	EXPECT_EQ(Observer().Draws().size(), Before);
	End(RI);
}

// An opaque sub-material draws in the first pass, a blended one in the second; empty slots are passed over.
TEST_F(SurfaceMaterialPassesTest, ACombineMaterialDrawsTheSubMaterialsOfThePassAtHandInTurn)
{
	UGHX_combine_material* Combine = Make<UGHX_combine_material>();
	Combine->Materials[0] = MakeUnlit(0, 10);
	Combine->Materials[1] = nullptr;
	Combine->Materials[2] = MakeUnlit(1, 20);
	Combine->Materials[3] = MakeUnlit(0, 30);
	Combine->Materials[4] = MakeUnlit(2, 40);
	const struct
	{
		const char* Name;
		INT DrawPass;
		std::vector<FLOAT> Drawn;
	} Cases[] = {
		{ "first pass", 1, { 10.f / 255.f, 30.f / 255.f } },
		{ "second pass", 2, { 20.f / 255.f, 40.f / 255.f } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FD3DRenderInterface* RI = BeginWithStream(Stream);
		RI->DrawPass = C.DrawPass;
		d3dtest::FTriangleCallback Callback(1);
		const size_t Before = Observer().Draws().size();
		Combine->SetOnRenderInterface(RI, &Callback);
		EXPECT_EQ(Callback.Draws, static_cast<INT>(C.Drawn.size()));
		const std::vector<FLOAT> Got = Opacities(Before);
		ASSERT_EQ(Got.size(), C.Drawn.size());
		for (size_t i = 0; i < Got.size(); ++i) EXPECT_FLOAT_EQ(Got[i], C.Drawn[i]) << i;
		End(RI);
	}
}

// In pass mode 11 only sub-materials that take part in it draw (an unlit material does not); under
// a render mode other than 0 only those drawn while the exclusive pass is on (an unlit one is not).
TEST_F(SurfaceMaterialPassesTest, ACombineMaterialInPassModeElevenOrUnderAnotherRenderModeDrawsOnlyItsTakers)
{
	UGHX_combine_material* Combine = Make<UGHX_combine_material>();
	Combine->Materials[0] = MakeUnlit(0, 10);
	const struct
	{
		const char* Name;
		INT PassMode, RenderMode;
		size_t Drawn;
	} Cases[] = {
		{ "pass mode 11", 11, 0, 0 },
		{ "render mode 3", 0, 3, 0 },
		{ "neither", 0, 0, 1 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FD3DRenderInterface* RI = BeginWithStream(Stream);
		RI->PassMode = C.PassMode;
		RI->RenderMode = C.RenderMode;
		d3dtest::FTriangleCallback Callback(1);
		const size_t Before = Observer().Draws().size();
		Combine->SetOnRenderInterface(RI, &Callback);
		EXPECT_EQ(Opacities(Before).size(), C.Drawn);
		RI->PassMode = 0;
		RI->RenderMode = 0;
		End(RI);
	}
}

// A combine material that names itself, or two that name each other, draw each leaf once and stop.
TEST_F(SurfaceMaterialPassesTest, CombineMaterialsThatLoopStop)
{
	UGHX_combine_material* A = Make<UGHX_combine_material>();
	UGHX_combine_material* B = Make<UGHX_combine_material>();
	A->Materials[0] = A;
	A->Materials[1] = B;
	A->Materials[2] = MakeUnlit(0, 10);
	B->Materials[0] = A;
	B->Materials[1] = MakeUnlit(0, 20);
	FD3DRenderInterface* RI = BeginWithStream(Stream);
	d3dtest::FTriangleCallback Callback(1);
	const size_t Before = Observer().Draws().size();
	A->SetOnRenderInterface(RI, &Callback);
	const std::vector<FLOAT> Got = Opacities(Before);
	ASSERT_GE(Got.size(), 2u);
	EXPECT_LE(Got.size(), 8u);
	EXPECT_FLOAT_EQ(Got.back(), 10.f / 255.f);
	End(RI);
}

// State 0 draws the default, 1 and 2 their own or the default when empty, any other state nothing.
TEST_F(SurfaceMaterialPassesTest, AStateMaterialDrawsTheSubMaterialOfTheCallbacksState)
{
	UGHX_state_material* State = Make<UGHX_state_material>();
	State->Default = MakeUnlit(0, 10);
	State->State1 = nullptr;
	State->State2 = MakeUnlit(0, 30);
	const struct
	{
		INT MaterialState;
		std::vector<FLOAT> Drawn;
	} Cases[] = {
		{ 0, { 10.f / 255.f } },
		{ 1, { 10.f / 255.f } },
		{ 2, { 30.f / 255.f } },
		{ 3, {} },
		{ -1, {} },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.MaterialState);
		FD3DRenderInterface* RI = BeginWithStream(Stream);
		d3dtest::FTriangleCallback Callback(1);
		Callback.MaterialState = C.MaterialState;
		const size_t Before = Observer().Draws().size();
		State->SetOnRenderInterface(RI, &Callback);
		const std::vector<FLOAT> Got = Opacities(Before);
		ASSERT_EQ(Got.size(), C.Drawn.size());
		for (size_t i = 0; i < Got.size(); ++i) EXPECT_FLOAT_EQ(Got[i], C.Drawn[i]);
		End(RI);
	}
	// The state's own sub-material is still filtered by the pass: a blended default skips the first pass.
	State->Default = MakeUnlit(1, 50);
	FD3DRenderInterface* RI = BeginWithStream(Stream);
	RI->DrawPass = 1;
	d3dtest::FTriangleCallback Callback(1);
	const size_t Before = Observer().Draws().size();
	State->SetOnRenderInterface(RI, &Callback);
	EXPECT_TRUE(Opacities(Before).empty());
	End(RI);
}
