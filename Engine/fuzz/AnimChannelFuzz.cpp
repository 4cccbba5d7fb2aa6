// Fuzz entry of the stored channel list: the first byte picks the licensee
// version (with and without the old alpha-tween byte and the carried time),
// the rest is the list. What loads is then played on an instance whose set
// holds one sequence with a notify, and posed.
#include "engine/Anim/MeshAnimation.h"
#include "engine/Anim/SkeletalMeshInstance.h"

#include "FuzzAnimSet.h"
#include "FuzzNameReader.h"

#include <cstddef>
#include <cstdint>

namespace
{
	// One bone, one ten-frame sequence named by name index 1, a notify at its middle.
	USkeletalMeshInstance* MakeInstance()
	{
		USkeletalMesh* Mesh = static_cast<USkeletalMesh*>(UObject::ConstructObject(USkeletalMesh::StaticClass(), GTransientPackage));
		FSkelBone Bone;
		Bone.Name = FName(static_cast<EName>(1));
		Mesh->Bones.AddItem(Bone);
		UMeshAnimation* Set = appFuzzTenFrameSet();
		FMeshAnimSeq& Seq = Set->Sequences(0);
		FSequenceNotify& Notify = Seq.Notifys(Seq.Notifys.AddZeroed());
		new (&Notify) FSequenceNotify();
		Notify.NotifyTime = 0.5f;
		Notify.NotifyObject = static_cast<UAnimNotify*>(UObject::ConstructObject(UAnimNotify::StaticClass(), GTransientPackage));
		Mesh->DefaultAnimation = Set;
		USkeletalMeshInstance* Instance = static_cast<USkeletalMeshInstance*>(Mesh->MeshGetInstance(nullptr));
		Instance->SetActor(Set);
		return Instance;
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static USkeletalMeshInstance* Instance = nullptr;
	static FAnimOwner Owner;
	if (!Instance)
	{
		appFuzzStartObjects();
		Instance = MakeInstance();
		Owner.bPawn = 1;
		Owner.CollisionRadius = 20.f;
		Owner.CollisionHeight = 40.f;
		Instance->AnimOwner = &Owner;
	}
	if (Size < 1) return 0;
	static const INT Versions[] = { 124, 102, 101 };
	FFuzzNameReader Reader(Data + 1, static_cast<INT>(Size - 1), Versions[Data[0] % 3], 0);
	Instance->Channels.Empty();
	if (!appSerializeAnimChannels(Reader, Instance->Channels) || Instance->Channels.Num() > ANIM_MaxChannel + 1) return 0;
	for (INT Step = 0; Step < 3; ++Step)
	{
		Instance->UpdateAnimation(0.4f);
		appSetEngineFrameCounter(appEngineFrameCounter() + 1);
		Instance->GetFrame(nullptr, nullptr);
	}
	Instance->SetAnimPosition(FName(static_cast<EName>(1)), 0.7f, 0, 1);
	return 0;
}
