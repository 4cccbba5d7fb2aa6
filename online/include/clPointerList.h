// Owning list of heap objects: the list deletes the pointed-to objects
// whenever elements leave it through its own operations or its destructor.
// Removal through the standard list operations does not delete anything.
#pragma once

#include "online/ExtAlloc.h"

template <class T>
class clPointerList : public ExtAlloc::list<T*>, public virtual ExtAlloc::OverrideAllocOperators
{
public:
	using Base = ExtAlloc::list<T*>;
	using iterator = typename Base::iterator;

	clPointerList() = default;
	clPointerList(const clPointerList&) = delete;
	clPointerList& operator=(const clPointerList&) = delete;

	virtual ~clPointerList()
	{
		for (T* Element : *this)
			delete Element;
		Base::clear();
	}

	virtual void Clear()
	{
		for (T* Element : *this)
			delete Element;
		Base::clear();
	}

	virtual void PopFront()
	{
		if (Base::empty())
			return;
		delete Base::front();
		Base::pop_front();
	}

	virtual void PopBack()
	{
		if (Base::empty())
			return;
		delete Base::back();
		Base::pop_back();
	}

	virtual iterator Erase(iterator First, iterator Last)
	{
		for (iterator It = First; It != Last; ++It)
			delete *It;
		return Base::erase(First, Last);
	}

	virtual iterator Erase(iterator Position)
	{
		delete *Position;
		return Base::erase(Position);
	}
};
