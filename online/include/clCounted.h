// A shared, reference-counted hold on a heap object: copies of a holder share
// the object, and the last one to let go deletes it.
#pragma once

#include "online/ExtAlloc.h"

#include <cstdint>

class clCountedBase : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	virtual ~clCountedBase() = default;
	uint64_t Count = 1;
};

template <class T>
class clCounted : public clCountedBase
{
public:
	explicit clCounted(T* InObject) : Object(InObject) {}
	~clCounted() override { delete Object; }
	clCounted(const clCounted&) = delete;
	clCounted& operator=(const clCounted&) = delete;
	T* Object;
};

template <class T>
class clCountedHolder
{
public:
	clCountedHolder() = default;
	clCountedHolder(const clCountedHolder& Other) : Shared(Other.Shared), Cached(Other.Cached)
	{
		if (Shared)
			++Shared->Count;
	}
	clCountedHolder& operator=(const clCountedHolder& Other)
	{
		if (this != &Other)
		{
			Release();
			Shared = Other.Shared;
			Cached = Other.Cached;
			if (Shared)
				++Shared->Count;
		}
		return *this;
	}
	~clCountedHolder() { Release(); }

	// Takes the object over with a count of 1, letting go of what was held.
	void Set(T* Object)
	{
		Release();
		Shared = new clCounted<T>(Object);
		Cached = Object;
	}
	void Release()
	{
		if (Shared && --Shared->Count == 0)
			delete Shared;
		Shared = nullptr;
		Cached = nullptr;
	}
	T* Get() const { return Cached; }
	uint64_t UseCount() const { return Shared ? Shared->Count : 0; }

private:
	clCounted<T>* Shared = nullptr;
	T* Cached = nullptr;
};
