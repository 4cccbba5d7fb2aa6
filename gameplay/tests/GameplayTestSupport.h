// Shared set-up of the gameplay tests: the game's box room with a player
// logged in, the game packages' names, a level information that records the
// pattern events it is sent, and a gameplay object that records its events.
#pragma once

#include "GameLoginFixture.h"

#include "game/Rules/TesseraLevelInfo.h"
#include "game/Volumes/TakeDamageEvent.h"
#include "gameplay/Names/TesseraNames.h"
#include "gameplay/Objects/EGameplayObject.h"

#include <string>
#include <vector>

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

namespace gameplaytest
{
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
			delete Patterns;
			gametest::LoginRoomTest::TearDown();
		}
		// A gameplay object placed as a map holds it, its patterns going to the recorder.
		AGameplayTestObject* Object(const FVector& At = FVector(0, 0, 0))
		{
			AGameplayTestObject* O = static_cast<AGameplayTestObject*>(Place(AGameplayTestObject::StaticClass(), At));
			O->LevelInfo = Patterns;
			return O;
		}
		AGameplayTestLevelInfo* Patterns = nullptr;
	};
}
