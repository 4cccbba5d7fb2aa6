/*
 * Blends, copies and moves the key states that hold an element's colour, place, rectangle, image,
 * text or shape values. Interpolate and CopyFrom climb the class chain: a class first runs its
 * base version, then casts the other object to its own type and handles its own fields if the cast
 * succeeds. Two states of different classes therefore still share what their common base holds,
 * while the remaining fields keep their old values. Accept hands the object to the visitor method
 * for its concrete class.
 */
#include "ui/KeyStates.h"

#include "ui/Visitor.h"

namespace tarsk {
namespace {

// Both ends of a span as the class that blends them; null when either key holds
// another class (a package mixing key states), so only the shared part blends.
template <typename T> bool Ends(const InterpolationRecord& record, const T*& from, const T*& to)
{
	// dynamic_cast turns a null pointer into null, so a record with a missing key fails here too
	// and the callers need no check of their own.
	from = dynamic_cast<const T*>(record.from);
	to = dynamic_cast<const T*>(record.to);
	return from && to;
}

} // namespace

void ColourElement::Accept(Visitor& visitor) { visitor.VisitColourElement(this); }

void ColourElement::Interpolate(const InterpolationRecord& record)
{
	// Colour sits in the base class, so a null check is enough and no cast is needed.
	if (record.from && record.to)
		colour = InterpolateColour(record.from->colour, record.to->colour, record);
}

void ColourElement::CopyFrom(const ColourElement& other) { colour = other.colour; }

// A plain colour has no coordinates, so an offset leaves it unchanged.
void ColourElement::AddOffset(int16_t, int16_t) {}

void PositionElement::Accept(Visitor& visitor) { visitor.VisitPositionElement(this); }

void PositionElement::Interpolate(const InterpolationRecord& record)
{
	ColourElement::Interpolate(record);
	const PositionElement *from, *to;
	// from and to may be read only after this test; on a mismatch x and y stay as they were, while
	// the colour has already blended above.
	if (!Ends(record, from, to))
		return;
	x = InterpolateInt16(from->x, to->x, record);
	y = InterpolateInt16(from->y, to->y, record);
}

void PositionElement::CopyFrom(const ColourElement& other)
{
	ColourElement::CopyFrom(other);
	// The pointer form of the cast gives null for another class instead of throwing, so copying
	// from a plain colour keeps x and y.
	if (const auto* p = dynamic_cast<const PositionElement*>(&other)) {
		x = p->x;
		y = p->y;
	}
}

void PositionElement::AddOffset(int16_t dx, int16_t dy)
{
	x = static_cast<int16_t>(x + dx);
	y = static_cast<int16_t>(y + dy);
}

void RectElement::Accept(Visitor& visitor) { visitor.VisitRectElement(this); }

void RectElement::Interpolate(const InterpolationRecord& record)
{
	ColourElement::Interpolate(record);
	const RectElement *from, *to;
	if (!Ends(record, from, to))
		return;
	rect.left = InterpolateInt16(from->rect.left, to->rect.left, record);
	rect.right = InterpolateInt16(from->rect.right, to->rect.right, record);
	rect.top = InterpolateInt16(from->rect.top, to->rect.top, record);
	rect.bottom = InterpolateInt16(from->rect.bottom, to->rect.bottom, record);
}

void RectElement::CopyFrom(const ColourElement& other)
{
	ColourElement::CopyFrom(other);
	if (const auto* r = dynamic_cast<const RectElement*>(&other))
		rect = r->rect;
}

void RectElement::AddOffset(int16_t dx, int16_t dy)
{
	// Both edges of an axis move by the same amount, which keeps the width and height.
	rect.left = static_cast<int16_t>(rect.left + dx);
	rect.right = static_cast<int16_t>(rect.right + dx);
	rect.top = static_cast<int16_t>(rect.top + dy);
	rect.bottom = static_cast<int16_t>(rect.bottom + dy);
}

void RectElement::SetPosition(Point p)
{
	// The size is measured before left and top are overwritten: with left 10, right 50 and p.x
	// 100, the width 40 puts right at 140.
	const int width = rect.right - rect.left;
	const int height = rect.bottom - rect.top;
	rect.left = p.x;
	rect.top = p.y;
	rect.right = static_cast<int16_t>(p.x + width);
	rect.bottom = static_cast<int16_t>(p.y + height);
}

// Swaps crossed edges so that left does not exceed right, nor top bottom; left 50 and right 10
// become 10 and 50.
void RectElement::Normalize()
{
	if (rect.right < rect.left)
		std::swap(rect.left, rect.right);
	if (rect.bottom < rect.top)
		std::swap(rect.top, rect.bottom);
}

void ImageKeyState::Accept(Visitor& visitor) { visitor.VisitImageKeyState(this); }

void ImageKeyState::Interpolate(const InterpolationRecord& record)
{
	RectElement::Interpolate(record);
	const ImageKeyState *from, *to;
	if (!Ends(record, from, to))
		return;
	rotation = InterpolateFloat(from->rotation, to->rotation, record);
	tilingU = InterpolateFloat(from->tilingU, to->tilingU, record);
	tilingV = InterpolateFloat(from->tilingV, to->tilingV, record);
	offsetU = InterpolateFloat(from->offsetU, to->offsetU, record);
	offsetV = InterpolateFloat(from->offsetV, to->offsetV, record);
}

void ImageKeyState::CopyFrom(const ColourElement& other)
{
	RectElement::CopyFrom(other);
	if (const auto* i = dynamic_cast<const ImageKeyState*>(&other)) {
		rotation = i->rotation;
		tilingU = i->tilingU;
		tilingV = i->tilingV;
		offsetU = i->offsetU;
		offsetV = i->offsetV;
	}
}

void TextElement::Accept(Visitor& visitor) { visitor.VisitTextElement(this); }

void TextElement::Interpolate(const InterpolationRecord& record)
{
	RectElement::Interpolate(record);
	const TextElement *from, *to;
	// A text key paired with an image key stops here with its colour and rectangle blended, since
	// both build on RectElement.
	if (!Ends(record, from, to))
		return;
	height = InterpolateUInt16(from->height, to->height, record);
	offsetY = InterpolateFloat(from->offsetY, to->offsetY, record);
	absOffsetY = InterpolateInt16(from->absOffsetY, to->absOffsetY, record);
	leading = InterpolateInt16(from->leading, to->leading, record);
	tracking = InterpolateInt16(from->tracking, to->tracking, record);
}

void TextElement::CopyFrom(const ColourElement& other)
{
	RectElement::CopyFrom(other);
	if (const auto* t = dynamic_cast<const TextElement*>(&other)) {
		height = t->height;
		offsetY = t->offsetY;
		absOffsetY = t->absOffsetY;
		leading = t->leading;
		tracking = t->tracking;
	}
}

void RectShapeElement::Accept(Visitor& visitor) { visitor.VisitRectShapeElement(this); }

void RectShapeElement::Interpolate(const InterpolationRecord& record)
{
	RectElement::Interpolate(record);
	const RectShapeElement *from, *to;
	if (!Ends(record, from, to))
		return;
	rotation = InterpolateFloat(from->rotation, to->rotation, record);
	outlineWeight = InterpolateUInt8(from->outlineWeight, to->outlineWeight, record);
	outlineColour = InterpolateColour(from->outlineColour, to->outlineColour, record);
}

void RectShapeElement::CopyFrom(const ColourElement& other)
{
	RectElement::CopyFrom(other);
	if (const auto* s = dynamic_cast<const RectShapeElement*>(&other)) {
		rotation = s->rotation;
		outlineWeight = s->outlineWeight;
		outlineColour = s->outlineColour;
	}
}

} // namespace tarsk
