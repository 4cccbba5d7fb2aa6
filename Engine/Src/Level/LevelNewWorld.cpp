// A world made from nothing: its empty model, the level information at index
// 0, the brush actor after it and the default physics volume.
#include "engine/Level/Level.h"

#include "engine/Level/Actor.h"
#include "engine/Level/Brush.h"
#include "engine/Level/LevelInfo.h"
#include "engine/World/Model.h"
#include "core/Package/UnLinker.h"

namespace
{
	constexpr DWORD NewWorldTransactional = 0x1;
	// Transactional, and left out of both client and server loads.
	constexpr DWORD NewWorldEditorOnly = 0x300001;
}

void ULevel::InitNewWorld(UEngine* InEngine, const FLevelURL& InURL, UBOOL bRootOutside)
{
	Engine = InEngine;
	URL = InURL;
	SetFlags(NewWorldTransactional);

	UObject* Outer = GetOuter() ? GetOuter() : this;
	Model = static_cast<UModel*>(UObject::ConstructObject(UModel::StaticClass(), Outer, NAME_None));
	if (Model)
	{
		Model->InitForBrush(nullptr, bRootOutside);
		Model->SetFlags(NewWorldTransactional);
	}
	FrameZoneMask.Clear();

	// A game without its level information class still gets a level (no message).
	if (UClass* InfoClass = appLoadClass(ALevelInfo::StaticClass(), nullptr, TEXT("Tessera.TesseraLevelInfo"), nullptr, LOAD_QuietMissing))
		SpawnActor(InfoClass, NAME_None, FVector(0, 0, 0), FRotator());

	if (ABrush* Brush = SpawnBrush())
	{
		UModel* BrushModel = static_cast<UModel*>(UObject::ConstructObject(UModel::StaticClass(), Outer, FName(TEXT("Brush"))));
		if (BrushModel)
		{
			BrushModel->InitForBrush(Brush, 1);
			Brush->Brush = BrushModel;
			BrushModel->SetFlags(NewWorldEditorOnly);
		}
		Brush->SetFlags(NewWorldEditorOnly);
	}
	if (ALevelInfo* Info = GetLevelInfo()) Info->GetDefaultPhysicsVolume();
}

ABrush* ULevel::SpawnBrush()
{
	return Cast<ABrush>(SpawnActor(ABrush::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator()));
}

APhysicsVolume* ALevelInfo::GetDefaultPhysicsVolume()
{
	if (!PhysicsVolume && Level)
	{
		PhysicsVolume = Cast<APhysicsVolume>(Level->SpawnActor(ADefaultPhysicsVolume::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator()));
		if (PhysicsVolume)
		{
			PhysicsVolume->VolumePriority = -1000000;
			// The default volume lives as long as its level.
			PhysicsVolume->ActorFlags3 |= 0x100;
		}
	}
	return PhysicsVolume;
}
