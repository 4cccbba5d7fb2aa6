/*
 * Stores the notifies of animation sequences, turns the older ones that name a function into
 * script notify objects, and calls the named script function when a script notify fires.
 * ConvertLegacyNotifies moves the function name from the record into a new UAnimNotify_Script, and
 * that object's Notify later calls it on the owner or the owner's controller. Names that
 * appAnimationTagOf recognises are tags rather than functions and stay in the record.
 */
#include "engine/Mesh/SequenceNotify.h"

#include "core/Base/Archive.h"
#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Object/UnPropertyKinds.h"
#include "engine/Mesh/Mesh.h"

#include <cstring>

IMPLEMENT_CLASS(UAnimNotify)
IMPLEMENT_CLASS(UAnimNotify_Script)

namespace
{
	const UBOOL InstalledNotify = appInstallStaticClassAccessor(TEXT("UAnimNotify"), &UAnimNotify::StaticClass);
	const UBOOL InstalledScriptNotify = appInstallStaticClassAccessor(TEXT("UAnimNotify_Script"), &UAnimNotify_Script::StaticClass);
	// Notify records carry their notify object from this licensee version on.
	const INT VER_NOTIFY_OBJECT = 78;
}

FArchive& operator<<(FArchive& Ar, FSequenceNotify& N)
{
	Ar << N.NotifyTime << N.NotifyFunction << N.NotifyTag;
	// Older data has no object field; loading clears it so that the record does not keep a former
	// pointer.
	if (Ar.LicenseeVer() >= VER_NOTIFY_OBJECT)
		Ar << N.NotifyObject;
	else if (Ar.IsLoading())
		N.NotifyObject = nullptr;
	return Ar;
}

namespace
{
	const DWORD NotifyDirectionBits = 0x3;

	// Takes the bits of the mask from From and the rest from To: To 6, From 1 and Bits 3 give 4 |
	// 1 = 5.
	template <class T> void CopyBits(T& To, T From, T Bits) { To = static_cast<T>((To & ~Bits) | (From & Bits)); }
}

void UAnimNotify::CopyFrom(const UAnimNotify* Other)
{
	if (!Other) return;
	NotifyValue = Other->NotifyValue;
	// Only the two direction bits are copied; the receiver keeps its other flags.
	CopyBits(NotifyFlags, Other->NotifyFlags, NotifyDirectionBits);
}

void UAnimNotify::CopyTo(UAnimNotify* Other) const
{
	if (Other) Other->CopyFrom(this);
}

void UAnimNotify_Script::CopyFrom(const UAnimNotify* Other)
{
	UAnimNotify::CopyFrom(Other);
	// A notify of another class still passes on its base fields, but has no name or controller bit
	// to give.
	const UAnimNotify_Script* Script = Other && Other->IsA(UAnimNotify_Script::StaticClass()) ? static_cast<const UAnimNotify_Script*>(Other) : nullptr;
	if (!Script) return;
	NotifyName = Script->NotifyName;
	CopyBits<BYTE>(bNotifyController, Script->bNotifyController, 1);
}

EAnimationTag appAnimationTagOf(FName Name)
{
	// Made on first use and kept for the program's life.
	static const FName FLR(TEXT("TagFLR"));
	static const FName PauseZoneStart(TEXT("TagPauseZoneStart"));
	static const FName PauseZoneEnd(TEXT("TagPauseZoneEnd"));
	// None and unknown names share one answer, which ConvertLegacyNotifies takes as leave to
	// convert.
	if (Name == FName(NAME_None)) return ATAG_None;
	if (Name == FLR) return ATAG_FLR;
	if (Name == PauseZoneStart) return ATAG_PauseZoneStart;
	if (Name == PauseZoneEnd) return ATAG_PauseZoneEnd;
	return ATAG_None;
}

void ConvertLegacyNotifies(TArray<FSequenceNotify>& Notifies, UObject* NotifyOuter)
{
	for (INT i = 0; i < Notifies.Num(); ++i)
	{
		FSequenceNotify& N = Notifies(i);
		// Converted records have their function name cleared, so a second run passes over them.
		if (N.NotifyFunction == FName(NAME_None)) continue;
		// A converted tag would lose the name the stop-time search reads, and
		// pause zones would never hold.
		if (appAnimationTagOf(N.NotifyFunction) != ATAG_None) continue;
		UAnimNotify_Script* Script = static_cast<UAnimNotify_Script*>(UObject::ConstructObject(
			UAnimNotify_Script::StaticClass(), NotifyOuter, FName(NAME_None), 0x4));
		// If no object could be made, the record keeps its function name and its old form.
		if (!Script) continue;
		Script->NotifyName = N.NotifyFunction;
		// Any tag at all sends the call to the controller; the tag's text is not compared.
		if (N.NotifyTag != FName(NAME_None)) Script->bNotifyController |= 1;
		N.NotifyObject = Script;
		N.NotifyFunction = FName(NAME_None);
	}
}

namespace
{
	// The object the owner's "Controller" property holds, or none.
	UObject* ControllerOf(UObject* Owner)
	{
		// The property is found by name and its pointer read at the property's offset, so the
		// owner's native class need not be known here.
		UObjectProperty* P = Owner->GetClass() ? Cast<UObjectProperty>(Owner->GetClass()->FindProperty(TEXT("Controller"))) : nullptr;
		if (!P) return nullptr;
		UObject* Controller = nullptr;
		std::memcpy(&Controller, reinterpret_cast<const BYTE*>(Owner) + P->Offset, sizeof(Controller));
		return Controller;
	}

	// Exact and case-sensitive: "Replay" counts, "PLAY" does not.
	UBOOL NamesAPlay(FName Name)
	{
		// The comparisons stop at the first mismatch, so the terminator ends them before anything
		// past the string is read.
		for (const TCHAR* C = *Name; C && C[0]; ++C)
			if (C[0] == 'P' && C[1] == 'l' && C[2] == 'a' && C[3] == 'y') return 1;
		return 0;
	}
}

void UAnimNotify_Script::Notify(UObject* Instance, UObject* Owner)
{
	if (NotifyName == FName(NAME_None) || !Owner) return;
	UObject* Target = Owner;
	if (bNotifyController & 1)
	{
		// An owner without a controller stays the target itself.
		if (UObject* Controller = ControllerOf(Owner)) Target = Controller;
	}
	else if (NamesAPlay(NotifyName))
	{
		// Starts of sounds and sequences follow only the base channel's notifies.
		UMeshInstance* MeshInstance = Cast<UMeshInstance>(Instance);
		// An instance that is not a mesh instance has no channel to ask about, so its notify goes
		// through. Calls meant for the controller skip this test on any channel.
		if (MeshInstance && MeshInstance->GetNotifyChannel() != 0) return;
	}
	// A target without a function of that name is passed over silently.
	if (UFunction* Function = Target->FindFunction(NotifyName)) Target->CallScriptEvent(Function, nullptr);
}
