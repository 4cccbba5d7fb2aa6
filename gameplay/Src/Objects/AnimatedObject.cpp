/*
 * Carries other actors on an object, each hung from a bone or from the object as a whole. The
 * attachments are made when play begins and made again when a record's actor or bone is edited.
 * After that the carried actors follow through their base, and Tick keeps the skeletal pose
 * current for them.
 */
#include "gameplay/Objects/AnimatedObject.h"

#include "core/Object/NativeMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Anim/SkeletalMeshInstance.h"

#include <cstddef>

IMPLEMENT_CLASS(AEAnimatedObject)

namespace
{
	const UBOOL GAnimatedObjectInstalled = appInstallStaticClassAccessor(TEXT("AEAnimatedObject"), &AEAnimatedObject::StaticClass);
}

void AEAnimatedObject::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("ScriptWord"), CPP_PROPERTY_OFFSET(ScriptWord), NMK_Int},
		{TEXT("AnimFlags"), CPP_PROPERTY_OFFSET(AnimFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	// Describes the fields of one array element by their offset within FAnimatedAttachment, so the
	// script and the C++ code share the same memory.
	const FNativeMember RecordMembers[] = {
		{TEXT("AttachedActor"), static_cast<INT>(offsetof(FAnimatedAttachment, AttachedActor)), NMK_Object, 1, AActor::StaticClass()},
		{TEXT("AttachBone"), static_cast<INT>(offsetof(FAnimatedAttachment, AttachBone)), NMK_Name},
		{TEXT("RelativeLocation"), static_cast<INT>(offsetof(FAnimatedAttachment, RelativeLocation)), NMK_Vector},
		{TEXT("RelativeRotation"), static_cast<INT>(offsetof(FAnimatedAttachment, RelativeRotation)), NMK_Rotator},
	};
	// The C++ size is passed along because it is the stride of the array's elements.
	UStruct* Record = appMakeNativeMemberStruct(GetClass(), TEXT("AnimatedAttachment"), RecordMembers, appNativeMemberCount(RecordMembers),
		static_cast<INT>(sizeof(FAnimatedAttachment)));
	UArrayProperty* A = appRegisterNativeProperty<UArrayProperty>(GetClass(), TEXT("Attachments"), CPP_PROPERTY_OFFSET(Attachments), TEXT(""), CPF_Edit);
	appRegisterStructProperty(A, TEXT("AttachmentsElement"), 0, Record, TEXT(""), CPF_Edit);
}

// With records A, empty, B, a call with bStopAtEmpty attaches A alone, while a call without it
// attaches A and B.
void AEAnimatedObject::AttachAll(UBOOL bStopAtEmpty)
{
	for (INT i = 0; i < Attachments.Num(); ++i)
	{
		const FAnimatedAttachment& R = Attachments(i);
		AActor* A = R.AttachedActor;
		if (!A)
		{
			if (bStopAtEmpty) return;
			continue;
		}
		// An object cannot carry itself.
		if (A == this) continue;
		// Drops any earlier base first, so a repeated call starts from an unattached actor.
		A->SetBase(nullptr);
		if (R.AttachBone != NAME_None) AttachToBone(A, R.AttachBone, -1, 0, 0.f, 0.f, 0.f, FVector(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f));
		else A->SetBase(this, FVector(0.f, 0.f, 1.f));
		// Set after the base, because the offset and rotation are relative to it.
		A->SetRelativeLocation(R.RelativeLocation);
		A->SetRelativeRotation(R.RelativeRotation);
	}
}

void AEAnimatedObject::PostBeginPlay()
{
	AEGameplayObject::PostBeginPlay();
	AttachAll(0);
	if (AnimFlags & ANIMF_StartHidden) ActorFlags3 |= AF3_Hidden;
}

void AEAnimatedObject::OnPropertyChanged(UObject* Property)
{
	AEGameplayObject::OnPropertyChanged(Property);
	if (!Property) return;
	static const FName AttachedActorName(TEXT("AttachedActor"));
	static const FName AttachBoneName(TEXT("AttachBone"));
	const FName Changed = Property->GetFName();
	// Edits to the other fields do not attach anything again.
	if (Changed == AttachedActorName || Changed == AttachBoneName) AttachAll(1);
}

UBOOL AEAnimatedObject::Tick(FLOAT DeltaSeconds, INT TickType)
{
	if (!AEGameplayObject::Tick(DeltaSeconds, TickType)) return 0;
	// Asking for no bone brings the pose up to this frame, so the carried actors follow it.
	if (USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(MeshInstance)) Instance->GetBoneLocation(-1, 1);
	return 1;
}
