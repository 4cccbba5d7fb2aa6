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
	canvas_->DrawStyle = CanvasStyle(material.blend);
	for (int i = 0; i < count; ++i) {
		const V2_quad& q = quads[i];
		const float left = (q.centreX + 1.0f) * 0.5f * refW - q.width * 0.5f;
		const float top = (1.0f - q.centreY) * 0.5f * refH - q.height * 0.5f;
		canvas_->DrawTile(material.texture, left * toCanvasX, top * toCanvasY, q.width * toCanvasX, q.height * toCanvasY,
		    q.uStart * texW, q.vStart * texH, (q.uEnd - q.uStart) * texW, (q.vEnd - q.vStart) * texH, canvas_->Depth,
		    FPlane(CanvasChannel(q.colour[0]), CanvasChannel(q.colour[1]), CanvasChannel(q.colour[2]), CanvasChannel(q.colour[3])), FPlane(0.0f, 0.0f, 0.0f, 0.0f));
	}
	// The canvas batches by texture alone: the next run may differ in blend.
	canvas_->Flush();
	canvas_->DrawStyle = savedStyle;
}

} // namespace tarsk
