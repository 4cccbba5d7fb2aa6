/*
 * Drives the texture streamer and the static mesh streamer as a pair for one level. Calls for
 * zones, actors and budgets are passed to each streamer that is on, along with its index, and most
 * do nothing in the editor. Update does the per-frame work and stamps IdleSince, which IsStreaming
 * later reads to tell ordinary loading from loading that has gone on too long.
 */
#include "engine/Render/Streamer.h"

#include "engine/Render/TextureStreamer.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelServices.h"
#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(UStreamer)

namespace
{
	const UBOOL GStreamerInstalled = appInstallStaticClassAccessor(TEXT("UStreamer"), &UStreamer::StaticClass);

	// Returns nonzero while there is work left. The render interface is remembered, so later calls
	// may pass null.
	template <class TStreamer>
	UBOOL UpdateStreamer(TStreamer* S, FRenderInterface* RI, INT ViewZone)
	{
		if (RI) S->Core.RenderInterface = RI;
		// No device yet: nothing can reach it, so the streamer waits busy.
		else if (!S->Core.RenderInterface) return 1;
		if (S->Core.bNeedsOpen)
		{
			// Opening needs a zone to start from, so a negative ViewZone leaves the streamer
			// waiting and busy.
			if (ViewZone < 0) return 1;
			S->Core.TickLevel(ViewZone, S->Index());
		}
		return S->Core.Update(S->Index());
	}

	template <class TStreamer>
	UBOOL IsStreamerBusy(TStreamer* S)
	{
		auto& C = S->Core;
		// With zone streaming off, the streamer counts as idle even if requests are queued.
		if (!C.bZoneStreaming) return 0;
		if (C.RequestQueue.Num() || C.NumLiveReads()) return 1;
		// With no requests left, it is still busy if the current zones differ, as a set, from the
		// previous ones.
		return C.CurrentZones.Num() && !(appZoneMaskOf(C.CurrentZones) == appZoneMaskOf(C.PreviousZones));
	}
}

void UStreamer::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	UObject* Texture = TextureStreamer;
	UObject* Mesh = SMStreamer;
	// Archives that neither load nor save are shown the two object references and nothing else.
	if (!Ar.IsLoading() && !Ar.IsSaving())
	{
		Ar << Texture << Mesh;
		return;
	}
	// The class keeps no defaults, so no tagged properties carry these: the map stores them here.
	Ar << Texture << bTextureStreaming << TextureBudget << SharedTextureFiles;
	Ar << Mesh << bSMStreaming << SMBudget << SharedSMFiles;
	if (!Ar.IsLoading()) return;
	// Cast gives null for an object of another class, so a wrong reference in the map leaves that
	// streamer unset.
	TextureStreamer = Cast<UTextureStreamer>(Texture);
	SMStreamer = Cast<USMStreamer>(Mesh);
	if (!Ar.IsError()) return;
	// A damaged record streams nothing rather than half of what it meant.
	bTextureStreaming = bSMStreaming = 0;
	SharedTextureFiles.Empty();
	SharedSMFiles.Empty();
}

void UStreamer::AttachLevel(ULevel* InLevel)
{
	Level = InLevel;
	if (TextureStreamer) TextureStreamer->Core.Level = InLevel;
	if (SMStreamer) SMStreamer->Core.Level = InLevel;
}

void UStreamer::Tick(INT Zone)
{
	if (GIsEditor) return;
	if (TexturesOn()) TextureStreamer->Core.TickLevel(Zone, TextureStreamer->Index());
	if (MeshesOn()) SMStreamer->Core.TickLevel(Zone, SMStreamer->Index());
}

void UStreamer::Update(FRenderInterface* RI, INT ViewZone, DOUBLE Now)
{
	if (GIsEditor) return;
	UAudioSubsystem* Audio = Level && Level->Services ? Level->Services->GetAudio() : nullptr;
	// -1 marks that no update has run yet. The sound thread runs around that first update only.
	const UBOOL First = IdleSince == -1.f;
	if (First && Audio) Audio->StartSoundThread();
	UBOOL Busy = 0;
	if (TexturesOn()) Busy |= UpdateStreamer(TextureStreamer, RI, ViewZone);
	if (MeshesOn()) Busy |= UpdateStreamer(SMStreamer, RI, ViewZone);
	if (First && Audio) Audio->StopSoundThread();
	// The stamp moves on with every idle update and stands still while busy, so Now - IdleSince is
	// the time spent busy.
	if (!Busy || IdleSince == -1.f) IdleSince = static_cast<FLOAT>(Now);
}

void UStreamer::AddViewZone(INT Zone)
{
	if (GIsEditor) return;
	if (TexturesOn()) TextureStreamer->Core.AddViewZone(Zone, 0);
	if (MeshesOn()) SMStreamer->Core.AddViewZone(Zone, 0);
}

void UStreamer::ResetActor(AActor* Actor)
{
	if (GIsEditor) return;
	if (TexturesOn()) TextureStreamer->Core.ResetActor(Actor, TextureStreamer->Index());
	if (MeshesOn()) SMStreamer->Core.ResetActor(Actor, SMStreamer->Index());
}

// Returns 0 when idle, 1 when busy, and 3 when busy for more than StuckSeconds since the last idle
// update.
INT UStreamer::IsStreaming(UBOOL TickFirst, DOUBLE Now)
{
	// The flag only asks for a tick first: taken as a zone, a set flag would
	// send the streamers to zone 1 wherever the viewer is, so the tick follows
	// the zones the cameras reported.
	if (TickFirst && !GIsEditor) Tick(-1);
	const UBOOL Busy = (TexturesOn() && IsStreamerBusy(TextureStreamer)) || (MeshesOn() && IsStreamerBusy(SMStreamer));
	if (!Busy) return 0;
	return IdleSince != -1.f && Now - IdleSince > StuckSeconds ? 3 : 1;
}

// The textures' answer is returned as it is when nonzero; the meshes are asked only if the
// textures have nothing pending.
UBOOL UStreamer::AreZoneObjectsPending(INT Zone, const TArray<INT>* Zones)
{
	if (TexturesOn())
		if (const UBOOL Pending = TextureStreamer->Core.AreZoneObjectsPending(TextureStreamer->Index(), Zone, Zones)) return Pending;
	return MeshesOn() ? SMStreamer->Core.AreZoneObjectsPending(SMStreamer->Index(), Zone, Zones) : 0;
}

// Tests the pointers rather than TexturesOn and MeshesOn, so the setting also reaches a streamer
// that is switched off. The result combines the previous states of the streamers chosen by Which.
UBOOL UStreamer::SetZoneStreaming(UBOOL Off, INT Which)
{
	UBOOL Previous = 0;
	if ((Which & STREAM_Textures) && TextureStreamer) Previous |= TextureStreamer->Core.SetZoneStreaming(Off);
	if ((Which & STREAM_StaticMeshes) && SMStreamer) Previous |= SMStreamer->Core.SetZoneStreaming(Off);
	return Previous;
}

// Split screen halves the texture budget and doubles the mesh budget: 64 and 16 become 32 and 32.
void UStreamer::ApplyBudgets(UBOOL SplitScreen)
{
	if (TexturesOn()) TextureStreamer->Core.SetBudget(SplitScreen ? TextureBudget / 2 : TextureBudget);
	if (MeshesOn()) SMStreamer->Core.SetBudget(SplitScreen ? SMBudget * 2 : SMBudget);
}

// Shared file names and budgets are handed over before either file is saved. Returns how many
// files were written, 0 to 2.
INT UStreamer::SaveStreamFiles(const TCHAR* Name, UBOOL SplitScreen)
{
	if (TexturesOn()) TextureStreamer->SharedFileNames = SharedTextureFiles;
	if (MeshesOn()) SMStreamer->SharedFileNames = SharedSMFiles;
	ApplyBudgets(SplitScreen);
	INT Written = 0;
	if (TexturesOn()) Written += TextureStreamer->SaveStreamFile(Name) ? 1 : 0;
	if (MeshesOn()) Written += SMStreamer->SaveStreamFile(Name) ? 1 : 0;
	return Written;
}
