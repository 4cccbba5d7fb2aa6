/*
 * Packs the switches of a draw into one 32-bit mask, records each new mask to a file and reads
 * such a file back into the level's list, from which CacheShaders draws. Recording and import
 * share one byte order, lowest byte first.
 */
#include "d3d/D3DRenderDevice.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/System/TextFiles.h"
#include "core/System/ConfigCache.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Actor.h"

DWORD appShaderSwitchMask(const INT* PixelBools, const INT* VertexBools, INT LightConfiguration)
{
	DWORD Mask = 0;
	for (INT i = 0; i < 16; ++i)
		if (PixelBools[i]) Mask |= 1u << i;
	// Pixel switch 15 is left out, so draws that differ in it alone share a mask; DrawCachedMask
	// draws both of its states.
	Mask &= ~(1u << 15);
	for (INT i = 0; i < 8; ++i)
		if (VertexBools[i]) Mask |= 1u << (16 + i);
	// Callers pass 0-3; anything else keeps only its two low bits.
	Mask |= (static_cast<DWORD>(LightConfiguration) & 3u) << 24;
	return Mask;
}

void UD3DRenderDevice::RecordShaderMask(const INT* PixelBools, const INT* VertexBools, INT LightConfiguration)
{
	if (RecordFile.Len() == 0) return;
	const DWORD Mask = appShaderSwitchMask(PixelBools, VertexBools, LightConfiguration);
	// Only a mask not seen before goes further; the whole array is then saved again, not just the
	// four new bytes.
	if (!RecordedMasks.insert(Mask).second) return;
	for (INT i = 0; i < 4; ++i) RecordedMaskBytes.AddItem(static_cast<BYTE>(Mask >> (8 * i)));
	appSaveArrayToFile(RecordedMaskBytes, *RecordFile);
}

void appReadShaderSwitchMasks(const BYTE* Data, INT Count, TArray<INT>& Out)
{
	Out.Empty();
	if (!Data) return;
	// Bytes 03 00 01 02 read as 0x02010003; one to three bytes left over at the end are dropped.
	for (INT At = 0; At + 4 <= Count; At += 4)
		Out.AddItem(static_cast<INT>(static_cast<DWORD>(Data[At]) | static_cast<DWORD>(Data[At + 1]) << 8 | static_cast<DWORD>(Data[At + 2]) << 16
			| static_cast<DWORD>(Data[At + 3]) << 24));
}

void UD3DRenderDevice::ImportShaderBools()
{
	const EName Event = GIsEditor ? NAME_UserPrompt : NAME_Warning;
	UViewport* Viewport = LockedViewport ? LockedViewport : GammaViewport;
	const AActor* Viewer = Viewport ? dynamic_cast<const AActor*>(Viewport->Actor) : nullptr;
	ALevelInfo* Info = Viewer ? Viewer->LevelInfo : nullptr;
	if (!Info)
	{
		if (GLog) GLog->Logf(Event, TEXT("LevelInfo not available"));
		return;
	}
	TCHAR File[1024] = {};
	if (!GConfig || !GConfig->GetString(TEXT("D3DDrv.D3DRenderDevice"), TEXT("IMPORTFILE"), File, 1024))
	{
		if (GLog) GLog->Logf(Event, TEXT("IMPORTFILE in Glasshollow3.ini, [D3DDrv.D3DRenderDevice] not specified"));
		return;
	}
	TArray<BYTE> Bytes;
	if (!appLoadFileToArray(Bytes, File))
	{
		if (GLog) GLog->Logf(Event, TEXT("Couldn't open IMPORTFILE \"%s\" to read shader bools"), File);
		return;
	}
	// The list is replaced only here, so the failures above leave the old one as it was.
	appReadShaderSwitchMasks(Bytes.Num() ? &Bytes(0) : nullptr, Bytes.Num(), Info->ShaderSwitchMasks);
	if (GLog) GLog->Logf(Event, TEXT("Imported %i shader bools"), Info->ShaderSwitchMasks.Num());
}
