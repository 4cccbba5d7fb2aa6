/*
 * Draws images, text and rectangle shapes as textured quads. Images go into the shared quad batch,
 * while text pieces are drawn by their font and underlines and shapes go straight to the quad
 * sink. Underlines and shapes share one white texture and get their colour from the quad.
 * Positions are converted from reference pixels to device units running from -1 to 1, with y
 * pointing up.
 */
#include "ui/Engine/EngineDrawTarget.h"

#include "ui/DrawContext.h"
#include "ui/Engine/PackageManagerVortan.h"
#include "ui/Engine/PixmapFontVortan.h"
#include "ui/Engine/QuadBatch.h"
#include "ui/ShapeInstances.h"
#include "ui/TextDecorator.h"
#include "ui/TextLayout.h"

#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "engine/Render/Texture.h"
#include "engine/Session/GlobalTempObjects.h"

#include <algorithm>

namespace tarsk {

EngineDrawTarget& GetEngineDrawTarget()
{
	static EngineDrawTarget target;
	return target;
}

void EngineDrawTarget::DrawImage(const ImageInstance& instance, const ImageKeyState& placed, const Material& material)
{
	PackageManagerVortan* manager = GetPackageManagerVortan();
	UViewport* viewport = manager ? manager->GetViewport() : nullptr;
	GetQuadBatch().AddImage(placed, material, instance.blendMode, GetQuadSink(viewport));
}

namespace {

UViewport* ManagerViewport()
{
	PackageManagerVortan* manager = GetPackageManagerVortan();
	return manager ? manager->GetViewport() : nullptr;
}

// The one white texel rectangle shapes are drawn with; the engine's garbage
// collection clears it, and the next shape makes it again. Without the
// registry nothing would clear it, so each shape makes its own.
UTexture* gShapeTexture = nullptr;

UTexture* ShapeTexture()
{
	if (gShapeTexture)
		return gShapeTexture;
	auto* texture = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
	if (!texture)
		return nullptr;
	texture->Format = TEXFMT_RGBA8;
	texture->Init(1, 1);
	texture->PostLoad();
	texture->TextureFlags |= TF_AlphaBlended;
	// With every byte at 255 the texel is opaque white, so the quad's colour alone decides what is
	// seen.
	if (texture->Mips.Num() > 0)
		for (INT i = 0; i < texture->Mips(0).Data.Bytes.Num(); ++i)
			texture->Mips(0).Data.Bytes(i) = 255;
	return GGlobalTempObjects ? appRegisterTempObject(gShapeTexture, texture) : texture;
}

} // namespace

void EngineDrawTarget::DrawText(const TextInstance& instance, const TextElement&, const TextLayout& layout)
{
	const auto* font = dynamic_cast<const PixmapFontVortan*>(instance.font);
	// Only this font class can draw here; text with another font, or none, is skipped.
	if (!font || layout.pieces.empty())
		return;
	const DrawContext* context = GetDrawContext();
	const float W = context ? context->GetReferenceWidth() : 640.0f;
	const float H = context ? context->GetReferenceHeight() : 480.0f;
	// Device units per reference pixel: 2 / 640 across. The fallbacks keep a missing context or a
	// size of zero from dividing by zero.
	const float sx = 2.0f / (W > 0.0f ? W : 640.0f), sy = 2.0f / (H > 0.0f ? H : 480.0f);
	for (const TextPiece& piece : layout.pieces) {
		// Each piece draws as the text's decorator left it.
		TextParams params;
		params.scale = piece.info.scale;
		params.colour = piece.info.colour;
		params.tracking = piece.info.letterSpacing;
		params.bold = (piece.info.style & TextDrawInfo::kBold) != 0;
		params.italic = (piece.info.style & TextDrawInfo::kItalic) != 0;
		const float end = font->DrawText(layout.text.data() + piece.start, static_cast<int>(piece.length), piece.x, piece.y, params, piece.extraPerBlank);
		if (!(piece.info.style & TextDrawInfo::kUnderlined) || (params.colour >> 24) == 0)
			continue;
		// A line one font pixel thick under the glyphs' foot, as far as the
		// last glyph reaches (its letter spacing is a gap, not glyph).
		const float right = end - params.tracking;
		QuadSink* sink = GetQuadSink(ManagerViewport());
		UTexture* texture = sink && right > piece.x ? ShapeTexture() : nullptr;
		if (!texture)
			continue;
		GuiMaterial material;
		material.texture = texture;
		material.blend = GUI_BLEND_NORMAL;
		material.flags = GUI_FLAG_CLAMP;
		SetQuadTurn(material, sx, sy, 0.0f);
		V2_quad line;
		line.width = right - piece.x;
		line.height = std::max(1.0f, params.scale);
		// piece.y counts up from the bottom, so it is turned into a distance from the top.
		const float top = H - piece.y;
		// With 640 across, a line from 50 to 100 is 50 wide and its centre lies at 50 / 320 - 1 +
		// 25 / 320 = -0.765625.
		line.centreX = piece.x * sx - 1.0f + 0.5f * sx * line.width;
		line.centreY = 1.0f - sy * (top + line.height) + 0.5f * sy * line.height;
		line.uStart = line.vStart = 0.0f;
		line.uEnd = line.vEnd = 1.0f;
		SetQuadColour(line, params.colour);
		sink->DrawQuads(material, &line, 1);
	}
}

void EngineDrawTarget::DrawRectShape(const RectShapeInstance& instance, const RectShapeElement& placed)
{
	if (!instance.filled && !instance.outlined)
		return;
	PackageManagerVortan* manager = GetPackageManagerVortan();
	UViewport* viewport = manager ? manager->GetViewport() : nullptr;
	// Shapes lie over the images drawn before them, like text.
	FlushQuadBatch(viewport);
	QuadSink* sink = GetQuadSink(viewport);
	UTexture* texture = sink ? ShapeTexture() : nullptr;
	if (!texture)
		return;
	const QuadBatch& batch = GetQuadBatch();
	const float sx = batch.GetScaleX(), sy = batch.GetScaleY();
	GuiMaterial material;
	material.texture = texture;
	material.blend = GUI_BLEND_NORMAL;
	material.flags = GUI_FLAG_CLAMP;
	SetQuadTurn(material, sx, sy, placed.rotation);
	const float* m = material.transform;
	const float left = placed.rect.left, right = placed.rect.right, top = placed.rect.top, bottom = placed.rect.bottom;
	const float midX = (left + right) * 0.5f, midY = (top + bottom) * 0.5f;
	// A rectangle from 100 to 300 across has its middle at 200; with a scale of 1 / 320 that gives
	// 200 / 320 - 1 = -0.375. The second term is subtracted from 1 because rect counts downwards.
	const float centreX = midX * sx - 1.0f, centreY = 1.0f - midY * sy;

	// One quad for the fill and four for the outline, the most that the calls below can add.
	V2_quad quads[5];
	int count = 0;
	// A band given in reference pixels, its centre turned about the shape's centre.
	auto band = [&](float x0, float x1, float y0, float y1, uint32_t colour) {
		// Empty, inverted and fully transparent bands take no slot, so an outline weight of zero
		// or less draws nothing.
		if (x1 <= x0 || y1 <= y0 || (colour >> 24) == 0)
			return;
		V2_quad& q = quads[count++];
		// The offset from the shape's centre has y pointing up, as the transform expects, hence
		// the swapped subtraction.
		const float ox = (x0 + x1) * 0.5f - midX, oy = midY - (y0 + y1) * 0.5f;
		q.centreX = centreX + m[0] * ox + m[1] * oy;
		q.centreY = centreY + m[2] * ox + m[3] * oy;
		q.width = x1 - x0;
		q.height = y1 - y0;
		q.uStart = q.vStart = 0.0f;
		q.uEnd = q.vEnd = 1.0f;
		SetQuadColour(q, colour);
	};
	// The fill comes first so that the outline lies over its edges.
	if (instance.filled)
		band(left, right, top, bottom, placed.colour);
	if (instance.outlined) {
		// Bands wider than half the shape meet in the middle.
		const float w = std::min<float>(placed.outlineWeight, std::min(right - left, bottom - top) * 0.5f);
		band(left, right, top, top + w, placed.outlineColour);
		band(left, right, bottom - w, bottom, placed.outlineColour);
		// The side bands start and end inside the top and bottom ones, so a translucent outline is
		// not blended twice at the corners.
		band(left, left + w, top + w, bottom - w, placed.outlineColour);
		band(right - w, right, top + w, bottom - w, placed.outlineColour);
	}
	if (count > 0)
		sink->DrawQuads(material, quads, count);
}

} // namespace tarsk
