// The commands a player's command line gives the pawns: a face animation on a
// channel of the player's own pawn, and the inverse-kinematics switches that
// reach every pawn of the level and leave the command to the rest of the chain.
#include "LevelPlayerFixture.h"
#include "../Anim/AnimTestSupport.h"

#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Controller.h"

#include <string>
#include <vector>

namespace playertest
{
	// Records the switches its script would hear, with the pawn's tag.
	class AIKTestPawn : public APawn
	{
		DECLARE_CLASS(AIKTestPawn, APawn, 0, EngineTest)
		std::string Label;
		std::vector<std::string>* Heard = nullptr;
		void DeliverEvent(FName Event, void* Parms) override
		{
			if (Heard) Heard->push_back(Label + " " + enginetest::Narrow(*Event) + " " + std::to_string(*static_cast<UBOOL*>(Parms)));
		}
	};
	IMPLEMENT_CLASS(AIKTestPawn)

	namespace
	{
		class PlayerCommandsTest : public LevelPlayerTest
		{
		protected:
			void SetUp() override
			{
				LevelPlayerTest::SetUp();
				appInstallActorLinks();
				Player = AddPlayer(1);
				Player->Pawn = PawnFor("own", 0x20);
				Add<ATestPlayer>()->Pawn = PawnFor("other", 0);
				Add<ATestPlayer>();
			}
			AIKTestPawn* PawnFor(const char* Label, DWORD Flags)
			{
				AIKTestPawn* Pawn = Add<AIKTestPawn>();
				Pawn->Label = Label;
				Pawn->Heard = &Heard;
				Pawn->PawnFlags = Flags;
				return Pawn;
			}
			UBOOL Exec(const TCHAR* Command) { return Player->Player->Exec(Command, *GNull); }
			ATestPlayer* Player = nullptr;
			std::vector<std::string> Heard;
		};

		TEST_F(PlayerCommandsTest, TheIKSwitchesReachEveryPawnOfTheLevelAndLeaveTheCommandToTheChain)
		{
			const struct
			{
				const TCHAR* Command;
				std::vector<std::string> Heard;
			} Cases[] = {
				{TEXT("HUMANIK"), {"own SetHumanIK 1"}},
				{TEXT("nohumanik"), {"own SetHumanIK 0"}},
				{TEXT("2DIK"), {"own Force2DIK 1", "other Force2DIK 1"}},
				{TEXT("NO2DIK HUMANIK"), {"own Force2DIK 0", "other Force2DIK 0", "own SetHumanIK 1"}},
				{TEXT("HUMANIKS 2DIKX"), {}},
			};
			for (const auto& C : Cases)
			{
				Heard.clear();
				EXPECT_FALSE(Exec(C.Command)) << enginetest::Narrow(C.Command) << ": the switches end no command";
				EXPECT_EQ(Heard, C.Heard) << enginetest::Narrow(C.Command);
			}
			// Only a player with a pawn switches anything.
			Player->Pawn = nullptr;
			Heard.clear();
			Exec(TEXT("2DIK"));
			EXPECT_TRUE(Heard.empty());
		}

		TEST_F(PlayerCommandsTest, PlayFacePlaysOnTheChannelOfThePlayersSkeletalMeshFullyBlendedFromTheStartBone)
		{
			USkeletalMesh* Mesh = animtest::ChainMesh({TEXT("Root"), TEXT("Head")});
			Mesh->DefaultAnimation = animtest::OneSequenceSet(FName(TEXT("Smile")), {}, {}, 1.f, 10, 0);
			// Without a mesh the command is taken all the same.
			EXPECT_TRUE(Exec(TEXT("PLAYFACE CHANNEL=3 NAME=Smile")));
			Player->Pawn->Mesh = Mesh;
			Player->Pawn->DrawType = 2;
			auto* Instance = Cast<USkeletalMeshInstance>(Mesh->MeshGetInstance(Player->Pawn));
			ASSERT_NE(Instance, nullptr);
			Heard.clear();
			EXPECT_TRUE(Exec(TEXT("PLAYFACE STARTBONENAME=Head NAME=Smile CHANNEL=3 TWEEN=0.25 HUMANIK")));
			EXPECT_EQ(Instance->GetChannelSequence(3), FName(TEXT("Smile")));
			EXPECT_FLOAT_EQ(Instance->GetBlendAlpha(3), 1.0f);
			EXPECT_TRUE(Heard.empty()) << "the face command ends the command";
			EXPECT_TRUE(Exec(TEXT("PLAYFACE NAME=Smile")));
			EXPECT_EQ(Instance->GetChannelSequence(0), FName(TEXT("Smile"))) << "channel 0 unless named";
		}
	}
}
