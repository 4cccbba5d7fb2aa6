// A spot light's shadow on the OpenGL device under Mesa: a square between the
// light and a floor is drawn into the hardware shadow map through the depth
// material, then the floor is drawn as the shadow receiver, which leaves in
// the frame's alpha how much of the light reaches each pixel. The alpha as grey is compared with a
// reference picture; a light moved sideways moves the shadow the other way.
#include "D3DDeviceFixture.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/ShadowSettings.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Render/Materials/CompositeShaderMaterials.h"

#include "PngImage.h"

#include <cstring>

using namespace d3d9;

namespace glshadow
{
	constexpr INT MapW = 64, MapH = 64;

	// Level geometry's vertices: position, texture coordinates, light-map coordinates.
	struct FLevelVertex
	{
		FLOAT X, Y, Z, U, V, LU, LV;
	};
	static_assert(sizeof(FLevelVertex) == 28, "level geometry vertices are 28 bytes");

	// Two squares of level geometry at heights Z: the floor (half size 100) and the caster (half size 20).
	struct FSquares : FDeviceVertexStream
	{
		FLevelVertex Vertices[12];
		FSquares() : FDeviceVertexStream(appNextEngineCacheId(CACHE_VertexStream))
		{
			Square(0, 100.f, 0.f);
			Square(6, 20.f, 50.f);
		}
		void Square(INT At, FLOAT S, FLOAT Z)
		{
			const FLOAT C[6][2] = { { -S, -S }, { S, -S }, { S, S }, { -S, -S }, { S, S }, { -S, S } };
			for (INT i = 0; i < 6; ++i) Vertices[At + i] = { C[i][0], C[i][1], Z, 0.f, 0.f, 0.f, 0.f };
		}
		INT GetRevision() override { return 1; }
		INT GetStride() override { return sizeof(FLevelVertex); }
		INT GetSize() override { return sizeof(Vertices); }
		void CopyData(void* Dest, INT, INT Count) override { std::memcpy(Dest, Vertices, static_cast<size_t>(Count) * sizeof(FLevelVertex)); }
		void GetDataPointer(void*& Out, INT) override { Out = nullptr; }
	};

	// Two triangles of level geometry from First, both faces drawn.
	struct FSquareCallback : FMaterialPassCallback
	{
		INT First;
		explicit FSquareCallback(INT InFirst) : FMaterialPassCallback(VTYPE_LevelGeometry), First(InFirst) { CullMode = 0; }
		void Draw(FRenderInterface* RI) override { RI->DrawPrimitive(PT_TriangleList, First, 2); }
	};

	// The camera straight above the floor looking down, 100 units to each edge of the picture.
	const FMatrix CameraView(1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, -1.f, 0.f, 0.f, 0.f, 200.f, 1.f);
	const FMatrix CameraProjection(0.01f, 0.f, 0.f, 0.f, 0.f, 0.01f, 0.f, 0.f, 0.f, 0.f, 1.f / 400.f, 0.f, 0.f, 0.f, 0.f, 1.f);

	// A light at (X, 0, 100) looking down, a right angle across, from 10 to 1000 units.
	FMatrix LightView(FLOAT X) { return FMatrix(1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, -1.f, 0.f, -X, 0.f, 100.f, 1.f); }
	FMatrix LightProjection()
	{
		const FLOAT N = 10.f, F = 1000.f, Q = F / (F - N);
		return FMatrix(1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, Q, 1.f, 0.f, 0.f, -N * Q, 0.f);
	}

	class GLShadowMapTest : public d3dtest::GLDeviceTest
	{
	protected:
		bool OpenWithHardwareMaps()
		{
			MakeDevice();
			if (!Device->Init()) return false;
			Device->UseHWShadowMapping = 1;
			// The receiver's plain form: its darkness into the frame's alpha, no screen-space filter.
			Device->UseHQSoftShadows = 0;
			return Device->SetRes(Viewport, glshadow::MapW, glshadow::MapH, 0);
		}

		// One frame of the light at LightX: its shadow map, then the floor as the receiver. The frame's alpha.
		std::vector<BYTE> ShadowAlpha(FLOAT LightX)
		{
			FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
			EXPECT_NE(RI, nullptr);
			if (!RI) return {};
			UGHX_basic_material* Base = Make<UGHX_basic_material>();
			UGHX_depth_material* Depth = Make<UGHX_depth_material>();
			Depth->OriginalMaterial = Base;
			FSquares Squares;
			const INT First = RI->SetDynamicStream(&Squares, nullptr, 0);
			FSquareCallback Floor(First), Caster(First + 6);

			FShadowSettings Light;
			Light.Projection = LightView(LightX) * LightProjection();
			RI->SetShadowSettings(&Light);
			RI->BeginShadowMap();
			RI->SetRenderMode(1);
			RI->SetTransform(TT_Projection, LightProjection(), 1.f, 1.f);
			RI->SetTransform(TT_View, LightView(LightX), 1.f, 1.f);
			RI->SetTransform(TT_World, FMatrix::Identity, 1.f, 1.f);
			RI->RenderDepthMaterial(Depth, &Caster);

			RI->SetSceneViewport(glshadow::MapW, glshadow::MapH);
			RI->Clear(1, FColor(0, 0, 0, 0), 1, 1.0f, 1, 0);
			RI->SetRenderMode(2);
			RI->SetTransform(TT_Projection, CameraProjection, 1.f, 1.f);
			RI->SetTransform(TT_View, CameraView, 1.f, 1.f);
			RI->SetTransform(TT_World, FMatrix::Identity, 1.f, 1.f);
			RI->StateMatrix0 = FMatrix::Identity;
			FShadowReceiver Receiver;
			RI->SetupShadowReceiverStates(&Receiver);
			RI->RenderDepthMaterial(Depth, &Floor);
			RI->RestorePassStates();
			RI->SetRenderMode(0);
			RI->SetShadowSettings(nullptr);
			Device->Unlock(RI);
			std::vector<DWORD> Pixels(glshadow::MapW * glshadow::MapH, 0);
			Device->ReadPixels(Viewport, Pixels.data());
			Device->Present(Viewport, 0);
			std::vector<BYTE> Alpha(Pixels.size());
			for (size_t i = 0; i < Pixels.size(); ++i) Alpha[i] = static_cast<BYTE>(Pixels[i] >> 24);
			return Alpha;
		}

		template <class T> T* Make()
		{
			T* Object = static_cast<T*>(UObject::ConstructObject(T::StaticClass(), GTransientPackage));
			Made.push_back(Object);
			return Object;
		}
		void TearDown() override
		{
			d3dtest::GLDeviceTest::TearDown();
			for (UObject* O : Made) delete O;
		}
		std::vector<UObject*> Made;
	};

	// The middle of the shadowed (mostly unlit) pixels along a row, in pixels; -1 without any.
	FLOAT ShadowMiddle(const std::vector<BYTE>& Alpha, INT Row)
	{
		INT Sum = 0, Count = 0;
		for (INT X = 0; X < glshadow::MapW; ++X)
			if (Alpha[static_cast<size_t>(Row) * glshadow::MapW + X] < 128)
			{
				Sum += X;
				++Count;
			}
		return Count ? static_cast<FLOAT>(Sum) / Count : -1.f;
	}
}

using glshadow::GLShadowMapTest;

TEST_F(GLShadowMapTest, ASquareUnderTheLightShadowsTheFloorAndTheShadowFollowsTheLight)
{
	ASSERT_TRUE(OpenWithHardwareMaps());
	if (!Device->UseHWShadowMaps) GTEST_SKIP() << "the adapter has no shadow depth format";
	Device->EndStartupPhase();

	const std::vector<BYTE> Under = ShadowAlpha(0.f);
	ASSERT_EQ(Under.size(), static_cast<size_t>(glshadow::MapW * glshadow::MapH));
	// Light and square in line: the shadow is the square twice over (the floor twice as far from
	// the light), x and y within 40 of the middle, 12.8 pixels each way.
	EXPECT_LT(Under[32 * glshadow::MapW + 32], 20) << "under the square";
	EXPECT_GT(Under[32 * glshadow::MapW + 4], 235) << "beside the shadow";
	EXPECT_GT(Under[4 * glshadow::MapW + 32], 235) << "above the shadow";
	EXPECT_NEAR(glshadow::ShadowMiddle(Under, 32), 31.5f, 1.f);

	std::vector<uint32_t> Picture(Under.size());
	for (size_t i = 0; i < Under.size(); ++i) Picture[i] = 0xFF000000u | Under[i] * 0x010101u;
	const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "shadow-map-square-on-floor", glshadow::MapW, glshadow::MapH, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;

	// The light 30 to the right: the shadow's middle goes to 30 - 2 x 30 = -30, 9.6 pixels left of the middle.
	const std::vector<BYTE> Moved = ShadowAlpha(30.f);
	ASSERT_EQ(Moved.size(), static_cast<size_t>(glshadow::MapW * glshadow::MapH));
	EXPECT_NEAR(glshadow::ShadowMiddle(Moved, 32), 31.5f - 9.6f, 1.f);
	EXPECT_GT(Moved[32 * glshadow::MapW + 40], 235) << "where the shadow was on the right";
}
