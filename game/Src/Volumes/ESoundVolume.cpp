#include "game/Volumes/ESoundVolume.h"

#include "core/Package/StaticClassRegistry.h"
#include "../Rules/GameNativeMembers.h"

#include <cmath>

IMPLEMENT_CLASS(AESoundVolume)

namespace
{
	const UBOOL GESoundVolumeInstalled = appInstallStaticClassAccessor(TEXT("AESoundVolume"), &AESoundVolume::StaticClass);
}

FLOAT AESoundVolume::AngleRadians() const
{
	FLOAT Degrees = AngleDegrees;
	// Whole quarter turns at once: a huge angle would never come down by subtraction.
	if (Degrees > 90.f && std::isfinite(Degrees)) Degrees = static_cast<FLOAT>(std::fmod(static_cast<DOUBLE>(Degrees), 90.0));
	return Degrees * 3.14159265358979323846f / 180.f;
}

void AESoundVolume::StaticConstructor()
{
	const FGameMember Members[] = {
		{GAME_MEMBER(SoundFlags), GMK_Int}, {GAME_MEMBER(SoundByte), GMK_Byte}, {GAME_MEMBER(PercentA), GMK_Float},
		{GAME_MEMBER(PercentB), GMK_Float}, {GAME_MEMBER(AngleDegrees), GMK_Float}, {GAME_MEMBER(PercentC), GMK_Float},
		{GAME_MEMBER(PercentD), GMK_Float}, {GAME_MEMBER(SoundObject), GMK_Object}, {GAME_MEMBER(PassedOn), GMK_Int, 3},
	};
	appRegisterGameMembers(GetClass(), Members, appGameMemberCount(Members));
}
