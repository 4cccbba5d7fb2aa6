#include "ui/Engine/CanvasQuadSink.h"

#include "ui/DrawContext.h"

#include "engine/Canvas/UnCanvas.h"
#include "engine/Render/Material.h"

#include <cmath>

namespace tarsk {

namespace {

// The quad's colour floats are the bytes times 0.003921569, a hair short of
// 1/255: the canvas takes the plane's channels down, so each channel goes
// back to its byte and is handed over in the middle of that byte's step.
float CanvasChannel(float value)
{
	float byte = std::round(value * 255.0f);
	byte = byte < 0.0f ? 0.0f : (byte > 255.0f ? 255.0f : byte);
	return (byte + 0.5f) / 255.0f;
}

} // namespace

unsigned char CanvasQuadSink::CanvasStyle(unsigned char blend)
{
	switch (blend) {
	case GUI_BLEND_ADD:
	case GUI_BLEND_DODGE: return 3;
	case GUI_BLEND_MODULATE: return 4;
	default: return 5;
	}
}

void CanvasQuadSink::DrawQuads(const GuiMaterial& material, const V2_quad* quads, int count)
{
	if (!canvas_ || !material.texture || count <= 0)
		return;
	const DrawContext* context = GetDrawContext();
	const float refW = context && context->GetReferenceWidth() > 0 ? context->GetReferenceWidth() : 640.0f;
	const float refH = context && context->GetReferenceHeight() > 0 ? context->GetReferenceHeight() : 480.0f;
	// The canvas places tiles in its own 640 x 480 screen.
	const float toCanvasX = 640.0f / refW, toCanvasY = 480.0f / refH;
	const float texW = static_cast<float>(material.texture->MaterialUSize());
	const float texH = static_cast<float>(material.texture->MaterialVSize());
	const BYTE savedStyle = canvas_->DrawStyle;
	const DWORD savedFlags = canvas_->CanvasFlags;
	canvas_->DrawStyle = CanvasStyle(material.blend);
	// A run that shows one copy of its texture clamps it: repeated, a linear filter would blend
	// the opposite edge into the picture's border.
	if (material.flags & GUI_FLAG_CLAMP)
		canvas_->CanvasFlags |= CANVAS_ClampTiles;
	else
		canvas_->CanvasFlags &= ~static_cast<DWORD>(CANVAS_ClampTiles);
	const float* m = material.transform;
	const bool upright = m[1] == 0.0f && m[2] == 0.0f;
	for (int i = 0; i < count; ++i) {
		const V2_quad& q = quads[i];
		const FPlane colour(CanvasChannel(q.colour[0]), CanvasChannel(q.colour[1]), CanvasChannel(q.colour[2]), CanvasChannel(q.colour[3]));
		const float u = q.uStart * texW, v = q.vStart * texH, ul = (q.uEnd - q.uStart) * texW, vl = (q.vEnd - q.vStart) * texH;
		if (upright) {
			const float left = (q.centreX + 1.0f) * 0.5f * refW - q.width * 0.5f;
			const float top = (1.0f - q.centreY) * 0.5f * refH - q.height * 0.5f;
			canvas_->DrawTile(material.texture, left * toCanvasX, top * toCanvasY, q.width * toCanvasX, q.height * toCanvasY,
			    u, v, ul, vl, canvas_->Depth, colour, FPlane(0.0f, 0.0f, 0.0f, 0.0f));
			continue;
		}
		// The transform turns offsets from the centre (x right, y up, in
		// reference pixels) into device offsets; the corners run clockwise
		// from the texture's start.
		const float hw = q.width * 0.5f, hh = q.height * 0.5f;
		const float ox[4] = {-hw, hw, hw, -hw}, oy[4] = {hh, hh, -hh, -hh};
		FLOAT X[4], Y[4];
		for (int c = 0; c < 4; ++c) {
			const float dx = q.centreX + m[0] * ox[c] + m[1] * oy[c];
			const float dy = q.centreY + m[2] * ox[c] + m[3] * oy[c];
			X[c] = (dx + 1.0f) * 320.0f;
			Y[c] = (1.0f - dy) * 240.0f;
		}
		canvas_->DrawQuad(material.texture, X, Y, u, v, ul, vl, canvas_->Depth, colour);
	}
	// The canvas batches by texture alone: the next run may differ in blend.
	canvas_->Flush();
	canvas_->DrawStyle = savedStyle;
	canvas_->CanvasFlags = savedFlags;
}

} // namespace tarsk
