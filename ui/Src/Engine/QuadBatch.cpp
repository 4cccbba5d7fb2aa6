/*
 * Collects image quads that share one material so that a run of like images can go out in one
 * DrawQuads call. BeginFrame sets the scale from pixels to the -1..1 range, AddImage appends quads
 * and flushes when the material changes or the array is full, and FlushQuadBatch sends what is
 * left. Waiting quads belong to current_, while next_ is filled in for the image being added.
 * GetQuadSink picks the receiver: an installed sink, else the render interface, else the canvas.
 */
#include "ui/Engine/QuadBatch.h"

#include "ui/DrawContext.h"
#include "ui/Engine/CanvasQuadSink.h"
#include "ui/Engine/GuiMaterialQuadSink.h"
#include "ui/KeyStates.h"
#include "ui/Material.h"

#include "engine/Canvas/UnCanvas.h"
#include "engine/Render/RenderInterface.h"

#include <cmath>

namespace tarsk {

// Floats are compared exactly, so even 0 and 360 degrees split a batch. Pivots are left out
// because BeginFrame sets them alike in both materials.
bool GuiMaterial::DrawsLike(const GuiMaterial& other) const
{
	return texture == other.texture && transform[0] == other.transform[0] && transform[1] == other.transform[1]
	    && transform[2] == other.transform[2] && transform[3] == other.transform[3] && blend == other.blend
	    && (flags & GUI_FLAG_CLAMP) == (other.flags & GUI_FLAG_CLAMP);
}

// Byte 3, which AddImage treats as opacity, ends in colour[3]: 0x80FF0000 gives 0, 0, 1 and about
// 0.5.
void SetQuadColour(V2_quad& quad, uint32_t colour)
{
	for (int i = 0; i < 4; ++i)
		quad.colour[i] = static_cast<float>((colour >> (8 * i)) & 0xFFu) * 0.003921569f;
}

// With sx 2, sy 1 and 90 degrees the transform becomes about 0, 2, -1, 0.
void SetQuadTurn(GuiMaterial& material, float sx, float sy, float degrees)
{
	if (degrees == 0.0f) {
		material.transform[0] = sx;
		material.transform[1] = 0.0f;
		material.transform[2] = 0.0f;
		material.transform[3] = sy;
		return;
	}
	const float r = degrees * 0.017453292519943295f;
	material.transform[0] = sx * std::cos(r);
	material.transform[1] = sx * std::sin(r);
	material.transform[2] = -(sy * std::sin(r));
	material.transform[3] = sy * std::cos(r);
}

// The case numbers are positions in the blend name table of Enumerations.cpp. Modes without a
// case, such as 9 (Dodge 2X), draw as normal.
uint8_t QuadBatch::EngineBlend(uint8_t blendMode)
{
	switch (blendMode) {
	case 8: return GUI_BLEND_DODGE;
	case 17: return GUI_BLEND_ADD;
	case 21: return GUI_BLEND_MODULATE;
	default: return GUI_BLEND_NORMAL;
	}
}

void QuadBatch::BeginFrame(int16_t screenWidth, int16_t screenHeight)
{
	// Quads still waiting are dropped here, not drawn, so FlushQuadBatch must run before the next
	// frame begins.
	count_ = 0;
	firstQuad_ = true;
	// A screen of no size would scale by infinity: the reference screen stands in.
	sx_ = 2.0f / static_cast<float>(screenWidth > 0 ? screenWidth : 640);
	sy_ = 2.0f / static_cast<float>(screenHeight > 0 ? screenHeight : 480);
	current_.pivot[0] = current_.pivot[1] = next_.pivot[0] = next_.pivot[1] = 0.5f;
}

void QuadBatch::AddImage(const ImageKeyState& placed, const Material& material, uint8_t blendMode, QuadSink* sink)
{
	const float uStart = material.GetUOffset() + placed.offsetU;
	const float vStart = material.GetVOffset() + placed.offsetV;
	const float uSpan = material.GetUScale() * placed.tilingU;
	const float vSpan = material.GetVScale() * placed.tilingV;
	next_.flags = (uSpan <= 1.0f && vSpan <= 1.0f) ? (next_.flags | GUI_FLAG_CLAMP) : (next_.flags & ~GUI_FLAG_CLAMP);

	SetQuadTurn(next_, sx_, sy_, placed.rotation);
	next_.blend = EngineBlend(blendMode);
	next_.texture = static_cast<UMaterial*>(material.GetTexture());

	const bool differs = !next_.DrawsLike(current_);
	// Flush draws with current_, so it must come before current_ takes over next_ below. It also
	// empties a full array before the write at count_.
	if (!firstQuad_ && (differs || count_ == kCapacity))
		Flush(sink);

	const bool transparent = (placed.colour >> 24) == 0 && next_.blend == GUI_BLEND_NORMAL;
	if (!transparent) {
		const float x0 = placed.rect.left, x1 = placed.rect.right, y0 = placed.rect.top, y1 = placed.rect.bottom;
		V2_quad& quad = quads_[count_++];
		quad.width = x1 - x0;
		quad.height = y1 - y0;
		// On a 640 wide screen sx_ is 0.003125, so a rectangle from 0 to 320 is centred at -0.5. Y
		// is turned over: 0 to 240 of 480 is centred at +0.5.
		quad.centreX = x0 * sx_ - 1.0f + sx_ * quad.width * 0.5f;
		quad.centreY = 1.0f - y1 * sy_ + sy_ * quad.height * 0.5f;
		quad.uStart = uStart;
		quad.vEnd = vStart + vSpan;
		quad.uEnd = uStart + uSpan;
		quad.vStart = vStart;
		SetQuadColour(quad, placed.colour);
	}
	if (differs || firstQuad_) {
		current_.texture = next_.texture;
		for (int i = 0; i < 4; ++i)
			current_.transform[i] = next_.transform[i];
		current_.blend = next_.blend;
		current_.flags = next_.flags;
		// Stays true if the image was transparent and nothing waits, so the next image sets
		// current_ again.
		firstQuad_ = count_ == 0;
	}
}

void QuadBatch::Flush(QuadSink* sink)
{
	if (count_ == 0)
		return;
	if (sink)
		sink->DrawQuads(current_, quads_, count_);
	count_ = 0;
}

namespace {
QuadSink* gInstalledSink = nullptr;
} // namespace

QuadBatch& GetQuadBatch()
{
	static QuadBatch batch;
	return batch;
}

void BeginDrawFrame()
{
	const DrawContext* context = GetDrawContext();
	GetQuadBatch().BeginFrame(context ? context->GetReferenceWidth() : 640, context ? context->GetReferenceHeight() : 480);
}

void FlushQuadBatch(UViewport* viewport) { GetQuadBatch().Flush(GetQuadSink(viewport)); }

void SetQuadSink(QuadSink* sink) { gInstalledSink = sink; }

QuadSink* GetQuadSink(UViewport* viewport)
{
	if (gInstalledSink)
		return gInstalledSink;
	static GuiMaterialQuadSink guiSink;
	static CanvasQuadSink canvasSink;
	UCanvas* canvas = viewport ? Cast<UCanvas>(viewport->Canvas) : nullptr;
	FRenderInterface* ri = viewport ? viewport->RenderInterface : nullptr;
	// A device that draws interface quads takes them through the interface material; the
	// canvas stands in on one that cannot.
	if (ri && ri->CanDrawGuiQuads()) {
		// Both sinks are shared statics that are pointed anew on each call, so a returned sink
		// serves only the latest viewport.
		guiSink.SetTarget(ri, canvas);
		return &guiSink;
	}
	if (!canvas)
		return nullptr;
	canvasSink.SetCanvas(canvas);
	return &canvasSink;
}

} // namespace tarsk
