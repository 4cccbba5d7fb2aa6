/*
 * Keeps one place for each object key, plus one listener place, all guarded by a single mutex.
 * Each method holds the lock for its whole body and copies values in or out, so callers never hold
 * a reference into the map.
 */
#include "audio/SoundSources.h"

void FSoundSources::Set(intptr_t Object, const FSoundSourcePlace& Place)
{
	std::lock_guard<std::mutex> Guard(Lock);
	Places[Object] = Place;
}

void FSoundSources::Remove(intptr_t Object)
{
	std::lock_guard<std::mutex> Guard(Lock);
	Places.erase(Object);
}

void FSoundSources::Clear()
{
	std::lock_guard<std::mutex> Guard(Lock);
	Places.clear();
}

bool FSoundSources::Get(intptr_t Object, FSoundSourcePlace& Out) const
{
	std::lock_guard<std::mutex> Guard(Lock);
	const auto Found = Places.find(Object);
	if (Found == Places.end())
	{
		// A miss resets Out, so nothing from an earlier query lingers in it.
		Out = FSoundSourcePlace();
		return false;
	}
	Out = Found->second;
	return true;
}

void FSoundSources::SetListener(const FSoundListenerPlace& Place)
{
	std::lock_guard<std::mutex> Guard(Lock);
	Listener = Place;
}

FSoundListenerPlace FSoundSources::GetListener() const
{
	std::lock_guard<std::mutex> Guard(Lock);
	return Listener;
}

size_t FSoundSources::Num() const
{
	std::lock_guard<std::mutex> Guard(Lock);
	return Places.size();
}
