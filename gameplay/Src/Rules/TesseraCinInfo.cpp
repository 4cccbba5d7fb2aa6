#include "gameplay/Rules/TesseraCinInfo.h"

#include "../ScriptMembers.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/SafeArith.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Actor.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"

#include <algorithm>

IMPLEMENT_CLASS(UTesseraCinInfo)

namespace
{
	const UBOOL GCinInfoInstalled = appInstallStaticClassAccessor(TEXT("UTesseraCinInfo"), &UTesseraCinInfo::StaticClass);

	void SetView(AActor* Driven, FLOAT Value)
	{
		if (APlayerController* C = Cast<APlayerController>(Driven)) C->FOVAngle = Value;
	}
}

AActor* UTesseraCinInfo::DrivenActorOf(UObject* Client)
{
	if (AActor* A = Cast<AActor>(Client)) return A;
	AActor** Slot = appScriptMemberSlot<AActor*>(Client, TEXT("Actor"), UObjectProperty::StaticClass());
	return Slot ? Cast<AActor>(*Slot) : nullptr;
}

FVector UTesseraCinInfo::SamplePoint(INT Index) const
{
	if (EndActor && CinKeys.Num() > 0 && Index == CinKeys.Last().SampleIndex) return EndActor->Location;
	return CinSpline.EvaluateSample(Index);
}

FLOAT UTesseraCinInfo::BlendFraction() const
{
	// A keyframe that blends over no distance has blended at once (the plain
	// division would make every speed and view of the path NaN or infinite).
	const FLOAT Blend = NextKey.BlendDistance;
	return Blend > 0.f ? (Blend - KeyDistance) / Blend : 0.f;
}

void UTesseraCinInfo::SendStartEvent(AActor* Driven)
{
	if (GIsEditor || StartEventName == NAME_None || StartEventLabel == NAME_None) return;
	if (ALevelInfo* Info = Driven ? Driven->LevelInfo : nullptr) Info->SendPatternLabel(StartEventName, StartEventLabel, nullptr);
}

UBOOL UTesseraCinInfo::EnterSegment()
{
	SegmentStart = SamplePoint(SampleIndex - 1);
	SegmentEnd = SamplePoint(SampleIndex);
	SegmentDelta = SegmentEnd - SegmentStart;
	SegmentLength = SegmentDelta.Size();
	// A segment of no length is covered by any step any number of times: the path could never go on.
	return SegmentLength > 0.f;
}

INT UTesseraCinInfo::EndPath()
{
	RunFlags &= ~static_cast<DWORD>(CINRUN_Running);
	CinSpline = FBSplineCurve();
	return 1;
}

void UTesseraCinInfo::Face(AActor* Driven, const FVector& At, FLOAT BlendLeft)
{
	FRotator Rotation;
	if (LookAtTarget) Rotation = (LookAtTarget->Location - At).Rotation();
	else if (PathFlags & CINPATH_FaceAlongPath)
	{
		const FVector Following = CinPointsB.IsValidIndex(SampleIndex + 1) ? CinPointsB(SampleIndex + 1) - SegmentEnd : SegmentDelta;
		const FLOAT Left = SegmentLength > 0.f ? (SegmentLength - SegmentDistance) / SegmentLength : 0.f;
		Rotation = appSlerpRotator(Left, SegmentDelta.Rotation(), Following.Rotation());
	}
	else Rotation = appSlerpRotator(BlendLeft, CurrentKey.Rotation, NextKey.Rotation);
	Driven->SetRotation(Rotation);
}

INT UTesseraCinInfo::UpdateCinematic(UObject* Client, FLOAT DeltaSeconds)
{
	AActor* Driven = DrivenActorOf(Client);
	if (!(RunFlags & CINRUN_Running))
	{
		// A path needs two keyframes and two samples to run between; a stored
		// path with less has ended before it began.
		if (!Driven || CinKeys.Num() < 2 || SampleCount < 2) return 1;
		RunFlags |= CINRUN_Running;
		RunFlags &= ~static_cast<DWORD>(CINRUN_WaitDone);
		CinSpline.Init(SplineOrder, SplineParam, CinPointsA, SampleCount);
		SegmentDistance = KeyDistance = WaitTimer = 0.f;
		SegmentIndex = 0;
		PrevSampleIndex = 0;
		SampleIndex = 1;
		CurrentKey = CinKeys(0);
		NextKey = CinKeys(1);
		if (!EnterSegment()) return EndPath();
		SendStartEvent(Driven);
		if (LookAtTarget) Driven->SetRotation((LookAtTarget->Location - SegmentStart).Rotation());
		else if (PathFlags & CINPATH_FaceAlongPath) Driven->SetRotation(SegmentDelta.Rotation());
		else Driven->SetRotation(CurrentKey.Rotation);
		Driven->SetLocation(SegmentStart, 1);
		SetView(Driven, CurrentKey.ViewValue);
	}
	if (!Driven) return 0;

	if (CurrentKey.WaitTime != 0.f && !(RunFlags & CINRUN_WaitDone))
	{
		WaitTimer += DeltaSeconds;
		if (WaitTimer >= CurrentKey.WaitTime)
		{
			SegmentDistance = SegmentLength;
			RunFlags |= CINRUN_WaitDone;
		}
		return 0;
	}

	const FLOAT Speed = CurrentKey.Speed + (NextKey.Speed - CurrentKey.Speed) * (1.f - BlendFraction());
	const FLOAT Step = Speed * DeltaSeconds;
	SegmentDistance += Step;
	KeyDistance += Step;
	FLOAT BlendLeft = BlendFraction();

	if (SegmentDistance >= SegmentLength)
	{
		// Every whole segment length covered is a sample further, but only one
		// length leaves the distance: a long step lands at the later sample's
		// segment with the overshoot of the first.
		const SQWORD Reached = static_cast<SQWORD>(SampleIndex) + appTruncToInt(SegmentDistance / SegmentLength);
		PrevSampleIndex = SampleIndex;
		SampleIndex = static_cast<INT>(std::min<SQWORD>(Reached, 0x7fffffff));
		SegmentDistance -= SegmentLength;
		// The spline has no sample past its last one, whatever the keyframes say.
		if (SampleIndex > CinKeys.Last().SampleIndex || SampleIndex >= SampleCount) return EndPath();
		if (!EnterSegment()) return EndPath();
		if (SampleIndex > NextKey.SampleIndex)
		{
			INT Key = 0;
			for (INT i = 0; i < CinKeys.Num(); ++i)
				if (CinKeys(i).SampleIndex <= SampleIndex && CinKeys(i).SampleIndex >= CinKeys(Key).SampleIndex) Key = i;
			SegmentIndex = Key;
			CurrentKey = CinKeys(Key);
			NextKey = CinKeys(Key + 1 < CinKeys.Num() ? Key + 1 : Key);
			KeyDistance = SegmentDistance;
			RunFlags &= ~static_cast<DWORD>(CINRUN_WaitDone);
			WaitTimer = 0.f;
			BlendLeft = BlendFraction();
			SendStartEvent(Driven);
		}
	}

	const FVector Location = SegmentStart + SegmentDelta.SafeNormal() * SegmentDistance;
	Face(Driven, Location, BlendLeft);
	Driven->SetLocation(Location, 1);
	SetView(Driven, CurrentKey.ViewValue + (NextKey.ViewValue - CurrentKey.ViewValue) * (1.f - BlendLeft));
	return 0;
}
