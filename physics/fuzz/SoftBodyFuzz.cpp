// Feeds arbitrary bytes as the stored form of a soft body and of each of its
// kinds, as a map package holds them. It must read or refuse; whatever it
// reads must step, tear, burst and rebuild its mesh without reaching outside
// its arrays.
#include "physics/SoftBody/SoftBody.h"
#include "physics/SoftBody/SoftBodyKindActors.h"
#include "physics/SoftBody/SoftBodyKinds.h"

#include "core/Base/MemoryArchives.h"
#include "core/Base/Names.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/StartUp.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static bool bStarted = false;
	if (!bStarted)
	{
		appInitCRCTable();
		if (!FName::GetInitialized()) FName::StaticInit();
		if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
		bStarted = true;
	}
	if (Size < 1 || Size > 0x7FFFFFF) return 0;
	// The first byte picks the kind and its owner's counts (as the map's actor would give them), the rest is its stored form.
	struct FKind { UClass* Body; UClass* Owner; };
	const FKind Kinds[] = {
		{UESoftBody::StaticClass(), AESoftBodyActor::StaticClass()}, {UESBRope::StaticClass(), AESBRopeActor::StaticClass()},
		{UESBPatch::StaticClass(), AESBPatchActor::StaticClass()}, {UESBStripDoor::StaticClass(), AESBStripDoorActor::StaticClass()},
		{UESBRopeClimb::StaticClass(), AESBRopeClimbActor::StaticClass()}, {UESBChain::StaticClass(), AESBChainActor::StaticClass()},
		{UESBCustom::StaticClass(), AESBCustomActor::StaticClass()},
	};
	const FKind& Kind = Kinds[(Data[0] & 7) % (sizeof(Kinds) / sizeof(Kinds[0]))];
	const INT Count = Data[0] >> 3;
	UESoftBody* Body = static_cast<UESoftBody*>(UObject::ConstructObject(Kind.Body, GTransientPackage));
	AESoftBodyActor* Owner = static_cast<AESoftBodyActor*>(UObject::ConstructObject(Kind.Owner, GTransientPackage));
	Owner->DrawScale = 1.f;
	Owner->DrawScale3D = FVector(1.f, 1.f, 1.f);
	if (Owner->IsA(AESBRopeActor::StaticClass())) static_cast<AESBRopeActor*>(Owner)->NumSegments = Count;
	if (Owner->IsA(AESBPatchActor::StaticClass()))
	{
		static_cast<AESBPatchActor*>(Owner)->NumColumns = Count & 3;
		static_cast<AESBPatchActor*>(Owner)->NumRows = Count >> 2;
	}
	FMemoryReader Reader(Data + 1, static_cast<INT>(Size - 1));
	Reader.ArIsLoading = 1;
	Body->Serialize(Reader);
	Body->SoftBodyActor = Owner;
	Owner->SoftBody = Body;
	Body->PostLoad();
	Body->Step();
	FCheckResult Hit;
	Body->LineCheck(Hit, Owner, FVector(0.f, 0.f, -100.f), FVector(3.f, 2.f, 100.f), FVector(0.f, 0.f, 0.f), 0);
	Body->ApplyHitImpulse(FVector(0.f, 10.f, 0.f));
	Body->UpdateRenderData();
	Body->Burst(FVector(1.f, 2.f, 3.f));
	Body->Step();
	Body->Tear(FVector(0.f, 0.f, 0.f));
	delete Body;
	delete Owner;
	return 0;
}
