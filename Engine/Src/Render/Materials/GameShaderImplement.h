// The definitions behind DECLARE_GAME_SHADER_SLOTS: each operation asks the
// member's layout and runs the family's walk over it. Private to the shader
// material sources.
#pragma once

#include "engine/Render/Materials/GameShaderSlots.h"
#include "engine/Render/RenderInterface.h"

// Expands to the members the slot-based shader materials share, so a class using it must supply
// Layout(). That is called afresh each time and its slot addresses point into this object, so a
// changed slot shows at once. PassOperation is pasted as the name of an FRenderInterface method
// that must accept this class and the callback; with no render interface the pass is skipped.
// GetSubMaterialLinks adds one link even when First is empty. MarkTextures and UnmarkTextures go
// through the MarksThrough sub-materials first, then handle the material's own Marked or Unmarked
// slots.
#define IMPLEMENT_GAME_SHADER_SLOTS(TClass, PassOperation) \
	void TClass::GetSubMaterialLinks(TArray<FMaterialLink>& Links) { gameshader::AddLink(Links, appSlotMaterial(Layout().First)); } \
	INT TClass::MaterialUSize() { return gameshader::USize(Layout().Sizes); } \
	INT TClass::MaterialVSize() { return gameshader::VSize(Layout().Sizes); } \
	UBitmapMaterial* TClass::GetSimpleBitmap(FSimpleBitmapFlags& Flags) \
	{ \
		(void)Flags; \
		return gameshader::SimpleBitmap(appSlotMaterial(Layout().First)); \
	} \
	void TClass::CollectFlaggedTextures(TArray<UTexture*>& Textures) { gameshader::CollectTextures(appCollectedSlots(Layout()), Textures); } \
	void TClass::CollectMaterials(TArray<UMaterial*>& Materials) { gameshader::CollectMaterials(this, appCollectedSlots(Layout()), Materials); } \
	UMaterial* TClass::ResolveMaterial() { return gameshader::Resolve(appSlotMaterial(Layout().First)); } \
	UBOOL TClass::GetSharedPassValue(DWORD& Out) \
	{ \
		Out = Layout().SharedPassValue; \
		return 1; \
	} \
	UBOOL TClass::GetDescription(FString& Out) { return gameshader::Description(Layout().Description, Out); } \
	UBOOL TClass::GetTextureSlotNames(FTextureSlotVisitor& Visitor, INT Context, INT Position, INT Extra, INT PositionStep) \
	{ \
		return gameshader::VisitSlots(Layout(), Visitor, Context, Position, Extra, PositionStep); \
	} \
	void TClass::MarkTextures() \
	{ \
		const FGameShaderLayout L = Layout(); \
		for (INT i = 0; i < L.MarksThrough.Num; ++i) appForwardMarkTextures(appSlotMaterial(L.MarksThrough.Items[i]), 1); \
		gameshader::MarkTextures(L.Marked); \
	} \
	void TClass::UnmarkTextures() \
	{ \
		const FGameShaderLayout L = Layout(); \
		for (INT i = 0; i < L.MarksThrough.Num; ++i) appForwardMarkTextures(appSlotMaterial(L.MarksThrough.Items[i]), 0); \
		gameshader::UnmarkTextures(L.Unmarked); \
	} \
	void TClass::CheckCPUTextureReferences(FUserFeedback& Messages) { gameshader::CheckCPUTextures(this, Layout().CpuChecked, Messages); } \
	void TClass::OnPropertiesChanged() { gameshader::PropertiesChanged(this, Layout().Guarded); } \
	void TClass::SetOnRenderInterface(FRenderInterface* RI, FMaterialPassCallback* Callback) \
	{ \
		if (RI) RI->PassOperation(this, Callback); \
	}

// Marks (or unmarks) through a sub-material, bounded like every walk of the tree.
void appForwardMarkTextures(UMaterial* Sub, UBOOL Mark);
