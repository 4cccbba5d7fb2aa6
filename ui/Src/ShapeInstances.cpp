#include "ui/ShapeInstances.h"

#include "ui/DrawContext.h"
#include "ui/DrawTarget.h"
#include "ui/Element.h"
#include "ui/Font.h"
#include "ui/SliderInstance.h"
#include "ui/TextLayout.h"
#include "ui/Visitor.h"

#include <algorithm>

namespace tarsk {

void ImageInstance::Accept(Visitor& visitor) { visitor.VisitImageInstance(this); }

void ImageInstance::Draw()
{
	DrawTarget* target = GetDrawTarget();
	DrawContext* context = GetDrawContext();
	if (!target)
		return;
	Material* shown = (context && context->overrideMaterial) ? context->overrideMaterial : material;
	if (!shown)
		return;
	ImageKeyState placed;
	if (context)
		context->Compose(placed, *keyState_);
	else
		placed.CopyFrom(*keyState_);
	target->DrawImage(*this, placed, *shown);
}

void TextInstance::Accept(Visitor& visitor) { visitor.VisitTextInstance(this); }

void TextInstance::Draw()
{
	DrawTarget* target = GetDrawTarget();
	if (!target)
		return;
	DrawContext* context = GetDrawContext();
	const std::u16string& shown = (context && context->overrideText) ? *context->overrideText : text;
	TextElement placed;
	if (context)
		context->Compose(placed, *keyState_);
	else
		placed.CopyFrom(*keyState_);
	const TextLayout layout = LayOutText(*this, placed, shown, context ? context->GetReferenceHeight() : 480);
	if (font)
		state = static_cast<uint8_t>(layout.reachesBottom ? (state | kReachesBottom) : (state & ~kReachesBottom));
	if (layout.lastDrawnLine > 0)
		state = static_cast<uint8_t>(layout.lastDrawnLine == layout.lines ? (state | kLastLineDrawn) : (state & ~kLastLineDrawn));
	target->DrawText(*this, placed, layout);
}

void TextInstance::GetBounds(Rect& out)
{
	out = ownKeyState.rect;
	if (!autoSized)
		return;
	DrawContext* context = GetDrawContext();
	const std::u16string& shown = (context && context->overrideText) ? *context->overrideText : text;
	const int16_t left = out.left;
	out.right = left;
	out.bottom = out.top;
	MeasureText(*this, ownKeyState, shown, out);
	const auto edge = [](int v) { return static_cast<int16_t>(std::clamp(v, INT16_MIN, INT16_MAX)); };
	if (alignment == 1) {
		const int half = (out.right - out.left) / 2;
		out.left = edge(out.left - half);
		out.right = edge(out.right - half);
	} else if (alignment != 0 && alignment != 3) {
		// The box ends at the element's left edge.
		out.left = edge(2 * left - out.right);
		out.right = left;
	}
}

void TextInstance::SetSlider(Element* element)
{
	if (followedKnob)
		followedKnob->RemoveClient(this);
	slider = element;
	if (auto* knob = element ? dynamic_cast<SliderInstance*>(element->GetInstance()) : nullptr)
		knob->AddClient(this);
	else if (!element)
		ownKeyState.offsetY = 0.0f;
}

void TextInstance::OnTextChanged()
{
	if (followedKnob)
		followedKnob->SetRange(0, 100);
}

int TextInstance::GetGlyphHeight() const
{
	if (!font)
		return 10;
	return font->IsScalable() ? ownKeyState.height : font->Height();
}

void RectShapeInstance::Accept(Visitor& visitor) { visitor.VisitRectShapeInstance(this); }

void RectShapeInstance::Draw()
{
	DrawTarget* target = GetDrawTarget();
	if (!target)
		return;
	DrawContext* context = GetDrawContext();
	RectShapeElement placed;
	if (context)
		context->Compose(placed, *keyState_);
	else
		placed.CopyFrom(*keyState_);
	target->DrawRectShape(*this, placed);
}

void PlaceholderInstance::Accept(Visitor& visitor) { visitor.VisitPlaceholderInstance(this); }

} // namespace tarsk
