// Texture transforms of the game's shader materials: plain objects that keep
// a 2x4 coordinate transform (scales in 2048 units per repeat) and recompute
// it for the time their caller gives.
#pragma once

#include "core/Object/UnClass.h"

// What a transform reports of its stepping and scrolling.
struct FTexTransformState
{
	FLOAT USteps = 0.0f;
	FLOAT VSteps = 0.0f;
	FLOAT UOffset = 0.0f;
	FLOAT VOffset = 0.0f;
	FLOAT USpeed = 0.0f;
	FLOAT VSpeed = 0.0f;
	FLOAT LastTime = 0.0f;
};

// What a game shader material hands the device for its base texture's
// transform: the transform's state and a flag word the material decides
// bits 0 and 1 of.
struct FAuxTextureRecord
{
	FTexTransformState State;
	DWORD Flags = 0;
};

class UTexTransform : public UObject
{
	DECLARE_BASE_CLASS(UTexTransform, UObject, 0, Engine)

	// Row 0: U scale, U shear, third entry, U offset; row 1: V shear, V scale, third entry, V offset.
	FLOAT Transform[2][4];
	FLOAT LastTime;

	explicit UTexTransform(EInternal X);
	~UTexTransform() override { DestroyOnce(); }

	virtual void UpdateTransform(DOUBLE Time) { (void)Time; }
	virtual void GetState(FTexTransformState& Out) { (void)Out; }
};

class UTexTransformBasic : public UTexTransform
{
	DECLARE_CLASS(UTexTransformBasic, UTexTransform, 0, Engine)

	FLOAT UScale;
	FLOAT VScale;
	FLOAT UOffset;
	FLOAT VOffset;
	// Radians.
	FLOAT Angle;
	// Repeats per second.
	FLOAT USpeed;
	FLOAT VSpeed;
	FLOAT AngularSpeed;
	// Offset quantisation; 0 is off.
	FLOAT USteps;
	FLOAT VSteps;

	void StaticConstructor();
	void UpdateTransform(DOUBLE Time) override;
	void GetState(FTexTransformState& Out) override;
};

class UTexTransformOscillator : public UTexTransform
{
	DECLARE_CLASS(UTexTransformOscillator, UTexTransform, 0, Engine)

	FLOAT UScaleBase;
	FLOAT VScaleBase;
	FLOAT UOffsetBase;
	FLOAT VOffsetBase;
	FLOAT UScaleAmplitude;
	FLOAT VScaleAmplitude;
	FLOAT UScaleFrequency;
	FLOAT VScaleFrequency;
	FLOAT UOffsetAmplitude;
	FLOAT VOffsetAmplitude;
	FLOAT UOffsetFrequency;
	FLOAT VOffsetFrequency;
	// Turns.
	FLOAT OffsetPhase;

	void StaticConstructor();
	void UpdateTransform(DOUBLE Time) override;
	void GetState(FTexTransformState& Out) override;
};

// Script-side rotation settings; nothing native beyond the class.
class URotationComponent : public UObject
{
	DECLARE_CLASS(URotationComponent, UObject, 0, Engine)
};
