#include "ui/Engine/EngineDrawTarget.h"

#include "ui/DrawContext.h"
#include "ui/Engine/PackageManagerVortan.h"
#include "ui/Engine/PixmapFontVortan.h"
#include "ui/Engine/QuadBatch.h"
#include "ui/ShapeInstances.h"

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

void EngineDrawTarget::DrawText(const TextInstance& instance, const TextElement& placed, const std::u16string& text)
{
	const auto* font = dynamic_cast<const PixmapFontVortan*>(instance.font);
	if (!font || text.empty())
		return;
	const int fontHeight = font->Height();
	TextParams params;
	params.scale = fontHeight > 0 ? static_cast<float>(placed.height) / static_cast<float>(fontHeight) : 1.0f;
	params.colour = placed.colour;
	params.tracking = placed.tracking;
	const DrawContext* context = GetDrawContext();
	const float screenHeight = context ? context->GetReferenceHeight() : 480.0f;
	const float boxWidth = static_cast<float>(placed.rect.right - placed.rect.left);
	float baseline = placed.rect.top + placed.height + placed.offsetY;
	std::size_t start = 0;
	while (start <= text.size()) {
		std::size_t end = text.find(u'\n', start);
		if (end == std::u16string::npos)
			end = text.size();
		const std::u16string_view line(text.data() + start, end - start);
		const float width = static_cast<float>(font->StringWidth(line)) * params.scale
		    + params.tracking * static_cast<float>(line.size());
		float x = placed.rect.left;
		if (instance.alignment == 1)
			x += (boxWidth - width) * 0.5f;
		else if (instance.alignment == 2)
			x += boxWidth - width;
		font->DrawText(line.data(), static_cast<int>(line.size()), x, screenHeight - baseline, params, 0.0f);
		baseline += placed.leading;
		start = end + 1;
	}
}

} // namespace tarsk
