// What a static mesh section hands its material: the lights and shading
// facts of the draw, and the callback that draws the section's index range
// once the material has set its passes up.
#pragma once

#include "engine/Scene/SceneLight.h"
#include "engine/Render/MaterialPassCallback.h"

struct FStaticMeshSection;
class UObject;

// The lights and shading facts a section's material draws with.
struct FStaticMeshLightInfo : FPrimitiveLightInfo
{
	UBOOL ReceiveShadows = 0;
	UBOOL CastShadows = 0;
	UObject* LightingOverride = nullptr;
	FLOAT BrightnessScale = 1.f;
	FLOAT AmbientScale = 1.f;
};

// One section's draw: the material sets its passes up, then this draws the section's index range.
struct FStaticMeshSectionCallback : FMaterialPassCallback
{
	// The callback kinds: one stream, or colours as a second.
	enum { KIND_Plain = 1, KIND_Colored = 3 };

	INT StreamCount;
	const FStaticMeshLightInfo* LightInfo;
	const FStaticMeshSection* Section;
	UBOOL UsesInstanceColors;
	INT FillMode = 1;
	BYTE RenderGroup = 0;

	FStaticMeshSectionCallback(INT InStreams, const FStaticMeshLightInfo* InLights, const FStaticMeshSection* InSection, UBOOL InInstanceColors)
		: FMaterialPassCallback(InStreams > 1 ? KIND_Colored : KIND_Plain), StreamCount(InStreams), LightInfo(InLights),
		  Section(InSection), UsesInstanceColors(InInstanceColors)
	{
		PassData = InLights;
	}

	void Draw(FRenderInterface* RI) override;
};

