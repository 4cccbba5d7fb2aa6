// Owning ordered map from a key to a heap object: the map deletes the values
// whenever elements leave it through its own operations or its destructor.
#pragma once

#include "online/ExtAlloc.h"

template <class K, class T>
class clPointerMap : public ExtAlloc::map<K, T*>, public virtual ExtAlloc::OverrideAllocOperators
{
public:
	using Base = ExtAlloc::map<K, T*>;
	using iterator = typename Base::iterator;

	clPointerMap() = default;
	clPointerMap(const clPointerMap&) = delete;
	clPointerMap& operator=(const clPointerMap&) = delete;

	virtual ~clPointerMap()
	{
		for (auto& Pair : *this)
			delete Pair.second;
		Base::clear();
	}

	virtual void Clear()
	{
		for (auto& Pair : *this)
			delete Pair.second;
		Base::clear();
	}

	virtual void Erase(const K& Key)
	{
		iterator It = Base::find(Key);
		if (It != Base::end())
			Erase(It);
	}

	virtual size_t Erase(iterator First, iterator Last)
	{
		size_t Count = 0;
		for (iterator It = First; It != Last; ++It, ++Count)
			delete It->second;
		if (First == Base::begin() && Last == Base::end())
			Base::clear();
		else
			Base::erase(First, Last);
		return Count;
	}

	virtual iterator Erase(iterator Position)
	{
		if (Position == Base::end())
			return Position;
		delete Position->second;
		return Base::erase(Position);
	}
};
