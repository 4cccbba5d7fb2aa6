// What draws a procedural texture: once per tick a shader updates a small
// state and, when the texture is rendered, draws it as tiles of a sprite
// sheet material. Rain drops age through the sheet's frames and respawn;
// the cleaner stamps brush shapes that gameplay code queues.
#pragma once

#include "core/Object/UnClass.h"

class FRenderInterface;
class UMaterial;
class UProceduralTexture;
class UTexture;

class UProceduralShader : public UObject
{
	DECLARE_BASE_CLASS(UProceduralShader, UObject, 0, Engine)

	explicit UProceduralShader(EInternal X) : UObject(X) {}
	~UProceduralShader() override { DestroyOnce(); }

	virtual void CollectFlaggedTextures(TArray<UTexture*>& Textures) { (void)Textures; }
	virtual void CollectMaterials(TArray<UMaterial*>& Materials) { (void)Materials; }
	// Context: what the texture is ticked for (none outside a view).
	virtual UBOOL Tick(UObject* Context, FLOAT Time) { (void)Context; (void)Time; return 1; }
	virtual UBOOL Render(FRenderInterface* RI, UProceduralTexture* Target) { (void)RI; (void)Target; return 0; }
};

struct FRainDrop
{
	FLOAT X = 0.0f;
	FLOAT Y = 0.0f;
	FLOAT Size = 0.0f;
	FLOAT Age = 0.0f;
	INT Variant = 0;
};

class URainDropShader : public UProceduralShader
{
	DECLARE_CLASS(URainDropShader, UProceduralShader, 0, Engine)

	// More drops than this are never wanted, whatever a package asks for.
	enum { MAX_RAIN_DROPS = 4096 };

	UMaterial* Material;
	// Columns of the sheet played over a drop's life.
	INT AnimFrames;
	// Rows of the sheet, one picked per drop.
	INT Variants;
	FLOAT MinSize;
	FLOAT MaxSize;
	FLOAT AgeSpread;
	FLOAT Lifetime;
	INT MaxDrops;
	INT ActiveDrops;
	FLOAT LastTickTime;
	INT LiveDrops;
	// Only grows; LiveDrops tells how much of it is in use.
	TArray<FRainDrop> Drops;

	void StaticConstructor();
	void CollectFlaggedTextures(TArray<UTexture*>& Textures) override;
	void CollectMaterials(TArray<UMaterial*>& Materials) override;
	UBOOL Tick(UObject* Context, FLOAT Time) override;
	UBOOL Render(FRenderInterface* RI, UProceduralTexture* Target) override;

	void SpawnDrop(INT Index);
	// max(Lifetime, 0.0001).
	FLOAT ClampedLifetime() const;
};

struct FCleanerStamp
{
	INT BrushIndex = 0;
	FLOAT X = 0.0f;
	FLOAT Y = 0.0f;
	FLOAT StampExtra = 0.0f;
};

class UCleanerShader : public UProceduralShader
{
	DECLARE_CLASS(UCleanerShader, UProceduralShader, 0, Engine)

	// A strip of brush shapes, one column per brush.
	UMaterial* Material;
	// Width and height of each brush, two floats per brush.
	TArray<FLOAT> BrushSizes;
	TArray<FCleanerStamp> PendingStamps;
	FLOAT UOffset;
	FLOAT VOffset;
	FLOAT UScale;
	FLOAT VScale;

	void StaticConstructor();
	void CollectFlaggedTextures(TArray<UTexture*>& Textures) override;
	void CollectMaterials(TArray<UMaterial*>& Materials) override;
	UBOOL Render(FRenderInterface* RI, UProceduralTexture* Target) override;

	// Queues a stamp at the caller's position; its index.
	INT AddStamp(INT BrushIndex, FLOAT X, FLOAT Y, FLOAT Extra);
	INT BrushCount() const { return BrushSizes.Num() / 2; }
};
