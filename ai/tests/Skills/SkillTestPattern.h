// A pattern for the skill tests: it records the script events raised on it
// and the labels its state code is sent into.
#pragma once

#include "CoreTestSupport.h"

#include "ai/Events/AIEventPattern.h"
#include "engine/Level/Actor.h"

#include <string>
#include <vector>

class ASkillTestPattern : public AActor, public FAIEventPattern
{
	DECLARE_CLASS(ASkillTestPattern, AActor, 0, AITest)
public:
	std::vector<std::string> Events;
	// The labels its state code is sent into, after an interruption each.
	std::vector<std::string> Labels;
	INT Interrupts = 0;
	void DeliverEvent(FName Event, void* Parms) override
	{
		(void)Parms;
		Events.push_back(coretest::Narrow(*Event));
	}
	UBOOL GotoLabel(FName Label, UBOOL, UBOOL) override
	{
		Labels.push_back(coretest::Narrow(*Label));
		return 1;
	}
	void Interrupt() override { ++Interrupts; }
	// Its mood bits, the pawn that follows it, and the search point last handed to it.
	DWORD PatternFlags = 0;
	APawn* Partner = nullptr;
	AActor* SearchPoint = nullptr;
	DWORD GetPatternFlags() const override { return PatternFlags; }
	APawn* Leader = nullptr;
	// The minds a group pattern lists.
	AEAIController* Members[2] = {};
	UBOOL GetJointView(FJointView& Out) override
	{
		Out.Partner = &Partner;
		Out.Leader = &Leader;
		return 1;
	}
	void SwapMembers(AEAIController* A, AEAIController* B) override
	{
		for (AEAIController*& M : Members) M = M == A ? B : M == B ? A : M;
	}
	void SetSearchPoint(AActor* Point) override { SearchPoint = Point; }
	FLOAT TickMs = 0.f;
	FLOAT GetTickMilliseconds() const override { return TickMs; }
};
