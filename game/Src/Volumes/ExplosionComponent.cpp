/*
 * Describes the explosion component's fields to the object system by name, offset and kind, and
 * holds no explosion behaviour.
 */
#include "game/Volumes/ExplosionComponent.h"

#include "core/Object/NativeMembers.h"

// One argument supplies both the registered name and the offset, so renaming a C++ member also
// renames the property seen by name lookups.
#define EXPLOSION_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void UExplosionComponent::StaticConstructor()
{
	const FNativeMember Members[] = {
		{EXPLOSION_MEMBER(EffectClass), NMK_Object, 1, UClass::StaticClass()},
		{EXPLOSION_MEMBER(DamageKind), NMK_Byte},
		{EXPLOSION_MEMBER(Damage), NMK_Float},
		{EXPLOSION_MEMBER(InnerRadius), NMK_Float},
		{EXPLOSION_MEMBER(OuterRadius), NMK_Float},
		{EXPLOSION_MEMBER(Momentum), NMK_Int},
		{EXPLOSION_MEMBER(Loudness), NMK_Float},
		{EXPLOSION_MEMBER(WaterSound), NMK_Object},
		{EXPLOSION_MEMBER(ExplosionSound), NMK_Object},
		{EXPLOSION_MEMBER(DebrisSound), NMK_Object},
		{EXPLOSION_MEMBER(bWaveBlasts), NMK_Int},
		{EXPLOSION_MEMBER(NoiseKind), NMK_Byte},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}
