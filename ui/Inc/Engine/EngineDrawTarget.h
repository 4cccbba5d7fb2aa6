#pragma once
// Where the library's instances draw when the engine hosts it: images go
// into the frame's quad batch, texts through their engine font, rectangle
// shapes as plain quads over a white texture.
#include "ui/DrawTarget.h"

namespace tarsk {

class EngineDrawTarget : public DrawTarget {
public:
	void DrawImage(const ImageInstance& instance, const ImageKeyState& placed, const Material& material) override;
	// Each piece of the layout through the text's engine font.
	void DrawText(const TextInstance& instance, const TextElement& placed, const TextLayout& layout) override;
	// The inside when filled, then the four outline bands inside the edges when
	// outlined, the whole shape turned about its centre by its rotation.
	void DrawRectShape(const RectShapeInstance& instance, const RectShapeElement& placed) override;
};

// The one target the package manager installs.
EngineDrawTarget& GetEngineDrawTarget();

} // namespace tarsk
