// The interface-material sink: a run of quads becomes the render interface's
// quad list, the one shared interface material takes the run's texture,
// transform, pivot, blend and clamp, and the canvas's waiting tiles go first.
#include "BridgeTestSupport.h"

#include "ui/Engine/GuiMaterialQuadSink.h"

#include "engine/Canvas/NullRenderDevice.h"
#include "engine/Canvas/UnCanvas.h"

#include <vector>

namespace tarsk::test {
namespace {

// Feeds hand-built quads to GuiMaterialQuadSink and checks what arrives at the render interface.
// FGuiQuadRecorder copies the quad list and the shared material's fields at the moment of the
// draw, because the sink clears both straight afterwards. The plain fixture needs no frame. The
// canvas fixture opens one on a null device and works with two recorders: the device's own logs
// what the canvas draws, and the test's logs the sink's runs together with how far the first log
// had come, which gives the order between them.
V2_quad Quad(float cx, float cy, float w, float h, uint32_t colour)
{
	V2_quad q;
	q.centreX = cx;
	q.centreY = cy;
	q.width = w;
	q.height = h;
	q.uStart = 0.0f;
	q.vStart = 0.0f;
	q.uEnd = 1.0f;
	q.vEnd = 1.0f;
	SetQuadColour(q, colour);
	return q;
}

class GuiMaterialQuadSinkTest : public BridgeFixture {};

TEST_F(GuiMaterialQuadSinkTest, ARunBecomesTheQuadListAndTheMaterialTakesTheRunsState)
{
	const struct {
		uint8_t blend;
		uint32_t flags;
		float turn;
		float pivotU;
	} cases[] = {
	    {GUI_BLEND_NORMAL, GUI_FLAG_CLAMP, 0.0f, 0.5f},
	    {GUI_BLEND_ADD, 0, 0.25f, 0.0f},
	    {GUI_BLEND_NORMAL, GUI_FLAG_CLAMP, -0.5f, 1.0f},
	};
	UTexture* texture = MakeTexture(32, 32);
	for (const auto& c : cases) {
		SCOPED_TRACE(c.turn);
		// Recorder and sink are new for each case, so the counts of one draw and two list calls
		// below hold for every case by itself.
		FGuiQuadRecorder ri;
		GuiMaterialQuadSink sink;
		sink.SetTarget(&ri, nullptr);
		GuiMaterial material;
		material.texture = texture;
		material.transform[0] = 0.003f;
		// The two middle terms get opposite signs, so that in the turned cases a swap or a lost
		// sign would show.
		material.transform[1] = c.turn;
		material.transform[2] = -c.turn;
		material.transform[3] = 0.004f;
		material.pivot[0] = c.pivotU;
		material.pivot[1] = 0.25f;
		material.blend = c.blend;
		material.flags = c.flags;
		const V2_quad quads[2] = {Quad(-0.5f, 0.5f, 100.0f, 50.0f, 0xFF0000FFu), Quad(0.25f, -0.75f, 8.0f, 16.0f, 0x80FFFFFFu)};
		sink.DrawQuads(material, quads, 2);
		ASSERT_EQ(ri.Draws.size(), 1u);
		const FGuiQuadRecorder::FDraw& d = ri.Draws[0];
		ASSERT_EQ(d.Count, 2);
		EXPECT_FLOAT_EQ(d.Quads[0], -0.5f);
		EXPECT_FLOAT_EQ(d.Quads[1], 0.5f);
		EXPECT_FLOAT_EQ(d.Quads[2], 100.0f);
		EXPECT_FLOAT_EQ(d.Quads[3], 50.0f);
		EXPECT_FLOAT_EQ(d.Quads[12], 0.25f) << "the second quad follows twelve floats on";
		EXPECT_FLOAT_EQ(d.Quads[15], 16.0f);
		// Index 23 closes the second quad: the top byte of 0x80FFFFFF is 128, hence 128/255.
		EXPECT_FLOAT_EQ(d.Quads[12 + 11], 128.0f / 255.0f) << "its alpha is the last float";
		EXPECT_EQ(d.Texture, texture);
		EXPECT_FLOAT_EQ(d.Transform[0], 0.003f);
		EXPECT_FLOAT_EQ(d.Transform[1], c.turn);
		EXPECT_FLOAT_EQ(d.Transform[2], -c.turn);
		EXPECT_FLOAT_EQ(d.Transform[3], 0.004f);
		EXPECT_FLOAT_EQ(d.Pivot[0], c.pivotU);
		EXPECT_FLOAT_EQ(d.Pivot[1], 0.25f);
		EXPECT_EQ(d.Blend, c.blend);
		// The comparison is limited to the clamp bit; other bits in the material's flags are left
		// open.
		EXPECT_EQ(d.Flags & GUI_FLAG_CLAMP, c.flags & GUI_FLAG_CLAMP);
		// The list is taken back after the draw, and the shared material lets go of the texture.
		ASSERT_EQ(ri.ListCounts.size(), 2u);
		// The interface was told 2, then 0 with a null list. The recorder keeps only the pointer,
		// as a list left set would be read again by a later draw.
		EXPECT_EQ(ri.ListCounts[1], 0);
		EXPECT_EQ(ri.List, nullptr);
		EXPECT_EQ(GuiMaterialQuadSink::SharedMaterial()->Base, nullptr);
		EXPECT_EQ(ri.CallsOf(FRenderCall::MaterialPass).size(), 1u);
	}
}

TEST_F(GuiMaterialQuadSinkTest, NoQuadsOrNoInterfaceDrawNothing)
{
	FGuiQuadRecorder ri;
	GuiMaterialQuadSink sink;
	GuiMaterial material;
	const V2_quad quad = Quad(0.0f, 0.0f, 10.0f, 10.0f, 0xFFFFFFFFu);
	sink.SetTarget(&ri, nullptr);
	sink.DrawQuads(material, &quad, 0);
	sink.DrawQuads(material, nullptr, 3);
	EXPECT_TRUE(ri.Draws.empty());
	// Not even an empty list was set: the sink turns back before it touches the interface.
	EXPECT_TRUE(ri.ListCounts.empty());
	sink.SetTarget(nullptr, nullptr);
	sink.DrawQuads(material, &quad, 1);
	EXPECT_TRUE(ri.Draws.empty());
}

// The canvas's waiting tiles are drawn before the run, through the viewport's own interface.
class GuiMaterialQuadSinkCanvasTest : public BridgeFixture {
protected:
	void SetUp() override
	{
		BridgeFixture::SetUp();
		device = static_cast<UNullRenderDevice*>(UObject::ConstructObject(UNullRenderDevice::StaticClass(), GTransientPackage));
		viewport->RenderDevice = device;
		// The device is in place before the frame begins, and the canvas is read from the viewport
		// only afterwards.
		ASSERT_TRUE(viewport->BeginFrame(nullptr, nullptr));
		canvas = Cast<UCanvas>(viewport->Canvas);
		ASSERT_NE(canvas, nullptr);
		canvas->Reset();
	}
	UNullRenderDevice* device = nullptr;
	UCanvas* canvas = nullptr;
};

TEST_F(GuiMaterialQuadSinkCanvasTest, TheCanvasTilesWaitingAreDrawnFirst)
{
	UTexture* texture = MakeTexture(64, 64);
	FGuiQuadRecorder ri;
	ri.Canvas = &device->Recorder;
	GuiMaterialQuadSink sink;
	sink.SetTarget(&ri, canvas);
	GuiMaterial material;
	material.texture = texture;
	const V2_quad quad = Quad(0.0f, 0.0f, 10.0f, 10.0f, 0xFFFFFFFFu);

	// One more SetDynamicStream call serves as the sign that the canvas has drawn its waiting
	// tile.
	const size_t before = device->Recorder.CallsOf(FRenderCall::SetDynamicStream).size();
	canvas->DrawTile(texture, 0.0f, 0.0f, 10.0f, 10.0f, 0.0f, 0.0f, 64.0f, 64.0f, 0.0f, FPlane(1, 1, 1, 1), FPlane(0, 0, 0, 0));
	EXPECT_EQ(device->Recorder.CallsOf(FRenderCall::SetDynamicStream).size(), before) << "the tile waits in the canvas";
	// Counted after DrawTile and before the run, so a higher count at the moment of the sink's
	// draw can only come from the flush.
	const size_t callsBefore = device->Recorder.Calls.size();
	sink.DrawQuads(material, &quad, 1);
	ASSERT_EQ(ri.Draws.size(), 1u);
	EXPECT_GT(ri.Draws[0].CanvasCallsBefore, callsBefore) << "the tile was drawn before the run";
	EXPECT_EQ(device->Recorder.CallsOf(FRenderCall::SetDynamicStream).size(), before + 1);

	// Nothing waiting: the canvas draws nothing more.
	const size_t afterFirst = device->Recorder.Calls.size();
	sink.DrawQuads(material, &quad, 1);
	ASSERT_EQ(ri.Draws.size(), 2u);
	EXPECT_EQ(ri.Draws[1].CanvasCallsBefore, afterFirst);
}

} // namespace
} // namespace tarsk::test
