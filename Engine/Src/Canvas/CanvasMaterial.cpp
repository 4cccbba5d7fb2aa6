/*
 * A material that takes its size from its texture and leaves the drawing to the render interface,
 * which gets the material and the pass callback.
 */
#include "engine/Canvas/CanvasMaterial.h"

#include "engine/Render/RenderInterface.h"
#include "engine/Render/Texture.h"

#include "core/Base/Archive.h"
#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(UGHX_canvas_material)

namespace
{
	const UBOOL InstalledCanvasMaterial = appInstallStaticClassAccessor(TEXT("UGHX_canvas_material"), &UGHX_canvas_material::StaticClass);
}

INT UGHX_canvas_material::MaterialUSize()
{
	// Without a texture the size is 0; FCanvasUtil::DrawQuad puts 1 in its place before it divides
	// by it.
	return Texture ? Texture->MaterialUSize() : 0;
}

INT UGHX_canvas_material::MaterialVSize()
{
	return Texture ? Texture->MaterialVSize() : 0;
}

void UGHX_canvas_material::SetOnRenderInterface(FRenderInterface* RI, FMaterialPassCallback* Callback)
{
	if (RI) RI->RenderCanvasMaterial(this, Callback);
}

void UGHX_canvas_material::Serialize(FArchive& Ar)
{
	URenderedMaterial::Serialize(Ar);
	UObject* T = reinterpret_cast<UObject*>(Texture);
	Ar << T;
}
