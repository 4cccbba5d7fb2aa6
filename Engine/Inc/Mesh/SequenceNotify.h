// Notify records of animation sequences and the notify objects they play
// through: the base notify and the script notify that calls an actor event.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Base/DynamicArray.h"

class FArchive;
class UAnimNotify;

struct FSequenceNotify
{
	FLOAT NotifyTime = 0.f;
	FName NotifyFunction;
	FName NotifyTag;
	UAnimNotify* NotifyObject = nullptr;
	friend FArchive& operator<<(FArchive& Ar, FSequenceNotify& N);
};

class UAnimNotify : public UObject
{
	DECLARE_BASE_CLASS(UAnimNotify, UObject, 0, Engine)
	// Copied with the notify; the firing code does not read it.
	DWORD NotifyValue;
	// Bit 0x1: fires only while the channel plays forwards; 0x2: only backwards.
	DWORD NotifyFlags;
	explicit UAnimNotify(EInternal X) : UObject(X), NotifyValue(0), NotifyFlags(0) {}
	~UAnimNotify() override { DestroyOnce(); }
	// Instance is the skeletal mesh instance that plays the sequence.
	virtual void Notify(UObject* Instance, UObject* Owner) { (void)Instance; (void)Owner; }
	// Tools duplicate notifies: the value and the two direction bits (other
	// bits of the word stay); a notify of the same kind takes its own fields too.
	virtual void CopyFrom(const UAnimNotify* Other);
	// Into Other, by Other's own kind.
	virtual void CopyTo(UAnimNotify* Other) const;
};

class UAnimNotify_Script : public UAnimNotify
{
	DECLARE_BASE_CLASS(UAnimNotify_Script, UAnimNotify, 0, Engine)
	FName NotifyName;
	// Bit 0: send the event to the owner's controller.
	BYTE bNotifyController;
	explicit UAnimNotify_Script(EInternal X) : UAnimNotify(X), bNotifyController(0) {}
	~UAnimNotify_Script() override { DestroyOnce(); }
	// Calls the owner's (or its controller's) script function NotifyName.
	void Notify(UObject* Instance, UObject* Owner) override;
	void CopyFrom(const UAnimNotify* Other) override;
};

// The three tag notifies animators place to mark where a sequence may be cut.
// They stay plain records (the legacy conversion leaves them alone) so that the
// stop-time search of the skeletal instance finds them by name.
enum EAnimationTag
{
	ATAG_None,
	ATAG_FLR,
	ATAG_PauseZoneStart,
	ATAG_PauseZoneEnd,
};
EAnimationTag appAnimationTagOf(FName Name);

// Old notify records that only named a script function get a script notify
// object (outer NotifyOuter) so that they play like newer ones.
void ConvertLegacyNotifies(TArray<FSequenceNotify>& Notifies, UObject* NotifyOuter);
