// The readers' way of refusing an input: the reason goes to the caller's text, if any.
#pragma once

#include <string>

namespace d3d9
{
	inline bool ReaderFail(std::string* Error, const char* Why)
	{
		if (Error)
			*Error = Why;
		return false;
	}
}
