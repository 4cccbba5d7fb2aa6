/*
 * Holds the client's display settings and its list of viewports, and applies changes to all of
 * them. StaticConstructor ties the settings to config properties, Init publishes the client as
 * GClient, and Tick repaints viewports and closes those without a window. Exec and SetGlow change
 * a setting, pass it on to the engine or the players' controllers, and save the config.
 */
#include "engine/Client/UnClient.h"

#include "engine/Client/ClientEngine.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/RenderDevice.h"
#include "engine/Client/StandIn.h"
#include "engine/Client/UnViewport.h"

#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "core/Object/UnObjectTable.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Parse.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/ConfigCache.h"
#include "core/System/IniSeeding.h"

IMPLEMENT_CLASS(UClient)

UClient* GClient = nullptr;

namespace
{
	const UBOOL InstalledClient = appInstallStaticClassAccessor(TEXT("UClient"), &UClient::StaticClass);

	// BRIGHTNESS and CONTRAST: no argument gives 0.5, "+" steps by 0.1 and wraps
	// to 0 from 0.9 up, a number is clamped to 0..Max.
	FLOAT StepSetting(const TCHAR* Arg, FLOAT Value, FLOAT Max)
	{
		while (*Arg == ' ' || *Arg == '\t') ++Arg;
		if (!*Arg) return 0.5f;
		// 0.85 steps to 0.95, and the next "+" gives 0. Max plays no part here, so a contrast of
		// 1.5 also goes to 0.
		if (*Arg == '+') return Value >= 0.9f ? 0.0f : Value + 0.1f;
		const FLOAT Read = appAtof(Arg);
		// CONTRAST 3 ends at its Max of 2, and a negative number ends at 0.
		return Read < 0.0f ? 0.0f : (Read > Max ? Max : Read);
	}
}

void UClient::StaticConstructor()
{
	UClass* C = GetClass();
	// Prepended by the class: the last member goes first.
	const struct { const TCHAR* Name; INT Offset; } Ints[] = {
		{TEXT("Glow"), CPP_PROPERTY_OFFSET(Glow)},
		{TEXT("ToneMapping"), CPP_PROPERTY_OFFSET(ToneMapping)}, {TEXT("ParallaxMapping"), CPP_PROPERTY_OFFSET(ParallaxMapping)},
		{TEXT("HQSoftShadows"), CPP_PROPERTY_OFFSET(HQSoftShadows)}, {TEXT("HDR"), CPP_PROPERTY_OFFSET(HDR)},
		{TEXT("HiResTextures"), CPP_PROPERTY_OFFSET(HiResTextures)}, {TEXT("ShadowQuality"), CPP_PROPERTY_OFFSET(ShadowQuality)},
		{TEXT("ShaderModel"), CPP_PROPERTY_OFFSET(ShaderModel)}, {TEXT("Anisotropy"), CPP_PROPERTY_OFFSET(Anisotropy)},
		{TEXT("AntiAliasing"), CPP_PROPERTY_OFFSET(AntiAliasing)}, {TEXT("Trilinear"), CPP_PROPERTY_OFFSET(Trilinear)},
	};
	// CPF_Config marks each member as one that is loaded from and saved to the ini, which is what
	// SaveConfig relies on. The name is the ini key, so renaming an entry loses the user's stored
	// value.
	for (const auto& P : Ints) appRegisterNativeProperty<UIntProperty>(C, P.Name, P.Offset, TEXT("Client"), CPF_Config);
	// A default user ini without the key leaves specular lighting on.
	INT DefaultSpecular = 0;
	// Only the presence of the key matters; the number read is not used. Without a GConfig,
	// Specular is set to 1 as well.
	if (!GConfig || !GConfig->GetInt(TEXT("WinDrv.WindowsClient"), TEXT("Specular"), DefaultSpecular, appGetDefaultUserIniName()))
		Specular = 1;
	appRegisterNativeProperty<UIntProperty>(C, TEXT("Specular"), CPP_PROPERTY_OFFSET(Specular), TEXT("Client"), CPF_Config);
	appRegisterNativeProperty<UFloatProperty>(C, TEXT("MinDesiredFrameRate"), CPP_PROPERTY_OFFSET(MinDesiredFrameRate), TEXT("Display"), CPF_Config);
	appRegisterNativeProperty<UByteProperty>(C, TEXT("SkinDetail"), CPP_PROPERTY_OFFSET(SkinDetail), TEXT("Display"), CPF_Config);
	appRegisterNativeProperty<UByteProperty>(C, TEXT("TextureDetail"), CPP_PROPERTY_OFFSET(TextureDetail), TEXT("Display"), CPF_Config);
	appRegisterNativeProperty<UFloatProperty>(C, TEXT("MipFactor"), CPP_PROPERTY_OFFSET(MipFactor), TEXT("Client"), CPF_Config);
	appRegisterNativeProperty<UFloatProperty>(C, TEXT("Gamma"), CPP_PROPERTY_OFFSET(Gamma), TEXT("Display"), CPF_Config);
	appRegisterNativeProperty<UFloatProperty>(C, TEXT("Contrast"), CPP_PROPERTY_OFFSET(Contrast), TEXT("Display"), CPF_Config);
	appRegisterNativeProperty<UFloatProperty>(C, TEXT("Brightness"), CPP_PROPERTY_OFFSET(Brightness), TEXT("Display"), CPF_Config);
	const struct { const TCHAR* Name; INT Offset; } Sizes[] = {
		{TEXT("FullscreenViewportY"), CPP_PROPERTY_OFFSET(FullscreenViewportY)}, {TEXT("FullscreenViewportX"), CPP_PROPERTY_OFFSET(FullscreenViewportX)},
		{TEXT("WindowedViewportY"), CPP_PROPERTY_OFFSET(WindowedViewportY)}, {TEXT("WindowedViewportX"), CPP_PROPERTY_OFFSET(WindowedViewportX)},
	};
	for (const auto& P : Sizes) appRegisterNativeProperty<UIntProperty>(C, P.Name, P.Offset, TEXT("Client"), CPF_Config);
	const struct { const TCHAR* Name; INT Offset; } Bools[] = {
		{TEXT("NoFractalAnim"), CPP_PROPERTY_OFFSET(NoFractalAnim)}, {TEXT("NoDynamicLights"), CPP_PROPERTY_OFFSET(NoDynamicLights)},
		{TEXT("Decals"), CPP_PROPERTY_OFFSET(Decals)}, {TEXT("NoLighting"), CPP_PROPERTY_OFFSET(NoLighting)},
		{TEXT("ScreenFlashes"), CPP_PROPERTY_OFFSET(ScreenFlashes)}, {TEXT("CaptureMouse"), CPP_PROPERTY_OFFSET(CaptureMouse)},
	};
	for (const auto& P : Bools) appRegisterNativeProperty<UBoolProperty>(C, P.Name, P.Offset, TEXT("Display"), CPF_Config);
}

void UClient::Init(FClientEngine* InEngine)
{
	Engine = InEngine;
	// Registered here rather than in the constructor, which the class default object runs too.
	GClient = this;
}

void UClient::Flush(UBOOL AllowPrecache)
{
	(void)AllowPrecache;
	// Entries of the list can be null and a viewport may have no device, so both are checked
	// before each call.
	for (INT i = 0; i < Viewports.Num(); ++i)
		if (Viewports(i) && Viewports(i)->RenderDevice) Viewports(i)->RenderDevice->FlushResources(Viewports(i));
}

void UClient::SetGlow(INT Value)
{
	// Any non-zero value becomes 1, so controllers and config see just 0 or 1.
	Glow = Value != 0;
	for (INT i = 0; i < Viewports.Num(); ++i)
		if (FEngineController* Controller = Viewports(i) ? Viewports(i)->GetController() : nullptr) Controller->SetGlowRequested(Glow);
	// Saved after the controllers have been told, and also when there are no viewports.
	SaveConfig();
}

void UClient::ApplyViewportGamma()
{
	for (INT i = 0; i < Viewports.Num(); ++i)
		if (Viewports(i) && Viewports(i)->RenderDevice) Viewports(i)->RenderDevice->SetGamma(Viewports(i));
}

void UClient::ResetViewportGamma()
{
	for (INT i = 0; i < Viewports.Num(); ++i)
		if (Viewports(i) && Viewports(i)->RenderDevice) Viewports(i)->RenderDevice->ResetGamma();
}

void UClient::Tick()
{
	// Pending repaints are served before the closing pass below, so a headless viewport still gets
	// its frame drawn.
	for (INT i = 0; i < Viewports.Num(); ++i)
		if (Viewports(i) && Viewports(i)->RepaintPending) Viewports(i)->Repaint(1);
	// Without a window system nothing could ever close a headless viewport or
	// take the player's input: once the game has run a frame they close, and
	// the engine then ends the run as it does when the last window closes.
	if (!GMainLoopRunning) return;
	// Counting down keeps the remaining indexes right if a deleted viewport takes itself out of
	// the list.
	for (INT i = Viewports.Num() - 1; i >= 0; --i)
		if (Viewports(i) && !Viewports(i)->GetWindow())
		{
			// The message is logged once, however many viewports close.
			appLogNotAvailable(TEXT("A window system (headless viewports close after their first frame)"));
			delete Viewports(i);
		}
}

UViewport* UClient::NewViewport(const TCHAR* Name, INT Players)
{
	// The client is the outer object of the viewport, and Players goes straight to InitViewport.
	// Adding it to Viewports is not done in this method.
	UViewport* Viewport = static_cast<UViewport*>(ConstructObject(UViewport::StaticClass(), this, FName(Name)));
	if (Viewport) Viewport->InitViewport(Players);
	return Viewport;
}

void UClient::MakeCurrent(UViewport* Viewport)
{
	// The pointer and the Current flags are set together, so at most one listed viewport is
	// current. Passing null leaves none current.
	CurrentViewport = Viewport;
	for (INT i = 0; i < Viewports.Num(); ++i)
		if (Viewports(i)) Viewports(i)->Current = Viewports(i) == Viewport;
}

UViewport* UClient::GetCurrentViewport()
{
	return CurrentViewport;
}

UBOOL UClient::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	(void)Ar;
	// A matched command moves Cmd past its own word, so StepSetting sees only the argument. Any
	// other command returns 0, with nothing changed or saved, so that the caller can offer it
	// elsewhere.
	if (appParseCommand(&Cmd, TEXT("BRIGHTNESS")))
		Brightness = StepSetting(Cmd, Brightness, 1.0f);
	else if (appParseCommand(&Cmd, TEXT("CONTRAST")))
		Contrast = StepSetting(Cmd, Contrast, 2.0f);
	else
		return 0;
	// The new value is shown through the engine first and then saved; without an engine it is only
	// saved.
	if (Engine) Engine->ApplyViewportGamma();
	SaveConfig();
	return 1;
}

void UClient::ClampSettings()
{
	// Values from an ini or a property edit can be any number; this brings brightness into 0..1
	// and MipFactor into -3..3, so a MipFactor of 5 becomes 3.
	Brightness = Brightness < 0.0f ? 0.0f : (Brightness > 1.0f ? 1.0f : Brightness);
	MipFactor = MipFactor < -3.0f ? -3.0f : (MipFactor > 3.0f ? 3.0f : MipFactor);
}

void UClient::OnPropertiesChanged()
{
	// The base class runs first, so the limits are applied to whatever values it leaves behind.
	UObject::OnPropertiesChanged();
	ClampSettings();
}

void UClient::Destroy()
{
	// Only the client that Init registered clears the global. Destroying another one, such as the
	// class default object, leaves the running client in place.
	if (GClient == this) GClient = nullptr;
	// This forgets the viewports without deleting them.
	Viewports.Empty();
	Engine = nullptr;
	UObject::Destroy();
}

void UClient::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	// Each pointer is passed by reference to its own slot, so an archive that replaces or clears
	// references changes the list itself.
	for (INT i = 0; i < Viewports.Num(); ++i)
		Ar << *reinterpret_cast<UObject**>(&Viewports(i));
	// The interaction master lives as long as the client: a map or game load's collection must find it.
	Ar << InteractionMaster;
}
