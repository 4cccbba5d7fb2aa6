/*
 * Implements the entries a computer offers: mail, uploads, files, image galleries, music, triggers
 * and camera views. Opening an entry marks it opened, does its work on the user and reports
 * whether there was something to show; closing may send a pattern label to the level. Texts start
 * as localisation keys and are overwritten by their translations once the entry knows its
 * computer. The camera entry carries state from Open to Close: the user's former rotation and zone
 * are kept in script members of the controller, reached through the helper functions at the end.
 */
#include "gameplay/Objects/ComputerAccess.h"

#include "../ScriptMembers.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Strings.h"
#include "core/Math/Rotator.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Localization.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Game/MapNames.h"
#include "engine/Level/ActiveZones.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Session/UnEngine.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Objects/Computer.h"
#include "gameplay/Objects/Sensors.h"
#include "gameplay/Rules/EMissionManager.h"

IMPLEMENT_CLASS(UComputerAccessComponent)
IMPLEMENT_CLASS(UComputerEmail)
IMPLEMENT_CLASS(UComputerUpload)
IMPLEMENT_CLASS(UComputerFile)
IMPLEMENT_CLASS(UComputerImage)
IMPLEMENT_CLASS(UComputerMusic)
IMPLEMENT_CLASS(UComputerTrigger)
IMPLEMENT_CLASS(UComputerObjectControl)

namespace
{
	const UBOOL GComputerAccessInstalled =
		appInstallStaticClassAccessor(TEXT("UComputerAccessComponent"), &UComputerAccessComponent::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("UComputerEmail"), &UComputerEmail::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("UComputerUpload"), &UComputerUpload::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("UComputerFile"), &UComputerFile::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("UComputerImage"), &UComputerImage::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("UComputerMusic"), &UComputerMusic::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("UComputerTrigger"), &UComputerTrigger::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("UComputerObjectControl"), &UComputerObjectControl::StaticClass);

	// Music plays on the user as the player's own sound, from its start.
	constexpr BYTE MusicSoundKind = 3;

	const TCHAR* const HudPackage = TEXT("HUD");

	// The view's "s_Fixed" and "s_Following" states are those of the player's camera actor.
	struct FGotoStateParms
	{
		AActor* Actor;
		FName State;
		FName Label;
	};
	// The event is raised even when the user is no AEPlayerController, and then carries a null
	// actor. Parms is passed as a raw block, so the order of its fields is part of the event's
	// contract. User must not be null.
	void SendCameraToState(AController* User, const TCHAR* State)
	{
		AEPlayerController* P = Cast<AEPlayerController>(User);
		FGotoStateParms Parms{P ? reinterpret_cast<AActor*>(P->PlayerCam) : nullptr, FName(State), NAME_None};
		User->RaiseEvent(FName(TEXT("ActorGotoState")), &Parms);
	}

	// Without a mission manager for this user, nothing is recorded and the caller is not told.
	void Remember(AController* User, INT Kind, UObject* Object, const FString& Name, const FString& Text)
	{
		if (UEMissionManager* M = appMissionManagerOf(User)) M->AddData(Kind, Object, Name, Text);
	}
}

#define ACCESS_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

// --- The entry ---------------------------------------------------------------------

void UComputerAccessComponent::StaticConstructor()
{
	const FNativeMember Members[] = {
		{ACCESS_MEMBER(PatternName), NMK_Name},
		{ACCESS_MEMBER(PatternLabel), NMK_Name},
		{ACCESS_MEMBER(PatternFlags), NMK_Int},
		{ACCESS_MEMBER(Title), NMK_Str},
		{ACCESS_MEMBER(ObjectiveState), NMK_Int},
		{ACCESS_MEMBER(LegacyFlags), NMK_Int},
		{ACCESS_MEMBER(TypeText), NMK_Str},
		{ACCESS_MEMBER(AccessFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void UComputerAccessComponent::PostLoad()
{
	UObject::PostLoad();
	// The old objective bit becomes ObjectiveState 2 and is then cleared, so running the
	// conversion again on the same object would not overwrite a state that has changed since.
	if (LegacyFlags & CLF_Objective) ObjectiveState = 2;
	LegacyFlags &= ~static_cast<DWORD>(CLF_Objective);
}

// Map texts are looked up in a package named after the map, without its extension. An entry with
// no computer, or whose computer has no level, gets an empty name.
FString UComputerAccessComponent::MapLocalizationPackage() const
{
	ULevel* Level = Computer ? Computer->Level : nullptr;
	return Level ? appMapNameWithoutExtension(*Level->URL.Map, TEXT("")) : FString();
}

// Title and TypeText are both key and result: each lookup replaces the key with the text found. A
// second call would use the translated text as a key, so an entry should pass through here once.
void UComputerAccessComponent::LocalizeTexts()
{
	const FString Package = MapLocalizationPackage();
	Title = Localize(TEXT("Computer"), *Title, *Package);
	// For an objective the type key is swapped before the lookup, so whatever type was set on the
	// entry is lost.
	if (ObjectiveState != 0) TypeText = TEXT("TypeObjective");
	TypeText = Localize(TEXT("Computer"), *TypeText, HudPackage);
}

// The subclasses that override Open do not call this version, so each of them sets CAF_Opened
// itself; a new subclass has to do the same.
UBOOL UComputerAccessComponent::Open(AController* User)
{
	(void)User;
	AccessFlags |= CAF_Opened;
	return 1;
}

UBOOL UComputerAccessComponent::Close(AController* User)
{
	// Both names must be set for a label to be sent. With CPF_PatternOnce the pattern name is then
	// cleared, which makes this test fail on later closings.
	if (PatternName != NAME_None && PatternLabel != NAME_None)
	{
		if (Computer && Computer->LevelInfo) Computer->LevelInfo->SendPatternLabel(PatternName, PatternLabel, User ? User->Pawn : nullptr);
		if (PatternFlags & CPF_PatternOnce) PatternName = NAME_None;
	}
	return 1;
}

// --- E-mail, file, upload ---------------------------------------------------------

void UComputerEmail::StaticConstructor()
{
	const FNativeMember Members[] = {
		{ACCESS_MEMBER(From), NMK_Str},
		{ACCESS_MEMBER(To), NMK_Str},
		{ACCESS_MEMBER(Date), NMK_Str},
		{ACCESS_MEMBER(Subject), NMK_Str},
		{ACCESS_MEMBER(Body), NMK_Str},
		{ACCESS_MEMBER(EmailFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void UComputerEmail::LocalizeTexts()
{
	// Localising overwrites the keys, so the flag keeps a second call from looking up text that is
	// already translated.
	if (EmailFlags & CEF_Localized) return;
	UComputerAccessComponent::LocalizeTexts();
	EmailFlags |= CEF_Localized;
	const FString Package = MapLocalizationPackage();
	for (FString* Field : {&From, &To, &Date, &Subject, &Body}) *Field = Localize(TEXT("Email"), **Field, *Package);
	// The list shows a mail by its subject, so the title found by the base class is replaced. This
	// has to follow the loop, since Subject holds only a key before it.
	Title = Subject;
}

UBOOL UComputerEmail::Open(AController* User)
{
	AccessFlags |= CAF_Opened;
	// The sender is recorded as the name and the title, by now the localised subject, as the text.
	// Without a user the mail still counts as opened.
	if (User) Remember(User, CMD_Email, this, From, Title);
	return 1;
}

UBOOL UComputerUpload::Open(AController* User)
{
	(void)User;
	AccessFlags |= CAF_Opened;
	return 1;
}

UBOOL UComputerFile::Open(AController* User)
{
	(void)User;
	AccessFlags |= CAF_Opened;
	return 1;
}

// --- Images and music -----------------------------------------------------------------

void UComputerImage::StaticConstructor()
{
	const FNativeMember Members[] = {
		{ACCESS_MEMBER(Images), NMK_ObjectArray, 0, UObject::StaticClass()},
		{ACCESS_MEMBER(CurrentImage), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// Each opening moves on one image before showing it. With three images a stored index of 0 leads
// to 1, 1 to 2, and 2 back to 0; a stored -1 or 7 leads to 0. An empty gallery is still marked
// opened but returns 0.
UBOOL UComputerImage::Open(AController* User)
{
	AccessFlags |= CAF_Opened;
	if (Images.Num() == 0) return 0;
	// A stored index past the end starts the gallery again rather than reading beyond it.
	CurrentImage = (CurrentImage < 0 || CurrentImage + 1 >= Images.Num()) ? 0 : CurrentImage + 1;
	Remember(User, CMD_Image, this, Title, Title);
	return 1;
}

void UComputerMusic::StaticConstructor()
{
	const FNativeMember Members[] = {
		{ACCESS_MEMBER(Tracks), NMK_ObjectArray, 0, UObject::StaticClass()},
		{ACCESS_MEMBER(CurrentTrack), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

UBOOL UComputerMusic::Open(AController* User)
{
	AccessFlags |= CAF_Opened;
	if (Tracks.Num() == 0) return 0;
	// The same wrap as for images: with a single track the index stays 0, and opening the entry
	// plays that track again.
	CurrentTrack = (CurrentTrack < 0 || CurrentTrack + 1 >= Tracks.Num()) ? 0 : CurrentTrack + 1;
	USound* Track = Tracks(CurrentTrack);
	UAudioSubsystem* Audio = GTheEngine ? GTheEngine->Audio : nullptr;
	if (User && Audio && Track)
	{
		// A track that is already playing on this user is stopped first, so it starts over and
		// does not sound twice.
		if (Audio->IsPlaying(User, Track)) Audio->StopSound(User, Track, 0.f, 0);
		appActorPlaySound(User, Track, MusicSoundKind);
	}
	// The track is recorded even if there was no audio system or the list entry was empty.
	Remember(User, CMD_Music, this, Title, Title);
	return 1;
}

// --- Triggers -------------------------------------------------------------------------

void UComputerTrigger::StaticConstructor()
{
	const FNativeMember Members[] = {
		{ACCESS_MEMBER(Targets), NMK_ObjectArray, 0, AActor::StaticClass()},
		{ACCESS_MEMBER(TriggerName), NMK_Name},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// Targets receive the computer as the source, together with the user's pawn, or null when there is
// no user. Empty entries are skipped, and an empty list still returns 1, unlike an empty gallery.
UBOOL UComputerTrigger::Open(AController* User)
{
	AccessFlags |= CAF_Opened;
	// A triggered actor's reaction may edit the list: each step reads its bounds again.
	for (INT i = 0; i < Targets.Num(); ++i)
		if (AActor* Target = Targets(i)) Target->eventTrigger(Computer, User ? User->Pawn : nullptr, TriggerName);
	return 1;
}

// --- Cameras --------------------------------------------------------------------------

void UComputerObjectControl::StaticConstructor()
{
	const FNativeMember Members[] = {
		{ACCESS_MEMBER(Cameras), NMK_ObjectArray, 0, AActor::StaticClass()},
		{ACCESS_MEMBER(CurrentCamera), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// An index outside the list gives null, so callers have to expect no camera.
AESensor* UComputerObjectControl::CameraInView() const
{
	return Cameras.IsValidIndex(CurrentCamera) ? Cameras(CurrentCamera) : nullptr;
}

// The zone to release is found through User->Base, so this must run while the user is still
// attached to the camera being left. User must not be null.
void UComputerObjectControl::LeaveCamera(AController* User, AESensor* Camera)
{
	AActor* Zone = User->Base ? User->Base->Region.Zone : nullptr;
	appRemoveForcedActiveZone(Zone);
	if (AEPlayerController* P = Cast<AEPlayerController>(User)) P->RemoveControlRequest(Camera);
}

// Moves the user to the next camera, or to the first when no view is open yet. The returns of 0
// come before the view is touched, so a refused call leaves the user where he was.
UBOOL UComputerObjectControl::Open(AController* User)
{
	AccessFlags |= CAF_Opened;
	if (!User || Cameras.Num() == 0) return 0;
	// The only camera is already in view, so there is none to switch to.
	if (CurrentCamera == 0 && Cameras.Num() == 1) return 0;
	// Empty entries are map errors: the view steps over them to the next camera there is.
	INT Next = CurrentCamera;
	AESensor* Camera = nullptr;
	// With cameras A, null, C and index 0, the first step lands on the empty 1 and the second
	// finds C at 2; from there the search wraps to A. The step limit lets the search pass over the
	// whole list once, the present camera last, and ends it when all entries are empty.
	for (INT Step = 0; Step < Cameras.Num() && !Camera; ++Step)
	{
		Next = (Next < 0 || Next + 1 >= Cameras.Num()) ? 0 : Next + 1;
		Camera = Cameras(Next);
	}
	// The search may come back to the present camera when the others are empty. That is refused
	// only while the user is really based on it; otherwise the attachment is made again.
	if (!Camera || (Next == CurrentCamera && User->Base == Camera)) return 0;

	// Rotation and zone are saved only on entering the first camera. Saving them again at each
	// switch would make Close restore a camera's view instead of the user's own.
	if (CurrentCamera == NoCamera)
	{
		appSetComputerSavedView(User, User->Rotation);
		appSetComputerSavedZone(User, User->Region.ZoneNumber);
	}
	else if (User->Base)
	{
		// This has to happen before CurrentCamera changes, because CameraInView reads that index.
		LeaveCamera(User, CameraInView());
	}
	CurrentCamera = Next;

	// The camera's zone is added to the forced active zones while it is watched. LeaveCamera or
	// Close takes it out again, so each added zone needs one of them.
	appAddForcedActiveZone(Camera->Region.Zone);
	appMarkActiveZonesDirty();
	// A camera of one rigid piece has no bones: the view then rides the camera itself.
	if (!Camera->AttachToBone(User, Camera->HeadBone, INDEX_NONE, 0, 0.f, 0.f, 0.f, FVector(0, 0, 0), FVector(0, 0, 0)))
		User->SetBase(Camera);
	// Offsets are relative to the base, so they can be set only after the attachment. Zero
	// rotation makes the user look the way the base points.
	User->SetRelativeLocation(Camera->LensOffset);
	User->SetRelativeRotation(FRotator(0, 0, 0));
	Camera->UpdateBoneAttachments();
	User->ActorFlags3 &= ~static_cast<DWORD>(AF3_Hidden);
	SendCameraToState(User, TEXT("s_Fixed"));
	if (AEPlayerController* P = Cast<AEPlayerController>(User)) P->SetRequestMode(Camera, ViewRequestMode);
	return 1;
}

UBOOL UComputerObjectControl::Close(AController* User)
{
	// The base class sends its pattern label first, and does so even when there is no user to
	// restore.
	UComputerAccessComponent::Close(User);
	if (!User) return 1;
	// No base and no saved zone mean that no view is open, so there is nothing to undo. If the
	// base is gone but a zone is saved, the view was open and the restoring below still runs.
	if (User->Base)
	{
		appRemoveForcedActiveZone(User->Base->Region.Zone);
		appMarkActiveZonesDirty();
	}
	else if (appComputerSavedZoneOf(User) == NoCamera)
	{
		return 1;
	}
	User->SetRotation(appComputerSavedViewOf(User));
	SendCameraToState(User, TEXT("s_Following"));
	// The request is removed before CurrentCamera is reset, since afterwards CameraInView could no
	// longer name the camera.
	if (AEPlayerController* P = Cast<AEPlayerController>(User)) P->RemoveControlRequest(CameraInView());
	CurrentCamera = NoCamera;
	const INT Saved = appComputerSavedZoneOf(User);
	// Zone numbers are bytes, so a value outside 0 to 255 is ignored; a cast of 300 would silently
	// select zone 44.
	if (Saved >= 0 && Saved <= 255) User->Region.ZoneNumber = static_cast<BYTE>(Saved);
	// Clearing the saved zone and then the base lets a second Close return at the early test above
	// without touching the user.
	appSetComputerSavedZone(User, NoCamera);
	User->SetBase(nullptr);
	User->ActorFlags3 |= AF3_Hidden;
	return 1;
}

// Empty entries are reported but not removed, and the returned count includes them.
INT UComputerObjectControl::CheckReferences(UObject* Object, INT Index)
{
	for (INT i = 0; i < Cameras.Num(); ++i)
		if (!Cameras(i) && GWarn)
			GWarn->Logf(TEXT("%s: NULL reference in ComputerObjectControl(%i)::Cameras at index %i"),
				Object ? Object->GetName() : TEXT("None"), Index, i);
	return Cameras.Num();
}

// --- What the view keeps on the controller -------------------------------------------

INT appComputerSavedZoneOf(AController* C)
{
	// The value lives in a script member found by name and type. A controller without that member
	// reads as having no saved zone, and the matching setter does nothing.
	const INT* Slot = appScriptMemberSlot<INT>(C, TEXT("SavedZone"), UIntProperty::StaticClass());
	return Slot ? *Slot : UComputerObjectControl::NoCamera;
}

void appSetComputerSavedZone(AController* C, INT Zone)
{
	if (INT* Slot = appScriptMemberSlot<INT>(C, TEXT("SavedZone"), UIntProperty::StaticClass())) *Slot = Zone;
}

FRotator appComputerSavedViewOf(AController* C)
{
	const FRotator* Slot = appScriptMemberSlot<FRotator>(C, TEXT("SavedViewRotation"), UStructProperty::StaticClass());
	// With no saved rotation the controller's present one is returned, so restoring it leaves the
	// view unchanged.
	return Slot ? *Slot : (C ? C->Rotation : FRotator(0, 0, 0));
}

void appSetComputerSavedView(AController* C, const FRotator& Rotation)
{
	if (FRotator* Slot = appScriptMemberSlot<FRotator>(C, TEXT("SavedViewRotation"), UStructProperty::StaticClass())) *Slot = Rotation;
}
