// What the animation fuzz entries start from: the object system up once, and
// an animation set of one ten-frame sequence named by name index 1.
#pragma once

#include "engine/Anim/MeshAnimation.h"

#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/StartUp.h"

inline void appFuzzStartObjects()
{
	appInitCRCTable();
	if (!FName::GetInitialized()) FName::StaticInit();
	if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
}

inline UMeshAnimation* appFuzzTenFrameSet()
{
	UMeshAnimation* Set = static_cast<UMeshAnimation*>(UObject::ConstructObject(UMeshAnimation::StaticClass(), GTransientPackage));
	FMotionChunk& Motion = Set->Motions(Set->Motions.AddZeroed());
	new (&Motion) FMotionChunk();
	Motion.TrackTime = 10.f;
	FMeshAnimSeq& Seq = Set->Sequences(Set->Sequences.AddZeroed());
	new (&Seq) FMeshAnimSeq();
	Seq.SeqName = FName(static_cast<EName>(1));
	Seq.Words[1] = 10;
	return Set;
}
