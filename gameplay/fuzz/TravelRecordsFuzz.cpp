// Fuzz entry of the travel records: the bytes are the travel buffer as the
// next map finds it. It must be refused or read into a fresh player's pawn in
// an empty level, whatever its size, terminator, keywords, names and counts.
#include "core/Base/CoreGlobals.h"
#include "core/Base/Names.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/StartUp.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/World/Model.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Inventory/EInventory.h"
#include "gameplay/Inventory/EMainGun.h"
#include "gameplay/Rules/TravelRecords.h"
#include "platform/win32/Win32Layer.h"

#include <cstddef>
#include <cstdint>

namespace
{
	plat::BoxAnswer Quiet(const char16_t*, const char16_t*, plat::BoxType) { return plat::BoxAnswer::Ok; }
	template <class T> T* New(UClass* Class) { return static_cast<T*>(UObject::ConstructObject(Class, GTransientPackage)); }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static bool Ready = false;
	if (!Ready)
	{
		appInitCRCTable();
		if (!FName::GetInitialized()) FName::StaticInit();
		if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
		plat::SetDialogHook(&Quiet);
		// The classes the records may name are loaded, as in a running game.
		(void)AEInventoryItem::StaticClass();
		(void)AEMainGun::StaticClass();
		Ready = true;
	}
	GTravelData.Empty();
	for (size_t i = 0; i < Size && i < 65536; ++i) GTravelData.AddItem(Data[i]);

	ULevel* Level = New<ULevel>(ULevel::StaticClass());
	ALevelInfo* Info = New<ALevelInfo>(ALevelInfo::StaticClass());
	Info->Level = Level;
	Level->Actors.AddItem(Info);
	Level->FirstDynamicActor = 1;
	Level->Model = New<UModel>(UModel::StaticClass());
	Level->SetActorCollision(1);
	AEPlayerController* C = New<AEPlayerController>(AEPlayerController::StaticClass());
	AEPawn* P = New<AEPawn>(AEPawn::StaticClass());
	for (AActor* A : {static_cast<AActor*>(C), static_cast<AActor*>(P)})
	{
		A->Level = Level;
		A->LevelInfo = Info;
		Level->Actors.AddItem(A);
	}
	C->Pawn = P;
	C->PlayerPawn = P;
	P->Controller = C;
	Info->SetBegunPlay(1);

	(void)appHandleTravelOptions(C, TEXT("TRAVELDATA=TRUE"));
	// What was read must be written again without fault.
	(void)appTravelRecordsText(C);

	if (UEInventory* Inventory = appInventoryOf(P, 0)) delete Inventory;
	Level->SetActorCollision(0);
	for (INT i = 0; i < Level->Actors.Num(); ++i) delete Level->Actors(i);
	Level->Actors.Empty();
	delete Level->Model;
	Level->Model = nullptr;
	delete Level;
	GTravelData.Empty();
	return 0;
}
