// The plain textured pass on the recording device: which picture it binds for
// each kind of material, its programs, colour constant, culling and the
// output states around the draw.
#include "D3DDeviceFixture.h"

#include "engine/Render/MaterialClasses.h"
#include "engine/Render/DeviceResource.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/TexModifiers.h"
#include "engine/Render/Texture.h"

#include <cstring>

using namespace d3d9;
using d3dtest::DeviceTest;

namespace
{
	// Draws one triangle of the dynamic stream in the vertex format it was made for.
	enum EMaterialKind { MAT_None, MAT_Texture, MAT_ModifierOverTexture, MAT_ModifierOverNothing, MAT_LoopingModifiers };

	// Opens a device for each test, makes small materials by hand and draws them through
	// RenderBasicMaterialPass with a counting callback. The tests read the observer's last draw
	// for the state during the pass, and the state cache after a commit for what the pass put
	// back.
	class PlainPassTest : public DeviceTest
	{
	protected:
		// The materials go with the test, so that no later device in the process precaches them.
		void TearDown() override
		{
			// The base class tears down first, while the materials still exist, and the materials
			// are deleted after it. They go in reverse order of making, so in a plain stack the
			// outer modifier goes before the one it points to.
			DeviceTest::TearDown();
			for (auto It = Made.rbegin(); It != Made.rend(); ++It) delete *It;
			Made.clear();
		}
		// Owns the objects through bare pointers. Each Make function adds its object exactly once;
		// adding one twice would delete it twice in TearDown.
		std::vector<UObject*> Made;
		UTexture* MakeTexture()
		{
			UTexture* T = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
			Made.push_back(T);
			T->Format = TEXFMT_RGBA8;
			T->Init(4, 4);
			return T;
		}
		UModifier* MakeModifier(UMaterial* Below)
		{
			UModifier* M = static_cast<UModifier*>(UObject::ConstructObject(UModifier::StaticClass(), GTransientPackage));
			Made.push_back(M);
			M->Material = Below;
			return M;
		}
		// MAT_Texture returns the texture it was given, while the modifier kinds build new
		// modifiers on every call. The texture's id therefore stays the same across the cases and
		// can be looked up once before the loop.
		UMaterial* MakeMaterial(EMaterialKind Kind, UTexture* Texture)
		{
			switch (Kind)
			{
			case MAT_Texture: return Texture;
			// Two modifiers deep, so a pass that looks just one level down does not find the
			// texture.
			case MAT_ModifierOverTexture: return MakeModifier(MakeModifier(Texture));
			case MAT_ModifierOverNothing: return MakeModifier(MakeModifier(nullptr));
			case MAT_LoopingModifiers:
			{
				UModifier* A = MakeModifier(nullptr);
				UModifier* B = MakeModifier(A);
				// The loop can be closed only once both exist: A is made over nothing, B over A,
				// and then A is pointed at B. A pass that followed the chain without a limit would
				// never return from this material.
				A->Material = B;
				return A;
			}
			default: return nullptr;
			}
		}
		FD3DRenderInterface* Begin() { return BeginWithStream(Stream); }
		d3dtest::FZeroTriangle Stream{24};
	};
}

TEST_F(PlainPassTest, BindsTheMaterialsBitmapOrThePlaceholderWithItsProgramsAndColour)
{
	ASSERT_TRUE(Open(32, 32));
	UTexture* Texture = MakeTexture();
	// Own says whether the texture itself or the placeholder is expected on stage 0. Cull is the
	// callback's mode, and the rows map 0 to no culling, 1 to clockwise and 2 to
	// counter-clockwise. A chain that ends in nothing and one that never ends both expect the
	// placeholder.
	const struct { EMaterialKind Kind; INT PassMode; INT VertexFormat; INT Cull; bool Own; float Colour; DWORD CullState; } Cases[] = {
		{ MAT_None, 0, 9, 1, false, 1.0f, D3DCULL_CW },
		{ MAT_Texture, 0, 9, 1, true, 1.0f, D3DCULL_CW },
		{ MAT_ModifierOverTexture, 0, 9, 0, true, 1.0f, D3DCULL_NONE },
		{ MAT_ModifierOverNothing, 0, 5, 2, false, 1.0f, D3DCULL_CCW },
		{ MAT_LoopingModifiers, 0, 9, 1, false, 1.0f, D3DCULL_CW },
		// The depth pre-pass: black with no glow, through the same shader.
		{ MAT_Texture, 1, 9, 1, true, 0.0f, D3DCULL_CW },
	};
	FD3DRenderInterface* RI = Begin();
	// Canvas vertices carry screen positions: their column has a program of its own.
	EXPECT_NE(Device->Programs.VertexA(35, 9), Device->Programs.VertexA(35, 0));
	FD3DTexture* Own = RI->GetMaterialTexture(Texture);
	ASSERT_NE(Own, nullptr);
	FD3DTexture* Placeholder = RI->GetMaterialTexture(RI->GetEngineTexture(21));
	const uint32_t OwnId = Observer().IdOf(Own->GetBaseTexture());
	// Without a placeholder texture the expected id is 0, meaning an empty stage.
	const uint32_t PlaceholderId = Placeholder ? Observer().IdOf(Placeholder->GetBaseTexture()) : 0u;
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(::testing::Message() << "material kind " << C.Kind << " pass mode " << C.PassMode);
		RI->SetPassMode(C.PassMode);
		d3dtest::FTriangleCallback Callback(C.VertexFormat);
		Callback.CullMode = C.Cull;
		// The recorded draws pile up over the loop, so the pass is measured by growth: exactly one
		// more than before.
		const size_t Before = Observer().Draws().size();
		RI->RenderBasicMaterialPass(&Callback, MakeMaterial(C.Kind, Texture));
		ASSERT_EQ(Callback.Draws, 1);
		ASSERT_EQ(Observer().Draws().size(), Before + 1);
		const DeviceState& S = Observer().Draws().back().State;
		EXPECT_EQ(S.Textures[0], C.Own ? OwnId : PlaceholderId);
		EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(46)));
		EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(35, C.VertexFormat)));
		EXPECT_EQ(S.Declaration, Observer().IdOf(Device->Programs.Declaration(C.VertexFormat)));
		// The same value is expected in all four components, alpha included, which is how the
		// pre-pass row also gives no glow.
		for (int i = 0; i < 4; ++i) EXPECT_EQ(S.PixelConstants[0][i], C.Colour);
		EXPECT_EQ(S.RenderStates[D3DRS_CULLMODE], static_cast<uint32_t>(C.CullState));
		// The glow amount in the destination alpha survives the draw.
		EXPECT_EQ(S.RenderStates[D3DRS_COLORWRITEENABLE], 7u);
		// Restored states wait in the cache until they are committed, so the mask can be read back
		// only after this call. The mask has one bit for each channel: 7 is red, green and blue,
		// 15 adds alpha.
		Device->StateCache.CommitStates();
		EXPECT_EQ(Device->StateCache.AppliedRenderState(CRS_ColorWriteEnable), 15u);
	}
	// The last row leaves pass mode 1 set, so it is put back before the frame ends.
	RI->SetPassMode(0);
	End(RI);
}

TEST_F(PlainPassTest, TheSecondTargetPathBlendsToKeepAlphaAndUsesThePairedShader)
{
	ASSERT_TRUE(Open(32, 32));
	Device->ShaderLevel = 2;
	FD3DRenderInterface* RI = Begin();
	// The flag is set by hand, so it also has to be cleared by hand before End.
	RI->SecondTargetEnabled = 1;
	d3dtest::FTriangleCallback Callback(9);
	Callback.CullMode = 1;
	RI->RenderBasicMaterialPass(&Callback, MakeTexture());
	ASSERT_EQ(Callback.Draws, 1);
	const DeviceState& S = Observer().Draws().back().State;
	EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelB(39)));
	EXPECT_NE(S.PixelShader, 0u);
	EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
	// One and zero make the colour a plain replacement, while the separate alpha factors, zero and
	// one, keep what the target holds: a stored alpha of 0.3 gives new x 0 + 0.3 x 1 = 0.3. The
	// blend does the protecting, so the write mask can stay at 15.
	EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
	EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ZERO));
	EXPECT_EQ(S.RenderStates[D3DRS_SEPARATEALPHABLENDENABLE], 1u);
	EXPECT_EQ(S.RenderStates[D3DRS_SRCBLENDALPHA], static_cast<uint32_t>(D3DBLEND_ZERO));
	EXPECT_EQ(S.RenderStates[D3DRS_DESTBLENDALPHA], static_cast<uint32_t>(D3DBLEND_ONE));
	EXPECT_EQ(S.RenderStates[D3DRS_COLORWRITEENABLE], 15u);
	Device->StateCache.CommitStates();
	EXPECT_EQ(Device->StateCache.AppliedRenderState(CRS_AlphaBlendEnable), 0u);
	EXPECT_EQ(Device->StateCache.AppliedRenderState(CRS_SeparateAlphaBlendEnable), 0u);
	RI->SecondTargetEnabled = 0;
	End(RI);
}

TEST_F(PlainPassTest, OutsideTheColourRenderModeAndForThePlaceholderMaterialsItDraws)
{
	ASSERT_TRUE(Open(32, 32));
	FD3DRenderInterface* RI = Begin();
	d3dtest::FTriangleCallback Shadow(9);
	Shadow.CullMode = 1;
	RI->SetRenderMode(1);
	RI->RenderBasicMaterialPass(&Shadow, nullptr);
	// In render mode 1 the pass must return before it reaches the callback, so the callback's own
	// count stays at 0.
	EXPECT_EQ(Shadow.Draws, 0);
	RI->SetRenderMode(0);
	// The three placeholder basic materials draw through the plain pass whatever material they are given.
	d3dtest::FTriangleCallback Placeholder(9);
	Placeholder.CullMode = 1;
	UTexture* Texture = MakeTexture();
	RI->RenderSTMBasicMaterial(Texture, &Placeholder);
	RI->RenderCHRBasicMaterial(Texture, &Placeholder);
	RI->RenderBSPBasicMaterial(Texture, &Placeholder);
	EXPECT_EQ(Placeholder.Draws, 3);
	ASSERT_FALSE(Observer().Draws().empty());
	FD3DTexture* Own = RI->GetMaterialTexture(Texture);
	ASSERT_NE(Own, nullptr);
	// The texture handed in must not be the one bound; the check for a null Own just above keeps
	// this comparison from passing on a missing texture.
	EXPECT_NE(Observer().Draws().back().State.Textures[0], Observer().IdOf(Own->GetBaseTexture()));
	End(RI);
}
