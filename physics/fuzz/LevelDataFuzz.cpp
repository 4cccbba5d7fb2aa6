// Feeds arbitrary bytes as the stored form of a level's physics data: its
// actor lists and scene records, whose bodies are found by name in a world
// read just before, as a map or a save loads it. It must read or refuse; a
// record it reads must answer its look-ups and let go of what it holds.
#include "physics/World/HkLevelData.h"
#include "physics/World/HkPhysicsFile.h"

#include "core/Base/MemoryArchives.h"
#include "core/Base/Names.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/StartUp.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitShape.h"
#include "platform/physicskit/KitWorld.h"

#include <cstddef>
#include <cstdint>

namespace
{
	// A world with one ball named "Seed", as the archive a file's block holds.
	TArray<BYTE> SeedWorld()
	{
		KitWorld* World = new KitWorld(KitWorldSettings());
		KitShape* Ball = KitShape::CreateSphere(0.5f);
		KitBodyRecord Record;
		Record.Shape = Ball;
		KitRigidBody* Body = KitRigidBody::Create(Record);
		Body->SetName("Seed");
		World->AddBody(Body);
		Body->RemoveReference();
		Ball->RemoveReference();
		TArray<BYTE> Bytes;
		FString Error;
		appWritePhysicsArchive(*World, Bytes, Error);
		World->RemoveReference();
		return Bytes;
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static TArray<BYTE>* World = nullptr;
	if (!World)
	{
		appInitCRCTable();
		if (!FName::GetInitialized()) FName::StaticInit();
		if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
		World = new TArray<BYTE>(SeedWorld());
	}
	if (Size > 0x7FFFFFF) return 0;
	appReadPendingPhysics(World->GetData(), World->Num(), TEXT("the seed"));
	UHkLevelData* Level = static_cast<UHkLevelData*>(UObject::ConstructObject(UHkLevelData::StaticClass(), GTransientPackage));
	FMemoryReader Reader(Data, static_cast<INT>(Size));
	Reader.ArIsLoading = 1;
	Level->Serialize(Reader);
	Level->PostLoad();
	if (!Reader.IsError())
	{
		for (INT i = 0; i <= Level->Scenes.Num() + 1; ++i)
		{
			Level->GetSceneBounds(i);
			Level->FindSceneBody(TEXT("Seed"), i);
			Level->FindSceneConstraint(TEXT("Seed"), i);
			if (KitRigidBody* Body = Level->FindSceneBodyByTag(0, i)) Level->SetSceneBodyTag(Body, 1, i);
		}
		Level->StepPhysicsWorld(0.02f);
	}
	delete Level;
	appReleasePendingPhysics();
	return 0;
}
