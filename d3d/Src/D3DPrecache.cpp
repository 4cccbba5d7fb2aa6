/*
 * Gets textures and mesh buffers into the device's caches ahead of drawing, by walking the live
 * objects of each kind. Textures pass a filter and go through RenderInterface; vertex and index
 * buffers go through Resources, unless their stamp is already current.
 */
#include "d3d/D3DRenderDevice.h"

#include "engine/Mesh/SkeletalMesh.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Mesh/StaticMeshInstance.h"
#include "engine/Render/Cubemap.h"
#include "engine/Render/Texture.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/UnObjectTable.h"

namespace
{
	// Textures the device never draws from: processor-side pixels and the flag 0x08 kind.
	constexpr DWORD NeverPrecached = TF_CPUTexture | 0x08;
}

void UD3DRenderDevice::PrecacheResources()
{
	if (GIsEditor || !Direct3DDevice) return;
	for (TObjectIterator<UTexture> It; It; ++It)
	{
		// With ShaderLevel 1 a TF_HighEndOnly texture is skipped; from 2 up that flag no longer
		// holds it back.
		UTexture* Texture = *It;
		// Cube maps are uploaded at their first draw, whatever their flags.
		if (dynamic_cast<UCubemap*>(Texture) || (Texture->TextureFlags & NeverPrecached)
			|| ((Texture->TextureFlags & TF_HighEndOnly) && ShaderLevel < 2) || (Texture->bHighResOnly && !UseHiResTextures))
			continue;
		RenderInterface.CacheTexture(Texture->GetRenderInterface());
	}
	// Read once, after the textures; a buffer whose CacheStamp equals this value is left alone by
	// both lambdas.
	const INT Stamp = Resources.GetStamp();
	const auto Stream = [&](FDeviceVertexStream* S) { if (S && S->CacheStamp != Stamp) Resources.GetVertexStream(S); };
	const auto Indices = [&](FDeviceIndexBuffer* I) { if (I && I->CacheStamp != Stamp) Resources.GetIndexBuffer(I); };
	for (TObjectIterator<UStaticMesh> It; It; ++It)
	{
		Stream(&It->VertexStream);
		// Unlike the embedded buffers around it, this is a pointer and may be null, which the
		// lambda skips.
		Stream(It->ColorStream);
		Indices(&It->IndexBuffer);
		Indices(&It->LineIndexBuffer);
	}
	for (TObjectIterator<UStaticMeshInstance> It; It; ++It) Stream(&It->ColorStream);
	for (TObjectIterator<USkeletalMesh> It; It; ++It)
	{
		Stream(&It->SkinStream);
		Indices(&It->SkinIndices);
	}
}
