// The HUD's debug drawing from script: a line in the world, drawn at once
// into the frame its owner's viewport is rendering.
#include "ActorNativeSupport.h"
#include "engine/Canvas/LineBatcher.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/SmallActors.h"

#include "core/Math/Color.h"

// The render interface the HUD's owner draws through this frame: none without
// an owner, without a player that is a viewport, or outside a locked frame.
FRenderInterface* AHUD::GetOwnerRenderInterface() const
{
	UViewport* Viewport = PlayerOwner ? Cast<UViewport>(PlayerOwner->Player) : nullptr;
	return Viewport ? Viewport->RenderInterface : nullptr;
}

static void intAHUDexecDraw3DLine(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FVector, Start)
	P_GET(FVector, End)
	P_GET(FColor, LineColor)
	P_FINISH
	AHUD* HUD = NativeSelf<AHUD>(Self, Stack);
	FRenderInterface* RI = HUD ? HUD->GetOwnerRenderInterface() : nullptr;
	if (!RI) return;
	FLineBatcher Lines(RI);
	Lines.DrawLine(Start, End, LineColor);
	Lines.Flush();
}

FNativeSymbol GHUDNativeSymbols[] = {
	ACTOR_NATIVE_SYMBOL(AHUD, Draw3DLine)
	{nullptr, nullptr}};
