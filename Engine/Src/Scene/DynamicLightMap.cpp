/*
 * Builds light map textures on the CPU and caches them by id. Each map holds two pictures: a
 * static one, made from the zone ambient and the record's listed lights, and a final one, which is
 * a copy of the static picture with changing lights merged on top. GetLightMap decides what is out
 * of date, rebuilds the static part before the final part, and gives a rebuilt map a new revision
 * so that the device copy is replaced. Colours are stored at half strength and doubled when
 * GetTextureData hands them out.
 */
#include "engine/Scene/DynamicLightMap.h"

#include "engine/Scene/SceneLight.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Light.h"

#include "core/Base/Hashes.h"
#include "core/Base/SafeArith.h"
#include "core/Math/Color.h"

#include <algorithm>
#include <cstring>

namespace
{
	constexpr DWORD LightForcedIn = 0x1;
	constexpr DWORD SurfaceNoKindTwoLights = 0x40;
	constexpr DWORD SurfaceTwoSided = 0x100;
	constexpr DWORD RecordChanging = SLF_Dynamic | SLF_Moving;

	// Every map's revisions come from one counter, so that a map made again
	// under an earlier map's cache id never repeats a revision the device holds.
	INT GLightMapRevision = 0;

	// Drops the top bit of the alpha byte and leaves the colour alone: 0xFF102030 becomes
	// 0x7F102030.
	void ClearMaskFlags(DWORD* Texels, size_t Count)
	{
		for (size_t i = 0; i < Count; ++i) Texels[i] &= 0x7FFFFFFFu;
	}
}

// The parts are shifted and added: model 1, light map 2 and zone 3 give 0x100020308, where the
// last 8 is the constant.
QWORD appLightMapCacheId(DWORD ModelId, INT LightMapIndex, INT Zone)
{
	return (static_cast<QWORD>(ModelId) << 32) + 8 + (static_cast<QWORD>(static_cast<DWORD>(LightMapIndex)) << 16)
		+ (static_cast<QWORD>(static_cast<DWORD>(Zone) & 0xFFFFFFu) << 8);
}

const FLightMapLight* FLightMapRecord::FindStatic(const ALight* Light) const
{
	if (!Light) return nullptr;
	for (const FLightMapLight& L : StaticLights)
		if (L.Input.Actor == Light) return &L;
	return nullptr;
}

// Reads each listed light again from its actor and chains the facts into one checksum, so a change
// in a single light alters the stamp. An entry without an actor keeps its input. The order of the
// lights counts, and an empty list gives 0.
DWORD FLightMapRecord::RefreshStaticLights()
{
	DWORD Stamp = 0;
	for (FLightMapLight& L : StaticLights)
	{
		if (L.Input.Actor) L.Input = FLightMapInput::FromActor(L.Input.Actor);
		const FLighterLight& I = L.Input.Light;
		const FLOAT Facts[] = {I.Location.X, I.Location.Y, I.Location.Z, I.Direction.X, I.Direction.Y, I.Direction.Z, I.Radius, I.Colour.X, I.Colour.Y,
			I.Colour.Z, static_cast<FLOAT>(I.Kind), static_cast<FLOAT>(I.Cone), static_cast<FLOAT>(L.Input.On), static_cast<FLOAT>(L.Input.RecordFlags)};
		Stamp = appCrcBytes(Facts, static_cast<INT>(sizeof(Facts)), Stamp);
	}
	return Stamp;
}

FLightMapInput FLightMapInput::FromActor(ALight* Actor)
{
	FLightMapInput In;
	if (!Actor) return In;
	const FLightParams P = FLightParams::From(*Actor);
	In.Actor = Actor;
	In.Light.Location = Actor->Location;
	In.Light.Direction = Actor->Rotation.Vector();
	In.Light.Radius = Actor->GetEffectiveRadius();
	In.Light.Colour = appHSVToPlane(P.Hue, P.Saturation, P.Brightness);
	In.Light.Kind = P.Kind;
	In.Light.Cone = P.Cone;
	In.RecordFlags = appLightRecordFlags(Actor, P);
	In.Forced = (Actor->LightFlags & LightForcedIn) != 0;
	In.On = Actor->bLightOn != 0;
	return In;
}

FLightMapInput FLightMapInput::FromScene(const FSceneLight& Light)
{
	FLightMapInput In;
	In.Actor = Light.Actor;
	In.Light.Location = Light.Location;
	In.Light.Direction = Light.Direction;
	In.Light.Radius = Light.Radius;
	In.Light.Colour = Light.Colour;
	In.Light.Kind = Light.Kind;
	In.Light.Cone = Light.Params.Cone;
	// Only the two changing flags are taken over, as the merge choices in the cache test no
	// others.
	In.RecordFlags = Light.RecordFlags & RecordChanging;
	In.Forced = Light.Actor && (Light.Actor->LightFlags & LightForcedIn) != 0;
	return In;
}

FDynamicLightMap::FDynamicLightMap(QWORD InCacheId, const FLightMapRecord& Record)
	: FDeviceTexture(InCacheId), Width(Record.Frame.Width), Height(Record.Frame.Height)
{
	StoredWidth = std::max(Width, Record.StoredWidth);
	StoredHeight = std::max(Height, Record.StoredHeight);
	// One allocation holds both the static and the final picture, hence the factor of 2. The cast
	// comes before the multiplication so the product is not computed in INT.
	Texels.assign(2 * static_cast<size_t>(Width) * Height, 0u);
}

// Callers pass either Intensity or Mask and leave the other null.
void FDynamicLightMap::AddLight(const BYTE* Intensity, const BYTE* Mask, const FPlane& Colour, const FLightRect& Rect, UBOOL ToFinal)
{
	FSurfaceLighter::AddLight(ToFinal ? Final() : Static(), Width, Rect, Intensity, Mask, Colour);
}

void FDynamicLightMap::GetTextureData(INT Level, void* Dest, INT Pitch, BYTE DestFormat, UBOOL ColouredLevels)
{
	(void)DestFormat;
	(void)ColouredLevels;
	// There is one level, and a pitch shorter than a row is refused because the rows would
	// overlap. A longer pitch is fine: the bytes after each row stay untouched.
	if (Level != 0 || !Dest || Pitch < Width * 4) return;
	BYTE* Row = static_cast<BYTE*>(Dest);
	for (INT Y = 0; Y < Height; ++Y, Row += Pitch)
	{
		const DWORD* Source = Final() + static_cast<size_t>(Y) * Width;
		for (INT X = 0; X < Width; ++X)
		{
			// Each byte holds at most 127 once built: doubled, none carries into the next.
			const DWORD T = (Source[X] & 0x7F7F7F7Fu) << 1;
			std::memcpy(Row + 4 * X, &T, 4);
		}
	}
}

FDynamicLightMap* FDynamicLightMapCache::Find(QWORD CacheId) const
{
	const auto Found = Maps.find(CacheId);
	return Found == Maps.end() ? nullptr : Found->second.get();
}

// The cache owns the returned map, and a later call with the same id but another size destroys it,
// so the pointer should not be kept for long. An invalid frame returns null before a slot is made.
FDynamicLightMap* FDynamicLightMapCache::GetLightMap(QWORD CacheId, FLightMapRecord& Record, const FPlane& ZoneAmbient, const AActor* ZoneActor,
	const std::vector<FLightMapInput>& DynamicLights, FLOAT Now)
{
	if (!Record.Frame.IsValid()) return nullptr;
	std::unique_ptr<FDynamicLightMap>& Slot = Maps[CacheId];
	// A record whose size changed under the same id is a new map.
	if (!Slot || Slot->Width != Record.Frame.Width || Slot->Height != Record.Frame.Height) Slot = std::make_unique<FDynamicLightMap>(CacheId, Record);
	FDynamicLightMap& Map = *Slot;

	// The old value is kept because the final part must be built once more after the last changing
	// light has gone, or its light would stay in the picture.
	const UBOOL HadDynamicLights = Map.HasDynamicLights;
	Map.HasDynamicLights = 0;
	for (const FLightMapInput& In : DynamicLights)
	{
		// A static light is baked: it changes nothing here.
		if (In.Actor && (In.Actor->ActorFlags1 & AF1_Static)) continue;
		// A merely moving light counts only if the record lists it; a dynamic one counts in either
		// case.
		if ((In.RecordFlags & SLF_Dynamic) || ((In.RecordFlags & SLF_Moving) && Record.FindStatic(In.Actor))) Map.HasDynamicLights = 1;
	}

	// A listed light switched, moved or changed colour: the static part is out of date from now.
	const DWORD Stamp = Record.RefreshStaticLights();
	if (Stamp != Map.StaticLightsStamp)
	{
		Map.StaticLightsStamp = Stamp;
		Map.StaticDirty = 1;
	}

	UBOOL StaticRebuilt = 0;
	// The static part is also built anew when changing lights first appear, even if the stamp is
	// the same.
	if (Map.StaticDirty || (!HadDynamicLights && Map.HasDynamicLights))
	{
		BuildStatic(Map, Record, ZoneAmbient, ZoneActor);
		Map.StaticDirty = 0;
		StaticRebuilt = 1;
	}
	if (StaticRebuilt || Map.HasDynamicLights || HadDynamicLights)
	{
		BuildFinal(Map, Record, DynamicLights);
		GLightMapRevision = appWrapAdd(GLightMapRevision, 1);
		Map.Revision = GLightMapRevision;
		Map.LastLightChange = Now;
		// Without this the device could go on using the texels it was given before the rebuild.
		Map.ForgetDeviceCopy();
	}
	return &Map;
}

void FDynamicLightMapCache::BuildStatic(FDynamicLightMap& Map, const FLightMapRecord& Record, const FPlane& ZoneAmbient, const AActor* ZoneActor)
{
	// The ambient is halved to fit seven bits: 255 is stored as 127 and goes out as 254.
	const FColor A = FColor::FromPlane(ZoneAmbient);
	const DWORD Fill = (static_cast<DWORD>(FDynamicLightMap::ALPHA_NoMaskYet) << 24) | (static_cast<DWORD>(A.R >> 1) << 16)
		| (static_cast<DWORD>(A.G >> 1) << 8) | static_cast<DWORD>(A.B >> 1);
	const size_t Count = static_cast<size_t>(Map.Width) * Map.Height;
	std::fill(Map.Static(), Map.Static() + Count, Fill);
	for (const FLightMapLight& Entry : Record.StaticLights)
	{
		const FLightMapInput& In = Entry.Input;
		// A light that changes as it goes is merged into the final part each time instead.
		if (!In.On || (In.RecordFlags & RecordChanging)) continue;
		const UBOOL MaskKind = In.Light.Kind >= 2;
		// A forced light skips the surface and zone tests, but not the AcceptsMasks test after
		// them.
		if (MaskKind && !In.Forced)
		{
			if ((Record.SurfaceFlags & SurfaceNoKindTwoLights) || (In.Actor && ZoneActor && In.Actor->ExcludesZone(ZoneActor))) continue;
		}
		if (MaskKind && !Record.AcceptsMasks) continue;
		MergeLight(Map, Record, In, &Entry, MaskKind && In.AsksForMask, 0);
	}
	ClearMaskFlags(Map.Static(), Count);
}

void FDynamicLightMapCache::BuildFinal(FDynamicLightMap& Map, const FLightMapRecord& Record, const std::vector<FLightMapInput>& DynamicLights)
{
	const size_t Count = static_cast<size_t>(Map.Width) * Map.Height;
	// Starting from the static picture each time keeps a moving light from leaving a trail of its
	// earlier positions.
	std::copy(Map.Static(), Map.Static() + Count, Map.Final());
	for (const FLightMapInput& In : DynamicLights)
	{
		if (In.Actor && (In.Actor->ActorFlags1 & AF1_Static)) continue;
		const FLightMapLight* Listed = Record.FindStatic(In.Actor);
		// The dynamic test comes first, so a light with both flags is merged once and without
		// shadow bits. A moving light uses the visibility bits of its listed entry.
		if (In.RecordFlags & SLF_Dynamic)
			MergeLight(Map, Record, In, nullptr, In.Light.Kind > 1, 1);
		else if ((In.RecordFlags & SLF_Moving) && Listed)
			MergeLight(Map, Record, In, Listed, In.Light.Kind > 1, 1);
	}
	ClearMaskFlags(Map.Final(), Count);
}

void FDynamicLightMapCache::MergeLight(FDynamicLightMap& Map, const FLightMapRecord& Record, const FLightMapInput& Light, const FLightMapLight* Visibility,
	UBOOL AsMask, UBOOL ToFinal)
{
	const FSurfaceLighter& Lighter = FSurfaceLighter::Get();
	const FLightRect Rect = FSurfaceLighter::LightRect(Record.Frame, Light.Light);
	// A light that reaches no part of the surface stops here, before the costly filtering.
	if (Rect.IsEmpty()) return;
	const BYTE* Shadow = nullptr;
	// Without visibility bits Shadow stays null and the light is merged unshadowed. Otherwise it
	// points into ShadowScratch, which must not be resized until the light has been applied. The
	// light goes to a second buffer because both are in use at once.
	if (Visibility && Visibility->Bits)
	{
		Lighter.FilterShadowBits(Record.Frame, Visibility->Bits, Visibility->BitCount, Visibility->Rows, Visibility->Stride, ShadowScratch);
		Shadow = ShadowScratch.data();
	}
	if (AsMask)
	{
		Lighter.ApplyLightMask(Record.Frame, Light.Light, Rect, Shadow, LightScratch);
		Map.AddLight(nullptr, LightScratch.data(), Light.Light.Colour, Rect, ToFinal);
	}
	else
	{
		Lighter.ApplyLight(Record.Frame, Light.Light, Rect, Shadow, LightScratch, (Record.SurfaceFlags & SurfaceTwoSided) != 0);
		Map.AddLight(LightScratch.data(), nullptr, Light.Light.Colour, Rect, ToFinal);
	}
}
