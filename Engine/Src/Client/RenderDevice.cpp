/*
 * Gives render devices a base that accepts initialisation and resolution changes but draws
 * nothing. Lock returns no interface, the video calls do nothing beyond one log line, and a device
 * that can draw overrides these methods. Its own work is saving two display settings and counting
 * how often this Init ran.
 */
#include "engine/Client/RenderDevice.h"

#include "engine/Client/StandIn.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/System/ConfigCache.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(URenderDevice)

namespace
{
	const UBOOL InstalledRenderDevice = appInstallStaticClassAccessor(TEXT("URenderDevice"), &URenderDevice::StaticClass);
	// Raised by each call of the base Init; the log line appears only on the step from 0 to 1.
	INT GPlaceholderOpens = 0;
}

UBOOL URenderDevice::Init()
{
	// A device class without code of its own (the table builds it as this class) opens and draws nothing.
	if (GPlaceholderOpens++ == 0 && GLog)
		GLog->Logf(NAME_Init, TEXT("Render device %s has no drawing code yet: frames are not drawn"), GetClass()->GetPathName());
	return 1;
}

UBOOL URenderDevice::SetRes(UViewport* Viewport, INT SizeX, INT SizeY, UBOOL Fullscreen)
{
	(void)Viewport; (void)SizeX; (void)SizeY; (void)Fullscreen;
	// Any size is accepted, and the viewport's own size is left unchanged.
	return 1;
}

void URenderDevice::SaveShadowAndVSyncConfig()
{
	if (!GConfig) return;
	// The section name is fixed, so the values land there whichever device class is running.
	GConfig->SetBool(TEXT("D3DDrv.D3DRenderDevice"), TEXT("UseHWShadowMapping"), GetHWShadowMapping());
	GConfig->SetBool(TEXT("D3DDrv.D3DRenderDevice"), TEXT("UseVSync"), GetVSync());
}

FRenderInterface* URenderDevice::Lock(UViewport* Viewport, BYTE* HitData, INT* HitSize)
{
	(void)Viewport; (void)HitData; (void)HitSize;
	// Null tells the caller that there is nothing to draw with.
	return nullptr;
}

void URenderDevice::OpenVideo(UCanvas* Canvas, const ANSICHAR* Path, INT A, INT B, INT C, INT D)
{
	(void)Canvas; (void)Path; (void)A; (void)B; (void)C; (void)D;
	// Logged on the first attempt only, since appLogNotAvailable remembers the text.
	appLogNotAvailable(TEXT("Video playback of this render device"));
}

void URenderDevice::CloseVideo(UCanvas* Canvas) { (void)Canvas; }
void URenderDevice::PlayVideo(UCanvas* Canvas, INT X, INT Y, UBOOL Centred) { (void)Canvas; (void)X; (void)Y; (void)Centred; }
void URenderDevice::StopVideo(UCanvas* Canvas, INT Flag) { (void)Canvas; (void)Flag; }

void URenderDevice::Destroy()
{
	DeviceText.Empty();
	USubsystem::Destroy();
}

INT appPlaceholderRenderDeviceOpens()
{
	return GPlaceholderOpens;
}
