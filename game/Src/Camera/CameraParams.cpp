// The mode records and their sections of "Glasshollow3Settings": a section may
// start from a parent mode's record, then sets what its keys give.
#include "game/Camera/EPlayerCam.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/Parse.h"
#include "core/System/ConfigCache.h"
#include "core/System/Shell.h"

namespace
{
	const TCHAR* const GSettingsFile = TEXT("Glasshollow3Settings");

	// Shared by every camera of the process: each full load reads a section once.
	INT GLoaded[CAM_ModeCount] = {};
	INT GLoading[CAM_ModeCount] = {};

	struct FFlagKey
	{
		const TCHAR* Key;
		DWORD Bit;
	};
	const FFlagKey GFlagKeys[] = {
		{TEXT("useAngles"), CMF_UseAngles}, {TEXT("alignPawn"), CMF_AlignPawn}, {TEXT("usePitchCurve"), CMF_UsePitchCurve},
		{TEXT("useCollTarget"), CMF_UseCollTarget}, {TEXT("useCylColl"), CMF_UseCylColl}, {TEXT("useColl"), CMF_UseColl},
		{TEXT("useVertTwig"), CMF_UseVertTwig}, {TEXT("useHoriTwig"), CMF_UseHoriTwig}, {TEXT("useCamFlag"), CMF_UseCamFlag},
	};

	const FString* Value(FConfigSection& Section, const TCHAR* Key) { return Section.Find(FString(Key)); }

	// "v=" followed by On, True, the localised true or 1 (any case); the word
	// ends at the first character that is no letter or digit, so "(v=True)" reads.
	UBOOL ParseSwitch(const TCHAR* Text)
	{
		const TCHAR* At = appParseFindKey(Text, TEXT("v="));
		if (!At) return 0;
		At += 2;
		TCHAR Word[64];
		INT Length = 0;
		while (At[Length] && Length < static_cast<INT>(ARRAY_COUNT(Word)) - 1 &&
			((At[Length] >= 'a' && At[Length] <= 'z') || (At[Length] >= 'A' && At[Length] <= 'Z') || (At[Length] >= '0' && At[Length] <= '9')))
		{
			Word[Length] = At[Length];
			++Length;
		}
		Word[Length] = 0;
		return appStricmp(Word, TEXT("On")) == 0 || appStricmp(Word, TEXT("True")) == 0 || appStricmp(Word, TEXT("1")) == 0 ||
			(GLocalizedTrue[0] && appStricmp(Word, GLocalizedTrue) == 0);
	}

	// Whether a number follows the sub-key: blanks, a sign, then a digit (or, where
	// fractions are allowed, a point and a digit). Anything else would read as 0.
	UBOOL NumberFollows(const TCHAR* Text, const TCHAR* SubKey, UBOOL bFraction)
	{
		const TCHAR* At = appParseFindKey(Text, SubKey);
		if (!At) return 0;
		At += appStrlen(SubKey);
		while (*At == ' ' || *At == '\t') ++At;
		if (*At == '-' || *At == '+') ++At;
		if (bFraction && *At == '.') ++At;
		return appIsDigit(*At);
	}
	void ParseFloatField(const TCHAR* Text, const TCHAR* SubKey, FLOAT& Out)
	{
		if (NumberFollows(Text, SubKey, 1)) appParseFloat(Text, SubKey, Out);
	}
	void ReadFloat(FConfigSection& Section, const TCHAR* Key, const TCHAR* SubKey, FLOAT& Out)
	{
		if (const FString* V = Value(Section, Key)) ParseFloatField(**V, SubKey, Out);
	}
	void ReadInt(FConfigSection& Section, const TCHAR* Key, INT& Out)
	{
		const FString* V = Value(Section, Key);
		if (V && NumberFollows(**V, TEXT("v="), 0)) appParseInt(**V, TEXT("v="), Out);
	}
}

INT AEPlayerCam::LoadCameraParams(INT Mode)
{
	// The range comes first: the load tables have one entry per mode and nothing beyond.
	if (Mode < 0 || Mode >= CAM_ModeCount) return 0;
	if (GLoaded[Mode]) return 1;
	if (GLoading[Mode])
	{
		appMsgf(0, TEXT("WARNING!\nRecursive loading of camera parameters: %s"), *appCameraModeName(Mode));
		return 0;
	}
	GLoading[Mode] = 1;
	FCameraModeParams& R = CamParams[Mode];
	FConfigSection* Section = GConfig ? GConfig->GetSectionPrivate(*appCameraModeName(Mode), 0, 1, GSettingsFile) : nullptr;
	if (Section)
	{
		if (const FString* Parent = Value(*Section, TEXT("parent")))
		{
			const BYTE ParentMode = appCameraModeFromName(**Parent);
			if (LoadCameraParams(ParentMode) == 1) R = CamParams[ParentMode];
			// The recursion may have touched the table the section lives in: look it up again.
			Section = GConfig->GetSectionPrivate(*appCameraModeName(Mode), 0, 1, GSettingsFile);
		}
	}
	if (Section)
	{
		if (const FString* Offset = Value(*Section, TEXT("offset")))
		{
			static const TCHAR* const Keys[3][3] = {
				{TEXT("nx="), TEXT("ny="), TEXT("nz=")}, {TEXT("sx="), TEXT("sy="), TEXT("sz=")}, {TEXT("tx="), TEXT("ty="), TEXT("tz=")}};
			for (INT Space = 0; Space < 3; ++Space)
				for (INT Axis = 0; Axis < 3; ++Axis) ParseFloatField(**Offset, Keys[Space][Axis], R.Offset[Space][Axis]);
		}
		ReadFloat(*Section, TEXT("Distance"), TEXT("n="), R.Distance[0]);
		ReadFloat(*Section, TEXT("Distance"), TEXT("s="), R.Distance[1]);
		ReadFloat(*Section, TEXT("Distance"), TEXT("t="), R.Distance[2]);
		ReadInt(*Section, TEXT("minYaw"), R.MinYaw);
		ReadInt(*Section, TEXT("maxYaw"), R.MaxYaw);
		ReadInt(*Section, TEXT("minPitch"), R.MinPitch);
		ReadInt(*Section, TEXT("maxPitch"), R.MaxPitch);
		const struct { const TCHAR* Key; FLOAT* Field; } Floats[] = {
			{TEXT("Damping"), &R.Damping}, {TEXT("interSpeed"), &R.InterSpeed}, {TEXT("collInterSpeed"), &R.CollInterSpeed},
			{TEXT("targetXYSpeed"), &R.TargetXYSpeed}, {TEXT("targetZSpeed"), &R.TargetZSpeed}, {TEXT("twigX"), &R.TwigX},
			{TEXT("twigY"), &R.TwigY}, {TEXT("twigZ"), &R.TwigZ}, {TEXT("biasCut"), &R.BiasCut},
			{TEXT("biasSlope"), &R.BiasSlope}, {TEXT("offsetSpeed"), &R.OffsetSpeed},
		};
		for (const auto& F : Floats) ReadFloat(*Section, F.Key, TEXT("v="), *F.Field);
		for (const FFlagKey& F : GFlagKeys)
		{
			const FString* V = Value(*Section, F.Key);
			if (!V) continue;
			if (ParseSwitch(**V)) R.Flags |= F.Bit;
			else R.Flags &= ~F.Bit;
		}
	}
	GLoaded[Mode] = 1;
	GLoading[Mode] = 0;
	return 1;
}

void AEPlayerCam::LoadAllCameraParams()
{
	for (INT Mode = 0; Mode < CAM_ModeCount; ++Mode)
	{
		GLoaded[Mode] = 0;
		GLoading[Mode] = 0;
	}
	for (INT Mode = 0; Mode < CAM_ModeCount; ++Mode) LoadCameraParams(Mode);
}

void AEPlayerCam::SetCameraMode(INT NewMode)
{
	if (NewMode < 0 || NewMode >= CAM_ModeCount) return;
	if (NewMode == CameraMode) return;
	if (CameraMode == CAM_RVD) CameraFlags |= CAMF_Snap;
	const FCameraModeParams& Old = Params();
	const FCameraModeParams& New = CamParams[NewMode];
	if (Old.Has(CMF_UseColl) && !New.Has(CMF_UseColl)) CurrentDistance = CollisionDistance;
	else CurrentDistance = New.Distance[CameraSpace < 3 ? CameraSpace : 2];
	CameraMode = static_cast<BYTE>(NewMode);
}
