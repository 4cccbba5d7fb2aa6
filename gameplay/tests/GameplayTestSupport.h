// Shared set-up of the gameplay tests: the game's box room with a player
// logged in, the game packages' names, a level information that records the
// pattern events it is sent, and a gameplay object that records its events.
#pragma once

#include "GameLoginFixture.h"

#include "core/Base/Hashes.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/UnPropertyKinds.h"
#include "gameplay/Interactions/InteractionUsers.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Session/UnEngine.h"
#include "engine/Level/Controller.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "gameplay/Rules/TesseraLevelInfo.h"
#include "game/Volumes/TakeDamageEvent.h"
#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Interactions/EInteractionManager.h"
#include "gameplay/Interactions/GlobalInteractionManager.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Names/TesseraNames.h"
#include "gameplay/Objects/EGameplayObject.h"
#include "gameplay/Objects/PlaceableCharge.h"
#include "game/Volumes/ExplosionComponent.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// Records the sounds the gameplay classes ask for, and answers that a listed sound still plays.
class UGameplayTestAudio : public UAudioSubsystem
{
	DECLARE_CLASS(UGameplayTestAudio, UAudioSubsystem, 0, GameplayTest)
	// A contact's speed, -1 for a sound that is no contact's.
	struct FPlayed { AActor* Actor; USound* Sound; BYTE Kind; FLOAT Speed = -1.f; };
	struct FStopped { USound* Sound; FLOAT Fade; };
	std::vector<FPlayed> Played;
	std::vector<FStopped> Stopped;
	std::vector<USound*> Playing;
	UBOOL PlaySound(AActor* Actor, USound* Sound, BYTE Kind, FLOAT, INT, FLOAT, INT) override
	{
		Played.push_back({Actor, Sound, Kind});
		return 1;
	}
	UBOOL PlayImpactSound(AActor* Actor, USound* Sound, BYTE Kind, FLOAT Speed) override
	{
		Played.push_back({Actor, Sound, Kind, Speed});
		return 1;
	}
	UBOOL StopSound(AActor*, USound* Sound, FLOAT Fade, INT) override
	{
		Stopped.push_back({Sound, Fade});
		return 1;
	}
	UBOOL IsPlaying(AActor*, USound* Sound) override { return std::find(Playing.begin(), Playing.end(), Sound) != Playing.end(); }
	std::vector<UObject*> PlayingConversations;
	UBOOL IsAConversationPlaying(UObject* Speaker) const override
	{
		return std::find(PlayingConversations.begin(), PlayingConversations.end(), Speaker) != PlayingConversations.end();
	}
	std::vector<UObject*> EndedConversations;
	void NotifyAudioEndConversation(UObject* Speaker) override { EndedConversations.push_back(Speaker); }
	std::vector<AActor*> AllStopped;
	INT StopAllSoundsActor(AActor* Actor, UBOOL, UBOOL, FLOAT, INT) override
	{
		AllStopped.push_back(Actor);
		return 1;
	}
	FLOAT Position = 0.f;
	FLOAT GetSoundPosition(AActor*, USound*) override { return Position; }
	struct FVolume { AActor* Actor; FLOAT Volume; USound* Sound; };
	std::vector<FVolume> Volumes;
	void SetRequestVolume(AActor* Actor, FLOAT Volume, USound* Sound, UBOOL) override { Volumes.push_back({Actor, Volume, Sound}); }
};

class UGameplayTestEngine : public UEngine
{
	DECLARE_BASE_CLASS(UGameplayTestEngine, UEngine, 0, GameplayTest)
	explicit UGameplayTestEngine(EInternal X) : UEngine(X) {}
	~UGameplayTestEngine() override { DestroyOnce(); }
};

// An engine that records the console commands it is given.
class UGameplayCommandEngine : public UEngine
{
	DECLARE_BASE_CLASS(UGameplayCommandEngine, UEngine, 0, GameplayTest)
	explicit UGameplayCommandEngine(EInternal X) : UEngine(X) {}
	~UGameplayCommandEngine() override { DestroyOnce(); }
	std::vector<std::string> Commands;
	UBOOL bMenuLevel = 0;
	UBOOL IsMenuLevel() override { return bMenuLevel; }
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override
	{
		(void)Ar;
		Commands.push_back(coretest::Narrow(Cmd));
		return 1;
	}
};
// One pattern event as the level information received it.
struct FSentPattern
{
	FName Pattern;
	FName Label;
	APawn* Instigator;
};

class AGameplayTestLevelInfo : public ATesseraLevelInfo
{
	DECLARE_CLASS(AGameplayTestLevelInfo, ATesseraLevelInfo, 0, GameplayTest)
	std::vector<FSentPattern> Sent;
	std::function<void()> OnSend;
	void SendPatternLabel(FName Pattern, FName Label, APawn* Instigator) override
	{
		Sent.push_back({Pattern, Label, Instigator});
		if (OnSend) OnSend();
	}
};

class AGameplayTestObject : public AEGameplayObject
{
	DECLARE_CLASS(AGameplayTestObject, AEGameplayObject, 0, GameplayTest)
	std::vector<std::string> Events;
	UBOOL bExplodeAtTheEnd = 0;
	std::vector<FTakeDamageParms> Damage;
	std::function<void(const std::string&)> OnEvent;
	void DeliverEvent(FName Event, void* Parms) override
	{
		const std::string Name = coretest::Narrow(*Event);
		Events.push_back(Name);
		if (Name == "TakeDamage" && Parms) Damage.push_back(*static_cast<FTakeDamageParms*>(Parms));
		if (Event == TESSERA_ExplodeAtTheEnd && Parms) *static_cast<UBOOL*>(Parms) = bExplodeAtTheEnd;
		if (OnEvent) OnEvent(Name);
	}
	INT Count(const char* Name) const
	{
		INT N = 0;
		for (const std::string& E : Events) N += E == Name;
		return N;
	}
};

// A charge class whose blast carries the class's own values.
class AGameplayTestExplosive : public AEPlaceableCharge
{
	DECLARE_CLASS(AGameplayTestExplosive, AEPlaceableCharge, 0, GameplayTest)
	void PostBeginPlay() override
	{
		AEPlaceableCharge::PostBeginPlay();
		Explosion = static_cast<UExplosionComponent*>(UObject::ConstructObject(UExplosionComponent::StaticClass(), this));
		Explosion->Loudness = 7.f;
		Explosion->InnerRadius = 100.f;
		Explosion->OuterRadius = 300.f;
		HitPoints = 5;
		DamageFlags |= GDF_Destructible;
	}
};

// A controller of an NPC that records the noises it hears: their radii and kinds.
class AGameplayTestListener : public AAIController
{
	DECLARE_CLASS(AGameplayTestListener, AAIController, 0, GameplayTest)
	std::vector<FLOAT> Heard;
	std::vector<BYTE> Kinds;
	void DeliverEvent(FName Event, void* Parms) override
	{
		struct FHeard { FLOAT Radius; BYTE Kind; };
		if (Event != FName(TEXT("HearNoise")) || !Parms) return;
		Heard.push_back(static_cast<FHeard*>(Parms)->Radius);
		Kinds.push_back(static_cast<FHeard*>(Parms)->Kind);
	}
};

// An interaction that records its events and answers its description.
class AGameplayTestInteraction : public AECoopInteractObject
{
	DECLARE_CLASS(AGameplayTestInteraction, AECoopInteractObject, 0, GameplayTest)
	std::vector<std::string> Events;
	std::vector<INT> SetupInitiator;
	std::vector<AController*> SetupPartner;
	FString Description;
	UBOOL bCanCoop = 1;
	UBOOL CanCoopInteract() override { return bCanCoop; }
	void DeliverEvent(FName Event, void* Parms) override
	{
		const std::string Name = coretest::Narrow(*Event);
		Events.push_back(Name);
		if (Name == "GetDescription" && Parms) *static_cast<FString*>(Parms) = Description;
		if (Name == "Setup" && Parms)
		{
			struct FSetup { INT bInitiator; AController* Partner; };
			SetupInitiator.push_back(static_cast<FSetup*>(Parms)->bInitiator);
			SetupPartner.push_back(static_cast<FSetup*>(Parms)->Partner);
		}
	}
	INT Count(const char* Name) const
	{
		INT N = 0;
		for (const std::string& E : Events) N += E == Name;
		return N;
	}
};

// A second interaction class, for the class tests.
class AGameplayTestOtherInteraction : public AGameplayTestInteraction
{
	DECLARE_CLASS(AGameplayTestOtherInteraction, AGameplayTestInteraction, 0, GameplayTest)
};

// A manager that records what it tells its controller.
class UGameplayTestManager : public UEInteractionManager
{
	DECLARE_CLASS(UGameplayTestManager, UEInteractionManager, 0, GameplayTest)
	std::vector<std::pair<AEInteractObject*, UBOOL>> Listed;
	INT HudEvents = 0;
	void NotifyInteractionListed(AEInteractObject* I, UBOOL bAdded) override { Listed.push_back({I, bAdded}); }
	void SendHudEvent(INT Code, INT Flag, UObject* Object) override
	{
		(void)Flag;
		(void)Object;
		HudEvents += Code == HUD_EVENT_INTERACTIONS_CHANGED;
	}
};

// A global manager on a clock the test sets.
class UGameplayTestGlobalManager : public UGlobalInteractionManager
{
	DECLARE_CLASS(UGameplayTestGlobalManager, UGlobalInteractionManager, 0, GameplayTest)
	DOUBLE Clock = 100.0;
	DOUBLE Now() const override { return Clock; }
};

namespace gameplaytest
{
	// A gun's line of fire that meets InTheWay (none: nothing) at its place, face on.
	inline AActor* MeetInTheWay(AActor* InTheWay, FVector& HitLocation, FVector& HitNormal)
	{
		if (InTheWay)
		{
			HitLocation = InTheWay->Location;
			HitNormal = FVector(-1, 0, 0);
		}
		return InTheWay;
	}
	// The shared generator drawn from the seeded one, as a lock-step game
	// installs its own: every run from the same seed draws the same values.
	inline FLOAT SeededFrand() { return appSRandFloat(); }
	inline INT SeededRand() { return appTruncToInt(appSRandFloat() * 32767.f); }
	inline void UseSeededGenerator(DWORD Seed)
	{
		appSeedSRand(Seed);
		appSetRandomFunctions({&SeededFrand, &SeededRand});
	}

	// What an interaction sent an actor to: its state and label, in order.
	using FStateLog = std::vector<std::pair<std::string, std::string>>;
	inline void LogGotoState(FStateLog& Into, FName Event, void* Parms)
	{
		struct FParms { AActor* Actor; FName State; FName Label; };
		if (Event != FName(TEXT("ActorGotoState")) || !Parms) return;
		const FParms* P = static_cast<const FParms*>(Parms);
		Into.push_back({coretest::Narrow(*P->State), coretest::Narrow(*P->Label)});
	}

	class GameplayRoomTest : public gametest::LoginRoomTest
	{
	protected:
		void SetUp() override
		{
			gametest::LoginRoomTest::SetUp();
			RegisterTesseraNames();
			RegisterTesseraGameplayNames();
			Info->SetBegunPlay(1);
			Patterns = static_cast<AGameplayTestLevelInfo*>(UObject::ConstructObject(AGameplayTestLevelInfo::StaticClass(), GTransientPackage));
			Patterns->Level = Level;
			Patterns->SetBegunPlay(1);
		}
		void TearDown() override
		{
			if (AudioEngine)
			{
				GTheEngine = SavedEngine;
				delete AudioEngine->Audio;
				AudioEngine->Audio = nullptr;
				delete AudioEngine;
				AudioEngine = nullptr;
			}
			delete Patterns;
			gametest::LoginRoomTest::TearDown();
		}
		// An engine with a recording audio subsystem stands in until the test ends.
		UGameplayTestAudio* ListenIn()
		{
			if (!AudioEngine)
			{
				SavedEngine = GTheEngine;
				AudioEngine = static_cast<UEngine*>(UObject::ConstructObject(UGameplayTestEngine::StaticClass(), GTransientPackage));
				AudioEngine->Audio = static_cast<UAudioSubsystem*>(UObject::ConstructObject(UGameplayTestAudio::StaticClass(), GTransientPackage));
				GTheEngine = AudioEngine;
			}
			return static_cast<UGameplayTestAudio*>(AudioEngine->Audio);
		}
		// A gameplay object placed as a map holds it, its patterns going to the recorder.
		AGameplayTestObject* Object(const FVector& At = FVector(0, 0, 0))
		{
			AGameplayTestObject* O = static_cast<AGameplayTestObject*>(Place(AGameplayTestObject::StaticClass(), At));
			O->LevelInfo = Patterns;
			return O;
		}
		// The player logged in as the level does, starting at Start with his pawn.
		APlayerController* LogInPlayerAt(const FVector& Start)
		{
			Place(APlayerStart::StaticClass(), Start);
			FString Error;
			APlayerController* C = RaiseLogin(Error);
			EXPECT_NE(C, nullptr) << coretest::Narrow(*Error);
			if (C)
			{
				EXPECT_NE(C->Pawn, nullptr);
			}
			return C && C->Pawn ? C : nullptr;
		}
		// A script-side player controller with its manager in place, linked to Global when given.
		APlayerController* Player(const FVector& At, UGlobalInteractionManager* Global)
		{
			APlayerController* C = Cast<APlayerController>(Place(gametest::ScriptClass(TEXT("GHPlayerController")), At));
			UGameplayTestManager* M = static_cast<UGameplayTestManager*>(
				UObject::ConstructObject(UGameplayTestManager::StaticClass(), C));
			UObjectProperty* P = Cast<UObjectProperty>(C->GetClass()->FindProperty(TEXT("InteractionManager")));
			EXPECT_NE(P, nullptr);
			if (P) *reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(C) + P->Offset) = M;
			if (Global) M->SetGlobalManager(C, Global);
			return C;
		}
		UGameplayTestManager* ManagerOf(AController* C);
		AGameplayTestInteraction* Interaction(UClass* Class = nullptr, const FVector& At = FVector(0, 0, 0))
		{
			AGameplayTestInteraction* I = static_cast<AGameplayTestInteraction*>(
				Place(Class ? Class : AGameplayTestInteraction::StaticClass(), At));
			return I;
		}

		AGameplayTestLevelInfo* Patterns = nullptr;

	private:
		UEngine* AudioEngine = nullptr;
		UEngine* SavedEngine = nullptr;
	};
}

inline UGameplayTestManager* gameplaytest::GameplayRoomTest::ManagerOf(AController* C)
{
	return static_cast<UGameplayTestManager*>(appInteractionManagerOf(C));
}
