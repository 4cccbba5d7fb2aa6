/*
 * Defines a sound volume actor, registers its native members and converts its angle from degrees
 * to radians. AngleRadians leaves the stored angle alone, while ReduceAngle writes the reduced one
 * back before converting.
 */
#include "game/Volumes/ESoundVolume.h"

#include "core/Package/StaticClassRegistry.h"
#include "../Rules/GameNativeMembers.h"

#include <cmath>

IMPLEMENT_CLASS(AESoundVolume)

namespace
{
	const UBOOL GESoundVolumeInstalled = appInstallStaticClassAccessor(TEXT("AESoundVolume"), &AESoundVolume::StaticClass);
}

namespace
{
	// Angles above 90 come down to the remainder: 200 gives 20 and 180 gives 0, while 90 itself
	// stays 90. Negative, infinite and NaN values come back unchanged.
	FLOAT ReducedDegrees(FLOAT Degrees)
	{
		// Whole quarter turns at once: a huge angle would never come down by subtraction.
		if (Degrees > 90.f && std::isfinite(Degrees)) Degrees = static_cast<FLOAT>(std::fmod(static_cast<DOUBLE>(Degrees), 90.0));
		return Degrees;
	}
}

FLOAT AESoundVolume::AngleRadians() const
{
	return ReducedDegrees(AngleDegrees) * 3.14159265358979323846f / 180.f;
}

FLOAT AESoundVolume::ReduceAngle()
{
	// Reducing again changes nothing, so AngleRadians gives the same result before and after this
	// call.
	AngleDegrees = ReducedDegrees(AngleDegrees);
	return AngleRadians();
}

void AESoundVolume::StaticConstructor()
{
	// An entry holds the member, its kind and, for a fixed array, the number of elements, such as
	// 3 for PassedOn; object arrays also name the class of their elements. Kind and count have to
	// agree with the declaration.
	const FGameMember Members[] = {
		{GAME_MEMBER(SoundFlags), GMK_Int}, {GAME_MEMBER(SoundByte), GMK_Byte}, {GAME_MEMBER(PercentA), GMK_Float},
		{GAME_MEMBER(PercentB), GMK_Float}, {GAME_MEMBER(AngleDegrees), GMK_Float}, {GAME_MEMBER(PercentC), GMK_Float},
		{GAME_MEMBER(PercentD), GMK_Float}, {GAME_MEMBER(SoundObject), GMK_Object}, {GAME_MEMBER(PassedOn), GMK_Int, 3},
		{GAME_MEMBER(AttenuationShape), GMK_Byte}, {GAME_MEMBER(CylinderPointCount), GMK_Float},
		{GAME_MEMBER(CylinderRadius), GMK_Float}, {GAME_MEMBER(RingOuterBox), GMK_Float, 3}, {GAME_MEMBER(RingOuterRadius), GMK_Float},
		{GAME_MEMBER(RingOutVolume), GMK_Float}, {GAME_MEMBER(RingOutFade), GMK_Int}, {GAME_MEMBER(RingInnerBox), GMK_Float, 3},
		{GAME_MEMBER(RingInnerRadius), GMK_Float}, {GAME_MEMBER(RingPlay), GMK_Int, 2}, {GAME_MEMBER(RingDistance), GMK_Float},
		{GAME_MEMBER(RingSounds), NMK_ObjectArray, 1, UObject::StaticClass()}, {GAME_MEMBER(ScatterOuterBox), GMK_Float, 3},
		{GAME_MEMBER(ScatterOuterRadius), GMK_Float}, {GAME_MEMBER(ScatterInnerBox), GMK_Float, 3},
		{GAME_MEMBER(ScatterInnerRadius), GMK_Float}, {GAME_MEMBER(ScatterMinDistance), GMK_Float},
		{GAME_MEMBER(ScatterMaxDistance), GMK_Float}, {GAME_MEMBER(ScatterSound), GMK_Object}, {GAME_MEMBER(RepeatSound), GMK_Int},
		{GAME_MEMBER(RepeatPeriod), GMK_Float}, {GAME_MEMBER(RepeatSmoothing), GMK_Float}, {GAME_MEMBER(bPropagatedSound), GMK_Byte},
		{GAME_MEMBER(ChangeFlags), GMK_Int}, {GAME_MEMBER(SoundZones), NMK_ObjectArray, 1, AActor::StaticClass()},
	};
	appRegisterGameMembers(GetClass(), Members, appGameMemberCount(Members));
}
