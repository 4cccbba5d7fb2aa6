#pragma once
// Where the library's instances draw when the engine hosts it: images go
// into the frame's quad batch, texts through their engine font, rectangle
// shapes as plain quads over a white texture.
#include "ui/DrawTarget.h"

namespace tarsk {

class EngineDrawTarget : public DrawTarget {
public:
	void DrawImage(const ImageInstance& instance, const ImageKeyState& placed, const Material& material) override;
	// One line per "\n": the first baseline lies the text height below the
	// box's top, each further one its leading lower; LEFT, CENTER and RIGHT
	// place each line within the box.
	void DrawText(const TextInstance& instance, const TextElement& placed, const std::u16string& text) override;
	// The inside when filled, then the four outline bands inside the edges when
	// outlined, the whole shape turned about its centre by its rotation.
	void DrawRectShape(const RectShapeInstance& instance, const RectShapeElement& placed) override;
};

// The one target the package manager installs.
EngineDrawTarget& GetEngineDrawTarget();

} // namespace tarsk
