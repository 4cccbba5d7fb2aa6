// The plain textured pass on the OpenGL device under Mesa: a quad of canvas
// vertices in clip space drawn with a four-coloured texture, compared with a
// reference picture, with probes that fix its orientation.
#include "D3DDeviceFixture.h"

#include "engine/Render/DeviceResource.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Texture.h"

#include "PngImage.h"

#include <cstring>

using namespace d3d9;
using d3dtest::DeviceTest;

namespace
{
	struct FClipVertex
	{
		// Three floats, a packed ARGB colour and two floats: 12 + 4 + 8 = 24 bytes. The quad's
		// initialisers and CopyData both depend on this order.
		FLOAT X, Y, Z;
		DWORD Color;
		FLOAT U, V;
	};
	static_assert(sizeof(FClipVertex) == 24, "canvas vertices are 24 bytes");

	// The quad x, y in [-0.5, 0.5], texture top row at the top.
	struct FQuadStream : FDeviceVertexStream
	{
		FClipVertex Vertices[6] = {
			{ -0.5f, 0.5f, 0.5f, 0xFFFFFFFFu, 0.0f, 0.0f }, { 0.5f, 0.5f, 0.5f, 0xFFFFFFFFu, 1.0f, 0.0f }, { 0.5f, -0.5f, 0.5f, 0xFFFFFFFFu, 1.0f, 1.0f },
			{ -0.5f, 0.5f, 0.5f, 0xFFFFFFFFu, 0.0f, 0.0f }, { 0.5f, -0.5f, 0.5f, 0xFFFFFFFFu, 1.0f, 1.0f }, { -0.5f, -0.5f, 0.5f, 0xFFFFFFFFu, 0.0f, 1.0f },
		};
		FQuadStream() : FDeviceVertexStream(appNextEngineCacheId(CACHE_VertexStream)) {}
		// The vertices stay as first written, so one fixed revision number will do.
		INT GetRevision() override { return 1; }
		INT GetStride() override { return sizeof(FClipVertex); }
		INT GetSize() override { return sizeof(Vertices); }
		// Count is in vertices, so all six copy 6 * 24 = 144 bytes, the same as GetSize. The copy
		// starts at vertex 0 whatever the other argument says.
		void CopyData(void* Dest, INT, INT Count) override { std::memcpy(Dest, Vertices, static_cast<size_t>(Count) * sizeof(FClipVertex)); }
		void GetDataPointer(void*& Out, INT) override { Out = nullptr; }
	};

	class GLPlainPassTest : public d3dtest::GLDeviceTest
	{
	protected:
	};

	// Rows run from the top, so pixel (20, 43) at width 64 is element 43 * 64 + 20 = 2772. Alpha
	// is masked off, leaving the probes to compare colour only.
	DWORD QuadRgb(const std::vector<DWORD>& Pixels, INT Width, INT X, INT Y) { return Pixels[static_cast<size_t>(Y) * Width + X] & 0x00FFFFFFu; }
}

TEST_F(GLPlainPassTest, ATexturedQuadMatchesItsReferencePicture)
{
	constexpr INT W = 64, H = 64;
	ASSERT_TRUE(Open(W, H));
	Device->EndStartupPhase();
	UTexture* Texture = QuadrantTexture();

	FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
	ASSERT_NE(RI, nullptr);
	RI->Clear(1, FColor(0, 0, 64), 1, 1.0f, 1, 0);
	// The positions are already in clip space, so the identity leaves them alone: x from -0.5 to
	// 0.5 covers pixels 16 to 47 of 64.
	RI->SetTransform(TT_Screen, FMatrix::Identity, 1.0f, 1.0f);
	FQuadStream Quad;
	const INT First = RI->SetDynamicStream(&Quad, nullptr, 0);
	FDrawPrimitiveCallback Callback(PT_TriangleList, First, 2);
	Callback.CullMode = 0;
	RI->RenderBasicMaterialPass(&Callback, Texture);
	Device->Unlock(RI);
	std::vector<DWORD> Pixels(W * H, 0);
	// The frame is read before Present, after which a back buffer need not keep its contents.
	Device->ReadPixels(Viewport, Pixels.data());
	Device->Present(Viewport, 0);

	EXPECT_EQ(QuadRgb(Pixels, W, 4, 4), 0x000040u) << "clear colour outside the quad";
	// The probes sit four pixels inside the quad's corners (16 + 4 = 20, 47 - 4 = 43). As the four
	// colours differ, a picture flipped either way or with its axes swapped fails at least two of
	// them.
	EXPECT_TRUE(test::Near(QuadRgb(Pixels, W, 20, 20), 0xC81E1Eu, 1)) << "top left " << std::hex << QuadRgb(Pixels, W, 20, 20);
	EXPECT_TRUE(test::Near(QuadRgb(Pixels, W, 43, 20), 0x1E1EC8u, 1)) << "top right " << std::hex << QuadRgb(Pixels, W, 43, 20);
	EXPECT_TRUE(test::Near(QuadRgb(Pixels, W, 20, 43), 0x1EC81Eu, 1)) << "bottom left " << std::hex << QuadRgb(Pixels, W, 20, 43);
	EXPECT_TRUE(test::Near(QuadRgb(Pixels, W, 43, 43), 0xF0F0F0u, 1)) << "bottom right " << std::hex << QuadRgb(Pixels, W, 43, 43);

	std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
	// Alpha is forced to opaque, so the picture does not depend on what the pass left in that
	// channel.
	for (uint32_t& P : Picture) P |= 0xFF000000u;
	const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "plain-pass-textured-quad", W, H, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}
