#pragma once
// The engine's renderer for the UI: images become quads collected into one
// batch while they share texture, transform, blend and clamp setting; a
// change of state, a full batch or the end of the frame hands the batch to
// the sink of the viewport being drawn.
#include "ui/Engine/GuiQuad.h"

#include <cstdint>

class UViewport;

namespace tarsk {

class ImageKeyState;
class Material;

class QuadBatch {
public:
	static constexpr int kCapacity = 64;

	// Count 0 and the first-quad flag set; the scale factors follow the screen size.
	void BeginFrame(int16_t screenWidth, int16_t screenHeight);
	// One image with its placed key state, the material shown and the blending mode byte.
	void AddImage(const ImageKeyState& placed, const Material& material, uint8_t blendMode, QuadSink* sink);
	void Flush(QuadSink* sink);

	int GetCount() const { return count_; }
	bool IsFirstQuad() const { return firstQuad_; }
	const GuiMaterial& GetCurrent() const { return current_; }
	float GetScaleX() const { return sx_; }
	float GetScaleY() const { return sy_; }

	// The engine blend of a blending mode: Dodge 11, Add 2, Modulate 3, else 1.
	static uint8_t EngineBlend(uint8_t blendMode);

private:
	V2_quad quads_[kCapacity];
	int count_ = 0;
	bool firstQuad_ = true;
	GuiMaterial current_;
	GuiMaterial next_;
	float sx_ = 2.0f / 640.0f;
	float sy_ = 2.0f / 480.0f;
};

// The frame's batch; the engine interaction brackets each frame of UI drawing.
QuadBatch& GetQuadBatch();
void BeginDrawFrame();
void FlushQuadBatch(UViewport* viewport);

// Where a viewport's quads go: the installed sink when there is one (tests,
// tools), otherwise the viewport's render interface through the interface
// material when it draws interface quads, else the viewport's canvas. Null
// when none exists.
QuadSink* GetQuadSink(UViewport* viewport);
// Not owned; null goes back to the canvas.
void SetQuadSink(QuadSink* sink);

} // namespace tarsk
