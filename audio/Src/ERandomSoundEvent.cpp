#include "audio/ERandomSoundEvent.h"

#include "core/Base/Hashes.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/NativeRegistry.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/CoreNatives.h"

IMPLEMENT_CLASS(UERandomSoundEvent)

namespace
{
	const UBOOL GRandomSoundEventInstalled =
		appInstallStaticClassAccessor(TEXT("UERandomSoundEvent"), &UERandomSoundEvent::StaticClass);

	// The used mask is one 32-bit word.
	constexpr INT MAX_VARIANTS = 31;
	// Draws before the pick stops leaving it to chance: a generator stuck on
	// one value (a test's, or a lock-step one in a bad state) still gets an answer.
	constexpr INT MAX_DRAWS = 64;

	INT Draw(INT Count)
	{
		const INT I = static_cast<INT>(appFrand() * static_cast<FLOAT>(Count));
		return I >= Count ? Count - 1 : (I < 0 ? 0 : I);
	}
}

void UERandomSoundEvent::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("VariantCount"), CPP_PROPERTY_OFFSET(VariantCount), NMK_Int},
		{TEXT("ModeFlags"), CPP_PROPERTY_OFFSET(ModeFlags), NMK_Int},
		{TEXT("LastIndex"), CPP_PROPERTY_OFFSET(LastIndex), NMK_Int},
		{TEXT("UsedMask"), CPP_PROPERTY_OFFSET(UsedMask), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

INT UERandomSoundEvent::NextIndex()
{
	const INT N = VariantCount;
	// Outside 1..31 variants, and with one variant that may not repeat, no
	// draw can answer: 0 is.
	if (N < 1 || N > MAX_VARIANTS || (N == 1 && (ModeFlags & (RSM_NoImmediateRepeat | RSM_NoRepeatUntilAllUsed)) == RSM_NoImmediateRepeat))
		return 0;
	INT I = Draw(N);
	if (ModeFlags & RSM_NoRepeatUntilAllUsed)
	{
		const DWORD All = (1u << N) - 1;
		// Bits past the variants (a script's stray value) would keep the round from ever ending.
		DWORD Used = static_cast<DWORD>(UsedMask) & All;
		if (Used == All)
			Used = 0;
		for (INT Tries = 0; (Used >> I) & 1; ++Tries)
			I = Tries < MAX_DRAWS ? Draw(N) : (I + 1) % N;
		Used |= 1u << I;
		UsedMask = static_cast<INT>(Used == All ? 0 : Used);
	}
	else if (ModeFlags & RSM_NoImmediateRepeat)
	{
		for (INT Tries = 0; I == LastIndex; ++Tries)
			I = Tries < MAX_DRAWS ? Draw(N) : (I + 1) % N;
	}
	LastIndex = I;
	return I;
}

static void intUERandomSoundEventexecGetNextIndex(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	UERandomSoundEvent* Event = Cast<UERandomSoundEvent>(Self);
	const INT Index = Event ? Event->NextIndex() : 0;
	if (Result) *static_cast<INT*>(Result) = Index;
}
IMPLEMENT_NATIVE_FUNCTION(intUERandomSoundEventexecGetNextIndex, 1666)
