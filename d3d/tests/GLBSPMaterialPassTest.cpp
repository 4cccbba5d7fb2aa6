// Level geometry through the lit basic material pass on the OpenGL device under
// Mesa: a quad of level-geometry vertices, its texture lit by its light map and
// the zone's ambient, gives the same colour at shader levels 1, 2 and 4.
#include "D3DDeviceFixture.h"

#include "d3d/D3DBSPMaterialPass.h"

#include "engine/Render/DeviceResource.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Texture.h"
#include "engine/Scene/SceneLight.h"

#include "PngImage.h"

#include <cstring>

using namespace d3d9;

namespace
{
	struct FLevelVertex
	{
		FLOAT X, Y, Z;
		FLOAT U, V;
		FLOAT LightU, LightV;
	};
	static_assert(sizeof(FLevelVertex) == 28, "level geometry's vertices are 28 bytes");

	// The quad x, y in [-0.5, 0.5] in clip space, both sets of coordinates over the whole of their pictures.
	struct FLevelQuad : FDeviceVertexStream
	{
		FLevelVertex Vertices[6] = {
			{ -0.5f, 0.5f, 0.5f, 0.f, 0.f, 0.f, 0.f }, { 0.5f, 0.5f, 0.5f, 1.f, 0.f, 1.f, 0.f }, { 0.5f, -0.5f, 0.5f, 1.f, 1.f, 1.f, 1.f },
			{ -0.5f, 0.5f, 0.5f, 0.f, 0.f, 0.f, 0.f }, { 0.5f, -0.5f, 0.5f, 1.f, 1.f, 1.f, 1.f }, { -0.5f, -0.5f, 0.5f, 0.f, 1.f, 0.f, 1.f },
		};
		FLevelQuad() : FDeviceVertexStream(appNextEngineCacheId(CACHE_VertexStream)) {}
		INT GetRevision() override { return 1; }
		INT GetStride() override { return sizeof(FLevelVertex); }
		INT GetSize() override { return sizeof(Vertices); }
		void CopyData(void* Dest, INT, INT Count) override { std::memcpy(Dest, Vertices, static_cast<size_t>(Count) * sizeof(FLevelVertex)); }
		void GetDataPointer(void*& Out, INT) override { Out = nullptr; }
	};

	struct FLevelQuadCallback : FMaterialPassCallback
	{
		INT First = 0;
		explicit FLevelQuadCallback(const FPrimitiveLightInfo* Lights) : FMaterialPassCallback(VTYPE_LevelGeometry)
		{
			PassData = Lights;
			CullMode = 0;
		}
		void Draw(FRenderInterface* RI) override { RI->DrawPrimitive(PT_TriangleList, First, 2); }
	};

	// A picture of one colour, its bytes blue, green, red, alpha.
	UTexture* FlatTexture(BYTE R, BYTE G, BYTE B)
	{
		UTexture* T = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
		T->Format = TEXFMT_RGBA8;
		T->Init(4, 4);
		TArray<BYTE>& Bytes = T->Mips(0).Data.Bytes;
		for (INT i = 0; i + 3 < Bytes.Num(); i += 4)
		{
			Bytes(i) = B;
			Bytes(i + 1) = G;
			Bytes(i + 2) = R;
			Bytes(i + 3) = 255;
		}
		return T;
	}

	class GLBSPMaterialPassTest : public d3dtest::GLDeviceTest
	{
	};
}

TEST_F(GLBSPMaterialPassTest, ALevelSurfaceLitByItsLightMapAndTheAmbientIsTheSameColourAtEveryShaderLevel)
{
	constexpr INT W = 32, H = 32;
	UTexture* Wall = FlatTexture(200, 100, 50);
	// A light map texel of 96 stands for 7-bit light 48, which lights at 2 x 96/255.
	UTexture* LightMap = FlatTexture(96, 96, 96);
	FPrimitiveLightInfo Lights;
	Lights.LightMap = LightMap->GetRenderInterface();
	Lights.Ambient = FPlane(0.2f, 0.4f, 0.6f, 0.f);
	// The texture's diffuse is brightness 64 of white: the ambient comes in at twice 64/255 of the zone's.
	const FLOAT D = 64.f / 255.f, L = 2.f * 96.f / 255.f;
	const FLOAT Base[3] = { 200.f, 100.f, 50.f }, Zone[3] = { 0.2f, 0.4f, 0.6f };
	DWORD Expected = 0;
	for (INT c = 0; c < 3; ++c) Expected |= static_cast<DWORD>(Base[c] * (L + 2.f * D * Zone[c]) + 0.5f) << (16 - 8 * c);

	// Asking for level 3 on a shader-model-3 adapter gives level 4.
	const struct { INT Asked, Level; } Levels[] = { { 1, 1 }, { 2, 2 }, { 3, 4 } };
	for (const auto& C : Levels)
	{
		SCOPED_TRACE(::testing::Message() << "shader level " << C.Level);
		ASSERT_TRUE(Open(W, H));
		Device->EndStartupPhase();
		Device->SetShaderLevel(C.Asked);
		ASSERT_EQ(Device->ShaderLevel, C.Level);
		FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
		ASSERT_NE(RI, nullptr);
		RI->Clear(1, FColor(0, 0, 64), 1, 1.0f, 1, 0);
		RI->SetTransform(TT_View, FMatrix::Identity, 1.f, 1.f);
		RI->SetTransform(TT_Projection, FMatrix::Identity, 1.f, 1.f);
		RI->SetTransform(TT_World, FMatrix::Identity, 1.f, 1.f);
		FLevelQuad Quad;
		FLevelQuadCallback Callback(&Lights);
		Callback.First = RI->SetDynamicStream(&Quad, nullptr, 0);
		RI->RenderBasicMaterial(Wall, &Callback);
		Device->Unlock(RI);
		std::vector<DWORD> Pixels(W * H, 0);
		Device->ReadPixels(Viewport, Pixels.data());
		Device->Present(Viewport, 0);
		EXPECT_EQ(Pixels[2 * W + 2] & 0x00FFFFFFu, 0x000040u) << "the clear colour outside the quad";
		const DWORD Centre = Pixels[(H / 2) * W + W / 2] & 0x00FFFFFFu;
		EXPECT_TRUE(test::Near(Centre, Expected, 2)) << std::hex << Centre << " against " << Expected;
	}
}
