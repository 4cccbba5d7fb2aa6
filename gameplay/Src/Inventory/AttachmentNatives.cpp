// The script natives of the weapon attachments and of the main gun.
#include "gameplay/Inventory/EMainGun.h"
#include "gameplay/Inventory/EScopeAttachment.h"

#include "../GameplayNatives.h"

static void intAEWeaponAttachmentexecReloadStep(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Parameters are read in the order the script declares them, and before Self is checked. This
	// keeps the script stream in step even when the object turns out to be of the wrong class.
	P_GET(BYTE, Step)
	P_FINISH
	if (AEWeaponAttachment* A = GameplayNativeSelf<AEWeaponAttachment>(Self, Stack)) A->ReloadStep(Step);
}
// The number is the native index by which script code calls the function, so it must match the
// script declaration and be unique.
IMPLEMENT_NATIVE_FUNCTION(intAEWeaponAttachmentexecReloadStep, 2040)

static void intAEScopeAttachmentexecSetZoomed(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Script bools travel as full integers; the comparison below reduces the value to true or
	// false.
	P_GET(INT, bZoomed)
	P_FINISH
	if (AEScopeAttachment* S = GameplayNativeSelf<AEScopeAttachment>(Self, Stack)) S->SetZoomed(bZoomed != 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEScopeAttachmentexecSetZoomed, 2045)

static void intAEScopeAttachmentexecGetAimRotation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Taken by reference, so GetAimRotation writes straight into the caller's variable.
	P_GET_REF(FRotator, Rotation)
	P_FINISH
	AEScopeAttachment* S = GameplayNativeSelf<AEScopeAttachment>(Self, Stack);
	// Without a scope the caller gets SCOPEAIM_None and its rotation is unchanged.
	P_RESULT(BYTE, S ? S->GetAimRotation(Rotation) : static_cast<BYTE>(SCOPEAIM_None))
}
IMPLEMENT_NATIVE_FUNCTION(intAEScopeAttachmentexecGetAimRotation, 2046)

static void intAEMainGunexecSwapAttachments(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Needed even with no parameters, to step past the end-of-parameters mark.
	P_FINISH
	if (AEMainGun* G = GameplayNativeSelf<AEMainGun>(Self, Stack)) G->SwapAttachments();
}
IMPLEMENT_NATIVE_FUNCTION(intAEMainGunexecSwapAttachments, 1060)

static void intAEMainGunexecPartDiffers(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(BYTE, Part)
	P_FINISH
	AEMainGun* G = GameplayNativeSelf<AEMainGun>(Self, Stack);
	// A missing gun reports no difference.
	P_RESULT(INT, G && G->PartDiffers(Part) ? 1 : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEMainGunexecPartDiffers, 1061)

static void intAEMainGunexecSwitchStep(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Step)
	P_FINISH
	if (AEMainGun* G = GameplayNativeSelf<AEMainGun>(Self, Stack)) G->SwitchStep(Step);
}
IMPLEMENT_NATIVE_FUNCTION(intAEMainGunexecSwitchStep, 1062)

static void intAEMainGunexecRecomputeAccuracy(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEMainGun* G = GameplayNativeSelf<AEMainGun>(Self, Stack)) G->RecomputeAccuracy();
}
IMPLEMENT_NATIVE_FUNCTION(intAEMainGunexecRecomputeAccuracy, 1063)
