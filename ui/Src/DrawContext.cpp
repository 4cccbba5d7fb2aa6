#include "ui/DrawContext.h"

#include "ui/Enumerations.h"

#include <memory>

namespace tarsk {
namespace {
DrawContext* GContext = nullptr;
} // namespace

DrawContext::DrawContext()
{
	for (auto& colour : colours_)
		for (float& c : colour)
			c = 1.0f;
}

void DrawContext::Compose(ColourElement& out, const ColourElement& in) const
{
	out.CopyFrom(in);
	if (const PositionElement* top = TopPosition())
		out.AddOffset(top->x, top->y);
}

bool DrawContext::PushPosition(const ColourElement& keyState)
{
	if (positionDepth_ >= kDepth || positionOverflow_ > 0) {
		++positionOverflow_;
		return false;
	}
	PositionElement& entry = positions_[positionDepth_++];
	entry.colour = keyState.colour;
	entry.SetPosition(keyState.GetPosition());
	return true;
}

void DrawContext::PopPosition()
{
	if (positionOverflow_ > 0)
		--positionOverflow_;
	else if (positionDepth_ > 0)
		--positionDepth_;
}

bool DrawContext::PushMaskLevel()
{
	if (maskDepth_ + 1 >= kDepth || maskOverflow_ > 0) {
		++maskOverflow_;
		return false;
	}
	depthStep_ *= 0.01f;
	switch (maskModes_[maskDepth_]) {
	case MaskNone:
		savedMasks_[maskDepth_] = currentMask_;
		break;
	case MaskUse:
		savedMasks_[maskDepth_] = currentMask_;
		currentMask_ = previousMask_;
		break;
	default:
		break;
	}
	maskModes_[maskDepth_ + 1] = maskModes_[maskDepth_];
	previousModes_[maskDepth_ + 1] = 0;
	++maskDepth_;
	changed_ = true;
	return true;
}

void DrawContext::PopMaskLevel()
{
	if (maskOverflow_ > 0) {
		--maskOverflow_;
		return;
	}
	if (maskDepth_ == 0)
		return;
	--maskDepth_;
	depthStep_ *= 100.0f;
	switch (maskModes_[maskDepth_]) {
	case MaskNone:
		previousMask_ = currentMask_;
		break;
	case MaskUse:
		previousMask_ = currentMask_;
		currentMask_ = savedMasks_[maskDepth_];
		break;
	default:
		break;
	}
	changed_ = true;
}

void DrawContext::SetMaskMode(uint32_t mode)
{
	const uint32_t current = maskModes_[maskDepth_];
	// Nothing to use while no mask was written on this level.
	if (mode == current || (mode == MaskUse && current == MaskNone))
		return;
	previousModes_[maskDepth_] = current;
	maskModes_[maskDepth_] = mode;
	if (mode == MaskSet) {
		previousMask_ = currentMask_;
		currentMask_ -= depthStep_;
	}
	changed_ = true;
}

bool DrawContext::Push(const ColourElement& keyState)
{
	const bool position = PushPosition(keyState);
	const bool mask = PushMaskLevel();
	bool colour = false;
	if (colourDepth_ + 1 < kDepth && colourOverflow_ == 0) {
		for (int c = 0; c < 4; ++c)
			colours_[colourDepth_ + 1][c] = colours_[colourDepth_][c];
		++colourDepth_;
		colour = true;
	} else {
		++colourOverflow_;
	}
	return position && mask && colour;
}

void DrawContext::Pop()
{
	if (colourOverflow_ > 0)
		--colourOverflow_;
	else if (colourDepth_ > 0)
		--colourDepth_;
	PopMaskLevel();
	PopPosition();
}

void DrawContext::MultiplyColour(uint32_t colour)
{
	// Only the level a push made is multiplied; a refused push leaves the top alone.
	if (colourOverflow_ > 0)
		return;
	for (int c = 0; c < 4; ++c)
		colours_[colourDepth_][c] *= static_cast<float>((colour >> (8 * c)) & 0xFFu) / 255.0f;
}

void DrawContext::ResetFrame()
{
	positionDepth_ = positionOverflow_ = 0;
	colourDepth_ = colourOverflow_ = 0;
	maskDepth_ = maskOverflow_ = 0;
	for (float& c : colours_[0])
		c = 1.0f;
	currentMask_ = previousMask_ = 1.0f;
	depthStep_ = 0.01f;
	maskModes_[0] = MaskNone;
	previousModes_[0] = 0;
	changed_ = true;
	overrideText = nullptr;
	overrideMaterial = nullptr;
	for (int32_t& value : hostValues)
		value = -1;
}

void CreateDrawContext()
{
	delete GContext;
	GContext = new DrawContext;
}

void DestroyDrawContext()
{
	delete GContext;
	GContext = nullptr;
}

DrawContext* GetDrawContext() { return GContext; }

} // namespace tarsk
