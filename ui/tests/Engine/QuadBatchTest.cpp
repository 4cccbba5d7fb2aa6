// The engine's image renderer: quads computed from the placed key state and
// the material's texels, batched while texture, transform, blend and clamp
// stay the same, and drawn as tiles of the viewport's canvas.
#include "BridgeTestSupport.h"

#include "ui/Engine/CanvasQuadSink.h"
#include "ui/Engine/EngineDrawTarget.h"
#include "ui/ShapeInstances.h"
#include "ui/KeyStates.h"

#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Canvas/CanvasUtil.h"
#include "engine/Canvas/NullRenderDevice.h"
#include "engine/Canvas/UnCanvas.h"

#include <cmath>

namespace tarsk::test {
namespace {

// The address 0x1000 + 16 * i names no object: FakeTexture(2) is 0x1020. It serves for telling
// textures apart by pointer and must not be dereferenced, so the tests that draw on the canvas use
// MakeTexture instead.
UMaterial* FakeTexture(int i) { return reinterpret_cast<UMaterial*>(static_cast<uintptr_t>(0x1000 + 16 * i)); }

// The edges come as left, right, top, bottom, not as corner pairs. The default colour has 0xFF in
// its top byte, the alpha, so the image counts as visible; rotation, tiling and offset keep the
// defaults that the expectations below build on.
ImageKeyState Placed(int16_t l, int16_t r, int16_t t, int16_t b, uint32_t colour = 0xFF102030u)
{
	ImageKeyState state;
	state.rect = {l, r, t, b};
	state.colour = colour;
	return state;
}

class QuadBatchTest : public ::testing::Test {
protected:
	// The size fixes the scale from pixels to device units, 2/640 across and 2/480 down, that the
	// expected transforms use.
	void SetUp() override { batch.BeginFrame(640, 480); }
	QuadBatch batch;
	RecordingSink sink;
};

// The material spans 32/128 = 0.25 to 96/128 = 0.75 across and 0 to 64/256 = 0.25 down. The
// position ends up in device coordinates while the size stays in pixels, which the material's
// transform scales later.
TEST_F(QuadBatchTest, AQuadIsTheImageRectangleInDeviceCoordinatesWithTheMaterialsTexels)
{
	// Texels 32..96 of 128 across, 0..64 of 256 down.
	SizedMaterial material(FakeTexture(0), 32, 96, 0, 64, 128, 256);
	ImageKeyState state = Placed(100, 300, 50, 150, 0x80C04020u);
	// The offset moves both U ends by the same amount and must leave V at 0 to 0.25.
	state.offsetU = 0.125f;
	batch.AddImage(state, material, 0, &sink);
	batch.Flush(&sink);
	ASSERT_EQ(sink.runs.size(), 1u);
	ASSERT_EQ(sink.runs[0].quads.size(), 1u);
	const V2_quad& q = sink.runs[0].quads[0];
	// The centre (200, 100) of a 640 x 480 screen in device coordinates.
	EXPECT_FLOAT_EQ(q.centreX, 200.0f / 320.0f - 1.0f);
	// Device y grows upwards while screen y grows downwards, hence the opposite sign to x: 1 -
	// 100/240 is about 0.583, above the middle.
	EXPECT_FLOAT_EQ(q.centreY, 1.0f - 100.0f / 240.0f);
	EXPECT_FLOAT_EQ(q.width, 200.0f);
	EXPECT_FLOAT_EQ(q.height, 100.0f);
	EXPECT_FLOAT_EQ(q.uStart, 0.25f + 0.125f);
	EXPECT_FLOAT_EQ(q.uEnd, 0.75f + 0.125f);
	EXPECT_FLOAT_EQ(q.vStart, 0.0f);
	EXPECT_FLOAT_EQ(q.vEnd, 0.25f);
	// Lowest byte first: 0x20, 0x40, 0xC0, then the alpha 0x80.
	EXPECT_NEAR(q.colour[0], 32.0f / 255.0f, 1e-6);
	EXPECT_NEAR(q.colour[1], 64.0f / 255.0f, 1e-6);
	EXPECT_NEAR(q.colour[2], 192.0f / 255.0f, 1e-6);
	EXPECT_NEAR(q.colour[3], 128.0f / 255.0f, 1e-6);
	const GuiMaterial& m = sink.runs[0].material;
	EXPECT_EQ(m.texture, FakeTexture(0));
	// The 200 pixel width times 2/640 gives 0.625 device units, on a screen that is 2 units wide.
	EXPECT_FLOAT_EQ(m.transform[0], 2.0f / 640.0f);
	EXPECT_FLOAT_EQ(m.transform[3], 2.0f / 480.0f);
	EXPECT_EQ(m.transform[1], 0.0f);
	EXPECT_EQ(m.transform[2], 0.0f);
	EXPECT_EQ(m.pivot[0], 0.5f);
	EXPECT_EQ(m.blend, GUI_BLEND_NORMAL);
	EXPECT_EQ(m.flags & GUI_FLAG_CLAMP, GUI_FLAG_CLAMP);
}

// Each case lists images in drawing order and the quad count of each run they must give. Runs keep
// that order: a texture that comes back opens a third run instead of joining the first, as merging
// could change which image covers which.
TEST_F(QuadBatchTest, RunsSplitWhereTheStateChangesOrSixtyFourQuadsWait)
{
	SizedMaterial a(FakeTexture(1), 0, 16, 0, 16, 16, 16);
	SizedMaterial b(FakeTexture(2), 0, 16, 0, 16, 16, 16);
	struct Image {
		const Material* material;
		uint8_t blend;
		float rotation;
		float tilingU;
	};
	const struct {
		const char* name;
		std::vector<Image> images;
		std::vector<std::size_t> runs;
	} cases[] = {
	    {"65 alike images", std::vector<Image>(65, Image{&a, 0, 0.0f, 1.0f}), {64, 1}},
	    {"two textures", {{&a, 0, 0.0f, 1.0f}, {&b, 0, 0.0f, 1.0f}}, {1, 1}},
	    {"a texture and back", {{&a, 0, 0.0f, 1.0f}, {&b, 0, 0.0f, 1.0f}, {&a, 0, 0.0f, 1.0f}}, {1, 1, 1}},
	    {"Normal and Negative share blend 1", {{&a, 0, 0.0f, 1.0f}, {&a, 1, 0.0f, 1.0f}}, {2}},
	    {"Add is a blend of its own", {{&a, 0, 0.0f, 1.0f}, {&a, 17, 0.0f, 1.0f}}, {1, 1}},
	    {"a rotation changes the transform", {{&a, 0, 0.0f, 1.0f}, {&a, 0, 10.0f, 1.0f}}, {1, 1}},
	    {"tiling clears the clamp bit", {{&a, 0, 0.0f, 1.0f}, {&a, 0, 0.0f, 2.0f}}, {1, 1}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// A sink for each case, together with the new frame below, keeps the runs of one case out
		// of the next one's count.
		RecordingSink runs;
		batch.BeginFrame(640, 480);
		for (const Image& image : c.images) {
			ImageKeyState state = Placed(0, 10, 0, 10);
			state.rotation = image.rotation;
			state.tilingU = image.tilingU;
			batch.AddImage(state, *image.material, image.blend, &runs);
		}
		// The last run has no state change after it to push it out. Of the 65 alike images, 64
		// fill one run and the one left over arrives through this flush.
		batch.Flush(&runs);
		std::vector<std::size_t> sizes;
		for (const auto& run : runs.runs)
			sizes.push_back(run.quads.size());
		EXPECT_EQ(sizes, c.runs);
	}
}

// Each row gives a blend mode number, colour, tiling and offset, then what the batch must make of
// them. Zero alpha drops the image under Normal but not under Add.
TEST_F(QuadBatchTest, BlendsClampAndRotationFollowTheKeyState)
{
	SizedMaterial material(FakeTexture(3), 0, 64, 0, 64, 64, 64);
	const struct {
		const char* name;
		uint8_t mode;
		uint32_t colour;
		float tiling;
		float offset;
		// Tells whether a run reaches the sink; the blend and clamp columns are checked in either
		// case.
		bool drawn;
		uint8_t blend;
		bool clamp;
	} cases[] = {
	    {"Normal", 0, 0xFFFFFFFFu, 1.0f, 0.0f, true, GUI_BLEND_NORMAL, true},
	    {"Dodge", 8, 0xFFFFFFFFu, 1.0f, 0.0f, true, GUI_BLEND_DODGE, true},
	    {"Add", 17, 0xFFFFFFFFu, 1.0f, 0.0f, true, GUI_BLEND_ADD, true},
	    {"Modulate", 21, 0xFFFFFFFFu, 1.0f, 0.0f, true, GUI_BLEND_MODULATE, true},
	    {"Lighten draws normally", 14, 0xFFFFFFFFu, 1.0f, 0.0f, true, GUI_BLEND_NORMAL, true},
	    {"transparent Normal is skipped", 0, 0x00FFFFFFu, 1.0f, 0.0f, false, GUI_BLEND_NORMAL, true},
	    {"transparent Add is drawn", 17, 0x00FFFFFFu, 1.0f, 0.0f, true, GUI_BLEND_ADD, true},
	    {"tiling 2 repeats", 0, 0xFFFFFFFFu, 2.0f, 0.0f, true, GUI_BLEND_NORMAL, false},
	    {"an offset keeps one copy", 0, 0xFFFFFFFFu, 1.0f, 0.5f, true, GUI_BLEND_NORMAL, true},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		RecordingSink runs;
		batch.BeginFrame(640, 480);
		ImageKeyState state = Placed(0, 10, 0, 10, c.colour);
		// Tiling goes to V here and to U in the run test above, so a value of 2 on either axis
		// must clear the clamp bit.
		state.tilingV = c.tiling;
		state.offsetU = c.offset;
		batch.AddImage(state, material, c.mode, &runs);
		// The state is read from the batch while it is still pending, ahead of the flush.
		EXPECT_EQ(batch.GetCurrent().blend, c.blend);
		EXPECT_EQ((batch.GetCurrent().flags & GUI_FLAG_CLAMP) != 0, c.clamp);
		batch.Flush(&runs);
		EXPECT_EQ(runs.runs.size(), c.drawn ? 1u : 0u);
	}

	// A quarter turn: cos 0, sin 1.
	ImageKeyState turned = Placed(0, 10, 0, 10);
	// The angle is in degrees. The sine lands in m[1] as 1 * 2/640 and in m[2] as -1 * 2/480. The
	// cosine entries get a tolerance because 90 degrees in floating-point radians is not exactly
	// half of pi.
	turned.rotation = 90.0f;
	batch.BeginFrame(640, 480);
	batch.AddImage(turned, material, 0, &sink);
	const float* m = batch.GetCurrent().transform;
	EXPECT_NEAR(m[0], 0.0f, 1e-7);
	EXPECT_FLOAT_EQ(m[1], 2.0f / 640.0f);
	EXPECT_FLOAT_EQ(m[2], -2.0f / 480.0f);
	EXPECT_NEAR(m[3], 0.0f, 1e-7);
}

TEST_F(QuadBatchTest, ATransparentFirstImageLeavesTheNextToOpenTheBatch)
{
	SizedMaterial a(FakeTexture(4), 0, 8, 0, 8, 8, 8);
	SizedMaterial b(FakeTexture(5), 0, 8, 0, 8, 8, 8);
	// Zero alpha under blend 0 must leave no trace. Had this image opened the batch with texture
	// 4, the change to texture 5 would have sent a run to the sink too early.
	batch.AddImage(Placed(0, 5, 0, 5, 0x00FFFFFFu), a, 0, &sink);
	EXPECT_TRUE(batch.IsFirstQuad());
	batch.AddImage(Placed(0, 5, 0, 5), b, 0, &sink);
	EXPECT_TRUE(sink.runs.empty()) << "no flush before the first drawn quad";
	EXPECT_FALSE(batch.IsFirstQuad());
	batch.Flush(&sink);
	ASSERT_EQ(sink.runs.size(), 1u);
	EXPECT_EQ(sink.runs[0].material.texture, FakeTexture(5));
}

// The canvas sink through the engine's canvas, its batcher's tile log and the null device's recorder.
class CanvasQuadSinkTest : public BridgeFixture {
protected:
	// The base fixture runs first because it provides the viewport. The null device has to be in
	// place before BeginFrame, and the canvas is fetched after it.
	void SetUp() override
	{
		BridgeFixture::SetUp();
		device = static_cast<UNullRenderDevice*>(UObject::ConstructObject(UNullRenderDevice::StaticClass(), GTransientPackage));
		viewport->RenderDevice = device;
		// Twice the 640 x 480 reference size, so an error in scaling shows up as a factor of two
		// in the tile log.
		viewport->SizeX = 1280;
		viewport->SizeY = 960;
		ASSERT_TRUE(viewport->BeginFrame(nullptr, nullptr));
		canvas = Cast<UCanvas>(viewport->Canvas);
		ASSERT_NE(canvas, nullptr);
		canvas->Reset();
		// With no sink installed, GetQuadSink has to choose by the viewport itself.
		SetQuadSink(nullptr);
	}
	UNullRenderDevice* device = nullptr;
	UCanvas* canvas = nullptr;
};

// Follows two images from the batch through the canvas sink into tiles. Both use the same texture
// and blend 17, so they form one run. Normalised texture coordinates turn back into texels on the
// way: 16/64 = 0.25 down becomes 16 again in the log.
TEST_F(CanvasQuadSinkTest, AFrameOfImagesBecomesCanvasTilesScaledToTheViewport)
{
	UTexture* texture = MakeTexture(128, 64);
	SizedMaterial material(texture, 0, 64, 16, 48, 128, 64);
	BeginDrawFrame();
	QuadSink* quadSink = GetQuadSink(viewport);
	ASSERT_NE(quadSink, nullptr) << "the viewport's canvas takes the quads";
	// The batcher fills its tile log only on request, so this has to come before the flush.
	canvas->Batcher->RecordTiles = 1;
	// The lowest colour byte is red: 0xFF0000FF arrives in the log as FColor(255, 0, 0, 255).
	GetQuadBatch().AddImage(Placed(100, 300, 50, 150, 0xFF0000FFu), material, 17, quadSink);
	GetQuadBatch().AddImage(Placed(320, 640, 240, 480, 0xFF00FF00u), material, 17, quadSink);
	FlushQuadBatch(viewport);
	const auto& log = canvas->Batcher->TileLog;
	ASSERT_EQ(log.size(), 2u);
	// 640 x 480 reference pixels are 1280 x 960 viewport pixels.
	EXPECT_NEAR(log[0].X1, 200.0f, 1e-3);
	EXPECT_NEAR(log[0].Y1, 100.0f, 1e-3);
	EXPECT_NEAR(log[0].X2, 600.0f, 1e-3);
	EXPECT_NEAR(log[0].Y2, 300.0f, 1e-3);
	EXPECT_NEAR(log[1].X1, 640.0f, 1e-3);
	EXPECT_NEAR(log[1].Y2, 960.0f, 1e-3);
	// Texels 0..64 across and 16..48 down.
	EXPECT_NEAR(log[0].U1, 0.0f, 1e-3);
	EXPECT_NEAR(log[0].U2, 64.0f, 1e-3);
	EXPECT_NEAR(log[0].V1, 16.0f, 1e-3);
	EXPECT_NEAR(log[0].V2, 48.0f, 1e-3);
	EXPECT_EQ(log[0].Color, FColor(255, 0, 0, 255));
	EXPECT_EQ(log[1].Color, FColor(0, 255, 0, 255));
	EXPECT_EQ(UCanvas::TileMaterial()->Base, texture);
	// The Add blend needs another style while the tiles are drawn, so the sink has to put the
	// canvas's style back afterwards.
	EXPECT_EQ(canvas->DrawStyle, 1) << "the canvas's own style comes back";
	EXPECT_EQ(device->Recorder.CallsOf(FRenderCall::SetDynamicStream).size(), 1u) << "one run, one draw";
}

// Calls DrawQuads directly, past the batch, so that the clamp flag alone decides how the shared
// tile material addresses its texture.
TEST_F(CanvasQuadSinkTest, ARunThatShowsOneCopyOfItsTextureDrawsItClamped)
{
	UTexture* texture = MakeTexture(64, 64);
	BeginDrawFrame();
	QuadSink* quadSink = GetQuadSink(viewport);
	ASSERT_NE(quadSink, nullptr);
	// A flag that has nothing to do with clamping, set beforehand so that a sink which overwrites
	// the canvas's flags without restoring them is noticed.
	canvas->CanvasFlags = CANVAS_CenterText;
	V2_quad quad;
	quad.width = quad.height = 100.0f;
	quad.uEnd = quad.vEnd = 1.0f;
	SetQuadColour(quad, 0xFFFFFFFFu);
	// The middle case proves that the bit is cleared as well as set. The last one ends clamped on
	// purpose: the plain DrawTile below then starts from a tile material that still has the bit.
	const struct { uint32_t flags; bool clamped; } cases[] = {{GUI_FLAG_CLAMP, true}, {0, false}, {GUI_FLAG_CLAMP, true}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.flags);
		GuiMaterial material;
		material.texture = texture;
		material.transform[0] = material.transform[3] = 1.0f;
		material.flags = c.flags;
		quadSink->DrawQuads(material, &quad, 1);
		EXPECT_EQ((UCanvas::TileMaterial()->CanvasFlags & CANVASMAT_ClampAddress) != 0, c.clamped);
		EXPECT_EQ(canvas->CanvasFlags, static_cast<DWORD>(CANVAS_CenterText)) << "the canvas's own flags come back";
	}
	// Tiles drawn by others after a clamped run repeat their texture again.
	canvas->DrawTile(texture, 0.0f, 0.0f, 10.0f, 10.0f, 0.0f, 0.0f, 64.0f, 64.0f, 0.0f, FPlane(1, 1, 1, 1), FPlane(0, 0, 0, 0));
	EXPECT_EQ(UCanvas::TileMaterial()->CanvasFlags & CANVASMAT_ClampAddress, 0u);
	canvas->CanvasFlags = 0;
}

// Checks the order in which GetQuadSink picks a destination: an installed sink, then an interface
// that draws these quads, then the canvas. Each case expects one quad in exactly one of the three
// places.
TEST_F(CanvasQuadSinkTest, TheViewportsQuadsGoWhereItsInterfaceCanDrawThem)
{
	UTexture* texture = MakeTexture(64, 64);
	SizedMaterial material(texture, 0, 64, 0, 64, 64, 64);
	// Kept so that the viewport gets its own interface back after each case; the recorder below is
	// a local that dies with the loop pass.
	FRenderInterface* devices = viewport->RenderInterface;
	const struct {
		const char* name;
		// The first row sets both, which is what proves that the installed sink takes precedence
		// over the interface.
		bool installed, drawsGuiQuads;
		size_t sinkRuns, guiQuads, canvasTiles;
	} cases[] = {
	    {"an installed sink comes first", true, true, 1, 0, 0},
	    {"an interface that draws interface quads", false, true, 0, 1, 0},
	    {"an interface without them keeps the canvas", false, false, 0, 0, 1},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// The sink and the tile log outlive a loop pass, so what the previous case left has to go
		// first.
		sink.runs.clear();
		canvas->Batcher->TileLog.clear();
		canvas->Batcher->RecordTiles = 1;
		FGuiQuadRecorder ri;
		ri.DrawsGuiQuads = c.drawsGuiQuads;
		viewport->RenderInterface = &ri;
		SetQuadSink(c.installed ? &sink : nullptr);
		BeginDrawFrame();
		GetQuadBatch().AddImage(Placed(10, 50, 10, 50), material, 0, GetQuadSink(viewport));
		FlushQuadBatch(viewport);
		// Runs while the recorder is still the viewport's interface, so that pending canvas tiles
		// do not reach the real one.
		canvas->Flush();
		viewport->RenderInterface = devices;
		EXPECT_EQ(sink.runs.size(), c.sinkRuns);
		size_t guiQuads = 0;
		// One draw can carry several quads, so the counts are summed rather than the draws.
		for (const auto& d : ri.Draws)
			guiQuads += static_cast<size_t>(d.Count);
		EXPECT_EQ(guiQuads, c.guiQuads);
		EXPECT_EQ(canvas->Batcher->TileLog.size(), c.canvasTiles);
	}
	SetQuadSink(nullptr);
	viewport->RenderInterface = nullptr;
	EXPECT_NE(GetQuadSink(viewport), nullptr) << "no interface at all: the canvas still takes them";
	viewport->RenderInterface = devices;
}

// The shape is 100 x 40 pixels with its centre at (150, 70), and its outline is 4 thick. No flush
// follows the DrawRectShape calls, so the quads must have reached the sink by the time each call
// returns.
TEST_F(BridgeFixture, ARectangleShapeDrawsItsInsideAndItsOutlineBandsTurnedAboutItsCentre)
{
	BeginDrawFrame();
	const float sx = 2.0f / 640.0f, sy = 2.0f / 480.0f;
	RectShapeInstance shape;
	RectShapeElement placed;
	placed.rect = {100, 200, 50, 90};
	placed.colour = 0xFF204060u;
	placed.outlineColour = 0xFFFFFFFFu;
	placed.outlineWeight = 4;
	// Neither flag: nothing at all (a new shape is outlined).
	shape.outlined = false;
	GetEngineDrawTarget().DrawRectShape(shape, placed);
	EXPECT_TRUE(sink.runs.empty());

	shape.filled = shape.outlined = true;
	GetEngineDrawTarget().DrawRectShape(shape, placed);
	ASSERT_EQ(sink.runs.size(), 1u) << "one run of plain quads";
	const RecordingSink::Run& run = sink.runs[0];
	ASSERT_NE(run.material.texture, nullptr) << "a white texel to colour";
	EXPECT_EQ(run.material.blend, GUI_BLEND_NORMAL);
	ASSERT_EQ(run.quads.size(), 5u);
	// The inside, then top, bottom, left and right bands inside the edges.
	const struct {
		float left, right, top, bottom;
		// Red is the lowest byte of the colour: 0x60 for the inside and 0xFF, that is 1.0, for the
		// outline.
		float red;
	} quads[] = {
	    {100, 200, 50, 90, 0x60 / 255.0f}, {100, 200, 50, 54, 1.0f}, {100, 200, 86, 90, 1.0f},
	    {100, 104, 54, 86, 1.0f}, {196, 200, 54, 86, 1.0f},
	};
	// The side bands run from 54 to 86, between the top and bottom bands, so the corners are
	// covered once. Overlapping bands would blend a translucent outline twice there.
	for (std::size_t i = 0; i < 5; ++i) {
		SCOPED_TRACE(i);
		const V2_quad& q = run.quads[i];
		EXPECT_FLOAT_EQ(q.width, quads[i].right - quads[i].left);
		EXPECT_FLOAT_EQ(q.height, quads[i].bottom - quads[i].top);
		EXPECT_NEAR(q.centreX, (quads[i].left + quads[i].right) * 0.5f * sx - 1.0f, 1e-5);
		EXPECT_NEAR(q.centreY, 1.0f - (quads[i].top + quads[i].bottom) * 0.5f * sy, 1e-5);
		EXPECT_NEAR(q.colour[0], quads[i].red, 1e-3);
	}

	// A quarter turn clockwise puts the top band to the right of the centre.
	sink.runs.clear();
	placed.rotation = 90.0f;
	// The top band's centre lies at y = 52, which is 18 above the shape's centre. Turned clockwise
	// it lies 18 to the right, at (168, 70). The quad's centre is moved here, while the turn of
	// its sides is left to the transform.
	GetEngineDrawTarget().DrawRectShape(shape, placed);
	ASSERT_EQ(sink.runs.size(), 1u);
	const V2_quad& top = sink.runs[0].quads[1];
	EXPECT_NEAR(top.centreX, 150.0f * sx - 1.0f + 18.0f * sx, 1e-5);
	EXPECT_NEAR(top.centreY, 1.0f - 70.0f * sy, 1e-5);
	EXPECT_FLOAT_EQ(sink.runs[0].material.transform[1], sx);

	// An invisible outline leaves the inside alone; a weight past half the shape fills it.
	sink.runs.clear();
	placed.rotation = 0.0f;
	// Zero alpha drops all four bands although the outlined flag is still set.
	placed.outlineColour = 0x00FFFFFFu;
	GetEngineDrawTarget().DrawRectShape(shape, placed);
	ASSERT_EQ(sink.runs.size(), 1u);
	EXPECT_EQ(sink.runs[0].quads.size(), 1u);
	sink.runs.clear();
	shape.filled = false;
	placed.outlineColour = 0xFFFFFFFFu;
	// Half the height is 20, so the top and bottom bands stop there and together cover the 40
	// pixels. The side bands would run from 70 to 70 and are left out.
	placed.outlineWeight = 200;
	GetEngineDrawTarget().DrawRectShape(shape, placed);
	ASSERT_EQ(sink.runs.size(), 1u);
	ASSERT_EQ(sink.runs[0].quads.size(), 2u) << "the side bands have no height left";
	EXPECT_FLOAT_EQ(sink.runs[0].quads[0].height + sink.runs[0].quads[1].height, 40.0f);
}

// Needs no viewport, as the mapping is a static function. Add and Dodge are separate blends to the
// batch but share canvas style 3.
TEST(CanvasQuadSink, GuiBlendsPickTheCanvasStyle)
{
	EXPECT_EQ(CanvasQuadSink::CanvasStyle(GUI_BLEND_NORMAL), 5);
	EXPECT_EQ(CanvasQuadSink::CanvasStyle(GUI_BLEND_ADD), 3);
	EXPECT_EQ(CanvasQuadSink::CanvasStyle(GUI_BLEND_DODGE), 3);
	EXPECT_EQ(CanvasQuadSink::CanvasStyle(GUI_BLEND_MODULATE), 4);
}

} // namespace
} // namespace tarsk::test
