/*
 * Records the script events sent to the test actors and builds the small world they live in. Each
 * delivery override appends to one list shared by the whole program, and a world clears that list
 * when it is made and again when it goes. Two worlds alive at once would therefore wipe each
 * other's events.
 */
#include "ActorTestFixtures.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/CoreClasses.h"

IMPLEMENT_CLASS(UFakeLevel)
IMPLEMENT_CLASS(ATestEventActor)
IMPLEMENT_CLASS(ATestEventPawn)
IMPLEMENT_CLASS(ATestEventController)

std::vector<FRecordedEvent>& RecordedEvents()
{
	static std::vector<FRecordedEvent> Events;
	return Events;
}

namespace
{
	// Every event of these tests that carries an actor carries it first.
	AActor* FirstActorParm(FName Event, void* Parms)
	{
		// Only for these names is the parameter block read as starting with an actor pointer.
		// Other events may carry something else first, such as the tick's time, or nothing.
		static const EName WithActor[] = {NAME_Touch, NAME_UnTouch, NAME_Attach, NAME_Detach, NAME_GainedChild, NAME_LostChild, NAME_Trigger};
		for (EName N : WithActor)
			if (Event == FName(N) && Parms) return *static_cast<AActor**>(Parms);
		return nullptr;
	}
}

void ATestEventActor::DeliverEvent(FName Event, void* Parms)
{
	AActor* Other = FirstActorParm(Event, Parms);
	RecordedEvents().push_back({enginetest::Narrow(*Event), this, Other});
	// Recorded before the step runs, so events that the step sets off come later in the list.
	if (Script) Script(this, enginetest::Narrow(*Event), Other);
}

void ATestEventPawn::DeliverEvent(FName Event, void* Parms)
{
	RecordedEvents().push_back({enginetest::Narrow(*Event), this, FirstActorParm(Event, Parms)});
}

void ATestEventController::DeliverEvent(FName Event, void* Parms)
{
	RecordedEvents().push_back({enginetest::Narrow(*Event), this, FirstActorParm(Event, Parms)});
}

FActorWorld::FActorWorld()
{
	enginetest::StartObjectSystem();
	RecordedEvents().clear();
	Level = ConstructObject<UFakeLevel>(UFakeLevel::StaticClass(), GTransientPackage);
	Level->Services = &Level->FakeServices;
	Info = ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), Level);
	Level->Info = Info;
	Level->Adopt(Info);
	Info->SetBegunPlay(1);
	Level->AddFloor(0.f);
}

FActorWorld::~FActorWorld()
{
	Level->Services = nullptr;
	RecordedEvents().clear();
}
