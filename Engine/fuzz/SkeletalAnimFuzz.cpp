// Fuzz entry of the skeletal mesh and animation set readers: the first byte
// picks the reader (bit 0) and the licensee version, the rest is the stored
// form. What loads must then build poses and sample tracks inside its arrays,
// and pick its emotions' animations inside their rows.
#include "engine/Anim/MeshAnimation.h"
#include "engine/Anim/SkeletalMeshInstance.h"

#include "FuzzNameReader.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/StartUp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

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
	static const INT Versions[] = { 124, 105, 104, 99, 97, 96, 81, 80, 79, 67, 66, 60, 59, 58, 37, 36, 30, 23, 22 };
	const INT Version = Versions[(Data[0] >> 1) % (sizeof(Versions) / sizeof(Versions[0]))];
	FFuzzNameReader Reader(Data + 1, static_cast<INT>(Size - 1), Version, 1);
	if (Data[0] & 1)
	{
		UMeshAnimation* Set = static_cast<UMeshAnimation*>(UObject::ConstructObject(UMeshAnimation::StaticClass(), GTransientPackage));
		Set->Serialize(Reader);
		if (!Reader.IsError())
			for (INT m = 0; m < Set->Motions.Num(); ++m)
			{
				const FMotionChunk& M = Set->Motions(m);
				FQuaternion Q;
				FVector P;
				for (FLOAT T : { 0.f, M.TrackTime * 0.5f, M.TrackTime })
				{
					for (INT t = 0; t < M.AnimTracks.Num(); ++t) SampleAnalogTrack(M.AnimTracks(t), M.TrackTime, T, Q, P, M.TrackEncoding());
					SampleAnalogTrack(M.RootTrack, M.TrackTime, T, Q, P, M.FixedEncoding());
				}
			}
		delete Set;
		return 0;
	}
	USkeletalMesh* Mesh = static_cast<USkeletalMesh*>(UObject::ConstructObject(USkeletalMesh::StaticClass(), GTransientPackage));
	Mesh->Serialize(Reader);
	if (!Reader.IsError())
	{
		// A loaded emotion table answers every emotion with an animation of its row.
		const FEmotionAnimTable& Emotions = Mesh->EmotionAnims;
		for (INT e = 0; e < FEmotionAnimTable::MAX_ROWS; ++e)
			for (FLOAT U : { 0.f, 0.5f, 0.999f })
			{
				const INT Pick = Emotions.Pick(e, U);
				if (e < Emotions.Rows.Num() && Emotions.Rows(e).Num() && !Emotions.Find(e, Pick)) std::abort();
			}
		Mesh->StripSections();
		USkeletalMeshInstance* Instance = static_cast<USkeletalMeshInstance*>(Mesh->MeshGetInstance(nullptr));
		FAnimOwner Owner;
		Owner.bCharacter = 1;
		if (Instance)
		{
			Instance->AnimOwner = &Owner;
			for (INT Frame = 0; Frame < 3; ++Frame)
			{
				appSetEngineFrameCounter(appEngineFrameCounter() + 1);
				Instance->GetFrame(nullptr, nullptr);
			}
			delete Instance;
			Mesh->DefaultInstance = nullptr;
		}
	}
	delete Mesh;
	return 0;
}
