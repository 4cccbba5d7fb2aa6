#pragma once
// The animated values of one element at one key frame (and, in the instance,
// its current values).
#include "ui/ElementPool.h"
#include "ui/Geometry.h"
#include "ui/InterpolationCurves.h"
#include "ui/Memory.h"

#include <cstdint>

namespace tarsk {

class Visitor;

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The colour only: four bytes, byte 0 (the lowest) red, then green, blue, alpha.
class ColourElement {
public:
	TARSK_ALLOCATED
	ColourElement() = default;
	explicit ColourElement(uint32_t colour) : colour(colour) {}
	virtual ~ColourElement() = default;

	virtual void Accept(Visitor& visitor);
	virtual void Interpolate(const InterpolationRecord& record);
	// Copies every value the two classes share.
	virtual void CopyFrom(const ColourElement& other);
	virtual void AddOffset(int16_t dx, int16_t dy);
	virtual Point GetPosition() const { return {}; }
	virtual void SetPosition(Point) {}

	uint32_t colour = kWhite;
};

class PositionElement : public ColourElement {
public:
	TARSK_POOLED(PositionElement)
	PositionElement() = default;
	PositionElement(uint32_t colour, int16_t x, int16_t y) : ColourElement(colour), x(x), y(y) {}

	void Accept(Visitor& visitor) override;
	void Interpolate(const InterpolationRecord& record) override;
	void CopyFrom(const ColourElement& other) override;
	void AddOffset(int16_t dx, int16_t dy) override;
	Point GetPosition() const override { return {x, y}; }
	void SetPosition(Point p) override { x = p.x; y = p.y; }

	int16_t x = 0;
	int16_t y = 0;
};

class RectElement : public ColourElement {
public:
	TARSK_POOLED(RectElement)
	RectElement() = default;

	void Accept(Visitor& visitor) override;
	void Interpolate(const InterpolationRecord& record) override;
	void CopyFrom(const ColourElement& other) override;
	// Moves both edges of each axis.
	void AddOffset(int16_t dx, int16_t dy) override;
	Point GetPosition() const override { return {rect.left, rect.top}; }
	// Keeps the size and puts (left, top) at the point.
	void SetPosition(Point p) override;
	// Swaps edges that stand the wrong way round.
	void Normalize();

	Rect rect{0, 20, 0, 20};
};

class ImageKeyState : public RectElement {
public:
	TARSK_POOLED(ImageKeyState)
	void Accept(Visitor& visitor) override;
	void Interpolate(const InterpolationRecord& record) override;
	void CopyFrom(const ColourElement& other) override;

	float rotation = 0.0f;
	float tilingU = 1.0f;
	float tilingV = 1.0f;
	float offsetU = 0.0f;
	float offsetV = 0.0f;
};

class TextElement : public RectElement {
public:
	TARSK_POOLED(TextElement)
	void Accept(Visitor& visitor) override;
	void Interpolate(const InterpolationRecord& record) override;
	void CopyFrom(const ColourElement& other) override;

	int16_t leading = 10;
	int16_t tracking = 0;
	int16_t absOffsetY = 0;
	uint16_t height = 10;
	float offsetY = 0.0f;
};

class RectShapeElement : public RectElement {
public:
	TARSK_POOLED(RectShapeElement)
	void Accept(Visitor& visitor) override;
	void Interpolate(const InterpolationRecord& record) override;
	void CopyFrom(const ColourElement& other) override;

	float rotation = 0.0f;
	uint8_t outlineWeight = 1;
	uint32_t outlineColour = kWhite;
};

} // namespace tarsk
