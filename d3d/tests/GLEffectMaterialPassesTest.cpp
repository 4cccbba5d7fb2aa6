// The glow and thermal-view material passes on the OpenGL device under Mesa:
// a static-mesh quad glowing additively over a dark frame beside one drawn
// with its surface heat, compared with a reference picture, with probes that
// fix the glow's colour and the heat's tint.
#include "D3DDeviceFixture.h"

#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/DeviceResource.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Materials/CompositeShaderMaterials.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/Texture.h"

#include "core/Math/Color.h"

#include "PngImage.h"

#include <cstring>

using namespace d3d9;

namespace
{
	// Static-mesh vertices: place, texture coordinates (2048 a repeat), packed tangent, binormal, normal.
	struct FEffectSquareVertex
	{
		FLOAT X, Y, Z;
		SWORD U, V;
		DWORD Tangent, Binormal, Normal;
	};
	static_assert(sizeof(FEffectSquareVertex) == 28, "static mesh vertices are 28 bytes");

	// A square at x = 0 facing the camera (its normal -x, packed), over y in [Y0, Y1] and z in [-30, 30].
	struct FSquareStream : FDeviceVertexStream
	{
		FEffectSquareVertex Vertices[6];
		FSquareStream(FLOAT Y0, FLOAT Y1) : FDeviceVertexStream(appNextEngineCacheId(CACHE_VertexStream))
		{
			const DWORD Facing = 0xFF018080u;
			const FEffectSquareVertex A{ 0.f, Y0, 30.f, 0, 0, 0, 0, Facing }, B{ 0.f, Y1, 30.f, 2048, 0, 0, 0, Facing };
			const FEffectSquareVertex C{ 0.f, Y1, -30.f, 2048, 2048, 0, 0, Facing }, D{ 0.f, Y0, -30.f, 0, 2048, 0, 0, Facing };
			const FEffectSquareVertex Order[6] = { A, B, C, A, C, D };
			std::memcpy(Vertices, Order, sizeof(Vertices));
		}
		INT GetRevision() override { return 1; }
		INT GetStride() override { return sizeof(FEffectSquareVertex); }
		INT GetSize() override { return sizeof(Vertices); }
		void CopyData(void* Dest, INT, INT Count) override { std::memcpy(Dest, Vertices, static_cast<size_t>(Count) * sizeof(FEffectSquareVertex)); }
		void GetDataPointer(void*& Out, INT) override { Out = nullptr; }
	};

	struct FSquareCallback : FMaterialPassCallback
	{
		INT First;
		explicit FSquareCallback(INT InFirst) : FMaterialPassCallback(VTYPE_StaticMesh), First(InFirst) { CullMode = 2; }
		void Draw(FRenderInterface* RI) override { RI->DrawPrimitive(PT_TriangleList, First, 2); }
	};

	class GLEffectMaterialPassesTest : public d3dtest::GLDeviceTest
	{
	protected:
		void TearDown() override
		{
			if (Viewport) Viewport->Actor = nullptr;
			d3dtest::GLDeviceTest::TearDown();
			for (auto It = Made.rbegin(); It != Made.rend(); ++It) delete *It;
			Made.clear();
		}
		template <class T> T* Make()
		{
			T* Object = static_cast<T*>(UObject::ConstructObject(T::StaticClass(), GTransientPackage));
			Made.push_back(Object);
			return Object;
		}
		std::vector<UObject*> Made;
	};

	DWORD SquareRgb(const std::vector<DWORD>& Pixels, INT Width, INT X, INT Y) { return Pixels[static_cast<size_t>(Y) * Width + X] & 0x00FFFFFFu; }
	DWORD Pack(const FPlane& P)
	{
		auto Byte = [](FLOAT V) { return static_cast<DWORD>(V * 255.f + 0.5f); };
		return (Byte(P.X) << 16) | (Byte(P.Y) << 8) | Byte(P.Z);
	}
}

TEST_F(GLEffectMaterialPassesTest, AGlowAndASurfacesHeatMatchTheirReferencePicture)
{
	constexpr INT W = 64, H = 32;
	ASSERT_TRUE(OpenToDraw(W, H));
	APlayerController* Player = Make<APlayerController>();
	Player->LevelInfo = LevelWithDefaultTexture();
	Viewport->Actor = Player;

	UGHX_glow_material* Glow = Make<UGHX_glow_material>();
	Glow->GlowHue = 150;
	Glow->GlowSaturation = 180;
	Glow->GlowBrightness = 160;
	UGHX_thermalvision_material* Thermal = Make<UGHX_thermalvision_material>();
	Thermal->SetThermalValue(3.f);
	Thermal->SetThermalPair(2000, 1000);

	FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
	ASSERT_NE(RI, nullptr);
	RI->Clear(1, FColor(16, 16, 16), 1, 1.0f, 1, 0);
	RI->SetTransform(TT_Projection, Projection(), 1.f, 1.f);
	RI->SetTransform(TT_View, View(), 1.f, 1.f);
	RI->SetTransform(TT_World, FMatrix::Identity, 1.f, 1.f);
	FSquareStream Left(-100.f, -10.f), Right(10.f, 100.f);
	RI->DrawPass = 2;
	FSquareCallback GlowDraw(RI->SetDynamicStream(&Left, nullptr, 0));
	RI->RenderGlowMaterial(Glow, &GlowDraw);
	RI->DrawPass = 1;
	FSquareCallback HeatDraw(RI->SetDynamicStream(&Right, nullptr, 0));
	RI->RenderThermalVisionMaterial(Thermal, &HeatDraw);
	Device->Unlock(RI);
	std::vector<DWORD> Pixels(W * H, 0);
	Device->ReadPixels(Viewport, Pixels.data());
	Device->Present(Viewport, 0);

	EXPECT_EQ(SquareRgb(Pixels, W, 32, 2), 0x101010u) << "the frame between and around the squares";
	// The glow adds its colour to the frame.
	const DWORD Added = Pack(appHSVToPlane(150, 180, 160)) + 0x101010u;
	EXPECT_TRUE(test::Near(SquareRgb(Pixels, W, 16, 16), Added, 2)) << std::hex << SquareRgb(Pixels, W, 16, 16) << " " << Added;
	// Full facing heat of 0.75 before its fade starts, warm: red over green over blue.
	const DWORD Heat = SquareRgb(Pixels, W, 48, 16);
	EXPECT_TRUE(test::Near(Heat, 0xBF9939u, 3)) << std::hex << Heat;

	std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
	for (uint32_t& P : Picture) P |= 0xFF000000u;
	const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "effect-materials-glow-and-heat", W, H, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}
