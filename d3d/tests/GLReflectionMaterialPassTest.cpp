// A mirror on the OpenGL device under Mesa: its pixels marked, the world
// behind its plane drawn into them alone, the surface laid over that world,
// compared with a reference picture, with probes that fix the mix of the
// surface's tint and what it reflects, and that nothing of the reflected
// world reaches past the mirror's edge.
#include "D3DDeviceFixture.h"

#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/DeviceResource.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/TexTransforms.h"

#include "core/Math/Color.h"

#include "PngImage.h"

#include <cstring>

using namespace d3d9;

namespace
{
	// Level geometry's vertices: place, texture coordinates in repeats, light-map coordinates.
	struct FMirrorVertex
	{
		FLOAT X, Y, Z;
		FLOAT U, V;
		FLOAT LightU, LightV;
	};
	static_assert(sizeof(FMirrorVertex) == 28, "level geometry's vertices are 28 bytes");

	// Static-mesh vertices for the world seen in the mirror: place, coordinates (2048 a repeat), packed vectors.
	struct FWorldVertex
	{
		FLOAT X, Y, Z;
		SWORD U, V;
		DWORD Tangent, Binormal, Normal;
	};
	static_assert(sizeof(FWorldVertex) == 28, "static mesh vertices are 28 bytes");

	// Corners A-B-C-D run clockwise on the screen, as the triangles do when Clockwise, else the other way.
	template <class TVertex> struct FSquare : FDeviceVertexStream
	{
		TVertex Vertices[6];
		FSquare(const TVertex& A, const TVertex& B, const TVertex& C, const TVertex& D, bool Clockwise) : FDeviceVertexStream(appNextEngineCacheId(CACHE_VertexStream))
		{
			const TVertex Order[6] = { A, Clockwise ? B : D, C, A, C, Clockwise ? D : B };
			std::memcpy(Vertices, Order, sizeof(Vertices));
		}
		INT GetRevision() override { return 1; }
		INT GetStride() override { return sizeof(TVertex); }
		INT GetSize() override { return sizeof(Vertices); }
		void CopyData(void* Dest, INT, INT Count) override { std::memcpy(Dest, Vertices, static_cast<size_t>(Count) * sizeof(TVertex)); }
		void GetDataPointer(void*& Out, INT) override { Out = nullptr; }
	};

	// The mirror: the square at x = X over y and z in [-Half, Half], facing the camera, wound as level geometry's fronts are.
	FSquare<FMirrorVertex> MirrorSquare(FLOAT X, FLOAT Half)
	{
		return FSquare<FMirrorVertex>({ X, -Half, Half, 0.f, 0.f, 0.f, 0.f }, { X, Half, Half, 1.f, 0.f, 1.f, 0.f },
			{ X, Half, -Half, 1.f, 1.f, 1.f, 1.f }, { X, -Half, -Half, 0.f, 1.f, 0.f, 1.f }, true);
	}
	// The world seen in the mirror: a square at x = X far wider than the view, wound as a mesh's fronts are in a mirrored view.
	FSquare<FWorldVertex> WorldSquare(FLOAT X)
	{
		const DWORD Facing = 0xFF018080u;
		return FSquare<FWorldVertex>({ X, -500.f, 500.f, 0, 0, 0, 0, Facing }, { X, 500.f, 500.f, 2048, 0, 0, 0, Facing },
			{ X, 500.f, -500.f, 2048, 2048, 0, 0, Facing }, { X, -500.f, -500.f, 0, 2048, 0, 0, Facing }, false);
	}

	struct FSquareCallback : FMaterialPassCallback
	{
		INT First;
		FSquareCallback(INT Kind, INT InFirst) : FMaterialPassCallback(Kind), First(InFirst) { CullMode = 2; }
		void Draw(FRenderInterface* RI) override { RI->DrawPrimitive(PT_TriangleList, First, 2); }
	};

	class GLReflectionMaterialPassTest : public d3dtest::GLDeviceTest
	{
	protected:
		void TearDown() override
		{
			if (Viewport) Viewport->Actor = nullptr;
			d3dtest::GLDeviceTest::TearDown();
			for (auto It = Made.rbegin(); It != Made.rend(); ++It) delete *It;
			Made.clear();
		}
		// A frame begun over the dark grey background, seen through the fixture's camera.
		FRenderInterface* BeginFrame()
		{
			FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
			if (!RI) return nullptr;
			RI->Clear(1, FColor(16, 16, 16), 1, 1.0f, 1, 0);
			RI->SetTransform(TT_Projection, Projection(), 1.f, 1.f);
			RI->SetTransform(TT_View, View(), 1.f, 1.f);
			RI->SetTransform(TT_World, FMatrix::Identity, 1.f, 1.f);
			return RI;
		}
		template <class T> T* Make()
		{
			T* Object = static_cast<T*>(UObject::ConstructObject(T::StaticClass(), GTransientPackage));
			Made.push_back(Object);
			return Object;
		}
		std::vector<UObject*> Made;
	};

	DWORD Rgb(const std::vector<DWORD>& Pixels, INT Width, INT X, INT Y) { return Pixels[static_cast<size_t>(Y) * Width + X] & 0x00FFFFFFu; }
	DWORD Pack(FLOAT R, FLOAT G, FLOAT B)
	{
		auto Byte = [](FLOAT V) { return static_cast<DWORD>(V * 255.f + 0.5f); };
		return (Byte(R) << 16) | (Byte(G) << 8) | Byte(B);
	}
}

TEST_F(GLReflectionMaterialPassTest, AMirrorShowsTheWorldBehindItsPlaneOnlyWithinItselfUnderItsTint)
{
	constexpr INT W = 64, H = 32;
	ASSERT_TRUE(OpenToDraw(W, H));
	APlayerController* Player = Make<APlayerController>();
	Player->LevelInfo = LevelWithDefaultTexture();
	Viewport->Actor = Player;

	// The world the mirror shows glows green over the dark frame.
	UGHX_glow_material* World = Make<UGHX_glow_material>();
	World->GlowHue = 85;
	World->GlowSaturation = 0;
	World->GlowBrightness = 200;
	// A red tint at a quarter of its strength: three quarters of the reflection come through.
	UGHX_reflection_material* Mirror = Make<UGHX_reflection_material>();
	Mirror->Hue = 0;
	Mirror->Saturation = 0;
	Mirror->Brightness = 255;
	Mirror->Opacity = 64;

	FRenderInterface* RI = BeginFrame();
	ASSERT_NE(RI, nullptr);
	// The mirror fills the middle of the view: y in [-30, 30] at 120 from the camera.
	FSquare<FMirrorVertex> MirrorShape = MirrorSquare(0.f, 30.f);
	FSquare<FWorldVertex> Behind = WorldSquare(80.f);
	FSquareCallback MirrorDraw(VTYPE_LevelGeometry, RI->SetDynamicStream(&MirrorShape, nullptr, 0));
	// The colour pass ends with the culling of a mesh's fronts, which would drop the mirror's.
	RI->SetCullMirror(0);
	RI->SetPassMode(9);
	RI->RenderReflectionMaterial(Mirror, &MirrorDraw);
	// The world behind the mirror's plane, drawn as the mirrored view draws: its stencil test kept.
	RI->SetPassMode(0);
	RI->SetCullMirror(1);
	RI->DrawPass = 2;
	FSquareCallback WorldDraw(VTYPE_StaticMesh, RI->SetDynamicStream(&Behind, nullptr, 0));
	RI->RenderGlowMaterial(World, &WorldDraw);
	RI->SetCullMirror(0);
	RI->DrawPass = 1;
	RI->SetPassMode(10);
	MirrorDraw.First = RI->SetDynamicStream(&MirrorShape, nullptr, 0);
	RI->RenderReflectionMaterial(Mirror, &MirrorDraw);
	RI->SetPassMode(0);
	Device->Unlock(RI);
	std::vector<DWORD> Pixels(W * H, 0);
	Device->ReadPixels(Viewport, Pixels.data());
	Device->Present(Viewport, 0);

	EXPECT_EQ(Rgb(Pixels, W, 4, 16), 0x101010u) << "the world seen in the mirror stays within it";
	EXPECT_EQ(Rgb(Pixels, W, 32, 2), 0x101010u) << "above the mirror";
	const FPlane Glow = appHSVToPlane(85, 0, 200);
	const FPlane Tint = appHSVToPlane(0, 0, 255);
	const FLOAT Opacity = 64.f / 255.f;
	auto Seen = [&](FLOAT Frame, FLOAT Glowing, FLOAT Surface) { return (Frame / 255.f + Glowing) * (1.f - Opacity) + Surface * Opacity; };
	const DWORD Expected = Pack(Seen(16.f, Glow.X, Tint.X), Seen(16.f, Glow.Y, Tint.Y), Seen(16.f, Glow.Z, Tint.Z));
	const DWORD Middle = Rgb(Pixels, W, 32, 16);
	EXPECT_TRUE(test::Near(Middle, Expected, 3)) << std::hex << Middle << " " << Expected;

	std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
	for (uint32_t& P : Picture) P |= 0xFF000000u;
	const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "reflection-mirror-over-its-world", W, H, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

TEST_F(GLReflectionMaterialPassTest, TheBaseTransformMovesTheSurfacesPictureAndLeavesTheRowsAtRest)
{
	constexpr INT W = 64, H = 32;
	struct FCase { const char* Name; UBOOL Transformed; FLOAT UOffset, VOffset; INT LeftQuadrant, RightQuadrant; };
	// The quadrants of the picture: 0 red top left, 1 blue top right, 2 green bottom left, 3 white bottom right.
	const FCase Cases[] = {
		{ "no transform", 0, 0.f, 0.f, 0, 1 },
		{ "at rest", 1, 0.f, 0.f, 0, 1 },
		{ "half a repeat across", 1, 0.5f, 0.f, 1, 0 },
		{ "half a repeat down", 1, 0.f, 0.5f, 2, 3 },
	};
	const FColor Quadrants[4] = { FColor(200, 30, 30), FColor(30, 30, 200), FColor(30, 200, 30), FColor(240, 240, 240) };
	ASSERT_TRUE(OpenToDraw(W, H));
	APlayerController* Player = Make<APlayerController>();
	Player->LevelInfo = LevelWithDefaultTexture();
	Viewport->Actor = Player;
	UTexture* Picture = QuadrantTexture();
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		UGHX_reflection_material* Mirror = Make<UGHX_reflection_material>();
		Mirror->Base = Picture;
		Mirror->Hue = 0;
		Mirror->Saturation = 255;
		Mirror->Brightness = 255;
		Mirror->Opacity = 255;
		if (C.Transformed)
		{
			UTexTransformBasic* Move = Make<UTexTransformBasic>();
			Move->UScale = Move->VScale = 1.f;
			Move->UOffset = C.UOffset;
			Move->VOffset = C.VOffset;
			Mirror->BaseTransform = Move;
		}
		FRenderInterface* RI = BeginFrame();
		ASSERT_NE(RI, nullptr);
		// The mirror spans pixels 24-40 across and 12-20 down; the probes sit in its top two quadrants.
		FSquare<FMirrorVertex> MirrorShape = MirrorSquare(0.f, 30.f);
		FSquareCallback MirrorDraw(VTYPE_LevelGeometry, RI->SetDynamicStream(&MirrorShape, nullptr, 0));
		RI->SetCullMirror(0);
		RI->SetPassMode(0);
		RI->RenderReflectionMaterial(Mirror, &MirrorDraw);
		Device->Unlock(RI);
		std::vector<DWORD> Pixels(W * H, 0);
		Device->ReadPixels(Viewport, Pixels.data());
		Device->Present(Viewport, 0);
		const FPlane Tint = appHSVToPlane(0, 255, 255);
		auto Expected = [&](INT Quadrant) {
			const FColor Q = Quadrants[Quadrant];
			return Pack(Q.R / 255.f * Tint.X, Q.G / 255.f * Tint.Y, Q.B / 255.f * Tint.Z);
		};
		const DWORD Left = Rgb(Pixels, W, 28, 14), Right = Rgb(Pixels, W, 36, 14);
		EXPECT_TRUE(test::Near(Left, Expected(C.LeftQuadrant), 3)) << std::hex << Left << " " << Expected(C.LeftQuadrant);
		EXPECT_TRUE(test::Near(Right, Expected(C.RightQuadrant), 3)) << std::hex << Right << " " << Expected(C.RightQuadrant);
		// The rows the transform took are the packed coordinates' scale again for whatever draws next.
		EXPECT_EQ(&UD3DRenderDevice::DefaultTextureRows[0][0], Device->MatrixConstantCache[1]);
	}
}
