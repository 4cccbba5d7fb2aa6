// The volumetric pass on the OpenGL device under Mesa: a beam quad lit through
// a light's picture, cut where the shadow map holds something nearer the light
// and dimmed by the ramp along the light's depth, compared with a reference picture.
#include "D3DDeviceFixture.h"

#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/ShadowSettings.h"
#include "engine/Render/Materials/CompositeShaderMaterials.h"
#include "engine/Render/Texture.h"

#include "PngImage.h"

#include <cstring>

using namespace d3d9;

namespace
{
	// A static mesh vertex: the place, then packed coordinates and frame the beam does not read.
	struct FBeamVertex
	{
		FLOAT X, Y, Z;
		BYTE Rest[16];
	};
	static_assert(sizeof(FBeamVertex) == 28, "static mesh vertices are 28 bytes");

	// The quad x, y in [-0.8, 0.8] in clip space (the transforms are identities), at depth 0.5.
	struct FBeamStream : FDeviceVertexStream
	{
		FBeamVertex Vertices[6] = {
			{ -0.8f, 0.8f, 0.5f, {} }, { 0.8f, 0.8f, 0.5f, {} }, { 0.8f, -0.8f, 0.5f, {} },
			{ -0.8f, 0.8f, 0.5f, {} }, { 0.8f, -0.8f, 0.5f, {} }, { -0.8f, -0.8f, 0.5f, {} },
		};
		FBeamStream() : FDeviceVertexStream(appNextEngineCacheId(CACHE_VertexStream)) {}
		INT GetRevision() override { return 1; }
		INT GetStride() override { return sizeof(FBeamVertex); }
		INT GetSize() override { return sizeof(Vertices); }
		void CopyData(void* Dest, INT, INT Count) override { std::memcpy(Dest, Vertices, static_cast<size_t>(Count) * sizeof(FBeamVertex)); }
		void GetDataPointer(void*& Out, INT) override { Out = nullptr; }
	};

	struct FBeamCallback : FMaterialPassCallback
	{
		INT First = 0;
		explicit FBeamCallback(INT InFirst) : FMaterialPassCallback(VTYPE_StaticMesh), First(InFirst) {}
		void Draw(FRenderInterface* RI) override { RI->DrawPrimitive(PT_TriangleList, First, 2); }
	};

	class GLVolumetricPassTest : public d3dtest::GLDeviceTest
	{
	protected:
		static constexpr INT W = 64, H = 64;

		// Clip space to the light's picture: x from -1..1 to 0..1, y downwards.
		static FMatrix TextureProjection()
		{
			FMatrix M;
			M.M[0][0] = 0.5f;
			M.M[1][1] = -0.5f;
			M.M[3][0] = 0.5f;
			M.M[3][1] = 0.5f;
			M.M[3][3] = 1.f;
			return M;
		}
		// The depth along the light is the clip depth.
		static FMatrix ViewProjection()
		{
			FMatrix M;
			M.M[2][2] = 1.f;
			M.M[3][3] = 1.f;
			return M;
		}

		// The shadow map: nothing in the way (white) over its right half, a caster at the light over its left.
		void FillShadowMap()
		{
			IDirect3DDevice9* D = Device->Direct3DDevice;
			IDirect3DSurface9* Back = nullptr;
			ASSERT_FALSE(Failed(D->GetRenderTarget(0, &Back)));
			ASSERT_FALSE(Failed(D->SetRenderTarget(0, Device->ShadowColor.Surface)));
			const INT Half = Device->ShadowMapWidth / 2;
			const D3DRECT Left{ 0, 0, Half, Device->ShadowMapHeight }, Right{ Half, 0, Device->ShadowMapWidth, Device->ShadowMapHeight };
			D->Clear(1, &Left, D3DCLEAR_TARGET, 0xFF000000u, 1.f, 0);
			D->Clear(1, &Right, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.f, 0);
			D->SetRenderTarget(0, Back);
			Back->Release();
		}

		std::vector<DWORD> DrawBeam(const FShadowSettings* Light)
		{
			std::vector<DWORD> Pixels(W * H, 0);
			ALevelInfo* Level = LevelWithDefaultTexture();
			while (Level->EffectTextures.Num() <= 5) Level->EffectTextures.AddItem(nullptr);
			// The scattered light falls off evenly along the light's depth.
			Level->EffectTextures(5) = FogLookup([](FLOAT Along) { return 1.f - Along; });
			APlayerController* Player = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), GTransientPackage));
			Player->LevelInfo = Level;
			Viewport->Actor = Player;
			UGHX_volumetric_material* Volume =
				static_cast<UGHX_volumetric_material*>(UObject::ConstructObject(UGHX_volumetric_material::StaticClass(), GTransientPackage));
			Volume->VolumeHue = 40;
			Volume->VolumeSaturation = 200;
			Volume->VolumeBrightness = 255;

			FillShadowMap();
			FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
			EXPECT_NE(RI, nullptr);
			if (!RI) return Pixels;
			RI->Clear(1, FColor(10, 20, 40), 1, 1.0f, 1, 0);
			RI->SetTransform(TT_Projection, FMatrix::Identity, 1.f, 1.f);
			RI->SetTransform(TT_View, FMatrix::Identity, 1.f, 1.f);
			RI->SetTransform(TT_World, FMatrix::Identity, 1.f, 1.f);
			RI->SetShadowTextureProjection(TextureProjection());
			RI->SetShadowViewProjection(ViewProjection());
			RI->SetShadowSettings(Light);
			FBeamStream Beam;
			FBeamCallback Callback(RI->SetDynamicStream(&Beam, nullptr, 0));
			RI->RenderVolumetricMaterial(Volume, &Callback);
			RI->SetShadowSettings(nullptr);
			Device->Unlock(RI);
			Device->ReadPixels(Viewport, Pixels.data());
			Device->Present(Viewport, 0);
			Viewport->Actor = nullptr;
			return Pixels;
		}

		static DWORD Rgb(const std::vector<DWORD>& Pixels, INT X, INT Y) { return Pixels[static_cast<size_t>(Y) * W + X] & 0x00FFFFFFu; }
	};
}

TEST_F(GLVolumetricPassTest, TheBeamMatchesItsReferencePictureAndStopsInTheShadow)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	FShadowSettings Light;
	Light.ProjectedTexture = QuadrantTexture();
	const std::vector<DWORD> Pixels = DrawBeam(&Light);
	constexpr DWORD Clear = 0x0A1428u;
	EXPECT_EQ(Rgb(Pixels, 2, 2), Clear) << "outside the beam";
	EXPECT_EQ(Rgb(Pixels, 16, 16), Clear) << "in the shadow's half nothing scatters";
	EXPECT_EQ(Rgb(Pixels, 16, 48), Clear);
	// Top right: the picture's blue quadrant, about half strength from the ramp, added to the clear colour.
	const DWORD TopRight = Rgb(Pixels, 44, 20), BottomRight = Rgb(Pixels, 44, 44);
	EXPECT_GT(TopRight & 0xFFu, (Clear & 0xFFu) + 40u) << std::hex << TopRight;
	EXPECT_GT((BottomRight >> 16) & 0xFFu, 60u) << "the white quadrant adds red too " << std::hex << BottomRight;
	EXPECT_LT((BottomRight >> 16) & 0xFFu, 200u) << "but the ramp keeps it near half";

	std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
	for (uint32_t& P : Picture) P |= 0xFF000000u;
	const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "volumetric-beam-half-shadowed", W, H, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

TEST_F(GLVolumetricPassTest, NoShadowCastingLightLeavesTheFrameAlone)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	const std::vector<DWORD> Pixels = DrawBeam(nullptr);
	for (INT Y = 0; Y < H; Y += 5)
		for (INT X = 0; X < W; X += 5) ASSERT_EQ(Rgb(Pixels, X, Y), 0x0A1428u) << X << "," << Y;
}
