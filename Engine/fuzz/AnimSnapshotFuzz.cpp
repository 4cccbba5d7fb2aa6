// Fuzz entry of the stored animation snapshot of saved games: the first byte
// picks the licensee version (with and without the old alpha-tween byte and
// the carried time), the rest is the snapshot. What loads is handed to a
// fresh instance, as a loaded actor's next instance takes it, then advanced
// and posed.
#include "engine/Anim/AnimInfo.h"
#include "engine/Anim/MeshAnimation.h"
#include "engine/Anim/SkeletalMeshInstance.h"

#include "FuzzAnimSet.h"
#include "FuzzNameReader.h"

#include <cstddef>
#include <cstdint>

namespace
{
	// Two bones and a ten-frame sequence named by name index 1 in the mesh's own set.
	USkeletalMesh* MakeMesh()
	{
		USkeletalMesh* Mesh = static_cast<USkeletalMesh*>(UObject::ConstructObject(USkeletalMesh::StaticClass(), GTransientPackage));
		for (INT b = 0; b < 2; ++b)
		{
			FSkelBone Bone;
			Bone.Name = FName(static_cast<EName>(1 + b));
			Bone.ParentIndex = 0;
			Bone.Position = FVector(b * 10.f, 0, 0);
			Mesh->Bones.AddItem(Bone);
		}
		Mesh->DefaultAnimation = appFuzzTenFrameSet();
		return Mesh;
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static USkeletalMesh* Mesh = nullptr;
	static FAnimOwner Owner;
	if (!Mesh)
	{
		appFuzzStartObjects();
		Mesh = MakeMesh();
		Owner.bPawn = 1;
		Owner.bCharacter = 1;
		Owner.CharacterFlags = 0x2;
		Owner.CollisionRadius = 20.f;
		Owner.CollisionHeight = 40.f;
	}
	if (Size < 1) return 0;
	static const INT Versions[] = { 124, 102, 101 };
	FFuzzNameReader Reader(Data + 1, static_cast<INT>(Size - 1), Versions[Data[0] % 3], 1);
	UAnimInfo* Snapshot = static_cast<UAnimInfo*>(UObject::ConstructObject(UAnimInfo::StaticClass(), GTransientPackage));
	Snapshot->Serialize(Reader);
	USkeletalMeshInstance* Instance =
		static_cast<USkeletalMeshInstance*>(UObject::ConstructObject(USkeletalMeshInstance::StaticClass(), GTransientPackage));
	Instance->SetMesh(Mesh);
	Snapshot->RestoreSnapshot(*Instance);
	delete Snapshot;
	Instance->AnimOwner = &Owner;
	for (INT Step = 0; Step < 3; ++Step)
	{
		Instance->UpdateAnimation(0.4f);
		appSetEngineFrameCounter(appEngineFrameCounter() + 1);
		Instance->GetFrame(nullptr, nullptr);
	}
	delete Instance;
	return 0;
}
