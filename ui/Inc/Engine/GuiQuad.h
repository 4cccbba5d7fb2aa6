#pragma once
// The UI quad as the engine's render side consumes it, the gui material state
// a run of quads is drawn with, and the sink that takes such runs.
#include <cstdint>

class UMaterial;

namespace tarsk {

// Twelve floats: the centre in device coordinates (x right, y up, -1..1), the
// size in reference pixels, the texture coordinates at the start and end
// edges, and the colour's four bytes in memory order as fractions of 255.
struct V2_quad {
	float centreX = 0.0f;
	float centreY = 0.0f;
	float width = 0.0f;
	float height = 0.0f;
	float uStart = 0.0f;
	float vEnd = 0.0f;
	float uEnd = 0.0f;
	float vStart = 0.0f;
	float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(V2_quad) == 48, "a UI quad is twelve floats");

enum : uint8_t { GUI_BLEND_NORMAL = 1, GUI_BLEND_ADD = 2, GUI_BLEND_MODULATE = 3, GUI_BLEND_DODGE = 11 };
// Flag bit: the texture coordinates stay within one copy of the texture.
enum : uint32_t { GUI_FLAG_CLAMP = 1 };

struct GuiMaterial {
	UMaterial* texture = nullptr;
	// Turns reference-pixel offsets from a quad's centre into device offsets.
	float transform[4] = {0.0f, 0.0f, 0.0f, 0.0f};
	float pivot[2] = {0.5f, 0.5f};
	uint8_t blend = GUI_BLEND_NORMAL;
	uint32_t flags = 0;

	// Texture, transform, blend and clamp bit; the pivot never differs.
	bool DrawsLike(const GuiMaterial& other) const;
};

// The transform of quads turned by degrees (clockwise on the screen) on a
// screen whose device units per reference pixel are sx and sy.
void SetQuadTurn(GuiMaterial& material, float sx, float sy, float degrees);

// The colour word's bytes, lowest first, as the quad's four floats.
void SetQuadColour(V2_quad& quad, uint32_t colour);

class QuadSink {
public:
	virtual ~QuadSink() = default;
	virtual void DrawQuads(const GuiMaterial& material, const V2_quad* quads, int count) = 0;
};

} // namespace tarsk
