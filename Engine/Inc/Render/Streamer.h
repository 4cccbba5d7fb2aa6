// UStreamer: the holder of a level's texture and static-mesh streamers, the
// one door through which the level, the engine and the game reach them.
#pragma once

#include "core/Object/UnClass.h"

class UTextureStreamer;
class USMStreamer;
class AActor;
class ULevel;
class FRenderInterface;

class UStreamer : public UObject
{
	DECLARE_CLASS(UStreamer, UObject, 0x4084004, Engine)

	// Bits of SetZoneStreaming's which.
	enum { STREAM_Textures = 1, STREAM_StaticMeshes = 2 };
	// Busy this long since the last idle update counts as stuck.
	static constexpr DOUBLE StuckSeconds = 15.0;

	UTextureStreamer* TextureStreamer = nullptr;
	DWORD bTextureStreaming = 0;
	INT TextureBudget = 0;
	TArray<FString> SharedTextureFiles;
	USMStreamer* SMStreamer = nullptr;
	DWORD bSMStreaming = 0;
	INT SMBudget = 0;
	TArray<FString> SharedSMFiles;
	ULevel* Level = nullptr;
	// When both streamers were last found idle; -1 until the first update.
	FLOAT IdleSince = -1.f;

	// The map stores the streamers, their switches, budgets and shared-file lists.
	void Serialize(FArchive& Ar) override;

	// The holder and both streamers belong to InLevel from now on.
	void AttachLevel(ULevel* InLevel);
	void Tick(INT Zone);
	// Completes, releases, issues and compacts for the view; the first blocks
	// until both first fills are done, with the sound thread running so the
	// game is heard meanwhile. Now is the engine's frame time.
	void Update(FRenderInterface* RI, INT ViewZone, DOUBLE Now);
	void AddViewZone(INT Zone);
	void ResetActor(AActor* Actor);
	// 0 idle, 1 busy, 3 busy for longer than StuckSeconds since the last idle update.
	INT IsStreaming(UBOOL TickFirst, DOUBLE Now);
	UBOOL AreZoneObjectsPending(INT Zone, const TArray<INT>* Zones);
	// The previous modes of the streamers Which names, ORed.
	UBOOL SetZoneStreaming(UBOOL Off, INT Which);
	// Only bit 0 of each flag word is the switch; the other bits stay.
	void Disable() { bTextureStreaming &= ~1u; bSMStreaming &= ~1u; }
	// Hands each enabled streamer its budget (split screen halves the texture
	// budget and doubles the static-mesh one); the holder's Update does not.
	void ApplyBudgets(UBOOL SplitScreen);
	// Map building: each enabled streamer takes the holder's shared-file list
	// and budget, then writes its stream file for the map Name. How many were written.
	INT SaveStreamFiles(const TCHAR* Name, UBOOL SplitScreen);

private:
	UBOOL TexturesOn() const { return (bTextureStreaming & 1) && TextureStreamer; }
	UBOOL MeshesOn() const { return (bSMStreaming & 1) && SMStreamer; }
};
