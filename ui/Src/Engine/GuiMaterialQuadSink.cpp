#include "ui/Engine/GuiMaterialQuadSink.h"

#include "engine/Canvas/UnCanvas.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/RenderInterface.h"

#include "core/Object/UnObjectTable.h"

namespace tarsk {

namespace {

UGHX_gui_material* gSharedMaterial = nullptr;

// The interface material draws the quad list and no geometry of the callback's.
struct FQuadListCallback : FMaterialPassCallback {
	FQuadListCallback() : FMaterialPassCallback(5) {}
	void Draw(FRenderInterface*) override {}
};

} // namespace

UGHX_gui_material* GuiMaterialQuadSink::SharedMaterial()
{
	if (!gSharedMaterial) {
		gSharedMaterial = static_cast<UGHX_gui_material*>(
		    UObject::ConstructObject(UGHX_gui_material::StaticClass(), GTransientPackage, FName(NAME_None)));
		if (gSharedMaterial)
			gSharedMaterial->AddToRootSet();
	}
	return gSharedMaterial;
}

void GuiMaterialQuadSink::DrawQuads(const GuiMaterial& material, const V2_quad* quads, int count)
{
	UGHX_gui_material* gui = ri_ && quads && count > 0 ? SharedMaterial() : nullptr;
	if (!gui)
		return;
	// What the canvas holds was drawn before these quads.
	if (canvas_)
		canvas_->Flush();
	gui->Base = material.texture;
	for (int i = 0; i < 4; ++i)
		gui->UVTransform[i] = material.transform[i];
	gui->UVOffsetU = material.pivot[0];
	gui->UVOffsetV = material.pivot[1];
	gui->Opacity = material.blend;
	gui->GuiFlags = (gui->GuiFlags & ~static_cast<DWORD>(GUI_FLAG_CLAMP)) | (material.flags & GUI_FLAG_CLAMP);
	static_assert(sizeof(V2_quad) == 12 * sizeof(FLOAT), "the render interface reads twelve floats a quad");
	ri_->SetGuiQuads(&quads[0].centreX, count);
	FQuadListCallback callback;
	gui->SetOnRenderInterface(ri_, &callback);
	ri_->SetGuiQuads(nullptr, 0);
	// The shared material lives for the program: it must not keep the page's texture.
	gui->Base = nullptr;
}

} // namespace tarsk
