#pragma once
// The one drawing state of the library: the position and colour stacks the
// nested instances push, the mask state and the content overrides.
#include "ui/KeyStates.h"
#include "ui/Memory.h"

#include <cstdint>
#include <string>

namespace tarsk {

class Material;

class DrawContext {
public:
	TARSK_ALLOCATED
	static constexpr int kDepth = 10;

	DrawContext();

	// out becomes in, moved by the top position.
	void Compose(ColourElement& out, const ColourElement& in) const;
	// Pushes beyond the depth are refused (false) and their pops ignored, so a
	// too deep package draws wrongly but never past the stacks.
	bool PushPosition(const ColourElement& keyState);
	void PopPosition();
	bool PushMaskLevel();
	void PopMaskLevel();
	void SetMaskMode(uint32_t mode);
	// Position, mask level and a copy of the top colour, which the caller then multiplies.
	bool Push(const ColourElement& keyState);
	void Pop();
	// Multiplies the top colour by a colour word's bytes taken as fractions of 255.
	void MultiplyColour(uint32_t colour);

	void SetReferenceSize(int16_t width, int16_t height) { referenceWidth_ = width; referenceHeight_ = height; }
	int16_t GetReferenceWidth() const { return referenceWidth_; }
	int16_t GetReferenceHeight() const { return referenceHeight_; }
	void ResetFrame();

	int GetPositionDepth() const { return positionDepth_; }
	const PositionElement* TopPosition() const { return positionDepth_ > 0 ? &positions_[positionDepth_ - 1] : nullptr; }
	const float* TopColour() const { return colours_[colourDepth_]; }
	int GetColourDepth() const { return colourDepth_; }
	int GetMaskDepth() const { return maskDepth_; }
	uint32_t GetMaskMode() const { return maskModes_[maskDepth_]; }
	uint32_t GetPreviousMaskMode() const { return previousModes_[maskDepth_]; }
	float GetCurrentMaskDepth() const { return currentMask_; }
	float GetPreviousMaskDepth() const { return previousMask_; }
	float GetDepthStep() const { return depthStep_; }
	bool IsChanged() const { return changed_; }
	void ClearChanged() { changed_ = false; }

	const std::u16string* overrideText = nullptr;
	Material* overrideMaterial = nullptr;
	int32_t hostValues[3] = {-1, -1, -1};

private:
	int positionDepth_ = 0;
	int positionOverflow_ = 0;
	PositionElement positions_[kDepth];
	int16_t referenceWidth_ = 640;
	int16_t referenceHeight_ = 480;
	int colourDepth_ = 0;
	int colourOverflow_ = 0;
	float colours_[kDepth][4];
	int maskDepth_ = 0;
	int maskOverflow_ = 0;
	uint32_t maskModes_[kDepth] = {};
	uint32_t previousModes_[kDepth] = {};
	float currentMask_ = 1.0f;
	float previousMask_ = 1.0f;
	float depthStep_ = 0.01f;
	float savedMasks_[kDepth] = {};
	bool changed_ = false;
};

void CreateDrawContext();
void DestroyDrawContext();
DrawContext* GetDrawContext();

} // namespace tarsk
