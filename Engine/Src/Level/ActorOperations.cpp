// The base actor's answers to the hooks its families override. They are the
// answers of an actor that is none of those families: no carried item, no seat,
// no rigid body, no linked object.
#include "engine/Level/Actor.h"

void AActor::GetAttachBlend(FName& PreviousBone, FLOAT& Alpha, FLOAT& Rate)
{
	(void)PreviousBone; (void)Alpha; (void)Rate;
}

void AActor::SetAttachBlendAlpha(FLOAT Alpha) { (void)Alpha; }
void AActor::BeginAttachBlend() {}
void AActor::NotifyAttachedList(UObject* Frame) { (void)Frame; }
void AActor::PawnHookA(INT A, INT B) { (void)A; (void)B; }
void AActor::UpdateHookA() {}
void AActor::LightHookA() {}
void AActor::LightHookB() {}
void AActor::UpdateHookB() {}
void AActor::PawnHookB(INT A) { (void)A; }
void AActor::PawnHookC(INT A, INT B) { (void)A; (void)B; }
void AActor::PawnHookD(INT A, INT B) { (void)A; (void)B; }
void AActor::ReservedHookA() {}
void AActor::ReservedHookB(INT A) { (void)A; }
void AActor::ReservedHookC(INT A) { (void)A; }
void AActor::SetGameplayLink(AActor* Link) { (void)Link; }

// Without a key registry every key may be used.
INT AActor::LevelKeyQuery(INT Key)
{
	(void)Key;
	return 1;
}

void AActor::ReservedHookE() {}
void AActor::ReservedHookF() {}
UBOOL AActor::IsBlendBelowOne() { return BlendValue < 1.f; }
void AActor::PairHookA(INT A, INT B) { (void)A; (void)B; }
void AActor::PairHookB(INT A, INT B) { (void)A; (void)B; }
INT AActor::GetSeatKind() { return 0; }
INT AActor::GetSeatFlag() { return 0; }

// Anything that is no bed may be sat on from either side.
void AActor::GetSeatSides(INT& Left, INT& Right)
{
	Left = 1;
	Right = 1;
}

void AActor::ReservedHookG() {}
FLOAT AActor::GetFloatParamC() { return 0.f; }
UBOOL AActor::StateQueryA() { return 0; }
UBOOL AActor::StateQueryB() { return 0; }
UBOOL AActor::StateQueryC() { return 0; }
void AActor::PairHookC(INT A, INT B) { (void)A; (void)B; }

UBOOL AActor::ClearStateBytes()
{
	StateByteA = 0;
	StateByteB = 0;
	return 0;
}

void AActor::ApplyImpulse(INT A, INT B, const FVector& Impulse, const FVector& Point, INT C, INT D)
{
	(void)A; (void)B; (void)Impulse; (void)Point; (void)C; (void)D;
}

void AActor::WeatherHook(INT A) { (void)A; }
void AActor::SprinklerQuery(INT A, INT B, INT C) { (void)A; (void)B; (void)C; }
void AActor::EffectHookA() {}
void AActor::EffectHookB() {}
INT AActor::IsPawnFlagged() { return 0; }
DWORD AActor::GetLinkedFlags() { return 0; }
void AActor::SetLinkedFlags(DWORD Flags) { (void)Flags; }
UBOOL AActor::HasLinked() { return 0; }
UBOOL AActor::HasLinkedB() { return 0; }
void AActor::GetLinkedText(FString& Text) { (void)Text; }
void AActor::GetLinkedTextB(FString& Text) { (void)Text; }
void AActor::ReleaseLinked() {}
