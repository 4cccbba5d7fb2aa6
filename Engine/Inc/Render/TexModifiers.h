// Texture-coordinate modifiers: material nodes that wrap one material and hand
// the device a texture matrix (row vector (U, V, 1, 0); the third row is the
// translation) and a coordinate source. Animated ones follow the frame clock.
#pragma once

#include "engine/Render/MaterialClasses.h"
#include "core/Math/Matrix.h"
#include "core/Math/Rotator.h"

class UTexModifier : public UModifier
{
	DECLARE_CLASS(UTexModifier, UModifier, 0, Engine)

	// Which coordinates the device feeds to the matrix (10 and 11: environment maps).
	BYTE TexCoordSource;
	BYTE TexCoordCount;
	DWORD TexModifierFlags;

	void StaticConstructor();
	// The matrix now, recomputed on every call; none for no matrix.
	virtual FMatrix* GetMatrix(DOUBLE Time) { (void)Time; return nullptr; }
	FMatrix* GetMatrix();
	virtual UBOOL IsAnimated() { return 0; }
};

class UTexPanner : public UTexModifier
{
	DECLARE_CLASS(UTexPanner, UTexModifier, 0, Engine)

	FRotator PanDirection;
	FLOAT PanRate;
	FMatrix Matrix;

	void StaticConstructor();
	using UTexModifier::GetMatrix;
	FMatrix* GetMatrix(DOUBLE Time) override;
	UBOOL IsAnimated() override { return PanRate != 0.0f; }
};

class UTexScaler : public UTexModifier
{
	DECLARE_CLASS(UTexScaler, UTexModifier, 0, Engine)

	FMatrix Matrix;
	FLOAT UScale;
	FLOAT VScale;
	FLOAT UOffset;
	FLOAT VOffset;

	void StaticConstructor();
	using UTexModifier::GetMatrix;
	FMatrix* GetMatrix(DOUBLE Time) override;
};

enum ERotatorFlags : DWORD
{
	// Rotation is a rate in angle units per second.
	ROTATOR_Continuous = 0x1,
};

class UTexRotator : public UTexModifier
{
	DECLARE_CLASS(UTexRotator, UTexModifier, 0, Engine)

	FMatrix Matrix;
	FRotator Rotation;
	DWORD RotatorFlags;

	void StaticConstructor();
	using UTexModifier::GetMatrix;
	FMatrix* GetMatrix(DOUBLE Time) override;
	UBOOL IsAnimated() override;
};

enum EOscillationType : BYTE
{
	OT_Pan = 0,
	OT_Stretch = 1,
};

class UTexOscillator : public UTexModifier
{
	DECLARE_CLASS(UTexOscillator, UTexModifier, 0, Engine)

	FLOAT UOscillationRate;
	FLOAT VOscillationRate;
	FLOAT UOscillationPhase;
	FLOAT VOscillationPhase;
	FLOAT UOscillationAmplitude;
	FLOAT VOscillationAmplitude;
	BYTE UOscillationType;
	BYTE VOscillationType;
	FMatrix Matrix;

	void StaticConstructor();
	using UTexModifier::GetMatrix;
	FMatrix* GetMatrix(DOUBLE Time) override;
	UBOOL IsAnimated() override { return UOscillationRate != 0.0f || VOscillationRate != 0.0f; }
};

// Environment-map coordinates; no matrix of its own.
class UTexEnvMap : public UTexModifier
{
	DECLARE_CLASS(UTexEnvMap, UTexModifier, 0, Engine)

	BYTE EnvMapType;

	void StaticConstructor();
	using UTexModifier::GetMatrix;
	FMatrix* GetMatrix(DOUBLE Time) override;
};

// A matrix its owner sets.
class UTexMatrix : public UTexModifier
{
	DECLARE_CLASS(UTexMatrix, UTexModifier, 0, Engine)

	FMatrix Matrix;

	using UTexModifier::GetMatrix;
	FMatrix* GetMatrix(DOUBLE Time) override { (void)Time; return &Matrix; }
};
