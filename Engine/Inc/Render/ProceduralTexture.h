// A texture whose pixels the device draws at run time: it hands the device a
// render target of its size, and a procedural shader attached to it draws
// tiles into it each time it is rendered (without one it is only cleared).
#pragma once

#include "engine/Render/Texture.h"

struct FAuxRenderTarget;
struct FScreenLine;
class UProceduralShader;

// Bit of UProceduralTexture::RenderState.
enum { PROCTEX_PassOpen = 0x1 };

class UProceduralTexture : public UTexture
{
	DECLARE_BASE_CLASS(UProceduralTexture, UTexture, 0, Engine)

	FColor ClearColor;
	INT TargetWidth;
	INT TargetHeight;
	UProceduralShader* Shader;
	FAuxRenderTarget* RenderTarget;
	DWORD RenderState;
	INT SavedViewportWidth;
	INT SavedViewportHeight;

	explicit UProceduralTexture(EInternal X);
	~UProceduralTexture() override;
	void StaticConstructor();

	void PostLoad() override;
	void Destroy() override;

	FDeviceBaseTexture* GetRenderInterface() override;
	// Queues the texture, once, on the level information of the viewport's actor's level.
	UBitmapMaterial* Get(DOUBLE Time, UViewport* Viewport, INT Extra) override;
	void CollectFlaggedTextures(TArray<UTexture*>& Textures) override;
	void CollectMaterials(TArray<UMaterial*>& Materials) override;
	BYTE* GetStreamData() override { return nullptr; }
	void SetStreamData(BYTE* Data, INT Ignored) override { (void)Data; (void)Ignored; }

	// Draws Count tiles of Source into the open pass, repeated across the
	// target's edges when Wrap is set.
	virtual void DrawTiles(FRenderInterface* RI, const FScreenLine* Tiles, INT Count, UMaterial* Source, INT BlendMode, UBOOL Wrap);
	virtual void ClearTarget(FRenderInterface* RI);
	virtual INT Tick(FLOAT Time, UObject* Context);
	// 1 when the shader rendered the texture; otherwise it is cleared and 0.
	virtual INT Render(FRenderInterface* RI);
	virtual UBOOL WantsClear();

	// 1 when a pass into the target was opened.
	INT BeginRender(FRenderInterface* RI);
	void EndRender(FRenderInterface* RI);
	UBOOL IsPassOpen() const { return (RenderState & PROCTEX_PassOpen) != 0; }

	// The copies of one tile that wrapping draws, the tile first; the number written (at most 9).
	static INT WrapTile(const FScreenLine& Tile, UBOOL Wrap, FScreenLine Out[9]);

private:
	// Sizes and level bits from the target size, and a new render target.
	void MakeTarget();
};

// Adds Texture, once, to the procedural textures in use of the level
// information that Viewport's actor's level holds; nothing without one. The
// level layer keeps the list, so the texture reaches it through this call.
void appNoteProceduralTextureInUse(UViewport* Viewport, UProceduralTexture* Texture);
