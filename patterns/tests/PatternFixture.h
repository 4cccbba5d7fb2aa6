// NPCs with behaviour patterns for the pattern tests: the AI test world's
// manager and controllers, a pattern of a chosen class owned by each, and a
// clock of the patterns' own that the tests move by hand.
#pragma once

#include "Events/AIEventFixture.h"

#include "patterns/Base/EPattern.h"

namespace patterntest
{
	constexpr FLOAT Dt = 1.f / 30.f;

	class PatternTest : public aitest::AIWorldTest
	{
	protected:
		void TearDown() override
		{
			for (AEPattern* P : OwnPatterns) P->Destroy();
			aitest::AIWorldTest::TearDown();
		}

		template <class T> T* AddPatternNpc(FLOAT X)
		{
			AEAIController* C = AddNpc(X, 0);
			T* P = ::ConstructObject<T>(T::StaticClass(), GTransientPackage);
			P->Owner = C;
			P->Controller = C;
			P->TimeOutsideLevel = Now;
			C->Pattern = P;
			OwnPatterns.push_back(P);
			return P;
		}

		void SetTime(DOUBLE Time)
		{
			Now = Time;
			for (AEPattern* P : OwnPatterns) P->TimeOutsideLevel = Now;
		}

		// One frame: every pattern ticks, then the manager's delivery pass.
		void PatternFrame(FLOAT DeltaSeconds = Dt)
		{
			for (AEPattern* P : OwnPatterns) P->Tick(DeltaSeconds, 0);
			EndFrame();
			SetTime(Now + DeltaSeconds);
		}

		static FAIEvent Event(BYTE Code, const FVector& Where = FVector(0, 0, 0), AActor* Subject = nullptr)
		{
			FAIEvent E;
			E.Code = Code;
			E.Location = Where;
			E.Subject = Subject;
			return E;
		}

		DOUBLE Now = 100.0;
		std::vector<AEPattern*> OwnPatterns;
	};
}
