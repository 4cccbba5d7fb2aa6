// The entries of a computer's screen: each stands for one thing the player
// can open there (an e-mail, a file, an upload, an image gallery, a music
// player, a trigger of level actors or a remote view through security
// cameras) and says what opening and leaving it does.
#pragma once

#include "core/Base/Strings.h"
#include "core/Object/UnObject.h"

class AActor;
class AController;
class AEComputerSystem;
class AESensor;
class UMaterial;
class USound;
struct FRotator;

enum EComputerAccessFlags : DWORD
{
	CAF_Opened = 0x1,
};

enum EComputerPatternFlags : DWORD
{
	CPF_PatternOnce = 0x1,
};

enum EComputerLegacyFlags : DWORD
{
	CLF_Objective = 0x1,
};

// The kinds of mission data an entry hands the player's mission manager.
enum EComputerMissionData : INT
{
	CMD_Email = 1,
	CMD_Music = 2,
	CMD_Image = 3,
};

class UComputerAccessComponent : public UObject
{
	DECLARE_CLASS(UComputerAccessComponent, UObject, 0, TesseraGameplay)
	void StaticConstructor();

	FName PatternName;
	FName PatternLabel;
	DWORD PatternFlags = 0;
	FString Title;
	INT ObjectiveState = 0;
	DWORD LegacyFlags = 0;
	FString TypeText;
	AEComputerSystem* Computer = nullptr;
	DWORD AccessFlags = 0;

	// Older maps marked objectives with a flag: they load as objectives of state 2.
	void PostLoad() override;

	virtual void LocalizeTexts();
	virtual UBOOL Open(AController* User);
	virtual UBOOL Close(AController* User);
	virtual INT CheckReferences(UObject* Object, INT Index)
	{
		(void)Object;
		(void)Index;
		return 0;
	}

	UBOOL WasOpened() const { return (AccessFlags & CAF_Opened) != 0; }

protected:
	// The localisation file of the map the computer stands in.
	FString MapLocalizationPackage() const;
};

enum EComputerEmailFlags : DWORD
{
	CEF_Localized = 0x1,
};

class UComputerEmail : public UComputerAccessComponent
{
	DECLARE_CLASS(UComputerEmail, UComputerAccessComponent, 0, TesseraGameplay)
	void StaticConstructor();

	FString From;
	FString To;
	FString Date;
	FString Subject;
	FString Body;
	DWORD EmailFlags = 0;

	// Once only: the texts are keys until then, and the title becomes the subject.
	void LocalizeTexts() override;
	UBOOL Open(AController* User) override;
};

class UComputerUpload : public UComputerAccessComponent
{
	DECLARE_CLASS(UComputerUpload, UComputerAccessComponent, 0, TesseraGameplay)
	INT ScriptWord = 0;
	UBOOL Open(AController* User) override;
};

class UComputerFile : public UComputerAccessComponent
{
	DECLARE_CLASS(UComputerFile, UComputerAccessComponent, 0, TesseraGameplay)
	UBOOL Open(AController* User) override;
};

class UComputerImage : public UComputerAccessComponent
{
	DECLARE_CLASS(UComputerImage, UComputerAccessComponent, 0, TesseraGameplay)
	void StaticConstructor();

	TArray<UMaterial*> Images;
	INT CurrentImage = 0;

	// Steps to the next image, round to the first after the last.
	UBOOL Open(AController* User) override;
};

class UComputerMusic : public UComputerAccessComponent
{
	DECLARE_CLASS(UComputerMusic, UComputerAccessComponent, 0, TesseraGameplay)
	void StaticConstructor();

	TArray<USound*> Tracks;
	INT CurrentTrack = 0;

	// Steps to the next track and plays it on the user, from its start.
	UBOOL Open(AController* User) override;
};

class UComputerTrigger : public UComputerAccessComponent
{
	DECLARE_CLASS(UComputerTrigger, UComputerAccessComponent, 0, TesseraGameplay)
	void StaticConstructor();

	TArray<AActor*> Targets;
	FName TriggerName;

	UBOOL Open(AController* User) override;
};

// The player looks through the level's security cameras, one after the other;
// leaving the entry gives him his own view back.
class UComputerObjectControl : public UComputerAccessComponent
{
	DECLARE_CLASS(UComputerObjectControl, UComputerAccessComponent, 0, TesseraGameplay)
	void StaticConstructor();

	enum { NoCamera = -1, ViewRequestMode = 5 };

	TArray<AESensor*> Cameras;
	INT CurrentCamera = NoCamera;

	UBOOL Open(AController* User) override;
	UBOOL Close(AController* User) override;
	// Reports each empty camera entry as a map error; the number of entries.
	INT CheckReferences(UObject* Object, INT Index) override;

	// The camera the user looks through now; none while he has his own view.
	AESensor* CameraInView() const;

private:
	// The user's view leaves the camera in view (its zone and its claim on him).
	void LeaveCamera(AController* User, AESensor* Camera);
};

// What the computer's camera view keeps on the player's controller, members
// its script-side class declares ("SavedViewRotation", "SavedZone"); without
// them the view starts from nothing saved (zone -1).
INT appComputerSavedZoneOf(AController* C);
void appSetComputerSavedZone(AController* C, INT Zone);
FRotator appComputerSavedViewOf(AController* C);
void appSetComputerSavedView(AController* C, const FRotator& Rotation);
