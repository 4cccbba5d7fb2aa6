// Pose builds per second: a 60-bone skeleton with two blended channels whose
// tracks hold 30 keys each.
#include "engine/Anim/MeshAnimation.h"
#include "engine/Anim/PackedKeys.h"
#include "engine/Anim/SkeletalMeshInstance.h"

#include "core/Base/Names.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/StartUp.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace
{
	// Builds one track from three parallel byte streams. Each key adds 1 byte of time, 6 of packed
	// rotation and 12 of position, so 30 keys give 30, 180 and 360 bytes.
	AnalogTrack Track(INT Keys, FLOAT Phase)
	{
		std::vector<BYTE> Times, Quats, Pos;
		for (INT k = 0; k < Keys; ++k)
		{
			Times.push_back(static_cast<BYTE>(k));
			const FLOAT A = 0.05f * static_cast<FLOAT>(k) + Phase;
			// The axis (0, 0.6, 0.8) has length 1, so the sine and cosine of the half angle give a
			// unit quaternion.
			const FQuatPacked48 P = FQuatPacked48::Pack(FQuaternion(0.f, std::sin(A * 0.5f) * 0.6f, std::sin(A * 0.5f) * 0.8f, std::cos(A * 0.5f)));
			// Each packed word goes out low byte first.
			for (INT i = 0; i < 3; ++i) { Quats.push_back(static_cast<BYTE>(P.Words[i])); Quats.push_back(static_cast<BYTE>(P.Words[i] >> 8)); }
			const FLOAT Xyz[3] = { 5.f, 0.f, static_cast<FLOAT>(k) * 0.01f };
			const BYTE* B = reinterpret_cast<const BYTE*>(Xyz);
			Pos.insert(Pos.end(), B, B + 12);
		}
		AnalogTrack T;
		T.Set(Times.data(), static_cast<INT>(Times.size()), Quats.data(), static_cast<INT>(Quats.size()), Pos.data(), static_cast<INT>(Pos.size()));
		return T;
	}

	void BM_GetFrame60Bones2Channels(benchmark::State& State)
	{
		// Names and classes are used from here on, so the name table and object system come up
		// first. The tests skip a start that has already been made in this process.
		appInitCRCTable();
		if (!FName::GetInitialized()) FName::StaticInit();
		if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
		const INT BoneCount = 60;
		USkeletalMesh* Mesh = static_cast<USkeletalMesh*>(UObject::ConstructObject(USkeletalMesh::StaticClass(), GTransientPackage));
		UMeshAnimation* Set = static_cast<UMeshAnimation*>(UObject::ConstructObject(UMeshAnimation::StaticClass(), GTransientPackage));
		for (INT b = 0; b < BoneCount; ++b)
		{
			const std::string Name = "Bone" + std::to_string(b);
			FSkelBone Bone;
			Bone.Name = FName(Name.c_str());
			// A branching tree: each bone hangs from one of the bones above it.
			Bone.ParentIndex = b == 0 ? 0 : b / 2;
			Bone.Position = FVector(5.f, 0.f, 0.f);
			Mesh->Bones.AddItem(Bone);
			FAnimBone Animated;
			Animated.Name = Bone.Name;
			Set->AnimBones.AddItem(Animated);
		}
		Mesh->RebuildBoneKinds();
		for (INT s = 0; s < 2; ++s)
		{
			// Add makes room for one element and returns its index; placement new then runs the
			// constructor in that slot before any field is set.
			new (&Set->Motions(Set->Motions.Add())) FMotionChunk();
			new (&Set->Sequences(Set->Sequences.Add())) FMeshAnimSeq();
			Set->Motions(s).TrackTime = 30.f;
			// Matches the three plain floats per key that Track writes.
			Set->Motions(s).Flags = TRACK_PosFloat;
			// The phase depends on bone and sequence, so the two sequences differ on each bone:
			// bone 3 starts at 0.3 in the first and 0.4 in the second.
			for (INT b = 0; b < BoneCount; ++b) Set->Motions(s).AnimTracks.AddItem(Track(30, 0.1f * static_cast<FLOAT>(b + s)));
			Set->Sequences(s).SeqName = FName(s == 0 ? "Walk" : "Aim");
			Set->Sequences(s).Words[1] = 30;
		}
		Mesh->DefaultAnimation = Set;
		USkeletalMeshInstance* Instance = static_cast<USkeletalMeshInstance*>(Mesh->MeshGetInstance(nullptr));
		FAnimOwner Owner;
		// The instance holds the address of a local, which has to stay alive for as long as frames
		// are built.
		Instance->AnimOwner = &Owner;
		for (INT c = 0; c < 2; ++c) new (&Instance->Channels(Instance->Channels.Add())) FAnimChannel();
		Instance->Channels(0).AnimSequence = FName("Walk");
		Instance->Channels(1).AnimSequence = FName("Aim");
		Instance->Channels(1).BlendAlpha = 0.5f;
		FLOAT Position = 0.f;
		for (auto _ : State)
		{
			// The first channel steps forward by 0.01 and wraps to 0 near the end, while the
			// second runs backwards from it: 0.25 on one is 0.75 on the other.
			Position = Position >= 0.99f ? 0.f : Position + 0.01f;
			Instance->Channels(0).AnimFrame = Position;
			Instance->Channels(1).AnimFrame = 1.f - Position;
			// Moves the engine's frame counter on, so successive iterations don't pose under the
			// same frame number.
			appSetEngineFrameCounter(appEngineFrameCounter() + 1);
			Instance->GetFrame(nullptr, nullptr);
			benchmark::DoNotOptimize(Instance->BoneFrames(BoneCount - 1).Origin.X);
		}
		State.SetItemsProcessed(State.iterations());
	}
}

BENCHMARK(BM_GetFrame60Bones2Channels);
