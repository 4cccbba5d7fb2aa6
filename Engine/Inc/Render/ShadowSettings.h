// The shadow-casting light a shadow pass draws for, as the render interface
// reads it: the scene hands one to the interface before it draws the light's
// depth view, and the passes take their shadow-buffer biases from it.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Math/Matrix.h"

class UTexture;

struct FShadowSettings
{
	// The light's depth offset and depth scale for the colour-encoded shadow buffer.
	FLOAT DepthOffset = 0.0f;
	FLOAT DepthScale = 0.0f;
	// How far the light's shadows reach; the depth scale is taken per unit of it.
	FLOAT ShadowDistance = 0.0f;
	// The share of the shadow map the light renders into (distant lights take less of it).
	FLOAT Scale = 1.0f;
	// The light's projection (world to its clip space) that the receivers look the map up through.
	FMatrix Projection;
	// The picture the light throws (none: the engine's plain one) and the way its light runs in
	// the world, which the light scattered inside its beam is drawn with.
	UTexture* ProjectedTexture = nullptr;
	FLOAT LightDirection[3] = { 0.0f, 0.0f, 0.0f };
};

// What a shadow-receiving pass needs of the light or projector whose shadow it
// draws: its own shadow texture (none: the plain border texture), its
// intensity (a light that gives no light darkens nothing) and the darkness.
struct FShadowReceiver
{
	UTexture* ShadowTexture = nullptr;
	FLOAT Intensity = 1.0f;
	FLOAT Darkness = 1.0f;
};
