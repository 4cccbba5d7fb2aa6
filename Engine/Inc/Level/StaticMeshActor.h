// The actors that place static meshes in a level: a visible, colliding mesh,
// and the collision and helper kinds that behave the same under their own
// class names. Each keeps its frame once computed (it never moves in play),
// the light tuning and remote-view answers the mesh draw asks for, and the
// per-placement instance data (vertex colours) stored with it.
#pragma once

#include "engine/Level/Actor.h"

class AStaticMeshActor : public AActor
{
	DECLARE_CLASS(AStaticMeshActor, AActor, 0, Engine)
	void StaticConstructor();

	FMatrix CachedLocalToWorld;
	UBOOL bLocalToWorldCached = 0;
	DWORD RenderParamFlag = 0;
	BYTE RenderParamByte = 0;
	// Set at load: the post-load step makes channels 1 and 2 answer 1.
	UBOOL bPostLoadMark = 0;
	FLOAT Openness = 0.f;
	// Handed to the lighting as its override; any object.
	UObject* LightInfoObject = nullptr;
	// Brightness scale x 255 and ambient scale x 64.
	BYTE BrightnessByte = 255;
	BYTE AmbientByte = 64;
	DWORD RenderFlags2 = 0;
	DWORD ExtraObject = 0;
	UStaticMeshInstance* StaticMeshInstance = nullptr;
	// The mesh blocks sound: its footprint joins the floor plan of its acoustic zone.
	UBOOL bSoundOccluder = 0;

	void PostLoad() override;

	FLOAT GetBrightnessScale() override { return BrightnessByte / 255.f; }
	FLOAT GetAmbientScale() override { return AmbientByte / 64.f; }
	UBOOL GetRenderFlag() override { return (RenderFlags2 & 1) != 0; }
	// Outside the editor: computed once and kept, wherever the actor goes after.
	FMatrix GetLocalToWorldMatrix() const override;
	UBOOL HasLightingOverride() override { return LightInfoObject != nullptr; }
	UObject* GetLightingOverride() override { return LightInfoObject; }
	FLOAT GetOpenness() override { return Openness; }
	UBOOL IsPlainRender() override { return HasFlag1(AF1_QueryMark) && !HasFlag2(AF2_AlwaysPlainRender); }
	UBOOL GetMode42Flag() override { return (RenderParamFlag & 1) != 0; }
	BYTE GetMode42Byte() override { return RenderParamByte; }
	UBOOL HasExtraObjectA() override { return ExtraObject != 0; }
	UBOOL HasExtraObjectB() override { return ExtraObject != 0; }
	UStaticMeshInstance* GetStaticMeshInstance() override { return StaticMeshInstance; }

	// Sets the mesh, making the actor's instance on first use and emptying its colours.
	void SetStaticMesh(UStaticMesh* NewMesh);
};

class ACollisionMeshActor : public AStaticMeshActor
{
	DECLARE_CLASS(ACollisionMeshActor, AStaticMeshActor, 0, Engine)
};

class AHelperMeshActor : public ACollisionMeshActor
{
	DECLARE_CLASS(AHelperMeshActor, ACollisionMeshActor, 0, Engine)
};
