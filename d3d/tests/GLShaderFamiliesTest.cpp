// The device's ten shader families on OpenGL 3.3 under Mesa: every
// permutation of every family assembles, links with a vertex program that
// feeds its inputs and draws; the level-geometry and environment families
// give the colours their switches ask for; level geometry draws its own
// vertices through its shader-model-3 programs.
#include "D3DDeviceFixture.h"

#include "d3d/D3DScreenQuad.h"
#include "d3d/D3DShaderFamily.h"

#include "platform/d3d9/ShaderBlob.h"

#include <cstring>

using namespace d3d9;

namespace
{
	// The screen quad with every input the families read: coordinates over the quad, a normal
	// towards the eye in a flat tangent frame, lights and reflection straight ahead, the eye looking
	// straight at the surface, projected lights' pictures over the quad, white colour and full fog.
	const char* const FamilyInputsVertex =
		"out vec4 v_Tex0;\nout vec4 v_Tex1;\nout vec3 v_Normal;\nout vec3 v_ToLight[4];\nout vec4 v_Color;\nout vec3 v_Light;\n"
		"out float v_Fog;\nout vec3 v_Reflect;\nout vec3 v_T;\nout vec3 v_B;\nout vec3 v_N;\nout vec3 v_View;\nout vec3 v_ViewTangent;\n"
		"out vec4 v_Proj[3];\nout vec3 v_ToProjected[3];\n"
		"void gh_main() {\n"
		"  vec2 Corner = vec2(gh_COLOR0.g, gh_COLOR0.r);\n"
		"  gh_Position = vec4(gh_VC[67].xy + Corner * gh_VC[68].xy + gh_VC[69].xy, gh_VC[67].z, gh_VC[67].w);\n"
		"  v_Tex0 = vec4(Corner, Corner);\n  v_Tex1 = v_Tex0;\n  v_Normal = vec3(0.0, 0.0, 1.0);\n"
		"  for (int k = 0; k < 4; ++k) v_ToLight[k] = vec3(0.0, 0.0, 10.0);\n"
		"  for (int k = 0; k < 3; ++k) { v_Proj[k] = vec4(Corner, 0.5, 1.0); v_ToProjected[k] = vec3(0.0, 0.0, 10.0); }\n"
		"  v_Color = vec4(1.0);\n  v_Light = vec3(0.5);\n  v_Fog = 1.0;\n  v_Reflect = vec3(0.0, 0.0, 1.0);\n"
		"  v_T = vec3(1.0, 0.0, 0.0);\n  v_B = vec3(0.0, 1.0, 0.0);\n  v_N = vec3(0.0, 0.0, 1.0);\n"
		"  v_View = vec3(0.0, 0.0, -1.0);\n  v_ViewTangent = v_View;\n"
		"}\n";

	class GLShaderFamiliesTest : public d3dtest::GLDeviceTest
	{
	protected:
		void TearDown() override
		{
			if (Device && Device->Direct3DDevice) Device->StateCache.UnbindAll();
			for (IDirect3DBaseTexture9* T : Textures) T->Release();
			if (Vertex) Vertex->Release();
			GLDeviceTest::TearDown();
		}
		// A shader-model-2 adapter at shader level 2, where the families stand for table B.
		bool OpenLevelTwo()
		{
			d3dtest::Options().Adapter = AdapterProfile::ShaderModel2(512);
			d3dtest::Options().Adapter.Caps.Caps2 = 0;
			if (!Open(8, 8)) return false;
			Device->EndStartupPhase();
			Device->SetShaderLevel(2);
			Device->StateCache.SetShaderLevel(2);
			const std::vector<uint32_t> Blob = MakeShaderBlob(true, 9001, FamilyInputsVertex);
			return Succeeded(Device->Direct3DDevice->CreateVertexShader(Blob.data(), &Vertex));
		}
		IDirect3DTexture9* Flat(DWORD Argb)
		{
			IDirect3DTexture9* T = nullptr;
			EXPECT_EQ(Device->Direct3DDevice->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &T, nullptr), D3D_OK);
			D3DLOCKED_RECT L{};
			T->LockRect(0, &L, nullptr, 0);
			*static_cast<DWORD*>(L.pBits) = Argb;
			T->UnlockRect(0);
			Textures.push_back(T);
			return T;
		}
		// A cube whose +Z face is FrontArgb and whose other faces are OtherArgb.
		IDirect3DCubeTexture9* Cube(DWORD FrontArgb, DWORD OtherArgb)
		{
			IDirect3DCubeTexture9* T = nullptr;
			EXPECT_EQ(Device->Direct3DDevice->CreateCubeTexture(1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &T, nullptr), D3D_OK);
			for (INT Face = 0; Face < 6; ++Face)
			{
				D3DLOCKED_RECT L{};
				T->LockRect(static_cast<D3DCUBEMAP_FACES>(Face), 0, &L, nullptr, 0);
				*static_cast<DWORD*>(L.pBits) = Face == D3DCUBEMAP_FACE_POSITIVE_Z ? FrontArgb : OtherArgb;
				T->UnlockRect(static_cast<D3DCUBEMAP_FACES>(Face), 0);
			}
			Textures.push_back(T);
			return T;
		}
		// One quad over the view through Family's program for Mask on a magenta clear; the centre pixel.
		DWORD Draw(FD3DShaderFamily* Family, DWORD Mask, const FLOAT (*PixelConstants)[4] = nullptr)
		{
			FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
			EXPECT_NE(RI, nullptr);
			if (!RI) return 0;
			RI->Clear(1, FColor(255, 0, 255), 1, 1.0f, 1, 0);
			FD3DScreenQuad Quad(Device, 0, 0, 8, 8, 0, 0, 1, 1);
			Quad.Place();
			Device->StateCache.SetVertexShader(Vertex, Device->Programs.Declaration(VTYPE_Quad));
			const FLOAT Zero[16][4] = {};
			Device->Direct3DDevice->SetPixelShaderConstantF(0, PixelConstants ? &PixelConstants[0][0] : &Zero[0][0], 16);
			Device->StateCache.BindPixelShaderFamily(Family->GetPermutation(Device->Direct3DDevice, 0), Family);
			INT Bools[16] = {};
			for (INT b = 0; b < 16; ++b) Bools[b] = (Mask >> b) & 1;
			Device->StateCache.SetPixelShaderBools(0, Bools, 16);
			Quad.Finish();
			Device->StateCache.BindPixelShader(nullptr);
			Device->Unlock(RI);
			std::vector<DWORD> Pixels(64, 0);
			Device->ReadPixels(Viewport, Pixels.data());
			Device->Present(Viewport, 0);
			return Pixels[4 * 8 + 4] & 0x00FFFFFFu;
		}
		void BindAll(IDirect3DBaseTexture9* const (&Stages)[5])
		{
			for (INT s = 0; s < 5; ++s) Device->StateCache.BindTexture(s, Stages[s]);
		}
		IDirect3DVertexShader9* Vertex = nullptr;
		std::vector<IDirect3DBaseTexture9*> Textures;
	};

	bool Near(DWORD A, DWORD B)
	{
		for (INT Shift = 0; Shift < 24; Shift += 8)
		{
			const INT D = static_cast<INT>((A >> Shift) & 0xFF) - static_cast<INT>((B >> Shift) & 0xFF);
			if (D < -2 || D > 2) return false;
		}
		return true;
	}
}

TEST_F(GLShaderFamiliesTest, EveryPermutationOfEveryFamilyDraws)
{
	ASSERT_TRUE(OpenLevelTwo());
	const INT Entries[] = { 3, 4, 5, 6, 7, 8, 13, 14, 15, 16 };
	const char* const Names[] = { "BSP_BasicMaterial", "BSP_BasicMaterialHDR", "CHR_BasicMaterial", "CHR_BasicMaterialHDR", "STM_BasicMaterial",
		"STM_BasicMaterialHDR", "Environment", "EnvironmentHDR", "EnvironmentNormal", "EnvironmentNormalHDR" };
	const INT Buckets[] = { 1777, 1777, 593, 593, 2939, 2939, 5, 5, 7, 7 };
	const DWORD Used[] = { 0xA73F, 0xA73F, 0xA6B2, 0xA6B2, 0xAFBF, 0xAFBF, 0xE, 0xE, 0xF, 0xF };
	IDirect3DBaseTexture9* const Stages[5] = { Flat(0xFF8080FFu), Flat(0xFF808080u), Flat(0xFFFFFFFFu), Cube(0xFF00FF00u, 0xFF00FF00u), Flat(0xFF808080u) };
	BindAll(Stages);
	for (INT i = 0; i < 10; ++i)
	{
		FD3DShaderFamily* Family = Device->Programs.Family(Entries[i]);
		ASSERT_NE(Family, nullptr) << Entries[i];
		EXPECT_STREQ(Family->GetName(), Names[i]);
		EXPECT_EQ(Family->GetBucketCount(), Buckets[i]) << Names[i];
		EXPECT_EQ(Family->GetUsedBits(), Used[i]) << Names[i];
		// Every subset of the first four switches, and where a family reads the lights' highlights
		// (switches 8-11), the same subset with the highlights of its lights on; where it reads two
		// projected lights (switches 4 and 5, highlights 9 and 10), the subset with both of them on, and
		// where it reads glass's switch 7, the highlights alone; where it reads the fog's switch 13, the
		// subset and its highlights in the fog; and the subset with its highlights taking the parallax step.
		for (DWORD Lights = 0; Lights < 16; ++Lights)
			for (const DWORD Mask : { Lights, Lights | (Lights << 8), Lights | 0x630u, Lights | (Lights << 8) | 0x80u, Lights | (Lights << 8) | 0x2000u,
					 Lights | (Lights << 8) | 0x8000u })
			{
				if (Mask & ~Used[i]) continue;
				SCOPED_TRACE(::testing::Message() << Names[i] << " mask " << Mask);
				ASSERT_NE(Family->GetPermutation(Device->Direct3DDevice, Mask), nullptr);
				EXPECT_NE(Draw(Family, Mask), 0x00FF00FFu);
			}
	}
}

TEST_F(GLShaderFamiliesTest, LevelGeometryIsItsTextureLitByItsLightMapAndAmbient)
{
	ASSERT_TRUE(OpenLevelTwo());
	// The light map on its own stage, 9; the normal map's stage holds a picture that must not light anything.
	IDirect3DBaseTexture9* const Stages[5] = { Flat(0xFFC86432u), Flat(0xFFFFFFFFu), nullptr, nullptr, nullptr };
	BindAll(Stages);
	Device->StateCache.BindTexture(9, Flat(0xFF404040u));
	FD3DShaderFamily* Family = Device->Programs.Family(FAMILY_BSPBasic);
	ASSERT_NE(Family, nullptr);
	// (200, 100, 50) under a light map of a quarter, which the program doubles.
	EXPECT_TRUE(Near(Draw(Family, 0), 0x00643219u)) << std::hex << Draw(Family, 0);
	// The ambient of c15 adds to the light map; a switched-on light of no colour adds nothing.
	FLOAT Constants[16][4] = {};
	Constants[15][0] = Constants[15][1] = Constants[15][2] = 0.25f;
	EXPECT_TRUE(Near(Draw(Family, 1, Constants), 0x00964B26u)) << std::hex << Draw(Family, 1, Constants);
}

TEST_F(GLShaderFamiliesTest, TheEnvironmentReflectsItsCubeThroughTheMaskItsSwitchesChoose)
{
	ASSERT_TRUE(OpenLevelTwo());
	// Mask red full, alpha none; the cube green ahead and red elsewhere; a flat normal map and no height.
	IDirect3DBaseTexture9* const Stages[5] = { Flat(0xFF8080FFu), nullptr, Flat(0x00FF0000u), Cube(0xFF00FF00u, 0xFFFF0000u), Flat(0xFF000000u) };
	BindAll(Stages);
	FLOAT Constants[16][4] = {};
	// The mask as it is (factor 1, level 0), its red and alpha weighed half and half where switch 2
	// asks; the fog takes half of the reflection where switch 3 asks.
	Constants[1][0] = 1.0f;
	Constants[1][2] = 0.5f;
	Constants[1][3] = 0.5f;
	Constants[2][0] = 0.5f;
	const struct { DWORD Mask; DWORD Colour; } Cases[] = {
		{ 0x0, 0x00000000u },  // the alpha masks: none of it
		{ 0x2, 0x00000000u },  // switch 1 is the pass's alone
		{ 0x4, 0x00008000u },  // switch 2: half the red and half the alpha
		{ 0xC, 0x00004000u },  // switch 3: the full fog fades that by half
		{ 0x8, 0x00000000u },  // fog over nothing
	};
	for (INT Entry : { FAMILY_Environment, FAMILY_EnvironmentNormal, FAMILY_EnvironmentHDR, FAMILY_EnvironmentNormalHDR })
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(::testing::Message() << "family " << Entry << " mask " << C.Mask);
			const DWORD Got = Draw(Device->Programs.Family(Entry), C.Mask, Constants);
			EXPECT_TRUE(Near(Got, C.Colour)) << std::hex << Got;
		}
	// The level adds to the map: a level of 1 reflects it all whatever the map says.
	Constants[1][1] = 1.0f;
	EXPECT_TRUE(Near(Draw(Device->Programs.Family(FAMILY_Environment), 0, Constants), 0x0000FF00u));
	Constants[1][1] = 0.0f;
	// A normal map that leans the surface to the right reflects the eye off the cube's side, with or
	// without the parallax step (a height of none shifts nothing).
	IDirect3DBaseTexture9* const Leaning[5] = { Flat(0xFFFF80FFu), nullptr, Flat(0x00FF0000u), Cube(0xFF00FF00u, 0xFFFF0000u), Flat(0xFF000000u) };
	BindAll(Leaning);
	for (DWORD Mask : { 0x4u, 0x5u })
	{
		const DWORD Got = Draw(Device->Programs.Family(FAMILY_EnvironmentNormal), Mask, Constants);
		EXPECT_TRUE(Near(Got, 0x00800000u)) << std::hex << Got;
	}
}

// Level geometry on shader model 3 draws its own vertices (position and two coordinate pairs)
// through the lit programs of its light configuration: its texture under its light map and the
// ambient, and a switched-on light that adds its colour as far as the surface's normal (c37; facing
// up without one) faces it.
TEST_F(GLShaderFamiliesTest, LevelGeometryDrawsItsOwnVerticesThroughItsShaderModelThreePrograms)
{
	ASSERT_TRUE(Open(8, 8));
	Device->EndStartupPhase();
	Device->SetShaderLevel(3);
	ASSERT_EQ(Device->ShaderLevel, 4);
	IDirect3DDevice9* D = Device->Direct3DDevice;
	// A quad over the view in clip space, its coordinates from 0 to 1 both ways.
	const FLOAT Quad[4][7] = { { -1, -1, 0.5f, 0, 1, 0, 1 }, { -1, 1, 0.5f, 0, 0, 0, 0 }, { 1, -1, 0.5f, 1, 1, 1, 1 }, { 1, 1, 0.5f, 1, 0, 1, 0 } };
	static_assert(sizeof(Quad[0]) == 28, "level geometry vertices are 28 bytes");
	IDirect3DVertexBuffer9* Buffer = nullptr;
	ASSERT_EQ(D->CreateVertexBuffer(sizeof(Quad), 0, 0, D3DPOOL_MANAGED, &Buffer, nullptr), D3D_OK);
	void* Bytes = nullptr;
	ASSERT_EQ(Buffer->Lock(0, sizeof(Quad), &Bytes, 0), D3D_OK);
	std::memcpy(Bytes, Quad, sizeof(Quad));
	Buffer->Unlock();
	IDirect3DBaseTexture9* const Stages[5] = { Flat(0xFFC86432u), nullptr, nullptr, nullptr, nullptr };
	IDirect3DBaseTexture9* const Lightmap = Flat(0xFF404040u);
	const auto DrawWith = [&](INT LightOn, const FLOAT (&Constants)[16][4], const FLOAT (&Normal)[4]) -> DWORD
	{
		FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
		EXPECT_NE(RI, nullptr);
		if (!RI) return 0;
		RI->Clear(1, FColor(255, 0, 255), 1, 1.0f, 1, 0);
		BindAll(Stages);
		Device->StateCache.BindTexture(9, Lightmap);
		const FLOAT Rows[4][4] = { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } };
		D->SetVertexShaderConstantF(8, &Rows[0][0], 4);
		const FLOAT Light[4] = { 0, 0, 50, 1 };
		D->SetVertexShaderConstantF(102, Light, 1);
		D->SetVertexShaderConstantF(37, Normal, 1);
		D->SetPixelShaderConstantF(0, &Constants[0][0], 16);
		const FStreamBinding Stream = { Buffer, 28 };
		Device->StateCache.SetStreams(&Stream, 1, nullptr, 0);
		Device->StateCache.CacheRenderState(CRS_ZEnable, 0);
		Device->StateCache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
		Device->StateCache.SetVertexShader(Device->Programs.VertexC(VSC_LevelGeometryLit, VTYPE_LevelGeometry), Device->Programs.Declaration(VTYPE_LevelGeometry));
		Device->StateCache.BindPixelShader(Device->Programs.PixelC(PSC_LevelGeometryLit));
		const INT Bools[4] = { LightOn, 0, 0, 0 };
		D->SetPixelShaderConstantB(0, Bools, 4);
		Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
		Device->StateCache.UnbindAll();
		Device->StateCache.SetStreams(nullptr, 0, nullptr, 0);
		Device->Unlock(RI);
		std::vector<DWORD> Pixels(64, 0);
		Device->ReadPixels(Viewport, Pixels.data());
		Device->Present(Viewport, 0);
		return Pixels[4 * 8 + 4] & 0x00FFFFFFu;
	};
	FLOAT Constants[16][4] = {};
	const FLOAT NoNormal[4] = {}, Up[4] = { 0, 0, 1, 0 }, Sideways[4] = { 1, 0, 0, 0 };
	// (200, 100, 50) under a light map of a quarter, which the program doubles.
	EXPECT_TRUE(Near(DrawWith(0, Constants, NoNormal), 0x00643219u)) << std::hex << DrawWith(0, Constants, NoNormal);
	// The ambient of c15 adds to the light map; a light of no falloff straight above adds its colour; off,
	// or beside a surface that faces away from it, it adds nothing.
	Constants[15][0] = Constants[15][1] = Constants[15][2] = 0.25f;
	Constants[6][0] = Constants[6][1] = Constants[6][2] = 0.25f;
	EXPECT_TRUE(Near(DrawWith(0, Constants, NoNormal), 0x00964B26u)) << std::hex << DrawWith(0, Constants, NoNormal);
	for (const FLOAT(*Normal)[4] : { &NoNormal, &Up })
		EXPECT_TRUE(Near(DrawWith(1, Constants, *Normal), 0x00C86432u)) << std::hex << DrawWith(1, Constants, *Normal);
	EXPECT_TRUE(Near(DrawWith(1, Constants, Sideways), 0x00964B26u)) << std::hex << DrawWith(1, Constants, Sideways);
	Buffer->Release();
}
