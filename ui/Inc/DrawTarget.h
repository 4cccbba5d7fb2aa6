#pragma once
// Where the library's shape instances send what they draw; the engine bridge
// implements it. Each call gets the values already placed on the screen; the
// draw context holds the colour multipliers and the mask state of the moment.
#include "ui/KeyStates.h"

#include <string>

namespace tarsk {

class ImageInstance;
class Material;
class RectShapeInstance;
class TextInstance;
struct TextLayout;

class DrawTarget {
public:
	virtual ~DrawTarget() = default;
	virtual void DrawImage(const ImageInstance& instance, const ImageKeyState& placed, const Material& material) = 0;
	// The text's pieces at the pens its layout gives them.
	virtual void DrawText(const TextInstance& instance, const TextElement& placed, const TextLayout& layout) = 0;
	virtual void DrawRectShape(const RectShapeInstance& instance, const RectShapeElement& placed) = 0;
};

// Not owned; null draws nothing.
void SetDrawTarget(DrawTarget* target);
DrawTarget* GetDrawTarget();

} // namespace tarsk
