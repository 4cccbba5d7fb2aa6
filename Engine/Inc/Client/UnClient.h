// The client: the window-system side of the engine. It owns the viewports,
// keeps the display settings that the options menus change, and forwards
// flushes and gamma changes to every viewport's render device. The platform's
// client derives from it; this base makes headless viewports.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Base/DynamicArray.h"

class UViewport;
class FClientEngine;
class FClientJoysticks;

// The enumeration Details of the detail settings.
enum EDetails
{
	DETAIL_High,
	DETAIL_Medium,
	DETAIL_Low,
	DETAIL_UltraLow,
};

class UClient : public UObject
{
	DECLARE_CLASS(UClient, UObject, CLASS_Transient | CLASS_Config, Engine)

	FClientEngine* Engine = nullptr;
	TArray<UViewport*> Viewports;
	UBOOL CaptureMouse = 0;
	UBOOL ScreenFlashes = 0;
	UBOOL NoLighting = 0;
	UBOOL Decals = 0;
	UBOOL NoDynamicLights = 0;
	UBOOL NoFractalAnim = 0;
	INT WindowedViewportX = 0, WindowedViewportY = 0;
	INT FullscreenViewportX = 0, FullscreenViewportY = 0;
	// The neutral picture: together these give the identity gamma ramp.
	FLOAT Brightness = 0.5f;
	FLOAT Contrast = 0.5f;
	FLOAT Gamma = 1.0f;
	FLOAT MipFactor = 0.0f;
	BYTE TextureDetail = 0;
	BYTE SkinDetail = 0;
	FLOAT MinDesiredFrameRate = 0.0f;
	UViewport* CurrentViewport = nullptr;
	// The joysticks the settings choose and bind; none on a client without joystick support.
	FClientJoysticks* Joysticks = nullptr;
	INT Specular = 0;
	INT Trilinear = 0;
	INT AntiAliasing = 0;
	INT Anisotropy = 0;
	INT ShaderModel = 0;
	INT ShadowQuality = 0;
	INT HiResTextures = 0;
	INT HDR = 0;
	INT HQSoftShadows = 0;
	INT ParallaxMapping = 0;
	INT ToneMapping = 0;
	// The glow over the frame: handed to the controller of every local player as its glow word.
	INT Glow = 0;
	// Bit 0 is handed to the local player's controller whenever a profile becomes current.
	DWORD OptionFlags = 0;
	UObject* InteractionMaster = nullptr;
	// In split-screen play the interactions over the whole window are one viewport's alone when
	// HasOverlayOwner is set: the viewport at OverlayViewportIndex (0 or 1).
	UBOOL HasOverlayOwner = 0;
	INT OverlayViewportIndex = 0;
	// The window's drawing size before split-screen play halved the viewports.
	INT FullWindowWidth = 0, FullWindowHeight = 0;

	void StaticConstructor();

	// Attaches the client to its engine and makes it the current client.
	virtual void Init(FClientEngine* InEngine);
	virtual void Flush(UBOOL AllowPrecache);
	virtual void ApplyViewportGamma();
	// Stores the glow setting and hands it at once to the controllers of the client's viewports.
	void SetGlow(INT Value);
	virtual void ResetViewportGamma();
	virtual void ShowViewportWindows(DWORD ShowFlags, INT DoShow) { (void)ShowFlags; (void)DoShow; }
	virtual void EnableViewportWindows(DWORD ShowFlags, INT DoEnable) { (void)ShowFlags; (void)DoEnable; }
	// Repaints every viewport that asked for it.
	virtual void Tick();
	// Makes a viewport inside the client with the given number of local players.
	virtual UViewport* NewViewport(const TCHAR* Name, INT Players = 1);
	virtual void MakeCurrent(UViewport* Viewport);
	virtual UViewport* GetCurrentViewport();
	// The engine's focus check.
	virtual UBOOL IsApplicationActive() { return 1; }
	virtual void GainedFocus() {}
	virtual void LostFocus() {}

	// BRIGHTNESS and CONTRAST.
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar);
	// The first viewport, or none.
	UViewport* GetFirstViewport() const { return Viewports.Num() ? Viewports(0) : nullptr; }
	// The client's own choice when no viewport is current.
	UViewport* ChooseCurrentViewport() { return GetFirstViewport(); }
	void ClampSettings();

	void OnPropertiesChanged() override;
	void Destroy() override;
	void Serialize(FArchive& Ar) override;
};

// The current client, read by the engine and the menus.
extern UClient* GClient;
