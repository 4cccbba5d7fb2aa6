// Fuzz entry of the level's stored form: the first byte picks the licensee
// version and whether the record is read as a save game; the rest is read as
// a level whose object references are compact indices that all resolve to
// none. A level that loads must give its lists back without overrunning them,
// and answer the special-geometry queries over what it read. The same bytes
// are read again as the stored forms of an AI zone and a wind emitter that a
// map places.
#include "engine/Level/AIZone.h"
#include "engine/Level/GeometryElements.h"
#include "engine/Level/WindEmitter.h"
#include "engine/Level/Level.h"
#include "engine/Level/SaveGameMode.h"

#include "core/Base/CompactIndex.h"
#include "FuzzNullRefReader.h"
#include "core/Base/MemoryArchives.h"
#include "core/Base/Names.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/StartUp.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static bool Ready = false;
	if (!Ready)
	{
		appInitCRCTable();
		if (!FName::GetInitialized()) FName::StaticInit();
		if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
		Ready = true;
	}
	if (Size < 1) return 0;
	static const INT Versions[] = {124, 75, 74, 65, 64, 61, 60};
	const INT Version = Versions[(Data[0] & 0x7F) % (sizeof(Versions) / sizeof(Versions[0]))];
	ULevel* Level = static_cast<ULevel*>(UObject::ConstructObject(ULevel::StaticClass(), GTransientPackage));
	FNullRefReader Reader(Data + 1, static_cast<INT>(Size - 1));
	Reader.LicenseeVersion = Version;
	GSaveGameSerialize = (Data[0] & 0x80) != 0;
	Level->Serialize(Reader);
	GSaveGameSerialize = 0;
	if (!Reader.IsError())
	{
		// Touches every loaded value; the sum wraps, as stored words may be anything.
		DWORD Sum = 0;
		for (INT i = 0; i < Level->Actors.Num(); ++i) Sum += Level->Actors(i) != nullptr;
		for (INT i = 0; i < Level->LevelIntList.Num(); ++i) Sum += static_cast<DWORD>(Level->LevelIntList(i));
		// The special geometry as the movement code and the door switches ask it.
		const FGeometryTree& Tree = Level->GeometryTree;
		for (FCollisionElement* E : Level->QueryGeometryTree(Tree.BoundsMin, Tree.BoundsMax))
		{
			FVector Closest, Direction;
			Sum += E->GetKind() + E->GetClosestPoint(Tree.BoundsMin, Closest, Direction);
		}
		INT Ladder[12];
		Sum += Level->FindNearestNarrowLadder(Ladder, Tree.BoundsMax, 1000.f);
		Level->SwitchGeometry(NAME_None, 1);
		(void)Sum;
		Level->CompactActors();
	}
	delete Level;

	AEAIZone* Zone = static_cast<AEAIZone*>(UObject::ConstructObject(AEAIZone::StaticClass(), GTransientPackage));
	FNullRefReader ZoneReader(Data + 1, static_cast<INT>(Size - 1));
	ZoneReader.LicenseeVersion = Version;
	Zone->Serialize(ZoneReader);
	// A zone read in part must hold no stage at all.
	DWORD Orders = 0;
	for (const FZoneStage& Stage : Zone->Stages) Orders += Stage.Orders.Num() + Stage.StageTriggers.Num() + Stage.DoorSwitches.Num();
	if (ZoneReader.IsError() && (Orders != 0 || Zone->AlarmGroups.Num() != 0)) __builtin_trap();
	delete Zone;

	AWindEmitter* Wind = static_cast<AWindEmitter*>(UObject::ConstructObject(AWindEmitter::StaticClass(), GTransientPackage));
	FNullRefReader WindReader(Data + 1, static_cast<INT>(Size - 1));
	WindReader.LicenseeVersion = Version;
	Wind->Serialize(WindReader);
	if (WindReader.IsError() && Wind->WindTypes.Num() != 0) __builtin_trap();
	// A stored emitter must tick whatever wind types it holds.
	if (!WindReader.IsError())
	{
		const INT First = Wind->WindTypes.Num() ? Wind->WindTypes(0).Key : 0;
		Wind->SelectWindType(Wind->WindTypes.Num() ? &First : nullptr);
		Wind->Tick(0.25f, 0);
	}
	delete Wind;
	return 0;
}
