// Fuzz entry of the small skeletal records: the first byte picks the
// licensee version (the old float skin vertex or the packed one) and the
// reader, the rest is the stored form. A skin vertex list that loads is
// bounded by its bytes; a limb IK record read from raw words (as saved
// state and script hand them over) is switched, faded and solved on a
// two-leg pose, and its solution must stay a number.
#include "engine/Anim/Animation.h"
#include "engine/Anim/SkeletalMeshInstance.h"

#include "FuzzAnimSet.h"
#include "FuzzNameReader.h"
#include "core/Math/MathSerialization.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
	void ReadLimbRecord(FArchive& Ar, FIKTarget& T)
	{
		Ar << T.IKFlags << T.IKIndex << T.IKSwitchTime << T.IKSlack;
		for (INT i = 0; i < 3; ++i)
		{
			FBlendChainLink L;
			Ar << L.Bone << L.Length;
			T.IKChain.AddItem(L);
		}
		Ar << T.IKOffset << T.IKPosition << T.IKNormal << T.IKValue << T.IKHeightOffset;
		Ar << T.IKWeight.Current << T.IKWeight.Target << T.IKWeight.Duration << T.IKWeight.Elapsed;
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static USkeletalMeshInstance* Instance = nullptr;
	static FAnimOwner Owner;
	if (!Instance)
	{
		appFuzzStartObjects();
		Instance = static_cast<USkeletalMeshInstance*>(UObject::ConstructObject(USkeletalMeshInstance::StaticClass(), GTransientPackage));
		Instance->SetActor(appFuzzTenFrameSet());
		Owner.bPawn = 1;
		Owner.CharacterFlags = 0x3;
		Owner.IKFootTargetA = 0;
		Owner.IKFootTargetB = 1;
		Instance->AnimOwner = &Owner;
	}
	if (Size < 1) return 0;
	static const INT Versions[] = { 124, 57, 56, 22 };
	FFuzzNameReader Reader(Data + 1, static_cast<INT>(Size - 1), Versions[(Data[0] >> 2) % 4], 0);
	switch (Data[0] & 3)
	{
	case 0:
	{
		TArray<FSkinVertex> Vertices;
		Reader << Vertices;
		if (!Reader.IsError() && static_cast<size_t>(Vertices.Num()) * 32 > Size) std::abort();
		break;
	}
	case 1:
	{
		UAnimation* Animation = static_cast<UAnimation*>(UObject::ConstructObject(UAnimation::StaticClass(), GTransientPackage));
		Animation->Serialize(Reader);
		if (Reader.Tell() != 0) std::abort();
		delete Animation;
		break;
	}
	default:
	{
		const FVector Pose[6] = { FVector(0, 10, 90), FVector(8, 10, 45), FVector(0, 10, 0),
			FVector(0, -10, 90), FVector(8, -10, 45), FVector(0, -10, 0) };
		Instance->BoneFrames.Empty();
		for (const FVector& At : Pose) Instance->BoneFrames.AddItem(FCoords(At));
		Instance->IKTargets.Empty();
		for (INT r = 0; r < 2 && !Reader.IsError(); ++r)
		{
			FIKTarget& T = Instance->IKTargets(Instance->AddIKTarget());
			ReadLimbRecord(Reader, T);
			T.SetSwitch(T.IKFlags & IKF_Enabled, r, T.IKSwitchTime);
		}
		for (INT Step = 0; Step < 3; ++Step)
		{
			Instance->TickLimbIk(0.1f);
			for (INT r = 0; r < Instance->IKTargets.Num(); ++r)
				for (const INT Mode : { LIMBIK_Foot, LIMBIK_HandOrHips })
				{
					Instance->SolveLimbIK(Instance->IKTargets(r), Mode);
					const FLOAT Chain = Instance->IKTargets(r).IKChain(0).Length + Instance->IKTargets(r).IKChain(1).Length;
					// With finite lengths and a finite pose the turns are numbers.
					if (std::isfinite(Chain) && std::isnan(Instance->IKBendAngle + Instance->IKLowerAngle) &&
						std::isfinite(Instance->IKEndPos.SizeSquared()))
						std::abort();
				}
			Instance->FeetHeightsDiffer();
		}
		break;
	}
	}
	return 0;
}
