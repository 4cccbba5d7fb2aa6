// The level's zone services: the lists the zone actors keep of the terrains
// and oceans in them, the masks each zone record derives after a load (which
// zones wake with it, which zones link actors to it), and zone sets built from
// those masks. Every one of them is rebuilt after each load and read during
// play; only the actors' own zone links and lists are stored.
#include "engine/Level/Level.h"

#include "engine/Level/Actor.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/OceanInfo.h"
#include "engine/Level/TerrainInfo.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/World/Model.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"

IMPLEMENT_CLASS(AEOceanWaterInfo)
IMPLEMENT_CLASS(ATerrainInfo)

namespace
{
	// Every zone actor of the level: those in its list (the level information
	// first) and those the model's zone records name.
	template <class FVisit> void ForEachZoneActor(ULevel* Level, FVisit Visit)
	{
		if (!Level) return;
		TArray<AZoneInfo*> Seen;
		auto Once = [&](AActor* A)
		{
			AZoneInfo* Zone = Cast<AZoneInfo>(A);
			if (Zone && Seen.FindItemIndex(Zone) == INDEX_NONE)
			{
				Seen.AddItem(Zone);
				Visit(*Zone);
			}
		};
		for (INT i = 0; i < Level->Actors.Num(); ++i) Once(Level->Actors(i));
		if (Level->Model)
			for (INT z = 0; z < Level->Model->Zones.Num(); ++z) Once(Level->Model->Zones(z).ZoneActor);
	}

	// The zones of the actors in a list, each by its own zone number.
	FZoneMask ZonesOf(const TArray<AZoneInfo*>& List)
	{
		FZoneMask M;
		for (const AZoneInfo* Zone : List)
			if (Zone) M.Add(Zone->Region.ZoneNumber);
		return M;
	}

	// The zones an actor lies in: its own zone when it keeps to one, else the
	// zone of every leaf it touches that the model has.
	FZoneMask ZonesOfActor(const AActor& A, const UModel& Model)
	{
		FZoneMask M;
		if (A.HasFlag3(AF3_SingleZone))
		{
			M.Add(A.Region.ZoneNumber);
			return M;
		}
		for (INT Leaf : A.Leaves)
			if (Model.Leaves.IsValidIndex(Leaf)) M.Add(Model.Leaves(Leaf).Zone);
		return M;
	}

	// The zones below the table's end: zone numbers past the model's records,
	// or past the 128 a mask can hold, name nothing.
	INT NumZones(const UModel& Model) { return Model.Zones.Num() < MAX_ZONES ? Model.Zones.Num() : MAX_ZONES; }
}

void ULevel::CollectTerrains()
{
	ForEachZoneActor(this, [](AZoneInfo& Zone) { Zone.Terrains.Empty(); });
	for (INT i = 0; i < Actors.Num(); ++i)
	{
		ATerrainInfo* Terrain = Cast<ATerrainInfo>(Actors(i));
		if (!Terrain) continue;
		Terrain->SetZone(1, 0);
		if (AZoneInfo* Zone = Cast<AZoneInfo>(Terrain->Region.Zone)) Zone->Terrains.AddUniqueItem(Terrain);
	}
}

void ULevel::CollectOceans()
{
	ForEachZoneActor(this, [](AZoneInfo& Zone) { Zone.Oceans.Empty(); });
	ASkyZoneInfo* Sky = nullptr;
	for (INT i = 0; i < Actors.Num() && !Sky; ++i) Sky = Cast<ASkyZoneInfo>(Actors(i));
	for (INT i = 0; i < Actors.Num(); ++i)
	{
		AActor* A = Actors(i);
		if (Sky)
			if (AEOceanInfo* Ocean = Cast<AEOceanInfo>(A))
			{
				Ocean->SetZone(1, 0);
				Sky->Oceans.AddUniqueItem(Ocean);
			}
		AEOceanWaterInfo* Water = Cast<AEOceanWaterInfo>(A);
		if (!Water || !Model) continue;
		for (const AZoneInfo* Zone : Water->WaterZones)
			if (Zone && Model->Zones.IsValidIndex(Zone->Region.ZoneNumber))
				Model->Zones(Zone->Region.ZoneNumber).ZoneActors.AddUniqueItem(Water);
	}
}

void ULevel::BuildZoneMasks(INT Zone, INT Spare, UBOOL bActorZones)
{
	(void)Spare;
	if (!Model) return;
	const INT Count = NumZones(*Model);
	const INT First = Zone ? Zone : 1;
	const INT End = Zone ? Zone + 1 : Count;
	for (INT z = First; z >= 0 && z < End && z < Count; ++z)
	{
		FZoneProperties& Record = Model->Zones(z);
		Record.ActivationMask = Record.Connectivity;
		const AZoneInfo* Info = Cast<AZoneInfo>(Record.ZoneActor);
		if (!Info) continue;
		for (const AActor* Link : Info->VisibilityRelatives)
			if (Link) Record.ActivationMask.Add(Link->Region.ZoneNumber);
		Record.ZoneMaskD = ZonesOf(Info->MaskDZones);
		Record.ZoneMaskE = ZonesOf(Info->MaskEZones);
	}
	if (!bActorZones) return;
	for (INT i = 0; i < Actors.Num(); ++i)
	{
		const AActor* A = Actors(i);
		if (!A || A->IsPawnActor() || A->IsA(AZoneInfo::StaticClass()) || A->VisibilityRelatives.Num() == 0) continue;
		const FZoneMask Lies = ZonesOfActor(*A, *Model);
		for (const AActor* Link : A->VisibilityRelatives)
			if (Link && Link->Region.ZoneNumber < Count) Model->Zones(Link->Region.ZoneNumber).ActorZoneMask |= Lies;
	}
}

FZoneMask ULevel::ZoneSetMask(const TArray<INT>* List, DWORD Flags, INT Zone) const
{
	FZoneMask M;
	if (!Model) return M;
	const INT Count = NumZones(*Model);
	auto AddZone = [&](INT z)
	{
		if (z < 0 || z >= Count) return;
		const FZoneProperties& Record = Model->Zones(z);
		if (Flags & ZSF_Activation) M |= Record.ActivationMask;
		else if (Flags & ZSF_OwnZone) M.Add(z);
		else if (Flags & ZSF_Connectivity) M |= Record.Connectivity;
	};
	if (List)
		for (INT z : *List) AddZone(z);
	else if (Zone == -1)
		for (INT z = 1; z < Count; ++z) AddZone(z);
	else
		AddZone(Zone);
	if (Flags & ZSF_SkyZones)
		for (INT z = 1; z < Count; ++z)
			if (const AZoneInfo* Info = Cast<AZoneInfo>(Model->Zones(z).ZoneActor); Info && Info->bSeesSky) M.Add(z);
	return M;
}

// During play nothing changes a zone's links; in the editor the edited zone's
// record follows at once, and every actor's render data is made again, as
// what it drew was lit and fogged by the zone as it was.
void AZoneInfo::OnPropertyChanged(UObject* Property)
{
	AInfo::OnPropertyChanged(Property);
	if (!GIsEditor || !Level) return;
	for (AActor* A : Level->Actors)
		if (A) A->ResetRenderData();
	Level->BuildZoneMasks(Region.ZoneNumber, 1, 0);
}

// A surface, terrain or ocean water destroyed in play leaves the lists the
// level made of it, so no trace, render or zone walk reaches it once it is
// deleted. (When the whole level goes, its lists go with it.)
void AEOceanInfo::Destroy()
{
	if (IsPendingDestroy()) ForEachZoneActor(Level, [this](AZoneInfo& Zone) { Zone.Oceans.RemoveItem(this); });
	AInfo::Destroy();
}

void ATerrainInfo::Destroy()
{
	if (IsPendingDestroy()) ForEachZoneActor(Level, [this](AZoneInfo& Zone) { Zone.Terrains.RemoveItem(this); });
	AInfo::Destroy();
}

void AEOceanWaterInfo::Destroy()
{
	if (UModel* Model = IsPendingDestroy() && Level ? Level->Model : nullptr)
		for (INT z = 0; z < Model->Zones.Num(); ++z) Model->Zones(z).ZoneActors.RemoveItem(this);
	AInfo::Destroy();
}
