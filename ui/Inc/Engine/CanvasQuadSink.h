#pragma once
// Draws the UI's quads as tiles of the viewport's canvas: each quad becomes a
// tile of the canvas's 640 x 480 virtual screen with the quad's texels and
// colour, in the canvas style that matches the gui blend. A quad whose
// transform turns or shears it is drawn with its four corners placed.
#include "ui/Engine/GuiQuad.h"

class UCanvas;

namespace tarsk {

class CanvasQuadSink : public QuadSink {
public:
	CanvasQuadSink() = default;
	explicit CanvasQuadSink(UCanvas* canvas) : canvas_(canvas) {}
	void SetCanvas(UCanvas* canvas) { canvas_ = canvas; }
	void DrawQuads(const GuiMaterial& material, const V2_quad* quads, int count) override;

	// The canvas draw style of a gui blend: normal alpha 5, add and dodge 3, modulate 4.
	static unsigned char CanvasStyle(unsigned char blend);

private:
	UCanvas* canvas_ = nullptr;
};

} // namespace tarsk
